#pragma once
#include <cstdint>

#include "timeline/timeline_strip.h"

// The sound strip of the timeline: the band of the clip panel that shows the sound of the current clip, a master row
// for the clip's mixer followed by one row per sound track. cTimelineAudio lays the rows out, scrolls and redraws
// them; cTimelineAudioMultiTrack fills them from the owner's mixer and edits the tracks.
class cTimelineAudio : public cTimelineStrip {
public:
    cTimelineAudio();
    ~cTimelineAudio() override;

    // The strip can be closed completely.
    int32_t GetMinimumHeight() const override { return 0; }
    int32_t GetMaximumHeight() const override { return 20000; }

    void ScrollRowsTo(int32_t verticalScroll) override;
    int32_t BuildHeaders() override;
    void BuildTimeAreas() override;
    void Redraw() override;

    // Rebuild the rows from the owner.
    virtual void BuildRows() {}
    virtual void DestroyRows() {}
    virtual void RefreshRows();
};

class cTimelineAudioMultiTrack : public cTimelineAudio {
public:
    cTimelineAudioMultiTrack() = default;
};

// The program's one sound strip, attached by the clip panel to its sound area.
cTimelineAudioMultiTrack& GetTimelineAudio();
