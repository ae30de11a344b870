#include "app/extension_package.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "app/extension_dialogs.h"
#include "app/extension_kinds.h"
#include "config/config_manager.h"
#include "config/localisation.h"
#include "foundation/config_file.h"
#include "foundation/file.h"
#include "foundation/file_path.h"
#include "foundation/file_system.h"
#include "foundation/file_system_tar.h"
#include "foundation/result_code.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string_list.h"
#include "gui/progress.h"

namespace {

using nBase::nUserInteraction::LocalizedText;
using nBase::nUserInteraction::WarningDefaultButton;

constexpr uint32_t kTextProgressTitle = 70003;
constexpr uint32_t kTextMissingDependency = 70020;
constexpr uint32_t kTextBadPackage = 70026;
constexpr uint32_t kTextRefused = 27390;
constexpr uint32_t kTextUnsigned = 27301;
constexpr uint32_t kTextAltered = 27302;

const char16_t kInstalledSection[] = u"InstalledExtensions";
const char16_t kGlobalSection[] = u"GLOBAL";
const char16_t kSignatureName[] = u"signature.sig";

// The bounds of the signature walk: deeper nesting or more entries refuse the package.
constexpr int32_t kMaxPackageDepth = 64;
constexpr size_t kMaxPackageEntries = 100000;
constexpr int32_t kReadBlock = 65536;

cPointerArray gItems;
bool gReinstall = true;
int32_t gOrderCounter = 1000000000;

cConfigFile* SetConfig() {
    cConfigManager* manager = cConfigManager::Get();
    return manager != nullptr ? manager->ConfigFile() : nullptr;
}

struct cKindName {
    const char16_t* text;
    int32_t kind;
};
constexpr cKindName kKinds[] = {
    {u"CustomPanel", kExtensionKindCustomPanel}, {u"Paper.Dir", kExtensionKindPaperDir},
    {u"Color.Bins", kExtensionKindColorBins},    {u"Color.Mixers", kExtensionKindColorMixers},
    {u"FX.FX", kExtensionKindFilterPresets},     {u"FX.Stack", kExtensionKindStacks},
    {u"Sound.Dir", kExtensionKindSoundDir},      {u"Plugin", kExtensionKindPlugin},
};
struct cArchName {
    const char16_t* text;
    int32_t platform;
};
constexpr cArchName kArchs[] = {
    {u"*/*", kExtensionPlatformAny},
    {u"Win64/*", kExtensionPlatformWin64},
    {u"Win64/Intel", kExtensionPlatformWin64},
    {u"Win32/*", kExtensionPlatformWin32},
    {u"Win32/Intel", kExtensionPlatformWin32},
    {u"MacOSX/*", kExtensionPlatformMacOSX},
    {u"MacOSX/68K", kExtensionPlatformMacOSX},
    {u"MacOSX/PPC", kExtensionPlatformMacOSX},
    {u"MacOSX/Intel", kExtensionPlatformMacOSX},
    {u"Linux/*", kExtensionPlatformLinux},
    {u"Linux/Intel", kExtensionPlatformLinux},
    {u"Android/*", kExtensionPlatformAndroid},
};

// The dependency operations recurse through the links; the visited list stops a cycle (an item that needs itself,
// directly or through others) from running without end, and changes nothing on links without cycles.
using tVisited = std::vector<const cExtensionItem*>;
bool Visit(tVisited& visited, const cExtensionItem* item) {
    if (std::find(visited.begin(), visited.end(), item) != visited.end())
        return false;
    visited.push_back(item);
    return true;
}

bool AllDependenciesSelected(const cExtensionItem& item, tVisited& visited) {
    for (int32_t i = 0; i < item.mDependencies.Count(); ++i) {
        const cExtensionItem* dependency = item.Dependency(i);
        if (!dependency->mSelected)
            return false;
        if (Visit(visited, dependency) && !AllDependenciesSelected(*dependency, visited))
            return false;
    }
    return true;
}

bool NoDependentSelected(const cExtensionItem& item, tVisited& visited) {
    for (int32_t i = 0; i < item.mDependents.Count(); ++i) {
        const cExtensionItem* dependent = item.Dependent(i);
        if (dependent->mSelected)
            return false;
        if (Visit(visited, dependent) && !NoDependentSelected(*dependent, visited))
            return false;
    }
    return true;
}

void SelectAll(cExtensionItem& item, tVisited& visited) {
    for (int32_t i = 0; i < item.mDependencies.Count(); ++i) {
        cExtensionItem* dependency = item.Dependency(i);
        dependency->mSelected = true;
        if (Visit(visited, dependency))
            SelectAll(*dependency, visited);
    }
}

void DeselectAll(cExtensionItem& item, tVisited& visited) {
    for (int32_t i = 0; i < item.mDependents.Count(); ++i) {
        cExtensionItem* dependent = item.Dependent(i);
        dependent->mSelected = false;
        if (Visit(visited, dependent))
            DeselectAll(*dependent, visited);
    }
}

// --- the signature walk ---

struct cPackageEntry {
    std::u16string path; // below the root, "/" between components
    bool folder = false;
};

// Collects the entries below the folder; 0, 'deep' or 'many'.
int32_t CollectEntries(cFileSystemInterface* package, const std::u16string& folder, int32_t depth,
                       std::vector<cPackageEntry>& entries) {
    if (depth > kMaxPackageDepth)
        return FourCC("deep");
    cWStringList names;
    package->List(cFilePath(cWString(folder.c_str()), package), names, kSortNone, kListSkipDotEntries);
    for (int32_t i = 0; i < names.Count(); ++i) {
        const cWString& name = names[i];
        // A name that cannot be one component is never reached by the installer either.
        if (!cFilePath::IsSafeComponent(name))
            continue;
        std::u16string path =
            folder.empty() ? std::u16string(name.View()) : folder + u"/" + std::u16string(name.View());
        if (depth == 0 && path == kSignatureName)
            continue;
        const int32_t type = package->Type(cFilePath(cWString(path.c_str()), package));
        if (type != kFileTypeFolder && type != kFileTypeFile)
            continue;
        if (entries.size() >= kMaxPackageEntries)
            return FourCC("many");
        entries.push_back({path, type == kFileTypeFolder});
        if (type == kFileTypeFolder) {
            if (const int32_t result = CollectEntries(package, path, depth + 1, entries))
                return result;
        }
    }
    return 0;
}

int32_t FeedFile(cSignedDataCheck& check, cFileSystemInterface* package, const cFilePath& path) {
    const int64_t size = package->Size(path);
    uint8_t header[8];
    for (int i = 0; i < 8; ++i)
        header[i] = uint8_t(uint64_t(size) >> (56 - 8 * i));
    if (const int32_t result = check.Update(header, 8))
        return result;
    std::unique_ptr<cFileInterface> file(package->Open(path, 1));
    if (!file)
        return FourCC("read");
    std::vector<uint8_t> block(kReadBlock);
    int64_t total = 0;
    for (;;) {
        const int32_t n = file->Read(block.data(), kReadBlock);
        if (n <= 0)
            break;
        total += n;
        if (total > size)
            break;
        if (const int32_t result = check.Update(block.data(), n))
            return result;
    }
    file->Close();
    return total == size ? 0 : FourCC("read");
}

// Splits the description at every backslash followed by "n" and joins the pieces with line feeds.
cWString DescriptionLines(const cWString& text) {
    cWString lines = text;
    lines.ReplaceAll(u"\\n", 2, u"\n", 1);
    return lines;
}

void WarnRefused(const cFilePath& package, int32_t result) {
    cWString reason;
    if (result == FourCC("open"))
        reason = LocalizedText(kTextUnsigned);
    else if (result == FourCC("!sig"))
        reason = LocalizedText(kTextAltered);
    else
        reason = SignatureRefusalReason(result);
    WarningDefaultButton(LocalizedText(kTextRefused) + u"\n" + package.GetText() + u"\n" + reason);
}

// Reads the item section of the name and makes its item; null after warning 70026 when it is no valid item.
cExtensionItem* ReadItem(const cConfigFile& config, const cWString& name) {
    const cWString kind = config.GetString(name, cWString(u"kind"), u"");
    if (kind.IsEmpty() || !cFilePath::IsSafeComponent(name)) {
        WarningDefaultButton(LocalizedText(kTextBadPackage));
        return nullptr;
    }
    const cWString displayName = config.GetString(name, cWString(u"name"), name);
    const cWString arch = config.GetString(name, cWString(u"arch"), u"*/*");
    const cWString dependencies = config.GetString(name, cWString(u"dependencies"), u"");
    const bool selected = config.GetBool(name, cWString(u"selected"), true);
    ++gOrderCounter;
    const int32_t order = config.GetInt(name, cWString(u"order"), gOrderCounter);
    const cWString tooltip = config.GetString(name, cWString(u"tooltip"), u"");
    auto* item = new cExtensionItem(kind, displayName, arch, dependencies, selected, name, order, tooltip);
    if (!item->mValid) {
        WarningDefaultButton(LocalizedText(kTextBadPackage));
        delete item;
        return nullptr;
    }
    return item;
}

// Installs and removes the selected and unselected items under a progress gauge.
void ApplySelection(cFileSystemInterface* package) {
    const int32_t count = gItems.Count();
    cAIGauge gauge(LocalizedText(kTextProgressTitle), true, false);
    gauge.SetTotal(gReinstall ? 2 * count : count);
    const bool firstPass = gReinstall;
    if (firstPass) {
        for (int32_t i = 0; i < count; ++i) {
            gauge.SetPosition(i);
            cExtensionItem* item = LoadExtension::RunItem(i);
            if (item->mSelected)
                LoadExtension::RemoveItem(*item, package);
        }
    }
    for (int32_t i = 0; i < count; ++i) {
        gauge.SetPosition(i + (firstPass ? count : 0));
        cExtensionItem* item = LoadExtension::RunItem(i);
        if (item->mSelected)
            LoadExtension::InstallItem(*item, package);
        else
            LoadExtension::RemoveItem(*item, package);
    }
    gauge.SetPosition(count);
    gauge.Hide();
}

} // namespace

cExtensionItem::cExtensionItem(const cWString& kindText, const cWString& displayName, const cWString& archText,
                               const cWString& dependencyText, bool selected, const cWString& folder, int32_t order,
                               const cWString& tooltip)
    : mDisplayName(displayName), mDependencyText(dependencyText), mSelected(selected), mFolder(folder), mOrder(order),
      mTooltip(tooltip) {
    for (const cKindName& kind : kKinds) {
        if (kindText == cWString(kind.text))
            mKind = kind.kind;
    }
    if (mKind == 0)
        return;
    bool known = false;
    for (const cArchName& arch : kArchs) {
        if (archText == cWString(arch.text)) {
            mPlatform = arch.platform;
            known = true;
        }
    }
    if (!known)
        return;
    if (LoadExtension::IsInstalled(*this))
        mSelected = true;
    if (!IsSelectable())
        mSelected = false;
    mValid = true;
}

bool cExtensionItem::IsSelectable() const {
    return mPlatform == kExtensionPlatformAny || mPlatform == kExtensionPlatformWin64;
}

bool cExtensionItem::DependenciesSelected() const {
    tVisited visited{this};
    return AllDependenciesSelected(*this, visited);
}

bool cExtensionItem::DependentsDeselected() const {
    tVisited visited{this};
    return NoDependentSelected(*this, visited);
}

void cExtensionItem::SelectDependencies() {
    tVisited visited{this};
    SelectAll(*this, visited);
}

void cExtensionItem::DeselectDependents() {
    tVisited visited{this};
    DeselectAll(*this, visited);
}

namespace LoadExtension {

cPointerArray& RunItems() {
    return gItems;
}

bool& ReinstallFlag() {
    return gReinstall;
}

bool IsInstalled(const cExtensionItem& item) {
    const cConfigFile* config = SetConfig();
    return config != nullptr && config->GetBool(cWString(kInstalledSection), item.mFolder, false);
}

void MarkInstalled(const cExtensionItem& item) {
    if (cConfigFile* config = SetConfig())
        config->SetBool(cWString(kInstalledSection), item.mFolder, true);
}

void MarkRemoved(const cExtensionItem& item) {
    if (cConfigFile* config = SetConfig())
        config->SetBool(cWString(kInstalledSection), item.mFolder, false);
}

void ResolveDependencies(cExtensionItem* item) {
    if (item->mDependencyText.IsEmpty())
        return;
    cWStringList pieces;
    item->mDependencyText.Split(pieces, cWString(u","));
    for (int32_t p = 0; p < pieces.Count(); ++p) {
        bool matched = false;
        for (int32_t i = 0; i < gItems.Count(); ++i) {
            cExtensionItem* other = RunItem(i);
            if (other->mFolder == pieces[p]) {
                item->mDependencies.Append(other);
                other->mDependents.Append(item);
                matched = true;
            }
        }
        if (!matched)
            WarningDefaultButton(LocalizedText(kTextMissingDependency));
    }
}

int32_t VerifyPackageSignature(cFileSystemInterface* package) {
    std::vector<cPackageEntry> entries;
    if (const int32_t result = CollectEntries(package, std::u16string(), 0, entries))
        return result;
    cSignedDataCheck check;
    if (const int32_t result = check.Begin(cFilePath(cWString(kSignatureName), package)))
        return result;
    std::sort(entries.begin(), entries.end(),
              [](const cPackageEntry& a, const cPackageEntry& b) { return a.path < b.path; });
    for (const cPackageEntry& entry : entries) {
        const cWString path(entry.path.c_str(), int32_t(entry.path.size()));
        const cNarrowText narrow(path, true);
        const uint8_t type = entry.folder ? 'D' : 'F';
        const uint8_t zero = 0;
        if (const int32_t result = check.Update(&type, 1))
            return result;
        if (const int32_t result = check.Update(narrow.Data(), narrow.Length()))
            return result;
        if (const int32_t result = check.Update(&zero, 1))
            return result;
        if (!entry.folder) {
            if (const int32_t result = FeedFile(check, package, cFilePath(path, package)))
                return result;
        }
    }
    return check.Finish();
}

void ReadPackageItems(const cConfigFile& config, cFileSystemInterface* package) {
    cWStringList names;
    package->List(cFilePath(u"/", package), names, kSortNone, kListSkipDotEntries);
    for (int32_t i = 0; i < names.Count(); ++i) {
        if (!config.HasSection(names[i]))
            continue;
        if (cExtensionItem* item = ReadItem(config, names[i]))
            gItems.Append(item);
    }
    for (int32_t i = 0; i < gItems.Count(); ++i)
        ResolveDependencies(RunItem(i));
    // Exchange sort by ascending order: a later item with a strictly smaller order swaps in.
    for (int32_t i = 0; i + 1 < gItems.Count(); ++i) {
        for (int32_t j = i + 1; j < gItems.Count(); ++j) {
            if (RunItem(j)->mOrder < RunItem(i)->mOrder)
                std::swap(gItems.At(i), gItems.At(j));
        }
    }
}

void FreeRunItems() {
    for (int32_t i = 0; i < gItems.Count(); ++i)
        delete RunItem(i);
    if (gItems.Count() > 0)
        gItems.RemoveAt(0, gItems.Count());
    gReinstall = true;
}

int32_t InstallPackage(const cFilePath& package) {
    // The package's file system: a folder as its own root, else the archive read as a tar file system.
    std::unique_ptr<cFileSystemInterface> fileSystem;
    if (package.IsDirectory()) {
        fileSystem = std::make_unique<cFileSystemSubFileSystem>(package);
    } else {
        auto* archive = new cFileBasic;
        if (const int32_t result = archive->OpenRead(package)) {
            delete archive;
            return result;
        }
        nBase::nUserInteraction::cWaitCursor wait;
        auto tar = std::make_unique<cFileSystemTarReadOnly>(archive);
        if (const int32_t result = tar->GetOpenResult())
            return result;
        fileSystem = std::move(tar);
    }
    cFileSystemInterface* fs = fileSystem.get();

    // Nothing of the package is read, shown or installed before its signature is checked.
    {
        nBase::nUserInteraction::cWaitCursor wait;
        if (const int32_t result = VerifyPackageSignature(fs)) {
            WarnRefused(package, result);
            return result;
        }
    }

    cConfigFile config;
    {
        std::unique_ptr<cFileInterface> file(fs->Open(cFilePath(u"/config.txt", fs), 1));
        if (!file) {
            WarningDefaultButton(LocalizedText(kTextBadPackage));
            return FourCC("badf");
        }
        config.Read(*file); // a read error keeps what was read
        file->Close();
    }

    const cWString global(kGlobalSection);
    const cWString author = config.GetString(global, cWString(u"author"), u"");
    const cWString copyright = config.GetString(global, cWString(u"copyright"), u"");
    if (!author.IsEmpty() || !copyright.IsEmpty()) {
        if (const int32_t result = ShowLicense(config, fs))
            return result;
    }

    ReadPackageItems(config, fs);

    const cWString plain = config.GetString(global, cWString(u"blah"), u"");
    const cWString description = DescriptionLines(config.GetString(global, GetLanguageName() + u".blah", plain));
    if (RunSelectionDialog(description))
        ApplySelection(fs);
    FreeRunItems();
    return 0;
}

} // namespace LoadExtension
