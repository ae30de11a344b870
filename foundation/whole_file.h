#pragma once
#include <cstdint>
#include <vector>

class cFilePath;

// Reads a whole file through the path's file system into bytes. 0; 'open' when it cannot be opened; 'size' when its
// size is unknown or above maxBytes, or when it gives fewer bytes than its size announced (bytes then holds
// whatever was read).
int32_t ReadWholeFile(const cFilePath& path, int64_t maxBytes, std::vector<char>& bytes);
