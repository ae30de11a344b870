/*
 * Keeps settings in named sets, each a folder with its own config.ini under one root folder, and
 * records the current set in the root's system.ini. Initialise or SetRootFolder settles the root,
 * then ReadRoot lists its sets and opens the recorded one. Selecting, creating and duplicating
 * save and drop the open file through ReleaseSetConfig before OpenSet opens the next one.
 * Functions that return int32_t give 0 on success, else a four-character code.
 */
#include "app/config_manager.h"

#include <new>

#include "app/product.h"
#include "foundation/config_file.h"
#include "foundation/file_system.h"
#include "foundation/result_code.h"
#include "foundation/system_folders.h"

namespace {

// Destroy sets this back to null, so a later Get builds a fresh manager that needs Initialise
// again.
cConfigManager* gManager = nullptr;

// The string is never freed, so the reference stays valid even while other static objects are
// destroyed at exit.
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

// The product name is appended without a separator, so this relies on the application data
// folder's text ending in one.
cFilePath cConfigManager::GetDefaultRootFolder() {
    cWString folder = GetAppDataFolder();
    cWString product;
    MultiByteToWString(GetProductName(), 0).ToLower(product);
    folder += product;
    return cFilePath(folder);
}

// A name must be a single path component, because RootEntry appends it to the root and DeleteSet
// removes the result with its contents. "../up" fails on its slash, ".." on the explicit test.
bool cConfigManager::IsSafeSetName(const cWString& name) {
    if (name.IsEmpty() || name == u"." || name == u"..") {
        return false;
    }
    for (char16_t c : name.View()) {
        if (c == u'/' || c == u'\\' || c < 0x20 || c == 0x7F) {
            return false;
        }
    }
    return true;
}

// A name with nothing on disk passes, since OpenSet can make its folder from the template; a name
// taken by a plain file, such as system.ini itself, does not.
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
    if (cFilePath::CopyRecursive(source, destination)) {
        return true;
    }
    // The destination did not exist before the copy, so this removes just the partial result,
    // which would otherwise be listed as a set.
    destination.DeleteWithShell(false);
    return false;
}

bool cConfigManager::IsListed(const cWString& name) const {
    for (int32_t i = 0; i < mSetNames.Count(); ++i) {
        if (mSetNames[i] == name) {
            return true;
        }
    }
    return false;
}

// Appends without clearing, so callers pass an empty list. The entries come unsorted: the "first
// set" used as a fallback need not be the first by alphabet.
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

// Writes system.ini if it is absent, preferring "default", then the first set folder, then a new
// "default" from the template. A root holding just "alpha" gets Config=alpha.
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
            // The name is recorded even if this copy fails; OpenSet then tries the template again.
            CopyTemplate(RootEntry(kDefaultSetName));
            file.SetString(SystemSection(), ConfigKey(), kDefaultSetName);
        }
    }
    file.Save();
}

// An override counts only if it is an existing folder; otherwise the default root is used without
// any error. The install folder is stored first because CopyTemplate reads it.
void cConfigManager::Initialise(const cFilePath& installFolder, const cWString& rootOverride) {
    mInstallFolder = installFolder;
    const cFilePath defaultRoot = GetDefaultRootFolder();
    mRoot = defaultRoot;
    if (!rootOverride.IsEmpty()) {
        const cFilePath chosen(rootOverride);
        if (chosen.IsDirectory()) {
            mRoot = chosen;
        }
    }
    if (!mRoot.IsDirectory()) {
        bool created = mRoot.MakeDirectory(true, 0777);
        if (!created && mRoot != defaultRoot) {
            mRoot = defaultRoot;
            created = mRoot.IsDirectory() || mRoot.MakeDirectory(true, 0777);
        }
        if (created) {
            CopyTemplate(RootEntry(kDefaultSetName));
        }
    }
    ReadRoot();
}

// Returns false only when the current set cannot be saved, and then the root stays as it was. Just
// the last folder level is made here, so a root with a missing parent stays missing and the call
// still returns true.
bool cConfigManager::SetRootFolder(const cFilePath& folder) {
    if (folder == mRoot) {
        return true;
    }
    // The changes of the set being left belong to the old root: they are saved there before anything moves.
    if (!ReleaseSetConfig(true)) {
        return false;
    }
    mRoot = folder;
    if (!mRoot.IsDirectory() && mRoot.MakeDirectory(false, 0777)) {
        CopyTemplate(RootEntry(kDefaultSetName));
    }
    ReadRoot();
    return true;
}

void cConfigManager::ReadRoot() {
    // Comes before the listing, because it may make the "default" folder that the list must
    // include.
    EnsureSystemIni();
    mSetNames.Clear();
    ListSetFolders(mSetNames);
    delete mRootConfig;
    mRootConfig = nullptr;
    ReleaseSetConfig(false); // a set of the previous root is dropped unsaved (SetRootFolder saved it already)
    SelectFromSystemIni();
}

// Needs mSetNames filled, as it supplies the fallback. A recorded "gamma" without a folder is
// still usable and gets made by OpenSet; "../escape" is not, so the first listed set opens.
void cConfigManager::SelectFromSystemIni() {
    mRootConfig = new cConfigFile(RootEntry(kSystemIniName));
    cWString name;
    if (mRootConfig->HasKey(SystemSection(), ConfigKey())) {
        name = mRootConfig->GetString(SystemSection(), ConfigKey(), kDefaultSetName);
    }
    // A missing key or a name that cannot be a set folder here: the first set of the root.
    if (!IsUsableSetName(name)) {
        name = mSetNames.Count() > 0 ? mSetNames[0] : cWString(kDefaultSetName);
    }
    OpenSet(name);
}

// When saving fails the file stays open with its changes in memory, and the caller must not go on
// to OpenSet. Without save, the changes are dropped and the result is true.
bool cConfigManager::ReleaseSetConfig(bool save) {
    if (mSetConfig == nullptr) {
        return true;
    }
    if (save && mSetConfig->SaveIfModified() != 0) {
        return false;
    }
    delete mSetConfig;
    mSetConfig = nullptr;
    return true;
}

// Overwrites mSetConfig without deleting it, so ReleaseSetConfig must have succeeded first.
void cConfigManager::OpenSet(const cWString& name) {
    mSetName = name;
    mSetFolder = RootEntry(name);
    // A set without its folder gets one from the template; a listed name keeps its place in the list.
    if (!mSetFolder.IsDirectory() && !IsListed(name) && CopyTemplate(mSetFolder)) {
        mSetNames.Append(name);
    }
    mSetConfig = new cConfigFile(GetSetFolderFile(kConfigIniName));
    if (mRoot.IsDirectory()) {
        cConfigFile system(RootEntry(kSystemIniName));
        system.SetString(SystemSection(), ConfigKey(), name);
        system.Save();
    }
}

// Selecting the current set again also saves and reopens it. Success deletes the previous
// cConfigFile, so pointers to it must not be kept.
bool cConfigManager::SelectSet(const cWString& name) {
    if (!IsUsableSetName(name) || !ReleaseSetConfig(true)) {
        return false;
    }
    OpenSet(name);
    return true;
}

// On "writ" the new set stays on disk and in the list, while the old set remains current with its
// unsaved changes.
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
    // Copies what is on disk: changes still unsaved in the current set are written only later, in
    // SelectAdded, and do not reach the duplicate.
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
    // A failed delete matters only if the folder is still there; one that has already gone is
    // simply taken off the list.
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
    // The name is added even if the copy fails, so mSetNames[0] below exists.
    if (mSetNames.Count() == 0) {
        CopyTemplate(RootEntry(kDefaultSetName));
        mSetNames.Append(cWString(kDefaultSetName));
    }
    if (mSetConfig == nullptr) {
        OpenSet(mSetNames[0]);
    }
    return 0;
}
