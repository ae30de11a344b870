// The Multi Color Replacer's colour probe: what its label says for a table of pointer positions over the image that
// entered the filter, how it follows the pointer through the overlay's own pointer handling, and what it draws.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "config/localisation.h"
#include "document/neighbours.h"
#include "effects/filters/filter_stack.h"
#include "effects/filters/multi_color_replacer_filter.h"
#include "effects/params/parameter_multi_color_replacer.h"
#include "effects/manipulators/meta_context.h"
#include "effects/stack_panel/multi_color_replacer_probe.h"
#include "foundation/user_interaction.h"
#include "gui/color_scheme.h"
#include "image/rgba_block.h"
#include "shell/input_queue.h"

namespace {

using nFilterStack::cColorReplacerValue;
using nFilterStack::cFilterStackMetaMultiColorReplacer;
using nFilterStack::cFSFMultiColorReplacer;
using nFilterStack::cMultiColorReplacerValue;
using nFilterStack::ComposeColorProbe;

std::string ProbeText(const cWString& text) {
    return std::string(cNarrowText(text, true).View());
}

cColorReplacerValue ProbeReplacer(uint32_t source, std::vector<uint32_t> destinations, bool active) {
    cColorReplacerValue replacer;
    replacer.SetSourceColor(source);
    cValueArray<int32_t> list;
    for (uint32_t d : destinations)
        list.Append(int32_t(d));
    replacer.SetDestinations(list);
    replacer.SetActive(active);
    return replacer;
}

// The image entering the filter: one row of five pixels.
class cProbeInput {
public:
    cProbeInput() : image(6, 1) {
        image.Pixels()[0] = cRGBAPixel{40, 40, 200, 255}; // 200 40 40, the first replacer's source
        image.Pixels()[1] = cRGBAPixel{20, 20, 100, 128}; // straight 199 39 39: no replacer
        image.Pixels()[2] = cRGBAPixel{0, 0, 0, 0};       // transparent black
        image.Pixels()[3] = cRGBAPixel{9, 9, 9, 0};       // alpha 0 with colour bytes
        image.Pixels()[4] = cRGBAPixel{10, 10, 10, 255};  // the inactive replacer's source, with two destinations
        image.Pixels()[5] = cRGBAPixel{99, 99, 99, 255};  // a replacer without a destination
    }
    cRGBABlock image;
};

cMultiColorReplacerValue ProbeList() {
    cMultiColorReplacerValue value;
    value.AddColorReplacer(ProbeReplacer(0xFFC82828u, {0xFF0000FFu}, true), cWString());
    value.AddColorReplacer(ProbeReplacer(0xFFC82828u, {0xFF00FF00u}, true), cWString()); // behind the first
    value.AddColorReplacer(ProbeReplacer(0xFF0A0A0Au, {0xFFFFFFFFu, 0xFF000000u}, false), cWString());
    value.AddColorReplacer(ProbeReplacer(0xFF000000u, {0xFFEEEEEEu}, false), cWString());
    value.AddColorReplacer(ProbeReplacer(0xFF636363u, {}, true), cWString());
    return value;
}

// The probe's texts as the program's text file gives them.
class McrProbeTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const auto& [id, text] : {std::pair<uint32_t, const char*>{nFilterStack::kTextProbeRed, " Red "},
                                       {nFilterStack::kTextProbeGreen, " Green "},
                                       {nFilterStack::kTextProbeBlue, " Blue "},
                                       {nFilterStack::kTextProbeSeveralDestinations, " Several destinations "}})
            SetLocalizedText(nullptr, id, text, 0, MultiByteToWString(text, 1));
        nBase::nUserInteraction::SetLocalizedTextHook(&GetLocalizedText);
    }
    void TearDown() override { nBase::nUserInteraction::SetLocalizedTextHook(nullptr); }
};

TEST_F(McrProbeTest, TheLabelNamesTheColourUnderThePointerAndTheReplacerThatHasIt) {
    const cProbeInput input;
    const cMultiColorReplacerValue value = ProbeList();
    struct cCase {
        double x;
        double y;
        const char* summary; // empty: nothing drawn
        double lift;
    };
    const cCase cases[] = {
        {0.0, 0.0, "#1|Red/Green/Blue|200/40/40|=>|0/0/255", 20.0},
        {0.99, 0.7, "#1|Red/Green/Blue|200/40/40|=>|0/0/255", 20.0},
        {1.5, 0.5, "Red/Green/Blue|199/39/39", 10.0},
        {2.5, 0.5, "", 0.0},
        {3.5, 0.5, "#4|Red/Green/Blue|0/0/0|=>|238/238/238", 20.0}, // alpha 0 reads as black; inactive still shown
        {4.5, 0.5, "#3|Red/Green/Blue|10/10/10|=>|Several destinations", 20.0},
        {5.5, 0.5, "#5|Red/Green/Blue|99/99/99|=>|?", 20.0},
        {-0.1, 0.5, "", 0.0},
        {0.5, -0.1, "", 0.0},
        {6.0, 0.5, "", 0.0},
        {0.5, 1.0, "", 0.0},
    };
    for (const cCase& c : cases) {
        const nFilterStack::cProbeLabel label = ComposeColorProbe(&input.image, c.x, c.y, value);
        EXPECT_EQ(ProbeText(label.Summary()), c.summary) << c.x << "," << c.y;
        EXPECT_EQ(label.lift, c.lift) << c.x << "," << c.y;
    }
    // Without the captured input (the editor closed) there is nothing to show.
    EXPECT_TRUE(ComposeColorProbe(nullptr, 0.5, 0.5, value).boxes.empty());
}

TEST_F(McrProbeTest, BoxesTakeThePanelsColoursOrTheirColourWithReadableText) {
    const cProbeInput input;
    const nFilterStack::cProbeLabel label = ComposeColorProbe(&input.image, 4.5, 0.5, ProbeList());
    ASSERT_EQ(label.boxes.size(), 5u);
    const uint32_t panel = GetSchemeColor(10) | 0xFF000000u;
    EXPECT_EQ(label.boxes[0].background, panel);
    EXPECT_EQ(label.boxes[1].background, panel);
    EXPECT_EQ(label.boxes[2].background, 0xFF0A0A0Au);
    EXPECT_EQ(label.boxes[2].textColor, 0xFFFFFFFFu);
    EXPECT_EQ(label.boxes[4].background, panel);
    // The text colour switches at brightness 128: (3 g + 2 r + b) / 6.
    struct cCase {
        uint32_t color;
        uint32_t text;
    };
    for (const cCase& c :
         {cCase{0xFF808080u, 0xFF000000u}, cCase{0xFF7F7F7Fu, 0xFFFFFFFFu}, cCase{0xFFFF8033u, 0xFF000000u},
          cCase{0xFF00FF00u, 0xFFFFFFFFu}, cCase{0xFFFFFF00u, 0xFF000000u}, cCase{0xFF0000FFu, 0xFFFFFFFFu}})
        EXPECT_EQ(nFilterStack::ProbeTextColor(c.color), c.text) << std::hex << c.color;
}

// An overlay that records what is drawn on it, in canvas units (one screen pixel per canvas unit, moved by 100).
class cProbeOverlay : public cHudContext {
public:
    void DrawWarpedImage(const cRGBABlock& image, const cPoint2D& p1, const cPoint2D& p2, const cPoint2D& p3,
                         const cPoint2D& p4, double opacity) override {
        images.push_back({p1, p3, image.Width(), image.Height(), image.Pixels()[0]});
        (void)p2;
        (void)p4;
        (void)opacity;
    }
    void DrawLine(const cPoint2D&, const cPoint2D&, const cHudStyle& style) override { lines.push_back(style.mColor); }
    cPoint2D CanvasToScreen(const cPoint2D& p) override { return {p.x + 100.0, p.y + 100.0}; }
    cPoint2D ScreenToCanvas(const cPoint2D& p) override { return {p.x - 100.0, p.y - 100.0}; }

    struct cImage {
        cPoint2D topLeft;
        cPoint2D bottomRight;
        int32_t width;
        int32_t height;
        cRGBAPixel first;
    };
    std::vector<cImage> images;
    std::vector<uint32_t> lines;
};

cPenEvent ProbePointer(uint32_t buttons, double x, double y) {
    cPenEvent event{};
    event.buttons = buttons;
    event.x = x;
    event.y = y;
    return event;
}

TEST_F(McrProbeTest, TheFiltersOverlayMovesTheProbeWithThePointerAndDrawsItsBoxesAboveIt) {
    cFilterStack stack(cWString(u"probe"));
    auto* filter = new cFSFMultiColorReplacer(&stack);
    stack.AddFilter(filter);
    filter->Replacers()->SetValue(ProbeList());
    std::unique_ptr<nFilterStack::cMetaHudContext> context(filter->CreateHudContext());
    ASSERT_NE(context, nullptr);
    ASSERT_EQ(context->ObjectCount(), 1);
    auto* probe = dynamic_cast<cFilterStackMetaMultiColorReplacer*>(context->Object(0));
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(filter->Probe(), probe);

    // Hovering: the probe takes the position at every second move.
    cProbeOverlay overlay;
    const double moves[][2] = {{0.5, 0.5}, {1.5, 0.5}, {4.5, 0.5}};
    const bool hovered[] = {true, false, true};
    for (int32_t i = 0; i < 3; ++i) {
        cPenEvent event = ProbePointer(0, moves[i][0], moves[i][1]);
        context->OnMouseEvent(event, overlay);
        EXPECT_EQ(probe->IsHovered(), hovered[i]) << i;
    }
    EXPECT_EQ(probe->Position().x, 4.5);

    // Without the captured input the probe draws nothing.
    context->Draw(overlay);
    EXPECT_TRUE(overlay.images.empty());

    const cProbeInput input;
    filter->SetCaptureMode(nFilterStack::cFilter::kCaptureInput);
    filter->CaptureSource(&input.image);
    // Pressed away from the hover: every move with the button held moves it.
    cPenEvent away = ProbePointer(0, 2.5, 0.5);
    context->OnMouseEvent(away, overlay);
    for (const double x : {1.2, 0.6}) {
        cPenEvent event = ProbePointer(1, x, 0.5);
        context->OnMouseEvent(event, overlay);
    }
    EXPECT_EQ(probe->Position().x, 0.6);
    context->Draw(overlay);
    // The five boxes side by side, the first centred on the point 20 above the pointer, each 55 high.
    ASSERT_EQ(overlay.images.size(), 5u);
    EXPECT_NEAR(overlay.images[0].bottomRight.y, 0.5 - 20.0, 1e-9);
    EXPECT_NEAR(overlay.images[0].topLeft.y, 0.5 - 20.0 - 55.0, 1e-9);
    EXPECT_NEAR(overlay.images[0].topLeft.x, 0.6 - double(overlay.images[0].width / 2), 1e-9);
    for (size_t i = 1; i < overlay.images.size(); ++i)
        EXPECT_NEAR(overlay.images[i].topLeft.x, overlay.images[i - 1].bottomRight.x, 1e-9) << i;
    EXPECT_EQ(overlay.images[2].first, (cRGBAPixel{40, 40, 200, 255})); // the colour box
    EXPECT_EQ(overlay.images[4].first, (cRGBAPixel{255, 0, 0, 255}));   // the destination box
    // Outlines: white top and left for the first box, black on the others' left.
    ASSERT_EQ(overlay.lines.size(), 20u);
    EXPECT_EQ(overlay.lines[0], 0xFFFFFFFFu);
    EXPECT_EQ(overlay.lines[3], 0xFFFFFFFFu);
    EXPECT_EQ(overlay.lines[7], 0xFF000000u);

    context.reset();
    EXPECT_EQ(filter->Probe(), nullptr);
}

} // namespace
