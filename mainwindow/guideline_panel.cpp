/*
 * Builds and runs the guideline panel: a window with an add field, clip-wide switches and a row of
 * gadgets for each guideline scrolled into view. Rebuild discards the gadgets and lays them out
 * afresh from the current clip's list, so the guidelines hold the state and the window only shows
 * it. Events come in through PanelEvent and RowEvent, act on the list or a guideline, and mostly
 * mark the list as changed; Idle later finds the mark and rebuilds, and passes redraw requests on
 * to the clip. Placing and editing runs live in nGuidelineActions, which calls FollowRuns when one
 * starts or ends. The free functions at the end keep a single panel in gGuidelinePanel, which
 * callbacks test because they can outlive it.
 */
#include "mainwindow/guideline_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "config/localisation.h"
#include "document/library_images.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "foundation/file_path.h"
#include "foundation/geometry.h"
#include "gui/messages.h"
#include "gui/interface_scale.h"
#include "gui/layout_rect.h"
#include "gui/menu.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "gui/scroller.h"
#include "gui/small_windows.h"
#include "guidelines/guideline.h"
#include "guidelines/guideline_image.h"
#include "guidelines/guideline_kinds.h"
#include "guidelines/guidelines.h"
#include "image/rgba_block.h"
#include "mainwindow/guideline_actions.h"
#include "mainwindow/guideline_row_values.h"
#include "mainwindow/panel_toggles.h"
#include "tools/shapes/callback_tool.h"

namespace {

// Window events.
constexpr uint32_t kPanelCreated = 100;
constexpr uint32_t kPanelDeleted = 101;
constexpr uint32_t kPanelCloseAsked = 104;
constexpr uint32_t kPanelBounds = 105;
constexpr uint32_t kPanelSizeLimits = 107;
constexpr uint32_t kPanelTextTyped = 106;
constexpr uint32_t kPanelRefresh = 123;
constexpr uint32_t kPanelClipChanged = 126;
constexpr uint32_t kPanelOpened = 128;
constexpr uint32_t kPanelClosed = 129;
constexpr uint32_t kPanelLayoutLoad = 140;
constexpr uint32_t kPanelLayoutSave = 141;
constexpr uint32_t kPanelGadgetUp = 201;
constexpr uint32_t kPanelValueStep = 212;
constexpr uint32_t kPanelScrollMoved = 213;
constexpr uint32_t kPanelScrollReleased = 214;
constexpr uint32_t kPanelWheel = 260;
// HandleEvent answers this for the wheel alone; a close request gets 0 and the other events get 1.
constexpr int64_t kPanelTaken = 42;

// The window's gadgets.
constexpr int32_t kAddField = 2;
constexpr int32_t kEditButton = 3;
constexpr int32_t kCollapseAllButton = 4;
constexpr int32_t kGlobalVisibleButton = 5;
constexpr int32_t kGlobalSnapButton = 6;
constexpr int32_t kToolSeparator = 7;
constexpr int32_t kListArea = 8;
constexpr int32_t kListScroller = 9;
// A row's area has the id kFirstRow plus its index in the list, so index 3 is 1003. Rebuild makes
// no row past kLastRow. The row's own gadgets also start at 1000, but they belong to the row's
// area and not to the list area.
constexpr int32_t kFirstRow = 1000;
constexpr int32_t kLastRow = 9999;

// The row's gadgets.
constexpr int32_t kRowCollapse = 1000;
// The collapse, visible and snap ids must stay consecutive and in this order: RowEvent subtracts
// kRowCollapse to get the 0 to 2 that picks the menu in kRowMenuTexts.
constexpr int32_t kRowVisible = 1001;
constexpr int32_t kRowSnap = 1002;
constexpr int32_t kRowAssist = 1003;
constexpr int32_t kRowName = 1004;
constexpr int32_t kRowRemove = 1005;
constexpr int32_t kRowOpacityLabel = 1006;
constexpr int32_t kRowColour = 1007;
constexpr int32_t kRowOpacityField = 1008;
constexpr int32_t kRowOpacitySpinner = 1009;
constexpr int32_t kRowMargeLabel = 1010;
constexpr int32_t kRowMargeField = 1011;
constexpr int32_t kRowMargeSpinner = 1012;
constexpr int32_t kRowSeparator = 1013;

constexpr uint32_t kTextPanelTitle = 11022514;
constexpr uint32_t kTextAddField = 11022515;
constexpr uint32_t kHelpCollapseAll = 11022522;
constexpr uint32_t kHelpGlobalVisible = 11022518;
constexpr uint32_t kHelpGlobalSnap = 11022517;
constexpr uint32_t kTextEditIdle = 11022510;
constexpr uint32_t kTextEditPlacing = 11022511;
constexpr uint32_t kTextEditPending = 11022516;
constexpr uint32_t kHelpEdit = 11022519;
constexpr uint32_t kTextVanishMenu = 11022512;
constexpr uint32_t kTextOtherMenu = 11022513;
constexpr uint32_t kHelpRowCollapse = 11022500;
constexpr uint32_t kHelpRowVisible = 11022501;
constexpr uint32_t kHelpRowSnap = 11022502;
constexpr uint32_t kHelpRowAssist = 11022503;
constexpr uint32_t kHelpRowRemove = 11022504;
constexpr uint32_t kHelpRowName = 11022505;
constexpr uint32_t kTextOpacity = 11022006;
constexpr uint32_t kTextMarge = 11022007;
constexpr uint32_t kHelpRowValues = 11022506;
constexpr uint32_t kGuidelineTextPercent = 1050;
// The header buttons' menus (every guideline of the list): collapse / expand, visible / hidden, snap on / off.
constexpr uint32_t kRowMenuTexts[3][2] = {{11022000, 11022001}, {11022002, 11022003}, {11022004, 11022005}};
// RunRowMenu takes a result other than these two ids as a menu closed without a choice.
constexpr int32_t kRowMenuFirst = 100;
constexpr int32_t kRowMenuSecond = 200;
constexpr uint32_t kPanelPressed = 200;
// A colour button shows its colour as a swatch.
constexpr uint32_t kSwatchOptions = 4;
// The image guide's own lines: its source, centring and flip.
constexpr int32_t kImageSourceLabel = 2000;
// Ids from 2000 up are shared with the labelGadget ids of GuidelineRowValues. RowEvent tests the
// image ids first and leaves the rest to its loop over the values, so an image id must not equal
// the label, field or spinner id of a value in the same row.
constexpr int32_t kImageSourceField = 2001;
constexpr int32_t kImageChooseButton = 2002;
constexpr int32_t kImageCentreButton = 2003;
constexpr int32_t kImageFlipLabel = 2016;
constexpr int32_t kImageFlipField = 2017;
constexpr uint32_t kTextImageSource = 11022343;
constexpr uint32_t kHelpImageChoose = 11022354;
constexpr uint32_t kHelpImageSource = 11022355;
constexpr uint32_t kTextImageCentre = 11022448;
constexpr uint32_t kHelpImageCentre = 11022449;
constexpr uint32_t kTextImageFlip = 11022348;
constexpr uint32_t kFlipTexts[4] = {11022342, 11022349, 11022350, 11022351};
// A guide whose picture could not be read shows its name in opaque red.
constexpr uint32_t kMissingPictureColour = 0xFFFF0000u;

// Names and labels start at the left of their gadgets.
constexpr uint32_t kAlignNameLeft = 1;
constexpr int32_t kLine = 17;
constexpr int32_t kGap = 2;
constexpr int32_t kSpinnerWidth = 21;
constexpr int32_t kScrollerWidth = 17;
constexpr int32_t kWheelStep = 12;
const char16_t kPanelLayoutPrefix[] = u"GuidelinePanel-";

// Set by CreateGuidelinePanel once the constructor has returned, and cleared by the destructor. It
// is therefore still null while a first panel builds its rows.
cPanelGuideline* gGuidelinePanel = nullptr;

const cWString& PanelText(uint32_t id) {
    return GetLocalizedText(id);
}

cIntRect Box(int32_t x, int32_t y, int32_t width, int32_t height) {
    return cIntRect{false, x, y, std::max(1, width), std::max(1, height)};
}

void SetIcon(cAIRequester* requester, int32_t id, const char16_t* name) {
    // An icon that cannot be loaded leaves the gadget without a new image; the gadget itself still
    // works.
    if (cRGBABlock* icon = LoadIconCopy(cWString(name)); icon != nullptr)
        cAIRequester::SetGadgetImage(requester, id, icon, 0);
}

// A two-state icon button, selected while the flag is on.
void AddSwitch(cAIRequester* requester, int32_t id, const cIntRect& box, bool on, const char16_t* onIcon,
               const char16_t* offIcon, uint32_t help) {
    // The icon is chosen here, once. A click that changes the flag therefore shows its new icon
    // after the next Rebuild, which is why the handlers mark the list as changed.
    requester->AddStatButton(id, box, cWString());
    SetIcon(requester, id, on ? onIcon : offIcon);
    requester->SetGadgetHighlight(id, true);
    cAIRequester::SelectGadget(requester, id, on);
    requester->SetGadgetHelp(id, PanelText(help), cWString());
}

// The visible icon of a collapsed row with the guideline's colour laid behind it.
void SetTintedIcon(cAIRequester* requester, int32_t id, const char16_t* name, uint32_t colour) {
    if (cRGBABlock* icon = LoadIconCopy(cWString(name)); icon != nullptr) {
        // The tint is written into the icon's own pixels, so it needs a copy that no other gadget
        // shows.
        TintGuidelineIcon(*icon, colour);
        cAIRequester::SetGadgetImage(requester, id, icon, 0);
    }
}

// The header flags of a kind: 1 collapse, 2 visible, 4 snap, 8 assist.
int32_t HeaderFlags(int32_t kind) {
    // The flags add up: 7 is collapse, visible and snap, 3 is collapse and visible, 15 adds snap
    // and assist to those. A kind not named here gets 15. BuildRow tests just the bits 4 and 8,
    // since a row has its collapse mark and visible switch whatever its kind.
    switch (kind) {
    case kGuidelineGrid:
    case kGuidelineMarks:
        return 7;
    case kGuidelineSafeArea:
    case kGuidelineFieldChart:
    case kGuidelineAnimatorField:
    case kGuidelineImage:
        return 3;
    default:
        return 15;
    }
}

// The kinds that snap by distance show their marge.
bool HasMargeLine(int32_t kind) {
    // Tied to the numbers above: the marks have 7 and so get the line, the grid has 7 too but is
    // ruled out by name, and kinds with 3 do not snap. RowHeight and BuildRow both ask this, so
    // the height and the gadgets agree.
    return kind != kGuidelineGrid && HeaderFlags(kind) != 3;
}

// A line of a label, a text field and a spinner at its right end; with a colour button, the button (17 wide) leads
// the field part and the field starts 3 units after it.
void AddValueLine(cAIRequester* row, const cIntRect& line, int32_t labelId, uint32_t label, int32_t fieldId,
                  const cWString& value, int32_t spinnerId, bool percent, int32_t colourId = 0) {
    const int32_t split = std::min(line.width / 2, 102);
    row->AddText(labelId, Box(line.x, line.y, split - 4, kLine), cWString());
    row->SetGadgetLabelAlign(labelId, kAlignNameLeft, PanelText(label));
    int32_t fieldX = line.x + split;
    if (colourId != 0) {
        row->AddDragButton(colourId, Box(fieldX, line.y, kLine, kLine), cWString());
        row->SetGadgetHelp(colourId, PanelText(kHelpRowValues), cWString());
        fieldX += kLine + 3;
    }
    const int32_t fieldWidth = line.x + line.width - fieldX;
    // This gadget is the spinner: its steps reach RowEvent as kPanelValueStep under spinnerId,
    // apart from the text field's own events.
    row->AddGadgetKind14(spinnerId, Box(fieldX + fieldWidth - kSpinnerWidth, line.y, kSpinnerWidth, kLine), cWString());
    row->AddStringGadget(fieldId, Box(fieldX, line.y, fieldWidth - kSpinnerWidth - 3, kLine), value);
    row->SetGadgetHelp(fieldId, PanelText(kHelpRowValues), cWString());
    if (percent)
        row->SetStringGadgetSuffix(fieldId, PanelText(kGuidelineTextPercent));
}

// Only digits stay in a typed field.
void KeepDigitsIn(cAIRequester* row, int32_t id) {
    // Runs while the user types, so it judges characters and not the value: "12a3" becomes "123"
    // and "-5" becomes "5". The range is applied later, when RowEvent takes the finished text.
    const cWString text = cAIRequester::GetGadgetText(row, id);
    std::u16string kept;
    for (int32_t i = 0; i < text.Length(); ++i)
        if (text[i] >= u'0' && text[i] <= u'9')
            kept.push_back(text[i]);
    // The text is written back only when a character was dropped; valid typing leaves the field
    // alone.
    if (kept.size() != size_t(text.Length()))
        cAIRequester::SetStringGadgetText(row, id, cWString(kept.c_str()));
}

// Only the characters of a number of the filter stay in a typed field.
void KeepNumberIn(cAIRequester* row, int32_t id, cGuidelineRowValue::eFilter filter) {
    // Each character is judged alone, wherever it stands: kDigits keeps digits, kSignedReal also
    // keeps points and minus signs, and another filter keeps digits and points. "1-2" thus passes
    // kSignedReal, and FieldReal then reads the leading 1.
    const cWString text = cAIRequester::GetGadgetText(row, id);
    std::u16string kept;
    for (int32_t i = 0; i < text.Length(); ++i) {
        const char16_t c = text[i];
        const bool digit = c >= u'0' && c <= u'9';
        if (digit || (filter != cGuidelineRowValue::kDigits && c == u'.') ||
            (filter == cGuidelineRowValue::kSignedReal && c == u'-'))
            kept.push_back(c);
    }
    if (kept.size() != size_t(text.Length()))
        cAIRequester::SetStringGadgetText(row, id, cWString(kept.c_str()));
}

double FieldReal(cAIRequester* row, int32_t id) {
    // An empty field gives 0, and text after the leading number is ignored.
    const double value = std::strtod(std::string(cNarrowText(cAIRequester::GetGadgetText(row, id)).View()).c_str(),
                                     nullptr);
    // strtod returns infinity for a number too large for a double, which becomes 0 here and so
    // never reaches a guideline.
    return std::isfinite(value) ? value : 0.0;
}

int32_t FieldNumber(cAIRequester* row, int32_t id) {
    const cWString text = cAIRequester::GetGadgetText(row, id);
    const long value = std::strtol(std::string(cNarrowText(text).View()).c_str(), nullptr, 10);
    // strtol gives 0 for empty text and stops at the limits of long for a number too large. The
    // clamp brings the result within a million either way, so the cast to 32 bits cannot change
    // it.
    return int32_t(std::clamp<long>(value, -1000000, 1000000));
}

void PanelIdle(void* object) {
    (void)object;
    // The idle callback is added once and stays after a panel is deleted, so there may be no panel
    // to serve.
    if (gGuidelinePanel != nullptr)
        gGuidelinePanel->Idle();
}

int64_t PanelEvent(cAIRequester* requester, uint32_t code, void* data) {
    // The destructor clears the user data before it deletes the window, so events sent during that
    // deletion answer 0 and do not reach a panel that is being destroyed.
    auto* panel = static_cast<cPanelGuideline*>(cAIRequester::GetUserData(requester));
    return panel != nullptr ? panel->HandleEvent(requester, code, data) : 0;
}

void FollowRuns() {
    // Rebuilds at once instead of waiting for Idle. Ending a run can therefore replace the panel's
    // gadgets, and code that ends one must not go on using a row it held before.
    if (gGuidelinePanel != nullptr && gGuidelinePanel->GetRequester() != nullptr)
        gGuidelinePanel->Rebuild();
}

} // namespace

// ---- The panel -----------------------------------------------------------------------------------------------------

cPanelGuideline::cPanelGuideline(cMultiProject* clip) : mClip(clip) {
    mRequester =
        CreateChildRequesterAt(160, 150, 191, 191, 0x900040u, PanelText(kTextPanelTitle), &PanelEvent);
    // Events find the panel through this pointer, so HandleEvent can run for this window only from
    // here on.
    if (mRequester != nullptr)
        cAIRequester::SetUserData(mRequester, this);
    // The flag is shared by successive panels: a second panel made after the first was deleted
    // must not add the callback again, or Idle would run twice each time.
    static bool idleAdded = false;
    if (!idleAdded) {
        idleAdded = true;
        AddIdleCallback(cCallbackFunctor{&PanelIdle, nullptr, nullptr}, true);
    }
    nGuidelineActions::SetRunListener(&FollowRuns);
    // gGuidelinePanel does not point to this panel until the constructor returns, so FollowRuns
    // could not do the first build.
    Rebuild();
}

cPanelGuideline::~cPanelGuideline() {
    // Ends whatever callback tool is running, not just a guideline run. This comes first, while
    // the window and gGuidelinePanel still stand, because the end of a run calls FollowRuns, which
    // may rebuild the panel.
    if (GetCallbackToolData() != nullptr)
        EndCallbackTool();
    // Cleared before the window goes, so that RowEvent, called for a row while the window is
    // deleted, finds no panel and returns without touching its guideline.
    if (gGuidelinePanel == this)
        gGuidelinePanel = nullptr;
    // The pointer is null if the window could not be made or was already deleted, as kPanelDeleted
    // resets it; the window is thus not deleted twice.
    if (mRequester != nullptr) {
        cAIRequester::SetUserData(mRequester, nullptr);
        cAIRequester::Delete(mRequester);
    }
}

cGuidelines* cPanelGuideline::GetList() const {
    // Null without a clip or when the clip has no list, so callers test the result. The clip is
    // not owned and can change at any time: Idle, Rebuild, AddGuideline and ToggleEdit take the
    // current one before they ask for its list.
    return mClip != nullptr ? mClip->mGuidelines : nullptr;
}

int32_t cPanelGuideline::RowHeight(cGuideline& guideline) {
    if (guideline.IsCollapsed())
        return 23;
    // Header, opacity line, the marge line of the kinds that snap by distance, the kind's lines, separator.
    const int32_t own = guideline.GetKind() == kGuidelineImage ? 3 : 0; // source, centre and flip
    const int32_t lines =
        1 + (HasMargeLine(guideline.GetKind()) ? 1 : 0) + own + int32_t(GuidelineRowValues(guideline).size());
    // Must match the steps of y in BuildRow, or rows overlap or leave holes. With a marge line and
    // three values of its own, a guideline has 1 + 1 + 3 = 5 lines: 19 for the header, 5 * 19 = 95
    // for the lines and 2 for the separator make 116.
    return kLine + kGap + lines * (kLine + kGap) + 2;
}

void cPanelGuideline::AddGuideline(int32_t kind) {
    // The panel follows the current clip: the new guideline goes to its list.
    mClip = GetCurrentProject();
    nGuidelineActions::AddKind(kind);
    // Marked whether or not AddKind added something. A guideline still being placed is not in the
    // list yet; the mark just causes one more rebuild.
    if (cGuidelines* list = GetList(); list != nullptr)
        list->SetChanged(true);
    UpdateEditButton();
}

void cPanelGuideline::ToggleEdit() {
    mClip = GetCurrentProject();
    nGuidelineActions::ToggleEdit();
    UpdateEditButton();
}

void cPanelGuideline::UpdateEditButton() {
    // The button is missing if the window was deleted or has not been filled yet.
    if (mRequester == nullptr || !mRequester->HasGadget(kEditButton))
        return;
    // Placing has its own text, and so has a pending guideline without a placing run. An editing
    // run keeps the idle text and shows only in the button being selected, as it also is while
    // placing.
    const cGuidelines* list = GetList();
    const bool placing = nGuidelineActions::IsPlacing();
    uint32_t label = kTextEditIdle;
    if (placing)
        label = kTextEditPlacing;
    else if (list != nullptr && list->GetPending() != nullptr)
        label = kTextEditPending;
    mRequester->SetGadgetLabel(kEditButton, PanelText(label));
    cAIRequester::SelectGadget(mRequester, kEditButton, placing || nGuidelineActions::IsEditing());
}

void cPanelGuideline::Rebuild() {
    if (mRequester == nullptr)
        return;
    // The clip is taken again here because FollowRuns and the refresh event call Rebuild without
    // setting it.
    mClip = GetCurrentProject();
    cGuidelines* list = GetList();
    cAIRequester::BeginUpdate(mRequester);
    // This takes the list area and its rows with it, so mListArea is reset at once and mRows is
    // refilled below. Requesters fetched earlier through GetRowRequester are no longer valid.
    cAIRequester::RemoveAllGadgets(mRequester);
    mListArea = nullptr;
    const cIntRect inner = mRequester->GetRect(0);
    int32_t y = inner.y;
    mRequester->AddValueField(kAddField, Box(inner.x, y, inner.width, kLine), PanelText(kTextAddField));
    y += kLine + kGap;
    // Without a list the switches are drawn as on; clicking them then does nothing, as HandleEvent
    // tests the list.
    const bool visible = list == nullptr || list->IsGlobalVisible();
    const bool snap = list == nullptr || list->IsGlobalSnap();
    // The same icon serves both states and the flag is fixed at off: this button performs an
    // action and has no state to show.
    AddSwitch(mRequester, kCollapseAllButton, Box(inner.x, y, kLine, kLine), false, u"Collapsed02.dip",
              u"Collapsed02.dip", kHelpCollapseAll);
    AddSwitch(mRequester, kGlobalVisibleButton, Box(inner.x + 20, y, kLine, kLine), visible,
              u"MiscGuidelineActiveOn.dip", u"MiscGuidelineActiveOff.dip", kHelpGlobalVisible);
    AddSwitch(mRequester, kGlobalSnapButton, Box(inner.x + 40, y, kLine, kLine), snap, u"MiscGuidelineSnapOn.dip",
              u"MiscGuidelineSnapOff.dip", kHelpGlobalSnap);
    mRequester->AddStatButton(kEditButton, Box(inner.x + 60, y, inner.width - 60, kLine), PanelText(kTextEditIdle));
    mRequester->SetGadgetHighlight(kEditButton, true);
    mRequester->SetGadgetHelp(kEditButton, PanelText(kHelpEdit), cWString());
    UpdateEditButton();
    y += kLine + kGap;
    mRequester->AddSeparator(kToolSeparator, 0, Box(inner.x, y, inner.width, 2), cWString());
    y += 2 + kGap;

    // The rows, in list order, the top one first, moved up by the scroll offset.
    const int32_t areaWidth = inner.width - kScrollerWidth;
    mVisibleHeight = std::max(1, inner.y + inner.height - y);
    mListHeight = 0;
    const int32_t count = list != nullptr ? list->GetCount() : 0;
    // The heights of the whole list are added up first, as the scroll range must be known before
    // the first row is placed.
    for (int32_t j = 0; j < count; ++j)
        mListHeight += RowHeight(*list->GetAt(j));
    // The list may have become shorter since the last build. At offset 300 with 200 visible, a
    // list that shrinks from 500 to 350 moves the offset to 150; a list that fits moves it to 0.
    mScrollOffset = std::clamp(mScrollOffset, 0, std::max(0, mListHeight - mVisibleHeight));
    // The range is at least the visible height, so a short or empty list gives a scroller with
    // nowhere to go.
    mRequester->AddScroller(kListScroller, Box(inner.x + areaWidth, y, kScrollerWidth, mVisibleHeight), true,
                            std::max(mListHeight, mVisibleHeight), mVisibleHeight, mScrollOffset);
    mListArea = mRequester->AddAreaWithCallbacks(kListArea, Box(inner.x, y, areaWidth, mVisibleHeight),
                                                 &ListAreaEvent, this);
    // One slot for each guideline, by list index. Slots of rows left out below stay null, so the
    // indices keep matching the list.
    mRows.assign(size_t(count), nullptr);
    if (mListArea != nullptr) {
        cAIRequester::RemoveAllGadgets(mListArea);
        // The first row starts above the area by the scroll offset. With collapsed rows of 23 and
        // an offset of 30, row 0 spans -30 to -7 and is left out, while row 1 starts at -7, ends
        // at 16 and is built with its top cut off.
        int32_t rowY = -mScrollOffset;
        for (int32_t j = 0; j < count && kFirstRow + j <= kLastRow; ++j) {
            cGuideline* guideline = list->GetAt(j);
            const int32_t height = RowHeight(*guideline);
            // Rows wholly above or below the visible part are left out.
            if (rowY + height > 0 && rowY < mVisibleHeight) {
                // The row carries its guideline as a bare pointer that keeps nothing alive.
                // RowEvent therefore looks it up in the list before it uses it.
                cAIRequester* row = mListArea->AddAreaWithCallbacks(kFirstRow + j, Box(0, rowY, areaWidth, height),
                                                                    &RowEvent, guideline);
                if (row != nullptr)
                    BuildRow(row, *guideline);
                mRows[size_t(j)] = row;
            }
            // Rows left out still take up their height, or those below them would slide up.
            rowY += height;
        }
    }
    cAIRequester::EndUpdate(mRequester);
    if (list != nullptr) {
        // Clearing the mark keeps Idle from rebuilding on every call. A change marked while this
        // function runs is lost, so BuildRow must only read the guideline.
        list->SetChanged(false);
        list->SetRedrawRequested(true);
    }
}

void cPanelGuideline::BuildRow(cAIRequester* row, cGuideline& guideline) {
    const cIntRect inner = row->GetRect(0);
    const int32_t flags = HeaderFlags(guideline.GetKind());
    int32_t y = inner.y;
    row->AddText(kRowCollapse, Box(inner.x, y, kLine, kLine), cWString());
    SetIcon(row, kRowCollapse, guideline.IsCollapsed() ? u"Collapsed02.dip" : u"Uncollapsed02.dip");
    row->SetGadgetHelp(kRowCollapse, PanelText(kHelpRowCollapse), cWString());
    AddSwitch(row, kRowVisible, Box(inner.x + 20, y, kLine, kLine), guideline.IsVisible(),
              u"MiscGuidelineActiveOn.dip", u"MiscGuidelineActiveOff.dip", kHelpRowVisible);
    // A collapsed row still shows the guideline's colour, behind its visible icon.
    if (guideline.IsVisible() && guideline.IsCollapsed())
        SetTintedIcon(row, kRowVisible, u"MiscGuidelineActiveOn.dip", guideline.GetColor());
    // A switch the kind lacks leaves its place empty: the name starts at 80 in each row, so the
    // columns line up.
    if ((flags & 4) != 0)
        AddSwitch(row, kRowSnap, Box(inner.x + 40, y, kLine, kLine), guideline.IsSnap(), u"MiscGuidelineSnapOn.dip",
                  u"MiscGuidelineSnapOff.dip", kHelpRowSnap);
    if ((flags & 8) != 0)
        AddSwitch(row, kRowAssist, Box(inner.x + 60, y, kLine, kLine), guideline.IsAssist(),
                  u"MiscGuidelineAssistOn.dip", u"MiscGuidelineAssistOff.dip", kHelpRowAssist);
    // The remove button sits at the right end and the name fills what is left. In a row 200 wide
    // the button starts at 183 and the name is 183 - 3 - 80 = 100 wide.
    const int32_t closeX = inner.x + inner.width - kLine;
    row->AddActionButton(kRowRemove, Box(closeX, y, kLine, kLine), cWString());
    SetIcon(row, kRowRemove, u"SystemClose.dip");
    row->SetGadgetHelp(kRowRemove, PanelText(kHelpRowRemove), cWString());
    row->AddText(kRowName, Box(inner.x + 80, y, closeX - 3 - (inner.x + 80), kLine), cWString());
    row->SetGadgetLabelAlign(kRowName, kAlignNameLeft, guideline.GetName());
    // Null for the other kinds; the picture check here and the image lines further down depend on
    // it.
    auto* image = dynamic_cast<cGuidelineImage*>(&guideline);
    if (image != nullptr && image->GetPicture() == nullptr)
        row->SetGadgetTextColor(kRowName, kMissingPictureColour, true);
    row->SetGadgetHelp(kRowName, PanelText(kHelpRowName), cWString());
    // The collapse mark and the name are pictures and texts that still take the pointer: a click on the mark, a
    // double click on the name; the header's switches take the right button too, for their menus.
    row->SetGadgetUnselectable(kRowCollapse, false);
    row->SetGadgetUnselectable(kRowName, false);
    // The snap switch is missing for kinds without that flag, hence the test.
    for (const int32_t id : {kRowCollapse, kRowVisible, kRowSnap})
        if (row->HasGadget(id))
            row->SetGadgetRightButton(id, true);
    y += kLine + kGap;
    if (!guideline.IsCollapsed()) {
        AddValueLine(row, Box(inner.x, y, inner.width, kLine), kRowOpacityLabel, kTextOpacity, kRowOpacityField,
                     cWString::Format(u"%d", OpacityToPercent(guideline.GetAlpha())), kRowOpacitySpinner, true,
                     kRowColour);
        // Alpha is forced to full for the swatch alone, so that a colour stored with a low alpha
        // still shows. The guideline keeps its own value, and its opacity is edited in the field
        // beside it.
        row->SetGadgetColor(kRowColour, guideline.GetColor() | 0xff000000u, kSwatchOptions);
        y += kLine + kGap;
        if (HasMargeLine(guideline.GetKind())) {
            AddValueLine(row, Box(inner.x, y, inner.width, kLine), kRowMargeLabel, kTextMarge, kRowMargeField,
                         cWString::Format(u"%d", guideline.GetMarge()), kRowMargeSpinner, false);
            y += kLine + kGap;
        }
        // The same split as in AddValueLine, so the image lines stand in the same columns as the
        // value lines.
        const int32_t split = std::min(inner.width / 2, 102);
        const int32_t fieldX = inner.x + split;
        const int32_t fieldWidth = inner.width - split;
        // Takes y by reference, so each call puts its label on the line reached by then.
        auto label = [&](int32_t id, uint32_t text) {
            row->AddText(id, Box(inner.x, y, split - 4, kLine), cWString());
            row->SetGadgetLabelAlign(id, kAlignNameLeft, PanelText(text));
        };
        if (image != nullptr) {
            label(kImageSourceLabel, kTextImageSource);
            row->AddActionButton(kImageChooseButton, Box(fieldX + fieldWidth - kSpinnerWidth, y, kSpinnerWidth, kLine),
                                 cWString(u"..."));
            row->SetGadgetHelp(kImageChooseButton, PanelText(kHelpImageChoose), cWString());
            // A library entry as the source shows its name, which cannot be typed over.
            const cLibraryImageObject* entry = image->GetLibraryEntry();
            row->AddStringGadget(kImageSourceField, Box(fieldX, y, fieldWidth - kSpinnerWidth - 3, kLine),
                                 entry != nullptr ? entry->GetName() : image->GetPath().GetText());
            cAIRequester::SetStringGadgetReadOnly(row, kImageSourceField, entry != nullptr);
            row->SetGadgetHelp(kImageSourceField, PanelText(kHelpImageSource), cWString());
            y += kLine + kGap;
            row->AddActionButton(kImageCentreButton, Box(fieldX, y, fieldWidth, kLine), PanelText(kTextImageCentre));
            row->SetGadgetHelp(kImageCentreButton, PanelText(kHelpImageCentre), cWString());
            y += kLine + kGap;
        }
        // Each value owns a run of ids from labelGadget: the label, then the field or switch at
        // +1, then the spinner at +2. RowEvent works out the same offsets to find the value again.
        // These lines stand between the centre button and the flip field of an image.
        for (const cGuidelineRowValue& value : GuidelineRowValues(guideline)) {
            const cIntRect line = Box(inner.x, y, inner.width, kLine);
            if (value.isSwitch) {
                const int32_t split = std::min(line.width / 2, 102);
                row->AddText(value.labelGadget, Box(line.x, line.y, split - 4, kLine), cWString());
                row->SetGadgetLabelAlign(value.labelGadget, kAlignNameLeft, PanelText(value.label));
                row->AddStatButton(value.labelGadget + 1, Box(line.x + split, line.y, kSpinnerWidth, kLine),
                                   cWString());
                // A switch value gives its state as text, and "1" means on.
                cAIRequester::SelectGadget(row, value.labelGadget + 1, value.shown() == cWString(u"1"));
                row->SetGadgetHelp(value.labelGadget + 1, PanelText(value.help), cWString());
            } else {
                AddValueLine(row, line, value.labelGadget, value.label, value.labelGadget + 1, value.shown(),
                             value.labelGadget + 2, false);
                row->SetGadgetHelp(value.labelGadget + 1, PanelText(value.help), cWString());
                if (value.suffix != 0)
                    row->SetStringGadgetSuffix(value.labelGadget + 1, PanelText(value.suffix));
            }
            y += kLine + kGap;
        }
        if (image != nullptr) {
            label(kImageFlipLabel, kTextImageFlip);
            // The mask keeps the index within the four texts whatever the stored flip is.
            row->AddValueField(kImageFlipField, Box(fieldX, y, fieldWidth, kLine),
                               PanelText(kFlipTexts[image->GetFlip() & 3]));
            y += kLine + kGap;
        }
    }
    row->AddSeparator(kRowSeparator, 0, Box(inner.x, y, inner.width, 2), cWString());
}

cAIRequester* cPanelGuideline::GetRowRequester(int32_t index) const {
    // Null for an index outside the last build, and also for a row that was scrolled out of view
    // in it.
    return index >= 0 && size_t(index) < mRows.size() ? mRows[size_t(index)] : nullptr;
}

void cPanelGuideline::ScrollTo(int32_t offset) {
    const int32_t largest = std::max(0, mListHeight - mVisibleHeight);
    const int32_t clamped = std::clamp(offset, 0, largest);
    // At either end of the list the clamped offset does not change, and the costly rebuild is
    // skipped. With the offset at 0, a request for -12 stops here.
    if (clamped == mScrollOffset)
        return;
    mScrollOffset = clamped;
    // Scrolling moves no gadgets: the rows are built again at the new offset, which also makes
    // those that have just come into view.
    Rebuild();
}

void cPanelGuideline::Idle() {
    // The panel follows the current clip.
    if (mClip != GetCurrentProject()) {
        mClip = GetCurrentProject();
        // The new clip's list may have no changes of its own, so it is marked to make the test
        // below rebuild the panel for it.
        if (cGuidelines* now = GetList(); now != nullptr)
            now->SetChanged(true);
    }
    cGuidelines* list = GetList();
    if (list == nullptr)
        return;
    // While the window is closed the mark stays set, so changes made meanwhile appear once it is
    // open.
    if (mRequester != nullptr && mRequester->mOpen && list->IsChanged()) {
        Rebuild();
        list->SetRedrawRequested(true);
    }
    // Handled even with the window closed: drawing on the canvas during a placing or editing run
    // just sets this flag, and here it reaches the clip. The list exists, so mClip cannot be null.
    if (list->IsRedrawRequested()) {
        mClip->SetRedrawPending();
        list->SetRedrawRequested(false);
    }
}

void cPanelGuideline::ShowAddMenu() {
    struct cEntry {
        int32_t kind;
        uint32_t name;
    };
    static const cEntry kPlain[] = {{kGuidelineLineAngle, 11022361}, {kGuidelineSegment, 11022390},
                                    {kGuidelineCircle, 11022301},    {kGuidelineEllipse, 11022310},
                                    {kGuidelineGrid, 11022330},      {kGuidelineMarks, 11022370}};
    static const cEntry kVanish[] = {{kGuidelineVanishPoint1, 11022400}, {kGuidelineVanishPoint1FromLines, 11022450},
                                     {kGuidelineVanishPoint2, 11022410}, {kGuidelineVanishPoint2FromLines, 11022451},
                                     {kGuidelineVanishPoint3, 11022420}, {kGuidelineVanishPoint3FromLines, 11022452}};
    static const cEntry kOther[] = {{kGuidelineImage, 11022340},
                                    {kGuidelineFieldChart, 11022321},
                                    {kGuidelineAnimatorField, 11022300},
                                    {kGuidelineSafeArea, 11022380}};
    // Each item's id is the kind itself, so the result can go straight to AddGuideline.
    cAIMenu menu;
    for (const cEntry& e : kPlain)
        menu.AddItem(PanelText(e.name), e.kind, 0, nullptr, GetGuidelineKindIcon(e.kind));
    menu.PushPath(PanelText(kTextVanishMenu));
    for (const cEntry& e : kVanish)
        menu.AddItem(PanelText(e.name), e.kind, 0, nullptr, GetGuidelineKindIcon(e.kind));
    menu.PopPath();
    menu.PushPath(PanelText(kTextOtherMenu));
    for (const cEntry& e : kOther)
        menu.AddItem(PanelText(e.name), e.kind, 0, nullptr, GetGuidelineKindIcon(e.kind));
    menu.PopPath();
    const int32_t chosen = cAIMenu::PopupAtGadget(&menu, -1, kMenuBelow, mRequester, kAddField);
    // Kind 0 is a real choice, the grid, so only a negative result means that nothing was picked.
    if (chosen >= 0)
        AddGuideline(chosen);
}

int64_t cPanelGuideline::HandleEvent(cAIRequester* requester, uint32_t code, void* data) {
    // What data points to depends on the code. This view of it holds for gadget and wheel events;
    // the other cases cast data to their own type and must not read this pointer.
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    cGuidelines* list = GetList();
    switch (code) {
    case kPanelCreated:
        mRequester = requester;
        return 1;
    case kPanelDeleted:
        // The window can go before the panel does. Forgetting it here keeps the destructor from
        // deleting it again, and lets OpenGuidelinePanel see that the panel must be replaced.
        mRequester = nullptr;
        mListArea = nullptr;
        mRows.clear();
        return 1;
    case kPanelCloseAsked:
        // Closing hides the window but deletes neither it nor the panel, so OpenGuidelinePanel can
        // show the same one again.
        requester->Close();
        return 0;
    case kPanelBounds:
        if (const auto* rect = static_cast<const cAILayoutRect*>(data); rect != nullptr) {
            cAIRequester::BeginUpdate(requester);
            requester->SetBounds(rect->x, rect->y, rect->width, rect->height);
            cAIRequester::EndUpdate(requester);
        }
        return 1;
    case kPanelSizeLimits:
        if (auto* size = static_cast<cAILayoutRect*>(data); size != nullptr) {
            // Raises a smaller size to the minimum in place, through the caller's record, with
            // both limits scaled for the interface.
            size->SetWidth(std::max(size->width, UiScale(191)));
            size->SetHeight(std::max(size->height, UiScale(130)));
        }
        return 1;
    case kPanelRefresh:
        Rebuild();
        return 1;
    case kPanelClipChanged:
        if (GetCallbackToolData() != nullptr)
            EndCallbackTool();
        mClip = GetCurrentProject();
        // Only marked here; the rebuild waits for Idle, and for the window to be open. The list
        // read at the top belongs to the previous clip, so it is fetched again.
        if (cGuidelines* now = GetList(); now != nullptr)
            now->SetChanged(true);
        return 1;
    case kPanelOpened:
        nPanelToggles::NotifyPanelOpened(nPanelToggles::kPanelGuideline);
        requester->SetSizingFlags(1);
        if (list != nullptr) {
            list->SetChanged(true);
            list->SetRedrawRequested(true);
        }
        return 1;
    case kPanelClosed:
        requester->SetSizingFlags(0);
        nPanelToggles::NotifyPanelClosed(nPanelToggles::kPanelGuideline);
        if (GetCallbackToolData() != nullptr)
            EndCallbackTool();
        return 1;
    case kPanelLayoutLoad:
        if (const auto* layout = static_cast<const cAILayoutEvent*>(data); layout != nullptr && layout->file)
            requester->LoadLayout(*layout->file, layout->section, cWString(kPanelLayoutPrefix), false, 0);
        return 1;
    case kPanelLayoutSave:
        if (const auto* layout = static_cast<const cAILayoutEvent*>(data); layout != nullptr && layout->file)
            requester->SaveLayout(*layout->file, layout->section, cWString(kPanelLayoutPrefix));
        return 1;
    case kPanelGadgetUp:
        if (pointer == nullptr)
            return 1;
        switch (pointer->gadget) {
        case kAddField:
            ShowAddMenu();
            break;
        case kEditButton:
            ToggleEdit();
            break;
        case kCollapseAllButton:
            if (list != nullptr) {
                // One collapsed row is enough to expand them all; the button collapses only when
                // none is. With one of three collapsed, the first press opens that one and the
                // second folds all three.
                bool anyCollapsed = false;
                for (int32_t i = 0; i < list->GetCount(); ++i)
                    anyCollapsed = anyCollapsed || list->GetAt(i)->IsCollapsed();
                if (anyCollapsed)
                    list->UncollapseAll(kGuidelineAllKinds);
                else
                    list->CollapseAll(kGuidelineAllKinds);
            }
            break;
        case kGlobalVisibleButton:
            if (list != nullptr) {
                list->ToggleGlobalVisible();
                list->SetChanged(true);
            }
            break;
        case kGlobalSnapButton:
            if (list != nullptr) {
                list->ToggleGlobalSnap();
                list->SetChanged(true);
            }
            break;
        default:
            break;
        }
        return 1;
    case kPanelScrollMoved:
    case kPanelScrollReleased:
        if (const auto* scroll = static_cast<const cAIScrollEvent*>(data);
            scroll != nullptr && scroll->gadget == kListScroller)
            ScrollTo(scroll->valueY);
        return 1;
    case kPanelWheel:
        // A positive wheel value scrolls towards the top: from offset 60 a value of 2 goes to 60 -
        // 24 = 36. ScrollTo keeps the result in range.
        if (pointer != nullptr)
            ScrollTo(mScrollOffset - kWheelStep * pointer->value);
        return kPanelTaken;
    default:
        return 1;
    }
}

int64_t cPanelGuideline::ListAreaEvent(cAIRequester* area, uint32_t code, void* data) {
    (void)code;
    (void)data;
    // The area handles nothing itself: rows have RowEvent, and the scroller belongs to the window.
    return cAIRequester::GetUserData(area) != nullptr ? 1 : 0;
}

namespace {

bool IsListed(cGuidelines& list, const cGuideline* guideline) {
    // Compares addresses without reading through the pointer, so it may be asked about a guideline
    // that has already been deleted.
    for (int32_t i = 0; i < list.GetCount(); ++i)
        if (list.GetAt(i) == guideline)
            return true;
    return false;
}

// The menu of a header button (0 collapse, 1 visible, 2 snap) at the pointer, over every guideline of the list.
void RunRowMenu(cGuidelines& list, int32_t button) {
    // The button number indexes kRowMenuTexts unchecked and must be 0 to 2; the caller ensures
    // this by testing the gadget's range first.
    cAIMenu menu;
    menu.AddItem(PanelText(kRowMenuTexts[button][0]), kRowMenuFirst, 0, nullptr, nullptr);
    menu.AddItem(PanelText(kRowMenuTexts[button][1]), kRowMenuSecond, 0, nullptr, nullptr);
    const int32_t chosen = menu.Popup(-1);
    if (chosen != kRowMenuFirst && chosen != kRowMenuSecond)
        return;
    const bool first = chosen == kRowMenuFirst;
    if (button == 0) {
        if (first)
            list.CollapseAll(kGuidelineAllKinds);
        else
            list.UncollapseAll(kGuidelineAllKinds);
    } else if (button == 1) {
        if (first)
            list.VisibleAll(kGuidelineAllKinds);
        else
            list.InvisibleAll(kGuidelineAllKinds);
    } else if (first) {
        list.SnapAll(kGuidelineAllKinds);
    } else {
        list.UnsnapAll(kGuidelineAllKinds);
    }
    // Marks instead of rebuilding: the row whose event opened this menu is still in use and has to
    // last until RowEvent returns.
    list.SetChanged(true);
}

// The colour pick of a row's colour button: the colour under the pointer, opaque, shows in the button until a click
// takes it; Escape or Space cancel.
struct cRowColourPick {
    cAIRequester* row;
    uint32_t colour;
};

int32_t FollowRowColour(void* data, uint32_t colour, int32_t state) {
    (void)state;
    auto* pick = static_cast<cRowColourPick*>(data);
    pick->colour = colour | 0xff000000u;
    // A rebuild during the pick may have removed the row, so it is tested at each call before its
    // button is painted.
    if (IsRequesterValid(pick->row))
        pick->row->SetGadgetColor(kRowColour, pick->colour, kSwatchOptions);
    return 1;
}

bool PickRowColour(cAIRequester* row, uint32_t& colour) {
    cRowColourPick pick{row, 0};
    // FollowRowColour fills pick as the pointer moves. A result other than 1 means no colour was
    // taken, and the caller's variable stays as it was.
    if (TrackPointerUntilClick(FollowRowColour, &pick) != 1)
        return false;
    colour = pick.colour;
    return true;
}

} // namespace

void TintGuidelineIcon(cRGBABlock& icon, uint32_t argb) {
    // Zero has neither colour nor alpha and would add nothing.
    if (argb == 0)
        return;
    // Blue, green, red, alpha: the order in which the pixel is filled below.
    const uint32_t colour[4] = {argb & 0xff, (argb >> 8) & 0xff, (argb >> 16) & 0xff, argb >> 24};
    auto scaled = [](uint32_t c, uint32_t a) {
        // Divides by 255 with rounding, without a real division: for c = 200 and a = 128, t is
        // 25728, t / 256 is 100, and 25828 / 256 gives 100, the rounded value of 100.39.
        const uint32_t t = c * a + 128;
        return (t + t / 256) / 256;
    };
    for (int32_t y = 0; y < icon.Height(); ++y) {
        cRGBAPixel* row = icon.Row(y);
        for (int32_t x = 0; x < icon.Width(); ++x) {
            cRGBAPixel& p = row[x];
            // An opaque pixel hides what lies behind it.
            if (p.a == 255)
                continue;
            if (p.b == 0 && p.g == 0 && p.r == 0 && p.a == 0) {
                p = cRGBAPixel{uint8_t(colour[0]), uint8_t(colour[1]), uint8_t(colour[2]), uint8_t(colour[3])};
                continue;
            }
            // The icon's channels count as already multiplied by its alpha, so they are added
            // whole and the colour fills the rest. A pixel with blue 100 and alpha 128 over blue
            // 200 leaves 127 behind: scaled(200, 127) is 100, and the sum is 200. The limit of 255
            // catches a channel brighter than its alpha allows, which would otherwise wrap round.
            const uint32_t behind = 255u - p.a;
            p.b = uint8_t(std::min<uint32_t>(255, p.b + scaled(colour[0], behind)));
            p.g = uint8_t(std::min<uint32_t>(255, p.g + scaled(colour[1], behind)));
            p.r = uint8_t(std::min<uint32_t>(255, p.r + scaled(colour[2], behind)));
            p.a = uint8_t(std::min<uint32_t>(255, p.a + scaled(colour[3], behind)));
        }
    }
}

int64_t cPanelGuideline::RowEvent(cAIRequester* row, uint32_t code, void* data) {
    auto* guideline = static_cast<cGuideline*>(cAIRequester::GetUserData(row));
    // This function is static and its user data is the guideline, so the panel and its list are
    // reached through the global pointer.
    cGuidelines* list = gGuidelinePanel != nullptr ? gGuidelinePanel->GetList() : nullptr;
    if (guideline == nullptr || list == nullptr)
        return 1;
    // A row outlived by its guideline (removed before the next rebuild) does nothing.
    if (!IsListed(*list, guideline))
        return 1;
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    // The cast reads the guideline, so it must come after the IsListed test above.
    if (auto* image = dynamic_cast<cGuidelineImage*>(guideline);
        image != nullptr && pointer != nullptr && code == kPanelGadgetUp) {
        switch (pointer->gadget) {
        case kImageSourceField:
            // With a library entry as the source, the field shows the entry's name, which must not
            // be stored as a path.
            if (image->GetLibraryEntry() == nullptr) {
                image->SetPath(cFilePath(cAIRequester::GetGadgetText(row, kImageSourceField)));
                list->SetChanged(true);
            }
            return 1;
        case kImageChooseButton:
            if (image->ChooseSource())
                list->SetChanged(true);
            return 1;
        case kImageCentreButton:
            if (cMultiProject* clip = image->GetClip(); clip != nullptr) {
                // The middle of the clip: for 1920 by 1080 the position becomes 960, 540.
                image->SetPosition({clip->mWidth * 0.5, clip->mHeight * 0.5});
                list->SetChanged(true);
            }
            return 1;
        case kImageFlipField: {
            cAIMenu menu;
            for (int32_t flip = 0; flip < 4; ++flip)
                menu.AddItem(PanelText(kFlipTexts[flip]), flip, flip == image->GetFlip() ? 1u : 0u, nullptr, nullptr);
            const int32_t chosen = cAIMenu::PopupAtGadget(&menu, -1, kMenuBelow, row, kImageFlipField);
            if (chosen >= 0)
                image->SetFlip(chosen);
            // The label is set here because the flip only asks for a redraw and does not rebuild
            // the row. After a cancelled menu it is set to what it already was.
            row->SetGadgetLabel(kImageFlipField, PanelText(kFlipTexts[image->GetFlip() & 3]));
            list->SetRedrawRequested(true);
            return 1;
        }
        default:
            break;
        }
    }
    if (pointer != nullptr && pointer->gadget >= 2000) {
        // The values are made anew for each event and matched by gadget id, so none are kept
        // between events. Ids from 2000 up end in this block, whether or not a value matched.
        for (const cGuidelineRowValue& value : GuidelineRowValues(*guideline)) {
            const int32_t field = value.labelGadget + 1;
            const int32_t spinner = value.labelGadget + 2;
            if (value.isSwitch && code == kPanelGadgetUp && pointer->gadget == field) {
                cAIRequester::SelectGadget(row, field, value.switched());
                list->SetRedrawRequested(true);
            } else if (!value.isSwitch && code == kPanelTextTyped && pointer->gadget == field) {
                // Typing only filters the text; the value is taken when the field reports
                // kPanelGadgetUp.
                KeepNumberIn(row, field, value.filter);
            } else if (!value.isSwitch && code == kPanelGadgetUp && pointer->gadget == field) {
                value.typed(FieldReal(row, field));
                // The text is read back from the value, so the field shows what the guideline now
                // holds, not what was typed.
                cAIRequester::SetStringGadgetText(row, field, value.shown());
                list->SetRedrawRequested(true);
            } else if (!value.isSwitch && code == kPanelValueStep && pointer->gadget == spinner) {
                value.stepped(pointer->value);
                cAIRequester::SetStringGadgetText(row, field, value.shown());
                if (value.angleDial)
                    DrawAngleDial(value.shown().ToDouble());
                // Steps ask the clip for a redraw directly and do not mark the list: a rebuild
                // would replace the spinner while it is being used.
                if (cMultiProject* clip = guideline->GetClip(); clip != nullptr)
                    clip->SetRedrawPending();
            } else if (value.angleDial && code == kPanelPressed && pointer->gadget == spinner) {
                // The dial opens under the spinner at the current angle and follows each step of the drag.
                OpenAngleDial(row, spinner, value.shown().ToDouble());
            } else if (value.angleDial && code == kPanelGadgetUp && pointer->gadget == spinner) {
                CloseAngleDial();
                list->SetRedrawRequested(true);
            }
        }
        return 1;
    }
    if (code == kPanelTextTyped && pointer != nullptr &&
        (pointer->gadget == kRowOpacityField || pointer->gadget == kRowMargeField)) {
        KeepDigitsIn(row, pointer->gadget);
        return 1;
    }
    // Only presses, releases and steps carry a pointer record.
    if (pointer == nullptr || (code != kPanelPressed && code != kPanelGadgetUp && code != kPanelValueStep))
        return 1;
    const bool rightButton = (pointer->buttons & 2) != 0;
    const bool headerButton = pointer->gadget >= kRowCollapse && pointer->gadget <= kRowSnap;
    if (code == kPanelPressed && rightButton && headerButton) {
        // The press opens the menu, and the subtraction turns the gadget id into the menu number:
        // kRowSnap gives 2.
        RunRowMenu(*list, pointer->gadget - kRowCollapse);
        return 1;
    }
    if (code == kPanelPressed && pointer->gadget == kRowName && pointer->doubleClick) {
        cAIInlineEditor editor;
        editor.Init(guideline->GetName());
        editor.Open(row, kRowName, 0);
        // The editor ran modally: the guideline may be gone meanwhile.
        if (!editor.WasCancelled() && IsListed(*list, guideline)) {
            guideline->SetName(editor.mText);
            list->SetChanged(true);
        }
        return 1;
    }
    // The release that follows a right press must not count as a click, or using the menu would
    // also toggle this row.
    if (code == kPanelGadgetUp && rightButton && headerButton)
        return 1;
    if (code == kPanelGadgetUp && pointer->gadget == kRowColour) {
        uint32_t picked = 0;
        const bool taken = PickRowColour(row, picked);
        // The pick waits for a click, and the guideline may be removed in that time, so it is
        // looked up again before its colour is set or read.
        if (!IsListed(*list, guideline))
            return 1;
        if (taken) {
            guideline->SetColor(picked);
            list->SetChanged(true);
        }
        // The swatch has been following the pointer; this returns it to the guideline's own colour
        // after a cancelled pick. The row may have been replaced meanwhile.
        if (IsRequesterValid(row))
            row->SetGadgetColor(kRowColour, guideline->GetColor() | 0xff000000u, kSwatchOptions);
        return 1;
    }
    if (code == kPanelGadgetUp) {
        switch (pointer->gadget) {
        case kRowCollapse:
            guideline->ToggleCollapsed();
            break;
        case kRowVisible:
            guideline->ToggleVisible();
            break;
        case kRowSnap:
            guideline->ToggleSnap();
            break;
        case kRowAssist:
            guideline->ToggleAssist();
            break;
        case kRowRemove:
            // The guideline must not be used after this call, so the case returns at once.
            list->Remove(guideline);
            return 1;
        case kRowOpacityField: {
            // Out of range input is corrected and written back, so that field and guideline agree:
            // "250" becomes 100, and an empty field becomes 0.
            const int32_t percent = std::clamp(FieldNumber(row, kRowOpacityField), 0, 100);
            cAIRequester::SetStringGadgetText(row, kRowOpacityField, cWString::Format(u"%d", percent));
            guideline->SetAlpha(PercentToOpacity(percent));
            break;
        }
        case kRowMargeField: {
            const int32_t marge = std::max(0, FieldNumber(row, kRowMargeField));
            cAIRequester::SetStringGadgetText(row, kRowMargeField, cWString::Format(u"%d", marge));
            guideline->SetMarge(marge);
            break;
        }
        default:
            return 1;
        }
        // The switches and typed values meet here. Idle then rebuilds the row, which gives it the
        // right icons and, after a collapse, its new height.
        list->SetChanged(true);
        return 1;
    }
    if (code == kPanelValueStep) {
        if (pointer->gadget == kRowOpacitySpinner) {
            // Steps count on the 0 to 255 scale and not in percent. One unit is about 0.39
            // percent, so the number shown can stay the same for a step while the opacity does
            // change.
            guideline->SetAlpha(std::clamp(guideline->GetAlpha() + pointer->value, 0, 255));
            cAIRequester::SetStringGadgetText(row, kRowOpacityField,
                                              cWString::Format(u"%d", OpacityToPercent(guideline->GetAlpha())));
            if (cMultiProject* clip = guideline->GetClip(); clip != nullptr)
                clip->SetRedrawPending();
        } else if (pointer->gadget == kRowMargeSpinner) {
            guideline->SetMarge(std::max(0, guideline->GetMarge() + pointer->value));
            cAIRequester::SetStringGadgetText(row, kRowMargeField, cWString::Format(u"%d", guideline->GetMarge()));
        }
    }
    return 1;
}

// ---- The program's panel -------------------------------------------------------------------------------------------

cPanelGuideline* GetGuidelinePanel() {
    return gGuidelinePanel;
}

void CreateGuidelinePanel() {
    // Does nothing if a panel exists or there is no current clip, so callers must still test
    // gGuidelinePanel afterwards. The window is made here but not opened.
    if (gGuidelinePanel != nullptr || GetCurrentProject() == nullptr)
        return;
    gGuidelinePanel = new cPanelGuideline(GetCurrentProject());
}

void OpenGuidelinePanel() {
    // A panel that still has its window is reused: an open window is raised, a closed one is shown
    // again.
    if (gGuidelinePanel != nullptr && gGuidelinePanel->GetRequester() != nullptr) {
        cAIRequester* requester = gGuidelinePanel->GetRequester();
        if (requester->mOpen)
            cAIRequester::Raise(requester, false);
        else
            requester->OpenOrShowBin();
        return;
    }
    // Reached with no panel, where delete does nothing, or with one whose window was deleted. The
    // pointer must be null before CreateGuidelinePanel, which otherwise keeps the old panel.
    delete gGuidelinePanel;
    gGuidelinePanel = nullptr;
    CreateGuidelinePanel();
    if (gGuidelinePanel != nullptr && gGuidelinePanel->GetRequester() != nullptr)
        gGuidelinePanel->GetRequester()->Open();
}

void CloseGuidelinePanel() {
    // The panel stays alive with its window closed, and its Idle goes on passing redraw requests
    // to the clip.
    if (gGuidelinePanel != nullptr && gGuidelinePanel->GetRequester() != nullptr)
        gGuidelinePanel->GetRequester()->Close();
}

void AddGuidelineByPanel(int32_t kind) {
    // Makes sure a panel exists without opening it, since its Idle is what passes the guideline's
    // redraw requests on. Without a current clip there is still no panel, and nothing is added.
    CreateGuidelinePanel();
    if (gGuidelinePanel != nullptr)
        gGuidelinePanel->AddGuideline(kind);
}

void ToggleGuidelineEditByPanel() {
    // As when adding, a closed panel is enough: the run is on the canvas, and the button is
    // brought up to date even while hidden.
    CreateGuidelinePanel();
    if (gGuidelinePanel != nullptr)
        gGuidelinePanel->ToggleEdit();
}
