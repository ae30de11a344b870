#include "mainwindow/drawing_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <optional>

#include "document/image_change.h"
#include "document/layer.h"
#include "document/layer_properties.h"
#include "document/multi_project.h"
#include "foundation/wide_string.h"
#include "gui/menu.h"
#include "image/compositing.h"
#include "image/filter_modes.h"
#include "image/pixel_matrix.h"
#include "image/rgba_block.h"
#include "image/stroke_options.h"
#include "mainwindow/internal/command_words.h"
#include "platform/wide_text.h"
#include "script/command_dispatcher.h"
#include "script/command_shared.h"
#include "script/command_table.h"
#include "shell/input_queue.h"
#include "tools/custom_brush/custom_brush_mode.h"
#include "tools/fill/flood_fill_tool.h"
#include "tools/framework/drawing_modes.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/script_arguments.h"
#include "tools/framework/selection_mask.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_registry.h"
#include "tools/framework/tool_switching.h"

namespace {

constexpr uint32_t kFirstButton = 1;
constexpr uint32_t kSecondButton = 2;
constexpr int32_t kEraseMode = 6;

// The current layer takes paint: not locked, not an exposure sheet or video layer, its colour group not locked.
bool CanPaint() {
    const cMultiProject* clip = GetCurrentProject();
    return clip != nullptr && clip->IsCurrentLayerUnlocked();
}

double Real(int32_t index) {
    return CommandRealArgs[index];
}

int32_t Int(int32_t index) {
    return CommandIntArgs[index];
}

// A cleared pen event at the position with the first button, or the second when the flag is set.
cPenEvent At(double x, double y, int32_t secondButton) {
    cPenEvent event;
    event.x = x;
    event.y = y;
    event.buttons = secondButton != 0 ? kSecondButton : kFirstButton;
    return event;
}

// The same with the pressure given in percent, held to 0..1.
cPenEvent PressedAt(double x, double y, int32_t secondButton, double percent) {
    cPenEvent event = At(x, y, secondButton);
    event.pressureValid = 1;
    event.pressure = std::clamp(percent * 0.01, 0.0, 1.0);
    return event;
}

// The last used brush made current again (from a shape's tool or a script's callback tool); the main paint context
// with that tool, or null when there is no tool to draw with.
cTool* DrawingTool() {
    RequireBrushTool();
    return GetMainPaintContext().tool;
}

// A stroke that does not continue the one before starts on a freshly bound paint context.
void StartAfresh(bool continued) {
    if (!continued) {
        ToolContextChanged(kContextGeneral);
    }
}

// For the commands with pressure: the tool's power follows the pen pressure for this one stroke, and the setting it
// had comes back at the end.
class cPressurePower {
public:
    explicit cPressurePower(cTool* tool) : mTool(tool) {
        mTool->ParseScriptArgs(mTool, cWString(u"con_power P"), mSaved);
    }
    ~cPressurePower() {
        cWString ignored;
        mTool->ParseScriptArgs(mTool, mSaved, ignored);
    }
    cPressurePower(const cPressurePower&) = delete;
    cPressurePower& operator=(const cPressurePower&) = delete;

private:
    cTool* mTool;
    cWString mSaved;
};

// The end of every stroke: what is pending shown, the stroke ended, and (but after the outlines) shown again.
void FinishStroke(cTool* tool, const cPenEvent& end, bool flushAfter) {
    cPaintContext& context = GetMainPaintContext();
    context.FlushDirtyRect();
    tool->EndStroke(&context, end, 0);
    if (flushAfter) {
        context.FlushDirtyRect();
    }
}

// cv_dot ["toolmode"] x y erase: one forced dab; with the erase flag in the erase mode, which stays only after
// "toolmode".
void CvDot(cCommandContext& command, const cWString& arguments) {
    if (!CanPaint()) {
        return;
    }
    const cTool* before = GetCurrentTool();
    bool remembered = before != nullptr;
    const uint32_t mode = remembered ? before->drawingMode : 0;
    cWString text = arguments;
    if (TakeToolModeWord(text)) {
        remembered = false;
    }
    if (!ParseCommandCoordinates(command, text, 3)) {
        return;
    }
    const cPenEvent dot = At(Real(0), Real(1), 0);
    const bool erase = Int(2) != 0;
    if (erase) {
        cTool* current = GetCurrentTool();
        SetCustomBrushColorMode(current, 1);
        DisableFillMap(current, 1);
        SelectDrawingMode(kEraseMode);
    }
    if (cTool* tool = DrawingTool(); tool != nullptr) {
        cPaintContext& context = GetMainPaintContext();
        tool->BeginStroke(&context, dot, 0);
        tool->Dab(&context, dot, kToolDabFirst);
        FinishStroke(tool, dot, true);
    }
    if (erase && remembered) {
        SelectDrawingMode(int32_t(mode));
    }
}

// cv_zdot x y second pressure continue: one dab with pressure; forced unless it continues a stroke.
void CvZDot(cCommandContext& command, const cWString& arguments) {
    if (!CanPaint()) {
        return;
    }
    if (!ParseCommandCoordinates(command, arguments, 5)) {
        return;
    }
    const cPenEvent dot = PressedAt(Real(0), Real(1), Int(2), Real(3));
    const bool continued = Int(4) != 0;
    cTool* tool = DrawingTool();
    if (tool == nullptr) {
        return;
    }
    StartAfresh(continued);
    cPressurePower power(tool);
    cPaintContext& context = GetMainPaintContext();
    tool->BeginStroke(&context, dot, 0);
    tool->Dab(&context, dot, continued ? 0 : kToolDabFirst);
    FinishStroke(tool, dot, true);
}

// A stroke along the segment; events with pressure make the tool's power follow it.
void DrawSegment(const cPenEvent& start, const cPenEvent& end, bool continued) {
    cTool* tool = DrawingTool();
    if (tool == nullptr) {
        return;
    }
    std::optional<cPressurePower> power;
    if (start.pressureValid != 0) {
        power.emplace(tool);
    }
    StartAfresh(continued);
    cPaintContext& context = GetMainPaintContext();
    tool->BeginStroke(&context, start, 0);
    tool->Segment(&context, start, end, continued ? 0 : 1);
    FinishStroke(tool, end, true);
}

// cv_line x1 y1 x2 y2 second continue.
void CvLine(cCommandContext& command, const cWString& arguments) {
    if (!CanPaint()) {
        return;
    }
    if (!ParseCommandCoordinates(command, arguments, 6)) {
        return;
    }
    DrawSegment(At(Real(0), Real(1), Int(4)), At(Real(2), Real(3), Int(4)), Int(5) != 0);
}

// cv_zline x1 y1 x2 y2 second pressure1 pressure2 continue.
void CvZLine(cCommandContext& command, const cWString& arguments) {
    if (!CanPaint()) {
        return;
    }
    if (!ParseCommandCoordinates(command, arguments, 8)) {
        return;
    }
    DrawSegment(PressedAt(Real(0), Real(1), Int(4), Real(5)), PressedAt(Real(2), Real(3), Int(4), Real(6)),
                Int(7) != 0);
}

// cv_zspline x1 y1 x2 y2 x3 y3 second pressure1 pressure2 pressure3 continue: the quadratic curve from the first point
// to the third with the second as its control point.
void CvZSpline(cCommandContext& command, const cWString& arguments) {
    if (!CanPaint()) {
        return;
    }
    if (!ParseCommandCoordinates(command, arguments, 11)) {
        return;
    }
    const cPenEvent start = PressedAt(Real(0), Real(1), Int(6), Real(7));
    cPenEvent control = PressedAt(Real(2), Real(3), 0, Real(8));
    control.buttons = 0;
    const cPenEvent end = PressedAt(Real(4), Real(5), Int(6), Real(9));
    const bool continued = Int(10) != 0;
    cTool* tool = DrawingTool();
    if (tool == nullptr) {
        return;
    }
    cPressurePower power(tool);
    StartAfresh(continued);
    cPaintContext& context = GetMainPaintContext();
    tool->BeginStroke(&context, start, 0);
    tool->Curve(&context, start, control, end, continued ? 0 : 1);
    FinishStroke(tool, end, true);
}

// cv_rect x1 y1 x2 y2 second: the outline through the pixel centres of the corners, as one stroke.
void CvRect(cCommandContext& command, const cWString& arguments) {
    if (!CanPaint()) {
        return;
    }
    if (!ParseCommandCoordinates(command, arguments, 5)) {
        return;
    }
    const double x1 = Real(0) + 0.5;
    const double y1 = Real(1) + 0.5;
    const double x2 = Real(2) + 0.5;
    const double y2 = Real(3) + 0.5;
    const int32_t second = Int(4);
    const cPenEvent corners[5] = {At(x1, y1, second), At(x2, y1, second), At(x2, y2, second), At(x1, y2, second),
                                  At(x1, y1, second)};
    cTool* tool = DrawingTool();
    if (tool == nullptr) {
        return;
    }
    cPaintContext& context = GetMainPaintContext();
    tool->BeginStroke(&context, corners[0], 0);
    for (int32_t i = 0; i < 4; ++i) {
        tool->Segment(&context, corners[i], corners[i + 1], i == 0 ? 1 : 0);
    }
    FinishStroke(tool, corners[0], true);
}

// The tool's ellipse outline as one stroke; the event carries only the buttons.
void DrawEllipse(double centreX, double centreY, double radiusX, double radiusY, double angle, int32_t second) {
    cPenEvent event;
    event.buttons = second != 0 ? kSecondButton : kFirstButton;
    cTool* tool = DrawingTool();
    if (tool == nullptr) {
        return;
    }
    cPaintContext& context = GetMainPaintContext();
    tool->BeginStroke(&context, event, 0);
    tool->EllipseOutline(&context, centreX, centreY, radiusX, radiusY, angle, event);
    FinishStroke(tool, event, false);
}

// cv_circle x y radius second: round on the screen, so the vertical radius follows the clip's pixel aspect.
void CvCircle(cCommandContext& command, const cWString& arguments) {
    if (!CanPaint()) {
        return;
    }
    if (!ParseCommandCoordinates(command, arguments, 4)) {
        return;
    }
    const double radius = std::fabs(Real(2));
    DrawEllipse(Real(0), Real(1), radius, radius / GetCurrentProject()->mPixelAspect, 0.0, Int(3));
}

// cv_ellipse x y radiusx radiusy second angle: the angle in degrees.
void CvEllipse(cCommandContext& command, const cWString& arguments) {
    if (!CanPaint()) {
        return;
    }
    if (!ParseCommandCoordinates(command, arguments, 6)) {
        return;
    }
    DrawEllipse(Real(0), Real(1), Real(2), Real(3), Real(5) * std::numbers::pi * (1.0 / 180.0), Int(4));
}

// cv_fastline x1 y1 x2 y2 red green blue alpha: a one-pixel line of the colour written over the current image,
// clipped to it, without a drawing mode, stencil or undo record of its own.
void CvFastLine(cCommandContext& command, const cWString& arguments) {
    if (!CanPaint()) {
        return;
    }
    if (!ParseCommandCoordinates(command, arguments, 8)) {
        return;
    }
    const int32_t x1 = Int(0);
    const int32_t y1 = Int(1);
    const int32_t x2 = Int(2);
    const int32_t y2 = Int(3);
    const int32_t alpha = std::clamp(Int(7), 0, 255);
    // Premultiplied by truncation, unlike cv_writepixel.
    auto premultiplied = [alpha](int32_t colour) {
        return uint8_t(double(std::clamp(colour, 0, 255)) * double(alpha) * (1.0 / 255.0));
    };
    const cRGBAPixel colour{premultiplied(Int(6)), premultiplied(Int(5)), premultiplied(Int(4)), uint8_t(alpha)};
    cRGBABlock* image = GetCurrentImage();
    if (image != nullptr) {
        cRGBABlock::DrawLineNoCheck(image, x1, y1, x2, y2, &colour);
    }
    AddMainDirtyRect(std::min(x1, x2) - 1, std::min(y1, y2) - 1, std::max(x1, x2) + 1, std::max(y1, y2) + 1);
    GetCurrentProject()->UpdateRegion(std::min(x1, x2) - 1, std::min(y1, y2) - 1, std::abs(x2 - x1) + 2,
                                      std::abs(y2 - y1) + 2, 0);
}

// cv_writepixel x y red green blue alpha: one pixel of the clip, premultiplied with rounding.
void CvWritePixel(cCommandContext& command, const cWString& arguments) {
    if (!CanPaint()) {
        return;
    }
    if (!ParseCommandCoordinates(command, arguments, 6)) {
        return;
    }
    cMultiProject* clip = GetCurrentProject();
    const int32_t x = Int(0);
    const int32_t y = Int(1);
    if (x < 0 || y < 0 || x >= clip->mWidth || y >= clip->mHeight) {
        return;
    }
    auto channel = [](int32_t value) { return uint8_t(std::clamp(value, 0, 255)); };
    const cRGBAPixel pixel =
        PremultiplyPixel(cRGBAPixel{channel(Int(4)), channel(Int(3)), channel(Int(2)), channel(Int(5))});
    AddMainDirtyRect(x, y, x, y);
    cRGBABlock* image = GetCurrentImage();
    if (image != nullptr && image->HasPixels() && x < image->Width() && y < image->Height()) {
        image->Row(y)[x] = pixel;
    }
    clip->UpdateRegion(x, y, 1, 1, 0);
}

// The entry of the current tool's mode names with the keyword's text, case ignored, selected; false when none has it.
bool SelectListedMode(const cWString& keyword) {
    const cAIMenuItem* list = GetCurrentDrawingModeList();
    for (int32_t i = 0; list[i].label != nullptr; ++i) {
        if (list[i].label->EqualsNoCase(keyword)) {
            SelectDrawingMode(list[i].id);
            return true;
        }
    }
    return false;
}

// The preserve-transparency switch of the current layer turned on as an undoable change, between two notices to the
// paint context.
void SetCurrentLayerPreserveTransparency() {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr || clip->mCurrentLayer == nullptr) {
        return;
    }
    ToolContextChanged(kContextBefore + kContextGeneral);
    SetPreserveTransparency(clip->mCurrentLayer, true);
    ToolContextChanged(kContextGeneral);
}

// What a keyword of the mode table does before its mode is set.
enum eModePreparation : int32_t {
    kPrepareNothing,
    kPrepareShape,      // the custom brush paints with the mode
    kPrepareBoth,       // and the flood fill leaves the colour map
    kPrepareOwnColours, // the custom brush paints its own colours
    kPrepareSpecial,    // the special brush made current
    kPrepareStamp,      // the custom brush made current, painting with the mode
    kPrepareReplace,    // the layer keeps its transparency, the custom brush its own colours
};

struct cModeKeyword {
    const char16_t* name;
    int32_t prefix; // compared over this many characters; 0: the whole word
    eModePreparation preparation;
    int32_t mode;
};

// The keywords the command knows beside the mode names, in the order they are tried.
constexpr cModeKeyword kModeKeywords[] = {
    {u"colorize", 0, kPrepareShape, 8},   {u"hue", 0, kPrepareShape, 8},        {u"erase", 0, kPrepareBoth, 6},
    {u"alpha", 0, kPrepareBoth, 6},       {u"solarize", 0, kPrepareBoth, 17},   {u"saturate", 0, kPrepareBoth, 19},
    {u"sub", 0, kPrepareNothing, 22},     {u"add", 0, kPrepareNothing, 21},     {u"unsat", 5, kPrepareBoth, 20},
    {u"sharp", 0, kPrepareBoth, 12},      {u"negative", 0, kPrepareBoth, 11},   {u"multiply", 0, kPrepareNothing, 24},
    {u"screen", 0, kPrepareNothing, 25},  {u"emboss", 0, kPrepareBoth, 14},     {u"grain", 0, kPrepareBoth, 13},
    {u"dodge", 0, kPrepareBoth, 41},      {u"light", 0, kPrepareBoth, 3},       {u"burn", 0, kPrepareBoth, 42},
    {u"darken", 0, kPrepareNothing, 44},  {u"lighten", 0, kPrepareNothing, 43}, {u"shade", 0, kPrepareBoth, 4},
    {u"color", 0, kPrepareOwnColours, 0}, {u"merge", 5, kPrepareBoth, 1},       {u"trans", 5, kPrepareBoth, 1},
    {u"smooth", 0, kPrepareBoth, 9},      {u"blur", 0, kPrepareBoth, 9},        {u"noise", 0, kPrepareBoth, 5},
    {u"behind", 0, kPrepareNothing, 2},   {u"tint", 0, kPrepareBoth, 7},        {u"shift", 0, kPrepareSpecial, 28},
    {u"impress", 0, kPrepareSpecial, 30}, {u"smear", 0, kPrepareSpecial, 10},   {u"colorsmear", 0, kPrepareSpecial, 39},
    {u"mixer", 0, kPrepareSpecial, 31},   {u"stamp", 0, kPrepareStamp, 0},      {u"replace", 0, kPrepareReplace, 0},
};

bool KeywordMatches(const cModeKeyword& row, const cWString& keyword) {
    if (row.prefix > 0) {
        return nWideText::CompareNoCase(keyword.Text(), row.name, row.prefix) == 0;
    }
    return keyword.EqualsNoCase(cWString(row.name));
}

void PrepareBoth() {
    cTool* tool = GetCurrentTool();
    SetCustomBrushColorMode(tool, 1);
    DisableFillMap(tool, 1);
}

// The row's preparations; false when the tool it needs cannot be made current.
bool Prepare(eModePreparation preparation) {
    switch (preparation) {
    case kPrepareNothing:
        return true;
    case kPrepareShape:
        SetCustomBrushColorMode(GetCurrentTool(), 1);
        return true;
    case kPrepareBoth:
        PrepareBoth();
        return true;
    case kPrepareOwnColours:
        SetCustomBrushColorMode(GetCurrentTool(), 0);
        return true;
    case kPrepareSpecial:
        return SelectToolKind(kToolKindSpecialBrush);
    case kPrepareStamp:
        if (!SelectToolKind(kToolKindCustomBrush)) {
            return false;
        }
        PrepareBoth();
        return true;
    case kPrepareReplace:
        SetCurrentLayerPreserveTransparency();
        SetCustomBrushColorMode(GetCurrentTool(), 0);
        return true;
    }
    return true;
}

// "custom" followed by 21 numbers in the same word: the colour matrix of the custom mode, its flag set by a 21st
// number of 0.
void SelectCustomMatrix(const cWString& keyword) {
    ParseCommandNumbers(cWString(keyword.Text() + 6), 21);
    float matrix[20];
    for (int32_t i = 0; i < 20; ++i) {
        matrix[i] = float(Real(i));
    }
    SetCustomMatrix(matrix, Int(20) == 0 ? 1 : 0);
    SelectDrawingMode(kDrawingModeCustom);
}

// cv_setdrawmode [index | keyword]: answers the mode as it was, then changes it.
void CvSetDrawMode(cCommandContext& context, const cWString& arguments) {
    AppendCommandResult(context, GetCurrentDrawingModeName());
    if (arguments.IsEmpty()) {
        return;
    }
    if (arguments[0] >= u'0' && arguments[0] <= u'9') {
        SelectDrawingMode(GetDrawingModeCodeByIndex(nWideText::ReadLong(arguments.Text())));
        return;
    }
    cWString keyword;
    ExtractQuotedWord(arguments, keyword);
    cTool* tool = GetCurrentTool();
    const int32_t kind = GetToolKindNumber(tool);
    if (kind == kToolKindCustomBrush && keyword.EqualsNoCase(cWString(u"color"))) {
        SetCustomBrushColorMode(tool, 0);
    }
    if (SelectListedMode(keyword)) {
        return;
    }
    if (kind == kToolKindCustomBrush || kind == kToolKindFloodFill) {
        const cAIMenuItem* before = GetCurrentDrawingModeList();
        if (kind == kToolKindCustomBrush) {
            SetCustomBrushColorMode(tool, 1);
        } else {
            DisableFillMap(tool, 1);
        }
        if (GetCurrentDrawingModeList() != before && SelectListedMode(keyword)) {
            return;
        }
    }
    if (nWideText::CompareNoCase(keyword.Text(), u"custom", 6) == 0) {
        SelectCustomMatrix(keyword);
        return;
    }
    for (const cModeKeyword& row : kModeKeywords) {
        if (!KeywordMatches(row, keyword)) {
            continue;
        }
        if (!Prepare(row.preparation)) {
            AppendCommandResult(context, u"ERROR");
            return;
        }
        SelectDrawingMode(row.mode);
        return;
    }
    if (tool != nullptr) {
        tool->SetDrawingModeByName(keyword);
    }
}

void CvGetDrawMode(cCommandContext& context, const cWString& /*arguments*/) {
    AppendCommandResult(context, GetCurrentDrawingModeName());
}

// cv_pixelmatrix m1 .. m20 flag: every pixel of the current image through the colour matrix (on the premultiplied
// values when the 21st number is 0), stencil and stroke options respected, saved as one undo step.
void CvPixelMatrix(cCommandContext& /*context*/, const cWString& arguments) {
    if (!CanPaint()) {
        return;
    }
    ToolContextChanged(kContextGeneral);
    ParseCommandNumbers(arguments, 21);
    float matrix[20];
    for (int32_t i = 0; i < 20; ++i) {
        matrix[i] = float(Real(i));
    }
    const int32_t premultiplied = Int(20) == 0 ? 1 : 0;
    cPaintContext& paint = GetMainPaintContext();
    cRGBABlock* target = GetCurrentImage();
    if (target == nullptr) {
        return;
    }
    const cRGBABlock* source = paint.backupImage != nullptr ? paint.backupImage : target;
    ApplyPixelMatrix(*source, *target, matrix, premultiplied);
    RestoreStencilProtectedPixels();
    if (paint.hasStrokeOptions != 0) {
        ApplyStrokeOptions(paint.GetSpanContext(), 0, 0, target->Width(), target->Height(), paint.strokeOptions);
    }
    AddMainDirtyRect(0, 0, target->Width(), target->Height());
    SaveCurrentImageForUndo();
    ToolContextChanged(kContextGeneral);
    GetCurrentProject()->UpdateAll();
}

struct cDrawingCommand {
    const char* name;
    tCommandHandler handler;
};

constexpr cDrawingCommand kDrawingCommands[] = {
    {"cv_writepixel", CvWritePixel},
    {"cv_dot", CvDot},
    {"cv_zdot", CvZDot},
    {"cv_fastline", CvFastLine},
    {"cv_line", CvLine},
    {"cv_zline", CvZLine},
    {"cv_zspline", CvZSpline},
    {"cv_rect", CvRect},
    {"cv_circle", CvCircle},
    {"cv_ellipse", CvEllipse},
    {"cv_setdrawmode", CvSetDrawMode},
    {"cv_getdrawmode", CvGetDrawMode},
    {"cv_pixelmatrix", CvPixelMatrix},
};

} // namespace

void InstallDrawingCommands() {
    for (const cDrawingCommand& command : kDrawingCommands) {
        SetCommandHandler(command.name, command.handler);
    }
}
