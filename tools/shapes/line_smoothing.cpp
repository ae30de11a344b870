/*
 * Smooths the pen samples of a stroke by one of three methods: a distance-weighted average, a
 * pulled string, or an average over a number of samples. A stroke runs Begin, AddSample for each
 * pen event, then Finish; results go to the output callback at once in real-time mode, otherwise
 * together at the end. cStrokeSmoother does the first two methods itself and hands the third to
 * cAveragePointsSmoother, which takes its samples from an idle tick. Both read their strength and
 * flags from one shared settings object at the start of a stroke, and both keep the raw samples so
 * that Replay can run them again.
 */
#include "tools/shapes/line_smoothing.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "config/localisation.h"
#include "document/neighbours.h"
#include "foundation/system_info.h"
#include "foundation/wide_string_list.h"
#include "gui/modal_loop.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/script_arguments.h"

namespace {

// Below this strength every method passes the samples straight through.
constexpr double kNoStrength = 1e-10;

// Ids passed to GetLocalizedText for the names of the three methods.
constexpr uint32_t kTextAverage = 11022980;
constexpr uint32_t kTextPulledString = 11022981;
constexpr uint32_t kTextAveragePoints = 11022974;

// The overlay: the string or the averaging curve, and the handles at its ends.
constexpr uint32_t kHudLineColour = 0xFF00C0FF;
constexpr uint32_t kHudHandleColour = 0xFFFFFFFF;
constexpr int32_t kHudHandleKind = 0;
constexpr int32_t kRopeHandleKind = 3;

// The sample-count average takes the pen's sample no closer than this many seconds apart.
constexpr double kTakeInterval = 0.005;

// Measured on thirdX and thirdY, not on the canvas x and y that the overlay draws with. The
// strength of the average and of the string is compared with this distance, so it has the same
// unit.
double WindowDistance(const cPenEvent& a, const cPenEvent& b) {
    return std::hypot(b.thirdX - a.thirdX, b.thirdY - a.thirdY);
}

// The smoothstep weight of a relative distance t (1 at the centre, 0 at one radius).
double Weight(double t) {
    // Flat at both ends, so a sample gains or loses influence gradually as it crosses the edge of
    // the window: t = 0.25 gives 0.15625, t = 0.5 gives 0.5, t = 0.75 gives 0.84375.
    return (3.0 - 2.0 * t) * t * t;
}

cPoint2D CanvasPoint(const cPenEvent& sample) {
    return cPoint2D(sample.x, sample.y);
}

// A plain function because the idle callback holds a function pointer and an object pointer.
// SetTicking passes this same pair to add and to remove the callback.
void TickAveragePoints(void* object) {
    static_cast<cAveragePointsSmoother*>(object)->Tick();
}

} // namespace

// The single settings object of the program, created on first use. The setters below write to it
// whatever object they are called through.
cDrawSmoothingSettings& GetDrawSmoothing() {
    static cDrawSmoothingSettings settings;
    return settings;
}

namespace {

// Null until a panel registers itself; the setters then change the settings without refreshing
// anything.
void (*gPanelRefresh)() = nullptr;

void RefreshSmoothingPanel() {
    if (gPanelRefresh != nullptr) {
        gPanelRefresh();
    }
}

} // namespace

void SetLineSmoothingPanelRefresh(void (*refresh)()) {
    gPanelRefresh = refresh;
}

// The running stroke keeps the type it copied in Begin, so a change here takes effect with the
// next Begin or Replay.
void cDrawSmoothingSettings::SetType(int32_t type) {
    GetDrawSmoothing().Type = type;
    ToolContextChanged(kContextSmoothing);
    RefreshSmoothingPanel();
}

void cDrawSmoothingSettings::SetValue(double value) {
    // Also NaN stores 0.
    GetDrawSmoothing().Value = value > 0.0 ? value : 0.0;
    // Unlike the type, active and real-time setters, this one refreshes the panel without
    // reporting a changed tool context. The HUD and catch-up setters do the same.
    RefreshSmoothingPanel();
}

void cDrawSmoothingSettings::SetActive(bool on) {
    GetDrawSmoothing().IsActive = on ? 1 : 0;
    ToolContextChanged(kContextSmoothing);
    RefreshSmoothingPanel();
}

void cDrawSmoothingSettings::SetRealTime(bool on) {
    GetDrawSmoothing().IsRealTime = on ? 1 : 0;
    ToolContextChanged(kContextSmoothing);
    RefreshSmoothingPanel();
}

void cDrawSmoothingSettings::SetHudActivated(bool on) {
    GetDrawSmoothing().IsHudActivated = on ? 1 : 0;
    RefreshSmoothingPanel();
}

void cDrawSmoothingSettings::SetCatchUp(bool on) {
    GetDrawSmoothing().CatchUp = on ? 1 : 0;
    RefreshSmoothingPanel();
}

// Reports the settings as they were before the call, then applies the key and value pairs in the
// arguments. The report uses the same keys and words as the arguments, so a caller can pass it
// back later to restore the earlier state.
int32_t DrawSmoothingText(const cWString& arguments, cWString& out) {
    const cDrawSmoothingSettings& settings = GetDrawSmoothing();
    const char16_t* typeWord = settings.Type == kSmoothingPulledString    ? u"pulledstring "
                               : settings.Type == kSmoothingAveragePoints ? u"averagepoints "
                                                                          : u"average ";
    auto flag = [](uint8_t on) { return on != 0 ? u"1 " : u"0 "; };
    // The report has to be complete before the loop below runs, because the setters change the
    // very object that settings refers to.
    out = cWString(u"Type ");
    out += typeWord;
    out += cWString::Format(u"Value %lf ", settings.Value);
    out += u"IsActive ";
    out += flag(settings.IsActive);
    out += u"IsRealTime ";
    out += flag(settings.IsRealTime);
    out += u"IsHudActivated ";
    out += flag(settings.IsHudActivated);
    out += u"CatchUp ";
    out += flag(settings.CatchUp);

    cWStringList words;
    SplitArguments(words, arguments);
    // Words are taken in pairs, and a last word without a partner is ignored: "IsActive 1 Value"
    // switches smoothing on and leaves the value alone. An unknown key is skipped together with
    // its value.
    for (int32_t i = 0; i + 1 < words.Count(); i += 2) {
        const cWString& key = words[i];
        const cWString& value = words[i + 1];
        if (key.EqualsNoCase(u"Type")) {
            // An unrecognised type word selects the plain average rather than keeping the current
            // type.
            cDrawSmoothingSettings::SetType(value.EqualsNoCase(u"pulledstring")    ? kSmoothingPulledString
                                            : value.EqualsNoCase(u"averagepoints") ? kSmoothingAveragePoints
                                                                                   : kSmoothingAverage);
        } else if (key.EqualsNoCase(u"Value")) {
            cDrawSmoothingSettings::SetValue(value.ToDouble());
        } else if (key.EqualsNoCase(u"IsActive")) {
            cDrawSmoothingSettings::SetActive(value.ToInt() != 0);
        } else if (key.EqualsNoCase(u"IsRealTime")) {
            cDrawSmoothingSettings::SetRealTime(value.ToInt() != 0);
        } else if (key.EqualsNoCase(u"IsHudActivated")) {
            cDrawSmoothingSettings::SetHudActivated(value.ToInt() != 0);
        } else if (key.EqualsNoCase(u"CatchUp")) {
            cDrawSmoothingSettings::SetCatchUp(value.ToInt() != 0);
        }
    }
    // Sent even when no pair was given; it also covers Value, IsHudActivated and CatchUp, whose
    // setters don't report a context change.
    ToolContextChanged(kContextSmoothing);
    return 0;
}

cWString GetDrawSmoothingTypeName(int32_t type) {
    switch (type) {
    case kSmoothingAverage:
        return GetLocalizedText(kTextAverage);
    case kSmoothingPulledString:
        return GetLocalizedText(kTextPulledString);
    case kSmoothingAveragePoints:
        return GetLocalizedText(kTextAveragePoints);
    default:
        return cWString();
    }
}

// Copies the settings for the whole stroke, so later changes don't disturb one in progress.
// Inactive smoothing is stored as strength 0, which PassesThrough then recognises, so no separate
// flag is needed.
void cStrokeSmoother::Begin(tSmoothedSampleOutput output, bool forceRealTime) {
    const cDrawSmoothingSettings& settings = GetDrawSmoothing();
    mRaw.clear();
    mSmoothed.clear();
    mOutput = std::move(output);
    mType = settings.Type;
    mStrength = settings.IsActive != 0 ? settings.Value : 0.0;
    mRealTime = forceRealTime || settings.IsRealTime != 0;
    mNext = 0;
    mTotalLength = 0.0;
    mEmittedLength = 0.0;
    if (mType == kSmoothingAveragePoints) {
        mAveragePoints.Begin(mOutput, mStrength, mRealTime, settings.CatchUp != 0);
    }
}

// Chosen by the type of the last stroke, not by the current setting, since that type decides which
// object holds the samples.
const std::vector<cPenEvent>& cStrokeSmoother::RawSamples() const {
    return mType == kSmoothingAveragePoints ? mAveragePoints.Samples() : mRaw;
}

const std::vector<cPenEvent>& cStrokeSmoother::SmoothedSamples() const {
    return mType == kSmoothingAveragePoints ? mAveragePoints.Smoothed() : mSmoothed;
}

bool cStrokeSmoother::PassesThrough() const {
    return mStrength < kNoStrength;
}

void cStrokeSmoother::Emit(const cPenEvent& sample) {
    if (mOutput) {
        mOutput(sample);
    }
}

// Stores the sample first and then lets the chosen method work on mRaw. In real-time mode one new
// sample can release several results or none, hence the loops; otherwise the samples wait for
// Finish.
void cStrokeSmoother::AddSample(const cPenEvent& sample) {
    if (mType == kSmoothingAveragePoints) {
        mAveragePoints.Feed(sample);
        return;
    }
    // A pen that rests adds nothing.
    if (!mRaw.empty() && mRaw.back().x == sample.x && mRaw.back().y == sample.y) {
        return;
    }
    mRaw.push_back(sample);
    if (PassesThrough()) {
        Emit(sample);
        return;
    }
    if (mType == kSmoothingPulledString) {
        while (mRealTime && StepString()) {
        }
        return;
    }
    if (mRaw.size() >= 2) {
        // Has to be up to date before ProduceAverage runs, which decides from the total length
        // whether enough stroke lies ahead.
        mTotalLength += WindowDistance(mRaw[mRaw.size() - 2], mRaw.back());
    }
    while (mRealTime && ProduceAverage()) {
    }
}

// Produces the smoothed version of raw sample mNext and returns false when it can't yet. The
// average covers the raw samples within mStrength along the stroke on both sides, weighted by
// their distance along the path.
bool cStrokeSmoother::ProduceAverage() {
    const int32_t count = int32_t(mRaw.size());
    const int32_t n = mNext;
    if (n >= count) {
        return false;
    }
    // mEmittedLength reaches up to sample n - 1, so adding this step gives the path length at
    // sample n.
    const double step = n > 0 ? WindowDistance(mRaw[size_t(n - 1)], mRaw[size_t(n)]) : 0.0;
    // The sample needs one radius of stroke after it.
    if (mTotalLength - (mEmittedLength + step) < mStrength) {
        // With strength 20 and a stroke of 100 so far, a sample at length 75 is produced and one
        // at 85 has to wait. The same test applies when Finish drains the stroke, so samples in
        // its last radius yield no result.
        return false;
    }
    cPenEvent sum = mRaw[size_t(n)];
    double weights = 1.0;
    int32_t back = n;
    int32_t ahead = n;
    double backLength = 0.0;
    double aheadLength = 0.0;
    // Walks outwards from n, one sample per side and round, until both sides have left the radius
    // or the samples run out. Near the start, back stays at sample 0 and is added again in each
    // further round while it lies within the radius, which holds the first results close to the
    // start.
    for (int32_t k = 1; n - k >= 0 || n + k <= count - 1; ++k) {
        if (back > 0) {
            backLength += WindowDistance(mRaw[size_t(back - 1)], mRaw[size_t(back)]);
            --back;
        }
        if (ahead < count - 1) {
            aheadLength += WindowDistance(mRaw[size_t(ahead)], mRaw[size_t(ahead + 1)]);
            ++ahead;
        }
        if (backLength >= mStrength && aheadLength >= mStrength) {
            break;
        }
        if (backLength < mStrength) {
            const double w = Weight(1.0 - backLength / mStrength);
            // Each weight added to sum must also be added to weights, or the result below is
            // scaled wrongly.
            sum.AddScaled(mRaw[size_t(back)], w);
            weights += w;
        }
        if (aheadLength < mStrength) {
            const double w = Weight(1.0 - aheadLength / mStrength);
            sum.AddScaled(mRaw[size_t(ahead)], w);
            weights += w;
        }
    }
    cPenEvent result;
    result.SetScaled(sum, weights);
    const double lengthHere = mEmittedLength + step;
    // The fade needs the final length, which is known only when the stroke is produced after its
    // end. At length 50 of 200 it is 0.75.
    if (!mRealTime && mTotalLength > 0.0) {
        result.fade.valid = 1;
        result.fade.value = 1.0 - std::min(std::max(lengthHere / mTotalLength, 0.0), 1.0);
    }
    mSmoothed.push_back(result);
    mEmittedLength = lengthHere;
    ++mNext;
    Emit(result);
    return true;
}

// Moves the bead, the last smoothed sample, towards the next pen sample that pulls the string
// taut. Samples closer than mStrength are consumed without output, so a false return means that
// the raw samples are used up.
bool cStrokeSmoother::StepString() {
    const int32_t count = int32_t(mRaw.size());
    if (mNext >= count) {
        return false;
    }
    if (mNext == 0) {
        // The first sample is passed on unchanged, which gives the loop below a bead to start
        // from.
        mSmoothed.push_back(mRaw.front());
        mNext = 1;
        Emit(mRaw.front());
        return true;
    }
    while (mNext < count) {
        const cPenEvent bead = mSmoothed.back();
        const cPenEvent& pen = mRaw[size_t(mNext)];
        const double distance = WindowDistance(bead, pen);
        ++mNext;
        if (distance >= mStrength) {
            cPenEvent pulled;
            // Leaves the bead exactly one string length behind the pen: with strength 10 and
            // distance 25 the fraction is 0.6, so it moves 15 and stops 10 short. The division is
            // reached only when distance is at least mStrength, which is above zero here.
            cPenEvent::Interpolate(pulled, bead, pen, 1.0 - mStrength / distance);
            pulled.fade = pen.fade;
            mSmoothed.push_back(pulled);
            Emit(pulled);
            return true;
        }
    }
    return false;
}

void cStrokeSmoother::Finish() {
    if (mType == kSmoothingAveragePoints) {
        mAveragePoints.End();
        mOutput = nullptr;
        return;
    }
    // Pass-through and real-time strokes have already delivered their results, so only a deferred
    // stroke is drained here. The string's bead stays where the last pull left it and isn't
    // brought up to the pen.
    if (!PassesThrough() && !mRealTime) {
        if (mType == kSmoothingPulledString) {
            while (StepString()) {
            }
        } else {
            while (ProduceAverage()) {
            }
        }
    }
    // Lets go of the callback and whatever it holds; a later Emit does nothing.
    mOutput = nullptr;
}

// Runs the stored raw samples of the last stroke through the current settings, which may name
// another method than the one that recorded them. The samples are stored again on the way, so a
// stroke can be replayed repeatedly.
void cStrokeSmoother::Replay(tSmoothedSampleOutput output, bool forceRealTime) {
    const cDrawSmoothingSettings& settings = GetDrawSmoothing();
    if (settings.Type == kSmoothingAveragePoints) {
        // The sample-count average runs over the samples of the last stroke as if each had been taken by a tick.
        std::vector<cPenEvent> samples = mType == kSmoothingAveragePoints ? mAveragePoints.Samples() : mRaw;
        // Changed only after the samples were fetched, because that choice depends on the type of
        // the previous stroke.
        mType = kSmoothingAveragePoints;
        mStrength = settings.IsActive != 0 ? settings.Value : 0.0;
        mRealTime = forceRealTime || settings.IsRealTime != 0;
        mAveragePoints.Replay(std::move(samples), std::move(output), mStrength, mRealTime, settings.CatchUp != 0);
        return;
    }
    if (mType == kSmoothingAveragePoints) {
        // Brings the samples over to mRaw, where the two other methods expect them.
        mRaw = mAveragePoints.Samples();
    }
    // Moved out first, since Begin clears mRaw and AddSample fills it again during the loop.
    std::vector<cPenEvent> raw = std::move(mRaw);
    Begin(std::move(output), forceRealTime);
    for (const cPenEvent& sample : raw) {
        AddSample(sample);
    }
    Finish();
}

void cStrokeSmoother::DrawHud(cHudContext* overlay, double scale) {
    if (mType == kSmoothingAveragePoints) {
        if (!PassesThrough()) {
            mAveragePoints.DrawGuide(overlay);
        }
        return;
    }
    if (overlay == nullptr || mRaw.empty() || PassesThrough()) {
        return;
    }
    const cHudStyle line(kHudLineColour);
    const cHudStyle handle(kHudHandleColour);
    const cPenEvent& pen = mRaw.back();
    if (mType == kSmoothingPulledString) {
        if (mSmoothed.empty()) {
            return;
        }
        const cPenEvent& bead = mSmoothed.back();
        const double distance = WindowDistance(bead, pen);
        if (distance >= mStrength) {
            overlay->DrawLine(CanvasPoint(bead), CanvasPoint(pen), line);
        } else {
            // A slack string sags below its midpoint by the slack.
            const double sag = (mStrength - distance) / (scale > 0.0 ? scale : 1.0);
            // The slack is measured like the strength, so it is divided by scale to fit x and y:
            // strength 20, distance 12 and scale 2 put the control point 4 below the midpoint.
            const cPoint2D control((bead.x + pen.x) * 0.5, (bead.y + pen.y) * 0.5 + sag);
            overlay->DrawQuadraticCurve(CanvasPoint(bead), control, CanvasPoint(pen), line);
        }
        overlay->DrawPointHandle(CanvasPoint(bead), kHudHandleKind, handle, 0);
        overlay->DrawPointHandle(CanvasPoint(pen), kHudHandleKind, handle, 0);
        return;
    }
    const cPenEvent& start = mSmoothed.empty() ? mRaw.front() : mSmoothed.back();
    const int32_t count = int32_t(mRaw.size());
    // The raw sample halfway between the next one to be averaged and the pen bends the curve: 10
    // samples with mNext at 4 give index 6. When it coincides with either end, a straight line is
    // drawn instead.
    const int32_t middle = (count + mNext - 1) / 2;
    if (middle < 1 || middle == mNext || middle == count - 1) {
        overlay->DrawLine(CanvasPoint(start), CanvasPoint(pen), line);
    } else {
        overlay->DrawQuadraticCurve(CanvasPoint(start), CanvasPoint(mRaw[size_t(middle)]), CanvasPoint(pen), line);
    }
    overlay->DrawPointHandle(CanvasPoint(start), kHudHandleKind, handle, 0);
    overlay->DrawPointHandle(CanvasPoint(pen), kHudHandleKind, handle, 0);
}

cAveragePointsSmoother::~cAveragePointsSmoother() {
    // The idle callback holds this object's address and must be gone before the object is.
    SetTicking(false);
}

cAveragePointsSmoother& cAveragePointsSmoother::operator=(cAveragePointsSmoother&& other) {
    if (this != &other) {
        SetTicking(false);
        const bool ticking = other.mTicking;
        // The registration is tied to an address and can't be moved: the other object's callback
        // is removed here, and this object registers its own at the end, once all its fields are
        // in place.
        other.SetTicking(false);
        mSamples = std::move(other.mSamples);
        mSmoothed = std::move(other.mSmoothed);
        mPathLength = other.mPathLength;
        mOutput = std::move(other.mOutput);
        mAmount = other.mAmount;
        mRealTime = other.mRealTime;
        mLastTakeTime = other.mLastTakeTime;
        mCatchUp = other.mCatchUp;
        mPending = other.mPending;
        SetTicking(ticking);
    }
    return *this;
}

void cAveragePointsSmoother::SetTicking(bool on) {
    // Keeps the callback registered at most once and makes repeated calls harmless, so End and the
    // destructor can both switch it off.
    if (on == mTicking) {
        return;
    }
    cCallbackFunctor tick;
    tick.function = TickAveragePoints;
    tick.object = this;
    if (on) {
        AddIdleCallback(tick, true);
    } else {
        RemoveIdleCallback(tick);
    }
    mTicking = on;
}

void cAveragePointsSmoother::Reset(tSmoothedSampleOutput output, double amount, bool realTime, bool catchUp) {
    mOutput = std::move(output);
    mAmount = amount;
    mRealTime = realTime;
    mCatchUp = catchUp;
    mSamples.clear();
    mSmoothed.clear();
    mPathLength = 0.0;
    mLastTakeTime = 0.0;
}

void cAveragePointsSmoother::Begin(tSmoothedSampleOutput output, double amount, bool realTime, bool catchUp) {
    Reset(std::move(output), amount, realTime, catchUp);
    // Below this strength Feed passes samples on directly and no tick is needed.
    if (mAmount >= kNoStrength) {
        SetTicking(true);
    }
}

void cAveragePointsSmoother::Emit(const cPenEvent& sample) {
    if (mOutput) {
        mOutput(sample);
    }
}

// With smoothing on, this only remembers the newest sample and Tick decides when to take it. Of
// several events that arrive between two takes, only the last enters the average.
void cAveragePointsSmoother::Feed(const cPenEvent& sample) {
    if (mAmount < kNoStrength) {
        mSamples.push_back(sample);
        Emit(sample);
        return;
    }
    mPending = sample;
}

void cAveragePointsSmoother::Tick() {
    const double now = nOS::GetTime();
    if (now - mLastTakeTime > kTakeInterval) {
        AddSample(mPending);
        mLastTakeTime = now;
    }
}

double cAveragePointsSmoother::PathLength(int32_t a, int32_t b) const {
    double length = 0.0;
    for (int32_t i = std::min(a, b); i < std::max(a, b); ++i) {
        length += WindowDistance(mSamples[size_t(i)], mSamples[size_t(i + 1)]);
    }
    return length;
}

void cAveragePointsSmoother::AddSample(const cPenEvent& sample) {
    // With catch-up a resting pen is taken again on each due tick, so the average keeps moving
    // until it reaches the pen. Without it repeats are dropped and the average stops with the pen.
    if (!mCatchUp && !mSamples.empty() && mSamples.back().x == sample.x && mSamples.back().y == sample.y) {
        return;
    }
    const int32_t count = int32_t(mSamples.size());
    if (count >= 2) {
        mPathLength += PathLength(count - 2, count - 1);
    }
    mSamples.push_back(sample);
    ComputeSmoothed();
    if (mRealTime) {
        Emit(mSmoothed.back());
    }
}

// Appends one average over a window of mAmount samples that ends at position k, the number of
// averages made so far. mSamples must not be empty, or the clamp in at() has no valid range.
void cAveragePointsSmoother::ComputeSmoothed() {
    const int32_t last = int32_t(mSamples.size()) - 1;
    const double k = double(mSmoothed.size());
    auto at = [&](double position) -> const cPenEvent& {
        // Positions outside the stroke use its first or last sample, so the first average equals
        // the first sample, and AddTail can move the window past the end.
        return mSamples[size_t(std::clamp(int32_t(std::trunc(position)), 0, last))];
    };
    // The oldest sample of the window at full weight, the newer ones fading towards the pen.
    cPenEvent sum = at(k - mAmount);
    double weights = 1.0;
    // With mAmount 4 and k = 9 the window covers samples 5 to 9 with weights 1, 0.84375, 0.5,
    // 0.15625 and 0. The full weight on the oldest one makes the result trail behind the pen.
    for (int32_t d = 1; d <= mAmount; ++d) {
        const double w = Weight(1.0 - d / mAmount);
        sum.AddScaled(at(k - mAmount + d), w);
        weights += w;
    }
    cPenEvent result;
    result.SetScaled(sum, weights);
    mSmoothed.push_back(result);
}

// Moves the window on until it holds nothing but the last sample, so that the smoothed stroke ends
// there. With 10 samples and mAmount 4, k runs from 10 to 13 and the last window starts at sample
// 9.
void cAveragePointsSmoother::AddTail() {
    for (int32_t i = 0; i < mAmount; ++i) {
        ComputeSmoothed();
        if (mRealTime) {
            Emit(mSmoothed.back());
        }
    }
}

// Takes two passes, because the fade at a point depends on the length of the whole smoothed path:
// 20 along a path of 80 gives 0.75, and the last point gets 0. A path without length keeps the
// fade it has, which avoids dividing by zero.
void cAveragePointsSmoother::DeliverAll() {
    double total = 0.0;
    for (size_t i = 1; i < mSmoothed.size(); ++i) {
        total += WindowDistance(mSmoothed[i - 1], mSmoothed[i]);
    }
    double along = 0.0;
    for (size_t i = 0; i < mSmoothed.size(); ++i) {
        if (i > 0) {
            along += WindowDistance(mSmoothed[i - 1], mSmoothed[i]);
        }
        if (total > kNoStrength) {
            mSmoothed[i].fade.valid = 1;
            mSmoothed[i].fade.value = 1.0 - std::min(1.0, std::max(0.0, along / total));
        }
        Emit(mSmoothed[i]);
    }
}

void cAveragePointsSmoother::End() {
    if (mAmount < kNoStrength) {
        mOutput = nullptr;
        return;
    }
    // Comes first so that no further tick can add a sample behind the tail.
    SetTicking(false);
    if (mSamples.empty()) {
        return;
    }
    if (mCatchUp) {
        // The tail lifts the pen at the end of the stroke.
        if (mSamples.back().pressureValid != 0) {
            mSamples.back().pressure = 0.0;
        }
        // The pressure has to be cleared before this, since the tail averages read the last sample
        // again and again and so fade towards zero pressure.
        AddTail();
    }
    if (!mRealTime) {
        DeliverAll();
    }
    mOutput = nullptr;
}

void cAveragePointsSmoother::Replay(tSmoothedSampleOutput output, double amount, bool realTime, bool catchUp) {
    // Passed by value, so the samples are copied before Reset clears mSamples.
    Replay(mSamples, std::move(output), amount, realTime, catchUp);
}

void cAveragePointsSmoother::Replay(std::vector<cPenEvent> samples, tSmoothedSampleOutput output, double amount,
                                    bool realTime, bool catchUp) {
    // Returns before Reset, so an empty replay leaves the results of the last stroke as they are.
    if (samples.empty()) {
        return;
    }
    Reset(std::move(output), amount, realTime, catchUp);
    if (mAmount >= kNoStrength) {
        // Samples go straight to AddSample without ticks or waiting. Repeats recorded with
        // catch-up are dropped here when catch-up is now off.
        for (const cPenEvent& sample : samples) {
            AddSample(sample);
        }
        if (mCatchUp) {
            // Unlike End, this leaves the pressure of the last sample as it was recorded.
            AddTail();
        }
        if (!mRealTime) {
            DeliverAll();
        }
    } else {
        for (const cPenEvent& sample : samples) {
            mSamples.push_back(sample);
            Emit(sample);
        }
    }
    mOutput = nullptr;
}

// Links the newest average, or the first sample when there is none yet, to the last sample taken.
// That sample can lag behind the pen, as mPending isn't drawn.
void cAveragePointsSmoother::DrawGuide(cHudContext* overlay) {
    if (overlay == nullptr || mSamples.empty()) {
        return;
    }
    const cHudStyle line(kHudLineColour);
    const cHudStyle handle(kHudHandleColour);
    const int32_t count = int32_t(mSamples.size());
    const int32_t smoothed = int32_t(mSmoothed.size());
    const int32_t middle = smoothed == 0 ? (count - 1) / 2 : (count - 1 + smoothed) / 2;
    const cPenEvent& pen = mSamples.back();
    const cPenEvent& start = smoothed == 0 ? mSamples.front() : mSmoothed.back();
    const bool straight = middle < 1 || middle == count - 1 || (smoothed > 0 && middle == smoothed);
    overlay->DrawPointHandle(CanvasPoint(start), kRopeHandleKind, handle, 0);
    if (straight) {
        overlay->DrawLine(CanvasPoint(start), CanvasPoint(pen), line);
    } else {
        overlay->DrawQuadraticCurve(CanvasPoint(start), CanvasPoint(mSamples[size_t(middle)]), CanvasPoint(pen), line);
    }
    overlay->DrawPointHandle(CanvasPoint(pen), kRopeHandleKind, handle, 0);
}
