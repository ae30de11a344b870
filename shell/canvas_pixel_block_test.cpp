#include "shell/canvas_pixel_block.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "image/box_sampling.h"
#include "image/rgba_block.h"
#include "shell/internal/shell_test_support.h"
#include "shell/main_window.h"
#include "shell/screen_output.h"

namespace {

using nPlatform::cDisplayRect;

// An image whose pixel (x, y) is opaque with blue x, green y and red `tag`.
std::unique_ptr<cRGBABlock> Tagged(int32_t width, int32_t height, uint8_t tag) {
    auto image = std::make_unique<cRGBABlock>(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            image->At(x, y) = {uint8_t(x), uint8_t(y), tag, 255};
    return image;
}

class CanvasPixelBlockTest : public cHeadlessWindowTest {
protected:
    void SetUp() override {
        mBlock.reset(CreateCanvasPixelBlock(16, 12));
        ASSERT_NE(mBlock, nullptr);
    }
    void TearDown() override {
        if (mRecord)
            CloseHeadlessWindow();
    }
    void OpenWindow() {
        ASSERT_TRUE(OpenHeadlessWindow());
        ASSERT_EQ(DisplayResized(mRecord), 1);
        mDisplay->ClearRecords();
    }
    cRGBAPixel Surface(int32_t x, int32_t y) { return mBlock->GetImage()->At(x, y); }

    std::unique_ptr<cPCPixelBlock> mBlock;
};

TEST_F(CanvasPixelBlockTest, StartsClearedAtItsSize) {
    EXPECT_EQ(mBlock->mWidth, 16);
    EXPECT_EQ(mBlock->mHeight, 12);
    EXPECT_EQ(mBlock->mReserved, 0);
    ASSERT_NE(mBlock->GetImage(), nullptr);
    EXPECT_EQ(mBlock->GetImage()->Width(), 16);
    EXPECT_TRUE(mBlock->GetImage()->IsEmpty());
}

TEST_F(CanvasPixelBlockTest, CopyAndBlendShiftNegativeOriginsAndClip) {
    auto source = Tagged(8, 8, 50);
    // Starting two left of and one above the surface: the source shifts with it.
    mBlock->CopyRect(source.get(), 0, 0, -2, -1, 8, 8);
    EXPECT_EQ(Surface(0, 0), (cRGBAPixel{2, 1, 50, 255}));
    EXPECT_EQ(Surface(5, 6), (cRGBAPixel{7, 7, 50, 255}));
    EXPECT_EQ(Surface(6, 0), (cRGBAPixel{0, 0, 0, 0}));
    // Cut at the surface's right edge.
    mBlock->CopyRect(source.get(), 0, 0, 12, 0, 8, 1);
    EXPECT_EQ(Surface(15, 0), (cRGBAPixel{3, 0, 50, 255}));

    // Composing a translucent image over the surface.
    cRGBABlock half(2, 2);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 2; ++x)
            half.At(x, y) = {0, 0, 64, 128};
    mBlock->BlendRect(&half, 0, 0, -1, -1, 2, 2);
    const cRGBAPixel blended = Surface(0, 0);
    EXPECT_EQ(blended.a, 255);
    EXPECT_GT(blended.r, 50 / 2);
    EXPECT_EQ(Surface(1, 0), (cRGBAPixel{3, 1, 50, 255})) << "only one pixel lay inside";
}

TEST_F(CanvasPixelBlockTest, BlendTwoDrawsOnlyInsideAllThreeImages) {
    auto first = Tagged(6, 6, 10);
    auto second = Tagged(4, 4, 20);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            if (x == 0)
                second->At(x, y) = {0, 0, 0, 0}; // a transparent column shows the first image through
    // From left of and above all three: shifted by 2 and 3.
    mBlock->BlendTwo(first.get(), -2, -3, second.get(), -2, -3, -2, -3, 10, 10);
    EXPECT_EQ(Surface(0, 0), (cRGBAPixel{0, 0, 10, 255}));
    EXPECT_EQ(Surface(1, 0), (cRGBAPixel{1, 0, 20, 255}));
    EXPECT_EQ(Surface(3, 3), (cRGBAPixel{3, 3, 20, 255}));
    EXPECT_EQ(Surface(4, 0), (cRGBAPixel{0, 0, 0, 0})) << "the second image ends at 4";
    // An origin beyond an image's right edge draws nothing.
    mBlock->BlendTwo(first.get(), 6, 0, second.get(), 0, 0, 8, 8, 2, 2);
    EXPECT_EQ(Surface(8, 8), (cRGBAPixel{0, 0, 0, 0}));
}

TEST_F(CanvasPixelBlockTest, ComposeOverIntoPutsTheTopOverTheBottom) {
    auto bottom = Tagged(4, 4, 200);
    cRGBABlock top(4, 4);
    top.At(1, 0) = {0, 0, 255, 255};
    top.At(2, 0) = {0, 0, 100, 128};
    mBlock->ComposeOverInto(bottom.get(), 0, 0, &top, 0, 0, 5, 5, 4, 1);
    EXPECT_EQ(Surface(5, 5), (cRGBAPixel{0, 0, 200, 255}));
    EXPECT_EQ(Surface(6, 5), (cRGBAPixel{0, 0, 255, 255}));
    // 100 + 200 x 127 / 256 = 199; alpha 128 + 255 x 127 / 256 = 254.
    EXPECT_EQ(Surface(7, 5), (cRGBAPixel{2 * 127 / 256, 0, 199, 254}));
    // A rectangle reaching past the images is cut to them.
    mBlock->ComposeOverInto(bottom.get(), 2, 0, &top, 2, 0, 14, 0, 8, 8);
    EXPECT_EQ(Surface(15, 3), (cRGBAPixel{3, 3, 200, 255}));
}

// Clear runs of every length between painted pixels, at even and odd places and at the row's end: each clear pixel
// shows the bottom and each painted one the top, none of them shifted by a pixel.
TEST_F(CanvasPixelBlockTest, ComposeOverIntoKeepsEveryPixelOfClearRunsBetweenPaintedOnes) {
    auto bottom = Tagged(16, 2, 200);
    cRGBABlock top(16, 2);
    const int32_t painted[] = {3, 4, 6, 9, 15};
    for (const int32_t x : painted)
        top.At(x, 1) = {uint8_t(x), 99, 7, 255};
    mBlock->ComposeOverInto(bottom.get(), 0, 1, &top, 0, 1, 0, 4, 16, 1);
    for (int32_t x = 0; x < 16; ++x) {
        const bool isPainted = std::find(std::begin(painted), std::end(painted), x) != std::end(painted);
        EXPECT_EQ(Surface(x, 4), isPainted ? (cRGBAPixel{uint8_t(x), 99, 7, 255}) : (cRGBAPixel{uint8_t(x), 1, 200, 255}))
            << x;
    }
}

TEST_F(CanvasPixelBlockTest, PutImageCopiesTheSameSizeAndScalesOtherSizesOverTheWholeSurface) {
    auto same = Tagged(16, 12, 7);
    mBlock->PutImage(same.get());
    EXPECT_EQ(Surface(15, 11), (cRGBAPixel{15, 11, 7, 255}));
    // Half the size, bilinear: corners land on corners, the pixels between follow the source's ramps.
    auto halfSize = Tagged(8, 6, 9);
    mBlock->PutImage(halfSize.get());
    EXPECT_EQ(Surface(0, 0), (cRGBAPixel{0, 0, 9, 255}));
    EXPECT_EQ(Surface(15, 11), (cRGBAPixel{7, 5, 9, 255}));
    for (int32_t y = 0; y < 12; ++y) {
        for (int32_t x = 0; x < 16; ++x) {
            const cRGBAPixel p = Surface(x, y);
            ASSERT_EQ(p.a, 255) << x << ", " << y;
            ASSERT_EQ(p.r, 9) << x << ", " << y;
            ASSERT_NEAR(p.b, x * 7.0 / 15.0, 0.51) << x << ", " << y;
            ASSERT_NEAR(p.g, y * 5.0 / 11.0, 0.51) << x << ", " << y;
        }
    }
}

TEST_F(CanvasPixelBlockTest, ReadRectCopiesWholePixelsAndScalesEverythingElse) {
    // Blue steps by 10 a column, green by 10 a row.
    cRGBABlock ramps(16, 12);
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 16; ++x)
            ramps.At(x, y) = {uint8_t(10 * x), uint8_t(10 * y), 0, 255};
    mBlock->PutImage(&ramps);
    constexpr cRGBAPixel kUntouched{1, 2, 3, 4};
    struct cCase {
        const char* name;
        double x, y, width, height;
        int32_t destX, destY, destWidth, destHeight;
        // Blue and green of the first and last pixel written.
        int32_t firstBlue, firstGreen, lastBlue, lastGreen;
    };
    const cCase cases[] = {
        {"whole pixels, same size: copied", 2, 3, 4, 4, 1, 1, 4, 4, 20, 30, 50, 60},
        {"a fractional origin interpolates", 1.5, 3, 4, 1, 1, 1, 4, 1, 15, 30, 45, 30},
        {"twice the size", 2, 3, 4, 4, 1, 1, 8, 8, 20, 30, 50, 60},
        {"half the size", 0, 0, 9, 9, 1, 1, 5, 5, 0, 0, 80, 80},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cRGBABlock target(10, 10);
        target.Fill(reinterpret_cast<const uint32_t*>(&kUntouched));
        mBlock->ReadRect(c.x, c.y, c.width, c.height, &target, c.destX, c.destY, c.destWidth, c.destHeight);
        const cRGBAPixel first = target.At(c.destX, c.destY);
        const cRGBAPixel last = target.At(c.destX + c.destWidth - 1, c.destY + c.destHeight - 1);
        EXPECT_EQ(first, (cRGBAPixel{uint8_t(c.firstBlue), uint8_t(c.firstGreen), 0, 255}));
        EXPECT_EQ(last, (cRGBAPixel{uint8_t(c.lastBlue), uint8_t(c.lastGreen), 0, 255}));
        // Between them the ramps stay ramps.
        for (int32_t i = 1; i < c.destWidth; ++i)
            EXPECT_GE(target.At(c.destX + i, c.destY).b, target.At(c.destX + i - 1, c.destY).b) << i;
        EXPECT_EQ(target.At(c.destX - 1, c.destY), kUntouched);
        EXPECT_EQ(target.At(c.destX + c.destWidth, c.destY + c.destHeight - 1), kUntouched);
        EXPECT_EQ(target.At(c.destX, c.destY + c.destHeight), kUntouched);
    }
}

// Rows of 32-bit pixels whose green byte names the row (base + row) and blue byte the column, opaque red 1.
std::vector<uint32_t> NamedRows(int32_t width, int32_t rows, uint8_t base) {
    std::vector<uint32_t> words(size_t(width) * size_t(rows));
    for (int32_t y = 0; y < rows; ++y)
        for (int32_t x = 0; x < width; ++x)
            words[size_t(y) * size_t(width) + size_t(x)] = 0xFF010000u | (uint32_t(base + y) << 8) | uint32_t(x);
    return words;
}

const uint8_t* Bytes(const std::vector<uint32_t>& words) {
    return reinterpret_cast<const uint8_t*>(words.data());
}

TEST_F(CanvasPixelBlockTest, VideoFramesConvertPixelFormatsIntoTheSurface) {
    // Two pixel pairs: (Cb 90, Y 120, Cr 200, Y 235) and black then white at neutral chroma, studio range.
    const uint8_t cbYCrY[8] = {90, 120, 200, 235, 128, 16, 128, 235};
    const uint8_t yCbYCr[8] = {120, 90, 235, 200, 16, 128, 235, 128};
    const uint8_t bgra[16] = {1, 2, 3, 4, 5, 6, 7, 0, 9, 10, 11, 200, 13, 14, 15, 16};
    const uint8_t halfAlpha[4] = {128, 128, 255, 0};
    constexpr cRGBAPixel kUntouched{9, 9, 9, 9};
    struct cCase {
        const char* name;
        int32_t format;
        const uint8_t* pixels;
        const uint8_t* alpha;
        cRGBAPixel expected[4];
    };
    const cCase cases[] = {
        {"BGRA as it is", 0, bgra, nullptr, {{1, 2, 3, 4}, {5, 6, 7, 0}, {9, 10, 11, 200}, {13, 14, 15, 16}}},
        {"BGR made opaque", 3, bgra, nullptr, {{1, 2, 3, 255}, {5, 6, 7, 255}, {9, 10, 11, 255}, {13, 14, 15, 255}}},
        {"Cb Y0 Cr Y1",
         1,
         cbYCrY,
         nullptr,
         {{44, 77, 236, 255}, {178, 211, 255, 255}, {0, 0, 0, 255}, {255, 255, 255, 255}}},
        {"Y0 Cb Y1 Cr",
         2,
         yCbYCr,
         nullptr,
         {{44, 77, 236, 255}, {178, 211, 255, 255}, {0, 0, 0, 255}, {255, 255, 255, 255}}},
        {"with an alpha plane, premultiplied",
         1,
         cbYCrY,
         halfAlpha,
         {{22, 39, 118, 128}, {89, 106, 128, 128}, {0, 0, 0, 255}, {0, 0, 0, 0}}},
        {"an unknown format leaves the rows", 7, bgra, nullptr, {kUntouched, kUntouched, kUntouched, kUntouched}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        mBlock->GetImage()->Fill(reinterpret_cast<const uint32_t*>(&kUntouched));
        // Aligned copies, and only as many bytes as the frame has: reading past them is caught.
        std::vector<uint32_t> pixels(c.format == 1 || c.format == 2 ? 2 : 4);
        std::memcpy(pixels.data(), c.pixels, pixels.size() * 4);
        cVideoFrameDescription frame;
        frame.width = 4;
        frame.rowsDelivered = 1;
        frame.pixelFormat = c.format;
        frame.bytesPerPixel = c.format == 1 || c.format == 2 ? 2 : 4;
        frame.rowStride = 4 * frame.bytesPerPixel;
        frame.pixels = Bytes(pixels);
        frame.alpha = c.alpha;
        frame.alphaStride = 4;
        mBlock->PutVideoFrame(&frame);
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(Surface(x, 0), c.expected[x]) << "pixel " << x;
        EXPECT_EQ(Surface(4, 0), kUntouched) << "columns past the frame";
        EXPECT_EQ(Surface(0, 1), kUntouched) << "rows past the frame";
    }
}

TEST_F(CanvasPixelBlockTest, VideoFieldsInterleaveAndFramesAreCutToTheSurface) {
    constexpr cRGBAPixel kUntouched{9, 9, 9, 9};
    const std::vector<uint32_t> fieldA = NamedRows(16, 3, 100), fieldB = NamedRows(16, 3, 200);
    const std::vector<uint32_t> wide = NamedRows(20, 20, 0), narrow = NamedRows(5, 3, 0);
    struct cCase {
        const char* name;
        int32_t width, rows, fieldNumber, fieldOrder;
        const std::vector<uint32_t>* pixels;
        const std::vector<uint32_t>* a;
        const std::vector<uint32_t>* b;
        // Green byte of surface rows 0 to 6 in column 0 (-1: the row is left untouched), and the last column written.
        int32_t green[7];
        int32_t lastColumn;
    };
    const cCase cases[] = {
        {"field order 1: even rows from B",
         16,
         3,
         1,
         1,
         nullptr,
         &fieldA,
         &fieldB,
         {200, 100, 201, 101, 202, 102, -1},
         15},
        {"field order 2: even rows from A",
         16,
         3,
         2,
         2,
         nullptr,
         &fieldA,
         &fieldB,
         {100, 200, 101, 201, 102, 202, -1},
         15},
        {"a missing field buffer leaves its rows",
         16,
         3,
         1,
         1,
         nullptr,
         &fieldA,
         nullptr,
         {-1, 100, -1, 101, -1, 102, -1},
         15},
        {"a whole frame with both fields counts its rows once",
         16,
         3,
         0,
         1,
         nullptr,
         &fieldA,
         &fieldB,
         {200, 100, 201, -1, -1, -1, -1},
         15},
        {"a progressive frame reads only the rows delivered",
         16,
         3,
         1,
         0,
         &fieldA,
         nullptr,
         nullptr,
         {100, 101, 102, -1, -1, -1, -1},
         15},
        {"a larger frame is cut to the surface", 20, 20, 0, 0, &wide, nullptr, nullptr, {0, 1, 2, 3, 4, 5, 6}, 15},
        {"a narrower frame leaves the rest of each row",
         5,
         3,
         0,
         0,
         &narrow,
         nullptr,
         nullptr,
         {0, 1, 2, -1, -1, -1, -1},
         4},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        mBlock->GetImage()->Fill(reinterpret_cast<const uint32_t*>(&kUntouched));
        cVideoFrameDescription frame;
        frame.width = c.width;
        frame.rowsDelivered = c.rows;
        frame.fieldNumber = c.fieldNumber;
        frame.fieldOrder = c.fieldOrder;
        frame.bytesPerPixel = 4;
        frame.rowStride = 4 * c.width;
        frame.pixels = c.pixels ? Bytes(*c.pixels) : nullptr;
        frame.fieldA = c.a ? Bytes(*c.a) : nullptr;
        frame.fieldB = c.b ? Bytes(*c.b) : nullptr;
        mBlock->PutVideoFrame(&frame);
        for (int32_t y = 0; y < 7; ++y) {
            const cRGBAPixel expected = c.green[y] < 0 ? kUntouched : cRGBAPixel{0, uint8_t(c.green[y]), 1, 255};
            EXPECT_EQ(Surface(0, y), expected) << "row " << y;
        }
        const int32_t written = c.green[0] < 0 ? 1 : 0;
        EXPECT_EQ(Surface(c.lastColumn, written).b, c.lastColumn);
        if (c.lastColumn < 15) {
            EXPECT_EQ(Surface(c.lastColumn + 1, written), kUntouched);
        }
        if (c.rows == 20) {
            EXPECT_EQ(Surface(15, 11), (cRGBAPixel{15, 11, 1, 255})) << "the surface's last row";
        }
    }
    // No frame: the surface stays.
    mBlock->PutVideoFrame(nullptr);
    EXPECT_EQ(Surface(0, 1), (cRGBAPixel{0, 1, 1, 255}));
}

// A 4 x 4 picture whose pixel (x, y) has blue 10x and green 10y, drawn at half size onto the surface's top-left
// 2 x 2 pixels: point sampling reads the pixel right of and below each destination centre, the two area qualities
// average each 2 x 2 block.
TEST_F(CanvasPixelBlockTest, MappingSamplesAtTheQualityTheSelectorChooses) {
    auto source = std::make_unique<cRGBABlock>(4, 4);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            source->At(x, y) = {uint8_t(10 * x), uint8_t(10 * y), 0, 255};
    const cPoint2D half[4] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    struct cCase {
        int32_t selector;
        uint8_t blue00, blue10;
    };
    const cCase cases[] = {{0, 10, 30}, {1, 5, 25}, {7, 5, 25}};
    for (const cCase& c : cases) {
        mBlock->GetImage()->Clear();
        mBlock->MapImage(source.get(), half, c.selector);
        EXPECT_NEAR(Surface(0, 0).b, c.blue00, 1) << c.selector;
        EXPECT_NEAR(Surface(1, 0).b, c.blue10, 1) << c.selector;
        EXPECT_NEAR(Surface(1, 1).g, c.blue10, 1) << c.selector;
        EXPECT_EQ(Surface(1, 1).a, 255) << c.selector;
        EXPECT_EQ(Surface(2, 0), cRGBAPixel{}) << "outside the quadrilateral: " << c.selector;
        EXPECT_EQ(Surface(0, 2), cRGBAPixel{}) << "outside the quadrilateral: " << c.selector;
    }
}

// At a scale of 3/4 the two area qualities differ: selector 7 averages the box with fractional borders, selector 1
// the whole pixels of the fine line sampler.
TEST_F(CanvasPixelBlockTest, MappingSelectorsPickTheirAreaSampler) {
    auto source = std::make_unique<cRGBABlock>(4, 4);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            source->At(x, y) = {uint8_t(40 * x), uint8_t(40 * y), 0, 255};
    const cPoint2D smaller[4] = {{0, 0}, {3, 0}, {3, 3}, {0, 3}};
    const double size = 4.0 / 3;
    for (int32_t row = 0; row < 3; ++row) {
        const double x = 0.5 * size, y = (row + 0.5) * size;
        cRGBAPixel fine;
        SampleBoxLine(source.get(), x, y, size, size, 0, 0, &fine, 1);
        const cRGBAPixel box = SampleBoxAverage(source.get(), x, y, size, size);
        ASSERT_NE(fine, box) << "the case must tell the samplers apart";
        mBlock->MapImage(source.get(), smaller, 1);
        EXPECT_EQ(Surface(0, row), fine) << row;
        mBlock->MapImage(source.get(), smaller, 7);
        EXPECT_EQ(Surface(0, row), box) << row;
    }
}

TEST_F(CanvasPixelBlockTest, MappingCopiesTheSourceAreaAndOtherBlocks) {
    auto source = Tagged(5, 4, 7);
    // The source square (1, 1)-(3, 3) onto surface (4, 2)-(6, 4): a plain move by (3, 1).
    const cPoint2D area[4] = {{1, 1}, {3, 1}, {3, 3}, {1, 3}};
    const cPoint2D moved[4] = {{4, 2}, {6, 2}, {6, 4}, {4, 4}};
    mBlock->MapQuadArea(source.get(), area, moved, 0);
    for (int32_t y = 2; y < 4; ++y)
        for (int32_t x = 4; x < 6; ++x)
            EXPECT_EQ(Surface(x, y), (cRGBAPixel{uint8_t(x - 3), uint8_t(y - 1), 7, 255})) << x << "," << y;
    EXPECT_EQ(Surface(3, 2), cRGBAPixel{});
    EXPECT_EQ(Surface(6, 2), cRGBAPixel{});

    // "Copy" replaces what the surface held, transparent pixels included.
    auto clear = std::make_unique<cRGBABlock>(2, 2);
    const cPoint2D unit[4] = {{4, 2}, {6, 2}, {6, 4}, {4, 4}};
    mBlock->MapImage(clear.get(), unit, 1);
    EXPECT_EQ(Surface(4, 2), cRGBAPixel{});

    // Another block's whole picture, point sampled, onto the surface's corner.
    std::unique_ptr<cPCPixelBlock> other(CreateCanvasPixelBlock(3, 2));
    ASSERT_NE(other, nullptr);
    auto picture = Tagged(3, 2, 9);
    other->PutImage(picture.get());
    const cPoint2D corner[4] = {{0, 0}, {3, 0}, {3, 2}, {0, 2}};
    mBlock->MapBlock(other.get(), corner);
    EXPECT_EQ(Surface(2, 1), (cRGBAPixel{2, 1, 9, 255}));
    // A block of no known kind, and none at all, leave the surface.
    mBlock->MapBlock(nullptr, {{8, 8}, {12, 8}, {12, 11}, {8, 11}});
    EXPECT_EQ(Surface(9, 9), cRGBAPixel{});
    // A degenerate quadrilateral draws nothing.
    mBlock->MapImage(picture.get(), {{8, 8}, {9, 9}, {10, 10}, {8, 11}}, 0);
    EXPECT_EQ(Surface(8, 9), cRGBAPixel{});
}

TEST_F(CanvasPixelBlockTest, FlushCopiesRectanglesToTheWindow) {
    OpenWindow();
    auto picture = Tagged(16, 12, 99);
    mBlock->PutImage(picture.get());
    cFlushRect rects[2] = {{2, 3, 100, 200, 4, 5}, {0, 11, 0, 0, 16, 1}};
    EXPECT_TRUE(mBlock->Flush(cFlushRectList{0, 2, rects}));
    EXPECT_TRUE(mDisplay->GetPresentedRects().empty()) << "an empty list draws nothing";
    EXPECT_TRUE(mBlock->Flush(cFlushRectList{2, 2, rects}));
    ASSERT_EQ(mDisplay->GetPresentedRects().size(), 2u);
    EXPECT_EQ(mDisplay->GetPresentedRects()[0], (cDisplayRect{100, 200, 4, 5}));
    EXPECT_EQ(mDisplay->GetScreenValue(100, 200), (99u << 16) | (3u << 8) | 2u);
    EXPECT_EQ(mDisplay->GetScreenValue(103, 204), (99u << 16) | (7u << 8) | 5u);
    EXPECT_EQ(mDisplay->GetScreenValue(15, 0), (99u << 16) | (11u << 8) | 15u) << "a one-row rectangle";
    // Stretched twice as wide and high.
    EXPECT_TRUE(mBlock->FlushScaled(1.99999999, 0, 2, 2, 50, 50, 4, 4));
    EXPECT_EQ(mDisplay->GetScreenValue(50, 50), (99u << 16) | 2u);
    EXPECT_EQ(mDisplay->GetScreenValue(53, 53), (99u << 16) | (1u << 8) | 3u);
}

} // namespace
