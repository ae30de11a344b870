/*
 * Checks canvas colour picking from the mouse event to the stored parameter value, and the
 * swatches that show a colour. The first tests cover plain value helpers and a lone picker
 * context. The canvas pick fixture then runs a cCanvasPick against cPanelRouting, which stands in
 * for the panel: Start pushes a context, mouse events go to the current one, and a release, a
 * detach or the pick's destruction takes it out again. The range tests call ApplyRangePick
 * directly and compare all the ranges as text. The last test reads swatch pixels back from a
 * gadget image and from the screen.
 */
#include "effects/stack_panel/editor_color.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "effects/params/internal/parameter_kind_test_support.h"
#include "effects/params/parameter_color.h"
#include "effects/stack_panel/editor_color_range_picker.h"
#include "foundation/wide_string.h"
#include "gui/internal/screen_test_support.h"

namespace {

using nFilterStack::cCanvasPick;
using nFilterStack::cColorAlphaPickerMetaContext;
using nFilterStack::cColorPickerMetaContext;
using nFilterStack::cFilter;
using nFilterStack::cParameterColorChannelRange;
using nFilterStack::cParameterColorRangePicker;
using nFilterStack::cParameterColorUnmultiplied;
using nFilterStack::cPickerContextHost;
using nFilterStack::eRangePick;
using nParameterTest::cTestFilter;

// Arguments come in red, green, blue, alpha order, while the pixel's members are filled blue
// first. Each value must lie in 0 to 255, since the cast to a byte keeps only the low eight bits.
cRGBAPixel ColorEdRgba(int r, int g, int b, int a) {
    return cRGBAPixel{uint8_t(b), uint8_t(g), uint8_t(r), uint8_t(a)};
}

std::string ColorEdText(const cRGBAPixel& c) {
    return std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b) + " " + std::to_string(c.a);
}

// Three decimals hide floating-point noise, so ranges can be compared as strings. The last figure
// is the enabled flag, which a pick has to leave as it was.
std::string RangeText(const cColorChannelRange& r) {
    char text[96];
    std::snprintf(text, sizeof text, "%.3f %.3f %.3f %.3f %d", r.softnessIn, r.toleranceIn, r.toleranceOut,
                  r.softnessOut, r.active ? 1 : 0);
    return text;
}

// The filter's input as the stack's render hands it over while the filter captures: a 4 x 2 image whose first row
// holds a transparent, a half-transparent premultiplied grey, an opaque red and an opaque blue pixel.
void RenderInputInto(cFilter& filter) {
    // The second row is not written. The picker test releases over (3, 1) and expects a clear
    // pixel there, so it relies on a new block starting out as zeros.
    cRGBABlock input(4, 2);
    cRGBAPixel* p = input.Pixels();
    p[0] = ColorEdRgba(0, 0, 0, 0);
    p[1] = ColorEdRgba(64, 64, 64, 128);
    p[2] = ColorEdRgba(255, 0, 0, 255);
    p[3] = ColorEdRgba(0, 0, 255, 255);
    filter.CaptureSource(&input);
}

// The panel's side of a pick as far as the pick sees it: the context is routed while pushed, and taking it out
// cancels it (the panel detaches it).
struct cPanelRouting {
    // Used as a stack: the context pushed last is the one that gets the mouse events.
    std::vector<cColorPickerMetaContext*> routed;
    // Host calls in the order they arrive. A pop is logged even when its context is not in the
    // list, so an unexpected extra pop would show up in a comparison.
    std::vector<std::string> calls;

    cPickerContextHost Host() {
        cPickerContextHost host;
        // The three callbacks capture this, so the routing object must outlive and not move away
        // from under every host made from it. Each call of Host() gives callbacks that work on the
        // same two lists.
        host.push = [this](cColorPickerMetaContext* c) {
            calls.push_back("push");
            routed.push_back(c);
        };
        host.pop = [this](cColorPickerMetaContext* c) {
            calls.push_back("pop");
            for (auto it = routed.begin(); it != routed.end(); ++it) {
                if (*it == c) {
                    // The entry leaves the list before Detach runs, so Current() no longer returns
                    // this context during whatever the detach sets off. The erase invalidates the
                    // iterator, which is why the loop is left at once.
                    routed.erase(it);
                    c->Detach();
                    return;
                }
            }
        };
        host.rerender = [this] { calls.push_back("render"); };
        return host;
    }
    cColorPickerMetaContext* Current() const { return routed.empty() ? nullptr : routed.back(); }
};

TEST(ColorEditorValuesTest, SamplesBecomeStraightOpaqueColours) {
    struct cCase {
        cRGBAPixel sample;
        const char* straight;
    };
    // Each channel is divided by the alpha and the fraction dropped: 64 * 255 / 128 = 127.5 gives
    // 127. In the last case 200 * 255 / 100 = 510 does not fit a byte and is held at 255.
    const cCase cases[] = {
        {ColorEdRgba(0, 0, 0, 0), "0 0 0 255"},            // fully transparent: opaque black
        {ColorEdRgba(64, 64, 64, 128), "127 127 127 255"}, // half-transparent premultiplied grey
        {ColorEdRgba(10, 200, 30, 255), "10 200 30 255"},
        {ColorEdRgba(200, 0, 0, 100), "255 0 0 255"}, // not a valid premultiplied pixel: held at 255
    };
    for (const cCase& c : cases) {
        EXPECT_EQ(ColorEdText(nFilterStack::StraightOpaqueColor(c.sample)), c.straight) << c.straight;
    }
}

TEST(ColorEditorValuesTest, AlphaFieldAndJogStayWithinAByte) {
    EXPECT_EQ(nFilterStack::AlphaFromText(cWString(u"300")), 255);
    EXPECT_EQ(nFilterStack::AlphaFromText(cWString(u"-4")), 0);
    EXPECT_EQ(nFilterStack::AlphaFromText(cWString(u"")), 0);
    EXPECT_EQ(nFilterStack::AlphaFromText(cWString(u"77")), 77);
    EXPECT_EQ(nFilterStack::AlphaText(nFilterStack::AlphaFromText(cWString(u"300"))), cWString(u"255"));
    EXPECT_EQ(nFilterStack::JogAlpha(250, 10), 255);
    EXPECT_EQ(nFilterStack::JogAlpha(5, -10), 0);
    EXPECT_EQ(nFilterStack::JogAlpha(100, 3), 103);
    // Capping limits each colour channel to the alpha instead of scaling it: 200 falls to 128,
    // while 100 and 20 are already below 128 and stay.
    EXPECT_EQ(ColorEdText(nFilterStack::CappedAtAlpha(ColorEdRgba(200, 100, 20, 128))), "128 100 20 128");
}

TEST(CanvasColorPickerTest, PressDragAndReleaseInsideTheInputImageReportSamples) {
    cTestFilter filter;
    std::vector<std::string> seen;
    int editor = 0;
    // Logged as kind, gadget id, colour. The expectations below fix the kinds: 0 for a press, 1
    // for a drag, 2 for a release and 3 for a suspend while the button is held.
    cColorAlphaPickerMetaContext picker(&filter, &editor, 42, [&](cRGBAPixel p, int32_t id, int32_t kind) {
        seen.push_back(std::to_string(kind) + ":" + std::to_string(id) + ":" + ColorEdText(p));
    });
    EXPECT_EQ(picker.CursorShape(), cColorPickerMetaContext::kPickCursor);
    EXPECT_EQ(picker.Editor(), &editor);

    // No captured image yet: the press is taken but reports nothing.
    picker.OnMouseEvent(1, 0.5, 0.5);
    EXPECT_TRUE(seen.empty());
    // Lets the button go again, so that the next event with the button down counts as a new press
    // and not as a drag.
    picker.OnMouseEvent(0, 0.5, 0.5);

    filter.SetCaptureMode(cFilter::kCaptureInput);
    RenderInputInto(filter);
    picker.OnMouseEvent(0, 2.5, 0.5);  // a move without the button: nothing
    // Positions are in image pixels with a fraction: (2.9, 0.2) lies in pixel (2, 0), the red one.
    picker.OnMouseEvent(1, 2.9, 0.2);  // press over red
    picker.OnMouseEvent(1, 1.0, 0.0);  // drag over the half-transparent grey
    // Catches rounding towards zero, which would turn -0.5 into column 0 and report the
    // transparent pixel there.
    picker.OnMouseEvent(1, -0.5, 0.0); // drag off the image: nothing
    picker.OnMouseEvent(0, 3.0, 1.5);  // release over (3, 1), which is clear
    EXPECT_EQ(seen, (std::vector<std::string>{"0:42:255 0 0 255", "1:42:64 64 64 128", "2:42:0 0 0 0"}));

    // A release outside the image reports nothing; the next click inside still starts with a press.
    seen.clear();
    picker.OnMouseEvent(1, 3.0, 0.0);
    // The image is 4 wide, so x = 4.0 is the first position past its right edge. The button still
    // counts as released, although no sample is reported.
    picker.OnMouseEvent(0, 4.0, 0.0);
    EXPECT_FALSE(picker.IsHeld());
    picker.OnMouseEvent(1, 3.0, 0.0);
    // Suspending in the middle of a press reports kind 3 with an all-zero pixel instead of a
    // sample from the image.
    picker.Suspend();
    EXPECT_EQ(seen, (std::vector<std::string>{"0:42:0 0 255 255", "0:42:0 0 255 255", "3:42:0 0 0 0"}));
}

// Joins a filter holding one colour parameter, the panel routing and a canvas pick, so a test can
// follow a mouse event through to the parameter's value, the capture mode and the ended notice.
class UnmultipliedCanvasPickTest : public ::testing::Test {
protected:
    void SetUp() override {
        const cRGBAPixel start = ColorEdRgba(10, 20, 30, 255);
        mColor = new cParameterColorUnmultiplied(&mFilter, cWString(u"key"), &start, false, 0, 0, cWString(u"Key"));
        mFilter.AddParameter(mColor);
        mPick = std::make_unique<cCanvasPick>(&mFilter, mPanel.Host());
        mPick->onEnded = [this](int32_t id) { mEnded.push_back(id); };
    }
    void Start(int32_t gadgetId) {
        // The callback ignores the gadget id and the kind, so a press, a drag and a release each
        // store their colour in the same way.
        mPick->Start(
            this, gadgetId, [this](cRGBAPixel p, int32_t, int32_t) { nFilterStack::CommitCanvasColor(*mColor, p); },
            true);
    }
    // The canvas hands the event to the routed context, then the stack renders the preview again.
    void Mouse(int32_t buttons, double x, double y) {
        // A failed ASSERT in a helper leaves only the helper; the calling test would go on.
        ASSERT_NE(mPanel.Current(), nullptr);
        mPanel.Current()->OnMouseEvent(buttons, x, y);
        // Feeds the filter again after the event, as a new render would. After a release this
        // happens with capture already off, which the first test uses to check that nothing is
        // kept then.
        RenderInputInto(mFilter);
    }

    // Members are destroyed in reverse order, so the filter and the routing, which the pick refers
    // to, are still there when mPick goes.
    cTestFilter mFilter;
    cParameterColorUnmultiplied* mColor = nullptr;
    cPanelRouting mPanel;
    std::unique_ptr<cCanvasPick> mPick;
    std::vector<int32_t> mEnded;
};

TEST_F(UnmultipliedCanvasPickTest, ADragChangesTheColourAndTheReleaseCommitsTheLastSampleAndEndsThePick) {
    Start(7);
    EXPECT_EQ(mPanel.calls, (std::vector<std::string>{"push", "render"}));
    EXPECT_EQ(mFilter.GetCaptureMode(), cFilter::kCaptureInput);
    // The pick has to push the alpha variant of the context, not just some colour context.
    ASSERT_NE(dynamic_cast<cColorAlphaPickerMetaContext*>(mPanel.Current()), nullptr);
    RenderInputInto(mFilter);

    Mouse(1, 0.0, 0.0); // fully transparent: opaque black
    EXPECT_EQ(ColorEdText(mColor->Value()), "0 0 0 255");
    Mouse(1, 1.0, 0.0); // half-transparent grey
    EXPECT_EQ(ColorEdText(mColor->Value()), "127 127 127 255");
    // One edit for each of the two samples so far: the parameter changes during the drag and does
    // not wait for the release.
    EXPECT_EQ(mFilter.edited.size(), 2u);
    Mouse(0, 2.0, 0.0); // released over red
    EXPECT_EQ(ColorEdText(mColor->Value()), "255 0 0 255");
    EXPECT_EQ(mFilter.GetCaptureMode(), cFilter::kCaptureNone);
    // Mouse() handed the filter one more image after the release had ended the pick, so this also
    // shows that an image arriving with capture off is not kept.
    EXPECT_EQ(mFilter.CapturedSource(), nullptr);
    EXPECT_EQ(mPanel.routed.size(), 0u);
    EXPECT_FALSE(mPick->IsRunning());
    EXPECT_EQ(mEnded, std::vector<int32_t>{7});
}

TEST_F(UnmultipliedCanvasPickTest, ACancelOrTheEditorsEndCommitsNothingAndASecondPickPopsTheFirst) {
    Start(7);
    RenderInputInto(mFilter);
    Start(8); // the old context leaves the panel before the new one comes in
    EXPECT_EQ(mPanel.calls, (std::vector<std::string>{"push", "render", "pop", "push", "render"}));
    EXPECT_EQ(mPanel.routed.size(), 1u);
    EXPECT_EQ(mPanel.Current()->GadgetId(), 8);
    // The first pick is reported as ended as soon as the second one replaces it, without any mouse
    // event.
    EXPECT_EQ(mEnded, std::vector<int32_t>{7});

    // The panel detaches the context (another tool took the canvas): no commit, capture off.
    mPanel.Host().pop(mPanel.Current());
    EXPECT_FALSE(mPick->IsRunning());
    EXPECT_EQ(mFilter.GetCaptureMode(), cFilter::kCaptureNone);
    EXPECT_EQ(ColorEdText(mColor->Value()), "10 20 30 255");
    EXPECT_EQ(mEnded, (std::vector<int32_t>{7, 8}));
    EXPECT_TRUE(mFilter.edited.empty());

    // The editor goes away in the middle of a pick.
    Start(9);
    // Destroying a running pick must take its context out of the panel and turn capture off;
    // otherwise the panel would go on routing events to a pick that is gone.
    mPick.reset();
    EXPECT_TRUE(mPanel.routed.empty());
    EXPECT_EQ(mFilter.GetCaptureMode(), cFilter::kCaptureNone);
    EXPECT_EQ(ColorEdText(mColor->Value()), "10 20 30 255");
}

// A picker over three ranges of a filter, every range starting at {0.3, 0.4, 0.6, 0.7}, enabled alternately.
class ColorRangePickTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 3; ++i) {
            // The values are softness in, tolerance in, tolerance out, softness out and the
            // enabled flag. The middle range is disabled so that the tests can see a pick change
            // its numbers and still keep the flag.
            const cColorChannelRange start{0.3, 0.4, 0.6, 0.7, i != 1};
            mRanges[i] = new cParameterColorChannelRange(&mFilter, cWString(u"r"), &start, false, 0, cWString());
            mFilter.AddParameter(mRanges[i]);
        }
        mPicker = new cParameterColorRangePicker(&mFilter, 0, cWString(u"Pick"));
        mFilter.AddParameter(mPicker);
        mPicker->SetLinks(mRanges[0], mRanges[1], mRanges[2]);
    }
    std::vector<std::string> Ranges() const {
        std::vector<std::string> out;
        for (auto* r : mRanges) {
            out.push_back(r != nullptr ? RangeText(r->Value()) : "-");
        }
        return out;
    }

    cTestFilter mFilter;
    cParameterColorChannelRange* mRanges[3] = {};
    cParameterColorRangePicker* mPicker = nullptr;
};

TEST_F(ColorRangePickTest, EachPickMovesTheRangesAsItsButtonSays) {
    struct cCase {
        const char* name;
        eRangePick pick;
        int32_t model;
        cRGBAPixel sample;
        std::vector<std::string> ranges;
        const char* straight;
    };
    // Channels are bytes over 255. For the include cases 204 gives 0.8, above the whole range:
    // tolerance moves both out ends there, softness only the outer one. 128 gives 0.502, already
    // inside, and 51 gives 0.2, which acts on the in side likewise. An exact pick puts both
    // tolerance ends on the colour and the softness 0.02 to either side without clamping, hence
    // -0.020 and 1.020. The half-transparent case goes through the straight byte: 100 becomes 199,
    // and 199 / 255 is 0.780, where 100 / 128 would print 0.781.
    const cCase cases[] = {
        {"exact pure red",
         eRangePick::kExact,
         nFilterStack::kColorModelRGB,
         ColorEdRgba(255, 0, 0, 255),
         {"0.980 1.000 1.000 1.020 1", "-0.020 0.000 0.000 0.020 0", "-0.020 0.000 0.000 0.020 1"},
         "255 0 0 255"},
        {"exact half-transparent",
         eRangePick::kExact,
         nFilterStack::kColorModelRGB,
         ColorEdRgba(100, 50, 0, 128),
         {"0.760 0.780 0.780 0.800 1", "0.368 0.388 0.388 0.408 0", "-0.020 0.000 0.000 0.020 1"},
         "199 99 0 255"},
        {"include tolerance",
         eRangePick::kIncludeTolerance,
         nFilterStack::kColorModelRGB,
         ColorEdRgba(204, 128, 51, 255),
         {"0.300 0.400 0.800 0.800 1", "0.300 0.400 0.600 0.700 0", "0.200 0.200 0.600 0.700 1"},
         "204 128 51 255"},
        {"include softness",
         eRangePick::kIncludeSoftness,
         nFilterStack::kColorModelRGB,
         ColorEdRgba(204, 128, 51, 255),
         {"0.300 0.400 0.600 0.800 1", "0.300 0.400 0.600 0.700 0", "0.200 0.400 0.600 0.700 1"},
         "204 128 51 255"},
        // Inside the band the nearer end moves in; outside it nothing changes.
        {"exclude tolerance",
         eRangePick::kExcludeTolerance,
         nFilterStack::kColorModelRGB,
         ColorEdRgba(128, 115, 179, 255),
         {"0.300 0.400 0.502 0.700 1", "0.300 0.451 0.600 0.700 0", "0.300 0.400 0.600 0.700 1"},
         "128 115 179 255"},
        {"exclude softness",
         eRangePick::kExcludeSoftness,
         nFilterStack::kColorModelRGB,
         ColorEdRgba(166, 89, 204, 255),
         {"0.300 0.400 0.600 0.651 1", "0.349 0.400 0.600 0.700 0", "0.300 0.400 0.600 0.700 1"},
         "166 89 204 255"},
        // Y of white is 235 on the studio range, U and V of grey are 128.
        {"exact yuv white",
         eRangePick::kExact,
         nFilterStack::kColorModelYUV,
         ColorEdRgba(255, 255, 255, 255),
         {"0.902 0.922 0.922 0.942 1", "0.482 0.502 0.502 0.522 0", "0.482 0.502 0.502 0.522 1"},
         "255 255 255 255"},
        {"exact hsl red",
         eRangePick::kExact,
         nFilterStack::kColorModelHSL,
         ColorEdRgba(255, 0, 0, 255),
         {"-0.020 0.000 0.000 0.020 1", "0.980 1.000 1.000 1.020 0", "0.480 0.500 0.500 0.520 1"},
         "255 0 0 255"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already called SetUp once. Calling it again adds new parameters to the
        // same filter and points mRanges and mPicker at them; without it each case would start
        // from the ranges the last one left.
        SetUp(); // fresh ranges
        mPicker->SetColorModel(c.model);
        cRGBAPixel straight{};
        EXPECT_TRUE(nFilterStack::ApplyRangePick(*mPicker, c.pick, c.sample, &straight));
        EXPECT_EQ(Ranges(), c.ranges);
        EXPECT_EQ(ColorEdText(straight), c.straight);
    }
}

TEST_F(ColorRangePickTest, ExcludeFromToleranceMovesTheNearerEndOrNothing) {
    // Tolerance 0.4 to 0.6 on the first channel.
    struct cCase {
        int red;
        const char* first;
    };
    // 128 / 255 = 0.502 is just past the middle of 0.4 to 0.6: 0.102 from the in end and 0.098
    // from the out end, so the out end moves. 115 / 255 = 0.451 is 0.051 from the in end, so that
    // one moves.
    const cCase cases[] = {
        {128, "0.300 0.400 0.502 0.700 1"}, // 0.502: nearer the out end
        {115, "0.300 0.451 0.600 0.700 1"}, // 0.451: nearer the in end
        {179, "0.300 0.400 0.600 0.700 1"}, // 0.702: outside, nothing set
    };
    for (const cCase& c : cases) {
        SetUp();
        ASSERT_TRUE(nFilterStack::ApplyRangePick(*mPicker, eRangePick::kExcludeTolerance, ColorEdRgba(c.red, 0, 0, 255),
                                                 nullptr));
        EXPECT_EQ(Ranges()[0], c.first) << c.red;
    }
}

TEST_F(ColorRangePickTest, ATransparentSampleChangesNothingAndAMissingRangeIsSkipped) {
    const std::vector<std::string> before = Ranges();
    cRGBAPixel straight = ColorEdRgba(1, 2, 3, 4);
    // Alpha 10 is below kRangePickMinAlpha, 16. The output colour must stay untouched too, which
    // is why it starts with the recognisable value 1 2 3 4.
    EXPECT_FALSE(nFilterStack::ApplyRangePick(*mPicker, eRangePick::kExact, ColorEdRgba(10, 10, 10, 10), &straight));
    EXPECT_EQ(Ranges(), before);
    EXPECT_EQ(ColorEdText(straight), "1 2 3 4");

    // Only the link is cleared. mRanges[2] still points at the third range, so the test can check
    // that the pick left it alone, and the pick still returns true for the other two.
    mPicker->SetLinks(mRanges[0], mRanges[1], nullptr);
    EXPECT_TRUE(nFilterStack::ApplyRangePick(*mPicker, eRangePick::kExact, ColorEdRgba(0, 255, 0, 255), nullptr));
    EXPECT_EQ(Ranges()[0], "-0.020 0.000 0.000 0.020 1");
    EXPECT_EQ(Ranges()[1], "0.980 1.000 1.000 1.020 0");
    EXPECT_EQ(Ranges()[2], before[2]);
}

class ColorSwatchScreenTest : public cRequesterScreenTest {};

TEST_F(ColorSwatchScreenTest, TheSwatchShowsTheColourAndTheAlphaSwatchShowsItOverACheckerboard) {
    cAIRequester* window = Window(20, 20, 200, 60, 0xff404040);
    constexpr int32_t kSwatch = 5;
    constexpr int32_t kAlphaSwatch = 6;
    ASSERT_GE(window->AddStatButtonPx(kSwatch, 10, 10, 60, 20, cWString()), 0);
    ASSERT_GE(window->AddStatButtonPx(kAlphaSwatch, 100, 10, 60, 20, cWString()), 0);
    // No gadget has the id 99, so the call must return false.
    EXPECT_FALSE(nFilterStack::ShowColorSwatch(window, 99, ColorEdRgba(1, 2, 3, 255), false));

    ASSERT_TRUE(nFilterStack::ShowColorSwatch(window, kSwatch, ColorEdRgba(10, 200, 30, 255), false));
    // Red 200 at alpha 128 shows as red 128 over the checkerboard: over a white square 128 + 127, over black 128.
    ASSERT_TRUE(nFilterStack::ShowColorSwatch(window, kAlphaSwatch, ColorEdRgba(200, 0, 0, 128), true));
    const cRGBABlock* image = cAIRequester::GetGadgetImage(window, kAlphaSwatch, false);
    ASSERT_NE(image, nullptr);
    // Pixel 0 lies in a white square and pixel 4 in a black one. Red is 128 in the second because
    // the colour is capped at its alpha; scaling would give 200 * 128 / 255 = 100.
    EXPECT_EQ(ColorEdText(image->Pixels()[0]), "255 127 127 255");
    EXPECT_EQ(ColorEdText(image->Pixels()[4]), "128 0 0 255");

    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;
    ASSERT_EQ(cAIRequester::GetGadgetSize(window, kSwatch, &w, &h), 1);
    ASSERT_EQ(window->GadgetToScreen(kSwatch, w / 2, h / 2, &x, &y), 1);
    // The screen value reads as red, green, blue from the high byte down: 0x0a is 10, 0xc8 is 200
    // and 0x1e is 30. The point is the gadget's middle, away from its border.
    EXPECT_EQ(Screen(x, y), 0x0ac81eu);

    // A new value redraws the swatch.
    ASSERT_TRUE(nFilterStack::ShowColorSwatch(window, kSwatch, ColorEdRgba(0, 0, 255, 255), false));
    // Nothing asks for a repaint in between, so ShowColorSwatch itself has to bring the new colour
    // to the screen.
    EXPECT_EQ(Screen(x, y), 0x0000ffu);
}

} // namespace
