#include "effects/keys/key_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "effects/keys/internal/key_list_test_support.h"
#include "foundation/config_file.h"
#include "foundation/wide_string.h"

namespace {

tList NewList(const char* idText = "kind") {
    tList list(CreateKeyList("list", idText));
    EXPECT_NE(list, nullptr);
    return list;
}

struct cKeySpec {
    double time;
    cKeyArgs value;
    uint32_t mode = kInterpolationLinear;
};

// A track of the given type holding the keys, added at their times through the list's operations.
void AddTrack(cKeyList* list, int32_t id, int32_t keyType, const std::vector<cKeySpec>& keys) {
    ASSERT_EQ(list->CreateTrack(id, "track", keyType, cKeyArgs()), 1);
    for (const cKeySpec& key : keys) {
        list->SetTime(key.time, true);
        list->SetTrackValueArgs(id, key.value);
        cKeyTrack* track = list->FindTrack(id);
        track->currentValue.mode = key.mode;
        ASSERT_EQ(list->AddKey(id), 1);
    }
}

double RealAt(cKeyList* list, int32_t id, double time) {
    cKeyArgs out;
    EXPECT_EQ(list->EvaluateTrack(id, time, &out), 1);
    return out.d[0];
}

// Reads the value at each time through both SetTime (the current value) and EvaluateTrack.
cKeyArgs ValueAt(cKeyList* list, int32_t id, double time) {
    cKeyArgs evaluated;
    list->EvaluateTrack(id, time, &evaluated);
    list->SetTime(time, true);
    cKeyArgs current;
    list->GetTrackValue(id, &current);
    EXPECT_EQ(std::memcmp(&evaluated, &current, sizeof current), 0) << "time " << time;
    return current;
}

TEST(KeyInterpolation, RealCurvesOfEachModeAtAndBetweenKeys) {
    struct cCase {
        const char* name;
        std::vector<cKeySpec> keys;
        std::vector<int32_t> tangentKey; // key index, side (1 out, 0 in), x of the handle
        std::vector<std::pair<double, double>> expected;
    };
    const std::vector<cCase> cases = {
        {"linear",
         {{0, cKeyArgs::Real(2)}, {10, cKeyArgs::Real(12)}},
         {},
         {{-3, 2}, {0, 2}, {5, 7}, {7.5, 9.5}, {10, 12}, {20, 12}}},
        // Hermite with the out handle 8 of the first key and a flat arrival: 7 + 0.125 * 8 at the middle.
        {"handles", {{0, cKeyArgs::Real(2), 1}, {10, cKeyArgs::Real(12), 1}}, {0, 1, 8}, {{5, 8}, {0, 2}, {10, 12}}},
        // Smooth: tangents (40 - 0) / 2 and (40 - 10) / 2 on the segment 10 - 20.
        {"smooth",
         {{0, cKeyArgs::Real(0), 2},
          {10, cKeyArgs::Real(10), 2},
          {20, cKeyArgs::Real(40), 2},
          {30, cKeyArgs::Real(40), 2}},
         {},
         {{15, 25.625}, {10, 10}, {20, 40}}},
        // Linear key before a smooth one: at the middle the mean of both curves.
        {"linear to smooth",
         {{0, cKeyArgs::Real(0), 2},
          {10, cKeyArgs::Real(10), 0},
          {20, cKeyArgs::Real(40), 2},
          {30, cKeyArgs::Real(40), 2}},
         {},
         {{15, (25.0 + 25.625) / 2}}},
        // Smooth at the ends of a track: the missing neighbours count as the keys themselves.
        {"smooth ends",
         {{0, cKeyArgs::Real(0), 2}, {10, cKeyArgs::Real(10), 2}},
         {},
         {{5, 5}, {2.5, 10 * 0.15625 + 5 * (0.140625 - 0.046875)}}},
        // A mode outside 0-2 leaves the value as it was between keys.
        {"unknown mode", {{0, cKeyArgs::Real(1), 7}, {10, cKeyArgs::Real(3), 7}}, {}, {{5, 3}, {0, 1}}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        tList list = NewList();
        AddTrack(list.get(), 1, kKeyTypeReal, c.keys);
        if (!c.tangentKey.empty()) {
            const double v[3] = {double(c.tangentKey[2]), 0, 0};
            list->SetKeyTangent(1, c.tangentKey[0], c.tangentKey[1], v);
            const double flat[3] = {0, 0, 0};
            list->SetKeyTangent(1, c.tangentKey[0] + 1, 0, flat);
        }
        for (const auto& [time, value] : c.expected)
            EXPECT_DOUBLE_EQ(ValueAt(list.get(), 1, time).d[0], value) << "at " << time;
    }
}

TEST(KeyInterpolation, OtherKeyTypesAtAndBetweenKeys) {
    struct cCase {
        const char* name;
        int32_t keyType;
        cKeyArgs first, second;
        double time; // keys at 0 and 10
        cKeyArgs expected;
    };
    const std::vector<cCase> cases = {
        {"integer 3 to 8", kKeyTypeInteger0, cKeyArgs::Int(3), cKeyArgs::Int(8), 5, cKeyArgs::Int(5)},
        {"integer 8 to 3", kKeyTypeInteger0, cKeyArgs::Int(8), cKeyArgs::Int(3), 5, cKeyArgs::Int(6)},
        {"integer -3 to -8", kKeyTypeInteger0, cKeyArgs::Int(-3), cKeyArgs::Int(-8), 5, cKeyArgs::Int(-5)},
        {"stepped integer before", kKeyTypeInteger, cKeyArgs::Int(3), cKeyArgs::Int(8), 9.999, cKeyArgs::Int(3)},
        {"stepped integer at", kKeyTypeInteger, cKeyArgs::Int(3), cKeyArgs::Int(8), 10, cKeyArgs::Int(8)},
        // Channels blend linearly and are truncated when packed: 127.5 reads 127.
        {"colour", kKeyTypeColour, cKeyArgs::Colour(0, 0, 0, 0), cKeyArgs::Colour(255, 64, 32, 128), 5,
         cKeyArgs::Pixel(0x407F2010)},
        {"colour 255.7 reads 255, 256 reads 0", kKeyTypeColour, cKeyArgs::Colour(255.7, 256, 1.9, 300),
         cKeyArgs::Colour(0, 0, 0, 0), 0, cKeyArgs::Pixel(0x2CFF0001)},
        {"pixel", kKeyTypePixel, cKeyArgs::Pixel(0), cKeyArgs::Pixel(0x80FF4020), 5, cKeyArgs::Pixel(0x407F2010)},
        {"point", kKeyTypePoint, cKeyArgs::Point(0, 10, -4), cKeyArgs::Point(10, 20, 4), 2.5,
         cKeyArgs::Point(2.5, 12.5, -2)},
        {"quaternion quarter turn", kKeyTypeQuaternion, cKeyArgs::Quaternion(0, 0, 0, 1),
         cKeyArgs::Quaternion(0, 0, 1, 0), 5, cKeyArgs::Quaternion(0, 0, std::sqrt(0.5), std::sqrt(0.5))},
        // The opposite sign is the same rotation: the shorter arc stays at it.
        {"quaternion negated", kKeyTypeQuaternion, cKeyArgs::Quaternion(0, 0, 0, 1), cKeyArgs::Quaternion(0, 0, 0, -1),
         5, cKeyArgs::Quaternion(0, 0, 0, 1)},
        {"quaternion after last", kKeyTypeQuaternion, cKeyArgs::Quaternion(0, 0, 0, 1),
         cKeyArgs::Quaternion(0, 1, 0, 0), 11, cKeyArgs::Quaternion(0, 1, 0, 0)},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        tList list = NewList();
        AddTrack(list.get(), 1, c.keyType, {{0, c.first}, {10, c.second}});
        const cKeyArgs got = ValueAt(list.get(), 1, c.time);
        EXPECT_EQ(got.integer, c.expected.integer);
        EXPECT_EQ(got.pixel, c.expected.pixel) << std::hex << got.pixel;
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_NEAR(got.d[i], c.expected.d[i], 1e-12) << i;
    }

    // A type outside the table blends as an integer but reads as nothing.
    tList list = NewList();
    AddTrack(list.get(), 1, 9, {{0, cKeyArgs::Int(0)}, {10, cKeyArgs::Int(10)}});
    list->SetTime(3.3, true);
    EXPECT_EQ(list->FindTrack(1)->currentValue.integer, 3);
    cKeyArgs out;
    EXPECT_EQ(list->GetTrackValue(1, &out), 0);
}

TEST(KeyInterpolation, PointCurveUsesEachCoordinatesHandles) {
    tList list = NewList();
    AddTrack(list.get(), 5, kKeyTypePoint, {{0, cKeyArgs::Point(0, 0, 0), 1}, {10, cKeyArgs::Point(10, 20, 30), 1}});
    const double out[3] = {8, 0, -8};
    const double in[3] = {0, 0, 0};
    list->SetKeyTangent(5, 0, 1, out);
    list->SetKeyTangent(5, 1, 0, in);
    const cKeyArgs v = ValueAt(list.get(), 5, 5);
    EXPECT_DOUBLE_EQ(v.d[0], 5 + 0.125 * 8);
    EXPECT_DOUBLE_EQ(v.d[1], 10);
    EXPECT_DOUBLE_EQ(v.d[2], 15 - 0.125 * 8);
}

TEST(KeyEvaluation, CurrentKeyBlocksAndTracksWithoutKeys) {
    tList list = NewList();
    ASSERT_EQ(list->CreateTrack(1, "empty", kKeyTypeReal, cKeyArgs::Real(4.5)), 1);
    // A second CreateTrack with the id only renames it.
    EXPECT_EQ(list->CreateTrack(1, "renamed", kKeyTypeInteger, cKeyArgs::Int(9)), 0);
    EXPECT_STREQ(list->TrackName(1), "renamed");
    for (double t : {-100.0, 0.0, 33.0}) {
        EXPECT_DOUBLE_EQ(ValueAt(list.get(), 1, t).d[0], 4.5);
        EXPECT_EQ(list->HasCurrentKey(1), 0);
    }

    AddTrack(list.get(), 2, kKeyTypeReal, {{10, cKeyArgs::Real(1), 2}, {20, cKeyArgs::Real(3), 0}});
    // Before the first key the first key's whole block, mode included, and no current key.
    list->SetTime(5, true);
    EXPECT_EQ(list->HasCurrentKey(2), 0);
    EXPECT_EQ(list->FindTrack(2)->currentValue.mode, 2u);
    // Exactly at a key its block, and it becomes the current key.
    list->SetTime(20, true);
    EXPECT_EQ(list->HasCurrentKey(2), 1);
    EXPECT_EQ(list->GetInterpolation(2), 0u);
    EXPECT_EQ(list->HasCurrentKey(0), 1);

    // EvaluateTrack leaves the track's time, current key and value alone.
    cKeyTrack* track = list->FindTrack(2);
    const cKeyValue before = track->currentValue;
    cKeyArgs out;
    list->EvaluateTrack(2, 15, &out);
    EXPECT_EQ(track->currentTime, 20);
    EXPECT_EQ(track->currentKey, track->lastKey);
    EXPECT_EQ(before.real, track->currentValue.real);
    EXPECT_EQ(before.mode, track->currentValue.mode);

    // SetTime without evaluation finds the current key but keeps the value.
    list->SetTrackValue(1, cKeyArgs::Real(-1));
    list->SetTime(10, false);
    EXPECT_EQ(list->HasCurrentKey(2), 1);
    EXPECT_DOUBLE_EQ(track->currentValue.real, 3);
}

TEST(KeyEvaluation, EvaluationFromAnyHintMatchesAFreshTrack) {
    // The search hint must never change an answer: times visited in a scrambled order.
    tList list = NewList();
    std::vector<cKeySpec> keys;
    for (int32_t i = 0; i < 40; ++i)
        keys.push_back({i * 2.5, cKeyArgs::Real(std::sin(i)), uint32_t(i % 3)});
    AddTrack(list.get(), 1, kKeyTypeReal, keys);
    tList fresh = NewList();
    AddTrack(fresh.get(), 1, kKeyTypeReal, keys);
    for (int32_t i = 0; i < 400; ++i) {
        const double t = std::fmod(i * 37.3, 105.0) - 2;
        cKeyArgs expected;
        fresh->FindTrack(1)->searchHint = nullptr;
        fresh->EvaluateTrack(1, t, &expected);
        EXPECT_EQ(RealAt(list.get(), 1, t), expected.d[0]) << t;
    }
}

// What a walk along the keys from the first one finds at the time: the first key at or after it.
struct cWalkResult {
    const cKey* at = nullptr;     // the key whose time equals the time
    const cKey* before = nullptr; // the segment around the time: before and after
    const cKey* after = nullptr;
};

cWalkResult Walk(const cKeyTrack* track, double time) {
    cWalkResult result;
    for (const cKey* key = track->firstKey; key != nullptr; key = key->next) {
        if (key->Time() == time) {
            result.at = key;
            return result;
        }
        if (key->Time() > time) {
            result.before = key->previous;
            result.after = key;
            return result;
        }
    }
    result.before = track->lastKey;
    return result;
}

// Evaluates the track at the time three ways (the list's SetTime with and without evaluation, EvaluateTrack) and
// checks each answer, the current key and the search hint against the walk.
void CheckAgainstWalk(cKeyList* list, int32_t id, double time) {
    SCOPED_TRACE(time);
    cKeyTrack* track = list->FindTrack(id);
    const cWalkResult walk = Walk(track, time);
    cKeyValue expected = track->currentValue;
    const cKey* hint = track->searchHint;
    if (walk.at != nullptr) {
        expected = walk.at->Value();
        hint = walk.at;
    } else if (walk.before != nullptr && walk.after != nullptr) {
        list->Interpolate(track, walk.before, walk.after, &expected, time);
        hint = walk.before;
    } else if (walk.after != nullptr) {
        expected = walk.after->Value(); // before the first key; the hint stays
    } else if (walk.before != nullptr) {
        expected = walk.before->Value(); // after the last key; the hint stays
    }

    cKeyArgs evaluated;
    ASSERT_EQ(list->EvaluateTrack(id, time, &evaluated), 1);
    if (track->keyType == kKeyTypePoint) {
        for (int32_t c = 0; c < 3; ++c)
            EXPECT_TRUE(SameBits(evaluated.d[c], c == 0 ? expected.x : c == 1 ? expected.y : expected.z)) << c;
    } else {
        EXPECT_TRUE(SameBits(evaluated.d[0], expected.real)) << evaluated.d[0] << " " << expected.real;
    }

    list->SetTime(time, true);
    EXPECT_TRUE(SameBits(track->currentValue.real, expected.real)) << track->currentValue.real;
    EXPECT_TRUE(SameBits(track->currentValue.x, expected.x) && SameBits(track->currentValue.y, expected.y) &&
                SameBits(track->currentValue.z, expected.z));
    EXPECT_EQ(track->currentValue.mode, expected.mode);
    EXPECT_EQ(track->currentKey, walk.at);
    if (walk.at != nullptr || (walk.before != nullptr && walk.after != nullptr)) {
        EXPECT_EQ(track->searchHint, hint);
    }

    track->searchHint = nullptr;
    list->SetTime(time, false);
    EXPECT_EQ(track->currentKey, walk.at);
}

TEST(KeyEvaluation, TheTimeIndexFollowsEveryChangeOfTheKeys) {
    // Each change of the keys, then evaluations at every key, between keys, outside them and in a scrambled order,
    // compared with a walk along the list. A lookup made before the change leaves the track's index in place.
    struct cCase {
        const char* name;
        void (*change)(cKeyList* list, cKeyTrack* track);
    };
    const cCase cases[] = {
        {"no change", [](cKeyList*, cKeyTrack*) {}},
        {"a key added between two",
         [](cKeyList* list, cKeyTrack*) {
             list->SetTime(13.0, true);
             list->AddKey(1);
         }},
        {"keys added before the first and after the last",
         [](cKeyList* list, cKeyTrack*) {
             list->SetTime(-7.0, true);
             list->AddKey(1);
             list->SetTime(99.0, true);
             list->AddKey(1);
         }},
        {"a key deleted by place", [](cKeyList* list, cKeyTrack*) { list->DeleteKeyAt(1, 3); }},
        {"selected keys deleted",
         [](cKeyList* list, cKeyTrack*) {
             list->SelectKey(1, 0, 1);
             list->SelectKey(1, 5, 1);
             list->SelectKey(1, 29, 1);
             list->DeleteSelectedKeys(1);
         }},
        {"every key deleted, then two added",
         [](cKeyList* list, cKeyTrack*) {
             list->DeleteAllKeys(1);
             list->SetTime(4.0, true);
             list->AddKey(1);
             list->SetTime(40.0, true);
             list->AddKey(1);
         }},
        {"a key moved", [](cKeyList* list, cKeyTrack*) { list->MoveKey(1, 4, 17.3); }},
        {"the keys at one time moved on every track", [](cKeyList* list, cKeyTrack*) { list->MoveKey(0, 6, 0.5); }},
        {"all keys shifted", [](cKeyList* list, cKeyTrack*) { list->ShiftKeys(1, 7.5); }},
        {"selected keys shifted",
         [](cKeyList* list, cKeyTrack*) {
             list->SelectKey(1, 10, 1);
             list->SelectKey(1, 11, 1);
             list->ShiftSelectedKeys(1, 3.0);
         }},
        {"times scaled", [](cKeyList* list, cKeyTrack*) { list->ScaleKeyTimes(1, 10.0, 0.5); }},
        {"a selected run reversed",
         [](cKeyList* list, cKeyTrack*) {
             list->SelectKey(1, 2, 1);
             list->SelectKey(1, 3, 1);
             list->SelectKey(1, 4, 1);
             list->ReverseSelectedKeys(1);
         }},
        {"keys copied from another track",
         [](cKeyList* list, cKeyTrack*) {
             tList other = NewList();
             AddTrack(other.get(), 5, kKeyTypeReal, {{1.5, cKeyArgs::Real(3)}, {8.25, cKeyArgs::Real(-2), 2}});
             list->CopyTrackKeys(other.get(), 5, 1);
         }},
        {"keys pasted",
         [](cKeyList* list, cKeyTrack*) {
             tList other = NewList();
             AddTrack(other.get(), 1, kKeyTypeReal, {{0, cKeyArgs::Real(3)}, {0.5, cKeyArgs::Real(-2), 2}});
             list->SetTime(21.25, true);
             list->PasteKeys(other.get());
         }},
        {"the track loaded again",
         [](cKeyList* list, cKeyTrack*) {
             cConfigFile file;
             const cWString section(u"F");
             file.SetString(section, cWString(u"P_KE_0"), cWString(u"3 1 2 0 0 0 0"));
             file.SetString(section, cWString(u"P_KE_1"), cWString(u"-4 7 0 0 0 0 0"));
             file.SetString(section, cWString(u"P_KE_2"), cWString(u"11.5 2 1 0 0 0 0"));
             list->LoadTrack(file, section, cWString(u"P_"), 1);
         }},
        {"the whole list loaded again",
         [](cKeyList* list, cKeyTrack*) {
             cConfigFile file;
             cConfigFile* cell = &file;
             const cWString section(u"L");
             list->SetTime(20.0, true);
             list->AddKey(1);
             list->SaveAll(&cell, section);
             list->DeleteKeyAt(1, 0);
             list->LoadAll(&cell, section);
         }},
        // A key's time written in place through its track, the order kept: past the last key's neighbour, and
        // inside its own segment, where only the index's copy of the time tells the segments apart.
        {"the last key's time written in place",
         [](cKeyList*, cKeyTrack* track) { track->SetKeyTime(track->lastKey, track->lastKey->Time() + 20.0); }},
        {"a middle key's time written in place",
         [](cKeyList*, cKeyTrack* track) {
             cKey* key = track->KeyAt(7);
             track->SetKeyTime(key, key->Time() + 1.5);
             key = track->KeyAt(20);
             track->SetKeyTime(key, key->Time() - 1.25);
         }},
        {"the point track retimed by its length", [](cKeyList* list, cKeyTrack*) { RetimeByArcLength(list, 3, 2.0); }},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        tList list = NewList();
        std::vector<cKeySpec> keys;
        for (int32_t i = 0; i < 30; ++i)
            keys.push_back({i * 2.0, cKeyArgs::Real(std::sin(i) * 10), uint32_t(i % 3)});
        AddTrack(list.get(), 1, kKeyTypeReal, keys);
        AddTrack(list.get(), 2, kKeyTypeReal, {{12, cKeyArgs::Real(1)}, {0.5, cKeyArgs::Real(3)}});
        // A path whose pieces differ in length, so that retiming it moves its keys.
        std::vector<cKeySpec> points;
        for (int32_t i = 0; i < 12; ++i)
            points.push_back({i * 5.0, cKeyArgs::Point(i * i * 0.5, std::sin(i) * 9, i % 3), uint32_t(i % 3)});
        AddTrack(list.get(), 3, kKeyTypePoint, points);
        cKeyTrack* track = list->FindTrack(1);
        for (int32_t id : {1, 3}) {
            for (double t : {31.0, 3.0, 57.5})
                CheckAgainstWalk(list.get(), id, t);
        }

        c.change(list.get(), track);

        for (int32_t id : {1, 3}) {
            SCOPED_TRACE(id);
            std::vector<double> times = {-1000.0, 1000.0};
            for (const cKey* key = list->FindTrack(id)->firstKey; key != nullptr; key = key->next) {
                times.push_back(key->Time());
                if (key->next != nullptr)
                    times.push_back((key->Time() + key->next->Time()) / 2);
            }
            for (double t : times)
                CheckAgainstWalk(list.get(), id, t);
            for (int32_t i = 0; i < 60; ++i)
                CheckAgainstWalk(list.get(), id, std::fmod(i * 37.3, 80.0) - 10);
        }
    }
}

TEST(KeyEvaluation, KeysOutOfTimeOrderAreWalked) {
    // Keys whose times no longer rise along the links: the index's search could stop at a segment the walk never
    // reaches. Each lookup starts from the first key (no hint) and must stop where the walk stops.
    struct cCase {
        const char* name;
        void (*change)(cKeyList* list, cKeyTrack* track);
    };
    const cCase cases[] = {
        {"one key's time written past its neighbours",
         [](cKeyList*, cKeyTrack* track) { track->SetKeyTime(track->KeyAt(3), 30.5); }},
        {"one key's time written before the first",
         [](cKeyList*, cKeyTrack* track) { track->SetKeyTime(track->KeyAt(17), -4.0); }},
        {"times scaled by a negative factor", [](cKeyList* list, cKeyTrack*) { list->ScaleKeyTimes(1, 20.0, -1.0); }},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        tList list = NewList();
        std::vector<cKeySpec> keys;
        for (int32_t i = 0; i < 30; ++i)
            keys.push_back({i * 2.0, cKeyArgs::Real(std::cos(i * 0.9) * 30), uint32_t(i % 3)});
        AddTrack(list.get(), 1, kKeyTypeReal, keys);
        cKeyTrack* track = list->FindTrack(1);
        for (double t : {31.0, 3.0, 57.5, 19.0})
            CheckAgainstWalk(list.get(), 1, t);

        c.change(list.get(), track);

        for (int32_t i = 0; i < 80; ++i) {
            track->searchHint = nullptr;
            CheckAgainstWalk(list.get(), 1, std::fmod(i * 37.3, 70.0) - 6);
        }
    }
}

TEST(KeyEvaluation, JumpsAfterEveryValueEditMatchTheKeys) {
    // A jump into a linear or smooth segment of a real track reads the keys' reals and modes from the track's index,
    // a handles segment reads the keys. Each edit of values or modes below comes after jumps that made the index,
    // and is followed by jumps that use it: every answer must be the one the keys themselves give.
    struct cCase {
        const char* name;
        void (*change)(cKeyList* list);
    };
    const cCase cases[] = {
        {"no change", [](cKeyList*) {}},
        {"the value of the key at the list's time",
         [](cKeyList* list) {
             list->SetTime(10.0, true);
             list->SetTrackValueArgs(1, cKeyArgs::Real(77.5));
         }},
        {"values of keys at several times, some twice",
         [](cKeyList* list) {
             for (double t : {0.0, 30.0, 58.0, 30.0, 32.0}) {
                 list->SetTime(t, true);
                 list->SetTrackValue(1, cKeyArgs::Real(t / 3 - 4));
             }
         }},
        {"a key's mode by place, to each mode",
         [](cKeyList* list) {
             list->SetKeyInterpolation(1, 7, kInterpolationHandles);
             list->SetKeyInterpolation(1, 8, kInterpolationSmooth);
             list->SetKeyInterpolation(1, 9, kInterpolationLinear);
             list->SetKeyInterpolation(1, 0, kInterpolationSmooth);
             list->SetKeyInterpolation(1, 29, kInterpolationSmooth);
         }},
        {"a mode outside the three", [](cKeyList* list) { list->SetKeyInterpolation(1, 12, 7); }},
        {"the current key's mode",
         [](cKeyList* list) {
             list->SetTime(20.0, true);
             list->SetInterpolation(1, kInterpolationSmooth);
             list->SetTime(22.0, true);
             list->SetInterpolation(0, kInterpolationLinear);
         }},
        {"selected keys offset",
         [](cKeyList* list) {
             list->SelectKey(1, 4, 1);
             list->SelectKey(1, 12, 1);
             list->SelectKey(1, 13, 1);
             list->OffsetSelectedKeys(1, cKeyArgs::Real(5.5));
         }},
        {"values scaled", [](cKeyList* list) { ScaleTrackValues(list, 1, -2.5); }},
        {"keys pasted over selected keys of equal times",
         [](cKeyList* list) {
             tList other = NewList();
             AddTrack(other.get(), 1, kKeyTypeReal, {{0, cKeyArgs::Real(3), 2}, {2, cKeyArgs::Real(-2), 0}});
             other->SelectKey(1, 0, 1);
             other->SelectKey(1, 1, 1);
             tList copy(other->CopySelectedKeys());
             list->SelectKey(1, 3, 1);
             list->SelectKey(1, 4, 1);
             list->SetTime(6.0, true);
             list->PasteKeys(copy.get());
         }},
        {"values and modes written in place through the track",
         [](cKeyList* list) {
             cKeyTrack* track = list->FindTrack(1);
             for (int32_t index : {0, 9, 10, 21, 29}) {
                 cKey* key = track->KeyAt(index);
                 cKeyValue value = key->Value();
                 value.real = index * 1.75 - 20;
                 value.mode = uint32_t(2 - index % 3);
                 track->SetKeyValue(key, value);
             }
         }},
        {"a value set, then the mode of the same key",
         [](cKeyList* list) {
             list->SetTime(40.0, true);
             list->SetTrackValueArgs(1, cKeyArgs::Real(-31));
             list->SetInterpolation(1, kInterpolationLinear);
             list->SetTrackValueArgs(1, cKeyArgs::Real(12));
         }},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        tList list = NewList();
        std::vector<cKeySpec> keys;
        for (int32_t i = 0; i < 30; ++i)
            keys.push_back({i * 2.0, cKeyArgs::Real(std::cos(i * 1.3) * 40), uint32_t(i % 4 == 3 ? 1 : i % 2 * 2)});
        AddTrack(list.get(), 1, kKeyTypeReal, keys);
        AddTrack(list.get(), 2, kKeyTypeReal, {{12, cKeyArgs::Real(1)}, {0.5, cKeyArgs::Real(3), 2}});
        for (double t : {31.0, 3.0, 57.5, 15.5})
            CheckAgainstWalk(list.get(), 1, t);

        c.change(list.get());

        const cKeyTrack* track = list->FindTrack(1);
        std::vector<double> times;
        for (const cKey* key = track->firstKey; key != nullptr; key = key->next) {
            times.push_back(key->Time());
            if (key->next != nullptr) {
                times.push_back(key->Time() + (key->next->Time() - key->Time()) * 0.25);
                times.push_back(key->Time() + (key->next->Time() - key->Time()) * 0.75);
            }
        }
        // Far jumps in a scrambled order, then the keys' own order.
        for (int32_t i = 0; i < 90; ++i)
            CheckAgainstWalk(list.get(), 1, times[size_t(i * 37) % times.size()]);
        for (double t : times)
            CheckAgainstWalk(list.get(), 1, t);
    }
}

TEST(KeyEvaluation, PlaybackAndJumpsOverEvenAndUnevenKeysMatchTheWalk) {
    // Key layouts where a place guessed from the time's share of the span is right, near, or far off, each visited
    // in playback order at several steps (within a segment, a key at a time, several keys at a time), backwards,
    // and by jumps, with the keys changed halfway. Every answer, current key and hint is compared with the walk.
    struct cLayout {
        const char* name;
        double (*time)(int32_t k);
        int32_t count;
    };
    const cLayout layouts[] = {
        {"one key per frame", [](int32_t k) { return double(k); }, 120},
        {"keys crowding toward the end", [](int32_t k) { return 1000.0 - 1000.0 * std::pow(0.95, k); }, 90},
        {"a long gap between two crowds", [](int32_t k) { return k < 60 ? k * 0.25 : 5000.0 + (k - 60) * 0.5; }, 120},
        {"two keys", [](int32_t k) { return k * 7.0; }, 2},
        {"one key", [](int32_t) { return 3.0; }, 1},
    };
    struct cVisit {
        const char* name;
        double step; // in mean key spacings; negative runs backwards; 0 jumps around
    };
    const cVisit visits[] = {{"a third of a key", 1.0 / 3},  {"a key", 1.0},     {"two keys", 2.0},
                             {"three keys and a half", 3.5}, {"five keys", 5.0}, {"backwards", -1.0},
                             {"backwards by four", -4.0},    {"jumps", 0.0}};
    for (const cLayout& layout : layouts) {
        for (const cVisit& visit : visits) {
            SCOPED_TRACE(std::string(layout.name) + ", " + visit.name);
            tList list = NewList();
            std::vector<cKeySpec> keys;
            for (int32_t k = 0; k < layout.count; ++k)
                keys.push_back({layout.time(k), cKeyArgs::Real(std::cos(k * 0.7) * 50), uint32_t(k % 3)});
            AddTrack(list.get(), 1, kKeyTypeReal, keys);
            AddTrack(list.get(), 2, kKeyTypeReal, {{1, cKeyArgs::Real(4)}, {2, cKeyArgs::Real(5)}});
            const double first = layout.time(0), last = layout.time(layout.count - 1);
            const double spacing = layout.count > 1 ? (last - first) / (layout.count - 1) : 1.0;
            const int32_t frames = 80;
            for (int32_t f = 0; f < frames; ++f) {
                if (f == frames / 2) {
                    // Halfway the keys change under the cursor: one deleted near the current time, one added.
                    cKeyTrack* track = list->FindTrack(1);
                    if (track->searchHint != nullptr && track->searchHint->next != nullptr)
                        list->DeleteKeyAt(1, 1);
                    list->SetTime(first - spacing * 0.5, true);
                    list->AddKey(1);
                }
                double t;
                if (visit.step > 0)
                    t = first - spacing + f * visit.step * spacing;
                else if (visit.step < 0)
                    t = last + spacing + f * visit.step * spacing;
                else
                    t = first - spacing + std::fmod(f * 7919.0, 101.0) / 100.0 * (last - first + 2 * spacing);
                CheckAgainstWalk(list.get(), 1, t);
                if (::testing::Test::HasFailure())
                    return;
            }
        }
    }
}

TEST(KeyEvaluation, ListTimeOverTracksKeepingTheirHintsMatchesTheWalk) {
    // A list whose tracks keep their search hints from one time to the next: each time set on the list answers,
    // per track, from the hint's segment or from the index, and both must give what the walk finds. The times mix
    // playback steps, jumps far from the hint, returns to the segment the index's cursor was left at, and edits that
    // move a hint away from the cursor.
    struct cStep {
        double time;
        int32_t edit; // 0 none; 1 a handle set on key 3 of track 1 (the hint moves there); 2 hints cleared
    };
    const cStep steps[] = {{10.5, 0}, {11.5, 0}, {12.5, 0}, {70.25, 0}, {3.75, 0}, {70.5, 0},  {71.0, 0},
                           {2.0, 1},  {2.25, 0}, {55.0, 0}, {55.0, 0},  {-5.0, 0}, {200.0, 0}, {199.0, 0},
                           {0.0, 2},  {30.5, 0}, {30.0, 1}, {79.0, 0},  {78.5, 0}, {4.0, 0},   {4.5, 0}};
    tList list = NewList();
    for (int32_t id = 1; id <= 4; ++id) {
        std::vector<cKeySpec> keys;
        for (int32_t k = 0; k < 40 * id; ++k)
            keys.push_back({k * 2.0 / id, cKeyArgs::Real(std::sin(k * 0.3 + id) * 20), uint32_t((k + id) % 3)});
        AddTrack(list.get(), id, kKeyTypeReal, keys);
    }
    const double handle[3] = {1.5, 0, 0};
    for (const cStep& step : steps) {
        SCOPED_TRACE(step.time);
        if (step.edit == 1)
            list->SetKeyTangent(1, 3, 1, handle);
        for (cKeyTrack* track = list->firstTrack; track != nullptr && step.edit == 2; track = track->next)
            track->searchHint = nullptr;
        std::vector<cKeyValue> expected;
        std::vector<const cKey*> hints;
        std::vector<cWalkResult> walks;
        for (cKeyTrack* track = list->firstTrack; track != nullptr; track = track->next) {
            const cWalkResult walk = Walk(track, step.time);
            cKeyValue value = track->currentValue;
            const cKey* hint = track->searchHint;
            if (walk.at != nullptr) {
                value = walk.at->Value();
                hint = walk.at;
            } else if (walk.before != nullptr && walk.after != nullptr) {
                list->Interpolate(track, walk.before, walk.after, &value, step.time);
                hint = walk.before;
            } else {
                value = walk.after != nullptr ? walk.after->Value() : walk.before->Value();
            }
            expected.push_back(value);
            hints.push_back(hint);
            walks.push_back(walk);
        }
        list->SetTime(step.time, true);
        size_t i = 0;
        for (cKeyTrack* track = list->firstTrack; track != nullptr; track = track->next, ++i) {
            SCOPED_TRACE(track->id);
            EXPECT_TRUE(SameBits(track->currentValue.real, expected[i].real))
                << track->currentValue.real << " " << expected[i].real;
            EXPECT_EQ(track->currentKey, walks[i].at);
            if (walks[i].at != nullptr || (walks[i].before != nullptr && walks[i].after != nullptr)) {
                EXPECT_EQ(track->searchHint, hints[i]);
            }
        }
    }
}

TEST(KeyEvaluation, ListTimeReachesEveryTrackAfterTracksChange) {
    // A list sets the time on its tracks through an order of them kept beside the links; after each change of the
    // tracks every track, and only the list's live tracks, must take the value of its keys at the new time.
    struct cCase {
        const char* name;
        void (*change)(cKeyList* list);
    };
    const cCase cases[] = {
        {"nothing changed", [](cKeyList*) {}},
        {"the first track removed", [](cKeyList* list) { list->RemoveTrack(1); }},
        {"a middle track removed", [](cKeyList* list) { list->RemoveTrack(3); }},
        {"the last track removed", [](cKeyList* list) { list->RemoveTrack(5); }},
        {"tracks added",
         [](cKeyList* list) {
             AddTrack(list, 6, kKeyTypeReal, {{0, cKeyArgs::Real(60)}, {10, cKeyArgs::Real(70)}});
             AddTrack(list, 7, kKeyTypeReal, {{0, cKeyArgs::Real(-7)}});
         }},
        {"tracks sorted by name", [](cKeyList* list) { SortTracksByName(list); }},
        {"a track removed and another made in its place",
         [](cKeyList* list) {
             list->RemoveTrack(2);
             AddTrack(list, 8, kKeyTypeReal, {{2, cKeyArgs::Real(8)}, {4, cKeyArgs::Real(16)}});
         }},
        {"all but one removed",
         [](cKeyList* list) {
             for (int32_t id : {1, 2, 3, 4})
                 list->RemoveTrack(id);
         }},
        {"the keys pasted from another list",
         [](cKeyList* list) {
             tList other = NewList();
             AddTrack(other.get(), 9, kKeyTypeReal, {{0, cKeyArgs::Real(1)}, {3, cKeyArgs::Real(4)}});
             AddTrack(other.get(), 2, kKeyTypeReal, {{0, cKeyArgs::Real(2)}, {3, cKeyArgs::Real(5)}});
             list->SetTime(1, true);
             list->PasteKeys(other.get());
         }},
    };
    const char* names[] = {"echo", "delta", "charlie", "bravo", "alpha"};
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        tList list = NewList();
        for (int32_t id = 1; id <= 5; ++id) {
            ASSERT_EQ(list->CreateTrack(id, names[id - 1], kKeyTypeReal, cKeyArgs()), 1);
            for (int32_t k = 0; k < 12; ++k) {
                list->SetTime(k * id, true);
                list->SetTrackValueArgs(id, cKeyArgs::Real(id * 100 + k));
                list->FindTrack(id)->currentValue.mode = uint32_t(k % 3);
                list->AddKey(id);
            }
        }
        list->SetTime(2.5, true);
        c.change(list.get());
        for (double t : {3.25, 3.5, 20.0, 0.0, 7.75}) {
            list->SetTime(t, true);
            for (cKeyTrack* track = list->firstTrack; track != nullptr; track = track->next) {
                cKeyArgs expected;
                ASSERT_EQ(list->EvaluateTrack(track->id, t, &expected), 1);
                EXPECT_TRUE(SameBits(track->currentValue.real, expected.d[0]))
                    << "track " << track->id << " at " << t << ": " << track->currentValue.real << " " << expected.d[0];
                EXPECT_EQ(track->currentTime, t) << "track " << track->id;
            }
        }
    }
}

TEST(KeyTimes, KeysAddedInAnyOrderStayInTimeOrder) {
    // Each insertion starts its search from wherever the previous one left the hint.
    tList list = NewList();
    ASSERT_EQ(list->CreateTrack(1, "t", kKeyTypeReal, cKeyArgs()), 1);
    for (int32_t i = 0; i < 200; ++i) {
        const double t = double((i * 73) % 101) - 50 + (i >= 101 ? 0.5 : 0);
        list->SetTime(t, false);
        list->SetTrackValue(1, cKeyArgs::Real(t));
        EXPECT_EQ(list->AddKey(1), 1);
    }
    list->SetTime(1e300, false);
    list->FindTrack(1)->currentTime = std::nan("");
    EXPECT_EQ(list->FindTrack(1)->AddKey(), 0);
    ASSERT_EQ(list->KeyCount(1), 200);
    for (int32_t i = 0; i + 1 < 200; ++i)
        EXPECT_LT(list->KeyTime(1, i), list->KeyTime(1, i + 1));
    for (int32_t i = 0; i < 200; ++i)
        EXPECT_EQ(list->FindTrack(1)->KeyAt(i)->Value().real, list->KeyTime(1, i));
}

TEST(KeyTimes, AddingAndMovingKeepsOrderAndSeparation) {
    tList list = NewList();
    AddTrack(list.get(), 1, kKeyTypeReal,
             {{0, cKeyArgs::Real(0)}, {10, cKeyArgs::Real(1)}, {20, cKeyArgs::Real(2)}, {30, cKeyArgs::Real(3)}});

    // AddKey at a time that holds a key adds nothing and keeps the stored value.
    list->SetTime(10, true);
    cKeyTrack* track = list->FindTrack(1);
    track->currentKey = nullptr;
    track->currentValue.real = 99;
    EXPECT_EQ(list->AddKey(1), 1);
    EXPECT_EQ(list->KeyCount(1), 4);
    EXPECT_DOUBLE_EQ(RealAt(list.get(), 1, 10), 1);

    struct cMove {
        int32_t index;
        double to;
        double expected;
    };
    const cMove moves[] = {
        {1, 20, 20 - 0.0001},      // onto the next key: stops short of it
        {1, -5, 0 + 0.0001},       // past the previous key
        {0, -1e12, -2147483648.0}, // the first key's lower bound
        {3, 1e12, 2147483647.0},   // the last key's upper bound
        {2, 25, 25},               // within its bounds
        {2, std::nan(""), 25},     // not a number: stays
    };
    for (const cMove& m : moves) {
        EXPECT_EQ(list->MoveKey(1, m.index, m.to), 1);
        EXPECT_EQ(list->KeyTime(1, m.index), m.expected) << m.index << " to " << m.to;
    }
    EXPECT_EQ(list->MoveKey(1, 9, 5), 0);
    EXPECT_EQ(list->MoveKey(7, 0, 5), 0);
    // Every key keeps its order.
    for (int32_t i = 0; i + 1 < list->KeyCount(1); ++i)
        EXPECT_LT(list->KeyTime(1, i), list->KeyTime(1, i + 1));
    // KeyTime with an index of 0 or less answers the first key.
    EXPECT_EQ(list->KeyTime(1, -4), list->FirstKeyTime(1));
}

TEST(KeyTimes, ShiftingSelectedRunsMovesThemTogether) {
    struct cCase {
        double nextKey;
        double offset;
        double expectedFirst, expectedSecond;
    };
    const cCase cases[] = {
        {40, 10, 20, 21},           // room enough: both move by 10
        {15, 10, 14.9998, 14.9999}, // the later stops before the next key, the earlier follows
        {40, -30, -20, -19},        // backwards, from the first key on
    };
    for (const cCase& c : cases) {
        tList list = NewList();
        AddTrack(list.get(), 1, kKeyTypeReal,
                 {{10, cKeyArgs::Real(0)}, {11, cKeyArgs::Real(1)}, {c.nextKey, cKeyArgs::Real(2)}});
        list->SelectKey(1, 0, 1);
        list->SelectKey(1, 1, 1);
        EXPECT_EQ(list->ShiftSelectedKeys(1, c.offset), 2);
        EXPECT_NEAR(list->KeyTime(1, 0), c.expectedFirst, 1e-9);
        EXPECT_NEAR(list->KeyTime(1, 1), c.expectedSecond, 1e-9);
        EXPECT_EQ(list->KeyTime(1, 2), c.nextKey);
    }
}

TEST(KeyTimes, ShiftScaleReverseAndMoveAcrossTracks) {
    tList list = NewList();
    AddTrack(list.get(), 1, kKeyTypeReal, {{0, cKeyArgs::Real(0)}, {10, cKeyArgs::Real(1)}, {20, cKeyArgs::Real(2)}});
    AddTrack(list.get(), 2, kKeyTypeReal, {{10, cKeyArgs::Real(5)}, {30, cKeyArgs::Real(6)}});

    EXPECT_EQ(list->ShiftKeys(0, 0), 0);
    EXPECT_EQ(list->ShiftKeys(2, 5), 2);
    EXPECT_EQ(list->FirstKeyTime(2), 15);
    EXPECT_EQ(list->LastKeyTime(0), 35);
    EXPECT_EQ(list->FirstKeyTime(0), 0);

    list->ScaleKeyTimes(1, 10, 2);
    EXPECT_EQ(list->KeyTime(1, 0), -10);
    EXPECT_EQ(list->KeyTime(1, 2), 30);

    // Reversal of the run of selected keys 0 and 1 of track 1 (times -10 and 10).
    list->SelectKey(1, 0, 1);
    list->SelectKey(1, 1, 1);
    const double out[3] = {7, 0, 0};
    list->SetKeyTangent(1, 0, 1, out);
    list->ReverseSelectedKeys(1);
    EXPECT_EQ(list->KeyTime(1, 0), -10);
    EXPECT_DOUBLE_EQ(RealAt(list.get(), 1, -10), 1);
    EXPECT_DOUBLE_EQ(RealAt(list.get(), 1, 10), 0);
    EXPECT_DOUBLE_EQ(list->FindTrack(1)->firstKey->next->Value().inHandle[0], 7);
    EXPECT_EQ(list->KeyTime(1, 2), 30);

    // Id 0: the key at the reference time (from the last track) moves in every track that has one.
    AddTrack(list.get(), 3, kKeyTypeReal, {{15, cKeyArgs::Real(0)}});
    EXPECT_EQ(list->MoveKey(0, 0, 12), 2);
    EXPECT_EQ(list->FirstKeyTime(2), 12);
    EXPECT_EQ(list->FirstKeyTime(3), 12);
    EXPECT_EQ(list->MoveKey(0, 0, 12), 0);
}

TEST(KeySelection, SelectionOperations) {
    tList list = NewList();
    AddTrack(list.get(), 1, kKeyTypeReal,
             {{0, cKeyArgs::Real(0)}, {10, cKeyArgs::Real(1)}, {20, cKeyArgs::Real(2)}, {30, cKeyArgs::Real(3)}});
    AddTrack(list.get(), 2, kKeyTypeReal, {{5, cKeyArgs::Real(0)}});

    EXPECT_EQ(list->HasSelectedKeys(0), 0);
    EXPECT_EQ(list->SelectKey(1, 1, 1), 1);
    EXPECT_EQ(list->SelectKey(1, 9, 1), 0);
    EXPECT_EQ(list->SelectKey(1, 3, 1), 1);
    EXPECT_EQ(list->IsKeySelected(1, 1), 1);
    EXPECT_EQ(list->IsKeySelected(0, 1), 0);
    EXPECT_EQ(list->HasSelectedKeys(2), 0);
    EXPECT_EQ(list->HasSelectedKeys(0), 1);

    struct cAround {
        double time;
        uint32_t bits;
    };
    const cAround around[] = {
        {10, 1},     // at the selected key 1
        {20, 2 | 4}, // at key 2: both neighbours selected
        {15, 2},     // between keys 1 and 2: the key before
        {25, 4},     // between 2 and 3: the key after is selected
        {-5, 0},     // before the first key
        {31, 2},     // after every key, the last selected
    };
    for (const cAround& a : around)
        EXPECT_EQ(list->SelectionAround(1, a.time), a.bits) << a.time;

    // Index -1 sets every key and answers how many were selected.
    EXPECT_EQ(list->SelectKey(1, -1, 0), 2);
    EXPECT_EQ(list->SelectKey(1, -1, 1), 0);
    list->SetTime(5, true);
    EXPECT_EQ(list->SelectCurrentKey(0, 0), 1);
    EXPECT_EQ(list->HasSelectedKeys(0), 1);
    EXPECT_EQ(list->DeleteSelectedKeys(1), 4);
    EXPECT_EQ(list->IsEmpty(1), 1);
    EXPECT_EQ(list->IsEmpty(0), 0);

    // DeleteKeyAt with id 0 counts through the keys of every track in list order.
    AddTrack(list.get(), 3, kKeyTypeReal, {{1, cKeyArgs::Real(0)}, {2, cKeyArgs::Real(0)}});
    EXPECT_EQ(list->DeleteKeyAt(0, 2), 1);
    EXPECT_EQ(list->KeyTime(3, 0), 1);
    EXPECT_EQ(list->DeleteKeyAt(0, 5), 0);
}

TEST(KeyValues, PointComponentsOffsetsAndInterpolationModes) {
    tList list = NewList();
    AddTrack(list.get(), 5, kKeyTypePoint,
             {{0, cKeyArgs::Point(0, 0, 0)}, {10, cKeyArgs::Point(1, 2, 3), 2}, {20, cKeyArgs::Point(0, 0, 9)}});
    list->SetTime(10, true);
    // Mask 5 writes x and z into the current key; its smooth mode resets the z handles from the neighbours.
    list->SetPointComponents(5, 5, 7, 8, 6);
    const cKey* key = list->FindTrack(5)->firstKey->next;
    EXPECT_EQ(key->Value().x, 7);
    EXPECT_EQ(key->Value().y, 2);
    EXPECT_EQ(key->Value().z, 6);
    EXPECT_DOUBLE_EQ(key->Value().outHandle[2], 9.0 / 6);
    EXPECT_DOUBLE_EQ(key->Value().inHandle[2], -9.0 / 6);

    list->SelectKey(5, 0, 1);
    list->SelectKey(5, 2, 1);
    EXPECT_EQ(list->SetSelectedPointComponents(5, 2, 0, -1, 0), 2);
    EXPECT_EQ(list->FindTrack(5)->lastKey->Value().y, -1);
    const cKeyArgs delta = cKeyArgs::Point(1, 1, 1);
    EXPECT_EQ(list->OffsetSelectedKeys(5, delta), 2);
    EXPECT_EQ(list->FindTrack(5)->firstKey->Value().z, 1);

    // Mode 1 on a current value that has mode 1 already changes nothing.
    EXPECT_EQ(list->SetInterpolation(5, 1), 1);
    EXPECT_EQ(list->SetInterpolation(5, 1), 0);
    EXPECT_EQ(list->KeyInterpolation(5, 1), 1u);
    EXPECT_EQ(list->SetKeyInterpolation(5, 0, 2), -1);
    EXPECT_EQ(list->KeyInterpolation(5, 0), 2u);
    EXPECT_EQ(list->SetKeyInterpolation(0, 0, 2), 0);
}

TEST(KeyHandles, AutomaticHandlesOfLinearAndSmoothKeys) {
    tList list = NewList();
    AddTrack(list.get(), 1, kKeyTypeReal,
             {{0, cKeyArgs::Real(0)}, {10, cKeyArgs::Real(6), 2}, {20, cKeyArgs::Real(18)}});
    double handle[3];
    // The first key is linear without a previous key: out = d, in = -d with d = (6 - 0) / 6.
    list->GetKeyTangent(handle, 1, 0, 1);
    EXPECT_DOUBLE_EQ(handle[0], 1);
    list->GetKeyTangent(handle, 1, 0, 0);
    EXPECT_DOUBLE_EQ(handle[0], -1);
    // The smooth middle key: out = (18 - 0) |AB| / (3 |AB| + |PA|) = 18 * 12 / 42, in = -(18 - 0) * 6 / (36 + 6).
    list->GetKeyTangent(handle, 1, 1, 1);
    EXPECT_DOUBLE_EQ(handle[0], 18.0 * 12 / 42);
    list->GetKeyTangent(handle, 1, 1, 0);
    EXPECT_DOUBLE_EQ(handle[0], -18.0 * 6 / 42);
    // No such key: zeros.
    list->GetKeyTangent(handle, 1, 7, 0);
    EXPECT_EQ(handle[0], 0);

    // A changed key clears the flags near it, so the handles follow the new value.
    list->SelectKey(1, 2, 1);
    list->OffsetSelectedKeys(1, cKeyArgs::Real(6));
    list->GetKeyTangent(handle, 1, 1, 1);
    EXPECT_DOUBLE_EQ(handle[0], 24.0 * 18 / 60);
}

struct cHookLog {
    std::vector<std::string> calls;
    int32_t autoKeyInHook = -1;
};
cHookLog* gLog = nullptr;

void LogBefore(cKeyList*, int32_t id, const double* args, int32_t count) {
    std::string call = "before " + std::to_string(id);
    for (int32_t i = 0; i < count; ++i)
        call += " " + std::to_string(int(args[i]));
    gLog->calls.push_back(call);
}
void LogChange(cKeyList*, int32_t id) {
    gLog->calls.push_back("change " + std::to_string(id));
    gLog->autoKeyInHook = gAutoKey;
}
void LogTime(cKeyList*) {
    gLog->calls.push_back("time");
}

TEST(KeyNotifications, BatchesHooksAndTheAutomaticKeySwitch) {
    cHookLog log;
    gLog = &log;
    tList list = NewList();
    AddTrack(list.get(), 1, kKeyTypeReal, {{0, cKeyArgs::Real(0)}});
    list->beforeChangeHook = LogBefore;
    list->changeHook = LogChange;

    // Without a time hook a time change calls the change hook with 0.
    list->SetTime(4, true);
    EXPECT_EQ(log.calls, std::vector<std::string>({"change 0"}));
    list->timeHook = LogTime;

    struct cCase {
        const char* name;
        void (*run)(cKeyList*);
        std::vector<std::string> expected;
    };
    const cCase cases[] = {
        {"move", [](cKeyList* l) { l->MoveKey(1, 0, 3); }, {"before 1 0 3", "change 0"}},
        {"time", [](cKeyList* l) { l->SetTime(2, true); }, {"time"}},
        {"nested batch with change and time",
         [](cKeyList* l) {
             l->BeginChange();
             l->BeginChange();
             l->SetTime(1, true);
             l->SetTrackValue(1, cKeyArgs::Real(2));
             l->EndChange();
             l->EndChange();
         },
         {"before 0", "change 0"}},
        {"batch with time only",
         [](cKeyList* l) {
             l->BeginChange();
             l->SetTime(6, true);
             l->EndChange();
         },
         {"before 0", "time"}},
        {"end without begin", [](cKeyList* l) { EXPECT_EQ(l->EndChange(), 0u); }, {}},
        {"remove a missing track", [](cKeyList* l) { l->RemoveTrack(9); }, {}},
        {"rename", [](cKeyList* l) { l->RenameTrack(1, "new"); }, {"change 1", "before 0"}},
    };
    for (const cCase& c : cases) {
        log.calls.clear();
        c.run(list.get());
        EXPECT_EQ(log.calls, c.expected) << c.name;
    }

    // With the switch on, setting a value adds a key; the hook runs with the switch off.
    gAutoKey = 1;
    list->SetTime(50, true);
    list->SetTrackValue(1, cKeyArgs::Real(8));
    EXPECT_EQ(log.autoKeyInHook, 0);
    EXPECT_EQ(gAutoKey, 1);
    gAutoKey = 0;
    EXPECT_EQ(list->KeyCount(1), 2);
    EXPECT_DOUBLE_EQ(RealAt(list.get(), 1, 50), 8);
    gLog = nullptr;
}

TEST(KeyTracks, LookupOrderRemovalAndSorting) {
    tList list = NewList();
    const char* names[] = {"beta", "Alpha", "gamma", "ALPHA2"};
    for (int32_t i = 0; i < 4; ++i)
        ASSERT_EQ(list->CreateTrack(-(65536 + 256 * i), names[i], kKeyTypeReal, cKeyArgs::Real(i)), 1);
    EXPECT_EQ(list->CreateTrack(0, "no id", kKeyTypeReal, cKeyArgs()), 0);
    EXPECT_EQ(list->TrackIdAt(2), -(65536 + 512));
    EXPECT_EQ(list->TrackIdAt(0), -65536);
    EXPECT_EQ(list->TrackIdAt(4), 0);
    EXPECT_EQ(list->TrackIdAt(-1), 0);

    SortTracksByName(list.get());
    std::vector<std::string> order;
    for (int32_t i = 0; const int32_t id = list->TrackIdAt(i); ++i)
        order.push_back(list->TrackName(id));
    EXPECT_EQ(order, std::vector<std::string>({"Alpha", "ALPHA2", "beta", "gamma"}));

    // Lookups after the cache moved around still find every track, also after a removal.
    list->RemoveTrack(-65536);
    EXPECT_EQ(list->FindTrack(-65536), nullptr);
    EXPECT_EQ(list->TrackIdAt(2), -(65536 + 512));
    for (int32_t id : {-(65536 + 768), -(65536 + 256), -(65536 + 512)})
        EXPECT_NE(list->FindTrack(id), nullptr) << id;
    cKeyArgs value;
    EXPECT_EQ(list->GetTrackValue(-(65536 + 256), &value), 1);
    EXPECT_EQ(value.d[0], 1);
    EXPECT_EQ(list->GetTrackValue(12, &value), 0);
}

TEST(KeyTracks, RetimeByArcLengthAndValueScaling) {
    tList list = NewList();
    // A straight path: lengths 1 and 3 (y counts double), so the middle key lands a quarter of the way.
    AddTrack(list.get(), 5, kKeyTypePoint,
             {{0, cKeyArgs::Point(0, 0, 0)}, {50, cKeyArgs::Point(0, 0.5, 0)}, {100, cKeyArgs::Point(0, 2, 0)}});
    RetimeByArcLength(list.get(), 5, 2.0);
    EXPECT_NEAR(list->KeyTime(5, 1), 25, 1e-9);
    EXPECT_EQ(list->KeyTime(5, 0), 0);
    EXPECT_EQ(list->KeyTime(5, 2), 100);

    AddTrack(list.get(), 1, kKeyTypeReal, {{0, cKeyArgs::Real(2)}, {1, cKeyArgs::Real(-3)}});
    ScaleTrackValues(list.get(), 1, 1.5);
    EXPECT_DOUBLE_EQ(RealAt(list.get(), 1, 0), 3);
    EXPECT_DOUBLE_EQ(RealAt(list.get(), 1, 1), -4.5);
}

TEST(KeyLists, RegistryAndConveniences) {
    const int32_t before = KeyListCount();
    {
        tList a = NewList(nullptr);
        tList b(CreateKeyList(nullptr, nullptr));
        EXPECT_EQ(KeyListCount(), before + 2);
        ASSERT_EQ(a->CreateTrack(1, "c", kKeyTypeColour, cKeyArgs()), 1);
        PutTrackColour(nullptr, a.get(), 1, 0x80FF4020);
        cKeyArgs out;
        a->GetTrackValue(1, &out);
        EXPECT_EQ(out.pixel, 0x80FF4020u);
        EXPECT_EQ(a->FindTrack(1)->currentValue.red, 255);
    }
    EXPECT_EQ(KeyListCount(), before);
    EXPECT_EQ(ChooseInterpolationMode(2), 2u);
    EXPECT_TRUE(InterpolationModeName(3).IsEmpty());
}

} // namespace
