#include "gui/interface_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "config/localisation.h"
#include "config/system_message.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/system_info.h"
#include "foundation/wide_string.h"
#include "gui/image_text_hooks.h"
#include "gui/interface_scale.h"
#include "gui/internal/test_helpers.h"
#include "image/draw_on_image.h"
#include "image/rgba_block.h"

namespace {

std::vector<std::u16string>* gWarnings = nullptr;

int32_t RecordWarning(const cWString& text) {
    if (gWarnings)
        gWarnings->push_back(std::u16string(text.View()));
    return 1;
}

int32_t Measure(const char16_t* text) {
    return MeasureText(text, int32_t(std::char_traits<char16_t>::length(text)));
}

// The renderer starts unmade with the shipped font settings at scale 1, and warnings are recorded.
class InterfaceText : public ::testing::Test {
protected:
    void SetUp() override {
        SetText(30, "DejaVu Sans\nLiberation Sans");
        SetText(31, "12");
        SetUiScale(1);
        ReleaseInterfaceFontSet();
        gWarnings = &warnings;
        SetSystemWarningHook(&RecordWarning);
    }
    void TearDown() override {
        ReleaseInterfaceFontSet();
        SetUiScale(1);
        SetSystemWarningHook(nullptr);
        gWarnings = nullptr;
    }
    std::vector<std::u16string> warnings;
};

// An image of one colour, with the changed pixels listed after drawing.
struct cCanvas {
    cCanvas(int32_t width, int32_t height, uint32_t fill) : image(width, height), fill(fill) { image.Fill(&fill); }
    bool Changed(int32_t x, int32_t y) const {
        const cRGBAPixel p = image.At(x, y);
        return p != cRGBAPixel{uint8_t(fill), uint8_t(fill >> 8), uint8_t(fill >> 16), uint8_t(fill >> 24)};
    }
    int32_t ChangedCount() const {
        int32_t count = 0;
        for (int32_t y = 0; y < image.Height(); ++y)
            for (int32_t x = 0; x < image.Width(); ++x)
                count += Changed(x, y);
        return count;
    }
    cRGBABlock image;
    uint32_t fill;
};

TEST_F(InterfaceText, TheFirstInstalledListedFaceIsUsedElseTheSystemDefault) {
    const struct {
        const char* list;
        const char* face; // null: the system's own choice
    } cases[] = {
        {"DejaVu Sans", "DejaVu Sans"},
        {"No Such Face Corvana\nDejaVu Sans Mono\nDejaVu Sans", "DejaVu Sans Mono"},
        // Only an exact family answer counts: an alias that fontconfig resolves to another family is passed over.
        {"sans-serif\nDejaVu Serif", "DejaVu Serif"},
        {"No Such Face Corvana", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        SetText(30, c.list);
        ReleaseTextRenderer();
        ASSERT_TRUE(InitTextRenderer()) << c.list;
        const std::string face = Narrow(GetTextRendererFaceName());
        if (c.face)
            EXPECT_EQ(face, c.face) << c.list;
        else
            EXPECT_TRUE(!face.empty() && face != "No Such Face Corvana") << c.list << ": " << face;
        EXPECT_GT(Measure(u"Hello"), 0) << c.list;
    }
    EXPECT_TRUE(warnings.empty());
}

TEST_F(InterfaceText, AdvancesAreWholeHintedAdvancesWithoutKerning) {
    // DejaVu Sans advances in font units of 2048 per em: H 1540, e 1260, l 569, o 1253, digits 1303. Each glyph
    // advances by its own rounded width at the pixel height.
    const struct {
        int32_t scale;
        const char16_t* text;
        int32_t width;
    } cases[] = {
        {1, u"Hello", 9 + 7 + 3 + 3 + 7},
        {1, u"0123456789", 80},
        {2, u"Hello", 18 + 15 + 7 + 7 + 15},
        {3, u"0123456789", 10 * 23},
    };
    for (const auto& c : cases) {
        SetUiScale(c.scale);
        ReleaseTextRenderer();
        EXPECT_EQ(Measure(c.text), c.width) << c.scale;
        EXPECT_EQ(GetInterfaceFontHeight(), -12 * c.scale);
    }
    SetUiScale(1);
    ReleaseTextRenderer();
    // Pairs that a kerning table would pull together measure as the sum of their glyphs.
    for (const char16_t* pair : {u"AV", u"To", u"Ty", u"LT"}) {
        const char16_t first[2] = {pair[0], 0}, second[2] = {pair[1], 0};
        EXPECT_EQ(Measure(pair), Measure(first) + Measure(second));
    }
    // A surrogate pair is one character, whichever glyph the font has for it.
    EXPECT_EQ(MeasureText(u"\U0001F600x", 3) - MeasureText(u"x", 1), MeasureText(u"\U0001F600", 2));
    EXPECT_EQ(MeasureText(u"Hello", 0), 0);
    EXPECT_EQ(MeasureText(nullptr, 4), 0);
}

TEST_F(InterfaceText, FontHeightSettingIsTakenAsItsMagnitude) {
    SetText(31, "-14");
    SetUiScale(2);
    EXPECT_EQ(GetInterfaceFontHeight(), -28);
    ASSERT_TRUE(InitTextRenderer());
    // DejaVu Sans ascends 0.928 and descends 0.236 of the em.
    EXPECT_EQ(GetTextRendererAscent(), 26);
    EXPECT_EQ(GetTextRendererDescent(), 7);
}

TEST_F(InterfaceText, ShippedSettingsFitTheRows) {
    ASSERT_TRUE(InitTextRenderer());
    // Interface rows are 17 units tall: the text's box must fit one.
    EXPECT_LE(GetTextRendererAscent() + GetTextRendererDescent(), 17);
}

TEST_F(InterfaceText, MeasureTextPrefixClampsTheCount) {
    const cWString text(u"Prefix width");
    const int32_t whole = MeasureText(text.Text(), text.Length());
    ASSERT_GT(whole, 0);
    EXPECT_EQ(MeasureTextPrefix(text, 1000), whole);
    EXPECT_EQ(MeasureTextPrefix(text, text.Length()), whole);
    EXPECT_EQ(MeasureTextPrefix(text, 3), Measure(u"Pre"));
    EXPECT_EQ(MeasureTextPrefix(text, 0), 0);
    EXPECT_EQ(MeasureTextPrefix(text, -1), 0);
    EXPECT_EQ(MeasureTextPrefix(cWString(), 5), 0);
}

TEST_F(InterfaceText, DrawnInkStaysInsideTheMeasuredBox) {
    // Glyphs that overhang their advance on either side, and descenders.
    const char16_t* texts[] = {u"Hello", u"fjord", u"jjj", u"ffff", u"W/A\\V", u"gyp|Q_", u"\u00c5\u00e7\u00ee"};
    for (const uint32_t fill : {0xffffffffu, 0u}) {
        for (const int32_t scale : {1, 2}) {
            SetUiScale(scale);
            ReleaseTextRenderer();
            for (const char16_t* text : texts) {
                cCanvas canvas(160, 80, fill);
                const int32_t x = 20, y = 40;
                DrawTextLine(text, &canvas.image, 0xff000080, x, y, 0, 0, 1000, 1000);
                const int32_t width = Measure(text);
                const int32_t top = y - GetTextRendererAscent(), bottom = y + GetTextRendererDescent();
                int32_t ink = 0, outside = 0;
                for (int32_t py = 0; py < canvas.image.Height(); ++py)
                    for (int32_t px = 0; px < canvas.image.Width(); ++px)
                        if (canvas.Changed(px, py)) {
                            ++ink;
                            outside += px < x || px >= x + width || py < top || py > bottom;
                        }
                const std::string name = Narrow(cWString(text));
                EXPECT_GT(ink, width) << name;
                EXPECT_EQ(outside, 0) << name << " scale " << scale;
            }
        }
    }
}

TEST_F(InterfaceText, OpaqueTargetsGetPerChannelCoverageOthersGreyCoverage) {
    const char16_t* text = u"Subpixel wave";
    const int32_t width = Measure(text);
    // Black on opaque white: coloured fringes somewhere, every pixel stays opaque.
    cCanvas opaque(200, 40, 0xffffffff);
    DrawTextLine(text, &opaque.image, 0xff000000, 4, 25, 0, 0, 199, 39);
    int32_t fringes = 0;
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 200; ++x) {
            const cRGBAPixel p = opaque.image.At(x, y);
            EXPECT_EQ(p.a, 255);
            fringes += p.r != p.g || p.g != p.b;
        }
    EXPECT_GT(fringes, 0);

    // White on transparent: grey coverage composed, so every pixel is a premultiplied white.
    cCanvas clear(200, 40, 0);
    DrawTextLine(text, &clear.image, 0xffffffff, 4, 25, 0, 0, 199, 39);
    int32_t painted = 0;
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 200; ++x) {
            const cRGBAPixel p = clear.image.At(x, y);
            EXPECT_TRUE(p.r == p.a && p.g == p.a && p.b == p.a) << x << "," << y;
            painted += p.a != 0;
        }
    EXPECT_GT(painted, width);

    // Pixels with alpha above 252 count as opaque and come out fully opaque; the others are composed, so a
    // half-transparent colour never makes them opaque.
    for (const uint32_t fill : {0xfdfdfdfdu, 0x80808080u}) {
        cCanvas canvas(200, 40, fill);
        DrawTextLine(text, &canvas.image, 0x80000000, 4, 25, 0, 0, 199, 39);
        int32_t opaquePixels = 0;
        for (int32_t y = 0; y < 40; ++y)
            for (int32_t x = 0; x < 200; ++x)
                opaquePixels += canvas.image.At(x, y).a == 255;
        if (fill == 0xfdfdfdfdu)
            EXPECT_GT(opaquePixels, width);
        else
            EXPECT_EQ(opaquePixels, 0);
    }
}

TEST_F(InterfaceText, FullCoverageGivesTheColourAndNoCoverageChangesNothing) {
    // The full block glyph covers its cells completely inside.
    const char16_t* block = u"\u2588\u2588";
    const int32_t width = Measure(block);
    ASSERT_GT(width, 4);
    const int32_t y = 20, mid = 20 - GetTextRendererAscent() / 2;
    for (const uint32_t fill : {0xff336699u, 0u, 0x40102030u}) {
        cCanvas canvas(40, 30, fill);
        DrawTextLine(block, &canvas.image, 0xffc08040, 2, y, 0, 0, 39, 29);
        EXPECT_EQ(canvas.image.At(2 + width / 4, mid), (cRGBAPixel{0x40, 0x80, 0xc0, 0xff})) << std::hex << fill;
    }
    // Drawing an opaque target's own colour leaves every pixel as it was.
    cCanvas same(120, 30, 0xff336699);
    DrawTextLine(u"Same colour", &same.image, 0xff336699, 2, 20, 0, 0, 119, 29);
    EXPECT_EQ(same.ChangedCount(), 0);
}

TEST_F(InterfaceText, DrawingRespectsTheClipAndTheImage) {
    const char16_t* text = u"Clipped text line";
    cCanvas whole(140, 30, 0xffffffff);
    DrawTextLine(text, &whole.image, 0xff000000, 3, 20, 0, 0, 1000, 1000);
    ASSERT_GT(whole.ChangedCount(), 0);

    // Inside the clip the pixels are those of the unclipped drawing; outside nothing changes.
    const int32_t clipLeft = 30, clipTop = 12, clipRight = 70, clipBottom = 18;
    cCanvas clipped(140, 30, 0xffffffff);
    DrawTextLine(text, &clipped.image, 0xff000000, 3, 20, clipLeft, clipTop, clipRight, clipBottom);
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 140; ++x) {
            const bool inside = x >= clipLeft && x <= clipRight && y >= clipTop && y <= clipBottom;
            const cRGBAPixel expected = inside ? whole.image.At(x, y) : cRGBAPixel{255, 255, 255, 255};
            EXPECT_EQ(clipped.image.At(x, y), expected) << x << "," << y;
        }

    // Text running off any edge of the image, and clips wholly outside it, stay within the image.
    const struct {
        int32_t x, y, x1, y1, x2, y2;
        bool draws;
    } cases[] = {
        {-40, 20, -100, -100, 1000, 1000, true}, {100, 20, 0, 0, 1000, 1000, true}, {3, 2, 0, 0, 1000, 1000, true},
        {3, 33, 0, 0, 1000, 1000, true},         {3, 20, -50, 0, -1, 29, false},    {3, 20, 0, -50, 139, -1, false},
        {3, 20, 140, 0, 200, 29, false},         {3, 20, 0, 30, 139, 60, false},
    };
    for (const auto& c : cases) {
        cCanvas canvas(140, 30, 0xffffffff);
        DrawTextLine(text, &canvas.image, 0xff000000, c.x, c.y, c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(canvas.ChangedCount() > 0, c.draws) << c.x << "," << c.y;
    }
}

TEST_F(InterfaceText, VectorGlyphPlacingDrawsThePlainKernelsPixels) {
    // The kept coverage words placed four pixels a step, and blended two or eight pixels a step, give the plain
    // kernels' pixels: lines cut by the image's edges and by clips, glyphs whose filtered edges overlap, and targets
    // opaque, half transparent (grey coverage) and both side by side.
    struct cKernelGuard {
        bool sse = nOS::UseSSE();
        ~cKernelGuard() { nOS::SetUseSSE(sse); }
    } kernels;
    struct cCase {
        const char16_t* text;
        int32_t x, y, x1, y1, x2, y2;
        uint32_t fill;
    };
    const cCase cases[] = {
        {u"Wavy lines: 0123456789.", 2, 20, 0, 0, 1000, 1000, 0xff204060},
        {u"Wavy lines: 0123456789.", -37, 20, -100, -100, 1000, 1000, 0xff204060},
        {u"Wavy lines: 0123456789.", 61, 20, 0, 0, 1000, 1000, 0xff204060},
        {u"Wavy lines: 0123456789.", 2, 6, 0, 0, 1000, 1000, 0xff204060},
        {u"Wavy lines: 0123456789.", 2, 32, 0, 0, 1000, 1000, 0xff204060},
        {u"rrvvwwAVAVffjj", 3, 20, 17, 9, 51, 22, 0xff204060},
        {u"rrvvwwAVAVffjj", 3, 20, 0, 0, 1000, 1000, 0x80402010},
        {u"W", 137, 20, 0, 0, 1000, 1000, 0xff204060},
        // Short labels: one glyph, columns narrower than a group of eight, a clip inside the line.
        {u"4", 50, 20, 0, 0, 1000, 1000, 0xff204060},
        {u"4", 136, 20, 0, 0, 1000, 1000, 0xff204060},
        {u"4", 3, 20, 0, 0, 1000, 1000, 0},
        {u"123.", 50, 20, 53, 0, 57, 29, 0xff204060},
        {u"123.", 50, 12, 0, 8, 1000, 1000, 0xff204060},
        {u"1 7.", -4, 20, 0, 0, 1000, 1000, 0},
        // Every fifth column half transparent: groups of opaque and see-through pixels side by side.
        {u"Wavy lines: 0123456789.", 2, 20, 0, 0, 1000, 1000, 0},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x << " y " << c.y << " clip " << c.x1 << "," << c.y1);
        cCanvas plain(140, 30, c.fill);
        cCanvas vector(140, 30, c.fill);
        if (c.fill == 0) {
            for (cCanvas* canvas : {&plain, &vector})
                for (int32_t y = 0; y < 30; ++y)
                    for (int32_t x = 0; x < 140; ++x)
                        canvas->image.At(x, y) =
                            x % 5 == 0 ? cRGBAPixel{0x10, 0x20, 0x40, 0x80} : cRGBAPixel{0x60, 0x40, 0x20, 0xff};
        }
        nOS::SetUseSSE(false);
        DrawTextLine(c.text, &plain.image, 0xfff0e0d0, c.x, c.y, c.x1, c.y1, c.x2, c.y2);
        nOS::SetUseSSE(true);
        DrawTextLine(c.text, &vector.image, 0xfff0e0d0, c.x, c.y, c.x1, c.y1, c.x2, c.y2);
        EXPECT_GT(plain.ChangedCount(), 0);
        for (int32_t y = 0; y < 30; ++y)
            for (int32_t x = 0; x < 140; ++x)
                ASSERT_EQ(vector.image.At(x, y), plain.image.At(x, y)) << x << "," << y;
    }
}

TEST_F(InterfaceText, TheRenderBitmapIsReusedCleanAcrossWidths) {
    // A narrow line drawn after wider ones, on a narrower image, equals the same line drawn by a fresh renderer.
    cCanvas wide(300, 30, 0xffffffff);
    DrawTextLine(u"A much longer line of text first", &wide.image, 0xff000000, 0, 20, 0, 0, 299, 29);
    cCanvas narrow(60, 30, 0xffffffff);
    DrawTextLine(u"iiii", &narrow.image, 0xff000000, 5, 20, 0, 0, 59, 29);
    cCanvas wider(400, 30, 0xffffffff);
    DrawTextLine(u"iiii", &wider.image, 0xff000000, 5, 20, 0, 0, 399, 29);

    ReleaseTextRenderer();
    cCanvas fresh(60, 30, 0xffffffff);
    DrawTextLine(u"iiii", &fresh.image, 0xff000000, 5, 20, 0, 0, 59, 29);
    ASSERT_GT(fresh.ChangedCount(), 0);
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 60; ++x) {
            ASSERT_EQ(narrow.image.At(x, y), fresh.image.At(x, y)) << x << "," << y;
            ASSERT_EQ(wider.image.At(x, y), fresh.image.At(x, y)) << x << "," << y;
        }
}

TEST_F(InterfaceText, KeptGlyphsDrawAsAFreshRendererDrawsThem) {
    // Glyphs first only measured (clipped away), then drawn, then drawn again at other heights and scales, give the
    // pixels of a renderer that draws them for the first time.
    struct cCase {
        int32_t scale;
        const char* height;
    };
    const cCase cases[] = {{1, "12"}, {2, "12"}, {1, "9"}};
    const char16_t* const line = u"Ab 1234. gy";
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " height " << c.height);
        SetUiScale(c.scale);
        SetText(31, c.height);
        ReleaseTextRenderer();
        cCanvas fresh(200, 60, 0xff204060);
        DrawTextLine(line, &fresh.image, 0xffe0e0e0, 3, 40, 0, 0, 199, 59);
        ASSERT_GT(fresh.ChangedCount(), 0);
        ReleaseTextRenderer();
        cCanvas clipped(200, 60, 0xff204060);
        DrawTextLine(line, &clipped.image, 0xffe0e0e0, 3, 40, 0, 0, 20, 59);
        for (int32_t pass = 0; pass < 2; ++pass) {
            cCanvas again(200, 60, 0xff204060);
            DrawTextLine(line, &again.image, 0xffe0e0e0, 3, 40, 0, 0, 199, 59);
            for (int32_t y = 0; y < 60; ++y)
                for (int32_t x = 0; x < 200; ++x)
                    ASSERT_EQ(again.image.At(x, y), fresh.image.At(x, y)) << x << "," << y << " pass " << pass;
        }
    }
    ReleaseTextRenderer();
}

TEST_F(InterfaceText, TextOnBoxFillsTheMeasuredBox) {
    const char16_t* text = u"Boxed";
    const int32_t width = Measure(text);
    const int32_t x = 10, y = 20, ascent = GetTextRendererAscent(), descent = GetTextRendererDescent();
    cCanvas canvas(100, 40, 0);
    DrawTextLineOnBox(text, &canvas.image, 0xffffffff, 0xff0000ff, x, y, 0, 0, 99, 39);
    const cRGBAPixel blue{255, 0, 0, 255};
    // The box's last column lies beyond the text's columns; the rows above and below stay untouched.
    for (int32_t py = y - ascent + 1; py <= y + descent - 1; ++py)
        EXPECT_EQ(canvas.image.At(x + width, py), blue) << py;
    for (int32_t px = x; px <= x + width; ++px) {
        EXPECT_FALSE(canvas.Changed(px, y - ascent)) << px;
        EXPECT_FALSE(canvas.Changed(px, y + descent)) << px;
    }
    EXPECT_FALSE(canvas.Changed(x - 1, y));
    EXPECT_FALSE(canvas.Changed(x + width + 1, y));
    // The text shows on the box.
    int32_t textPixels = 0;
    for (int32_t py = y - ascent + 1; py <= y + descent - 1; ++py)
        for (int32_t px = x; px < x + width; ++px)
            textPixels += canvas.image.At(px, py) != blue;
    EXPECT_GT(textPixels, width);

    // The box is clipped like the text.
    cCanvas clipped(100, 40, 0);
    DrawTextLineOnBox(text, &clipped.image, 0xffffffff, 0xff0000ff, x, y, 0, 0, x + 2, 39);
    for (int32_t py = 0; py < 40; ++py)
        for (int32_t px = x + 3; px < 100; ++px)
            ASSERT_FALSE(clipped.Changed(px, py)) << px << "," << py;
}

TEST_F(InterfaceText, AFontThatCannotBeMadeIsReportedOnceAndRecovers) {
    // A font configuration without any font folder leaves nothing to choose from.
    char folder[] = "/tmp/corvana_fonts_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string config = std::string(folder) + "/fonts.conf";
    FILE* file = std::fopen(config.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n", file);
    std::fclose(file);
    const char* previous = std::getenv("FONTCONFIG_FILE");
    const std::string saved = previous ? previous : "";
    setenv("FONTCONFIG_FILE", config.c_str(), 1);

    const char* face = GetInterfaceFontFaceAnsi(); // the first call decides the face name for the run
    EXPECT_FALSE(InitTextRenderer());
    cCanvas canvas(100, 30, 0xffffffff);
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(Measure(u"Hello"), 0);
        DrawTextLine(u"Hello", &canvas.image, 0xff000000, 2, 20, 0, 0, 99, 29);
        DrawTextLineOnBox(u"Hello", &canvas.image, 0xff000000, 0xff0000ff, 2, 20, 0, 0, 99, 29);
        ReleaseTextRenderer(); // another attempt, which fails again without a second message
    }
    EXPECT_EQ(canvas.ChangedCount(), 0);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], u"CreateFont Error !");
    EXPECT_STREQ(face, "");

    if (previous)
        setenv("FONTCONFIG_FILE", saved.c_str(), 1);
    else
        unsetenv("FONTCONFIG_FILE");
    std::remove(config.c_str());
    rmdir(folder);
    ReleaseInterfaceFontSet();
    EXPECT_TRUE(InitTextRenderer());
    EXPECT_EQ(Narrow(GetTextRendererFaceName()), "DejaVu Sans");
    EXPECT_EQ(Measure(u"Hello"), 29);
    EXPECT_EQ(warnings.size(), 1u);
    // The face name handed out is the one of the first call, kept for the rest of the run.
    EXPECT_STREQ(GetInterfaceFontFaceAnsi(), "");
}

// Writes a file; false when it cannot be written whole.
bool WriteFile(const std::string& path, const std::string& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

std::string ReadFile(const std::string& path) {
    std::string bytes;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[65536];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            bytes.append(buffer, n);
        std::fclose(file);
    }
    return bytes;
}

// The main window releases the renderer on every resize. The system's font set is not read again for that: a
// configuration switched in between is not seen, while a font added to a font folder is.
TEST_F(InterfaceText, TheFontSetIsLoadedOnceAndAgainOnlyWhenFontsChange) {
    const std::string sans = ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    const std::string serif = ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf");
    ASSERT_FALSE(sans.empty());
    ASSERT_FALSE(serif.empty());
    char root[] = "/tmp/corvana_fontset_XXXXXX";
    ASSERT_NE(mkdtemp(root), nullptr);
    const std::string folder = root;
    // Two configurations: "first" lists a folder with the sans face only, "other" one with the serif face too.
    for (const char* name : {"first", "other"}) {
        const std::string fonts = folder + "/" + name;
        ASSERT_EQ(mkdir(fonts.c_str(), 0700), 0);
        ASSERT_TRUE(WriteFile(fonts + "/DejaVuSans.ttf", sans));
        if (std::string(name) == "other") {
            ASSERT_TRUE(WriteFile(fonts + "/DejaVuSerif.ttf", serif));
        }
        ASSERT_TRUE(WriteFile(folder + "/" + name + ".conf", "<?xml version=\"1.0\"?>\n<fontconfig><dir>" + fonts +
                                                                 "</dir><cachedir>" + folder +
                                                                 "/cache</cachedir></fontconfig>\n"));
    }
    const char* previous = std::getenv("FONTCONFIG_FILE");
    const std::string saved = previous ? previous : "";
    setenv("FONTCONFIG_FILE", (folder + "/first.conf").c_str(), 1);
    SetText(30, "DejaVu Serif\nDejaVu Sans");

    ReleaseInterfaceFontSet();
    ASSERT_TRUE(InitTextRenderer());
    EXPECT_EQ(Narrow(GetTextRendererFaceName()), "DejaVu Sans");

    setenv("FONTCONFIG_FILE", (folder + "/other.conf").c_str(), 1);
    for (int resize = 0; resize < 3; ++resize) {
        ReleaseTextRenderer();
        ASSERT_TRUE(InitTextRenderer());
        EXPECT_EQ(Narrow(GetTextRendererFaceName()), "DejaVu Sans") << "the font set was read again";
    }

    // A font installed into the loaded set's folder: fontconfig tells the change by the folder's time, in whole
    // seconds, against the second of its last check (each check above moved it), so the file is written a second
    // after the last check.
    const time_t checked = time(nullptr);
    setenv("FONTCONFIG_FILE", (folder + "/first.conf").c_str(), 1);
    while (time(nullptr) <= checked)
        usleep(20000);
    ASSERT_TRUE(WriteFile(folder + "/first/DejaVuSerif.ttf", serif));
    ReleaseTextRenderer();
    ASSERT_TRUE(InitTextRenderer());
    EXPECT_EQ(Narrow(GetTextRendererFaceName()), "DejaVu Serif");

    if (previous)
        setenv("FONTCONFIG_FILE", saved.c_str(), 1);
    else
        unsetenv("FONTCONFIG_FILE");
    ReleaseInterfaceFontSet();
    std::filesystem::remove_all(folder);
}

TEST_F(InterfaceText, FitTextWithEllipsisShortensStepByStep) {
    const struct {
        const char16_t* text;
        const char16_t* fitTo; // the width allowed is this text's width; null for 0
        const char16_t* expected;
    } cases[] = {
        {u"Fits", u"Fits", u"Fits"},
        {u"Fits", u"Fits wider", u"Fits"},
        {u"abc   ", u"abc", u"abc"},
        // Words move together: the first blank goes first, then the next.
        {u"a b c d", u"ab c d", u"ab c d"},
        {u"a b c d", u"abcd", u"abcd"},
        {u"Hello world", u"Helloworld", u"Helloworld"},
        // One word too wide: its three middle characters become dots, then one more character goes each time.
        {u"abcdefgh", u"abc...gh", u"abc...gh"},
        {u"abcdefgh", u"abc...h", u"abc...h"},
        {u"abcdefgh", u"ab...h", u"ab...h"},
        {u"abcdefgh", u"ab...", u"ab..."},
        {u"abcdefgh", u"a...", u"a..."},
        {u"abcdefgh", nullptr, u"..."},
        {u"abcd", nullptr, u"..."},
        {u"abc", nullptr, u"..."},
        {u"ab", nullptr, u".."},
        {u"a", nullptr, u"."},
    };
    for (const auto& c : cases) {
        const int32_t width = c.fitTo != nullptr ? Measure(c.fitTo) : 0;
        const cWString result = FitTextWithEllipsis(cWString(c.text), width);
        EXPECT_EQ(Narrow(result), Narrow(cWString(c.expected))) << Narrow(cWString(c.text)) << " in " << width;
    }
}

// The image library's text drawers, once the toolkit installs its renderer, draw the interface font into images: ink
// inside the measured width, none without a renderer.
TEST_F(InterfaceText, ImageTextDrawersUseTheInstalledRenderer) {
    const cRGBAPixel black{0, 0, 0, 255};
    SetImageTextRenderer(nullptr);
    {
        cCanvas canvas(160, 40, 0xffffffffu);
        cRGBABlock::DrawText(&canvas.image, 10, 8, u"Hello", &black);
        EXPECT_EQ(canvas.ChangedCount(), 0);
        EXPECT_EQ(GetTextWidth(u"Hello"), 0);
    }
    InstallImageTextRenderer();
    cCanvas canvas(160, 40, 0xffffffffu);
    cRGBABlock::DrawText(&canvas.image, 10, 8, u"Hello", &black);
    const int32_t width = GetTextWidth(u"Hello");
    EXPECT_EQ(width, Measure(u"Hello"));
    int32_t ink = 0, outside = 0;
    for (int32_t y = 0; y < canvas.image.Height(); ++y)
        for (int32_t x = 0; x < canvas.image.Width(); ++x)
            if (canvas.Changed(x, y)) {
                ++ink;
                outside += x < 10 || x >= 10 + width;
            }
    EXPECT_GT(ink, width);
    EXPECT_EQ(outside, 0);
    SetImageTextRenderer(nullptr);
}

} // namespace
