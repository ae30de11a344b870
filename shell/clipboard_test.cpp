/*
 * Builds DIBs, BMP files and clipboard contents byte by byte and checks what the readers, the copy
 * and paste calls and the seams make of them. A cDib describes a bitmap field by field, Bytes
 * turns it into packed data, and Pixels turns the resulting image into rows that compare directly
 * with an expected table. Warnings pass through a hook into one shared list, so a test can also
 * show that nothing was reported. The fixture resets the hook and the seams after each test,
 * because both are program-wide. Tests that touch the clipboard must open the headless window
 * first; the others work on memory alone.
 */
#include "shell/clipboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "foundation/user_interaction.h"
#include "image/rgba_block.h"
#include "shell/internal/shell_test_support.h"

namespace {

// Shared by the whole process because the hook is a free function that cannot reach the fixture;
// SetUp empties it, so a test sees just its own warnings.
std::vector<std::u16string> gWarnings;
void RecordWarning(const cWString& message, const cWString&) {
    gWarnings.emplace_back(message.View());
}

// A packed DIB: the header, the table (4-byte entries, 3-byte after a core header) or masks, then the rows as given
// (in stored order) each padded to 4 bytes.
struct cDib {
    // The tests fill this struct by position, as in {40, 3, 2, 24, 0, 0, {}, {}, rows}, so
    // reordering the fields silently changes what the cases mean.
    uint32_t headerSize = 40;
    int32_t width = 0;
    // Positive stores the bottom row first, negative the top row first, as in the DIB itself.
    int32_t height = 0;
    uint16_t bits = 24;
    uint32_t compression = 0;
    uint32_t colorsUsed = 0;
    std::vector<std::vector<uint8_t>> table; // blue, green, red per entry
    std::vector<uint32_t> masks;
    std::vector<std::vector<uint8_t>> rows;

    // Writes whatever the fields say without checking them, so that a test can produce a header
    // that contradicts its data.
    std::vector<uint8_t> Bytes() const {
        // At least 40 bytes are reserved so that the writes up to offset 35 stay in bounds even
        // for a header size of 20; the resize below then cuts the buffer to the declared size.
        std::vector<uint8_t> out(std::max<size_t>(headerSize, 40), 0);
        // Low byte first. A negative height arrives here as its two's complement, so -2 is stored
        // as FE FF FF FF.
        auto put32 = [&](size_t at, uint32_t v) {
            for (int i = 0; i < 4; ++i)
                out[at + size_t(i)] = uint8_t(v >> (8 * i));
        };
        auto put16 = [&](size_t at, uint32_t v) {
            out[at] = uint8_t(v);
            out[at + 1] = uint8_t(v >> 8);
        };
        put32(0, headerSize);
        // The core header holds 16-bit sizes and has no fields for compression or colours used, so
        // those two members have no effect here.
        if (headerSize == 12) {
            put16(4, uint32_t(width));
            put16(6, uint32_t(height));
            put16(8, 1);
            put16(10, bits);
        } else {
            put32(4, uint32_t(width));
            put32(8, uint32_t(height));
            put16(12, 1);
            put16(14, bits);
            put32(16, compression);
            put32(32, colorsUsed);
        }
        out.resize(headerSize);
        for (const std::vector<uint8_t>& entry : table) {
            // Each table entry must hold at least three bytes, since exactly three are copied; the
            // fourth, zero byte follows for the longer headers only.
            out.insert(out.end(), entry.begin(), entry.begin() + 3);
            if (headerSize != 12)
                out.push_back(0);
        }
        for (uint32_t mask : masks)
            for (int i = 0; i < 4; ++i)
                out.push_back(uint8_t(mask >> (8 * i)));
        // The padding rounds the length of the whole buffer, which equals padding the row only
        // while everything before the rows is a multiple of 4. A 9-byte row after a 40-byte header
        // ends at 49 and is filled to 52; a core header with 256 entries gives 12 + 768 = 780,
        // which also fits.
        for (const std::vector<uint8_t>& row : rows) {
            out.insert(out.end(), row.begin(), row.end());
            out.resize((out.size() - 0 + 3) & ~size_t(3), 0);
        }
        return out;
    }
};

// The order is blue, green, red, as in the stored rows, so row bytes can be carried over to the
// expected pixels unchanged.
cRGBAPixel Px(uint8_t b, uint8_t g, uint8_t r, uint8_t a = 255) {
    return {b, g, r, a};
}

// Image rows top to bottom.
using tPixels = std::vector<std::vector<cRGBAPixel>>;

tPixels Pixels(const cRGBABlock& image) {
    tPixels out(size_t(image.Height()));
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x)
            out[size_t(y)].push_back(image.At(x, y));
    return out;
}

// The window is opened by the test that needs it, not by SetUp, which is why TearDown closes it
// only when mRecord is set.
class ClipboardTest : public cHeadlessWindowTest {
protected:
    void SetUp() override {
        gWarnings.clear();
        nBase::nUserInteraction::SetWarningHook(RecordWarning);
    }
    void TearDown() override {
        nBase::nUserInteraction::SetWarningHook(nullptr);
        SetClipboardSeams({});
        if (mRecord)
            CloseHeadlessWindow();
    }
    void OpenWindow() { ASSERT_TRUE(OpenHeadlessWindow()); }
};

TEST_F(ClipboardTest, ReadsEveryPixelFormatInBothRowOrders) {
    // Table entries in stored order: blue, green, red.
    const std::vector<uint8_t> red = {0, 0, 200}, green = {0, 150, 0}, blue = {100, 0, 0}, white = {255, 255, 255};
    struct cCase {
        const char* name;
        cDib dib;
        bool keepAlpha;
        tPixels expected;
    };
    // In the 1-bit case 0b10110000 gives indices 1 0 1 1 0 0 0 0 and the next byte adds 0 1, ten
    // pixels in all. In the 4-bit case 0xF0 starts with index 15, which reads entry 1 of the two.
    // A full 5-bit channel is expected as 251 without masks but as 255 with them, so the two
    // 16-bit paths scale differently. For YUY2 fractions are dropped, 168.55 to 168 and 81.9 to
    // 81, and 200 + 68.55 is held at 255.
    const std::vector<cCase> cases = {
        {"24 bits bottom-up: the last stored row is the top row",
         {40, 3, 2, 24, 0, 0, {}, {}, {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {10, 11, 12, 13, 14, 15, 16, 17, 18}}},
         false,
         {{Px(10, 11, 12), Px(13, 14, 15), Px(16, 17, 18)}, {Px(1, 2, 3), Px(4, 5, 6), Px(7, 8, 9)}}},
        {"24 bits top-down",
         {40, 2, -2, 24, 0, 0, {}, {}, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}},
         false,
         {{Px(1, 2, 3), Px(4, 5, 6)}, {Px(7, 8, 9), Px(10, 11, 12)}}},
        {"1 bit, highest bit first",
         {40, 10, 1, 1, 0, 0, {red, blue}, {}, {{0b10110000, 0b01000000}}},
         false,
         {{Px(100, 0, 0), Px(0, 0, 200), Px(100, 0, 0), Px(100, 0, 0), Px(0, 0, 200), Px(0, 0, 200), Px(0, 0, 200),
           Px(0, 0, 200), Px(0, 0, 200), Px(100, 0, 0)}}},
        {"1 bit with one colour twice reads as black and white",
         {40, 3, 1, 1, 0, 0, {white, white}, {}, {{0b01000000}}},
         false,
         {{Px(0, 0, 0), Px(255, 255, 255), Px(0, 0, 0)}}},
        {"2 bits",
         {40, 4, 1, 2, 0, 0, {red, green, blue, white}, {}, {{0b00011011}}},
         false,
         {{Px(0, 0, 200), Px(0, 150, 0), Px(100, 0, 0), Px(255, 255, 255)}}},
        {"4 bits, high nibble first; an index past a short table reads its last entry",
         {40, 3, 1, 4, 0, 2, {red, green}, {}, {{0x10, 0xF0}}},
         false,
         {{Px(0, 150, 0), Px(0, 0, 200), Px(0, 150, 0)}}},
        {"8 bits", {40, 2, 1, 8, 0, 3, {red, green, blue}, {}, {{2, 0}}}, false, {{Px(100, 0, 0), Px(0, 0, 200)}}},
        {"8 bits after a core header (3-byte entries)",
         {12, 2, 1, 8, 0, 0, std::vector<std::vector<uint8_t>>(256, green), {}, {{0, 255}}},
         false,
         {{Px(0, 150, 0), Px(0, 150, 0)}}},
        {"16 bits 5-5-5",
         {40, 2, 1, 16, 0, 0, {}, {}, {{0x1F, 0x7C, 0xE0, 0x83}}},
         false,
         // 0x7C1F: red 31, blue 31; 0x83E0: bit 15 ignored, green 31.
         {{Px(251, 0, 251), Px(0, 251, 0)}}},
        {"32 bits with valid alpha kept",
         {40, 2, 1, 32, 0, 0, {}, {}, {{10, 20, 30, 40, 0, 0, 0, 0}}},
         false,
         {{Px(10, 20, 30, 40), Px(0, 0, 0, 0)}}},
        {"32 bits with colour above alpha made opaque",
         {40, 2, 1, 32, 0, 0, {}, {}, {{10, 20, 30, 0, 1, 1, 1, 255}}},
         false,
         {{Px(10, 20, 30, 255), Px(1, 1, 1, 255)}}},
        {"32 bits with colour above alpha kept as it is for frames",
         {40, 2, 1, 32, 0, 0, {}, {}, {{10, 20, 30, 0, 1, 1, 1, 255}}},
         true,
         {{Px(10, 20, 30, 0), Px(1, 1, 1, 255)}}},
        {"32-bit bit fields",
         {40, 1, 1, 32, 3, 0, {}, {0x000000FF, 0x0000FF00, 0x00FF0000}, {{1, 2, 3, 4}}},
         false,
         // red in the low byte, blue in the third; alpha from the bits left over.
         {{Px(3, 2, 1, 4)}}},
        {"16-bit bit fields 5-6-5",
         {40, 1, 1, 16, 3, 0, {}, {0xF800, 0x07E0, 0x001F}, {{0xFF, 0xFF}}},
         false,
         {{Px(255, 255, 255)}}},
        {"YUY2",
         {40, 2, 1, 16, 0x32595559, 0, {}, {}, {{100, 128, 200, 178}}},
         false,
         // u = 0, v = 50: red Y + 68.55, green Y - 18.1, blue Y.
         {{Px(100, 81, 168), Px(200, 181, 255)}}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = c.dib.Bytes();
        // The size comes from the expected rows, not from the header, whose height is negative in
        // the top-down case.
        const int32_t height = int32_t(c.expected.size()), width = int32_t(c.expected[0].size());
        cRGBABlock image(width, height);
        ASSERT_EQ(ReadDibIntoImage(bytes.data(), bytes.size(), &image, c.keepAlpha), 1);
        EXPECT_EQ(Pixels(image), c.expected);
        // This reader has no keepAlpha argument and creates the image itself, so the case that
        // keeps invalid alpha is checked for size but not for pixels.
        std::unique_ptr<cRGBABlock> made = ReadDibAsImage(bytes.data(), bytes.size());
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->Width(), width);
        EXPECT_EQ(made->Height(), height);
        if (c.dib.compression == 0x32595559) {
            EXPECT_TRUE(made->IsEmpty()) << "a new image is not converted from YUY2";
        } else if (!c.keepAlpha) {
            EXPECT_EQ(Pixels(*made), c.expected);
        }
    }
    EXPECT_TRUE(gWarnings.empty());
}

TEST_F(ClipboardTest, RefusesDibsThatDoNotFitTheirData) {
    // 40 bytes of header, one 4-byte table entry and two 4-byte rows: 52 bytes with nothing to
    // spare.
    const cDib good{40, 4, 2, 8, 0, 1, {{1, 2, 3}}, {}, {{0, 0, 0, 0}, {0, 0, 0, 0}}};
    {
        const std::vector<uint8_t> bytes = good.Bytes();
        cRGBABlock image(4, 2);
        // The unchanged DIB must read first; only then does a refusal below point to the one thing
        // that case altered.
        ASSERT_EQ(ReadDibIntoImage(bytes.data(), bytes.size(), &image), 1);
        EXPECT_EQ(image.At(3, 1), Px(1, 2, 3));
    }
    struct cCase {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<cCase> cases;
    std::vector<uint8_t> bytes = good.Bytes();
    cases.push_back({"one byte short of the last row", {bytes.begin(), bytes.end() - 1}});
    cases.push_back({"header only", {bytes.begin(), bytes.begin() + 40}});
    cases.push_back({"less than a header", {bytes.begin(), bytes.begin() + 20}});
    cDib dib = good;
    // 0x40000000 entries of 4 bytes make exactly 2^32, which would wrap to 0 in 32-bit arithmetic
    // and appear to fit.
    dib.colorsUsed = 0x40000000; // a table far larger than the data
    cases.push_back({"table past the data", dib.Bytes()});
    dib = good;
    dib.width = 0;
    cases.push_back({"no width", dib.Bytes()});
    dib = good;
    dib.height = 0;
    cases.push_back({"no height", dib.Bytes()});
    dib = good;
    dib.bits = 7;
    cases.push_back({"7 bits", dib.Bytes()});
    dib = good;
    dib.headerSize = 20;
    cases.push_back({"unknown header size", dib.Bytes()});
    dib = good;
    // This value has no positive counterpart in 32 bits, so its absolute height cannot be formed
    // there.
    dib.height = std::numeric_limits<int32_t>::min();
    cases.push_back({"height of -2^31", dib.Bytes()});
    dib = good;
    // At 8 bits per pixel a row needs 2^31 bytes once padded, and its length in bits no longer
    // fits 32 bits.
    dib.width = 0x7FFFFFFF;
    cases.push_back({"rows longer than the data", dib.Bytes()});
    cDib fields{40, 1, 1, 32, 3, 0, {}, {}, {}};
    std::vector<uint8_t> noMasks = fields.Bytes();
    // Leaves 8 bytes after the header, room for two of the three 4-byte masks.
    noMasks.resize(48);
    cases.push_back({"bit fields without their masks", noMasks});
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cRGBABlock image(2, 2);
        // A marker pixel: if it survives, the refusal came before anything was written to the
        // image.
        image.At(0, 0) = Px(9, 9, 9, 9);
        EXPECT_EQ(ReadDibIntoImage(c.bytes.data(), c.bytes.size(), &image), 0);
        EXPECT_EQ(image.At(0, 0), Px(9, 9, 9, 9));
        EXPECT_EQ(ReadDibAsImage(c.bytes.data(), c.bytes.size()), nullptr);
    }
    // Malformed data is refused silently; only the call without data below adds a warning.
    EXPECT_TRUE(gWarnings.empty());
    cRGBABlock image(2, 2);
    EXPECT_EQ(ReadDibIntoImage(nullptr, 0, &image), 0);
    ASSERT_EQ(gWarnings.size(), 1u);
    EXPECT_EQ(gWarnings[0], u"Error: GlobalLock");
}

TEST_F(ClipboardTest, WritesOnlyTheOverlapIntoAnExistingImage) {
    cDib dib{40, 100, 100, 24, 0, 0, {}, {}, {}};
    for (int32_t y = 0; y < 100; ++y) {
        std::vector<uint8_t> row;
        for (int32_t x = 0; x < 100; ++x)
            row.insert(row.end(), {uint8_t(x), uint8_t(99 - y), 7}); // stored bottom-up: image row = 99 - y
        dib.rows.push_back(row);
    }
    const std::vector<uint8_t> bytes = dib.Bytes();
    // Narrower and taller than the 100 x 100 DIB, so the overlap is 50 x 100: the width is cut by
    // the image and the height by the DIB.
    cRGBABlock image(50, 200);
    ASSERT_EQ(ReadDibIntoImage(bytes.data(), bytes.size(), &image), 1);
    EXPECT_EQ(image.At(49, 0), Px(49, 0, 7));
    EXPECT_EQ(image.At(10, 99), Px(10, 99, 7));
    // The first row below the overlap keeps the cleared pixels of a new image.
    EXPECT_EQ(image.At(10, 100), Px(0, 0, 0, 0));
}

TEST_F(ClipboardTest, DibColorCountFollowsTheBitCount) {
    struct cCase {
        uint16_t bits;
        uint32_t colorsUsed;
        int32_t countIn;
        int32_t result;
        int32_t countOut;
    };
    // With 8 bits, a header count of 17 wins, a count of 40 passed in stays when the header gives
    // none, and 0 becomes 256. With 16, 24 and 32 bits the count passed in is left alone, even
    // where the header says 9.
    const std::vector<cCase> cases = {
        {1, 0, 0, 2, 2},     {2, 0, 0, 4, 4},    {4, 0, 0, 16, 16}, {8, 0, 0, 256, 256}, {8, 17, 0, 256, 17},
        {8, 0, 40, 256, 40}, {16, 0, 5, -16, 5}, {24, 0, 5, 0, 5},  {32, 9, 5, -32, 5},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.bits);
        cDib dib{40, 1, 1, c.bits, 0, c.colorsUsed, {}, {}, {}};
        const std::vector<uint8_t> bytes = dib.Bytes();
        int32_t count = c.countIn;
        EXPECT_EQ(GetDibColorCount(bytes.data(), bytes.size(), count), c.result);
        EXPECT_EQ(count, c.countOut);
    }
}

TEST_F(ClipboardTest, AcquiredImagesArePlacedWithTheirIndex) {
    // Static because the seam is a plain function pointer: the lambda may not capture, but it can
    // still reach a static local.
    static std::vector<std::pair<int32_t, int32_t>> placed; // width, index
    cClipboardSeams seams;
    seams.placeAcquiredImage = [](cRGBABlock* image, int32_t index) {
        placed.push_back({image->Width(), index});
        return int32_t(1);
    };
    SetClipboardSeams(seams);
    // The list outlives the test body, so it is emptied for runs that repeat the test in one
    // process.
    placed.clear();
    EXPECT_EQ(PasteImageFromDib(cDib{40, 3, 1, 24, 0, 0, {}, {}, {{0, 0, 0, 0, 0, 0, 0, 0, 0}}}.Bytes(), 2), 1);
    // Three bytes are no header, so the call fails before the seam is reached, and the list below
    // holds the first image alone.
    EXPECT_EQ(PasteImageFromDib({1, 2, 3}, 3), 0);
    EXPECT_EQ(placed, (std::vector<std::pair<int32_t, int32_t>>{{3, 2}}));
}

TEST_F(ClipboardTest, ClipboardCarriesTextAndImagesAsBmp) {
    OpenWindow();
    // The characters take two and three bytes in UTF-8, so a conversion that handled ASCII only
    // would show.
    SetClipboardText(cWString(u"grüße \u20AC"));
    EXPECT_EQ(GetClipboardText().View(), u"grüße \u20AC");
    int32_t width = 0, height = 0;
    EXPECT_EQ(GetClipboardImageSize(width, height), -1);

    cRGBABlock image(3, 2);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x)
            image.At(x, y) = Px(uint8_t(10 * x), uint8_t(50 * y), 80, 255);
    // No colour exceeds the alpha of 128. One pixel breaking that rule would make the whole pasted
    // image opaque and fail the comparison below.
    image.At(2, 1) = Px(10, 10, 10, 128); // translucent, premultiplied
    ASSERT_TRUE(CopyImageToClipboard(&image));
    // BMP stands alone because no PNG encoder is installed through the seams.
    EXPECT_EQ(mDisplay->GetClipboardTypes(), std::vector<std::string>{nPlatform::kClipboardBMP});
    EXPECT_EQ(GetClipboardImageSize(width, height), 0);
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);
    cRGBABlock pasted(4, 4);
    ASSERT_EQ(PasteClipboardIntoImage(&pasted), 1);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x)
            EXPECT_EQ(pasted.At(x, y), image.At(x, y)) << x << "," << y;
    EXPECT_EQ(pasted.At(3, 3), Px(0, 0, 0, 0));
    // Copying the image replaced the earlier text instead of being added beside it.
    EXPECT_TRUE(GetClipboardText().IsEmpty());

    // A PNG from another program: its size is known, but without the image coder it cannot be pasted.
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13,
                                'I',  'H', 'D', 'R', 0,    0,    1,    0x2C, 0, 0, 0, 0x30};
    mDisplay->SetClipboard({{nPlatform::kClipboardPNG, png}});
    // The 24 bytes end with the width and height, high byte first: 0x012C is 300 and 0x30 is 48.
    // That is enough for the size without decoding anything.
    EXPECT_EQ(GetClipboardImageSize(width, height), 0);
    EXPECT_EQ(width, 300);
    EXPECT_EQ(height, 48);
    EXPECT_EQ(PasteClipboardIntoImage(&pasted), 0);
    // A damaged BMP pastes nothing.
    mDisplay->SetClipboard({{nPlatform::kClipboardBMP, {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0}}});
    // Only two bytes follow the 14-byte file header, so there is no DIB header to take a size
    // from.
    EXPECT_EQ(GetClipboardImageSize(width, height), -1);
    EXPECT_EQ(PasteClipboardIntoImage(&pasted), 0);
}

TEST_F(ClipboardTest, BmpFilesFindTheirRowsWhereTheFileHeaderSays) {
    // A 24-bit DIB with a gap of 8 bytes before its rows, as some writers leave.
    cDib dib{40, 1, 1, 24, 0, 0, {}, {}, {}};
    std::vector<uint8_t> file = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 14 + 40 + 8, 0, 0, 0};
    const std::vector<uint8_t> header = dib.Bytes();
    file.insert(file.end(), header.begin(), header.end());
    // The filler differs from the pixel, so a reader that took the rows straight after the header,
    // at 54 instead of 62, would return 0xEE values.
    file.insert(file.end(), 8, 0xEE);
    file.insert(file.end(), {1, 2, 3, 0});
    cRGBABlock image(1, 1);
    ASSERT_EQ(ReadBmpFileIntoImage(file.data(), file.size(), &image, false), 1);
    EXPECT_EQ(image.At(0, 0), Px(1, 2, 3));
    // An offset inside the header is refused.
    file[10] = 20;
    EXPECT_EQ(ReadBmpFileIntoImage(file.data(), file.size(), &image, false), 0);
}

} // namespace
