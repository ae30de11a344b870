#include "app/share_link.h"

#include <mutex>
#include <vector>

#include "config/config_manager.h"
#include "config/localisation.h"
#include "document/document.h"
#include "document/shot.h"
#include "foundation/config_file.h"
#include "foundation/file_cache.h"
#include "foundation/file_path.h"
#include "foundation/tag_file.h"
#include "foundation/user_interaction.h"
#include "gui/modal_loop.h"
#include "mainwindow/menu_panel.h"
#include "panels/custom/custom_panel.h"
#include "share/share_file_jobs.h"
#include "share/share_manager.h"
#include "share/share_server.h"
#include "share/share_user.h"
#include "shell/desktop_services.h"

namespace {

constexpr uint32_t kTextWritingForPeer = 74014;
constexpr int32_t kShareSound = 4;

// Problems reported by job threads wait here for the user-interface thread.
std::mutex gProblemLock;
std::vector<cWString> gProblems;

void QueueProblem(const cWString& text) {
    std::lock_guard<std::mutex> hold(gProblemLock);
    if (gProblems.size() < 64)
        gProblems.push_back(text);
}

// A main-loop callback: shows the queued problems in the information bar (standard error while it is not open).
void ShowQueuedProblems(void*) {
    std::vector<cWString> problems;
    {
        std::lock_guard<std::mutex> hold(gProblemLock);
        problems.swap(gProblems);
    }
    const nBase::nUserInteraction::cMainWindowHooks& hooks = nBase::nUserInteraction::GetMainWindowHooks();
    for (const cWString& text : problems)
        if (hooks.setInfoBarText != nullptr)
            hooks.setInfoBarText(text, cWString(), true);
}

void PlayShareSound() {
    PlayFeedbackSound(kShareSound);
}

cShareUser* UserAtPosition(int32_t index) {
    nBase::cArrayRCA<cShareUser>* users = cShareManager::Get()->SnapshotUsers();
    cShareUser* user = nullptr;
    if (index >= 0 && index < users->Count()) {
        user = static_cast<cShareUser*>(users->Get(index));
        user->AddRef();
    }
    nBase::cRefCountObject::Release(users);
    return user;
}

bool gStarted = false;

// A received package of custom panels is read as the panels' own archive: each panel folder becomes a panel named
// as the offer named it. Only the user's accept of the offer and the open of the finished transfer bring it here;
// the reader bounds what it takes into memory, takes folder and file names of one safe component only and copies
// the panels' scripts into the set, and a panel from a peer asks before its first button that runs code.
int32_t InstallReceivedPackage(cFileCache& file, const cWString& name) {
    return ReadReceivedCustomPanels(file, name);
}

} // namespace

void InstallShareLinks() {
    nShare::cShareHooks hooks = nShare::Hooks();
    hooks.requestShareButtonRefresh = &MarkShareStateDirty;
    hooks.playShareSound = &PlayShareSound;
    hooks.reportProblem = &QueueProblem;
    hooks.importPanelPackage = &InstallReceivedPackage;
    nShare::SetHooks(hooks);
}

void StartShareServicesOfProgram() {
    if (gStarted)
        return;
    gStarted = true;
    cShareManager* manager = cShareManager::Get();
    manager->LoadUsers();
    GetShareServer()->Start();
    GetShareServerInfos()->Start();
    manager->GoOnline();
    AddMainLoopCallback(cCallbackFunctor{&ShowQueuedProblems, nullptr, nullptr});
}

int32_t CountShareUsersOfProgram() {
    return gStarted ? cShareManager::Get()->CountSavedUsers() : 0;
}

void WriteShareUserOfProgram(int32_t index, const cWString& section) {
    cConfigFile* config = cConfigManager::Get()->ConfigFile();
    if (gStarted && config != nullptr)
        cShareManager::Get()->SaveUser(index, *config, section);
}

void StopShareServicesOfProgram() {
    if (!gStarted)
        return;
    gStarted = false;
    RemoveMainLoopCallback(cCallbackFunctor{&ShowQueuedProblems, nullptr, nullptr});
    cShareManager::Get()->GoOffline();
    // The listeners stop serving before the manager goes, so that no job they would start finds it gone.
    GetShareServerInfos()->nOS::cThread::Stop();
    GetShareServer()->nOS::cThread::Stop();
    (void)nShare::WaitForPresenceJobs(3.0);
    cShareManager::Destroy();
    ReleaseShareServer();
    ReleaseShareServerInfos();
}

int32_t CountMenuShareUsers() {
    return gStarted ? cShareManager::Get()->CountUsers() : 0;
}

uint32_t GetMenuShareUserState(int32_t index) {
    cShareUser* user = UserAtPosition(index);
    const uint32_t state = user != nullptr ? user->GetState() : 0;
    nBase::cRefCountObject::Release(user);
    return state;
}

cWString GetMenuShareUserName(int32_t index) {
    cShareUser* user = UserAtPosition(index);
    const cWString name = user != nullptr ? user->mName : cWString();
    nBase::cRefCountObject::Release(user);
    return name;
}

void SearchShareServersFromMenu() {
    cShareClientEnumServers search;
    (void)search.EnumServers(false);
}

int32_t SendCurrentToShareUser(int32_t index, bool clip) {
    cStoryboard* document = GetCurrentStoryboard();
    if (document == nullptr)
        return nShare::kShareSenderFailed;
    auto* file = new cFileCache();
    file->SetMode(2);
    int32_t result = 0;
    cWString name;
    {
        cTagFile tags(file, true);
        if (clip) {
            cStoryboard::cDrawing* drawing = document->GetCurrentDrawing();
            result = drawing != nullptr ? drawing->Save(tags) : nShare::kShareSenderFailed;
            if (drawing != nullptr)
                name = drawing->GetTitle(false);
        } else {
            result = document->Write(tags, GetLocalizedText(kTextWritingForPeer));
            name = document->GetTitle();
        }
    }
    cShareUser* user = UserAtPosition(index);
    // Nothing is sent when the document cannot be written.
    if (result != 0 || user == nullptr) {
        delete file;
        nBase::cRefCountObject::Release(user);
        return result != 0 ? result : nShare::kShareSenderFailed;
    }
    result = cShareManager::Get()->SendFile(user, file, name, clip ? kShareKindClip : kShareKindProject);
    nBase::cRefCountObject::Release(user);
    return result;
}

bool HasNewShareItem() {
    if (!gStarted)
        return false;
    nBase::cArrayRCA<cShareUser>* users = cShareManager::Get()->SnapshotUsers();
    bool found = false;
    {
        nOS::cProcessLockGuard hold(cShareManager::GetLock());
        for (int32_t i = 0; i < users->Count() && !found; ++i) {
            auto* user = static_cast<cShareUser*>(users->Get(i));
            for (int32_t j = 0; j < user->CountReceiveServices() && !found; ++j) {
                const cShareServerServiceSendFile* job = user->GetReceiveService(j);
                found = !job->IsCompleted() && !job->IsCancelled() && !job->IsFailed();
            }
        }
    }
    nBase::cRefCountObject::Release(users);
    return found;
}
