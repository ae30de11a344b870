#include "mainwindow/brush_commands.h"

#include <cmath>

#include "foundation/wide_string.h"
#include "foundation/wide_string_list.h"
#include "mainwindow/internal/command_words.h"
#include "panels/tool/shape_settings_panel.h"
#include "platform/wide_text.h"
#include "script/command_dispatcher.h"
#include "script/command_table.h"
#include "tools/framework/healing.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/script_arguments.h"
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

void RunToolScriptArgs(cCommandContext& context, const cWString& arguments) {
    cTool* tool = GetCurrentTool();
    cWString answer;
    if (tool != nullptr && tool->ParseScriptArgs != nullptr) {
        tool->ParseScriptArgs(tool, arguments, answer);
    }
    AppendCommandResult(context, answer);
}

// The switch to the kind; false when the layer refuses it or the kind makes no tool (its settings must not reach the
// tool that stays current).
bool SelectKind(int32_t kind) {
    return SelectToolKind(kind) && GetToolKindNumber(GetCurrentTool()) == kind;
}

void SelectBrushCommand(int32_t kind, cCommandContext& context, const cWString& arguments) {
    const cNotedMode mode = NoteDrawingMode();
    cWString text = arguments;
    const bool ownMode = TakeToolModeWord(text);
    if (!SelectKind(kind)) {
        AppendCommandResult(context, u"ERROR");
        return;
    }
    if (!ownMode) {
        RestoreDrawingMode(mode);
    }
    GetMainPaintContext().FlushDirtyRect();
    RunToolScriptArgs(context, text);
}

// The command that makes the brush of the kind current.
template <int32_t kKind> void CvBrush(cCommandContext& context, const cWString& arguments) {
    SelectBrushCommand(kKind, context, arguments);
}

// The power as the settings text "power %f" (the brush's power key takes its integer part), or for the custom brush
// as "opacity %f".
void SelectWithPower(int32_t kind, cCommandContext& context, const cWString& arguments) {
    const cNotedMode mode = NoteDrawingMode();
    cWString text = arguments;
    // Only the airbrush's power command lets the brush keep its own mode; the mechanical pencil's reads its number
    // as the coordinate commands do and always takes the mode over.
    bool ownMode = false;
    double power = 0.0;
    if (kind == kToolKindMechanicalPencil) {
        ParseCommandNumbers(text, 1);
        power = std::isfinite(CommandRealArgs[0]) ? CommandRealArgs[0] : 0.0;
    } else {
        ownMode = TakeToolModeWord(text);
        power = nWideText::ReadDouble(text.Text());
    }
    if (!SelectKind(kind)) {
        AppendCommandResult(context, u"ERROR");
        return;
    }
    RunToolScriptArgs(context, cWString::Format(kind == kToolKindCustomBrush ? u"opacity %f" : u"power %f", power));
    if (!ownMode) {
        RestoreDrawingMode(mode);
    }
}

// The command that makes the brush of the kind current and sets its power.
template <int32_t kKind> void CvPower(cCommandContext& context, const cWString& arguments) {
    SelectWithPower(kKind, context, arguments);
}

// The words with "power" (any case) renamed to the text brush's "opacity" and "opacity" to its "opacity2", joined
// by single blanks.
cWString TextBrushWords(const cWString& arguments) {
    cWStringList words;
    SplitArguments(words, arguments);
    cWString text;
    for (int32_t i = 0; i < words.Count(); ++i) {
        if (i > 0) {
            text += u' ';
        }
        if (words[i].EqualsNoCase(u"power")) {
            text += u"opacity";
        } else if (words[i].EqualsNoCase(u"opacity")) {
            text += u"opacity2";
        } else {
            text += words[i];
        }
    }
    return text;
}

// cv_texttool2 words: the text brush with the script's names of its two opacities; the answer speaks them back in the
// same names, every word followed by a blank.
void CvTextTool2(cCommandContext& context, const cWString& arguments) {
    cWString text = TextBrushWords(arguments);
    const cNotedMode mode = NoteDrawingMode();
    if (!SelectKind(kToolKindTextTool)) {
        AppendCommandResult(context, u"ERROR");
        return;
    }
    if (!TakeToolModeWord(text)) {
        RestoreDrawingMode(mode);
    }
    GetMainPaintContext().FlushDirtyRect();
    cTool* tool = GetCurrentTool();
    cWString out;
    if (tool->ParseScriptArgs != nullptr) {
        tool->ParseScriptArgs(tool, text, out);
    }
    cWStringList words;
    SplitArguments(words, out);
    cWString answer;
    for (int32_t i = 0; i < words.Count(); ++i) {
        if (words[i] == u"opacity") {
            answer += u"power";
        } else if (words[i] == u"opacity2") {
            answer += u"opacity";
        } else {
            answer += words[i];
        }
        answer += u' ';
    }
    AppendCommandResult(context, answer);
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
        // Words that begin with a digit read as finite numbers; huge ones are held.
        double x = nWideText::ReadDouble(words[1].Text());
        double y = nWideText::ReadDouble(words[2].Text());
        if (HoldCommandCoordinate(x) && HoldCommandCoordinate(y)) {
            SetHealingSourcePoint(int32_t(x), int32_t(y));
        }
    }
    ToolContextChanged(kContextGeneral);
    RefreshHealingSource();
}

struct cBrushCommand {
    const char* name;
    tCommandHandler handler;
};

// Every brush command with its other names, in the order they are installed.
constexpr cBrushCommand kBrushCommands[] = {
    {"cv_healingsource", CvHealingSource},
    {"cv_airbrush", CvBrush<kToolKindAirbrush>},
    {"cv_airpen", CvBrush<kToolKindAirbrush>},
    {"cv_airpower", CvPower<kToolKindAirbrush>},
    {"cv_eraserbrush", CvBrush<kToolKindEraser>},
    {"cv_eraser", CvBrush<kToolKindEraser>},
    {"cv_wetbrush", CvBrush<kToolKindWetBrush>},
    {"cv_wet", CvBrush<kToolKindWetBrush>},
    {"cv_pencil", CvBrush<kToolKindPencil>},
    {"cv_chalk", CvBrush<kToolKindPencil>},
    {"cv_propelling", CvBrush<kToolKindMechanicalPencil>},
    {"cv_point", CvBrush<kToolKindMechanicalPencil>},
    {"cv_pointpower", CvPower<kToolKindMechanicalPencil>},
    {"cv_specialbrush", CvBrush<kToolKindSpecialBrush>},
    {"cv_special", CvBrush<kToolKindSpecialBrush>},
    {"cv_warpbrush", CvBrush<kToolKindSpecialBrush>},
    {"cv_warp", CvBrush<kToolKindSpecialBrush>},
    {"cv_penbrush", CvBrush<kToolKindPen>},
    {"cv_pen", CvBrush<kToolKindPen>},
    {"cv_inkpen", CvBrush<kToolKindPen>},
    {"cv_oilbrush", CvBrush<kToolKindOilBrush>},
    {"cv_oil", CvBrush<kToolKindOilBrush>},
    {"cv_speedfilleraser", CvBrush<kToolKindScribblesEraser>},
    {"cv_speedfillbrush", CvBrush<kToolKindScribblesPen>},
    {"cv_texttool", CvBrush<kToolKindTextTool>},
    {"cv_texttool2", CvTextTool2},
    {"cv_brushpower", CvPower<kToolKindCustomBrush>},
};

} // namespace

void InstallBrushCommands() {
    for (const cBrushCommand& command : kBrushCommands) {
        SetCommandHandler(command.name, command.handler);
    }
}
