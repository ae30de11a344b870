#include "share/share_service.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <unordered_set>

#include "foundation/config_file.h"
#include "foundation/system_info.h"

namespace {

// Discovery and presence jobs that exist: most delete themselves when their thread ends and belong to no list, so
// the end of the services wakes them and waits for them here.
struct cPresenceJobs {
    std::mutex lock;
    std::condition_variable gone;
    std::unordered_set<cShareService*> jobs;
};

cPresenceJobs& PresenceJobs() {
    static cPresenceJobs* jobs = new cPresenceJobs; // never destroyed: jobs may end while the program exits
    return *jobs;
}

std::atomic<bool> gServicesEnding{false};

} // namespace

cShareService::cShareService(int32_t type) : nOS::cThread(u"cShareService"), mType(type) {
    mId.Create();
    if (mType == kShareServicePresence) {
        cPresenceJobs& presence = PresenceJobs();
        std::lock_guard<std::mutex> hold(presence.lock);
        presence.jobs.insert(this);
    }
}

cShareService::~cShareService() {
    if (mType == kShareServicePresence) {
        cPresenceJobs& presence = PresenceJobs();
        std::lock_guard<std::mutex> hold(presence.lock);
        presence.jobs.erase(this);
        if (presence.jobs.empty()) {
            // A burst of datagrams grows the set's table: it does not keep that size once the burst is over.
            std::unordered_set<cShareService*>().swap(presence.jobs);
            presence.gone.notify_all();
        }
    }
}

namespace nShare {

void SetServicesEnding(bool ending) {
    gServicesEnding.store(ending);
    if (!ending)
        return;
    // The jobs waiting for an answer stop waiting now rather than at their next time-out. A job is taken out of the
    // set under the lock before its thread object goes, so each one woken here still exists.
    cPresenceJobs& presence = PresenceJobs();
    std::lock_guard<std::mutex> hold(presence.lock);
    for (cShareService* job : presence.jobs)
        job->Wake();
}

bool AreServicesEnding() {
    return gServicesEnding.load();
}

bool WaitForPresenceJobs(double seconds) {
    cPresenceJobs& presence = PresenceJobs();
    std::unique_lock<std::mutex> hold(presence.lock);
    const auto time = std::chrono::duration<double>(seconds > 0.0 ? std::min(seconds, 86400.0) : 0.0);
    return presence.gone.wait_for(hold, std::chrono::duration_cast<std::chrono::steady_clock::duration>(time),
                                  [&] { return presence.jobs.empty(); });
}

} // namespace nShare

bool cShareService::Start() {
    mStartTime = nOS::GetTime();
    return nOS::cThread::Start();
}

void cShareService::Run() {
    const int32_t result = Execute();
    if (result != 0)
        OnError(result);
}

int32_t cShareService::OnRowEvent(cAIRequester* row, uint32_t event, void* data) {
    (void)row;
    (void)event;
    (void)data;
    return 0;
}

void cShareService::CreateRow(cAIRequester* panel, int32_t gadgetId, const cRect& rectangle) {
    (void)panel;
    (void)gadgetId;
    (void)rectangle;
}

void cShareService::MoveRow(int32_t dx, int32_t dy) {
    (void)dx;
    (void)dy;
}

void cShareService::DeleteRow() {}

void cShareService::DrawRow() {}

int32_t cShareService::RowHeight() {
    return 0;
}

void cShareService::Save(cConfigFileInterface& config, const cWString& section, const cWString& prefix) {
    config.SetString(section, prefix + u"_id", mId.ToString());
    config.SetInt(section, prefix + u"_type", mType);
    const double seconds = std::trunc(mStartTime);
    config.SetInt64(section, prefix + u"_starttime", std::isfinite(seconds) ? int64_t(seconds) : 0);
}

void cShareService::Load(cConfigFileInterface& config, const cWString& section, const cWString& prefix) {
    cGUID id;
    id.FromString(config.GetString(section, prefix + u"_id", u""));
    mId = id;
    mType = config.GetInt(section, prefix + u"_type", mType);
    mStartTime = double(config.GetInt64(section, prefix + u"_starttime", 0));
}
