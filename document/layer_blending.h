#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "document/tile_run_store.h"
#include "foundation/parallel.h"
#include "foundation/pointer_array.h"
#include "image/rle_compose.h"

class cLayer;
class cMask8Block;
class cMultiProject;
class cRGBABlock;

// The clip's compositor while painting. The stack is built once per frame into two ordered lists of steps: the lower
// list (background, layers under the current layer, light-table images) and the upper list (layers over it, the
// background behind erased areas, the stencil display, peg bars). Each layer step holds the run-length coded
// 64 x 64 tiles of one layer image, prepared at build time, so a region update only runs the lower list, blends the
// live current image with one span kernel and runs the upper list, one row of tiles per item on the worker pool.

// A pixel rectangle by its edges (right and bottom exclusive).
struct cPixelWindow {
    int32_t left, top, right, bottom;
};

// One blending step. Apply blends the step into the rectangle of the image whose top-left corner (x, y) is the
// corner of tile `tile`; width and height are the part of the tile inside the image and the composed area.
// ApplyWindow writes only the window (inside that rectangle) of what Apply writes, with the same bytes.
class cLayerBlending {
public:
    virtual ~cLayerBlending() = default;
    void Apply(int32_t tile, cRGBABlock& image, int32_t x, int32_t y, int32_t width, int32_t height) const {
        ApplyWindow(tile, image, x, y, width, height, cPixelWindow{x, y, x + width, y + height});
    }
    virtual void ApplyWindow(int32_t tile, cRGBABlock& image, int32_t x, int32_t y, int32_t width, int32_t height,
                             const cPixelWindow& window) const;
};

// A layer image from tiles coded into the stack's run store (the list owns the array, not the tile data).
class cLayerBlendingBasic : public cLayerBlending {
public:
    cLayerBlendingBasic(int32_t mode, int32_t opacity, const cPointerArray& tiles);
    void ApplyWindow(int32_t tile, cRGBABlock& image, int32_t x, int32_t y, int32_t width, int32_t height,
                     const cPixelWindow& window) const override;

    int32_t mMode;
    tBlendRunKernel mKernel;
    int32_t mOpacity; // 0-255
    cPointerArray mTiles;
};

// A layer image from the image store's own tiles (cDiskMapEntry each, null for an empty tile): a reference is held on
// every entry until the step is destroyed, and each tile is read into a stack buffer when applied. The stack's
// region updates keep the bytes of the tiles they read (see cLayerBlendingStack), so a tile is read from the store
// once per build rather than on every update.
class cLayerBlendingCache : public cLayerBlending {
public:
    // Takes over the references the entries carry (cLayer::GetImageTileEntries hands them out).
    cLayerBlendingCache(int32_t mode, int32_t opacity, const cPointerArray& entries);
    ~cLayerBlendingCache() override;
    void ApplyWindow(int32_t tile, cRGBABlock& image, int32_t x, int32_t y, int32_t width, int32_t height,
                     const cPixelWindow& window) const override;

    int32_t mMode;
    tBlendRunKernel mKernel;
    int32_t mOpacity;
    cPointerArray mTiles;
    // Per tile, the bytes the stack kept of it (null: not read yet, or not kept). Written only by the worker that
    // composes the tile's row; the memory is the stack's.
    std::vector<const uint8_t*> mKept;
};

// The clip's background, painted under everything.
class cLayerBlendingBackground : public cLayerBlending {
public:
    explicit cLayerBlendingBackground(const cMultiProject* clip);
    void ApplyWindow(int32_t tile, cRGBABlock& image, int32_t x, int32_t y, int32_t width, int32_t height,
                     const cPixelWindow& window) const override;
    // True when one Apply over the rectangle gives the bytes of an Apply per tile of it (the paper image, when shown,
    // covers the whole rectangle or is absent).
    bool CoversSpan(int32_t x, int32_t y, int32_t width, int32_t height) const;
    // True when every pixel of the background is one word (no paper shown, not a checkerboard): that word.
    bool PlainWord(uint32_t* word) const;

    const cMultiProject* mClip;
    uint32_t mTableA[256];
    uint32_t mTableB[256];
};

// The background laid behind every pixel that is not fully opaque (after an Erase layer).
class cLayerBlendingBackgroundBehind : public cLayerBlending {
public:
    explicit cLayerBlendingBackgroundBehind(const cMultiProject* clip);
    void ApplyWindow(int32_t tile, cRGBABlock& image, int32_t x, int32_t y, int32_t width, int32_t height,
                     const cPixelWindow& window) const override;

    const cMultiProject* mClip;
    uint32_t mTableA[256];
    uint32_t mTableB[256];
};

// The stencil display: pixels the stencil mask protects are moved toward a 16-pixel checkerboard of two colours.
class cLayerBlendingStencil : public cLayerBlending {
public:
    // The colour is the "StencilColor" setting as 0xAARRGGBB; the mask is read when the step is applied.
    cLayerBlendingStencil(const cMultiProject* clip, const cMask8Block* mask, uint32_t stencilColor);
    void ApplyWindow(int32_t tile, cRGBABlock& image, int32_t x, int32_t y, int32_t width, int32_t height,
                     const cPixelWindow& window) const override;

    const cMultiProject* mClip;
    const cMask8Block* mMask;
    uint32_t mColorA; // pixel words (B, G, R, A bytes in memory)
    uint32_t mColorB;
    int32_t mOpacity;
};

// The light-table settings as the stack reads them.
struct cLightTableState {
    static constexpr int32_t kSlotsPerSide = 10;
    uint8_t mActive = 0;
    int32_t mDensity = 100;                  // percent
    uint8_t mPrevSlotOn[kSlotsPerSide] = {}; // slot d at index d - 1
    uint8_t mNextSlotOn[kSlotsPerSide] = {};
    int32_t mPrevSlotValue[kSlotsPerSide] = {}; // percent
    int32_t mNextSlotValue[kSlotsPerSide] = {};
    int32_t mInterval = 1; // 0 Instance, 1 Image, 2 Bookmark, 3 Imagemark
    uint32_t mImageMarkColor = 0;
    int32_t mModePrev = 0; // 0 Image, 1 Color, 2 Range, 3 Tint
    int32_t mModeNext = 0;
    uint32_t mPrevColor = 0xffff0000; // 0xAARRGGBB
    uint32_t mNextColor = 0xff00ff00;
    uint32_t mPrevRange[kSlotsPerSide] = {};
    uint32_t mNextRange[kSlotsPerSide] = {};
    int32_t mBlendMode = 1; // 1 Front, 0 Back
    uint8_t mOoPAntiAliasing = 0;

    bool IsActive() const;
    // The opacity of slot d (1-10; 0 beyond) on one side: slot value x density x 0.0001 when the slot is on.
    float SlotOpacity(bool next, int32_t d) const;
    // The colour a tinted slot takes: in "Range" mode the range colour of slot d, else the side's single colour.
    uint32_t SlotColor(bool next, int32_t d) const;
};

// The light table's next (previous) neighbour of a frame on the layer, as the compositor walks them: by exposure
// (interval 0), by frame (1), by bookmark (2) or by image mark (3, 0 any mark). False when that side has no more.
bool StepLightTableNeighbour(const cMultiProject* clip, const cLayer* layer, int32_t interval, uint32_t imageMark,
                             bool next, int32_t from, int32_t& found);

namespace nLayerBlending {
// What the stack reads of subsystems not built here: the light table and its pegs bar, the out-of-peg transforms,
// the paper image and the live video input. The defaults give no light table, no transforms, no paper and no input.
class cLayerBlendingSources {
public:
    virtual ~cLayerBlendingSources() = default;
    virtual void GetLightTableSettings(cLightTableState& state) { state = cLightTableState(); }
    // Slot -16..16: the out-of-peg transform (offset x, offset y, angle, scale), read under the light table's lock.
    virtual bool GetLightTableOutOfPegTransform(int32_t slot, double transform[4]) {
        (void)slot;
        (void)transform;
        return false;
    }
    virtual void DrawLightTablePegsBar(cRGBABlock& image) { (void)image; }
    // The clip's paper image (8-bit, clip size) while a paper texture is shown, else null.
    virtual const cMask8Block* GetPaperImage(const cMultiProject* clip) {
        (void)clip;
        return nullptr;
    }
    virtual bool IsLiveInputActive(const cMultiProject* clip) {
        (void)clip;
        return false;
    }
};
cLayerBlendingSources& Sources();
void InstallSources(cLayerBlendingSources* sources);

// The clip region update's link to the clips' stacks (the default of frame_composition.h's hooks).
class cLayerBlendingHooks;
cLayerBlendingHooks& StackHooks();
} // namespace nLayerBlending

class cLayerBlendingStack : public nOS::cParallelProcess {
public:
    explicit cLayerBlendingStack(cMultiProject* clip);
    ~cLayerBlendingStack() override;

    // Clears the stack and rebuilds both lists for a clip frame; scratch is an image of the clip's size used to
    // decode layer images that have no stored tiles. Under the clip's rebuild lock.
    void Build(int32_t frame, cRGBABlock* scratch);
    // Composes the pixel rectangle (whole tiles of the rectangle) into the output, the current image standing in for
    // the current layer. Both images have the clip's size. Returns when every row of tiles is done.
    void ComposeRegion(cRGBABlock* output, const cRGBABlock* currentImage, int32_t x, int32_t y, int32_t width,
                       int32_t height);
    // The same for the pixel rectangle alone: its pixels take the bytes ComposeRegion gives them, the rest of their
    // tiles is left as it is.
    void ComposeWindow(cRGBABlock* output, const cRGBABlock* currentImage, int32_t x, int32_t y, int32_t width,
                       int32_t height);
    // ComposeWindow for each of the windows in turn, on the calling thread, with the set-up done once (a brush's
    // changed row spans).
    void ComposeWindows(cRGBABlock* output, const cRGBABlock* currentImage, const cPixelWindow* windows, int32_t count);
    void Run() override;
    void ProcessItem(int32_t row) override;
    // Destroys every step and frees the run store.
    void Clear();

    void AddLightTableEntries(cLayer* layer, int32_t frame, cRGBABlock* scratch, cPointerArray& tiles,
                              cPointerArray& target, bool pegPass);

    static void TintImageFlat(cRGBABlock& image, uint32_t color);
    static void TintImageLuminance(cRGBABlock& image, uint32_t color);
    // In place on run-coded tiles of a grid of the given image size (null entries are skipped).
    static void TintTilesFlat(cPointerArray& tiles, int32_t width, int32_t height, uint32_t color);
    static void TintTilesLuminance(cPointerArray& tiles, int32_t width, int32_t height, uint32_t color);

    const cPointerArray& LowerList() const { return mLower; }
    const cPointerArray& UpperList() const { return mUpper; }

    // The most bytes of stored tiles a stack keeps between region updates; tiles beyond it are read on every update.
    static constexpr int64_t kKeptTileBudget = int64_t(256) << 20;
    // Bytes of stored tiles kept since the last build.
    int64_t KeptTileBytes() const { return mKeptBytes.load(std::memory_order_relaxed); }

private:
    // The kept bytes of one row of tiles, in chunks that never move; only the worker composing the row touches it.
    struct cKeptRow {
        std::vector<std::unique_ptr<uint8_t[]>> chunks;
        size_t used = 0;
        size_t capacity = 0;
    };
    // Room for size bytes (16-byte aligned) of row `row`, or null past the budget.
    uint8_t* KeepBytes(int32_t row, int32_t size);
    // Notes which steps of both lists are cache steps and stencil displays (after a build).
    void NoteStepKinds();
    void Compose(cRGBABlock* output, const cRGBABlock* currentImage, int32_t x, int32_t y, int32_t width,
                 int32_t height, bool window);
    // The state of a composition into the output that does not depend on its rectangle; false when the output does
    // not fit the clip.
    bool BeginCompose(cRGBABlock* output, const cRGBABlock* currentImage);
    // Sets the tiles and the composed pixels of the rectangle, clipped to the clip; false when nothing is left.
    bool SetArea(int32_t x, int32_t y, int32_t width, int32_t height, bool window);

    cMultiProject* mClip;
    cTileRunStore mStore;
    cPointerArray mUpper; // cLayerBlending*, owned
    cPointerArray mLower;
    int32_t mFirstColumn = 0;
    int32_t mColumns = 0;
    int32_t mFirstRow = 0;
    int32_t mRows = 0;
    // The composed pixels, inside the tiles above: whole tiles, or a window of them.
    cPixelWindow mWindow{0, 0, 0, 0};
    cRGBABlock* mOutput = nullptr;
    const cRGBABlock* mCurrentImage = nullptr;
    // Copied at build time for the composition.
    int32_t mCurrentOpacity = 255;
    int32_t mCurrentMode = 0;
    bool mCurrentKernel = false;
    bool mScribblesOverlay = false;
    // Per step of each list, its kind for the composition (steps appended after the build count as others).
    std::vector<uint8_t> mLowerCache;
    std::vector<uint8_t> mUpperCache;
    std::vector<cLayerBlendingStencil*> mStencils;
    std::vector<cKeptRow> mKeptRows;
    std::atomic<int64_t> mKeptBytes{0};
};

// The layer blending cache flag (initially 1): stored tiles are referenced (1) or copied (0).
void SetLayerBlendingCache(uint8_t flag);
uint8_t GetLayerBlendingCache();

// The clip's stack: made on first use; released when the clip goes (ReleaseLayerBlendingStack).
cLayerBlendingStack* GetLayerBlendingStack(cMultiProject* clip, bool create);
void ReleaseLayerBlendingStack(cMultiProject* clip);
