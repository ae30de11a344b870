#pragma once
// How each content kind of an extension package is installed and removed. Every routine reads the item's files
// straight from the package's file system and records the outcome in the installed-state records; failures are
// skipped without a message unless stated. Names taken from a package become file names only when each is one safe
// component, and every destination stays inside its folder.
#include <cstdint>

#include "foundation/wide_string.h"

class cConfigFile;
class cExtensionItem;
class cFilePath;
class cFileSystemInterface;
class cFilterStack;

namespace nFilterStack {
class cFilter;
}

namespace LoadExtension {

// The services of other subsystems that the kinds use where no direct call exists yet, and the ones tests observe.
// The program's hooks reload the mixers, rescan the plug-ins and file presets and stacks into the effect bins
// (cBinKindHooks) and rescan the paper list; custom panels are not built yet, and their default does nothing.
class cKindHooks {
public:
    virtual ~cKindHooks() = default;
    // Opens a custom panel from the file (on any file system): 0. RemoveCustomPanelFile closes the open panel that
    // carries the file's identifier: 0, or 'UNKW' when none does.
    virtual int32_t InstallCustomPanelFile(const cFilePath& file);
    virtual int32_t RemoveCustomPanelFile(const cFilePath& file);
    virtual void ReloadPapers() {}
    virtual void ReloadMixers() {}
    // Scans the program's and the configuration set's "plugins" folders and loads what it finds.
    virtual void ReloadPlugins() {}
    // The filter's settings become an item of its preset bin under the name; RemoveFilterPreset deletes the first item
    // of that name from the bin. The stack becomes an item of the stack bin; RemoveStack deletes the first of the name.
    virtual void AddFilterPreset(nFilterStack::cFilter& filter, const cWString& name);
    virtual void RemoveFilterPreset(nFilterStack::cFilter& filter, const cWString& name);
    virtual void AddStack(cFilterStack& stack, const cWString& name);
    virtual void RemoveStack(const cWString& name);
};
cKindHooks& KindHooks();
// Null restores the defaults.
void InstallKindHooks(cKindHooks* hooks);

// The kinds' hooks that file presets and stacks into the effect bins: a preset becomes an item of its filter class's
// bin, a stack an item of the shared stack bin, each under the name it is given; a removal deletes the first item of
// that name. The program's hooks build on these.
class cBinKindHooks : public cKindHooks {
public:
    void AddFilterPreset(nFilterStack::cFilter& filter, const cWString& name) override;
    void RemoveFilterPreset(nFilterStack::cFilter& filter, const cWString& name) override;
    void AddStack(cFilterStack& stack, const cWString& name) override;
    void RemoveStack(const cWString& name) override;
};

// The installation or removal of one item by its kind, with the guards of each kind (an installation acts only on an
// item that is not installed, a removal only on an installed one).
void InstallItem(cExtensionItem& item, cFileSystemInterface* package);
void RemoveItem(cExtensionItem& item, cFileSystemInterface* package);

// The kinds' routines.
void InstallCustomPanels(cExtensionItem& item, cFileSystemInterface* package);
void RemoveCustomPanels(cExtensionItem& item, cFileSystemInterface* package);
void RemovePapers(cExtensionItem& item, cFileSystemInterface* package);
void RemoveMixers(cExtensionItem& item);
void RemoveSounds(cExtensionItem& item, cFileSystemInterface* package);
void InstallPlugin(cExtensionItem& item, cFileSystemInterface* package);
void RemovePlugin(cExtensionItem& item, cFileSystemInterface* package);
// The walks over an item folder and its sub-folders: source is the folder on the package, destination the text that
// names what is filed (the display name at the first call, then with the sub-folders' names after "/").
void ImportPalettes(cFileSystemInterface* package, const cWString& source, const cWString& destination);
void RemovePalettes(cFileSystemInterface* package, const cWString& source, const cWString& destination);
void ImportFilterPresets(cFileSystemInterface* package, const cWString& source, const cWString& destination);
void RemoveFilterPresets(cFileSystemInterface* package, const cWString& source, const cWString& destination);
void ImportStacks(cFileSystemInterface* package, const cWString& source, const cWString& destination);
void RemoveStacks(cFileSystemInterface* package, const cWString& source, const cWString& destination);
// Deletes from the destination folder what a copy of the source folder put there; folders stay, emptied.
void DeleteCopiedFiles(const cFilePath& source, const cFilePath& destination);

// The bin-item names of a preset file (its settings read into file) and of a stack file; folder is the display name
// with the sub-folders, base the file's name before ".bin".
cWString FilterPresetItemName(const cConfigFile& file, const cWString& folder, const cWString& base);
cWString StackItemName(const cConfigFile& file, const cWString& folder, const cWString& base);

} // namespace LoadExtension
