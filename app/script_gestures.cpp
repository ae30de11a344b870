#include "app/script_gestures.h"

#include <cmath>
#include <cstdio>

#include "foundation/wide_string.h"
#include "script/script_files.h"
#include "shell/desktop_services.h"
#include "shell/input_queue.h"
#include "tools/shapes/callback_tool.h"

namespace {

// The gesture in progress and the text of the last one completed, which the tool's Apply runs again.
struct cGesture {
    bool pressed = false;
    int32_t startX = 0;
    int32_t startY = 0;
    int32_t flag = 0; // of the press
    char lastText[96] = {};
};
cGesture gGesture;

int32_t PixelOf(double coordinate) {
    return int32_t(std::floor(coordinate));
}

// 1 when the second button is held, else 0.
int32_t ButtonFlag(const cPenEvent& event) {
    return (event.buttons & 2u) != 0 ? 1 : 0;
}

void RunArmedScript(const char* text) {
    std::snprintf(gGesture.lastText, sizeof(gGesture.lastText), "%s", text);
    RunScriptNow(GetScriptCallbackPath(), cWString::Format(u"%s", text), true);
}

// Point and freehand kinds run on the press, the freehand kind also on every move with a button held; the line,
// rectangle and circle kinds run on the release with the point of the press.
void ScriptGesture(cShape* shape, cPenEvent& event) {
    (void)shape;
    const int32_t kind = GetScriptCallbackKind();
    const bool held = (event.buttons & 3u) != 0;
    const int32_t x = PixelOf(event.x);
    const int32_t y = PixelOf(event.y);
    char text[96] = {};
    if (held && !gGesture.pressed) {
        gGesture.pressed = true;
        gGesture.startX = x;
        gGesture.startY = y;
        gGesture.flag = ButtonFlag(event);
        if (kind == kScriptPoint || kind == kScriptFreehand) {
            std::snprintf(text, sizeof(text), "%s %d %d %d", kind == kScriptPoint ? "Single" : "Freehand", x, y,
                          ButtonFlag(event));
            RunArmedScript(text);
        }
        return;
    }
    if (held) {
        if (kind == kScriptFreehand) {
            std::snprintf(text, sizeof(text), "Freehand %d %d %d", x, y, ButtonFlag(event));
            RunArmedScript(text);
        }
        return;
    }
    if (!gGesture.pressed) {
        return;
    }
    gGesture.pressed = false;
    const int32_t x0 = gGesture.startX;
    const int32_t y0 = gGesture.startY;
    const int32_t flag = gGesture.flag;
    if (kind == kScriptLine) {
        std::snprintf(text, sizeof(text), "Line %d %d %d %d %d", x0, y0, x, y, flag);
    } else if (kind == kScriptRectangle) {
        std::snprintf(text, sizeof(text), "Rectangle %d %d %d %d %d", x0 < x ? x0 : x, y0 < y ? y0 : y, x0 < x ? x : x0,
                      y0 < y ? y : y0, flag);
    } else if (kind == kScriptCircle) {
        const int32_t radius = int32_t(std::lround(std::hypot(double(x - x0), double(y - y0))));
        std::snprintf(text, sizeof(text), "Circle %d %d %d %d", x0, y0, radius, flag);
    } else {
        return;
    }
    RunArmedScript(text);
}

// The tool's Apply: the last gesture once more.
void RepeatScriptGesture(cShape* shape) {
    (void)shape;
    if (gGesture.lastText[0] != 0) {
        RunScriptNow(GetScriptCallbackPath(), cWString::Format(u"%s", gGesture.lastText), true);
    }
}

void EndGesture(cShape* shape) {
    (void)shape;
    gGesture.pressed = false;
    EndScriptGesture();
}

bool StartScriptCallbackTool(int32_t kind) {
    (void)kind; // the gesture callback reads the armed kind
    // A new arming waits for a new press; the last gesture stays for the repeat.
    gGesture.pressed = false;
    return StartCallbackToolWithOverlay(ScriptGesture, EndGesture, RepeatScriptGesture, nullptr);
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
    SetScriptToolSeams(seams);
}

void RemoveScriptToolSeams() {
    SetScriptToolSeams({});
}
