#pragma once
// Opening and measuring the files that the readers take.
#include <cstdint>
#include <cstdio>
#include <memory>

#include "foundation/file.h"
#include "foundation/file_path.h"
#include "foundation/file_system.h"

// The file opened for reading through its file system; null when it has none or cannot be opened.
inline std::unique_ptr<cFileInterface> OpenForReading(const cFilePath& path) {
    cFileSystemInterface* fileSystem = path.GetFileSystem();
    return std::unique_ptr<cFileInterface>(fileSystem != nullptr ? fileSystem->Open(path, 1) : nullptr);
}

// The size of an open stream, whose position is kept; -1 when it cannot be measured.
inline int64_t StreamSize(std::FILE* file) {
    const long at = std::ftell(file);
    if (at < 0 || std::fseek(file, 0, SEEK_END) != 0)
        return -1;
    const long size = std::ftell(file);
    std::fseek(file, at, SEEK_SET);
    return size;
}
