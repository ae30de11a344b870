#pragma once
// Colours a line drawing from rough colour scribbles: every pixel takes the colour of the scribble whose area it lies
// in, the areas being bounded by the drawing's lines even where a line has small gaps. Labels are separated one after
// another, each from all later ones by one minimum cut through the pixel grid in which cutting through dark line
// pixels is cheap and cutting through paper dear. A coarse pass on 4 x 4 blocks first finds the uncertain borders;
// the full-resolution graph then covers only the line pixels and a band around those borders, every other connected
// region becoming one extra node.
#include <cstdint>
#include <vector>

#include "tools/inkweave/inkweave_basic.h"

class cRGBABlock;

namespace nInkweave {

// Fills result (of the line art's size) with flat colours: the colour list starts with the background value and gets
// every distinct scribble value in order of first occurrence (rows top to bottom); a result pixel is 0 where it takes
// the background (label 0), else its scribble's value. The scribble pixels that are not fully opaque must be 0.
// False when the three images differ in size.
bool SegmentByScribbles(std::vector<uint32_t>& colors, cRGBABlock& result, const cRGBABlock& lines,
                        const cRGBABlock& scribbles, uint32_t background);

// Labels (-1 unlabelled, 0 background, k >= 1 scribble k) for a W x H grid of intensities (0 on lines, 255 on paper);
// labelsIn and labelsOut may be one array.
void SegmentLabels(int32_t W, int32_t H, int32_t labelCount, const cArray2<uint8_t>& intensities,
                   const cArray2<int32_t>& labelsIn, cArray2<int32_t>& labelsOut);
// The coarse pass, the band and the full-resolution cuts.
void SegmentHybrid(const cArray2<uint8_t>& intensities, const cArray2<int32_t>& weights,
                   const cArray2<int32_t>& labelsIn, int32_t labelCount, cArray2<int32_t>& labelsOut);
// One cut per label on the whole grid.
void SegmentSequential(int32_t w, int32_t h, const cArray2<int32_t>& weights, const cArray2<int32_t>& labelsIn,
                       int32_t labelCount, cArray2<int32_t>& labelsOut);

} // namespace nInkweave
