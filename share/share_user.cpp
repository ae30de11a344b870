/*
 * Keeps what is known of one peer user together with the file jobs sent to and received from that
 * user, and orders users for display. The two job lists are guarded by the one lock from
 * cShareManager, which the add, take, query, purge and save paths hold while they touch them. Jobs
 * leaving a list are moved out under the lock and deleted after it is released, and listeners are
 * notified last. Save writes the finished transfers under numbered sections, and Load rebuilds
 * jobs from these and passes them through the same add methods.
 */
#include "share/share_user.h"

#include <algorithm>

#include "foundation/config_file.h"
#include "share/share_file_jobs.h"
#include "share/share_manager.h"

cShareUser::cShareUser() = default;

cShareUser::cShareUser(const cGUID& auid, const cWString& address, int32_t allowedServices, const cWString& name,
                       const cWString& infos)
    : mAUID(auid), mAddress(address), mAllowedServices(allowedServices), mName(name), mInfos(infos) {}

cShareUser::~cShareUser() = default;

// The list takes the job over: from here on PurgeServices is what deletes it. Unlike received
// jobs, failed sends are not trimmed when a new one arrives.
void cShareUser::AddSendService(cShareClientServiceSendFile* job) {
    {
        nOS::cProcessLockGuard hold(cShareManager::GetLock());
        mSendServices.Append(job);
    }
    NotifyShareJobsChanged();
}

namespace {

// Takes the oldest ended failed jobs out of the list, beyond the most a user keeps; a job that shows a row stays
// until the panel lets go of it.
void TakeSurplusFailures(cPointerArray& list, cPointerArray& taken) {
    // The first pass only counts, so that the second knows how many to drop. With two more
    // failures than the limit and the oldest one showing a row, the second pass skips that one and
    // takes the next two. If rows hold too many of them, more than the limit stay in the list.
    int32_t failed = 0;
    for (int32_t i = 0; i < list.Count(); ++i) {
        const auto* job = static_cast<cShareServerServiceSendFile*>(list[i]);
        if (job->IsFailed() && !job->IsRunning())
            ++failed;
    }
    for (int32_t i = 0; i < list.Count() && failed > kShareMostFailedReceiveJobs;) {
        auto* job = static_cast<cShareServerServiceSendFile*>(list[i]);
        if (job->IsFailed() && !job->IsRunning() && job->mRowWindow == nullptr) {
            list.RemoveAt(i);
            taken.Append(job);
            --failed;
            // The next job has moved into slot i, so the index must not advance.
            continue;
        }
        ++i;
    }
}

} // namespace

void cShareUser::AddReceiveService(cShareServerServiceSendFile* job) {
    cPointerArray dropped;
    {
        nOS::cProcessLockGuard hold(cShareManager::GetLock());
        mReceiveServices.Append(job);
        TakeSurplusFailures(mReceiveServices, dropped);
    }
    // Their threads have ended: deleting them waits for nothing.
    for (int32_t i = 0; i < dropped.Count(); ++i)
        delete static_cast<cShareServerServiceSendFile*>(dropped[i]);
    NotifyShareJobsChanged();
}

// On true the job belongs to the caller, since PurgeServices can no longer reach it. False means
// that it is not in the list or still shows a row.
bool cShareUser::TakeReceiveService(cShareServerServiceSendFile* job) {
    nOS::cProcessLockGuard hold(cShareManager::GetLock());
    const int32_t index = mReceiveServices.IndexOf(job);
    // The index is tested first, so a pointer that is no longer in the list is compared but not
    // dereferenced.
    if (index < 0 || job->mRowWindow != nullptr)
        return false;
    mReceiveServices.RemoveAt(index);
    return true;
}

// A user is worth keeping as a favorite, with infos, with a send job in any state, or with a
// received job that completed or was decided here. Received jobs that merely failed do not count.
bool cShareUser::IsKept() const {
    if (mFavorite || !mInfos.IsEmpty())
        return true;
    nOS::cProcessLockGuard hold(cShareManager::GetLock());
    if (mSendServices.Count() > 0)
        return true;
    for (int32_t i = 0; i < mReceiveServices.Count(); ++i)
        if (GetReceiveService(i)->IsCompleted() || GetReceiveService(i)->IsDecidedHere())
            return true;
    return false;
}

bool cShareUser::HasRunningJob() const {
    nOS::cProcessLockGuard hold(cShareManager::GetLock());
    for (int32_t i = 0; i < mSendServices.Count(); ++i)
        if (GetSendService(i)->IsRunning())
            return true;
    // CountRunningReceiveJobs takes the lock again on this thread, so the lock has to allow nested
    // holds.
    return CountRunningReceiveJobs() > 0;
}

int32_t cShareUser::CountRunningReceiveJobs() const {
    nOS::cProcessLockGuard hold(cShareManager::GetLock());
    int32_t running = 0;
    for (int32_t i = 0; i < mReceiveServices.Count(); ++i)
        if (GetReceiveService(i)->IsRunning())
            ++running;
    return running;
}

// Takes no lock itself: the loops in this class call it while holding the lock, so that the count
// and the slot agree. An index out of range gives null.
cShareClientServiceSendFile* cShareUser::GetSendService(int32_t index) const {
    return index >= 0 && index < mSendServices.Count() ? static_cast<cShareClientServiceSendFile*>(mSendServices[index])
                                                       : nullptr;
}

cShareServerServiceSendFile* cShareUser::GetReceiveService(int32_t index) const {
    return index >= 0 && index < mReceiveServices.Count()
               ? static_cast<cShareServerServiceSendFile*>(mReceiveServices[index])
               : nullptr;
}

// Searches the sends first, then the received jobs. The lock is released on return, so the pointer
// is good only as long as nobody purges or takes the job.
cShareService* cShareUser::FindService(const cGUID& id) const {
    nOS::cProcessLockGuard hold(cShareManager::GetLock());
    for (int32_t i = 0; i < mSendServices.Count(); ++i)
        if (GetSendService(i)->GetId() == id)
            return GetSendService(i);
    for (int32_t i = 0; i < mReceiveServices.Count(); ++i)
        if (GetReceiveService(i)->GetId() == id)
            return GetReceiveService(i);
    return nullptr;
}

// Bit 2 means online, bit 4 that the user allows service bit 2. The test for more than 0 keeps out
// -1, the value for services not yet known, which has every bit set: online with 3 gives 6, online
// with -1 gives 2.
uint32_t cShareUser::GetState() const {
    return (mOnline ? 2u : 0u) | (mAllowedServices > 0 && (mAllowedServices & 2) != 0 ? 4u : 0u);
}

namespace {

// Takes the jobs out of the list (newest first) that may go, under the lock; they are stopped and deleted after it,
// so that a job thread that waits for the lock is never waited for while the lock is held.
void TakePurgeable(cPointerArray& list, bool force, cPointerArray& taken) {
    // Walking from the end keeps the indices still to be visited valid after each removal.
    for (int32_t i = list.Count() - 1; i >= 0; --i) {
        cShareService* job = static_cast<cShareService*>(list[i]);
        if (!force && job->IsRunning())
            continue;
        list.RemoveAt(i);
        taken.Append(job);
    }
}

} // namespace

// Without force, running jobs stay in the lists; with it they are taken too and ended here.
void cShareUser::PurgeServices(bool force) {
    cPointerArray taken;
    {
        nOS::cProcessLockGuard hold(cShareManager::GetLock());
        TakePurgeable(mSendServices, force, taken);
        TakePurgeable(mReceiveServices, force, taken);
    }
    for (int32_t i = 0; i < taken.Count(); ++i) {
        cShareService* job = static_cast<cShareService*>(taken[i]);
        if (job->IsRunning()) {
            // Wake comes before Stop so that a job waiting on something gets out of its wait
            // first.
            job->Wake();
            job->Stop();
        }
        delete job;
    }
    NotifyShareJobsChanged();
}

void cShareUser::Save(cConfigFileInterface& config, const cWString& section, const cWString& prefix) {
    config.SetString(section, prefix + u"_name", mName);
    config.SetString(section, prefix + u"_auid", mAUID.ToString());
    config.SetString(section, prefix + u"_ip", mAddress);
    config.SetInt(section, prefix + u"_allowedservices", mAllowedServices);
    config.SetString(section, prefix + u"_infos", mInfos);
    config.SetBool(section, prefix + u"_favorite", mFavorite);
    nOS::cProcessLockGuard hold(cShareManager::GetLock());
    // Only transfers that ended completed or cancelled are stored: a failed one, or one still under way (it would
    // come back failed), is not.
    const auto write = [&](const cPointerArray& list, const char16_t* kind) {
        // The kind is part of both the section name and the count key, and Load spells out the
        // same names: a change here must be made there too.
        const cWString name(kind);
        int32_t written = 0;
        for (int32_t j = 0; j < list.Count(); ++j) {
            auto* job = static_cast<cShareFileJob*>(list[j]);
            if (job->IsRunning() || !(job->IsCompleted() || job->IsCancelled()) || job->IsFailed())
                continue;
            // Numbered by jobs written, not by list position, so there are no gaps: of three jobs
            // with the second failed, the others go to 0 and 1 and the count is 2. The section
            // name leaves out the prefix, so users saved with job lists need a section each.
            job->Save(config, section + u"_" + name + cWString::Format(u"%d", written), name);
            ++written;
        }
        config.SetString(section, prefix + u"_" + name + u"count", cWString::Format(u"%d", written));
    };
    write(mReceiveServices, u"receiveservice");
    write(mSendServices, u"sendservice");
}

// Fills only fields that are still unset, so values already known from the network or the caller
// win over stored ones. The favorite flag is the exception and is replaced each time.
void cShareUser::Load(cConfigFileInterface& config, const cWString& section, const cWString& prefix) {
    if (mName.IsEmpty())
        mName = config.GetString(section, prefix + u"_name", u"");
    if (!mAUID.IsSet())
        mAUID.FromString(config.GetString(section, prefix + u"_auid", u""));
    if (mAddress.IsEmpty())
        mAddress = config.GetString(section, prefix + u"_ip", u"");
    if (mAllowedServices == -1)
        mAllowedServices = config.GetInt(section, prefix + u"_allowedservices", 0);
    if (mInfos.IsEmpty())
        mInfos = config.GetString(section, prefix + u"_infos", u"");
    mFavorite = config.GetBool(section, prefix + u"_favorite", false);
    // Counts come from the file: a damaged one cannot make the loop run away.
    constexpr int32_t kMostJobs = 10000;
    // Only the upper end needs a cap, as a negative count runs the loop zero times.
    const int32_t receiveCount =
        std::min(config.GetString(section, prefix + u"_receiveservicecount", u"0").ToInt(), kMostJobs);
    const int32_t sendCount =
        std::min(config.GetString(section, prefix + u"_sendservicecount", u"0").ToInt(), kMostJobs);
    for (int32_t j = 0; j < receiveCount; ++j) {
        auto* job = new cShareServerServiceSendFile(this, nullptr, cWString(), kShareKindProject);
        job->Load(config, section + cWString::Format(u"_receiveservice%d", j), u"receiveservice");
        // The constructor has already given the job a fresh id, so this test depends on Load
        // replacing it with the stored one, as cShareService::Load does.
        if (job->GetId().IsSet())
            AddReceiveService(job);
        else
            delete job;
    }
    for (int32_t j = 0; j < sendCount; ++j) {
        auto* job = new cShareClientServiceSendFile(this, nullptr, cWString(), kShareKindProject);
        job->Load(config, section + cWString::Format(u"_sendservice%d", j), u"sendservice");
        if (job->GetId().IsSet())
            AddSendService(job);
        else
            delete job;
    }
}

namespace {

bool HasIncoming(cShareUser* user) {
    return user->CountReceiveServices() > 0;
}

// Call only after HasIncoming: with an empty list the index is -1 and the getter gives null.
// Newest means last added, as jobs are appended.
double NewestIncoming(cShareUser* user) {
    return user->GetReceiveService(user->CountReceiveServices() - 1)->GetStartTime();
}

} // namespace

// Puts online users before offline ones, and within each group those with the latest incoming job
// first; users without one follow. Given A online without jobs, B offline with a job from 50 and C
// online with one from 90, the result is C, A, B. Null entries are dropped.
void SortShareUsers(nBase::cArrayRCA<cShareUser>& list) {
    nOS::cProcessLockGuard hold(cShareManager::GetLock());
    nBase::cArrayRCA<cShareUser> sorted;
    int32_t onlineCount = 0;
    for (int32_t i = 0; i < list.Count(); ++i) {
        cShareUser* user = static_cast<cShareUser*>(list.Get(i));
        if (user == nullptr)
            continue;
        // The sorted list holds the online users in 0 to onlineCount - 1 and the offline ones
        // behind them, so each user is placed only within its own group's range.
        const int32_t begin = user->mOnline ? 0 : onlineCount;
        const int32_t end = user->mOnline ? onlineCount : sorted.Count();
        int32_t place = end;
        if (HasIncoming(user)) {
            const double newest = NewestIncoming(user);
            for (int32_t k = begin; k < end; ++k) {
                cShareUser* other = static_cast<cShareUser*>(sorted.Get(k));
                // The strict comparison leaves users with equal times in the order they came in.
                if (!HasIncoming(other) || NewestIncoming(other) < newest) {
                    place = k;
                    break;
                }
            }
        }
        sorted.Insert(user, place);
        if (user->mOnline)
            ++onlineCount;
    }
    list.Clear();
    list.AppendAll(sorted);
}
