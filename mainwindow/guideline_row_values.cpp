/*
 * Turns one guideline into the parameter lines of its panel row. GuidelineRowValues finds the kind
 * by a chain of dynamic_cast and fills a vector through small builders: Number for a real value,
 * PointLines for an x and y pair, RayCount and Border for values kept to a range. Each line holds
 * closures over the guideline itself, so reading or changing a value goes straight to it and
 * nothing is cached here. The closures keep plain pointers or references, so the lines must not be
 * used after the guideline is deleted.
 */
#include "mainwindow/guideline_row_values.h"

#include <algorithm>
#include <cmath>

#include "guidelines/guideline.h"
#include "guidelines/guideline_curves.h"
#include "guidelines/guideline_frames.h"
#include "guidelines/guideline_image.h"
#include "guidelines/guideline_lines.h"
#include "guidelines/guideline_vanish.h"

namespace {

constexpr uint32_t kSuffixDegrees = 1051;
constexpr uint32_t kSuffixPercent = 1050;

// Two decimals whatever the value, so a radius of 20 reads 20.00. The text is only for show: a
// spinner step starts from the stored value, not from this rounded text.
cWString Fixed(double value) {
    return cWString::Format(u"%.02f", value);
}

// A coordinate or length shown with two decimals, set when typed and moved by the spinner's step.
cGuidelineRowValue Number(int32_t gadget, uint32_t label, uint32_t help, std::function<double()> get,
                          std::function<void(double)> set, cGuidelineRowValue::eFilter filter =
                                                               cGuidelineRowValue::kSignedReal,
                          uint32_t suffix = 0) {
    // Typing and stepping both end in the same setter. The filter limits typed characters only,
    // while a step passes get() + delta straight on, so any limit on the value is the setter's.
    // With x at 50 a step of -60 calls set(-10).
    cGuidelineRowValue value;
    value.labelGadget = gadget;
    value.label = label;
    value.help = help;
    value.suffix = suffix;
    value.filter = filter;
    value.shown = [get] { return Fixed(get()); };
    value.typed = set;
    value.stepped = [get, set](int32_t delta) { set(get() + delta); };
    return value;
}

// The x and y lines of a point.
void PointLines(std::vector<cGuidelineRowValue>& lines, int32_t gadget, uint32_t labelX, uint32_t helpX,
                int32_t gadgetY, uint32_t labelY, uint32_t helpY, std::function<cPoint2D()> get,
                std::function<void(const cPoint2D&)> set) {
    // The setter takes a whole point, so each line fetches the other coordinate at the moment of
    // the change. A point moved on the canvas after the row was built therefore keeps its new y
    // when x is typed.
    lines.push_back(Number(
        gadget, labelX, helpX, [get] { return get().x; }, [get, set](double x) { set({x, get().y}); }));
    lines.push_back(Number(
        gadgetY, labelY, helpY, [get] { return get().y; }, [get, set](double y) { set({get().x, y}); }));
}

// Builds the ray count line, shared by the one-point kind and the kinds with several points. The
// guideline is captured by reference.
cGuidelineRowValue RayCount(int32_t gadget, cGuidelineVanishPoints& vanish) {
    cGuidelineRowValue value;
    value.labelGadget = gadget;
    value.label = 11022520;
    value.help = 11022521;
    value.suffix = 0;
    value.filter = cGuidelineRowValue::kDigits;
    value.shown = [&vanish] { return cWString::Format(u"%d", vanish.GetRayCount()); };
    // The clamp comes before the cast because converting a double outside the range of int32_t is
    // undefined. It reaches one past the maximum, so the final limit is left to SetRayCount: a
    // step of 400 ends at kMaxRayCount.
    value.typed = [&vanish](double count) {
        vanish.SetRayCount(int32_t(std::clamp(count, -1.0, double(cGuidelineVanishPoints::kMaxRayCount + 1))));
    };
    // The sum is made in 64 bits, so a large step added to the count cannot overflow before it is
    // clamped.
    value.stepped = [&vanish](int32_t delta) {
        vanish.SetRayCount(int32_t(std::clamp<int64_t>(int64_t(vanish.GetRayCount()) + delta, -1,
                                                       cGuidelineVanishPoints::kMaxRayCount + 1)));
    };
    return value;
}

// A border of the safe area in percent, kept to its range.
cGuidelineRowValue Border(int32_t gadget, uint32_t label, uint32_t help, double lowest, double highest,
                          std::function<double()> get, std::function<void(double)> set) {
    // The guideline stores the border as a fraction, the line shows and limits it in percent. With
    // a range of 0 to 49, a typed 60 becomes 49 and is stored as 0.49; %g then shows it as 49
    // without trailing zeros.
    cGuidelineRowValue value;
    value.labelGadget = gadget;
    value.label = label;
    value.help = help;
    value.suffix = kSuffixPercent;
    value.filter = cGuidelineRowValue::kUnsignedReal;
    value.shown = [get] { return cWString::Format(u"%g", get() * 100); };
    value.typed = [set, lowest, highest](double percent) { set(std::clamp(percent, lowest, highest) * 0.01); };
    value.stepped = [get, set, lowest, highest](int32_t delta) {
        set(std::clamp(get() * 100 + delta, lowest, highest) * 0.01);
    };
    return value;
}

} // namespace

// Gadget numbers go up by three from line to line, for label, field and spinner. A new line must
// keep that spacing, or its gadgets collide with those of the next one.
std::vector<cGuidelineRowValue> GuidelineRowValues(cGuideline& guideline) {
    std::vector<cGuidelineRowValue> lines;
    using eFilter = cGuidelineRowValue::eFilter;
    if (auto* line = dynamic_cast<cGuidelineLineAngle*>(&guideline)) {
        PointLines(
            lines, 2000, 11022362, 11022365, 2003, 11022363, 11022366, [line] { return line->GetOrigin(); },
            [line](const cPoint2D& p) { line->SetOrigin(p); });
        lines.push_back(Number(
            2006, 11022364, 11022367, [line] { return line->GetAngle(); }, [line](double a) { line->SetAngle(a); },
            eFilter::kSignedReal, kSuffixDegrees));
        // back() is the angle line pushed just above, so this must stay directly after it. The
        // ellipse's angle and the image's rotation leave the dial off.
        lines.back().angleDial = true;
    } else if (auto* segment = dynamic_cast<cGuidelineSegment*>(&guideline)) {
        PointLines(
            lines, 2000, 11022391, 11022395, 2003, 11022392, 11022396, [segment] { return segment->GetFirst(); },
            [segment](const cPoint2D& p) { segment->SetFirst(p); });
        PointLines(
            lines, 2006, 11022393, 11022397, 2009, 11022394, 11022398, [segment] { return segment->GetLast(); },
            [segment](const cPoint2D& p) { segment->SetLast(p); });
    } else if (auto* circle = dynamic_cast<cGuidelineCircle*>(&guideline)) {
        PointLines(
            lines, 2000, 11022302, 11022305, 2003, 11022303, 11022306, [circle] { return circle->GetCentre(); },
            [circle](const cPoint2D& p) { circle->SetCentre(p); });
        lines.push_back(Number(
            2006, 11022304, 11022307, [circle] { return circle->GetRadius(); },
            [circle](double r) { circle->SetRadius(r); }, eFilter::kUnsignedReal));
    } else if (auto* ellipse = dynamic_cast<cGuidelineEllipse*>(&guideline)) {
        PointLines(
            lines, 2000, 11022311, 11022316, 2003, 11022312, 11022317, [ellipse] { return ellipse->GetCentre(); },
            [ellipse](const cPoint2D& p) { ellipse->SetCentre(p); });
        lines.push_back(Number(
            2006, 11022313, 11022318, [ellipse] { return ellipse->GetRadiusA(); },
            [ellipse](double r) { ellipse->SetRadiusA(r); }, eFilter::kUnsignedReal));
        lines.push_back(Number(
            2009, 11022314, 11022319, [ellipse] { return ellipse->GetRadiusB(); },
            [ellipse](double r) { ellipse->SetRadiusB(r); }, eFilter::kUnsignedReal));
        lines.push_back(Number(
            2012, 11022315, 11022320, [ellipse] { return ellipse->GetAngle(); },
            [ellipse](double a) { ellipse->SetAngle(a); }, eFilter::kSignedReal, kSuffixDegrees));
    } else if (auto* area = dynamic_cast<cGuidelineSafeArea*>(&guideline)) {
        // The outer border may go from 0 to 49 percent and the inner one from 1 to 50; each is
        // clamped by its own range.
        lines.push_back(Border(
            2000, 11022381, 11022383, 0, 49, [area] { return area->GetOutBorder(); },
            [area](double b) { area->SetOutBorder(b); }));
        lines.push_back(Border(
            2003, 11022382, 11022384, 1, 50, [area] { return area->GetInBorder(); },
            [area](double b) { area->SetInBorder(b); }));
    } else if (auto* image = dynamic_cast<cGuidelineImage*>(&guideline)) {
        // The numbers start at 2004 because the image row uses lower ones itself, such as 2001 for
        // the path field and 2003 for the centre button.
        PointLines(
            lines, 2004, 11022344, 11022356, 2007, 11022345, 11022357, [image] { return image->GetPosition(); },
            [image](const cPoint2D& p) { image->SetPosition(p); });
        lines.push_back(Number(
            2010, 11022346, 11022358, [image] { return image->GetRotation(); },
            [image](double r) { image->SetRotation(r); }, eFilter::kSignedReal, kSuffixDegrees));
        // The scale is a factor in the guideline and a percentage in the row: 1.0 shows as 100.00,
        // and a step of 5 stores 1.05.
        lines.push_back(Number(
            2013, 11022347, 11022359, [image] { return image->GetScale() * 100; },
            [image](double s) { image->SetScale(s * 0.01); }, eFilter::kUnsignedReal, kSuffixPercent));
    } else if (auto* one = dynamic_cast<cGuidelineVanishPoint1*>(&guideline)) {
        // This kind is also a cGuidelineVanishPoints, so its test must stay ahead of the general
        // one below, which would otherwise take it and drop the lattice switch.
        cGuidelineRowValue grid;
        grid.labelGadget = 2000;
        grid.label = 11022405;
        grid.help = 11022406;
        grid.suffix = 0;
        grid.filter = eFilter::kDigits;
        grid.isSwitch = true;
        // A switch line sets neither typed nor stepped. Calling an empty std::function throws, so
        // isSwitch has to be checked before either is used. The closure returns the state after
        // the change.
        grid.switched = [one] {
            one->SetGrid(!one->GetGrid());
            return one->GetGrid();
        };
        grid.shown = [one] { return cWString(one->GetGrid() ? u"1" : u"0"); };
        lines.push_back(grid);
        lines.push_back(RayCount(2002, *one));
        PointLines(
            lines, 2005, 11022401, 11022403, 2008, 11022402, 11022404, [one] { return one->GetOrigin(); },
            [one](const cPoint2D& p) { one->SetOrigin(p); });
    } else if (auto* vanish = dynamic_cast<cGuidelineVanishPoints*>(&guideline)) {
        lines.push_back(RayCount(2000, *vanish));
        const bool three = vanish->GetPointCount() == 3;
        const uint32_t firstLabel = three ? 11022421 : 11022411;
        const uint32_t firstHelp = three ? 11022427 : 11022415;
        // Each point takes two lines, hence six gadget numbers and two texts per step of k. For
        // the third of three points, k = 2, x gets gadget 2015 with label 11022425 and y gets
        // gadget 2018 with label 11022426; the helps are 11022431 and 11022432.
        for (int32_t k = 0; k < vanish->GetPointCount(); ++k) {
            PointLines(
                lines, 2003 + 6 * k, firstLabel + 2 * k, firstHelp + 2 * k, 2006 + 6 * k, firstLabel + 2 * k + 1,
                firstHelp + 2 * k + 1, [vanish, k] { return vanish->GetVanishPoint(k); },
                [vanish, k](const cPoint2D& p) { vanish->SetVanishPoint(k, p); });
        }
    }
    return lines;
}
