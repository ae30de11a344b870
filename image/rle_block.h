#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/rgba_block.h"

// Run-length coded 32-bit pixels. Each run starts with a signed header byte h: h < 0 is a repeat run of 1 - h copies
// of the 4 pixel bytes that follow; h >= 0 is a literal run of h + 1 pixels that follow. Pixels are not aligned.
// The header -128 is a one-byte filler with no pixels: the writer never produces it, and every reader skips it
// wherever it stands (data written elsewhere may hold fillers at row starts, between runs or after the last run).
// A coded block is its coded rows in order with nothing between them, so its byte size must be kept beside it.

constexpr uint8_t kRLEFiller = 0x80; // the filler header byte

// Longest run the writer produces (repeat headers -1..-123, literal headers 0..123).
constexpr int32_t kRLEMaxRunPixels = 124;

// Worst-case coded size of count pixels: 4 * count + ceil(count / 124).
size_t RLEBlock32MaxBytes(int64_t count);

// Appends the canonical coding of count pixels to out. Used per row for tiles, or once for a whole-image sequence.
void EncodeRLEBlock32(const cRGBAPixel* pixels, int32_t count, std::vector<uint8_t>& out);
// The same canonical coding written to destination, which holds at least RLEBlock32MaxBytes(count) bytes; returns
// the bytes written. RunLengthEncodeRow is the 32-bit form for callers that code a row (or a tile) into a fixed buffer.
size_t RunLengthEncodePixels(const cRGBAPixel* pixels, uint8_t* destination, int64_t count);
int32_t RunLengthEncodeRow(const cRGBAPixel* pixels, uint8_t* destination, int32_t count);
// rows rows of width pixels coded one after the other, each with RunLengthEncodeRow; the source of a row starts skip
// pixels after the end of the previous one (the stride minus the width). Returns the bytes written for all rows.
int32_t RunLengthEncodeRows(const cRGBAPixel* pixels, uint8_t* destination, int32_t width, int32_t rows, int32_t skip);

// The 24-bit coding of the same packets: 3-byte pixels stored red, green, blue, alpha dropped, and pixels that differ
// only in alpha counted as equal. A repeat packet is 4 bytes, a literal of k pixels 1 + 3k.
int32_t RunLengthEncodeRowRGB(const cRGBAPixel* pixels, uint8_t* destination, int32_t count);

// Delta rows, coded against reference (the same row of the previous frame) and, when upper is not null, the row above
// in the same image. Besides the repeat and literal packets, 0x80 and a signed byte c: c > 0 skips c pixels equal to
// the reference; c < 0 gives -c pixels equal to the upper row's pixel at the packet's first position. Packets never
// hold more than 124 pixels, and a row's lone last pixel is always a literal of one. The RGB form compares colour
// only and stores 3-byte pixels red, green, blue; the other compares and stores whole 4-byte pixels in memory order.
// The destination needs at most 5 bytes a pixel.
int32_t DeltaEncodeRowRGB(const cRGBAPixel* pixels, const cRGBAPixel* reference, uint8_t* destination, int32_t count,
                          const cRGBAPixel* upper);
int32_t DeltaEncodeRow(const cRGBAPixel* pixels, const cRGBAPixel* reference, uint8_t* destination, int32_t count,
                       const cRGBAPixel* upper);
// The bytes DeltaEncodeRowRGB writes for the same arguments, without writing them.
int32_t DeltaEncodedSizeRGB(const cRGBAPixel* pixels, const cRGBAPixel* reference, int32_t count,
                            const cRGBAPixel* upper);

// Rewrites in place every 4-byte pixel of length bytes of coded runs read from storage whose channel order differs
// from memory order: the pixel's new byte at destination position d_k is its old byte at source position s_k. Both
// sets of positions are permutations of 0 to 3; equal sets (or positions that are not a permutation) change nothing.
// Fillers are stepped over, and a run whose pixels reach past length ends the walk.
void ReorderRunLengthRowBytes(uint8_t* data, int64_t length, int32_t s0, int32_t s1, int32_t s2, int32_t s3, int32_t d0,
                              int32_t d1, int32_t d2, int32_t d3);

// Decodes exactly count pixels starting at data, reading no byte at or past end. Returns the position after the last
// run consumed, or null when the data ends early, a run crosses the count (a row end) or a pixel is not premultiplied;
// nothing is written then. The loader of outside data: the image store decodes its own tiles with
// RunLengthDecodeTileRow.
const uint8_t* DecodeRLEBlock32(const uint8_t* data, const uint8_t* end, cRGBAPixel* pixels, int32_t count);

// Decodes count pixels as they were stored, colour bytes above alpha included, reading no byte at or past end. A run
// that reaches past count gives only the pixels wanted, and the position still moves past the whole run. Returns the
// position after the last run consumed, or null when the data ends before count pixels (the pixels of the runs read
// so far are written then). count <= 0 returns source.
const uint8_t* RunLengthDecodeTileRow(cRGBAPixel* destination, const uint8_t* source, const uint8_t* end,
                                      int32_t count);

// Checks that size bytes hold exactly height coded rows of width pixels each, no run crossing a row end, nothing left
// over but fillers and every pixel premultiplied (no colour byte above its alpha). A block that fails must be refused:
// the run kernels trust the row structure and carry no bounds, and the colour-model kernels need premultiplied input.
bool ValidateRLEBlock32(const uint8_t* data, size_t size, int32_t width, int32_t height);
