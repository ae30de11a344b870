/*
 * Composes what a clip shows at its current frame: background, layers, light table and stencil
 * become two ordered lists of blending steps, one below the live image of the current layer and
 * one above it. Build makes the lists, and they hold what it found, so changed layers need another
 * Build. Each composition then fixes the output and the live image in BeginCompose and the tiles
 * and pixel window in SetArea, and ProcessItem runs the steps over one row of tiles. Rows may run
 * on several threads. A registry keeps one stack per clip, and StackHooks connects the display's
 * region updates to it.
 */
#include "document/layer_blending.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "document/clip_settings.h"
#include "document/frame_composition.h"
#include "document/image_list.h"
#include "document/internal/edit_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "foundation/disk_block_store.h"
#include "foundation/wide_string_list.h"
#include "image/blending_modes.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"

namespace {

// Stored and coded tiles are addressed by column plus row times the tiles across, with this side
// length. The tile lists handed to the steps have to use the same grid.
constexpr int32_t kTile = kCompositionTile;
// This and the next constant are bits of the clip's mBackgroundFlags.
constexpr uint32_t kBackgroundPaper = 0x20;
constexpr uint32_t kBackgroundStencil = 0x80;
// The worst case of one coded tile, which is also the read buffer of a stored tile.
constexpr int32_t kTileBytes = 20480;
// The kinds of step the composition tells apart (noted at build time).
constexpr uint8_t kStepOther = 0;
// Noted once per build, so the row loop can tell a step's class without a dynamic_cast for each
// row.
constexpr uint8_t kStepCache = 1;
constexpr uint8_t kStepBackground = 2;
// Regions of at most this many tiles are composed on the calling thread alone.
constexpr int64_t kCallingThreadTiles = 64;
// Slots looked at for out-of-peg transforms; only the first ten of each side have an opacity.
constexpr int32_t kOutOfPegSlots = 16;

// Not zero makes layer steps keep references to stored tiles and read them when composing; zero
// makes them hold coded tiles fetched at build time. It is looked at in MakeLayerStep, so steps
// that already exist are not affected.
uint8_t gLayerBlendingCache = 1;

// c x i / 255 with the house rounding.
inline uint32_t Scale255(uint32_t c, uint32_t i) {
    // Divides by 255 without a division. For c = 200 and i = 128, v is 25728 and the result 100; i
    // = 255 gives c back unchanged and i = 0 gives 0.
    const uint32_t v = c * i + 128;
    return (v + (v >> 8)) >> 8;
}

// memcpy moves the four bytes without breaking the aliasing rules. With blue first in memory, the
// word reads 0xAARRGGBB on a little-endian machine, which is the form of the colour settings.
inline uint32_t WordOf(const cRGBAPixel& p) {
    uint32_t word;
    std::memcpy(&word, &p, 4);
    return word;
}

inline cRGBAPixel PixelOf(uint32_t word) {
    cRGBAPixel p;
    std::memcpy(&p, &word, 4);
    return p;
}

// The colour's four channels scaled by i / 255.
uint32_t ScaleWord(uint32_t color, uint32_t i) {
    const cRGBAPixel c = PixelOf(color);
    return WordOf(cRGBAPixel{uint8_t(Scale255(c.b, i)), uint8_t(Scale255(c.g, i)), uint8_t(Scale255(c.r, i)),
                             uint8_t(Scale255(c.a, i))});
}

// The colour's red, green and blue scaled by i / 255, alpha 255.
uint32_t ScaleOpaque(uint32_t color, uint32_t i) {
    const cRGBAPixel c = PixelOf(color);
    return WordOf(cRGBAPixel{uint8_t(Scale255(c.b, i)), uint8_t(Scale255(c.g, i)), uint8_t(Scale255(c.r, i)), 255});
}

// The alpha must not be 0, as it is the divisor. Half of it is added to round to nearest: 64 at
// alpha 128 gives 128. The limit of 255 catches a channel that is larger than its alpha.
inline uint8_t Unpremultiply(uint32_t c, uint32_t a) {
    return uint8_t(std::min<uint32_t>(255, (c * 255 + a / 2) / a));
}

using nEditSupport::BackgroundMode;

// Rounds up, so a partial last column counts as a tile. This number turns a column and row into a
// tile index, and a different rounding elsewhere would shift each row after the first.
int32_t TilesAcross(int32_t width) {
    return (width + kTile - 1) / kTile;
}

// Every pixel of the rectangle takes the word, in 16-byte stores.
void FillRect(cRGBABlock& image, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t word) {
    for (int32_t row = 0; row < height; ++row) {
        FillPixels32(image.Row(y + row) + x, width, &word);
    }
}

void RunTile(tBlendRunKernel kernel, const uint8_t* data, cRGBABlock& image, int32_t x, int32_t y, int32_t width,
             int32_t height, int32_t opacity) {
    if (height > 0) {
        BlendRunRows(kernel, image.Row(y) + x, image.Width(), data, width, height, opacity);
    }
}

bool IsWhole(const cPixelWindow& window, int32_t x, int32_t y, int32_t width, int32_t height) {
    return window.left == x && window.top == y && window.right == x + width && window.bottom == y + height;
}

// RunTile over the window of the tile's rectangle.
void RunTileWindow(tBlendRunKernel kernel, const uint8_t* data, cRGBABlock& image, int32_t x, int32_t y, int32_t width,
                   int32_t height, const cPixelWindow& window, int32_t opacity) {
    // A whole tile goes through the kernel without any clipping.
    if (IsWhole(window, x, y, width, height)) {
        RunTile(kernel, data, image, x, y, width, height, opacity);
        return;
    }
    // The window is made relative to the tile's corner: with x = 64, a window starting at 70
    // starts at 6. The tile's full width is still passed, because the coded runs describe whole
    // rows.
    BlendRunWindow(kernel, image.Row(y) + x, image.Width(), data, width, window.left - x, window.top - y,
                   window.right - x, window.bottom - y, opacity);
}

// Calls visit(pixel) once for every run's pixel of every row of one coded tile, in place.
template <typename tVisit> void WalkTile(uint8_t* data, int32_t width, int32_t height, tVisit visit) {
    // A coded tile has no row index; the runs of one row follow those of the row before, so the
    // walk must use exactly the width and height the tile was coded with.
    for (int32_t row = 0; row < height; ++row) {
        int32_t done = 0;
        while (done < width) {
            // The header gives the kind of run. From 0 up, header + 1 separate pixels follow;
            // below 0, one pixel follows that stands for 1 - header pixels. A row of 64 could be
            // -61 with one pixel (62 of them), then 1 with two pixels.
            const int8_t header = int8_t(*data++);
            // This value covers no pixel and has no data, so only the header byte itself is
            // passed.
            if (header == -128) {
                continue;
            }
            if (header < 0) {
                // A repeated pixel is visited once for the whole run. The visitor may therefore
                // depend on the pixel's colour but not on its position.
                visit(*reinterpret_cast<cRGBAPixel*>(data));
                data += 4;
                done += 1 - header;
            } else {
                for (int32_t i = 0; i <= header; ++i) {
                    visit(*reinterpret_cast<cRGBAPixel*>(data));
                    data += 4;
                }
                done += header + 1;
            }
        }
    }
}

// Visits the coded pixels of each tile in the list, giving tiles at the right and bottom edges
// their smaller size. The width must be above 0 when there are tiles, since the number across is a
// divisor.
template <typename tVisit> void WalkTiles(cPointerArray& tiles, int32_t width, int32_t height, tVisit visit) {
    const int32_t across = TilesAcross(width);
    for (int32_t i = 0; i < tiles.Count(); ++i) {
        auto* data = static_cast<uint8_t*>(tiles[i]);
        // A null entry is an empty tile without coded bytes.
        if (data == nullptr) {
            continue;
        }
        const int32_t x = (i % across) * kTile;
        const int32_t y = (i / across) * kTile;
        // An entry beyond the image would come out with no pixels left for it.
        if (x >= width || y >= height) {
            continue;
        }
        WalkTile(data, std::min(kTile, width - x), std::min(kTile, height - y), visit);
    }
}

// Entry i is the colour scaled by i / 255, alpha included, so tinting a pixel costs one look-up
// instead of four multiplications.
void MakeTintTable(uint32_t color, uint32_t table[256]) {
    for (uint32_t i = 0; i < 256; ++i) {
        table[i] = ScaleWord(color, i);
    }
}

// Dark lines keep 50/255 of the tint, white parts take all of it.
void TintLuminance(cRGBAPixel& p, const uint32_t table[256]) {
    uint32_t l = 0;
    // A transparent pixel has no colour to recover, and dividing by its alpha must be avoided. It
    // keeps l = 0, and the last scaling by alpha 0 leaves it empty.
    if (p.a != 0) {
        const uint32_t r = Unpremultiply(p.r, p.a);
        const uint32_t g = Unpremultiply(p.g, p.a);
        const uint32_t b = Unpremultiply(p.b, p.a);
        l = (3 * g + 2 * r + b) / 6;
    }
    // The luminance 0 to 255 is mapped onto table entries 50 to 255; 128, for instance, gives 50 +
    // 102 = 152. The result is then scaled by the pixel's own alpha, because pixels are stored
    // premultiplied and the alpha has to stay as it was.
    const cRGBAPixel t = PixelOf(table[50 + (205 * l) / 255]);
    p = cRGBAPixel{uint8_t(Scale255(t.b, p.a)), uint8_t(Scale255(t.g, p.a)), uint8_t(Scale255(t.r, p.a)), p.a};
}

// The stencil colour setting "r g b a", each 0-255, as 0xAARRGGBB.
uint32_t ReadStencilColor() {
    const cWString text =
        nClipInfo::Hooks().GetConfigString(cWString(u"Main"), cWString(u"StencilColor"), cWString(u"255 0 0 128"));
    cWStringList words;
    text.SplitWords(words, true);
    // These defaults stand as a whole when the text has fewer than four words; a partly given
    // colour is not mixed with them. They give 0x80FF0000.
    int32_t v[4] = {255, 0, 0, 128};
    if (words.Count() >= 4) {
        for (int32_t i = 0; i < 4; ++i) {
            // Clamped so that a number outside the range cannot spill into the neighbouring
            // channel when the word is put together.
            v[i] = std::clamp(words[i].ToInt(), 0, 255);
        }
    }
    return uint32_t(v[3]) << 24 | uint32_t(v[0]) << 16 | uint32_t(v[1]) << 8 | uint32_t(v[2]);
}

// The list holds untyped pointers that AppendStep stored as cLayerBlending*, so they are cast back
// to just that type before the delete. The list is emptied afterwards, so a second call finds
// nothing to delete.
void DeleteSteps(cPointerArray& list) {
    for (int32_t i = 0; i < list.Count(); ++i) {
        delete static_cast<cLayerBlending*>(list[i]);
    }
    list = cPointerArray();
}

// The stored tile a cache step runs, or null when it runs nothing (no entry, empty, or larger than any coded tile).
const cDiskMapEntry* RunnableEntry(const cPointerArray& tiles, int32_t tile) {
    if (tile < 0 || tile >= tiles.Count()) {
        return nullptr;
    }
    const auto* entry = static_cast<const cDiskMapEntry*>(tiles[tile]);
    const int32_t size = cDiskMapEntry::Size(entry);
    return size > 0 && size <= kTileBytes ? entry : nullptr;
}

// The stored tiles of a run of cache steps over one row of tiles, read under one hold of the image store's lock.
// Read one by one, the workers queued on that lock far longer than the reads took. One per worker thread, kept
// between rows so that it is not allocated again for every row.
struct cRowTileReads {
    // A row's reads beyond this are split at a step boundary, so a worker never keeps more than about this much.
    static constexpr size_t kBudget = size_t(4) << 20;
    uint8_t* bytes = nullptr;
    size_t capacity = 0;
    std::vector<const cDiskMapEntry*> entries;
    // Where each read puts its bytes. While the reads are collected, an entry bound for the row
    // buffer holds an offset instead of an address, since the buffer is sized only when the total
    // is known.
    std::vector<void*> buffers;
    std::vector<int32_t> sizes;
    std::vector<uint8_t> ok;
    // Per read, where its bytes are kept (null: read into the row buffer, for this update only).
    std::vector<const uint8_t**> slots;
    // Per step and column of a run, the read that serves it (-1: kept already, or nothing to run).
    std::vector<int32_t> pick;

    ~cRowTileReads() { delete[] bytes; }
    // Grows the buffer and never shrinks it. The old contents are lost when it grows, so it has to
    // be called before any read goes in. On failure the buffer is null and the capacity 0, which
    // keeps the object usable for the next row.
    bool Reserve(size_t size) {
        if (size <= capacity) {
            return true;
        }
        delete[] bytes;
        bytes = new (std::nothrow) uint8_t[size];
        capacity = bytes != nullptr ? size : 0;
        return bytes != nullptr;
    }
};

thread_local cRowTileReads tRowTileReads;

// Offsets into the row buffer stay 16-byte aligned, as the stack buffer of a single read is.
size_t Aligned(size_t size) {
    // Rounds up to a multiple of 16: 17 becomes 32 and 16 stays 16.
    return (size + 15) & ~size_t(15);
}

} // namespace

// ---- Steps ------------------------------------------------------------------------------------------------------

void cLayerBlending::ApplyWindow(int32_t, cRGBABlock&, int32_t, int32_t, int32_t, int32_t, const cPixelWindow&) const {}

// The kernel is looked up once here instead of for each tile. The tiles are pointers to coded
// bytes in the stack's tile store; the step does not own them and must be gone before that store
// is cleared.
cLayerBlendingBasic::cLayerBlendingBasic(int32_t mode, int32_t opacity, const cPointerArray& tiles)
    : mMode(mode), mKernel(GetBlendingModeRunKernel(mode)), mOpacity(opacity), mTiles(tiles) {}

void cLayerBlendingBasic::ApplyWindow(int32_t tile, cRGBABlock& image, int32_t x, int32_t y, int32_t width,
                                      int32_t height, const cPixelWindow& window) const {
    // A null tile is an empty one: it draws nothing and leaves the output alone.
    if (tile < 0 || tile >= mTiles.Count() || mTiles[tile] == nullptr) {
        return;
    }
    RunTileWindow(mKernel, static_cast<const uint8_t*>(mTiles[tile]), image, x, y, width, height, window, mOpacity);
}

// Takes over the hold on the stored entries that came with the list; the destructor gives it back.
// Each entry gets a slot for kept bytes, null until ProcessItem has read that tile with success.
cLayerBlendingCache::cLayerBlendingCache(int32_t mode, int32_t opacity, const cPointerArray& entries)
    : mMode(mode), mKernel(GetBlendingModeRunKernel(mode)), mOpacity(opacity), mTiles(entries),
      mKept(size_t(std::max(entries.Count(), 0)), nullptr) {}

cLayerBlendingCache::~cLayerBlendingCache() {
    cImageList::ReleaseTileEntries(mTiles);
}

// Reads and runs a single tile through a buffer on the stack. ProcessItem normally reads a row's
// tiles together and turns to this only when it cannot get memory for its row buffer.
void cLayerBlendingCache::ApplyWindow(int32_t tile, cRGBABlock& image, int32_t x, int32_t y, int32_t width,
                                      int32_t height, const cPixelWindow& window) const {
    if (tile < 0 || tile >= mTiles.Count()) {
        return;
    }
    const auto* entry = static_cast<const cDiskMapEntry*>(mTiles[tile]);
    const int32_t size = cDiskMapEntry::Size(entry);
    // A stored tile is never larger than the worst case of the coder; anything else is not run.
    if (size <= 0 || size > kTileBytes) {
        return;
    }
    alignas(16) uint8_t buffer[kTileBytes];
    // A failed read leaves the output as the steps before made it.
    if (!cDiskMapEntry::Read(entry, buffer, size)) {
        return;
    }
    RunTileWindow(mKernel, buffer, image, x, y, width, height, window, mOpacity);
}

// The tables give the background pixel for a paper value: the background colours darkened by the
// value in the plain and checker modes, otherwise a grey of that value. They are filled here once,
// so a change of colour or mode needs a new step.
cLayerBlendingBackground::cLayerBlendingBackground(const cMultiProject* clip) : mClip(clip) {
    const uint32_t mode = BackgroundMode(clip);
    for (uint32_t i = 0; i < 256; ++i) {
        if (mode == cMultiProject::kBackgroundPlain || mode == cMultiProject::kBackgroundChecker) {
            mTableA[i] = ScaleOpaque(clip->mBackgroundColor1, i);
            mTableB[i] = ScaleOpaque(clip->mBackgroundColor2, i);
        } else {
            mTableA[i] = WordOf(cRGBAPixel{uint8_t(i), uint8_t(i), uint8_t(i), 255});
            mTableB[i] = mTableA[i];
        }
    }
}

// Tells whether one pass over a wide span gives the same pixels as one pass per tile. The paper
// counts for a rectangle only if it covers all of it. With a paper 128 wide and a span of three
// 64-pixel tiles the answer is false, because the first two tiles still use the paper and the
// third does not.
bool cLayerBlendingBackground::CoversSpan(int32_t x, int32_t y, int32_t width, int32_t height) const {
    if ((mClip->mBackgroundFlags & kBackgroundPaper) == 0 || nLayerBlending::Sources().IsLiveInputActive(mClip)) {
        return true;
    }
    const cMask8Block* paper = nLayerBlending::Sources().GetPaperImage(mClip);
    return paper == nullptr || (paper->mWidth >= x + width && paper->mHeight >= y + height);
}

// Gives the one word the whole background consists of, if there is one, so ProcessItem can merge
// the fill with the live image. The tests come in the same order as in ApplyWindow: live input,
// paper, then mode.
bool cLayerBlendingBackground::PlainWord(uint32_t* word) const {
    if (nLayerBlending::Sources().IsLiveInputActive(mClip)) {
        *word = 0;
        return true;
    }
    // Any paper rules out a single word, even one too small to cover each tile.
    if ((mClip->mBackgroundFlags & kBackgroundPaper) != 0 &&
        nLayerBlending::Sources().GetPaperImage(mClip) != nullptr) {
        return false;
    }
    const uint32_t mode = BackgroundMode(mClip);
    if (mode == cMultiProject::kBackgroundChecker) {
        return false;
    }
    *word = mode == cMultiProject::kBackgroundPlain ? mClip->mBackgroundColor1 : 0;
    return true;
}

// The rectangle decides whether the paper is used; the window says which pixels are written. Each
// branch overwrites the whole window, as the output still holds the previous composition and the
// later steps blend onto what is found there.
void cLayerBlendingBackground::ApplyWindow(int32_t, cRGBABlock& image, int32_t x, int32_t y, int32_t width,
                                           int32_t height, const cPixelWindow& window) const {
    const int32_t left = window.left;
    const int32_t right = window.right;
    if (nLayerBlending::Sources().IsLiveInputActive(mClip)) {
        FillRect(image, left, window.top, right - left, window.bottom - window.top, 0);
        return;
    }
    const uint32_t mode = BackgroundMode(mClip);
    const cMask8Block* paper =
        (mClip->mBackgroundFlags & kBackgroundPaper) != 0 ? nLayerBlending::Sources().GetPaperImage(mClip) : nullptr;
    // The paper is used when it covers the whole rectangle, whatever part of it is painted.
    if (paper != nullptr && paper->mWidth >= x + width && paper->mHeight >= y + height) {
        for (int32_t row = window.top; row < window.bottom; ++row) {
            cRGBAPixel* out = image.Row(row);
            const uint8_t* values = paper->Row(row);
            for (int32_t col = left; col < right; ++col) {
                // The checker has squares of 16 pixels: bit 4 of column xor row picks the colour.
                // Column 20 in row 3 gives the second colour, column 20 in row 20 the first. Image
                // coordinates are used, so squares meet across tiles and windows.
                const bool useB = mode == cMultiProject::kBackgroundChecker && ((col ^ row) & 16) != 0;
                out[col] = PixelOf((useB ? mTableB : mTableA)[values[col]]);
            }
        }
        return;
    }
    if (mode == cMultiProject::kBackgroundPlain) {
        FillRect(image, left, window.top, right - left, window.bottom - window.top, mClip->mBackgroundColor1);
    } else if (mode == cMultiProject::kBackgroundChecker) {
        const cRGBAPixel c1 = PixelOf(mClip->mBackgroundColor1);
        const cRGBAPixel c2 = PixelOf(mClip->mBackgroundColor2);
        for (int32_t row = window.top; row < window.bottom; ++row) {
            cRGBAPixel* out = image.Row(row);
            for (int32_t col = left; col < right; ++col) {
                out[col] = ((col ^ row) & 16) != 0 ? c2 : c1;
            }
        }
    } else {
        FillRect(image, left, window.top, right - left, window.bottom - window.top, 0);
    }
}

// Puts the background back behind pixels that layers in erase mode made transparent. Build adds
// this step only when such a layer is involved, and after the layers above the current one.
cLayerBlendingBackgroundBehind::cLayerBlendingBackgroundBehind(const cMultiProject* clip) : mClip(clip) {
    const uint32_t mode = BackgroundMode(clip);
    const bool colored = mode == cMultiProject::kBackgroundPlain || mode == cMultiProject::kBackgroundChecker;
    for (uint32_t a = 0; a < 256; ++a) {
        // The entry is what the background adds under a pixel of alpha a. For a white background
        // and alpha 128 it is 127 per channel, which brings a premultiplied 128 up to 255; at
        // alpha 0 it is the full colour. Other modes add nothing.
        mTableA[a] = colored ? ScaleWord(clip->mBackgroundColor1, 255 - a) : 0;
        mTableB[a] = colored ? ScaleWord(clip->mBackgroundColor2, 255 - a) : 0;
    }
}

void cLayerBlendingBackgroundBehind::ApplyWindow(int32_t, cRGBABlock& image, int32_t, int32_t, int32_t, int32_t,
                                                 const cPixelWindow& window) const {
    // With live input the background step leaves transparency on purpose of the same test, so
    // nothing is filled in here either.
    if (nLayerBlending::Sources().IsLiveInputActive(mClip)) {
        return;
    }
    const uint32_t mode = BackgroundMode(mClip);
    if (mode != cMultiProject::kBackgroundPlain && mode != cMultiProject::kBackgroundChecker) {
        return;
    }
    for (int32_t row = window.top; row < window.bottom; ++row) {
        cRGBAPixel* out = image.Row(row);
        for (int32_t col = window.left; col < window.right; ++col) {
            const uint8_t a = out[col].a;
            // An opaque pixel hides the background, and its table entry would be 0 anyway.
            if (a == 255) {
                continue;
            }
            const bool useB = mode == cMultiProject::kBackgroundChecker && ((col ^ row) & 16) != 0;
            // Premultiplied pixel plus background x (255 - a) / 255: no channel carries into the next.
            out[col] = PixelOf(WordOf(out[col]) + (useB ? mTableB : mTableA)[a]);
        }
    }
}

// Keeps two opaque colours for the checker of the mask and takes the strength from the top byte of
// the setting. The mask pointer is only a starting value: BeginCompose replaces it before each
// composition.
cLayerBlendingStencil::cLayerBlendingStencil(const cMultiProject* clip, const cMask8Block* mask, uint32_t stencilColor)
    : mClip(clip), mMask(mask) {
    const int32_t r = int32_t((stencilColor >> 16) & 0xff);
    const int32_t g = int32_t((stencilColor >> 8) & 0xff);
    const int32_t b = int32_t(stencilColor & 0xff);
    mColorA = 0xff000000u | (stencilColor & 0xffffff);
    // The lightness complement of the colour.
    const int32_t t = ((std::min({r, g, b}) + std::max({r, g, b})) & ~1) - 255;
    // Shifting the three channels by the same amount turns a dark colour light and keeps the
    // differences between channels. For 40, 20, 0 the sum of least and greatest is 40, t is -215,
    // and the result is 255, 235, 215. The clamp takes care of rounding at the ends.
    const auto channel = [t](int32_t c) { return uint32_t(std::clamp(c - t, 0, 255)); };
    mColorB = 0xff000000u | channel(r) << 16 | channel(g) << 8 | channel(b);
    mOpacity = int32_t(stencilColor >> 24);
}

void cLayerBlendingStencil::ApplyWindow(int32_t, cRGBABlock& image, int32_t x, int32_t y, int32_t width, int32_t height,
                                        const cPixelWindow& window) const {
    // A mask that does not cover the whole rectangle shows nothing in any part of it.
    if (mMask == nullptr || mMask->mWidth < x + width || mMask->mHeight < y + height) {
        return;
    }
    const cRGBAPixel a = PixelOf(mColorA);
    const cRGBAPixel b = PixelOf(mColorB);
    for (int32_t row = window.top; row < window.bottom; ++row) {
        cRGBAPixel* out = image.Row(row);
        const uint8_t* mask = mMask->Row(row);
        for (int32_t col = window.left; col < window.right; ++col) {
            const int32_t s = mask[col];
            // A mask value of 255 lets the picture through untouched; the strength below would be
            // 0.
            if (s == 255) {
                continue;
            }
            // The strength grows as the mask value falls: a mask of 0 with opacity 128 gives 127.
            // The greatest possible value is 254, so a pixel moves towards the stencil colour by
            // less than the full distance.
            const int32_t m = ((255 - s) * mOpacity) >> 8;
            const cRGBAPixel& c = ((col ^ row) & 16) != 0 ? a : b;
            cRGBAPixel& p = out[col];
            const auto move = [m](uint8_t value, uint8_t target) {
                // Moves the channel m / 256 of the way: from 0 to 255 with m = 127 gives 126. The
                // difference may be negative, so the sum is done in signed integers.
                return uint8_t(value + ((int32_t(target) - int32_t(value)) * m >> 8));
            };
            p = cRGBAPixel{move(p.b, c.b), move(p.g, c.g), move(p.r, c.r), move(p.a, c.a)};
        }
    }
}

// ---- Light table ------------------------------------------------------------------------------------------------

bool cLightTableState::IsActive() const {
    if (mActive == 0) {
        return false;
    }
    // A light table that is switched on but has no slot on at either side counts as inactive, so
    // Build adds no neighbours for it.
    for (int32_t i = 0; i < kSlotsPerSide; ++i) {
        if (mPrevSlotOn[i] != 0 || mNextSlotOn[i] != 0) {
            return true;
        }
    }
    return false;
}

// The slot's value and the overall density multiply to a factor: 50 and 100 give 0.5, 100 and 100
// give 1. Distances outside the slots give 0, which lets the caller walk further out than there
// are slots.
float cLightTableState::SlotOpacity(bool next, int32_t d) const {
    if (d < 1 || d > kSlotsPerSide) {
        return 0.0f;
    }
    const uint8_t on = next ? mNextSlotOn[d - 1] : mPrevSlotOn[d - 1];
    const int32_t value = next ? mNextSlotValue[d - 1] : mPrevSlotValue[d - 1];
    return on != 0 ? float(value) * float(mDensity) * 0.0001f : 0.0f;
}

uint32_t cLightTableState::SlotColor(bool next, int32_t d) const {
    // Only mode 2 has a colour for each slot; the others share one colour per side.
    const int32_t mode = next ? mModeNext : mModePrev;
    if (mode == 2) {
        // Slot d takes range colour d - 1, so every one of the ten colours is used and no two slots share one.
        const int32_t index = std::clamp(d, 1, kSlotsPerSide) - 1;
        return next ? mNextRange[index] : mPrevRange[index];
    }
    return next ? mNextColor : mPrevColor;
}

namespace nLayerBlending {
namespace {
cLayerBlendingSources gDefaultSources;
// Null stands for the default sources above. The installed object is not owned here.
cLayerBlendingSources* gSources = nullptr;
} // namespace
cLayerBlendingSources& Sources() {
    return gSources != nullptr ? *gSources : gDefaultSources;
}
// The caller keeps the object alive for as long as it is installed; passing null goes back to the
// defaults.
void InstallSources(cLayerBlendingSources* sources) {
    gSources = sources;
}
} // namespace nLayerBlending

// ---- Tints ------------------------------------------------------------------------------------------------------

void cLayerBlendingStack::TintImageFlat(cRGBABlock& image, uint32_t color) {
    uint32_t table[256];
    MakeTintTable(color, table);
    for (int32_t y = 0; y < image.Height(); ++y) {
        cRGBAPixel* row = image.Row(y);
        for (int32_t x = 0; x < image.Width(); ++x) {
            // The pixel's own colours are dropped and only its alpha is used, as the weight of the
            // tint.
            row[x] = PixelOf(table[row[x].a]);
        }
    }
}

void cLayerBlendingStack::TintImageLuminance(cRGBABlock& image, uint32_t color) {
    uint32_t table[256];
    MakeTintTable(color, table);
    for (int32_t y = 0; y < image.Height(); ++y) {
        cRGBAPixel* row = image.Row(y);
        for (int32_t x = 0; x < image.Width(); ++x) {
            TintLuminance(row[x], table);
        }
    }
}

// Changes the colours inside the coded runs without decoding them. Equal pixels stay equal, so the
// run lengths remain right. The bytes are changed in place, so the tiles must not be ones another
// step still draws untinted.
void cLayerBlendingStack::TintTilesFlat(cPointerArray& tiles, int32_t width, int32_t height, uint32_t color) {
    const cRGBAPixel c = PixelOf(color);
    WalkTiles(tiles, width, height, [&c](cRGBAPixel& p) {
        // Scaling by 255 changes nothing, so opaque pixels take the colour directly. Transparent
        // pixels are left alone, and the alpha is kept in either case.
        if (p.a == 255) {
            p = cRGBAPixel{c.b, c.g, c.r, 255};
        } else if (p.a != 0) {
            p = cRGBAPixel{uint8_t(Scale255(c.b, p.a)), uint8_t(Scale255(c.g, p.a)), uint8_t(Scale255(c.r, p.a)), p.a};
        }
    });
}

void cLayerBlendingStack::TintTilesLuminance(cPointerArray& tiles, int32_t width, int32_t height, uint32_t color) {
    uint32_t table[256];
    MakeTintTable(color, table);
    WalkTiles(tiles, width, height, [&table](cRGBAPixel& p) { TintLuminance(p, table); });
}

// ---- Stack ------------------------------------------------------------------------------------------------------

cLayerBlendingStack::cLayerBlendingStack(cMultiProject* clip) : mClip(clip), mStore(cTileRunStore::kDefaultChunkSize) {}

cLayerBlendingStack::~cLayerBlendingStack() {
    Clear();
}

// The steps go first, because they point into the tile store and into the kept rows that are freed
// after them. The list of stencils refers to the same steps and has to be emptied too, and the
// budget starts again from 0.
void cLayerBlendingStack::Clear() {
    DeleteSteps(mUpper);
    DeleteSteps(mLower);
    mStore.Clear();
    mLowerCache.clear();
    mUpperCache.clear();
    mStencils.clear();
    mKeptRows.clear();
    mKeptBytes.store(0, std::memory_order_relaxed);
}

// Fills the lists of kinds that run parallel to the two step lists, and collects the stencil steps
// whose mask is renewed for each composition. It has to run after the last step has been appended,
// or the kinds would not match the lists.
void cLayerBlendingStack::NoteStepKinds() {
    const auto note = [this](const cPointerArray& list, std::vector<uint8_t>& kinds) {
        kinds.assign(size_t(list.Count()), kStepOther);
        for (int32_t i = 0; i < list.Count(); ++i) {
            auto* step = static_cast<cLayerBlending*>(list[i]);
            kinds[size_t(i)] = dynamic_cast<const cLayerBlendingCache*>(step) != nullptr        ? kStepCache
                               : dynamic_cast<const cLayerBlendingBackground*>(step) != nullptr ? kStepBackground
                                                                                                : kStepOther;
            if (auto* stencil = dynamic_cast<cLayerBlendingStencil*>(step)) {
                mStencils.push_back(stencil);
            }
        }
    };
    mStencils.clear();
    note(mLower, mLowerCache);
    note(mUpper, mUpperCache);
}

// Hands out bytes for a tile of the given row that stay valid until Clear, or null when the budget
// or memory is used up. No lock is taken for the row's own chunks, since one thread at a time
// composes a row; only the budget is shared between rows, hence the atomic counter.
uint8_t* cLayerBlendingStack::KeepBytes(int32_t row, int32_t size) {
    if (row < 0 || size_t(row) >= mKeptRows.size() || size <= 0) {
        return nullptr;
    }
    cKeptRow& kept = mKeptRows[size_t(row)];
    const size_t bytes = Aligned(size_t(size));
    // What is left of the current chunk is not used when the tile does not fit. Three tiles of
    // 20000 bytes go into a chunk of 65536, and the fourth starts a new one.
    if (kept.used + bytes > kept.capacity) {
        // Chunks of 64 KiB (a few tiles each) counted against the stack's budget as they are made.
        const size_t chunk = std::max<size_t>(size_t(64) << 10, bytes);
        // The chunk is counted first and taken back if it is too much, so two threads cannot both
        // pass the test on the same remaining budget.
        if (mKeptBytes.fetch_add(int64_t(chunk), std::memory_order_relaxed) + int64_t(chunk) > kKeptTileBudget) {
            mKeptBytes.fetch_sub(int64_t(chunk), std::memory_order_relaxed);
            return nullptr;
        }
        std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[chunk]);
        if (block == nullptr) {
            mKeptBytes.fetch_sub(int64_t(chunk), std::memory_order_relaxed);
            return nullptr;
        }
        kept.chunks.push_back(std::move(block));
        kept.used = 0;
        kept.capacity = chunk;
    }
    // Older chunks stay in the list, as kept tiles still point into them; new bytes come from the
    // last one.
    uint8_t* at = kept.chunks.back().get() + kept.used;
    kept.used += bytes;
    return at;
}

namespace {

// The step of one layer image at clip frame f, or null when the layer shows nothing there or its tiles cannot be
// had.
cLayerBlending* MakeLayerStep(const cMultiProject* clip, const cLayer* layer, int32_t frame, int32_t opacity,
                              cTileRunStore& store, cRGBABlock* scratch) {
    // The clip's frame is first translated into a frame of the layer. If that fails, the layer
    // shows nothing there and gets no step.
    int32_t resolved = 0;
    bool reversed = false;
    if (!cLayer::ResolveFrame(clip, layer, frame, &resolved, &reversed)) {
        return nullptr;
    }
    cPointerArray tiles;
    // The cheaper way at build time: only references are taken, and the bytes are read when a row
    // is composed.
    if (gLayerBlendingCache != 0 && layer->GetImageTileEntries(resolved, tiles)) {
        auto* step = new (std::nothrow) cLayerBlendingCache(layer->mBlendingMode, opacity, tiles);
        if (step == nullptr) {
            // Without a step there is no destructor to release the entries, so it is done here.
            cImageList::ReleaseTileEntries(tiles);
        }
        return step;
    }
    // Whatever entries the attempt above left in the list are released before the list is used
    // again, because from here on it holds pointers to coded bytes instead of stored entries.
    cImageList::ReleaseTileEntries(tiles);
    tiles = cPointerArray();
    if (!layer->GetImageTileData(resolved, store, tiles, scratch)) {
        return nullptr;
    }
    return new (std::nothrow) cLayerBlendingBasic(layer->mBlendingMode, opacity, tiles);
}

// A step that could not be made is left out and the composition goes on without it. The parameter
// type also matters: it makes the stored pointer a cLayerBlending*, the type the list's readers
// cast back to.
void AppendStep(cPointerArray& list, cLayerBlending* step) {
    if (step != nullptr) {
        list.Append(step);
    }
}

} // namespace

// Lists the steps from the bottom up. The lower list takes the background, then the layers below
// the current one; the upper list takes the layers above it, the background behind erased parts,
// the stencil and the light table's peg bars. The current layer itself gets no step unless it is a
// scribbles layer, since its pixels come as the live image with each composition. The scratch
// image is working space for fetching tiles.
void cLayerBlendingStack::Build(int32_t frame, cRGBABlock* scratch) {
    Clear();
    cLightTableState lightTable;
    nLayerBlending::Sources().GetLightTableSettings(lightTable);
    const bool lightTableActive = lightTable.IsActive();
    const bool front = lightTable.mBlendMode != 0;

    AppendStep(mLower, new (std::nothrow) cLayerBlendingBackground(mClip));

    const bool allLayers = mClip->mAllLayersDisplay != 0;
    // Layers other than the current one are shown in the all-layers display, or dimmed when the
    // attenuation is active and above 0.
    const bool others = allLayers || (mClip->mAttenuationActive != 0 && mClip->mAttenuation > 0.0);
    cLayer* current = mClip->mCurrentLayer;
    bool erase = current != nullptr && current->mBlendingMode == kBlendErase;
    cPointerArray tiles;
    const auto lightTableOn = [&](const cLayer* layer) {
        return layer->mType == cLayer::kTypeSequence && (layer->mFlags & cLayer::kFlagLightTable) != 0 &&
               lightTableActive;
    };
    const auto addLayer = [&](cLayer* layer, cPointerArray& target) {
        // Tested first, so a hidden layer adds no step and does not count as an erasing one
        // either.
        if ((layer->mFlags & cLayer::kFlagHidden) != 0) {
            return;
        }
        erase = erase || layer->mBlendingMode == kBlendErase;
        if (lightTableOn(layer) && front) {
            AddLightTableEntries(layer, frame, scratch, tiles, target, false);
        }
        // Outside the all-layers display the density is dimmed: 255 with an attenuation of 0.5
        // gives 127.
        const int32_t opacity = allLayers ? layer->mDensity : int32_t(layer->mDensity * mClip->mAttenuation);
        AppendStep(target, MakeLayerStep(mClip, layer, frame, opacity, mStore, scratch));
        if (lightTableOn(layer) && !front) {
            AddLightTableEntries(layer, frame, scratch, tiles, target, false);
        }
    };

    if (others) {
        // From the bottom layer upwards, stopping at the current one. Without a current layer, the
        // whole clip goes into the lower list.
        for (cLayer* layer = mClip->LastLayer(); layer != nullptr && layer != current;
             layer = static_cast<cLayer*>(layer->previous)) {
            addLayer(layer, mLower);
        }
    }
    if (current != nullptr) {
        if (lightTableOn(current)) {
            AddLightTableEntries(current, frame, scratch, tiles, front ? mUpper : mLower, false);
        }
        // BeginCompose does not blend the live image for a scribbles layer, so its stored image is
        // put in here as a step. The overlay at the end of ProcessItem can then draw the live one.
        if (current->mType == cLayer::kTypeScribbles && (current->mFlags & cLayer::kFlagHidden) == 0) {
            AppendStep(mLower, MakeLayerStep(mClip, current, frame, current->mDensity, mStore, scratch));
        }
        if (others) {
            for (cLayer* layer = static_cast<cLayer*>(current->previous); layer != nullptr;
                 layer = static_cast<cLayer*>(layer->previous)) {
                addLayer(layer, mUpper);
            }
        }
    }
    // After the layers, because it fills whatever they left transparent.
    if (erase) {
        AppendStep(mUpper, new (std::nothrow) cLayerBlendingBackgroundBehind(mClip));
    }
    if ((mClip->mBackgroundFlags & kBackgroundStencil) != 0 && GetStencilMask() != nullptr) {
        AppendStep(mUpper, new (std::nothrow) cLayerBlendingStencil(mClip, GetStencilMask(), ReadStencilColor()));
    }
    // The peg pass comes last and so lies above the stencil.
    if (current != nullptr && lightTableOn(current)) {
        AddLightTableEntries(current, frame, scratch, tiles, mUpper, true);
    }
    NoteStepKinds();
    // One entry per row of tiles, made before any composition: the worker threads index into this
    // vector without a lock, so it must not grow while they run.
    mKeptRows.resize(size_t(std::max((mClip->mHeight + kTile - 1) / kTile, 0)));
}

namespace {

// The first frame of the exposure after the one holding the frame, or false past the layer.
bool NextExposureStart(const cLayer* layer, int32_t frame, int32_t& found) {
    for (int32_t g = frame + 1; g <= layer->mLastFrame; ++g) {
        // IsExposure is true for a frame that goes on holding the image before it, so the first
        // frame without it starts a new image.
        if (!layer->IsExposure(g)) {
            found = g;
            return true;
        }
    }
    return false;
}

bool PreviousExposureStart(const cLayer* layer, int32_t frame, int32_t& found) {
    // Goes to the start of the image held at the frame, one frame back, and to the start of the
    // image held there. With images starting at 1, 4 and 8, frame 6 leads to 4, then 3, then 1.
    const int32_t start = layer->GetInstanceStart(frame);
    if (start - 1 < layer->mFirstFrame) {
        return false;
    }
    found = layer->GetInstanceStart(start - 1);
    return found >= layer->mFirstFrame;
}

bool StepSide(const cMultiProject* clip, const cLayer* layer, const cLightTableState& state, bool next, int32_t from,
              int32_t& g) {
    return StepLightTableNeighbour(clip, layer, state.mInterval, state.mImageMarkColor, next, from, g);
}

} // namespace

// Finds the next light table frame on one side: by held image, by clip mark, by image mark of the
// given colour, or simply the adjacent frame. False means there is nothing further on that side.
bool StepLightTableNeighbour(const cMultiProject* clip, const cLayer* layer, int32_t interval, uint32_t imageMark,
                             bool next, int32_t from, int32_t& found) {
    switch (interval) {
    case 0:
        return next ? NextExposureStart(layer, from, found) : PreviousExposureStart(layer, from, found);
    case 2:
        return next ? clip->GetNextMark(from, found) : clip->GetPreviousMark(from, found);
    case 3:
        return next ? clip->FindNextImageMark(from, found, imageMark) : clip->FindPreviousImageMark(from, found, imageMark);
    default:
        // This kind always succeeds and may run past the layer; the caller finds out by resolving
        // the frame.
        found = next ? from + 1 : from - 1;
        return true;
    }
}

// Adds a step for each neighbour in use, working outwards from the frame on both sides at once.
// The normal pass adds the neighbouring drawings, tinted by side. The peg pass adds drawings of
// the peg bar instead, and only if some slot has an out-of-peg transform.
void cLayerBlendingStack::AddLightTableEntries(cLayer* layer, int32_t frame, cRGBABlock* scratch, cPointerArray& tiles,
                                               cPointerArray& target, bool pegPass) {
    if (layer == nullptr || scratch == nullptr || !scratch->HasPixels()) {
        return;
    }
    cLightTableState state;
    nLayerBlending::Sources().GetLightTableSettings(state);
    double transforms[2][kOutOfPegSlots + 1][4] = {};
    bool present[2][kOutOfPegSlots + 1] = {};
    bool any = false;
    // Negative distances ask for the previous side and positive ones for the next. Index 0 of the
    // arrays is not used, so a slot's distance is its index.
    for (int32_t d = 1; d <= kOutOfPegSlots; ++d) {
        present[0][d] = nLayerBlending::Sources().GetLightTableOutOfPegTransform(-d, transforms[0][d]);
        present[1][d] = nLayerBlending::Sources().GetLightTableOutOfPegTransform(d, transforms[1][d]);
        any = any || present[0][d] || present[1][d];
    }
    if (pegPass && !any) {
        return;
    }
    const int32_t width = scratch->Width();
    const int32_t height = scratch->Height();
    // First the bar in its normal place, without a transform, for the moved ones to be compared
    // with.
    if (pegPass) {
        scratch->Clear();
        nLayerBlending::Sources().DrawLightTablePegsBar(*scratch);
        tiles = cPointerArray();
        if (EncodeTiles(*scratch, mStore, tiles)) {
            AppendStep(target, new (std::nothrow) cLayerBlendingBasic(kBlendColor, layer->mDensity, tiles));
        }
    }
    int32_t g[2] = {0, 0};
    bool has[2] = {StepSide(mClip, layer, state, false, frame, g[0]), StepSide(mClip, layer, state, true, frame, g[1])};
    cRGBABlock* work = nullptr;
    bool stop = false;
    for (int32_t d = 1; d <= kOutOfPegSlots && !stop; ++d) {
        for (int32_t side = 0; side < 2 && !stop; ++side) {
            if (!has[side]) {
                continue;
            }
            const bool next = side == 1;
            const float slotOpacity = state.SlotOpacity(next, d);
            int32_t resolved = 0;
            bool reversed = false;
            // Slots without opacity, frames that resolve to nothing and the displayed frame itself
            // add no step. The walk still moves on past them, so slot d remains the d-th
            // neighbour.
            const bool usable = slotOpacity != 0.0f &&
                                cLayer::ResolveFrame(mClip, layer, g[side], &resolved, &reversed) && resolved != frame;
            if (usable) {
                const int32_t mode = next ? state.mModeNext : state.mModePrev;
                const uint32_t color = state.SlotColor(next, d);
                bool made = false;
                tiles = cPointerArray();
                // A moved neighbour has to be handled as pixels: fetched into the scratch image,
                // tinted, drawn through the transform into a second image and coded again. The
                // tint comes before the transform, on the untouched drawing.
                if (present[side][d]) {
                    if (pegPass) {
                        scratch->Clear();
                        nLayerBlending::Sources().DrawLightTablePegsBar(*scratch);
                    } else {
                        layer->GetImage(*scratch, resolved);
                    }
                    if (mode == 1 || mode == 2) {
                        TintImageFlat(*scratch, color);
                    } else if (mode == 3) {
                        TintImageLuminance(*scratch, color);
                    }
                    // Made when the first transform needs it and used again for later slots, hence
                    // the clearing before each drawing.
                    if (work == nullptr) {
                        work = new (std::nothrow) cRGBABlock(width, height);
                    }
                    if (work == nullptr || !work->HasPixels()) {
                        // The break leaves only the loop over the sides; the flag also ends the
                        // loop over the distances. The steps added so far stay.
                        stop = true;
                        break;
                    }
                    work->Clear();
                    nTools::Hooks().DrawThroughViewTransform(*work, *scratch, mClip, transforms[side][d], kBlendColor,
                                                             255);
                    made = EncodeTiles(*work, mStore, tiles);
                } else if (!pegPass && layer->GetImageTileData(resolved, mStore, tiles, scratch)) {
                    // Without a transform the coded tiles are tinted directly, and no pixels need
                    // to be drawn and coded again.
                    if (mode == 1 || mode == 2) {
                        TintTilesFlat(tiles, width, height, color);
                    } else if (mode == 3) {
                        TintTilesLuminance(tiles, width, height, color);
                    }
                    made = true;
                }
                if (made) {
                    // The layer's density times the slot's factor: 200 with 0.5 gives 100.
                    const int32_t opacity = int32_t(float(layer->mDensity) * slotOpacity);
                    AppendStep(target, new (std::nothrow) cLayerBlendingBasic(layer->mBlendingMode, opacity, tiles));
                }
            }
            // The start is passed by value, so the same variable can take the result. Once a side
            // has run out it is not asked again.
            has[side] = StepSide(mClip, layer, state, next, g[side], g[side]);
        }
    }
    delete work;
}

void cLayerBlendingStack::ComposeRegion(cRGBABlock* output, const cRGBABlock* currentImage, int32_t x, int32_t y,
                                        int32_t width, int32_t height) {
    // Without the window flag the area is widened to whole tiles.
    Compose(output, currentImage, x, y, width, height, false);
}

void cLayerBlendingStack::ComposeWindow(cRGBABlock* output, const cRGBABlock* currentImage, int32_t x, int32_t y,
                                        int32_t width, int32_t height) {
    Compose(output, currentImage, x, y, width, height, true);
}

// Composes several pixel rectangles with one preparation, on the calling thread. Overlapping
// rectangles do no harm to the result, because each one starts again from the background instead
// of blending onto the pixels of the one before.
void cLayerBlendingStack::ComposeWindows(cRGBABlock* output, const cRGBABlock* currentImage,
                                         const cPixelWindow* windows, int32_t count) {
    if (count <= 0 || !BeginCompose(output, currentImage)) {
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        const cPixelWindow& w = windows[i];
        if (SetArea(w.left, w.top, w.right - w.left, w.bottom - w.top, true)) {
            for (int32_t row = mFirstRow; row < mFirstRow + mRows; ++row) {
                ProcessItem(row);
            }
        }
    }
    // Both images belong to the caller, so no pointer to them is kept after the call.
    mOutput = nullptr;
    mCurrentImage = nullptr;
}

void cLayerBlendingStack::Compose(cRGBABlock* output, const cRGBABlock* currentImage, int32_t x, int32_t y,
                                  int32_t width, int32_t height, bool window) {
    if (!BeginCompose(output, currentImage)) {
        return;
    }
    if (SetArea(x, y, width, height, window)) {
        Run();
    }
    mOutput = nullptr;
    mCurrentImage = nullptr;
}

// Turns a rectangle into a range of tiles and the pixel window inside it, or returns false when
// nothing of it lies in the clip. With 64-pixel tiles, x = 70 and width = 10 select column 1; the
// window is 70 to 80 when a window was asked for, else 64 to 128.
bool cLayerBlendingStack::SetArea(int32_t x, int32_t y, int32_t width, int32_t height, bool window) {
    if (width <= 0 || height <= 0) {
        return false;
    }
    // Clipped to the clip, so a rectangle from outside never reaches past the images.
    const int32_t x0 = std::max(x, 0);
    const int32_t y0 = std::max(y, 0);
    // Added in 64 bits, so a very large width cannot overflow before it is cut to the clip.
    const int32_t x1 = int32_t(std::min<int64_t>(int64_t(x) + width, mClip->mWidth));
    const int32_t y1 = int32_t(std::min<int64_t>(int64_t(y) + height, mClip->mHeight));
    if (x1 <= x0 || y1 <= y0) {
        return false;
    }
    mFirstColumn = x0 / kTile;
    mColumns = (x1 - 1) / kTile - mFirstColumn + 1;
    mFirstRow = y0 / kTile;
    mRows = (y1 - 1) / kTile - mFirstRow + 1;
    mWindow = window ? cPixelWindow{x0, y0, x1, y1}
                     : cPixelWindow{mFirstColumn * kTile, mFirstRow * kTile,
                                    std::min(mClip->mWidth, (mFirstColumn + mColumns) * kTile),
                                    std::min(mClip->mHeight, (mFirstRow + mRows) * kTile)};
    return true;
}

// Fixes what the rows share during one composition. It has to succeed before SetArea and
// ProcessItem, and it runs on the calling thread before any worker reads these members.
bool cLayerBlendingStack::BeginCompose(cRGBABlock* output, const cRGBABlock* currentImage) {
    // The output must have exactly the clip's size, since the tile indices come from the clip's
    // width and the pixel positions from the output's.
    if (output == nullptr || !output->HasPixels() || output->Width() != mClip->mWidth ||
        output->Height() != mClip->mHeight) {
        return false;
    }
    mOutput = output;
    // A live image that is empty or of another size is treated as none, and the steps are composed
    // without it.
    mCurrentImage = currentImage != nullptr && currentImage->HasPixels() && currentImage->Width() == output->Width() &&
                            currentImage->Height() == output->Height()
                        ? currentImage
                        : nullptr;
    const cLayer* current = mClip->mCurrentLayer;
    const bool allLayers = mClip->mAllLayersDisplay != 0;
    // Scribbles have their own overlay. A hidden current layer is left out only in the all-layers
    // display; otherwise the layer being worked on is shown even when hidden.
    mCurrentKernel = current != nullptr && current->mType != cLayer::kTypeScribbles &&
                     !(allLayers && (current->mFlags & cLayer::kFlagHidden) != 0);
    // The layer's blending mode counts only in the all-layers display; alone or over dimmed
    // layers, the image is blended in colour mode.
    mCurrentMode = allLayers && current != nullptr ? current->mBlendingMode : kBlendColor;
    mCurrentOpacity = current != nullptr ? current->mDensity : 255;
    // The stencil masks are remade at the clip's size without a rebuild; the display reads the one of the moment.
    for (cLayerBlendingStencil* stencil : mStencils) {
        stencil->mMask = GetStencilMask();
    }
    // The overlay needs the all-layers display and neither of the two flags that hide it.
    mScribblesOverlay = current != nullptr && current->mType == cLayer::kTypeScribbles && allLayers &&
                        (current->mFlags & (cLayer::kFlagHidden | cLayer::kFlagScribblesHidden)) == 0;
    return true;
}

void cLayerBlendingStack::Run() {
    // A region of a few tiles (what a brush flush recomposes) takes about a microsecond a tile on one core, less than
    // waking the worker pool and waiting for it costs: it is composed on the calling thread.
    if (int64_t(mRows) * mColumns <= kCallingThreadTiles) {
        for (int32_t row = mFirstRow; row < mFirstRow + mRows; ++row) {
            ProcessItem(row);
        }
        return;
    }
    RunParallel(mFirstRow, mFirstRow + mRows - 1);
}

// Composes one row of tiles: the lower list, the live image, the upper list, then the scribbles
// overlay. It may run for different rows at the same time, so it writes only its own rows of the
// output, the kept bytes of its row and the slots of its own tiles, and otherwise just reads the
// shared state.
void cLayerBlendingStack::ProcessItem(int32_t row) {
    cRGBABlock& output = *mOutput;
    const int32_t outWidth = output.Width();
    const int32_t y = row * kTile;
    // The last row of tiles can be lower than a full tile.
    const int32_t rows = std::min(output.Height(), y + kTile) - y;
    const int32_t across = TilesAcross(mClip->mWidth);
    const int32_t lastColumn = mFirstColumn + mColumns;
    // The composed pixels of this row of tiles, and of one tile of it.
    const cPixelWindow rowWindow{mWindow.left, std::max(y, mWindow.top), mWindow.right,
                                 std::min(y + rows, mWindow.bottom)};
    const auto tileWindow = [&](int32_t c) {
        return cPixelWindow{std::max(c * kTile, rowWindow.left), rowWindow.top,
                            std::min(c * kTile + kTile, rowWindow.right), rowWindow.bottom};
    };
    const auto applyStep = [&](const cLayerBlending* step, uint8_t kind) {
        // The background is a function of the pixel's place alone, so the row's tiles take it in one pass (where
        // the paper image, if any, covers them all, as each tile's own pass checks).
        if (kind == kStepBackground) {
            const auto* background = static_cast<const cLayerBlendingBackground*>(step);
            const int32_t x0 = mFirstColumn * kTile;
            const int32_t count = std::min(mColumns * kTile, outWidth - x0);
            if (background->CoversSpan(x0, y, count, rows)) {
                background->ApplyWindow(mFirstColumn + row * across, output, x0, y, count, rows, rowWindow);
                return;
            }
        }
        for (int32_t c = mFirstColumn; c < lastColumn; ++c) {
            const int32_t x = c * kTile;
            step->ApplyWindow(c + row * across, output, x, y, std::min(outWidth, x + kTile) - x, rows, tileWindow(c));
        }
    };
    // Steps in order, each over the row's columns. A run of steps holding cache steps first reads all the stored
    // tiles of this row it does not keep yet, at once, then runs them as their Apply would. What is read goes into
    // the row's kept bytes while the budget lasts (later updates run it from there without a read), else into the
    // worker's row buffer.
    const auto applyList = [&](const cPointerArray& list, const std::vector<uint8_t>& kinds) {
        cRowTileReads& reads = tRowTileReads;
        const auto kindOf = [&](int32_t i) { return size_t(i) < kinds.size() ? kinds[size_t(i)] : kStepOther; };
        const auto isCache = [&](int32_t i) { return kindOf(i) == kStepCache; };
        int32_t i = 0;
        while (i < list.Count()) {
            if (!isCache(i)) {
                applyStep(static_cast<const cLayerBlending*>(list[i]), kindOf(i));
                ++i;
                continue;
            }
            reads.entries.clear();
            reads.sizes.clear();
            reads.buffers.clear();
            reads.slots.clear();
            reads.pick.clear();
            // Bytes going to the row buffer (offsets into it for now).
            size_t total = 0;
            int32_t end = i;
            // Collects the reads for as many cache steps as the budget permits. Steps of another
            // kind do not end the run; they are passed over here and applied in their place by the
            // loop further down.
            for (; end < list.Count(); ++end) {
                if (!isCache(end)) {
                    continue;
                }
                // The first step is taken whatever its size, so each round gets at least one step
                // further. Only bytes for the row buffer count, not those that are kept.
                if (end > i && total >= cRowTileReads::kBudget) {
                    break;
                }
                auto* cache = static_cast<cLayerBlendingCache*>(static_cast<cLayerBlending*>(list[end]));
                for (int32_t c = mFirstColumn; c < lastColumn; ++c) {
                    const int32_t tile = c + row * across;
                    // A kept tile is run from its bytes without a look at the store's entry.
                    const bool kept =
                        tile >= 0 && size_t(tile) < cache->mKept.size() && cache->mKept[size_t(tile)] != nullptr;
                    const cDiskMapEntry* entry = kept ? nullptr : RunnableEntry(cache->mTiles, tile);
                    if (entry == nullptr) {
                        // One number per cache step and column, even when nothing is read, because
                        // the second loop goes through this list in the same order.
                        reads.pick.push_back(-1);
                        continue;
                    }
                    const int32_t size = cDiskMapEntry::Size(entry);
                    uint8_t* keep = KeepBytes(row, size);
                    reads.pick.push_back(int32_t(reads.entries.size()));
                    reads.entries.push_back(entry);
                    reads.sizes.push_back(size);
                    // The slot itself stays null until the read has succeeded, so a failed tile is
                    // not taken for a kept one.
                    reads.slots.push_back(keep != nullptr ? &cache->mKept[size_t(tile)] : nullptr);
                    if (keep != nullptr) {
                        reads.buffers.push_back(keep);
                    } else {
                        // An offset for now; it becomes an address once the buffer has its final
                        // size.
                        reads.buffers.push_back(reinterpret_cast<void*>(total));
                        total += Aligned(size_t(size));
                    }
                }
            }
            const size_t count = reads.entries.size();
            if (total > 0 && !reads.Reserve(total)) {
                // No memory for the row buffer: the reads that needed it run through each step's own Apply.
                for (size_t k = 0; k < count; ++k) {
                    if (reads.slots[k] == nullptr) {
                        // No entry and no slot together mark a tile that was left out for want of
                        // memory, as opposed to one whose read failed.
                        reads.entries[k] = nullptr;
                    }
                }
            }
            for (size_t k = 0; k < count; ++k) {
                if (reads.slots[k] == nullptr) {
                    reads.buffers[k] = reads.entries[k] != nullptr
                                           ? reads.bytes + reinterpret_cast<size_t>(reads.buffers[k])
                                           : nullptr;
                }
            }
            reads.ok.assign(count, 0);
            // Null entries read as not ok and run nothing, as in Apply.
            cDiskMapEntry::ReadMany(reads.entries.data(), reads.buffers.data(), reads.sizes.data(), int32_t(count),
                                    reads.ok.data());
            for (size_t k = 0; k < count; ++k) {
                // Only now does the kept pointer become visible to later compositions. A tile that
                // failed stays unset and is read again next time.
                if (reads.ok[k] != 0 && reads.slots[k] != nullptr) {
                    *reads.slots[k] = static_cast<const uint8_t*>(reads.buffers[k]);
                }
            }
            // Walks through pick in step with the loops below, which visit cache steps and columns
            // in the order in which it was filled.
            size_t p = 0;
            for (; i < end; ++i) {
                const auto* step = static_cast<const cLayerBlending*>(list[i]);
                if (!isCache(i)) {
                    applyStep(step, kindOf(i));
                    continue;
                }
                const auto* cache = static_cast<const cLayerBlendingCache*>(step);
                for (int32_t c = mFirstColumn; c < lastColumn; ++c, ++p) {
                    const int32_t tile = c + row * across;
                    const int32_t k = reads.pick[p];
                    const uint8_t* data = nullptr;
                    // Either the tile was kept by an earlier composition or there is nothing to
                    // draw; the slot tells which.
                    if (k < 0) {
                        data = size_t(tile) < cache->mKept.size() ? cache->mKept[size_t(tile)] : nullptr;
                    } else if (reads.ok[size_t(k)] != 0) {
                        data = static_cast<const uint8_t*>(reads.buffers[size_t(k)]);
                    } else if (reads.entries[size_t(k)] == nullptr && reads.slots[size_t(k)] == nullptr) {
                        // Left out of the row buffer for want of memory.
                        step->ApplyWindow(tile, output, c * kTile, y, std::min(outWidth, c * kTile + kTile) - c * kTile,
                                          rows, tileWindow(c));
                        continue;
                    }
                    // Covers empty tiles and failed reads alike: the step leaves this tile of the
                    // output as it is.
                    if (data == nullptr) {
                        continue;
                    }
                    const int32_t x = c * kTile;
                    RunTileWindow(cache->mKernel, data, output, x, y, std::min(outWidth, x + kTile) - x, rows,
                                  tileWindow(c), cache->mOpacity);
                }
            }
        }
    };
    // The live image and the scribbles overlay are functions of the pixel alone: they take the window.
    const int32_t x0 = rowWindow.left;
    const int32_t count = rowWindow.right - x0;
    const int32_t top = rowWindow.top;
    const int32_t height = rowWindow.bottom - top;
    const tBlendSpanKernel kernel =
        mCurrentKernel && mCurrentImage != nullptr ? GetBlendingModeSpanKernel(mCurrentMode) : nullptr;
    // Under the live image in the colour mode, with nothing below it but a background of one word, the two passes
    // (the fill, then the live image's painted runs over it) are one: each row is written once, the same bytes.
    uint32_t plainWord = 0;
    // The shortcut holds only if the lower list is the background step alone and the image is
    // blended in colour mode. PlainWord comes last, after the tests that prove the cast is right.
    const bool oneWordBelow =
        kernel == BlendSpanColor && mLower.Count() == 1 && mLowerCache.size() == 1 &&
        mLowerCache[0] == kStepBackground &&
        static_cast<const cLayerBlendingBackground*>(static_cast<const cLayerBlending*>(mLower[0]))
            ->PlainWord(&plainWord);
    if (oneWordBelow) {
        BlendRowsColorOverWord(mCurrentImage->Row(top) + x0, mCurrentImage->Width(), output.Row(top) + x0,
                               output.Width(), count, height, mCurrentOpacity, plainWord);
    } else {
        applyList(mLower, mLowerCache);
    }
    // The shortcut has already blended the live image, and a second pass would apply it twice.
    if (kernel != nullptr && !oneWordBelow) {
        // The live image is mostly empty around what is being painted: where the mode leaves the output alone under
        // an empty pixel, only its painted runs go through the kernel (the same bytes, without reading the rest of
        // the output).
        const bool skipEmpty = BlendingModeKeepsUnderEmptySource(mCurrentMode);
        if (skipEmpty) {
            BlendRowsPaintedRuns(kernel, mCurrentImage->Row(top) + x0, mCurrentImage->Width(), output.Row(top) + x0,
                                 output.Width(), count, height, mCurrentOpacity);
        } else {
            // Here the mode also changes the output under empty pixels, so full rows go through
            // the kernel.
            for (int32_t i = 0; i < height; ++i) {
                kernel(mCurrentImage->Row(top + i) + x0, output.Row(top + i) + x0, count, mCurrentOpacity);
            }
        }
    }
    applyList(mUpper, mUpperCache);
    if (mScribblesOverlay && mCurrentImage != nullptr) {
        // The two settings are fractions of full brightness: 0.2 takes 51 off each channel.
        const int32_t reduce1 = int32_t(255 * mClip->mCheckboardValue1);
        const int32_t reduce2 = int32_t(255 * mClip->mCheckboardValue2);
        for (int32_t i = 0; i < height; ++i) {
            const int32_t py = top + i;
            const cRGBAPixel* source = mCurrentImage->Row(py);
            cRGBAPixel* out = output.Row(py);
            for (int32_t px = x0; px < x0 + count; ++px) {
                const cRGBAPixel p = source[px];
                if (p.a == 0) {
                    continue;
                }
                // Squares of five pixels take turns between the two amounts, counted from the
                // image's corner so that they line up from row to row of tiles.
                const int32_t reduce = (((py / 5) ^ (px / 5)) & 1) != 0 ? reduce2 : reduce1;
                const auto channel = [&](uint8_t c) {
                    // The reduction applies to the colour without its alpha, so the value is
                    // unpremultiplied, lowered, held within 0 to 255 and premultiplied again. An
                    // opaque 200 with a reduction of 51 becomes 149.
                    const int32_t v = std::clamp(int32_t(Unpremultiply(c, p.a)) - reduce, 0, 255);
                    return uint8_t(Scale255(uint32_t(v), p.a));
                };
                out[px] = cRGBAPixel{channel(p.b), channel(p.g), channel(p.r), p.a};
            }
        }
    }
}

// ---- Cache flag and the clips' stacks ---------------------------------------------------------------------------

void SetLayerBlendingCache(uint8_t flag) {
    // Existing stacks keep the steps they have; the flag shows its effect with the next Build.
    gLayerBlendingCache = flag;
}

uint8_t GetLayerBlendingCache() {
    return gLayerBlendingCache;
}

namespace {

// The stacks of the clips, with the id of the clip each was made for. A stack whose clip is no longer in the clip
// list (or whose address a new clip took) is deleted on the next look-up; the clip's own destruction releases its
// stack at once through ReleaseLayerBlendingStack. Never destroyed, so no stack is lost at exit.
struct cStackEntry {
    cMultiProject* clip;
    uint32_t id;
    cLayerBlendingStack* stack;
};

std::mutex& StackRegistryLock() {
    // Made on first use, which C++ guarantees to be thread-safe, so the order in which static
    // objects are initialised does not matter.
    static std::mutex lock;
    return lock;
}

std::vector<cStackEntry>& StackRegistry() {
    static auto* entries = new std::vector<cStackEntry>();
    return *entries;
}

bool IsLiveClip(const cStackEntry& entry) {
    // The list is searched by address first, and only a clip found there is read for its id. The
    // other way round, a deleted clip could be read.
    return GetClipList().IndexOf(entry.clip) >= 0 && entry.clip->mId == entry.id;
}

} // namespace

// Returns the clip's stack, made on request if there is none, or null. Each call also sweeps out
// the stacks of clips that are gone.
cLayerBlendingStack* GetLayerBlendingStack(cMultiProject* clip, bool create) {
    std::vector<cLayerBlendingStack*> stale;
    cLayerBlendingStack* found = nullptr;
    {
        std::lock_guard<std::mutex> guard(StackRegistryLock());
        auto& entries = StackRegistry();
        for (size_t i = 0; i < entries.size();) {
            if (!IsLiveClip(entries[i])) {
                stale.push_back(entries[i].stack);
                // The next entry moves into this place, so the index is not advanced.
                entries.erase(entries.begin() + int64_t(i));
                continue;
            }
            if (entries[i].clip == clip) {
                // The loop goes on after a match, so that stale entries behind it are found as
                // well.
                found = entries[i].stack;
            }
            ++i;
        }
        if (found == nullptr && create && clip != nullptr) {
            found = new (std::nothrow) cLayerBlendingStack(clip);
            if (found != nullptr) {
                entries.push_back(cStackEntry{clip, clip->mId, found});
            }
        }
    }
    // Deleted after the lock is released, so other threads do not wait while steps and stored
    // tiles are let go.
    for (cLayerBlendingStack* stack : stale) {
        delete stack;
    }
    return found;
}

// Takes the entry out of the registry under the lock and deletes the stack after it. A clip
// without a stack is fine, as deleting null does nothing.
void ReleaseLayerBlendingStack(cMultiProject* clip) {
    cLayerBlendingStack* stack = nullptr;
    {
        std::lock_guard<std::mutex> guard(StackRegistryLock());
        auto& entries = StackRegistry();
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            if (it->clip == clip) {
                stack = it->stack;
                entries.erase(it);
                break;
            }
        }
    }
    delete stack;
}

namespace nLayerBlending {
namespace {

// The region update's link to the clips' stacks. The display image is the document's, shared by its clips, so the
// first region update after a rebuild composes the whole clip: whatever the display held before (another frame,
// another clip) is replaced before only changed regions are composed.
class cStackHooks : public cLayerBlendingHooks {
public:
    bool HasStack(const cMultiProject* clip) override {
        // The look-up does not create anything and only compares the clip's address, so dropping
        // the const changes nothing in the clip.
        return GetLayerBlendingStack(const_cast<cMultiProject*>(clip), false) != nullptr;
    }
    void Rebuild(cMultiProject* clip, cRGBABlock* workImage) override {
        if (cLayerBlendingStack* stack = GetLayerBlendingStack(clip, true)) {
            stack->Build(clip->mCurrentFrame, workImage);
            // Taken only after GetLayerBlendingStack has returned, because that function locks the
            // same mutex and it cannot be locked twice by one thread. The mark is set after Build,
            // when there is something to compose.
            std::lock_guard<std::mutex> guard(StackRegistryLock());
            mComposeAll = stack;
        }
    }
    void ComposeRect(cMultiProject* clip, cRGBABlock* destination, const cRGBABlock* currentImage, int32_t x, int32_t y,
                     int32_t width, int32_t height) override {
        Compose(clip, destination, currentImage, x, y, width, height, false);
    }
    bool ComposeWindow(cMultiProject* clip, cRGBABlock* destination, const cRGBABlock* currentImage, int32_t x,
                       int32_t y, int32_t width, int32_t height) override {
        Compose(clip, destination, currentImage, x, y, width, height, true);
        return true;
    }
    bool ComposeWindows(cMultiProject* clip, cRGBABlock* destination, const cRGBABlock* currentImage,
                        const cPixelWindow* windows, int32_t count) override {
        cLayerBlendingStack* stack = GetLayerBlendingStack(clip, false);
        if (stack == nullptr) {
            // The answer is true without a stack too, so it does not tell whether pixels were
            // written.
            return true;
        }
        // After a rebuild the requested windows give way to the whole clip, once.
        if (TakeComposeAll(stack)) {
            stack->ComposeRegion(destination, currentImage, 0, 0, clip->mWidth, clip->mHeight);
        } else {
            stack->ComposeWindows(destination, currentImage, windows, count);
        }
        return true;
    }

private:
    // Shared by the tile-wise and the pixel-wise call. It does not create a stack: without a
    // Rebuild before it, nothing is drawn.
    void Compose(cMultiProject* clip, cRGBABlock* destination, const cRGBABlock* currentImage, int32_t x, int32_t y,
                 int32_t width, int32_t height, bool window) {
        cLayerBlendingStack* stack = GetLayerBlendingStack(clip, false);
        if (stack == nullptr) {
            return;
        }
        if (TakeComposeAll(stack)) {
            stack->ComposeRegion(destination, currentImage, 0, 0, clip->mWidth, clip->mHeight);
        } else if (window) {
            stack->ComposeWindow(destination, currentImage, x, y, width, height);
        } else {
            stack->ComposeRegion(destination, currentImage, x, y, width, height);
        }
    }

    // True when the stack is the one rebuilt last, which composes the whole clip once; forgets that stack.
    bool TakeComposeAll(const cLayerBlendingStack* stack) {
        std::lock_guard<std::mutex> guard(StackRegistryLock());
        // The pointer is compared and not followed, so it does not matter here whether that stack
        // still exists.
        const bool all = mComposeAll == stack;
        mComposeAll = nullptr;
        return all;
    }

    // The stack rebuilt last, until its next composition.
    const cLayerBlendingStack* mComposeAll = nullptr;
};

} // namespace

// One object serves the whole program, since the mark for the whole-clip composition has to be
// shared between Rebuild and the later calls.
cLayerBlendingHooks& StackHooks() {
    static cStackHooks hooks;
    return hooks;
}

} // namespace nLayerBlending
