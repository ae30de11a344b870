// The peg-hole registration's panel window, its zone editor on the canvas and its stored settings.
#include <algorithm>
#include <cmath>

#include "config/config_access.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "foundation/config_file.h"
#include "foundation/geometry.h"
#include "gui/layout_rect.h"
#include "gui/menu.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "gui/string_gadget.h"
#include "gui/text_filter.h"
#include "panels/internal/panel_window.h"
#include "panels/peg_holes_registration.h"
#include "shell/input_queue.h"
#include "tools/shapes/callback_tool.h"

namespace {

constexpr uint32_t kPpTitle = 9577100;
constexpr uint32_t kPpEditZones = 9577105;
constexpr uint32_t kPpRegister = 9577106;
constexpr uint32_t kPpWidth = 9577107;
constexpr uint32_t kPpHeight = 9577108;
constexpr uint32_t kPpSearchWidth = 11077107;
constexpr uint32_t kPpSearchHeight = 11077108;
// The label of mode 0; modes 1 and 2 use the two ids after it, so mode 2 shows 11077114. These
// three ids must stay consecutive.
constexpr uint32_t kPpModeCurrent = 11077112;
constexpr uint32_t kPpLayers = 11077115;
constexpr uint32_t kPpHelpEdit = 11077150;
constexpr uint32_t kPpHelpRegister = 11077151;
// The help of the first size row; the other rows add 1 to 3, which takes the ids up to 11077155,
// just below kPpHelpMode.
constexpr uint32_t kPpHelpWidth = 11077152;
constexpr uint32_t kPpHelpMode = 11077156;

constexpr int32_t kPpZoneButton = 16;
constexpr int32_t kPpApplyButton = 17;
constexpr int32_t kPpModeField = 18;
constexpr int32_t kPpRow = 17;
// The distance from one row to the next, which leaves two units free below a row of height 17.
constexpr int32_t kPpPitch = 19;
constexpr uint32_t kPpAboutToDelete = 99;

const char16_t kPpSection[] = u"PegHolesRegistration";
const char16_t kPpLayoutPrefix[] = u"PegHolesRegistration-";

// The size rows: label, entry, drag gadget, the text and help of the row.
struct cPpSizeRow {
    int32_t label, entry, drag;
    uint32_t text, help;
};
// The gadget ids here are also written out in PpSizeOf and in the event handler's tests for 5, 7,
// 11 and 13, so a changed id must be changed there too.
constexpr cPpSizeRow kPpRows[4] = {{4, 5, 8, kPpWidth, kPpHelpWidth},
                                   {6, 7, 9, kPpHeight, kPpHelpWidth + 1},
                                   {10, 11, 14, kPpSearchWidth, kPpHelpWidth + 2},
                                   {12, 13, 15, kPpSearchHeight, kPpHelpWidth + 3}};

// Returns a reference to the live setting behind an entry gadget. Any id other than 5, 7 or 11
// yields SearchH, so pass only entry ids from kPpRows. Changes go through the SetPegHole functions
// rather than through this reference.
int32_t& PpSizeOf(int32_t entry) {
    cPanelPegHolesRegistration& r = GetPegHolesRegistration();
    return entry == 5 ? r.W : entry == 7 ? r.H : entry == 11 ? r.SearchW : r.SearchH;
}

// Keeps both sizes at 1 or more when the window is narrow: with an area 50 wide, the label share
// is 30 and the entry would get 50 - 30 - 23 = -3.
cIntRect PpBox(int32_t x, int32_t y, int32_t width, int32_t height) {
    return cIntRect{false, x, y, std::max(width, 1), std::max(height, 1)};
}

// The rectangles are drawn by the zone editor's overlay, so a changed setting needs a new canvas
// picture only while that editor runs.
void PpMarkRedraw() {
    if (IsPegHoleZoneEditorRunning())
        if (cMultiProject* clip = GetCurrentProject())
            clip->SetRedrawPending();
}

// Throws away all gadgets and lays them out again from the current settings, so it can be called
// repeatedly on the same window. The contents take 135 units of height: six rows of 19, 4 for the
// separator and 17 for the last button.
void PpBuild(cAIRequester* window) {
    const cPanelPegHolesRegistration& r = GetPegHolesRegistration();
    cAIRequester::BeginUpdate(window);
    cAIRequester::RemoveAllGadgets(window);
    const cIntRect area = window->GetRect(3);
    const int32_t half = area.width / 2;
    // The size rows give their labels ("Search height") the wider share: their entries hold a few digits.
    const int32_t labelWidth = area.width * 3 / 5;
    int32_t y = area.y;
    for (const cPpSizeRow& row : kPpRows) {
        window->AddTextAligned(row.label, PpBox(area.x, y, labelWidth - 3, kPpRow), Text(row.text), kAlignRight);
        // With an area 191 wide, labelWidth is 114, the entry gets 191 - 114 - 23 = 54 and ends at
        // 168, and the drag gadget starts at 170, two units further on.
        window->AddStringGadget(row.entry, PpBox(area.x + labelWidth, y, area.width - labelWidth - 23, kPpRow),
                                Integer(PpSizeOf(row.entry)));
        window->AddGadgetKind14(row.drag, PpBox(area.x + area.width - 21, y, 21, kPpRow), cWString());
        for (int32_t id : {row.label, row.entry, row.drag})
            window->SetGadgetHelp(id, Text(row.help), cWString());
        y += kPpPitch;
    }
    window->AddTextAligned(19, PpBox(area.x, y, half - 3, kPpRow), Text(kPpLayers), kAlignRight);
    // The clamp keeps a mode outside 0 to 2 from picking an unrelated text; it affects the label
    // and leaves r.Mode as it is.
    window->AddValueField(kPpModeField, PpBox(area.x + half, y, area.width - half, kPpRow),
                          Text(kPpModeCurrent + uint32_t(std::clamp(r.Mode, 0, 2))));
    window->SetGadgetHelp(kPpModeField, Text(kPpHelpMode), cWString());
    y += kPpPitch;
    window->AddActionButton(kPpZoneButton, PpBox(area.x, y, area.width, kPpRow), Text(kPpEditZones));
    window->SetGadgetHelp(kPpZoneButton, Text(kPpHelpEdit), cWString());
    // The new button starts from the editor's real state, since a rebuild can happen while the
    // editor is running.
    cAIRequester::SelectGadget(window, kPpZoneButton, IsPegHoleZoneEditorRunning());
    y += kPpPitch;
    window->AddSeparator(1, 0, PpBox(area.x, y, area.width, 2), cWString());
    y += 4;
    window->AddActionButton(kPpApplyButton, PpBox(area.x, y, area.width, kPpRow), Text(kPpRegister));
    window->SetGadgetHelp(kPpApplyButton, Text(kPpHelpRegister), cWString());
    cAIRequester::EndUpdate(window);
    window->Redraw();
}

void PpChooseMode(cAIRequester* window) {
    cPanelPegHolesRegistration& r = GetPegHolesRegistration();
    cAIMenu menu;
    // Items get the ids 10, 20 and 30, so a chosen 30 turns back into mode 30 / 10 - 1 = 2. Any
    // other result of the popup leaves mode and label unchanged.
    for (int32_t mode = 0; mode < 3; ++mode)
        menu.AddItem(Text(kPpModeCurrent + uint32_t(mode)), 10 * (mode + 1), r.Mode == mode ? kMenuItemMarked : 0,
                     nullptr, nullptr);
    const int32_t chosen = cAIMenu::PopupAtGadget(&menu, r.Mode, kMenuBelow, window, kPpModeField);
    if (chosen != 10 && chosen != 20 && chosen != 30)
        return;
    r.Mode = chosen / 10 - 1;
    window->SetGadgetLabel(kPpModeField, Text(kPpModeCurrent + uint32_t(r.Mode)));
}

int64_t PpEvent(cAIRequester* window, uint32_t code, void* data) {
    cPanelPegHolesRegistration& r = GetPegHolesRegistration();
    // This cast is made for all events but is meaningful just for the pointer events; the layout
    // and text cases cast data to their own record types and must not use pointer.
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    switch (code) {
    case kEventCreated:
        r.window = window;
        PpBuild(window);
        return 1;
    case kEventDeleted:
        // Clearing the pointer keeps the other functions from using a deleted window; they test it
        // for null first.
        r.window = nullptr;
        return 1;
    case kEventCloseAsked:
        window->Close();
        return 0;
    case kPpAboutToDelete:
    case kEventClosed:
        // Closing the panel also ends the zone editor, which would otherwise keep running on the
        // canvas without its panel. The call does nothing when the editor isn't running.
        EndPegHoleZoneEditor();
        return 1;
    case kLayoutSaveEvent:
        if (const auto* layout = static_cast<const cAILayoutEvent*>(data); layout != nullptr && layout->file)
            window->SaveLayout(*layout->file, layout->section, cWString(kPpLayoutPrefix));
        return 1;
    case kLayoutLoadEvent:
        if (const auto* layout = static_cast<const cAILayoutEvent*>(data); layout != nullptr && layout->file)
            window->LoadLayout(*layout->file, layout->section, cWString(kPpLayoutPrefix), false, 0);
        return 1;
    case kEventTextEdited:
        // The entries take digits only.
        if (auto* change = static_cast<cStringChangeRecord*>(data);
            change != nullptr &&
            (change->gadget == 5 || change->gadget == 7 || change->gadget == 11 || change->gadget == 13))
            KeepDigits(change->text);
        return 1;
    case kEventPressed:
        // The mode menu opens on the press, whereas the buttons and size entries act on the
        // release.
        if (pointer != nullptr && pointer->gadget == kPpModeField)
            PpChooseMode(window);
        return 1;
    case kEventReleased:
        if (pointer == nullptr)
            return 1;
        if (pointer->gadget == 5 || pointer->gadget == 7 || pointer->gadget == 11 || pointer->gadget == 13) {
            const int32_t value = cAIRequester::GetGadgetText(window, pointer->gadget).ToInt();
            if (pointer->gadget == 5)
                SetPegHoleWidth(value);
            else if (pointer->gadget == 7)
                SetPegHoleHeight(value);
            else if (pointer->gadget == 11)
                SetPegHoleSearchWidth(value);
            else
                SetPegHoleSearchHeight(value);
        } else if (pointer->gadget == kPpZoneButton) {
            // The zone button is a toggle driven by the editor's state, not by the gadget's look;
            // starting and ending the editor update the gadget.
            if (IsPegHoleZoneEditorRunning())
                EndPegHoleZoneEditor();
            else
                StartPegHoleZoneEditor();
        } else if (pointer->gadget == kPpApplyButton) {
            ApplyPegHolesRegistration();
        }
        return 1;
    case kEventDragStep:
        if (pointer == nullptr)
            return 1;
        for (const cPpSizeRow& row : kPpRows)
            if (pointer->gadget == row.drag) {
                // The event's value is added to the current setting, so steps add up: a width of
                // 40 and a step of 3 give 43. The setter stores the result, and the next step
                // starts from there.
                const int32_t value = PpSizeOf(row.entry) + pointer->value;
                if (row.entry == 5)
                    SetPegHoleWidth(value);
                else if (row.entry == 7)
                    SetPegHoleHeight(value);
                else if (row.entry == 11)
                    SetPegHoleSearchWidth(value);
                else
                    SetPegHoleSearchHeight(value);
            }
        return 1;
    default:
        return 1;
    }
}

// Makes the window once and fills it, but does not open it; opening is left to
// OpenPegHolesRegistration. If creation fails, r.window stays null and a later call tries again.
void PpCreateWindow() {
    cPanelPegHolesRegistration& r = GetPegHolesRegistration();
    if (r.window != nullptr)
        return;
    r.window = CreateChildRequesterAt(200, 200, 191, 144, 0x900010, Text(kPpTitle), PpEvent);
    if (r.window != nullptr)
        PpBuild(r.window);
}

// ---- The zone editor ---------------------------------------------------------------------------------------------

enum class ePpDrag { kIdle, kIgnore, kBox1, kBox2, kZone1, kZone2 };
ePpDrag gPpDrag = ePpDrag::kIdle;
// The pointer position of the previous event; a drag moves its target by the difference from it.
double gPpLastX = 0, gPpLastY = 0;

struct cPpRect {
    double left, top, right, bottom;
    // The edges don't count as inside, so a rectangle without width or height is never hit.
    bool Contains(double x, double y) const { return x > left && x < right && y > top && y < bottom; }
};

// The hit tests and the drawing take exact halves of the sizes.
cPpRect PpBoxOf(int32_t k) {
    const cPanelPegHolesRegistration& r = GetPegHolesRegistration();
    const double x = k == 1 ? r.X1 : r.X2, y = k == 1 ? r.Y1 : r.Y2;
    return {x - r.W * 0.5, y - r.H * 0.5, x + r.W * 0.5, y + r.H * 0.5};
}

// The search zone is the box shifted by the search offset and widened by half the search size on
// each side. With X1 100, W 20, SearchX1 5 and SearchW 30, the box spans 90 to 110 and the zone 80
// to 130. Because the offset is relative, moving a box carries its zone along.
cPpRect PpZoneOf(int32_t k) {
    const cPanelPegHolesRegistration& r = GetPegHolesRegistration();
    const cPpRect box = PpBoxOf(k);
    const double sx = k == 1 ? r.SearchX1 : r.SearchX2, sy = k == 1 ? r.SearchY1 : r.SearchY2;
    return {box.left + sx - r.SearchW * 0.5, box.top + sy - r.SearchH * 0.5, box.right + sx + r.SearchW * 0.5,
            box.bottom + sy + r.SearchH * 0.5};
}

void PpZoneAction(cShape* shape, cPenEvent& event) {
    (void)shape;
    cPanelPegHolesRegistration& r = GetPegHolesRegistration();
    const bool pressed = (event.buttons & 1) != 0;
    const double x = event.x, y = event.y;
    switch (gPpDrag) {
    case ePpDrag::kIdle:
        // Stored before the button test, so the first drag step is measured from the point of the
        // press.
        gPpLastX = x;
        gPpLastY = y;
        if (!pressed)
            return;
        // Boxes are tested before zones: with a zero search offset a box lies within its zone, and
        // testing zones first would make it impossible to grab. Where the two boxes overlap, the
        // first one wins.
        gPpDrag = PpBoxOf(1).Contains(x, y)    ? ePpDrag::kBox1
                  : PpBoxOf(2).Contains(x, y)  ? ePpDrag::kBox2
                  : PpZoneOf(1).Contains(x, y) ? ePpDrag::kZone1
                  : PpZoneOf(2).Contains(x, y) ? ePpDrag::kZone2
                                               : ePpDrag::kIgnore;
        if (gPpDrag != ePpDrag::kIgnore)
            PpMarkRedraw();
        return;
    case ePpDrag::kIgnore:
        if (!pressed)
            gPpDrag = ePpDrag::kIdle;
        return;
    default: {
        const double dx = x - gPpLastX, dy = y - gPpLastY;
        // For a box the target is its centre, for a zone its offset from the box. Both are in the
        // same units, so the same pointer movement can be added to either.
        double* px = gPpDrag == ePpDrag::kBox1    ? &r.X1
                     : gPpDrag == ePpDrag::kBox2  ? &r.X2
                     : gPpDrag == ePpDrag::kZone1 ? &r.SearchX1
                                                  : &r.SearchX2;
        double* py = gPpDrag == ePpDrag::kBox1    ? &r.Y1
                     : gPpDrag == ePpDrag::kBox2  ? &r.Y2
                     : gPpDrag == ePpDrag::kZone1 ? &r.SearchY1
                                                  : &r.SearchY2;
        *px += dx;
        *py += dy;
        // Runs after every step and before the redraw is asked for, so the overlay shows the
        // fitted values.
        FitPegHoleZones();
        gPpLastX = x;
        gPpLastY = y;
        // The release is tested after the move, so the distance covered up to the release still
        // counts.
        if (!pressed)
            gPpDrag = ePpDrag::kIdle;
        PpMarkRedraw();
        return;
    }
    }
}

void PpDrawRect(cHudContext* overlay, const cPpRect& rect, uint32_t argb) {
    const cHudStyle style(argb);
    overlay->DrawLine(cPoint2D(rect.left, rect.top), cPoint2D(rect.right, rect.top), style);
    overlay->DrawLine(cPoint2D(rect.right, rect.top), cPoint2D(rect.right, rect.bottom), style);
    overlay->DrawLine(cPoint2D(rect.right, rect.bottom), cPoint2D(rect.left, rect.bottom), style);
    overlay->DrawLine(cPoint2D(rect.left, rect.bottom), cPoint2D(rect.left, rect.top), style);
}

void PpZoneOverlay(cHudContext* overlay) {
    if (overlay == nullptr)
        return;
    // Boxes are drawn in opaque red and search zones in opaque green, from the same rectangles the
    // hit tests use, so what is seen is what can be grabbed.
    for (int32_t k = 1; k <= 2; ++k) {
        PpDrawRect(overlay, PpBoxOf(k), 0xFFFF0000u);
        PpDrawRect(overlay, PpZoneOf(k), 0xFF00FF00u);
    }
}

// Drops a drag that is still under way and releases the panel's button. The redraw is requested
// directly rather than through PpMarkRedraw, so it doesn't depend on the editor still counting as
// running, and the rectangles disappear from the canvas.
void PpZoneEnd(cShape*) {
    gPpDrag = ePpDrag::kIdle;
    if (cAIRequester* window = GetPegHolesRegistration().window)
        cAIRequester::SelectGadget(window, kPpZoneButton, false);
    if (cMultiProject* clip = GetCurrentProject())
        clip->SetRedrawPending();
}

// Confirming in the editor runs the same registration as the panel's apply button, after the zone
// button has been released.
void PpZoneConfirm(cShape*) {
    if (cAIRequester* window = GetPegHolesRegistration().window)
        cAIRequester::SelectGadget(window, kPpZoneButton, false);
    ApplyPegHolesRegistration();
}

} // namespace

// Brings the panel and canvas in line with a changed setting. The entry is the gadget id of the
// text to update; 0 updates no text and just asks for the redraw.
void PegHolesSettingChanged(int32_t entry, int32_t value) {
    if (cAIRequester* window = GetPegHolesRegistration().window; window != nullptr && entry != 0)
        cAIRequester::SetStringGadgetText(window, entry, Integer(value));
    PpMarkRedraw();
}

void StartPegHoleZoneEditor() {
    if (IsPegHoleZoneEditorRunning())
        return;
    FitPegHoleZones();
    // The drag state is reset before the tool starts, so its first event can't continue an old
    // drag.
    gPpDrag = ePpDrag::kIdle;
    // If the tool doesn't start, the button isn't selected and no redraw is requested.
    if (!StartCallbackToolWithOverlay(PpZoneAction, PpZoneEnd, PpZoneConfirm, PpZoneOverlay))
        return;
    if (cAIRequester* window = GetPegHolesRegistration().window)
        cAIRequester::SelectGadget(window, kPpZoneButton, true);
    PpMarkRedraw();
}

void EndPegHoleZoneEditor() {
    if (IsPegHoleZoneEditorRunning())
        EndCallbackTool();
}

bool IsPegHoleZoneEditorRunning() {
    // The tool's action function serves as its identity: a callback tool started by other code
    // doesn't match, so EndPegHoleZoneEditor leaves it running.
    return GetCallbackToolData() == PpZoneAction;
}

// Reads the stored settings and then creates the window, in that order, so that the entries are
// built with the loaded values.
void LoadPegHolesSettings() {
    cPanelPegHolesRegistration& r = GetPegHolesRegistration();
    const cWString section(kPpSection);
    auto real = [&](const char16_t* key, double& value) {
        // The current value, written as text, is the default, so a missing key keeps it. It passes
        // through "%f" on the way, which rounds to six decimals: 0.12345678 comes back as
        // 0.123457.
        value = GetConfigString(section, cWString(key), cWString::Format(u"%f", value)).ToDouble();
    };
    auto whole = [&](const char16_t* key, int32_t& value) {
        value = GetConfigString(section, cWString(key), cWString::Format(u"%d", value)).ToInt();
    };
    real(u"X1", r.X1);
    real(u"Y1", r.Y1);
    real(u"X2", r.X2);
    real(u"Y2", r.Y2);
    whole(u"W", r.W);
    whole(u"H", r.H);
    real(u"SearchX1", r.SearchX1);
    real(u"SearchY1", r.SearchY1);
    real(u"SearchX2", r.SearchX2);
    real(u"SearchY2", r.SearchY2);
    whole(u"SearchW", r.SearchW);
    whole(u"SearchH", r.SearchH);
    PpCreateWindow();
}

// Stores the settings and then deletes the window, so this belongs at the end of the panel's use.
// Without a window nothing is written, which also makes a second call do nothing.
void SavePegHolesSettings() {
    cPanelPegHolesRegistration& r = GetPegHolesRegistration();
    if (r.window == nullptr)
        return;
    const cWString section(kPpSection);
    auto real = [&](const char16_t* key, double value) {
        SetConfigString(section, cWString(key), cWString::Format(u"%f", value));
    };
    auto whole = [&](const char16_t* key, int32_t value) {
        SetConfigString(section, cWString(key), cWString::Format(u"%d", value));
    };
    // The keys must match those in LoadPegHolesSettings, or a value would be stored and never read
    // back.
    real(u"X1", r.X1);
    real(u"Y1", r.Y1);
    real(u"X2", r.X2);
    real(u"Y2", r.Y2);
    whole(u"W", r.W);
    whole(u"H", r.H);
    real(u"SearchX1", r.SearchX1);
    real(u"SearchY1", r.SearchY1);
    real(u"SearchX2", r.SearchX2);
    real(u"SearchY2", r.SearchY2);
    whole(u"SearchW", r.SearchW);
    whole(u"SearchH", r.SearchH);
    cAIRequester::Delete(r.window);
    r.window = nullptr;
}

// Handles three cases: no window yet, which creates and opens one; an open window, which is shown
// or raised; and a closed one, which is opened again. If creation fails, nothing happens.
void OpenPegHolesRegistration() {
    cPanelPegHolesRegistration& r = GetPegHolesRegistration();
    if (r.window == nullptr) {
        PpCreateWindow();
        if (r.window != nullptr)
            r.window->Open();
        return;
    }
    if (r.window->mOpen)
        r.window->ShowOrRaise();
    else
        r.window->OpenOrShowBin();
}

void ClosePegHolesRegistration() {
    if (IsPegHolesRegistrationOpen())
        GetPegHolesRegistration().window->Close();
}

void TogglePegHolesRegistration() {
    if (IsPegHolesRegistrationOpen())
        ClosePegHolesRegistration();
    else
        OpenPegHolesRegistration();
}

bool IsPegHolesRegistrationOpen() {
    const cPanelPegHolesRegistration& r = GetPegHolesRegistration();
    // A window can exist without being open, for example right after loading the settings, so both
    // conditions are needed.
    return r.window != nullptr && r.window->mOpen;
}
