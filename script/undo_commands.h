#pragma once
// The script commands over the current clip's undo history: undo, redo, undo groups, recording the current image,
// and repeating the current tool's last action.
#include <cstdint>

#include "script/command_dispatcher.h"

void CvUndo(cCommandContext& context, const cWString& arguments);
void CvRedo(cCommandContext& context, const cWString& arguments);
void CvUndoOpenStack(cCommandContext& context, const cWString& arguments);
void CvUndoCloseStack(cCommandContext& context, const cWString& arguments);
void CvUpdateUndo(cCommandContext& context, const cWString& arguments);
void CvReapply(cCommandContext& context, const cWString& arguments);

// The name an undo group gets when a script gives none (localised text 10085035).
inline constexpr uint32_t kTextScriptUndoGroup = 10085035;

// The tool framework's re-apply of the current tool's last action. It is installed by the tool framework and
// returns false when there is no current tool; the tool decides itself whether it needs an editable image.
// Without it there is no current tool and cv_reapply does nothing.
typedef bool (*tReapplyCurrentTool)();
void SetReapplyCurrentToolHook(tReapplyCurrentTool hook);
