/*
 * Checks the vector grid first as a plain value (indexing, copying, size limits, stored text) and
 * then as a parameter with one key track per element. Most checks build a grid with NumberedGrid,
 * pass it through the code and compare its Text form with an expected string. Filters given a
 * first id of 0 number the tracks themselves from 1, while the cKeyedFilter tests give explicit
 * ids such as 100 and expect them back. The frames matter in the key tests: the current time has
 * to be moved and the grid refreshed before an edit is placed there.
 */
#include "effects/params/parameter_array_vector.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "effects/keys/key_list.h"
#include "effects/params/internal/parameter_file_test_support.h"
#include "effects/params/internal/parameter_kind_test_support.h"
#include "effects/params/internal/parameter_test_support.h"
#include "foundation/config_file.h"
#include "foundation/internal/text_test_support.h"

namespace {

using nFilterStack::cArrayVector;
using nFilterStack::cArrayVectorElement;
using nFilterStack::cFilter;
using nFilterStack::cParameterArrayVector;
using nFilterStack::kCounterKindPoint;
using nFilterStack::kKeyStateAtKey;
using nFilterStack::kKeyStateNone;
using nFilterStack::kMostArrayVectorElements;
using nFilterStack::kParameterTypeArrayVector;
using nParameterTest::cCallbackCounter;
using nParameterTest::cKeyedFilter;
using nParameterTest::cTestFilter;
using nParameterTest::RoundTripFilter;

const cWString kGridSection(u"Filter0");

// A grid whose element (c, r) is (c + 10 r + offset, -(c + 10 r) - offset).
cArrayVector NumberedGrid(int32_t width, int32_t height, double offset) {
    // Every number is linear in the offset, so interpolating between two such grids gives the grid
    // of the interpolated offset. Element (2, 1) with offset 0.5 is (12.5, -12.5); element (0, 0)
    // with offset 0 has y = -0, which prints as "-0".
    cArrayVector grid(width, height);
    for (int32_t r = 0; r < height; ++r) {
        for (int32_t c = 0; c < width; ++c) {
            const double xy[2] = {c + 10.0 * r + offset, -(c + 10.0 * r) - offset};
            grid.Set(c, r, xy);
        }
    }
    return grid;
}

// "x y" of each element, row after row, "|" between rows; "WxH" first.
std::string Text(const cArrayVector& grid) {
    // Six significant digits hide the tiny rounding errors of interpolation, which operator==
    // would report. In the other direction the text is stricter, as it tells -0 from 0.
    std::string text = std::to_string(grid.Width()) + "x" + std::to_string(grid.Height());
    // A grid without columns prints its size alone, such as "0x4", with no row separators.
    for (int32_t r = 0; r < grid.Height() && grid.Width() > 0; ++r) {
        text += r == 0 ? ":" : "|";
        for (int32_t c = 0; c < grid.Width(); ++c) {
            char element[64];
            std::snprintf(element, sizeof element, "%s%g %g", c > 0 ? ", " : "", grid.Element(c, r)->x,
                          grid.Element(c, r)->y);
            text += element;
        }
    }
    return text;
}

// The default id 100 is for filters that keep the ids they are given. Tests of automatic numbering
// pass 0. The tests use the returned pointer only while the filter lives and do not delete it.
cParameterArrayVector* AddGrid(cFilter& filter, const cArrayVector& initial, bool notAnimated = false,
                               int32_t firstId = 100) {
    auto* grid =
        new cParameterArrayVector(&filter, cWString(u"Grid"), initial, notAnimated, firstId, 0, cWString(u"Motion"));
    filter.AddParameter(grid);
    return grid;
}

std::vector<std::string> TrackNames(cKeyList* keys) {
    std::vector<std::string> names;
    // An id of 0 marks the end of the key list, so an empty list gives no names. The names come in
    // the list's order, which lets the tests check the order of creation too.
    for (int32_t i = 0; keys->TrackIdAt(i) != 0; ++i) {
        names.push_back(keys->TrackName(keys->TrackIdAt(i)));
    }
    return names;
}

// ---- The grid value -----------------------------------------------------------------------------------------------

TEST(ArrayVectorTest, ElementsLieRowAfterRowAndCopiesAreDeep) {
    cArrayVector grid(3, 2);
    EXPECT_EQ(grid.Width(), 3);
    EXPECT_EQ(grid.Height(), 2);
    EXPECT_EQ(grid.Count(), 6);
    EXPECT_EQ(Text(grid), "3x2:0 0, 0 0, 0 0|0 0, 0 0, 0 0");
    const double xy[2] = {1.5, -2.0};
    // Column 2 of row 1 in a grid 3 wide is index 2 + 1 x 3 = 5, the last element. The next check
    // compares addresses, so both lookups must reach the same element and not just equal values.
    grid.Set(2, 1, xy);
    EXPECT_EQ(grid.At(5), grid.Element(2, 1));
    EXPECT_EQ(grid.At(5)->x, 1.5);
    // Outside the grid there is no element and nothing is set.
    for (auto [c, r] : std::vector<std::pair<int, int>>{{3, 0}, {0, 2}, {-1, 0}, {0, -1}}) {
        EXPECT_EQ(grid.Element(c, r), nullptr) << c << "," << r;
        // Without the column test, (3, 0) would write to index 3, the element (0, 1). The text
        // compared after the loop shows that no neighbour was hit.
        grid.Set(c, r, xy);
    }
    EXPECT_EQ(grid.At(6), nullptr);
    EXPECT_EQ(grid.At(-1), nullptr);
    EXPECT_EQ(Text(grid), "3x2:0 0, 0 0, 0 0|0 0, 0 0, 1.5 -2");

    // Copy and compare.
    cArrayVector copy(grid);
    EXPECT_TRUE(copy == grid);
    const double other[2] = {7.0, 7.0};
    copy.Set(0, 0, other);
    EXPECT_TRUE(copy != grid);
    // The write went to the copy, so the original still has its zero.
    EXPECT_EQ(grid.Element(0, 0)->x, 0.0);
    // Assignment takes the other size and keeps storage that is large enough.
    cArrayVector bigger(4, 4);
    // Sixteen elements are allocated and the assigned grid needs six, so the address must stay the
    // same after the assignment.
    const cArrayVectorElement* storage = bigger.At(0);
    bigger = grid;
    EXPECT_TRUE(bigger == grid);
    EXPECT_EQ(bigger.At(0), storage);
    // The same elements in another shape are another grid.
    EXPECT_TRUE(cArrayVector(2, 3) != cArrayVector(3, 2));
    // Neither grid has an element, so only the shape can tell them apart.
    EXPECT_TRUE(cArrayVector(0, 5) != cArrayVector(5, 0));
    // Counts below zero are taken as 0; a size beyond the limit gives an empty grid.
    EXPECT_EQ(cArrayVector(-2, 3).Count(), 0);
    // Each count is within the limit here; it is the product, 32768, that is too large.
    EXPECT_EQ(cArrayVector(kMostArrayVectorElements, 2).Count(), 0);
    // The product is 2^32, which would wrap to 0 in 32 bits and look like an allowed empty grid.
    EXPECT_EQ(cArrayVector(65536, 65536).Count(), 0);
    EXPECT_EQ(cArrayVector(128, 128).Count(), kMostArrayVectorElements);
    EXPECT_EQ(cArrayVector(kMostArrayVectorElements, 1).Count(), kMostArrayVectorElements);
    // 129 x 128 is 16512, one column more than the largest square grid.
    EXPECT_EQ(cArrayVector(129, 128).Count(), 0);
}

TEST(ArrayVectorTest, StoredRowsAreReadAsPairsOfNumbers) {
    struct cCase {
        const char* name;
        const char16_t* sizeX; // null: absent
        const char16_t* sizeY;
        std::vector<const char16_t*> rows; // null: the row's key is absent
        bool accepted;
        // In the form Text gives. For a refused size this is the starting grid, unchanged.
        std::string grid;
    };
    // The grid before loading is 2 x 1 holding (1, 2) and (3, 4).
    const cCase cases[] = {
        {"as saved",
         u"3",
         u"2",
         {u"1 2 3 4 5 6 ", u"-1 -2 0.5 0.25 1e3 0 "},
         true,
         "3x2:1 2, 3 4, 5 6|-1 -2, 0.5 0.25, 1000 0"},
        {"short row", u"3", u"1", {u"1 2 3"}, true, "3x1:1 2, 0 0, 0 0"},
        {"long row", u"1", u"1", {u"1 2 3 4 5 6"}, true, "1x1:1 2"},
        {"missing row", u"2", u"2", {u"1 2 3 4", nullptr}, true, "2x2:1 2, 3 4|0 0, 0 0"},
        {"size absent keeps the size", nullptr, nullptr, {u"9 8 7 6"}, true, "2x1:9 8, 7 6"},
        {"words", u"2", u"1", {u"a b 3 c"}, true, "2x1:0 0, 3 0"},
        {"two blanks", u"2", u"1", {u"1  2 3"}, true, "2x1:1 0, 2 3"},
        {"not finite", u"2", u"1", {u"nan 1 inf -inf"}, true, "2x1:0 1, 0 0"},
        {"empty grid", u"0", u"4", {}, true, "0x4"},
        {"negative width", u"-3", u"2", {u"1 2"}, false, "2x1:1 2, 3 4"},
        {"negative height", u"3", u"-1", {}, false, "2x1:1 2, 3 4"},
        {"too many elements", u"100000", u"100000", {}, false, "2x1:1 2, 3 4"},
        {"one count too large", u"16385", u"1", {}, false, "2x1:1 2, 3 4"},
        {"product beyond 32 bits", u"2147483647", u"2147483647", {}, false, "2x1:1 2, 3 4"},
    };
    // Some cases worked through: "1  2 3" splits into 1, an empty piece, 2 and 3, which gives (1,
    // 0) and (2, 3). In "a b 3 c" the words read as 0, which leaves (0, 0) and (3, 0). The size 0
    // x 4 is accepted because neither count is negative. 2147483647 is the largest 32-bit number,
    // so it reaches the size test undamaged and has to be refused there.
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cConfigFile file;
        // A null text writes no key at all, which is what makes Load fall back on the current
        // size; an empty text would be a different case.
        if (c.sizeX != nullptr) {
            file.SetString(kGridSection, cWString(u"G_size_x"), cWString(c.sizeX));
        }
        if (c.sizeY != nullptr) {
            file.SetString(kGridSection, cWString(u"G_size_y"), cWString(c.sizeY));
        }
        for (size_t r = 0; r < c.rows.size(); ++r) {
            if (c.rows[r] != nullptr) {
                file.SetString(kGridSection, cWString::Format(u"G_value_%d", int(r)), cWString(c.rows[r]));
            }
        }
        // The starting vectors are not zero, so a refused load that cleared or resized the grid
        // would show. The 2 x 1 shape is also what the case without stored sizes must keep.
        cArrayVector grid(2, 1);
        const double a[2] = {1.0, 2.0};
        const double b[2] = {3.0, 4.0};
        grid.Set(0, 0, a);
        grid.Set(1, 0, b);
        EXPECT_EQ(grid.Load(file, kGridSection, cWString(u"G")), c.accepted);
        EXPECT_EQ(Text(grid), c.grid);
    }
}

TEST(ArrayVectorTest, ThreeByTwoSavesItsSizeAndTwoRowsOfSixNumbers) {
    // The numbers have at most three digits, so "%g" stores them exactly and the reloaded grid can
    // be compared with ==.
    cArrayVector grid = NumberedGrid(3, 2, 0.5);
    cConfigFile file;
    EXPECT_TRUE(grid.Save(file, kGridSection, cWString(u"G")));
    EXPECT_EQ(Narrow(file.GetValue(kGridSection, cWString(u"G_size_x"))), "3");
    EXPECT_EQ(Narrow(file.GetValue(kGridSection, cWString(u"G_size_y"))), "2");
    EXPECT_EQ(Narrow(file.GetValue(kGridSection, cWString(u"G_value_0"))), "0.5 -0.5 1.5 -1.5 2.5 -2.5 ");
    EXPECT_EQ(Narrow(file.GetValue(kGridSection, cWString(u"G_value_1"))), "10.5 -10.5 11.5 -11.5 12.5 -12.5 ");
    // Rows are counted from 0, so a grid of height 2 ends at "_value_1".
    EXPECT_FALSE(file.HasKey(kGridSection, cWString(u"G_value_2")));
    // Starts as 0 x 0, so the size can only come from the file.
    cArrayVector back;
    EXPECT_TRUE(back.Load(file, kGridSection, cWString(u"G")));
    EXPECT_TRUE(back == grid);
}

// ---- The parameter ------------------------------------------------------------------------------------------------

TEST(ParameterArrayVectorTest, EveryElementHasAPointTrackNamedAfterItsColumnAndRow) {
    cKeyedFilter filter;
    cParameterArrayVector* grid = AddGrid(filter, NumberedGrid(3, 2, 0.0));
    EXPECT_EQ(grid->TypeCode(), kParameterTypeArrayVector);
    const cValueArray<int32_t> ids = grid->KeyTrackIds();
    const cValueArray<int32_t> kinds = grid->CounterKinds();
    ASSERT_EQ(ids.Count(), 6);
    for (int32_t i = 0; i < 6; ++i) {
        // The ids follow the element index, so element (0, 1) of this 3 x 2 grid has the id 103.
        EXPECT_EQ(ids[i], 100 + i);
        EXPECT_EQ(kinds[i], kCounterKindPoint);
        const cKeyTrack* track = filter.KeyList()->FindTrack(ids[i]);
        ASSERT_NE(track, nullptr);
        EXPECT_EQ(track->keyType, kKeyTypePoint);
        // A new track must already hold its element's vector, not zero, or the first read from the
        // tracks would lose the initial grid.
        EXPECT_EQ(track->currentValue.x, grid->Value().At(i)->x);
        EXPECT_EQ(track->currentValue.y, grid->Value().At(i)->y);
        EXPECT_EQ(track->currentValue.z, 0.0);
    }
    // The column comes first in the name and runs fastest: "Grid 01 00" is column 1 of row 0.
    EXPECT_EQ(TrackNames(filter.KeyList()), (std::vector<std::string>{"Grid 00 00", "Grid 01 00", "Grid 02 00",
                                                                      "Grid 00 01", "Grid 01 01", "Grid 02 01"}));

    // With automatic numbering the ids come from the point counter, one after another.
    cTestFilter numbered;
    cParameterArrayVector* second = AddGrid(numbered, cArrayVector(2, 1), false, 0);
    EXPECT_EQ(second->KeyTrackIds()[0], 1);
    EXPECT_EQ(second->KeyTrackIds()[1], 2);
    // Two elements used up the numbers 1 and 2, so the next point track of this filter must get 3.
    EXPECT_EQ(numbered.NextKeyId(kCounterKindPoint), 3);
}

// Keys at frames 1 and 10 holding the two grids, placed as the key button and an edit place them.
void KeyGridAt1And10(cTestFilter& filter, cParameterArrayVector& grid, const cArrayVector& first,
                     const cArrayVector& last) {
    filter.At(1.0);
    // The value is set before the key is toggled, so that the key holds the first grid. At frame
    // 10 no toggle is needed: the tracks already have a key, and an edit then stores one at the
    // current time. Toggling there as well could undo it.
    grid.SetValue(first);
    grid.ToggleKey();
    filter.At(10.0);
    grid.Refresh();
    grid.SetValue(last);
}

TEST(ParameterArrayVectorTest, ValueKeysCopiesAndStoredText) {
    struct cCase {
        const char* name;
        int32_t width;
        int32_t height;
        double setOffset;
        double frame1Offset;
        double frame10Offset;
        double frame5Offset;
        const char* savedRow0;
    };
    // Frame 5 lies 4/9 of the way from frame 1 to frame 10. The offsets there are 0 + 9 x 4/9 = 4,
    // then 100 - 90 x 4/9 = 60, and -9 + 9 x 4/9 = -5.
    const cCase cases[] = {
        {"motion grid", 3, 2, 1.0, 0.0, 9.0, 4.0, "9 -9 10 -10 11 -11 "},
        {"one element", 1, 1, -2.5, 100.0, 10.0, 60.0, "10 -10 "},
        {"one column", 1, 3, 0.25, -9.0, 0.0, -5.0, "0 -0 "},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cTestFilter filter;
        cParameterArrayVector* grid = AddGrid(filter, cArrayVector(c.width, c.height), false, 0);
        cKeyList* keys = filter.KeyList();

        // Default: zero vectors, a zero step value of the same size.
        EXPECT_EQ(Text(grid->Value()), Text(cArrayVector(c.width, c.height)));
        EXPECT_EQ(Text(grid->StepValue()), Text(cArrayVector(c.width, c.height)));
        EXPECT_EQ(grid->KeyState(), kKeyStateNone);

        // Set: every track's current value follows; no key.
        grid->SetValue(NumberedGrid(c.width, c.height, c.setOffset));
        EXPECT_EQ(Text(grid->Value()), Text(NumberedGrid(c.width, c.height, c.setOffset)));
        const cValueArray<int32_t> ids = grid->KeyTrackIds();
        for (int32_t i = 0; i < ids.Count(); ++i) {
            // Without any key, setting a value changes only what the track currently holds. An
            // edit must not start an animation by itself.
            EXPECT_EQ(keys->KeyCount(ids[i]), 0);
            cKeyArgs current;
            ASSERT_NE(keys->GetTrackValue(ids[i], &current), 0);
            EXPECT_EQ(current.d[0], grid->Value().At(i)->x);
            EXPECT_EQ(current.d[1], grid->Value().At(i)->y);
        }

        // Keys at frames 1 and 10 on every track; the grid between them.
        const cArrayVector first = NumberedGrid(c.width, c.height, c.frame1Offset);
        const cArrayVector last = NumberedGrid(c.width, c.height, c.frame10Offset);
        const cArrayVector middle = NumberedGrid(c.width, c.height, c.frame5Offset);
        KeyGridAt1And10(filter, *grid, first, last);
        EXPECT_EQ(grid->KeyState(), kKeyStateAtKey);
        for (int32_t i = 0; i < ids.Count(); ++i) {
            // Each track is counted on its own, because a key missing on one element would leave
            // that vector still while the others move.
            EXPECT_EQ(keys->KeyCount(ids[i]), 2) << i;
        }
        EXPECT_EQ(Text(grid->ValueAt(5.0)), Text(middle));
        EXPECT_EQ(Text(grid->ValueAt(1.0)), Text(first));
        // Reading the grid at other times must not disturb the current value, which is still that
        // of frame 10.
        EXPECT_EQ(Text(grid->Value()), Text(last));
        // EvaluateAt overwrites the value with the one at frame 5, so the snapshot has to be taken
        // first; restoring with the same two numbers brings frame 10 back.
        grid->SnapshotValue(1, 10);
        grid->EvaluateAt(5.0, 5.0);
        EXPECT_EQ(Text(grid->Value()), Text(middle));
        grid->RestoreValue(1, 10);
        EXPECT_EQ(Text(grid->Value()), Text(last));

        // Copy and compare: the value is a deep copy.
        cArrayVector copy = grid->Value();
        EXPECT_TRUE(copy == grid->Value());
        // 0.125 occurs in none of the grids of this test, so the changed copy is sure to differ.
        const double moved[2] = {0.125, 0.125};
        copy.Set(0, 0, moved);
        EXPECT_TRUE(copy != grid->Value());
        EXPECT_EQ(Text(grid->Value()), Text(last));

        // Save and load through a file's text, into a grid of another size.
        cTestFilter loaded;
        // The target starts with 25 elements and tracks, so loading has to remove the surplus as
        // well as fill in the vectors.
        cParameterArrayVector* back = AddGrid(loaded, cArrayVector(5, 5), false, 0);
        cConfigFile stored;
        ASSERT_TRUE(RoundTripFilter(filter, loaded, stored, kGridSection));
        // The stored row is the grid of frame 10, the current value at the time of saving. In the
        // one-column case its first element prints as "0 -0".
        EXPECT_EQ(Narrow(stored.GetValue(kGridSection, cWString(u"Param_0__value_0"))), c.savedRow0);
        EXPECT_EQ(Text(back->Value()), Text(last));
        // One id per loaded element; none of the 25 old ones may remain.
        ASSERT_EQ(back->KeyTrackIds().Count(), c.width * c.height);
        EXPECT_EQ(back->KeyCount(), 2);
        EXPECT_EQ(Text(back->ValueAt(5.0)), Text(middle));
        EXPECT_EQ(Text(back->ValueAt(1.0)), Text(first));
    }
}

// Each element's track write is reported on its own, and a refresh it causes reads the tracks still to be written as
// they were: the writes that follow still carry the new grid, and so does the key.
TEST(ParameterArrayVectorTest, RefreshesDuringTheTrackWritesKeepTheNewGrid) {
    cTestFilter filter;
    cParameterArrayVector* grid = AddGrid(filter, NumberedGrid(3, 2, 0.0), false, 0);
    filter.At(0.0);
    grid->ToggleKey();
    // Must stay alive across SetValue, since it makes the grid refresh whenever a key change is
    // reported.
    nParameterTest::cRefreshOnKeyChange refreshing(*grid);

    // After the first of six track writes, the refresh reads five tracks that still hold the old
    // vectors. If the remaining writes took their numbers from the refreshed value, they would
    // store the old grid again.
    grid->SetValue(NumberedGrid(3, 2, 5.0)); // stores the key at frame 0 again
    EXPECT_EQ(Text(grid->Value()), Text(NumberedGrid(3, 2, 5.0)));
    // Evaluating reads the tracks again, so this checks the stored keys and not just the value
    // kept in the parameter.
    grid->EvaluateAt(0.0, 0.0);
    EXPECT_EQ(Text(grid->Value()), Text(NumberedGrid(3, 2, 5.0)));
}

TEST(ParameterArrayVectorTest, LoadingAnotherSizeMakesTheTracksAgainFromTheFirstId) {
    cKeyedFilter source;
    // The id 40 differs from the 100 used below, which shows that loading keeps the target's own
    // numbering and does not take over the saved one.
    cParameterArrayVector* saved = AddGrid(source, NumberedGrid(2, 2, 1.0), false, 40);
    cConfigFile file;
    saved->Save(file, kGridSection, cWString(u"G"));

    cKeyedFilter filter;
    cParameterArrayVector* grid = AddGrid(filter, NumberedGrid(3, 1, 0.0), false, 100);
    cCallbackCounter counter;
    counter.Attach(*grid);
    EXPECT_TRUE(grid->Load(file, kGridSection, cWString(u"G")));
    EXPECT_EQ(Text(grid->Value()), Text(NumberedGrid(2, 2, 1.0)));
    const cValueArray<int32_t> ids = grid->KeyTrackIds();
    ASSERT_EQ(ids.Count(), 4);
    for (int32_t i = 0; i < 4; ++i) {
        // The old grid had the ids 100 to 102; the fourth element adds 103.
        EXPECT_EQ(ids[i], 100 + i);
        EXPECT_EQ(grid->CounterKinds()[i], kCounterKindPoint);
    }
    // "Grid 02 00" belonged to the 3 x 1 grid and must be gone.
    EXPECT_EQ(TrackNames(filter.KeyList()),
              (std::vector<std::string>{"Grid 00 00", "Grid 01 00", "Grid 00 01", "Grid 01 01"}));
    EXPECT_GE(counter.changes0, 1);

    // A refused stored size keeps the grid, its tracks and their keys.
    filter.KeyList()->SetTime(3.0, true);
    // Places a key first, so that a refused load has something to lose.
    grid->ToggleKey();
    cConfigFile broken;
    // Only the width is stored; the height falls back on the current 2. The negative width alone
    // is enough for a refusal.
    broken.SetString(kGridSection, cWString(u"G_size_x"), cWString(u"-4"));
    EXPECT_FALSE(grid->Load(broken, kGridSection, cWString(u"G")));
    EXPECT_EQ(Text(grid->Value()), Text(NumberedGrid(2, 2, 1.0)));
    EXPECT_EQ(grid->KeyTrackIds().Count(), 4);
    EXPECT_EQ(grid->KeyCount(), 1);
}

TEST(ParameterArrayVectorTest, ResizeMakesAZeroGridWithNewTracksWithoutKeys) {
    cKeyedFilter filter;
    cParameterArrayVector* grid = AddGrid(filter, NumberedGrid(2, 2, 1.0), false, 100);
    filter.KeyList()->SetTime(4.0, true);
    // The key at frame 4 is there to show that resizing drops the old keys along with their
    // tracks.
    grid->ToggleKey();
    ASSERT_EQ(grid->KeyCount(), 1);
    cCallbackCounter counter;
    counter.Attach(*grid);

    grid->Resize(3, 1);
    EXPECT_EQ(Text(grid->Value()), "3x1:0 0, 0 0, 0 0");
    EXPECT_EQ(Text(grid->StepValue()), "3x1:0 0, 0 0, 0 0");
    EXPECT_EQ(grid->KeyCount(), 0);
    EXPECT_EQ(grid->KeyState(), kKeyStateNone);
    EXPECT_EQ(TrackNames(filter.KeyList()), (std::vector<std::string>{"Grid 00 00", "Grid 01 00", "Grid 02 00"}));
    ASSERT_EQ(grid->KeyTrackIds().Count(), 3);
    // The id 102 belonged to element (0, 1) of the 2 x 2 grid and now belongs to (2, 0), so a key
    // surviving on it would move the wrong vector.
    EXPECT_EQ(grid->KeyTrackIds()[2], 102);
    EXPECT_GE(counter.changes0, 1);
    EXPECT_GE(counter.hooks, 1);

    // Sizes that cannot be made change nothing.
    for (auto [w, h] : std::vector<std::pair<int32_t, int32_t>>{{-1, 2}, {2, -1}, {129, 128}, {70000, 70000}}) {
        // A refused size has to be noticed before any track is removed; otherwise the ids would
        // already be gone.
        grid->Resize(w, h);
        EXPECT_EQ(Text(grid->Value()), "3x1:0 0, 0 0, 0 0") << w << "x" << h;
        EXPECT_EQ(grid->KeyTrackIds().Count(), 3);
    }
    // An empty grid has no track; growing it again numbers from the first id it had, not from 0 into the ids of
    // the filter's other parameters.
    grid->Resize(0, 0);
    EXPECT_EQ(grid->KeyTrackIds().Count(), 0);
    EXPECT_EQ(filter.KeyList()->TrackIdAt(0), 0);
    grid->Resize(2, 1);
    ASSERT_EQ(grid->KeyTrackIds().Count(), 2);
    EXPECT_EQ(grid->KeyTrackIds()[0], 100);
    EXPECT_EQ(grid->KeyTrackIds()[1], 101);
    EXPECT_EQ(TrackNames(filter.KeyList()), (std::vector<std::string>{"Grid 00 00", "Grid 01 00"}));

    // The largest grid allowed, every element with its track.
    cConfigFile largest;
    cArrayVector(128, 128).Save(largest, kGridSection, cWString(u"L"));
    EXPECT_TRUE(grid->Load(largest, kGridSection, cWString(u"L")));
    EXPECT_EQ(grid->KeyTrackIds().Count(), kMostArrayVectorElements);
    // The last id is 100 + 16384 - 1 = 16483. Column and row 127 need three digits, which the
    // two-digit format lets through.
    EXPECT_STREQ(filter.KeyList()->TrackName(100 + kMostArrayVectorElements - 1), "Grid 127 127");

    // The same after loading an empty grid.
    cConfigFile empty;
    cArrayVector(0, 0).Save(empty, kGridSection, cWString(u"E"));
    // The first id has to survive a load that leaves no element to carry it, just as it survives
    // Resize(0, 0).
    EXPECT_TRUE(grid->Load(empty, kGridSection, cWString(u"E")));
    EXPECT_EQ(grid->KeyTrackIds().Count(), 0);
    grid->Resize(1, 1);
    EXPECT_EQ(grid->KeyTrackIds()[0], 100);
}

TEST(ParameterArrayVectorTest, ZeroKeyReplacesTheKeysAtTheCurrentTime) {
    cTestFilter filter;
    cParameterArrayVector* grid = AddGrid(filter, cArrayVector(2, 1), false, 0);
    // Leaves the current time at frame 10, where both tracks have a key.
    KeyGridAt1And10(filter, *grid, NumberedGrid(2, 1, 0.0), NumberedGrid(2, 1, 9.0));
    cCallbackCounter counter;
    counter.Attach(*grid);

    // At frame 10, which has keys: they become zero vectors, the keys at frame 1 stay.
    grid->StoreZeroKey();
    EXPECT_EQ(Text(grid->Value()), "2x1:0 0, 0 0");
    EXPECT_EQ(grid->KeyState(), kKeyStateAtKey);
    // One report for the whole grid, although two tracks were written.
    EXPECT_EQ(counter.changes1, 1);
    const cValueArray<int32_t> ids = grid->KeyTrackIds();
    for (int32_t i = 0; i < ids.Count(); ++i) {
        // Still two keys per track: the one at frame 10 was replaced, not joined by another.
        EXPECT_EQ(filter.KeyList()->KeyCount(ids[i]), 2);
    }
    EXPECT_EQ(Text(grid->ValueAt(10.0)), "2x1:0 0, 0 0");
    EXPECT_EQ(Text(grid->ValueAt(1.0)), Text(NumberedGrid(2, 1, 0.0)));
    // Frame 5.5 is halfway between the keys, so element 1 goes from (1, -1) to (0, 0) through
    // (0.5, -0.5). This also shows that frame 1 kept its vectors.
    EXPECT_EQ(Text(grid->ValueAt(5.5)), "2x1:0 0, 0.5 -0.5");

    // At a time without keys it adds them.
    filter.At(20.0);
    // Brings the grid to frame 20, which lies after both keys, before the zero key is stored
    // there.
    grid->Refresh();
    grid->StoreZeroKey();
    EXPECT_EQ(grid->KeyCount(), 3);

    // A grid that is not animated gets no key and keeps its vectors.
    cTestFilter still;
    cParameterArrayVector* fixed = AddGrid(still, NumberedGrid(2, 1, 3.0), true);
    fixed->StoreZeroKey();
    EXPECT_EQ(Text(fixed->Value()), Text(NumberedGrid(2, 1, 3.0)));
    EXPECT_EQ(still.KeyList()->TrackIdAt(0), 0);
}

TEST(ParameterArrayVectorTest, SizeCallbackHearsTheTwoNumbers) {
    cTestFilter filter;
    cParameterArrayVector* grid = AddGrid(filter, cArrayVector(20, 15), false, 0);
    grid->CallSizeCallback(4, 4); // none installed yet: nothing happens
    std::vector<std::pair<int32_t, int32_t>> heard;
    grid->SetSizeCallback([&](int32_t a, int32_t b) {
        heard.emplace_back(a, b);
        // Resizing from inside the callback is the expected use, so the grid has to cope with its
        // tracks being rebuilt during the call.
        grid->Resize(a, b);
    });
    grid->CallSizeCallback(4, 6);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], std::make_pair(4, 6));
    EXPECT_EQ(grid->Value().Width(), 4);
    EXPECT_EQ(grid->Value().Height(), 6);
    // 4 x 6 elements replace the 300 of the 20 x 15 grid, and numbering starts again from the
    // grid's own first id, 1.
    EXPECT_EQ(grid->KeyTrackIds().Count(), 24);
    EXPECT_EQ(grid->KeyTrackIds()[0], 1);
}

TEST(ParameterArrayVectorTest, UnanimatedGridHasNoTracksAndTellsItsListeners) {
    cTestFilter filter;
    // The 7 is an id the grid merely holds. No track is made for it, and it must still be there
    // after the load and the resize below.
    cParameterArrayVector* grid = AddGrid(filter, NumberedGrid(2, 1, 0.0), true, 7);
    cCallbackCounter counter;
    counter.Attach(*grid);
    EXPECT_EQ(filter.KeyList()->TrackIdAt(0), 0);

    grid->SetValue(NumberedGrid(2, 1, 5.0));
    EXPECT_EQ(Text(grid->Value()), Text(NumberedGrid(2, 1, 5.0)));
    // Its NotifyValueChanged, then SetValue's own report whether animated or not.
    EXPECT_EQ(counter.changes0, 2);
    EXPECT_EQ(counter.hooks, 2);
    // There is no track to put a key on, so the button has no effect, and the refresh and
    // evaluation that follow must leave the vectors alone.
    EXPECT_EQ(grid->ToggleKey(), kKeyStateNone);
    filter.At(3.0);
    grid->Refresh();
    grid->EvaluateAt(3.0, 3.0);
    EXPECT_EQ(Text(grid->ValueAt(3.0)), Text(NumberedGrid(2, 1, 5.0)));

    // Loading another size and resizing make no tracks either.
    cConfigFile file;
    NumberedGrid(3, 1, 1.0).Save(file, kGridSection, cWString(u"G"));
    EXPECT_TRUE(grid->Load(file, kGridSection, cWString(u"G")));
    EXPECT_EQ(Text(grid->Value()), Text(NumberedGrid(3, 1, 1.0)));
    grid->Resize(2, 2);
    EXPECT_EQ(filter.KeyList()->TrackIdAt(0), 0);
    // The ids are numbered again from 7 even though no track exists for them.
    EXPECT_EQ(grid->KeyTrackIds()[0], 7);

    grid->SetValueNoKey(NumberedGrid(2, 2, 1.0));
    // Exactly one entry: SetValue, Load and Resize above did not report an edit to the filter, but
    // SetValueNoKey does.
    ASSERT_EQ(filter.edited.size(), 1u);
    EXPECT_EQ(filter.edited[0], grid);
}

} // namespace
