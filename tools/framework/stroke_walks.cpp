#include "tools/framework/stroke_walks.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "shell/desktop_services.h"
#include "shell/input_queue.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool.h"
#include "tools/shapes/shape_point_list.h"

namespace {

constexpr double kWalkPi = 3.14159265358979323846;
constexpr double kWalkTwoPi = 2.0 * kWalkPi;
// What sin(pi) leaves over in the outline walk, so that the closing point lands where the walk started.
constexpr double kSinPiResidue = 1.2246063538223773e-16;

// The distance still to go before the next dab, carried from one segment to the next.
double gSegmentCarry = 1.0;
double gPreviewCarry = 1.0;

// A stroke of a large brush along a long outline can run for minutes: the walks stop as other long work does, on the
// user break (Escape held, or the run asked to end). The break is asked at most every 20 ms (asking reads the keyboard
// of the window) and its answer stands until the next asking, so that a walk and the walk inside it stop together.
bool IsStrokeStopAsked() {
    using tClock = std::chrono::steady_clock;
    static tClock::time_point lastAsked;
    static bool answer = false;
    const tClock::time_point now = tClock::now();
    if (now - lastAsked >= std::chrono::milliseconds(20)) {
        lastAsked = now;
        answer = IsUserBreak();
    }
    return answer;
}

double Distance(const cPenEvent& a, const cPenEvent& b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

// True when the quadratic curve keeps within about half a unit of its chord: twice the area of the control triangle
// against the chord's larger extent.
bool IsFlat(const cPenEvent& p0, const cPenEvent& control, const cPenEvent& p2) {
    const double dx = p2.x - p0.x;
    const double dy = p2.y - p0.y;
    const double area = std::fabs((control.x - p0.x) * dy - (control.y - p0.y) * dx);
    return !(2.0 * area > std::max(std::fabs(dx), std::fabs(dy)));
}

void SetFade(cPenEvent& sample, double fade) {
    sample.fade.valid = 1;
    sample.fade.value = fade;
}

// The outline of an ellipse with its x axis turned by the angle whose sine and cosine are given; w is the sine of the
// outline parameter already scaled by ry.
void PlaceOnOutline(cPenEvent& point, double u, double w, double sine, double cosine, double centreX, double centreY) {
    point.x = u * cosine + w * sine + centreX;
    point.y = w * cosine - u * sine + centreY;
}

bool SamePixel(const cPenEvent& a, const cPenEvent& b) {
    return std::floor(a.x) == std::floor(b.x) && std::floor(a.y) == std::floor(b.y);
}

// The outline walk of both ellipse forms. The points are one angular step apart, starting opposite the rotated x
// axis; the fade runs from 1 to 0 once round. A point on the same pixel as the last one kept is skipped. Each kept
// point ends a segment handed to emit (first is 1 only for the outline's first segment); emit gets the closing point
// through emitClose, which also says whether it is skipped when it falls on the last kept point's pixel. A stop asked
// ends the walk where it is, without the closing segment.
template <typename tEmit, typename tEmitClose>
void WalkEllipse(double centreX, double centreY, double radiusX, double radiusY, double angle, const cPenEvent& sample,
                 tEmit emit, tEmitClose emitClose) {
    if (radiusX == 0 && radiusY == 0) {
        return;
    }
    const double step = kWalkTwoPi / std::max({radiusX, radiusY, 20.0});
    const double sine = std::sin(angle);
    const double cosine = std::cos(angle);
    cPenEvent previous = sample;
    cPenEvent current = sample;
    SetFade(previous, 1.0);
    SetFade(current, 1.0);
    bool started = false;
    int32_t first = 1;
    for (double t = kWalkPi; t < 3.0 * kWalkPi; t += step) {
        const double u = std::cos(t) * radiusX;
        const double v = std::sin(t);
        PlaceOnOutline(current, u, v * radiusY, sine, cosine, centreX, centreY);
        current.fade.value = 1.0 - (t - kWalkPi) / kWalkTwoPi;
        if (!started) {
            previous = current;
            started = true;
            continue;
        }
        if (SamePixel(previous, current)) {
            continue;
        }
        emit(previous, current, first);
        first = 0;
        previous = current;
        if (IsStrokeStopAsked()) {
            return;
        }
    }
    cPenEvent closing = current;
    PlaceOnOutline(closing, -radiusX, kSinPiResidue * radiusY, sine, cosine, centreX, centreY);
    SetFade(closing, 0.0);
    emitClose(previous, closing, first);
}

} // namespace

cPenEvent MidpointEvent(const cPenEvent& a, const cPenEvent& b) {
    cPenEvent middle;
    cPenEvent::Interpolate(middle, a, b, 0.5);
    return middle;
}

void DefaultSegment(cPaintContext* ctx, const cPenEvent& start, const cPenEvent& end, int32_t first) {
    cPenEvent a = start;
    cPenEvent b = end;
    a.ComputeDirection(b, ctx->pixelAspect);
    const double distance = Distance(a, b);
    cTool* tool = ctx->tool;
    double r = gSegmentCarry;
    if (first) {
        tool->Dab(ctx, a, kToolDabFirst);
        r = 1.0;
    }
    // r > 0 always (a carry is what is left past the segment's end), so a zero distance never reaches the division.
    while (r <= distance && !IsStrokeStopAsked()) {
        cPenEvent dab;
        cPenEvent::Interpolate(dab, a, b, r / distance);
        tool->Dab(ctx, dab, 0);
        r += 1.0;
    }
    gSegmentCarry = r - distance;
}

void DefaultPreviewSegment(cPaintContext* ctx, const cPenEvent& start, const cPenEvent& end, int32_t flags) {
    if (IsBrushDrawDisplayed()) {
        return;
    }
    cPenEvent a = start;
    cPenEvent b = end;
    a.ComputeDirection(b, ctx->pixelAspect);
    const double distance = Distance(a, b);
    cTool* tool = ctx->tool;
    double r = gPreviewCarry;
    if (flags & kToolDabFirst) {
        tool->PreviewDab(ctx, a, kToolDabFirst);
        r = 1.0;
    }
    // Strictly short of the end: the end is either the next segment's start or gets its own last dab.
    while (r < distance) {
        cPenEvent dab;
        cPenEvent::Interpolate(dab, a, b, r / distance);
        tool->PreviewDab(ctx, dab, 0);
        r += 1.0;
    }
    gPreviewCarry = r - distance;
    if (flags & kToolPreviewLast) {
        tool->PreviewDab(ctx, b, kToolPreviewLast);
    }
}

void DefaultCurve(cPaintContext* ctx, const cPenEvent& start, const cPenEvent& control, const cPenEvent& end,
                  int32_t first) {
    if (IsFlat(start, control, end)) {
        ctx->tool->Segment(ctx, start, end, first);
        return;
    }
    const cPenEvent q = MidpointEvent(start, control);
    const cPenEvent r = MidpointEvent(control, end);
    const cPenEvent middle = MidpointEvent(q, r);
    DefaultCurve(ctx, start, q, middle, first);
    DefaultCurve(ctx, middle, r, end, 0);
}

void DefaultPreviewCurve(cPaintContext* ctx, const cPenEvent& start, const cPenEvent& control, const cPenEvent& end,
                         int32_t flags) {
    if (IsFlat(start, control, end)) {
        ctx->tool->PreviewSegment(ctx, start, end, flags);
        return;
    }
    const cPenEvent q = MidpointEvent(start, control);
    const cPenEvent r = MidpointEvent(control, end);
    const cPenEvent middle = MidpointEvent(q, r);
    DefaultPreviewCurve(ctx, start, q, middle, flags & kToolDabFirst);
    DefaultPreviewCurve(ctx, middle, r, end, flags & kToolPreviewLast);
}

void DefaultRectangleOutline(cPaintContext* ctx, const cPenEvent& corner, const cPenEvent& opposite) {
    cTool* tool = ctx->tool;
    cPenEvent a = corner;
    cPenEvent b = opposite;
    cPenEvent middle = MidpointEvent(a, b);
    // The fade runs from 1 to 0 once round, a quarter at each corner.
    SetFade(a, 1.0);
    middle.x = b.x;
    middle.y = a.y;
    SetFade(middle, 0.75);
    tool->Segment(ctx, a, middle, 1);
    SetFade(b, 0.5);
    tool->Segment(ctx, middle, b, 0);
    middle.x = a.x;
    middle.y = b.y;
    SetFade(middle, 0.25);
    tool->Segment(ctx, b, middle, 0);
    SetFade(a, 0.0);
    tool->Segment(ctx, middle, a, 0);
}

void DefaultEllipseOutline(cPaintContext* ctx, double centreX, double centreY, double radiusX, double radiusY,
                           double angle, const cPenEvent& sample) {
    cTool* tool = ctx->tool;
    auto segment = [&](const cPenEvent& from, const cPenEvent& to, int32_t first) {
        tool->Segment(ctx, from, to, first);
    };
    // An ellipse smaller than a pixel has kept no segment and still draws its closing one, hence at least one dab.
    auto close = [&](const cPenEvent& from, const cPenEvent& to, int32_t first) {
        if (!first && SamePixel(from, to)) {
            return;
        }
        tool->Segment(ctx, from, to, first);
    };
    WalkEllipse(centreX, centreY, radiusX, radiusY, angle, sample, segment, close);
}

void cPaintContext::PreviewEllipseOutline(double centreX, double centreY, double radiusX, double radiusY, double angle,
                                          const cPenEvent& sample) {
    if (!tool->hasLivePreview) {
        return;
    }
    auto segment = [&](const cPenEvent& from, const cPenEvent& to, int32_t first) {
        tool->PreviewSegment(this, from, to, first ? kToolDabFirst : 0);
    };
    // The preview always ends on the closing point, where its last dab goes.
    auto close = [&](const cPenEvent& from, const cPenEvent& to, int32_t first) {
        tool->PreviewSegment(this, from, to, (first ? kToolDabFirst : 0) | kToolPreviewLast);
    };
    WalkEllipse(centreX, centreY, radiusX, radiusY, angle, sample, segment, close);
}

void AddEllipseToPointList(cShapePointList* list, double centreX, double centreY, double radiusX, double radiusY,
                           double angle) {
    if (radiusX == 0 && radiusY == 0) {
        return;
    }
    const double step = kWalkTwoPi / std::max({radiusX, radiusY, 20.0});
    const double sine = std::sin(angle);
    const double cosine = std::cos(angle);
    // Each point turns one step from the last: its cosine and sine follow from the last ones by the angle-sum rule,
    // and are worked out afresh every 64 points, so that rounding cannot build up (a large ellipse has thousands).
    const double stepCosine = std::cos(step);
    const double stepSine = std::sin(step);
    double c = 1.0;
    double s = 0.0;
    int32_t k = 0;
    for (double t = 0.0; t < kWalkTwoPi; t += step, ++k) {
        if ((k & 63) == 0) {
            c = std::cos(t);
            s = std::sin(t);
        }
        const double u = c * radiusX;
        const double w = s * radiusY;
        AddPlainPoint(list, u * cosine + w * sine + centreX, w * cosine - u * sine + centreY);
        const double next = c * stepCosine - s * stepSine;
        s = s * stepCosine + c * stepSine;
        c = next;
    }
}
