#pragma once
// The process-wide list of share users and what the share services tell the rest of the program.
#include <cstdint>
#include <vector>

#include "foundation/guid.h"
#include "foundation/process_lock.h"
#include "foundation/ref_count.h"
#include "foundation/wide_string.h"

class cConfigFileInterface;
class cFileCache;
class cFilePath;
class cShareUser;

// File kinds that travel between peers.
constexpr int32_t kShareKindProject = int32_t(0x706A6374u); // "pjct"
constexpr int32_t kShareKindClip = int32_t(0x636C6970u);    // "clip"
constexpr int32_t kShareKindPackage = int32_t(0x63727678u); // "crvx" an export package of custom panels

// One instance for the process. Users are identified by AUID: no two listed users share one, and no user whose
// address is one of this machine's is listed. Every operation takes the process-wide recursive lock for its whole
// duration; snapshots are taken under it.
class cShareManager {
public:
    static cShareManager* Get();
    // Releases the list and deletes the manager (the end of the program).
    static void Destroy();
    // The lock over the user list and every user's job lists.
    static nOS::cProcessLock& GetLock();

    // A new array holding a new reference to every listed user, in list order; the caller releases it.
    nBase::cArrayRCA<cShareUser>* SnapshotUsers();
    // A snapshot of the selected users only.
    nBase::cArrayRCA<cShareUser>* GetSelectedUsers();
    // Lists the user (one reference taken) unless its AUID is listed already or its address is this machine's;
    // true when it was listed. A full list, or one holding the most users of that address, makes room by dropping the
    // user of the two not kept (cShareUser::IsKept) and busy with no job that was seen longest ago; without one the
    // newcomer is not listed.
    bool AddUser(cShareUser* user);
    // Updates the listed user with the given user's AUID from its fresh details, or lists the given one.
    void SetUserOnline(cShareUser* user);
    void SetUserOffline(cShareUser* user);
    void RemoveUser(cShareUser* user);
    // The listed user with that AUID (no reference taken), or null.
    cShareUser* FindUser(const cGUID& auid);
    void ClearSelection();
    void SetOnlineOnly(bool onlyOnline);
    bool IsOnlineOnly() const { return mOnlineOnly; }

    // Sends the file (taken over) to the user as name and kind: 0 when the job started, else its error (the job and
    // the file are then deleted).
    int32_t SendFile(cShareUser* user, cFileCache* file, const cWString& name, int32_t kind);

    // The stored users of the current configuration set ("sharemanager" and its user sections), and writing them.
    void LoadUsers();
    void LoadUsers(cConfigFileInterface& config);
    void SaveUsers(cConfigFileInterface& config);
    int32_t CountUsers();
    // The users that are stored (those kept, cShareUser::IsKept) and stored user i's record into its section
    // ("sharemanager_shareuser%d"): the finish phase writes them one by one.
    int32_t CountSavedUsers();
    void SaveUser(int32_t index, cConfigFileInterface& config, const cWString& section);

    // Presence: announce the local user, discover the others and check the known ones once a minute; the last
    // announces the end and ends every job.
    void GoOnline();
    void GoOffline();
    // The main-loop callback of the periodic check (argument: the manager).
    static void CheckUsersOnline(void* manager);
    // Runs the check now whatever the time since the last one, after DropUnseenUsers.
    void CheckUsersOnlineNow();
    // Drops the users not kept (cShareUser::IsKept) and not seen for nShare::kShareUnseenUserSeconds.
    void DropUnseenUsers();

private:
    cShareManager();
    ~cShareManager();
    // The stored users, in list order (new references; the caller releases the array).
    nBase::cArrayRCA<cShareUser>* SnapshotSavedUsers();
    // Under the lock: the user not kept and with no running job, seen longest ago, of the address (empty: of any).
    cShareUser* StalestDroppable(const cWString& address);

    nBase::cArrayRCA<cShareUser>* mUsers;
    bool mOnlineOnly = false;
    double mLastCheck = -1.0;
    bool mCheckRegistered = false;
};

// What the manager panel is told: every user row must be rebuilt; the job rows of the selected users must be
// rebuilt; one user row, or one job row, must be redrawn. Any thread may call them: the panel's own handler only sets
// a flag or queues the entry.
void NotifyShareUsersChanged();
void NotifyShareJobsChanged();
void NotifyShareUserChanged(const cGUID& auid);
void NotifyShareJobChanged(const cGUID& auid, const cGUID& jobId);

namespace nShare {

// The receivers of the notifications above, installed by the manager panel (the defaults do nothing).
class cShareNotifications {
public:
    virtual ~cShareNotifications() = default;
    virtual void UsersChanged() {}
    virtual void JobsChanged() {}
    virtual void UserChanged(const cGUID& auid) { (void)auid; }
    // The hosts whose offers were refused changed (RefusedOfferHosts).
    virtual void RefusalsChanged() {}
    virtual void JobChanged(const cGUID& auid, const cGUID& jobId) {
        (void)auid;
        (void)jobId;
    }
};
// Null restores the default.
void InstallNotifications(cShareNotifications* notifications);

// What the share services need of the higher folders, installed at start-up. Every member may stay null.
struct cShareHooks {
    // The main tool bar refreshes its share-services button (any thread: it only marks the button).
    void (*requestShareButtonRefresh)() = nullptr;
    // Imports a received export package of custom panels: 0 or an error (default: 'file', not available).
    int32_t (*importPanelPackage)(cFileCache& file, const cWString& name) = nullptr;
    // The share notification sound of an incoming offer (any thread).
    void (*playShareSound)() = nullptr;
    // Shows a problem with what a peer sent (any thread; default: one line on standard error).
    void (*reportProblem)(const cWString& text) = nullptr;
};
void SetHooks(const cShareHooks& hooks);
const cShareHooks& Hooks();
void RequestShareButtonRefresh();

// Problems with what a peer sent, named to the user with the file's name: an offer beyond the size limit, a packet
// that breaks the protocol's bounds.
enum eShareProblem : int32_t {
    kShareProblemTooLarge = 1,
    kShareProblemBadPacket = 2,
};
void ReportShareProblem(int32_t problem, const cWString& fileName);

// Offers refused without the local user's decision because their host went beyond a bound: one record per host
// address with the number refused, newest host last (at most kMostRefusedHosts hosts; an older one makes way).
struct cRefusedHost {
    cWString address;
    int32_t count = 0;
};
constexpr int32_t kMostRefusedHosts = 16;
void NoteRefusedOffer(const cWString& address);
std::vector<cRefusedHost> RefusedOfferHosts();
void ClearRefusedOfferHosts();

// The folder that received files are named into (they are written only when the user saves them): the user's
// documents folder unless set.
cFilePath ReceiveFolder();
void SetReceiveFolder(const cFilePath& folder);

// The most users the manager lists (peers announce identities at will), and of one address.
constexpr int32_t kMostShareUsers = 1000;
constexpr int32_t kMostShareUsersPerAddress = 4;
// A user that is not kept goes from the list once it has not been seen for this long, in seconds.
constexpr double kShareUnseenUserSeconds = 600.0;

// The largest file a peer may offer (the receiver keeps the whole file in memory): 1 GiB.
constexpr int64_t kMaxReceivedFileBytes = int64_t(1) << 30;

} // namespace nShare
