/*
 * Checks a connection, which turns one channel of a pen sample into a factor by way of a curve,
 * from evaluation through its text and word forms to the menu, the curve editor and the preview.
 * The plain tests build connections on the stack and compare factors, fields or text. The editor
 * tests swap in counting fakes through the connection seams and read the tallies from one global
 * log, which has to be reset before each case. The preview tests bind a connection to a gadget on
 * a headless screen and read back its label and pixels, with localised texts registered first and
 * freed afterwards.
 */
#include "tools/framework/connection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/localisation.h"
#include "foundation/random.h"
#include "gui/button.h"
#include "gui/internal/screen_test_support.h"
#include "gui/menu.h"
#include "gui/modal_loop.h"
#include "image/rgba_block.h"
#include "platform/display.h"
#include "shell/input_queue.h"

namespace {

std::string NarrowConnection(const cWString& text) {
    return std::string(cNarrowText(text).View());
}

// A sample with every channel valid at a value of its own.
cPenEvent FullSample() {
    // The values lie at least 0.05 apart, far beyond the tolerance of the checks, so a connection
    // that reads the wrong field gives a visibly wrong factor. None of them is 1.0, which
    // EveryChannelThroughTheRamp relies on.
    cPenEvent sample(10, 20);
    sample.pressureValid = 1;
    sample.pressure = 0.30;
    sample.speed = {1, 0.40};
    sample.direction = {1, 0.45};
    sample.directionStrength = {1, 0.50};
    sample.fade = {1, 0.55};
    sample.altitude = {1, 0.60};
    sample.azimuth = {1, 0.65};
    sample.tangentPressure = {1, 0.70};
    sample.channel14 = {1, 0.75};
    sample.channel15 = {1, 0.80};
    sample.twist = {1, 0.85};
    return sample;
}

TEST(Connection, EveryChannelThroughTheRamp) {
    struct cCase {
        int32_t channel;
        // Factor with the rising ramp and the inverted flag clear; 1.0 also marks a code that
        // reads no channel.
        double expected;
    };
    const std::vector<cCase> cases = {
        {kConnectionNone, 1.0},
        {kConnectionSpeed, 0.40},
        {kConnectionDirection, 0.45},
        {kConnectionOrientation, 0.50},
        {kConnectionFade, 0.55},
        {kConnectionPressure, 0.30},
        {kConnectionTilt, 0.60},
        {kConnectionAzimuth, 0.65},
        {kConnectionWheel1, 0.70},
        {kConnectionWheel2, 0.75},
        {kConnectionWheel3, 0.80},
        {kConnectionTwist, 0.85},
        // Codes that read nothing.
        {1, 1.0},
        {2, 1.0},
        {3, 1.0},
        {9, 1.0},
        {16, 1.0},
        {18, 1.0},
        {-10, 1.0},
        {INT32_MAX, 1.0},
    };
    const cPenEvent sample = FullSample();
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.channel);
        cConnection connection(u"size", c.channel);
        EXPECT_NEAR(connection.Evaluate(sample), c.expected, 1.0 / 65535);
        connection.mInverted = 1;
        // A code that reads nothing skips the inversion as well: speed goes from 0.40 to 0.60,
        // while code 9 stays at 1.0 and does not drop to 0.0.
        const bool reads = c.expected != 1.0;
        EXPECT_NEAR(connection.Evaluate(sample), reads ? 1.0 - c.expected : 1.0, 1.0 / 65535);

        // A channel whose flag is clear gives 1.0, inverted or not.
        cPenEvent cleared = sample;
        cleared.ClearChannels();
        EXPECT_EQ(connection.Evaluate(cleared), 1.0);
    }
}

TEST(Connection, TheFallingRampAndTheRandomChannel) {
    cConnection connection(u"power", kConnectionPressure);
    // A negative code stores the positive channel and picks the falling ramp, so pressure 0.30
    // gives 0.70. The inverted flag plays no part in this.
    connection.SetChannel(-kConnectionPressure);
    const cPenEvent sample = FullSample();
    EXPECT_NEAR(connection.Evaluate(sample), 0.70, 1.0 / 65535);

    // Random needs no flag: the shared generator's next value over 32767.
    cConnection random(u"angle", kConnectionRandom);
    RuntimeSrand(321);
    // Braced initialisers run from left to right, so the two draws land in the array in generator
    // order.
    const double expected[2] = {RuntimeRand() / 32767.0, RuntimeRand() / 32767.0};
    // Seeding again with the same number makes the connection draw the same two values. An extra
    // draw between here and the checks would shift them.
    RuntimeSrand(321);
    cPenEvent empty;
    EXPECT_NEAR(random.Evaluate(empty), expected[0], 1.0 / 65535);
    EXPECT_NEAR(random.Evaluate(empty), expected[1], 1.0 / 65535);
}

TEST(Connection, TheFactorFollowsTheCurvesInteriorPoints) {
    struct cCase {
        double pressure;
        double expected;
    };
    // A tent: 0 at both ends, 1 at pressure 0.5, straight in between.
    const std::vector<cCase> cases = {
        {0.0, 0.0}, {0.25, 0.5}, {0.3, 0.6}, {0.5, 1.0}, {0.75, 0.5}, {0.9, 0.2}, {1.0, 0.0},
    };
    cConnection connection(u"size", kConnectionPressure);
    // After the semicolon come the point count, the index of the current point and the mode, then
    // an x and y pair for each point. This text holds (0, 0), (0.5, 1) and (1, 0), with point 1
    // current.
    connection.SetFromText(u"10;3 1 1 0 0 0.5 1 1 0 ");
    cConnection inverted(u"size", kConnectionPressure);
    inverted.SetFromText(u"-10;3 1 1 0 0 0.5 1 1 0 ");
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.pressure);
        cPenEvent sample;
        sample.pressureValid = 1;
        sample.pressure = c.pressure;
        EXPECT_NEAR(connection.Evaluate(sample), c.expected, 2.0 / 65535);
        // The flag turns the curve's result round, not its input. At pressure 0.3 the tent gives
        // 0.6 and the inverted connection 0.4; turning the input into 0.7 would give 0.6 again,
        // because the tent is symmetric.
        EXPECT_NEAR(inverted.Evaluate(sample), 1.0 - c.expected, 2.0 / 65535);
    }
}

TEST(Connection, ToText) {
    cConnection connection(u"size", kConnectionPressure);
    EXPECT_EQ(NarrowConnection(connection.ToText()), "10;2 0 1 0 0 1 1 ");
    connection.mInverted = 1;
    EXPECT_EQ(NarrowConnection(connection.ToText()), "-10;2 0 1 0 0 1 1 ");
    connection.SetChannel(-kConnectionTilt);
    // The minus sign comes from the flag set above, not from the negative code, which shows only
    // in the curve: its points are now (0, 1) and (1, 0). A minus therefore means one thing in the
    // text form and another in SetChannel.
    EXPECT_EQ(NarrowConnection(connection.ToText()), "-11;2 0 1 0 1 1 0 ");
    cConnection none(u"size", kConnectionNone);
    EXPECT_EQ(NarrowConnection(none.ToText()), "0;2 0 1 0 0 1 1 ");
}

TEST(Connection, SetFromTextTable) {
    struct cCase {
        const char16_t* text;
        int32_t channel;
        uint8_t inverted;
        const char* curve; // the curve's text form afterwards
    };
    // The number ends at the first character that does not fit, so 13.5 gives channel 13 and the
    // curve after the semicolon is still read. A code outside the known channels, such as 99, is
    // stored as it is. A curve that stops before its first point, such as "2 0", leaves the rising
    // ramp.
    const std::vector<cCase> cases = {
        {u"-10", kConnectionPressure, 1, "2 0 1 0 0 1 1 "},
        {u"10;2 0 1 0 1 1 0 ", kConnectionPressure, 0, "2 0 1 0 1 1 0 "},
        {u"  -4;2 0 1 0 0.5 1 0.25 ", kConnectionSpeed, 1, "2 0 1 0 0.5 1 0.25 "},
        {u"17;junk", kConnectionTwist, 0, "2 0 1 0 0 1 1 "},
        {u"12;2 0", kConnectionAzimuth, 0, "2 0 1 0 0 1 1 "},
        // A ";" at the start is not followed: the curve stays the ramp.
        {u";2 0 1 0 1 1 0", kConnectionNone, 0, "2 0 1 0 0 1 1 "},
        {u"pressure", kConnectionNone, 0, "2 0 1 0 0 1 1 "},
        {u"13.5;2 0 1 0 1 1 0", kConnectionWheel1, 0, "2 0 1 0 1 1 0 "},
        {u"99;2 0 1 0 1 1 1", 99, 0, "2 0 1 0 1 1 1 "},
        // Curves with interior points keep every point, the mode and the current point (the last one added).
        {u"10;3 1 1 0 0 0.5 1 1 0 ", kConnectionPressure, 0, "3 1 1 0 0 0.5 1 1 0 "},
        {u"-11;4 2 0 0 0.1 0.25 0.8 0.5 0.3 1 0.9 ", kConnectionTilt, 1, "4 2 0 0 0.1 0.25 0.8 0.5 0.3 1 0.9 "},
        {u"5;5 3 2 0 0 0.2 0.5 0.4 0.2 0.7 0.6 1 1", kConnectionDirection, 0, "5 3 2 0 0 0.2 0.5 0.4 0.2 0.7 0.6 1 1 "},
        // Interior points given out of order are sorted by x.
        {u"10;4 0 1 0 0 0.75 0.2 0.25 0.9 1 1", kConnectionPressure, 0, "4 1 1 0 0 0.25 0.9 0.75 0.2 1 1 "},
        // A text that stops short keeps the points read so far and the end point, with the first point current.
        {u"10;5 3 1 0 0.2 0.5 0.7", kConnectionPressure, 0, "3 0 1 0 0.2 0.5 0.7 1 1 "},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(NarrowConnection(c.text));
        cConnection connection(u"size", kConnectionFade);
        // Starts with a falling ramp and the flag set, so that a value the text should have
        // replaced shows up as a failure.
        connection.SetChannel(-kConnectionFade);
        connection.mInverted = 1;
        connection.SetFromText(c.text);
        EXPECT_EQ(connection.mChannel, c.channel);
        EXPECT_EQ(connection.mInverted, c.inverted);
        // In the unsorted case 0.25 is added after 0.75 but sorts in ahead of it at index 1, which
        // is why the current point reads 1 afterwards.
        EXPECT_EQ(NarrowConnection(connection.mCurve.ToString()), c.curve);
    }
}

TEST(Connection, TextRoundTrips) {
    struct cCase {
        int32_t code; // through SetChannel
        uint8_t inverted;
        const char16_t* curve; // the curve's text form afterwards; null keeps the channel's ramp
    };
    const std::vector<cCase> cases = {
        {kConnectionPressure, 0, nullptr},
        {kConnectionPressure, 1, nullptr},
        {-kConnectionTilt, 0, nullptr},
        {-kConnectionTwist, 1, nullptr},
        {kConnectionRandom, 0, nullptr},
        {kConnectionWheel3, 1, nullptr},
        {kConnectionNone, 0, nullptr},
        {kConnectionPressure, 0, u"3 1 1 0 0.1 0.5 0.95 1 0.2 "},
        {kConnectionSpeed, 1, u"5 3 0 0 0 0.125 0.4 0.375 0.6 0.8 0.65 1 1 "},
        {-kConnectionFade, 0, u"4 2 2 0 1 0.3 0.2 0.6 0.7 1 0 "},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.code);
        cConnection original(u"opacity", kConnectionNone);
        original.SetChannel(c.code);
        original.mInverted = c.inverted;
        if (c.curve != nullptr) {
            original.mCurve.FromString(c.curve);
            // Confirms that the curve was read whole; otherwise a round trip of some fallback
            // curve could pass unnoticed.
            ASSERT_EQ(original.mCurve.ToString(), cWString(c.curve));
        }
        // The name has to match, because Differs compares names and the text carries none. The
        // channel starts out as speed, so the right one can only come from the text.
        cConnection restored(u"opacity", kConnectionSpeed);
        restored.SetFromText(original.ToText());
        EXPECT_FALSE(restored.Differs(original)) << NarrowConnection(original.ToText());
        EXPECT_EQ(restored.ToText(), original.ToText());
    }
}

// Letters match in either case after leading white space and an optional minus, and have to reach
// the end of the word, so "pp" and "p " give 0. Numbers stop at the first character that does not
// fit, so "7abc" gives 7, and a value that is too large ends at INT32_MAX. The sign is dropped for
// random: "-r" gives 8 just like "r".
TEST(Connection, ParseConnectionWordTable) {
    struct cCase {
        const char* word;
        int32_t code;
    };
    const std::vector<cCase> cases = {
        {"p", 10},
        {"-p", -10},
        {" P", 10},
        {"\t-TW", -17},
        {"tw", 17},
        {"f1", 13},
        {"F2", 14},
        {"f3", 15},
        {"-f3", -15},
        {"s", 4},
        {"t", 11},
        {"a", 12},
        {"d", 5},
        {"o", 6},
        {"f", 7},
        {"r", 8},
        {"-r", 8},
        {"R", 8},
        {"12", 12},
        {"-12", -12},
        {"12.5", 12},
        {"7abc", 7},
        {"x", 0},
        {"", 0},
        {"-", 0},
        {"pp", 0},
        {"p ", 0},
        {"--5", 0},
        {"99999999999", INT32_MAX},
    };
    for (const cCase& c : cases) {
        EXPECT_EQ(ParseConnectionWord(c.word), c.code) << "\"" << c.word << "\"";
    }
    EXPECT_EQ(ParseConnectionWord(nullptr), 0);
}

TEST(Connection, SetFromWordSetsTheChannelAndItsRamp) {
    struct cCase {
        const char16_t* word;
        int32_t channel;
        const char* curve;
    };
    const std::vector<cCase> cases = {
        {u"-p", kConnectionPressure, "2 0 1 0 1 1 0 "}, {u"-r", kConnectionRandom, "2 0 1 0 0 1 1 "},
        {u" P", kConnectionPressure, "2 0 1 0 0 1 1 "}, {u"zz", kConnectionNone, "2 0 1 0 0 1 1 "},
        {u"-17", kConnectionTwist, "2 0 1 0 1 1 0 "},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(NarrowConnection(c.word));
        cConnection connection(u"angle", kConnectionSpeed);
        connection.mInverted = 1;
        // The word's sign chooses the ramp: "-17" gives channel 17 with the falling one. An
        // unknown word such as "zz" resets the connection to no channel with the rising ramp.
        connection.SetFromWord(c.word);
        EXPECT_EQ(connection.mChannel, c.channel);
        EXPECT_EQ(connection.mInverted, 1); // the word form leaves the inverted flag alone
        EXPECT_EQ(NarrowConnection(connection.mCurve.ToString()), c.curve);
    }
    cConnection unchanged(u"angle", kConnectionSpeed);
    unchanged.SetChannel(-kConnectionSpeed);
    // An empty word, unlike an unknown one, changes nothing, so the falling ramp set above must
    // still be there.
    unchanged.SetFromWord(u"");
    EXPECT_EQ(unchanged.mChannel, kConnectionSpeed);
    EXPECT_EQ(NarrowConnection(unchanged.mCurve.ToString()), "2 0 1 0 1 1 0 ");
}

TEST(Connection, DiffersAndCopies) {
    cConnection base(u"size", kConnectionPressure);
    cConnection copy(base);
    EXPECT_FALSE(copy.Differs(base));

    cConnection renamed(u"Size", kConnectionPressure);
    EXPECT_TRUE(renamed.Differs(base));
    cConnection otherChannel(u"size", kConnectionTilt);
    EXPECT_TRUE(otherChannel.Differs(base));
    cConnection inverted(base);
    inverted.mInverted = 1;
    EXPECT_TRUE(inverted.Differs(base));
    cConnection falling(base);
    falling.SetFromText(u"10;2 0 1 0 1 1 0");
    EXPECT_TRUE(falling.Differs(base));

    // Curves that share their end points but not their interior points differ.
    cConnection tent(base);
    tent.SetFromText(u"10;3 1 1 0 0 0.5 1 1 0");
    cConnection lowTent(base);
    lowTent.SetFromText(u"10;3 1 1 0 0 0.5 0.5 1 0");
    EXPECT_TRUE(tent.Differs(lowTent));
    cConnection tentCopy(tent);
    EXPECT_FALSE(tentCopy.Differs(tent));
    EXPECT_EQ(tentCopy.mCurve.ToString(), tent.mCurve.ToString());

    // A copy takes the curve by value: changing it leaves the original alone.
    cConnection edited(falling);
    EXPECT_FALSE(edited.Differs(falling));
    // Choosing the channel again replaces the curve with the rising ramp. That makes this copy
    // equal to the base, while the connection it was taken from keeps its falling curve.
    edited.SetChannel(kConnectionPressure);
    EXPECT_TRUE(edited.Differs(falling));
    EXPECT_FALSE(edited.Differs(base));
}

TEST(Connection, ChannelNames) {
    // The names come from the shared localised tables, so the ids have to be filled in before the
    // lookup: 24200 for no channel, 24207 for channel 10 and 24213 for channel 17.
    SetLocalizedText(nullptr, 24200, "none", 0, cWString(u"none"));
    SetLocalizedText(nullptr, 24207, "pressure", 0, cWString(u"pressure"));
    SetLocalizedText(nullptr, 24213, "twist", 0, cWString(u"twist"));
    const std::vector<std::pair<int32_t, const char*>> cases = {
        {kConnectionNone, "none"},   {kConnectionPressure, "pressure"}, {kConnectionTwist, "twist"},
        {kConnectionWheel2, "none"}, {kConnectionWheel3, "none"},       {9, "none"},
    };
    for (const auto& [channel, name] : cases) {
        cConnection connection(u"size", channel);
        EXPECT_EQ(NarrowConnection(connection.GetChannelName()), name) << channel;
    }
    // The tables are global, and texts left in them could change what later tests read.
    FreeAllLocalizedTextTables();
}

TEST(Connection, MenuItems) {
    cConnection connection(u"size", kConnectionTilt);
    connection.mInverted = 1;
    cAIMenu menu;
    connection.AddMenuItems(menu);
    // Channel rows use the channel code as their id, which lets TakeMenuChoice set the channel
    // from the chosen id. Codes 14 and 15 get no row. The loop compares by position, so the order
    // of the rows is part of the check.
    const std::vector<int32_t> ids = {999, 1001, -2, 0, -2, 4, 5, 6, 7, 8, -2, 10, 11, 12, 17, 13, -2, 1000};
    ASSERT_EQ(menu.mCount, int32_t(ids.size()));
    for (int32_t i = 0; i < menu.mCount; ++i) {
        const cAIMenuItem& item = menu.mItems[i];
        EXPECT_EQ(item.id, ids[size_t(i)]) << i;
        // Two marks are expected at once: the invert row, because the flag is set, and the row of
        // the current channel.
        const bool marked = item.id == 999 || item.id == kConnectionTilt;
        EXPECT_EQ((item.flags & kMenuItemMarked) != 0, marked) << i;
    }
    ASSERT_NE(menu.mItems[menu.mCount - 1].actionName, nullptr);
    EXPECT_STREQ(menu.mItems[menu.mCount - 1].actionName, "OpenConnectionSettingsPanel");
}

// A curve editor that is only counted.
struct cEditorLog {
    int32_t opened = 0;
    int32_t deleted = 0;
    int32_t settings = 0;
    int32_t x = 0;
    int32_t y = 0;
};
// The fakes are plain functions with no object of their own, so their tallies go into this global.
cEditorLog gEditors;

cPanelProfileEditor* FakeOpen(cConnection&, int32_t x, int32_t y) {
    ++gEditors.opened;
    gEditors.x = x;
    gEditors.y = y;
    // A non-null pointer is enough to mark an editor as open. It points at the log, not at an
    // editor, so it may be compared and handed back but must not be followed.
    return reinterpret_cast<cPanelProfileEditor*>(&gEditors);
}
void FakeDelete(cPanelProfileEditor*) {
    ++gEditors.deleted;
}
void FakeSettings() {
    ++gEditors.settings;
}

class ConnectionEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        gEditors = cEditorLog();
        // The seams outlive a single test, so the fakes go in before each test body and come out
        // again in TearDown.
        cConnectionSeams seams;
        seams.openCurveEditor = FakeOpen;
        seams.deleteCurveEditor = FakeDelete;
        seams.showConnectionSettingsPanel = FakeSettings;
        SetConnectionSeams(seams);
    }
    void TearDown() override { ResetConnectionSeams(); }
};

TEST_F(ConnectionEditorTest, TheEditorClosesWhenTheConnectionIsResetOrReloaded) {
    struct cCase {
        const char* name;
        void (*change)(cConnection& connection);
        bool closes;
    };
    const std::vector<cCase> cases = {
        {"an empty text keeps it", [](cConnection& c) { c.SetFromText(u""); }, false},
        {"an empty word keeps it", [](cConnection& c) { c.SetFromWord(u""); }, false},
        {"reading a text", [](cConnection& c) { c.SetFromText(u"-10"); }, true},
        {"reading a word", [](cConnection& c) { c.SetFromWord(u"t"); }, true},
        {"a reset", [](cConnection& c) { c.SetChannel(4); }, true},
        {"releasing the preview", [](cConnection& c) { c.ReleasePreview(); }, true},
        {"the editor's own close", [](cConnection& c) { c.CurveEditorClosed(); }, true},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The fresh log also drops the delete from the end of the previous round, where the
        // destructor closes an editor that its case had kept open.
        gEditors = cEditorLog();
        cConnection connection(u"size", kConnectionPressure);
        connection.OpenCurveEditor(5, 6);
        connection.OpenCurveEditor(7, 8); // at most one editor
        EXPECT_EQ(gEditors.opened, 1);
        c.change(connection);
        EXPECT_EQ(gEditors.deleted, c.closes ? 1 : 0);
        EXPECT_EQ(connection.mEditor == nullptr, c.closes);
    }
    // Destroying the connection closes an open editor.
    gEditors = cEditorLog();
    {
        cConnection connection(u"size", kConnectionPressure);
        connection.OpenCurveEditor(1, 2);
        cConnection copy(connection);
        // The copy starts without an editor. Had it shared the pointer, the two destructors at the
        // end of the block would ask for two deletes, not one.
        EXPECT_EQ(copy.mEditor, nullptr);
    }
    EXPECT_EQ(gEditors.deleted, 1);
}

TEST_F(ConnectionEditorTest, MenuChoices) {
    cPenEvent click(3, 4);
    // The editor's position comes from this pair, cut to whole numbers: 300.5 and 200.25 become
    // 300 and 200. The 3 and 4 given to the constructor must not turn up.
    click.thirdX = 300.5;
    click.thirdY = 200.25;
    struct cCase {
        const char* name;
        int32_t id;
        int32_t channel;
        uint8_t inverted;
        int32_t opened, settings;
    };
    const std::vector<cCase> cases = {
        {"cancelled", -1, kConnectionPressure, 1, 0, 0},
        {"invert", 999, kConnectionPressure, 0, 0, 0},
        {"edit the curve", 1001, kConnectionPressure, 1, 1, 0},
        {"connection settings", 1000, kConnectionPressure, 1, 0, 1},
        {"no channel keeps the inverted flag", 0, kConnectionNone, 1, 0, 0},
        {"a channel", 17, kConnectionTwist, 1, 0, 0},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        gEditors = cEditorLog();
        cConnection connection(u"size", kConnectionPressure);
        // Starting with the flag set shows both effects: choosing invert clears it, and choosing a
        // channel leaves it.
        connection.mInverted = 1;
        connection.TakeMenuChoice(c.id, click);
        EXPECT_EQ(connection.mChannel, c.channel);
        EXPECT_EQ(connection.mInverted, c.inverted);
        EXPECT_EQ(gEditors.opened, c.opened);
        EXPECT_EQ(gEditors.settings, c.settings);
        if (c.opened != 0) {
            EXPECT_EQ(gEditors.x, 300);
            EXPECT_EQ(gEditors.y, 200);
        }
    }
}

// The preview and labels on a gadget of a requester of the headless main window.
class ConnectionPreviewTest : public cRequesterScreenTest {
protected:
    static constexpr uint32_t kStat = 0xff5a6070;

    void SetUp() override {
        cRequesterScreenTest::SetUp();
        GetColorScheme().SetColor(33, kStat);
        GetColorScheme().mFlat = 1;
        for (uint32_t id = 24200; id <= 24243; ++id) {
            // Each text names its own id, so a label read back shows which id was looked up.
            const std::string text = "L" + std::to_string(id);
            SetLocalizedText(nullptr, id, text.c_str(), 0, MultiByteToWString(text.c_str(), 1));
        }
        mPanel = CreateRequesterEx(300, 200, 20, 40, 0, u"Tool", Accept, 0, 0);
        ASSERT_NE(mPanel, nullptr);
        mPanel->AddStatButtonPx(kGadget, 10, 10, kWidth, kHeight, u"");
        int32_t width = 0;
        int32_t height = 0;
        ASSERT_EQ(cAIRequester::GetGadgetSize(mPanel, kGadget, &width, &height), 1);
        ASSERT_EQ(width, kWidth);
        ASSERT_EQ(height, kHeight);
    }
    void TearDown() override {
        FreeAllLocalizedTextTables();
        cRequesterScreenTest::TearDown();
    }

    std::string Label() const { return NarrowConnection(cAIRequester::FindGadget(mPanel, kGadget)->mLabel); }
    const cRGBABlock* Image() const { return cAIRequester::GetGadgetImage(mPanel, kGadget, false); }
    // The first row of the column that is not the background.
    int32_t Top(int32_t x) const {
        // The image is not checked for null here, so a test has to assert that it exists before it
        // asks for a column.
        const cRGBABlock* image = Image();
        for (int32_t y = 0; y < image->mHeight; ++y) {
            if (!(image->At(x, y) == ArgbPixel(kBackground))) {
                return y;
            }
        }
        return -1;
    }

    static constexpr int32_t kGadget = 7;
    static constexpr int32_t kWidth = 41;
    static constexpr int32_t kHeight = 21;
    cAIRequester* mPanel = nullptr;
};

TEST_F(ConnectionPreviewTest, TheCurveFillsEachColumnFromItsHeightDown) {
    cConnection connection(u"size", kConnectionPressure);
    connection.ShowPreview(mPanel, kGadget);
    EXPECT_EQ(connection.mPanel, mPanel);
    ASSERT_NE(Image(), nullptr);
    ASSERT_EQ(Image()->mWidth, kWidth);
    ASSERT_EQ(Image()->mHeight, kHeight);
    // The rising ramp: empty at the left, full at the right.
    EXPECT_EQ(Top(0), kHeight - 1);
    EXPECT_EQ(Top(kWidth - 1), 0);
    EXPECT_NEAR(Top(kWidth / 2), kHeight / 2, 1);
    // A smaller row is higher up, so a rising curve may stay level or climb from one column to the
    // next but must not sink.
    for (int32_t x = 1; x < kWidth; ++x) {
        EXPECT_LE(Top(x), Top(x - 1)) << x;
    }
    // The curve is a line 32 darker than the background over columns filled in the gadget colour.
    EXPECT_EQ(Image()->At(kWidth - 1, 0), ArgbPixel(0xff202020));
    EXPECT_EQ(Image()->At(kWidth - 1, kHeight - 1), ArgbPixel(kStat));
    EXPECT_EQ(Image()->At(0, 0), ArgbPixel(kBackground));
    EXPECT_EQ(Label(), "L24237");

    // Inverted, the preview is mirrored and the label signed.
    connection.TakeMenuChoice(kConnectionMenuInvert, cPenEvent());
    EXPECT_EQ(Top(0), 0);
    EXPECT_EQ(Top(kWidth - 1), kHeight - 1);
    EXPECT_EQ(Label(), "-L24237");

    // Channel changes redraw while bound.
    connection.SetChannel(kConnectionWheel2);
    // Wheel 2 is shown with the text for no channel but keeps the sign, as a channel is still set.
    // With kConnectionNone the sign goes too.
    EXPECT_EQ(Label(), "-L24231");
    connection.SetChannel(kConnectionNone);
    EXPECT_EQ(Label(), "L24231");

    connection.ReleasePreview();
    EXPECT_EQ(connection.mPanel, nullptr);
    // The connection is no longer bound to the gadget, so this change must leave the label as it
    // was.
    connection.SetChannel(kConnectionTwist);
    EXPECT_EQ(Label(), "L24231");
}

TEST_F(ConnectionPreviewTest, TheBorderIsLeftOutUnlessTheSchemeIsFlat) {
    GetColorScheme().mFlat = 0;
    cConnection connection(u"size", kConnectionSpeed);
    connection.ShowPreview(mPanel, kGadget);
    ASSERT_NE(Image(), nullptr);
    EXPECT_EQ(Image()->mWidth, kWidth - 3);
    EXPECT_EQ(Image()->mHeight, kHeight - 3);
    EXPECT_EQ(Label(), "L24232");
}

TEST_F(ConnectionPreviewTest, AMissingGadgetIsLeftAlone) {
    cConnection connection(u"size", kConnectionSpeed);
    connection.ShowPreview(mPanel, 99);
    EXPECT_EQ(Image(), nullptr);
    // A null panel leaves the binding alone: the gadget number stays 99 from the call before and
    // does not become 7.
    connection.ShowPreview(nullptr, kGadget);
    EXPECT_EQ(connection.mGadget, 99);
}

// The popup menu met by the idle callback gets a click on its first row (the first click only moves the pointer
// away from the opening press).
nPlatform::cHeadlessDisplay* gMenuDisplay = nullptr;
// The requester clicked last, so that one menu gets its clicks once however often the callback
// runs.
cAIRequester* gMenuSeen = nullptr;
void ClickFirstRow(void*) {
    cAIRequester* front = GetFrontRequester();
    if (front == nullptr || front == gMenuSeen || gMenuDisplay == nullptr) {
        return;
    }
    gMenuSeen = front;
    // Aims 30 pixels in and 12 down, which is inside the first row at the UI scale of 1 that the
    // menu test sets.
    const int32_t x = front->mX + 30;
    const int32_t y = front->mY + 4 + 8;
    for (int32_t i = 0; i < 2; ++i) {
        gMenuDisplay->PushMotion(x, y);
        gMenuDisplay->PushButton(nPlatform::kButtonLeft, true, x, y);
        gMenuDisplay->PushButton(nPlatform::kButtonLeft, false, x, y);
    }
}

TEST_F(ConnectionPreviewTest, TheMenuPopsUpAtThePointer) {
    SetUiScale(1);
    ResetInputQueue();
    mDisplay->UseManualClock(100000);
    cConnection connection(u"size", kConnectionPressure);
    connection.ShowPreview(mPanel, kGadget);

    // Cancelled: nothing changes, but the preview is drawn again.
    mPanel->SetGadgetLabel(kGadget, u"changed");
    // The keys are queued beforehand because ShowMenu returns only when the menu is done. The
    // label was overwritten first, so that finding L24237 again proves a redraw.
    mDisplay->PushKey(nPlatform::kKeyEscape, true, "\x1b");
    mDisplay->PushKey(nPlatform::kKeyEscape, false);
    connection.ShowMenu(cPenEvent());
    EXPECT_EQ(connection.mChannel, kConnectionPressure);
    EXPECT_EQ(connection.mInverted, 0);
    EXPECT_EQ(Label(), "L24237");

    // The first row inverts.
    gMenuDisplay = mDisplay;
    // The tool panel counts as already seen, so the clicks wait until the menu is in front.
    gMenuSeen = mPanel;
    AddIdleCallback(cCallbackFunctor{ClickFirstRow, nullptr, nullptr}, true);
    connection.ShowMenu(cPenEvent());
    RemoveIdleCallback(cCallbackFunctor{ClickFirstRow, nullptr, nullptr});
    gMenuDisplay = nullptr;
    EXPECT_EQ(connection.mInverted, 1);
    EXPECT_EQ(connection.mChannel, kConnectionPressure);
    EXPECT_EQ(Label(), "-L24237");
    ResetInputQueue();
}

// The label is made from a bare code, without a connection: its size picks the text and a negative
// code adds the sign, so -15 gives "-L24242". Random and unknown codes lose the sign, as -8 and -9
// show. INT32_MIN is a case of its own, because its positive counterpart does not fit in 32 bits.
TEST_F(ConnectionPreviewTest, SetConnectionLabelTable) {
    const std::vector<std::pair<int32_t, const char*>> cases = {
        {4, "L24232"},    {8, "L24236"},   {10, "L24237"},  {13, "L24240"}, {14, "L24241"},   {15, "L24242"},
        {17, "L24243"},   {-4, "-L24232"}, {-7, "-L24235"}, {-8, "L24236"}, {-10, "-L24237"}, {-15, "-L24242"},
        {-17, "-L24243"}, {0, "L24231"},   {9, "L24231"},   {16, "L24231"}, {-9, "L24231"},   {INT32_MIN, "L24231"},
    };
    for (const auto& [code, label] : cases) {
        SetConnectionLabel(mPanel, kGadget, code);
        EXPECT_EQ(Label(), label) << code;
    }
}

} // namespace
