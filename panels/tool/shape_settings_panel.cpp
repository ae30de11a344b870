/*
 * Runs the child window holding the healing source mode, the pantograph offset and the healing
 * source point, plus the canvas pick that measures the offset by dragging. The values themselves
 * belong to the tools: the window's event callback sends an edit, drag step or menu choice to
 * their setters, and the Show functions then read the value back into the entries. The one shared
 * window pointer may be null, so the functions that write to entries and labels check it first.
 * Loading sets the values before it builds the window, and saving reads them from the tools after
 * the window has been deleted.
 */
#include "panels/tool/shape_settings_panel.h"

#include <algorithm>
#include <cmath>

#include "config/config_access.h"
#include "document/neighbours.h"
#include "foundation/geometry.h"
#include "foundation/wide_string.h"
#include "gui/gadget_painter.h"
#include "gui/menu.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "gui/string_gadget.h"
#include "gui/text_filter.h"
#include "image/tool_span.h"
#include "panels/internal/panel_window.h"
#include "shell/input_queue.h"
#include "tools/framework/healing.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool.h"
#include "tools/shapes/callback_tool.h"
#include "tools/shapes/healing_pick.h"

namespace {

constexpr uint32_t kTextShapeSettingsTitle = 22900;
constexpr uint32_t kTextHealingSourceRow = 22962;
constexpr uint32_t kHelpHealingMode = 22870;
constexpr uint32_t kTextPantoTitle = 22922;
constexpr uint32_t kTextPantoPick = 22923;
constexpr uint32_t kHelpPantoPick = 22953;
constexpr uint32_t kTextPantoX = 22924;
constexpr uint32_t kHelpPantoX = 22954;
constexpr uint32_t kTextPantoY = 22925;
constexpr uint32_t kHelpPantoY = 22955;
constexpr uint32_t kTextHealingTitle = 22866;
constexpr uint32_t kTextHealingPick = 22867;
constexpr uint32_t kHelpHealingPick = 22877;
constexpr uint32_t kTextHealingX = 22868;
constexpr uint32_t kHelpHealingX = 22878;
constexpr uint32_t kTextHealingY = 22869;
constexpr uint32_t kHelpHealingY = 22879;
// Both tables are indexed by the mode number 0 to 5: this one labels the value field, the next one
// the menu rows. A new mode needs an entry in each, and the bounds of 6 in ChooseHealingMode and
// ShowHealingSourceMode must grow with them.
constexpr uint32_t kShapeModeNames[6] = {22880, 22881, 11022983, 22883, 22884, 22885};
constexpr uint32_t kShapeModeMenu[6] = {22860, 22861, 11022982, 22863, 22864, 22865};

constexpr uint32_t kShapeSettingsFlags = 0x900000;
constexpr int32_t kShapeSettingsWidth = 191;
constexpr int32_t kShapeSettingsHeight = 148;
constexpr int32_t kShapeRow = 17;
// The pitch leaves 2 units between rows that are 17 high.
constexpr int32_t kShapePitch = 19;
constexpr int32_t kShapeHandleWidth = 21;
// Despite their names both separators run across the full width, one above the panto block and the
// other above the healing block.
constexpr int32_t kShapeSeparatorLeft = 1001;
constexpr int32_t kShapeSeparatorRight = 1002;
const char16_t kShapeSection[] = u"ShapeSettings";
const char16_t kShapeLayoutPrefix[] = u"ShapeSettings-";

constexpr uint32_t kPantoPointerColour = 0xFFFFFF00; // opaque yellow
constexpr uint32_t kPantoLineColour = 0xFFFF0000;    // opaque red
constexpr int32_t kPantoReticule = 8;
// Bits tested in the pen event's button mask, so both may be set at once; the pick looks at the
// second button first.
constexpr uint32_t kPickFirstButton = 1;
constexpr uint32_t kPickSecondButton = 2;
// Notifications around a change of the healing source mode.
constexpr uint32_t kContextBeforeHealingMode = 0x10010;
constexpr uint32_t kContextAfterHealingMode = 16;

// Set on creation and cleared by the deleted event. It stays set while the window is merely
// closed, so a non-null pointer does not mean that the panel is visible.
cAIRequester* gShapeWindow = nullptr;
void (*gShapeListener)(uint32_t event) = nullptr;

// The panto pick: the pointer's place, the press's place, and whether the first button went down.
struct cPantoPick {
    int32_t x = 0;
    int32_t y = 0;
    // The anchor of the drag: the offset is the pointer's place minus this one.
    int32_t firstX = 0;
    int32_t firstY = 0;
    // Stays true from the press until the pick ends, which is how an event without buttons is
    // known to be a release and not plain hovering.
    bool pressed = false;
};
cPantoPick gPanto;

// Drops the fraction towards zero, so -3.7 gives -3. Values of a thousand million or more, and
// NaN, give 0. The bound also keeps the difference of two such points below 2,000,000,000, so the
// pick's subtractions fit in 32 bits.
int32_t CanvasPoint(double value) {
    return std::fabs(value) < 1.0e9 ? int32_t(std::trunc(value)) : 0;
}

void ShowEntry(int32_t id, int32_t value) {
    if (gShapeWindow != nullptr) {
        cAIRequester::SetStringGadgetText(gShapeWindow, id, Integer(value));
    }
}

// Reads 0 when there is no window, the same as an entry holding 0.
int32_t EntryValue(int32_t id) {
    return gShapeWindow != nullptr ? cAIRequester::GetGadgetText(gShapeWindow, id).ToInt() : 0;
}

void SelectPick(int32_t id, bool on) {
    if (gShapeWindow != nullptr) {
        cAIRequester::SelectGadget(gShapeWindow, id, on);
    }
}

void PantoOffset(int32_t* x, int32_t* y) {
    GetPantographOffset(x, y);
}

void ShowPanto() {
    int32_t x = 0;
    int32_t y = 0;
    PantoOffset(&x, &y);
    ShowEntry(kShapeSettingsPantoX, x);
    ShowEntry(kShapeSettingsPantoY, y);
}

void ShowHealingPoint() {
    ShowEntry(kShapeSettingsHealingX, GetHealingSourceX());
    ShowEntry(kShapeSettingsHealingY, GetHealingSourceY());
}

// The end callback handed over in StartPantoPick. It leaves the offset alone, since
// PantoPickPointer has already stored it if the drag was completed, and only releases the button
// and asks for a redraw.
void EndPantoPick(cShape* shape) {
    (void)shape;
    SelectPick(kShapeSettingsPantoPick, false);
    GetMainPaintContext().RequestRedraw();
}

// Handles the pen events of a running pick. The first event with the first button down fixes the
// anchor, later ones show the running difference, and the first event without that button stores
// it. A press at (100, 50) released at (130, 40) sets the offset to (30, -10).
void PantoPickPointer(cShape* shape, cPenEvent& event) {
    (void)shape;
    // Tested before anything else, so the second button ends the pick without setting an offset
    // even while the first is held.
    if ((event.buttons & kPickSecondButton) != 0) {
        EndCallbackTool();
        return;
    }
    // Updated before the buttons are examined, so the place of the release itself counts in the
    // stored offset.
    gPanto.x = CanvasPoint(event.x);
    gPanto.y = CanvasPoint(event.y);
    if ((event.buttons & kPickFirstButton) != 0) {
        if (!gPanto.pressed) {
            gPanto.pressed = true;
            gPanto.firstX = gPanto.x;
            gPanto.firstY = gPanto.y;
        }
        // Only the entries follow the drag; the tool's offset stays as it was until the release.
        ShowEntry(kShapeSettingsPantoX, gPanto.x - gPanto.firstX);
        ShowEntry(kShapeSettingsPantoY, gPanto.y - gPanto.firstY);
    } else if (gPanto.pressed) {
        SetPantographOffset(gPanto.x - gPanto.firstX, gPanto.y - gPanto.firstY);
        ShowPanto();
        EndCallbackTool();
        return;
    }
    GetMainPaintContext().RequestRedraw();
}

void HealingPickStarted() {
    SelectPick(kShapeSettingsHealingPick, true);
}

// Shows the place under the pointer during the pick; HealingPickEnded then replaces it with the
// source point that is actually stored.
void HealingPickMoved(int32_t x, int32_t y) {
    ShowEntry(kShapeSettingsHealingX, x);
    ShowEntry(kShapeSettingsHealingY, y);
}

void HealingPickEnded() {
    SelectPick(kShapeSettingsHealingPick, false);
    ShowHealingPoint();
}

void ChooseHealingMode(cAIRequester* window) {
    (void)window;
    cAIMenu menu;
    const int32_t current = GetHealingSource();
    for (int32_t mode = 0; mode < 6; ++mode) {
        menu.AddItem(Text(kShapeModeMenu[mode]), mode, mode == current ? kMenuItemMarked : 0, nullptr, nullptr);
    }
    // The current mode is clamped because it also picks the menu's starting row, and a value
    // outside the table would name no row.
    const int32_t chosen = menu.Popup(std::clamp(current, 0, 5));
    // Row ids are the mode numbers, so any result outside 0 to 5 changes nothing. Choosing the
    // marked row again still sends both notifications.
    if (chosen >= 0 && chosen < 6) {
        // The two notifications must enclose the setter: the first goes out while the old mode is
        // still in force, the second once the new one is.
        ToolContextChanged(kContextBeforeHealingMode);
        SetHealingSource(chosen);
        ToolContextChanged(kContextAfterHealingMode);
    }
    ShowHealingSourceMode();
}

void Released(int32_t gadget) {
    switch (gadget) {
    case kShapeSettingsPantoPick:
        TogglePantoPick();
        break;
    case kShapeSettingsHealingPick:
        ToggleHealingPick();
        break;
    case kShapeSettingsPantoX:
    case kShapeSettingsPantoY: {
        // Starts from the stored offset and replaces one axis, so editing X cannot disturb Y,
        // whatever the Y entry shows. ShowPanto then rewrites both entries with the stored values.
        int32_t x = 0;
        int32_t y = 0;
        PantoOffset(&x, &y);
        (gadget == kShapeSettingsPantoX ? x : y) = EntryValue(gadget);
        SetPantographOffset(x, y);
        ShowPanto();
        break;
    }
    case kShapeSettingsHealingX:
    case kShapeSettingsHealingY:
        // Unlike the panto entries, both coordinates are taken from the window here, whichever of
        // the two was edited.
        SetHealingSourcePoint(EntryValue(kShapeSettingsHealingX), EntryValue(kShapeSettingsHealingY));
        ShowHealingPoint();
        break;
    default:
        break;
    }
}

// Adds in 64 bits and clamps, so a step past the end of the 32-bit range stops there: INT32_MAX
// plus 5 stays INT32_MAX instead of overflowing.
int32_t Stepped(int32_t value, int32_t step) {
    return int32_t(std::clamp<int64_t>(int64_t(value) + step, INT32_MIN, INT32_MAX));
}

// Each handle moves its own axis by the signed step, counted from the stored value and not from
// the entry's text, which may hold an unfinished edit.
void DragStepped(int32_t gadget, int32_t step) {
    int32_t x = 0;
    int32_t y = 0;
    switch (gadget) {
    case kShapeSettingsPantoXHandle:
    case kShapeSettingsPantoYHandle:
        PantoOffset(&x, &y);
        (gadget == kShapeSettingsPantoXHandle ? x : y) = Stepped(gadget == kShapeSettingsPantoXHandle ? x : y, step);
        SetPantographOffset(x, y);
        ShowPanto();
        break;
    case kShapeSettingsHealingXHandle:
        SetHealingSourcePoint(Stepped(GetHealingSourceX(), step), GetHealingSourceY());
        ShowHealingPoint();
        break;
    case kShapeSettingsHealingYHandle:
        SetHealingSourcePoint(GetHealingSourceX(), Stepped(GetHealingSourceY(), step));
        ShowHealingPoint();
        break;
    default:
        break;
    }
}

// One row of a block: its label, the entry and the drag handle at the right edge.
void AddValueRow(cAIRequester* window, int32_t y, int32_t label, uint32_t labelText, int32_t entry, int32_t value,
                 uint32_t help, int32_t handle) {
    constexpr int32_t kLabelWidth = 60;
    // With a panel 191 wide the handle starts at 170, and the entry takes 60 to 168, leaving a gap
    // of 2 before it.
    const int32_t handleX = kShapeSettingsWidth - kShapeHandleWidth;
    window->AddText(label, cIntRect{false, 0, y, kLabelWidth, kShapeRow}, Text(labelText));
    window->AddStringGadget(entry, cIntRect{false, kLabelWidth, y, handleX - kLabelWidth - 2, kShapeRow},
                            Integer(value));
    window->SetGadgetHelp(entry, Text(help), cWString());
    window->AddGadgetKind14(handle, cIntRect{false, handleX, y, kShapeHandleWidth, kShapeRow}, cWString());
    StyleAsMiniSlider(cAIRequester::FindGadget(window, handle));
}

// Stacks the rows from the top with a running y: the mode row at 0, the panto block at 23, 42 and
// 61, the healing block at 84, 103 and 122. The last row ends at 139, inside the height of 148, so
// another row needs a taller window.
void LayOutShapeSettings(cAIRequester* window) {
    // 191 halves to 95; the right-hand gadgets take the remaining 96, so no column is lost to
    // rounding.
    const int32_t half = kShapeSettingsWidth / 2;
    int32_t y = 0;
    window->AddText(kShapeSettingsHealingModeLabel, cIntRect{false, 0, y, half, kShapeRow},
                    Text(kTextHealingSourceRow));
    window->AddValueField(kShapeSettingsHealingMode, cIntRect{false, half, y, kShapeSettingsWidth - half, kShapeRow},
                          cWString());
    window->SetGadgetHelp(kShapeSettingsHealingMode, Text(kHelpHealingMode), cWString());
    y += kShapePitch;
    window->AddSeparator(kShapeSeparatorLeft, 0, cIntRect{false, 0, y, kShapeSettingsWidth, 2}, cWString());
    // Covers the separator's own 2 units and 2 more of space below it.
    y += 4;
    int32_t px = 0;
    int32_t py = 0;
    PantoOffset(&px, &py);
    window->AddText(kShapeSettingsPantoLabel, cIntRect{false, 0, y, half, kShapeRow}, Text(kTextPantoTitle));
    window->AddStatButton(kShapeSettingsPantoPick, cIntRect{false, half, y, kShapeSettingsWidth - half, kShapeRow},
                          Text(kTextPantoPick));
    window->SetGadgetHelp(kShapeSettingsPantoPick, Text(kHelpPantoPick), cWString(u"ChangePanto"));
    y += kShapePitch;
    AddValueRow(window, y, kShapeSettingsPantoXLabel, kTextPantoX, kShapeSettingsPantoX, px, kHelpPantoX,
                kShapeSettingsPantoXHandle);
    y += kShapePitch;
    AddValueRow(window, y, kShapeSettingsPantoYLabel, kTextPantoY, kShapeSettingsPantoY, py, kHelpPantoY,
                kShapeSettingsPantoYHandle);
    y += kShapePitch;
    window->AddSeparator(kShapeSeparatorRight, 0, cIntRect{false, 0, y, kShapeSettingsWidth, 2}, cWString());
    y += 4;
    window->AddText(kShapeSettingsHealingLabel, cIntRect{false, 0, y, half, kShapeRow}, Text(kTextHealingTitle));
    window->AddStatButton(kShapeSettingsHealingPick, cIntRect{false, half, y, kShapeSettingsWidth - half, kShapeRow},
                          Text(kTextHealingPick));
    window->SetGadgetHelp(kShapeSettingsHealingPick, Text(kHelpHealingPick), cWString(u"ChangeHealing"));
    y += kShapePitch;
    AddValueRow(window, y, kShapeSettingsHealingXLabel, kTextHealingX, kShapeSettingsHealingX, GetHealingSourceX(),
                kHelpHealingX, kShapeSettingsHealingXHandle);
    y += kShapePitch;
    AddValueRow(window, y, kShapeSettingsHealingYLabel, kTextHealingY, kShapeSettingsHealingY, GetHealingSourceY(),
                kHelpHealingY, kShapeSettingsHealingYHandle);
    // The mode field was added with an empty label and gets its text here. This goes through
    // gShapeWindow, so the pointer must be set before the layout runs.
    ShowHealingSourceMode();
}

// A missing key reads as 0.
int32_t ReadShapeKey(const char16_t* key) {
    return GetConfigString(cWString(kShapeSection), cWString(key), cWString(u"0")).ToInt();
}

void WriteShapeKey(const char16_t* key, int32_t value) {
    SetConfigString(cWString(kShapeSection), cWString(key), Integer(value));
}

} // namespace

void LoadShapeSettings() {
    // The circle and spline variants are read where they are used; the panto offset and the source point here.
    const int32_t x = ReadShapeKey(u"PantoX");
    const int32_t y = ReadShapeKey(u"PantoY");
    // Comes before the panel is created, because the layout fills its entries from the stored
    // offset and source point.
    SetPantographOffset(x, y);
    LoadHealingSourcePoint();
    cHealingPickHooks hooks;
    hooks.started = HealingPickStarted;
    hooks.moved = HealingPickMoved;
    hooks.ended = HealingPickEnded;
    SetHealingPickHooks(hooks);
    CreateShapeSettingsPanel();
}

void SaveShapeSettings() {
    // The offset and the point live with the tools, so they can still be read once the window is
    // gone.
    DeleteShapeSettingsPanel();
    // Writes back the number just read: an existing value is kept, and a missing key is created
    // with 0.
    WriteShapeKey(u"CircleMode", ReadShapeKey(u"CircleMode"));
    WriteShapeKey(u"SplineMode", ReadShapeKey(u"SplineMode"));
    int32_t x = 0;
    int32_t y = 0;
    PantoOffset(&x, &y);
    WriteShapeKey(u"PantoX", x);
    WriteShapeKey(u"PantoY", y);
    SaveHealingSourcePoint();
}

void CreateShapeSettingsPanel() {
    // Makes a repeated call harmless: an existing window is kept as it is.
    if (gShapeWindow != nullptr) {
        return;
    }
    cAIRequester* window =
        CreateChildRequester(cIntRect{false, 100, 100, kShapeSettingsWidth, kShapeSettingsHeight}, kShapeSettingsFlags,
                             Text(kTextShapeSettingsTitle), ShapeSettingsPanelEvent);
    if (window == nullptr) {
        return;
    }
    // Must come before the layout, whose last step labels the mode field through this pointer.
    gShapeWindow = window;
    LayOutShapeSettings(window);
}

void OpenShapeSettingsPanel() {
    ShowPanelWindow(gShapeWindow, &CreateShapeSettingsPanel);
}

void CloseShapeSettingsPanel() {
    if (gShapeWindow != nullptr) {
        gShapeWindow->Close();
    }
}

void DeleteShapeSettingsPanel() {
    DeletePanelWindow(gShapeWindow);
}

cAIRequester* GetShapeSettingsWindow() {
    return gShapeWindow;
}

void SetShapeSettingsPanelListener(void (*listener)(uint32_t event)) {
    gShapeListener = listener;
}

// Returns 1 for every event except the close request, which it answers itself by closing the
// window and returning 0.
int64_t ShapeSettingsPanelEvent(cAIRequester* window, uint32_t code, void* data) {
    // The cast is made before the event is known, so this pointer may be used only in the cases
    // whose data is a pointer event; the text and layout cases cast the data again to their own
    // types.
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    switch (code) {
    case kEventCreated:
        gShapeWindow = window;
        break;
    case kEventDeleted:
        // Compared first, so that the deletion of some other window cannot clear the pointer to
        // the current one.
        if (gShapeWindow == window) {
            gShapeWindow = nullptr;
        }
        break;
    case kEventCloseAsked:
        window->Close();
        return 0;
    case kEventTextEdited:
        if (auto* change = static_cast<cStringChangeRecord*>(data);
            change != nullptr &&
            (change->gadget == kShapeSettingsPantoX || change->gadget == kShapeSettingsPantoY ||
             change->gadget == kShapeSettingsHealingX || change->gadget == kShapeSettingsHealingY)) {
            // Filters the text of the four number entries while it is being edited; the value is
            // applied later, by Released.
            KeepSignedInteger(change->text);
        }
        break;
    case kEventOpened:
    case kEventClosed:
        // Scripts change the offset and the point while the window is closed: it opens on what they are now.
        if (code == kEventOpened) {
            ShowPanto();
            ShowHealingPoint();
            ShowHealingSourceMode();
        }
        // A panto pick does not outlive the panel. It is ended before the listener is told, so the
        // listener finds no panto pick running.
        if (code == kEventClosed && IsPantoPickRunning()) {
            EndCallbackTool();
        }
        if (gShapeListener != nullptr) {
            gShapeListener(code);
        }
        break;
    case kLayoutLoadEvent:
        if (const auto* layout = static_cast<const cAILayoutEvent*>(data); layout != nullptr && layout->file) {
            window->LoadLayout(*layout->file, layout->section, cWString(kShapeLayoutPrefix), false, 0);
        }
        break;
    case kLayoutSaveEvent:
        if (const auto* layout = static_cast<const cAILayoutEvent*>(data); layout != nullptr && layout->file) {
            window->SaveLayout(*layout->file, layout->section, cWString(kShapeLayoutPrefix));
        }
        break;
    case kEventPressed:
        // The mode menu opens on the press, while the buttons and entries act on the release.
        if (pointer != nullptr && pointer->gadget == kShapeSettingsHealingMode) {
            ChooseHealingMode(window);
        }
        break;
    case kEventReleased:
        if (pointer != nullptr) {
            Released(pointer->gadget);
        }
        break;
    case kEventDragStep:
        if (pointer != nullptr) {
            DragStepped(pointer->gadget, pointer->value);
        }
        break;
    default:
        break;
    }
    return 1;
}

// Recognises the pick by its pointer function, so a different callback tool counts as not running
// and no flag has to be kept in step.
bool IsPantoPickRunning() {
    return GetCallbackToolData() == PantoPickPointer;
}

void StartPantoPick() {
    // Starting again would reset gPanto and lose the anchor of a drag in progress.
    if (IsPantoPickRunning()) {
        return;
    }
    SelectPick(kShapeSettingsPantoPick, true);
    const cPenEvent pointer = GetLastPenEvent();
    // Cleared before the tool starts, so no press is left over from the last pick; the pen's last
    // place gives the overlay a position before the first event arrives.
    gPanto = cPantoPick{};
    gPanto.x = CanvasPoint(pointer.x);
    gPanto.y = CanvasPoint(pointer.y);
    gPanto.firstX = gPanto.x;
    gPanto.firstY = gPanto.y;
    if (!StartCallbackToolWithOverlay(PantoPickPointer, EndPantoPick, nullptr, DrawPantoPickOverlay)) {
        // Undoes the selection made above, since the button must not stay down for a pick that
        // never began.
        SelectPick(kShapeSettingsPantoPick, false);
    }
}

void TogglePantoPick() {
    if (IsPantoPickRunning()) {
        EndCallbackTool();
    } else {
        StartPantoPick();
    }
}

void ToggleHealingPick() {
    ToggleHealingSourcePick();
}

void DrawPantoPickOverlay(cHudContext* overlay) {
    if (overlay == nullptr) {
        return;
    }
    const cPoint2D current{double(gPanto.x), double(gPanto.y)};
    overlay->DrawHandleAt(current, kPantoReticule, cHudStyle(kPantoPointerColour), 0);
    // Before the press there is no anchor to draw from, so only the handle at the pointer appears.
    if (gPanto.pressed) {
        overlay->DrawLine(cPoint2D{double(gPanto.firstX), double(gPanto.firstY)}, current, cHudStyle(kPantoLineColour));
    }
}

void ShowHealingSourceMode() {
    const int32_t mode = GetHealingSource();
    // A mode outside the table leaves the label as it was rather than reading past the array.
    if (gShapeWindow != nullptr && mode >= 0 && mode < 6) {
        gShapeWindow->SetGadgetLabel(kShapeSettingsHealingMode, Text(kShapeModeNames[mode]));
    }
}

// Brings the healing point and mode up to date from the tools; the panto entries are not touched.
void RefreshHealingSource() {
    if (gShapeWindow != nullptr) {
        ShowHealingPoint();
        ShowHealingSourceMode();
    }
}
