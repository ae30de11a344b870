#include "mainwindow/project_window_actions.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "mainwindow/display_options.h"
#include "projectwindow/project_window_controls.h"
#include "projectwindow/view_gesture.h"
#include "timeline/timeline_notes.h"

namespace {

// The display options menu of the project windows and the navigator runs the main window's switches: each choice
// flips its option, and the item's tick shows the option afterwards.
TEST(ProjectWindowActions, DisplayOptionChoicesFlipTheMainWindowsSwitches) {
    const cDisplayOptions saved = GetDisplayOptions();
    const int32_t savedFlags = GetRotationDiskFlags();
    ConnectProjectWindowControls();
    cDisplayOptions& options = GetDisplayOptions();
    struct cCase {
        int32_t item;
        bool (*value)(const cDisplayOptions& options);
    };
    const cCase cases[] = {
        {50, [](const cDisplayOptions& o) { return o.showSelection != 0; }},
        {92, [](const cDisplayOptions& o) { return o.showCamera; }},
        {93, [](const cDisplayOptions& o) { return o.followCamera; }},
        {90, [](const cDisplayOptions&) { return IsAnimatorDiskShown(); }},
    };
    for (const cCase& c : cases) {
        for (int32_t round = 0; round < 2; ++round) {
            const bool before = c.value(options);
            EXPECT_TRUE(RunDisplayOption(c.item));
            EXPECT_EQ(c.value(options), !before) << c.item;
            EXPECT_EQ(IsDisplayOptionTicked(c.item, nullptr), !before) << c.item;
        }
    }
    // The disk's switch flips the user's bit of the rotation disk flags and leaves the gesture's bit alone; a gesture
    // that clears every flag switches the option off with them.
    SetRotationDiskFlags(kRotationDiskShown | kRotationDiskGesture);
    EXPECT_TRUE(IsAnimatorDiskShown());
    EXPECT_TRUE(RunDisplayOption(90));
    EXPECT_EQ(GetRotationDiskFlags(), kRotationDiskGesture);
    EXPECT_FALSE(IsDisplayOptionTicked(90, nullptr) && IsAnimatorDiskShown());
    EXPECT_TRUE(RunDisplayOption(90));
    EXPECT_EQ(GetRotationDiskFlags(), kRotationDiskShown | kRotationDiskGesture);
    SetRotationDiskFlags(0);
    EXPECT_FALSE(IsAnimatorDiskShown());
    ResetProjectWindowControlHooks();
    SetRotationDiskFlags(savedFlags);
    options = saved;
}

// The notes item of the project window's menu is ticked while the timeline notes are shown on the canvas.
TEST(ProjectWindowActions, TheNotesItemShowsWhetherTheNotesAreOnTheCanvas) {
    ConnectProjectWindowControls();
    cTimelineNotes& notes = GetTimelineNotes();
    const bool saved = notes.GetDisplayProject();
    for (const bool on : {true, false}) {
        notes.SetDisplayProject(on);
        EXPECT_EQ(IsDisplayOptionTicked(100, nullptr), on);
    }
    notes.SetDisplayProject(saved);
    ResetProjectWindowControlHooks();
}

} // namespace
