/*
 * Shows the line smoothing settings as a panel of toggles, a type menu and a value field, and
 * stores them in the configuration. The settings live in the smoothing module, not here: gadget
 * events and the script command go through its setters, and the gadgets are built from its current
 * values. LoadLineSmoothingSettings has to run first, because it creates the window that
 * ToggleLineSmoothingPanel opens. SaveLineSmoothingSettings writes the settings and deletes that
 * window.
 */
#include "panels/tool/line_smoothing_panel.h"

#include "config/config_access.h"
#include "config/localisation.h"
#include "foundation/config_file.h"
#include "foundation/geometry.h"
#include "foundation/wide_string_list.h"
#include "gui/menu.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "gui/string_gadget.h"
#include "gui/text_filter.h"
#include "panels/internal/panel_window.h"
#include "script/command_dispatcher.h"
#include "script/command_table.h"
#include "tools/framework/script_arguments.h"
#include "tools/shapes/line_smoothing.h"

namespace {

constexpr uint32_t kTextSmoothingTitle = 11022975;
constexpr uint32_t kTextActive = 22974;
constexpr uint32_t kTextType = 11022976;
constexpr uint32_t kTextRealTime = 22972;
constexpr uint32_t kTextHud = 11022977;
constexpr uint32_t kTextCatchUp = 11022860;
constexpr uint32_t kTextValue = 22970;
constexpr uint32_t kHelpActive = 22971;
constexpr uint32_t kHelpRealTime = 22973;
constexpr uint32_t kHelpHud = 11022985;
constexpr uint32_t kHelpCatchUp = 11022861;

// The window: made at (300, 300), as high as the catch-up row needs; the rows are 17 units high, 19 apart.
constexpr int32_t kSmoothingWindowX = 300;
constexpr int32_t kSmoothingWindowY = 300;
constexpr int32_t kSmoothingWindowWidth = 191;
constexpr int32_t kSmoothingWindowHeight = 102;
// One row pitch more than the plain height: 102 + 19 = 121.
constexpr int32_t kWindowHeightCatchUp = 121;
constexpr uint32_t kSmoothingWindowFlags = 0x100000 | 0x800000;
constexpr int32_t kSmoothingRowHeight = 17;
constexpr int32_t kSmoothingRowPitch = 19;
constexpr int32_t kSmoothingToggleWidth = 21;
constexpr int32_t kSmoothingGap = 4;

const char16_t kSmoothingSection[] = u"ShapeSettings";
const char16_t kSmoothingLayoutPrefix[] = u"PanelLineSmoothing-";

// Its address, not its value, is the window's user data, so the event callback can clear it when
// the window is deleted.
cAIRequester* gSmoothingWindow = nullptr;
void (*gButtonRefresh)() = nullptr;
// Replaces the menu call when set. Null means PopupAtGadget below.
nLineSmoothingPanel::tPopupMenu gPopup = nullptr;

void RefreshButton() {
    if (gButtonRefresh != nullptr)
        gButtonRefresh();
}

// Takes the right edge, not a width, because the columns are laid out by their edges.
cIntRect Rect(int32_t left, int32_t top, int32_t right) {
    return cIntRect{false, left, top, right - left, kSmoothingRowHeight};
}

void BuildLineSmoothingPanel(cAIRequester* window) {
    const cDrawSmoothingSettings& settings = GetDrawSmoothing();
    // The number of rows depends on the type, so a change of type needs a full rebuild and not
    // just new gadget values.
    const bool catchUpRow = settings.Type == kSmoothingAveragePoints;
    cAIRequester::BeginUpdate(window);
    cAIRequester::RemoveAllGadgets(window);
    // Sized before the content rectangle is read, as the columns and rows are laid out from that
    // rectangle.
    window->SetSize(kSmoothingWindowWidth, catchUpRow ? kWindowHeightCatchUp : kSmoothingWindowHeight);

    // Three columns from the content rectangle: the toggles at the right edge, the values from four tenths of the
    // width, the labels from the left edge to the toggles.
    const cIntRect r = window->GetRect(3);
    const int32_t right = r.x + r.width;
    const int32_t toggleLeft = right - kSmoothingToggleWidth;
    // Multiplied before dividing, since 4 / 10 in integers would be 0. A width of 180 puts the
    // values 72 units from the left.
    const int32_t valueLeft = r.x + r.width * 4 / 10;
    const int32_t labelRight = toggleLeft - kSmoothingGap;
    int32_t y = r.y;

    window->AddTextAligned(kLineSmoothingActiveLabel, Rect(r.x, y, labelRight), Text(kTextActive), kAlignRight);
    window->AddToggleGadget(kLineSmoothingActiveToggle, Rect(toggleLeft, y, right), cWString(), settings.IsActive != 0);
    y += kSmoothingRowPitch;
    window->AddText(kLineSmoothingTypeLabel, Rect(r.x, y, valueLeft - kSmoothingGap), Text(kTextType));
    window->AddValueField(kLineSmoothingTypeField, Rect(valueLeft, y, right), GetDrawSmoothingTypeName(settings.Type));
    y += kSmoothingRowPitch;
    window->AddText(kLineSmoothingRealTimeLabel, Rect(r.x, y, labelRight), Text(kTextRealTime));
    window->AddToggleGadget(kLineSmoothingRealTimeToggle, Rect(toggleLeft, y, right), cWString(),
                            settings.IsRealTime != 0);
    y += kSmoothingRowPitch;
    window->AddText(kLineSmoothingHudLabel, Rect(r.x, y, labelRight), Text(kTextHud));
    window->AddToggleGadget(kLineSmoothingHudToggle, Rect(toggleLeft, y, right), cWString(),
                            settings.IsHudActivated != 0);
    // The extra row moves y on by one pitch, so the value row below lands one row lower without a
    // case of its own.
    if (catchUpRow) {
        y += kSmoothingRowPitch;
        window->AddText(kLineSmoothingCatchUpLabel, Rect(r.x, y, labelRight), Text(kTextCatchUp));
        window->AddToggleGadget(kLineSmoothingCatchUpToggle, Rect(toggleLeft, y, right), cWString(),
                                settings.CatchUp != 0);
    }
    y += kSmoothingRowPitch;
    const int32_t entryRight = toggleLeft - kSmoothingGap;
    // The drag gadget takes the toggle column, and the entry ends one gap before it.
    window->AddGadgetKind14(kLineSmoothingValueDrag, Rect(toggleLeft, y, right), cWString());
    // The entry shows two decimals, while the stored setting may hold more. Confirming the entry
    // takes over the text as it stands.
    window->AddStringGadget(kLineSmoothingValueEntry, Rect(valueLeft, y, entryRight),
                            cWString::Format(u"%0.02f", settings.Value));
    window->AddText(kLineSmoothingValueLabel, Rect(r.x, y, valueLeft - kSmoothingGap), Text(kTextValue));

    window->SetGadgetHelp(kLineSmoothingActiveToggle, Text(kHelpActive), cWString());
    window->SetGadgetHelp(kLineSmoothingRealTimeToggle, Text(kHelpRealTime), cWString());
    window->SetGadgetHelp(kLineSmoothingHudToggle, Text(kHelpHud), cWString());
    // Guarded like the row itself, because the toggle exists for this one type.
    if (catchUpRow)
        window->SetGadgetHelp(kLineSmoothingCatchUpToggle, Text(kHelpCatchUp), cWString());
    window->SetGadgetHelp(kLineSmoothingValueEntry, Text(kHelpActive), cWString());
    window->SetGadgetHelp(kLineSmoothingValueDrag, Text(kHelpActive), cWString());
    cAIRequester::EndUpdate(window);
}

// Has the signature of tPopupMenu, so that it can stand in wherever no replacement is installed.
int32_t PopupAtGadget(cAIMenu* menu, int32_t current, cAIRequester* window, int32_t gadget) {
    return cAIMenu::PopupAtGadget(menu, current, kMenuBelow, window, gadget);
}

void ChooseType(cAIRequester* window) {
    const int32_t type = GetDrawSmoothing().Type;
    cAIMenu menu;
    // Stays -1 when the present type is none of those listed, which is possible because loading
    // accepts any stored number.
    int32_t current = -1;
    for (int32_t id = kSmoothingAverage; id <= kSmoothingAveragePoints; ++id) {
        // The item ids are the type constants themselves, while the current item is counted from
        // 0, hence the subtraction.
        if (id == type)
            current = id - kSmoothingAverage;
        menu.AddItem(GetDrawSmoothingTypeName(id), id, id == type ? kMenuItemMarked : 0, nullptr, nullptr);
    }
    const int32_t chosen =
        (gPopup != nullptr ? gPopup : PopupAtGadget)(&menu, current, window, kLineSmoothingTypeField);
    // A result outside the listed types, such as one that stands for no choice, leaves the setting
    // as it was.
    if (chosen >= kSmoothingAverage && chosen <= kSmoothingAveragePoints)
        cDrawSmoothingSettings::SetType(chosen);
}

// Toggles are worked out from the settings, not from the gadget's look: each handler stores the
// opposite of the present value.
void SmoothingGadgetReleased(cAIRequester* window, int32_t gadget) {
    const cDrawSmoothingSettings& settings = GetDrawSmoothing();
    switch (gadget) {
    case kLineSmoothingActiveToggle:
        cDrawSmoothingSettings::SetActive(settings.IsActive == 0);
        break;
    case kLineSmoothingRealTimeToggle:
        cDrawSmoothingSettings::SetRealTime(settings.IsRealTime == 0);
        // Changing real time, the HUD or the value also switches smoothing on, even when the
        // toggle was just turned off. The catch-up toggle leaves the active state alone.
        cDrawSmoothingSettings::SetActive(true);
        break;
    case kLineSmoothingHudToggle:
        cDrawSmoothingSettings::SetHudActivated(settings.IsHudActivated == 0);
        cDrawSmoothingSettings::SetActive(true);
        break;
    case kLineSmoothingCatchUpToggle:
        cDrawSmoothingSettings::SetCatchUp(settings.CatchUp == 0);
        break;
    case kLineSmoothingValueEntry:
        // The text is read before the setter runs, so a rebuild of the gadgets cannot take the
        // entry away first.
        cDrawSmoothingSettings::SetValue(cAIRequester::GetGadgetText(window, kLineSmoothingValueEntry).ToDouble());
        cDrawSmoothingSettings::SetActive(true);
        break;
    default:
        break;
    }
}

void CreateWindow() {
    // Makes repeated loading harmless: an existing window is kept.
    if (gSmoothingWindow != nullptr)
        return;
    // Made at the larger height. The build below sets the height that fits the current type.
    cAIRequester* window = CreateChildRequester(
        cIntRect{false, kSmoothingWindowX, kSmoothingWindowY, kSmoothingWindowWidth, kWindowHeightCatchUp},
        kSmoothingWindowFlags, Text(kTextSmoothingTitle), LineSmoothingPanelEvent);
    if (window == nullptr)
        return;
    gSmoothingWindow = window;
    // The event callback finds the panel's state through the window's user data.
    cAIRequester::SetUserData(window, &gSmoothingWindow);
    // Hands the rebuild function to the smoothing module, the counterpart of the setters used
    // here.
    SetLineSmoothingPanelRefresh(RefreshLineSmoothingPanel);
    BuildLineSmoothingPanel(window);
}

cWString FlagText(uint8_t on) {
    return cWString(on != 0 ? u"1" : u"0");
}

// The present value serves as the default, so a missing key changes nothing. Any number other than
// 0 counts as on.
bool ReadFlag(const char16_t* key, uint8_t current) {
    return GetConfigString(cWString(kSmoothingSection), cWString(key), FlagText(current)).ToInt() != 0;
}

// The type names of the script command, fixed words unlike the localised names in the menu. An
// unlisted type gives an empty word.
const char16_t* TypeWord(int32_t type) {
    switch (type) {
    case kSmoothingAverage:
        return u"average";
    case kSmoothingPulledString:
        return u"pulledstring";
    case kSmoothingAveragePoints:
        return u"averagepoints";
    default:
        return u"";
    }
}

} // namespace

void LoadLineSmoothingSettings() {
    // The window is made even if it is never opened, because the toggle action does not create
    // one.
    CreateWindow();
    const cWString section(kSmoothingSection);
    const cDrawSmoothingSettings& settings = GetDrawSmoothing();
    // Each setting falls back on its present value, so an empty configuration leaves the settings
    // as they are.
    cDrawSmoothingSettings::SetValue(
        GetConfigString(section, cWString(u"DrawSmoothing"), cWString::Format(u"%f", settings.Value)).ToDouble());
    // The method is taken as stored, also one that no smoother has.
    cDrawSmoothingSettings::SetType(
        GetConfigString(section, cWString(u"DrawSmoothingType"), cWString::Format(u"%d", settings.Type)).ToInt());
    cDrawSmoothingSettings::SetRealTime(ReadFlag(u"DrawSmoothingRT", settings.IsRealTime));
    cDrawSmoothingSettings::SetHudActivated(ReadFlag(u"DrawSmoothingHud", settings.IsHudActivated));
    cDrawSmoothingSettings::SetActive(ReadFlag(u"DrawSmoothingActive", settings.IsActive));
    cDrawSmoothingSettings::SetCatchUp(ReadFlag(u"DrawSmoothingCatchUp", settings.CatchUp));
}

void SaveLineSmoothingSettings() {
    const cWString section(kSmoothingSection);
    const cDrawSmoothingSettings& settings = GetDrawSmoothing();
    // The same keys as in LoadLineSmoothingSettings. The value is written with six decimals, finer
    // than the two shown in the panel.
    SetConfigString(section, cWString(u"DrawSmoothing"), cWString::Format(u"%f", settings.Value));
    SetConfigString(section, cWString(u"DrawSmoothingType"), cWString::Format(u"%d", settings.Type));
    SetConfigString(section, cWString(u"DrawSmoothingRT"), FlagText(settings.IsRealTime));
    SetConfigString(section, cWString(u"DrawSmoothingHud"), FlagText(settings.IsHudActivated));
    SetConfigString(section, cWString(u"DrawSmoothingActive"), FlagText(settings.IsActive));
    SetConfigString(section, cWString(u"DrawSmoothingCatchUp"), FlagText(settings.CatchUp));
    // Ends the panel's life along with the saving. Until the settings are loaded again the panel
    // functions find no window.
    DeletePanelWindow(gSmoothingWindow);
}

void ToggleLineSmoothingPanel() {
    // Without a window the call just refreshes the button.
    if (gSmoothingWindow != nullptr) {
        if (gSmoothingWindow->mOpen)
            gSmoothingWindow->Close();
        else
            gSmoothingWindow->OpenOrShowBin();
    }
    RefreshButton();
}

bool IsLineSmoothingPanelOpen() {
    return gSmoothingWindow != nullptr && gSmoothingWindow->mOpen;
}

// Builds all gadgets anew from the settings, so gadget images or text pointers must not be kept
// across this call.
void RefreshLineSmoothingPanel() {
    if (gSmoothingWindow != nullptr)
        BuildLineSmoothingPanel(gSmoothingWindow);
}

cAIRequester* GetLineSmoothingPanel() {
    return gSmoothingWindow;
}

int64_t LineSmoothingPanelEvent(cAIRequester* window, uint32_t code, void* data) {
    auto** state = static_cast<cAIRequester**>(cAIRequester::GetUserData(window));
    // Until CreateWindow has attached the user data, events are answered with 0 and nothing else
    // is touched.
    if (state == nullptr)
        return 0;
    // The cast is prepared for all events but used in the pointer cases alone, because data has
    // another type in the text and layout events.
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    switch (code) {
    case kEventDeleted:
        *state = nullptr;
        return 1;
    case kEventCloseAsked:
        window->Close();
        // Closing from the window itself bypasses ToggleLineSmoothingPanel, so the button has to
        // be told here.
        RefreshButton();
        return 0;
    case kEventTextEdited:
        // Filters the text in the record while it is being typed. The setting itself changes when
        // the entry reports its release.
        if (auto* edit = static_cast<cStringChangeRecord*>(data);
            edit != nullptr && edit->gadget == kLineSmoothingValueEntry)
            KeepUnsignedReal(edit->text);
        return 1;
    case kLayoutSaveEvent:
        if (const auto* layout = static_cast<const cAILayoutEvent*>(data); layout != nullptr && layout->file)
            window->SaveLayout(*layout->file, layout->section, cWString(kSmoothingLayoutPrefix));
        return 1;
    case kLayoutLoadEvent:
        if (const auto* layout = static_cast<const cAILayoutEvent*>(data); layout != nullptr && layout->file)
            window->LoadLayout(*layout->file, layout->section, cWString(kSmoothingLayoutPrefix), false, 0);
        // A loaded layout may change whether the window is open, so the button is refreshed
        // afterwards.
        RefreshButton();
        return 1;
    case kEventPressed:
        // The menu opens on the press, while the toggles and the entry act on the release.
        if (pointer != nullptr && pointer->gadget == kLineSmoothingTypeField)
            ChooseType(window);
        return 1;
    case kEventReleased:
        if (pointer != nullptr)
            SmoothingGadgetReleased(window, pointer->gadget);
        return 1;
    case kEventDragStep:
        if (pointer != nullptr && pointer->gadget == kLineSmoothingValueDrag) {
            // Each step is a difference that is added to the present value: at 5.0 a step of 2
            // gives 7.0. The drag also switches smoothing on.
            cDrawSmoothingSettings::SetValue(GetDrawSmoothing().Value + pointer->value);
            cDrawSmoothingSettings::SetActive(true);
        }
        return 1;
    default:
        return 1;
    }
}

void CvDrawSmoothing(cCommandContext& context, const cWString& arguments) {
    // A copy, not a reference, so that the answer still reports the settings from before the
    // changes below.
    const cDrawSmoothingSettings before = GetDrawSmoothing();
    cWStringList words;
    SplitArguments(words, arguments);
    // The arguments go by position: active, real time, value, HUD, type word, catch-up. Trailing
    // ones may be left out and keep their settings, so without arguments the command is a pure
    // query.
    const int32_t count = words.Count();
    if (count >= 1)
        cDrawSmoothingSettings::SetActive(words[0].ToInt() != 0);
    if (count >= 2)
        cDrawSmoothingSettings::SetRealTime(words[1].ToInt() != 0);
    if (count >= 3)
        cDrawSmoothingSettings::SetValue(words[2].ToDouble());
    if (count >= 4)
        cDrawSmoothingSettings::SetHudActivated(words[3].ToInt() != 0);
    if (count >= 5) {
        for (int32_t type = kSmoothingAverage; type <= kSmoothingAveragePoints; ++type) {
            // Case does not matter. A word that matches no type leaves the type unchanged and
            // gives no error.
            if (words[4].EqualsNoCase(cWString(TypeWord(type)))) {
                cDrawSmoothingSettings::SetType(type);
                // The sixth argument counts just together with averagepoints, the type that also
                // has the catch-up row in the panel.
                if (type == kSmoothingAveragePoints && count >= 6)
                    cDrawSmoothingSettings::SetCatchUp(words[5].ToInt() != 0);
            }
        }
    }
    // The answer has the order of the arguments, so a script can pass it back to restore the
    // former state, for example "1 0 5.000000 1 averagepoints 1".
    cWString answer = cWString::Format(u"%d %d %f %d ", before.IsActive != 0 ? 1 : 0, before.IsRealTime != 0 ? 1 : 0,
                                       before.Value, before.IsHudActivated != 0 ? 1 : 0);
    answer += TypeWord(before.Type);
    // Mirrors the argument rule: the catch-up flag is reported for this type alone.
    if (before.Type == kSmoothingAveragePoints)
        answer += cWString::Format(u" %d", before.CatchUp != 0 ? 1 : 0);
    AppendCommandResult(context, answer);
}

void InstallLineSmoothingCommand() {
    // Until this has run, the command name is not connected to its handler by this code.
    SetCommandHandler("cv_drawsmoothing", CvDrawSmoothing);
}

namespace nLineSmoothingPanel {

void SetButtonRefresh(void (*refresh)()) {
    gButtonRefresh = refresh;
}

// Passing null brings back the normal menu, since ChooseType tests the pointer at each call.
void SetMenuPopup(tPopupMenu popup) {
    gPopup = popup;
}

} // namespace nLineSmoothingPanel
