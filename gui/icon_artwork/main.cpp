// Draws the toolkit's interface icons from simple vector shapes and writes them as DEEP stills into an "icons"
// folder: corvana_icon_artwork <icons folder> [<data folder>]. Each icon is drawn afresh at scales 1, 2 and 3 (lines
// stay sharp, strokes grow with the scale) in light ink and in dark ink. With a data folder the digit pictures of
// drawn time codes and the start-up dialog's banner animation go there too. Runs at build time; exit code 0 when every
// file was written.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/deep_file.h"
#include "gui/icon_artwork/coverage_canvas.h"
#include "gui/icon_artwork/icon_list.h"
#include "gui/icon_artwork/startup_banner.h"
#include "gui/icon_artwork/time_code_glyphs.h"
#include "image/rgba_block.h"

namespace {

using nArtwork::cCanvas;
using nArtwork::cPoint;

// Points turned by the angle (degrees, clockwise on screen) about the centre.
std::vector<cPoint> Turned(std::vector<cPoint> points, cPoint centre, double degrees) {
    const double angle = degrees * 3.14159265358979323846 / 180.0;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    for (cPoint& p : points) {
        const double x = p.x - centre.x;
        const double y = p.y - centre.y;
        p = {centre.x + x * c - y * s, centre.y + x * s + y * c};
    }
    return points;
}

// A push pin standing upright in a 13 x 13 box, turned by the angle about the box's centre.
void DrawPin(cCanvas& canvas, double degrees) {
    const cPoint centre{6.5, 6.5};
    canvas.Polygon(
        Turned({{4.0, 1.0}, {9.0, 1.0}, {9.0, 2.5}, {8.0, 2.5}, {8.0, 6.0}, {5.0, 6.0}, {5.0, 2.5}, {4.0, 2.5}}, centre,
               degrees));                                                                        // head and body
    canvas.Polygon(Turned({{2.5, 6.0}, {10.5, 6.0}, {10.5, 7.5}, {2.5, 7.5}}, centre, degrees)); // collar
    const std::vector<cPoint> needle = Turned({{6.5, 7.5}, {6.5, 12.0}}, centre, degrees);
    canvas.Line(needle[0], needle[1], 1.0);
}

// A slider knob: a block with a point toward the track, along the vertical axis or (turned) the horizontal one.
void DrawKnob(cCanvas& canvas, bool vertical, bool filled) {
    // Drawn for a 9 x 15 box pointing down; the vertical slider's 15 x 9 box takes it turned a quarter left.
    std::vector<cPoint> outline = {{0.5, 0.5}, {8.5, 0.5}, {8.5, 10.5}, {4.5, 14.5}, {0.5, 10.5}};
    if (vertical) {
        for (cPoint& p : outline) {
            p = {p.y, 9.0 - p.x};
        }
    }
    if (filled) {
        canvas.Polygon(outline);
        return;
    }
    outline.push_back(outline.front());
    canvas.Polyline(outline, 1.0);
}

// --- the main panel's icons, drawn in a 21 x 21 box ---

constexpr cPoint kMid{10.5, 10.5};

void EllipseRing(cCanvas& canvas, cPoint c, double rx, double ry, double width) {
    canvas.Paint([=](double x, double y) {
        const double outer = (x - c.x) * (x - c.x) / (rx * rx) + (y - c.y) * (y - c.y) / (ry * ry);
        const double ix = rx - width;
        const double iy = ry - width;
        const double inner = (x - c.x) * (x - c.x) / (ix * ix) + (y - c.y) * (y - c.y) / (iy * iy);
        return outer <= 1.0 && inner >= 1.0;
    });
}

void EllipseFill(cCanvas& canvas, cPoint c, double rx, double ry) {
    canvas.Paint([=](double x, double y) {
        return (x - c.x) * (x - c.x) / (rx * rx) + (y - c.y) * (y - c.y) / (ry * ry) <= 1.0;
    });
}

// Points along an ellipse, starting at the right and going round once.
std::vector<cPoint> EllipsePoints(cPoint c, double rx, double ry, int32_t count) {
    std::vector<cPoint> points;
    for (int32_t i = 0; i < count; ++i) {
        const double angle = 2.0 * 3.14159265358979323846 * i / count;
        points.push_back({c.x + rx * std::cos(angle), c.y + ry * std::sin(angle)});
    }
    return points;
}

// Points along a cubic Bezier curve.
std::vector<cPoint> BezierPoints(cPoint a, cPoint b, cPoint c, cPoint d) {
    std::vector<cPoint> points;
    for (int32_t i = 0; i <= 24; ++i) {
        const double t = i / 24.0;
        const double u = 1.0 - t;
        points.push_back({u * u * u * a.x + 3 * u * u * t * b.x + 3 * u * t * t * c.x + t * t * t * d.x,
                          u * u * u * a.y + 3 * u * u * t * b.y + 3 * u * t * t * c.y + t * t * t * d.y});
    }
    return points;
}

// A dashed line along the points (back to the first one when closed): dashes of 2 units with gaps of 1.5. Each dash
// is one stroke (two where it turns a corner), so that its pixels are covered whole.
void Dashed(cCanvas& canvas, std::vector<cPoint> points, bool closed, double width = 1.2) {
    constexpr double kDash = 2.0;
    constexpr double kPeriod = 3.5;
    if (closed) {
        points.push_back(points.front());
    }
    double along = 0.0; // the path length before the segment
    for (size_t i = 1; i < points.size(); ++i) {
        const cPoint a = points[i - 1];
        const cPoint b = points[i];
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        if (length <= 0.0) {
            continue;
        }
        const auto at = [&](double t) {
            return cPoint{a.x + (b.x - a.x) * t / length, a.y + (b.y - a.y) * t / length};
        };
        // The dashes that overlap the segment, by the start of their period on the whole path.
        for (double start = std::floor(along / kPeriod) * kPeriod; start < along + length; start += kPeriod) {
            const double from = std::max(start, along) - along;
            const double to = std::min(start + kDash, along + length) - along;
            if (to > from) {
                canvas.Line(at(from), at(to), width);
            }
        }
        along += length;
    }
}

std::vector<cPoint> RectPoints(double x0, double y0, double x1, double y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

const std::vector<cPoint> kPolygon = {{3.0, 16.0}, {8.0, 3.5}, {17.5, 7.0}, {14.0, 17.5}};
const std::vector<cPoint> kBlob = {{4.0, 9.0},  {6.0, 4.5},   {10.0, 3.5},  {13.0, 5.5},  {17.0, 4.5},
                                   {18.0, 9.5}, {15.0, 13.0}, {16.0, 17.0}, {10.0, 17.5}, {5.0, 15.0}};

// The brush tip that marks a cut-brush shape: a small bristle block in the lower right corner.
void BrushTip(cCanvas& canvas) {
    canvas.Polygon({{14.0, 20.0}, {20.0, 14.0}, {21.0, 15.0}, {21.0, 21.0}, {15.0, 21.0}});
}

// A magic wand with its sparkle.
void Wand(cCanvas& canvas) {
    canvas.Line({3.0, 18.0}, {12.0, 9.0}, 2.0);
    canvas.Line({15.0, 3.0}, {15.0, 9.0}, 1.0);
    canvas.Line({12.0, 6.0}, {18.0, 6.0}, 1.0);
    canvas.Line({13.0, 4.0}, {17.0, 8.0}, 0.8);
    canvas.Line({17.0, 4.0}, {13.0, 8.0}, 0.8);
}

// A magnifier over the upper left part of the box.
void Magnifier(cCanvas& canvas, cPoint c, double radius) {
    canvas.Ring(c, radius, 1.5);
    canvas.Line({c.x + radius * 0.7, c.y + radius * 0.7}, {c.x + radius * 1.6, c.y + radius * 1.6}, 2.2);
}

// An arrow head at the tip, pointing away from the base.
void ArrowHead(cCanvas& canvas, cPoint base, cPoint tip) {
    const double dx = tip.x - base.x;
    const double dy = tip.y - base.y;
    const double length = std::hypot(dx, dy);
    const double ux = dx / length;
    const double uy = dy / length;
    canvas.Polygon({tip,
                    {tip.x - 3.0 * ux - 2.5 * uy, tip.y - 3.0 * uy + 2.5 * ux},
                    {tip.x - 3.0 * ux + 2.5 * uy, tip.y - 3.0 * uy - 2.5 * ux}});
}

// --- the undo and redo arrows: the effect-stack panel's in a 13 x 13 box, the menu and undo panels' in 21 x 21 ---

// An arrow that turns over the top and comes down: towards the left for undo, mirrored for redo; drawn for a 13 x 13
// box and scaled to the box given.
void TurnArrow(cCanvas& canvas, bool mirrored, double box = 13.0) {
    const double k = box / 13.0;
    const auto x = [mirrored, k](double v) { return (mirrored ? 13.0 - v : v) * k; };
    std::vector<cPoint> arc;
    for (int32_t i = 0; i <= 12; ++i) {
        const double a = 3.14159265358979 * i / 12.0;
        arc.push_back({x(6.5 + 3.5 * std::cos(a)), (7.5 - 3.5 * std::sin(a)) * k});
    }
    arc.push_back({x(3.0), 8.0 * k});
    canvas.Polyline(arc, 1.4 * k);
    ArrowHead(canvas, {x(3.0), 7.0 * k}, {x(3.0), 11.5 * k});
}

// --- the remote panel's icons, drawn in a 13 x 13 box ---

// The points mirrored left to right in the 13 x 13 box.
std::vector<cPoint> MirroredInRemoteBox(std::vector<cPoint> points) {
    for (cPoint& p : points) {
        p.x = 13.0 - p.x;
    }
    return points;
}

// A loudspeaker on the left of the box.
void Loudspeaker(cCanvas& canvas) {
    canvas.Rect(1.5, 5.0, 4.0, 8.0);
    canvas.Polygon({{4.0, 5.0}, {7.5, 2.0}, {7.5, 11.0}, {4.0, 8.0}});
}

// A camera: its body with the lens, open (off) or the body filled around it (on).
void RemoteCamera(cCanvas& canvas, bool on) {
    canvas.Rect(4.0, 2.0, 7.5, 4.0);
    if (on) {
        canvas.Rect(1.5, 4.0, 11.5, 11.0);
        canvas.Disc({6.5, 7.5}, 2.0, true);
    } else {
        canvas.Frame(1.5, 4.0, 11.5, 11.0, 1.2);
        canvas.Ring({6.5, 7.5}, 2.2, 1.1);
    }
}

// Steps through the pictures, drawn pointing left and mirrored to point right: to the first picture a bar and two
// heads, to the previous instance two heads, to the previous picture a bar and one head.
void RemoteStep(cCanvas& canvas, int32_t kind, bool right) {
    std::vector<std::vector<cPoint>> shapes;
    if (kind == 0) {
        shapes = {{{1.5, 2.5}, {3.0, 2.5}, {3.0, 10.5}, {1.5, 10.5}},
                  {{7.5, 2.5}, {3.5, 6.5}, {7.5, 10.5}},
                  {{11.5, 2.5}, {7.5, 6.5}, {11.5, 10.5}}};
    } else if (kind == 1) {
        shapes = {{{6.5, 2.5}, {1.5, 6.5}, {6.5, 10.5}}, {{11.5, 2.5}, {6.5, 6.5}, {11.5, 10.5}}};
    } else {
        shapes = {{{3.0, 2.5}, {4.5, 2.5}, {4.5, 10.5}, {3.0, 10.5}}, {{10.5, 2.5}, {5.0, 6.5}, {10.5, 10.5}}};
    }
    for (const std::vector<cPoint>& shape : shapes) {
        canvas.Polygon(right ? MirroredInRemoteBox(shape) : shape);
    }
}

// --- the timeline's layer and audio track icons, drawn in a 13 x 13 box ---

// A wavy stroke across the box: a scribble.
void Squiggle(cCanvas& canvas) {
    std::vector<cPoint> wave;
    for (int32_t i = 0; i <= 20; ++i) {
        const double x = 1.5 + 10.0 * i / 20.0;
        wave.push_back({x, 6.5 - 2.5 * std::sin((x - 1.5) * 3.14159265358979 / 2.5)});
    }
    canvas.Polyline(wave, 1.2);
}

// A musical note: its head at the lower left, its stem and flag.
void Note(cCanvas& canvas) {
    canvas.Disc({4.5, 10.0}, 2.2);
    canvas.Line({6.3, 10.0}, {6.3, 2.0}, 1.2);
    canvas.Line({6.3, 2.0}, {10.0, 3.5}, 1.6);
}

// --- the storyboard panel's icons, drawn in a 21 x 21 box ---

// A shot: a clapper board, its striped bar over the slate.
void ShotSymbol(cCanvas& canvas, double x0, double y0, double x1, double y1) {
    canvas.Frame(x0, y0 + 3.0, x1, y1, 1.2);
    canvas.Rect(x0, y0, x1, y0 + 2.2);
    for (double x = x0 + 1.5; x + 1.0 < x1; x += 3.0) {
        canvas.Rect(x, y0, x + 1.2, y0 + 2.2, true);
    }
}

// A clip: a film frame with its sprocket holes down both sides.
void ClipSymbol(cCanvas& canvas, double x0, double y0, double x1, double y1) {
    canvas.Frame(x0, y0, x1, y1, 1.2);
    for (double y = y0 + 2.0; y + 1.0 < y1 - 1.0; y += 2.5) {
        canvas.Rect(x0 + 2.0, y, x0 + 3.0, y + 1.0);
        canvas.Rect(x1 - 3.0, y, x1 - 2.0, y + 1.0);
    }
}

void PlusSign(cCanvas& canvas, cPoint c) {
    canvas.Line({c.x - 3.0, c.y}, {c.x + 3.0, c.y}, 1.6);
    canvas.Line({c.x, c.y - 3.0}, {c.x, c.y + 3.0}, 1.6);
}

void CrossSign(cCanvas& canvas, cPoint c) {
    canvas.Line({c.x - 3.0, c.y - 3.0}, {c.x + 3.0, c.y + 3.0}, 1.6);
    canvas.Line({c.x + 3.0, c.y - 3.0}, {c.x - 3.0, c.y + 3.0}, 1.6);
}

// Two halves and arrows: apart (outward) for a split, together (inward) for a join.
void SplitOrJoin(cCanvas& canvas, bool shot, bool split) {
    if (shot) {
        ShotSymbol(canvas, 1.0, 3.0, 8.0, 18.0);
        ShotSymbol(canvas, 13.0, 3.0, 20.0, 18.0);
    } else {
        ClipSymbol(canvas, 1.0, 3.0, 8.0, 18.0);
        ClipSymbol(canvas, 13.0, 3.0, 20.0, 18.0);
    }
    if (split) {
        ArrowHead(canvas, {10.5, 10.5}, {8.5, 10.5});
        ArrowHead(canvas, {10.5, 10.5}, {12.5, 10.5});
    } else {
        ArrowHead(canvas, {8.0, 10.5}, {11.0, 10.5});
        ArrowHead(canvas, {13.0, 10.5}, {10.0, 10.5});
    }
}

// --- the exposure-sheet panel's icons, drawn in a 21 x 21 box, and its grid's header switches (13 x 13) ---

// A column of three cells at the left of the box.
void SheetCells(cCanvas& canvas) {
    canvas.Frame(2.0, 2.0, 10.0, 19.0, 1.2);
    canvas.Line({2.0, 7.5}, {10.0, 7.5}, 1.0);
    canvas.Line({2.0, 13.5}, {10.0, 13.5}, 1.0);
}

void MinusSign(cCanvas& canvas, cPoint c) {
    canvas.Line({c.x - 3.0, c.y}, {c.x + 3.0, c.y}, 1.6);
}

// A picture: a frame with a hill, filled when selected.
void Picture(cCanvas& canvas, bool selected) {
    if (selected) {
        canvas.Rect(2.0, 4.0, 19.0, 17.0);
        canvas.Polygon({{4.0, 15.0}, {9.0, 9.0}, {13.0, 13.0}, {15.0, 11.0}, {17.0, 15.0}}, true);
    } else {
        canvas.Frame(2.0, 4.0, 19.0, 17.0, 1.2);
        canvas.Polygon({{4.0, 15.0}, {9.0, 9.0}, {13.0, 13.0}, {15.0, 11.0}, {17.0, 15.0}});
    }
}

// The timeline notes' tools, each drawn once and shown in each notes colour.
void NotesSwatch(cCanvas& c) {
    c.Disc({10.5, 10.5}, 7.0);
}

void NotesPencil(cCanvas& c) {
    c.Polygon({{7.0, 10.0}, {14.0, 3.0}, {17.0, 6.0}, {10.0, 13.0}});
    c.Polygon({{7.0, 10.0}, {10.0, 13.0}, {5.0, 15.0}});
    c.Polyline({{3.0, 19.0}, {7.0, 17.0}, {11.0, 19.0}, {15.0, 17.0}, {19.0, 19.0}}, 1.2);
}

void NotesEraser(cCanvas& c) {
    c.Polygon({{3.0, 12.0}, {10.0, 5.0}, {17.0, 12.0}, {10.0, 19.0}});
    c.Polygon({{4.5, 12.0}, {7.0, 9.5}, {13.5, 16.0}, {11.0, 18.5}}, true);
}

void NotesTint(cCanvas& c) {
    c.Disc({10.5, 13.5}, 5.0);
    c.Polygon({{10.5, 2.0}, {15.2, 12.0}, {5.8, 12.0}});
}

void NotesInk(cCanvas& c) {
    // Everything in the colour: a full page.
    c.Rect(4.0, 3.0, 17.0, 18.0);
    c.Line({6.5, 7.0}, {14.5, 7.0}, 1.0, true);
    c.Line({6.5, 10.5}, {14.5, 10.5}, 1.0, true);
    c.Line({6.5, 14.0}, {11.5, 14.0}, 1.0, true);
}

void NotesCross(cCanvas& c) {
    c.Line({4.0, 4.0}, {17.0, 17.0}, 2.5);
    c.Line({17.0, 4.0}, {4.0, 17.0}, 2.5);
}

// The brush edit icons: the brush as a filled square in the frame of the size it goes to (or comes from), with an
// arrow from the one to the other.
void BrushEditArrow(cCanvas& c, cPoint from, cPoint to) {
    const double dx = to.x - from.x;
    const double dy = to.y - from.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    const double ux = dx / length;
    const double uy = dy / length;
    c.Line(from, {to.x - ux * 2.5, to.y - uy * 2.5}, 1.25);
    c.Polygon({to,
               {to.x - ux * 4.0 - uy * 2.5, to.y - uy * 4.0 + ux * 2.5},
               {to.x - ux * 4.0 + uy * 2.5, to.y - uy * 4.0 - ux * 2.5}});
}

// frame: the larger box; brush: the filled smaller one; grow: the arrow points out of the brush, else into it.
void BrushEditResize(cCanvas& c, double fx0, double fy0, double fx1, double fy1, double bx1, double by0, bool grow) {
    c.Frame(fx0, fy0, fx1, fy1, 1.0);
    c.Rect(fx0, by0, bx1, fy1);
    const cPoint inner{bx1 + 1.0, by0 - 1.0};
    const cPoint outer{fx1 - 2.5, fy0 + 2.5};
    if (bx1 >= fx1 - 1.0) {
        // Only the height changes: the arrow runs up or down.
        const cPoint top{(fx0 + fx1) / 2, fy0 + 2.0};
        const cPoint bottom{(fx0 + fx1) / 2, by0 - 1.0};
        if (grow) {
            BrushEditArrow(c, {top.x, bottom.y}, top);
        } else {
            BrushEditArrow(c, top, {top.x, bottom.y});
        }
        return;
    }
    if (by0 <= fy0 + 1.0) {
        // Only the width changes: the arrow runs across.
        const cPoint left{bx1 + 1.0, (fy0 + fy1) / 2};
        const cPoint right{fx1 - 2.0, (fy0 + fy1) / 2};
        if (grow) {
            BrushEditArrow(c, left, right);
        } else {
            BrushEditArrow(c, right, left);
        }
        return;
    }
    if (grow) {
        BrushEditArrow(c, inner, outer);
    } else {
        BrushEditArrow(c, outer, inner);
    }
}

// A quarter turn: three quarters of a ring with an arrow head at the end the turn goes to.
void BrushEditTurn(cCanvas& c, bool clockwise) {
    c.Ring({10.5, 10.5}, 7.0, 1.5);
    c.Rect(clockwise ? 10.5 : 0.0, 0.0, clockwise ? 21.0 : 10.5, 10.5, true);
    if (clockwise) {
        c.Polygon({{10.5, 0.5}, {10.5, 7.5}, {14.5, 4.0}});
    } else {
        c.Polygon({{10.5, 0.5}, {10.5, 7.5}, {6.5, 4.0}});
    }
    c.Rect(8.0, 8.0, 13.0, 13.0);
}

using tDrawIcon = void (*)(cCanvas& canvas);

// A library folder of side / 24 times the smallest one (24 x 20 units): a folder with its tab; the way up carries an
// arrow pointing up, cut out of the folder.
template <int kTimes, bool kParent> void DrawLibraryFolder(cCanvas& c) {
    const double k = kTimes;
    c.Polygon({{1.0 * k, 3.0 * k},
               {8.0 * k, 3.0 * k},
               {10.0 * k, 5.0 * k},
               {23.0 * k, 5.0 * k},
               {23.0 * k, 19.0 * k},
               {1.0 * k, 19.0 * k}});
    if (kParent) {
        c.Polygon({{12.0 * k, 7.0 * k}, {17.0 * k, 12.0 * k}, {7.0 * k, 12.0 * k}}, true);
        c.Rect(10.5 * k, 11.5 * k, 13.5 * k, 17.0 * k, true);
    }
}

struct cIconDrawing {
    std::string_view name;
    tDrawIcon draw;
};

const cIconDrawing kDrawings[] = {
    {"SystemClose",
     [](cCanvas& c) {
         c.Line({2.5, 2.5}, {8.5, 8.5}, 1.5);
         c.Line({8.5, 2.5}, {2.5, 8.5}, 1.5);
     }},
    {"SystemIconify", [](cCanvas& c) { c.Rect(2.0, 7.0, 9.0, 9.0); }},
    {"SystemMaximize",
     [](cCanvas& c) {
         c.Frame(1.0, 1.0, 10.0, 10.0, 1.0);
         c.Rect(1.0, 1.0, 10.0, 3.0);
     }},
    {"SystemUserUI",
     [](cCanvas& c) {
         for (double y : {2.0, 5.0, 8.0}) {
             c.Rect(1.0, y, 10.0, y + 1.0);
         }
     }},
    {"SystemCollapsed",
     [](cCanvas& c) {
         c.Polygon({{1.0, 3.0}, {10.0, 3.0}, {5.5, 8.0}});
     }},
    {"SystemUncollapsed",
     [](cCanvas& c) {
         c.Polygon({{3.0, 1.0}, {8.0, 5.5}, {3.0, 10.0}});
     }},
    {"SystemCheck",
     [](cCanvas& c) {
         c.Polyline({{2.5, 6.5}, {5.0, 9.0}, {9.5, 3.0}}, 1.6);
     }},
    {"SystemRadioSelect",
     [](cCanvas& c) {
         c.Ring({6.0, 6.0}, 5.0, 1.0);
         c.Disc({6.0, 6.0}, 2.5);
     }},
    {"SystemRadioUnselect",
     [](cCanvas& c) {
         c.Ring({6.0, 6.0}, 5.0, 1.0);
     }},
    {"SystemMiniSlider",
     [](cCanvas& c) {
         c.Rect(1.0, 4.5, 13.0, 5.5);
         c.Rect(8.0, 1.5, 11.0, 8.5);
     }},
    {"SystemPopup",
     [](cCanvas& c) {
         c.Polygon({{0.0, 2.0}, {7.0, 2.0}, {3.5, 5.5}});
     }},
    {"SystemSticky",
     [](cCanvas& c) {
         c.Rect(0.0, 0.0, 7.0, 1.0);
         c.Polygon({{0.0, 3.0}, {7.0, 3.0}, {3.5, 6.5}});
     }},
    {"SystemPopupRight",
     [](cCanvas& c) {
         c.Polygon({{2.0, 0.0}, {5.5, 3.5}, {2.0, 7.0}});
     }},
    {"SystemLeft",
     [](cCanvas& c) {
         c.Polygon({{6.0, 1.0}, {6.0, 8.0}, {2.0, 4.5}});
     }},
    {"SystemRight",
     [](cCanvas& c) {
         c.Polygon({{3.0, 1.0}, {3.0, 8.0}, {7.0, 4.5}});
     }},
    {"SystemUp",
     [](cCanvas& c) {
         c.Polygon({{1.0, 6.0}, {8.0, 6.0}, {4.5, 2.0}});
     }},
    {"SystemDown",
     [](cCanvas& c) {
         c.Polygon({{1.0, 3.0}, {8.0, 3.0}, {4.5, 7.0}});
     }},
    {"SystemUpDown",
     [](cCanvas& c) {
         c.Polygon({{1.0, 4.5}, {8.0, 4.5}, {4.5, 0.5}});
         c.Polygon({{1.0, 6.5}, {8.0, 6.5}, {4.5, 10.5}});
     }},
    {"SystemScrollbarHorizontal",
     [](cCanvas& c) {
         for (double x : {1.0, 3.0, 5.0}) {
             c.Rect(x, 1.0, x + 1.0, 6.0);
         }
     }},
    {"SystemScrollbarVertical",
     [](cCanvas& c) {
         for (double y : {1.0, 3.0, 5.0}) {
             c.Rect(1.0, y, 6.0, y + 1.0);
         }
     }},
    {"SliderHorizontalActive", [](cCanvas& c) { DrawKnob(c, false, true); }},
    {"SliderHorizontalInactive", [](cCanvas& c) { DrawKnob(c, false, false); }},
    {"SliderVerticalActive", [](cCanvas& c) { DrawKnob(c, true, true); }},
    {"SliderVerticalInactive", [](cCanvas& c) { DrawKnob(c, true, false); }},
    {"GadgetTabsPopup",
     [](cCanvas& c) {
         c.Rect(1.0, 1.5, 8.0, 2.5);
         c.Polygon({{1.0, 4.0}, {8.0, 4.0}, {4.5, 8.0}});
     }},
    {"Pin", [](cCanvas& c) { DrawPin(c, 0.0); }},
    {"Unpin", [](cCanvas& c) { DrawPin(c, 45.0); }},
    // The main panel: shapes, selections, view tools and the tool row.
    {"Shape-FreeHand-Dot-Single", [](cCanvas& c) { c.Disc(kMid, 3.0); }},
    {"Shape-FreeHand-Dot",
     [](cCanvas& c) {
         for (const cPoint& p :
              {cPoint{4.0, 15.0}, cPoint{7.0, 11.0}, cPoint{10.5, 9.0}, cPoint{14.0, 9.5}, cPoint{17.0, 6.0}}) {
             c.Disc(p, 1.5);
         }
     }},
    {"Shape-FreeHand-Line",
     [](cCanvas& c) {
         c.Polyline(BezierPoints({3, 16}, {7, 0}, {13, 22}, {18, 5}), 1.5);
     }},
    {"Shape-Fill-FreeHand-Line", [](cCanvas& c) { c.Polygon(kBlob); }},
    {"Shape-Line",
     [](cCanvas& c) {
         c.Line({4.0, 17.0}, {17.0, 4.0}, 1.5);
         c.Disc({4.0, 17.0}, 1.8);
         c.Disc({17.0, 4.0}, 1.8);
     }},
    {"Shape-Fill-Line", [](cCanvas& c) { c.Polygon(kPolygon); }},
    {"Shape-Rectangle", [](cCanvas& c) { c.Frame(3.0, 5.0, 18.0, 16.0, 1.5); }},
    {"Shape-Fill-Rectangle", [](cCanvas& c) { c.Rect(3.0, 5.0, 18.0, 16.0); }},
    {"Shape-Ellipse",
     [](cCanvas& c) {
         EllipseRing(c, kMid, 8.5, 5.5, 1.5);
         c.Disc(kMid, 1.2);
     }},
    {"Shape-Circle2Pts",
     [](cCanvas& c) {
         c.Ring(kMid, 7.0, 1.5);
         c.Disc({3.5, 10.5}, 1.8);
         c.Disc({17.5, 10.5}, 1.8);
     }},
    {"Shape-Circle3Pts",
     [](cCanvas& c) {
         c.Ring(kMid, 7.0, 1.5);
         for (const cPoint& p : {cPoint{10.5, 3.5}, cPoint{4.4, 14.0}, cPoint{16.6, 14.0}}) {
             c.Disc(p, 1.8);
         }
     }},
    {"Shape-Fill-Ellipse", [](cCanvas& c) { EllipseFill(c, kMid, 8.5, 5.5); }},
    {"Shape-Fill-Circle2Pts",
     [](cCanvas& c) {
         c.Disc(kMid, 6.0);
         c.Disc({2.0, 10.5}, 1.5);
         c.Disc({19.0, 10.5}, 1.5);
     }},
    {"Shape-Fill-Circle3Pts",
     [](cCanvas& c) {
         c.Disc(kMid, 6.0);
         for (const cPoint& p : {cPoint{10.5, 2.0}, cPoint{3.0, 16.0}, cPoint{18.0, 16.0}}) {
             c.Disc(p, 1.5);
         }
     }},
    {"Shape-Spline3Pts",
     [](cCanvas& c) {
         c.Polyline(BezierPoints({3, 16}, {6, 2}, {15, 2}, {18, 16}), 1.5);
         for (const cPoint& p : {cPoint{3.0, 16.0}, cPoint{10.5, 5.5}, cPoint{18.0, 16.0}}) {
             c.Disc(p, 1.8);
         }
     }},
    {"Shape-Bezier",
     [](cCanvas& c) {
         c.Polyline(BezierPoints({3, 17}, {3, 3}, {18, 18}, {18, 4}), 1.5);
         c.Line({3.0, 17.0}, {3.0, 5.0}, 0.8);
         c.Line({18.0, 4.0}, {18.0, 16.0}, 0.8);
         c.Disc({3.0, 5.0}, 1.5);
         c.Disc({18.0, 16.0}, 1.5);
     }},
    {"Shape-B-Spline",
     [](cCanvas& c) {
         c.Polyline(BezierPoints({3, 17}, {6, 3}, {15, 3}, {18, 17}), 1.5);
         Dashed(c, {{3.0, 17.0}, {5.0, 2.0}, {16.0, 2.0}, {18.0, 17.0}}, false, 0.8);
     }},
    {"Shape-Fill-Bezier",
     [](cCanvas& c) {
         std::vector<cPoint> outline = BezierPoints({3, 17}, {3, 1}, {18, 1}, {18, 17});
         c.Polygon(outline);
         c.Line({3.0, 17.0}, {1.0, 20.0}, 0.8);
         c.Disc({1.5, 19.5}, 1.3);
     }},
    {"Shape-Fill-B-Spline",
     [](cCanvas& c) {
         c.Polygon(BezierPoints({3, 18}, {5, 2}, {16, 2}, {18, 18}));
         for (const cPoint& p : {cPoint{2.0, 3.0}, cPoint{19.0, 3.0}}) {
             c.Disc(p, 1.3);
         }
     }},
    // The opacity editor's axis modes: a ramp across the whole box, across a shape's own span, along a vector and
    // out from a centre.
    {"OpacityMapping-Max",
     [](cCanvas& c) {
         c.Frame(2.0, 2.0, 19.0, 11.0, 1.0);
         c.Polygon({{3.0, 10.0}, {18.0, 3.0}, {18.0, 10.0}});
     }},
    {"OpacityMapping-Part",
     [](cCanvas& c) {
         c.Frame(2.0, 2.0, 19.0, 11.0, 1.0);
         c.Polygon({{6.0, 10.0}, {15.0, 4.0}, {15.0, 10.0}});
     }},
    {"OpacityMapping-Vector",
     [](cCanvas& c) {
         c.Line({3.0, 10.0}, {16.0, 3.5}, 1.5);
         c.Polygon({{18.5, 2.5}, {13.5, 2.5}, {16.5, 6.5}});
     }},
    {"OpacityMapping-Center",
     [](cCanvas& c) {
         c.Frame(6.0, 2.0, 15.0, 11.0, 1.0);
         c.Disc({10.5, 6.5}, 2.0);
     }},
    {"Shape-FloodFill",
     [](cCanvas& c) {
         c.Polyline({{4.0, 9.0}, {10.0, 3.0}, {17.0, 10.0}, {11.0, 16.0}, {4.0, 9.0}}, 1.5);
         c.Polygon({{4.0, 9.0}, {17.0, 10.0}, {11.0, 16.0}});
         c.Disc({17.5, 16.5}, 2.0);
         c.Polygon({{15.8, 15.5}, {17.5, 12.0}, {19.2, 15.5}});
     }},
    {"Shape-CutBrush-Rectangle",
     [](cCanvas& c) {
         Dashed(c, RectPoints(2.5, 3.5, 16.5, 14.5), true);
         BrushTip(c);
     }},
    {"Shape-CutBrush-Polygon",
     [](cCanvas& c) {
         Dashed(c, {{2.5, 14.0}, {6.5, 2.5}, {16.5, 5.5}, {12.5, 14.5}}, true);
         BrushTip(c);
     }},
    {"Shape-CutBrush-FreeHand",
     [](cCanvas& c) {
         Dashed(c,
                {{3.0, 8.0},
                 {5.0, 3.5},
                 {9.0, 2.5},
                 {12.0, 4.5},
                 {15.5, 3.5},
                 {16.0, 8.5},
                 {13.0, 11.5},
                 {13.5, 15.0},
                 {8.0, 15.5},
                 {4.0, 13.0}},
                true);
         BrushTip(c);
     }},
    {"Shape-Brush-Magicstick",
     [](cCanvas& c) {
         Wand(c);
         BrushTip(c);
     }},
    {"Shape-Selection-Rectangle", [](cCanvas& c) { Dashed(c, RectPoints(3.5, 4.5, 17.5, 16.5), true, 1.0); }},
    {"Shape-Selection-Circle", [](cCanvas& c) { Dashed(c, EllipsePoints(kMid, 8.0, 6.5, 48), true); }},
    {"Shape-Selection-Polygon", [](cCanvas& c) { Dashed(c, kPolygon, true); }},
    {"Shape-Selection-FreeHand", [](cCanvas& c) { Dashed(c, kBlob, true); }},
    {"Shape-Selection-Magicstick",
     [](cCanvas& c) {
         Wand(c);
         Dashed(c, {{13.0, 12.0}, {19.0, 12.0}, {19.0, 19.0}, {13.0, 19.0}}, true, 1.0);
     }},
    {"Shape-Selection-Bezier",
     [](cCanvas& c) {
         Dashed(c, BezierPoints({3, 17}, {3, 1}, {18, 1}, {18, 17}), true);
         c.Disc({3.0, 3.0}, 1.3);
     }},
    {"Shape-Selection-B-Spline",
     [](cCanvas& c) {
         Dashed(c, BezierPoints({3, 18}, {5, 2}, {16, 2}, {18, 18}), true);
         for (const cPoint& p : {cPoint{2.0, 3.0}, cPoint{19.0, 3.0}}) {
             c.Disc(p, 1.3);
         }
     }},
    {"SelectionClear",
     [](cCanvas& c) {
         Dashed(c, RectPoints(2.5, 2.5, 15.5, 15.5), true);
         c.Line({11.0, 11.0}, {19.0, 19.0}, 1.8);
         c.Line({19.0, 11.0}, {11.0, 19.0}, 1.8);
     }},
    {"Shape-Crop",
     [](cCanvas& c) {
         c.Polyline({{5.5, 1.0}, {5.5, 15.5}, {20.0, 15.5}}, 2.0);
         c.Polyline({{1.0, 5.5}, {15.5, 5.5}, {15.5, 20.0}}, 2.0);
     }},
    {"Shape-Zoom-In",
     [](cCanvas& c) {
         Magnifier(c, {8.5, 8.5}, 6.5);
         c.Line({5.5, 8.5}, {11.5, 8.5}, 1.5);
         c.Line({8.5, 5.5}, {8.5, 11.5}, 1.5);
     }},
    {"Shape-Zoom-Out",
     [](cCanvas& c) {
         Magnifier(c, {8.5, 8.5}, 6.5);
         c.Line({5.5, 8.5}, {11.5, 8.5}, 1.5);
     }},
    {"Shape-Zoom-Rect",
     [](cCanvas& c) {
         Dashed(c, RectPoints(1.5, 1.5, 19.5, 15.5), true, 1.0);
         Magnifier(c, {9.0, 8.5}, 4.0);
     }},
    {"Shape-Zoom-Hand",
     [](cCanvas& c) {
         c.Rect(5.0, 10.0, 16.0, 18.0);
         for (double x : {6.0, 9.0, 12.0, 15.0}) {
             c.Line({x, 11.0}, {x, x == 6.0 || x == 15.0 ? 5.5 : 3.5}, 2.2);
         }
         c.Line({5.5, 15.0}, {2.5, 10.5}, 2.2);
     }},
    {"Shape-Panning-Tool",
     [](cCanvas& c) {
         c.Line({10.5, 3.0}, {10.5, 18.0}, 1.5);
         c.Line({3.0, 10.5}, {18.0, 10.5}, 1.5);
         ArrowHead(c, kMid, {10.5, 1.0});
         ArrowHead(c, kMid, {10.5, 20.0});
         ArrowHead(c, kMid, {1.0, 10.5});
         ArrowHead(c, kMid, {20.0, 10.5});
     }},
    {"Shape-Transform",
     [](cCanvas& c) {
         c.Frame(3.5, 3.5, 17.5, 17.5, 1.0);
         for (const cPoint& p : {cPoint{4.0, 4.0}, cPoint{17.0, 4.0}, cPoint{4.0, 17.0}, cPoint{17.0, 17.0}}) {
             c.Rect(p.x - 2.0, p.y - 2.0, p.x + 2.0, p.y + 2.0);
         }
     }},
    {"Shape-Warp",
     [](cCanvas& c) {
         for (double y : {4.0, 10.5, 17.0}) {
             c.Polyline(BezierPoints({2, y}, {8, y - 4}, {13, y + 4}, {19, y}), 1.2);
         }
         c.Polyline(BezierPoints({5, 2}, {3, 8}, {7, 13}, {5, 19}), 1.2);
         c.Polyline(BezierPoints({16, 2}, {14, 8}, {18, 13}, {16, 19}), 1.2);
     }},
    {"Shape-Deformation",
     [](cCanvas& c) {
         c.Polyline(BezierPoints({3, 18}, {4, 6}, {16, 14}, {18, 3}), 2.5);
         for (const cPoint& p : {cPoint{3.0, 18.0}, cPoint{10.5, 11.0}, cPoint{18.0, 3.0}}) {
             c.Ring(p, 2.5, 1.0);
         }
     }},
    {"Shape-Camera",
     [](cCanvas& c) {
         c.Frame(2.0, 6.0, 19.0, 17.0, 1.5);
         c.Rect(6.0, 3.5, 11.0, 6.0);
         c.Ring({10.5, 11.5}, 3.8, 1.5);
     }},
    {"Shape-Options",
     [](cCanvas& c) {
         for (const cPoint& knob : {cPoint{7.0, 4.5}, cPoint{14.0, 10.5}, cPoint{9.0, 16.5}}) {
             c.Line({2.5, knob.y}, {18.5, knob.y}, 1.0);
             c.Rect(knob.x - 1.5, knob.y - 2.5, knob.x + 1.5, knob.y + 2.5);
         }
     }},
    {"SelectionMask",
     [](cCanvas& c) {
         c.Rect(2.0, 2.0, 19.0, 19.0);
         c.Disc(kMid, 5.5, true);
     }},
    {"Paper",
     [](cCanvas& c) {
         c.Polyline({{4.0, 2.0}, {13.0, 2.0}, {17.0, 6.0}, {17.0, 19.0}, {4.0, 19.0}, {4.0, 2.0}}, 1.2);
         c.Polyline({{13.0, 2.0}, {13.0, 6.0}, {17.0, 6.0}}, 1.0);
         for (double y : {10.0, 13.0, 16.0}) {
             c.Line({7.0, y}, {14.0, y}, 0.8);
         }
     }},
    {"LineSmoothing",
     [](cCanvas& c) {
         c.Polyline({{2.0, 8.0}, {5.0, 4.0}, {7.0, 9.0}, {10.0, 3.0}, {13.0, 8.0}, {16.0, 4.0}, {19.0, 7.0}}, 0.8);
         c.Polyline(BezierPoints({2, 16}, {8, 10}, {13, 20}, {19, 14}), 2.0);
     }},
    {"Clear",
     [](cCanvas& c) {
         c.Frame(2.0, 2.0, 19.0, 19.0, 1.0);
         c.Polygon({{5.0, 12.0}, {12.0, 5.0}, {16.0, 9.0}, {9.0, 16.0}});
         c.Line({9.0, 16.0}, {16.0, 16.0}, 1.0);
     }},
    // The drawing recorder's buttons: record, pause, and a new page for the new drawing.
    {"RecorderRec", [](cCanvas& c) { c.Disc({10.5, 10.5}, 6.0); }},
    {"RecorderPause",
     [](cCanvas& c) {
         c.Rect(6.0, 5.0, 9.0, 16.0);
         c.Rect(12.0, 5.0, 15.0, 16.0);
     }},
    {"Undo", [](cCanvas& c) { TurnArrow(c, false, 21.0); }},
    {"Redo", [](cCanvas& c) { TurnArrow(c, true, 21.0); }},
    // A folder: its tab over the upper left corner.
    {"FileOpen",
     [](cCanvas& c) {
         c.Polygon({{3.0, 4.0}, {8.5, 4.0}, {10.0, 6.5}, {3.0, 6.5}});
         c.Frame(3.0, 6.0, 18.0, 17.0, 1.8);
         c.Line({3.5, 10.0}, {17.5, 10.0}, 1.2);
     }},
    // A disk: its metal shutter at the top and its label below.
    {"FileSave",
     [](cCanvas& c) {
         c.Frame(3.0, 3.0, 18.0, 18.0, 1.8);
         c.Rect(7.0, 3.0, 14.0, 8.0);
         c.Rect(11.0, 4.0, 12.5, 7.0, true);
         c.Frame(6.0, 11.0, 15.0, 18.0, 1.4);
     }},
    // A panel of buttons: a frame holding four squares.
    {"MiscMainPanel",
     [](cCanvas& c) {
         c.Frame(2.5, 2.5, 18.5, 18.5, 1.4);
         c.Rect(5.5, 5.5, 9.5, 9.5);
         c.Rect(11.5, 5.5, 15.5, 9.5);
         c.Rect(5.5, 11.5, 9.5, 15.5);
         c.Rect(11.5, 11.5, 15.5, 15.5);
     }},
    // A pipette: the bulb at the upper right, the glass tube slanting down to the tip.
    {"ColorPicker",
     [](cCanvas& c) {
         c.Disc({15.5, 5.5}, 2.8);
         c.Line({10.0, 8.0}, {13.0, 11.0}, 1.8);
         c.Line({5.0, 16.0}, {13.0, 8.0}, 2.0);
         c.Line({3.0, 18.0}, {5.0, 16.0}, 1.0);
     }},
    // A pencil slanting from the lower left, its sharpened point at the bottom.
    {"DrawingTool",
     [](cCanvas& c) {
         c.Polygon({{6.0, 12.0}, {14.0, 4.0}, {17.0, 7.0}, {9.0, 15.0}});
         c.Polygon({{15.0, 3.0}, {16.0, 2.0}, {19.0, 5.0}, {18.0, 6.0}});
         c.Polygon({{5.0, 13.0}, {8.0, 16.0}, {3.0, 18.0}});
     }},
    // Sheets stacked behind one another.
    {"MiscLayers",
     [](cCanvas& c) {
         c.Frame(2.5, 8.5, 13.0, 18.5, 1.6);
         c.Polyline({{5.5, 8.5}, {5.5, 5.5}, {16.0, 5.5}, {16.0, 15.5}, {13.0, 15.5}}, 1.4);
         c.Polyline({{8.5, 5.5}, {8.5, 2.5}, {19.0, 2.5}, {19.0, 12.5}, {16.0, 12.5}}, 1.4);
     }},
    // A light box: a table whose glowing top sends rays up.
    {"Lighttable",
     [](cCanvas& c) {
         c.Rect(2.5, 11.0, 18.5, 13.5);
         c.Line({4.5, 13.5}, {4.5, 18.5}, 1.6);
         c.Line({16.5, 13.5}, {16.5, 18.5}, 1.6);
         c.Line({10.5, 8.5}, {10.5, 2.5}, 1.4);
         c.Line({6.0, 8.5}, {3.5, 4.0}, 1.4);
         c.Line({15.0, 8.5}, {17.5, 4.0}, 1.4);
     }},
    // A remote control standing upright, a round button over rows of small ones.
    {"MiscRemote",
     [](cCanvas& c) {
         c.Frame(6.5, 1.5, 14.5, 19.5, 1.4);
         c.Disc({10.5, 5.5}, 1.8);
         for (const double y : {10.0, 13.0, 16.0}) {
             c.Rect(8.5, y, 10.0, y + 1.5);
             c.Rect(11.0, y, 12.5, y + 1.5);
         }
     }},
    // The navigator: the picture with the part in view outlined thick inside it.
    {"MiscNavigator",
     [](cCanvas& c) {
         c.Frame(1.5, 3.5, 19.5, 17.5, 1.2);
         c.Frame(8.0, 7.0, 15.5, 13.5, 2.2);
     }},
    // The letters "FX".
    {"FX",
     [](cCanvas& c) {
         c.Line({3.5, 4.0}, {3.5, 17.0}, 2.0);
         c.Line({3.5, 4.0}, {9.0, 4.0}, 2.0);
         c.Line({3.5, 10.0}, {8.0, 10.0}, 2.0);
         c.Line({11.5, 4.0}, {18.0, 17.0}, 2.0);
         c.Line({18.0, 4.0}, {11.5, 17.0}, 2.0);
     }},
    // A picture: hills under a sun inside its frame.
    {"LibraryImage",
     [](cCanvas& c) {
         c.Frame(2.0, 4.0, 19.0, 17.0, 1.5);
         c.Polygon({{3.5, 15.5}, {8.5, 9.0}, {11.5, 12.5}, {14.0, 10.0}, {17.5, 15.5}});
         c.Disc({14.5, 7.5}, 1.6);
     }},
    // A set square with a guide line along its long edge.
    {"MiscGuideline",
     [](cCanvas& c) {
         c.Polyline({{3.0, 18.0}, {3.0, 5.0}, {16.0, 18.0}, {3.0, 18.0}}, 1.8);
         c.Line({7.0, 2.5}, {19.0, 14.5}, 1.4);
     }},
    // Three points joined: one sharing with two.
    {"MiscShareServices",
     [](cCanvas& c) {
         c.Line({5.0, 10.5}, {15.5, 5.0}, 1.4);
         c.Line({5.0, 10.5}, {15.5, 16.0}, 1.4);
         c.Disc({15.5, 5.0}, 2.6);
         c.Disc({5.0, 10.5}, 2.6);
         c.Disc({15.5, 16.0}, 2.6);
     }},
    // The same with a ring at the upper left: something new was shared.
    {"MiscShareServicesNew",
     [](cCanvas& c) {
         c.Line({5.0, 12.5}, {15.5, 7.0}, 1.4);
         c.Line({5.0, 12.5}, {15.5, 18.0}, 1.4);
         c.Disc({15.5, 7.0}, 2.6);
         c.Disc({5.0, 12.5}, 2.6);
         c.Disc({15.5, 18.0}, 2.6);
         c.Ring({4.5, 4.0}, 3.0, 1.4);
     }},
    // A cross in a ring: the transfer stopped.
    {"MiscShareServicesCancel",
     [](cCanvas& c) {
         c.Ring(kMid, 8.0, 1.6);
         c.Line({7.5, 7.5}, {13.5, 13.5}, 1.8);
         c.Line({13.5, 7.5}, {7.5, 13.5}, 1.8);
     }},
    // An arrow out of a box: the received file opened.
    {"MiscShareServicesOpen",
     [](cCanvas& c) {
         c.Polyline({{10.0, 5.0}, {3.0, 5.0}, {3.0, 18.0}, {16.0, 18.0}, {16.0, 11.0}}, 1.6);
         c.Line({9.0, 12.0}, {15.5, 5.5}, 1.6);
         ArrowHead(c, {9.0, 12.0}, {18.5, 2.5});
     }},
    // A person, filled when on line, outlined when not.
    {"ShareUserOnline",
     [](cCanvas& c) {
         c.Disc({6.5, 3.5}, 2.5);
         EllipseFill(c, {6.5, 12.5}, 5.0, 5.0);
     }},
    {"ShareUserOffline",
     [](cCanvas& c) {
         c.Ring({6.5, 3.5}, 2.5, 1.1);
         EllipseRing(c, {6.5, 12.5}, 5.0, 5.0, 1.2);
     }},
    // A bookmark ribbon.
    {"HistoricalMark", [](cCanvas& c) { c.Polygon({{6.0, 3.0}, {15.0, 3.0}, {15.0, 18.0}, {10.5, 14.0}, {6.0, 18.0}}); }},
    // A bookmark with an arrow to the next one on the right, and mirrored to the previous one on the left.
    {"HistoricalNext",
     [](cCanvas& c) {
         c.Polygon({{2.5, 4.0}, {8.5, 4.0}, {8.5, 17.0}, {5.5, 14.0}, {2.5, 17.0}});
         c.Line({10.5, 10.5}, {15.0, 10.5}, 1.6);
         ArrowHead(c, {10.5, 10.5}, {19.0, 10.5});
     }},
    {"HistoricalPrevious",
     [](cCanvas& c) {
         c.Polygon({{12.5, 4.0}, {18.5, 4.0}, {18.5, 17.0}, {15.5, 14.0}, {12.5, 17.0}});
         c.Line({10.5, 10.5}, {6.0, 10.5}, 1.6);
         ArrowHead(c, {10.5, 10.5}, {2.0, 10.5});
     }},
    // The list of steps with a cross beside it: the list emptied.
    {"HistoricalClear",
     [](cCanvas& c) {
         for (const double y : {5.0, 10.5, 16.0}) {
             c.Line({2.5, y}, {10.0, y}, 1.6);
         }
         c.Line({13.0, 7.5}, {18.5, 13.0}, 1.8);
         c.Line({18.5, 7.5}, {13.0, 13.0}, 1.8);
     }},
    // A small bookmark ribbon.
    {"HistoricalMarked", [](cCanvas& c) { c.Polygon({{3.5, 1.5}, {9.5, 1.5}, {9.5, 11.5}, {6.5, 9.0}, {3.5, 11.5}}); }},
    {"FileNew",
     [](cCanvas& c) {
         c.Frame(5.0, 3.0, 16.0, 18.0, 2.0);
         c.Polygon({{11.0, 3.0}, {16.0, 3.0}, {16.0, 8.0}}, true);
         c.Polygon({{11.0, 3.0}, {11.0, 8.0}, {16.0, 8.0}});
     }},
    // The brushes: each a tool seen slanting from the lower left, with the kind of mark it leaves.
    {"ToolAirBrush",
     [](cCanvas& c) {
         c.Polygon({{9.0, 12.0}, {17.0, 4.0}, {19.0, 6.0}, {11.0, 14.0}});
         c.Line({13.0, 8.0}, {15.5, 10.5}, 1.2);
         for (const cPoint& p : {cPoint{4.0, 16.0}, cPoint{6.0, 18.0}, cPoint{3.0, 19.0}, cPoint{7.0, 15.0},
                                 cPoint{5.5, 13.5}, cPoint{2.5, 14.5}}) {
             c.Disc(p, 0.8);
         }
     }},
    {"ToolPenBrush",
     [](cCanvas& c) {
         c.Polygon({{6.0, 11.0}, {15.0, 2.0}, {19.0, 6.0}, {10.0, 15.0}});
         c.Polygon({{6.0, 11.0}, {10.0, 15.0}, {3.0, 18.0}});
         c.Line({4.0, 17.0}, {7.5, 13.5}, 0.8, true);
     }},
    {"ToolPencilBrush",
     [](cCanvas& c) {
         c.Polygon({{7.0, 11.0}, {15.0, 3.0}, {18.0, 6.0}, {10.0, 14.0}});
         c.Polygon({{7.0, 11.0}, {10.0, 14.0}, {4.0, 17.0}});
         for (double t : {0.0, 2.0, 4.0}) {
             c.Disc({3.0 + t * 0.5, 19.5 - t * 0.2}, 0.6);
         }
     }},
    {"ToolEraser",
     [](cCanvas& c) {
         c.Polygon({{3.0, 13.0}, {11.0, 5.0}, {18.0, 12.0}, {10.0, 20.0}});
         c.Polygon({{4.5, 13.0}, {7.5, 10.0}, {14.5, 17.0}, {11.5, 20.0}}, true);
         c.Line({4.5, 13.0}, {11.5, 20.0}, 1.0);
     }},
    {"ToolMechanicalPencil",
     [](cCanvas& c) {
         c.Polygon({{8.0, 10.0}, {15.0, 3.0}, {18.0, 6.0}, {11.0, 13.0}});
         c.Polygon({{8.0, 10.0}, {11.0, 13.0}, {7.0, 15.0}, {6.0, 14.0}});
         c.Line({6.5, 14.5}, {3.0, 18.0}, 0.7);
     }},
    {"ToolOilBrush",
     [](cCanvas& c) {
         c.Line({11.0, 10.0}, {18.0, 3.0}, 2.0);
         c.Polygon({{6.0, 11.0}, {10.0, 7.0}, {14.0, 11.0}, {10.0, 15.0}});
         for (double i : {0.0, 1.5, 3.0}) {
             c.Line({6.0 + i, 12.0 + i}, {2.5 + i, 15.5 + i}, 0.9);
         }
     }},
    {"ToolWetBrush",
     [](cCanvas& c) {
         c.Line({11.0, 10.0}, {18.0, 3.0}, 1.6);
         c.Polygon({{8.0, 9.0}, {12.0, 13.0}, {5.0, 18.0}, {3.0, 16.0}});
         c.Polygon({{15.0, 14.0}, {17.5, 18.0}, {15.0, 20.0}, {12.5, 18.0}});
     }},
    {"ToolSpecialBrush",
     [](cCanvas& c) {
         c.Line({10.0, 11.0}, {18.0, 3.0}, 1.6);
         c.Polygon({{7.0, 10.0}, {11.0, 14.0}, {5.0, 18.0}, {3.0, 16.0}});
         c.Polyline(BezierPoints({9, 19}, {12, 15}, {15, 21}, {19, 16}), 1.2);
     }},
    {"ToolTextBrush",
     [](cCanvas& c) {
         c.Rect(4.0, 3.0, 17.0, 5.5);
         c.Rect(9.25, 3.0, 11.75, 18.0);
         c.Rect(7.0, 16.5, 14.0, 18.0);
     }},
    {"ToolCustomBrush",
     [](cCanvas& c) {
         c.Frame(2.0, 2.0, 19.0, 19.0, 1.0);
         c.Polygon({{10.5, 4.0}, {12.5, 9.0}, {17.5, 9.0}, {13.5, 12.0}, {15.0, 17.0}, {10.5, 14.0}, {6.0, 17.0},
                    {7.5, 12.0}, {3.5, 9.0}, {8.5, 9.0}});
     }},
    {"ToolCustomBrushEditDoubleXY", [](cCanvas& c) { BrushEditResize(c, 2.0, 2.0, 19.0, 19.0, 10.0, 11.0, true); }},
    {"ToolCustomBrushEditDoubleX", [](cCanvas& c) { BrushEditResize(c, 2.0, 6.0, 19.0, 15.0, 9.0, 6.0, true); }},
    {"ToolCustomBrushEditDoubleY", [](cCanvas& c) { BrushEditResize(c, 6.0, 2.0, 15.0, 19.0, 15.0, 11.0, true); }},
    {"ToolCustomBrushEditHalfXY", [](cCanvas& c) { BrushEditResize(c, 2.0, 2.0, 19.0, 19.0, 10.0, 11.0, false); }},
    {"ToolCustomBrushEditHalfX", [](cCanvas& c) { BrushEditResize(c, 2.0, 6.0, 19.0, 15.0, 9.0, 6.0, false); }},
    {"ToolCustomBrushEditHalfY", [](cCanvas& c) { BrushEditResize(c, 6.0, 2.0, 15.0, 19.0, 15.0, 11.0, false); }},
    {"ToolCustomBrushEditRotate90", [](cCanvas& c) { BrushEditTurn(c, false); }},
    {"ToolCustomBrushEditRotate-90", [](cCanvas& c) { BrushEditTurn(c, true); }},
    {"ToolCustomBrushEditFlipX",
     [](cCanvas& c) {
         // A shape and its mirror image across the middle line.
         c.Polygon({{9.0, 4.0}, {9.0, 17.0}, {2.5, 17.0}});
         c.Polyline({{12.0, 4.0}, {12.0, 17.0}, {18.5, 17.0}, {12.0, 4.0}}, 1.0);
         c.Line({10.5, 1.5}, {10.5, 19.5}, 0.75);
     }},
    {"ToolCustomBrushEditFlipY",
     [](cCanvas& c) {
         c.Polygon({{4.0, 9.0}, {17.0, 9.0}, {17.0, 2.5}});
         c.Polyline({{4.0, 12.0}, {17.0, 12.0}, {17.0, 18.5}, {4.0, 12.0}}, 1.0);
         c.Line({1.5, 10.5}, {19.5, 10.5}, 0.75);
     }},
    {"ToolCustomBrushEditOptimize",
     [](cCanvas& c) {
         // Crop marks close round the brush's content.
         c.Disc({10.5, 10.5}, 4.0);
         for (const double x : {3.0, 18.0}) {
             for (const double y : {3.0, 18.0}) {
                 const double sx = x < 10.0 ? 1.0 : -1.0;
                 const double sy = y < 10.0 ? 1.0 : -1.0;
                 c.Line({x, y}, {x + sx * 4.0, y}, 1.25);
                 c.Line({x, y}, {x, y + sy * 4.0}, 1.25);
             }
         }
     }},
    {"ToolCustomBrushEditOpacity",
     [](cCanvas& c) {
         // The transparent checkerboard on the left becomes solid on the right.
         for (int32_t row = 0; row < 4; ++row) {
             for (int32_t column = 0; column < 2; ++column) {
                 if ((row + column) % 2 == 0) {
                     const double x = 2.0 + column * 4.25;
                     const double y = 2.0 + row * 4.25;
                     c.Rect(x, y, x + 4.25, y + 4.25);
                 }
             }
         }
         c.Rect(11.0, 2.0, 19.0, 19.0);
     }},
    {"ToolSpeedFill",
     [](cCanvas& c) {
         c.Polygon({{4.0, 10.0}, {10.0, 4.0}, {16.0, 10.0}, {10.0, 16.0}});
         c.Polygon({{6.5, 10.0}, {10.0, 6.5}, {13.5, 10.0}, {10.0, 13.5}}, true);
         c.Disc({17.0, 15.0}, 2.0);
         c.Line({2.0, 19.0}, {8.0, 19.0}, 1.0);
         c.Line({4.0, 17.0}, {9.0, 17.0}, 1.0);
     }},
    {"InfoBarRooms",
     [](cCanvas& c) {
         // Four rooms side by side.
         for (double x : {1.5, 7.5}) {
             for (double y : {1.5, 7.5}) {
                 c.Rect(x, y, x + 4.0, y + 4.0);
             }
         }
     }},
    {"Remote-Play",
     [](cCanvas& c) {
         c.Polygon({{3.5, 2.0}, {11.0, 6.5}, {3.5, 11.0}});
     }},
    {"Remote-Pause",
     [](cCanvas& c) {
         c.Rect(3.0, 2.5, 5.5, 10.5);
         c.Rect(7.5, 2.5, 10.0, 10.5);
     }},
    {"Remote-Stop", [](cCanvas& c) { c.Rect(3.0, 3.0, 10.0, 10.0); }},
    {"Remote-LoopOff",
     [](cCanvas& c) {
         // A circle that runs back into itself.
         c.Ring({6.5, 6.5}, 4.0, 1.2);
         ArrowHead(c, {4.0, 2.5}, {7.5, 2.5});
     }},
    {"Remote-LoopOn",
     [](cCanvas& c) {
         c.Ring({6.5, 6.5}, 4.0, 1.8);
         ArrowHead(c, {4.0, 2.5}, {7.5, 2.5});
         c.Disc({6.5, 6.5}, 1.5);
     }},
    // A loudspeaker struck out, and sounding.
    {"Remote-SoundOff",
     [](cCanvas& c) {
         Loudspeaker(c);
         c.Line({9.0, 5.0}, {12.0, 8.0}, 1.1);
         c.Line({12.0, 5.0}, {9.0, 8.0}, 1.1);
     }},
    {"Remote-SoundOn",
     [](cCanvas& c) {
         Loudspeaker(c);
         c.Line({9.5, 4.5}, {9.5, 8.5}, 1.1);
         c.Line({11.5, 3.0}, {11.5, 10.0}, 1.1);
     }},
    {"Remote-CameraOff", [](cCanvas& c) { RemoteCamera(c, false); }},
    {"Remote-CameraOn", [](cCanvas& c) { RemoteCamera(c, true); }},
    // A sheet and the next one lifted: flipping between pictures.
    {"Flip",
     [](cCanvas& c) {
         c.Frame(1.5, 2.0, 6.5, 11.0, 1.1);
         c.Polygon({{7.5, 2.0}, {11.5, 3.5}, {11.5, 11.0}, {7.5, 11.0}});
     }},
    {"Remote-Goto-FirstImage", [](cCanvas& c) { RemoteStep(c, 0, false); }},
    {"Remote-Goto-LastImage", [](cCanvas& c) { RemoteStep(c, 0, true); }},
    {"Remote-Goto-PreviousInstance", [](cCanvas& c) { RemoteStep(c, 1, false); }},
    {"Remote-Goto-NextInstance", [](cCanvas& c) { RemoteStep(c, 1, true); }},
    {"Remote-Goto-PreviousImage", [](cCanvas& c) { RemoteStep(c, 2, false); }},
    {"Remote-Goto-NextImage", [](cCanvas& c) { RemoteStep(c, 2, true); }},
    // Scribbles shown, and struck out when hidden.
    {"LayerSquigglesOn", [](cCanvas& c) { Squiggle(c); }},
    {"LayerSquigglesOff",
     [](cCanvas& c) {
         Squiggle(c);
         c.Line({2.0, 11.5}, {11.0, 1.5}, 1.1);
     }},
    // A box ticked when the scribbles' changes are applied, empty when not.
    {"LayerApplyChangesOn",
     [](cCanvas& c) {
         c.Frame(2.0, 2.0, 11.0, 11.0, 1.2);
         c.Polyline({{4.0, 6.5}, {6.0, 9.0}, {9.5, 4.0}}, 1.6);
     }},
    {"LayerApplyChangesOff", [](cCanvas& c) { c.Frame(2.0, 2.0, 11.0, 11.0, 1.2); }},
    // Three overlapping rings: the colours mixed.
    {"LayerColorRendering",
     [](cCanvas& c) {
         c.Ring({4.5, 4.5}, 3.5, 1.5);
         c.Ring({8.5, 4.5}, 3.5, 1.5);
         c.Ring({6.5, 8.5}, 3.5, 1.5);
     }},
    // A note sounding, struck out when muted, and with a plus to add a track.
    {"SoundOn", [](cCanvas& c) { Note(c); }},
    {"SoundOff",
     [](cCanvas& c) {
         Note(c);
         c.Line({1.5, 1.5}, {11.5, 11.5}, 1.1);
     }},
    {"SoundAdd",
     [](cCanvas& c) {
         Note(c);
         c.Line({10.0, 7.0}, {10.0, 12.0}, 1.2);
         c.Line({7.5, 9.5}, {12.5, 9.5}, 1.2);
     }},
    // "1:1": the picture at its own size.
    {"View11",
     [](cCanvas& c) {
         c.Line({3.5, 2.5}, {3.5, 10.5}, 1.6);
         c.Disc({6.5, 4.5}, 1.0);
         c.Disc({6.5, 8.5}, 1.0);
         c.Line({9.5, 2.5}, {9.5, 10.5}, 1.6);
     }},
    // A double arrow out to two corners: the picture stretched to the window.
    {"ViewStretch",
     [](cCanvas& c) {
         c.Line({4.0, 9.0}, {9.0, 4.0}, 1.4);
         ArrowHead(c, {6.5, 6.5}, {11.5, 1.5});
         ArrowHead(c, {6.5, 6.5}, {1.5, 11.5});
     }},
    // A screen on its stand: the picture as video shows it.
    {"ViewVideoIn",
     [](cCanvas& c) {
         c.Frame(1.0, 2.0, 12.0, 10.0, 1.2);
         c.Rect(4.5, 11.0, 8.5, 12.0);
     }},
    // An arrow turning three quarters round: the view rotated.
    {"ViewRotation",
     [](cCanvas& c) {
         std::vector<cPoint> arc;
         for (int32_t i = 0; i <= 18; ++i) {
             const double a = 3.14159265358979 * 1.5 * i / 18.0;
             arc.push_back({6.5 + 4.0 * std::cos(a), 6.5 + 4.0 * std::sin(a)});
         }
         c.Polyline(arc, 1.4);
         ArrowHead(c, {4.0, 2.5}, {8.5, 2.5});
     }},
    // Arrows to the four sides: the view moved.
    {"ViewPanning",
     [](cCanvas& c) {
         c.Line({6.5, 3.0}, {6.5, 10.0}, 1.4);
         c.Line({3.0, 6.5}, {10.0, 6.5}, 1.4);
         for (const cPoint& tip : {cPoint{6.5, 0.5}, cPoint{6.5, 12.5}, cPoint{0.5, 6.5}, cPoint{12.5, 6.5}}) {
             ArrowHead(c, {6.5, 6.5}, tip);
         }
     }},
    {"Remote-PlaySmall", [](cCanvas& c) { c.Polygon({{4.5, 3.5}, {9.5, 6.5}, {4.5, 9.5}}); }},
    // A closed group points at its name, an open one down at its rows.
    {"Collapsed02",
     [](cCanvas& c) {
         c.Polygon({{2.0, 1.0}, {7.0, 4.5}, {2.0, 8.0}});
     }},
    {"Uncollapsed02",
     [](cCanvas& c) {
         c.Polygon({{1.0, 2.0}, {8.0, 2.0}, {4.5, 7.0}});
     }},
    {"Color-Pick",
     [](cCanvas& c) {
         // An eyedropper slanting from its bulb at the upper right down to its tip at the lower left.
         c.Disc({8.2, 2.8}, 2.2);
         c.Line({5.0, 3.6}, {7.4, 6.0}, 1.4);
         c.Line({6.0, 5.0}, {2.6, 8.4}, 1.8);
         c.Line({2.6, 8.4}, {1.2, 9.8}, 1.0);
     }},
    {"Color-Swap",
     [](cCanvas& c) {
         // One arrow to the right above one to the left.
         c.Line({0.8, 2.5}, {6.0, 2.5}, 1.2);
         c.Polygon({{5.5, 0.5}, {8.5, 2.5}, {5.5, 4.5}});
         c.Line({3.0, 6.5}, {8.2, 6.5}, 1.2);
         c.Polygon({{3.5, 4.5}, {0.5, 6.5}, {3.5, 8.5}});
     }},
    {"Lock",
     [](cCanvas& c) {
         // A padlock: the shackle over the body, with a keyhole.
         c.Ring({6.5, 5.5}, 3.6, 1.4);
         c.Rect(2.0, 6.0, 11.0, 12.5);
         c.Disc({6.5, 8.6}, 1.1, true);
         c.Rect(6.0, 8.6, 7.0, 11.0, true);
     }},
    {"Unlock",
     [](cCanvas& c) {
         // The padlock open: the shackle lifted to one side over the body.
         c.Ring({9.0, 3.5}, 2.6, 1.4);
         c.Rect(9.0, 3.5, 12.5, 6.0, true);
         c.Rect(2.0, 6.0, 11.0, 12.5);
         c.Disc({6.5, 8.6}, 1.1, true);
         c.Rect(6.0, 8.6, 7.0, 11.0, true);
     }},
    // A key is a diamond: filled when the parameter has a key at the current time, an outline when not.
    {"FX-KeyframeOn",
     [](cCanvas& c) {
         c.Polygon({{5.5, 1.0}, {10.0, 5.5}, {5.5, 10.0}, {1.0, 5.5}});
     }},
    {"FX-KeyframeOff",
     [](cCanvas& c) {
         c.Polygon({{5.5, 1.0}, {10.0, 5.5}, {5.5, 10.0}, {1.0, 5.5}});
         c.Polygon({{5.5, 3.0}, {8.0, 5.5}, {5.5, 8.0}, {3.0, 5.5}}, true);
     }},
    // To the next (previous) key: a triangle pointing at a bar.
    {"FX-KeyframeNext",
     [](cCanvas& c) {
         c.Polygon({{2.0, 1.5}, {7.5, 5.5}, {2.0, 9.5}});
         c.Rect(8.0, 1.5, 9.5, 9.5);
     }},
    {"FX-KeyframePrevious",
     [](cCanvas& c) {
         c.Polygon({{9.0, 1.5}, {3.5, 5.5}, {9.0, 9.5}});
         c.Rect(1.5, 1.5, 3.0, 9.5);
     }},
    // A warning: a triangle with an exclamation mark cut out of it.
    {"Warning",
     [](cCanvas& c) {
         c.Polygon({{5.5, 0.5}, {10.5, 10.0}, {0.5, 10.0}});
         c.Rect(5.0, 3.5, 6.0, 7.0, true);
         c.Rect(5.0, 8.0, 6.0, 9.0, true);
     }},
    {"ClipThumbnail",
     [](cCanvas& c) {
         for (double y : {2.0, 11.5}) {
             for (double x : {2.0, 11.5}) {
                 c.Frame(x, y, x + 7.5, y + 7.5, 1.2);
             }
         }
     }},
    {"ClipColumn",
     [](cCanvas& c) {
         for (double x : {1.5, 8.0, 14.5}) {
             c.Frame(x, 2.0, x + 5.0, 19.0, 1.2);
         }
     }},
    {"ClipRow",
     [](cCanvas& c) {
         for (double y : {1.5, 8.0, 14.5}) {
             c.Frame(2.0, y, 19.0, y + 5.0, 1.2);
         }
     }},
    {"ClipTimeline",
     [](cCanvas& c) {
         c.Rect(1.0, 4.0, 9.0, 8.0);
         c.Rect(10.0, 4.0, 20.0, 8.0);
         c.Rect(1.0, 11.0, 14.0, 15.0);
         c.Line({12.0, 2.0}, {12.0, 19.0}, 1.2);
     }},
    {"ClipLock",
     [](cCanvas& c) {
         // A padlock, the shackle closed over the body, with a keyhole.
         c.Ring({10.5, 8.0}, 5.0, 1.8);
         c.Rect(4.0, 9.0, 17.0, 19.0);
         c.Disc({10.5, 12.8}, 1.6, true);
         c.Rect(9.8, 12.8, 11.2, 16.5, true);
     }},
    {"ProjectTimeCode",
     [](cCanvas& c) {
         c.Ring(kMid, 8.5, 1.5);
         c.Line(kMid, {10.5, 5.0}, 1.5);
         c.Line(kMid, {14.5, 12.5}, 1.5);
     }},
    {"ProjectZoom",
     [](cCanvas& c) {
         Magnifier(c, {8.5, 8.5}, 5.5);
         c.Line({5.5, 8.5}, {11.5, 8.5}, 1.4);
         c.Line({8.5, 5.5}, {8.5, 11.5}, 1.4);
     }},
    {"NewSceneBefore",
     [](cCanvas& c) {
         PlusSign(c, {4.5, 10.5});
         ShotSymbol(c, 9.0, 4.0, 20.0, 17.0);
     }},
    {"NewScene",
     [](cCanvas& c) {
         ShotSymbol(c, 1.0, 4.0, 12.0, 17.0);
         PlusSign(c, {16.5, 10.5});
     }},
    {"DeleteScene",
     [](cCanvas& c) {
         ShotSymbol(c, 1.0, 4.0, 12.0, 17.0);
         CrossSign(c, {16.5, 10.5});
     }},
    {"DuplicateScene",
     [](cCanvas& c) {
         ShotSymbol(c, 1.0, 2.0, 12.0, 13.0);
         ShotSymbol(c, 8.0, 8.0, 20.0, 20.0);
     }},
    {"SplitScene", [](cCanvas& c) { SplitOrJoin(c, true, true); }},
    {"JoinScene", [](cCanvas& c) { SplitOrJoin(c, true, false); }},
    {"NewClipBefore",
     [](cCanvas& c) {
         PlusSign(c, {4.5, 10.5});
         ClipSymbol(c, 9.0, 3.0, 19.0, 18.0);
     }},
    {"NewClip",
     [](cCanvas& c) {
         ClipSymbol(c, 2.0, 3.0, 12.0, 18.0);
         PlusSign(c, {16.5, 10.5});
     }},
    {"DeleteClip",
     [](cCanvas& c) {
         ClipSymbol(c, 2.0, 3.0, 12.0, 18.0);
         CrossSign(c, {16.5, 10.5});
     }},
    {"DuplicateClip",
     [](cCanvas& c) {
         ClipSymbol(c, 1.0, 1.0, 10.0, 14.0);
         ClipSymbol(c, 9.0, 7.0, 19.0, 20.0);
     }},
    {"MergeClips", [](cCanvas& c) { SplitOrJoin(c, false, false); }},
    {"SplitClip", [](cCanvas& c) { SplitOrJoin(c, false, true); }},
    {"ExportPanelArrow",
     [](cCanvas& c) {
         c.Line({1.5, 6.5}, {8.0, 6.5}, 1.4);
         ArrowHead(c, {1.5, 6.5}, {11.5, 6.5});
     }},
    {"FXUndo", [](cCanvas& c) { TurnArrow(c, false); }},
    {"FXRedo", [](cCanvas& c) { TurnArrow(c, true); }},
    {"ExportAspectLock",
     [](cCanvas& c) {
         // Two chain links joined.
         c.Ring({4.5, 6.5}, 3.0, 2.0);
         c.Ring({8.5, 6.5}, 3.0, 2.0);
     }},
    {"ExportAspectUnlock",
     [](cCanvas& c) {
         // The two links apart.
         c.Ring({3.5, 6.5}, 2.5, 2.0);
         c.Ring({9.5, 6.5}, 2.5, 2.0);
     }},
    {"ExportPanelResetMarkInOut",
     [](cCanvas& c) {
         // A turn back to the start.
         c.Ring({6.5, 7.0}, 4.0, 1.3);
         c.Rect(6.5, 1.0, 12.0, 6.5, true);
         ArrowHead(c, {10.5, 7.5}, {10.5, 3.0});
     }},
    {"ExportFormatConfigOn",
     [](cCanvas& c) {
         // A cog.
         for (int32_t i = 0; i < 8; ++i) {
             const double a = i * 3.14159265358979 / 4.0;
             c.Line({6.5 + 3.0 * std::cos(a), 6.5 + 3.0 * std::sin(a)}, {6.5 + 5.5 * std::cos(a), 6.5 + 5.5 * std::sin(a)},
                    1.6);
         }
         c.Ring({6.5, 6.5}, 3.2, 1.6);
     }},
    {"ExportFormatConfigOff",
     [](cCanvas& c) {
         // The cog's wheel alone, without its teeth.
         c.Ring({6.5, 6.5}, 4.0, 2.0);
         c.Disc({6.5, 6.5}, 1.5);
     }},
    // The switches of a layer row's header: the on state filled, the off state drawn in outline.
    {"LayerActiveOn",
     [](cCanvas& c) {
         // An open eye.
         EllipseRing(c, {6.5, 6.5}, 5.5, 3.5, 1.2);
         c.Disc({6.5, 6.5}, 2.2);
     }},
    {"LayerActiveOff",
     [](cCanvas& c) {
         // A closed eye: the lower lid and its lashes.
         c.Polyline({{1.0, 6.0}, {4.0, 8.0}, {9.0, 8.0}, {12.0, 6.0}}, 1.2);
         for (double x : {4.0, 6.5, 9.0}) {
             c.Line({x, 8.0}, {x, 10.5}, 1.0);
         }
     }},
    {"SketchBlue", NotesSwatch},
    {"SketchRed", NotesSwatch},
    {"SketchBlack", NotesSwatch},
    {"SketchPencilBlue", NotesPencil},
    {"SketchPencilRed", NotesPencil},
    {"SketchPencilBlack", NotesPencil},
    {"SketchEraserBlue", NotesEraser},
    {"SketchEraserRed", NotesEraser},
    {"SketchEraserBlack", NotesEraser},
    {"SketchTintBlue", NotesTint},
    {"SketchTintRed", NotesTint},
    {"SketchTintBlack", NotesTint},
    {"SketchInkBlue", NotesInk},
    {"SketchInkRed", NotesInk},
    {"SketchInkBlack", NotesInk},
    {"SketchCrossBlue", NotesCross},
    {"SketchCrossRed", NotesCross},
    {"SketchCrossBlack", NotesCross},
    {"SketchPenEraser",
     [](cCanvas& c) {
         // The eraser taking a stroke away.
         NotesEraser(c);
         c.Polyline({{12.0, 3.0}, {15.0, 1.5}, {18.0, 3.5}, {20.0, 2.0}}, 1.0);
     }},
    {"SketchHand",
     [](cCanvas& c) {
         // An open hand: the palm, four fingers and the thumb.
         c.Polygon({{5.0, 11.0}, {16.0, 11.0}, {15.0, 17.0}, {12.0, 20.0}, {8.0, 20.0}, {5.5, 17.0}});
         const cPoint tips[] = {{6.5, 4.5}, {9.3, 3.0}, {12.1, 3.0}, {14.9, 4.5}};
         for (const cPoint& tip : tips) {
             c.Line(tip, {tip.x, 12.0}, 2.2);
         }
         c.Line({5.0, 14.0}, {2.0, 10.0}, 2.2);
     }},
    {"SketchCut",
     [](cCanvas& c) {
         // Scissors: two handles below, the blades crossing above them.
         c.Ring({6.0, 16.0}, 3.2, 1.2);
         c.Ring({15.0, 16.0}, 3.2, 1.2);
         c.Line({7.5, 13.0}, {15.0, 2.0}, 1.4);
         c.Line({13.5, 13.0}, {6.0, 2.0}, 1.4);
     }},
    {"LayerLockOn",
     [](cCanvas& c) {
         // A closed padlock.
         c.Ring({6.5, 5.0}, 3.0, 1.2);
         c.Rect(2.0, 5.5, 11.0, 12.0);
     }},
    {"LayerLockOff",
     [](cCanvas& c) {
         // An open padlock: the shackle lifted off to the right, the body in outline.
         c.Polyline({{7.0, 5.5}, {7.0, 2.5}, {9.5, 1.0}, {12.0, 2.5}, {12.0, 4.5}}, 1.2);
         c.Frame(1.5, 5.5, 9.5, 12.0, 1.2);
     }},
    {"LayerLighttableOn",
     [](cCanvas& c) {
         // Two sheets, the lit one filled.
         c.Frame(1.0, 1.0, 8.5, 8.5, 1.2);
         c.Rect(4.5, 4.5, 12.0, 12.0);
     }},
    {"LayerLighttableOff",
     [](cCanvas& c) {
         c.Frame(1.0, 1.0, 8.5, 8.5, 1.2);
         c.Frame(4.5, 4.5, 12.0, 12.0, 1.2);
     }},
    {"LayerPreserveTransparencyOn",
     [](cCanvas& c) {
         // A checkerboard in a frame.
         c.Frame(1.0, 1.0, 12.0, 12.0, 1.2);
         c.Rect(2.0, 2.0, 6.5, 6.5);
         c.Rect(6.5, 6.5, 11.0, 11.0);
     }},
    {"LayerPreserveTransparencyOff", [](cCanvas& c) { c.Frame(1.0, 1.0, 12.0, 12.0, 1.2); }},
    {"LayerStencilOff", [](cCanvas& c) { c.Ring({6.5, 6.5}, 5.0, 1.5); }},
    {"LayerStencilPositiveOn", [](cCanvas& c) { c.Disc({6.5, 6.5}, 5.0); }},
    {"LayerStencilNegativeOn",
     [](cCanvas& c) {
         // The shape cut out of a filled square.
         c.Rect(1.0, 1.0, 12.0, 12.0);
         c.Disc({6.5, 6.5}, 3.5, true);
     }},
    {"LayerLockPositionOn",
     [](cCanvas& c) {
         // The move cross, pinned by a block at its centre.
         c.Line({6.5, 1.0}, {6.5, 12.0}, 1.2);
         c.Line({1.0, 6.5}, {12.0, 6.5}, 1.2);
         c.Rect(4.0, 4.0, 9.0, 9.0);
     }},
    {"LayerLockPositionOff",
     [](cCanvas& c) {
         c.Line({6.5, 1.0}, {6.5, 12.0}, 1.0);
         c.Line({1.0, 6.5}, {12.0, 6.5}, 1.0);
     }},
    {"LayerAutoBreakOn",
     [](cCanvas& c) {
         // A bar broken in two.
         c.Rect(1.0, 4.0, 5.5, 9.0);
         c.Rect(7.5, 4.0, 12.0, 9.0);
     }},
    {"LayerAutoBreakOff",
     [](cCanvas& c) {
         c.Frame(1.0, 4.0, 5.5, 9.0, 1.0);
         c.Frame(7.5, 4.0, 12.0, 9.0, 1.0);
     }},
    {"LayerAutoCreateOn",
     [](cCanvas& c) {
         // A bar growing to the right.
         c.Rect(1.0, 4.0, 7.0, 9.0);
         ArrowHead(c, {12.0, 6.5}, {8.0, 6.5});
     }},
    {"LayerAutoCreateOff",
     [](cCanvas& c) {
         c.Frame(1.0, 4.0, 7.0, 9.0, 1.0);
         c.Line({8.5, 6.5}, {12.0, 6.5}, 1.0);
     }},
    // A Scribbles layer's switches: the squiggles shown or hidden, the source changes applied or held back, and its
    // colour rendering menu.
    {"LayerSquigglesOn",
     [](cCanvas& c) {
         // A zigzag stroke.
         c.Line({1.0, 9.0}, {4.0, 4.0}, 1.4);
         c.Line({4.0, 4.0}, {7.0, 9.0}, 1.4);
         c.Line({7.0, 9.0}, {10.0, 4.0}, 1.4);
         c.Line({10.0, 4.0}, {12.0, 7.0}, 1.4);
     }},
    {"LayerSquigglesOff",
     [](cCanvas& c) {
         c.Line({1.0, 9.0}, {4.0, 4.0}, 0.8);
         c.Line({4.0, 4.0}, {7.0, 9.0}, 0.8);
         c.Line({7.0, 9.0}, {10.0, 4.0}, 0.8);
         c.Line({10.0, 4.0}, {12.0, 7.0}, 0.8);
     }},
    {"LayerApplyChangesOn",
     [](cCanvas& c) {
         // A tick in a filled box.
         c.Rect(1.0, 1.0, 12.0, 12.0);
         c.Line({3.5, 6.5}, {5.5, 9.0}, 1.4);
         c.Line({5.5, 9.0}, {9.5, 3.5}, 1.4);
     }},
    {"LayerApplyChangesOff",
     [](cCanvas& c) {
         c.Frame(1.0, 1.0, 12.0, 12.0, 1.0);
         c.Line({3.5, 6.5}, {5.5, 9.0}, 0.8);
         c.Line({5.5, 9.0}, {9.5, 3.5}, 0.8);
     }},
    {"LayerColorRendering",
     [](cCanvas& c) {
         // Three colour dots.
         c.Disc({4.0, 4.5}, 2.5);
         c.Disc({9.0, 4.5}, 2.5);
         c.Disc({6.5, 9.0}, 2.5);
     }},    // The layer-rows window's buttons: the many-layer switches as in the headers, the merge, zoom and time-code
    // buttons.
    {"LayerMerge",
     [](cCanvas& c) {
         // Two sheets meeting in one.
         c.Frame(1.0, 1.0, 6.5, 5.5, 1.0);
         c.Frame(6.5, 1.0, 12.0, 5.5, 1.0);
         c.Polygon({{3.5, 7.0}, {9.5, 7.0}, {6.5, 12.0}});
     }},
    {"LayerStencil",
     [](cCanvas& c) {
         c.Frame(1.0, 1.0, 12.0, 12.0, 1.2);
         c.Disc({6.5, 6.5}, 3.0);
     }},
    {"LayerPreserveTransparency",
     [](cCanvas& c) {
         for (int32_t row = 0; row < 3; ++row)
             for (int32_t col = 0; col < 3; ++col)
                 if ((row + col) % 2 == 0)
                     c.Rect(1.0 + col * 3.8, 1.0 + row * 3.8, 4.6 + col * 3.8, 4.6 + row * 3.8);
     }},
    {"LayerLighttable",
     [](cCanvas& c) {
         // Three sheets over one another.
         c.Frame(1.0, 1.0, 7.0, 7.0, 1.0);
         c.Frame(3.5, 3.5, 9.5, 9.5, 1.0);
         c.Frame(6.0, 6.0, 12.0, 12.0, 1.0);
     }},
    {"LayerLock",
     [](cCanvas& c) {
         // A padlock in outline with its keyhole.
         c.Ring({6.5, 5.0}, 3.0, 1.2);
         c.Frame(2.0, 5.5, 11.0, 12.0, 1.2);
         c.Disc({6.5, 8.5}, 1.2);
     }},
    {"LayerActive",
     [](cCanvas& c) {
         EllipseRing(c, {6.5, 6.5}, 5.5, 3.5, 1.2);
         c.Disc({6.5, 6.5}, 1.6);
     }},
    {"LayerZoomRatio",
     [](cCanvas& c) {
         // A magnifier.
         c.Ring({5.5, 5.5}, 4.0, 1.2);
         c.Line({8.5, 8.5}, {12.0, 12.0}, 1.6);
     }},
    {"LayerTimeCode",
     [](cCanvas& c) {
         // A clock.
         c.Ring({6.5, 6.5}, 5.5, 1.2);
         c.Line({6.5, 6.5}, {6.5, 3.0}, 1.0);
         c.Line({6.5, 6.5}, {9.0, 6.5}, 1.0);
     }},
    // The image-mark panel: step to the next or previous mark, add and remove a mark, the two search options and the
    // used colours.
    {"ImageMarkNext",
     [](cCanvas& c) {
         c.Polygon({{3.0, 2.0}, {10.0, 6.5}, {3.0, 11.0}});
     }},
    {"ImageMarkPrevious",
     [](cCanvas& c) {
         c.Polygon({{10.0, 2.0}, {3.0, 6.5}, {10.0, 11.0}});
     }},
    {"ImageMarkAdd",
     [](cCanvas& c) {
         c.Line({6.5, 2.0}, {6.5, 11.0}, 1.6);
         c.Line({2.0, 6.5}, {11.0, 6.5}, 1.6);
     }},
    {"ImageMarkRemove",
     [](cCanvas& c) {
         c.Line({2.5, 2.5}, {10.5, 10.5}, 1.6);
         c.Line({10.5, 2.5}, {2.5, 10.5}, 1.6);
     }},
    {"ImageMarkLoopX",
     [](cCanvas& c) {
         c.Line({1.5, 6.5}, {11.5, 6.5}, 1.2);
         c.Polygon({{11.5, 3.5}, {11.5, 9.5}, {8.0, 6.5}});
         c.Polygon({{1.5, 3.5}, {1.5, 9.5}, {5.0, 6.5}});
     }},
    {"ImageMarkLoopY",
     [](cCanvas& c) {
         c.Line({6.5, 1.5}, {6.5, 11.5}, 1.2);
         c.Polygon({{3.5, 11.5}, {9.5, 11.5}, {6.5, 8.0}});
         c.Polygon({{3.5, 1.5}, {9.5, 1.5}, {6.5, 5.0}});
     }},
    // The colour groups panel: a half-closed eye for a group whose layers are partly shown, the closed and open lock of
    // a protected group, the arrow that puts layers in a group, the used groups.
    {"LayerActiveOnOff",
     [](cCanvas& c) {
         c.Polyline({{1.0, 6.5}, {4.0, 4.5}, {9.0, 4.5}, {12.0, 6.5}}, 1.2);
         c.Polyline({{1.0, 6.5}, {4.0, 8.5}, {9.0, 8.5}, {12.0, 6.5}}, 1.2);
         c.Rect(4.0, 6.5, 9.0, 8.5);
     }},
    {"ColorGroupProtect",
     [](cCanvas& c) {
         c.Ring({6.5, 5.0}, 2.8, 1.2);
         c.Rect(2.5, 6.0, 10.5, 12.0);
     }},
    {"ColorGroupUnprotect",
     [](cCanvas& c) {
         c.Ring({9.0, 4.0}, 2.8, 1.2);
         c.Frame(1.5, 6.5, 9.0, 12.0, 1.2);
     }},
    {"ColorGroupApply",
     [](cCanvas& c) {
         c.Line({1.5, 6.5}, {8.5, 6.5}, 1.6);
         c.Polygon({{7.0, 3.0}, {11.5, 6.5}, {7.0, 10.0}});
     }},
    {"ColorGroupDisplayUsedColor",
     [](cCanvas& c) {
         c.Disc({4.0, 4.0}, 2.5);
         c.Disc({9.0, 9.0}, 2.5);
         c.Ring({9.0, 4.0}, 2.2, 1.0);
     }},
    // The stopwatch: take a mark, start, pause and reset.
    {"Chrono",
     [](cCanvas& c) {
         c.Ring({10.5, 7.0}, 5.0, 1.2);
         c.Line({10.5, 7.0}, {10.5, 3.5}, 1.2);
         c.Rect(9.5, 0.5, 11.5, 2.0);
     }},
    {"Chrono-Play", [](cCanvas& c) { c.Polygon({{7.5, 2.0}, {15.0, 6.5}, {7.5, 11.0}}); }},
    {"Chrono-Pause",
     [](cCanvas& c) {
         c.Rect(7.0, 2.0, 9.5, 11.0);
         c.Rect(11.5, 2.0, 14.0, 11.0);
     }},
    {"Chrono-Reset",
     [](cCanvas& c) {
         c.Ring({10.5, 6.5}, 4.5, 1.2);
         c.Polygon({{5.0, 2.0}, {9.0, 2.5}, {6.0, 5.5}});
     }},
    {"ImageMarkDisplayUsedColor",
     [](cCanvas& c) {
         c.Disc({4.0, 4.0}, 2.5);
         c.Disc({9.0, 4.0}, 2.5);
         c.Ring({6.5, 9.5}, 2.5, 1.0);
     }},
    {"XSheet-AddLayer",
     [](cCanvas& c) {
         SheetCells(c);
         PlusSign(c, {15.5, 10.5});
     }},
    {"XSheet-RemoveLayer",
     [](cCanvas& c) {
         SheetCells(c);
         CrossSign(c, {15.5, 10.5});
     }},
    {"XSheet-AddTween",
     [](cCanvas& c) {
         SheetCells(c);
         PlusSign(c, {15.5, 10.5});
         c.Line({12.0, 16.5}, {19.0, 16.5}, 1.0);
     }},
    {"XSheet-AddNTween",
     [](cCanvas& c) {
         SheetCells(c);
         PlusSign(c, {15.5, 6.0});
         PlusSign(c, {15.5, 15.0});
     }},
    {"XSheet-RemoveNTween",
     [](cCanvas& c) {
         SheetCells(c);
         MinusSign(c, {15.5, 6.0});
         MinusSign(c, {15.5, 15.0});
     }},
    {"XSheet-RemoveTween",
     [](cCanvas& c) {
         SheetCells(c);
         MinusSign(c, {15.5, 10.5});
     }},
    {"XSheet-ReverseCells",
     [](cCanvas& c) {
         SheetCells(c);
         c.Line({14.0, 4.0}, {14.0, 17.0}, 1.2);
         ArrowHead(c, {14.0, 8.0}, {14.0, 3.0});
         c.Line({18.0, 4.0}, {18.0, 17.0}, 1.2);
         ArrowHead(c, {18.0, 13.0}, {18.0, 18.0});
     }},
    {"XSheet-ShuffleCells",
     [](cCanvas& c) {
         SheetCells(c);
         c.Line({12.5, 5.0}, {19.0, 16.0}, 1.2);
         c.Line({12.5, 16.0}, {19.0, 5.0}, 1.2);
         ArrowHead(c, {17.0, 12.5}, {19.0, 16.0});
         ArrowHead(c, {17.0, 8.5}, {19.0, 5.0});
     }},
    {"XSheet-EmptyCells",
     [](cCanvas& c) {
         c.Frame(5.0, 2.0, 16.0, 19.0, 1.2);
         c.Line({5.0, 7.5}, {16.0, 7.5}, 1.0);
         c.Line({5.0, 13.5}, {16.0, 13.5}, 1.0);
     }},
    {"XSheet-Cut",
     [](cCanvas& c) {
         // Scissors: two blades crossing above two rings.
         c.Line({6.0, 2.0}, {13.0, 13.0}, 1.4);
         c.Line({15.0, 2.0}, {8.0, 13.0}, 1.4);
         c.Ring({6.5, 15.5}, 3.0, 1.3);
         c.Ring({14.5, 15.5}, 3.0, 1.3);
     }},
    {"XSheet-Copy",
     [](cCanvas& c) {
         c.Frame(3.0, 2.0, 13.0, 14.0, 1.2);
         c.Frame(8.0, 7.0, 18.0, 19.0, 1.2);
     }},
    {"XSheet-InsertData",
     [](cCanvas& c) {
         SheetCells(c);
         c.Line({19.0, 10.5}, {12.5, 10.5}, 1.4);
         ArrowHead(c, {15.0, 10.5}, {11.5, 10.5});
     }},
    {"XSheet-PasteReplace",
     [](cCanvas& c) {
         // A clipboard with its clip on top.
         c.Frame(4.0, 4.0, 17.0, 19.0, 1.2);
         c.Rect(7.5, 2.0, 13.5, 6.0);
         c.Line({7.0, 10.0}, {14.0, 10.0}, 1.0);
         c.Line({7.0, 13.5}, {14.0, 13.5}, 1.0);
     }},
    {"XSheet-ShowOnlyXSheet",
     [](cCanvas& c) {
         // The sheet's grid of cells.
         c.Frame(2.0, 2.0, 19.0, 19.0, 1.2);
         c.Line({7.7, 2.0}, {7.7, 19.0}, 1.0);
         c.Line({13.3, 2.0}, {13.3, 19.0}, 1.0);
         c.Line({2.0, 7.7}, {19.0, 7.7}, 1.0);
         c.Line({2.0, 13.3}, {19.0, 13.3}, 1.0);
     }},
    {"XSheet-ShowThumbnails", [](cCanvas& c) { Picture(c, false); }},
    {"XSheet-ShowThumbnailsSelected", [](cCanvas& c) { Picture(c, true); }},
    {"XSheet-AddSource",
     [](cCanvas& c) {
         // A source: a short film strip with a frame marked in it.
         ClipSymbol(c, 1.0, 5.0, 12.0, 16.0);
         c.Rect(5.0, 9.0, 8.0, 12.0);
         PlusSign(c, {16.5, 10.5});
     }},
    {"XSheet-RemoveSource",
     [](cCanvas& c) {
         ClipSymbol(c, 1.0, 5.0, 12.0, 16.0);
         c.Rect(5.0, 9.0, 8.0, 12.0);
         CrossSign(c, {16.5, 10.5});
     }},
    // The guideline panel, 13 x 13: an eye (visible), a magnet (snap), a pen on a ruler (assist), each struck through
    // when off; the kinds.
    {"MiscGuidelineActiveOn",
     [](cCanvas& c) {
         c.Polyline({{1.0, 6.5}, {6.5, 2.5}, {12.0, 6.5}, {6.5, 10.5}, {1.0, 6.5}}, 1.0);
         c.Disc({6.5, 6.5}, 2.0);
     }},
    {"MiscGuidelineActiveOff",
     [](cCanvas& c) {
         c.Polyline({{1.0, 6.5}, {6.5, 2.5}, {12.0, 6.5}, {6.5, 10.5}, {1.0, 6.5}}, 1.0);
         c.Line({2.0, 11.0}, {11.0, 2.0}, 1.2);
     }},
    {"MiscGuidelineSnapOn",
     [](cCanvas& c) {
         c.Polyline({{3.0, 1.5}, {3.0, 7.5}, {6.5, 11.0}, {10.0, 7.5}, {10.0, 1.5}}, 2.0);
         c.Rect(1.5, 1.0, 4.5, 3.0);
         c.Rect(8.5, 1.0, 11.5, 3.0);
     }},
    {"MiscGuidelineSnapOff",
     [](cCanvas& c) {
         c.Polyline({{3.0, 1.5}, {3.0, 7.5}, {6.5, 11.0}, {10.0, 7.5}, {10.0, 1.5}}, 1.0);
         c.Line({1.5, 11.5}, {11.5, 1.5}, 1.2);
     }},
    {"MiscGuidelineAssistOn",
     [](cCanvas& c) {
         c.Rect(1.0, 10.0, 12.0, 11.0);
         c.Polygon({{4.0, 9.0}, {5.0, 6.0}, {10.0, 1.0}, {12.0, 3.0}, {7.0, 8.0}});
     }},
    {"MiscGuidelineAssistOff",
     [](cCanvas& c) {
         c.Rect(1.0, 10.0, 12.0, 11.0);
         c.Line({4.5, 8.5}, {11.0, 2.0}, 1.0);
         c.Line({1.0, 1.0}, {12.0, 12.0}, 1.0);
     }},
    {"MiscGuidelineGrid",
     [](cCanvas& c) {
         for (double v : {1.5, 6.5, 11.5}) {
             c.Line({v, 1.0}, {v, 12.0}, 1.0);
             c.Line({1.0, v}, {12.0, v}, 1.0);
         }
     }},
    {"MiscGuidelineLineAngle",
     [](cCanvas& c) {
         c.Line({1.0, 11.0}, {12.0, 2.0}, 1.2);
         c.Rect(1.0, 11.0, 8.0, 12.0);
     }},
    {"MiscGuidelineCircle", [](cCanvas& c) { c.Ring({6.5, 6.5}, 5.0, 1.2); }},
    {"MiscGuidelineSegment",
     [](cCanvas& c) {
         c.Line({2.5, 10.5}, {10.5, 2.5}, 1.2);
         c.Disc({2.5, 10.5}, 2.0);
         c.Disc({10.5, 2.5}, 2.0);
     }},
    {"MiscGuidelineFieldChart",
     [](cCanvas& c) {
         c.Frame(0.5, 1.5, 12.5, 11.5, 1.0);
         c.Frame(3.5, 4.0, 9.5, 9.0, 1.0);
         c.Disc({6.5, 6.5}, 1.0);
     }},
    {"MiscGuidelineAnimatorField",
     [](cCanvas& c) {
         c.Frame(0.5, 1.5, 12.5, 11.5, 1.0);
         c.Line({6.5, 1.5}, {6.5, 11.5}, 1.0);
         c.Line({0.5, 6.5}, {12.5, 6.5}, 1.0);
     }},
    {"MiscGuidelineSafeArea",
     [](cCanvas& c) {
         c.Frame(0.0, 1.0, 13.0, 12.0, 1.0);
         c.Frame(3.0, 4.0, 10.0, 9.0, 1.0);
     }},
    {"MiscGuidelineImage",
     [](cCanvas& c) {
         c.Frame(0.5, 1.5, 12.5, 11.5, 1.0);
         c.Polygon({{1.5, 10.5}, {5.0, 5.5}, {7.5, 8.5}, {9.0, 7.0}, {11.5, 10.5}});
         c.Disc({9.5, 4.0}, 1.2);
     }},
    {"MiscGuidelineEllipse",
     [](cCanvas& c) {
         std::vector<cPoint> outline;
         for (int32_t i = 0; i <= 32; ++i) {
             const double t = i * 3.14159265358979323846 / 16.0;
             outline.push_back({6.5 + 5.5 * std::cos(t), 6.5 + 3.5 * std::sin(t)});
         }
         c.Polyline(outline, 1.2);
     }},
    {"MiscGuidelineMarks",
     [](cCanvas& c) {
         for (double x : {2.5, 6.5, 10.5}) {
             for (double y : {2.5, 6.5, 10.5}) {
                 c.Disc({x, y}, 1.0);
             }
         }
     }},
    {"MiscGuidelineVanishPoint1",
     [](cCanvas& c) {
         for (double y : {1.0, 6.5, 12.0}) {
             c.Line({1.0, y}, {11.0, 6.5}, 1.0);
         }
         c.Disc({11.0, 6.5}, 1.5);
     }},
    {"MiscGuidelineVanishPoint2",
     [](cCanvas& c) {
         for (double y : {3.0, 11.0}) {
             c.Line({1.5, 6.5}, {6.5, y}, 1.0);
             c.Line({11.5, 6.5}, {6.5, y}, 1.0);
         }
         c.Disc({1.5, 6.5}, 1.5);
         c.Disc({11.5, 6.5}, 1.5);
     }},
    {"MiscGuidelineVanishPoint3",
     [](cCanvas& c) {
         c.Line({1.5, 3.5}, {6.5, 7.5}, 1.0);
         c.Line({11.5, 3.5}, {6.5, 7.5}, 1.0);
         c.Line({6.5, 12.0}, {6.5, 7.5}, 1.0);
         c.Disc({1.5, 3.5}, 1.5);
         c.Disc({11.5, 3.5}, 1.5);
         c.Disc({6.5, 12.0}, 1.5);
     }},
    {"LibraryImageCategory-25", DrawLibraryFolder<1, false>},
    {"LibraryImageCategory-50", DrawLibraryFolder<2, false>},
    {"LibraryImageCategory-75", DrawLibraryFolder<3, false>},
    {"LibraryImageCategory-100", DrawLibraryFolder<4, false>},
    {"LibraryImageCategoryParent-25", DrawLibraryFolder<1, true>},
    {"LibraryImageCategoryParent-50", DrawLibraryFolder<2, true>},
    {"LibraryImageCategoryParent-75", DrawLibraryFolder<3, true>},
    {"LibraryImageCategoryParent-100", DrawLibraryFolder<4, true>},
    {"FileBrowser-Folder",
     [](cCanvas& c) {
         c.Polygon({{2.0, 7.0}, {12.0, 7.0}, {15.0, 10.0}, {30.0, 10.0}, {30.0, 27.0}, {2.0, 27.0}});
     }},
    {"FileBrowser-Link",
     [](cCanvas& c) {
         c.Frame(4.0, 4.0, 28.0, 28.0, 2.0);
         c.Polyline({{10.0, 22.0}, {10.0, 14.0}, {20.0, 14.0}}, 2.5);
         c.Polygon({{19.0, 9.0}, {25.0, 14.0}, {19.0, 19.0}});
     }},
    {"FileBrowser-FileBad",
     [](cCanvas& c) {
         c.Frame(6.0, 3.0, 26.0, 29.0, 2.0);
         c.Line({10.0, 10.0}, {22.0, 22.0}, 3.0);
         c.Line({22.0, 10.0}, {10.0, 22.0}, 3.0);
     }},
    {"FileBrowser-FileUnknown",
     [](cCanvas& c) {
         c.Frame(6.0, 3.0, 26.0, 29.0, 2.0);
         c.Ring({16.0, 12.0}, 4.0, 2.0);
         c.Rect(15.0, 16.0, 17.0, 20.0);
         c.Disc({16.0, 24.0}, 1.5);
     }},
    {"FileBrowser-FileVideo",
     [](cCanvas& c) {
         c.Frame(6.0, 3.0, 26.0, 29.0, 2.0);
         for (double y : {7.0, 12.0, 17.0, 22.0}) {
             c.Rect(9.0, y, 11.0, y + 3.0);
             c.Rect(21.0, y, 23.0, y + 3.0);
         }
         c.Rect(13.0, 8.0, 19.0, 24.0);
     }},
    {"FileBrowser-FileImage",
     [](cCanvas& c) {
         c.Frame(3.0, 6.0, 29.0, 26.0, 2.0);
         c.Polygon({{6.0, 23.0}, {13.0, 13.0}, {18.0, 19.0}, {21.0, 16.0}, {26.0, 23.0}});
         c.Disc({22.0, 11.0}, 2.0);
     }},
};

// The ink of each theme: light strokes for dark schemes, dark strokes for light schemes.
struct cInk {
    const char* theme;
    uint8_t r, g, b;
};
constexpr cInk kInks[] = {{kIconArtworkThemes[0], 0xe6, 0xe6, 0xe6}, {kIconArtworkThemes[1], 0x30, 0x30, 0x30}};

// The canvas as a premultiplied image in the ink colour, or in the icon's own colour when it has one.
void Ink(const cCanvas& canvas, cInk ink, uint32_t colour, cRGBABlock& image) {
    if (colour != 0) {
        ink.r = uint8_t(colour >> 16);
        ink.g = uint8_t(colour >> 8);
        ink.b = uint8_t(colour);
    }
    for (int32_t y = 0; y < canvas.Height(); ++y) {
        cRGBAPixel* row = image.Row(y);
        for (int32_t x = 0; x < canvas.Width(); ++x) {
            const double cover = canvas.CoverAt(x, y);
            const auto times = [cover](uint8_t v) { return uint8_t(std::lround(v * cover)); };
            row[x] = {times(ink.b), times(ink.g), times(ink.r), times(255)};
        }
    }
}

const cIconDrawing* FindDrawing(std::string_view name) {
    for (const cIconDrawing& drawing : kDrawings) {
        if (drawing.name == name) {
            return &drawing;
        }
    }
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s <icons folder> [<data folder>]\n", argv[0]);
        return 2;
    }
    if (argc == 3 && (!WriteTimeCodeGlyphs(argv[2]) || !WriteStartupBanner(argv[2]))) {
        return 1;
    }
    const std::filesystem::path folder = argv[1];
    for (const cInk& ink : kInks) {
        std::error_code error;
        std::filesystem::create_directories(folder / ink.theme, error);
        if (error) {
            std::fprintf(stderr, "cannot create %s: %s\n", (folder / ink.theme).c_str(), error.message().c_str());
            return 1;
        }
    }
    for (const cIconArtworkEntry& entry : kIconArtwork) {
        const cIconDrawing* drawing = FindDrawing(entry.name);
        if (drawing == nullptr) {
            std::fprintf(stderr, "no artwork for the icon %s\n", entry.name);
            return 1;
        }
        for (int32_t scale = 1; scale <= 3; ++scale) {
            cCanvas canvas(entry.width, entry.height, scale);
            drawing->draw(canvas);
            cRGBABlock image(canvas.Width(), canvas.Height());
            if (!image.HasPixels()) {
                std::fprintf(stderr, "out of memory drawing %s\n", entry.name);
                return 1;
            }
            const std::string file =
                std::string(entry.name) + (scale == 1 ? std::string() : "-x" + std::to_string(scale)) + ".dip";
            for (const cInk& ink : kInks) {
                Ink(canvas, ink, entry.colour, image);
                const std::filesystem::path path = folder / ink.theme / file;
                if (SaveDeepImage(path.c_str(), &image) != 0) {
                    std::fprintf(stderr, "cannot write %s\n", path.c_str());
                    return 1;
                }
            }
        }
    }
    return 0;
}
