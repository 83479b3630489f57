// Fuzz target: replacing one entry of an arbitrary archive by a small new file.
// Input: see fuzz_inputs::decodeImportInput.
// The tool must leave the archive as it was when it fails before writing, keep its length and
// the entry's record when it fails later, and on success change nothing but the new bytes and
// the record, which must then name the new file's bytes.
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "cli/console_events.h"
#include "databin/store/archive_reading.h"
#include "databin/write/import.h"
#include "fuzz_inputs.h"
#include "fuzz_support.h"

namespace {

using fuzz_inputs::Bytes;
using fuzz_support::fail;

const std::string kArchive = "archive.bin";
const std::string kNewFile = "new.bin";

// Bytes [pos, pos + length) of `path`, as many as are there.
Bytes readRange(const std::string& path, std::uint64_t pos, std::uint64_t length) {
    std::ifstream file(path, std::ios::binary);
    file.seekg(static_cast<std::streamoff>(pos));
    Bytes bytes(length);
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(length));
    bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(file.gcount(), 0)));
    return bytes;
}

std::uint64_t lengthOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) fail("archive gone");
    return static_cast<std::uint64_t>(info.st_size);
}

// The zlib stream `stored` inflated, or nothing when it is not one whole stream of `size` bytes.
Bytes inflateWhole(const Bytes& stored, std::uint32_t size) {
    Bytes out(size);
    uLongf length = size;
    if (::uncompress(out.data(), &length, stored.data(), static_cast<uLong>(stored.size())) != Z_OK) return {};
    out.resize(length);
    return out;
}

bool overlaps(std::uint64_t a, std::uint64_t aLength, std::uint64_t b, std::uint64_t bLength) {
    return a < b + bLength && b < a + aLength;
}

void checkFailure(const std::string& output, const Bytes& oldArchive, const databin::DataBin& oldIndex,
                  std::uint32_t destFileId) {
    const std::uint64_t length = lengthOf(kArchive);
    if (output.find("Info: dat size") == std::string::npos) {
        // The failure came before the first write.
        if (length != oldArchive.size() || readRange(kArchive, 0, length) != oldArchive) {
            fail("archive changed by an import that failed before writing");
        }
        return;
    }
    if (length != oldArchive.size()) fail("failed import changed the archive's length");
    if (destFileId < oldIndex.entries.size()) {
        const std::uint32_t recordPos = oldIndex.recordPositions[destFileId];
        const Bytes before(
            oldArchive.begin() + std::min<std::size_t>(recordPos, oldArchive.size()),
            oldArchive.begin() + std::min<std::size_t>(std::uint64_t{recordPos} + 32, oldArchive.size()));
        if (readRange(kArchive, recordPos, 32) != before) fail("failed import changed the record");
    }
}

void checkSuccess(const Bytes& oldArchive, const databin::DataBin& dataBin, std::uint32_t destFileId,
                  const Bytes& newFile) {
    const databin::DataBinEntry& entry = dataBin.entries.at(destFileId);
    const std::uint32_t recordPos = dataBin.recordPositions[destFileId];
    const std::uint64_t dataPos = databin::dataPosFor(dataBin.header(), entry);
    if (entry.size != newFile.size()) fail("record size is not the new file's length");
    // Nothing outside the new bytes and the record changes. New bytes written over old ones
    // end the file, so whatever followed the old ones is cut off (and a record lying there is
    // written past the new end).
    const Bytes now = readRange(kArchive, 0, oldArchive.size());
    const std::uint64_t newEnd = dataPos + entry.storedSize;
    for (std::size_t i = 0; i < oldArchive.size() && i < newEnd; ++i) {
        if (!overlaps(i, 1, dataPos, entry.storedSize) && !overlaps(i, 1, recordPos, 32) &&
            (i >= now.size() || now[i] != oldArchive[i])) {
            fail("import changed bytes outside the new data and the record");
        }
    }
    const Bytes record = readRange(kArchive, recordPos, 32);
    databin::RecordBytes expected = databin::encodeEntry(entry);
    if (!std::equal(record.begin(), record.end(), expected.begin(), expected.end())) fail("record not written");
    if (!overlaps(recordPos, 32, dataPos, entry.storedSize)) {
        const Bytes stored = readRange(kArchive, dataPos, entry.storedSize);
        const Bytes content =
            entry.isCompressed()
                ? inflateWhole(stored, entry.size)
                : Bytes(stored.begin(), stored.begin() + std::min<std::size_t>(stored.size(), entry.size));
        if (content != newFile) fail("the entry's new bytes do not hold the new file");
    }
    // The archive grows by the new bytes at most: no hole before them or before the record,
    // which a file system without sparse files (or a copy of the archive) would fill with zeros.
    if (lengthOf(kArchive) > oldArchive.size() + entry.storedSize) fail("archive grew beyond its new bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<fuzz_inputs::ImportInput> input = fuzz_inputs::decodeImportInput(data, size);
    if (!input) return 0;
    fuzz_support::emptyWorkDir();
    fuzz_support::writeFileOrDie(kArchive, input->archive.data(), input->archive.size());
    fuzz_support::writeFileOrDie(kNewFile, input->newFile.data(), input->newFile.size());
    cli::ConsoleEvents events;
    databin::DataBin oldIndex;
    (void)databin::loadIndex(oldIndex, kArchive, events);
    (void)fuzz_support::takeStdout();

    databin::DataBin dataBin;
    const bool imported = databin::importEntry(dataBin, kNewFile, kArchive, input->destFileId, events);
    const std::string output = fuzz_support::takeStdout();
    if (imported != (output.find("Success!!") != std::string::npos)) fail("result and banner disagree");
    if (imported) {
        checkSuccess(input->archive, dataBin, input->destFileId, input->newFile);
    } else {
        checkFailure(output, input->archive, oldIndex, input->destFileId);
    }
    if (!fuzz_support::nothingBesideWorkDir()) fail("written beside the working directory");
    return 0;
}
