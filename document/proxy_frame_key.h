#pragma once
#include <cstdint>

#include "foundation/guid.h"
#include "foundation/value_array.h"

// What a frame of a clip shows, so that two frames with equal keys look the same: one item per image that composes
// the frame, top layer first, and the two background values (both the plain colour, the two checkerboard colours,
// or both 0). cMultiProject::CollectFrameImages fills it; the proxy renderer compares keys to know when a proxy frame
// is out of date.
struct cProxyFrameKey {
    struct cItem {
        cGUID mContentAUID;
        float mOpacity = 1.0f;
        int32_t mBlendingMode = 0;
        // The reference's field flag exclusive-or the layer's reversal at the frame.
        uint8_t mFieldFlag = 0;

        bool operator==(const cItem& other) const {
            return mContentAUID == other.mContentAUID && mOpacity == other.mOpacity &&
                   mBlendingMode == other.mBlendingMode && mFieldFlag == other.mFieldFlag;
        }
    };

    cValueArray<cItem> mItems;
    int32_t mBackground1 = 0;
    int32_t mBackground2 = 0;

    bool operator==(const cProxyFrameKey& other) const {
        if (mItems.Count() != other.mItems.Count() || mBackground1 != other.mBackground1 ||
            mBackground2 != other.mBackground2) {
            return false;
        }
        for (int32_t i = 0; i < mItems.Count(); ++i) {
            if (!(mItems[i] == other.mItems[i])) {
                return false;
            }
        }
        return true;
    }
};
