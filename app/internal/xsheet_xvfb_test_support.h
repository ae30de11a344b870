#pragma once
// Test support: a clip for the exposure-sheet tests, a hidden painted layer of five coloured images (source "A") and
// an exposure-sheet layer above it that names them.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

#include "document/layer.h"
#include "document/multi_project.h"
#include "foundation/wide_string.h"

namespace nXSheetXvfbTest {

constexpr int32_t kSheetClipWidth = 480;
constexpr int32_t kSheetClipHeight = 300;
constexpr int32_t kSheetImages = 5;

inline uint32_t SheetImageColour(int32_t image) {
    static const uint32_t kColours[kSheetImages] = {0xc81e1e, 0x1ec850, 0x2846d2, 0xd2b41e, 0x9628b4};
    return kColours[image];
}

// The clip's current layer (its painted images) hidden and made source "A"; a sheet layer "Sheet" above it holding
// the cells from frame 0 on, made current.
inline void AddSheetOverThePaintedLayer(cMultiProject* clip, std::initializer_list<const char16_t*> cells) {
    cLayer* painted = clip->mCurrentLayer;
    ASSERT_NE(painted, nullptr);
    painted->mFlags |= cLayer::kFlagHidden;
    cXSheetSource source;
    source.mName = cWString(u"A");
    source.mType = cXSheetSource::kTypeLayer;
    source.mLayerId = painted->mId;
    clip->mXSheetSources.push_back(source);
    auto* sheet = new cLayer(clip, kSheetClipWidth, kSheetClipHeight, cLayer::kTypeXSheet);
    cMultiProject::InsertLayerAfter(clip, painted, sheet);
    sheet->mCells.Clear();
    for (const char16_t* cell : cells)
        sheet->mCells.Append(cWString(cell));
    sheet->mFirstFrame = 0;
    sheet->mLastFrame = int32_t(cells.size()) - 1;
    sheet->mDefaultSourceName = cWString(u"A");
    sheet->mName = cWString(u"Sheet");
    clip->mCurrentLayer = sheet;
}

} // namespace nXSheetXvfbTest
