#include "shell/input_queue.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <new>
#include <string>
#include <vector>

#include "foundation/geometry.h"
#include "foundation/pointer_array.h"
#include "foundation/process_lock.h"
#include "foundation/system_info.h"
#include "platform/display.h"
#include "platform/wide_text.h"
#include "shell/main_window.h"
#include "shell/twain_scanning.h"
#include "shell/virtual_keys.h"

namespace {

// The tick of `WaitForInput`.
constexpr int64_t kTickMilliseconds = 10;
// Pointer input waits this long after the last tablet sample.
constexpr double kTabletQuietSeconds = 1.0;

// The queue and what its lock guards. Never destroyed: producers on other threads may still push while the
// process ends.
struct cQueueState {
    nOS::cProcessLock lock;
    cPointerArray queue;
    std::atomic<int32_t> count{0};
    int32_t deferredCount = 0; // drops and commands in the queue, which local loops leave for the main loop
    cPenEvent lastSample;
    cLastKeyState keyState;
    double tabletTime = 0;
    bool tabletSeen = false;
    bool keepButtonMoves = false;
    bool keepAllEvents = false;
};

cQueueState& Queue() {
    static cQueueState* state = new cQueueState;
    return *state;
}

// The pump's own state: user-interface thread only.
struct cPumpState {
    // Events made from one window-system event beyond the first (a key press and the characters it types).
    std::deque<cInputEvent*> made;
    // The event `WaitForInput` took from the window system for the pump.
    bool stored = false;
    nPlatform::cPlatformEvent storedEvent;
    // Drops that arrived while a local loop pumped; the main loop's pump hands them out.
    std::deque<std::vector<std::string>> deferredDrops;
    bool timerRunning = false;
    int64_t timerDeadline = 0;
    std::vector<cInputSource*> sources;
};

cPumpState& Pump() {
    static cPumpState* state = new cPumpState;
    return *state;
}

// The window system's modifier bits (nPlatform::eModifierBits, keyboard part) as of the event handled last.
std::atomic<uint32_t> gPlatformModifiers{0};
std::atomic<tInputClock> gClock{nullptr};

double Now() {
    const tInputClock clock = gClock.load();
    return clock ? clock() : nOS::GetMonotonicTime();
}

bool IsDeferredKind(uint32_t kind) {
    return kind == kInputDrop || kind == kInputCommand;
}

uint32_t InputFlagsFromPlatform(uint32_t modifiers) {
    return (modifiers & (nPlatform::kModifierShift | nPlatform::kModifierControl | nPlatform::kModifierAlt)) << 1;
}

// Takes the event at an index out of the queue; the lock is held.
cInputEvent* RemoveQueuedLocked(cQueueState& q, int32_t index) {
    cInputEvent* event = static_cast<cInputEvent*>(q.queue[index]);
    q.queue.RemoveAt(index);
    q.count.store(q.queue.Count());
    if (IsDeferredKind(event->kind))
        --q.deferredCount;
    return event;
}

// Events a consumer in this mode may take.
int32_t AvailableCount(int32_t mode) {
    cQueueState& q = Queue();
    if (mode > 0)
        return q.count.load();
    nOS::cProcessLockGuard guard(q.lock);
    return q.queue.Count() - q.deferredCount;
}

bool HasDeferredInput() {
    return HasPendingCommand() || !Pump().deferredDrops.empty();
}

// The modifier keys change the modifier state with their own press and release; the window system reports the
// state before the event.
void TrackModifiers(const nPlatform::cPlatformEvent& event) {
    uint32_t modifiers =
        event.modifiers & (nPlatform::kModifierShift | nPlatform::kModifierControl | nPlatform::kModifierAlt);
    if (event.kind == nPlatform::kEventKeyDown || event.kind == nPlatform::kEventKeyUp) {
        uint32_t bit = 0;
        switch (VirtualKeyFromKeySym(event.keySym)) {
        case kVirtualKeyShift:
            bit = nPlatform::kModifierShift;
            break;
        case kVirtualKeyControl:
            bit = nPlatform::kModifierControl;
            break;
        case kVirtualKeyMenu:
            bit = nPlatform::kModifierAlt;
            break;
        default:
            break;
        }
        modifiers = event.kind == nPlatform::kEventKeyDown ? (modifiers | bit) : (modifiers & ~bit);
    }
    gPlatformModifiers.store(modifiers);
}

// A new event carrying a copy of the last queued sample and the modifiers now.
cInputEvent* MakeEvent(uint32_t kind, int32_t code) {
    cInputEvent* event = NewInputEvent(kind);
    if (!event)
        return nullptr;
    event->code = code;
    event->pen = GetLastPenEvent();
    event->modifiers = GetModifierFlags();
    event->pen.modifiers = (event->modifiers >> 1) & 7;
    return event;
}

cInputEvent* MakeDropEvent(const std::vector<std::string>& files) {
    cInputEvent* event = MakeEvent(kInputDrop, 0);
    if (!event)
        return nullptr;
    event->payload = static_cast<char*>(std::calloc(1, kDropListBlockSize));
    if (!event->payload) {
        DeleteInputEvent(event);
        return nullptr;
    }
    // Names one after the other, each with its NUL; the zero-filled rest ends the list. Names past the limit are
    // lost; an empty name would end the list early and is left out.
    size_t used = 0;
    for (const std::string& name : files) {
        const size_t length = std::strlen(name.c_str());
        if (length == 0)
            continue;
        if (used + length + 1 > kDropListNameLimit)
            break;
        std::memcpy(event->payload + used, name.c_str(), length);
        used += length + 1;
    }
    return event;
}

cInputEvent* MakeCommandEvent(cDdeCommand* command) {
    cInputEvent* event = MakeEvent(kInputCommand, 0);
    if (!event) {
        DiscardDdeCommand(command);
        return nullptr;
    }
    event->command = command;
    return event;
}

// Key presses and releases as the program's keyboard events: the virtual-key code, or the system-key codes while
// Alt is held (and for Alt and F10 themselves); a press also types its text, one character event per code unit.
void TranslateKey(const nPlatform::cPlatformEvent& event, std::deque<cInputEvent*>& out) {
    const int32_t virtualKey = VirtualKeyFromKeySym(event.keySym);
    const bool down = event.kind == nPlatform::kEventKeyDown;
    // An auto-repeat of Ctrl or Shift says nothing new.
    if (down && event.repeat && (virtualKey == kVirtualKeyShift || virtualKey == kVirtualKeyControl))
        return;
    const bool system = (event.modifiers & nPlatform::kModifierAlt) != 0 || virtualKey == kVirtualKeyMenu ||
                        virtualKey == kVirtualKeyF10;
    int32_t code = 0;
    bool make = true;
    if (system)
        code = down ? kKeySystemPressed : kKeyReleased;
    else if (virtualKey != 0)
        code = down ? virtualKey : (virtualKey | kKeyReleased);
    else
        make = false; // a key without a code of its own may still type text
    if (make) {
        if (cInputEvent* key = MakeEvent(kInputKey, code))
            out.push_back(key);
    }
    if (!down || system || event.text.empty())
        return;
    std::vector<char16_t> units(event.text.size() + 1);
    const size_t count = nWideText::Utf8ToUtf16(event.text.data(), event.text.size(), units.data(), units.size());
    for (size_t i = 0; i < count; ++i) {
        // Delete types nothing (its text is the key itself, see `GetKeyEventText`), nor does a NUL.
        if (units[i] == 0 || units[i] == 0x7F)
            continue;
        if (cInputEvent* character = MakeEvent(kInputKey, kKeyCharacter)) {
            character->character = units[i];
            out.push_back(character);
        }
    }
}

void TranslateExtraButton(const nPlatform::cPlatformEvent& event, std::deque<cInputEvent*>& out) {
    const bool down = event.kind == nPlatform::kEventButtonDown;
    cInputEvent* key = MakeEvent(kInputKey, down ? kExtraButtonPressed : kExtraButtonReleased);
    if (!key)
        return;
    if (key->pen.pressureValid)
        key->pen.pressure = 0.001;
    out.push_back(key);
}

void TranslateWheel(const nPlatform::cPlatformEvent& event, std::deque<cInputEvent*>& out) {
    if (event.wheel == 0)
        return; // horizontal turns are not input of this program
    cInputEvent* wheel = MakeEvent(kInputWheel, event.wheel < 0 ? kWheelDown : kWheelUp);
    if (!wheel)
        return;
    wheel->wheel = event.wheel < 0 ? -1 : 1;
    out.push_back(wheel);
}

bool IsExtraButton(int32_t button) {
    return button == nPlatform::kButtonBack || button == nPlatform::kButtonForward;
}

} // namespace

void ServeInputSources() {
    // A copy: a source may remove itself while it is served.
    const std::vector<cInputSource*> sources = Pump().sources;
    for (cInputSource* source : sources)
        source->Serve();
}

// --- cPenEvent ---

cPenEvent::cPenEvent(double px, double py) {
    Clear();
    x = secondX = thirdX = px;
    y = secondY = thirdY = py;
}

cPenEvent::cPenEvent(const cPoint2D& point) : cPenEvent(point.x, point.y) {}

void cPenEvent::Clear() {
    // Plain 16-byte stores: every pen event and every shape point clears one, and the string instruction a clear of
    // this fixed size otherwise compiles to takes several times as long at this size. A pen event is only 8-aligned:
    // the lanes are declared with typedef, whose alignment every compiler takes (clang drops an alignment written in
    // an alias declaration of a vector type and stores as if to 16-aligned memory).
    typedef long long tLanes __attribute__((vector_size(16), may_alias, aligned(8)));
    static_assert(alignof(tLanes) <= alignof(cPenEvent));
    static_assert(sizeof(cPenEvent) % sizeof(tLanes) == 0);
    tLanes* lanes = reinterpret_cast<tLanes*>(this);
#pragma GCC unroll 32
    for (size_t i = 0; i < sizeof(cPenEvent) / sizeof(tLanes); ++i) {
        lanes[i] = tLanes{0, 0};
    }
}

namespace {

std::atomic<int32_t> gOrientationDegrees{45};
std::atomic<double> gDirectionDegrees{0.0};

constexpr double kPi = 3.14159265358979323846;

// The channels that interpolate and accumulate in a straight line, and the circular ones.
constexpr cPenChannel cPenEvent::*kLinearChannels[] = {
    &cPenEvent::speed,           &cPenEvent::spare1,    &cPenEvent::spare2,    &cPenEvent::spare3, &cPenEvent::altitude,
    &cPenEvent::tangentPressure, &cPenEvent::channel14, &cPenEvent::channel15, &cPenEvent::fade,
};
constexpr cPenChannel cPenEvent::*kCircularChannels[] = {
    &cPenEvent::azimuth,           &cPenEvent::twist,         &cPenEvent::direction, &cPenEvent::thirdDirection,
    &cPenEvent::directionStrength, &cPenEvent::thirdStrength,
};
constexpr cPenChannel cPenEvent::*kAllChannels[] = {
    &cPenEvent::speed,
    &cPenEvent::spare1,
    &cPenEvent::azimuth,
    &cPenEvent::altitude,
    &cPenEvent::twist,
    &cPenEvent::tangentPressure,
    &cPenEvent::channel14,
    &cPenEvent::channel15,
    &cPenEvent::spare2,
    &cPenEvent::spare3,
    &cPenEvent::direction,
    &cPenEvent::thirdDirection,
    &cPenEvent::directionStrength,
    &cPenEvent::thirdStrength,
    &cPenEvent::fade,
};

double Lerp(double a, double b, double t) {
    return a + (b - a) * t;
}

// One channel of an interpolation: the result already holds the first sample's channel.
void InterpolateChannel(uint8_t& resultValid, double& result, uint8_t firstValid, double first, uint8_t secondValid,
                        double second, double t, bool circular) {
    if (firstValid && secondValid) {
        if (circular && std::fabs(second - first) > 0.5) {
            // The short way round: through 1 (= 0).
            double a = first;
            double b = second;
            (a < b ? a : b) += 1;
            double value = Lerp(a, b, t) - 1;
            if (value < 0)
                value += 1;
            else if (value > 1)
                value -= 1;
            result = value;
        } else {
            result = Lerp(first, second, t);
        }
    } else if (secondValid) {
        result = second;
        resultValid = 1;
    }
}

// The angle of a motion on screen, counter-clockwise from the x axis, in [0, 2 pi).
double MotionAngle(double dx, double dy) {
    if (dx == 0)
        return -dy >= 0 ? kPi / 2 : 3 * kPi / 2;
    double angle = std::atan2(-dy, dx);
    if (angle < 0)
        angle += 2 * kPi;
    return angle;
}

void WriteDirection(cPenEvent& a, cPenEvent& b, cPenChannel cPenEvent::*direction, cPenChannel cPenEvent::*strength,
                    double dx, double dy) {
    const double angle = MotionAngle(dx, dy);
    const double orientation = gOrientationDegrees.load() * kPi / 180;
    const double origin = gDirectionDegrees.load() * kPi / 180;
    const double strengthValue = std::fabs(std::sin(angle - orientation));
    const double turns = (angle - origin) / (2 * kPi);
    const double directionValue = turns - std::floor(turns);
    a.*direction = b.*direction = {1, directionValue};
    a.*strength = b.*strength = {1, strengthValue};
}

} // namespace

cPenEvent::cPenEvent(const cPenEvent& first, const cPenEvent& second, double t) {
    Interpolate(*this, first, second, t);
}

void cPenEvent::ClearChannels() {
    pressureValid = 0;
    for (cPenChannel cPenEvent::*channel : kAllChannels)
        (this->*channel).valid = 0;
}

void cPenEvent::AddScaled(const cPenEvent& other, double factor) {
    strokeParameter += other.strokeParameter * factor;
    x += other.x * factor;
    y += other.y * factor;
    secondX += other.secondX * factor;
    secondY += other.secondY * factor;
    thirdX += other.thirdX * factor;
    thirdY += other.thirdY * factor;
    if (pairAValid && other.pairAValid) {
        pairAX += other.pairAX * factor;
        pairAY += other.pairAY * factor;
    }
    if (pressureValid && other.pressureValid)
        pressure += other.pressure * factor;
    for (cPenChannel cPenEvent::*channel : kLinearChannels)
        if ((this->*channel).valid && (other.*channel).valid)
            (this->*channel).value += (other.*channel).value * factor;
}

void cPenEvent::SetScaled(const cPenEvent& other, double divisor) {
    *this = other;
    if (divisor == 0)
        return;
    strokeParameter /= divisor;
    x /= divisor;
    y /= divisor;
    secondX /= divisor;
    secondY /= divisor;
    thirdX /= divisor;
    thirdY /= divisor;
    if (pairAValid) {
        pairAX /= divisor;
        pairAY /= divisor;
    }
    if (pressureValid)
        pressure /= divisor;
    for (cPenChannel cPenEvent::*channel : kLinearChannels)
        if ((this->*channel).valid)
            (this->*channel).value /= divisor;
}

void cPenEvent::Interpolate(cPenEvent& result, const cPenEvent& first, const cPenEvent& second, double t) {
    // Copied field by field from locals: result may be first or second.
    const cPenEvent a = first;
    const cPenEvent b = second;
    result = a;
    result.strokeParameter = Lerp(a.strokeParameter, b.strokeParameter, t);
    result.x = Lerp(a.x, b.x, t);
    result.y = Lerp(a.y, b.y, t);
    result.secondX = Lerp(a.secondX, b.secondX, t);
    result.secondY = Lerp(a.secondY, b.secondY, t);
    result.thirdX = Lerp(a.thirdX, b.thirdX, t);
    result.thirdY = Lerp(a.thirdY, b.thirdY, t);
    uint8_t pairYValid = result.pairAValid;
    InterpolateChannel(result.pairAValid, result.pairAX, a.pairAValid, a.pairAX, b.pairAValid, b.pairAX, t, false);
    InterpolateChannel(pairYValid, result.pairAY, a.pairAValid, a.pairAY, b.pairAValid, b.pairAY, t, false);
    InterpolateChannel(result.pressureValid, result.pressure, a.pressureValid, a.pressure, b.pressureValid, b.pressure,
                       t, false);
    for (cPenChannel cPenEvent::*channel : kLinearChannels)
        InterpolateChannel((result.*channel).valid, (result.*channel).value, (a.*channel).valid, (a.*channel).value,
                           (b.*channel).valid, (b.*channel).value, t, false);
    for (cPenChannel cPenEvent::*channel : kCircularChannels)
        InterpolateChannel((result.*channel).valid, (result.*channel).value, (a.*channel).valid, (a.*channel).value,
                           (b.*channel).valid, (b.*channel).value, t, true);
}

void cPenEvent::ComputeDirection(cPenEvent& next, double yScale) {
    const double dx = next.x - x;
    const double dy = (next.y - y) * yScale;
    if (dx != 0 || dy != 0)
        WriteDirection(*this, next, &cPenEvent::direction, &cPenEvent::directionStrength, dx, dy);
    const double thirdDx = next.thirdX - thirdX;
    const double thirdDy = next.thirdY - thirdY;
    if (thirdDx != 0 || thirdDy != 0)
        WriteDirection(*this, next, &cPenEvent::thirdDirection, &cPenEvent::thirdStrength, thirdDx, thirdDy);
}

void SetPenDirectionSettings(int32_t orientationDegrees, double directionDegrees) {
    gOrientationDegrees.store(orientationDegrees);
    gDirectionDegrees.store(directionDegrees);
}

// --- events ---

cInputEvent* NewInputEvent(uint32_t kind) {
    void* memory = std::calloc(1, sizeof(cInputEvent));
    if (!memory)
        return nullptr;
    cInputEvent* event = new (memory) cInputEvent();
    std::memset(static_cast<void*>(event), 0, sizeof(cInputEvent));
    event->kind = kind;
    return event;
}

void DeleteInputEvent(cInputEvent* event) {
    if (!event)
        return;
    if (event->command)
        DiscardDdeCommand(event->command);
    std::free(event->payload);
    event->~cInputEvent();
    std::free(event);
}

// --- the queue ---

void PushInputEvent(cInputEvent* event, bool tabletMark) {
    if (!event)
        return;
    cQueueState& q = Queue();
    nOS::cProcessLockGuard guard(q.lock);
    event->modifiers = GetModifierFlags();
    event->pen.modifiers = (event->modifiers >> 1) & 7;
    if (tabletMark)
        event->tabletMark = 1;
    q.lastSample = event->pen;

    if (event->kind == kInputKey) {
        const int32_t code = event->code;
        if ((code & kKeyReleased) != 0 && (code & ~kKeyReleased) == q.keyState.keyCode) {
            q.keyState.keyCode = 0;
            q.keyState.character = cWString();
        } else if (code == kKeyCharacter && event->character != 0) {
            const char16_t character = char16_t(event->character);
            q.keyState.character = cWString(&character, 1);
        } else if (code != 0) {
            q.keyState.keyCode = code;
        }
        q.keyState.modifiers = event->modifiers;
    }

    const int32_t count = q.queue.Count();
    const bool withPen = event->pen.pressureValid != 0 || tabletMark;
    const bool keep = ((event->pen.buttons & 7) != 0 && q.keepButtonMoves) || (withPen && q.keepAllEvents);
    if (event->kind == kInputPointerMove && count > 0 &&
        static_cast<cInputEvent*>(q.queue.Last())->kind == kInputPointerMove && !keep) {
        DeleteInputEvent(static_cast<cInputEvent*>(q.queue.Last()));
        q.queue.At(count - 1) = event;
    } else {
        q.queue.Append(event);
        if (IsDeferredKind(event->kind))
            ++q.deferredCount;
        q.count.store(q.queue.Count());
    }
    if (tabletMark) {
        q.tabletTime = Now();
        q.tabletSeen = true;
    }
}

void PushPenSample(const cPenEvent& sample, bool tabletMark) {
    cInputEvent* event = NewInputEvent(kInputPointerMove);
    if (!event)
        return;
    event->pen = sample;
    cQueueState& q = Queue();
    // Held across the comparison and the push, so that two producers never both report one button change.
    nOS::cProcessLockGuard guard(q.lock);
    const uint32_t last = q.lastSample.buttons & 7;
    const uint32_t now = sample.buttons & 7;
    const uint32_t changed = last ^ now;
    if (changed != 0) {
        const uint32_t bit = changed & (~changed + 1); // the lowest changed button only
        const int32_t index = bit == 1 ? 0 : (bit == 2 ? 1 : 2);
        event->kind = kInputButton;
        event->code = 2 * index + ((now & bit) ? 2 : 1);
        event->pen.buttons = (sample.buttons & ~7u) | (last & ~bit) | (now & bit);
    }
    PushInputEvent(event, tabletMark);
}

cInputEvent* PopInputEvent() {
    cQueueState& q = Queue();
    if (q.count.load() == 0)
        return nullptr;
    nOS::cProcessLockGuard guard(q.lock);
    if (q.queue.Count() == 0)
        return nullptr;
    return RemoveQueuedLocked(q, 0);
}

int32_t GetInputEventCount() {
    return Queue().count.load();
}

// --- the pump ---

cInputEvent* PumpMessages(int32_t mode) {
    cPumpState& pump = Pump();
    nPlatform::cDisplayBackend* backend = GetDisplayBackend();
    for (;;) {
        if (!pump.made.empty()) {
            cInputEvent* event = pump.made.front();
            pump.made.pop_front();
            return event;
        }
        if (mode != 0) {
            if (cDdeCommand* command = TakePendingCommand())
                return MakeCommandEvent(command);
            if (!pump.deferredDrops.empty()) {
                const std::vector<std::string> files = std::move(pump.deferredDrops.front());
                pump.deferredDrops.pop_front();
                return MakeDropEvent(files);
            }
        }
        nPlatform::cPlatformEvent event;
        if (pump.stored) {
            event = std::move(pump.storedEvent);
            pump.storedEvent = {};
            pump.stored = false;
        } else if (!backend || !backend->NextEvent(event)) {
            return nullptr;
        }
        // An open scanner source sees every event first; one it takes ends the call.
        if (TwainIsSourceOpen() && TwainProcessMessage(event))
            return nullptr;
        switch (event.kind) {
        case nPlatform::kEventKeyDown:
        case nPlatform::kEventKeyUp:
            TrackModifiers(event);
            TranslateKey(event, pump.made);
            break;
        case nPlatform::kEventWheel:
            TrackModifiers(event);
            TranslateWheel(event, pump.made);
            break;
        case nPlatform::kEventButtonDown:
        case nPlatform::kEventButtonUp:
            TrackModifiers(event);
            if (IsExtraButton(event.button))
                TranslateExtraButton(event, pump.made);
            else
                MainWindowProc(event);
            break;
        case nPlatform::kEventDrop:
            // Local loops leave drops for the main loop's pump.
            if (mode == 0) {
                if (!event.files.empty())
                    pump.deferredDrops.push_back(std::move(event.files));
                break;
            }
            if (cInputEvent* drop = MakeDropEvent(event.files))
                pump.made.push_back(drop);
            break;
        case nPlatform::kEventMotion:
            TrackModifiers(event);
            MainWindowProc(event);
            break;
        default:
            MainWindowProc(event);
            break;
        }
    }
}

cInputEvent* PumpAndPopInputEvent(int32_t mode) {
    while (cInputEvent* event = PumpMessages(mode))
        PushInputEvent(event, event->tabletMark != 0);
    if (mode != 0)
        return PopInputEvent();
    // Local loops take the oldest event that is not a drop or a command; those stay queued for the main loop.
    cQueueState& q = Queue();
    if (q.count.load() == 0)
        return nullptr;
    nOS::cProcessLockGuard guard(q.lock);
    for (int32_t i = 0; i < q.queue.Count(); ++i)
        if (!IsDeferredKind(static_cast<cInputEvent*>(q.queue[i])->kind))
            return RemoveQueuedLocked(q, i);
    return nullptr;
}

int32_t WaitForInput(int32_t mode) {
    cPumpState& pump = Pump();
    const bool quitBefore = IsQuitRequestPending() != 0;
    ServeInputSources();
    if (AvailableCount(mode) > 0 || (mode > 1 && HasDeferredInput()) || pump.stored || !pump.made.empty())
        return 1;
    // A quit signal that came just before this wait was served here: its descriptor is read, so the wait below
    // would not see it.
    if (!quitBefore && IsQuitRequestPending() != 0)
        return 1;
    nPlatform::cDisplayBackend* backend = GetDisplayBackend();
    if (!backend)
        return AvailableCount(mode);
    if (!pump.timerRunning) {
        pump.timerRunning = true;
        pump.timerDeadline = backend->NowMilliseconds() + kTickMilliseconds;
    }
    std::vector<int> descriptors;
    std::vector<int> ready;
    for (;;) {
        descriptors.clear();
        for (cInputSource* source : pump.sources)
            source->GetDescriptors(descriptors);
        int32_t timeout = -1;
        if (pump.timerRunning)
            timeout = int32_t(std::max<int64_t>(pump.timerDeadline - backend->NowMilliseconds(), 0));
        const uint32_t result = backend->Wait(timeout, descriptors, &ready);
        if (result & nPlatform::kWaitError) {
            // The window system is gone: nothing more will come, so the program ends as on a closed session.
            SetQuitRequestPending(1);
            return AvailableCount(mode) + 1;
        }
        if (result & nPlatform::kWaitDescriptor) {
            ServeInputSources();
            const int32_t count = AvailableCount(mode);
            if (count > 0)
                return count;
            // A served source raised the quit (a quit signal): the waiting loop must see it now, not at the next
            // input, which may never come.
            if (IsQuitRequestPending() != 0)
                return count + 1;
        }
        if ((result & nPlatform::kWaitEvents) && backend->NextEvent(pump.storedEvent)) {
            pump.stored = true;
            return AvailableCount(mode) + 1;
        }
        if (result & nPlatform::kWaitWoken)
            return AvailableCount(mode) + 1;
        if (mode > 1 && HasDeferredInput())
            return AvailableCount(mode) + 1;
        if (pump.timerRunning && backend->NowMilliseconds() >= pump.timerDeadline) {
            if (mode == 0) {
                // Local loops: the tick only ends the wait when something is queued; then wait without a timer.
                pump.timerRunning = false;
                const int32_t count = AvailableCount(mode);
                if (count > 0)
                    return count;
                continue;
            }
            pump.timerDeadline = backend->NowMilliseconds() + kTickMilliseconds;
            return AvailableCount(mode);
        }
    }
}

// --- state ---

bool IsMouseInputAllowed() {
    cQueueState& q = Queue();
    nOS::cProcessLockGuard guard(q.lock);
    return !q.tabletSeen || Now() - q.tabletTime > kTabletQuietSeconds;
}

void SetKeepAllEvents(bool on) {
    cQueueState& q = Queue();
    nOS::cProcessLockGuard guard(q.lock);
    q.keepAllEvents = on;
}

bool GetKeepAllEvents() {
    cQueueState& q = Queue();
    nOS::cProcessLockGuard guard(q.lock);
    return q.keepAllEvents;
}

void SetKeepButtonMoves(bool on) {
    cQueueState& q = Queue();
    nOS::cProcessLockGuard guard(q.lock);
    q.keepButtonMoves = on;
}

cPenEvent GetLastPenEvent() {
    cQueueState& q = Queue();
    nOS::cProcessLockGuard guard(q.lock);
    return q.lastSample;
}

void GetLastKeyState(cLastKeyState& state) {
    cQueueState& q = Queue();
    nOS::cProcessLockGuard guard(q.lock);
    state.keyCode = q.keyState.keyCode;
    state.character = q.keyState.character;
    state.modifiers = q.keyState.modifiers;
}

uint32_t GetModifierFlags() {
    return InputFlagsFromPlatform(gPlatformModifiers.load());
}

cWString GetKeyEventText(const cInputEvent* event) {
    if (!event || event->kind != kInputKey)
        return cWString();
    if (event->code == kVirtualKeyDelete) {
        const char16_t del = 127;
        return cWString(&del, 1);
    }
    if (event->code == kKeyCharacter && event->character != 0) {
        const char16_t character = char16_t(event->character);
        return cWString(&character, 1);
    }
    return cWString();
}

void AddInputSource(cInputSource* source) {
    std::vector<cInputSource*>& sources = Pump().sources;
    if (source && std::find(sources.begin(), sources.end(), source) == sources.end())
        sources.push_back(source);
}

void RemoveInputSource(cInputSource* source) {
    std::vector<cInputSource*>& sources = Pump().sources;
    sources.erase(std::remove(sources.begin(), sources.end(), source), sources.end());
}

double GetInputClockTime() {
    return Now();
}

void SetInputClock(tInputClock clock) {
    gClock.store(clock);
}

void ResetInputQueue() {
    cPumpState& pump = Pump();
    for (cInputEvent* event : pump.made)
        DeleteInputEvent(event);
    pump.made.clear();
    pump.stored = false;
    pump.storedEvent = {};
    pump.deferredDrops.clear();
    pump.timerRunning = false;

    std::vector<cInputEvent*> removed;
    {
        cQueueState& q = Queue();
        nOS::cProcessLockGuard guard(q.lock);
        for (int32_t i = 0; i < q.queue.Count(); ++i)
            removed.push_back(static_cast<cInputEvent*>(q.queue[i]));
        q.queue.RemoveAt(0, q.queue.Count());
        q.count.store(0);
        q.deferredCount = 0;
        q.lastSample.Clear();
        q.keyState = cLastKeyState();
        q.tabletTime = 0;
        q.tabletSeen = false;
        q.keepButtonMoves = false;
        q.keepAllEvents = false;
    }
    // Outside the lock: refusing a command calls back into its sender.
    for (cInputEvent* event : removed)
        DeleteInputEvent(event);
    gPlatformModifiers.store(0);
}
