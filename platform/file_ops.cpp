/*
 * Wraps POSIX calls for reading entry status, listing, making, copying, removing, moving and
 * trashing entries, and for finding the user's and the program's own paths and loading shared
 * libraries. Failures come back as false, an empty string or null, and no state is kept between
 * calls. The larger operations are built from the smaller ones: a move tries rename first and
 * falls back to a copy followed by a removal. Removal walks open folder descriptors, while copying
 * walks path strings and lists each folder by name. Trashing reserves a name by creating its
 * record, then renames the entry, and takes the record away again if that rename fails.
 */
#include "platform/file_ops.h"

#include "platform/file_io.h"

#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

namespace nPlatform {
namespace {

// A double near present-day times has steps of roughly a quarter of a microsecond, so the
// nanoseconds are rounded. Compare such times with that in mind.
double ToSeconds(const timespec& t) {
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Expects a freshly reset status. It never sets kEntryMissing, so that kind is left to mean that
// the lookup failed. A symbolic link ends up as kEntryOther, and only when st came from lstat,
// since stat reports the link's target.
void FillStatus(const struct stat& st, cEntryStatus& status) {
    if (S_ISDIR(st.st_mode)) {
        status.kind = kEntryFolder;
    } else if (S_ISREG(st.st_mode)) {
        status.kind = kEntryFile;
    } else {
        status.kind = kEntryOther;
    }
    status.size = int64_t(st.st_size);
    status.modifiedTime = ToSeconds(st.st_mtim);
    status.accessTime = ToSeconds(st.st_atim);
    status.changeTime = ToSeconds(st.st_ctim);
    status.device = uint64_t(st.st_dev);
    // Drops the file type bits and keeps set-id, sticky and rwx bits: 0100644 becomes 0644.
    status.permissions = uint32_t(st.st_mode & 07777);
    status.inode = uint64_t(st.st_ino);
}

// The status of an open file. Where the system has a call for exactly that, it is made directly: the C library's
// fstat asks for the status of an empty name relative to the descriptor, whose handling (the name copied in and
// looked at) costs the system about a tenth of the call's time, measurable when probing file after file.
int StatusOfOpenFile(int descriptor, struct stat& st) {
#if defined(__linux__) && defined(__x86_64__) && defined(SYS_fstat)
    return int(syscall(SYS_fstat, descriptor, &st));
#else
    return fstat(descriptor, &st);
#endif
}

// The names in an open folder (the descriptor stays open and owned by the caller).
bool ReadNames(int folderFd, std::vector<std::string>& names) {
    // closedir closes the descriptor given to fdopendir, so a duplicate is handed over and the
    // caller's own stays open.
    const int fd = dup(folderFd);
    if (fd < 0) {
        return false;
    }
    DIR* dir = fdopendir(fd);
    if (dir == nullptr) {
        // A failed fdopendir has not taken ownership of the descriptor, so it must be closed here.
        close(fd);
        return false;
    }
    // The duplicate shares its read position with the caller's descriptor, so an earlier read
    // would otherwise make the listing start part way through.
    rewinddir(dir);
    bool ok = true;
    for (;;) {
        // readdir returns null both at the end and on an error. Only an errno cleared beforehand
        // tells the two apart.
        errno = 0;
        const dirent* entry = readdir(dir);
        if (entry == nullptr) {
            ok = (errno == 0);
            break;
        }
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) {
            continue;
        }
        names.emplace_back(entry->d_name);
    }
    closedir(dir);
    return ok;
}

// Removes everything inside the open folder; links are removed as links.
bool RemoveContents(int folderFd) {
    // The names are gathered before anything is removed, so that deleting does not disturb a
    // folder read in progress. A failure on one entry is remembered and the loop goes on, so as
    // much as possible is removed.
    std::vector<std::string> names;
    if (!ReadNames(folderFd, names)) {
        return false;
    }
    bool ok = true;
    for (const std::string& name : names) {
        struct stat st;
        if (fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            // An entry that vanished since the listing is already gone, which is the wanted
            // result, so ENOENT does not count as a failure.
            ok = ok && errno == ENOENT;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            // O_NOFOLLOW makes the open fail if the folder was swapped for a link after the
            // fstatat, so the walk cannot be led out of the tree. One descriptor stays open per
            // level of nesting.
            const int child = openat(folderFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0) {
                ok = false;
                continue;
            }
            const bool inner = RemoveContents(child);
            close(child);
            if (!inner || unlinkat(folderFd, name.c_str(), AT_REMOVEDIR) != 0) {
                ok = false;
            }
        } else if (unlinkat(folderFd, name.c_str(), 0) != 0) {
            ok = false;
        }
    }
    return ok;
}

// Succeeds only on the full count; a short write and a negative result both fail the comparison.
bool WriteAll(int fd, const char* data, size_t size) {
    return WriteDescriptor(fd, data, size) == int64_t(size);
}

// Copies in blocks of 64 KiB until a read gives 0. An existing regular file at the destination is
// truncated, and after a failure the partial file is left for the caller to deal with.
bool CopyFileContent(const char* source, const char* destination, mode_t mode) {
    const int in = open(source, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0) {
        return false;
    }
    const int out = open(destination, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, mode & 07777);
    if (out < 0) {
        close(in);
        return false;
    }
    std::vector<char> buffer(65536);
    bool ok = true;
    for (;;) {
        const int64_t got = ReadDescriptor(in, buffer.data(), buffer.size());
        if (got < 0) {
            ok = false;
            break;
        }
        if (got == 0) {
            break;
        }
        if (!WriteAll(out, buffer.data(), size_t(got))) {
            ok = false;
            break;
        }
    }
    close(in);
    // Some file systems report a delayed write error only at close, so its result decides success
    // too.
    if (close(out) != 0) {
        ok = false;
    }
    return ok;
}

// Recurses by path, with depth 0 for the top entry. Copying folder "a" to "a/b" creates "a/b"
// before "a" is listed, so the copy meets itself again and again; the depth limit ends that. A
// failed child makes the result false, but its siblings are still copied.
bool CopyTreeDepth(const std::string& source, const std::string& destination, int depth) {
    // Deeper than any real tree; stops a runaway copy.
    if (depth > 256) {
        return false;
    }
    struct stat st;
    if (lstat(source.c_str(), &st) != 0) {
        return false;
    }
    if (S_ISLNK(st.st_mode)) {
        // st_size is normally the length of the target, but some file systems report 0, and then
        // PATH_MAX serves. The extra byte reveals truncation: for a 10-byte target the buffer has
        // 11, and a result of 11 means the link grew meanwhile.
        std::vector<char> target(size_t(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
        const ssize_t length = readlink(source.c_str(), target.data(), target.size());
        if (length < 0 || size_t(length) >= target.size()) {
            return false;
        }
        // readlink adds no terminator, so the length bounds the string. The target text is copied
        // unchanged, so a relative link is resolved from its new place.
        return symlink(std::string(target.data(), size_t(length)).c_str(), destination.c_str()) == 0;
    }
    if (S_ISREG(st.st_mode)) {
        return CopyFileContent(source.c_str(), destination.c_str(), st.st_mode);
    }
    // Pipes, sockets and devices are not copied, and meeting one makes the whole copy report
    // failure.
    if (!S_ISDIR(st.st_mode)) {
        return false;
    }
    // Made writable for the copy; the source's bits are put back at the end.
    if (mkdir(destination.c_str(), (st.st_mode & 07777) | 0700) != 0) {
        return false;
    }
    std::vector<std::string> names;
    if (!ListFolder(source.c_str(), names)) {
        return false;
    }
    bool ok = true;
    for (const std::string& name : names) {
        if (!CopyTreeDepth(source + "/" + name, destination + "/" + name, depth + 1)) {
            ok = false;
        }
    }
    // This must come after the children, since a folder without write permission would refuse
    // them. A 0555 source is made as 0755 at most and set to 0555 here; chmod, unlike mkdir,
    // ignores the umask.
    if (chmod(destination.c_str(), st.st_mode & 07777) != 0) {
        ok = false;
    }
    return ok;
}

// Percent-encodes a path for a ".trashinfo" record; '/' and the unreserved characters stay.
std::string EncodePathForUrl(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Unsigned, so that bytes above 0x7F give a valid index into kHex after the shift.
    for (const unsigned char c : path) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~' || c == '/') {
            out += char(c);
        } else {
            // Works byte by byte: a space becomes %20, and a two-byte UTF-8 character C3 A9
            // becomes %C3%A9.
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// Creates each missing level from the top down. For "/a/b" the parts are "/a" at i = 2 and "/a/b"
// at i = 4; starting at 1 skips the leading slash.
bool MakeFolders(const std::string& path, mode_t mode) {
    if (path.empty()) {
        return false;
    }
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            const std::string part = path.substr(0, i);
            if (mkdir(part.c_str(), mode) != 0 && errno != EEXIST) {
                return false;
            }
        }
    }
    // EEXIST is also given when a plain file has the name, so the final check makes sure that a
    // folder is really there.
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The absolute form of a path without resolving its last component (which may be a link to trash).
std::string AbsoluteEntryPath(const char* path) {
    std::string text(path);
    // Without this, "docs/link/" would split into the folder "docs/link" and an empty name, and
    // the link would be resolved. "/" itself is kept and yields an empty name, which MoveToTrash
    // refuses.
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    const size_t slash = text.rfind('/');
    std::string folder = slash == std::string::npos ? std::string(".") : text.substr(0, slash);
    const std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
    if (folder.empty()) {
        folder = "/";
    }
    // With a null buffer realpath allocates the result using malloc, hence the free below. It
    // fails when the parent folder does not exist.
    char* resolved = realpath(folder.c_str(), nullptr);
    if (resolved == nullptr) {
        return std::string();
    }
    std::string result(resolved);
    free(resolved);
    if (result.back() != '/') {
        result += '/';
    }
    return result + name;
}

// The top of the file system that holds the folder: the highest ancestor on the same device.
std::string MountTop(const std::string& folder, dev_t device) {
    // Needs an absolute path without links, as AbsoluteEntryPath supplies, because parents are
    // found by cutting text. For "/mnt/usb/docs" with "/mnt/usb" on the same device and "/mnt" on
    // another, the result is "/mnt/usb".
    std::string top = folder;
    while (top.size() > 1) {
        const size_t slash = top.rfind('/');
        const std::string parent = slash == 0 ? std::string("/") : top.substr(0, slash);
        struct stat st;
        if (stat(parent.c_str(), &st) != 0 || st.st_dev != device) {
            break;
        }
        top = parent;
    }
    return top;
}

// Local time without a zone suffix, or an empty string when the local time cannot be worked out.
std::string DeletionDate() {
    const time_t now = time(nullptr);
    tm local;
    if (localtime_r(&now, &local) == nullptr) {
        return std::string();
    }
    char text[32];
    const size_t n = strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%S", &local);
    return std::string(text, n);
}

} // namespace

bool GetEntryStatus(const char* path, cEntryStatus& status) {
    // Reset before any check, so a failed call leaves kEntryMissing and no values from an earlier
    // use.
    status = cEntryStatus();
    struct stat st;
    if (path == nullptr || stat(path, &st) != 0) {
        return false;
    }
    FillStatus(st, status);
    return true;
}

bool GetLinkStatus(const char* path, cEntryStatus& status) {
    status = cEntryStatus();
    struct stat st;
    if (path == nullptr || lstat(path, &st) != 0) {
        return false;
    }
    FillStatus(st, status);
    return true;
}

bool GetOpenFileStatus(int descriptor, cEntryStatus& status) {
    status = cEntryStatus();
    struct stat st;
    if (descriptor < 0 || StatusOfOpenFile(descriptor, st) != 0) {
        return false;
    }
    FillStatus(st, status);
    return true;
}

bool IsSymbolicLink(const char* path) {
    struct stat st;
    return path != nullptr && lstat(path, &st) == 0 && S_ISLNK(st.st_mode);
}

bool ListFolder(const char* path, std::vector<std::string>& names) {
    names.clear();
    const int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool ok = ReadNames(fd, names);
    close(fd);
    // ReadNames may have added some names before failing; a partial list is not passed on.
    if (!ok) {
        names.clear();
    }
    return ok;
}

bool MakeFolder(const char* path, uint32_t permissions) {
    if (mkdir(path, mode_t(permissions & 07777)) == 0) {
        return true;
    }
    struct stat st;
    // errno is tested first because the stat that follows may overwrite it. As stat follows links,
    // a link to a folder also counts as a folder.
    return errno == EEXIST && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateFileOfSize(const char* path, int64_t size) {
    if (size < 0) {
        return false;
    }
    // O_EXCL guarantees that the file is newly made by this call, which is what entitles the
    // unlink below to remove it on failure.
    const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        return false;
    }
    bool ok = ftruncate(fd, off_t(size)) == 0;
    if (ok && size > 0) {
        // Reserve the blocks so that a full disk shows now rather than on a later write.
        const int result = posix_fallocate(fd, 0, off_t(size));
        // posix_fallocate returns its error number instead of setting errno. The two accepted
        // codes cover file systems that cannot reserve blocks, where the length set by ftruncate
        // stands; ENOSPC still fails.
        ok = result == 0 || result == EOPNOTSUPP || result == EINVAL;
    }
    struct stat st;
    ok = ok && fstat(fd, &st) == 0 && int64_t(st.st_size) == size;
    if (close(fd) != 0) {
        ok = false;
    }
    if (!ok) {
        unlink(path);
    }
    return ok;
}

bool RemoveTree(const char* path) {
    struct stat st;
    if (path == nullptr || lstat(path, &st) != 0) {
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        return unlink(path) == 0;
    }
    const int fd = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool ok = RemoveContents(fd);
    close(fd);
    // The folder itself goes only once it has been emptied. After a failure the tree may be partly
    // removed.
    return ok && rmdir(path) == 0;
}

bool CopyTree(const char* source, const char* destination) {
    return CopyTreeDepth(source, destination, 0);
}

bool MoveEntry(const char* source, const char* destination) {
    if (rename(source, destination) == 0) {
        return true;
    }
    // Only a destination on another file system justifies copying; other rename errors are final
    // and leave both sides alone.
    if (errno != EXDEV) {
        return false;
    }
    struct stat st;
    // lstat, so that a link at the destination is itself replaced and its target is left alone.
    const bool existed = lstat(destination, &st) == 0;
    if (existed && S_ISDIR(st.st_mode)) {
        // rename would refuse a non-empty folder; an empty one is replaced as rename would replace it.
        if (rmdir(destination) != 0) {
            return false;
        }
    } else if (existed && unlink(destination) != 0) {
        return false;
    }
    if (!CopyTree(source, destination)) {
        // Clears away the partial copy; the source has not been touched at this point.
        RemoveTree(destination);
        return false;
    }
    // The source is removed only after the whole copy has succeeded.
    return RemoveTree(source);
}

// Chooses a trash folder on the entry's own file system, so that a plain rename is enough and
// nothing is copied. lstat is used so that a link is judged by its own device and not by its
// target's.
bool MoveToTrash(const char* path, const std::string& dataHome) {
    struct stat entry;
    if (path == nullptr || lstat(path, &entry) != 0) {
        return false;
    }
    const std::string absolute = AbsoluteEntryPath(path);
    if (absolute.empty()) {
        return false;
    }
    const size_t slash = absolute.rfind('/');
    const std::string folder = slash == 0 ? std::string("/") : absolute.substr(0, slash);
    const std::string name = absolute.substr(slash + 1);
    // Refuses paths that name no entry of their own, such as "/" or "docs/..".
    if (name.empty() || name == "." || name == "..") {
        return false;
    }

    // The home trash when the entry lies on its file system, else the per-user trash at the top of the entry's.
    std::string trash;
    std::string recordedPath = absolute;
    struct stat home;
    // The folder is made before the stat, which needs it to exist for the device comparison.
    if (!dataHome.empty() && dataHome[0] == '/' && MakeFolders(dataHome + "/Trash", 0700) &&
        stat((dataHome + "/Trash").c_str(), &home) == 0 && home.st_dev == entry.st_dev) {
        trash = dataHome + "/Trash";
    } else {
        const std::string top = MountTop(folder, entry.st_dev);
        // The root is turned into an empty string to avoid a double slash: user 1000 gets
        // "/.Trash-1000" or "/mnt/usb/.Trash-1000".
        trash = (top == "/" ? std::string() : top) + "/.Trash-" + std::to_string(getuid());
        if (mkdir(trash.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
        struct stat own;
        // Refuse a trash folder that is a link or someone else's.
        if (lstat(trash.c_str(), &own) != 0 || !S_ISDIR(own.st_mode) || own.st_uid != getuid()) {
            return false;
        }
        // Here the record holds a path relative to the top, so it stays valid if the file system
        // is mounted elsewhere. With top "/mnt/usb", "/mnt/usb/docs/a.txt" is recorded as
        // "docs/a.txt"; the home trash keeps the absolute path.
        recordedPath = top == "/" ? absolute.substr(1) : absolute.substr(top.size() + 1);
    }
    const std::string files = trash + "/files";
    const std::string info = trash + "/info";
    if (!MakeFolders(files, 0700) || !MakeFolders(info, 0700)) {
        return false;
    }

    // Holds the original path and not the trash name, so one text serves for every attempt below.
    const std::string record =
        "[Trash Info]\nPath=" + EncodePathForUrl(recordedPath) + "\nDeletionDate=" + DeletionDate() + "\n";
    // Tries "a.txt", then "a.txt.2", "a.txt.3" and so on, up to 9999 names.
    for (int attempt = 1; attempt < 10000; ++attempt) {
        const std::string trashName = attempt == 1 ? name : name + "." + std::to_string(attempt);
        const std::string infoPath = info + "/" + trashName + ".trashinfo";
        // Creating the record with O_EXCL claims the name, so two programs trashing "a.txt" at
        // once get different names.
        const int fd = open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            return false;
        }
        const bool written = WriteAll(fd, record.data(), record.size());
        const bool closed = close(fd) == 0;
        const std::string target = files + "/" + trashName;
        struct stat taken;
        // rename would silently replace an existing file, so the target is checked first; a file
        // may lie there without a record.
        if (written && closed && lstat(target.c_str(), &taken) != 0 && rename(absolute.c_str(), target.c_str()) == 0) {
            return true;
        }
        // Tells an occupied target, where the next name is worth trying, from a failure that
        // another name would not cure. Either way the record is removed, so none remains for an
        // entry that was not moved.
        const bool nameTaken = written && closed && lstat(target.c_str(), &taken) == 0;
        unlink(infoPath.c_str());
        if (!nameTaken) {
            return false;
        }
    }
    return false;
}

std::string GetExecutablePath() {
    std::vector<char> buffer(PATH_MAX);
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) {
            return std::string();
        }
        // readlink cuts a long path without an error, so a completely filled buffer may hold only
        // part of it and the read is repeated with twice the space.
        if (size_t(length) < buffer.size()) {
            return std::string(buffer.data(), size_t(length));
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::string GetHomeFolder() {
    const char* home = getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return home;
    }
    std::vector<char> buffer(16384);
    passwd entry;
    passwd* result = nullptr;
    // getpwuid_r returns 0 with a null result when the user has no entry, so both are checked.
    // pw_dir points into buffer and is copied into the returned string before the buffer goes.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result != nullptr &&
        result->pw_dir != nullptr && result->pw_dir[0] == '/') {
        return result->pw_dir;
    }
    return std::string();
}

// Lines that do not fit are skipped, not treated as errors, and value is left unchanged unless a
// usable line is found.
bool ReadUserDirsEntry(const char* file, const char* key, const std::string& home, std::string& value) {
    std::ifstream in(file);
    if (!in) {
        return false;
    }
    const std::string prefix = std::string(key) + "=";
    std::string line;
    bool found = false;
    while (std::getline(in, line)) {
        size_t start = line.find_first_not_of(" \t");
        // The prefix includes "=", so a longer key that merely begins with this one does not
        // match, nor does a line with a space before the sign.
        if (start == std::string::npos || line[start] == '#' || line.compare(start, prefix.size(), prefix) != 0) {
            continue;
        }
        std::string text = line.substr(start + prefix.size());
        if (text.size() < 2 || text.front() != '"') {
            continue;
        }
        // The text between the quotes, with backslash escapes undone.
        std::string raw;
        bool closed = false;
        for (size_t i = 1; i < text.size(); ++i) {
            // Taking the escaped character here keeps \" from ending the value. Anything after the
            // closing quote is ignored.
            if (text[i] == '\\' && i + 1 < text.size()) {
                raw += text[++i];
            } else if (text[i] == '"') {
                closed = true;
                break;
            } else {
                raw += text[i];
            }
        }
        if (!closed) {
            continue;
        }
        std::string result;
        // Keeps the slash when joining: with home "/home/u", "$HOME/Documents" gives
        // "/home/u/Documents". "$HOMEWORK" matches neither form and the line is skipped.
        if (raw == "$HOME" || raw.compare(0, 6, "$HOME/") == 0) {
            if (home.empty()) {
                continue;
            }
            result = home + raw.substr(5);
        } else if (!raw.empty() && raw[0] == '/') {
            result = raw;
        } else {
            continue;
        }
        while (result.size() > 1 && result.back() == '/') {
            result.pop_back();
        }
        // The last assignment in the file wins, as when the file is sourced by a shell.
        value = result;
        found = true;
    }
    return found;
}

void* OpenSharedLibrary(const char* path) {
    if (path == nullptr || path[0] != '/') {
        return nullptr;
    }
    // RTLD_NOW resolves undefined symbols at once, so a library that lacks one fails here and not
    // at a later call. RTLD_LOCAL keeps its symbols out of the lookup for libraries loaded
    // afterwards.
    return dlopen(path, RTLD_NOW | RTLD_LOCAL);
}

bool CloseSharedLibrary(void* handle) {
    // The loader counts references, so a library opened twice stays loaded until it has been
    // closed twice. Once it is unloaded, pointers obtained from FindSharedLibrarySymbol must not
    // be used.
    return handle != nullptr && dlclose(handle) == 0;
}

void* FindSharedLibrarySymbol(void* handle, const char* name) {
    if (handle == nullptr || name == nullptr) {
        return nullptr;
    }
    return dlsym(handle, name);
}

} // namespace nPlatform
