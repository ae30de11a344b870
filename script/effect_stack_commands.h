#pragma once
// The script commands that drive the effect-stack panel's stack: loading and saving it from files, clearing it,
// applying it to layers and frames, running a stored stack once on the current image and switching its preview.
// With the panel not shown they do nothing.
#include "script/command_dispatcher.h"

void CvStackLoad(cCommandContext& context, const cWString& arguments);
void CvStackSave(cCommandContext& context, const cWString& arguments);
void CvStackClear(cCommandContext& context, const cWString& arguments);
void CvStackApply(cCommandContext& context, const cWString& arguments);
void CvStackExecute(cCommandContext& context, const cWString& arguments);
void CvStackPreview(cCommandContext& context, const cWString& arguments);

// The target and frames choice of cv_stackapply's scope words ("CurrentLayer" 0, "CurrentGroup" 1, "AllLayers" 2;
// "CurrentFrame" 0, "AllFrames" 1; compared ignoring case, later words override earlier ones, others ignored).
void ReadStackApplyScope(const cWString& arguments, int32_t& target, int32_t& frames);
