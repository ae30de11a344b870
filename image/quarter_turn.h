#pragma once
#include <cstdint>

#include "image/rgba_block.h"

// Quarter-turn scaling and deinterlacing: members of cRGBABlock (declared in image/rgba_block.h), defined in
// image/quarter_turn.cpp. This image is the source; a null or empty source or destination does nothing.
//
// RotateScaledTo / BlendRotatedScaledTo draw the image turned by a quarter turn into the rectangle x, y, width,
// height of the destination, scaled to fit it: each destination row runs down one source column. For the destination
// pixel (x + i, y + j) with column step cs = (W - 1) / (height - 1) and row step rs = (H - 1) / (width - 1) (0 for a
// rectangle one pixel high or wide), W x H the source size:
//   angle > 0 (90):  source ((W - 1) - j * cs, i * rs), a quarter turn counter-clockwise;
//   angle 270:       the blit takes source ((W - 1) - j * cs, (H - 1) - i * rs), turned and mirrored; the blend
//                    gives the same picture as for 90;
//   angle <= 0 (-90): source (j * cs, (H - 1) - i * rs), a quarter turn clockwise (0 is not a turn: callers
//                    route multiples of a half turn to the scaled blits).
// The field mode (0 frame, 1 odd source rows, 2 even source rows) rebuilds the other field's rows of each column
// from their neighbours; the row selection (0 all, 1 odd, 2 even, by absolute destination row) limits the rows
// written. Clipping to the destination removes pixels only; the blend composes with the paint mode's span kernel at
// the opacity (0-256).
//
// The deinterlacers copy a frame keeping one field (mode 1 the odd rows, 2 the even rows) and rebuild each row of the
// other field as the average of its neighbours in the kept field; mode 0 copies; other modes write nothing.
// DeinterlaceTo and DeinterlaceBlendTo work on the area the source and destination share (source row i goes to
// destination row i); DeinterlaceBlendTo mixes each row into the destination at the weight (0-256) of the source.
// DeinterlaceRectTo copies the rectangle at source x, y to destination x, y, clipped against both images.
//
// All five spread their rows over the worker pool; each destination row is written by one thread.
