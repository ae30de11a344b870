/*
 * Exercises the custom brush tool from creation to release: its factory state, cloning and
 * comparison, the handle and spacing it derives, the context lookups, thumbnails, temporary files,
 * and saving and loading. Brushes come from two small builders and reach a tool through
 * ReplaceSourceBrush, after which the checks read the tool's parameter block directly. One fixture
 * supplies a bound paint context and frees the tools made during a test; a derived one adds a
 * settings file that is closed after each access, so values travel through the disk. A last
 * fixture runs the whole configuration store twice over the same folder.
 */
#include "tools/custom_brush/custom_brush_tool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "document/custom_brush.h"
#include "document/image_list.h"
#include "effects/values/profile.h"
#include "foundation/config_file.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"
#include "platform/testing/temp_folder.h"
#include "tools/brushes/airbrush.h"
#include "tools/framework/connection.h"
#include "tools/framework/internal/paint_context_test_support.h"
#include "tools/framework/opacity_map.h"
#include "tools/framework/tool_presets.h"
#include "tools/framework/tool_registry.h"

namespace nCustomBrushToolTest {

// Opening for reading stands in for an existence check, so a file that exists but cannot be opened
// also answers false.
bool FileExists(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    std::fclose(file);
    return true;
}

// Leaves a one-byte file, replacing any earlier content. The function has to return void because a
// fatal ASSERT expands to a plain return, and that return leaves only this helper, not the test
// that called it.
void Touch(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("x", file);
    std::fclose(file);
}

// A still brush of width x height in one colour.
cCustomBrushImage* StillBrush(int32_t width, int32_t height, uint32_t argb = 0xFFFF0000u) {
    cCustomBrushImage* brush = cCustomBrushImage::Create(width, height, 1.0, false);
    auto* image = new cRGBABlock(width, height);
    image->Fill(&argb);
    brush->SetStillImage(image);
    return brush;
}

// An animated brush of count frames.
cCustomBrushImage* AnimatedBrush(int32_t width, int32_t height, int32_t count) {
    auto* list = new cImageList("frames", width, height, 1.0);
    cRGBABlock frame(width, height);
    for (int32_t n = 0; n < count; ++n) {
        // Frame n gets the opaque colour 0xFF000001 + n, so no two frames hold the same pixels:
        // three frames run from 0xFF000001 to 0xFF000003.
        const uint32_t value = 0xFF000000u + uint32_t(n + 1);
        frame.Fill(&value);
        // The position passed is the index of the frame before, which makes it -1 for the first
        // frame.
        list->InsertImage(&frame, n - 1);
    }
    cCustomBrushImage* brush = cCustomBrushImage::Create(width, height, 1.0, false);
    brush->SetFrames(list, nullptr);
    return brush;
}

// The custom brush tool registered for kind 5 on a real clip, the main paint context bound.
class cCustomBrushToolTest : public cPaintContextTest {
protected:
    void SetUp() override {
        // The base SetUp can stop on a fatal assertion, which returns only from that function. The
        // wrapper turns this into a return from here too, so no tool is registered on a half-built
        // context.
        ASSERT_NO_FATAL_FAILURE(cPaintContextTest::SetUp());
        RegisterAirbrushTool();
        RegisterCustomBrushTool();
    }

    void TearDown() override {
        // The context may still point at a tool made by the test, so it goes back to the fixture's
        // own mTool before the loop below frees those tools. Freeing first would leave the context
        // with a dangling pointer.
        Context().tool = &mTool;
        for (cTool* tool : mMade)
            tool->Free(tool, 0);
        mMade.clear();
        // The tools made by the registry go before the kinds that describe them, and the factories
        // are cleared last, so the next test starts with neither tools nor factories from this
        // one.
        FreeToolKindTools();
        DestroyToolKinds();
        SetCustomBrushStoreHooks(nullptr);
        ReleaseCustomBrush();
        RegisterToolFactory(kToolKindCustomBrush, nullptr);
        RegisterToolFactory(kToolKindAirbrush, nullptr);
        cPaintContextTest::TearDown();
    }

    // A tool of the test's own, freed at the end.
    cCustomBrushTool* Make() {
        auto* tool = static_cast<cCustomBrushTool*>(CreateCustomBrushTool());
        EXPECT_NE(tool, nullptr);
        if (tool != nullptr)
            mMade.push_back(tool);
        return tool;
    }

    // Accepts null and returns its argument, so the result of a Clone call can be wrapped directly
    // and checked afterwards.
    cTool* Keep(cTool* tool) {
        if (tool != nullptr)
            mMade.push_back(tool);
        return tool;
    }

    std::vector<cTool*> mMade;
};

TEST_F(cCustomBrushToolTest, ANewToolHasTheFactoryStateAndNoCloneUntilABrushIsPlaced) {
    cCustomBrushTool* tool = Make();
    ASSERT_NE(tool, nullptr);
    const cCustomBrushParams& p = tool->brush;
    ASSERT_NE(p.sourceBrush, nullptr);
    EXPECT_EQ(p.sourceBrush->Width(), 1);
    EXPECT_EQ(p.sourceBrush->Height(), 1);
    EXPECT_EQ(cCustomBrushImage::GetFrameCount(p.sourceBrush), 1);
    EXPECT_EQ(p.editedBrush, nullptr);
    // The spacing is already derived at creation: 12.5 % of the larger side of the 1 x 1 brush is
    // 0.125.
    EXPECT_EQ(p.Step, 0.125);
    EXPECT_EQ(p.Anim, kCustomBrushAnimLoop);
    EXPECT_EQ(p.Opacity, 100.0);
    EXPECT_EQ(p.Size, 100.0);
    EXPECT_EQ(p.StepVal, 12.5);
    EXPECT_EQ(p.StepOn, 1);
    EXPECT_EQ(p.Smear, 50.0);
    EXPECT_EQ(p.Width, 1);
    EXPECT_EQ(p.Height, 1);
    EXPECT_EQ(p.ResampleQuality, 1);
    EXPECT_EQ(p.processedFrameIndex, -1);
    EXPECT_EQ(p.Stamp, kCustomBrushStampColour);
    // The A-pen colour when the tool was made (the test's neighbours give red).
    EXPECT_EQ(p.BorderColor, 0xFFFF0000u);
    // All six curves exist from the start but have no channel, so callers can set one without
    // creating the object first.
    for (const cConnection* connection : {p.ConOpacity, p.ConSize, p.ConAngle, p.ConJitter, p.ConShift, p.ConSmear}) {
        ASSERT_NE(connection, nullptr);
        EXPECT_EQ(connection->mChannel, kConnectionNone);
    }
    EXPECT_NE(p.WetProfile, nullptr);
    EXPECT_NE(p.opacityMap, nullptr);
    EXPECT_NE(p.imageKernel, nullptr);
    // The image stamps offer the modes an image can be stamped with.
    EXPECT_NE(tool->modeList, nullptr);
    EXPECT_NE(tool->modeList2, nullptr);
    EXPECT_EQ(tool->hasLivePreview, 1);
    // Until a brush is placed the default Clone makes no copy.
    EXPECT_NE(tool->Clone, CustomBrushClone);
    EXPECT_EQ(tool->Clone(tool), nullptr);
    // Placing a brush is what switches the Clone entry to CustomBrushClone; the check above it
    // shows that the entry used until then returns null.
    EXPECT_EQ(ReplaceSourceBrush(tool, StillBrush(4, 3), 1, 0, 0), 1);
    EXPECT_EQ(tool->Clone, CustomBrushClone);
    // The registry makes kind 5 with this factory.
    cTool* current = GetToolOfKind(kToolKindCustomBrush);
    ASSERT_NE(AsCustomBrushTool(current), nullptr);
    EXPECT_EQ(GetToolKindNumber(current), kToolKindCustomBrush);
}

TEST_F(cCustomBrushToolTest, AClonesSettingsAreComparedButNotItsFlipsOrItsSize) {
    cCustomBrushTool* tool = Make();
    ASSERT_EQ(ReplaceSourceBrush(tool, StillBrush(10, 6), 1, 3, 4), 1);
    cCustomBrushParams& p = tool->brush;
    // The three fields set to 1 here are the ones a clone is expected to clear, while the settings
    // after them must carry over. Both groups get values other than the defaults, since a default
    // in the copy would prove nothing.
    p.FlipX = 1;
    p.FlipY = 1;
    p.Optimize = 1;
    p.Opacity = 40.0;
    p.Stamp = kCustomBrushStampHue;
    p.ConSize->SetChannel(kConnectionPressure);
    auto* copy = static_cast<cCustomBrushTool*>(Keep(tool->Clone(tool)));
    ASSERT_NE(copy, nullptr);
    const cCustomBrushParams& c = copy->brush;
    EXPECT_EQ(c.FlipX, 0);
    EXPECT_EQ(c.FlipY, 0);
    EXPECT_EQ(c.Optimize, 0);
    EXPECT_EQ(c.Opacity, 40.0);
    EXPECT_EQ(c.Stamp, kCustomBrushStampHue);
    EXPECT_EQ(c.OrigineX, 3);
    EXPECT_EQ(c.OrigineY, 4);
    // The copy shares the brush image by pointer but has its own curves, wet profile and opacity
    // map. Changing a curve in the clone therefore leaves the original alone, which the table
    // below depends on when it alters one clone after another.
    EXPECT_EQ(c.sourceBrush, p.sourceBrush);
    EXPECT_NE(c.ConSize, p.ConSize);
    EXPECT_EQ(c.ConSize->mChannel, kConnectionPressure);
    EXPECT_NE(c.WetProfile, p.WetProfile);
    EXPECT_NE(c.opacityMap, p.opacityMap);
    EXPECT_EQ(copy->Clone, CustomBrushClone);
    EXPECT_NE(copy->uid, tool->uid);
    // The tools count as equal although the original has both flips and Optimize set and the copy
    // has none of them.
    EXPECT_TRUE(CustomBrushEquals(tool, copy));

    struct cCase {
        const char* name;
        std::function<void(cCustomBrushTool&)> change;
        bool equal;
    };
    // Each row makes one change to a fresh clone and says whether the two still count as equal.
    // Brushes are compared by dimensions, not pixels: 10 x 7 against 10 x 6 differs, while a green
    // 10 x 6 in place of the red one does not. That green brush is also placed at 0, 0 instead of
    // 3, 4, so the origin does not enter the comparison either.
    const cCase cases[] = {
        {"opacity", [](cCustomBrushTool& t) { t.brush.Opacity = 41.0; }, false},
        {"size", [](cCustomBrushTool& t) { t.brush.Size = 50.0; }, false},
        {"jitter", [](cCustomBrushTool& t) { t.brush.Jitter = 3.0; }, false},
        {"angle", [](cCustomBrushTool& t) { t.brush.Angle = 10.0; }, false},
        {"sub-pixel", [](cCustomBrushTool& t) { t.brush.SubPixel = 2; }, false},
        {"anim", [](cCustomBrushTool& t) { t.brush.Anim = 4; }, false},
        {"anim invert", [](cCustomBrushTool& t) { t.brush.AnimInvert = 1; }, false},
        {"opaque", [](cCustomBrushTool& t) { t.brush.Opaque = 1; }, false},
        {"handle", [](cCustomBrushTool& t) { t.brush.Handle = 2; }, false},
        {"dry", [](cCustomBrushTool& t) { t.brush.Dry = 1; }, false},
        {"wrap", [](cCustomBrushTool& t) { t.brush.WrapToScreen = 1; }, false},
        {"projection", [](cCustomBrushTool& t) { t.brush.Projection = 1; }, false},
        {"step on", [](cCustomBrushTool& t) { t.brush.StepOn = 0; }, false},
        {"step value", [](cCustomBrushTool& t) { t.brush.StepVal = 20.0; }, false},
        {"centre x", [](cCustomBrushTool& t) { t.brush.CenterX = 1; }, false},
        {"centre y", [](cCustomBrushTool& t) { t.brush.CenterY = 1; }, false},
        {"shift", [](cCustomBrushTool& t) { t.brush.Shift = 5.0; }, false},
        {"smear", [](cCustomBrushTool& t) { t.brush.Smear = 5.0; }, false},
        {"stamp", [](cCustomBrushTool& t) { t.brush.Stamp = 0; }, false},
        {"curve", [](cCustomBrushTool& t) { t.brush.ConJitter->SetChannel(kConnectionTilt); }, false},
        {"wet profile", [](cCustomBrushTool& t) { t.brush.WetProfile->AddPoint(0.5, 0.9); }, false},
        {"drawing mode", [](cCustomBrushTool& t) { t.drawingMode = 6; }, false},
        {"brush size", [](cCustomBrushTool& t) { ReplaceSourceBrush(&t, StillBrush(10, 7), 1, 0, 0); }, false},
        {"brush pixels", [](cCustomBrushTool& t) { ReplaceSourceBrush(&t, StillBrush(10, 6, 0xFF00FF00u), 1, 0, 0); },
         true},
        {"edited brush", [](cCustomBrushTool& t) { t.brush.editedBrush = StillBrush(2, 2); }, false},
        {"flip", [](cCustomBrushTool& t) { t.brush.FlipX = 1; }, true},
        {"rotation", [](cCustomBrushTool& t) { t.brush.Rotation = 30.0; }, true},
        {"outline", [](cCustomBrushTool& t) { t.brush.BorderWidth = 2; }, true},
    };
    for (const cCase& c : cases) {
        // A new clone for every row keeps the changes from adding up; otherwise one unequal row
        // would make all later rows unequal.
        auto* other = static_cast<cCustomBrushTool*>(Keep(tool->Clone(tool)));
        ASSERT_NE(other, nullptr) << c.name;
        c.change(*other);
        EXPECT_EQ(CustomBrushEquals(tool, other), c.equal) << c.name;
        // Comparing with the arguments swapped checks that the result does not depend on which
        // tool comes first.
        EXPECT_EQ(CustomBrushEquals(other, tool), c.equal) << c.name;
    }
}

TEST_F(cCustomBrushToolTest, TheHandleFollowsItsModeOnTheBrushInUse) {
    struct cCase {
        int32_t width, height, mode;
        int32_t x, y;
    };
    // The centre is half of each side in whole pixels, so 9 x 5 gives 4, 2. The right and bottom
    // handles lie on the last pixel, not past it: 10 x 6 gives 9, 5.
    const cCase cases[] = {
        {10, 6, kCustomBrushHandleCentre, 5, 3},
        {9, 5, kCustomBrushHandleCentre, 4, 2},
        {10, 6, kCustomBrushHandleTopLeft, 0, 0},
        {10, 6, kCustomBrushHandleTopRight, 9, 0},
        {10, 6, kCustomBrushHandleBottomLeft, 0, 5},
        {10, 6, kCustomBrushHandleBottomRight, 9, 5},
        // The free handle stays where it was put.
        {10, 6, kCustomBrushHandleFree, 7, 1},
    };
    cCustomBrushTool* tool = Make();
    for (const cCase& c : cases) {
        ReplaceSourceBrush(tool, StillBrush(c.width, c.height), 1, 0, 0);
        // The handle starts at 7, 1, a point none of the computed modes produces. The computed
        // modes must therefore overwrite it, and the free mode must leave it alone. It is set
        // after the brush is replaced so that it is the last value before the update.
        tool->brush.CenterX = 7;
        tool->brush.CenterY = 1;
        tool->brush.Handle = c.mode;
        UpdateHandlePoint(tool);
        EXPECT_EQ(tool->brush.CenterX, c.x) << c.width << "x" << c.height << " mode " << c.mode;
        EXPECT_EQ(tool->brush.CenterY, c.y) << c.width << "x" << c.height << " mode " << c.mode;
    }
    // The edited brush is the one in use.
    tool->brush.editedBrush = StillBrush(20, 8);
    tool->brush.Handle = kCustomBrushHandleBottomRight;
    // The source brush here is 10 x 6, which would give 9, 5. The expected 19, 7 can only come
    // from the 20 x 8 edited brush.
    UpdateHandlePoint(tool);
    EXPECT_EQ(tool->brush.CenterX, 19);
    EXPECT_EQ(tool->brush.CenterY, 7);
}

TEST_F(cCustomBrushToolTest, TheSpacingIsAShareOfTheLargerSideWhileItIsOn) {
    cCustomBrushTool* tool = Make();
    cCustomBrushParams& p = tool->brush;
    // The sides are written straight into the parameters without changing the 1 x 1 brush, which
    // shows that the spacing follows Width and Height and not the image. Half of the larger side,
    // 40, is 20; with StepOn at 0 the spacing is 0 whatever StepVal holds.
    p.Width = 40;
    p.Height = 20;
    p.StepVal = 50.0;
    UpdateStep(tool);
    EXPECT_EQ(p.Step, 20.0);
    p.StepOn = 0;
    UpdateStep(tool);
    EXPECT_EQ(p.Step, 0.0);
}

TEST_F(cCustomBrushToolTest, TheLookupsAnswerTheEditedBrushAndOnlyTheFindReachesPastAnotherTool) {
    cTool* airbrush = GetToolOfKind(kToolKindAirbrush);
    ASSERT_NE(airbrush, nullptr);
    cCustomBrushTool* tool = GetCustomBrushTool();
    ASSERT_NE(tool, nullptr);
    ReplaceSourceBrush(tool, StillBrush(6, 4), 1, 0, 0);
    // With another tool in the context, the context lookup answers null, while the find goes on to
    // the registered custom brush tool and returns its brush.
    Context().tool = airbrush;
    EXPECT_EQ(GetContextCustomBrush(&Context()), nullptr);
    EXPECT_EQ(FindCustomBrushImage(&Context()), tool->brush.sourceBrush);
    Context().tool = tool;
    EXPECT_EQ(GetContextCustomBrush(&Context()), tool->brush.sourceBrush);
    // Once an edited brush exists it takes the place of the source brush in every lookup below,
    // whichever tool the context holds.
    tool->brush.editedBrush = StillBrush(3, 3);
    EXPECT_EQ(GetContextCustomBrush(&Context()), tool->brush.editedBrush);
    EXPECT_EQ(FindCustomBrushImage(&Context()), tool->brush.editedBrush);
    Context().tool = airbrush;
    EXPECT_EQ(FindCustomBrushImage(&Context()), tool->brush.editedBrush);
    EXPECT_EQ(CustomBrushGetBrushImage(tool), tool->brush.editedBrush);

    int32_t width = 0, height = 0, x = -1, y = -1;
    tool->brush.CenterX = 2;
    tool->brush.CenterY = 1;
    // The return value is the frame count, 1 for a still brush and 3 for the animated one further
    // down; 0 is left to mean that there is no tool. The size comes from the edited brush and the
    // point from the handle fields.
    EXPECT_EQ(GetCustomBrushInfo(width, height, x, y), 1);
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 3);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 1);
    // The field is a plain pointer, so the old edited brush has to be released by hand before
    // another is assigned over it.
    cCustomBrushImage::Release(tool->brush.editedBrush);
    tool->brush.editedBrush = AnimatedBrush(5, 4, 3);
    EXPECT_EQ(GetCustomBrushInfo(width, height, x, y), 3);
    EXPECT_EQ(width, 5);
    char text[8] = {};
    EXPECT_EQ(CustomBrushInfoText(tool, text, int32_t(sizeof(text))), 1);
    EXPECT_STREQ(text, "3");

    double hx = -1.0, hy = -1.0;
    // Coordinates are cut toward zero, not rounded or floored: 7.9 becomes 7 and -2.5 becomes -2.
    // The call also switches the handle to the free mode, since any other mode would compute the
    // point anew at the next update.
    EXPECT_EQ(SetCustomBrushHandle(7.9, -2.5), tool);
    EXPECT_EQ(tool->brush.Handle, kCustomBrushHandleFree);
    GetCustomBrushHandle(hx, hy);
    EXPECT_EQ(hx, 7.0);
    EXPECT_EQ(hy, -2.0);

    Context().tool = tool;
    SetCustomBrushQuality(&Context(), 2);
    EXPECT_EQ(tool->brush.ResampleQuality, 2);
    Context().tool = airbrush;
    // The quality goes only to a custom brush tool held by the given context. With the airbrush
    // there, the 3 is dropped and the earlier 2 stays, unlike the find above, which reaches past
    // the context.
    SetCustomBrushQuality(&Context(), 3);
    EXPECT_EQ(tool->brush.ResampleQuality, 2);

    cCustomBrushEditParams edit;
    tool->brush.Rotation = 12.5;
    tool->brush.FlipY = 1;
    ASSERT_TRUE(GetCustomBrushEditParams(edit));
    // The edit parameters report the source brush, 6 x 4, even though the edited brush in use is 5
    // x 4.
    EXPECT_EQ(edit.sourceWidth, 6);
    EXPECT_EQ(edit.sourceHeight, 4);
    EXPECT_EQ(edit.Rotation, 12.5);
    EXPECT_EQ(edit.FlipY, 1);
    EXPECT_EQ(edit.ResampleQuality, 2);
}

TEST_F(cCustomBrushToolTest, WithoutAToolTheEntryPointsGiveTheirFailureValues) {
    // Removing the factory before anything has asked for the kind means the registry has no tool
    // to hand out, and every entry point has to cope with that.
    RegisterToolFactory(kToolKindCustomBrush, nullptr);
    int32_t width = 0, height = 0, x = 0, y = 0;
    EXPECT_EQ(GetCustomBrushTool(), nullptr);
    EXPECT_EQ(GetCustomBrushInfo(width, height, x, y), 0);
    EXPECT_EQ(FindCustomBrushImage(&Context()), nullptr);
    EXPECT_EQ(SetCustomBrushHandle(1.0, 1.0), nullptr);
    // The 5.0 values show that the outputs are written even on failure: they must come back as 0,
    // not be left as they were.
    double hx = 5.0, hy = 5.0;
    GetCustomBrushHandle(hx, hy);
    EXPECT_EQ(hx, 0.0);
    EXPECT_EQ(hy, 0.0);
    cCustomBrushEditParams edit;
    EXPECT_FALSE(GetCustomBrushEditParams(edit));
    // A tool of another kind must be ignored here. There is nothing to compare afterwards; the
    // call simply has to return.
    SetCustomBrushStamp(GetToolOfKind(kToolKindAirbrush), kCustomBrushStampMask);
}

TEST_F(cCustomBrushToolTest, TheStampModeChoosesTheDrawingModeLists) {
    cCustomBrushTool* tool = Make();
    // A mask stamp has no drawing modes to offer, so both lists are null for the two mask modes
    // and set for all the others. The image kernel stays set in every mode, so painting code does
    // not find it null after a switch.
    for (int32_t mode = 0; mode < kCustomBrushStampCount; ++mode) {
        SetCustomBrushStamp(tool, mode);
        EXPECT_EQ(tool->brush.Stamp, mode);
        const bool mask = mode == kCustomBrushStampMask || mode == kCustomBrushStampMask2;
        EXPECT_EQ(tool->modeList == nullptr, mask) << mode;
        EXPECT_EQ(tool->modeList2 == nullptr, mask) << mode;
        EXPECT_NE(tool->brush.imageKernel, nullptr);
    }
}

TEST_F(cCustomBrushToolTest, IncreaseAndDecreaseStepTheSizeOrTheAngleByAHalf) {
    cCustomBrushTool* tool = Make();
    Context().tool = tool;
    // The second argument picks what is stepped: 0 the size, 1 the angle. The size stays within 0
    // to 1000000, so 0.2 - 0.5 ends at 0 and 999999.8 + 0.5 at 1000000, while the angle may go
    // below zero.
    CustomBrushIncreaseSize(&Context(), 0);
    EXPECT_EQ(tool->brush.Size, 100.5);
    CustomBrushDecreaseSize(&Context(), 1);
    EXPECT_EQ(tool->brush.Angle, -0.5);
    tool->brush.Size = 0.2;
    CustomBrushDecreaseSize(&Context(), 0);
    EXPECT_EQ(tool->brush.Size, 0.0);
    tool->brush.Size = 999999.8;
    CustomBrushIncreaseSize(&Context(), 0);
    EXPECT_EQ(tool->brush.Size, 1000000.0);
}

TEST_F(cCustomBrushToolTest, TheThumbnailFitsThirtyTwoPixelsAndShowsOnlyTheShapeOfAMaskStamp) {
    cCustomBrushTool* tool = Make();
    // The longer side sets the scale: 64 to 32 halves the brush, so 16 becomes 8. A single colour
    // over the whole brush survives the scaling, which lets the middle pixel be compared exactly.
    ReplaceSourceBrush(tool, StillBrush(64, 16, 0x80804020u), 1, 0, 0);
    cRGBABlock* thumbnail = CustomBrushThumbnail(tool);
    ASSERT_NE(thumbnail, nullptr);
    EXPECT_EQ(thumbnail->Width(), 32);
    EXPECT_EQ(thumbnail->Height(), 8);
    EXPECT_EQ(thumbnail->Row(4)[16], ArgbPixel(0x80804020u));
    // The returned block belongs to the caller. The tool's own thumbnail field is still set after
    // the delete, so it must not be the same block.
    delete thumbnail;
    ASSERT_NE(tool->brush.thumbnail, nullptr);
    // Changing the stamp has to show in the next thumbnail even though the tool already keeps one:
    // the colour turns black and only the alpha, 0x80, remains.
    SetCustomBrushStamp(tool, kCustomBrushStampMask);
    thumbnail = CustomBrushThumbnail(tool);
    ASSERT_NE(thumbnail, nullptr);
    EXPECT_EQ(thumbnail->Row(4)[16], (cRGBAPixel{0, 0, 0, 0x80}));
    delete thumbnail;
}

TEST_F(cCustomBrushToolTest, FreeingATemporaryPresetDeletesItsFiles) {
    cTempFolder folder;
    for (const int32_t mode : {kCustomBrushTempToBrush, kCustomBrushTempDelete}) {
        const std::string preset = folder.Path() + "/preset.ini";
        const std::string image = folder.Path() + "/preset.dip";
        Touch(preset);
        Touch(image);
        // Created directly and not through Make, because the test frees it here and TearDown would
        // free it a second time.
        cCustomBrushTool* tool = static_cast<cCustomBrushTool*>(CreateCustomBrushTool());
        ASSERT_NE(tool, nullptr);
        // This extra reference keeps the brush alive after the tool is gone, so that the moment
        // the picture disappears can be seen: with the tool in the delete mode, or with this last
        // reference in the other.
        cCustomBrushImage* shared = cCustomBrushImage::AddRef(tool->brush.sourceBrush);
        tool->presetPath = strdup(preset.c_str());
        tool->brush.ImageFileName = strdup("preset.dip");
        tool->brush.tempImagePath = strdup(image.c_str());
        tool->brush.tempFileMode = mode;
        tool->Free(tool, kCustomBrushFreeFiles);
        EXPECT_FALSE(FileExists(preset)) << mode;
        // Handed to the brush, the picture goes with the brush's last reference.
        EXPECT_EQ(FileExists(image), mode == kCustomBrushTempToBrush) << mode;
        cCustomBrushImage::Release(shared);
        EXPECT_FALSE(FileExists(image)) << mode;
    }
    // Without the flag the files stay.
    const std::string kept = folder.Path() + "/kept.ini";
    Touch(kept);
    cTool* tool = CreateCustomBrushTool();
    tool->presetPath = strdup(kept.c_str());
    tool->Free(tool, 0);
    EXPECT_TRUE(FileExists(kept));
}

// A settings file on disk: the tool writes its section, the file is closed (saved) and opened again to be read.
class cCustomBrushSettingsTest : public cCustomBrushToolTest {
protected:
    const cWString kSection = cWString(u"tooltype 5-0");

    // Built anew on each call; every helper opens this same file, so what one writes the next one
    // reads.
    cWString Path() const { return MultiByteToWString(mFolder.Path().c_str(), 1) + u"/config.ini"; }

    // Callers wrap this in ASSERT_NO_FATAL_FAILURE, because a failed open returns only from this
    // helper and the test would go on with an old or absent file.
    void Save(cTool* tool) {
        tConfigFileHandle file = OpenConfigFile(Path());
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(tool->SavePreset(tool, file, kSection), 1);
        CloseConfigFile(file);
    }

    int32_t Load(cTool* tool) {
        tConfigFileHandle file = OpenConfigFile(Path());
        const int32_t read = tool->LoadPreset(tool, file, kSection);
        CloseConfigFile(file);
        return read;
    }

    // The key's text in the file as written.
    std::u16string Value(const char16_t* key) {
        tConfigFileHandle file = OpenConfigFile(Path());
        const cWString value = GetConfigFileString(file, kSection, cWString(key), cWString(u"<none>"));
        CloseConfigFile(file);
        return std::u16string(value.View());
    }

    // Meant to run after Save: it replaces one value in the section the tool wrote, which is how
    // the tests bring in text the tool itself would not write.
    void Set(const char16_t* key, const char16_t* value) {
        tConfigFileHandle file = OpenConfigFile(Path());
        SetConfigFileString(file, kSection, cWString(key), cWString(value));
        CloseConfigFile(file);
    }

    void Remove(const char16_t* key) {
        tConfigFileHandle file = OpenConfigFile(Path());
        GetConfigFile(file)->RemoveKey(kSection, cWString(key));
        CloseConfigFile(file);
    }

    cTempFolder mFolder;
};

TEST_F(cCustomBrushSettingsTest, EverySettingComesBackFromTheFileAndTheBrushStays) {
    cCustomBrushTool* tool = Make();
    ReplaceSourceBrush(tool, StillBrush(40, 20), 1, 0, 0);
    // Nearly every field gets a value unlike the factory one, so a setting that is not written or
    // not read shows up as a default in the second tool. Width and Height are 30 x 18 on a 40 x 20
    // brush to show that they are stored on their own and not taken from the image.
    cCustomBrushParams& p = tool->brush;
    p.Opacity = 62.5;
    p.Size = 140.25;
    p.Jitter = 3.5;
    p.Angle = -15.0;
    p.Width = 30;
    p.Height = 18;
    p.Rotation = 90.0;
    p.FlipX = 1;
    p.OrigineX = 12;
    p.OrigineY = -4;
    p.BorderColor = 0xFF10E0F0u;
    p.Dry = 1;
    p.WrapToScreen = 1;
    p.Projection = 1;
    p.Anim = 14;
    p.AnimInvert = 1;
    p.Opaque = 1;
    p.SubPixel = 3;
    p.Handle = kCustomBrushHandleFree;
    p.Optimize = 1;
    p.CenterX = 11;
    p.CenterY = 2;
    p.ConOpacity->SetChannel(kConnectionPressure);
    p.ConSize->SetChannel(-kConnectionTilt);
    p.ConSize->mInverted = 1;
    p.ConAngle->SetChannel(kConnectionAzimuth);
    p.ConJitter->SetChannel(kConnectionRandom);
    p.ConShift->SetChannel(kConnectionSpeed);
    p.ConSmear->SetChannel(kConnectionFade);
    p.Shift = 12.7;
    p.Smear = 33.333333;
    p.StepVal = 25.0;
    p.StepOn = 1;
    p.WetProfile->AddPoint(0.25, 0.75);
    p.OpacityMap_On = 1;
    p.CurrentImage = 2;
    SetCustomBrushStamp(tool, kCustomBrushStampGradient);
    tool->drawingMode = 24;
    ASSERT_NO_FATAL_FAILURE(Save(tool));

    // The text forms.
    EXPECT_EQ(Value(u"Opacity"), u"62.500000");
    EXPECT_EQ(Value(u"Shift"), u"13");
    EXPECT_EQ(Value(u"Smear"), u"33.3333");
    EXPECT_EQ(Value(u"StepVal"), u"25.00");
    EXPECT_EQ(Value(u"BorderColor"), u"16 224 240");
    EXPECT_EQ(Value(u"AnimInvert"), u"1");
    EXPECT_EQ(Value(u"Mode"), u"24");
    EXPECT_EQ(Value(u"ImageFileName"), u"<none>");
    EXPECT_EQ(Value(u"C_SIZE2").substr(0, 4), u"-11;");
    EXPECT_EQ(Value(u"auid").size(), 36u);

    cCustomBrushTool* read = Make();
    cCustomBrushImage* brush = read->brush.sourceBrush;
    ASSERT_EQ(Load(read), 1);
    const cCustomBrushParams& q = read->brush;
    // No picture by name: the brush stays.
    EXPECT_EQ(q.sourceBrush, brush);
    // The identifier is read as well, so the loaded tool takes over the identity of the saved one,
    // whereas a clone gets a new one.
    EXPECT_EQ(read->uid, tool->uid);
    EXPECT_EQ(q.Opacity, 62.5);
    EXPECT_EQ(q.Size, 140.25);
    EXPECT_EQ(q.Jitter, 3.5);
    EXPECT_EQ(q.Angle, -15.0);
    EXPECT_EQ(q.Width, 30);
    EXPECT_EQ(q.Height, 18);
    EXPECT_EQ(q.Rotation, 90.0);
    EXPECT_EQ(q.FlipX, 1);
    EXPECT_EQ(q.OrigineX, 12);
    EXPECT_EQ(q.OrigineY, -4);
    EXPECT_EQ(q.BorderColor, 0xFF10E0F0u);
    EXPECT_EQ(q.Dry, 1);
    EXPECT_EQ(q.WrapToScreen, 1);
    EXPECT_EQ(q.Projection, 1);
    EXPECT_EQ(q.Anim, 14);
    EXPECT_EQ(q.AnimInvert, 1);
    EXPECT_EQ(q.Opaque, 1);
    EXPECT_EQ(q.SubPixel, 3);
    EXPECT_EQ(q.Handle, kCustomBrushHandleFree);
    EXPECT_EQ(q.Optimize, 1);
    EXPECT_EQ(q.CenterX, 11);
    EXPECT_EQ(q.CenterY, 2);
    for (int32_t i = 0; i < 6; ++i) {
        const cConnection* a[6] = {p.ConOpacity, p.ConSize, p.ConAngle, p.ConJitter, p.ConShift, p.ConSmear};
        const cConnection* b[6] = {q.ConOpacity, q.ConSize, q.ConAngle, q.ConJitter, q.ConShift, q.ConSmear};
        EXPECT_EQ(b[i]->mChannel, a[i]->mChannel) << i;
        EXPECT_EQ(b[i]->mInverted, a[i]->mInverted) << i;
        EXPECT_FALSE(b[i]->mCurve.Differs(a[i]->mCurve)) << i;
    }
    EXPECT_EQ(q.Shift, 13.0);
    EXPECT_NEAR(q.Smear, 33.3333, 1e-5);
    EXPECT_EQ(q.StepVal, 25.0);
    // The spacing is derived again from the size read: max(30, 18) x 25 %.
    EXPECT_EQ(q.Step, 7.5);
    EXPECT_EQ(q.Stamp, kCustomBrushStampGradient);
    EXPECT_NE(read->modeList, nullptr);
    EXPECT_EQ(read->drawingMode, 24u);
    // The kernel is not stored; it has to be chosen again from the drawing mode that was read, or
    // the tool would paint with the kernel of its former mode.
    EXPECT_EQ(q.imageKernel, GetToolImageSpanKernel(24));
    EXPECT_EQ(q.OpacityMap_On, 1);
    EXPECT_EQ(q.CurrentImage, 2);
    EXPECT_EQ(q.processedFrameIndex, -1);
    // Everything compared agrees but the brushes (40 x 20 and the new tool's 1 x 1) and the two settings written
    // rounded.
    EXPECT_FALSE(CustomBrushEquals(tool, read));
    // The added reference is for the second tool, so both can release the shared brush on their
    // own. The handle is set again afterwards because placing a brush may move it, and the
    // comparison includes it.
    ReplaceSourceBrush(read, cCustomBrushImage::AddRef(p.sourceBrush), 1, 0, 0);
    read->brush.CenterX = 11;
    read->brush.CenterY = 2;
    EXPECT_FALSE(CustomBrushEquals(tool, read));
    // Putting the unrounded Shift and Smear back removes the last two differences, which shows
    // that nothing else was lost on the way through the file.
    read->brush.Shift = p.Shift;
    read->brush.Smear = p.Smear;
    EXPECT_TRUE(CustomBrushEquals(tool, read));
}

TEST_F(cCustomBrushSettingsTest, AbsentKeysKeepTheirFieldsButTheFlagsAndTheShiftTurnOff) {
    cCustomBrushTool* tool = Make();
    tool->brush.Opacity = 55.0;
    ASSERT_NO_FATAL_FAILURE(Save(tool));
    for (const char16_t* key : {u"WrapToScreen", u"Projection", u"AnimInvert", u"Shift", u"Opacity", u"Anim"})
        Remove(key);
    cCustomBrushTool* read = Make();
    cCustomBrushParams& q = read->brush;
    // The reader starts with values that are neither the factory ones nor the saved ones. A kept
    // field, such as Opacity 20, can then be told apart from the default 100 and the saved 55, and
    // a cleared one from a field that was never touched.
    q.WrapToScreen = q.Projection = q.AnimInvert = 1;
    q.Shift = 40.0;
    q.Opacity = 20.0;
    q.Anim = 9;
    ASSERT_EQ(Load(read), 1);
    EXPECT_EQ(q.WrapToScreen, 0);
    EXPECT_EQ(q.Projection, 0);
    EXPECT_EQ(q.AnimInvert, 0);
    EXPECT_EQ(q.Shift, 0.0);
    EXPECT_EQ(q.Opacity, 20.0);
    EXPECT_EQ(q.Anim, 9);
}

TEST_F(cCustomBrushSettingsTest, ValuesReadBackAsTheirFieldsAllowAndDamagedOnesAreRefused) {
    cCustomBrushTool* tool = Make();
    ASSERT_NO_FATAL_FAILURE(Save(tool));
    struct cCase {
        const char16_t* key;
        const char16_t* value;
        // Every result is read as a double so that one table can hold all the fields; 32-bit
        // integers, colours included, fit in a double exactly and can be compared with EXPECT_EQ.
        std::function<double(const cCustomBrushTool&)> read;
        double want;
    };
    const auto step = [](const cCustomBrushTool& t) { return t.brush.Step; };
    const auto border = [](const cCustomBrushTool& t) { return double(t.brush.BorderColor); };
    // A colour with too few parts is filled with zeros and made opaque, so "7" reads as
    // 0xFF070000. For the spacing, 50 % of 40 is 20 no matter what "Step" says. Animation mode 17
    // is one past the last of the seventeen, so the field keeps the loop mode, 3.
    const cCase cases[] = {
        // "Step" is only informative: the spacing follows StepVal and StepOn (40 x 20 brush, StepVal 50 below).
        {u"Step", u"3.00", step, 20.0},
        {u"StepOn", u"0", step, 0.0},
        {u"BorderColor", u"255 0 128", border, double(0xFFFF0080u)},
        {u"BorderColor", u"300 -5", border, double(0xFFFF0000u)},
        // An empty value counts as absent: the colour stays the A-pen red the tool was made with.
        {u"BorderColor", u"", border, double(0xFFFF0000u)},
        {u"BorderColor", u"7", border, double(0xFF070000u)},
        // Not a number reads as 0.
        {u"Opacity", u"dense", [](const cCustomBrushTool& t) { return t.brush.Opacity; }, 0.0},
        // Out of range: the field keeps its value.
        {u"Opacity", u"250", [](const cCustomBrushTool& t) { return t.brush.Opacity; }, 100.0},
        {u"Width", u"-3", [](const cCustomBrushTool& t) { return double(t.brush.Width); }, 40.0},
        {u"Height", u"99999999", [](const cCustomBrushTool& t) { return double(t.brush.Height); }, 20.0},
        {u"Stamp", u"9", [](const cCustomBrushTool& t) { return double(t.brush.Stamp); }, 0.0},
        {u"Anim", u"17", [](const cCustomBrushTool& t) { return double(t.brush.Anim); }, 3.0},
        {u"Handle", u"-1", [](const cCustomBrushTool& t) { return double(t.brush.Handle); }, 0.0},
        {u"SubPixel", u"4", [](const cCustomBrushTool& t) { return double(t.brush.SubPixel); }, 0.0},
        {u"Size", u"nan", [](const cCustomBrushTool& t) { return t.brush.Size; }, 100.0},
        {u"Smear", u"-1", [](const cCustomBrushTool& t) { return t.brush.Smear; }, 50.0},
        {u"Shift", u"1e9", [](const cCustomBrushTool& t) { return t.brush.Shift; }, 0.0},
        {u"CurrentImage", u"-2", [](const cCustomBrushTool& t) { return double(t.brush.CurrentImage); }, 0.0},
        // An empty curve leaves the curve; a damaged one reads as its channel with the plain ramp.
        {u"C_SIZE2", u"", [](const cCustomBrushTool& t) { return double(t.brush.ConSize->mChannel); }, 0.0},
        {u"C_SIZE2", u"10;x", [](const cCustomBrushTool& t) { return double(t.brush.ConSize->mChannel); }, 10.0},
    };
    for (const cCase& c : cases) {
        // The section is saved again for every row, so a damaged value from one row does not reach
        // the next. The row's own key is written last because it may be one of the three set just
        // before it, such as Width.
        ASSERT_NO_FATAL_FAILURE(Save(tool));
        Set(u"Width", u"40");
        Set(u"Height", u"20");
        Set(u"StepVal", u"50");
        Set(c.key, c.value);
        cCustomBrushTool* read = Make();
        // The reader holds the same 40 x 20 as the file, so a refused Width of -3 or Height of
        // 99999999 leaves these known values in place instead of the 1 x 1 of a new tool.
        read->brush.Width = 40;
        read->brush.Height = 20;
        ASSERT_EQ(Load(read), 1);
        EXPECT_EQ(c.read(*read), c.want) << std::string(cNarrowText(cWString(c.key)).Data()) << " "
                                         << cNarrowText(cWString(c.value)).Data();
    }
}

TEST_F(cCustomBrushSettingsTest, AMaskStampReadFromTheFileDropsTheDrawingModeLists) {
    cCustomBrushTool* tool = Make();
    for (const int32_t stamp : {0, 1, 2, 5, 6}) {
        // The stamp is assigned directly, which leaves the writing tool's lists as they are. Only
        // the tool that loads the file has to bring its lists into line with the stamp: null for 1
        // and 5, set for the rest.
        tool->brush.Stamp = stamp;
        ASSERT_NO_FATAL_FAILURE(Save(tool));
        cCustomBrushTool* read = Make();
        ASSERT_EQ(Load(read), 1);
        const bool mask = stamp == 1 || stamp == 5;
        EXPECT_EQ(read->modeList == nullptr, mask) << stamp;
    }
}

TEST_F(cCustomBrushSettingsTest, APictureNamedByTheSettingsThatCannotBeReadFailsTheLoad) {
    cCustomBrushTool* tool = Make();
    tool->brush.Opacity = 30.0;
    ASSERT_NO_FATAL_FAILURE(Save(tool));
    Set(u"ImageFileName", u"gone.dip");
    cCustomBrushTool* read = Make();
    // The brush file's reader leaves the tool without a brush when the file cannot be read.
    read->LoadFile = [](cTool* t, const char* path, int32_t mode) -> int32_t {
        EXPECT_EQ(path, nullptr);
        EXPECT_EQ(mode, 1);
        cCustomBrushParams& p = static_cast<cCustomBrushTool*>(t)->brush;
        EXPECT_STREQ(p.ImageFileName, "gone.dip");
        cCustomBrushImage::Release(p.sourceBrush);
        p.sourceBrush = nullptr;
        return 0;
    };
    EXPECT_EQ(Load(read), 0);
    // The file says 30, yet the opacity is still the factory 100: when the picture fails, the
    // settings are not applied to the tool.
    EXPECT_EQ(read->brush.Opacity, 100.0);
}

TEST_F(cCustomBrushSettingsTest, APresetFileGivesItsSettingsWithoutBeingWritten) {
    cCustomBrushTool* tool = Make();
    tool->brush.Size = 250.0;
    tool->brush.Anim = 5;
    const cWString ini = MultiByteToWString(mFolder.Path().c_str(), 1) + u"/star.ini";
    {
        tConfigFileHandle file = OpenConfigFile(ini);
        // The name is written by hand because this tool has no picture name and SavePreset stores
        // none for it. The file must be closed before the preset is loaded below, since closing is
        // what saves it.
        SetConfigFileString(file, cWString(kCustomBrushPresetSection), cWString(u"ImageFileName"),
                            cWString(u"star.dip"));
        tool->SavePreset(tool, file, cWString(kCustomBrushPresetSection));
        CloseConfigFile(file);
    }
    const std::string dip = mFolder.Path() + "/star.dip";
    // The picture's path is given, and the settings come from the .ini of the same name beside it.
    // The result is the registry's own tool, made current, not a separate copy.
    cTool* result = CustomBrushFromPresetFile(dip.c_str());
    cCustomBrushTool* current = GetCustomBrushTool();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(result, current);
    EXPECT_EQ(GetCurrentTool(), current);
    EXPECT_EQ(current->brush.Size, 250.0);
    EXPECT_EQ(current->brush.Anim, 5);
    // The preset is opened again from disk to make sure the picture name is still there, so that
    // loading a preset has not changed it.
    tConfigFileHandle file = OpenConfigFile(ini);
    EXPECT_EQ(std::u16string(
                  GetConfigFileString(file, cWString(kCustomBrushPresetSection), cWString(u"ImageFileName"), cWString())
                      .View()),
              u"star.dip");
    CloseConfigFile(file);
}

TEST_F(cCustomBrushToolTest, ResetDefaultsPutsTheFactoryStateBackOnTheBrushItHolds) {
    cCustomBrushTool* tool = Make();
    ReplaceSourceBrush(tool, StillBrush(24, 10), 1, 0, 0);
    // A reference into the tool, so the checks after the reset see the new values through it.
    cCustomBrushParams& p = tool->brush;
    p.Opacity = 10.0;
    p.Size = 10.0;
    p.Width = 3;
    p.FlipX = 1;
    p.Rotation = 45.0;
    p.BorderWidth = 4;
    p.Handle = kCustomBrushHandleTopRight;
    p.WrapToScreen = 1;
    p.Anim = 7;
    p.StepVal = 80.0;
    p.Smear = 1.0;
    p.ConSize->SetChannel(kConnectionPressure);
    p.OpacityMap_On = 1;
    p.editedBrush = StillBrush(5, 5);
    p.CurrentImage = 3;
    SetCustomBrushStamp(tool, kCustomBrushStampMask);
    // Kept only to compare addresses. The reset replaces the map, so this pointer must not be
    // followed afterwards.
    cOpacityMapping* oldMap = p.opacityMap;
    // Static because a lambda without captures can still reach it, and set to 0 explicitly because
    // a static keeps its count if the test is repeated in one process.
    static int32_t sCleared = 0;
    sCleared = 0;
    SetCustomBrushDisplayModeReset([] { ++sCleared; });
    EXPECT_EQ(CustomBrushResetDefaults(tool), 1);
    // Taken out again at once, so that a reset in a later test does not call into this one.
    SetCustomBrushDisplayModeReset(nullptr);
    EXPECT_EQ(sCleared, 1);
    EXPECT_EQ(p.Opacity, 100.0);
    EXPECT_EQ(p.Size, 100.0);
    // Width 3 is replaced by the brush's own 24, and the other values follow from that: the centre
    // handle at 12, 5 and a spacing of 12.5 % of 24, which is 3.
    EXPECT_EQ(p.Width, 24);
    EXPECT_EQ(p.Height, 10);
    EXPECT_EQ(p.FlipX, 0);
    EXPECT_EQ(p.Rotation, 0.0);
    EXPECT_EQ(p.BorderWidth, 0);
    EXPECT_EQ(p.Handle, kCustomBrushHandleCentre);
    EXPECT_EQ(p.CenterX, 12);
    EXPECT_EQ(p.CenterY, 5);
    EXPECT_EQ(p.WrapToScreen, 0);
    EXPECT_EQ(p.Anim, kCustomBrushAnimLoop);
    EXPECT_EQ(p.StepVal, 12.5);
    EXPECT_EQ(p.Step, 3.0);
    EXPECT_EQ(p.Smear, 50.0);
    EXPECT_EQ(p.ConSize->mChannel, kConnectionNone);
    EXPECT_EQ(p.OpacityMap_On, 0);
    EXPECT_NE(p.opacityMap, oldMap);
    EXPECT_EQ(cOpacityMapping::GetCurrent(), p.opacityMap);
    // Here the reset differs from a newly made tool, which starts with a resample quality of 1.
    EXPECT_EQ(p.ResampleQuality, 0);
    EXPECT_EQ(p.editedBrush, nullptr);
    EXPECT_EQ(p.CurrentImage, 0);
    EXPECT_EQ(p.Stamp, kCustomBrushStampColour);
    EXPECT_NE(tool->modeList, nullptr);
}

TEST_F(cCustomBrushToolTest, TheProgramsCustomBrushIsTheToolsBrush) {
    auto* image = new cRGBABlock(8, 6);
    const uint32_t red = 0xFFFF0000u;
    image->Fill(&red);
    // Giving the program an image places it as the brush of the kind 5 tool and makes that tool
    // current in both the registry and the context. The position is kept apart from the handle,
    // which lands on the centre of 8 x 6, at 4, 3.
    ASSERT_TRUE(SetCustomBrushFromImage(image, 30, 40));
    cCustomBrushTool* tool = GetCustomBrushTool();
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(GetCurrentTool(), tool);
    EXPECT_EQ(Context().tool, tool);
    EXPECT_EQ(FindCustomBrushImage(), tool->brush.sourceBrush);
    EXPECT_EQ(GetContextCustomBrush(), tool->brush.sourceBrush);
    EXPECT_EQ(tool->brush.Width, 8);
    EXPECT_EQ(tool->brush.Height, 6);
    int32_t width = 0, height = 0;
    ASSERT_TRUE(GetCustomBrushSize(width, height));
    EXPECT_EQ(width, 8);
    int32_t x = 0, y = 0, hx = 0, hy = 0;
    GetCustomBrushPlacement(x, y, hx, hy);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 40);
    EXPECT_EQ(hx, 4);
    EXPECT_EQ(hy, 3);
    EXPECT_EQ(tool->Clone, CustomBrushClone);
    // Another tool current: the context's brush is none, the program's brush is still the tool's.
    ActivateToolKind(kToolKindAirbrush, kActivateForced);
    EXPECT_EQ(GetContextCustomBrush(), nullptr);
    EXPECT_EQ(FindCustomBrushImage(), tool->brush.sourceBrush);
    // Releasing does not leave the tool without a brush: a 1 x 1 brush takes its place, as in a
    // new tool, so code that reads the source brush still finds one.
    ReleaseCustomBrush();
    ASSERT_NE(tool->brush.sourceBrush, nullptr);
    EXPECT_EQ(tool->brush.sourceBrush->Width(), 1);
}

// The program's configuration set in a temporary folder: the tool store of "config.ini" across two runs.
class CustomBrushToolStore : public ::testing::Test {
protected:
    void SetUp() override {
        WriteTestFile(mBase + "/install/Default Config/config.ini", "[Main]\n");
        std::filesystem::create_directories(mBase + "/root");
        Start();
    }
    void TearDown() override {
        FreeToolKindTools();
        DestroyToolKinds();
        ClearKeptToolPresets();
        SetCustomBrushStoreHooks(nullptr);
        RegisterToolFactory(kToolKindCustomBrush, nullptr);
        cConfigManager::Destroy();
    }
    // Separate from SetUp so that a test can call it again for a second run on the same folders.
    // The folder's files are not touched here, which lets the second run find what the first one
    // saved.
    void Start() {
        cConfigManager* manager = cConfigManager::Get();
        manager->Initialise(PathOf(mBase + "/install"), MultiByteToWString((mBase + "/root").c_str(), 1));
        ASSERT_NE(manager->ConfigFile(), nullptr);
        RegisterCustomBrushTool();
    }

    // Must stay declared before mBase, whose initialiser calls Path() on it; members are
    // initialised in the order of their declaration.
    cTempFolder mFolder;
    const std::string mBase = mFolder.Path();
};

TEST_F(CustomBrushToolStore, TheSettingsComeBackInTheNextRunFromTheirSection) {
    LoadToolSettings();
    cCustomBrushTool* tool = GetCustomBrushTool();
    ASSERT_NE(tool, nullptr);
    tool->brush.Opacity = 42.0;
    tool->brush.Anim = 6;
    // A brush has to be placed first, since until then the tool's Clone returns null and there
    // would be no copy to put in the bin.
    ReplaceSourceBrush(tool, StillBrush(5, 5), 1, 0, 0);
    ASSERT_NE(AddToolCopyToBin(tool), nullptr);
    SaveToolSettings();
    const cWString section(u"tooltype 5-0");
    EXPECT_EQ(std::u16string(GetConfigString(section, cWString(u"Opacity"), cWString()).View()), u"42.000000");
    // The custom brush keeps no bin in the settings.
    EXPECT_FALSE(GetConfigFile(nullptr)->HasSection(cWString(u"tooltype 5-1")));
    // SaveToolSettings puts the values into the configuration, where the checks above read them;
    // this call writes the configuration out for the next run.
    ASSERT_TRUE(SaveConfiguration());
    // Ends the first run in full: tools, kinds, then the manager. The old tool pointer is invalid
    // from here on, which is why it is fetched again after the second load.
    FreeToolKindTools();
    DestroyToolKinds();
    cConfigManager::Destroy();
    ASSERT_NO_FATAL_FAILURE(Start());
    LoadToolSettings();
    tool = GetCustomBrushTool();
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->brush.Opacity, 42.0);
    EXPECT_EQ(tool->brush.Anim, 6);
}

TEST_F(cCustomBrushToolTest, AnimModeNamesCoverTheSeventeenModesOnly) {
    // The valid modes are 0 to 16. The two values tried are the nearest ones outside that range,
    // and each must give an empty name instead of reading past the table.
    EXPECT_TRUE(GetAnimModeName(-1).IsEmpty());
    EXPECT_TRUE(GetAnimModeName(kCustomBrushAnimModeCount).IsEmpty());
}

} // namespace nCustomBrushToolTest
