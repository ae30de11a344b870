#pragma once
#include <cstdint>

// The image record: one entry of an image list in a stream (cImageList::WriteImageRecord and the readers). Every
// integer is 32-bit big-endian, signed unless stated:
//   length L (bytes that follow: type, payload and padding; always even), type, payload.
// Types and payloads:
//   64 tiled image: thumbnail size T (0, or 8 + data length), [thumbnail width, height, data], tile count N, then N
//      items in row-major tile order: a data item (length D > 0, D coded bytes, D <= 20480) or a reference item
//      (0, back, slot K): tile K of the entry `back` positions before (0 this image, 1 the one before).
//   2  shared content: A, B. B >= 0: a copy of entry A of the same list; B < 0: slot -A of the packed source -B.
//   5  empty image: 16 bytes 0.
//   6  link entry: instance mode, instance count.
// Pixels are stored B, G, R, A; the reordering reader takes other channel orders.

constexpr int32_t kImageRecordTiled = 64;
constexpr int32_t kImageRecordShared = 2;
constexpr int32_t kImageRecordEmpty = 5;
constexpr int32_t kImageRecordLink = 6;

// Localised texts of the record readers.
constexpr uint32_t kTextDamagedTileData = 2350;
constexpr uint32_t kTextContinueReading = 1064;
constexpr uint32_t kTextStopReading = 1007;
constexpr uint32_t kTextRecordTooShort = 2366;

// The line printed when a tile record was written for a list of another size.
constexpr const char* kTileCountMismatchLine = "numtile != i->Link->NumTile";
