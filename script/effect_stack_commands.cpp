#include "script/effect_stack_commands.h"

#include <memory>
#include <new>
#include <string_view>

#include "effects/bins/bin.h"
#include "effects/filters/filter.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/stack_panel/stack_gui.h"
#include "foundation/config_file.h"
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

// The whole argument text as one name: the blanks around it dropped, and a name wholly between double quotes (as the
// command brackets hand it over) without them. A script's text reaches the command with its quotes already taken off,
// so a name may hold blanks.
cWString WholeArgument(const cWString& arguments) {
    std::u16string_view text = arguments.View();
    const auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    if (text.size() >= 2 && text.front() == u'"' && text.back() == u'"' &&
        text.substr(1, text.size() - 2).find(u'"') == std::u16string_view::npos)
        text = text.substr(1, text.size() - 2);
    return cWString(text.data(), int32_t(text.size()));
}

// The argument as a file of the script's: the whole text, looked for in the script search folders; empty for none.
cFilePath FileArgument(const cWString& arguments) {
    const cWString name = WholeArgument(arguments);
    return name.IsEmpty() ? cFilePath() : ResolveScriptFilePath(name);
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
        panel->LoadStackFromFile(FileArgument(arguments));
}

void CvStackSave(cCommandContext& /*context*/, const cWString& arguments) {
    cStackGUI* panel = ShownPanel();
    const cWString name = WholeArgument(arguments);
    if (panel != nullptr && !name.IsEmpty())
        panel->SaveStackToFile(MakeScriptFilePath(name));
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

namespace {

// Applies a stored stack, which load puts into the panel, once to the current image; the user's stack is kept in the
// scratch file meanwhile and comes back with its preview state. Without the scratch file the user's stack could not
// come back: nothing runs then.
template <class tLoad> void RunStoredStack(cStackGUI& panel, tLoad load) {
    const cFilePath scratch = ScratchStackPath();
    const bool preview = panel.IsPreviewOn();
    if (!panel.SaveStackToFile(scratch))
        return;
    // The stored stack only passes through: busy, so the panel's history records neither load.
    panel.Stack()->BeginBusy();
    load();
    panel.Apply(cStackGUI::kApplyCurrentLayer, cStackGUI::kApplyCurrentFrame);
    panel.LoadStackFromFile(scratch);
    panel.Stack()->EndBusy();
    scratch.Delete();
    panel.SetPreview(preview);
}

} // namespace

void CvStackExecute(cCommandContext& /*context*/, const cWString& arguments) {
    cStackGUI* panel = ShownPanel();
    if (panel == nullptr)
        return;
    RunStoredStack(*panel, [&] { panel->LoadStackFromFile(FileArgument(arguments)); });
}

namespace {

// The bin's item names are relative path texts with forward slashes: "Stacks/Night".
cWString BinItemName(const cWString& arguments) {
    cWString name = WholeArgument(arguments);
    name.ReplaceAll(u"\\", 1, u"/", 1);
    return name;
}

} // namespace

void CvStackSaveBin(cCommandContext& /*context*/, const cWString& arguments) {
    cStackGUI* panel = ShownPanel();
    const cWString name = BinItemName(arguments);
    if (panel != nullptr && !name.IsEmpty())
        panel->SaveToBin(name);
}

void CvStackLoadBin(cCommandContext& context, const cWString& arguments) {
    cStackGUI* panel = cStackGUI::Current();
    cBinable* item = panel != nullptr ? panel->FindBinItem(BinItemName(arguments)) : nullptr;
    // The item becomes the stack of an open panel only; a closed panel is only asked whether the bin holds it.
    if (item != nullptr && panel->IsShown())
        panel->LoadBinable(*item);
    AppendCommandResult(context, item != nullptr ? u"1" : u"0");
}

void CvStackExecuteBin(cCommandContext& context, const cWString& arguments) {
    cStackGUI* panel = ShownPanel();
    if (panel == nullptr)
        return;
    bool found = false;
    RunStoredStack(*panel, [&] {
        if (cBinable* item = panel->FindBinItem(BinItemName(arguments))) {
            panel->LoadBinable(*item);
            found = true;
        }
    });
    AppendCommandResult(context, found ? u"1" : u"0");
}

void CvStackPreview(cCommandContext& /*context*/, const cWString& arguments) {
    cStackGUI* panel = ShownPanel();
    if (panel == nullptr)
        return;
    const int32_t on = WholeArgument(arguments).ToInt();
    if (on != 0)
        StopScriptCallbackTool();
    panel->SetPreview(on != 0);
}

void CvStackLoadToBin(cCommandContext& /*context*/, const cWString& /*arguments*/) {}

namespace {

// Folders below the one given are followed this deep at most (a link may lead back up).
constexpr int32_t kDeepestBinFolder = 32;

// An item's name from a file's name relative to the folder given: its extension removed, backslashes turned into
// forward slashes and a leading slash removed.
cWString FilterItemName(const cWString& relative) {
    cWString name = relative;
    name.ReplaceAll(u"\\", 1, u"/", 1);
    const size_t slash = name.View().rfind(u'/');
    const size_t dot = name.View().rfind(u'.');
    if (dot != std::u16string_view::npos && (slash == std::u16string_view::npos || dot > slash))
        name.Remove(int32_t(dot), name.Length() - int32_t(dot));
    if (!name.IsEmpty() && name[0] == u'/')
        name.Remove(0, 1);
    return name;
}

// The filter stored in the file's "Filter" section becomes an item of its class's bin under the name; a file that
// cannot be read or names no registered class is skipped.
void AddFilterFileToBin(const cFilePath& path, const cWString& name, cFilterStack* stack) {
    cConfigFile file(path);
    const cWString section(u"Filter");
    const cGUID classAUID = file.GetGUID(section, cWString(u"ClassAUID"), cGUID());
    std::unique_ptr<nFilterStack::cFilter> filter(CreateFilter(classAUID, cGUID(), stack, &file));
    if (filter == nullptr)
        return;
    filter->Load(file, path, section);
    cBin* bin = FindBin(filter->BinAUID());
    if (bin == nullptr)
        return;
    if (auto* item = new (std::nothrow) nFilterStack::cFilterBinable(*filter, *bin)) {
        item->SetName(name);
        bin->AddItem(item);
    }
}

void AddPathToBin(const cFilePath& path, const cWString& relative, cFilterStack* stack, int32_t depth) {
    if (!path.IsDirectory()) {
        AddFilterFileToBin(path, FilterItemName(relative), stack);
        return;
    }
    cWStringList names;
    if (depth >= kDeepestBinFolder || !path.ListNames(names))
        return;
    for (int32_t i = 0; i < names.Count(); ++i)
        AddPathToBin(cFilePath::Combine(path, names[i]), relative + u"/" + names[i], stack, depth + 1);
}

} // namespace

void CvStackAddToBin(cCommandContext& /*context*/, const cWString& arguments) {
    cStackGUI* panel = ShownPanel();
    if (panel == nullptr)
        return;
    const cFilePath path = FileArgument(arguments);
    // A single file is named after itself.
    const cWString relative = path.IsDirectory() || path.GetComponentCount() == 0
                                  ? cWString()
                                  : path.GetComponents()[path.GetComponentCount() - 1];
    AddPathToBin(path, relative, panel->Stack(), 0);
}
