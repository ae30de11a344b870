#include "timeline/timeline_menus.h"

void ShowLayerPopupMenu(cLayer* layer, int32_t area, int32_t frame) {
    (void)layer;
    (void)area;
    (void)frame;
}

void ShowLayerBehaviourMenu(cLayer* layer, int32_t kind) {
    (void)layer;
    (void)kind;
}

void ShowFrameMenu(int32_t frame) { (void)frame; }
