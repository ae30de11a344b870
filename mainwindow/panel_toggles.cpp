/*
 * Holds a remembered open state for each panel in gOpen and turns a toggle into the operation that
 * opens or closes the panel. Both kRows and gOpen are indexed by ePanel, so the rows must stay in
 * the order of the enum. Reports from panels go through SetState, while TogglePanel stores the
 * flipped state itself, runs the operation and then sets the button from whatever is stored.
 * Opening goes through an action name; closing uses an action name or, for some panels, a method
 * of the installed hooks.
 */
#include "mainwindow/panel_toggles.h"

#include <cstring>

#include "document/layer.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "gui/requester.h"
#include "mainwindow/action_table.h"
#include "mainwindow/menu_panel.h"

namespace nPanelToggles {

namespace {

// The tool context reasons around a change of the current layer's drawing mode.
constexpr uint32_t kToolContextDrawMode = 12;

// clang-format off
const cPanelToggleRow kRows[kPanelCount] = {
    {"ToggleMainPanel", "OpenMainPanel", "CloseMainPanel", 510},
    {"TogglePalettePanel", "OpenPalettePanel", "ClosePalettePanel", 430},
    {"ToggleToolPanel", "OpenToolPanel", "CloseToolPanel", 460},
    {"ToggleMixer", "OpenMixer", "CloseMixer", 420},
    {"ToggleLTPanel", "OpenLTPanel", "CloseLTPanel", 490},
    {"ToggleRemotePanel", "OpenRemotePanel", "CloseRemotePanel", 470},
    {"ToggleNavigatorPanel", "OpenNavigatorPanel", "CloseNavigatorPanel", 410},
    {"ToggleEffectPanel", "OpenEffectPanel", "CloseEffectPanel", 480},
    {"ToggleLibraryImagePanel", "OpenLibraryImagePanel", "CloseLibraryImagePanel", 325},
    {"ToggleGuidelinePanel", "OpenGuidelinePanel", "CloseGuidelinePanel", 320},
    {"ToggleShareServicesPanel", "OpenShareServicesPanel", "CloseShareServicesPanel", 330},
    {"ToggleCoordinates", "OpenCoordinates", "CloseCoordinates", 0},
    {"ToggleGradient", "OpenGradient", "CloseGradient", 0},
    {"ToggleDisplayOptionPanel", "OpenDisplayOptionPanel", "CloseDisplayOptionPanel", 0},
    {"ToggleMenuPaper", "OpenPaper", "ClosePaper", 0},
    {"TogglePathManagerPanel", "OpenPathManagerPanel", "ClosePathManagerPanel", 0},
    {"TogglePixelTrackerPanel", "OpenPixelTrackerPanel", nullptr, 0},
    {"ToggleStrokeRecorderPanel", "OpenStrokeRecorderPanel", nullptr, 0},
    {"ToggleConnectionSettingsPanel", "OpenConnectionSettingsPanel", nullptr, 0},
    {"TogglePreviewSetPanel", "OpenPreviewSetPanel", nullptr, 0},
    {"ToggleShapeSettingsPanel", "OpenShapeSettingsPanel", nullptr, 0},
    {"ToggleAnimatorToolBox", "OpenAnimatorToolBox", "CloseAnimatorToolBox", 0},
    {"ToggleVideoInPanel", "OpenVideoInPanel", "CloseVideoInPanel", 0},
    {"ToggleVideoOutPanel", "OpenVideoOutPanel", "CloseVideoOutPanel", 0},
};
// clang-format on

int32_t gOpen[kPanelCount] = {};

cPanelToggleHooks gDefaultPanelToggleHooks;
// Used without a null test, so it must point at a live object: InstallHooks swaps null for the
// default, and the caller keeps ownership of anything else it installs.
cPanelToggleHooks* gPanelToggleHooks = &gDefaultPanelToggleHooks;

bool IsValid(ePanel panel) {
    return panel >= 0 && panel < kPanelCount;
}

void UpdateButton(ePanel panel) {
    const int32_t id = kRows[panel].buttonId;
    if (id == 0)
        return;
    // Without a menu panel the state lives in gOpen alone.
    if (cAIRequester* menuPanel = GetMenuPanelWindow())
        cAIRequester::SelectGadget(menuPanel, id, gOpen[panel] != 0);
}

// The value is stored first because UpdateButton reads it back from gOpen.
void SetState(ePanel panel, int32_t value) {
    gOpen[panel] = value;
    UpdateButton(panel);
}

// The close of the panels whose close is not an action of their own.
void RunClose(ePanel panel) {
    // The named cases are exactly the rows with a null closeAction. A new row without a close
    // action needs a case here, or the default would pass null to RunActionList.
    switch (panel) {
    case kPanelPixelTracker:
        gPanelToggleHooks->ClosePixelTracker();
        return;
    case kPanelStrokeRecorder:
        gPanelToggleHooks->CloseStrokeRecorder();
        return;
    case kPanelConnectionSettings:
        gPanelToggleHooks->CloseConnectionSettingsPanel();
        return;
    case kPanelPreviewSettings:
        gPanelToggleHooks->ClosePreviewSettingsWindow();
        return;
    case kPanelShapeSettings:
        gPanelToggleHooks->CloseShapeSettingsWindow();
        return;
    default:
        RunActionList(kRows[panel].closeAction);
        return;
    }
}

} // namespace

// A value out of range gets the main panel's row, so the reference is valid for any argument.
const cPanelToggleRow& GetPanelToggleRow(ePanel panel) {
    return kRows[IsValid(panel) ? panel : kPanelMain];
}

cPanelToggleHooks& Hooks() {
    return *gPanelToggleHooks;
}

void InstallHooks(cPanelToggleHooks* hooks) {
    gPanelToggleHooks = hooks != nullptr ? hooks : &gDefaultPanelToggleHooks;
}

void NotifyPanelOpened(ePanel panel) {
    if (!IsValid(panel))
        return;
    if (panel == kPanelShareServices)
        gPanelToggleHooks->HideShareButtonCallout();
    SetState(panel, 1);
}

void NotifyPanelClosed(ePanel panel) {
    if (IsValid(panel))
        SetState(panel, 0);
}

void ReportPanelEvent(ePanel panel, uint32_t event) {
    if (event == kPanelOpenedEvent)
        NotifyPanelOpened(panel);
    else if (event == kPanelClosedEvent)
        NotifyPanelClosed(panel);
}

bool IsPanelOpen(ePanel panel) {
    return IsValid(panel) && gOpen[panel] != 0;
}

bool IsButtonPanelOpen(int32_t buttonId) {
    // Many rows hold 0 for no button; without this test 0 would match the first of them, the
    // coordinates row.
    if (buttonId == 0)
        return false;
    for (int32_t panel = 0; panel < kPanelCount; ++panel)
        if (kRows[panel].buttonId == buttonId)
            return gOpen[panel] != 0;
    return false;
}

bool FindPanelByToggleName(const char* toggleName, ePanel* panel) {
    if (toggleName == nullptr)
        return false;
    for (int32_t i = 0; i < kPanelCount; ++i) {
        if (std::strcmp(kRows[i].toggleName, toggleName) == 0) {
            // The output is written only on a match, and may be null when the caller just asks
            // whether the name exists.
            if (panel != nullptr)
                *panel = ePanel(i);
            return true;
        }
    }
    return false;
}

void TogglePanel(ePanel panel) {
    if (!IsValid(panel))
        return;
    const cPanelToggleRow& row = kRows[panel];
    if (panel == kPanelShareServices) {
        RunActionList(gOpen[panel] != 0 ? row.closeAction : row.openAction);
        return;
    }
    const int32_t was = gOpen[panel];
    // The flip comes before the operation so that a report made while it runs has the last word.
    // From 0 the state becomes 1; if the panel reports closing during its open action, it ends at
    // 0 and the button is cleared below. The old value is kept in was, since gOpen may have
    // changed by then.
    gOpen[panel] = 1 - was;
    if (was != 0)
        RunClose(panel);
    else
        RunActionList(row.openAction);
    UpdateButton(panel);
}

void TogglePixelTrackerPanel() {
    TogglePanel(kPanelPixelTracker);
}

void ToggleStrokeRecorderPanel() {
    TogglePanel(kPanelStrokeRecorder);
}

void ToggleConnectionSettingsPanel() {
    TogglePanel(kPanelConnectionSettings);
}

void SetPreserveTransparency() {
    // Sent even when there is no current layer, so the before and after calls stay paired.
    nTools::Hooks().ToolContextChanged(nTools::kToolContextBefore | kToolContextDrawMode);
    if (cMultiProject* clip = GetCurrentProject(); clip != nullptr && clip->mCurrentLayer != nullptr)
        clip->mCurrentLayer->SetPreserveTransparency(true);
    nTools::Hooks().ToolContextChanged(kToolContextDrawMode);
}

// Clears the states only: buttons already shown keep their look and the installed hooks stay.
void ResetPanelToggles() {
    for (int32_t& value : gOpen)
        value = 0;
}

} // namespace nPanelToggles
