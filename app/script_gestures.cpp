#include "app/script_gestures.h"

#include <cmath>
#include <cstdio>

#include "document/multi_project.h"
#include "document/neighbours.h"
#include "foundation/wide_string.h"
#include "script/script_files.h"
#include "shell/desktop_services.h"
#include "shell/input_queue.h"
#include "tools/framework/paint_context.h"
#include "tools/shapes/callback_tool.h"
#include "tools/shapes/pointer_constraints.h"

namespace {

constexpr uint32_t kGestureFeedbackColour = 0xFFFFFF00;

// The recorders' state, kept for the whole run: a new arming resets nothing, so the repeaters send the last shape
// of an earlier gesture until a new one replaces it.
struct cRecorderState {
    int32_t state = 0; // 0 idle, 1 while a gesture is under way
    int32_t startX = 0, startY = 0;
    int32_t endX = 0, endY = 0;
    int32_t buttonFlag = 0; // 1 when the gesture began with the secondary button
    int32_t radius = 0;
    int32_t lastX = 0, lastY = 0, lastX2 = 0, lastY2 = 0;
};
cRecorderState gRecorder;

// What the overlay shows: the pointer cross while idle, the figure of the gesture while one is under way.
struct cGestureFeedback {
    bool cross = false;
    int32_t figure = 0; // kScriptLine, kScriptRectangle or kScriptCircle while shown, else 0
};
cGestureFeedback gFeedback;

// A canvas coordinate as the recorders keep it: truncated, and held within the range scripts take.
int32_t Truncated(double coordinate) {
    if (!std::isfinite(coordinate))
        return 0;
    return int32_t(std::fmax(std::fmin(coordinate, 65536.0), -65536.0));
}

bool PrimaryHeld(const cPenEvent& event) {
    return (event.buttons & 1u) != 0;
}

bool SecondaryHeld(const cPenEvent& event) {
    return (event.buttons & 2u) != 0;
}

bool AnyButtonHeld(const cPenEvent& event) {
    return (event.buttons & 3u) != 0;
}

double ClipAspect() {
    const cMultiProject* clip = GetCurrentProject();
    return clip != nullptr && std::isfinite(clip->mPixelAspect) && clip->mPixelAspect > 0.0 ? clip->mPixelAspect : 1.0;
}

void RefreshFeedback() {
    GetMainPaintContext().RequestRedraw();
}

// Runs the kept script with the text as its argument; it arms itself again afterwards.
void Send(const char* text) {
    RunScriptNow(GetScriptCallbackPath(), cWString::Format(u"%s", text), true);
}

void SendSingle(int32_t x, int32_t y, int32_t flag) {
    char text[64];
    std::snprintf(text, sizeof(text), "Single %d %d %d", x, y, flag);
    Send(text);
}

void SendFreehand(int32_t x, int32_t y, int32_t flag) {
    char text[64];
    std::snprintf(text, sizeof(text), "Freehand %d %d %d", x, y, flag);
    Send(text);
}

void SendLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t flag) {
    char text[96];
    std::snprintf(text, sizeof(text), "Line %d %d %d %d %d", x1, y1, x2, y2, flag);
    Send(text);
}

// The corners ordered: the smaller coordinates first.
void SendRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t flag) {
    char text[96];
    std::snprintf(text, sizeof(text), "Rectangle %d %d %d %d %d", x1 < x2 ? x1 : x2, y1 < y2 ? y1 : y2,
                  x1 < x2 ? x2 : x1, y1 < y2 ? y2 : y1, flag);
    Send(text);
}

void SendCircle(int32_t x, int32_t y, int32_t radius, int32_t flag) {
    char text[96];
    std::snprintf(text, sizeof(text), "Circle %d %d %d %d", x, y, radius, flag);
    Send(text);
}

// The idle pointer: the cross follows the constrained pointer.
void MoveCross(cPenEvent& event) {
    ApplyPointerConstraint(event);
    gRecorder.startX = Truncated(event.x);
    gRecorder.startY = Truncated(event.y);
    gFeedback.cross = true;
    RefreshFeedback();
}

// The line, rectangle and circle recorders: press, drag, release, and the cross while idle.
void RecordDragged(int32_t kind, cPenEvent& event) {
    cRecorderState& r = gRecorder;
    const bool held = AnyButtonHeld(event);
    if (held && r.state == 0) {
        ApplyPointerConstraint(event);
        r.startX = Truncated(event.x);
        r.startY = Truncated(event.y);
        if (SecondaryHeld(event))
            r.buttonFlag = 1;
        else if (PrimaryHeld(event))
            r.buttonFlag = 0;
        r.endX = r.startX;
        r.endY = r.startY;
        if (kind == kScriptCircle)
            r.radius = 0;
        r.state += 1;
        gFeedback = {false, kind};
        RefreshFeedback();
        return;
    }
    if (held) {
        if (kind == kScriptLine) {
            ConstrainLineFromPoint(r.startX, r.startY, event);
        } else if (kind == kScriptRectangle) {
            cPenEvent anchor(r.startX, r.startY);
            ConstrainBoxFromAnchor(anchor, event);
        }
        r.endX = Truncated(event.x);
        r.endY = Truncated(event.y);
        if (kind == kScriptCircle) {
            const double dy = double(r.startY - r.endY) * ClipAspect();
            const double dx = double(r.startX - r.endX);
            r.radius = int32_t(std::sqrt(dy * dy + dx * dx));
        }
        gFeedback = {false, kind};
        RefreshFeedback();
        return;
    }
    if (r.state != 0) {
        gFeedback = {};
        RefreshFeedback();
        if (kind == kScriptCircle) {
            r.lastX = r.startX;
            r.lastY = r.startY;
        } else {
            r.lastX = r.startX;
            r.lastY = r.startY;
            r.lastX2 = r.endX;
            r.lastY2 = r.endY;
        }
        if (kind == kScriptLine)
            SendLine(r.startX, r.startY, r.endX, r.endY, r.buttonFlag);
        else if (kind == kScriptRectangle)
            SendRectangle(r.startX, r.startY, r.endX, r.endY, r.buttonFlag);
        else
            SendCircle(r.startX, r.startY, r.radius, r.buttonFlag);
        r.state = 0;
        return;
    }
    MoveCross(event);
}

void RecordLineParameter(cShape*, cPenEvent& event) {
    RecordDragged(kScriptLine, event);
}

void RecordRectangleParameter(cShape*, cPenEvent& event) {
    RecordDragged(kScriptRectangle, event);
}

void RecordCircleParameter(cShape*, cPenEvent& event) {
    RecordDragged(kScriptCircle, event);
}

// A point per press: the primary button sends it with 0, the secondary with 1 and makes it the shape the repeater
// sends.
void RecordSingleParameter(cShape*, cPenEvent& event) {
    cRecorderState& r = gRecorder;
    if (r.state == 0 && PrimaryHeld(event)) {
        r.state = 1;
        MoveCross(event);
        SendSingle(r.startX, r.startY, 0);
    } else if (r.state == 0 && SecondaryHeld(event)) {
        r.state = 1;
        MoveCross(event);
        r.lastX = r.startX;
        r.lastY = r.startY;
        SendSingle(r.startX, r.startY, 1);
    } else if (r.state == 1 && !AnyButtonHeld(event)) {
        r.state = 0;
    } else {
        MoveCross(event);
    }
}

// Every sample taken while a button is held runs the script.
void RecordFreehandParameter(cShape*, cPenEvent& event) {
    cRecorderState& r = gRecorder;
    if (PrimaryHeld(event)) {
        ApplyPointerConstraint(event);
        SendFreehand(Truncated(event.x), Truncated(event.y), 0);
    } else if (SecondaryHeld(event)) {
        ApplyPointerConstraint(event);
        r.startX = r.lastX = Truncated(event.x);
        r.startY = r.lastY = Truncated(event.y);
        SendFreehand(r.lastX, r.lastY, 1);
    }
}

// The repeaters, which the tool's Apply (the action ShapeApply) calls: the last shape once more.
void RepeatSingleParameter(cShape*) {
    SendSingle(gRecorder.lastX, gRecorder.lastY, 0);
}

void RepeatLineParameter(cShape*) {
    const cRecorderState& r = gRecorder;
    SendLine(r.lastX, r.lastY, r.lastX2, r.lastY2, r.buttonFlag);
}

void RepeatRectangleParameter(cShape*) {
    const cRecorderState& r = gRecorder;
    SendRectangle(r.lastX, r.lastY, r.lastX2, r.lastY2, r.buttonFlag);
}

void RepeatCircleParameter(cShape*) {
    const cRecorderState& r = gRecorder;
    SendCircle(r.lastX, r.lastY, r.radius, r.buttonFlag);
}

// The feedback of the callback tool's overlay: a cross through the whole clip while idle, the line, the rectangle's
// edges or the circle (its vertical radius divided by the pixel aspect) while a gesture is under way.
void DrawGestureFeedback(cHudContext* overlay) {
    const cMultiProject* clip = GetCurrentProject();
    if (overlay == nullptr || clip == nullptr)
        return;
    const cRecorderState& r = gRecorder;
    const cHudStyle style(kGestureFeedbackColour);
    const cPoint2D start(r.startX, r.startY);
    const cPoint2D end(r.endX, r.endY);
    switch (gFeedback.figure) {
    case kScriptLine:
        overlay->DrawLine(start, end, style);
        return;
    case kScriptRectangle: {
        const cPoint2D corners[4] = {start, cPoint2D(r.endX, r.startY), end, cPoint2D(r.startX, r.endY)};
        overlay->DrawPolyline(corners, 4, 1, style);
        return;
    }
    case kScriptCircle:
        overlay->DrawEllipse(start, r.radius, r.radius / ClipAspect(), 0.0, style, 0);
        return;
    default:
        break;
    }
    if (gFeedback.cross) {
        overlay->DrawLine(cPoint2D(0, r.startY), cPoint2D(clip->mWidth, r.startY), style);
        overlay->DrawLine(cPoint2D(r.startX, 0), cPoint2D(r.startX, clip->mHeight), style);
    }
}

void RemoveGestureFeedback(int32_t kind) {
    (void)kind;
    gFeedback = {};
    RefreshFeedback();
}

void EndGesture(cShape* shape) {
    (void)shape;
    EndScriptGesture();
}

// The script runner's pairs of callbacks by the script's canvas-input kind.
bool StartScriptCallbackTool(int32_t kind) {
    struct cPair {
        tCallbackAction recorder;
        tCallbackEnd repeater;
    };
    cPair pair{};
    switch (kind) {
    case kScriptPoint:
        pair = {RecordSingleParameter, RepeatSingleParameter};
        break;
    case kScriptFreehand:
        pair = {RecordFreehandParameter, RepeatSingleParameter};
        break;
    case kScriptLine:
        pair = {RecordLineParameter, RepeatLineParameter};
        break;
    case kScriptRectangle:
        pair = {RecordRectangleParameter, RepeatRectangleParameter};
        break;
    case kScriptCircle:
        pair = {RecordCircleParameter, RepeatCircleParameter};
        break;
    default:
        return false;
    }
    return StartCallbackToolWithOverlay(pair.recorder, EndGesture, pair.repeater, DrawGestureFeedback);
}

bool IsScriptCallbackToolCurrent() {
    return GetCallbackToolData() != nullptr;
}

} // namespace

void InstallScriptToolSeams() {
    cScriptToolSeams seams;
    seams.startCallbackTool = StartScriptCallbackTool;
    seams.endCallbackTool = EndCallbackTool;
    seams.isCallbackToolCurrent = IsScriptCallbackToolCurrent;
    seams.setCursorShape = SetCursorShape;
    seams.removeGestureFeedback = RemoveGestureFeedback;
    SetScriptToolSeams(seams);
}

void RemoveScriptToolSeams() {
    SetScriptToolSeams({});
}
