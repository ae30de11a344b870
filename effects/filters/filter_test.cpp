/*
 * Exercises a filter end to end: numbering of key tracks, saving and loading, copying, time
 * wrapping, captures, refreshing, reset and detaching. The tests drive a cStepFilter and hang
 * recording parameters on it, whose counters and lists show what the filter asked of them. The
 * fixture installs panel hooks before a test body runs and removes them afterwards. In the time
 * tests KeysAt fixes the keyed span, Curve shapes the mapping inside it and SetTimeWrapper
 * switches that mapping on; the wrapped time is then read directly or through what the parameters
 * and the time listener receive.
 */
#include "effects/filters/filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "effects/filters/filter_stack.h"
#include "effects/filters/internal/test_filters.h"
#include "effects/filters/stack_neighbours.h"
#include "effects/keys/key_list.h"
#include "effects/params/parameter.h"
#include "effects/params/parameter_group.h"
#include "effects/values/profile.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "image/rgba_block.h"

namespace {

using nFilterStack::cFilter;
using nFilterTest::cStepFilter;

// A parameter that records what its filter asks of it; its tracks are not created.
class cRecordingParameter : public nFilterStack::cSimpleParameter<double> {
public:
    // ids and counterKinds run in parallel, one pair per track, so counterKinds must hold at least
    // as many entries as ids. An id of 0 with kind 5, for example, describes one track that draws
    // its number from counter 5.
    cRecordingParameter(cFilter* filter, const char16_t* name, bool notAnimated, std::vector<int32_t> ids,
                        std::vector<int32_t> counterKinds)
        : cSimpleParameter(filter, cWString(name), nFilterStack::kParameterTypeDouble, notAnimated, 0, 0,
                           cWString(name), cWString(), 0.0, 1.0) {
        for (size_t i = 0; i < ids.size(); ++i) {
            AddKeyTrackId(ids[i], counterKinds[i]);
        }
    }

    // Stores the new ids as TakeKeyTrackIds does and counts the call, so a test can tell ids that
    // were handed over again with the same values from ids that were not touched.
    void SetKeyTrackIds(const cValueArray<int32_t>& ids) override {
        TakeKeyTrackIds(ids);
        ++setKeyTrackIdsCalls;
    }
    void NotifyValueChanged(nFilterStack::tPassThrough, nFilterStack::tPassThrough) override {}
    // Appends two entries per call, the wrapped time first and the unwrapped time second. A list
    // of size 2 therefore means exactly one evaluation.
    void EvaluateAt(double time, double unwrappedTime) override {
        evaluated.push_back(time);
        evaluated.push_back(unwrappedTime);
    }
    void Refresh() override { ++refreshes; }

    // Copies the ids into a standard vector so that gtest can compare them with an expected list
    // and print both on failure.
    std::vector<int32_t> Ids() const {
        std::vector<int32_t> ids;
        const cValueArray<int32_t> list = KeyTrackIds();
        for (int32_t i = 0; i < list.Count(); ++i) {
            ids.push_back(list[i]);
        }
        return ids;
    }

    int setKeyTrackIdsCalls = 0;
    int refreshes = 0;
    std::vector<double> evaluated;
};

// Stands in for the user interface around the stack: a test sets whether the panel is open and
// reads how often it was refreshed, with no window involved.
class cPanelHooks : public nFilterStackNeighbours::cStackHooks {
public:
    bool IsPanelOpen() override { return open; }
    void RefreshPanel() override { ++refreshes; }
    // The returned slot is a token that the matching PopWaitCursor must hand back; the depth goes
    // up here and down there, so a push without a pop stays visible at the end of the test.
    int32_t PushWaitCursor() override {
        ++cursorDepth;
        return 7;
    }
    void PopWaitCursor(int32_t slot) override {
        EXPECT_EQ(slot, 7);
        --cursorDepth;
    }

    bool open = false;
    int refreshes = 0;
    int cursorDepth = 0;
};

class FilterTest : public ::testing::Test {
protected:
    // The hooks are installed as a bare pointer into the fixture. gtest builds a new fixture for
    // each test, so the counters start at zero and the pointer is valid only until that fixture
    // goes.
    void SetUp() override { nFilterStackNeighbours::InstallHooks(&mHooks); }
    void TearDown() override {
        // Objects local to the test body are already destroyed here, so the depth also covers wait
        // cursors pushed and popped by their destructors.
        EXPECT_EQ(mHooks.cursorDepth, 0);
        // Must happen before the fixture is destroyed, or the installed pointer would refer to a
        // dead mHooks.
        nFilterStackNeighbours::InstallHooks(nullptr);
    }

    // Keys on one real track at the given times.
    static void KeysAt(cFilter& filter, const std::vector<double>& times) {
        cKeyList* keys = filter.KeyList();
        // A fatal assertion in a helper returns from the helper alone; the calling test is marked
        // failed but goes on.
        ASSERT_NE(keys, nullptr);
        // Track 900 lies well away from the small numbers, 1 to 4, that the counters hand to
        // parameters in these tests. With an empty list of times the track exists but holds no
        // key.
        keys->CreateTrack(900, "wrapped", 1, cKeyArgs::Real(0.0));
        for (double time : times) {
            // AddKey takes no time of its own: the key lands at the list's current time, so the
            // time has to be set first. The list is left standing at the last time given.
            keys->SetTime(time, false);
            keys->AddKey(900);
        }
    }

    // The wrapping curve through the points (first at x 0, last at x 1), straight segments.
    static void Curve(cFilter& filter, const std::vector<cProfilePoint>& points) {
        cProfile* curve = filter.TimeWrapperProfile();
        // Drops the points of an earlier shape. The two end points remain and are moved below,
        // which is why points needs at least two entries.
        curve->Reset();
        // Adds the inner points only. For (0, 0), (0.5, 0.9), (1, 1) that is just the middle one;
        // for two points the loop does nothing. Writing i + 1 < size avoids subtracting from an
        // unsigned size.
        for (size_t i = 1; i + 1 < points.size(); ++i) {
            curve->AddPoint(points[i].x, points[i].y);
        }
        curve->SetPoint(0, points.front());
        // The last index is asked for after the inner points are in, since each of them shifts the
        // end point along: with one inner point it is 2 instead of 1.
        curve->SetPoint(curve->PointCount() - 1, points.back());
        curve->SetMode(cProfile::kModeLinear);
    }

    cPanelHooks mHooks;
};

// ---------------------------------------------------------------------------------------------------------------
// Key-track numbering

struct cParameterSpec {
    bool notAnimated;
    std::vector<int32_t> ids;
    std::vector<int32_t> counterKinds;
    // The ids the parameter must report once it has been added.
    std::vector<int32_t> expected;
    // How many times AddParameter must hand ids to the parameter: 0 for one that is not animated,
    // 1 for the others, even when automatic numbering is off.
    int setCalls;
};

TEST_F(FilterTest, AddParameterNumbersTracksFromTheCounterOfEachKind) {
    struct cCase {
        const char* name;
        bool autoIds;
        std::vector<cParameterSpec> parameters;
    };
    // In the first case kind 0 gives 1 and 2, kind 5 starts its own count at 1, and the parameter
    // that is not animated keeps 0 without using up a number, so the next of kind 0 gets 3. In the
    // second, kind 1 gives 1 and 2 to one parameter and 3 to the next, while kind 6 starts at 1.
    const std::vector<cCase> cases = {
        {"two parameters of one counter kind, then another kind, then a not animated one",
         true,
         {{false, {0}, {0}, {1}, 1},
          {false, {0}, {0}, {2}, 1},
          {false, {0}, {5}, {1}, 1},
          {true, {0}, {0}, {0}, 0},
          {false, {0}, {0}, {3}, 1}}},
        {"a parameter of several tracks takes one number per track",
         true,
         {{false, {0, 0, 0}, {1, 1, 6}, {1, 2, 1}, 1}, {false, {0}, {1}, {3}, 1}}},
        {"a counter kind outside the table keeps its id",
         true,
         {{false, {-70000, 0}, {25, 0}, {-70000, 1}, 1}}},
        {"without automatic numbering the parameter's own ids stay",
         false,
         {{false, {11, 12}, {0, 0}, {11, 12}, 1}, {true, {0}, {0}, {0}, 0}}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cStepFilter filter(nullptr, "f", true, 0, nullptr);
        cStepFilter manual(nullptr, "m", true, 0, nullptr);
        cFilter& target = c.autoIds ? static_cast<cFilter&>(filter) : manual;
        if (!c.autoIds) {
            // The test filter numbers automatically; load the flag off.
            cConfigFile file;
            // Saving first fills the section with a matching ClassAUID, without which Load would
            // refuse it; then just the one flag is overwritten.
            manual.Save(file, cFilePath(), cWString(u"F"));
            file.SetString(cWString(u"F"), cWString(u"AutoKeyIDGeneration"), cWString(u"0"));
            ASSERT_TRUE(manual.Load(file, cFilePath(), cWString(u"F")));
            ASSERT_FALSE(manual.GetAutoKeyIDGeneration());
        }
        // Keeps the recording type at hand, so the counters can be read after the parameters have
        // been passed to the filter.
        std::vector<cRecordingParameter*> added;
        for (const cParameterSpec& spec : c.parameters) {
            auto* parameter = new cRecordingParameter(&target, u"p", spec.notAnimated, spec.ids, spec.counterKinds);
            target.AddParameter(parameter);
            added.push_back(parameter);
        }
        ASSERT_EQ(target.ParameterCount(), int32_t(c.parameters.size()));
        for (size_t i = 0; i < added.size(); ++i) {
            EXPECT_EQ(target.Parameter(int32_t(i)), added[i]);
            EXPECT_EQ(added[i]->Ids(), c.parameters[i].expected) << "parameter " << i;
            EXPECT_EQ(added[i]->setKeyTrackIdsCalls, c.parameters[i].setCalls) << "parameter " << i;
        }
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Saving and loading

TEST_F(FilterTest, SaveWritesTheFilterAndItsParametersUnderTheirPrefixes) {
    cStepFilter filter(nullptr, "f", true, 0, nullptr);
    filter.AddParameter(new cRecordingParameter(&filter, u"first", false, {0}, {0}));
    filter.AddParameter(new cRecordingParameter(&filter, u"second", true, {0}, {0}));
    filter.SetUserName(cWString(u"Mine"));
    filter.SetActive(false);
    filter.SetTimeWrapper(true);
    cConfigFile file;
    const cWString section(u"Section");
    EXPECT_TRUE(filter.Save(file, cFilePath(), section));

    // Parameters are keyed by their place in the order of adding, and the one that is not animated
    // is written too. Active reads 0 because it was switched off above, while Disclosed and
    // AutoKeyIDGeneration show what a new filter holds.
    const std::vector<std::pair<const char16_t*, const char16_t*>> expected = {
        {u"ClassAUID", u"7e1b53a0-3c41-4c7e-9a55-0d7f3a1c2b01"},
        {u"LocaleName", u"Step filter"},
        {u"Name", u"StepFilter"},
        {u"UserName", u"Mine"},
        {u"TimeWrapper", u"1"},
        {u"TimeWrapperProfileProf_NumPoint", u"2"},
        {u"Param_0__MyName", u"first"},
        {u"Param_1__MyName", u"second"},
        {u"Active", u"0"},
        {u"Disclosed", u"1"},
        {u"AutoKeyIDGeneration", u"1"},
    };
    for (const auto& [key, value] : expected) {
        // The fallback text sets a key that was not written apart from one written with an empty
        // value.
        EXPECT_EQ(file.GetString(section, cWString(key), u"(missing)"), cWString(value))
            << std::string(key, key + std::char_traits<char16_t>::length(key));
    }
}

TEST_F(FilterTest, LoadReadsItsOwnClassOnly) {
    cStepFilter saved(nullptr, "f", true, 0, nullptr);
    saved.SetUserName(cWString(u"Named"));
    saved.SetActive(false);
    saved.SetDisclosed(false);
    saved.SetTimeWrapper(true);
    // The falling curve puts 1 at its first point, which the loaded filter is checked for below,
    // so the curve has to travel through the file as well as the flag.
    Curve(saved, {{0, 1}, {1, 0}});
    cConfigFile file;
    const cWString section(u"S");
    saved.Save(file, cFilePath(), section);

    cStepFilter loaded(nullptr, "g", true, 0, nullptr);
    EXPECT_TRUE(loaded.Load(file, cFilePath(), section));
    EXPECT_EQ(*loaded.UserName(), cWString(u"Named"));
    EXPECT_FALSE(loaded.IsActive());
    EXPECT_FALSE(loaded.IsDisclosed());
    EXPECT_TRUE(loaded.GetTimeWrapper());
    EXPECT_DOUBLE_EQ(loaded.TimeWrapperProfile()->GetPoint(0).y, 1.0);

    // A section without "UserName" gives the loaded internal name; "yes" reads as on.
    file.RemoveSection(section);
    // The id is the saved one in capitals: the comparison of class ids must ignore letter case.
    file.SetString(section, cWString(u"ClassAUID"), cWString(u"7E1B53A0-3C41-4C7E-9A55-0D7F3A1C2B01"));
    file.SetString(section, cWString(u"Name"), cWString(u"Renamed"));
    // TimeWrapper was on and Active off after the first load, so both lines have to flip a value
    // to pass.
    file.SetString(section, cWString(u"TimeWrapper"), cWString(u"no"));
    file.SetString(section, cWString(u"Active"), cWString(u"yes"));
    EXPECT_TRUE(loaded.Load(file, cFilePath(), section));
    EXPECT_EQ(*loaded.UserName(), cWString(u"Renamed"));
    EXPECT_EQ(*loaded.Name(), cWString(u"Renamed"));
    EXPECT_FALSE(loaded.GetTimeWrapper());
    EXPECT_TRUE(loaded.IsActive());
    // Disclosed is absent from this section, and the filter still reads as not disclosed, as it
    // did after the first load.
    EXPECT_FALSE(loaded.IsDisclosed());

    // Another class's section changes nothing.
    file.SetString(section, cWString(u"ClassAUID"), cWString(u"328ed55c-bc40-11d7-9980-00105aafaaab"));
    file.SetString(section, cWString(u"UserName"), cWString(u"Other"));
    EXPECT_FALSE(loaded.Load(file, cFilePath(), section));
    // The refusal has to come before any setting is taken: UserName stays "Renamed" although the
    // section now offers "Other".
    EXPECT_EQ(*loaded.UserName(), cWString(u"Renamed"));
}

TEST_F(FilterTest, ACopyTakesTheSettingsButNotTheIdentity) {
    cFilterStack stack(cWString(u"stack"));
    cStepFilter original(&stack, "f", true, 0, nullptr);
    original.SetUserName(cWString(u"Mine"));
    original.SetActive(false);
    original.SetTimeWrapper(true);
    Curve(original, {{0, 0.25}, {1, 0.75}});
    KeysAt(original, {2, 6});
    for (bool detached : {false, true}) {
        SCOPED_TRACE(detached ? "detached" : "on the stack");
        // The second argument decides whether the copy keeps the original's stack or starts with
        // none; the settings are expected to be the same both ways.
        cStepFilter copy(original, detached);
        EXPECT_EQ(copy.Stack(), detached ? nullptr : &stack);
        EXPECT_EQ(*copy.UserName(), cWString(u"Mine"));
        EXPECT_FALSE(copy.IsActive());
        EXPECT_TRUE(copy.GetTimeWrapper());
        EXPECT_NE(copy.InstanceAUID(), original.InstanceAUID());
        // The curve is duplicated, not shared: a different object with the same first value, 0.25.
        // The same holds for the key list below.
        EXPECT_NE(copy.TimeWrapperProfile(), original.TimeWrapperProfile());
        EXPECT_DOUBLE_EQ(copy.TimeWrapperProfile()->GetPoint(0).y, 0.25);
        ASSERT_NE(copy.KeyList(), nullptr);
        EXPECT_NE(copy.KeyList(), original.KeyList());
        // Track 0 asks for the keys of all tracks: the two counted here sit on track 900.
        EXPECT_EQ(copy.KeyList()->KeyCount(0), 2);
        EXPECT_EQ(copy.KeyList()->owner, detached ? nullptr : static_cast<void*>(&stack));
        EXPECT_EQ(copy.ParameterCount(), 0);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Time wrapping

TEST_F(FilterTest, TheWrapperRetimesTheKeyedSpan) {
    struct cCase {
        const char* name;
        bool on;
        std::vector<double> keys;
        std::vector<cProfilePoint> curve;
        double time;
        double expected;
    };
    // Inside the span the time becomes a position, the curve maps it, and the result is stretched
    // back. For keys 10 to 20 and the falling curve, time 12 is position 0.2, the curve gives 0.8,
    // and 10 + 0.8 * 10 is 18. Outside the span the position is held at 0 or 1. Without a span, as
    // with no keys or keys at one time, the time comes back unchanged.
    const std::vector<cCase> cases = {
        {"off", false, {0, 10}, {{0, 1}, {1, 0}}, 2, 2},
        {"no keys", true, {}, {{0, 1}, {1, 0}}, 2, 2},
        {"keys only at one time", true, {4, 4}, {{0, 1}, {1, 0}}, 2, 2},
        {"the straight curve is the identity", true, {0, 10}, {{0, 0}, {1, 1}}, 3, 3},
        {"the falling curve plays the span backwards", true, {0, 10}, {{0, 1}, {1, 0}}, 2, 8},
        {"a span that does not start at 0", true, {10, 20}, {{0, 1}, {1, 0}}, 12, 18},
        {"before the first key the curve's start holds", true, {10, 20}, {{0, 1}, {1, 0}}, 4, 20},
        {"after the last key the curve's end holds", true, {10, 20}, {{0, 1}, {1, 0}}, 30, 10},
        {"a curve with a bend", true, {0, 10}, {{0, 0}, {0.5, 0.9}, {1, 1}}, 5, 9},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cStepFilter filter(nullptr, "f", true, 0, nullptr);
        KeysAt(filter, c.keys);
        Curve(filter, c.curve);
        filter.SetTimeWrapper(c.on);
        // The curve is read from a 16-bit table, so the result is not exact. Over a span of 10 one
        // table step is about 10 / 65535, or 0.00015, well inside the tolerance.
        EXPECT_NEAR(filter.WrapTime(c.time), c.expected, 1e-3);
    }
}

TEST_F(FilterTest, SetTimeEvaluatesParametersAtTheWrappedTime) {
    cStepFilter filter(nullptr, "f", true, 0, nullptr);
    auto* parameter = new cRecordingParameter(&filter, u"p", false, {0}, {0});
    filter.AddParameter(parameter);
    KeysAt(filter, {0, 10});
    Curve(filter, {{0, 1}, {1, 0}});
    filter.SetTimeWrapper(true);
    filter.SetTime(2.0);
    // One call with two entries: setting the time once must evaluate the parameter once.
    ASSERT_EQ(parameter->evaluated.size(), 2u);
    EXPECT_NEAR(parameter->evaluated[0], 8.0, 1e-3);
    EXPECT_DOUBLE_EQ(parameter->evaluated[1], 2.0);
    // The position is taken before the curve is applied: (2 - 0) / 10 is 0.2, where the falling
    // curve would give 0.8. No table is involved, hence the much tighter tolerance.
    EXPECT_NEAR(filter.WrappedPosition(2.0), 0.2, 1e-12);
}

TEST_F(FilterTest, TheDocumentTimeShowsTheNearestWrappedFrame) {
    struct cCase {
        const char* name;
        double lastKey;
        std::vector<cProfilePoint> curve;
        bool on;
        double time;
        double shown;
    };
    // The curve is read from its 16-bit table: the spans are chosen so that the frames compared wrap exactly.
    const std::vector<cCase> cases = {
        {"identity: two frames equally near, the earlier wins", 5, {{0, 0}, {1, 1}}, true, 2.5, 2},
        {"backwards: frames 5 and 6 equally near, the earlier wins", 10, {{0, 1}, {1, 0}}, true, 4.5, 5},
        {"backwards: the frame that plays at the time", 10, {{0, 1}, {1, 0}}, true, 3, 7},
        {"off: the time itself", 10, {{0, 1}, {1, 0}}, false, 3.25, 3.25},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cStepFilter filter(nullptr, "f", true, 0, nullptr);
        auto* parameter = new cRecordingParameter(&filter, u"p", false, {0}, {0});
        filter.AddParameter(parameter);
        KeysAt(filter, {0, c.lastKey});
        Curve(filter, c.curve);
        filter.SetTimeWrapper(c.on);
        std::vector<double> heard;
        filter.SetTimeListener([&heard](double time) { heard.push_back(time); });
        // Adding the parameter and the keys may already have refreshed it, so only the difference
        // is compared.
        const int refreshesBefore = parameter->refreshes;
        filter.SetCurrentTime(c.time);
        // Comparing with a one-element list checks the number of calls too: the listener must hear
        // the shown frame once.
        EXPECT_EQ(heard, std::vector<double>{c.shown});
        EXPECT_DOUBLE_EQ(filter.NearestWrappedFrame(c.time), c.shown);
        // The key list gets the time as it was given, not the frame that the listener hears.
        EXPECT_DOUBLE_EQ(filter.KeyList()->currentTime, c.time);
        EXPECT_EQ(parameter->refreshes, refreshesBefore + 1);
    }
}

TEST_F(FilterTest, AHugeKeyedSpanIsNotWalkedFrameByFrame) {
    cStepFilter filter(nullptr, "f", true, 0, nullptr);
    KeysAt(filter, {0, 1e15});
    filter.SetTimeWrapper(true);
    // Visiting 1e15 frames one by one would not finish in any useful time. For such a span the
    // answer is the whole part of the time: 12.75 gives 12, not the nearer 13.
    EXPECT_DOUBLE_EQ(filter.NearestWrappedFrame(12.75), 12.0);
}

// Beyond 2^53 a double frame plus one is the same frame: keys there still give an answer, one of the frames between
// them.
TEST_F(FilterTest, KeysBeyondWholeDoubleFramesEndTheSearch) {
    // From here on neighbouring doubles are 2 apart, so kHuge + 1 rounds back to kHuge and a loop
    // that steps by one frame would stand still. kHuge + 4 can be represented exactly.
    constexpr double kHuge = 9007199254740992.0; // 2^53
    struct cCase {
        const char* name;
        std::vector<double> keys;
        double time;
    } cases[] = {
        {"a span of three frames from 2^53", {kHuge, kHuge + 4}, kHuge + 4},
        {"one frame far beyond", {3e38, 3e38 + 1e25}, 3e38},
        {"every key at one time", {-3e38, -3e38}, 0.5},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cStepFilter filter(nullptr, "f", true, 0, nullptr);
        KeysAt(filter, c.keys);
        filter.SetTimeWrapper(true);
        const double shown = filter.NearestWrappedFrame(c.time);
        // front and back serve as the lower and upper bound, so the keys of a case must be listed
        // in ascending order. In the last case both are -3e38, which leaves that as the one
        // accepted answer although the time is 0.5.
        EXPECT_GE(shown, std::trunc(c.keys.front()));
        EXPECT_LE(shown, std::trunc(c.keys.back()));
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Capture and reset

TEST_F(FilterTest, CaptureKeepsCopiesAsTheModeAsks) {
    struct cCase {
        int32_t mode;
        bool source;
        bool result;
    };
    // The mode works as two bits: 1 keeps the source, 2 keeps the result, and 3 keeps both.
    for (const cCase& c : std::vector<cCase>{{0, false, false}, {1, true, false}, {2, false, true}, {3, true, true}}) {
        SCOPED_TRACE(c.mode);
        nFilterTest::cLog log;
        cStepFilter filter(nullptr, "f", true, 0, &log);
        filter.SetCaptureMode(c.mode);
        const uint32_t one = 0xFF000001u;
        const uint32_t two = 0xFF000002u;
        cRGBABlock small = cRGBABlock::ConstructFilled(2, 2, &one);
        cRGBABlock large = cRGBABlock::ConstructFilled(5, 3, &two);
        filter.CaptureSource(&small);
        filter.CaptureResult(&small);
        // A second capture of another size must replace the first: the checks below expect 5 by 3,
        // not 2 by 2.
        filter.CaptureSource(&large);
        filter.CaptureResult(&large);
        EXPECT_EQ(filter.CapturedSource() != nullptr, c.source);
        EXPECT_EQ(filter.CapturedResult() != nullptr, c.result);
        for (cRGBABlock* copy : {filter.CapturedSource(), filter.CapturedResult()}) {
            if (copy != nullptr) {
                EXPECT_NE(copy, &large);
                EXPECT_EQ(copy->Width(), 5);
                EXPECT_EQ(copy->Height(), 3);
                // Index 14 is the last of the 5 * 3 pixels, so the copy must be filled to its end.
                // The blue value 2 is the lowest byte of the fill colour of the large block.
                EXPECT_EQ(copy->Pixels()[14].b, 2);
            }
        }
        // One line is logged for each capture that is kept, and both small and large are offered:
        // mode 3 gives 2 * (1 + 1) = 4 lines, mode 0 none.
        EXPECT_EQ(log.lines.size(), size_t(2 * (int(c.source) + int(c.result))));
        // Turning capture off must also drop the copies already held.
        filter.SetCaptureMode(0);
        EXPECT_EQ(filter.CapturedSource(), nullptr);
        EXPECT_EQ(filter.CapturedResult(), nullptr);
    }
}

TEST_F(FilterTest, RefreshTrackReachesTheOwnerInsideGroups) {
    // Tracks numbered in order of adoption: 1 at the top, 2 in a group, 3 in a switchable group inside that group,
    // 4 in a choice group.
    cStepFilter filter(nullptr, "f", true, 0, nullptr);
    auto* top = new cRecordingParameter(&filter, u"top", false, {0}, {0});
    filter.AddParameter(top);
    auto* group = new nFilterStack::cParameterGroup(&filter, cWString(u"group"), 0, cWString(u"Group"));
    // The group joins the filter before its children are added, so the numbers follow the order of
    // the Add calls. Groups themselves take none: the next parameter after top gets 2.
    filter.AddParameter(group);
    auto* inGroup = new cRecordingParameter(&filter, u"in group", false, {0}, {0});
    group->Add(inGroup);
    auto* inner = new nFilterStack::cParameterGroupBool(&filter, cWString(u"inner"), true, 0, cWString(u"Inner"));
    group->Add(inner);
    auto* deep = new cRecordingParameter(&filter, u"deep", false, {0}, {0});
    inner->Add(deep);
    auto* choice = new nFilterStack::cParameterGroupEnum(&filter, cWString(u"choice"), 0, 0, cWString(u"Choice"));
    filter.AddParameter(choice);
    auto* inChoice = new cRecordingParameter(&filter, u"in choice", false, {0}, {0});
    choice->Add(inChoice);
    const std::vector<cRecordingParameter*> parameters = {top, inGroup, deep, inChoice};
    // The table below names tracks by number, so these fatal checks stop the test if the numbering
    // differs from what it assumes.
    ASSERT_EQ(deep->Ids(), std::vector<int32_t>{3});
    ASSERT_EQ(inChoice->Ids(), std::vector<int32_t>{4});

    struct cCase {
        int32_t track;
        std::vector<int> refreshes; // top, in group, deep, in choice
    };
    // Track 99 belongs to no parameter and refreshes nothing; 0 stands for all tracks and reaches
    // each of the four once, at whatever depth.
    const cCase cases[] = {
        {1, {1, 0, 0, 0}}, {2, {0, 1, 0, 0}},  {3, {0, 0, 1, 0}},
        {4, {0, 0, 0, 1}}, {99, {0, 0, 0, 0}}, {0, {1, 1, 1, 1}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.track);
        for (cRecordingParameter* parameter : parameters) {
            // Clears the counts left by the setup and by the case before.
            parameter->refreshes = 0;
        }
        filter.RefreshTrack(c.track);
        std::vector<int> refreshes;
        for (cRecordingParameter* parameter : parameters) {
            refreshes.push_back(parameter->refreshes);
        }
        EXPECT_EQ(refreshes, c.refreshes);
    }
}

TEST_F(FilterTest, ResetDeletesEveryKeyAndRefreshesAnOpenPanel) {
    for (bool open : {false, true}) {
        mHooks.open = open;
        // The hooks outlive the loop's filter, so the count has to be cleared for each pass.
        mHooks.refreshes = 0;
        cStepFilter filter(nullptr, "f", true, 0, nullptr);
        KeysAt(filter, {1, 2, 3});
        filter.Reset();
        EXPECT_EQ(filter.KeyList()->KeyCount(0), 0);
        // The count includes refreshes during KeysAt as well, so deleting three keys must lead to
        // one refresh, not one per key.
        EXPECT_EQ(mHooks.refreshes, open ? 1 : 0);
    }
}

TEST_F(FilterTest, DetachingLeavesTheStackAndItsHooks) {
    cFilterStack stack(cWString(u"stack"));
    auto* filter = new cStepFilter(&stack, "f", true, 0, nullptr);
    stack.AddFilter(filter);
    EXPECT_EQ(filter->KeyList()->owner, &stack);
    // A hook that does nothing, set so that the check for null below proves that detaching cleared
    // it.
    filter->KeyList()->changeHook = [](cKeyList*, int32_t) {};
    // Removal takes the filter off the stack without deleting it; the test goes on using it and
    // deletes it itself.
    stack.RemoveFilter(filter);
    filter->DetachFromStack();
    EXPECT_EQ(filter->Stack(), nullptr);
    EXPECT_EQ(filter->KeyList()->owner, nullptr);
    EXPECT_EQ(filter->KeyList()->changeHook, nullptr);
    delete filter;
    // Adding, removing, detaching and deleting the filter must leave the stack's change counter at
    // 0.
    EXPECT_EQ(stack.ChangeCounter(), 0);
}

} // namespace
