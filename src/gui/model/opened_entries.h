// Entries opened in their own programs: each written to a file of the window's own, watched
// until its program saves it and the file settles (editors write in steps), then offered to be
// put back into the archive. The file system and the clock are behind small interfaces, so that
// every decision here is made the same with the real ones and with a test's.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "databin/read/list.h"

namespace gui {

// A file as seen from outside: two equal stamps mean an unchanged file.
struct FileStamp {
    std::uint64_t size = 0;
    std::int64_t writeTime = 0;  // in the file system's own units
    bool operator==(const FileStamp&) const = default;
};

class FileStamps {
public:
    virtual ~FileStamps() = default;
    // Nothing when the file is not there or cannot be looked at (an editor may be replacing it).
    virtual std::optional<FileStamp> stampOf(const std::string& path) const = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::chrono::steady_clock::time_point now() const = 0;
};

// How long a saved file must keep its stamp before it is taken as saved for good.
inline constexpr std::chrono::milliseconds kSettleTime{500};

// A changed file to ask about: put `path` back into entry `entryNumber`?
struct PutBackOffer {
    std::uint32_t entryNumber = 0;
    std::string path;
    FileStamp stamp;  // the file as asked about
    std::string question;
};

// An opened entry's file, changed and not yet put back.
struct UnsavedFile {
    std::uint32_t entryNumber = 0;
    std::string path;
    FileStamp stamp;  // the file as it is now
};

class OpenedEntries {
public:
    OpenedEntries(const FileStamps& stamps, const Clock& clock, std::chrono::milliseconds settle = kSettleTime);

    // The file of entry `entryNumber` of `archivePath`, when it is opened already and still there:
    // opening the entry again shows that file, with the changes it may hold, rather than writing
    // it anew.
    std::optional<std::string> fileOf(const std::string& archivePath, std::uint32_t entryNumber) const;
    // `path` was just written with the entry's content: as it is now, it agrees with the archive.
    void opened(const std::string& archivePath, std::uint32_t entryNumber, const std::string& path);

    // Looks at every file (the window calls it on a timer). Gives the first one that changed and
    // has settled since it last agreed with the archive, unless `jobRunning` (it is asked about
    // once the job ends) or a question is still open.
    std::optional<PutBackOffer> poll(bool jobRunning);
    // The offer poll() gave was answered: the file is not asked about again until it changes
    // again. False when its entry is no longer shown (another archive was opened meanwhile): then
    // it is not put back. Either answer leaves it a change not put back (offered on closing) until
    // putBack() says the archive has it.
    bool answered(const PutBackOffer& offer);
    // The file at `path`, as `stamp` says it was, is now the content of its entry: the update
    // that put it back succeeded.
    void putBack(const std::string& path, const FileStamp& stamp);

    // The window shows `archivePath` with `listing` now: the files of another archive, or of
    // entries it no longer has, are no longer watched.
    void archiveShown(const std::string& archivePath, const databin::Listing& listing);

    // The files that changed, settled or not, since they last agreed with the archive: those
    // declined or not put back for a failure too.
    std::vector<UnsavedFile> unsaved() const;
    // The question before closing while some are unsaved (Yes: put them back, then close; No:
    // close; Cancel: stay); nothing when none is.
    std::optional<std::string> closeQuestion() const;

private:
    struct Watched {
        std::string archivePath;
        std::uint32_t entryNumber = 0;
        std::string path;
        std::optional<FileStamp> agreed;  // the file when it last agreed with the archive
        std::optional<FileStamp> asked;   // the file when last asked about
        std::optional<FileStamp> seen;    // the file when last looked at
        std::chrono::steady_clock::time_point seenSince;
    };

    const FileStamps& stamps_;
    const Clock& clock_;
    std::chrono::milliseconds settle_;
    std::vector<Watched> watched_;
    bool asking_ = false;
};

// "0005.dat was changed. Put it back into data.databin?"
std::string putBackQuestion(std::string_view filePath, std::string_view archivePath);
// What the window says when no program opens the entry's file, which it keeps and watches.
std::string noProgramMessage(std::string_view filePath);
// What it says when its program could not be started for another `reason` (the system's words).
std::string notOpenedMessage(std::string_view filePath, std::string_view reason);
// What it says when the entry's file could not be written: the extract's `lines` say why.
std::string notWrittenMessage(std::uint32_t entryNumber, std::string_view lines);

}  // namespace gui
