#pragma once
// Screen output: copies the program's 32-bit images, solid rectangles, thin lines and focus rectangles into the main
// window's framebuffer and presents them. The output adapts to the screen's depth:
// - 24 (and 32) bits: the image rows as they are (the direct output);
// - 16 bits: an ordered-dithered 5-6-5 conversion, or the direct output when the "Best" option asks for it;
// - 8 bits: indices of a private colour cube in the program's palette, with ordered dithering.
// Everything runs on the user-interface thread. Nothing is drawn while the window is minimised.
#include <cstdint>

struct cDisplayRecord;
struct cRGBAPixel;
class cRGBABlock;

// The main window's drawable area is at least this wide and high.
constexpr int32_t kMinimumDrawableSide = 100;

// Copies the width x height rectangle at (sourceX, sourceY) of the image to (destX, destY) of the window. The
// rectangle is clipped to the drawable area (a negative destination shifts the source start) and to the image.
void BlitImage(const cRGBABlock* image, int32_t sourceX, int32_t sourceY, cDisplayRecord* display, int32_t destX,
               int32_t destY, int32_t width, int32_t height);
// Fills the inclusive rectangle (corners in any order) with the colour's red, green and blue. 0, or 1 when it lies
// outside the drawable area.
int32_t FillScreenRect(cDisplayRecord* display, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                       const cRGBAPixel& color);
// Adds a one-pixel line from (x0, y0) up to, not including, (x1, y1) to the line batch. The batch (up to 64 lines of
// one colour) is drawn when the colour changes, when it is full, and by `FlushScreenLines`.
void AddScreenLine(cDisplayRecord* display, int32_t x0, int32_t y0, int32_t x1, int32_t y1, const cRGBAPixel& color);
void FlushScreenLines(cDisplayRecord* display);
// The colour the window shows at a client point, alpha 255 (black outside the window).
cRGBAPixel ReadScreenPixel(cDisplayRecord* display, int32_t x, int32_t y);
// Inverts a dotted frame along the edges of the inclusive rectangle; drawing it twice restores the pixels.
void DrawScreenFocusRect(cDisplayRecord* display, int32_t left, int32_t top, int32_t right, int32_t bottom);

// Brings the display record and the output state up to date after a move, resize or depth change: the drawable
// size (from the framebuffer, at least 100 x 100; a maximised window one row less), the usable size on the monitor
// under client point 64, 64, the colour cube and palette of an 8-bit screen, and the output routine. 1, or 0 when
// the output tables cannot be made.
int32_t DisplayResized(cDisplayRecord* display);
// Picks the output routine for the depth last read by `DisplayResized`.
void SelectOutputRoutine(int32_t width, bool best);
// Switch a 16-bit screen between the dithered and the direct output (the "Best" option off and on) and redraw
// every toolkit window.
void UseDitheredOutput16(cDisplayRecord* display);
void UseDirectOutput16(cDisplayRecord* display);

// One entry of the program's palette on an 8-bit screen. `flags` holds kPaletteReserved for the cube's entries
// (the program changes them; the system's own colours stay outside the cube).
struct cScreenPaletteEntry {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t flags = 0;
};
inline constexpr uint8_t kPaletteReserved = 1;

// Builds the screen's colour cube for n colours from palette index `first`: its levels per channel, the dither
// tables, and its entries in `entries` (256 of them; null: tables only). Returns the colours used, or 0 when n is 7
// or less, first + n or the cube exceeds 256 or a channel would get fewer than 2 levels. The dither tables repeat every
// 16 columns, so they serve any width.
int32_t BuildColorCube(int32_t width, int32_t n, int32_t first, cScreenPaletteEntry* entries);
// Frees the dither tables of the cube and of the 16-bit output.
void FreeDitherTables();

// Copies count 32-bit pixels (for the image readers).
void CopyPixels(const cRGBAPixel* source, cRGBAPixel* destination, int64_t count);

// --- calls into subsystems built later ---
struct cScreenOutputSeams {
    // Application core: the "Best" option (default: a switch kept here, off).
    int32_t (*getBestOption)() = nullptr;
    void (*setBestOption)(int32_t best) = nullptr;
    // Toolkit: redraws every toolkit window (default: nothing).
    void (*redrawAllRequesters)() = nullptr;
};
void SetScreenOutputSeams(const cScreenOutputSeams& seams);

// --- for the canvas surface ---
// Copies a width x height block of pixels (rows `rowPixels` apart) to (destX, destY) of the window through the current
// output routine, clipped like `BlitImage`, and presents it.
void BlitPixels(const cRGBAPixel* pixels, int64_t rowPixels, int32_t imageWidth, int32_t imageHeight, int32_t sourceX,
                int32_t sourceY, cDisplayRecord* display, int32_t destX, int32_t destY, int32_t width, int32_t height);
// Copies the width x height rectangle at (sourceX, sourceY) of `base`, with `over` (an image of the same size, or
// null) composed over it, to (destX, destY) of the window through the current output routine and presents it, as
// BlitImage would from an image holding the composed pixels. Only a rectangle lying whole inside the images and the
// drawable area is drawn: false (nothing drawn) otherwise, and while the window is minimised or missing.
bool BlitComposedWhole(const cRGBABlock& base, const cRGBABlock* over, int32_t sourceX, int32_t sourceY,
                       cDisplayRecord* display, int32_t destX, int32_t destY, int32_t width, int32_t height);
