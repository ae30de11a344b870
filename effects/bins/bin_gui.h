#pragma once
// The presets menu of a bin: apply a preset, save the owner's current filter or stack as a new preset, delete a
// preset, import a preset or a stack from a file, export the current filter or stack to a file, and an optional
// extra entry. The effect-stack panel opens it from a filter's row (the filter's own bin; new items are made from
// that filter and applying loads an item into it) and for the whole stack (the shared stack bin; applying replaces
// the panel's stack). The owner supplies what depends on it as callables; the object lives on the owner's stack for
// one menu.
#include <cstdint>
#include <functional>

#include "foundation/wide_string.h"

class cAIMenu;
class cBin;
class cBinable;
class cFilePath;
class cFilterStack;

namespace nFilterStack {
class cFilter;
}

// Loads the chosen item into the owner's filter or stack.
using tBinApplyAction = std::function<void(cBinable& item)>;
// A new item made of the owner's current filter or stack (the caller takes it), or null.
using tBinCreateAction = std::function<cBinable*()>;
// The optional extra entry.
using tBinExtraAction = std::function<void()>;

class cBinGUI {
public:
    // Menu choices; an item's choices are the base plus the item's index in the bin.
    static constexpr int32_t kChoiceAddNew = 1;
    static constexpr int32_t kChoiceImport = 2;
    static constexpr int32_t kChoiceExport = 3;
    static constexpr int32_t kChoiceExtra = 4;
    static constexpr int32_t kChoiceApplyItem = 10000;
    static constexpr int32_t kChoiceDeleteItem = 20000;

    // The bin is not owned.
    cBinGUI(cBin* bin, tBinApplyAction apply, tBinCreateAction create, tBinExtraAction extra);
    virtual ~cBinGUI();
    cBinGUI(const cBinGUI&) = delete;
    cBinGUI& operator=(const cBinGUI&) = delete;

    // The stem of new items' names.
    virtual cWString DefaultItemName();
    // Runs the apply action, when there is one.
    virtual void ApplyItem(cBinable& item);
    // Runs the create action: the new item, or null (also without a create action).
    virtual cBinable* CreateBinItem();

    cBin* Bin() const { return mBin; }

    // Fills the menu: the extra entry and a separator (when there is an extra action); save as new preset, import,
    // export and a separator; with items, the delete submenu (one entry per item, sorted), a separator and one
    // entry per item (sorted).
    void BuildMenu(cAIMenu& menu) const;
    // Builds the menu, pops it up at the pointer and carries out the choice; a cancelled menu does nothing. The
    // filter row passes its filter, the stack panel its stack.
    void ShowMenu(cFilterStack* stack, nFilterStack::cFilter* filter);
    // Carries out a choice of the menu.
    void Choose(int32_t choice, cFilterStack* stack, nFilterStack::cFilter* filter);

    // The name proposed for a new item: the default name, a blank and one more than the largest number that follows
    // the default name in the names of the bin's items (1 when there is none).
    cWString ProposedItemName();
    // Asks the owner for a new item and the user for its name (the proposed one first), and adds it to the bin. A
    // failed creation or a cancelled name leaves the bin unchanged.
    void AddNewItem();

    // Import: the preset file's "Filter" section loads into the filter; without a filter, the stack is replaced by
    // the file's "Filter" section or, without one, read from its "Stack" section. A file without what is needed is
    // named to the user and changes nothing. False when nothing was loaded.
    bool ImportFromPath(const cFilePath& path, cFilterStack* stack, nFilterStack::cFilter* filter);
    // Export: the path takes the extension "bin"; an existing file is replaced only when the user confirms. The
    // filter goes to section "Filter", the stack to section "Stack". False when refused or not written (a file that
    // cannot be written is named to the user).
    bool ExportToPath(const cFilePath& path, cFilterStack* stack, nFilterStack::cFilter* filter);

private:
    void ChooseImport(cFilterStack* stack, nFilterStack::cFilter* filter);
    void ChooseExport(cFilterStack* stack, nFilterStack::cFilter* filter);

    cBin* mBin;
    tBinApplyAction mApply;
    tBinCreateAction mCreate;
    tBinExtraAction mExtra;
};

// The menu as the panel opens it, with the stem of new items' names.
class cBinPopupGUI : public cBinGUI {
public:
    cBinPopupGUI(cBin* bin, tBinApplyAction apply, tBinCreateAction create, tBinExtraAction extra,
                 const cWString& defaultName);
    cBinPopupGUI(cBin* bin, tBinApplyAction apply, tBinCreateAction create, const cWString& defaultName);
    ~cBinPopupGUI() override;

    cWString DefaultItemName() override;

    cWString DefaultName;
};
