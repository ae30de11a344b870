#include "mainwindow/brush_commands.h"

#include "foundation/wide_string.h"
#include "platform/wide_text.h"
#include "script/command_dispatcher.h"
#include "script/command_table.h"
#include "tools/framework/healing.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_registry.h"

namespace {

// The drawing mode of the tool current before the switch, which the brush takes over; none without a current tool.
struct cNotedMode {
    bool noted;
    uint32_t code;
};

cNotedMode NoteDrawingMode() {
    const cTool* tool = GetCurrentTool();
    return tool != nullptr ? cNotedMode{true, tool->drawingMode} : cNotedMode{false, 0};
}

void RestoreDrawingMode(const cNotedMode& mode) {
    if (mode.noted) {
        nToolKindHooks::Hooks().SetDrawingMode(mode.code);
    }
}

// Removes a leading "toolmode" (its eight letters in any case) and tells whether there was one.
bool TakeToolModeWord(cWString& text) {
    if (nWideText::CompareNoCase(text.Text(), u"toolmode", 8) != 0) {
        return false;
    }
    text.Remove(0, 8);
    return true;
}

void RunToolScriptArgs(cCommandContext& context, const cWString& arguments) {
    cTool* tool = GetCurrentTool();
    cWString answer;
    if (tool != nullptr && tool->ParseScriptArgs != nullptr) {
        tool->ParseScriptArgs(tool, arguments, answer);
    }
    AppendCommandResult(context, answer);
}

void SelectBrushCommand(int32_t kind, cCommandContext& context, const cWString& arguments) {
    const cNotedMode mode = NoteDrawingMode();
    cWString text = arguments;
    const bool ownMode = TakeToolModeWord(text);
    if (!SelectToolKind(kind)) {
        AppendCommandResult(context, u"ERROR");
        return;
    }
    if (!ownMode) {
        RestoreDrawingMode(mode);
    }
    GetMainPaintContext().FlushDirtyRect();
    RunToolScriptArgs(context, text);
}

void CvAirbrush(cCommandContext& context, const cWString& arguments) {
    SelectBrushCommand(kToolKindAirbrush, context, arguments);
}

void CvEraser(cCommandContext& context, const cWString& arguments) {
    SelectBrushCommand(kToolKindEraser, context, arguments);
}

void CvWetBrush(cCommandContext& context, const cWString& arguments) {
    SelectBrushCommand(kToolKindWetBrush, context, arguments);
}

void CvPencil(cCommandContext& context, const cWString& arguments) {
    SelectBrushCommand(kToolKindPencil, context, arguments);
}

void CvPropelling(cCommandContext& context, const cWString& arguments) {
    SelectBrushCommand(kToolKindMechanicalPencil, context, arguments);
}

void CvPen(cCommandContext& context, const cWString& arguments) {
    SelectBrushCommand(kToolKindPen, context, arguments);
}

void CvOilBrush(cCommandContext& context, const cWString& arguments) {
    SelectBrushCommand(kToolKindOilBrush, context, arguments);
}

// The power as the settings text "power %f": the brush's power key takes its integer part.
void SelectWithPower(int32_t kind, cCommandContext& context, const cWString& arguments) {
    const cNotedMode mode = NoteDrawingMode();
    cWString text = arguments;
    const bool ownMode = TakeToolModeWord(text);
    const double power = nWideText::ReadDouble(text.Text());
    if (!SelectToolKind(kind)) {
        AppendCommandResult(context, u"ERROR");
        return;
    }
    RunToolScriptArgs(context, cWString::Format(u"power %f", power));
    if (!ownMode) {
        RestoreDrawingMode(mode);
    }
}

void CvAirPower(cCommandContext& context, const cWString& arguments) {
    SelectWithPower(kToolKindAirbrush, context, arguments);
}

void CvPointPower(cCommandContext& context, const cWString& arguments) {
    SelectWithPower(kToolKindMechanicalPencil, context, arguments);
}

void CvSpecialBrush(cCommandContext& context, const cWString& arguments) {
    SelectBrushCommand(kToolKindSpecialBrush, context, arguments);
}

// cv_healingsource [mode [x y]]: answers the source mode's name and the offset as they were, then takes the mode
// (one of the six names, whole, any case) and, when both begin with a digit, the source point.
void CvHealingSource(cCommandContext& context, const cWString& arguments) {
    static constexpr const char16_t* kModes[] = {u"current", u"before", u"after", u"display", u"paper", u"spare"};
    const int32_t mode = GetHealingSource();
    AppendCommandResult(context, cWString::Format(u"%ls %d %d", kModes[mode >= 1 && mode <= 5 ? mode : 0],
                                                  GetHealingOffsetX(), GetHealingOffsetY()));
    cWString words[3];
    int32_t count = 0;
    const char16_t* text = arguments.Text();
    while (*text != 0) {
        while (*text == u' ' || *text == u'\t') {
            ++text;
        }
        const char16_t* start = text;
        while (*text != 0 && *text != u' ' && *text != u'\t') {
            ++text;
        }
        if (text != start && count < 3) {
            words[count] = cWString(start, int32_t(text - start));
        }
        count += text != start ? 1 : 0;
    }
    if (count == 0) {
        return;
    }
    for (int32_t i = 0; i < 6; ++i) {
        if (nWideText::CompareNoCase(words[0].Text(), kModes[i]) == 0) {
            SetHealingSource(i);
        }
    }
    auto digit = [](const cWString& word) {
        return word.Length() > 0 && word.Text()[0] >= u'0' && word.Text()[0] <= u'9';
    };
    if (count > 2 && digit(words[1]) && digit(words[2])) {
        SetHealingSourcePoint(int32_t(nWideText::ReadDouble(words[1].Text())),
                              int32_t(nWideText::ReadDouble(words[2].Text())));
    }
    ToolContextChanged(kContextGeneral);
}

} // namespace

void InstallBrushCommands() {
    SetCommandHandler("cv_healingsource", CvHealingSource);
    SetCommandHandler("cv_airbrush", CvAirbrush);
    SetCommandHandler("cv_airpen", CvAirbrush);
    SetCommandHandler("cv_airpower", CvAirPower);
    SetCommandHandler("cv_eraserbrush", CvEraser);
    SetCommandHandler("cv_eraser", CvEraser);
    SetCommandHandler("cv_wetbrush", CvWetBrush);
    SetCommandHandler("cv_wet", CvWetBrush);
    SetCommandHandler("cv_pencil", CvPencil);
    SetCommandHandler("cv_chalk", CvPencil);
    SetCommandHandler("cv_propelling", CvPropelling);
    SetCommandHandler("cv_point", CvPropelling);
    SetCommandHandler("cv_pointpower", CvPointPower);
    SetCommandHandler("cv_specialbrush", CvSpecialBrush);
    SetCommandHandler("cv_special", CvSpecialBrush);
    SetCommandHandler("cv_warpbrush", CvSpecialBrush);
    SetCommandHandler("cv_warp", CvSpecialBrush);
    SetCommandHandler("cv_penbrush", CvPen);
    SetCommandHandler("cv_pen", CvPen);
    SetCommandHandler("cv_inkpen", CvPen);
    SetCommandHandler("cv_oilbrush", CvOilBrush);
    SetCommandHandler("cv_oil", CvOilBrush);
}
