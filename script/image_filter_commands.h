#pragma once
// The script commands that run a fixed image operation on the current image (the current layer's image at the
// current frame) in one undoable step. Numbers are read from the front of the arguments, a missing one reading 0.
// Engines that need the image as it was read the stored copy kept for undo and write into the current image.
#include <cstdint>

#include "image/rgba_block.h"
#include "script/command_dispatcher.h"


// Shuffles the current image with the Blender engine, continuing the run-time random sequence where it stands.
void CvBlend(cCommandContext& context, const cWString& arguments);

// cv_colorfactory "<start formula>" "<row formula>" "<pixel formula>": recomputes every pixel of the current image
// with the three formulas of the formula language (the colour factory), reading the image as it was before the
// command. Answers nothing; a formula that does not compile, or formulas that would run too long over the image, are
// refused: the user is told why, the image is left alone and the command answers "ERROR -1".
void CvColorFactory(cCommandContext& context, const cWString& arguments);

// centre x, centre y, radius, angle in degrees (integers): the twirl; a radius of 0 or less changes nothing.
void CvTwirl(cCommandContext& context, const cWString& arguments);
// centre x, centre y, radius, waves, amplitude in percent, phase in degrees (reals): the wave; a radius of 0 changes
// nothing.
void CvWave(cCommandContext& context, const cWString& arguments);
// mode, radius: the median blur's statistic, its vertical radius divided by the clip's pixel aspect.
void CvCrazyBlur(cCommandContext& context, const cWString& arguments);
// radius x, radius y (reals, y 0 meaning x): the Gaussian blur, edge samples repeated.
void CvGaussBlur(cCommandContext& context, const cWString& arguments);
// radius: box blur of all channels (CvSmooth) or of the alpha channel as a density mask (CvSmoothDensity).
void CvSmooth(cCommandContext& context, const cWString& arguments);
void CvSmoothDensity(cCommandContext& context, const cWString& arguments);
// Vertical 1-2-1 smoothing of every column.
void CvFixMotion(cCommandContext& context, const cWString& arguments);
// flag: 0 copies each even row onto the odd row below, otherwise each odd row onto the even row above.
void CvFieldCopy(cCommandContext& context, const cWString& arguments);
// flag: interleaves the current image with the spare page (not 0: odd rows from the spare page; 0: even rows).
// Without a spare page the answer is error -1.
void CvFieldDouble(cCommandContext& context, const cWString& arguments);
// Compositions with the spare page (nothing without one): spare over image, image over spare, image scaled by the
// spare's alpha, image scaled by its complement.
void CvSpareToFront(cCommandContext& context, const cWString& arguments);
void CvSpareToBack(cCommandContext& context, const cWString& arguments);
void CvSpareAddDensity(cCommandContext& context, const cWString& arguments);
void CvSpareSubDensity(cCommandContext& context, const cWString& arguments);
// cell width, cell height, smooth flag: the mosaic (smooth: the image shrunk and enlarged again).
void CvMosaic(cCommandContext& context, const cWString& arguments);
// radius, percentage: the noise scatter from the image as it was; a radius of 0 or less changes nothing.
void CvNoise(cCommandContext& context, const cWString& arguments);
// x shift, y shift (reals), wrap flag, smooth flag: the image moved; wrapped, what leaves one side enters the other.
void CvPanning(cCommandContext& context, const cWString& arguments);
// Nine (or twenty-five) integer weights, row by row from the top: the convolution in straight colour, divided by the
// weights' sum (1 when it is 0); transparent pixels become all zero and alpha does not change.
void CvConvolve33(cCommandContext& context, const cWString& arguments);
void CvConvolve55(cCommandContext& context, const cWString& arguments);
// direction (1 toward the right, 2 left, 3 down, 4 up; others nothing), strength, percentage of each line smeared
// (from its end): speed lines.
void CvSpeed(cCommandContext& context, const cWString& arguments);
// angle in degrees, depth, smoothing (integers): the current image shaded as a relief whose heights are the spare
// image's mean bytes, in one undoable step; without a spare image the user is told there is none.
void CvBump(cCommandContext& context, const cWString& arguments);
// x, y (integers): the offset the pantograph drawing mode paints from. No image change and no undo step.
void CvPantoSet(cCommandContext& context, const cWString& arguments);
// x, y, colour choice (0 the A pen, otherwise the B pen), then the text: drawn into the current image with the
// interface font. An empty text does nothing. No layer-lock test and no undo step.
void CvText(cCommandContext& context, const cWString& arguments);
// Four corners x0 y0 .. x3 y3 (reals), tile flag: the custom brush's image mapped onto the quadrilateral (tiled: its
// repeats over the whole image). Nothing without a custom brush; a corner that is not a finite number is refused
// with error -1.
void CvPersWrap(cCommandContext& context, const cWString& arguments);
// angle in degrees, distance, opacity in percent, blur, red, green, blue: a shadow of the picture's alpha, moved
// along the angle, blurred by the blur and painted behind the picture in the opaque colour.
void CvShadow(cCommandContext& context, const cWString& arguments);
// The shadow of source's alpha (the image as it was) at opacity percent, blurred with radius 2 x blur when blur is
// above 0, moved by the angle (radians, positive up) and distance, painted into image only where image is not opaque.
void DrawImageShadow(const cRGBABlock* source, cRGBABlock* image, double angle, double distance, double blur,
                     int32_t opacity, cRGBAPixel colour);
