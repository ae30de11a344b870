#include "share/share_service.h"

#include <atomic>
#include <cmath>

#include "foundation/config_file.h"
#include "foundation/system_info.h"

namespace {

// Discovery and presence jobs that exist: most delete themselves when their thread ends and belong to no list, so
// the end of the services waits for them here.
std::atomic<int32_t> gPresenceJobs{0};
std::atomic<bool> gServicesEnding{false};

} // namespace

cShareService::cShareService(int32_t type) : nOS::cThread(u"cShareService"), mType(type) {
    mId.Create();
    if (mType == kShareServicePresence)
        gPresenceJobs.fetch_add(1);
}

cShareService::~cShareService() {
    if (mType == kShareServicePresence)
        gPresenceJobs.fetch_sub(1);
}

namespace nShare {

void SetServicesEnding(bool ending) {
    gServicesEnding.store(ending);
}

bool AreServicesEnding() {
    return gServicesEnding.load();
}

bool WaitForPresenceJobs(double seconds) {
    const double end = nOS::GetMonotonicTime() + seconds;
    while (gPresenceJobs.load() > 0 && nOS::GetMonotonicTime() < end)
        nOS::Sleep(10);
    return gPresenceJobs.load() == 0;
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
