#pragma once
// The transport's showing of one frame of the current clip: the clip is made to show the frame, recomposed and its
// views redrawn. While playback runs the light table's neighbours are left out of the frames it shows: the light
// table's levels are switched off around the recomposition and back on after it, so the settings are unchanged.
// User-interface thread only.
#include <cstdint>
#include <functional>
#include <vector>

class cRGBABlock;

namespace nPlayback {

// The light table's levels as the transport switches them; the light table installs them. The defaults have no
// level on.
class cLightTableLevels {
public:
    virtual ~cLightTableLevels() = default;
    // The slots that are on, ascending.
    virtual std::vector<int32_t> GetEnabledLevels() { return {}; }
    virtual void DisableLevels(const std::vector<int32_t>& levels) { (void)levels; }
    virtual void EnableLevels(const std::vector<int32_t>& levels) { (void)levels; }
};
cLightTableLevels& LightTableLevels();
// Null restores the default.
void InstallLightTableLevels(cLightTableLevels* levels);

// Shows the frame of the current clip (the current layer at that frame), recomposed; with withoutLightTable the
// light table's levels are off while the frame is composed. 0 without a current clip, else 1.
int32_t ShowFrame(int32_t frame, bool withoutLightTable);
// The same with the current layer's image at the frame shown as place makes it from the image (into an image of the
// clip's size); the image being edited stays as it is.
using tPlaceImage = std::function<void(const cRGBABlock& current, cRGBABlock& shown)>;
int32_t ShowFramePlaced(int32_t frame, const tPlaceImage& place);

} // namespace nPlayback
