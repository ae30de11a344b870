// The check values a clip content stream gets while it is written are the ones read back from the written bytes:
// for chunks written in any pieces, with a pad byte, with the form's size patched last, and for streams in which a
// chunk's bytes change after they were written or the last chunk is cut short.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "document/file/clip_content.h"
#include "document/file/internal/clip_chunk_checks.h"
#include "document/internal/clip_test_support.h"
#include "document/internal/clip_write_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "foundation/file.h"
#include "image/rgba_block.h"

namespace {

// One step of writing: bytes at the stream's position, or a move to an offset (-1: the end) before them.
struct cWriteStep {
    int64_t seekTo;
    std::string bytes;
};

struct cCheckCase {
    const char* name;
    std::vector<cWriteStep> steps;
    bool inOrder;
    size_t checkCount;
};

constexpr int64_t kStepHere = -2;
constexpr int64_t kStepEnd = -1;

std::string CheckedChunk(const char* id, const std::string& payload, bool pad) {
    const auto size = uint32_t(payload.size() + (pad && payload.size() % 2 != 0 ? 1 : 0));
    std::string bytes(id, 4);
    for (int shift = 24; shift >= 0; shift -= 8) {
        bytes += char(uint8_t(size >> shift));
    }
    bytes += payload;
    if (payload.size() % 2 != 0) {
        bytes += '\0';
    }
    return bytes;
}

// A stream in memory that reads back what was written to it, as the save's file does.
class cReadBackStream final : public cFileInterface {
public:
    int32_t Close() override { return 0; }
    int32_t OpenReadWrite(const cFilePath&) override { return 0; }
    int32_t OpenRead(const cFilePath&) override { return 0; }
    int32_t OpenWrite(const cFilePath&) override { return 0; }
    int32_t Read(void* buffer, int32_t length) override {
        const int64_t count = std::max<int64_t>(0, std::min<int64_t>(length, int64_t(mBytes.size()) - mPosition));
        std::memcpy(buffer, mBytes.data() + mPosition, size_t(count));
        mPosition += count;
        return int32_t(count);
    }
    int32_t Write(const void* buffer, int32_t length) override {
        if (size_t(mPosition) + size_t(length) > mBytes.size()) {
            mBytes.resize(size_t(mPosition) + size_t(length));
        }
        std::memcpy(mBytes.data() + mPosition, buffer, size_t(length));
        mPosition += length;
        return length;
    }
    int32_t Seek(int64_t offset, int32_t origin) override {
        mPosition = origin == 0 ? offset : origin == 1 ? mPosition + offset : int64_t(mBytes.size()) - offset;
        return 0;
    }
    int64_t Tell() const override { return mPosition; }
    int64_t Size() override { return int64_t(mBytes.size()); }
    bool IsOpen() const override { return true; }
    int32_t Mode() const override { return 2; }
    void SetDeleteOnClose() override {}

private:
    std::string mBytes;
    int64_t mPosition = 0;
};

const std::string kCheckedForm = std::string("FORM") + std::string(4, '\0') + "CRVP";

void ExpectSameChecks(const std::vector<cClipChunkCheck>& got, const std::vector<cClipChunkCheck>& expected) {
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].offset, expected[i].offset) << "check " << i;
        EXPECT_EQ(got[i].length, expected[i].length) << "check " << i;
        EXPECT_EQ(got[i].crc, expected[i].crc) << "check " << i;
    }
}

TEST(ClipChunkCheckWriter, ChecksAreTheWrittenBytesChecks) {
    const std::string odd = CheckedChunk("LNAM", "Ink", false); // an odd size, its pad byte not counted
    const std::string empty = CheckedChunk("LRSR", "", true);
    const std::string body = CheckedChunk("DBOD", std::string(300, 'x'), true);
    const std::vector<cCheckCase> cases = {
        {"whole chunks", {{kStepHere, kCheckedForm + odd + empty + body}}, true, 3},
        {"pieces across the form header and every chunk",
         {{kStepHere, kCheckedForm.substr(0, 5)},
          {kStepHere, kCheckedForm.substr(5) + odd.substr(0, 3)},
          {kStepHere, odd.substr(3, 6)},
          {kStepHere, odd.substr(9) + empty + body.substr(0, 100)},
          {kStepHere, body.substr(100)}},
         true,
         3},
        {"the form's size patched last", {{kStepHere, kCheckedForm + odd + body}, {4, "\x01\x02\x03\x04"}, {kStepEnd, ""}}, true, 2},
        {"a chunk's size patched after its payload",
         {{kStepHere, kCheckedForm + odd + "DBODCRV8" + std::string(300, 'x')}, {int64_t(kCheckedForm.size() + odd.size() + 4),
                                                                     body.substr(4, 4)}},
         false,
         2},
        {"a chunk's payload changed", {{kStepHere, kCheckedForm + odd + body}, {int64_t(kCheckedForm.size() + 9), "y"}}, false, 2},
        {"the last chunk cut short", {{kStepHere, kCheckedForm + odd + body.substr(0, 40)}}, true, 0},
        {"the last header cut short", {{kStepHere, kCheckedForm + odd + body.substr(0, 5)}}, true, 0},
        {"the form header alone", {{kStepHere, kCheckedForm}}, true, 0},
    };
    for (const cCheckCase& test : cases) {
        SCOPED_TRACE(test.name);
        cReadBackStream stream;
        cClipChunkCheckWriter writer(stream);
        for (const cWriteStep& step : test.steps) {
            if (step.seekTo != kStepHere) {
                ASSERT_EQ(writer.Seek(step.seekTo == kStepEnd ? 0 : step.seekTo, step.seekTo == kStepEnd ? 2 : 0), 0);
            }
            ASSERT_EQ(writer.Write(step.bytes.data(), int32_t(step.bytes.size())), int32_t(step.bytes.size()));
        }
        const std::vector<cClipChunkCheck> got = writer.Checks();
        EXPECT_EQ(writer.TookEveryByteInOrder(), test.inOrder);
        EXPECT_EQ(writer.Tell(), stream.Size());
        EXPECT_EQ(got.size(), test.checkCount);
        ExpectSameChecks(got, ListClipChunkChecks(stream));
    }
}

class ClipChunkCheckSave : public cClipTest {};

// A clip saved with compressed chunks passes every byte in order, so its checks are never read back; without
// compression the run-length bodies patch their sizes and the checks are read back. Both give the bytes' checks.
TEST_F(ClipChunkCheckSave, ClipContentChecksWithAndWithoutCompression) {
    OpenDocument(90, 40, u"Clip");
    cClipWriteHooks hooks;
    cLayer* layer = mClip->mCurrentLayer;
    cRGBABlock image(90, 40);
    for (int32_t frame = 0; frame < 3; ++frame) {
        if (frame > 0) {
            ASSERT_TRUE(layer->InsertEmptyFrame(frame));
        }
        for (int32_t y = 0; y < 40; ++y) {
            for (int32_t x = 0; x < 90; ++x) {
                const auto a = uint8_t((x * 5 + y * 3 + frame * 40) & 255);
                image.Row(y)[x] = {uint8_t(a / 2), uint8_t(a / 3), uint8_t(a / 4), a};
            }
        }
        ASSERT_EQ(layer->SetImage(image, frame, nullptr), 1);
    }
    for (const bool compressed : {true, false}) {
        SCOPED_TRACE(compressed ? "compressed" : "uncompressed");
        hooks.SetCompression(compressed ? u"1" : u"0");
        cReadBackStream stream;
        cClipChunkCheckWriter writer(stream);
        ASSERT_TRUE(WriteClipContent(*mClip, writer));
        const std::vector<cClipChunkCheck> got = writer.Checks();
        EXPECT_EQ(writer.TookEveryByteInOrder(), compressed);
        EXPECT_GE(got.size(), 4u);
        ExpectSameChecks(got, ListClipChunkChecks(stream));
    }
}

} // namespace
