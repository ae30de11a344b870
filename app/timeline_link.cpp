#include "app/timeline_link.h"

#include "app/color_groups_window.h"
#include "app/main_settings.h"
#include "gui/modal_loop.h"
#include "mainwindow/action_table.h"
#include "panels/clip_panel.h"
#include "timeline/timeline_audio.h"
#include "timeline/timeline_layers.h"
#include "timeline/timeline_menus.h"
#include "timeline/timeline_strip.h"

namespace {

// The timeline's popup menus: colour groups with their swatches, the colour groups window and the action table.
class cTimelineMenuLinks : public nTimelineMenus::cTimelineMenuHooks {
public:
    void FillColorGroupMenu(const cLayerColorGroups& groups, cAIMenu& menu, int32_t current, int32_t firstId) override {
        FillMenu(groups, menu, current, firstId, false, kColorGroupFirstItemName);
    }
    void OpenColorGroupsPanel(cLayerColorGroups& groups) override { ::OpenColorGroupsPanel(groups); }
    void RunAction(const char* name) override { RunActionList(name); }
};

cTimelineMenuLinks gMenuLinks;

// The master row's peaks are built a second of the mix at a time while the program is idle.
void BuildAudioPeaksWhenIdle(void*) {
    BuildTimelineAudioPeaksStep();
}
const cCallbackFunctor kAudioPeaksIdle{&BuildAudioPeaksWhenIdle, nullptr, nullptr};

} // namespace

void InstallTimelineLinks() {
    SetTimelineDnDImagePopupQuery([] { return GetMainSettings().timelineDnDImagePopup; });
    nTimelineMenus::InstallHooks(&gMenuLinks);
    // A pan in a strip scrolls the whole timeline through the clip panel.
    SetTimelineScrollHook([](int32_t dx, int32_t dy) { GetClipPanel().Scroll(dx, dy); });
    // An Alt+right drag in the sound strip zooms the whole timeline about the frame under the pointer.
    SetTimelineZoomHook([](double frame, int32_t dx) { GetClipPanel().Zoom(frame, double(dx)); });
    RemoveIdleCallback(kAudioPeaksIdle);
    AddIdleCallback(kAudioPeaksIdle, true);
}
