#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// Operating-system files through file descriptors, with the loops and checks the callers should not repeat:
// interrupted calls are restarted, short writes continue, every descriptor is close-on-exec.
namespace nPlatform {

// How OpenFileDescriptor opens a path.
enum class eFileOpen {
    kRead,      // existing file (not a folder), read only
    kWrite,     // created or truncated, read and write
    kReadWrite, // created when missing, never truncated, read and write
};

// A descriptor (>= 0) or -1. New files get permission bits 0666 before the umask.
int OpenFileDescriptor(const char* path, eFileOpen how);
// A C stream opened like OpenFileDescriptor; null on failure.
FILE* OpenFileStream(const char* path, eFileOpen how);

// Creates a new file with a unique name in the folder (mkstemp, permission bits 0600) and opens it for reading and
// writing. Returns the descriptor and its full path, or -1.
int CreateUniqueFile(const char* folder, std::string& path);

// Creates a new folder with a unique name in the parent folder (mkdtemp, permission bits 0700). Returns its full path
// in path and true, or false.
bool CreateUniqueFolder(const char* parent, std::string& path);

// Reads until count bytes arrived, the file ended or an error occurred. Returns the bytes read, or -1 when an error
// occurred before any byte was read.
int64_t ReadDescriptor(int fd, void* buffer, size_t count);
// Writes all count bytes, continuing after short writes. Returns count, the bytes written before an error, or -1
// when nothing could be written.
int64_t WriteDescriptor(int fd, const void* buffer, size_t count);
// origin 0 start, 1 current, 2 end. Returns the new position or -1.
int64_t SeekDescriptor(int fd, int64_t offset, int origin);
// The file's size, or -1.
int64_t DescriptorSize(int fd);
// Flushes written data to the device; false on failure.
bool SyncDescriptor(int fd);
// Flushes a folder's entries (a rename just made in it) to the device; false when the folder cannot be opened or
// flushed.
bool SyncFolder(const char* path);
// Closes the descriptor; false when the system reports an error (written data may be lost).
bool CloseDescriptor(int fd);

} // namespace nPlatform
