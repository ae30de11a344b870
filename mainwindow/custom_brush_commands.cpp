#include "mainwindow/custom_brush_commands.h"

#include <cmath>
#include <new>

#include "document/custom_brush.h"
#include "foundation/wide_string.h"
#include "image/draw_on_image.h"
#include "image/rgba_block.h"
#include "mainwindow/internal/command_words.h"
#include "script/command_dispatcher.h"
#include "script/command_table.h"
#include "tools/custom_brush/custom_brush_mode.h"
#include "tools/custom_brush/custom_brush_tool.h"
#include "tools/framework/drawing_modes.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_neighbours.h"
#include "tools/framework/tool_registry.h"
#include "tools/framework/tool_switching.h"

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kPi = 3.14159265358979323846;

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

// cv_brushrestore / cv_restorebrush ["toolmode"] settings: the settings text to the custom brush tool.
void CvBrushRestore(cCommandContext& context, const cWString& arguments) {
    SwitchAndSend(context, arguments, [](cWString text) {
        text.TrimLeft();
        return text;
    });
}

// cv_brushstretch ["toolmode"] width height.
void CvBrushStretch(cCommandContext& context, const cWString& arguments) {
    SwitchAndSend(context, arguments, [](const cWString& text) {
        ParseCommandNumbers(text, 2);
        return cWString::Format(u"width %d height %d", CommandIntArgs[0], CommandIntArgs[1]);
    });
}

// The direction of (dx, dy) in 0 to 2 pi; straight up or down for dx = 0.
double DirectionAngle(double dx, double dy) {
    if (dx == 0.0) {
        return dy >= 0.0 ? kPi / 2.0 : 3.0 * kPi / 2.0;
    }
    const double angle = std::atan2(dy, dx);
    return angle < 0.0 ? angle + 2.0 * kPi : angle;
}

// cv_brushrotate ["toolmode"] dx dy: the brush turned to the direction, in degrees.
void CvBrushRotate(cCommandContext& context, const cWString& arguments) {
    SwitchAndSend(context, arguments, [](const cWString& text) {
        ParseCommandNumbers(text, 2);
        return cWString::Format(u"rotate %f", DirectionAngle(CommandRealArgs[0], CommandRealArgs[1]) * kDegreesPerRadian);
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
    {"cv_brushrestore", CvBrushRestore}, {"cv_restorebrush", CvBrushRestore}, {"cv_brushstretch", CvBrushStretch},
    {"cv_brushrotate", CvBrushRotate},   {"cv_systextbrush", CvSysTextBrush}, {"cv_smoothedge", CvSmoothEdge},
    {"cv_handle", CvHandle},
};

} // namespace

void InstallCustomBrushCommands() {
    for (const cCustomBrushCommand& command : kCustomBrushCommands) {
        SetCommandHandler(command.name, command.handler);
    }
}
