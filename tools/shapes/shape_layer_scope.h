#pragma once
// The layers a placing shape's Apply covers (the position and wrap shapes): the current layer, the layers of its
// colour group, every layer of the clip, or the selected layers. The shape applies to each in turn, made current at
// the current frame, and the layer that was current comes back afterwards. User-interface thread only.
#include <cstdint>
#include <functional>
#include <vector>

class cLayer;
class cMultiProject;

// Layer scopes, as the position and warp tools keep them.
inline constexpr int32_t kShapeScopeCurrentLayer = 0;
inline constexpr int32_t kShapeScopeColourGroup = 1;
inline constexpr int32_t kShapeScopeAllLayers = 2;
inline constexpr int32_t kShapeScopeSelectedLayers = 3;

// The layers of the clip the scope covers, top first, leaving out the locked ones: for scope 1 those of the current
// layer's colour group, for 2 all, for 3 the selected layers while a layer selection is active (the current layer
// alone otherwise), for any other scope the current layer alone. Empty without a current layer.
std::vector<cLayer*> ShapeScopeLayers(cMultiProject* clip, int32_t scope);

// Runs apply once per layer of the scope (on the current clip), that layer made current at the current frame; last
// is true for the last of them. The current layer runs as it is, without a switch, when it is the only one. The layer
// that was current is current again afterwards. The number of layers applied to.
int32_t ApplyToShapeScopeLayers(int32_t scope, const std::function<void(bool last)>& apply);
