#include "mainwindow/display_commands.h"

#include <gtest/gtest.h>

#include "document/internal/project_test_support.h"
#include "document/multi_project.h"
#include "mainwindow/display_options.h"
#include "projectwindow/canvas_drawing.h"
#include "script/command_dispatcher.h"
#include "script/command_table.h"

namespace {

// A real document of 64 x 48 made current, and the command's row filled.
class DisplayCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mDiskMap.IsOpen());
        InstallProjectNeighbours(&mNeighbours);
        SetCurrentStoryboard(nullptr);
        SetActiveDocument(nullptr);
        mDocument = new cStoryboard(64, 48, 24.0, 1.0, 0, 0, false);
        mDocument->Activate();
        ASSERT_NE(GetCurrentProject(), nullptr);
        mSavedRatio = GetSubPixelZoomRatio();
        mSavedStencil = GetStencilDisplayColor();
        InstallDisplayCommands();
    }
    void TearDown() override {
        SetCommandHandler("cv_display", nullptr);
        StoreSubPixelZoomRatio(mSavedRatio);
        SetStencilDisplayColor(mSavedStencil);
        CloseDocumentsOpenedSince(mDocumentsBefore);
        InstallProjectNeighbours(nullptr);
    }

    static std::string Run(const char16_t* text) { return cNarrowText(RunCommandToString(cWString(text))).Data(); }

    const int32_t mDocumentsBefore = CountOpenDocuments();
    cScopedDiskMap mDiskMap;
    cProjectNeighbours mNeighbours;
    cStoryboard* mDocument = nullptr;
    double mSavedRatio = 1.5;
    uint32_t mSavedStencil = 0;
};

TEST_F(DisplayCommandsTest, PixelInterpolationSetsTheSubPixelZoomRatio) {
    EXPECT_EQ(Run(u"cv_display PixelInterpolation 2.5"), "");
    EXPECT_DOUBLE_EQ(GetSubPixelZoomRatio(), 2.5);
    // Eleven letters decide, in any case.
    EXPECT_EQ(Run(u"cv_display pixelinterp 0"), "");
    EXPECT_DOUBLE_EQ(GetSubPixelZoomRatio(), 0.0);
}

TEST_F(DisplayCommandsTest, EachFormAnswersTheStateFromBeforeAndSetsTheNewOne) {
    cMultiProject* clip = GetCurrentProject();
    // The layer display: a text without a choice toggles.
    clip->mAllLayersDisplay = 1;
    EXPECT_EQ(Run(u"cv_display"), "All");
    EXPECT_EQ(clip->mAllLayersDisplay, 0);
    EXPECT_EQ(Run(u"cv_display all"), "Current");
    EXPECT_EQ(clip->mAllLayersDisplay, 1);
    EXPECT_EQ(Run(u"cv_display 0"), "All");
    EXPECT_EQ(clip->mAllLayersDisplay, 0);

    // Layer attenuation: the value is clamped to 100 %.
    clip->mAttenuationActive = 0;
    clip->mAttenuation = 0.5;
    EXPECT_EQ(Run(u"cv_display LayerAttenuation on value 150"), "LayerAttenuation off 50");
    EXPECT_EQ(clip->mAttenuationActive, 1);
    EXPECT_DOUBLE_EQ(clip->mAttenuation, 1.0);
    EXPECT_EQ(Run(u"cv_display LayerAttenuation toggle"), "LayerAttenuation on 100");
    EXPECT_EQ(clip->mAttenuationActive, 0);

    // The stencil colour: answered un-premultiplied, stored premultiplied; three numbers change nothing.
    SetStencilDisplayColor(0xff0000ff);
    EXPECT_EQ(Run(u"cv_display stencilcolor 255 0 0 128"), "0 0 255 255");
    EXPECT_EQ(GetStencilDisplayColor(), 0x80800000u);
    EXPECT_EQ(Run(u"cv_display stencilcolor 1 2 3"), "255 0 0 128");
    EXPECT_EQ(GetStencilDisplayColor(), 0x80800000u);

    // The stencil: on and off switch it only when it is not so already.
    const bool shown = IsStencilShown();
    EXPECT_EQ(Run(shown ? u"cv_display stencil off" : u"cv_display stencil on"), shown ? "on" : "off");
    EXPECT_EQ(IsStencilShown(), !shown);
    EXPECT_EQ(Run(shown ? u"cv_display stencil off" : u"cv_display stencil on"), shown ? "off" : "on");
    EXPECT_EQ(IsStencilShown(), !shown);
}

} // namespace
