/*
 * Shows the share manager window: the users at the right, the jobs of the selected users at the
 * left, a filter toolbar above them and a send area below. Notifications from the share services
 * only set flags or queue identifiers; ProcessManagerChanges, called from the main loop, then
 * rebuilds or redraws the rows. The rows hang on the users and jobs, not on the panel, so they are
 * deleted through those objects. The panel and its window end together, whichever goes first, and
 * gManagerPanel holds the one instance.
 */
#include "panels/share/share_manager_panel.h"

#include <algorithm>
#include <vector>

#include "config/localisation.h"
#include "document/document.h"
#include "document/shot.h"
#include "foundation/file_cache.h"
#include "foundation/tag_file.h"
#include "gui/color_scheme.h"
#include "gui/interface_scale.h"
#include "gui/layout_rect.h"
#include "gui/menu.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "panels/custom/custom_panel.h"
#include "panels/share/share_rows.h"
#include "share/share_file_jobs.h"
#include "share/share_manager.h"
#include "share/share_server.h"
#include "share/share_user.h"

namespace {

constexpr uint32_t kManagerTitle = 74013;
constexpr uint32_t kManagerFlags = 0x101040;
// The two minimum sizes are unscaled; OnEvent puts them through UiScale before comparing them with
// a window rectangle.
constexpr int32_t kManagerMinWidth = 764;
constexpr int32_t kManagerMinHeight = 174;
constexpr int32_t kManagerBackground = 44;
constexpr uint32_t kManagerHeaderFlags = 0x40000E;
constexpr uint32_t kManagerAlignRight = 2;
constexpr uint32_t kManagerWheel = 260;
// Pixels per wheel step.
constexpr int32_t kManagerWheelStep = 12;
constexpr const char16_t* kManagerLayoutPrefix = u"PanelShareServicesManager-";

constexpr uint32_t kManagerTextRefused = 74062;
constexpr uint32_t kManagerTextProject = 74001;
constexpr uint32_t kManagerTextClip = 74002;
constexpr uint32_t kManagerTextPackage = 74003;
constexpr uint32_t kManagerTextFavourites = 74010;
constexpr uint32_t kManagerTextOnlineOnly = 74011;
constexpr uint32_t kManagerTextWritingForPeer = 74014;
constexpr uint32_t kManagerTextShow = 74015;
constexpr uint32_t kManagerTextClearFinished = 74016;
constexpr uint32_t kManagerTextSearch = 74017;
constexpr uint32_t kManagerTextMyName = 74018;
constexpr uint32_t kManagerTextOthers = 74019;
constexpr uint32_t kManagerTextSendLabel = 74020;
constexpr uint32_t kManagerTextItemLabel = 74021;
constexpr uint32_t kManagerTextCurrent = 74022;
constexpr uint32_t kManagerTextFromProject = 74023;
constexpr uint32_t kManagerTextSend = 74024;
constexpr uint32_t kManagerTextNoPanel = 74026;

using tManagerPanel = cPanelShareServicesManager;

// The one panel, or null. The constructor and destructor write it under gManagerPanelLock, and the
// notifications hold that lock for their whole call, so the panel cannot be withdrawn in the
// middle of one.
tManagerPanel* gManagerPanel = nullptr;
std::mutex gManagerPanelLock;
// A null function pointer in here means that nobody is told when the window opens or closes.
cShareManagerPanelHooks gManagerPanelHooks;

const cWString& ManagerText(uint32_t id) {
    return GetLocalizedText(id);
}

// The notifications of the share services reach the panel, when there is one.
class cManagerNotifications : public nShare::cShareNotifications {
public:
    // The notifications touch no window; they leave a mark for ProcessChanges. Locks are taken in
    // the order gManagerPanelLock, then mQueueLock, and code holding mQueueLock must not ask for
    // the other one.
    void UsersChanged() override {
        std::lock_guard<std::mutex> hold(gManagerPanelLock);
        if (gManagerPanel != nullptr)
            gManagerPanel->MarkUsersChanged();
    }
    void JobsChanged() override {
        std::lock_guard<std::mutex> hold(gManagerPanelLock);
        if (gManagerPanel != nullptr)
            gManagerPanel->MarkJobsChanged();
    }
    // The lines of the hosts whose offers were refused stand above the job rows.
    void RefusalsChanged() override { JobsChanged(); }
    // The identifier is queued and not a pointer, since the user may be gone from the list by the
    // time the redraw runs.
    void UserChanged(const cGUID& auid) override {
        std::lock_guard<std::mutex> hold(gManagerPanelLock);
        if (gManagerPanel != nullptr)
            gManagerPanel->QueueUserRedraw(auid);
    }
    void JobChanged(const cGUID& auid, const cGUID& jobId) override {
        std::lock_guard<std::mutex> hold(gManagerPanelLock);
        if (gManagerPanel != nullptr)
            gManagerPanel->QueueJobRedraw(auid, jobId);
    }
};

cManagerNotifications gManagerNotifications;

void ProcessManagerChanges(void*) {
    if (gManagerPanel != nullptr)
        gManagerPanel->ProcessChanges();
}

// Bit 1 lists projects, 2 clips and 4 packages. A filter of 5 therefore lists projects and
// packages but no clips, and 0 lists nothing.
bool ListedByFilter(int32_t filter, int32_t kind) {
    return (kind == kShareKindProject && (filter & 1) != 0) || (kind == kShareKindClip && (filter & 2) != 0) ||
           (kind == kShareKindPackage && (filter & 4) != 0);
}

cStoryboard* OpenDocumentWithId(const cGUID& id) {
    cPointerArray& documents = GetOpenDocuments();
    for (int32_t i = 0; i < documents.Count(); ++i) {
        // The array's element first gets its class type, which dynamic_cast needs; open documents
        // that are not storyboards come out null and are passed over.
        auto* document = dynamic_cast<cStoryboard*>(static_cast<cDocument*>(documents[i]));
        if (document != nullptr && document->GetUniqueId() == id)
            return document;
    }
    return nullptr;
}

// A default-built identifier stands for "nothing chosen": the current project for mChosenProject,
// no panel for mChosenPanel.
bool IsZeroId(const cGUID& id) {
    return id == cGUID();
}

// The first clip of the project with the identifier, or none.
cStoryboard::cDrawing* ClipWithId(const cStoryboard* project, int32_t id) {
    if (project == nullptr)
        return nullptr;
    for (int32_t i = 0; i < project->GetDrawingCount(); ++i)
        if (cStoryboard::cDrawing* clip = project->GetDrawingAt(i); clip != nullptr && int32_t(clip->GetClipId()) == id)
            return clip;
    return nullptr;
}

} // namespace

// Makes the window, publishes the panel, then connects it to the share services and the main loop,
// and builds the contents last. If the window could not be made, the panel still exists and its
// building methods return early.
cPanelShareServicesManager::cPanelShareServicesManager() {
    mUserRedraws.reserve(4096);
    mJobRedraws.reserve(4096);
    mWindow = CreateChildRequesterAt(160, 150, 764, 296, kManagerFlags, ManagerText(kManagerTitle), &tManagerPanel::OnEvent);
    if (mWindow != nullptr) {
        cAIRequester::SetUserData(mWindow, this);
        mWindow->mBackgroundColor = GetSchemeColor(kManagerBackground);
    }
    {
        std::lock_guard<std::mutex> hold(gManagerPanelLock);
        gManagerPanel = this;
    }
    // Installed after gManagerPanel is set, so that a notification arriving from now on finds the
    // panel.
    nShare::InstallNotifications(&gManagerNotifications);
    AddMainLoopCallback(cCallbackFunctor{&ProcessManagerChanges, nullptr, nullptr});
    Build();
}

// Undoes the constructor from the outside in: first no more main loop calls, then no more
// notifications, then the global pointer, and only then the rows and windows that those calls
// would have worked on.
cPanelShareServicesManager::~cPanelShareServicesManager() {
    // The functor carries the same values as the one the constructor added.
    RemoveMainLoopCallback(cCallbackFunctor{&ProcessManagerChanges, nullptr, nullptr});
    nShare::InstallNotifications(nullptr);
    {
        std::lock_guard<std::mutex> hold(gManagerPanelLock);
        if (gManagerPanel == this)
            gManagerPanel = nullptr;
    }
    DeleteChildWindows();
    // The window asks its panel before it goes: the panel stays attached while the window is deleted.
    if (mWindow != nullptr && IsRequesterValid(mWindow)) {
        cAIRequester* window = mWindow;
        // Cleared before the deletion so that OnEvent, called for the dying window, sees a
        // different mWindow and does not delete the panel a second time.
        mWindow = nullptr;
        cAIRequester::Delete(window);
    }
}

// Deletes the headers, the toolbar and the rows of all users and jobs. Build calls it before it
// remakes the gadgets, and the destructor calls it at the end.
void cPanelShareServicesManager::DeleteChildWindows() {
    // The loop goes over the addresses of the members so that each can be set to null. The
    // validity test covers a child that has already gone.
    for (cAIRequester** child : {&mFavouritesHeader, &mOthersHeader, &mToolbar}) {
        if (*child != nullptr && IsRequesterValid(*child))
            cAIRequester::Delete(*child);
        *child = nullptr;
    }
    // The rows of every user and job.
    nBase::cArrayRCA<cShareUser>* users = cShareManager::Get()->SnapshotUsers();
    {
        // The job lists may change on their own, so the lock is held while they are walked.
        nOS::cProcessLockGuard hold(cShareManager::GetLock());
        for (int32_t i = 0; i < users->Count(); ++i) {
            auto* user = static_cast<cShareUser*>(users->Get(i));
            nShareRows::DeleteUserRow(*user);
            for (int32_t j = 0; j < user->CountReceiveServices(); ++j)
                nShareRows::DeleteJobRow(*user->GetReceiveService(j));
            for (int32_t j = 0; j < user->CountSendServices(); ++j)
                nShareRows::DeleteJobRow(*user->GetSendService(j));
        }
    }
    // The snapshot belongs to the caller and must be released on each path.
    nBase::cRefCountObject::Release(users);
}

tManagerPanel* cPanelShareServicesManager::Current() {
    return gManagerPanel;
}

// A flag and not a counter: ten changes before the next main loop call lead to one rebuild.
void cPanelShareServicesManager::MarkUsersChanged() {
    std::lock_guard<std::mutex> hold(mQueueLock);
    mUsersChanged = true;
}

void cPanelShareServicesManager::MarkJobsChanged() {
    std::lock_guard<std::mutex> hold(mQueueLock);
    mJobsChanged = true;
}

void cPanelShareServicesManager::QueueUserRedraw(const cGUID& user) {
    std::lock_guard<std::mutex> hold(mQueueLock);
    // An identifier that is already waiting is not added again, so a burst of changes to one user
    // costs a single redraw.
    if (std::find(mUserRedraws.begin(), mUserRedraws.end(), user) == mUserRedraws.end())
        mUserRedraws.push_back(user);
}

void cPanelShareServicesManager::QueueJobRedraw(const cGUID& user, const cGUID& job) {
    std::lock_guard<std::mutex> hold(mQueueLock);
    // A job is queued with its user, because ProcessJobRedraws first finds the user and then looks
    // through that user's jobs.
    const std::pair<cGUID, cGUID> pair{user, job};
    if (std::find(mJobRedraws.begin(), mJobRedraws.end(), pair) == mJobRedraws.end())
        mJobRedraws.push_back(pair);
}

size_t cPanelShareServicesManager::QueuedUserRedraws() {
    std::lock_guard<std::mutex> hold(mQueueLock);
    return mUserRedraws.size();
}

size_t cPanelShareServicesManager::QueuedJobRedraws() {
    std::lock_guard<std::mutex> hold(mQueueLock);
    return mJobRedraws.size();
}

// Lays out the whole window from its present inner size. It starts from nothing each time, so
// calling it again is fine; the scroll positions, choices and collapsed states live in the panel
// and carry over.
void cPanelShareServicesManager::Build() {
    if (mWindow == nullptr)
        return;
    cAIRequester::BeginUpdate(mWindow);
    // The child windows go before the gadgets, as the rows and headers are attached to the job and
    // user areas.
    DeleteChildWindows();
    cAIRequester::RemoveAllGadgets(mWindow);
    const cIntRect inner = mWindow->GetRect(3);
    const int32_t X = inner.x, Y = inner.y, W = inner.width, H = inner.height;
    const uint32_t background = GetSchemeColor(kManagerBackground);
    mWindow->AddActionButton(kSearchButton, cIntRect{false, X + W - 200, Y, 200, 17}, ManagerText(kManagerTextSearch));
    mWindow->AddTextAligned(kNameLabel, cIntRect{false, X, Y, 100, 17}, ManagerText(kManagerTextMyName), kManagerAlignRight);
    cShareServer* server = GetShareServer();
    // Without a server the name field is empty. At an inner width of 764 the field is 443 wide;
    // the lower limit of 1 here and below keeps sizes positive in a very small window.
    mWindow->AddStringGadget(kNameField, cIntRect{false, X + 103, Y, std::max(W - 218 - 103, 1), 17},
                             server != nullptr ? server->GetLocalName() : cWString());
    mToolbar = mWindow->AddAreaWithCallbacks(kToolbarArea, cIntRect{false, X, Y + 19, std::max(W - 204, 1), 45},
                                             &tManagerPanel::OnToolbarEvent, this);
    if (mToolbar != nullptr) {
        mToolbar->mBackgroundColor = background;
        mToolbar->DrawFrame();
    }
    mWindow->AddArea(kJobArea, cIntRect{false, X, Y + 64, std::max(W - 218, 1), std::max(H - 41 - 64, 1)});
    mWindow->SetGadgetColor(kJobArea, background, 0);
    mWindow->AddScroller(kJobScroller, cIntRect{false, X + W - 217, Y + 64, 14, std::max(H - 41 - 64, 1)}, true, 0,
                         0, 0);
    mWindow->AddArea(kUserArea, cIntRect{false, X + W - 200, Y + 19, 184, std::max(H - 41 - 19, 1)});
    mWindow->SetGadgetColor(kUserArea, background, 0);
    mWindow->AddScroller(kUserScroller, cIntRect{false, X + W - 16, Y + 19, 16, std::max(H - 41 - 19, 1)}, true, 0, 0,
                         0);
    // These come after the areas and scrollers, because the row builders read the areas' geometry
    // and set the scrollers' values.
    BuildToolbar();
    BuildSendArea();
    RebuildUserRows();
    RebuildJobRows();
    cAIRequester::EndUpdate(mWindow);
}

void cPanelShareServicesManager::BuildToolbar() {
    if (mToolbar == nullptr || !IsRequesterValid(mToolbar))
        return;
    cAIRequester::BeginUpdate(mToolbar);
    cAIRequester::RemoveAllGadgets(mToolbar);
    const cIntRect inner = mToolbar->GetRect(3);
    int32_t x = inner.x;
    const int32_t y = inner.y;
    mToolbar->AddTextAligned(kFilterLabel, cIntRect{false, x, y, 100, 17}, ManagerText(kManagerTextShow), kManagerAlignRight);
    x += 103;
    // Each label takes the id after its toggle, so toggle + 1 has to stay free for every entry.
    const struct {
        int32_t toggle;
        int32_t bit;
        uint32_t text;
    } filters[] = {{kProjectToggle, 1, kManagerTextProject}, {kClipToggle, 2, kManagerTextClip}, {kPackageToggle, 4, kManagerTextPackage}};
    for (const auto& filter : filters) {
        mToolbar->AddToggleGadget(filter.toggle, cIntRect{false, x, y, 21, 17}, cWString(),
                                  (mJobFilter & filter.bit) != 0);
        x += 24;
        // The first two filters take 24 + 73 = 97 pixels each; the last label gets whatever width
        // is left in the toolbar.
        const int32_t width = filter.toggle == kPackageToggle ? std::max(inner.x + inner.width - x, 1) : 70;
        mToolbar->AddTextAligned(filter.toggle + 1, cIntRect{false, x, y, width, 17}, ManagerText(filter.text), 0);
        x += width + 3;
    }
    mToolbar->AddActionButton(kClearButton, cIntRect{false, inner.x, y + 19, 100, 17}, ManagerText(kManagerTextClearFinished));
    mToolbar->AddSeparator(kToolbarSeparator, 0, cIntRect{false, inner.x, y + 38, inner.width, 2}, cWString());
    cAIRequester::EndUpdate(mToolbar);
}

// Remakes only the gadgets of the send area, so the choosing methods can call it after a choice
// without disturbing the user and job lists.
void cPanelShareServicesManager::BuildSendArea() {
    if (mWindow == nullptr)
        return;
    cAIRequester::BeginUpdate(mWindow);
    // Taken away by id, one at a time. The clip gadgets are in the list because they may be left
    // from an earlier send kind, though they are added again only for kind 2.
    for (const int32_t id : {kSendSeparator, kSendKindField, kProjectField, kClipField, kSendKindLabel, kProjectLabel,
                             kClipLabel, kSendButton})
        mWindow->RemoveGadgetRange(id, id);
    const cIntRect inner = mWindow->GetRect(3);
    const int32_t X = inner.x, Y = inner.y, W = inner.width, H = inner.height;
    mWindow->AddSeparator(kSendSeparator, 0, cIntRect{false, X, Y + H - 40, W, 2}, cWString());
    mWindow->AddActionButton(kSendButton, cIntRect{false, X + W - 200, Y + H - 36, 200, 36}, ManagerText(kManagerTextSend));
    mWindow->AddTextAligned(kSendKindLabel, cIntRect{false, X, Y + H - 36, 150, 17}, ManagerText(kManagerTextSendLabel), 0);
    const uint32_t kindText = mSendKind == 1 ? kManagerTextProject : mSendKind == 2 ? kManagerTextClip : kManagerTextPackage;
    mWindow->AddValueField(kSendKindField, cIntRect{false, X, Y + H - 36 + 19, 150, 17}, ManagerText(kindText));
    // The space between the kind and the send button, in two halves 3 apart.
    const int32_t left = X + 150 + 3;
    // With X at 0 and an inner width of 764 this is 764 - 200 - 4 - 153 - 3 = 404, or 202 for each
    // half. An odd 405 gives 203 and 202, and the minimum of 2 leaves each half at least 1.
    const int32_t space = std::max(X + W - 200 - 4 - left - 3, 2);
    const int32_t first = space / 2 + space % 2;
    const int32_t second = space / 2;
    const cIntRect labelRect{false, left, Y + H - 36, first, 17};
    const cIntRect fieldRect{false, left, Y + H - 36 + 19, first, 17};
    mWindow->AddTextAligned(kProjectLabel, labelRect, ManagerText(mSendKind == 2 ? kManagerTextFromProject : kManagerTextItemLabel), 0);
    // Kind 3 sends a custom panel and shows its name in the project field, which is why
    // ChooseProject passes that kind on to ChoosePanel.
    if (mSendKind == 3) {
        const cCustomPanel* panel = IsZeroId(mChosenPanel) ? nullptr : FindCustomPanel(mChosenPanel);
        mWindow->AddValueField(kProjectField, fieldRect, panel != nullptr ? panel->name : ManagerText(kManagerTextNoPanel));
    } else if (IsZeroId(mChosenProject)) {
        mWindow->AddValueField(kProjectField, fieldRect, ManagerText(kManagerTextCurrent));
    } else if (cStoryboard* document = OpenDocumentWithId(mChosenProject)) {
        mWindow->AddValueField(kProjectField, fieldRect, document->GetTitle());
    }
    // Only clips need a second field. A chosen clip of -1 means the project's current clip; any
    // other value is a clip identifier and not a position.
    if (mSendKind == 2) {
        const int32_t clipX = left + first + 3;
        mWindow->AddTextAligned(kClipLabel, cIntRect{false, clipX, Y + H - 36, second, 17}, ManagerText(kManagerTextItemLabel), 0);
        const cIntRect clipRect{false, clipX, Y + H - 36 + 19, second, 17};
        if (mChosenClip == -1)
            mWindow->AddValueField(kClipField, clipRect, ManagerText(kManagerTextCurrent));
        else if (const cStoryboard::cDrawing* clip = ClipWithId(SendProject(), mChosenClip))
            mWindow->AddValueField(kClipField, clipRect, clip->GetTitle(false));
    }
    cAIRequester::EndUpdate(mWindow);
}

// Makes the header of one user group at y, given in unscaled units from the window's top. It
// returns the header's rectangle even when no window is made.
cIntRect cPanelShareServicesManager::AddGroupHeader(bool favourites, int32_t y) {
    cIntRect area{};
    const cIntRect units = mWindow->GetRect(3);
    (void)units;
    int32_t ax = 0, ay = 0, aw = 0, ah = 0;
    mWindow->GetGadgetGeometry(kUserArea, &ax, &ay, &aw, &ah, false);
    // The gadget geometry is in scaled pixels while the layout is unscaled. If UiScale doubles, an
    // area at 200 gives 100 here; the minimum of 1 keeps the divisions valid.
    const int32_t scale = std::max(UiScale(1), 1);
    area = cIntRect{false, ax / scale, y, aw / scale, kHeaderHeight};
    cAIRequester*& header = favourites ? mFavouritesHeader : mOthersHeader;
    // A header that would start below the visible part of the area is not made, and its member
    // stays null as RebuildUserRows left it.
    if (UiScale(y) - mUserScroll - ay > ah)
        return area;
    header = CreateChildRequester(cIntRect{false, 0, 0, area.width, kHeaderHeight}, kManagerHeaderFlags, cWString(),
                                  favourites ? &tManagerPanel::OnFavouritesHeaderEvent
                                             : &tManagerPanel::OnOthersHeaderEvent);
    if (header == nullptr)
        return area;
    // Set before the header is attached and opened, since its event method finds the panel through
    // this pointer.
    cAIRequester::SetUserData(header, this);
    header->mBackgroundColor = GetSchemeColor(kManagerBackground);
    cAIRequester::AttachChildRequester(mWindow, kUserArea, header);
    // The position is relative to the user area and in scaled pixels. With doubling, y 130, an
    // area at 200 and a scroll of 20, it is 260 - 200 - 20 = 40.
    cAIRequester::MoveTo(header, 0, UiScale(y) - ay - mUserScroll);
    header->DrawFrame();
    const cIntRect inner = header->GetRect(3);
    const bool collapsed = favourites ? mFavouritesCollapsed : mOthersCollapsed;
    // Each header uses three ids in a row from here: the icon, the title and the separator.
    const int32_t icon = favourites ? kFavouritesIcon : kOthersIcon;
    header->AddText(icon, cIntRect{false, inner.x, 2, 17, 17}, cWString());
    cAIRequester::SetGadgetImage(header, icon,
                                 LoadIconCopy(cWString(collapsed ? u"Collapsed02.dip" : u"Uncollapsed02.dip")), 0);
    header->AddTextAligned(icon + 1, cIntRect{false, inner.x + 17, 2, std::max(inner.width - 17, 1), 17},
                           ManagerText(favourites ? kManagerTextFavourites : kManagerTextOthers), 0);
    header->AddSeparator(icon + 2, 0, cIntRect{false, inner.x, 2 + 17 + 2, inner.width, 2}, cWString());
    header->Open();
    return area;
}

// Makes the user list again from a fresh snapshot: favourites under their header, then the others.
// Scrolling goes through here too, because rows below the visible part have no window yet.
void cPanelShareServicesManager::RebuildUserRows() {
    if (mWindow == nullptr)
        return;
    cAIRequester::BeginUpdate(mWindow);
    for (cAIRequester** header : {&mFavouritesHeader, &mOthersHeader}) {
        if (*header != nullptr && IsRequesterValid(*header))
            cAIRequester::Delete(*header);
        *header = nullptr;
    }
    cShareManager* manager = cShareManager::Get();
    nBase::cArrayRCA<cShareUser>* users = manager->SnapshotUsers();
    SortShareUsers(*users);
    std::vector<cShareUser*> favourites, others;
    for (int32_t i = 0; i < users->Count(); ++i) {
        auto* user = static_cast<cShareUser*>(users->Get(i));
        (user->mFavorite ? favourites : others).push_back(user);
        // Deleted for every user, also for those that a filter or a collapsed group will now hide;
        // otherwise their old rows would stay on screen.
        nShareRows::DeleteUserRow(*user);
    }
    int32_t ax = 0, ay = 0, aw = 0, ah = 0;
    mWindow->GetGadgetGeometry(kUserArea, &ax, &ay, &aw, &ah, false);
    // An area without size gets no rows or headers, and the scroller keeps its values.
    if (aw > 0 && ah > 0) {
        const int32_t scale = std::max(UiScale(1), 1);
        const int32_t top = ay / scale;
        int32_t y = top;
        // Places one group and moves y on. A collapsed group or a hidden offline user takes no
        // height, but a row that is merely below the view still does, so the total stays right for
        // the scroller.
        const auto place = [&](const std::vector<cShareUser*>& group, bool collapsed) {
            if (collapsed)
                return;
            for (cShareUser* user : group) {
                if (manager->IsOnlineOnly() && !user->mOnline)
                    continue;
                const cIntRect row{false, ax / scale, y, aw / scale, nShareRows::kUserRowHeight};
                if (UiScale(y) - mUserScroll - ay <= ah) {
                    nShareRows::CreateUserRow(*user, mWindow, kUserArea, row);
                    nShareRows::DrawUserRow(*user);
                    nShareRows::MoveUserRow(*user, 0, -mUserScroll);
                }
                y += nShareRows::kUserRowHeight;
            }
        };
        AddGroupHeader(true, y);
        y += kHeaderHeight;
        place(favourites, mFavouritesCollapsed);
        AddGroupHeader(false, y);
        y += kHeaderHeight;
        place(others, mOthersCollapsed);
        const int32_t total = UiScale(y - top);
        // A content height of 500 in an area of 300 allows 0 to 200; a list shorter than the area
        // is held at 0.
        mUserScroll = std::clamp(mUserScroll, 0, std::max(total - ah, 0));
        mWindow->SetScrollerValues(kUserScroller, total, ah, mUserScroll);
    }
    nBase::cRefCountObject::Release(users);
    cAIRequester::EndUpdate(mWindow);
}

// Makes the job list of the selected users again: refused hosts first, then the jobs that pass the
// filter, newest at the top. The old rows are deleted on the way.
void cPanelShareServicesManager::RebuildJobRows() {
    if (mWindow == nullptr)
        return;
    cAIRequester::BeginUpdate(mWindow);
    cShareManager* manager = cShareManager::Get();
    nBase::cArrayRCA<cShareUser>* selected = manager->GetSelectedUsers();
    std::vector<cShareFileJob*> jobs;
    // Held while the rows are made: a job that ends by itself leaves the lists under the lock.
    nOS::cProcessLockGuard hold(cShareManager::GetLock());
    {
        for (int32_t i = 0; i < selected->Count(); ++i) {
            auto* user = static_cast<cShareUser*>(selected->Get(i));
            // The row is deleted before the filter is asked, so a job that is now filtered out
            // loses its row as well.
            const auto meet = [&](cShareFileJob* job) {
                nShareRows::DeleteJobRow(*job);
                if (!ListedByFilter(mJobFilter, job->GetKind()))
                    return;
                // Newest first; equal start times keep the order in which they were met.
                auto at = std::find_if(jobs.begin(), jobs.end(), [&](const cShareFileJob* other) {
                    return other->GetStartTime() < job->GetStartTime();
                });
                // Inserted before the first older job. Start times met as 5, 9, 5 end up as 9, 5,
                // 5, with the two equal ones in the order they were met.
                jobs.insert(at, job);
            };
            for (int32_t j = 0; j < user->CountReceiveServices(); ++j)
                meet(user->GetReceiveService(j));
            for (int32_t j = 0; j < user->CountSendServices(); ++j)
                meet(user->GetSendService(j));
        }
    }
    int32_t ax = 0, ay = 0, aw = 0, ah = 0;
    mWindow->GetGadgetGeometry(kJobArea, &ax, &ay, &aw, &ah, false);
    // One line per host whose offers were refused for its bounds, with the count so far, above the rows.
    mWindow->RemoveGadgetRange(kRefusedLines, kRefusedLines + nShare::kMostRefusedHosts - 1);
    // Each host's line takes the next id from kRefusedLines on. The range removed above covers
    // kMostRefusedHosts ids, so a longer list would leave lines standing at the next rebuild.
    const std::vector<nShare::cRefusedHost> refused = nShare::RefusedOfferHosts();
    if (aw > 0 && ah > 0) {
        const int32_t scale = std::max(UiScale(1), 1);
        for (size_t i = 0; i < refused.size(); ++i)
            mWindow->AddTextAligned(kRefusedLines + int32_t(i),
                                    cIntRect{false, ax / scale, ay / scale + int32_t(i) * kRefusedLineHeight,
                                             aw / scale, kRefusedLineHeight},
                                    ManagerText(kManagerTextRefused) + u" " + refused[i].address +
                                        cWString::Format(u" (%d)", refused[i].count),
                                    0);
        const int32_t lines = UiScale(int32_t(refused.size()) * kRefusedLineHeight);
        // The jobs get what the lines leave over. If the lines take 40 pixels, an area at 64 with
        // a height of 69 becomes one at 104 with 29.
        ay += lines;
        ah = std::max(ah - lines, 1);
    }
    if (aw > 0 && ah > 0) {
        const int32_t scale = std::max(UiScale(1), 1);
        const int32_t total = UiScale(int32_t(jobs.size()) * nShareRows::kJobRowHeight);
        mJobScroll = std::clamp(mJobScroll, 0, std::max(total - ah, 0));
        mWindow->SetScrollerValues(kJobScroller, total, ah, mJobScroll);
        int32_t y = ay / scale;
        for (cShareFileJob* job : jobs) {
            const cIntRect row{false, ax / scale, y, aw / scale, nShareRows::kJobRowHeight};
            const int32_t top = UiScale(y) - ay, bottom = top + UiScale(nShareRows::kJobRowHeight);
            // Only rows that touch the view get a window. With rows of 40, a scroll of 100 and a
            // height of 80, rows 2 to 4 are made, while row 1 ends above the view and row 5 starts
            // below it.
            if (bottom - mJobScroll >= 0 && top - mJobScroll <= ah) {
                nShareRows::CreateJobRow(*job, mWindow, kJobArea, row);
                nShareRows::DrawJobRow(*job);
                nShareRows::MoveJobRow(*job, 0, -mJobScroll);
            }
            // Advanced for rows without a window too, so that each row's place depends on its
            // index alone.
            y += nShareRows::kJobRowHeight;
        }
    }
    nBase::cRefCountObject::Release(selected);
    cAIRequester::EndUpdate(mWindow);
}

// Redraws the queued users in place, without a new layout. An identifier that matches no user in
// the snapshot is dropped.
void cPanelShareServicesManager::ProcessUserRedraws() {
    std::vector<cGUID> queued;
    {
        std::lock_guard<std::mutex> hold(mQueueLock);
        // Swapped out so that the lock is free while drawing; identifiers that arrive meanwhile
        // wait in the emptied queue for the next call.
        queued.swap(mUserRedraws);
    }
    cShareManager* manager = cShareManager::Get();
    nBase::cArrayRCA<cShareUser>* users = manager->SnapshotUsers();
    for (const cGUID& id : queued)
        for (int32_t i = 0; i < users->Count(); ++i) {
            auto* user = static_cast<cShareUser*>(users->Get(i));
            if (user->mAUID == id && (!manager->IsOnlineOnly() || user->mOnline))
                nShareRows::DrawUserRow(*user);
        }
    nBase::cRefCountObject::Release(users);
}

// Redraws the queued jobs of selected users. Those of other users are dropped, as their jobs are
// not in the list.
void cPanelShareServicesManager::ProcessJobRedraws() {
    std::vector<std::pair<cGUID, cGUID>> queued;
    {
        std::lock_guard<std::mutex> hold(mQueueLock);
        queued.swap(mJobRedraws);
    }
    nBase::cArrayRCA<cShareUser>* selected = cShareManager::Get()->GetSelectedUsers();
    {
        // Keeps the jobs in their lists between the search and the drawing, since a job that ends
        // by itself leaves them under this lock.
        nOS::cProcessLockGuard hold(cShareManager::GetLock());
        for (const auto& [userId, jobId] : queued)
            for (int32_t i = 0; i < selected->Count(); ++i) {
                auto* user = static_cast<cShareUser*>(selected->Get(i));
                if (user->mAUID != userId)
                    continue;
                for (int32_t j = 0; j < user->CountReceiveServices(); ++j)
                    if (user->GetReceiveService(j)->GetId() == jobId)
                        nShareRows::DrawJobRow(*user->GetReceiveService(j));
                for (int32_t j = 0; j < user->CountSendServices(); ++j)
                    if (user->GetSendService(j)->GetId() == jobId)
                        nShareRows::DrawJobRow(*user->GetSendService(j));
            }
    }
    nBase::cRefCountObject::Release(selected);
}

// The main loop's entry to the window work. While the window is closed nothing is taken from the
// queues, so marks made then are still there when it opens.
void cPanelShareServicesManager::ProcessChanges() {
    if (mWindow == nullptr || !mWindow->mOpen)
        return;
    bool users = false, jobs = false, userRedraws = false, jobRedraws = false;
    {
        std::lock_guard<std::mutex> hold(mQueueLock);
        users = mUsersChanged;
        jobs = mJobsChanged;
        // Cleared under the lock and before the rebuild, so a change reported during the rebuild
        // sets the flag again and is handled in the next call.
        mUsersChanged = mJobsChanged = false;
        userRedraws = !mUserRedraws.empty();
        jobRedraws = !mJobRedraws.empty();
    }
    // Rebuilds come before single redraws, so that a redraw finds the rows as they now are. No
    // queue lock is held from here on; the methods take it themselves.
    if (users)
        RebuildUserRows();
    if (jobs)
        RebuildJobRows();
    if (userRedraws)
        ProcessUserRedraws();
    if (jobRedraws)
        ProcessJobRedraws();
}

void cPanelShareServicesManager::ScrollUsers(int32_t pixels) {
    if (mWindow == nullptr)
        return;
    int32_t total = 0, visible = 0, position = 0;
    mWindow->GetScrollerValues(kUserScroller, &total, &visible, &position);
    // The limits come from the scroller as the last rebuild set it. With a total of 500, 300
    // visible and a position of 190, a step of 24 stops at 200.
    mUserScroll = std::clamp(mUserScroll + pixels, 0, std::max(total - visible, 0));
    RebuildUserRows();
}

void cPanelShareServicesManager::ScrollJobs(int32_t pixels) {
    if (mWindow == nullptr)
        return;
    int32_t total = 0, visible = 0, position = 0;
    mWindow->GetScrollerValues(kJobScroller, &total, &visible, &position);
    mJobScroll = std::clamp(mJobScroll + pixels, 0, std::max(total - visible, 0));
    RebuildJobRows();
}

// Null when the chosen project is no longer open or no project is current; Send and ChooseClip
// test for that, and ClipWithId accepts null.
cStoryboard* cPanelShareServicesManager::SendProject() const {
    return IsZeroId(mChosenProject) ? GetCurrentStoryboard() : OpenDocumentWithId(mChosenProject);
}

void cPanelShareServicesManager::ToggleFilter(int32_t bit) {
    // Flips one bit: a filter of 7 with bit 2 becomes 5, and a second click brings back 7. The
    // list follows at the next main loop call.
    mJobFilter ^= bit;
    MarkJobsChanged();
}

void cPanelShareServicesManager::ChooseSendKind() {
    cAIMenu menu;
    for (int32_t kind = 1; kind <= 3; ++kind)
        menu.AddItem(ManagerText(kind == 1 ? kManagerTextProject : kind == 2 ? kManagerTextClip : kManagerTextPackage), kind,
                     kind == mSendKind ? kMenuItemMarked : 0, nullptr, nullptr);
    const int32_t chosen = cAIMenu::PopupAtGadget(&menu, mSendKind - 1, 0, mWindow, kSendKindField);
    // A result outside 1 to 3 leaves the kind as it was. The menu numbers are the kinds
    // themselves: 1 project, 2 clip, 3 package.
    if (chosen >= 1 && chosen <= 3)
        mSendKind = chosen;
    BuildSendArea();
}

void cPanelShareServicesManager::ChooseProject() {
    if (mSendKind == 3) {
        ChoosePanel();
        return;
    }
    cAIMenu menu;
    menu.AddItem(ManagerText(kManagerTextCurrent), 0, IsZeroId(mChosenProject) ? kMenuItemMarked : 0, nullptr, nullptr);
    menu.AddSeparator();
    cPointerArray& documents = GetOpenDocuments();
    // Menu number n stands for ids[n - 1], not for a place in the document list. With an open
    // document that is no storyboard before A and B, A is still 1 and B is 2.
    std::vector<cGUID> ids;
    for (int32_t i = 0; i < documents.Count(); ++i) {
        auto* document = dynamic_cast<cStoryboard*>(static_cast<cDocument*>(documents[i]));
        if (document == nullptr)
            continue;
        ids.push_back(document->GetUniqueId());
        menu.AddItem(document->GetTitle(), int32_t(ids.size()),
                     document->GetUniqueId() == mChosenProject ? kMenuItemMarked : 0, nullptr, nullptr);
    }
    const int32_t chosen = cAIMenu::PopupAtGadget(&menu, -1, 0, mWindow, kProjectField);
    if (chosen == 0) {
        // Number 0 returns to following the current project. The clip choice is reset with it,
        // because a clip identifier has meaning only within its project.
        mChosenProject = cGUID();
        mChosenClip = -1;
    } else if (chosen > 0 && chosen <= int32_t(ids.size()) && ids[size_t(chosen - 1)] != mChosenProject) {
        // Reached only for a different project, so picking the marked one again keeps the chosen
        // clip.
        mChosenProject = ids[size_t(chosen - 1)];
        mChosenClip = -1;
    }
    BuildSendArea();
}

void cPanelShareServicesManager::ChoosePanel() {
    std::vector<cCustomPanelShareEntry> panels;
    ListCustomPanelsForSharing(panels);
    cAIMenu menu;
    for (size_t i = 0; i < panels.size(); ++i)
        menu.AddItem(panels[i].name, int32_t(i) + 1, (panels[i].id == mChosenPanel ? kMenuItemMarked : 0) | kMenuItemNoSplit,
                     nullptr, nullptr);
    const int32_t chosen = cAIMenu::PopupAtGadget(&menu, -1, 0, mWindow, kProjectField);
    // Numbers start at 1 for the first panel; with any other result the earlier choice stays.
    if (chosen > 0 && size_t(chosen) <= panels.size())
        mChosenPanel = panels[size_t(chosen - 1)].id;
    BuildSendArea();
}

void cPanelShareServicesManager::ChooseClip() {
    if (mSendKind != 2)
        return;
    // A chosen project that is no longer open offers no clips.
    cStoryboard* project = SendProject();
    if (project == nullptr)
        return;
    cAIMenu menu;
    menu.AddItem(ManagerText(kManagerTextCurrent), 0, mChosenClip == -1 ? kMenuItemMarked : 0, nullptr, nullptr);
    menu.AddSeparator();
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < project->GetDrawingCount(); ++i) {
        const cStoryboard::cDrawing* clip = project->GetDrawingAt(i);
        if (clip == nullptr)
            continue;
        // Identifiers are stored next to the menu numbers because null clips are skipped, so a
        // menu number need not match a clip's position.
        ids.push_back(int32_t(clip->GetClipId()));
        menu.AddItem(clip->GetTitle(false), int32_t(ids.size()), ids.back() == mChosenClip ? kMenuItemMarked : 0,
                     nullptr, nullptr);
    }
    const int32_t chosen = cAIMenu::PopupAtGadget(&menu, -1, 0, mWindow, kClipField);
    if (chosen == 0)
        mChosenClip = -1;
    else if (chosen > 0 && chosen <= int32_t(ids.size()))
        mChosenClip = ids[size_t(chosen - 1)];
    BuildSendArea();
}

// Sends the chosen project, clip or panel to the selected users. It does nothing unless at least
// one of them is online, and every way out releases the selection.
void cPanelShareServicesManager::Send() {
    cShareManager* manager = cShareManager::Get();
    nBase::cArrayRCA<cShareUser>* selected = manager->GetSelectedUsers();
    bool anyOnline = false;
    for (int32_t i = 0; i < selected->Count(); ++i)
        anyOnline = anyOnline || static_cast<cShareUser*>(selected->Get(i))->mOnline;
    if (anyOnline && mSendKind == 3) {
        // Each recipient gets a package of its own, packed from the panel as it is now.
        if (!IsZeroId(mChosenPanel))
            for (int32_t i = 0; i < selected->Count(); ++i)
                (void)SendCustomPanelById(static_cast<cShareUser*>(selected->Get(i)), mChosenPanel);
        nBase::cRefCountObject::Release(selected);
        return;
    }
    cStoryboard* document = SendProject();
    if (!anyOnline || document == nullptr || mSendKind == 3) {
        nBase::cRefCountObject::Release(selected);
        return;
    }
    // Each recipient's job owns a file of its own: the document is written once per recipient.
    for (int32_t i = 0; i < selected->Count(); ++i) {
        // The loop owns this object until it is handed to SendFile; if writing fails it is deleted
        // here instead.
        auto* file = new cFileCache();
        file->SetMode(2);
        int32_t result = 0;
        cWString name;
        {
            // The block ends the tag file's life before the cache is deleted or sent, so that the
            // writer is finished with it by then.
            cTagFile tags(file, true);
            if (mSendKind == 2) {
                // For a clip of -1 the project's current drawing is taken at the moment of
                // sending. A clip that is no longer in the project gives null and counts as a
                // failed write.
                cStoryboard::cDrawing* drawing =
                    mChosenClip == -1 ? document->GetCurrentDrawing() : ClipWithId(document, mChosenClip);
                result = drawing != nullptr ? drawing->Save(tags) : nShare::kShareSenderFailed;
                if (drawing != nullptr)
                    name = drawing->GetTitle(true);
            } else {
                result = document->Write(tags, ManagerText(kManagerTextWritingForPeer));
                name = document->GetTitle();
            }
        }
        // The first failure stops the loop. Users earlier in the selection have already been given
        // their files.
        if (result != 0) {
            delete file;
            break;
        }
        (void)manager->SendFile(static_cast<cShareUser*>(selected->Get(i)), file, name,
                                mSendKind == 2 ? kShareKindClip : kShareKindProject);
    }
    nBase::cRefCountObject::Release(selected);
}

// Events of the main window. A window whose user data is null belongs to no panel and gets 0,
// which is also how the window is cut off from a panel that is being deleted.
int64_t cPanelShareServicesManager::OnEvent(cAIRequester* window, uint32_t code, void* data) {
    auto* panel = static_cast<tManagerPanel*>(cAIRequester::GetUserData(window));
    if (panel == nullptr)
        return 0;
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    switch (code) {
    case 101:
        // True when the window goes first. Forgetting mWindow before the delete keeps the
        // destructor from deleting the window again; panel must not be used after it.
        if (window == panel->mWindow) {
            panel->mToolbar = nullptr;
            cAIRequester::SetUserData(window, nullptr);
            panel->mWindow = nullptr;
            delete panel;
        }
        return 1;
    case 104:
        // Closes the window without deleting it, so the panel keeps its choices and can be shown
        // again.
        window->Close();
        return 0;
    case 105:
        if (const auto* rect = static_cast<const cAILayoutRect*>(data)) {
            cAIRequester::BeginUpdate(window);
            window->SetBounds(rect->x, rect->y, rect->width, rect->height);
            cAIRequester::EndUpdate(window);
        }
        return 1;
    case 107:
        if (auto* rect = static_cast<cAILayoutRect*>(data)) {
            // Raises the proposed size in place to the scaled minimum; a larger size is left
            // alone.
            rect->width = std::max(rect->width, UiScale(kManagerMinWidth));
            rect->height = std::max(rect->height, UiScale(kManagerMinHeight));
        }
        return 1;
    case 123:
        panel->Build();
        return 1;
    case 126:
        // A chosen project that has been closed falls back to the current one, and its clip choice
        // goes with it.
        if (!IsZeroId(panel->mChosenProject) && OpenDocumentWithId(panel->mChosenProject) == nullptr) {
            panel->mChosenProject = cGUID();
            panel->mChosenClip = -1;
        }
        // Comes after the project has been settled, because SendProject depends on mChosenProject.
        if (panel->mChosenClip != -1 && ClipWithId(panel->SendProject(), panel->mChosenClip) == nullptr)
            panel->mChosenClip = -1;
        panel->BuildSendArea();
        return 1;
    case 128:
        if (gManagerPanelHooks.openedOrClosed != nullptr)
            gManagerPanelHooks.openedOrClosed(true);
        // ProcessChanges passes over a closed window, so both lists are marked and come up to date
        // soon after opening.
        panel->MarkUsersChanged();
        panel->MarkJobsChanged();
        return 1;
    case 129:
        if (gManagerPanelHooks.openedOrClosed != nullptr)
            gManagerPanelHooks.openedOrClosed(false);
        return 1;
    case 200:
        if (pointer != nullptr && pointer->gadget == kSendKindField) {
            panel->ChooseSendKind();
            return 0;
        }
        if (pointer != nullptr && pointer->gadget == kProjectField) {
            panel->ChooseProject();
            return 0;
        }
        if (pointer != nullptr && pointer->gadget == kClipField) {
            panel->ChooseClip();
            return 0;
        }
        return 1;
    case 201:
        if (pointer == nullptr)
            return 1;
        if (pointer->gadget == kUserArea && pointer->buttons == 2) {
            cAIMenu menu;
            cShareManager* manager = cShareManager::Get();
            menu.AddItem(ManagerText(kManagerTextOnlineOnly), 1, manager->IsOnlineOnly() ? kMenuItemMarked : 0, nullptr, nullptr);
            // The menu has this single entry, so 1 means it was picked; any other result leaves
            // the setting alone.
            if (menu.Popup(-1) == 1)
                manager->SetOnlineOnly(!manager->IsOnlineOnly());
            return 42;
        }
        if (pointer->gadget == kSearchButton) {
            cShareClientEnumServers search;
            (void)search.EnumServers(false);
        } else if (pointer->gadget == kSendButton) {
            panel->Send();
        } else if (pointer->gadget == kNameField) {
            if (cShareServer* server = GetShareServer()) {
                server->SetUserName(cAIRequester::GetGadgetText(window, kNameField));
                // The peers hear the new name at once.
                auto* online = new cShareClientServiceUserOnline();
                if (online->Start())
                    online->Stop();
                delete online;
            }
        }
        return 1;
    case kLayoutSaveEvent:
    case kLayoutLoadEvent:
        if (const auto* layout = static_cast<const cAILayoutEvent*>(data);
            window == panel->mWindow && layout != nullptr && layout->file != nullptr) {
            if (code == kLayoutSaveEvent)
                window->SaveLayout(*layout->file, layout->section, cWString(kManagerLayoutPrefix));
            else
                window->LoadLayout(*layout->file, layout->section, cWString(kManagerLayoutPrefix), false, 0);
        }
        return 1;
    case kManagerWheel:
        if (pointer != nullptr && pointer->gadget == kUserArea) {
            // The sign is turned: a wheel value of 1 moves the list 12 pixels towards its top, and
            // -1 moves it 12 towards its end.
            panel->ScrollUsers(-kManagerWheelStep * pointer->value);
            return 42;
        }
        if (pointer != nullptr && pointer->gadget == kJobArea) {
            panel->ScrollJobs(-kManagerWheelStep * pointer->value);
            return 42;
        }
        return 1;
    case 213:
        if (pointer != nullptr && pointer->gadget == kUserScroller) {
            // Taken as the scroller gives it; the rebuild brings it into range and writes it back
            // to the scroller.
            panel->mUserScroll = pointer->value;
            panel->RebuildUserRows();
        } else if (pointer != nullptr && pointer->gadget == kJobScroller) {
            panel->mJobScroll = pointer->value;
            panel->RebuildJobRows();
        }
        return 1;
    default:
        return 1;
    }
}

// Events of the toolbar, which is a window of its own with the panel as user data. Only code 201
// with pointer data is acted on.
int64_t cPanelShareServicesManager::OnToolbarEvent(cAIRequester* window, uint32_t code, void* data) {
    auto* panel = static_cast<tManagerPanel*>(cAIRequester::GetUserData(window));
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    if (panel == nullptr || code != 201 || pointer == nullptr)
        return 1;
    switch (pointer->gadget) {
    case kClearButton: {
        nBase::cArrayRCA<cShareUser>* selected = cShareManager::Get()->GetSelectedUsers();
        for (int32_t i = 0; i < selected->Count(); ++i) {
            auto* user = static_cast<cShareUser*>(selected->Get(i));
            // A job's row goes before the job does.
            for (int32_t j = 0; j < user->CountReceiveServices(); ++j)
                nShareRows::DeleteJobRow(*user->GetReceiveService(j));
            for (int32_t j = 0; j < user->CountSendServices(); ++j)
                nShareRows::DeleteJobRow(*user->GetSendService(j));
            user->PurgeServices(false);
        }
        nBase::cRefCountObject::Release(selected);
        // The refused hosts' lines are finished business too.
        nShare::ClearRefusedOfferHosts();
        // The loop above took away the rows of jobs that may remain after the purge as well; the
        // rebuild that this asks for makes them again.
        panel->MarkJobsChanged();
        panel->MarkUsersChanged();
        break;
    }
    case kProjectToggle:
        panel->ToggleFilter(1);
        break;
    case kClipToggle:
        panel->ToggleFilter(2);
        break;
    case kPackageToggle:
        panel->ToggleFilter(4);
        break;
    default:
        break;
    }
    return 1;
}

int64_t cPanelShareServicesManager::OnFavouritesHeaderEvent(cAIRequester* window, uint32_t code, void* data) {
    auto* panel = static_cast<tManagerPanel*>(cAIRequester::GetUserData(window));
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    // Forgets a header that is being deleted, so that no later rebuild uses the old pointer. The
    // comparison spares a newer header that has already taken its place.
    if (code == 101 && panel != nullptr && panel->mFavouritesHeader == window)
        panel->mFavouritesHeader = nullptr;
    if (panel != nullptr && code == 201 && pointer != nullptr && pointer->gadget == kFavouritesIcon) {
        panel->mFavouritesCollapsed = !panel->mFavouritesCollapsed;
        // Marked and not rebuilt on the spot: RebuildUserRows deletes this very header, which is
        // still in the middle of its event.
        panel->MarkUsersChanged();
    }
    return 1;
}

int64_t cPanelShareServicesManager::OnOthersHeaderEvent(cAIRequester* window, uint32_t code, void* data) {
    auto* panel = static_cast<tManagerPanel*>(cAIRequester::GetUserData(window));
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    if (code == 101 && panel != nullptr && panel->mOthersHeader == window)
        panel->mOthersHeader = nullptr;
    if (panel != nullptr && code == 201 && pointer != nullptr && pointer->gadget == kOthersIcon) {
        // The flag is kept in the panel, so the group stays collapsed when its header is made
        // again.
        panel->mOthersCollapsed = !panel->mOthersCollapsed;
        panel->MarkUsersChanged();
    }
    return 1;
}

// The new object is not lost: its constructor stores it in gManagerPanel, which also makes a
// second call do nothing.
void CreateShareServicesManager() {
    if (gManagerPanel == nullptr)
        new cPanelShareServicesManager();
}

void ShowShareServicesManager() {
    CreateShareServicesManager();
    if (gManagerPanel != nullptr && gManagerPanel->Window() != nullptr)
        gManagerPanel->Window()->ShowOrRaise();
}

// Like showing, this first makes the panel if there is none; the window is then closed but not
// deleted.
void CloseShareServicesManager() {
    CreateShareServicesManager();
    if (gManagerPanel != nullptr && gManagerPanel->Window() != nullptr)
        gManagerPanel->Window()->Close();
}

void ToggleShareServicesManager() {
    if (IsShareServicesManagerOpen())
        CloseShareServicesManager();
    else
        ShowShareServicesManager();
}

// Asks without creating the panel, so no panel and no window both count as closed.
bool IsShareServicesManagerOpen() {
    return gManagerPanel != nullptr && gManagerPanel->Window() != nullptr && gManagerPanel->Window()->mOpen;
}

void DestroyShareServicesManager() {
    // The destructor sets gManagerPanel to null, so a second call deletes null, which has no
    // effect, and a later show makes a new panel.
    delete gManagerPanel;
}

void SetShareManagerPanelHooks(const cShareManagerPanelHooks& hooks) {
    // Replaces the whole set by a copy, so the caller's object need not live on.
    gManagerPanelHooks = hooks;
}
