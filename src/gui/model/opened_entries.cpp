// OpenedEntries: a file is offered once its stamp differs from the one that agreed with the
// archive and has stayed the same for the settle time.
#include "gui/model/opened_entries.h"

#include <algorithm>

#include "databin/store/folder_path.h"

namespace gui {

// Both interfaces are held by reference and must outlive this object.
OpenedEntries::OpenedEntries(const FileStamps& stamps, const Clock& clock, std::chrono::milliseconds settle)
    : stamps_(stamps), clock_(clock), settle_(settle) {}

std::optional<std::string> OpenedEntries::fileOf(const std::string& archivePath, std::uint32_t entryNumber) const {
    for (const Watched& file : watched_) {
        // The file is looked at last, only for a matching entry; one that has vanished counts as
        // not opened.
        if (file.archivePath == archivePath && file.entryNumber == entryNumber && stamps_.stampOf(file.path)) {
            return file.path;
        }
    }
    return std::nullopt;
}

void OpenedEntries::opened(const std::string& archivePath, std::uint32_t entryNumber, const std::string& path) {
    // Keeps one record for each path, which answered() and putBack() rely on to find the file.
    std::erase_if(watched_, [&](const Watched& file) { return file.path == path; });
    const std::optional<FileStamp> stamp = stamps_.stampOf(path);
    // The stamp serves as both agreed and seen, so the next poll() finds no change unless the file
    // is written again.
    watched_.push_back({archivePath, entryNumber, path, stamp, std::nullopt, stamp, clock_.now()});
}

std::optional<PutBackOffer> OpenedEntries::poll(bool jobRunning) {
    const auto now = clock_.now();
    for (Watched& file : watched_) {
        const std::optional<FileStamp> stamp = stamps_.stampOf(file.path);
        // A file that vanishes or returns counts as a change too, so each step of a replacing save
        // restarts the settle time.
        if (stamp != file.seen) {
            file.seen = stamp;
            file.seenSince = now;
            continue;
        }
        // The running job and the open question are tested here, not before the loop, so that
        // settle times go on meanwhile. With 500 ms to settle, a change first seen at 1000 is not
        // offered at 1300 but is at 1600.
        if (!stamp || stamp == file.agreed || stamp == file.asked || now - file.seenSince < settle_ || jobRunning ||
            asking_)
            continue;
        // Blocks further offers until answered() is called, so every offer needs an answer,
        // whether yes or no.
        asking_ = true;
        return PutBackOffer{file.entryNumber, file.path, *stamp, putBackQuestion(file.path, file.archivePath)};
    }
    return std::nullopt;
}

bool OpenedEntries::answered(const PutBackOffer& offer) {
    // Cleared even when the file is no longer watched; otherwise no file would be offered again.
    asking_ = false;
    for (Watched& file : watched_) {
        if (file.path != offer.path) continue;
        // The stamp that was asked about, not the present one: a save made while the question was
        // open still differs and is offered later.
        file.asked = offer.stamp;
        return true;
    }
    return false;
}

void OpenedEntries::putBack(const std::string& path, const FileStamp& stamp) {
    for (Watched& file : watched_) {
        // Takes the stamp from the caller rather than looking again, so a save made during the
        // update still counts as not put back.
        if (file.path == path) file.agreed = stamp;
    }
}

void OpenedEntries::archiveShown(const std::string& archivePath, const databin::Listing& listing) {
    std::erase_if(watched_, [&](const Watched& file) {
        // Entries are numbered from 0, so a number equal to the count is already gone: with 5
        // entries, 4 stays and 5 goes.
        return file.archivePath != archivePath || file.entryNumber >= listing.entries.size();
    });
}

std::vector<UnsavedFile> OpenedEntries::unsaved() const {
    std::vector<UnsavedFile> files;
    for (const Watched& file : watched_) {
        const std::optional<FileStamp> stamp = stamps_.stampOf(file.path);
        // Looks at the files afresh, without waiting for them to settle; a missing file has
        // nothing to put back and is left out.
        if (stamp && stamp != file.agreed) files.push_back({file.entryNumber, file.path, *stamp});
    }
    return files;
}

std::optional<std::string> OpenedEntries::closeQuestion() const {
    const std::vector<UnsavedFile> files = unsaved();
    if (files.empty()) return std::nullopt;
    // An unsaved file means watched_ is not empty. Its first file names the archive for all, as
    // archiveShown() keeps the files of one archive only.
    const std::string archiveName(databin::fileNameOf(watched_.front().archivePath));
    if (files.size() == 1) {
        return std::string(databin::fileNameOf(files[0].path)) + " was changed and is not back in " + archiveName +
               " yet.\n\nPut it back before closing?";
    }
    // Joined with commas, as in "0005.dat, 0007.txt".
    std::string names;
    for (const UnsavedFile& file : files)
        names += (names.empty() ? "" : ", ") + std::string(databin::fileNameOf(file.path));
    return std::to_string(files.size()) + " opened entries were changed and are not back in " + archiveName +
           " yet: " + names + ".\n\nPut them back before closing?";
}

std::string putBackQuestion(std::string_view filePath, std::string_view archivePath) {
    return std::string(databin::fileNameOf(filePath)) + " was changed. Put it back into " +
           std::string(databin::fileNameOf(archivePath)) + "?";
}

// Gives the full path as well as the name, since the user has to find the file to open it.
std::string noProgramMessage(std::string_view filePath) {
    return "No program is set to open " + std::string(databin::fileNameOf(filePath)) + ". It is written to " +
           std::string(filePath) + ": open it from there, and once it is saved the window offers to put it back.";
}

std::string notOpenedMessage(std::string_view filePath, std::string_view reason) {
    return std::string(databin::fileNameOf(filePath)) + " could not be opened: " + std::string(reason) +
           "\nIt is written to " + std::string(filePath) + ".";
}

// The reasons start on a line of their own, as `lines` may hold several.
std::string notWrittenMessage(std::uint32_t entryNumber, std::string_view lines) {
    return "Entry " + std::to_string(entryNumber) + " could not be written to a file of its own:\n" +
           std::string(lines);
}

}  // namespace gui
