#pragma once
// A private folder for a benchmark's files, in memory (/dev/shm) where it can be, removed with what it holds when the
// program ends. Path() is empty when no folder could be made.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class cBenchScratchFolder {
public:
    explicit cBenchScratchFolder(const char* name) {
        std::string pattern = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm/" : "/tmp/") + name + "-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr)
            mPath = pattern;
    }
    ~cBenchScratchFolder() {
        if (!mPath.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(mPath, ignored);
        }
    }
    cBenchScratchFolder(const cBenchScratchFolder&) = delete;
    cBenchScratchFolder& operator=(const cBenchScratchFolder&) = delete;

    const std::string& Path() const { return mPath; }

private:
    std::string mPath;
};
