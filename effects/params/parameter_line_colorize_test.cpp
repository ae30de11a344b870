// The Line Colorize Enhanced setting: its stored keys, reading back the current and the earlier stored form, damaged
// counts, the change of tones per set, the naming of new colour sets, and the parameter's round trip through a filter.
#include "effects/params/parameter_line_colorize.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "effects/params/internal/parameter_kind_test_support.h"
#include "foundation/config_file.h"

namespace {

using nFilterStack::cColorSetValue;
using nFilterStack::cDestinationValue;
using nFilterStack::cLineColorizeEnhancedValue;
using nFilterStack::cParameterLineColorizeEnhanced;
using nParameterTest::cTestFilter;

const cWString kLceSection(u"Filter");

// Builds a set from tones written as 0xAARRGGBB. Id and name stay at their defaults, because
// AddColorSet gives the id and, from its format, the name.
cColorSetValue LceSet(std::vector<uint32_t> tones, bool active = true) {
    cColorSetValue set;
    set.active = active;
    for (uint32_t tone : tones)
        set.AddColor(tone);
    return set;
}

// Cuts each UTF-16 unit to one char, which is exact for the ASCII keys and values used here and
// would garble other text.
std::string LceNarrow(const cWString& text) {
    std::string out;
    for (int32_t i = 0; i < text.Length(); ++i)
        out += char(text[i]);
    return out;
}

// Every key of the section with its value.
std::map<std::string, std::string> LceKeys(cConfigFile& file) {
    std::map<std::string, std::string> keys;
    // The lambda captures nothing; the map travels through the data pointer and has to be cast
    // back to exactly the type passed in below.
    file.EnumerateKeys(
        kLceSection,
        [](const cWString&, const cWString& key, const cWString& value, void* data) -> int32_t {
            (*static_cast<std::map<std::string, std::string>*>(data))[LceNarrow(key)] = LceNarrow(value);
            return 0;
        },
        &keys);
    return keys;
}

TEST(LineColorizeValue, ParameterStoresItsSetsAndDestinationsUnderItsPrefix) {
    cTestFilter filter;
    cLineColorizeEnhancedValue value;
    // The first set gets id 1, which fills the format and gives "Set 1". The second has neither a
    // format nor a name of its own, so its name is stored as an empty string.
    value.AddColorSet(LceSet({0xFF102030u, 0xFF405060u, 0xFF708090u}), cWString(u"Set %d"));
    value.AddColorSet(LceSet({0x80010203u, 0xFF000000u, 0xFFFFFFFFu}, false), cWString());
    value.AddDestination(cDestinationValue(0xFF0000FFu, 21, 12));
    auto* parameter = new cParameterLineColorizeEnhanced(&filter, cWString(u"Lines"), value, 0, cWString());
    filter.AddParameter(parameter);
    cConfigFile file;
    ASSERT_TRUE(parameter->Save(file, kLceSection, cWString(u"Param_1_")));
    std::map<std::string, std::string> keys = LceKeys(file);
    // The parameter's own keys (its name and tracks) are the base's; only the value's are checked here.
    std::map<std::string, std::string> own;
    // Keys come back in small letters although they were saved with capitals. The prefix has 29
    // characters: 8 for "param_1_" and 21 for "_linecolorizeenhanced", so substr(29) leaves the
    // part that belongs to the value.
    for (const auto& [key, text] : keys)
        if (key.rfind("param_1__linecolorizeenhanced", 0) == 0)
            own[key.substr(29)] = text;
    // The whole map is compared, so an extra key fails the test just as a missing one does.
    // Colours are stored as red, green, blue, alpha: 0x80010203 becomes "1 2 3 128".
    const std::map<std::string, std::string> expected = {
        {"_lastid", "2"},
        {"_colorsetcount", "2"},
        {"_colorset0_id", "1"},
        {"_colorset0_isactive", "1"},
        {"_colorset0_name", "Set 1"},
        {"_colorset0_colorcount", "3"},
        {"_colorset0_color0", "16 32 48 255"},
        {"_colorset0_color1", "64 80 96 255"},
        {"_colorset0_color2", "112 128 144 255"},
        {"_colorset1_id", "2"},
        {"_colorset1_isactive", "0"},
        {"_colorset1_name", ""},
        {"_colorset1_colorcount", "3"},
        {"_colorset1_color0", "1 2 3 128"},
        {"_colorset1_color1", "0 0 0 255"},
        {"_colorset1_color2", "255 255 255 255"},
        {"_destinationcount", "1"},
        {"_destination0_color", "0 0 255 255"},
        {"_destination0_destinationtype", "21"},
        {"_destination0_range", "12"},
    };
    EXPECT_EQ(own, expected);
}

TEST(LineColorizeValue, ReadsBackWhatWasStoredAndTheEarlierForm) {
    cConfigFile file;
    const cWString p(u"P");
    // The earlier form of a set: three named tones, then the further ones numbered after them.
    file.SetInt(kLceSection, cWString(u"P_colorsetcount"), 2);
    file.SetInt(kLceSection, cWString(u"P_colorset0_id"), 7);
    file.SetColor(kLceSection, cWString(u"P_colorset0_darkcolor"), 0xFF111111u);
    file.SetColor(kLceSection, cWString(u"P_colorset0_normalcolor"), 0xFF222222u);
    file.SetColor(kLceSection, cWString(u"P_colorset0_lightcolor"), 0xFF333333u);
    // The count includes the three named tones, so with 5 only the numbers 3 and 4 are left for
    // the numbered keys.
    file.SetInt(kLceSection, cWString(u"P_colorset0_colorcount"), 5);
    file.SetColor(kLceSection, cWString(u"P_colorset0_color0"), 0xFFABCDEFu); // hidden by the dark tone
    file.SetColor(kLceSection, cWString(u"P_colorset0_color3"), 0xFF444444u);
    file.SetColor(kLceSection, cWString(u"P_colorset0_color4"), 0xFF555555u);
    // The current form, one tone missing.
    file.SetInt(kLceSection, cWString(u"P_colorset1_colorcount"), 3);
    file.SetColor(kLceSection, cWString(u"P_colorset1_color0"), 0xFF010101u);
    file.SetColor(kLceSection, cWString(u"P_colorset1_color2"), 0xFF030303u);
    // Two destinations are counted but only the first has keys, so the second shows the defaults:
    // colour 0, type 20, range 0.
    file.SetInt(kLceSection, cWString(u"P_destinationcount"), 2);
    file.SetColor(kLceSection, cWString(u"P_destination0_color"), 0xFF00FF00u);
    file.SetInt(kLceSection, cWString(u"P_destination0_destinationtype"), 1);
    file.SetInt(kLceSection, cWString(u"P_destination0_range"), 40);

    cLineColorizeEnhancedValue value;
    ASSERT_TRUE(value.Load(file, kLceSection, p));
    ASSERT_EQ(value.ColorSetCount(), 2);
    EXPECT_EQ(value.ColorSets()[0].id, 7);
    // No key says whether this set is active, and a missing one reads as active.
    EXPECT_TRUE(value.ColorSets()[0].active);
    EXPECT_EQ(value.ColorSets()[0].colors,
              (std::vector<uint32_t>{0xFF111111u, 0xFF222222u, 0xFF333333u, 0xFF444444u, 0xFF555555u}));
    // The missing middle tone reads as 0 and keeps its place. If it were skipped, the third tone
    // would slide into second position and destinations naming tones by number would point at the
    // wrong one.
    EXPECT_EQ(value.ColorSets()[1].colors, (std::vector<uint32_t>{0xFF010101u, 0u, 0xFF030303u}));
    ASSERT_EQ(value.DestinationCount(), 2);
    EXPECT_EQ(value.Destinations()[0], cDestinationValue(0xFF00FF00u, 1, 40));
    EXPECT_EQ(value.Destinations()[1], cDestinationValue(0u, 20, 0)) << "a destination without keys";
    // The first set holds five tones, yet the value still says 3. Adopting the count from the sets
    // is the work of the parameter's Load, not of the value's.
    EXPECT_EQ(value.ColorsPerSet(), 3) << "the tones per set are not stored";

    // What is stored reads back the same.
    cConfigFile again;
    value.Save(again, kLceSection, cWString(u"Q"));
    cLineColorizeEnhancedValue read;
    read.Load(again, kLceSection, cWString(u"Q"));
    // The set read from the named tones was written again in the current form, so equality shows
    // that the change of form loses nothing.
    EXPECT_EQ(read, value);
}

// Counts come from a file and may hold anything. Negative ones must give empty lists, and huge
// ones must stop at 4096 sets, 256 tones in a set and 4096 destinations, so that loading ends in
// reasonable time and memory.
TEST(LineColorizeValue, DamagedCountsGiveBoundedLists) {
    const struct {
        const char* what;
        int32_t sets, tones, destinations;
        int32_t wantSets, wantTones, wantDestinations;
    } cases[] = {
        {"negative counts", -5, -1, -9, 0, 0, 0},
        {"huge counts", 2000000000, 2000000000, 2000000000, 4096, 256, 4096},
        {"ordinary counts", 2, 4, 1, 2, 4, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cConfigFile file;
        file.SetInt(kLceSection, cWString(u"P_colorsetcount"), c.sets);
        // Only set 0 gets a tone count. In the huge case the other 4095 sets have no keys, which
        // keeps the test small.
        file.SetInt(kLceSection, cWString(u"P_colorset0_colorcount"), c.tones);
        file.SetInt(kLceSection, cWString(u"P_destinationcount"), c.destinations);
        cLineColorizeEnhancedValue value;
        value.Load(file, kLceSection, cWString(u"P"));
        EXPECT_EQ(value.ColorSetCount(), c.wantSets);
        EXPECT_EQ(value.DestinationCount(), c.wantDestinations);
        // The negative case loads no set, so there is no element 0 to look at.
        if (value.ColorSetCount() > 0) {
            EXPECT_EQ(value.ColorSets()[0].ColorCount(), c.wantTones);
        }
    }
}

// Going from 3 to 4 repeats the last tone at the end, so tone numbers hold. Going on to 5 repeats
// the first tone in front, which moves every old tone up by one: D N L becomes D D N L L, and
// types 0, 1, 2 become 1, 2, 3. Types 20 and 21 do not name a tone and stay. Going down undoes the
// same steps.
TEST(LineColorizeValue, TonesPerSetKeepTheMiddleToneInTheMiddle) {
    const uint32_t D = 0xFF000001u, N = 0xFF000002u, L = 0xFF000003u;
    const struct {
        std::vector<int32_t> steps; // tones per set, one change after another, from 3
        std::vector<uint32_t> tones;
        std::vector<int32_t> types; // of destinations that started as types 0, 1, 2, 20, 21
    } cases[] = {
        {{4}, {D, N, L, L}, {0, 1, 2, 20, 21}},    {{4, 5}, {D, D, N, L, L}, {1, 2, 3, 20, 21}},
        {{5}, {D, D, N, L, L}, {1, 2, 3, 20, 21}}, {{5, 3}, {D, N, L}, {0, 1, 2, 20, 21}},
        {{4, 3}, {D, N, L}, {0, 1, 2, 20, 21}},    {{5, 4}, {D, N, L, L}, {0, 1, 2, 20, 21}},
        {{3}, {D, N, L}, {0, 1, 2, 20, 21}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.steps));
        cLineColorizeEnhancedValue value;
        // Each case starts from three distinct tones, the default count, so the result shows which
        // tone was repeated or dropped.
        value.AddColorSet(LceSet({D, N, L}), cWString());
        for (int32_t type : {0, 1, 2, 20, 21})
            value.AddDestination(cDestinationValue(0xFF000000u, type, 0));
        for (int32_t n : c.steps)
            value.SetColorsPerSet(n);
        EXPECT_EQ(value.ColorsPerSet(), c.steps.back());
        EXPECT_EQ(value.ColorSets()[0].colors, c.tones);
        std::vector<int32_t> types;
        for (const cDestinationValue& destination : value.Destinations())
            types.push_back(destination.type);
        EXPECT_EQ(types, c.types);
    }
    // From 4 to 3 the fourth tone's destinations move to the third.
    cLineColorizeEnhancedValue four;
    // No set is needed here: destinations are renumbered even when the list of sets is empty. Type
    // 3 names the fourth tone, which three tones no longer have.
    four.SetColorsPerSet(4);
    four.AddDestination(cDestinationValue(0, 3, 0));
    four.SetColorsPerSet(3);
    EXPECT_EQ(four.Destinations()[0].type, 2);
}

// A format gives a name only if it holds "%d" exactly once. Another percent sign, as in "50% of
// set %d", is copied as it is.
TEST(LineColorizeValue, NewSetsTakeTheNextIdAndANameOnlyFromOnePlaceholder) {
    const struct {
        const char16_t* format;
        const char16_t* name;
    } cases[] = {
        {u"Colour set %d", u"Colour set 3"},
        {u"%d", u"3"},
        {u"50% of set %d", u"50% of set 3"},
        {u"Colour set", u""},
        {u"%d and %d", u""},
        {u"", u""},
    };
    for (const auto& c : cases) {
        cLineColorizeEnhancedValue value;
        value.AddColorSet(LceSet({1, 2, 3}), cWString());
        value.AddColorSet(LceSet({1, 2, 3}), cWString());
        // The list is now one set with id 2. An id taken from the count would be 2 again and clash
        // with it; counting on from the last id gives 3.
        value.RemoveColorSet(0);
        value.AddColorSet(LceSet({4, 5, 6}), cWString(c.format));
        ASSERT_EQ(value.ColorSetCount(), 2);
        EXPECT_EQ(value.ColorSets()[1].id, 3) << "ids keep counting after a removal";
        EXPECT_EQ(value.LastId(), 3);
        EXPECT_EQ(value.ColorSets()[1].name, cWString(c.name)) << LceNarrow(cWString(c.format));
    }
}

TEST(LineColorizeValue, AParameterReadBackHasTheValueItStored) {
    cTestFilter filter;
    cLineColorizeEnhancedValue value;
    value.AddColorSet(LceSet({0xFF102030u, 0xFF405060u, 0xFF708090u}), cWString(u"Set %d"));
    value.AddColorSet(LceSet({0xFF112233u, 0xFF445566u, 0xFF778899u}, false), cWString(u"Set %d"));
    value.AddDestination(cDestinationValue(0xFF0000FFu, 1, 12));
    value.AddDestination(cDestinationValue(0xFF00FF00u, 20, 0));
    // The sets are built with three tones and widened afterwards, which moves the first
    // destination from type 1 to 2. Type 20 stays.
    value.SetColorsPerSet(5);
    // Makes sure the shift has happened before saving. If loading shifted once more, the 2 would
    // come back as 3 and the comparison below would fail.
    ASSERT_EQ(value.Destinations()[0].type, 2);
    auto* saved = new cParameterLineColorizeEnhanced(&filter, cWString(u"Lines"), value, 0, cWString());
    filter.AddParameter(saved);
    cConfigFile file;
    ASSERT_TRUE(saved->Save(file, kLceSection, cWString(u"Param_1_")));

    cTestFilter other;
    // Starts from an empty value, so equality after loading can come only from the file.
    auto* loaded =
        new cParameterLineColorizeEnhanced(&other, cWString(u"Lines"), cLineColorizeEnhancedValue(), 0, cWString());
    other.AddParameter(loaded);
    nParameterTest::cCallbackCounter counter;
    // Attached just before Load, so the counter sees the changes made by loading and nothing from
    // the construction.
    counter.Attach(*loaded);
    ASSERT_TRUE(loaded->Load(file, kLceSection, cWString(u"Param_1_")));
    // The sets hold five tones, so the value read back counts five tones per set and its destinations keep the
    // tones they name.
    EXPECT_EQ(loaded->Value(), value);
    EXPECT_EQ(loaded->Value().ColorsPerSet(), 5);
    EXPECT_EQ(counter.changes0, 1) << "one change reaches the editor";

    // The value does not change with time, and a time change does not disturb its listeners.
    other.At(10.0);
    EXPECT_EQ(loaded->ValueAt(3.0), value);
    // Refresh updates the key state and EvaluateAt does nothing, so the count stays at the one
    // change from loading.
    EXPECT_EQ(counter.changes0, 1);
    EXPECT_EQ(loaded->KeyCount(), 0);
}

} // namespace
