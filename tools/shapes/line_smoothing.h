#pragma once
// Line smoothing: the raw pen samples of a freehand stroke pass through a smoother before they reach the tool. One
// process-wide settings record chooses the method and its strength; each freehand shape owns a smoother that it feeds
// sample by sample and that hands the smoothed samples to a callback, either while the pen moves (real time) or all
// at once when the stroke ends. With smoothing off the smoother passes every sample straight through. The raw samples
// of the last stroke stay until the next stroke begins, so that the stroke can be smoothed again (Replay).
// The "averagepoints" method does not smooth the samples as they come: it takes the pen's latest sample from an idle
// callback of the toolkit at a steady pace, so that a resting pen can let the stroke catch up.
//
// Lengths along a stroke are measured between the samples' window positions (the third position pair), so the
// strength is a length in window pixels whatever the zoom. A sample at the canvas position of the one before it is
// ignored. User-interface thread only.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "foundation/wide_string.h"
#include "shell/input_queue.h"

class cHudContext;

// The methods.
inline constexpr int32_t kSmoothingAverage = 1;
inline constexpr int32_t kSmoothingPulledString = 2;
inline constexpr int32_t kSmoothingAveragePoints = 3;

// The settings record of the run, one for the whole program. Readers read the fields; writers go through the
// setters, which keep the value non-negative, tell the paint context where painting depends on the field, and let the
// draw smoothing panel show the change.
struct cDrawSmoothingSettings {
    int32_t Type = kSmoothingAverage;
    double Value = 2.0; // strength: averaging length, string length or sample count; never negative
    uint8_t IsActive = 0;
    uint8_t IsRealTime = 0;
    uint8_t IsHudActivated = 0;
    uint8_t CatchUp = 0;

    // The type, the active and the real-time switch announce a context change (reason 17). A value below 0 stores 0.
    static void SetType(int32_t type);
    static void SetValue(double value);
    static void SetActive(bool on);
    static void SetRealTime(bool on);
    static void SetHudActivated(bool on);
    static void SetCatchUp(bool on);
};

cDrawSmoothingSettings& GetDrawSmoothing();

// The panel that shows the settings, refreshed by every setter. Its owner installs the refresh; null removes it.
void SetLineSmoothingPanelRefresh(void (*refresh)());

// Writes the settings as text into out ("Type average Value 2.000000 IsActive 0 ..."), then applies the key and value
// pairs of the arguments (keys without regard to case) through the setters and announces a context change. Returns 0.
int32_t DrawSmoothingText(const cWString& arguments, cWString& out);
// The display name of a method; empty for an unknown one.
cWString GetDrawSmoothingTypeName(int32_t type);

using tSmoothedSampleOutput = std::function<void(const cPenEvent& sample)>;

// The "averagepoints" method: a moving average over a window of `amount` samples taken at a steady pace. While a
// stroke runs with an amount of at least 1e-10 its tick sits in the toolkit's idle list; each tick more than 5 ms after
// the previous take takes the latest fed sample, and every sample taken adds the weighted average of the amount + 1
// samples ending at it (the oldest at weight 1, the one e steps newer at s(1 - e/amount), s(t) = (3 - 2t) t t), so
// the smoothed point trails the pen. Without catch-up a take at the position of the sample before is ignored; with
// catch-up a resting pen is taken again and again, and the end of the stroke adds amount further averages so that the
// stroke reaches the pen. Below 1e-10 every fed sample passes straight through.
class cAveragePointsSmoother {
public:
    cAveragePointsSmoother() = default;
    cAveragePointsSmoother(const cAveragePointsSmoother&) = delete;
    cAveragePointsSmoother& operator=(const cAveragePointsSmoother&) = delete;
    // A moved smoother hands its place in the idle list to the new one.
    cAveragePointsSmoother(cAveragePointsSmoother&& other) { *this = std::move(other); }
    cAveragePointsSmoother& operator=(cAveragePointsSmoother&& other);
    // A smoother destroyed during a stroke leaves no tick behind in the idle list.
    ~cAveragePointsSmoother();

    void Begin(tSmoothedSampleOutput output, double amount, bool realTime, bool catchUp);
    // Passes the sample straight on when smoothing is off; otherwise keeps it for the next tick.
    void Feed(const cPenEvent& sample);
    // Leaves the idle list, adds the catch-up tail and, without real time, delivers the whole smoothed stroke.
    void End();
    // Smooths the samples taken in the last stroke again with new settings as a complete stroke.
    void Replay(tSmoothedSampleOutput output, double amount, bool realTime, bool catchUp);
    // The same over the given samples (those of a stroke smoothed by another method).
    void Replay(std::vector<cPenEvent> samples, tSmoothedSampleOutput output, double amount, bool realTime,
                bool catchUp);
    // The rope from the smoothed point to the pen.
    void DrawGuide(cHudContext* overlay);
    // The stroke length between two taken samples, on their window positions.
    double PathLength(int32_t a, int32_t b) const;
    // The idle callback: takes the latest fed sample when more than 5 ms passed since the last take.
    void Tick();

    const std::vector<cPenEvent>& Samples() const { return mSamples; }
    const std::vector<cPenEvent>& Smoothed() const { return mSmoothed; }

private:
    void Reset(tSmoothedSampleOutput output, double amount, bool realTime, bool catchUp);
    void AddSample(const cPenEvent& sample);
    void ComputeSmoothed();
    // amount further averages, each delivered at once in real time.
    void AddTail();
    // Without real time: gives the smoothed stroke a fade falling from 1 to 0 along it and delivers it.
    void DeliverAll();
    void Emit(const cPenEvent& sample);
    void SetTicking(bool on);

    std::vector<cPenEvent> mSamples;
    std::vector<cPenEvent> mSmoothed;
    double mPathLength = 0.0;
    tSmoothedSampleOutput mOutput;
    double mAmount = 0.0;
    bool mRealTime = true;
    double mLastTakeTime = 0.0;
    bool mCatchUp = false;
    cPenEvent mPending;
    bool mTicking = false;
};

class cStrokeSmoother {
public:
    // Starts a stroke: the strength is the settings' Value while smoothing is active, else 0; real time when forced
    // or when the settings ask for it. The raw samples of the previous stroke are forgotten.
    void Begin(tSmoothedSampleOutput output, bool forceRealTime);
    // Feeds one raw sample.
    void AddSample(const cPenEvent& sample);
    // Ends the stroke, delivering what is still due, and forgets the output.
    void Finish();
    // Runs the smoothing again over the raw samples of the last stroke as a complete stroke, with the current settings
    // and the new output.
    void Replay(tSmoothedSampleOutput output, bool forceRealTime);
    // Draws the smoother's state on the overlay; scale is window pixels per canvas pixel.
    void DrawHud(cHudContext* overlay, double scale);

    // The raw samples (for "averagepoints" the samples taken) and the smoothed ones of the stroke.
    const std::vector<cPenEvent>& RawSamples() const;
    const std::vector<cPenEvent>& SmoothedSamples() const;

private:
    bool PassesThrough() const;
    void Emit(const cPenEvent& sample);
    // One smoothed sample of the average method, or of the pulled string; false when none is due yet.
    bool ProduceAverage();
    bool StepString();

    std::vector<cPenEvent> mRaw;
    std::vector<cPenEvent> mSmoothed;
    tSmoothedSampleOutput mOutput;
    int32_t mType = kSmoothingAverage;
    double mStrength = 0.0;
    bool mRealTime = true;
    int32_t mNext = 0;
    double mTotalLength = 0.0;
    double mEmittedLength = 0.0;
    cAveragePointsSmoother mAveragePoints;
};
