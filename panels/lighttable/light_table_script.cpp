#include "panels/lighttable/light_table_script.h"

#include <algorithm>

#include "foundation/wide_string_list.h"
#include "panels/lighttable/light_table_settings.h"
#include "tools/framework/script_arguments.h"

namespace {

constexpr const char16_t* kIntervalWords[] = {u"Instance", u"Image", u"Bookmark", u"Imagemark"};
constexpr const char16_t* kModeWords[] = {u"Image", u"Color", u"Range", u"Tint"};

// The position of the word in the list (without case), or -1.
template <size_t tCount> int32_t WordIndex(const char16_t* const (&words)[tCount], const cWString& word) {
    for (size_t i = 0; i < tCount; ++i)
        if (word.EqualsNoCase(words[i]))
            return int32_t(i);
    return -1;
}

const char16_t* Word(const char16_t* const* words, int32_t count, int32_t index) {
    return index >= 0 && index < count ? words[index] : u"?";
}

// The slot of a level: -10..-1 before the frame (slots 0..9), 1..10 after it (slots 10..19); -1 for others.
int32_t LevelSlot(int32_t level) {
    if (level >= -10 && level <= -1)
        return 10 + level;
    if (level >= 1 && level <= 10)
        return 9 + level;
    return -1;
}

} // namespace

cWString SetLightTableFromScript(cPanellighttable& s, const cWString& arguments) {
    cWString answer = cWString::Format(u"Active %ls Interval %ls ModePrev %ls ModeNext %ls Density %d BlendMode %ls "
                                       u"ImageMarkColor %d ",
                                       s.Active != 0 ? u"on" : u"off", Word(kIntervalWords, 4, s.Interval),
                                       Word(kModeWords, 4, s.PrevMode), Word(kModeWords, 4, s.NextMode), s.Opacity,
                                       s.Front != 0 ? u"Front" : u"Back", s.MarkColor);
    for (int32_t level = -10; level <= 10; ++level) {
        const int32_t slot = LevelSlot(level);
        if (slot >= 0 && s.LevelOn[slot] != 0)
            answer += cWString::Format(u"Value %d %d ", level, s.LevelPercent[slot]);
    }

    cWStringList words;
    SplitArguments(words, arguments);
    const int32_t count = words.Count();
    bool changed = false;
    int32_t active = -1;
    for (int32_t i = 0; i < count; ++i) {
        const cWString& key = words[i];
        const bool hasValue = i + 1 < count;
        if (key.EqualsNoCase(u"Active") && hasValue) {
            const cWString& value = words[++i];
            if (value.EqualsNoCase(u"on"))
                active = 1;
            else if (value.EqualsNoCase(u"off"))
                active = 0;
            else if (value.EqualsNoCase(u"toggle"))
                active = (active >= 0 ? active : s.Active) != 0 ? 0 : 1;
            else if (!value.IsEmpty() && ((value[0] >= u'0' && value[0] <= u'9') || value[0] == u'-'))
                active = value.ToInt() != 0 ? 1 : 0;
        } else if (key.EqualsNoCase(u"Interval") && hasValue) {
            if (const int32_t v = WordIndex(kIntervalWords, words[++i]); v >= 0) {
                s.Interval = v;
                changed = true;
            }
        } else if ((key.EqualsNoCase(u"ModePrev") || key.EqualsNoCase(u"ModeNext")) && hasValue) {
            const bool prev = key.EqualsNoCase(u"ModePrev");
            if (const int32_t v = WordIndex(kModeWords, words[++i]); v >= 0) {
                (prev ? s.PrevMode : s.NextMode) = v;
                changed = true;
            }
        } else if (key.EqualsNoCase(u"Density") && hasValue) {
            s.Opacity = std::clamp(words[++i].ToInt(), 0, 100);
            changed = true;
        } else if (key.EqualsNoCase(u"BlendMode") && hasValue) {
            const cWString& value = words[++i];
            if (value.EqualsNoCase(u"Front") || value.EqualsNoCase(u"Back")) {
                s.Front = value.EqualsNoCase(u"Front") ? 1 : 0;
                changed = true;
            }
        } else if (key.EqualsNoCase(u"ImageMarkColor") && hasValue) {
            s.MarkColor = std::clamp(words[++i].ToInt(), 0, 12);
            changed = true;
        } else if (key.EqualsNoCase(u"Value") && i + 2 < count) {
            const int32_t slot = LevelSlot(words[i + 1].ToInt());
            const int32_t percent = words[i + 2].ToInt();
            i += 2;
            if (slot >= 0) {
                s.LevelOn[slot] = percent > 0 ? 1 : 0;
                if (percent > 0)
                    s.LevelPercent[slot] = std::min(percent, 100);
                changed = true;
            }
        }
    }
    if (active == 1)
        s.Activate();
    else if (active == 0)
        s.Deactivate();
    if (changed)
        RefreshLightTablePanel();
    return answer;
}
