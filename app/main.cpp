// Program entry: finds the installation, takes the configuration root and set into use (making them on the first
// start), loads the localised texts, prints the version line and exits.
#include <cstdio>

#include "app/config_manager.h"
#include "app/localisation.h"
#include "app/product.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/registry.h"
#include "foundation/system_folders.h"
#include "foundation/system_info.h"
#include "foundation/wide_string.h"
#include "image/blending_modes.h"

namespace {

constexpr int32_t kHiveCurrentUser = 'cuch';

} // namespace

int main(int argc, char** argv) {
    const cFilePath installFolder = GetProgramFolder();
    const cWString rootOverride = GetRegistryString(kHiveCurrentUser, GetProductName(), "configsdir", cWString());
    cConfigManager* manager = cConfigManager::Get();
    manager->Initialise(installFolder, rootOverride);
    manager->SetPluginsFolder(cFilePath::CombineText(installFolder, u"plugins"));

    const bool localised = LoadLocalisation();
    SetBlendingModeTextLookup([](uint32_t id) { return cWString(GetLocalizedText(id)); });

    cNarrowText version(GetVersionText(7));
    cNarrowText platform(nOS::GetPlatformName());
    std::printf("Corvana Studio %s %s\n", version.Data(), platform.Data());

    int result = 0;
    if (cConfigFile* config = manager->ConfigFile()) {
        if (config->SaveIfModified() != 0)
            result = 1;
    }
    cConfigManager::Destroy();
    return localised ? result : 1;
}
