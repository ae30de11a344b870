#pragma once
// Placement of requesters that is not a member of one: the screen as the toolkit sees it, levels, keeping maximised
// requesters fitted to their monitors, and the record of the layout save and load events. Edge snapping
// (SnapRequesterX/Y) is in gui/gadget_press.h beside the drags that use it.
#include <cstdint>

#include "foundation/wide_string.h"

class cAIRequester;
class cConfigFileInterface;

// Event codes the configuration manager broadcasts: panels save (140) or load (141) their layout from the file and
// section of a cAILayoutEvent.
inline constexpr uint32_t kLayoutSaveEvent = 140;
inline constexpr uint32_t kLayoutLoadEvent = 141;

struct cAILayoutEvent {
    cConfigFileInterface* file = nullptr;
    cWString section;
};

// The clock (seconds) and the pause (milliseconds) of animated moves (cAIRequester::AnimateMove); null for the
// system's monotonic clock and sleep. Tests give a clock that the pause advances.
void SetAnimationClock(double (*now)(), void (*pause)(int32_t milliseconds));

// The drawable width of the display (0 without one).
int32_t GetScreenWidth();
// 0, 0 and the drawable size, at least 320 x 240. Each output may be null.
void GetScreenArea(int32_t* x, int32_t* y, int32_t* width, int32_t* height);
// Sets the level and re-sorts the window list when the requester is valid.
void SetRequesterLevel(cAIRequester* requester, int32_t level);
// The current top level of the project windows: 1000 while the preference "PanelToFront" is on, else 0.
int32_t GetProjectWindowLevel();
// Offers every maximised requester of the window list the area of the monitor under its centre (event 105 when it
// differs from its frame). 0 while the program quits, else 1.
int32_t FitMaximisedRequesters();
