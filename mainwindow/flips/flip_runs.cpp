// Which frame a flip shows next (its keys and limits around the start frame) and the three runs, which take over the
// user-interface thread, poll input themselves and show frames through the clip's transport.
#include <algorithm>

#include "document/document.h"
#include "document/frame_commands.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/shot.h"
#include "foundation/value_array.h"
#include "gui/cursor_shapes.h"
#include "gui/input_state.h"
#include "gui/modal_loop.h"
#include "mainwindow/flips/flip.h"
#include "playback/transport_frame.h"
#include "playback/remote_control.h"

namespace {

// Stepping through drawings gives up this far out when the layer shows nothing there.
constexpr int32_t kFlipInstanceSearchHigh = 99999;
constexpr int32_t kFlipInstanceSearchLow = -10000;

cLayer* FlipCurrentLayer(const cMultiProject* clip) {
    return clip != nullptr ? clip->mCurrentLayer : nullptr;
}

bool FlipResolve(const cMultiProject* clip, const cLayer* layer, int32_t frame, int32_t& resolved) {
    bool reversed = false;
    return cLayer::ResolveFrame(clip, layer, frame, &resolved, &reversed);
}

// The drawing a resolved frame belongs to: the first frame of its exposure.
int32_t FlipExposureOf(const cLayer* layer, int32_t resolved) {
    return layer->GetInstanceStart(resolved);
}

cValueArray<uint32_t> FlipMarkList(const std::vector<int32_t>& marks) {
    cValueArray<uint32_t> list;
    for (int32_t mark : marks)
        list.Append(uint32_t(mark));
    return list;
}

// A rate or step of 0 or below would wait or divide without end: the panel's minimum stands in.
double FlipAtLeastOne(double value) {
    return value >= 1.0 ? value : 1.0;
}

// Waits until the clock reaches t in 5 ms slices, then sets t to the time.
void FlipWaitFor(double& t) {
    while (nPlayback::RemoteNow() < t)
        nPlayback::RemoteSleep(0.005);
    t = nPlayback::RemoteNow();
}

// The typed text since the last look begins with Escape or a blank.
bool FlipInterruptedByTyping() {
    PollInput(0);
    const cWString typed = TakeTypedText();
    return !typed.IsEmpty() && (typed[0] == 27 || typed[0] == 32);
}

cRemoteControl* FlipTransportOf(const cMultiProject* clip) {
    cStoryboard* document = clip != nullptr ? clip->GetStoryboard() : nullptr;
    return document != nullptr ? document->GetRemoteControl() : nullptr;
}

// A clip frame as the transport counts positions: its scope's frame, twice that in field display.
int32_t FlipTransportPosition(const cRemoteControl& remote, int32_t frame) {
    const int32_t scope = remote.ClipToScopeFrame(frame);
    return remote.GetFieldDisplay() != 0 ? 2 * scope : scope;
}

} // namespace

// ---- Limits and keys ---------------------------------------------------------------------------------------------

bool cFlip::GetLeftLimit(int32_t& out) const {
    const cLayer* layer = FlipCurrentLayer(Clip);
    if (Clip == nullptr)
        return false;
    switch (LimitType) {
    case kFlipLimitNone:
        switch (KeysType) {
        case kFlipKeysAll:
            out = Clip->GetFirstFrame();
            return true;
        case kFlipKeysImageMarks:
            return Clip->FindNextImageMark(Clip->GetFirstFrame() - 1, out, uint32_t(LimitImageMarkId));
        case kFlipKeysBookmarks:
            if (Clip->mMarks.Count() == 0)
                return false;
            out = Clip->mMarks[0];
            return true;
        default:
            return false;
        }
    case kFlipLimitClip:
        out = Clip->GetFirstFrame();
        return true;
    case kFlipLimitMarkInOut:
        if (Clip->mDrawing == nullptr)
            return false;
        out = Clip->mDrawing->GetMarkInPosition();
        return true;
    case kFlipLimitLayer:
        if (layer == nullptr)
            return false;
        out = layer->mFirstFrame;
        return true;
    case kFlipLimitBookmarks:
        return Clip->GetPreviousMark(StartFrame, out);
    case kFlipLimitImageMarks:
        return Clip->FindPreviousImageMark(StartFrame, out, uint32_t(LimitImageMarkId));
    case kFlipLimitCustom: {
        const int32_t n = CustomLimitLeft;
        if (KeysType == kFlipKeysAll) {
            out = n >= 1 ? StartFrame - n : StartFrame;
            return true;
        }
        if (KeysType != kFlipKeysInstances && KeysType != kFlipKeysImageMarks && KeysType != kFlipKeysBookmarks)
            return false;
        int32_t at = StartFrame;
        for (int32_t i = 0; i < n; ++i) {
            int32_t found = 0;
            const bool stepped = KeysType == kFlipKeysInstances    ? PreviousInstance(at, found)
                                 : KeysType == kFlipKeysImageMarks ? Clip->FindPreviousMarkedImage(
                                                                         at, found, FlipMarkList(KeyImageMarkIds))
                                                                   : Clip->GetPreviousMark(at, found);
            if (!stepped)
                break;
            at = found;
        }
        out = at;
        return true;
    }
    default:
        return false;
    }
}

bool cFlip::GetRightLimit(int32_t& out) const {
    const cLayer* layer = FlipCurrentLayer(Clip);
    if (Clip == nullptr)
        return false;
    switch (LimitType) {
    case kFlipLimitNone:
        switch (KeysType) {
        case kFlipKeysAll:
            out = Clip->GetLastFrame();
            return true;
        case kFlipKeysImageMarks:
            return Clip->FindPreviousImageMark(Clip->GetLastFrame() + 1, out, uint32_t(LimitImageMarkId));
        case kFlipKeysBookmarks:
            if (Clip->mMarks.Count() == 0)
                return false;
            out = Clip->mMarks[Clip->mMarks.Count() - 1];
            return true;
        default:
            return false;
        }
    case kFlipLimitClip:
        out = Clip->GetLastFrame();
        return true;
    case kFlipLimitMarkInOut:
        if (Clip->mDrawing == nullptr)
            return false;
        out = Clip->mDrawing->GetMarkOutFrame();
        return true;
    case kFlipLimitLayer:
        if (layer == nullptr)
            return false;
        out = layer->mLastFrame;
        return true;
    case kFlipLimitBookmarks:
        return Clip->GetNextMark(StartFrame, out);
    case kFlipLimitImageMarks:
        return Clip->FindNextImageMark(StartFrame, out, uint32_t(LimitImageMarkId));
    case kFlipLimitCustom: {
        const int32_t n = CustomLimitRight;
        if (KeysType == kFlipKeysAll) {
            out = n >= 1 ? StartFrame + n : StartFrame;
            return true;
        }
        if (KeysType != kFlipKeysInstances && KeysType != kFlipKeysImageMarks && KeysType != kFlipKeysBookmarks)
            return false;
        int32_t at = StartFrame;
        for (int32_t i = 0; i < n; ++i) {
            int32_t found = 0;
            const bool stepped = KeysType == kFlipKeysInstances ? NextInstance(at, found)
                                 : KeysType == kFlipKeysImageMarks
                                     ? Clip->FindNextMarkedImage(at, found, FlipMarkList(KeyImageMarkIds))
                                     : Clip->GetNextMark(at, found);
            if (!stepped)
                break;
            at = found;
        }
        out = at;
        return true;
    }
    default:
        return false;
    }
}

bool cFlip::NextInstance(int32_t frame, int32_t& out) const {
    const cLayer* layer = FlipCurrentLayer(Clip);
    if (layer == nullptr)
        return false;
    int32_t resolved = 0;
    if (!FlipResolve(Clip, layer, frame, resolved)) {
        if (frame < layer->mFirstFrame) {
            out = layer->mFirstFrame;
            return true;
        }
        return false;
    }
    const int32_t exposure = FlipExposureOf(layer, resolved);
    for (int32_t f = frame + 1;; ++f) {
        if (!FlipResolve(Clip, layer, f, resolved))
            return false;
        if (!layer->IsExposure(resolved)) {
            out = f;
            return true;
        }
        if (f > kFlipInstanceSearchHigh && f > layer->mLastFrame)
            return false;
        if (FlipExposureOf(layer, resolved) != exposure) {
            out = f;
            return true;
        }
    }
}

bool cFlip::PreviousInstance(int32_t frame, int32_t& out) const {
    const cLayer* layer = FlipCurrentLayer(Clip);
    if (layer == nullptr)
        return false;
    int32_t resolved = 0;
    if (!FlipResolve(Clip, layer, frame, resolved)) {
        if (frame > layer->mLastFrame) {
            out = layer->GetInstanceStart(layer->mLastFrame);
            return true;
        }
        return false;
    }
    const int32_t exposure = FlipExposureOf(layer, resolved);
    int32_t f = frame - 1;
    for (;; --f) {
        if (!FlipResolve(Clip, layer, f, resolved))
            return false;
        if (!layer->IsExposure(resolved)) {
            out = f;
            return true;
        }
        if (f <= kFlipInstanceSearchLow && f < layer->mFirstFrame)
            return false;
        if (FlipExposureOf(layer, resolved) != exposure)
            break;
    }
    // Another drawing reached in the middle of its run: go back to where that run starts.
    const int32_t other = FlipExposureOf(layer, resolved);
    for (;; --f) {
        if (!layer->IsExposure(resolved)) {
            out = f;
            return true;
        }
        if (!FlipResolve(Clip, layer, f - 1, resolved))
            return false;
        if (f - 1 <= kFlipInstanceSearchLow && f - 1 < layer->mFirstFrame)
            return false;
        if (FlipExposureOf(layer, resolved) != other) {
            out = f;
            return true;
        }
    }
}

bool cFlip::NextKey(int32_t frame, int32_t& out) const {
    if (Clip == nullptr)
        return false;
    int32_t found = 0;
    bool have = false;
    switch (KeysType) {
    case kFlipKeysAll:
        found = frame + 1;
        have = true;
        break;
    case kFlipKeysInstances:
        have = NextInstance(frame, found);
        break;
    case kFlipKeysImageMarks:
        have = Clip->FindNextMarkedImage(frame, found, FlipMarkList(KeyImageMarkIds));
        break;
    case kFlipKeysBookmarks:
        have = Clip->GetNextMark(frame, found);
        break;
    default:
        return false;
    }
    if (!have) {
        if (frame < StartFrame) {
            out = StartFrame;
            return true;
        }
        return false;
    }
    // A step never passes over the start frame.
    out = frame < StartFrame && found > StartFrame ? StartFrame : found;
    return true;
}

bool cFlip::PreviousKey(int32_t frame, int32_t& out) const {
    if (Clip == nullptr)
        return false;
    int32_t found = 0;
    bool have = false;
    switch (KeysType) {
    case kFlipKeysAll:
        found = frame - 1;
        have = true;
        break;
    case kFlipKeysInstances:
        have = PreviousInstance(frame, found);
        break;
    case kFlipKeysImageMarks:
        have = Clip->FindPreviousMarkedImage(frame, found, FlipMarkList(KeyImageMarkIds));
        break;
    case kFlipKeysBookmarks:
        have = Clip->GetPreviousMark(frame, found);
        break;
    default:
        return false;
    }
    if (!have) {
        if (frame > StartFrame) {
            out = StartFrame;
            return true;
        }
        return false;
    }
    out = frame > StartFrame && found < StartFrame ? StartFrame : found;
    return true;
}

bool cFlip::IsOutsideLimits(int32_t frame) const {
    if (frame == StartFrame)
        return false;
    int32_t limit = 0;
    if (GetLeftLimit(limit) && frame < limit)
        return true;
    return GetRightLimit(limit) && frame > limit;
}

bool cFlip::StepForward(int32_t frame, int32_t& out) const {
    int32_t left = 0;
    int32_t right = 0;
    const bool hasLeft = GetLeftLimit(left);
    const bool hasRight = GetRightLimit(right);
    int32_t c = frame;
    if (hasLeft && frame < left)
        c = left - 1;
    if (hasRight && c > right) {
        if (!Loop || !hasLeft) {
            out = frame;
            return false;
        }
        c = std::min(StartFrame, left) - 1;
    }
    int32_t n = 0;
    if (NextKey(c, n) && !IsOutsideLimits(n)) {
        out = n;
        return true;
    }
    if (Loop && hasLeft) {
        c = std::min(StartFrame, left) - 1;
        if (NextKey(c, n) && !IsOutsideLimits(n)) {
            out = n;
            return true;
        }
    }
    out = frame;
    return false;
}

bool cFlip::StepBackward(int32_t frame, int32_t& out) const {
    int32_t left = 0;
    int32_t right = 0;
    const bool hasLeft = GetLeftLimit(left);
    const bool hasRight = GetRightLimit(right);
    int32_t c = frame;
    if (hasRight && frame > right)
        c = right + 1;
    if (hasLeft && c < left) {
        if (!Loop || !hasRight) {
            out = frame;
            return false;
        }
        c = std::max(StartFrame, right) + 1;
    }
    int32_t n = 0;
    if (PreviousKey(c, n) && !IsOutsideLimits(n)) {
        out = n;
        return true;
    }
    if (Loop && hasRight) {
        c = std::max(StartFrame, right) + 1;
        if (PreviousKey(c, n) && !IsOutsideLimits(n)) {
            out = n;
            return true;
        }
    }
    out = frame;
    return false;
}

// ---- Transport steps ---------------------------------------------------------------------------------------------

void cFlip::BeginRun(int32_t frame) {
    FreezeCursor();
    Clip = GetCurrentProject();
    if (cRemoteControl* remote = FlipTransportOf(Clip)) {
        if (remote->IsPlaying())
            remote->Stop(true);
        remote->BeginScrub();
    }
    StartFrame = frame;
}

void cFlip::ShowStep(int32_t frame) {
    cRemoteControl* remote = FlipTransportOf(Clip);
    if (remote != nullptr)
        remote->ShowFrame(FlipTransportPosition(*remote, frame), false);
    else
        nPlayback::ShowFrame(frame, false);
}

void cFlip::EndRun(int32_t frame) {
    if (cRemoteControl* remote = FlipTransportOf(Clip))
        remote->GotoPosition(FlipTransportPosition(*remote, frame));
    else
        SetCurrentLayerAndFrame(nullptr, frame);
    RefreshCurrentImage(true);
    UnfreezeCursor();
}

// ---- The basic run -----------------------------------------------------------------------------------------------

void cFlipBasic::Run() {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr)
        return;
    BeginRun(clip->mCurrentFrame);
    int32_t left = StartFrame;
    int32_t right = StartFrame;
    if (!GetLeftLimit(left))
        left = StartFrame;
    if (!GetRightLimit(right))
        right = StartFrame;
    if (left >= right) {
        EndRun(StartFrame);
        return;
    }
    Position = StartFrame;
    if (PlayBackwardTo(left, false)) {
        if (!PlayForwardTo(right, false)) {
            EndRun(StartFrame);
            return;
        }
        if (Position < StartFrame)
            PlayForwardTo(StartFrame, true);
        else if (Position > StartFrame)
            PlayBackwardTo(StartFrame, true);
    }
    EndRun(StartFrame);
}

bool cFlipBasic::PlayBackwardTo(int32_t target, bool stopAtStart) {
    const double period = 1.0 / FlipAtLeastOne(FPS);
    double t = nPlayback::RemoteNow();
    int32_t n = 0;
    if (!StepBackward(Position, n))
        return true;
    for (;;) {
        if (n == Position || n < target)
            return true;
        if (stopAtStart && n <= StartFrame) {
            ShowStep(StartFrame);
            return true;
        }
        Position = n;
        ShowStep(n);
        if (FlipInterruptedByTyping())
            return false;
        t += period;
        FlipWaitFor(t);
        if (!StepBackward(Position, n))
            return true;
    }
}

bool cFlipBasic::PlayForwardTo(int32_t target, bool stopAtStart) {
    const double period = 1.0 / FlipAtLeastOne(FPS);
    double t = nPlayback::RemoteNow();
    int32_t n = 0;
    if (!StepForward(Position, n))
        return true;
    for (;;) {
        if (n == Position || n > target)
            return true;
        if (stopAtStart && n >= StartFrame) {
            ShowStep(StartFrame);
            return true;
        }
        Position = n;
        ShowStep(n);
        if (FlipInterruptedByTyping())
            return false;
        t += period;
        FlipWaitFor(t);
        if (!StepForward(Position, n))
            return true;
    }
}

// ---- The forward/backward run ------------------------------------------------------------------------------------

void cFlipForwardBackward::RunForward() {
    RunStepping(true);
}

void cFlipForwardBackward::RunBackward() {
    RunStepping(false);
}

void cFlipForwardBackward::RunStepping(bool forward) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr)
        return;
    BeginRun(clip->mCurrentFrame);
    Position = StartFrame;
    const double period = 1.0 / FlipAtLeastOne(FPS);
    double t = nPlayback::RemoteNow();
    auto step = [&](int32_t from, int32_t& to) { return forward ? StepForward(from, to) : StepBackward(from, to); };
    int32_t n = 0;
    if (step(Position, n)) {
        Position = n;
        ShowStep(n);
        // The run lasts while the key that started it is held: the first key release ends it.
        if (PollInput(0) != kPollKeyReleased) {
            for (;;) {
                t += period;
                bool released = false;
                while (nPlayback::RemoteNow() < t) {
                    nPlayback::RemoteSleep(0.005);
                    if (PollInput(0) == kPollKeyReleased) {
                        released = true;
                        break;
                    }
                }
                if (released)
                    break;
                t = nPlayback::RemoteNow();
                step(Position, Position);
                ShowStep(Position);
                if (PollInput(0) == kPollKeyReleased)
                    break;
            }
        }
    }
    if (!ComeBackToOrigin) {
        EndRun(Position);
        return;
    }
    if (Position < StartFrame)
        ReturnForwardToStart();
    else if (Position > StartFrame)
        ReturnBackwardToStart();
    EndRun(StartFrame);
}

bool cFlipForwardBackward::ReturnBackwardToStart() {
    const double period = 1.0 / FlipAtLeastOne(FPS);
    double t = nPlayback::RemoteNow();
    int32_t n = 0;
    if (!StepBackward(Position, n))
        return false;
    for (;;) {
        if (n <= StartFrame) {
            ShowStep(StartFrame);
            return true;
        }
        Position = n;
        ShowStep(n);
        if (FlipInterruptedByTyping())
            return false;
        t += period;
        FlipWaitFor(t);
        if (!StepBackward(Position, n))
            return false;
    }
}

bool cFlipForwardBackward::ReturnForwardToStart() {
    const double period = 1.0 / FlipAtLeastOne(FPS);
    double t = nPlayback::RemoteNow();
    int32_t n = 0;
    if (!StepForward(Position, n))
        return false;
    for (;;) {
        if (n >= StartFrame) {
            ShowStep(StartFrame);
            return true;
        }
        Position = n;
        ShowStep(n);
        if (FlipInterruptedByTyping())
            return false;
        t += period;
        FlipWaitFor(t);
        if (!StepForward(Position, n))
            return false;
    }
}

// ---- The manual run ----------------------------------------------------------------------------------------------

void cFlipManually::Run() {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr)
        return;
    BeginRun(clip->mCurrentFrame);
    const cInputState& input = GetInputState();
    double reference = Direction == kFlipDirectionHorizontal ? input.windowX
                       : Direction == kFlipDirectionVertical ? input.windowY
                                                             : 0;
    Position = StartFrame;
    const double step = FlipAtLeastOne(Step);
    while (PollInput(0) != kPollKeyReleased) {
        double p = 0.0;
        double d = 0.0;
        if (Direction == kFlipDirectionHorizontal) {
            p = input.windowX;
            d = p - reference;
        } else if (Direction == kFlipDirectionVertical) {
            p = input.windowY;
            d = reference - p; // moving up steps forwards
        } else {
            ShowStep(Position);
            RunIdleCallbacks();
            continue;
        }
        const int32_t k = int32_t(d / step);
        if (k == 0) {
            nPlayback::RemoteSleep(0.005);
            continue;
        }
        reference = p;
        for (int32_t i = 0; i < (k < 0 ? -k : k); ++i) {
            if (k < 0)
                StepBackward(Position, Position);
            else
                StepForward(Position, Position);
        }
        ShowStep(Position);
        RunIdleCallbacks();
    }
    if (!ComeBackToOrigin) {
        EndRun(Position);
        return;
    }
    // Back to the start at the clip's frame rate.
    const cStoryboard* document = Clip != nullptr ? Clip->GetStoryboard() : nullptr;
    const double period = 1.0 / (document != nullptr ? FlipAtLeastOne(document->GetFrameRate()) : 24.0);
    double t = nPlayback::RemoteNow();
    int32_t n = 0;
    if (Position < StartFrame) {
        bool more = StepForward(Position, n);
        while (more) {
            if (n >= StartFrame) {
                ShowStep(StartFrame);
                break;
            }
            Position = n;
            ShowStep(n);
            if (FlipInterruptedByTyping())
                break;
            t += period;
            FlipWaitFor(t);
            more = StepForward(Position, n);
        }
    } else if (Position > StartFrame) {
        bool more = StepBackward(Position, n);
        while (more) {
            if (n <= StartFrame) {
                ShowStep(StartFrame);
                break;
            }
            Position = n;
            ShowStep(n);
            if (FlipInterruptedByTyping())
                break;
            t += period;
            FlipWaitFor(t);
            more = StepBackward(Position, n);
        }
    }
    EndRun(StartFrame);
}
