#pragma once
#include <cstdint>

#include "image/rgba_block.h"

// Run kernels: lay one run-length coded source row (see image/rle_block.h) over count destination pixels with a
// paint mode. Opacity 0..254 takes the partial path, 255 and above the full path. Returns the source position after
// the last run consumed (the next row of a block). count <= 0 reads nothing. No kernel writes more than count pixels.
// Filler bytes (header -128) are skipped. The coded row must be well formed, coded here or from a block that passed
// ValidateRLEBlock32: the kernels carry no bounds of their own.
using tBlendRunKernel = const uint8_t* (*)(cRGBAPixel* destination, const uint8_t* source, int32_t count,
                                           int32_t opacity);

// Runs `rows` coded rows that follow one another (a tile's) through the kernel onto destination rows `stride` pixels
// apart, count pixels each: the bytes and the returned position are those of calling the kernel once per row. The
// normal mode's vector kernel walks every row in one call and passes over a row that is one transparent run without
// walking it.
const uint8_t* BlendRunRows(tBlendRunKernel kernel, cRGBAPixel* destination, int64_t stride, const uint8_t* source,
                            int32_t count, int32_t rows, int32_t opacity);
// BlendRunRows over coded rows kept in pieces of pieceBytes bytes each, the last piece holding the rest of `size`
// bytes (as a block store keeps them): the rows that lie inside one piece are read where they are, a row that runs
// from one piece into the next is first copied whole into `stitch`, which holds at least min(size, 20480) bytes. The
// bytes written are those BlendRunRows writes from the joined pieces. False (after writing the rows before it) when
// a row does not end inside `size` bytes, or is longer than 20480 bytes and crosses a piece's end.
bool BlendRunRowsInPieces(tBlendRunKernel kernel, cRGBAPixel* destination, int64_t stride,
                          const uint8_t* const* pieces, int32_t pieceBytes, int32_t size, int32_t count, int32_t rows,
                          int32_t opacity, uint8_t* stitch);
// Asks the processor for the bytes [at, at + bytes) without waiting for them. (A plain prefetch builtin in a loop of
// its own may be dropped by the compiler as having no effect; this one stays.)
inline void PrefetchBytes(const uint8_t* at, int32_t bytes) {
    for (int32_t line = 0; line < bytes; line += 64) {
        asm volatile("prefetcht0 %0" : : "m"(at[line]));
    }
}
// BlendRunRows limited to a window of the block: of its `rows` coded rows of count pixels (destination at the block's
// first pixel), only rows [top, bottom) and columns [left, right) are written, each pixel with the bytes BlendRunRows
// gives it (a run cut by the window goes through the kernel whole, over a copy of its pixels). Nothing is read past
// row `bottom`.
void BlendRunWindow(tBlendRunKernel kernel, cRGBAPixel* destination, int64_t stride, const uint8_t* source,
                    int32_t count, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t opacity);

const uint8_t* BlendRunRowColor(cRGBAPixel* destination, const uint8_t* source, int32_t count, int32_t opacity);
const uint8_t* BlendRunRowBehind(cRGBAPixel* destination, const uint8_t* source, int32_t count, int32_t opacity);
const uint8_t* BlendRunRowErase(cRGBAPixel* destination, const uint8_t* source, int32_t count, int32_t opacity);
const uint8_t* BlendRunRowShade(cRGBAPixel* destination, const uint8_t* source, int32_t count, int32_t opacity);
const uint8_t* BlendRunRowLight(cRGBAPixel* destination, const uint8_t* source, int32_t count, int32_t opacity);
const uint8_t* BlendRunRowColorize(cRGBAPixel* destination, const uint8_t* source, int32_t count, int32_t opacity);
const uint8_t* BlendRunRowHue(cRGBAPixel* destination, const uint8_t* source, int32_t count, int32_t opacity);
const uint8_t* BlendRunRowAdd(cRGBAPixel* destination, const uint8_t* source, int32_t count, int32_t opacity);
const uint8_t* BlendRunRowSub(cRGBAPixel* destination, const uint8_t* source, int32_t count, int32_t opacity);
const uint8_t* BlendRunRowMultiply(cRGBAPixel* destination, const uint8_t* source, int32_t count, int32_t opacity);
const uint8_t* BlendRunRowScreen(cRGBAPixel* destination, const uint8_t* source, int32_t count, int32_t opacity);
const uint8_t* BlendRunRowReplace(cRGBAPixel* destination, const uint8_t* source, int32_t count, int32_t opacity);
const uint8_t* BlendRunRowCopy(cRGBAPixel* destination, const uint8_t* source, int32_t count, int32_t opacity);
const uint8_t* BlendRunRowInside(cRGBAPixel* destination, const uint8_t* source, int32_t count, int32_t opacity);
const uint8_t* BlendRunRowDifference(cRGBAPixel* destination, const uint8_t* source, int32_t count, int32_t opacity);
const uint8_t* BlendRunRowDivide(cRGBAPixel* destination, const uint8_t* source, int32_t count, int32_t opacity);
const uint8_t* BlendRunRowOverlay(cRGBAPixel* destination, const uint8_t* source, int32_t count, int32_t opacity);
const uint8_t* BlendRunRowLight2(cRGBAPixel* destination, const uint8_t* source, int32_t count, int32_t opacity);
const uint8_t* BlendRunRowShade2(cRGBAPixel* destination, const uint8_t* source, int32_t count, int32_t opacity);
const uint8_t* BlendRunRowHardLight(cRGBAPixel* destination, const uint8_t* source, int32_t count, int32_t opacity);
const uint8_t* BlendRunRowSoftLight(cRGBAPixel* destination, const uint8_t* source, int32_t count, int32_t opacity);
const uint8_t* BlendRunRowGrainExtract(cRGBAPixel* destination, const uint8_t* source, int32_t count, int32_t opacity);
const uint8_t* BlendRunRowGrainMerge(cRGBAPixel* destination, const uint8_t* source, int32_t count, int32_t opacity);
const uint8_t* BlendRunRowSub2(cRGBAPixel* destination, const uint8_t* source, int32_t count, int32_t opacity);
const uint8_t* BlendRunRowDarken(cRGBAPixel* destination, const uint8_t* source, int32_t count, int32_t opacity);
const uint8_t* BlendRunRowLighten(cRGBAPixel* destination, const uint8_t* source, int32_t count, int32_t opacity);
const uint8_t* BlendRunRowValue(cRGBAPixel* destination, const uint8_t* source, int32_t count, int32_t opacity);
const uint8_t* BlendRunRowSaturation(cRGBAPixel* destination, const uint8_t* source, int32_t count, int32_t opacity);
const uint8_t* BlendRunRowOverlay2(cRGBAPixel* destination, const uint8_t* source, int32_t count, int32_t opacity);

// Vector twins (four pixels per step after a plain lead-in of n mod 4 pixels per run; Color walks its runs in whole
// groups of four, or eight where the processor has AVX2, overlapping the last group). They give the plain bytes
// except: Copy's partial path in groups rounds its two products separately and may be 1 lower; Erase's partial path
// applies its formula wherever the source alpha is not 0; Multiply in groups rounds its two products
// separately (1 apart, up or down).
const uint8_t* BlendRunRowAddSSE(cRGBAPixel* destination, const uint8_t* source, int32_t count, int32_t opacity);
const uint8_t* BlendRunRowLightSSE(cRGBAPixel* destination, const uint8_t* source, int32_t count, int32_t opacity);
const uint8_t* BlendRunRowCopySSE(cRGBAPixel* destination, const uint8_t* source, int32_t count, int32_t opacity);
const uint8_t* BlendRunRowColorSSE(cRGBAPixel* destination, const uint8_t* source, int32_t count, int32_t opacity);
const uint8_t* BlendRunRowBehindSSE(cRGBAPixel* destination, const uint8_t* source, int32_t count, int32_t opacity);
const uint8_t* BlendRunRowEraseSSE(cRGBAPixel* destination, const uint8_t* source, int32_t count, int32_t opacity);
const uint8_t* BlendRunRowShadeSSE(cRGBAPixel* destination, const uint8_t* source, int32_t count, int32_t opacity);
const uint8_t* BlendRunRowSubSSE(cRGBAPixel* destination, const uint8_t* source, int32_t count, int32_t opacity);
const uint8_t* BlendRunRowScreenSSE(cRGBAPixel* destination, const uint8_t* source, int32_t count, int32_t opacity);
const uint8_t* BlendRunRowSub2SSE(cRGBAPixel* destination, const uint8_t* source, int32_t count, int32_t opacity);
const uint8_t* BlendRunRowMultiplySSE(cRGBAPixel* destination, const uint8_t* source, int32_t count, int32_t opacity);
