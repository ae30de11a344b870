#pragma once
// For fuzz targets whose readers take their values from the current configuration set's "config.ini": one private
// 0700 folder per process holding an installation (its "Default Config") and a configuration root, the configuration
// manager started on them with the user's settings folder inside, and the set's settings replaced by the input's
// bytes for every input. The folder goes when the process ends normally.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>

#include "config/config_manager.h"
#include "foundation/config_file.h"
#include "foundation/file.h"
#include "foundation/file_path.h"
#include "foundation/wide_string.h"
#include "platform/testing/temp_folder.h"

class cFuzzConfigSet {
public:
    // The set's settings, read from the bytes (whatever they held before is dropped).
    static cConfigFile& Load(const uint8_t* data, size_t size) {
        cConfigFile& config = *Get().mConfig;
        config.Clear();
        cFileMemory file(data, int64_t(size));
        config.Read(file);
        return config;
    }
    // The private folder.
    static const std::string& Folder() { return Get().mFolder.Path(); }
    // The current set's folder.
    static cFilePath SetFolder() {
        Get();
        return cConfigManager::Get()->GetSetFolder();
    }

private:
    static cFuzzConfigSet& Get() {
        static cFuzzConfigSet set;
        return set;
    }
    cFuzzConfigSet() {
        const std::string& base = mFolder.Path();
        if (base.empty())
            std::abort();
        const std::string install = base + "/install";
        const std::string defaults = install + "/Default Config";
        if (mkdir(install.c_str(), 0700) != 0 || mkdir(defaults.c_str(), 0700) != 0 ||
            mkdir((base + "/root").c_str(), 0700) != 0 || mkdir((base + "/xdg").c_str(), 0700) != 0)
            std::abort();
        std::ofstream(defaults + "/config.ini") << "[Main]\n";
        setenv("XDG_CONFIG_HOME", (base + "/xdg").c_str(), 1);
        cConfigManager* manager = cConfigManager::Get();
        manager->Initialise(cFilePath(MultiByteToWString(install.c_str(), 1)),
                            MultiByteToWString((base + "/root").c_str(), 1));
        mConfig = manager->ConfigFile();
        if (mConfig == nullptr)
            std::abort();
    }
    ~cFuzzConfigSet() { cConfigManager::Destroy(); }
    cFuzzConfigSet(const cFuzzConfigSet&) = delete;
    cFuzzConfigSet& operator=(const cFuzzConfigSet&) = delete;

    cTempFolder mFolder;
    cConfigFile* mConfig = nullptr;
};
