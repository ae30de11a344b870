/*
 * Builds and runs the rows of the filter stack's panel: one row per filter, with a header of
 * gadgets, an optional time wrapper curve and the editors of its parameters, which may sit in
 * nested groups. Gadgets are made and removed through a layout context, and each header call must
 * be matched by its footer call because the header pushes a window that the footer pops. Pointer
 * events arrive at HandleHeaderEvent, which changes the filter and then reports to the panel. A
 * change inside a group climbs through the parent groups to the row, which tells the filter and
 * refreshes the preview. A gadget id of -1 means that the gadget does not exist.
 */
#include "effects/stack_panel/filter_rows.h"

#include <memory>
#include <vector>

#include "effects/filters/filter.h"
#include "effects/filters/filter_stack.h"
#include "effects/keys/key_list.h"
#include "effects/params/parameter.h"
#include "effects/params/parameter_group.h"
#include "effects/stack_panel/internal/editor_events.h"
#include "effects/stack_panel/stack_gui.h"
#include "effects/values/profile.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/geometry.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "gui/color_scheme.h"
#include "gui/interface_scale.h"
#include "gui/menu.h"
#include "gui/value_requester.h"
#include "image/rgba_block.h"

namespace nFilterStack {

using nHierarchicalGUI::cGUIContext;

namespace {

// The row header's lines: the first starts 4 units below the row's top, each further one a line lower.
constexpr int32_t kRowLine1 = 4;
constexpr int32_t kRowLine2 = kRowLine1 + kEditorLineHeight;
// A provisional height in interface units: the row's real height is known only after its
// parameters are laid out, and CreateFooterGadgets then sets it.
constexpr int32_t kRowAreaHeight = 1000;
// Scheme colours of the row window's background.
constexpr int32_t kRowSelectedColor = 44;
constexpr int32_t kRowColor = 45;
constexpr int32_t kCurveBackgroundColor = 10;
constexpr int32_t kCurveColor = 33;

// Localised texts of the row.
constexpr uint32_t kTextDisclosureHelp = 25920;
constexpr uint32_t kTextActiveHelp = 25921;
constexpr uint32_t kTextMenuHelp = 25922;
constexpr uint32_t kTextPresetsHelp = 25923;
constexpr uint32_t kTextPresets = 25768;
constexpr uint32_t kTextWrapperLabel = 25795;
constexpr uint32_t kTextWrapperHelp = 25910;
constexpr uint32_t kTextCurveHelp = 25911;
constexpr uint32_t kTextCurveName = 25912;
constexpr uint32_t kTextRenameTitle = 25767;
constexpr uint32_t kTextMenuRename = 11025924;
constexpr uint32_t kTextMenuKeyAll = 25765;
constexpr uint32_t kTextMenuDeleteKeys = 25766;
constexpr uint32_t kTextMenuReset = 25888;
constexpr uint32_t kTextMenuDuplicate = 25826;
constexpr uint32_t kTextMenuRemove = 25827;

const cWString& RowText(uint32_t id) {
    return nBase::nUserInteraction::LocalizedText(id);
}

cIntRect RowRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    cIntRect rect;
    rect.Set(x, y, width, height);
    return rect;
}

// The window's inner width in interface units.
int32_t InnerWidthUnits(const cAIRequester* window) {
    // The scale is kept at 1 or more so that the division cannot be by zero. At a scale of 2, an
    // inner width of 600 gives 300 units.
    const int32_t scale = UiScale(1) > 0 ? UiScale(1) : 1;
    return window->mInnerWidth / scale;
}

} // namespace

cFilterRowPanel::~cFilterRowPanel() = default;

cRowCurveEditor::~cRowCurveEditor() = default;

namespace {
// Null until a maker is set; without one a click on the curve opens no editor.
tRowCurveEditorMaker gRowCurveEditorMaker = nullptr;
} // namespace

// Takes effect for editors made afterwards; a row that already has an open editor keeps it.
void SetRowCurveEditorMaker(tRowCurveEditorMaker maker) {
    gRowCurveEditorMaker = maker;
}

// Makes the editors for all parameters at once, even for a closed row, and takes the open state
// from the filter, which is where that state is kept. The filter must not be null; the panel may
// be, and the other methods test for that.
cFilterGUI::cFilterGUI(cFilter* filter, cFilterRowPanel* panel) : cGroupGUI(nullptr), mFilter(filter), mPanel(panel) {
    for (int32_t i = 0; i < mFilter->ParameterCount(); ++i)
        CreateParameterGUI(mFilter->Parameter(i));
    SetOpen(mFilter->IsDisclosed(), false);
}

cFilterGUI::~cFilterGUI() {
    // The editor goes first because its callbacks hold this row and would otherwise be able to
    // reach a row that is half destroyed.
    mCurveEditor.reset();
    DeleteParameterGUIs();
}

// Shows the curve editor at a screen position, making it only when there is none. An editor that
// is still open is reused, and just gets the current name and the new position.
void cFilterGUI::OpenCurveEditor(int32_t screenX, int32_t screenY) {
    cProfile* profile = mFilter->TimeWrapperProfile();
    if (profile == nullptr)
        return;
    // The closed callback only sets this flag, so the editor is not destroyed from within its own
    // callback. The object goes here, at the next opening, or with the row.
    if (mCurveEditorClosed) {
        mCurveEditor.reset();
        mCurveEditorClosed = false;
    }
    if (!mCurveEditor && gRowCurveEditorMaker != nullptr) {
        // An edit always redraws the small curve, but the filter is told only while the wrapper is
        // on. The editor can outlive a switch to off; DrawCurve then returns early because the
        // curve gadget is gone.
        mCurveEditor.reset(gRowCurveEditorMaker(
            profile,
            [this] {
                DrawCurve();
                if (mFilter->GetTimeWrapper())
                    ParameterChanged();
            },
            [this] { mCurveEditorClosed = true; }));
    }
    if (mCurveEditor)
        mCurveEditor->Show(CurveName(), screenX, screenY);
}

// The user's name for the filter, a space and the localised word: a filter named Sky and the text
// Curve would give Sky Curve.
cWString cFilterGUI::CurveName() const {
    cWString name = *mFilter->UserName();
    name += u" ";
    name += RowText(kTextCurveName);
    return name;
}

// Lays out the row in a window of its own inside the scroll window. Positions in that window count
// from the row's top, and the context stays on it until CreateFooterGadgets pops it, so the
// parameter editors made in between land in the same window.
void cFilterGUI::CreateHeaderGadgets(cGUIContext& context) {
    SetOpen(mFilter->IsDisclosed(), false);
    // The row's top in scaled pixels. The drag code adds it to an event's y to get from the row's
    // window to the scroll window.
    mRowY = UiScale(context.Y());
    mScrollWindow = context.Requester();
    const int32_t width = InnerWidthUnits(mScrollWindow);

    mAreaId = context.GadgetId();
    mRowWindow = mScrollWindow->AddAreaWithCallbacks(mAreaId, RowRect(0, context.Y(), width, kRowAreaHeight),
                                                     mPanel != nullptr ? mPanel->RowEventCallback() : nullptr,
                                                     mPanel != nullptr ? mPanel->RowEventData() : nullptr);
    // The id counts as used even if no window was made, so later rows get the same ids either way.
    context.AddGadgetIds(1);
    if (mRowWindow == nullptr) {
        // No window to build in: the row keeps no gadget, but the context still advances past it.
        context.Push(mScrollWindow);
        return;
    }
    context.Push(mRowWindow);
    // Taken from the stored selection, so a row keeps its highlight when the panel is laid out
    // again.
    mRowWindow->mBackgroundColor = GetSchemeColor(mSelected != 0 ? kRowSelectedColor : kRowColor);
    mRowWindow->Redraw();

    cAIRequester* w = mRowWindow;
    const bool hasParameters = mFilter->ParameterCount() > 0;
    const bool open = IsOpen();
    const int32_t c0 = context.Column(0), c1 = context.Column(1), c2 = context.Column(2), c3 = context.Column(3);
    const int32_t c5 = context.Column(5), c6 = context.Column(6);
    // Stores the next free id in the given member, moves the context past it and returns it, so
    // that an id can be taken in the middle of a gadget call.
    auto take = [&](int32_t& id) {
        id = context.GadgetId();
        context.AddGadgetIds(1);
        return id;
    };

    w->AddSeparator(take(mTopSeparatorId), 0, RowRect(0, 0, width, 2), cWString());
    // A filter without parameters has nothing to disclose and no presets, so neither gadget is
    // made.
    if (hasParameters) {
        w->AddText(take(mDisclosureId), RowRect(c0, kRowLine1, kEditorControlHeight, kEditorControlHeight), cWString());
        cAIRequester::SetGadgetImage(w, mDisclosureId, nHierarchicalGUI::DisclosureIcon(open), 0);
        w->SetGadgetHelp(mDisclosureId, RowText(kTextDisclosureHelp), cWString());
        w->AddValueField(take(mPresetsId), RowRect(c6, kRowLine1, 57, kEditorControlHeight), RowText(kTextPresets));
        w->SetGadgetHelp(mPresetsId, RowText(kTextPresetsHelp), cWString());
    }
    const int32_t menuX = c5 - 20;
    w->AddText(take(mMenuId), RowRect(menuX, kRowLine1, kEditorControlHeight, kEditorControlHeight), cWString());
    cAIRequester::SetGadgetImage(w, mMenuId, LoadIconCopy(cWString(u"SystemPopup.dip")), 0);
    w->SetGadgetHelp(mMenuId, RowText(kTextMenuHelp), cWString());
    w->AddToggleGadget(take(mActiveId), RowRect(c1, kRowLine1, 21, kEditorControlHeight), cWString(),
                       mFilter->IsActive());
    w->SetGadgetHelp(mActiveId, RowText(kTextActiveHelp), cWString());
    // The name fills the space between column 2 and the menu button, less a gap of 4 units. With
    // column 2 at 50 and column 5 at 300, the button starts at 280 and the name is 226 wide,
    // ending at 276.
    w->AddTextAligned(take(mNameId), RowRect(c2, kRowLine1, menuX - 4 - c2, kEditorControlHeight), *mFilter->UserName(),
                      1);
    // The help shows the filter's own name, so it can still be found after the user has renamed
    // the row.
    w->SetGadgetHelp(mNameId, *mFilter->Name(), cWString());
    // The name is where a row is dragged: the panel hears the pointer while the press is held.
    w->SetGadgetHoldReport(mNameId, true);

    int32_t lastLine = kRowLine1;
    if (open) {
        lastLine = kRowLine2;
        w->AddTextAligned(take(mWrapperLabelId), RowRect(c2, kRowLine2, c3 - 3 - c2, kEditorControlHeight),
                          RowText(kTextWrapperLabel), 1);
        w->AddToggleGadget(take(mWrapperSwitchId), RowRect(c1, kRowLine2, 21, kEditorControlHeight), cWString(),
                           mFilter->GetTimeWrapper());
        w->SetGadgetHelp(mWrapperSwitchId, RowText(kTextWrapperHelp), cWString());
        // Reserves an id for the curve even when the wrapper is off. ToggleTimeWrapper can then
        // add the curve later without taking an id that belongs to a parameter editor.
        take(mCurveSlotId);
        // The place is remembered for the same reason: a later CreateCurve has no context to ask
        // for columns.
        mCurveX = c3;
        mCurveY = kRowLine2;
        mCurveWidth = c5 - c3 - 3;
        if (mFilter->GetTimeWrapper())
            CreateCurve();
    }
    const int32_t bottom = lastLine + kEditorControlHeight;
    w->AddSeparator(take(mBottomSeparatorId), 0, RowRect(0, bottom + 2, width, 2), cWString());
    w->AddSeparator(take(mColumnSeparatorId), 1, RowRect(c5, 0, 1, kRowAreaHeight), cWString());
    // Moves the position to an absolute place by taking off where it is now. An open row continues
    // at bottom + 4, just below the separator that covers bottom + 2 and bottom + 3.
    context.AddY(bottom + (open ? 4 : 0) - context.Y());
}

// Closes the row: the position reached in the row's window, plus a margin of 2, is its height. It
// has to be read before the pop, since afterwards the context counts in the scroll window again.
void cFilterGUI::CreateFooterGadgets(cGUIContext& context) {
    context.AddY(2);
    const int32_t height = context.Y();
    context.Pop();
    if (mRowWindow != nullptr) {
        const int32_t width = InnerWidthUnits(mScrollWindow);
        // The window takes interface units and the gadget around it scaled pixels. At a scale of
        // 2, a row of 300 by 120 units resizes the gadget to 600 by 240.
        mRowWindow->SetSize(width, height);
        mScrollWindow->ResizeGadget(mAreaId, UiScale(width), UiScale(height));
    }
    // Moves the outer position below this row, so that the next one starts there.
    context.AddY(height);
}

// Each id is reset to -1 even when the window is gone, so a repeated call finds nothing left to
// remove.
void cFilterGUI::RemoveIds(std::initializer_list<int32_t*> ids) {
    for (int32_t* id : ids) {
        if (*id != -1 && mRowWindow != nullptr)
            mRowWindow->RemoveGadget(*id);
        *id = -1;
    }
}

// Pushes the row's window so that the parameter editors are removed from the window they were made
// in. Without a row window the current one is pushed, because RemoveFooterGadgets pops in either
// case.
void cFilterGUI::RemoveHeaderGadgets(cGUIContext& context) {
    context.Push(mRowWindow != nullptr ? mRowWindow : context.Requester());
    RemoveIds({&mTopSeparatorId, &mDisclosureId, &mPresetsId, &mMenuId, &mActiveId, &mNameId, &mWrapperLabelId,
               &mWrapperSwitchId, &mCurveId, &mBottomSeparatorId, &mColumnSeparatorId});
    // The slot is only a reserved number; if a curve existed, it was removed above through
    // mCurveId.
    mCurveSlotId = -1;
}

void cFilterGUI::RemoveFooterGadgets(cGUIContext& context) {
    context.Pop();
    // The area goes last, after the gadgets inside it. Its window is forgotten with it, and the
    // null tests in the other methods then skip all drawing.
    if (mAreaId != -1 && mScrollWindow != nullptr)
        mScrollWindow->RemoveGadget(mAreaId);
    mAreaId = -1;
    mRowWindow = nullptr;
}

void cFilterGUI::CreateCurve() {
    // A closed row has no slot, so switching the wrapper on there makes no gadget; the next layout
    // of the open row does.
    if (mRowWindow == nullptr || mCurveSlotId == -1)
        return;
    mCurveId = mCurveSlotId;
    mRowWindow->AddInvertedText(mCurveId, RowRect(mCurveX, mCurveY, mCurveWidth, kEditorControlHeight), cWString());
    mRowWindow->SetGadgetHelp(mCurveId, RowText(kTextCurveHelp), cWString());
    DrawCurve();
}

// The wrapper's curve in time order from left to right: column x shows the profile sampled at w - 1 - x, filled
// from its height down.
void cFilterGUI::DrawCurve() {
    // Called on every edit of the profile, including those made while the curve is not shown, so
    // it must accept a missing gadget.
    if (mRowWindow == nullptr || mCurveId == -1 || mFilter->TimeWrapperProfile() == nullptr)
        return;
    const int32_t w = UiScale(mCurveWidth);
    const int32_t h = UiScale(kEditorControlHeight);
    if (w <= 0 || h <= 0)
        return;
    auto image = std::make_unique<cRGBABlock>(w, h);
    const uint32_t background = GetSchemeColor(kCurveBackgroundColor);
    image->Fill(&background);
    // One entry more than there are columns; the loop below reads only the first w.
    std::vector<uint16_t> samples(size_t(w) + 1, 0);
    mFilter->TimeWrapperProfile()->EvaluateTable16(samples.data(), double(w));
    const cRGBAPixel color = ArgbPixel(GetSchemeColor(kCurveColor));
    for (int32_t i = 0; i < w; ++i) {
        const int32_t x = w - 1 - i;
        const int32_t top = int32_t(int64_t(65535 - samples[size_t(i)]) * h / 65535);
        for (int32_t y = top < 0 ? 0 : top; y < h; ++y)
            image->mPixels[int64_t(y) * w + x] = color;
    }
    // The image is released to the gadget and must not be used here afterwards.
    cAIRequester::SetGadgetImage(mRowWindow, mCurveId, image.release(), 0);
    mRowWindow->RedrawGadget(mCurveId);
}

void cFilterGUI::ToggleTimeWrapper() {
    mFilter->SetTimeWrapper(!mFilter->GetTimeWrapper());
    // The filter is switched in any case; only the gadgets depend on the row being open. The check
    // box is set from the filter's state, not from the click, so the two cannot drift apart.
    if (mRowWindow != nullptr && mWrapperSwitchId != -1) {
        cAIRequester::SelectGadget(mRowWindow, mWrapperSwitchId, mFilter->GetTimeWrapper());
        if (mFilter->GetTimeWrapper())
            CreateCurve();
        else if (mCurveId != -1) {
            // The slot keeps its number, so the next switch to on uses the same id again.
            mRowWindow->RemoveGadget(mCurveId);
            mCurveId = -1;
        }
    }
    ParameterChanged();
}

// Returns 1 when the row has taken the event and 0 when others may have it. Presses are mostly
// just claimed and the action follows on release; the exceptions are the name, which starts a drag
// or a rename, and the menu button, which opens at once.
int32_t cFilterGUI::HandleHeaderEvent(cAIRequester* requester, uint32_t code, void* data) {
    // Handled before the data is looked at, because this case does not need it. Only a press in
    // this row's own window selects it, and the event is left for others.
    if (code == kEditorEventAreaPress) {
        if (requester != nullptr && requester == mRowWindow && mPanel != nullptr)
            mPanel->SelectRow(this);
        return 0;
    }
    // The data may be read as a pointer event only for these three codes, so the others must be
    // turned away before the cast.
    if (data == nullptr || (code != kEditorEventPressed && code != kEditorEventReleased && code != kEditorEventHeld))
        return 0;
    const auto& event = *static_cast<const cAIPointerEvent*>(data);
    const int32_t id = event.gadget;
    // Gadgets that do not exist have the id -1, so a negative id would match them in the
    // comparisons below.
    if (id < 0)
        return 0;
    if (code == kEditorEventPressed) {
        if (id == mNameId) {
            if (event.doubleClick) {
                RunRowMenuItem(kMenuRename);
                return 1;
            }
            RowPressOnName(event);
            return 1;
        }
        if (id == mMenuId) {
            std::unique_ptr<cAIMenu> menu(BuildRowMenu());
            // A negative result is a cancelled menu. The chosen item may delete this row, so
            // nothing after it touches a member: the menu is a local and the result a constant.
            const int32_t choice = menu->Popup(-1);
            if (choice >= 0)
                RunRowMenuItem(choice);
            return 1;
        }
        return (id == mDisclosureId || id == mActiveId || id == mPresetsId || id == mWrapperSwitchId || id == mCurveId)
                   ? 1
                   : 0;
    }
    if (code == kEditorEventHeld) {
        if (id != mNameId || mPanel == nullptr)
            return 0;
        // A selected row began its drag with the press; a row that is not selected begins it here,
        // once the button is held.
        if (mPanel->SelectedRow() != this)
            mPanel->StartRowDrag(this, int32_t(event.x), mRowY + int32_t(event.y));
        mPanel->TrackRowDrag(mRowY + int32_t(event.y));
        return 1;
    }
    // Releases.
    if (id == mDisclosureId) {
        // The new state is stored in the filter first; the icon and the open state are then both
        // read back from it.
        mFilter->SetDisclosed(!mFilter->IsDisclosed());
        if (mRowWindow != nullptr)
            cAIRequester::SetGadgetImage(mRowWindow, mDisclosureId,
                                         nHierarchicalGUI::DisclosureIcon(mFilter->IsDisclosed()), 0);
        SetOpen(mFilter->IsDisclosed(), true);
        return 1;
    }
    if (id == mActiveId) {
        mFilter->SetActive(!mFilter->IsActive());
        if (mRowWindow != nullptr)
            cAIRequester::SelectGadget(mRowWindow, mActiveId, mFilter->IsActive());
        if (mPanel != nullptr)
            mPanel->RefreshPreview();
        Modified();
        return 1;
    }
    if (id == mNameId) {
        RowReleaseOnName(event);
        return 1;
    }
    if (id == mPresetsId) {
        // The menu may leave the filter with other values, so the selected row's HUD context is
        // made anew if the preview is on.
        cStackGUI::ShowFilterBinMenu(*mFilter);
        if (mPanel != nullptr && mPanel->IsPreviewOn() && mPanel->SelectedRow() == this)
            mPanel->SetHudContext(mFilter->CreateHudContext());
        return 1;
    }
    if (id == mWrapperSwitchId) {
        ToggleTimeWrapper();
        return 1;
    }
    if (id == mCurveId) {
        int32_t screenX = 0;
        int32_t screenY = 0;
        // The event's position is relative to the gadget, while the editor needs a screen
        // position; it opens where the curve was clicked.
        if (mRowWindow != nullptr)
            mRowWindow->GadgetToScreen(mCurveId, int32_t(event.x), int32_t(event.y), &screenX, &screenY);
        OpenCurveEditor(screenX, screenY);
        return 1;
    }
    return 0;
}

// A press on a row that is not selected may become a click or a drag. Only its y is noted, and
// RowReleaseOnName decides.
void cFilterGUI::RowPressOnName(const cAIPointerEvent& event) {
    if (mPanel != nullptr && mPanel->SelectedRow() == this)
        mPanel->StartRowDrag(this, int32_t(event.x), mRowY + int32_t(event.y));
    else
        mPressY = int32_t(event.y);
}

void cFilterGUI::RowReleaseOnName(const cAIPointerEvent& event) {
    if (mPanel == nullptr)
        return;
    // Only the vertical position counts: pressed at 8 and released at 8 is a click and selects the
    // row, released at 30 is a drop at the row's top + 30. A selected row always drops, since its
    // press has already started a drag and left mPressY alone.
    if (int32_t(event.y) != mPressY || mPanel->SelectedRow() == this) {
        mPanel->DropRow(this, int32_t(event.x), mRowY + int32_t(event.y));
        return;
    }
    mPanel->SelectRow(this);
    mPanel->SetHudContext(mFilter->CreateHudContext());
}

// The end of the chain for changes from parameters and groups. The filter hears of the edit before
// the preview is refreshed, so that the preview is made from the updated filter.
void cFilterGUI::ParameterChanged() {
    mFilter->OnParameterEdited();
    if (mPanel != nullptr)
        mPanel->RefreshPreview();
}

void cFilterGUI::SetSelected(bool selected) {
    mSelected = selected ? 1 : 0;
    mFilter->SetSelected(selected);
    // The stack works on one key list at a time: the selected filter's, or its own when this row
    // is deselected. When the selection moves, the old row must be deselected before the new one
    // is selected, or the stack ends up on its own keys.
    if (cFilterStack* stack = mFilter->Stack())
        stack->BindKeyList(selected ? mFilter->KeyList() : stack->Keys());
    if (mRowWindow != nullptr) {
        mRowWindow->mBackgroundColor = GetSchemeColor(selected ? kRowSelectedColor : kRowColor);
        mRowWindow->Redraw();
    }
}

cAIMenu* cFilterGUI::BuildRowMenu() const {
    auto* menu = new cAIMenu();
    menu->AddItem(RowText(kTextMenuRename), kMenuRename, 0, nullptr, nullptr);
    menu->AddSeparator();
    // Items about keys and values make no sense without parameters; such a filter offers only
    // rename, duplicate and remove.
    if (mFilter->ParameterCount() > 0) {
        menu->AddItem(RowText(kTextMenuKeyAll), kMenuKeyAll, 0, nullptr, nullptr);
        menu->AddItem(RowText(kTextMenuDeleteKeys), kMenuDeleteKeysHere, 0, nullptr, nullptr);
        menu->AddSeparator();
        menu->AddItem(RowText(kTextMenuReset), kMenuReset, 0, nullptr, nullptr);
    }
    menu->AddItem(RowText(kTextMenuDuplicate), kMenuDuplicate, 0, nullptr, nullptr);
    menu->AddSeparator();
    menu->AddItem(RowText(kTextMenuRemove), kMenuRemove, 0, nullptr, nullptr);
    return menu;
}

// Carries out one item of the row menu. A double click on the name comes here as well, with the
// rename id; unknown ids do nothing.
void cFilterGUI::RunRowMenuItem(int32_t id) {
    switch (id) {
    case kMenuRename: {
        cWString name = *mFilter->UserName();
        // The requester edits the name in place, and only a result of 0 applies it.
        if (RequestString(RowText(kTextRenameTitle), &name) == 0)
            Rename(name);
        return;
    }
    case kMenuKeyAll:
        // Only parameters that are already animated get a key; storing one in the others would
        // make them animated.
        for (int32_t i = 0; i < mFilter->ParameterCount(); ++i)
            if (cParameter* parameter = mFilter->Parameter(i); parameter != nullptr && parameter->IsAnimated())
                parameter->StoreKey();
        Modified();
        return;
    case kMenuDeleteKeysHere:
        DeleteKeysHere();
        return;
    case kMenuReset:
        // The reset may change what the editors show, so the rows are laid out again.
        mFilter->Reset();
        Relayout();
        return;
    case kMenuDuplicate:
        DuplicateFilter();
        return;
    case kMenuRemove:
        // The panel deletes this row: nothing of it may be touched afterwards.
        if (mPanel != nullptr)
            mPanel->RemoveRow(this);
        return;
    default:
        return;
    }
}

void cFilterGUI::Rename(const cWString& name) {
    mFilter->SetUserName(name);
    // The label is changed in place, without a new layout; a row that is not laid out picks the
    // name up from the filter later.
    if (mRowWindow != nullptr && mNameId != -1)
        mRowWindow->SetGadgetLabelAlign(mNameId, 1, name);
    if (HasOpenCurveEditor())
        mCurveEditor->SetName(CurveName());
    Modified();
}

// Without marked keys the keys at the current time of every track are marked first; then the marked keys go.
void cFilterGUI::DeleteKeysHere() {
    cKeyList* keys = mFilter->KeyList();
    if (keys == nullptr)
        return;
    // The track ids are copied before anything is deleted, so the loops do not depend on a list
    // that changes under them. An id of 0 ends the walk.
    std::vector<int32_t> tracks;
    for (int32_t i = 0; keys->TrackIdAt(i) != 0; ++i)
        tracks.push_back(keys->TrackIdAt(i));
    // One marked key in any track is enough to leave the current time out of it. If track 1 has a
    // marked key and track 2 has an unmarked one at the current time, only the one in track 1
    // goes.
    bool marked = false;
    for (int32_t track : tracks)
        marked = marked || keys->HasSelectedKeys(track) != 0;
    if (!marked)
        for (int32_t track : tracks)
            if (keys->HasCurrentKey(track) != 0)
                keys->SelectCurrentKey(track, 1);
    for (int32_t track : tracks)
        keys->DeleteSelectedKeys(track);
    // The parameters still hold values from the deleted keys, so each is refreshed before the
    // change is reported.
    for (int32_t i = 0; i < mFilter->ParameterCount(); ++i)
        if (cParameter* parameter = mFilter->Parameter(i))
            parameter->Refresh();
    Modified();
}

// The copy is made through a saved form of the filter and shown directly below it.
void cFilterGUI::DuplicateFilter() {
    if (mPanel == nullptr || mFilter->Stack() == nullptr)
        return;
    cConfigFile saved;
    const cWString section(u"TMP");
    // Save and Load must use the same section and path, or the copy would not find the values. A
    // failed save ends the work before a filter is made.
    if (!mFilter->Save(saved, cFilePath(), section))
        return;
    cFilter* copy = mFilter->NewInstance();
    if (copy == nullptr)
        return;
    // Nobody else knows the copy yet, so it has to be deleted here when loading fails.
    if (!copy->Load(saved, cFilePath(), section)) {
        delete copy;
        return;
    }
    // Finds the original's own place, counted from 0: the third filter gives 2. This index is what
    // the panel is passed, not the one after it.
    int32_t index = 0;
    cFilterStack* stack = mFilter->Stack();
    while (index < stack->FilterCount() && stack->FilterAt(index) != mFilter)
        ++index;
    mPanel->AddFilter(copy, index);
}

} // namespace nFilterStack

namespace nFilterStack {

// ---- Group editors --------------------------------------------------------------------------------------------------

cParameterGroupGUIBase::cParameterGroupGUIBase(cGroupGUI* parentGroup, cParameter* groupParameter)
    : cGroupGUI(groupParameter), mParentGroup(parentGroup) {
    // The callback holds this object, so the destructor has to clear it. It calls UpdateGroup as a
    // virtual method, which lets a derived group show a value that was changed from elsewhere.
    if (groupParameter != nullptr)
        groupParameter->SetChangeCallback([this](int32_t reason) { UpdateGroup(reason); });
}

cParameterGroupGUIBase::~cParameterGroupGUIBase() {
    // Cleared before the child editors go, so that a late change of the parameter cannot reach an
    // object being destroyed.
    if (GroupParameter() != nullptr)
        GroupParameter()->ClearChangeCallback();
    DeleteParameterGUIs();
}

void cParameterGroupGUIBase::TakeId(cGUIContext& context, int32_t& id) {
    id = context.GadgetId();
    context.AddGadgetIds(1);
}

// Lays out the shared header line: column separator, disclosure button, optional check box and
// title. The title column is 1 for a plain group and 2 for one with a check box, which takes
// column 1.
void cParameterGroupGUIBase::CreateHeader(cGUIContext& context, int32_t titleColumn) {
    mWindow = context.Requester();
    const int32_t y = context.Y();
    const int32_t c5 = context.Column(5);
    const cWString help = GroupParameter() != nullptr ? GroupParameter()->Label() : cWString();
    const cWString name = GroupParameter() != nullptr ? GroupParameter()->Name() : cWString();
    TakeId(context, mSeparatorId);
    mWindow->AddSeparator(mSeparatorId, 1, RowRect(c5, y, 1, kEditorLineHeight), cWString());
    TakeId(context, mDiscloseId);
    mWindow->AddText(mDiscloseId,
                     RowRect(context.Column(0), y + kEditorRowOffset, kEditorControlHeight, kEditorControlHeight),
                     cWString());
    cAIRequester::SetGadgetImage(mWindow, mDiscloseId, nHierarchicalGUI::DisclosureIcon(IsOpen()), 0);
    mWindow->SetGadgetHelp(mDiscloseId, help, cWString());
    if (mHasCheck) {
        // The on/off group's check box sits between the button and the title.
        TakeId(context, mCheckId);
        mWindow->AddToggleGadget(mCheckId, RowRect(context.Column(1), y + kEditorRowOffset, 21, kEditorControlHeight),
                                 cWString(), false);
        mWindow->SetGadgetHelp(mCheckId, help, cWString());
    }
    const int32_t left = context.Column(titleColumn);
    TakeId(context, mTitleId);
    // The title ends shortly before column 5: with its left edge at 50 and column 5 at 300 it is
    // 247 units wide.
    mWindow->AddTextAligned(mTitleId, RowRect(left, y + kEditorRowOffset, c5 - 4 - left + 1, kEditorControlHeight),
                            name, 1);
    context.AddY(kEditorLineHeight);
}

void cParameterGroupGUIBase::RemoveHeaderGadgets(cGUIContext& context) {
    mWindow = context.Requester();
    // Ids below 0 are skipped, so a group without a check box goes through the same list.
    for (int32_t* id : {&mSeparatorId, &mDiscloseId, &mCheckId, &mTitleId}) {
        if (*id >= 0 && mWindow != nullptr)
            mWindow->RemoveGadget(*id);
        *id = -1;
    }
}

int32_t cParameterGroupGUIBase::HandleHeaderEvent(cAIRequester*, uint32_t code, void* data) {
    if ((code != kEditorEventPressed && code != kEditorEventReleased) || data == nullptr)
        return 0;
    const int32_t id = static_cast<const cAIPointerEvent*>(data)->gadget;
    if (id < 0 || id != mDiscloseId)
        return 0;
    // The press is taken so that the toolkit follows it to its release.
    if (code == kEditorEventPressed)
        return 1;
    // The group parameter keeps the state, so it is changed first; the icon and the layout follow
    // it.
    const bool open = !GroupDisclosed();
    SetGroupDisclosed(open);
    if (mWindow != nullptr)
        cAIRequester::SetGadgetImage(mWindow, mDiscloseId, nHierarchicalGUI::DisclosureIcon(open), 0);
    SetOpen(open, true);
    return 1;
}

void cParameterGroupGUIBase::ParameterChanged() {
    // A group does not refresh anything itself. Nested groups pass the change on one by one until
    // it reaches the filter's row.
    if (mParentGroup != nullptr)
        mParentGroup->ParameterChanged();
}

// Does nothing by default: a plain group's header shows no value that could go out of date.
void cParameterGroupGUIBase::UpdateGroup(int32_t) {}

cParameterGUIGroup::cParameterGUIGroup(cGroupGUI* parentGroup, cParameterGroup* group)
    : cParameterGroupGUIBase(parentGroup, group), mGroup(group) {
    for (int32_t i = 0; i < mGroup->ChildCount(); ++i)
        CreateParameterGUI(mGroup->Child(i));
    SetOpen(mGroup->Disclosed(), false);
}

cParameterGUIGroup::~cParameterGUIGroup() = default;

void cParameterGUIGroup::CreateHeaderGadgets(cGUIContext& context) {
    // The parameter may have been opened or closed since the last layout, so the state is read
    // again before the header draws its icon.
    SetOpen(mGroup->Disclosed(), false);
    CreateHeader(context, 1);
}

bool cParameterGUIGroup::GroupDisclosed() const {
    return mGroup->Disclosed();
}

void cParameterGUIGroup::SetGroupDisclosed(bool disclosed) {
    mGroup->SetDisclosed(disclosed);
}

cParameterGUIGroupNoHeader::~cParameterGUIGroupNoHeader() = default;

// Adds neither gadgets nor height, so the first child starts where the header would have been.
void cParameterGUIGroupNoHeader::CreateHeaderGadgets(cGUIContext& context) {
    SetOpen(mGroup->Disclosed(), false);
    mWindow = context.Requester();
}

cParameterGUIGroupBool::cParameterGUIGroupBool(cGroupGUI* parentGroup, cParameterGroupBool* group)
    : cParameterGroupGUIBase(parentGroup, group), mGroup(group) {
    // Has to be set before the first CreateHeader, which makes the check box only if this is true.
    mHasCheck = true;
    for (int32_t i = 0; i < mGroup->ChildCount(); ++i)
        CreateParameterGUI(mGroup->Child(i));
    SetOpen(mGroup->Disclosed(), false);
}

cParameterGUIGroupBool::~cParameterGUIGroupBool() = default;

void cParameterGUIGroupBool::CreateHeaderGadgets(cGUIContext& context) {
    SetOpen(mGroup->Disclosed(), false);
    CreateHeader(context, 2);
    // CreateHeader makes the check box unchecked; this call brings it to the parameter's real
    // value.
    UpdateGroup(0);
}

int32_t cParameterGUIGroupBool::HandleHeaderEvent(cAIRequester* requester, uint32_t code, void* data) {
    // Only the release on the check box is handled here. Everything else, including the disclosure
    // button, goes to the base class.
    if (code == kEditorEventReleased && data != nullptr && mCheckId >= 0 &&
        static_cast<const cAIPointerEvent*>(data)->gadget == mCheckId) {
        // The value is changed without storing a key. The box is then set from the parameter, and
        // the change is passed up so that the filter and the preview follow.
        mGroup->SetValueNoKey(!mGroup->Value());
        UpdateGroup(0);
        ParameterChanged();
        return 1;
    }
    return cParameterGroupGUIBase::HandleHeaderEvent(requester, code, data);
}

void cParameterGUIGroupBool::UpdateGroup(int32_t) {
    // Can be called through the change callback before the header exists or after it was removed,
    // so both the window and the id are tested.
    if (mWindow != nullptr && mCheckId >= 0)
        cAIRequester::SelectGadget(mWindow, mCheckId, mGroup->Value());
}

bool cParameterGUIGroupBool::GroupDisclosed() const {
    return mGroup->Disclosed();
}

void cParameterGUIGroupBool::SetGroupDisclosed(bool disclosed) {
    mGroup->SetDisclosed(disclosed);
}

} // namespace nFilterStack
