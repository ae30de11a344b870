/*
 * Moves whole files between disk and memory. Reading goes through the path's own file system
 * object, while writing calls the platform layer directly and completes a temporary file before it
 * takes the target's place.
 */
#include "foundation/whole_file.h"

#include <memory>
#include <string>

#include "foundation/file.h"
#include "foundation/file_path.h"
#include "foundation/file_system.h"
#include "foundation/result_code.h"
#include "platform/file_io.h"
#include "platform/file_ops.h"

namespace {

// unique_ptr calls this for non-null pointers only, so there is no test here. It also runs for a
// file object that reports itself not open.
struct cFileCloser {
    void operator()(cFileInterface* file) const {
        file->Close();
        delete file;
    }
};

} // namespace

int32_t ReadWholeFile(const cFilePath& path, int64_t maxBytes, std::vector<char>& bytes) {
    std::unique_ptr<cFileInterface, cFileCloser> file(path.GetFileSystem()->Open(path, 1));
    if (!file || !file->IsOpen()) {
        return FourCC("open");
    }
    const int64_t size = file->Size();
    if (size < 0 || size > maxBytes) {
        return FourCC("size");
    }
    bytes.resize(size_t(size));
    int64_t done = 0;
    while (done < size) {
        const int64_t left = size - done;
        // Read takes a 32-bit count, so a larger remainder is asked for in pieces; short reads
        // just go round again.
        const int32_t n = file->Read(bytes.data() + done, int32_t(left < INT32_MAX ? left : INT32_MAX));
        if (n <= 0) {
            return FourCC("size");
        }
        done += n;
    }
    return 0;
}

int32_t WriteWholeFile(const cFilePath& path, const void* bytes, size_t size) {
    if (path.GetComponentCount() == 0 || path.TypeOnDisk() == kFileTypeFolder)
        return FourCC("open");
    const cFilePath folder = path.GetParent();
    std::string temporary;
    const int fd = nPlatform::CreateUniqueFile(folder.GetNarrowText(), temporary);
    if (fd < 0)
        return FourCC("open");
    bool written = nPlatform::WriteDescriptor(fd, bytes, size) == int64_t(size);
    written = written && nPlatform::SyncDescriptor(fd);
    // The close stands left of && so that the descriptor is closed even after a failed write or
    // sync.
    written = nPlatform::CloseDescriptor(fd) && written;
    written = written && nPlatform::MoveEntry(temporary.c_str(), path.GetNarrowText());
    if (!written) {
        nPlatform::RemoveTree(temporary.c_str());
        return FourCC("writ");
    }
    // Comes after the move, so that the folder's changed entry is what gets synced.
    nPlatform::SyncFolder(folder.GetNarrowText());
    return 0;
}
