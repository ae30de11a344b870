#include "script/undo_commands.h"

#include "document/image_change.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/undo.h"
#include "foundation/user_interaction.h"

namespace {

tReapplyCurrentTool gReapplyCurrentTool = nullptr;

// The group name a script gave, or the default one.
cWString GroupName(const cWString& arguments) {
    if (!arguments.IsEmpty())
        return arguments;
    return nBase::nUserInteraction::LocalizedText(kTextScriptUndoGroup);
}

void AppendFlag(cCommandContext& context, bool flag) {
    AppendCommandResult(context, flag ? u"1" : u"0");
}

} // namespace

void CvUndo(cCommandContext& context, const cWString& /*arguments*/) {
    // An empty history is refused by the history itself, with the warning beep and its info-bar text.
    AppendFlag(context, UndoLastChange() != 0);
}

void CvRedo(cCommandContext& context, const cWString& arguments) {
    const cWString name = GroupName(arguments);
    while (EndUndoGroup(name) != 0) {
    }
    AppendFlag(context, RedoLastChange() != 0);
}

void CvUndoOpenStack(cCommandContext& /*context*/, const cWString& /*arguments*/) {
    BeginUndoGroup();
}

void CvUndoCloseStack(cCommandContext& /*context*/, const cWString& arguments) {
    EndUndoGroup(GroupName(arguments)); // nothing when no group is open
}

void CvUpdateUndo(cCommandContext& /*context*/, const cWString& /*arguments*/) {
    cMultiProject* clip = GetCurrentProject();
    if (!clip || !clip->IsCurrentImageEditable())
        return;
    nTools::Hooks().ToolContextChanged(0);
    // The paint context's dirty area of one pixel at the origin: a record is made even when nothing was painted.
    MarkDirtyTiles(0, 0, 0, 0);
    cMultiProject::SaveImageForUndo(clip);
}

void CvReapply(cCommandContext& context, const cWString& /*arguments*/) {
    cUndoHistory* history = GetCurrentUndoHistory();
    const int32_t before = history ? history->GetChangeCounter() : 0;
    if (gReapplyCurrentTool)
        gReapplyCurrentTool();
    // The history is asked again: the tool's action may have made another clip current.
    history = GetCurrentUndoHistory();
    const int32_t after = history ? history->GetChangeCounter() : 0;
    AppendFlag(context, before != after);
}

void SetReapplyCurrentToolHook(tReapplyCurrentTool hook) {
    gReapplyCurrentTool = hook;
}
