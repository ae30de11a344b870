#pragma once
// Line smoothing: the raw pen samples of a freehand stroke pass through a smoother before they reach the tool. One
// process-wide settings record chooses the method and its strength; each freehand shape owns a smoother that it feeds
// sample by sample and that hands the smoothed samples to a callback, either while the pen moves (real time) or all
// at once when the stroke ends. With smoothing off the smoother passes every sample straight through. The raw samples
// of the last stroke stay until the next stroke begins, so that the stroke can be smoothed again (Replay).
//
// Lengths along a stroke are measured between the samples' window positions (the third position pair), so the
// strength is a length in window pixels whatever the zoom. A sample at the canvas position of the one before it is
// ignored. User-interface thread only.
#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/wide_string.h"
#include "shell/input_queue.h"

class cHudContext;

// The methods.
inline constexpr int32_t kSmoothingAverage = 1;
inline constexpr int32_t kSmoothingPulledString = 2;
inline constexpr int32_t kSmoothingAveragePoints = 3;

struct cDrawSmoothing {
    int32_t Type = kSmoothingAverage;
    double Value = 2.0; // strength: averaging length, string length or sample count; never negative
    uint8_t IsActive = 0;
    uint8_t IsRealTime = 0;
    uint8_t IsHudActivated = 0;
    uint8_t CatchUp = 0;
};

// The settings record of the run.
cDrawSmoothing& GetDrawSmoothing();
// The setters; the type, the active and the real-time switch announce a context change (reason 17). A negative value
// stores 0.
void SetDrawSmoothingType(int32_t type);
void SetDrawSmoothingValue(double value);
void SetDrawSmoothingActive(bool on);
void SetDrawSmoothingRealTime(bool on);
void SetDrawSmoothingHudActivated(bool on);
void SetDrawSmoothingCatchUp(bool on);
// Writes the settings as text into out ("Type average Value 2.000000 IsActive 0 ..."), then applies the key and value
// pairs of the arguments (keys without regard to case) and announces a context change. Returns 0.
int32_t DrawSmoothingText(const cWString& arguments, cWString& out);
// The display name of a method; empty for an unknown one.
cWString GetDrawSmoothingTypeName(int32_t type);

using tSmoothedSampleOutput = std::function<void(const cPenEvent& sample)>;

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

    const std::vector<cPenEvent>& RawSamples() const { return mRaw; }
    const std::vector<cPenEvent>& SmoothedSamples() const { return mSmoothed; }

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
};
