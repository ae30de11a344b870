#pragma once
// The script commands over the current clip's guidelines.
#include "script/command_dispatcher.h"

// cv_guidelineadd <kind name> [key value]...: "0" when a guideline was made and put at the top of the current clip's
// list, "-1" when the words make none, "-2" without a current clip.
void CvGuidelineAdd(cCommandContext& context, const cWString& arguments);
