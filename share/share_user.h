#pragma once
// A user known to this machine through the share services: the identity a peer announces, its last known presence,
// and the file jobs exchanged with it.
#include <cstdint>

#include "foundation/guid.h"
#include "foundation/pointer_array.h"
#include "foundation/ref_count.h"
#include "foundation/wide_string.h"

class cAIRequester;
class cConfigFileInterface;
class cShareClientServiceSendFile;
class cShareServerServiceSendFile;
class cShareService;

// Shared by reference count between the manager's list, snapshots and the jobs that serve it. The user owns the
// jobs in its two lists (they go with PurgeServices). The lists are changed and walked under the manager's lock
// (cShareManager::GetLock).
class cShareUser : public nBase::cRefCountObject {
public:
    // A blank user: all-zero AUID, empty texts, allowed services -1.
    cShareUser();
    cShareUser(const cGUID& auid, const cWString& address, int32_t allowedServices, const cWString& name,
               const cWString& infos);
    ~cShareUser() override;

    // Append the job to its list and tell the panel that the job rows changed.
    void AddSendService(cShareClientServiceSendFile* job);
    void AddReceiveService(cShareServerServiceSendFile* job);
    // Takes the job out of the receive list, unless it is not listed or shows a row; true when it was taken (the
    // caller then owns it).
    bool TakeReceiveService(cShareServerServiceSendFile* job);
    // Removes and deletes the jobs, newest first, send jobs before receive jobs; without force a job whose thread
    // still runs is kept. A running job is woken and stopped (its thread waited for) before it goes.
    void PurgeServices(bool force);

    // The user record and its jobs, under `section` with keys prefix + "_name" and so on; loading fills only the
    // fields still blank and appends the stored jobs.
    void Save(cConfigFileInterface& config, const cWString& section, const cWString& prefix);
    void Load(cConfigFileInterface& config, const cWString& section, const cWString& prefix);

    int32_t CountSendServices() const { return mSendServices.Count(); }
    int32_t CountReceiveServices() const { return mReceiveServices.Count(); }
    cShareClientServiceSendFile* GetSendService(int32_t index) const;
    cShareServerServiceSendFile* GetReceiveService(int32_t index) const;
    // The job of either list with that id, or null.
    cShareService* FindService(const cGUID& id) const;

    // True when the user is worth keeping from one run to the next: a favourite, described, or one with whom a file
    // was exchanged or decided on (a completed transfer, an offer the local user accepted or refused, or a send the
    // local user chose). Users known only from their announcements
    // are not stored, and they make way for newcomers.
    bool IsKept() const;
    // True while a job of either list still runs.
    bool HasRunningJob() const;
    // Receive jobs whose thread still runs.
    int32_t CountRunningReceiveJobs() const;

    // Bit 1 (2): online; bit 2 (4): the user takes files (its allowed services include sending files). The menus
    // offer a user as a send target when both are set.
    uint32_t GetState() const;

    cGUID mAUID;
    cWString mAddress;
    int32_t mAllowedServices = -1;
    cWString mName;
    cWString mInfos;
    bool mOnline = false;
    bool mSelected = false;
    bool mFavorite = false;
    // When the user last announced itself, answered or offered a file (nOS::GetMonotonicTime).
    double mLastSeen = 0.0;
    // The user's row in the manager panel and the window that hosts it (made and deleted by the rows).
    cAIRequester* mRowWindow = nullptr;
    cAIRequester* mPanelWindow = nullptr;

private:
    cPointerArray mSendServices;    // cShareClientServiceSendFile*, oldest first
    cPointerArray mReceiveServices; // cShareServerServiceSendFile*, oldest first
};

// The most ended failed receive jobs a user keeps listed: a newer failure takes the place of the oldest.
constexpr int32_t kShareMostFailedReceiveJobs = 8;

// The allowed services every peer of this program announces (bit 1: it takes files).
constexpr int32_t kShareAllowedServices = 3;

// Reorders a user list in place: online users first, then offline; inside each group the users with incoming jobs
// by the start time of their newest incoming job, newest first (ties keep their order), then those without.
void SortShareUsers(nBase::cArrayRCA<cShareUser>& list);
