#include "panels/animation/path_tool.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "document/multi_project.h"
#include "document/neighbours.h"
#include "effects/keys/key_list.h"
#include "foundation/geometry.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "shell/input_queue.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool.h"
#include "tools/shapes/callback_tool.h"

namespace {

// Squared screen pixels within which a key's handle is picked.
constexpr double kPathToolPickSquared = 64.0;
// Samples drawn between two neighbouring keys, and at most in all.
constexpr int32_t kPathToolSamplesPerSpan = 24;
constexpr int32_t kPathToolMostSamples = 4096;
constexpr uint32_t kPathToolColour = 0xFFFFB000u;
// The handle kinds of the keys (a square) and of the emphasised size.
constexpr int32_t kPathToolKeyHandle = 0;
constexpr int32_t kPathToolPickedSize = 1;

struct cPathToolState {
    cKeyList* keys = nullptr;
    int32_t track = 0;
    int32_t picked = -1;
    bool pressed = false;
    // A key moved since the press; the owner's callback for a drag that moved one.
    bool dragged = false;
    std::function<void()> moved;
    // The pick's offset from the pen to the key's point, so that the key does not jump to the pen.
    cPoint2D grab{0, 0};
};

cPathToolState gPathTool;

cKeyTrack* PathToolTrack() {
    return gPathTool.keys != nullptr ? gPathTool.keys->FindTrack(gPathTool.track) : nullptr;
}

cPoint2D KeyPoint(const cKey* key) {
    return {key->Value().x, key->Value().y};
}

cPoint2D ToScreen(const cPoint2D& point) {
    cMultiProject* clip = GetCurrentProject();
    return clip != nullptr ? clip->CanvasToScreen(point) : point;
}

// The key whose handle is nearest the pen within the pick distance on the screen; -1 when none is.
int32_t PickPathKey(const cPoint2D& pen) {
    cKeyTrack* track = PathToolTrack();
    if (track == nullptr)
        return -1;
    const cPoint2D at = ToScreen(pen);
    int32_t best = -1;
    double bestSquared = kPathToolPickSquared;
    for (int32_t i = 0; i < track->KeyCount(); ++i) {
        const cPoint2D d = ToScreen(KeyPoint(track->KeyAt(i))) - at;
        const double squared = d.x * d.x + d.y * d.y;
        if (squared < bestSquared) {
            bestSquared = squared;
            best = i;
        }
    }
    return best;
}

// The key's point becomes (x, y) (its z and its time stay), as one change of the track; false when nothing moved.
bool MovePathKey(int32_t index, const cPoint2D& to) {
    cKeyTrack* track = PathToolTrack();
    cKey* key = track != nullptr ? track->KeyAt(index) : nullptr;
    if (key == nullptr || !std::isfinite(to.x) || !std::isfinite(to.y))
        return false;
    if (key->Value().x == to.x && key->Value().y == to.y)
        return false;
    const double args[4] = {3, to.x, to.y, key->Value().z};
    gPathTool.keys->CallBeforeChange(gPathTool.track, args, 4);
    cKeyValue value = key->Value();
    value.x = to.x;
    value.y = to.y;
    // A preview render reads the keys under the tool lock.
    LockTools();
    track->SetKeyValue(key, value);
    InvalidateKeyHandles(key);
    gPathTool.keys->ReevaluateAll();
    UnlockTools();
    gPathTool.keys->NotifyChange(gPathTool.track);
    return true;
}

void PathToolPointer(cShape* shape, cPenEvent& event) {
    (void)shape;
    if (PathToolTrack() == nullptr || (event.buttons & 2u) != 0) {
        EndCallbackTool();
        return;
    }
    const cPoint2D pen(event.x, event.y);
    const bool pressed = (event.buttons & 1u) != 0;
    if (pressed && !gPathTool.pressed) {
        gPathTool.picked = PickPathKey(pen);
        gPathTool.dragged = false;
        if (gPathTool.picked >= 0)
            gPathTool.grab = KeyPoint(PathToolTrack()->KeyAt(gPathTool.picked)) - pen;
    } else if (pressed && gPathTool.picked >= 0) {
        gPathTool.dragged = MovePathKey(gPathTool.picked, pen + gPathTool.grab) || gPathTool.dragged;
    }
    const bool released = !pressed && gPathTool.pressed;
    gPathTool.pressed = pressed;
    if (released && gPathTool.dragged) {
        gPathTool.dragged = false;
        // The callback may end the tool; the state is not used after it.
        if (const std::function<void()> moved = gPathTool.moved)
            moved();
    }
    GetMainPaintContext().RequestRedraw();
}

void PathToolEnded(cShape* shape) {
    (void)shape;
    gPathTool = cPathToolState{};
    GetMainPaintContext().RequestRedraw();
}

// The path sampled from its first key to its last, and the keys' handles.
void DrawPathTool(cHudContext* overlay) {
    cKeyTrack* track = PathToolTrack();
    if (overlay == nullptr || track == nullptr || track->KeyCount() == 0)
        return;
    const cHudStyle style(kPathToolColour);
    const int32_t count = track->KeyCount();
    if (count > 1) {
        const double first = track->KeyAt(0)->Time();
        const double last = track->KeyAt(count - 1)->Time();
        const int32_t samples = std::min((count - 1) * kPathToolSamplesPerSpan, kPathToolMostSamples - 1);
        std::vector<cPoint2D> points;
        points.reserve(size_t(samples) + 1);
        for (int32_t i = 0; i <= samples; ++i) {
            cKeyArgs at;
            gPathTool.keys->EvaluateTrack(gPathTool.track, first + (last - first) * i / samples, &at);
            points.emplace_back(at.d[0], at.d[1]);
        }
        overlay->DrawPolyline(points.data(), int32_t(points.size()), 0, style);
    }
    for (int32_t i = 0; i < count; ++i)
        overlay->DrawHandleAt(KeyPoint(track->KeyAt(i)), kPathToolKeyHandle, style,
                              i == gPathTool.picked ? kPathToolPickedSize : 0);
}

} // namespace

bool StartPathTool(cKeyList* keys, int32_t track, const std::string& title, std::function<void()> moved) {
    cKeyTrack* found = keys != nullptr ? keys->FindTrack(track) : nullptr;
    if (found == nullptr || found->keyType != kKeyTypePoint)
        return false;
    if (IsPathToolActive())
        EndCallbackTool();
    gPathTool = cPathToolState{};
    gPathTool.keys = keys;
    gPathTool.track = track;
    gPathTool.moved = std::move(moved);
    if (!StartCallbackToolWithOverlay(PathToolPointer, PathToolEnded, nullptr, DrawPathTool)) {
        gPathTool = cPathToolState{};
        return false;
    }
    const nBase::nUserInteraction::cMainWindowHooks& hooks = nBase::nUserInteraction::GetMainWindowHooks();
    if (hooks.setInfoBarText != nullptr)
        hooks.setInfoBarText(MultiByteToWString(title.c_str(), 0), cWString(), false);
    GetMainPaintContext().RequestRedraw();
    return true;
}

bool IsPathToolActive() {
    return GetCallbackToolData() == PathToolPointer;
}

cKeyList* GetPathToolKeyList() {
    return IsPathToolActive() ? gPathTool.keys : nullptr;
}

int32_t GetPathToolTrack() {
    return IsPathToolActive() ? gPathTool.track : 0;
}

int32_t GetPathToolPickedKey() {
    return IsPathToolActive() ? gPathTool.picked : -1;
}

void ForgetPathToolTrack(cKeyList* keys, int32_t track) {
    if (IsPathToolActive() && gPathTool.keys == keys && gPathTool.track == track)
        EndCallbackTool();
}
