#pragma once
#include <cstdint>

#include "foundation/file_path.h"
#include "foundation/guid.h"
#include "foundation/pointer_array.h"
#include "foundation/wide_string.h"

class cBinable;
class cConfigFile;
class cFilterStack;

namespace nFilterStack {
class cFilter;
}

// A preset bin: a folder whose file "bin.bin" lists the saved items and holds their settings. Every filter class has
// the bin of its presets (the configuration set's "FSF" folder, then a folder named after the class's registered
// name); one shared bin holds saved whole stacks (the set's "filterstack" folder). The bin owns its items; every add
// and remove rewrites "bin.bin" at once.
//
// The list offers only the items this program can use. Entries it cannot use (an item class or a filter class that is
// not registered here, damaged identifiers, missing settings) are kept aside and written back with their keys and
// sections as they were, after the offered items, so that a later save never drops a preset another version or an
// extension still knows. Damage is named to the user when the bin reads its file; what is intact still loads.
class cBin {
public:
    // Makes the folder (with its missing parents) and an empty "bin.bin" when they are missing, reads the file and
    // its item list. An empty folder gives a bin that keeps its items in memory only (saving fails).
    cBin(const cGUID& binAUID, const cWString& name, const cFilePath& folder);
    virtual ~cBin();
    cBin(const cBin&) = delete;
    cBin& operator=(const cBin&) = delete;

    const cGUID& BinAUID() const { return mBinAUID; }
    const cWString& Name() const { return mName; }
    const cFilePath& Folder() const { return mFolder; }
    cConfigFile& File() { return *mFile; }
    // The offered items.
    int32_t ItemCount() const { return mItems.Count(); }
    cBinable* Item(int32_t index) const;
    // The first offered item of the name, or null.
    cBinable* FindItem(const cWString& name) const;
    // The entries kept unused (see above); they are written back by every save.
    int32_t KeptCount() const { return mKept.Count(); }
    cBinable* Kept(int32_t index) const;

    // Appends the item (the bin takes it) and saves the list; the result of the save.
    bool AddItem(cBinable* item);
    // Takes the item out of the list (the caller deletes it), removes its settings from the file and saves; the
    // result of the save. False, with nothing changed, when the item is not in this bin.
    bool RemoveItem(cBinable* item);
    // Writes the list into section "Bin" and saves the file: true when it was written.
    bool Save();

private:
    void ReadItems();

    cGUID mBinAUID;
    cWString mName;
    cFilePath mFolder;
    cPointerArray mItems;
    cPointerArray mKept;
    cConfigFile* mFile = nullptr;
};

// One stored item of a bin: a filter preset or a whole stack. Its settings live in sections of the bin's file named
// after its instance identifier.
class cBinable {
public:
    cBinable(const cGUID& binableAUID, const cGUID& contentAUID, const cGUID& instanceAUID, const cWString& name,
             cBin* bin);
    virtual ~cBinable();
    cBinable(const cBinable&) = delete;
    cBinable& operator=(const cBinable&) = delete;

    const cGUID& BinableAUID() const { return mBinableAUID; }
    const cGUID& ContentAUID() const { return mContentAUID; }
    const cGUID& InstanceAUID() const { return mInstanceAUID; }
    cWString GetName() const { return mName; }
    void SetName(const cWString& name) { mName = name; }
    cBin* Bin() const { return mBin; }
    void SetBin(cBin* bin) { mBin = bin; }

    // Whether this program can use the item: its classes are registered and its settings are in the bin's file.
    virtual bool IsUsable() const { return true; }
    // Checks that the preset file at the path holds a filter of a registered class (base: false).
    virtual bool ImportFromFile(const cFilePath& path);
    // Writes what the item holds into a preset file at the path; false when it cannot (base: false).
    virtual bool ExportToFile(const cFilePath& path);
    // Removes the item's sections from the bin's file.
    virtual bool RemoveFromBinFile(cConfigFile& file) = 0;
    // Writes the item's entry of the list: "Name_", "BinableAUID_", "ClassAUID_" and "InstanceAUID_" with the
    // index in three digits.
    virtual void WriteListEntry(cConfigFile& file, const cWString& section, int32_t index) const;

protected:
    cGUID mBinableAUID;
    cGUID mContentAUID;
    cGUID mInstanceAUID;
    cWString mName;
    cBin* mBin = nullptr;
};

// An entry of a bin's list that this program cannot read as an item: its item class is not registered here, or its
// identifiers are damaged. It keeps the entry's four keys as they were read (absent ones stay absent) and writes
// them back; its sections are left in the file. Never offered.
class cKeptBinable : public cBinable {
public:
    // The entry at the index of the list section.
    cKeptBinable(const cConfigFile& file, const cWString& section, int32_t index, cBin* bin);
    bool IsUsable() const override { return false; }
    // Removes the section named by its identity text, when it has one.
    bool RemoveFromBinFile(cConfigFile& file) override;
    void WriteListEntry(cConfigFile& file, const cWString& section, int32_t index) const override;

private:
    static constexpr int32_t kEntryKeys = 4;
    bool mHas[kEntryKeys] = {};
    cWString mText[kEntryKeys];
};

namespace nFilterStack {

// A saved filter: the filter's settings in the section of the item's identifier.
class cFilterBinable : public cBinable {
public:
    static const cGUID& StaticClassAUID();
    // Saves the filter into the bin's file under a fresh identifier; the caller then adds the item to the bin.
    cFilterBinable(cFilter& filter, cBin& bin);
    // An item read from a bin's list.
    cFilterBinable(const cGUID& contentAUID, const cGUID& instanceAUID, cBin* bin);
    // The filter class is registered and the bin's file holds the item's section.
    bool IsUsable() const override;
    // Reads section "Filter" of the file: true when it names a registered class (the filter made from it is
    // discarded; the item and the bin are unchanged).
    bool ImportFromFile(const cFilePath& path) override;
    // A filter of the item's class loaded from the item's section saves itself into section "Filter" of the file
    // (its other sections kept). False when the class is not registered or the file cannot be written.
    bool ExportToFile(const cFilePath& path) override;
    bool RemoveFromBinFile(cConfigFile& file) override;
    // Applies the preset: the filter (of the item's class) loads the saved settings. False, with the filter
    // unchanged, when the item is not usable or the filter is of another class.
    bool LoadInto(cFilter& filter);
};

// A saved stack: the section of the item's identifier counts the filters and names one section per filter, each
// under a fresh identifier of its own, so that two items saved from one stack never share a section.
class cFilterStackBinable : public cBinable {
public:
    static const cGUID& StaticClassAUID();
    static const cGUID& StaticContentAUID();
    cFilterStackBinable(cFilterStack& stack, cBin& bin);
    cFilterStackBinable(const cGUID& instanceAUID, cBin* bin);
    // The bin's file holds the item's section.
    bool IsUsable() const override;
    bool RemoveFromBinFile(cConfigFile& file) override;
    // A new stack named after the item with the saved filters (classes that are not registered are skipped).
    cFilterStack* CreateStack();
};

} // namespace nFilterStack

// The creator shared by every filter class's bin entry: a bin in the set folder's "FSF" folder.
cBin* CreateFilterBin(const cGUID& binAUID, const cWString& name);
// The same bin in a folder of the "FSF" folder named apart from the registered name, for a class that shares its
// registered name with another class and must not share that class's preset list.
cBin* CreateFilterBinInFolder(const cGUID& binAUID, const cWString& name, const cWString& folder);
// The shared stack bin, made on the first acquisition and deleted when the last holder releases it.
cBin* AcquireFilterStackBin();
void ReleaseFilterStackBin();
// Registers the two item classes in the bin-item registry (called once with the built-in filters).
void RegisterBinableClasses();
