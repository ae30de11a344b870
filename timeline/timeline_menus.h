#pragma once
#include <cstdint>

class cLayer;

// The popup menus of the timeline's layer rows and time ruler. Each one pops up at the pointer, waits for the choice
// and carries it out itself; a cancelled popup changes nothing. Layers and frames given here are checked against the
// layer's clip first: a layer that is not in its clip opens nothing.

// The areas of a layer row that have a context menu.
inline constexpr int32_t kLayerMenuHeader = 0; // the name and icons of the layer's header
inline constexpr int32_t kLayerMenuImages = 1; // the image area at a clicked frame (also an exposure-sheet cell)
inline constexpr int32_t kLayerMenuKeys = 2;   // the key lane of the active animation panel

// The layer's context menu for one area of its row; frame is the clicked frame (the image area) or the current
// frame (the other areas).
void ShowLayerPopupMenu(cLayer* layer, int32_t area, int32_t frame);

// The layer's behaviour menu: kind 1 sets what it shows before its first frame, kind 2 after its last frame. Nothing
// on Scribbles layers.
inline constexpr int32_t kBehaviourMenuBefore = 1;
inline constexpr int32_t kBehaviourMenuAfter = 2;
void ShowLayerBehaviourMenu(cLayer* layer, int32_t kind);

// The time ruler's menu for a frame of the current clip: bookmarks, mark-in and mark-out.
void ShowFrameMenu(int32_t frame);
