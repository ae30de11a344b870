#pragma once
// The rows of the effect-stack panel: one disclosable row per filter of the edited stack. Its header line carries the
// filter's controls (open/close, active switch, name, presets, row menu and, while open, the time-wrapper switch and
// its curve); its children are the editors of the filter's parameters, made by the editor factory. The row lives in
// its own child window of the panel's scrolling list, so its editors are placed from the row's top.
// User-interface thread only.
#include <cstdint>
#include <functional>
#include <memory>

#include "effects/stack_panel/parameter_editor.h"
#include "gui/requester.h"

class cAIMenu;
class cProfile;
class cRGBABlock;

namespace nFilterStack {

class cFilter;
class cFilterGUI;
class cMetaHudContext;
class cParameterGroup;
class cParameterGroupBool;

// What a filter row asks of the panel that holds it. The panel's root implements it (and is the rows' parent).
class cFilterRowPanel {
public:
    virtual ~cFilterRowPanel();

    // The preview must be rendered again (a value, the active switch or the time wrapper changed).
    virtual void RefreshPreview() = 0;
    virtual bool IsPreviewOn() const = 0;
    // Selection: the selected row gets the filter's on-canvas handles while the preview is on.
    virtual void SelectRow(cFilterGUI* row) = 0;
    virtual cFilterGUI* SelectedRow() const = 0;
    // Makes the context the panel's current on-canvas context (the panel owns it from now on).
    virtual void SetHudContext(cMetaHudContext* context) = 0;
    // Moving a row by dragging its name: pointer positions in pixels of the list.
    virtual void StartRowDrag(cFilterGUI* row, int32_t x, int32_t y) = 0;
    virtual void TrackRowDrag(int32_t y) = 0;
    virtual void DropRow(cFilterGUI* row, int32_t x, int32_t y) = 0;
    // Adds a filter to the stack at the index (-1 appends) with its row; removes a row and deletes its filter.
    virtual void AddFilter(cFilter* filter, int32_t index) = 0;
    virtual void RemoveRow(cFilterGUI* row) = 0;
    // The callback of the row windows (the panel's own event callback) and its user data.
    virtual tAIEventCallback RowEventCallback() const = 0;
    virtual void* RowEventData() const { return nullptr; }
};

// The window in which a row's time-wrapper curve is shaped. The curve editor lives above this folder: the program
// installs how one is made; without a maker a click on the curve opens nothing.
class cRowCurveEditor {
public:
    virtual ~cRowCurveEditor();
    // Opens the window beside the screen point showing the profile under the name, or raises the open one.
    virtual void Show(const cWString& name, int32_t screenX, int32_t screenY) = 0;
    // The filter was renamed: the open window's title follows.
    virtual void SetName(const cWString& name) = 0;
    // The profile changed elsewhere (an undo, a loaded preset): the open window draws it again.
    virtual void Refresh() {}
};
// The editor of the profile: changed runs after every edit of the curve, closed when the user closed the window (the
// editor is deleted later by its row, never from inside these calls).
using tRowCurveEditorMaker = cRowCurveEditor* (*)(cProfile* profile, std::function<void()> changed,
                                                  std::function<void()> closed);
void SetRowCurveEditorMaker(tRowCurveEditorMaker maker);
// A curve editor by the installed maker (the profile parameters' editors open the same window); null without one.
cRowCurveEditor* MakeRowCurveEditor(cProfile* profile, std::function<void()> changed, std::function<void()> closed);
// The installed maker (null when none is), for the editors that shape a profile of a parameter in the same window.
tRowCurveEditorMaker RowCurveEditorMaker();

// The row of one filter.
class cFilterGUI : public cGroupGUI {
public:
    // Row menu items.
    static constexpr int32_t kMenuRename = 1;
    static constexpr int32_t kMenuKeyAll = 5;
    static constexpr int32_t kMenuDeleteKeysHere = 6;
    static constexpr int32_t kMenuReset = 10;
    static constexpr int32_t kMenuDuplicate = 20;
    static constexpr int32_t kMenuRemove = 30;
    // The width of the time-wrapper curve before the first build.
    static constexpr int32_t kInitialCurveWidth = 170;

    // Editors for every parameter of the filter; opened as the filter's Disclosed flag says.
    cFilterGUI(cFilter* filter, cFilterRowPanel* panel);
    // Deletes the curve editor and the parameter editors.
    ~cFilterGUI() override;

    void CreateHeaderGadgets(nHierarchicalGUI::cGUIContext& context) override;
    void RemoveHeaderGadgets(nHierarchicalGUI::cGUIContext& context) override;
    void CreateFooterGadgets(nHierarchicalGUI::cGUIContext& context) override;
    void RemoveFooterGadgets(nHierarchicalGUI::cGUIContext& context) override;
    int32_t HandleHeaderEvent(cAIRequester* requester, uint32_t code, void* data) override;
    // The parameter editors sit in the row's own window, at the row's columns.
    bool IndentsChildren() const override { return false; }
    // Runs the filter's edit hook and asks the panel for a new preview.
    void ParameterChanged() override;

    // Stores the selection (the filter's selected flag too); the stack shows the filter's key list while selected;
    // the row window's background follows.
    void SetSelected(bool selected);
    bool IsSelected() const { return mSelected != 0; }

    // The row menu (items as the filter allows) and the carrying out of its items. The caller deletes the menu.
    cAIMenu* BuildRowMenu() const;
    void RunRowMenuItem(int32_t id);
    // Renames the filter (an empty name is stored too); the name gadget and the curve's profile name follow.
    void Rename(const cWString& name);
    // The time-wrapper switch: toggles the wrapper, shows or removes the curve, and tells ParameterChanged.
    void ToggleTimeWrapper();
    // A click on the curve: the curve editor opens on the filter's time-wrapper profile (or comes to the front).
    void OpenCurveEditor(int32_t screenX, int32_t screenY);
    bool HasOpenCurveEditor() const { return mCurveEditor != nullptr && !mCurveEditorClosed; }
    // The curve editor's title: the filter's name and "time wrapper".
    cWString CurveName() const;

    cFilter* Filter() const { return mFilter; }
    cFilterRowPanel* Panel() const { return mPanel; }
    cAIRequester* RowWindow() const { return mRowWindow; }
    int32_t RowY() const { return mRowY; }
    int32_t AreaId() const { return mAreaId; }
    int32_t DisclosureId() const { return mDisclosureId; }
    int32_t ActiveId() const { return mActiveId; }
    int32_t NameId() const { return mNameId; }
    int32_t MenuId() const { return mMenuId; }
    int32_t PresetsId() const { return mPresetsId; }
    int32_t WrapperSwitchId() const { return mWrapperSwitchId; }
    int32_t WrapperLabelId() const { return mWrapperLabelId; }
    int32_t CurveId() const { return mCurveId; }

private:
    void CreateCurve();
    void DrawCurve();
    void RemoveIds(std::initializer_list<int32_t*> ids);
    void RowPressOnName(const cAIPointerEvent& event);
    void RowReleaseOnName(const cAIPointerEvent& event);
    void DuplicateFilter();
    void DeleteKeysHere();

    cFilter* mFilter;
    cFilterRowPanel* mPanel;
    uint8_t mSelected = 0;
    cAIRequester* mRowWindow = nullptr;
    cAIRequester* mScrollWindow = nullptr;
    int32_t mAreaId = -1;
    int32_t mTopSeparatorId = -1;
    int32_t mBottomSeparatorId = -1;
    int32_t mDisclosureId = -1;
    int32_t mActiveId = -1;
    int32_t mNameId = -1;
    int32_t mMenuId = -1;
    int32_t mPresetsId = -1;
    int32_t mWrapperSwitchId = -1;
    int32_t mWrapperLabelId = -1;
    int32_t mCurveId = -1;
    int32_t mCurveSlotId = -1;
    int32_t mColumnSeparatorId = -1;
    int32_t mCurveWidth = kInitialCurveWidth;
    int32_t mCurveX = -1;
    int32_t mCurveY = -1;
    int32_t mRowY = 0;
    int32_t mPressY = 0;
    std::unique_ptr<cRowCurveEditor> mCurveEditor;
    bool mCurveEditorClosed = false;
};

// The editors of group parameters: a header line (disclosure button and title) under which the editors of the group's
// children are shown while the group is open. The open state follows the group parameter's disclosed flag; a change
// of the group parameter reaches UpdateGroup.
class cParameterGroupGUIBase : public cGroupGUI {
public:
    // The editor becomes the group parameter's change callback; the subclasses make the children's editors.
    cParameterGroupGUIBase(cGroupGUI* parentGroup, cParameter* groupParameter);
    // Withdraws the change callback, then deletes the child editors.
    ~cParameterGroupGUIBase() override;

    void RemoveHeaderGadgets(nHierarchicalGUI::cGUIContext& context) override;
    int32_t HandleHeaderEvent(cAIRequester* requester, uint32_t code, void* data) override;
    // Handed to the group that holds this one.
    void ParameterChanged() override;
    // The group parameter changed; the on/off group shows its value.
    virtual void UpdateGroup(int32_t reason);

    int32_t DiscloseId() const { return mDiscloseId; }
    int32_t TitleId() const { return mTitleId; }
    int32_t SeparatorId() const { return mSeparatorId; }

protected:
    virtual bool GroupDisclosed() const = 0;
    virtual void SetGroupDisclosed(bool disclosed) = 0;
    // Separator at column 5, disclosure button at column 0, title from column titleColumn to column 5 - 4.
    void CreateHeader(nHierarchicalGUI::cGUIContext& context, int32_t titleColumn);
    void TakeId(nHierarchicalGUI::cGUIContext& context, int32_t& id);

    cGroupGUI* mParentGroup;
    cAIRequester* mWindow = nullptr;
    bool mHasCheck = false; // the on/off group's check box
    int32_t mDiscloseId = -1;
    int32_t mCheckId = -1;
    int32_t mTitleId = -1;
    int32_t mSeparatorId = -1;
};

class cParameterGUIGroup : public cParameterGroupGUIBase {
public:
    cParameterGUIGroup(cGroupGUI* parentGroup, cParameterGroup* group);
    ~cParameterGUIGroup() override;
    void CreateHeaderGadgets(nHierarchicalGUI::cGUIContext& context) override;

protected:
    bool GroupDisclosed() const override;
    void SetGroupDisclosed(bool disclosed) override;

    cParameterGroup* mGroup;
};

// Style 2: no header, the children only, and only while the group is disclosed.
class cParameterGUIGroupNoHeader : public cParameterGUIGroup {
public:
    using cParameterGUIGroup::cParameterGUIGroup;
    ~cParameterGUIGroupNoHeader() override;
    void CreateHeaderGadgets(nHierarchicalGUI::cGUIContext& context) override;
};

// A group with an on/off check box for its value between the disclosure button and the title.
class cParameterGUIGroupBool : public cParameterGroupGUIBase {
public:
    cParameterGUIGroupBool(cGroupGUI* parentGroup, cParameterGroupBool* group);
    ~cParameterGUIGroupBool() override;
    void CreateHeaderGadgets(nHierarchicalGUI::cGUIContext& context) override;
    int32_t HandleHeaderEvent(cAIRequester* requester, uint32_t code, void* data) override;
    void UpdateGroup(int32_t reason) override;

    int32_t CheckId() const { return mCheckId; }

protected:
    bool GroupDisclosed() const override;
    void SetGroupDisclosed(bool disclosed) override;

    cParameterGroupBool* mGroup;
};

} // namespace nFilterStack
