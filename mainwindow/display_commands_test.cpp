/*
 * Runs the display commands as script text against a real document and checks both the answer and
 * the state left behind. The fixture builds a current clip, saves the global display settings and
 * undoes its changes afterwards. Within a test the commands run in sequence, so an expected answer
 * often depends on what the command before it set.
 */
#include "mainwindow/display_commands.h"

#include <gtest/gtest.h>

#include "document/clip_views.h"
#include "document/internal/project_test_support.h"
#include "document/multi_project.h"
#include "gui/input_state.h"
#include "mainwindow/display_options.h"
#include "projectwindow/canvas_drawing.h"
#include "script/command_dispatcher.h"
#include "script/command_table.h"

namespace {

// A real document of 64 x 48 made current, and the command's row filled.
class DisplayCommandsTest : public ::testing::Test {
protected:
    // A failed ASSERT here skips the test body, but TearDown still runs. The current storyboard
    // and document are cleared first so that the new one becomes the current project.
    void SetUp() override {
        ASSERT_TRUE(mDiskMap.IsOpen());
        InstallProjectNeighbours(&mNeighbours);
        SetCurrentStoryboard(nullptr);
        SetActiveDocument(nullptr);
        // The fixture doesn't delete this itself; TearDown closes what was opened since
        // mDocumentsBefore was counted.
        mDocument = new cStoryboard(64, 48, 24.0, 1.0, 0, 0, false);
        mDocument->Activate();
        ASSERT_NE(GetCurrentProject(), nullptr);
        // These two settings live outside the document, so closing it would not bring them back.
        mSavedRatio = GetSubPixelZoomRatio();
        mSavedStencil = GetStencilDisplayColor();
        InstallDisplayCommands();
    }
    // The documents are closed while the neighbours are still installed. The neighbours are
    // dropped last, since the pointer handed out in SetUp refers to a member that dies with the
    // fixture.
    void TearDown() override {
        SetCommandHandler("cv_display", nullptr);
        SetCommandHandler("cv_clear", nullptr);
        SetCommandHandler("cv_background", nullptr);
        SetCommandHandler("cv_ghostline", nullptr);
        StoreSubPixelZoomRatio(mSavedRatio);
        SetStencilDisplayColor(mSavedStencil);
        CloseDocumentsOpenedSince(mDocumentsBefore);
        InstallProjectNeighbours(nullptr);
    }

    // Goes through the dispatcher rather than calling a handler, so the table row and the
    // splitting of the text are tested too.
    static std::string Run(const char16_t* text) { return cNarrowText(RunCommandToString(cWString(text))).Data(); }

    // Member initialisers run before SetUp, so the count excludes the test's own document.
    const int32_t mDocumentsBefore = CountOpenDocuments();
    cScopedDiskMap mDiskMap;
    cProjectNeighbours mNeighbours;
    cStoryboard* mDocument = nullptr;
    // TearDown writes back these starting values if SetUp stops before saving the real ones.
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
    // The bare command before this toggled the display to 0, hence "Current" as the answer.
    EXPECT_EQ(Run(u"cv_display all"), "Current");
    EXPECT_EQ(clip->mAllLayersDisplay, 1);
    EXPECT_EQ(Run(u"cv_display 0"), "All");
    EXPECT_EQ(clip->mAllLayersDisplay, 0);

    // Layer attenuation: the value is clamped to 100 %.
    clip->mAttenuationActive = 0;
    clip->mAttenuation = 0.5;
    // Shows the answer and the new state side by side: 0.5 is reported as 50, while 150 is stored
    // as 1.0.
    EXPECT_EQ(Run(u"cv_display LayerAttenuation on value 150"), "LayerAttenuation off 50");
    EXPECT_EQ(clip->mAttenuationActive, 1);
    EXPECT_DOUBLE_EQ(clip->mAttenuation, 1.0);
    // Without a value part the stored 1.0 stays; just the switch changes.
    EXPECT_EQ(Run(u"cv_display LayerAttenuation toggle"), "LayerAttenuation on 100");
    EXPECT_EQ(clip->mAttenuationActive, 0);

    // The stencil colour: answered un-premultiplied, stored premultiplied; three numbers change nothing.
    SetStencilDisplayColor(0xff0000ff);
    // At alpha 255 the old channels are answered as they are. The new red, 255 at alpha 128, is
    // stored as 0x80.
    EXPECT_EQ(Run(u"cv_display stencilcolor 255 0 0 128"), "0 0 255 255");
    EXPECT_EQ(GetStencilDisplayColor(), 0x80800000u);
    // The stored 0x80 at alpha 128 is answered as 255 again, so the round trip gives back the
    // script's number.
    EXPECT_EQ(Run(u"cv_display stencilcolor 1 2 3"), "255 0 0 128");
    EXPECT_EQ(GetStencilDisplayColor(), 0x80800000u);

    // The stencil: on and off switch it only when it is not so already.
    const bool shown = IsStencilShown();
    // The first command is chosen from the present state, so the test works whether the stencil
    // starts shown or hidden.
    EXPECT_EQ(Run(shown ? u"cv_display stencil off" : u"cv_display stencil on"), shown ? "on" : "off");
    EXPECT_EQ(IsStencilShown(), !shown);
    // The same command a second time: it answers the state now reached and must not switch back.
    EXPECT_EQ(Run(shown ? u"cv_display stencil off" : u"cv_display stencil on"), shown ? "off" : "on");
    EXPECT_EQ(IsStencilShown(), !shown);
}

TEST_F(DisplayCommandsTest, BackgroundAnswersTheOldModeWithTheNewColours) {
    cMultiProject* clip = GetCurrentProject();
    clip->mBackgroundFlags = cMultiProject::kBackgroundPlain;
    clip->mBackgroundColor1 = 0xff102030;
    clip->mBackgroundColor2 = 0xff405060;
    // The rows run in order on one clip, and each starts from what the row before left, so moving
    // or inserting a row changes later answers.
    struct {
        const char16_t* command;
        const char* answer;
        uint32_t mode;
        uint32_t first;
        uint32_t second;
    } const steps[] = {
        // No argument, or an unknown one, answers the state and changes nothing.
        {u"cv_background", "color 16 32 48", cMultiProject::kBackgroundPlain, 0xff102030, 0xff405060},
        {u"cv_background purple", "color 16 32 48", cMultiProject::kBackgroundPlain, 0xff102030, 0xff405060},
        {u"cv_background check 1 2 3 4 5 6", "color 1 2 3", cMultiProject::kBackgroundChecker, 0xff010203, 0xff040506},
        // From check mode: the six values, the first colour as now set.
        {u"cv_background COLOR 255 0 0", "check 255 0 0 4 5 6", cMultiProject::kBackgroundPlain, 0xffff0000,
         0xff040506},
        {u"cv_background none", "color 255 0 0", 0, 0xffff0000, 0xff040506},
        {u"cv_background", "none", 0, 0xffff0000, 0xff040506},
        // Missing numbers count 0.
        {u"cv_background color", "none", cMultiProject::kBackgroundPlain, 0xff000000, 0xff040506},
        {u"cv_background black", "color 0 0 0", 0, 0xff000000, 0xff040506},
    };
    for (const auto& step : steps) {
        // The command is streamed into the message because the row would otherwise not be known on
        // failure.
        EXPECT_EQ(Run(step.command), step.answer) << cNarrowText(step.command).Data();
        EXPECT_EQ(clip->mBackgroundFlags & cMultiProject::kBackgroundModeMask, step.mode);
        EXPECT_EQ(clip->mBackgroundColor1, step.first);
        EXPECT_EQ(clip->mBackgroundColor2, step.second);
    }
    // The last row left no background. The second command sets a checkerboard but still answers
    // "none", the mode from before it.
    EXPECT_EQ(Run(u"[cv_background][cv_background check 9 9 9 8 8 8]"), "[none][none]");
}

// cv_ghostline reaches the current clip's zoom windows with its four numbers; during a screen lock it does nothing.
TEST_F(DisplayCommandsTest, TheGhostLineReachesTheZoomWindowsExceptDuringAScreenLock) {
    // A view on the stack, so it must be detached before the test returns. The checks in between
    // are EXPECTs, which carry on after a failure and let DetachView run.
    cClipView zoom;
    zoom.mKind = cClipView::kKindZoomWindow;
    zoom.mClip = GetCurrentProject();
    AttachView(&zoom, false);
    LockScreenQuietly();
    EXPECT_EQ(Run(u"cv_ghostline 1 10 20 30 40"), "");
    EXPECT_FALSE(zoom.mGhostLineOn);
    UnlockScreenQuietly();
    EXPECT_EQ(Run(u"cv_ghostline 1 10 20.5 30 40"), "");
    EXPECT_TRUE(zoom.mGhostLineOn);
    // Index 1 is the second coordinate; its fraction shows that the coordinates are not cut to
    // integers.
    EXPECT_EQ(zoom.mGhostLine[1], 20.5);
    EXPECT_EQ(zoom.mGhostLine[3], 40);
    // A lone 0 is enough to switch the line off.
    EXPECT_EQ(Run(u"cv_ghostline 0"), "");
    EXPECT_FALSE(zoom.mGhostLineOn);
    DetachView(&zoom, 0);
}

} // namespace
