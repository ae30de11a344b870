#include "script/guideline_commands.h"

#include <vector>

#include "document/multi_project.h"
#include "document/neighbours.h"
#include "foundation/wide_string_list.h"
#include "guidelines/guidelines.h"
#include "tools/framework/script_arguments.h"
#include "tools/shapes/callback_tool.h"

void CvGuidelineAdd(cCommandContext& context, const cWString& arguments) {
    cGuidelines* list = GetCurrentGuidelines();
    if (list == nullptr) {
        AppendCommandResult(context, u"-2");
        return;
    }
    cWStringList split;
    SplitArguments(split, arguments);
    std::vector<cWString> words;
    for (int32_t i = 0; i < split.Count(); ++i)
        words.push_back(split[i]);
    const int32_t made = list->ScriptAdd(words);
    // A guideline being placed on the canvas gives way to the one the script made.
    if (made == 0 && GetCallbackToolData() != nullptr)
        EndCallbackTool();
    AppendCommandResult(context, made == 0 ? u"0" : u"-1");
}
