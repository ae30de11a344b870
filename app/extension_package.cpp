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

const char16_t kInstalledSection[] = u"InstalledExtensions";
const char16_t kGlobalSection[] = u"GLOBAL";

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

// Splits the description at every backslash followed by "n" and joins the pieces with line feeds.
cWString DescriptionLines(const cWString& text) {
    cWString lines = text;
    lines.ReplaceAll(u"\\n", 2, u"\n", 1);
    return lines;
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
    // Packages carry no signature: whatever they bring comes from outside, and their custom panels ask before their
    // first button that runs code (the panels' own rule for panels read from a file).
    cFileSystemInterface* fs = fileSystem.get();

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
