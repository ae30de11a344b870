#pragma once
// For fuzz targets whose reader takes a path: one private file (mkstemp in a fresh 0700 folder), made once per
// process and rewritten for every input. The folder and its files go when the process ends normally.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/testing/temp_folder.h"

class cFuzzScratchFile {
public:
    // The file "<name>-XXXXXX" in the folder; aborts when it cannot be made (the target could not run at all).
    explicit cFuzzScratchFile(const char* name) {
        if (mFolder.Path().empty()) {
            std::abort();
        }
        std::string pattern = mFolder / (std::string(name) + "-XXXXXX");
        std::vector<char> text(pattern.begin(), pattern.end());
        text.push_back('\0');
        mDescriptor = mkstemp(text.data());
        if (mDescriptor < 0) {
            std::abort();
        }
        mPath = text.data();
    }
    ~cFuzzScratchFile() {
        if (mDescriptor >= 0) {
            close(mDescriptor);
        }
    }
    cFuzzScratchFile(const cFuzzScratchFile&) = delete;
    cFuzzScratchFile& operator=(const cFuzzScratchFile&) = delete;

    // Replaces the file's content by the bytes; aborts on failure, which would make the run meaningless.
    void Write(const void* data, size_t size) {
        if (ftruncate(mDescriptor, 0) != 0) {
            std::abort();
        }
        size_t done = 0;
        while (done < size) {
            const ssize_t n = pwrite(mDescriptor, static_cast<const uint8_t*>(data) + done, size - done, off_t(done));
            if (n <= 0) {
                std::abort();
            }
            done += size_t(n);
        }
    }

    const std::string& Path() const { return mPath; }
    // Another path in the same private folder.
    std::string Beside(const std::string& name) const { return mFolder / name; }

private:
    cTempFolder mFolder;
    std::string mPath;
    int mDescriptor = -1;
};
