// Entry content: stored bytes read at their 64-bit position, inflated when compressed.
#include "databin/entry_reader.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

namespace databin {
namespace {

// Returns an empty view, so that a caller can report and return in one statement.
ByteView reportNoMemory(std::uint32_t entryNumber, std::size_t length) {
    std::printf("ERROR!! Entry %" PRIu32 ": not enough memory for %zu bytes.\n", entryNumber, length);
    return {};
}

}  // namespace

// The entry number is not checked here; it must be below the number of entries.
ByteView EntryReader::read(std::uint32_t entryNumber) {
    const DataBinEntry& entry = dataBin_.entries[entryNumber];
    const ByteView stored = readStored(entryNumber, entry);
    if (entry.isCompressed()) return inflateStored(entryNumber, entry, stored);
    // A short read can leave fewer bytes than `size`, and first() must not be asked for more than
    // the view holds.
    return stored.first(std::min<std::size_t>(stored.size(), entry.size));
}

ByteView EntryReader::readStored(std::uint32_t entryNumber, const DataBinEntry& entry) {
    const std::uint64_t dataPos = dataPosFor(header_, entry);
    const std::uint64_t available = dataPos < dataBin_.archiveSize ? dataBin_.archiveSize - dataPos : 0;
    // Cut to what the file holds before any memory is reserved: a record claiming 4,000,000,000
    // bytes with 1,000 left in the file asks for 1,000.
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(entry.storedSize, available));
    std::uint8_t* bytes = stored_.reserve(wanted);
    if (bytes == nullptr) return reportNoMemory(entryNumber, wanted);
    const std::size_t got = archive_.readAt(dataPos, bytes, wanted);
    // Compared with the record's claim and not with `wanted`, so this one test catches both a
    // range cut above and a read that fell short.
    if (got < entry.storedSize) {
        std::printf("ERROR!! Entry %" PRIu32 ": its stored bytes run past the end of the file (%zu of %" PRIu32
                    " bytes).\n",
                    entryNumber, got, entry.storedSize);
    }
    return ByteView(bytes, got);
}

ByteView EntryReader::inflateStored(std::uint32_t entryNumber, const DataBinEntry& entry, ByteView stored) {
    // A damaged record may claim any size; the stream itself bounds what it can decode to.
    const std::size_t capacity =
        static_cast<std::size_t>(std::min<std::uint64_t>(entry.size, maxInflatedSize(stored.size())));
    // The output needs a buffer of its own, because `stored` still points into stored_.
    std::uint8_t* out = inflated_.reserve(capacity);
    if (out == nullptr) return reportNoMemory(entryNumber, capacity);
    const InflateResult result = inflater_.inflate(stored, out, capacity);
    // readStored() has already printed why the bytes are short. A stream cut off there would fail
    // below too and give the same entry a second error line.
    const bool alreadyReported = stored.size() < entry.storedSize;
    if (!alreadyReported) {
        if (result.status == InflateStatus::Damaged) {
            std::printf("ERROR!! Entry %" PRIu32 ": its zlib stream is damaged after %zu of %" PRIu32 " bytes.\n",
                        entryNumber, result.produced, entry.size);
        } else if (result.status == InflateStatus::Overflow) {
            std::printf("ERROR!! Entry %" PRIu32 ": its zlib stream holds more than %" PRIu32 " bytes.\n",
                        entryNumber, entry.size);
        } else if (result.produced < entry.size) {
            std::printf("ERROR!! Entry %" PRIu32 ": its zlib stream holds %zu bytes, not %" PRIu32 ".\n",
                        entryNumber, result.produced, entry.size);
        }
    }
    // What was decoded before an error is still returned.
    return ByteView(out, result.produced);
}

}  // namespace databin
