#pragma once
#include <cstddef>
#include <cstdint>

// Transfers that bypass the system's file cache (O_DIRECT), the page-aligned memory they need, and unnamed scratch
// files. The bypass is asked for where the file system allows it; a file system that refuses it (older tmpfs, some
// network file systems) gets ordinary transfers through the same calls, and the callers are told which they have.
namespace nPlatform {

// Zero-filled memory reserved and committed by the virtual-memory system, page-aligned as unbuffered transfers need.
// Null when refused (or for 0 bytes). Give it back with FreePages and the same size.
void* AllocatePages(size_t bytes);
void FreePages(void* memory, size_t bytes);

enum class eUnbufferedOpen {
    kRead,   // an existing file (not a folder), read only
    kCreate, // created anew (an existing file is truncated), read and write, permission bits 0600
};

// Opens a path with the cache bypassed when the file system allows it; direct tells whether it is. A descriptor
// (close-on-exec) or -1.
int OpenUnbuffered(const char* path, eUnbufferedOpen how, bool& direct);

// A scratch file without a name in the folder, read and write: O_TMPFILE, else a mkstemp name (prefix followed by six
// random characters) that is removed at once. Either way the file goes with its last descriptor, also when the
// process is killed. The bypass is set up as by OpenUnbuffered. -1 when the folder takes neither.
int CreateUnnamedFile(const char* folder, const char* prefix, bool& direct);

// Removes a file's name (unlink); an open descriptor keeps the file until it is closed. False when refused.
bool RemoveFileName(const char* path);

// Positioned transfers, restarted when interrupted and continued after short transfers. With the bypass on, a
// transfer that the file system refuses for its alignment (EINVAL) turns the bypass off for this descriptor, sets
// direct to false and is done as an ordinary transfer. A read returns the bytes read (fewer when the file ends), a
// write the bytes written; -1 when an error came before any byte moved.
int64_t ReadAt(int fd, void* buffer, size_t count, int64_t offset, bool& direct);
int64_t WriteAt(int fd, const void* buffer, size_t count, int64_t offset, bool& direct);

// The file system's block size for the descriptor's file (st_blksize), or 0 when the system does not tell. Writes
// into space the file has not written yet that start or end inside such a block are padded by the file system and
// taken far more slowly by some devices than writes of whole blocks.
int64_t FileSystemBlockSize(int fd);

// Sets the file's length. Growth reserves the new space where the file system can, so that a full disk is reported
// here rather than by a later write; elsewhere the file is extended sparsely. False on failure.
bool SetFileLength(int fd, int64_t length);

// Tests only: while set, every request for the bypass is refused, as a file system without it refuses it.
void SetDirectIORefusedForTesting(bool refused);
// Tests only: while set, CreateUnnamedFile finds no O_TMPFILE support and takes its fallback.
void SetUnnamedFilesRefusedForTesting(bool refused);

} // namespace nPlatform
