/*
 * Connects the settings records and their panels to the code that uses them, through small adapter
 * objects and plain callback functions. The adapters hold no data of their own: a query from the
 * pen channels, the compositor or playback looks up the record during the call, so an edit counts
 * from the next query on. Control also runs between the panels and their toggles in both
 * directions: a toggle closes a panel through an adapter, and a panel's listener reports its state
 * back to the toggle code. InstallSettingsPanels registers the adapters and callbacks, and until
 * it has run none of these routes exists.
 */
#include "app/settings_panels_link.h"

#include "app/mouse_channels.h"
#include "app/pen_colors.h"
#include "document/layer_blending.h"
#include "effects/stack_panel/stroke_recorder.h"
#include "mainwindow/panel_toggles.h"
#include "mainwindow/status_bar.h"
#include "panels/lighttable/light_table_panel.h"
#include "panels/lighttable/light_table_settings.h"
#include "panels/picture_chooser.h"
#include "panels/preview_settings.h"
#include "panels/tool/connection_settings.h"
#include "panels/tool/shape_settings_panel.h"
#include "playback/transport_frame.h"
#include "tools/framework/connection.h"
#include "tools/framework/out_of_pegs.h"
#include "panels/animation/path_manager.h"
#include "panels/animation/pixel_tracker_panel.h"

namespace {

// The pen channels read the connection settings record.
class cConnectionSettingsLink : public nConnectionSettings::cConnectionSettingsHooks {
public:
    // These getters pass the record's values on in its own units; any conversion to a channel
    // value is left to the caller.
    double GetFadeDistance() override { return GetConnectionSettings().Fade; }
    double GetOrientation() override { return GetConnectionSettings().Orientation; }
    double GetDirectionOffset() override { return GetConnectionSettings().Direction; }
    int32_t GetSpeedScale() override { return GetConnectionSettings().Speed; }
    // Writes straight into the shared record, so code reading Speed there sees the new value too.
    void SetSpeedScale(int32_t speed) override { GetConnectionSettings().Speed = speed; }
    // Hands out a pointer into the record rather than a copy, so a curve rebuilt in place shows
    // through a pointer obtained earlier.
    const uint8_t* GetSpeedCurve() override { return GetConnectionSettings().SpeedCurve; }
};

// The compositor reads the light table record as its state: level d of a side is slot 10 - d (previous) or 9 + d
// (next), a colour mode outside 0 to 3 colours flat, and the range colour of level d is the one the record gives it.
class cLightTableLink : public nLayerBlending::cLayerBlendingSources {
public:
    void GetLightTableSettings(cLightTableState& state) override {
        // The leading :: is needed because this method has the same name as the free function and
        // hides it inside the class.
        const cPanellighttable& s = ::GetLightTableSettings();
        // Starts from a default state so that nothing the caller left in it survives in a field
        // not assigned below.
        state = cLightTableState();
        state.mActive = s.Active;
        state.mDensity = s.Opacity;
        // Levels count from 1 at the current frame outwards, while the state's arrays count from
        // 0. Level 1 reads slots 9 and 10 into index 0, and level 3 reads slots 7 and 12 into
        // index 2. The record's slots therefore run from the farthest previous level up to the
        // farthest next one, with the two nearest side by side in the middle.
        for (int32_t d = 1; d <= cLightTableState::kSlotsPerSide; ++d) {
            state.mPrevSlotOn[d - 1] = s.LevelOn[10 - d];
            state.mPrevSlotValue[d - 1] = s.LevelPercent[10 - d];
            state.mNextSlotOn[d - 1] = s.LevelOn[9 + d];
            state.mNextSlotValue[d - 1] = s.LevelPercent[9 + d];
            // The colour lookups take the level d itself, not the array index d - 1.
            state.mPrevRange[d - 1] = s.GetPrevLevelColor(d);
            state.mNextRange[d - 1] = s.GetNextLevelColor(d);
        }
        state.mInterval = s.Interval;
        state.mImageMarkColor = uint32_t(s.MarkColor);
        state.mModePrev = Mode(s.PrevMode);
        state.mModeNext = Mode(s.NextMode);
        state.mPrevColor = s.PrevColor;
        state.mNextColor = s.NextColor;
        // Any non-zero Front becomes 1, so the compositor receives only 0 or 1.
        state.mBlendMode = s.Front != 0 ? 1 : 0;
        state.mOoPAntiAliasing = s.OutOfPegAntiAliasing;
    }
    // Level d of a side is the out-of-pegs key -d (previous) or d (next); only a displaced drawing needs the mapping.
    bool GetLightTableOutOfPegTransform(int32_t slot, double transform[4]) override {
        // The slot goes to the lookup unchanged as its signed key, so -2 asks for the second
        // previous level and 2 for the second next one.
        bool found = false;
        const cOutOfPegPlacement placement = GetOutOfPegValue(::GetLightTableSettings(), slot, &found);
        // A missing key and a stored placement without displacement give the same answer. The
        // transform array is left untouched on false, so the caller must check the result before
        // reading it.
        if (!found || !placement.IsDisplaced()) {
            return false;
        }
        // The order x, y, angle, zoom is the layout of the four-element array; changing it here
        // means changing its reader too.
        transform[0] = placement.x;
        transform[1] = placement.y;
        transform[2] = placement.angle;
        transform[3] = placement.zoom;
        return true;
    }
    void DrawLightTablePegsBar(cRGBABlock& image) override { GetOutOfPegs().DrawPegsBar(image); }

private:
    // Modes 0 to 3 pass through and everything else becomes 1, so both 9 and -1 give mode 1.
    static int32_t Mode(int32_t mode) { return mode >= 0 && mode <= 3 ? mode : 1; }
};

// Playback switches the record's levels.
class cLightTableLevelsLink : public nPlayback::cLightTableLevels {
public:
    // The list holds slot numbers, not distances: in {7, 8, 9, 10, 11, 12} the first three are
    // previous levels and the last three next ones. A caller that keeps this list before disabling
    // levels can pass it to EnableLevels to bring back exactly those.
    std::vector<int32_t> GetEnabledLevels() override { return ::GetLightTableSettings().GetEnabledLevels(); }
    void DisableLevels(const std::vector<int32_t>& levels) override { ::GetLightTableSettings().DisableLevels(levels); }
    void EnableLevels(const std::vector<int32_t>& levels) override { ::GetLightTableSettings().EnableLevels(levels); }
};

// The main window's toggle closes the connection settings panel.
class cPanelToggleLink : public nPanelToggles::cPanelToggleHooks {
public:
    // The :: selects the free function; without it this method would call itself without end, and
    // the same holds for CloseStrokeRecorder below.
    void CloseConnectionSettingsPanel() override { ::CloseConnectionSettingsPanel(); }
    void ClosePreviewSettingsWindow() override { ::ClosePreviewSetPanel(); }
    void CloseStrokeRecorder() override { ::CloseStrokeRecorder(); }
    void ClosePixelTracker() override { ::ClosePixelTrackerPanel(); }
    void CloseShapeSettingsWindow() override { ::CloseShapeSettingsPanel(); }
};

// The colour history and the used-tools history offer their pictures in the picture chooser, in a grid that a
// release between the pictures leaves open.
class cImagePopupLink : public nSetupPanels::cSetupPanelHooks {
public:
    // The width is part of the hook's signature but has no effect here. The choice comes back
    // through chosen, and the result is the picture chooser's own.
    bool ShowImagePopup(const cPointerArray& images, int32_t width, int32_t& chosen, int32_t x, int32_t y) override {
        (void)width;
        return ChoosePicture(images, chosen, x, y, false, false);
    }
};

// The out-of-peg shape edits the light table's values and shows its progress in the status bar.
class cOutOfPegShapeLink : public cLightTableOutOfPegLink {
public:
    void SetStatusText(const cWString& main, const cWString& right) override {
        // Without a status bar the text is dropped and the shape editing carries on.
        if (cStatusBar* bar = GetStatusBar(); bar != nullptr) {
            bar->SetText(main, right, false);
        }
    }
};

// The light table record reaches its panel window.
void RefreshLightTablePanelWindow() {
    // The panel's callbacks take no arguments, so this function and the two after it supply the
    // shared record themselves.
    RefreshLightTableWindow(::GetLightTableSettings());
}

void CreateLightTablePanelWindow() {
    CreateLightTableWindow(::GetLightTableSettings());
}

void RefreshLightTableOutOfPegButtons() {
    RefreshOutOfPegPanelButtons(::GetLightTableSettings());
}

void ReportLightTablePanel(uint32_t event) {
    nPanelToggles::ReportPanelEvent(nPanelToggles::kPanelLightTable, event);
}

// The install calls below receive the addresses of these objects, which is why they have static
// storage instead of being locals of InstallSettingsPanels.
cOutOfPegShapeLink gOutOfPegShape;
cImagePopupLink gImagePopup;
cConnectionSettingsLink gConnectionSettings;
cLightTableLink gLightTable;
cLightTableLevelsLink gLightTableLevels;
cPanelToggleLink gPanelToggles;

// Event-style listeners forward the panel's event code unchanged and add only the panel's
// identifier; the listeners taking a bool turn it into an opened or closed notice instead.
void ReportConnectionSettingsPanel(uint32_t event) {
    nPanelToggles::ReportPanelEvent(nPanelToggles::kPanelConnectionSettings, event);
}

void ReportStrokeRecorder(bool shown) {
    if (shown)
        nPanelToggles::NotifyPanelOpened(nPanelToggles::kPanelStrokeRecorder);
    else
        nPanelToggles::NotifyPanelClosed(nPanelToggles::kPanelStrokeRecorder);
}

void ReportPathManager(bool shown) {
    if (shown)
        nPanelToggles::NotifyPanelOpened(nPanelToggles::kPanelPathManager);
    else
        nPanelToggles::NotifyPanelClosed(nPanelToggles::kPanelPathManager);
}

void ReportPixelTracker(bool shown) {
    if (shown)
        nPanelToggles::NotifyPanelOpened(nPanelToggles::kPanelPixelTracker);
    else
        nPanelToggles::NotifyPanelClosed(nPanelToggles::kPanelPixelTracker);
}

void ReportShapeSettingsPanel(uint32_t event) {
    nPanelToggles::ReportPanelEvent(nPanelToggles::kPanelShapeSettings, event);
}

void ReportPreviewSetPanel(uint32_t event) {
    nPanelToggles::ReportPanelEvent(nPanelToggles::kPanelPreviewSettings, event);
}

} // namespace

void InstallSettingsPanels() {
    nConnectionSettings::InstallHooks(&gConnectionSettings);
    SetConnectionSettingsPanelListener(ReportConnectionSettingsPanel);
    SetPreviewSetPanelListener(ReportPreviewSetPanel);
    SetShapeSettingsPanelListener(ReportShapeSettingsPanel);
    SetStrokeRecorderListener(ReportStrokeRecorder);
    SetPathManagerListener(ReportPathManager);
    SetPixelTrackerListener(ReportPixelTracker);
    InstallPathManager();
    nPanelToggles::InstallHooks(&gPanelToggles);
    // Changes a copy of the current seams and stores it back, so that the other members keep what
    // was set elsewhere.
    cConnectionSeams connections = ConnectionSeams();
    connections.showConnectionSettingsPanel = OpenConnectionSettingsPanel;
    SetConnectionSeams(connections);
    nLayerBlending::InstallSources(&gLightTable);
    nPlayback::InstallLightTableLevels(&gLightTableLevels);
    nSetupPanels::InstallHooks(&gImagePopup);
    // Unlike the connection seams, this set is built from defaults, so storing it replaces
    // whatever light table panel seams were there before.
    cLightTablePanelSeams lightTablePanel;
    lightTablePanel.refresh = RefreshLightTablePanelWindow;
    lightTablePanel.createWindow = CreateLightTablePanelWindow;
    lightTablePanel.refreshOutOfPegButtons = RefreshLightTableOutOfPegButtons;
    SetLightTablePanelSeams(lightTablePanel);
    SetLightTablePanelListener(ReportLightTablePanel);
    nOutOfPegShape::InstallHooks(&gOutOfPegShape);
}

// The calls here run in the reverse order of their counterparts in InstallSettingsPanels. A null
// pointer takes the place of each adapter or listener.
void RemoveSettingsPanels() {
    nOutOfPegShape::InstallHooks(nullptr);
    SetLightTablePanelListener(nullptr);
    SetLightTablePanelSeams(cLightTablePanelSeams());
    nSetupPanels::InstallHooks(nullptr);
    nPlayback::InstallLightTableLevels(nullptr);
    nLayerBlending::InstallSources(nullptr);
    cConnectionSeams connections = ConnectionSeams();
    // Clears just the one member set at installation, again through a copy, so the remaining
    // connection seams stay in place.
    connections.showConnectionSettingsPanel = nullptr;
    SetConnectionSeams(connections);
    nPanelToggles::InstallHooks(nullptr);
    SetStrokeRecorderListener(nullptr);
    SetPreviewSetPanelListener(nullptr);
    SetConnectionSettingsPanelListener(nullptr);
    nConnectionSettings::InstallHooks(nullptr);
}
