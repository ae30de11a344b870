/*
 * Shows the presets menu of a bin and carries out what the user picks. BuildMenu turns each item's
 * index in the bin into a choice number, and Choose turns that number back into the item, so the
 * bin must not change between the two. Adding goes through the owner's create action and a name
 * request, applying through its apply action, deleting straight to the bin. Import and export
 * bypass the bin and move settings between a file and the given filter or stack. One file chooser
 * is shared by every menu object, so its pattern and title are set again as needed.
 */
#include "effects/bins/bin_gui.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "config/localisation.h"
#include "effects/bins/bin.h"
#include "effects/filters/filter.h"
#include "effects/filters/filter_stack.h"
#include "effects/motion/key_framer_filter.h"
#include "effects/particles/particle_filter.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/user_interaction.h"
#include "gui/file_browser.h"
#include "gui/menu.h"
#include "gui/value_requester.h"

namespace {

// Identifiers for GetLocalizedText. The replace question and the not-written warning go through
// WithPathText, which puts the path where their text has "%s".
constexpr uint32_t kTextNamePrompt = 30800;
constexpr uint32_t kTextDefaultItemName = 30810;
constexpr uint32_t kTextExtra = 30820;
constexpr uint32_t kTextAddNew = 30821;
constexpr uint32_t kTextImport = 30822;
constexpr uint32_t kTextExport = 30823;
constexpr uint32_t kTextDeleteMenu = 30825;
constexpr uint32_t kTextImportTitle = 30830;
constexpr uint32_t kTextExportTitle = 30831;
constexpr uint32_t kTextNoPreset = 30850;
constexpr uint32_t kTextReplaceQuestion = 2369;
constexpr uint32_t kTextNotWritten = 30851;

// Export writes under these section names and import looks for the same ones; changing one makes
// files exported earlier unreadable here.
constexpr char16_t kFilterSection[] = u"Filter";
constexpr char16_t kStackSection[] = u"Stack";
constexpr char16_t kBinPattern[] = u"*.bin";
// The extra extensions offered here match the ones ImportFromPath routes to the key-frame and
// particle readers.
constexpr char16_t kKeyFramerPattern[] = u"*.bin;*.akf";
constexpr char16_t kParticleBinPattern[] = u"*.bin;*.set";

// A name longer than the extension that ends in it (a dot and three lower-case letters), in any letter case.
bool HasExtension(const cFilePath& path, const char16_t (&extension)[5]) {
    const cWString& name = path.GetText();
    // The array of five counts the terminator, so four characters are compared and at least one
    // must precede them: ".set" alone fails, "a.set" passes.
    if (name.Length() < 5)
        return false;
    for (int32_t i = 0; i < 4; ++i) {
        // For "calm.AKF" (8 characters) this reads positions 4 to 7. Only the text's A to Z are
        // lowered, so the extension passed in must already be lower case.
        char16_t c = name.Text()[name.Length() - 4 + i];
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
        if (c != extension[i])
            return false;
    }
    return true;
}

// A key-frame file, and a particle preset.
bool IsKeyFrameFile(const cFilePath& path) {
    return HasExtension(path, u".akf");
}

bool IsPresetPath(const cFilePath& path) {
    return HasExtension(path, u".set");
}

// The one chooser of preset files, made on first use and kept for the rest of the run: it remembers the folder last
// used by import and export alike.
cFileBrowser* gPresetChooser = nullptr;

cFileBrowser& PresetChooser() {
    if (gPresetChooser == nullptr) {
        gPresetChooser = new cFileBrowser();
        gPresetChooser->SetPattern(cWString(), cWString(kBinPattern));
    }
    return *gPresetChooser;
}

// The 2 is the length of "%s". With "%s not written" and the path "/p/calm.bin" the result is
// "/p/calm.bin not written".
cWString WithPathText(uint32_t text, const cFilePath& path) {
    cWString message = GetLocalizedText(text);
    const cWString& name = path.GetText();
    message.ReplaceAll(u"%s", 2, name.Text(), name.Length());
    return message;
}

// The bin's items by label, as the menu lists them.
std::vector<std::pair<cWString, int32_t>> SortedItems(const cBin& bin) {
    // Each label travels with its index in the bin, because the sorted place says nothing about
    // which item it is. Items Zebra, alpha, Mid (0, 1, 2) come out as alpha 1, Mid 2, Zebra 0.
    std::vector<std::pair<cWString, int32_t>> items;
    for (int32_t i = 0; i < bin.ItemCount(); ++i)
        items.emplace_back(bin.Item(i)->GetName(), i);
    // The stable sort keeps names that differ only in case, or not at all, in bin order.
    std::stable_sort(items.begin(), items.end(),
                     [](const auto& a, const auto& b) { return a.first.CompareNoCase(b.first) < 0; });
    return items;
}

} // namespace

cBinGUI::cBinGUI(cBin* bin, tBinApplyAction apply, tBinCreateAction create, tBinExtraAction extra)
    : mBin(bin), mApply(std::move(apply)), mCreate(std::move(create)), mExtra(std::move(extra)) {}

cBinGUI::~cBinGUI() = default;

cWString cBinGUI::DefaultItemName() {
    return GetLocalizedText(kTextDefaultItemName);
}

// The callables may be empty, and calling an empty std::function throws, hence the test here, in
// CreateBinItem and in Choose.
void cBinGUI::ApplyItem(cBinable& item) {
    if (mApply)
        mApply(item);
}

cBinable* cBinGUI::CreateBinItem() {
    return mCreate ? mCreate() : nullptr;
}

void cBinGUI::BuildMenu(cAIMenu& menu) const {
    if (mExtra) {
        menu.AddItem(GetLocalizedText(kTextExtra), kChoiceExtra, kMenuItemNoSplit, nullptr, nullptr);
        menu.AddSeparator();
    }
    menu.AddItem(GetLocalizedText(kTextAddNew), kChoiceAddNew, kMenuItemNoSplit, nullptr, nullptr);
    menu.AddItem(GetLocalizedText(kTextImport), kChoiceImport, kMenuItemNoSplit, nullptr, nullptr);
    menu.AddItem(GetLocalizedText(kTextExport), kChoiceExport, kMenuItemNoSplit, nullptr, nullptr);
    menu.AddSeparator();
    // Without a bin or items the menu ends after the fixed entries, and no empty delete submenu
    // appears.
    if (mBin == nullptr || mBin->ItemCount() == 0)
        return;
    const auto items = SortedItems(*mBin);
    // Entries added until PopPath land inside the delete submenu; the same names follow at the top
    // level as apply entries.
    menu.PushPath(GetLocalizedText(kTextDeleteMenu));
    for (const auto& [name, index] : items)
        menu.AddItem(name, kChoiceDeleteItem + index, 0, nullptr, nullptr);
    menu.PopPath();
    menu.AddSeparator();
    for (const auto& [name, index] : items)
        menu.AddItem(name, kChoiceApplyItem + index, 0, nullptr, nullptr);
}

void cBinGUI::ShowMenu(cFilterStack* stack, nFilterStack::cFilter* filter) {
    cAIMenu menu;
    BuildMenu(menu);
    const int32_t choice = menu.Popup(-1);
    if (choice >= 0)
        Choose(choice, stack, filter);
}

void cBinGUI::Choose(int32_t choice, cFilterStack* stack, nFilterStack::cFilter* filter) {
    switch (choice) {
    case kChoiceAddNew:
        AddNewItem();
        return;
    case kChoiceImport:
        ChooseImport(stack, filter);
        return;
    case kChoiceExport:
        ChooseExport(stack, filter);
        return;
    case kChoiceExtra:
        if (mExtra)
            mExtra();
        return;
    default:
        break;
    }
    // The fixed choices are handled above this test, so import, export and the extra entry also
    // work without a bin.
    if (mBin == nullptr)
        return;
    // The item count bounds the range: with three items, 20002 deletes item 2, while 20003 matches
    // nothing and is ignored.
    if (choice >= kChoiceDeleteItem && choice < kChoiceDeleteItem + mBin->ItemCount()) {
        cBinable* item = mBin->Item(choice - kChoiceDeleteItem);
        if (item != nullptr && mBin->RemoveItem(item))
            delete item;
        return;
    }
    if (choice >= kChoiceApplyItem && choice < kChoiceApplyItem + mBin->ItemCount()) {
        if (cBinable* item = mBin->Item(choice - kChoiceApplyItem); item != nullptr)
            ApplyItem(*item);
    }
}

cWString cBinGUI::ProposedItemName() {
    const cWString stem = DefaultItemName();
    // Starting from 0 makes the first proposal number 1 and keeps negative numbers from counting.
    int32_t largest = 0;
    for (int32_t i = 0; mBin != nullptr && i < mBin->ItemCount(); ++i) {
        const cWString name = mBin->Item(i)->GetName();
        // The name must begin with the stem, in the same case. With the stem "Soft", the names
        // "Soft 2", "Soft 7" and "Other 40" give 7, so "Soft 8" is proposed.
        if (name.Find(stem) != 0)
            continue;
        const int32_t number = cWString(name.Text() + stem.Length()).ToInt();
        largest = std::max(largest, number);
    }
    return cWString::Format(u"%ls %d", stem.Text(), largest + 1);
}

void cBinGUI::AddNewItem() {
    if (mBin == nullptr)
        return;
    cWString name = ProposedItemName();
    // The item exists before the name is asked for, so an owner with nothing to save ends the
    // action without a question. Until AddItem the pointer here owns it, and every early return
    // deletes it.
    std::unique_ptr<cBinable> item(CreateBinItem());
    if (item == nullptr)
        return;
    // Any result but 0 counts as cancelled. The sections are removed while the item still lives,
    // since they are found by its identifier.
    if (RequestString(GetLocalizedText(kTextNamePrompt), &name) != 0) {
        // The item's settings went into the bin's file when it was made: they go again with the item.
        item->RemoveFromBinFile(mBin->File());
        return;
    }
    item->SetName(name);
    // The bin owns the item even when AddItem returns false, which means only that the file was
    // not written. Deleting it here would leave the bin with a dangling pointer.
    cBinable* added = item.release();
    if (!mBin->AddItem(added))
        nBase::nUserInteraction::WarningDefaultButton(
            WithPathText(kTextNotWritten, mBin->Folder().GetText() + u"/bin.bin"));
}

// The filter's class and the path's extension together choose the reader: a key framer given a
// ".bin" file still takes the common route below. Each BeginChange is matched by an EndChange
// whether or not the load succeeds, and the change is closed before a warning opens.
bool cBinGUI::ImportFromPath(const cFilePath& path, cFilterStack* stack, nFilterStack::cFilter* filter) {
    if (auto* framer = dynamic_cast<nFilterStack::cFSFKeyFramer*>(filter); framer != nullptr && IsKeyFrameFile(path)) {
        cFilterStack* owner = framer->Stack();
        if (owner != nullptr)
            owner->BeginChange();
        const bool imported = framer->ImportKeyFrames(path);
        if (owner != nullptr)
            owner->EndChange();
        if (!imported)
            nBase::nUserInteraction::WarningDefaultButton(GetLocalizedText(kTextNoPreset));
        return imported;
    }
    // A particle effect also takes the ".set" presets: their reader names what it refuses.
    if (auto* particles = dynamic_cast<nFilterStack::cFSFParticles*>(filter);
        particles != nullptr && IsPresetPath(path)) {
        cFilterStack* owner = filter->Stack();
        if (owner != nullptr)
            owner->BeginChange();
        cWString problem;
        const bool read = particles->LoadPreset(path, &problem);
        if (owner != nullptr)
            owner->EndChange();
        if (!read)
            nBase::nUserInteraction::WarningDefaultButton(problem);
        return read;
    }
    cConfigFile file(path);
    const bool hasFilter = file.HasSection(cWString(kFilterSection));
    bool loaded = false;
    // A given filter decides the route even when a stack is passed too. If the file then has only
    // a "Stack" section, neither branch runs and the user gets the warning.
    if (filter != nullptr && hasFilter) {
        cFilterStack* owner = filter->Stack();
        if (owner != nullptr)
            owner->BeginChange();
        loaded = filter->Load(file, path, cWString(kFilterSection));
        if (owner != nullptr)
            owner->EndChange();
    } else if (filter == nullptr && stack != nullptr) {
        stack->BeginChange();
        // A "Filter" section wins over a "Stack" section when the file has both.
        if (hasFilter)
            loaded = stack->LoadFilterPreset(file, path);
        else if (file.HasSection(cWString(kStackSection)))
            loaded = stack->Load(file, cWString(kStackSection), path, false, false);
        stack->EndChange();
    }
    if (!loaded)
        nBase::nUserInteraction::WarningDefaultButton(GetLocalizedText(kTextNoPreset));
    return loaded;
}

bool cBinGUI::ExportToPath(const cFilePath& chosen, cFilterStack* stack, nFilterStack::cFilter* filter) {
    cFilePath path = chosen;
    // The extension is set before the file is looked for, so the question concerns the file really
    // written: "both.txt" asks about "both.bin".
    path.SetExtension(cWString(u".bin"));
    if (path.ExistsOnDisk() && !nBase::nUserInteraction::AskYesNoDefault(WithPathText(kTextReplaceQuestion, path)))
        return false;
    cConfigFile file(path);
    // Drops whatever an existing file held, so that no section of an earlier export survives
    // beside the new ones.
    file.Clear();
    if (filter != nullptr)
        filter->Save(file, path, cWString(kFilterSection));
    if (stack != nullptr)
        stack->Save(file, cWString(kStackSection), path);
    // Save reports success as 0.
    if (file.Save() != 0) {
        nBase::nUserInteraction::WarningDefaultButton(WithPathText(kTextNotWritten, path));
        return false;
    }
    return true;
}

void cBinGUI::ChooseImport(cFilterStack* stack, nFilterStack::cFilter* filter) {
    cFileBrowser& chooser = PresetChooser();
    const bool framer = dynamic_cast<nFilterStack::cFSFKeyFramer*>(filter) != nullptr;
    const bool particles = dynamic_cast<nFilterStack::cFSFParticles*>(filter) != nullptr;
    // Set on every import, because the shared chooser may still carry the pattern of another
    // filter's import.
    chooser.SetPattern(cWString(), cWString(framer      ? kKeyFramerPattern
                                            : particles ? kParticleBinPattern
                                                        : kBinPattern));
    chooser.SetTitle(GetLocalizedText(kTextImportTitle));
    chooser.SetDirectory(cWString());
    if (chooser.Run(1))
        ImportFromPath(cFilePath(chooser.GetPath()), stack, filter);
}

void cBinGUI::ChooseExport(cFilterStack* stack, nFilterStack::cFilter* filter) {
    cFileBrowser& chooser = PresetChooser();
    chooser.SetDirectory(cWString());
    chooser.SetTitle(GetLocalizedText(kTextExportTitle));
    if (chooser.Run(0))
        ExportToPath(cFilePath(chooser.GetPath()), stack, filter);
}

cBinPopupGUI::cBinPopupGUI(cBin* bin, tBinApplyAction apply, tBinCreateAction create, tBinExtraAction extra,
                           const cWString& defaultName)
    : cBinGUI(bin, std::move(apply), std::move(create), std::move(extra)), DefaultName(defaultName) {}

// The empty extra action makes BuildMenu leave out the extra entry and its separator.
cBinPopupGUI::cBinPopupGUI(cBin* bin, tBinApplyAction apply, tBinCreateAction create, const cWString& defaultName)
    : cBinGUI(bin, std::move(apply), std::move(create), tBinExtraAction()), DefaultName(defaultName) {}

cBinPopupGUI::~cBinPopupGUI() = default;

// ProposedItemName reaches this through the virtual call, so the panel's stem replaces the
// localized one both in the search for numbers and in the proposed name.
cWString cBinPopupGUI::DefaultItemName() {
    return DefaultName;
}
