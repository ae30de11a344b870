#include "mainwindow/tool_setting_commands.h"

#include "document/layer.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "foundation/wide_string.h"
#include "foundation/wide_string_list.h"
#include "image/filter_modes.h"
#include "panels/tool/connection_settings.h"
#include "platform/wide_text.h"
#include "script/command_dispatcher.h"
#include "script/command_table.h"
#include "tools/custom_brush/custom_brush_tool.h"
#include "tools/framework/drawing_modes.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/script_arguments.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_registry.h"
#include "tools/framework/tool_switching.h"

namespace {

// The drawing mode that paints through the custom colour matrix.
constexpr int32_t kCustomDrawingMode = 40;
// Brush tools have kind numbers below this one.
constexpr int32_t kFirstNonBrushKind = 1000;

bool StartsWith(const cWString& word, const char16_t* prefix, size_t count) {
    return nWideText::CompareNoCase(word.Text(), prefix, count) == 0;
}

void AnswerBackup(cCommandContext& context, cTool* tool) {
    cWString answer;
    if (tool->ParseScriptArgs != nullptr) {
        tool->ParseScriptArgs(tool, cWString(u"backup"), answer);
    }
    AppendCommandResult(context, answer);
}

// cv_getactivetool ["force"]: the current brush's settings; with "force" those of any current tool. After a script's
// own canvas tool the brush comes back first.
void CvGetActiveTool(cCommandContext& context, const cWString& arguments) {
    if (nWideText::CompareNoCase(arguments.Text(), u"force", 5) != 0) {
        RequireBrushTool();
        cTool* tool = GetCurrentTool();
        if (tool != nullptr && GetToolKindNumber(tool) < kFirstNonBrushKind) {
            AnswerBackup(context, tool);
        } else {
            AppendCommandResult(context, u"cv_nop");
        }
        return;
    }
    cTool* tool = GetCurrentTool();
    if (tool != nullptr) {
        AnswerBackup(context, tool);
    } else {
        AppendCommandResult(context, u"cv_nop");
    }
}

// cv_brushinfo: width, height, centre x and y, images, 0, 0 of the custom brush; all seven 0 without a custom brush
// tool.
void CvBrushInfo(cCommandContext& context, const cWString& arguments) {
    (void)arguments;
    int32_t width = 0;
    int32_t height = 0;
    int32_t x = 0;
    int32_t y = 0;
    // A custom brush tool not made yet is not made by the question.
    bool made = false;
    for (int32_t i = 0; i < GetToolKindCount(); ++i) {
        const cToolKind* kind = GetToolKindAt(i);
        made = made || (kind->number == kToolKindCustomBrush && kind->current != nullptr);
    }
    const int32_t images = made ? GetCustomBrushInfo(width, height, x, y) : 0;
    if (images == 0) {
        width = height = x = y = 0;
    }
    AppendCommandResult(context, cWString::Format(u"%d %d %d %d %d 0 0", width, height, x, y, images));
}

// cv_preserve words: answers the current layer's preserve transparency as it was, then sets it from the words.
void CvPreserve(cCommandContext& context, const cWString& arguments) {
    cMultiProject* clip = GetCurrentProject();
    cLayer* layer = clip != nullptr ? clip->mCurrentLayer : nullptr;
    const bool present = layer != nullptr && layer->IsPreserveTransparency();
    AppendCommandResult(context, present ? u"Alpha On" : u"Alpha Off");
    enum eValue { kOff, kOn, kToggle };
    bool pending = false;
    eValue value = kOff;
    cWStringList words;
    SplitArguments(words, arguments);
    for (int32_t i = 0; i < words.Count(); ++i) {
        const cWString& word = words[i];
        if (StartsWith(word, u"alpha", 5)) {
            pending = true;
        } else if (StartsWith(word, u"red", 3) || StartsWith(word, u"green", 4) || StartsWith(word, u"blue", 4)) {
            pending = false;
        } else if (StartsWith(word, u"on", 2) || StartsWith(word, u"1", 1)) {
            pending = true;
            value = kOn;
        } else if (StartsWith(word, u"off", 3) || StartsWith(word, u"0", 1) || StartsWith(word, u"none", 4)) {
            pending = true;
            value = kOff;
        } else if (StartsWith(word, u"toggle", 6) || StartsWith(word, u"-1", 2)) {
            pending = true;
            value = kToggle;
        }
    }
    if (!pending || layer == nullptr) {
        return;
    }
    const bool after = value == kToggle ? !present : value == kOn;
    if (after == present) {
        return;
    }
    ToolContextChanged(kContextBefore + kContextDisplayMode);
    layer->SetPreserveTransparency(after);
    ToolContextChanged(kContextDisplayMode);
    RefreshCurrentImage(true);
    RefreshLayerPanel(false);
}

// cv_custommode m1 .. m20 flag: the custom drawing mode's matrix by rows; a flag of 0 makes it work on premultiplied
// values. The current tool then paints through it.
void CvCustomMode(cCommandContext& context, const cWString& arguments) {
    (void)context;
    ParseCommandNumbers(arguments, 21);
    float matrix[20];
    for (int32_t i = 0; i < 20; ++i) {
        matrix[i] = float(CommandRealArgs[i]);
    }
    SetCustomMatrix(matrix, CommandIntArgs[20] == 0 ? 1 : 0);
    SelectDrawingMode(kCustomDrawingMode);
}

// cv_connexionsettings words: "fade", "orientation" and "direction" (on their first four letters) each answer their
// value and take the following word as the new one; other words are skipped one by one.
void CvConnexionSettings(cCommandContext& context, const cWString& arguments) {
    cConnectionSettings& settings = GetConnectionSettings();
    cWStringList words;
    SplitArguments(words, arguments);
    cWString answer;
    for (int32_t i = 0; i < words.Count(); ++i) {
        const cWString& word = words[i];
        const bool follows = i + 1 < words.Count();
        if (StartsWith(word, u"fade", 4)) {
            answer += cWString::Format(u"fade %f ", settings.Fade);
            if (follows) {
                settings.Fade = nWideText::ReadDouble(words[++i].Text());
            }
        } else if (StartsWith(word, u"orientation", 4)) {
            answer += cWString::Format(u"orientation %d ", settings.Orientation);
            if (follows) {
                settings.Orientation = words[++i].ToInt();
            }
        } else if (StartsWith(word, u"direction", 4)) {
            answer += cWString::Format(u"direction %d ", settings.Direction);
            if (follows) {
                settings.Direction = words[++i].ToInt();
            }
        }
    }
    AppendCommandResult(context, answer);
}

struct cSettingCommand {
    const char* name;
    tCommandHandler handler;
};

constexpr cSettingCommand kSettingCommands[] = {
    {"cv_getactivetool", CvGetActiveTool},
    {"cv_brushinfo", CvBrushInfo},
    {"cv_preserve", CvPreserve},
    {"cv_custommode", CvCustomMode},
    {"cv_connexionsettings", CvConnexionSettings},
};

} // namespace

void InstallToolSettingCommands() {
    for (const cSettingCommand& command : kSettingCommands) {
        SetCommandHandler(command.name, command.handler);
    }
}
