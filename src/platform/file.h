// The tool's only window on the file system: one move-only File handle, two path queries and
// what a file name may hold.
// Every implementation (file_posix.cpp, file_win32.cpp) keeps short counts and interrupted
// calls to itself, so callers see each read or write done whole or failed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// True when a file or directory exists at `path`.
bool pathExists(const std::string& path);
// True when `path` names a directory.
bool isDirectory(const std::string& path);
// The length of the regular file at `path` (a link to one included), or nothing when there is
// no such file there: nothing, a folder, a FIFO, a device.
std::optional<std::uint64_t> regularFileSize(const std::string& path);
// Creates one directory; true on success.
bool createDirectory(const std::string& path);
// True when `byte` separates folders in a path: '/' everywhere, and '\\' on Windows only (on
// other systems it is a byte of a name like any other).
bool isPathSeparator(char byte);

// What a path names, the last component looked at itself: a link there is a Link, whatever it
// points at (or fails to).
enum class PathKind { Missing, Regular, Directory, Link, Other };
PathKind pathKindOf(const std::string& path);
// The path of the file `path` names with every link resolved, so that files named after it
// (the journal, the compaction's new file) lie beside the file itself and not beside a link to
// it; `path` as it is when it names nothing or cannot be resolved.
std::string realPathOf(const std::string& path);
// True when a file name on this system can hold `byte` as it is. The zero byte and '/' never can.
bool fileNameCanHold(char byte);
// True when this system's file names are Unicode text (Windows), so that bytes from an archive
// must become characters before they can name a file; false when names are bytes (POSIX).
bool fileNamesAreText();
// True when this system's file names are matched without regard to ASCII case (Windows).
bool fileNamesIgnoreCase();
// Removes the file at `path`; true on success.
bool removeFile(const std::string& path);
// Flushes the folder that holds `path` to the disk, so that a file created or removed there
// stays created or removed after a power cut. True where the system keeps that by itself.
bool syncFolderOf(const std::string& path);
// One name directly inside a folder, and what it names (a link is a Link, not what it points at).
struct FolderItem {
    std::string name;
    PathKind kind = PathKind::Other;
};
// Everything directly inside `dir` but its folders (not recursive, without "." and ".."), in no
// particular order; nothing when `dir` cannot be read.
std::optional<std::vector<FolderItem>> listFiles(const std::string& dir);

// Identifies a file independently of the path that named it (device and inode, or volume and index).
struct FileId {
    std::uint64_t device = 0;
    std::uint64_t index = 0;
    bool operator==(const FileId&) const = default;
};

// True when `recorded`, an identity written down earlier, names the file whose identity is
// `current`. POSIX compares device and inode. Windows compares the file index alone: what
// records it (a journal) lies on the file's own volume, whose serial number is not the same
// through every way of reaching it (Wine reports its own).
bool sameFile(const FileId& recorded, const FileId& current);

// The identity of the file at `path` now, or nothing when there is none.
std::optional<FileId> fileIdOf(const std::string& path);

class File {
public:
    // Opens an existing file for reading raw bytes.
    static std::optional<File> openForRead(const std::string& path);
    // Opens a regular file for reading only when no link lies at the last component of `path`:
    // a link, a FIFO (which is not waited on), a device or a folder gives nothing.
    static std::optional<File> openRegularNoFollow(const std::string& path);
    // Creates a new file for writing raw bytes; fails when anything exists at `path`.
    static std::optional<File> createNew(const std::string& path);
    // Opens a file for writing raw bytes from its start, creating it when missing. An existing
    // file is not cut: its old bytes stay until overwritten, and the caller sets the length.
    static std::optional<File> openForOverwrite(const std::string& path);
    // Opens an existing regular file for writing from its start without cutting it, only when
    // `path` names it directly and it has no other name: a link (symbolic or hard), a FIFO
    // (which is not waited on), a device, a folder or a missing file gives nothing, and nothing
    // is created or followed.
    static std::optional<File> openSoleForOverwrite(const std::string& path);
    // Creates a new file, as createNew, to hold bytes of `model`: it is never readable by more
    // users than `model` is. Where the system allows, it gets `model`'s owner and group, then
    // `model`'s permissions exactly.
    static std::optional<File> createNewLike(const std::string& path, const File& model);
    // What an open that holds a file got: the file, or nothing and whether that is only because
    // another holder has it now (worth waiting for), as opposed to a missing or forbidden file.
    struct Held;
    // Opens an existing file for reading, held shared: other shared holders (readers) may have it
    // too, an exclusive one (an update) may not, neither before nor while this handle is open. On
    // Windows the share mode does it (an update shares nothing), elsewhere an advisory lock on
    // the open file, which holds against other threads of this process too. Where the file system
    // has no locks, the file is opened without one, as it always was. Never waits.
    static Held holdShared(const std::string& path);
    // Opens an existing file for reading and writing without creating or truncating it, held
    // exclusively: while it is open, no other holder, shared or exclusive, may have it. On
    // Windows no other opener at all may, so whatever this process reads of the file while it
    // holds it is read through this handle. Never waits.
    static Held holdExclusive(const std::string& path);

    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    std::optional<std::uint64_t> size() const;
    std::optional<FileId> id() const;
    // True when the handle is on a regular file (not a folder, a FIFO or a device).
    bool isRegular() const;
    // True when this file was made by a user who may write `other` (its owner, a member of its
    // group when the group may write it, anyone when everyone may), by the user running the tool
    // or by the administrator; false when it can only have been planted by someone else; nothing
    // when that cannot be told (a file that cannot be looked at, or a maker whose groups the
    // system does not know). Always true on Windows, whose files the tool does not check for
    // owners.
    std::optional<bool> madeByAWriterOf(const File& other) const;
    // True when the file has this one name: no hard link elsewhere shares its bytes.
    bool hasOneName() const;
    // True when `path` names this very file now, not another one put in its place since it was
    // opened, and not nothing.
    bool isAt(const std::string& path) const;

    // Reads up to `length` bytes at `pos` into `dst`; returns how many were read, which is
    // fewer only at the end of the file or on a read error.
    std::size_t readAt(std::uint64_t pos, std::uint8_t* dst, std::size_t length) const;
    // Writes all `length` bytes at the current position; false on any error or short write.
    bool write(const std::uint8_t* src, std::size_t length);
    // Writes all `length` bytes at `pos`; false on any error or short write.
    bool writeAt(std::uint64_t pos, const std::uint8_t* src, std::size_t length);
    // Makes sure the range [pos, pos + length) has disk space, growing the file if needed.
    bool reserve(std::uint64_t pos, std::uint64_t length);
    // Sets the file's length, cutting or extending it.
    bool setLength(std::uint64_t length);
    // Flushes the file's data and metadata to the disk.
    bool sync();
    // Closes the handle and reports whether the close succeeded; the destructor closes silently.
    bool close();

private:
    explicit File(std::intptr_t handle) : handle_(handle) {}
    static constexpr std::intptr_t kNoHandle = -1;
    std::intptr_t handle_ = kNoHandle;  // a file descriptor, or a Windows HANDLE
};

struct File::Held {
    std::optional<File> file;
    bool busy = false;  // nothing, because another holder has the file
};

// Puts the file at `from` in the place of the file at `to`, in one step: at every instant `to`
// names either the old file or the new one, also after a crash. Both must lie in one folder.
// On POSIX the folder is flushed after the rename, so that the new name survives a crash. On
// Windows the file at `to` must not be held open without delete sharing, not even by the caller.
// Returns false, with both files left as they were, when the rename fails.
bool replaceFile(const std::string& from, const std::string& to);
// True when replaceFile fails while any handle holds the file to be replaced, the caller's own
// included (Windows); false when a held file may be replaced (POSIX).
bool replaceNeedsTargetClosed();
// True when the file at `path` cannot be had for writing because another program has it open and
// the system refuses to share it (Windows' sharing violation); false when nothing holds it or
// the refusal has another reason. Always false on POSIX, which refuses no open for that.
bool heldOpenElsewhere(const std::string& path);

}  // namespace platform
