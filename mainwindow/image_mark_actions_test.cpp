// The image-mark panel as its action rows reach it on the headless screen: open, toggle and close act on the one
// program-wide window; the window lists the displayed colours and sizes itself by them; its buttons mark the current
// image (or the image selection) and the used-colours button lists exactly the colours in use.
#include <gtest/gtest.h>

#include "document/color_groups.h"
#include "document/frame_scope.h"
#include "document/layers/image_marks.h"
#include "document/internal/project_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "gui/interface_scale.h"
#include "gui/internal/screen_test_support.h"
#include "gui/requester.h"
#include "mainwindow/action_table.h"
#include "panels/image_mark_panel.h"

namespace {

namespace nIM = nImageMarkPanel;

class ImageMarkActions : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        ASSERT_TRUE(mDiskMap.IsOpen());
        RebuildActionTable();
        mDocument = new cStoryboard(32, 16, 24.0, 1.0, 0, 0, false);
        mDocument->Activate();
        mClip = GetCurrentProject();
        ASSERT_NE(mClip, nullptr);
        ASSERT_NE(mClip->mColorGroups, nullptr);
        // A sequence layer of frames 0 to 19.
        mLayer = mClip->mCurrentLayer;
        ASSERT_NE(mLayer, nullptr);
        cLayer::MakeAnimation(mLayer);
        ASSERT_EQ(mLayer->mType, cLayer::kTypeSequence);
        ASSERT_TRUE(mLayer->AddExposures(0, 19));
        for (int32_t f = 1; f < 20; ++f)
            mLayer->BreakExposure(f);
        ASSERT_EQ(mLayer->mLastFrame, 19);
    }
    void TearDown() override {
        // The end of the run deletes the window; the next open makes a new panel.
        SaveImageMarkSettings();
        FreeActionTable();
        CloseDocumentsOpenedSince(mDocumentsBefore);
        cRequesterScreenTest::TearDown();
    }
    cAIRequester* Window() const { return GetImageMarkPanel() != nullptr ? GetImageMarkPanel()->GetWindow() : nullptr; }
    // A release of the gadget as the toolkit reports it to the window.
    void Click(int32_t gadget, int32_t modifiers = 0) {
        cAIPointerEvent event;
        event.gadget = gadget;
        event.modifiers = modifiers;
        ASSERT_NE(Window(), nullptr);
        cPanelImageMark::EventCallback(Window(), 201, &event);
    }

    const int32_t mDocumentsBefore = CountOpenDocuments();
    cScopedDiskMap mDiskMap;
    cStoryboard* mDocument = nullptr;
    cMultiProject* mClip = nullptr;
    cLayer* mLayer = nullptr;
};

TEST_F(ImageMarkActions, OpenToggleAndCloseActOnTheOneWindow) {
    RunActionList("OpenImageMarkPanel");
    ASSERT_TRUE(IsImageMarkPanelOpen());
    cAIRequester* window = Window();
    // Colour 1 is displayed by a new panel: its row stands between the two separators.
    EXPECT_TRUE(window->HasGadget(nIM::kAnyField));
    EXPECT_TRUE(window->HasGadget(nIM::kColourField + 1));
    EXPECT_TRUE(window->HasGadget(nIM::kColourAdd + 1));
    EXPECT_FALSE(window->HasGadget(nIM::kColourField + 2));
    EXPECT_TRUE(window->HasGadget(nIM::kUsedColours));
    RunActionList("ToggleImageMarkPanel");
    EXPECT_FALSE(IsImageMarkPanelOpen());
    RunActionList("ToggleImageMarkPanel");
    EXPECT_TRUE(IsImageMarkPanelOpen());
    EXPECT_EQ(Window(), window);
    RunActionList("OpenImageMarkPanel");
    EXPECT_EQ(Window(), window);
    RunActionList("CloseImageMarkPanel");
    EXPECT_FALSE(IsImageMarkPanelOpen());
    RunActionList("CloseImageMarkPanel");
    EXPECT_FALSE(IsImageMarkPanelOpen());
}

TEST_F(ImageMarkActions, ButtonsMarkTheSelectionAndUsedColoursListTheMarksInUse) {
    mClip->mColorGroups->SetImageMarkDisplayed(4, true);
    RunActionList("OpenImageMarkPanel");
    ASSERT_TRUE(IsImageMarkPanelOpen());
    ASSERT_TRUE(Window()->HasGadget(nIM::kColourAdd + 4));
    // Frames 10 to 14 selected on the current layer: the add button of colour 4 marks all five.
    GoToFrame(mLayer, 10, kSelectPlain, false);
    ASSERT_EQ(SelectImageRange(10, 14), 5);
    Click(nIM::kColourAdd + 4);
    for (int32_t f = 8; f <= 16; ++f)
        EXPECT_EQ(mLayer->GetImageMark(f), f >= 10 && f <= 14 ? 4u : 0u) << f;
    SetSelectionKind(0);
    GoToFrame(mLayer, 2, kSelectPlain, false);
    mClip->SetImageMark(mLayer, 2, 9);
    mClip->SetImageMark(mLayer, 3, 2);
    // The next-any-mark button goes from frame 2 to the next marked image.
    Click(nIM::kAnyNext);
    EXPECT_EQ(mClip->mCurrentFrame, 3);
    // Exactly the colours in use get rows, in increasing order, and the window's height follows.
    mClip->mColorGroups->SetImageMarkDisplayed(7, true);
    mClip->SetImageMark(mLayer, 10, 0);
    mClip->SetImageMark(mLayer, 11, 0);
    mClip->SetImageMark(mLayer, 12, 0);
    mClip->SetImageMark(mLayer, 13, 0);
    mClip->SetImageMark(mLayer, 14, 9);
    Click(nIM::kUsedColours);
    for (int32_t g = 1; g <= 12; ++g) {
        EXPECT_EQ(mClip->mColorGroups->IsImageMarkDisplayed(g), g == 2 || g == 9) << g;
        EXPECT_EQ(Window()->HasGadget(nIM::kColourField + g), g == 2 || g == 9) << g;
    }
    // Without marks no colour row is left: the any-mark row, the separators and the options, 53 units high.
    mClip->ClearAllImageMarks(kAnyImageMark);
    Click(nIM::kUsedColours);
    for (int32_t g = 1; g <= 12; ++g)
        EXPECT_FALSE(Window()->HasGadget(nIM::kColourField + g)) << g;
    EXPECT_EQ(Window()->GetInnerRect().height, 53);
}

} // namespace
