#include "share/share_manager.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include <cstdio>

#include "config/config_manager.h"
#include "config/localisation.h"
#include "foundation/config_file.h"
#include "foundation/file_cache.h"
#include "foundation/file_path.h"
#include "foundation/system_folders.h"
#include "foundation/system_info.h"
#include "gui/modal_loop.h"
#include "share/share_file_jobs.h"
#include "share/share_server.h"
#include "share/share_user.h"

namespace {

cShareManager* gManager = nullptr;
nShare::cShareNotifications gDefaultNotifications;
std::atomic<nShare::cShareNotifications*> gNotifications{&gDefaultNotifications};
nShare::cShareHooks gHooks;
cFilePath gReceiveFolder;

constexpr uint32_t kTextOfferTooLarge = 74060;
constexpr uint32_t kTextPacketRefused = 74061;

nOS::cProcessLock& ManagerLock() {
    static nOS::cProcessLock lock;
    return lock;
}

cShareUser* UserAt(nBase::cArrayRCA<cShareUser>& list, int32_t index) {
    return static_cast<cShareUser*>(list.Get(index));
}

// Copies the fresh details of `from` into the listed user; true when the name changed.
bool TakeDetails(cShareUser& listed, const cShareUser& from, bool online) {
    const bool renamed = listed.mName != from.mName;
    listed.mOnline = online;
    listed.mName = from.mName;
    listed.mAddress = from.mAddress;
    listed.mAllowedServices = from.mAllowedServices;
    listed.mInfos = from.mInfos;
    return renamed;
}

} // namespace

cShareManager::cShareManager() : mUsers(new nBase::cArrayRCA<cShareUser>()) {
    mUsers->SetCapacity(16);
}

cShareManager::~cShareManager() {
    nBase::cRefCountObject::Release(mUsers);
}

cShareManager* cShareManager::Get() {
    nOS::cProcessLockGuard hold(ManagerLock());
    if (gManager == nullptr)
        gManager = new cShareManager();
    return gManager;
}

void cShareManager::Destroy() {
    nOS::cProcessLockGuard hold(ManagerLock());
    delete gManager;
    gManager = nullptr;
}

nOS::cProcessLock& cShareManager::GetLock() {
    return ManagerLock();
}

nBase::cArrayRCA<cShareUser>* cShareManager::SnapshotUsers() {
    nOS::cProcessLockGuard hold(ManagerLock());
    auto* copy = new nBase::cArrayRCA<cShareUser>();
    copy->AppendAll(*mUsers);
    return copy;
}

nBase::cArrayRCA<cShareUser>* cShareManager::GetSelectedUsers() {
    nOS::cProcessLockGuard hold(ManagerLock());
    auto* copy = new nBase::cArrayRCA<cShareUser>();
    for (int32_t i = 0; i < mUsers->Count(); ++i)
        if (UserAt(*mUsers, i)->mSelected)
            copy->Add(UserAt(*mUsers, i));
    return copy;
}

cShareUser* cShareManager::FindUser(const cGUID& auid) {
    nOS::cProcessLockGuard hold(ManagerLock());
    for (int32_t i = 0; i < mUsers->Count(); ++i)
        if (UserAt(*mUsers, i)->mAUID == auid)
            return UserAt(*mUsers, i);
    return nullptr;
}

cShareUser* cShareManager::StalestDroppable(const cWString& address) {
    cShareUser* stalest = nullptr;
    for (int32_t i = 0; i < mUsers->Count(); ++i) {
        cShareUser* user = UserAt(*mUsers, i);
        // A user the panel shows in a row stays until the panel lets go of it.
        if ((!address.IsEmpty() && user->mAddress != address) || user->IsKept() || user->HasRunningJob() ||
            user->mRowWindow != nullptr)
            continue;
        if (stalest == nullptr || user->mLastSeen < stalest->mLastSeen)
            stalest = user;
    }
    return stalest;
}

bool cShareManager::AddUser(cShareUser* user) {
    if (user == nullptr)
        return false;
    nBase::cArrayRCA<cShareUser> dropped;
    {
        nOS::cProcessLockGuard hold(ManagerLock());
        bool failed = false;
        if (nShare::IsLocalAddress(user->mAddress, &failed) || failed)
            return false;
        if (FindUser(user->mAUID) != nullptr)
            return false;
        // Peers announce identities at will: the list has a bound, and so has each address, and a newcomer takes
        // the place of the stalest user that nothing keeps.
        int32_t sameAddress = 0;
        for (int32_t i = 0; i < mUsers->Count(); ++i)
            if (UserAt(*mUsers, i)->mAddress == user->mAddress)
                ++sameAddress;
        for (const bool perAddress : {true, false}) {
            const bool full = perAddress ? sameAddress >= nShare::kMostShareUsersPerAddress
                                         : mUsers->Count() >= nShare::kMostShareUsers;
            if (!full)
                continue;
            cShareUser* stalest = StalestDroppable(perAddress ? user->mAddress : cWString());
            if (stalest == nullptr)
                return false;
            if (stalest->mAddress == user->mAddress)
                --sameAddress;
            dropped.Add(stalest);
            mUsers->Remove(stalest);
        }
        user->mLastSeen = nOS::GetMonotonicTime();
        mUsers->Add(user);
    }
    // Their jobs have ended: they go with them.
    for (int32_t i = 0; i < dropped.Count(); ++i)
        UserAt(dropped, i)->PurgeServices(true);
    NotifyShareUsersChanged();
    if (dropped.Count() > 0)
        NotifyShareJobsChanged();
    return true;
}

void cShareManager::SetUserOnline(cShareUser* user) {
    if (user == nullptr)
        return;
    nOS::cProcessLockGuard hold(ManagerLock());
    cShareUser* listed = FindUser(user->mAUID);
    if (listed == nullptr) {
        user->mOnline = true;
        AddUser(user);
        return;
    }
    listed->mLastSeen = nOS::GetMonotonicTime();
    if (listed->mOnline && listed->mName == user->mName)
        return;
    const bool renamed = TakeDetails(*listed, *user, true);
    NotifyShareUsersChanged();
    if (listed->mSelected && renamed)
        NotifyShareJobsChanged();
}

void cShareManager::SetUserOffline(cShareUser* user) {
    if (user == nullptr)
        return;
    nOS::cProcessLockGuard hold(ManagerLock());
    cShareUser* listed = FindUser(user->mAUID);
    if (listed == nullptr) {
        user->mOnline = false;
        AddUser(user);
        return;
    }
    if (!listed->mOnline && listed->mName == user->mName)
        return;
    const bool renamed = TakeDetails(*listed, *user, false);
    NotifyShareUsersChanged();
    if (listed->mSelected && renamed)
        NotifyShareJobsChanged();
}

void cShareManager::RemoveUser(cShareUser* user) {
    bool selected = false;
    {
        nOS::cProcessLockGuard hold(ManagerLock());
        if (user == nullptr || mUsers->IndexOf(user) < 0)
            return;
        selected = user->mSelected;
        mUsers->Remove(user);
    }
    // Its jobs hold references to it: they end with it.
    user->PurgeServices(true);
    NotifyShareUsersChanged();
    if (selected)
        NotifyShareJobsChanged();
}

void cShareManager::ClearSelection() {
    nOS::cProcessLockGuard hold(ManagerLock());
    for (int32_t i = 0; i < mUsers->Count(); ++i)
        UserAt(*mUsers, i)->mSelected = false;
}

void cShareManager::SetOnlineOnly(bool onlyOnline) {
    mOnlineOnly = onlyOnline;
    NotifyShareUsersChanged();
    NotifyShareJobsChanged();
}

int32_t cShareManager::SendFile(cShareUser* user, cFileCache* file, const cWString& name, int32_t kind) {
    if (user == nullptr) {
        delete file;
        return nShare::kShareSenderFailed;
    }
    auto* job = new cShareClientServiceSendFile(user, file, name, kind);
    if (!job->Start()) {
        delete job;
        return nSocket::kServerNoThread;
    }
    return 0;
}

void cShareManager::LoadUsers() {
    if (cConfigFile* config = cConfigManager::Get()->ConfigFile())
        LoadUsers(*config);
}

void cShareManager::LoadUsers(cConfigFileInterface& config) {
    // The count comes from the file: bounded so that a damaged one cannot make the loop run away.
    constexpr int32_t kMostUsers = 10000;
    const int32_t count = std::min(config.GetString(u"sharemanager", u"shareuserscount", u"0").ToInt(), kMostUsers);
    for (int32_t i = 0; i < count; ++i) {
        const cWString section = cWString::Format(u"sharemanager_shareuser%d", i);
        cGUID auid;
        auid.FromString(config.GetString(section, u"shareuser_auid", u""));
        if (FindUser(auid) != nullptr)
            continue;
        auto* user = new cShareUser();
        user->Load(config, section, u"shareuser");
        // A user stored only for its announcement (by an earlier run) is not listed again.
        if (!user->IsKept() || !AddUser(user))
            user->PurgeServices(true);
        nBase::cRefCountObject::Release(user);
    }
}

int32_t cShareManager::CountUsers() {
    nOS::cProcessLockGuard hold(ManagerLock());
    return mUsers->Count();
}

nBase::cArrayRCA<cShareUser>* cShareManager::SnapshotSavedUsers() {
    nOS::cProcessLockGuard hold(ManagerLock());
    auto* copy = new nBase::cArrayRCA<cShareUser>();
    for (int32_t i = 0; i < mUsers->Count(); ++i)
        if (UserAt(*mUsers, i)->IsKept())
            copy->Add(UserAt(*mUsers, i));
    return copy;
}

int32_t cShareManager::CountSavedUsers() {
    nBase::cArrayRCA<cShareUser>* users = SnapshotSavedUsers();
    const int32_t count = users->Count();
    nBase::cRefCountObject::Release(users);
    return count;
}

void cShareManager::SaveUser(int32_t index, cConfigFileInterface& config, const cWString& section) {
    nOS::cProcessLockGuard hold(ManagerLock());
    nBase::cArrayRCA<cShareUser>* users = SnapshotSavedUsers();
    if (index >= 0 && index < users->Count())
        UserAt(*users, index)->Save(config, section, u"shareuser");
    nBase::cRefCountObject::Release(users);
}

void cShareManager::SaveUsers(cConfigFileInterface& config) {
    nBase::cArrayRCA<cShareUser>* users = SnapshotSavedUsers();
    config.SetString(u"sharemanager", u"shareuserscount", cWString::Format(u"%d", users->Count()));
    for (int32_t i = 0; i < users->Count(); ++i)
        UserAt(*users, i)->Save(config, cWString::Format(u"sharemanager_shareuser%d", i), u"shareuser");
    nBase::cRefCountObject::Release(users);
}

void cShareManager::GoOnline() {
    nShare::SetServicesEnding(false);
    auto* online = new cShareClientServiceUserOnline();
    if (online->Start())
        online->Stop();
    delete online;
    auto* discovery = new cShareClientServiceEnumServers();
    discovery->SetAutoDelete();
    if (!discovery->Start())
        delete discovery;
    if (!mCheckRegistered) {
        AddMainLoopCallback(cCallbackFunctor{&cShareManager::CheckUsersOnline, this, nullptr});
        mCheckRegistered = true;
    }
}

void cShareManager::GoOffline() {
    nShare::SetServicesEnding(true);
    if (mCheckRegistered) {
        RemoveMainLoopCallback(cCallbackFunctor{&cShareManager::CheckUsersOnline, this, nullptr});
        mCheckRegistered = false;
    }
    auto* offline = new cShareClientServiceUserOffline();
    if (offline->Start())
        offline->Stop();
    delete offline;
    nBase::cArrayRCA<cShareUser>* users = SnapshotUsers();
    for (int32_t i = 0; i < users->Count(); ++i)
        UserAt(*users, i)->PurgeServices(true);
    nBase::cRefCountObject::Release(users);
    // The self-deleting discovery and presence jobs end within a receive time-out once they see the end.
    (void)nShare::WaitForPresenceJobs(3.0);
}

void cShareManager::CheckUsersOnline(void* manager) {
    auto* self = static_cast<cShareManager*>(manager);
    if (self == nullptr)
        return;
    const double now = nOS::GetTime();
    if (self->mLastCheck >= 0.0 && now - self->mLastCheck <= 60.0)
        return;
    self->CheckUsersOnlineNow();
}

void cShareManager::DropUnseenUsers() {
    // Users that announced themselves and were not seen again go; those kept stay, offline or not.
    nBase::cArrayRCA<cShareUser> unseen;
    {
        nOS::cProcessLockGuard hold(ManagerLock());
        const double now = nOS::GetMonotonicTime();
        for (int32_t i = 0; i < mUsers->Count(); ++i) {
            cShareUser* user = UserAt(*mUsers, i);
            if (now - user->mLastSeen > nShare::kShareUnseenUserSeconds && !user->IsKept() &&
                !user->HasRunningJob() && user->mRowWindow == nullptr)
                unseen.Add(user);
        }
        for (int32_t i = 0; i < unseen.Count(); ++i)
            mUsers->Remove(UserAt(unseen, i));
    }
    for (int32_t i = 0; i < unseen.Count(); ++i)
        UserAt(unseen, i)->PurgeServices(true);
    if (unseen.Count() > 0) {
        NotifyShareUsersChanged();
        NotifyShareJobsChanged();
    }
}

void cShareManager::CheckUsersOnlineNow() {
    DropUnseenUsers();
    nBase::cArrayRCA<cShareUser>* users = SnapshotUsers();
    for (int32_t i = 0; i < users->Count(); ++i) {
        auto* job = new cShareClientServiceIsUserOnline(UserAt(*users, i));
        job->SetAutoDelete();
        if (!job->Start())
            delete job;
    }
    nBase::cRefCountObject::Release(users);
    mLastCheck = nOS::GetTime();
}

void NotifyShareUsersChanged() {
    gNotifications.load()->UsersChanged();
}

void NotifyShareJobsChanged() {
    gNotifications.load()->JobsChanged();
}

void NotifyShareUserChanged(const cGUID& auid) {
    gNotifications.load()->UserChanged(auid);
}

void NotifyShareJobChanged(const cGUID& auid, const cGUID& jobId) {
    gNotifications.load()->JobChanged(auid, jobId);
}

namespace nShare {

void InstallNotifications(cShareNotifications* notifications) {
    gNotifications.store(notifications != nullptr ? notifications : &gDefaultNotifications);
}

void SetHooks(const cShareHooks& hooks) {
    gHooks = hooks;
}

const cShareHooks& Hooks() {
    return gHooks;
}

void ReportShareProblem(int32_t problem, const cWString& fileName) {
    const uint32_t id = problem == kShareProblemTooLarge ? kTextOfferTooLarge : kTextPacketRefused;
    const cWString text = GetLocalizedText(id) + u" " + fileName;
    if (gHooks.reportProblem != nullptr) {
        gHooks.reportProblem(text);
        return;
    }
    const cNarrowText narrow(text, true);
    std::fprintf(stderr, "%s\n", narrow.Data());
}

namespace {

std::mutex gRefusedLock;
std::vector<cRefusedHost> gRefusedHosts;

} // namespace

void NoteRefusedOffer(const cWString& address) {
    {
        std::lock_guard<std::mutex> hold(gRefusedLock);
        auto found = std::find_if(gRefusedHosts.begin(), gRefusedHosts.end(),
                                  [&](const cRefusedHost& host) { return host.address == address; });
        if (found == gRefusedHosts.end()) {
            if (int32_t(gRefusedHosts.size()) >= kMostRefusedHosts)
                gRefusedHosts.erase(gRefusedHosts.begin());
            gRefusedHosts.push_back(cRefusedHost{address, 0});
            found = gRefusedHosts.end() - 1;
        }
        if (found->count < INT32_MAX)
            ++found->count;
    }
    gNotifications.load()->RefusalsChanged();
}

std::vector<cRefusedHost> RefusedOfferHosts() {
    std::lock_guard<std::mutex> hold(gRefusedLock);
    return gRefusedHosts;
}

void ClearRefusedOfferHosts() {
    {
        std::lock_guard<std::mutex> hold(gRefusedLock);
        gRefusedHosts.clear();
    }
    gNotifications.load()->RefusalsChanged();
}

cFilePath ReceiveFolder() {
    nOS::cProcessLockGuard hold(ManagerLock());
    if (gReceiveFolder.GetComponentCount() > 0)
        return gReceiveFolder;
    return cFilePath(GetDocumentsFolder());
}

void SetReceiveFolder(const cFilePath& folder) {
    nOS::cProcessLockGuard hold(ManagerLock());
    gReceiveFolder = folder;
}

void RequestShareButtonRefresh() {
    if (gHooks.requestShareButtonRefresh != nullptr)
        gHooks.requestShareButtonRefresh();
}

} // namespace nShare
