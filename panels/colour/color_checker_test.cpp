#include "panels/colour/color_checker.h"
#include "panels/colour/color_checker_panel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/document.h"
#include "document/internal/project_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/shot.h"
#include "foundation/config_file.h"
#include "foundation/internal/text_test_support.h"
#include "image/rgba_block.h"

namespace {

// B, G, R, A words of the allowed colours and of a stray one.
constexpr uint32_t kCheckerGreen = 0xFF30A040u;
constexpr uint32_t kCheckerBlue = 0xFF2040C0u;
constexpr uint32_t kCheckerStray = 0xFFC03030u;

cRGBAPixel CheckerPixel(uint32_t word) {
    return ArgbPixel(word);
}

// Records the overlay's lines.
class cCheckerHud : public cHudContext {
public:
    void DrawLine(const cPoint2D& from, const cPoint2D& to, const cHudStyle& style) override {
        lines.push_back({from, to});
        colours.push_back(style.mColor);
    }
    std::vector<std::pair<cPoint2D, cPoint2D>> lines;
    std::vector<uint32_t> colours;
};

class ColorCheckerTest : public cProjectTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cProjectTest::SetUp());
        GetColorCheckerSettings() = cColorCheckerSettings{};
        mDocument = NewDocument(24, 16);
        mDocument->Activate();
        mClip = GetCurrentProject();
        ASSERT_NE(mClip, nullptr);
    }
    void TearDown() override {
        GetColorCheckerSettings() = cColorCheckerSettings{};
        cProjectTest::TearDown();
    }
    // The current image: every pixel from the function of (x, y), then the check.
    template <typename F> void CheckImage(F pixel) {
        cRGBABlock image(mClip->mWidth, mClip->mHeight);
        for (int32_t y = 0; y < image.Height(); ++y)
            for (int32_t x = 0; x < image.Width(); ++x)
                image.Row(y)[x] = pixel(x, y);
        ASSERT_EQ(mClip->mCurrentLayer->SetImage(image, 0, nullptr), 1);
        GetColorCheckerSettings().Run(mClip);
    }
    cRGBAPixel Shown(int32_t x, int32_t y) const { return mClip->GetDisplayBuffer()->Row(y)[x]; }

    cStoryboard* mDocument = nullptr;
    cMultiProject* mClip = nullptr;
};

bool CcInside(int32_t x, int32_t y, int32_t left, int32_t top, int32_t width, int32_t height) {
    return x >= left && y >= top && x < left + width && y < top + height;
}

// Two allowed colours: the stray patch shows black, everything else white; the holes are exactly the small
// transparent regions (a 2 x 2 gap, a single pixel of alpha 30), in scan order, and the 5 x 4 gap is too large.
TEST_F(ColorCheckerTest, AStrayPatchShowsBlackAndOnlySmallTransparentRegionsAreHoles) {
    cColorCheckerSettings& settings = GetColorCheckerSettings();
    settings.AddExcludeColor(kCheckerGreen);
    settings.AddExcludeColor(kCheckerBlue);
    settings.AddExcludeColor(kCheckerGreen); // a set: no second entry
    ASSERT_EQ(settings.GetExcludeColors().size(), 2u);
    CheckImage([](int32_t x, int32_t y) {
        if (CcInside(x, y, 3, 3, 3, 3))
            return CheckerPixel(kCheckerStray);
        if (CcInside(x, y, 10, 2, 2, 2))
            return cRGBAPixel{};
        if (CcInside(x, y, 15, 9, 5, 4))
            return cRGBAPixel{};
        if (x == 8 && y == 12)
            return cRGBAPixel{5, 5, 5, 30};
        if (x == 9 && y == 12)
            return cRGBAPixel{5, 5, 5, 31}; // tested for its colour: stray, black with its coverage over white
        return CheckerPixel(x < 12 ? kCheckerGreen : kCheckerBlue);
    });
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 24; ++x) {
            const bool stray = CcInside(x, y, 3, 3, 3, 3);
            const cRGBAPixel grey{224, 224, 224, 255};
            EXPECT_EQ(Shown(x, y),
                      stray ? (cRGBAPixel{0, 0, 0, 255}) : (x == 9 && y == 12 ? grey : cRGBAPixel{255, 255, 255, 255}))
                << x << ", " << y;
        }
    const std::vector<cColorCheckerHole> expected = {{10, 2, 2, 2}, {8, 12, 1, 1}};
    EXPECT_EQ(settings.GetHoles(), expected);

    // The overlay outlines each hole in red two pixels outside its box, only while the holes are shown.
    cCheckerHud hidden;
    DrawColorCheckerRegions(&hidden);
    EXPECT_TRUE(hidden.lines.empty());
    settings.SetShowHoles(true);
    cCheckerHud hud;
    DrawColorCheckerRegions(&hud);
    ASSERT_EQ(hud.lines.size(), 8u);
    EXPECT_EQ(hud.lines[0].first, cPoint2D(8, 0));
    EXPECT_EQ(hud.lines[0].second, cPoint2D(14, 0));
    EXPECT_EQ(hud.lines[1].second, cPoint2D(14, 6));
    EXPECT_EQ(hud.lines[2].second, cPoint2D(8, 6));
    EXPECT_EQ(hud.lines[3].second, cPoint2D(8, 0));
    for (uint32_t colour : hud.colours)
        EXPECT_EQ(colour, 0xFFFF0000u);

    // Applying a preset empties the hole list until the next check.
    settings.ApplyPreset(settings);
    EXPECT_TRUE(settings.GetHoles().empty());
    EXPECT_TRUE(settings.GetChanged());
}

// One opaque or translucent pixel in the middle of an allowed background, tested against one allowed colour.
TEST_F(ColorCheckerTest, PixelsAreComparedStraightWithTheRangeOfTheMeanDifference) {
    const struct {
        const char* what;
        cRGBAPixel pixel;
        uint32_t allowed;
        int32_t range;
        bool white;
    } cases[] = {
        {"exact match", {40, 160, 48, 255}, 0xFF30A028u, 0, true},
        // The mean difference is truncated: at range 0 a total difference of 2 still matches.
        {"two off at range 0", {41, 161, 48, 255}, 0xFF30A028u, 0, true},
        {"three off at range 0", {41, 161, 49, 255}, 0xFF30A028u, 0, false},
        {"five off at range 1", {43, 161, 49, 255}, 0xFF30A028u, 1, true},
        {"six off at range 1", {43, 162, 49, 255}, 0xFF30A028u, 1, false},
        {"premultiplied 64 of 128 is 127", {0, 0, 64, 128}, 0xFF7F0000u, 0, true},
        {"premultiplied is truncated, not rounded", {0, 0, 64, 128}, 0xFF820000u, 0, false},
        {"the allowed colour's alpha does not matter", {40, 160, 48, 255}, 0x0030A028u, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cColorCheckerSettings& settings = GetColorCheckerSettings();
        settings = cColorCheckerSettings{};
        settings.AddExcludeColor(c.allowed);
        settings.SetRange(c.range);
        CheckImage(
            [&](int32_t x, int32_t y) { return x == 5 && y == 5 ? c.pixel : ArgbPixel(c.allowed | 0xFF000000u); });
        const cRGBAPixel shown = Shown(5, 5);
        if (c.white) {
            EXPECT_EQ(shown, (cRGBAPixel{255, 255, 255, 255}));
        } else {
            // Black with the pixel's own coverage, white behind it.
            EXPECT_EQ(shown.a, 255);
            EXPECT_EQ(shown.r, uint8_t(255 - c.pixel.a));
        }
    }
}

// Growing the allowed areas closes a one-pixel gap (and swallows a one-pixel stray mark); shrinking them lets a stray
// mark grow by two pixels.
TEST_F(ColorCheckerTest, ExpandGrowsOrShrinksTheAllowedAreas) {
    cColorCheckerSettings& settings = GetColorCheckerSettings();
    settings.AddExcludeColor(kCheckerGreen);
    auto image = [](int32_t x, int32_t y) {
        if (x == 4 && y == 4)
            return cRGBAPixel{};
        if (x == 16 && y == 8)
            return CheckerPixel(kCheckerStray);
        return CheckerPixel(kCheckerGreen);
    };
    CheckImage(image);
    EXPECT_EQ(settings.GetHoles().size(), 1u);
    settings.SetExpand(2);
    CheckImage(image);
    EXPECT_TRUE(settings.GetHoles().empty());
    EXPECT_EQ(Shown(4, 4), (cRGBAPixel{255, 255, 255, 255}));
    EXPECT_EQ(Shown(16, 8), (cRGBAPixel{255, 255, 255, 255}));
    settings.SetExpand(-2);
    CheckImage(image);
    EXPECT_EQ(Shown(18, 8), (cRGBAPixel{0, 0, 0, 255}));
    EXPECT_EQ(Shown(16, 10), (cRGBAPixel{0, 0, 0, 255}));
    EXPECT_EQ(Shown(18, 10), (cRGBAPixel{255, 255, 255, 255})); // outside the disc of radius 2
    EXPECT_EQ(Shown(19, 8), (cRGBAPixel{255, 255, 255, 255}));
    // Two transparent pixels touching at a corner are two holes.
    settings.SetExpand(0);
    CheckImage([](int32_t x, int32_t y) {
        return (x == 2 && y == 2) || (x == 3 && y == 3) ? cRGBAPixel{} : CheckerPixel(kCheckerGreen);
    });
    EXPECT_EQ(settings.GetHoles().size(), 2u);
}

TEST_F(ColorCheckerTest, SettersClamp) {
    cColorCheckerSettings& s = GetColorCheckerSettings();
    s.SetExpand(50);
    s.SetRange(-3);
    s.SetHoleMaxAlpha(300);
    s.SetHoleMaxSize(100000);
    EXPECT_EQ(s.GetExpand(), 10);
    EXPECT_EQ(s.GetRange(), 0);
    EXPECT_EQ(s.GetHoleMaxAlpha(), 255);
    EXPECT_EQ(s.GetHoleMaxSize(), 100000);
    s.SetHoleMaxSize(-1);
    EXPECT_EQ(s.GetHoleMaxSize(), 0);
}

// Settings and presets in the configuration's text form: keys under an index prefix, colours as "r g b a", presets
// sorted by name without regard to case, a merge adding presets of names already present.
TEST(ColorCheckerStore, SettingsAndPresetsRoundTripThroughTheConfiguration) {
    cColorCheckerSettings one;
    one.SetName(cWString(u"beta"));
    one.AddExcludeColor(0xFF102030u);
    one.AddExcludeColor(0x80FFFFFFu);
    one.SetRange(4);
    one.SetExpand(-2);
    one.SetShowHoles(true);
    one.SetHoleMaxSize(25);
    one.SetHoleMaxAlpha(12);
    cColorCheckerSettings two;
    two.SetName(cWString(u"Alpha"));
    cColorCheckerPresetList list;
    list.Insert(one);
    list.Insert(two);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(Narrow(list.Get(0).GetName()), "Alpha");

    cConfigFile file;
    list.Save(file, cWString(u"ColorCheckerPresets"));
    EXPECT_EQ(Narrow(file.GetValue(cWString(u"ColorCheckerPresets"), cWString(u"Count"))), "2");
    EXPECT_EQ(Narrow(file.GetValue(cWString(u"ColorCheckerPresets"), cWString(u"1Name"))), "beta");
    EXPECT_EQ(Narrow(file.GetValue(cWString(u"ColorCheckerPresets"), cWString(u"1ExcludeColor_0"))), "16 32 48 255");
    EXPECT_EQ(Narrow(file.GetValue(cWString(u"ColorCheckerPresets"), cWString(u"1ShowHoles"))), "1");

    cColorCheckerPresetList read;
    read.Load(file, cWString(u"ColorCheckerPresets"));
    ASSERT_EQ(read.Count(), 2);
    const cColorCheckerSettings& back = read.Get(1);
    EXPECT_EQ(back.GetExcludeColors(), one.GetExcludeColors());
    EXPECT_EQ(back.GetRange(), 4);
    EXPECT_EQ(back.GetExpand(), -2);
    EXPECT_TRUE(back.GetShowHoles());
    EXPECT_EQ(back.GetHoleMaxSize(), 25);
    EXPECT_EQ(back.GetHoleMaxAlpha(), 12);
    read.Merge(file, cWString(u"ColorCheckerPresets"));
    EXPECT_EQ(read.Count(), 4);
    read.RemoveRange(1, 10);
    EXPECT_EQ(read.Count(), 1);

    // Missing keys give the defaults; loading adds colours to those held.
    cColorCheckerSettings defaults;
    defaults.AddExcludeColor(0xFF102030u);
    defaults.Load(cConfigFile(), cWString(u"ColorChecker"), cWString());
    EXPECT_EQ(defaults.GetHoleMaxSize(), 16);
    EXPECT_EQ(defaults.GetHoleMaxAlpha(), 30);
    EXPECT_EQ(defaults.GetExcludeColors().size(), 1u);
}

} // namespace

namespace {

// The colours of a frame offered to the allowed list: counted straight and opaque, most used first, a colour within 5
// on every channel of a more used one dropped, frequent above 25 pixels; nearly transparent pixels are not colours.
TEST(ColorCheckerFrameColours, NearColoursAreOfferedOnceAndRareOnesAreNotFrequent) {
    cRGBABlock image(10, 10);
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 10; ++x) {
            cRGBAPixel p{40, 160, 48, 255}; // 60 pixels
            if (y >= 6)
                p = {44, 163, 50, 255}; // 20 pixels, within 5 of the first
            if (y == 9)
                p = {200, 10, 10, 255}; // 10 pixels
            if (y == 9 && x < 5)
                p = {5, 5, 5, 24}; // 5 pixels, nearly transparent
            image.Row(y)[x] = p;
        }
    std::vector<cCollectedColor> colours;
    CollectImageColors(image, colours);
    ASSERT_EQ(colours.size(), 2u);
    EXPECT_EQ(colours[0].color, 0xFF30A028u);
    EXPECT_EQ(colours[0].count, 60);
    EXPECT_TRUE(colours[0].frequent);
    EXPECT_EQ(colours[1].color, 0xFF0A0AC8u);
    EXPECT_FALSE(colours[1].frequent);
}

} // namespace
