/*
 * Connects project opening and saving to the recent list, the save dialog and the message windows.
 * Both questions go through mCanAsk first, and a null mCanAsk counts as nobody being there to
 * answer, which gives false.
 */
#include "app/project_file_hooks.h"

#include <unistd.h>

#include "app/history_lists.h"
#include "app/system_dialogs.h"
#include "foundation/user_interaction.h"
#include "shell/program_settings.h"

namespace {

constexpr uint32_t kTextReplaceQuestion = 2369;
constexpr uint32_t kTextWriteProtected = 2385;

// The localised text with every "%s" replaced by the path.
cWString WithPath(uint32_t text, const cFilePath& path) {
    // A copy, because the placeholder is replaced in it: "replace %s?" with /a/b.crvp becomes
    // "replace /a/b.crvp?".
    cWString message = nBase::nUserInteraction::LocalizedText(text);
    const cWString& name = path.GetText();
    message.ReplaceAll(u"%s", 2, name.Text(), name.Length());
    return message;
}

} // namespace

void cProgramProjectFileHooks::AddRecentFile(const cFilePath& path) {
    if (path.GetComponentCount() > 0) {
        AddRecentProject(path.GetText());
    }
}

bool cProgramProjectFileHooks::ChooseSavePath(const cFilePath& proposed, const cWString& title, cFilePath& chosen) {
    if (mCanAsk == nullptr || !mCanAsk()) {
        return false;
    }
    // The dialog starts in the proposed file's folder with its name proposed.
    cWString folder = proposed.GetText();
    cWString file;
    // Any result but 1 leaves chosen untouched.
    if (RunSystemSaveDialog(folder, file, title, nullptr, 0) != 1) {
        return false;
    }
    chosen = cFilePath(file);
    return true;
}

bool cProgramProjectFileHooks::ConfirmOverwrite(const cFilePath& path) {
    if (!path.ExistsOnDisk() || GetRazud() != 0) {
        return true;
    }
    // Tested before the question, so nobody is asked to agree to a replacement that is then
    // refused.
    if (access(path.GetNarrowText(), W_OK) != 0) {
        nBase::nUserInteraction::WarningDefaultButton(WithPath(kTextWriteProtected, path));
        return false;
    }
    // With nobody to answer, the existing file stays.
    if (mCanAsk == nullptr || !mCanAsk()) {
        return false;
    }
    return nBase::nUserInteraction::AskYesNoDefault(WithPath(kTextReplaceQuestion, path));
}
