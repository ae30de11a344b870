#include "app/timeline_link.h"


#include "app/color_groups_window.h"
#include "app/main_settings.h"
#include "gui/modal_loop.h"
#include "document/camera/camera_render.h"
#include "document/document.h"
#include "document/frame_composition.h"
#include "document/frame_scope.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/shot.h"
#include "effects/keys/active_anim_panel.h"
#include "effects/keys/key_list.h"
#include "effects/params/parameter.h"
#include "effects/stack_panel/point_editors.h"
#include "foundation/user_interaction.h"
#include "mainwindow/action_table.h"
#include "mainwindow/key_texts.h"
#include "mainwindow/layer_panel.h"
#include "mainwindow/layer_stretch_dialog.h"
#include "mainwindow/shape_entries.h"
#include "panels/clip_panel.h"
#include "panels/frame_number_dialog.h"
#include "panels/color_group_panel.h"
#include "panels/image_mark_panel.h"
#include "playback/remote_control.h"
#include "sound/win32_sound.h"
#include "timeline/timeline_audio.h"
#include "timeline/timeline_drags.h"
#include "timeline/timeline_layers.h"
#include "timeline/timeline_menus.h"
#include "timeline/timeline_notes.h"
#include "timeline/timeline_notes_strip.h"
#include "timeline/timeline_strip.h"
#include "timeline/timeline_view_state.h"
#include "timeline/xsheet_panel.h"
#include "tools/deform/deformation_tool.h"
#include "tools/framework/tool_registry.h"

namespace {

// The main panel's entry of the texturizer's registration shape.
constexpr int32_t kTexToolEntry = 43;

// The timeline's popup menus: colour groups with their swatches, the colour groups window and the action table.
class cTimelineMenuLinks : public nTimelineMenus::cTimelineMenuHooks {
public:
    void FillColorGroupMenu(const cLayerColorGroups& groups, cAIMenu& menu, int32_t current, int32_t firstId) override {
        FillMenu(groups, menu, current, firstId, false, kColorGroupFirstItemName);
    }
    void OpenColorGroupsPanel(cLayerColorGroups& groups) override { ::OpenColorGroupsPanel(groups); }
    void RunAction(const char* name) override { RunActionList(name); }
    cWString GetActionShortcuts(const cWString& action) override { return ::GetActionShortcuts(action); }
    // The texturizer's registration shape, then its pass on the one drawing.
    void EditTexture(cLayer* scribbles, int32_t frame, const cGUID& texture) override {
        (void)scribbles;
        SelectMainPanelEntry(kTexToolEntry);
        TexturizeImageAt(AsTexturizerTool(GetToolOfKind(kToolKindTexturizer)), frame, texture);
    }
};

cTimelineMenuLinks gMenuLinks;

// The master row's peaks are built a second of the mix at a time while the program is idle.
void BuildAudioPeaksWhenIdle(void*) {
    BuildTimelineAudioPeaksStep();
}
const cCallbackFunctor kAudioPeaksIdle{&BuildAudioPeaksWhenIdle, nullptr, nullptr};
// The player a piece of the clip's sound plays on: the clip's own, or its document's.
cWin32Sound* SoundPieceSoundPlayer(cMultiProject* clip, bool clipPlayer) {
    if (clip == nullptr) {
        return nullptr;
    }
    if (clipPlayer) {
        return clip->mAudioPlayer;
    }
    cStoryboard* document = clip->GetStoryboard();
    return document != nullptr ? document->mSoundPlayer : nullptr;
}

// What the navigation and selection operations ask of the timeline, the layer panel, the requesters, the action
// table and the sound players.
class cFrameScopeLinks : public nFrameScope::cFrameScopeHooks {
public:
    // The rows scroll so that the layer's row and the frame are in view; the notes and sound strips follow the new
    // horizontal scroll, and the panel redraws at its next idle step.
    void ShowLayerAndFrame(cLayer* layer, int32_t frame) override {
        cTimelineLayers& rows = GetTimelineLayers();
        if (rows.EnsureVisible(layer, frame) == 0) {
            return;
        }
        if (const cTimelineViewState* view = rows.GetView()) {
            GetTimelineNotes().SetScroll(view->mHorizontalScroll);
            GetTimelineAudio().SetHorizontalScroll(view->mHorizontalScroll);
        }
        rows.RequestLayout();
        RedrawLayerPanels(false);
    }
    // The current layer's time bar shows the image selection.
    void ShowImageSelection() override {
        const cMultiProject* clip = GetCurrentProject();
        if (clip != nullptr && clip->mCurrentLayer != nullptr) {
            GetTimelineLayers().RedrawLayerRow(clip->mCurrentLayer);
        }
        RedrawLayerPanels(false);
    }
    // Every row (headers with their selected state, and time bars) is drawn again.
    void RefreshLayerRows() override {
        GetTimelineLayers().RequestLayout();
        RedrawLayerPanels(true);
    }
    double GetLayerPanelStepValue() override { return GetAudioScrubDuration(); }
    // The frame question, in frame numbers or time codes.
    bool AskFrameNumber(uint32_t titleText, int32_t& frame) override {
        return ::AskFrameNumber(nBase::nUserInteraction::LocalizedText(titleText), frame);
    }
    void RunSelectAllAction() override { RunActionList("SelectAll"); }
    // A frame change plays a scrub piece when the sound setting is 2 and the clip's transport has its sound on.
    bool IsScrubSoundOn(cMultiProject* clip) override {
        const cRemoteControl* remote = clip != nullptr ? clip->GetRemoteControl() : nullptr;
        return GetScrubMode() == 2 && remote != nullptr && remote->IsAudioOn();
    }
    // The clip's own player while the transport plays the clip alone, unless the storyboard's sound is heard there
    // (the transport's own choice of player).
    bool IsClipSoundPlayer(cMultiProject* clip) override {
        const cRemoteControl* remote = clip != nullptr ? clip->GetRemoteControl() : nullptr;
        if (remote == nullptr || remote->GetPlayScope() != 2) {
            return false;
        }
        const cStoryboard* document = clip->GetStoryboard();
        const bool hidden = clip->mDrawing != nullptr && clip->mDrawing->IsHidden();
        return !(cRemoteControl::GetPlayProjectSoundInClip() && document != nullptr &&
                 document->mSoundPlayer != nullptr && !hidden);
    }
    void PlaySoundPiece(cMultiProject* clip, bool clipPlayer, double from, double to) override {
        cWin32Sound* player = SoundPieceSoundPlayer(clip, clipPlayer);
        if (player == nullptr || player->HasTracks() == 0) {
            return;
        }
        player->Stop();
        player->PlayRange(from, to);
    }
    void StopSoundPiece(cMultiProject* clip, bool clipPlayer) override {
        if (cWin32Sound* player = SoundPieceSoundPlayer(clip, clipPlayer); player != nullptr) {
            player->Stop();
        }
    }
};

cFrameScopeLinks gFrameScopeLinks;

// The timeline's key lane shows the active animation panel's key list and is laid out again when it changes.
class cKeyLaneLinks : public cKeyListHooks {
public:
    const cKeyList* TimelineKeyList() override { return nKeyAnim::GetActiveAnimPanel(); }
    void RedrawTimeline() override {
        InvalidateTimelineKeys();
        RedrawLayerPanels(true);
    }
    // The interpolation buttons of the point editors choose from the popup of the three modes.
    int32_t PopupInterpolationMenu(uint32_t mode) override { return nFilterStack::PopupInterpolationModeMenu(mode); }
};

cKeyLaneLinks gKeyLaneLinks;

} // namespace

void InstallTimelineLinks() {
    SetTimelineDnDImagePopupQuery([] { return GetMainSettings().timelineDnDImagePopup; });
    nTimelineMenus::InstallHooks(&gMenuLinks);
    nFrameScope::InstallHooks(&gFrameScopeLinks);
    // A key parameter's time change goes through the active animation panel's mapping and hooks.
    InstallKeyListHooks(&gKeyLaneLinks);
    nFilterStack::InstallAnimationTimeHook(&nKeyAnim::GoToActiveAnimTime);
    // A trim that makes Sequence or Scribbles layers longer asks with the stretch dialog's variant 0, one that makes
    // them shorter with variant 1.
    SetAskTrimOptionsHook([](bool shrink) { return RunLayerStretchDialog(shrink ? 1 : 0); });
    // A pan in a strip scrolls the whole timeline through the clip panel.
    SetTimelineScrollHook([](int32_t dx, int32_t dy) { GetClipPanel().Scroll(dx, dy); });
    // The notes strip's Alt-drags scroll and zoom the timeline; the notes are drawn over the canvas of their clip.
    nNotesStrip::cViewHooks notesView;
    notesView.scrollTimeline = [](int32_t dx) { GetClipPanel().Scroll(dx, 0); };
    notesView.zoomTimeline = [](double frame, int32_t dx) { GetClipPanel().Zoom(frame, double(dx)); };
    notesView.stripShown = [] { GetClipPanel().RaiseLines(); };
    nNotesStrip::SetViewHooks(notesView);
    SetTimelineOverlayHook([](cMultiProject* clip) { GetTimelineNotes().DrawOverlay(clip); });
    // Storyboard frames burn in the strip around their frame as the canvas shows it.
    SetNotesStripRenderer(&RenderNotesStrip);
    // An Alt+right drag in the sound strip zooms the whole timeline about the frame under the pointer.
    SetTimelineZoomHook([](double frame, int32_t dx) { GetClipPanel().Zoom(frame, double(dx)); });
    // The layer-rows window's strip buttons: the notes and sound strips of the clip panel, and the x-sheet panel (in
    // the layer panel's x-sheet tab, offered first when it is off).
    nTimelineFrame::cStripHooks strips;
    strips.toggleNotes = ToggleTimelineNotesStrip;
    strips.toggleAudio = ToggleTimelineAudioStrip;
    strips.toggleXSheet = ToggleXSheetPanel;
    strips.isNotesShown = IsTimelineNotesStripOpen;
    strips.isAudioShown = IsTimelineAudioStripOpen;
    strips.isXSheetOpen = IsXSheetPanelOpen;
    nTimelineFrame::SetStripHooks(strips);
    // The image-mark panel's menu opens the colour-groups window of the clip.
    nImageMarkPanel::SetColorGroupsOpener([](cLayerColorGroups& groups) { OpenColorGroupsPanel(groups); });
    SetColorGroupsEditorOpener([](cMultiProject* clip) {
        if (clip != nullptr && clip->mColorGroups != nullptr)
            OpenColorGroupsPanel(*clip->mColorGroups);
    });
    RemoveIdleCallback(kAudioPeaksIdle);
    AddIdleCallback(kAudioPeaksIdle, true);
}
