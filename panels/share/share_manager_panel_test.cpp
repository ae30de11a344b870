#include "panels/share/share_manager_panel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/localisation.h"
#include "foundation/file_cache.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "gui/button.h"
#include "gui/interface_text.h"
#include "gui/internal/screen_test_support.h"
#include "gui/input_state.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "panels/custom/custom_panel.h"
#include "panels/internal/menu_click_test_support.h"
#include "panels/share/share_rows.h"
#include "share/share_file_jobs.h"
#include "share/share_manager.h"
#include "share/share_user.h"

namespace {

cGUID ManagerPanelId(int32_t n) {
    cGUID id;
    id.bytes[0] = 0x6B;
    id.bytes[15] = uint8_t(n);
    return id;
}

// A listed user at an address of a documentation network; the manager keeps the only reference.
cShareUser* ListUser(int32_t n, const char16_t* name, bool online, bool favourite) {
    auto* user = new cShareUser(ManagerPanelId(n), cWString::Format(u"203.0.113.%d", n), kShareAllowedServices, name,
                                u"");
    user->mOnline = online;
    user->mFavorite = favourite;
    EXPECT_TRUE(cShareManager::Get()->AddUser(user));
    nBase::cRefCountObject::Release(user);
    return user;
}

cShareFileJob* AddReceived(cShareUser& user, double start, int32_t kind) {
    auto* job = new cShareServerServiceSendFile(&user, nullptr, u"scene", kind);
    job->SetStartTime(start);
    user.AddReceiveService(job);
    return job;
}

cShareFileJob* AddSent(cShareUser& user, double start, int32_t kind) {
    auto* job = new cShareClientServiceSendFile(&user, nullptr, u"shot", kind);
    job->SetStartTime(start);
    user.AddSendService(job);
    return job;
}

std::vector<std::string> gManagerPanelWarnings;
void RecordManagerPanelWarning(const cWString& text, const cWString&) {
    gManagerPanelWarnings.push_back(Narrow(text));
}

int32_t RowTop(cAIRequester* row) {
    return row != nullptr ? row->mY : -1;
}

// The rows to click in the next popup menus; the panel's own window is never taken for a menu.
nMenuClickTest::cMenuRowClicks gManagerPanelMenus;

void ClickManagerPanelMenuRow(void*) {
    nMenuClickTest::ClickNextMenuRow(gManagerPanelMenus);
}

class ShareManagerPanel : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        ASSERT_TRUE(InitTextRenderer());
        CreateShareServicesManager();
        mPanel = cPanelShareServicesManager::Current();
        ASSERT_NE(mPanel, nullptr);
        ShowShareServicesManager();
        ASSERT_TRUE(IsShareServicesManagerOpen());
    }
    void TearDown() override {
        DestroyShareServicesManager();
        nBase::cArrayRCA<cShareUser>* users = cShareManager::Get()->SnapshotUsers();
        for (int32_t i = 0; i < users->Count(); ++i)
            static_cast<cShareUser*>(users->Get(i))->PurgeServices(true);
        nBase::cRefCountObject::Release(users);
        cShareManager::Destroy();
        cRequesterScreenTest::TearDown();
    }
    // What the share services reported, as the main loop's turn takes it.
    void Apply() { mPanel->ProcessChanges(); }

    cPanelShareServicesManager* mPanel = nullptr;
};

} // namespace

TEST_F(ShareManagerPanel, RedrawsAreQueuedOncePerUserAndPerJob) {
    const cGUID a = ManagerPanelId(1), b = ManagerPanelId(2), job = ManagerPanelId(9);
    NotifyShareUserChanged(a);
    NotifyShareUserChanged(a);
    NotifyShareUserChanged(b);
    NotifyShareJobChanged(a, job);
    NotifyShareJobChanged(a, job);
    NotifyShareJobChanged(b, job);
    EXPECT_EQ(mPanel->QueuedUserRedraws(), 2u);
    EXPECT_EQ(mPanel->QueuedJobRedraws(), 2u);
    Apply();
    EXPECT_EQ(mPanel->QueuedUserRedraws(), 0u);
    EXPECT_EQ(mPanel->QueuedJobRedraws(), 0u);
}

// Users in two groups, the online-only filter leaving offline users out of both, a collapsed group showing only its
// header; the count of pending offers on a user's row.
TEST_F(ShareManagerPanel, ListsUsersInTheirGroupsWithTheFilterAndTheCollapse) {
    cShareUser* alice = ListUser(1, u"Alice", true, true);
    cShareUser* carol = ListUser(3, u"Carol", false, true);
    cShareUser* bob = ListUser(2, u"Bob", true, false);
    AddReceived(*alice, 10, kShareKindProject);
    AddReceived(*alice, 20, kShareKindClip);
    AddReceived(*alice, 30, kShareKindProject)->SetAccepted();
    Apply();
    ASSERT_NE(alice->mRowWindow, nullptr);
    ASSERT_NE(carol->mRowWindow, nullptr);
    ASSERT_NE(bob->mRowWindow, nullptr);
    const int32_t first = RowTop(alice->mRowWindow);
    EXPECT_EQ(RowTop(carol->mRowWindow), first + UiScale(21)) << "online users first";
    EXPECT_EQ(RowTop(bob->mRowWindow), first + UiScale(21 + 21 + 25)) << "below the other group's header";
    EXPECT_EQ(nShareRows::CountPendingOffers(*alice), 2);
    const cAIButton* count = cAIRequester::FindGadget(alice->mRowWindow, nShareRows::kUserCount);
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(Narrow(count->mLabel), "2");
    EXPECT_EQ(cAIRequester::FindGadget(bob->mRowWindow, nShareRows::kUserCount), nullptr);

    cShareManager::Get()->SetOnlineOnly(true);
    NotifyShareUsersChanged();
    Apply();
    EXPECT_EQ(carol->mRowWindow, nullptr) << "an offline user takes no row";
    EXPECT_EQ(RowTop(bob->mRowWindow), first + UiScale(21 + 25)) << "nor any space";

    // A collapsed group shows only its header: the other group's header moves up below it.
    cShareManager::Get()->SetOnlineOnly(false);
    cAIPointerEvent click;
    click.gadget = cPanelShareServicesManager::kFavouritesIcon;
    click.buttons = 1;
    cAIRequester header;
    cAIRequester::SetUserData(&header, mPanel);
    cPanelShareServicesManager::OnFavouritesHeaderEvent(&header, 201, &click);
    cAIRequester::SetUserData(&header, nullptr);
    EXPECT_TRUE(mPanel->FavouritesCollapsed());
    Apply();
    EXPECT_EQ(alice->mRowWindow, nullptr);
    EXPECT_EQ(carol->mRowWindow, nullptr);
    EXPECT_EQ(RowTop(bob->mRowWindow), first - UiScale(25) + UiScale(25 + 25)) << "right below the two headers";
}

// The job list: the selected users' file jobs, newest first with equal start times in the order met (receive jobs
// before send jobs), and the kind filter of the toolbar.
TEST_F(ShareManagerPanel, ListsTheSelectedUsersJobsNewestFirstAndFiltersThemByKind) {
    cShareUser* alice = ListUser(1, u"Alice", true, false);
    cShareUser* bob = ListUser(2, u"Bob", true, false);
    cShareFileJob* older = AddReceived(*alice, 100, kShareKindProject);
    cShareFileJob* newer = AddReceived(*alice, 200, kShareKindProject);
    cShareFileJob* sameTime = AddSent(*alice, 100, kShareKindClip);
    cShareFileJob* unselected = AddSent(*bob, 300, kShareKindProject);
    alice->mSelected = true;
    NotifyShareJobsChanged();
    Apply();
    ASSERT_NE(newer->mRowWindow, nullptr);
    ASSERT_NE(older->mRowWindow, nullptr);
    ASSERT_NE(sameTime->mRowWindow, nullptr);
    EXPECT_EQ(unselected->mRowWindow, nullptr);
    EXPECT_EQ(RowTop(older->mRowWindow), RowTop(newer->mRowWindow) + UiScale(61));
    EXPECT_EQ(RowTop(sameTime->mRowWindow), RowTop(older->mRowWindow) + UiScale(61));
    // A stored receive job that is not completed has no open button; the sent clip waits for its receiver.
    EXPECT_EQ(cAIRequester::FindGadget(newer->mRowWindow, nShareRows::kJobOpen), nullptr);
    EXPECT_NE(cAIRequester::FindGadget(newer->mRowWindow, nShareRows::kJobAccept), nullptr);
    EXPECT_NE(cAIRequester::FindGadget(newer->mRowWindow, nShareRows::kJobRefuse), nullptr);
    EXPECT_EQ(cAIRequester::FindGadget(newer->mRowWindow, nShareRows::kJobProgress), nullptr);
    EXPECT_NE(cAIRequester::FindGadget(sameTime->mRowWindow, nShareRows::kJobCancel), nullptr);

    cAIPointerEvent toggle;
    toggle.gadget = cPanelShareServicesManager::kClipToggle;
    cPanelShareServicesManager::OnToolbarEvent(mPanel->Toolbar(), 201, &toggle);
    EXPECT_EQ(mPanel->JobFilter(), 5);
    Apply();
    EXPECT_EQ(sameTime->mRowWindow, nullptr) << "clips are no longer listed";
    EXPECT_NE(newer->mRowWindow, nullptr);
}

// A received file is shown under the safe name its document gets; one whose bytes do not open says so, with that
// name, when its row's open button is pressed.
TEST_F(ShareManagerPanel, AReceivedFileShowsItsSafeNameAndADamagedOneIsNamedWhenOpened) {
    cShareUser* alice = ListUser(1, u"Alice", true, false);
    const struct {
        int32_t kind;
        const char16_t* offered;
        const char* shown;
    } cases[] = {{kShareKindProject, u"../../../../tmp/x", "x.crvp"}, {kShareKindClip, u"/etc/take.clip", "take.clip"}};
    gManagerPanelWarnings.clear();
    nBase::nUserInteraction::SetWarningHook(&RecordManagerPanelWarning);
    alice->mSelected = true;
    for (const auto& c : cases) {
        auto* damaged = new cFileCache();
        damaged->Write("not a tag file at all", 21);
        auto* job = new cShareServerServiceSendFile(alice, damaged, c.offered, c.kind);
        job->SetOutcome(true, false, false);
        alice->AddReceiveService(job);
        NotifyShareJobsChanged();
        Apply();
        ASSERT_NE(job->mRowWindow, nullptr);
        const cAIButton* heading = cAIRequester::FindGadget(job->mRowWindow, nShareRows::kJobHeading);
        ASSERT_NE(heading, nullptr);
        const std::string text = Narrow(heading->mLabel);
        EXPECT_NE(text.find(std::string(" : ") + c.shown), std::string::npos) << text;
        EXPECT_EQ(text.find(".."), std::string::npos) << text;
        const size_t before = gManagerPanelWarnings.size();
        gManagerPanelMenus = nMenuClickTest::cMenuRowClicks{mPanel->Window(), mDisplay, {1}, {}};
        const cCallbackFunctor clicks{&ClickManagerPanelMenuRow, nullptr, nullptr};
        AddIdleCallback(clicks, true);
        cAIPointerEvent open;
        open.gadget = nShareRows::kJobOpen;
        job->mRowWindow->SendEvent(201, &open);
        RemoveIdleCallback(clicks);
        ASSERT_EQ(gManagerPanelWarnings.size(), before + 1) << c.shown;
        EXPECT_NE(gManagerPanelWarnings.back().find(c.shown), std::string::npos) << gManagerPanelWarnings.back();
    }
    nBase::nUserInteraction::SetWarningHook(nullptr);
}

// Offers refused for their host's bounds show one line per host above the job rows, its count kept up to date; the
// clear of finished jobs takes the lines away.
TEST_F(ShareManagerPanel, RefusedOffersShowOneLinePerHostAboveTheJobs) {
    cShareUser* alice = ListUser(1, u"Alice", true, false);
    cShareFileJob* job = AddReceived(*alice, 100, kShareKindProject);
    alice->mSelected = true;
    NotifyShareJobsChanged();
    Apply();
    ASSERT_NE(job->mRowWindow, nullptr);
    const int32_t top = RowTop(job->mRowWindow);
    for (int32_t i = 0; i < 500; ++i)
        nShare::NoteRefusedOffer(u"10.9.0.7");
    nShare::NoteRefusedOffer(u"10.9.0.8");
    Apply();
    const auto line = [&](int32_t n) {
        const cAIButton* text = cAIRequester::FindGadget(mPanel->Window(), cPanelShareServicesManager::kRefusedLines + n);
        return text != nullptr ? Narrow(text->mLabel) : std::string("<none>");
    };
    EXPECT_NE(line(0).find("10.9.0.7 (500)"), std::string::npos) << line(0);
    EXPECT_NE(line(1).find("10.9.0.8 (1)"), std::string::npos) << line(1);
    EXPECT_EQ(line(2), "<none>");
    ASSERT_NE(job->mRowWindow, nullptr);
    EXPECT_EQ(RowTop(job->mRowWindow), top + UiScale(2 * cPanelShareServicesManager::kRefusedLineHeight));

    cAIPointerEvent clear;
    clear.gadget = cPanelShareServicesManager::kClearButton;
    cPanelShareServicesManager::OnToolbarEvent(mPanel->Toolbar(), 201, &clear);
    Apply();
    EXPECT_EQ(line(0), "<none>");
}

// The progress line of a job row in each state.
TEST_F(ShareManagerPanel, TheProgressLineNamesTheJobsState) {
    cShareUser* alice = ListUser(1, u"Alice", true, false);
    struct cCase {
        bool accepted, completed, cancelled;
        const char* text;
    };
    SetLocalizedText(nullptr, 74004, "waiting", 0, Wide("waiting"));
    SetLocalizedText(nullptr, 74005, "done", 0, Wide("done"));
    SetLocalizedText(nullptr, 74007, "cancelled", 0, Wide("cancelled"));
    const cCase cases[] = {{false, false, false, "waiting"}, {true, false, false, "0.0%"},
                           {true, false, true, "cancelled"}};
    for (const cCase& c : cases) {
        cShareFileJob* job = AddSent(*alice, 1, kShareKindProject);
        if (c.accepted)
            job->SetAccepted();
        if (c.cancelled)
            job->SetCancelled();
        EXPECT_EQ(Narrow(nShareRows::JobProgressText(*job)), c.text);
    }
    FreeAllLocalizedTextTables();
}

// The wheel over a list moves it 12 pixels a step towards its end, never before its start nor past its end; a list
// shorter than its area does not move.
TEST_F(ShareManagerPanel, TheWheelScrollsEachListWithinItsLength) {
    cShareUser* first = nullptr;
    for (int32_t n = 1; n <= 20; ++n) {
        cShareUser* user = ListUser(n, u"User", true, false);
        if (first == nullptr)
            first = user;
    }
    AddReceived(*first, 10, kShareKindProject);
    first->mSelected = true;
    NotifyShareUsersChanged();
    NotifyShareJobsChanged();
    Apply();
    ASSERT_NE(first->mRowWindow, nullptr);
    const int32_t top = RowTop(first->mRowWindow);
    int32_t total = 0, visible = 0, position = 0;
    mPanel->Window()->GetScrollerValues(cPanelShareServicesManager::kUserScroller, &total, &visible, &position);
    ASSERT_GT(total, visible) << "twenty users do not fit";

    const auto wheel = [&](int32_t gadget, int32_t steps) {
        cAIPointerEvent turn;
        turn.gadget = gadget;
        turn.value = steps;
        return cPanelShareServicesManager::OnEvent(mPanel->Window(), 260, &turn);
    };
    const struct {
        int32_t steps;
        int32_t offset;
    } turns[] = {{-1, 12}, {-2, 36}, {5, 0}, {-100000, total - visible}, {1, total - visible - 12}};
    for (const auto& turn : turns) {
        EXPECT_EQ(wheel(cPanelShareServicesManager::kUserArea, turn.steps), 42);
        EXPECT_EQ(mPanel->UserScroll(), turn.offset) << turn.steps;
        mPanel->Window()->GetScrollerValues(cPanelShareServicesManager::kUserScroller, &total, &visible, &position);
        EXPECT_EQ(position, turn.offset) << "the scroller follows";
        if (first->mRowWindow != nullptr) {
            EXPECT_EQ(RowTop(first->mRowWindow), top - turn.offset);
        }
    }
    EXPECT_EQ(wheel(cPanelShareServicesManager::kJobArea, -3), 42);
    EXPECT_EQ(mPanel->JobScroll(), 0) << "one job fits its area";
}

// Send kind 3 sends a custom panel: the item field lists the panels by name and shows the chosen one.
TEST_F(ShareManagerPanel, WithThePanelKindTheItemFieldChoosesACustomPanelByName) {
    auto* alpha = new cCustomPanel();
    alpha->name = u"Alpha";
    auto* beta = new cCustomPanel();
    beta->name = u"Beta";
    cAIRequester* window = mPanel->Window();
    gManagerPanelMenus = nMenuClickTest::cMenuRowClicks{window, mDisplay, {}, {}};
    const cCallbackFunctor clicks{&ClickManagerPanelMenuRow, nullptr, nullptr};
    AddIdleCallback(clicks, true);
    // Each menu opens at its field with the pointer on it: the kinds (Panel package the third), then the panels.
    const auto pressField = [&](int32_t field, int32_t row) {
        gManagerPanelMenus.rows = {row};
        int32_t x = 0;
        int32_t y = 0;
        ASSERT_EQ(window->GadgetToScreen(field, 20, 8, &x, &y), 1);
        GetInputState().windowX = x;
        GetInputState().windowY = y;
        cAIPointerEvent press;
        press.gadget = field;
        window->SendEvent(200, &press);
    };
    const auto itemText = [&] {
        const cAIButton* item = cAIRequester::FindGadget(window, cPanelShareServicesManager::kProjectField);
        return item != nullptr ? item->mLabel : cWString(u"<none>");
    };
    pressField(cPanelShareServicesManager::kSendKindField, 2);
    EXPECT_EQ(mPanel->SendKind(), 3);
    EXPECT_EQ(itemText(), GetLocalizedText(74026)) << "no panel chosen yet";
    pressField(cPanelShareServicesManager::kProjectField, 1);
    EXPECT_EQ(itemText(), cWString(u"Beta"));
    RemoveIdleCallback(clicks);
    delete alpha;
    delete beta;
}
