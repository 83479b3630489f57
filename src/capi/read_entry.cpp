// Reading one entry's content into the caller's buffer, whole or a range of it.
#include <algorithm>
#include <cstring>

#include "capi/archive_handle.h"
#include "databin/format/entry_reader.h"

namespace capi {
namespace {

// The entry's problems once read: its record's, then what reading found.
std::vector<databin::EntryProblem> problemsOf(const databin::DataBin& dataBin, std::uint32_t number,
                                              const std::optional<databin::EntryProblem>& readProblem) {
    std::vector<databin::EntryProblem> problems;
    // This problem is found from the entry's record alone, without its content, so it is reported
    // even when reading went well. It comes first in the text.
    if (const std::optional<databin::EntryProblem> record = databin::recordProblem(dataBin, number)) {
        problems.push_back(*record);
    }
    if (readProblem) problems.push_back(*readProblem);
    return problems;
}

// DATABIN_OK, or DATABIN_DAMAGED_ENTRY with the problems in words.
databin_status readResult(databin_archive* archive, std::uint32_t number,
                          const std::optional<databin::EntryProblem>& readProblem) {
    // Called after the content has been copied out, so DATABIN_DAMAGED_ENTRY can come with bytes
    // in the caller's buffer. `open` must hold an archive, which checkEntry has ensured.
    const std::vector<databin::EntryProblem> problems = problemsOf(archive->open->dataBin, number, readProblem);
    if (problems.empty()) return DATABIN_OK;
    return fail(archive, DATABIN_DAMAGED_ENTRY, problemText(problems));
}

// DATABIN_OK when `number` names an entry of the open archive, else the failure recorded.
databin_status checkEntry(databin_archive* archive, std::uint32_t number) {
    // Tested before the number: a handle that failed to open has a count of 0, and would otherwise
    // blame the entry number.
    if (!archive->open) return fail(archive, DATABIN_INVALID_ARGUMENT, "the archive is not open for reading");
    if (number < databin_entry_count(archive)) return DATABIN_OK;
    return fail(archive, DATABIN_NO_SUCH_ENTRY,
                "Entry " + std::to_string(number) + " is not in the archive (it has " +
                    std::to_string(databin_entry_count(archive)) + " entries).");
}

}  // namespace
}  // namespace capi

extern "C" {

// Works in two steps for a caller that doesn't know the size: a call with a null buffer gives it
// in `size`, a second call with room enough reads the content.
databin_status databin_read_entry(databin_archive* archive, uint32_t number, void* buffer, size_t capacity,
                                  size_t* size) {
    if (archive == nullptr || size == nullptr) return DATABIN_INVALID_ARGUMENT;
    return capi::guarded(archive, [&] {
        if (const databin_status status = capi::checkEntry(archive, number); status != DATABIN_OK) return status;
        const std::uint32_t recordSize = archive->open->dataBin.entries[number].size;
        // Both cases report the size from the record without reading content. A 10-byte buffer for
        // a 25-byte entry sets *size to 25 and gives DATABIN_BUFFER_TOO_SMALL; a null buffer gives
        // DATABIN_OK whatever the capacity.
        if (buffer == nullptr || capacity < recordSize) {
            *size = recordSize;
            if (buffer == nullptr) return DATABIN_OK;
            return capi::fail(archive, DATABIN_BUFFER_TOO_SMALL,
                              "Entry " + std::to_string(number) + " holds " + std::to_string(recordSize) +
                                  " bytes; the buffer takes " + std::to_string(capacity) + ".");
        }
        databin::EntryReader reader(archive->open->dataBin, archive->open->file);
        const databin::EntryRead read = reader.read(number);
        // The test avoids memcpy on empty content, whose data() may be null.
        if (!read.content.empty()) std::memcpy(buffer, read.content.data(), read.content.size());
        *size = read.content.size();
        return capi::readResult(archive, number, read.problem);
    });
}

databin_status databin_read_range(databin_archive* archive, uint32_t number, uint64_t offset, void* buffer,
                                  size_t length, size_t* size) {
    if (archive == nullptr || size == nullptr || (buffer == nullptr && length != 0)) return DATABIN_INVALID_ARGUMENT;
    return capi::guarded(archive, [&] {
        *size = 0;
        if (const databin_status status = capi::checkEntry(archive, number); status != DATABIN_OK) return status;
        std::optional<databin::EntryProblem> problem;
        std::uint64_t pieceStart = 0;
        // Capping the length keeps the sum from wrapping: an offset 5 below UINT64_MAX with a
        // length of 10 ends at UINT64_MAX, not at 4.
        const std::uint64_t end = offset + std::min<std::uint64_t>(length, UINT64_MAX - offset);
        databin::EntryReader reader(archive->open->dataBin, archive->open->file);
        // The lambda has no way to end the reading once the range is filled, and takes the verdict
        // from the last piece. Damage outside the range is therefore reported too.
        reader.readBounded(number,
                           [&](databin::ByteView piece, bool last, const std::optional<databin::EntryProblem>& found) {
                               // The overlap of the range with this piece. For offset 100, length
                               // 50 and 64-byte pieces, the first has none (100 to 64). The second
                               // gives 100 to 128, 28 bytes from its position 36 to buffer start;
                               // the third gives 128 to 150, 22 bytes to buffer position 28.
                               const std::uint64_t from = std::max(offset, pieceStart);
                               const std::uint64_t to = std::min(end, pieceStart + piece.size());
                               // A range wholly past the end of the content never gets here,
                               // leaving *size at 0 with no failure of its own.
                               if (from < to) {
                                   std::memcpy(static_cast<std::uint8_t*>(buffer) + (from - offset),
                                               piece.data() + (from - pieceStart), to - from);
                                   *size += to - from;
                               }
                               // Advances for pieces outside the range as well, since it holds the
                               // position in the content where the next piece starts.
                               pieceStart += piece.size();
                               if (last) problem = found;
                           });
        return capi::readResult(archive, number, problem);
    });
}

}  // extern "C"
