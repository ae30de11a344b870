#pragma once
// The current clip's current layer and frame, as the menus and the built-in actions act on them; none without a
// current clip.
#include <cstdint>

#include "document/layer.h"
#include "document/multi_project.h"

inline cLayer* CurrentLayer() {
    cMultiProject* clip = GetCurrentProject();
    return clip != nullptr ? clip->mCurrentLayer : nullptr;
}

inline int32_t CurrentFrame() {
    const cMultiProject* clip = GetCurrentProject();
    return clip != nullptr ? clip->mCurrentFrame : 0;
}
