#include "script/effect_stack_commands.h"

#include "effects/stack_panel/stack_gui.h"
#include "foundation/disk_block_store.h"
#include "foundation/file_path.h"
#include "foundation/system_folders.h"
#include "foundation/wide_string_list.h"
#include "script/command_shared.h"
#include "script/script_files.h"
#include "tools/framework/script_arguments.h"

namespace {

using nFilterStack::cStackGUI;

// The panel when it is shown, else null: the commands do nothing then.
cStackGUI* ShownPanel() {
    cStackGUI* panel = cStackGUI::Current();
    return panel != nullptr && panel->IsShown() ? panel : nullptr;
}

cWString FirstWord(const cWString& arguments) {
    cWString word;
    ExtractQuotedWord(arguments, word);
    return word;
}

// Where the user's stack waits while a script's stack runs: "TmpFilterStack" in the program's temporary folder.
cFilePath ScratchStackPath() {
    cWString folder = GetPreferredTempFolder();
    if (folder.IsEmpty())
        folder = GetTempFolder();
    if (!folder.IsEmpty() && folder[folder.Length() - 1] != u'/')
        folder += u"/";
    return cFilePath(folder + cWString(u"TmpFilterStack"));
}

} // namespace

void ReadStackApplyScope(const cWString& arguments, int32_t& target, int32_t& frames) {
    target = cStackGUI::kApplyCurrentLayer;
    frames = cStackGUI::kApplyCurrentFrame;
    cWStringList words;
    SplitArguments(words, arguments);
    for (int32_t i = 0; i < words.Count(); ++i) {
        const cWString& word = words[i];
        if (word.EqualsNoCase(u"CurrentLayer"))
            target = cStackGUI::kApplyCurrentLayer;
        else if (word.EqualsNoCase(u"CurrentGroup"))
            target = cStackGUI::kApplyCurrentGroup;
        else if (word.EqualsNoCase(u"AllLayers"))
            target = cStackGUI::kApplyAllLayers;
        else if (word.EqualsNoCase(u"CurrentFrame"))
            frames = cStackGUI::kApplyCurrentFrame;
        else if (word.EqualsNoCase(u"AllFrames"))
            frames = cStackGUI::kApplyAllFrames;
    }
}

void CvStackLoad(cCommandContext& /*context*/, const cWString& arguments) {
    if (cStackGUI* panel = ShownPanel())
        panel->LoadStackFromFile(ResolveScriptFilePath(FirstWord(arguments)));
}

void CvStackSave(cCommandContext& /*context*/, const cWString& arguments) {
    cStackGUI* panel = ShownPanel();
    const cWString name = FirstWord(arguments);
    if (panel != nullptr && !name.IsEmpty())
        panel->SaveStackToFile(cFilePath(name));
}

void CvStackClear(cCommandContext& /*context*/, const cWString& /*arguments*/) {
    if (cStackGUI* panel = ShownPanel())
        panel->ClearAll();
}

void CvStackApply(cCommandContext& /*context*/, const cWString& arguments) {
    cStackGUI* panel = ShownPanel();
    if (panel == nullptr)
        return;
    int32_t target = 0;
    int32_t frames = 0;
    ReadStackApplyScope(arguments, target, frames);
    panel->Apply(target, frames);
}

void CvStackExecute(cCommandContext& /*context*/, const cWString& arguments) {
    cStackGUI* panel = ShownPanel();
    if (panel == nullptr)
        return;
    // The user's stack is kept in the scratch file while the stored one is applied to the current image, then comes
    // back with its preview state.
    const cFilePath scratch = ScratchStackPath();
    const bool preview = panel->IsPreviewOn();
    // Without the scratch file the user's stack could not come back: nothing runs.
    if (!panel->SaveStackToFile(scratch))
        return;
    panel->LoadStackFromFile(ResolveScriptFilePath(FirstWord(arguments)));
    panel->Apply(cStackGUI::kApplyCurrentLayer, cStackGUI::kApplyCurrentFrame);
    panel->LoadStackFromFile(scratch);
    scratch.Delete();
    panel->SetPreview(preview);
}

void CvStackPreview(cCommandContext& /*context*/, const cWString& arguments) {
    cStackGUI* panel = ShownPanel();
    if (panel == nullptr)
        return;
    const int32_t on = FirstWord(arguments).ToInt();
    if (on != 0)
        StopScriptCallbackTool();
    panel->SetPreview(on != 0);
}
