/*
 * Drives page memory, unnamed scratch files and positioned transfers against the real file system.
 * One descriptor goes through sizing, an aligned write, an unaligned write past the end, reads and
 * truncation, and the same `direct` flag travels through the transfers because they may change it.
 * The sequence repeats with unnamed files and the cache bypass allowed or refused, so the
 * fallbacks are held to the same results.
 */
#include "platform/direct_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "platform/system_info.h"
#include "platform/testing/temp_folder.h"

namespace {

TEST(DirectIO, PageMemoryIsAlignedAndZero) {
    const size_t page = nPlatform::GetMemoryPageSize();
    EXPECT_GE(page, 4096u);
    EXPECT_EQ(nPlatform::AllocatePages(0), nullptr);
    // Five bytes over three pages, 12293 with 4096-byte pages, so the length is no multiple of a
    // page; the same length goes back to `FreePages`.
    auto* memory = static_cast<uint8_t*>(nPlatform::AllocatePages(3 * page + 5));
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(memory) % page, 0u);
    for (size_t i = 0; i < 3 * page + 5; ++i) {
        ASSERT_EQ(memory[i], 0) << i;
    }
    nPlatform::FreePages(memory, 3 * page + 5);
}

// Unnamed files in both ways, with and without the cache bypass; transfers at aligned and unaligned places.
TEST(DirectIO, UnnamedFilesAndPositionedTransfers) {
    struct cCase {
        const char* name;
        bool refuseUnnamed;
        bool refuseDirect;
    };
    const std::vector<cCase> cases = {
        {"O_TMPFILE, direct", false, false},
        {"named then removed, direct", true, false},
        {"O_TMPFILE, ordinary", false, true},
        {"named then removed, ordinary", true, true},
    };
    const size_t page = nPlatform::GetMemoryPageSize();
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cTempFolder folder;
        nPlatform::SetUnnamedFilesRefusedForTesting(c.refuseUnnamed);
        nPlatform::SetDirectIORefusedForTesting(c.refuseDirect);
        bool direct = true;
        const int fd = nPlatform::CreateUnnamedFile(folder.Path().c_str(), "scratch.", direct);
        // The refusals outlive this loop turn, so they are lifted before the first ASSERT: a
        // failed ASSERT leaves the test at once and would carry them into later tests.
        nPlatform::SetUnnamedFilesRefusedForTesting(false);
        nPlatform::SetDirectIORefusedForTesting(false);
        ASSERT_GE(fd, 0);
        // `direct` goes in as the wish and comes back as what was got. With the bypass allowed,
        // the answer depends on the file system and is not checked.
        if (c.refuseDirect) {
            EXPECT_FALSE(direct);
        }
        EXPECT_TRUE(folder.Names().empty()) << "the file has no name";
        EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
        const int64_t fileSystemBlock = nPlatform::FileSystemBlockSize(fd);
        EXPECT_GE(fileSystemBlock, 512);
        // n & (n - 1) clears the lowest set bit: 4096 & 4095 is 0, 4608 & 4607 is not. Zero would
        // pass too, which the lower limit above rules out.
        EXPECT_EQ(fileSystemBlock & (fileSystemBlock - 1), 0) << "a power of two";

        ASSERT_TRUE(nPlatform::SetFileLength(fd, 4 * int64_t(page)));
        EXPECT_EQ(nPlatform::DescriptorSize(fd), 4 * int64_t(page));
        auto* buffer = static_cast<uint8_t*>(nPlatform::AllocatePages(2 * page));
        ASSERT_NE(buffer, nullptr);
        for (size_t i = 0; i < 2 * page; ++i) {
            buffer[i] = uint8_t(i * 13 + 1);
        }
        EXPECT_EQ(nPlatform::WriteAt(fd, buffer, 2 * page, int64_t(page), direct), int64_t(2 * page));
        // An unaligned transfer is done either way; a file system that refuses it unbuffered drops the bypass.
        EXPECT_EQ(nPlatform::WriteAt(fd, "tail", 4, 4 * int64_t(page) + 3, direct), 4);
        // Three skipped bytes and the four of "tail" put the end 7 bytes beyond the four pages.
        EXPECT_EQ(nPlatform::DescriptorSize(fd), 4 * int64_t(page) + 7);

        // Cleared so that the pattern can come only from the file. Byte 5 must be 66; with
        // 4096-byte pages byte 8191 is 106484 cut to 8 bits, 244.
        std::memset(buffer, 0, 2 * page);
        EXPECT_EQ(nPlatform::ReadAt(fd, buffer, 2 * page, int64_t(page), direct), int64_t(2 * page));
        EXPECT_EQ(buffer[5], uint8_t(5 * 13 + 1));
        EXPECT_EQ(buffer[2 * page - 1], uint8_t((2 * page - 1) * 13 + 1));
        // Reading past the end gives what is there.
        EXPECT_EQ(nPlatform::ReadAt(fd, buffer, 2 * page, 4 * int64_t(page), direct), 7);
        EXPECT_EQ(std::memcmp(buffer + 3, "tail", 4), 0);
        EXPECT_EQ(nPlatform::ReadAt(fd, buffer, page, 8 * int64_t(page), direct), 0);

        ASSERT_TRUE(nPlatform::SetFileLength(fd, 100));
        EXPECT_EQ(nPlatform::DescriptorSize(fd), 100);
        EXPECT_FALSE(nPlatform::SetFileLength(fd, -1));
        nPlatform::FreePages(buffer, 2 * page);
        close(fd);
    }
}

TEST(DirectIO, OpensAndRefusals) {
    cTempFolder folder;
    bool direct = true;
    EXPECT_EQ(nPlatform::CreateUnnamedFile((folder / "missing").c_str(), "x.", direct), -1);
    EXPECT_EQ(nPlatform::CreateUnnamedFile("", "x.", direct), -1);
    EXPECT_EQ(nPlatform::FileSystemBlockSize(-1), 0);
    EXPECT_EQ(nPlatform::OpenUnbuffered((folder / "missing").c_str(), nPlatform::eUnbufferedOpen::kRead, direct), -1);
    EXPECT_EQ(nPlatform::OpenUnbuffered(folder.Path().c_str(), nPlatform::eUnbufferedOpen::kRead, direct), -1)
        << "a folder is no file";

    const std::string path = folder / "named.bin";
    ASSERT_TRUE(WriteTestFile(path, "old content"));
    // Creating over an existing file must empty it: the 11 old bytes may not survive.
    const int fd = nPlatform::OpenUnbuffered(path.c_str(), nPlatform::eUnbufferedOpen::kCreate, direct);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(nPlatform::DescriptorSize(fd), 0) << "created anew";
    close(fd);
    EXPECT_TRUE(nPlatform::RemoveFileName(path.c_str()));
    EXPECT_FALSE(nPlatform::RemoveFileName(path.c_str()));
}

} // namespace
