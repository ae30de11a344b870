#include "mainwindow/area_fill_commands.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "document/multi_project.h"
#include "foundation/wide_string.h"
#include "mainwindow/internal/command_words.h"
#include "platform/wide_text.h"
#include "script/command_dispatcher.h"
#include "script/command_table.h"
#include "shell/input_queue.h"
#include "tools/fill/fill_compositing.h"
#include "tools/framework/drawing_modes.h"
#include "tools/framework/opacity_map.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_registry.h"
#include "tools/framework/tool_switching.h"
#include "tools/shapes/area_polygon.h"

namespace {

constexpr int32_t kAreaEraseMode = 6;
// The Dab flag of the fill tool's single flood.
constexpr int32_t kAreaFloodDab = 2;

// The current layer takes paint: not locked, not an exposure sheet or video layer, its colour group not locked.
bool AreaLayerTakesPaint() {
    const cMultiProject* clip = GetCurrentProject();
    return clip != nullptr && clip->IsCurrentLayerUnlocked();
}

double AreaReal(int32_t index) {
    return CommandRealArgs[index];
}

int32_t AreaInt(int32_t index) {
    return CommandIntArgs[index];
}

cPenEvent AreaEventAt(double x, double y, uint32_t buttons) {
    cPenEvent event;
    event.x = x;
    event.y = y;
    event.buttons = buttons;
    return event;
}

// The drawing mode of the tool current before a command switches to the fill tool, which the fill then takes over;
// a "toolmode" word in front of the arguments (taken off them) keeps the fill tool's own mode instead.
struct cRememberedMode {
    bool remembered = false;
    int32_t mode = 0;

    // Selects the remembered mode on the current tool, when there is one.
    void Apply() const {
        if (remembered) {
            SelectDrawingMode(mode);
        }
    }
};

cRememberedMode RememberMode(cWString* arguments) {
    cRememberedMode memory;
    if (const cTool* tool = GetCurrentTool(); tool != nullptr) {
        memory.remembered = true;
        memory.mode = int32_t(tool->drawingMode);
    }
    if (arguments != nullptr && TakeToolModeWord(*arguments)) {
        memory.remembered = false;
    }
    return memory;
}

// The fill tool made current in the remembered mode; the main paint context's tool, null when there is none.
cTool* UseFillTool(const cRememberedMode& memory) {
    RequireFloodFillTool();
    memory.Apply();
    return GetMainPaintContext().tool;
}

cTool* UseFillOrSelectionTool(const cRememberedMode& memory) {
    RequireFillOrSelectionTool();
    memory.Apply();
    return GetMainPaintContext().tool;
}

// The text to the current tool's script arguments; what they answer (the settings' previous values) is the answer.
void PassToCurrentTool(cCommandContext& command, const cWString& text) {
    cWString answer;
    if (cTool* tool = GetCurrentTool(); tool != nullptr) {
        tool->ParseScriptArgs(tool, text, answer);
    }
    AppendCommandResult(command, answer);
}

// The fill's erase: the drawing mode 6 for the fill, the remembered mode back after it (with "toolmode" the fill
// tool keeps the erase).
class cAreaErase {
public:
    cAreaErase(bool erase, const cRememberedMode& memory) : mErase(erase), mMemory(memory) {
        if (mErase) {
            SelectDrawingMode(kAreaEraseMode);
        }
    }
    ~cAreaErase() {
        if (mErase) {
            mMemory.Apply();
        }
    }
    cAreaErase(const cAreaErase&) = delete;
    cAreaErase& operator=(const cAreaErase&) = delete;

private:
    bool mErase;
    cRememberedMode mMemory;
};

// The polygon filled as one stroke of the tool, with the gradient from (x0, y0) to (x1, y1).
void FillAreaPolygon(cTool* tool, cAreaPolygon* polygon, const cPenEvent& first, double x0, double y0, double x1,
                     double y1, int32_t flags) {
    cPaintContext& context = GetMainPaintContext();
    tool->BeginStroke(&context, first, 0);
    tool->FillPolygon(&context, polygon->Points(), x0, y0, x1, y1, flags);
    context.FlushDirtyRect();
    tool->EndStroke(&context, first, 0);
}

// The tool's filled ellipse as one stroke.
void FillAreaEllipse(cTool* tool, double centreX, double centreY, double radiusX, double radiusY,
                     const cPenEvent& first) {
    cPaintContext& context = GetMainPaintContext();
    tool->BeginStroke(&context, first, 0);
    tool->EllipseOutline(&context, centreX, centreY, radiusX, radiusY, 0.0, first);
    context.FlushDirtyRect();
    tool->EndStroke(&context, first, 0);
}

// cv_fill ["toolmode"] x y gradientx gradienty second: a flood from the seed; a gradient point other than (0, 0)
// sets the gradient vector from it across half the clip, otherwise the last one stays.
void CvFill(cCommandContext& command, const cWString& arguments) {
    if (!AreaLayerTakesPaint()) {
        return;
    }
    cWString text = arguments;
    const cRememberedMode memory = RememberMode(&text);
    if (!ParseCommandCoordinates(command, text, 7)) {
        return;
    }
    const cMultiProject* clip = GetCurrentProject();
    const uint32_t buttons = AreaInt(4) != 0 ? 2 : 1;
    const double gradientX = AreaReal(2);
    const double gradientY = AreaReal(3);
    const cPenEvent seed = AreaEventAt(AreaReal(0), AreaReal(1), buttons);
    const cPenEvent start = AreaEventAt(gradientX, gradientY, buttons);
    const cPenEvent end = AreaEventAt(clip->mWidth * 0.5 + gradientX, clip->mHeight * 0.5 + gradientY, 0);
    cTool* tool = UseFillTool(memory);
    if (tool == nullptr) {
        return;
    }
    if (gradientX != 0.0 || gradientY != 0.0) {
        SetFillVector(start, end);
    }
    cPaintContext& context = GetMainPaintContext();
    tool->BeginStroke(&context, seed, 0);
    tool->Dab(&context, seed, kAreaFloodDab);
    context.FlushDirtyRect();
    tool->EndStroke(&context, seed, 0);
    context.FlushDirtyRect();
}

// cv_arearect ["toolmode"] x1 y1 x2 y2 gradientdx gradientdy erase: the rectangle becomes the area polygon and is
// filled; a gradient offset runs the gradient from the second corner to the centre less the offset.
void CvAreaRect(cCommandContext& command, const cWString& arguments) {
    if (!AreaLayerTakesPaint()) {
        return;
    }
    cWString text = arguments;
    const cRememberedMode memory = RememberMode(&text);
    cTool* tool = UseFillTool(memory);
    if (!ParseCommandCoordinates(command, text, 7) || tool == nullptr) {
        return;
    }
    const double minX = std::min(AreaReal(0), AreaReal(2));
    const double maxX = std::max(AreaReal(0), AreaReal(2));
    const double minY = std::min(AreaReal(1), AreaReal(3));
    const double maxY = std::max(AreaReal(1), AreaReal(3));
    cAreaPolygon* polygon = RenewAreaPolygon();
    if (polygon == nullptr) {
        return;
    }
    cAreaPolygon::AddPoint(polygon, minX, minY);
    cAreaPolygon::AddPoint(polygon, maxX, minY);
    cAreaPolygon::AddPoint(polygon, maxX, maxY);
    cAreaPolygon::AddPoint(polygon, minX, maxY);
    const double centreX = (minX + maxX) / 2.0;
    const double centreY = (minY + maxY) / 2.0;
    cPenEvent first;
    cPenEvent second;
    GetFillVector(first, second);
    double x0 = first.x, y0 = first.y, x1 = second.x, y1 = second.y;
    if (AreaReal(4) != 0.0 || AreaReal(5) != 0.0) {
        x0 = AreaReal(2);
        y0 = AreaReal(3);
        x1 = centreX - AreaReal(4);
        y1 = centreY - AreaReal(5);
    }
    const cAreaErase erase(AreaInt(6) != 0, memory);
    FillAreaPolygon(tool, polygon, first, x0, y0, x1, y1, 0);
}

// The filled ellipse of cv_areacircle and cv_areaellipse: a gradient point other than (0, 0) sets the gradient
// vector from it, `reach` further along both axes. The tool's ellipse is axis-aligned; the area polygon left behind
// is the ellipse turned by the angle.
struct cAreaEllipse {
    double centreX, centreY;
    double fillRadiusX, fillRadiusY;       // as the tool gets them
    double polygonRadiusX, polygonRadiusY; // as the area polygon gets them
    double angle;
    double gradientX, gradientY;
    double reach;
    bool erase;
};

void FillEllipseArea(const cAreaEllipse& ellipse, const cRememberedMode& memory, cTool* tool) {
    cPenEvent first;
    cPenEvent second;
    GetFillVector(first, second);
    if (ellipse.gradientX != 0.0 || ellipse.gradientY != 0.0) {
        first.x = ellipse.gradientX;
        first.y = ellipse.gradientY;
        second.x = ellipse.gradientX + ellipse.reach;
        second.y = ellipse.gradientY + ellipse.reach;
        SetFillVector(first, second);
    }
    const cAreaErase erase(ellipse.erase, memory);
    FillAreaEllipse(tool, ellipse.centreX, ellipse.centreY, ellipse.fillRadiusX, ellipse.fillRadiusY, first);
    cAreaPolygon::AddEllipse(RenewAreaPolygon(), ellipse.centreX, ellipse.centreY, ellipse.polygonRadiusX,
                             ellipse.polygonRadiusY, ellipse.angle);
}

// cv_areacircle ["toolmode"] x y radius gradientx gradienty erase: round on the screen, so the vertical radius
// follows the clip's pixel aspect.
void CvAreaCircle(cCommandContext& command, const cWString& arguments) {
    if (!AreaLayerTakesPaint()) {
        return;
    }
    cWString text = arguments;
    const cRememberedMode memory = RememberMode(&text);
    cTool* tool = UseFillTool(memory);
    if (!ParseCommandCoordinates(command, text, 6) || tool == nullptr) {
        return;
    }
    const double radius = std::fabs(AreaReal(2));
    const double radiusY = radius / GetCurrentProject()->mPixelAspect;
    const double distance = std::hypot(AreaReal(3) - AreaReal(0), AreaReal(4) - AreaReal(1));
    FillEllipseArea({AreaReal(0), AreaReal(1), radius, radiusY, radius, radiusY, 0.0, AreaReal(3), AreaReal(4),
                     radius + distance, AreaInt(5) != 0},
                    memory, tool);
}

// cv_areaellipse ["toolmode"] x y radiusx radiusy gradientx gradienty erase angle: the angle (degrees) turns only the
// area polygon left behind.
void CvAreaEllipse(cCommandContext& command, const cWString& arguments) {
    if (!AreaLayerTakesPaint()) {
        return;
    }
    cWString text = arguments;
    const cRememberedMode memory = RememberMode(&text);
    cTool* tool = UseFillTool(memory);
    if (!ParseCommandCoordinates(command, text, 8) || tool == nullptr) {
        return;
    }
    const double radiusX = AreaReal(2);
    const double radiusY = AreaReal(3);
    FillEllipseArea({AreaReal(0), AreaReal(1), radiusX, radiusY, std::fabs(radiusX), std::fabs(radiusY),
                     AreaReal(7) * std::numbers::pi * (1.0 / 180.0), AreaReal(4), AreaReal(5),
                     std::max(radiusX, radiusY), AreaInt(6) != 0},
                    memory, tool);
}

// cv_areainit ["toolmode"] settings: a new empty area polygon; the settings go to the fill (or selection) tool, whose
// answer is the command's.
void CvAreaInit(cCommandContext& command, const cWString& arguments) {
    cWString text = arguments;
    const cRememberedMode memory = RememberMode(&text);
    UseFillOrSelectionTool(memory);
    RenewAreaPolygon();
    PassToCurrentTool(command, text);
}

// cv_areamove x y: one more point of the area polygon, made first when there is none.
void CvAreaMove(cCommandContext& command, const cWString& arguments) {
    if (!ParseCommandCoordinates(command, arguments, 2)) {
        return;
    }
    cAreaPolygon::AddPoint(RequireAreaPolygon(), AreaReal(0), AreaReal(1));
}

// cv_areadraw startx starty flag endx endy: the area polygon filled by the fill tool in the mode of the tool used
// before; a gradient start other than (0, 0) runs the gradient to the end given, or to the centre less the start.
void CvAreaDraw(cCommandContext& command, const cWString& arguments) {
    if (!AreaLayerTakesPaint()) {
        return;
    }
    cTool* tool = UseFillOrSelectionTool(RememberMode(nullptr));
    cAreaPolygon* polygon = GetAreaPolygon();
    double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;
    if (tool == nullptr || !cAreaPolygon::GetBounds(polygon, minX, minY, maxX, maxY)) {
        return;
    }
    if (!ParseCommandCoordinates(command, arguments, 5)) {
        return;
    }
    const double centreX = (minX + maxX) / 2.0;
    const double centreY = (minY + maxY) / 2.0;
    cPenEvent first;
    cPenEvent second;
    GetFillVector(first, second);
    double x0 = first.x, y0 = first.y, x1 = second.x, y1 = second.y;
    const bool given = std::any_of(CommandRealArgs, CommandRealArgs + 5, [](double value) { return value != 0.0; });
    if (given) {
        x0 = AreaReal(0);
        y0 = AreaReal(1);
        x1 = AreaReal(3);
        y1 = AreaReal(4);
        if (x1 == 0.0 && y1 == 0.0) {
            x1 = centreX - AreaReal(0);
            y1 = centreY - AreaReal(1);
        }
    }
    // Only the fill tool fills an area; the selection tool takes the settings of cv_areainit but paints nothing.
    if (GetToolKindNumber(tool) != kToolKindFloodFill) {
        return;
    }
    FillAreaPolygon(tool, polygon, first, x0, y0, x1, y1, AreaInt(2));
}

// cv_areagradientvector startx starty endx endy: answers the gradient vector as it was, then sets it.
void CvAreaGradientVector(cCommandContext& command, const cWString& arguments) {
    if (!ParseCommandCoordinates(command, arguments, 4)) {
        return;
    }
    cPenEvent start;
    cPenEvent end;
    GetFillVector(start, end);
    AppendCommandResult(command, cWString::Format(u"%f %f %f %f", start.x, start.y, end.x, end.y));
    start.x = AreaReal(0);
    start.y = AreaReal(1);
    end.x = AreaReal(2);
    end.y = AreaReal(3);
    SetFillVector(start, end);
}

// The fill tool's settings commands: the fill tool made current (in the remembered mode), then the fixed setting.
void SetFillToolSetting(cCommandContext& command, const cWString& arguments, const char16_t* setting) {
    cWString text = arguments;
    UseFillTool(RememberMode(&text));
    PassToCurrentTool(command, cWString(setting));
}

void CvDensityOn(cCommandContext& command, const cWString& arguments) {
    SetFillToolSetting(command, arguments, u"map_opacity 1");
}

void CvDensityOff(cCommandContext& command, const cWString& arguments) {
    SetFillToolSetting(command, arguments, u"map_opacity 0");
}

void CvRangeOn(cCommandContext& command, const cWString& arguments) {
    SetFillToolSetting(command, arguments, u"map_fill on");
}

void CvRangeOff(cCommandContext& command, const cWString& arguments) {
    SetFillToolSetting(command, arguments, u"map_fill off");
}

void CvRangeCircle(cCommandContext& command, const cWString& arguments) {
    SetFillToolSetting(command, arguments, u"map_gradient circle");
}

void CvRangeLinear(cCommandContext& command, const cWString& arguments) {
    SetFillToolSetting(command, arguments, u"map_gradient linear");
}

// cv_wrapx / cv_wrapy ["toolmode"] flag: the brush map wraps along the axis, or not.
void SetFillWrap(cCommandContext& command, const cWString& arguments, bool yAxis) {
    cWString text = arguments;
    UseFillTool(RememberMode(&text));
    ParseCommandNumbers(text, 1);
    const bool wrap = AreaInt(0) != 0;
    const char16_t* setting =
        yAxis ? (wrap ? u"map_ybrush wrap" : u"map_ybrush off") : (wrap ? u"map_xbrush wrap" : u"map_xbrush off");
    PassToCurrentTool(command, cWString(setting));
}

void CvWrapX(cCommandContext& command, const cWString& arguments) {
    SetFillWrap(command, arguments, false);
}

void CvWrapY(cCommandContext& command, const cWString& arguments) {
    SetFillWrap(command, arguments, true);
}

// The density mode words, tried in this order on the beginning of the argument, and what each sends.
struct cDensityModeWord {
    const char16_t* word;
    const char16_t* value;
};
constexpr cDensityModeWord kDensityModeWords[] = {
    {u"Clear", u"off"}, {u"None", u"off"},      {u"ON", u"on"},     {u"Max", u"max"},
    {u"Part", u"part"}, {u"Center", u"center"}, {u"Vect", u"vect"},
};

// cv_densitymodex / cv_densitymodey word: the axis's density mode to the current tool, whichever it is; an unknown
// word answers an empty text and changes nothing.
void SetDensityMode(cCommandContext& command, const cWString& arguments, bool yAxis) {
    for (const cDensityModeWord& row : kDensityModeWords) {
        const int32_t length = int32_t(std::char_traits<char16_t>::length(row.word));
        if (nWideText::CompareNoCase(arguments.Text(), row.word, length) == 0) {
            PassToCurrentTool(command,
                              cWString::Format(u"%ls %ls", yAxis ? u"map_yopacity" : u"map_xopacity", row.value));
            return;
        }
    }
    AppendCommandResult(command, u"");
}

void CvDensityModeX(cCommandContext& command, const cWString& arguments) {
    SetDensityMode(command, arguments, false);
}

void CvDensityModeY(cCommandContext& command, const cWString& arguments) {
    SetDensityMode(command, arguments, true);
}

// cv_densitylinex / cv_densityliney x1 y1 x2 y2 (0..255): a straight piece of the density curve.
void SetDensityPiece(const cWString& arguments, bool yAxis, bool oneStep) {
    ParseCommandNumbers(arguments, oneStep ? 2 : 4);
    constexpr double kScale = 1.0 / 255.0;
    double x1 = AreaReal(0), y1 = AreaReal(1), x2 = AreaReal(2), y2 = AreaReal(3);
    if (oneStep) {
        x2 = x1 + 1.0;
        y2 = y1 + 1.0;
    }
    if (yAxis) {
        SetOpacityMapYSegment(x1 * kScale, y1 * kScale, x2 * kScale, y2 * kScale);
    } else {
        SetOpacityMapXSegment(x1 * kScale, y1 * kScale, x2 * kScale, y2 * kScale);
    }
}

void CvDensityLineX(cCommandContext& /*command*/, const cWString& arguments) {
    SetDensityPiece(arguments, false, false);
}

void CvDensityLineY(cCommandContext& /*command*/, const cWString& arguments) {
    SetDensityPiece(arguments, true, false);
}

// cv_densityx / cv_densityy x y: the one-step piece from (x, y) to (x + 1, y + 1).
void CvDensityX(cCommandContext& /*command*/, const cWString& arguments) {
    SetDensityPiece(arguments, false, true);
}

void CvDensityY(cCommandContext& /*command*/, const cWString& arguments) {
    SetDensityPiece(arguments, true, true);
}

struct cAreaFillCommand {
    const char* name;
    tCommandHandler handler;
};

constexpr cAreaFillCommand kAreaFillCommands[] = {
    {"cv_fill", CvFill},
    {"cv_areagradientvector", CvAreaGradientVector},
    {"cv_areainit", CvAreaInit},
    {"cv_initarea", CvAreaInit},
    {"cv_areamove", CvAreaMove},
    {"cv_areadraw", CvAreaDraw},
    {"cv_areacircle", CvAreaCircle},
    {"cv_circlefill", CvAreaCircle},
    {"cv_areaellipse", CvAreaEllipse},
    {"cv_ellipsefill", CvAreaEllipse},
    {"cv_arearect", CvAreaRect},
    {"cv_rectfill", CvAreaRect},
    {"cv_densityon", CvDensityOn},
    {"cv_densityoff", CvDensityOff},
    {"cv_densitymodex", CvDensityModeX},
    {"cv_densitymodey", CvDensityModeY},
    {"cv_densitylinex", CvDensityLineX},
    {"cv_densityliney", CvDensityLineY},
    {"cv_densityx", CvDensityX},
    {"cv_densityy", CvDensityY},
    {"cv_rangeon", CvRangeOn},
    {"cv_rangeoff", CvRangeOff},
    {"cv_rangec", CvRangeCircle},
    {"cv_rangev", CvRangeLinear},
    {"cv_wrapx", CvWrapX},
    {"cv_wrapy", CvWrapY},
};

} // namespace

void InstallAreaFillCommands() {
    for (const cAreaFillCommand& command : kAreaFillCommands) {
        SetCommandHandler(command.name, command.handler);
    }
}
