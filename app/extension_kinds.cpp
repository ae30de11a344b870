/*
 * Installs and removes the items of an extension package, choosing the way by the item's kind.
 * InstallItem and RemoveItem are the dispatchers: palettes, filter presets and stacks are walked
 * file by file into bins, while papers, mixers, sounds and plug-ins are copied as folders. Removal
 * mostly reads the package again, because the names found there tell what an earlier install put
 * in place, so it needs the same package content. Work on bins and reloads goes through one
 * replaceable hook object shared by all functions here. An installed check precedes the work of
 * each kind and the mark follows it.
 */
#include "app/extension_kinds.h"

#include <memory>
#include <new>

#include "app/extension_package.h"
#include "app/system_dialogs.h"
#include "config/config_manager.h"
#include "effects/bins/bin.h"
#include "effects/filters/filter.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "foundation/config_file.h"
#include "foundation/file.h"
#include "foundation/file_path.h"
#include "foundation/file_system.h"
#include "foundation/guid.h"
#include "foundation/result_code.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string_list.h"
#include "panels/colour/palette_entry_points.h"

namespace {

using nBase::nUserInteraction::LocalizedText;

constexpr uint32_t kTextSoundQuestion = 70024;
constexpr uint32_t kTextSoundFolderTitle = 70025;
constexpr uint32_t kTextSoundFolderText = 70027;
constexpr uint32_t kTextPluginQuestion = 27303;

// Section of the set's settings that maps a sound item's package folder to the folder the user
// picked. InstallSounds writes it and RemoveSounds reads it back, so both must use the same key,
// the item's mFolder.
const char16_t kSoundPathSection[] = u"InstalledExtensionsPath";

LoadExtension::cKindHooks gDefaultExtensionKindHooks;
// Never null: InstallKindHooks puts the default object back when it is given null, so the
// functions here call through it without a check. It does not own what it points to.
LoadExtension::cKindHooks* gExtensionKindHooks = &gDefaultExtensionKindHooks;

// A folder of the current configuration set; false when there is no set folder to resolve against.
bool SetSubFolder(const char16_t* name, cFilePath& folder) {
    // A manager whose set folder has no components counts as no set at all. The folder argument is
    // left untouched on false, so callers must not use it then.
    cConfigManager* manager = cConfigManager::Get();
    if (manager == nullptr || manager->GetSetFolder().GetComponentCount() == 0)
        return false;
    folder = manager->GetSetFolderFile(cWString(name));
    return true;
}

// The last four characters, exactly and with case.
bool EndsWith(const cWString& name, const char16_t* extension) {
    // The length test comes first because a shorter name would make the subtraction negative, and
    // the cast would turn that into a huge offset. The extension must be four characters with its
    // dot; "grain.PAL" does not match ".pal".
    return name.Length() >= 4 && name.View().substr(size_t(name.Length() - 4)) == extension;
}

cFilePath OnPackage(cFileSystemInterface* package, const cWString& text) {
    return cFilePath(text, package);
}

// The safe names of a folder on the package in listing order (a name that is not one component is never taken).
cWStringList ListFolder(cFileSystemInterface* package, const cWString& folder) {
    cWStringList names;
    // Filtering here covers both the walks and the custom panel loops, which join these names to a
    // folder with "/" and rely on each being a single component.
    cWStringList safe;
    package->List(OnPackage(package, folder), names, kSortNone, kListSkipDotEntries);
    for (int32_t i = 0; i < names.Count(); ++i) {
        if (cFilePath::IsSafeComponent(names[i]))
            safe.AppendDoubling(names[i]);
    }
    return safe;
}

// The file's settings; false when it cannot be opened or read.
bool ReadSettings(cFileSystemInterface* package, const cWString& path, cConfigFile& settings) {
    // Owned here, so the file object is freed on both ways out. A file that opens but does not
    // parse gives false as well, and the settings should then not be used.
    std::unique_ptr<cFileInterface> file(package->Open(OnPackage(package, path), 1));
    if (!file)
        return false;
    const int32_t result = settings.Read(*file);
    file->Close();
    return result == 0;
}

// Drops a four-character extension, "soft.bin" giving "soft". The name must have at least four
// characters; Walk passes on only names of five or more, so the result is never empty there.
cWString BaseName(const cWString& name) {
    return cWString(name.Text(), name.Length() - 4);
}

using tFileStep = void (*)(cFileSystemInterface* package, const cWString& path, const cWString& name,
                           const cWString& destination);

// Visits the files with the given extension below source, depth first, and lets destination grow
// with the subfolders. With source "FX" and destination "Soft", the file "FX/a/b.bin" reaches the
// step with the name "b.bin" and the destination "Soft/a". Import and removal use this same walk,
// which is what makes their item names agree.
void Walk(cFileSystemInterface* package, const cWString& source, const cWString& destination, const char16_t* extension,
          tFileStep step) {
    const cWStringList names = ListFolder(package, source);
    for (int32_t i = 0; i < names.Count(); ++i) {
        const cWString path = source + u"/" + names[i];
        // The type is tested before the extension, so a folder called "x.bin" is descended into
        // and not handed to the step. The minimum of five characters leaves out a file named just
        // ".bin".
        if (package->Type(OnPackage(package, path)) == kFileTypeFolder)
            Walk(package, path, destination + u"/" + names[i], extension, step);
        else if (names[i].Length() >= 5 && EndsWith(names[i], extension))
            step(package, path, names[i], destination);
    }
}

// The filter a preset file describes, with its settings loaded; null when the file cannot be read, its class is not
// registered or the filter refuses the settings.
nFilterStack::cFilter* LoadPresetFilter(cFileSystemInterface* package, const cWString& path, cConfigFile& settings) {
    // The caller owns the returned filter. The settings are an output too: the steps read the item
    // name from them after the filter has been built.
    if (!ReadSettings(package, path, settings))
        return nullptr;
    const cGUID classAUID = settings.GetGUID(cWString(u"Filter"), cWString(u"classauid"), cGUID());
    // Each loaded preset gets a newly created instance id; only the class id comes from the file.
    cGUID instance;
    instance.Create();
    nFilterStack::cFilter* filter = CreateFilter(classAUID, instance, nullptr, nullptr);
    if (filter == nullptr)
        return nullptr;
    // The filter is still owned by this function when Load refuses, so it has to be deleted before
    // null is returned.
    if (!filter->Load(settings, OnPackage(package, path), cWString(u"Filter"))) {
        delete filter;
        return nullptr;
    }
    return filter;
}

void ImportPaletteStep(cFileSystemInterface* package, const cWString& path, const cWString&,
                       const cWString& destination) {
    nColorPanelPalette::Store().ImportPaletteFile(OnPackage(package, path), destination, false);
}

void RemovePaletteStep(cFileSystemInterface* package, const cWString& path, const cWString&,
                       const cWString& destination) {
    nColorPanelPalette::Store().RemovePaletteFile(OnPackage(package, path), destination);
}

// The filter is only lent to the hook: it is destroyed when this step returns. A file that yields
// no filter is passed over and the walk goes on with the next one.
void ImportPresetStep(cFileSystemInterface* package, const cWString& path, const cWString& name,
                      const cWString& destination) {
    cConfigFile settings;
    std::unique_ptr<nFilterStack::cFilter> filter(LoadPresetFilter(package, path, settings));
    if (filter)
        gExtensionKindHooks->AddFilterPreset(
            *filter, LoadExtension::FilterPresetItemName(settings, destination, BaseName(name)));
}

// The filter is built again although it is about to go, because cBinKindHooks finds the right bin
// through the filter's BinAUID. The name comes from the same function as on import, so it matches
// the stored item.
void RemovePresetStep(cFileSystemInterface* package, const cWString& path, const cWString& name,
                      const cWString& destination) {
    cConfigFile settings;
    std::unique_ptr<nFilterStack::cFilter> filter(LoadPresetFilter(package, path, settings));
    if (filter)
        gExtensionKindHooks->RemoveFilterPreset(
            *filter, LoadExtension::FilterPresetItemName(settings, destination, BaseName(name)));
}

void ImportStackStep(cFileSystemInterface* package, const cWString& path, const cWString& name,
                     const cWString& destination) {
    cConfigFile settings;
    if (!ReadSettings(package, path, settings))
        return;
    // Worked out before the stack is loaded, since the stack is constructed with this name and the
    // hook files it under the same one.
    const cWString itemName = LoadExtension::StackItemName(settings, destination, BaseName(name));
    cFilterStack stack(itemName);
    if (stack.Load(settings, cWString(u"Stack"), OnPackage(package, path), false, true))
        gExtensionKindHooks->AddStack(stack, itemName);
}

// Unlike a preset, a stack need not be rebuilt for removal: cBinKindHooks keeps all stacks in one
// bin, so the name alone finds the item.
void RemoveStackStep(cFileSystemInterface* package, const cWString& path, const cWString& name,
                     const cWString& destination) {
    cConfigFile settings;
    if (ReadSettings(package, path, settings))
        gExtensionKindHooks->RemoveStack(LoadExtension::StackItemName(settings, destination, BaseName(name)));
}

// Papers, mixers and plug-ins: the item folder's content copied into the set folder's folder of the kind.
void CopyIntoSetFolder(cExtensionItem& item, cFileSystemInterface* package, const char16_t* folderName) {
    cFilePath folder;
    if (!SetSubFolder(folderName, folder))
        return;
    // The folder of the kind may not exist yet in a new set, so it is made before the copy. The
    // content lands directly in it, without the item folder's own name: "Papers/grain.png" becomes
    // "papers/grain.png".
    folder.MakeDirectory(false, 0777);
    cFilePath::CopyRecursive(OnPackage(package, item.mFolder), folder);
}

// Serves exactly two kinds: whatever is not a paper folder is handled as mixers, so InstallItem
// must send nothing else here. The reload follows the copy because it has to see the new files.
void InstallCopiedKind(cExtensionItem& item, cFileSystemInterface* package) {
    if (LoadExtension::IsInstalled(item))
        return;
    if (item.mKind == kExtensionKindPaperDir) {
        CopyIntoSetFolder(item, package, u"papers");
        gExtensionKindHooks->ReloadPapers();
    } else {
        CopyIntoSetFolder(item, package, u"mixers");
        gExtensionKindHooks->ReloadMixers();
    }
    LoadExtension::MarkInstalled(item);
}

void InstallSounds(cExtensionItem& item, cFileSystemInterface* package) {
    if (LoadExtension::IsInstalled(item))
        return;
    // Saying no here, or leaving the folder choice below, returns before the mark, so the item
    // still counts as not installed and a later run asks again.
    if (!nBase::nUserInteraction::AskYesNoDefault(LocalizedText(kTextSoundQuestion)))
        return;
    cWString chosen;
    if (!BrowseForFolder(chosen, LocalizedText(kTextSoundFolderTitle), LocalizedText(kTextSoundFolderText)))
        return;
    const cFilePath folder(chosen);
    folder.MakeDirectory(false, 0777);
    cFilePath::CopyRecursive(OnPackage(package, item.mFolder), folder);
    // The folder is the user's choice and cannot be worked out later from the set, so it is
    // recorded. Without this entry RemoveSounds gets an empty path and deletes nothing.
    if (cConfigManager* manager = cConfigManager::Get(); manager != nullptr && manager->ConfigFile() != nullptr)
        manager->ConfigFile()->SetString(cWString(kSoundPathSection), item.mFolder, folder.GetText());
    LoadExtension::MarkInstalled(item);
}

} // namespace

namespace LoadExtension {

// The base hooks touch no bin and no panel, so the install logic can run without them. The custom
// panel functions below do not look at the result of either panel hook.
int32_t cKindHooks::InstallCustomPanelFile(const cFilePath& file) {
    (void)file;
    return 0;
}

int32_t cKindHooks::RemoveCustomPanelFile(const cFilePath& file) {
    (void)file;
    return FourCC("UNKW");
}

void cKindHooks::AddFilterPreset(nFilterStack::cFilter& filter, const cWString& name) {
    (void)filter;
    (void)name;
}

void cKindHooks::RemoveFilterPreset(nFilterStack::cFilter& filter, const cWString& name) {
    (void)filter;
    (void)name;
}

void cKindHooks::AddStack(cFilterStack& stack, const cWString& name) {
    (void)stack;
    (void)name;
}

void cKindHooks::RemoveStack(const cWString& name) {
    (void)name;
}

// Puts the preset into the bin its filter names. When there is no such bin or no memory for the
// item, the preset is dropped without a report.
void cBinKindHooks::AddFilterPreset(nFilterStack::cFilter& filter, const cWString& name) {
    cBin* bin = FindBin(filter.BinAUID());
    if (bin == nullptr)
        return;
    auto* item = new (std::nothrow) nFilterStack::cFilterBinable(filter, *bin);
    if (item == nullptr)
        return;
    // The name is set before the item is added, so the bin never takes in an unnamed item.
    item->SetName(name);
    bin->AddItem(item);
}

void cBinKindHooks::RemoveFilterPreset(nFilterStack::cFilter& filter, const cWString& name) {
    cBin* bin = FindBin(filter.BinAUID());
    if (bin == nullptr)
        return;
    // The item leaves the list even when the bin's file cannot be written.
    if (cBinable* item = bin->FindItem(name); item != nullptr) {
        // RemoveItem only takes the item out of the bin, so the object is deleted here. The order
        // matters: deleting first would leave the bin holding a dangling pointer.
        bin->RemoveItem(item);
        delete item;
    }
}

void cBinKindHooks::AddStack(cFilterStack& stack, const cWString& name) {
    cBin* bin = AcquireFilterStackBin();
    if (bin == nullptr)
        return;
    // The allocation is tested in a nested block and not with an early return, so that the release
    // below is reached on failure too. Every successful acquire needs its release.
    if (auto* item = new (std::nothrow) nFilterStack::cFilterStackBinable(stack, *bin)) {
        item->SetName(name);
        bin->AddItem(item);
    }
    ReleaseFilterStackBin();
}

void cBinKindHooks::RemoveStack(const cWString& name) {
    cBin* bin = AcquireFilterStackBin();
    if (bin == nullptr)
        return;
    // The item leaves the list even when the bin's file cannot be written.
    if (cBinable* item = bin->FindItem(name); item != nullptr) {
        bin->RemoveItem(item);
        delete item;
    }
    ReleaseFilterStackBin();
}

cKindHooks& KindHooks() {
    return *gExtensionKindHooks;
}

// Null brings back the default hooks. The object passed in stays the caller's and must outlive its
// use here, or be replaced before it is destroyed.
void InstallKindHooks(cKindHooks* hooks) {
    gExtensionKindHooks = hooks != nullptr ? hooks : &gDefaultExtensionKindHooks;
}

// Takes the user name only when it differs from the filter's name, otherwise the file's base name.
// With folder "FX" and base "soft", name=Blender and username=Soft give "FX/Soft", while Blender
// for both gives "FX/soft". A missing key reads as the base, so a file with neither also gives
// "FX/soft". A change to this rule would stop removal from finding presets installed before it.
cWString FilterPresetItemName(const cConfigFile& file, const cWString& folder, const cWString& base) {
    const cWString name = file.GetString(cWString(u"Filter"), cWString(u"name"), base);
    const cWString userName = file.GetString(cWString(u"Filter"), cWString(u"username"), base);
    return folder + u"/" + (userName != name ? userName : base);
}

// Here the user name always wins when present: folder "Stacks" with username=Night gives
// "Stacks/Night", and without that key the file's base name is used.
cWString StackItemName(const cConfigFile& file, const cWString& folder, const cWString& base) {
    return folder + u"/" + file.GetString(cWString(u"Stack"), cWString(u"username"), base);
}

// Source is a folder on the package, while destination is the palette destination that gains a "/"
// part for each subfolder. RemovePalettes must get the same pair to reach the same entries.
void ImportPalettes(cFileSystemInterface* package, const cWString& source, const cWString& destination) {
    Walk(package, source, destination, u".pal", ImportPaletteStep);
}

void RemovePalettes(cFileSystemInterface* package, const cWString& source, const cWString& destination) {
    Walk(package, source, destination, u".pal", RemovePaletteStep);
}

void ImportFilterPresets(cFileSystemInterface* package, const cWString& source, const cWString& destination) {
    Walk(package, source, destination, u".bin", ImportPresetStep);
}

void RemoveFilterPresets(cFileSystemInterface* package, const cWString& source, const cWString& destination) {
    Walk(package, source, destination, u".bin", RemovePresetStep);
}

void ImportStacks(cFileSystemInterface* package, const cWString& source, const cWString& destination) {
    Walk(package, source, destination, u".bin", ImportStackStep);
}

void RemoveStacks(cFileSystemInterface* package, const cWString& source, const cWString& destination) {
    Walk(package, source, destination, u".bin", RemoveStackStep);
}

// Walks the package's tree, not the destination's, so a file there without a counterpart in the
// package is not touched. The source path must carry its file system, because the listing is made
// through it. Folders are descended into but never deleted, so emptied ones remain.
void DeleteCopiedFiles(const cFilePath& source, const cFilePath& destination) {
    cFileSystemInterface* package = source.GetFileSystem();
    cWStringList names;
    package->List(source, names, kSortNone, kListSkipDotEntries);
    for (int32_t i = 0; i < names.Count(); ++i) {
        if (!cFilePath::IsSafeComponent(names[i]))
            continue;
        // Both paths start again from a copy in each round, since AppendComponent changes the path
        // it is called on.
        cFilePath from(source);
        from.AppendComponent(names[i]);
        cFilePath to(destination);
        to.AppendComponent(names[i]);
        if (package->Type(from) == kFileTypeFolder) {
            DeleteCopiedFiles(from, to);
        } else if (to.Type() != kFileTypeFolder) {
            // Only a file where the copy put a file: a folder of the user's own of that name stays.
            to.Delete();
        }
    }
}

void InstallCustomPanels(cExtensionItem& item, cFileSystemInterface* package) {
    if (IsInstalled(item))
        return;
    const cWStringList names = ListFolder(package, item.mFolder);
    for (int32_t i = 0; i < names.Count(); ++i) {
        // The shortest name taken has two characters before the extension: "ab.bin" has six and
        // passes, "a.bin" has five and is skipped.
        if (names[i].Length() < 6)
            continue;
        const cWString path = item.mFolder + u"/" + names[i];
        if (EndsWith(names[i], u".bin")) {
            gExtensionKindHooks->InstallCustomPanelFile(OnPackage(package, path));
        } else if (EndsWith(names[i], u".tlx")) {
            cFilePath scripts;
            if (!SetSubFolder(u"tolvex", scripts))
                continue;
            // The folders are made from the outside in, first the common script folder and then
            // one named after the item. That separate folder is what lets RemoveCustomPanels clear
            // an item's scripts in one go.
            scripts.MakeDirectory(false, 0777);
            scripts.AppendComponent(item.mFolder);
            scripts.MakeDirectory(false, 0777);
            scripts.AppendComponent(names[i]);
            cFilePath::CopyRecursive(OnPackage(package, path), scripts);
        }
    }
    MarkInstalled(item);
}

void RemoveCustomPanels(cExtensionItem& item, cFileSystemInterface* package) {
    if (!IsInstalled(item))
        return;
    const cWStringList names = ListFolder(package, item.mFolder);
    for (int32_t i = 0; i < names.Count(); ++i) {
        if (names[i].Length() < 6)
            continue;
        if (EndsWith(names[i], u".bin")) {
            gExtensionKindHooks->RemoveCustomPanelFile(OnPackage(package, item.mFolder + u"/" + names[i]));
        } else if (EndsWith(names[i], u".tlx")) {
            cFilePath scripts;
            if (!SetSubFolder(u"tolvex", scripts))
                continue;
            // The path stops at the item's folder and leaves out the file name, so one script in
            // the package is enough to delete the whole folder.
            scripts.AppendComponent(item.mFolder);
            scripts.DeleteWithShell(false);
        }
    }
    MarkRemoved(item);
}

void RemovePapers(cExtensionItem& item, cFileSystemInterface* package) {
    if (!IsInstalled(item))
        return;
    cFilePath folder;
    // The papers folder is shared with other items and the user's own papers, so files are deleted
    // one by one by the package's list and the folder itself is kept.
    if (SetSubFolder(u"papers", folder))
        DeleteCopiedFiles(OnPackage(package, item.mFolder), folder);
    gExtensionKindHooks->ReloadPapers();
    MarkRemoved(item);
}

void RemoveMixers(cExtensionItem& item) {
    if (!IsInstalled(item))
        return;
    cFilePath folder;
    // The display name comes from the package: only a single safe name is deleted, inside the mixers folder.
    if (SetSubFolder(u"mixers", folder) && cFilePath::IsSafeComponent(item.mDisplayName)) {
        folder.AppendComponent(item.mDisplayName);
        folder.DeleteWithShell(false);
    }
    gExtensionKindHooks->ReloadMixers();
    MarkRemoved(item);
}

void RemoveSounds(cExtensionItem& item, cFileSystemInterface* package) {
    if (!IsInstalled(item))
        return;
    cWString recorded;
    // An unknown item or missing settings leave the path empty, and the test below then keeps the
    // deletion from running on an empty path.
    if (cConfigManager* manager = cConfigManager::Get(); manager != nullptr && manager->ConfigFile() != nullptr)
        recorded = manager->ConfigFile()->GetString(cWString(kSoundPathSection), item.mFolder, u"");
    // Only what the item folder holds is deleted there: files of the user's own in that folder stay.
    if (!recorded.IsEmpty())
        DeleteCopiedFiles(OnPackage(package, item.mFolder), cFilePath(recorded));
    MarkRemoved(item);
}

void InstallPlugin(cExtensionItem& item, cFileSystemInterface* package) {
    if (IsInstalled(item))
        return;
    // A plug-in is program code: it is copied and loaded only when the user agrees.
    if (!nBase::nUserInteraction::AskYesNoDefault(LocalizedText(kTextPluginQuestion) + u"\n" + item.mDisplayName))
        return;
    // Copied before the reload, so that the reload finds the new files. A refusal above returns
    // before both and leaves the item unmarked.
    CopyIntoSetFolder(item, package, u"plugins");
    gExtensionKindHooks->ReloadPlugins();
    MarkInstalled(item);
}

void RemovePlugin(cExtensionItem& item, cFileSystemInterface* package) {
    if (!IsInstalled(item))
        return;
    cFilePath folder;
    if (SetSubFolder(u"plugins", folder))
        DeleteCopiedFiles(OnPackage(package, item.mFolder), folder);
    // Runs after the files are deleted, so the reload works on what is left in the folder.
    gExtensionKindHooks->ReloadPlugins();
    MarkRemoved(item);
}

// Kinds not listed fall to the default and are neither installed nor marked.
void InstallItem(cExtensionItem& item, cFileSystemInterface* package) {
    switch (item.mKind) {
    case kExtensionKindCustomPanel:
        InstallCustomPanels(item, package);
        break;
    case kExtensionKindPaperDir:
    case kExtensionKindColorMixers:
        InstallCopiedKind(item, package);
        break;
    case kExtensionKindColorBins:
    case kExtensionKindFilterPresets:
    case kExtensionKindStacks:
        // The three bin kinds are checked and marked here because their import functions know only
        // folders and names, not the item. The other kinds do both in their own functions.
        if (IsInstalled(item))
            break;
        if (item.mKind == kExtensionKindColorBins)
            ImportPalettes(package, item.mFolder, item.mDisplayName);
        else if (item.mKind == kExtensionKindFilterPresets)
            ImportFilterPresets(package, item.mFolder, item.mDisplayName);
        else
            ImportStacks(package, item.mFolder, item.mDisplayName);
        // The imports return nothing, so the mark says that the walk has run, not that every file
        // was accepted.
        MarkInstalled(item);
        break;
    case kExtensionKindSoundDir:
        InstallSounds(item, package);
        break;
    case kExtensionKindPlugin:
        InstallPlugin(item, package);
        break;
    default:
        break;
    }
}

void RemoveItem(cExtensionItem& item, cFileSystemInterface* package) {
    switch (item.mKind) {
    case kExtensionKindCustomPanel:
        RemoveCustomPanels(item, package);
        break;
    case kExtensionKindPaperDir:
        RemovePapers(item, package);
        break;
    case kExtensionKindColorMixers:
        RemoveMixers(item);
        break;
    case kExtensionKindColorBins:
    case kExtensionKindFilterPresets:
    case kExtensionKindStacks:
        // The display name must be the one used at install: it is the first part of each bin
        // item's name, as in "Stacks/Night", and another one would match nothing.
        if (!IsInstalled(item))
            break;
        if (item.mKind == kExtensionKindColorBins)
            RemovePalettes(package, item.mFolder, item.mDisplayName);
        else if (item.mKind == kExtensionKindFilterPresets)
            RemoveFilterPresets(package, item.mFolder, item.mDisplayName);
        else
            RemoveStacks(package, item.mFolder, item.mDisplayName);
        MarkRemoved(item);
        break;
    case kExtensionKindSoundDir:
        RemoveSounds(item, package);
        break;
    case kExtensionKindPlugin:
        RemovePlugin(item, package);
        break;
    default:
        break;
    }
}

} // namespace LoadExtension
