/*
 * Runs the window in which the user shapes the x and y curves of the current opacity mapping by
 * hand, previews the result, and loads, saves or picks presets. OnEvent is the hub: presses, holds
 * and releases change the mapping that Mapping() returns, and Refresh then redraws the areas and
 * the fill and custom brush previews. Window, geometry and file chooser live in the single
 * gEditor, whose geometry is kept in unscaled units, while events and rectangles arrive in pixels.
 * The mapping or the window can be absent, so entry points test for both, and the editing helpers
 * rely on OnEvent having done so. LoadSettings fills the geometry, the chooser and the presets
 * from the configuration; SaveSettings closes the window, writes them back and empties the preset
 * list.
 */
#include "panels/tool/opacity_editor.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "config/config_access.h"
#include "document/file/project_file.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/user_interaction.h"
#include "gui/file_browser.h"
#include "gui/input_state.h"
#include "gui/interface_scale.h"
#include "gui/layout_rect.h"
#include "gui/menu.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "gui/stored_window_place.h"
#include "gui/value_requester.h"
#include "image/rgba_block.h"
#include "panels/internal/panel_window.h"
#include "platform/wide_text.h"
#include "tools/custom_brush/custom_brush_edit.h"
#include "tools/fill/fill_panel.h"
#include "tools/framework/opacity_map.h"

namespace nOpacityEditor {
namespace {

constexpr uint32_t kTextTitleX = 22500;
constexpr uint32_t kTextTitleY = 22501;
constexpr uint32_t kTextPresets = 22510;
constexpr uint32_t kTextMirror = 22511;
constexpr uint32_t kTextInvert = 22512;
constexpr uint32_t kTextCopy = 22513;
constexpr uint32_t kTextSwap = 22514;
constexpr uint32_t kTextLoad = 22530;
constexpr uint32_t kTextSave = 22531;
constexpr uint32_t kTextReset = 22532;
constexpr uint32_t kTextLoadTitle = 22533;
constexpr uint32_t kTextSaveTitle = 22534;
constexpr uint32_t kTextDeletePoint = 22540;
constexpr uint32_t kTextLinear = 22541;
constexpr uint32_t kTextMirrorCurve = 22542;
constexpr uint32_t kTextInvertCurve = 22543;
constexpr uint32_t kTextCurved = 22544;
constexpr uint32_t kTextPolynomial = 22545;
constexpr uint32_t kTextAddPreset = 22570;
constexpr uint32_t kTextApplyPreset = 22571;
constexpr uint32_t kTextDeletePreset = 22572;
constexpr uint32_t kTextPresetName = 22573;
constexpr uint32_t kTextFileDamaged = 22580;
constexpr uint32_t kTextFileTooLarge = 22581;
constexpr uint32_t kTextFileNotSaved = 22582;
constexpr uint32_t kTextXAxis = 1043;
constexpr uint32_t kTextYAxis = 1044;

// The user is sizing the window: its proposed rectangle may be changed.
constexpr uint32_t kWindowSizingEvent = 107;
constexpr int32_t kMinimumWidth = 286;
constexpr int32_t kMinimumHeight = 320;
// The window keeps a fixed difference between its sides, 320 - 286 = 34, so a height of 400 goes
// with a width of 366. Only the height is stored in the settings for this reason.
constexpr int32_t kWidthBelowHeight = kMinimumHeight - kMinimumWidth;
constexpr int32_t kRow = 17;
constexpr int32_t kColumn = 93;
constexpr int32_t kMargin = 3;
// Upper limit for either side of the preview picture, whatever size the gadget has.
constexpr int32_t kMaxPreviewEntries = 2048;
constexpr int32_t kIconSize = 41;
constexpr int32_t kLeftButton = 1;
constexpr int32_t kRightButton = 2;
// Smallest distance on the 0 to 1 position axis that MoveCurrentTo leaves to a neighbouring point.
constexpr double kNeighbourGap = 0.01;
// In pixels, and exclusive: a pointer exactly 6 pixels away misses the point.
constexpr double kGrabReach = 6.0;

constexpr cRGBAPixel kFrameGrey{100, 100, 100, 255};
// Pixels are stored blue, green, red, alpha.
constexpr cRGBAPixel kCurveRed{64, 64, 255, 255};
constexpr cRGBAPixel kPointGrey{225, 225, 225, 255};
constexpr cRGBAPixel kCurrentYellow{190, 255, 255, 255};

// State of the one editor window; it outlasts the window, so that a reopened window comes back at
// the same place and size.
struct cEditorState {
    // May go stale when the window disappears, so it is tested through WindowExists() before use.
    cAIRequester* window = nullptr;
    // Position and size before interface scaling; pixel values are divided by Scale() before they
    // are put here.
    cIntRect geometry{false, 100, 100, kMinimumWidth, kMinimumHeight};
    std::unique_ptr<cFileBrowser> chooser;
    // Directory for the chooser; it is read only at the moment Chooser() creates one.
    cWString chooserPath;
};

cEditorState gEditor;

// The current mapping is asked for anew each time and not kept, so a change of the current mapping
// needs no notice here. The result can be null.
cOpacityMapping* Mapping() {
    return cOpacityMapping::GetCurrent();
}

bool WindowExists() {
    return gEditor.window != nullptr && IsRequesterValid(gEditor.window);
}

// Held to at least 1 because OnEvent and LoadSettings divide by it.
int32_t Scale() {
    return std::max(UiScale(1), 1);
}

// ---- drawing

void Plot(cRGBABlock& image, int32_t x, int32_t y, const cRGBAPixel& colour) {
    if (x >= 0 && y >= 0 && x < image.Width() && y < image.Height()) {
        image.Row(y)[x] = colour;
    }
}

// The place of a curve point in an area: along the position axis (across in the x area, down in the y area) and
// along the value axis.
struct cAreaAxes {
    bool yArea;
    int32_t w;
    int32_t h;
    double Position(double x) const { return kMargin + x * (yArea ? h - 2 * kMargin : w - 2 * kMargin); }
    double Value(double y) const { return kMargin + (1.0 - y) * (yArea ? w - 2 * kMargin : h - 2 * kMargin); }
    int32_t ValueSize() const { return yArea ? w : h; }
    int32_t PositionSize() const { return yArea ? h : w; }
    // Callers think in position and value; this is the one place where the pair is turned into
    // image x and y.
    void Put(cRGBABlock& image, int32_t position, int32_t value, const cRGBAPixel& colour) const {
        if (yArea) {
            Plot(image, value, position, colour);
        } else {
            Plot(image, position, value, colour);
        }
    }
};

// A chord walked pixel by pixel: only positions inside the image, the value held to the frame.
void Chord(cRGBABlock& image, const cAreaAxes& axes, double p0, double v0, double p1, double v1) {
    const int32_t a0 = int32_t(p0);
    const int32_t b0 = int32_t(v0);
    const int32_t a1 = int32_t(p1);
    const int32_t b1 = int32_t(v1);
    // One step per pixel of the longer direction leaves no gaps: from (10, 20) to (14, 50) takes
    // 30 steps. The minimum of 1 keeps the divisions below from dividing by zero when both ends
    // fall on the same pixel.
    const int32_t steps = std::max({std::abs(a1 - a0), std::abs(b1 - b0), 1});
    // Bounds the work for a chord whose ends lie extremely far apart; such a chord is left out
    // altogether.
    if (steps > 1 << 16) {
        return;
    }
    for (int32_t i = 0; i <= steps; ++i) {
        const int32_t p = a0 + int32_t(std::lround(double(a1 - a0) * i / steps));
        int32_t v = b0 + int32_t(std::lround(double(b1 - b0) * i / steps));
        if (p < 0 || p >= axes.PositionSize()) {
            continue;
        }
        // Curved and polynomial lines can overshoot the 0 to 1 range. Clamping each pixel and not
        // the chord's ends keeps the slope right inside the frame and runs the excess along its
        // edge. The clamp needs a size of at least twice the margin, which DrawCurveArea checks
        // beforehand.
        v = std::clamp(v, kMargin, axes.ValueSize() - kMargin);
        axes.Put(image, p, v, kCurveRed);
    }
}

// Draws the curve as a run of chords, in one of three ways by mode. Two points give a straight
// line in any mode.
void DrawCurveLine(cRGBABlock& image, const cAreaAxes& axes, const cOpacityCurve& curve) {
    const int32_t count = curve.Count();
    const auto P = [&](int32_t k) { return axes.Position(curve.Point(k).x); };
    const auto V = [&](int32_t k) { return axes.Value(curve.Point(k).y); };
    if (curve.Mode() == kOpacityCurveLinear || count == 2) {
        for (int32_t k = 0; k + 1 < count; ++k) {
            Chord(image, axes, P(k), V(k), P(k + 1), V(k + 1));
        }
        return;
    }
    if (curve.Mode() == kOpacityCurvePolynomial) {
        // Samples the polynomial at 100 evenly spaced places, 0/99 to 99/99, so the last chord
        // ends exactly at position 1.
        double lastP = axes.Position(0.0);
        double lastV = axes.Value(curve.PolynomialAt(0.0));
        for (int32_t j = 1; j < 100; ++j) {
            const double x = j / 99.0;
            const double p = axes.Position(x);
            const double v = axes.Value(curve.PolynomialAt(x));
            Chord(image, axes, lastP, lastV, p, v);
            lastP = p;
            lastV = v;
        }
        return;
    }
    // The cubic of the tables, on the area's own coordinates.
    for (int32_t k = 0; k + 1 < count; ++k) {
        // At the first and last segment the missing neighbour is replaced by the segment's own end
        // point, which the slope lines below recognise and turn into a slope of 0. The curve
        // therefore leaves its first point and reaches its last one flat.
        const int32_t before = k == 0 ? k : k - 1;
        const int32_t after = k + 2 < count ? k + 2 : k + 1;
        const double d0 = std::fabs(P(k) - P(before));
        const double d1 = std::fabs(P(k + 1) - P(k));
        const double d2 = std::fabs(P(after) - P(k + 1));
        // The slope at a point is taken from its two neighbours and scaled to this segment's
        // length, so that both segments meeting there agree. With positions 0, 50, 150 and values
        // 0, 30, 60 the middle point gets 60 * 50 / 150 = 20 over the first segment and 60 * 100 /
        // 150 = 40 over the second, 0.4 per pixel in both. The zero test avoids dividing by a zero
        // span.
        const double m0 = P(before) == P(k) || d0 + d1 == 0.0 ? 0.0 : (V(k + 1) - V(before)) * d1 / (d0 + d1);
        const double m1 = P(after) == P(k + 1) || d1 + d2 == 0.0 ? 0.0 : (V(after) - V(k)) * d1 / (d1 + d2);
        // Coefficients of the cubic that starts at V(k) with slope m0 and ends at V(k + 1) with
        // slope m1: at t = 1, a + b + m0 + V(k) adds up to V(k + 1).
        const double a = 2.0 * V(k) - 2.0 * V(k + 1) + m0 + m1;
        const double b = 3.0 * V(k + 1) - 3.0 * V(k) - 2.0 * m0 - m1;
        double lastP = P(k);
        double lastV = V(k);
        double t = 0.0;
        for (int32_t j = 0; j < 50; ++j, t += 0.02) {
            const double p = P(k) + t * (P(k + 1) - P(k));
            const double v = ((a * t + b) * t + m0) * t + V(k);
            Chord(image, axes, lastP, lastV, p, v);
            lastP = p;
            lastV = v;
        }
        // The loop stops at t = 0.98, so this chord closes the rest of the segment and hits the
        // next point exactly, whatever rounding t has gathered.
        Chord(image, axes, lastP, lastV, P(k + 1), V(k + 1));
    }
}

// Paints one curve area from scratch: clear background, quarter grid, line, then the points on
// top. The current point is marked only when this area's curve is the selected one.
void DrawCurveArea(int32_t gadget, const cOpacityCurve& curve, bool current) {
    int32_t w = 0;
    int32_t h = 0;
    // A gadget no larger than its margins has no room for a frame, and the clamp in Chord would
    // get a lower bound above its upper one.
    if (cAIRequester::GetGadgetSize(gEditor.window, gadget, &w, &h) == 0 || w <= 2 * kMargin || h <= 2 * kMargin) {
        return;
    }
    auto* image = new (std::nothrow) cRGBABlock(w, h);
    if (image == nullptr || !image->HasPixels()) {
        delete image;
        return;
    }
    const cRGBAPixel clear{0, 0, 0, 0};
    image->FillRect(0, 0, w - 1, h - 1, &clear);
    const int32_t W = w - 2 * kMargin;
    const int32_t H = h - 2 * kMargin;
    // Grid lines stand at the frame edges and at quarters of the inner width. For w = 190 the
    // inner width is 184 and the lines are at 3, 49, 95, 141 and 187, the places that Position()
    // gives for 0, 0.25, 0.5, 0.75 and 1.
    for (const int32_t x : {kMargin, w - kMargin, kMargin + W / 4, kMargin + W / 2, kMargin + 3 * W / 4}) {
        for (int32_t y = kMargin; y <= h - kMargin; ++y) {
            Plot(*image, x, y, kFrameGrey);
        }
    }
    for (const int32_t y : {kMargin, h - kMargin, kMargin + H / 4, kMargin + H / 2, kMargin + 3 * H / 4}) {
        for (int32_t x = kMargin; x <= w - kMargin; ++x) {
            Plot(*image, x, y, kFrameGrey);
        }
    }
    const cAreaAxes axes{gadget == kOpacityEditorYCurve, w, h};
    DrawCurveLine(*image, axes, curve);
    for (int32_t k = 0; k < curve.Count(); ++k) {
        const int32_t p = int32_t(axes.Position(curve.Point(k).x));
        const int32_t v = int32_t(axes.Value(curve.Point(k).y));
        // The current point becomes a filled square of 5 by 5 pixels, the others a cross with arms
        // of 2 pixels.
        if (current && k == curve.Current()) {
            for (int32_t i = -2; i <= 2; ++i) {
                for (int32_t j = -2; j <= 2; ++j) {
                    axes.Put(*image, p + i, v + j, kCurrentYellow);
                }
            }
        } else {
            for (int32_t i = -2; i <= 2; ++i) {
                axes.Put(*image, p + i, v, kPointGrey);
                axes.Put(*image, p, v + i, kPointGrey);
            }
        }
    }
    // The image is not freed here after this call, unlike on the early return above.
    cAIRequester::SetGadgetImage(gEditor.window, gadget, image, 0);
}

void DrawPreview() {
    int32_t w = 0;
    int32_t h = 0;
    if (Mapping() == nullptr || cAIRequester::GetGadgetSize(gEditor.window, kOpacityEditorPreview, &w, &h) == 0) {
        return;
    }
    // A null picture leaves the gadget with the image it had.
    if (cRGBABlock* image = MakeOpacityMappingPicture(*Mapping(), std::min(w, kMaxPreviewEntries),
                                                      std::min(h, kMaxPreviewEntries), false)) {
        cAIRequester::SetGadgetImage(gEditor.window, kOpacityEditorPreview, image, 0);
    }
}

void DrawAll() {
    cOpacityMapping* mapping = Mapping();
    if (!WindowExists() || mapping == nullptr) {
        return;
    }
    // SelectedCurve() refers to one of the mapping's own two curves, so comparing addresses tells
    // which one is selected; comparing contents would fail when both curves are alike.
    const bool ySelected = &mapping->SelectedCurve() == &mapping->YCurve();
    DrawCurveArea(kOpacityEditorXCurve, mapping->XCurve(), !ySelected);
    DrawCurveArea(kOpacityEditorYCurve, mapping->YCurve(), ySelected);
    DrawPreview();
}

void ShowTitle() {
    if (WindowExists() && Mapping() != nullptr) {
        const bool ySelected = &Mapping()->SelectedCurve() == &Mapping()->YCurve();
        cAIRequester::SetTitle(gEditor.window, Text(ySelected ? kTextTitleY : kTextTitleX));
    }
}

// ---- building

cIntRect Box(int32_t x, int32_t y, int32_t width, int32_t height) {
    return cIntRect{false, x, y, width, height};
}

// Creates the window from gEditor.geometry and lays out its gadgets. All places are offsets from
// the inner rectangle R: buttons at the top left, x curve at the top right, y curve below the
// buttons, preview in the remaining corner, and the axis buttons in two rows at the bottom.
void Build() {
    constexpr uint32_t kSizable = 0x40;
    gEditor.window = CreateRequester(gEditor.geometry, kSizable, cWString(), OpacityEditorCallback);
    cAIRequester* window = gEditor.window;
    if (window == nullptr || Mapping() == nullptr) {
        return;
    }
    ShowTitle();
    const cIntRect R = window->GetRect(3);
    const int32_t right = R.x + R.width;
    const int32_t areasTop = R.y + 95;
    // Leaves room for the two rows of axis buttons, which start 36 and 17 above the bottom.
    const int32_t areasBottom = R.y + R.height - 39;
    window->AddArea(kOpacityEditorXCurve, Box(R.x + 96, R.y, right - (R.x + 96), 93));
    window->SetGadgetHelp(kOpacityEditorXCurve, Text(22550), cWString());
    window->AddValueField(kOpacityEditorPresets, Box(R.x, R.y, kColumn, kRow), Text(kTextPresets));
    window->SetGadgetHelp(kOpacityEditorPresets, Text(22551), cWString());
    const struct {
        int32_t id;
        uint32_t label;
        int32_t x, y;
    } buttons[] = {{kOpacityEditorMirror, kTextMirror, 0, 19},
                   {kOpacityEditorInvert, kTextInvert, 1, 19},
                   {kOpacityEditorCopy, kTextCopy, 0, 38},
                   {kOpacityEditorSwap, kTextSwap, 1, 38}};
    for (const auto& b : buttons) {
        const int32_t width = SpreadRemainder(90, 2, b.x);
        window->AddActionButton(b.id, Box(R.x + 48 * b.x, R.y + b.y, width, kRow), Text(b.label));
        // Help texts follow the order of the gadget ids, counted from kOpacityEditorMirror, so
        // renumbering the ids also shifts which help is shown.
        window->SetGadgetHelp(b.id, Text(uint32_t(22552 + (b.id - kOpacityEditorMirror))), cWString());
    }
    window->AddValueField(kOpacityEditorMode, Box(R.x, R.y + 76, kColumn, kRow), cWString());
    window->SetGadgetHelp(kOpacityEditorMode, Text(22557), cWString());
    const char16_t* icons[] = {u"OpacityMapping-Max.dip", u"OpacityMapping-Part.dip", u"OpacityMapping-Vector.dip",
                               u"OpacityMapping-Center.dip"};
    const char16_t* fallbacks[] = {u"M", u"P", u"V", u"C"};
    const int32_t xRow = R.y + R.height - 36;
    const int32_t yRow = R.y + R.height - 17;
    window->AddTextAligned(kOpacityEditorXLabel, Box(R.x, xRow, kColumn, kRow), Text(kTextXAxis), kAlignRight);
    // Button i stands for axis mode i + 1, as mode 0 means that the axis is off. Released and
    // UpdateToggles count the same way, so the ids must stay consecutive.
    for (int32_t i = 0; i < 4; ++i) {
        window->AddStatButton(kOpacityEditorXMax + i, Box(R.x + 96 + 28 * i, xRow, 25, kRow), cWString());
        SetGadgetIconTinted(window, kOpacityEditorXMax + i, cWString(icons[i]), cWString(fallbacks[i]), 0);
        window->SetGadgetHelp(kOpacityEditorXMax + i, Text(uint32_t(22561 + i)), cWString());
    }
    window->AddTextAligned(kOpacityEditorYLabel, Box(R.x, yRow, kColumn, kRow), Text(kTextYAxis), kAlignRight);
    // The y axis has only the first three modes and shares their icons and fallback letters with
    // the x row.
    for (int32_t i = 0; i < 3; ++i) {
        window->AddStatButton(kOpacityEditorYMax + i, Box(R.x + 96 + 28 * i, yRow, 25, kRow), cWString());
        SetGadgetIconTinted(window, kOpacityEditorYMax + i, cWString(icons[i]), cWString(fallbacks[i]), 0);
        window->SetGadgetHelp(kOpacityEditorYMax + i, Text(uint32_t(22565 + i)), cWString());
    }
    window->AddArea(kOpacityEditorYCurve, Box(R.x, areasTop, kColumn, std::max(areasBottom - areasTop, 1)));
    window->SetGadgetHelp(kOpacityEditorYCurve, Text(22558), cWString());
    window->AddArea(kOpacityEditorPreview,
                    Box(R.x + 96, areasTop, right - (R.x + 96), std::max(areasBottom - areasTop, 1)));
    window->SetGadgetHelp(kOpacityEditorPreview, Text(22559), cWString());
    // The same three areas are the ones for which OnEvent handles kEventHeld, that is, dragging.
    for (const int32_t area : {kOpacityEditorXCurve, kOpacityEditorYCurve, kOpacityEditorPreview}) {
        window->SetGadgetHoldReport(area, true);
    }
    // Comes after all gadgets are added, because drawing asks each area for its size.
    DrawAll();
    UpdateToggles();
}

// ---- editing

// The area's size in pixels and the pointer held to it, as W, H and the pointer's place inside the frame.
struct cAreaPointer {
    int32_t w = 0;
    int32_t h = 0;
    double W() const { return w - 2 * kMargin; }
    double H() const { return h - 2 * kMargin; }
};

// Reads an area's size and refuses one without space inside its margins. On true, W() and H() are
// above zero and may be divided by.
bool AreaOf(int32_t gadget, cAreaPointer& area) {
    return cAIRequester::GetGadgetSize(gEditor.window, gadget, &area.w, &area.h) != 0 && area.w > 2 * kMargin &&
           area.h > 2 * kMargin;
}

double Unit(double value) {
    return std::clamp(value, 0.0, 1.0);
}

// The point nearest the pointer within 6 pixels on both axes, or -1; a later candidate wins only when both of its
// distances are smaller.
int32_t PointUnder(const cOpacityCurve& curve, double along, double up, double alongSize, double upSize) {
    int32_t found = -1;
    double bestAlong = 100000.0;
    double bestUp = 100000.0;
    for (int32_t k = 0; k < curve.Count(); ++k) {
        const double da = std::fabs(along - alongSize * curve.Point(k).x);
        const double du = std::fabs(up - upSize * curve.Point(k).y);
        if (da < kGrabReach && du < kGrabReach && da < bestAlong && du < bestUp) {
            found = k;
            bestAlong = da;
            bestUp = du;
        }
    }
    return found;
}

// The choices 1 to 3 are the entry ids of both CurveMenu and ModeMenu. Any other number, such as
// one outside the list from a menu, changes nothing.
void SetCurveMode(cOpacityCurve& curve, int32_t choice) {
    if (choice == 1) {
        curve.SetMode(kOpacityCurveLinear);
    } else if (choice == 2) {
        curve.SetMode(kOpacityCurveCurved);
    } else if (choice == 3) {
        curve.SetMode(kOpacityCurvePolynomial);
    } else {
        return;
    }
    UpdateOpacityEditorModeLabel();
}

void CurveMenu(cOpacityCurve& curve, int32_t found) {
    cAIMenu menu;
    // Without a point under the pointer the entry is shown but disabled; the switch below tests
    // found again before using it as an index.
    menu.AddItem(Text(kTextDeletePoint), 0, found < 0 ? kMenuItemDisabled : 0, nullptr, nullptr);
    menu.AddSeparator();
    menu.AddItem(Text(kTextLinear), 1, curve.Mode() == kOpacityCurveLinear ? kMenuItemMarked : 0, nullptr, nullptr);
    menu.AddItem(Text(kTextCurved), 2, curve.Mode() == kOpacityCurveCurved ? kMenuItemMarked : 0, nullptr, nullptr);
    menu.AddItem(Text(kTextPolynomial), 3, curve.Mode() == kOpacityCurvePolynomial ? kMenuItemMarked : 0, nullptr,
                 nullptr);
    menu.AddSeparator();
    menu.AddItem(Text(kTextMirrorCurve), 4, 0, nullptr, nullptr);
    menu.AddItem(Text(kTextInvertCurve), 5, 0, nullptr, nullptr);
    const int32_t chosen = menu.Popup(-1);
    switch (chosen) {
    case 0:
        if (found >= 0) {
            // Deletion acts on the current point, so the point that was clicked has to be made
            // current first.
            curve.SetCurrent(found);
            curve.DeleteCurrentPoint();
        }
        break;
    case 1:
    case 2:
    case 3:
        SetCurveMode(curve, chosen);
        break;
    case 4:
        curve.Mirror();
        break;
    case 5:
        curve.Invert();
        break;
    default:
        break;
    }
}

// Selects the pressed area's curve, then opens the menu, adds a point or picks one. Picking only
// makes the point current; the drag that follows moves whichever point is current, without looking
// for one again.
void PressCurve(bool yArea, const cAIPointerEvent& pointer) {
    cOpacityMapping& mapping = *Mapping();
    cAreaPointer area;
    if (!AreaOf(yArea ? kOpacityEditorYCurve : kOpacityEditorXCurve, area)) {
        return;
    }
    // Done before the label and title are updated, since both are read from the selected curve.
    mapping.SelectCurve(yArea);
    UpdateOpacityEditorModeLabel();
    ShowTitle();
    cOpacityCurve& curve = yArea ? mapping.YCurve() : mapping.XCurve();
    const double px = pointer.x - kMargin;
    const double py = pointer.y - kMargin;
    int32_t found = -1;
    double x = 0.0;
    double y = 0.0;
    // In the y area position runs down and value grows to the left, so px and py change roles. In
    // an x area of 190 by 93, a pointer at (95, 3) gives px = 92 and py = 0, hence x = 0.5 and y =
    // 1.
    if (yArea) {
        found = PointUnder(curve, std::clamp(py, 0.0, area.H()), area.W() - std::clamp(px, 0.0, area.W()), area.H(),
                           area.W());
        x = Unit(py / area.H());
        y = 1.0 - Unit(px / area.W());
    } else {
        found = PointUnder(curve, std::clamp(px, 0.0, area.W()), area.H() - std::clamp(py, 0.0, area.H()), area.W(),
                           area.H());
        x = Unit(px / area.W());
        y = 1.0 - Unit(py / area.H());
    }
    if (pointer.buttons == kRightButton) {
        CurveMenu(curve, found);
    } else if (found < 0) {
        curve.SetPoint(x, y);
    } else {
        curve.SetCurrent(found);
    }
}

// The current point of the curve to the place x, kept 0.01 from its neighbours; an end point keeps its x.
void MoveCurrentTo(cOpacityCurve& curve, double x, double y, bool moveValue) {
    const int32_t k = curve.Current();
    const cPoint2D point = curve.Point(k);
    double placed = point.x;
    if (k > 0 && k < curve.Count() - 1) {
        // The upper limit is applied first and the lower one last. Between neighbours at 0.30 and
        // 0.40, x = 0.9 becomes 0.39 and x = 0.1 becomes 0.31. When the neighbours are closer than
        // 0.02 the two limits cross, and the distance to the left neighbour wins.
        placed = std::min(x, curve.Point(k + 1).x - kNeighbourGap);
        placed = std::max(placed, curve.Point(k - 1).x + kNeighbourGap);
    }
    curve.MovePoint(k, placed, moveValue ? y : point.y);
}

// Moves the current point in both position and value. The pointer is held to the frame, so
// dragging outside the area keeps the point on its edge.
void DragCurve(bool yArea, const cAIPointerEvent& pointer) {
    cAreaPointer area;
    if (!AreaOf(yArea ? kOpacityEditorYCurve : kOpacityEditorXCurve, area)) {
        return;
    }
    const double u = Unit((pointer.x - kMargin) / area.W());
    const double v = Unit((pointer.y - kMargin) / area.H());
    if (yArea) {
        MoveCurrentTo(Mapping()->YCurve(), v, 1.0 - u, true);
    } else {
        MoveCurrentTo(Mapping()->XCurve(), u, 1.0 - v, true);
    }
}

bool PreviewPlace(const cAIPointerEvent& pointer, double& u, double& v) {
    cAreaPointer area;
    if (!AreaOf(kOpacityEditorPreview, area)) {
        return false;
    }
    u = Unit((pointer.x - kMargin) / area.W());
    v = Unit((pointer.y - kMargin) / area.H());
    return true;
}

// A press on the preview turns each curve whose axis is on into one peak at the pointer.
void PressPreview(const cAIPointerEvent& pointer) {
    double u = 0.0;
    double v = 0.0;
    if (!PreviewPlace(pointer, u, v)) {
        return;
    }
    cOpacityMapping& mapping = *Mapping();
    // The four modes are read before Reset and written back after it, so they come out as they
    // went in, whatever Reset does to them.
    const uint32_t xCurveMode = mapping.XCurve().Mode();
    const uint32_t yCurveMode = mapping.YCurve().Mode();
    const int32_t xMode = mapping.XMode();
    const int32_t yMode = mapping.YMode();
    mapping.Reset();
    mapping.XCurve().SetMode(xCurveMode);
    mapping.YCurve().SetMode(yCurveMode);
    mapping.SetModes(xMode, yMode);
    UpdateToggles();
    if (xMode >= 1) {
        // The peak is kept off 0 and 1, so it stays apart from positions at the very ends. A press
        // at the left edge gives 0.01.
        mapping.XCurve().SetPoint(std::clamp(u, 0.01, 0.99), 1.0);
        mapping.XCurve().SetEndValue(true, 0.0);
    }
    if (yMode >= 1) {
        mapping.YCurve().SetPoint(std::clamp(v, 0.01, 0.99), 1.0);
        mapping.YCurve().SetEndValue(true, 0.0);
    }
}

void DragPreview(const cAIPointerEvent& pointer) {
    double u = 0.0;
    double v = 0.0;
    if (!PreviewPlace(pointer, u, v)) {
        return;
    }
    cOpacityMapping& mapping = *Mapping();
    if (mapping.XMode() != 0) {
        MoveCurrentTo(mapping.XCurve(), u, 0.0, false);
    }
    if (mapping.YMode() != 0) {
        MoveCurrentTo(mapping.YCurve(), v, 0.0, false);
    }
}

void ModeMenu() {
    cOpacityCurve& curve = Mapping()->SelectedCurve();
    const int32_t current = curve.Mode() == kOpacityCurveLinear ? 1 : (curve.Mode() == kOpacityCurveCurved ? 2 : 3);
    cAIMenu menu;
    const uint32_t texts[] = {kTextLinear, kTextCurved, kTextPolynomial};
    for (int32_t i = 1; i <= 3; ++i) {
        menu.AddItem(Text(texts[i - 1]), i, i == current ? kMenuItemMarked : 0, nullptr, nullptr);
    }
    // SetCurveMode ignores results outside 1 to 3, so a menu left without such a choice keeps the
    // mode.
    SetCurveMode(curve, menu.Popup(current - 1));
}

// Carries out the buttons, which act on release, whereas areas and the presets field act on press.
// A release over an area matches no case here, but OnEvent still refreshes afterwards.
void Released(int32_t gadget) {
    cOpacityMapping& mapping = *Mapping();
    switch (gadget) {
    case kOpacityEditorMirror:
    case kOpacityEditorInvert:
        // Mirror and invert touch only the curves whose axis is on; a curve with mode 0 keeps its
        // shape.
        for (const auto& [curve, mode] :
             {std::pair{&mapping.XCurve(), mapping.XMode()}, std::pair{&mapping.YCurve(), mapping.YMode()}}) {
            if (mode != 0) {
                gadget == kOpacityEditorMirror ? curve->Mirror() : curve->Invert();
            }
        }
        break;
    case kOpacityEditorCopy:
        mapping.OtherCurve().CopyFrom(mapping.SelectedCurve());
        break;
    case kOpacityEditorSwap:
        mapping.XCurve().Swap(mapping.YCurve());
        // After the exchange the x curve is selected, whichever was selected before, so title and
        // mode label have to follow.
        mapping.SelectCurve(false);
        ShowTitle();
        UpdateOpacityEditorModeLabel();
        break;
    case kOpacityEditorMode:
        ModeMenu();
        break;
    default:
        if (gadget >= kOpacityEditorXMax && gadget <= kOpacityEditorXMax + 3) {
            const int32_t mode = gadget - kOpacityEditorXMax + 1;
            // Clicking the active mode's button turns the axis off: with x mode 2, the second
            // button gives mode 2 again and so stores 0. The other axis is passed through
            // unchanged.
            mapping.SetModes(mapping.XMode() == mode ? 0 : mode, mapping.YMode());
        } else if (gadget >= kOpacityEditorYMax && gadget <= kOpacityEditorYMax + 2) {
            const int32_t mode = gadget - kOpacityEditorYMax + 1;
            mapping.SetModes(mapping.XMode(), mapping.YMode() == mode ? 0 : mode);
        }
        break;
    }
    // One range covers both button rows, which relies on the y ids lying above the x ids. The
    // update also clears the button of the mode that was replaced.
    if (gadget >= kOpacityEditorXMax && gadget <= kOpacityEditorYMax + 2) {
        UpdateToggles();
    }
}

// ---- presets and files

cFileBrowser* Chooser() {
    if (!gEditor.chooser) {
        gEditor.chooser.reset(new (std::nothrow) cFileBrowser());
        if (gEditor.chooser) {
            gEditor.chooser->SetDirectory(gEditor.chooserPath);
            gEditor.chooser->SetPattern(cWString(u"Opacity"), cWString(u"*.opm"));
        }
    }
    return gEditor.chooser.get();
}

// Puts the path in place of each "%s" in a message; the 2 is the length of that marker.
cWString WithPath(uint32_t text, const cFilePath& path) {
    cWString message = Text(text);
    const cWString& name = path.GetText();
    message.ReplaceAll(u"%s", 2, name.Text(), name.Length());
    return message;
}

void AfterMappingChange() {
    UpdateToggles();
    UpdateOpacityEditorModeLabel();
    ShowTitle();
    Refresh(true);
}

cRGBABlock* PresetIcon(const cOpacityMapping& preset) {
    return MakeOpacityMappingPicture(preset, kIconSize, kIconSize, true);
}

void PresetsMenu() {
    // Declared before the menu so that it is destroyed after it: the menu is handed plain pointers
    // to these pictures, and the vector owns them.
    std::vector<std::unique_ptr<cRGBABlock>> icons;
    cAIMenu menu;
    menu.AddItem(Text(kTextLoad), 1, 0, nullptr, nullptr);
    menu.AddItem(Text(kTextSave), 2, 0, nullptr, nullptr);
    menu.AddItem(Text(kTextReset), 3, 0, nullptr, nullptr);
    menu.AddSeparator();
    menu.AddItem(Text(kTextAddPreset), 10, 0, nullptr, nullptr);
    menu.AddSeparator();
    for (int32_t i = 0; i < GetOpacityPresetCount(); ++i) {
        icons.emplace_back(PresetIcon(*GetOpacityPreset(i)));
    }
    // Each preset appears twice, once to apply and once to delete, with the same picture. The
    // entry id is the base plus the preset's index, which ChoosePreset takes apart again.
    for (const auto& [title, base] : {std::pair{kTextApplyPreset, 1000}, std::pair{kTextDeletePreset, 2000}}) {
        for (int32_t i = 0; i < GetOpacityPresetCount(); ++i) {
            cWString label = Text(title);
            label += u"/";
            label += GetOpacityPreset(i)->Name();
            menu.AddItem(label, base + i, 0, nullptr, icons[size_t(i)].get());
        }
        if (base == 1000) {
            menu.AddSeparator();
        }
    }
    const int32_t chosen = menu.Popup(-1);
    if (chosen >= 0) {
        ChoosePreset(chosen);
    }
}

} // namespace

void Open() {
    if (WindowExists()) {
        cAIRequester::Raise(gEditor.window, false);
        return;
    }
    // The pointer can still hold a window that is no longer valid, so it is cleared before
    // building.
    gEditor.window = nullptr;
    Build();
}

// Deleting the window can bring OnEvent a kEventDeleted, which records the last position in
// gEditor.geometry. Code that sets the geometry itself must therefore do so after this call.
void Close() {
    if (WindowExists()) {
        cAIRequester::Delete(gEditor.window);
    }
    gEditor.window = nullptr;
}

bool IsOpen() {
    return WindowExists();
}

cAIRequester* Window() {
    return WindowExists() ? gEditor.window : nullptr;
}

const cIntRect& Geometry() {
    return gEditor.geometry;
}

// Redraws the editor if it is open and the fill and custom brush previews in any case. OnEvent
// passes false while the pointer is pressed or held and true on release.
void Refresh(bool updateTools) {
    DrawAll();
    RefreshFillOpacityPreview();
    RefreshCustomBrushOpacityPreview(updateTools ? 1 : 0);
}

void UpdateToggles() {
    cOpacityMapping* mapping = Mapping();
    if (!WindowExists() || mapping == nullptr) {
        return;
    }
    for (int32_t id = kOpacityEditorXMax; id <= kOpacityEditorXMax + 3; ++id) {
        // Selects the button of the active mode and deselects the others; with mode 0 no button
        // matches, so the whole row is off.
        cAIRequester::SelectGadget(gEditor.window, id, id - kOpacityEditorXMax + 1 == mapping->XMode());
    }
    for (int32_t id = kOpacityEditorYMax; id <= kOpacityEditorYMax + 2; ++id) {
        cAIRequester::SelectGadget(gEditor.window, id, id - kOpacityEditorYMax + 1 == mapping->YMode());
    }
    UpdateOpacityEditorModeLabel();
}

// Returns true only when the file was read and no problem was reported. A failed read without a
// problem code gives false and no message.
bool LoadFile(const cFilePath& path) {
    cOpacityMapping* mapping = Mapping();
    if (mapping == nullptr) {
        return false;
    }
    int32_t problem = 0;
    const bool read = mapping->ReadFile(path, &problem) != 0;
    if (problem == kOpacityFileTooLarge) {
        nBase::nUserInteraction::WarningDefaultButton(WithPath(kTextFileTooLarge, path));
    } else if (problem != 0) {
        nBase::nUserInteraction::WarningDefaultButton(WithPath(kTextFileDamaged, path));
    }
    // Runs after a failed read as well, so the window shows whatever state the mapping is in now.
    AfterMappingChange();
    return read && problem == 0;
}

bool SaveFile(const cFilePath& given) {
    cOpacityMapping* mapping = Mapping();
    if (mapping == nullptr) {
        return false;
    }
    cFilePath path = given;
    // Set before the test for an existing file, so that the overwrite question is about the name
    // that will really be written.
    path.SetExtension(cWString(u".opm"));
    if (path.Exists() && !nProjectFile::Hooks().ConfirmOverwrite(path)) {
        return false;
    }
    // Here 0 means success, the opposite of ReadFile in LoadFile.
    if (mapping->WriteFile(path) != 0) {
        nBase::nUserInteraction::WarningDefaultButton(WithPath(kTextFileNotSaved, path));
        return false;
    }
    return true;
}

// Acts on an id from PresetsMenu: 1 to 3 and 10 are fixed commands, 1000 to 1999 apply a preset
// and 2000 to 2999 delete one. So 1003 applies the preset with index 3 and 2003 deletes it; other
// ids do nothing.
void ChoosePreset(int32_t id) {
    cOpacityMapping* mapping = Mapping();
    if (mapping == nullptr) {
        return;
    }
    if (id == 1 || id == 2) {
        cFileBrowser* chooser = Chooser();
        if (chooser == nullptr) {
            return;
        }
        chooser->SetTitle(Text(id == 1 ? kTextLoadTitle : kTextSaveTitle));
        if (chooser->Run(id == 1 ? 1 : 0)) {
            const cFilePath path(chooser->GetPath());
            if (id == 1) {
                LoadFile(path);
            } else {
                SaveFile(path);
            }
        }
        if (id == 1) {
            AfterMappingChange();
        }
    } else if (id == 3) {
        mapping->Reset();
        AfterMappingChange();
    } else if (id == 10) {
        cWString name = mapping->Name();
        // A result of 0 is taken as confirmation. The mapping's own name is offered first, and
        // only the copy gets the new name.
        if (RequestString(Text(kTextPresetName), &name) == 0) {
            if (cOpacityMapping* preset = mapping->Copy()) {
                preset->SetName(name);
                AddOpacityPreset(preset);
            }
        }
    } else if (id >= 1000 && id < 2000) {
        ApplyOpacityPreset(*mapping, id - 1000);
        AfterMappingChange();
    } else if (id >= 2000 && id < 3000) {
        DeleteOpacityPreset(id - 2000);
    }
}

void UpdateModeLabel() {
    cOpacityMapping* mapping = Mapping();
    if (!WindowExists() || mapping == nullptr) {
        return;
    }
    const uint32_t mode = mapping->SelectedCurve().Mode();
    const uint32_t text = mode == kOpacityCurveCurved       ? kTextCurved
                          : mode == kOpacityCurveLinear     ? kTextLinear
                          : mode == kOpacityCurvePolynomial ? kTextPolynomial
                                                            : 0;
    // An unknown mode leaves the label as it was.
    if (text != 0) {
        gEditor.window->SetGadgetLabelAlign(kOpacityEditorMode, kAlignLeft, Text(text));
    }
}

// Window events come first because their data is not a pointer event; only after them is data read
// as cAIPointerEvent. Every path returns 1.
int64_t OnEvent(cAIRequester* requester, uint32_t code, void* data) {
    const int32_t scale = Scale();
    switch (code) {
    case kEventCreated:
        gEditor.window = requester;
        return 1;
    case kEventDeleted:
        if (requester != nullptr) {
            // Only the position is recorded here; the size reaches gEditor.geometry through
            // kEventBounds.
            gEditor.geometry.x = requester->mX / scale;
            gEditor.geometry.y = requester->mY / scale;
        }
        if (gEditor.window == requester) {
            gEditor.window = nullptr;
        }
        return 1;
    case kEventBounds:
        if (const auto* rect = static_cast<const cAILayoutRect*>(data)) {
            // A new size is applied by closing and rebuilding the window. At scale 2 a pixel
            // height of 800 gives 400 units and a width of 366; a height of 500 gives 250, which
            // is raised to 320 with width 286.
            const int32_t height = std::max(rect->height / scale, kMinimumHeight);
            const cIntRect geometry{false, rect->x / scale, rect->y / scale,
                                    std::max(height - kWidthBelowHeight, kMinimumWidth), height};
            Close();
            // Everything needed is read from rect before Close, and the geometry is stored after
            // it, because kEventDeleted would otherwise overwrite the new position with the old
            // one.
            gEditor.geometry = geometry;
            Open();
        }
        return 1;
    case kWindowSizingEvent:
        if (auto* rect = static_cast<cAILayoutRect*>(data)) {
            const int32_t minWidth = UiScale(kMinimumWidth);
            const int32_t minHeight = UiScale(kMinimumHeight);
            const int32_t d = minHeight - minWidth;
            // The far edges are noted before anything is changed, so that a drag at the left or
            // top can keep them in place.
            const int32_t right = rect->x + rect->width;
            const int32_t bottom = rect->y + rect->height;
            // With flag 2 or 4 the width leads and the height follows; this branch is tested
            // first, so it also decides when a vertical flag is set too. At scale 1 a width of 400
            // gives a height of 434, and a width of 200 is raised to 286 with height 320. Flag 2
            // keeps the right edge fixed and flag 8 the bottom edge.
            if ((rect->flags & 4) != 0 || (rect->flags & 2) != 0) {
                const int32_t width = std::max(rect->width, minWidth);
                const int32_t height = std::max(width + d, minHeight);
                if ((rect->flags & 2) != 0) {
                    rect->SetX(right - width);
                }
                rect->SetWidth(width);
                if ((rect->flags & 8) != 0) {
                    rect->SetY(bottom - height);
                }
                rect->SetHeight(height);
            } else if ((rect->flags & 0x10) != 0 || (rect->flags & 8) != 0) {
                const int32_t height = std::max(rect->height, minHeight);
                if ((rect->flags & 0x10) == 0) {
                    rect->SetY(bottom - height);
                }
                rect->SetHeight(height);
                rect->SetWidth(std::max(height - d, minWidth));
            }
        }
        return 1;
    default:
        break;
    }
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    // The handlers below use Mapping() and the window without testing them, so both are checked
    // here.
    if (pointer == nullptr || Mapping() == nullptr || !WindowExists()) {
        return 1;
    }
    switch (code) {
    case kEventPressed:
        switch (pointer->gadget) {
        case kOpacityEditorXCurve:
        case kOpacityEditorYCurve:
            PressCurve(pointer->gadget == kOpacityEditorYCurve, *pointer);
            break;
        case kOpacityEditorPreview:
            PressPreview(*pointer);
            break;
        case kOpacityEditorPresets:
            PresetsMenu();
            break;
        default:
            return 1;
        }
        Refresh(false);
        return 1;
    case kEventReleased:
        Released(pointer->gadget);
        // Passes true even when the release ends a drag in an area, so the changes made with
        // Refresh(false) during the drag are followed by one full update.
        Refresh(true);
        return 1;
    case kEventHeld:
        switch (pointer->gadget) {
        case kOpacityEditorXCurve:
        case kOpacityEditorYCurve:
            DragCurve(pointer->gadget == kOpacityEditorYCurve, *pointer);
            break;
        case kOpacityEditorPreview:
            DragPreview(*pointer);
            break;
        default:
            return 1;
        }
        Refresh(false);
        return 1;
    default:
        return 1;
    }
}

// The order matters: the height is settled first, the width is derived from it, and the position
// is then checked against both.
void LoadSettings() {
    const cWString section(u"OpacityEditor");
    const auto number = [&](const char16_t* key, int32_t fallback) {
        return nWideText::ReadLong(GetConfigString(section, cWString(key), cWString::Format(u"%d", fallback)).Text());
    };
    const int32_t scale = Scale();
    cIntRect& g = gEditor.geometry;
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    GetScreenArea(nullptr, nullptr, &screenWidth, &screenHeight);
    // A stored height is no taller than the screen, so that the window fits on it.
    g.height = HoldUnitsWithin(number(u"WIN_H", g.height), kMinimumHeight, screenHeight);
    g.width = g.height - kWidthBelowHeight;
    int32_t px = 0;
    int32_t py = 0;
    // Proposes a position in pixels for the scaled window size. It is divided by the scale below
    // and serves as the fallback when no position is stored.
    GetPopupPosition(px, py, UiScale(g.width), UiScale(g.height));
    g.x = number(u"WIN_X", px / scale);
    g.y = number(u"WIN_Y", py / scale);
    if (g.x <= 0) {
        g.x = 10;
    }
    // Pulls a window that would end beyond the screen back inside. For a screen 1920 wide at scale
    // 2 and a width of 286, x becomes 960 - 286 = 674; a window wider than the screen starts at 0.
    if (ScaledSpanEndsBeyond(g.x, g.width, screenWidth)) {
        g.x = std::max(screenWidth / scale - g.width, 0);
    }
    if (g.y <= 0) {
        g.y = 10;
    }
    if (ScaledSpanEndsBeyond(g.y, g.height, screenHeight)) {
        g.y = std::max(screenHeight / scale - g.height, 0);
    }
    gEditor.chooserPath = GetConfigString(section, cWString(u"Path"), cWString());
    // The old chooser is dropped after the new path is set, because Chooser() reads the path only
    // when it creates one.
    gEditor.chooser.reset();
    Chooser();
    if (const cConfigFile* file = GetConfigFile(nullptr)) {
        LoadOpacityPresets(*file, section);
    } else {
        // Without a configuration file the presets are loaded from an empty one, so the loading
        // step runs in either case.
        LoadOpacityPresets(cConfigFile(), section);
    }
}

void SaveSettings() {
    const cWString section(u"OpacityEditor");
    // Closing first lets kEventDeleted put the window's last position into the geometry that is
    // written next.
    Close();
    const cIntRect& g = gEditor.geometry;
    SetConfigString(section, cWString(u"WIN_X"), cWString::Format(u"%d", g.x));
    SetConfigString(section, cWString(u"WIN_Y"), cWString::Format(u"%d", g.y));
    SetConfigString(section, cWString(u"WIN_H"), cWString::Format(u"%d", g.height));
    // Without a chooser no path is written, and the stored one stays as it is.
    if (gEditor.chooser) {
        SetConfigString(section, cWString(u"Path"), gEditor.chooser->GetPath());
    }
    gEditor.chooser.reset();
    if (cConfigFile* file = GetConfigFile(nullptr)) {
        SaveOpacityPresets(*file, section);
    }
    // Comes last, since the presets must still be there when they are saved above.
    ClearOpacityPresets();
}

} // namespace nOpacityEditor

// Registers the editor's functions as hooks, so that code elsewhere can open, close and refresh it
// without calling this namespace directly.
void InstallOpacityEditor() {
    cOpacityEditorHooks hooks;
    hooks.open = nOpacityEditor::Open;
    hooks.close = nOpacityEditor::Close;
    hooks.refresh = nOpacityEditor::Refresh;
    hooks.updateToggles = nOpacityEditor::UpdateToggles;
    SetOpacityEditorHooks(hooks);
}

void UpdateOpacityEditorModeLabel() {
    nOpacityEditor::UpdateModeLabel();
}

int64_t OpacityEditorCallback(cAIRequester* requester, uint32_t code, void* data) {
    return nOpacityEditor::OnEvent(requester, code, data);
}

void LoadOpacityEditorSettings() {
    nOpacityEditor::LoadSettings();
}

void SaveOpacityEditorSettings() {
    nOpacityEditor::SaveSettings();
}
