/*
 * Takes the rate from the clip's storyboard, and falls back to 24 without one.
 */
#include "document/clip_frame_rate.h"

#include "document/document.h"
#include "document/multi_project.h"

double GetClipFrameRate(const cMultiProject* clip) {
    const cStoryboard* document = clip != nullptr ? clip->GetStoryboard() : nullptr;
    return document != nullptr ? document->GetFrameRate() : 24.0;
}
