/*
 * Records a painted stroke into key tracks and samples those tracks for a renderer that is
 * installed as a hook. StartStrokeRecording begins a recording, and OnStrokeResult receives it,
 * optionally fits it to the selection and copies its keys into the filter's own key list.
 * StrokeSettingsAt then evaluates that list at a given time. Recordings use the fixed kAutoPaint
 * track ids, while the filter's tracks are looked up through their parameters, so each copy maps
 * one numbering to the other. The mRecording flag ties the start, the result and the destructor
 * together.
 */
#include "effects/filters/auto_paint_filter.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "config/localisation.h"
#include "document/frame_scope.h"
#include "document/multi_project.h"
#include "effects/filters/filter_anatomy.h"
#include "effects/filters/filter_stack.h"
#include "effects/keys/key_list.h"
#include "effects/keys/key_framer_path.h"
#include "effects/manipulators/meta_context.h"
#include "effects/manipulators/meta_handles.h"
#include "effects/manipulators/meta_path.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_group.h"
#include "effects/params/parameter_point.h"
#include "effects/params/parameter_stroke.h"
#include "foundation/random.h"

namespace nFilterStack {

namespace {

constexpr uint32_t kAutoPaintTextName = 29210;
constexpr uint32_t kAutoPaintTextPercent = 1050;
constexpr uint32_t kAutoPaintTextExtra = 29270;

// One hook serves all instances. While it is null, RenderInPlace leaves the image as it is.
tAutoPaintRenderHook gAutoPaintRenderHook = nullptr;

cWString AutoPaintText(uint32_t id) {
    return id == 0 ? cWString() : GetLocalizedText(id);
}

// The parameter's first key track; 0 without one.
int32_t AutoPaintTrackOf(const cParameter* parameter) {
    const cValueArray<int32_t> ids = parameter->KeyTrackIds();
    return ids.Count() > 0 ? ids[0] : 0;
}

// The parameter's value at the time from its first track; the current value when the track is missing.
double AutoPaintRealAt(cKeyList* keys, cParameterBoundedDouble* parameter, double time) {
    cKeyArgs args;
    // Id 0 means that the parameter has no track, so it is ruled out before the evaluation. An
    // evaluation that returns 0 also ends at the parameter's current value.
    if (keys != nullptr && AutoPaintTrackOf(parameter) != 0 &&
        keys->EvaluateTrack(AutoPaintTrackOf(parameter), time, &args) != 0)
        return args.d[0];
    return parameter->Value();
}

// A key counts as true when either its real or its integer slot is nonzero: d[0] = 0.0 with
// integer = 1 gives true.
bool AutoPaintBoolAt(cKeyList* keys, cParameterBool* parameter, double time) {
    cKeyArgs args;
    if (keys != nullptr && AutoPaintTrackOf(parameter) != 0 &&
        keys->EvaluateTrack(AutoPaintTrackOf(parameter), time, &args) != 0)
        return args.d[0] != 0.0 || args.integer != 0;
    return parameter->Value();
}

// These five tables are read with the same index, 0 to 3, so an entry moved in one has to move in
// the others.
constexpr uint32_t kEnabledName[4] = {29275, 29276, 29277, 29278};
constexpr uint32_t kEnabledTip[4] = {29490, 29491, 29492, 29493};
constexpr uint32_t kAmountName[4] = {29264, 29265, 29266, 29267};
constexpr uint32_t kAmountTip[4] = {29424, 29425, 29426, 29427};
constexpr int32_t kAmountTrack[4] = {kAutoPaintAmount1Track, kAutoPaintAmount2Track, kAutoPaintAmount3Track,
                                     kAutoPaintAmount4Track};

} // namespace

void SetAutoPaintRenderHook(tAutoPaintRenderHook hook) {
    gAutoPaintRenderHook = hook;
}

const cGUID& cFSFAutoPaint::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("32b6e8a8-bc40-11d7-9d7c-00105aafaaab");
    return id;
}

const cGUID& cFSFAutoPaint::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("328c5ab6-bc40-11d7-9c76-00105aafaaab");
    return id;
}

void cFSFAutoPaint::Register() {
    RegisterFilterClassAndBin<cFSFAutoPaint>(cWString(u"AutoPaint"));
}

cFSFAutoPaint::cFSFAutoPaint(cFilterStack* stack)
    : cFilter(stack, cWString(u"AutoPaint"), GetLocalizedText(kAutoPaintTextName), false) {
    mStroke = new cParameterStroke(this, 0);
    AddParameter(mStroke);
    // Point tracks take the shared numbering; the first shared point track is kAutoPaintPositionTrack.
    mPosition = new cParameterPoint2(this, AutoPaintText(29240), CurrentClipCentre(), false, 0, 0,
                                     AutoPaintText(29400));
    AddParameter(mPosition);
    mPenDown = new cParameterBool(this, AutoPaintText(29269), true, false, kAutoPaintPenDownTrack, 0,
                                  AutoPaintText(29429));
    AddParameter(mPenDown);
    mSettings = new cParameterGroup(this, AutoPaintText(29211), 0, AutoPaintText(29405));
    AddParameter(mSettings);
    for (int32_t i = 0; i < 4; ++i) {
        mEnabled[i] = new cParameterBool(this, AutoPaintText(kEnabledName[i]), false, true, 0, 0,
                                         AutoPaintText(kEnabledTip[i]));
        mSettings->Add(mEnabled[i]);
        mAmount[i] = new cParameterBoundedDouble(this, AutoPaintText(kAmountName[i]), 0.0, 0.0, 1.0, false,
                                                 kAmountTrack[i], 5, AutoPaintText(kAmountTip[i]),
                                                 AutoPaintText(kAutoPaintTextPercent), 1.0);
        mSettings->Add(mAmount[i]);
    }
    // Of the four groups added to the mode, only the second holds a parameter, the trail length.
    mMode = new cParameterGroupEnum(this, AutoPaintText(29212), 0, 0, AutoPaintText(29406));
    AddParameter(mMode);
    mMode->Add(new cParameterGroup(this, AutoPaintText(29310), 2, cWString()));
    auto* trailGroup = new cParameterGroup(this, AutoPaintText(29311), 2, cWString());
    mMode->Add(trailGroup);
    mTrail = new cParameterBoundedDouble(this, AutoPaintText(29311), kDefaultTrailLength, 0.0, 10000.0, true, 0, 0,
                                         AutoPaintText(29453), cWString(), 1.0);
    trailGroup->Add(mTrail);
    mMode->Add(new cParameterGroup(this, AutoPaintText(29312), 2, cWString()));
    mMode->Add(new cParameterGroup(this, AutoPaintText(29309), 2, cWString()));
    mExtra = new cParameterBoundedDouble(this, AutoPaintText(29270), 0.0, 0.0, 100.0, false, kAutoPaintExtraTrack, 0,
                                         AutoPaintText(29430), cWString(), 1.0);
    AddParameter(mExtra);
    // Drawn once per instance; Reset doesn't draw a new one.
    mSeed = RuntimeRand();
}

// A recording in progress was started with a pointer to this filter, so it has to be forgotten
// before the object goes away.
cFSFAutoPaint::~cFSFAutoPaint() {
    if (mRecording)
        ForgetStrokeResult(this);
}

void cFSFAutoPaint::StartStrokeRecording() {
    mStroke->SetValue(true);
    if (mRecording) {
        // mRecording stays true after the stop request, because OnStrokeResult drops any result
        // that arrives while the flag is false.
        StopStrokeRecordingFor(this);
        return;
    }
    mRecording = StartStrokeRecordingFor(this, mStroke->PreserveTime());
    if (!mRecording)
        mStroke->SetValue(false);
}

// Takes ownership of the recording and destroys it on each path. An apply of 0 discards the keys,
// 1 copies them at their recorded times, and a larger value first fits them to the selection.
void cFSFAutoPaint::OnStrokeResult(cKeyFramerPath* recording, int32_t apply) {
    mStroke->SetValue(false);
    // The flag is saved before it is cleared, so a second result for the same recording is
    // dropped.
    const bool wasRecording = mRecording;
    mRecording = false;
    if (!wasRecording || recording == nullptr || recording->keys == nullptr) {
        DestroyKeyFramerPath(recording);
        return;
    }
    cKeyList* recorded = recording->keys;
    if (apply != 0) {
        int32_t f0 = 0;
        int32_t f1 = 0;
        // The position track alone sets the time span. The other tracks get the same scale and
        // shift, which keeps amounts and pen state in step with the movement.
        const double k0 = recorded->FirstKeyTime(kAutoPaintPositionTrack);
        const double k1 = recorded->LastKeyTime(kAutoPaintPositionTrack);
        // A recording whose keys all lie at one time keeps its timing: there is nothing to stretch.
        if (apply > 1 && k1 != k0 && GetFrameRangeForScope(kScopeSelection, f0, f1) && f0 != f1) {
            if (f0 > f1)
                std::swap(f0, f1);
            // Keys from 10 to 30 and a selection from 100 to 140 give a factor of 2. Scaling
            // around 10 yields 10 to 50, and the shift by 90 then yields 100 to 140.
            const double factor = double(f1 - f0) / (k1 - k0);
            // The track list ends at the first id of 0.
            for (int32_t i = 0;; ++i) {
                const int32_t id = recorded->TrackIdAt(i);
                if (id == 0)
                    break;
                recorded->ScaleKeyTimes(id, k0, factor);
                recorded->ShiftKeys(id, double(f0) - k0);
            }
        }
        cKeyList* keys = KeyList();
        const struct {
            int32_t from;
            const cParameter* to;
        } copies[] = {
            {kAutoPaintPositionTrack, mPosition}, {kAutoPaintAmount1Track, mAmount[0]},
            {kAutoPaintAmount2Track, mAmount[1]}, {kAutoPaintAmount3Track, mAmount[2]},
            {kAutoPaintAmount4Track, mAmount[3]}, {kAutoPaintPenDownTrack, mPenDown},
        };
        // A track without recorded keys is skipped, so the filter's own track keeps its keys.
        for (const auto& copy : copies)
            if (recorded->KeyCount(copy.from) > 0)
                keys->CopyTrackKeys(recorded, copy.from, AutoPaintTrackOf(copy.to));
        RefreshTrack(0);
    }
    DestroyKeyFramerPath(recording);
}

// Runs opposite to OnStrokeResult: keys go from the filter's tracks to the fixed ids. It acts for
// the position parameter only, and the position keys themselves aren't among those copied.
void cFSFAutoPaint::CopyPathKeys(cParameter* parameter, cKeyList* destination) {
    cKeyList* keys = KeyList();
    if (parameter != mPosition || destination == nullptr || keys == nullptr)
        return;
    // Both arrays are paired by index, so they need the same order and length.
    const cParameter* tracks[] = {mAmount[0], mAmount[1], mAmount[2], mAmount[3], mExtra, mPenDown};
    const int32_t ids[] = {kAutoPaintAmount1Track, kAutoPaintAmount2Track, kAutoPaintAmount3Track,
                           kAutoPaintAmount4Track, kAutoPaintExtraTrack, kAutoPaintPenDownTrack};
    // A saved path has no track of the extra value: it gets one at the parameter's default.
    if (destination->FindTrack(kAutoPaintExtraTrack) == nullptr)
        destination->CreateTrack(kAutoPaintExtraTrack, GetLocalizedTextA(kAutoPaintTextExtra), kKeyTypeReal,
                                 cKeyArgs::Real(0.0));
    for (size_t i = 0; i < sizeof ids / sizeof ids[0]; ++i)
        destination->CopyTrackKeys(keys, AutoPaintTrackOf(tracks[i]), ids[i]);
}

cFilter* cFSFAutoPaint::NewInstance() {
    return new (std::nothrow) cFSFAutoPaint(Stack());
}

// Only the position is handled, since its default is the clip centre at the moment of the call and
// not a constant.
void cFSFAutoPaint::ResetParameter(cParameter* parameter, int32_t a, int32_t b) {
    (void)a;
    (void)b;
    if (parameter == mPosition)
        mPosition->SetValue(CurrentClipCentre());
}

void cFSFAutoPaint::Reset() {
    cFilter::Reset();
    mPosition->SetValue(CurrentClipCentre());
    for (int32_t i = 0; i < 4; ++i) {
        mAmount[i]->SetValue(0.0);
        mEnabled[i]->SetValue(false);
    }
    mExtra->SetValue(0.0);
    mPenDown->SetValue(true);
    mTrail->SetValue(kDefaultTrailLength);
}

int32_t cFSFAutoPaint::PaintMode() const {
    return mMode->Value();
}

cAutoPaintSettings cFSFAutoPaint::StrokeSettingsAt(double time) {
    cAutoPaintSettings settings;
    // Clears the whole structure first, so a field that isn't assigned below reads as zero. This
    // requires the structure to stay plain data.
    std::memset(&settings, 0, sizeof settings);
    cKeyList* keys = KeyList();
    for (int32_t i = 0; i < 4; ++i) {
        // The enabled flag is the current value whatever the time, while the amount follows its
        // keys.
        settings.channels[i].enabled = mEnabled[i]->Value() ? 1 : 0;
        settings.channels[i].amount = AutoPaintRealAt(keys, mAmount[i], time);
    }
    settings.penDown = AutoPaintBoolAt(keys, mPenDown, time) ? 1 : 0;
    settings.extra = AutoPaintRealAt(keys, mExtra, time);
    // The current position is the fallback; a successful evaluation replaces both coordinates
    // together.
    cPathPoint2D at = mPosition->Value();
    cKeyArgs args;
    if (keys != nullptr && AutoPaintTrackOf(mPosition) != 0 &&
        keys->EvaluateTrack(AutoPaintTrackOf(mPosition), time, &args) != 0) {
        at.x = args.d[0];
        at.y = args.d[1];
    }
    // Both points get the same position, so a single sample carries no movement.
    settings.x = settings.x2 = at.x;
    settings.y = settings.y2 = at.y;
    return settings;
}

// The hook gets the filter itself, so it can ask for the mode and for the stroke settings at the
// times it needs.
void cFSFAutoPaint::RenderInPlace(cRGBABlock* image, cFilterRenderContext& context) {
    if (image == nullptr || gAutoPaintRenderHook == nullptr)
        return;
    gAutoPaintRenderHook(*this, image, context);
}

// The context shows the position as an editable path, enabled from the start.
cMetaHudContext* cFSFAutoPaint::CreateHudContext() {
    auto* context = new cMetaHudContext(this);
    AddMetaPath(context, mPosition)->SetEnabled(1);
    context->mFlag = 1;
    return context;
}

} // namespace nFilterStack
