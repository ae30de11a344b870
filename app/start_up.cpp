/*
 * Guards the program's start and end around its settings: it checks that the settings folder can
 * be kept, picks the temporary folder, opens the disk block store there and saves changed settings
 * at the end. The steps that can fail warn the user themselves and return 0 or a code, so a caller
 * only tests for non-zero. OpenDiskBlockStore calls LoadTempFolder first, because the store's
 * folder comes from it.
 */
#include "app/start_up.h"

#include <cmath>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "config/product.h"
#include "foundation/config_file.h"
#include "foundation/disk_block_store.h"
#include "foundation/registry.h"
#include "foundation/result_code.h"
#include "foundation/system_folders.h"
#include "foundation/user_interaction.h"

namespace nUI = nBase::nUserInteraction;

int32_t CheckConfigurationFolders() {
    cFilePath failed;
    if (cConfigManager::Get()->CheckWritable(failed) == 0) {
        return 0;
    }
    nUI::WarningDefaultButton(cWString(u"The settings folder ") + failed.GetText() +
                              u" cannot be made or written: the program cannot keep its settings and stops.");
    return FourCC("conf");
}

void LoadTempFolder() {
    const cWString system = GetTempFolder();
    const cWString stored = GetRegistryString(FourCC("cuch"), GetProductName(), "temp", system);
    cWString folder = GetConfigString(u"Main", u"temp", stored);
    // An empty folder stays empty, and testing for it first keeps the index Length() - 1 from
    // falling below 0. "/work" becomes "/work/", while a text ending in a backslash is left alone.
    if (!folder.IsEmpty() && folder[folder.Length() - 1] != u'/' && folder[folder.Length() - 1] != u'\\') {
        folder += u'/';
    }
    SetPreferredTempFolder(folder);
}

int32_t OpenDiskBlockStore() {
    LoadTempFolder();
    // The default passes through text: a budget of -1 becomes "-1.000000", reads back as negative
    // and so keeps kAutomaticBudget below.
    const cWString present = cWString::Format(u"%f", double(cDiskMap::Budget()));
    const double size = GetConfigString(u"Main", u"CacheSize", present).ToDouble();
    // Whole bytes; sizes beyond any memory are capped rather than overflowing the conversion.
    int64_t budget = cDiskMap::kAutomaticBudget;
    // A NaN fails this test as well and leaves the choice to the store.
    if (size >= 0.0) {
        budget = size < 9.0e18 ? int64_t(std::trunc(size)) : int64_t(9.0e18);
    }
    if (cDiskMap::Initialise(budget)) {
        return 0;
    }
    nUI::WarningDefaultButton(cWString(u"The disk cache cannot be opened in ") + GetPreferredTempFolder() +
                              u" nor in the system's temporary folder " + GetTempFolder() +
                              u": the program cannot hold images and stops.");
    return FourCC("cach");
}

int32_t SaveSettingsAtExit() {
    cConfigManager* manager = cConfigManager::Get();
    cConfigFile* config = manager->ConfigFile();
    // Without a settings file object there is nothing to save, which counts as success.
    if (config == nullptr || config->SaveIfModified() == 0) {
        return 0;
    }
    if (config->IsUnreadable()) {
        nUI::WarningDefaultButton(cWString(u"The settings were not saved: ") +
                                  manager->GetSetFolderFile(u"config.ini").GetText() +
                                  u" could not be read at start and is left as it was.");
        return FourCC("save");
    }
    nUI::WarningDefaultButton(cWString(u"The settings could not be saved to ") +
                              manager->GetSetFolderFile(u"config.ini").GetText() + u".");
    return FourCC("save");
}
