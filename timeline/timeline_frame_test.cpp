// The layer-rows window's frame on the headless screen: the ruler's bookmarks, mark-in and mark-out and current frame,
// the frame field and its wheel, the time-code switch and the strip buttons' states.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "document/document.h"
#include "document/internal/image_store_test_support.h"
#include "document/internal/project_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/shot.h"
#include "foundation/time_code.h"
#include "foundation/user_interaction.h"
#include "gui/button.h"
#include "gui/color_scheme.h"
#include "gui/internal/screen_test_support.h"
#include "gui/interface_scale.h"
#include "gui/requester.h"
#include "image/rgba_block.h"
#include "timeline/timeline_layers.h"
#include "timeline/timeline_view_state.h"

namespace {

namespace nF = nTimelineFrame;

bool gNotesShown = false;

// The frame request as the user answers it: the text offered, and the answer (null: cancelled).
cWString gOffered;
const char16_t* gAnswer = nullptr;
bool AnswerFrame(const cWString&, cWString& value) {
    gOffered = value;
    if (gAnswer == nullptr)
        return false;
    value = cWString(gAnswer);
    return true;
}

class TimelineFrame : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        SetUiScale(1);
        ASSERT_TRUE(mDiskMap.IsOpen());
        mDocument = new cStoryboard(64, 48, 24.0, 1.0, 0, 0, false);
        mDocument->Activate();
        mClip = GetCurrentProject();
        ASSERT_NE(mClip, nullptr);
        ASSERT_NE(mClip->mDrawing, nullptr);
        ASSERT_NE(mClip->mCurrentLayer, nullptr);
        mClip->mCurrentLayer->AddExposures(0, 30);
        mWindow = Window(10, 10, 700, 300, 0xff303030);
        Layers().Build(mClip, mWindow, 301);
        ASSERT_TRUE(Layers().IsAttached());
        // The view unscrolled at zoom 1: frame f covers pixels 40 f .. 40 f + 39 of the ruler.
        cTimelineViewState* view = GetTimelineViewState(mClip);
        ASSERT_NE(view, nullptr);
        view->mZoom = 1.0;
        view->mHorizontalScroll = 0;
    }
    void TearDown() override {
        nBase::nUserInteraction::SetTextHook(nullptr);
        nF::SetStripHooks({});
        SetFrameDisplayMode(0);
        Layers().Detach();
        CloseDocumentsOpenedSince(mDocumentsBefore);
        cRequesterScreenTest::TearDown();
    }
    static cTimelineLayers& Layers() { return GetTimelineLayers(); }
    uint32_t Ruler(int32_t gadget, int32_t x, int32_t y) const {
        const cRGBABlock* image = cAIRequester::GetGadgetImage(mWindow, gadget, false);
        const cRGBAPixel p = image->Pixels()[y * image->Width() + x];
        return uint32_t(p.a) << 24 | uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b;
    }
    // The frame field's text.
    std::u16string Field() const {
        const cAIButton* field = cAIRequester::FindGadget(mWindow, nF::kFrameField);
        return field != nullptr ? std::u16string(field->mLabel.View()) : std::u16string(u"<none>");
    }
    int64_t Send(uint32_t code, int32_t gadget, int32_t value = 0, int32_t buttons = 1) {
        cAIPointerEvent event;
        event.gadget = gadget;
        event.value = value;
        event.buttons = buttons;
        return cTimelineLayers::HandleEvent(mWindow, code, &event);
    }

    const int32_t mDocumentsBefore = CountOpenDocuments();
    cScopedDiskMap mDiskMap;
    cStoryboard* mDocument = nullptr;
    cMultiProject* mClip = nullptr;
    cAIRequester* mWindow = nullptr;
};

TEST_F(TimelineFrame, RulerShowsBookmarksMarksAndTheCurrentFrameInBothRulers) {
    mClip->mMarks.Append(2);
    // Mark-in and mark-out on one frame: mark-in (enabled) takes its left half, mark-out (disabled) its right half.
    mClip->mDrawing->SetMarkInFrame(5);
    mClip->mDrawing->SetMarkInEnabled(true);
    mClip->mDrawing->SetMarkOutFrame(5);
    mClip->mDrawing->SetMarkOutEnabled(false);
    mClip->mCurrentFrame = 8;
    Layers().DrawRuler(8);
    const cRGBABlock* image = cAIRequester::GetGadgetImage(mWindow, nF::kTopRuler, false);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->Height(), 17);
    const int32_t bottom = image->Height() - 1;
    // The bookmark: a bright band along the top, a dim fill below it.
    EXPECT_EQ(Ruler(nF::kTopRuler, 2 * 40 + 30, 1), 0xff4040ffu);
    EXPECT_EQ(Ruler(nF::kTopRuler, 2 * 40 + 30, 6), 0x40101040u);
    EXPECT_EQ(Ruler(nF::kTopRuler, 3 * 40 + 30, 1), 0u);
    EXPECT_EQ(Ruler(nF::kTopRuler, 5 * 40 + 10, bottom), 0xff00ff00u);
    EXPECT_EQ(Ruler(nF::kTopRuler, 5 * 40 + 30, bottom), 0x40400000u);
    EXPECT_EQ(Ruler(nF::kTopRuler, 5 * 40 + 10, 6), 0u);
    // The current frame's column, clear of its label and tick.
    EXPECT_EQ(Ruler(nF::kTopRuler, 8 * 40 + 36, 2), GetSchemeColor(20));
    // Frame 0's full-height line.
    EXPECT_NE(Ruler(nF::kTopRuler, 0, 1), 0u);
    // The lower ruler is the same picture.
    for (int32_t x = 0; x < 400; x += 7)
        for (int32_t y = 0; y <= bottom; ++y)
            ASSERT_EQ(Ruler(nF::kBottomRuler, x, y), Ruler(nF::kTopRuler, x, y)) << x << "," << y;
}

TEST_F(TimelineFrame, FrameFieldWheelAndTimeCodeSwitch) {
    mClip->mCurrentFrame = 4;
    Layers().UpdateFrameField();
    EXPECT_EQ(Field(), u"4");
    // The wheel over the field moves the current frame; below frame 0 it stops at 0.
    EXPECT_EQ(Send(260, nF::kFrameField, 3), 42);
    EXPECT_EQ(mClip->mCurrentFrame, 7);
    EXPECT_EQ(Field(), u"7");
    Send(260, nF::kFrameField, -20);
    EXPECT_EQ(mClip->mCurrentFrame, 0);
    // The switch shows time codes and is selected while it does; again, frames.
    Send(201, nF::kTimeCodeSwitch);
    EXPECT_EQ(GetFrameDisplayMode(), 1);
    EXPECT_TRUE(mWindow->IsGadgetSelected(nF::kTimeCodeSwitch));
    EXPECT_EQ(Field(), std::u16string(FormatFrameMode(0, 24.0, 1).View()));
    Send(201, nF::kTimeCodeSwitch);
    EXPECT_EQ(GetFrameDisplayMode(), 0);
    EXPECT_FALSE(mWindow->IsGadgetSelected(nF::kTimeCodeSwitch));
}

// A release of the field with the second button asks for the frame: as a number, or as a time code while the switch
// shows time codes; both count from the clip's first frame number; a cancelled request changes nothing.
TEST_F(TimelineFrame, TheFrameFieldAsksForTheFrameByNumberOrTimeCode) {
    nBase::nUserInteraction::SetTextHook(AnswerFrame);
    mClip->SetStartFrame(1);
    mClip->mCurrentFrame = 4;
    gAnswer = u"13";
    Send(201, nF::kFrameField, 0, 2);
    EXPECT_EQ(std::u16string(gOffered.View()), u"5");
    EXPECT_EQ(mClip->mCurrentFrame, 12);
    EXPECT_EQ(Field(), u"13");
    gAnswer = nullptr;
    Send(201, nF::kFrameField, 0, 2);
    EXPECT_EQ(mClip->mCurrentFrame, 12);
    // The first button does not ask.
    gOffered = cWString();
    Send(201, nF::kFrameField, 0, 1);
    EXPECT_TRUE(gOffered.IsEmpty());
    SetFrameDisplayMode(1);
    const cWString code = FormatFrameMode(21, 24.0, 1);
    gAnswer = code.Text();
    Send(201, nF::kFrameField, 0, 2);
    EXPECT_EQ(std::u16string(gOffered.View()), std::u16string(FormatFrameMode(13, 24.0, 1).View()));
    EXPECT_EQ(mClip->mCurrentFrame, 20);
}

TEST_F(TimelineFrame, StripButtonsFollowTheStripsAndTheDisplayButtonTheLayerDisplay) {
    nF::cStripHooks hooks;
    hooks.isNotesShown = [] { return gNotesShown; };
    nF::SetStripHooks(hooks);
    gNotesShown = true;
    Layers().UpdateStripButtons();
    EXPECT_TRUE(mWindow->IsGadgetSelected(nF::kNotesButton));
    EXPECT_FALSE(mWindow->IsGadgetSelected(nF::kAudioButton));
    gNotesShown = false;
    Layers().UpdateStripButtons();
    EXPECT_FALSE(mWindow->IsGadgetSelected(nF::kNotesButton));
    mClip->mAllLayersDisplay = 1;
    Layers().UpdateShowAllButton();
    EXPECT_TRUE(mWindow->IsGadgetSelected(nF::kDisplayButton));
    mClip->mAllLayersDisplay = 0;
    Layers().UpdateShowAllButton();
    EXPECT_FALSE(mWindow->IsGadgetSelected(nF::kDisplayButton));
}

} // namespace
