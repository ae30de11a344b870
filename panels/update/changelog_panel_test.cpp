/*
 * Opens the panel on a headless display and checks what it shows for two versions. Open does not
 * return until its modal run ends, so the test cannot act on the window itself: an idle callback
 * does so from inside the run, notes the first version, chooses the second, notes that too and
 * sends Escape. Its findings pass through a global record, which the test compares once Open has
 * returned.
 */
#include "panels/update/changelog_panel.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/internal/text_test_support.h"
#include "gui/button.h"
#include "gui/choice_bar.h"
#include "gui/interface_text.h"
#include "gui/internal/screen_test_support.h"
#include "gui/layout_rect.h"
#include "gui/modal_loop.h"
#include "gui/multiline_text.h"
#include "network/testing/stand_in_web_server.h"
#include "panels/update/change_log.h"
#include "platform/display_headless.h"
#include "shell/input_queue.h"

namespace {

// What the panel showed for each version, seen from inside its modal run.
struct cChangelogSeen {
    bool link = false;
    std::string linkLabel;
    std::string text;
    int32_t textTop = 0;
    std::string versions;
};
// Carries the panel and the display to the callback and the findings back. seen[0] is the view of
// the first version, seen[1] the view after the second was chosen.
struct cChangelogWatch {
    cPanelChangelog* panel = nullptr;
    nPlatform::cHeadlessDisplay* display = nullptr;
    // 0 until the panel has been looked at, then 1, so the callback does not repeat its actions
    // while Escape is still on its way.
    int32_t step = 0;
    int32_t ticks = 0;
    cChangelogSeen seen[2];
    int32_t minimumWidth = 0;
    int32_t minimumHeight = 0;
};
cChangelogWatch gChangelogWatch;

cChangelogSeen SeeChangelog(cAIRequester* window) {
    cChangelogSeen seen;
    // Build makes no link gadget for a version without a link, so a null here is a valid finding
    // and leaves link false.
    if (const cAIButton* link = cAIRequester::FindGadget(window, cPanelChangelog::kLinkGadget)) {
        seen.link = true;
        seen.linkLabel = Narrow(link->mLabel);
    }
    if (const cAIGadgetMultiLineText* text = cAIGadgetMultiLineText::Find(window, cPanelChangelog::kEntriesArea))
        seen.text = Narrow(text->GetText());
    cIntRect rect{};
    window->GetGadgetRect(cPanelChangelog::kEntriesArea, &rect);
    seen.textTop = rect.y;
    if (const cAIButton* list = cAIRequester::FindGadget(window, cPanelChangelog::kVersionList);
        list != nullptr && list->mChoice != nullptr) {
        // The versions are joined with a blank after each and a star before the current one:
        // "*11.2.0 11.1.0 " while the first is chosen.
        for (int32_t i = 0; i < list->mChoice->mItems.Count(); ++i)
            seen.versions += (i == list->mChoice->mCurrent ? "*" : "") + Narrow(list->mChoice->mItems[i]) + " ";
    }
    return seen;
}

void WatchChangelog(void*) {
    cChangelogWatch& watch = gChangelogWatch;
    // The callback is registered before there is a panel, so it acts only when the modal window is
    // the watched panel's own.
    cAIRequester* window = FindModalRequester();
    if (window == nullptr || watch.panel == nullptr || window != watch.panel->Window())
        return;
    // A way out if Escape does not close the window: after 20000 passes it is deleted, so Open
    // returns instead of hanging the test.
    if (++watch.ticks > 20000) {
        cAIRequester::Delete(window);
        return;
    }
    if (watch.step == 0) {
        watch.seen[0] = SeeChangelog(window);
        // The second version chosen in the list.
        cAIPointerEvent chosen;
        chosen.gadget = cPanelChangelog::kVersionList;
        chosen.value = 1;
        // The event goes straight to the handler, not through the queue, so the gadgets are
        // already rebuilt when the next line looks at them.
        cPanelChangelog::OnEvent(window, 215, &chosen);
        watch.seen[1] = SeeChangelog(window);
        // Below both minimums; the handler raises the rectangle in place, and the result is kept
        // for the test.
        cAILayoutRect tiny(0, 0, 10, 10, 0);
        cPanelChangelog::OnEvent(window, 107, &tiny);
        watch.minimumWidth = tiny.width;
        watch.minimumHeight = tiny.height;
        // The key press carries the text "\x1b", character 27, which is what the panel's handler
        // compares; the release follows so that the key does not stay down.
        watch.display->PushKey(0xff1b, true, "\x1b");
        watch.display->PushKey(0xff1b, false);
        watch.step = 1;
    }
}

class ChangelogPanel : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        ResetInputQueue();
        mDisplay->UseManualClock(100000);
        ASSERT_TRUE(InitTextRenderer());
        // Reset before the callback is registered, so no step or count carries over from an
        // earlier run. The panel stays null until the test sets it, and the callback does nothing
        // until then.
        gChangelogWatch = cChangelogWatch{};
        gChangelogWatch.display = mDisplay;
        AddIdleCallback(cCallbackFunctor{WatchChangelog, nullptr, nullptr}, true);
    }
    void TearDown() override {
        // Taken off before the base class tears down, because the callback still reaches the
        // display through the global record.
        RemoveIdleCallback(cCallbackFunctor{WatchChangelog, nullptr, nullptr});
        ResetInputQueue();
        cRequesterScreenTest::TearDown();
    }
};

} // namespace

TEST_F(ChangelogPanel, ShowsTheChosenVersionsEntriesUnderItsLinkAndClosesOnEscape) {
    nWebTesting::cStandInWebServer server;
    // The first version has a link, a titled change and a fix with an empty title; the second has
    // neither link nor entries. Together they cover both layouts and the empty underline.
    server.Answer(200, "<root><error code=\"0\"/><update exists=\"1\" version=\"11.2.0\">"
                       "<section version=\"11.2.0\" link=\"https://www.corvana.org/news\">"
                       "<change><title>Fill</title><description>Faster.</description></change>"
                       "<fix><title></title><description>Untitled.</description></fix></section>"
                       "<section version=\"11.1.0\"/></update></root>");
    cChangeLog model;
    ASSERT_EQ(model.Request(), 0);
    ASSERT_EQ(model.Parse(), 0);
    cPanelChangelog panel(&model);
    gChangelogWatch.panel = &panel;
    panel.Open();
    EXPECT_EQ(panel.Window(), nullptr) << "Escape closed the panel";
    // Without this check a callback that did not run would leave the comparisons below working on
    // empty records.
    ASSERT_EQ(gChangelogWatch.step, 1) << "the panel's run was watched";

    const cChangelogSeen& first = gChangelogWatch.seen[0];
    EXPECT_TRUE(first.link);
    EXPECT_EQ(first.linkLabel, "https://www.corvana.org/news");
    EXPECT_EQ(first.text, "Fill\n====\n\nFaster.\n\n\n\n\nUntitled.\n\n")
        << "an empty title gives an empty title line and an empty underline";
    EXPECT_EQ(first.versions, "*11.2.0 11.1.0 ");

    const cChangelogSeen& second = gChangelogWatch.seen[1];
    EXPECT_FALSE(second.link) << "a version without a link has no link gadget";
    EXPECT_EQ(second.text, "");
    // 19 is the link's row and 2 the gap under it, the distance Build moves down when there is a
    // link.
    EXPECT_EQ(second.textTop, first.textTop - UiScale(19 + 2)) << "the text starts one row higher";
    EXPECT_EQ(second.versions, "11.2.0 *11.1.0 ");

    EXPECT_EQ(gChangelogWatch.minimumWidth, UiScale(191));
    EXPECT_EQ(gChangelogWatch.minimumHeight, UiScale(134));
    EXPECT_EQ(panel.Selected(), 1);
    EXPECT_FALSE(IsUpdateNotificationOpen());
}
