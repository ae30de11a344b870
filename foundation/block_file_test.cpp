/*
 * Exercises cBlockBuffer, cBlockFile and cFileUnbuffered against real files, repeating each test
 * body for four combinations of folder and cache bypass. The fixture sets the bypass switch and
 * picks the folder before the body opens a file, then lifts the refusal afterwards. Test data
 * comes from a position-dependent pattern, so a block that lands in the wrong place shows up in
 * the comparisons. Buffers are overwritten between writing and reading back, which makes the file
 * the only possible source of matching bytes.
 */
#include "foundation/block_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "foundation/internal/file_test_support.h"
#include "foundation/result_code.h"
#include "platform/direct_io.h"
#include "platform/file_ops.h"

namespace {

// 131 * 4096 is a multiple of 256, so without the i / 4096 term the 4096-byte blocks would all be
// identical and a swapped block would go unnoticed. With seed 7, byte 0 is 7 and byte 4096 is 8.
std::vector<uint8_t> BlockPattern(size_t size, uint32_t seed) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = uint8_t((i * 131 + i / 4096 + seed) & 0xFF);
    }
    return bytes;
}

// Building from iterators keeps the zero bytes of the pattern; a C string would end at the first
// one.
std::string AsText(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// A private folder on tmpfs (/dev/shm), removed afterwards; empty when the machine has none.
class cShmFolder {
public:
    // mkdtemp writes the generated name over the X characters, so the pattern has to be a writable
    // array. On failure mPath stays empty, which SetUp and the destructor both test for.
    cShmFolder() {
        char pattern[] = "/dev/shm/corvana-XXXXXX";
        if (mkdtemp(pattern) != nullptr) {
            mPath = pattern;
        }
    }
    ~cShmFolder() {
        if (!mPath.empty()) {
            nPlatform::RemoveTree(mPath.c_str());
        }
    }
    const std::string& Path() const { return mPath; }

private:
    std::string mPath;
};

// Every case runs with the cache bypass allowed and refused (as a file system without it refuses it), on the
// ordinary temporary folder and on tmpfs.
struct cModeCase {
    const char* name;
    bool refuseDirect;
    bool onTmpfs;
};

// GoogleTest finds this overload by argument lookup and prints the case's name instead of the
// struct's raw bytes.
void PrintTo(const cModeCase& c, std::ostream* out) {
    *out << c.name;
}

class BlockFileModes : public ::testing::TestWithParam<cModeCase> {
protected:
    void SetUp() override {
        // The switch outlives the fixture object, so TearDown has to reset it or later tests would
        // inherit the refusal. GoogleTest calls TearDown even when SetUp skips.
        nPlatform::SetDirectIORefusedForTesting(GetParam().refuseDirect);
        mFolder = GetParam().onTmpfs ? mShm.Path() : mTemp.Path();
        if (mFolder.empty()) {
            GTEST_SKIP() << "no folder for this case";
        }
    }
    void TearDown() override { nPlatform::SetDirectIORefusedForTesting(false); }

    std::string File(const char* name) const { return mFolder + "/" + name; }
    // Direct transfers are off whenever they were refused, and on where allowed and the file system takes them.
    void CheckMode(bool direct) const {
        if (GetParam().refuseDirect) {
            EXPECT_FALSE(direct);
        } else {
            EXPECT_EQ(direct, FolderTakesDirect());
        }
    }
    // Asks the file system directly, by opening a file with O_DIRECT, rather than relying on the
    // code under test. The probe's name is removed after a successful open because one test
    // expects an empty folder listing right after CheckMode.
    bool FolderTakesDirect() const {
        const std::string probe = mFolder + "/.probe";
        const int fd = open(probe.c_str(), O_CREAT | O_RDWR | O_DIRECT | O_CLOEXEC, 0600);
        if (fd < 0) {
            return false;
        }
        close(fd);
        unlink(probe.c_str());
        return true;
    }

    // Both folders are created for each test; SetUp points mFolder at the one in use.
    cTempFolder mTemp;
    cShmFolder mShm;
    std::string mFolder;
};

TEST_P(BlockFileModes, BlocksRoundTripAndExactLength) {
    const uint32_t kSize = 4096;
    cBlockBuffer buffer(4, kSize);
    ASSERT_NE(buffer.Memory(), nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.Memory()) % 4096, 0u);
    // Four blocks with different content: the first write sends buffer blocks 0 and 1, the second
    // sends 2 and 3.
    const std::vector<uint8_t> data = BlockPattern(4 * kSize, 7);
    std::memcpy(buffer.Memory(), data.data(), data.size());

    const std::string path = File("blocks.bin");
    {
        cBlockFile file(PathOf(path), kSize);
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(file.BlockCount(), 0);
        ASSERT_TRUE(file.Create(false));
        CheckMode(file.IsDirect());
        EXPECT_TRUE(file.IsWritable());
        // A refused open must leave the file that is already open usable, as the writes below
        // confirm.
        EXPECT_FALSE(file.Create(false)) << "a second create while open";
        EXPECT_FALSE(file.OpenRead());
        EXPECT_FALSE(file.ReadBlocks(0, 1, buffer)) << "no blocks yet";
        ASSERT_TRUE(file.WriteBlocks(0, 2, buffer));
        // Buffer blocks 2 and 3 become file block 2 and 3.
        ASSERT_TRUE(file.WriteBlocksFrom(2, 2, 2, buffer));
        EXPECT_EQ(file.BlockCount(), 4);
        EXPECT_EQ(file.ByteSize(), 4 * int64_t(kSize));
        // Buffer blocks 2, 3 and 4 are asked for, but the last one is 3. The block count checked
        // afterwards must still be 4.
        EXPECT_FALSE(file.WriteBlocksFrom(0, 3, 2, buffer)) << "past the buffer's end";
        EXPECT_FALSE(file.WriteBlocks(0, 5, buffer)) << "more blocks than the buffer holds";
        EXPECT_EQ(file.BlockCount(), 4);
        EXPECT_TRUE(file.EnsureBlocks(3));
        // The four blocks take 16384 bytes; closing cuts the file to 10000, which is two full
        // blocks and 1808 bytes. Reopened, it therefore counts 3 blocks.
        ASSERT_TRUE(file.CloseAt(10000));
        EXPECT_FALSE(file.IsOpen());
        EXPECT_FALSE(file.CloseAt(10000)) << "already closed";
    }
    EXPECT_EQ(ReadTestFile(path), AsText(data).substr(0, 10000));

    cBlockFile file(PathOf(path), kSize);
    ASSERT_TRUE(file.OpenRead());
    CheckMode(file.IsDirect());
    EXPECT_FALSE(file.IsWritable());
    EXPECT_EQ(file.ByteSize(), 10000);
    EXPECT_EQ(file.BlockCount(), 3);
    EXPECT_TRUE(file.EnsureBlocks(3)) << "it has the blocks already";
    EXPECT_FALSE(file.EnsureBlocks(4)) << "read-only";
    EXPECT_EQ(file.BlockCount(), 3);

    struct cReadCase {
        int64_t first;
        uint32_t count;
        bool ok;
        int64_t arrived;
    };
    // Blocks 1 and 2 span bytes 4096 to 12287, but the file ends at 10000, so 5904 arrive. From
    // block 2 only 1808 are left.
    const std::vector<cReadCase> reads = {
        {0, 2, true, 8192},         {1, 2, true, 10000 - 4096},
        {2, 4, true, 10000 - 8192}, // reaching past the end reads what is there
        {3, 1, false, 0},           {-1, 1, false, 0},
        {0, 5, false, 0}, // more than the buffer holds
    };
    for (const cReadCase& c : reads) {
        // The fill wipes out what the previous case read, so stale bytes cannot satisfy the
        // comparison.
        std::memset(buffer.Memory(), 0xEE, 4 * kSize);
        // Starting at -1 shows that a refused read also stores its count, as 0.
        int64_t arrived = -1;
        EXPECT_EQ(file.ReadBlocks(c.first, c.count, buffer, &arrived), c.ok) << c.first << "+" << c.count;
        EXPECT_EQ(arrived, c.arrived) << c.first << "+" << c.count;
        if (c.ok) {
            EXPECT_EQ(std::memcmp(buffer.Memory(), data.data() + c.first * kSize, size_t(c.arrived)), 0);
        }
    }
}

TEST_P(BlockFileModes, DeleteOnCloseAndUnnamedFilesLeaveNoName) {
    cBlockBuffer buffer(1, 2048);
    ASSERT_NE(buffer.Memory(), nullptr);
    const std::vector<uint8_t> data = BlockPattern(2048, 3);
    std::memcpy(buffer.Memory(), data.data(), data.size());

    struct cCase {
        const char* name;
        bool unnamed;
    };
    for (const cCase& c : {cCase{"delete on close", false}, cCase{"unnamed", true}}) {
        SCOPED_TRACE(c.name);
        // CreateUnnamed takes the folder itself as the path, while Create needs a full file name.
        cBlockFile file(PathOf(c.unnamed ? mFolder : File("gone.bin")), 2048);
        ASSERT_TRUE(c.unnamed ? file.CreateUnnamed("scratch.") : file.Create(true));
        CheckMode(file.IsDirect());
        std::vector<std::string> names;
        ASSERT_TRUE(nPlatform::ListFolder(mFolder.c_str(), names));
        EXPECT_TRUE(names.empty()) << "the file has no name while open";
        // Writing block 5 of an empty file grows it to six blocks and leaves blocks 0 to 4
        // unwritten.
        ASSERT_TRUE(file.WriteBlocks(5, 1, buffer));
        std::memset(buffer.Memory(), 0, 2048);
        ASSERT_TRUE(file.ReadBlocks(5, 1, buffer));
        EXPECT_EQ(std::memcmp(buffer.Memory(), data.data(), data.size()), 0);
        // The buffer still holds the pattern here, whose byte 100 is (100 * 131 + 3) & 0xFF = 47,
        // so a zero can only have come from the file.
        ASSERT_TRUE(file.ReadBlocks(0, 1, buffer));
        EXPECT_EQ(buffer.Memory()[100], 0) << "blocks never written read as zeros";
        // Both cases share the buffer, so the pattern is put back for the next one.
        std::memcpy(buffer.Memory(), data.data(), data.size());
    }
}

TEST_P(BlockFileModes, UnalignedBlocksFallBackToOrdinaryTransfers) {
    // 1000-byte blocks break the alignment unbuffered transfers need: a file system that refuses them for that has
    // the file switch to ordinary transfers (tmpfs takes them as they are).
    cBlockBuffer buffer(3, 1000);
    ASSERT_NE(buffer.Memory(), nullptr);
    const std::vector<uint8_t> data = BlockPattern(3000, 11);
    std::memcpy(buffer.Memory(), data.data(), data.size());
    cBlockFile file(PathOf(File("odd.bin")), 1000);
    ASSERT_TRUE(file.Create(false));
    // Buffer blocks 1 and 2 go to file blocks 1 and 2, then buffer block 0 goes to file block 3.
    // Reading file blocks 1 to 3 thus returns the data rotated: bytes 1000 to 2999 first, then 0
    // to 999. IsDirect is not checked, as it may change during these transfers.
    ASSERT_TRUE(file.WriteBlocksFrom(1, 2, 1, buffer));
    ASSERT_TRUE(file.WriteBlocks(3, 1, buffer));
    std::memset(buffer.Memory(), 0, 3000);
    int64_t arrived = 0;
    ASSERT_TRUE(file.ReadBlocks(1, 3, buffer, &arrived));
    EXPECT_EQ(arrived, 3000);
    EXPECT_EQ(std::memcmp(buffer.Memory(), data.data() + 1000, 2000), 0);
    EXPECT_EQ(std::memcmp(buffer.Memory() + 2000, data.data(), 1000), 0);
}

TEST_P(BlockFileModes, UnbufferedReadsThroughWindows) {
    // Equals kWindowBlocks * kBlockSize, 524288 bytes. The big file exceeds it by 20000, so its
    // second window is only partly filled.
    const size_t kWindow = 128 * 4096;
    const std::vector<uint8_t> big = BlockPattern(kWindow + 20000, 5);
    const std::vector<uint8_t> small = BlockPattern(10000, 9);
    ASSERT_TRUE(WriteTestFile(File("big.bin"), AsText(big)));
    ASSERT_TRUE(WriteTestFile(File("small.bin"), AsText(small)));

    struct cCase {
        const char* name;
        const char* file;
        int64_t seek;
        int32_t origin;
        int32_t length;
        int32_t expected;
        size_t expectedStart; // where the bytes read start in the file
    };
    // The read across the window's end takes 100 bytes from the first window and 4900 from the
    // second. Seeks outside the file succeed as well; it is the read that then yields 0 bytes.
    const std::vector<cCase> cases = {
        {"whole file in one call", "small.bin", 0, 0, 20000, 10000, 0},
        {"at the end", "small.bin", 10000, 0, 100, 0, 0},
        {"past the end", "small.bin", 20000, 0, 100, 0, 0},
        {"last 100 bytes", "small.bin", -100, 2, 100, 100, 9900},
        {"across the window's end", "big.bin", int64_t(kWindow) - 100, 0, 5000, 5000, kWindow - 100},
        {"second window to the end", "big.bin", int64_t(kWindow) + 3, 0, 30000, 20000 - 3, kWindow + 3},
        {"before the start", "small.bin", -5, 0, 10, 0, 0},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cFileUnbuffered file;
        ASSERT_EQ(file.OpenRead(PathOf(File(c.file))), 0);
        EXPECT_TRUE(file.IsBlockMode());
        CheckMode(file.IsDirect());
        EXPECT_EQ(file.Mode(), 1);
        const std::vector<uint8_t>& content = std::string(c.file) == "big.bin" ? big : small;
        EXPECT_EQ(file.Size(), int64_t(content.size()));
        EXPECT_EQ(file.Seek(c.seek, c.origin), 0);
        const int64_t before = file.Tell();
        std::vector<uint8_t> out(size_t(c.length), 0xEE);
        ASSERT_EQ(file.Read(out.data(), c.length), c.expected);
        // The position moves by the bytes delivered, not by those requested, so it stays at 20000
        // or -5 when nothing was read.
        EXPECT_EQ(file.Tell(), before + c.expected);
        EXPECT_EQ(std::memcmp(out.data(), content.data() + c.expectedStart, size_t(c.expected)), 0);
    }

    // Lines come byte by byte out of the window.
    ASSERT_TRUE(WriteTestFile(File("lines.txt"), "first\r\nsecond\n"));
    cFileUnbuffered lines;
    ASSERT_EQ(lines.OpenRead(PathOf(File("lines.txt"))), 0);
    char line[32];
    // The carriage return is dropped and not counted: seven bytes in the file become the six of
    // "first\n". A result of 0 marks the end of the file.
    EXPECT_EQ(lines.ReadLine(line, sizeof line), 6);
    EXPECT_STREQ(line, "first\n");
    EXPECT_EQ(lines.ReadLine(line, sizeof line), 7);
    EXPECT_STREQ(line, "second\n");
    EXPECT_EQ(lines.ReadLine(line, sizeof line), 0);
}

TEST_P(BlockFileModes, UnbufferedOpensAndPlainFallback) {
    const std::string path = File("plain.bin");
    cFileUnbuffered file;
    EXPECT_FALSE(file.IsOpen());
    // A closed file answers before touching the buffer, so null is acceptable here.
    EXPECT_EQ(file.Read(nullptr, 10), 0) << "closed";
    // When block mode cannot open the file, the result is that of the plain file tried next.
    EXPECT_EQ(file.OpenRead(PathOf(File("missing.bin"))), FourCC("open"));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.Mode(), 0);

    // Writing goes through a plain file.
    ASSERT_EQ(file.OpenWrite(PathOf(path)), 0);
    EXPECT_FALSE(file.IsBlockMode());
    EXPECT_EQ(file.Mode(), 2);
    // The refused open leaves the plain file in place, and the writes that follow still reach it.
    EXPECT_EQ(file.OpenRead(PathOf(path)), FourCC("aopn"));
    EXPECT_EQ(file.Write("0123456789", 10), 10);
    EXPECT_EQ(file.Tell(), 10);
    EXPECT_EQ(file.Seek(2, 0), 0);
    EXPECT_EQ(file.Write("ab", 2), 2);
    file.SetDeleteOnClose(); // never honoured: closing destroys the plain file without its Close
    EXPECT_EQ(file.Close(), 0);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.Mode(), 0);
    EXPECT_EQ(ReadTestFile(path), "01ab456789");

    // Reading is in block mode; writes there do nothing.
    ASSERT_EQ(file.OpenRead(PathOf(path)), 0);
    EXPECT_TRUE(file.IsBlockMode());
    EXPECT_EQ(file.OpenWrite(PathOf(path)), FourCC("aopn"));
    EXPECT_EQ(file.Write("zz", 2), 0);
    file.SetDeleteOnClose();
    // Only 10 of the 16 bytes are filled; the zeros behind them terminate the text for the string
    // comparison.
    char text[16] = {};
    EXPECT_EQ(file.Read(text, 16), 10);
    EXPECT_STREQ(text, "01ab456789");
    EXPECT_EQ(file.Close(), 0);
    EXPECT_EQ(ReadTestFile(path), "01ab456789") << "an unbuffered file is never deleted";

    // Opening for reading and writing keeps the content, so one byte added at the end makes 11.
    ASSERT_EQ(file.OpenReadWrite(PathOf(path)), 0);
    EXPECT_EQ(file.Mode(), 3);
    EXPECT_EQ(file.Seek(0, 2), 0);
    EXPECT_EQ(file.Write("!", 1), 1);
    EXPECT_EQ(file.Size(), 11);
}

// The case name becomes the suffix of the test name, so it must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Modes, BlockFileModes,
                         ::testing::Values(cModeCase{"Direct", false, false}, cModeCase{"Refused", true, false},
                                           cModeCase{"TmpfsDirect", false, true},
                                           cModeCase{"TmpfsRefused", true, true}),
                         [](const ::testing::TestParamInfo<cModeCase>& info) { return info.param.name; });

} // namespace
