/*
 * Checks that keyboard files are saved and loaded only after the configuration is installed, and
 * that the toolkit then reports the bound keys. A text hook plays the user at the path question.
 * The action table and default bindings are set up first, then a copy of the key table is taken,
 * which saving and loading work on.
 */
#include "app/keyboard_configuration.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "gui/toolkit_seams.h"
#include "mainwindow/action_table.h"
#include "mainwindow/key_table.h"
#include "mainwindow/keyboard_files.h"
#include "platform/testing/temp_folder.h"

namespace {

std::string gKeyboardConfigurationAnswer;

// An empty answer returns false, which stands for a cancelled question.
bool KeyboardConfigurationAnswer(const cWString&, cWString& value) {
    value = Wide(gKeyboardConfigurationAnswer);
    return !gKeyboardConfigurationAnswer.empty();
}

} // namespace

TEST(KeyboardConfiguration, FilesAreAskedForThroughTheFileDialogsAndGadgetsShowTheBoundKeys) {
    cTempFolder folder;
    ResetToolkitSeams();
    SetKeyboardFileQuestion(nullptr);
    RebuildActionTable();
    ApplyDefaultKeyBindings();
    cKeyBinding* table = CopyKeyTable();
    ASSERT_NE(table, nullptr);
    EXPECT_FALSE(SaveKeyboardFile(table)) << "no file dialog before the program installs it";

    InstallKeyboardConfiguration();
    nBase::nUserInteraction::SetTextHook(KeyboardConfigurationAnswer);
    // The answer has no extension, yet the file is looked for as keys.cfg, so saving must add it.
    gKeyboardConfigurationAnswer = folder.Path() + "/keys";
    EXPECT_TRUE(SaveKeyboardFile(table));
    EXPECT_NE(ReadTestFile(folder.Path() + "/keys.cfg").find("\nCtrl S=SaveProject\n"), std::string::npos);
    // Emptied first, so that the Undo binding found below can only come from the file.
    ClearKeyTable(table);
    gKeyboardConfigurationAnswer = folder.Path() + "/keys.cfg";
    EXPECT_TRUE(LoadKeyboardFile(table));
    EXPECT_STREQ(table[20].actionList, "Undo"); // "U"
    gKeyboardConfigurationAnswer.clear();
    EXPECT_FALSE(LoadKeyboardFile(table)) << "a cancelled question reads nothing";

    ASSERT_NE(ToolkitSeams().getActionShortcuts, nullptr);
    EXPECT_EQ(ToolkitSeams().getActionShortcuts(cWString(u"Undo")), cWString(u"U"));
    EXPECT_TRUE(ToolkitSeams().getActionShortcuts(cWString(u"Redo")).IsEmpty());

    // Hooks and seams outlive the test, so they are reset here.
    nBase::nUserInteraction::SetTextHook(nullptr);
    SetKeyboardFileQuestion(nullptr);
    ResetToolkitSeams();
    FreeKeyTableCopy(table);
    FreeKeyBindings();
    FreeActionTable();
}
