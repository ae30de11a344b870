#include "effects/bins/bin.h"

#include <algorithm>
#include <new>

#include "config/config_manager.h"
#include "effects/filters/filter.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/filters/internal/filter_stack_keys.h"
#include "foundation/config_file.h"

namespace {

constexpr const char16_t* kBinFileName = u"bin.bin";
constexpr const char16_t* kListSection = u"Bin";
constexpr cGUID kFilterBinableClass = cGUID::Parse("03F0A26E-2B9D-11D6-9563-00105AAFAAAB");
constexpr cGUID kStackBinableClass = cGUID::Parse("03F5C7DA-2B9D-11D6-9E21-00105AAFAAAB");
constexpr cGUID kStackContent = cGUID::Parse("03F2C030-2B9D-11D6-9384-00105AAFAAAB");
constexpr cGUID kStackBinAUID = cGUID::Parse("32aa652e-bc40-11d7-890d-00105aafaaab");

cWString NumberedKey(const char16_t* prefix, int32_t index) {
    return cWString(prefix) + cWString::Format(u"%03d", index);
}

// A folder of the current configuration set, or an empty path when no set is in use.
cFilePath SetSubFolder(const char16_t* first, const cWString& second) {
    const cFilePath& set = cConfigManager::Get()->GetSetFolder();
    if (set.GetComponentCount() == 0)
        return cFilePath();
    cFilePath folder = cFilePath::Combine(set, cWString(first));
    if (!second.IsEmpty())
        folder.AppendComponent(second);
    return folder;
}

cBinable* CreateFilterItem(const cGUID&, const cGUID& contentAUID, const cGUID& instanceAUID, const cWString&,
                           cBin* bin) {
    return new (std::nothrow) nFilterStack::cFilterBinable(contentAUID, instanceAUID, bin);
}

cBinable* CreateStackItem(const cGUID&, const cGUID&, const cGUID& instanceAUID, const cWString&, cBin* bin) {
    return new (std::nothrow) nFilterStack::cFilterStackBinable(instanceAUID, bin);
}

cBin* gStackBin = nullptr;
int32_t gStackBinUsers = 0;

} // namespace

cBin::cBin(const cGUID& binAUID, const cWString& name, const cFilePath& folder)
    : mBinAUID(binAUID), mName(name), mFolder(folder) {
    // A path of no components is the root folder's text: such a bin never touches the disk.
    if (mFolder.GetComponentCount() == 0) {
        mFile = new cConfigFile();
        return;
    }
    if (!mFolder.Exists())
        mFolder.MakeDirectory(true, 0777);
    const cFilePath path = cFilePath::Combine(mFolder, cWString(kBinFileName));
    if (!path.Exists()) {
        cConfigFile empty(path);
        empty.Save();
    }
    mFile = new cConfigFile(path);
    ReadItems();
}

cBin::~cBin() {
    delete mFile;
    for (int32_t i = 0; i < mItems.Count(); ++i)
        delete static_cast<cBinable*>(mItems[i]);
}

cBinable* cBin::Item(int32_t index) const {
    return index >= 0 && index < mItems.Count() ? static_cast<cBinable*>(mItems[index]) : nullptr;
}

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
    // The stored count is only a claim: it is bounded by the keys the section can hold.
    const int32_t count = std::min(mFile->GetInt(section, cWString(u"Count"), 0), 100000);
    for (int32_t i = 0; i < count; ++i) {
        const cGUID binable = mFile->GetGUID(section, NumberedKey(u"BinableAUID_", i), cGUID());
        const cGUID content = mFile->GetGUID(section, NumberedKey(u"ClassAUID_", i), cGUID());
        const cWString instanceKey = NumberedKey(u"InstanceAUID_", i);
        if (!binable.IsSet() || !content.IsSet() || !mFile->HasKey(section, instanceKey))
            continue;
        const cGUID instance = mFile->GetGUID(section, instanceKey, cGUID());
        tBinableCreator creator = FindBinableCreator(binable);
        if (creator == nullptr)
            continue;
        cBinable* item = creator(binable, content, instance, cWString(), this);
        if (item == nullptr)
            continue;
        item->SetName(mFile->GetString(section, NumberedKey(u"Name_", i), u"Binable"));
        mItems.Append(item);
    }
}

bool cBin::AddItem(cBinable* item) {
    if (item == nullptr)
        return false;
    item->SetBin(this);
    mItems.Append(item);
    return Save();
}

bool cBin::RemoveItem(cBinable* item) {
    const int32_t index = item != nullptr ? mItems.IndexOf(item) : -1;
    if (index < 0)
        return false;
    mItems.RemoveAt(index);
    item->RemoveFromBinFile(*mFile);
    return Save();
}

bool cBin::Save() {
    const cWString section(kListSection);
    mFile->SetInt(section, cWString(u"Count"), mItems.Count());
    for (int32_t i = 0; i < mItems.Count(); ++i) {
        auto* item = static_cast<cBinable*>(mItems[i]);
        mFile->SetString(section, NumberedKey(u"Name_", i), item->GetName());
        mFile->SetString(section, NumberedKey(u"BinableAUID_", i), item->BinableAUID().ToString());
        mFile->SetString(section, NumberedKey(u"ClassAUID_", i), item->ContentAUID().ToString());
        mFile->SetString(section, NumberedKey(u"InstanceAUID_", i), item->InstanceAUID().ToString());
    }
    if (mFolder.GetComponentCount() == 0)
        return false;
    return mFile->Save() == 0;
}

cBinable::cBinable(const cGUID& binableAUID, const cGUID& contentAUID, const cGUID& instanceAUID, const cWString& name,
                   cBin* bin)
    : mBinableAUID(binableAUID), mContentAUID(contentAUID), mInstanceAUID(instanceAUID), mName(name), mBin(bin) {}

cBinable::~cBinable() = default;

namespace nFilterStack {

const cGUID& cFilterBinable::StaticClassAUID() {
    static const cGUID id = kFilterBinableClass;
    return id;
}

cFilterBinable::cFilterBinable(cFilter& filter, cBin& bin)
    : cBinable(StaticClassAUID(), filter.ClassAUID(), cGUID(), *filter.Name(), &bin) {
    mInstanceAUID.Create();
    const cWString section = mInstanceAUID.ToString();
    filter.Save(bin.File(), cFilePath::Combine(bin.Folder(), section), section);
}

cFilterBinable::cFilterBinable(const cGUID& contentAUID, const cGUID& instanceAUID, cBin* bin)
    : cBinable(StaticClassAUID(), contentAUID, instanceAUID, cWString(u"FilterBinable"), bin) {}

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

// The stack's own saving names one section per filter after the filter's identifier, each filter's folder being the
// bin's folder and that identifier.
cFilterStackBinable::cFilterStackBinable(cFilterStack& stack, cBin& bin)
    : cBinable(StaticClassAUID(), StaticContentAUID(), cGUID(), cWString(u"Filter Stack"), &bin) {
    mInstanceAUID.Create();
    stack.Save(bin.File(), mInstanceAUID.ToString(), bin.Folder());
}

cFilterStackBinable::cFilterStackBinable(const cGUID& instanceAUID, cBin* bin)
    : cBinable(StaticClassAUID(), StaticContentAUID(), instanceAUID, cWString(u"Filter Stack"), bin) {}

bool cFilterStackBinable::RemoveFromBinFile(cConfigFile& file) {
    const cWString section = mInstanceAUID.ToString();
    const int32_t count = std::min(file.GetInt(section, cWString(u"Count"), 0), 100000);
    for (int32_t i = 0; i < count; ++i) {
        const cWString filter = file.GetString(section, StackFilterKey(i), u"");
        if (!filter.IsEmpty() && filter != section)
            file.RemoveSection(filter);
    }
    file.RemoveSection(section);
    return true;
}

cFilterStack* cFilterStackBinable::CreateStack() {
    if (mBin == nullptr)
        return nullptr;
    auto* stack = new (std::nothrow) cFilterStack(mName);
    if (stack != nullptr)
        stack->Load(mBin->File(), mInstanceAUID.ToString(), mBin->Folder(), false, true);
    return stack;
}

} // namespace nFilterStack

cBin* CreateFilterBin(const cGUID& binAUID, const cWString& name) {
    return new (std::nothrow) cBin(binAUID, name, SetSubFolder(u"FSF", name));
}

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
    if (--gStackBinUsers == 0) {
        delete gStackBin;
        gStackBin = nullptr;
    }
}

void RegisterBinableClasses() {
    RegisterBinableClass(0, kFilterBinableClass, cWString(u"FilterBinable"), &CreateFilterItem);
    RegisterBinableClass(0, kStackBinableClass, cWString(u"Filter Stack"), &CreateStackItem);
}
