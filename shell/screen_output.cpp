/*
 * Draws image pixels, solid rectangles, lines and focus frames into the main window's framebuffer,
 * in the form the screen's depth calls for: direct, dithered to 16 bits, or through a palette
 * colour cube. A drawing call first gets its target, which rebuilds the output if the depth has
 * changed, then clips, writes the bytes and presents the touched rectangle. The tables, palette,
 * chosen routine and waiting lines sit in one shared state without a lock, so calls must not
 * overlap between threads. Lines are collected and reach the screen when the colour changes, the
 * batch is full or the caller flushes.
 */
#include "shell/screen_output.h"

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <vector>

#include "foundation/line_walk.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "image/high_colour_dither.h"
#include "image/rgba_block.h"
#include "platform/display.h"
#include "shell/canvas_pixel_block.h"
#include "shell/desktop_services.h"
#include "shell/main_window.h"

namespace {

constexpr int32_t kLineBatchSize = 64;

// SelectOutputRoutine chooses among these from the depth and the tables that exist; direct output
// is also the fallback when the cube or the 16-bit tables are missing.
enum eOutputRoutine : int32_t {
    kOutputDirect = 0,
    kOutputDithered16 = 1,
    kOutputPalette = 2,
};

// The 16 x 16 ordered-dither matrix of the values 0 to 255 (first row 0 128 32 160 8 136 40 168 2 130 ...): each
// bit pair of x and y adds the 2 x 2 pattern 0 2 / 3 1 at a weight that falls towards the coarser bits.
struct cBayerMatrix {
    uint8_t value[16][16];
    constexpr cBayerMatrix() : value() {
        constexpr int32_t pattern[2][2] = {{0, 2}, {3, 1}};
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 16; ++x) {
                // For x = 1, y = 0 only bit 0 counts: 2 << 6 = 128. The largest sum is 3 x (64 +
                // 16 + 4 + 1) = 255, so it fits a byte.
                int32_t sum = 0;
                for (int32_t bit = 0; bit < 4; ++bit)
                    sum += pattern[(y >> bit) & 1][(x >> bit) & 1] << (2 * (3 - bit));
                value[y][x] = uint8_t(sum);
            }
    }
};
constexpr cBayerMatrix kBayer;

// Ordered-dither quantisation of the three channels (0 red, 1 green, 2 blue): the level tables map a channel value
// plus its dither offset to what the output adds up, the offsets repeat every 16 pixels in both directions.
struct cDitherTables {
    int32_t levels[3] = {};
    std::vector<int32_t> table[3];
    // Offsets run from 0 to spacing - 1, so value + offset stays inside a table of spacing + 256
    // entries.
    uint8_t offset[3][16][16] = {};

    bool IsBuilt() const { return !table[0].empty(); }
    void Free() {
        // Swapping with an empty vector gives the memory back, which clear() need not do.
        for (std::vector<int32_t>& t : table)
            std::vector<int32_t>().swap(t);
        for (int32_t& l : levels)
            l = 0;
    }
    // Levels per channel, and each table's entry = base + level x scale. False when memory runs out.
    bool Build(const int32_t (&channelLevels)[3], const int32_t (&scale)[3], const int32_t (&base)[3]) {
        // The old tables go first, and a failure part way frees what was made, so the three
        // channels are either all built or all empty. Each level count must be at least 1, as it
        // divides 256 below.
        Free();
        try {
            for (int32_t c = 0; c < 3; ++c) {
                const int32_t count = channelLevels[c];
                const int32_t spacing = 256 / count;
                // floor(i x count / (spacing + 255)) in 16.16 fixed point, never above count - 1.
                const int64_t step = (int64_t(count) << 16) / (spacing + 255);
                table[c].resize(size_t(spacing + 256));
                for (int32_t i = 0; i < spacing + 256; ++i) {
                    const int32_t level = std::min(int32_t((i * step) >> 16), count - 1);
                    table[c][size_t(i)] = base[c] + level * scale[c];
                }
                for (int32_t y = 0; y < 16; ++y)
                    for (int32_t x = 0; x < 16; ++x)
                        offset[c][y][x] = uint8_t(kBayer.value[y][x] * spacing / 256);
                levels[c] = count;
            }
        } catch (...) {
            Free();
            return false;
        }
        return true;
    }
    int32_t Lookup(int32_t channel, uint8_t value, int32_t x, int32_t y) const {
        return table[channel][size_t(value + offset[channel][y & 15][x & 15])];
    }
};

struct cScreenLine {
    int32_t x0, y0, x1, y1;
};

// The cube, cubeFirst, cubeCount and palette belong together and change together in a rebuild. A
// cubeCount of 0 means there is no usable cube and keeps SelectOutputRoutine away from the palette
// routine.
struct cOutputState {
    int32_t depth = 0; // the depth the output was built for; 0: not built yet
    int32_t routine = kOutputDirect;
    int32_t dither16Width = 0; // the width the 16-bit tables were built for
    cDitherTables cube;     // the colour cube: table entries add up to the palette index
    int32_t cubeFirst = 0;
    int32_t cubeCount = 0;
    std::array<cScreenPaletteEntry, 256> palette{};
    std::array<cScreenLine, kLineBatchSize> lines{};
    int32_t lineCount = 0;
    // One colour for the whole batch, so lines of another colour must wait until this batch is
    // drawn.
    cRGBAPixel lineColor{0, 0, 0, 255};
    // The direct-output choice for 16-bit screens, used only while no seam supplies the option.
    int32_t best = 0;
    cScreenOutputSeams seams;
};

cOutputState& OutputState() {
    // Made on first use and never deleted, so it can still be used while other static objects are
    // being destroyed at exit.
    static cOutputState* state = new cOutputState;
    return *state;
}

int32_t GetBest() {
    const cOutputState& state = OutputState();
    return state.seams.getBestOption ? state.seams.getBestOption() : state.best;
}

// The choice is stored in one place only: through the seam if there is one, otherwise in the
// state.
void SetBest(int32_t best) {
    cOutputState& state = OutputState();
    if (state.seams.setBestOption)
        state.seams.setBestOption(best);
    else
        state.best = best;
}

void RedrawAllRequesters() {
    if (OutputState().seams.redrawAllRequesters)
        OutputState().seams.redrawAllRequesters();
}

uint8_t Expand5(int32_t level) {
    // Repeating the top bits below spreads the levels over the full range: 31 gives 255, and 16
    // gives 128 | 4 = 132. Shifting right by 3 gives the level back, which InvertDots and
    // ReadScreenPixel rely on.
    return uint8_t((level << 3) | (level >> 2));
}
uint8_t Expand6(int32_t level) {
    return uint8_t((level << 2) | (level >> 4));
}

// The channel's cube level nearest to a value.
int32_t NearestLevel(uint8_t value, int32_t levels) {
    // Adding 127 rounds to the nearest level. With 6 levels, 127 gives 762 / 255 = 2 and 128 gives
    // 767 / 255 = 3.
    return (value * (levels - 1) + 127) / 255;
}

// The palette index of the cube entry with these levels.
int32_t CubeIndex(const cOutputState& state, int32_t red, int32_t green, int32_t blue) {
    const int32_t* l = state.cube.levels;
    // Blue runs fastest, in the same order as the entries BuildColorCube writes. With 6 x 7 x 5
    // levels, red 1, green 2 and blue 3 give cubeFirst + 35 + 10 + 3 = cubeFirst + 48.
    return state.cubeFirst + red * l[1] * l[2] + green * l[2] + blue;
}

// Where the window is drawn: the back end and the part of the framebuffer the display record covers.
struct cTarget {
    nPlatform::cDisplayBackend* backend = nullptr;
    nPlatform::cFrameBuffer frame;
    int32_t width = 0;
    int32_t height = 0;
};

bool RebuildOutput(nPlatform::cDisplayBackend* backend, cDisplayRecord* display, int32_t width);

// The target for drawing on the display, with the output brought in step with the screen's depth; false while the
// window is minimised or missing.
bool GetTarget(cDisplayRecord* display, cTarget& target) {
    if (!display || display->iconic)
        return false;
    target.backend = GetMainWindowHandle();
    if (!target.backend)
        return false;
    target.frame = target.backend->GetFrameBuffer();
    if (!target.frame.pixels)
        return false;
    // The stored depth starts at 0, so the first drawing builds the output. Callers must get their
    // target before they read the routine or the palette, since both can change here. The result
    // is not needed: after a failed rebuild a routine is still selected.
    if (OutputState().depth != target.backend->GetDepth())
        RebuildOutput(target.backend, display, target.frame.width);
    // Never past the framebuffer, whatever the record says.
    target.width = std::min(display->width, target.frame.width);
    target.height = std::min(display->height, target.frame.height);
    return target.width > 0 && target.height > 0;
}

// The framebuffer bytes of a 5-6-5 word: each channel expanded back to 8 bits.
inline void PutWord565(uint8_t* at, uint16_t value) {
    at[0] = Expand5(value & 31);
    at[1] = Expand6((value >> 5) & 63);
    at[2] = Expand5(value >> 11);
    at[3] = 255;
}

// Writes one colour as the current output shows it at (x, y) of the framebuffer row.
inline void PutPixel(const cOutputState& state, uint8_t* at, const cRGBAPixel& p, int32_t x, int32_t y) {
    switch (state.routine) {
    case kOutputDithered16: {
        uint16_t value = 0;
        nHighColour::ConvertRowDithered(&p, &value, 1, x, y);
        PutWord565(at, value);
        break;
    }
    case kOutputPalette: {
        const cDitherTables& t = state.cube;
        // The three entries simply add up to the palette index, as each table is already scaled
        // and the green one alone carries the cube's first index.
        const int32_t index = t.Lookup(0, p.r, x, y) + t.Lookup(1, p.g, x, y) + t.Lookup(2, p.b, x, y);
        const cScreenPaletteEntry& entry = state.palette[size_t(index & 0xFF)];
        at[0] = entry.blue;
        at[1] = entry.green;
        at[2] = entry.red;
        // The fourth byte keeps the palette index, which InvertDots reads back to find the exact
        // cube entry.
        at[3] = uint8_t(index);
        break;
    }
    default:
        at[0] = p.b;
        at[1] = p.g;
        at[2] = p.r;
        at[3] = 255;
        break;
    }
}

// The framebuffer bytes of a solid colour: not dithered, the nearest cube colour on an 8-bit screen.
std::array<uint8_t, 4> SolidPixel(const cOutputState& state, const cRGBAPixel& color) {
    if (state.routine == kOutputPalette) {
        const int32_t* l = state.cube.levels;
        // Without x and y there is no dither offset, so a fill or a line has one even colour
        // wherever it lies.
        const int32_t index =
            CubeIndex(state, NearestLevel(color.r, l[0]), NearestLevel(color.g, l[1]), NearestLevel(color.b, l[2]));
        const cScreenPaletteEntry& entry = state.palette[size_t(index)];
        return {entry.blue, entry.green, entry.red, uint8_t(index)};
    }
    return {color.b, color.g, color.r, 255};
}

// The order matters: the depth is stored and the cube built before SelectOutputRoutine, which
// decides from both. The result is false if the wanted output could not be made; drawing then goes
// on with direct output.
bool RebuildOutput(nPlatform::cDisplayBackend* backend, cDisplayRecord* display, int32_t width) {
    cOutputState& state = OutputState();
    const int32_t depth = backend->GetDepth();
    bool result = true;
    state.depth = depth;
    if (depth == 8) {
        // The cube sits between the system's reserved colours, half of which come first.
        const int32_t reserved = std::clamp(backend->GetReservedColorCount(), 0, 255);
        FreeDitherTables();
        // Built in a local array, so a failed cube leaves the stored palette as it was.
        std::array<cScreenPaletteEntry, 256> palette{};
        const int32_t count = BuildColorCube(width, 255 - reserved, reserved / 2, palette.data());
        if (count == 0) {
            nBase::nUserInteraction::WarningDefaultButton(
                cWString(u"The colour cube of the 256-colour display could not be built."));
            result = false;
        } else {
            state.palette = palette;
            std::vector<nPlatform::cPaletteColor> colors;
            for (int32_t i = 0; i < count; ++i) {
                const cScreenPaletteEntry& entry = state.palette[size_t(state.cubeFirst + i)];
                colors.push_back({entry.red, entry.green, entry.blue});
            }
            backend->SetPalette(state.cubeFirst, colors);
        }
    }
    const bool best = GetBest() != 0;
    SelectOutputRoutine(width, best);
    // Direct output is a failure only when dithering was wanted; with the best option on it is the
    // expected choice.
    if (depth == 16 && !best && state.routine != kOutputDithered16)
        result = false; // the 16-bit tables could not be made
    if (display)
        display->dithered = state.routine == kOutputDithered16 ? 1 : 0;
    return result;
}

void Present(nPlatform::cDisplayBackend* backend, int32_t left, int32_t top, int32_t width, int32_t height) {
    if (width > 0 && height > 0)
        backend->Present({left, top, width, height});
}

// Draws the line batch into the framebuffer: each line from its start up to, not including, its end.
void DrawLineBatch(cDisplayRecord* display) {
    // The whole batch is drawn in one colour and shown with a single Present of the rectangle
    // around the pixels it wrote.
    cOutputState& state = OutputState();
    if (state.lineCount == 0)
        return;
    cTarget target;
    if (!GetTarget(display, target)) {
        // Lines that cannot be drawn now are dropped; kept, they would turn up later over a
        // picture they no longer belong to.
        state.lineCount = 0;
        return;
    }
    const std::array<uint8_t, 4> pixel = SolidPixel(state, state.lineColor);
    // The bounds start inside out, so if no point falls in the window, right stays below left and
    // nothing is presented.
    int32_t left = target.width, top = target.height, right = -1, bottom = -1;
    for (int32_t i = 0; i < state.lineCount; ++i) {
        const cScreenLine& line = state.lines[size_t(i)];
        ForEachLinePoint(line.x0, line.y0, line.x1, line.y1, kLineWithoutEnd, [&](int32_t x, int32_t y) {
            if (x >= 0 && y >= 0 && x < target.width && y < target.height) {
                std::copy(pixel.begin(), pixel.end(), target.frame.Row(y) + int64_t(x) * 4);
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        });
    }
    state.lineCount = 0;
    if (right >= left)
        Present(target.backend, left, top, right - left + 1, bottom - top + 1);
}

// Inverts the pixels of a rectangle where x + y is even (the focus rectangle's dot pattern).
void InvertDots(const cTarget& target, int32_t left, int32_t top, int32_t width, int32_t height) {
    const cOutputState& state = OutputState();
    const int32_t x0 = std::max(left, 0), y0 = std::max(top, 0);
    // The sum is taken in 64 bits, so a rectangle near the integer limits is cut to the window
    // instead of wrapping round.
    const int32_t x1 = int32_t(std::min<int64_t>(int64_t(left) + width, target.width));
    const int32_t y1 = int32_t(std::min<int64_t>(int64_t(top) + height, target.height));
    for (int32_t y = y0; y < y1; ++y) {
        uint8_t* row = target.frame.Row(y);
        // Starts at the first x of the row where x + y is even: for x0 = 3 and y = 4 it starts at
        // 4. Steps of 2 then keep the sum even.
        for (int32_t x = x0 + ((x0 + y) & 1); x < x1; x += 2) {
            uint8_t* at = row + size_t(x) * 4;
            if (state.depth == 8 && state.routine == kOutputPalette) {
                // The cube colour of the opposite levels: inverting twice gives the same index back.
                const int32_t* l = state.cube.levels;
                const int32_t index = at[3] - state.cubeFirst;
                int32_t red, green, blue;
                // The index is split back into its levels: with 6 x 7 x 5 levels, 48 gives 1, 2
                // and 3. The opposite levels 4, 4 and 1 make 161, and splitting that leads back to
                // 48. A pixel whose index lies outside the cube is matched by its colour instead.
                if (index >= 0 && index < state.cubeCount) {
                    red = index / (l[1] * l[2]);
                    green = index / l[2] % l[1];
                    blue = index % l[2];
                } else {
                    red = NearestLevel(at[2], l[0]);
                    green = NearestLevel(at[1], l[1]);
                    blue = NearestLevel(at[0], l[2]);
                }
                const int32_t inverted = CubeIndex(state, l[0] - 1 - red, l[1] - 1 - green, l[2] - 1 - blue);
                const cScreenPaletteEntry& entry = state.palette[size_t(inverted)];
                at[0] = entry.blue;
                at[1] = entry.green;
                at[2] = entry.red;
                at[3] = uint8_t(inverted);
            } else if (state.depth == 16) {
                // Invert what the screen keeps (the top 5, 6 and 5 bits).
                at[0] = Expand5(31 - (at[0] >> 3));
                at[1] = Expand6(63 - (at[1] >> 2));
                at[2] = Expand5(31 - (at[2] >> 3));
            } else {
                at[0] ^= 0xFF;
                at[1] ^= 0xFF;
                at[2] ^= 0xFF;
            }
        }
    }
}

// The direct output of a row: blue, green and red as they are, the fourth byte 255; four pixels to a 16-byte step.
void CopyRowDirect(uint8_t* at, const cRGBAPixel* source, int64_t count) {
    // Setting the fourth byte is all the conversion there is, which holds only as long as a
    // cRGBAPixel lies in memory as blue, green, red and a fourth byte. The loop for the remaining
    // pixels writes that order out by name.
    const __m128i opaque = _mm_set1_epi32(int32_t(0xFF000000u));
    int64_t i = 0;
    // Ten pixels take two of these steps and leave two for the loop below. The loads and stores
    // are unaligned because a clipped row can start at any pixel.
    for (; i + 4 <= count; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at + i * 4), _mm_or_si128(v, opaque));
    }
    for (; i < count; ++i) {
        at[i * 4] = source[i].b;
        at[i * 4 + 1] = source[i].g;
        at[i * 4 + 2] = source[i].r;
        at[i * 4 + 3] = 255;
    }
}

// Puts count pixels of a row into the framebuffer at (x, y) through the current output routine.
void OutputRow(const cOutputState& state, const cTarget& target, const cRGBAPixel* source, int32_t x, int32_t y,
               int64_t count, std::vector<uint16_t>& words) {
    // Nothing is clipped here, so the caller must pass a span inside the target. The dither
    // position is that of the window, not of the image, so a part drawn again later joins its
    // surroundings without a seam.
    uint8_t* at = target.frame.Row(y) + size_t(x) * 4;
    if (state.routine == kOutputDirect) {
        CopyRowDirect(at, source, count);
    } else if (state.routine == kOutputDithered16) {
        // The caller owns the buffer and passes it for each row, so it is normally allocated once
        // per blit.
        words.resize(size_t(count));
        nHighColour::ConvertRowDithered(source, words.data(), int32_t(count), x, y);
        for (int64_t i = 0; i < count; ++i, at += 4)
            PutWord565(at, words[size_t(i)]);
    } else {
        for (int64_t i = 0; i < count; ++i, at += 4)
            PutPixel(state, at, source[i], int32_t(x + i), y);
    }
}

} // namespace

// Clips the request against both the window and the image, then draws what is left. The stride
// rowPixels counts pixels, not bytes.
void BlitPixels(const cRGBAPixel* pixels, int64_t rowPixels, int32_t imageWidth, int32_t imageHeight, int32_t sourceX,
                int32_t sourceY, cDisplayRecord* display, int32_t destX, int32_t destY, int32_t width, int32_t height) {
    if (!pixels || width <= 0 || height <= 0)
        return;
    cTarget target;
    if (!GetTarget(display, target))
        return;
    // Work in 64 bits so no sum of positions and sizes overflows.
    int64_t sx = sourceX, sy = sourceY, dx = destX, dy = destY, w = width, h = height;
    if (dx >= target.width || dy >= target.height)
        return;
    // What is cut off on the left is skipped in the source as well: destination -10, source 5 and
    // width 100 become 0, 15 and 90.
    if (dx < 0) {
        sx -= dx;
        w += dx;
        dx = 0;
    }
    if (dy < 0) {
        sy -= dy;
        h += dy;
        dy = 0;
    }
    // The source must lie inside the image too.
    if (sx < 0) {
        dx -= sx;
        w += sx;
        sx = 0;
    }
    if (sy < 0) {
        dy -= sy;
        h += sy;
        sy = 0;
    }
    w = std::min({w, int64_t(target.width) - dx, int64_t(imageWidth) - sx});
    h = std::min({h, int64_t(target.height) - dy, int64_t(imageHeight) - sy});
    if (w <= 0 || h <= 0)
        return;
    const cOutputState& state = OutputState();
    std::vector<uint16_t> words;
    for (int64_t row = 0; row < h; ++row) {
        const int32_t y = int32_t(dy + row);
        OutputRow(state, target, pixels + (sy + row) * rowPixels + sx, int32_t(dx), y, w, words);
    }
    Present(target.backend, int32_t(dx), int32_t(dy), int32_t(w), int32_t(h));
}

// Draws all of the rectangle or nothing: a request that would need clipping in the source or the
// window returns false before a pixel is written. The overlay must have the size of the base,
// since both are read at the same source position.
bool BlitComposedWhole(const cRGBABlock& base, const cRGBABlock* over, int32_t sourceX, int32_t sourceY,
                       cDisplayRecord* display, int32_t destX, int32_t destY, int32_t width, int32_t height) {
    if (!base.HasPixels() || width <= 0 || height <= 0 ||
        (over != nullptr && (!over->HasPixels() || over->Width() != base.Width() || over->Height() != base.Height())))
        return false;
    if (sourceX < 0 || sourceY < 0 || int64_t(sourceX) + width > base.Width() ||
        int64_t(sourceY) + height > base.Height())
        return false;
    cTarget target;
    if (!GetTarget(display, target))
        return false;
    if (destX < 0 || destY < 0 || int64_t(destX) + width > target.width || int64_t(destY) + height > target.height)
        return false;
    const cOutputState& state = OutputState();
    std::vector<uint16_t> words;
    // With an overlay each row is composed into a row of its own first, which stays in the first-level cache.
    std::vector<cRGBAPixel> composed(over != nullptr ? size_t(width) : 0);
    for (int32_t row = 0; row < height; ++row) {
        const cRGBAPixel* source = base.Row(sourceY + row) + sourceX;
        if (over != nullptr) {
            ComposeOverRow(source, over->Row(sourceY + row) + sourceX, composed.data(), width);
            // Only the row buffer receives the mix; the base block stays unchanged.
            source = composed.data();
        }
        OutputRow(state, target, source, destX, destY + row, width, words);
    }
    Present(target.backend, destX, destY, width, height);
    return true;
}

void BlitImage(const cRGBABlock* image, int32_t sourceX, int32_t sourceY, cDisplayRecord* display, int32_t destX,
               int32_t destY, int32_t width, int32_t height) {
    if (!image || !image->HasPixels())
        return;
    // The image's width serves as the stride too, so its rows must follow one another without
    // gaps.
    BlitPixels(image->Pixels(), image->Width(), image->Width(), image->Height(), sourceX, sourceY, display, destX,
               destY, width, height);
}

// The corners may come in either order and both belong to the rectangle: x from 9 to 2 fills the
// eight columns 2 to 9. Returns 1 when the rectangle lies wholly outside the display, and 0 when
// it was drawn or there is no window to draw on.
int32_t FillScreenRect(cDisplayRecord* display, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                       const cRGBAPixel& color) {
    if (!display || display->iconic)
        return 0;
    if (std::max(x0, x1) < 0 || std::max(y0, y1) < 0)
        return 1;
    const int32_t left = std::max(std::min(x0, x1), 0), top = std::max(std::min(y0, y1), 0);
    if (left >= display->width || top >= display->height)
        return 1;
    cTarget target;
    if (!GetTarget(display, target))
        return 0;
    // Tested again because the display record can be larger than the framebuffer, to which the
    // target is cut.
    if (left >= target.width || top >= target.height)
        return 1;
    const int32_t right = std::min(std::max(x0, x1), target.width - 1);
    const int32_t bottom = std::min(std::max(y0, y1), target.height - 1);
    const std::array<uint8_t, 4> pixel = SolidPixel(OutputState(), color);
    for (int32_t y = top; y <= bottom; ++y) {
        uint8_t* at = target.frame.Row(y) + size_t(left) * 4;
        for (int32_t x = left; x <= right; ++x, at += 4)
            std::copy(pixel.begin(), pixel.end(), at);
    }
    Present(target.backend, left, top, right - left + 1, bottom - top + 1);
    return 0;
}

void AddScreenLine(cDisplayRecord* display, int32_t x0, int32_t y0, int32_t x1, int32_t y1, const cRGBAPixel& color) {
    if (!display || display->iconic)
        return;
    cOutputState& state = OutputState();
    // Alpha is left out of the comparison because SolidPixel does not use it.
    const bool sameColor = color.r == state.lineColor.r && color.g == state.lineColor.g && color.b == state.lineColor.b;
    // The waiting lines must be drawn before lineColor changes, or they would take the new colour.
    // This also makes room when 64 lines are waiting.
    if (state.lineCount > 0 && (!sameColor || state.lineCount == kLineBatchSize))
        DrawLineBatch(display);
    state.lineColor = color;
    state.lines[size_t(state.lineCount++)] = {x0, y0, x1, y1};
}

// Needed after the last AddScreenLine of a drawing, as the final lines otherwise stay in the
// batch. An empty batch does nothing.
void FlushScreenLines(cDisplayRecord* display) {
    DrawLineBatch(display);
}

// Gives the colour as shown, after any dithering or palette matching, and opaque black when there
// is no window or the point lies outside. Lines still in the batch are not seen until they are
// flushed.
cRGBAPixel ReadScreenPixel(cDisplayRecord* display, int32_t x, int32_t y) {
    (void)display;
    nPlatform::cDisplayBackend* backend = GetMainWindowHandle();
    if (!backend)
        return {0, 0, 0, 255};
    const nPlatform::cFrameBuffer frame = backend->GetFrameBuffer();
    if (!frame.pixels || x < 0 || y < 0 || x >= frame.width || y >= frame.height)
        return {0, 0, 0, 255};
    const uint8_t* at = frame.Row(y) + size_t(x) * 4;
    // Direct output leaves all 8 bits in the framebuffer, so they are cut here to what a 16-bit
    // screen keeps: a blue of 100 reads as 99.
    if (backend->GetDepth() == 16)
        return {Expand5(at[0] >> 3), Expand6(at[1] >> 2), Expand5(at[2] >> 3), 255};
    return {at[0], at[1], at[2], 255};
}

// The frame is made by inverting pixels, so the same call again takes it off.
void DrawScreenFocusRect(cDisplayRecord* display, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    cTarget target;
    if (!GetTarget(display, target))
        return;
    // The frame of the rectangle up to (right + 1, bottom + 1): top and bottom rows whole, the sides between them.
    const int64_t width = int64_t(right) + 1 - left, height = int64_t(bottom) + 1 - top;
    if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX)
        return;
    const int32_t w = int32_t(width), h = int32_t(height);
    InvertDots(target, left, top, w, 1);
    // In a rectangle one row high the top and bottom are the same row, and a second inversion
    // would wipe out the first.
    if (h > 1)
        InvertDots(target, left, bottom, w, 1);
    // The sides leave out the first and last rows, which are already done; a corner inverted twice
    // would be back at its old colour.
    if (h > 2) {
        InvertDots(target, left, top + 1, 1, h - 2);
        InvertDots(target, right, top + 1, 1, h - 2);
    }
    const int32_t x0 = std::max(left, 0), y0 = std::max(top, 0);
    const int32_t x1 = std::min(right, target.width - 1), y1 = std::min(bottom, target.height - 1);
    if (x1 >= x0 && y1 >= y0)
        Present(target.backend, x0, y0, x1 - x0 + 1, y1 - y0 + 1);
}

// Brings the record's sizes and depth in line with the window and always rebuilds the output,
// while GetTarget does so only for a new depth. Returns 0 if the display or window is missing or
// the rebuild failed.
int32_t DisplayResized(cDisplayRecord* display) {
    nPlatform::cDisplayBackend* backend = GetMainWindowHandle();
    if (!display || !backend)
        return 0;
    const nPlatform::cFrameBuffer frame = backend->GetFrameBuffer();
    display->width = std::max(frame.width, kMinimumDrawableSide);
    display->height = std::max(frame.height, kMinimumDrawableSide);
    if (backend->GetWindowState() == nPlatform::kWindowMaximised)
        display->height -= 1;
    int32_t left = 0, top = 0, width = display->width, height = display->height;
    GetMonitorArea(64, 64, left, top, width, height);
    // The usable area is limited to the monitor's, but that limit is never below 1024 x 768: a
    // display 3840 wide on a monitor area 1920 wide gets 1920, and one 800 wide keeps 800.
    display->usableWidth = std::min(display->width, std::max(1024, width));
    display->usableHeight = std::min(display->height, std::max(768, height));
    const int32_t result = RebuildOutput(backend, display, display->width) ? 1 : 0;
    display->depth = OutputState().depth;
    return result;
}

// Expects the state's depth to be set and, for 8 bits, the cube to be built. The best option
// counts only at 16 bits.
void SelectOutputRoutine(int32_t width, bool best) {
    cOutputState& state = OutputState();
    if (state.depth == 8 && state.cubeCount > 0) {
        state.routine = kOutputPalette;
    } else if (state.depth == 16 && !best) {
        if (!nHighColour::AreDitherTablesBuilt() || state.dither16Width != width) {
            // A failed build records width 0, so a later call with a real width tries again. The
            // levels and shifts match the word that PutWord565 takes apart: red from bit 11, green
            // from bit 5, blue from bit 0.
            state.dither16Width = nHighColour::BuildDitherTables(width, 32, 64, 32, 11, 5, 0) != 0 ? width : 0;
        }
        state.routine = nHighColour::AreDitherTablesBuilt() ? kOutputDithered16 : kOutputDirect;
    } else {
        state.routine = kOutputDirect;
    }
}

void UseDitheredOutput16(cDisplayRecord* display) {
    if (!display || OutputState().depth != 16 || display->dithered)
        return;
    SelectOutputRoutine(display->width, false);
    display->dithered = OutputState().routine == kOutputDithered16 ? 1 : 0;
    // The option is stored as well because RebuildOutput reads it; otherwise the next resize would
    // undo the switch. The redraw comes last, so that it already uses the new routine.
    SetBest(0);
    RedrawAllRequesters();
}

void UseDirectOutput16(cDisplayRecord* display) {
    if (!display || OutputState().depth != 16 || !display->dithered)
        return;
    SelectOutputRoutine(display->width, true);
    display->dithered = 0;
    SetBest(1);
    RedrawAllRequesters();
}

// Divides up to n palette entries from first on into a cube of red, green and blue levels and
// returns how many it uses, or 0 on failure. The old cube is gone either way. The entries pointer
// may be null if only the tables are wanted.
int32_t BuildColorCube(int32_t width, int32_t n, int32_t first, cScreenPaletteEntry* entries) {
    (void)width;
    cOutputState& state = OutputState();
    state.cube.Free();
    state.cubeCount = 0;
    // Eight colours are the least that give each channel two levels. An n above 256 fails here as
    // well, since first cannot be negative.
    if (n <= 7 || first < 0 || first > 256 - n)
        return 0;
    int32_t red, green, blue;
    if (n == 8) {
        red = green = blue = 2;
    } else if (n == 256) {
        red = 8;
        green = 8;
        blue = 4;
    } else if (n < 200) {
        // Blue gets the cube root, red the square root of what remains and green the rest, each
        // rounded down. For n = 100 that is 4, 5 and 5; for n = 199 it is 5, 6 and 6, which uses
        // 180 entries.
        blue = 1;
        while ((blue + 1) * (blue + 1) * (blue + 1) <= n)
            ++blue;
        red = 1;
        while ((red + 1) * (red + 1) <= n / blue)
            ++red;
        green = n / (blue * red);
        if (red < 2 || green < 2 || blue < 2)
            return 0;
    } else {
        red = 6;
        green = 7;
        blue = 5;
    }
    // 200 to 209 colours still get the 210-colour cube: it must fit the palette as well as n does.
    if (first > 256 - red * green * blue)
        return 0;
    // For 6 x 7 x 5 levels the scales are 35, 5 and 1. The first index is added in one table only,
    // so that a sum of three entries contains it once.
    if (!state.cube.Build({red, green, blue}, {green * blue, blue, 1}, {0, first, 0}))
        return 0;
    state.cubeFirst = first;
    state.cubeCount = red * green * blue;
    if (entries) {
        for (int32_t r = 0; r < red; ++r)
            for (int32_t g = 0; g < green; ++g)
                for (int32_t b = 0; b < blue; ++b) {
                    // Entries are written at their palette index, so the array must reach up to
                    // first plus the cube's size, not just hold the cube.
                    cScreenPaletteEntry& entry = entries[first + r * green * blue + g * blue + b];
                    // Spreads the levels evenly from 0 to 255: six levels lie 51 apart. There are
                    // at least two per channel, so the divisor is never 0.
                    entry.red = uint8_t(std::min(255, r * 255 / (red - 1)));
                    entry.green = uint8_t(std::min(255, g * 255 / (green - 1)));
                    entry.blue = uint8_t(std::min(255, b * 255 / (blue - 1)));
                    entry.flags = kPaletteReserved;
                }
    }
    return state.cubeCount;
}

// Frees the cube and the 16-bit tables but leaves the chosen routine as it is, so
// SelectOutputRoutine must run before the next drawing, as it does in RebuildOutput.
void FreeDitherTables() {
    cOutputState& state = OutputState();
    state.cube.Free();
    state.cubeCount = 0;
    nHighColour::FreeDitherTables();
    state.dither16Width = 0;
}

void CopyPixels(const cRGBAPixel* source, cRGBAPixel* destination, int64_t count) {
    // The arguments change places here: CopyPixels32 takes the destination first.
    CopyPixels32(destination, source, count);
}

void SetScreenOutputSeams(const cScreenOutputSeams& seams) {
    // Replaces the whole set. Without the option seams the state's own value is used, and without
    // the redraw seam a change of routine redraws nothing.
    OutputState().seams = seams;
}
