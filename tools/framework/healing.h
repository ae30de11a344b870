#pragma once
// Healing: a region of an image is repaired with texture from elsewhere. Inside the region every pixel takes the
// colour of a source pixel at a fixed offset, corrected by the difference between the colours around the region in
// the target and around the matching region in the source, so that the patch has no visible seam. The region is a
// 16-bit coverage mask and the patch is composed over the unhealed pixels by that coverage.
//
// The brushes paint the healing drawing mode (code 36) as a clone of the source at the healing offset while the
// stroke runs, and heal the stroke's box when it ends. The healing settings (source mode, source point, offset) are
// process-wide and live for the whole run; user-interface thread only.
#include <cstdint>

#include "effects/engines/healing_area.h"

class cPaintContext;
struct cPenEvent;

// Source modes: which image source pixels come from.
inline constexpr int32_t kHealingSourceCurrent = 0;
inline constexpr int32_t kHealingSourceBefore = 1;
inline constexpr int32_t kHealingSourceAfter = 2;
inline constexpr int32_t kHealingSourceDisplay = 3;
inline constexpr int32_t kHealingSourcePaper = 4;
inline constexpr int32_t kHealingSourceSpare = 5;

// The source mode is only stored; a caller changing it while a tool is active sends ToolContextChanged around it.
int32_t GetHealingSource();
void SetHealingSource(int32_t mode);
void SetHealingSourcePoint(int32_t x, int32_t y);
int32_t GetHealingSourceX();
int32_t GetHealingSourceY();
// At the first sample of every stroke: the offset becomes the sample's position truncated toward zero minus the
// source point. The clone kernel reads a source pixel at (x - offset x, y - offset y).
void BeginHealingStroke(const cPenEvent& sample);
int32_t GetHealingOffsetX();
int32_t GetHealingOffsetY();

// The paint context's rectangle healed with the wait cursor: the source image of the healing source mode, the backup
// image as input, the live image as output, the coverage buffer as mask and the current offset. Nothing without a
// source image.
void HealArea(cPaintContext* context, int32_t x, int32_t y, int32_t width, int32_t height);
