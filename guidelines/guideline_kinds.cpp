#include "guidelines/guideline_kinds.h"

#include <cstdlib>
#include <cctype>
#include <cmath>
#include <climits>
#include <new>
#include <string>

#include "guidelines/guideline_grid.h"
#include "guidelines/guideline_marks.h"
#include "guidelines/guideline_vanish.h"
#include "guidelines/guideline_vanish_lines.h"

cGuideline* CreateGuideline(int32_t kind, cMultiProject* clip) {
    if (clip == nullptr)
        return nullptr;
    switch (kind) {
    case kGuidelineGrid:
        return new (std::nothrow) cGuidelineGrid(clip);
    case kGuidelineMarks:
        return new (std::nothrow) cGuidelineMarks(clip);
    case kGuidelineVanishPoint1:
        return new (std::nothrow) cGuidelineVanishPoint1(clip);
    case kGuidelineVanishPoint2:
        return new (std::nothrow) cGuidelineVanishPoint2(clip);
    case kGuidelineVanishPoint3:
        return new (std::nothrow) cGuidelineVanishPoint3(clip);
    case kGuidelineVanishPoint1FromLines:
        return new (std::nothrow) cGuidelineVanishPoint1FromLines(clip);
    case kGuidelineVanishPoint2FromLines:
        return new (std::nothrow) cGuidelineVanishPoint2FromLines(clip);
    case kGuidelineVanishPoint3FromLines:
        return new (std::nothrow) cGuidelineVanishPoint3FromLines(clip);
    default:
        return nullptr;
    }
}

namespace {

struct cKindName {
    const char16_t* name;
    int32_t kind;
};

constexpr cKindName kKindNames[] = {
    {u"grid", kGuidelineGrid},
    {u"line", kGuidelineLineAngle},
    {u"circle", kGuidelineCircle},
    {u"segment", kGuidelineSegment},
    {u"fieldchart", kGuidelineFieldChart},
    {u"animatorfield", kGuidelineAnimatorField},
    {u"safearea", kGuidelineSafeArea},
    {u"image", kGuidelineImage},
    {u"ellipse", kGuidelineEllipse},
    {u"marks", kGuidelineMarks},
    {u"vanishpoint1", kGuidelineVanishPoint1},
    {u"vanishpoint2", kGuidelineVanishPoint2},
    {u"vanishpoint3", kGuidelineVanishPoint3},
};

// The values of the key and value pairs after the kind name, the last of a key given twice.
class cScriptPairs {
public:
    explicit cScriptPairs(const std::vector<cWString>& words) : mWords(words) {}

    const cWString* Find(const char16_t* key) const {
        const cWString* found = nullptr;
        for (size_t i = 1; i + 1 < mWords.size(); i += 2)
            if (mWords[i] == cWString(key))
                found = &mWords[i + 1];
        return found;
    }
    // A text that does not read as a number reads 0.
    double Real(const char16_t* key, double fallback) const {
        const cWString* value = Find(key);
        if (value == nullptr)
            return fallback;
        // Nor does one that is no finite number: a script must not put a guideline nowhere.
        const double read = std::strtod(std::string(cNarrowText(*value).View()).c_str(), nullptr);
        return std::isfinite(read) ? read : 0.0;
    }
    int32_t Integer(const char16_t* key, int32_t fallback) const {
        const cWString* value = Find(key);
        if (value == nullptr)
            return fallback;
        const long read = std::strtol(std::string(cNarrowText(*value).View()).c_str(), nullptr, 10);
        return read < INT32_MIN ? INT32_MIN : (read > INT32_MAX ? INT32_MAX : int32_t(read));
    }
    // "1" or "on" in any case.
    bool On(const char16_t* key) const {
        const cWString* value = Find(key);
        if (value == nullptr)
            return false;
        std::string text(cNarrowText(*value).View());
        for (char& c : text)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return text == "1" || text == "on";
    }

private:
    const std::vector<cWString>& mWords;
};

} // namespace

int32_t GuidelineKindFromName(const cWString& name) {
    for (const cKindName& entry : kKindNames)
        if (name == cWString(entry.name))
            return entry.kind;
    return kGuidelineNoKind;
}

cGuideline* CreateGuidelineFromArguments(const std::vector<cWString>& words, cMultiProject* clip) {
    if (words.empty() || clip == nullptr)
        return nullptr;
    const cScriptPairs pairs(words);
    switch (GuidelineKindFromName(words[0])) {
    case kGuidelineGrid:
        return new (std::nothrow) cGuidelineGrid(clip, pairs.Real(u"x", 0), pairs.Real(u"y", 0), pairs.Real(u"w", 50),
                                                 pairs.Real(u"h", 50));
    case kGuidelineMarks:
        return new (std::nothrow) cGuidelineMarks(clip, pairs.Integer(u"countx", 5), pairs.Integer(u"county", 5));
    case kGuidelineVanishPoint1:
        return new (std::nothrow)
            cGuidelineVanishPoint1(clip, {pairs.Real(u"x", 0), pairs.Real(u"y", 0)}, pairs.On(u"grid"));
    case kGuidelineVanishPoint2:
        return new (std::nothrow) cGuidelineVanishPoint2(clip, {pairs.Real(u"x1", 0), pairs.Real(u"y1", 0)},
                                                         {pairs.Real(u"x2", 100), pairs.Real(u"y2", 0)});
    case kGuidelineVanishPoint3:
        return new (std::nothrow) cGuidelineVanishPoint3(clip, {pairs.Real(u"x1", 0), pairs.Real(u"y1", 0)},
                                                         {pairs.Real(u"x2", 200), pairs.Real(u"y2", 0)},
                                                         {pairs.Real(u"x3", 100), pairs.Real(u"y3", 100)});
    default:
        return nullptr;
    }
}
