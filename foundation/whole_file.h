#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class cFilePath;

// Reads a whole file through the path's file system into bytes. 0; 'open' when it cannot be opened; 'size' when its
// size is unknown or above maxBytes, or when it gives fewer bytes than its size announced (bytes then holds
// whatever was read).
int32_t ReadWholeFile(const cFilePath& path, int64_t maxBytes, std::vector<char>& bytes);

// Replaces a file with the given bytes: they go to a temporary file beside it, which is renamed over the file only
// once written and synced whole, so a failed write leaves the old file as it was. 0; 'open' when the path is empty,
// names a folder, or no file can be created beside it; 'writ' when the bytes cannot be written or moved in place.
int32_t WriteWholeFile(const cFilePath& path, const void* bytes, size_t size);
