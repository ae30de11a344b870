#pragma once
// Extension packages: a ".crvx" file (a ustar archive read through the read-only tar file system) or an unpacked
// folder of the same layout, holding "config.txt", one top-level folder per item, and per language a licence text and
// a splash image. Installing one shows its licence (when it names an author or a copyright holder), lets the user
// choose its items, installs the chosen ones and removes the others, each by its kind (app/extension_kinds.h), and
// records in the current configuration set's file which items are installed.
//
// Packages carry no signature: what they bring is treated as coming from outside (a custom panel installed from one
// asks before its first button that runs code).
#include <cstdint>

#include "foundation/pointer_array.h"
#include "foundation/wide_string.h"

class cConfigFile;
class cFilePath;
class cFileSystemInterface;

// The content kinds, by the number the item keeps.
enum eExtensionKind : int32_t {
    kExtensionKindCustomPanel = 1,
    kExtensionKindPaperDir = 2,
    kExtensionKindColorBins = 3,
    kExtensionKindColorMixers = 4,
    kExtensionKindFilterPresets = 5,
    kExtensionKindStacks = 6,
    kExtensionKindSoundDir = 7,
    kExtensionKindPlugin = 8,
};

// The platforms an item can name.
enum eExtensionPlatform : int32_t {
    kExtensionPlatformAny = 0,
    kExtensionPlatformMacOSX = 1,
    kExtensionPlatformLinux = 2,
    kExtensionPlatformWin32 = 3,
    kExtensionPlatformWin64 = 4,
    kExtensionPlatformAndroid = 5,
};

// One item of a package, made by the installer for one run.
class cExtensionItem {
public:
    // Maps the kind text first (an unknown kind leaves the item invalid), then the arch text (an unknown one leaves it
    // invalid); an installed item starts selected, one for a platform that cannot be chosen unselected.
    cExtensionItem(const cWString& kindText, const cWString& displayName, const cWString& archText,
                   const cWString& dependencyText, bool selected, const cWString& folder, int32_t order,
                   const cWString& tooltip);

    // Items for any platform or for 64-bit Windows can be chosen (the package format's word for "this program").
    bool IsSelectable() const;
    // Every dependency selected, and theirs, recursively; false at the first one that is not.
    bool DependenciesSelected() const;
    // No dependent selected, nor any of theirs, recursively; false at the first selected one.
    bool DependentsDeselected() const;
    // Selects every dependency and, recursively, theirs.
    void SelectDependencies();
    // Deselects every dependent and, recursively, theirs.
    void DeselectDependents();

    cExtensionItem* Dependency(int32_t index) const { return static_cast<cExtensionItem*>(mDependencies[index]); }
    cExtensionItem* Dependent(int32_t index) const { return static_cast<cExtensionItem*>(mDependents[index]); }

    bool mValid = false;
    int32_t mKind = 0;
    cWString mDisplayName;
    int32_t mPlatform = kExtensionPlatformAny;
    cWString mDependencyText;
    bool mSelected = false;
    cWString mFolder; // the item folder: also its section and its key in the installed-state records
    int32_t mOrder = 0;
    cWString mTooltip;
    cPointerArray mDependencies; // cExtensionItem*, not owned
    cPointerArray mDependents;   // cExtensionItem*, not owned
};

namespace LoadExtension {

// Installs the package (a ".crvx" file or a folder); reports every problem itself as a warning. 0 when the run ended
// (also when the list was not confirmed or held no valid item); 'canc' when the licence was not accepted; 'badf'
// when "config.txt" cannot be read or the folder cannot be opened; the open's or the tar reader's code.
int32_t InstallPackage(const cFilePath& package);

// The installed-state records in the current configuration set's file: [InstalledExtensions] folder = 1 or 0.
bool IsInstalled(const cExtensionItem& item);
void MarkInstalled(const cExtensionItem& item);
void MarkRemoved(const cExtensionItem& item);

// Links the item with the items of the run's list that its dependency text names (warning 70020 for a piece that
// names none).
void ResolveDependencies(cExtensionItem* item);

// Reads the items of the package into the run's list: every top-level entry with a section in the configuration
// whose kind and platform are known (warning 70026 for the others), linked with its dependencies and sorted by order.
void ReadPackageItems(const cConfigFile& config, cFileSystemInterface* package);
// Frees the run's items, empties the list and sets the reinstall flag again.
void FreeRunItems();

// The run's item list (cExtensionItem*), filled by a run and emptied at its end; the dialogs work on it.
cPointerArray& RunItems();
inline cExtensionItem* RunItem(int32_t index) {
    return static_cast<cExtensionItem*>(RunItems()[index]);
}
// The reinstall flag: true at first and after every run; the selection dialog toggles it.
bool& ReinstallFlag();

} // namespace LoadExtension
