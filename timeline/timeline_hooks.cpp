#include "timeline/timeline_hooks.h"

#include "document/neighbours.h"
#include "document/selection.h"
#include "timeline/timeline_audio.h"
#include "timeline/timeline_layers.h"
#include "timeline/timeline_notes.h"
#include "timeline/timeline_view_state.h"
#include "timeline/xsheet_edits.h"

namespace {

// What the layer and storyboard operations ask of the timeline: a shifted copy of a sound track, pasting
// exposure-sheet cells, and the rows' dragged range and redraws.
class cTimelineSeams : public nTimeline::cTimelineHooks {
public:
    void AddShiftedTrackCopy(const nSound::cTrack* track, double seconds) override {
        ::AddShiftedTrackCopy(track, seconds);
    }
    void PasteSheetCells() override { PasteXSheetSourceFrames(); }
    void SetDraggedRange(cLayer* layer, int32_t firstFrame, int32_t frameCount, bool extend) override {
        GetTimelineLayers().SetDraggedRange(layer, firstFrame, frameCount, extend);
    }
    void ClearDraggedRange() override { GetTimelineLayers().ClearDraggedRange(); }
    void RedrawLayerRow(cLayer* layer) override { GetTimelineLayers().RedrawLayerRow(layer); }
    // A closed clip's view goes, and the notes and sound strips bound to it are unbound: the notes write their
    // settings into the clip first, the sound strip drops its rows over the clip's tracks.
    void ForgetClip(cMultiProject* clip) override {
        ForgetTimelineViewState(clip);
        cTimelineNotes& notes = GetTimelineNotes();
        if (clip != nullptr && notes.GetClip() == clip) {
            notes.SetClip(nullptr);
        }
        cTimelineAudio& audio = GetTimelineAudio();
        if (clip != nullptr && audio.GetOwner() == clip) {
            audio.SetOwner(nullptr);
        }
    }
};

class cSheetCellSeams : public nSelection::cSheetCellHooks {
public:
    void SelectAllCells() override { SelectAllXSheetSourceFrames(); }
    void CopySelectedCells() override { CopyXSheetSourceFrames(); }
};

cTimelineSeams gTimelineSeams;
cSheetCellSeams gSheetCellSeams;

} // namespace

void InstallTimelineHooks() {
    nTimeline::InstallHooks(&gTimelineSeams);
    nSelection::InstallHooks(&gSheetCellSeams);
}
