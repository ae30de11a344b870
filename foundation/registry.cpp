#include "foundation/registry.h"

#include <memory>
#include <mutex>

#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/result_code.h"
#include "foundation/system_folders.h"

namespace {

constexpr int32_t kCurrentUser = FourCC("cuch");
constexpr int32_t kDefaultHive = FourCC("defo");

// Reads and writes of the two files are serialised, so a write's load-change-save is not interleaved.
std::mutex gRegistryLock;
std::unique_ptr<cFilePath> gMachineFile; // set by SetRegistryFiles, else the default place
std::unique_ptr<cFilePath> gUserFile;
std::unique_ptr<cFilePath> gInstallFolder; // set by SetRegistryInstallFolder, else the program's folder

// A settings file that also writes entries with empty values: an empty text is a value of its own here, distinct
// from a missing one.
class cRegistryFile : public cConfigFile {
public:
    explicit cRegistryFile(const cFilePath& path) : cConfigFile(path) {}

    int32_t Write(cFileInterface& file, bool byteOrderMark) override {
        return WriteSections(file, byteOrderMark, true);
    }
};

cFilePath MachineFile() {
    if (gMachineFile) {
        return *gMachineFile;
    }
    return cFilePath::CombineText(gInstallFolder ? *gInstallFolder : GetProgramFolder(), u"data/registry.ini");
}

// False when no home folder is known, so there is no user file.
bool UserFile(cFilePath& path) {
    if (gUserFile) {
        path = *gUserFile;
        return true;
    }
    const cWString configHome = GetAppDataFolder();
    if (configHome.IsEmpty()) {
        return false;
    }
    path = cFilePath::CombineText(cFilePath(configHome), u"corvana/registry.ini");
    return true;
}

cWString KeyPath(const char* subKey) {
    return cWString(u"Software\\Corvana Ateliers\\") + MultiByteToWString(subKey, 0);
}

} // namespace

cWString GetRegistryString(int32_t hive, const char* subKey, const char* valueName, const cWString& defaultValue) {
    const std::lock_guard<std::mutex> lock(gRegistryLock);
    const cWString section = KeyPath(subKey);
    const cWString name = MultiByteToWString(valueName, 0);
    cFilePath userPath;
    const bool hasUserFile = UserFile(userPath);

    if (hive != kCurrentUser) {
        // The key is opened in the machine file, else in the user's; a value missing there is looked for again
        // in the user's file alone.
        const cRegistryFile machine(MachineFile());
        if (machine.HasSection(section)) {
            if (machine.HasKey(section, name)) {
                return machine.GetValue(section, name);
            }
        } else if (!hasUserFile) {
            return defaultValue;
        }
    }
    if (!hasUserFile) {
        return defaultValue;
    }
    const cRegistryFile user(userPath);
    return user.HasKey(section, name) ? user.GetValue(section, name) : defaultValue;
}

cWString GetRegistryStringDefault(const char* subKey, const char* valueName, const cWString& defaultValue) {
    return GetRegistryString(kDefaultHive, subKey, valueName, defaultValue);
}

void SetRegistryString(int32_t hive, const char* subKey, const char* valueName, const cWString& text) {
    // Writing the machine file needs rights the program does not have: every hive code writes the user's file.
    const std::lock_guard<std::mutex> lock(gRegistryLock);
    cFilePath userPath;
    if (!UserFile(userPath)) {
        return;
    }
    cRegistryFile user(userPath);
    // Load it again to see whether it could be read: a file that exists but is not a settings file is left alone
    // rather than replaced by one holding only this value.
    const int32_t loaded = user.Reload();
    if (loaded != 0 && loaded != FourCC("open")) {
        return;
    }
    // A registry string ends at its first NUL.
    if (user.SetString(KeyPath(subKey), MultiByteToWString(valueName, 0), cWString(text.Text()))) {
        user.Save();
    }
}

void SetRegistryStringDefault(const char* subKey, const char* valueName, const cWString& text) {
    SetRegistryString(kDefaultHive, subKey, valueName, text);
}

void DeleteRegistryValue(int32_t hive, const char* subKey, const char* valueName) {
    if (hive != kCurrentUser) {
        return; // the machine file only, and it cannot be changed
    }
    const std::lock_guard<std::mutex> lock(gRegistryLock);
    cFilePath userPath;
    if (!UserFile(userPath)) {
        return;
    }
    cRegistryFile user(userPath);
    const cWString section = KeyPath(subKey);
    const cWString name = MultiByteToWString(valueName, 0);
    if (user.Reload() == 0 && user.HasKey(section, name)) {
        user.RemoveKey(section, name);
        user.Save();
    }
}

void SetRegistryInstallFolder(const cFilePath& folder) {
    const std::lock_guard<std::mutex> lock(gRegistryLock);
    gInstallFolder.reset(folder.GetComponentCount() > 0 ? new cFilePath(folder) : nullptr);
}

void SetRegistryFiles(const cFilePath* machineFile, const cFilePath* userFile) {
    const std::lock_guard<std::mutex> lock(gRegistryLock);
    gMachineFile.reset(machineFile != nullptr ? new cFilePath(*machineFile) : nullptr);
    gUserFile.reset(userFile != nullptr ? new cFilePath(*userFile) : nullptr);
}
