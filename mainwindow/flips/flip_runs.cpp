// Which frame a flip shows next (its keys and limits around the start frame) and the three runs, which take over the
// user-interface thread, poll input themselves and show frames through the clip's transport.
#include <algorithm>
#include <cstdint>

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
#include "image/rgba_block.h"
#include "mainwindow/flips/flip.h"
#include "panels/lighttable/light_table_settings.h"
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

// The limit on one side: the left (before the start frame) or the right one.
bool cFlip::GetLimit(bool right, int32_t& out) const {
    const cLayer* layer = FlipCurrentLayer(Clip);
    if (Clip == nullptr)
        return false;
    switch (LimitType) {
    case kFlipLimitNone:
        switch (KeysType) {
        case kFlipKeysAll:
            out = right ? Clip->GetLastFrame() : Clip->GetFirstFrame();
            return true;
        case kFlipKeysImageMarks:
            return right ? Clip->FindPreviousImageMark(Clip->GetLastFrame() + 1, out, uint32_t(LimitImageMarkId))
                         : Clip->FindNextImageMark(Clip->GetFirstFrame() - 1, out, uint32_t(LimitImageMarkId));
        case kFlipKeysBookmarks:
            if (Clip->mMarks.Count() == 0)
                return false;
            out = Clip->mMarks[right ? Clip->mMarks.Count() - 1 : 0];
            return true;
        default:
            return false;
        }
    case kFlipLimitClip:
        out = right ? Clip->GetLastFrame() : Clip->GetFirstFrame();
        return true;
    case kFlipLimitMarkInOut:
        if (Clip->mDrawing == nullptr)
            return false;
        out = right ? Clip->mDrawing->GetMarkOutFrame() : Clip->mDrawing->GetMarkInPosition();
        return true;
    case kFlipLimitLayer:
        if (layer == nullptr)
            return false;
        out = right ? layer->mLastFrame : layer->mFirstFrame;
        return true;
    case kFlipLimitBookmarks:
        return right ? Clip->GetNextMark(StartFrame, out) : Clip->GetPreviousMark(StartFrame, out);
    case kFlipLimitImageMarks:
        return right ? Clip->FindNextImageMark(StartFrame, out, uint32_t(LimitImageMarkId))
                     : Clip->FindPreviousImageMark(StartFrame, out, uint32_t(LimitImageMarkId));
    case kFlipLimitCustom: {
        const int32_t n = right ? CustomLimitRight : CustomLimitLeft;
        if (KeysType == kFlipKeysAll) {
            out = n >= 1 ? StartFrame + (right ? n : -n) : StartFrame;
            return true;
        }
        if (KeysType != kFlipKeysInstances && KeysType != kFlipKeysImageMarks && KeysType != kFlipKeysBookmarks)
            return false;
        // Up to n steps of the keys themselves, without the start-frame rule of NextKey.
        int32_t at = StartFrame;
        for (int32_t i = 0; i < n && FindKey(right, at, at); ++i) {
        }
        out = at;
        return true;
    }
    default:
        return false;
    }
}

bool cFlip::GetLeftLimit(int32_t& out) const {
    return GetLimit(false, out);
}

bool cFlip::GetRightLimit(int32_t& out) const {
    return GetLimit(true, out);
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

// The next (previous) frame that the keys count as a step, without regard to the start frame.
bool cFlip::FindKey(bool forward, int32_t frame, int32_t& out) const {
    if (Clip == nullptr)
        return false;
    switch (KeysType) {
    case kFlipKeysAll:
        out = forward ? frame + 1 : frame - 1;
        return true;
    case kFlipKeysInstances:
        return forward ? NextInstance(frame, out) : PreviousInstance(frame, out);
    case kFlipKeysImageMarks:
        return forward ? Clip->FindNextMarkedImage(frame, out, FlipMarkList(KeyImageMarkIds))
                       : Clip->FindPreviousMarkedImage(frame, out, FlipMarkList(KeyImageMarkIds));
    case kFlipKeysBookmarks:
        return forward ? Clip->GetNextMark(frame, out) : Clip->GetPreviousMark(frame, out);
    default:
        return false;
    }
}

// A key step that never passes over the start frame, and comes back to it when the keys run out on its far side.
bool cFlip::StepKey(bool forward, int32_t frame, int32_t& out) const {
    if (Clip == nullptr || KeysType < kFlipKeysAll || KeysType > kFlipKeysBookmarks)
        return false;
    const bool towardsStart = forward ? frame < StartFrame : frame > StartFrame;
    int32_t found = 0;
    if (!FindKey(forward, frame, found)) {
        if (!towardsStart)
            return false;
        out = StartFrame;
        return true;
    }
    out = towardsStart && (forward ? found > StartFrame : found < StartFrame) ? StartFrame : found;
    return true;
}

bool cFlip::NextKey(int32_t frame, int32_t& out) const {
    return StepKey(true, frame, out);
}

bool cFlip::PreviousKey(int32_t frame, int32_t& out) const {
    return StepKey(false, frame, out);
}

bool cFlip::IsOutsideLimits(int32_t frame) const {
    if (frame == StartFrame)
        return false;
    int32_t limit = 0;
    if (GetLeftLimit(limit) && frame < limit)
        return true;
    return GetRightLimit(limit) && frame > limit;
}

// The next frame to show in one direction, the limits and Loop honoured; on failure out is the given frame.
bool cFlip::StepOnce(bool forward, int32_t frame, int32_t& out) const {
    int32_t left = 0;
    int32_t right = 0;
    const bool hasLeft = GetLeftLimit(left);
    const bool hasRight = GetRightLimit(right);
    // Forwards, the limit behind is the left one and the limit ahead the right one; backwards the other way round.
    const bool hasBehind = forward ? hasLeft : hasRight;
    const bool hasAhead = forward ? hasRight : hasLeft;
    const int32_t behind = forward ? left : right;
    const int32_t ahead = forward ? right : left;
    const auto before = [forward](int32_t a, int32_t b) { return forward ? a < b : a > b; };
    // Where stepping starts again after the far limit: just behind the nearer of the start frame and the limit.
    const int32_t restart = forward ? std::min(StartFrame, left) - 1 : std::max(StartFrame, right) + 1;
    int32_t c = frame;
    if (hasBehind && before(frame, behind))
        c = forward ? behind - 1 : behind + 1;
    if (hasAhead && before(ahead, c)) {
        if (!Loop || !hasBehind) {
            out = frame;
            return false;
        }
        c = restart;
    }
    int32_t n = 0;
    if (StepKey(forward, c, n) && !IsOutsideLimits(n)) {
        out = n;
        return true;
    }
    if (Loop && hasBehind && StepKey(forward, restart, n) && !IsOutsideLimits(n)) {
        out = n;
        return true;
    }
    out = frame;
    return false;
}

bool cFlip::StepForward(int32_t frame, int32_t& out) const {
    return StepOnce(true, frame, out);
}

bool cFlip::StepBackward(int32_t frame, int32_t& out) const {
    return StepOnce(false, frame, out);
}

// Shows the steps from position in one direction, a period apart, until a step fails or would pass the target, or
// (with stopAtStart) reaches the start frame, which is then shown.
cFlip::eStepRun cFlip::ShowSteps(int32_t& position, bool forward, int32_t target, bool stopAtStart, double rate) {
    const double period = 1.0 / FlipAtLeastOne(rate);
    double t = nPlayback::RemoteNow();
    int32_t n = 0;
    if (!StepOnce(forward, position, n))
        return kStepRunFailed;
    for (;;) {
        if (n == position || (forward ? n > target : n < target))
            return kStepRunEnded;
        if (stopAtStart && (forward ? n >= StartFrame : n <= StartFrame)) {
            ShowStep(StartFrame);
            return kStepRunAtStart;
        }
        position = n;
        ShowStep(n);
        if (FlipInterruptedByTyping())
            return kStepRunInterrupted;
        t += period;
        FlipWaitFor(t);
        if (!StepOnce(forward, position, n))
            return kStepRunFailed;
    }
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
    if (OutOfPegs && remote != nullptr) {
        // The drawing where the light table's out-of-peg value of its level puts it around the start frame.
        cPanellighttable& lightTable = GetLightTableSettings();
        cOutOfPegPlacement placement;
        if (FindOutOfPegForFrame(lightTable, Clip, FlipCurrentLayer(Clip), StartFrame, frame, placement) &&
            placement.IsDisplaced()) {
            const double aspect = Clip->mPixelAspect;
            const uint8_t filtered = lightTable.OutOfPegAntiAliasing;
            remote->ShowFrameWithPlacement(FlipTransportPosition(*remote, frame),
                                           [&](const cRGBABlock& current, cRGBABlock& shown) {
                                               placement.DrawMapped(current, shown, aspect, filtered);
                                           });
            return;
        }
    }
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
    return ShowSteps(Position, false, target, stopAtStart, FPS) != kStepRunInterrupted;
}

bool cFlipBasic::PlayForwardTo(int32_t target, bool stopAtStart) {
    return ShowSteps(Position, true, target, stopAtStart, FPS) != kStepRunInterrupted;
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
    return ShowSteps(Position, false, INT32_MIN, true, FPS) == kStepRunAtStart;
}

bool cFlipForwardBackward::ReturnForwardToStart() {
    return ShowSteps(Position, true, INT32_MAX, true, FPS) == kStepRunAtStart;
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
    const double rate = document != nullptr ? document->GetFrameRate() : 24.0;
    if (Position != StartFrame)
        ShowSteps(Position, Position < StartFrame, Position < StartFrame ? INT32_MAX : INT32_MIN, true, rate);
    EndRun(StartFrame);
}
