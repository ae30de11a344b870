/*
 * Draws single gadgets into a small requester's back buffer and compares chosen pixels with
 * colours and positions worked out by hand. The fixture's set-up fixes font, scale, colour scheme
 * and icons, so expected values follow from the numbers in each case; text sizes are measured
 * instead, because they depend on the font found. Most tests walk a table: lay the ground colour,
 * make a gadget by writing its fields, draw it, then probe pixels on both sides of an edge. The
 * scheme, the seams and the icon loader are shared by the whole process, so tests may change them
 * freely and the tear-down puts them back.
 */
#include "gui/gadget_painter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "config/localisation.h"
#include "foundation/geometry.h"
#include "foundation/wide_string.h"
#include "gui/button.h"
#include "gui/color_scheme.h"
#include "gui/interface_scale.h"
#include "gui/interface_text.h"
#include "gui/internal/test_helpers.h"
#include "gui/requester.h"
#include "gui/toolkit_seams.h"
#include "image/rgba_block.h"

namespace {

using B = cAIButton;

// Test icons: one opaque colour each, made for every test and freed after it.
std::map<std::u16string, std::unique_ptr<cRGBABlock>> gPainterIcons;

// The map owns the icon, and a second call with the same name frees the first one, so a pointer
// handed out earlier must not outlive such a call.
void MakeIcon(const char16_t* name, int32_t width, int32_t height, uint32_t color) {
    auto icon = std::make_unique<cRGBABlock>(width, height);
    icon->Fill(&color);
    gPainterIcons[name] = std::move(icon);
}

// Stands in as the theme's icon loader. The result is borrowed from the map and the same block is
// returned on each call; an unknown name gives null.
cRGBABlock* LoadPainterIcon(const cWString& name) {
    auto found = gPainterIcons.find(std::u16string(name.View()));
    return found == gPainterIcons.end() ? nullptr : found->second.get();
}

// A frameless open requester (frame and inner coordinates agree) with the shipped font at scale 1, the default
// scheme and the test icons.
class GadgetPainterTest : public ::testing::Test {
protected:
    // Changed counts pixels that differ from this value, so a gadget meant to be seen must not be
    // painted in it.
    static constexpr uint32_t kGround = 0xff102030; // painted under every gadget before drawing

    // The order matters: font texts and scale are set before the text renderer is released and
    // started again, and the icon loader is in place before the requester is created. A failed
    // ASSERT here ends the set-up, and the test body is then not run.
    void SetUp() override {
        SetText(30, "DejaVu Sans\nLiberation Sans");
        SetText(31, "12");
        SetUiScale(1);
        ReleaseTextRenderer();
        GetColorScheme().ResetToDefaults();
        // Each icon has a colour of its own, so one probed pixel tells which icon was drawn. The
        // markers are 5 x 3 and the others 4 x 4, sizes the expected positions are computed from.
        MakeIcon(u"SystemPopup.dip", 5, 3, 0xffff0000);
        MakeIcon(u"SystemSticky.dip", 5, 3, 0xff00ff00);
        MakeIcon(u"SystemCheck.dip", 4, 4, 0xff0000ff);
        MakeIcon(u"SystemRadioSelect.dip", 4, 4, 0xff00ffff);
        MakeIcon(u"SystemRadioUnselect.dip", 4, 4, 0xffffff00);
        MakeIcon(u"SystemMiniSlider.dip", 4, 4, 0xffff00ff);
        SetThemeIconLoader(&LoadPainterIcon);
        // Valid pixels run from (0, 0) to (79, 59); the tests that scan the whole buffer use these
        // bounds.
        window = CreateRequesterEx(80, 60, 0, 0, 0x40000E, cWString(), nullptr, 0, 0);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(window->mOpen);
        ASSERT_NE(window->mBackBuffer, nullptr);
        ASSERT_TRUE(InitTextRenderer());
        Ground();
    }
    // The gadgets go first because they were constructed with a pointer to the requester. The
    // icons are freed only after the loader that hands them out has been removed.
    void TearDown() override {
        gadgets.clear();
        // Deletes from the end until the registry is empty, which relies on a requester leaving
        // the registry when it is deleted. It also removes requesters a test may have opened
        // besides the fixture's own.
        while (GetRequesterRegistry().Count() > 0)
            delete static_cast<cAIRequester*>(GetRequesterRegistry().Last());
        GetColorScheme().ResetToDefaults();
        SetThemeIconLoader(nullptr);
        gPainterIcons.clear();
        ResetToolkitSeams();
        ReleaseTextRenderer();
    }

    // Writes the fields directly, so no check or correction is applied to the rectangle; the test
    // for undrawable gadgets uses this to pass reversed corners. Both corners are inclusive: 10 to
    // 29 is 20 pixels. The gadget lives until the tear-down, so the returned pointer stays valid
    // when more are made.
    B* Make(uint32_t flags, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        gadgets.push_back(std::make_unique<B>(window, 1));
        B* g = gadgets.back().get();
        g->mFlags = flags;
        g->mX1 = x1;
        g->mY1 = y1;
        g->mX2 = x2;
        g->mY2 = y2;
        return g;
    }
    // Needed between cases that share the back buffer, since a gadget that paints nothing, or only
    // part of its area, would leave the previous case's pixels to be read.
    void Ground() {
        const uint32_t ground = kGround;
        window->mBackBuffer->Fill(&ground);
    }
    uint32_t At(int32_t x, int32_t y) const { return Argb(window->mBackBuffer->At(x, y)); }
    // The number of pixels of the rectangle that differ from the ground.
    int32_t Changed(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
        // The bounds are inclusive, so (0, 0, 79, 59) covers the whole buffer.
        int32_t count = 0;
        for (int32_t y = y1; y <= y2; ++y)
            for (int32_t x = x1; x <= x2; ++x)
                count += At(x, y) != kGround;
        return count;
    }
    // The brightest green channel of the rectangle.
    int32_t Brightest(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
        // Green alone is enough because the faces and texts compared this way are grey or black
        // and white. Starting at 0 means a black area gives 0.
        int32_t best = 0;
        for (int32_t y = y1; y <= y2; ++y)
            for (int32_t x = x1; x <= x2; ++x)
                best = std::max(best, int32_t(window->mBackBuffer->At(x, y).g));
        return best;
    }
    // Expected label positions are built from this width and from LineHeight, so the tests hold
    // for whichever of the configured fonts is loaded.
    static int32_t Measure(const cWString& text) { return MeasureText(text.Text(), text.Length()); }
    static int32_t LineHeight() { return GetTextRendererAscent() + GetTextRendererDescent(); }

    // Not owned here: the tear-down deletes it through the requester registry.
    cAIRequester* window = nullptr;
    // Held by pointer so that the addresses returned by Make do not change when the vector grows.
    std::vector<std::unique_ptr<B>> gadgets;
};

// The table fixes which rule wins when several flags are set. A custom colour goes before the
// background and before a class, and selection inverts the colour channels but not alpha:
// 0xff123456 becomes 0xffedcba9. A class face is not inverted but takes a second scheme colour,
// such as 26 for 25. A selected state gadget with a selected image keeps the plain background, as
// the image already shows the state.
TEST_F(GadgetPainterTest, FaceColourByFlagsAndClass) {
    const uint32_t background = 0xff223344;
    window->mBackgroundColor = background;
    const struct {
        uint32_t flags;
        bool selectedImage;
        uint32_t expected;
    } cases[] = {
        {B::kBackground, false, background},
        {B::kBackground | B::kSelected, false, background ^ 0x00ffffff},
        {B::kBackground | B::kCustomColor, false, 0xff123456},
        {B::kBackground | B::kCustomColor | B::kSelected, false, 0xffedcba9},
        {B::kCustomColor | B::kActionClass, false, 0xff123456},
        {B::kHighlight | B::kActionClass, false, background}, // frameless while not lit
        {B::kHighlight | B::kLit | B::kActionClass, false, GetSchemeColor(25)},
        {B::kValueDrag | B::kActionClass, false, GetSchemeColor(31)},
        {B::kDragClass | B::kSelected, false, GetSchemeColor(32)},
        {B::kActionClass, false, GetSchemeColor(25)},
        {B::kActionClass | B::kSelected, false, GetSchemeColor(26)},
        {B::kCustomClass, false, GetSchemeColor(27)},
        {B::kCustomClass | B::kSelected, false, GetSchemeColor(28)},
        {B::kDialogClass, false, GetSchemeColor(29)},
        {B::kDialogClass | B::kSelected, false, GetSchemeColor(30)},
        {B::kStateClass, false, GetSchemeColor(33)},
        {B::kStateClass | B::kSelected, false, GetSchemeColor(34)},
        {B::kStateClass | B::kSelected, true, background},
        {B::kClick | B::kSelected, false, GetSchemeColor(31)},
        {B::kIsTextField, false, GetSchemeColor(20)},
        {B::kInverted, false, GetSchemeColor(24)},
        {0, false, 0xffc0c0c0},
        // Pressed lightens every channel, alpha included: (c * 128 + 128) / 256 + 127.
        {B::kPressed, false, 0xffdfdfdf},
        {B::kCustomColor | B::kPressed, false, 0x7f7f7f7f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "flags 0x" << c.flags);
        B* g = Make(c.flags, 0, 0, 5, 5);
        // Pressed cases use colour 0, which gives (0 * 128 + 128) / 256 + 127 = 127 in each
        // channel. With an opaque colour alpha would stay at 255, and the result would not show
        // that alpha is lightened too.
        g->mColor = (c.flags & B::kPressed) != 0 ? 0 : 0xff123456;
        if (c.selectedImage)
            g->mSelectedImage = new cRGBABlock(2, 2);
        // The colour is asked for without drawing, so neither the gadget's rectangle nor the
        // image's pixels matter here.
        EXPECT_EQ(window->GetGadgetBackground(g), c.expected);
    }
}

// The colours are premultiplied, so each channel is first divided by alpha and then weighted (2 *
// red + 3 * green + blue) / 6, rounding down. Pure green gives 3 * 255 / 6 = 127. For 0x80400000,
// red is 64 * 255 / 128 = 127 and the result 2 * 127 / 6 = 42. Alpha 0 has to give 0 without a
// division.
TEST_F(GadgetPainterTest, ColorLuminanceUnpremultiplies) {
    const struct {
        uint32_t color;
        int32_t expected;
    } cases[] = {
        {0, 0},
        {0x00ffffff, 0}, // alpha 0
        {0xffffffff, 255},
        {0x80808080, 255}, // half-transparent white
        {0xffff0000, 85},  // 2 * 255 / 6
        {0xff00ff00, 127},
        {0xff0000ff, 42},
        {0x80400000, 42}, // red 64 at alpha 128 is 127 straight
        {0xff303030, 48},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ColorLuminance(c.color), c.expected) << std::hex << c.color;
}

TEST_F(GadgetPainterTest, BoxBodies) {
    // Two-tone line: the upper half dark, from the middle row on light.
    B* line = Make(B::kBoxTwoToneLine, 2, 10, 20, 13);
    // The rows 10 to 13 are four, so the light half starts at 10 + 4 / 2 = 12. Column 20 is still
    // painted and 21 is not, as x2 is inclusive.
    DrawGadget(window, line);
    EXPECT_EQ(At(5, 10), GetSchemeColor(41));
    EXPECT_EQ(At(5, 11), GetSchemeColor(41));
    EXPECT_EQ(At(5, 12), GetSchemeColor(42));
    EXPECT_EQ(At(20, 13), GetSchemeColor(42));
    EXPECT_EQ(At(21, 12), kGround);

    // With x1 equal to x2 the line is one pixel wide; both end rows belong to it.
    B* black = Make(B::kBoxBlackLine, 30, 2, 30, 20);
    DrawGadget(window, black);
    EXPECT_EQ(At(30, 2), 0xff000000u);
    EXPECT_EQ(At(30, 20), 0xff000000u);
    EXPECT_EQ(At(31, 10), kGround);

    // Framed image box: a border in the gadget-border colour, the image centred and kept inside the border.
    B* box = Make(B::kBoxImage, 40, 30, 49, 37);
    // The image is larger than the box on purpose. Centred, it would start at 40 + (10 - 12) / 2 =
    // 39 and reach column 50, so the border at 40 and 49 and the ground at 50 survive only if it
    // is cut to columns 41 to 48.
    box->mImage = new cRGBABlock(12, 12);
    const uint32_t red = 0xffff0000;
    box->mImage->Fill(&red);
    DrawGadget(window, box);
    EXPECT_EQ(At(40, 30), GetSchemeColor(16));
    EXPECT_EQ(At(49, 37), GetSchemeColor(16));
    EXPECT_EQ(At(41, 31), red);
    EXPECT_EQ(At(48, 36), red);
    EXPECT_EQ(At(50, 33), kGround);
}

// The pressed look reverses the gradient, putting the dark end at the top or left. On an ordinary
// gadget kPressed and kInverted cancel each other; on a highlight gadget the two together still
// give the pressed look, and being lit gives it as well.
TEST_F(GadgetPainterTest, GradientIsPressedByPressedInvertedAndLitHighlight) {
    GetColorScheme().mLight = 40;
    const struct {
        uint32_t flags;
        bool pressed;
    } cases[] = {
        {0, false},
        {B::kPressed, true},
        {B::kInverted, true},
        {B::kPressed | B::kInverted, false},
        {B::kHighlight | B::kLit, true},
        {B::kHighlight | B::kPressed | B::kInverted, true},
        {B::kHorizontalGradient, false},
        {B::kHorizontalGradient | B::kPressed, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "flags 0x" << c.flags);
        Ground();
        B* g = Make(c.flags, 10, 10, 29, 21);
        DrawGadget(window, g);
        // Inside the edges: light end against dark end.
        const bool horizontal = (c.flags & B::kHorizontalGradient) != 0;
        // The probes lie one pixel inside the gadget, because the outermost row and column may
        // carry an edge instead of the gradient. A one-pixel rectangle makes Brightest return that
        // pixel's green channel.
        const int32_t first = horizontal ? Brightest(11, 15, 11, 15) : Brightest(20, 11, 20, 11);
        const int32_t last = horizontal ? Brightest(28, 15, 28, 15) : Brightest(20, 20, 20, 20);
        EXPECT_EQ(first < last, c.pressed) << first << " " << last;
    }
}

// An unselected check box is lightened by 0x10 per channel, stopping at 0xff: 0xf5 and 0xf0 both
// become 0xff while 0xe0 becomes 0xf0. When selected it keeps its colour. With kNoFill the ground
// stays visible.
TEST_F(GadgetPainterTest, PlainFillsAndTheCheckBoxLightening) {
    const struct {
        uint32_t flags;
        uint32_t color;
        uint32_t expected; // at the gadget's top-left corner
    } cases[] = {
        {B::kCustomColor, 0xff405060, 0xff405060},
        {B::kBackground, 0, GetSchemeColor(10)},
        {B::kCustomColor | B::kCheckBoxClass, 0xff405060, 0xff506070},
        {B::kCustomColor | B::kCheckBoxClass, 0xfff5f0e0, 0xfffffff0},
        {B::kCustomColor | B::kCheckBoxClass | B::kSelected, 0xff405060, 0xff405060},
        {B::kCustomColor | B::kNoFill, 0xff405060, kGround},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "flags 0x" << c.flags);
        Ground();
        B* g = Make(c.flags, 10, 10, 29, 21);
        g->mColor = c.color;
        DrawGadget(window, g);
        // Opposite corners are probed, so the fill has to be even and has to reach both inclusive
        // ends of the rectangle.
        EXPECT_EQ(At(10, 10), c.expected);
        EXPECT_EQ(At(29, 21), c.expected);
    }
}

// The edge depends on the scheme's border and flat settings and on the gadget. A raised edge is
// light at the top and left and dark at the bottom and right; an inverted gadget swaps them. A
// highlight gadget ignores the scheme: it has an outline when lit, even in the flat borderless
// look, and none when unlit, even with borders on.
TEST_F(GadgetPainterTest, EdgesFollowTheSchemeLook) {
    const uint32_t face = 0xff808080, light = 0xffc0c0c0, dark = 0xff404040, border = GetSchemeColor(16);
    cRGBAPixel grey = ArgbPixel(face);
    cRGBABlock scratch(1, 1);
    scratch.At(0, 0) = grey;
    const cRGBAPixel veil = ArgbPixel(0x60606060);
    // The raised edge's light side is blended over the face, not filled. Blending one pixel with
    // the same block operation gives the expected value with the same rounding, roughly 0x60 +
    // 0x80 * 159 / 255 = 0xb0 per channel.
    scratch.FillRectOver(0, 0, 0, 0, &veil);
    const uint32_t veiled = Argb(scratch.At(0, 0));
    // If the blend left the face unchanged, the bevelled case could not tell a drawn edge from a
    // missing one.
    ASSERT_NE(veiled, face);

    struct cProbe {
        int32_t x, y;
        uint32_t expected;
    };
    const struct {
        const char* name;
        bool border, flat;
        uint32_t flags;
        std::vector<cProbe> probes; // gadget (10, 10) - (29, 21)
    } cases[] = {
        {"flat, no border", false, true, 0, {{10, 10, face}, {29, 21, face}, {11, 11, face}}},
        {"bevelled",
         false,
         false,
         0,
         {{15, 10, veiled}, {10, 15, veiled}, {15, 21, dark}, {29, 15, dark}, {11, 11, face}}},
        {"bordered flat", true, true, 0, {{10, 10, border}, {29, 21, border}, {15, 21, border}, {11, 11, face}}},
        {"bordered",
         true,
         false,
         0,
         {{10, 10, border}, {11, 11, light}, {15, 11, light}, {11, 15, light}, {12, 12, face}, {29, 21, border}}},
        {"sunken",
         false,
         false,
         B::kInverted,
         {{15, 10, dark}, {10, 15, dark}, {15, 21, light}, {29, 15, light}, {11, 11, face}}},
        {"sunken in flat look", false, true, B::kInverted, {{15, 10, face}, {15, 21, face}}},
        {"lit highlight", false, true, B::kHighlight | B::kLit, {{10, 10, border}, {29, 21, border}, {11, 11, face}}},
        {"unlit highlight", true, false, B::kHighlight, {{10, 10, face}, {11, 11, face}, {29, 21, face}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both settings are written for each case, so no case depends on the one before it.
        GetColorScheme().mBorder = c.border;
        GetColorScheme().mFlat = c.flat;
        Ground();
        // A custom colour gives one even face without a gradient, so a probe just inside the edge
        // can be compared exactly.
        B* g = Make(c.flags | B::kCustomColor, 10, 10, 29, 21);
        g->mColor = face;
        DrawGadget(window, g);
        for (const cProbe& p : c.probes)
            EXPECT_EQ(At(p.x, p.y), p.expected) << std::hex << "at " << std::dec << p.x << ", " << p.y;
    }
}

// The shadow is each colour channel of the face divided by two, with alpha kept: 0x80, 0x40 and
// 0xc2 become 0x40, 0x20 and 0x61. Three different channels are used so that a mix-up between them
// would show.
TEST_F(GadgetPainterTest, BevelShadowHalvesTheFace) {
    GetColorScheme().mFlat = 0;
    B* g = Make(B::kCustomColor, 10, 10, 29, 21);
    g->mColor = 0xff8040c2;
    // Only the edge is painted by this call, not the face, which is why the pixel at (28, 20)
    // still shows the ground.
    DrawGadgetBevel(window, g);
    EXPECT_EQ(At(10, 21), 0xff402061u);
    EXPECT_EQ(At(29, 10), 0xff402061u);
    EXPECT_EQ(At(28, 20), kGround);
    // The flat look has no bevel; the bordered look has the outline.
    Ground();
    GetColorScheme().mFlat = 1;
    DrawGadgetBevel(window, g);
    EXPECT_EQ(Changed(10, 10, 29, 21), 0);
    // The flat setting is still on, so this also shows that the outline does not depend on the
    // bevel being drawn.
    GetColorScheme().mBorder = 1;
    DrawGadgetBevel(window, g);
    EXPECT_EQ(At(10, 10), GetSchemeColor(16));
    EXPECT_EQ(At(11, 11), kGround);
}

TEST_F(GadgetPainterTest, ImageIsCentredClippedAndGreyedWhenDisabled) {
    const uint32_t red = 0xffff0000, blue = 0xff0000ff, face = 0xff405060, border = GetSchemeColor(16);
    // Gadget (10, 10) - (19, 17) and a 4 x 4 image: centred at (10 + (10 - 4) / 2, 10 + (8 - 4) / 2) = (13, 12).
    const struct {
        bool border;
        // The selected cases add the action class because a plain selected gadget has its inside
        // inverted by the selection mark, which would change the picture's pixels.
        uint32_t flags;
        uint32_t labelFlags;
        // Shifts the picture after centring: -1 puts it on columns 12 to 15, and 5 puts it on 18
        // to 21, past the gadget's last column 19.
        int32_t dx;
        bool selectedImage;
        uint32_t at13, at12, at18, at19; // on row 12
    } cases[] = {
        {false, 0, 0, 0, false, red, face, face, face},
        {false, B::kSelected | B::kActionClass, 0, 0, true, blue, face, face, face},
        {false, B::kActionClass, 0, 0, true, red, face, face, face},
        {false, B::kSelected | B::kActionClass, 0, 0, false, red, face, face, face},
        {false, 0, 0, -1, false, red, red, face, face},
        // The flat look without borders does not cut the image: it reaches the gadget's edge.
        {false, 0, 0, 5, false, face, face, red, red},
        // With borders it is cut one pixel inside them, except on a frameless gadget.
        {true, 0, 0, 5, false, face, face, red, border},
        {true, B::kHighlight, 0, 5, false, face, face, red, red},
        // Disabled: grey (B + 4G + 2R) / 7 of opaque red is 72.
        {false, 0, B::kLabelDisabled, 0, false, 0xff484848, face, face, face},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "flags 0x" << c.flags << " dx " << std::dec << c.dx << " border "
                                        << c.border);
        GetColorScheme().mBorder = c.border;
        Ground();
        B* g = Make(c.flags | B::kCustomColor, 10, 10, 19, 17);
        g->mColor = face;
        g->mLabelFlags = c.labelFlags;
        g->mImageDX = c.dx;
        g->mImage = new cRGBABlock(4, 4);
        g->mImage->Fill(&red);
        // A transparent pixel stays transparent in the grey copy: the face shows through.
        g->mImage->At(3, 3) = {0, 0, 0, 0};
        if (c.selectedImage) {
            g->mSelectedImage = new cRGBABlock(4, 4);
            g->mSelectedImage->Fill(&blue);
            g->mSelectedImage->At(3, 3) = {0, 0, 0, 0};
        }
        // The selected image is used only when the gadget is selected and has one; a selected
        // gadget without it falls back to the normal image.
        EXPECT_EQ(g->CurrentImage(), c.selectedImage && (c.flags & B::kSelected) != 0 ? g->mSelectedImage : g->mImage);
        DrawGadget(window, g);
        EXPECT_EQ(At(13, 12), c.at13);
        EXPECT_EQ(At(12, 12), c.at12);
        EXPECT_EQ(At(18, 12), c.at18);
        EXPECT_EQ(At(19, 12), c.at19);
        // The transparent pixel (3, 3) lands on (13 + 3, 12 + 3) = (16, 15), but only while the
        // picture is not shifted.
        if (c.dx == 0) {
            EXPECT_EQ(At(16, 15), face);
        }
    }
}

// Drawing is not read-only for this gadget: the first draw writes the custom colour flag and the
// colour into its record.
TEST_F(GadgetPainterTest, DepthGadgetGetsItsColourOnce) {
    B* g = Make(0, 10, 10, 19, 17);
    g->mId = cAIRequester::kDepthGadget;
    DrawGadget(window, g);
    EXPECT_NE(g->mFlags & B::kCustomColor, 0u);
    EXPECT_EQ(g->mColor, 0xff9696ffu);
    EXPECT_EQ(At(10, 10), 0xff9696ffu);
    // A colour chosen afterwards is kept.
    g->mColor = 0xff112233;
    // The flag is set by now, so this draw has to take the colour from the record instead of
    // writing the preset one again.
    DrawGadget(window, g);
    EXPECT_EQ(At(10, 10), 0xff112233u);
}

// Besides a hidden gadget, the cases are one wholly past each side of the 80 x 60 area and two
// with reversed corners. Column 80 and row 60 are the first ones outside.
TEST_F(GadgetPainterTest, NothingIsDrawnForHiddenOutsideOrClosed) {
    const struct {
        uint32_t flags;
        int32_t x1, y1, x2, y2;
    } cases[] = {
        {B::kHidden, 10, 10, 20, 20}, {0, -10, 10, -1, 20}, {0, 10, -10, 20, -1}, {0, 80, 10, 90, 20},
        {0, 10, 60, 20, 70},          {0, 20, 10, 10, 20},  {0, 10, 20, 20, 10},
    };
    for (const auto& c : cases) {
        B* g = Make(c.flags | B::kCustomColor, c.x1, c.y1, c.x2, c.y2);
        g->mLabel = u"Label";
        // The label would be placed to the left of the gadget, so for the one starting at column
        // 80 it would fall inside the requester. Nothing of it may appear when its gadget is not
        // drawn.
        g->mLabelFlags = B::kLabelLeftOutside;
        DrawGadget(window, g);
        EXPECT_EQ(Changed(0, 0, 79, 59), 0) << c.x1 << ", " << c.y1 << " - " << c.x2 << ", " << c.y2;
    }
    B* g = Make(B::kCustomColor, 10, 10, 20, 20);
    // Only the open flag is cleared. The back buffer stays, so it can be checked that neither way
    // of drawing touched it.
    window->mOpen = false;
    DrawGadget(window, g);
    g->Draw();
    window->mOpen = true;
    EXPECT_EQ(Changed(0, 0, 79, 59), 0);
    // The standard painter is what Draw uses without callbacks.
    g->Draw();
    EXPECT_EQ(At(15, 15), 0xff000000u);
}

// A selected gadget has its inside inverted, columns 11 to 28 and rows 11 to 20, leaving the
// outermost pixels alone. With kClick a one-pixel ring from (11, 11) to (29, 21) is inverted
// instead, unless kBackground is set too. Action and value-drag gadgets get no mark, as their face
// colour already shows the selection.
TEST_F(GadgetPainterTest, SelectionMarkInvertsTheInsideOrARing) {
    const uint32_t face = 0xff405060, inverted = 0xffbfaf9f;
    const struct {
        uint32_t flags;
        uint32_t corner, inner, middle, last; // (10, 10), (11, 11), (15, 15), (29, 21)
    } cases[] = {
        {B::kSelected, face, inverted, inverted, face},
        {B::kSelected | B::kClick, face, inverted, face, inverted},
        {B::kSelected | B::kClick | B::kBackground, face, inverted, inverted, face},
        {B::kSelected | B::kActionClass, face, face, face, face},
        {B::kSelected | B::kValueDrag, face, face, face, face},
        {B::kClick, face, face, face, face},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "flags 0x" << c.flags);
        Ground();
        // The background flag inverts the face colour of a selected gadget: keep it out of the picture.
        B* g = Make(c.flags | B::kCustomColor, 10, 10, 29, 21);
        // Starting from the inverted colour makes the face come out as intended: ~0xff405060 is
        // 0x00bfaf9f, the added alpha makes it opaque, and the inversion for a selected background
        // gadget returns 0xff405060.
        g->mColor =
            (c.flags & (B::kBackground | B::kSelected)) == (B::kBackground | B::kSelected) ? ~face | 0xff000000 : face;
        DrawGadget(window, g);
        EXPECT_EQ(At(10, 10), c.corner);
        EXPECT_EQ(At(11, 11), c.inner);
        EXPECT_EQ(At(15, 15), c.middle);
        EXPECT_EQ(At(29, 21), c.last);
        // This pixel lies just inside the ring, so it shows the face when a ring is drawn, which
        // proves the ring is one pixel thick. In the other cases it matches the middle.
        EXPECT_EQ(At(12, 12), (c.flags & (B::kClick | B::kBackground)) == B::kClick ? face : c.middle);
    }
}

// The marker goes to the right end, four pixels before x2, when its width plus 8 is less than x2 -
// x1: 29 - 4 - 5 = 20. Otherwise it is centred. The sticky flag selects another icon but not
// another place.
TEST_F(GadgetPainterTest, PopupMarkerAtTheRightEndOrCentred) {
    const struct {
        uint32_t flags;
        int32_t x2;
        int32_t markerX; // left column of the 5 x 3 marker
        uint32_t color;
    } cases[] = {
        {B::kClick, 29, 20, 0xffff0000},                      // 5 + 8 < 19
        {B::kClick | B::kSticky, 29, 20, 0xff00ff00},         //
        {B::kClick, 22, 14, 0xffff0000},                      // 13 < 12 fails: centred, 10 + (13 - 5) / 2
        {B::kClick | B::kIsTextField, 29, 20, 0xffff0000},    // every body gets it
        {B::kClick | B::kBoxTwoToneLine, 29, 20, 0xffff0000}, //
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "flags 0x" << c.flags << std::dec << " x2 " << c.x2);
        Ground();
        B* g = Make(c.flags, 10, 10, c.x2, 19);
        if ((c.flags & B::kIsTextField) != 0)
            g->mText = new cAITextRecord;
        DrawGadget(window, g);
        // Vertically centred: 10 + (19 - 3 - 10 + 1) / 2.
        EXPECT_EQ(At(c.markerX, 13), c.color);
        EXPECT_EQ(At(c.markerX + 4, 15), c.color);
        // The neighbours are only required to differ from the marker, since the body under it
        // changes with the flags.
        EXPECT_NE(At(c.markerX - 1, 13), c.color);
        EXPECT_NE(At(c.markerX, 16), c.color);
    }
}

// The black face makes any drawn letter show as a brightness above 0. Without a key table the
// action name alone must draw nothing.
TEST_F(GadgetPainterTest, ShortcutIsDrawnOnlyWhenTheKeyTableNamesOne) {
    B* g = Make(B::kCustomColor, 10, 10, 69, 29);
    g->mColor = 0xff000000;
    g->mAction = u"Copy";
    DrawGadget(window, g);
    EXPECT_EQ(Brightest(11, 11, 68, 28), 0);

    cToolkitSeams seams;
    seams.getActionShortcuts = [](const cWString& action) { return action == u"Copy" ? cWString(u"WW") : cWString(); };
    SetToolkitSeams(seams);
    // The gadget's own fill wipes the earlier drawing, so the ground need not be laid again
    // between these draws.
    DrawGadget(window, g);
    const int32_t width = Measure(cWString(u"WW"));
    // Right-aligned four pixels from the right edge, nothing left of it.
    EXPECT_GT(Brightest(69 - 4 - width, 11, 69 - 4, 28), 0x40);
    EXPECT_EQ(Brightest(11, 11, 69 - 5 - width, 28), 0);
    g->mAction = u"Paste";
    DrawGadget(window, g);
    EXPECT_EQ(Brightest(11, 11, 68, 28), 0);
}

// A text colour too close to the face is inverted to stay readable: 0x303030 on a dark face
// becomes 0xcfcfcf, and 0xd0d0d0 on a light one becomes 0x2f2f2f. Neither a disabled gadget's
// label nor a colour chosen with kLabelTextColor is inverted.
TEST_F(GadgetPainterTest, LabelColourIsInvertedAgainstAFaceOfTheSameBrightness) {
    const struct {
        uint32_t face;
        uint32_t textInside; // scheme colour 17
        uint32_t flags;
        uint32_t labelFlags;
        bool light; // the label comes out light
    } cases[] = {
        {0xff202020, 0xffb6b6b6, 0, 0, true},
        {0xff202020, 0xff303030, 0, 0, true}, // dark on dark: inverted
        {0xff202020, 0xff303030, B::kDisabled, 0, false},
        {0xff202020, 0xff303030, 0, B::kLabelTextColor, false}, // mTextColor 0xff303030 kept
        {0xffe0e0e0, 0xffd0d0d0, 0, 0, false},                  // light on light: inverted
        {0xffe0e0e0, 0xff303030, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "face 0x" << c.face << " text 0x" << c.textInside);
        Ground();
        GetColorScheme().mColors[17] = c.textInside;
        B* g = Make(c.flags | B::kCustomColor, 10, 10, 69, 29);
        g->mColor = c.face;
        g->mLabel = u"MMMM";
        g->mLabelFlags = B::kLabelCentred | c.labelFlags;
        g->mTextColor = 0xff303030;
        DrawGadget(window, g);
        // Letter edges are blended with the face, so the tests look at the extremes over the label
        // area and compare them with wide limits instead of exact colours.
        const int32_t brightest = Brightest(11, 11, 68, 28);
        int32_t darkest = 255;
        for (int32_t y = 11; y <= 28; ++y)
            for (int32_t x = 11; x <= 68; ++x)
                darkest = std::min(darkest, int32_t(window->mBackBuffer->At(x, y).g));
        if (c.light) {
            EXPECT_GT(brightest, 0xa0);
        } else if (c.face < 0xff808080) {
            // A dark text on a dark face is recognised by the absence of bright pixels; on a light
            // face the dark text itself is looked for.
            EXPECT_LT(brightest, 0x60);
        } else {
            EXPECT_LT(darkest, 0x60);
        }
        EXPECT_NE(brightest, darkest); // something was drawn
    }
}

// Scheme colour 17 is used for a label on a gadget's own face, 18 on the background or for a box,
// and 13 for the title gadget. kLabelTextColor replaces these with the gadget's text colour,
// except on a box, which keeps 18.
TEST_F(GadgetPainterTest, LabelColourRules) {
    // Colours brighter than the black face, so none is inverted; each is led by one channel.
    GetColorScheme().mColors[13] = 0xff8080ff;
    GetColorScheme().mColors[17] = 0xffff8080;
    GetColorScheme().mColors[18] = 0xff80ff80;
    const struct {
        int32_t id;
        int32_t kind;
        uint32_t flags;
        uint32_t labelFlags;
        char channel; // the channel that carries the label colour
    } cases[] = {
        {1, 0, 0, 0, 'r'},
        {1, 0, B::kBackground, 0, 'g'},
        {cAIRequester::kTitleGadget, 0, B::kBackground, 0, 'b'},
        {1, 0, B::kBackground, B::kLabelTextColor, 'b'},
        {1, B::kKindBox, 0, 0, 'g'},
        {1, B::kKindBox, 0, B::kLabelTextColor, 'g'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "id " << c.id << " kind " << c.kind << std::hex << " flags 0x" << c.flags);
        Ground();
        B* g = Make(c.flags | B::kCustomColor, 10, 10, 69, 29);
        g->mId = c.id;
        g->mKind = c.kind;
        g->mColor = 0xff000000;
        window->mBackgroundColor = 0xff000000;
        g->mLabel = u"MMMM";
        g->mLabelFlags = c.labelFlags;
        g->mTextColor = 0xff8080ff;
        DrawGadget(window, g);
        // The brightest value of each channel over the label: the leading channel is full, the others at most 0x80.
        std::map<char, int32_t> most{{'r', 0}, {'g', 0}, {'b', 0}};
        for (int32_t y = 11; y <= 28; ++y) {
            for (int32_t x = 11; x <= 68; ++x) {
                const cRGBAPixel p = window->mBackBuffer->At(x, y);
                most['r'] = std::max(most['r'], int32_t(p.r));
                most['g'] = std::max(most['g'], int32_t(p.g));
                most['b'] = std::max(most['b'], int32_t(p.b));
            }
        }
        for (const auto& [channel, value] : most) {
            if (channel == c.channel) {
                // Blending a letter with black can only lower its channels. The weaker channels
                // therefore stay within 0x80, and only the leading one can pass 0xc0, which takes
                // an almost fully covered pixel.
                EXPECT_GT(value, 0xc0) << channel;
            } else {
                EXPECT_LE(value, 0x80) << channel;
            }
        }
    }
}

// A label beside its gadget is drawn on a box of the requester's background colour, so the box's
// outline shows where the label was placed and where it was cut.
TEST_F(GadgetPainterTest, OutsideLabelsSitBesideTheGadgetOnABoxAndStayInTheInnerArea) {
    window->mBackgroundColor = 0xff445566;
    const cWString label(u"Label text");
    const int32_t t = Measure(label);
    const int32_t h = LineHeight();
    // Guarantees that the left label starts outside the requester: with t = 21 it would begin at
    // 10 - 4 - 21 = -15.
    ASSERT_GT(t, 20);
    // At the left of a gadget at x1 = 10: x = 10 - 4 - t, negative, cut to the inner area less the margin.
    B* left = Make(B::kCustomColor, 10, 10, 29, 26);
    left->mLabel = label;
    left->mLabelFlags = B::kLabelLeftOutside;
    DrawGadget(window, left);
    // Centres the line on the gadget's 17 rows, 10 to 26. With a line height of 15 this is 26 - 32
    // / 2 = 10.
    const int32_t top = 26 - (h + 17) / 2;
    const int32_t row = top + h / 2;
    EXPECT_EQ(At(10 - 4, row), 0xff445566u); // x + t, the box's last column
    EXPECT_EQ(At(10 - 3, row), kGround);
    EXPECT_EQ(At(3, row), kGround);
    EXPECT_GT(Changed(4, row, 6, row), 0);
    // Only within the gadget's rows, less its edges.
    EXPECT_EQ(Changed(0, 0, 9, 10), 0);
    EXPECT_EQ(Changed(0, 26, 9, 59), 0);

    // At the right: x = x2 + 4 + 1, cut 4 pixels before the inner area's right end.
    Ground();
    B* right = Make(B::kCustomColor, 10, 30, 29, 46);
    right->mLabel = label;
    right->mLabelFlags = B::kLabelRightOutside;
    DrawGadget(window, right);
    const int32_t rightTop = 46 - (h + 17) / 2;
    EXPECT_EQ(At(34, rightTop + 1), 0xff445566u); // above the letters
    EXPECT_EQ(At(33, rightTop + 1), kGround);
    EXPECT_GT(Changed(34, rightTop, 75, 46), t);
    EXPECT_EQ(Changed(76, 0, 79, 59), 0);

    // Above: the box ends at y1 - 4 - 1, in the whole inner width.
    Ground();
    B* above = Make(B::kCustomColor, 10, 40, 29, 50);
    above->mLabel = label;
    // The two flags act separately: one puts the line above the gadget, the other starts it at x1
    // + 4 = 14. The box runs on to 14 + t, beyond the gadget's last column 29, because the width
    // is not limited to the gadget.
    above->mLabelFlags = B::kLabelAbove | B::kLabelLeftInside;
    DrawGadget(window, above);
    EXPECT_EQ(At(14, 40 - 4 - h + 1), 0xff445566u);
    EXPECT_EQ(At(14 + t, 40 - 4 - 1), 0xff445566u);
    EXPECT_EQ(At(14, 40 - 4), kGround);
}

// Without placement flags a label sits four pixels from the left and is centred vertically.
// Centring in the requester still keeps that left margin, so x never drops below 14. The offsets
// are added last: 14 + 3 and 14 + 2.
TEST_F(GadgetPainterTest, LabelPlacementInsideTheGadget) {
    window->mBackgroundColor = 0xff445566;
    const cWString label(u"Ab");
    const int32_t t = Measure(label);
    const int32_t h = LineHeight();
    // The erasing label fills exactly the label's box, which shows where the label goes.
    const struct {
        uint32_t labelFlags;
        int32_t dx, dy;
        int32_t x, y; // expected top-left of the text line
    } cases[] = {
        {0, 0, 0, 10 + 4, 49 - (h + 40) / 2},
        {B::kLabelLeftInside | B::kLabelTop, 0, 0, 14, 14},
        {B::kLabelRightInside | B::kLabelBottom, 0, 0, 69 - 4 - t, 49 - 4 - h},
        {B::kLabelCentred | B::kLabelCentredVertically, 0, 0, 10 + (60 - t) / 2, 49 - (h + 40) / 2},
        {B::kLabelCentredInRequester | B::kLabelTop, 0, 0, std::max((80 - t) / 2, 14), 14},
        {B::kLabelTop, 3, 2, 17, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "label flags 0x" << c.labelFlags);
        Ground();
        // Without a fill the gadget leaves the ground as it is, so the label's box is the only
        // thing that changes pixels.
        B* g = Make(B::kCustomColor | B::kNoFill, 10, 10, 69, 49);
        g->mLabel = label;
        g->mLabelFlags = c.labelFlags | B::kLabelErase;
        g->mLabelDX = c.dx;
        g->mLabelDY = c.dy;
        DrawGadget(window, g);
        EXPECT_EQ(At(c.x, c.y + 1), 0xff445566u);
        EXPECT_EQ(At(c.x + t, c.y + h - 1), 0xff445566u);
        EXPECT_EQ(At(c.x - 1, c.y + 1), kGround);
        EXPECT_EQ(At(c.x, c.y), kGround);
        EXPECT_EQ(At(c.x + t + 1, c.y + h - 1), kGround);
        EXPECT_EQ(At(c.x + t, c.y + h), kGround);
        // The box covers columns x to x + t and rows y + 1 to y + h - 1, which is t + 1 by h - 1
        // pixels. With t = 14 and h = 15 that is 210; any other count means something else was
        // painted.
        EXPECT_EQ(Changed(0, 0, 79, 59), (t + 1) * (h - 1));
    }
    // Centred in the label clip, and cut by it.
    Ground();
    B* g = Make(B::kCustomColor | B::kNoFill, 10, 10, 69, 49);
    g->mLabel = label;
    g->mLabelFlags = B::kLabelCentred | B::kLabelTop | B::kLabelErase;
    g->mHasLabelClip = 1;
    g->mLabelClipX1 = 20;
    // The clip is t - 2 columns wide while the box needs t + 1, so the label cannot fit and has to
    // be cut on both sides.
    g->mLabelClipX2 = 20 + t - 3;
    g->mLabelClipY1 = 0;
    g->mLabelClipY2 = 59;
    DrawGadget(window, g);
    // Works out to 20 + (-2) / 2 = 19, one column before the clip, so the first visible column is
    // 20.
    const int32_t x = 20 + (t - 3 - t + 1) / 2;
    EXPECT_EQ(At(std::max(x, 20), 15), 0xff445566u);
    EXPECT_EQ(At(19, 15), kGround);
    EXPECT_EQ(At(20 + t - 2, 15), kGround);
}

TEST_F(GadgetPainterTest, UnderlineAndDisabledEmboss) {
    window->mBackgroundColor = 0xff000000;
    const cWString label(u"Under");
    const int32_t t = Measure(label);
    const int32_t h = LineHeight();
    B* g = Make(B::kCustomColor, 10, 10, 69, 49);
    g->mColor = 0xff000000;
    g->mLabel = label;
    g->mLabelFlags = B::kLabelTop | B::kLabelUnderlined | B::kLabelTextColor;
    g->mTextColor = 0xffff0000;
    DrawGadget(window, g);
    // The underline lies two rows below the line's end and is as wide as the box, from 14 to 14 +
    // t inclusive.
    const int32_t row = 14 + h + 2;
    EXPECT_EQ(At(14, row), 0xffff0000u);
    EXPECT_EQ(At(14 + t, row), 0xffff0000u);
    EXPECT_EQ(At(15 + t, row), 0xff000000u);
    EXPECT_EQ(At(14, row + 1), 0xff000000u);

    // Disabled: a light copy one pixel down and right, the dark copy over it, in shades of the face.
    g->mColor = 0xff808080;
    g->mLabelFlags = B::kLabelTop | B::kLabelUnderlined | B::kLabelDisabled;
    DrawGadget(window, g);
    EXPECT_EQ(At(14, row), 0xff404040u);
    // Only the light copy reaches this pixel: it is shifted by one, so its line covers columns 15
    // to 15 + t on the next row. The dark copy is drawn second and wins where they overlap.
    EXPECT_EQ(At(15 + t, row + 1), 0xffc0c0c0u);
    EXPECT_EQ(At(14, row + 1), 0xff808080u); // the light line's first column is x + 1
    EXPECT_GT(Brightest(11, 11, 68, row - 1), 0x90);
    // Erasing a disabled label draws both passes in the face colour.
    g->mLabelFlags |= B::kLabelErase;
    DrawGadget(window, g);
    // Row 48 is included to cover both underlines; a remaining light pass would give 0xc0 instead
    // of the face's 0x80.
    EXPECT_EQ(Brightest(11, 11, 68, 48), 0x80);
}

// Half of the thickness is a black outer band, here rows and columns 0, 1, 18 and 19. Inside it,
// the next two pixels are dark grey at the top, mid grey at the left, white at the bottom and
// light grey at the right. The left band owns the lower left corner and the right band the upper
// right one, so the order of filling matters. The middle, 4 to 15, is not touched.
TEST_F(GadgetPainterTest, SunkenFrameBands) {
    cRGBABlock image(24, 24);
    const uint32_t ground = 0xff102030;
    image.Fill(&ground);
    cIntRect clip;
    clip.Set(0, 0, 24, 24);
    DrawSunkenFrame(&image, 0, 0, 19, 19, 4, clip); // k = 2
    const struct {
        int32_t x, y;
        uint32_t expected;
    } probes[] = {
        {0, 0, 0xff000000},   {10, 1, 0xff000000},  {1, 10, 0xff000000}, {18, 10, 0xff000000}, {10, 18, 0xff000000},
        {19, 19, 0xff000000}, {5, 2, 0xff333333},   {15, 3, 0xff333333}, {2, 10, 0xff666666},  {3, 17, 0xff666666},
        {2, 4, 0xff666666},   {10, 17, 0xffffffff}, {4, 16, 0xffffffff}, {17, 10, 0xffdddddd}, {16, 2, 0xffdddddd},
        {17, 15, 0xffdddddd}, {10, 10, ground},     {4, 4, ground},      {15, 15, ground},     {20, 10, ground},
    };
    for (const auto& p : probes)
        EXPECT_EQ(Argb(image.At(p.x, p.y)), p.expected) << p.x << ", " << p.y;

    // Only the clip rectangle is touched.
    image.Fill(&ground);
    // The last two values are width and height, so this covers columns 10 to 23. The frame keeps
    // its place and is only cut: column 17 still belongs to the right band.
    clip.Set(10, 0, 14, 24);
    DrawSunkenFrame(&image, 0, 0, 19, 19, 4, clip);
    EXPECT_EQ(Argb(image.At(0, 0)), ground);
    EXPECT_EQ(Argb(image.At(9, 1)), ground);
    EXPECT_EQ(Argb(image.At(10, 1)), 0xff000000u);
    EXPECT_EQ(Argb(image.At(17, 10)), 0xffdddddd);
}

// At scale 1 the small presets resize the gadget to 21 x 17 pixels from its top-left corner: 5 +
// 20 = 25 and 6 + 16 = 22. Complete flag words are compared, so a flag left over or missing is
// noticed.
TEST_F(GadgetPainterTest, Presets) {
    const cRGBABlock* check = LoadIcon(cWString(u"SystemCheck.dip"));
    ASSERT_NE(check, nullptr);

    B* box = Make(B::kSelected | B::kStandardButton, 5, 6, 40, 40);
    box->mLabelFlags = B::kLabelCentred;
    StyleAsCheckBox(box);
    EXPECT_EQ(box->mFlags, 0x14100142u);
    EXPECT_EQ(box->mX2, 25);
    EXPECT_EQ(box->mY2, 22);
    EXPECT_EQ(box->mLabelFlags, B::kLabelLeftOutside);
    ASSERT_NE(box->mSelectedImage, nullptr);
    // The loader returns the block owned by the icon map, so a gadget has to hold its own copy.
    EXPECT_NE(box->mSelectedImage, check); // a private copy
    EXPECT_EQ(box->mSelectedImage->At(0, 0), check->At(0, 0));

    window->mBackgroundColor = 0xff445566;
    B* radio = Make(B::kSelected | B::kStandardButton, 5, 6, 40, 40);
    // Applied through the requester, whose background colour becomes the button's own colour. The
    // unselected icon becomes the normal image and the selected one the selected image.
    window->StyleAsRadioButton(radio);
    EXPECT_EQ(radio->mFlags, 0x81042u);
    EXPECT_EQ(radio->mColor, 0xff445566u);
    EXPECT_EQ(radio->mX2, 25);
    EXPECT_EQ(radio->mY2, 22);
    ASSERT_NE(radio->mImage, nullptr);
    ASSERT_NE(radio->mSelectedImage, nullptr);
    EXPECT_EQ(Argb(radio->mImage->At(0, 0)), 0xffffff00u);
    EXPECT_EQ(Argb(radio->mSelectedImage->At(0, 0)), 0xff00ffffu);

    // The border setting is read when the preset is applied and decides the flags stored in the
    // gadget.
    for (const bool border : {false, true}) {
        GetColorScheme().mBorder = border;
        B* slider = Make(B::kSelected, 5, 6, 40, 40);
        StyleAsMiniSlider(slider);
        EXPECT_EQ(slider->mFlags, border ? 0x20080042u : 0x20480842u);
        EXPECT_EQ(slider->mX2, 25);
        EXPECT_EQ(slider->mY2, 22);
        ASSERT_NE(slider->mImage, nullptr);
        EXPECT_EQ(Argb(slider->mImage->At(0, 0)), 0xffff00ffu);
    }

    B* horizontal = Make(B::kHidden | B::kSelected, 5, 6, 40, 40);
    StyleAsHorizontalSeparator(horizontal);
    EXPECT_EQ(horizontal->mFlags, 0x28000u);
    // A horizontal separator is cut to two rows, 6 and 7, and keeps its width; the vertical one
    // below is cut to the single column 5 and keeps its height.
    EXPECT_EQ(horizontal->mY2, 7);
    EXPECT_EQ(horizontal->mX2, 40);
    B* vertical = Make(B::kHidden, 5, 6, 40, 40);
    StyleAsVerticalSeparator(vertical);
    EXPECT_EQ(vertical->mFlags, 0x48000u);
    EXPECT_EQ(vertical->mX2, 5);
    EXPECT_EQ(vertical->mY2, 40);

    B* plain = Make(0, 5, 6, 40, 40);
    SetStandardHeight(plain);
    EXPECT_EQ(plain->mY2, 22);

    // A hidden gadget keeps everything with the other presets.
    B* hidden = Make(B::kHidden | B::kSelected, 5, 6, 40, 40);
    StyleAsCheckBox(hidden);
    window->StyleAsRadioButton(hidden);
    StyleAsMiniSlider(hidden);
    SetStandardHeight(hidden);
    EXPECT_EQ(hidden->mFlags, B::kHidden | B::kSelected);
    EXPECT_EQ(hidden->mX2, 40);
    EXPECT_EQ(hidden->mY2, 40);
    EXPECT_EQ(hidden->mImage, nullptr);
    EXPECT_EQ(hidden->mSelectedImage, nullptr);
}

// A collapsed requester still redraws its close gadget but not an ordinary one, and a closed
// requester draws nothing. The unflushed variant ignores the collapsed state, obeys the closed one
// and does not flush.
TEST_F(GadgetPainterTest, RedrawGadgetDrawsAndFlushesUnlessClosedOrCollapsed) {
    // The counters are static so that the callbacks can reach them without capturing anything.
    // They keep their values between cases, which is why they are cleared before each call that is
    // checked.
    static int32_t drawsSeen = 0;
    static int32_t flushesSeen = 0;
    window->mFlushHandler = [](cAIRequester*, int32_t, int32_t, int32_t, int32_t) { ++flushesSeen; };
    B* g = Make(0, 5, 6, 20, 20);
    g->mDrawCallback = [](cAIRequester*, B*) { ++drawsSeen; };
    const struct {
        bool open, collapsed;
        int32_t id;
        int32_t draws, flushes, unflushedDraws;
    } cases[] = {
        {true, false, 1, 1, 1, 1},
        {true, true, 1, 0, 0, 1},
        {true, true, cAIRequester::kCloseGadget, 1, 1, 1},
        {false, false, 1, 0, 0, 0},
        {false, false, cAIRequester::kCloseGadget, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "open " << c.open << " collapsed " << c.collapsed << " id " << c.id);
        window->mOpen = c.open;
        window->mCollapsed = c.collapsed;
        g->mId = c.id;
        drawsSeen = flushesSeen = 0;
        window->RedrawGadget(g);
        EXPECT_EQ(drawsSeen, c.draws);
        // Only whether a flush happened is compared, as the number of flushes for one redraw is
        // not part of the rule.
        EXPECT_EQ(flushesSeen > 0, c.flushes > 0);
        drawsSeen = flushesSeen = 0;
        window->DrawGadgetUnflushed(g);
        EXPECT_EQ(drawsSeen, c.unflushedDraws);
        EXPECT_EQ(flushesSeen, 0);
    }
    // Puts the state back as the set-up left it, before the tear-down deletes the requester.
    window->mOpen = true;
    window->mCollapsed = false;
}

} // namespace
