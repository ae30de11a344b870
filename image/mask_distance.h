#pragma once
#include <cstdint>

class cMask16Block;

// Exact Euclidean distances on 16-bit masks (the separable lower-envelope transform: a column pass finds the nearest
// wanted sample in each column, a row pass the nearest of those in the plane). Used for gap closing and for growing
// and shrinking fill areas by a true disc, which lets no diagonal gap through the way a square element would (the
// spread lays each column's reach along the rows instead of the row pass). Time is
// linear in the samples, whatever the radius; work is spread over the worker pool. With vector kernels on (AVX2) the
// column sweeps run eight columns a step and small distances are found by a direct search of the neighbours; the
// values are the same on both paths. A small disc (radius up to 7) is spread without distances: each row takes the
// union of the disc's rows of wanted samples, each widened along the row.

// The squared distance from every sample to the nearest sample equal to `feature`, written row by row into out
// (width x height entries). Samples of a mask without any such sample get (width + height)^2; a value beyond 32 bits
// is written as 2^32 - 1. Results: 0,
// FourCC("null") for a mask without samples, FourCC("mem ") when the work rows cannot be allocated.
int32_t MaskSquaredDistance(const cMask16Block& mask, uint16_t feature, uint32_t* out);

// Every sample of the rectangle (clipped to the mask) within the disc dx^2 + dy^2 <= radius^2 of a sample equal to
// `from` (anywhere in the mask, as the mask was before the call) becomes `to`. Growing an area: from = to = the area's
// value; shrinking: from = to = 0. A radius of 0 or less changes nothing. The work memory is a band of rows of the
// rectangle, never the whole mask. Results: 0, FourCC("mem ") (the mask is unchanged when the band cannot be
// allocated; a worker that cannot get its row buffers leaves the bands before it changed).
int32_t MaskDiscSpread(cMask16Block* mask, uint16_t from, uint16_t to, int32_t radius, int32_t x, int32_t y,
                       int32_t width, int32_t height);
