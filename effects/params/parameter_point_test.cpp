/*
 * Exercises the point and grid parameters on a test filter with a real key list. Most tests build
 * a parameter, move the filter's time, set or key values and compare the outcome as text, which
 * covers position and mode in one check. The filter's At alone does not update a parameter, so the
 * tests call Refresh before they read a value or key state at a new time. Loading and saving run
 * through an in-memory cConfigFile, often for both animated and not animated parameters.
 */
#include "effects/params/parameter_point.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "effects/keys/key_list.h"
#include "effects/params/internal/parameter_kind_test_support.h"
#include "foundation/config_file.h"
#include "foundation/internal/text_test_support.h"

namespace {

using nFilterStack::cParameterPoint2;
using nFilterStack::cParameterPoint3;
using nFilterStack::cParameterPointGrid3;
using nFilterStack::cPathPoint2D;
using nFilterStack::cPathPoint3D;
using nFilterStack::kCounterKindPoint;
using nFilterStack::kKeyStateAnimated;
using nFilterStack::kKeyStateAtKey;
using nFilterStack::kKeyStateNone;
using nFilterStack::kSharedTrackPoint;
using nFilterStack::SharedTrackId;
using nParameterTest::cCallbackCounter;
using nParameterTest::cTestFilter;

const cWString kPointSection(u"Points");

// Puts the mode behind an "m", so that a wrong mode fails the same comparison as a wrong position.
// %g keeps six significant digits, which hides the tiny rounding errors of interpolation: a
// computed 40 still reads "40".
std::string PointText(const cPathPoint2D& p) {
    char text[96];
    std::snprintf(text, sizeof text, "%g %g m%d", p.x, p.y, p.interpolation);
    return text;
}

std::string PointText(const cPathPoint3D& p) {
    char text[128];
    std::snprintf(text, sizeof text, "%g %g %g m%d", p.x, p.y, p.z, p.interpolation);
    return text;
}

// Joins the points with "|" in the order of Point. A grid has no mode, so none is printed.
std::string PointText(const cPointGrid3D& g) {
    std::string text;
    for (int32_t i = 0; i < cPointGrid3D::kPointCount; ++i) {
        char point[96];
        std::snprintf(point, sizeof point, "%g %g %g", g.Point(i).x, g.Point(i).y, g.Point(i).z);
        text += (i > 0 ? "|" : "") + std::string(point);
    }
    return text;
}

cPointGrid3D GridAround(double base) {
    cPointGrid3D grid;
    for (int32_t i = 0; i < cPointGrid3D::kPointCount; ++i) {
        grid.Point(i) = cVector3{base + i, base + 10 * i, base - i};
    }
    return grid;
}

// Passes 0 as the track number, so the filter assigns the next free one. The parameter is handed
// to the filter and the tests never delete it themselves.
cParameterPoint2* MakePoint2(cTestFilter& filter, const cPathPoint2D& point, bool notAnimated = false) {
    auto* p = new cParameterPoint2(&filter, cWString(u"centre"), point, notAnimated, 0, 0, cWString(u"Centre"));
    filter.AddParameter(p);
    return p;
}

cParameterPoint3* MakePoint3(cTestFilter& filter, const cPathPoint3D& point, bool notAnimated = false) {
    auto* p = new cParameterPoint3(&filter, cWString(u"light"), point, notAnimated, 0, 0, cWString(u"Light"));
    filter.AddParameter(p);
    return p;
}

cParameterPointGrid3* MakeGrid(cTestFilter& filter, const cPointGrid3D& grid, bool notAnimated = false) {
    auto* p = new cParameterPointGrid3(&filter, cWString(u"grid"), grid, notAnimated, 0, cWString(u"Grid"));
    filter.AddParameter(p);
    return p;
}

// Every stored key of a section as "key=value" lines.
std::string StoredPointKeys(cConfigFile& file) {
    // Keeps the order in which the file lists its keys, so two sections compare equal only if
    // keys, values and order all agree.
    std::string text;
    file.EnumerateKeys(
        kPointSection,
        [](const cWString&, const cWString& key, const cWString& value, void* data) {
            *static_cast<std::string*>(data) += Narrow(key) + "=" + Narrow(value) + "\n";
            // Zero lets the enumeration go on to the next key.
            return 0;
        },
        &text);
    return text;
}

// ---- Track ids -----------------------------------------------------------------------------------------------------

TEST(ParameterPointTest, PointTracksTakeTheSharedIdOfTheirNumber) {
    struct cCase {
        int32_t n;
        int32_t id;
    };
    // The ids go down by 256 for each number: -65557 - 256 = -65813 for 1, and -65557 - 512 =
    // -66069 for 2.
    const cCase cases[] = {{0, -65557}, {1, -65813}, {2, -66069}, {255, -65557 - 255 * 256}};
    for (const cCase& c : cases) {
        EXPECT_EQ(SharedTrackId(kSharedTrackPoint, c.n), c.id) << c.n;
    }

    // The 2D and 3D points and the grid points draw from one counter: the grid's five tracks keep their numbers.
    cTestFilter filter;
    // Looks at the next number without using it up: the first point made below still receives it.
    const int32_t first = filter.NextKeyId(kCounterKindPoint);
    cParameterPoint2* centre = MakePoint2(filter, {1, 2, 0});
    cParameterPointGrid3* grid = MakeGrid(filter, GridAround(0));
    cParameterPoint3* light = MakePoint3(filter, {4, 5, 6, 2});
    EXPECT_EQ(centre->KeyTrackIds()[0], -65557 - 256 * first);
    EXPECT_EQ(centre->CounterKinds()[0], kCounterKindPoint);
    const cValueArray<int32_t> gridIds = grid->KeyTrackIds();
    ASSERT_EQ(gridIds.Count(), 5);
    const char* names[5] = {"Center", "Handle 1", "Handle 2", "Handle 3", "Handle 4"};
    for (int32_t i = 0; i < 5; ++i) {
        // Grid tracks use the plain number as their id, unlike the path points, whose ids are
        // converted to shared ones.
        EXPECT_EQ(gridIds[i], first + 1 + i);
        const cKeyTrack* track = filter.KeyList()->FindTrack(gridIds[i]);
        ASSERT_NE(track, nullptr) << i;
        EXPECT_STREQ(track->name, names[i]);
        EXPECT_EQ(track->keyType, kKeyTypePoint);
        // The tracks hold the default points from the start, before anyone sets a value.
        EXPECT_EQ(track->currentValue.x, grid->Value().Point(i).x);
        EXPECT_EQ(track->currentValue.z, grid->Value().Point(i).z);
    }
    // One number went to the 2D point and five to the grid, so the 3D point gets first + 6.
    EXPECT_EQ(light->KeyTrackIds()[0], SharedTrackId(kSharedTrackPoint, first + 6));

    struct cTrackCase {
        nFilterStack::cParameter* parameter;
        const char* name;
        double x, y, z;
        uint32_t mode;
    };
    // The 2D point appears in its track with 0 as z. The modes 0 and 2 show that the default
    // point's mode reaches the track too.
    const cTrackCase tracks[] = {{centre, "centre", 1, 2, 0, 0}, {light, "light", 4, 5, 6, 2}};
    for (const cTrackCase& c : tracks) {
        SCOPED_TRACE(c.name);
        const int32_t id = c.parameter->KeyTrackIds()[0];
        const cKeyTrack* track = filter.KeyList()->FindTrack(id);
        ASSERT_NE(track, nullptr);
        EXPECT_STREQ(track->name, c.name);
        EXPECT_EQ(track->keyType, kKeyTypePoint);
        EXPECT_EQ(track->currentValue.x, c.x);
        EXPECT_EQ(track->currentValue.y, c.y);
        EXPECT_EQ(track->currentValue.z, c.z);
        EXPECT_EQ(filter.KeyList()->GetInterpolation(id), c.mode);
    }

    // A point that is not animated has no track; one destroyed takes its track along.
    cTestFilter other;
    cParameterPoint2* still = MakePoint2(other, {1, 1, 0}, true);
    // Zero stands for no track, here and in the key list checked next.
    EXPECT_EQ(still->KeyTrackIds()[0], 0);
    EXPECT_EQ(other.KeyList()->TrackIdAt(0), 0);
}

// ---- The 2D point --------------------------------------------------------------------------------------------------

TEST(ParameterPointTest, APoint2HoldsSetsKeysCopiesAndCompares) {
    cTestFilter filter;
    cParameterPoint2* point = MakePoint2(filter, {10, 20, 0});
    // Attached after construction, so the counts below start with the first SetValue.
    cCallbackCounter counter;
    counter.Attach(*point);

    // Default.
    EXPECT_EQ(point->TypeCode(), nFilterStack::kParameterTypePoint2);
    EXPECT_TRUE(point->UnitText().IsEmpty());
    EXPECT_EQ(PointText(point->Value()), "10 20 m0");
    EXPECT_EQ(PointText(point->StepValue()), "0 0 m0");
    EXPECT_FALSE(point->LockX() || point->LockY());

    // Set: without keys the track's current value follows, no key is made; the listeners hear of it.
    point->SetValue({30, 40, 2});
    EXPECT_EQ(PointText(point->Value()), "30 40 m2");
    EXPECT_EQ(point->KeyCount(), 0);
    EXPECT_GE(counter.changes0, 1);
    EXPECT_GE(counter.hooks, 1);
    const cKeyTrack* track = filter.KeyList()->FindTrack(point->KeyTrackIds()[0]);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->currentValue.x, 30);
    EXPECT_EQ(track->currentValue.z, 0);

    // Keys at frames 1 and 10; the position at frame 5 lies between them.
    filter.At(1.0);
    // There are no keys yet, so this changes the value only; the toggle that follows makes the
    // first key.
    point->SetValue({0, 0, 0});
    EXPECT_EQ(point->ToggleKey(), kKeyStateAtKey);
    filter.At(10.0);
    // Moving the filter's time leaves the parameter as it was. The refresh finds that the track
    // has keys but none at frame 10, hence the animated state.
    point->Refresh();
    EXPECT_EQ(point->KeyState(), kKeyStateAnimated);
    point->SetValue({90, 180, 0}); // with keys, the edit stores one at frame 10
    EXPECT_EQ(point->KeyState(), kKeyStateAtKey);
    EXPECT_EQ(point->KeyCount(), 2);
    // One for each key stored: by the toggle at frame 1 and by the edit at frame 10.
    EXPECT_EQ(counter.changes1, 2);
    // Frame 5 is 4/9 of the way from 1 to 10, so x is 90 * 4/9 = 40 and y is 180 * 4/9 = 80.
    EXPECT_EQ(PointText(point->ValueAt(5.0)), "40 80 m0");
    // ValueAt answers for another time without touching the current value; EvaluateAt below does
    // change it.
    EXPECT_EQ(PointText(point->Value()), "90 180 m0");
    point->EvaluateAt(5.0, 5.0);
    EXPECT_EQ(PointText(point->Value()), "40 80 m0");
    filter.At(1.0);
    point->Refresh();
    EXPECT_EQ(PointText(point->Value()), "0 0 m0");

    // Copy and compare.
    cPathPoint2D copy = point->Value();
    copy.x = -1;
    EXPECT_FALSE(copy == point->Value());
    cParameterPoint2* other = MakePoint2(filter, {5, 5, 1});
    EXPECT_FALSE(other->Value() == point->Value());
    other->SetValueNoKey(point->Value());
    EXPECT_TRUE(other->Value() == point->Value());
    // The single entry belongs to SetValueNoKey. None of the SetValue calls before it added one.
    ASSERT_EQ(filter.edited.size(), 1u);
    EXPECT_EQ(filter.edited[0], other);
}

// The interpolation mode of the value is the mode of the key the value is stored in.
TEST(ParameterPointTest, TheModeTravelsWithTheKey) {
    cTestFilter filter;
    cParameterPoint3* point = MakePoint3(filter, {0, 0, 0, 0});
    const int32_t id = point->KeyTrackIds()[0];
    filter.At(0.0);
    // There is no key yet, so the mode waits in the track until the toggle stores it with the
    // first key.
    point->SetValue({1, 2, 3, 2});
    point->ToggleKey();
    filter.At(8.0);
    point->Refresh();
    // The track has a key by now, so this edit adds a second one at frame 8 with a mode of its
    // own, leaving the first key's mode alone.
    point->SetValue({9, 8, 7, 1});
    EXPECT_EQ(filter.KeyList()->KeyCount(id), 2);
    EXPECT_EQ(filter.KeyList()->KeyInterpolation(id, 0), 2u);
    EXPECT_EQ(filter.KeyList()->KeyInterpolation(id, 1), 1u);
    // Going back and forth has to bring back each key's mode along with its position.
    filter.At(0.0);
    point->Refresh();
    EXPECT_EQ(PointText(point->Value()), "1 2 3 m2");
    filter.At(8.0);
    point->Refresh();
    EXPECT_EQ(PointText(point->Value()), "9 8 7 m1");
}

TEST(ParameterPointTest, APoint3HoldsSetsKeysCopiesAndCompares) {
    cTestFilter filter;
    cParameterPoint3* point = MakePoint3(filter, {1, 2, 3, 0});
    EXPECT_EQ(point->TypeCode(), nFilterStack::kParameterTypePoint3);
    EXPECT_EQ(PointText(point->Value()), "1 2 3 m0");
    EXPECT_EQ(PointText(point->StepValue()), "0 0 0 m0");

    filter.At(1.0);
    point->SetValue({0, 0, 0, 0});
    point->ToggleKey();
    filter.At(10.0);
    point->Refresh();
    point->SetValue({9, 90, -900, 0});
    EXPECT_EQ(point->KeyCount(), 2);
    // Again 4/9 of the way: 9, 90 and -900 give 4, 40 and -400.
    EXPECT_EQ(PointText(point->ValueAt(5.0)), "4 40 -400 m0");
    point->EvaluateAt(5.0, 5.0);
    EXPECT_EQ(PointText(point->Value()), "4 40 -400 m0");

    // Not animated, so the value is compared without any track behind it.
    cParameterPoint3* other = MakePoint3(filter, {0, 0, 0, 0}, true);
    other->SetValue(point->Value());
    EXPECT_TRUE(other->Value() == point->Value());
    // The position is the same but the mode differs, and the mode counts in the comparison.
    EXPECT_FALSE(other->Value() == (cPathPoint3D{4, 40, -400, 1}));
}

TEST(ParameterPointTest, LocksKeepCoordinatesOnlyAgainstWritesFromOutside) {
    cTestFilter filter;
    cParameterPoint2* point = MakePoint2(filter, {100, 50, 0});
    // x has to stay at 100 through both setters, while y and the mode follow each new value.
    point->SetLockX(true);
    point->SetValue({5, 7, 2});
    EXPECT_EQ(PointText(point->Value()), "100 7 m2");
    point->SetValueNoKey({6, 8, 1});
    EXPECT_EQ(PointText(point->Value()), "100 8 m1");

    // Reading the track overwrites every coordinate.
    {
        // Writes straight into the key list, past the parameter and its locks. gAutoKey is a
        // global, so it is switched off for this one write and put back at once.
        const int32_t saved = gAutoKey;
        gAutoKey = 0;
        filter.KeyList()->SetTrackValue(point->KeyTrackIds()[0], cKeyArgs::Point(-3, -4, 0));
        gAutoKey = saved;
    }
    point->Refresh();
    // x is -3 although it is locked. The mode is still 1 because SetValueNoKey had passed it on to
    // the track and the direct write carries a position only.
    EXPECT_EQ(PointText(point->Value()), "-3 -4 m1");

    cParameterPoint3* light = MakePoint3(filter, {1, 2, 3, 0});
    light->SetLockY(true);
    // Two axes locked at once: x takes the 7 while y and z keep 2 and 3.
    light->SetLockZ(true);
    light->SetValue({7, 8, 9, 0});
    EXPECT_EQ(PointText(light->Value()), "7 2 3 m0");
}

TEST(ParameterPointTest, LoadAppliesTheStoredValueUnderTheLocksHeldThenReadsTheLocks) {
    struct cCase {
        const char* name;
        bool lockedBefore; // lock x set before loading
        std::vector<std::pair<const char16_t*, const char16_t*>> keys;
        std::string loaded;
        bool lockXAfter;
    };
    // The point starts as 100 50 with mode 2, so a result of 0 or m0 must come from loading. In
    // the third case the lock held at the start keeps x at 100 even though the file unlocks it,
    // because the stored locks are read after the value.
    const cCase cases[] = {
        {"value and mode", false, {{u"P_value", u"12.5 8"}, {u"P_value_interpolation", u"1"}}, "12.5 8 m1", false},
        {"stored lock comes after the value", false, {{u"P_value", u"3 4"}, {u"P_lockx", u"1"}}, "3 4 m0", true},
        {"the lock held keeps x", true, {{u"P_value", u"3 4"}, {u"P_lockx", u"0"}}, "100 4 m0", false},
        {"missing keys give zeros", false, {}, "0 0 m0", false},
        // Text that does not scan reads as 0; numbers that are not finite too.
        {"text that is no number",
         false,
         {{u"P_value", u"abc def"}, {u"P_value_interpolation", u"x"}},
         "0 0 m0",
         false},
        {"only x stored", false, {{u"P_value", u"6"}}, "6 0 m0", false},
        {"numbers that are not finite", false, {{u"P_value", u"nan inf"}}, "0 0 m0", false},
        {"lock words", false, {{u"P_value", u"1 1"}, {u"P_lockx", u"on"}, {u"P_locky", u"off"}}, "1 1 m0", true},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The value and the locks must come out the same with and without a track, since an
        // animated point reads its value back from the track after loading.
        for (bool notAnimated : {true, false}) {
            cTestFilter filter;
            cParameterPoint2* point = MakePoint2(filter, {100, 50, 2}, notAnimated);
            point->SetLockX(c.lockedBefore);
            cConfigFile file;
            for (const auto& [key, value] : c.keys) {
                file.SetString(kPointSection, cWString(key), cWString(value));
            }
            // Succeeds even with nothing stored under the prefix, as in the case of missing keys.
            EXPECT_TRUE(point->Load(file, kPointSection, cWString(u"P")));
            EXPECT_EQ(PointText(point->Value()), c.loaded);
            EXPECT_EQ(point->LockX(), c.lockXAfter);
            // No case leaves y locked; "off" reads as unlocked, just like a missing key.
            EXPECT_FALSE(point->LockY());
        }
    }
}

TEST(ParameterPointTest, PointsSaveTheirTextsAndLoadBackWithTheirKeys) {
    cTestFilter filter;
    cParameterPoint2* centre = MakePoint2(filter, {0, 0, 0});
    cParameterPoint3* light = MakePoint3(filter, {0, 0, 0, 0});
    // Locked while y is 0. The values set below have 0 for y as well, so the lock is saved without
    // changing the path.
    centre->SetLockY(true);
    filter.At(1.0);
    centre->SetValue({1.5, 0, 2});
    // Only the 2D point gets keys. The 3D point is never toggled and is saved with a plain value.
    centre->ToggleKey();
    light->SetValue({1, 2, 3, 1});
    filter.At(10.0);
    centre->SetValue({10.25, 0, 2});
    light->SetValue({-1, -2, 1e-7, 1});
    // Set after the last SetValue, so that z could still take 1e-7.
    light->SetLockZ(true);

    cConfigFile file;
    EXPECT_TRUE(centre->Save(file, kPointSection, cWString(u"C")));
    EXPECT_TRUE(light->Save(file, kPointSection, cWString(u"L")));
    EXPECT_EQ(Narrow(file.GetValue(kPointSection, cWString(u"C_value"))), "10.25 0");
    EXPECT_EQ(Narrow(file.GetValue(kPointSection, cWString(u"C_value_interpolation"))), "2");
    EXPECT_EQ(Narrow(file.GetValue(kPointSection, cWString(u"C_lockx"))), "0");
    EXPECT_EQ(Narrow(file.GetValue(kPointSection, cWString(u"C_locky"))), "1");
    // A 2D point writes locks for its two axes and nothing for a third.
    EXPECT_FALSE(file.HasKey(kPointSection, cWString(u"C_lockz")));
    EXPECT_EQ(Narrow(file.GetValue(kPointSection, cWString(u"L_value"))), "-1 -2 1e-07");
    EXPECT_EQ(Narrow(file.GetValue(kPointSection, cWString(u"L_value_interpolation"))), "1");
    EXPECT_EQ(Narrow(file.GetValue(kPointSection, cWString(u"L_lockz"))), "1");
    // Written by the base class's Save, which adds its own keys under the same prefix.
    EXPECT_EQ(Narrow(file.GetValue(kPointSection, cWString(u"C_MyName"))), "centre");

    // Into a new filter: the keys come back, and with them the path between frames 1 and 10.
    cTestFilter loadedFilter;
    cParameterPoint2* centreLoaded = MakePoint2(loadedFilter, {7, 7, 0});
    cParameterPoint3* lightLoaded = MakePoint3(loadedFilter, {7, 7, 7, 0});
    // Frame 10 is the time of the last key, where loading leaves the track. Loading at an earlier
    // frame has its own test below.
    loadedFilter.At(10.0);
    EXPECT_TRUE(centreLoaded->Load(file, kPointSection, cWString(u"C")));
    EXPECT_TRUE(lightLoaded->Load(file, kPointSection, cWString(u"L")));
    EXPECT_EQ(centreLoaded->KeyCount(), 2);
    EXPECT_EQ(PointText(centreLoaded->Value()), "10.25 0 m2");
    EXPECT_TRUE(centreLoaded->LockY());
    EXPECT_EQ(PointText(centreLoaded->ValueAt(1.0)), PointText(centre->ValueAt(1.0)));
    // Equal values at frame 5 show that the loaded keys match in time and position, beyond their
    // mere number.
    EXPECT_EQ(PointText(centreLoaded->ValueAt(5.0)), PointText(centre->ValueAt(5.0)));
    EXPECT_EQ(PointText(lightLoaded->Value()), "-1 -2 1e-07 m1");
    EXPECT_TRUE(lightLoaded->LockZ());

    // Saved again, the section is the same.
    cConfigFile again;
    centreLoaded->Save(again, kPointSection, cWString(u"C"));
    lightLoaded->Save(again, kPointSection, cWString(u"L"));
    EXPECT_EQ(StoredPointKeys(again), StoredPointKeys(file));
}

// Loading leaves the track at its last key; a point loaded at another frame still shows the mode it was saved with
// there, and saves the same section again.
TEST(ParameterPointTest, APointLoadedBeforeItsLastKeyKeepsTheModeOfItsFrame) {
    // Time 0 lies on the first key and 4 between the two. Both come before the last key at 8, so a
    // track left there after loading would give the wrong mode.
    for (const double time : {0.0, 4.0}) {
        SCOPED_TRACE(time);
        cTestFilter filter;
        cParameterPoint2* centre = MakePoint2(filter, {0, 0, 0});
        cParameterPoint3* light = MakePoint3(filter, {0, 0, 0, 0});
        // The two keys of each point differ in mode, 0 and 2 for one and 1 and 0 for the other, so
        // a mode taken from the last key cannot pass unnoticed.
        nParameterTest::KeyAt(*centre, 0.0, cPathPoint2D{1, 2, 0});
        nParameterTest::KeyAt(*centre, 8.0, cPathPoint2D{5, 6, 2});
        nParameterTest::KeyAt(*light, 0.0, cPathPoint3D{1, 2, 3, 1});
        nParameterTest::KeyAt(*light, 8.0, cPathPoint3D{9, 8, 7, 0});
        filter.At(time);
        // Brings value and mode to the chosen time first, because Save writes the current value.
        centre->Refresh();
        light->Refresh();
        cConfigFile file;
        centre->Save(file, kPointSection, cWString(u"C"));
        light->Save(file, kPointSection, cWString(u"L"));

        cTestFilter loadedFilter;
        cParameterPoint2* centreLoaded = MakePoint2(loadedFilter, {0, 0, 0});
        cParameterPoint3* lightLoaded = MakePoint3(loadedFilter, {0, 0, 0, 0});
        // The time is set before loading, since Load compares the track's time with that of the
        // key list.
        loadedFilter.At(time);
        EXPECT_TRUE(centreLoaded->Load(file, kPointSection, cWString(u"C")));
        EXPECT_TRUE(lightLoaded->Load(file, kPointSection, cWString(u"L")));
        EXPECT_EQ(PointText(centreLoaded->Value()), PointText(centre->Value()));
        EXPECT_EQ(PointText(lightLoaded->Value()), PointText(light->Value()));
        cConfigFile again;
        centreLoaded->Save(again, kPointSection, cWString(u"C"));
        lightLoaded->Save(again, kPointSection, cWString(u"L"));
        // A wrong mode after loading would also show here, as a different "_value_interpolation".
        EXPECT_EQ(StoredPointKeys(again), StoredPointKeys(file));
    }
}

TEST(ParameterPointTest, ANotAnimatedPointTellsItsListenersAndKeepsNoKeys) {
    cTestFilter filter;
    cParameterPoint2* point = MakePoint2(filter, {1, 2, 0}, true);
    cCallbackCounter counter;
    counter.Attach(*point);
    point->SetValue({3, 4, 1});
    EXPECT_EQ(PointText(point->Value()), "3 4 m1");
    EXPECT_EQ(counter.changes0, 2); // the value change, then the setter's own report
    EXPECT_EQ(counter.hooks, 2);
    for (double frame : {1.0, 10.0}) {
        filter.At(frame);
        // With no track to hold a key, the button does nothing and the state stays none at any
        // frame.
        EXPECT_EQ(point->ToggleKey(), kKeyStateNone);
    }
    EXPECT_EQ(point->KeyCount(), 0);
    // Without a track, asking for another time returns the current value, mode included.
    EXPECT_EQ(PointText(point->ValueAt(5.0)), "3 4 m1");
    point->EvaluateAt(5.0, 5.0);
    EXPECT_EQ(PointText(point->Value()), "3 4 m1");
}

// ---- The grid point ------------------------------------------------------------------------------------------------

// One grid copied onto another of another filter: the value and the keys of every track, the destination's own
// keys gone; a parameter of another kind changes nothing.
TEST(ParameterPointTest, AGridCopiedFromAnotherTakesItsValueAndKeys) {
    cTestFilter sourceFilter;
    cParameterPointGrid3* source = MakeGrid(sourceFilter, GridAround(0));
    sourceFilter.At(0.0);
    source->ToggleKey();
    sourceFilter.At(10.0);
    source->Refresh();
    // The source already has a key at 0, so this edit stores a second one at 10.
    source->SetValue(GridAround(100));
    cTestFilter targetFilter;
    cParameterPointGrid3* target = MakeGrid(targetFilter, GridAround(7));
    targetFilter.At(5.0);
    // Gives the destination a key at 5, between the source's two, which must be gone after the
    // copy.
    target->ToggleKey();

    cParameterPointGrid3::CopyFrom(target, source);
    EXPECT_EQ(PointText(target->Value()), PointText(source->Value()));
    for (int32_t i = 0; i < cPointGrid3D::kPointCount; ++i) {
        const int32_t id = target->KeyTrackIds()[i];
        EXPECT_EQ(targetFilter.KeyList()->KeyCount(id), 2) << i;
    }
    // Time 5 is halfway between bases 0 and 100, hence 50. A destination key left at 5 would pull
    // the value away from that.
    EXPECT_EQ(PointText(target->ValueAt(5.0)), PointText(GridAround(50))) << "keys at 0 and 10 only";

    // Tries the wrong kind as destination and then as source; neither may change the value or the
    // keys.
    cParameterPoint2* point = MakePoint2(targetFilter, cPathPoint2D{1, 2});
    cParameterPointGrid3::CopyFrom(point, source);
    cParameterPointGrid3::CopyFrom(target, point);
    EXPECT_EQ(PointText(point->Value()), PointText(cPathPoint2D{1, 2}));
    EXPECT_EQ(PointText(target->ValueAt(5.0)), PointText(GridAround(50)));
}

TEST(ParameterPointTest, AGridPointKeysItsFivePointsTogether) {
    cTestFilter filter;
    cParameterPointGrid3* grid = MakeGrid(filter, GridAround(0));
    cCallbackCounter counter;
    counter.Attach(*grid);
    EXPECT_EQ(grid->TypeCode(), nFilterStack::kParameterTypePointGrid3);
    EXPECT_EQ(PointText(grid->Value()), PointText(GridAround(0)));
    EXPECT_EQ(PointText(grid->StepValue()), PointText(cPointGrid3D{}));

    filter.At(1.0);
    // One press has to make a key on each of the five tracks, and the edit at frame 10 then does
    // the same.
    EXPECT_EQ(grid->ToggleKey(), kKeyStateAtKey);
    filter.At(10.0);
    grid->Refresh();
    grid->SetValue(GridAround(90));
    EXPECT_EQ(grid->KeyState(), kKeyStateAtKey);
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(filter.KeyList()->KeyCount(grid->KeyTrackIds()[i]), 2) << i;
    }
    EXPECT_GE(counter.changes1, 2);
    // Frame 5 is 4/9 of the way from base 0 to base 90, which gives base 40 for all points at
    // once.
    EXPECT_EQ(PointText(grid->ValueAt(5.0)), PointText(GridAround(40)));
    grid->EvaluateAt(5.0, 5.0);
    EXPECT_EQ(PointText(grid->Value()), PointText(GridAround(40)));
    filter.At(1.0);
    grid->Refresh();
    EXPECT_EQ(PointText(grid->Value()), PointText(GridAround(0)));

    // The key button at a key deletes it on all five tracks.
    EXPECT_EQ(grid->ToggleKey(), kKeyStateAnimated);
    // The key at frame 1 is gone from each track; the one at frame 10 remains, so the grid still
    // counts as animated.
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(filter.KeyList()->KeyCount(grid->KeyTrackIds()[i]), 1) << i;
    }

    // Copy and compare.
    cPointGrid3D copy = grid->Value();
    // One coordinate of one handle is enough to make two grids unequal.
    copy.top.y = 1000;
    EXPECT_FALSE(copy == grid->Value());
    cParameterPointGrid3* other = MakeGrid(filter, GridAround(3), true);
    EXPECT_FALSE(other->Value() == grid->Value());
    // Works on a grid without tracks too: the whole value is taken over, all five points.
    other->SetValueNoKey(grid->Value());
    EXPECT_TRUE(other->Value() == grid->Value());
}

TEST(ParameterPointTest, GridPointsSaveFiveVectorsAndLoadMissingOnesAsZeros) {
    cTestFilter filter;
    cParameterPointGrid3* grid = MakeGrid(filter, GridAround(0.5), true);
    cConfigFile file;
    EXPECT_TRUE(grid->Save(file, kPointSection, cWString(u"G")));
    EXPECT_EQ(Narrow(file.GetValue(kPointSection, cWString(u"G_value_center"))), "0.5 0.5 0.5");
    // The last point has i = 4: 0.5 + 4, 0.5 + 40 and 0.5 - 4.
    EXPECT_EQ(Narrow(file.GetValue(kPointSection, cWString(u"G_value_bottom"))), "4.5 40.5 -3.5");
    // Starts from another grid in the same filter, so equality below can come only from the loaded
    // section.
    cParameterPointGrid3* loaded = MakeGrid(filter, GridAround(7), true);
    EXPECT_TRUE(loaded->Load(file, kPointSection, cWString(u"G")));
    EXPECT_TRUE(loaded->Value() == grid->Value());

    struct cCase {
        const char* name;
        std::vector<std::pair<const char16_t*, const char16_t*>> keys;
        std::string loaded;
    };
    // The expected texts run centre, left, right, top, bottom, so the missing top is the fourth
    // group. In "x 1 2" the scan stops at once and all three components are 0, whereas "3 nan
    // -inf" keeps its 3 and "2" fills x alone.
    const cCase cases[] = {
        {"top missing",
         {{u"G_value_center", u"1 2 3"},
          {u"G_value_left", u"4 5 6"},
          {u"G_value_right", u"7 8 9"},
          {u"G_value_bottom", u"10 11 12"}},
         "1 2 3|4 5 6|7 8 9|0 0 0|10 11 12"},
        {"nothing stored", {}, "0 0 0|0 0 0|0 0 0|0 0 0|0 0 0"},
        // Scanning stops at the first piece that is no number; numbers that are not finite read as 0.
        {"bad numbers",
         {{u"G_value_left", u"x 1 2"}, {u"G_value_right", u"3 nan -inf"}, {u"G_value_top", u"2"}},
         "0 0 0|0 0 0|3 0 0|2 0 0|0 0 0"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool notAnimated : {true, false}) {
            // The grid starts around 20, which makes zeros proof that missing points are
            // overwritten and not left as they were.
            cTestFilter sectionFilter;
            cParameterPointGrid3* target = MakeGrid(sectionFilter, GridAround(20), notAnimated);
            cConfigFile section;
            for (const auto& [key, value] : c.keys) {
                section.SetString(kPointSection, cWString(key), cWString(value));
            }
            EXPECT_TRUE(target->Load(section, kPointSection, cWString(u"G")));
            EXPECT_EQ(PointText(target->Value()), c.loaded);
        }
    }
}

} // namespace
