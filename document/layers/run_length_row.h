#pragma once
#include <cstdint>

#include "image/rgba_block.h"

// Readers of single run-length coded rows (the format of image/rle_block.h) for stored images that keep their rows
// or a whole-image sequence without a block size check at load time. Each takes the end of the coded data it may
// read and fails with null, reading nothing at or past end and writing nothing, when the data ends before count
// pixels. A run reaching past the pixels still wanted is cut to them: a repeat run is used whole (5 bytes), a literal
// run only up to its last wanted pixel, so the returned position may lie inside it. Filler bytes (header -128) are
// skipped. count <= 0 returns data.

// Writes count pixels. Also fails on a pixel that is not premultiplied (a colour byte above its alpha), like the
// block loader, since the paint-mode kernels rely on premultiplied input.
const uint8_t* RunLengthDecodeRow(cRGBAPixel* pixels, const uint8_t* data, const uint8_t* end, int32_t count);

// Composes count decoded pixels over the destination in the normal mode with an opacity of 0 to 255 (255 and above
// full): the plain Color run kernel. Only the coded structure is checked; the pixels are taken as they stand.
const uint8_t* BlendRunLengthRow(cRGBAPixel* destination, const uint8_t* data, const uint8_t* end, int32_t count,
                                 int32_t opacity);

// Decodes count pixels and composes them with the span kernel of a paint mode: the full-strength kernel at opacity
// 255 and above, else the kernel with that opacity (below 0 counts as 0).
const uint8_t* BlendRunLengthRowMode(cRGBAPixel* destination, const uint8_t* data, const uint8_t* end, int32_t count,
                                     int32_t opacity, int32_t mode);
