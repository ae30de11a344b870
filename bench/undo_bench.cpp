// Undo push with 50,000 records held: the history of one document already holds 50,000 plain records of 64 bytes
// and its memory cap is exactly their total, so every push frees the oldest record (the steady state of a long
// session). Measured per push: the redo clear, the eviction, the node allocation and the link into the lists.
// Beside it, right after our loop and for as many pushes, the same records with a copy of their name pushed into a
// std::deque with a running byte total and the same eviction rule: a floor, not a peer (no public library keeps an
// undo history; the deque does none of the history's bookkeeping), timed the same way.
// Counters: pushes_per_s, vs_deque_floor (the deque's time per push over ours: above 1 we are faster), records (held
// after the run) and peak_over_cap (the largest amount by which the held bytes exceeded the cap after a push, in
// records; at most 2: the record at which the kept total reaches the cap stays, and the newest above it).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>

#include "document/document.h"
#include "document/multi_project.h"
#include "document/undo.h"

namespace {

constexpr int32_t kHeld = 50000;
constexpr int64_t kRecordSize = 64;

struct cPlainRecord {
    int64_t size;
    uint8_t payload[kRecordSize - sizeof(int64_t)];
};

int64_t gLiveBytes = 0;

int32_t NoChange(void*) {
    return 1;
}
int64_t RecordSize(void* object) {
    return static_cast<cPlainRecord*>(object)->size;
}
void FreeRecord(void* object) {
    gLiveBytes -= static_cast<cPlainRecord*>(object)->size;
    delete static_cast<cPlainRecord*>(object);
}

void Push(const cWString& name) {
    auto* record = new cPlainRecord{kRecordSize, {}};
    gLiveBytes += kRecordSize;
    if (!PushUndo(name, record, NoChange, NoChange, RecordSize, FreeRecord))
        FreeRecord(record);
}

// The floor: records with a copy of their name in a std::deque holding 50,000 of them.
class cDequeFloor {
public:
    cDequeFloor() {
        for (int32_t i = 0; i < kHeld; ++i)
            Push();
    }
    void Push() {
        // The same rule: free the oldest while the records newer than it reach the cap without it.
        while (mRecords.size() > 1 && mTotal - mRecords.front().record->size >= kCap) {
            mTotal -= mRecords.front().record->size;
            mRecords.pop_front();
        }
        mRecords.push_back(cEntry{std::make_unique<cPlainRecord>(cPlainRecord{kRecordSize, {}}), mName});
        mTotal += kRecordSize;
    }

private:
    static constexpr int64_t kCap = kHeld * kRecordSize;
    // Each entry keeps its record and a copy of the name, as the history's nodes do.
    struct cEntry {
        std::unique_ptr<cPlainRecord> record;
        cWString name;
    };
    std::deque<cEntry> mRecords;
    int64_t mTotal = 0;
    const cWString mName{u"Stroke"};
};

// Nanoseconds per push of the floor over `pushes` pushes, timed as our loop is.
double DequeFloorNsPerPush(int64_t pushes) {
    cDequeFloor floor;
    const auto start = std::chrono::steady_clock::now();
    for (int64_t i = 0; i < pushes; ++i)
        floor.Push();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return pushes ? seconds * 1e9 / double(pushes) : 0.0;
}

void BM_UndoPush50kDequeFloor(benchmark::State& state) {
    cDequeFloor floor;
    int64_t pushes = 0;
    for (auto _ : state) {
        floor.Push();
        ++pushes;
    }
    state.counters["pushes_per_s"] = benchmark::Counter(double(pushes), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_UndoPush50kDequeFloor);

void BM_UndoPush50k(benchmark::State& state) {
    cStoryboard document(640, 480, 24.0, 1.0, 0, 0);
    auto* clip = new cMultiProject(640, 480, cWString(u"bench"), 24.0, 1.0, 0, 0, &document);
    MakeProjectCurrent(clip->mId);
    const int64_t previousCap = GetUndoMemoryCap();
    SetUndoMemoryCap(kHeld * kRecordSize);
    const cWString name(u"Stroke");
    for (int32_t i = 0; i < kHeld; ++i)
        Push(name);

    int64_t peakOver = 0;
    int64_t pushes = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        Push(name);
        ++pushes;
        peakOver = std::max(peakOver, gLiveBytes - GetUndoMemoryCap());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double nsPerPush = pushes ? seconds * 1e9 / double(pushes) : 0.0;

    state.counters["pushes_per_s"] = benchmark::Counter(double(pushes), benchmark::Counter::kIsRate);
    state.counters["records"] = double(document.GetUndoHistory()->GetUndoList().Count());
    if (nsPerPush > 0.0)
        state.counters["vs_deque_floor"] = DequeFloorNsPerPush(pushes) / nsPerPush;
    state.counters["peak_over_cap"] = double(peakOver) / double(kRecordSize);
    cMultiProject::Close(clip);
    FreeAllUndoRecords();
    SetUndoMemoryCap(previousCap);
}
BENCHMARK(BM_UndoPush50k);

} // namespace
