#include "mainwindow/custom_brush_commands.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "document/custom_brush.h"
#include "document/multi_project.h"
#include "foundation/wide_string.h"
#include "image/draw_on_image.h"
#include "image/rgba_block.h"
#include "mainwindow/internal/command_words.h"
#include "script/command_dispatcher.h"
#include "script/command_table.h"
#include "tools/custom_brush/brush_grab.h"
#include "tools/custom_brush/brush_grab_tool.h"
#include "tools/custom_brush/custom_brush_edit.h"
#include "tools/custom_brush/custom_brush_mode.h"
#include "tools/custom_brush/custom_brush_script.h"
#include "tools/custom_brush/custom_brush_tool.h"
#include "tools/framework/drawing_modes.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/script_arguments.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_neighbours.h"
#include "tools/framework/tool_registry.h"
#include "tools/framework/tool_switching.h"
#include "tools/shapes/area_polygon.h"

namespace {

constexpr double kBrushCommandDegreesPerRadian = 57.29577951308232;
constexpr double kBrushCommandPi = 3.14159265358979323846;

// The drawing mode of the tool current before a command, applied again after it unless the command had "toolmode".
struct cBrushCommandMode {
    bool noted = false;
    int32_t code = 0;
};

cBrushCommandMode NoteBrushCommandMode() {
    const cTool* tool = GetCurrentTool();
    return tool != nullptr ? cBrushCommandMode{true, int32_t(tool->drawingMode)} : cBrushCommandMode{};
}

void ApplyBrushCommandMode(const cBrushCommandMode& mode, bool ownMode) {
    if (mode.noted && !ownMode) {
        SelectDrawingMode(mode.code);
    }
}

// The switch to the custom brush tool: false (and "ERROR" answered) when the current layer refuses it or the kind
// makes no tool. A custom brush tool that was not current paints its own colours from now on.
bool SwitchToCustomBrush(cCommandContext& context) {
    const bool wasCurrent = GetToolKindNumber(GetCurrentTool()) == kToolKindCustomBrush;
    if (!SelectToolKind(kToolKindCustomBrush) || GetToolKindNumber(GetCurrentTool()) != kToolKindCustomBrush) {
        AppendCommandResult(context, u"ERROR");
        return false;
    }
    if (!wasCurrent) {
        SetCustomBrushColorMode(GetCurrentTool(), 0);
    }
    return true;
}

// The text to the current tool's script arguments; its answer (the settings as they were) is the command's.
void SendToCurrentTool(cCommandContext& context, const cWString& text) {
    cTool* tool = GetCurrentTool();
    cWString answer;
    if (tool != nullptr && tool->ParseScriptArgs != nullptr) {
        tool->ParseScriptArgs(tool, text, answer);
    }
    AppendCommandResult(context, answer);
}

// The common form of the switching commands: "toolmode", the switch, the text built from what follows, the mode.
template <class tBuild> void SwitchAndSend(cCommandContext& context, const cWString& arguments, tBuild build) {
    const cBrushCommandMode mode = NoteBrushCommandMode();
    cWString text = arguments;
    const bool ownMode = TakeToolModeWord(text);
    const cWString settings = build(text);
    if (!SwitchToCustomBrush(context)) {
        return;
    }
    SendToCurrentTool(context, settings);
    ApplyBrushCommandMode(mode, ownMode);
}

// The numbers of cv_brushrestore that the command holds, by the keyword of the tool's entry, with their ranges: the
// brush's side, turn, spacing and spread as a settings file may give them, the clamps the tool applies itself (which
// do not catch NaN), and a handle anywhere a coordinate may be.
struct cBrushRestoreRange {
    const char16_t* keyword;
    double low;
    double high;
    bool whole;
};

constexpr cBrushRestoreRange kBrushRestoreRanges[] = {
    {u"width", 1.0, double(kCustomBrushMaximumSide), true},
    {u"height", 1.0, double(kCustomBrushMaximumSide), true},
    {u"rotate", -kCustomBrushMaximumValue, kCustomBrushMaximumValue, false},
    {u"angle", -kCustomBrushMaximumValue, kCustomBrushMaximumValue, false},
    {u"step", -kCustomBrushMaximumValue, kCustomBrushMaximumValue, false},
    {u"jitter", -kCustomBrushMaximumValue, kCustomBrushMaximumValue, false},
    {u"opacity", 1.0, 100.0, false},
    {u"size", 1.0, 2000.0, false},
    {u"smear", 0.0, 100.0, false},
    {u"shift", 0.01, 100.0, false},
    {u"handle", -kCommandCoordinateLimit, kCommandCoordinateLimit, false},
};

// The settings text with those numbers held, pair by pair as the tool takes them; the words of every other pair go on
// as they were written. False for NaN or an infinity among the held numbers.
bool HoldBrushRestoreText(const cWString& text, cWString& held) {
    held = cWString();
    cWString rest = text;
    while (!rest.IsEmpty()) {
        const cWString before = rest;
        cWString key;
        rest = ExtractQuotedWord(rest, key);
        int32_t count = 1;
        const char16_t* keyword = key.IsEmpty() ? nullptr : FindCustomBrushScriptKeyword(key, count);
        cWString values[3];
        for (int32_t i = 0; i < count; ++i) {
            rest = ExtractQuotedWord(rest, values[i]);
        }
        const cBrushRestoreRange* range = nullptr;
        for (const cBrushRestoreRange& entry : kBrushRestoreRanges) {
            if (keyword != nullptr && cWString(keyword) == entry.keyword) {
                range = &entry;
            }
        }
        const cWString written(before.Text(), before.Length() - rest.Length());
        if (key.IsEmpty()) {
            break;
        }
        if (range == nullptr) {
            held += written;
            continue;
        }
        double numbers[3] = {};
        bool changed = false;
        for (int32_t i = 0; i < count; ++i) {
            numbers[i] = values[i].ToDouble();
            const double given = numbers[i];
            if (!HoldCommandNumber(numbers[i], range->low, range->high)) {
                return false;
            }
            changed = changed || numbers[i] != given;
        }
        // A pair within its range goes on as written: the tool reads it as it always did.
        if (!changed) {
            held += written;
            continue;
        }
        held += u" ";
        held += key;
        for (int32_t i = 0; i < count; ++i) {
            held += range->whole ? cWString::Format(u" %d", int32_t(numbers[i])) : cWString::Format(u" %f", numbers[i]);
        }
    }
    return true;
}

// cv_brushrestore / cv_restorebrush ["toolmode"] settings: the settings text to the custom brush tool, its sizes,
// turns and spacings held; NaN or an infinity among them answers "ERROR" and changes nothing.
void CvBrushRestore(cCommandContext& context, const cWString& arguments) {
    cWString text = arguments;
    TakeToolModeWord(text);
    text.TrimLeft();
    cWString held;
    if (!HoldBrushRestoreText(text, held)) {
        AppendCommandResult(context, u"ERROR");
        return;
    }
    SwitchAndSend(context, arguments, [&held](const cWString&) { return held; });
}

// cv_brushstretch ["toolmode"] width height.
void CvBrushStretch(cCommandContext& context, const cWString& arguments) {
    SwitchAndSend(context, arguments, [](const cWString& text) {
        ParseCommandNumbers(text, 2);
        // A side is held to the sides of an image; NaN or an infinity leaves the brush as it is.
        double width = CommandRealArgs[0];
        double height = CommandRealArgs[1];
        const double side = double(cRGBABlock::kLargestLoadableSide);
        if (!HoldCommandNumber(width, 1.0, side) || !HoldCommandNumber(height, 1.0, side)) {
            return cWString();
        }
        return cWString::Format(u"width %d height %d", int32_t(width), int32_t(height));
    });
}

// The direction of (dx, dy) in 0 to 2 pi; straight up or down for dx = 0.
double DirectionAngle(double dx, double dy) {
    if (dx == 0.0) {
        return dy >= 0.0 ? kBrushCommandPi / 2.0 : 3.0 * kBrushCommandPi / 2.0;
    }
    const double angle = std::atan2(dy, dx);
    return angle < 0.0 ? angle + 2.0 * kBrushCommandPi : angle;
}

// cv_brushrotate ["toolmode"] dx dy: the brush turned to the direction, in degrees.
void CvBrushRotate(cCommandContext& context, const cWString& arguments) {
    SwitchAndSend(context, arguments, [](const cWString& text) {
        ParseCommandNumbers(text, 2);
        // NaN gives no direction: the brush stays as it is.
        double dx = CommandRealArgs[0];
        double dy = CommandRealArgs[1];
        if (!HoldCommandCoordinate(dx) || !HoldCommandCoordinate(dy)) {
            return cWString();
        }
        return cWString::Format(u"rotate %f", DirectionAngle(dx, dy) * kBrushCommandDegreesPerRadian);
    });
}

// cv_systextbrush text: the text in the system font, in the A-pen colour, becomes the custom brush.
void CvSysTextBrush(cCommandContext& context, const cWString& arguments) {
    (void)context;
    const int32_t width = GetTextWidth(arguments);
    if (width <= 0) {
        return;
    }
    auto* image = new (std::nothrow) cRGBABlock(width + 6, 22);
    if (image == nullptr || !image->HasPixels()) {
        delete image;
        return;
    }
    image->Clear();
    const cRGBAPixel* pen = nToolNeighbours::Hooks().GetAPenColour();
    const cRGBAPixel black{0, 0, 0, 255};
    cRGBABlock::DrawText(image, 2, 4, arguments, pen != nullptr ? pen : &black);
    SetCustomBrushFromImage(image, 0, 0);
}

// --- brushes cut from the image ---

// The main panel's freehand line, which paints with the new brush.
constexpr int32_t kFreehandLineEntry = 2;

// The polygon's area of the current image becomes the custom brush (cut: and is cleared from the image), through the
// brush grab with the animation and display choices; on success the freehand line paints with it, else the brush cut
// tool stays current. Nothing for a polygon without points.
void PolygonToBrush(cShapePointList* points, int32_t animation, int32_t display, bool cut) {
    ToolContextChanged(0);
    ActivateBrushCutTool();
    cPaintContext* context = &GetMainPaintContext();
    const int32_t made = cut ? CutBrushByShape(context, points, animation, display)
                             : GrabBrushByShape(context, points, animation, display);
    if (made != 0) {
        nToolKindHooks::Hooks().SelectMainPanelEntry(kFreehandLineEntry);
    } else {
        ActivateBrushCutTool();
    }
}

// The cut with the optimize choice in place of the brush grab's own for its duration; a cut on a layer that cannot be
// painted copies.
void CutPolygonWithChoices(cShapePointList* points, const int32_t* choices) {
    const int32_t optimize = GetGrabOptimize();
    SetGrabOptimize(choices[3] != 0 ? 1 : 0);
    cMultiProject* clip = GetCurrentProject();
    const bool cut = choices[0] != 0 && clip != nullptr && clip->IsCurrentLayerUnlocked();
    PolygonToBrush(points, choices[1], choices[2], cut);
    SetGrabOptimize(optimize);
}

// True when the span from a to b (a <= b) reaches into 0 .. size: an edge at 0 or beyond (above 0 for the rows), and
// not both at the far side.
bool SpanMeetsClip(double a, double b, double size, bool rows) {
    const bool nearSide = rows ? (a > 0.0 || b > 0.0) : (a >= 0.0 || b >= 0.0);
    return nearSide && !(a >= size && b >= size);
}

// cv_brush / cv_brushcut ["toolmode"] x1 y1 x2 y2 cut animation display optimize: a brush from the rectangle of whole
// pixels between the two corners.
void CvBrushRect(cCommandContext& context, const cWString& arguments) {
    (void)context;
    const cBrushCommandMode mode = NoteBrushCommandMode();
    cWString text = arguments;
    const bool ownMode = TakeToolModeWord(text);
    ParseCommandNumbers(text, 8);
    const double left = std::min(CommandRealArgs[0], CommandRealArgs[2]);
    const double right = std::max(CommandRealArgs[0], CommandRealArgs[2]) + 1.0 - 0.00001;
    const double top = std::min(CommandRealArgs[1], CommandRealArgs[3]);
    const double bottom = std::max(CommandRealArgs[1], CommandRealArgs[3]) + 1.0 - 0.00001;
    const int32_t choices[4] = {CommandIntArgs[4], CommandIntArgs[5], CommandIntArgs[6], CommandIntArgs[7]};
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr || !SpanMeetsClip(left, right, clip->mWidth, false) ||
        !SpanMeetsClip(top, bottom, clip->mHeight, true)) {
        return;
    }
    cAreaPolygon* rectangle = cAreaPolygon::Create(cWString());
    if (rectangle == nullptr) {
        return;
    }
    cAreaPolygon::AddPoint(rectangle, left, top);
    cAreaPolygon::AddPoint(rectangle, right, top);
    cAreaPolygon::AddPoint(rectangle, right, bottom);
    cAreaPolygon::AddPoint(rectangle, left, bottom);
    CutPolygonWithChoices(rectangle->Points(), choices);
    cAreaPolygon::Free(rectangle);
    ApplyBrushCommandMode(mode, ownMode);
}

// cv_brushpoly / cv_recut / cv_brushrecut ["toolmode"] cut animation display optimize: a brush from the area
// polygon the area commands built; nothing without one.
void CvBrushPoly(cCommandContext& context, const cWString& arguments) {
    (void)context;
    const cBrushCommandMode mode = NoteBrushCommandMode();
    cWString text = arguments;
    const bool ownMode = TakeToolModeWord(text);
    ParseCommandNumbers(text, 4);
    const int32_t choices[4] = {CommandIntArgs[0], CommandIntArgs[1], CommandIntArgs[2], CommandIntArgs[3]};
    cAreaPolygon* polygon = GetAreaPolygon();
    if (polygon == nullptr || polygon->PointCount() == 0) {
        return;
    }
    CutPolygonWithChoices(polygon->Points(), choices);
    ApplyBrushCommandMode(mode, ownMode);
}

// cv_brushoutline, cv_flipx, cv_flipy ["toolmode"]: the switch, then the brush edit's change and rebuild.
template <void (*kChange)()> void CvBrushEdit(cCommandContext& context, const cWString& arguments) {
    const cBrushCommandMode mode = NoteBrushCommandMode();
    cWString text = arguments;
    const bool ownMode = TakeToolModeWord(text);
    if (!SwitchToCustomBrush(context)) {
        return;
    }
    kChange();
    ApplyBrushCommandMode(mode, ownMode);
}

void FlipBrushX() {
    RunBrushEditStep(eBrushEditStep::kFlipX);
}

void FlipBrushY() {
    RunBrushEditStep(eBrushEditStep::kFlipY);
}

// cv_handle x y: the custom brush's handle becomes the free point (x, y).
void CvHandle(cCommandContext& context, const cWString& arguments) {
    (void)context;
    ParseCommandNumbers(arguments, 2);
    SetCustomBrushHandle(CommandRealArgs[0], CommandRealArgs[1]);
}

// cv_smoothedge amount: the brush cut tool's edge smoothing; its answer is the setting as it was.
void CvSmoothEdge(cCommandContext& context, const cWString& arguments) {
    RequireBrushCutTool();
    ParseCommandNumbers(arguments, 1);
    SendToCurrentTool(context, cWString::Format(u"smooth %d", CommandIntArgs[0]));
}

struct cCustomBrushCommand {
    const char* name;
    tCommandHandler handler;
};

constexpr cCustomBrushCommand kCustomBrushCommands[] = {
    {"cv_brushrestore", CvBrushRestore},
    {"cv_restorebrush", CvBrushRestore},
    {"cv_brushstretch", CvBrushStretch},
    {"cv_brushrotate", CvBrushRotate},
    {"cv_systextbrush", CvSysTextBrush},
    {"cv_smoothedge", CvSmoothEdge},
    {"cv_handle", CvHandle},
    {"cv_brush", CvBrushRect},
    {"cv_brushcut", CvBrushRect},
    {"cv_brushpoly", CvBrushPoly},
    {"cv_recut", CvBrushPoly},
    {"cv_brushrecut", CvBrushPoly},
    {"cv_brushoutline", CvBrushEdit<OutlineCustomBrush>},
    {"cv_flipx", CvBrushEdit<FlipBrushX>},
    {"cv_flipy", CvBrushEdit<FlipBrushY>},
};

} // namespace

void InstallCustomBrushCommands() {
    for (const cCustomBrushCommand& command : kCustomBrushCommands) {
        SetCommandHandler(command.name, command.handler);
    }
}
