#include "script/guideline_commands.h"

#include <vector>

#include "document/multi_project.h"
#include "document/neighbours.h"
#include "foundation/wide_string_list.h"
#include "guidelines/guidelines.h"
#include "tools/framework/script_arguments.h"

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
    AppendCommandResult(context, list->ScriptAdd(words) == 0 ? u"0" : u"-1");
}
