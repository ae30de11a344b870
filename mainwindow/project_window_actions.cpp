#include "mainwindow/project_window_actions.h"

#include <cstdint>
#include <cstring>

#include "mainwindow/action_table.h"
#include "mainwindow/display_options.h"
#include "projectwindow/project_window_controls.h"
#include "projectwindow/view_gesture.h"
#include "timeline/timeline_notes.h"

namespace {

void RunControlAction(const char* name) {
    // The animator disk's switch is no row of the action table: the display options flip the user's bit of the
    // project windows' rotation disk flags.
    if (std::strcmp(name, "ToggleAnimatorDisk") == 0) {
        SwitchAnimatorDisk();
        return;
    }
    RunActionList(name);
}

bool IsDisplayOptionOn(int32_t item) {
    const cDisplayOptions& options = GetDisplayOptions();
    switch (item) {
    case 50:
        return options.showSelection != 0;
    case 92:
        return options.showCamera;
    case 93:
        return options.followCamera;
    case 100:
        return GetTimelineNotes().GetDisplayProject();
    default:
        return false;
    }
}

} // namespace

void ConnectProjectWindowControls() {
    cProjectWindowControlHooks hooks;
    hooks.runAction = RunControlAction;
    hooks.isDisplayOptionOn = IsDisplayOptionOn;
    SetProjectWindowControlHooks(hooks);
}
