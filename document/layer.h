#pragma once
#include <cstdint>

#include "document/layer_scribbles.h"
#include "foundation/guid.h"
#include "foundation/intrusive_list.h"
#include "foundation/value_array.h"
#include "foundation/wide_string.h"
#include "foundation/wide_string_list.h"

class cConfigFileInterface;
class cImageList;
class cLayer;
class cMultiProject;
class cPointerArray;
class cRGBABlock;
class cTileRunStore;
struct cXSheetSource;

// One image a layer shows at a frame: the list holding it (not owned), the unique id of its entry, the opacity
// (0..1), the field flag (0 here; whoever keys the frame adds the layer's reversal) and the blending mode.
struct cImageRef {
    cImageList* mList = nullptr;
    uint32_t mUniqueId = 0;
    double mOpacity = 1.0;
    int32_t mFieldFlag = 0;
    int32_t mBlendingMode = 0;
};
using tImageRefList = cValueArray<cImageRef>;
using tLayerStack = cValueArray<const cLayer*>;
// The layers, each with its frame, that one collection of image references has gone through (document/layer.cpp).
class cCollectedLayers;

// One row of a clip: a run of clip frames [mFirstFrame, mLastFrame] on which the layer shows images, with its
// settings. The type decides where the images live: an Image layer keeps one image shown on every frame, a Sequence
// layer one entry per frame (an entry may be a link to the image before it), an XSheet layer a cell text per frame
// naming an image of an exposure-sheet source, a Scribbles layer a source list (painted) and a result list
// (computed); a Video layer has no images.
//
// The record is a plain value: the clip, the undo records and the layer panels read its fields directly. Its links
// (the cIntrusiveNode base) chain it into the clip's layer list, head = top layer. A layer owns its image lists,
// cells and names, never its clip nor its neighbours. Copies are explicit (copy constructors, Assign).
class cLayer : public cIntrusiveNode {
public:
    static constexpr int32_t kTypeImage = 1;
    static constexpr int32_t kTypeSequence = 2;
    static constexpr int32_t kTypeXSheet = 4;
    static constexpr int32_t kTypeScribbles = 5;
    static constexpr int32_t kTypeVideo = 666;

    static constexpr uint32_t kFlagHidden = 0x01;
    static constexpr uint32_t kFlagLightTable = 0x02;
    static constexpr uint32_t kFlagStencil = 0x04;
    static constexpr uint32_t kFlagStencilInverted = 0x08;
    static constexpr uint32_t kFlagLocked = 0x10;
    static constexpr uint32_t kFlagLockPosition = 0x20;
    static constexpr uint32_t kFlagPreserveTransparency = 0x40;
    static constexpr uint32_t kFlagScribblesHidden = 0x80;

    // Pre- and post-behaviour: what the layer shows before its first and after its last frame.
    static constexpr int32_t kBehaviourNone = 0;
    static constexpr int32_t kBehaviourRepeat = 1;
    static constexpr int32_t kBehaviourPingPong = 2;
    static constexpr int32_t kBehaviourHold = 3;

    // A new layer of the given type with a fresh id, frames [0, 0] and one empty image (one empty cell for XSheet).
    cLayer(cMultiProject* clip, int32_t width, int32_t height, int32_t type);
    // A temporary Image layer with both instance switches off.
    cLayer(cMultiProject* clip, int32_t width, int32_t height);
    // A new layer (new id, no links, same clip) with every setting of the source and clones of its image lists.
    cLayer(const cLayer& source);
    // As the copy, trimmed to the frames [first, last] (Image layers are not trimmed).
    cLayer(const cLayer& source, int32_t first, int32_t last);
    ~cLayer();
    cLayer& operator=(const cLayer&) = delete;

    // Makes this layer equal to other, keeping its own links, clip, name and id. Self-assignment does nothing.
    void Assign(const cLayer& other);
    // Frees the images, cells, names and scribbles data; the record stays valid as a layer without images.
    void Release();

    // Type changes. SetType touches no image list; SetImages adopts the list as a Sequence (returns false).
    void SetType(int32_t type);
    bool SetImages(cImageList* list);
    bool ConvertToSequence();
    bool ConvertToImage();

    // Instance switches (see the comment in the .cpp for the rules).
    void SetAutoBreakInstance(bool on);
    bool IsAutoBreakInstance() const { return mAutoBreakInstance != 0; }
    void SetAutoCreateInstance(bool on);
    bool IsAutoCreateInstance() const { return mAutoCreateInstance != 0; }

    // Per-type image access at clip frame `frame`. Readers clear the image outside the layer and report 1; on a
    // layer without images they clear it and report 0. Writers do nothing outside the layer (1) and refuse a layer
    // without images (0).
    int32_t GetImage(cRGBABlock& image, int32_t frame) const;
    int32_t GetEditImage(cRGBABlock& image, int32_t frame) const;
    bool GetThumbnail(int32_t frame, cRGBABlock& image) const;
    // dirtyTiles: one byte per 64-pixel tile, non-zero where the image changed; null examines every tile. The map is
    // cleared when the image is stored and left as it was on failure.
    int32_t SetImage(const cRGBABlock& image, int32_t frame, uint8_t* dirtyTiles);
    // Composes the image at frame over target with opacity 0..256 and the layer's blending mode. No range test.
    int32_t BlendImageInto(cRGBABlock& target, int32_t frame, int32_t opacity) const;
    cWString GetImageName(int32_t frame) const;
    void SetImageName(int32_t frame, const cWString& name);
    cGUID GetImageAuid(int32_t frame) const;
    cGUID GetImageContentAuid(int32_t frame) const;
    bool ClearImage(int32_t frame);
    bool IsImageEmpty(int32_t frame) const;
    // The entry's user data list, owned by the entry; null when there is none.
    cPointerArray* GetImageUserData(int32_t frame) const;
    // The disk-map entries of the shown image's tiles, each with a reference the caller gives back
    // (cImageList::ReleaseTileEntries). False when there are none.
    bool GetImageTileEntries(int32_t frame, cPointerArray& entries) const;
    // Copies of the shown image's coded tiles placed in the store (cImageList::GetTileData); an XSheet layer's
    // rendered cells are coded into it from the work image (of the layer's size). False outside the layer, on a layer
    // without images and when the image cannot be had.
    bool GetImageTileData(int32_t frame, cTileRunStore& store, cPointerArray& tiles, cRGBABlock* workImage) const;
    uint32_t GetImageMark(int32_t frame) const;
    void SetImageMark(int32_t frame, uint32_t mark);
    int32_t GetInstanceCount(int32_t frame) const;
    void SetInstanceCount(int32_t frame, int32_t count);
    int32_t GetInstanceMode(int32_t frame) const;
    void SetInstanceMode(int32_t frame, int32_t mode);

    // Exposures and instances.
    bool IsExposure(int32_t frame) const;
    bool IsInstanceEnd(int32_t frame) const;
    int32_t GetInstanceStart(int32_t frame) const;
    int32_t GetSourceFrame(int32_t frame) const;
    void MakeExposure(int32_t frame);
    void BreakExposure(int32_t frame);

    // Frame editing primitives; the caller handles undo and refresh.
    bool InsertEmptyFrame(int32_t frame);
    bool AddExposures(int32_t frame, int32_t count);
    bool DuplicateFrame(int32_t frame);
    bool DeleteFrame(int32_t frame);
    bool CopyFrameFrom(int32_t frame, const cLayer& source, int32_t sourceFrame);
    // Changes the frame range to [first, last], filling or dropping frames as the stretch mode says (the modes are
    // in document/layer_retime.h), as one undo record, and refreshes the display: 1, or 0 when a copy of the images
    // could not be made (nothing changed). Defined in document/layer_retime.cpp.
    int32_t Stretch(int32_t mode, int32_t first, int32_t last);

    // Images between this layer and another image list; the results are the new entry's unique id, 0 on failure.
    uint32_t InsertImageFromList(int32_t frame, cImageList& list, int32_t index);
    uint32_t CopyImageToList(int32_t frame, cImageList& list, int32_t index) const;
    bool SwapImageWithList(int32_t frame, cImageList& list, int32_t index);
    bool LoadImageTiles(int32_t frame);

    // Settings.
    void SetBlendingMode(int32_t mode) { mBlendingMode = mode; }
    int32_t GetBlendingMode() const { return mBlendingMode; }
    // density = fraction x 255 truncated, clamped to 0..255.
    void SetDensity(double fraction);
    void SetPreserveTransparency(bool on);
    bool IsPreserveTransparency() const { return (mFlags & kFlagPreserveTransparency) != 0; }
    void SetNameNarrow(const char* text);
    cImageList* GetScribbleImages() const { return mScribblesResult; }
    int64_t GetImagesMemorySize() const;
    int64_t GetMemorySize() const;

    // The layer's own frame shown at clip frame `frame` after the pre- and post-behaviour. False (outputs untouched
    // except reversed) when nothing is shown; reversed is set only on interlaced clips. Null layer: false.
    static bool ResolveFrame(const cMultiProject* clip, const cLayer* layer, int32_t frame, int32_t* outFrame,
                             bool* outReversed);

    // Appends to references the images the layer shows at its own frame `frame`, top image first, each at the given
    // opacity. False for a frame outside the layer, a type without images, and a layer already on the visited stack
    // (a source that contains itself). XSheet layers resolve their cells (document/xsheet_layer.cpp) and go through
    // layer and clip sources with themselves on the visited stack. One collection goes through each layer at each
    // frame once: `collected` holds what the collection has met (null for a new collection), and a layer met again at
    // the same frame adds nothing and gives false. Layers that show one another would otherwise be walked in every
    // order in which they can reach one another.
    static bool CollectImageRefs(const cLayer* layer, int32_t frame, tImageRefList& references, tLayerStack& visited,
                                 double opacity, cCollectedLayers* collected = nullptr);

    // Exposure-sheet cells (XSheet layers; document/xsheet_layer.cpp). A cell is "" (nothing), "-" (continues the
    // cell before), a frame number of the default source or "name:number". The stored form is normalised (repeats
    // written "-", the default source's name left out); edits that insert or copy cells work on the expanded form.
    // The source a cell position designates, with frame = its number minus the clip's start frame; null for nothing.
    const cXSheetSource* ResolveXSheetCell(int32_t position, int32_t& frame) const;
    // The image position a cell designates in list (null for a clip source or nothing), -1 when there is none.
    int32_t ResolveXSheetCellImage(int32_t position, cImageList*& list) const;
    void ExpandXSheetCells();
    void NormalizeXSheetCells();
    void ClearXSheetCells();
    // Composes the images the cell at clip frame `frame` stands for into image (cleared first). False when the cell
    // resolves to nothing or a work image cannot be had.
    bool RenderXSheetImage(cRGBABlock& image, int32_t frame) const;

    // Converts the layer (null: the current layer) into a Sequence layer as one undo step
    // (document/layer_creation.cpp): 1 when it already is one, else 0.
    static int32_t MakeAnimation(cLayer* layer);

    // Saves a change of the layer's image at the frame for undo and stores the given image (of the clip's size) there,
    // writing the tiles of the clip's dirty map; the results are those of cMultiProject::SaveImageForUndo
    // (image_change.h).
    static int32_t SaveImageForUndo(cLayer* layer, int32_t frame, const cRGBABlock& image);

    // Scribbles conversions. ConvertToScribbles makes the layer's current content the source images, an exposure-sheet
    // layer's its rendered cells (false, nothing changed, with more than 100 distinct pixel values); SetScribblesImages
    // adopts the list as source images (false, nothing changed and the list still the caller's, when a pixel is
    // partly transparent).
    bool ConvertToScribbles();
    bool SetScribblesImages(cImageList* list);

    // The update cycle of a Scribbles layer (document/layer_scribbles.cpp). ScheduleScribblesUpdate opens a snapshot
    // and registers the change callback when the layer is a Scribbles layer in its clip and none is open; the
    // callback (RunScribblesUpdate) compares with the snapshot, recomputes the queued frames and takes a new one.
    void ScheduleScribblesUpdate();
    void BeginScribblesChange();
    void EndScribblesChange();
    void RunScribblesUpdate();
    static void RunScribblesUpdateCallback(void* layer);
    void ResetScribblesChange();
    void QueueScribblesFrame(int32_t frame);
    bool ExtractScribblesFrame(int32_t frame);
    void UpdateScribblesColors(int32_t frame);
    // A new image of the layer's size (the caller owns it) holding the source layers composed bottom first.
    cRGBABlock* ComposeScribblesSources(int32_t frame) const;
    void RelinkScribblesResults();
    void RestoreTextureStartFrames();
    void SyncScribblesSources();
    void CheckScribblesSourcesAt(int32_t frame, int32_t snapshotFrame);
    // Removes the change callback and frees the snapshots, the source and result lists and the queue; the colour
    // list, the background entry and the listeners stay.
    void ReleaseScribblesData();
    // After a clip is read: source entries read as layer positions become layer ids.
    void ResolveScribblesSources();
    // The clip frames waiting for recomputation, in queueing order.
    const std::vector<int32_t>* GetScribblesQueue() const;
    void SetScribblesApplyChanges(bool on);
    bool GetScribblesApplyChanges() const { return mScribblesApplyChanges != 0; }
    void SetScribblesWithAA(bool on) { mScribblesAntiAliasing = on ? 1 : 0; }
    bool GetScribblesWithAA() const { return mScribblesAntiAliasing != 0; }
    // True while the layer is linked into its clip's layer list.
    bool IsInClip() const;

    // Scribbles data (Scribbles layers only: the getters give null and the setters do nothing on other layers). The
    // setters store copies.
    void SetScribblesBackground(const cScribblesColor& entry);
    const cScribblesColor* GetScribblesBackground() const;
    void SetScribblesColors(const tScribblesColorList& colors);
    const tScribblesColorList* GetScribblesColors() const;
    void SetScribblesTextures(const tScribblesTextureList& textures);
    const tScribblesTextureList* GetScribblesTextures() const;
    // Whether the drawing at the frame holds the texturizer's grid of the layer's first texture; false without
    // textures or outside the layer.
    bool HasTexturizeGrid(int32_t frame) const;
    // Appends the id unless present; removes every occurrence; copies the ids.
    void AddScribblesSource(int32_t id);
    void RemoveScribblesSource(int32_t id);
    void GetScribblesSources(cValueArray<int32_t>& ids) const;
    void AddScribblesListener(const cScribblesListener& listener);
    // Removes the first entry with the same function and data.
    void RemoveScribblesListener(const cScribblesListener& listener);
    // Calls every listener in order.
    void NotifyScribblesListeners();

    // The layer's extension settings (document/file/layer_extension.cpp): the names and identity AUIDs of its sequence,
    // scribbles source and result images and the settings of a Scribbles layer, as sections of a configuration file.
    // SaveExtension answers false when a value could not be stored (a name holding a line break); the other rows are
    // written all the same. LoadExtension applies such a file to a layer whose image lists were just read; the
    // scribbles source ids it reads are positions in the clip's layer list until the reader resolves them.
    bool SaveExtension(cConfigFileInterface& settings) const;
    void LoadExtension(cConfigFileInterface& settings);

    // The list of the layer's type that holds its editable images (single, sequence, scribbles source), or null.
    cImageList* GetEditList() const;
    // The list that holds its shown images (single, sequence, scribbles result), or null.
    cImageList* GetShownList() const;
    // Entry index of clip frame `frame` in the lists (0 for Image layers); -1 outside the layer or without images.
    int32_t EntryIndex(int32_t frame) const;
    bool IsOutside(int32_t frame) const { return frame < mFirstFrame || frame > mLastFrame; }

    // The record, fields in order. Previous and next come from the cIntrusiveNode base.
    cMultiProject* mClip = nullptr;
    int32_t mId = 0;
    cWString mName;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    int32_t mDensity = 255;
    uint32_t mFlags = 0;
    int32_t mColorGroup = 0;
    int32_t mPostBehaviour = 0;
    int32_t mPreBehaviour = 0;
    int32_t mFirstFrame = 0;
    int32_t mLastFrame = 0;
    uint8_t mSmall = 0;
    uint8_t mAllIcons = 0;
    uint8_t mSelected = 0;
    // Transient drag-and-drop state of the layer panel: copied with the layer, never stored.
    int32_t mDropMarker = 0;
    int32_t mType = 0;
    cImageList* mSingleImages = nullptr;
    cImageList* mSequenceImages = nullptr;
    cImageList* mScribblesSource = nullptr;
    cImageList* mScribblesResult = nullptr;
    // The scribbles machinery's own data; made with every Scribbles layer (and copied with it), null otherwise.
    cLayerScribbles* mScribbles = nullptr;
    uint8_t mScribblesApplyChanges = 1;
    uint8_t mScribblesAntiAliasing = 0;
    uint8_t mScribblesColorsLocked = 0;
    cWStringList mCells;
    cWString mDefaultSourceName;
    // Cache of the default source's position in the clip's table; refreshed by every lookup.
    mutable int32_t mDefaultSourceIndex = -1;
    int32_t mBlendingMode = 0;
    uint8_t mAutoBreakInstance = 0;
    uint8_t mAutoCreateInstance = 0;

private:
    void InitFields(cMultiProject* clip, int32_t width, int32_t height, int32_t type);
    void CopySettingsFrom(const cLayer& source);
    void CopyContentFrom(const cLayer& source);
    void ApplySwitchRule();
    // The frame's image from the list (cleared outside the layer: 1); without a list the image is cleared and 0.
    int32_t ReadImageFrom(cImageList* list, cRGBABlock& image, int32_t frame) const;
    // The list holding the entry of the frame for marks and instance settings (Sequence and Scribbles layers), with
    // the entry's index; null when the layer has no such entry.
    cImageList* EntryListAt(int32_t frame, int32_t& index) const;
    // A new list of the layer's size holding the first image of source (shared), or one empty image when it has none.
    cImageList* NewListWithFirstImageOf(cImageList* source) const;
    void NotifyTypeChanged(int32_t previousType);
    // The XSheet branches of ConvertToSequence and GetThumbnail (document/xsheet_layer.cpp).
    bool ConvertXSheetToSequence();
    bool GetXSheetThumbnail(int32_t frame, cRGBABlock& image) const;
    void ReleaseImages();
};

// The next layer id: a process-wide counter whose first value is 1; ids are never reused.
int32_t NextLayerId();
