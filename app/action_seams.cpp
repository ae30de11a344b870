#include "app/action_seams.h"

#include <map>
#include <memory>

#include "app/layer_preset_panel.h"
#include "app/main_settings.h"
#include "app/pen_colors.h"
#include "app/preferences_panel.h"
#include "app/shell_helpers.h"
#include "document/drawing_recorder.h"
#include "document/layers/layer_presets.h"
#include "gui/cursor_shapes.h"
#include "gui/input_state.h"
#include "gui/interface_scale.h"
#include "mainwindow/action_table.h"
#include "mainwindow/brush_color_actions.h"
#include "mainwindow/document_actions.h"
#include "mainwindow/layer_actions.h"
#include "mainwindow/layer_panel.h"
#include "panels/drawing_recorder_panel.h"
#include "storyboard/storyboard_panel.h"

namespace {

// The canvas cursor's eight styles in turn; the settings keep the style for the next start.
void NextCursorShape() {
    cMainSettings& settings = GetMainSettings();
    settings.cursorStyle = (settings.cursorStyle + 1) % 8;
    SetDefaultCursorStyle(settings.cursorStyle);
}

// The tools read the setting at every preview, so flipping it is all the switch needs.
void ToggleBrushDrawDisplaySetting() {
    cMainSettings& settings = GetMainSettings();
    settings.displayBrushDraw = !settings.displayBrushDraw;
}

// The arrow keys move in the storyboard panel while it is shown; otherwise the layer move does its own work.
bool StepInStoryboardPanel(eArrow arrow, bool extend) {
    switch (arrow) {
    case eArrow::kUp:
        return StoryboardPanelStepUp(extend, false);
    case eArrow::kDown:
        return StoryboardPanelStepDown(extend, false);
    case eArrow::kLeft:
        return StoryboardPanelStepLeft(extend, false);
    case eArrow::kRight:
        return StoryboardPanelStepRight(extend, false);
    }
    return false;
}

// The new-layer presets' actions in the action registry: each gets an entry under its identity text, so that keys,
// menus and custom panels run it like the flips' actions.
class cPresetActionRegistry : public nExtraActions::cExtraActionHooks {
public:
    void AddExtraAction(nExtraActions::cExtraAction* action) override {
        if (action == nullptr || mEntries.count(action) != 0)
            return;
        cGUID id;
        id.FromString(action->mName);
        auto entry = std::make_unique<cRegisteredAction>(id, action->mLabel, &RunPresetEntry, action);
        RegisterAction(entry.get());
        mEntries[action] = std::move(entry);
    }
    void RemoveExtraAction(nExtraActions::cExtraAction* action) override {
        const auto found = mEntries.find(action);
        if (found == mEntries.end())
            return;
        UnregisterAction(found->second.get());
        mEntries.erase(found);
    }

private:
    static void RunPresetEntry(void* data) {
        const auto* action = static_cast<const nExtraActions::cExtraAction*>(data);
        if (action->mRun != nullptr)
            action->mRun(action->mData);
    }
    std::map<nExtraActions::cExtraAction*, std::unique_ptr<cRegisteredAction>> mEntries;
};
cPresetActionRegistry gPresetActionRegistry;

} // namespace

void InstallActionSeams() {
    nExtraActions::InstallHooks(&gPresetActionRegistry);
    cLayerActionSeams layerSeams = GetLayerActionSeams();
    layerSeams.openNewLayerPresetPanel = OpenNewLayerPresetPanel;
    layerSeams.isXSheetTabShown = IsXSheetTabShown;
    layerSeams.storyboardPanelStep = StepInStoryboardPanel;
    layerSeams.storyboardPanelInstanceStep = [](bool next) {
        return next ? StoryboardPanelStepRight(false, true) : StoryboardPanelStepLeft(false, true);
    };
    SetLayerActionSeams(layerSeams);
    cDocumentActionSeams documentSeams = GetDocumentActionSeams();
    documentSeams.openInBrowser = OpenInBrowser;
    documentSeams.nextCursorShape = NextCursorShape;
    documentSeams.openSettingsPanel = [] { OpenPreferencesPanel(0); };
    SetDocumentActionSeams(documentSeams);
    cPenColorActionSeams penSeams;
    penSeams.getAPenColor = GetAPenColor;
    penSeams.getBPenColor = GetBPenColor;
    penSeams.setAPenColor = SetAPenColor;
    penSeams.setBPenColor = SetBPenColor;
    penSeams.storeBPenColor = StoreBPenColor;
    penSeams.pickBColor = PickBColor;
    penSeams.toggleBrushDrawDisplay = ToggleBrushDrawDisplaySetting;
    SetPenColorActionSeams(penSeams);
    cDrawingRecorderHooks recorderHooks;
    recorderHooks.refreshPanel = InvalidateDrawingRecorderPanel;
    recorderHooks.pointerPosition = [](int32_t& x, int32_t& y) {
        x = GetInputState().canvasX;
        y = GetInputState().canvasY;
    };
    recorderHooks.interfaceScale = GetUiScale;
    SetDrawingRecorderHooks(recorderHooks);
}
