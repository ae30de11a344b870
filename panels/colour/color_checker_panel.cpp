/*
 * Shows and edits the shared colour checker settings in a child window that is laid out entirely
 * from code. Build discards the gadgets and makes them again, while Refresh only writes current
 * values into existing ones, and Build ends by calling it. Window events arrive through
 * CcPanelCallback in HandleEvent, events of the colour list in ColorCheckerListEvent; both change
 * the settings through their setters and then ask for a new check. The two menus offer the colours
 * found in the current frame and the stored presets. One global pointer holds the panel, which can
 * outlive its window, so the functions at the end test both.
 */
#include "panels/colour/color_checker_panel.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "config/config_access.h"
#include "document/frame_composition.h"
#include "document/multi_project.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/geometry.h"
#include "foundation/user_interaction.h"
#include "gui/file_browser.h"
#include "gui/interface_scale.h"
#include "gui/layout_rect.h"
#include "gui/menu.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "gui/scroller.h"
#include "image/rgba_block.h"
#include "panels/colour/color_checker.h"
#include "panels/internal/panel_window.h"

namespace {

namespace nCC = nColorCheckerPanel;

constexpr uint32_t kCcTextTitle = 11073000;
constexpr uint32_t kCcTextOff = 11073001;
constexpr uint32_t kCcTextOn = 11073002;
constexpr uint32_t kCcTextColours = 11073003;
constexpr uint32_t kCcTextAddFrequent = 11073004;
constexpr uint32_t kCcTextOtherColours = 11073005;
constexpr uint32_t kCcTextColourLabel = 11073006;
constexpr uint32_t kCcTextExpand = 11073007;
constexpr uint32_t kCcHelpExpand = 11073008;
constexpr uint32_t kCcTextRange = 11073020;
constexpr uint32_t kCcHelpRange = 11073021;
constexpr uint32_t kCcTextShowHoles = 11073022;
constexpr uint32_t kCcHelpShowHoles = 11073023;
constexpr uint32_t kCcTextHoleSize = 11073024;
constexpr uint32_t kCcHelpHoleSize = 11073025;
constexpr uint32_t kCcTextHoleAlpha = 11073026;
constexpr uint32_t kCcHelpHoleAlpha = 11073027;
constexpr uint32_t kCcTextPresets = 11073028;
constexpr uint32_t kCcHelpPresets = 11073029;
constexpr uint32_t kCcTextStorePreset = 11073030;
constexpr uint32_t kCcTextRemovePreset = 11073031;
constexpr uint32_t kCcTextLoadFile = 11073032;
constexpr uint32_t kCcTextSaveFile = 11073033;
constexpr uint32_t kCcTextRemoveQuestion = 11073034;
constexpr uint32_t kCcTextPresetName = 11073035;

constexpr uint32_t kCcEventRelayout = 123;
constexpr uint32_t kCcEventIdle = 211;
constexpr uint32_t kCcEventSizeLimits = 107;
constexpr uint32_t kCcEventWheel = 260;

constexpr int32_t kCcRow = 17;
// The row height plus a gap of 2.
constexpr int32_t kCcPitch = 19;
constexpr int32_t kCcDrag = 21;
constexpr int32_t kCcScrollerWidth = 17;

const char16_t kCcLayoutPrefix[] = u"PanelColorChecker-";
// Preset files use this section, while the program's own configuration keeps its presets in
// "ColorCheckerPresets", with a final s. The same word also serves below as the key of the
// remembered folder in "Main".
const char16_t kCcPresetFileSection[] = u"ColorCheckerPreset";

cPanelColorChecker* gCcCheckerPanel = nullptr;
// When set, this function picks the menu entry in place of the popup; see SetMenuChooser.
int32_t (*gCcChooser)(void* menu, cAIRequester* window, int32_t gadget) = nullptr;

// Gives back the id of the chosen entry. The callers compare it with the ids they handed out and
// treat any other value as no choice.
int32_t CcChoose(cAIMenu& menu, cAIRequester* window, int32_t gadget) {
    if (gCcChooser != nullptr)
        return gCcChooser(&menu, window, gadget);
    return cAIMenu::PopupAtGadget(&menu, -1, kMenuBelow, window, gadget);
}

// Sizes are at least 1, because in a narrow window expressions such as half - 3 can drop to zero
// or below.
cIntRect CcBox(int32_t x, int32_t y, int32_t width, int32_t height) {
    return cIntRect{false, x, y, std::max(width, 1), std::max(height, 1)};
}

cWString CcColourLabel(uint32_t colour) {
    // Three digits per channel, red first, so labels line up: 0xFF05800A reads "005 128 010".
    // Alpha is not shown.
    return Text(kCcTextColourLabel) + cWString::Format(u" %03d %03d %03d", int32_t(colour >> 16 & 0xff),
                                                       int32_t(colour >> 8 & 0xff), int32_t(colour & 0xff));
}

int64_t CcPanelCallback(cAIRequester* window, uint32_t code, void* data) {
    // The user data is null before the constructor sets it and after the destructor clears it;
    // events in those spans are answered with 1 and reach no panel.
    auto* panel = static_cast<cPanelColorChecker*>(cAIRequester::GetUserData(window));
    return panel != nullptr ? panel->HandleEvent(window, code, data) : 1;
}

// The list window of the panel's area gadget is a child of the toolkit's; its height in units.
int32_t CcListHeight() {
    const int32_t count = int32_t(GetColorCheckerSettings().GetExcludeColors().size());
    // The last row has no gap below it: 3 colours take 3 * 19 - 2 = 55 units.
    return count > 0 ? count * kCcPitch - 2 : 0;
}

cFilePath CcPresetFolder() {
    return cFilePath(GetConfigString(cWString(u"Main"), cWString(u"ColorCheckerPreset"), cWString()));
}

// Only the parent folder of the chosen file is kept, as the starting folder for the next load or
// save.
void CcStorePresetFolder(const cWString& chosen) {
    cFilePath path(chosen);
    SetConfigString(cWString(u"Main"), cWString(u"ColorCheckerPreset"), path.GetParent().GetText());
}

} // namespace

namespace nColorCheckerPanel {
void SetMenuChooser(int32_t (*choose)(void* menu, cAIRequester* window, int32_t gadget)) {
    // Passing null brings the ordinary popup menu back.
    gCcChooser = choose;
}
} // namespace nColorCheckerPanel

cPanelColorChecker::cPanelColorChecker() {
    mWindow = CreateChildRequesterAt(150, 150, 191, 239, 0x900040, Text(kCcTextTitle), CcPanelCallback);
    // Without a window the panel object still exists but does nothing; OpenColorCheckerPanel
    // replaces such a panel at its next call.
    if (mWindow == nullptr)
        return;
    // Set before Build, so that events raised while the gadgets are made already find the panel.
    cAIRequester::SetUserData(mWindow, this);
    Build();
}

cPanelColorChecker::~cPanelColorChecker() {
    if (mWindow != nullptr) {
        // Cleared first, so that events sent while the window is being deleted do not call into an
        // object under destruction.
        cAIRequester::SetUserData(mWindow, nullptr);
        cAIRequester::Delete(mWindow);
    }
}

// Lays out the whole window from its present size and the settings. It runs after a relayout,
// after scrolling and after changes to the colour list, because the list rows are gadgets whose
// number and places depend on these.
void cPanelColorChecker::Build() {
    if (mWindow == nullptr)
        return;
    cColorCheckerSettings& s = GetColorCheckerSettings();
    cAIRequester::BeginUpdate(mWindow);
    cAIRequester::RemoveAllGadgets(mWindow);
    // Dropped together with the old gadgets; it stays null if the new area cannot be made, and the
    // code below and Refresh test for that.
    mList = nullptr;
    const cIntRect r = mWindow->GetRect(3);
    const int32_t left = r.x;
    const int32_t width = r.width;
    const int32_t half = width / 2;
    const int32_t bottom = r.y + r.height;
    int32_t y = r.y;
    // A row of label, entry and drag gadget.
    auto valueRow = [&](int32_t label, int32_t entry, int32_t drag, uint32_t text, uint32_t help, int32_t top) {
        // With width 185, half is 92: the label takes 89, the entry runs from 92 to 162 and the
        // drag gadget from 164 to 185, which leaves a gap of 2 between them. The entries start
        // empty and get their numbers from Refresh.
        mWindow->AddTextAligned(label, CcBox(left, top, half - 3, kCcRow), Text(text), kAlignRight);
        mWindow->AddStringGadget(entry, CcBox(left + half, top, width - half - kCcDrag - 2, kCcRow), cWString());
        mWindow->AddGadgetKind14(drag, CcBox(left + width - kCcDrag, top, kCcDrag, kCcRow), cWString());
        for (int32_t id : {label, entry, drag})
            mWindow->SetGadgetHelp(id, Text(help), cWString());
    };
    mWindow->AddValueField(nCC::kPresetsMenu, CcBox(left, y, width, kCcRow), Text(kCcTextPresets));
    mWindow->SetGadgetHelp(nCC::kPresetsMenu, Text(kCcHelpPresets), cWString());
    y += kCcPitch;
    mWindow->AddStatButton(nCC::kOnOff, CcBox(left, y, width, kCcRow), Text(kCcTextOff));
    y += kCcPitch;
    // The labels carry plain numbers as ids (15, 18, 20, 23, 26, and 28 for the separator), which
    // must stay apart from the named gadget ids.
    mWindow->AddTextAligned(20, CcBox(left, y, half - 3, kCcRow), Text(kCcTextShowHoles), kAlignRight);
    mWindow->AddToggleGadget(nCC::kShowHoles, CcBox(left + half, y, kCcRow, kCcRow), cWString(), s.GetShowHoles());
    mWindow->SetGadgetHelp(20, Text(kCcHelpShowHoles), cWString());
    mWindow->SetGadgetHelp(nCC::kShowHoles, Text(kCcHelpShowHoles), cWString());
    y += kCcPitch;
    valueRow(23, nCC::kHoleSizeEntry, nCC::kHoleSizeDrag, kCcTextHoleSize, kCcHelpHoleSize, y);
    y += kCcPitch;
    valueRow(26, nCC::kHoleAlphaEntry, nCC::kHoleAlphaDrag, kCcTextHoleAlpha, kCcHelpHoleAlpha, y);
    y += kCcPitch;
    mWindow->AddSeparator(28, 0, CcBox(left, y, width, 2), cWString());
    y += 4;
    mWindow->AddValueField(nCC::kColoursMenu, CcBox(left, y, width, kCcRow), Text(kCcTextColours));
    y += kCcPitch;
    // The last two rows hang from the bottom edge and the list takes what lies between. In an area
    // 239 high starting at 0, the list starts at 118, the range row at 222 and the expand row at
    // 203, so the list gets 203 - 2 - 118 = 83.
    const int32_t rangeTop = bottom - kCcRow;
    const int32_t expandTop = rangeTop - kCcPitch;
    const int32_t listHeight = std::max(expandTop - 2 - y, 1);
    mList = mWindow->AddAreaWithCallbacks(nCC::kList, CcBox(left, y, width - kCcScrollerWidth, listHeight),
                                          ColorCheckerListEvent, this);
    // The total is at least the visible height, so a short list leaves nothing to scroll. The
    // position passed here is not clamped yet; Refresh sends the clamped one at the end.
    mWindow->AddScroller(nCC::kScroller, CcBox(left + width - kCcScrollerWidth, y, kCcScrollerWidth, listHeight), true,
                         std::max(CcListHeight(), listHeight), listHeight, mScroll);
    valueRow(15, nCC::kExpandEntry, nCC::kExpandDrag, kCcTextExpand, kCcHelpExpand, expandTop);
    valueRow(18, nCC::kRangeEntry, nCC::kRangeDrag, kCcTextRange, kCcHelpRange, rangeTop);
    // The list: one row per allowed colour, scrolled.
    mScroll = std::clamp(mScroll, 0, std::max(0, CcListHeight() - listHeight));
    if (mList != nullptr) {
        // The list is a window of its own, so its rows are cleared separately.
        cAIRequester::RemoveAllGadgets(mList);
        const cIntRect inner = mList->GetRect(3);
        const std::vector<uint32_t>& colours = s.GetExcludeColors();
        for (int32_t j = 0; j < int32_t(colours.size()); ++j) {
            // Each row gets a gadget, also those scrolled out of sight: at scroll 24, row 2 lies
            // at 38 - 24 = 14 and row 0 at -24.
            const int32_t top = inner.y + j * kCcPitch - mScroll;
            // The colour's index is carried in the gadget id, from which ColorCheckerListEvent
            // takes it back; the ids of the rows below work the same way.
            mList->AddText(nCC::kRemoveColour + j, CcBox(inner.x, top, kCcRow, kCcRow), cWString());
            if (cRGBABlock* icon = LoadIconCopy(cWString(u"SystemClose.dip")))
                cAIRequester::SetGadgetImage(mList, nCC::kRemoveColour + j, icon, 0);
            mList->AddText(nCC::kColourRow + j, CcBox(inner.x + kCcRow + 3, top, inner.width - kCcRow - 3, kCcRow),
                           CcColourLabel(colours[size_t(j)]));
            // Alpha is forced to opaque, since a stored colour may carry any alpha byte.
            mList->SetGadgetColor(nCC::kColourRow + j, colours[size_t(j)] | 0xFF000000u, 0);
        }
    }
    Refresh();
    cAIRequester::EndUpdate(mWindow);
    mWindow->Redraw();
}

// Brings the gadgets in line with the settings without making them anew. It moves the scroller but
// not the list rows, so a change to the colours needs Build.
void cPanelColorChecker::Refresh() {
    if (mWindow == nullptr)
        return;
    const cColorCheckerSettings& s = GetColorCheckerSettings();
    const bool on = IsColorCheckerActive();
    cAIRequester::SelectGadget(mWindow, nCC::kOnOff, on);
    mWindow->SetGadgetTextIfChanged(nCC::kOnOff, Text(on ? kCcTextOn : kCcTextOff));
    mWindow->RedrawGadget(nCC::kOnOff);
    const int32_t visible = mList != nullptr ? mList->GetRect(3).height : 0;
    // Removing colours or enlarging the window can leave the old position past the end. With 55
    // units of rows and 40 visible, the position is held to 0..15; when everything fits, it is 0.
    mScroll = std::clamp(mScroll, 0, std::max(0, CcListHeight() - visible));
    mWindow->SetScrollerPositions(nCC::kScroller, 0, mScroll);
    // The entries show the values after clamping, so a typed range of 300 turns into 255 in the
    // field.
    cAIRequester::SetStringGadgetText(mWindow, nCC::kExpandEntry, Integer(s.GetExpand()));
    cAIRequester::SetStringGadgetText(mWindow, nCC::kRangeEntry, Integer(s.GetRange()));
    cAIRequester::SetStringGadgetText(mWindow, nCC::kHoleSizeEntry, Integer(s.GetHoleMaxSize()));
    cAIRequester::SetStringGadgetText(mWindow, nCC::kHoleAlphaEntry, Integer(s.GetHoleMaxAlpha()));
    cAIRequester::SelectGadget(mWindow, nCC::kShowHoles, s.GetShowHoles());
}

int64_t cPanelColorChecker::HandleEvent(cAIRequester* window, uint32_t code, void* data) {
    cColorCheckerSettings& s = GetColorCheckerSettings();
    // The cast is made for every code, but the pointer is read only in the cases where the data is
    // a pointer event; the others cast the data to their own type.
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    switch (code) {
    case kEventDeleted:
        // The window is already going away, so both pointers are dropped; otherwise the destructor
        // would delete it a second time.
        mWindow = nullptr;
        mList = nullptr;
        return 1;
    case kEventCloseAsked:
        // The window is closed, not deleted, so the panel and its scroll position are still there
        // when it is opened again.
        window->Close();
        return 0;
    case kEventBounds:
        if (const auto* rect = static_cast<const cAILayoutRect*>(data))
            window->SetBounds(rect->x, rect->y, rect->width, rect->height);
        return 1;
    case kCcEventSizeLimits:
        if (auto* rect = static_cast<cAILayoutRect*>(data)) {
            // Raises a smaller size to the minimum and leaves larger ones alone. The limits are
            // scaled with the interface.
            rect->width = std::max(rect->width, UiScale(191));
            rect->height = std::max(rect->height, UiScale(182));
        }
        return 1;
    case kCcEventRelayout:
        // The layout depends on the window's size, so a relayout makes all gadgets again.
        Build();
        return 1;
    case kEventOpened:
        window->SetSizingFlags(1);
        return 1;
    case kEventClosed:
        window->SetSizingFlags(0);
        return 1;
    case kLayoutSaveEvent:
        if (const auto* layout = static_cast<const cAILayoutEvent*>(data); layout != nullptr && layout->file)
            window->SaveLayout(*layout->file, layout->section, cWString(kCcLayoutPrefix));
        return 1;
    case kLayoutLoadEvent:
        if (const auto* layout = static_cast<const cAILayoutEvent*>(data); layout != nullptr && layout->file)
            window->LoadLayout(*layout->file, layout->section, cWString(kCcLayoutPrefix), false, 0);
        return 1;
    case kEventPressed:
        if (pointer == nullptr)
            return 1;
        if (pointer->gadget == nCC::kOnOff) {
            ToggleColorChecker();
            // The toggle also sets the settings' Changed flag through the shape's callbacks; this
            // call updates the button at once, without waiting for the idle event.
            Refresh();
        } else if (pointer->gadget == nCC::kColoursMenu) {
            ShowColoursMenu();
        } else if (pointer->gadget == nCC::kPresetsMenu) {
            ShowPresetsMenu();
        }
        return 1;
    case kEventReleased: {
        if (pointer == nullptr)
            return 1;
        const int32_t g = pointer->gadget;
        // Read for any gadget, but used only in the four entry cases; the setters clamp whatever
        // number comes out.
        const int32_t typed = cAIRequester::GetGadgetText(window, g).ToInt();
        if (g == nCC::kExpandEntry)
            s.SetExpand(typed);
        else if (g == nCC::kRangeEntry)
            s.SetRange(typed);
        else if (g == nCC::kHoleSizeEntry)
            s.SetHoleMaxSize(typed);
        else if (g == nCC::kHoleAlphaEntry)
            s.SetHoleMaxAlpha(typed);
        else if (g == nCC::kShowHoles)
            s.SetShowHoles(!s.GetShowHoles());
        else if (g != nCC::kExpandDrag && g != nCC::kRangeDrag && g != nCC::kHoleSizeDrag && g != nCC::kHoleAlphaDrag)
            return 1;
        // Reached by the entries, the holes toggle and the four drag gadgets. Releasing a drag
        // gadget changes no value here, but it starts the check for the values set during the
        // drag.
        Refresh();
        RefreshColorCheckerView();
        return 1;
    }
    case kCcEventIdle:
        // Changed is how other code, such as a preset being applied or the view being switched,
        // asks for a rebuild. While the window is closed the flag stays set and is served once it
        // is open.
        if (window->mOpen && s.GetChanged()) {
            Build();
            s.SetChanged(false);
        }
        return 1;
    case kEventDragStep:
        // The steps add to the current value and the setters hold the limits: a range of 250 moved
        // by 10 stops at 255.
        if (pointer == nullptr)
            return 1;
        if (pointer->gadget == nCC::kExpandDrag)
            s.SetExpand(s.GetExpand() + pointer->value);
        else if (pointer->gadget == nCC::kRangeDrag)
            s.SetRange(s.GetRange() + pointer->value);
        else if (pointer->gadget == nCC::kHoleSizeDrag)
            s.SetHoleMaxSize(s.GetHoleMaxSize() + pointer->value);
        else if (pointer->gadget == nCC::kHoleAlphaDrag)
            s.SetHoleMaxAlpha(s.GetHoleMaxAlpha() + pointer->value);
        // Only the numbers follow the drag; the check over the whole frame waits for the release.
        Refresh();
        return 1;
    case kEventSliderMoving:
    case kEventSliderReleased:
        if (const auto* scroll = static_cast<const cAIScrollEvent*>(data);
            scroll != nullptr && scroll->gadget == nCC::kScroller) {
            // Build clamps the new position and places the rows by it.
            mScroll = scroll->unitsY;
            Build();
        }
        return 1;
    case kCcEventWheel:
        if (pointer != nullptr) {
            // 12 units per wheel step. Going past either end is corrected in Build: position 5 and
            // value 1 give -7, which becomes 0.
            mScroll -= 12 * pointer->value;
            Build();
        }
        return 42;
    default:
        return 1;
    }
}

// Counts each exact colour first and then thins the result so that similar shades appear once. The
// list is searched from the front for each pixel, so the time grows with the number of distinct
// colours as well as with the image size.
void CollectImageColors(const cRGBABlock& image, std::vector<cCollectedColor>& out) {
    std::vector<cCollectedColor> counted;
    for (int32_t y = 0; y < image.Height(); ++y) {
        const cRGBAPixel* row = image.Row(y);
        for (int32_t x = 0; x < image.Width(); ++x) {
            const cRGBAPixel p = row[x];
            // Skips nearly transparent pixels, which also keeps alpha 0 out of the divisions
            // below.
            if (p.a <= 24)
                continue;
            uint32_t b = p.b, g = p.g, r = p.r;
            if (p.a != 255) {
                b = b * 255 / p.a;
                g = g * 255 / p.a;
                r = r * 255 / p.a;
            }
            // The pixel's own alpha is left out, so the same colour at different coverage counts
            // as one.
            const uint32_t colour = 0xFF000000u | r << 16 | g << 8 | b;
            auto found = std::find_if(counted.begin(), counted.end(),
                                      [&](const cCollectedColor& c) { return c.color == colour; });
            if (found != counted.end())
                ++found->count;
            else
                counted.push_back({colour, 1, false});
        }
    }
    // The most frequent shade comes first and so becomes the one that stands for its neighbours in
    // the loop below. Colours with equal counts come in no fixed order.
    std::sort(counted.begin(), counted.end(),
              [](const cCollectedColor& a, const cCollectedColor& b) { return a.count > b.count; });
    // Near means that no channel differs by more than 5: 100 and 105 match, 100 and 106 do not.
    // Alpha is not compared.
    auto near = [](uint32_t a, uint32_t b) {
        for (int32_t shift = 0; shift < 24; shift += 8)
            if (std::abs(int32_t(a >> shift & 0xff) - int32_t(b >> shift & 0xff)) > 5)
                return false;
        return true;
    };
    out.clear();
    for (const cCollectedColor& c : counted) {
        // Compared with the kept colours only, not with dropped ones: of the greys 100, 105 and
        // 110, met in this order, 105 is dropped and 110 kept, as it is 10 away from 100.
        if (std::any_of(out.begin(), out.end(), [&](const cCollectedColor& kept) { return near(kept.color, c.color); }))
            continue;
        // The count is that of the exact colour, without the shades dropped in its favour; 26
        // pixels make it frequent, 25 do not.
        out.push_back({c.color, c.count, c.count > 25});
    }
}

void cPanelColorChecker::ShowColoursMenu() {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr || mWindow == nullptr)
        return;
    // The frame is composed into a block of its own, because the clip's display buffer holds the
    // black and white picture while the check view is on.
    cRGBABlock frame(clip->mWidth, clip->mHeight);
    if (!frame.HasPixels())
        return;
    ComposeProjectFrame(frame, clip, clip->mCurrentFrame, 0);
    std::vector<cCollectedColor> colours;
    CollectImageColors(frame, colours);
    cColorCheckerSettings& s = GetColorCheckerSettings();
    std::vector<uint32_t> frequent, other;
    for (const cCollectedColor& c : colours) {
        const std::vector<uint32_t>& allowed = s.GetExcludeColors();
        // Only exact matches are left out, with alpha compared as well; a shade close to an
        // allowed colour is still offered.
        if (std::find(allowed.begin(), allowed.end(), c.color) != allowed.end())
            continue;
        (c.frequent ? frequent : other).push_back(c.color);
    }
    // Owns the images whose plain pointers the menu entries receive. It is declared before the
    // menu and so destroyed after it, and growing the vector does not move the blocks.
    std::vector<std::unique_ptr<cRGBABlock>> swatches;
    auto swatch = [&](uint32_t colour) {
        const uint32_t word = colour | 0xFF000000u;
        swatches.push_back(std::make_unique<cRGBABlock>(21, 21));
        swatches.back()->Fill(&word);
        return swatches.back().get();
    };
    cAIMenu menu;
    menu.AddItem(Text(kCcTextAddFrequent), 10, 0, nullptr, nullptr);
    menu.AddSeparator();
    // An id is a base plus an index: 1002 means the third frequent colour, 10002 the third of the
    // others in the submenu.
    for (size_t i = 0; i < frequent.size(); ++i)
        menu.AddItem(CcColourLabel(frequent[i]), 1000 + int32_t(i), 0, nullptr, swatch(frequent[i]));
    menu.PushPath(Text(kCcTextOtherColours));
    for (size_t i = 0; i < other.size(); ++i)
        menu.AddItem(CcColourLabel(other[i]), 10000 + int32_t(i), 0, nullptr, swatch(other[i]));
    menu.PopPath();
    const int32_t chosen = CcChoose(menu, mWindow, nColorCheckerPanel::kColoursMenu);
    if (chosen == 10) {
        // AddExcludeColor ignores a colour already held, so adding the whole group makes no
        // duplicates.
        for (uint32_t c : frequent)
            s.AddExcludeColor(c);
    } else if (chosen >= 1000 && chosen < 1000 + int32_t(frequent.size())) {
        s.AddExcludeColor(frequent[size_t(chosen - 1000)]);
    } else if (chosen >= 10000 && chosen < 10000 + int32_t(other.size())) {
        s.AddExcludeColor(other[size_t(chosen - 10000)]);
    } else {
        // No choice was made: the settings are unchanged and neither a rebuild nor a check is
        // needed.
        return;
    }
    // The number of rows has changed, so Refresh alone would not do; after that the check runs
    // with the new colours if the view is on.
    Build();
    RefreshColorCheckerView();
}

void cPanelColorChecker::ShowPresetsMenu() {
    if (mWindow == nullptr)
        return;
    cColorCheckerPresetList& presets = GetColorCheckerPresets();
    cColorCheckerSettings& s = GetColorCheckerSettings();
    cAIMenu menu;
    menu.AddItem(Text(kCcTextStorePreset), 5, 0, nullptr, nullptr);
    menu.AddSeparator();
    // With no presets, both the list and the removal submenu are left out.
    if (presets.Count() > 0) {
        for (int32_t i = 0; i < presets.Count(); ++i)
            menu.AddItem(presets.Get(i).GetName(), 10000 + i, 0, nullptr, nullptr);
        menu.AddSeparator();
        menu.PushPath(Text(kCcTextRemovePreset));
        for (int32_t i = 0; i < presets.Count(); ++i)
            menu.AddItem(presets.Get(i).GetName(), 20000 + i, 0, nullptr, nullptr);
        menu.PopPath();
        menu.AddSeparator();
    }
    menu.AddItem(Text(kCcTextLoadFile), 10, 0, nullptr, nullptr);
    menu.AddItem(Text(kCcTextSaveFile), 20, 0, nullptr, nullptr);
    const int32_t chosen = CcChoose(menu, mWindow, nColorCheckerPanel::kPresetsMenu);
    if (chosen == 5) {
        // The name is set on a copy, so storing a preset does not rename the current settings. If
        // the question is cancelled, nothing is stored.
        cColorCheckerSettings copy = s;
        cWString name;
        if (nBase::nUserInteraction::AskText(Text(kCcTextPresetName), name)) {
            copy.SetName(name);
            presets.Insert(copy);
        }
    } else if (chosen >= 10000 && chosen < 10000 + presets.Count()) {
        s.ApplyPreset(presets.Get(chosen - 10000));
        // Shows the preset's numbers at once; the colour rows follow at the next idle event,
        // because ApplyPreset has set Changed.
        Refresh();
        RefreshColorCheckerView();
    } else if (chosen >= 20000 && chosen < 20000 + presets.Count()) {
        // The preset leaves the list in memory only; the configuration follows when
        // SaveColorCheckerPresets is called.
        if (nBase::nUserInteraction::AskYesNoDefault(Text(kCcTextRemoveQuestion) +
                                                     presets.Get(chosen - 20000).GetName()))
            presets.Remove(chosen - 20000);
    } else if (chosen == 10 || chosen == 20) {
        cFileBrowser browser;
        browser.SetPattern(cWString(u"ini"), cWString(u"*.ini"));
        // The browser is given a folder only if one was remembered by an earlier load or save.
        if (const cFilePath folder = CcPresetFolder(); !folder.GetText().IsEmpty())
            browser.SetDirectory(folder.GetText());
        if (!browser.Run(chosen == 10 ? 1 : 0))
            return;
        // Remembered only after the browser was confirmed, so cancelling keeps the earlier folder.
        CcStorePresetFolder(browser.GetPath());
        cFilePath path(browser.GetPath());
        if (chosen == 10) {
            const cConfigFile file(path);
            // The file's presets join those already in the list, and a file without this section
            // adds none.
            presets.Merge(file, cWString(kCcPresetFileSection));
        } else {
            // On saving, the extension is set to "ini", so that the browser's "*.ini" pattern
            // finds the file again.
            path.SetExtensionName(cWString(u"ini"));
            cConfigFile file(path);
            presets.Save(file, cWString(kCcPresetFileSection));
            // The call before only sets keys in the file object; this one writes them out.
            file.Save();
        }
    }
}

int64_t ColorCheckerListEvent(cAIRequester* window, uint32_t code, void* data) {
    (void)window;
    // The list reaches the panel through the global pointer, which is still null while the first
    // panel is being constructed.
    if (gCcCheckerPanel == nullptr)
        return 0;
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    // The ids from kRemoveColour up to just below kColourRow are the close icons, so kRemoveColour
    // + 2 removes colour 2. A click on a colour's label changes nothing.
    if (code == kEventReleased && pointer != nullptr && pointer->gadget >= nColorCheckerPanel::kRemoveColour &&
        pointer->gadget < nColorCheckerPanel::kColourRow) {
        GetColorCheckerSettings().RemoveExcludeColor(pointer->gadget - nColorCheckerPanel::kRemoveColour);
        // The later colours have moved down by one, so the rows must be made again to give each
        // icon its new index.
        gCcCheckerPanel->Build();
        RefreshColorCheckerView();
    }
    return 1;
}

cPanelColorChecker* GetColorCheckerPanel() {
    return gCcCheckerPanel;
}

// Makes the panel without opening its window; an existing panel is kept, even one that has lost
// its window.
void CreateColorCheckerPanel() {
    if (gCcCheckerPanel == nullptr)
        gCcCheckerPanel = new cPanelColorChecker();
}

void DeleteColorCheckerPanelWindow() {
    if (gCcCheckerPanel != nullptr && gCcCheckerPanel->GetWindow() != nullptr) {
        cAIRequester::Delete(gCcCheckerPanel->GetWindow());
        // The panel object stays without a window until OpenColorCheckerPanel replaces it.
        gCcCheckerPanel->ForgetWindow();
    }
}

void OpenColorCheckerPanel() {
    if (gCcCheckerPanel != nullptr && gCcCheckerPanel->GetWindow() != nullptr) {
        cAIRequester* window = gCcCheckerPanel->GetWindow();
        // An open window is only shown or raised, a closed one is opened again, and in both cases
        // the gadgets stay as they are.
        if (window->mOpen)
            window->ShowOrRaise();
        else
            window->OpenOrShowBin();
        return;
    }
    // Reached with no panel, where delete on null does nothing, or with one whose window is gone;
    // such a panel is replaced, as only the constructor makes a window.
    delete gCcCheckerPanel;
    gCcCheckerPanel = new cPanelColorChecker();
    if (gCcCheckerPanel->GetWindow() != nullptr)
        gCcCheckerPanel->GetWindow()->Open();
}

void CloseColorCheckerPanel() {
    if (gCcCheckerPanel != nullptr && gCcCheckerPanel->GetWindow() != nullptr)
        gCcCheckerPanel->GetWindow()->Close();
}

void ToggleColorCheckerPanel() {
    // A missing panel and a closed window both count as not open, so in either case the toggle
    // opens.
    if (IsColorCheckerPanelOpen())
        CloseColorCheckerPanel();
    else
        OpenColorCheckerPanel();
}

bool IsColorCheckerPanelOpen() {
    return gCcCheckerPanel != nullptr && gCcCheckerPanel->GetWindow() != nullptr && gCcCheckerPanel->GetWindow()->mOpen;
}
