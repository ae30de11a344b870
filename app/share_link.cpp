#include "app/share_link.h"

#include <mutex>
#include <vector>

#include "app/extension_package.h"
#include "config/config_manager.h"
#include "config/localisation.h"
#include "document/document.h"
#include "document/shot.h"
#include "foundation/config_file.h"
#include "foundation/file_cache.h"
#include "foundation/file_path.h"
#include "foundation/system_folders.h"
#include "foundation/tag_file.h"
#include "foundation/user_interaction.h"
#include "gui/modal_loop.h"
#include "mainwindow/menu_panel.h"
#include "platform/file_io.h"
#include "platform/file_ops.h"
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

// A received package goes through the installer like a package file the user opened: its signature is checked
// before anything of it is shown, and the user chooses what to install. The bytes are written to a private folder
// for the installer's time only.
int32_t InstallReceivedPackage(cFileCache& file, const cWString& name) {
    const cNarrowText temp(GetTempFolder(), true);
    std::string folder;
    if (!nPlatform::CreateUniqueFolder(temp.Data(), folder))
        return nShare::kShareNoFile;
    cWString fileName = name;
    if (!cFilePath(fileName).GetExtension().EqualsNoCase(u".crvx"))
        fileName += u".crvx";
    const cNarrowText component(fileName, true);
    const std::string path = folder + "/" + std::string(component.View());
    int32_t result = nShare::kShareNoFile;
    const int fd = nPlatform::OpenFileDescriptor(path.c_str(), nPlatform::eFileOpen::kWrite);
    if (fd >= 0) {
        bool written = true;
        std::vector<uint8_t> buffer(65536);
        file.Rewind();
        for (;;) {
            const int32_t count = file.Read(buffer.data(), int32_t(buffer.size()));
            if (count <= 0)
                break;
            if (nPlatform::WriteDescriptor(fd, buffer.data(), size_t(count)) != count) {
                written = false;
                break;
            }
        }
        nPlatform::CloseDescriptor(fd);
        if (written)
            result = LoadExtension::InstallPackage(cFilePath(MultiByteToWString(path.c_str(), 1)));
    }
    nPlatform::RemoveTree(folder.c_str());
    return result;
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
    return gStarted ? cShareManager::Get()->CountUsers() : 0;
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
