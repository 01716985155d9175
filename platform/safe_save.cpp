#include "platform/safe_save.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/paths.h"

namespace platform {

namespace {

// The most links followed, as the system does.
constexpr int kMaxLinks = 40;
// Longest extension kept in a temporary name (with its dot).
constexpr size_t kMaxKeptExtension = 16;
// A temporary name: the prefix, six letters or digits, maybe an extension.
constexpr std::string_view kTemporaryPrefix = ".kvsave-";
constexpr size_t kRandomLength = 6;
// The copy of a file's old contents while it is written in place.
constexpr std::string_view kKeptPrefix = "kept-";
constexpr size_t kMaxName = 255;
// Names tried before giving up on a folder where each one is taken.
constexpr int kNameTries = 100;

std::atomic<bool> g_allowUnnamed{true};

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string extensionOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    if (dot == (slash == std::string::npos ? 0 : slash + 1)) return {};  // a hidden name, no extension
    return path.substr(dot);
}

mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool isLetterOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

std::string randomLetters() {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 engine{std::random_device{}()};
    std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
    std::string out;
    for (size_t i = 0; i < kRandomLength; ++i) out += kLetters[pick(engine)];
    return out;
}

bool isTemporaryName(std::string_view name) {
    if (name.substr(0, kTemporaryPrefix.size()) != kTemporaryPrefix) return false;
    name.remove_prefix(kTemporaryPrefix.size());
    if (name.size() < kRandomLength) return false;
    for (size_t i = 0; i < kRandomLength; ++i)
        if (!isLetterOrDigit(name[i])) return false;
    name.remove_prefix(kRandomLength);
    return name.empty() || (name.front() == '.' && name.size() <= kMaxKeptExtension);
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// A temporary file in use carries a write lock of its open file, which the
// system drops with the process. 0, or the errno of a refused lock (EAGAIN
// or EACCES: another holds it; others: the file system has no locks).
int markInUse(int fd) {
    struct flock lock{};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 0 : errno;
}

// Removes the temporary files of this user in `folder` that no save holds
// any more: what a save that died left. A folder the user may not list is
// left alone.
void sweep(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    const int at = ::dirfd(dir);
    const uid_t user = ::geteuid();
    while (const dirent* entry = ::readdir(dir)) {
        if (!isTemporaryName(entry->d_name)) continue;
        struct stat named{};
        if (::fstatat(at, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode) ||
            named.st_uid != user)
            continue;
        const int fd = ::openat(at, entry->d_name, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        // Holding the mark itself, the sweep cannot take a file a new save
        // has just made and marked.
        struct stat opened{}, still{};
        if (::fstat(fd, &opened) == 0 && markInUse(fd) == 0 &&
            ::fstatat(at, entry->d_name, &still, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(opened, still))
            ::unlinkat(at, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

// A new temporary file with a short hidden name in `folder`, marked in use;
// -1 with errno when none can be made.
int createNamed(const std::string& folder, const std::string& extension, std::string* path) {
    for (int attempt = 0; attempt < kNameTries; ++attempt) {
        const std::string candidate = folder + '/' + std::string(kTemporaryPrefix) + randomLetters() + extension;
        const int fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return -1;
        }
        // A sweep that took the file before the mark removes it: try another.
        const int marked = markInUse(fd);
        struct stat opened{}, named{};
        if (marked == EAGAIN || marked == EACCES || ::fstat(fd, &opened) != 0 ||
            ::lstat(candidate.c_str(), &named) != 0 || !sameFile(opened, named)) {
            ::close(fd);
            continue;
        }
        *path = candidate;
        return fd;
    }
    errno = EEXIST;
    return -1;
}

// An unnamed temporary file in `folder`, reached through /proc/self/fd (by
// the writers that open it by name, and by the link that names it at the
// commit); -1 when the file system or the system has none.
int createUnnamed(const std::string& folder, std::string* path) {
    if (!g_allowUnnamed) return -1;
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    const std::string reach = "/proc/self/fd/" + std::to_string(fd);
    if (::faccessat(AT_FDCWD, reach.c_str(), W_OK, AT_EACCESS) != 0) {
        ::close(fd);
        return -1;
    }
    // The name the commit gives it is then marked from the start.
    (void)markInUse(fd);
    *path = reach;
    return fd;
}

// Sweeps `folder`, then makes the temporary file there: unnamed where it
// can be, else named. -1 with errno when neither can be made.
int createTemporary(const std::string& folder, const std::string& extension, std::string* path, bool* named) {
    sweep(folder);
    int fd = createUnnamed(folder, path);
    *named = fd < 0;
    if (fd < 0) fd = createNamed(folder, extension, path);
    return fd;
}

// Gives the unnamed temporary file reached by `reach` a short hidden name
// in `folder`; false with errno when it cannot.
bool linkIn(const std::string& reach, const std::string& folder, std::string* path) {
    for (int attempt = 0; attempt < kNameTries; ++attempt) {
        const std::string candidate = folder + '/' + std::string(kTemporaryPrefix) + randomLetters();
        if (::linkat(AT_FDCWD, reach.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            *path = candidate;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    errno = EEXIST;
    return false;
}

// The copy of the old contents of the file named `name`, in `folder`;
// -1 with errno when it cannot be made.
int createKept(const std::string& folder, const std::string& name, std::string* path) {
    const size_t room = kMaxName - kKeptPrefix.size() - kRandomLength - 1;
    for (int attempt = 0; attempt < kNameTries; ++attempt) {
        const std::string candidate =
            folder + '/' + std::string(kKeptPrefix) + randomLetters() + '-' + name.substr(0, room);
        const int fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            *path = candidate;
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}

// Writes the whole of `from` over `to` from its start, cuts `to` to that
// length and flushes it to the disk; 0 or the errno.
int copyOver(int from, int to) {
    std::vector<char> buffer(size_t(1) << 20);
    off_t at = 0;
    for (;;) {
        const ssize_t n = ::pread(from, buffer.data(), buffer.size(), at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) break;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::pwrite(to, buffer.data() + done, size_t(n - done), at + done);
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) return errno;
            if (w == 0) return ENOSPC;
            done += w;
        }
        at += n;
    }
    if (::ftruncate(to, at) != 0 || ::fsync(to) != 0) return errno;
    return 0;
}

// A new name lasts through a power cut once its folder is on the disk. A
// folder the user may not open (one to write and enter only) is left to the
// file's own flush, which a journalling file system commits with the name.
void syncFolder(const std::string& folder, int file) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::fsync(fd);
        ::close(fd);
    } else {
        (void)::fsync(file);
    }
}

// The user's cache folder, made (for the user alone) when missing; false
// with errno when it cannot be.
bool makeCacheFolder(std::string* folder) {
    *folder = CacheDirectory();
    folder->pop_back();  // the final '/'
    std::error_code error;
    std::filesystem::create_directories(folderOf(*folder), error);
    return ::mkdir(folder->c_str(), 0700) == 0 || errno == EEXIST;
}

}  // namespace

std::string SaveTargetOf(const std::string& path) {
    std::string current = path;
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        struct stat info{};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        std::vector<char> buffer(size_t(info.st_size > 0 ? info.st_size : 255) + 1);
        const ssize_t n = ::readlink(current.c_str(), buffer.data(), buffer.size());
        if (n <= 0 || size_t(n) >= buffer.size()) return current;
        std::string next(buffer.data(), size_t(n));
        if (next.front() != '/') next = folderOf(current) + '/' + next;
        current = next;
    }
    return current;
}

void SafeSave::AllowUnnamedTemporaries(bool allow) { g_allowUnnamed = allow; }

SafeSave::SafeSave(const std::string& path, bool keepExtension) {
    if (path.empty()) {
        error_ = ENOENT;
        return;
    }
    target_ = SaveTargetOf(path);
    struct stat info{};
    const bool exists = ::lstat(target_.c_str(), &info) == 0;
    if (!exists && errno != ENOENT) {
        error_ = errno;
        return;
    }
    // A chain of links that does not end names no file to write.
    if (exists && S_ISLNK(info.st_mode)) {
        error_ = ELOOP;
        return;
    }
    // A file the user may not write stays as it is, as a direct write to it
    // would have left it.
    if (exists && ::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) {
        error_ = errno;
        return;
    }
    std::string extension = keepExtension ? extensionOf(target_) : std::string();
    if (extension.size() > kMaxKeptExtension) extension.clear();
    // A rename would leave the other names of a file with several the old
    // contents: such a file is written in place.
    inPlace_ = exists && info.st_nlink > 1;
    if (!inPlace_) {
        folder_ = folderOf(target_);
        fd_ = createTemporary(folder_, extension, &temporary_, &named_);
        if (fd_ >= 0) return;
        const int refused = errno;
        // A file the user may write in a folder the user may not: in place.
        if (!exists || (refused != EACCES && refused != EPERM)) {
            error_ = refused;
            return;
        }
        inPlace_ = true;
    }
    // In place the old contents are copied first.
    if (::faccessat(AT_FDCWD, target_.c_str(), R_OK, AT_EACCESS) != 0 || !makeCacheFolder(&folder_)) {
        error_ = errno;
        return;
    }
    fd_ = createTemporary(folder_, extension, &temporary_, &named_);
    if (fd_ < 0) error_ = errno;
}

SafeSave::~SafeSave() {
    if (fd_ >= 0) ::close(fd_);
    if (named_) ::unlink(temporary_.c_str());
}

void SafeSave::fail(int error) {
    if (error_ == 0) error_ = error ? error : EIO;
}

bool SafeSave::Write(const void* data, size_t size) {
    if (fd_ < 0 || error_ != 0) return false;
    const char* bytes = static_cast<const char*>(data);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd_, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            fail(errno);
            return false;
        }
        if (n == 0) {
            fail(ENOSPC);
            return false;
        }
        done += size_t(n);
    }
    return true;
}

bool SafeSave::replace() {
    struct stat old{};
    const bool exists = ::stat(target_.c_str(), &old) == 0;
    // The old file's owner and group, as far as the user may give them
    // (changing them clears set-id bits, so the permissions come after).
    if (exists && ::fchown(fd_, old.st_uid, old.st_gid) != 0) (void)::fchown(fd_, uid_t(-1), old.st_gid);
    const mode_t mode = exists ? mode_t(old.st_mode & 07777) : newFileMode();
    if (::fchmod(fd_, mode) != 0 || ::fsync(fd_) != 0) {
        fail(errno);
        return false;
    }
    if (!named_) {
        std::string name;
        if (!linkIn(temporary_, folder_, &name)) {
            fail(errno);
            return false;
        }
        temporary_ = name;
        named_ = true;
    }
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        fail(errno);
        return false;
    }
    named_ = false;  // the name is the target's now
    syncFolder(folder_, fd_);
    return true;
}

bool SafeSave::overwrite() {
    const int target = ::open(target_.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (target < 0) {
        fail(errno);
        return false;
    }
    std::string keptPath;
    const int kept = createKept(folder_, nameOf(target_), &keptPath);
    int error = kept < 0 ? errno : copyOver(target, kept);
    if (error == 0) {
        syncFolder(folder_, kept);
        error = copyOver(fd_, target);
        // The old contents go back; only when that fails too does their copy stay.
        if (error != 0 && copyOver(kept, target) != 0) keptPath.clear();
    }
    if (!keptPath.empty()) ::unlink(keptPath.c_str());
    if (kept >= 0) ::close(kept);
    ::close(target);
    if (error != 0) fail(error);
    return error == 0;
}

bool SafeSave::Commit() {
    if (fd_ < 0 || committed_) return committed_;
    if (error_ == 0) (void)(inPlace_ ? overwrite() : replace());
    ::close(fd_);
    fd_ = -1;
    if (named_) ::unlink(temporary_.c_str());
    named_ = false;
    committed_ = error_ == 0;
    return committed_;
}

bool SaveFileSafely(const std::string& path, std::string_view bytes) {
    SafeSave save(path);
    return save && save.Write(bytes) && save.Commit();
}

}  // namespace platform
