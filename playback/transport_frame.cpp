/*
 * Both show functions make the frame current, prepare it, then update the clip. What they switch
 * for that, the light table's levels or the displayed image, is put back before returning. Without
 * a current clip they change nothing and return 0.
 */
#include "playback/transport_frame.h"

#include "document/frame_commands.h"
#include "document/frame_composition.h"
#include "document/multi_project.h"
#include "image/rgba_block.h"

namespace nPlayback {

namespace {
cLightTableLevels gDefaultLevels;
cLightTableLevels* gLevels = &gDefaultLevels;
} // namespace

cLightTableLevels& LightTableLevels() {
    return *gLevels;
}

void InstallLightTableLevels(cLightTableLevels* levels) {
    // The pointer is borrowed: replace it, or pass null, before the installed object is destroyed.
    gLevels = levels != nullptr ? levels : &gDefaultLevels;
}

int32_t ShowFrame(int32_t frame, bool withoutLightTable) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr) {
        return 0;
    }
    SetCurrentLayerAndFrame(nullptr, frame);
    std::vector<int32_t> levels;
    if (withoutLightTable) {
        // Remembers just the levels that are on, so the later enabling leaves the others off.
        levels = gLevels->GetEnabledLevels();
        gLevels->DisableLevels(levels);
    }
    PrepareCurrentFrame();
    clip->UpdateAll();
    if (withoutLightTable) {
        gLevels->EnableLevels(levels);
    }
    return 1;
}

int32_t ShowFramePlaced(int32_t frame, const tPlaceImage& place) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr) {
        return 0;
    }
    SetCurrentLayerAndFrame(nullptr, frame);
    PrepareCurrentFrame();
    const cRGBABlock* current = GetCurrentImage();
    cRGBABlock shown(clip->mWidth, clip->mHeight);
    if (current != nullptr && shown.HasPixels()) {
        place(*current, shown);
        SetDisplayedCurrentImage(&shown);
    }
    clip->UpdateAll();
    // The displayed image is a local, so this reset must come after UpdateAll and before the
    // return.
    SetDisplayedCurrentImage(nullptr);
    return 1;
}

} // namespace nPlayback
