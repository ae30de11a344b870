#include "timeline/timeline_audio.h"

cTimelineAudio::cTimelineAudio() : cTimelineStrip(true) {}

cTimelineAudio::~cTimelineAudio() = default;

void cTimelineAudio::ScrollRowsTo(int32_t verticalScroll) { mVerticalScroll = verticalScroll; }

int32_t cTimelineAudio::BuildHeaders() {
    mContentHeight = 0;
    return mContentHeight;
}

void cTimelineAudio::BuildTimeAreas() {}

void cTimelineAudio::Redraw() { mDirty = 0; }

void cTimelineAudio::RefreshRows() {
    if (mWindow == nullptr) {
        return;
    }
    DestroyRows();
    BuildRows();
}

cTimelineAudioMultiTrack& GetTimelineAudio() {
    static cTimelineAudioMultiTrack strip;
    return strip;
}
