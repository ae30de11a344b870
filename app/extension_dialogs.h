#pragma once
// The two modal dialogs of the extension-package installer: the licence dialog, shown when a package names an author
// or a copyright holder, and the selection dialog that lists the package's items with their dependencies.
#include <cstdint>

#include "foundation/wide_string.h"

class cAIRequester;
class cConfigFile;
class cFileSystemInterface;
class cRGBABlock;

namespace LoadExtension {

// The selection dialog over the run's item list (LoadExtension::RunItems) with the description above it; true when
// it was closed with OK. It changes only the items' selected flags and the reinstall flag.
bool RunSelectionDialog(const cWString& description);
int64_t OnSelectionDialogEvent(cAIRequester* requester, uint32_t event, void* data);
int64_t OnItemListEvent(cAIRequester* requester, uint32_t event, void* data);
// The row toggle: a warning for an item of another platform; questions before the items an item needs are selected
// with it or the items that need it are deselected with it; then every row shows its item's state.
void ToggleItem(int32_t index);

// The licence dialog of the package: 0 when accepted, 'canc' otherwise.
int32_t ShowLicense(cConfigFile& config, cFileSystemInterface* package);

} // namespace LoadExtension

class cExtensionLicenseDialog {
public:
    cExtensionLicenseDialog(cConfigFile& config, cFileSystemInterface* package);
    ~cExtensionLicenseDialog();
    cExtensionLicenseDialog(const cExtensionLicenseDialog&) = delete;
    cExtensionLicenseDialog& operator=(const cExtensionLicenseDialog&) = delete;

    // 0 when the user accepted, 'canc' otherwise.
    int32_t Run();
    // The licence text of the user's language, else the English one.
    void LoadLicenseText();
    // The splash image of the user's language, else the English one.
    void LoadSplashScreen();
    int64_t OnEvent(cAIRequester* requester, uint32_t event, void* data);

    // The window height in interface units for what was loaded and the author and copyright lines.
    int32_t WindowHeight(bool author, bool copyright) const;

    cAIRequester* mRequester = nullptr;
    cConfigFile& mConfig;
    cFileSystemInterface* mPackage;
    int32_t mResult = 0;
    bool mHasSplash = false;
    cRGBABlock* mSplash = nullptr;
    bool mHasLicense = false;
    cWString mLicense;
    bool mAcceptChecked = false; // the state of the accept box
};

int64_t OnLicenseDialogEvent(cAIRequester* requester, uint32_t event, void* data);
