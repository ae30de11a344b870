/*
 * Runs WriteClipContent on small clips against a recording stream and compares the bytes it
 * leaves. The fixture opens a 20 x 10 clip with one default layer; a test changes the clip, saves
 * it through Write(), which splits the stream into chunks, and then checks ids, sizes and
 * payloads. Write() replaces the stream and the stored bytes each time, so ExpectFramed speaks of
 * the latest save only. Failures are staged through the stream's refuse hook or by damaging a
 * layer, and panel, gauge and question hooks are installed globally and removed at the end of
 * their tests.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "document/clip_settings.h"
#include "document/image_list.h"
#include "document/internal/clip_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/file/clip_body_write.h"
#include "document/file/clip_content.h"
#include "document/internal/clip_write_test_support.h"
#include "foundation/compressor_multi_thread.h"
#include "foundation/config_file.h"
#include "foundation/disk_block_store.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"
#include "image/rle_block.h"

namespace {

using tBytes = std::vector<uint8_t>;
using tIds = std::vector<std::string>;

class ClipContentWriter : public cClipTest {
protected:
    // The expected bytes in the tests rest on these sides: 20 x 10 appears in "DGBL" and "DLOC",
    // and a row of the spare image is 20 pixels.
    void SetUp() override { OpenDocument(20, 10, u"Clip"); }

    // A new layer of the type after the last one, of `frames` frames from frame `first`, each image flat in its own
    // colour.
    cLayer* AddLayer(int32_t type, int32_t first, int32_t frames) {
        // The clip takes over the layer with the insertion; a test that wants it gone again has to
        // unlink it before deleting it.
        auto* layer = new cLayer(mClip, mClip->mWidth, mClip->mHeight, type);
        cMultiProject::InsertLayerAfter(mClip, mClip->LastLayer(), layer);
        layer->mFirstFrame = first;
        // The layer starts with one frame, and each insertion goes after the one before: three
        // frames from frame 2 are asked for with insertions at 2 and 3.
        layer->mLastFrame = first;
        for (int32_t i = 1; i < frames; ++i)
            layer->InsertEmptyFrame(first + i - 1);
        // An image layer shows one image over its whole range, so its last frame is set directly:
        // four frames from frame 1 end at 4.
        if (type == cLayer::kTypeImage)
            layer->mLastFrame = first + frames - 1;
        cRGBABlock image(mClip->mWidth, mClip->mHeight);
        // Exposure sheet and video layers are given no image at all, so the fill loop does not run
        // for them.
        const bool keepsImages = type != cLayer::kTypeXSheet && type != cLayer::kTypeVideo;
        for (int32_t i = 0; i < frames && keepsImages; ++i) {
            // The first value wraps past 255 from i = 26 on, but the third still differs, so the
            // 40 frames of the longest layer stay distinct.
            FillPixel(image, cRGBAPixel{uint8_t(10 * i), 0, uint8_t(i), 200});
            EXPECT_EQ(layer->SetImage(image, first + i, nullptr), 1);
            // Only sequence and scribbles layers hold an image per frame; the other types are done
            // after their first.
            if (type != cLayer::kTypeSequence && type != cLayer::kTypeScribbles)
                break;
        }
        return layer;
    }

    // Writes the current clip; the chunks after the form header.
    std::vector<cWrittenChunk> Write(bool expectedResult = true) {
        // A fresh stream per save, so that a test can save several times and each result starts at
        // offset 0. A refuse hook set on the old stream is lost here.
        mStream = std::make_unique<cRecordingStream>();
        EXPECT_EQ(WriteClipContent(*mClip, *mStream), expectedResult);
        mBytes = mStream->Contents();
        return WalkChunks(mBytes, 12);
    }

    // Gives the first chunk with the id, so with two layers it finds the default layer's. The
    // pointer leads into the caller's vector and is valid only as long as that lives unchanged.
    static const cWrittenChunk* Find(const std::vector<cWrittenChunk>& chunks, const std::string& id) {
        for (const auto& chunk : chunks)
            if (chunk.id == id)
                return &chunk;
        return nullptr;
    }

    // The form header is complete and every chunk starts at an even offset; the last one ends the stream.
    void ExpectFramed(const std::vector<cWrittenChunk>& chunks) {
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_GE(mBytes.size(), 12u);
        EXPECT_EQ(std::string(mBytes.begin(), mBytes.begin() + 4), "FORM");
        EXPECT_EQ(BigEndian32(&mBytes[4]), mBytes.size() - 8);
        EXPECT_EQ(std::string(mBytes.begin() + 8, mBytes.begin() + 12), "CRVP");
        for (const auto& chunk : chunks)
            EXPECT_EQ(chunk.offset % 2, 0u) << chunk.id;
        ASSERT_FALSE(chunks.empty());
        const auto& last = chunks.back();
        // The 8 bytes of id and size, then the payload rounded up to even: a payload of 5 bytes
        // takes 6. If the sum misses the end, something follows the last chunk or is cut off.
        EXPECT_EQ(last.offset + 8 + ((last.size + 1) & ~1u), mBytes.size());
        // Patching the size at offset 4 is the last thing the save does with the stream, so it
        // stops 4 bytes further on.
        EXPECT_EQ(mStream->Tell(), 8) << "the stream stands after the form size";
    }

    // Switches compression on for one test and counts the warnings a save raises for another.
    cClipWriteHooks mHooks;
    std::unique_ptr<cRecordingStream> mStream;
    tBytes mBytes;
};

// What a plain clip writes ahead of its layers. "IMRK" and "SPAR" are absent because they depend
// on content, and the size of this list is also used as an index to the first layer chunk.
const tIds kClipHead = {"XS24", "DGBL", "DPEL", "DLOC", "BGMD", "ARAT", "CRLR", "BGP1",
                        "BGP2", "ANNO", "FRAT", "FILD", "MARK", "XSHT", "TLNT"};
// These three close the form even after a failed or stopped layer, which several tests rely on.
const tIds kClipTail = {"STCK", "XSRC", "FCFG"};

tIds Concat(std::initializer_list<tIds> parts) {
    tIds all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST_F(ClipContentWriter, SmallClipHasEveryChunkInOrderWithItsBytes) {
    const std::vector<cWrittenChunk> chunks = Write();
    ExpectFramed(chunks);
    // The default layer has a single image, so its body chunk stands alone, without any "SRAW".
    EXPECT_EQ(ChunkIds(chunks), Concat({kClipHead, {"LNAM", "LNAW", "LRHD", "DBOD", "LEXT", "UDAT"}, kClipTail}));

    // The size is compared in full, the payload only as far as `start` goes. Worked values: a rate
    // of 24 is 24000 or 0x5DC0, the split of 0.5 is 5000 or 0x1388, and the notes header is 16
    // bytes of fields and 64 zero bytes, 80 in all.
    struct {
        const char* id;
        uint32_t size;
        tBytes start; // the first bytes of the payload
    } const cases[] = {
        // 20 x 10 gives a thumbnail of 128 x 64; the size counts the pad byte.
        {"XS24", 3 * (128 * 64 + 2), {0, 128, 0, 64, 0, 0}},
        {"DGBL", 8, {0, 20, 0, 10, 0, 1, 128, 128}},
        {"DPEL", 20, {0, 0, 0, 4, 0, 3, 0, 8, 0, 2, 0, 8, 0, 1, 0, 8, 0, 17, 0, 8}},
        {"DLOC", 8, {0, 20, 0, 10, 0, 0, 0, 0}},
        {"BGMD", 4, {0, 0, 0, 8}},
        {"ARAT", 8, {0, 0x0F, 0x42, 0x40, 0, 0x0F, 0x42, 0x40}},
        {"CRLR", 4, {0, 0, 0, 0}},
        {"BGP1", 4, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"BGP2", 4, {0xE9, 0xE9, 0xE9, 0xFF}},
        {"ANNO", 42, {}},
        {"FRAT", 4, {0, 0, 0x5D, 0xC0}},
        {"FILD", 8, {0, 0, 0, 5, 0, 0, 0, 0}},
        {"MARK", 0, {}},
        {"XSHT", 12, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x13, 0x88}},
        {"TLNT", 80, {0, 0, 2, 0, 0, 0, 0, 200, 0, 0, 0, 40, 0, 0, 0, 0}},
        {"LRHD", 104, {0, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const cWrittenChunk* chunk = Find(chunks, c.id);
        ASSERT_NE(chunk, nullptr);
        EXPECT_EQ(chunk->size, c.size);
        // std::equal reads as many payload bytes as `start` has, so a shorter payload must stop
        // the test first.
        ASSERT_GE(chunk->payload.size(), c.start.size());
        EXPECT_TRUE(std::equal(c.start.begin(), c.start.end(), chunk->payload.begin()));
    }
    const cWrittenChunk* anno = Find(chunks, "ANNO");
    // The zero byte is the last of the 42, and a string length of 41 shows that no other one comes
    // earlier.
    EXPECT_EQ(anno->payload[41], 0);
    EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(anno->payload.data())), 41u);
    const cWrittenChunk* notes = Find(chunks, "TLNT");
    // From byte 16 on there is only the zero filling, as no tile follows in a clip without notes.
    EXPECT_TRUE(std::all_of(notes->payload.begin() + 16, notes->payload.end(), [](uint8_t b) { return b == 0; }));
}

// One clip setting each, seen in the bytes of its chunk.
TEST_F(ClipContentWriter, ClipSettingsReachTheirChunks) {
    // Each case makes a whole save and compares the full payload of one chunk. The stored numbers
    // follow from the setting: 0.9 is 900000 (0x0DBBA0) in "ARAT" and 115 in "DGBL"; the splits
    // 0.3, 0.1 and 0.9 are 3000, 1000 and 9000, while 0.95 would be 9500 and falls back to 5000.
    struct {
        const char* name;
        std::function<void(cMultiProject&)> change;
        const char* id;
        tBytes payload;
    } const cases[] = {
        {"pixel aspect",
         [](cMultiProject& c) { c.mPixelAspect = 0.9; },
         "ARAT",
         {0, 0x0F, 0x42, 0x40, 0, 0x0D, 0xBB, 0xA0}},
        {"aspect byte", [](cMultiProject& c) { c.mPixelAspect = 0.9; }, "DGBL", {0, 20, 0, 10, 0, 1, 128, 115}},
        {"checkerboard", [](cMultiProject& c) { c.mBackgroundFlags = 0x10 | 0x03; }, "BGMD", {0, 0, 0, 0x10}},
        {"colour", [](cMultiProject& c) { c.mBackgroundColor1 = 0x80102030; }, "BGP1", {0x10, 0x20, 0x30, 0x80}},
        {"marks",
         [](cMultiProject& c) {
             // A mark before frame 0 shows that the sign survives: -2 comes out as FF FF FF FE.
             c.mMarks.Append(3);
             c.mMarks.Append(-2);
         },
         "MARK",
         {0, 0, 0, 3, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFE, 0, 0, 0, 0}},
        {"field order", [](cMultiProject& c) { c.mFieldOrder = 2; }, "FILD", {0, 0, 0, 7, 0, 0, 0, 0}},
        {"split 0.95 is out of range",
         [](cMultiProject& c) { c.mXSheetSplitRatio = 0.95; },
         "XSHT",
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x13, 0x88}},
        {"split 0.3",
         [](cMultiProject& c) { c.mXSheetSplitRatio = 0.3; },
         "XSHT",
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0B, 0xB8}},
        {"split 0.1 is the lowest kept",
         [](cMultiProject& c) { c.mXSheetSplitRatio = 0.1; },
         "XSHT",
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x03, 0xE8}},
        {"split 0.9 is the highest kept",
         [](cMultiProject& c) { c.mXSheetSplitRatio = 0.9; },
         "XSHT",
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x23, 0x28}},
        {"column width only with its switch",
         [](cMultiProject& c) {
             // The three fields work together: the width is stored because mXSheetCustomWidth is
             // on, and the second switch fills the middle word by itself. The last case sets the
             // same width with the switch off and gets 0.
             c.mXSheetColumnWidth = 80;
             c.mXSheetCustomWidth = 1;
             c.mXSheetSecondSwitch = 1;
         },
         "XSHT",
         {0, 0, 0, 80, 0, 0, 0, 1, 0, 0, 0x13, 0x88}},
        {"column width without its switch",
         [](cMultiProject& c) { c.mXSheetColumnWidth = 80; },
         "XSHT",
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x13, 0x88}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the fields the cases change are put back afterwards.
        const double aspect = mClip->mPixelAspect;
        const uint32_t flags = mClip->mBackgroundFlags;
        const uint32_t colour = mClip->mBackgroundColor1;
        c.change(*mClip);
        const std::vector<cWrittenChunk> chunks = Write();
        const cWrittenChunk* chunk = Find(chunks, c.id);
        ASSERT_NE(chunk, nullptr);
        EXPECT_EQ(chunk->payload, c.payload);
        mClip->mPixelAspect = aspect;
        mClip->mBackgroundFlags = flags;
        mClip->mBackgroundColor1 = colour;
        // These fields go back to fixed values, not to saved ones. A new case that changes another
        // field needs a line here, or its change leaks into the cases after it.
        mClip->mMarks.Clear();
        mClip->mFieldOrder = 0;
        mClip->mXSheetSplitRatio = 0.5;
        mClip->mXSheetColumnWidth = 60;
        mClip->mXSheetCustomWidth = 0;
        mClip->mXSheetSecondSwitch = 0;
    }
}

// "IMRK" and "SPAR" come only when there is something to write; "CRLR" names the current layer's position.
TEST_F(ClipContentWriter, MarkedImagesSpareImageAndCurrentLayer) {
    // Frames 2 to 4 at position 1 of the layer list. Frame 2 stays unmarked and so must not appear
    // in "IMRK", which gets two entries of three words: 1, 3, 7 and 1, 4, 0x10000.
    cLayer* second = AddLayer(cLayer::kTypeSequence, 2, 3);
    second->SetImageMark(3, 7);
    second->SetImageMark(4, 0x10000);
    // Handed to the clip below; the test does not delete it.
    cImageList* spare = new cImageList("spare", 20, 10, 1.0);
    cRGBABlock spareImage(20, 10);
    FillPixel(spareImage, cRGBAPixel{1, 2, 3, 4});
    ASSERT_NE(spare->InsertImage(&spareImage, -1), 0u);
    mClip->mStoredSpareImage = spare;
    mClip->mCurrentLayer = second;

    const std::vector<cWrittenChunk> chunks = Write();
    ExpectFramed(chunks);
    const tIds ids = ChunkIds(chunks);
    // The fifteen usual chunks and the two optional ones: "IMRK" has its place between "MARK" and
    // "XSHT", "SPAR" comes right after "TLNT".
    EXPECT_EQ(tIds(ids.begin(), ids.begin() + 17),
              Concat({{"XS24", "DGBL", "DPEL", "DLOC", "BGMD", "ARAT", "CRLR", "BGP1", "BGP2", "ANNO", "FRAT", "FILD",
                       "MARK", "IMRK", "XSHT", "TLNT", "SPAR"}}));
    EXPECT_EQ(Find(chunks, "CRLR")->payload, (tBytes{0, 0, 0, 1}));
    EXPECT_EQ(Find(chunks, "IMRK")->payload,
              (tBytes{0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 7, 0, 0, 0, 1, 0, 0, 0, 4, 0, 1, 0, 0}));
    // The spare body decodes to the spare image, row by row.
    const cWrittenChunk* body = Find(chunks, "SPAR");
    // The decoder returns where the next row begins, so the pointer runs through all ten rows;
    // null means that a row did not decode within the payload.
    const uint8_t* at = body->payload.data();
    cRGBABlock decoded(20, 10);
    for (int32_t y = 0; y < 10; ++y) {
        at = DecodeRLEBlock32(at, body->payload.data() + body->payload.size(), decoded.Row(y), 20);
        ASSERT_NE(at, nullptr);
    }
    EXPECT_TRUE(SamePixels(decoded, spareImage));
    EXPECT_EQ(Find(chunks, "PRTL"), nullptr);
}

// The chunks of one layer by its type (after the default layer's).
TEST_F(ClipContentWriter, LayerChunksByType) {
    // Shows how images spread over chunks. A sequence of n images is one "DBOD" and n - 1 "SRAW".
    // Scribbles write the first list that way, then "LRSR", then each image of the second list as
    // "SRAW", so three frames give 1 + 2 + 3 image chunks. The header counts 3 there, and 0 for an
    // image layer although it has a body.
    struct {
        const char* name;
        int32_t type;
        int32_t first;
        int32_t frames;
        tIds ids;
        int32_t imageCount;
    } const cases[] = {
        {"sequence of three", cLayer::kTypeSequence, 0, 3, {"LRHD", "DBOD", "SRAW", "SRAW", "LEXT", "UDAT"}, 3},
        {"sequence of one", cLayer::kTypeSequence, 4, 1, {"LRHD", "DBOD", "LEXT", "UDAT"}, 1},
        {"image over four frames", cLayer::kTypeImage, 1, 4, {"LRHD", "DBOD", "LEXT", "UDAT"}, 0},
        {"scribbles of three",
         cLayer::kTypeScribbles,
         0,
         3,
         {"LRSH", "DBOD", "SRAW", "SRAW", "LRSR", "SRAW", "SRAW", "SRAW", "LEXT", "UDAT"},
         3},
        {"exposure sheet", cLayer::kTypeXSheet, 2, 3, {"LRXS", "LEXT", "UDAT"}, 0},
        {"video: an empty body", cLayer::kTypeVideo, 0, 1, {"LRHD", "DBOD", "LEXT", "UDAT"}, 0},
    };
    const tIds defaultLayer = {"LNAM", "LNAW", "LRHD", "DBOD", "LEXT", "UDAT"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Added behind the default layer and removed at the end of the pass, so each case sees
        // just one extra layer.
        cLayer* layer = AddLayer(c.type, c.first, c.frames);
        const std::vector<cWrittenChunk> chunks = Write();
        ExpectFramed(chunks);
        EXPECT_EQ(ChunkIds(chunks), Concat({kClipHead, defaultLayer, {"LNAM", "LNAW"}, c.ids, kClipTail}));
        // Skips the 15 head chunks, the 6 of the default layer and the two name chunks, which
        // leads to chunk 23, the layer's header under whichever id its type uses.
        const cWrittenChunk& header = chunks[kClipHead.size() + defaultLayer.size() + 2];
        // At least, not exactly: "LRXS" carries its cells behind the same 104 bytes.
        ASSERT_GE(header.payload.size(), 104u);
        // The words at 4, 8 and 12 are first frame, last frame and image count. The sequence of
        // one from frame 4 stores 4, 4 and 1.
        EXPECT_EQ(BigEndian32(&header.payload[4]), uint32_t(c.first));
        EXPECT_EQ(BigEndian32(&header.payload[8]), uint32_t(c.first + c.frames - 1));
        EXPECT_EQ(BigEndian32(&header.payload[12]), uint32_t(c.imageCount));
        if (c.type == cLayer::kTypeScribbles) {
            // The separator between the two scribbles lists has no payload; its position alone
            // carries the meaning.
            const cWrittenChunk* separator = Find(chunks, "LRSR");
            EXPECT_EQ(separator->size, 0u);
        }
        delete cMultiProject::UnlinkLayer(mClip, layer);
    }
}

// The header fields of a layer at their offsets, switches stored inverted.
TEST_F(ClipContentWriter, LayerHeaderFields) {
    // The negative start shows the sign in the header: two frames from -2 are stored as FFFFFFFE
    // and FFFFFFFF.
    cLayer* layer = AddLayer(cLayer::kTypeSequence, -2, 2);
    layer->mDensity = 128;
    layer->mFlags = cLayer::kFlagHidden | cLayer::kFlagLocked;
    layer->mPostBehaviour = cLayer::kBehaviourPingPong;
    layer->mPreBehaviour = cLayer::kBehaviourHold;
    layer->mSmall = 1;
    layer->mAllIcons = 1;
    layer->mColorGroup = 12;
    layer->mBlendingMode = 9;
    // The table below reads both switches back from the layer and expects the opposite value; the
    // separate check of offset 66 then fixes the off case without the getter.
    layer->SetAutoCreateInstance(true);
    layer->SetAutoBreakInstance(false);
    const std::vector<cWrittenChunk> chunks = Write();
    const cWrittenChunk* header = nullptr;
    for (const auto& chunk : chunks)
        if (chunk.id == "LRHD")
            header = &chunk; // the last one is the new layer's
    ASSERT_NE(header, nullptr);
    const tBytes& h = header->payload;
    ASSERT_EQ(h.size(), 104u);
    // Offset, width in bytes and value of each field set above. Widths are 4 or 2, and the loop
    // picks the matching reader.
    struct {
        size_t offset;
        int32_t width;
        uint32_t value;
    } const fields[] = {{0, 4, 1},
                        {4, 4, 0xFFFFFFFE},
                        {8, 4, 0xFFFFFFFF},
                        {12, 4, 2},
                        {16, 4, 128},
                        {28, 4, 0x11},
                        {44, 2, 2},
                        {46, 2, 1},
                        {52, 2, 3},
                        {54, 2, 1},
                        {56, 2, 12},
                        {60, 4, 9},
                        {64, 2, layer->IsAutoCreateInstance() ? 0u : 1u},
                        {66, 2, layer->IsAutoBreakInstance() ? 0u : 1u}};
    for (const auto& f : fields) {
        SCOPED_TRACE(f.offset);
        EXPECT_EQ(f.width == 4 ? BigEndian32(&h[f.offset]) : BigEndian16(&h[f.offset]), f.value);
    }
    EXPECT_EQ(BigEndian16(&h[66]), 1u) << "auto-break off is stored as 1";
    // Words that none of the settings above reach; together with the tail from byte 68 they show
    // that no setting spills into its neighbours.
    for (size_t zero : {20, 24, 32, 36, 40, 48})
        EXPECT_EQ(BigEndian32(&h[zero]), 0u) << zero;
    EXPECT_TRUE(std::all_of(h.begin() + 68, h.end(), [](uint8_t b) { return b == 0; }));
}

// Names are written with their zero byte and, when that makes the length odd, one more byte.
TEST_F(ClipContentWriter, LayerNamesKeepEvenFraming) {
    // "ab" and its zero byte make 3, so a fourth byte follows; "abc" makes 4 and needs none; an
    // empty name makes 1 and grows to 2.
    struct {
        const char16_t* name;
        tBytes payload;
    } const cases[] = {
        {u"ab", {'a', 'b', 0, 0}},
        {u"abc", {'a', 'b', 'c', 0}},
        {u"", {0, 0}},
    };
    // The names are plain ASCII, which UTF-8 leaves unchanged, so one expected payload serves both
    // name chunks.
    for (const auto& c : cases) {
        mClip->FirstLayer()->mName = cWString(c.name);
        const std::vector<cWrittenChunk> chunks = Write();
        EXPECT_EQ(Find(chunks, "LNAM")->payload, c.payload);
        EXPECT_EQ(Find(chunks, "LNAW")->payload, c.payload);
    }
    // A name outside ASCII: "LNAW" holds UTF-8.
    mClip->FirstLayer()->mName = cWString(u"\u00e9t\u00e9");
    // The three characters take five bytes in UTF-8, six with the zero byte. That is even already,
    // so nothing is added.
    const std::vector<cWrittenChunk> chunks = Write();
    EXPECT_EQ(Find(chunks, "LNAW")->payload, (tBytes{0xC3, 0xA9, 't', 0xC3, 0xA9, 0}));
}

// "LRXS": the source name and a cell per frame, each counted with its zero byte; the size counts the pad byte. A
// frame the cell array does not reach gets an empty cell.
TEST_F(ClipContentWriter, ExposureSheetLayerCells) {
    // Four frames but only three cells below, the last of them empty, so the empty cell of frame 3
    // can only come from the missing entry.
    cLayer* layer = AddLayer(cLayer::kTypeXSheet, 0, 4);
    layer->mDefaultSourceName = cWString(u"src");
    layer->mCells.Clear();
    layer->mCells.Append(cWString(u"A1"));
    layer->mCells.Append(cWString(u"-"));
    layer->mCells.Append(cWString());
    const std::vector<cWrittenChunk> chunks = Write();
    const cWrittenChunk* sheet = Find(chunks, "LRXS");
    ASSERT_NE(sheet, nullptr);
    // The header bytes are copied from the written chunk itself, so this test speaks only of what
    // follows them.
    tBytes expected(sheet->payload.begin(), sheet->payload.begin() + 104);
    // Five texts of 4, 3, 2, 1 and 1 bytes, each behind a 4-byte length, add 31 to the 104 header
    // bytes. The sum of 135 is odd and the chunk size is 136.
    for (const char* text : {"src", "A1", "-", "", ""}) {
        const uint32_t length = uint32_t(std::strlen(text) + 1);
        expected.insert(expected.end(), {0, 0, 0, uint8_t(length)});
        // The range runs one past the text's length and so takes in the zero byte that the count
        // includes.
        expected.insert(expected.end(), text, text + length);
    }
    const bool odd = (expected.size() & 1) != 0;
    ASSERT_TRUE(odd) << "the case is built to need the pad byte";
    EXPECT_EQ(sheet->size, expected.size() + 1);
    expected.push_back(0);
    EXPECT_EQ(sheet->payload, expected);
}

// With compression on, every body and raw image chunk is a "ZCHK" holding the plain chunk; nothing else changes.
TEST_F(ClipContentWriter, CompressionWrapsOnlyImageChunks) {
    // With two frames the layer adds a "DBOD" and a "SRAW", so both kinds of image chunk get
    // wrapped.
    AddLayer(cLayer::kTypeSequence, 0, 2);
    const std::vector<cWrittenChunk> plain = Write();
    // Copied, because the next Write() overwrites mBytes and the wrapped chunks are compared with
    // these bytes.
    const tBytes plainBytes = mBytes;
    mHooks.SetCompression(u"1");
    const std::vector<cWrittenChunk> packed = Write();
    ExpectFramed(packed);
    // Wrapping replaces a chunk in its place, so both saves have the same number of chunks and can
    // be compared index by index.
    ASSERT_EQ(plain.size(), packed.size());
    for (size_t i = 0; i < plain.size(); ++i) {
        SCOPED_TRACE(plain[i].id);
        const bool image = plain[i].id == "DBOD" || plain[i].id == "SRAW";
        if (!image) {
            EXPECT_EQ(packed[i].id, plain[i].id);
            // The information file carries the time of the save, which may have moved on by a second.
            if (plain[i].id != "FCFG") {
                EXPECT_EQ(packed[i].payload, plain[i].payload);
            }
            continue;
        }
        ASSERT_EQ(packed[i].id, "ZCHK");
        EXPECT_EQ(std::string(packed[i].payload.begin(), packed[i].payload.begin() + 4), plain[i].id);
        // The container starts at byte 8 of the payload and its size at byte 12 counts all of it.
        // With 8 bytes in front and padding to even, a container of 101 bytes makes a chunk of
        // 110.
        const uint32_t containerSize = BigEndian32(&packed[i].payload[12]);
        EXPECT_EQ(packed[i].size, containerSize + 8 + (containerSize & 1));
        const tBytes inner = DecompressContainer(packed[i].payload.data() + 8);
        // The container holds the complete plain chunk: id, size, payload and pad byte. It is
        // therefore compared from the plain chunk's own offset, not from its payload.
        const size_t plainLength = 8 + ((plain[i].size + 1) & ~1u);
        ASSERT_EQ(inner.size(), plainLength);
        EXPECT_TRUE(std::equal(inner.begin(), inner.end(), plainBytes.begin() + long(plain[i].offset)));
    }
}

// A body that cannot be written ends the layer loop; the closing chunks and the form size are still written.
TEST_F(ClipContentWriter, FailedBodyEndsTheLayersButClosesTheForm) {
    AddLayer(cLayer::kTypeSequence, 0, 2);
    // Set up by hand, since Write() would replace the stream together with its hook.
    mStream = std::make_unique<cRecordingStream>();
    bool armed = false;
    int32_t bodies = 0;
    mStream->refuse = [&](cRecordingStream&, const uint8_t* data, int32_t length) {
        // Only one write is refused. The hook disarms itself at once, so the closing chunks and
        // the form size go through.
        if (armed) {
            armed = false;
            return true;
        }
        // The first write after the second body's placeholder size fails.
        if (length == 4 && std::memcmp(data, "CRV8", 4) == 0 && ++bodies == 2)
            armed = true;
        return false;
    };
    EXPECT_FALSE(WriteClipContent(*mClip, *mStream));
    EXPECT_EQ(mHooks.Warnings(), 1) << "the body writer reports the failure";
    mBytes = mStream->Contents();
    const std::vector<cWrittenChunk> chunks = WalkChunks(mBytes, 12);
    ExpectFramed(chunks);
    // The second layer stops at its broken "DBOD": neither "LEXT" nor "UDAT" follows, and the tail
    // comes straight after. The form still walks to its end.
    EXPECT_EQ(ChunkIds(chunks), Concat({kClipHead,
                                        {"LNAM", "LNAW", "LRHD", "DBOD", "LEXT", "UDAT"},
                                        {"LNAM", "LNAW", "LRHD", "DBOD"},
                                        kClipTail}));
}

TEST_F(ClipContentWriter, StreamThatRefusesEverythingGivesFalse) {
    mStream = std::make_unique<cRecordingStream>();
    // Refuses from the first byte on. The save has no early exit for that, so it runs through its
    // steps, and the flag set along the way decides the result.
    mStream->refuse = [](cRecordingStream&, const uint8_t*, int32_t) { return true; };
    EXPECT_FALSE(WriteClipContent(*mClip, *mStream));
    EXPECT_EQ(mStream->Size(), 0);
}

// A clip whose sides do not fit the 16-bit fields is refused before anything is written.
TEST_F(ClipContentWriter, SidesAbove65535AreRefused) {
    // One more than the largest value that 16 bits hold, tried on each side alone with the other
    // at 1.
    for (const auto& [width, height] : {std::pair{65536, 1}, std::pair{1, 65536}}) {
        // A clip of its own beside the fixture's, so it has to be closed here.
        cMultiProject* wide = new cMultiProject(width, height, cWString(), 24.0, 1.0, 0, 0, nullptr);
        cRecordingStream stream;
        EXPECT_FALSE(WriteClipContent(*wide, stream));
        EXPECT_EQ(stream.Size(), 0);
        cMultiProject::Close(wide);
    }
}

// An image that cannot be read fails the save; it is never written as an empty image. Here the layer has lost its
// image list, so neither its first image nor its further ones can be had.
TEST_F(ClipContentWriter, UnreadableImageFailsTheSave) {
    cLayer* layer = AddLayer(cLayer::kTypeSequence, 0, 2);
    // Kept aside and put back right after the save, so that the layer has its list again before
    // any check can end the test.
    cImageList* list = layer->mSequenceImages;
    layer->mSequenceImages = nullptr;
    const std::vector<cWrittenChunk> chunks = Write(false);
    layer->mSequenceImages = list;
    ExpectFramed(chunks);
    const tIds ids = ChunkIds(chunks);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "DBOD"), 1) << "only the default layer's body";
    // The layer has written its header when the first image fails. No "DBOD" is started and "LEXT"
    // does not follow either, so "LRHD" stands directly before the tail.
    EXPECT_EQ(tIds(ids.end() - 4, ids.end()), Concat({{"LRHD"}, kClipTail}));
}

// The current clip takes its effect stack fresh from the panel; the settings are stored again before "FCFG" (for
// every clip), so the chunk holds what the last store wrote.
class cStackPanel : public nEffectStackPanel::cEffectStackPanelHooks {
public:
    // Puts a fixed entry into the settings and counts the call, so the test can tell a stack taken
    // from the panel from one that the clip already held.
    void StoreStack(cConfigFile& settings) override {
        ++stores;
        settings.SetString(cWString(u"Stack"), cWString(u"Effect"), cWString(u"Blur"));
    }
    int32_t stores = 0;
};

TEST_F(ClipContentWriter, StackAndSettingsAreStoredBeforeTheyAreWritten) {
    cStackPanel panel;
    // The hook points at a local object and must be taken out again before the test returns.
    nEffectStackPanel::InstallHooks(&panel);
    // A missing chunk gives an empty text, so the search fails as an expectation and does not go
    // through a null pointer.
    auto text = [](const cWrittenChunk* chunk) {
        return chunk != nullptr ? std::string(chunk->payload.begin(), chunk->payload.end()) : std::string();
    };

    mClip->mAttenuation = 0.25;
    std::vector<cWrittenChunk> chunks = Write();
    // One save asks the panel once, although SaveSettings runs twice for a current clip.
    EXPECT_EQ(panel.stores, 1);
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix: the UTF-8 byte order mark.
    EXPECT_EQ(text(Find(chunks, "STCK")).rfind("\xEF\xBB\xBF", 0), 0u) << "configuration text with its mark";
    // Set as "Effect", found as "effect": the key appears in lower case in the written text.
    EXPECT_NE(text(Find(chunks, "STCK")).find("effect=Blur"), std::string::npos);
    // The information file is stored just before it is written: it carries the clip's values of now.
    EXPECT_NE(text(Find(chunks, "FCFG")).find("attenuation=0.25"), std::string::npos) << text(Find(chunks, "FCFG"));
    EXPECT_NE(text(Find(chunks, "FCFG")).find("lastchangedate="), std::string::npos);
    EXPECT_EQ(text(Find(chunks, "FCFG")).find("effect="), std::string::npos) << "the stack stays in its own chunk";

    // A clip that is not current keeps the stack it stored when it was left; its information is stored again.
    mClip->Deactivate();
    panel.stores = 0;
    // Cleared and filled by hand, so "Kept" in the chunk can only come from what the clip itself
    // holds.
    mClip->mSettings.Clear();
    mClip->mSettings.SetString(cWString(u"Stack"), cWString(u"Effect"), cWString(u"Kept"));
    mClip->mAttenuation = 0.5;
    chunks = Write();
    // The store before "FCFG" still runs for this clip, as the new attenuation shows, yet it must
    // not reach the panel, or "Kept" would be overwritten.
    EXPECT_EQ(panel.stores, 0);
    EXPECT_NE(text(Find(chunks, "STCK")).find("effect=Kept"), std::string::npos);
    EXPECT_NE(text(Find(chunks, "FCFG")).find("attenuation=0.5"), std::string::npos);

    nEffectStackPanel::InstallHooks(nullptr);
}

// Every 32 images the gauge is asked; a stop request asks the user, and yes ends the save with false.
struct cStopScript {
    // Calls to SetPosition and questions put to the user are counted apart, so the test can
    // compare them: every stop request has to lead to one question.
    int32_t positions = 0;
    int32_t questions = 0;
    bool answer = false;
};
// Global, because the yes/no hook is a plain function and the gauge is created by a factory, so
// neither can be handed the script.
cStopScript gStop;

class cStoppingGauge : public nBase::nUserInteraction::cProgressBarInterface {
public:
    void SetTitle(const cWString&) override {}
    void Show() override {}
    void Hide() override {}
    void SetTotal(int32_t value) override { total = value; }
    // True is the stop request, so this gauge asks to stop every time it is moved.
    bool SetPosition(int32_t) override {
        ++gStop.positions;
        return true;
    }
    // Static, as the gauge belongs to the save and is gone when the test looks at the total.
    static int32_t total;
};
int32_t cStoppingGauge::total = 0;

// The caller owns the result; WriteClipContent holds it in a unique_ptr.
nBase::nUserInteraction::cProgressBarInterface* MakeStoppingGauge() {
    return new cStoppingGauge;
}

bool AnswerStop(const cWString&, const cWString&, const cWString&) {
    ++gStop.questions;
    return gStop.answer;
}

TEST_F(ClipContentWriter, StopRequestAsksAndYesEndsTheSave) {
    // The default layer's image and these 40 make 41, enough for the counter to reach 32 once and
    // not 64.
    AddLayer(cLayer::kTypeSequence, 0, 40);
    nBase::nUserInteraction::SetProgressBarFactory(&MakeStoppingGauge);
    nBase::nUserInteraction::SetYesNoHook(&AnswerStop);
    for (bool answer : {false, true}) {
        SCOPED_TRACE(answer);
        // Both counters start from zero in each pass; the answer has to be set after this line,
        // since the reset clears it too.
        gStop = cStopScript();
        gStop.answer = answer;
        // Answering no lets the save finish with true, answering yes makes it false; the form must
        // be well framed both times.
        const std::vector<cWrittenChunk> chunks = Write(!answer);
        ExpectFramed(chunks);
        EXPECT_EQ(cStoppingGauge::total, 41) << "one image of the default layer, 40 of the sequence";
        // After a no the save goes on, and each further request asks again. After a yes there is
        // no second question.
        EXPECT_EQ(gStop.questions, answer ? 1 : gStop.positions);
        const tIds ids = ChunkIds(chunks);
        // All 40 frames make one body and 39 raw images. With a yes the count stops at 32: the
        // default body, this layer's body and 30 raw images.
        const auto raws = std::count(ids.begin(), ids.end(), "SRAW");
        // The body and 30 raw images make the counter reach 32.
        EXPECT_EQ(raws, answer ? 30 : 39);
        EXPECT_EQ(tIds(ids.end() - 3, ids.end()), kClipTail);
    }
    // Both hooks are global and would otherwise reach the tests that run after this one.
    nBase::nUserInteraction::SetYesNoHook(nullptr);
    nBase::nUserInteraction::SetProgressBarFactory(nullptr);
}

} // namespace
