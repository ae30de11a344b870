#pragma once
// Helpers of the tests that work on files and paths: paths of the operating system's file system from UTF-8, a file
// and a file system that announce more bytes than they give, plus the temporary folder, whole-file and environment
// helpers of the platform layer.
// (The wide-text helpers are in text_test_support.h.)
#include <sys/time.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <utility>

#include "foundation/file.h"
#include "foundation/file_path.h"
#include "foundation/file_system.h"
#include "foundation/wide_string.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/temp_folder.h"

// A path of the operating system's file system from UTF-8 text.
inline cFilePath PathOf(const std::string& utf8) {
    return cFilePath(MultiByteToWString(utf8.c_str(), 1));
}

// Sets the modification time of a file of the operating system; false when it cannot.
inline bool SetModTime(const std::string& path, time_t seconds) {
    const timeval times[2] = {{seconds, 0}, {seconds, 0}};
    return utimes(path.c_str(), times) == 0;
}

// A memory file of the bytes whose Size announces `missing` bytes more, as a file cut short while it is read does.
class cShortReadFile : public cFileMemory {
public:
    cShortReadFile(const std::string& bytes, int64_t missing) : mBytes(bytes), mMissing(missing) {
        AttachBuffer(mBytes.data(), int64_t(mBytes.size()));
    }
    int64_t Size() override { return int64_t(mBytes.size()) + mMissing; }

private:
    std::string mBytes;
    int64_t mMissing;
};

// The base of the tests' read-only file systems: no times, and everything that would change it fails.
class cReadOnlyTestFileSystem : public cFileSystemInterface {
public:
    explicit cReadOnlyTestFileSystem(const char* identifierText) : cFileSystemInterface(identifierText) {}
    double ModTime(const cFilePath&) override { return 0.0; }
    cWString ModTimeText(const cFilePath&, const char*) override { return cWString(); }
    bool Delete(const cFilePath&) override { return false; }
    bool Copy(const cFilePath&, const cFilePath&) override { return false; }
    bool Move(const cFilePath&, const cFilePath&) override { return false; }
    bool MakeDirectory(const cFilePath&, bool, int32_t) override { return false; }
    bool CreateFileOfSize(const cFilePath&, int64_t) override { return false; }
};

// A read-only file system in which every path is the same file: Size announces announcedSize bytes and Open hands
// out what open makes, so a test can give fewer bytes than announced. Everything that would change it fails.
class cOneFileSystem : public cReadOnlyTestFileSystem {
public:
    cOneFileSystem(int64_t announcedSize, std::function<cFileInterface*()> open)
        : cReadOnlyTestFileSystem("00000000-0000-0000-0000-000000000001"), mSize(announcedSize),
          mOpen(std::move(open)) {}
    bool Exists(const cFilePath&) override { return true; }
    int32_t Type(const cFilePath&) override { return kFileTypeFile; }
    int64_t Size(const cFilePath&) override { return mSize; }
    bool List(const cFilePath&, cWStringList&, int32_t, int32_t) override { return false; }
    cFileInterface* Open(const cFilePath&, int32_t) override { return mOpen(); }

private:
    int64_t mSize;
    std::function<cFileInterface*()> mOpen;
};
