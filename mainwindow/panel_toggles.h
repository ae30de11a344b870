#pragma once
// The remembered open state of the panels that the Window menu ticks and the menu panel's toggle buttons show, and the
// toggles that open or close them. The state follows what the panels report (their windows' events 128 and 129) and
// what the toggles did; it never asks the windows. All panels start closed; nothing is saved. User-interface thread
// only.
#include <cstdint>

namespace nPanelToggles {

// The panels with a remembered state, in the order of their table.
enum ePanel : int32_t {
    kPanelMain = 0,
    kPanelPalette,
    kPanelTool,
    kPanelMixer, // the layer panel window
    kPanelLightTable,
    kPanelRemote, // the transport panel
    kPanelNavigator,
    kPanelEffect, // the effect-stack panel
    kPanelLibraryImage,
    kPanelGuideline,
    kPanelShareServices,
    kPanelCoordinates,
    kPanelGradient,
    kPanelDisplayOptions,
    kPanelPaper,
    kPanelPathManager,
    kPanelPixelTracker,
    kPanelStrokeRecorder,
    kPanelConnectionSettings,
    kPanelPreviewSettings,
    kPanelShapeSettings,
    kPanelAnimatorToolBox,
    kPanelVideoIn,
    kPanelVideoOut,
    kPanelCount
};

// The window events a panel reports from its own event callback.
inline constexpr uint32_t kPanelOpenedEvent = 128;
inline constexpr uint32_t kPanelClosedEvent = 129;

// One panel's row: the name of its toggle (an action name, or the name the Window menu uses), the actions that open
// and close it (null where the close is not an action), and the id of the menu panel's button that mirrors the state
// (0 for none).
struct cPanelToggleRow {
    const char* toggleName;
    const char* openAction;
    const char* closeAction;
    int32_t buttonId;
};
const cPanelToggleRow& GetPanelToggleRow(ePanel panel);

// What the toggles reach in panels that are not in the program yet. Every default does nothing; the owners install
// their implementation, tests a recorder. Installing null restores the defaults.
class cPanelToggleHooks {
public:
    virtual ~cPanelToggleHooks() = default;
    // Hides the callout of the menu panel's share button.
    virtual void HideShareButtonCallout() {}
    // Closes of the panels whose close is not an action.
    virtual void ClosePixelTracker() {}
    virtual void CloseStrokeRecorder() {}
    virtual void CloseConnectionSettingsPanel() {}
    // The preview settings and shape settings windows, closed only when they exist.
    virtual void ClosePreviewSettingsWindow() {}
    virtual void CloseShapeSettingsWindow() {}
};
cPanelToggleHooks& Hooks();
void InstallHooks(cPanelToggleHooks* hooks);

// The panel opened or closed: the state becomes 1 or 0 and the menu panel's button (when the panel has one and the
// menu panel exists) follows.
// The share services panel's opening first hides the share button's callout.
void NotifyPanelOpened(ePanel panel);
void NotifyPanelClosed(ePanel panel);
// For a panel's event callback: event 128 reports the opening, 129 the closing; other events are ignored.
void ReportPanelEvent(ePanel panel, uint32_t event);

// The remembered state, read by the Window menu's ticks and the menu panel's layout.
bool IsPanelOpen(ePanel panel);
// The remembered state of the panel whose menu panel button has this id; false for an id no panel has.
bool IsButtonPanelOpen(int32_t buttonId);
// The panel whose toggle has this name (as the table spells it); false when none has.
bool FindPanelByToggleName(const char* toggleName, ePanel* panel);

// The toggle: stores the flipped state, then runs the close operation when the panel was open and the open operation
// when it was closed, and sets the button. The share services toggle only runs the operation: its panel's reports set
// the state. A panel that refuses to open stays marked open until it reports closing, so the next toggle closes it.
void TogglePanel(ePanel panel);
// The toggles that have no action row of their own (the Window menu calls them).
void TogglePixelTrackerPanel();
void ToggleStrokeRecorderPanel();
void ToggleConnectionSettingsPanel();

// For scripts: switches preserve transparency on for the current layer, telling the tools before and after, without
// a redraw.
void SetPreserveTransparency();

// Every state back to closed (tests).
void ResetPanelToggles();

} // namespace nPanelToggles
