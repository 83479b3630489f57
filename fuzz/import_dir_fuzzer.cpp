// Fuzz target: putting one or two files back into an arbitrary archive with the folder import.
// Input: see fuzz_inputs::decodeImportDirInput. Unless the import reports it is done, the
// archive must be byte for byte as it was, with no journal left. Done, it must have replaced
// exactly the files that differ from their entries' content; the unpack of the
// result must then give each replaced entry its file's bytes and every other entry the file it
// gave before, wherever the writes could not have reached (below), and the archive must have
// grown by the stored bytes written at most.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "archive_builder/archive_builder.h"
#include "cli/console_events.h"
#include "databin/format/layout.h"
#include "databin/format/output_name.h"
#include "databin/store/journal.h"
#include "databin/write/import_dir.h"
#include "fuzz_inputs.h"
#include "fuzz_support.h"
#include "unpacked_files.h"

namespace {

namespace fs = std::filesystem;
using fuzz_inputs::Bytes;
using fuzz_support::fail;

const std::string kArchive = "archive.bin";
const std::string kFolder = "in";
constexpr std::uint64_t kEnd = UINT64_MAX;

// Whether [a, aEnd) and [b, bEnd) share a byte.
bool overlaps(std::uint64_t a, std::uint64_t aEnd, std::uint64_t b, std::uint64_t bEnd) {
    return a < aEnd && b < bEnd && a < bEnd && b < aEnd;
}

std::uint64_t endOf(std::uint64_t pos, std::uint64_t length) { return pos > kEnd - length ? kEnd : pos + length; }

// One "Replaced entry N with NAME: B bytes (S stored)." line.
struct Replacement {
    std::uint64_t rawSize = 0;
    std::uint64_t storedSize = 0;
};

// The replacements the import reported, by entry, once its summary line has been checked.
std::map<std::uint64_t, Replacement> replacementsOf(const std::string& output) {
    std::map<std::uint64_t, Replacement> replaced;
    std::istringstream lines(output);
    std::string line;
    std::string last;
    while (std::getline(lines, line)) {
        last = line;
        if (line.rfind("Replaced entry ", 0) != 0) continue;
        const std::size_t colon = line.rfind(": ");
        Replacement replacement;
        unsigned long long rawSize = 0;
        unsigned long long storedSize = 0;
        if (colon == std::string::npos ||
            std::sscanf(line.c_str() + colon, ": %llu bytes (%llu stored).", &rawSize, &storedSize) != 2) {
            fail("unreadable line: " + line);
        }
        replacement.rawSize = rawSize;
        replacement.storedSize = storedSize;
        replaced[std::strtoull(line.c_str() + 15, nullptr, 10)] = replacement;
    }
    if (last.rfind("Replaced " + std::to_string(replaced.size()) + ", unchanged ", 0) != 0) {
        fail("the summary does not count the replaced entries:\n" + output);
    }
    return replaced;
}

// The folder's files that name an entry of the archive, by entry number.
std::map<std::uint64_t, std::string> entryFiles(const databin::DataBin& dataBin) {
    std::map<std::uint64_t, std::string> files;
    for (const auto& [name, path] : fuzz_support::filesByName(kFolder)) {
        const std::optional<std::uint64_t> number = databin::entryNumberOfName(name);
        if (number && *number < dataBin.entries.size()) files[*number] = path;
    }
    return files;
}

// Where the new bytes begin: over the first replaced entry's old bytes when they end the
// archive (or would, were they all there), else at its end.
std::uint64_t writePosOf(const databin::DataBin& dataBin, std::uint32_t firstReplaced) {
    const databin::DataBinEntry& entry = dataBin.entries[firstReplaced];
    const std::uint64_t pos = databin::dataPosFor(dataBin.header(), entry);
    if (pos > dataBin.archiveSize || endOf(pos, entry.storedSize) < dataBin.archiveSize) return dataBin.archiveSize;
    return pos;
}

void checkDone(const databin::DataBin& oldIndex, const Bytes& oldArchive, const std::string& output) {
    const std::map<std::uint64_t, Replacement> replaced = replacementsOf(output);
    const std::map<std::uint64_t, std::string> files = entryFiles(oldIndex);
    const std::map<std::uint64_t, std::string> before = fuzz_support::filesByEntry("before");
    for (const auto& [number, path] : files) {
        // A file of another length than the entry's `size` differs from its content, even from
        // the part of a damaged entry the unpack could write.
        const bool changed =
            fs::file_size(path) != oldIndex.entries[number].size || !fuzz_support::sameBytes(path, before.at(number));
        if (changed != (replaced.count(number) != 0))
            fail("entry " + std::to_string(number) + " replaced wrongly:\n" + output);
        if (changed && replaced.at(number).rawSize != fs::file_size(path)) fail("replaced with another size: " + path);
    }
    if (replaced.size() > files.size()) fail("replaced an entry no file names");
    const std::uint64_t newLength = fs::file_size(kArchive);
    if (replaced.empty()) {
        if (archive_builder::readFile(kArchive) != oldArchive) fail("nothing replaced, yet the archive changed");
        return;
    }
    std::uint64_t storedBytes = 0;
    for (const auto& [number, replacement] : replaced) storedBytes += replacement.storedSize;
    if (newLength > oldArchive.size() + storedBytes) fail("the archive grew by more than the stored bytes written");
    const std::uint64_t writePos = writePosOf(oldIndex, static_cast<std::uint32_t>(replaced.begin()->first));
    if (newLength < writePos + storedBytes) fail("the new bytes are not all in the archive");

    // What the writes reach: every byte from the first new one on (the file is cut after the new
    // bytes), and the replaced entries' records.
    const std::uint64_t tableEnd = databin::kTableStart + databin::kTableValueSize * oldIndex.entries.size();
    const auto recordOf = [&](std::uint64_t number) { return std::uint64_t{oldIndex.recordPositions[number]}; };
    const auto reached = [&](std::uint64_t pos, std::uint64_t end, std::uint64_t except) {
        if (overlaps(pos, end, writePos, kEnd)) return true;
        for (const auto& [number, replacement] : replaced) {
            if (number != except && overlaps(pos, end, recordOf(number), recordOf(number) + databin::kEntrySize))
                return true;
        }
        return false;
    };
    if (reached(0, tableEnd, kEnd)) return;  // the header or the table changed: every entry may read otherwise

    // A record written over new bytes changes the entry they belong to.
    bool recordInNewBytes = false;
    for (const auto& [number, replacement] : replaced) {
        recordInNewBytes =
            recordInNewBytes || overlaps(recordOf(number), recordOf(number) + databin::kEntrySize, writePos, kEnd);
    }

    (void)fuzz_support::unpackTo(kArchive, "after");
    const std::map<std::uint64_t, std::string> after = fuzz_support::filesByEntry("after");
    if (after.size() != before.size()) fail("the archive unpacks to another count of files");
    for (std::uint64_t number = 0; number < oldIndex.entries.size(); ++number) {
        const std::uint64_t record = recordOf(number);
        if (replaced.count(number) != 0) {
            if (recordInNewBytes || reached(record, record + databin::kEntrySize, number)) continue;
            if (!fuzz_support::sameBytes(after.at(number), files.at(number))) {
                fail("entry " + std::to_string(number) + " does not unpack to its new file");
            }
            continue;
        }
        const databin::DataBinEntry& entry = oldIndex.entries[number];
        const std::uint64_t dataPos = databin::dataPosFor(oldIndex.header(), entry);
        if (reached(record, record + databin::kEntrySize, kEnd) ||
            reached(dataPos, endOf(dataPos, entry.storedSize), kEnd)) {
            continue;
        }
        if (!fuzz_support::sameBytes(after.at(number), before.at(number))) {
            fail("entry " + std::to_string(number) + " unpacks otherwise, yet no write reached it");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<fuzz_inputs::ImportDirInput> input = fuzz_inputs::decodeImportDirInput(data, size);
    if (!input) return 0;
    fuzz_support::emptyWorkDir();
    fuzz_support::writeFileOrDie(kArchive, input->archive.data(), input->archive.size());
    databin::DataBin oldIndex;
    (void)fuzz_support::unpackTo(kArchive, "before", oldIndex);
    fuzz_inputs::layFolderFiles(*input, kFolder, "before");

    cli::ConsoleEvents events;
    const databin::ImportDirResult result = databin::importDir(kFolder, kArchive, events, 1);
    const std::string output = fuzz_support::takeStdout();
    if (fs::exists(databin::journalPathFor(kArchive))) fail("the journal was left");
    if (result == databin::ImportDirResult::Done) {
        checkDone(oldIndex, input->archive, output);
    } else if (archive_builder::readFile(kArchive) != input->archive) {
        fail("an import that was not done changed the archive:\n" + output);
    }
    for (const fuzz_support::TreeItem& item : fuzz_support::listWorkDir()) {
        const std::string top = item.path.substr(0, item.path.find('/'));
        if (top != kArchive && top != kFolder && top != "before" && top != "after")
            fail("the import left " + item.path);
    }
    if (!fuzz_support::nothingBesideWorkDir()) fail("written beside the working directory");
    return 0;
}
