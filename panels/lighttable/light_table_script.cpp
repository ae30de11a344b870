/*
 * Turns the light-table state into a line of keywords with their arguments and applies such a line
 * back to the state. The state sits in two places: the record passed in and the shared store
 * behind GetOutOfPegs, which holds the pegs bar. Applying first writes the old state as the
 * answer, then splits the text, looks up how many arguments a word takes and hands complete groups
 * to ApplyKeyword from left to right. Order matters both ways: an out-of-peg value must exist
 * before its position, angle or scale is taken or its edit begins, so the writer puts the
 * activation first and the current index last.
 */
#include "panels/lighttable/light_table_script.h"

#include <algorithm>
#include <cstdio>
#include <numbers>
#include <vector>

#include "document/layer_list.h"
#include "foundation/wide_string_list.h"
#include "panels/lighttable/light_table_settings.h"
#include "tools/framework/out_of_pegs.h"
#include "tools/framework/script_arguments.h"

namespace {

// A word's position is the number stored in Interval, so reordering the list changes the meaning
// of stored values; position 3 must stay equal to kImagemarkInterval.
constexpr const char16_t* kIntervalWords[] = {u"Instance", u"Image", u"Bookmark", u"Imagemark"};
// The position is the stored mode number, which AppendSideColours switches on: 1 Color, 2 Range, 3
// Tint.
constexpr const char16_t* kModeWords[] = {u"Image", u"Color", u"Range", u"Tint"};
constexpr int32_t kImagemarkInterval = 3;
constexpr int32_t kLevels = 10;
// 180 divided by pi, for writing; ApplyKeyword uses the inverse factor when it reads an angle.
constexpr double kDegreesPerRadian = 57.29577951308232;

// The position of the word in the list (without case), or -1.
template <size_t tCount> int32_t WordIndex(const char16_t* const (&words)[tCount], const cWString& word) {
    for (size_t i = 0; i < tCount; ++i)
        if (word.EqualsNoCase(words[i]))
            return int32_t(i);
    // Callers test for a negative result and then keep the old setting, so a word that is not
    // listed changes nothing.
    return -1;
}

// The slot of a level: -10..-1 before the frame (slots 0..9), 1..10 after it (slots 10..19); -1 for others.
int32_t LevelSlot(int32_t level) {
    // Level -10 gives slot 0 and level -1 gives slot 9, so the slots run in the order of the
    // levels with 0 left out.
    if (level >= -kLevels && level <= -1)
        return kLevels + level;
    // Level 1 gives slot 10 and level 10 gives slot 19.
    if (level >= 1 && level <= kLevels)
        return kLevels - 1 + level;
    return -1;
}

// Index 0 stands for no value: OoPValueCurrent uses it to end an edit, and nothing is stored under
// it here.
bool IsValueIndex(int32_t index) {
    return index != 0 && index >= -kLevels && index <= kLevels;
}

// A real as printf's "%g" writes it: the shorter of fixed and exponent notation, six significant digits.
cWString Real(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    char16_t wide[64] = {};
    // The bound stops one short of the array, so the last element of the zero-filled wide copy
    // stays the terminator.
    for (size_t i = 0; i + 1 < sizeof text && text[i] != 0; ++i)
        wide[i] = char16_t(text[i]);
    return cWString(wide);
}

// The top byte is not written: 0xff00c000 becomes "0 192 0 ". The closing blank lets ten colours
// of a range follow each other without a separator.
cWString Rgb(uint32_t color) {
    return cWString::Format(u"%d %d %d ", int32_t(color >> 16 & 0xff), int32_t(color >> 8 & 0xff),
                            int32_t(color & 0xff));
}

// A colour from three words, each component kept within 0..255, opaque.
uint32_t PackWords(const cWString& red, const cWString& green, const cWString& blue) {
    // Clamping comes before the cast to unsigned, as a negative component would otherwise set bits
    // of its neighbours. 300 becomes 255 and -4 becomes 0.
    auto channel = [](const cWString& word) { return uint32_t(std::clamp(word.ToInt(), 0, 255)); };
    return 0xff000000u | channel(red) << 16 | channel(green) << 8 | channel(blue);
}

// Kind 2 and numbers not listed share the default word, the same fallback PegsBarKind uses in the
// other direction.
const char16_t* PegsBarWord(int32_t kind) {
    switch (kind) {
    case 0:
        return u"none";
    case 1:
        return u"3c";
    case 3:
        return u"2s1c2";
    case 4:
        return u"2s1c3";
    default:
        return u"2s1c1";
    }
}

// Unlike the interval and mode words, an unknown word here is not refused: it selects kind 2.
int32_t PegsBarKind(const cWString& word) {
    if (word.EqualsNoCase(u"none"))
        return 0;
    if (word.EqualsNoCase(u"3c"))
        return 1;
    if (word.EqualsNoCase(u"2s1c2"))
        return 3;
    if (word.EqualsNoCase(u"2s1c3"))
        return 4;
    return 2;
}

// Color and Tint write the same stored colour under different keywords. Mode 0 writes nothing, so
// the colour and range of such a side do not travel with the text.
void AppendSideColours(cWString& text, const char16_t* side, int32_t mode, uint32_t color, const uint32_t* range) {
    switch (mode) {
    case 1:
        text += cWString::Format(u"Mode%lsColor ", side) + Rgb(color);
        break;
    case 2:
        text += cWString::Format(u"Mode%lsRange ", side);
        for (int32_t i = 0; i < cPanellighttable::kRangeEntries; ++i)
            text += Rgb(range[i]);
        break;
    case 3:
        text += cWString::Format(u"Mode%lsTint ", side) + Rgb(color);
        break;
    default:
        break;
    }
}

// The activation item goes first because the three items after it are ignored on reading while the
// value is missing. Angles are held in radians and zoom as a factor, so a zoom of 2.5 is written
// as 250.
void AppendOutOfPegValue(cWString& text, cPanellighttable& s, int32_t index) {
    bool found = false;
    const cOutOfPegPlacement value = GetOutOfPegValue(s, index, &found);
    text += cWString::Format(u"OoPValueActivate %d %d ", index, found ? 1 : 0);
    text += cWString::Format(u"OoPValuePosition %d ", index) + Real(value.x) + u" " + Real(value.y) + u" ";
    text += cWString::Format(u"OoPValueAngle %d ", index) + Real(value.GetAngle() * kDegreesPerRadian) + u" ";
    text += cWString::Format(u"OoPValueScale %d ", index) + Real(value.GetZoom() * 100.0) + u" ";
}

// Ends the out-of-peg edit in progress: the out-of-peg shape gives the canvas back.
void EndOutOfPegEdit(cPanellighttable& s) {
    (void)s;
    RestorePreviousTool();
}

// How many arguments a keyword takes; -1 for a word that is no keyword.
int32_t ArgumentCount(const cWString& key) {
    struct cKeyword {
        const char16_t* word;
        int32_t arguments;
    };
    // The counts include the level or index: Value takes a level and a percentage,
    // OoPValuePosition an index, x and y. The 30 of a range is ten colours of three components. A
    // keyword added here needs its own branch in ApplyKeyword as well, because the last branch
    // there treats whatever reaches it as a value keyword.
    static constexpr cKeyword kKeywords[] = {
        {u"Value", 2},           {u"Interval", 1},         {u"ImageMarkColor", 1},
        {u"BlendMode", 1},       {u"ModePrev", 1},         {u"ModePrevColor", 3},
        {u"ModePrevTint", 3},    {u"ModePrevRange", 30},   {u"ModeNext", 1},
        {u"ModeNextColor", 3},   {u"ModeNextTint", 3},     {u"ModeNextRange", 30},
        {u"Density", 1},         {u"Active", 1},           {u"OoPAntiAliasing", 1},
        {u"OoPLinkAll", 1},      {u"OoPPegsBarBar", 1},    {u"OoPPegsBarPosition", 1},
        {u"OoPValueCurrent", 1}, {u"OoPValueActivate", 2}, {u"OoPValuePosition", 3},
        {u"OoPValueAngle", 2},   {u"OoPValueScale", 2},
    };
    for (const cKeyword& keyword : kKeywords)
        if (key.EqualsNoCase(keyword.word))
            return keyword.arguments;
    return -1;
}

// The caller guarantees that `a` holds as many words as ArgumentCount gives for the key; the
// indexing below relies on it without a check.
void ApplyKeyword(cPanellighttable& s, const cWString& key, const cWString* a) {
    if (key.EqualsNoCase(u"Value")) {
        const int32_t slot = LevelSlot(a[0].ToInt());
        const int32_t percent = a[1].ToInt();
        if (slot < 0)
            return;
        // A level's percentage feeds the compositor's opacity: kept within 1..100 so that no text can overflow it.
        s.LevelOn[slot] = percent != 0 ? 1 : 0;
        // Switching a level off keeps its stored percentage in the record, though the text then
        // shows 0. A negative percentage counts as on and is raised to 1.
        if (percent != 0)
            s.LevelPercent[slot] = std::clamp(percent, 1, 100);
    } else if (key.EqualsNoCase(u"Interval")) {
        if (const int32_t v = WordIndex(kIntervalWords, a[0]); v >= 0)
            s.Interval = v;
    } else if (key.EqualsNoCase(u"ImageMarkColor")) {
        // Stored whatever the interval is; GetLightTableText writes it back only while the
        // interval is Imagemark.
        s.MarkColor = a[0].ToInt();
    } else if (key.EqualsNoCase(u"BlendMode")) {
        if (a[0].EqualsNoCase(u"Front"))
            s.Front = 1;
        else if (a[0].EqualsNoCase(u"Back"))
            s.Front = 0;
    } else if (key.EqualsNoCase(u"ModePrev") || key.EqualsNoCase(u"ModeNext")) {
        if (const int32_t v = WordIndex(kModeWords, a[0]); v >= 0)
            (key.EqualsNoCase(u"ModePrev") ? s.PrevMode : s.NextMode) = v;
    } else if (key.EqualsNoCase(u"ModePrevColor") || key.EqualsNoCase(u"ModePrevTint")) {
        // The mode stays as it is: a tint colour sent while the side is in mode Color is later
        // written as ModePrevColor.
        s.PrevColor = PackWords(a[0], a[1], a[2]);
    } else if (key.EqualsNoCase(u"ModeNextColor") || key.EqualsNoCase(u"ModeNextTint")) {
        s.NextColor = PackWords(a[0], a[1], a[2]);
    } else if (key.EqualsNoCase(u"ModePrevRange") || key.EqualsNoCase(u"ModeNextRange")) {
        uint32_t* range = key.EqualsNoCase(u"ModePrevRange") ? s.PrevRange : s.NextRange;
        // Entry i reads words 3i to 3i + 2, so the tenth entry ends at word 29. The number of
        // entries and the count of 30 in ArgumentCount must change together.
        for (int32_t i = 0; i < cPanellighttable::kRangeEntries; ++i)
            range[i] = PackWords(a[3 * i], a[3 * i + 1], a[3 * i + 2]);
    } else if (key.EqualsNoCase(u"Density")) {
        s.Opacity = std::clamp(a[0].ToInt(), 0, 100);
    } else if (key.EqualsNoCase(u"Active")) {
        if (a[0].EqualsNoCase(u"toggle"))
            s.Active = s.Active != 0 ? 0 : 1;
        else if (a[0].EqualsNoCase(u"on"))
            s.Active = 1;
        else if (a[0].EqualsNoCase(u"off"))
            s.Active = 0;
        else
            s.Active = a[0].ToInt() != 0 ? 1 : 0;
    } else if (key.EqualsNoCase(u"OoPAntiAliasing")) {
        s.OutOfPegAntiAliasing = a[0].ToInt() != 0 ? 1 : 0;
    } else if (key.EqualsNoCase(u"OoPLinkAll")) {
        s.LinkAllOutOfPegs = a[0].ToInt() != 0 ? 1 : 0;
    } else if (key.EqualsNoCase(u"OoPPegsBarBar")) {
        // The pegs bar belongs to the shared store, so this takes effect outside the record `s`.
        GetOutOfPegs().SetPegsBarType(PegsBarKind(a[0]));
    } else if (key.EqualsNoCase(u"OoPPegsBarPosition")) {
        GetOutOfPegs().SetPegsBarPosition(a[0].EqualsNoCase(u"bottom") ? 1 : 0);
    } else if (key.EqualsNoCase(u"OoPValueCurrent")) {
        const int32_t index = a[0].ToInt();
        // Index 0 passes this test, unlike IsValueIndex, because here it asks for the edit to end.
        if (index < -kLevels || index > kLevels)
            return;
        if (index == 0) {
            if (GetCurrentOutOfPeg(s) != 0)
                EndOutOfPegEdit(s);
            return;
        }
        bool found = false;
        GetOutOfPegValue(s, index, &found);
        // A missing value cannot be edited, and the value already being edited is left alone, so
        // its edit is not started a second time.
        if (found && index != GetCurrentOutOfPeg(s))
            BeginOutOfPegEdit(index);
    } else if (key.EqualsNoCase(u"OoPValueActivate")) {
        const int32_t index = a[0].ToInt();
        if (!IsValueIndex(index))
            return;
        const bool on = a[1].ToInt() != 0;
        bool found = false;
        GetOutOfPegValue(s, index, &found);
        // The edit ends before the removal, so that it does not go on with a value that is gone.
        // Activating a value that exists reaches neither branch and keeps its placement.
        if (found && !on) {
            if (index == GetCurrentOutOfPeg(s))
                EndOutOfPegEdit(s);
            RemoveOutOfPegValue(s, index);
        } else if (!found && on) {
            StoreOutOfPegValue(s, index, cOutOfPegPlacement());
        }
    } else {
        // The value keywords change a value that exists, one field each.
        const int32_t index = a[0].ToInt();
        if (!IsValueIndex(index))
            return;
        bool found = false;
        // The whole placement is read, one part changed and the whole stored again, so a new angle
        // leaves position and zoom as they were.
        cOutOfPegPlacement value = GetOutOfPegValue(s, index, &found);
        if (!found)
            return;
        if (key.EqualsNoCase(u"OoPValuePosition"))
            value.SetPosition(a[1].ToDouble(), a[2].ToDouble());
        else if (key.EqualsNoCase(u"OoPValueAngle"))
            value.SetAngle(a[1].ToDouble() * std::numbers::pi / 180.0);
        else
            value.SetZoom(a[1].ToDouble() * 0.01);
        StoreOutOfPegValue(s, index, value);
    }
}

} // namespace

cWString GetLightTableText(cPanellighttable& s) {
    cWString text;
    // The range test guards the array access; a number outside 0..3 leaves the item out of the
    // text. The two modes below are treated alike.
    if (s.Interval >= 0 && s.Interval <= 3)
        text += cWString(u"Interval ") + kIntervalWords[s.Interval] + u" ";
    if (s.PrevMode >= 0 && s.PrevMode <= 3)
        text += cWString(u"ModePrev ") + kModeWords[s.PrevMode] + u" ";
    if (s.NextMode >= 0 && s.NextMode <= 3)
        text += cWString(u"ModeNext ") + kModeWords[s.NextMode] + u" ";
    text += cWString::Format(u"Density %d ", s.Opacity);
    text += s.Front != 0 ? u"BlendMode Front " : u"BlendMode Back ";
    for (int32_t k = 1; k <= kLevels; ++k) {
        for (const int32_t level : {-k, k}) {
            const int32_t slot = LevelSlot(level);
            text += cWString::Format(u"Value %d %d ", level, s.LevelOn[slot] != 0 ? s.LevelPercent[slot] : 0);
        }
    }
    if (s.Interval == kImagemarkInterval)
        text += cWString::Format(u"ImageMarkColor %d ", s.MarkColor);
    AppendSideColours(text, u"Prev", s.PrevMode, s.PrevColor, s.PrevRange);
    AppendSideColours(text, u"Next", s.NextMode, s.NextColor, s.NextRange);
    text += cWString::Format(u"Active %d ", int32_t(s.Active));
    text += cWString::Format(u"OoPAntiAliasing %d ", int32_t(s.OutOfPegAntiAliasing));
    text += cWString::Format(u"OoPLinkAll %d ", int32_t(s.LinkAllOutOfPegs));
    text += cWString(u"OoPPegsBarBar ") + PegsBarWord(GetOutOfPegs().GetPegsBarType()) + u" ";
    text += GetOutOfPegs().GetPegsBarPosition() == 1 ? u"OoPPegsBarPosition bottom " : u"OoPPegsBarPosition top ";
    for (int32_t k = 1; k <= kLevels; ++k) {
        AppendOutOfPegValue(text, s, -k);
        AppendOutOfPegValue(text, s, k);
    }
    // Last on purpose: when the text is read back, the value it names has been made by the items
    // before it.
    text += cWString::Format(u"OoPValueCurrent %d ", GetCurrentOutOfPeg(s));
    return text;
}

cWString ApplyLightTableText(cPanellighttable& s, const cWString& text) {
    // Taken before the first keyword is applied, since it must describe the state before the
    // change.
    const cWString answer = GetLightTableText(s);
    cWStringList words;
    SplitArguments(words, text);
    const int32_t count = words.Count();
    for (int32_t i = 0; i < count;) {
        const int32_t arguments = ArgumentCount(words[i]);
        // The last argument sits at i + arguments and must be inside the list. In "Density 30
        // ModePrevColor 1 2" the count is 5 and the colour starts at 2, so 2 + 3 reaches 5 and it
        // is refused; "1" and "2" are then skipped as unknown words.
        if (arguments < 0 || i + arguments >= count) {
            ++i;
            continue;
        }
        std::vector<cWString> values;
        for (int32_t j = 1; j <= arguments; ++j)
            values.push_back(words[i + j]);
        ApplyKeyword(s, words[i], values.data());
        // Arguments are passed over without being looked at as keywords: in "Interval Density 40"
        // the word Density is refused as an interval, 40 is skipped, and the opacity stays
        // unchanged.
        i += arguments + 1;
    }
    // Refreshing waits until the whole text is applied, so a long preset costs one refresh and one
    // redraw from here.
    RefreshLightTablePanel();
    RefreshCurrentImage(true);
    return answer;
}
