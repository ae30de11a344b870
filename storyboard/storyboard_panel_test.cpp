#include "storyboard/storyboard_panel.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/time_code.h"
#include "foundation/user_interaction.h"
#include "gui/multiline_text.h"
#include "storyboard/internal/storyboard_panel_test_support.h"

namespace {

using namespace nStoryboardPanel;

class StoryboardPanelParts : public cStoryboardPanelTest {
protected:
    static std::string ViewKey() {
        return Narrow(cConfigManager::Get()->ConfigFile()->GetString(u"Storyboard", u"CurrentView", u"<absent>"));
    }
    static int32_t ToolboxSerial() { return Toolbox() != nullptr ? Toolbox()->mSerial : 0; }
};

// The view kind lives in "CurrentView" of section "Storyboard": a view button writes it and shows that view; the
// button of the view already shown neither writes the key nor rebuilds the panel.
TEST_F(StoryboardPanelParts, TheViewButtonsWriteTheViewKindAndShowThatView) {
    MakeDocument({2});
    EXPECT_EQ(GetStoryboardViewKind(), 0);
    EXPECT_EQ(ViewKey(), "<absent>");
    ShowPanel();
    EXPECT_EQ(GetCurrentStoryboardView(), GetStoryboardThumbnailsView());
    EXPECT_TRUE(Panel()->IsGadgetSelected(kThumbnailsButton));

    const struct {
        int32_t button;
        int32_t kind;
        cPanelStoryboardView* view;
    } buttons[] = {
        {kColumnButton, 2, GetStoryboardColumnView()},
        {kRowButton, 1, GetStoryboardRowView()},
        {kThumbnailsButton, 0, GetStoryboardThumbnailsView()},
    };
    for (const auto& button : buttons) {
        SCOPED_TRACE(button.kind);
        Release(Panel(), button.button);
        EXPECT_EQ(ViewKey(), std::to_string(button.kind));
        EXPECT_EQ(GetStoryboardViewKind(), button.kind);
        ASSERT_NE(button.view->GetWindow(), nullptr) << "the view is attached to the view area";
        EXPECT_EQ(button.view->GetPanes().Count(), 2);
        EXPECT_TRUE(Panel()->IsGadgetSelected(button.button));
    }

    // The key as another writer left it: the same kind's button leaves it so.
    cConfigManager::Get()->ConfigFile()->SetString(u"Storyboard", u"CurrentView", u"00");
    const int32_t serial = ToolboxSerial();
    Release(Panel(), kThumbnailsButton);
    EXPECT_EQ(ViewKey(), "00");
    EXPECT_EQ(ToolboxSerial(), serial);

    // An unknown kind shows no view; the zoom operations fall back to the thumbnails view.
    SetStoryboardViewKind(7);
    EXPECT_EQ(GetCurrentStoryboardView(), nullptr);
    SetStoryboardViewZoom(0.3);
    EXPECT_DOUBLE_EQ(GetStoryboardThumbnailsView()->GetZoom(), 0.3);
    RefreshStoryboardPanel(true);
    EXPECT_FALSE(Toolbox()->HasGadget(kSplitClip));
    SetStoryboardViewZoom(0.5);
    SetStoryboardViewKind(0);
}

// The lock: a plain click locks and unlocks the document; while locked every tool button and editable field is
// disabled. A right click on an unprotected document asks for a password; cancelled, the document stays unlocked.
TEST_F(StoryboardPanelParts, TheLockDisablesTheToolsAndARightClickAsksForAPassword) {
    cStoryboard* document = MakeDocument({2});
    ShowPanel();
    const int32_t tools[] = {kShotNewBefore, kShotNew,        kShotRemove,       kShotDuplicate, kShotSplit, kShotJoin,
                             kDrawingNewBefore, kDrawingNew, kDrawingRemove, kDrawingDuplicate, kMergeClips};
    for (int32_t id : tools)
        EXPECT_TRUE(Toolbox()->IsGadgetEnabled(id)) << id;
    Release(Panel(), kLockButton);
    EXPECT_TRUE(document->IsLocked());
    EXPECT_TRUE(Panel()->IsGadgetSelected(kLockButton));
    for (int32_t id : tools)
        EXPECT_FALSE(Toolbox()->IsGadgetEnabled(id)) << id;
    for (int32_t id : {kInfoField, kAuthorField, kNotesField})
        EXPECT_FALSE(Toolbox()->IsGadgetEnabled(id)) << id;
    // A disabled button runs nothing.
    const int32_t shots = document->CountShots();
    Release(Toolbox(), kShotNew);
    EXPECT_EQ(document->CountShots(), shots);

    Release(Panel(), kLockButton);
    EXPECT_FALSE(document->IsLocked());
    for (int32_t id : tools)
        EXPECT_TRUE(Toolbox()->IsGadgetEnabled(id)) << id;
    Release(Toolbox(), kShotNew);
    EXPECT_EQ(document->CountShots(), shots + 1) << "the tool button runs its action";

    int32_t asked = 0;
    static int32_t* gAsked = nullptr;
    gAsked = &asked;
    nBase::nUserInteraction::SetTextHook([](const cWString&, cWString&) {
        ++*gAsked;
        return false;
    });
    Release(Panel(), kLockButton, 2);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(document->IsLocked());
    EXPECT_FALSE(document->IsProtected());

    // Given a password, the document is protected and locked, its lock drawn red; the password unlocks it again.
    nBase::nUserInteraction::SetTextHook([](const cWString&, cWString& value) {
        ++*gAsked;
        value = cWString(u"pw");
        return true;
    });
    Release(Panel(), kLockButton, 2);
    EXPECT_TRUE(document->IsProtected());
    EXPECT_TRUE(document->IsLocked());
    EXPECT_EQ(cAIRequester::GetGadgetColor(Panel(), kLockButton), 0xC8FF0000u);
    EXPECT_FALSE(Toolbox()->IsGadgetEnabled(kShotNew));
    Release(Panel(), kLockButton);
    nBase::nUserInteraction::SetTextHook(nullptr);
    EXPECT_EQ(asked, 3);
    EXPECT_FALSE(document->IsProtected());
    EXPECT_FALSE(document->IsLocked());
    EXPECT_TRUE(Toolbox()->IsGadgetEnabled(kShotNew));
}

// The time-code button switches the frame display between plain numbers and time code and shows which is on.
TEST_F(StoryboardPanelParts, TheTimeCodeButtonSwitchesTheFrameDisplay) {
    MakeDocument({1});
    ShowPanel();
    const int32_t before = GetFrameDisplayMode();
    Release(Panel(), kTimeCodeButton);
    EXPECT_EQ(GetFrameDisplayMode(), before == 1 ? 0 : 1);
    EXPECT_EQ(Panel()->IsGadgetSelected(kTimeCodeButton), GetFrameDisplayMode() == 1);
    Release(Panel(), kTimeCodeButton);
    EXPECT_EQ(GetFrameDisplayMode(), before);
    EXPECT_EQ(Panel()->IsGadgetSelected(kTimeCodeButton), before == 1);
}

// The information fields show the document's texts; the end of editing of Information, Author or Notes stores the
// field's text into the document. The title and the dates are read-only.
TEST_F(StoryboardPanelParts, TheInformationFieldsWriteTheDocument) {
    cStoryboard* document = MakeDocument({1});
    document->SetAuthor(cWString(u"Ann"));
    document->SetCreationDate(cWString(u"2026:01:02 03:04:05"));
    ShowPanel();
    EXPECT_EQ(Narrow(cAIRequester::GetGadgetText(Toolbox(), kAuthorField)), "Ann");
    EXPECT_EQ(Narrow(cAIRequester::GetGadgetText(Toolbox(), kCreationDateField)), "2026:01:02 03:04:05");
    EXPECT_EQ(cAIRequester::GetGadgetText(Toolbox(), kTitleField), document->GetTitle());

    cAIRequester::SetStringGadgetText(Toolbox(), kInfoField, cWString(u"A short film"));
    Release(Toolbox(), kInfoField);
    cAIRequester::SetStringGadgetText(Toolbox(), kAuthorField, cWString(u"Bo"));
    Release(Toolbox(), kAuthorField);
    cAIGadgetMultiLineText* notes = cAIGadgetMultiLineText::Find(Toolbox(), kNotesField);
    ASSERT_NE(notes, nullptr);
    notes->SetText(cWString(u"first line\nsecond line"));
    Release(Toolbox(), kNotesField);
    EXPECT_EQ(Narrow(document->GetInfo()), "A short film");
    EXPECT_EQ(Narrow(document->GetAuthor()), "Bo");
    EXPECT_EQ(Narrow(document->GetNotes()), "first line\nsecond line");
}

// Any number of edits between two idle passes rebuild the panel once; a hidden panel is not rebuilt and catches up
// when shown again.
TEST_F(StoryboardPanelParts, ManyEditsBetweenTwoIdlePassesRebuildThePanelOnce) {
    cStoryboard* document = MakeDocument({1});
    ShowPanel();
    int32_t serial = ToolboxSerial();
    for (int32_t i = 0; i < 200; ++i)
        document->NewShot(document->CountShots(), false);
    EXPECT_EQ(ToolboxSerial(), serial) << "nothing is drawn at the edits";
    Idle();
    EXPECT_NE(ToolboxSerial(), serial);
    serial = ToolboxSerial();
    Idle(3);
    EXPECT_EQ(ToolboxSerial(), serial) << "one rebuild only";
    EXPECT_EQ(GetCurrentStoryboardView()->GetPanes().Count(), 201);

    HidePanel();
    RefreshStoryboardPanel(false);
    EXPECT_EQ(RefreshStoryboardPanel(true), 0);
    Idle();
    EXPECT_TRUE(GetStoryboardPanel()->IsRefreshPending()) << "the pending refresh waits for the panel";
    ShowPanel();
    EXPECT_FALSE(GetStoryboardPanel()->IsRefreshPending());
}

// The split-clip button is only in the timeline view's tool column; the merge button is in every view.
TEST_F(StoryboardPanelParts, TheSplitButtonBelongsToTheTimelineView) {
    MakeDocument({2});
    ShowPanel();
    for (int32_t kind : {0, 1, 2, 3}) {
        SCOPED_TRACE(kind);
        SetStoryboardViewKind(kind);
        RefreshStoryboardPanel(true);
        EXPECT_EQ(Toolbox()->HasGadget(kSplitClip), kind == 3);
        EXPECT_TRUE(Toolbox()->HasGadget(kMergeClips));
    }
    SetStoryboardViewKind(0);
}

// A drag step of +50 on the zoom button multiplies the zoom by 1.5; the view keeps it at 1 at most.
TEST_F(StoryboardPanelParts, ZoomButtonStepsScaleTheZoom) {
    MakeDocument({2});
    ShowPanel();
    cPanelStoryboardView* view = GetCurrentStoryboardView();
    view->SetZoom(0.5);
    cAIPointerEvent step;
    step.gadget = kZoomButton;
    step.value = 50;
    Panel()->SendEvent(212, &step);
    EXPECT_DOUBLE_EQ(view->GetZoom(), 0.75);
    Panel()->SendEvent(212, &step);
    EXPECT_DOUBLE_EQ(view->GetZoom(), 1.0);
    ASSERT_NE(view->GetWindow(), nullptr) << "the view area is built anew";
    view->SetZoom(0.5);
}

} // namespace
