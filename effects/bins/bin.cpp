/*
 * Keeps named presets in a bin: one configuration file whose list section numbers the entries,
 * while sections named by identifiers hold the settings. Building a bin reads the list through
 * creators found by class identifier and sorts the results into usable items and kept ones, which
 * are set apart but still written back. AddItem and RemoveItem change the list and save it at
 * once. Filter and stack items hold no settings themselves but read them from the bin's file on
 * demand, so they need their bin alive. The stack bin is shared and counted by its users.
 */
#include "effects/bins/bin.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "config/config_manager.h"
#include "effects/filters/filter.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/filters/internal/filter_stack_keys.h"
#include "foundation/config_file.h"
#include "foundation/user_interaction.h"

namespace {

constexpr const char16_t* kBinFileName = u"bin.bin";
constexpr const char16_t* kListSection = u"Bin";
constexpr cGUID kFilterBinableClass = cGUID::Parse("03F0A26E-2B9D-11D6-9563-00105AAFAAAB");
constexpr cGUID kStackBinableClass = cGUID::Parse("03F5C7DA-2B9D-11D6-9E21-00105AAFAAAB");
// A stack has no single filter class to name as its content, so stack items carry this one
// identifier instead.
constexpr cGUID kStackContent = cGUID::Parse("03F2C030-2B9D-11D6-9384-00105AAFAAAB");
constexpr cGUID kStackBinAUID = cGUID::Parse("32aa652e-bc40-11d7-890d-00105aafaaab");

// The keys of one entry of the list, in the order they are written.
constexpr const char16_t* kEntryPrefixes[] = {u"Name_", u"BinableAUID_", u"ClassAUID_", u"InstanceAUID_"};
// These index kEntryPrefixes and the per-key arrays of cKeptBinable, so they must follow the order
// of the prefixes.
constexpr int32_t kEntryName = 0;
constexpr int32_t kEntryBinable = 1;
constexpr int32_t kEntryContent = 2;
constexpr int32_t kEntryInstance = 3;
// A stored count is only a claim; no list holds more entries than this.
constexpr int32_t kMostEntries = 100000;

// Pads to three digits: index 7 after "Name_" gives "Name_007". Index 1000 gives "Name_1000", so
// longer lists still get distinct keys.
cWString NumberedKey(const char16_t* prefix, int32_t index) {
    return cWString(prefix) + cWString::Format(u"%03d", index);
}

// The identifier stored under the key: false when the key is absent, its text is not an identifier or it is zero.
bool ReadIdentifier(const cConfigFile& file, const cWString& section, const cWString& key, cGUID& id) {
    if (!file.HasKey(section, key))
        return false;
    const cWString& text = file.GetValue(section, key);
    // Only the plain form of 36 characters passes, 32 hex digits and four hyphens; a form in
    // braces has 38 and is refused.
    return text.Length() == 36 && id.FromString(text) && id.IsSet();
}

// True when a saved stack's section names a filter section the file does not hold.
bool LacksFilterSection(const cConfigFile& file, const cWString& section) {
    // The limit only cuts from above. A count of 0 or less runs the loop no times, so such a stack
    // lacks nothing.
    const int32_t count = std::min(file.GetInt(section, cWString(u"Count"), 0), kMostEntries);
    for (int32_t i = 0; i < count; ++i) {
        if (!file.HasSection(file.GetString(section, StackFilterKey(i), u"")))
            return true;
    }
    return false;
}

int32_t StopAtFirstKey(const cWString&, const cWString&, const cWString&, void*) {
    return 1;
}

// How the user is told which entries of a list could not be used.
cWString EntryLabel(const cConfigFile& file, const cWString& section, int32_t index) {
    const cWString key = NumberedKey(kEntryPrefixes[kEntryName], index);
    if (file.HasKey(section, key) && !file.GetValue(section, key).IsEmpty())
        return cWString(u"\"") + file.GetValue(section, key) + u"\"";
    // The file numbers entries from 0, the message from 1: an unnamed entry at index 4 is called
    // "entry 5".
    return cWString::Format(u"entry %d", int(index + 1));
}

// Names the damage found in a bin's file to the user, in one message.
void ReportDamage(const cConfigFile& file, const std::vector<cWString>& damaged) {
    const cWString path = file.GetFilePath().GetText();
    // An unreadable file gets its own message and ends the report, whatever the damage list holds.
    if (file.IsUnreadable()) {
        nBase::nUserInteraction::WarningDefaultButton(cWString(u"The preset list ") + path +
                                                      u" is there but cannot be read: its presets are not offered, "
                                                      u"and the file is left as it is.");
        return;
    }
    if (damaged.empty())
        return;
    // A damaged count may claim thousands of absent entries: the message names the first few.
    constexpr size_t kNamedAtMost = 10;
    cWString list;
    for (size_t i = 0; i < damaged.size() && i < kNamedAtMost; ++i) {
        if (!list.IsEmpty())
            list += u", ";
        list += damaged[i];
    }
    // With 13 damaged entries, ten are named and the list ends in " and 3 more".
    if (damaged.size() > kNamedAtMost)
        list += cWString::Format(u" and %d more", int(damaged.size() - kNamedAtMost));
    nBase::nUserInteraction::WarningDefaultButton(
        cWString(u"The preset list ") + path + u" is damaged; these entries cannot be used and are not offered: " +
        list + u". They stay in the file as they are; the other presets load.");
}

// A folder of the current configuration set, or an empty path when no set is in use.
cFilePath SetSubFolder(const char16_t* first, const cWString& second) {
    const cFilePath& set = cConfigManager::Get()->GetSetFolder();
    // The empty path tells cBin to work in memory only. With a set in use, "FSF" and "Blur" give
    // the folder FSF/Blur inside the set's folder; an empty second name stops at the first level.
    if (set.GetComponentCount() == 0)
        return cFilePath();
    cFilePath folder = cFilePath::Combine(set, cWString(first));
    if (!second.IsEmpty())
        folder.AppendComponent(second);
    return folder;
}

// The class identifier and the name are dropped: the constructor supplies its own class, and
// ReadItems sets the name afterwards.
cBinable* CreateFilterItem(const cGUID&, const cGUID& contentAUID, const cGUID& instanceAUID, const cWString&,
                           cBin* bin) {
    return new (std::nothrow) nFilterStack::cFilterBinable(contentAUID, instanceAUID, bin);
}

// The content identifier from the file is dropped too, since a stack item brings its own; that one
// is written at the next save.
cBinable* CreateStackItem(const cGUID&, const cGUID&, const cGUID& instanceAUID, const cWString&, cBin* bin) {
    return new (std::nothrow) nFilterStack::cFilterStackBinable(instanceAUID, bin);
}

// Shared by the callers of AcquireFilterStackBin, and set only while the count below is above
// zero.
cBin* gStackBin = nullptr;
int32_t gStackBinUsers = 0;

} // namespace

cBin::cBin(const cGUID& binAUID, const cWString& name, const cFilePath& folder)
    : mBinAUID(binAUID), mName(name), mFolder(folder) {
    // A path of no components is the root folder's text: such a bin never touches the disk.
    if (mFolder.GetComponentCount() == 0) {
        // With this file in memory, items can still be added and their settings read back, but
        // Save reports false.
        mFile = new cConfigFile();
        return;
    }
    if (!mFolder.Exists())
        mFolder.MakeDirectory(true, 0777);
    const cFilePath path = cFilePath::Combine(mFolder, cWString(kBinFileName));
    // A new bin starts with an empty file on disk. ReadItems does not call that damage, because it
    // asks whether the file has any keys before it complains of a missing list.
    if (!path.Exists()) {
        cConfigFile empty(path);
        empty.Save();
    }
    mFile = new cConfigFile(path);
    ReadItems();
}

cBin::~cBin() {
    // The bin owns its file and the items of both lists. The file goes first, so an item's
    // destructor must not reach into it.
    delete mFile;
    for (int32_t i = 0; i < mItems.Count(); ++i)
        delete static_cast<cBinable*>(mItems[i]);
    for (int32_t i = 0; i < mKept.Count(); ++i)
        delete static_cast<cBinable*>(mKept[i]);
}

// The bin keeps ownership of the item it returns; an index out of range gives null.
cBinable* cBin::Item(int32_t index) const {
    return index >= 0 && index < mItems.Count() ? static_cast<cBinable*>(mItems[index]) : nullptr;
}

cBinable* cBin::Kept(int32_t index) const {
    return index >= 0 && index < mKept.Count() ? static_cast<cBinable*>(mKept[index]) : nullptr;
}

// Searches the usable items only, not the kept ones. Names may repeat, and then the first in list
// order is returned.
cBinable* cBin::FindItem(const cWString& name) const {
    for (int32_t i = 0; i < mItems.Count(); ++i) {
        auto* item = static_cast<cBinable*>(mItems[i]);
        if (item->GetName() == name)
            return item;
    }
    return nullptr;
}

void cBin::ReadItems() {
    const cWString section(kListSection);
    std::vector<cWString> damaged;
    if (mFile->GetFirstCutLine() > 0)
        damaged.push_back(
            cWString::Format(u"line %d (longer than a line of the file holds, so cut)", int(mFile->GetFirstCutLine())));
    // Keys without a list section mean the list itself was lost. A file with no keys at all is
    // merely new and is not reported.
    if (!mFile->HasSection(section) && mFile->EnumerateKeys(cWString(), StopAtFirstKey, nullptr) > 0)
        damaged.push_back(cWString(u"the list of items (missing; the saved settings stay in the file)"));
    const int32_t count = std::min(mFile->GetInt(section, cWString(u"Count"), 0), kMostEntries);
    for (int32_t i = 0; i < count; ++i) {
        bool any = false;
        for (const char16_t* prefix : kEntryPrefixes)
            any = any || mFile->HasKey(section, NumberedKey(prefix, i));
        // A number with none of the four keys leaves nothing to keep, so it is reported and
        // dropped. The next save closes the gap: if entry 1 of 3 is missing, the other two are
        // written as 0 and 1 with a count of 2.
        if (!any) {
            damaged.push_back(EntryLabel(*mFile, section, i) + u" (missing)");
            continue;
        }
        cGUID binable;
        cGUID content;
        cGUID instance;
        // All three identifiers must be readable. Otherwise the entry is kept with its raw text,
        // so that the next save writes it back instead of losing it.
        if (!ReadIdentifier(*mFile, section, NumberedKey(kEntryPrefixes[kEntryBinable], i), binable) ||
            !ReadIdentifier(*mFile, section, NumberedKey(kEntryPrefixes[kEntryContent], i), content) ||
            !ReadIdentifier(*mFile, section, NumberedKey(kEntryPrefixes[kEntryInstance], i), instance)) {
            damaged.push_back(EntryLabel(*mFile, section, i));
            if (auto* kept = new (std::nothrow) cKeptBinable(*mFile, section, i, this))
                mKept.Append(kept);
            continue;
        }
        // An item class this program does not know (another version's, an extension's): kept as it is.
        tBinableCreator creator = FindBinableCreator(binable);
        cBinable* item = creator != nullptr ? creator(binable, content, instance, cWString(), this)
                                            : new (std::nothrow) cKeptBinable(*mFile, section, i, this);
        if (item == nullptr)
            continue;
        // The creators got an empty name, so the stored one is set here. A kept entry has already
        // taken its name from the file in its constructor.
        if (creator != nullptr)
            item->SetName(mFile->GetString(section, NumberedKey(kEntryPrefixes[kEntryName], i), u"Binable"));
        const cWString own = instance.ToString();
        // This only reports; it does not decide where the item goes. A stack whose own section
        // exists but which lacks one filter's section is named as damaged and still counts as
        // usable, since its IsUsable looks at its own section alone.
        if (creator != nullptr &&
            (!mFile->HasSection(own) || (binable == kStackBinableClass && LacksFilterSection(*mFile, own))))
            damaged.push_back(EntryLabel(*mFile, section, i) + u" (settings missing)");
        // Both lists are saved and owned alike; only mItems is searched by FindItem and can be
        // changed through RemoveItem.
        if (item->IsUsable())
            mItems.Append(item);
        else
            mKept.Append(item);
    }
    // Reported once after the loop, so that many damaged entries make one message and the other
    // items are already loaded.
    ReportDamage(*mFile, damaged);
}

// Takes ownership of the item. The result is that of the save: on false for an item that is not
// null, the item is in the list all the same and must not be deleted by the caller.
bool cBin::AddItem(cBinable* item) {
    if (item == nullptr)
        return false;
    item->SetBin(this);
    mItems.Append(item);
    return Save();
}

// Hands ownership back: the item leaves the list and its settings leave the file, but the object
// is not deleted, so the caller must do that. Null, a kept item or one from another bin gives
// false and changes nothing.
bool cBin::RemoveItem(cBinable* item) {
    const int32_t index = item != nullptr ? mItems.IndexOf(item) : -1;
    if (index < 0)
        return false;
    mItems.RemoveAt(index);
    item->RemoveFromBinFile(*mFile);
    return Save();
}

// Rewrites the whole list with fresh numbers. Usable items come first and kept ones follow: with 3
// usable and 2 kept, the count is 5 and the kept ones get numbers 3 and 4. An entry's number may
// thus change from one save to the next, and the instance identifier is what ties it to its
// settings.
bool cBin::Save() {
    const cWString section(kListSection);
    mFile->SetInt(section, cWString(u"Count"), mItems.Count() + mKept.Count());
    for (int32_t i = 0; i < mItems.Count(); ++i)
        static_cast<cBinable*>(mItems[i])->WriteListEntry(*mFile, section, i);
    for (int32_t i = 0; i < mKept.Count(); ++i)
        static_cast<cBinable*>(mKept[i])->WriteListEntry(*mFile, section, mItems.Count() + i);
    // Tested after the entries are written, so a bin without a folder still has an up-to-date list
    // in memory.
    if (mFolder.GetComponentCount() == 0)
        return false;
    return mFile->Save() == 0;
}

cBinable::cBinable(const cGUID& binableAUID, const cGUID& contentAUID, const cGUID& instanceAUID, const cWString& name,
                   cBin* bin)
    : mBinableAUID(binableAUID), mContentAUID(contentAUID), mInstanceAUID(instanceAUID), mName(name), mBin(bin) {}

cBinable::~cBinable() = default;

// The base class refuses import and export; an item class that supports them overrides these.
bool cBinable::ImportFromFile(const cFilePath&) {
    return false;
}

bool cBinable::ExportToFile(const cFilePath&) {
    return false;
}

// Writes the list entry only. The settings are in the section named by the instance identifier,
// which this leaves alone.
void cBinable::WriteListEntry(cConfigFile& file, const cWString& section, int32_t index) const {
    file.SetString(section, NumberedKey(kEntryPrefixes[kEntryName], index), mName);
    file.SetString(section, NumberedKey(kEntryPrefixes[kEntryBinable], index), mBinableAUID.ToString());
    file.SetString(section, NumberedKey(kEntryPrefixes[kEntryContent], index), mContentAUID.ToString());
    file.SetString(section, NumberedKey(kEntryPrefixes[kEntryInstance], index), mInstanceAUID.ToString());
}

// Copies each key's text as it stands and notes which keys were there, so that WriteListEntry can
// restore the entry exactly. The identifiers are parsed as well where they can be, but the saved
// text does not come from them.
cKeptBinable::cKeptBinable(const cConfigFile& file, const cWString& section, int32_t index, cBin* bin)
    : cBinable(cGUID(), cGUID(), cGUID(), cWString(u"Binable"), bin) {
    for (int32_t k = 0; k < kEntryKeys; ++k) {
        const cWString key = NumberedKey(kEntryPrefixes[k], index);
        mHas[k] = file.HasKey(section, key);
        if (mHas[k])
            mText[k] = file.GetValue(section, key);
    }
    if (mHas[kEntryName])
        mName = mText[kEntryName];
    ReadIdentifier(file, section, NumberedKey(kEntryPrefixes[kEntryBinable], index), mBinableAUID);
    ReadIdentifier(file, section, NumberedKey(kEntryPrefixes[kEntryContent], index), mContentAUID);
    // Cleared when the text is no good, so that RemoveFromBinFile, which asks IsSet, does not
    // remove a section on the strength of a failed read.
    if (!ReadIdentifier(file, section, NumberedKey(kEntryPrefixes[kEntryInstance], index), mInstanceAUID))
        mInstanceAUID = cGUID();
}

bool cKeptBinable::RemoveFromBinFile(cConfigFile& file) {
    if (mInstanceAUID.IsSet())
        file.RemoveSection(mInstanceAUID.ToString());
    return true;
}

void cKeptBinable::WriteListEntry(cConfigFile& file, const cWString& section, int32_t index) const {
    for (int32_t k = 0; k < kEntryKeys; ++k) {
        const cWString key = NumberedKey(kEntryPrefixes[k], index);
        if (mHas[k])
            file.SetString(section, key, mText[k]);
        else
            file.RemoveKey(section, key);
    }
}

namespace nFilterStack {

const cGUID& cFilterBinable::StaticClassAUID() {
    static const cGUID id = kFilterBinableClass;
    return id;
}

// Makes a new preset from a live filter: a fresh instance identifier names the section, and the
// filter's settings go into the bin's file under it. The list entry is not written here; AddItem
// does that when it saves.
cFilterBinable::cFilterBinable(cFilter& filter, cBin& bin)
    : cBinable(StaticClassAUID(), filter.ClassAUID(), cGUID(), *filter.Name(), &bin) {
    mInstanceAUID.Create();
    const cWString section = mInstanceAUID.ToString();
    filter.Save(bin.File(), cFilePath::Combine(bin.Folder(), section), section);
}

// Stands for a preset already in the file: nothing is written, and the name is a placeholder until
// ReadItems sets the stored one.
cFilterBinable::cFilterBinable(const cGUID& contentAUID, const cGUID& instanceAUID, cBin* bin)
    : cBinable(StaticClassAUID(), contentAUID, instanceAUID, cWString(u"FilterBinable"), bin) {}

// Needs a bin, a filter class that is registered now and a settings section in the file. ReadItems
// keeps an entry that fails this, so a preset of a class not registered survives saving and can be
// usable in a later run.
bool cFilterBinable::IsUsable() const {
    return mBin != nullptr && !RegisteredFilterName(mContentAUID).IsEmpty() &&
           mBin->File().HasSection(mInstanceAUID.ToString());
}

bool cFilterBinable::LoadInto(cFilter& filter) {
    // Settings are only loaded into a filter of the class they were saved from; any other filter
    // is refused before it is touched.
    if (!IsUsable() || filter.ClassAUID() != mContentAUID)
        return false;
    const cWString section = mInstanceAUID.ToString();
    return filter.Load(mBin->File(), cFilePath::Combine(mBin->Folder(), section), section);
}

bool cFilterBinable::ImportFromFile(const cFilePath& path) {
    cConfigFile file(path);
    const cWString section(u"Filter");
    cGUID classAUID;
    // A file without the class key names no class at all.
    if (file.HasKey(section, cWString(u"ClassAUID")))
        classAUID = file.GetGUID(section, cWString(u"ClassAUID"), cGUID());
    else
        classAUID.Create();
    std::unique_ptr<cFilter> filter(::CreateFilter(classAUID, cGUID(), nullptr, &file));
    if (filter == nullptr)
        return false;
    filter->Load(file, path, section);
    return true;
}

bool cFilterBinable::ExportToFile(const cFilePath& path) {
    if (mBin == nullptr)
        return false;
    std::unique_ptr<cFilter> filter(::CreateFilter(mContentAUID, cGUID(), nullptr, nullptr));
    if (filter == nullptr)
        return false;
    filter->Load(mBin->File(), mBin->Folder(), mInstanceAUID.ToString());
    cConfigFile file(path);
    // The section name must match the one ImportFromFile reads.
    filter->Save(file, path, cWString(u"Filter"));
    return file.Save() == 0;
}

bool cFilterBinable::RemoveFromBinFile(cConfigFile& file) {
    file.RemoveSection(mInstanceAUID.ToString());
    return true;
}

const cGUID& cFilterStackBinable::StaticClassAUID() {
    static const cGUID id = kStackBinableClass;
    return id;
}

const cGUID& cFilterStackBinable::StaticContentAUID() {
    static const cGUID id = kStackContent;
    return id;
}

// Each filter's section is named by a fresh identifier (not the filter's own, which a second item saved from the same
// stack would share), its folder being the bin's folder and that identifier.
cFilterStackBinable::cFilterStackBinable(cFilterStack& stack, cBin& bin)
    : cBinable(StaticClassAUID(), StaticContentAUID(), cGUID(), cWString(u"Filter Stack"), &bin) {
    // The item's own section holds the count and one numbered key per filter, whose value names
    // the section with that filter's settings. LacksFilterSection and RemoveFromBinFile follow the
    // same two steps, so a change of layout must reach them too.
    mInstanceAUID.Create();
    const cWString section = mInstanceAUID.ToString();
    cConfigFile& file = bin.File();
    file.SetInt(section, cWString(u"Count"), stack.FilterCount());
    for (int32_t i = 0; i < stack.FilterCount(); ++i) {
        cGUID id;
        id.Create();
        const cWString key = id.ToString();
        file.SetString(section, StackFilterKey(i), key);
        stack.FilterAt(i)->Save(file, cFilePath::Combine(bin.Folder(), key), key);
    }
}

cFilterStackBinable::cFilterStackBinable(const cGUID& instanceAUID, cBin* bin)
    : cBinable(StaticClassAUID(), StaticContentAUID(), instanceAUID, cWString(u"Filter Stack"), bin) {}

// Asks only for the stack's own section; whether its filters' sections exist or their classes are
// registered is not tested here.
bool cFilterStackBinable::IsUsable() const {
    return mBin != nullptr && mBin->File().HasSection(mInstanceAUID.ToString());
}

// Removes the filters' sections first and the stack's own last, because the names of the former
// are read from the latter.
bool cFilterStackBinable::RemoveFromBinFile(cConfigFile& file) {
    const cWString section = mInstanceAUID.ToString();
    const int32_t count = std::min(file.GetInt(section, cWString(u"Count"), 0), kMostEntries);
    for (int32_t i = 0; i < count; ++i) {
        const cWString filter = file.GetString(section, StackFilterKey(i), u"");
        // A damaged key might name the stack's own section. Removing that inside the loop would
        // lose the keys not yet read: if key 0 of 3 did so, the sections of filters 1 and 2 would
        // stay behind.
        if (!filter.IsEmpty() && filter != section)
            file.RemoveSection(filter);
    }
    file.RemoveSection(section);
    return true;
}

// Builds a new stack from the saved settings at each call, under the item's name. The caller owns
// it; null means there is no bin or no memory.
cFilterStack* cFilterStackBinable::CreateStack() {
    if (mBin == nullptr)
        return nullptr;
    auto* stack = new (std::nothrow) cFilterStack(mName);
    if (stack != nullptr)
        stack->Load(mBin->File(), mInstanceAUID.ToString(), mBin->Folder(), false, true);
    return stack;
}

} // namespace nFilterStack

// The name serves as the folder name too, so two bins made here under one name in the same set
// share a file.
cBin* CreateFilterBin(const cGUID& binAUID, const cWString& name) {
    return CreateFilterBinInFolder(binAUID, name, name);
}

// The caller owns the bin, or gets null when memory runs out. With no configuration set in use,
// the bin works in memory only.
cBin* CreateFilterBinInFolder(const cGUID& binAUID, const cWString& name, const cWString& folder) {
    return new (std::nothrow) cBin(binAUID, name, SetSubFolder(u"FSF", folder));
}

// The first call builds the bin and reads its file; later calls return the same one. Each call
// that returns a bin needs one ReleaseFilterStackBin, while a null result was not counted and
// needs none.
cBin* AcquireFilterStackBin() {
    if (gStackBin == nullptr) {
        gStackBin = new (std::nothrow) cBin(kStackBinAUID, cWString(u"FilterStack"), SetSubFolder(u"filterstack", {}));
        if (gStackBin == nullptr)
            return nullptr;
    }
    ++gStackBinUsers;
    return gStackBin;
}

void ReleaseFilterStackBin() {
    if (gStackBinUsers <= 0)
        return;
    // After two acquires, the first release leaves 1 and keeps the bin; the second deletes it with
    // its items, so pointers to them end there. Clearing the pointer lets the next acquire read
    // the file anew.
    if (--gStackBinUsers == 0) {
        delete gStackBin;
        gStackBin = nullptr;
    }
}

// Must run before a bin with a folder is built: ReadItems looks creators up as it reads, and an
// entry whose class has none becomes a cKeptBinable, which a later registration does not change.
void RegisterBinableClasses() {
    RegisterBinableClass(0, kFilterBinableClass, cWString(u"FilterBinable"), &CreateFilterItem);
    RegisterBinableClass(0, kStackBinableClass, cWString(u"Filter Stack"), &CreateStackItem);
}
