/*
 * Checks the file functions against real files in a temporary folder, plus /dev/full for a failing
 * write. Each test opens its own descriptors through the functions under test, and compares
 * results with raw fcntl and fstat calls where the wrappers do not expose a property.
 */
#include "platform/file_io.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/testing/temp_folder.h"

namespace {

class FileIO : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running with an empty folder, where names such
    // as "/f" would land in the root.
    void SetUp() override { ASSERT_FALSE(mFolder.empty()); }

    cTempFolder mTemp;
    // Must stay declared after mTemp: members are initialized in declaration order, and this one
    // reads mTemp.
    const std::string mFolder = mTemp.Path();
};

TEST_F(FileIO, OpenKinds) {
    const std::string name = mFolder + "/f";
    EXPECT_EQ(nPlatform::OpenFileDescriptor(name.c_str(), nPlatform::eFileOpen::kRead), -1);
    EXPECT_EQ(nPlatform::OpenFileDescriptor(mFolder.c_str(), nPlatform::eFileOpen::kRead), -1) << "a folder";
    EXPECT_EQ(nPlatform::OpenFileDescriptor(nullptr, nPlatform::eFileOpen::kRead), -1);

    int fd = nPlatform::OpenFileDescriptor(name.c_str(), nPlatform::eFileOpen::kWrite);
    ASSERT_GE(fd, 0);
    EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    EXPECT_EQ(nPlatform::WriteDescriptor(fd, "abcdef", 6), 6);
    EXPECT_EQ(nPlatform::DescriptorSize(fd), 6);
    // Two bytes before the end of a 6-byte file is position 4.
    EXPECT_EQ(nPlatform::SeekDescriptor(fd, -2, 2), 4);
    // 4 - 5 would be -1, before the start, so the seek fails; the check for 4 below shows that
    // neither failed seek moved the position.
    EXPECT_EQ(nPlatform::SeekDescriptor(fd, -5, 1), -1);
    EXPECT_EQ(nPlatform::SeekDescriptor(fd, 0, 3), -1);
    EXPECT_EQ(nPlatform::SeekDescriptor(fd, 0, 1), 4);
    char buffer[8] = {};
    // Asks for 8 bytes with 2 left: the first read brings "ef", the next one reports the end. The
    // zeroed buffer terminates the string.
    EXPECT_EQ(nPlatform::ReadDescriptor(fd, buffer, 8), 2);
    EXPECT_STREQ(buffer, "ef");
    EXPECT_TRUE(nPlatform::SyncDescriptor(fd));
    EXPECT_TRUE(nPlatform::CloseDescriptor(fd));
    EXPECT_EQ(nPlatform::DescriptorSize(fd), -1);

    fd = nPlatform::OpenFileDescriptor(name.c_str(), nPlatform::eFileOpen::kReadWrite);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(nPlatform::DescriptorSize(fd), 6) << "read-write never truncates";
    nPlatform::CloseDescriptor(fd);
    fd = nPlatform::OpenFileDescriptor(name.c_str(), nPlatform::eFileOpen::kWrite);
    EXPECT_EQ(nPlatform::DescriptorSize(fd), 0);
    nPlatform::CloseDescriptor(fd);
}

TEST_F(FileIO, SyncFolderNeedsAFolder) {
    const std::string file = mFolder + "/f";
    const int fd = nPlatform::OpenFileDescriptor(file.c_str(), nPlatform::eFileOpen::kWrite);
    ASSERT_GE(fd, 0);
    nPlatform::CloseDescriptor(fd);
    EXPECT_TRUE(nPlatform::SyncFolder(mFolder.c_str()));
    // The file exists, so this failure comes from its not being a folder, unlike the missing path
    // below.
    EXPECT_FALSE(nPlatform::SyncFolder(file.c_str()));
    EXPECT_FALSE(nPlatform::SyncFolder((mFolder + "/missing").c_str()));
    EXPECT_FALSE(nPlatform::SyncFolder(nullptr));
}

// Linux's /dev/full opens normally but fails each write with ENOSPC. No byte is written before the
// error, so the result is -1 and not a short count.
TEST_F(FileIO, FullDeviceWritesFail) {
    const int fd = nPlatform::OpenFileDescriptor("/dev/full", nPlatform::eFileOpen::kReadWrite);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(nPlatform::WriteDescriptor(fd, "abc", 3), -1);
    nPlatform::CloseDescriptor(fd);
}

TEST_F(FileIO, UniqueFilesArePrivate) {
    std::string first;
    std::string second;
    const int a = nPlatform::CreateUniqueFile(mFolder.c_str(), first);
    // The trailing slash covers the branch that adds no separator.
    const int b = nPlatform::CreateUniqueFile((mFolder + "/").c_str(), second);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(std::filesystem::path(first).parent_path(), std::filesystem::path(mFolder));
    EXPECT_EQ(std::filesystem::path(second).parent_path(), std::filesystem::path(mFolder));
    struct stat status;
    ASSERT_EQ(fstat(a, &status), 0);
    // The mask drops the file type bits that st_mode also holds.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    nPlatform::CloseDescriptor(a);
    nPlatform::CloseDescriptor(b);
    std::string none;
    EXPECT_EQ(nPlatform::CreateUniqueFile((mFolder + "/missing").c_str(), none), -1);
    // A failed call leaves the caller's path unchanged.
    EXPECT_TRUE(none.empty());
}

} // namespace
