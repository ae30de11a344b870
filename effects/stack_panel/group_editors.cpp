/*
 * Runs the panel editors of parameters that hold several members and show one at a time: an
 * editable element list, and choice groups driven by a menu, a check box or a strip of tabs. The
 * shared base keeps one child editor per member, builds the header first and then the gadgets of
 * the selected member, and remembers which child it built so that the same one is taken down
 * again. An event goes to the header first and then to the built child. A choice made in a header
 * is stored in the parameter, after which the group is updated and the panel laid out again.
 * Members and child editors are matched by index alone, so the two lists must stay in step.
 */
#include "effects/stack_panel/group_editors.h"

#include <memory>

#include "effects/params/parameter_group.h"
#include "effects/stack_panel/internal/editor_events.h"
#include "foundation/geometry.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "foundation/wide_string_list.h"
#include "gui/menu.h"
#include "gui/requester.h"
#include "gui/value_requester.h"

namespace nFilterStack {

using nHierarchicalGUI::cGUIContext;
using nHierarchicalGUI::cGUILine;

namespace {

// Localised texts of the element list.
constexpr uint32_t kTextRenameElement = 25824;
constexpr uint32_t kTextAddElement = 25825;
constexpr uint32_t kTextDuplicateElement = 25826;
constexpr uint32_t kTextRemoveElement = 25827;
constexpr uint32_t kTextNoElement = 25828;
constexpr uint32_t kTextElementName = 25767;

// The choice strip's event: the strip and the index chosen in it.
constexpr uint32_t kChoiceMadeEvent = 215;
// HandleHeaderEvent of the tab group casts the event's data straight to this, so field order and
// types must match what arrives with kChoiceMadeEvent.
struct cChoiceMade {
    int32_t gadget = 0;
    int32_t index = 0;
};

// The strip's height and the rule under it; the strip's whole line.
constexpr int32_t kTabStripHeight = 19;
constexpr int32_t kTabRuleHeight = 2;
// Has to cover the row offset, the strip and the rule: 19 and 2 make 21, which leaves 2 for the
// offset.
constexpr int32_t kTabStripLineHeight = 23;
constexpr int32_t kChoiceCheckWidth = 21;

const cWString& GroupText(uint32_t id) {
    return nBase::nUserInteraction::LocalizedText(id);
}

// From column `left` to column `last` inclusive.
cIntRect ColumnsFromTo(int32_t left, int32_t last, int32_t y, int32_t height) {
    // Both ends count, hence the 1 added: from 10 to 29 is a width of 20.
    cIntRect rect;
    rect.Set(left, y, last - left + 1, height);
    return rect;
}

cIntRect AtUnits(int32_t x, int32_t y, int32_t width, int32_t height) {
    cIntRect rect;
    rect.Set(x, y, width, height);
    return rect;
}

// Missing data gives -1, which is also the value of an id not yet made. Callers therefore test for
// a non-negative id before comparing it with a member.
int32_t PointerGadget(void* data) {
    return data != nullptr ? static_cast<const cAIPointerEvent*>(data)->gadget : -1;
}

// Resets the id even when there is no window, so a second call does nothing and later label
// updates skip the gadget.
void RemoveIfMade(cAIRequester* window, int32_t& id) {
    if (id >= 0 && window != nullptr)
        window->RemoveGadget(id);
    id = -1;
}

} // namespace

// ---- The shared part ------------------------------------------------------------------------------------------------

cChoiceGroupGUIBase::cChoiceGroupGUIBase(cGroupGUI* parentGroup, cParameter* groupParameter)
    : cParameterGroupGUIBase(parentGroup, groupParameter) {}

cChoiceGroupGUIBase::~cChoiceGroupGUIBase() {
    // The list holds plain pointers; clearing it deletes no editor.
    mChildEditors.clear();
}

// Null means either an index outside the list or a member for which no editor could be made.
cGUILine* cChoiceGroupGUIBase::ChildEditor(int32_t index) const {
    return index >= 0 && index < int32_t(mChildEditors.size()) ? mChildEditors[size_t(index)] : nullptr;
}

void cChoiceGroupGUIBase::MakeChildEditors() {
    // Forgets the old pointers without deleting the editors behind them, so a rebuild has to go
    // through DropChildEditors first, as the element list's UpdateGroup does.
    mChildEditors.clear();
    cParameter* group = GroupParameter();
    const int32_t count = GroupMemberCount(group);
    for (int32_t i = 0; i < count; ++i) {
        cGUILine* editor = MakeParameterGUI(this, GroupMember(group, i));
        // A member without an editor still gets a null entry, which keeps index i on member i. If
        // the second of three members has none, the list is editor, null, editor; leaving the null
        // out would show the third under the second's index.
        if (editor != nullptr)
            AddLine(editor, false);
        mChildEditors.push_back(editor);
    }
}

// The order matters: the gadgets go while their editor still exists, then the pointers are
// forgotten, and the editors are deleted last. mBuiltOpen may stay true, since RemoveGadgets also
// asks for a built editor.
void cChoiceGroupGUIBase::DropChildEditors() {
    if (mBuiltEditor != nullptr && mWindow != nullptr) {
        // A context made just for this removal; the position it is moved to is thrown away, so the
        // panel's layout is unaffected.
        cGUIContext context(mWindow, 0, 0);
        mBuiltEditor->RemoveGadgets(context);
    }
    mBuiltEditor = nullptr;
    mBuiltIndex = -1;
    mChildEditors.clear();
    DeleteParameterGUIs();
}

void cChoiceGroupGUIBase::CreateGadgets(cGUIContext& context) {
    mWindow = context.Requester();
    // The header comes first because creating it sets the open state again, which the next line
    // reads.
    CreateHeaderGadgets(context);
    mBuiltOpen = AlwaysOpen() || IsOpen();
    // Cleared before the early returns, so that a closed group or one without a valid selection
    // does not keep the child of an earlier build.
    mBuiltIndex = -1;
    mBuiltEditor = nullptr;
    if (!mBuiltOpen)
        return;
    // More than a lookup for the tab group, which may correct and store the selection in this
    // call.
    const int32_t index = CurrentIndex();
    if (index < 0 || index >= int32_t(mChildEditors.size()))
        return;
    mBuiltIndex = index;
    mBuiltEditor = mChildEditors[size_t(index)];
    if (mBuiltEditor != nullptr) {
        // Indents the child's columns under the header; the matching Unindent restores them for
        // the lines that follow.
        context.Indent();
        mBuiltEditor->CreateGadgets(context);
        context.Unindent();
    }
}

// Goes by the recorded editor and not by CurrentIndex, because the value may have changed since
// the build. If member 0 was built and the value is now 2, it is member 0's gadgets that must go.
void cChoiceGroupGUIBase::RemoveGadgets(cGUIContext& context) {
    RemoveHeaderGadgets(context);
    if (mBuiltOpen && mBuiltEditor != nullptr) {
        context.Indent();
        mBuiltEditor->RemoveGadgets(context);
        context.Unindent();
    }
    mBuiltEditor = nullptr;
    mBuiltIndex = -1;
    mBuiltOpen = false;
}

int32_t cChoiceGroupGUIBase::HandleEvent(cAIRequester* requester, uint32_t code, void* data) {
    // An event the header does not take goes to the built child alone; the other children have no
    // gadgets on the panel.
    if (HandleHeaderEvent(requester, code, data) != 0)
        return 1;
    return mBuiltEditor != nullptr ? mBuiltEditor->HandleEvent(requester, code, data) : 0;
}

// Can be called before the header is built or after it is removed; it then does nothing, and the
// next build writes the text.
void cChoiceGroupGUIBase::SetFieldLabel(int32_t id, const cWString& text) {
    if (mWindow != nullptr && id >= 0)
        mWindow->SetGadgetLabelAlign(id, 1, text);
}

void cChoiceGroupGUIBase::OpenAndRelayout() {
    // The parameter's flag is set as well as the open state: the list and menu headers copy that
    // flag back when they are built, so opening the line alone would be undone by the next build.
    SetGroupDisclosed(true);
    SetOpen(true, false);
    Relayout();
}

// ---- The element list -----------------------------------------------------------------------------------------------

cParameterGUIGroupArray::cParameterGUIGroupArray(cGroupGUI* parentGroup, cParameterGroupArray* array, int32_t canAdd)
    : cChoiceGroupGUIBase(parentGroup, array), mArray(array), mCanAdd(canAdd != 0 ? 1 : 0) {
    MakeChildEditors();
    SetOpen(mArray->Disclosed(), false);
    // The array now holds a callback with a plain `this`, which is why the destructor has to clear
    // it.
    mArray->SetStructureCallback([this] { UpdateKeyButtons(); });
}

cParameterGUIGroupArray::~cParameterGUIGroupArray() {
    // Without this the array could call into a deleted editor after a later change of its
    // structure.
    mArray->ClearStructureCallback();
}

int32_t cParameterGUIGroupArray::CurrentIndex() {
    const int32_t index = mArray->Value();
    // An empty list or a stored index past its end gives -1, and CreateGadgets then stops after
    // the header.
    return index >= 0 && index < mArray->ChildCount() ? index : -1;
}

bool cParameterGUIGroupArray::GroupDisclosed() const {
    return mArray->Disclosed();
}

void cParameterGUIGroupArray::SetGroupDisclosed(bool disclosed) {
    mArray->SetDisclosed(disclosed);
}

cWString cParameterGUIGroupArray::ElementLabel() const {
    cParameter* current = mArray->CurrentItem();
    return current != nullptr ? current->Name() : GroupText(kTextNoElement);
}

void cParameterGUIGroupArray::CreateHeaderGadgets(cGUIContext& context) {
    // Must run before the disclosure icon is chosen below, since the icon follows IsOpen().
    SetOpen(mArray->Disclosed(), false);
    mWindow = context.Requester();
    const int32_t y = context.Y();
    const int32_t row = y + kEditorRowOffset;
    const int32_t c5 = context.Column(5);
    const cWString help = mArray->Label();
    TakeId(context, mSeparatorId);
    mWindow->AddSeparator(mSeparatorId, 1, AtUnits(c5, y, 1, kEditorLineHeight), cWString());
    TakeId(context, mDiscloseId);
    mWindow->AddText(mDiscloseId, AtUnits(context.Column(0), row, kEditorControlHeight, kEditorControlHeight),
                     cWString());
    cAIRequester::SetGadgetImage(mWindow, mDiscloseId, nHierarchicalGUI::DisclosureIcon(IsOpen()), 0);
    mWindow->SetGadgetHelp(mDiscloseId, help, cWString());
    TakeId(context, mElementFieldId);
    mWindow->AddValueField(
        mElementFieldId, ColumnsFromTo(context.Column(3), c5 - kEditorValueGap, row, kEditorControlHeight), cWString());
    SetFieldLabel(mElementFieldId, ElementLabel());
    mWindow->SetGadgetHelp(mElementFieldId, help, cWString());
    // An id is taken here but no gadget is made for it; -1 marks that there is nothing to remove.
    TakeId(context, mReservedId);
    mReservedId = -1;
    TakeId(context, mTitleId);
    mWindow->AddTextAligned(
        mTitleId, ColumnsFromTo(context.Column(1), context.Column(3) - kEditorValueGap, row, kEditorControlHeight),
        mArray->Name(), 2);
    mWindow->SetGadgetHelp(mTitleId, help, cWString());
    AddKeyButtons(context, row);
    context.AddY(kEditorLineHeight);
}

// Removes the element field and the key buttons, which this header added itself, and leaves the
// remaining gadgets to the base class.
void cParameterGUIGroupArray::RemoveHeaderGadgets(cGUIContext& context) {
    mWindow = context.Requester();
    RemoveIfMade(mWindow, mElementFieldId);
    RemoveKeyButtons(context);
    cParameterGroupGUIBase::RemoveHeaderGadgets(context);
}

// The ids carry the meaning RunMenuItem reads back: from 1 the kinds that can be added, then the
// fixed ids for rename, duplicate and remove, and from kMenuFirstElement the elements themselves.
// The caller deletes the menu.
cAIMenu* cParameterGUIGroupArray::BuildMenu() const {
    auto* menu = new cAIMenu();
    if (mCanAdd != 0) {
        const cWStringList kinds = mArray->ElementTypeNames();
        // A single kind is written into the label with a space. Several kinds get a '/' in
        // between, which splits the label so that they gather under one entry; two kinds have ids
        // 1 and 2 and come back as kinds 0 and 1.
        if (kinds.Count() < 2) {
            cWString label = GroupText(kTextAddElement);
            label += u" ";
            if (kinds.Count() > 0)
                label += kinds[0];
            menu->AddItem(label, 1, 0, nullptr, nullptr);
        } else {
            for (int32_t i = 0; i < kinds.Count(); ++i) {
                cWString label = GroupText(kTextAddElement);
                label += u"/";
                label += kinds[i];
                menu->AddItem(label, i + 1, 0, nullptr, nullptr);
            }
        }
        // These three act on the current element, so an empty list does not offer them.
        if (mArray->ChildCount() > 0) {
            menu->AddItem(GroupText(kTextRenameElement), kMenuRename, 0, nullptr, nullptr);
            menu->AddItem(GroupText(kTextDuplicateElement), kMenuDuplicate, 0, nullptr, nullptr);
            menu->AddItem(GroupText(kTextRemoveElement), kMenuRemove, 0, nullptr, nullptr);
            menu->AddSeparator();
        }
    }
    // The elements are listed even where adding is not allowed, so such a list can still be
    // switched. Element 2 gets the id kMenuFirstElement + 2.
    for (int32_t i = 0; i < mArray->ChildCount(); ++i)
        menu->AddItem(mArray->Child(i)->Name(), kMenuFirstElement + i, i == mArray->Value() ? kMenuItemMarked : 0,
                      nullptr, nullptr);
    return menu;
}

void cParameterGUIGroupArray::RunMenuItem(int32_t id) {
    // Tested first because element ids have no fixed upper end; the inner test drops an index the
    // array does not have.
    if (id >= kMenuFirstElement) {
        if (id - kMenuFirstElement >= mArray->ChildCount())
            return;
        mArray->SetValueNoKey(id - kMenuFirstElement);
        // Choosing an element also opens a closed group, so that its parameters come into view.
        SetGroupDisclosed(true);
        SetOpen(true, false);
        UpdateGroup(0);
        ParameterChanged();
        Modified();
        return;
    }
    if (id == kMenuRename) {
        cParameter* current = mArray->CurrentItem();
        if (current == nullptr)
            return;
        // The request works on a copy, so a result other than 0 leaves the element's name as it
        // was.
        cWString name = current->Name();
        if (RequestString(GroupText(kTextElementName), &name) != 0)
            return;
        current->SetName(name);
        // Only the text of the field changes, so no new layout is needed.
        SetFieldLabel(mElementFieldId, name);
        Modified();
        return;
    }
    // From here on elements are added or removed, which a list made without canAdd refuses
    // whatever id comes in.
    if (mCanAdd == 0)
        return;
    if (id == kMenuDuplicate) {
        cParameter* source = mArray->CurrentItem();
        // Element and tag are read before CreateItem, which may change what counts as current.
        const int32_t tag = mArray->CurrentTag();
        if (source == nullptr)
            return;
        mArray->CreateItem(tag);
        // The new element is looked for at the end of the array: with three elements it is
        // expected at index 3. If the last child is the source itself, there is nothing to copy
        // onto.
        if (mArray->ChildCount() > 0 && mArray->Child(mArray->ChildCount() - 1) != source)
            mArray->CopyItem(mArray->Child(mArray->ChildCount() - 1), source, tag);
    } else if (id == kMenuRemove) {
        mArray->RemoveCurrent();
    } else if (id >= 1 && id <= mArray->ElementTypeNames().Count()) {
        // Menu ids start at 1 and kinds at 0, so the first kind arrives as 1 and is created as 0.
        mArray->CreateItem(id - 1);
        OpenAndRelayout();
    } else {
        // An unknown id leaves before the notices below, so nothing is reported as changed.
        return;
    }
    ParameterChanged();
    Modified();
}

// Tries its own field first, then what the base class handles, then the key buttons. A press on
// the field is taken even when the menu is cancelled.
int32_t cParameterGUIGroupArray::HandleHeaderEvent(cAIRequester* requester, uint32_t code, void* data) {
    const int32_t id = PointerGadget(data);
    if (code == kEditorEventPressed && id >= 0 && id == mElementFieldId) {
        std::unique_ptr<cAIMenu> menu(BuildMenu());
        const int32_t choice = menu->Popup(-1);
        if (choice >= 0)
            RunMenuItem(choice);
        return 1;
    }
    if (cParameterGroupGUIBase::HandleHeaderEvent(requester, code, data) != 0)
        return 1;
    return HandleKeyButtons(requester, code, data);
}

void cParameterGUIGroupArray::UpdateGroup(int32_t) {
    // While the array's structure is changing, the editors no longer match its members and are all
    // made again, before Relayout uses them. A mere change of selection keeps them.
    if (mArray->StructureChanging()) {
        DropChildEditors();
        MakeChildEditors();
    }
    SetFieldLabel(mElementFieldId, ElementLabel());
    UpdateKeyButtons();
    Relayout();
}

// ---- The choice group from a menu -----------------------------------------------------------------------------------

cParameterGUIGroupEnum::cParameterGUIGroupEnum(cGroupGUI* parentGroup, cParameterGroupEnum* group,
                                               int32_t withDisclosure)
    : cChoiceGroupGUIBase(parentGroup, group), mEnum(group), mWithDisclosure(withDisclosure != 0 ? 1 : 0) {
    MakeChildEditors();
    SetOpen(mEnum->Disclosed(), false);
}

cParameterGUIGroupEnum::~cParameterGUIGroupEnum() = default;

int32_t cParameterGUIGroupEnum::CurrentIndex() {
    // Passed on unchecked; CreateGadgets tests it against the editor list before using it.
    return mEnum->Value();
}

bool cParameterGUIGroupEnum::GroupDisclosed() const {
    return mEnum->Disclosed();
}

void cParameterGUIGroupEnum::SetGroupDisclosed(bool disclosed) {
    mEnum->SetDisclosed(disclosed);
}

void cParameterGUIGroupEnum::CreateHeaderGadgets(cGUIContext& context) {
    SetOpen(mEnum->Disclosed(), false);
    mWindow = context.Requester();
    const int32_t y = context.Y();
    const int32_t row = y + kEditorRowOffset;
    const int32_t c5 = context.Column(5);
    const cWString help = mEnum->Label();
    TakeId(context, mSeparatorId);
    mWindow->AddSeparator(mSeparatorId, 1, AtUnits(c5, y, 1, kEditorLineHeight), cWString());
    // Without disclosure column 0 stays empty and mDiscloseId is not set here; field and title
    // keep their places either way.
    if (mWithDisclosure != 0) {
        TakeId(context, mDiscloseId);
        mWindow->AddText(mDiscloseId, AtUnits(context.Column(0), row, kEditorControlHeight, kEditorControlHeight),
                         cWString());
        cAIRequester::SetGadgetImage(mWindow, mDiscloseId, nHierarchicalGUI::DisclosureIcon(IsOpen()), 0);
        mWindow->SetGadgetHelp(mDiscloseId, help, cWString());
    }
    TakeId(context, mChoiceFieldId);
    mWindow->AddValueField(
        mChoiceFieldId, ColumnsFromTo(context.Column(3), c5 - kEditorValueGap, row, kEditorControlHeight), cWString());
    mWindow->SetGadgetHelp(mChoiceFieldId, help, cWString());
    // Has to follow the creation of the field, because SetFieldLabel ignores an id of -1.
    ShowCurrentChoice();
    TakeId(context, mReservedId);
    mReservedId = -1;
    TakeId(context, mTitleId);
    mWindow->AddTextAligned(
        mTitleId, ColumnsFromTo(context.Column(1), context.Column(3) - kEditorValueGap, row, kEditorControlHeight),
        mEnum->Name(), 2);
    mWindow->SetGadgetHelp(mTitleId, help, cWString());
    context.AddY(kEditorLineHeight);
}

void cParameterGUIGroupEnum::RemoveHeaderGadgets(cGUIContext& context) {
    mWindow = context.Requester();
    RemoveIfMade(mWindow, mChoiceFieldId);
    cParameterGroupGUIBase::RemoveHeaderGadgets(context);
}

void cParameterGUIGroupEnum::ShowCurrentChoice() {
    cParameter* chosen = mEnum->SelectedChild();
    SetFieldLabel(mChoiceFieldId, chosen != nullptr ? chosen->Name() : cWString(u"<NONE>"));
}

cAIMenu* cParameterGUIGroupEnum::BuildMenu() const {
    auto* menu = new cAIMenu();
    for (int32_t i = 0; i < mEnum->ChildCount(); ++i) {
        // Only listed groups are offered, but the id still comes from the child's index. With
        // children 0, 1 and 2 and child 1 unlisted, the ids are 1 and 3, and Choose turns 3 back
        // into child 2.
        auto* child = dynamic_cast<cParameterGroup*>(mEnum->Child(i));
        if (child == nullptr || !child->Listed())
            continue;
        menu->AddItem(child->Name(), i + 1, i == mEnum->Value() ? kMenuItemMarked : 0, nullptr, nullptr);
    }
    return menu;
}

void cParameterGUIGroupEnum::Choose(int32_t id) {
    if (id < 1 || id > mEnum->ChildCount())
        return;
    // Choosing the current child again stores nothing and reports no modification, yet the group
    // still opens and is laid out.
    if (id - 1 != mEnum->Value()) {
        mEnum->SetValueNoKey(id - 1);
        Modified();
    }
    SetGroupDisclosed(true);
    SetOpen(true, false);
    UpdateGroup(0);
}

int32_t cParameterGUIGroupEnum::HandleHeaderEvent(cAIRequester* requester, uint32_t code, void* data) {
    const int32_t id = PointerGadget(data);
    if (code == kEditorEventPressed && id >= 0 && id == mChoiceFieldId) {
        std::unique_ptr<cAIMenu> menu(BuildMenu());
        // The menu opens on the current child: its place among the offered children.
        int32_t current = -1;
        // Counts rows and not ids: with child 1 of three unlisted and child 2 selected, the menu
        // opens on row 1. If the selected child is not offered, `current` stays -1.
        for (int32_t i = 0, row = 0; i < mEnum->ChildCount(); ++i) {
            auto* child = dynamic_cast<cParameterGroup*>(mEnum->Child(i));
            if (child == nullptr || !child->Listed())
                continue;
            if (i == mEnum->Value())
                current = row;
            ++row;
        }
        const int32_t choice = menu->Popup(current);
        if (choice >= 0)
            Choose(choice);
        return 1;
    }
    return cParameterGroupGUIBase::HandleHeaderEvent(requester, code, data);
}

void cParameterGUIGroupEnum::UpdateGroup(int32_t) {
    ParameterChanged();
    ShowCurrentChoice();
    Relayout();
}

// ---- The choice group from a check box ------------------------------------------------------------------------------

cParameterCheckBoxGUIGroupEnum::cParameterCheckBoxGUIGroupEnum(cGroupGUI* parentGroup, cParameterGroupEnum* group)
    : cChoiceGroupGUIBase(parentGroup, group), mEnum(group) {
    MakeChildEditors();
    // This group has no disclosure control, so it is open from the start, and each header build
    // opens it again.
    SetOpen(true, false);
}

cParameterCheckBoxGUIGroupEnum::~cParameterCheckBoxGUIGroupEnum() = default;

int32_t cParameterCheckBoxGUIGroupEnum::CurrentIndex() {
    // The value is used as the child index directly: unchecked shows child 0 and checked shows
    // child 1.
    return mEnum->Value();
}

bool cParameterCheckBoxGUIGroupEnum::GroupDisclosed() const {
    return true;
}

// The request is dropped on purpose of the fixed state above: GroupDisclosed answers true whatever
// is asked for here.
void cParameterCheckBoxGUIGroupEnum::SetGroupDisclosed(bool) {}

void cParameterCheckBoxGUIGroupEnum::CreateHeaderGadgets(cGUIContext& context) {
    SetOpen(true, false);
    mWindow = context.Requester();
    const int32_t y = context.Y();
    const int32_t row = y + kEditorRowOffset;
    const int32_t c4 = context.Column(4);
    TakeId(context, mSeparatorId);
    mWindow->AddSeparator(mSeparatorId, 1, AtUnits(context.Column(5), y, 1, kEditorLineHeight), cWString());
    TakeId(context, mCheckId);
    mWindow->AddToggleGadget(mCheckId, AtUnits(c4, row, kChoiceCheckWidth, kEditorControlHeight), cWString(),
                             mEnum->Value() != 0);
    mWindow->SetGadgetHelp(mCheckId, mEnum->Label(), cWString());
    TakeId(context, mReservedId);
    mReservedId = -1;
    TakeId(context, mTitleId);
    mWindow->AddTextAligned(mTitleId, ColumnsFromTo(context.Column(0), c4 - kEditorValueGap, row, kEditorControlHeight),
                            mEnum->Name(), 2);
    context.AddY(kEditorLineHeight);
}

int32_t cParameterCheckBoxGUIGroupEnum::HandleHeaderEvent(cAIRequester*, uint32_t code, void* data) {
    const int32_t id = PointerGadget(data);
    // An unmade check box has id -1, so a negative id is turned away before it could match.
    if (id < 0 || id != mCheckId)
        return 0;
    // The press is taken without a change; the value flips on the release.
    if (code == kEditorEventPressed)
        return 1;
    if (code != kEditorEventReleased)
        return 0;
    // Any value other than 0 counts as checked and goes back to 0, so 0 becomes 1 and 1 becomes 0.
    mEnum->SetValueNoKey(mEnum->Value() == 0 ? 1 : 0);
    // The box is set from the stored value, so it shows what the parameter holds and not what the
    // click suggested.
    if (mWindow != nullptr)
        cAIRequester::SelectGadget(mWindow, mCheckId, mEnum->Value() != 0);
    Modified();
    UpdateGroup(0);
    Relayout();
    return 1;
}

// Does not lay the panel out itself; HandleHeaderEvent calls Relayout after it, so that the other
// child's gadgets replace the old ones.
void cParameterCheckBoxGUIGroupEnum::UpdateGroup(int32_t) {
    ParameterChanged();
    if (mWindow != nullptr && mCheckId >= 0)
        cAIRequester::SelectGadget(mWindow, mCheckId, mEnum->Value() != 0);
}

// ---- The choice group from a strip of tabs --------------------------------------------------------------------------

cParameterTabsGUIGroupEnum::cParameterTabsGUIGroupEnum(cGroupGUI* parentGroup, cParameterGroupEnum* group,
                                                       int32_t showStrip)
    : cChoiceGroupGUIBase(parentGroup, group), mEnum(group), mShowStrip(showStrip != 0 ? 1 : 0) {
    MakeChildEditors();
    SetOpen(true, false);
}

cParameterTabsGUIGroupEnum::~cParameterTabsGUIGroupEnum() = default;

// Never gives an index outside the children while there are any, and may write to the parameter to
// achieve that. A group without children also gets 0, which CreateGadgets rejects against its
// empty editor list.
int32_t cParameterTabsGUIGroupEnum::CurrentIndex() {
    const int32_t index = mEnum->Value();
    if (index >= 0 && index < mEnum->ChildCount())
        return index;
    // A selection outside the children shows the first one and is stored so; the panel is being built, so the
    // change is not announced back into the build.
    mEnum->ClearChangeCallback();
    mEnum->SetValue(0);
    // Put back straight after the store; otherwise later changes of the value would no longer
    // reach UpdateGroup.
    mEnum->SetChangeCallback([this](int32_t reason) { UpdateGroup(reason); });
    // CreateGadgets builds the header before it asks for the index, so the strip can already be on
    // the panel and has to follow the correction.
    if (mWindow != nullptr && mStripId >= 0)
        mWindow->SetChoiceIndex(mStripId, 0);
    return 0;
}

bool cParameterTabsGUIGroupEnum::GroupDisclosed() const {
    return true;
}

void cParameterTabsGUIGroupEnum::SetGroupDisclosed(bool disclosed) {
    // The flag is still stored in the parameter, although this editor itself always shows the
    // group as open.
    mEnum->SetDisclosed(disclosed);
}

void cParameterTabsGUIGroupEnum::CreateHeaderGadgets(cGUIContext& context) {
    SetOpen(true, false);
    mWindow = context.Requester();
    const int32_t y = context.Y();
    const int32_t c5 = context.Column(5);
    TakeId(context, mSeparatorId);
    mWindow->AddSeparator(mSeparatorId, 1, AtUnits(c5, y, 1, kTabStripLineHeight), cWString());
    // Without a strip the header takes no height, and the selected child starts at the same Y.
    // mStripId is not set here, so there is no strip for choice events to match.
    if (mShowStrip == 0) {
        context.AddY(0);
        return;
    }
    // All children get a tab, listed or not, so the strip's index and the parameter's value are
    // the same number.
    cWStringList names;
    for (int32_t i = 0; i < mEnum->ChildCount(); ++i)
        names.Append(mEnum->Child(i)->Name());
    // A value outside the children shows the first tab, the same one CurrentIndex then stores.
    const int32_t current = mEnum->Value() >= 0 && mEnum->Value() < mEnum->ChildCount() ? mEnum->Value() : 0;
    TakeId(context, mStripId);
    mWindow->AddChoiceList(
        mStripId, ColumnsFromTo(context.Column(1), c5 - kEditorValueGap, y + kEditorRowOffset, kTabStripHeight), names,
        current);
    mWindow->SetGadgetHelp(mStripId, mEnum->Label(), cWString());
    TakeId(context, mRuleId);
    // Sits directly under the strip and ends at c5 - 1, so it reaches the separator without the
    // gap that the strip leaves.
    mWindow->AddSeparator(
        mRuleId, 0, ColumnsFromTo(context.Column(1), c5 - 1, y + kEditorRowOffset + kTabStripHeight, kTabRuleHeight),
        cWString());
    TakeId(context, mReservedId);
    mReservedId = -1;
    context.AddY(kTabStripLineHeight);
}

// Strip and rule belong to this header alone and go first; the base class removes the rest.
void cParameterTabsGUIGroupEnum::RemoveHeaderGadgets(cGUIContext& context) {
    mWindow = context.Requester();
    RemoveIfMade(mWindow, mStripId);
    RemoveIfMade(mWindow, mRuleId);
    cParameterGroupGUIBase::RemoveHeaderGadgets(context);
}

int32_t cParameterTabsGUIGroupEnum::HandleHeaderEvent(cAIRequester*, uint32_t code, void* data) {
    // The code is tested before the cast, because the data is a cChoiceMade only for this event.
    if (code != kChoiceMadeEvent || data == nullptr || mStripId < 0)
        return 0;
    const auto* made = static_cast<const cChoiceMade*>(data);
    if (made->gadget != mStripId)
        return 0;
    // Choosing the current tab, or an index without a child, is taken as handled but changes
    // nothing and causes no new layout.
    if (made->index == mEnum->Value() || made->index < 0 || made->index >= mEnum->ChildCount())
        return 1;
    mEnum->SetValueNoKey(made->index);
    Modified();
    mEnum->SetDisclosed(true);
    UpdateGroup(0);
    return 1;
}

void cParameterTabsGUIGroupEnum::UpdateGroup(int32_t) {
    ParameterChanged();
    Relayout();
    // Comes after Relayout, so the index goes to whichever strip mStripId names by then. It also
    // moves the strip when the value was changed from elsewhere.
    if (mWindow != nullptr && mStripId >= 0 && mEnum->Value() >= 0 && mEnum->Value() < mEnum->ChildCount())
        mWindow->SetChoiceIndex(mStripId, mEnum->Value());
}

// ---- Registration ---------------------------------------------------------------------------------------------------

void RegisterChoiceGroupGUIs() {
    RegisterParameterGUIClass<cParameterGUIGroupArray, cParameterGroupArray>("cParameterGUIGroupArray");
    // This class and the next two serve the same parameter class, so the registered name is what
    // tells them apart.
    RegisterParameterGUIClass<cParameterGUIGroupEnum, cParameterGroupEnum>("cParameterGUIGroupEnum");
    RegisterParameterGUIClass<cParameterCheckBoxGUIGroupEnum, cParameterGroupEnum>("cParameterCheckBoxGUIGroupEnum");
    RegisterParameterGUIClass<cParameterTabsGUIGroupEnum, cParameterGroupEnum>("cParameterTabsGUIGroupEnum");
}

} // namespace nFilterStack
