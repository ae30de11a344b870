/*
 * Checks the pen colours, their history, the swatch popup, the gradient row filler, the
 * displayed-pixel lookup and the two screen picks. Most tests are tables of cases run against a
 * fake tool framework that records announcements and dirty rectangles. Pens, history, hooks and
 * the colour scheme are process-wide state, so cases set what they depend on and tests take out
 * the hooks they install. The pick tests queue their pointer events beforehand, because a pick
 * blocks in its own loop until it sees an ending event.
 */
#include "app/pen_colors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/internal/tool_seams_test_support.h"
#include "document/internal/clip_test_support.h"
#include "effects/values/gradient.h"
#include "foundation/pointer_array.h"
#include "foundation/user_interaction.h"
#include "gui/color_scheme.h"
#include "gui/internal/screen_test_support.h"
#include "mainwindow/pen_pixel_commands.h"

namespace {

// Takes red first while the pixel stores blue first, so Opaque(10, 20, 30) is {30, 20, 10, 255}.
cRGBAPixel Opaque(uint8_t r, uint8_t g, uint8_t b) {
    return {b, g, r, 255};
}

using PenColorsTest = cToolSeamsTest;

TEST_F(PenColorsTest, SettersForceAlphaAndTellTheFramework) {
    struct cCase {
        const char* name;
        void (*set)(cRGBAPixel);
        cRGBAPixel (*get)();
        std::vector<uint32_t> reasons;
    };
    const std::vector<cCase> cases = {
        {"A pen", SetAPenColor, GetAPenColor, {65537, 1}},
        {"B pen", SetBPenColor, GetBPenColor, {65538, 2}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        mFramework.mReasons.clear();
        // Alpha goes in as 0 so that the 255 read back can only come from the setter.
        c.set({10, 20, 30, 0});
        EXPECT_EQ(c.get(), (cRGBAPixel{10, 20, 30, 255}));
        // The comparison covers order as well as content: the announcement before the store comes
        // first, then the one after it.
        EXPECT_EQ(mFramework.mReasons, c.reasons);
    }
}

TEST_F(PenColorsTest, GradientPenStopsFollowThePens) {
    // The gradient's colour words hold blue in the low byte, then green, red and alpha.
    const auto word = [](cRGBAPixel color) {
        return uint32_t(color.a) << 24 | uint32_t(color.r) << 16 | uint32_t(color.g) << 8 | color.b;
    };
    // Runs when the test leaves its scope, whichever way that happens, so that later tests find no
    // gradient hook and the pens at black and white.
    struct cRestore {
        ~cRestore() {
            nGradient::InstallHooks(nullptr);
            SetAPenColor({0, 0, 0, 255});
            SetBPenColor({255, 255, 255, 255});
        }
    } restore;
    InstallGradientPenColors();
    cGradient ramp(0); // from the A pen to the B pen
    const std::vector<std::pair<cRGBAPixel, cRGBAPixel>> cases = {
        {Opaque(200, 10, 30), Opaque(0, 90, 250)},
        {Opaque(1, 2, 3), Opaque(250, 251, 252)},
        {Opaque(255, 255, 255), Opaque(0, 0, 0)},
    };
    // The ramp is built once, before any of these pen colours are set, so matching results show
    // that its stops read the pens on evaluation and not on construction. A table of two entries
    // holds just the two ends.
    for (const auto& [a, b] : cases) {
        SetAPenColor(a);
        SetBPenColor(b);
        uint32_t colors[2] = {};
        cRGBAPixel pixels[2] = {};
        ramp.EvaluateTable(colors, pixels, 2);
        EXPECT_EQ(colors[0], word(a));
        EXPECT_EQ(colors[1], word(b));
        EXPECT_EQ(pixels[0], a);
        EXPECT_EQ(pixels[1], b);
    }
}

TEST_F(PenColorsTest, DisplayFollowsOnlyRegularToolsOfTheShape) {
    cFakeToolFramework::cFakeTool* brush = mFramework.AddKind(2);
    mFramework.AddKind(1001);
    // The pointer only has to be non-null: RefreshPaintArea tests it and hands it back to the fake
    // framework without looking inside.
    cShape* shape = reinterpret_cast<cShape*>(brush); // any non-null shape
    struct cCase {
        const char* name;
        cShape* shape;
        int32_t kind;
        size_t rects;
    };
    const std::vector<cCase> cases = {
        {"no shape", nullptr, 2, 0},
        {"regular tool", shape, 2, 1},
        {"internal tool", shape, 1001, 0},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        mFramework.mShape = c.shape;
        mFramework.MakeCurrent(c.kind);
        // Emptied after the tool is made current, so that just the rectangles caused by the setter
        // are counted.
        mFramework.mDirtyRects.clear();
        SetAPenColor(Opaque(1, 2, 3));
        ASSERT_EQ(mFramework.mDirtyRects.size(), c.rects);
        if (c.rects > 0) {
            EXPECT_EQ(mFramework.mDirtyRects[0], (std::vector<int32_t>{0, 0, 64, 48}));
        }
    }
}

TEST_F(PenColorsTest, HistoryKeepsNewestDistinctColours) {
    const cRGBAPixel red = Opaque(255, 0, 0);
    const cRGBAPixel green = Opaque(0, 255, 0);
    const cRGBAPixel blue = Opaque(0, 0, 255);
    struct cCase {
        const char* name;
        std::vector<cRGBAPixel> added;
        std::vector<cRGBAPixel> history;
    };
    const std::vector<cCase> cases = {
        {"in order", {red, green, blue}, {red, green, blue}},
        {"newest again changes nothing", {red, green, green}, {red, green}},
        {"older colour moves to the newest place", {red, green, blue, red}, {green, blue, red}},
        {"alpha is forced", {{0, 0, 255, 0}, red}, {red}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        ClearColorHistory();
        for (const cRGBAPixel& color : c.added) {
            AddColorToHistory(color);
        }
        EXPECT_EQ(GetColorHistory(), c.history);
    }

    ClearColorHistory();
    // Since i stays below 256 the green byte is 0 throughout and red alone tells the 200 colours
    // apart. The newest 169 remain, so the oldest one kept has red 200 - 169 = 31.
    for (int32_t i = 0; i < 200; i++) {
        AddColorToHistory(Opaque(uint8_t(i), uint8_t(i >> 8), 7));
    }
    ASSERT_EQ(GetColorHistory().size(), size_t(kColorHistoryMax));
    EXPECT_EQ(GetColorHistory().front(), Opaque(200 - kColorHistoryMax, 0, 7));
    EXPECT_EQ(GetColorHistory().back(), Opaque(199, 0, 7));
}

TEST_F(PenColorsTest, HistoryRoundTripThroughTheConfiguration) {
    const std::vector<cRGBAPixel> colors = {Opaque(10, 20, 30), Opaque(1, 2, 3), Opaque(200, 100, 0)};
    for (const cRGBAPixel& color : colors) {
        AddColorToHistory(color);
    }
    // A stale entry beyond the count goes with the section.
    SetConfigString(u"ColorsHisto", u"Color07", u"9 9 9 255");
    SaveColorHistory();
    ReloadConfiguration();
    EXPECT_EQ(Narrow(GetConfigString(u"ColorsHisto", u"Count", u"")), "3");
    EXPECT_EQ(Narrow(GetConfigString(u"ColorsHisto", u"Color00", u"")), "10 20 30 255");
    EXPECT_EQ(Narrow(GetConfigString(u"ColorsHisto", u"Color07", u"gone")), "gone");
    // Loading adds to the current history, so without this the comparison below would succeed even
    // if nothing were read.
    ClearColorHistory();
    LoadColorHistory();
    EXPECT_EQ(GetColorHistory(), colors);

    // Missing entries read as opaque black; a damaged count reads nothing.
    ClearColorHistory();
    // Three entries are stored, so the fourth key is absent and takes the default colour.
    SetConfigString(u"ColorsHisto", u"Count", u"4");
    LoadColorHistory();
    EXPECT_EQ(GetColorHistory(), (std::vector<cRGBAPixel>{colors[0], colors[1], colors[2], Opaque(0, 0, 0)}));
    ClearColorHistory();
    SetConfigString(u"ColorsHisto", u"Count", u"-5");
    LoadColorHistory();
    EXPECT_TRUE(GetColorHistory().empty());
}

// The popup of the setup panels, answering with a chosen entry and keeping what it was shown.
class cChoosingPopup : public nSetupPanels::cSetupPanelHooks {
public:
    // The first swatch's pixel is copied while the popup is open, because ShowColorHistoryPopup
    // deletes the swatches before it returns.
    bool ShowImagePopup(const cPointerArray& images, int32_t width, int32_t& chosen, int32_t x, int32_t y) override {
        mShown = images.Count();
        mWidth = width;
        mFirst =
            images.Count() > 0 && images[0] != nullptr ? static_cast<cRGBABlock*>(images[0])->Row(0)[0] : cRGBAPixel{};
        (void)x;
        (void)y;
        chosen = mAnswer;
        return mAnswer >= 0;
    }
    int32_t mAnswer = -1;
    int32_t mShown = 0;
    int32_t mWidth = 0;
    cRGBAPixel mFirst = {};
};

// A global, since the question hook is a plain function and cannot carry the case's answer itself.
bool gYesNoAnswer = false;
bool PenColorsAnswerYesNo(const cWString&, const cWString&, const cWString&) {
    return gYesNoAnswer;
}

TEST_F(PenColorsTest, SwatchPopupChoices) {
    cChoosingPopup popup;
    nSetupPanels::InstallHooks(&popup);
    nBase::nUserInteraction::SetYesNoHook(PenColorsAnswerYesNo);
    struct cCase {
        const char* name;
        int32_t answer;
        bool yes;
        cRGBAPixel aColor;
        size_t historySize;
    };
    // History red, green, then the current A colour blue is added: swatches blue, green, red, then "clear".
    const std::vector<cCase> cases = {
        {"nothing chosen", -1, false, Opaque(0, 0, 255), 3}, {"newest swatch", 0, false, Opaque(0, 0, 255), 3},
        {"oldest swatch", 2, false, Opaque(255, 0, 0), 3},   {"clear refused", 3, false, Opaque(0, 0, 255), 3},
        {"clear confirmed", 3, true, Opaque(0, 0, 255), 0},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        ClearColorHistory();
        AddColorToHistory(Opaque(255, 0, 0));
        AddColorToHistory(Opaque(0, 255, 0));
        // Setting the pen does not add blue to the history; ShowColorHistoryPopup does, which
        // makes it the first swatch and brings the history to three.
        SetAPenColor(Opaque(0, 0, 255));
        popup.mAnswer = c.answer;
        gYesNoAnswer = c.yes;
        ShowColorHistoryPopup();
        // Three swatches and the clearing entry, which therefore has index 3.
        EXPECT_EQ(popup.mShown, 4);
        EXPECT_EQ(popup.mWidth, 480);
        EXPECT_EQ(popup.mFirst, Opaque(0, 0, 255));
        EXPECT_EQ(GetAPenColor(), c.aColor);
        EXPECT_EQ(GetColorHistory().size(), c.historySize);
    }
    nBase::nUserInteraction::SetYesNoHook(nullptr);
    // The popup is a local of this test, so the installed pointer must be gone before it is
    // destroyed.
    nSetupPanels::InstallHooks(nullptr);
}

TEST(FillGradientRowTest, Rows) {
    const cRGBAPixel black = {0, 0, 0, 255};
    const cRGBAPixel white = {255, 255, 255, 255};
    struct cCase {
        const char* name;
        cRGBAPixel a;
        cRGBAPixel b;
        int32_t count;
        std::vector<uint8_t> reds; // the red byte of the six pixels of the row; 99 marks an untouched pixel
    };
    const std::vector<cCase> cases = {
        {"black to white", black, white, 4, {0, 63, 127, 191, 99, 99}},
        {"white to black", white, black, 4, {255, 191, 127, 63, 99, 99}},
        {"truncated step", black, {0, 0, 10, 255}, 3, {0, 3, 6, 99, 99, 99}},
        {"nothing", black, white, 0, {99, 99, 99, 99, 99, 99}},
        // A negative count fills the pixels before the destination (the row's third pixel), from b towards a.
        {"backwards", black, white, -2, {255, 127, 99, 99, 99, 99}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Filling with 99 shows any write outside the requested run, since untouched pixels must
        // still hold it.
        std::vector<cRGBAPixel> row(6, cRGBAPixel{99, 99, 99, 99});
        // The backward case starts at the third pixel, so its two pixels are the first two of the
        // row: 255, then 127 halfway down to black.
        FillGradientRow(c.a, c.b, c.count, c.count < 0 ? row.data() + 2 : row.data());
        for (size_t i = 0; i < row.size(); i++) {
            EXPECT_EQ(row[i].r, c.reds[i]) << i;
            if (c.reds[i] != 99) {
                EXPECT_EQ(row[i].a, 255) << i;
            }
        }
    }
}

class DisplayPixelTest : public cClipTest {};

TEST_F(DisplayPixelTest, PixelOfTheDisplayedImageOrTheSchemeColour) {
    OpenDocument(8, 6, u"Clip");
    cRGBABlock* display = mClip->GetDisplayBuffer();
    ASSERT_NE(display, nullptr);
    ASSERT_EQ(display->Width(), 8);
    // The last pixel of the 8 by 6 image. The cases then step one past the right edge, one past
    // the bottom, and one before each of the left and top edges.
    display->Row(5)[7] = {1, 2, 3, 255};
    // A full copy of the scheme, put back at the end because GetColorScheme() hands out the shared
    // one.
    const cColorScheme saved = GetColorScheme();
    GetColorScheme().SetColor(10, 0xff405060u);
    struct cCase {
        int32_t x;
        int32_t y;
        cRGBAPixel expected;
    };
    const cRGBAPixel scheme = ArgbPixel(0xff405060u);
    for (const cCase& c : {cCase{7, 5, {1, 2, 3, 255}}, cCase{8, 5, scheme}, cCase{7, 6, scheme}, cCase{-1, 0, scheme},
                           cCase{0, -1, scheme}}) {
        EXPECT_EQ(GetDisplayedPixel(c.x, c.y), c.expected) << c.x << "," << c.y;
    }
    GetColorScheme() = saved;
}

// Picking from the screen of the headless display: three windows of known colours.
class PickColorTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        // The point (15, 15) used by the picks lies in this red window and (55, 15) in the green
        // one below. The pens get colours that neither window has, so a picked colour cannot be
        // mistaken for an unchanged pen.
        Window(10, 10, 20, 20, 0xffff0000u);
        Window(50, 10, 20, 20, 0xff00ff00u);
        SetAPenColor(Opaque(1, 1, 1));
        SetBPenColor(Opaque(2, 2, 2));
    }
    void Button(int32_t button, bool down, int32_t x, int32_t y) { mDisplay->PushButton(button, down, x, y); }
};

TEST_F(PickColorTest, PickAColorFollowsAndRestores) {
    struct cCase {
        const char* name;
        int32_t button;
        int32_t result;
    };
    for (const cCase& c : {cCase{"left", nPlatform::kButtonLeft, 0}, cCase{"right", nPlatform::kButtonRight, 1}}) {
        SCOPED_TRACE(c.name);
        mDisplay->PushMotion(15, 15);
        Button(c.button, true, 15, 15);
        mDisplay->PushMotion(55, 15);
        Button(c.button, false, 55, 15);
        // A fresh fake for each case, so its list starts empty and holds the announcements of this
        // pick alone.
        cFakeToolFramework framework;
        nToolFramework::InstallHooks(&framework);
        cRGBAPixel picked = {};
        EXPECT_EQ(PickAColor(picked), c.result);
        nToolFramework::InstallHooks(nullptr);
        EXPECT_EQ(picked, Opaque(0, 255, 0));
        // Green was seen last, yet the pen is back at its colour from before the pick; the picked
        // colour is handed over through the argument alone.
        EXPECT_EQ(GetAPenColor(), Opaque(1, 1, 1));
        // The A colour followed the pointer while the button was held, then came back.
        EXPECT_GE(framework.mReasons.size(), 4u);
    }

    // Quitting ends a pick without a press.
    SetQuitRequestPending(1);
    cRGBAPixel picked = {};
    EXPECT_EQ(PickAColor(picked), -1);
    SetQuitRequestPending(0);
    EXPECT_EQ(GetAPenColor(), Opaque(1, 1, 1));
}

TEST_F(PickColorTest, PickBColorFromTheFirstLeftPress) {
    struct cCase {
        const char* name;
        int32_t button;
        cRGBAPixel bColor;
    };
    const std::vector<cCase> cases = {
        {"left press then release elsewhere", nPlatform::kButtonLeft, Opaque(0, 255, 0)},
        {"right press stops at once", nPlatform::kButtonRight, Opaque(2, 2, 2)},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The pick keeps its colour, so without this the second case would start from the green
        // the first one left.
        SetBPenColor(Opaque(2, 2, 2));
        mDisplay->PushMotion(15, 15);
        Button(c.button, true, 15, 15);
        mDisplay->PushMotion(55, 15);
        Button(c.button, false, 55, 15);
        EXPECT_EQ(PickBColor(), 0);
        EXPECT_EQ(GetBPenColor(), c.bColor);
        PollInput(0); // what the stopped pick left in the queue
        PollInput(0);
    }
}

} // namespace
