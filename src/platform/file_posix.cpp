// POSIX implementation of the file layer.
#include "platform/file.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "platform/write_faults.h"

namespace platform {
namespace {

// Largest single read or write asked of the kernel; Linux moves at most about 2 GiB per call.
constexpr std::size_t kMaxIoChunk = std::size_t{1} << 30;

int fdOf(std::intptr_t handle) { return static_cast<int>(handle); }

bool fitsOffT(std::uint64_t value) { return value <= static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()); }

int openRetrying(const char* path, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = ::open(path, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

int lockRetrying(int fd, int operation) {
    int result;
    do {
        result = ::flock(fd, operation);
    } while (result != 0 && errno == EINTR);
    return result;
}

// True when the user `uid` belongs to the group `gid`, by its main group or another; nothing when
// the system knows no user `uid`.
std::optional<bool> isInGroup(uid_t uid, gid_t gid) {
    const long bufferSize = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(static_cast<std::size_t>(bufferSize > 0 ? bufferSize : 16384));
    struct passwd entry;
    struct passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) return std::nullopt;
    if (entry.pw_gid == gid) return true;
    std::vector<gid_t> groups(64);
    for (;;) {
        int count = static_cast<int>(groups.size());
        if (::getgrouplist(entry.pw_name, entry.pw_gid, groups.data(), &count) >= 0) {
            groups.resize(static_cast<std::size_t>(count));
            return std::find(groups.begin(), groups.end(), gid) != groups.end();
        }
        if (static_cast<std::size_t>(count) <= groups.size()) return std::nullopt;
        groups.resize(static_cast<std::size_t>(count));
    }
}

PathKind kindOf(const struct stat& info) {
    if (S_ISREG(info.st_mode)) return PathKind::Regular;
    if (S_ISDIR(info.st_mode)) return PathKind::Directory;
    if (S_ISLNK(info.st_mode)) return PathKind::Link;
    return PathKind::Other;
}

// `path` without the separators that end it ("out/" is "out"), which would make the system
// follow a link at its last component; "/" stays "/".
std::string withoutTrailingSeparators(const std::string& path) {
    std::size_t end = path.size();
    while (end > 1 && path[end - 1] == '/') --end;
    return path.substr(0, end);
}

// Opens `path` with O_NOFOLLOW and O_NONBLOCK (a FIFO is not waited on; on a regular file the
// flag changes nothing) and keeps the descriptor only for a regular file that `keep` accepts;
// -1 otherwise.
template <typename Keep>
int openRegularFd(const std::string& path, int flags, Keep keep) {
    const int fd = openRetrying(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat info;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && keep(info)) return fd;
    ::close(fd);
    return -1;
}

}  // namespace

bool pathExists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

bool isDirectory(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::optional<std::uint64_t> regularFileSize(const std::string& path) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) return std::nullopt;
    return static_cast<std::uint64_t>(info.st_size);
}

bool createDirectory(const std::string& path) { return ::mkdir(path.c_str(), 0777) == 0; }

bool isPathSeparator(char byte) { return byte == '/'; }

PathKind pathKindOf(const std::string& path) {
    struct stat info;
    if (::lstat(withoutTrailingSeparators(path).c_str(), &info) != 0) return PathKind::Missing;
    return kindOf(info);
}

std::string realPathOf(const std::string& path) {
    const std::unique_ptr<char, void (*)(void*)> resolved(::realpath(path.c_str(), nullptr), ::free);
    return resolved ? std::string(resolved.get()) : path;
}

bool fileNameCanHold(char byte) { return byte != '\0' && byte != '/'; }

bool fileNamesAreText() { return false; }

bool fileNamesIgnoreCase() { return false; }

bool removeFile(const std::string& path) { return write_faults::removeAllowed() && ::unlink(path.c_str()) == 0; }

bool syncFolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int fd = openRetrying(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    const bool synced = write_faults::syncAllowed() && ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

std::optional<std::vector<FolderItem>> listFiles(const std::string& dir) {
    const std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(dir.c_str()), ::closedir);
    if (!folder) return std::nullopt;
    std::vector<FolderItem> items;
    while (const dirent* item = ::readdir(folder.get())) {
        struct stat info;
        // A name that vanished since it was listed is not there any more.
        if (::fstatat(::dirfd(folder.get()), item->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(info.st_mode)) continue;
        items.push_back({item->d_name, kindOf(info)});
    }
    return items;
}

bool sameFile(const FileId& recorded, const FileId& current) { return recorded == current; }

std::optional<FileId> fileIdOf(const std::string& path) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return FileId{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

std::optional<File> File::openForRead(const std::string& path) {
    const int fd = openRetrying(path.c_str(), O_RDONLY);
    if (fd < 0) return std::nullopt;
    return File(fd);
}

std::optional<File> File::openRegularNoFollow(const std::string& path) {
    const int fd = openRegularFd(path, O_RDONLY, [](const struct stat&) { return true; });
    if (fd < 0) return std::nullopt;
    return File(fd);
}

std::optional<File> File::openSoleForOverwrite(const std::string& path) {
    const int fd = openRegularFd(path, O_WRONLY, [](const struct stat& info) { return info.st_nlink == 1; });
    if (fd < 0) return std::nullopt;
    return File(fd);
}

// Created readable and writable by its owner alone, as far as `model` is: before the owner and
// group are `model`'s, wider permissions could open it to the wrong group.
std::optional<File> File::createNewLike(const std::string& path, const File& model) {
    struct stat like;
    if (::fstat(fdOf(model.handle_), &like) != 0) return std::nullopt;
    const mode_t permissions = like.st_mode & 0777;
    const int fd = openRetrying(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, permissions & 0600);
    if (fd < 0) return std::nullopt;
    File file(fd);
    struct stat made;
    // Only root may give a file away; anyone else keeps it, and a group it is not in is refused.
    if (::fstat(fd, &made) == 0 && (made.st_uid != like.st_uid || made.st_gid != like.st_gid)) {
        (void)::fchown(fd, like.st_uid, like.st_gid);
    }
    if (::fstat(fd, &made) != 0) return std::nullopt;
    // The group's and others' bits are `model`'s only where the group is `model`'s too.
    const mode_t groupBits = made.st_gid == like.st_gid ? permissions & 0070 : 0;
    if (::fchmod(fd, (permissions & 0700) | groupBits | (permissions & 0007)) != 0) return std::nullopt;
    return file;
}

std::optional<File> File::createNew(const std::string& path) {
    const int fd = openRetrying(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd < 0) return std::nullopt;
    return File(fd);
}

std::optional<File> File::openForOverwrite(const std::string& path) {
    const int fd = openRetrying(path.c_str(), O_WRONLY | O_CREAT, 0666);
    if (fd < 0) return std::nullopt;
    return File(fd);
}

// POSIX has no share mode; an advisory lock held for the handle's life keeps readers and updates
// of the same archive apart, as the share modes do on Windows. flock() locks belong to the open
// file, not to the process as fcntl()'s do, so two opens in one process exclude each other too.
File::Held File::holdShared(const std::string& path) {
    const int fd = openRetrying(path.c_str(), O_RDONLY);
    if (fd < 0) return {};
    File file(fd);
    if (lockRetrying(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) return {std::nullopt, true};
    return {std::move(file), false};
}

File::Held File::holdExclusive(const std::string& path) {
    const int fd = openRetrying(path.c_str(), O_RDWR);
    if (fd < 0) return {};
    File file(fd);
    if (lockRetrying(fd, LOCK_EX | LOCK_NB) != 0) return {std::nullopt, errno == EWOULDBLOCK};
    return {std::move(file), false};
}

std::optional<std::uint64_t> File::size() const {
    struct stat info;
    if (::fstat(fdOf(handle_), &info) != 0 || info.st_size < 0) return std::nullopt;
    return static_cast<std::uint64_t>(info.st_size);
}

std::optional<FileId> File::id() const {
    struct stat info;
    if (::fstat(fdOf(handle_), &info) != 0) return std::nullopt;
    return FileId{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

bool File::isRegular() const {
    struct stat info;
    return ::fstat(fdOf(handle_), &info) == 0 && S_ISREG(info.st_mode);
}

std::optional<bool> File::madeByAWriterOf(const File& other) const {
    struct stat mine;
    struct stat theirs;
    if (::fstat(fdOf(handle_), &mine) != 0 || ::fstat(fdOf(other.handle_), &theirs) != 0) return std::nullopt;
    const uid_t maker = mine.st_uid;
    if (maker == theirs.st_uid || maker == ::geteuid() || maker == 0 || (theirs.st_mode & S_IWOTH) != 0) return true;
    if ((theirs.st_mode & S_IWGRP) == 0) return false;
    return isInGroup(maker, theirs.st_gid);
}

bool File::hasOneName() const {
    struct stat info;
    return ::fstat(fdOf(handle_), &info) == 0 && info.st_nlink == 1;
}

bool File::isAt(const std::string& path) const {
    const std::optional<FileId> held = id();
    const std::optional<FileId> named = fileIdOf(path);
    return held && named && *held == *named;
}

std::size_t File::readAt(std::uint64_t pos, std::uint8_t* dst, std::size_t length) const {
    std::size_t done = 0;
    while (done < length) {
        const std::uint64_t at = pos + done;
        if (at < pos || !fitsOffT(at)) break;
        const ssize_t got =
            ::pread(fdOf(handle_), dst + done, std::min(length - done, kMaxIoChunk), static_cast<off_t>(at));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

bool File::write(const std::uint8_t* src, std::size_t length) {
    const std::size_t writable = write_faults::writableLength(length);
    std::size_t done = 0;
    while (done < writable) {
        const ssize_t put = ::write(fdOf(handle_), src + done, std::min(writable - done, kMaxIoChunk));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done += static_cast<std::size_t>(put);
    }
    return done == length;
}

bool File::writeAt(std::uint64_t pos, const std::uint8_t* src, std::size_t length) {
    if (pos + length < pos || !fitsOffT(pos + length)) return false;
    const std::size_t writable = write_faults::writableLength(length);
    std::size_t done = 0;
    while (done < writable) {
        const ssize_t put =
            ::pwrite(fdOf(handle_), src + done, std::min(writable - done, kMaxIoChunk), static_cast<off_t>(pos + done));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done += static_cast<std::size_t>(put);
    }
    return done == length;
}

bool File::reserve(std::uint64_t pos, std::uint64_t length) {
    if (length == 0) return true;
    if (pos + length < pos || !fitsOffT(pos + length)) return false;
    int result;
    do {
        result = ::posix_fallocate(fdOf(handle_), static_cast<off_t>(pos), static_cast<off_t>(length));
    } while (result == EINTR);
    return result == 0;
}

bool File::setLength(std::uint64_t length) {
    if (!fitsOffT(length) || !write_faults::setLengthAllowed()) return false;
    int result;
    do {
        result = ::ftruncate(fdOf(handle_), static_cast<off_t>(length));
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

bool File::sync() { return write_faults::syncAllowed() && ::fsync(fdOf(handle_)) == 0; }

bool File::close() {
    if (handle_ == kNoHandle) return true;
    const int fd = fdOf(handle_);
    handle_ = kNoHandle;
    // The descriptor is gone even when close reports EINTR; retrying could close another file.
    const bool closed = ::close(fd) == 0;
    return write_faults::closeAllowed() && closed;
}

bool replaceFile(const std::string& from, const std::string& to) {
    if (!write_faults::renameAllowed() || ::rename(from.c_str(), to.c_str()) != 0) return false;
    // The rename has happened and cannot be taken back; a folder that cannot be flushed only
    // leaves it to the system's own write-back.
    (void)syncFolderOf(to);
    return true;
}

bool replaceNeedsTargetClosed() { return false; }

bool heldOpenElsewhere(const std::string&) { return false; }

}  // namespace platform
