#include "tools/shapes/stroke_record_shape.h"

#include "config/localisation.h"
#include "document/clip_frame_rate.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "effects/keys/key_list.h"
#include "effects/keys/key_framer_path.h"
#include "effects/stack_panel/stroke_recorder.h"
#include "foundation/system_info.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/stroke_walks.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_switching.h"
#include "tools/shapes/internal/shape_parts.h"
#include "tools/shapes/pointer_constraints.h"
#include "tools/shapes/shape_neighbours.h"
#include "tools/shapes/shape_selection.h"

namespace {

constexpr uint32_t kTextStrokeShape = 60215;
constexpr uint32_t kTextStrokeUndo = 11085008;
// Keys of samples that come within the same frame stay this far apart.
constexpr double kSampleSpacing = 0.001;
// Keys from this far past the current time are left over from an undone stroke.
constexpr double kRewindMargin = 0.00001;

enum eSampleMode : int32_t { kSampleRelease = 0, kSampleMotion = 1, kSamplePress = 2 };

cStrokeRecordShape gStrokeShape;
// Counts the recordings: the undo records of a stroke act only while the recording they were made in lasts.
int32_t gRecordingGeneration = 0;

cStrokeRecordShape* Recorder(cShape* shape) {
    return static_cast<cStrokeRecordShape*>(shape);
}

double RecordingFrameRate() {
    const double rate = GetClipFrameRate(GetCurrentProject());
    return rate > 0.0 ? rate : 24.0;
}

void RecordStrokeSample(cStrokeRecordShape* shape, const cPenEvent& event, int32_t mode, double dx, double dy) {
    cKeyList* keys = shape->path->keys;
    if (shape->realTime != 0) {
        const double now = nOS::GetTime();
        if (shape->wallStart == 0.0) {
            shape->wallStart = now;
            shape->time = shape->samples * kSampleSpacing;
        } else {
            shape->time = shape->samples * kSampleSpacing + (now - shape->wallStart) * RecordingFrameRate();
        }
    }
    keys->SetTime(shape->time, false);
    keys->SetTrackValue(kPathPositionTrack, cKeyArgs::Point(event.x, event.y, 0.0));
    keys->AddKey(kPathPositionTrack);
    keys->SetInterpolation(kPathPositionTrack, kInterpolationHandles);
    const double incoming[3] = {-dx / 2, -dy / 2, 0.0};
    const double outgoing[3] = {dx / 2, dy / 2, 0.0};
    keys->SetCurrentKeyTangent(kPathPositionTrack, 0, incoming);
    keys->SetCurrentKeyTangent(kPathPositionTrack, 1, outgoing);
    if (mode != kSampleMotion) {
        keys->SetTrackValue(kPathPenTrack, cKeyArgs::Int(mode == kSamplePress ? 1 : 0));
        keys->AddKey(kPathPenTrack);
    }
    const struct {
        int32_t track;
        bool valid;
        double value;
    } channels[] = {{kPathSpeedTrack, event.speed.valid != 0, event.speed.value},
                    {kPathPressureTrack, event.pressureValid != 0, event.pressure},
                    {kPathAzimuthTrack, event.azimuth.valid != 0, event.azimuth.value},
                    {kPathAltitudeTrack, event.altitude.valid != 0, event.altitude.value},
                    {kPathWheelTrack, event.tangentPressure.valid != 0, event.tangentPressure.value}};
    for (const auto& channel : channels) {
        if (!channel.valid)
            continue;
        keys->SetTrackValue(channel.track, cKeyArgs::Real(channel.value));
        keys->AddKey(channel.track);
        keys->SetInterpolation(channel.track, kInterpolationHandles);
    }
    ++shape->samples;
    if (shape->realTime == 0)
        shape->time += 1.0;
}

// Drops every key at or after the time, track by track from the last key backwards.
void RemoveKeysFrom(cKeyFramerPath* path, double time) {
    cKeyList* keys = path->keys;
    for (int32_t i = 0;; ++i) {
        const int32_t id = keys->TrackIdAt(i);
        if (id == 0)
            break;
        for (int32_t k = keys->KeyCount(id) - 1; k >= 0 && keys->KeyTime(id, k) >= time; --k)
            keys->DeleteKeyAt(id, k);
    }
}

// What undoing a recorded stroke rewinds: the sample count and time before and after it.
struct cStrokeUndoData {
    cStrokeRecordShape* shape;
    int32_t samplesAtPress;
    int32_t samplesAtRelease;
    double timeAtPress;
    double timeAtRelease;
    int32_t generation;
};

// The recording goes back (or forward) to the sample count and time; the next stroke's press drops the keys after
// that time, and the image comes back through the image record of the same group. A record of an earlier recording
// does nothing.
int32_t RewindRecording(const cStrokeUndoData* data, int32_t samples, double time) {
    if (data->generation != gRecordingGeneration)
        return 1;
    cStrokeRecordShape* shape = data->shape;
    shape->samples = samples;
    shape->time = time;
    shape->wallStart = nOS::GetTime() - time / RecordingFrameRate();
    return 1;
}

int32_t UndoRecordedStroke(void* object) {
    const auto* data = static_cast<const cStrokeUndoData*>(object);
    return RewindRecording(data, data->samplesAtPress, data->timeAtPress);
}

int32_t RedoRecordedStroke(void* object) {
    const auto* data = static_cast<const cStrokeUndoData*>(object);
    return RewindRecording(data, data->samplesAtRelease, data->timeAtRelease);
}

int64_t RecordedStrokeSize(void*) {
    return 40;
}

void FreeRecordedStroke(void* object) {
    delete static_cast<cStrokeUndoData*>(object);
}

// The release's undo step: the image as it was and the recording's place before the stroke, in one group.
void PushStrokeUndo(cStrokeRecordShape* shape) {
    BeginUndoGroup();
    nShapeNeighbours::Hooks().SaveImageForUndo();
    auto* data = new cStrokeUndoData{shape,       shape->samplesAtPress, shape->samples, shape->timeAtPress,
                                     shape->time, gRecordingGeneration};
    if (PushUndo(GetLocalizedText(kTextStrokeUndo), data, UndoRecordedStroke, RedoRecordedStroke, RecordedStrokeSize,
                 FreeRecordedStroke) == nullptr)
        delete data;
    EndUndoGroup(GetLocalizedText(kTextStrokeUndo));
}

void StrokePenEvent(cShape* base, cPenEvent& event) {
    cStrokeRecordShape* shape = Recorder(base);
    if (shape->path == nullptr)
        return;
    ApplyPointerConstraint(event);
    cPaintContext* context = nShapeParts::ShapeContext(shape);
    cTool* tool = context->tool;
    const bool held = nShapeParts::IsButtonHeld(event);
    if (shape->state == 0) {
        if (!held) {
            shape->previous = event;
            shape->current = event;
            if (tool != nullptr)
                tool->Hover(context, shape->current, 0);
            return;
        }
        shape->samplesAtPress = shape->samples;
        shape->timeAtPress = shape->time;
        // A new stroke overwrites whatever an undone one left after the current time.
        RemoveKeysFrom(shape->path, shape->time + kRewindMargin);
        RecordStrokeSample(shape, event, kSamplePress, event.x - shape->previous.x, event.y - shape->previous.y);
        shape->segmentStart = event;
        shape->previous = event;
        shape->firstPiece = 1;
        if (tool != nullptr)
            tool->BeginStroke(context, event, 0);
        shape->state = 1;
        return;
    }
    if (held) {
        if (tool != nullptr)
            tool->ContinueStroke(context, event, 0);
        if (shape->state == 2) {
            const cPenEvent middle = MidpointEvent(shape->previous, event);
            RecordStrokeSample(shape, middle, kSampleMotion, middle.x - shape->previous.x,
                               middle.y - shape->previous.y);
            if (tool != nullptr)
                tool->Curve(context, shape->segmentStart, shape->previous, middle, shape->firstPiece);
            shape->firstPiece = 0;
            shape->segmentStart = middle;
        }
        shape->previous = event;
        context->FlushDirtyRect();
        shape->state = 2;
        return;
    }
    // The release.
    RecordStrokeSample(shape, event, kSampleRelease, 0.0, 0.0);
    if (tool != nullptr) {
        tool->ContinueStroke(context, event, 0);
        const cPenEvent middle = MidpointEvent(shape->previous, event);
        tool->Curve(context, shape->segmentStart, shape->previous, middle, shape->firstPiece);
        tool->EndStroke(context, event, 0);
    }
    context->FlushDirtyRect();
    PushStrokeUndo(shape);
    shape->timeAtRelease = shape->time;
    shape->state = 0;
}

void StrokeRefreshArea(cShape* shape, int32_t, int32_t, int32_t, int32_t) {
    nShapeParts::HoverWithCurrentTool(shape, Recorder(shape)->current);
}

void StrokeActivate(cShape* base) {
    cStrokeRecordShape* shape = Recorder(base);
    shape->state = 0;
    shape->time = 0.0;
    shape->samples = 0;
    shape->path->Reset();
}

// The recording ends: keys past the current position go, and the recorder takes the path.
void FinishStrokeRecording(cStrokeRecordShape* shape) {
    cKeyFramerPath* path = shape->path;
    shape->path = nullptr;
    shape->state = 0;
    if (path == nullptr)
        return;
    RemoveKeysFrom(path, shape->time + kRewindMargin);
    RemoveKeysFrom(path, shape->timeAtRelease + kRewindMargin);
    // The undo records of this recording act no more.
    ++gRecordingGeneration;
    RecordingFinished(path, shape->samples);
}

void StrokeDeactivate(cShape* shape, const cWString*) {
    FinishStrokeRecording(Recorder(shape));
}

void StrokeSuspend(cShape* shape) {
    FinishStrokeRecording(Recorder(shape));
}

void StrokeAbort(cShape* shape, const cWString*) {
    Recorder(shape)->samples = 0;
    if (GetCurrentShape() == shape)
        ActivatePaintTarget(nullptr);
}

uint8_t StrokeApply(cShape* shape) {
    if (GetCurrentShape() == shape)
        ActivatePaintTarget(nullptr);
    return 0;
}

bool StartRecordingHook(cKeyFramerPath* path, bool preserveTime) {
    return StartStrokeRecording(path, preserveTime);
}

} // namespace

cShape* SelectStrokeShape(cKeyFramerPath* path, bool realTime) {
    // A temporary paint target still in place ends first (a recording running in it reports what it holds).
    if (IsPaintTargetActive())
        ActivatePaintTarget(nullptr);
    cStrokeRecordShape& shape = gStrokeShape;
    shape = cStrokeRecordShape{};
    shape.displayName = &GetLocalizedText(kTextStrokeShape);
    shape.key = "stroke";
    shape.paints = 1;
    shape.PenEvent = StrokePenEvent;
    shape.HideFeedback = ShapeNoOp;
    shape.RefreshArea = StrokeRefreshArea;
    shape.Deactivate = StrokeDeactivate;
    shape.Activate = StrokeActivate;
    shape.Suspend = StrokeSuspend;
    shape.Abort = StrokeAbort;
    shape.Apply = StrokeApply;
    shape.path = path;
    shape.realTime = realTime ? 1 : 0;
    shape.wallStart = 0.0;
    ++gRecordingGeneration;
    // The stroke is painted by a brush.
    RequireBrushTool();
    return &shape;
}

bool StartStrokeRecording(cKeyFramerPath* path, bool preserveTime) {
    if (path == nullptr || path->keys == nullptr)
        return false;
    ActivatePaintTarget(SelectStrokeShape(path, preserveTime));
    return GetCurrentShape() == &gStrokeShape;
}

void StopStrokeRecording() {
    if (GetCurrentShape() == &gStrokeShape)
        ActivatePaintTarget(nullptr);
    // A recording shape set aside without being left still holds its path: it reports it now.
    FinishStrokeRecording(&gStrokeShape);
}

cStrokeRecordShape* GetStrokeRecordShape() {
    return &gStrokeShape;
}

void InstallStrokeRecordingHooks() {
    SetStrokeRecordingHooks({StartRecordingHook, StopStrokeRecording});
}
