/*
 * Tests the tar reader from two sides. Archives put together byte by byte check what is accepted,
 * what is refused and with which result; folders packed by cTarWriter or GNU tar check that the
 * tree read back equals the tree on disk. TarReaderTest opens archives from memory and counts
 * warnings through a hook, and TarRoundTrip adds a temporary folder with a written archive. Both
 * sides meet in maps from relative name to content, made by TreeOnDisk and TreeInArchive, so that
 * a single comparison finds missing, extra and changed entries. Python's tarfile and GNU tar also
 * read the writer's output.
 */
#include "foundation/file_system_tar.h"

#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/file.h"
#include "foundation/file_path.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/result_code.h"
#include "foundation/tar_archive.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string_list.h"
#include "platform/testing/run_program.h"

namespace nFileSystemTarTest {
namespace {

using namespace nTarArchive;

// A path inside an archive from a '/'-separated relative name.
cFilePath InArchive(cFileSystemInterface* fs, const std::string& relative) {
    // "a/b" appends "a" (start 0, stop 1) and "b" (start 2, stop 3), then start 4 is past the size
    // and the loop ends. An empty name gives a path without components, the root. A trailing '/'
    // would append an empty component, so callers cut it off first.
    cFilePath path(fs);
    size_t start = 0;
    while (!relative.empty() && start <= relative.size()) {
        const size_t stop = std::min(relative.find('/', start), relative.size());
        path.AppendComponent(Wide(relative.substr(start, stop - start)));
        start = stop + 1;
    }
    return path;
}

// --- archives made byte by byte -----------------------------------------------------------------------------------

std::string Zeros(size_t count) {
    return std::string(count, '\0');
}

// The outer remainder keeps full blocks as they are: with 512-byte blocks 3 bytes gain 509 zeros,
// while 512 bytes and no bytes gain none.
std::string Padded(const std::string& data) {
    return data + Zeros((kBlockSize - data.size() % kBlockSize) % kBlockSize);
}

// Has to run after the last change to the block. Seven octal digits are enough: 512 bytes of 255
// add up to 130560, which is 377000 in octal.
void SetChecksum(std::string& block) {
    const int64_t sum = HeaderChecksum(reinterpret_cast<const uint8_t*>(block.data()));
    char text[8];
    snprintf(text, sizeof(text), "%07llo", static_cast<long long>(sum));
    block.replace(kChecksumOffset, 8, std::string(text, 7) + '\0');
}

// A header as the writer makes it (the name field holds the first 100 bytes), then the changes in the given fields
// and a fresh checksum.
std::string TarHeader(const std::string& name, int64_t size, char type, std::map<int32_t, std::string> changes = {}) {
    uint8_t raw[kBlockSize];
    // The size is capped to what the header builder is given here; a test that needs a larger or
    // malformed size writes the field's text through changes.
    EXPECT_TRUE(BuildHeader(raw, name, std::min(size, kMaxEntrySize), uint8_t(type)));
    std::string block(reinterpret_cast<const char*>(raw), kBlockSize);
    // The text overwrites as many bytes as it has, so the block keeps its length. As the checksum
    // is made afterwards, a damaged field is refused for its own sake and not for a wrong
    // checksum.
    for (const auto& [offset, text] : changes) {
        block.replace(size_t(offset), text.size(), text);
    }
    SetChecksum(block);
    return block;
}

// For three bytes of data this is 1024 bytes, a header block and a data block; the tests that cut
// or fail at an offset count on it.
std::string File(const std::string& name, const std::string& data) {
    return TarHeader(name, int64_t(data.size()), '0') + Padded(data);
}

// The size leaves out a terminator, unlike the records of GNU tar, which count one;
// NameFieldsReadWhole covers both kinds. The header of the entry itself has to follow.
std::string LongName(const std::string& name) {
    return TarHeader(name, int64_t(name.size()), 'L') + Padded(name);
}

// Two zero blocks end a tar archive; the reader is content with the first.
const std::string kEnd = Zeros(2 * kBlockSize);

// Global because the hook is a plain function without a context. Tests that open several archives
// set it back to 0 before each one they count.
int32_t gWarningCount = 0;

void CountWarning(const cWString&, const cWString&) {
    ++gWarningCount;
}

// A file that reads its bytes normally up to failAt and fails (-1) from there on.
class cFailingArchive : public cFileMemory {
public:
    // The content is moved into the member before its address is attached, because the memory file
    // reads the bytes in place. The base is built before mContent exists, so the buffer cannot be
    // passed to its constructor.
    cFailingArchive(std::string content, int64_t failAt) : mContent(std::move(content)), mFailAt(failAt) {
        AttachBuffer(mContent.data(), int64_t(mContent.size()));
    }
    int32_t Read(void* buffer, int32_t length) override {
        // The position where a read starts decides: one that starts before mFailAt is served in
        // full even if it reaches beyond.
        return Tell() >= mFailAt ? -1 : cFileMemory::Read(buffer, length);
    }

private:
    std::string mContent;
    int64_t mFailAt;
};

// Opens archives from memory and keeps them, with their bytes, until the test ends. The warning
// hook is installed around each test, so a failed archive is counted.
class TarReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        gWarningCount = 0;
        nBase::nUserInteraction::SetWarningHook(CountWarning);
    }
    // Without this the hook would stay installed for tests that run later in the same program.
    void TearDown() override { nBase::nUserInteraction::SetWarningHook(nullptr); }

    // The archive bytes stay alive with the test, as the memory file reads them in place.
    cFileSystemTarReadOnly* Open(const std::string& bytes) {
        // Each string has its own allocation, so its bytes keep their address when the vector
        // grows. A short string may store its bytes inside the object, where a move would leave
        // the memory file with an old pointer.
        mBytes.push_back(std::make_unique<std::string>(bytes));
        // The file system owns the memory file from here on, and the returned pointer is borrowed
        // from mArchives.
        mArchives.push_back(std::make_unique<cFileSystemTarReadOnly>(
            new cFileMemory(mBytes.back()->data(), int64_t(mBytes.back()->size()))));
        return mArchives.back().get();
    }

    // Declared before mArchives, so the archives are destroyed first, while the bytes they read
    // still exist.
    std::vector<std::unique_ptr<std::string>> mBytes;
    std::vector<std::unique_ptr<cFileSystemTarReadOnly>> mArchives;
};

TEST_F(TarReaderTest, OpenResults) {
    // 1024 bytes: the header and one data block. Cut to 600 it keeps the header and 88 bytes of
    // data; cut to 100 not even the header is whole.
    const std::string ok = File("a.txt", "abc");
    struct cCase {
        const char* what;
        std::string bytes;
        int32_t result;
    };
    // Data that ends too early gives 'read', a header that is not accepted gives 'inod'. The
    // 700-byte long name takes a header and two data blocks, so a cut at 1024 loses the second
    // one. The name over the limit comes with all its data, so that the limit is what refuses it
    // and not a missing block.
    const cCase cases[] = {
        {"end blocks only", kEnd, 0},
        {"first block zero, then anything", Zeros(512) + "junk", 0},
        {"one entry", ok + kEnd, 0},
        {"reader stops at the first zero block", ok + Zeros(512), 0},
        {"nothing at all", "", FourCC("read")},
        {"part of a block", ok.substr(0, 100), FourCC("read")},
        {"no end blocks", ok, FourCC("read")},
        {"data cut short", ok.substr(0, 600), FourCC("read")},
        {"size beyond the archive", TarHeader("big", 100000, '0') + "x" + kEnd, FourCC("read")},
        {"long name then nothing", LongName(std::string(120, 'n')), FourCC("read")},
        {"long name cut short", LongName(std::string(700, 'n')).substr(0, 1024), FourCC("read")},
        {"symbolic link", TarHeader("link", 0, '2') + kEnd, FourCC("inod")},
        {"hard link", TarHeader("link", 0, '1') + kEnd, FourCC("inod")},
        {"extended header", TarHeader("pax", 0, 'x') + kEnd, FourCC("inod")},
        {"GNU long link name", TarHeader("k", 0, 'K') + kEnd, FourCC("inod")},
        {"long name of a long name", LongName(std::string(120, 'n')) + LongName(std::string(130, 'm')) + ok + kEnd,
         FourCC("inod")},
        {"long name before the end", LongName(std::string(120, 'n')) + kEnd, FourCC("inod")},
        {"wrong checksum", ok.substr(0, 10) + "Z" + ok.substr(11) + kEnd, FourCC("inod")},
        {"no magic (old format)", TarHeader("a", 0, '0', {{kMagicOffset, std::string(8, '\0')}}) + kEnd,
         FourCC("inod")},
        {"size over 11 octal digits", TarHeader("a", 0, '0', {{kSizeOffset, "100000000000"}}) + kEnd, FourCC("inod")},
        {"size not octal", TarHeader("a", 0, '0', {{kSizeOffset, "0000000009"}}) + kEnd, FourCC("inod")},
        {"size in base 256", TarHeader("a", 0, '0', {{kSizeOffset, "\x80"}}) + kEnd, FourCC("inod")},
        {"long name size not octal", TarHeader("n", 0, 'L', {{kSizeOffset, "12z"}}) + Zeros(512) + ok + kEnd,
         FourCC("inod")},
        {"long name over the limit",
         TarHeader("n", kMaxNameBytes + 1, 'L') + Padded(std::string(kMaxNameBytes + 1, 'n')) + ok + kEnd,
         FourCC("inod")},
        {"long-name header damaged", LongName(std::string(120, 'n')).replace(0, 1, "X") + ok + kEnd, FourCC("inod")},
    };
    for (const cCase& c : cases) {
        // Set back for each case, since the count below is for one archive.
        gWarningCount = 0;
        cFileSystemTarReadOnly* archive = Open(c.bytes);
        EXPECT_EQ(archive->GetOpenResult(), c.result) << c.what;
        // One warning for an archive that fails, none for one that opens. The root follows the
        // same rule: null exactly when the result is not 0.
        EXPECT_EQ(gWarningCount, c.result == 0 ? 0 : 1) << c.what;
        EXPECT_EQ(archive->GetRoot() != nullptr, c.result == 0) << c.what;
    }
}

TEST_F(TarReaderTest, NamesThatCouldLeaveTheFolderAreRefused) {
    struct cCase {
        std::string name;   // in the name field, or in a long-name record when over 100 bytes
        std::string prefix; // the ustar prefix field
        int32_t result;
        std::string stored = ""; // the name as the reader keeps it, when not the name itself
    };
    // Whole parts are judged, so "..dots../ok.." is accepted although it contains "..". The cases
    // with "./" show that dropping it does not get round the check: ".//etc" becomes "/etc" and is
    // refused as absolute. The prefix cases put the bad part into the other field, which is joined
    // to the name before the check.
    const cCase cases[] = {
        {"/etc/passwd", "", FourCC("inod")},
        {"../escape", "", FourCC("inod")},
        {"a/../../escape", "", FourCC("inod")},
        {"a/..", "", FourCC("inod")},
        {"..\\escape", "", FourCC("inod")},
        {"back\\slash", "", FourCC("inod")},
        {"bell\x07", "", FourCC("inod")},
        {"new\nline", "", FourCC("inod")},
        {"", "", FourCC("inod")},
        {"/", "", FourCC("inod")},
        {"./a", "", 0, "a"},
        {"././b/c", "", 0, "b/c"},
        {"./../x", "", FourCC("inod")},
        {".//etc", "", FourCC("inod")},
        {"./a/./b", "", FourCC("inod")},
        {"a//b", "", FourCC("inod")},
        {"n.txt", "/abs", FourCC("inod")},
        {"n.txt", "..", FourCC("inod")},
        {std::string(120, 'd') + "/../../x", "", FourCC("inod")},
        {"/" + std::string(120, 'd'), "", FourCC("inod")},
        {"folder/", "", 0},
        {"..dots../ok..", "", 0},
        {"n.txt", "pre/fix", 0},
        {std::string(120, 'd') + "/ok", "", 0},
    };
    for (const cCase& c : cases) {
        std::map<int32_t, std::string> changes;
        if (!c.prefix.empty()) {
            changes[kPrefixOffset] = c.prefix;
        }
        std::string bytes;
        // Such a name does not fit the name field, so a long-name record goes first. The header
        // behind it still carries the first 100 bytes, which the reader passes over in favour of
        // the record.
        if (c.name.size() > 100) {
            bytes = LongName(c.name);
        }
        // The empty name is made a file, because a folder with an empty name would be skipped as
        // the start folder instead of refused. The test for empty also guards back().
        const bool folder = !c.name.empty() && c.name.back() == '/';
        bytes += TarHeader(c.name, 0, folder ? '5' : '0', changes) + kEnd;
        cFileSystemTarReadOnly* archive = Open(bytes);
        EXPECT_EQ(archive->GetOpenResult(), c.result) << c.prefix << "|" << c.name;
        if (c.result == 0) {
            // The name to look up: the stored one where the reader changes it, otherwise prefix
            // and name joined as the reader joins them.
            std::string full = !c.stored.empty() ? c.stored : c.prefix.empty() ? c.name : c.prefix + "/" + c.name;
            // InArchive would turn a trailing '/' into an empty component, which matches no entry.
            if (full.back() == '/') {
                full.pop_back();
            }
            EXPECT_TRUE(archive->Exists(InArchive(archive, full))) << full;
        }
    }
}

TEST_F(TarReaderTest, ImplicitFoldersTypesAndCase) {
    // The time is octal: 1750 is 512 + 448 + 40 = 1000 seconds. No header names "a" or "a/b", so
    // the reader has to make both, whereas "a/b/d" has a header of its own with the writer's fixed
    // time.
    const std::string bytes = TarHeader("a/b/c.txt", 3, '0', {{kTimeOffset, "00000001750"}}) + Padded("abc") +
                              TarHeader("a/b/d", 0, '5') + kEnd;
    cFileSystemTarReadOnly* archive = Open(bytes);
    ASSERT_EQ(archive->GetOpenResult(), 0);
    struct cCase {
        std::string path;
        int32_t type;
        int64_t size;
        double time;
    };
    // The last three paths must be missing: two differ in case alone, and one goes on below a
    // file.
    const cCase cases[] = {
        {"", kTarEntryRoot, 0, 0.0},
        {"a", kTarEntryFolder, 0, 1000.0}, // made by the first header under it, with that header's time
        {"a/b", kTarEntryFolder, 0, 1000.0},
        {"a/b/c.txt", kTarEntryFile, 3, 1000.0},
        {"a/b/d", kTarEntryFolder, 0, double(kWrittenTime)},
        {"A/b/c.txt", 0, 0, 0.0},
        {"a/b/C.TXT", 0, 0, 0.0},
        {"a/b/c.txt/x", 0, 0, 0.0},
    };
    for (const cCase& c : cases) {
        const cFilePath path = InArchive(archive, c.path);
        EXPECT_EQ(archive->Type(path), c.type) << c.path;
        EXPECT_EQ(archive->Exists(path), c.type != 0) << c.path;
        EXPECT_EQ(archive->Size(path), c.size) << c.path;
        EXPECT_EQ(archive->ModTime(path), c.time) << c.path;
        EXPECT_EQ(archive->ModTimeText(path, "%Y").IsEmpty(), c.type == 0) << c.path;
    }
    // The path's own file system is not looked at.
    EXPECT_EQ(archive->Type(cFilePath(u"a/b/c.txt")), kTarEntryFile);
    cWStringList names;
    EXPECT_TRUE(archive->List(InArchive(archive, "a/b"), names, kSortNone, 0));
    ASSERT_EQ(names.Count(), 2);
    EXPECT_EQ(Narrow(names[0]), "c.txt");
    EXPECT_EQ(Narrow(names[1]), "d");
    EXPECT_FALSE(archive->List(InArchive(archive, "a/b/c.txt"), names, kSortNone, 0));
    // The list held two names from the call before; a refused call has to empty it.
    EXPECT_EQ(names.Count(), 0);
    EXPECT_FALSE(archive->List(InArchive(archive, "missing"), names, kSortNone, 0));
}

TEST_F(TarReaderTest, NameFieldsReadWhole) {
    // A name of exactly 100 bytes fills its field without a terminator; GNU tar's long-name records carry a
    // terminator and the name "././@LongLink"; a long name may span several blocks.
    const std::string name100(100, 'h');
    // 601 bytes, or 602 with the terminator, so the record fills two blocks. The slash inside
    // makes the reader build a folder from a long name as well.
    const std::string gnuLong = std::string(200, 'g') + "/" + std::string(400, 'G');
    const std::string ownLong = std::string(700, 'w');
    // The three entries have 1, 2 and 3 bytes, so the size alone tells which one a lookup found.
    const std::string bytes = File(name100, "1") + TarHeader("././@LongLink", int64_t(gnuLong.size()) + 1, 'L') +
                              Padded(gnuLong + '\0') + TarHeader(gnuLong.substr(0, 100), 2, '0') + Padded("22") +
                              LongName(ownLong) + TarHeader(ownLong, 3, '0') + Padded("333") + kEnd;
    cFileSystemTarReadOnly* archive = Open(bytes);
    ASSERT_EQ(archive->GetOpenResult(), 0);
    EXPECT_EQ(archive->Size(InArchive(archive, name100)), 1);
    EXPECT_EQ(archive->Size(InArchive(archive, gnuLong)), 2);
    EXPECT_EQ(archive->Size(InArchive(archive, ownLong)), 3);
    // The 100-byte file, the folder made for the GNU name and the 700-byte file; the long-name
    // records themselves leave no entry.
    EXPECT_EQ(archive->GetRoot()->children.Count(), 3);
}

TEST_F(TarReaderTest, DuplicateNamesAreFoundAtTheFirst) {
    // The contents are 5 and 7 bytes long, so the size shows that the first one is found. The
    // listing still has both.
    cFileSystemTarReadOnly* archive = Open(File("same", "first") + File("same", "second!") + kEnd);
    ASSERT_EQ(archive->GetOpenResult(), 0);
    EXPECT_EQ(archive->Size(InArchive(archive, "same")), 5);
    cWStringList names;
    EXPECT_TRUE(archive->List(cFilePath(archive), names, kSortNone, 0));
    EXPECT_EQ(names.Count(), 2);
}

TEST_F(TarReaderTest, ReadErrorsAreErrors) {
    // "a.txt" takes bytes 0 to 1023. The header of "b.txt" is at 1024 and its 600 bytes take two
    // blocks, so the end blocks start at 1024 + 512 * 3 = 2560.
    const std::string bytes = File("a.txt", "abc") + File("b.txt", std::string(600, 'b')) + kEnd;
    // Fail in the first header, the second header, the end block.
    for (int64_t failAt : {int64_t(0), int64_t(1024), int64_t(1024 + 512 * 3)}) {
        gWarningCount = 0;
        cFileSystemTarReadOnly archive(new cFailingArchive(bytes, failAt));
        EXPECT_EQ(archive.GetOpenResult(), FourCC("read")) << failAt;
        EXPECT_EQ(gWarningCount, 1);
    }
    // A null archive takes the same way out as a failed first read.
    cFileSystemTarReadOnly none(nullptr);
    EXPECT_EQ(none.GetOpenResult(), FourCC("read"));
}

TEST_F(TarReaderTest, AFailedArchiveAnswersNothing) {
    // The first entry is good and the second is refused, so this shows that an entry already read
    // does not outlast the failure.
    cFileSystemTarReadOnly* archive = Open(File("a.txt", "abc") + TarHeader("link", 0, '2') + kEnd);
    ASSERT_EQ(archive->GetOpenResult(), FourCC("inod"));
    const cFilePath root(archive);
    const cFilePath file = InArchive(archive, "a.txt");
    EXPECT_FALSE(archive->Exists(root));
    EXPECT_EQ(archive->Type(root), 0);
    EXPECT_FALSE(archive->Exists(file));
    EXPECT_EQ(archive->Size(file), 0);
    EXPECT_EQ(archive->ModTime(file), 0.0);
    EXPECT_TRUE(archive->ModTimeText(file, "%Y").IsEmpty());
    cWStringList names;
    // Makes sure the list is really emptied and was not just empty from the start.
    names.Append(u"stale");
    EXPECT_FALSE(archive->List(root, names, kSortName, 0));
    EXPECT_EQ(names.Count(), 0);
    EXPECT_EQ(archive->Open(file, 1), nullptr);
}

// --- writing folders and reading them back ------------------------------------------------------------------------

// Every entry below a folder on disk: relative name -> content, or "<dir>" for a folder.
std::map<std::string, std::string> TreeOnDisk(const std::string& folder) {
    std::map<std::string, std::string> tree;
    for (const auto& item : std::filesystem::recursive_directory_iterator(folder)) {
        // Names relative to the folder make the map comparable with one from an archive or from
        // another folder.
        const std::string relative = std::filesystem::relative(item.path(), folder).string();
        tree[relative] = item.is_directory() ? "<dir>" : ReadTestFile(item.path().string());
    }
    return tree;
}

// The same through an archive's file system.
std::map<std::string, std::string> TreeInArchive(cFileSystemTarReadOnly* archive) {
    std::map<std::string, std::string> tree;
    // The empty name is the root, which is where the walk starts; the root itself gets no line in
    // the tree.
    std::vector<std::string> pending = {""};
    while (!pending.empty()) {
        const std::string folder = pending.back();
        pending.pop_back();
        cWStringList names;
        EXPECT_TRUE(archive->List(InArchive(archive, folder), names, kSortName, 0)) << folder;
        for (int32_t i = 0; i < names.Count(); ++i) {
            const std::string name = (folder.empty() ? "" : folder + "/") + Narrow(names[i]);
            const cFilePath path = InArchive(archive, name);
            if (archive->Type(path) == kTarEntryFolder) {
                // Entered when it is found, not when its children are, so empty folders show up
                // too.
                tree[name] = "<dir>";
                pending.push_back(name);
                continue;
            }
            cFileInterface* file = archive->Open(path, 1);
            std::string content(size_t(archive->Size(path)), '\0');
            // Asks for one byte more than the entry has. The count must still be the entry's size,
            // which shows that the window ends there and does not run on into padding or the next
            // header.
            EXPECT_EQ(file->Read(content.data(), int32_t(content.size()) + 1), int32_t(content.size())) << name;
            delete file;
            tree[name] = content;
        }
    }
    return tree;
}

// The bytes written as lower-case hexadecimal pairs.
std::string HexText(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    // The unsigned type matters: bytes from 0x80 up would be negative in a signed char and index
    // outside the digits. 0xE9 gives "e9".
    for (unsigned char c : bytes) {
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

// Builds a folder on disk, packs it with cTarWriter and lets the tests read the result. The folder
// holds empty files, an empty folder, names around the field limits and content of many blocks.
class TarRoundTrip : public TarReaderTest {
protected:
    void SetUp() override {
        // Installs the warning hook and clears the count; overriding SetUp would otherwise leave
        // that out.
        TarReaderTest::SetUp();
        ASSERT_FALSE(mRoot.Path().empty());
        // Names at and beyond the 100-byte field (relative to the archive), one over a whole block, and UTF-8.
        mLong100 = "pkg/sub/" + std::string(92, 'x');
        // "pkg/sub/" has 8 bytes, so 92 more make exactly 100, the last length that fits the name
        // field, and 93 make 101.
        mLong101 = "pkg/sub/" + std::string(93, 'y');
        // 4 + 200 + 1 + 200 + 1 + 200 = 606 bytes, so the name needs more than one block.
        mLongDeep = "pkg/" + std::string(200, 'd') + "/" + std::string(200, 'e') + "/" + std::string(200, 'f');
        std::string big;
        // The pattern repeats every 251 bytes, which does not divide the 512-byte block, so data
        // read from a wrong block differs. 70000 bytes take 137 blocks, the last one partly
        // filled.
        for (int32_t i = 0; i < 70000; ++i) {
            big.push_back(char(i * 7 % 251));
        }
        // Parents stand before their children in this list.
        const std::vector<std::string> folders = {"pkg", "pkg/empty", "pkg/sub", "pkg/" + std::string(200, 'd'),
                                                  "pkg/" + std::string(200, 'd') + "/" + std::string(200, 'e')};
        for (const std::string& folder : folders) {
            ASSERT_TRUE(MakeTestFolder(mRoot / folder)) << folder;
        }
        mFiles = {{"pkg/a.txt", "alpha\n"},
                  {"pkg/zero.bin", ""},
                  {"pkg/one.bin", "1"},
                  {"pkg/big.bin", big},
                  {"pkg/sub/d\xC3\xA9j\xC3\xA0 vu \xE2\x82\xAC.txt", "utf-8"},
                  {mLong100, "hundred"},
                  {mLong101, "hundred and one"},
                  {mLongDeep, "deep"}};
        for (const auto& [name, content] : mFiles) {
            ASSERT_TRUE(WriteTestFile(mRoot / name, content)) << name;
        }
        // Beside "pkg" and not in it, so the archive does not pack itself. It does lie below
        // mRoot, which is why the tests erase "out.tar" from the tree on disk.
        mArchivePath = mRoot.Path() + "/out.tar";
        cFileBasic output;
        ASSERT_EQ(output.OpenWrite(PathOf(mArchivePath)), 0);
        cTarWriter writer(&output, true);
        ASSERT_EQ(writer.AddPath(PathOf(mRoot / "pkg")), 0);
        ASSERT_EQ(writer.Finish(), 0);
        // The output has to be closed once Finish has returned, because OpenWritten opens the same
        // path again.
        EXPECT_FALSE(output.IsOpen());
    }

    // The file system takes over the file, and mArchives keeps the file system until the test
    // ends.
    cFileSystemTarReadOnly* OpenWritten() {
        auto* file = new cFileBasic;
        EXPECT_EQ(file->OpenRead(PathOf(mArchivePath)), 0);
        mArchives.push_back(std::make_unique<cFileSystemTarReadOnly>(file));
        return mArchives.back().get();
    }

    cTempFolder mRoot;
    std::string mArchivePath;
    std::string mLong100;
    std::string mLong101;
    std::string mLongDeep;
    // Name relative to mRoot, then content. It holds the files and not the folders.
    std::map<std::string, std::string> mFiles;
};

TEST_F(TarRoundTrip, TheWriterReadsBackWhatItWrote) {
    cFileSystemTarReadOnly* archive = OpenWritten();
    ASSERT_EQ(archive->GetOpenResult(), 0);
    // The text of kFileSystemSubIdText in lower case.
    EXPECT_EQ(Narrow(archive->GetIdentifier().ToText()), "04553ec2-2b9d-11d6-83f2-00105aafaaab");
    std::map<std::string, std::string> onDisk = TreeOnDisk(mRoot.Path());
    onDisk.erase("out.tar");
    EXPECT_EQ(TreeInArchive(archive), onDisk);

    struct cCase {
        std::string path;
        int32_t type;
        int64_t size;
    };
    // 7, 15 and 4 are the lengths of "hundred", "hundred and one" and "deep", so names that were
    // mixed up would show in the sizes.
    const cCase cases[] = {
        {"", kTarEntryRoot, 0},
        {"pkg", kTarEntryFolder, 0},
        {"pkg/empty", kTarEntryFolder, 0},
        {"pkg/zero.bin", kTarEntryFile, 0},
        {"pkg/big.bin", kTarEntryFile, 70000},
        {mLong100, kTarEntryFile, 7},
        {mLong101, kTarEntryFile, 15},
        {mLongDeep, kTarEntryFile, 4},
    };
    for (const cCase& c : cases) {
        const cFilePath path = InArchive(archive, c.path);
        EXPECT_EQ(archive->Type(path), c.type) << c.path;
        EXPECT_EQ(archive->Size(path), c.size) << c.path;
        // Every written entry carries the writer's fixed time; the root has none.
        EXPECT_EQ(archive->ModTime(path), c.path.empty() ? 0.0 : double(kWrittenTime)) << c.path;
    }
    std::tm local{};
    const time_t written = time_t(kWrittenTime);
    tzset(); // the reader reads TZ afresh; localtime_r alone may keep a zone an earlier test left
    localtime_r(&written, &local);
    char expectedText[64];
    // The expected text is made from the local time as well, so the test does not depend on the
    // time zone of the machine.
    strftime(expectedText, sizeof(expectedText), "%Y-%m-%d %H:%M:%S", &local);
    EXPECT_EQ(Narrow(archive->ModTimeText(InArchive(archive, "pkg/a.txt"), "%Y-%m-%d %H:%M:%S")), expectedText);

    // Sorting asks this file system: by size, then reversed by name.
    cWStringList names;
    ASSERT_TRUE(archive->List(InArchive(archive, "pkg"), names, kSortSize, kListSkipFolders));
    std::vector<int64_t> sizes;
    for (int32_t i = 0; i < names.Count(); ++i) {
        sizes.push_back(archive->Size(InArchive(archive, "pkg/" + Narrow(names[i]))));
    }
    // Checks for ascending order instead of a fixed list, because folders and the empty file share
    // size 0.
    EXPECT_TRUE(std::is_sorted(sizes.begin(), sizes.end()));
    // Four files (a.txt, zero.bin, one.bin, big.bin) and three folders (empty, sub and the one
    // with 200 letters).
    EXPECT_EQ(names.Count(), 7); // the filter is not applied: folders are listed too
    // This path is not made for the archive, which must make no difference to the listing or its
    // sorting. "zero.bin" is last by name and so comes first in reverse.
    ASSERT_TRUE(archive->List(cFilePath(u"pkg"), names, kSortName | kSortReverse, 0));
    EXPECT_EQ(Narrow(names[0]), "zero.bin");

    // The archive never changes.
    const cFilePath a = InArchive(archive, "pkg/a.txt");
    EXPECT_FALSE(archive->Delete(a));
    EXPECT_FALSE(archive->Copy(a, InArchive(archive, "pkg/copy")));
    EXPECT_FALSE(archive->Move(a, InArchive(archive, "pkg/moved")));
    EXPECT_FALSE(archive->MakeDirectory(InArchive(archive, "pkg/new"), true, 0777));
    EXPECT_FALSE(archive->CreateFileOfSize(InArchive(archive, "pkg/new"), 10));
    EXPECT_TRUE(archive->Exists(a));
}

TEST_F(TarRoundTrip, MembersOpenAsWindowsOntoTheArchive) {
    cFileSystemTarReadOnly* archive = OpenWritten();
    ASSERT_EQ(archive->GetOpenResult(), 0);
    // Whatever the mode, read-only windows; several at once, read in turns.
    cFileInterface* big = archive->Open(InArchive(archive, "pkg/big.bin"), 2);
    cFileInterface* deep = archive->Open(InArchive(archive, mLongDeep), 3);
    cFileInterface* folder = archive->Open(InArchive(archive, "pkg/sub"), 1);
    ASSERT_NE(big, nullptr);
    ASSERT_NE(deep, nullptr);
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(archive->Open(InArchive(archive, "pkg/none"), 1), nullptr);
    // Opened with mode 2, yet the file reports mode 1 and the write below fails.
    EXPECT_EQ(big->Mode(), 1);
    EXPECT_EQ(big->Write("x", 1), -1);
    EXPECT_EQ(folder->Size(), 0);
    const std::string& expected = mFiles["pkg/big.bin"];
    std::string got(expected.size(), '\0');
    char two[2] = {};
    // The reads of the two files alternate on one archive file. The content comes out right only
    // if each window goes back to its own position before it reads.
    EXPECT_EQ(big->Read(got.data(), 1000), 1000);
    EXPECT_EQ(deep->Read(two, 2), 2);
    // Asks for 70000 bytes where 69000 are left, so the returned count shows that the read stops
    // at the end of the entry.
    EXPECT_EQ(big->Read(got.data() + 1000, int32_t(got.size())), int32_t(got.size()) - 1000);
    EXPECT_EQ(deep->Read(two, 2), 2);
    EXPECT_EQ(got, expected);
    // The two reads gave "de" and then "ep", the second over the first. The next read is at the
    // end and gives 0.
    EXPECT_EQ(std::string(two, 2), "ep");
    EXPECT_EQ(deep->Read(two, 2), 0);
    // 69998 counts from the start of the entry, not of the archive, and leaves exactly the last
    // two bytes.
    EXPECT_EQ(big->Seek(69998, 0), 0);
    EXPECT_EQ(big->Read(two, 2), 2);
    EXPECT_EQ(std::string(two, 2), expected.substr(69998));
    // The windows read through the archive's file, so they go before the fixture destroys the
    // archive.
    delete folder;
    delete deep;
    delete big;
}

// Outside readers of the writer's archives: Python's tarfile and GNU tar list and extract the same names and bytes.
TEST_F(TarRoundTrip, OutsideReadersReadTheWritersArchives) {
    std::map<std::string, std::string> expected = TreeOnDisk(mRoot.Path());
    expected.erase("out.tar");

    // Prints one line for each member: name in hexadecimal, then "dir" or the content in
    // hexadecimal, then the time. Hexadecimal keeps spaces and line ends of names and data out of
    // the line, so it can be split at its two spaces.
    const char* script = "import sys, tarfile\n"
                         "with tarfile.open(sys.argv[1], encoding='utf-8') as archive:\n"
                         "    for m in archive.getmembers():\n"
                         "        data = archive.extractfile(m).read() if m.isfile() else None\n"
                         "        print(m.name.encode().hex(), 'dir' if data is None else data.hex(), m.mtime)\n";
    std::string listing;
    ASSERT_EQ(RunProgram({"python3", "-c", script, mArchivePath}, &listing), 0);
    std::map<std::string, std::string> python;
    size_t start = 0;
    while (start < listing.size()) {
        const size_t end = listing.find('\n', start);
        const std::string line = listing.substr(start, end - start);
        start = end + 1;
        // For an empty file the content field is empty and the two spaces are neighbours; second
        // is then first + 1 and the content comes out as an empty string.
        const size_t first = line.find(' ');
        const size_t second = line.find(' ', first + 1);
        ASSERT_NE(second, std::string::npos) << line;
        const std::string name = Hex(line.substr(0, first));
        python[name] = line.substr(first + 1, second - first - 1);
        EXPECT_EQ(line.substr(second + 1), std::to_string(kWrittenTime)) << name;
    }
    // The tree on disk in the notation of the script, so that the maps can be compared directly.
    std::map<std::string, std::string> expectedHex;
    for (const auto& [name, content] : expected) {
        expectedHex[name] = content == "<dir>" ? "dir" : HexText(content);
    }
    EXPECT_EQ(python, expectedHex);

    // GNU tar: the verbose listing names every entry with its size, and extraction rebuilds the tree.
    ASSERT_EQ(RunProgram({"tar", "--quoting-style=literal", "-tvf", mArchivePath}, &listing), 0);
    for (const auto& [name, content] : expected) {
        const bool folder = content == "<dir>";
        // The space in front and the line end behind make the match a whole name: " pkg\n" is not
        // found in the line of "pkg/sub".
        const std::string tail = " " + name + "\n"; // folders as written, without a trailing '/'
        const size_t at = listing.find(tail);
        ASSERT_NE(at, std::string::npos) << name << "\n" << listing;
        // On the first line rfind finds nothing, and npos + 1 wraps round to 0, the start of the
        // listing.
        const size_t lineStart = listing.rfind('\n', at) + 1;
        EXPECT_EQ(listing[lineStart], folder ? 'd' : '-') << name;
        // With a space on both sides a size of 7 does not match inside 70000.
        const std::string size = " " + std::to_string(folder ? 0 : content.size()) + " ";
        EXPECT_NE(listing.substr(lineStart, at - lineStart).find(size), std::string::npos) << name;
    }
    cTempFolder extracted;
    // Keeps tar from restoring the recorded owner, which it would otherwise try when run as root.
    ASSERT_EQ(RunProgram({"tar", "--no-same-owner", "-xf", mArchivePath, "-C", extracted.Path()}), 0);
    EXPECT_EQ(TreeOnDisk(extracted.Path()), expected);
}

// Archives made by GNU tar at run time, in the formats that name long entries by a long-name record (gnu, oldgnu)
// or by the prefix field (ustar).
TEST_F(TarReaderTest, ReadsArchivesMadeByGnuTar) {
    cTempFolder folder;
    // A folder of its own, so that packing "." does not take in the archives being written.
    cTempFolder archives;
    ASSERT_FALSE(folder.Path().empty() || archives.Path().empty());
    const std::string longFolder = "pkg/" + std::string(70, 'l');
    // 74 bytes of folder, a slash and 94 bytes of file name. That is too long for the name field,
    // but ustar can split it at the slash into prefix and name.
    const std::string longFile = longFolder + "/" + std::string(90, 'f') + ".txt"; // 169 bytes
    ASSERT_TRUE(MakeTestFolder(folder / "pkg"));
    ASSERT_TRUE(MakeTestFolder(folder / "pkg/empty"));
    ASSERT_TRUE(MakeTestFolder(folder / longFolder));
    ASSERT_TRUE(WriteTestFile(folder / "pkg/a.txt", "made by tar\n"));
    // 1500 bytes end inside the third block, so the reader has to skip padding after them.
    ASSERT_TRUE(WriteTestFile(folder / "pkg/\xC3\xA9t\xC3\xA9.bin", std::string(1500, '\x7f')));
    ASSERT_TRUE(WriteTestFile(folder / longFile, "long"));
    // Set after the content is written, as writing would change the time again.
    ASSERT_TRUE(SetModTime(folder / "pkg/a.txt", 1500000000));
    std::map<std::string, std::string> expected = TreeOnDisk(folder.Path());

    // Each format packs "pkg" by name; the last packs "." as well, which writes "./" in front of every name and a
    // "./" folder for the start: those lead nowhere and the tree must read the same.
    struct cPack {
        const char* format;
        const char* what;
    };
    const cPack packs[] = {
        {"--format=gnu", "pkg"}, {"--format=oldgnu", "pkg"}, {"--format=ustar", "pkg"}, {"--format=gnu", "."}};
    for (const cPack& pack : packs) {
        const char* format = pack.format;
        // format + 9 skips "--format=", so the files are gnu.tar, oldgnu.tar, ustar.tar and
        // gnu-dot.tar; the suffix keeps the two gnu archives apart.
        const std::string archivePath =
            archives / (std::string(format + 9) + (std::string(pack.what) == "." ? "-dot" : "") + ".tar");
        ASSERT_EQ(RunProgram({"tar", format, "-C", folder.Path(), "-cf", archivePath, pack.what}), 0) << format;
        auto* file = new cFileBasic;
        ASSERT_EQ(file->OpenRead(PathOf(archivePath)), 0);
        // Local to the turn: it closes and deletes the file before the next archive is made.
        cFileSystemTarReadOnly archive(file);
        ASSERT_EQ(archive.GetOpenResult(), 0) << format;
        EXPECT_EQ(TreeInArchive(&archive), expected) << format;
        EXPECT_EQ(archive.ModTime(InArchive(&archive, "pkg/a.txt")), 1500000000.0) << format;
        EXPECT_EQ(archive.Size(InArchive(&archive, longFile)), 4) << format;
    }
    // Covers all four archives, since the count was last cleared in SetUp.
    EXPECT_EQ(gWarningCount, 0);
}

} // namespace
} // namespace nFileSystemTarTest
