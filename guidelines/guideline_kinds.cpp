/*
 * Creates guidelines from a kind number or from the words of a script, hands out the icon of a
 * kind, and describes and changes the settings of an existing guideline. A script gives a first
 * word followed by key and value pairs; cScriptPairs looks the values up, and its caller supplies
 * the fallback for an absent key: a fixed default on creation, the present value on modification.
 * The kind number selects the class in the switches and indexes the icon table, so numbering and
 * table order have to agree. The icon cache is the only state kept between calls.
 */
#include "guidelines/guideline_kinds.h"

#include <cstdlib>
#include <cctype>
#include <cmath>
#include <climits>
#include <new>
#include <string>

#include "gui/interface_scale.h"
#include "guidelines/guideline_curves.h"
#include "guidelines/guideline_frames.h"
#include "guidelines/guideline_grid.h"
#include "guidelines/guideline_image.h"
#include "guidelines/guideline_lines.h"
#include "guidelines/guideline_marks.h"
#include "guidelines/guideline_vanish.h"
#include "guidelines/guideline_vanish_lines.h"

// Uses the constructors that take the clip alone, so the guideline still has to be set up by the
// caller; an image, for one, has no source yet. Unlike the script path below, this one also makes
// the three kinds found from lines. Null stands for a null clip, an unknown kind and a failed
// allocation alike, and a caller cannot tell these apart. Nothing here keeps the pointer.
cGuideline* CreateGuideline(int32_t kind, cMultiProject* clip) {
    if (clip == nullptr)
        return nullptr;
    switch (kind) {
    case kGuidelineGrid:
        return new (std::nothrow) cGuidelineGrid(clip);
    case kGuidelineLineAngle:
        return new (std::nothrow) cGuidelineLineAngle(clip);
    case kGuidelineCircle:
        return new (std::nothrow) cGuidelineCircle(clip);
    case kGuidelineSegment:
        return new (std::nothrow) cGuidelineSegment(clip);
    case kGuidelineFieldChart:
        return new (std::nothrow) cGuidelineFieldChart(clip);
    case kGuidelineAnimatorField:
        return new (std::nothrow) cGuidelineAnimatorField(clip);
    case kGuidelineSafeArea:
        return new (std::nothrow) cGuidelineSafeArea(clip);
    case kGuidelineImage:
        return new (std::nothrow) cGuidelineImage(clip);
    case kGuidelineEllipse:
        return new (std::nothrow) cGuidelineEllipse(clip);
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

// The words a script may use for a kind. The three kinds found from lines have no entry, so
// CreateGuidelineFromArguments cannot make them, though DescribeAndModifyGuideline does accept
// them once they exist.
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

// The values of the key and value pairs after the first word, the last of a key given twice.
class cScriptPairs {
public:
    explicit cScriptPairs(const std::vector<cWString>& words) : mWords(words) {}

    // Null when the key is absent, which lets callers tell "not given" from "given but
    // unreadable". The pointer leads into the caller's vector and holds only while that vector is
    // unchanged.
    const cWString* Find(const char16_t* key) const {
        const cWString* found = nullptr;
        // Keys sit at the odd places, since word 0 is no key. For grid x 10 x 20 the keys are
        // words 1 and 3, and the second x wins with 20. The bound i + 1 drops a last key that has
        // no value after it. Values are never compared as keys, so a value that happens to spell a
        // key does no harm.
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
        // Infinity and NaN are numbers to strtod, from texts such as inf or nan or from an
        // overflow such as 1e999; they become 0 here, not the fallback. The fallback itself is
        // returned above without this test, so it is up to the caller to pass a finite one.
        return std::isfinite(read) ? read : 0.0;
    }
    // Reads a decimal whole number up to the first character that does not fit: 7.9 gives 7, and a
    // text without leading digits gives 0. As with Real, the fallback serves only for an absent
    // key.
    int32_t Integer(const char16_t* key, int32_t fallback) const {
        const cWString* value = Find(key);
        if (value == nullptr)
            return fallback;
        const long read = std::strtol(std::string(cNarrowText(*value).View()).c_str(), nullptr, 10);
        // The width of long differs between platforms. Where it has 64 bits, 3000000000 is read in
        // full and cut to 2147483647 here; where it has 32, strtol has already stopped at the
        // limit and the value passes unchanged.
        return read < INT32_MIN ? INT32_MIN : (read > INT32_MAX ? INT32_MAX : int32_t(read));
    }
    // "1" or "on" in any case.
    bool On(const char16_t* key) const {
        const cWString* value = Find(key);
        if (value == nullptr)
            return false;
        // The cast to unsigned char in the loop is needed because tolower is undefined for
        // negative values, which a plain char can hold for bytes outside ASCII.
        std::string text(cNarrowText(*value).View());
        for (char& c : text)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return text == "1" || text == "on";
    }

    // "1" or "on" sets, "0" or "off" clears, "toggle" inverts (any case); the flag as it was for anything else or
    // no value.
    bool Switch(const char16_t* key, bool current) const {
        // An absent key has to keep the flag, where On answers false. That is why modification
        // uses Switch and creation, which has no earlier flag, uses On.
        const cWString* value = Find(key);
        if (value == nullptr)
            return current;
        std::string text(cNarrowText(*value).View());
        for (char& c : text)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        if (text == "1" || text == "on")
            return true;
        if (text == "0" || text == "off")
            return false;
        if (text == "toggle")
            return !current;
        return current;
    }
    // Each coordinate falls back on its own: with current at (10, 20), a script giving only y 40
    // yields (10, 40).
    cPoint2D Point(const char16_t* xKey, const char16_t* yKey, const cPoint2D& current) const {
        return {Real(xKey, current.x), Real(yKey, current.y)};
    }

private:
    // A reference, not a copy: the words have to outlive this object, so it must not be built on a
    // temporary vector.
    const std::vector<cWString>& mWords;
};

// "x" 1, "y" 2, "xy" 3; anything else (or no value) keeps the flip.
int32_t Flip(const cWString* value, int32_t current) {
    if (value == nullptr)
        return current;
    if (*value == cWString(u"x"))
        return 1;
    if (*value == cWString(u"y"))
        return 2;
    if (*value == cWString(u"xy"))
        return 3;
    return current;
}

// The counterpart of Flip for the description text. A value outside 1 to 3 reads as none.
const char16_t* FlipWord(int32_t flip) {
    switch (flip) {
    case 1:
        return u"x";
    case 2:
        return u"y";
    case 3:
        return u"xy";
    default:
        return u"none";
    }
}

// "premultiply" 1, "nopremultiply" 2; anything else keeps the mode.
int32_t AlphaMode(const cWString* value, int32_t current) {
    if (value == nullptr)
        return current;
    if (*value == cWString(u"premultiply"))
        return 1;
    if (*value == cWString(u"nopremultiply"))
        return 2;
    return current;
}

// The pointer form of dynamic_cast gives null on a mismatch, where the reference form would throw.
// The callers turn that null into kGuidelineWrongClass, so a guideline whose GetKind does not fit
// its class is refused and not misread.
template <typename tGuideline> tGuideline* As(cGuideline& guideline) {
    return dynamic_cast<tGuideline*>(&guideline);
}

// Indexed directly by kind number, so the order is that of the kinds: image is kind 7 and its icon
// stands at index 7. A kind inserted in the middle needs its icon at the same place.
constexpr const char16_t* kKindIcons[] = {
    u"MiscGuidelineGrid.dip",        u"MiscGuidelineLineAngle.dip",     u"MiscGuidelineCircle.dip",
    u"MiscGuidelineSegment.dip",     u"MiscGuidelineFieldChart.dip",    u"MiscGuidelineAnimatorField.dip",
    u"MiscGuidelineSafeArea.dip",    u"MiscGuidelineImage.dip",         u"MiscGuidelineEllipse.dip",
    u"MiscGuidelineMarks.dip",       u"MiscGuidelineVanishPoint1.dip",  u"MiscGuidelineVanishPoint2.dip",
    u"MiscGuidelineVanishPoint3.dip",
};

} // namespace

// Compares with each table entry in turn. An unknown word gives kGuidelineNoKind, which has no
// case in the switch of CreateGuidelineFromArguments and so ends there as null.
int32_t GuidelineKindFromName(const cWString& name) {
    for (const cKindName& entry : kKindNames)
        if (name == cWString(entry.name))
            return entry.kind;
    return kGuidelineNoKind;
}

// The first word names the kind and the rest are its settings, each with a default, so the kind
// name alone is enough. Keys the kind does not know are ignored without notice. Null covers no
// words, a null clip, an unknown name and a failed allocation.
cGuideline* CreateGuidelineFromArguments(const std::vector<cWString>& words, cMultiProject* clip) {
    if (words.empty() || clip == nullptr)
        return nullptr;
    const cScriptPairs pairs(words);
    switch (GuidelineKindFromName(words[0])) {
    case kGuidelineGrid:
        return new (std::nothrow) cGuidelineGrid(clip, pairs.Real(u"x", 0), pairs.Real(u"y", 0), pairs.Real(u"w", 50),
                                                 pairs.Real(u"h", 50));
    case kGuidelineLineAngle:
        return new (std::nothrow)
            cGuidelineLineAngle(clip, {pairs.Real(u"x", 0), pairs.Real(u"y", 0)}, pairs.Real(u"angle", 0));
    case kGuidelineCircle:
        return new (std::nothrow)
            cGuidelineCircle(clip, {pairs.Real(u"x", 0), pairs.Real(u"y", 0)}, pairs.Real(u"radius", 100));
    case kGuidelineSegment:
        return new (std::nothrow) cGuidelineSegment(clip, {pairs.Real(u"x1", 0), pairs.Real(u"y1", 0)},
                                                    {pairs.Real(u"x2", 100), pairs.Real(u"y2", 100)});
    case kGuidelineFieldChart:
        return new (std::nothrow) cGuidelineFieldChart(clip);
    case kGuidelineAnimatorField:
        return new (std::nothrow) cGuidelineAnimatorField(clip);
    case kGuidelineSafeArea:
        // Scripts give the borders in percent while the guideline takes fractions: the defaults 5
        // and 10 arrive as 0.05 and 0.1.
        return new (std::nothrow)
            cGuidelineSafeArea(clip, pairs.Real(u"out", 5) * 0.01, pairs.Real(u"in", 10) * 0.01);
    case kGuidelineImage: {
        // Without a path the constructor receives an empty one. The scale is in percent, so the
        // default 100 becomes 1.0. The alphamode key counts only at creation;
        // DescribeAndModifyGuideline does not look at it.
        const cWString* path = pairs.Find(u"path");
        auto* image = new (std::nothrow) cGuidelineImage(
            clip, path != nullptr ? cFilePath(*path) : cFilePath(), AlphaMode(pairs.Find(u"alphamode"), 2),
            {pairs.Real(u"x", 0), pairs.Real(u"y", 0)}, pairs.Real(u"rotation", 0), pairs.Real(u"scale", 100) * 0.01,
            Flip(pairs.Find(u"flip"), 0));
        return image;
    }
    case kGuidelineEllipse:
        return new (std::nothrow) cGuidelineEllipse(clip, {pairs.Real(u"x", 0), pairs.Real(u"y", 0)},
                                                    pairs.Real(u"radiusa", 100), pairs.Real(u"radiusb", 100));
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

// The cache keeps the pointer and gives the same one to each caller, so a caller must not free it.
// Null means a kind out of range or an icon that did not load.
cRGBABlock* GetGuidelineKindIcon(int32_t kind) {
    if (kind < 0 || kind > kGuidelineVanishPoint3FromLines)
        return nullptr;
    // The kinds found from lines show the icons of their plain kinds.
    const int32_t shown = kind >= kGuidelineVanishPoint1FromLines ? kind - 3 : kind;
    // One slot for each entry of kKindIcons, filled on first use. The 13 has to follow the table's
    // length, and the subtraction above has to bring the last kind to index 12. A load that gives
    // null leaves its slot empty and is tried again at the next call.
    static cRGBABlock* icons[13] = {};
    if (icons[shown] == nullptr)
        icons[shown] = LoadIcon(cWString(kKindIcons[shown]));
    return icons[shown];
}

// Writes the settings as they were before the change into text, then applies the pairs. The first
// word only has to be there; its content is not looked at, so one word alone serves to query,
// though the setters still run with the present values. The class is checked before text or
// guideline is touched, so an error code means both are unchanged. Returns 0 on success.
int32_t DescribeAndModifyGuideline(cGuideline& guideline, const std::vector<cWString>& words, cWString& text) {
    if (words.empty())
        return kGuidelineNoArguments;
    const int32_t kind = guideline.GetKind();
    if (kind < 0 || kind > kGuidelineVanishPoint3FromLines)
        return kGuidelineBadKind;
    const cScriptPairs pairs(words);
    switch (kind) {
    case kGuidelineGrid: {
        auto* grid = As<cGuidelineGrid>(guideline);
        if (grid == nullptr)
            return kGuidelineWrongClass;
        text = cWString::Format(u"x %g y %g w %g h %g", grid->GetX(), grid->GetY(), grid->GetCellWidth(),
                                grid->GetCellHeight());
        // All four values are read before the first setter runs, so the fallbacks are the old
        // settings even if one setter were to affect another value. The safe area and the marks
        // below do the same.
        const double x = pairs.Real(u"x", grid->GetX());
        const double y = pairs.Real(u"y", grid->GetY());
        const double w = pairs.Real(u"w", grid->GetCellWidth());
        const double h = pairs.Real(u"h", grid->GetCellHeight());
        grid->SetX(x);
        grid->SetY(y);
        grid->SetCellWidth(w);
        grid->SetCellHeight(h);
        return 0;
    }
    case kGuidelineLineAngle: {
        auto* line = As<cGuidelineLineAngle>(guideline);
        if (line == nullptr)
            return kGuidelineWrongClass;
        const cPoint2D origin = line->GetOrigin();
        text = cWString::Format(u"x %g y %g angle %g", origin.x, origin.y, line->GetAngle());
        line->SetOrigin(pairs.Point(u"x", u"y", origin));
        line->SetAngle(pairs.Real(u"angle", line->GetAngle()));
        return 0;
    }
    case kGuidelineCircle: {
        auto* circle = As<cGuidelineCircle>(guideline);
        if (circle == nullptr)
            return kGuidelineWrongClass;
        const cPoint2D centre = circle->GetCentre();
        text = cWString::Format(u"x %g y %g radius %g", centre.x, centre.y, circle->GetRadius());
        circle->SetCentre(pairs.Point(u"x", u"y", centre));
        circle->SetRadius(pairs.Real(u"radius", circle->GetRadius()));
        return 0;
    }
    case kGuidelineSegment: {
        auto* segment = As<cGuidelineSegment>(guideline);
        if (segment == nullptr)
            return kGuidelineWrongClass;
        // Both ends are copied before either is set, so moving the first cannot alter what the
        // second falls back to.
        const cPoint2D first = segment->GetFirst();
        const cPoint2D last = segment->GetLast();
        text = cWString::Format(u"x1 %g y1 %g x2 %g y2 %g", first.x, first.y, last.x, last.y);
        segment->SetFirst(pairs.Point(u"x1", u"y1", first));
        segment->SetLast(pairs.Point(u"x2", u"y2", last));
        return 0;
    }
    // These two have no settings: the text is emptied, so nothing from an earlier call remains in
    // it, and any pairs are ignored.
    case kGuidelineFieldChart:
    case kGuidelineAnimatorField:
        if (kind == kGuidelineFieldChart ? As<cGuidelineFieldChart>(guideline) == nullptr
                                         : As<cGuidelineAnimatorField>(guideline) == nullptr)
            return kGuidelineWrongClass;
        text = cWString();
        return 0;
    case kGuidelineSafeArea: {
        auto* area = As<cGuidelineSafeArea>(guideline);
        if (area == nullptr)
            return kGuidelineWrongClass;
        // Percent outside, fractions inside, in both directions: a stored 0.05 is shown as out 5,
        // and out 8 stores 0.08. The fallbacks are multiplied by 100 first because the 0.01
        // applies to them as well.
        text = cWString::Format(u"out %g in %g", area->GetOutBorder() * 100, area->GetInBorder() * 100);
        const double out = pairs.Real(u"out", area->GetOutBorder() * 100) * 0.01;
        const double in = pairs.Real(u"in", area->GetInBorder() * 100) * 0.01;
        area->SetOutBorder(out);
        area->SetInBorder(in);
        return 0;
    }
    case kGuidelineImage: {
        auto* image = As<cGuidelineImage>(guideline);
        if (image == nullptr)
            return kGuidelineWrongClass;
        const cPoint2D position = image->GetPosition();
        // The path is joined on outside Format, so a percent sign in a file name stays plain text.
        // It is shown even while a library entry is the picture's source.
        text = cWString(u"path \"") + image->GetPath().GetText() + cWString(u"\" ") +
               cWString::Format(u"x %g y %g rotation %g scale %g", position.x, position.y, image->GetRotation(),
                                image->GetScale() * 100) +
               cWString(u" flip ") + cWString(FlipWord(image->GetFlip()));
        // The picture is read again only when a path is given.
        if (const cWString* path = pairs.Find(u"path"); path != nullptr)
            image->SetPath(cFilePath(*path));
        // Uses the position copied before the path was taken, so a new picture stays where the old
        // one was unless x or y is given.
        image->SetPosition(pairs.Point(u"x", u"y", position));
        image->SetRotation(pairs.Real(u"rotation", image->GetRotation()));
        image->SetScale(pairs.Real(u"scale", image->GetScale() * 100) * 0.01);
        image->SetFlip(Flip(pairs.Find(u"flip"), image->GetFlip()));
        return 0;
    }
    case kGuidelineEllipse: {
        auto* ellipse = As<cGuidelineEllipse>(guideline);
        if (ellipse == nullptr)
            return kGuidelineWrongClass;
        const cPoint2D centre = ellipse->GetCentre();
        text = cWString::Format(u"x %g y %g radiusa %g radiusb %g", centre.x, centre.y, ellipse->GetRadiusA(),
                                ellipse->GetRadiusB());
        ellipse->SetCentre(pairs.Point(u"x", u"y", centre));
        ellipse->SetRadiusA(pairs.Real(u"radiusa", ellipse->GetRadiusA()));
        ellipse->SetRadiusB(pairs.Real(u"radiusb", ellipse->GetRadiusB()));
        return 0;
    }
    case kGuidelineMarks: {
        auto* marks = As<cGuidelineMarks>(guideline);
        if (marks == nullptr)
            return kGuidelineWrongClass;
        text = cWString::Format(u"countx %d county %d", marks->GetCount(), marks->GetCountY());
        // GetCount and SetCount, without a letter, are the count along x.
        const int32_t countX = pairs.Integer(u"countx", marks->GetCount());
        const int32_t countY = pairs.Integer(u"county", marks->GetCountY());
        marks->SetCount(countX);
        marks->SetCountY(countY);
        return 0;
    }
    case kGuidelineVanishPoint1:
    case kGuidelineVanishPoint1FromLines: {
        // The kind found from lines passes this cast only because its class derives from
        // cGuidelineVanishPoint1; both kinds are then handled through that base.
        auto* vanish = As<cGuidelineVanishPoint1>(guideline);
        if (vanish == nullptr)
            return kGuidelineWrongClass;
        const cPoint2D origin = vanish->GetOrigin();
        text = cWString::Format(u"x %g y %g ray %d grid %d", origin.x, origin.y, vanish->GetRayCount(),
                                vanish->GetGrid() ? 1 : 0);
        vanish->SetOrigin(pairs.Point(u"x", u"y", origin));
        vanish->SetRayCount(pairs.Integer(u"ray", vanish->GetRayCount()));
        vanish->SetGrid(pairs.Switch(u"grid", vanish->GetGrid()));
        return 0;
    }
    default: {
        // The two- and three-point kinds, placed or found from lines.
        auto* vanish = As<cGuidelineVanishPoints>(guideline);
        // With the range check and the cases above, four kinds are left here: two and three
        // points, each plain or from lines. A kind added to the range without a case of its own
        // would land here too and be taken for a three-point one.
        const int32_t points = kind == kGuidelineVanishPoint2 || kind == kGuidelineVanishPoint2FromLines ? 2 : 3;
        // The null test comes first so that GetPointCount is not called on null. The count has to
        // match the kind because it bounds the indices used below: point 2 is read and set only
        // for three points.
        if (vanish == nullptr || vanish->GetPointCount() != points ||
            (points == 2 ? As<cGuidelineVanishPoint2>(guideline) == nullptr
                         : As<cGuidelineVanishPoint3>(guideline) == nullptr))
            return kGuidelineWrongClass;
        const cPoint2D p1 = vanish->GetVanishPoint(0);
        const cPoint2D p2 = vanish->GetVanishPoint(1);
        if (points == 2) {
            text = cWString::Format(u"x1 %g y1 %g x2 %g y2 %g ray %d", p1.x, p1.y, p2.x, p2.y, vanish->GetRayCount());
        } else {
            const cPoint2D p3 = vanish->GetVanishPoint(2);
            text = cWString::Format(u"x1 %g y1 %g x2 %g y2 %g x3 %g y3 %g ray %d", p1.x, p1.y, p2.x, p2.y, p3.x, p3.y,
                                    vanish->GetRayCount());
        }
        static const char16_t* const kKeys[3][2] = {{u"x1", u"y1"}, {u"x2", u"y2"}, {u"x3", u"y3"}};
        // Each fallback is fetched just before its own point is set, so a later point falls back
        // to where it stands after the earlier sets, not to the values written into text.
        for (int32_t i = 0; i < points; ++i)
            vanish->SetVanishPoint(i, pairs.Point(kKeys[i][0], kKeys[i][1], vanish->GetVanishPoint(i)));
        vanish->SetRayCount(pairs.Integer(u"ray", vanish->GetRayCount()));
        return 0;
    }
    }
}
