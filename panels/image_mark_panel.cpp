/*
 * Shows the image mark colours of the current clip in a panel and turns its buttons and menus into
 * mark edits, jumps between marked frames and display settings. One global panel object holds the
 * window: Build lays out a row for each displayed colour, and Refresh updates the icons, labels
 * and toggles of the gadgets that Build made. Window events reach the panel through the window's
 * user data; presses open menus and releases run Activate. A change of the displayed colours needs
 * Build, while InvalidateImageMarkPanel only sets a flag that a later idle event answers with
 * Refresh.
 */
#include "panels/image_mark_panel.h"

#include <set>

#include "config/config_access.h"
#include "document/color_groups.h"
#include "document/document.h"
#include "document/frame_scope.h"
#include "document/layers/image_marks.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/shot.h"
#include "foundation/config_file.h"
#include "foundation/geometry.h"
#include "foundation/value_array.h"
#include "gui/icon_theme.h"
#include "gui/interface_scale.h"
#include "gui/menu.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "panels/internal/panel_window.h"

namespace {

namespace nIM = nImageMarkPanel;

constexpr uint32_t kTextTitle = 10087000;
constexpr uint32_t kTextColours = 10087001;
constexpr uint32_t kTextShowAll = 10087002;
constexpr uint32_t kTextShowNone = 10087003;
constexpr uint32_t kTextAnyMark = 10087004;
constexpr uint32_t kTextColourGroups = 10087005;
constexpr uint32_t kTextClearLayer = 10087006;
constexpr uint32_t kTextClearAll = 10087007;
constexpr uint32_t kHelpColourMenu = 10087008;
constexpr uint32_t kHelpMarkMenu = 10087009;
constexpr uint32_t kHelpAnyPrevious = 10087011;
constexpr uint32_t kHelpAnyNext = 10087012;
constexpr uint32_t kHelpAdd = 10087014;
constexpr uint32_t kHelpRemove = 10087015;
constexpr uint32_t kHelpPrevious = 10087016;
constexpr uint32_t kHelpNext = 10087017;
constexpr uint32_t kHelpLoopX = 10087018;
constexpr uint32_t kHelpLoopY = 10087019;
constexpr uint32_t kTextMarkEmpty = 10087021;
constexpr uint32_t kTextMarkAll = 11087021;
constexpr uint32_t kTextMarkUnmarked = 11087022;

constexpr uint32_t kEventClipChanged = 126;
constexpr uint32_t kEventPeriodic = 110;
constexpr uint32_t kEventIdle = 211;

constexpr uint32_t kWindowFlags = 0x900000;
constexpr int32_t kWindowWidth = 191;
// The height without any colour row; Build adds kRowPitch for each displayed colour.
constexpr int32_t kEmptyHeight = 53;
constexpr int32_t kButton = 17;
// Buttons 17 wide on a pitch of 20 leave a gap of 3 between neighbours; rows of the same height on
// a pitch of 19 leave 2.
constexpr int32_t kPitch = 20;
constexpr int32_t kRowPitch = 19;
constexpr int32_t kSeparator = 2;

const char16_t kMarkSection[] = u"GUIObjectColor";
// Loading and saving the layout must use the same prefix, or a saved layout would not be found
// again.
const char16_t kLayoutPrefix[] = u"ImageMark-";

// The panel object can exist while its window does not, so the functions below test both before
// they use the window.
cPanelImageMark* gMarkPanel = nullptr;
// While this is null, the colour groups entry of the mark menu does nothing.
void (*gOpenColorGroups)(cLayerColorGroups& groups) = nullptr;

// Null without a document or a current drawing, so callers test the result before using it.
cMultiProject* ClipOf(const cStoryboard* document) {
    const cStoryboard::cDrawing* drawing = document != nullptr ? document->GetCurrentDrawing() : nullptr;
    return drawing != nullptr ? drawing->GetContent() : nullptr;
}

cIntRect Box(int32_t x, int32_t y, int32_t width, int32_t height) {
    return cIntRect{false, x, y, width, height};
}

// A button of the row ending at `right`, `place` places from it (0 the rightmost).
cIntRect ButtonAt(int32_t right, int32_t y, int32_t place) {
    // With right at 187, place 0 starts at 170 and place 2 at 187 - 17 - 40 = 130.
    return Box(right - kButton - place * kPitch, y, kButton, kButton);
}

// The enabled flag only picks the look of the icon: nothing here keeps a greyed gadget from
// sending its events. When the icon cannot be loaded, the gadget keeps the image it had.
void SetIcon(cAIRequester* window, int32_t id, const char16_t* icon, bool enabled) {
    cRGBABlock* image = LoadIconCopy(cWString(icon));
    if (image == nullptr)
        return;
    if (!enabled)
        MakeDisabledIcon(image);
    cAIRequester::SetGadgetImage(window, id, image, 0);
    window->RedrawGadget(id);
}

void AddIconButton(cAIRequester* window, int32_t id, const cIntRect& rect, const char16_t* icon, uint32_t help) {
    window->AddButton(id, rect, cWString(), 0);
    SetIcon(window, id, icon, true);
    window->SetGadgetHighlight(id, true);
    if (help != 0)
        window->SetGadgetHelp(id, Text(help), cWString());
}

} // namespace

namespace nImageMarkPanel {
void SetColorGroupsOpener(void (*open)(cLayerColorGroups& groups)) {
    gOpenColorGroups = open;
}
} // namespace nImageMarkPanel

cPanelImageMark::cPanelImageMark(cStoryboard* document) : mDocument(document) {
    // Colour 1 is switched on before Build reads the display flags, so a panel made on a clip with
    // colour groups starts with at least one colour row.
    if (cMultiProject* clip = ClipOf(mDocument); clip != nullptr && clip->mColorGroups != nullptr)
        clip->mColorGroups->SetImageMarkDisplayed(1, true);
    cAIRequester* window =
        CreateChildRequester(Box(220, 120, kWindowWidth, kWindowWidth), kWindowFlags, Text(kTextTitle), EventCallback);
    if (window == nullptr)
        return;
    mWindow = window;
    // Has to come before events can be handled: until then EventCallback finds no panel and just
    // answers 1. That is also why mWindow is set here and not left to the created event.
    cAIRequester::SetUserData(window, this);
    Build();
}

int64_t cPanelImageMark::EventCallback(cAIRequester* window, uint32_t code, void* data) {
    auto* panel = static_cast<cPanelImageMark*>(cAIRequester::GetUserData(window));
    return panel != nullptr ? panel->HandleEvent(window, code, data) : 1;
}

int64_t cPanelImageMark::HandleEvent(cAIRequester* window, uint32_t code, void* data) {
    // The data is a pointer event only for presses and releases, so the other cases must not read
    // this variable.
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    switch (code) {
    case kEventCreated:
        mWindow = window;
        return 1;
    case kEventDeleted:
        // The window can go while the panel object lives on. With the pointer cleared, Build,
        // Refresh and the menus return early, and the next request to open makes a new panel.
        mWindow = nullptr;
        return 1;
    case kEventCloseAsked:
        // Closing keeps the window for a later reopening; it does not delete it. This is the one
        // event answered with 0.
        window->Close();
        return 0;
    case kEventClipChanged:
        // The document is renewed before Build, which finds the clip, its colour groups and so the
        // rows through it.
        mDocument = GetCurrentStoryboard();
        Build();
        return 1;
    case kEventOpened:
        window->SetSizingFlags(1);
        return 1;
    case kEventClosed:
        window->SetSizingFlags(0);
        return 1;
    case kLayoutLoadEvent:
        if (const auto* layout = static_cast<const cAILayoutEvent*>(data); layout != nullptr && layout->file)
            window->LoadLayout(*layout->file, layout->section, cWString(kLayoutPrefix), false, 0);
        return 1;
    case kLayoutSaveEvent:
        if (const auto* layout = static_cast<const cAILayoutEvent*>(data); layout != nullptr && layout->file)
            window->SaveLayout(*layout->file, layout->section, cWString(kLayoutPrefix));
        return 1;
    case kEventPressed:
        if (pointer == nullptr)
            return 1;
        // The gadget id carries the colour: each kind of colour gadget has a range of 1000 ids,
        // and kColourField + 3 opens the menu for colour 3.
        if (pointer->gadget == nIM::kAnyField)
            ShowMarkMenu(kAnyImageMark);
        else if (pointer->gadget >= nIM::kColourField && pointer->gadget < nIM::kColourField + 1000)
            ShowMarkMenu(uint32_t(pointer->gadget - nIM::kColourField));
        else if (pointer->gadget == nIM::kColourMenuField)
            ShowColorMenu();
        return 1;
    case kEventReleased:
        if (pointer != nullptr)
            Activate(pointer->gadget, pointer->modifiers);
        return 1;
    case kEventIdle:
        // A request made while the window is closed stays pending until an idle event finds it
        // open. The flag is cleared before Refresh runs, so a request raised meanwhile is kept for
        // the next idle event.
        if (window->mOpen && mRefreshPending) {
            mRefreshPending = false;
            Refresh();
        }
        return 1;
    case kEventPeriodic:
        Refresh();
        return 1;
    default:
        return 1;
    }
}

// Splits the gadget id into an action and a colour by finding its range and subtracting the
// range's base, so kColourRemove + 5 removes mark 5 from the current frame.
void cPanelImageMark::Activate(int32_t gadget, int32_t modifiers) {
    cMultiProject* clip = ClipOf(mDocument);
    cLayer* layer = clip != nullptr ? clip->mCurrentLayer : nullptr;
    if (clip == nullptr)
        return;
    const int32_t frame = clip->mCurrentFrame;
    auto go = [&](bool next, uint32_t wanted) {
        int32_t found = 0;
        // The found frame is used only on a hit; without one the current frame and the selection
        // stay as they are.
        const bool hit = next ? clip->FindNextImageMark(layer, wanted, found)
                              : clip->FindPreviousImageMark(layer, wanted, found);
        // A modifier extends the image selection to the frame instead of replacing it.
        if (hit)
            GoToFrame(nullptr, found, modifiers != 0 ? kSelectRange : kSelectPlain, true);
    };
    if (gadget == nIM::kAnyRemove) {
        clip->RemoveImageMark(layer, frame, kAnyImageMark);
    } else if (gadget >= nIM::kColourAdd && gadget < nIM::kColourAdd + 1000) {
        clip->SetImageMark(layer, frame, uint32_t(gadget - nIM::kColourAdd));
    } else if (gadget >= nIM::kColourRemove && gadget < nIM::kColourRemove + 1000) {
        clip->RemoveImageMark(layer, frame, uint32_t(gadget - nIM::kColourRemove));
    } else if (gadget == nIM::kAnyPrevious || (gadget >= nIM::kColourPrevious && gadget < nIM::kColourPrevious + 1000)) {
        go(false, gadget == nIM::kAnyPrevious ? kAnyImageMark : uint32_t(gadget - nIM::kColourPrevious));
    } else if (gadget == nIM::kAnyNext || (gadget >= nIM::kColourNext && gadget < nIM::kColourNext + 1000)) {
        go(true, gadget == nIM::kAnyNext ? kAnyImageMark : uint32_t(gadget - nIM::kColourNext));
    } else if (gadget == nIM::kLoopY || gadget == nIM::kLoopX) {
        if (clip->mColorGroups == nullptr)
            return;
        // The setting itself is flipped, not read from the toggle gadget; Refresh then sets both
        // toggles from the settings.
        if (gadget == nIM::kLoopY)
            SetImageMarkLoopY(!GetImageMarkLoopY());
        else
            SetImageMarkLoopX(!GetImageMarkLoopX());
        Refresh();
    } else if (gadget == nIM::kUsedColours) {
        if (clip->mColorGroups == nullptr)
            return;
        // Gathers the marks of every layer, with the last frame included. Unmarked images put 0 in
        // the set, which does no harm because the loop below asks only for 1 to 12.
        std::set<uint32_t> used;
        for (const cLayer* each = clip->FirstLayer(); each != nullptr; each = static_cast<const cLayer*>(each->next))
            for (int32_t f = each->mFirstFrame; f <= each->mLastFrame; ++f)
                used.insert(each->GetImageMark(f));
        // Every colour is written, not only the used ones: if just marks 2 and 5 occur, rows 2 and
        // 5 are shown and the other ten are hidden.
        for (int32_t g = 1; g <= 12; ++g)
            clip->mColorGroups->SetImageMarkDisplayed(g, used.count(uint32_t(g)) != 0);
        Build();
    }
}

// Lays the whole panel out again, needed whenever the set of rows changes. Without a window, a
// clip or its colour groups it returns before touching anything, so the former gadgets stay.
void cPanelImageMark::Build() {
    cMultiProject* clip = ClipOf(mDocument);
    if (mWindow == nullptr || clip == nullptr || clip->mColorGroups == nullptr)
        return;
    const cLayerColorGroups& groups = *clip->mColorGroups;
    // Paired with EndUpdate below, so a return must not be added in between.
    cAIRequester::BeginUpdate(mWindow);
    // The old gadgets go first, because the same ids are added again below and a colour hidden
    // since the last Build must lose its row.
    mWindow->RemoveGadgetRange(10, 10102);
    const cIntRect area = mWindow->GetRect(3);
    const int32_t left = area.x;
    const int32_t right = area.x + area.width;
    int32_t y = area.y;
    // The field of a row runs from the left edge to the place left of its last button or gap.
    auto field = [&](int32_t id, int32_t places, const cWString& label, uint32_t help) {
        // With left at 4, right at 187 and 4 places, end is 107 and the field is 107 - 4 - 3 = 100
        // wide. The lower bound of 1 keeps the width positive when the area is too narrow.
        const int32_t end = right - places * kPitch;
        mWindow->AddValueField(id, Box(left, y, std::max(end - left - (kPitch - kButton), 1), kButton), label);
        mWindow->SetGadgetHelp(id, Text(help), cWString());
    };
    AddIconButton(mWindow, nIM::kAnyNext, ButtonAt(right, y, 0), u"ImageMarkNext.dip", kHelpAnyNext);
    AddIconButton(mWindow, nIM::kAnyPrevious, ButtonAt(right, y, 1), u"ImageMarkPrevious.dip", kHelpAnyPrevious);
    AddIconButton(mWindow, nIM::kAnyRemove, ButtonAt(right, y, 2), u"ImageMarkRemove.dip", kHelpAnyPrevious);
    // This row has only three buttons, but its field leaves four places free like the colour rows,
    // so that the fields line up.
    field(nIM::kAnyField, 4, Text(kTextAnyMark), kHelpMarkMenu);
    y += kButton + kSeparator;
    mWindow->AddSeparator(nIM::kFirstSeparator, 0, Box(left, y, area.width, kSeparator), cWString());
    // Twice the separator's height: 2 for the line itself and 2 for the gap under it.
    y += kSeparator * 2;
    int32_t rows = 0;
    for (int32_t g = 1; g <= 12; ++g) {
        // A hidden colour takes no space, since y and rows advance only for displayed ones; a
        // row's position therefore does not tell its colour number.
        if (!groups.IsImageMarkDisplayed(g))
            continue;
        AddIconButton(mWindow, nIM::kColourNext + g, ButtonAt(right, y, 0), u"ImageMarkNext.dip", kHelpNext);
        AddIconButton(mWindow, nIM::kColourPrevious + g, ButtonAt(right, y, 1), u"ImageMarkPrevious.dip",
                      kHelpPrevious);
        AddIconButton(mWindow, nIM::kColourRemove + g, ButtonAt(right, y, 2), u"ImageMarkRemove.dip", kHelpRemove);
        AddIconButton(mWindow, nIM::kColourAdd + g, ButtonAt(right, y, 3), u"ImageMarkAdd.dip", kHelpAdd);
        field(nIM::kColourField + g, 4, cWString::Format(u"%d: ", g) + groups.GetName(g), kHelpMarkMenu);
        y += kRowPitch;
        // Counted for the window height set at the end: three displayed colours give 53 + 19 * 3 =
        // 110.
        ++rows;
    }
    mWindow->AddSeparator(nIM::kSecondSeparator, 0, Box(left, y, area.width, kSeparator), cWString());
    y += kSeparator * 2;
    mWindow->AddToggleGadget(nIM::kLoopX, ButtonAt(right, y, 0), cWString(), GetImageMarkLoopX());
    SetIcon(mWindow, nIM::kLoopX, u"ImageMarkLoopX.dip", true);
    mWindow->SetGadgetHighlight(nIM::kLoopX, true);
    mWindow->SetGadgetHelp(nIM::kLoopX, Text(kHelpLoopX), cWString());
    mWindow->AddToggleGadget(nIM::kLoopY, ButtonAt(right, y, 1), cWString(), GetImageMarkLoopY());
    SetIcon(mWindow, nIM::kLoopY, u"ImageMarkLoopY.dip", true);
    mWindow->SetGadgetHighlight(nIM::kLoopY, true);
    mWindow->SetGadgetHelp(nIM::kLoopY, Text(kHelpLoopY), cWString());
    // Place 2 stays empty, which sets this button apart from the two loop toggles.
    mWindow->AddButton(nIM::kUsedColours, ButtonAt(right, y, 3), cWString(), 0);
    SetIcon(mWindow, nIM::kUsedColours, u"ImageMarkDisplayUsedColor.dip", true);
    field(nIM::kColourMenuField, 4, Text(kTextColours), kHelpColourMenu);
    // The rows were added with enabled icons and no colour; this gives them the state of the
    // current frame before the update ends.
    Refresh();
    cAIRequester::EndUpdate(mWindow);
    // The height follows the number of colour rows (SetSize scales by the interface scale).
    mWindow->SetSize(kWindowWidth, kEmptyHeight + kRowPitch * rows);
    mWindow->Redraw();
}

// Brings the existing gadgets in line with the current frame, layer and settings without adding or
// removing any. It also needs a current layer; without one the gadgets keep their last state.
void cPanelImageMark::Refresh() {
    cMultiProject* clip = ClipOf(mDocument);
    const cLayer* layer = clip != nullptr ? clip->mCurrentLayer : nullptr;
    if (mWindow == nullptr || clip == nullptr || clip->mColorGroups == nullptr || layer == nullptr)
        return;
    const cLayerColorGroups& groups = *clip->mColorGroups;
    const int32_t frame = clip->mCurrentFrame;
    // Both ends belong to the layer: for frames 10 to 20, frame 20 is inside and 21 is not.
    // Outside, the mark counts as 0 and the add and remove icons are all greyed.
    const bool inside = frame >= layer->mFirstFrame && frame <= layer->mLastFrame;
    const uint32_t mark = inside ? layer->GetImageMark(frame) : 0;
    SetIcon(mWindow, nIM::kAnyRemove, u"ImageMarkRemove.dip", inside && mark != 0);
    cAIRequester::SelectGadget(mWindow, nIM::kLoopY, GetImageMarkLoopY());
    cAIRequester::SelectGadget(mWindow, nIM::kLoopX, GetImageMarkLoopX());
    for (int32_t g = 1; g <= 12; ++g) {
        // The display flags may have changed since the last Build, so a displayed colour can still
        // be without a row; the gadget test skips it until Build makes one.
        if (!groups.IsImageMarkDisplayed(g) || !mWindow->HasGadget(nIM::kColourField + g))
            continue;
        // The label is written again because a group's name can change while its row stays.
        mWindow->SetGadgetLabelAlign(nIM::kColourField + g, 1, cWString::Format(u"%d: ", g) + groups.GetName(g));
        mWindow->SetGadgetColor(nIM::kColourField + g, groups.GetColor(g), 0);
        // An image has a single mark value, so at most one row offers removal: on an image with
        // mark 3, row 3 enables remove and the other rows enable add.
        const bool has = inside && mark == uint32_t(g);
        SetIcon(mWindow, nIM::kColourAdd + g, u"ImageMarkAdd.dip", inside && !has);
        SetIcon(mWindow, nIM::kColourRemove + g, u"ImageMarkRemove.dip", inside && has);
    }
}

void cPanelImageMark::ShowMarkMenu(uint32_t wanted) {
    cMultiProject* clip = ClipOf(mDocument);
    if (clip == nullptr || mWindow == nullptr)
        return;
    cAIMenu menu;
    menu.AddItem(Text(kTextColourGroups), 5, 0, nullptr, nullptr);
    menu.AddSeparator();
    // Setting marks needs one definite colour, so the menu for any mark offers only the clearing
    // commands besides the colour groups.
    if (wanted != kAnyImageMark) {
        menu.AddItem(Text(kTextMarkEmpty), 10, 0, nullptr, nullptr);
        menu.AddItem(Text(kTextMarkAll), 11, 0, nullptr, nullptr);
        menu.AddItem(Text(kTextMarkUnmarked), 12, 0, nullptr, nullptr);
        menu.AddSeparator();
    }
    menu.AddItem(Text(kTextClearLayer), 110, 0, nullptr, nullptr);
    menu.AddItem(Text(kTextClearAll), 120, 0, nullptr, nullptr);
    // The id of the field that was pressed is worked out again from the colour, so that the menu
    // opens below that field.
    const int32_t gadget = wanted == kAnyImageMark ? nIM::kAnyField : nIM::kColourField + int32_t(wanted);
    const int32_t chosen = cAIMenu::PopupAtGadget(&menu, -1, kMenuBelow, mWindow, gadget);
    // Read after the menu has closed, so the command works on the layer that is current when the
    // choice is made.
    cLayer* layer = clip->mCurrentLayer;
    switch (chosen) {
    case 5:
        if (clip->mColorGroups != nullptr && gOpenColorGroups != nullptr) {
            gOpenColorGroups(*clip->mColorGroups);
            // Reads the names and colours of the groups again; the rows themselves stay as Build
            // left them.
            Refresh();
        }
        break;
    case 10:
        clip->MarkEmptyImages(layer, wanted);
        break;
    case 11:
        clip->MarkAllImages(layer, wanted);
        break;
    case 12:
        clip->MarkUnmarkedImages(layer, wanted);
        break;
    case 110:
        clip->ClearLayerImageMarks(layer, wanted);
        break;
    case 120:
        clip->ClearAllImageMarks(wanted);
        break;
    default:
        break;
    }
}

// Each colour is a check box that starts from its display flag. The result is handled in three
// ways: a menu left without a choice, one chosen colour, or one of the two entries for all
// colours.
void cPanelImageMark::ShowColorMenu() {
    cMultiProject* clip = ClipOf(mDocument);
    if (clip == nullptr || clip->mColorGroups == nullptr || mWindow == nullptr)
        return;
    cLayerColorGroups& groups = *clip->mColorGroups;
    cAIMenu menu;
    for (int32_t g = 1; g <= 12; ++g) {
        const bool shown = groups.IsImageMarkDisplayed(g);
        menu.AddItemEx(groups.GetName(g), g, shown ? kMenuItemMarked | kMenuItemCheckBox : kMenuItemCheckBox, nullptr,
                       nullptr, int32_t(groups.GetColor(g)));
    }
    menu.AddSeparator();
    menu.AddItem(Text(kTextShowAll), 10000, 0, nullptr, nullptr);
    menu.AddItem(Text(kTextShowNone), 10010, 0, nullptr, nullptr);
    const int32_t chosen = cAIMenu::PopupAtGadget(&menu, -1, kMenuBelow, mWindow, nIM::kColourMenuField);
    cValueArray<int32_t> ids;
    cValueArray<uint8_t> states;
    menu.CollectItems(&ids, &states);
    // A negative result names no entry, but the check boxes still count: with boxes 2 and 5 set,
    // colours 2 and 5 are displayed and the others hidden. The id test in the loop passes over the
    // entries that are not colours.
    if (chosen < 0 && ids.Count() > 0) {
        for (int32_t i = 0; i < ids.Count() && i < states.Count(); ++i)
            if (ids[i] >= 1 && ids[i] <= 12)
                groups.SetImageMarkDisplayed(ids[i], states[i] != 0);
    } else if (chosen >= 1 && chosen <= 12) {
        // Here only the chosen colour's flag is flipped; the collected states are not used.
        groups.ToggleImageMarkDisplayed(chosen);
    } else if (chosen == 10000 || chosen == 10010) {
        // The comparison doubles as the new flag: true for 10000, which shows all, and false for
        // 10010, which shows none.
        for (int32_t g = 1; g <= 12; ++g)
            groups.SetImageMarkDisplayed(g, chosen == 10000);
    } else {
        // No flag has changed, so the panel need not be built again.
        return;
    }
    Build();
}

cPanelImageMark* GetImageMarkPanel() {
    return gMarkPanel;
}

namespace {

bool ReadOption(const char16_t* key, bool current) {
    // The current setting is passed along as "1" or "0" for the case that the key is missing, so a
    // missing key leaves the setting as it is. Any number other than 0 reads as true.
    return GetConfigString(cWString(kMarkSection), cWString(key), cWString::Format(u"%d", current ? 1 : 0)).ToInt() != 0;
}

// A new panel on the current document, its window opened.
void MakeAndOpen() {
    // Both callers come here only when there is no panel or its window is gone, so this removes at
    // most a panel without a window.
    delete gMarkPanel;
    gMarkPanel = new cPanelImageMark(GetCurrentStoryboard());
    // Creating the window can fail, which leaves a panel that cannot be opened.
    if (gMarkPanel->GetWindow() != nullptr)
        gMarkPanel->GetWindow()->Open();
}

} // namespace

void LoadImageMarkSettings() {
    // The panel is made here without being opened, and one that already exists is kept.
    if (gMarkPanel == nullptr)
        gMarkPanel = new cPanelImageMark(GetCurrentStoryboard());
    if (ReadOption(u"LoopY", GetImageMarkLoopY()))
        SetImageMarkLoopY(true);
    if (ReadOption(u"LoopX", GetImageMarkLoopX()))
        SetImageMarkLoopX(true);
}

// Besides storing the two loop settings this deletes the window, so a call also ends the display
// of the panel. The panel object stays, and the next request to open replaces it.
void SaveImageMarkSettings() {
    if (gMarkPanel != nullptr && gMarkPanel->GetWindow() != nullptr) {
        cAIRequester::Delete(gMarkPanel->GetWindow());
        // Drops the pointer to the window just deleted, so that later calls do not use it.
        gMarkPanel->ForgetWindow();
    }
    SetConfigString(cWString(kMarkSection), cWString(u"LoopY"), cWString(GetImageMarkLoopY() ? u"1" : u"0"));
    SetConfigString(cWString(kMarkSection), cWString(u"LoopX"), cWString(GetImageMarkLoopX() ? u"1" : u"0"));
}

// Returns 0 when an existing window was shown or raised, and 1 when a new panel had to be made.
int32_t OpenImageMarkPanel() {
    if (gMarkPanel != nullptr && gMarkPanel->GetWindow() != nullptr) {
        cAIRequester* window = gMarkPanel->GetWindow();
        if (window->mOpen)
            window->ShowOrRaise();
        else
            window->OpenOrShowBin();
        return 0;
    }
    MakeAndOpen();
    return 1;
}

// The window is kept for reopening, and the result is 1 even when there was nothing to close.
int32_t CloseImageMarkPanel() {
    if (gMarkPanel != nullptr && gMarkPanel->GetWindow() != nullptr)
        gMarkPanel->GetWindow()->Close();
    return 1;
}

void ToggleImageMarkPanel() {
    if (gMarkPanel != nullptr && gMarkPanel->GetWindow() != nullptr) {
        cAIRequester* window = gMarkPanel->GetWindow();
        // A window that exists but is closed is opened again as it is; a new panel is made only
        // when there is no window.
        if (window->mOpen)
            window->Close();
        else
            window->OpenOrShowBin();
        return;
    }
    MakeAndOpen();
}

bool IsImageMarkPanelOpen() {
    return gMarkPanel != nullptr && gMarkPanel->GetWindow() != nullptr && gMarkPanel->GetWindow()->mOpen;
}

// Cheap to call often: it only sets the flag, so several calls before the next idle event lead to
// a single Refresh.
void InvalidateImageMarkPanel() {
    if (gMarkPanel != nullptr)
        gMarkPanel->SetRefreshPending();
}
