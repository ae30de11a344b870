#include "app/main_menu_hooks.h"

#include <gtest/gtest.h>

#include "gui/internal/screen_test_support.h"
#include "mainwindow/main_menu_contents.h"
#include "panels/undo_panel.h"

namespace {

class ProgramMenuHooks : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        SetMainClientSize(mRecord, 1000, 600);
        OpenMainMenu();
    }
    void TearDown() override {
        DeleteUndoPanel();
        CloseMainMenu();
        InstallMainMenuHooks(nullptr);
        cRequesterScreenTest::TearDown();
    }
};

} // namespace

// The Window menu ticks the undo panel's entry while the panel is open.
TEST_F(ProgramMenuHooks, UndoPanelEntryIsTickedWhileThePanelIsOpen) {
    EXPECT_FALSE(MainMenuHooks().IsPanelOpen("ToggleUndoPanel"));
    ShowUndoPanel();
    EXPECT_TRUE(MainMenuHooks().IsPanelOpen("ToggleUndoPanel"));
    EXPECT_FALSE(MainMenuHooks().IsPanelOpen("ToggleNavigatorPanel"));
    CloseUndoPanelWindow();
    EXPECT_FALSE(MainMenuHooks().IsPanelOpen("ToggleUndoPanel"));
}
