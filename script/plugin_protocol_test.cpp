/*
 * Plays the part of a plug-in: it sends message numbers with blocks of 64-bit slots to
 * `PluginHostCallback` and checks both the answer and what happened to buffers, images, files or
 * the record. The fixture loads a test plug-in and keeps its record, which identifies the caller
 * in later messages. Handles, image pointers and text tables returned by one message go back as
 * slots of the next, so the tests run in the order create, use, release, and several use a
 * released value once more to see it refused. An answer of 0 means refusal for some messages and
 * normal completion for others, so such tests also compare the output.
 */
#include "script/plugin_protocol.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "document/image_change.h"
#include "document/layer.h"
#include "formats/codecs/png_file.h"
#include "formats/probe/image_format_registry.h"
#include "image/blending_modes.h"
#include "image/fast_gauss.h"
#include "image/rgba_block.h"
#include "script/command_dispatcher.h"
#include "script/command_table.h"
#include "script/internal/plugin_test_support.h"
#include "script/plugin_runs.h"

namespace {

// Turns a signed argument into a slot by two's complement: -3 becomes 0xFFFFFFFFFFFFFFFD and reads
// as -3 again when the host takes the slot as signed.
uint64_t I(int64_t value) {
    return uint64_t(value);
}

class PluginProtocol : public cPluginHostTest {
protected:
    // A fatal failure in here makes GoogleTest skip the test body, so the tests may use `mRecord`
    // without a null check of their own. The record is found by the library's name without its
    // extension.
    void SetUp() override {
        cPluginHostTest::SetUp();
        PutPlugin("plain", mPlugins + "/caller.so");
        ASSERT_EQ(LoadPlugin("caller.so", cWString()), 1);
        mRecord = FindPluginByPath("caller");
        ASSERT_NE(mRecord, nullptr);
    }

    // The list is padded with zeros to 16 slots, so arguments left out at the end reach the host
    // as 0 or null. The longest list used here has 12; one above 16 would be cut silently. The
    // block is a local copy, so anything the host wrote into it would be lost.
    int64_t Call(int32_t message, std::vector<uint64_t> slots) {
        slots.resize(16, 0);
        return PluginHostCallback(mRecord, message, slots.data(), 0);
    }

    // Set by `SetUp`. Tests change its area and `busy` fields directly to put the host into a
    // given state.
    cPluginRecord* mRecord = nullptr;
};

TEST_F(PluginProtocol, MessagesNeedingABlockRefuseANullOneAndUnknownCallersAreRefused) {
    for (int32_t message : {131, 134, 136, 137, 139, 140, 141, 142,  428,  429,  628,  629,  728,  729, 738,
                            740, 778, 779, 828, 838, 948, 968, 1228, 1230, 1328, 1528, 1628, 1648, 1708}) {
        // Checked first because a null block is refused just for messages that need slots; 1658
        // below takes the same null block and answers 1.
        EXPECT_GT(PluginMessageSlotCount(message), 0) << message;
        EXPECT_EQ(PluginHostCallback(mRecord, message, nullptr, 0), 0) << message;
    }
    EXPECT_EQ(PluginHostCallback(mRecord, 1658, nullptr, 0), 1);
    EXPECT_EQ(Call(777, {1, 2, 3}), 0);
    // A record the host did not give out is never trusted.
    cPluginRecord stranger{};
    stranger.busy = 0;
    // 1658 answers 1 for the loaded record even without a block, so a 0 here comes from the record
    // alone.
    EXPECT_EQ(PluginHostCallback(&stranger, 1658, nullptr, 0), 0);
    EXPECT_EQ(PluginHostCallback(nullptr, 1658, nullptr, 0), 0);
}

TEST_F(PluginProtocol, CopiesFromHostImagesAreClippedToTheImage) {
    // Each pixel holds its own column number in the low byte, so a copy shifted by even one column
    // would be noticed.
    cRGBABlock* image = GetCurrentImage();
    for (int32_t x = 0; x < 20; ++x)
        image->At(x, 0) = ArgbPixel(0xFF000000u | uint32_t(x));
    // x = -3 and width 10: 7 columns from column 0 of the image into the buffer's first 7 columns; 2 extra pixels
    // after each buffer row.
    std::vector<uint32_t> buffer(12 * 2, 0xDEADBEEFu);
    // Columns -3 to 6 are asked for and 0 to 6 exist, which leaves 7. They go to the start of the
    // buffer row, not to offset 3. The row step still follows the requested width: 10 + 2 = 12, so
    // the second row starts at index 12 and not at 7 + 2 = 9.
    EXPECT_EQ(Call(140, {P(buffer.data()), I(-3), I(0), I(10), I(2), I(2), I(0)}), 1);
    for (int32_t x = 0; x < 7; ++x)
        EXPECT_EQ(buffer[size_t(x)], 0xFF000000u | uint32_t(x)) << x;
    EXPECT_EQ(buffer[7], 0xDEADBEEFu);
    EXPECT_EQ(buffer[12], Argb(image->At(0, 1)));

    // The fields follow the slot order of message 140 after the buffer pointer.
    struct cCase {
        const char* what;
        int64_t x, y, width, height, extra, number;
    };
    // Each row breaks one condition and keeps the rest valid, so a failure points at a single
    // check. Image number 0 is the current image, as the copy above shows.
    const cCase refused[] = {
        {"wholly outside", 400, 0, 5, 5, 0, 0}, {"zero width", 0, 0, 0, 5, 0, 0},
        {"negative height", 0, 0, 5, -5, 0, 0}, {"negative extra", 0, 0, 5, 5, -1, 0},
        {"unknown image", 0, 0, 5, 5, 0, 7},    {"no spare page", 0, 0, 5, 5, 0, -1},
    };
    for (const cCase& c : refused)
        EXPECT_EQ(Call(140, {P(buffer.data()), I(c.x), I(c.y), I(c.width), I(c.height), I(c.extra), I(c.number)}), 0)
            << c.what;
    EXPECT_EQ(Call(140, {0, 0, 0, 5, 5, 0, 0}), 0);
}

TEST_F(PluginProtocol, WritesStayInsideTheRecordsAreaAndAreMarkedChanged) {
    mRecord->areaX1 = 10;
    mRecord->areaY1 = 10;
    mRecord->areaX2 = 19;
    mRecord->areaY2 = 19;
    std::vector<uint32_t> pixels(8 * 8, 0xFF00FF00u);
    EXPECT_EQ(Call(141, {P(pixels.data()), I(100), I(100), I(8), I(8), I(0), I(0)}), 0); // outside the area
    // The block covers 6 to 13 in both directions and the area starts at 10, so just 10 to 13 is
    // written. Pixel (9, 10) lies in the block but outside the area; (14, 14) lies in the area but
    // past the block.
    EXPECT_EQ(Call(141, {P(pixels.data()), I(6), I(6), I(8), I(8), I(0), I(0)}), 1);
    cRGBABlock* image = GetCurrentImage();
    EXPECT_EQ(Argb(image->At(10, 10)), 0xFF00FF00u);
    EXPECT_EQ(Argb(image->At(13, 13)), 0xFF00FF00u);
    EXPECT_NE(Argb(image->At(9, 10)), 0xFF00FF00u);
    EXPECT_NE(Argb(image->At(14, 14)), 0xFF00FF00u);
    // Recorded for undo as a change of the current image.
    EXPECT_EQ(SaveCurrentImageForUndo(), 0);
    EXPECT_TRUE(CanUndo());
}

TEST_F(PluginProtocol, RunLengthRowsRoundTripAndTheEmptyHeaderAddsNothing) {
    std::vector<uint32_t> row = {1, 1, 1, 1, 2, 3, 4, 4, 4};
    // Nine pixels are 36 bytes uncoded, so 64 leaves ample room for the group headers.
    std::vector<uint8_t> coded(64, 0);
    const int64_t written = Call(428, {P(row.data()), P(coded.data()), I(int64_t(row.size()))});
    ASSERT_GT(written, 0);
    // An empty group in front: one more byte read, the same pixels written.
    std::vector<uint8_t> padded = {0x80};
    padded.insert(padded.end(), coded.begin(), coded.begin() + written);
    std::vector<uint32_t> decoded(row.size() + 2, 0xAAAAAAAAu);
    // 428 answers the bytes it wrote and 429 the bytes it read, hence one more for the extra
    // header. The two spare pixels behind the nine show whether decoding runs on too far.
    EXPECT_EQ(Call(429, {P(padded.data()), P(decoded.data()), I(int64_t(row.size()))}), written + 1);
    EXPECT_EQ(std::vector<uint32_t>(decoded.begin(), decoded.begin() + 9), row);
    EXPECT_EQ(decoded[9], 0xAAAAAAAAu);
    // A run longer than the pixels asked for writes no further than them.
    const uint8_t longRun[] = {uint8_t(int8_t(-100)), 7, 7, 7, 7};
    // The answer counts the coded bytes used, a header and one 4-byte pixel, and does not depend
    // on how many pixels were written.
    EXPECT_EQ(Call(429, {P(longRun), P(decoded.data()), I(3)}), 5);
    EXPECT_EQ(decoded[2], 0x07070707u);
    // Still the fourth pixel of `row` from the decoding before, which shows that the run stopped
    // after three.
    EXPECT_EQ(decoded[3], 1u);
}

TEST_F(PluginProtocol, PaintModesMapToTheProgramsBlendingModes) {
    const std::vector<uint32_t> source = {0x80402010u, 0xFF808080u};
    const std::vector<uint32_t> a = {0xFF101010u, 0x80202020u};
    for (const auto& [pluginMode, blending] : std::vector<std::pair<int32_t, int32_t>>{
             {0x10001, kBlendAdd}, {2, kBlendSub}, {9, kBlendErase}, {11, kBlendLight}, {12, kBlendColor}}) {
        std::vector<uint32_t> out(2, 0);
        // This message answers 0 when it has done its work, so the comparison of the pixels below
        // is the real check.
        EXPECT_EQ(Call(629, {P(source.data()), P(a.data()), P(out.data()), I(2), I(pluginMode)}), 0);
        // `ApplyBlendingModeSpan` blends into its destination, so it starts from a copy of `a`;
        // the message leaves `a` alone and writes to a separate output.
        std::vector<uint32_t> expected = a;
        ApplyBlendingModeSpan(reinterpret_cast<const cRGBAPixel*>(source.data()),
                              reinterpret_cast<cRGBAPixel*>(expected.data()), 2, blending);
        EXPECT_EQ(out, expected) << pluginMode;
    }
}

TEST_F(PluginProtocol, ComposingOverAppliesOpacitiesRowByRow) {
    const uint32_t a = 0xFF0000FFu; // opaque blue
    const uint32_t b = 0xFFFF0000u; // opaque red
    std::vector<uint32_t> out(2, 0);
    // Row 0: B at opacity 0 shows A; row 1: B at opacity 255 covers it.
    EXPECT_EQ(Call(628, {P(&a), I(255), P(&b), I(0), P(out.data()), I(1), I(2), I(0), I(255), I(1)}), 0);
    EXPECT_EQ(out[0], a);
    EXPECT_EQ(out[1], b);
    EXPECT_EQ(Call(628, {P(&a), I(255), P(&b), I(0), P(out.data()), I(0), I(2), I(0), I(255), I(1)}), 0);
}

TEST_F(PluginProtocol, PixelConversionsHandleOddCountsAndRoundTrip) {
    // The first two pixels are the same red, so sharing chroma mixes no colours and the way back
    // can be compared closely. The third is premultiplied green at half opacity.
    const std::vector<uint32_t> pixels = {0xFFFF0000u, 0xFFFF0000u, 0x80008000u};
    std::vector<uint8_t> packed(8, 0xEE);
    std::vector<uint8_t> alpha(3, 0xEE);
    // The first slot chooses the conversion. Pixels are packed in pairs of 4 bytes, so a count of
    // 3 is handled as 2 and the third pixel's places keep their 0xEE filling.
    EXPECT_EQ(Call(1648, {I(1), P(pixels.data()), P(packed.data()), P(alpha.data()), I(3)}), 1);
    EXPECT_EQ(packed[4], 0xEE); // one pixel fewer: a single pair written
    EXPECT_EQ(alpha[1], 0xFF);
    EXPECT_EQ(alpha[2], 0xEE);
    std::vector<uint32_t> back(2, 0);
    // No alpha plane is passed here, and the pixels come back opaque.
    EXPECT_EQ(Call(1648, {I(2), P(packed.data()), 0, P(back.data()), I(2)}), 1);
    EXPECT_EQ(back[0] >> 24, 0xFFu);
    EXPECT_NEAR(int((back[0] >> 16) & 0xFF), 0xFF, 24); // chroma is shared by the pair
    std::vector<uint32_t> straight(3, 0);
    EXPECT_EQ(Call(1648, {I(3), P(pixels.data()), P(straight.data()), I(3)}), 1);
    // Dividing by the alpha restores the full colour: 0x80 * 255 / 0x80 = 0xFF for green, with the
    // alpha left at 0x80.
    EXPECT_EQ(straight[2], 0x8000FF00u);
    EXPECT_EQ(Call(1648, {I(5), P(pixels.data()), P(straight.data()), I(3)}), 0);
}

TEST_F(PluginProtocol, ImagesAreOnlyTakenBackFromTheHostsOwnList) {
    auto* image = reinterpret_cast<cRGBABlock*>(Call(838, {I(16), I(8), I(0)}));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Width(), 16);
    EXPECT_EQ(Call(838, {I(0), I(8), I(0)}), 0);
    // Both sides are positive, but their product is 2^40, which would wrap to 0 in 32 bits.
    EXPECT_EQ(Call(838, {I(1 << 20), I(1 << 20), I(0)}), 0);
    // Scaling and blurring take host images only.
    cRGBABlock foreign(4, 4, 1);
    EXPECT_EQ(Call(1628, {I(2), P(image), I(2 << 16), I(2 << 16), I(0)}), 1);
    // A perfectly usable image, refused because the host did not create it: what counts is where
    // the pointer came from, not what it points to.
    EXPECT_EQ(Call(1628, {I(2), P(&foreign), I(2 << 16), I(2 << 16), I(0)}), 0);
    EXPECT_EQ(Call(1628, {I(1), P(GetCurrentImage()), P(image)}), 1);
    EXPECT_EQ(Call(1628, {I(3), P(image)}), 0);
    EXPECT_EQ(Call(839, {P(&foreign)}), 0); // not freed: not the host's
    // 839 answers 0 whether or not it freed something, so the next line is what shows that the
    // image is gone. It passes a stale pointer, which the host must look up by address before
    // reading through it.
    EXPECT_EQ(Call(839, {P(image)}), 0);
    EXPECT_EQ(Call(1628, {I(2), P(image), I(1 << 16), I(1 << 16), I(0)}), 0); // freed: no longer known
}

// A plug-in's blur request blurs the host image once, as one fast Gaussian blur with the radii it gives.
TEST_F(PluginProtocol, BlurRequestBlursOnce) {
    auto* image = reinterpret_cast<cRGBABlock*>(Call(838, {I(24), I(16), I(0)}));
    ASSERT_NE(image, nullptr);
    cRGBABlock expected(24, 16);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 24; ++x) {
            // Squares of 4 by 4 pixels give the blur edges to work on; a flat image would look the
            // same after any number of passes.
            const cRGBAPixel p = (x / 4 + y / 4) % 2 == 0 ? cRGBAPixel{255, 255, 255, 255} : cRGBAPixel{0, 0, 0, 255};
            image->At(x, y) = p;
            expected.At(x, y) = p;
        }
    { nImage8::cFastGauss2 once(&expected, 3.0, 2.0, nImage8::cFastGauss2::kBorderExtend, false); }
    // The radii are 16.16 fixed point: 3 << 16 is 196608 and means 3.0. They differ from each
    // other, so swapping them would change the result.
    EXPECT_EQ(Call(1628, {I(2), P(image), I(3 << 16), I(2 << 16), I(1)}), 1);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 24; ++x)
            ASSERT_EQ(image->At(x, y), expected.At(x, y)) << x << "," << y;
    EXPECT_EQ(Call(839, {P(image)}), 0);
}

TEST_F(PluginProtocol, MappingOntoAQuadrilateralTakesHostImagesOnly) {
    auto* source = reinterpret_cast<cRGBABlock*>(Call(838, {I(4), I(4), I(0)}));
    auto* target = reinterpret_cast<cRGBABlock*>(Call(838, {I(8), I(8), I(0)}));
    ASSERT_NE(source, nullptr);
    ASSERT_NE(target, nullptr);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            source->At(x, y) = ArgbPixel(0xFFFF0000u);
    const int64_t eight = 8 << 16;
    // The corners follow as x, y pairs in 16.16 fixed point, (0, 0), (8, 0), (8, 8) and (0, 8),
    // which is the whole 8 by 8 target. With a source of one colour, the pixel checked in the
    // middle does not depend on the sampling.
    EXPECT_EQ(Call(958, {P(source), P(target), 0, 0, I(eight), 0, I(eight), I(eight), 0, I(eight), 0, I(0x10000)}), 1);
    EXPECT_EQ(Argb(target->At(4, 4)), 0xFFFF0000u);
    cRGBABlock foreign(8, 8, 1);
    EXPECT_EQ(Call(958, {P(source), P(&foreign), 0, 0, I(eight), 0, I(eight), I(eight), 0, I(eight), 0, 0}), 0);
    // A popup of no items answers -1 without showing anything.
    EXPECT_EQ(Call(528, {P(source), I(0), I(0)}), -1);
    Call(839, {P(source)});
    Call(839, {P(target)});
}

TEST_F(PluginProtocol, ImageFilesAnswerTheirSize) {
    RegisterImageFormats();
    cRGBABlock picture(640, 480, 1);
    const std::string png = mFolder / "picture.png";
    ASSERT_EQ(SavePng32(PathOf(png), &picture, 1), 1);
    // It has a picture's extension but holds text, so recognition has to go by the contents.
    ASSERT_TRUE(WriteTestFile(mFolder / "notes.png", "not a picture"));
    // Width and height are packed into one number, 640 * 65536 + 480 = 41943520. A null buffer
    // asks for the size alone, and its zero dimensions are then accepted; with a buffer, a zero
    // width is refused below.
    EXPECT_EQ(Call(828, {P(png.c_str()), 0, 0, 0}), 640 * 65536 + 480);
    EXPECT_EQ(Call(828, {P((mFolder / "notes.png").c_str()), 0, 0, 0}), 0);
    std::vector<uint32_t> small(32 * 24, 0xDEADBEEFu);
    EXPECT_EQ(Call(828, {P(png.c_str()), P(small.data()), I(32), I(24)}), 640 * 65536 + 480);
    EXPECT_EQ(small[0], 0u);
    EXPECT_EQ(Call(828, {P(png.c_str()), P(small.data()), I(0), I(24)}), 0);

    // The still image as an object: its size, a read into a host image, and its own deleting operation.
    struct cImageObject {
        // The host fills this structure, so the order and widths of the fields must match its
        // layout. With 8-byte pointers the offsets are 8 for `path`, 16 for `width`, 32 for
        // `image`, 40 for `Delete` and 48 for `Read`, 56 bytes in all, which is the value expected
        // in `size`.
        int32_t size;
        int32_t spare;
        char* path;
        int32_t width, height, depth, spare2;
        void* image;
        void (*Delete)(cImageObject*);
        int32_t (*Read)(cImageObject*, int32_t, cRGBABlock*);
    };
    auto* object = reinterpret_cast<cImageObject*>(Call(1668, {P(png.c_str())}));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->size, 56);
    EXPECT_STREQ(object->path, png.c_str());
    EXPECT_EQ(object->width, 640);
    EXPECT_EQ(object->height, 480);
    auto* target = reinterpret_cast<cRGBABlock*>(Call(838, {I(640), I(480), I(1)}));
    EXPECT_NE(object->Read(object, 0, target), 0);
    // The same size as the accepted target, so the refusal can only be about its origin.
    cRGBABlock foreign(640, 480, 1);
    EXPECT_EQ(object->Read(object, 0, &foreign), 0);
    object->Delete(object);
    Call(839, {P(target)});
    EXPECT_EQ(Call(1668, {P((mFolder / "notes.png").c_str())}), 0);
}

TEST_F(PluginProtocol, ConfigurationFilesAndTextsGoThroughTheHostsHandles) {
    const std::string path = mFolder / "plugin.ini";
    const int64_t handle = Call(738, {P(path.c_str()), I(1)});
    ASSERT_NE(handle, 0);
    EXPECT_EQ(Call(741, {I(handle), P("Main"), P("Size"), P("42")}), 1);
    char buffer[8] = {};
    // The answer is the text's length without the terminator, unlike the command message 139,
    // which counts it.
    EXPECT_EQ(Call(740, {I(handle), P("Main"), P("Size"), P(buffer), P("0"), I(sizeof(buffer))}), 2);
    EXPECT_STREQ(buffer, "42");
    // Never more than the buffer's size.
    EXPECT_EQ(Call(741, {I(handle), P("Main"), P("Long"), P("0123456789")}), 1);
    char tiny[4] = {'x', 'x', 'x', 'x'};
    // A size of 4 leaves room for three characters and the terminator. The last byte held 'x'
    // before, so finding 0 there shows that it was written.
    EXPECT_LE(Call(740, {I(handle), P("Main"), P("Long"), P(tiny), P(""), I(sizeof(tiny))}), 3);
    EXPECT_EQ(tiny[3], 0);
    EXPECT_EQ(Call(739, {I(handle)}), 1);
    EXPECT_EQ(Call(739, {I(handle)}), 0); // already closed
    EXPECT_EQ(Call(740, {I(handle), P("Main"), P("Size"), P(buffer), P("0"), I(sizeof(buffer))}), 0);
    // The file is read after the handle was closed, when the value must have reached the disk.
    EXPECT_NE(ReadTestFile(path).find("42"), std::string::npos) << ReadTestFile(path);
    EXPECT_EQ(Call(738, {P((mFolder / "missing/dir/x.ini").c_str()), I(1)}), 0);

    EXPECT_EQ(Call(728, {P("PluginTest"), P("Key"), P("value")}), 1);
    EXPECT_EQ(Call(729, {P("PluginTest"), P("Key"), P(buffer), P(""), I(sizeof(buffer))}), 5);
    EXPECT_STREQ(buffer, "value");
    EXPECT_EQ(Call(730, {P("PluginTest")}), 1);
    // 730 removed the whole section, so the default is copied instead and its length, 4, is
    // answered.
    EXPECT_EQ(Call(729, {P("PluginTest"), P("Key"), P(buffer), P("none"), I(sizeof(buffer))}), 4);

    EXPECT_EQ(Call(733, {P("Plug"), P("Note"), P("abc")}), 3);
    EXPECT_EQ(Call(734, {P("Plug"), P("Note"), P(buffer), P(""), I(sizeof(buffer))}), 3);
    EXPECT_STREQ(buffer, "abc");

    // A plug-in's own texts, from a file beside its library; an unknown table is refused.
    ASSERT_TRUE(WriteTestFile(mPlugins + "/caller.loc", "$5 \"five\"\n"));
    const int64_t table = Call(1228, {P("caller.loc")});
    ASSERT_NE(table, 0);
    const auto* five = reinterpret_cast<const char*>(Call(1230, {I(table), I(5)}));
    ASSERT_NE(five, nullptr);
    EXPECT_STREQ(five, "five");
    EXPECT_EQ(Call(1230, {I(table), I(6)}), 0);
    EXPECT_EQ(Call(1228, {P("missing.loc")}), 0);
    int32_t notATable = 0;
    // The address is readable but was never given out as a table, so it has to be refused by
    // lookup.
    EXPECT_EQ(Call(1230, {P(&notATable), I(5)}), 0);
    EXPECT_EQ(Call(1229, {I(table)}), 0);
    EXPECT_EQ(Call(1230, {I(table), I(5)}), 0);
}

TEST_F(PluginProtocol, MenuEntriesCarryThePluginsNameAndCommandsAnswerIntoTheBuffer) {
    EXPECT_EQ(Call(948, {P("Tools/Sharpen"), P("Sharpen")}), 1);
    EXPECT_EQ(Call(948, {P("/Soften"), P("Soften")}), 1);
    EXPECT_EQ(Call(948, {0, P("x")}), 0);
    cWStringList paths, libraries;
    ListPluginMenuEntryPaths(paths);
    ListPluginMenuLibraries(libraries);
    ASSERT_GE(paths.Count(), 2);
    // Counted from the end because the lists may already hold other entries. The plug-in's name is
    // joined with a single slash, whether or not the given path starts with one.
    EXPECT_EQ(Narrow(paths[paths.Count() - 2]), "caller.so/Tools/Sharpen");
    EXPECT_EQ(Narrow(paths[paths.Count() - 1]), "caller.so/Soften");
    EXPECT_EQ(Narrow(libraries[libraries.Count() - 1]), mPlugins + "/caller.so");

    // The handler table outlives this test, so the previous handler is kept and put back at the
    // end. The checks in between are `EXPECT_`, which do not leave the function, so the restoring
    // line is reached.
    const tCommandHandler saved = SetCommandHandler(
        "cv_warn", [](cCommandContext& context, const cWString&) { AppendCommandResult(context, u"pong"); });
    char answer[64] = {};
    EXPECT_EQ(Call(139, {P("cv_warn ping"), P(answer)}), 5);
    EXPECT_STREQ(answer, "pong");
    EXPECT_EQ(Call(139, {P("cv_warn ping"), 0}), 0);
    EXPECT_EQ(Call(139, {0, P(answer)}), 0);
    SetCommandHandler("cv_warn", saved);
}

// The parallel job: only the pixel messages are answered while it runs.
cPluginRecord* gParallelRecord = nullptr;
// Atomic because pool threads may count at the same time. The plain record pointer above is set
// before the job starts and just read by the workers.
std::atomic<int32_t> gParallelCalls{0};
std::atomic<int32_t> gRefusedInside{0};

// A plug-in's range function: the host hands it runs of indexes from the worker pool.
void ParallelItems(int32_t worker, int32_t first, int32_t last, void* user) {
    (void)worker;
    (void)user;
    // `last` is included: the job from 0 to 19 makes 20 calls.
    for (int32_t index = first; index <= last; ++index) {
        ++gParallelCalls;
        uint64_t block[16] = {};
        if (PluginHostCallback(gParallelRecord, 1658, block, 0) == 1 &&
            PluginHostCallback(gParallelRecord, 838, block, 0) == 0)
            ++gRefusedInside;
    }
}

TEST_F(PluginProtocol, ParallelJobsMarkThePluginBusy) {
    gParallelRecord = mRecord;
    gParallelCalls = 0;
    gRefusedInside = 0;
    EXPECT_EQ(Call(968, {P(reinterpret_cast<void*>(&ParallelItems)), I(0), I(19), 0}), 0);
    EXPECT_EQ(gParallelCalls.load(), 20);
    EXPECT_EQ(gRefusedInside.load(), 20);
    EXPECT_EQ(mRecord->busy, 0);

    mRecord->busy = 1;
    // The same kind of request succeeds for an idle plug-in, so `busy` is what refuses it here,
    // while 1658 and the pixel conversion 1648 are still answered.
    EXPECT_EQ(Call(838, {I(4), I(4), I(0)}), 0);
    EXPECT_EQ(Call(1658, {}), 1);
    std::vector<uint32_t> pixels = {0x80FF0000u};
    std::vector<uint32_t> out(1, 0);
    EXPECT_EQ(Call(1648, {I(3), P(pixels.data()), P(out.data()), I(1)}), 1);
    mRecord->busy = 0;
}

TEST_F(PluginProtocol, LayerImageIdentifiersAreWrittenAsTexts) {
    // 36 characters of identifier text and the terminator.
    char first[37];
    char second[37];
    EXPECT_EQ(Call(1708, {0, 0, I(mClip->mCurrentFrame), P(first), P(second)}), 1);
    EXPECT_EQ(std::strlen(first), 36u);
    EXPECT_EQ(std::strlen(second), 36u);
    EXPECT_EQ(Call(1708, {0, I(9999), 0, P(first), P(second)}), 0);
    // A failed request empties the first text, so the identifier from the call before cannot be
    // mistaken for a new answer.
    EXPECT_EQ(first[0], 0);
}

} // namespace
