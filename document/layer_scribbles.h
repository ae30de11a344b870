#pragma once
#include <cstdint>
#include <vector>

#include "foundation/guid.h"
#include "foundation/value_array.h"
#include "foundation/wide_string.h"

class cLayer;
class cRGBABlock;

// A named colour of a Scribbles layer: an entry of its colour list, or its background entry. The colour is a 32-bit
// pixel (blue in the low byte, alpha in the high byte).
struct cScribblesColor {
    cGUID mAUID;
    uint32_t mColor = 0;
    cWString mName;
};
using tScribblesColorList = std::vector<cScribblesColor>;

// A texture of a Scribbles layer: a picture (the image file at the path, of the clip's size) that the texturizer maps
// onto the drawings, following the deformation colours and laid on the application colours (0 stands for the empty
// pixels). Its AUID names its per-frame records: the start marker "TextureStartFrame_" followed by the AUID text on
// the image where it starts.
struct cScribblesTexture {
    cGUID mAUID;
    cWString mName;
    cWString mPath;
    int32_t mAlphaMode = 2;
    std::vector<uint32_t> mDeformationColors;
    std::vector<uint32_t> mApplicationColors;
    // Applying the textures dialog drops the texturizer's grids of this texture.
    bool mResetGrid = false;
    // The clip layer that receives the texture's rendering; -1 for none.
    int32_t mLayerId = -1;
};
using tScribblesTextureList = std::vector<cScribblesTexture>;
// The name of a texture's grid record on a drawing: "ScribblesTexturizeGrid_" and the AUID text.
cWString TexturizeGridName(const cGUID& texture);

// Called after every recomputation of a Scribbles layer's results: a function with the data bound to it.
struct cScribblesListener {
    void (*mTarget)(cLayer* layer, void* data) = nullptr;
    void* mData = nullptr;
};

// The data a Scribbles layer keeps beside its source and result images: the colour list, the background entry, the
// ids of the source layers, the listeners, and the state of the change detection (frame queue, snapshots, nesting
// counter). A copy takes the lasting data only; the change-detection state belongs to one layer and starts empty.
struct cLayerScribbles {
    // A new layer's data: no colours, no sources, no listeners, and an opaque cyan background entry with a fresh
    // AUID and the localised default name.
    cLayerScribbles();
    cLayerScribbles(const cLayerScribbles& other);
    cLayerScribbles& operator=(const cLayerScribbles&) = delete;
    ~cLayerScribbles();
    // Frees the snapshots (saved, current and the sources') and empties the queue.
    void FreeSnapshots();

    tScribblesColorList mColors;
    cScribblesColor mBackground;
    tScribblesTextureList mTextures;
    cValueArray<int32_t> mSourceIds;
    std::vector<cScribblesListener> mListeners;

    // Clip frames waiting for recomputation: no duplicates, in queueing order.
    std::vector<int32_t> mFrameQueue;
    // Copy of the snapshot kept while apply changes is off.
    cLayer* mSavedSnapshot = nullptr;
    // Copy of the layer at the previous run (its own source snapshots dropped).
    cLayer* mSnapshot = nullptr;
    // Copies of the source layers at the previous run, in the order of the source ids.
    std::vector<cLayer*> mSourceSnapshots;
    // 0 when no snapshot is open; 1 while the change callback is registered and waiting.
    int32_t mNesting = 0;
};

// ---- The colour-region services of the fill tools --------------------------------------------------------------
// The fill tools own the colour-region computation. Until they install theirs, a plain flood fill stands in.

// The colour-region computation: fills result (cleared, of the layer's size) from the alpha of the line image and the
// opaque pixels of the scribbles image, and lists the colours used, the background colour first. False on failure.
using tFillScribbleRegions = bool (*)(std::vector<uint32_t>& colors, cRGBABlock& result, const cRGBABlock& lines,
                                      const cRGBABlock& scribbles, uint32_t background);
// Installs the computation; null restores the stand-in.
void SetFillScribbleRegionsHook(tFillScribbleRegions hook);
bool FillScribbleRegions(std::vector<uint32_t>& colors, cRGBABlock& result, const cRGBABlock& lines,
                         const cRGBABlock& scribbles, uint32_t background);
// Adds every colour not yet in the layer's colour list (fresh AUID, localised default name), the background colour
// excepted. (The per-frame colour data on the source entry belongs to the fill tools' colour records.)
void RecordScribblesColors(cLayer* layer, int32_t frame, const std::vector<uint32_t>& colors);
// True when the layer's shown image at clip frame `frame` holds a pixel of exactly that 32-bit value.
bool IsScribblesColorPresent(const cLayer* layer, int32_t frame, uint32_t color);

// ---- Change callbacks -------------------------------------------------------------------------------------------
// The callbacks the main loop runs, in order, whenever the current clip has changed (marked changed or its undo
// history moved since the last run) and when a clip becomes current.
struct cChangeCallback {
    void (*mTarget)(void* data) = nullptr;
    void* mData = nullptr;
};
// Appends the callback; removal takes the first entry with the same target and data.
void AddChangeCallback(const cChangeCallback& callback);
void RemoveChangeCallback(const cChangeCallback& callback);
// Runs every callback registered when the run begins (a callback may register or remove others).
void RunChangeCallbacks();
int32_t GetChangeCallbackCount();
