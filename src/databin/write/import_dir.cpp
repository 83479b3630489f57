// The folder import: matching files to entries, leaving unchanged ones alone, and one update
// for the rest, compressed on every thread and written in entry order.
#include "databin/write/import_dir.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <vector>

#include "databin/format/compress.h"
#include "databin/format/entry_kind.h"
#include "databin/format/entry_reader.h"
#include "databin/format/ordered_work.h"
#include "databin/format/printable.h"
#include "databin/store/archive_update.h"
#include "databin/store/folder_path.h"
#include "databin/write/open_failure_report.h"

namespace databin {
namespace {

// Bytes that files read and compressed but not yet written may hold at once.
constexpr std::uint64_t kBytesInFlight = std::uint64_t{256} << 20;
constexpr std::uint64_t kNoSuchEntry = std::uint64_t{1} << 32;
// An empty file is stored as its 8-byte zlib stream; any other is stored in at most its own length.
constexpr std::uint64_t kEmptyStreamSize = 8;

struct NamedFile {
    std::uint64_t entryNumber = 0;
    std::string name;
    std::string path;
    std::uint64_t size = 0;  // known once compared
};

bool endsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Prints a line for each file that names no entry, and returns those that do, in entry order.
// Nothing when two files name one entry, or one names an entry whose record is not in the file.
std::optional<std::vector<NamedFile>> matchFiles(const std::vector<std::string>& names, const std::string& dir,
                                                 const DataBin& dataBin) {
    std::vector<NamedFile> matched;
    for (const std::string& name : names) {
        const std::optional<std::uint64_t> number = entryNumberOfName(name);
        if (!number) {
            std::printf("Skipped %s: not an entry's name.\n", printable(name).c_str());
        } else if (*number >= dataBin.entries.size()) {
            std::printf("Skipped %s: the archive has no entry %" PRIu64 ".\n", printable(name).c_str(), *number);
        } else {
            matched.push_back({*number, name, joinPath(dir, name)});
        }
    }
    std::stable_sort(matched.begin(), matched.end(),
                     [](const NamedFile& a, const NamedFile& b) { return a.entryNumber < b.entryNumber; });
    bool usable = true;
    for (std::size_t i = 0; i < matched.size(); ++i) {
        const auto entryNumber = static_cast<std::uint32_t>(matched[i].entryNumber);
        if (i > 0 && matched[i - 1].entryNumber == entryNumber) {
            std::printf("ERROR!! %s and %s both name entry %" PRIu32 ".\n", printable(matched[i - 1].name).c_str(),
                        printable(matched[i].name).c_str(), entryNumber);
            usable = false;
        }
        if (recordProblem(dataBin, entryNumber)) {
            std::printf("ERROR!! Entry %" PRIu32 ": its record runs past the end of the file; %s cannot replace it.\n",
                        entryNumber, printable(matched[i].name).c_str());
            usable = false;
        }
    }
    if (!usable) return std::nullopt;
    return matched;
}

struct Compared {
    CompressFailure failure = CompressFailure::None;
    bool changed = true;
    std::uint64_t size = 0;
};

// Whether `file` holds other bytes than its entry's content. The entry is decoded only when the
// lengths agree.
Compared compare(const NamedFile& file, const DataBinEntry& entry, EntryReader& reader) {
    Compared result;
    const std::optional<platform::File> opened = platform::File::openForRead(file.path);
    const std::optional<std::uint64_t> size = opened ? opened->size() : std::nullopt;
    if (!size) {
        result.failure = CompressFailure::CantOpen;
        return result;
    }
    result.size = *size;
    if (*size != entry.size) return result;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(*size));
    if (opened->readAt(0, bytes.data(), bytes.size()) != bytes.size()) {
        result.failure = CompressFailure::CantRead;
        return result;
    }
    const ByteView content = reader.read(static_cast<std::uint32_t>(file.entryNumber)).content;
    result.changed = !std::equal(content.begin(), content.end(), bytes.begin(), bytes.end());
    return result;
}

// The files whose bytes differ from their entry's content, in entry order; nothing, after an
// error line, when a file cannot be read.
std::optional<std::vector<NamedFile>> changedFiles(std::vector<NamedFile>& matched, const DataBin& dataBin,
                                                   const platform::File& archive, unsigned threadCount) {
    std::vector<NamedFile> changed;
    const auto weightOf = [&](std::size_t job) {
        return 2 * std::uint64_t{dataBin.entries[matched[job].entryNumber].size};
    };
    const auto work = [&](EntryReader& reader, std::size_t job) {
        return compare(matched[job], dataBin.entries[matched[job].entryNumber], reader);
    };
    const auto commit = [&](std::size_t job, Compared& result) {
        if (result.failure != CompressFailure::None) {
            reportCompressFailure(matched[job].path, result.failure);
            return false;
        }
        matched[job].size = result.size;
        if (result.changed) changed.push_back(matched[job]);
        return true;
    };
    if (!runInOrder<Compared, EntryReader>(matched.size(), threadCount, kBytesInFlight, weightOf, work, commit, dataBin,
                                           archive)) {
        return std::nullopt;
    }
    return changed;
}

void reportWriteFailure(const std::string& archivePath, UpdateResult result) {
    if (result == UpdateResult::RolledBackLater) {
        std::printf("ERROR!! Writing %s failed, and so did undoing it; the next command rolls it back.\n",
                    archivePath.c_str());
    } else {
        std::printf("ERROR!! Writing %s failed; it is unchanged.\n", archivePath.c_str());
    }
}

// Compresses the changed files on every thread and writes them in entry order, in one update.
// Returns the line for each replaced entry, or nothing after an error line.
std::optional<std::vector<std::string>> replaceAll(const std::vector<NamedFile>& changed, platform::File& archive,
                                                   const std::string& archivePath, DataBin& dataBin,
                                                   unsigned threadCount) {
    std::vector<EntryChange> changes;
    changes.reserve(changed.size());
    for (const NamedFile& file : changed) {
        changes.push_back({static_cast<std::uint32_t>(file.entryNumber), std::max(file.size, kEmptyStreamSize)});
    }
    ArchiveUpdate update(archive, archivePath, dataBin, std::move(changes));
    if (!update.begin()) {
        reportWriteFailure(archivePath, UpdateResult::Failed);
        return std::nullopt;
    }
    const std::optional<platform::FileId> archiveId = archive.id();
    std::vector<std::string> lines;
    bool writeFailed = false;
    const auto weightOf = [&](std::size_t job) { return 2 * changed[job].size; };
    const auto work = [&](std::size_t job) { return compressFileQuietly(changed[job].path, archiveId); };
    const auto commit = [&](std::size_t job, CompressOutcome& outcome) {
        if (outcome.failure != CompressFailure::None) {
            reportCompressFailure(changed[job].path, outcome.failure);
            return false;
        }
        if (!update.write(*outcome.file)) {
            writeFailed = true;
            return false;
        }
        char line[64];
        std::snprintf(line, sizeof line, ": %" PRIu32 " bytes (%" PRIu32 " stored).", outcome.file->rawSize,
                      outcome.file->storedSize());
        lines.push_back("Replaced entry " + std::to_string(changed[job].entryNumber) + " with " +
                        printable(changed[job].name) + line);
        return true;
    };
    const bool allWritten =
        runInOrder<CompressOutcome>(changed.size(), threadCount, kBytesInFlight, weightOf, work, commit);
    const UpdateResult result = allWritten ? update.finish() : update.abandon();
    if (result == UpdateResult::Done) return lines;
    if (allWritten || writeFailed || result == UpdateResult::RolledBackLater) reportWriteFailure(archivePath, result);
    return std::nullopt;
}

}  // namespace

std::optional<std::uint64_t> entryNumberOfName(std::string_view name) {
    std::size_t digits = 0;
    std::uint64_t number = 0;  // saturates at kNoSuchEntry, so it cannot overflow
    for (; digits < name.size() && name[digits] >= '0' && name[digits] <= '9'; ++digits) {
        number = std::min<std::uint64_t>(number * 10 + static_cast<std::uint64_t>(name[digits] - '0'), kNoSuchEntry);
    }
    const std::string_view rest = name.substr(digits);
    const bool model = rest.size() > 1 && rest[0] == '_' && (endsWith(rest, ".TMC") || endsWith(rest, ".TMCL"));
    const bool byKind = rest.size() > 1 && rest[0] == '.' && isKindExtension(rest.substr(1));  // "0123.dds"
    if (digits == 0 || !(rest == ".dat" || model || byKind)) return std::nullopt;
    return number;
}

ImportDirResult importDir(const std::string& dir, const std::string& archivePath, unsigned threadCount) {
    threadCount = std::max(threadCount, 1u);
    std::optional<std::vector<std::string>> names = platform::listFiles(dir);
    if (!names) {
        std::printf("ERROR!! Can't read the folder %s\n", dir.c_str());
        return ImportDirResult::FileFailed;
    }
    std::sort(names->begin(), names->end());
    Opening opening = openForUpdate(archivePath);
    if (!opening) {
        const OpenVerdict verdict = reportOpenFailure(WritingCommand::ImportDir, opening.failure(), archivePath);
        return verdict == OpenVerdict::Refused ? ImportDirResult::Refused : ImportDirResult::FileFailed;
    }
    DataBin& dataBin = opening->dataBin;
    platform::File& archive = opening->file;
    std::optional<std::vector<NamedFile>> matched = matchFiles(*names, dir, dataBin);
    if (!matched) return ImportDirResult::Refused;
    const std::optional<std::vector<NamedFile>> changed = changedFiles(*matched, dataBin, archive, threadCount);
    if (!changed) return ImportDirResult::FileFailed;
    std::vector<std::string> lines;
    if (!changed->empty()) {
        std::optional<std::vector<std::string>> replaced =
            replaceAll(*changed, archive, archivePath, dataBin, threadCount);
        if (!replaced) return ImportDirResult::FileFailed;
        lines = std::move(*replaced);
    }
    for (const std::string& line : lines) std::printf("%s\n", line.c_str());
    std::printf("Replaced %zu, unchanged %zu, skipped %zu.\n", changed->size(), matched->size() - changed->size(),
                names->size() - matched->size());
    return ImportDirResult::Done;
}

}  // namespace databin
