#pragma once
#include <cstdint>
#include <string>
#include <vector>

// File and folder operations on native paths (UTF-8 byte strings). None of them goes through a shell; the ones
// that remove or copy trees never follow symbolic links.
namespace nPlatform {

enum eEntryKind : int32_t {
    kEntryMissing = 0,
    kEntryOther = 1,
    kEntryFolder = 2,
    kEntryFile = 3,
};

struct cEntryStatus {
    int32_t kind = kEntryMissing;
    int64_t size = 0;
    double modifiedTime = 0.0; // seconds since 1970
    double accessTime = 0.0;
    double changeTime = 0.0; // the status-change time (stands in for a creation time)
    uint64_t device = 0;     // identity of the entry, for loop checks
    uint64_t inode = 0;
    uint32_t permissions = 0; // the permission bits (mode & 07777)
};

// The status of the entry, following symbolic links; false (kind missing) when there is none.
bool GetEntryStatus(const char* path, cEntryStatus& status);
// The same without following a final symbolic link.
bool GetLinkStatus(const char* path, cEntryStatus& status);
// The status of an open file descriptor; false (kind missing) when it cannot be read.
bool GetOpenFileStatus(int descriptor, cEntryStatus& status);
bool IsSymbolicLink(const char* path);

// The names of a folder's entries in the system's order, without "." and ".."; false when it cannot be read.
bool ListFolder(const char* path, std::vector<std::string>& names);

// Makes one folder with the permission bits (the umask applies). True when a folder exists there afterwards.
bool MakeFolder(const char* path, uint32_t permissions);

// A new file of exactly size bytes, its blocks reserved where the file system can; false when the path exists or
// the file cannot be made at that size (a half-made file is removed).
bool CreateFileOfSize(const char* path, int64_t size);

// Removes a file, a symbolic link (not its target) or a folder with everything in it. The tree is walked through
// folder descriptors opened without following links, so a link inside it is removed as a link, and nothing outside
// the tree is touched. False when the entry is missing or something could not be removed.
bool RemoveTree(const char* path);

// Copies a file, a symbolic link (as a link) or a folder tree to a new place. Every read and write is checked;
// permission bits are kept. False on any failure (what was made stays).
bool CopyTree(const char* source, const char* destination);

// Renames an entry (replacing a file or an empty folder at the destination); across file systems the tree is copied
// and the source removed. False when nothing was moved.
bool MoveEntry(const char* source, const char* destination);

// Moves an entry into the freedesktop trash: the home trash below dataHome ($XDG_DATA_HOME) when the entry lies on
// the same file system, else the trash folder ".Trash-<uid>" at the top of the entry's own file system. Writes the
// ".trashinfo" record first and takes a unique name. False when the entry is missing or cannot be trashed (it is
// then left in place).
bool MoveToTrash(const char* path, const std::string& dataHome);

// The full file name of the running program; empty when the system does not say.
std::string GetExecutablePath();

// The home folder: $HOME when set and absolute, else the password database's entry; empty when neither is known.
std::string GetHomeFolder();

// The value of key in an XDG user-dirs file (lines KEY="$HOME/Documents" or KEY="/abs/path"), with $HOME expanded.
// False when the file or the key is missing or the value is neither absolute nor below $HOME.
bool ReadUserDirsEntry(const char* file, const char* key, const std::string& home, std::string& value);

// Shared libraries: absolute paths only (a relative name, which the loader would search for, gives null).
void* OpenSharedLibrary(const char* path);
bool CloseSharedLibrary(void* handle);
void* FindSharedLibrarySymbol(void* handle, const char* name);

} // namespace nPlatform
