#pragma once
// The editors of the group parameters that show one child at a time: the element list (a variable list of elements
// with a current one, chosen, added, duplicated, renamed and removed from a menu on its element field) and the choice
// group (a fixed list of child groups with a selection, chosen from a menu, a check box or a strip of tabs). Each
// makes an editor for every child up front but builds gadgets only for the current child, one indent level deeper.
// A change of the current child always rebuilds the panel. User-interface thread only.
#include <cstdint>
#include <vector>

#include "effects/stack_panel/filter_rows.h"

namespace nFilterStack {

class cParameterGroupArray;
class cParameterGroupEnum;

// The part the four editors share: the child editors by child index and the build of the current child only.
class cChoiceGroupGUIBase : public cParameterGroupGUIBase {
public:
    cChoiceGroupGUIBase(cGroupGUI* parentGroup, cParameter* groupParameter);
    ~cChoiceGroupGUIBase() override;

    // The header; when open, the current child's editor only.
    void CreateGadgets(nHierarchicalGUI::cGUIContext& context) override;
    void RemoveGadgets(nHierarchicalGUI::cGUIContext& context) override;
    // The header first, then the built child only.
    int32_t HandleEvent(cAIRequester* requester, uint32_t code, void* data) override;

    // The child whose gadgets exist (-1 none) and its editor (null when the child has no editor).
    int32_t BuiltIndex() const { return mBuiltIndex; }
    nHierarchicalGUI::cGUILine* ChildEditor(int32_t index) const;

protected:
    // The index of the child to build; -1 builds none.
    virtual int32_t CurrentIndex() = 0;
    // The check-box and tabs editors are always open.
    virtual bool AlwaysOpen() const { return false; }
    // An editor for every member of the group parameter, in order (a member without an editor keeps a null slot).
    void MakeChildEditors();
    // Removes the built child's gadgets at once (the window is known from the last build) and deletes every child
    // editor: the members may be about to go.
    void DropChildEditors();
    // The value field's label, as the element and choice fields show it (alignment 1).
    void SetFieldLabel(int32_t id, const cWString& text);
    // Disclosed, open without relayout, then the panel rebuilt.
    void OpenAndRelayout();

    std::vector<nHierarchicalGUI::cGUILine*> mChildEditors;
    int32_t mBuiltIndex = -1;
    nHierarchicalGUI::cGUILine* mBuiltEditor = nullptr;
    bool mBuiltOpen = false;
    int32_t mReservedId = -1; // never created
};

// The element list (editor style 40: choosing only, no add, rename, duplicate or remove).
class cParameterGUIGroupArray : public cChoiceGroupGUIBase {
public:
    // Menu ids.
    static constexpr int32_t kMenuRename = 99;
    static constexpr int32_t kMenuDuplicate = 100;
    static constexpr int32_t kMenuRemove = 101;
    static constexpr int32_t kMenuFirstElement = 1000;

    cParameterGUIGroupArray(cGroupGUI* parentGroup, cParameterGroupArray* array, int32_t canAdd);
    ~cParameterGUIGroupArray() override;

    void CreateHeaderGadgets(nHierarchicalGUI::cGUIContext& context) override;
    void RemoveHeaderGadgets(nHierarchicalGUI::cGUIContext& context) override;
    int32_t HandleHeaderEvent(cAIRequester* requester, uint32_t code, void* data) override;
    // A changed element list makes the child editors again; the field, the key buttons and the panel follow.
    void UpdateGroup(int32_t reason) override;

    // The element menu (the caller deletes it) and the carrying out of one of its ids.
    cAIMenu* BuildMenu() const;
    void RunMenuItem(int32_t id);

    int32_t ElementFieldId() const { return mElementFieldId; }
    bool CanAdd() const { return mCanAdd != 0; }

protected:
    int32_t CurrentIndex() override;
    bool GroupDisclosed() const override;
    void SetGroupDisclosed(bool disclosed) override;

private:
    cWString ElementLabel() const;

    cParameterGroupArray* mArray;
    int32_t mElementFieldId = -1;
    uint8_t mCanAdd = 1;
};

// The choice group chosen from a menu on its choice field, with or without a disclosure button (style 3).
class cParameterGUIGroupEnum : public cChoiceGroupGUIBase {
public:
    cParameterGUIGroupEnum(cGroupGUI* parentGroup, cParameterGroupEnum* group, int32_t withDisclosure);
    ~cParameterGUIGroupEnum() override;

    void CreateHeaderGadgets(nHierarchicalGUI::cGUIContext& context) override;
    void RemoveHeaderGadgets(nHierarchicalGUI::cGUIContext& context) override;
    int32_t HandleHeaderEvent(cAIRequester* requester, uint32_t code, void* data) override;
    void UpdateGroup(int32_t reason) override;

    // The menu of the offered children (ids child index + 1); the caller deletes it. Choosing id c.
    cAIMenu* BuildMenu() const;
    void Choose(int32_t id);
    // The choice field's label: the selected child's name, or "<NONE>".
    void ShowCurrentChoice();

    int32_t ChoiceFieldId() const { return mChoiceFieldId; }

protected:
    int32_t CurrentIndex() override;
    bool GroupDisclosed() const override;
    void SetGroupDisclosed(bool disclosed) override;

    cParameterGroupEnum* mEnum;
    int32_t mChoiceFieldId = -1;
    uint8_t mWithDisclosure = 1;
};

// Style 7: a check box choosing between the first two children (clear: child 0, ticked: child 1).
class cParameterCheckBoxGUIGroupEnum : public cChoiceGroupGUIBase {
public:
    cParameterCheckBoxGUIGroupEnum(cGroupGUI* parentGroup, cParameterGroupEnum* group);
    ~cParameterCheckBoxGUIGroupEnum() override;

    void CreateHeaderGadgets(nHierarchicalGUI::cGUIContext& context) override;
    int32_t HandleHeaderEvent(cAIRequester* requester, uint32_t code, void* data) override;
    void UpdateGroup(int32_t reason) override;

    int32_t CheckId() const { return mCheckId; }

protected:
    int32_t CurrentIndex() override;
    bool AlwaysOpen() const override { return true; }
    bool GroupDisclosed() const override;
    void SetGroupDisclosed(bool disclosed) override;

    cParameterGroupEnum* mEnum;
};

// Styles 8 (a strip of tabs naming every child) and 2 (no strip: the selected child only).
class cParameterTabsGUIGroupEnum : public cChoiceGroupGUIBase {
public:
    cParameterTabsGUIGroupEnum(cGroupGUI* parentGroup, cParameterGroupEnum* group, int32_t showStrip);
    ~cParameterTabsGUIGroupEnum() override;

    void CreateHeaderGadgets(nHierarchicalGUI::cGUIContext& context) override;
    void RemoveHeaderGadgets(nHierarchicalGUI::cGUIContext& context) override;
    int32_t HandleHeaderEvent(cAIRequester* requester, uint32_t code, void* data) override;
    void UpdateGroup(int32_t reason) override;

    int32_t StripId() const { return mStripId; }
    int32_t RuleId() const { return mRuleId; }

protected:
    int32_t CurrentIndex() override;
    bool AlwaysOpen() const override { return true; }
    bool GroupDisclosed() const override;
    void SetGroupDisclosed(bool disclosed) override;

    cParameterGroupEnum* mEnum;
    int32_t mStripId = -1;
    int32_t mRuleId = -1;
    uint8_t mShowStrip = 1;
};

// Registers the four editor classes with the editor factory.
void RegisterChoiceGroupGUIs();

} // namespace nFilterStack
