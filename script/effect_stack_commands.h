#pragma once
// The script commands that drive the effect-stack panel's stack: loading and saving it from files and from the shared
// bin of saved stacks, clearing it, applying it to layers and frames, running a stored stack once on the current image
// and switching its preview. With the panel not shown they do nothing, but cv_stackloadbin, which still answers.
// File and item names are the whole argument text (a name wholly between double quotes loses them), so they may hold
// blanks.
#include "script/command_dispatcher.h"

void CvStackLoad(cCommandContext& context, const cWString& arguments);
void CvStackSave(cCommandContext& context, const cWString& arguments);
void CvStackClear(cCommandContext& context, const cWString& arguments);
void CvStackApply(cCommandContext& context, const cWString& arguments);
void CvStackExecute(cCommandContext& context, const cWString& arguments);
void CvStackPreview(cCommandContext& context, const cWString& arguments);
// cv_stacksavebin (item name): the panel's stack becomes a new item of the shared bin.
void CvStackSaveBin(cCommandContext& context, const cWString& arguments);
// cv_stackloadbin (item name, letter case ignored): the item becomes the stack of the shown panel, previewing (a panel
// not shown keeps its stack); answers "1" when the item was found, else "0".
void CvStackLoadBin(cCommandContext& context, const cWString& arguments);
// cv_stackexecutebin (item name): cv_stackexecute with the bin's item as the stored stack; answers "1" when the item
// was found, else "0" (the panel's own stack runs then).
void CvStackExecuteBin(cCommandContext& context, const cWString& arguments);
// cv_stackloadtobin: no effect.
void CvStackLoadToBin(cCommandContext& context, const cWString& arguments);
// cv_stackaddtobin (file or folder): the filter stored in the file, or in every file below the folder, becomes an
// item of its class's bin, named by its path below the folder without the extension ("Blurs/soft"; a single file by
// its own name). Files that name no registered filter class are skipped.
void CvStackAddToBin(cCommandContext& context, const cWString& arguments);

// The target and frames choice of cv_stackapply's scope words ("CurrentLayer" 0, "CurrentGroup" 1, "AllLayers" 2;
// "CurrentFrame" 0, "AllFrames" 1; compared ignoring case, later words override earlier ones, others ignored).
void ReadStackApplyScope(const cWString& arguments, int32_t& target, int32_t& frames);
