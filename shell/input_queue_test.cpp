/*
 * Exercises the input queue and its pen sample records through their public functions, mostly by
 * pushing events and checking what is popped. The queue tests share process-wide state (the last
 * queued sample, the key state, the switches and the clock), which the fixture puts back around
 * each one. What a push produces depends on that state: button changes are found against the last
 * sample, and moves may merge with a pending one. Popped events belong to the test, which frees
 * them. One test runs a producer, a consumer and an observing thread against the queue's lock. The
 * last group works on pen samples alone, without the fixture, using channel arithmetic with
 * hand-computed results.
 */
#include "shell/input_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

#include "shell/internal/shell_test_support.h"
#include "shell/virtual_keys.h"

namespace {

// The queue is process-wide: each test starts and ends with it empty.
class InputQueueTest : public ::testing::Test {
protected:
    // Resetting also clears the last sample and the switches. Otherwise a button left held by one
    // test would turn the first sample of the next into a release.
    void SetUp() override { ResetInputQueue(); }
    // The clock is put back separately because the reset covers the tablet time but not the choice
    // of clock. A fake clock left installed would freeze time for later tests.
    void TearDown() override {
        ResetInputQueue();
        SetInputClock(nullptr);
    }

    // Ownership of the popped events passes to the caller, which hands the vector to
    // DeleteInputEvents.
    static std::vector<cInputEvent*> PopAll() {
        std::vector<cInputEvent*> events;
        while (cInputEvent* event = PopInputEvent())
            events.push_back(event);
        return events;
    }
    // The caller owns the event until PushInputEvent takes it over.
    static cInputEvent* KeyEvent(int32_t code, int32_t character = 0) {
        cInputEvent* event = NewInputEvent(kInputKey);
        event->code = code;
        event->character = character;
        return event;
    }
    // The one number serves as both coordinates, so checking pen.x is enough to tell which sample
    // survived.
    static cPenEvent Sample(double x, uint32_t buttons) {
        cPenEvent sample(x, x);
        sample.buttons = buttons;
        return sample;
    }
};

TEST_F(InputQueueTest, PenEventIsClearedWithItsThreePositions) {
    cPenEvent sample(3.5, 7.5);
    EXPECT_EQ(sample.x, 3.5);
    EXPECT_EQ(sample.secondX, 3.5);
    EXPECT_EQ(sample.thirdX, 3.5);
    EXPECT_EQ(sample.y, 7.5);
    EXPECT_EQ(sample.secondY, 7.5);
    EXPECT_EQ(sample.thirdY, 7.5);
    cPenEvent copy;
    cPenEvent::Copy(copy, sample);
    // The comparison includes the padding after the one-byte valid flags, so it needs those bytes
    // to be equal in both records too.
    EXPECT_EQ(std::memcmp(&copy, &sample, sizeof sample), 0);
    // Cleared means every byte, padding included, so records compare as bytes.
    std::memset(static_cast<void*>(&sample), 0xA5, sizeof sample);
    sample.Clear();
    const std::vector<unsigned char> zero(sizeof sample, 0);
    EXPECT_EQ(std::memcmp(&sample, zero.data(), sizeof sample), 0);
    // A pen event needs only 8-byte alignment (inside records, arrays and heap blocks it gets no more): one 8 bytes
    // past a 16-byte boundary is made and cleared there too.
    alignas(16) unsigned char storage[sizeof(cPenEvent) + 8];
    // The nonzero fill makes sure that zero bytes found later were written by the constructor or
    // by Clear, not left over from the storage.
    std::memset(storage, 0xA5, sizeof storage);
    // The storage starts on a 16-byte boundary, so this object sits exactly 8 past one. An aligned
    // 16-byte store used for clearing would fault here.
    cPenEvent* shifted = new (storage + 8) cPenEvent(1.5, 2.5);
    shifted->Clear();
    EXPECT_EQ(std::memcmp(shifted, zero.data(), sizeof sample), 0);
    // The byte in front of the object keeps its fill, so clearing has not touched the start of the
    // storage.
    EXPECT_EQ(storage[0], 0xA5);
}

TEST_F(InputQueueTest, ConsecutiveMovesMergeUnlessButtonMovesAreKept) {
    struct cCase {
        const char* name;
        uint32_t buttons;
        bool keep;
        bool keepAll; // the keep-all-events switch
        bool pen;     // the samples carry a pressure
        bool tablet;  // a tablet source queues them
        size_t expected;
    };
    // Three moves are pushed per row, so the result is 1 when they merge and 3 when all are kept.
    // Keeping takes a pair of conditions: a held button with the button switch, or pen data or a
    // tablet source with the keep-all switch. Either half alone still merges.
    const cCase cases[] = {
        {"no button", 0, false, false, false, false, 1},
        {"button held, switch off", 1, false, false, false, false, 1},
        {"switch on, no button", 0, true, false, false, false, 1},
        {"button held, switch on", 1, true, false, false, false, 3},
        {"pen data, keep-all off", 0, false, false, true, false, 1},
        {"pen data, keep-all on", 0, false, true, true, false, 3},
        {"tablet samples, keep-all on", 0, false, true, false, true, 3},
        {"mouse moves, keep-all on", 0, false, true, false, false, 1},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetInputQueue();
        EXPECT_FALSE(GetKeepAllEvents()) << "off after a reset";
        // The queue's last sample already holds the buttons, so every sample below is a move.
        PushPenSample(Sample(0, c.buttons), false);
        // The priming sample leaves an event of its own, a press when a button is held and a move
        // otherwise. It has to go before counting, or the rows that keep everything would yield 4
        // events instead of 3.
        DeleteInputEvent(PopInputEvent());
        // Both switches are set after the reset, which turns them off.
        SetKeepButtonMoves(c.keep);
        SetKeepAllEvents(c.keepAll);
        for (int i = 1; i <= 3; ++i) {
            cPenEvent sample = Sample(i, c.buttons);
            if (c.pen) {
                sample.pressureValid = 1;
                sample.pressure = 0.5;
            }
            PushPenSample(sample, c.tablet);
        }
        std::vector<cInputEvent*> events = PopAll();
        ASSERT_EQ(events.size(), c.expected);
        for (const cInputEvent* event : events)
            EXPECT_EQ(event->kind, kInputPointerMove);
        EXPECT_EQ(events.back()->pen.x, 3.0); // the last position survives
        DeleteInputEvents(events);
    }
}

// Merging looks only at the newest queued event. The move to 3 replaces the move to 2, but neither
// reaches past the key to the move to 1, which leaves move 1, key, move 3.
TEST_F(InputQueueTest, MoveAfterAnotherKindIsNotMerged) {
    PushPenSample(Sample(1, 0), false);
    PushInputEvent(KeyEvent(65), false);
    PushPenSample(Sample(2, 0), false);
    PushPenSample(Sample(3, 0), false);
    std::vector<cInputEvent*> events = PopAll();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0]->kind, kInputPointerMove);
    EXPECT_EQ(events[1]->kind, kInputKey);
    EXPECT_EQ(events[2]->pen.x, 3.0);
    DeleteInputEvents(events);
}

// One push reports one button. Sample 3 against buttons 0 differs in bits 0 and 1, so button 1 is
// reported and the stored buttons become 1; the same sample again differs only in bit 1 and
// reports button 2; a third time nothing differs and it is a move. Bit 4 is a raw tablet button,
// so its change is a move as well, though the bit is kept in the sample.
TEST_F(InputQueueTest, ButtonChangesReportTheLowestChangedButtonFirst) {
    struct cStep {
        uint32_t sampleButtons;
        uint32_t kind;
        int32_t code;
        uint32_t penButtons;
    };
    // Buttons 1 and 2 go down together, then 3; then all go up together.
    const cStep steps[] = {
        {3, kInputButton, kButton1Pressed, 1},  {3, kInputButton, kButton2Pressed, 3},
        {3, kInputPointerMove, 0, 3},           {7, kInputButton, kButton3Pressed, 7},
        {0, kInputButton, kButton1Released, 6}, {0, kInputButton, kButton2Released, 4},
        {0, kInputButton, kButton3Released, 0}, {0x10, kInputPointerMove, 0, 0x10},
    };
    int index = 0;
    for (const cStep& step : steps) {
        SCOPED_TRACE(index++);
        PushPenSample(Sample(index, step.sampleButtons), false);
        cInputEvent* event = PopInputEvent();
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(event->kind, step.kind);
        EXPECT_EQ(event->code, step.code);
        EXPECT_EQ(event->pen.buttons, step.penButtons);
        // The last sample holds the buttons reported so far, not those of the sample pushed. That
        // difference is what lets the next push find the remaining change.
        EXPECT_EQ(GetLastPenEvent().buttons, step.penButtons);
        DeleteInputEvent(event);
    }
}

// The key state is updated when an event is pushed, not when it is popped: it is read here while
// all the events are still queued. A character event leaves the pressed key in place, and the
// release, code 65 + 131072 = 131137, clears both key and character.
TEST_F(InputQueueTest, KeyStateFollowsPressCharacterAndRelease) {
    PushInputEvent(KeyEvent('A'), false);
    PushInputEvent(KeyEvent(kKeyCharacter, 'a'), false);
    cLastKeyState state;
    GetLastKeyState(state);
    EXPECT_EQ(state.keyCode, 'A');
    ASSERT_EQ(state.character.Length(), 1);
    EXPECT_EQ(state.character[0], u'a');

    PushInputEvent(KeyEvent('A' | kKeyReleased), false);
    GetLastKeyState(state);
    EXPECT_EQ(state.keyCode, 0);
    EXPECT_TRUE(state.character.IsEmpty());
    std::vector<cInputEvent*> events = PopAll();
    EXPECT_EQ(events.size(), 3u);
    DeleteInputEvents(events);
}

TEST_F(InputQueueTest, KeyEventText) {
    struct cCase {
        uint32_t kind;
        int32_t code;
        int32_t character;
        const char16_t* text;
    };
    // A character event with code unit 0 gives an empty text, not a text holding one NUL. The
    // wheel row carries the Delete key's code to show that the kind is checked before the code.
    const cCase cases[] = {
        {kInputKey, kVirtualKeyDelete, 0, u"\x7f"},       {kInputKey, 'A', 0, u""},
        {kInputKey, kKeyCharacter, u'\u00e9', u"\u00e9"}, {kInputKey, kKeyCharacter, 0, u""},
        {kInputWheel, kVirtualKeyDelete, 0, u""},
    };
    for (const cCase& c : cases) {
        cInputEvent* event = NewInputEvent(c.kind);
        event->code = c.code;
        event->character = c.character;
        EXPECT_EQ(GetKeyEventText(event).View(), std::u16string_view(c.text)) << c.code;
        DeleteInputEvent(event);
    }
}

// The clock is a plain function pointer and cannot capture anything, so the fake time lives in a
// variable at namespace scope.
double gFakeNow = 0;
double FakeClock() {
    return gFakeNow;
}

TEST_F(InputQueueTest, TabletSamplesHoldOffMouseInputForOneSecond) {
    // The fake clock must be in place before the push, since the tablet time is compared with
    // later readings of the same clock. The sample is queued at 100, so the mouse is held off at
    // 100.9 and allowed again at 101.1.
    SetInputClock(FakeClock);
    gFakeNow = 100;
    EXPECT_TRUE(IsMouseInputAllowed());
    PushPenSample(Sample(1, 0), true);
    EXPECT_FALSE(IsMouseInputAllowed());
    gFakeNow = 100.9;
    EXPECT_FALSE(IsMouseInputAllowed());
    gFakeNow = 101.1;
    EXPECT_TRUE(IsMouseInputAllowed());
    cInputEvent* event = PopInputEvent();
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->tabletMark, 1);
    DeleteInputEvent(event);
}

TEST_F(InputQueueTest, DropPayloadAndCommandAreFreedWithTheEvent) {
    // Under the leak checker: the payload goes with the event.
    cInputEvent* event = NewInputEvent(kInputDrop);
    // A zero-filled block is a valid empty list, because its first name is already the empty one
    // that ends it.
    event->payload = static_cast<char*>(std::calloc(1, kDropListBlockSize));
    PushInputEvent(event, false);
    ResetInputQueue();
    EXPECT_EQ(GetInputEventCount(), 0);
    DeleteInputEvent(nullptr);
}

// A sample whose every field derives from one number: a torn read mixes two numbers.
cPenEvent NumberedSample(int32_t n) {
    cPenEvent sample(n, n);
    sample.buttons = 1;
    sample.pressureValid = 1;
    sample.pressure = n;
    sample.cursorId = uint32_t(n);
    sample.fade = {1, double(n)};
    return sample;
}

// An all-zero sample passes too, with n = 0. The watcher needs this, as it may read the last
// sample before the producer has queued anything.
bool IsWhole(const cPenEvent& sample) {
    const double n = sample.x;
    return sample.y == n && sample.secondX == n && sample.thirdY == n && sample.pressure == n &&
           sample.cursorId == uint32_t(n) && sample.fade.value == n;
}

TEST_F(InputQueueTest, ConcurrentProducerNeverTearsTheQueueOrTheLastSample) {
    constexpr int32_t kSamples = 20000;
    SetKeepButtonMoves(true); // button held: every sample stays an event of its own
    std::atomic<bool> done{false};
    std::atomic<int32_t> torn{0};
    std::thread producer([&] {
        for (int32_t i = 1; i <= kSamples; ++i)
            PushPenSample(NumberedSample(i), true);
        done.store(true);
    });
    // A second reader watches the shared state while the producer and the consumer work.
    std::thread watcher([&] {
        // The watcher only counts what it finds; the main thread checks the total after both
        // joins. The flag is set after the last push, so watching covers the whole production.
        while (!done.load()) {
            if (!IsWhole(GetLastPenEvent()))
                torn.fetch_add(1);
            const int32_t count = GetInputEventCount();
            if (count < 0 || count > kSamples)
                torn.fetch_add(1);
        }
    });
    int32_t expected = 1;
    while (expected <= kSamples) {
        cInputEvent* event = PopInputEvent();
        // An empty queue only means that the consumer is ahead of the producer, so it yields and
        // tries again.
        if (!event) {
            std::this_thread::yield();
            continue;
        }
        // The checks in this loop are the non-fatal kind. A fatal one would return from the test
        // with both threads still joinable, and destroying a joinable std::thread ends the
        // process.
        EXPECT_TRUE(IsWhole(event->pen));
        EXPECT_EQ(event->pen.x, expected) << "events arrive in order, none lost";
        // The first sample presses button 1 against the cleared last sample; the later ones hold
        // the same button and are moves.
        EXPECT_EQ(event->kind, expected == 1 ? kInputButton : kInputPointerMove);
        DeleteInputEvent(event);
        ++expected;
    }
    producer.join();
    watcher.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(GetInputEventCount(), 0);
}

TEST_F(InputQueueTest, VirtualKeysFromLevelZeroKeySyms) {
    struct cCase {
        uint32_t keySym;
        int32_t virtualKey;
    };
    // Letters of either case give the capital's code. The rows from 0xFFBE to 0xFFD5 keep their
    // spacing: 0xFFD5 lies 23 above 0xFFBE and gives 112 + 23 = 135. A key symbol without a
    // virtual key gives 0.
    const cCase cases[] = {
        {'a', 'A'},   {'Z', 'Z'},   {'7', '7'},    {0xFF0D, 13},  {0xFF1B, 27},  {0xFFFF, 46},  {0xFF08, 8},
        {0xFF09, 9},  {0xFE20, 9},  {0xFFBE, 112}, {0xFFC7, 121}, {0xFFD5, 135}, {0xFF51, 37},  {0xFF54, 40},
        {0xFF55, 33}, {0xFF56, 34}, {0xFFE1, 16},  {0xFFE4, 17},  {0xFFE9, 18},  {0xFFB5, 101}, {0xFFAB, 107},
        {0xFF95, 36}, {' ', 32},    {',', 0xBC},   {'-', 0xBD},   {'.', 0xBE},   {'/', 0xBF},   {'[', 0xDB},
        {'`', 0xC0},  {0xFE52, 0},  {0x00E9, 0},   {0, 0},
    };
    for (const cCase& c : cases)
        EXPECT_EQ(VirtualKeyFromKeySym(c.keySym), c.virtualKey) << std::hex << c.keySym;
}

} // namespace

namespace {

// The pointer to member lets one table run the same check over different channels.
cPenEvent WithChannel(cPenChannel cPenEvent::*channel, double value) {
    cPenEvent sample;
    (sample.*channel) = {1, value};
    return sample;
}

TEST(PenEventTest, InterpolationTakesCircularChannelsTheShortWay) {
    struct cCase {
        cPenChannel cPenEvent::*channel;
        double first;
        double second;
        double t;
        double expected;
    };
    // From 0.9 to 0.1 the short way is +0.2, so halfway is 1.0, which must wrap to 0. From 0.1 to
    // 0.9 it is -0.2, and a quarter of that gives 0.05. Altitude has the same ends as the first
    // row but is linear, so its middle is 0.5.
    const cCase cases[] = {
        {&cPenEvent::azimuth, 0.9, 0.1, 0.5, 0.0},        {&cPenEvent::azimuth, 0.2, 0.4, 0.5, 0.3},
        {&cPenEvent::twist, 0.1, 0.9, 0.25, 0.05},        {&cPenEvent::direction, 0.95, 0.15, 0.75, 0.1},
        {&cPenEvent::thirdStrength, 0.2, 0.7, 0.5, 0.45}, {&cPenEvent::altitude, 0.9, 0.1, 0.5, 0.5},
        {&cPenEvent::fade, 1.0, 0.0, 0.25, 0.75},
    };
    for (const cCase& c : cases) {
        const cPenEvent result(WithChannel(c.channel, c.first), WithChannel(c.channel, c.second), c.t);
        EXPECT_EQ((result.*c.channel).valid, 1);
        EXPECT_NEAR((result.*c.channel).value, c.expected, 1e-12) << c.first << " to " << c.second;
    }
}

TEST(PenEventTest, InterpolationOfChannelsOnlyOneSampleHas) {
    cPenEvent first(0, 10);
    cPenEvent second(4, 30);
    second.pressureValid = 1;
    second.pressure = 0.6;
    first.azimuth = {1, 0.3};
    first.strokeParameter = 1;
    second.strokeParameter = 3;
    // Both ends are included because a channel that only one sample has is taken whole at any t:
    // the pressure is 0.6 even at t = 0, where the result otherwise equals the first sample. The
    // steps are exact in binary, which allows exact comparison.
    for (double t : {0.0, 0.25, 1.0}) {
        cPenEvent result;
        cPenEvent::Interpolate(result, first, second, t);
        EXPECT_EQ(result.pressureValid, 1);
        EXPECT_EQ(result.pressure, 0.6);
        EXPECT_EQ(result.azimuth.valid, 1);
        EXPECT_EQ(result.azimuth.value, 0.3);
        EXPECT_EQ(result.x, 4 * t);
        EXPECT_EQ(result.thirdY, 10 + 20 * t);
        EXPECT_EQ(result.strokeParameter, 1 + 2 * t);
    }
    // The result may be one of the inputs.
    cPenEvent::Interpolate(first, first, second, 0.5);
    EXPECT_EQ(first.x, 2);
}

TEST(PenEventTest, ScaledSumsTouchOnlyLinearChannelsBothHave) {
    cPenEvent sum(1, 2);
    sum.pressureValid = 1;
    sum.pressure = 0.5;
    sum.azimuth = {1, 0.5};
    sum.speed = {1, 0.25};
    cPenEvent other(2, 4);
    other.pressureValid = 1;
    other.pressure = 0.25;
    other.azimuth = {1, 0.25};
    other.altitude = {1, 0.5}; // not in sum: left alone
    // Positions and pressure gain twice the other's value: x is 1 + 2 x 2 = 5 and the pressure 0.5
    // + 2 x 0.25 = 1. Azimuth is circular and speed is missing from the other sample, so both stay
    // as they were.
    sum.AddScaled(other, 2);
    EXPECT_EQ(sum.x, 5);
    EXPECT_EQ(sum.secondY, 10);
    EXPECT_EQ(sum.pressure, 1.0);
    EXPECT_EQ(sum.azimuth.value, 0.5);
    EXPECT_EQ(sum.speed.value, 0.25);
    EXPECT_EQ(sum.altitude.valid, 0);

    cPenEvent mean;
    // Unlike the sum, the division needs no partner, so speed is scaled as well: 0.25 / 4 =
    // 0.0625. The circular azimuth is copied undivided.
    mean.SetScaled(sum, 4);
    EXPECT_EQ(mean.x, 1.25);
    EXPECT_EQ(mean.pressure, 0.25);
    EXPECT_EQ(mean.speed.value, 0.0625);
    EXPECT_EQ(mean.azimuth.value, 0.5);
    // A divisor of 0 makes a plain copy, so x is again 5 and no infinity arises.
    mean.SetScaled(sum, 0);
    EXPECT_EQ(mean.x, 5);

    sum.pairAValid = 1;
    sum.fade = {1, 1};
    sum.ClearChannels();
    EXPECT_EQ(sum.pressureValid, 0);
    EXPECT_EQ(sum.azimuth.valid, 0);
    EXPECT_EQ(sum.fade.valid, 0);
    EXPECT_EQ(sum.pairAValid, 1);
}

TEST(PenEventTest, DirectionOfMotionOnScreen) {
    // The expected strengths match the size of the sine of the angle between motion and
    // orientation. Motion along an axis is 45 degrees off the orientation, giving about 0.7071;
    // the motion (3, -3) lies right on it and gives 0.
    const double diagonal = std::sqrt(0.5);
    struct cCase {
        double dx;
        double dy;
        double origin;
        double direction;
        double strength;
    };
    // y grows downwards: a motion up the screen is a quarter turn counter-clockwise.
    const cCase cases[] = {
        {5, 0, 0, 0.0, diagonal},  {0, -5, 0, 0.25, diagonal}, {-5, 0, 0, 0.5, diagonal},
        {0, 5, 0, 0.75, diagonal}, {3, -3, 0, 0.125, 0.0},     {5, 0, 90, 0.75, diagonal},
    };
    for (const cCase& c : cases) {
        // The origin is subtracted from the angle: motion to the right is 0 degrees, and with the
        // origin at 90 it becomes -90, which wraps to 0.75 of a turn.
        SetPenDirectionSettings(45, c.origin);
        cPenEvent here(10, 10);
        cPenEvent next(10 + c.dx, 10 + c.dy);
        here.ComputeDirection(next, 1.0);
        for (const cPenEvent* sample : {&here, &next}) {
            EXPECT_EQ(sample->direction.valid, 1);
            EXPECT_NEAR(sample->direction.value, c.direction, 1e-12) << c.dx << "," << c.dy;
            EXPECT_NEAR(sample->directionStrength.value, c.strength, 1e-12) << c.dx << "," << c.dy;
            EXPECT_NEAR(sample->thirdDirection.value, c.direction, 1e-12);
        }
    }
    // These settings are process-wide and the fixture does not reset them, so the defaults are put
    // back here.
    SetPenDirectionSettings(45, 0);
    // No motion (after the y scale), no direction; the third positions are measured on their own.
    cPenEvent here(10, 10);
    cPenEvent next(10, 20);
    next.thirdX = 12;
    next.thirdY = 10;
    // The scale of 0 flattens the vertical motion of 10, leaving the main positions equal. The
    // third positions ignore the scale and move from x 10 to 12, which is direction 0.
    here.ComputeDirection(next, 0.0);
    EXPECT_EQ(here.direction.valid, 0);
    EXPECT_EQ(next.directionStrength.valid, 0);
    EXPECT_EQ(here.thirdDirection.valid, 1);
    EXPECT_NEAR(here.thirdDirection.value, 0.0, 1e-12);
}

} // namespace
