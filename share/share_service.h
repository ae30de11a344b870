#pragma once
// The jobs of the share services: each does its network work on a thread of its own ("cShareService").
#include <cstdint>

#include "foundation/guid.h"
#include "foundation/rect.h"
#include "foundation/thread.h"
#include "foundation/wide_string.h"

class cAIRequester;
class cConfigFileInterface;

// Job types.
constexpr int32_t kShareServicePresence = 1; // discovery and presence
constexpr int32_t kShareServiceFile = 2;     // sending or receiving one file

namespace nShare {
// The end of the services: while it is set, discovery and presence checks stop waiting for answers. The wait gives
// true once no discovery or presence job is left (they end by themselves), false when the time ran out first.
void SetServicesEnding(bool ending);
bool AreServicesEnding();
bool WaitForPresenceJobs(double seconds);
} // namespace nShare

class cShareService : public nOS::cThread {
public:
    // A fresh id; start time 0.
    explicit cShareService(int32_t type);
    ~cShareService() override;

    // Notes the start time and starts the thread; false when the thread cannot be started.
    bool Start();
    // The thread body: Execute, and OnError with its result when it is not 0.
    void Run() override;
    virtual int32_t Execute() = 0;
    virtual void OnError(int32_t code) = 0;

    // The job's row in the manager panel (the file jobs draw themselves; the others have none).
    virtual int32_t OnRowEvent(cAIRequester* row, uint32_t event, void* data);
    virtual void CreateRow(cAIRequester* panel, int32_t gadgetId, const cRect& rectangle);
    virtual void MoveRow(int32_t dx, int32_t dy);
    virtual void DeleteRow();
    virtual void DrawRow();
    virtual int32_t RowHeight();

    // The job record: prefix + "_id", "_type" and "_starttime" (whole seconds) in the section.
    virtual void Save(cConfigFileInterface& config, const cWString& section, const cWString& prefix);
    virtual void Load(cConfigFileInterface& config, const cWString& section, const cWString& prefix);

    const cGUID& GetId() const { return mId; }
    int32_t GetType() const { return mType; }
    double GetStartTime() const { return mStartTime; }
    void SetStartTime(double seconds) { mStartTime = seconds; }

protected:
    // True when the thread was asked to stop or wake (the job then ends).
    bool IsInterrupted() const { return IsStopRequested() || IsWakeRequested(); }

    cGUID mId;
    int32_t mType;
    double mStartTime = 0.0;
};
