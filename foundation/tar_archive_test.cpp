/*
 * Exercises the tar header functions and cTarWriter against literal expectations. The header tests
 * call the free functions on raw 512-byte blocks. The writer tests let a cTarWriter write into
 * cRecordingOutput, a byte string with a size limit, and check the raw bytes or take them apart
 * with ParseRecords. Input comes from memory files, from cScriptedSource when a read has to fail,
 * from cScriptedFileSystem when a folder walk has to fail, and from a temporary folder for pipes
 * and symbolic links. An output is declared before its writer, because the writer's destructor may
 * still write the end blocks into it.
 */
#include "foundation/tar_archive.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "foundation/file.h"
#include "foundation/file_path.h"
#include "foundation/file_system.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/result_code.h"
#include "foundation/wide_string_list.h"

namespace nTarArchiveTest {
namespace {

using namespace nTarArchive;

// Zero bytes inside the field are kept in the result. Expected values therefore need their full
// width, as in std::string("0000666\0", 8); without the count the string would stop at the first
// zero byte and compare unequal.
std::string Field(const std::string& block, int32_t offset, int32_t width) {
    return block.substr(size_t(offset), size_t(width));
}

// An output that keeps what it is given and accepts at most limit bytes in all; it notes when it is closed.
class cRecordingOutput : public cFileMemory {
public:
    // The default limit stands for an output that does not run full in these tests.
    explicit cRecordingOutput(int64_t limit = INT64_MAX) : mLimit(limit) {}

    int32_t Write(const void* buffer, int32_t length) override {
        // The limit counts the bytes of all writes together. With limit 600 and 512 bytes already
        // stored, a write of 150 bytes stores 88 and returns 88, the short count that the writer
        // has to notice; from then on 0 is returned.
        const int32_t accepted = int32_t(std::clamp<int64_t>(mLimit - int64_t(data.size()), 0, length));
        data.append(static_cast<const char*>(buffer), size_t(accepted));
        return accepted;
    }
    // Counts the calls, so that a test can tell one close from two as well as from none.
    int32_t Close() override {
        ++closeCount;
        return 0;
    }

    std::string data;
    int32_t closeCount = 0;

private:
    int64_t mLimit;
};

// A source whose Size is announced, whose bytes end after content and whose reads fail (-1) from failAt on.
class cScriptedSource : public cFileMemory {
public:
    // A base class is constructed before the members, so mContent does not exist yet when
    // cFileMemory() runs. The buffer is attached in the body for that reason, and it is the
    // member's buffer, since the parameter has been moved from and ends with the constructor.
    cScriptedSource(std::string content, int64_t announcedSize, int64_t failAt)
        : cFileMemory(), mContent(std::move(content)), mAnnounced(announcedSize), mFailAt(failAt) {
        AttachBuffer(mContent.data(), int64_t(mContent.size()));
    }
    // Independent of the content's real length: a larger value plays a file that ends early, a
    // smaller one a file that grew, and -1 a size that could not be found out.
    int64_t Size() override { return mAnnounced; }
    // The position is checked where a read starts. A read that starts before mFailAt is passed on
    // whole even if it runs past that position, so a failure in mid-file needs a source that is
    // read in several steps.
    int32_t Read(void* buffer, int32_t length) override {
        if (Tell() >= mFailAt) {
            return -1;
        }
        return cFileMemory::Read(buffer, length);
    }

private:
    std::string mContent;
    int64_t mAnnounced;
    int64_t mFailAt;
};

// The records of an archive: header name field (or long name), type flag, size and data.
struct cTarRecord {
    // For a long-name record this is the name field of its own header; the complete name is in
    // data.
    std::string name;
    char type;
    int64_t size;
    std::string data;
};

// Walks the archive independently of the reader class. The flag behind ended is assigned only when
// a zero block is found, so callers set it to false first; it becomes true when exactly one more
// zero block follows and the archive stops there.
std::vector<cTarRecord> ParseRecords(const std::string& archive, bool* ended = nullptr) {
    std::vector<cTarRecord> records;
    size_t at = 0;
    // Also ends the walk for an archive without end blocks, which is what the tests see that parse
    // the output before Finish has run.
    while (at + kBlockSize <= archive.size()) {
        const std::string block = archive.substr(at, kBlockSize);
        if (block == std::string(kBlockSize, '\0')) {
            if (ended != nullptr) {
                *ended = at + 2 * kBlockSize == archive.size() &&
                         archive.substr(at + kBlockSize) == std::string(kBlockSize, '\0');
            }
            break;
        }
        int64_t size = 0;
        ReadOctal(reinterpret_cast<const uint8_t*>(block.data()) + kSizeOffset, kSizeWidth, kMaxEntrySize, size);
        std::string name = Field(block, kNameOffset, kNameWidth);
        // A name of exactly 100 bytes fills the field and has no zero byte; find then returns npos
        // and substr keeps all 100.
        name = name.substr(0, name.find('\0'));
        // If the archive is cut inside the data, substr returns the bytes that are there, so data
        // can be shorter than size.
        records.push_back({name, block[kTypeOffset], size, archive.substr(at + kBlockSize, size_t(size))});
        // Steps over the header and the data rounded up to whole blocks: 513 bytes give (513 +
        // 511) / 512 * 512 = 1024, and 0 bytes give 0, so a folder takes up its header alone.
        at += kBlockSize + size_t((size + kBlockSize - 1) / kBlockSize * kBlockSize);
    }
    return records;
}

TEST(TarHeader, OctalFields) {
    struct cCase {
        const char* field; // 12 bytes, zero-padded
        int32_t width;
        int64_t max;
        bool ok;
        int64_t value;
    };
    // Two rows traced: "1750 000" stops at the space and yields octal 1750, which is 512 + 448 +
    // 40 = 1000. "100000000000" is 8 to the power of 11, one more than kMaxEntrySize, and is
    // refused although all its digits are octal.
    const cCase cases[] = {
        {"0000644", 8, 07777777, true, 0644},
        {"00000001750", 12, kMaxEntrySize, true, 1000},
        {"1750 000", 12, kMaxEntrySize, true, 1000},             // a space ends the digits
        {" 1750", 12, kMaxEntrySize, true, 0},                   // a leading space reads as 0
        {"", 12, kMaxEntrySize, true, 0},                        // all zeros
        {"77777777777", 12, kMaxEntrySize, true, kMaxEntrySize}, // the largest size 11 digits hold
        {"100000000000", 12, kMaxEntrySize, false, 0},           // 8 GiB: more than 11 digits hold
        {"777777777777", 12, kMaxEntrySize, false, 0},
        {"0009", 12, kMaxEntrySize, false, 0}, // not an octal digit
        {"12x4", 12, kMaxEntrySize, false, 0},
        {"\x80\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x00", 12, kMaxEntrySize, false, 0}, // base-256 form
        {"12345678", 4, 07777, true, 01234}, // a field read to its width without terminator
    };
    for (const cCase& c : cases) {
        // Zeroed first, so a text shorter than 12 bytes is followed by zero bytes. A text of 12
        // digits fills the field, and the width alone ends the read.
        uint8_t field[12] = {};
        memcpy(field, c.field, std::min<size_t>(strlen(c.field), 12));
        int64_t value = -1;
        EXPECT_EQ(ReadOctal(field, c.width, c.max, value), c.ok) << c.field;
        // The value is compared for accepted fields only; what a refused field leaves in it is not
        // laid down here.
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.field;
        }
    }
}

TEST(TarHeader, WrittenFieldsAndChecksum) {
    struct cCase {
        std::string name;
        int64_t size;
        uint8_t type;
        std::string nameField; // 100 bytes
        std::string mode;
        std::string sizeField;
    };
    const std::string long100(100, 'n');
    // The long-name row has a name of 100 + 4 = 104 bytes, octal 150, while its name field holds
    // just the first 100 bytes. The last row has the largest size that 11 digits can express.
    const cCase cases[] = {
        {"a.txt", 1, kTypeFile, "a.txt" + std::string(95, '\0'), std::string("0000666\0", 8),
         std::string("00000000001\0", 12)},
        {"dir", 0, kTypeFolder, "dir" + std::string(97, '\0'), std::string("0000777\0", 8),
         std::string("00000000000\0", 12)},
        {long100 + "tail", 104, kTypeLongName, long100, std::string("0000666\0", 8), std::string("00000000150\0", 12)},
        {"max", kMaxEntrySize, kTypeFile, "max" + std::string(97, '\0'), std::string("0000666\0", 8),
         std::string("77777777777\0", 12)},
    };
    for (const cCase& c : cases) {
        // Deliberately without initial values: the fields compared below cover all 512 bytes
        // without a gap, so BuildHeader has to write the unused bytes too and cannot count on a
        // zeroed block.
        uint8_t raw[kBlockSize];
        ASSERT_TRUE(BuildHeader(raw, c.name, c.size, c.type)) << c.name;
        const std::string block(reinterpret_cast<const char*>(raw), kBlockSize);
        EXPECT_EQ(Field(block, kNameOffset, 100), c.nameField) << c.name;
        EXPECT_EQ(Field(block, kModeOffset, 8), c.mode) << c.name;
        EXPECT_EQ(Field(block, kUidOffset, 8), std::string("0000001\0", 8));
        EXPECT_EQ(Field(block, kGidOffset, 8), std::string("0000001\0", 8));
        EXPECT_EQ(Field(block, kSizeOffset, 12), c.sizeField) << c.name;
        EXPECT_EQ(Field(block, kTimeOffset, 12), std::string("11006102704\0", 12));
        EXPECT_EQ(uint8_t(block[kTypeOffset]), c.type);
        // The 100 bytes between the type flag at 156 and the magic at 257 stay zero.
        EXPECT_EQ(Field(block, 157, 100), std::string(100, '\0'));
        // Eight bytes span the magic field at 257 and the version field at 263, which the GNU form
        // fills as one text.
        EXPECT_EQ(Field(block, kMagicOffset, 8), std::string("ustar  \0", 8));
        EXPECT_EQ(Field(block, kUserNameOffset, 32), "user" + std::string(28, '\0'));
        EXPECT_EQ(Field(block, kGroupNameOffset, 32), "group" + std::string(27, '\0'));
        // From the end of the group name, 297 + 32 = 329, to the end of the block, 329 + 183 =
        // 512. This includes the prefix field at 345, so a long name is not split into prefix and
        // name.
        EXPECT_EQ(Field(block, 329, 183), std::string(183, '\0'));
        // Seven digits and a zero byte, holding the sum with the field counted as spaces.
        const std::string checksum = Field(block, kChecksumOffset, 8);
        EXPECT_EQ(checksum[7], '\0');
        EXPECT_EQ(std::stoll(checksum.substr(0, 7), nullptr, 8), HeaderChecksum(raw));
        EXPECT_TRUE(IsValidHeader(raw));
    }

    uint8_t raw[kBlockSize];
    EXPECT_FALSE(BuildHeader(raw, "big", kMaxEntrySize + 1, kTypeFile));
    EXPECT_FALSE(BuildHeader(raw, "negative", -1, kTypeFile));

    // Validation refuses a changed byte, a wrong magic and a checksum field that is not octal.
    ASSERT_TRUE(BuildHeader(raw, "x", 5, kTypeFile));
    struct cDamage {
        int32_t offset;
        uint8_t value;
    };
    // Each damage goes into a fresh copy of the valid block. Byte 10 lies behind the one-letter
    // name and was zero, so 'z' raises the sum by 122 while the stored checksum stays as it was.
    for (const cDamage& d : {cDamage{10, 'z'}, cDamage{kMagicOffset, 'U'}, cDamage{kChecksumOffset, '9'}}) {
        uint8_t copy[kBlockSize];
        memcpy(copy, raw, kBlockSize);
        copy[d.offset] = d.value;
        EXPECT_FALSE(IsValidHeader(copy)) << d.offset;
    }
    // A POSIX ustar magic ("ustar", a zero byte and "00") is taken as well.
    memcpy(raw + kMagicOffset,
           "ustar\0"
           "00",
           8);
    // Computed after the magic was replaced, since those bytes are part of the sum. The old
    // checksum may still be in its field, because the field is counted as spaces whatever it
    // holds.
    int64_t sum = HeaderChecksum(raw);
    // Six digits are enough for any block: 512 * 255 = 130560 is octal 377000. They are followed
    // by a zero byte and, from the next line, a space, so this layout differs from the seven
    // digits and zero byte of BuildHeader and has to be accepted too.
    snprintf(reinterpret_cast<char*>(raw) + kChecksumOffset, 8, "%06llo", static_cast<long long>(sum));
    raw[kChecksumOffset + 7] = ' ';
    EXPECT_TRUE(IsValidHeader(raw));
}

TEST(TarHeader, SafeMemberNames) {
    struct cCase {
        std::string name;
        bool safe;         // without a trailing '/'
        bool safeTrailing; // with allowTrailingSlash
    };
    // With allowTrailingSlash one '/' is allowed for, not a run of them: "a//" still has an empty
    // part after "a/", and "/" leaves an empty name. The "\x01" row is split into two literals
    // because a hex escape takes in every hex digit that follows, and 'b' is one.
    const cCase cases[] = {
        {"a", true, true},
        {"pkg/sub/file.txt", true, true},
        {"d\xC3\xA9j\xC3\xA0/\xE2\x82\xAC.txt", true, true},
        {"pkg/", false, true},
        {"", false, false},
        {"/", false, false},
        {"/etc/passwd", false, false},
        {"..", false, false},
        {"../x", false, false},
        {"a/../../x", false, false},
        {"a/..", false, false},
        {".", false, false},
        {"./a", false, false},
        {"a//b", false, false},
        {"a//", false, false},
        {"a\\b", false, false},
        {"..\\x", false, false},
        {"a\x01"
         "b",
         false, false},
        {"a\tb", false, false},
        {"a\x7f", false, false},
        {"..a/b..", true, true}, // dots inside a name are plain characters
    };
    for (const cCase& c : cases) {
        EXPECT_EQ(IsSafeMemberName(Wide(c.name), false), c.safe) << c.name;
        EXPECT_EQ(IsSafeMemberName(Wide(c.name), true), c.safeTrailing) << c.name;
    }
}

// --- the writer ---------------------------------------------------------------------------------------------------

TEST(TarWriter, FileRecordsArePaddedToBlocks) {
    struct cCase {
        int64_t size;
        size_t archiveSize; // header + padded data + two end blocks
    };
    // 513 bytes need two data blocks, so 1 + 2 + 2 = 5 blocks in all. 70000 bytes need 137, which
    // gives 140. At 0 and 512 the data already ends on a block boundary, and a fill of a whole
    // extra block would show in the size.
    const cCase cases[] = {{0, 512 * 3},   {1, 512 * 4},   {511, 512 * 4},
                           {512, 512 * 4}, {513, 512 * 5}, {70000, 512 * 140}};
    for (const cCase& c : cases) {
        std::string content;
        for (int64_t i = 0; i < c.size; ++i) {
            // The pattern repeats every 23 bytes, which does not divide 512, so data displaced by
            // one block does not compare equal.
            content.push_back(char('a' + i % 23));
        }
        cFileMemory source(content.data(), int64_t(content.size()));
        cRecordingOutput output;
        cTarWriter writer(&output, false);
        ASSERT_EQ(writer.AddFile(u"f.bin", &source), 0);
        ASSERT_EQ(writer.Finish(), 0);
        EXPECT_EQ(output.data.size(), c.archiveSize) << c.size;
        EXPECT_EQ(output.data.substr(512, content.size()), content);
        // Everything after the data is zeros: the fill and the end blocks.
        EXPECT_EQ(output.data.find_first_not_of('\0', 512 + content.size()), std::string::npos) << c.size;
        bool ended = false;
        const std::vector<cTarRecord> records = ParseRecords(output.data, &ended);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].size, c.size);
        EXPECT_TRUE(ended);
        EXPECT_EQ(output.closeCount, 0);
    }
}

TEST(TarWriter, LongNamesGetARecordOfTheirOwn) {
    struct cCase {
        std::string name;
        bool longRecord;
    };
    // 100 and 101 bytes are the two sides of the limit, counted in UTF-8 bytes and not in
    // characters. The last name has 601 bytes, so the data of its long-name record takes two
    // blocks, and ParseRecords finds the folder's header only if the fill is right.
    const cCase cases[] = {
        {std::string(100, 'a'), false},
        {std::string(101, 'b'), true},
        {std::string(98, 'c') + "\xC3\xA9\xC3\xA9", true},           // 102 bytes: the cut at 100 splits a character
        {std::string(300, 'd') + "/" + std::string(300, 'e'), true}, // over one block of name
    };
    for (const cCase& c : cases) {
        cRecordingOutput output;
        cTarWriter writer(&output, false);
        ASSERT_EQ(writer.AddDirectory(Wide(c.name)), 0) << c.name.size();
        ASSERT_EQ(writer.Finish(), 0);
        const std::vector<cTarRecord> records = ParseRecords(output.data);
        ASSERT_EQ(records.size(), c.longRecord ? 2u : 1u);
        if (c.longRecord) {
            EXPECT_EQ(records[0].type, 'L');
            EXPECT_EQ(records[0].size, int64_t(c.name.size()));
            EXPECT_EQ(records[0].data, c.name); // no terminator
            EXPECT_EQ(records[0].name, c.name.substr(0, 100));
        }
        // The entry's own header comes last and repeats the first 100 bytes of the name, whether
        // or not a long-name record precedes it.
        EXPECT_EQ(records.back().type, '5');
        EXPECT_EQ(records.back().name, c.name.substr(0, 100));
        EXPECT_EQ(records.back().size, 0);
    }
}

TEST(TarWriter, RefusesWhatCouldNotBeReadBack) {
    struct cCase {
        std::string name;
        int64_t size;
        int32_t result;
    };
    // The last two rows are the accepted ends of the ranges: 65536 name bytes, one less than the
    // refused name, and the largest size. They cost little because WriteHeader writes no entry
    // data.
    const cCase cases[] = {
        {"", 0, FourCC("name")},
        {"/abs", 0, FourCC("name")},
        {"a/../b", 0, FourCC("name")},
        {"back\\slash", 0, FourCC("name")},
        {"ctl\x1f", 0, FourCC("name")},
        {"trailing/", 0, FourCC("name")},
        {std::string(kMaxNameBytes + 1, 'n'), 0, FourCC("name")},
        {"huge", kMaxEntrySize + 1, FourCC("size")},
        {"negative", -1, FourCC("size")},
        {std::string(kMaxNameBytes, 'n'), 0, 0},
        {"ok", kMaxEntrySize, 0},
    };
    for (const cCase& c : cases) {
        cRecordingOutput output;
        cTarWriter writer(&output, false);
        EXPECT_EQ(writer.WriteHeader(Wide(c.name), c.size, kTypeFile), c.result) << c.name.substr(0, 20);
        if (c.result != 0) {
            // Checked while the writer is still alive, as its destructor will add end blocks to
            // the output. A refusal has to come before the first byte is written, or the archive
            // would hold half a record.
            EXPECT_TRUE(output.data.empty()) << c.name.substr(0, 20);
        }
    }
}

TEST(TarWriter, SourceFailuresAreErrorsNotData) {
    struct cCase {
        const char* what;
        std::string content;
        int64_t announced;
        int64_t failAt;
        int32_t result;
        std::string written; // data of the record when it is complete
    };
    // Results are compared with the announced size. "grew meanwhile" stores 5 of its 8 bytes,
    // since the header has already promised 5. "read error later" expects a read to start at 65536
    // or beyond, and at most 512 + 65536 bytes in the output. With an announced size of -1 the
    // bound is the header's 512 bytes.
    const cCase cases[] = {
        {"whole", "hello", 5, INT64_MAX, 0, "hello"},
        {"read error at once", "hello", 5, 0, FourCC("read"), ""},
        {"read error later", std::string(70000, 'r'), 70000, 65536, FourCC("read"), ""},
        {"ends early", "abc", 5, INT64_MAX, FourCC("read"), ""},
        {"grew meanwhile", "abcdefgh", 5, INT64_MAX, 0, "abcde"},
        {"size unknown", "abc", -1, INT64_MAX, FourCC("read"), ""},
    };
    for (const cCase& c : cases) {
        cScriptedSource source(c.content, c.announced, c.failAt);
        cRecordingOutput output;
        cTarWriter writer(&output, false);
        EXPECT_EQ(writer.AddFile(u"f", &source), c.result) << c.what;
        if (c.result == 0) {
            ASSERT_EQ(writer.Finish(), 0);
            const std::vector<cTarRecord> records = ParseRecords(output.data);
            ASSERT_EQ(records.size(), 1u) << c.what;
            EXPECT_EQ(records[0].data, c.written) << c.what;
            // Header, one data block and two end blocks; both successful rows have 5 bytes of
            // data.
            EXPECT_EQ(output.data.size(), 512u * 4) << c.what;
        } else {
            // Nothing but a header and the bytes read before the failure: never a -1 taken as a length.
            EXPECT_LE(output.data.size(), 512u + size_t(std::max<int64_t>(0, std::min(c.failAt, c.announced))))
                << c.what;
        }
    }
}

TEST(TarWriter, ShortWritesFail) {
    // Each limit cuts one write: the long-name header, the name, its fill, the header, the data, the fill, an end
    // block.
    const std::string name(150, 'n');
    const std::string content(700, 'c');
    // The writes end at 512 (long-name header), 662 (name), 1024 (fill), 1536 (header), 2236
    // (data), 2560 (fill), 3072 and 3584 (end blocks). Every limit lies inside a different one of
    // these ranges: 2300, for example, cuts the fill after the data, and 3300 the second end
    // block.
    const int64_t limits[] = {0, 600, 800, 1200, 1600, 2300, 2600, 3300};
    for (int64_t limit : limits) {
        cRecordingOutput output(limit);
        cFileMemory source(content.data(), int64_t(content.size()));
        int32_t result = 0;
        {
            // The inner scope destroys the writer before the checks. Its destructor tries to
            // finish the archive once more, but the output is full by then, so the size stays at
            // the limit; result was stored earlier and is not affected.
            cTarWriter writer(&output, true);
            result = writer.AddFile(Wide(name), &source);
            if (result == 0) {
                result = writer.Finish();
            }
        }
        EXPECT_EQ(result, FourCC("writ")) << limit;
        EXPECT_EQ(output.data.size(), size_t(limit));
    }
    // The complete archive: 5 blocks of records and 2 end blocks.
    cRecordingOutput output(512 * 7);
    // The limit above is exactly the archive's 3584 bytes, so a single surplus byte would turn the
    // result into 'writ'.
    cFileMemory source(content.data(), int64_t(content.size()));
    cTarWriter writer(&output, true);
    EXPECT_EQ(writer.AddFile(Wide(name), &source), 0);
    EXPECT_EQ(writer.Finish(), 0);
    EXPECT_EQ(output.closeCount, 1);
}

TEST(TarWriter, FinishAndAfterwards) {
    // An output that refuses the first end block: 'writ', still open, still held (a later Finish completes).
    cRecordingOutput refusing(0);
    {
        cTarWriter writer(&refusing, true);
        EXPECT_EQ(writer.Finish(), FourCC("writ"));
        // The output must not be closed after a failed end block even though closeOutput is set:
        // closing belongs to an archive that is complete.
        EXPECT_EQ(refusing.closeCount, 0);
    } // the destructor tries again and discards the result
    EXPECT_EQ(refusing.closeCount, 0);

    cRecordingOutput output;
    cTarWriter writer(&output, true);
    EXPECT_EQ(writer.Finish(), 0);
    EXPECT_EQ(output.closeCount, 1);
    // An archive without entries is just the two end blocks.
    EXPECT_EQ(output.data, std::string(1024, '\0'));
    // A finished writer writes nothing more.
    cFileMemory source("x", 1);
    // The result is 'clsd' although name and source are valid, and the unchanged size below shows
    // that not even a header was written.
    EXPECT_EQ(writer.AddFile(u"late", &source), FourCC("clsd"));
    EXPECT_EQ(writer.AddDirectory(u"late"), FourCC("clsd"));
    EXPECT_EQ(writer.Finish(), FourCC("clsd"));
    EXPECT_EQ(output.data.size(), 1024u);
    EXPECT_EQ(output.closeCount, 1);

    // Destroying an unfinished writer finishes it; without closeOutput the output stays open.
    cRecordingOutput kept;
    { cTarWriter scoped(&kept, false); }
    EXPECT_EQ(kept.data, std::string(1024, '\0'));
    EXPECT_EQ(kept.closeCount, 0);
}

// A file system of scripted entries, to walk trees with failures that a real disk cannot show to root.
class cScriptedFileSystem : public cReadOnlyTestFileSystem {
public:
    // The two flags default to true, so an entry given as type and content alone behaves normally.
    struct cEntry {
        int32_t type;
        std::string content;
        bool listable = true;
        bool openable = true;
    };

    cScriptedFileSystem() : cReadOnlyTestFileSystem(kFileSystemSubIdText) {}

    // Adding a path again replaces the entry but keeps its place in the listing. The walk test
    // relies on this when it breaks one entry of a finished tree.
    void Add(const std::string& path, cEntry entry) {
        if (mEntries.count(path) == 0) {
            mOrder.push_back(path);
        }
        mEntries[path] = std::move(entry);
    }

    bool Exists(const cFilePath& path) override { return Get(path) != nullptr; }
    int32_t Type(const cFilePath& path) override { return Get(path) != nullptr ? Get(path)->type : 0; }
    int64_t Size(const cFilePath& path) override {
        return Get(path) != nullptr ? int64_t(Get(path)->content.size()) : 0;
    }
    // Returns the direct children in the order they were added and ignores the sort and filter
    // arguments. For "root/base/pkg" the prefix is "root/base/pkg/": "root/base/pkg/sub" is listed
    // as "sub", while "root/base/pkg/sub/c.txt" has another '/' after the prefix and is left out.
    // An unknown or unlistable folder gives false and an empty list.
    bool List(const cFilePath& folder, cWStringList& names, int32_t, int32_t) override {
        names.Clear();
        const cEntry* entry = Get(folder);
        if (entry == nullptr || !entry->listable) {
            return false;
        }
        const std::string prefix = Key(folder) + "/";
        for (const std::string& path : mOrder) {
            if (path.compare(0, prefix.size(), prefix) == 0 && path.find('/', prefix.size()) == std::string::npos) {
                names.Append(Wide(path.substr(prefix.size())));
            }
        }
        return true;
    }
    // Null plays a file that cannot be opened. Otherwise every call creates a new object that this
    // class does not keep or delete.
    cFileInterface* Open(const cFilePath& path, int32_t) override {
        const cEntry* entry = Get(path);
        if (entry == nullptr || !entry->openable) {
            return nullptr;
        }
        return new cFileMemory(entry->content.data(), int64_t(entry->content.size()));
    }

private:
    // Joins the components with '/', the form in which Add is given its paths; a path added with a
    // leading or trailing '/' would not be found.
    static std::string Key(const cFilePath& path) {
        std::string key;
        for (int32_t i = 0; i < path.GetComponentCount(); ++i) {
            key += (i > 0 ? "/" : "") + Narrow(path.GetComponent(i));
        }
        return key;
    }
    const cEntry* Get(const cFilePath& path) const {
        auto found = mEntries.find(Key(path));
        return found != mEntries.end() ? &found->second : nullptr;
    }

    // The map sorts by path, so the order of adding is kept separately; it lets b.txt be listed
    // before a.txt, and a walk that sorted the names would be noticed.
    std::vector<std::string> mOrder;
    std::map<std::string, cEntry> mEntries;
};

TEST(TarWriter, TreeWalkOrderAndFailures) {
    struct cCase {
        const char* what;
        const char* brokenPath; // made unlistable or unopenable; null for none
        int32_t result;
        std::vector<std::string> records; // type and name of every record written
    };
    // A folder's entry is written before the folder is listed, so "5 base/pkg/sub" is present even
    // when listing it fails. A file is opened before its header is written, so c.txt leaves no
    // record. After either failure a.txt, which comes after sub, is missing because the walk has
    // stopped. No record exists for "base" itself, just for the full name.
    const cCase cases[] = {
        {"whole tree",
         nullptr,
         0,
         {"5 base/pkg", "0 base/pkg/b.txt", "5 base/pkg/sub", "0 base/pkg/sub/c.txt", "5 base/pkg/sub/empty",
          "0 base/pkg/a.txt"}},
        {"unlistable folder",
         "root/base/pkg/sub",
         FourCC(" dir"),
         {"5 base/pkg", "0 base/pkg/b.txt", "5 base/pkg/sub"}},
        {"unopenable file",
         "root/base/pkg/sub/c.txt",
         FourCC("open"),
         {"5 base/pkg", "0 base/pkg/b.txt", "5 base/pkg/sub"}},
    };
    for (const cCase& c : cases) {
        cScriptedFileSystem fs;
        fs.Add("root", {kFileTypeFolder, ""});
        fs.Add("root/base", {kFileTypeFolder, ""});
        fs.Add("root/base/pkg", {kFileTypeFolder, ""});
        fs.Add("root/base/pkg/b.txt", {kFileTypeFile, "bee"});
        fs.Add("root/base/pkg/device", {kFileTypeOther, ""}); // neither file nor folder: left out
        fs.Add("root/base/pkg/sub", {kFileTypeFolder, ""});
        fs.Add("root/base/pkg/sub/c.txt", {kFileTypeFile, "sea"});
        fs.Add("root/base/pkg/sub/empty", {kFileTypeFolder, ""});
        fs.Add("root/base/pkg/a.txt", {kFileTypeFile, "ay"});
        if (c.brokenPath != nullptr) {
            // Both flags are off for a folder, whereas the ".txt" branch below turns off opening
            // alone.
            cScriptedFileSystem::cEntry broken = {kFileTypeFolder, "", false, false};
            if (std::string(c.brokenPath).find(".txt") != std::string::npos) {
                broken = {kFileTypeFile, "sea", true, false};
            }
            fs.Add(c.brokenPath, broken);
        }
        cRecordingOutput output;
        cTarWriter writer(&output, false);
        // Bound to the scripted file system, so the walk's queries go to fs and not to the disk.
        cFilePath root(u"root", &fs);
        EXPECT_EQ(writer.AddTree(root, u"base/pkg"), c.result) << c.what;
        std::vector<std::string> written;
        for (const cTarRecord& record : ParseRecords(output.data)) {
            written.push_back(std::string(1, record.type) + " " + record.name);
        }
        EXPECT_EQ(written, c.records) << c.what;
    }
}

class TarWriterOnDisk : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works with paths built
    // on an empty root.
    void SetUp() override { ASSERT_FALSE(mRoot.Path().empty()); }

    cFilePath At(const std::string& relative) const { return PathOf(mRoot / relative); }

    // Returns "type name data" for every record; a folder has no data and so ends in a space, as
    // in "5 pkg ". EXPECT is used because the ASSERT macros return without a value and do not
    // compile in a function that returns one.
    std::vector<std::string> WrittenRecords(const cFilePath& path, int32_t expectedResult) {
        cRecordingOutput output;
        cTarWriter writer(&output, false);
        EXPECT_EQ(writer.AddPath(path), expectedResult);
        std::vector<std::string> written;
        for (const cTarRecord& record : ParseRecords(output.data)) {
            written.push_back(std::string(1, record.type) + " " + record.name + " " + record.data);
        }
        return written;
    }

    cTempFolder mRoot;
};

TEST_F(TarWriterOnDisk, AddPathNamesEntriesFromTheParent) {
    ASSERT_TRUE(MakeTestFolder(mRoot / "pkg"));
    ASSERT_TRUE(WriteTestFile(mRoot / "pkg/x.txt", "ex"));
    ASSERT_TRUE(MakeTestFolder(mRoot / "pkg/e"));
    // Opening a pipe for reading normally waits until something opens it for writing, so the walk
    // has to recognise it by type beforehand.
    ASSERT_EQ(mkfifo((mRoot / "pkg/pipe").c_str(), 0600), 0); // neither file nor folder: left out

    // Children come in the folder's listing order, each without a trailing '/'.
    cWStringList listing;
    // The order of an unsorted listing is up to the disk's file system. The expected records are
    // therefore derived from a listing made here, which matches only if the writer lists the
    // folder in the same unsorted order.
    ASSERT_TRUE(GetOSFileSystem()->List(At("pkg"), listing, kSortNone, kListSkipDotEntries));
    std::vector<std::string> expected = {"5 pkg "};
    for (int32_t i = 0; i < listing.Count(); ++i) {
        const std::string name = Narrow(listing[i]);
        if (name == "x.txt") {
            expected.push_back("0 pkg/x.txt ex");
        } else if (name == "e") {
            expected.push_back("5 pkg/e ");
        }
    }
    EXPECT_EQ(WrittenRecords(At("pkg"), 0), expected);
    // A file given directly is also named from its parent, so "pkg/" does not appear.
    EXPECT_EQ(WrittenRecords(At("pkg/x.txt"), 0), std::vector<std::string>{"0 x.txt ex"});
    EXPECT_TRUE(WrittenRecords(At("missing"), FourCC("exis")).empty());
}

TEST_F(TarWriterOnDisk, LinkLoopsAreNotFollowedForever) {
    ASSERT_TRUE(MakeTestFolder(mRoot / "pkg"));
    ASSERT_TRUE(MakeTestFolder(mRoot / "other"));
    ASSERT_TRUE(WriteTestFile(mRoot / "other/o.txt", "oh"));
    // The target is resolved from the folder that holds the link, so "." is pkg itself, an
    // ancestor of the link; following it would produce pkg/self/self and so on.
    ASSERT_EQ(symlink(".", (mRoot / "pkg/self").c_str()), 0);
    ASSERT_EQ(symlink("../other", (mRoot / "pkg/away").c_str()), 0);
    // The link back to pkg is left out; the one to a folder outside the walk is followed once.
    const std::vector<std::string> expected = {"0 pkg/away/o.txt oh", "5 pkg ", "5 pkg/away "};
    std::vector<std::string> written = WrittenRecords(At("pkg"), 0);
    // Makes the comparison independent of the listing order. In the expected list "5 pkg " comes
    // before "5 pkg/away " because a space sorts before '/'.
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, expected);
}

TEST_F(TarWriterOnDisk, UnsafeNamesOnDiskStopTheWalk) {
    ASSERT_TRUE(MakeTestFolder(mRoot / "pkg"));
    // The name on disk contains one backslash, an ordinary character in POSIX file names but
    // refused in a member name.
    ASSERT_TRUE(WriteTestFile(mRoot / "pkg/back\\slash", "b"));
    // The record of pkg stays in the output, as it was written before its content was looked at.
    // The file is not skipped: the caller gets 'name' and can tell that the archive is incomplete.
    EXPECT_EQ(WrittenRecords(At("pkg"), FourCC("name")), std::vector<std::string>{"5 pkg "});
}

} // namespace
} // namespace nTarArchiveTest
