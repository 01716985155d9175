// Saving a user's file so that it is replaced only by a complete new one.
//
// Every writer of the program and its plug-ins saves through here. A
// symbolic link is followed to the file it names, so the link stays and its
// file gets the new contents; a loop of links is refused (ELOOP), as a
// direct open would be. An existing file the user may not write is refused
// at once (a direct write would fail too).
//
// Usually the new contents go to an unnamed temporary file in the folder of
// the real file, which a commit gives the old file's permissions (a new
// file: the usual ones) and, where the user may set them, its owner and
// group, then links in under a short hidden name and renames over the real
// file. A save that dies on the way (killed, a power cut) leaves nothing:
// the system drops an unnamed file with its last user. Where the file
// system has no unnamed files, the temporary file has a short hidden name
// (".kvsave-" and six characters) from the start; such a file is marked in
// use while its save runs, and every save sweeps the marks-less ones of its
// user from the folder, so that what a dead save left goes with the next.
//
// A file the rename would split or cannot replace is written in place
// instead: a file with more than one name (a hard link keeps its other
// names), and a file the user may write in a folder the user may not. The
// new contents are first complete in a temporary file in the user's cache
// folder, and the old ones are copied beside it there before the file is
// overwritten; a failed overwrite puts the old contents back. The copy goes
// once the file holds the new contents, so only a save killed while it
// overwrites leaves it behind ("kept-" and the file's name, in the cache
// folder).
//
// A failed write, a short write (a full disk, a file size limit), a failed
// rename or overwrite is reported and the old file stays as it was. The
// folder is synced after the rename where the user may open it; once the
// file is replaced the save has succeeded.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The file a save to `path` writes: symbolic links followed to the end of
// their chain (a link to a missing file gives that file's path). `path`
// itself when it is no link; a link still when the chain does not end.
std::string SaveTargetOf(const std::string& path);

class SafeSave {
public:
    // Makes the temporary file. With `keepExtension` a named temporary file
    // ends in the target's extension when that is short (for writers that
    // go by it).
    explicit SafeSave(const std::string& path, bool keepExtension = false);
    ~SafeSave();
    SafeSave(const SafeSave&) = delete;
    SafeSave& operator=(const SafeSave&) = delete;

    // False when the target cannot be saved (the user may not write it, a
    // loop of links, no folder, no room for the temporary file, ...).
    explicit operator bool() const { return fd_ >= 0; }
    // The temporary file, for a writer that opens it by name (an unnamed one
    // is reached through /proc/self/fd).
    const std::string& TemporaryPath() const { return temporary_; }
    // The real file the commit replaces.
    const std::string& TargetPath() const { return target_; }

    // Appends bytes to the temporary file; false on an error or a short
    // write (the save can then only fail).
    bool Write(const void* data, size_t size);
    bool Write(std::string_view bytes) { return Write(bytes.data(), bytes.size()); }

    // Flushes the temporary file to the disk and replaces the target with
    // it. False, with the target untouched, when anything of it (or an
    // earlier Write) failed.
    bool Commit();

    // The errno of the first failure, 0 when none.
    int Error() const { return error_; }

    // Test hook: with false every save takes a named temporary file, as on a
    // file system without unnamed ones.
    static void AllowUnnamedTemporaries(bool allow);

private:
    void fail(int error);
    bool replace();
    bool overwrite();

    std::string target_;
    std::string folder_;     // where the temporary file lies
    std::string temporary_;  // its path
    bool named_ = false;     // the temporary file has a name of its own
    bool inPlace_ = false;   // the target is overwritten, not replaced
    int fd_ = -1;
    int error_ = 0;
    bool committed_ = false;
};

// Writes `bytes` as the new contents of `path` through SafeSave; false when
// the file could not be written completely (the old one is then as it was).
bool SaveFileSafely(const std::string& path, std::string_view bytes);

}  // namespace platform
