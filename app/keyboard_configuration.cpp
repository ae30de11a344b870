#include "app/keyboard_configuration.h"

#include "app/file_questions.h"
#include "app/layer_preset_panel.h"
#include "foundation/file_path.h"
#include "foundation/wide_string.h"
#include "gui/file_browser.h"
#include "gui/toolkit_seams.h"
#include "mainwindow/key_texts.h"
#include "mainwindow/keyboard_files.h"
#include "mainwindow/shortcut_panel.h"

namespace {

// The keyboard files' chooser: it starts in the folder of its last choice for the rest of the run.
bool AskKeyboardFilePath(bool save, const cWString& title, const char16_t* filters, cWString& path) {
    static cWString lastFolder;
    static cFileBrowser* browser = new cFileBrowser();
    cWString chosen = lastFolder.IsEmpty() ? path : lastFolder;
    if (!AskPathThroughBrowser(*browser, save, title, filters, chosen))
        return false;
    path = chosen;
    lastFolder = cFilePath(chosen).GetParent().GetText();
    return true;
}

} // namespace

void InstallKeyboardConfiguration() {
    SetKeyboardFileQuestion(AskKeyboardFilePath);
    SetKeyboardConfigurationOpener(OpenShortcutPanel);
    // Gadgets, menus and tooltips show the key bound to their action.
    cToolkitSeams seams;
    seams.getActionShortcuts = GetActionShortcuts;
    SetToolkitSeams(seams);
}
