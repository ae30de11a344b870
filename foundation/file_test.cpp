/*
 * Exercises the file classes behind cFileInterface: plain, buffered and read-ahead
 * operating-system files, memory files, and windows onto a parent file. Two tables of factories
 * drive the value-parameterised suites, so one test body runs over several implementations; a
 * typed suite covers the plain and the buffered class together, and the remaining tests pin down
 * one class each. Disk content lives in a cTempFolder owned by the test or its fixture. Calls are
 * judged by a result of 0 or a FourCC code, while reads and writes give a byte count or -1. The
 * out-of-memory tests steer the memory file's allocator through one global threshold, which their
 * fixture puts back after each test.
 */
#include "foundation/file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <type_traits>
#include <vector>

#include "foundation/file_path.h"
#include "foundation/internal/file_internal.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/result_code.h"
#include "foundation/wide_string.h"

namespace {

// Uses lstat, which does not follow links, so a dangling symbolic link still counts as present.
// Any lstat failure, not just a missing entry, gives false.
bool DiskEntryExists(const std::string& path) {
    struct stat status;
    return lstat(path.c_str(), &status) == 0;
}

// The directory walk itself holds a descriptor open, and that one is counted too. The number is
// therefore useful only when compared with another call of this function, as the reopening test
// does.
int32_t OpenDescriptorCount() {
    int32_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++count;
    }
    return count;
}

// Makes a single Read and trims the string to what came back, so asking for 100 bytes with 9 left
// gives 9. The length must not be negative, since it becomes the size of the string.
std::string ReadAll(cFileInterface& file, int32_t length) {
    std::string out(size_t(length), '\0');
    const int32_t got = file.Read(out.data(), length);
    // A failed read (-1) and the end of the file (0) both come out as an empty string; a test that
    // has to tell them apart calls Read directly.
    out.resize(got > 0 ? size_t(got) : 0);
    return out;
}

// ---- Readers of a fixed content: every implementation behind the shared line reader ----

// A reader holds a file positioned at 0 whose bytes are the content, plus whatever keeps it alive.
struct cReader {
    // Set by the window kind alone. The window reads through this object, so it has to exist for
    // as long as the window is used.
    std::unique_ptr<cFileInterface> parent;
    std::unique_ptr<cFileInterface> file;
    // For the window kind it backs the parent. The memory file keeps the address of these bytes,
    // so the string must not be changed or moved while the file is in use.
    std::string buffer; // the caller's buffer of a memory file
};

// The factory fills a cReader it is given instead of returning one, because the ASSERT macros of
// GoogleTest can be used only in functions that return void.
struct cReaderKind {
    const char* name;
    std::function<void(cReader&, const std::string& content, const cTempFolder& folder)> make;
    // The most bytes Peek lends at once: 0 none, -1 any count up to the end.
    int32_t lends = 0;
};

// The position in this table is the test parameter, and name becomes the suffix of the test's
// name. Being a local static, the table is built on first use, whether the instantiation or a
// running test asks first.
const std::vector<cReaderKind>& ReaderKinds() {
    static const std::vector<cReaderKind> kinds = {
        {"OperatingSystemFile",
         [](cReader& r, const std::string& content, const cTempFolder& folder) {
             WriteTestFile((folder / "content"), content);
             auto file = std::make_unique<cFileBasic>();
             ASSERT_EQ(file->OpenRead(PathOf(folder / "content")), 0);
             r.file = std::move(file);
         }},
        {"OperatingSystemFileReadAhead",
         [](cReader& r, const std::string& content, const cTempFolder& folder) {
             // A window of three bytes, so that every case crosses windows.
             WriteTestFile((folder / "content"), content);
             // The window size and the lends value of this entry belong together: Peek is expected
             // to lend up to three bytes here and nothing longer. Change one and the other has to
             // follow.
             auto file = std::make_unique<cFileBasicReadAhead>(3);
             ASSERT_EQ(file->OpenRead(PathOf(folder / "content")), 0);
             r.file = std::move(file);
         },
         3},
        {"MemoryFileOverCallerBuffer",
         [](cReader& r, const std::string& content, const cTempFolder&) {
             // The string gets its final content before its address is handed to the file;
             // assigning it afterwards could move the bytes.
             r.buffer = content;
             r.file = std::make_unique<cFileMemory>(r.buffer.data(), int64_t(r.buffer.size()));
         },
         -1},
        {"MemoryFileWrittenAndClosed",
         [](cReader& r, const std::string& content, const cTempFolder&) {
             // The order matters: a memory file has nothing to read until its first Close, and
             // Close leaves the position after the written data, hence the Rewind. Empty content
             // passes as well, since a first Close produces a block even when nothing was written.
             auto file = std::make_unique<cFileMemory>();
             ASSERT_EQ(file->Write(content.data(), int32_t(content.size())), int32_t(content.size()));
             ASSERT_EQ(file->Close(), 0);
             ASSERT_EQ(file->Rewind(), 0);
             r.file = std::move(file);
         },
         -1},
        {"WindowInsideAnotherFile",
         [](cReader& r, const std::string& content, const cTempFolder&) {
             // Bytes around the window must never show through it.
             r.buffer = "PREFIX\n" + content + "\nSUFFIX";
             r.parent = std::make_unique<cFileMemory>(r.buffer.data(), int64_t(r.buffer.size()));
             auto window = std::make_unique<cFileSubFile>();
             // The 7 is the length of "PREFIX\n". With ten bytes of content the window covers the
             // parent's bytes 7 to 16, and byte 17 is already the line feed in front of SUFFIX.
             window->AttachRead(r.parent.get(), 7, int64_t(content.size()));
             r.file = std::move(window);
         },
         -1},
    };
    return kinds;
}

// The parameter is an index into ReaderKinds(). Each test calls Make before it touches File(),
// which dereferences a pointer that is null until then.
class FileReaders : public ::testing::TestWithParam<size_t> {
protected:
    void Make(const std::string& content) { ReaderKinds()[GetParam()].make(mReader, content, mFolder); }
    cFileInterface& File() { return *mReader.file; }

    // Declared before mReader, so the reader with its open file is destroyed before the folder
    // object.
    cTempFolder mFolder;
    cReader mReader;
};

struct cLineCase {
    const char* name;
    std::string content;
    // Includes the terminator: a capacity of 4 yields at most three bytes of text per call.
    int32_t capacity;
    std::vector<std::string> lines; // what successive calls return; the last one is always followed by ""
};

// Reads each content call by call until ReadLine returns 0 and compares the collected pieces. A
// return of 0 can mean the end of the file or a line that starts with a zero byte; the loop stops
// at either, which is why the "\0ab" case expects no lines at all.
TEST_P(FileReaders, SharedLineReaderSplitsLines) {
    // In "a\r\r\rbc\n" with capacity 3 two bytes fit; the three carriage returns are skipped
    // without using room, so the first call gives "ab" and the second "c\n". In "ab\0cd\n" the
    // zero byte is consumed, so the second call starts at 'c'. Contents with a zero byte pass an
    // explicit length, because a plain literal would end there.
    const std::vector<cLineCase> cases = {
        {"line feeds end lines and stay", "ab\ncd\n", 100, {"ab\n", "cd\n"}},
        {"carriage returns are dropped", "ab\r\ncd\r\n", 100, {"ab\n", "cd\n"}},
        {"a last line without line feed", "ab\ncd", 100, {"ab\n", "cd"}},
        {"carriage returns do not count towards the limit", "a\r\r\rbc\n", 3, {"ab", "c\n"}},
        {"only carriage returns", "\r\r\r", 100, {}},
        {"the rest of a long line comes with the next call", "abcdef\n", 4, {"abc", "def", "\n"}},
        {"a zero byte ends the line unstored", std::string("ab\0cd\n", 6), 100, {"ab", "cd\n"}},
        {"a line beginning with a zero byte is empty", std::string("\0ab", 3), 100, {}},
        {"empty lines", "\n\nx", 100, {"\n", "\n", "x"}},
        {"UTF-8 bytes pass unchanged",
         "gr\xC3\xB6\xC3\x9F"
         "e\n",
         100,
         {"gr\xC3\xB6\xC3\x9F"
          "e\n"}},
        {"a byte-order mark is part of the bytes", "\xEF\xBB\xBFk=1\n", 100, {"\xEF\xBB\xBFk=1\n"}},
        {"a limit may split a UTF-8 sequence", "\xC3\xB6\n", 2, {"\xC3", "\xB6", "\n"}},
        {"empty file", "", 100, {}},
    };
    for (const cLineCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from an empty reader, so nothing built for the previous content is mistaken for
        // this one's.
        mReader = cReader();
        Make(c.content);
        std::vector<std::string> got;
        // The limit of 20 calls ends the test even if a reader never reports the end; the longest
        // case needs four.
        for (int i = 0; i < 20; ++i) {
            // The filler is not zero, so a terminator that was never written cannot be mistaken
            // for one: strlen would then disagree with the returned count.
            std::vector<char> buffer(size_t(c.capacity) + 8, 'Z');
            const int32_t n = File().ReadLine(buffer.data(), c.capacity);
            ASSERT_EQ(n, int32_t(std::strlen(buffer.data())));
            ASSERT_LT(n, c.capacity);
            if (n == 0) {
                break;
            }
            got.emplace_back(buffer.data(), size_t(n));
        }
        EXPECT_EQ(got, c.lines);
    }
}

// Capacity 1 has room for the terminator and nothing else, so it is written. Capacity 0 must leave
// the buffer alone, and a null buffer is refused whatever the capacity.
TEST_P(FileReaders, LineReaderCapacityOneOrLessReadsNothing) {
    Make("abc\n");
    char buffer[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(File().ReadLine(buffer, 1), 0);
    EXPECT_EQ(buffer[0], '\0');
    buffer[0] = 'x';
    EXPECT_EQ(File().ReadLine(buffer, 0), 0);
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_EQ(File().ReadLine(nullptr, 10), 0);
    // Still starts at 'a', which shows that the three calls before consumed nothing. Three letters
    // and the terminator fill the buffer, so the line feed stays unread.
    EXPECT_EQ(File().ReadLine(buffer, 4), 3);
    EXPECT_STREQ(buffer, "abc");
}

// How the settings reader starts: three bytes decide UTF-8, else the text is read again from the start.
TEST_P(FileReaders, ByteOrderMarkCheckThenLines) {
    struct cCase {
        std::string content;
        bool utf8;
        std::string firstLine;
    };
    // The third content is shorter than a mark and the fourth differs from it in the last byte
    // only. Both have to come back whole as text, with no byte lost to the check.
    const std::vector<cCase> cases = {
        {"\xEF\xBB\xBF[s]\nk=\xC3\xA9\n", true, "[s]\n"},
        {"[s]\nk=v\n", false, "[s]\n"},
        {"\xEF\xBB", false, "\xEF\xBB"},
        {"\xEF\xBB\xBE[s]\n", false, "\xEF\xBB\xBE[s]\n"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.content);
        mReader = cReader();
        Make(c.content);
        unsigned char head[3];
        // The count is tested first: with a two-byte file head[2] is never filled, and the short
        // circuit keeps it from being looked at.
        const bool utf8 = File().Read(head, 3) == 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF;
        EXPECT_EQ(utf8, c.utf8);
        // Without a mark the three bytes belong to the text and must be read again. With one,
        // position 3 is already where the text begins.
        if (!utf8) {
            ASSERT_EQ(File().Rewind(), 0);
        }
        char line[64];
        File().ReadLine(line, sizeof line);
        EXPECT_EQ(std::string(line), c.firstLine);
    }
}

// Walks one ten-byte file through all three position sources: reading, relative seeks and absolute
// seeks. The expected text names the offset, since each digit is its own position.
TEST_P(FileReaders, ReadSeekTellSize) {
    Make("0123456789");
    EXPECT_EQ(File().Size(), 10);
    EXPECT_EQ(File().Tell(), 0);
    EXPECT_EQ(ReadAll(File(), 4), "0123");
    EXPECT_EQ(File().Tell(), 4);
    // Relative to the current position: 4 plus 2 gives 6, so the next two bytes are "67".
    EXPECT_EQ(File().Seek(2, 1), 0);
    EXPECT_EQ(ReadAll(File(), 2), "67");
    EXPECT_EQ(File().Seek(1, 0), 0);
    EXPECT_EQ(ReadAll(File(), 100), "123456789");
    EXPECT_EQ(File().Tell(), 10);
    EXPECT_EQ(ReadAll(File(), 5), "");
    EXPECT_EQ(File().Rewind(), 0);
    EXPECT_EQ(ReadAll(File(), 1), "0");
    // A negative length is an error and not an empty read. The size asked for afterwards shows
    // that the file is still usable.
    EXPECT_EQ(File().Read(nullptr, -1), -1);
    EXPECT_EQ(File().Size(), 10);
}

// Lent bytes are the ones Read would give from the same place, the position stays, and nothing is lent past the end
// (nor inside a window, past the window's end, although its parent goes on).
TEST_P(FileReaders, PeekLendsWhatReadWouldGive) {
    const std::string content = "0123456789";
    Make(content);
    const int32_t most = ReaderKinds()[GetParam()].lends;
    struct cPeekCase {
        int64_t at;
        int32_t length;
    };
    // The pairs sit around the limits for ten bytes: {8, 2} ends exactly at the end and fits, {8,
    // 3} would need byte 10 and does not. {4, 5} fits in the file but exceeds the three bytes the
    // read-ahead kind lends.
    const cPeekCase cases[] = {{0, 1}, {0, 3}, {2, 3}, {8, 2}, {9, 1}, {0, 10}, {4, 5}, {8, 3}, {10, 1}, {3, 0}, {3, -1}};
    for (const cPeekCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "at " << c.at << ", " << c.length << " bytes");
        ASSERT_EQ(File().Seek(c.at, 0), 0);
        const uint8_t* lent = File().Peek(c.length);
        // Zero and negative lengths lend nothing, even at a valid position.
        const bool fits = c.length > 0 && c.at + c.length <= int64_t(content.size());
        const bool expected = fits && (most < 0 || c.length <= most);
        ASSERT_EQ(lent != nullptr, expected);
        EXPECT_EQ(File().Tell(), c.at);
        if (lent != nullptr) {
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(lent), size_t(c.length)),
                      content.substr(size_t(c.at), size_t(c.length)));
        }
        // Peeking must not disturb the read that follows, whether or not bytes were lent. At
        // position 10 substr accepts the offset equal to the size and gives an empty string,
        // matching the end of the file.
        EXPECT_EQ(ReadAll(File(), 1), content.substr(size_t(c.at), 1));
    }
}

// GoogleTest accepts only letters, digits and underscores in these names and wants them unique,
// which binds the names in the table.
INSTANTIATE_TEST_SUITE_P(All, FileReaders, ::testing::Range(size_t(0), ReaderKinds().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) { return ReaderKinds()[info.param].name; });

// ---- Read-write files that read back what they wrote without closing ----

struct cWriterKind {
    const char* name;
    // The caller passes in parent so that it can own the file a window writes into; the other
    // kinds leave it null. Since this factory returns a value, it checks with EXPECT, as ASSERT
    // would not compile here.
    std::function<std::unique_ptr<cFileInterface>(const cTempFolder&, std::unique_ptr<cFileInterface>& parent)> make;
};

// The order of entries counts: WriteThenReadBack recognises the window by index 2. An entry
// inserted before it shifts that index and makes the mode and content checks there wrong.
const std::vector<cWriterKind>& WriterKinds() {
    static const std::vector<cWriterKind> kinds = {
        {"OperatingSystemFile",
         [](const cTempFolder& folder, std::unique_ptr<cFileInterface>&) -> std::unique_ptr<cFileInterface> {
             auto file = std::make_unique<cFileBasic>();
             EXPECT_EQ(file->OpenReadWrite(PathOf(folder / "rw")), 0);
             return file;
         }},
        {"BufferedFile",
         [](const cTempFolder& folder, std::unique_ptr<cFileInterface>&) -> std::unique_ptr<cFileInterface> {
             auto file = std::make_unique<cFileBasicBuffered>();
             EXPECT_EQ(file->OpenReadWrite(PathOf(folder / "rw")), 0);
             return file;
         }},
        {"WindowWrittenIntoFile",
         [](const cTempFolder& folder, std::unique_ptr<cFileInterface>& parent) -> std::unique_ptr<cFileInterface> {
             auto file = std::make_unique<cFileBasic>();
             EXPECT_EQ(file->OpenReadWrite(PathOf(folder / "rw")), 0);
             // Puts four bytes in front of the window, which begins at offset 4. They must still
             // be there when the test reads the file from disk at the end.
             EXPECT_EQ(file->Write("HEAD", 4), 4);
             // Ownership moves to the caller first, because the local pointer is null afterwards
             // and the window has to attach to the object through parent.
             parent = std::move(file);
             auto window = std::make_unique<cFileSubFile>();
             window->AttachWrite(parent.get(), 4);
             return window;
         }},
    };
    return kinds;
}

class FileWriters : public ::testing::TestWithParam<size_t> {};

// Runs one script of operations against each writer, without closing in between, and at last
// compares the file on disk. It shows that reads see earlier writes and that both share one
// position.
TEST_P(FileWriters, WriteThenReadBack) {
    cTempFolder folder;
    std::unique_ptr<cFileInterface> parent;
    std::unique_ptr<cFileInterface> file = WriterKinds()[GetParam()].make(folder, parent);
    // The window reports 2, the mode of a file opened for writing, although it can read back its
    // data; files opened for reading and writing report 3.
    EXPECT_EQ(file->Mode(), GetParam() == 2 ? 2 : 3);
    EXPECT_TRUE(file->IsOpen());

    // One step of the script. Which fields count depends on op; the others are left at zero or
    // empty.
    struct cStep {
        enum eOp { kWrite, kRead, kSeek, kTell, kSize } op;
        std::string bytes; // written, or expected from a read
        int64_t value;     // length read, seek offset, expected tell or size
        int32_t origin;
        int32_t result; // of Write (count) or Seek (code)
    };
    // Traced: after eleven bytes, seek to 0, read 5, skip 1 to reach 6, and a read of 100 stops at
    // 11. Seeking -5 from the end gives 6 again. "W" replaces byte 6, the read goes on from 7 to
    // 11, and "!!" extends the size to 13. No seek separates "W" from the read after it, nor that
    // read from "!!", so changing direction has to work by itself.
    const std::vector<cStep> steps = {
        {cStep::kWrite, "hello world", 0, 0, 11},
        {cStep::kTell, "", 11, 0, 0},
        {cStep::kSize, "", 11, 0, 0},
        {cStep::kSeek, "", 0, 0, 0},
        {cStep::kRead, "hello", 5, 0, 0},
        {cStep::kSeek, "", 1, 1, 0},
        {cStep::kRead, "world", 100, 0, 0},
        {cStep::kSeek, "", -5, 2, 0},
        {cStep::kRead, "wor", 3, 0, 0},
        {cStep::kSeek, "", 6, 0, 0},
        {cStep::kWrite, "W", 0, 0, 1},
        {cStep::kTell, "", 7, 0, 0},
        {cStep::kRead, "orld", 4, 0, 0},
        {cStep::kWrite, "!!", 0, 0, 2},
        {cStep::kSize, "", 13, 0, 0},
        {cStep::kSeek, "", 0, 0, 0},
        {cStep::kRead, "hello World!!", 50, 0, 0},
        {cStep::kWrite, "", 0, 0, 0},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        const cStep& s = steps[i];
        SCOPED_TRACE(i);
        switch (s.op) {
        case cStep::kWrite:
            EXPECT_EQ(file->Write(s.bytes.data(), int32_t(s.bytes.size())), s.result);
            break;
        case cStep::kRead:
            EXPECT_EQ(ReadAll(*file, int32_t(s.value)), s.bytes);
            break;
        case cStep::kSeek:
            EXPECT_EQ(file->Seek(s.value, s.origin), s.result);
            break;
        case cStep::kTell:
            EXPECT_EQ(file->Tell(), s.value);
            break;
        case cStep::kSize:
            EXPECT_EQ(file->Size(), s.value);
            break;
        }
    }
    // The file goes first, since a window still refers to its parent. Both are gone before the
    // disk is read, so buffered bytes have been written out by then.
    file.reset();
    parent.reset();
    EXPECT_EQ(ReadTestFile((folder / "rw")), std::string(GetParam() == 2 ? "HEAD" : "") + "hello World!!");
}

INSTANTIATE_TEST_SUITE_P(All, FileWriters, ::testing::Range(size_t(0), WriterKinds().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) { return WriterKinds()[info.param].name; });

// ---- Operating-system files ----

// The two operating-system implementations share their open, seek and failure behaviour.
template <class T> class OperatingSystemFile : public ::testing::Test {
protected:
    cTempFolder mFolder;
};
using OperatingSystemFileTypes = ::testing::Types<cFileBasic, cFileBasicBuffered>;
struct cOperatingSystemFileNames {
    // Goes by the type and ignores the index. Any type other than cFileBasic is called "Buffered",
    // so a third type in the list needs a branch of its own to keep the names unique.
    template <class T> static std::string GetName(int) { return std::is_same_v<T, cFileBasic> ? "Basic" : "Buffered"; }
};
TYPED_TEST_SUITE(OperatingSystemFile, OperatingSystemFileTypes, cOperatingSystemFileNames);

// Opens each target in one mode and checks result, mode, kept path and what became of the existing
// file. The missing targets leave that file alone, so its content must still be the old one.
TYPED_TEST(OperatingSystemFile, OpenModes) {
    const std::string existing = (this->mFolder / "existing");
    struct cCase {
        const char* name;
        // A pointer to the interface's member, so that one table serves both file types; it is
        // applied to a TypeParam object below.
        int32_t (cFileInterface::*open)(const cFilePath&);
        std::string target;
        int32_t result;
        int32_t mode;
        std::string contentAfter; // of the existing file after open and close
    };
    // Reading a folder needs more than the system's answer: Linux lets a directory be opened for
    // reading without an error, yet the expected result is a failed open.
    const std::vector<cCase> cases = {
        {"read an existing file", &cFileInterface::OpenRead, existing, 0, 1, "old content"},
        {"write truncates", &cFileInterface::OpenWrite, existing, 0, 2, ""},
        {"read-write keeps the content", &cFileInterface::OpenReadWrite, existing, 0, 3, "old content"},
        {"read a missing file", &cFileInterface::OpenRead, (this->mFolder / "missing"), FourCC("open"), 0,
         "old content"},
        {"read a folder", &cFileInterface::OpenRead, this->mFolder.Path(), FourCC("open"), 0, "old content"},
        {"write into a missing folder", &cFileInterface::OpenWrite, (this->mFolder / "no/such"), FourCC("open"), 0,
         "old content"},
        {"read-write into a missing folder", &cFileInterface::OpenReadWrite, (this->mFolder / "no/such"),
         FourCC("open"), 0, "old content"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew for each case, because the truncating one leaves the file empty for those
        // after it.
        WriteTestFile(existing, "old content");
        TypeParam file;
        const cFilePath path(MultiByteToWString(c.target.c_str(), 1));
        EXPECT_EQ((file.*c.open)(path), c.result);
        EXPECT_EQ(file.IsOpen(), c.result == 0);
        EXPECT_EQ(file.Mode(), c.mode);
        // The path of the latest open is kept, also when it failed.
        EXPECT_TRUE(file.Path() == path);
        // Also holds after a failed open: closing a file that is not open is no error.
        EXPECT_EQ(file.Close(), 0);
        EXPECT_EQ(file.Mode(), 0);
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(ReadTestFile(existing), c.contentAfter);
    }
}

TYPED_TEST(OperatingSystemFile, OpenCreatesMissingFiles) {
    for (auto open : {&cFileInterface::OpenWrite, &cFileInterface::OpenReadWrite}) {
        const std::string name = (this->mFolder / "new");
        // Without this the second open mode would find the file left by the first and creation
        // would go untested.
        std::filesystem::remove(name);
        TypeParam file;
        ASSERT_EQ((file.*open)(PathOf(this->mFolder / "new")), 0);
        EXPECT_EQ(file.Write("abc", 3), 3);
        EXPECT_EQ(file.Close(), 0);
        EXPECT_EQ(ReadTestFile(name), "abc");
        struct stat status;
        ASSERT_EQ(stat(name.c_str(), &status), 0);
        // 0111 selects the execute bits of owner, group and others, and none may be set.
        EXPECT_EQ(status.st_mode & 0111, 0u) << "a data file is never made executable";
    }
}

TYPED_TEST(OperatingSystemFile, FailedSeeksAreReported) {
    WriteTestFile((this->mFolder / "f"), "0123456789");
    TypeParam file;
    ASSERT_EQ(file.OpenRead(PathOf(this->mFolder / "f")), 0);
    ASSERT_EQ(file.Seek(4, 0), 0);
    struct cCase {
        int64_t offset;
        int32_t origin;
        int32_t result;
        int64_t tellAfter;
    };
    // From position 4 in ten bytes, -5 relative and -11 from the end both lead to -1 and are
    // refused, with the position left at 4. Moving past the end is allowed, as {20, 0} shows. Here
    // an offset from the end is added to the size: -10 gives 0.
    const std::vector<cCase> cases = {
        {-1, 0, FourCC("seek"), 4},
        {-5, 1, FourCC("seek"), 4},
        {-11, 2, FourCC("seek"), 4},
        {0, 3, FourCC("case"), 4},
        {0, -1, FourCC("case"), 4},
        {-4, 1, 0, 0},
        {-10, 2, 0, 0},
        {20, 0, 0, 20},
        {0, 2, 0, 10},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << "," << c.origin);
        EXPECT_EQ(file.Seek(c.offset, c.origin), c.result);
        EXPECT_EQ(file.Tell(), c.tellAfter);
        // Only a successful seek has moved the file; after a failed one the next case relies on
        // the position still being 4.
        if (c.result == 0) {
            EXPECT_EQ(file.Seek(4, 0), 0);
        }
    }
    EXPECT_EQ(file.Close(), 0);
    // From here on the file is closed, and each call has to report that by its own failure value:
    // a code for seeks, -1 for the others.
    EXPECT_EQ(file.Seek(0, 0), FourCC("seek"));
    EXPECT_EQ(file.Rewind(), FourCC("seek"));
    EXPECT_EQ(file.Tell(), -1);
    EXPECT_EQ(file.Size(), -1);
    char byte;
    EXPECT_EQ(file.Read(&byte, 1), -1);
    EXPECT_EQ(file.Write(&byte, 1), -1);
}

TYPED_TEST(OperatingSystemFile, CloseDeletesMarkedFile) {
    const std::string name = (this->mFolder / "marked");
    WriteTestFile(name, "x");
    {
        TypeParam file;
        ASSERT_EQ(file.OpenRead(PathOf(this->mFolder / "marked")), 0);
        file.SetDeleteOnClose();
        EXPECT_EQ(file.Close(), 0);
        EXPECT_FALSE(DiskEntryExists(name));
        // Reopened after Close, the file is still marked: nothing clears the flag.
        WriteTestFile(name, "y");
        ASSERT_EQ(file.OpenRead(PathOf(this->mFolder / "marked")), 0);
        EXPECT_EQ(file.Close(), 0);
        EXPECT_FALSE(DiskEntryExists(name));
    }
    // A failed open holds the path, but its Close deletes nothing.
    {
        TypeParam file;
        // Opening the folder itself fails while the path still names something that exists. The
        // folder is empty by now, so a removal by path could succeed and the check below would
        // notice it.
        EXPECT_EQ(file.OpenRead(PathOf(this->mFolder.Path())), FourCC("open"));
        file.SetDeleteOnClose();
        EXPECT_EQ(file.Close(), 0);
        EXPECT_TRUE(DiskEntryExists(this->mFolder.Path()));
    }
}

// Opening again must first give up the descriptor held so far. The count is taken with one file
// open, so a successful reopen leaves it equal.
TYPED_TEST(OperatingSystemFile, ReopeningDoesNotLeakTheHandle) {
    WriteTestFile((this->mFolder / "a"), "a");
    WriteTestFile((this->mFolder / "b"), "b");
    TypeParam file;
    ASSERT_EQ(file.OpenRead(PathOf(this->mFolder / "a")), 0);
    const int32_t before = OpenDescriptorCount();
    ASSERT_EQ(file.OpenRead(PathOf(this->mFolder / "b")), 0);
    EXPECT_EQ(OpenDescriptorCount(), before);
    char byte = 0;
    // Confirms that the equal count comes from a real change of file: the byte is from "b", not
    // from "a".
    EXPECT_EQ(file.Read(&byte, 1), 1);
    EXPECT_EQ(byte, 'b');
    EXPECT_EQ(file.OpenRead(PathOf(this->mFolder / "missing")), FourCC("open"));
    // One less than before: the old file is closed even when the new one cannot be opened, so a
    // failed reopen leaves the object closed and not on its previous file.
    EXPECT_EQ(OpenDescriptorCount(), before - 1);
    EXPECT_FALSE(file.IsOpen());
}

// The read-ahead file against the plain one on the same files: every read, seek, position, size and line of a long
// random walk (short and long reads, reads across and past the end, seeks inside and outside the window, before the
// start and far past the end, unknown origins) answers the same, for windows from one byte to larger than the file.
TEST(FileBasicReadAhead, AnswersAsThePlainFileDoes) {
    cTempFolder folder;
    // A fixed seed makes the walk repeatable, so a step number in a failure message can be reached
    // again with the same C library. Adding or removing a rand call changes everything drawn after
    // it.
    std::srand(7);
    // 70001 is no multiple of 7, 64 or 4096, so the last window there is partly filled; 4096 is a
    // multiple of 64 and of itself, so its end falls on a window's edge.
    const size_t sizes[] = {0, 1, 5, 100, 4096, 70001};
    for (const size_t size : sizes) {
        std::string content(size, '\0');
        for (char& c : content) {
            // About one byte in seven is a line feed, so the line reads below meet short lines as
            // well as ones longer than their buffer.
            c = std::rand() % 7 == 0 ? '\n' : char('a' + std::rand() % 26);
        }
        WriteTestFile(folder / "content", content);
        for (const int32_t window : {1, 7, 64, 4096, 100000}) {
            SCOPED_TRACE(::testing::Message() << "size " << size << ", window " << window);
            cFileBasic plain;
            cFileBasicReadAhead ahead(window);
            ASSERT_EQ(plain.OpenRead(PathOf(folder / "content")), 0);
            ASSERT_EQ(ahead.OpenRead(PathOf(folder / "content")), 0);
            EXPECT_EQ(ahead.Mode(), plain.Mode());
            // Two to the power of 62 is far past any end, yet adding a position to it still fits
            // in 64 bits. INT64_MAX in the offsets below does not leave that room.
            const int64_t far = int64_t(1) << 62;
            for (int step = 0; step < 400; ++step) {
                const int what = std::rand() % 6;
                // Twenty more than the size, which keeps the modulo operations valid for the empty
                // file and lets positions and lengths reach beyond the end.
                const int64_t span = int64_t(size) + 20;
                if (what <= 1) {
                    // Either 0 to 8 bytes, or anything up to twice the span: for a file of 5 bytes
                    // that is 0 to 50.
                    const int32_t length = what == 0 ? std::rand() % 9 : std::rand() % int32_t(2 * span + 1);
                    // Both buffers start out the same with a letter the content never holds, so
                    // comparing them whole also covers the bytes behind the returned count.
                    std::string a(size_t(length), 'X');
                    std::string b(size_t(length), 'X');
                    ASSERT_EQ(ahead.Read(a.data(), length), plain.Read(b.data(), length)) << step;
                    ASSERT_EQ(a, b) << step;
                } else if (what == 2) {
                    // One draw in four takes an origin from -1 to 3, where -1 and 3 are unknown;
                    // the others stay with 0 to 2.
                    const int32_t origin = std::rand() % 4 == 0 ? std::rand() % 5 - 1 : std::rand() % 3;
                    const int64_t offsets[] = {std::rand() % span - 10, -span, far, -far, INT64_MAX, INT64_MIN};
                    // Three times in four this is index 0, an offset from -10 to 9 past the size.
                    // The rest pick any of the six, so extreme values turn up without dominating
                    // the walk.
                    const int64_t offset = offsets[std::rand() % 4 == 0 ? std::rand() % 6 : 0];
                    ASSERT_EQ(ahead.Seek(offset, origin), plain.Seek(offset, origin))
                        << step << ": " << offset << " from " << origin;
                } else if (what == 3) {
                    char a[12];
                    char b[12];
                    const int32_t capacity = std::rand() % 12;
                    ASSERT_EQ(ahead.ReadLine(a, capacity), plain.ReadLine(b, capacity)) << step;
                    // With capacity 0 the line reader leaves the buffer untouched, so both arrays
                    // may be uninitialised and must not be compared.
                    if (capacity > 0) {
                        ASSERT_STREQ(a, b) << step;
                    }
                } else if (what == 4) {
                    ASSERT_EQ(ahead.Size(), plain.Size()) << step;
                } else {
                    ASSERT_EQ(ahead.Rewind(), plain.Rewind()) << step;
                }
                // Checked after each step, so a difference is caught where it arises and not
                // several operations later.
                ASSERT_EQ(ahead.Tell(), plain.Tell()) << step;
            }
            EXPECT_EQ(ahead.Read(nullptr, -1), plain.Read(nullptr, -1));
            // The comparison goes on after Close: a closed read-ahead file must refuse in the same
            // way as a closed plain one.
            EXPECT_EQ(ahead.Close(), plain.Close());
            EXPECT_EQ(ahead.Tell(), plain.Tell());
            EXPECT_EQ(ahead.Size(), plain.Size());
            EXPECT_EQ(ahead.Seek(0, 0), plain.Seek(0, 0));
            char byte = 0;
            EXPECT_EQ(ahead.Read(&byte, 1), plain.Read(&byte, 1));
            EXPECT_EQ(ahead.Mode(), plain.Mode());
        }
    }
    cFileBasicReadAhead ahead;
    EXPECT_EQ(ahead.OpenRead(PathOf(folder / "missing")), FourCC("open"));
    EXPECT_FALSE(ahead.IsOpen());
    // This class only reads: opening for writing is answered as not implemented, even though the
    // file exists.
    EXPECT_EQ(ahead.OpenWrite(PathOf(folder / "content")), FourCC("!IMP"));
    EXPECT_EQ(ahead.Write("x", 1), -1);
}

// In cFileBasic the mark takes effect in Close alone. Letting the object go out of scope leaves
// the file on disk; the buffered class behaves differently, as the next test shows.
TEST(FileBasic, DestructionWithoutCloseKeepsMarkedFile) {
    cTempFolder folder;
    WriteTestFile((folder / "kept"), "x");
    {
        cFileBasic file;
        ASSERT_EQ(file.OpenRead(PathOf(folder / "kept")), 0);
        file.SetDeleteOnClose();
    }
    EXPECT_TRUE(DiskEntryExists((folder / "kept")));
}

// The destructor of the buffered class does the work of Close, including the deletion, so a marked
// file is lost without an explicit call.
TEST(FileBasicBuffered, DestructionDeletesMarkedFile) {
    cTempFolder folder;
    WriteTestFile((folder / "gone"), "x");
    {
        cFileBasicBuffered file;
        ASSERT_EQ(file.OpenRead(PathOf(folder / "gone")), 0);
        file.SetDeleteOnClose();
    }
    EXPECT_FALSE(DiskEntryExists((folder / "gone")));
}

// This class answers ReadLine in its own way, unlike the readers in ReaderKinds(): carriage
// returns are kept, and a zero byte costs the rest of its line.
TEST(FileBasicBuffered, LineReaderKeepsCarriageReturns) {
    cTempFolder folder;
    // In "ab\0cd\nef" the whole first line is consumed but only "ab" is returned, so the next call
    // gives "ef". The shared reader would have continued with "cd".
    const std::vector<cLineCase> cases = {
        {"carriage return and line feed stay", "ab\r\ncd\n", 100, {"ab\r\n", "cd\n"}},
        {"the rest of a long line comes with the next call", "abcdef\n", 4, {"abc", "def", "\n"}},
        {"a zero byte cuts the text short", std::string("ab\0cd\nef", 8), 100, {"ab", "ef"}},
        {"a lone carriage return does not end the line", "a\rb\n", 100, {"a\rb\n"}},
    };
    for (const cLineCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteTestFile((folder / "lines"), c.content);
        cFileBasicBuffered file;
        ASSERT_EQ(file.OpenRead(PathOf(folder / "lines")), 0);
        std::vector<std::string> got;
        char buffer[128];
        while (int32_t n = file.ReadLine(buffer, c.capacity)) {
            got.emplace_back(buffer, size_t(n));
        }
        EXPECT_EQ(got, c.lines);
    }
    // A file that was never opened gives 0 and still terminates the buffer, so the caller can use
    // it as an empty string.
    cFileBasicBuffered closed;
    char buffer[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(closed.ReadLine(buffer, 4), 0);
    EXPECT_EQ(buffer[0], '\0');
}

// Every write is checked: a full device is reported, never taken for success.
TEST(FileBasic, WriteToFullDeviceFails) {
    cFileBasic file;
    // This Linux device opens normally and then fails writes with "no space left", which gives a
    // write error without filling a disk.
    ASSERT_EQ(file.OpenWrite(cFilePath(u"/dev/full")), 0);
    EXPECT_EQ(file.Write("abc", 3), -1);
    EXPECT_EQ(file.WriteString(cWString(u"text"), true), -1);
    // Writing nothing succeeds even here, since no byte had to be stored.
    EXPECT_EQ(file.Write("", 0), 0);
    EXPECT_EQ(file.Close(), 0);
}

TEST(FileBasicBuffered, CloseReportsDataThatCouldNotBeWritten) {
    cFileBasicBuffered file;
    ASSERT_EQ(file.OpenWrite(cFilePath(u"/dev/full")), 0);
    // The stream takes the bytes into its buffer; they are lost when it is written out.
    EXPECT_EQ(file.Write("abc", 3), 3);
    // Close is the first chance to learn of the loss, so a caller that ignores its result takes
    // the data for saved. The file counts as closed all the same.
    EXPECT_EQ(file.Close(), FourCC("writ"));
    EXPECT_FALSE(file.IsOpen());
}

// ---- Strings ----

TEST(FileWriteString, WritesNarrowBytesWithoutTerminator) {
    struct cCase {
        std::u16string text;
        bool utf8;
        std::string bytes;
    };
    // Some literals are split before 'e' because a hexadecimal escape takes in every hex digit
    // that follows, and \x9Fe would be read as one number. U+1F600 takes two UTF-16 units and has
    // to come out as a single four-byte sequence, not as two separate ones.
    const std::vector<cCase> cases = {
        {u"key=value", true, "key=value"},
        {u"Gr\u00F6\u00DFe \u20AC", true,
         "Gr\xC3\xB6\xC3\x9F"
         "e \xE2\x82\xAC"},
        {u"Gr\u00F6\u00DFe \u20AC", false,
         "Gr\xC3\xB6\xC3\x9F"
         "e \xE2\x82\xAC"}, // the ANSI code page is UTF-8
        {u"\U0001F600", true, "\xF0\x9F\x98\x80"},
        {u"line\n", true, "line\n"},
        {u"", true, ""},
    };
    for (const cCase& c : cases) {
        cFileMemory file;
        EXPECT_EQ(file.WriteString(cWString(c.text.c_str()), c.utf8), int32_t(c.bytes.size()));
        EXPECT_EQ(file.Size(), int64_t(c.bytes.size()));
        // GetData has nothing to give before a Close, so the file is closed before its bytes are
        // compared.
        ASSERT_EQ(file.Close(), 0);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.GetData()), c.bytes.size()), c.bytes);
    }
}

// ---- Memory files ----

std::string PatternText(size_t size, char seed) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        // With seed 'a' the text runs from 'a' to 'w' and starts over. A period of 23 has no
        // factor in common with a power of two, so data shifted by such a distance does not look
        // right by accident.
        s[i] = char(seed + i % 23);
    }
    return s;
}

// Bytes 0 to 99 and 20000 to 20009 are written and the gap is skipped by a seek. Both ways out,
// CopyTo from the pages and the block made by Close, must show the gap as zeros.
TEST(FileMemory, SparseWritesFlattenWithZeros) {
    cFileMemory file;
    EXPECT_EQ(file.Mode(), 2);
    EXPECT_TRUE(file.IsOpen());
    EXPECT_EQ(file.GetData(), nullptr);
    const std::string head = PatternText(100, 'a');
    const std::string tail = PatternText(10, 'A');
    EXPECT_EQ(file.Write(head.data(), 100), 100);
    ASSERT_EQ(file.Seek(20000, 0), 0);
    EXPECT_EQ(file.Write(tail.data(), 10), 10);
    EXPECT_EQ(file.Size(), 20010);

    // Before Close the bytes come out of the pages.
    std::string copy(20010, 'x');
    ASSERT_EQ(file.CopyTo(copy.data(), 20010), 0);
    std::string small(50, 'x');
    // Copies from the start of the file whatever the position is, and may be asked for less than
    // the whole. The position checked below has not moved.
    ASSERT_EQ(file.CopyTo(small.data(), 50), 0);
    EXPECT_EQ(small, head.substr(0, 50));
    EXPECT_EQ(file.Tell(), 20010);
    char byte;
    EXPECT_EQ(file.Read(&byte, 1), 0) << "nothing to read before the first Close";

    ASSERT_EQ(file.Close(), 0);
    EXPECT_EQ(file.Tell(), 20010);
    const auto* data = reinterpret_cast<const char*>(file.GetData());
    ASSERT_NE(data, nullptr);
    // Close adds kBlockSlack bytes behind the data, and they must be zero as well; Size does not
    // count them.
    std::string expected(20010 + cFileMemory::kBlockSlack, '\0');
    expected.replace(0, 100, head);
    expected.replace(20000, 10, tail);
    EXPECT_EQ(std::string(data, expected.size()), expected);
    EXPECT_EQ(copy, expected.substr(0, 20010));
    // Close has turned the pages into the block, so there are none left to copy from.
    EXPECT_EQ(file.CopyTo(copy.data(), 10), FourCC("clsd"));

    // Reading now works on the block.
    ASSERT_EQ(file.Seek(19998, 0), 0);
    EXPECT_EQ(ReadAll(file, 100), std::string(2, '\0') + tail);
}

// CopyTo works on pages only. A new file has none yet and a file over a caller's buffer does not
// use them, so both get the same code.
TEST(FileMemory, CopyToWithoutPages) {
    cFileMemory file;
    char buffer[4];
    EXPECT_EQ(file.CopyTo(buffer, 4), FourCC("clsd"));
    const char data[] = "abc";
    cFileMemory reader(data, 3);
    EXPECT_EQ(reader.CopyTo(buffer, 4), FourCC("clsd"));
}

// Without a write since the last Close, another Close must not build a new block, so a pointer
// obtained from GetData stays the same.
TEST(FileMemory, CloseWithNothingNewKeepsTheBlock) {
    cFileMemory file;
    ASSERT_EQ(file.Close(), 0);
    const uint8_t* empty = file.GetData();
    ASSERT_NE(empty, nullptr) << "a first Close gives even an empty file a block";
    EXPECT_EQ(file.Size(), 0);
    EXPECT_EQ(file.Write("abc", 3), 3);
    ASSERT_EQ(file.Close(), 0);
    const uint8_t* block = file.GetData();
    ASSERT_EQ(file.Close(), 0);
    EXPECT_EQ(file.GetData(), block);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block), 3), "abc");
}

// Close builds the new block from the pages written since the last one and does not merge in the
// old block. The size stays 6, only bytes 2 and 3 were written, and the other four become zero, so
// a caller who wants to keep them has to write them again.
TEST(FileMemory, WritingAfterCloseReplacesTheBlock) {
    cFileMemory file;
    EXPECT_EQ(file.Write("abcdef", 6), 6);
    ASSERT_EQ(file.Close(), 0);
    ASSERT_EQ(file.Seek(2, 0), 0);
    EXPECT_EQ(file.Write("XY", 2), 2);
    // Until the next Close, reading still sees the previous block.
    ASSERT_EQ(file.Seek(0, 0), 0);
    EXPECT_EQ(ReadAll(file, 6), "abcdef");
    ASSERT_EQ(file.Close(), 0);
    ASSERT_EQ(file.Seek(0, 0), 0);
    EXPECT_EQ(ReadAll(file, 6), std::string("\0\0XY\0\0", 6)) << "only what was written since counts";
}

// A taken block is the file's content as a write and a Close would leave it: read back, kept by Close, its slack
// zeroed, freed with the file (the sanitizer build reports a leak or a double free). A file that already holds
// bytes, pages or a block, or a caller's buffer, refuses and leaves the block to the caller.
TEST(FileMemory, TakesABlockOnlyWhenEmpty) {
    // Uses malloc because the file that takes the block also frees it. The slack is filled with
    // 0xEE, so the zeros found there later must come from the file.
    auto makeBlock = [](const char* text, int64_t size) {
        auto* block = static_cast<uint8_t*>(std::malloc(size_t(size) + cFileMemory::kBlockSlack));
        std::memset(block, 0xEE, size_t(size) + cFileMemory::kBlockSlack);
        std::memcpy(block, text, size_t(size));
        return block;
    };
    cFileMemory file;
    uint8_t* block = makeBlock("coded", 5);
    ASSERT_TRUE(file.TakeBlock(block, 5));
    EXPECT_EQ(file.Size(), 5);
    // The position is after the data, as it would be after writing the five bytes, so reading
    // needs a Seek first.
    EXPECT_EQ(file.Tell(), 5);
    ASSERT_EQ(file.Close(), 0);
    EXPECT_EQ(file.GetData(), block) << "Close keeps the taken block";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.GetData()), 5 + cFileMemory::kBlockSlack),
              "coded" + std::string(cFileMemory::kBlockSlack, '\0'));
    ASSERT_EQ(file.Seek(1, 0), 0);
    EXPECT_EQ(ReadAll(file, 10), "oded");

    struct cRefusal {
        const char* name;
        std::function<void(cFileMemory&)> prepare;
    };
    const char caller[] = "abc";
    // A moved position alone is enough for a refusal: seeking to 3 in an empty file leaves it
    // without bytes but no longer at the start.
    const cRefusal refusals[] = {
        {"pages written", [](cFileMemory& f) { f.Write("x", 1); }},
        {"a closed block", [](cFileMemory& f) { f.Close(); }},
        {"moved on", [](cFileMemory& f) { f.Seek(3, 0); }},
        {"a caller's buffer", [&](cFileMemory& f) { f.AttachBuffer(caller, 3); }},
    };
    for (const cRefusal& refusal : refusals) {
        cFileMemory other;
        refusal.prepare(other);
        uint8_t* kept = makeBlock("zz", 2);
        EXPECT_FALSE(other.TakeBlock(kept, 2)) << refusal.name;
        EXPECT_NE(other.GetData(), kept) << refusal.name;
        // A refused block still belongs to the caller. Leaving this out would leak it, and freeing
        // a block that was accepted would free it twice.
        std::free(kept);
    }
    cFileMemory empty;
    EXPECT_FALSE(empty.TakeBlock(nullptr, 0));
    // Has room for the slack only. The two sizes below are impossible, so they must be refused on
    // the number alone, before the block is touched.
    uint8_t* large = makeBlock("", 0);
    EXPECT_FALSE(empty.TakeBlock(large, cFileMemory::kMaxSize + 1));
    EXPECT_FALSE(empty.TakeBlock(large, -1));
    std::free(large);
}

TEST(FileMemory, ReadsStayInsideTheBlock) {
    cFileMemory file;
    EXPECT_EQ(file.Write("0123456789", 10), 10);
    ASSERT_EQ(file.Close(), 0);
    // The size grows past the block; reading must not run past it.
    ASSERT_EQ(file.Seek(5000, 0), 0);
    EXPECT_EQ(file.Write("z", 1), 1);
    EXPECT_EQ(file.Size(), 5001);
    ASSERT_EQ(file.Seek(0, 0), 0);
    std::string buffer(6000, 'x');
    // Size says 5001 because of the later write, but the block still holds the ten bytes of the
    // last Close, and these limit the read.
    EXPECT_EQ(file.Read(buffer.data(), 6000), 10);
}

TEST(FileMemory, SeekTable) {
    struct cCase {
        int64_t offset;
        int32_t origin;
        int32_t result;
        int64_t position;
    };
    // Starting from 4 in ten bytes: {4, 2} gives 10 - 4 = 6 and {-5, 2} gives 15, the opposite
    // sign to the operating-system files. {11, 2} would give -1 and fails. The INT64 cases
    // overflow when added to 4 or subtracted from 10, and must be reported, not wrapped into a
    // valid position.
    const std::vector<cCase> cases = {
        {3, 0, 0, 3},
        {2, 1, 0, 6},
        {-4, 1, 0, 0},
        {0, 2, 0, 10},
        {4, 2, 0, 6}, // from the end the offset is subtracted
        {-5, 2, 0, 15},
        {100, 0, 0, 100},
        {-1, 0, FourCC("seek"), 4},
        {-5, 1, FourCC("seek"), 4},
        {11, 2, FourCC("seek"), 4},
        {INT64_MAX, 1, FourCC("seek"), 4},
        {INT64_MIN, 2, FourCC("seek"), 4},
        {1, 3, FourCC("case"), 4},
    };
    const char data[] = "0123456789";
    cFileMemory file(data, 10);
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << "," << c.origin);
        // Back to 4 each time, since the cases that succeed have moved the file.
        ASSERT_EQ(file.Seek(4, 0), 0);
        EXPECT_EQ(file.Seek(c.offset, c.origin), c.result);
        EXPECT_EQ(file.Tell(), c.position);
    }
}

// The file works directly on the caller's bytes, as the equal addresses show, and Close changes
// nothing. The buffer therefore has to outlive the file or the next AttachBuffer.
TEST(FileMemory, CallerBuffer) {
    const char first[] = "first";
    const char second[] = "second buffer";
    cFileMemory file(first, 5);
    EXPECT_EQ(file.Mode(), 1);
    EXPECT_EQ(file.GetData(), reinterpret_cast<const uint8_t*>(first));
    EXPECT_EQ(file.Close(), 0);
    EXPECT_EQ(file.GetData(), reinterpret_cast<const uint8_t*>(first));
    EXPECT_EQ(ReadAll(file, 3), "fir");
    file.AttachBuffer(second, 13);
    // Attaching starts afresh: the position was 3 from the read before and goes back to 0.
    EXPECT_EQ(file.Tell(), 0);
    EXPECT_EQ(file.Size(), 13);
    EXPECT_EQ(ReadAll(file, 100), "second buffer");

    // A file that owned a block gives it up when it is attached to a caller's buffer (no leak under ASan).
    cFileMemory owner;
    EXPECT_EQ(owner.Write("abc", 3), 3);
    ASSERT_EQ(owner.Close(), 0);
    // Now the file holds a block and new pages at once, so attaching has to release both.
    EXPECT_EQ(owner.Write("def", 3), 3);
    owner.AttachBuffer(first, 5);
    EXPECT_EQ(owner.Mode(), 1);
    EXPECT_EQ(ReadAll(owner, 10), "first");
}

TEST(FileMemory, WritesAreCutAtTheSizeLimit) {
    cFileMemory file;
    // Two bytes below the limit, so of the six offered only "ab" is accepted. The short count is
    // the only sign of it, as no error code is given.
    ASSERT_EQ(file.Seek(cFileMemory::kMaxSize - 2, 0), 0);
    EXPECT_EQ(file.Write("abcdef", 6), 2);
    EXPECT_EQ(file.Size(), cFileMemory::kMaxSize);
    EXPECT_EQ(file.Write("x", 1), 0);
    // A seek beyond the limit is accepted; it is the write that stores nothing and returns 0. A
    // negative length, by contrast, is an error.
    ASSERT_EQ(file.Seek(INT64_MAX, 0), 0);
    EXPECT_EQ(file.Write("x", 1), 0);
    EXPECT_EQ(file.Write("x", -1), -1);
}

// The allocator hook fails every request at or above a threshold.
size_t gFailFrom = SIZE_MAX;
// Requests that pass come from malloc. A threshold of 1 refuses everything but zero bytes,
// kPageSize + 1 lets single pages through and stops larger blocks, and SIZE_MAX in effect refuses
// nothing.
void* FailingAllocator(size_t size) {
    return size >= gFailFrom ? nullptr : std::malloc(size);
}

class FileMemoryOutOfMemory : public ::testing::Test {
protected:
    void SetUp() override { mPrevious = nInternal::SetFileMemoryAllocatorForTesting(FailingAllocator); }
    // The hook and the threshold are both global, so leaving either one changed would make memory
    // files fail in later tests.
    void TearDown() override {
        nInternal::SetFileMemoryAllocatorForTesting(mPrevious);
        gFailFrom = SIZE_MAX;
    }
    nInternal::tFileBlockAllocator mPrevious = nullptr;
};

// A Close that cannot get its block must lose nothing: the pages stay, so the caller can still
// copy the data out or close again when memory is available.
TEST_F(FileMemoryOutOfMemory, CloseKeepsPagesAndReports) {
    cFileMemory file;
    const std::string data = PatternText(20000, 'a');
    ASSERT_EQ(file.Write(data.data(), 20000), 20000);
    gFailFrom = cFileMemory::kPageSize + 1; // pages still come, the contiguous block does not
    EXPECT_EQ(file.Close(), FourCC("aloc"));
    EXPECT_EQ(file.GetData(), nullptr);
    std::string copy(20000, 'x');
    ASSERT_EQ(file.CopyTo(copy.data(), 20000), 0) << "the pages are kept";
    EXPECT_EQ(copy, data);

    gFailFrom = SIZE_MAX;
    // Succeeds without any new write, from the pages kept by the failed attempt.
    ASSERT_EQ(file.Close(), 0);
    ASSERT_NE(file.GetData(), nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.GetData()), 20000), data);

    // A failure after an earlier Close keeps the earlier block as well.
    const uint8_t* earlier = file.GetData();
    ASSERT_EQ(file.Seek(0, 0), 0);
    ASSERT_EQ(file.Write("NEW", 3), 3);
    gFailFrom = cFileMemory::kPageSize + 1;
    EXPECT_EQ(file.Close(), FourCC("aloc"));
    EXPECT_EQ(file.GetData(), earlier);
    ASSERT_EQ(file.Seek(0, 0), 0);
    // Reading still goes to the earlier block, so it shows its first three bytes and not "NEW",
    // which waits in the pages.
    EXPECT_EQ(ReadAll(file, 3), data.substr(0, 3));
}

TEST_F(FileMemoryOutOfMemory, WriteStopsWhereNoPageCanBeHad) {
    cFileMemory file;
    const std::string data = PatternText(3 * cFileMemory::kPageSize, 'a');
    // Uses the first page in full and 100 bytes of the second, so two pages exist before
    // allocation is made to fail.
    ASSERT_EQ(file.Write(data.data(), cFileMemory::kPageSize + 100), cFileMemory::kPageSize + 100);
    gFailFrom = 1;
    // The second page exists, the third cannot be made.
    EXPECT_EQ(file.Write(data.data(), 2 * cFileMemory::kPageSize), cFileMemory::kPageSize - 100);
    EXPECT_EQ(file.Size(), 2 * cFileMemory::kPageSize);
    EXPECT_EQ(file.Tell(), 2 * cFileMemory::kPageSize);
}

// ---- Windows onto another file ----

class FileSubFile : public ::testing::Test {
protected:
    // The parent uses the array's address, so mBytes is declared before it. The 26 leaves out the
    // terminator. Each letter gives away its offset: 'a' is 0 and 'f' is 5.
    FileSubFile() : mParent(mBytes, 26) {}
    const char mBytes[27] = "abcdefghijklmnopqrstuvwxyz";
    cFileMemory mParent;
};

TEST_F(FileSubFile, ReadsAreClampedToTheWindow) {
    cFileSubFile window;
    EXPECT_FALSE(window.IsOpen());
    // Covers the parent's bytes 5 to 14, 'f' to 'o'. A read of 20 gets these ten, and the next one
    // gets 0, although the parent has more.
    EXPECT_EQ(window.AttachRead(&mParent, 5, 10), 0);
    EXPECT_EQ(window.Mode(), 1);
    EXPECT_EQ(window.Size(), 10);
    std::string buffer(20, 'x');
    EXPECT_EQ(window.Read(buffer.data(), 20), 10);
    EXPECT_EQ(buffer.substr(0, 10), "fghijklmno");
    EXPECT_EQ(window.Read(buffer.data(), 20), 0);
}

TEST_F(FileSubFile, SeekTable) {
    struct cCase {
        int64_t from;
        int64_t offset;
        int32_t origin;
        int32_t result;
        int64_t position;
    };
    // A target outside the window is reported but the position still moves, to the nearer edge; a
    // memory file would stay where it was. From the end, -2 gives 10 - 2 = 8 and 1 gives 11, which
    // becomes 10 with "aeof". 4 plus INT64_MAX does not fit in 64 bits and must end at the far
    // edge as well.
    const std::vector<cCase> cases = {
        {0, 10, 0, 0, 10},
        {0, 11, 0, FourCC("aeof"), 10},
        {0, -1, 1, FourCC("bsof"), 0},
        {4, 3, 1, 0, 7},
        {4, -2, 2, 0, 8},
        {4, 1, 2, FourCC("aeof"), 10},
        {4, -11, 2, FourCC("bsof"), 0},
        {4, 2, 9, 0, 0}, // an unknown origin goes to the start
        {4, INT64_MAX, 1, FourCC("aeof"), 10},
        {4, INT64_MIN, 2, FourCC("bsof"), 0},
    };
    cFileSubFile window;
    window.AttachRead(&mParent, 5, 10);
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << "," << c.offset << "," << c.origin);
        ASSERT_EQ(window.Seek(c.from, 0), 0);
        EXPECT_EQ(window.Seek(c.offset, c.origin), c.result);
        EXPECT_EQ(window.Tell(), c.position);
    }
    ASSERT_EQ(window.Seek(8, 0), 0);
    // Window position 8 is the parent's byte 13, so "no" are the last two bytes inside.
    EXPECT_EQ(ReadAll(window, 5), "no");
}

TEST_F(FileSubFile, ParentPositionRestoredOrLeftAfterTheData) {
    ASSERT_EQ(mParent.Seek(20, 0), 0);
    cFileSubFile shared;
    // With true, a read puts the parent back at 20, so others can go on using it. With false, the
    // parent stays behind the last byte read: 2 + 3 = 5.
    shared.AttachRead(&mParent, 2, 6, true);
    EXPECT_EQ(ReadAll(shared, 3), "cde");
    EXPECT_EQ(mParent.Tell(), 20);

    cFileSubFile sequential;
    sequential.AttachRead(&mParent, 2, 6, false);
    EXPECT_EQ(ReadAll(sequential, 3), "cde");
    EXPECT_EQ(mParent.Tell(), 5);
}

// The window starts at 7 in a ten-byte parent and writes 300 bytes, growing it to 307. While the
// window lives, restore decides where the parent stands; once it is destroyed the parent is behind
// the data in both cases.
TEST_F(FileSubFile, WritingWindowLeavesParentAfterItsData) {
    cTempFolder folder;
    cFileBasic parent;
    ASSERT_EQ(parent.OpenReadWrite(PathOf(folder / "parent")), 0);
    ASSERT_EQ(parent.Write("0123456789", 10), 10);
    const std::string data = PatternText(300, 'a');
    for (bool restore : {true, false}) {
        SCOPED_TRACE(restore);
        ASSERT_EQ(parent.Seek(2, 0), 0);
        {
            cFileSubFile window;
            EXPECT_EQ(window.AttachWrite(&parent, 7, restore), 0);
            EXPECT_EQ(window.Mode(), 2);
            EXPECT_EQ(window.Write(data.data(), 100), 100);
            EXPECT_EQ(window.Write(data.data() + 100, 200), 200);
            EXPECT_EQ(window.Size(), 300);
            EXPECT_EQ(parent.Tell(), restore ? 2 : 307);
            ASSERT_EQ(window.Seek(0, 0), 0);
            EXPECT_EQ(ReadAll(window, 400), data);
        }
        // With restore the parent stood at 2 until the window was destroyed, so the move to 307
        // comes from the destructor.
        EXPECT_EQ(parent.Tell(), 307);
    }
    // The second pass wrote over the same range, so the size did not grow again.
    EXPECT_EQ(parent.Size(), 307);

    // Closing or detaching forgets the parent without moving it.
    for (bool detach : {true, false}) {
        ASSERT_EQ(parent.Seek(1, 0), 0);
        cFileSubFile window;
        window.AttachWrite(&parent, 7);
        EXPECT_EQ(window.Write("abc", 3), 3);
        // Detach returns the not-implemented code even though it does let go of the parent, so its
        // result cannot be used to tell whether it worked.
        EXPECT_EQ(detach ? window.Detach() : window.Close(), detach ? FourCC("!IMP") : 0);
        EXPECT_FALSE(window.IsOpen());
        EXPECT_EQ(window.Mode(), 0);
        char byte;
        EXPECT_EQ(window.Read(&byte, 1), -1);
        EXPECT_EQ(window.Write(&byte, 1), -1);
    }
    // The parent kept the position set before the write. The destructor of a window that has
    // already let go does not move it, unlike above.
    EXPECT_EQ(parent.Tell(), 1);
}

// A window gets its bytes from a parent and has no path to open, so each open is refused whatever
// the path.
TEST_F(FileSubFile, OpensAreNotImplemented) {
    cFileSubFile window;
    const cFilePath path(u"/tmp/x");
    EXPECT_EQ(window.OpenRead(path), FourCC("!IMP"));
    EXPECT_EQ(window.OpenWrite(path), FourCC("!IMP"));
    EXPECT_EQ(window.OpenReadWrite(path), FourCC("!IMP"));
    EXPECT_EQ(window.Detach(), FourCC("!IMP"));
}

TEST_F(FileSubFile, ParentThatCannotBePositioned) {
    cFileSubFile window;
    // No read can start at -5. The trouble shows up in Read, as -1, and the window's position
    // stays 0.
    window.AttachRead(&mParent, -5, 10);
    char buffer[4];
    EXPECT_EQ(window.Read(buffer, 4), -1);
    EXPECT_EQ(window.Tell(), 0);

    cFileBasic closed;
    cFileSubFile writer;
    writer.AttachWrite(&closed, 0);
    EXPECT_EQ(writer.Write("abc", 3), -1);
    // The failed write must not count: a window that grew here would claim bytes the parent never
    // received.
    EXPECT_EQ(writer.Size(), 0);
}

} // namespace
