// Windows implementation of the file layer, on the Win32 "W" calls: the tool's paths are UTF-8,
// converted to UTF-16 here (wide_text_win32.h), so any path Windows can hold can be named.
#include "platform/file.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX  // keeps std::min usable
#endif
#include <windows.h>

#include <algorithm>
#include <string_view>

#include "platform/wide_text_win32.h"
#include "platform/write_faults.h"

namespace platform {
namespace {

// Largest single read or write asked of the system; ReadFile and WriteFile count in 32 bits.
constexpr std::size_t kMaxIoChunk = std::size_t{1} << 30;

HANDLE handleOf(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// INVALID_HANDLE_VALUE is all bits set, which is File's kNoHandle too.
std::intptr_t openHandle(const std::string& path, DWORD access, DWORD shareMode, DWORD disposition) {
    const HANDLE handle = ::CreateFileW(wideFromUtf8(path).c_str(), access, shareMode, nullptr, disposition,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    return reinterpret_cast<std::intptr_t>(handle);
}

// Moves the file pointer to `pos` from the start of the file.
bool seekTo(HANDLE handle, std::uint64_t pos) {
    LONG high = static_cast<LONG>(pos >> 32);
    ::SetLastError(NO_ERROR);
    const DWORD low = ::SetFilePointer(handle, static_cast<LONG>(pos & 0xFFFFFFFFu), &high, FILE_BEGIN);
    // 0xFFFFFFFF is also a valid low half; only the error code tells a failure apart.
    return !(low == INVALID_SET_FILE_POINTER && ::GetLastError() != NO_ERROR);
}

// Writes all `length` bytes at the file pointer; a call that puts nothing counts as a failure.
bool writeAll(HANDLE handle, const std::uint8_t* src, std::size_t length) {
    std::size_t done = 0;
    while (done < length) {
        const auto chunk = static_cast<DWORD>(std::min(length - done, kMaxIoChunk));
        DWORD put = 0;
        if (!::WriteFile(handle, src + done, chunk, &put, nullptr) || put == 0) return false;
        done += put;
    }
    return true;
}

// Writes what the test-only fault hook lets through, and fails if that is not everything.
bool writeWhole(HANDLE handle, const std::uint8_t* src, std::size_t length) {
    const std::size_t writable = write_faults::writableLength(length);
    return writeAll(handle, src, writable) && writable == length;
}

// A reparse point (a symbolic link or a junction) is a link, whatever it points at.
PathKind kindOfAttributes(DWORD attributes) {
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return PathKind::Link;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return PathKind::Directory;
    if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return PathKind::Other;
    return PathKind::Regular;
}

// Opens the file at `path` itself, a link included (not what it points at), and keeps the
// handle only for a regular file with at most `maxLinks` names.
std::intptr_t openFileItself(const std::string& path, DWORD access, DWORD maxLinks) {
    const HANDLE handle = ::CreateFileW(wideFromUtf8(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return reinterpret_cast<std::intptr_t>(handle);
    BY_HANDLE_FILE_INFORMATION info;
    if (::GetFileType(handle) == FILE_TYPE_DISK && ::GetFileInformationByHandle(handle, &info) &&
        kindOfAttributes(info.dwFileAttributes) == PathKind::Regular && info.nNumberOfLinks <= maxLinks) {
        return reinterpret_cast<std::intptr_t>(handle);
    }
    ::CloseHandle(handle);
    return reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE);
}

std::optional<std::uint64_t> endOfFile(HANDLE handle) {
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(handle, &size) || size.QuadPart < 0) return std::nullopt;
    return static_cast<std::uint64_t>(size.QuadPart);
}

}  // namespace

// GetFileAttributesW takes "_outData/" with its trailing slash as the directory it names.
bool pathExists(const std::string& path) {
    return ::GetFileAttributesW(wideFromUtf8(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool isDirectory(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(wideFromUtf8(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::optional<std::uint64_t> regularFileSize(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(wideFromUtf8(path).c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
        return std::nullopt;
    }
    return std::uint64_t{data.nFileSizeHigh} << 32 | data.nFileSizeLow;
}

bool createDirectory(const std::string& path) { return ::CreateDirectoryW(wideFromUtf8(path).c_str(), nullptr) != 0; }

bool isPathSeparator(char byte) { return byte == '/' || byte == '\\'; }

PathKind pathKindOf(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(wideFromUtf8(path).c_str());
    return attributes == INVALID_FILE_ATTRIBUTES ? PathKind::Missing : kindOfAttributes(attributes);
}

// Links need rights to make on Windows, and the tool names nothing after a path it resolved
// there: a path is taken as it is.
std::string realPathOf(const std::string& path) { return path; }

bool removeFile(const std::string& path) {
    return write_faults::removeAllowed() && ::DeleteFileW(wideFromUtf8(path).c_str()) != 0;
}

// NTFS journals its folder changes itself, and Windows offers no flush of a folder to programs
// without backup rights: a created or removed file is as durable as the file system makes it.
bool syncFolderOf(const std::string&) { return write_faults::syncAllowed(); }

std::optional<std::vector<FolderItem>> listFiles(const std::string& dir) {
    WIN32_FIND_DATAW found;
    const std::string pattern = dir + (dir.empty() || dir.back() == '/' || dir.back() == '\\' ? "*" : "\\*");
    const HANDLE search = ::FindFirstFileW(wideFromUtf8(pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return ::GetLastError() == ERROR_FILE_NOT_FOUND
                   ? std::optional<std::vector<FolderItem>>(std::vector<FolderItem>{})
                   : std::nullopt;
    }
    std::vector<FolderItem> items;
    do {
        const PathKind kind = kindOfAttributes(found.dwFileAttributes);
        if (kind != PathKind::Directory) items.push_back({utf8FromWide(found.cFileName), kind});
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return items;
}

bool sameFile(const FileId& recorded, const FileId& current) { return recorded.index == current.index; }

std::optional<FileId> fileIdOf(const std::string& path) {
    // Opening with no access at all still reads the file's identity, and shares with every opener.
    const HANDLE handle =
        ::CreateFileW(wideFromUtf8(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info;
    const bool known = ::GetFileInformationByHandle(handle, &info) != 0;
    ::CloseHandle(handle);
    if (!known) return std::nullopt;
    return FileId{info.dwVolumeSerialNumber, std::uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow};
}

// Windows refuses control bytes and these characters in a name: ':' would name an alternate
// stream, '\\' and '/' separate folders, the others are wildcards or redirections.
bool fileNameCanHold(char byte) {
    constexpr std::string_view kReserved = "<>:\"/\\|?*";
    return static_cast<unsigned char>(byte) >= 0x20 && kReserved.find(byte) == std::string_view::npos;
}

bool fileNamesAreText() { return true; }

bool fileNamesIgnoreCase() { return true; }

// Readers let others read and write meanwhile, as the C runtime's fopen does.
std::optional<File> File::openForRead(const std::string& path) {
    const std::intptr_t handle = openHandle(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
    if (handle == kNoHandle) return std::nullopt;
    return File(handle);
}

std::optional<File> File::openRegularNoFollow(const std::string& path) {
    const std::intptr_t handle = openFileItself(path, GENERIC_READ, MAXDWORD);
    if (handle == kNoHandle) return std::nullopt;
    return File(handle);
}

std::optional<File> File::openSoleForOverwrite(const std::string& path) {
    const std::intptr_t handle = openFileItself(path, GENERIC_WRITE, 1);
    if (handle == kNoHandle) return std::nullopt;
    return File(handle);
}

// A new file takes its folder's permissions, as every file the tool makes on Windows does.
std::optional<File> File::createNewLike(const std::string& path, const File&) { return createNew(path); }

std::optional<File> File::createNew(const std::string& path) {
    const std::intptr_t handle = openHandle(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, CREATE_NEW);
    if (handle == kNoHandle) return std::nullopt;
    return File(handle);
}

std::optional<File> File::openForOverwrite(const std::string& path) {
    const std::intptr_t handle = openHandle(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_ALWAYS);
    if (handle == kNoHandle) return std::nullopt;
    return File(handle);
}

// The share modes are the locks: a reader shares reading and writing with everyone (the game may
// have the archive open), an update shares nothing, so neither open succeeds while the other
// kind's handle is open, and the one that fails meets a sharing violation.
File::Held File::holdShared(const std::string& path) {
    const std::intptr_t handle = openHandle(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
    if (handle == kNoHandle) return {std::nullopt, ::GetLastError() == ERROR_SHARING_VIOLATION};
    return {File(handle), false};
}

// Share mode 0: while the handle is open, every other open of the file fails, readers included,
// and an open fails as long as anyone else has the file.
File::Held File::holdExclusive(const std::string& path) {
    const std::intptr_t handle = openHandle(path, GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING);
    if (handle == kNoHandle) return {std::nullopt, ::GetLastError() == ERROR_SHARING_VIOLATION};
    return {File(handle), false};
}

std::optional<std::uint64_t> File::size() const { return endOfFile(handleOf(handle_)); }

std::optional<FileId> File::id() const {
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(handleOf(handle_), &info)) return std::nullopt;
    return FileId{info.dwVolumeSerialNumber, std::uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow};
}

bool File::isRegular() const {
    BY_HANDLE_FILE_INFORMATION info;
    return ::GetFileType(handleOf(handle_)) == FILE_TYPE_DISK &&
           ::GetFileInformationByHandle(handleOf(handle_), &info) &&
           (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Files on Windows are guarded by their folder's access lists, not checked for owners here.
std::optional<bool> File::madeByAWriterOf(const File&) const { return true; }

bool File::hasOneName() const {
    BY_HANDLE_FILE_INFORMATION info;
    return ::GetFileInformationByHandle(handleOf(handle_), &info) && info.nNumberOfLinks == 1;
}

// A file held without sharing cannot be renamed, replaced or removed while it is held, so a
// path it was opened by names it for as long as that lasts. Other handles are checked by identity.
bool File::isAt(const std::string& path) const {
    const std::optional<FileId> held = id();
    const std::optional<FileId> named = fileIdOf(path);
    return !named || (held && *held == *named);
}

// Positioned reads through OVERLAPPED offsets; on this synchronous handle each call completes
// before it returns.
std::size_t File::readAt(std::uint64_t pos, std::uint8_t* dst, std::size_t length) const {
    std::size_t done = 0;
    while (done < length) {
        const std::uint64_t at = pos + done;
        if (at < pos) break;
        OVERLAPPED where{};
        where.Offset = static_cast<DWORD>(at);
        where.OffsetHigh = static_cast<DWORD>(at >> 32);
        const auto chunk = static_cast<DWORD>(std::min(length - done, kMaxIoChunk));
        DWORD got = 0;
        // A read at or past the end fails with ERROR_HANDLE_EOF or delivers 0 bytes; both end it.
        if (!::ReadFile(handleOf(handle_), dst + done, chunk, &got, &where) || got == 0) break;
        done += got;
    }
    return done;
}

bool File::write(const std::uint8_t* src, std::size_t length) { return writeWhole(handleOf(handle_), src, length); }

bool File::writeAt(std::uint64_t pos, const std::uint8_t* src, std::size_t length) {
    if (handle_ == kNoHandle || (src == nullptr && length != 0)) return false;
    if (pos + length < pos || !seekTo(handleOf(handle_), pos)) return false;
    return writeWhole(handleOf(handle_), src, length);
}

// Windows reserves disk space without moving the end of the file: the allocation size is raised
// to cover the range, so the file's length and content stay as they are, and a later write into
// the range cannot run out of space. A range inside the file is taken as allocated already (only
// sparse files have holes, and the tool makes none). The allocation is never lowered: below the
// end of the file that would cut the file. Where the file system (or Wine) has no way to
// reserve, nothing is reserved and the write itself meets a full disk; that is not a failure here.
bool File::reserve(std::uint64_t pos, std::uint64_t length) {
    if (length == 0) return true;
    const std::uint64_t end = pos + length;
    if (end < pos || end > static_cast<std::uint64_t>(INT64_MAX)) return false;
    const HANDLE handle = handleOf(handle_);
    const std::optional<std::uint64_t> fileEnd = endOfFile(handle);
    if (!fileEnd) return false;
    if (end <= *fileEnd) return true;
    FILE_STANDARD_INFO standard;
    if (::GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard) &&
        standard.AllocationSize.QuadPart >= static_cast<LONGLONG>(end)) {
        return true;
    }
    FILE_ALLOCATION_INFO allocation;
    allocation.AllocationSize.QuadPart = static_cast<LONGLONG>(end);
    if (::SetFileInformationByHandle(handle, FileAllocationInfo, &allocation, sizeof allocation)) return true;
    const DWORD error = ::GetLastError();
    return error == ERROR_INVALID_FUNCTION || error == ERROR_NOT_SUPPORTED || error == ERROR_CALL_NOT_IMPLEMENTED;
}

bool File::setLength(std::uint64_t length) {
    if (!write_faults::setLengthAllowed()) return false;
    const HANDLE handle = handleOf(handle_);
    return seekTo(handle, length) && ::SetEndOfFile(handle) != 0;
}

bool File::sync() { return write_faults::syncAllowed() && ::FlushFileBuffers(handleOf(handle_)) != 0; }

bool File::close() {
    if (handle_ == kNoHandle) return true;
    const HANDLE handle = handleOf(handle_);
    handle_ = kNoHandle;
    const bool closed = ::CloseHandle(handle) != 0;
    return write_faults::closeAllowed() && closed;
}

// MOVEFILE_WRITE_THROUGH returns only once the move is on the disk.
bool replaceFile(const std::string& from, const std::string& to) {
    return write_faults::renameAllowed() && ::MoveFileExW(wideFromUtf8(from).c_str(), wideFromUtf8(to).c_str(),
                                                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool replaceNeedsTargetClosed() { return true; }

// The open an update makes (no sharing), tried again to learn why it failed.
bool heldOpenElsewhere(const std::string& path) {
    const HANDLE handle = ::CreateFileW(wideFromUtf8(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        ::CloseHandle(handle);
        return false;
    }
    const DWORD error = ::GetLastError();
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

}  // namespace platform
