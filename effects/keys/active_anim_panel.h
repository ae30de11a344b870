#pragma once
// The active animation panel: the one key list that follows the current image of the current clip and whose keys
// the timeline's key lane shows and edits. Exactly one list, or none, is active at a time. Whoever installs a list
// (the effect-stack panel, the global filters panel) owns it and its hooks; this module owns nothing. User-interface
// thread only.
#include <cstdint>
#include <functional>

class cKeyList;

namespace nAnimPanels {
class cAnimPanel;
}

namespace nKeyAnim {

using tTimeHook = std::function<void(double)>;
using tMapTimeHook = std::function<double(double)>;
using tRefreshHook = std::function<void()>;

// Clears the four hooks and makes the list active; a list is moved to the current frame of the current clip. The
// timeline is asked to rebuild its key lane.
void SetActiveAnimPanel(cKeyList* list);
// Makes the list active with the installer's hooks (an empty hook is skipped); the list's time is left as it is.
void SetActiveAnimPanelWithHooks(cKeyList* list, tTimeHook notifyHook, tTimeHook afterGoToHook,
                                 tMapTimeHook mapTimeHook, tRefreshHook refreshHook);
cKeyList* GetActiveAnimPanel();
// The current image changed: the list (or the notify hook) follows the time; only counted while suspended or
// without a list.
void NotifyActiveAnimPanel(double time);
// Shows the frame the time maps to on the current layer of the current clip; the time actually shown.
double GoToActiveAnimTime(double time);
// Keys were edited: the refresh hook runs with notifications held.
void RefreshActiveAnimPanel();
// Brackets work that changes many images: the first begin opens a batch of the list, the last end closes it and
// delivers one notification for the current frame when any arrived meanwhile. The new depth.
int32_t SuspendActiveAnimPanel(bool begin);
// The list is being destroyed: when it is the active one, no list is active afterwards.
void ForgetKeyList(const cKeyList* list);

// The timeline's view of the active list (tracks numbered from 1 in list order), or null without a list.
nAnimPanels::cAnimPanel* ActiveKeyListPanel();

} // namespace nKeyAnim
