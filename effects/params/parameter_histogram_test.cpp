/*
 * Drives a histogram parameter through construction, value changes, keys, file loading, refreshes
 * and editor support, on a filter built anew for every case. Expected values are mostly written as
 * text: the mode, the four input levels, then the four output levels. Two states matter
 * throughout: the value the parameter holds, read with Value, and the current values of its eight
 * tracks, which ValueAt works from. SetValue brings both into line, while a direct write to the
 * tracks reaches the held value only at a Refresh. Loading sets the mode's preset first and then
 * the stored tracks, so the tests look at the two steps apart and together.
 */
#include "effects/params/parameter_histogram.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/keys/key_list.h"
#include "effects/params/internal/parameter_file_test_support.h"
#include "effects/params/internal/parameter_kind_test_support.h"
#include "effects/params/internal/parameter_test_support.h"
#include "effects/params/parameter_integer.h"
#include "effects/values/internal/histogram_levels_test_support.h"
#include "foundation/config_file.h"
#include "foundation/internal/text_test_support.h"
#include "image/rgba_block.h"

namespace {

using nFilterStack::cParameterHistogram;
using nFilterStack::cParameterInteger;
using nFilterStack::kHistogramChannelBlue;
using nFilterStack::kHistogramChannelNone;
using nFilterStack::kHistogramChannelRed;
using nFilterStack::kKeyStateNone;
using nFilterStack::kParameterTypeHistogram;
using nHistogramTest::HistogramText;
using nParameterTest::cCallbackCounter;
using nParameterTest::cRefreshOnKeyChange;
using nParameterTest::cTestFilter;
using nParameterTest::EvaluatedInSnapshot;
using nParameterTest::GoTo;
using nParameterTest::KeyFirstAndLast;

const cWString kHistogramSection(u"Filter");

// A value of the mode with the levels set one by one through the setters (in order, so they hold as given when
// they are in order).
cHistogram HistogramOf(int32_t mode, std::vector<int32_t> input, std::vector<int32_t> output) {
    cHistogram h;
    // The mode goes first because it replaces the levels with its preset, which would wipe out
    // levels set earlier. The setters then work against that preset, so a level must also lie
    // below the preset of the next point: in mode 4 (0 85 170 255) a first level of 100 would be
    // held at 84.
    h.SetMode(mode);
    for (int i = 0; i < int(input.size()); ++i) {
        h.SetInputLevel(i, input[size_t(i)]);
    }
    for (int i = 0; i < int(output.size()); ++i) {
        h.SetOutputLevel(i, output[size_t(i)]);
    }
    return h;
}

cParameterHistogram* AddHistogram(cTestFilter& filter, const cHistogram& value, bool notAnimated, int32_t style = 0) {
    // The tests hand the pointer to the filter, do not delete it themselves, and use it only while
    // the filter lives.
    auto* p = new cParameterHistogram(&filter, cWString(u"levels"), value, notAnimated, style, cWString(u"Levels"));
    filter.AddParameter(p);
    return p;
}

// Writes the tracks' current values directly, as an edit in the timeline would.
void PutHistogramTracks(cParameterHistogram& p, const int32_t levels[8]) {
    nFilterStack::cAutoKeyOff off;
    for (int i = 0; i < 8; ++i) {
        // This goes to the key list and past the parameter, so the value held by the parameter
        // stays as it was until a refresh reads the tracks.
        p.Filter()->KeyList()->SetTrackValue(p.KeyTrackIds()[i], cKeyArgs::Int(levels[i]));
    }
}

TEST(HistogramParameterTest, EightFixedNamedIntegerTracksStartAtTheLevels) {
    cTestFilter filter;
    cParameterHistogram* first = AddHistogram(filter, HistogramOf(4, {0, 10, 20, 30}, {5, 15, 25, 35}), false);
    cParameterHistogram* second = AddHistogram(filter, cHistogram(), false);
    EXPECT_EQ(first->TypeCode(), kParameterTypeHistogram);
    EXPECT_TRUE(first->UnitText().IsEmpty());
    // The step value has mode 3 and its preset although the default value given above has mode 4,
    // so it does not follow the default.
    EXPECT_EQ(HistogramText(first->StepValue()), "3 | 0 128 255 255 | 0 128 255 255");
    EXPECT_TRUE(first->ShowFlag());
    const char* names[8] = {"Source 0",      "Source 1",      "Source 2",      "Source 3",
                            "Destination 0", "Destination 1", "Destination 2", "Destination 3"};
    // Track order: the input levels come first, then the output levels, so output level 0 (5) is
    // found at index 4.
    const int32_t levels[8] = {0, 10, 20, 30, 5, 15, 25, 35};
    const cValueArray<int32_t> ids = first->KeyTrackIds();
    ASSERT_EQ(ids.Count(), 8);
    for (int i = 0; i < 8; ++i) {
        const cKeyTrack* track = filter.KeyList()->FindTrack(ids[i]);
        ASSERT_NE(track, nullptr) << i;
        EXPECT_STREQ(track->name, names[i]);
        EXPECT_EQ(track->keyType, kKeyTypeInteger0);
        EXPECT_EQ(track->currentValue.integer, levels[i]) << i;
        // The second histogram has tracks of the same names, told apart by their ids.
        EXPECT_STREQ(filter.KeyList()->FindTrack(second->KeyTrackIds()[i])->name, names[i]);
        EXPECT_NE(second->KeyTrackIds()[i], ids[i]);
    }
}

// One table over the life of a histogram: default, set, keys at frames 1 and 10 and the value at 5, copy, compare,
// save and load through the file text.
TEST(HistogramParameterTest, ValueKeysCopiesAndFileRoundTrip) {
    struct cCase {
        const char* name;
        bool notAnimated;
        cHistogram first;    // set, then keyed at frame 1
        cHistogram last;     // keyed at frame 10
        std::string atFive;  // ValueAt(5)
        std::string loaded1; // the loaded copy at frames 1, 5 and 10
        std::string loaded5;
        std::string loaded10;
    };
    // Frame 5 lies 4/9 of the way from frame 1 to frame 10, and it is the change that is
    // truncated, not the result. From 128 to 200 the change is 72 * 4/9 = 32, giving 160. From 128
    // down to 100 it is -12.4, cut to -12, giving 116, where truncating the sum 115.6 would give
    // 115. From 255 down to 240 it is -6.7, cut to -6, giving 249.
    const cCase cases[] = {
        {"animated levels blend and truncate", false, HistogramOf(3, {0, 128, 255}, {0, 128, 255}),
         HistogramOf(3, {0, 200, 255}, {10, 100, 240}), "3 | 0 160 255 255 | 4 116 249 255",
         "3 | 0 128 255 255 | 0 128 255 255", "3 | 0 160 255 255 | 4 116 249 255",
         "3 | 0 200 255 255 | 10 100 240 255"},
        // The mode is not animated: the last one set holds at every time.
        {"the mode is not keyed", false, HistogramOf(4, {0, 85, 170, 255}, {0, 85, 170, 255}),
         HistogramOf(4, {0, 40, 170, 255}, {0, 85, 170, 200}), "4 | 0 65 170 255 | 0 85 170 231",
         "4 | 0 85 170 255 | 0 85 170 255", "4 | 0 65 170 255 | 0 85 170 231", "4 | 0 40 170 255 | 0 85 170 200"},
        // Not animated: no keys; only the mode is saved, so the levels come back as its preset.
        {"not animated", true, HistogramOf(2, {20, 200}, {30, 220}), HistogramOf(2, {40, 190}, {50, 210}),
         "2 | 40 190 255 255 | 50 210 255 255", "2 | 0 255 255 255 | 0 255 255 255",
         "2 | 0 255 255 255 | 0 255 255 255", "2 | 0 255 255 255 | 0 255 255 255"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cTestFilter filter;
        // None of the cases below uses these levels, so a later match cannot come from the
        // starting value.
        const cHistogram defaultValue = HistogramOf(4, {1, 2, 3, 4}, {5, 6, 7, 8});
        cParameterHistogram* p = AddHistogram(filter, defaultValue, c.notAnimated);
        cCallbackCounter counter;
        counter.Attach(*p);
        EXPECT_EQ(p->Value(), defaultValue);
        EXPECT_EQ(p->KeyState(), kKeyStateNone);

        p->SetValue(c.first);
        EXPECT_EQ(p->Value(), c.first);
        EXPECT_GT(counter.hooks, 0);
        KeyFirstAndLast(filter, *p, c.first, c.last, c.notAnimated);
        if (!c.notAnimated) {
            EXPECT_EQ(counter.changes1 > 0, true);
        }
        EXPECT_EQ(HistogramText(p->ValueAt(5.0)), c.atFive);

        // Copies: the value handed out is the parameter's own no more; a snapshot brings back the value from
        // before an evaluation.
        cHistogram copy = p->Value();
        // Level 1 of the last value is 200, 40 or 190, so asking for 3 changes the copy in every
        // case, even in mode 2, where level 0 at 40 keeps the setter from going that low.
        copy.SetInputLevel(1, 3);
        EXPECT_EQ(p->Value(), c.last);
        EXPECT_FALSE(copy == p->Value());
        EXPECT_EQ(HistogramText(EvaluatedInSnapshot(*p, 5.0)), c.atFive);
        if (!c.notAnimated) {
            EXPECT_EQ(p->ValueAt(1.0), c.first);
            EXPECT_EQ(p->ValueAt(10.0), c.last);
            EXPECT_FALSE(p->ValueAt(1.0) == p->ValueAt(10.0));
        }

        cConfigFile saved;
        EXPECT_TRUE(p->Save(saved, kHistogramSection, cWString(u"H")));
        // The prefix H and the name "mode" join to the key "Hmode"; the number is stored as
        // decimal text.
        EXPECT_EQ(Narrow(saved.GetValue(kHistogramSection, cWString(u"Hmode"))), std::to_string(c.last.Mode()));
        cConfigFile reread;
        ASSERT_TRUE(nParameterTest::ReadBackConfigText(saved, reread));
        cTestFilter other;
        // The receiving parameter starts in mode 3, so a mode of 2 or 4 after loading can only
        // have come from the file.
        cParameterHistogram* q = AddHistogram(other, cHistogram(), c.notAnimated);
        EXPECT_TRUE(q->Load(reread, kHistogramSection, cWString(u"H")));
        EXPECT_EQ(q->KeyCount(), c.notAnimated ? 0 : 2);
        EXPECT_EQ(HistogramText(q->ValueAt(1.0)), c.loaded1);
        EXPECT_EQ(HistogramText(q->ValueAt(5.0)), c.loaded5);
        EXPECT_EQ(HistogramText(q->ValueAt(10.0)), c.loaded10);
    }
}

TEST(HistogramParameterTest, StoredModeOutsideTwoToFourLoadsAsThree) {
    struct cCase {
        const char16_t* stored; // null: absent
        std::string loaded;
    };
    // Two ways lead to 3: text that gives no number falls back to the default of the read, and a
    // number such as 5, 0 or -2 is read but then fails the range check. The last row does not fit
    // 32 bits; only the final 3 is fixed for it. Points beyond the mode's count stand at 255, as
    // in mode 2.
    const cCase cases[] = {
        {u"2", "2 | 0 255 255 255 | 0 255 255 255"},           {u"4", "4 | 0 85 170 255 | 0 85 170 255"},
        {nullptr, "3 | 0 128 255 255 | 0 128 255 255"},        {u"", "3 | 0 128 255 255 | 0 128 255 255"},
        {u"5", "3 | 0 128 255 255 | 0 128 255 255"},           {u"0", "3 | 0 128 255 255 | 0 128 255 255"},
        {u"-2", "3 | 0 128 255 255 | 0 128 255 255"},          {u"four", "3 | 0 128 255 255 | 0 128 255 255"},
        {u"99999999999", "3 | 0 128 255 255 | 0 128 255 255"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.stored != nullptr ? Narrow(cWString(c.stored)) : std::string("(absent)"));
        for (bool notAnimated : {false, true}) {
            cConfigFile file;
            if (c.stored != nullptr) {
                file.SetString(kHistogramSection, cWString(u"Hmode"), cWString(c.stored));
            }
            cTestFilter filter;
            // No preset has these levels, so the row for "4" also shows that loading the mode
            // already held still resets the levels to 0 85 170 255.
            cParameterHistogram* p =
                AddHistogram(filter, HistogramOf(4, {9, 19, 29, 39}, {9, 19, 29, 39}), notAnimated);
            EXPECT_TRUE(p->Load(file, kHistogramSection, cWString(u"H")));
            EXPECT_EQ(HistogramText(p->Value()), c.loaded);
        }
    }
}

TEST(HistogramParameterTest, LoadingResetsTheLevelsToTheModeBeforeTheTracksComeBack) {
    cTestFilter filter;
    cParameterHistogram* p = AddHistogram(filter, HistogramOf(4, {9, 19, 29, 39}, {9, 19, 29, 39}), false);
    cConfigFile file;
    file.SetString(kHistogramSection, cWString(u"Hmode"), cWString(u"2"));
    // No key stored under the prefix: the tracks keep the preset that loading the mode wrote into them.
    p->Load(file, kHistogramSection, cWString(u"H"));
    EXPECT_EQ(HistogramText(p->Value()), "2 | 0 255 255 255 | 0 255 255 255");
    // Value alone would only show the held value; ValueAt works from the tracks, so this proves
    // that the preset reached them too.
    EXPECT_EQ(HistogramText(p->ValueAt(7.0)), "2 | 0 255 255 255 | 0 255 255 255");
}

TEST(HistogramParameterTest, LevelsReadFromTheTracksPassTheSettersAgainstTheValueHeld) {
    struct cCase {
        const char* name;
        int32_t mode;
        int32_t tracks[8];
        std::string refreshed;
    };
    // Tracks are applied in order, each level limited by its neighbours at that moment. In the
    // crossed row the held value is 0 85 170 255: level 1 asks for 200 and stops at 169, below the
    // old 170; level 2 then asks for 100 and stops at 170, above the new 169. In the last row
    // output 0 asks for 250 and stops at 127, then output 1 asks for 10 and stops at 128.
    const cCase cases[] = {
        {"level 1 held by level 2's old value",
         3,
         {0, 300, 255, 255, 0, 128, 255, 255},
         "3 | 0 254 255 255 | 0 128 255 255"},
        {"level 0 never below 0", 3, {-7, 128, 255, 255, 0, 128, 255, 255}, "3 | 0 128 255 255 | 0 128 255 255"},
        {"a crossed row is pulled apart", 4, {0, 200, 100, 255, 0, 85, 170, 255}, "4 | 0 169 170 255 | 0 85 170 255"},
        {"the last point may reach 255 but no more",
         2,
         {0, 400, 255, 255, 0, 255, 255, 255},
         "2 | 0 255 255 255 | 0 255 255 255"},
        {"outputs as inputs", 3, {0, 128, 255, 255, 250, 10, 300, 255}, "3 | 0 128 255 255 | 127 128 255 255"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cTestFilter filter;
        cHistogram start;
        // The preset of this mode is the held value that limits the levels read back.
        start.SetMode(c.mode);
        cParameterHistogram* p = AddHistogram(filter, start, false);
        cCallbackCounter counter;
        counter.Attach(*p);
        PutHistogramTracks(*p, c.tracks);
        EXPECT_EQ(HistogramText(p->ValueAt(0.0)), c.refreshed);
        // ValueAt applied the limits to a result of its own; the held value changes only with the
        // Refresh below.
        EXPECT_EQ(p->Value(), start);
        p->Refresh();
        EXPECT_EQ(HistogramText(p->Value()), c.refreshed);
        // The counter was attached before the tracks were written, so a count of one means that
        // neither those writes nor ValueAt reported a change. Refresh reports once for the eight
        // tracks together, even in the rows whose refreshed levels equal the start.
        EXPECT_EQ(counter.changes0, 1);
        EXPECT_EQ(counter.hooks, 1);
    }
}

TEST(HistogramParameterTest, RefreshesDuringTheTrackWritesDoNotMixOldAndNewLevels) {
    cTestFilter filter;
    cParameterHistogram* p = AddHistogram(filter, cHistogram(), false);
    GoTo(*p, 0.0);
    p->ToggleKey();
    // Stays in force to the end of the test, so it covers both SetValue and EvaluateAt. Were a
    // refresh let through after the first track write, it would read the new 10 next to seven old
    // levels.
    cRefreshOnKeyChange refreshing(*p);

    const cHistogram edited = HistogramOf(4, {10, 20, 30, 40}, {50, 60, 70, 80});
    p->SetValue(edited); // stores the key at frame 0 again
    EXPECT_EQ(HistogramText(p->Value()), HistogramText(edited));
    // Takes the levels from the tracks again, which shows that the key at frame 0 holds the eight
    // new levels and no old one.
    p->EvaluateAt(0.0, 0.0);
    EXPECT_EQ(HistogramText(p->Value()), HistogramText(edited));
}

TEST(HistogramParameterTest, PublishedImageExistsOnlyInsideTheChangeCallback) {
    cTestFilter filter;
    cParameterHistogram* p = AddHistogram(filter, cHistogram(), false);
    cRGBABlock image(4, 4);

    // Without a callback: nothing is called and nothing stays published.
    int32_t hooks = 0;
    p->SetValueHook([&] { ++hooks; });
    p->PublishImage(&image);
    EXPECT_EQ(p->PublishedImage(), nullptr);
    EXPECT_EQ(hooks, 0);

    std::vector<std::pair<int32_t, cRGBABlock*>> seen;
    // The pointer is recorded inside the callback because PublishImage clears it again before
    // returning.
    p->SetChangeCallback([&](int32_t argument) { seen.push_back({argument, p->PublishedImage()}); });
    p->PublishImage(&image);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, 0);
    EXPECT_EQ(seen[0].second, &image);
    EXPECT_EQ(p->PublishedImage(), nullptr);
    // Publishing an image leaves the value alone, so the value hook stays silent even when the
    // change callback runs.
    EXPECT_EQ(hooks, 0);
}

TEST(HistogramParameterTest, TheEditorCountsItsOwnChannelOrTheSelectorsChoice) {
    struct cCase {
        int32_t style;
        bool selector;
        int32_t selected;
        int32_t counted;
    };
    // Styles 25 to 29 give the channel as style - 25 and ignore the selector: style 26 counts
    // channel 1 although 3 is selected. Styles 0 and 30 lie outside that range and follow the
    // selector, where 5 and -1 are no channels and a missing selector counts none.
    const cCase cases[] = {
        {25, false, 0, 0}, {26, true, 3, kHistogramChannelRed},  {28, false, 0, kHistogramChannelBlue},
        {29, false, 0, 4}, {0, false, 0, kHistogramChannelNone}, {0, true, 3, kHistogramChannelBlue},
        {30, true, 1, 1},  {0, true, 5, kHistogramChannelNone},  {0, true, -1, kHistogramChannelNone},
    };
    for (const cCase& c : cases) {
        cTestFilter filter;
        cParameterHistogram* p = AddHistogram(filter, cHistogram(), false, c.style);
        auto* channel =
            new cParameterInteger(&filter, cWString(u"channel"), c.selected, true, 0, 0, cWString(), cWString());
        filter.AddParameter(channel);
        if (c.selector) {
            p->SetChannelSelector(channel);
        }
        EXPECT_EQ(p->CountedChannel(), c.counted) << "style " << c.style << ", selected " << c.selected;
        p->SetShowFlag(false);
        EXPECT_FALSE(p->ShowFlag());
    }
}

} // namespace
