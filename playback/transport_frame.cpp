#include "playback/transport_frame.h"

#include "document/frame_commands.h"
#include "document/frame_composition.h"
#include "document/multi_project.h"

namespace nPlayback {

namespace {
cLightTableLevels gDefaultLevels;
cLightTableLevels* gLevels = &gDefaultLevels;
} // namespace

cLightTableLevels& LightTableLevels() {
    return *gLevels;
}

void InstallLightTableLevels(cLightTableLevels* levels) {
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

} // namespace nPlayback
