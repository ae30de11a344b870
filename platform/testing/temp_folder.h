#pragma once
// Test support: a private temporary folder, and whole files written and read on disk.
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "platform/file_ops.h"

// A fresh 0700 folder made with mkdtemp under $TMPDIR (when absolute) or /tmp, removed with its content (links not
// followed) when the object goes. Path() is empty when the folder could not be made.
class cTempFolder {
public:
    cTempFolder() {
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && base[0] == '/' ? base : "/tmp") + "/corvana-XXXXXX";
        std::vector<char> text(pattern.begin(), pattern.end());
        text.push_back('\0');
        if (mkdtemp(text.data()) != nullptr) {
            mPath = text.data();
        }
    }
    ~cTempFolder() {
        if (!mPath.empty()) {
            nPlatform::RemoveTree(mPath.c_str());
        }
    }
    cTempFolder(const cTempFolder&) = delete;
    cTempFolder& operator=(const cTempFolder&) = delete;

    const std::string& Path() const { return mPath; }
    std::string operator/(const std::string& relative) const { return mPath + "/" + relative; }

    // The names of the folder's entries.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        nPlatform::ListFolder(mPath.c_str(), names);
        return names;
    }

private:
    std::string mPath;
};

// Writes the bytes as the whole file, making missing parent folders first; false when that fails.
inline bool WriteTestFile(const std::string& path, const std::string& content) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) {
        std::error_code ignored; // a parent that cannot be made shows as a failed open
        std::filesystem::create_directories(parent, ignored);
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), std::streamsize(content.size()));
    out.close();
    return !out.fail();
}

// The whole file, empty when it cannot be read. Read in blocks: character by character, the unoptimised test
// programs take seconds over a file of some megabytes.
inline std::string ReadTestFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string content;
    char block[65536];
    while (in.read(block, sizeof block) || in.gcount() > 0)
        content.append(block, size_t(in.gcount()));
    return content;
}

inline bool MakeTestFolder(const std::string& path) {
    return mkdir(path.c_str(), 0755) == 0;
}
