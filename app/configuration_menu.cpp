/*
 * Puts the configuration sets and the possible roots into one pop-up menu and turns the chosen
 * identifier into work for the configuration manager. ShowConfigurationMenu lists the earlier
 * roots once and hands that same list to RunConfigurationMenuChoice, so an index packed into an
 * identifier still means the entry the user saw. From there a choice loads a set, changes the root
 * and shows the set that is then current, or goes through TakeOverSets, which copies or moves
 * folders into the current root. The manager holds the root, the set list and the current set;
 * nothing is kept here between calls.
 */
#include "app/configuration_menu.h"

#include "app/startup_dialog.h"
#include "app/system_dialogs.h"
#include "config/config_manager.h"
#include "config/product.h"
#include "foundation/file_system.h"
#include "foundation/system_folders.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string_list.h"
#include "gui/cursor_shapes.h"
#include "gui/menu.h"

namespace {

constexpr uint32_t kTextCopyEarlier = 23006;
constexpr uint32_t kTextMoveEarlier = 23007;
constexpr uint32_t kTextUseEarlier = 23008;
constexpr uint32_t kTextDefaultRoot = 23016;
constexpr uint32_t kTextChooseRoot = 23017;
constexpr int32_t kConfigMenuBusyCursor = 2;
// Earlier roots offered in each submenu at most (the identifiers of the three submenus must not meet).
constexpr int32_t kEarlierRootLimit = 1000;

// The folders under which the maker's earlier product and earlier major versions, editions and beta releases of
// this product kept their configuration roots, in lower case.
const char16_t* const kEarlierRootNames[] = {
    u"zephra",           u"zephra studio",      u"crv studio",         u"crv studio 7",      u"crv studio 8",
    u"crv studio 9",     u"crv studio 9 pro",   u"crv studio 9 beta",  u"crv studio 10",     u"crv studio 10 pro",
    u"crv studio 10 ex", u"crv studio 10 beta", u"crv studio 11 beta", u"crv studio 11 pro", u"crv studio 11",
};

cWString LowerProductName() {
    cWString lower;
    MultiByteToWString(GetProductName(), 0).ToLower(lower);
    return lower;
}

// Whole names are compared, not beginnings: "CRV Studio 10" matches, "crv studio 12" does not, as
// the table has no such entry.
bool IsKnownEarlierRootName(const cWString& name) {
    for (const char16_t* known : kEarlierRootNames)
        if (name.EqualsNoCase(known))
            return true;
    return false;
}

cFilePath AppDataEntry(const cWString& name) {
    cFilePath entry(GetAppDataFolder());
    entry.AppendComponent(name);
    return entry;
}

// The set that is current after the root changed is shown in the dialog.
void ShowCurrentSet() {
    LoadStartupSettings(cConfigManager::Get()->GetSetName());
}

bool IsTakenName(const cWStringList& taken, const cWString& name) {
    for (int32_t i = 0; i < taken.Count(); ++i)
        if (taken[i].EqualsNoCase(name))
            return true;
    return false;
}

// The first name of "<folder> <entry>", "<folder> <entry> (2)", ... that no taken name equals, case ignored.
cWString FreeSetName(const cWStringList& taken, const cWString& folderName, const cWString& entry) {
    // With "alpha default" and "alpha default (2)" taken, the base name fails, k = 2 fails and k =
    // 3 gives "alpha default (3)". The loop ends because the list of taken names is finite and
    // each round tries a new number.
    const cWString base = folderName + u" " + entry;
    cWString name = base;
    for (int32_t k = 2; IsTakenName(taken, name); ++k)
        name = base + cWString::Format(u" (%d)", k);
    return name;
}

void TakeOverSets(const cFilePath& folder, bool move) {
    int32_t cursor = 0;
    PushCursor(cursor, kConfigMenuBusyCursor);
    cConfigManager* manager = cConfigManager::Get();
    // A copy of its own, because it grows by the names given out below while the manager's list
    // stays as it was until the end. Without that, sub-folders "Work" and "work" would both get a
    // name that is equal when case is ignored.
    cWStringList taken = manager->GetSetNames(false);
    cWStringList entries;
    // The listing is complete before the first folder is moved, so moving entries away cannot
    // upset the loop over them.
    folder.GetFileSystem()->List(folder, entries, kSortNone, kListSkipDotEntries);
    const cWString folderName = folder.GetFileName();
    for (int32_t i = 0; i < entries.Count(); ++i) {
        const cFilePath source = cFilePath::Combine(folder, entries[i]);
        if (!source.IsDirectory())
            continue;
        const cWString name = FreeSetName(taken, folderName, entries[i]);
        // A name that cannot be a set folder (too long, for one) is left where it is.
        if (!cConfigManager::IsSafeSetName(name))
            continue;
        taken.AppendDoubling(name);
        // The new name is the last component of the destination, so taking a folder over and
        // renaming it are one step.
        cFilePath destination = manager->GetRootFolder();
        destination.AppendComponent(name);
        if (move)
            source.GetFileSystem()->Move(source, destination);
        else
            cFilePath::CopyRecursive(source, destination);
    }
    // Called for its effect, the result being dropped: later callers that pass false then get the
    // new sets too.
    manager->GetSetNames(true);
    // The loop is left only at its end, so each push meets its pop; an early return added above
    // would have to pop the cursor too.
    PopCursor(cursor);
}

} // namespace

void FindEarlierConfigurationRoots(cWStringList& roots) {
    roots.Clear();
    const cFilePath appData(GetAppDataFolder());
    // Without an application-data folder there is nothing to list, and the caller gets the list
    // already emptied.
    if (appData.GetComponentCount() == 0)
        return;
    cWStringList entries;
    appData.GetFileSystem()->List(appData, entries, kSortNone, kListSkipDotEntries);
    const cWString product = MultiByteToWString(GetProductName(), 0);
    // The table also holds "crv studio 11", so the second test is what keeps the current product's
    // root out when it bears that name.
    for (int32_t i = 0; i < entries.Count(); ++i)
        if (IsKnownEarlierRootName(entries[i]) && !entries[i].EqualsNoCase(product))
            roots.AppendDoubling(entries[i]);
}

void CopyConfigurationSetsFrom(const cFilePath& folder) {
    TakeOverSets(folder, false);
}

void MoveConfigurationSetsFrom(const cFilePath& folder) {
    TakeOverSets(folder, true);
}

bool UseChosenConfigurationRoot(const cFilePath& chosen) {
    cFilePath root = chosen;
    const cWString product = LowerProductName();
    // A folder with "system.ini" is taken as it is, whatever its name. Otherwise "plain" becomes
    // "plain/crv studio 11", while a folder already called "crv studio 11" does not get a second
    // one inside.
    if (!cFilePath::Combine(root, u"system.ini").Exists() && root.GetFileName() != product) {
        root.AppendComponent(product);
        root.MakeDirectory(false, 0777);
    }
    // The result of MakeDirectory is not needed: this test covers a folder that was just made, one
    // that was there before and one that could not be made. It also comes before SetRootFolder, so
    // the manager is not asked to use a missing folder.
    if (!root.IsDirectory() || !cConfigManager::Get()->SetRootFolder(root))
        return false;
    ShowCurrentSet();
    return true;
}

void RunConfigurationMenuChoice(int32_t id, const cWStringList& earlierRoots) {
    cConfigManager* manager = cConfigManager::Get();
    const cWStringList& sets = manager->GetSetNames(false);
    if (id >= 1 && id <= sets.Count()) {
        // Held by value, so the name does not depend on the manager's list while the settings
        // load.
        const cWString name = sets[id - 1];
        LoadStartupSettings(name);
        return;
    }
    if (id == kConfigMenuDefaultRoot) {
        if (manager->SetRootFolder(cConfigManager::GetDefaultRootFolder()))
            ShowCurrentSet();
        return;
    }
    if (id == kConfigMenuChooseRoot) {
        // The dialog gets the current root in path and leaves the picked folder there; the root is
        // touched only when it returns true.
        cWString path = manager->GetRootFolder().GetText();
        if (BrowseForFolder(path, nBase::nUserInteraction::LocalizedText(kTextChooseRoot), cWString()))
            UseChosenConfigurationRoot(cFilePath(path));
        return;
    }
    // The first base whose range holds the identifier wins. For 12003 the "use" base gives k =
    // 1003, which the limit rejects even if the list were that long; the "copy" base gives k = 3,
    // the fourth root. An identifier that fits no range falls out of the loop and does nothing.
    for (const int32_t base : {kConfigMenuUseEarlier, kConfigMenuCopyEarlier, kConfigMenuMoveEarlier}) {
        const int32_t k = id - base;
        if (k < 0 || k >= earlierRoots.Count() || k >= kEarlierRootLimit)
            continue;
        const cFilePath folder = AppDataEntry(earlierRoots[k]);
        if (base == kConfigMenuUseEarlier) {
            if (manager->SetRootFolder(folder))
                ShowCurrentSet();
        } else {
            TakeOverSets(folder, base == kConfigMenuMoveEarlier);
        }
        return;
    }
}

void ShowConfigurationMenu() {
    cConfigManager* manager = cConfigManager::Get();
    cAIMenu menu;
    const cWStringList& sets = manager->GetSetNames(false);
    const cWString current = manager->GetSetName();
    // Stays 0, the first item, when no set has the current name.
    int32_t currentIndex = 0;
    for (int32_t i = 0; i < sets.Count(); ++i) {
        const bool isCurrent = sets[i] == current;
        if (isCurrent)
            currentIndex = i;
        menu.AddItem(sets[i], i + 1, isCurrent ? kMenuItemMarked : 0, nullptr, nullptr);
    }
    cWStringList earlier;
    FindEarlierConfigurationRoots(earlier);
    menu.AddSeparator();
    menu.AddItem(nBase::nUserInteraction::LocalizedText(kTextDefaultRoot), kConfigMenuDefaultRoot, 0, nullptr, nullptr);
    menu.AddItem(nBase::nUserInteraction::LocalizedText(kTextChooseRoot), kConfigMenuChooseRoot, 0, nullptr, nullptr);
    menu.AddSeparator();
    // Cut to the same limit that RunConfigurationMenuChoice checks, so the last "use" identifier
    // is 11999 at most and stays below the first "copy" one.
    const int32_t offered = earlier.Count() < kEarlierRootLimit ? earlier.Count() : kEarlierRootLimit;
    if (offered > 0) {
        const struct {
            uint32_t text;
            int32_t base;
        } submenus[] = {{kTextCopyEarlier, kConfigMenuCopyEarlier},
                        {kTextMoveEarlier, kConfigMenuMoveEarlier},
                        {kTextUseEarlier, kConfigMenuUseEarlier}};
        // Every submenu lists the same roots and only the base differs: the third root is 12002
        // under copy, 13002 under move and 11002 under use. PopPath must close each submenu before
        // the next one is opened.
        for (const auto& submenu : submenus) {
            menu.PushPath(nBase::nUserInteraction::LocalizedText(submenu.text));
            for (int32_t k = 0; k < offered; ++k)
                menu.AddItem(earlier[k], submenu.base + k, 0, nullptr, nullptr);
            menu.PopPath();
        }
    }
    // The index of the current set serves as an item position because the sets are added before
    // anything else in the menu.
    const int32_t chosen = menu.Popup(currentIndex);
    if (chosen >= 0)
        RunConfigurationMenuChoice(chosen, earlier);
}
