// The key framer on a real clip: registration and reset, the corners of its projection (default placement, depth at
// the focal distance, a uniform size of ratio 0, alignment on a still path), the picture redrawn at its place,
// motion blur as the mean of its samples, and ".akf" key-frame files imported through the bin menu.
#include "effects/motion/key_framer_filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "document/custom_brush.h"
#include "document/internal/clip_test_support.h"
#include "effects/bins/bin.h"
#include "effects/bins/bin_gui.h"
#include "effects/engines/internal/engine_test_support.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/keys/key_list.h"
#include "effects/manipulators/meta_context.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_group.h"
#include "effects/params/parameter_image_source.h"
#include "effects/params/parameter_integer.h"
#include "effects/params/parameter_point.h"
#include "effects/params/parameter_rotation.h"
#include "effects/stack_panel/filter_catalogue.h"
#include "effects/values/image_source.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "image/rgba_block.h"

namespace {

using nEngineTest::ImagesWithin;
using nFilterStack::cFSFKeyFramer;
using nFilterStack::cKeyFramerCorner;
using nFilterStack::cPathPoint3D;

constexpr int32_t kFramerWidth = 80;
constexpr int32_t kFramerHeight = 60;

class KeyFramerClip : public cClipTest {
protected:
    void SetUp() override {
        OpenDocument(kFramerWidth, kFramerHeight, u"Framed");
        mSource = std::make_unique<cRGBABlock>(kFramerWidth, kFramerHeight);
        nEngineTest::FillRandom(*mSource, 9, true);
    }

    std::unique_ptr<cRGBABlock> Render(cFSFKeyFramer& filter, double time) {
        auto out = std::make_unique<cRGBABlock>(kFramerWidth, kFramerHeight);
        cFilterRenderContext context(kFramerWidth, kFramerHeight, 25.0, 1.0, 0, 0, 10, int32_t(time), 1.0, false);
        filter.SetTime(time);
        filter.Render(mSource.get(), out.get(), context);
        return out;
    }

    static void Corners(cFSFKeyFramer& filter, cKeyFramerCorner (&c)[4], double time = 0) {
        filter.ComputeCorners(time, kFramerWidth, kFramerHeight, 1.0, kFramerWidth, kFramerHeight, 1.0, false, c);
    }

    std::unique_ptr<cRGBABlock> mSource;
};

TEST_F(KeyFramerClip, RegistrationCatalogueAndReset) {
    RegisterBuiltinFilters();
    EXPECT_EQ(RegisteredFilterName(cFSFKeyFramer::StaticClassAUID()), cWString(u"KeyFramer"));
    // The add-filter catalogue's Key Framer item now adds one.
    cFilterStack stack(cWString(u"stack"));
    nFilterStack::cFilter* added = nFilterStack::AddFilterById(stack, 42);
    ASSERT_NE(dynamic_cast<cFSFKeyFramer*>(added), nullptr);
    EXPECT_EQ(added->BinAUID(), cGUID::Parse("32c0ca58-bc40-11d7-9397-00105aafaaab"));
    EXPECT_EQ(added->ParameterCount(), 1) << "one page selector saves the whole tree";

    cFSFKeyFramer filter(nullptr);
    EXPECT_EQ(filter.Position()->Value(), (cPathPoint3D{40, 30, 0, 0}));
    filter.Position()->SetValue(cPathPoint3D{1, 2, 3, 0});
    filter.Position()->SetLockX(true);
    filter.Pivot()->SetValue(cPathPoint3D{4, 5, 6, 0});
    filter.ResetParameter(filter.Pivot(), 0, 0);
    EXPECT_EQ(filter.Pivot()->Value(), cPathPoint3D{});
    filter.Opacity()->SetValue(20);
    filter.Samples()->SetValue(30);
    filter.Reset();
    EXPECT_FALSE(filter.Position()->LockX());
    EXPECT_EQ(filter.Position()->Value(), (cPathPoint3D{40, 30, 0, 0}));
    EXPECT_DOUBLE_EQ(filter.Opacity()->Value(), 100);
    EXPECT_EQ(filter.Samples()->Value(), 8);

    // The pivot, the position's path and the rotation handle on the canvas.
    std::unique_ptr<nFilterStack::cMetaHudContext> hud(filter.CreateHudContext());
    EXPECT_EQ(hud->ObjectCount(), 3);
    EXPECT_EQ(hud->mFlag, 1);
}

TEST_F(KeyFramerClip, CornersOfTheProjection) {
    cFSFKeyFramer filter(nullptr);
    cKeyFramerCorner c[4];
    // Default placement: the picture on its own place (focal 1000, depth 0, so k = 1).
    Corners(filter, c);
    const double expected[4][2] = {{0, 0}, {80, 0}, {80, 60}, {0, 60}};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(c[i].x, expected[i][0], 1e-9) << i;
        EXPECT_NEAR(c[i].y, expected[i][1], 1e-9) << i;
    }
    // Depth -1000 at focal 1000: d = 0 becomes 0.00001, a huge but finite scale.
    filter.Position()->SetValue(cPathPoint3D{40, 30, -1000, 0});
    Corners(filter, c);
    EXPECT_TRUE(std::isfinite(c[0].x));
    EXPECT_NEAR(c[1].x - c[0].x, 80 * 1000 / 0.00001, 1e3);
    filter.Position()->SetValue(cPathPoint3D{40, 30, 0, 0});
    // Uniform size with ratio 0: taken as 0.01, the height 100 times the size.
    filter.SizeMode()->SetValue(1);
    filter.Size()->SetValue(10);
    filter.Ratio()->SetValue(0);
    Corners(filter, c);
    EXPECT_NEAR(c[1].x - c[0].x, 8, 1e-9);
    EXPECT_NEAR(c[3].y - c[0].y, 600, 1e-9);
    filter.SizeMode()->SetValue(0);
    // Align flags on a path that does not move add no rotation.
    for (auto* rotation : {filter.Heading(), filter.Pitch(), filter.Bank()})
        rotation->SetValue(cRotationAlign{0, true});
    Corners(filter, c);
    EXPECT_NEAR(c[2].x, 80, 1e-9);
    EXPECT_NEAR(c[2].y, 60, 1e-9);
    // The custom brush as the picture turns about the brush's handle: a 20 x 10 brush with its handle at its centre
    // (10, 5), placed at the clip's centre.
    auto* brush = new cRGBABlock(20, 10);
    ASSERT_TRUE(SetCustomBrushFromImage(brush));
    filter.Picture()->SetValue(cImageSource(cImageSource::kTypeCustomBrush));
    filter.ComputeCorners(0, 20, 10, 1.0, kFramerWidth, kFramerHeight, 1.0, false, c);
    EXPECT_NEAR(c[0].x, 40 - 10, 1e-9);
    EXPECT_NEAR(c[0].y, 30 - 5, 1e-9);
    ReleaseCustomBrush();
    filter.Picture()->SetValue(cImageSource(cImageSource::kTypeFilterInput));
    // A bank of 90 degrees turns the picture about its centre (the pivot).
    filter.Bank()->SetValue(cRotationAlign{90, false});
    Corners(filter, c);
    EXPECT_NEAR(c[0].x, 40 - 30, 1e-9);
    EXPECT_NEAR(c[0].y, 30 + 40, 1e-9);
}

TEST_F(KeyFramerClip, ThePictureIsRedrawnAtItsPlaceAndBlurredAsTheMeanOfItsSamples) {
    cFSFKeyFramer filter(nullptr);
    EXPECT_TRUE(ImagesWithin(*Render(filter, 0), *mSource, 1));

    // The position moves to the right. Two samples with an amount of 200 percent of a frame: the picture at t and
    // at t - 1 (whole frames, which a render without blur can show), each weighted one half.
    filter.KeyList()->SetTime(0, false);
    filter.Position()->SetValue(cPathPoint3D{40, 30, 0, 0});
    filter.Position()->ToggleKey();
    filter.KeyList()->SetTime(4, false);
    filter.Position()->SetValue(cPathPoint3D{72, 30, 0, 0});
    const auto now = Render(filter, 2);
    const auto before = Render(filter, 1);
    filter.MotionBlur()->SetValue(true);
    filter.Samples()->SetValue(2);
    filter.BlurAmount()->SetValue(200);
    const auto blurred = Render(filter, 2);
    int32_t compared = 0;
    for (int32_t y = 5; y < kFramerHeight - 5; ++y)
        for (int32_t x = 30; x < kFramerWidth; ++x) {
            const cRGBAPixel a = now->At(x, y), b = before->At(x, y), m = blurred->At(x, y);
            EXPECT_NEAR(m.r, (a.r + b.r) / 2.0, 1.5) << x << ", " << y;
            EXPECT_NEAR(m.a, (a.a + b.a) / 2.0, 1.5) << x << ", " << y;
            ++compared;
        }
    EXPECT_GT(compared, 1000);
}

// An ".akf" file as the key framer's bin menu reads it: the "KeyFrames" section of a key list whose tracks carry the
// file's ids. Opacity keys of 0.5 become 50; a track the file lacks leaves the parameter's own keys alone (not scaled
// either).
TEST_F(KeyFramerClip, KeyFrameFilesImportThroughTheBinMenu) {
    cTempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const std::string& base = folder.Path();
    const std::string path = base + "/motion.akf";
    {
        cKeyList* list = CreateKeyList("KeyFrames", "KeyFrames");
        list->CreateTrack(-65557, "Position", kKeyTypePoint, cKeyArgs::Point(0, 0, 0));
        list->CreateTrack(-65556, "Opacity", kKeyTypeReal, cKeyArgs::Real(1));
        list->CreateTrack(-65545, "Width", kKeyTypeReal, cKeyArgs::Real(1));
        for (const auto& key : {std::pair<double, double>{0, 0.5}, {10, 1.0}}) {
            list->SetTime(key.first, false);
            list->SetTrackValue(-65556, cKeyArgs::Real(key.second));
            list->AddKey(-65556);
            list->SetTrackValue(-65557, cKeyArgs::Point(10 + key.first, 20, 0));
            list->AddKey(-65557);
        }
        list->SetTime(3, false);
        list->SetTrackValue(-65545, cKeyArgs::Real(2.0));
        list->AddKey(-65545);
        cConfigFile file(cFilePath(Wide(path)));
        cConfigFile* handle = &file;
        ASSERT_EQ(list->SaveAll(&handle, cWString(u"KeyFrames")), 1);
        ASSERT_EQ(file.Save(), 0);
        cKeyList::Destroy(list);
    }
    cFilterStack stack(cWString(u"stack"));
    auto* filter = new cFSFKeyFramer(&stack);
    stack.AddFilter(filter);
    // The heading and the height have keys of their own, which the file does not touch.
    filter->KeyList()->SetTime(7, false);
    filter->Heading()->SetValue(cRotationAlign{33, false});
    filter->Heading()->ToggleKey();
    filter->Height()->SetValue(80);
    filter->Height()->ToggleKey();
    cBinGUI gui(nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(gui.ImportFromPath(cFilePath(Wide(path)), &stack, filter));
    EXPECT_EQ(filter->Opacity()->KeyCount(), 2);
    EXPECT_DOUBLE_EQ(filter->Opacity()->ValueAt(0), 50);
    EXPECT_DOUBLE_EQ(filter->Opacity()->ValueAt(10), 100);
    EXPECT_DOUBLE_EQ(filter->Width()->ValueAt(3), 200);
    EXPECT_DOUBLE_EQ(filter->Position()->ValueAt(10).x, 20);
    EXPECT_EQ(filter->Heading()->KeyCount(), 1);
    EXPECT_DOUBLE_EQ(filter->Heading()->ValueAt(7).angle, 33);
    EXPECT_EQ(filter->Height()->KeyCount(), 1);
    EXPECT_DOUBLE_EQ(filter->Height()->ValueAt(7), 80) << "not scaled";

    // A file that is not a key-frame list changes nothing, and the user is told.
    static std::vector<std::string> warnings;
    warnings.clear();
    nBase::nUserInteraction::SetWarningHook(
        [](const cWString& message, const cWString&) { warnings.push_back(Narrow(message)); });
    const std::string damaged = base + "/damaged.AKF";
    ASSERT_TRUE(WriteTestFile(damaged, "\x01\x02 not a key list\n[Other]\nKP0_ID=-65556\n"));
    EXPECT_FALSE(gui.ImportFromPath(cFilePath(Wide(damaged)), &stack, filter));
    nBase::nUserInteraction::SetWarningHook(nullptr);
    EXPECT_EQ(warnings.size(), 1u);
    EXPECT_EQ(filter->Opacity()->KeyCount(), 2);
}

} // namespace
