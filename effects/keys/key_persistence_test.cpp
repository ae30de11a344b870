/*
 * Checks that key lists keep their keys through a config section, a clone, a copied selection and
 * a paste. The persistence tests save a list and compare it bit by bit with the one it is loaded
 * into, or write entries by hand, many of them damaged, and state which keys must come out.
 * FilledList gives the same tracks and keys on each call, so a second call serves as the expected
 * result. Loading fills tracks a list already has, so a target needs its tracks before LoadAll or
 * LoadTrack.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "effects/keys/internal/key_list_test_support.h"
#include "effects/keys/key_list.h"
#include "foundation/config_file.h"
#include "foundation/file.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/wide_string.h"

namespace {

const cWString kKeysSection(u"Filter");

cWString Wide(const char* text) {
    return MultiByteToWString(text, 1);
}

// AddKey stores the track's current value at the list's current time, so both are set first. The
// mode goes straight into the current value, after SetTrackValueArgs, because cKeyArgs is built
// from the value alone. The track must exist: FindTrack's result is used unchecked.
void AddKeyAt(cKeyList* list, int32_t id, double time, const cKeyArgs& value, uint32_t mode = 0) {
    list->SetTime(time, true);
    list->SetTrackValueArgs(id, value);
    list->FindTrack(id)->currentValue.mode = mode;
    list->AddKey(id);
}

// Every field the same bytes (the block's padding aside).
bool SameBlock(const cKeyValue& a, const cKeyValue& b) {
    bool same = a.mode == b.mode && a.integer == b.integer;
    // Compared with SameBits because == takes -0.0 for 0.0. Both arrays must name the fields in
    // the same order, and a new field of cKeyValue belongs in both, or its loss goes unnoticed.
    const double fa[] = {a.red, a.green, a.blue, a.alpha, a.real, a.x, a.y, a.z, a.reserved1, a.reserved2};
    const double fb[] = {b.red, b.green, b.blue, b.alpha, b.real, b.x, b.y, b.z, b.reserved1, b.reserved2};
    for (size_t i = 0; i < std::size(fa); ++i)
        same = same && SameBits(fa[i], fb[i]);
    for (int32_t i = 0; i < 3; ++i)
        same = same && SameBits(a.inHandle[i], b.inHandle[i]) && SameBits(a.outHandle[i], b.outHandle[i]);
    for (int32_t i = 0; i < 4; ++i)
        same = same && SameBits(a.quaternion[i], b.quaternion[i]);
    return same;
}

// Every field of every key, and the current values, the same bytes.
void ExpectSameTracks(cKeyList* a, cKeyList* b) {
    ASSERT_EQ(a->KeyCount(0), b->KeyCount(0));
    for (cKeyTrack* track = a->firstTrack; track != nullptr; track = track->next) {
        SCOPED_TRACE(track->id);
        // Matched by id, so the order of the tracks in the two lists plays no part here.
        cKeyTrack* other = b->FindTrack(track->id);
        ASSERT_NE(other, nullptr);
        EXPECT_TRUE(SameBlock(track->currentValue, other->currentValue));
        const cKey* k = track->firstKey;
        const cKey* o = other->firstKey;
        // Ends with the shorter track; both pointers being null afterwards shows that the key
        // counts agree.
        for (; k != nullptr && o != nullptr; k = k->next, o = o->next) {
            EXPECT_TRUE(SameBits(k->Time(), o->Time())) << k->Time();
            EXPECT_TRUE(SameBlock(k->Value(), o->Value())) << k->Time();
        }
        EXPECT_EQ(k, nullptr);
        EXPECT_EQ(o, nullptr);
    }
}

// A list with a track of every key type and values that six digits would not keep.
tList FilledList(const char* idText) {
    tList list(CreateKeyList("list", idText));
    // Values whose text easily loses bits: fractions that binary cannot hold exactly, negative
    // zero, the smallest denormal and the largest finite double. Results such as v / 3 and 1 - v
    // below stay finite.
    const double awkward[] = {0.1, 1.0 / 3, -0.0, 5e-324, 1.7976931348623157e308, 0.123456789, -2.5e-17};
    list->CreateTrack(1, "real", kKeyTypeReal, cKeyArgs::Real(1.0 / 7));
    list->CreateTrack(2, "colour", kKeyTypeColour, cKeyArgs());
    list->CreateTrack(3, "pixel", kKeyTypePixel, cKeyArgs::Pixel(0x80402010));
    list->CreateTrack(4, "step", kKeyTypeInteger, cKeyArgs::Int(-7));
    list->CreateTrack(-(65536 + 5), "point", kKeyTypePoint, cKeyArgs::Point(1, 2, 3));
    list->CreateTrack(-(65536 + 7), "rotation", kKeyTypeQuaternion, cKeyArgs());
    list->CreateTrack(6, "blend", kKeyTypeInteger0, cKeyArgs::Int(INT32_MIN));
    for (int32_t i = 0; i < 7; ++i) {
        // At six significant digits all seven times would be written as 1.23457e+06 and fall
        // together.
        const double t = 1234567.0 + i * 0.1; // beyond six digits: times must survive as well
        const double v = awkward[i];
        AddKeyAt(list.get(), 1, t, cKeyArgs::Real(v), uint32_t(i % 3));
        AddKeyAt(list.get(), 2, t, cKeyArgs::Colour(v, 255.5, i, 1e-9));
        AddKeyAt(list.get(), 3, t, cKeyArgs::Pixel(0x01020304u * uint32_t(i + 1)));
        AddKeyAt(list.get(), 4, t, cKeyArgs::Int(INT32_MAX - i));
        AddKeyAt(list.get(), -(65536 + 5), t, cKeyArgs::Point(v, -v, v / 3), uint32_t(i % 3));
        AddKeyAt(list.get(), -(65536 + 7), t, cKeyArgs::Quaternion(v, 0.5, -0.5, 1 - v));
        AddKeyAt(list.get(), 6, t, cKeyArgs::Int(-i));
    }
    for (cKeyTrack* track = list->firstTrack; track != nullptr; track = track->next) {
        for (cKey* key = track->firstKey; key != nullptr; key = key->next) {
            cKeyValue value = key->Value();
            value.inHandle[0] = key->Time() / 3;
            value.outHandle[0] = -key->Time() / 7;
            // The entry of a point key has room for three handle pairs, that of the other types
            // for the first pair alone, so further handles are set just where they can survive a
            // save.
            if (track->keyType == kKeyTypePoint) {
                value.inHandle[1] = 0.7;
                value.outHandle[2] = -key->Time() / 11;
            }
            value.reserved1 = 1e-300;
            value.reserved2 = -3.14159265358979;
            track->SetKeyValue(key, value);
        }
    }
    list->SetTime(1234567.25, true);
    return list;
}

TEST(KeyPersistence, WholeListRoundTripIsBitExact) {
    tList source = FilledList("cFSFBlender");
    cConfigFile file;
    cConfigFile* cell = &file;
    ASSERT_EQ(source->SaveAll(&cell, kKeysSection), 1);

    // Written out and read back as a file would be.
    cFileMemory written;
    ASSERT_EQ(file.Write(written, false), 0);
    ASSERT_EQ(written.Close(), 0);
    cConfigFile reread;
    cFileMemory input(written.GetData(), written.Size());
    ASSERT_EQ(reread.Read(input), 0);

    // The id text differs from the source's in case alone, which LoadAll must accept. The tracks
    // are needed because loading creates none; emptying them makes sure that the keys compared
    // below came out of the file.
    tList target = FilledList("CFSFBLENDER");
    target->DeleteAllKeys(0);
    target->SetTime(1234567.25, true);
    cConfigFile* rereadCell = &reread;
    ASSERT_EQ(target->LoadAll(&rereadCell, kKeysSection), 1);
    ExpectSameTracks(source.get(), target.get());

    // One track under a prefix, as a parameter stores it.
    cConfigFile one;
    EXPECT_TRUE(source->SaveTrack(one, kKeysSection, cWString(u"Param_3_Key_0_"), -(65536 + 5)));
    // A list of another kind: loading a single track works without matching id texts, unlike
    // LoadAll.
    tList single = FilledList("other");
    single->DeleteAllKeys(0);
    EXPECT_TRUE(single->LoadTrack(one, kKeysSection, cWString(u"Param_3_Key_0_"), -(65536 + 5)));
    EXPECT_EQ(single->KeyCount(-(65536 + 5)), 7);
    const cKey* a = source->FindTrack(-(65536 + 5))->firstKey;
    for (const cKey* b = single->FindTrack(-(65536 + 5))->firstKey; b != nullptr; b = b->next, a = a->next)
        EXPECT_TRUE(SameBlock(a->Value(), b->Value()));
}

// Pins down the text itself, which a round trip cannot do: a writer and a reader changed together
// would still agree. An entry holds time, value, mode, handles and reserved numbers, so "3 2.5 1
// -0.5 0.25 0 0" is time 3, real 2.5, mode 1, in handle -0.5, out handle 0.25 and two reserved
// zeros.
TEST(KeyPersistence, WrittenEntriesOfEachKeyType) {
    struct cCase {
        int32_t keyType;
        cKeyArgs value;
        const char* keyText;
    };
    // The pixel 0xFF000102 becomes 0 1 2 255: the three lower bytes from high to low, then the top
    // byte. A point key ends in eight numbers instead of four because of its three handle pairs.
    // Type 0 is written like an integer.
    const cCase cases[] = {
        {kKeyTypeReal, cKeyArgs::Real(2.5), "3 2.5 1 -0.5 0.25 0 0"},
        {kKeyTypeColour, cKeyArgs::Colour(1, 2, 3, 4), "3 1 2 3 4 1 -0.5 0.25 0 0"},
        {kKeyTypePixel, cKeyArgs::Pixel(0xFF000102), "3 0 1 2 255 1 -0.5 0.25 0 0"},
        {kKeyTypeInteger, cKeyArgs::Int(-12), "3 -12 1 -0.5 0.25 0 0"},
        {kKeyTypePoint, cKeyArgs::Point(1, 2, 3), "3 1 2 3 1 -0.5 0.25 0 0 0 0 0 0"},
        {kKeyTypeQuaternion, cKeyArgs::Quaternion(0, 0, 1e-07, 1), "3 0 0 1e-07 1 1 -0.5 0.25 0 0"},
        {0, cKeyArgs::Int(5), "3 5 1 -0.5 0.25 0 0"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.keyType);
        tList list(CreateKeyList("l", "kind"));
        list->CreateTrack(9, "t", c.keyType, cKeyArgs());
        AddKeyAt(list.get(), 9, 3, c.value, 1);
        const double in[3] = {-0.5, 0, 0}, out[3] = {0.25, 0, 0};
        list->SetKeyTangent(9, 0, 0, in);
        list->SetKeyTangent(9, 0, 1, out);
        cConfigFile file;
        cConfigFile* cell = &file;
        list->SaveAll(&cell, kKeysSection);
        // Entry names carry the track's position in the section, not its id: track 9 is the first
        // one, so KP0_ID holds 9 and KE0_0 is its first key.
        EXPECT_EQ(Narrow(file.GetValue(kKeysSection, cWString(u"KE0_0"))), c.keyText);
        EXPECT_EQ(Narrow(file.GetValue(kKeysSection, cWString(u"KP0_ID"))), "9");
        EXPECT_EQ(Narrow(file.GetValue(kKeysSection, cWString(u"KP0_Type"))), std::to_string(c.keyType));
        EXPECT_EQ(Narrow(file.GetValue(kKeysSection, cWString(u"KeyListNameID"))), "kind");
    }
}

// A load that finds no matching id text must leave the list as it was, down to the bits; copy is
// not loaded into and serves as the measure.
TEST(KeyPersistence, ForeignSectionsChangeNothing) {
    tList list = FilledList("cFSFBlender");
    tList copy = FilledList("cFSFBlender");
    cConfigFile file;
    cConfigFile* cell = &file;
    tList other = FilledList("cFSFGlow");
    other->SaveAll(&cell, kKeysSection);
    EXPECT_EQ(list->LoadAll(&cell, kKeysSection), 0);
    ExpectSameTracks(copy.get(), list.get());

    // A list without id text matches nothing, even a section without one.
    tList anonymous(CreateKeyList("a", nullptr));
    cConfigFile empty;
    cConfigFile* emptyCell = &empty;
    anonymous->SaveAll(&emptyCell, kKeysSection);
    EXPECT_EQ(anonymous->LoadAll(&emptyCell, kKeysSection), 0);

    // Tracks the section does not name keep their keys; ids the list lacks are skipped.
    cConfigFile partial;
    // Matches cFSFBlender, case aside. Entry 0 names track 77, which the list lacks, so KE0_0 goes
    // nowhere. Entry 1 names track 1, whose seven keys give way to the one at time 5. The load
    // still answers 1.
    partial.SetString(kKeysSection, cWString(u"KeyListNameID"), "cfsfblender");
    partial.SetString(kKeysSection, cWString(u"KP0_ID"), "77");
    partial.SetString(kKeysSection, cWString(u"KE0_0"), "1 1 0 0 0 0 0");
    partial.SetString(kKeysSection, cWString(u"KP1_ID"), "1");
    partial.SetString(kKeysSection, cWString(u"KE1_0"), "5 9 0 0 0 0 0");
    cConfigFile* partialCell = &partial;
    EXPECT_EQ(list->LoadAll(&partialCell, kKeysSection), 1);
    EXPECT_EQ(list->KeyCount(1), 1);
    EXPECT_EQ(list->KeyCount(2), 7);
    EXPECT_EQ(list->FindTrack(77), nullptr);

    // LoadTrack answers false for id 0 and for an id the list lacks, while SaveTrack answers true
    // for that same missing id.
    EXPECT_FALSE(list->LoadTrack(partial, kKeysSection, cWString(u"P_"), 0));
    EXPECT_FALSE(list->LoadTrack(partial, kKeysSection, cWString(u"P_"), 12345));
    EXPECT_TRUE(list->SaveTrack(partial, kKeysSection, cWString(u"P_"), 12345));
}

// Each row is loaded into a track that already has keys at 10 and 20. Once the section names track
// 1, those keys go, even if no entry gives a new one; if the track is not reached, they stay.
// Entry names are matched with case aside and no further than the underscore, so KE0_x and ke0_zz
// both belong to entry 0.
TEST(KeyPersistence, DamagedEntriesAreReadSafely) {
    struct cCase {
        const char* name;
        std::vector<std::pair<const char*, const char*>> entries;
        std::vector<double> times; // of the loaded keys of the real track (id 1)
        std::vector<double> reals;
    };
    // KE00_0 is not entry 0, as a leading zero makes another name. An id too big for 32 bits names
    // no track, yet the search goes on to KP1_ID; an empty KP0_ID stops it, so the keys at 10 and
    // 20 remain. In the last row the oversized mode and handle do not cost the key its time 1 and
    // value 1.
    const std::vector<cCase> cases = {
        {"ends early: the rest stays zero", {{"KP0_ID", "1"}, {"KE0_0", "4"}}, {4}, {0}},
        {"no time: left out", {{"KP0_ID", "1"}, {"KE0_0", "abc 2"}, {"KE0_1", ""}}, {}, {}},
        {"times that are no numbers",
         {{"KP0_ID", "1"}, {"KE0_0", "nan 1"}, {"KE0_1", "inf 2"}, {"KE0_2", "-inf"}},
         {},
         {}},
        {"huge track numbers",
         {{"KP0_ID", "1"}, {"KE99999999999999_0", "1 1"}, {"KE2147483647_0", "2 2"}, {"KE0_0", "3 3"}},
         {3},
         {3}},
        {"leading zero is another name", {{"KP0_ID", "1"}, {"KE00_0", "1 1"}, {"KE0_x", "2 2"}}, {2}, {2}},
        {"the name after the track number is not read",
         {{"KP0_ID", "1"}, {"KE0_", "6 6"}, {"ke0_zz", "7 7"}},
         {6, 7},
         {6, 7}},
        {"id beyond 32 bits ends nothing but names no track",
         {{"KP0_ID", "99999999999"}, {"KE0_0", "1 1"}, {"KP1_ID", "1"}, {"KE1_0", "8 8"}},
         {8},
         {8}},
        {"empty id ends the list", {{"KP0_ID", ""}, {"KP1_ID", "1"}, {"KE1_0", "1 1"}}, {10, 20}, {1, 2}},
        {"huge mode and integer fields", {{"KP0_ID", "1"}, {"KE0_0", "1 1 99999999999 1e999 0 0 0"}}, {1}, {1}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        tList list(CreateKeyList("l", "kind"));
        list->CreateTrack(1, "real", kKeyTypeReal, cKeyArgs());
        AddKeyAt(list.get(), 1, 10, cKeyArgs::Real(1));
        AddKeyAt(list.get(), 1, 20, cKeyArgs::Real(2));
        cConfigFile file;
        file.SetString(kKeysSection, cWString(u"KeyListNameID"), "kind");
        for (const auto& [key, value] : c.entries)
            file.SetString(kKeysSection, Wide(key), Wide(value));
        cConfigFile* cell = &file;
        // The answer is 1 in each row: it tells that the id text matched, not that the entries
        // were sound.
        EXPECT_EQ(list->LoadAll(&cell, kKeysSection), 1);
        ASSERT_EQ(list->KeyCount(1), int32_t(c.times.size()));
        for (size_t i = 0; i < c.times.size(); ++i) {
            EXPECT_EQ(list->KeyTime(1, int32_t(i)), c.times[i]);
            EXPECT_EQ(list->FindTrack(1)->KeyAt(int32_t(i))->Value().real, c.reals[i]);
        }
    }

    // One track: a key text that ends early keeps the fields of the key before it.
    tList list(CreateKeyList("l", "kind"));
    list->CreateTrack(5, "point", kKeyTypePoint, cKeyArgs());
    cConfigFile file;
    file.SetString(kKeysSection, cWString(u"P_KE_0"), "1 4 5 6 2");
    // Takes x 7 from the text, and y 5, z 6 and mode 2 from the key before.
    file.SetString(kKeysSection, cWString(u"P_KE_1"), "2 7");
    file.SetString(kKeysSection, cWString(u"P_KE_2"), "x 1 1 1"); // no time: no key
    file.SetString(kKeysSection, cWString(u"P_KE_4"), "9 9 9 9"); // after a gap: not read
    file.SetString(kKeysSection, cWString(u"P_KP_Val"), "0.5");
    EXPECT_TRUE(list->LoadTrack(file, kKeysSection, cWString(u"P_"), 5));
    ASSERT_EQ(list->KeyCount(5), 2);
    const cKey* second = list->FindTrack(5)->lastKey;
    EXPECT_EQ(second->Value().x, 7);
    EXPECT_EQ(second->Value().y, 5);
    EXPECT_EQ(second->Value().mode, 2u);
    EXPECT_EQ(list->FindTrack(5)->currentValue.x, 0.5);

    // A stored stack's track (as a parameter reads it) takes no number that is not finite: a time that is not one
    // adds no key, and a value field that is not one ends the key's reading there, as a field that does not scan.
    tList stored(CreateKeyList("l", "kind"));
    stored->CreateTrack(5, "point", kKeyTypePoint, cKeyArgs());
    cConfigFile extremes;
    extremes.SetString(kKeysSection, cWString(u"P_KE_0"), "nan 1 1 1");
    extremes.SetString(kKeysSection, cWString(u"P_KE_1"), "inf 1 1 1");
    // The two entries before this one exist but have no usable time, which does not end the
    // reading as a missing number does. Here x becomes 4, nan stops the entry, y and z stay 0 and
    // the 6 is not read.
    extremes.SetString(kKeysSection, cWString(u"P_KE_2"), "3 4 nan 6");
    // Stops at its first value, so the key repeats the one before: x 4, y 0, z 0. The 7 is not
    // reached.
    extremes.SetString(kKeysSection, cWString(u"P_KE_3"), "5 -inf 1e999 7");
    extremes.SetString(kKeysSection, cWString(u"P_KP_Val"), "inf 8");
    EXPECT_TRUE(stored->LoadTrack(extremes, kKeysSection, cWString(u"P_"), 5));
    ASSERT_EQ(stored->KeyCount(5), 2);
    const cKey* first = stored->FindTrack(5)->firstKey;
    EXPECT_EQ(first->Time(), 3);
    EXPECT_EQ(first->Value().x, 4);
    EXPECT_EQ(first->Value().y, 0);
    EXPECT_EQ(first->next->Time(), 5);
    EXPECT_EQ(first->next->Value().x, 4);
    EXPECT_EQ(first->next->Value().z, 0);
    for (const cKey* key = first; key != nullptr; key = key->next)
        EXPECT_TRUE(std::isfinite(key->Value().x) && std::isfinite(key->Value().y) && std::isfinite(key->Value().z));
    EXPECT_TRUE(std::isfinite(stored->FindTrack(5)->currentValue.x));
}

// A name goes when it starts with KP or KE, case aside, and a digit follows. Kp9 goes although it
// has no underscore; KP_Val, KPx and the bare KE stay.
TEST(KeyPersistence, RemoveKeyEntriesTakesOnlyKeyNames) {
    cConfigFile file;
    const char* names[] = {"KP0_ID", "ke12_3", "Kp9", "KeyListNameID", "KP_Val", "KPx", "K1", "Other", "KE"};
    for (const char* name : names)
        file.SetString(kKeysSection, Wide(name), "1");
    tList list(CreateKeyList("l", "kind"));
    cConfigFile* cell = &file;
    list->RemoveKeyEntries(&cell, kKeysSection);
    std::vector<std::string> left;
    for (const char* name : names) {
        if (file.HasKey(kKeysSection, Wide(name)))
            left.push_back(name);
    }
    EXPECT_EQ(left, std::vector<std::string>({"KeyListNameID", "KP_Val", "KPx", "K1", "Other", "KE"}));
}

TEST(KeyCopies, CloneCopySelectedAndCopyTrackKeys) {
    tList list(CreateKeyList("l", "kind"));
    for (int32_t id : {1, 2, 3})
        list->CreateTrack(id, id == 1 ? "A" : id == 2 ? "B" : "C", kKeyTypeReal, cKeyArgs::Real(id));
    AddKeyAt(list.get(), 1, 0, cKeyArgs::Real(10));
    AddKeyAt(list.get(), 1, 5, cKeyArgs::Real(15));
    AddKeyAt(list.get(), 3, 2, cKeyArgs::Real(30));
    list->SetTime(1, true);
    list->changeHook = [](cKeyList*, int32_t) {};

    tList clone(list->Clone());
    ASSERT_NE(clone, nullptr);
    EXPECT_STREQ(clone->idText, "kind");
    EXPECT_EQ(clone->changeHook, nullptr);
    // The clone's first track is the last one created. Order needs its own check, since
    // ExpectSameTracks looks tracks up by id.
    EXPECT_STREQ(clone->TrackName(clone->TrackIdAt(0)), "C");
    EXPECT_STREQ(clone->TrackName(clone->TrackIdAt(2)), "A");
    clone->SetTime(1, true);
    ExpectSameTracks(list.get(), clone.get());

    EXPECT_EQ(list->CopySelectedKeys(), nullptr);
    list->SelectKey(1, 1, 1);
    tList selected(list->CopySelectedKeys());
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->TrackIdAt(0), 1);
    EXPECT_EQ(selected->TrackIdAt(1), 0);
    EXPECT_EQ(selected->KeyCount(1), 1);
    EXPECT_EQ(selected->FindTrack(1)->currentValue.real, 15);

    // Track 3's keys onto track 1, then a track onto itself.
    EXPECT_EQ(list->CopyTrackKeys(list.get(), 3, 1), 1);
    // The copy replaces rather than adds: track 1 had keys at 0 and 5 and ends with track 3's
    // single key at 2.
    EXPECT_EQ(list->KeyCount(1), 1);
    EXPECT_EQ(list->KeyTime(1, 0), 2);
    // Source and target are one track here, so its keys must not be lost before they are read.
    EXPECT_EQ(list->CopyTrackKeys(list.get(), 1, 1), 1);
    EXPECT_EQ(list->KeyCount(1), 1);
    EXPECT_EQ(list->CopyTrackKeys(clone.get(), 9, 1), 0);
    // The clone has keys of its own, so its track 1 still holds the two that were overwritten in
    // the list. The answer 1 is a success flag, not a count of keys.
    EXPECT_EQ(list->CopyTrackKeys(clone.get(), 1, 2), 1);
    EXPECT_EQ(list->KeyCount(2), 2);
}

// The whole source moves by one shift, which keeps the distances between tracks. Its earliest key
// is at 10 and the target's time is 100, so 90 is added: 10 and 11 land on 100 and 101, 12 and 14
// on 102 and 104. PasteKeys answers the number of keys, not a flag.
TEST(KeyCopies, PasteBetweenKindsMovesKeysToTheCurrentTime) {
    struct cCase {
        const char* targetKind;
        int32_t expectedPasted;
        int32_t privateKeys, sharedKeys;
    };
    const cCase cases[] = {
        {"Kind", 4, 2, 2},  // same kind (case aside): every track
        {"other", 2, 0, 2}, // another kind: only the shared negative ids
        {nullptr, 2, 0, 2}, // no id text: another kind
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.targetKind != nullptr ? c.targetKind : "null");
        tList source(CreateKeyList("s", "kind"));
        source->CreateTrack(1, "private", kKeyTypeReal, cKeyArgs());
        source->CreateTrack(-65792, "shared", kKeyTypeReal, cKeyArgs());
        AddKeyAt(source.get(), 1, 12, cKeyArgs::Real(1));
        AddKeyAt(source.get(), 1, 14, cKeyArgs::Real(2));
        AddKeyAt(source.get(), -65792, 10, cKeyArgs::Real(3));
        AddKeyAt(source.get(), -65792, 11, cKeyArgs::Real(4));

        tList target(CreateKeyList("t", c.targetKind));
        target->CreateTrack(1, "private", kKeyTypeReal, cKeyArgs());
        target->CreateTrack(-65792, "shared", kKeyTypeReal, cKeyArgs());
        target->SetTime(100, true);
        EXPECT_EQ(target->PasteKeys(source.get()), c.expectedPasted);
        EXPECT_EQ(target->KeyCount(1), c.privateKeys);
        EXPECT_EQ(target->KeyCount(-65792), c.sharedKeys);
        // The earliest source key lands at the list's current time.
        EXPECT_EQ(target->FirstKeyTime(-65792), 100);
        EXPECT_EQ(target->LastKeyTime(-65792), 101);
        if (c.privateKeys != 0) {
            EXPECT_EQ(target->FirstKeyTime(1), 102);
        }
        EXPECT_EQ(target->currentTime, 100);
    }

    // A paste onto an unselected key at the same time leaves that key; onto a selected one replaces it.
    tList list(CreateKeyList("l", "kind"));
    list->CreateTrack(1, "r", kKeyTypeReal, cKeyArgs());
    AddKeyAt(list.get(), 1, 0, cKeyArgs::Real(5));
    list->SelectKey(1, 0, 1);
    // Taken while the value is 5; the list's own key is then set to 6, so the value shows which of
    // the two survives a paste.
    tList copy(list->CopySelectedKeys());
    cKeyValue six = list->FindTrack(1)->firstKey->Value();
    six.real = 6;
    list->FindTrack(1)->SetKeyValue(list->FindTrack(1)->firstKey, six);
    // The copied key is at 0 as well, so the shift is zero and the paste meets the existing key.
    list->SetTime(0, true);
    list->SelectKey(1, 0, 0);
    // The key is counted although the unselected one in its place stays.
    EXPECT_EQ(list->PasteKeys(copy.get()), 1);
    EXPECT_EQ(list->FindTrack(1)->firstKey->Value().real, 6);
    list->SelectKey(1, 0, 1);
    EXPECT_EQ(list->PasteKeys(copy.get()), 1);
    EXPECT_EQ(list->FindTrack(1)->firstKey->Value().real, 5);
    // Pasting a list into itself ends.
    EXPECT_EQ(list->PasteKeys(list.get()), 1);
    EXPECT_EQ(list->PasteKeys(nullptr), 0);
}

} // namespace
