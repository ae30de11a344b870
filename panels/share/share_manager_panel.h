#pragma once
// The share-services manager panel: the local user's name, the search for servers, the known users in two
// collapsible groups (favourites and the others), the file jobs of the selected users with a filter by kind and a
// clear of finished jobs, and the send area that offers a project or a clip to the selected users. One panel at a
// time; its window is made closed with the program's panels and opened by the share-services actions.
#include <cstdint>
#include <mutex>
#include <vector>

#include "foundation/geometry.h"
#include "foundation/guid.h"

class cAIRequester;
class cStoryboard;

class cPanelShareServicesManager {
public:
    // Gadgets of the main window.
    static constexpr int32_t kJobScroller = 1000;
    static constexpr int32_t kUserScroller = 1001;
    static constexpr int32_t kJobArea = 1002;
    static constexpr int32_t kUserArea = 1003;
    static constexpr int32_t kToolbarArea = 1004;
    static constexpr int32_t kSearchButton = 1005;
    static constexpr int32_t kSendKindField = 1007;
    static constexpr int32_t kProjectField = 1008;
    static constexpr int32_t kClipField = 1009;
    static constexpr int32_t kSendButton = 1010;
    static constexpr int32_t kSendSeparator = 1011;
    static constexpr int32_t kSendKindLabel = 1012;
    static constexpr int32_t kProjectLabel = 1013;
    static constexpr int32_t kClipLabel = 1014;
    static constexpr int32_t kNameField = 1015;
    static constexpr int32_t kNameLabel = 1016;
    // Gadgets of the toolbar window.
    static constexpr int32_t kClearButton = 1006;
    static constexpr int32_t kFilterLabel = 1017;
    static constexpr int32_t kProjectToggle = 1018;
    static constexpr int32_t kClipToggle = 1020;
    static constexpr int32_t kPackageToggle = 1022;
    static constexpr int32_t kToolbarSeparator = 1024;
    // Gadgets of the group headers: icon, label, separator.
    static constexpr int32_t kFavouritesIcon = 1025;
    static constexpr int32_t kOthersIcon = 1028;
    static constexpr int32_t kHeaderHeight = 25;
    // The lines of the hosts whose offers were refused (nShare::RefusedOfferHosts), one each, above the job rows.
    static constexpr int32_t kRefusedLines = 1100;
    static constexpr int32_t kRefusedLineHeight = 17;

    cPanelShareServicesManager();
    virtual ~cPanelShareServicesManager();
    cPanelShareServicesManager(const cPanelShareServicesManager&) = delete;
    cPanelShareServicesManager& operator=(const cPanelShareServicesManager&) = delete;

    static cPanelShareServicesManager* Current();

    void Build();
    void BuildToolbar();
    void BuildSendArea();
    void RebuildUserRows();
    void RebuildJobRows();
    void QueueUserRedraw(const cGUID& user);
    void QueueJobRedraw(const cGUID& user, const cGUID& job);
    void ProcessUserRedraws();
    void ProcessJobRedraws();
    // What the share services reported since the last turn of the main loop: rebuilds and redraws.
    void ProcessChanges();
    // Moves a list's offset by pixels, within what its scroller allows, and lays the list out again.
    void ScrollUsers(int32_t pixels);
    void ScrollJobs(int32_t pixels);

    static int64_t OnEvent(cAIRequester* window, uint32_t code, void* data);
    static int64_t OnToolbarEvent(cAIRequester* window, uint32_t code, void* data);
    static int64_t OnFavouritesHeaderEvent(cAIRequester* window, uint32_t code, void* data);
    static int64_t OnOthersHeaderEvent(cAIRequester* window, uint32_t code, void* data);

    cAIRequester* Window() const { return mWindow; }
    cAIRequester* Toolbar() const { return mToolbar; }
    int32_t JobFilter() const { return mJobFilter; }
    int32_t SendKind() const { return mSendKind; }
    int32_t UserScroll() const { return mUserScroll; }
    int32_t JobScroll() const { return mJobScroll; }
    bool FavouritesCollapsed() const { return mFavouritesCollapsed; }
    bool OthersCollapsed() const { return mOthersCollapsed; }
    size_t QueuedUserRedraws();
    size_t QueuedJobRedraws();

    // The notifications, from any thread.
    void MarkUsersChanged();
    void MarkJobsChanged();

private:
    cIntRect AddGroupHeader(bool favourites, int32_t y);
    // The toolbar, the group headers and every row.
    void DeleteChildWindows();
    void Send();
    void ChooseSendKind();
    void ChooseProject();
    // The menu of custom panels of send kind 3.
    void ChoosePanel();
    void ChooseClip();
    // The project the send area takes from: the chosen open document, else the current one; none when the chosen
    // document is no longer open.
    cStoryboard* SendProject() const;
    void ToggleFilter(int32_t bit);

    cAIRequester* mWindow = nullptr;
    cAIRequester* mToolbar = nullptr;
    cAIRequester* mFavouritesHeader = nullptr;
    cAIRequester* mOthersHeader = nullptr;
    int32_t mJobScroll = 0;
    int32_t mUserScroll = 0;
    // The notifications' queues and flags, written by the share services' threads.
    std::mutex mQueueLock;
    std::vector<cGUID> mUserRedraws;
    std::vector<std::pair<cGUID, cGUID>> mJobRedraws;
    bool mUsersChanged = false;
    bool mJobsChanged = false;
    int32_t mSendKind = 1;
    cGUID mChosenProject;
    int32_t mChosenClip = -1;
    cGUID mChosenPanel;
    bool mFavouritesCollapsed = false;
    bool mOthersCollapsed = false;
    int32_t mJobFilter = 7;
};

// The panel's life in the program: made (window closed) at start-up, shown, closed, toggled; whether it is open.
void CreateShareServicesManager();
void ShowShareServicesManager();
void CloseShareServicesManager();
void ToggleShareServicesManager();
bool IsShareServicesManagerOpen();
// Deletes the panel and its window (the end of the program).
void DestroyShareServicesManager();

// What the program does when the panel's window opens or closes (the main tool bar's share-services button).
struct cShareManagerPanelHooks {
    void (*openedOrClosed)(bool open) = nullptr;
};
void SetShareManagerPanelHooks(const cShareManagerPanelHooks& hooks);
