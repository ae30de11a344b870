#pragma once
// The one input queue: every key, pointer sample, wheel turn, dropped file list and command from a second instance
// reaches the program as a `cInputEvent` in this first-in first-out queue.
//
// Producers: the message pump below (keys, wheel, extra buttons, drops, commands), the main window's event handling
// (pointer samples, input-method text) and tablet sources, which may run on their own thread. The consumer is the
// user-interface thread. One lock guards the queue, the last queued sample, the key state and the tablet time; it is
// re-entrant on one thread.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/wide_string.h"

struct cPoint2D;
struct cDdeCommand;

// One optional channel of a pen sample: its valid flag and its value.
struct cPenChannel {
    uint8_t valid;
    double value;
};

// One pen or pointer sample: a plain record, copied by value; cleared means every byte zero.
struct cPenEvent {
    double strokeParameter; // carried and interpolated with the position; every input source leaves it 0
    uint32_t cursorId;      // 0 for the mouse; a tablet cursor's identifier (inverted for the eraser end)
    uint32_t cursorType;
    int32_t inverted;   // 1 while the eraser end is in use
    uint32_t buttons;   // bit 0 button 1 (left, pen tip), bit 1 button 2 (right, barrel), bit 2 button 3 (middle);
                        // bits 4 and up raw tablet buttons
    uint32_t modifiers; // bit 0 Shift, bit 1 Ctrl, bit 2 Alt
    double x, y;        // client pixels; mouse positions are pixel centres (integer + 0.5)
    double secondX, secondY;
    double thirdX, thirdY;
    double pairAX, pairAY;
    uint8_t pairAValid;
    uint8_t pressureValid;
    double pressure; // 0 to 1
    cPenChannel speed;
    cPenChannel spare1;
    cPenChannel azimuth;  // fraction of a turn, circular
    cPenChannel altitude; // 0 to 1
    cPenChannel twist;    // fraction of a turn, circular
    cPenChannel tangentPressure;
    cPenChannel channel14;
    cPenChannel channel15;
    cPenChannel spare2;
    cPenChannel spare3;
    cPenChannel direction;         // circular
    cPenChannel thirdDirection;    // circular
    cPenChannel directionStrength; // circular
    cPenChannel thirdStrength;     // circular
    cPenChannel fade;

    // Cleared.
    cPenEvent() { Clear(); }
    // Cleared, with all three position pairs at the point.
    cPenEvent(double px, double py);
    explicit cPenEvent(const cPoint2D& point);

    // The sample between two others at t (0 the first, 1 the second); see `Interpolate`.
    cPenEvent(const cPenEvent& first, const cPenEvent& second, double t);
    cPenEvent(const cPenEvent&) = default;
    cPenEvent& operator=(const cPenEvent&) = default;

    static void Copy(cPenEvent& destination, const cPenEvent& source) { destination = source; }
    void Clear();
    // Clears the valid flags of the pressure and of every channel from speed to fade; pair A keeps its flag.
    void ClearChannels();
    // this += other x factor: the stroke parameter, the three positions, and the linear channels both have.
    void AddScaled(const cPenEvent& other, double factor);
    // A copy of other whose stroke parameter, positions and linear channels are divided by the divisor (when not 0).
    void SetScaled(const cPenEvent& other, double divisor);
    // The sample between first and second at t: positions and the stroke parameter straight between them; a channel
    // both have likewise (the circular ones the short way round the unit interval); a channel only one has is taken
    // from that one.
    static void Interpolate(cPenEvent& result, const cPenEvent& first, const cPenEvent& second, double t);
    // The direction of motion from this sample to the next (y scaled by yScale), written with its strength against
    // the orientation setting into both samples; the same for the third positions, unscaled. Nothing changes for a
    // pair of equal positions.
    void ComputeDirection(cPenEvent& next, double yScale);
};

// The connection settings the direction channels are measured against: the orientation in whole degrees (45 until
// set) and the direction origin in degrees (0 until set). The connection settings install theirs.
void SetPenDirectionSettings(int32_t orientationDegrees, double directionDegrees);

// Kinds of input events.
enum eInputEventKind : uint32_t {
    kInputPointerMove = 1, // code 0
    kInputButton = 2,      // codes below
    kInputWheel = 3,       // code 3329 with wheel +1, 3330 with wheel -1
    kInputKey = 7,         // codes below
    kInputDrop = 8,        // payload: the dropped file list
    kInputCommand = 11,    // command: the command from a second instance
};

// Codes of button events.
enum eInputButtonCode : int32_t {
    kButton1Released = 1,
    kButton1Pressed = 2,
    kButton2Released = 3,
    kButton2Pressed = 4,
    kButton3Released = 5,
    kButton3Pressed = 6,
};

// Codes of wheel and keyboard events. A key press carries the virtual-key code, its release the code plus
// kKeyReleased; a typed character is kKeyCharacter with the character field.
enum eInputKeyCode : int32_t {
    kWheelUp = 3329,
    kWheelDown = 3330,
    kKeySystemPressed = 0,
    kKeyCharacter = 0x10000,
    kKeyReleased = 0x20000,
    kExtraButtonPressed = 1261,
    kExtraButtonReleased = 34029,
};

// Modifier bits of `cInputEvent` (the pen's modifier bits are 1, 2 and 4).
enum eInputModifier : uint32_t {
    kInputShift = 2,
    kInputControl = 4,
    kInputAlt = 8,
};

// The size of a dropped file list's block and how much of it names may fill.
inline constexpr size_t kDropListBlockSize = 262144;
inline constexpr size_t kDropListNameLimit = 261120;

// One queued event. Allocated zero-filled by its producer (`NewInputEvent`) and freed by its consumer
// (`DeleteInputEvent`).
struct cInputEvent {
    uint32_t kind;
    int32_t code;
    int32_t character;    // the UTF-16 code unit of a character event
    uint32_t modifiers;   // eInputModifier, read when the event is queued
    cDdeCommand* command; // kind 11
    char* payload;        // kind 8: names as narrow texts, each ended by a NUL, the list ended by an empty name
    int32_t horizontalWheel;
    int32_t wheel;      // +1 away from the user, -1 towards
    int32_t tabletMark; // 1 when a tablet source queued the event
    cPenEvent pen;      // the sample; for other events a copy of the last queued sample
};

// A zero-filled event of a kind; null when memory runs out.
cInputEvent* NewInputEvent(uint32_t kind);
// Frees an event and what it owns: a drop's file list, and a command that was never answered, which is answered
// with a refusal first so that its sender does not wait in vain. Null is allowed.
void DeleteInputEvent(cInputEvent* event);

// The key state: the last key pressed and not yet released (0 when none), the last character typed, and the
// modifiers of the last keyboard event.
struct cLastKeyState {
    int32_t keyCode = 0;
    cWString character;
    uint32_t modifiers = 0;
};

// Queues an event and takes ownership of it. A pointer move following a pointer move still queued replaces it,
// unless a button is held and button moves are kept.
void PushInputEvent(cInputEvent* event, bool tabletMark);
// Queues a pointer sample: a button change against the last queued sample becomes a button event (only the lowest
// changed button; the next sample reports another), anything else a pointer move.
void PushPenSample(const cPenEvent& sample, bool tabletMark);
// The oldest event, or null.
cInputEvent* PopInputEvent();
// The number of queued events.
int32_t GetInputEventCount();

// Makes one event from the window system, or null when there is none left. Mode 0 is the mode of local loops (drags,
// modal requesters): it takes input only and leaves commands and dropped files waiting for a pump in another mode.
cInputEvent* PumpMessages(int32_t mode);
// Pumps until the window system has nothing left, queueing what it made, then takes the oldest event. In mode 0
// commands and drops stay queued for the main loop, and the oldest other event is taken.
cInputEvent* PumpAndPopInputEvent(int32_t mode);
// Waits for input: returns at once when events are queued (commands and drops count only in modes above 0), and
// otherwise waits for the window system, a wake-up or a watched descriptor, with a tick every 10 milliseconds. In
// mode 0 a tick returns only when something is queued; in other modes every tick returns, so that a main loop runs
// every 10 milliseconds. Mode -1 is the one tick of a local loop: like mode 0 it does not count the commands and
// drops waiting for the main loop (so a local loop does not spin while one waits), and every tick returns. Returns
// the number of events available, plus 1 when the window system has something for the pump.
int32_t WaitForInput(int32_t mode);

// True when no tablet sample has been queued during the last second.
bool IsMouseInputAllowed();
// With it on, pointer moves with a button held are all kept instead of merged.
void SetKeepButtonMoves(bool on);
// The keep-all-events switch (off at start): with it on, a pointer move that carries pen data (a pressure, or queued
// by a tablet source) is queued after a pending move instead of replacing it.
void SetKeepAllEvents(bool on);
bool GetKeepAllEvents();
// A copy of the last queued sample, read under the lock.
cPenEvent GetLastPenEvent();
void GetLastKeyState(cLastKeyState& state);
// The modifier bits (eInputModifier) held as of the window-system event handled last.
uint32_t GetModifierFlags();
// The text an event types: character 127 for the Delete key, the character of a character event, else empty.
cWString GetKeyEventText(const cInputEvent* event);

// A source of input beside the window system (the hand-over listener). `WaitForInput` waits on its descriptors too,
// and runs its `Serve` once per wait and whenever one of them is readable. User-interface thread only.
class cInputSource {
public:
    virtual ~cInputSource() = default;
    // Appends the descriptors to wait on for reading (they may change from one wait to the next).
    virtual void GetDescriptors(std::vector<int>& descriptors) = 0;
    // Takes what has arrived without blocking.
    virtual void Serve() = 0;
};
void AddInputSource(cInputSource* source);
void RemoveInputSource(cInputSource* source);
// Takes what has arrived at every source without waiting: for a loop that polls without ever waiting for input.
void ServeInputSources();

// The clock of the tablet time, in seconds (the monotonic clock unless a test sets another; null restores it).
typedef double (*tInputClock)();
void SetInputClock(tInputClock clock);
// The time on that clock now.
double GetInputClockTime();

// Empties the queue (freeing its events, refusing their commands), forgets deferred drops and the pump's stored
// event, and resets the last sample, the key state, the tablet time and the switches. Used at tear-down and by
// tests.
void ResetInputQueue();
