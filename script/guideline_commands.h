#pragma once
// The script commands over the current clip's guidelines. Each splits its argument text into words (a word in double
// quotes may hold blanks) and answers with the texts below; the failures are only named by these answers.
#include "script/command_dispatcher.h"

// cv_guidelineadd <kind name> [key value]...: "0" when a guideline was made and put at the top of the current clip's
// list, "-1" when the words make none, "-2" without a current clip.
void CvGuidelineAdd(cCommandContext& context, const cWString& arguments);
// cv_guidelinemodify <index> [key value]...: the parameters before the change; "-2" on failure, "-1" without a clip.
void CvGuidelineModify(cCommandContext& context, const cWString& arguments);
// cv_guidelineremove <index|all|kind>: nothing; "-2" on failure, "-1" without a clip.
void CvGuidelineRemove(cCommandContext& context, const cWString& arguments);
// cv_guidelineenum <n> [kind]: the list index, "none" when there is none; "-2" on failure, "-1" without a clip.
void CvGuidelineEnum(cCommandContext& context, const cWString& arguments);
// cv_guidelinename <index> [new name]: the name before the change; "ERROR" on failure or without a clip.
void CvGuidelineName(cCommandContext& context, const cWString& arguments);
// cv_guidelinevisible, cv_guidelinesnap <global|all|kind|index> [value], cv_guidelinecollapse <all|kind|index>
// [value]: "1" or "0", the flag before the change, when one guideline or the global switch is addressed, nothing for
// a group; "-2" on failure, "-1" without a clip.
void CvGuidelineVisible(cCommandContext& context, const cWString& arguments);
void CvGuidelineSnap(cCommandContext& context, const cWString& arguments);
void CvGuidelineCollapse(cCommandContext& context, const cWString& arguments);
// cv_guidelinemarge <all|kind|index> [marge]: the marge of the guideline addressed, nothing for a group.
void CvGuidelineMarge(cCommandContext& context, const cWString& arguments);
// cv_guidelinecolor <index> | <all|kind|index> red green blue alpha: "r g b opacity" when reading, nothing when
// setting; "-2" on failure, "-1" without a clip.
void CvGuidelineColor(cCommandContext& context, const cWString& arguments);
// cv_guidelineassist [-1|none|previous [kind]|next [kind]|index]: the index of the assist guideline (after the change
// for previous and next, before it otherwise), -1 for none; "-3" on failure, "-2" without a clip.
void CvGuidelineAssist(cCommandContext& context, const cWString& arguments);
