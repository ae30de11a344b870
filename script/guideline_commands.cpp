#include "script/guideline_commands.h"

#include <vector>

#include "document/multi_project.h"
#include "document/neighbours.h"
#include "foundation/wide_string_list.h"
#include "guidelines/guidelines.h"
#include "tools/framework/script_arguments.h"
#include "tools/shapes/callback_tool.h"

namespace {

std::vector<cWString> GuidelineWords(const cWString& arguments) {
    cWStringList split;
    SplitArguments(split, arguments);
    std::vector<cWString> words;
    for (int32_t i = 0; i < split.Count(); ++i)
        words.push_back(split[i]);
    return words;
}

// A placing or editing run on the canvas gives way to a script that changes the list.
void EndGuidelineTool() {
    if (GetCallbackToolData() != nullptr)
        EndCallbackTool();
}

// The flag commands: the flag when one was read, nothing for a group.
template <typename tOperation>
void FlagCommand(cCommandContext& context, const cWString& arguments, tOperation operation) {
    cGuidelines* list = GetCurrentGuidelines();
    if (list == nullptr) {
        AppendCommandResult(context, u"-1");
        return;
    }
    int32_t value = -1;
    if ((list->*operation)(GuidelineWords(arguments), value) != 0) {
        AppendCommandResult(context, u"-2");
        return;
    }
    if (value != -1)
        AppendCommandResult(context, cWString::Format(u"%d", value));
}

} // namespace

void CvGuidelineAdd(cCommandContext& context, const cWString& arguments) {
    cGuidelines* list = GetCurrentGuidelines();
    if (list == nullptr) {
        AppendCommandResult(context, u"-2");
        return;
    }
    const std::vector<cWString> words = GuidelineWords(arguments);
    const int32_t made = list->ScriptAdd(words);
    // A guideline being placed on the canvas gives way to the one the script made.
    if (made == 0)
        EndGuidelineTool();
    AppendCommandResult(context, made == 0 ? u"0" : u"-1");
}

void CvGuidelineModify(cCommandContext& context, const cWString& arguments) {
    cGuidelines* list = GetCurrentGuidelines();
    if (list == nullptr) {
        AppendCommandResult(context, u"-1");
        return;
    }
    cWString text;
    if (list->ScriptModify(GuidelineWords(arguments), text) != 0) {
        AppendCommandResult(context, u"-2");
        return;
    }
    AppendCommandResult(context, text);
}

void CvGuidelineRemove(cCommandContext& context, const cWString& arguments) {
    cGuidelines* list = GetCurrentGuidelines();
    if (list == nullptr) {
        AppendCommandResult(context, u"-1");
        return;
    }
    EndGuidelineTool();
    if (list->ScriptRemove(GuidelineWords(arguments)) != 0)
        AppendCommandResult(context, u"-2");
}

void CvGuidelineEnum(cCommandContext& context, const cWString& arguments) {
    cGuidelines* list = GetCurrentGuidelines();
    if (list == nullptr) {
        AppendCommandResult(context, u"-1");
        return;
    }
    int32_t index = -1;
    if (list->ScriptEnum(GuidelineWords(arguments), index) != 0) {
        AppendCommandResult(context, u"-2");
        return;
    }
    AppendCommandResult(context, index < 0 ? cWString(u"none") : cWString::Format(u"%d", index));
}

void CvGuidelineName(cCommandContext& context, const cWString& arguments) {
    cGuidelines* list = GetCurrentGuidelines();
    cWString name;
    if (list == nullptr || list->ScriptName(GuidelineWords(arguments), name) != 0) {
        AppendCommandResult(context, u"ERROR");
        return;
    }
    AppendCommandResult(context, name);
}

void CvGuidelineVisible(cCommandContext& context, const cWString& arguments) {
    FlagCommand(context, arguments, &cGuidelines::ScriptVisible);
}

void CvGuidelineSnap(cCommandContext& context, const cWString& arguments) {
    FlagCommand(context, arguments, &cGuidelines::ScriptSnap);
}

void CvGuidelineCollapse(cCommandContext& context, const cWString& arguments) {
    FlagCommand(context, arguments, &cGuidelines::ScriptCollapse);
}

void CvGuidelineMarge(cCommandContext& context, const cWString& arguments) {
    FlagCommand(context, arguments, &cGuidelines::ScriptMarge);
}

void CvGuidelineColor(cCommandContext& context, const cWString& arguments) {
    cGuidelines* list = GetCurrentGuidelines();
    if (list == nullptr) {
        AppendCommandResult(context, u"-1");
        return;
    }
    const std::vector<cWString> words = GuidelineWords(arguments);
    uint32_t color = 0;
    int32_t opacity = -1;
    if (list->ScriptColor(words, color, opacity) != 0) {
        AppendCommandResult(context, u"-2");
        return;
    }
    // Read with the index alone; setting answers nothing.
    if (words.size() == 1)
        AppendCommandResult(context, cWString::Format(u"%d %d %d %d", int32_t((color >> 16) & 0xff),
                                                      int32_t((color >> 8) & 0xff), int32_t(color & 0xff), opacity));
}

void CvGuidelineAssist(cCommandContext& context, const cWString& arguments) {
    cGuidelines* list = GetCurrentGuidelines();
    if (list == nullptr) {
        AppendCommandResult(context, u"-2");
        return;
    }
    int32_t index = -1;
    if (list->ScriptAssist(GuidelineWords(arguments), index) != 0) {
        AppendCommandResult(context, u"-3");
        return;
    }
    AppendCommandResult(context, cWString::Format(u"%d", index));
}
