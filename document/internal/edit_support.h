#pragma once
// Small helpers that many of the document's edits and commands share: localized texts, the current layer, layer
// walks, panel refreshes and undo records kept or freed.
#include <algorithm>
#include <cstdint>

#include "document/layer.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/undo.h"
#include "foundation/intrusive_list.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "foundation/value_array.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"

namespace nEditSupport {

inline const cWString& Localized(uint32_t identifier) {
    return nBase::nUserInteraction::LocalizedText(identifier);
}

// The current clip's current layer; the clip (or null) into clip.
inline cLayer* CurrentLayer(cMultiProject*& clip) {
    clip = GetCurrentProject();
    return clip != nullptr ? clip->mCurrentLayer : nullptr;
}

inline cMultiProject* ClipOrCurrent(cMultiProject* clip) {
    return clip != nullptr ? clip : GetCurrentProject();
}

inline const cMultiProject* ClipOrCurrent(const cMultiProject* clip) {
    return clip != nullptr ? clip : GetCurrentProject();
}

inline cLayer* NextLayer(const cLayer* layer) {
    return static_cast<cLayer*>(layer->next);
}

inline cLayer* PreviousLayer(const cLayer* layer) {
    return static_cast<cLayer*>(layer->previous);
}

inline uint32_t BackgroundMode(const cMultiProject* clip) {
    return clip->mBackgroundFlags & cMultiProject::kBackgroundModeMask;
}

inline bool ContainsId(const cValueArray<int32_t>& ids, int32_t id) {
    for (int32_t i = 0; i < ids.Count(); ++i) {
        if (ids[i] == id) {
            return true;
        }
    }
    return false;
}

// A switch request: negative toggles the current state, else zero is off and anything else on.
inline bool Resolve(int32_t request, bool current) {
    return request < 0 ? !current : request != 0;
}

// The configuration key of a stored value: the prefix and the value's suffix.
inline cWString PrefixedKey(const cWString& prefix, const char16_t* suffix) {
    cWString key = prefix;
    key += suffix;
    return key;
}

// The layer panel and the current image, after an edit of the layer list.
inline void RefreshAll() {
    RefreshLayerPanel(false);
    RefreshCurrentImage(true);
}

inline void RequestStoryboardRefresh() {
    nStoryboard::Hooks().RefreshStoryboardPanel(false);
}

inline cUndoRecord* RecordOf(cIntrusiveNode* node) {
    return reinterpret_cast<cUndoRecord*>(node);
}

// An undo record that the undo list did not take is deleted here.
template <class tRecord> void Keep(tRecord* record) {
    if (record && !record->WasPushed())
        delete record;
}

// x * y / 255, rounded.
inline uint8_t Mul255(uint32_t x, uint32_t y) {
    const uint32_t v = x * y + 128;
    return uint8_t((v + (v >> 8)) >> 8);
}

// Every byte of every pixel scaled by its mask value, rounded: the result stays premultiplied.
inline void MultiplyByMask(cRGBABlock& image, const cMask8Block& mask) {
    const int32_t width = std::min(image.Width(), mask.mWidth);
    const int32_t height = std::min(image.Height(), mask.mHeight);
    for (int32_t y = 0; y < height; ++y) {
        cRGBAPixel* row = image.Row(y);
        const uint8_t* values = mask.Row(y);
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t m = values[x];
            cRGBAPixel& p = row[x];
            p = cRGBAPixel{Mul255(p.b, m), Mul255(p.g, m), Mul255(p.r, m), Mul255(p.a, m)};
        }
    }
}

} // namespace nEditSupport
