/*
 * Connects the script command to the selection actions: the handler runs the operation of each
 * pair whose key is "action", in the order given, and then reports the state that the last one
 * left.
 */
#include "mainwindow/selection_commands.h"

#include "foundation/wide_string_list.h"
#include "script/command_table.h"
#include "tools/framework/script_arguments.h"
#include "tools/framework/selection_mask.h"
#include "tools/selection/selection_mask_actions.h"

namespace {

void CvSelectionMask(cCommandContext& context, const cWString& arguments) {
    // The selection is made on first use, so that the answer speaks of the clip's own.
    GetSelectionMask();
    cWStringList words;
    SplitArguments(words, arguments);
    // The bound drops a last key without a value: "clear action" has one pair, whose key is
    // "clear", so nothing runs. In "size action action clear" the second pair clears.
    for (int32_t i = 0; i + 1 < words.Count(); i += 2) {
        if (!words[i].EqualsNoCase(cWString(u"action"))) {
            continue;
        }
        const cWString& operation = words[i + 1];
        if (operation.EqualsNoCase(cWString(u"clear"))) {
            ClearSelectionMask();
        } else if (operation.EqualsNoCase(cWString(u"invert"))) {
            InvertSelectionMask();
        } else if (operation.EqualsNoCase(cWString(u"copy2layer"))) {
            CopySelectionToLayer();
        } else if (operation.EqualsNoCase(cWString(u"cut2layer"))) {
            CutSelectionToLayer();
        } else if (operation.EqualsNoCase(cWString(u"copy2brush"))) {
            CopySelectionToBrush();
        } else if (operation.EqualsNoCase(cWString(u"cut2brush"))) {
            CutSelectionToBrush();
        }
    }
    AppendCommandResult(context, IsSelectionMaskEmpty() ? u"empty" : u"");
}

} // namespace

void InstallSelectionCommands() {
    SetCommandHandler("cv_selectionmask", CvSelectionMask);
}
