#pragma once
// Helpers of the tests of paths, file systems and system folders: a private temporary folder and environment
// variables set for the length of one test.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_ops.h"

// A fresh 0700 folder made with mkdtemp, removed with its content (links not followed) when the object goes.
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

private:
    std::string mPath;
};

// Sets (or, with no value, unsets) an environment variable and puts the old state back at the end of the scope.
class cScopedEnvironment {
public:
    cScopedEnvironment(const char* name, std::optional<std::string> value) : mName(name) {
        if (const char* old = getenv(name)) {
            mOld = old;
        }
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    ~cScopedEnvironment() {
        if (mOld) {
            setenv(mName.c_str(), mOld->c_str(), 1);
        } else {
            unsetenv(mName.c_str());
        }
    }
    cScopedEnvironment(const cScopedEnvironment&) = delete;
    cScopedEnvironment& operator=(const cScopedEnvironment&) = delete;

private:
    std::string mName;
    std::optional<std::string> mOld;
};

inline bool WriteTestFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
    return bool(out);
}

inline std::string ReadTestFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool MakeTestFolder(const std::string& path) {
    return mkdir(path.c_str(), 0755) == 0;
}
