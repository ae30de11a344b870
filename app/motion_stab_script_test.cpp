// A Tolvex script handed to the headless first instance steadies a shaky clip: the current layer holds frames of a
// red square moved by known offsets, a stack file holds the one-point stabilisation filter with its tracked point
// keyed at the square's centre in every frame and its reference point at the square's steady place, cv_stackload
// puts it into the effect-stack panel and cv_stackapply renders every frame of the layer with it. Every frame then
// has the square back at its place, within a pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/effect_stack_link.h"
#include "app/internal/headless_script_test_support.h"
#include "document/frame_commands.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "effects/filters/filter_stack.h"
#include "effects/keys/key_list.h"
#include "effects/motion/motion_stab_filters.h"
#include "effects/params/parameter_point.h"
#include "effects/stack_panel/stack_gui.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "image/rgba_block.h"
#include "platform/instance_link.h"
#include "shell/main_window.h"

namespace {

using nFilterStack::cFSFMotionStab1Pts;
using nFilterStack::cPathPoint2D;

std::vector<std::string> gStabScriptPrinted;

// The offsets of the square's corner from its steady place, frame by frame.
struct cStabShake {
    double dx, dy;
};
constexpr cStabShake kStabShake[] = {{0, 0},       {4, -3},   {-5, 2},  {6.5, 5}, {-3, -6.25},
                                     {2.5, 3.5},   {-4, 0.5}, {3, -2},  {-7, 7},  {5, -5.5}};
constexpr int32_t kStabFrames = int32_t(std::size(kStabShake));
constexpr int32_t kStabSide = 16;
constexpr double kStabLeft = 60;
constexpr double kStabTop = 40;

// A grey frame with the red square's corner at (x, y), its border pixels covered in part.
void DrawStabFrame(cRGBABlock& image, double x, double y) {
    for (int32_t j = 0; j < image.Height(); ++j)
        for (int32_t i = 0; i < image.Width(); ++i) {
            const double cx = std::max(0.0, std::min(i + 1.0, x + kStabSide) - std::max(double(i), x));
            const double cy = std::max(0.0, std::min(j + 1.0, y + kStabSide) - std::max(double(j), y));
            const double c = cx * cy;
            const auto grey = uint32_t(std::lround(100 * (1 - c)));
            const auto red = uint32_t(std::lround(100 + 155 * c));
            image.At(i, j) = ArgbPixel(0xFF000000u | red << 16 | grey << 8 | grey);
        }
}

// The centre of the red weight (red above green) of the image; (-1, -1) when there is none.
cPoint2D StabSquareCentre(const cRGBABlock& image) {
    double sx = 0, sy = 0, s = 0;
    for (int32_t j = 0; j < image.Height(); ++j)
        for (int32_t i = 0; i < image.Width(); ++i) {
            const cRGBAPixel p = image.At(i, j);
            const double w = std::max(0, int32_t(p.r) - int32_t(p.g));
            sx += w * (i + 0.5);
            sy += w * (j + 0.5);
            s += w;
        }
    return s > 0 ? cPoint2D(sx / s, sy / s) : cPoint2D(-1, -1);
}

class MotionStabScriptTest : public cHeadlessScriptTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cHeadlessScriptTest::SetUp());
        InstallEffectStackLinks();
        InstallScriptCommands();
        gStabScriptPrinted.clear();
        nBase::nUserInteraction::SetWarningHook(
            [](const cWString& message, const cWString&) { gStabScriptPrinted.push_back(Narrow(message)); });
        cMultiProject* clip = GetCurrentProject();
        cLayer* layer = clip->mCurrentLayer;
        ASSERT_NE(layer, nullptr);
        for (int32_t f = 1; f < kStabFrames; ++f)
            ASSERT_TRUE(layer->InsertEmptyFrame(layer->mFirstFrame));
        for (int32_t f = 0; f < kStabFrames; ++f) {
            cRGBABlock image(clip->mWidth, clip->mHeight);
            DrawStabFrame(image, kStabLeft + kStabShake[f].dx, kStabTop + kStabShake[f].dy);
            ASSERT_EQ(layer->SetImage(image, layer->mFirstFrame + f, nullptr), 1);
        }
        SetCurrentLayerAndFrame(layer, layer->mFirstFrame);
        ReloadCurrentImageBuffer();
    }
    void TearDown() override {
        nBase::nUserInteraction::SetWarningHook(nullptr);
        SetMainWindowSeams({});
        UninstallEffectStackLinks();
        cHeadlessScriptTest::TearDown();
    }

    // The stack file: the stabilisation filter, its tracked point keyed on the square's centre in every frame.
    void WriteStackFile(const std::string& path) {
        const int32_t first = GetCurrentProject()->mCurrentLayer->mFirstFrame;
        cFilterStack stack(cWString(u"stack"));
        auto* filter = new cFSFMotionStab1Pts(&stack);
        stack.AddFilter(filter);
        filter->Reference()->SetValue(cPathPoint2D{Steady().x, Steady().y, 0});
        for (int32_t f = 0; f < kStabFrames; ++f) {
            filter->KeyList()->SetTime(first + f, false);
            filter->Tracked()->SetValue(
                cPathPoint2D{Steady().x + kStabShake[f].dx, Steady().y + kStabShake[f].dy, 0});
            if (f == 0)
                filter->Tracked()->ToggleKey();
        }
        ASSERT_EQ(filter->Tracked()->KeyCount(), kStabFrames);
        const cFilePath file(Wide(path));
        cConfigFile settings(file);
        ASSERT_TRUE(stack.Save(settings, cWString(u"Stack"), file));
        ASSERT_EQ(settings.Save(), 0);
    }

    static cPoint2D Steady() { return cPoint2D(kStabLeft + kStabSide / 2.0, kStabTop + kStabSide / 2.0); }

    static std::unique_ptr<cRGBABlock> Frame(int32_t f) {
        cLayer* layer = GetCurrentProject()->mCurrentLayer;
        auto image = std::make_unique<cRGBABlock>(layer->mWidth, layer->mHeight);
        EXPECT_EQ(layer->GetImage(*image, layer->mFirstFrame + f), 1);
        return image;
    }
};

TEST_F(MotionStabScriptTest, AShakyClipAppliedWithTheStackKeepsTheSquareInItsPlace) {
    const std::string stackFile = mBase + "/steady.stack";
    ASSERT_NO_FATAL_FAILURE(WriteStackFile(stackFile));
    const std::string script = mBase + "/steady.tlx";
    ASSERT_TRUE(WriteTestFile(script, "cv_stackopen\ncv_stackclear\ncv_stackload \"" + stackFile +
                                          "\"\ncv_stackapply CurrentLayer AllFrames\nprint \"applied\" result\n"));
    EXPECT_EQ(HandOverScript(script), nPlatform::kAnswerData);
    EXPECT_EQ(gStabScriptPrinted, (std::vector<std::string>{"applied "}));
    cFilterStack* stack = nFilterStack::cStackGUI::Current()->Stack();
    ASSERT_EQ(stack->FilterCount(), 1);
    EXPECT_EQ(Narrow(*stack->FilterAt(0)->Name()), "MotionStab1Pts");

    // Frame by frame: where the square was drawn and where it is after the stack, against its steady place.
    std::string table;
    for (int32_t f = 0; f < kStabFrames; ++f) {
        const cPoint2D centre = StabSquareCentre(*Frame(f));
        const double ex = centre.x - Steady().x, ey = centre.y - Steady().y;
        char row[96];
        std::snprintf(row, sizeof(row), "frame %d: shaken by (%+.2f, %+.2f), off by (%+.3f, %+.3f)\n", f,
                      kStabShake[f].dx, kStabShake[f].dy, ex, ey);
        table += row;
        EXPECT_LE(std::abs(ex), 1.0) << row;
        EXPECT_LE(std::abs(ey), 1.0) << row;
    }
    std::printf("%s", table.c_str());
}

} // namespace
