/*
 * Drives the chunk writers against an in-memory recording stream and compares the bytes that
 * arrive with bytes the tests build on their own. Plain bodies are checked packet by packet or
 * decoded back into pixels, while compressed chunks are unpacked and compared with the plain chunk
 * they wrap. The stream also logs the length of its writes and can refuse chosen ones, which
 * exposes the flush rule and the failure paths. The base fixture starts with no compression
 * setting, so a test that wants the wrapper must switch it on before it calls a writer. A derived
 * fixture adds a small image list for the raw record and range writers.
 */
#include "document/file/clip_body_write.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "document/clip_settings.h"
#include "document/image_list.h"
#include "document/internal/clip_write_test_support.h"
#include "document/internal/image_store_test_support.h"
#include "foundation/compressor.h"
#include "foundation/compressor_multi_thread.h"
#include "foundation/file.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"
#include "image/rle_block.h"

namespace {

// Whether the bytes are a "ZCHK" chunk around the plain chunk: the inner identifier and size field stand as they
// are, and the container holds the whole plain chunk.
::testing::AssertionResult WrapsChunk(const std::vector<uint8_t>& bytes, const std::vector<uint8_t>& plain) {
    // 24 bytes cover the outer header (8), the copied inner header (8) and the container's first 8
    // bytes, whose second half is its length field.
    if (bytes.size() < 24 || plain.size() < 8 || std::string(bytes.begin(), bytes.begin() + 4) != "ZCHK")
        return ::testing::AssertionFailure() << "no compressed chunk";
    if (!std::equal(plain.begin(), plain.begin() + 8, bytes.begin() + 8))
        return ::testing::AssertionFailure() << "the inner identifier or size field differs";
    // The container starts at offset 16 and holds the plain chunk from its first byte, so the
    // inner header is present twice: once readable in front and once compressed.
    if (DecompressContainer(bytes.data() + 16) != plain)
        return ::testing::AssertionFailure() << "the container does not hold the plain chunk";
    return ::testing::AssertionSuccess();
}

// GoogleTest builds a new fixture for each test, so neither the setting nor the work buffer
// carries over from one test to another.
class ClipBodyWriter : public ::testing::Test {
protected:
    // The program's configuration holds no compression setting unless a test stores one.
    void SetUp() override { SetCompression(nullptr); }
    // The setting is looked up again at each call of a writer that depends on it, so a test may
    // change it between two writes.
    void SetCompression(const char16_t* value) { mHooks.SetCompression(value); }

    cClipWriteHooks mHooks;
    // Exactly the size the writers demand; they do not check it, and a smaller buffer would be
    // overrun.
    std::vector<uint8_t> mWork = std::vector<uint8_t>(kClipWorkBufferSize);
};

// Pixel i of a row: every index gives another premultiplied pixel.
cRGBAPixel Distinct(int32_t i) {
    // Only the low 16 bits of the index count, so indices stay distinct up to 65535. Index 300
    // gives 44, 1, 0, 255. With full alpha, any colour is a valid premultiplied one.
    return cRGBAPixel{uint8_t(i & 0xFF), uint8_t((i >> 8) & 0xFF), 0, 255};
}

// The order in which a body stores a pixel: b, g, r, a, four bytes after the control byte.
void AppendPixelBytes(std::vector<uint8_t>& out, const cRGBAPixel& pixel) {
    out.push_back(pixel.b);
    out.push_back(pixel.g);
    out.push_back(pixel.r);
    out.push_back(pixel.a);
}

// Rows given as pixel indices; the packets expected as (control byte, indices of the pixels that follow).
struct cPacket {
    // Zero or more: control + 1 literal pixels follow. Negative: one pixel follows and stands for
    // 1 - control equal ones, so -1 means two and -123 means 124.
    int32_t control;
    std::vector<int32_t> pixels;
};

std::vector<int32_t> Repeat(int32_t index, int32_t count) {
    return std::vector<int32_t>(size_t(count), index);
}

std::vector<int32_t> Range(int32_t first, int32_t count) {
    std::vector<int32_t> indices;
    for (int32_t i = 0; i < count; ++i)
        indices.push_back(first + i);
    return indices;
}

// The first list is taken by value, so the caller's list stays as it was and calls can be nested.
std::vector<int32_t> JoinRuns(std::vector<int32_t> a, const std::vector<int32_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The cases pin the packet limits: a packet covers at most 124 pixels, and a repeat needs at least
// two. A run of 125 therefore splits into 124 and a single pixel, which can only be a literal.
// Both odd and even body lengths occur, so the pad byte is tested present and absent.
TEST_F(ClipBodyWriter, RowsBecomeTheExpectedPackets) {
    struct {
        const char* name;
        std::vector<int32_t> row;
        std::vector<cPacket> packets;
    } const cases[] = {
        {"one pixel is a literal of one", {7}, {{0, {7}}}},
        {"two equal pixels repeat", {7, 7}, {{-1, {7}}}},
        {"200 equal pixels: 124 and 76", Repeat(3, 200), {{-123, {3}}, {-75, {3}}}},
        {"distinct pixels stay literal", {1, 2, 3}, {{2, {1, 2, 3}}}},
        {"a literal stops before a pair", {1, 2, 2}, {{0, {1}}, {-1, {2}}}},
        {"a single last pixel after a run", {5, 5, 6}, {{-1, {5}}, {0, {6}}}},
        {"130 distinct pixels: 124 and 6", Range(10, 130), {{123, Range(10, 124)}, {5, Range(134, 6)}}},
        {"a run of 125 leaves a literal of one", Repeat(4, 125), {{-123, {4}}, {0, {4}}}},
        {"mixed", JoinRuns(JoinRuns({1, 2}, Repeat(9, 5)), {3}), {{1, {1, 2}}, {-4, {9}}, {0, {3}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t width = int32_t(c.row.size());
        cRGBABlock image(width, 1);
        for (int32_t x = 0; x < width; ++x)
            image.At(x, 0) = Distinct(c.row[size_t(x)]);
        std::vector<uint8_t> expected;
        for (const auto& packet : c.packets) {
            // The cast keeps the two's complement byte: -123 is stored as 0x85.
            expected.push_back(uint8_t(int8_t(packet.control)));
            for (int32_t index : packet.pixels)
                AppendPixelBytes(expected, Distinct(index));
        }
        const bool odd = (expected.size() & 1) != 0;

        cRecordingStream stream;
        ASSERT_EQ(WriteRunLengthBody(stream, mWork.data(), image, ClipChunkId("DBOD")), 0);
        const std::vector<uint8_t> bytes = stream.Contents();
        // Fatal on purpose, since the checks below index into the bytes. One pixel gives 8 + 5 + 1
        // = 14 bytes and a size field of 6, because the header is not counted.
        ASSERT_EQ(bytes.size(), 8 + expected.size() + (odd ? 1 : 0));
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "DBOD");
        EXPECT_EQ(BigEndian32(&bytes[4]), expected.size() + (odd ? 1 : 0)) << "the pad byte is counted";
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bytes.begin() + 8));
        if (odd) {
            EXPECT_EQ(bytes.back(), 0x80);
        }
        // The writer seeks back to patch the size field. Unless it returned to the end, the next
        // chunk would overwrite this body.
        EXPECT_EQ(stream.Tell(), int64_t(bytes.size())) << "the writer ends at the end of the stream";
    }
}

// Six equal pixels in two rows must give two packets of three (control -2), not one of six
// (control -5). The body is 10 bytes, so no pad follows.
TEST_F(ClipBodyWriter, EachRowIsCodedOnItsOwn) {
    cRGBABlock image(3, 2);
    FillPixel(image, Distinct(8));
    cRecordingStream stream;
    ASSERT_EQ(WriteRunLengthBody(stream, mWork.data(), image, ClipChunkId("PBOD")), 0);
    std::vector<uint8_t> expected;
    for (int32_t row = 0; row < 2; ++row) {
        expected.push_back(uint8_t(int8_t(-2)));
        AppendPixelBytes(expected, Distinct(8));
    }
    const std::vector<uint8_t> bytes = stream.Contents();
    ASSERT_EQ(bytes.size(), 8 + expected.size());
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "PBOD");
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bytes.begin() + 8));
}

// The pending bytes go out after the row that takes them past (32,512 - width) x 4 bytes, and at the end.
TEST_F(ClipBodyWriter, WorkBufferIsFlushedByThePendingLengthRule) {
    const int32_t width = 1000;
    const int32_t height = 70;
    cRGBABlock image(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            image.At(x, y) = cRGBAPixel{uint8_t(x), uint8_t(x >> 8), uint8_t(y), 255};
    // Neighbouring pixels differ, so a row is all literals: 4000 pixel bytes plus one control byte
    // for each started group of 124, which makes 9.
    const int32_t row = 4 * width + (width + 123) / 124; // a literal row: 4009 bytes
    // The limit is (32512 - 1000) x 4 = 126048 bytes. 31 rows hold 124279 and stay pending; the
    // 32nd brings 128288, which passes the limit and still fits the buffer of 131072.
    const int32_t rowsPerFlush = (kClipFlushPixels - width) * 4 / row + 1;
    ASSERT_EQ(rowsPerFlush, 32);

    cRecordingStream stream;
    ASSERT_EQ(WriteRunLengthBody(stream, mWork.data(), image, ClipChunkId("DBOD")), 0);
    // In order: the identifier, the "CRV8" placeholder, two flushes of 32 rows, the last 6 rows,
    // and the size patched over the placeholder. The body is 280630 bytes, an even number, so no
    // pad write appears.
    const std::vector<int32_t> expected = {4, 4, 32 * row, 32 * row, 6 * row, 4};
    EXPECT_EQ(stream.writes, expected);

    // Decoded row by row the body gives the image back.
    const std::vector<uint8_t> bytes = stream.Contents();
    const uint8_t* at = bytes.data() + 8;
    std::vector<cRGBAPixel> decoded(width);
    for (int32_t y = 0; y < height; ++y) {
        // The decoder returns where the next row starts, so one misread row would derail those
        // after it.
        at = DecodeRLEBlock32(at, bytes.data() + bytes.size(), decoded.data(), width);
        ASSERT_NE(at, nullptr);
        ASSERT_EQ(std::memcmp(decoded.data(), image.Row(y), size_t(width) * 4), 0);
    }
}

TEST_F(ClipBodyWriter, RowsWiderThanTheWorkBufferAreStillWritten) {
    // Row 0 is all literals: 132000 + 267 = 132267 bytes, more than the work buffer holds. Row 1
    // is made of runs of three and needs far less, but it takes the same separate buffer, because
    // the choice depends on the width alone.
    const int32_t width = 33000;
    cRGBABlock image(width, 2);
    for (int32_t x = 0; x < width; ++x) {
        image.At(x, 0) = Distinct(x);
        image.At(x, 1) = Distinct(x / 3);
    }
    cRecordingStream stream;
    ASSERT_EQ(WriteRunLengthBody(stream, mWork.data(), image, ClipChunkId("DBOD")), 0);
    const std::vector<uint8_t> bytes = stream.Contents();
    ASSERT_EQ(BigEndian32(&bytes[4]), bytes.size() - 8);
    const uint8_t* at = bytes.data() + 8;
    std::vector<cRGBAPixel> decoded(width);
    for (int32_t y = 0; y < 2; ++y) {
        at = DecodeRLEBlock32(at, bytes.data() + bytes.size(), decoded.data(), width);
        ASSERT_NE(at, nullptr);
        EXPECT_EQ(std::memcmp(decoded.data(), image.Row(y), size_t(width) * 4), 0);
    }
}

// A refused write ends the body with -1 and a warning; the size field is still patched to what was written.
TEST_F(ClipBodyWriter, ShortWriteFailsTheBodyButPatchesItsSize) {
    cRGBABlock image(40, 40);
    FillPixel(image, Distinct(1));
    cRecordingStream stream;
    // The three 4-byte writes (identifier, placeholder, patched size) pass. The rows, 40 x 5 = 200
    // bytes kept pending until the end, go out in one write and are refused.
    stream.refuse = [](cRecordingStream&, const uint8_t*, int32_t length) { return length > 4; };
    EXPECT_EQ(WriteRunLengthBody(stream, mWork.data(), image, ClipChunkId("DBOD")), -1);
    // The coding stops at the refused write, so the user is told once.
    EXPECT_EQ(mHooks.Warnings(), 1);
    const std::vector<uint8_t> bytes = stream.Contents();
    ASSERT_EQ(bytes.size(), 8u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "DBOD");
    EXPECT_EQ(BigEndian32(&bytes[4]), 0u) << "no \"CRV8\" placeholder is left behind";
}

TEST_F(ClipBodyWriter, CompressedChunkWrapsTheWholeInnerChunk) {
    std::mt19937 random(5);
    bool sawOdd = false;
    bool sawEven = false;
    // Whether the container's length is odd depends on the data, so the length grows until both
    // parities have turned up. The check after the loop fails if one never did.
    for (int32_t length = 9; length < 200 && !(sawOdd && sawEven); ++length) {
        std::vector<uint8_t> inner(static_cast<size_t>(length));
        for (auto& byte : inner)
            byte = uint8_t(random());
        // Only the identifier is set; the size field stays random. The wrapper copies these 8
        // bytes without interpreting them.
        std::memcpy(inner.data(), "SRAW", 4);
        cRecordingStream stream;
        ASSERT_EQ(WriteCompressedChunk(inner.data(), length, stream), 0);
        const std::vector<uint8_t> bytes = stream.Contents();
        ASSERT_GE(bytes.size(), 16u);
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "ZCHK");
        EXPECT_TRUE(std::equal(inner.begin(), inner.begin() + 8, bytes.begin() + 8))
            << "the inner identifier and size field stand as they are";
        const uint32_t size = BigEndian32(&bytes[4]);
        ASSERT_EQ(size_t(size) + 8, bytes.size()) << "the size counts the pad byte";
        const size_t n = bytes.size() - 16;
        // The container tells its own length; the byte after it, when there is one, is the zero pad.
        const uint32_t containerSize = BigEndian32(&bytes[20]);
        ASSERT_LE(containerSize, n);
        if (containerSize < n) {
            EXPECT_EQ(n - containerSize, 1u);
            EXPECT_EQ(bytes.back(), 0);
            EXPECT_EQ(containerSize & 1, 1u);
            sawOdd = true;
        } else {
            EXPECT_EQ(containerSize & 1, 0u);
            sawEven = true;
        }
        EXPECT_EQ(std::string(bytes.begin() + 16, bytes.begin() + 20), "czmp");
        ASSERT_EQ(BigEndian32(&bytes[28]), uint32_t(nBase::kCompressionZLib)) << "method 100";
        EXPECT_EQ(DecompressContainer(bytes.data() + 16), inner);
    }
    EXPECT_TRUE(sawOdd && sawEven);
    cRecordingStream stream;
    // Four bytes are fewer than the 8 of an inner header, so the call returns before it compresses
    // or writes.
    EXPECT_EQ(WriteCompressedChunk(reinterpret_cast<const uint8_t*>("SRAW"), 4, stream), -1) << "no inner header";
}

// The wrapper's container is the zlib container at level 1, byte for byte (level 6 would give other bytes here),
// for chunks one after the other on one thread, which share a kept compressor and its buffers: smaller and larger
// than the one before, and one beyond what is kept.
TEST_F(ClipBodyWriter, CompressedChunkIsTheLevelOneContainer) {
    // The reference comes from a new compressor each time, so leftovers in the kept one would show
    // as a difference. EXPECT is used because ASSERT cannot return from a lambda that yields a
    // value.
    auto container = [](const std::vector<uint8_t>& inner, int32_t level) {
        nBase::cCompressorMultiThread compressor(nBase::kCompressionZLib, level);
        EXPECT_EQ(compressor.Compress(inner.data(), int64_t(inner.size())), 0);
        std::vector<uint8_t> out(size_t(compressor.ContainerSize()));
        compressor.WriteContainer(out.data(), int64_t(out.size()));
        return out;
    };
    uint32_t state = 7;
    // The order matters: 300 follows a larger chunk and must not pick up its leftovers, and 70000
    // follows the chunk after which the compressor is let go.
    for (const size_t length : {100000, 300, 1300000, 70000, 40, 200000}) {
        SCOPED_TRACE(testing::Message() << "length " << length);
        std::vector<uint8_t> inner(length);
        const uint32_t noise = length % 3 == 0 ? 2 : 5; // noisier chunks need more room than the ones before
        for (size_t i = 0; i < inner.size(); ++i) {
            state = state * 214013u + 2531011u;
            // Random bytes are mixed into runs of seven equal ones, so the data compresses, but
            // not trivially. The state runs on from chunk to chunk, which gives each one different
            // noise.
            inner[i] = (state >> 16) % noise == 0 ? uint8_t(state >> 24) : uint8_t(i / 7);
        }
        std::memcpy(inner.data(), "SRAW", 4);
        cRecordingStream stream;
        ASSERT_EQ(WriteCompressedChunk(inner.data(), int64_t(inner.size()), stream), 0);
        const std::vector<uint8_t> bytes = stream.Contents();
        const std::vector<uint8_t> levelOne = container(inner, 1);
        // Proves that the comparison can tell the levels apart at all.
        if (length == 100000) {
            ASSERT_NE(levelOne, container(inner, 6));
        }
        // The container may be followed by a pad byte, hence at least and not equal.
        ASSERT_GE(bytes.size(), 16 + levelOne.size());
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 16, bytes.begin() + 16 + long(levelOne.size())), levelOne);
    }
}

// Only the exact text "1" switches compression on; the compressed chunk holds the plain chunk.
TEST_F(ClipBodyWriter, BodyIsCompressedOnlyForTheExactSetting) {
    cRGBABlock image(30, 9);
    std::mt19937 random(3);
    FillRandom(image, random);
    cRecordingStream plain;
    // The plain bytes serve as the reference for both outcomes: equal to the output when the
    // setting is off, wrapped inside it when on.
    SetCompression(nullptr);
    ASSERT_EQ(WriteImageBodyChunk(plain, mWork.data(), image, ClipChunkId("DBOD")), 0);
    const std::vector<uint8_t> plainBytes = plain.Contents();

    struct {
        const char16_t* value;
        bool compressed;
    } const cases[] = {{u"1", true}, {u"0", false}, {u"true", false}, {u" 1", false}, {u"1 ", false}, {u"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(cNarrowText(cWString(c.value), true).View()));
        SetCompression(c.value);
        cRecordingStream stream;
        ASSERT_EQ(WriteImageBodyChunk(stream, mWork.data(), image, ClipChunkId("DBOD")), 0);
        const std::vector<uint8_t> bytes = stream.Contents();
        if (!c.compressed) {
            EXPECT_EQ(bytes, plainBytes);
            continue;
        }
        EXPECT_TRUE(WrapsChunk(bytes, plainBytes));
    }
}

// Adds a list with two entries, one from random pixels and one from a null image, so the raw
// writers meet both kinds.
class ClipRawImageWriter : public ClipBodyWriter {
protected:
    void SetUp() override {
        // The override replaces the base version, which must be called for the compression setting
        // to be cleared.
        ClipBodyWriter::SetUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without
        // the disk map.
        ASSERT_TRUE(mDiskMap.IsOpen());
        mList = std::make_unique<cImageList>("raw", 70, 66, 1.0);
        cRGBABlock image(70, 66);
        std::mt19937 random(11);
        FillRandom(image, random);
        ASSERT_NE(mList->InsertImage(&image, -1), 0u);
        ASSERT_NE(mList->InsertImage(nullptr, 0), 0u);
    }
    void TearDown() override {
        // The list goes first, while the disk map still exists.
        mList.reset();
        ClipBodyWriter::TearDown();
    }

    cScopedDiskMap mDiskMap;
    std::unique_ptr<cImageList> mList;
};

// The record's own length field is the chunk size; the colour-group flag picks "PRAW".
TEST_F(ClipRawImageWriter, RawChunkIsTheRecordUnderItsIdentifier) {
    for (int32_t index = 0; index < 2; ++index) {
        for (bool flag : {false, true}) {
            // The record written alone is the reference: a raw chunk is the 4-byte identifier
            // followed by exactly these bytes. The writer adds no size field because the record
            // begins with one. A record of 100 bytes would give a chunk of 104 with 96 in that
            // field.
            cFileMemory record;
            ASSERT_EQ(mList->WriteImageRecord(index, record), 1);
            ASSERT_EQ(record.Close(), 0);
            cRecordingStream stream;
            ASSERT_NE(WriteRawImageChunk(stream, *mList, index, flag), 0);
            const std::vector<uint8_t> bytes = stream.Contents();
            ASSERT_EQ(bytes.size(), size_t(record.Size()) + 4);
            EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), flag ? "PRAW" : "SRAW");
            EXPECT_EQ(std::memcmp(bytes.data() + 4, record.GetData(), size_t(record.Size())), 0);
            EXPECT_EQ(BigEndian32(&bytes[4]) + 8, bytes.size()) << "the length field is the chunk size";
        }
    }
}

TEST_F(ClipRawImageWriter, CompressedRawChunk) {
    cRecordingStream plain;
    ASSERT_NE(WriteRawImageChunk(plain, *mList, 1, false), 0);
    SetCompression(u"1");
    cRecordingStream stream;
    ASSERT_NE(WriteRawImageChunk(stream, *mList, 1, false), 0);
    const std::vector<uint8_t> bytes = stream.Contents();
    const std::vector<uint8_t> plainBytes = plain.Contents();
    EXPECT_TRUE(WrapsChunk(bytes, plainBytes));
}

// A record that cannot be written leaves nothing of its chunk behind.
TEST_F(ClipRawImageWriter, FailedRecordLeavesNoChunk) {
    cRecordingStream stream;
    // With four bytes in front, going back to the chunk's start (4) can be told from going back to
    // the start of the stream (0).
    ASSERT_EQ(stream.Write("DBOD", 4), 4);
    EXPECT_EQ(WriteRawImageChunk(stream, *mList, 5, false), 0) << "a missing entry";
    // The identifier was written before the entry proved missing. The position is what counts, as
    // the next chunk is written from there.
    EXPECT_EQ(stream.Tell(), 4);
    // The 4-byte identifier still passes, so this failure comes from inside the record of an entry
    // that exists.
    stream.refuse = [](cRecordingStream&, const uint8_t*, int32_t length) { return length > 4; };
    EXPECT_EQ(WriteRawImageChunk(stream, *mList, 0, false), 0) << "a refused write";
    EXPECT_EQ(stream.Tell(), 4);
}

// The range writer counts one image when it starts and one per chunk, and stops at the first failure.
TEST_F(ClipRawImageWriter, ImageRangeStopsAtTheFirstFailure) {
    cClipWriteProgress progress;
    cRecordingStream stream;
    // Frames 10 and 11 map to entries 0 and 1, since the first frame is subtracted. The count is 1
    // at the start plus 2 chunks. No gauge is set, so no question can be asked.
    WriteImageRange(stream, 10, 11, 10, *mList, false, progress);
    EXPECT_EQ(progress.errorState, 0);
    EXPECT_EQ(progress.imageCounter, 3);
    EXPECT_EQ(ChunkIds(WalkChunks(stream.Contents(), 0)), (std::vector<std::string>{"SRAW", "SRAW"}));

    cClipWriteProgress failing;
    cRecordingStream second;
    WriteImageRange(second, 10, 14, 10, *mList, true, failing); // entries 2 to 4 do not exist
    EXPECT_EQ(failing.errorState, 1);
    // The chunk that fails is counted too: 1 at the start, 2 written and 1 failed. Frames 13 and
    // 14 are not tried.
    EXPECT_EQ(failing.imageCounter, 4);
    EXPECT_EQ(ChunkIds(WalkChunks(second.Contents(), 0)), (std::vector<std::string>{"PRAW", "PRAW"}));
}

} // namespace
