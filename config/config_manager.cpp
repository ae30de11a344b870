#include "config/config_manager.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "config/product.h"
#include "foundation/config_file.h"
#include "foundation/file_system.h"
#include "foundation/registry.h"
#include "foundation/result_code.h"
#include "foundation/system_folders.h"
#include "foundation/user_interaction.h"
#include "platform/file_ops.h"

namespace {

cConfigManager* gManager = nullptr;

const cWString& SystemSection() {
    static const cWString* const text = new cWString(u"System");
    return *text;
}

const cWString& ConfigKey() {
    static const cWString* const text = new cWString(u"Config");
    return *text;
}

constexpr const char16_t* kDefaultSetName = u"default";
constexpr const char16_t* kSystemIniName = u"system.ini";
constexpr const char16_t* kConfigIniName = u"config.ini";
constexpr const char16_t* kTemplateFolderName = u"Default Config";

// The longest name of a folder entry, in bytes of its file-system form.
constexpr int32_t kMaxNameBytes = 255;

namespace fs = std::filesystem;

fs::path DiskPath(const cFilePath& path) {
    return fs::path(path.GetNarrowText());
}

// The folders made for the user's settings are private to the user (0700) whatever the umask, like the settings
// files written in them (0600). Links are left alone.
void MakePrivate(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    if (fs::is_directory(status)) {
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::replace, error);
    } else if (fs::is_regular_file(status)) {
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, error);
    }
}

void MakeTreePrivate(const cFilePath& folder) {
    const fs::path root = DiskPath(folder);
    MakePrivate(root);
    std::error_code error;
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        MakePrivate(it->path());
    }
}

// Makes a folder, and with parents its missing parent folders, each private to the user. True when a folder is
// there afterwards.
bool MakePrivateFolder(const cFilePath& folder, bool parents) {
    if (folder.IsDirectory()) {
        return true;
    }
    if (parents && folder.GetComponentCount() > 1) {
        const cFilePath parent = folder.GetParent();
        if (!parent.ExistsOnDisk() && !MakePrivateFolder(parent, true)) {
            return false;
        }
    }
    // Only a folder made here is made private: one that appeared meanwhile (or that the check above did not see as
    // a folder) keeps its mode.
    if (mkdir(folder.GetNarrowText(), 0700) != 0) {
        return folder.IsDirectory();
    }
    MakePrivate(DiskPath(folder));
    return true;
}

// True when a file can be made in the folder (checked by making and removing one).
bool CanWriteIn(const cFilePath& folder) {
    std::string probe = std::string(folder.GetNarrowText()) + "/.write-test-XXXXXX";
    const int descriptor = mkstemp(probe.data());
    if (descriptor < 0) {
        return false;
    }
    close(descriptor);
    unlink(probe.c_str());
    return true;
}

// Temporary files of saves are made beside their target as ".tmp" and six letters or digits. One left by a save that
// was interrupted (the program killed, the machine stopped) is never used again; any older than this is such a one.
constexpr double kStaleSaveFileAge = 10 * 60;

bool IsSaveFileName(const std::string& name) {
    if (name.size() != 10 || name.compare(0, 4, ".tmp") != 0) {
        return false;
    }
    for (size_t i = 4; i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) {
            return false;
        }
    }
    return true;
}

// Removes the stale temporary files of saves in the folder (plain files only; links and folders stay).
void RemoveStaleSaveFiles(const cFilePath& folder) {
    std::vector<std::string> names;
    if (!nPlatform::ListFolder(folder.GetNarrowText(), names)) {
        return;
    }
    const double now = double(std::time(nullptr));
    for (const std::string& name : names) {
        if (!IsSaveFileName(name)) {
            continue;
        }
        const std::string path = std::string(folder.GetNarrowText()) + "/" + name;
        nPlatform::cEntryStatus status;
        if (nPlatform::GetLinkStatus(path.c_str(), status) && status.kind == nPlatform::kEntryFile &&
            now - status.modifiedTime > kStaleSaveFileAge) {
            unlink(path.c_str());
        }
    }
}

} // namespace

cConfigManager::cConfigManager() : mSetConfig(nullptr), mRootConfig(nullptr) {}

cConfigManager::~cConfigManager() {
    delete mSetConfig;
    delete mRootConfig;
}

cConfigManager* cConfigManager::Get() {
    if (gManager == nullptr) {
        gManager = new cConfigManager();
    }
    return gManager;
}

void cConfigManager::Destroy() {
    delete gManager;
    gManager = nullptr;
}

cFilePath cConfigManager::GetDefaultRootFolder() {
    cWString folder = GetAppDataFolder();
    cWString product;
    MultiByteToWString(GetProductName(), 0).ToLower(product);
    folder += product;
    return cFilePath(folder);
}

bool cConfigManager::IsSafeSetName(const cWString& name) {
    if (name.IsEmpty() || name == u"." || name == u"..") {
        return false;
    }
    // U+FFFD stands for bytes that were not UTF-8: such a name cannot give back the folder it came from.
    for (char16_t c : name.View()) {
        if (c == u'/' || c == u'\\' || c < 0x20 || c == 0x7F || c == 0xFFFD) {
            return false;
        }
    }
    const cNarrowText bytes(name, true);
    return bytes.Length() <= kMaxNameBytes;
}

bool cConfigManager::IsUsableSetName(const cWString& name) const {
    if (!IsSafeSetName(name)) {
        return false;
    }
    const cFilePath entry = RootEntry(name);
    return entry.IsDirectory() || !entry.Exists();
}

cFilePath cConfigManager::RootEntry(const cWString& name) const {
    cFilePath entry(mRoot);
    entry.AppendComponent(name);
    return entry;
}

cFilePath cConfigManager::TemplateFolder() const {
    cFilePath folder(mInstallFolder);
    folder.AppendComponent(kTemplateFolderName);
    return folder;
}

cFilePath cConfigManager::GetSetFolderFile(const cWString& relativeName) const {
    return cFilePath::Combine(mSetFolder, relativeName);
}

bool cConfigManager::CopyTemplate(const cFilePath& destination) const {
    // Never copied over an existing entry: the template would replace the settings there.
    const cFilePath source = TemplateFolder();
    if (!source.IsDirectory() || destination.Exists()) {
        return false;
    }
    // The folder is made here first, so that what is made private afterwards is only what this copy made.
    if (mkdir(destination.GetNarrowText(), 0700) != 0) {
        return false;
    }
    if (cFilePath::CopyRecursive(source, destination)) {
        MakeTreePrivate(destination);
        return true;
    }
    destination.DeleteWithShell(false);
    return false;
}

void cConfigManager::CompleteSet(const cFilePath& folder) const {
    // A set left half-made (the disk ran full while it was copied) gets what it lacks of the template; nothing in it
    // is replaced.
    const cFilePath source = TemplateFolder();
    // Any entry of that name counts, a link that cannot be followed included: it is not replaced.
    nPlatform::cEntryStatus status;
    const bool hasConfig = nPlatform::GetLinkStatus(cFilePath::Combine(folder, kConfigIniName).GetNarrowText(), status);
    if (!folder.IsDirectory() || hasConfig || !source.IsDirectory()) {
        return;
    }
    cWStringList names;
    if (!source.ListNames(names)) {
        return;
    }
    for (int32_t i = 0; i < names.Count(); ++i) {
        const cFilePath target = cFilePath::Combine(folder, names[i]);
        if (!target.Exists() && cFilePath::CopyRecursive(cFilePath::Combine(source, names[i]), target)) {
            MakeTreePrivate(target);
        }
    }
}

int32_t cConfigManager::CheckWritable(cFilePath& failed) const {
    if (!mRoot.IsDirectory() || !RootEntry(kSystemIniName).Exists() || !CanWriteIn(mRoot)) {
        failed = mRoot;
        return FourCC("root");
    }
    const bool templateHasConfig = cFilePath::Combine(TemplateFolder(), kConfigIniName).Exists();
    // A "config.ini" that is there but cannot be read counts as there: it was reported when the set was opened.
    nPlatform::cEntryStatus status;
    const bool hasConfig = nPlatform::GetLinkStatus(GetSetFolderFile(kConfigIniName).GetNarrowText(), status);
    if (!mSetFolder.IsDirectory() || (templateHasConfig && !hasConfig) || !CanWriteIn(mSetFolder)) {
        failed = mSetFolder;
        return FourCC("set ");
    }
    return 0;
}

bool cConfigManager::IsListed(const cWString& name) const {
    for (int32_t i = 0; i < mSetNames.Count(); ++i) {
        if (mSetNames[i] == name) {
            return true;
        }
    }
    return false;
}

void cConfigManager::ListSetFolders(cWStringList& names) const {
    cWStringList entries;
    mRoot.GetFileSystem()->List(mRoot, entries, kSortNone, kListSkipDotEntries);
    for (int32_t i = 0; i < entries.Count(); ++i) {
        if (IsSafeSetName(entries[i]) && RootEntry(entries[i]).IsDirectory()) {
            names.Append(entries[i]);
        }
    }
}

const cWStringList& cConfigManager::GetSetNames(bool refresh) {
    if (refresh) {
        mSetNames.Clear();
        ListSetFolders(mSetNames);
    }
    return mSetNames;
}

void cConfigManager::EnsureSystemIni() {
    const cFilePath path = RootEntry(kSystemIniName);
    if (path.Exists() || !mRoot.IsDirectory()) {
        return;
    }
    cConfigFile file(path);
    if (RootEntry(kDefaultSetName).IsDirectory()) {
        file.SetString(SystemSection(), ConfigKey(), kDefaultSetName);
    } else {
        cWStringList folders;
        ListSetFolders(folders);
        if (folders.Count() > 0) {
            file.SetString(SystemSection(), ConfigKey(), folders[0]);
        } else {
            CopyTemplate(RootEntry(kDefaultSetName));
            file.SetString(SystemSection(), ConfigKey(), kDefaultSetName);
        }
    }
    file.Save();
}

void cConfigManager::Initialise(const cFilePath& installFolder, const cWString& rootOverride) {
    mInstallFolder = installFolder;
    // The machine's settings file lives in the same installation's data folder, whichever layout was found.
    SetRegistryInstallFolder(installFolder);
    const cFilePath defaultRoot = GetDefaultRootFolder();
    mRoot = defaultRoot;
    if (!rootOverride.IsEmpty()) {
        const cFilePath chosen(rootOverride);
        if (chosen.IsDirectory()) {
            mRoot = chosen;
        }
    }
    if (!mRoot.IsDirectory()) {
        bool created = MakePrivateFolder(mRoot, true);
        if (!created && mRoot != defaultRoot) {
            mRoot = defaultRoot;
            created = MakePrivateFolder(mRoot, true);
        }
        if (created) {
            CopyTemplate(RootEntry(kDefaultSetName));
        }
    }
    ReadRoot();
    RemoveStaleSaveFiles(mRoot);
    RemoveStaleSaveFiles(mSetFolder);
}

bool cConfigManager::SetRootFolder(const cFilePath& folder) {
    if (folder == mRoot) {
        return true;
    }
    // The changes of the set being left belong to the old root: they are saved there before anything moves.
    if (!ReleaseSetConfig(true)) {
        return false;
    }
    mRoot = folder;
    if (!mRoot.IsDirectory() && MakePrivateFolder(mRoot, false)) {
        CopyTemplate(RootEntry(kDefaultSetName));
    }
    ReadRoot();
    return true;
}

void cConfigManager::ReadRoot() {
    EnsureSystemIni();
    mSetNames.Clear();
    ListSetFolders(mSetNames);
    delete mRootConfig;
    mRootConfig = nullptr;
    ReleaseSetConfig(false); // a set of the previous root is dropped unsaved (SetRootFolder saved it already)
    SelectFromSystemIni();
}

void cConfigManager::SelectFromSystemIni() {
    mRootConfig = new cConfigFile(RootEntry(kSystemIniName));
    cWString name;
    if (mRootConfig->HasKey(SystemSection(), ConfigKey())) {
        name = mRootConfig->GetString(SystemSection(), ConfigKey(), kDefaultSetName);
    }
    if (name.IsEmpty()) {
        // No set named: the first set of the root.
        name = mSetNames.Count() > 0 ? mSetNames[0] : cWString(kDefaultSetName);
    } else if (!IsUsableSetName(name)) {
        // A name that cannot be a set folder here is never made into one.
        const cWString path = RootEntry(kSystemIniName).GetText();
        nBase::nUserInteraction::WarningDefaultButton(cWString(u"The configuration set \"") + name + u"\" named in " +
                                                      path +
                                                      u" cannot be a set folder; the set \"default\" is used instead.");
        name = kDefaultSetName;
    }
    OpenSet(name);
}

bool cConfigManager::ReleaseSetConfig(bool save) {
    if (mSetConfig == nullptr) {
        return true;
    }
    // Settings of a file that could not be read have nowhere to go: they were never allowed to replace it.
    if (save && !mSetConfig->IsUnreadable() && mSetConfig->SaveIfModified() != 0) {
        return false;
    }
    delete mSetConfig;
    mSetConfig = nullptr;
    return true;
}

void cConfigManager::OpenSet(const cWString& name) {
    mSetName = name;
    mSetFolder = RootEntry(name);
    // A set without its folder gets one from the template; a listed name keeps its place in the list.
    if (!mSetFolder.IsDirectory() && !IsListed(name) && CopyTemplate(mSetFolder)) {
        mSetNames.Append(name);
    }
    CompleteSet(mSetFolder);
    mSetConfig = new cConfigFile(GetSetFolderFile(kConfigIniName));
    if (mSetConfig->IsUnreadable()) {
        // Its settings are unknown: they are neither shown as defaults without a word nor replaced at exit.
        nBase::nUserInteraction::WarningDefaultButton(
            cWString(u"The settings file ") + GetSetFolderFile(kConfigIniName).GetText() +
            u" is there but cannot be read: the program runs on its default settings and leaves the file as it is; "
            u"changed settings are not saved over it.");
    } else if (mSetConfig->GetFirstCutLine() > 0) {
        // The format holds lines of 32765 bytes; a longer one was cut, and the user should know which.
        nBase::nUserInteraction::WarningDefaultButton(
            cWString::Format(u"Line %d of ", int(mSetConfig->GetFirstCutLine())) +
            GetSetFolderFile(kConfigIniName).GetText() +
            u" is longer than the 32765 bytes a line of a settings file holds: its value is cut there and the rest is "
            u"read as further lines.");
    }
    if (mRoot.IsDirectory()) {
        cConfigFile system(RootEntry(kSystemIniName));
        system.SetString(SystemSection(), ConfigKey(), name);
        system.Save();
    }
}

bool cConfigManager::SelectSet(const cWString& name) {
    if (!IsUsableSetName(name) || !ReleaseSetConfig(true)) {
        return false;
    }
    OpenSet(name);
    return true;
}

int32_t cConfigManager::SelectAdded(const cWString& name) {
    if (!ReleaseSetConfig(true)) {
        return FourCC("writ");
    }
    OpenSet(name);
    return 0;
}

int32_t cConfigManager::CreateSet(const cWString& name) {
    if (!IsSafeSetName(name)) {
        return FourCC("name");
    }
    if (IsListed(name) || RootEntry(name).Exists()) {
        return FourCC("exis");
    }
    if (!CopyTemplate(RootEntry(name))) {
        return FourCC("copy");
    }
    mSetNames.Append(name);
    return SelectAdded(name);
}

int32_t cConfigManager::DuplicateSet(const cWString& newName, const cWString& sourceName) {
    if (!IsSafeSetName(newName) || !IsSafeSetName(sourceName)) {
        return FourCC("name");
    }
    const cFilePath destination = RootEntry(newName);
    if (IsListed(newName) || destination.Exists()) {
        return FourCC("exis");
    }
    const cFilePath source = RootEntry(sourceName);
    if (!source.IsDirectory()) {
        return FourCC("copy");
    }
    if (!cFilePath::CopyRecursive(source, destination)) {
        destination.DeleteWithShell(false);
        return FourCC("copy");
    }
    mSetNames.Append(newName);
    return SelectAdded(newName);
}

int32_t cConfigManager::DeleteSet(const cWString& name) {
    if (!IsSafeSetName(name)) {
        return FourCC("name");
    }
    if (!IsListed(name)) {
        return FourCC("exis");
    }
    const cFilePath folder = RootEntry(name);
    if (!folder.DeleteWithShell(false) && folder.Exists()) {
        return FourCC("remv");
    }
    for (int32_t i = 0; i < mSetNames.Count(); ++i) {
        if (mSetNames[i] == name) {
            mSetNames.RemoveRange(i, 1);
            break;
        }
    }
    const bool wasCurrent = name == mSetName;
    if (wasCurrent) {
        // Its folder is gone: there is nothing left to save the changes into.
        ReleaseSetConfig(false);
    }
    if (mSetNames.Count() == 0) {
        CopyTemplate(RootEntry(kDefaultSetName));
        mSetNames.Append(cWString(kDefaultSetName));
    }
    if (mSetConfig == nullptr) {
        OpenSet(mSetNames[0]);
    }
    return 0;
}
