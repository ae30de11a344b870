// The built-in rows of the action table, in their stored order. A row whose operation is in the program calls it;
// every other row runs ActionNotAvailable.
#include "document/copy_paste_actions.h"
#include "document/document.h"
#include "document/exposure_actions.h"
#include "document/frame_scope.h"
#include "document/frames/hold_fetch.h"
#include "document/layers/instance_names.h"
#include "document/layer.h"
#include "document/layer_arrangement.h"
#include "document/layer_info.h"
#include "document/layer_list.h"
#include "document/layer_list_commands.h"
#include "document/layer_properties.h"
#include "document/multi_project.h"
#include "document/layers/scribbles_commands.h"
#include "document/undo.h"
#include "effects/filters/page_flip.h"
#include "effects/keys/key_list.h"
#include "effects/stack_panel/stack_gui.h"
#include "effects/stack_panel/stroke_recorder.h"
#include "formats/clip_file.h"
#include "formats/video_in_driver.h"
#include "foundation/file_path.h"
#include "gui/canvas_flash.h"
#include "gui/event_routing.h"
#include "gui/input_modes.h"
#include "gui/input_state.h"
#include "gui/req_bin.h"
#include "gui/requester.h"
#include "guidelines/guideline.h"
#include "image/scan_cleaning.h"
#include "mainwindow/about_window.h"
#include "mainwindow/flips/flip_panel.h"
#include "mainwindow/print_panel.h"
#include "mainwindow/action_table.h"
#include "mainwindow/bookmark_actions.h"
#include "mainwindow/brush_color_actions.h"
#include "mainwindow/diagnostics_menu.h"
#include "mainwindow/display_modes.h"
#include "mainwindow/display_options.h"
#include "mainwindow/document_actions.h"
#include "mainwindow/guideline_actions.h"
#include "mainwindow/guideline_panel.h"
#include "mainwindow/image_clipboard_actions.h"
#include "mainwindow/internal/current_clip.h"
#include "mainwindow/layer_actions.h"
#include "mainwindow/layer_panel.h"
#include "mainwindow/library_image_panel.h"
#include "mainwindow/main_panel.h"
#include "mainwindow/menu_panel.h"
#include "mainwindow/navigator.h"
#include "mainwindow/panel_toggles.h"
#include "mainwindow/search_engine.h"
#include "mainwindow/shape_entries.h"
#include "mainwindow/shortcut_panel.h"
#include "mainwindow/status_bar.h"
#include "mainwindow/tool_actions.h"
#include "panels/share/share_manager_panel.h"
#include "panels/chrono_panel.h"
#include "panels/color_group_panel.h"
#include "panels/colour/color_checker.h"
#include "panels/colour/color_checker_panel.h"
#include "panels/custom/custom_panel.h"
#include "panels/drawing_recorder_panel.h"
#include "panels/colour/color_panel.h"
#include "panels/colour/color_panel_palette.h"
#include "panels/colour/gradient_editor.h"
#include "panels/colour/screen_pick.h"
#include "panels/export_footage_panel.h"
#include "panels/image_mark_panel.h"
#include "panels/import_footage.h"
#include "panels/lighttable/light_table_panel.h"
#include "panels/peg_holes_registration.h"
#include "panels/lighttable/light_table_settings.h"
#include "panels/modify_project_panel.h"
#include "panels/new_project_panel.h"
#include "panels/preview_settings.h"
#include "panels/tool/connection_settings.h"
#include "panels/tool/coordinates_panel.h"
#include "panels/tool/shape_settings_panel.h"
#include "panels/undo_panel.h"
#include "panels/video_in_panel.h"
#include "panels/video_out_panel.h"
#include "playback/remote_control.h"
#include "playback/remote_panel.h"
#include "projectwindow/project_window.h"
#include "sound/track_mixer.h"
#include "storyboard/storyboard_actions.h"
#include "storyboard/storyboard_edl_export.h"
#include "storyboard/storyboard_export_dialog.h"
#include "timeline/timeline_audio.h"
#include "timeline/timeline_key_drags.h"
#include "timeline/timeline_layers.h"
#include "timeline/timeline_notes.h"
#include "tools/custom_brush/custom_brush_actions.h"
#include "tools/custom_brush/custom_brush_edit.h"
#include "tools/framework/coverage_operations.h"
#include "tools/framework/drawing_modes.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/paper.h"
#include "tools/framework/stencil_switch.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_registry.h"
#include "tools/panel/paper_panel.h"
#include "tools/panel/tools_panel.h"
#include "tools/position/position_tool.h"
#include "tools/selection/selection_mask_actions.h"
#include "tools/shapes/healing_pick.h"
#include "tools/shapes/layer_pick_shape.h"
#include "tools/shapes/warp_shape.h"
#include "tools/speedfill/speed_fill_tool.h"
#include "panels/animation/global_filters_panel.h"
#include "panels/animation/path_manager.h"
#include "panels/animation/pixel_tracker_panel.h"

namespace {

// A corner operation of the warp tool on the main paint context, then the wrap shape's preview.
void RunWrapCornerOperation(void (*operation)(cPaintContext*)) {
    // The operation is a plain function pointer that takes only the paint context, so it must find
    // the corners it changes through that context. The WrapFlipX, WrapFlipY, WrapRotate90 and
    // WrapRotateCounter90 rows each hand in one named function, for example WrapRotateCorners90.
    // The pointer is called without a null test, so a new row has to pass a real function.
    operation(&GetMainPaintContext());
    // The refresh has to follow the operation. The corners are changed first and the preview is
    // then brought up to date with them; in the opposite order the preview would still show the
    // corners as they were before this action. Doing it here means that an operation passed in by
    // a row does not have to refresh the preview itself.
    RefreshWrapShape(true);
}

using nFilterStack::cStackGUI;

// The effect-stack actions work on the panel's stack; before the panel exists they do nothing.
template <class tCall> void WithStackPanel(tCall call) {
    // The panel is looked up again on every call and no pointer is kept between actions, so a row
    // works on whichever panel is current when it is triggered. A null result skips the callback
    // altogether, with no message. This holds for the OpenEffectPanel row as well: it calls
    // ShowPanel on a panel that is already there, and nothing here creates one. The callback
    // receives a reference, so the lambdas in the table need no null test of their own.
    if (cStackGUI* panel = cStackGUI::Current())
        call(*panel);
}

// Runs a transport operation on the controller of the current clip's document; nothing without a current clip.
template <typename tCall> void WithRemote(tCall call) {
    // The controller is fetched at the moment the action runs, so play, mark and image-mark flip
    // rows follow a change of current clip without being told about it. The name declared in the
    // condition lives only inside this if, which keeps a controller from being held after the
    // action ends. The OpenRemotePanel row does not pass through this helper: it hands the result
    // of the same lookup straight to the panel function, null included.
    if (cRemoteControl* remote = nPlayback::CurrentRemoteControl(); remote != nullptr) {
        // A row that both reads and writes state does so on this one object, since the lookup
        // happened once before the call. TogglePlayWithCamera, for example, evaluates IsCameraOn
        // and SetCamera on the same controller: with the camera on, the read gives true and the
        // write passes false. Two separate lookups would lose that guarantee.
        call(*remote);
    }
}

// The audio scrub switch: 0 never, 1 while scrubbing, 2 always. The toggle turns scrubbing on from never and off
// from either other mode.
void ToggleAudioScrub() {
    // Worked through: 0 gives 1, 1 gives 0 and 2 gives 0. The toggle therefore does not remember
    // the mode it left: starting from 2, one press gives 0 and the next gives 1, not 2. Of the
    // audio scrub rows, only AudioScrubAlways sets 2, so a user who toggles out of that mode has
    // to choose it again by that action.
    SetScrubMode(GetScrubMode() == 0 ? 1 : 0);
}

// Mutes (1), unmutes (0) or inverts (2) the current clip's mixer and redraws the layer panels, whose sound rows show
// the mute. Nothing without a clip or a mixer.
void MuteCurrentClip(int32_t mode) {
    // The clip can be null when no project is open, and it is read afresh for each action. The
    // pointer is used only within this call.
    cMultiProject* clip = GetCurrentProject();
    // Both missing cases are folded into one null pointer: no clip gives null through the
    // conditional, and a clip without a mixer gives null through the field itself. The clip must
    // be tested before the field is read, which the conditional does. No mixer is created here for
    // a clip that lacks one.
    nSound::cTrackMixer* mixer = clip != nullptr ? clip->mAudioMixer : nullptr;
    // Leaving here also skips the panel refresh below, since no mute state has changed and there
    // is nothing new for the sound rows to show.
    if (mixer == nullptr)
        return;
    // The conditional binds more loosely than the comparisons, so this reads as: for mode 2 the
    // opposite of the present state, otherwise whether mode equals 1. Mode 1 passes true and mode
    // 0 passes false, whatever the state was. Mode 2 on a muted mixer passes false, and on an
    // unmuted one true. A value outside 0 to 2, say 3, would fall into the second branch and
    // unmute, so a new mode needs its own case here.
    mixer->SetMute(mode == 2 ? !mixer->IsMuted() : mode == 1);
    // This comes after SetMute so that the rows are redrawn from the new state. It runs for every
    // call that reaches a mixer, even when the state stays the same, as when AudioMuteOn is
    // triggered on a mixer that is already muted.
    RefreshLayerPanel(false);
}

// Makes the next (previous) project window of the current clip the active one.
void StepZoomWindows(bool next) {
    // NextZoomWindows passes true and PrevZoomWindows passes false; both end silently when there
    // is no current clip. The windows stepped through belong to this one clip, so the action does
    // not move on to the windows of another project.
    if (cMultiProject* clip = GetCurrentProject(); clip != nullptr) {
        // Only the direction is chosen here. The order of the windows, and what happens at the
        // last one or with a single window, is settled inside the two clip methods, so a change to
        // wrapping belongs there and not in this helper.
        if (next)
            clip->ActivateNextZoomWindow();
        else
            clip->ActivatePreviousZoomWindow();
    }
}

// The body of "Drawing Mode n": the n-th mode of the current tool's list.
template <int32_t N> void SelectNthDrawingMode() {
    // The action names count from 1 while the lookup counts from 0, hence the subtraction:
    // "Drawing Mode 1" asks for index 0 and "Drawing Mode 29" for index 28. The index is first
    // turned into a mode code, and the code is what gets selected, so the same action can give
    // different modes with different tools. N is a template argument because a table row needs a
    // function without parameters; each row names its own instantiation. The index is passed on
    // without regard to the length of the current list.
    SelectDrawingMode(GetDrawingModeCodeByIndex(N - 1));
}

// The pin actions of the two side bins and the layer panel: each acts only on what exists.
constexpr int32_t kLeftBin = 1;
// These two numbers are the ids that PinBin hands to FindBinById, so they must agree with the ids
// under which the bins can be found. A value that matches no bin would not fail loudly: the lookup
// gives null and the pin action does nothing. The layer panel has no id here because it is reached
// through its own functions.
constexpr int32_t kRightBin = 2;
// One request type serves the bins and the layer panel, so PinAll can pass the same value to all
// three. On and off name a final state, while toggle is turned into one of them by each receiver
// from its own present state. Both receivers test for the cases that pin and send everything else
// to the unpin branch, so a further enumerator would unpin until those conditions were extended.
enum ePinChange { kPinOn, kPinOff, kPinToggle };

// Finds the bin by id, works out whether the request ends in a pinned state, and calls Pin or
// Unpin accordingly. The six ReqBinLeft and ReqBinRight rows call it for one side, and PinAll
// calls it for both. It returns nothing, so a caller cannot tell a missing bin from a change that
// was made.
void PinBin(int32_t id, ePinChange change) {
    // The bin is looked up on every call and the pointer is not kept, so a bin that has been
    // removed or replaced since the last action is not reached through an old address.
    cAIReqBin* bin = FindBinById(id);
    // A missing bin is an ordinary case, not an error. Returning quietly also matters to PinAll,
    // which must go on to the other bin and the layer panel when one side does not exist. The test
    // has to stand before the condition below, which reads a field of the bin.
    if (bin == nullptr)
        return;
    // The condition is true when the bin should end up pinned. Kind kPinOn always pins; kPinToggle
    // pins only if the bin is not pinned now; kPinOff fails both parts and unpins. With pinned
    // set, for example, kPinToggle makes the second part false and Unpin runs. The present state
    // matters only for the toggle, so kPinOn calls Pin even on a bin that is already pinned, and
    // kPinOff likewise calls Unpin on one that is not.
    if (change == kPinOn || (change == kPinToggle && !bin->pinned))
        bin->Pin();
    else
        bin->Unpin();
}

// The counterpart of PinBin for the layer panel, which is handled through free functions and not
// through a bin object, so there is no lookup and no null test here. The LayerPanelPin and
// LayerPanelUnpin rows call those free functions directly; only LayerPanelToggle and PinAll come
// through here. A change made in this helper alone would therefore not reach the two direct rows.
void PinLayerPanelBy(ePinChange change) {
    // The same decision as for a bin, with the state asked from IsLayerPanelPinned instead of read
    // from a field. An unpinned panel with kPinToggle takes the first branch, a pinned one the
    // second. For kPinOn and kPinOff the state is not asked at all, because the first comparison
    // or the failed test for kPinToggle already settles the result.
    if (change == kPinOn || (change == kPinToggle && !IsLayerPanelPinned()))
        RevealAndPinLayerPanel();
    else
        UnpinLayerPanel();
}

// Left bin, right bin, then the layer panel, each by its own state.
void PinAll(ePinChange change) {
    // The request is passed on unchanged and no common state is worked out first. For a toggle
    // this means that mixed states are swapped, not evened out: with the left bin pinned, the
    // right bin unpinned and the layer panel pinned, the result is unpinned, pinned, unpinned. A
    // second toggle brings back the first arrangement if all three exist.
    PinBin(kLeftBin, change);
    // This runs whether or not the left bin was found, since PinBin only returns early from
    // itself. With no left bin, ReqBinPinAll still pins the right one.
    PinBin(kRightBin, change);
    // The layer panel needs its own call because it cannot be found by a bin id. With kPinOn or
    // kPinOff, this last step leaves the panel in the same state as the bins that exist, so
    // ReqBinPinAll and ReqBinUnpinAll are the rows to use for a uniform result.
    PinLayerPanelBy(change);
}

} // namespace

// clang-format off
cActionEntry BuiltInActionTable[kBuiltInActionCount + 1] = {
    {"RightClick", [] { if (IsKeyPressPending()) ArmRightClickEmulation(); }, 20015, nullptr, kActionBuiltIn, 0},
    {"MultiRedo", RedoWithCurrentShape, 20283, nullptr, kActionBuiltIn, 0},
    {"Undo", UndoWithCurrentShape, 20280, nullptr, kActionBuiltIn, 0},
    {"RedoProject", [] { RedoLastChange(); }, 20285, nullptr, kActionBuiltIn, 0},
    {"UndoProject", [] { UndoLastChange(); }, 20284, nullptr, kActionBuiltIn, 0},
    {"RedoFXStack", [] { WithStackPanel([](cStackGUI& panel) { panel.Redo(); }); }, 45005, nullptr, kActionBuiltIn, 0},
    {"UndoFXSTack", [] { WithStackPanel([](cStackGUI& panel) { panel.Undo(); }); }, 45006, nullptr, kActionBuiltIn, 0},
    {"UndoLastToggleMark", [] { ToggleNewestUndoMark(); RebuildUndoPanel(); }, 45007, nullptr, kActionBuiltIn, 0},
    {"UndoGotoPreviousMark", [] { UndoToPreviousMark(); }, 45008, nullptr, kActionBuiltIn, 0},
    {"UndoGotoNextMark", [] { RedoToNextMark(); }, 45009, nullptr, kActionBuiltIn, 0},
    {"PicColor", PickColorFromScreen, 45010, nullptr, kActionBuiltIn, 0},
    {"PicBColor", PickBPenColor, 45011, nullptr, kActionBuiltIn, 0},
    {"PicColorTemp", PickColorWhileKeyHeld, 45012, nullptr, kActionBuiltIn, 0},
    {"MagicNumber", [] { AskMagicNumber(); }, 45013, nullptr, kActionBuiltIn, 0},
    {"Help", [] { OpenHelp(); }, 45014, nullptr, kActionBuiltIn, 0},
    {"Hold", [] { HoldCurrentImage(); }, 45015, nullptr, kActionBuiltIn, 0},
    {"Fetch", [] { FetchHeldImage(); }, 45016, nullptr, kActionBuiltIn, 0},
    {"CopyToSpare", [] { CopyToSpareImage(); }, 45017, nullptr, kActionBuiltIn, 0},
    {"SwapSpare", [] { SwapSpareImage(); }, 45018, nullptr, kActionBuiltIn, 0},
    {"SaveImageToClipboard", [] { CopyDisplayedImageToClipboard(); }, 45019, nullptr, kActionBuiltIn, 0},
    {"LoadImageFromClipboard", [] { LoadImageFromClipboard(); }, 45020, nullptr, kActionBuiltIn, 0},
    {"SaveBrushToClipboard", [] { SaveBrushToClipboard(); }, 45021, nullptr, kActionBuiltIn, 0},
    {"LoadBrushFromClipboard", [] { LoadBrushFromClipboard(); }, 45022, nullptr, kActionBuiltIn, 0},
    {"NewProject", [] { RunNewProjectPanel(); }, 45023, nullptr, kActionBuiltIn, 0},
    {"LoadProject", [] { OpenDocumentWithChooser(0); }, 45024, nullptr, kActionBuiltIn, 0},
    {"SaveProject", [] { SaveCurrentDocument(false); }, 45025, nullptr, kActionBuiltIn, 0},
    {"SaveAsProject", [] { SaveCurrentDocument(true); }, 45026, nullptr, kActionBuiltIn, 0},
    {"SaveAllProjects", [] { SaveAllDocuments(); }, 45027, nullptr, kActionBuiltIn, 0},
    {"CloseProject", [] { CloseCurrentDocument(); }, 45028, nullptr, kActionBuiltIn, 0},
    {"SaveClip", [] { SaveCurrentClipFile(); }, 45029, nullptr, kActionBuiltIn, 0},
    {"SearchEngine", OpenSearchWindow, 45030, nullptr, kActionBuiltIn, 0},
    {"Quit", [] { QuitProgram(); }, 45031, nullptr, kActionBuiltIn, 0},
    {"FullScreen", [] { ToggleFullScreen(); }, 45032, nullptr, kActionBuiltIn, 0},
    {"Iconify", [] { IconifyMainWindow(); }, 45033, nullptr, kActionBuiltIn, 0},
    {"ConfigPrinter", [] { SetupPrinter(); }, 45034, nullptr, kActionBuiltIn, 0},
    {"Print", [] { OpenPrintPanel(); }, 45035, nullptr, kActionBuiltIn, 0},
    {"TWainAcquire", [] { AcquireFromScanner(); }, 45036, nullptr, kActionBuiltIn, 0},
    {"ImportProject", [] { OpenDocumentWithChooser(1); }, 45037, nullptr, kActionBuiltIn, 0},
    {"ImportSequence", [] { OpenImportFootage(cWString(), GetCurrentProject(), 3); }, 45038, nullptr, kActionBuiltIn,
     0},
    {"ImportBrush", [] { OpenImportFootage(cWString(), GetCurrentProject(), 4); }, 45039, nullptr, kActionBuiltIn, 0},
    {"SaveSequence", [] { OpenExportFootage(GetCurrentProject(), 4); }, 45040, nullptr, kActionBuiltIn, 0},
    {"SaveBrush", [] { OpenExportFootage(GetCurrentProject(), 2); }, 45041, nullptr, kActionBuiltIn, 0},
    {"OpenMainPanel", OpenMainPanelWindow, 45042, nullptr, kActionBuiltIn, 0},
    {"CloseMainPanel", CloseMainPanelWindow, 45043, nullptr, kActionBuiltIn, 0},
    {"ToggleMainPanel", [] { nPanelToggles::TogglePanel(nPanelToggles::kPanelMain); }, 45044, nullptr, kActionBuiltIn, 0},
    {"OpenMenuPanel", [] { ShowMenuPanel(); }, 45045, nullptr, kActionBuiltIn, 0},
    {"CloseMenuPanel", [] { CloseMenuPanel(); }, 45046, nullptr, kActionBuiltIn, 0},
    {"ToggleMenuPanel", [] { ToggleMenuPanel(); }, 45047, nullptr, kActionBuiltIn, 0},
    {"ToggleToolPanel", [] { nPanelToggles::TogglePanel(nPanelToggles::kPanelTool); }, 45048, nullptr, kActionBuiltIn, 0},
    {"OpenToolPanel", [] { ShowToolPanel(); }, 45049, nullptr, kActionBuiltIn, 0},
    {"CloseToolPanel", [] { CloseToolsPanel(); }, 45050, nullptr, kActionBuiltIn, 0},
    {"ToggleEffectPanel", [] { nPanelToggles::TogglePanel(nPanelToggles::kPanelEffect); }, 45051, nullptr, kActionBuiltIn, 0},
    {"OpenEffectPanel", [] { WithStackPanel([](cStackGUI& panel) { panel.ShowPanel(true); }); }, 45052, nullptr, kActionBuiltIn, 0},
    {"CloseEffectPanel", [] { WithStackPanel([](cStackGUI& panel) { panel.ClosePanel(); }); }, 45053, nullptr, kActionBuiltIn, 0},
    {"OpenTimeLinePanel", [] { ShowLayerPanelTab(1); }, 45054, nullptr, kActionBuiltIn, 0},
    {"OpenXSheetPanel", ShowXSheetPanelTab, 45055, nullptr, kActionBuiltIn, 0},
    {"SetFrameRepeat", [] { RunExposureAction("SetFrameRepeat"); }, 45056, nullptr, kActionBuiltIn, 0},
    {"OpenProjectPanel", [] { ShowLayerPanelTab(0); }, 45057, nullptr, kActionBuiltIn, 0},
    {"ToggleLTPanel", [] { nPanelToggles::TogglePanel(nPanelToggles::kPanelLightTable); }, 45058, nullptr, kActionBuiltIn, 0},
    {"OpenLTPanel", OpenLTPanel, 45059, nullptr, kActionBuiltIn, 0},
    {"CloseLTPanel", CloseLTPanel, 45060, nullptr, kActionBuiltIn, 0},
    {"OutOfPegReset", OutOfPegReset, 45061, nullptr, kActionBuiltIn, 0},
    {"OutOfPegNext", OutOfPegNext, 45062, nullptr, kActionBuiltIn, 0},
    {"OutOfPegPrev", OutOfPegPrev, 45063, nullptr, kActionBuiltIn, 0},
    {"TogglePalettePanel", [] { nPanelToggles::TogglePanel(nPanelToggles::kPanelPalette); }, 45064, nullptr, kActionBuiltIn, 0},
    {"OpenPalettePanel", [] { OpenColorPickerPanel(-1); }, 45065, nullptr, kActionBuiltIn, 0},
    {"ClosePalettePanel", CloseColorPickerPanel, 45066, nullptr, kActionBuiltIn, 0},
    {"ToggleMixer", [] { nPanelToggles::TogglePanel(nPanelToggles::kPanelMixer); }, 45067, nullptr, kActionBuiltIn, 0},
    {"OpenMixer", OpenLayerPanelWindow, 45068, nullptr, kActionBuiltIn, 0},
    {"CloseMixer", [] { CloseLayerPanelWindow(); }, 45069, nullptr, kActionBuiltIn, 0},
    {"ReqBinLeftPin", [] { PinBin(kLeftBin, kPinOn); }, 45070, nullptr, kActionBuiltIn, 0},
    {"ReqBinLeftUnpin", [] { PinBin(kLeftBin, kPinOff); }, 45071, nullptr, kActionBuiltIn, 0},
    {"ReqBinLeftToggle", [] { PinBin(kLeftBin, kPinToggle); }, 45072, nullptr, kActionBuiltIn, 0},
    {"ReqBinRightPin", [] { PinBin(kRightBin, kPinOn); }, 45073, nullptr, kActionBuiltIn, 0},
    {"ReqBinRightUnpin", [] { PinBin(kRightBin, kPinOff); }, 45074, nullptr, kActionBuiltIn, 0},
    {"ReqBinRightToggle", [] { PinBin(kRightBin, kPinToggle); }, 45075, nullptr, kActionBuiltIn, 0},
    {"LayerPanelPin", RevealAndPinLayerPanel, 45076, nullptr, kActionBuiltIn, 0},
    {"LayerPanelUnpin", UnpinLayerPanel, 45077, nullptr, kActionBuiltIn, 0},
    {"LayerPanelToggle", [] { PinLayerPanelBy(kPinToggle); }, 45078, nullptr, kActionBuiltIn, 0},
    {"ReqBinPinAll", [] { PinAll(kPinOn); }, 45079, nullptr, kActionBuiltIn, 0},
    {"ReqBinUnpinAll", [] { PinAll(kPinOff); }, 45080, nullptr, kActionBuiltIn, 0},
    {"ReqBinToggleAll", [] { PinAll(kPinToggle); }, 45081, nullptr, kActionBuiltIn, 0},
    {"ToggleNavigatorPanel", [] { nPanelToggles::TogglePanel(nPanelToggles::kPanelNavigator); }, 45082, nullptr, kActionBuiltIn, 0},
    {"OpenNavigatorPanel", [] { ShowNavigator(); }, 45083, nullptr, kActionBuiltIn, 0},
    {"CloseNavigatorPanel", [] { CloseNavigator(); }, 45084, nullptr, kActionBuiltIn, 0},
    {"ToggleRemotePanel", [] { nPanelToggles::TogglePanel(nPanelToggles::kPanelRemote); }, 45085, nullptr, kActionBuiltIn, 0},
    {"OpenRemotePanel", [] { OpenRemotePanel(nPlayback::CurrentRemoteControl()); }, 45086, nullptr, kActionBuiltIn, 0},
    {"CloseRemotePanel", [] { CloseRemotePanel(); }, 45087, nullptr, kActionBuiltIn, 0},
    {"ToggleGradient", [] { nPanelToggles::TogglePanel(nPanelToggles::kPanelGradient); }, 45088, nullptr, kActionBuiltIn, 0},
    {"OpenGradient", OpenGradientPanel, 45089, nullptr, kActionBuiltIn, 0},
    {"CloseGradient", [] { CloseGradientPanel(); }, 45090, nullptr, kActionBuiltIn, 0},
    {"ToggleCoordinates", [] { nPanelToggles::TogglePanel(nPanelToggles::kPanelCoordinates); }, 45091, nullptr, kActionBuiltIn, 0},
    {"OpenCoordinates", OpenCoordinates, 45092, nullptr, kActionBuiltIn, 0},
    {"CloseCoordinates", CloseCoordinates, 45093, nullptr, kActionBuiltIn, 0},
    {"ToggleMenuPaper", [] { nPanelToggles::TogglePanel(nPanelToggles::kPanelPaper); }, 45094, nullptr, kActionBuiltIn, 0},
    {"OpenPaper", [] { ShowPaperPanel(); }, 45095, nullptr, kActionBuiltIn, 0},
    {"ClosePaper", [] { ClosePaperPanel(); }, 45096, nullptr, kActionBuiltIn, 0},
    {"ToggleLibraryImagePanel", [] { nPanelToggles::TogglePanel(nPanelToggles::kPanelLibraryImage); }, 45097, nullptr, kActionBuiltIn, 0},
    {"OpenLibraryImagePanel", ShowLibraryImagePanel, 45098, nullptr, kActionBuiltIn, 0},
    {"CloseLibraryImagePanel", HideLibraryImagePanel, 45099, nullptr, kActionBuiltIn, 0},
    {"ToggleColorCheckerPanel", ToggleColorCheckerPanel, 45100, nullptr, kActionBuiltIn, 0},
    {"OpenColorCheckerPanel", OpenColorCheckerPanel, 45101, nullptr, kActionBuiltIn, 0},
    {"CloseColorCheckerPanel", CloseColorCheckerPanel, 45102, nullptr, kActionBuiltIn, 0},
    {"ActivateColorChecker", ActivateColorChecker, 45103, nullptr, kActionBuiltIn, 0},
    {"InactivateColorChecker", InactivateColorChecker, 45104, nullptr, kActionBuiltIn, 0},
    {"ToggleColorChecker", ToggleColorChecker, 45105, nullptr, kActionBuiltIn, 0},
    {"ToggleGuidelinePanel", [] { nPanelToggles::TogglePanel(nPanelToggles::kPanelGuideline); }, 45106, nullptr, kActionBuiltIn, 0},
    {"OpenGuidelinePanel", OpenGuidelinePanel, 45107, nullptr, kActionBuiltIn, 0},
    {"CloseGuidelinePanel", CloseGuidelinePanel, 45108, nullptr, kActionBuiltIn, 0},
    {"ToggleShareServicesPanel", [] { nPanelToggles::TogglePanel(nPanelToggles::kPanelShareServices); }, 45109, nullptr, kActionBuiltIn, 0},
    {"OpenShareServicesPanel", ShowShareServicesManager, 45110, nullptr, kActionBuiltIn, 0},
    {"CloseShareServicesPanel", CloseShareServicesManager, 45111, nullptr, kActionBuiltIn, 0},
    {"ToggleFlipOptions", [] { cPanelFlip::Toggle(); }, 45112, nullptr, kActionBuiltIn, 0},
    {"OpenFlipOptions", [] { cPanelFlip::Show(); }, 45113, nullptr, kActionBuiltIn, 0},
    {"CloseFlipOptions", [] { cPanelFlip::Close(); }, 45114, nullptr, kActionBuiltIn, 0},
    {"OpenVideoInPanel", nVideoInPanel::OpenVideoInPanel, 45115, nullptr, kActionBuiltIn, 0},
    {"CloseVideoInPanel", nVideoInPanel::CloseVideoInPanel, 45116, nullptr, kActionBuiltIn, 0},
    {"ToggleVideoInPanel", [] { nPanelToggles::TogglePanel(nPanelToggles::kPanelVideoIn); }, 45117, nullptr, kActionBuiltIn, 0},
    {"OpenVideoOutPanel", nVideoOutPanel::OpenVideoOutPanel, 45118, nullptr, kActionBuiltIn, 0},
    {"CloseVideoOutPanel", nVideoOutPanel::CloseVideoOutPanel, 45119, nullptr, kActionBuiltIn, 0},
    {"ToggleVideoOutPanel", [] { nPanelToggles::TogglePanel(nPanelToggles::kPanelVideoOut); }, 45120, nullptr, kActionBuiltIn, 0},
    {"OpenPreviewSetPanel", ShowPreviewSetPanel, 45121, nullptr, kActionBuiltIn, 0},
    {"ClosePreviewSetPanel", ClosePreviewSetPanel, 45122, nullptr, kActionBuiltIn, 0},
    {"TogglePreviewSetPanel", [] { nPanelToggles::TogglePanel(nPanelToggles::kPanelPreviewSettings); }, 45123, nullptr, kActionBuiltIn, 0},
    {"OpenSettingsPanel", [] { OpenSettingsPanelAction(); }, 45124, nullptr, kActionBuiltIn, 0},
    {"OpenDisplayOptionPanel", [] { OpenDisplayOptionsWindow(); }, 45125, nullptr, kActionBuiltIn, 0},
    {"CloseDisplayOptionPanel", [] { CloseDisplayOptionsWindow(); }, 45126, nullptr, kActionBuiltIn, 0},
    {"ToggleDisplayOptionPanel", [] { nPanelToggles::TogglePanel(nPanelToggles::kPanelDisplayOptions); }, 45127, nullptr, kActionBuiltIn, 0},
    {"OpenShapeSettingsPanel", OpenShapeSettingsPanel, 45128, nullptr, kActionBuiltIn, 0},
    {"CloseShapeSettingsPanel", CloseShapeSettingsPanel, 45129, nullptr, kActionBuiltIn, 0},
    {"ToggleShapeSettingsPanel", [] { nPanelToggles::TogglePanel(nPanelToggles::kPanelShapeSettings); }, 45130, nullptr, kActionBuiltIn, 0},
    {"OpenPathManagerPanel", [] { OpenPathManager(true); }, 45131, nullptr, kActionBuiltIn, 0},
    {"ClosePathManagerPanel", ClosePathManager, 45132, nullptr, kActionBuiltIn, 0},
    {"TogglePathManagerPanel", [] { nPanelToggles::TogglePanel(nPanelToggles::kPanelPathManager); }, 45133, nullptr, kActionBuiltIn, 0},
    {"OpenPixelTrackerPanel", [] { ::TogglePixelTrackerPanel(); }, 45134, nullptr, kActionBuiltIn, 0},
    {"OpenStrokeRecorderPanel", OpenStrokeRecorderWindow, 45135, nullptr, kActionBuiltIn, 0},
    {"OpenConnectionSettingsPanel", OpenConnectionSettingsPanel, 45136, nullptr, kActionBuiltIn, 0},
    {"OpenProjectRecorderPanel", OpenDrawingRecorderPanel, 45137, nullptr, kActionBuiltIn, 0},
    {"CloseProjectRecorderPanel", CloseDrawingRecorderPanel, 45138, nullptr, kActionBuiltIn, 0},
    {"ToggleProjectRecorderPanel", ToggleDrawingRecorderPanel, 45139, nullptr, kActionBuiltIn, 0},
    {"OpenAnimatorToolBox", OpenAllCustomPanels, 45140, nullptr, kActionBuiltIn, 0},
    {"CloseAnimatorToolBox", CloseAllCustomPanels, 45141, nullptr, kActionBuiltIn, 0},
    {"ToggleAnimatorToolBox", [] { nPanelToggles::TogglePanel(nPanelToggles::kPanelAnimatorToolBox); }, 45142, nullptr, kActionBuiltIn, 0},
    {"OpenPegHolesRegistration", OpenPegHolesRegistration, 45143, nullptr, kActionBuiltIn, 0},
    {"ClosePegHolesRegistration", ClosePegHolesRegistration, 45144, nullptr, kActionBuiltIn, 0},
    {"TogglePegHolesRegistration", TogglePegHolesRegistration, 45145, nullptr, kActionBuiltIn, 0},
    {"OpenImageMarkPanel", [] { OpenImageMarkPanel(); }, 45146, nullptr, kActionBuiltIn, 0},
    {"CloseImageMarkPanel", [] { CloseImageMarkPanel(); }, 45147, nullptr, kActionBuiltIn, 0},
    {"ToggleImageMarkPanel", ToggleImageMarkPanel, 45148, nullptr, kActionBuiltIn, 0},
    {"OpenColorGroupPanel", OpenColorGroupWindow, 45149, nullptr, kActionBuiltIn, 0},
    {"CloseColorGroupPanel", CloseColorGroupWindow, 45150, nullptr, kActionBuiltIn, 0},
    {"ToggleColorGroupPanel", ToggleColorGroupWindow, 45151, nullptr, kActionBuiltIn, 0},
    {"OpenChronoPanel", [] { OpenChronoPanel(); }, 45152, nullptr, kActionBuiltIn, 0},
    {"CloseChronoPanel", [] { CloseChronoPanel(); }, 45153, nullptr, kActionBuiltIn, 0},
    {"ToggleChronoPanel", [] { ToggleChronoPanel(); }, 45154, nullptr, kActionBuiltIn, 0},
    {"OpenUndoPanel", ShowUndoPanel, 45155, nullptr, kActionBuiltIn, 0},
    {"CloseUndoPanel", CloseUndoPanelWindow, 45156, nullptr, kActionBuiltIn, 0},
    {"ToggleUndoPanel", ToggleUndoPanelWindow, 45157, nullptr, kActionBuiltIn, 0},
    {"OpenProjectSize", [] { RunModifyProjectPanel(GetCurrentStoryboard()); }, 45158, nullptr, kActionBuiltIn, 0},
    {"ConfigureKeyboard", OpenShortcutPanel, 45159, nullptr, kActionBuiltIn, 0},
    {"About", [] { OpenAboutWindow(); }, 45160, nullptr, kActionBuiltIn, 0},
    {"CloseWindow", [] { CloseWindowUnderPointer(); }, 45161, nullptr, kActionBuiltIn, 0},
    {"NextCursorShape", [] { NextCursorShapeAction(); }, 45162, nullptr, kActionBuiltIn, 0},
    {"LayerScribblesShowScribbles", [] { RunLayerPropertyAction("LayerScribblesShowScribbles"); }, 45163, nullptr, kActionBuiltIn, 0},
    {"LayerScribblesHideScribbles", [] { RunLayerPropertyAction("LayerScribblesHideScribbles"); }, 45164, nullptr, kActionBuiltIn, 0},
    {"LayerScribblesToggleScribbles", [] { RunLayerPropertyAction("LayerScribblesToggleScribbles"); }, 45165, nullptr, kActionBuiltIn, 0},
    {"LayerScribblesActivateApplyChanges", [] { RunScribblesApplyChangesAction("LayerScribblesActivateApplyChanges"); }, 45166, nullptr, kActionBuiltIn, 0},
    {"LayerScribblesInactivateApplyChanges", [] { RunScribblesApplyChangesAction("LayerScribblesInactivateApplyChanges"); }, 45167, nullptr, kActionBuiltIn, 0},
    {"LayerScribblesToggleApplyChanges", [] { RunScribblesApplyChangesAction("LayerScribblesToggleApplyChanges"); }, 45168, nullptr, kActionBuiltIn, 0},
    {"LayerPickLayer", StartLayerPick, 45169, nullptr, kActionBuiltIn, 0},
    {"LayerMergeDisplay", [] { RunLayerArrangementAction("LayerMergeDisplay"); }, 45170, nullptr, kActionBuiltIn, 0},
    {"LayerMergeVisible", [] { RunLayerArrangementAction("LayerMergeVisible"); }, 45171, nullptr, kActionBuiltIn, 0},
    {"LayerMergeSelected", [] { RunLayerArrangementAction("LayerMergeSelected"); }, 45172, nullptr, kActionBuiltIn, 0},
    {"LayerMergeCurrentAndBelow", [] { RunLayerArrangementAction("LayerMergeCurrentAndBelow"); }, 45173, nullptr, kActionBuiltIn, 0},
    {"LayerMakeAnim", [] { cLayer::MakeAnimation(nullptr); }, 45174, nullptr, kActionBuiltIn, 0},
    {"LayerRecomputeExposure", [] { RecomputeCurrentLayerExposure(false); }, 45175, nullptr, kActionBuiltIn, 0},
    {"LayerRecomputeExposureThreshold", [] { RecomputeCurrentLayerExposure(true); }, 45176, nullptr, kActionBuiltIn, 0},
    {"LayerRename", [] { AskRenameLayer(CurrentLayer()); }, 45177, nullptr, kActionBuiltIn, 0},
    {"LayerRenameInstance", [] { RenameInstance(CurrentLayer(), CurrentFrame()); }, 45178, nullptr, kActionBuiltIn, 0},
    {"LayerRenameInstancesReset", [] { ResetInstanceNames(CurrentLayer()); }, 45179, nullptr, kActionBuiltIn, 0},
    {"LayerRenameAllInstances", [] { RenameAllInstances(CurrentLayer(), CurrentFrame()); }, 45180, nullptr, kActionBuiltIn, 0},
    {"LayerRenameInstancesSmart", [] { SmartRenameInstancesAsk(CurrentLayer()); }, 45181, nullptr, kActionBuiltIn, 0},
    {"LayerSelectAll", [] { RunFrameScopeAction("LayerSelectAll"); }, 45182, nullptr, kActionBuiltIn, 0},
    {"LayerSelectGroup", [] { RunFrameScopeAction("LayerSelectGroup"); }, 45183, nullptr, kActionBuiltIn, 0},
    {"LayerSelectImageFromKeys", [] { RunFrameScopeAction("LayerSelectImageFromKeys"); }, 45184, nullptr, kActionBuiltIn, 0},
    {"LayerToggleCurrentLayer", [] { RunLayerPropertyAction("LayerToggleCurrentLayer"); }, 45185, nullptr, kActionBuiltIn, 0},
    {"LayerHideCurrentLayer", [] { RunLayerPropertyAction("LayerHideCurrentLayer"); }, 45186, nullptr, kActionBuiltIn, 0},
    {"LayerShowCurrentLayer", [] { RunLayerPropertyAction("LayerShowCurrentLayer"); }, 45187, nullptr, kActionBuiltIn, 0},
    {"LayerHideCurrentGroup", [] { RunLayerPropertyAction("LayerHideCurrentGroup"); }, 45188, nullptr, kActionBuiltIn, 0},
    {"LayerShowCurrentGroup", [] { RunLayerPropertyAction("LayerShowCurrentGroup"); }, 45189, nullptr, kActionBuiltIn, 0},
    {"LayerHideOtherGroups", [] { RunLayerPropertyAction("LayerHideOtherGroups"); }, 45190, nullptr, kActionBuiltIn, 0},
    {"LayerShowOtherGroups", [] { RunLayerPropertyAction("LayerShowOtherGroups"); }, 45191, nullptr, kActionBuiltIn, 0},
    {"LayerDelete", [] { RunLayerArrangementAction("LayerDelete"); }, 45192, nullptr, kActionBuiltIn, 0},
    {"LayerDuplicate", [] { RunLayerArrangementAction("LayerDuplicate"); }, 45193, nullptr, kActionBuiltIn, 0},
    {"LayerDuplicateInstances", [] { RunLayerArrangementAction("LayerDuplicateInstances"); }, 45194, nullptr, kActionBuiltIn, 0},
    {"NewLayerPresetPanel", [] { OpenNewLayerPresetPanelAction(); }, 45195, nullptr, kActionBuiltIn, 0},
    {"NewLayerFromSelectedImages", [] { RunLayerArrangementAction("NewLayerFromSelectedImages"); }, 45196, nullptr, kActionBuiltIn, 0},
    {"NewLayersFromSelectedImages", [] { RunLayerArrangementAction("NewLayersFromSelectedImages"); }, 45197, nullptr, kActionBuiltIn, 0},
    {"InsertImage", [] { RunExposureAction("InsertImage"); }, 45198, nullptr, kActionBuiltIn, 0},
    {"AppendImage", [] { RunExposureAction("AppendImage"); }, 45199, nullptr, kActionBuiltIn, 0},
    {"DuplicateImage", [] { RunExposureAction("DuplicateImage"); }, 45200, nullptr, kActionBuiltIn, 0},
    {"UserInsertImage", [] { RunExposureAction("UserInsertImage"); }, 45201, nullptr, kActionBuiltIn, 0},
    {"UserAppendImage", [] { RunExposureAction("UserAppendImage"); }, 45202, nullptr, kActionBuiltIn, 0},
    {"UserDuplicateImage", [] { RunExposureAction("UserDuplicateImage"); }, 45203, nullptr, kActionBuiltIn, 0},
    {"UserInsertImageProject", [] { RunExposureAction("UserInsertImageProject"); }, 45204, nullptr, kActionBuiltIn, 0},
    {"UserAppendImageProject", [] { RunExposureAction("UserAppendImageProject"); }, 45205, nullptr, kActionBuiltIn, 0},
    {"UserDuplicateImageProject", [] { RunExposureAction("UserDuplicateImageProject"); }, 45206, nullptr, kActionBuiltIn, 0},
    {"InsertImageProject", [] { InsertFrameInAllLayers(false); }, 45207, nullptr, kActionBuiltIn, 0},
    {"AppendImageProject", [] { InsertFrameInAllLayers(true); }, 45208, nullptr, kActionBuiltIn, 0},
    {"DuplicateImageProject", [] { DuplicateFrameInAllLayers(); }, 45209, nullptr, kActionBuiltIn, 0},
    {"Room1", [] { nStatusBar::Hooks().SwitchRoom(cWString(u"Room-1"), false); }, 45210, nullptr, kActionBuiltIn, 0},
    {"Room2", [] { nStatusBar::Hooks().SwitchRoom(cWString(u"Room-2"), false); }, 45211, nullptr, kActionBuiltIn, 0},
    {"Room3", [] { nStatusBar::Hooks().SwitchRoom(cWString(u"Room-3"), false); }, 45212, nullptr, kActionBuiltIn, 0},
    {"Room4", [] { nStatusBar::Hooks().SwitchRoom(cWString(u"Room-4"), false); }, 45213, nullptr, kActionBuiltIn, 0},
    {"InsertTweenImage", [] { RunExposureAction("InsertTweenImage"); }, 45214, nullptr, kActionBuiltIn, 0},
    {"InsertTweenImages", [] { RunExposureAction("InsertTweenImages"); }, 45215, nullptr, kActionBuiltIn, 0},
    {"RetimeLayers", [] { RunLayerArrangementAction("RetimeLayers"); }, 45216, nullptr, kActionBuiltIn, 0},
    {"ResizeLayer", [] { RunLayerArrangementAction("ResizeLayer"); }, 45217, nullptr, kActionBuiltIn, 0},
    {"ProjectDuplicate", [] { DuplicateCurrentDocument(); }, 45218, nullptr, kActionBuiltIn, 0},
    {"LayerSelectAllImage", [] { RunFrameScopeAction("LayerSelectAllImage"); }, 45219, nullptr, kActionBuiltIn, 0},
    {"DeleteImage", [] { RunExposureAction("DeleteImage"); }, 45220, nullptr, kActionBuiltIn, 0},
    {"DeleteImageShiftLeftImages", [] { RunExposureAction("DeleteImageShiftLeftImages"); }, 45221, nullptr, kActionBuiltIn, 0},
    {"DeleteImageProject", [] { RunExposureAction("DeleteImageProject"); }, 45222, nullptr, kActionBuiltIn, 0},
    {"PrevProject", [] { ActivatePreviousDocument(); }, 45223, nullptr, kActionBuiltIn, 0},
    {"NextProject", [] { ActivateNextDocument(); }, 45224, nullptr, kActionBuiltIn, 0},
    {"FirstLayer", [] { RunFrameScopeAction("FirstLayer"); }, 45225, nullptr, kActionBuiltIn, 0},
    {"LastLayer", [] { RunFrameScopeAction("LastLayer"); }, 45226, nullptr, kActionBuiltIn, 0},
    {"PrevLayer", [] { RunFrameScopeAction("PrevLayer"); }, 45227, nullptr, kActionBuiltIn, 0},
    {"NextLayer", [] { RunFrameScopeAction("NextLayer"); }, 45228, nullptr, kActionBuiltIn, 0},
    {"PrevLayerActive", [] { RunFrameScopeAction("PrevLayerActive"); }, 45229, nullptr, kActionBuiltIn, 0},
    {"NextLayerActive", [] { RunFrameScopeAction("NextLayerActive"); }, 45230, nullptr, kActionBuiltIn, 0},
    {"PrevLayerActiveUnlocked", [] { RunFrameScopeAction("PrevLayerActiveUnlocked"); }, 45231, nullptr, kActionBuiltIn, 0},
    {"NextLayerActiveUnlocked", [] { RunFrameScopeAction("NextLayerActiveUnlocked"); }, 45232, nullptr, kActionBuiltIn, 0},
    {"PrevLayerGroup", [] { RunFrameScopeAction("PrevLayerGroup"); }, 45233, nullptr, kActionBuiltIn, 0},
    {"NextLayerGroup", [] { RunFrameScopeAction("NextLayerGroup"); }, 45234, nullptr, kActionBuiltIn, 0},
    {"PrevLayerGroupActive", [] { RunFrameScopeAction("PrevLayerGroupActive"); }, 45235, nullptr, kActionBuiltIn, 0},
    {"NextLayerGroupActive", [] { RunFrameScopeAction("NextLayerGroupActive"); }, 45236, nullptr, kActionBuiltIn, 0},
    {"PrevLayerGroupActiveUnlocked", [] { RunFrameScopeAction("PrevLayerGroupActiveUnlocked"); }, 45237, nullptr, kActionBuiltIn, 0},
    {"NextLayerGroupActiveUnlocked", [] { RunFrameScopeAction("NextLayerGroupActiveUnlocked"); }, 45238, nullptr, kActionBuiltIn, 0},
    {"FirstLayerSelection", [] { RunFrameScopeAction("FirstLayerSelection"); }, 45239, nullptr, kActionBuiltIn, 0},
    {"LastLayerSelection", [] { RunFrameScopeAction("LastLayerSelection"); }, 45240, nullptr, kActionBuiltIn, 0},
    {"PrevLayerSelection", [] { RunFrameScopeAction("PrevLayerSelection"); }, 45241, nullptr, kActionBuiltIn, 0},
    {"NextLayerSelection", [] { RunFrameScopeAction("NextLayerSelection"); }, 45242, nullptr, kActionBuiltIn, 0},
    {"LayerMoveUp", [] { RunLayerArrangementAction("LayerMoveUp"); }, 45243, nullptr, kActionBuiltIn, 0},
    {"LayerMoveDown", [] { RunLayerArrangementAction("LayerMoveDown"); }, 45244, nullptr, kActionBuiltIn, 0},
    {"LayerLockPositionOn", [] { RunLayerPropertyAction("LayerLockPositionOn"); }, 45245, nullptr, kActionBuiltIn, 0},
    {"LayerLockPositionOff", [] { RunLayerPropertyAction("LayerLockPositionOff"); }, 45246, nullptr, kActionBuiltIn, 0},
    {"LayerLockPositionToggle", [] { RunLayerPropertyAction("LayerLockPositionToggle"); }, 45247, nullptr, kActionBuiltIn, 0},
    {"LayerFirstImage", [] { RunFrameScopeAction("LayerFirstImage"); }, 45248, nullptr, kActionBuiltIn, 0},
    {"LayerLastImage", [] { RunFrameScopeAction("LayerLastImage"); }, 45249, nullptr, kActionBuiltIn, 0},
    {"LayerNextImage", [] { RunFrameScopeAction("LayerNextImage"); }, 45250, nullptr, kActionBuiltIn, 0},
    {"LayerPrevImage", [] { RunFrameScopeAction("LayerPrevImage"); }, 45251, nullptr, kActionBuiltIn, 0},
    {"LayerRight", [] { StepByArrow(eArrow::kRight, false); }, 45252, nullptr, kActionBuiltIn, 0},
    {"LayerLeft", [] { StepByArrow(eArrow::kLeft, false); }, 45253, nullptr, kActionBuiltIn, 0},
    {"LayerUp", [] { StepByArrow(eArrow::kUp, false); }, 45254, nullptr, kActionBuiltIn, 0},
    {"LayerDown", [] { StepByArrow(eArrow::kDown, false); }, 45255, nullptr, kActionBuiltIn, 0},
    {"LayerLeftSelection", [] { StepByArrow(eArrow::kLeft, true); }, 45256, nullptr, kActionBuiltIn, 0},
    {"LayerRightSelection", [] { StepByArrow(eArrow::kRight, true); }, 45257, nullptr, kActionBuiltIn, 0},
    {"LayerUpSelection", [] { StepByArrow(eArrow::kUp, true); }, 45258, nullptr, kActionBuiltIn, 0},
    {"LayerDownSelection", [] { StepByArrow(eArrow::kDown, true); }, 45259, nullptr, kActionBuiltIn, 0},
    {"LayerFirstImageSelection", [] { RunFrameScopeAction("LayerFirstImageSelection"); }, 45260, nullptr, kActionBuiltIn, 0},
    {"LayerLastImageSelection", [] { RunFrameScopeAction("LayerLastImageSelection"); }, 45261, nullptr, kActionBuiltIn, 0},
    {"LayerNextImageSelection", [] { RunFrameScopeAction("LayerNextImageSelection"); }, 45262, nullptr, kActionBuiltIn, 0},
    {"LayerPrevImageSelection", [] { RunFrameScopeAction("LayerPrevImageSelection"); }, 45263, nullptr, kActionBuiltIn, 0},
    {"LayerNextKey", [] { RunFrameScopeAction("LayerNextKey"); }, 45264, nullptr, kActionBuiltIn, 0},
    {"LayerPrevKey", [] { RunFrameScopeAction("LayerPrevKey"); }, 45265, nullptr, kActionBuiltIn, 0},
    {"LayerNextKeySelection", [] { RunFrameScopeAction("LayerNextKeySelection"); }, 45266, nullptr, kActionBuiltIn, 0},
    {"LayerPrevKeySelection", [] { RunFrameScopeAction("LayerPrevKeySelection"); }, 45267, nullptr, kActionBuiltIn, 0},
    {"LayerCreateKey", [] { RunCopyPasteAction("LayerCreateKey"); }, 45268, nullptr, kActionBuiltIn, 0},
    {"LayerDeleteKey", [] { RunCopyPasteAction("LayerDeleteKey"); }, 45269, nullptr, kActionBuiltIn, 0},
    // The automatic-key switch; the animation tool box shows it once that box is built.
    {"LayerAutoKey", ToggleAutoCreateKey, 45270, nullptr, kActionBuiltIn, 0},
    {"LayerSelectAllKey", [] { RunFrameScopeAction("LayerSelectAllKey"); }, 45271, nullptr, kActionBuiltIn, 0},
    {"DisplayAllLayer", [] { SetAllLayersDisplay(-1); }, 45272, nullptr, kActionBuiltIn, 0},
    {"LayerToggleStencil", [] { SetLayerStencil(CurrentLayer(), -1, true); }, 45273, nullptr, kActionBuiltIn, 0},
    {"LayerToggleInvert", [] { SetLayerStencilInverted(CurrentLayer(), -1, true); }, 45274, nullptr, kActionBuiltIn, 0},
    {"LayerShowAll", [] { RunLayerPropertyAction("LayerShowAll"); }, 45275, nullptr, kActionBuiltIn, 0},
    {"LayerHideAll", [] { RunLayerPropertyAction("LayerHideAll"); }, 45276, nullptr, kActionBuiltIn, 0},
    {"LayerClearAllStencil", [] { RunLayerPropertyAction("LayerClearAllStencil"); }, 45277, nullptr, kActionBuiltIn, 0},
    {"LayerInvertAllStencil", [] { RunLayerPropertyAction("LayerInvertAllStencil"); }, 45278, nullptr, kActionBuiltIn, 0},
    {"LayerPrevBlendingMode", [] { RunLayerPropertyAction("LayerPrevBlendingMode"); }, 45279, nullptr, kActionBuiltIn, 0},
    {"LayerNextBlendingMode", [] { RunLayerPropertyAction("LayerNextBlendingMode"); }, 45280, nullptr, kActionBuiltIn, 0},
    {"FastScanCleaner", [] { RunFastScanCleaner(); }, 45281, nullptr, kActionBuiltIn, 0},
    {"FlipPageX", [] { FlipPagesX(); }, 45282, nullptr, kActionBuiltIn, 0},
    {"FlipPageY", [] { FlipPagesY(); }, 45283, nullptr, kActionBuiltIn, 0},
    {"FlipPageXY", [] { FlipPagesXY(); }, 45284, nullptr, kActionBuiltIn, 0},
    {"ToggleTimeLineRatioIn", [] { GetTimelineLayers().RatioIn(); }, 45285, nullptr, kActionBuiltIn, 0},
    {"ToggleTimeLineRatioOut", [] { GetTimelineLayers().RatioOut(); }, 45286, nullptr, kActionBuiltIn, 0},
    {"LayerTogglePelureMode", [] { RunLayerPropertyAction("LayerTogglePelureMode"); }, 45287, nullptr, kActionBuiltIn, 0},
    {"LighttableActivate", LighttableActivate, 45288, nullptr, kActionBuiltIn, 0},
    {"LighttableInactivate", LighttableInactivate, 45289, nullptr, kActionBuiltIn, 0},
    {"LighttableToggle", LighttableToggle, 45290, nullptr, kActionBuiltIn, 0},
    {"ToggleTimeLineImageTimeCode", ToggleTimeLineImageTimeCode, 45291, nullptr, kActionBuiltIn, 0},
    {"ToggleBackgroundMode", CycleBackgroundMode, 45292, nullptr, kActionBuiltIn, 0},
    {"BackgroundModeNone", [] { SetBackgroundMode(0); }, 45293, nullptr, kActionBuiltIn, 0},
    {"BackgroundModeColor", [] { SetBackgroundMode(1); }, 45294, nullptr, kActionBuiltIn, 0},
    {"BackgroundModeCheck", [] { SetBackgroundMode(2); }, 45295, nullptr, kActionBuiltIn, 0},
    {"PlayPreview", [] { WithRemote([](cRemoteControl& r) { r.PlayPreview(); }); }, 45296, nullptr, kActionBuiltIn, 0},
    {"PlayPreviewCurrentFrame", [] { WithRemote([](cRemoteControl& r) { r.PlayPreviewCurrentFrame(); }); }, 45297, nullptr, kActionBuiltIn, 0},
    {"PlayPreviewReturnHome", [] { WithRemote([](cRemoteControl& r) { r.PlayPreviewReturnHome(); }); }, 45298, nullptr, kActionBuiltIn, 0},
    {"PlayPreviewCurrentFrameReturnHome", [] { WithRemote([](cRemoteControl& r) { r.PlayPreviewCurrentFrameReturnHome(); }); }, 45299, nullptr, kActionBuiltIn, 0},
    {"StopPreview", [] { WithRemote([](cRemoteControl& r) { r.Stop(true); }); }, 45300, nullptr, kActionBuiltIn, 0},
    {"PlayPrevious", [] { WithRemote([](cRemoteControl& r) { r.PlayPrevious(); }); }, 45301, nullptr, kActionBuiltIn, 0},
    {"TogglePlayWithCamera", [] { WithRemote([](cRemoteControl& r) { r.SetCamera(!r.IsCameraOn()); }); }, 45302, nullptr, kActionBuiltIn, 0},
    {"PlayWithCameraOn", [] { WithRemote([](cRemoteControl& r) { r.SetCamera(true); }); }, 45303, nullptr, kActionBuiltIn, 0},
    {"PlayWithCameraOff", [] { WithRemote([](cRemoteControl& r) { r.SetCamera(false); }); }, 45304, nullptr, kActionBuiltIn, 0},
    {"AddInstance", [] { RunExposureAction("AddInstance"); }, 45305, nullptr, kActionBuiltIn, 0},
    {"AddInstances", [] { AskAndAddInstances(); }, 45306, nullptr, kActionBuiltIn, 0},
    {"RemoveHeadInstances", [] { RunExposureAction("RemoveHeadInstances"); }, 45307, nullptr, kActionBuiltIn, 0},
    {"RemoveInstance", [] { RunExposureAction("RemoveInstance"); }, 45308, nullptr, kActionBuiltIn, 0},
    {"RemoveInstances", [] { AskAndRemoveInstances(); }, 45309, nullptr, kActionBuiltIn, 0},
    {"RemoveAllInstances", [] { RunExposureAction("RemoveAllInstances"); }, 45310, nullptr, kActionBuiltIn, 0},
    {"NextInstance", [] { StepByInstance(true); }, 45311, nullptr, kActionBuiltIn, 0},
    {"PrevInstance", [] { StepByInstance(false); }, 45312, nullptr, kActionBuiltIn, 0},
    {"NextInstanceLoop", [] { RunFrameScopeAction("NextInstanceLoop"); }, 45313, nullptr, kActionBuiltIn, 0},
    {"PrevInstanceLoop", [] { RunFrameScopeAction("PrevInstanceLoop"); }, 45314, nullptr, kActionBuiltIn, 0},
    {"HeadInstance", [] { RunFrameScopeAction("HeadInstance"); }, 45315, nullptr, kActionBuiltIn, 0},
    {"TailInstance", [] { RunFrameScopeAction("TailInstance"); }, 45316, nullptr, kActionBuiltIn, 0},
    {"BreakInstance", [] { RunExposureAction("BreakInstance"); }, 45317, nullptr, kActionBuiltIn, 0},
    {"RemoveInstanceKey", [] { RemoveInstanceKeyAtCurrent(); }, 45318, nullptr, kActionBuiltIn, 0},
    {"SelectInstance", [] { SelectInstanceAtCurrent(); }, 45319, nullptr, kActionBuiltIn, 0},
    {"UserAddInstanceProject", [] { RunExposureAction("UserAddInstanceProject"); }, 45320, nullptr, kActionBuiltIn, 0},
    {"AddInstanceProject", [] { AddExposureInAllLayers(); }, 45321, nullptr, kActionBuiltIn, 0},
    {"AutoStretchLayerToggle", [] { RunExposureAction("AutoStretchLayerToggle"); }, 45322, nullptr, kActionBuiltIn, 0},
    {"AutoStretchLayerOn", [] { RunExposureAction("AutoStretchLayerOn"); }, 45323, nullptr, kActionBuiltIn, 0},
    {"AutoStretchLayerOff", [] { RunExposureAction("AutoStretchLayerOff"); }, 45324, nullptr, kActionBuiltIn, 0},
    {"AutoBreakInstanceToggle", [] { RunExposureAction("AutoBreakInstanceToggle"); }, 45325, nullptr, kActionBuiltIn, 0},
    {"AutoBreakInstanceOn", [] { RunExposureAction("AutoBreakInstanceOn"); }, 45326, nullptr, kActionBuiltIn, 0},
    {"AutoBreakInstanceOff", [] { RunExposureAction("AutoBreakInstanceOff"); }, 45327, nullptr, kActionBuiltIn, 0},
    {"InstanceRefCount", [] { RunExposureAction("InstanceRefCount"); }, 45328, nullptr, kActionBuiltIn, 0},
    {"InstanceRefCountReset", [] { RunExposureAction("InstanceRefCountReset"); }, 45329, nullptr, kActionBuiltIn, 0},
    {"InstanceModeRepeat", [] { SetInstanceModeAtCurrent(1); }, 45330, nullptr, kActionBuiltIn, 0},
    {"InstanceModePingPong", [] { SetInstanceModeAtCurrent(4); }, 45331, nullptr, kActionBuiltIn, 0},
    {"InstanceModeRandom", [] { SetInstanceModeAtCurrent(5); }, 45332, nullptr, kActionBuiltIn, 0},
    {"LoadSound", [] { GetTimelineAudio().LoadSound(); }, 45333, nullptr, kActionBuiltIn, 0},
    {"LayerFitProject", [] { GetTimelineLayers().FitProject(); }, 45334, nullptr, kActionBuiltIn, 0},
    {"LayerFitSelection", [] { GetTimelineLayers().FitSelection(); }, 45335, nullptr, kActionBuiltIn, 0},
    {"LayerFitLayer", [] { GetTimelineLayers().FitLayer(); }, 45336, nullptr, kActionBuiltIn, 0},
    {"LayerFitKey", FitKeysIntoView, 45337, nullptr, kActionBuiltIn, 0},
    {"LayerFitSound", [] { GetTimelineLayers().FitSound(); }, 45338, nullptr, kActionBuiltIn, 0},
    {"LayerFitImage", [] { GetTimelineLayers().FitImage(); }, 45339, nullptr, kActionBuiltIn, 0},
    {"LayerFitHandle", [] { GetTimelineLayers().FitHandle(); }, 45340, nullptr, kActionBuiltIn, 0},
    {"LayerReverseSelection", [] { RunExposureAction("LayerReverseSelection"); }, 45341, nullptr, kActionBuiltIn, 0},
    {"LayerSplit", [] { RunLayerArrangementAction("LayerSplit"); }, 45342, nullptr, kActionBuiltIn, 0},
    {"JoinLayers", [] { RunLayerArrangementAction("JoinLayers"); }, 45343, nullptr, kActionBuiltIn, 0},
    {"LayersLink", [] { RunLayerArrangementAction("LayersLink"); }, 45344, nullptr, kActionBuiltIn, 0},
    {"LayersAlignLeft", [] { RunLayerArrangementAction("LayersAlignLeft"); }, 45345, nullptr, kActionBuiltIn, 0},
    {"LayersAlignRight", [] { RunLayerArrangementAction("LayersAlignRight"); }, 45346, nullptr, kActionBuiltIn, 0},
    {"LayerSlide", [] { RunLayerArrangementAction("LayerSlide"); }, 45347, nullptr, kActionBuiltIn, 0},
    {"LayerSlideTo", [] { RunLayerArrangementAction("LayerSlideTo"); }, 45348, nullptr, kActionBuiltIn, 0},
    {"GoImage", [] { RunFrameScopeAction("GoImage"); }, 45349, nullptr, kActionBuiltIn, 0},
    {"LayerExpandCollapse", [] { RunLayerPropertyAction("LayerExpandCollapse"); }, 45350, nullptr, kActionBuiltIn, 0},
    {"LayerSelectCurrentFrame", [] { RunFrameScopeAction("LayerSelectCurrentFrame"); }, 45351, nullptr, kActionBuiltIn, 0},
    {"LayerSelectCurrentLayer", [] { RunFrameScopeAction("LayerSelectCurrentLayer"); }, 45352, nullptr, kActionBuiltIn, 0},
    {"Layer Blending Mode Color", [] { SetBlendingModeOfLayers(0); }, 45353, nullptr, kActionBuiltIn, 0},
    {"Layer Blending Mode Behind", [] { SetBlendingModeOfLayers(1); }, 45354, nullptr, kActionBuiltIn, 0},
    {"Layer Blending Mode Erase", [] { SetBlendingModeOfLayers(2); }, 45355, nullptr, kActionBuiltIn, 0},
    {"Layer Blending Mode Shade", [] { SetBlendingModeOfLayers(3); }, 45356, nullptr, kActionBuiltIn, 0},
    {"Layer Blending Mode Light", [] { SetBlendingModeOfLayers(4); }, 45357, nullptr, kActionBuiltIn, 0},
    {"Layer Blending Mode Colorize", [] { SetBlendingModeOfLayers(5); }, 45358, nullptr, kActionBuiltIn, 0},
    {"Layer Blending Mode Hue", [] { SetBlendingModeOfLayers(6); }, 45359, nullptr, kActionBuiltIn, 0},
    {"Layer Blending Mode Saturation", [] { SetBlendingModeOfLayers(28); }, 45360, nullptr, kActionBuiltIn, 0},
    {"Layer Blending Mode Value", [] { SetBlendingModeOfLayers(27); }, 45361, nullptr, kActionBuiltIn, 0},
    {"Layer Blending Mode Add", [] { SetBlendingModeOfLayers(7); }, 45362, nullptr, kActionBuiltIn, 0},
    {"Layer Blending Mode Sub", [] { SetBlendingModeOfLayers(8); }, 45363, nullptr, kActionBuiltIn, 0},
    {"Layer Blending Mode Multiply", [] { SetBlendingModeOfLayers(9); }, 45364, nullptr, kActionBuiltIn, 0},
    {"Layer Blending Mode Screen", [] { SetBlendingModeOfLayers(10); }, 45365, nullptr, kActionBuiltIn, 0},
    {"Layer Blending Mode Replace", [] { SetBlendingModeOfLayers(11); }, 45366, nullptr, kActionBuiltIn, 0},
    {"Layer Blending Mode Copy", [] { SetBlendingModeOfLayers(12); }, 45367, nullptr, kActionBuiltIn, 0},
    {"Layer Blending Mode Difference", [] { SetBlendingModeOfLayers(15); }, 45368, nullptr, kActionBuiltIn, 0},
    {"Layer Blending Mode Divide", [] { SetBlendingModeOfLayers(16); }, 45369, nullptr, kActionBuiltIn, 0},
    {"Layer Blending Mode Overlay", [] { SetBlendingModeOfLayers(17); }, 45370, nullptr, kActionBuiltIn, 0},
    {"Layer Blending Mode Light2", [] { SetBlendingModeOfLayers(18); }, 45371, nullptr, kActionBuiltIn, 0},
    {"Layer Blending Mode Shade2", [] { SetBlendingModeOfLayers(19); }, 45372, nullptr, kActionBuiltIn, 0},
    {"Layer Blending Mode HardLight", [] { SetBlendingModeOfLayers(20); }, 45373, nullptr, kActionBuiltIn, 0},
    {"Layer Blending Mode SoftLight", [] { SetBlendingModeOfLayers(21); }, 45374, nullptr, kActionBuiltIn, 0},
    {"Layer Blending Mode GrainExtract", [] { SetBlendingModeOfLayers(22); }, 45375, nullptr, kActionBuiltIn, 0},
    {"Layer Blending Mode GrainMerge", [] { SetBlendingModeOfLayers(23); }, 45376, nullptr, kActionBuiltIn, 0},
    {"Layer Blending Mode Sub2", [] { SetBlendingModeOfLayers(8); }, 45377, nullptr, kActionBuiltIn, 0},
    {"Layer Blending Mode Darken", [] { SetBlendingModeOfLayers(25); }, 45378, nullptr, kActionBuiltIn, 0},
    {"Layer Blending Mode Lighten", [] { SetBlendingModeOfLayers(26); }, 45379, nullptr, kActionBuiltIn, 0},
    {"FXStackApply", [] { WithStackPanel([](cStackGUI& panel) { panel.Apply(0, 0); }); }, 45380, nullptr, kActionBuiltIn, 0},
    {"FXStackResetAll", [] { WithStackPanel([](cStackGUI& panel) { panel.ResetAll(); }); }, 45381, nullptr, kActionBuiltIn, 0},
    {"FXStackDeleteAll", [] { WithStackPanel([](cStackGUI& panel) { panel.ClearAll(); }); }, 45382, nullptr, kActionBuiltIn, 0},
    {"OpenZoom", [] { OpenProjectWindowForCurrentClip(); }, 45383, nullptr, kActionBuiltIn, 0},
    {"ToggleAspect", [] { ToggleAspectCorrection(); }, 45384, nullptr, kActionBuiltIn, 0},
    {"ToggleVideo", [] { ToggleViewVideo(); }, 45385, nullptr, kActionBuiltIn, 0},
    {"ZoomCenter", [] { ZoomCenter(); }, 45386, nullptr, kActionBuiltIn, 0},
    {"ZoomIn", [] { ZoomStepIn(); }, 45387, nullptr, kActionBuiltIn, 0},
    {"ZoomOut", [] { ZoomStepOut(); }, 45388, nullptr, kActionBuiltIn, 0},
    {"ZoomFit", [] { ZoomFit(); }, 45389, nullptr, kActionBuiltIn, 0},
    {"ZoomFitPanel", [] { ZoomFitPanel(); }, 45390, nullptr, kActionBuiltIn, 0},
    {"ZoomOneOne", [] { ZoomOneOne(); }, 45391, nullptr, kActionBuiltIn, 0},
    {"Zoom100", [] { Zoom100(); }, 45392, nullptr, kActionBuiltIn, 0},
    {"ZoomRotateReset", [] { ZoomRotateReset(); }, 45393, nullptr, kActionBuiltIn, 0},
    {"ZoomRotateAdd15", [] { ZoomRotate(15); }, 45394, nullptr, kActionBuiltIn, 0},
    {"ZoomRotateSub15", [] { ZoomRotate(-15); }, 45395, nullptr, kActionBuiltIn, 0},
    {"ZoomFlipX", [] { ZoomFlipX(); }, 45396, nullptr, kActionBuiltIn, 0},
    {"ZoomFlipY", [] { ZoomFlipY(); }, 45397, nullptr, kActionBuiltIn, 0},
    {"ZoomFlipXKeepingPosition", [] { ZoomFlipXKeeping(true); }, 45398, nullptr, kActionBuiltIn, 0},
    {"ZoomFlipYKeepingPosition", [] { ZoomFlipYKeeping(true); }, 45399, nullptr, kActionBuiltIn, 0},
    {"ZoomFlipXNotKeepingPosition", [] { ZoomFlipXKeeping(false); }, 45400, nullptr, kActionBuiltIn, 0},
    {"ZoomFlipYNotKeepingPosition", [] { ZoomFlipYKeeping(false); }, 45401, nullptr, kActionBuiltIn, 0},
    {"ZoomFlipToggleKeepingPosition", [] { SetKeepPositionOnFlip(!GetKeepPositionOnFlip()); }, 45402, nullptr, kActionBuiltIn, 0},
    {"ZoomFlipActivateKeepingPosition", [] { SetKeepPositionOnFlip(true); }, 45403, nullptr, kActionBuiltIn, 0},
    {"ZoomFlipInactivateKeepingPosition", [] { SetKeepPositionOnFlip(false); }, 45404, nullptr, kActionBuiltIn, 0},
    {"ZoomShake", ShakeCurrentImage, 45405, nullptr, kActionBuiltIn, 0},
    {"ZoomBlackPreview", BlackPreviewCurrentImage, 45406, nullptr, kActionBuiltIn, 0},
    {"ShowPage", ShowPageFullScreen, 45407, nullptr, kActionBuiltIn, 0},
    {"ToggleCanvasDocking", [] { ToggleCanvasDocking(); }, 45408, nullptr, kActionBuiltIn, 0},
    {"ScrollUp", [] { ScrollView(0, -32); }, 45409, nullptr, kActionBuiltIn, 0},
    {"ScrollUpLeft", [] { ScrollView(-32, -32); }, 45410, nullptr, kActionBuiltIn, 0},
    {"ScrollLeft", [] { ScrollView(-32, 0); }, 45411, nullptr, kActionBuiltIn, 0},
    {"ScrollDownLeft", [] { ScrollView(-32, 32); }, 45412, nullptr, kActionBuiltIn, 0},
    {"ScrollDown", [] { ScrollView(0, 32); }, 45413, nullptr, kActionBuiltIn, 0},
    {"ScrollDownRight", [] { ScrollView(32, 32); }, 45414, nullptr, kActionBuiltIn, 0},
    {"ScrollRight", [] { ScrollView(32, 0); }, 45415, nullptr, kActionBuiltIn, 0},
    {"ScrollUpRight", [] { ScrollView(32, -32); }, 45416, nullptr, kActionBuiltIn, 0},
    {"HideShowWindows", ToggleShownRequesters, 45417, nullptr, kActionBuiltIn, 0},
    {"NextZoomWindows", [] { StepZoomWindows(true); }, 45418, nullptr, kActionBuiltIn, 0},
    {"PrevZoomWindows", [] { StepZoomWindows(false); }, 45419, nullptr, kActionBuiltIn, 0},
    {"MouseDot", PaintDotAtPointer, 45420, nullptr, kActionBuiltIn, 0},
    {"ReplaceCBrush", ReplaceCustomBrush, 45421, nullptr, kActionBuiltIn, 0},
    {"ToggleStencil", [] { TogglePaintStencil(); }, 45422, nullptr, kActionBuiltIn, 0},
    {"TogglePaper", [] { TogglePaperActive(); }, 45423, nullptr, kActionBuiltIn, 0},
    {"TogglePTrans", [] { TogglePreserveTransparency(); }, 45424, nullptr, kActionBuiltIn, 0},
    {"ToolLeft", [] { NudgeCurrentTool(kToolNudgeLeft); }, 45425, nullptr, kActionBuiltIn, 0},
    {"ToolRight", [] { NudgeCurrentTool(kToolNudgeRight); }, 45426, nullptr, kActionBuiltIn, 0},
    {"ToolUp", [] { NudgeCurrentTool(kToolNudgeUp); }, 45427, nullptr, kActionBuiltIn, 0},
    {"ToolDown", [] { NudgeCurrentTool(kToolNudgeDown); }, 45428, nullptr, kActionBuiltIn, 0},
    {"IncreaseToolsSize", [] { GrowCurrentTool(0); }, 45429, nullptr, kActionBuiltIn, 0},
    {"IncreaseToolsSize2", [] { GrowCurrentTool(1); }, 45430, nullptr, kActionBuiltIn, 0},
    {"DecreaseToolsSize", [] { ShrinkCurrentTool(0); }, 45431, nullptr, kActionBuiltIn, 0},
    {"DecreaseToolsSize2", [] { ShrinkCurrentTool(1); }, 45432, nullptr, kActionBuiltIn, 0},
    {"MetaResizeTool", ResizeCurrentToolInteractively, 45433, nullptr, kActionBuiltIn, 0},
    {"ResetTool", ResetCurrentTool, 45434, nullptr, kActionBuiltIn, 0},
    {"Clear", [] { ClearCurrentImage(cRGBAPixel{}); }, 45435, nullptr, kActionBuiltIn, 0},
    {"ToolNextMode", SelectNextDrawingMode, 45436, nullptr, kActionBuiltIn, 0},
    {"ToolPrevMode", SelectPreviousDrawingMode, 45437, nullptr, kActionBuiltIn, 0},
    {"ToolDefMode", SelectDefaultDrawingMode, 45438, nullptr, kActionBuiltIn, 0},
    {"Drawing Mode 1", SelectNthDrawingMode<1>, 45439, nullptr, kActionBuiltIn, 0},
    {"Drawing Mode 2", SelectNthDrawingMode<2>, 45440, nullptr, kActionBuiltIn, 0},
    {"Drawing Mode 3", SelectNthDrawingMode<3>, 45441, nullptr, kActionBuiltIn, 0},
    {"Drawing Mode 4", SelectNthDrawingMode<4>, 45442, nullptr, kActionBuiltIn, 0},
    {"Drawing Mode 5", SelectNthDrawingMode<5>, 45443, nullptr, kActionBuiltIn, 0},
    {"Drawing Mode 6", SelectNthDrawingMode<6>, 45444, nullptr, kActionBuiltIn, 0},
    {"Drawing Mode 7", SelectNthDrawingMode<7>, 45445, nullptr, kActionBuiltIn, 0},
    {"Drawing Mode 8", SelectNthDrawingMode<8>, 45446, nullptr, kActionBuiltIn, 0},
    {"Drawing Mode 9", SelectNthDrawingMode<9>, 45447, nullptr, kActionBuiltIn, 0},
    {"Drawing Mode 10", SelectNthDrawingMode<10>, 45448, nullptr, kActionBuiltIn, 0},
    {"Drawing Mode 11", SelectNthDrawingMode<11>, 45449, nullptr, kActionBuiltIn, 0},
    {"Drawing Mode 12", SelectNthDrawingMode<12>, 45450, nullptr, kActionBuiltIn, 0},
    {"Drawing Mode 13", SelectNthDrawingMode<13>, 45451, nullptr, kActionBuiltIn, 0},
    {"Drawing Mode 14", SelectNthDrawingMode<14>, 45452, nullptr, kActionBuiltIn, 0},
    {"Drawing Mode 15", SelectNthDrawingMode<15>, 45453, nullptr, kActionBuiltIn, 0},
    {"Drawing Mode 16", SelectNthDrawingMode<16>, 45454, nullptr, kActionBuiltIn, 0},
    {"Drawing Mode 17", SelectNthDrawingMode<17>, 45455, nullptr, kActionBuiltIn, 0},
    {"Drawing Mode 18", SelectNthDrawingMode<18>, 45456, nullptr, kActionBuiltIn, 0},
    {"Drawing Mode 19", SelectNthDrawingMode<19>, 45457, nullptr, kActionBuiltIn, 0},
    {"Drawing Mode 20", SelectNthDrawingMode<20>, 45458, nullptr, kActionBuiltIn, 0},
    {"Drawing Mode 21", SelectNthDrawingMode<21>, 45459, nullptr, kActionBuiltIn, 0},
    {"Drawing Mode 22", SelectNthDrawingMode<22>, 45460, nullptr, kActionBuiltIn, 0},
    {"Drawing Mode 23", SelectNthDrawingMode<23>, 45461, nullptr, kActionBuiltIn, 0},
    {"Drawing Mode 24", SelectNthDrawingMode<24>, 45462, nullptr, kActionBuiltIn, 0},
    {"Drawing Mode 25", SelectNthDrawingMode<25>, 45463, nullptr, kActionBuiltIn, 0},
    {"Drawing Mode 26", SelectNthDrawingMode<26>, 45464, nullptr, kActionBuiltIn, 0},
    {"Drawing Mode 27", SelectNthDrawingMode<27>, 45465, nullptr, kActionBuiltIn, 0},
    {"Drawing Mode 28", SelectNthDrawingMode<28>, 45466, nullptr, kActionBuiltIn, 0},
    {"Drawing Mode 29", SelectNthDrawingMode<29>, 45467, nullptr, kActionBuiltIn, 0},
    {"ToolAirBrush", [] { SelectToolKind(kToolKindAirbrush); }, 45468, nullptr, kActionBuiltIn, 0},
    {"ToolPen", [] { SelectToolKind(kToolKindPen); }, 45469, nullptr, kActionBuiltIn, 0},
    {"ToolOil", [] { SelectToolKind(kToolKindOilBrush); }, 45470, nullptr, kActionBuiltIn, 0},
    {"ToolWet", [] { SelectToolKind(kToolKindWetBrush); }, 45471, nullptr, kActionBuiltIn, 0},
    {"ToolPointe", [] { SelectToolKind(kToolKindMechanicalPencil); }, 45472, nullptr, kActionBuiltIn, 0},
    {"ToolPencil", [] { SelectToolKind(kToolKindPencil); }, 45473, nullptr, kActionBuiltIn, 0},
    {"ToolEraser", [] { SelectToolKind(kToolKindEraser); }, 45474, nullptr, kActionBuiltIn, 0},
    {"ToolSpecial", [] { SelectToolKind(kToolKindSpecialBrush); }, 45475, nullptr, kActionBuiltIn, 0},
    {"ToolText", [] { SelectToolKind(kToolKindTextTool); }, 45476, nullptr, kActionBuiltIn, 0},
    {"ToolCustom", [] { SelectToolKind(kToolKindCustomBrush); }, 45477, nullptr, kActionBuiltIn, 0},
    {"ToolScribblesPen", [] { SelectToolKind(kToolKindScribblesPen); }, 45478, nullptr, kActionBuiltIn, 0},
    {"ToolScribblesEraser", [] { SelectToolKind(kToolKindScribblesEraser); }, 45479, nullptr, kActionBuiltIn, 0},
    {"PreviousTool", SelectPreviousTool, 45480, nullptr, kActionBuiltIn, 0},
    {"NextTool", SelectNextTool, 45481, nullptr, kActionBuiltIn, 0},
    {"PreviousUsedTool", PreviousUsedToolAction, 45482, nullptr, kActionBuiltIn, 0},
    {"ToggleDisplayTool", ToggleBrushDrawDisplay, 45483, nullptr, kActionBuiltIn, 0},
    {"ToggleCutBrush", CycleCutBrushShapes, 45484, nullptr, kActionBuiltIn, 0},
    {"CutBrushRectangle", [] { SelectMainPanelEntry(34); }, 45485, nullptr, kActionBuiltIn, 0},
    {"CutBrushMagic", [] { SelectMainPanelEntry(37); }, 45486, nullptr, kActionBuiltIn, 0},
    {"CutBrushPoly", [] { SelectMainPanelEntry(35); }, 45487, nullptr, kActionBuiltIn, 0},
    {"CutBrushFreeHand", [] { SelectMainPanelEntry(36); }, 45488, nullptr, kActionBuiltIn, 0},
    {"DoubleBrush", [] { RunBrushEditStep(eBrushEditStep::kDouble); }, 45489, nullptr, kActionBuiltIn, 0},
    {"HalfBrush", [] { RunBrushEditStep(eBrushEditStep::kHalf); }, 45490, nullptr, kActionBuiltIn, 0},
    {"ChangeBrushHandle", ChangeCustomBrushHandle, 45491, nullptr, kActionBuiltIn, 0},
    {"MoveBrushHandle", MoveCustomBrushHandle, 45492, nullptr, kActionBuiltIn, 0},
    {"OutlineBrush", [] { RunBrushEditStep(eBrushEditStep::kOutline); }, 45493, nullptr, kActionBuiltIn, 0},
    {"DoubleBrushX", [] { RunBrushEditStep(eBrushEditStep::kDoubleWidth); }, 45494, nullptr, kActionBuiltIn, 0},
    {"DoubleBrushY", [] { RunBrushEditStep(eBrushEditStep::kDoubleHeight); }, 45495, nullptr, kActionBuiltIn, 0},
    {"BrushHalveHeight", [] { RunBrushEditStep(eBrushEditStep::kHalveHeight); }, 45496, nullptr, kActionBuiltIn, 0},
    {"BrushHalveWidth", [] { RunBrushEditStep(eBrushEditStep::kHalveWidth); }, 45497, nullptr, kActionBuiltIn, 0},
    {"FlipBrushX", [] { RunBrushEditStep(eBrushEditStep::kFlipX); }, 45498, nullptr, kActionBuiltIn, 0},
    {"FlipBrushY", [] { RunBrushEditStep(eBrushEditStep::kFlipY); }, 45499, nullptr, kActionBuiltIn, 0},
    {"RotBrush90", [] { RunBrushEditStep(eBrushEditStep::kRotate90); }, 45500, nullptr, kActionBuiltIn, 0},
    {"RotBrush270", [] { RunBrushEditStep(eBrushEditStep::kRotate90); }, 45501, nullptr, kActionBuiltIn, 0},
    {"RotateBrush", [] { StartCustomBrushRotateTool(); }, 45502, nullptr, kActionBuiltIn, 0},
    {"SelectResizeBrush", [] { StartCustomBrushResizeTool(); }, 45503, nullptr, kActionBuiltIn, 0},
    {"SelectFreeResizeBrush", SelectFreeResizeBrush, 45504, nullptr, kActionBuiltIn, 0},
    {"OptimizeBrush", [] { RunBrushEditStep(eBrushEditStep::kOptimize); }, 45505, nullptr, kActionBuiltIn, 0},
    {"OptimizeSourceBrush", OptimizeCustomBrushSourceAction, 45506, nullptr, kActionBuiltIn, 0},
    {"BrushRemoveTrans", [] { RunBrushEditStep(eBrushEditStep::kRemoveTransparency); }, 45507, nullptr, kActionBuiltIn, 0},
    {"AnimBrushNextImage", [] { StepCustomBrushFrame(1); }, 45508, nullptr, kActionBuiltIn, 0},
    {"AnimBrushPrevImage", [] { StepCustomBrushFrame(-1); }, 45509, nullptr, kActionBuiltIn, 0},
    {"AnimBrushNextImageLoop", [] { StepCustomBrushFrameLoop(1); }, 45510, nullptr, kActionBuiltIn, 0},
    {"AnimBrushPrevImageLoop", [] { StepCustomBrushFrameLoop(-1); }, 45511, nullptr, kActionBuiltIn, 0},
    {"ToggleStamp", ToggleCustomBrushStamp, 45512, nullptr, kActionBuiltIn, 0},
    {"ToggleScribblesExclude", ToggleSpeedFillExclude, 45513, nullptr, kActionBuiltIn, 0},
    {"ShapeApply", [] { ApplyCurrentShape(); }, 45514, nullptr, kActionBuiltIn, 0},
    {"ShapeAbort", AbortCurrentShape, 45515, nullptr, kActionBuiltIn, 0},
    {"ShapeEraseLast", EraseLastShapePoint, 45516, nullptr, kActionBuiltIn, 0},
    {"ShapeFreeHandDot", [] { SelectMainPanelEntry(0); }, 45517, nullptr, kActionBuiltIn, 0},
    {"ShapeSingleDot", [] { SelectMainPanelEntry(1); }, 45518, nullptr, kActionBuiltIn, 0},
    {"ShapeFreeHandLine", [] { SelectMainPanelEntry(kShapeTypeFreeHandLine); }, 45519, nullptr, kActionBuiltIn, 0},
    {"ShapeFreeHandFill", [] { SelectMainPanelEntry(3); }, 45520, nullptr, kActionBuiltIn, 0},
    {"ShapeCircle", [] { SelectMainPanelEntry(13); }, 45521, nullptr, kActionBuiltIn, 0},
    {"ShapeCircleFill", [] { SelectMainPanelEntry(16); }, 45522, nullptr, kActionBuiltIn, 0},
    {"ShapeCircle2Pts", [] { SelectMainPanelEntry(14); }, 45523, nullptr, kActionBuiltIn, 0},
    {"ShapeCircle2PtsFill", [] { SelectMainPanelEntry(17); }, 45524, nullptr, kActionBuiltIn, 0},
    {"ShapeCircle3Pts", [] { SelectMainPanelEntry(15); }, 45525, nullptr, kActionBuiltIn, 0},
    {"ShapeCircle3PtsFill", [] { SelectMainPanelEntry(18); }, 45526, nullptr, kActionBuiltIn, 0},
    {"ShapeLine", [] { SelectMainPanelEntry(4); }, 45527, nullptr, kActionBuiltIn, 0},
    {"ShapePolyFill", [] { SelectMainPanelEntry(5); }, 45528, nullptr, kActionBuiltIn, 0},
    {"ShapeFlood", [] { SelectMainPanelEntry(19); }, 45529, nullptr, kActionBuiltIn, 0},
    {"ShapeSpline3Pts", [] { SelectMainPanelEntry(6); }, 45530, nullptr, kActionBuiltIn, 0},
    {"ShapeSpline", [] { SelectMainPanelEntry(7); }, 45531, nullptr, kActionBuiltIn, 0},
    {"ShapeSplineFill", [] { SelectMainPanelEntry(9); }, 45532, nullptr, kActionBuiltIn, 0},
    {"ShapeBSpline", [] { SelectMainPanelEntry(8); }, 45533, nullptr, kActionBuiltIn, 0},
    {"ShapeBSplineFill", [] { SelectMainPanelEntry(10); }, 45534, nullptr, kActionBuiltIn, 0},
    {"ShapeRectangle", [] { SelectMainPanelEntry(11); }, 45535, nullptr, kActionBuiltIn, 0},
    {"ShapeRectangleFill", [] { SelectMainPanelEntry(12); }, 45536, nullptr, kActionBuiltIn, 0},
    {"SelectShapeFreeHand", [] { SelectMainPanelEntry(25); }, 45537, nullptr, kActionBuiltIn, 0},
    {"SelectShapeRect", [] { SelectMainPanelEntry(20); }, 45538, nullptr, kActionBuiltIn, 0},
    {"SelectShapeEllipse", [] { SelectMainPanelEntry(21); }, 45539, nullptr, kActionBuiltIn, 0},
    {"SelectShapeFlood", [] { SelectMainPanelEntry(26); }, 45540, nullptr, kActionBuiltIn, 0},
    {"SelectShapeSpline", [] { SelectMainPanelEntry(27); }, 45541, nullptr, kActionBuiltIn, 0},
    {"SelectShapePolygone", [] { SelectMainPanelEntry(22); }, 45542, nullptr, kActionBuiltIn, 0},
    {"SelectClear", [] { ClearSelectionMask(); }, 45543, nullptr, kActionBuiltIn, 0},
    {"SelectInvert", [] { InvertSelectionMask(); }, 45544, nullptr, kActionBuiltIn, 0},
    {"SelectionCopyToBrush", [] { CopySelectionToBrush(); }, 45545, nullptr, kActionBuiltIn, 0},
    {"SelectionCutToBrush", [] { CutSelectionToBrush(); }, 45546, nullptr, kActionBuiltIn, 0},
    {"SelectionCopyToNewLayer", [] { CopySelectionToLayer(); }, 45547, nullptr, kActionBuiltIn, 0},
    {"SelectionCutToNewLayer", [] { CutSelectionToLayer(); }, 45548, nullptr, kActionBuiltIn, 0},
    {"Pan", [] { SelectMainPanelEntry(38); }, 45549, nullptr, kActionBuiltIn, 0},
    {"Position", [] { SelectMainPanelEntry(40); }, 45550, nullptr, kActionBuiltIn, 0},
    {"PositionResetPanning", [] { ResetCurrentPosition(ResetPositionOffset); }, 45551, nullptr, kActionBuiltIn, 0},
    {"PositionResetScale", [] { ResetCurrentPosition(ResetPositionScale); }, 45552, nullptr, kActionBuiltIn, 0},
    {"PositionResetRotation", [] { ResetCurrentPosition(ResetPositionRotation); }, 45553, nullptr, kActionBuiltIn, 0},
    {"Wrap", [] { SelectMainPanelEntry(39); }, 45554, nullptr, kActionBuiltIn, 0},
    {"WrapFlipX", [] { RunWrapCornerOperation(WrapFlipCornersX); }, 45555, nullptr, kActionBuiltIn, 0},
    {"WrapFlipY", [] { RunWrapCornerOperation(WrapFlipCornersY); }, 45556, nullptr, kActionBuiltIn, 0},
    {"WrapRotate90", [] { RunWrapCornerOperation(WrapRotateCorners90); }, 45557, nullptr, kActionBuiltIn, 0},
    {"WrapRotateCounter90", [] { RunWrapCornerOperation(WrapRotateCornersCounter90); }, 45558, nullptr, kActionBuiltIn, 0},
    {"Arap", [] { SelectMainPanelEntry(41); }, 45559, nullptr, kActionBuiltIn, 0},
    {"Camera", [] { SelectMainPanelEntry(44); }, 45560, nullptr, kActionBuiltIn, 0},
    {"ChangePanto", TogglePantoPick, 45561, nullptr, kActionBuiltIn, 0},
    {"ChangeHealing", ToggleHealingSourcePick, 45562, nullptr, kActionBuiltIn, 0},
    {"ToggleLineSmoothing", ToggleLineSmoothing, 45563, nullptr, kActionBuiltIn, 0},
    {"ActivateLineSmoothing", [] { SetLineSmoothing(true); }, 45564, nullptr, kActionBuiltIn, 0},
    {"InactivateLineSmoothing", [] { SetLineSmoothing(false); }, 45565, nullptr, kActionBuiltIn, 0},
    {"ToggleLineSmoothingRealtime", ToggleLineSmoothingRealtime, 45566, nullptr, kActionBuiltIn, 0},
    {"ActivateLineSmoothingRealtime", [] { SetLineSmoothingRealtime(true); }, 45567, nullptr, kActionBuiltIn, 0},
    {"InactivateLineSmoothingRealtime", [] { SetLineSmoothingRealtime(false); }, 45568, nullptr, kActionBuiltIn, 0},
    {"ToggleLineSmoothingHud", ToggleLineSmoothingHud, 45569, nullptr, kActionBuiltIn, 0},
    {"ActivateLineSmoothingHud", [] { SetLineSmoothingHud(true); }, 45570, nullptr, kActionBuiltIn, 0},
    {"InactivateLineSmoothingHud", [] { SetLineSmoothingHud(false); }, 45571, nullptr, kActionBuiltIn, 0},
    {"StopwatchMarkTime", StopwatchMarkTime, 45572, nullptr, kActionBuiltIn, 0},
    {"SwapStylusTips", [] { SetStylusTipsSwapped(!AreStylusTipsSwapped()); }, 45573, nullptr, kActionBuiltIn, 0},
    {"TLNoteToggleHud", [] { GetTimelineNotes().SetDisplayProject(!GetTimelineNotes().GetDisplayProject()); }, 45574, nullptr, kActionBuiltIn, 0},
    {"TLNoteShowHud", [] { GetTimelineNotes().SetDisplayProject(true); }, 45575, nullptr, kActionBuiltIn, 0},
    {"TLNoteHideHud", [] { GetTimelineNotes().SetDisplayProject(false); }, 45576, nullptr, kActionBuiltIn, 0},
    {"TLNoteToggle", ToggleTimelineNotesStrip, 45577, nullptr, kActionBuiltIn, 0},
    {"TLNotesOpen", OpenTimelineNotesStrip, 45578, nullptr, kActionBuiltIn, 0},
    {"TLNotesClose", CloseTimelineNotesStrip, 45579, nullptr, kActionBuiltIn, 0},
    {"TLAudioToggle", ToggleTimelineAudioStrip, 45580, nullptr, kActionBuiltIn, 0},
    {"TLAudioOpen", OpenTimelineAudioStrip, 45581, nullptr, kActionBuiltIn, 0},
    {"TLAudioClose", CloseTimelineAudioStrip, 45582, nullptr, kActionBuiltIn, 0},
    {"AudioScrubNever", [] { SetScrubMode(0); }, 45583, nullptr, kActionBuiltIn, 0},
    {"AudioScrubScrub", [] { SetScrubMode(1); }, 45584, nullptr, kActionBuiltIn, 0},
    {"AudioScrubAlways", [] { SetScrubMode(2); }, 45585, nullptr, kActionBuiltIn, 0},
    {"AudioScrubToggle", ToggleAudioScrub, 45586, nullptr, kActionBuiltIn, 0},
    {"AudioMuteOn", [] { MuteCurrentClip(1); }, 45587, nullptr, kActionBuiltIn, 0},
    {"AudioMuteOff", [] { MuteCurrentClip(0); }, 45588, nullptr, kActionBuiltIn, 0},
    {"AudioMuteToggle", [] { MuteCurrentClip(2); }, 45589, nullptr, kActionBuiltIn, 0},
    {"ToolCrop", [] { SelectMainPanelEntry(29); }, 45590, nullptr, kActionBuiltIn, 0},
    {"ToolZoomIn", [] { ZoomStepIn(); }, 45591, nullptr, kActionBuiltIn, 0},
    {"ToolZoomOut", [] { ZoomStepOut(); }, 45592, nullptr, kActionBuiltIn, 0},
    {"ToolZoomHand", [] { SelectMainPanelEntry(33); }, 45593, nullptr, kActionBuiltIn, 0},
    {"ShapeZoomHand", [] { SelectMainPanelEntry(33); }, 45594, nullptr, kActionBuiltIn, 0},
    {"ShapeZoomRect", [] { SelectMainPanelEntry(32); }, 45595, nullptr, kActionBuiltIn, 0},
    {"ShapeZoomIn", [] { SelectMainPanelEntry(30); }, 45596, nullptr, kActionBuiltIn, 0},
    {"ShapeZoomOut", [] { SelectMainPanelEntry(31); }, 45597, nullptr, kActionBuiltIn, 0},
    {"Copy", [] { CopyInMode(); }, 45598, nullptr, kActionBuiltIn, 0},
    {"Paste", [] { RunCopyPasteAction("Paste"); }, 45599, nullptr, kActionBuiltIn, 0},
    {"Cut", [] { CutInMode(); }, 45600, nullptr, kActionBuiltIn, 0},
    {"SelectAll", [] { SelectAllInMode(); }, 45601, nullptr, kActionBuiltIn, 0},
    {"SelectDel", [] { DeleteInMode(); }, 45602, nullptr, kActionBuiltIn, 0},
    {"MoveColorCaseUp", [] { GetPalettePanel().MoveSelection(0); }, 45603, nullptr, kActionBuiltIn, 0},
    {"MoveColorCaseDown", [] { GetPalettePanel().MoveSelection(1); }, 45604, nullptr, kActionBuiltIn, 0},
    {"MoveColorCaseRight", [] { GetPalettePanel().MoveSelection(3); }, 45605, nullptr, kActionBuiltIn, 0},
    {"MoveColorCaseLeft", [] { GetPalettePanel().MoveSelection(2); }, 45606, nullptr, kActionBuiltIn, 0},
    {"SwapABPen", SwapABPen, 45607, nullptr, kActionBuiltIn, 0},
    {"SubHue", [] { ShiftPenColorHue(-1); }, 45608, nullptr, kActionBuiltIn, 0},
    {"AddHue", [] { ShiftPenColorHue(1); }, 45609, nullptr, kActionBuiltIn, 0},
    {"SubSat", [] { StepPenColorSaturation(-1); }, 45610, nullptr, kActionBuiltIn, 0},
    {"AddSat", [] { StepPenColorSaturation(1); }, 45611, nullptr, kActionBuiltIn, 0},
    {"SubLum", [] { StepPenColorLightness(-1); }, 45612, nullptr, kActionBuiltIn, 0},
    {"AddLum", [] { StepPenColorLightness(1); }, 45613, nullptr, kActionBuiltIn, 0},
    {"SubRed", [] { StepAPenChannel(ePenChannel::kRed, -1); }, 45614, nullptr, kActionBuiltIn, 0},
    {"AddRed", [] { StepAPenChannel(ePenChannel::kRed, 1); }, 45615, nullptr, kActionBuiltIn, 0},
    {"SubGreen", [] { StepAPenChannel(ePenChannel::kGreen, -1); }, 45616, nullptr, kActionBuiltIn, 0},
    {"AddGreen", [] { StepAPenChannel(ePenChannel::kGreen, 1); }, 45617, nullptr, kActionBuiltIn, 0},
    {"SubBlue", [] { StepAPenChannel(ePenChannel::kBlue, -1); }, 45618, nullptr, kActionBuiltIn, 0},
    {"AddBlue", [] { StepAPenChannel(ePenChannel::kBlue, 1); }, 45619, nullptr, kActionBuiltIn, 0},
    {"NextGradient", SelectNextGradient, 45620, nullptr, kActionBuiltIn, 0},
    {"PrevGradient", SelectPreviousGradient, 45621, nullptr, kActionBuiltIn, 0},
    {"LoadGradient", LoadCurrentGradient, 45622, nullptr, kActionBuiltIn, 0},
    {"SaveGradient", SaveCurrentGradient, 45623, nullptr, kActionBuiltIn, 0},
    {"DefaultGradient", ResetGradientList, 45624, nullptr, kActionBuiltIn, 0},
    {"InvertGradient", InvertCurrentGradient, 45625, nullptr, kActionBuiltIn, 0},
    {"GuidelineAddLineAngle", [] { AddGuidelineByPanel(kGuidelineLineAngle); }, 45626, nullptr, kActionBuiltIn, 0},
    {"GuidelineAddSegment", [] { AddGuidelineByPanel(kGuidelineSegment); }, 45627, nullptr, kActionBuiltIn, 0},
    {"GuidelineAddCircle", [] { AddGuidelineByPanel(kGuidelineCircle); }, 45628, nullptr, kActionBuiltIn, 0},
    {"GuidelineAddEllipse", [] { AddGuidelineByPanel(kGuidelineEllipse); }, 45629, nullptr, kActionBuiltIn, 0},
    {"GuidelineAddGrid", [] { AddGuidelineByPanel(kGuidelineGrid); }, 45630, nullptr, kActionBuiltIn, 0},
    {"GuidelineAddMarks", [] { AddGuidelineByPanel(kGuidelineMarks); }, 45631, nullptr, kActionBuiltIn, 0},
    {"GuidelineAddImage", [] { AddGuidelineByPanel(kGuidelineImage); }, 45632, nullptr, kActionBuiltIn, 0},
    {"GuidelineAddFieldChart", [] { AddGuidelineByPanel(kGuidelineFieldChart); }, 45633, nullptr, kActionBuiltIn, 0},
    {"GuidelineAddAnimatorField", [] { AddGuidelineByPanel(kGuidelineAnimatorField); }, 45634, nullptr, kActionBuiltIn, 0},
    {"GuidelineAddSafeArea", [] { AddGuidelineByPanel(kGuidelineSafeArea); }, 45635, nullptr, kActionBuiltIn, 0},
    {"GuidelineAddVanishPoint1", [] { AddGuidelineByPanel(kGuidelineVanishPoint1); }, 45636, nullptr, kActionBuiltIn, 0},
    {"GuidelineAddVanishPoint2", [] { AddGuidelineByPanel(kGuidelineVanishPoint2); }, 45637, nullptr, kActionBuiltIn, 0},
    {"GuidelineAddVanishPoint3", [] { AddGuidelineByPanel(kGuidelineVanishPoint3); }, 45638, nullptr, kActionBuiltIn, 0},
    {"GuidelineAddVanishPoint1FromLines", [] { AddGuidelineByPanel(kGuidelineVanishPoint1FromLines); }, 45639, nullptr, kActionBuiltIn, 0},
    {"GuidelineAddVanishPoint2FromLines", [] { AddGuidelineByPanel(kGuidelineVanishPoint2FromLines); }, 45640, nullptr, kActionBuiltIn, 0},
    {"GuidelineAddVanishPoint3FromLines", [] { AddGuidelineByPanel(kGuidelineVanishPoint3FromLines); }, 45641, nullptr, kActionBuiltIn, 0},
    {"GuidelineRemoveAll", nGuidelineActions::RemoveAll, 45642, nullptr, kActionBuiltIn, 0},
    {"GuidelineEdit", ToggleGuidelineEditByPanel, 45643, nullptr, kActionBuiltIn, 0},
    {"GuidelineGlobalVisibleOn", nGuidelineActions::GlobalVisibleOn, 45644, nullptr, kActionBuiltIn, 0},
    {"GuidelineGlobalVisibleOf", nGuidelineActions::GlobalVisibleOff, 45645, nullptr, kActionBuiltIn, 0},
    {"GuidelineGlobalVisibleToggle", nGuidelineActions::GlobalVisibleToggle, 45646, nullptr, kActionBuiltIn, 0},
    {"GuidelineVisibleAll", nGuidelineActions::VisibleAll, 45647, nullptr, kActionBuiltIn, 0},
    {"GuidelineInvisibleAll", nGuidelineActions::InvisibleAll, 45648, nullptr, kActionBuiltIn, 0},
    {"GuidelineToggleVisible", nGuidelineActions::ToggleVisible, 45649, nullptr, kActionBuiltIn, 0},
    {"GuidelineGlobalSnapOn", nGuidelineActions::GlobalSnapOn, 45650, nullptr, kActionBuiltIn, 0},
    {"GuidelineGlobalSnapOf", nGuidelineActions::GlobalSnapOff, 45651, nullptr, kActionBuiltIn, 0},
    {"GuidelineGlobalSnapToggle", nGuidelineActions::GlobalSnapToggle, 45652, nullptr, kActionBuiltIn, 0},
    {"GuidelineSnapAll", nGuidelineActions::SnapAll, 45653, nullptr, kActionBuiltIn, 0},
    {"GuidelineUnsnapAll", nGuidelineActions::UnsnapAll, 45654, nullptr, kActionBuiltIn, 0},
    {"GuidelineToggleSnap", nGuidelineActions::ToggleSnap, 45655, nullptr, kActionBuiltIn, 0},
    {"GuidelineCollapseAll", nGuidelineActions::CollapseAll, 45656, nullptr, kActionBuiltIn, 0},
    {"GuidelineUncollapseAll", nGuidelineActions::UncollapseAll, 45657, nullptr, kActionBuiltIn, 0},
    {"GuidelineToggleCollapse", nGuidelineActions::ToggleCollapse, 45658, nullptr, kActionBuiltIn, 0},
    {"GuidelineAssistPrevious", nGuidelineActions::AssistPrevious, 45659, nullptr, kActionBuiltIn, 0},
    {"GuidelineAssistNext", nGuidelineActions::AssistNext, 45660, nullptr, kActionBuiltIn, 0},
    {"ToggleShowStencil", [] { SwitchShowStencil(); }, 45661, nullptr, kActionBuiltIn, 0},
    {"ToggleShowSelection", [] { SwitchShowSelection(); }, 45662, nullptr, kActionBuiltIn, 0},
    {"ToggleShowPaper", [] { SwitchShowPaper(); }, 45663, nullptr, kActionBuiltIn, 0},
    {"ToggleShowCamera", [] { SwitchShowCamera(); }, 45664, nullptr, kActionBuiltIn, 0},
    {"ToggleFollowCamera", [] { SwitchFollowCamera(); }, 45665, nullptr, kActionBuiltIn, 0},
    {"ToggleLayerAttenuation", [] { SwitchLayerAttenuation(); }, 45666, nullptr, kActionBuiltIn, 0},
    {"VideoGrab", [] { if (GetCurrentVideoDevice() != nullptr) nVideoInPanel::GrabWithPanelSettings(); }, 45667, nullptr, kActionBuiltIn, 0},
    {"VideoGrabMode", nVideoInPanel::StepGrabMode, 45668, nullptr, kActionBuiltIn, 0},
    {"VideoGrabLenght", nVideoInPanel::AskGrabLength, 45669, nullptr, kActionBuiltIn, 0},
    {"VideoGrabIncreaseLenght", nVideoInPanel::IncreaseGrabLength, 45670, nullptr, kActionBuiltIn, 0},
    {"VideoGrabDecreaseLenght", nVideoInPanel::DecreaseGrabLength, 45671, nullptr, kActionBuiltIn, 0},
    {"BookmarkSet", [] { SetBookmarks(); }, 45672, nullptr, kActionBuiltIn, 0},
    {"BookmarkClear", [] { ClearBookmarks(); }, 45673, nullptr, kActionBuiltIn, 0},
    {"BookmarkClearAll", [] { ClearAllBookmarks(); }, 45674, nullptr, kActionBuiltIn, 0},
    {"BookmarkToggle", [] { ToggleBookmarks(); }, 45675, nullptr, kActionBuiltIn, 0},
    {"BookmarkNext", [] { GoToNextBookmark(); }, 45676, nullptr, kActionBuiltIn, 0},
    {"BookmarkPrev", [] { GoToPreviousBookmark(); }, 45677, nullptr, kActionBuiltIn, 0},
    {"SetMarkIn", [] { WithRemote([](cRemoteControl& r) { r.SetMarkInAtCurrent(); }); }, 45678, nullptr, kActionBuiltIn, 0},
    {"ToggleMarkIn", [] { WithRemote([](cRemoteControl& r) { r.SetMarkInEnabled(!r.IsMarkInEnabled()); }); }, 45679, nullptr, kActionBuiltIn, 0},
    {"GotoMarkIn", [] { WithRemote([](cRemoteControl& r) { r.GotoMarkIn(); }); }, 45680, nullptr, kActionBuiltIn, 0},
    {"SetMarkOut", [] { WithRemote([](cRemoteControl& r) { r.SetMarkOutAtCurrent(); }); }, 45681, nullptr, kActionBuiltIn, 0},
    {"ToggleMarkOut", [] { WithRemote([](cRemoteControl& r) { r.SetMarkOutEnabled(!r.IsMarkOutEnabled()); }); }, 45682, nullptr, kActionBuiltIn, 0},
    {"GotoMarkOut", [] { WithRemote([](cRemoteControl& r) { r.GotoMarkOut(); }); }, 45683, nullptr, kActionBuiltIn, 0},
    {"ImageMarkSet", [] { SetCurrentImageMarks(1); }, 45684, nullptr, kActionBuiltIn, 0},
    {"ImageMarkSet2", [] { SetCurrentImageMarks(2); }, 45685, nullptr, kActionBuiltIn, 0},
    {"ImageMarkSet3", [] { SetCurrentImageMarks(3); }, 45686, nullptr, kActionBuiltIn, 0},
    {"ImageMarkSet4", [] { SetCurrentImageMarks(4); }, 45687, nullptr, kActionBuiltIn, 0},
    {"ImageMarkSet5", [] { SetCurrentImageMarks(5); }, 45688, nullptr, kActionBuiltIn, 0},
    {"ImageMarkSet6", [] { SetCurrentImageMarks(6); }, 45689, nullptr, kActionBuiltIn, 0},
    {"ImageMarkSet7", [] { SetCurrentImageMarks(7); }, 45690, nullptr, kActionBuiltIn, 0},
    {"ImageMarkSet8", [] { SetCurrentImageMarks(8); }, 45691, nullptr, kActionBuiltIn, 0},
    {"ImageMarkSet9", [] { SetCurrentImageMarks(9); }, 45692, nullptr, kActionBuiltIn, 0},
    {"ImageMarkSet10", [] { SetCurrentImageMarks(10); }, 45693, nullptr, kActionBuiltIn, 0},
    {"ImageMarkSet11", [] { SetCurrentImageMarks(11); }, 45694, nullptr, kActionBuiltIn, 0},
    {"ImageMarkSet12", [] { SetCurrentImageMarks(12); }, 45695, nullptr, kActionBuiltIn, 0},
    {"ImageMarkClear", [] { SetCurrentImageMarks(0); }, 45696, nullptr, kActionBuiltIn, 0},
    {"ImageMarkToggle", [] { ToggleCurrentImageMarks(); }, 45697, nullptr, kActionBuiltIn, 0},
    {"ImageMarkClearAll", [] { ClearEveryImageMark(); }, 45698, nullptr, kActionBuiltIn, 0},
    {"ImageMarkNext", [] { GoToNextImageMark(13); }, 45699, nullptr, kActionBuiltIn, 0},
    {"ImageMarkNext1", [] { GoToNextImageMark(1); }, 45700, nullptr, kActionBuiltIn, 0},
    {"ImageMarkNext2", [] { GoToNextImageMark(2); }, 45701, nullptr, kActionBuiltIn, 0},
    {"ImageMarkNext3", [] { GoToNextImageMark(3); }, 45702, nullptr, kActionBuiltIn, 0},
    {"ImageMarkNext4", [] { GoToNextImageMark(4); }, 45703, nullptr, kActionBuiltIn, 0},
    {"ImageMarkNext5", [] { GoToNextImageMark(5); }, 45704, nullptr, kActionBuiltIn, 0},
    {"ImageMarkNext6", [] { GoToNextImageMark(6); }, 45705, nullptr, kActionBuiltIn, 0},
    {"ImageMarkNext7", [] { GoToNextImageMark(7); }, 45706, nullptr, kActionBuiltIn, 0},
    {"ImageMarkNext8", [] { GoToNextImageMark(8); }, 45707, nullptr, kActionBuiltIn, 0},
    {"ImageMarkNext9", [] { GoToNextImageMark(9); }, 45708, nullptr, kActionBuiltIn, 0},
    {"ImageMarkNext10", [] { GoToNextImageMark(10); }, 45709, nullptr, kActionBuiltIn, 0},
    {"ImageMarkNext11", [] { GoToNextImageMark(11); }, 45710, nullptr, kActionBuiltIn, 0},
    {"ImageMarkNext12", [] { GoToNextImageMark(12); }, 45711, nullptr, kActionBuiltIn, 0},
    {"ImageMarkNextCurrent", [] { GoToNextImageMark(0); }, 45712, nullptr, kActionBuiltIn, 0},
    {"ImageMarkPrev", [] { GoToPreviousImageMark(13); }, 45713, nullptr, kActionBuiltIn, 0},
    {"ImageMarkPrev1", [] { GoToPreviousImageMark(1); }, 45714, nullptr, kActionBuiltIn, 0},
    {"ImageMarkPrev2", [] { GoToPreviousImageMark(2); }, 45715, nullptr, kActionBuiltIn, 0},
    {"ImageMarkPrev3", [] { GoToPreviousImageMark(3); }, 45716, nullptr, kActionBuiltIn, 0},
    {"ImageMarkPrev4", [] { GoToPreviousImageMark(4); }, 45717, nullptr, kActionBuiltIn, 0},
    {"ImageMarkPrev5", [] { GoToPreviousImageMark(5); }, 45718, nullptr, kActionBuiltIn, 0},
    {"ImageMarkPrev6", [] { GoToPreviousImageMark(6); }, 45719, nullptr, kActionBuiltIn, 0},
    {"ImageMarkPrev7", [] { GoToPreviousImageMark(7); }, 45720, nullptr, kActionBuiltIn, 0},
    {"ImageMarkPrev8", [] { GoToPreviousImageMark(8); }, 45721, nullptr, kActionBuiltIn, 0},
    {"ImageMarkPrev9", [] { GoToPreviousImageMark(9); }, 45722, nullptr, kActionBuiltIn, 0},
    {"ImageMarkPrev10", [] { GoToPreviousImageMark(10); }, 45723, nullptr, kActionBuiltIn, 0},
    {"ImageMarkPrev11", [] { GoToPreviousImageMark(11); }, 45724, nullptr, kActionBuiltIn, 0},
    {"ImageMarkPrev12", [] { GoToPreviousImageMark(12); }, 45725, nullptr, kActionBuiltIn, 0},
    {"ImageMarkPrevCurrent", [] { GoToPreviousImageMark(0); }, 45726, nullptr, kActionBuiltIn, 0},
    {"ImageMarkFlip", [] { WithRemote([](cRemoteControl& r) { r.ImageMarkFlip(13); }); }, 45727, nullptr, kActionBuiltIn, 0},
    {"ImageMarkFlip1", [] { WithRemote([](cRemoteControl& r) { r.ImageMarkFlip(1); }); }, 45728, nullptr, kActionBuiltIn, 0},
    {"ImageMarkFlip2", [] { WithRemote([](cRemoteControl& r) { r.ImageMarkFlip(2); }); }, 45729, nullptr, kActionBuiltIn, 0},
    {"ImageMarkFlip3", [] { WithRemote([](cRemoteControl& r) { r.ImageMarkFlip(3); }); }, 45730, nullptr, kActionBuiltIn, 0},
    {"ImageMarkFlip4", [] { WithRemote([](cRemoteControl& r) { r.ImageMarkFlip(4); }); }, 45731, nullptr, kActionBuiltIn, 0},
    {"ImageMarkFlip5", [] { WithRemote([](cRemoteControl& r) { r.ImageMarkFlip(5); }); }, 45732, nullptr, kActionBuiltIn, 0},
    {"ImageMarkFlip6", [] { WithRemote([](cRemoteControl& r) { r.ImageMarkFlip(6); }); }, 45733, nullptr, kActionBuiltIn, 0},
    {"ImageMarkFlip7", [] { WithRemote([](cRemoteControl& r) { r.ImageMarkFlip(7); }); }, 45734, nullptr, kActionBuiltIn, 0},
    {"ImageMarkFlip8", [] { WithRemote([](cRemoteControl& r) { r.ImageMarkFlip(8); }); }, 45735, nullptr, kActionBuiltIn, 0},
    {"ImageMarkFlip9", [] { WithRemote([](cRemoteControl& r) { r.ImageMarkFlip(9); }); }, 45736, nullptr, kActionBuiltIn, 0},
    {"ImageMarkFlip10", [] { WithRemote([](cRemoteControl& r) { r.ImageMarkFlip(10); }); }, 45737, nullptr, kActionBuiltIn, 0},
    {"ImageMarkFlip11", [] { WithRemote([](cRemoteControl& r) { r.ImageMarkFlip(11); }); }, 45738, nullptr, kActionBuiltIn, 0},
    {"ImageMarkFlip12", [] { WithRemote([](cRemoteControl& r) { r.ImageMarkFlip(12); }); }, 45739, nullptr, kActionBuiltIn, 0},
    {"ImageMarkFlipCurrent", [] { WithRemote([](cRemoteControl& r) { r.ImageMarkFlip(0); }); }, 45740, nullptr, kActionBuiltIn, 0},
    {"StoryboardRender", StoryboardRender, 45741, nullptr, kActionBuiltIn, 0},
    {"StoryboardExportHTML", StoryboardExportHTML, 45742, nullptr, kActionBuiltIn, 0},
    {"StoryboardExportPDF", StoryboardExportPDF, 45743, nullptr, kActionBuiltIn, 0},
    {"StoryboardExportEDL", StoryboardExportEdl, 45744, nullptr, kActionBuiltIn, 0},
    {"StoryboardReExportEDLFullREs", StoryboardReExportEdlFullRes, 45745, nullptr, kActionBuiltIn, 0},
    {"StoryboardReExportEDLLowREs", StoryboardReExportEdlLowRes, 45746, nullptr, kActionBuiltIn, 0},
    {"StoryboardDrawingDuplicate", StoryboardDrawingDuplicate, 45747, nullptr, kActionBuiltIn, 0},
    {"StoryboardDrawingSplit", StoryboardDrawingSplit, 45748, nullptr, kActionBuiltIn, 0},
    {"StoryboardDrawingNew", StoryboardDrawingNew, 45749, nullptr, kActionBuiltIn, 0},
    {"StoryboardDrawingNewBefore", StoryboardDrawingNewBefore, 45750, nullptr, kActionBuiltIn, 0},
    {"StoryboardDrawingRemove", StoryboardDrawingRemove, 45751, nullptr, kActionBuiltIn, 0},
    {"StoryboardDrawingToggleVisibility", StoryboardDrawingToggleVisibility, 45752, nullptr, kActionBuiltIn, 0},
    {"StoryboardDrawingShow", StoryboardDrawingShow, 45753, nullptr, kActionBuiltIn, 0},
    {"StoryboardDrawingHide", StoryboardDrawingHide, 45754, nullptr, kActionBuiltIn, 0},
    {"StoryboardShotDuplicate", StoryboardShotDuplicate, 45755, nullptr, kActionBuiltIn, 0},
    {"StoryboardShotNew", StoryboardShotNew, 45756, nullptr, kActionBuiltIn, 0},
    {"StoryboardShotNewBefore", StoryboardShotNewBefore, 45757, nullptr, kActionBuiltIn, 0},
    {"StoryboardShotRemove", StoryboardShotRemove, 45758, nullptr, kActionBuiltIn, 0},
    {"StoryboardShotSplit", StoryboardShotSplit, 45759, nullptr, kActionBuiltIn, 0},
    {"StoryboardShotJoin", StoryboardShotJoin, 45760, nullptr, kActionBuiltIn, 0},
    {"StoryboardDrawingNext", StoryboardDrawingNext, 45761, nullptr, kActionBuiltIn, 0},
    {"StoryboardDrawingNextSelection", StoryboardDrawingNextSelection, 45762, nullptr, kActionBuiltIn, 0},
    {"StoryboardDrawingPrev", StoryboardDrawingPrev, 45763, nullptr, kActionBuiltIn, 0},
    {"StoryboardDrawingPrevSelection", StoryboardDrawingPrevSelection, 45764, nullptr, kActionBuiltIn, 0},
    {"StoryboardDrawingFirst", StoryboardDrawingFirst, 45765, nullptr, kActionBuiltIn, 0},
    {"StoryboardDrawingFirstSelection", StoryboardDrawingFirstSelection, 45766, nullptr, kActionBuiltIn, 0},
    {"StoryboardDrawingLast", StoryboardDrawingLast, 45767, nullptr, kActionBuiltIn, 0},
    {"StoryboardDrawingLastSelection", StoryboardDrawingLastSelection, 45768, nullptr, kActionBuiltIn, 0},
    {"StoryboardShotNext", StoryboardShotNext, 45769, nullptr, kActionBuiltIn, 0},
    {"StoryboardShotNextSelection", StoryboardShotNextSelection, 45770, nullptr, kActionBuiltIn, 0},
    {"StoryboardShotPrev", StoryboardShotPrev, 45771, nullptr, kActionBuiltIn, 0},
    {"StoryboardShotPrevSelection", StoryboardShotPrevSelection, 45772, nullptr, kActionBuiltIn, 0},
    {"StoryboardShotHead", StoryboardShotHead, 45773, nullptr, kActionBuiltIn, 0},
    {"StoryboardShotHeadSelection", StoryboardShotHeadSelection, 45774, nullptr, kActionBuiltIn, 0},
    {"StoryboardShotTail", StoryboardShotTail, 45775, nullptr, kActionBuiltIn, 0},
    {"StoryboardShotTailSelection", StoryboardShotTailSelection, 45776, nullptr, kActionBuiltIn, 0},
    {"StoryboardNewFromSelectedDrawings", StoryboardNewFromSelectedDrawings, 45777, nullptr, kActionBuiltIn, 0},
    {"StoryboardCopyCurrentClip", StoryboardCopyCurrentClip, 45778, nullptr, kActionBuiltIn, 0},
    {nullptr, nullptr, 0, nullptr, 0, 0},
};
// clang-format on
