/*
 * Keeps a layer's pictures and maps timeline frames onto them. The layer type picks the store: one
 * image for the whole range, a list with an entry per frame, a source and result pair of such
 * lists, or text cells that are rendered from other layers. Frame access mostly goes through
 * EntryIndex, which turns a frame into an entry number, and through GetEditList or GetShownList,
 * which pick the list. The frame editing methods change the entries and mLastFrame together under
 * the image store lock, because a frame finds its entry by its distance from mFirstFrame. Type
 * conversions put the new list in place first and call SetType last, so the type change is
 * announced on a complete layer.
 */
#include "document/layer.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <set>
#include <utility>

#include "document/image_data_blender.h"
#include "document/image_list.h"
#include "document/image_tiles.h"
#include "document/multi_project.h"
#include "document/tile_run_store.h"
#include "document/xsheet_layer.h"
#include "foundation/pointer_array.h"
#include "foundation/process_lock.h"
#include "foundation/user_data.h"
#include "foundation/user_interaction.h"
#include "image/rgba_block.h"

namespace {

// Starts at 1, so 0 is not handed out before the counter wraps. Relaxed order is enough because
// the number only has to be unique; no other data is published through it.
std::atomic<int32_t> gNextLayerId{1};

// A sheet cell with exactly this text continues the cell before it. IsExposure compares against
// it, so writing this text into a cell turns the cell into an exposure.
const char16_t kExposureCell[] = u"-";

// Falls back to square pixels when the layer belongs to no clip.
double ListAspect(const cMultiProject* clip) {
    return clip != nullptr ? clip->mPixelAspect : 1.0;
}

// An unnamed list of the layer's size holding one empty image.
cImageList* NewListWithEmptyImage(const cMultiProject* clip, int32_t width, int32_t height) {
    cImageList* list = new cImageList("", width, height, ListAspect(clip));
    // InsertImage takes the entry to insert after, so -1 means the front; a null image makes an
    // empty entry.
    list->InsertImage(nullptr, -1);
    return list;
}

// Takes the pointer by reference and nulls it, so releasing the same member again does nothing.
void DeleteList(cImageList*& list) {
    delete list;
    list = nullptr;
}

} // namespace

// Safe to call from several threads at once, since the increment is one atomic step.
int32_t NextLayerId() {
    return gNextLayerId.fetch_add(1, std::memory_order_relaxed);
}

// Instance switches. Auto break: a painted image committed to an exposure goes into the exposure's own entry (on) or
// into the head of its instance (off). Auto create: the pen on a frame that cannot be edited makes a new drawing.
// Image layers never break instances, XSheet layers use neither.

void cLayer::InitFields(cMultiProject* clip, int32_t width, int32_t height, int32_t type) {
    // A new layer starts unlinked; whoever adds it to a chain sets these two.
    previous = nullptr;
    next = nullptr;
    mClip = clip;
    // Copies come through here too, so a copied layer gets an id of its own and not its source's.
    mId = NextLayerId();
    mWidth = width;
    mHeight = height;
    mType = type;
}

// Creates the store that matches the type, with one empty entry or cell in it. A type without a
// case here gets no store, and the image accessors then find no list.
cLayer::cLayer(cMultiProject* clip, int32_t width, int32_t height, int32_t type) {
    InitFields(clip, width, height, type);
    switch (type) {
    case kTypeImage:
        mSingleImages = NewListWithEmptyImage(clip, width, height);
        mAutoBreakInstance = 0;
        mAutoCreateInstance = 1;
        break;
    case kTypeSequence:
        mSequenceImages = NewListWithEmptyImage(clip, width, height);
        mAutoBreakInstance = 1;
        mAutoCreateInstance = 1;
        break;
    case kTypeXSheet:
        mCells.Append(cWString());
        break;
    case kTypeScribbles:
        mScribblesSource = NewListWithEmptyImage(clip, width, height);
        mScribblesResult = NewListWithEmptyImage(clip, width, height);
        // If this allocation fails the pointer stays null and the layer lives on without scribbles
        // data, which is why the scribbles accessors test mScribbles as well as the type.
        mScribbles = new (std::nothrow) cLayerScribbles();
        mAutoBreakInstance = 1;
        mAutoCreateInstance = 1;
        break;
    default:
        break;
    }
}

// Builds an Image layer without touching the two instance switches, which the constructor that
// takes a type sets explicitly.
cLayer::cLayer(cMultiProject* clip, int32_t width, int32_t height) {
    InitFields(clip, width, height, kTypeImage);
    mSingleImages = NewListWithEmptyImage(clip, width, height);
}

// Every setting field from the width to the last frame, the three bytes, the drop marker and the type.
void cLayer::CopySettingsFrom(const cLayer& source) {
    // The clip, the id, the name and the chain links are left out, so Assign can take over another
    // layer's settings while the target keeps its identity and its place.
    mWidth = source.mWidth;
    mHeight = source.mHeight;
    mDensity = source.mDensity;
    mFlags = source.mFlags;
    mColorGroup = source.mColorGroup;
    mPostBehaviour = source.mPostBehaviour;
    mPreBehaviour = source.mPreBehaviour;
    mFirstFrame = source.mFirstFrame;
    mLastFrame = source.mLastFrame;
    mSmall = source.mSmall;
    mAllIcons = source.mAllIcons;
    mSelected = source.mSelected;
    mDropMarker = source.mDropMarker;
    mType = source.mType;
}

// The images of the source's type (entries share their tiles), the cells and the remaining settings.
void cLayer::CopyContentFrom(const cLayer& source) {
    switch (source.mType) {
    case kTypeImage:
        // The list pointers are overwritten without being deleted, so the target must hold no
        // lists at this point: the copy constructor starts fresh and Assign calls ReleaseImages
        // first.
        mSingleImages = cImageList::Clone(source.mSingleImages);
        break;
    case kTypeSequence:
        mSequenceImages = cImageList::Clone(source.mSequenceImages);
        break;
    case kTypeScribbles:
        mScribblesSource = cImageList::Clone(source.mScribblesSource);
        mScribblesResult = cImageList::Clone(source.mScribblesResult);
        if (source.mScribbles != nullptr) {
            mScribbles = new (std::nothrow) cLayerScribbles(*source.mScribbles);
        }
        break;
    default:
        break;
    }
    mCells = source.mCells;
    mDefaultSourceName = source.mDefaultSourceName;
    mDefaultSourceIndex = source.mDefaultSourceIndex;
    mBlendingMode = source.mBlendingMode;
    mAutoBreakInstance = source.mAutoBreakInstance;
    mAutoCreateInstance = source.mAutoCreateInstance;
    mScribblesApplyChanges = source.mScribblesApplyChanges;
    mScribblesAntiAliasing = source.mScribblesAntiAliasing;
    mScribblesColorsLocked = source.mScribblesColorsLocked;
}

// The node base is set to null links explicitly, so the copy does not claim its source's
// neighbours in the chain.
cLayer::cLayer(const cLayer& source) : cIntrusiveNode{nullptr, nullptr} {
    InitFields(source.mClip, source.mWidth, source.mHeight, source.mType);
    mName = source.mName;
    CopySettingsFrom(source);
    CopyContentFrom(source);
}

// Makes a full copy first and then cuts entries off both ends until the range fits first to last.
// Since the copy has its own lists, the source keeps all its entries.
cLayer::cLayer(const cLayer& source, int32_t first, int32_t last) : cLayer(source) {
    auto trimList = [&](cImageList* list, int32_t& listFirst, int32_t& listLast) {
        if (list == nullptr) {
            return;
        }
        // Dropping the link at the new first frame rather than the head keeps the image the frame showed.
        while (listFirst < first) {
            // Example: a list starts at frame 1 with image A, two links to it and image B, and
            // first is 3. Entry 2 is a link and goes, then entry 1 is a link and goes, leaving A
            // and B. Frame 3 still shows A, where removing the head twice would have taken A away.
            int32_t position = first - listFirst;
            if (list->IsLink(position) != 0) {
                list->RemoveImage(position);
            } else {
                list->RemoveImage(0);
            }
            ++listFirst;
        }
        while (last < listLast) {
            // Entries at the tail can go without the link test, because a link depends on an entry
            // before it and not on one after it.
            list->RemoveImage(list->Count() - 1);
            --listLast;
        }
    };
    nOS::cProcessLockGuard hold(GetImageStoreLock());
    switch (mType) {
    case kTypeSequence:
        trimList(mSequenceImages, mFirstFrame, mLastFrame);
        break;
    case kTypeScribbles: {
        // The result list is trimmed against local copies of the range. Trimming it against the
        // members would move them, and the source list would then look as if it already fitted.
        int32_t resultFirst = mFirstFrame;
        int32_t resultLast = mLastFrame;
        trimList(mScribblesResult, resultFirst, resultLast);
        trimList(mScribblesSource, mFirstFrame, mLastFrame);
        break;
    }
    case kTypeXSheet:
        while (mFirstFrame < first) {
            // The sheet may hold fewer cells than the layer has frames, so the range is moved even
            // when no cell is left to remove.
            if (mCells.Count() > 0) {
                mCells.RemoveRange(0, 1);
            }
            ++mFirstFrame;
        }
        while (last < mLastFrame) {
            if (mCells.Count() > 0) {
                mCells.RemoveRange(mCells.Count() - 1, 1);
            }
            --mLastFrame;
        }
        break;
    default:
        break;
    }
}

cLayer::~cLayer() {
    Release();
}

// Frees the lists of all types and not just the current one, so it suits a type change in either
// direction. ReleaseScribblesData runs first, while the lists and the scribbles data still exist.
void cLayer::ReleaseImages() {
    ReleaseScribblesData();
    DeleteList(mSingleImages);
    DeleteList(mSequenceImages);
    DeleteList(mScribblesSource);
    DeleteList(mScribblesResult);
    delete mScribbles;
    mScribbles = nullptr;
}

// Leaves the layer without content but still a valid object; a second call, such as the one from
// the destructor, finds null pointers and empty texts.
void cLayer::Release() {
    ReleaseImages();
    mCells.Clear();
    mDefaultSourceName = cWString();
    mName = cWString();
}

// Replaces settings and content with those of the other layer. The name, the clip and the id stay
// as they are.
void cLayer::Assign(const cLayer& other) {
    // Without this test ReleaseImages would destroy the very content that is about to be copied.
    if (this == &other) {
        return;
    }
    // Has to be read before CopySettingsFrom overwrites mType; otherwise the comparison below
    // would find no change.
    const int32_t previousType = mType;
    ReleaseImages();
    CopySettingsFrom(other);
    CopyContentFrom(other);
    if (mType != previousType) {
        NotifyTypeChanged(previousType);
    }
    ScheduleScribblesUpdate();
}

// Resets both switches to what the current type starts with: Image gets break off and create on,
// XSheet gets both off, and other types get both on.
void cLayer::ApplySwitchRule() {
    mAutoBreakInstance = 1;
    mAutoCreateInstance = 1;
    if (mType == kTypeXSheet) {
        mAutoBreakInstance = 0;
        mAutoCreateInstance = 0;
    } else if (mType == kTypeImage) {
        mAutoBreakInstance = 0;
    }
}

// The tool state depends on the clip's current layer, so a type change in another layer, or in one
// without a clip, needs no refresh.
void cLayer::NotifyTypeChanged(int32_t previousType) {
    if (mClip != nullptr && mClip->mCurrentLayer == this) {
        RefreshToolState(mClip, previousType);
    }
}

// Changes the type and the switches but no content, so callers install the new list before the
// call. Setting the type the layer already has does nothing, which keeps switches that were set by
// hand.
void cLayer::SetType(int32_t type) {
    const int32_t previousType = mType;
    mType = type;
    if (type != previousType) {
        ApplySwitchRule();
        NotifyTypeChanged(previousType);
    }
}

// Takes ownership of the list and turns the layer into a Sequence. The list must not be one this
// layer already holds, because ReleaseImages deletes those first.
bool cLayer::SetImages(cImageList* list) {
    if (list == nullptr) {
        return false;
    }
    ReleaseImages();
    mSequenceImages = list;
    // The range follows the entry count: 5 entries on a layer starting at frame 10 give a last
    // frame of 14.
    mLastFrame = mFirstFrame + list->Count() - 1;
    SetType(kTypeSequence);
    return false;
}

// The returned list holds exactly one entry whether or not the copy worked, and the caller owns
// it.
cImageList* cLayer::NewListWithFirstImageOf(cImageList* source) const {
    auto* list = new cImageList("", mWidth, mHeight, ListAspect(mClip));
    if (source->CopyImageTo(0, list, 0) == 0) {
        // no image to share: start from an empty one
        list->InsertImage(nullptr, -1);
    }
    return list;
}

bool cLayer::ConvertToSequence() {
    if (mType == kTypeXSheet) {
        // Renders its frames, so the image store lock is taken only around the swap of the lists.
        return ConvertXSheetToSequence();
    }
    nOS::cProcessLockGuard hold(GetImageStoreLock());
    switch (mType) {
    case kTypeSequence:
        return true;
    case kTypeImage: {
        if (mSingleImages == nullptr) {
            return false;
        }
        cImageList* list = NewListWithFirstImageOf(mSingleImages);
        // The single image becomes the first entry and the remaining frames become links to it.
        // Frames 1 to 4 give one image and three links, so the entry count matches the unchanged
        // range.
        for (int32_t frame = mFirstFrame + 1; frame <= mLastFrame; ++frame) {
            list->InsertLink(list->Count() - 1);
        }
        DeleteList(mSingleImages);
        mSequenceImages = list;
        break;
    }
    case kTypeScribbles: {
        if (mScribblesResult == nullptr) {
            return false;
        }
        // A result image that cannot be decoded or stored ends the conversion with the layer as it was.
        auto* list = new cImageList("", mWidth, mHeight, ListAspect(mClip));
        cRGBABlock image(mWidth, mHeight);
        for (int32_t i = 0; i < mScribblesResult->Count(); ++i) {
            if (mScribblesResult->IsLink(i) != 0) {
                // Links are carried over as links, which keeps the exposures and saves decoding
                // the same image again. Passing i - 1 puts the new entry at index i in both
                // branches.
                list->InsertLink(i - 1);
            } else if (mScribblesResult->GetImage(&image, i) == 0 || list->InsertImage(&image, i - 1) == 0) {
                delete list;
                return false;
            }
        }
        // The old lists go only after the new one is complete, since the loop above still reads
        // from the result list and may stop halfway.
        ReleaseImages();
        mSequenceImages = list;
        break;
    }
    default:
        return false;
    }
    SetType(kTypeSequence);
    return true;
}

// Reduces the layer to one image and leaves the frame range alone, so that image then covers the
// whole range. A Sequence keeps the image of its first entry. An XSheet layer is refused.
bool cLayer::ConvertToImage() {
    nOS::cProcessLockGuard hold(GetImageStoreLock());
    switch (mType) {
    case kTypeImage:
        return true;
    case kTypeSequence: {
        if (mSequenceImages == nullptr) {
            return false;
        }
        cImageList* list = NewListWithFirstImageOf(mSequenceImages);
        // The new list has already taken its image from mSequenceImages, so the order of these two
        // steps matters.
        ReleaseImages();
        mSingleImages = list;
        break;
    }
    case kTypeScribbles: {
        if (mScribblesResult == nullptr) {
            return false;
        }
        auto* list = new cImageList("", mWidth, mHeight, ListAspect(mClip));
        cRGBABlock image(mWidth, mHeight);
        if (GetImage(image, 0) == 0 || list->InsertImage(&image, -1) == 0) {
            delete list;
            return false;
        }
        ReleaseImages();
        mSingleImages = list;
        break;
    }
    default:
        return false;
    }
    SetType(kTypeImage);
    return true;
}

// A request to switch this on is ignored for Image and XSheet layers, which keeps the value in
// line with ApplySwitchRule.
void cLayer::SetAutoBreakInstance(bool on) {
    mAutoBreakInstance = (on && mType != kTypeImage && mType != kTypeXSheet) ? 1 : 0;
}

void cLayer::SetAutoCreateInstance(bool on) {
    mAutoCreateInstance = (on && mType != kTypeXSheet) ? 1 : 0;
}

// ---- Per-type image access ------------------------------------------------------------------------------------

cImageList* cLayer::GetEditList() const {
    switch (mType) {
    case kTypeImage:
        return mSingleImages;
    case kTypeSequence:
        return mSequenceImages;
    case kTypeScribbles:
        // Scribbles layers are the one case where the edit list and the shown list differ: edits
        // go to the source, while display reads the result. Code that changes one list's entries
        // must change the other's too, or the same index would mean different frames.
        return mScribblesSource;
    default:
        return nullptr;
    }
}

cImageList* cLayer::GetShownList() const {
    switch (mType) {
    case kTypeImage:
        return mSingleImages;
    case kTypeSequence:
        return mSequenceImages;
    case kTypeScribbles:
        return mScribblesResult;
    default:
        return nullptr;
    }
}

// Returns -1 for a frame outside the range, which callers use as their range test. With a range of
// 10 to 14, frame 12 gives 2, or 0 on an Image layer, whose single entry serves all frames. On an
// XSheet layer the index may still lie past the last cell, so cell access needs its own check.
int32_t cLayer::EntryIndex(int32_t frame) const {
    if (IsOutside(frame)) {
        return -1;
    }
    switch (mType) {
    case kTypeImage:
        return 0;
    case kTypeSequence:
    case kTypeScribbles:
    case kTypeXSheet:
        return frame - mFirstFrame;
    default:
        return -1;
    }
}

int32_t cLayer::ReadImageFrom(cImageList* list, cRGBABlock& image, int32_t frame) const {
    // A frame outside the range counts as a successful read of an empty picture, while a missing
    // list is a failure. The type is tested as well because an XSheet layer has no list at all and
    // must not be taken for a broken one.
    if (IsOutside(frame) && (list != nullptr || mType == kTypeXSheet)) {
        image.Clear();
        return 1;
    }
    if (mType == kTypeXSheet) {
        return RenderXSheetImage(image, frame) ? 1 : 0;
    }
    if (list == nullptr) {
        image.Clear();
        return 0;
    }
    return list->GetImage(&image, EntryIndex(frame));
}

int32_t cLayer::GetImage(cRGBABlock& image, int32_t frame) const {
    return ReadImageFrom(GetShownList(), image, frame);
}

int32_t cLayer::GetEditImage(cRGBABlock& image, int32_t frame) const {
    return ReadImageFrom(GetEditList(), image, frame);
}

// Unlike GetImage, this reports false for a frame outside the range, though the block is cleared
// there too.
bool cLayer::GetThumbnail(int32_t frame, cRGBABlock& image) const {
    if (mType == kTypeXSheet) {
        return GetXSheetThumbnail(frame, image);
    }
    cImageList* list = GetShownList();
    if (list == nullptr || IsOutside(frame)) {
        image.Clear();
        return false;
    }
    list->GetThumbnail(EntryIndex(frame), &image);
    return true;
}

// Writes to the edit list, so on a Scribbles layer it changes the source. A zero result means
// there is no list, the size differs or the store refused the image.
int32_t cLayer::SetImage(const cRGBABlock& image, int32_t frame, uint8_t* dirtyTiles) {
    cImageList* list = GetEditList();
    if (list == nullptr) {
        return 0;
    }
    // Nothing is stored for a frame outside the range, yet the call reports success. Code that
    // adds an entry must therefore extend mLastFrame before it calls this.
    if (IsOutside(frame)) {
        return 1;
    }
    if (image.Width() != mWidth || image.Height() != mHeight) {
        return 0;
    }
    return list->SetImageDirty(image, EntryIndex(frame), dirtyTiles);
}

int32_t cLayer::BlendImageInto(cRGBABlock& target, int32_t frame, int32_t opacity) const {
    if (mType == kTypeXSheet) {
        // The sheet is rendered into a block of its own, so that this layer's opacity and blending
        // mode apply once to the finished picture and not to the parts it is made from.
        cRGBABlock rendered(target.Width(), target.Height());
        if (!rendered.HasPixels() || !RenderXSheetImage(rendered, frame)) {
            return 0;
        }
        rendered.BlendScaledTo(0, &target, 0, opacity, mBlendingMode);
        return 1;
    }
    cImageList* list = GetShownList();
    if (list == nullptr) {
        return 0;
    }
    const int32_t index = mType == kTypeImage ? 0 : frame - mFirstFrame;
    // The row-of-tiles blender copies the tiles out and lets the image store lock go before the workers compose.
    const cImageBlendLayer layer{list, index, opacity, mBlendingMode};
    return BlendImageLayers(&target, &layer, 1);
}

cWString cLayer::GetImageName(int32_t frame) const {
    const int32_t index = EntryIndex(frame);
    if (index < 0) {
        return cWString();
    }
    // For a sheet the cell text serves as the name. A frame past the last cell yields an empty
    // text.
    if (mType == kTypeXSheet) {
        return index < mCells.Count() ? mCells[index] : cWString();
    }
    cImageList* list = GetEditList();
    return list != nullptr ? list->GetImageName(index) : cWString();
}

void cLayer::SetImageName(int32_t frame, const cWString& name) {
    const int32_t index = EntryIndex(frame);
    if (index < 0) {
        return;
    }
    if (mType == kTypeXSheet) {
        if (index < mCells.Count()) {
            // The text is stored as given, so the exposure mark passed as a name makes the frame
            // an exposure.
            mCells[index] = name;
        }
        return;
    }
    if (cImageList* list = GetEditList()) {
        list->SetImageName(index, name);
    }
}

// XSheet layers have no edit list and get the default id here, as does a frame outside the range.
cGUID cLayer::GetImageAuid(int32_t frame) const {
    cImageList* list = GetEditList();
    const int32_t index = EntryIndex(frame);
    return (list != nullptr && index >= 0) ? list->GetImageAUID(index) : cGUID();
}

cGUID cLayer::GetImageContentAuid(int32_t frame) const {
    cImageList* list = GetEditList();
    const int32_t index = EntryIndex(frame);
    return (list != nullptr && index >= 0) ? list->GetContentAUID(index) : cGUID();
}

bool cLayer::ClearImage(int32_t frame) {
    const int32_t index = EntryIndex(frame);
    if (index < 0) {
        return false;
    }
    if (mType == kTypeXSheet) {
        if (index >= mCells.Count()) {
            return false;
        }
        // An empty text is not the exposure mark, so clearing an exposed cell also ends the
        // exposure at this frame.
        mCells[index] = cWString();
        return true;
    }
    cImageList* list = GetEditList();
    return list != nullptr && list->ClearImage(index);
}

// False has two meanings: the entry has content, or there is no entry to ask, as on an XSheet
// layer or outside the range.
bool cLayer::IsImageEmpty(int32_t frame) const {
    cImageList* list = GetEditList();
    const int32_t index = EntryIndex(frame);
    return list != nullptr && index >= 0 && list->IsImageEmpty(index);
}

cPointerArray* cLayer::GetImageUserData(int32_t frame) const {
    cImageList* list = GetEditList();
    const int32_t index = EntryIndex(frame);
    return (list != nullptr && index >= 0) ? list->GetUserData(index) : nullptr;
}

bool cLayer::GetImageTileEntries(int32_t frame, cPointerArray& entries) const {
    // Reads the shown list, so a Scribbles layer delivers the tiles of its result and not of the
    // source that the name and id getters use.
    cImageList* list = GetShownList();
    const int32_t index = EntryIndex(frame);
    return list != nullptr && index >= 0 && list->GetTileEntries(index, entries);
}

bool cLayer::GetImageTileData(int32_t frame, cTileRunStore& store, cPointerArray& tiles, cRGBABlock* workImage) const {
    const int32_t index = EntryIndex(frame);
    if (index < 0) {
        return false;
    }
    if (mType == kTypeXSheet) {
        // A sheet stores no tiles, so the frame is rendered into the work image and encoded from
        // there. That makes the work image mandatory for XSheet layers; for the others it is
        // passed on to the list.
        return workImage != nullptr && GetImage(*workImage, frame) != 0 && EncodeTiles(*workImage, store, tiles);
    }
    cImageList* list = GetShownList();
    return list != nullptr && list->GetTileData(index, store, tiles, workImage);
}

// Marks and instance settings live in the entries of Sequence and Scribbles layers only.
cImageList* cLayer::EntryListAt(int32_t frame, int32_t& index) const {
    // The index is written before any test, so callers may pass an uninitialised variable, but it
    // is usable only when a list comes back.
    index = EntryIndex(frame);
    if ((mType != kTypeSequence && mType != kTypeScribbles) || index < 0) {
        return nullptr;
    }
    return GetEditList();
}

uint32_t cLayer::GetImageMark(int32_t frame) const {
    int32_t index;
    cImageList* list = EntryListAt(frame, index);
    return list != nullptr ? list->GetImageMark(index) : 0;
}

void cLayer::SetImageMark(int32_t frame, uint32_t mark) {
    int32_t index;
    if (cImageList* list = EntryListAt(frame, index)) {
        list->SetImageMark(index, mark);
    }
}

int32_t cLayer::GetInstanceCount(int32_t frame) const {
    int32_t index;
    cImageList* list = EntryListAt(frame, index);
    return list != nullptr ? list->GetInstanceCount(index) : 0;
}

void cLayer::SetInstanceCount(int32_t frame, int32_t count) {
    int32_t index;
    if (cImageList* list = EntryListAt(frame, index)) {
        list->SetInstanceCount(index, count);
    }
}

int32_t cLayer::GetInstanceMode(int32_t frame) const {
    int32_t index;
    cImageList* list = EntryListAt(frame, index);
    return list != nullptr ? list->GetInstanceMode(index) : 0;
}

void cLayer::SetInstanceMode(int32_t frame, int32_t mode) {
    int32_t index;
    if (cImageList* list = EntryListAt(frame, index)) {
        list->SetInstanceMode(index, mode);
    }
}

// ---- Exposures and instances ------------------------------------------------------------------------------------

bool cLayer::IsExposure(int32_t frame) const {
    // An exposure shows the drawing of an earlier frame. On an Image layer that is every frame
    // after the first, since one image fills the range; elsewhere the entry or the cell says so.
    const int32_t index = EntryIndex(frame);
    if (index < 0) {
        return false;
    }
    switch (mType) {
    case kTypeImage:
        return frame != mFirstFrame;
    case kTypeSequence:
    case kTypeScribbles:
        return GetEditList() != nullptr && GetEditList()->IsLink(index) != 0;
    case kTypeXSheet:
        return index < mCells.Count() && mCells[index] == kExposureCell;
    default:
        return false;
    }
}

// An instance ends where the next frame does not continue it. With the cells A, -, -, B on frames
// 1 to 4, frames 3 and 4 are ends; frame 5 lies outside the range, is no exposure and so closes B.
bool cLayer::IsInstanceEnd(int32_t frame) const {
    const int32_t index = EntryIndex(frame);
    if (index < 0) {
        return false;
    }
    switch (mType) {
    case kTypeImage:
        return frame == mLastFrame;
    case kTypeSequence:
    case kTypeScribbles:
        return GetEditList() != nullptr && GetEditList()->IsLink(index + 1) == 0;
    case kTypeXSheet:
        return !IsExposure(frame + 1);
    default:
        return false;
    }
}

// Finds the frame whose drawing the given frame shows. A frame outside the range is returned
// unchanged.
int32_t cLayer::GetInstanceStart(int32_t frame) const {
    const int32_t index = EntryIndex(frame);
    if (index < 0) {
        return frame;
    }
    switch (mType) {
    case kTypeImage:
        return mFirstFrame;
    case kTypeSequence:
    case kTypeScribbles:
        return GetEditList() != nullptr ? mFirstFrame + GetEditList()->ResolveToImage(index) : frame;
    case kTypeXSheet:
        // Walks back over exposure cells to the first cell that is something else. With A, -, - on
        // frames 1 to 3, frame 3 leads to 1.
        for (int32_t f = frame; f >= mFirstFrame; --f) {
            if (!IsExposure(f)) {
                return f;
            }
        }
        // The sheet opens with exposures that continue nothing. The frame before the layer stands
        // for "no drawing", so callers must be ready for a result outside the range.
        return mFirstFrame - 1;
    default:
        return frame;
    }
}

int32_t cLayer::GetSourceFrame(int32_t frame) const {
    const int32_t index = EntryIndex(frame);
    if (index < 0) {
        return frame;
    }
    switch (mType) {
    case kTypeImage:
        return mFirstFrame;
    case kTypeSequence:
    case kTypeScribbles: {
        if (GetEditList() == nullptr) {
            return frame;
        }
        // A negative result means the link leads to no entry, and the first frame then stands in
        // for it.
        const int32_t source = GetEditList()->ResolveLinkIndex(index);
        return source < 0 ? mFirstFrame : mFirstFrame + source;
    }
    case kTypeXSheet:
        return GetInstanceStart(frame);
    default:
        return frame;
    }
}

// Image layers are left alone, as their later frames already count as exposures without any entry
// of their own.
void cLayer::MakeExposure(int32_t frame) {
    const int32_t index = EntryIndex(frame);
    if (index < 0) {
        return;
    }
    if (mType == kTypeSequence || mType == kTypeScribbles) {
        if (GetEditList() != nullptr) {
            GetEditList()->MakeLink(index);
        }
    } else if (mType == kTypeXSheet && index < mCells.Count()) {
        mCells[index] = kExposureCell;
    }
}

void cLayer::BreakExposure(int32_t frame) {
    const int32_t index = EntryIndex(frame);
    // Acts on Sequence and Scribbles layers alone; a sheet cell stops being an exposure when other
    // text is written to it.
    if (index >= 0 && (mType == kTypeSequence || mType == kTypeScribbles) && GetEditList() != nullptr) {
        GetEditList()->Unlink(index);
    }
}

// ---- Frame editing primitives -----------------------------------------------------------------------------------
// The last frame follows the list only when the list really changed, so the entry count and the frame range stay
// in step even for a frame the list has no entry for.

bool cLayer::InsertEmptyFrame(int32_t frame) {
    // The new frame goes after the given one. On a layer starting at 10, frame 12 gives entry 2
    // and the empty image becomes entry 3, shown at frame 13. The frame just before the layer
    // gives -1, which inserts at the front.
    const int32_t i = frame - mFirstFrame;
    nOS::cProcessLockGuard hold(GetImageStoreLock());
    switch (mType) {
    case kTypeImage:
        // There is one entry however long the layer is, so only the range grows.
        ++mLastFrame;
        return true;
    case kTypeSequence:
        if (mSequenceImages == nullptr) {
            return false;
        }
        mSequenceImages->InsertImage(nullptr, i);
        ++mLastFrame;
        return true;
    case kTypeXSheet:
        if (frame >= mFirstFrame - 1 && frame <= mLastFrame) {
            const int32_t position = frame + 1 - mFirstFrame;
            // Drawing cells are inserted between this call and NormalizeXSheetCells, here and in
            // DuplicateFrame and CopyFrameFrom, so the insert works on expanded texts. Keep the
            // two calls as a pair around it.
            ExpandXSheetCells();
            // When the sheet has fewer cells than frames the position can lie past the end, and
            // the cell is appended instead.
            mCells.InsertAt(position <= mCells.Count() ? position : mCells.Count(), cWString());
            NormalizeXSheetCells();
            ++mLastFrame;
        }
        return false;
    case kTypeScribbles:
        if (mScribblesSource == nullptr || mScribblesResult == nullptr) {
            return false;
        }
        mScribblesSource->InsertImage(nullptr, i);
        // Both lists get an entry at the same place, because one index is used for source and
        // result alike.
        mScribblesResult->InsertImage(nullptr, i);
        ++mLastFrame;
        return true;
    default:
        return false;
    }
}

// Adds frames after the given one that go on showing its drawing. A count of zero or less changes
// nothing.
bool cLayer::AddExposures(int32_t frame, int32_t count) {
    if (count <= 0) {
        return false;
    }
    const int32_t i = frame - mFirstFrame;
    nOS::cProcessLockGuard hold(GetImageStoreLock());
    switch (mType) {
    case kTypeImage:
        mLastFrame += count;
        return true;
    case kTypeSequence:
        if (mSequenceImages == nullptr) {
            return false;
        }
        for (int32_t k = 0; k < count; ++k) {
            // Inserting at the same place each time pushes the earlier links to the right, which
            // does no harm since they all continue the same image.
            mSequenceImages->InsertLink(i);
        }
        mLastFrame += count;
        return true;
    case kTypeXSheet: {
        int32_t position = frame + 1 - mFirstFrame;
        // The position is held within the cells: on a layer starting at 10, frame 12 asks for
        // position 3, but a sheet with 2 cells gets the exposures at 2, its end.
        position = position < 0 ? 0 : (position > mCells.Count() ? mCells.Count() : position);
        mCells.InsertAt(position, cWString(kExposureCell), count);
        mLastFrame += count;
        return true;
    }
    case kTypeScribbles:
        if (mScribblesSource == nullptr || mScribblesResult == nullptr) {
            return false;
        }
        for (int32_t k = 0; k < count; ++k) {
            mScribblesSource->InsertLink(i);
            mScribblesResult->InsertLink(i);
        }
        mLastFrame += count;
        return true;
    default:
        return false;
    }
}

// The copy goes directly after the original. CopyImageTo takes the index the new entry will have,
// hence i + 1, where InsertImage takes the entry to insert after.
bool cLayer::DuplicateFrame(int32_t frame) {
    const int32_t i = frame - mFirstFrame;
    nOS::cProcessLockGuard hold(GetImageStoreLock());
    switch (mType) {
    case kTypeImage:
        ++mLastFrame;
        return true;
    case kTypeSequence:
        if (mSequenceImages == nullptr || mSequenceImages->CopyImageTo(i, mSequenceImages, i + 1) == 0) {
            return false;
        }
        ++mLastFrame;
        return true;
    case kTypeXSheet:
        if (!IsOutside(frame) && i < mCells.Count()) {
            ExpandXSheetCells();
            // Copied out first because InsertAt may move the array's storage, which would leave a
            // reference to the element dangling.
            const cWString cell = mCells[i];
            mCells.InsertAt(i + 1, cell);
            NormalizeXSheetCells();
            ++mLastFrame;
        }
        return false;
    case kTypeScribbles:
        if (mScribblesSource == nullptr || mScribblesResult == nullptr ||
            mScribblesSource->CopyImageTo(i, mScribblesSource, i + 1) == 0) {
            return false;
        }
        mScribblesResult->CopyImageTo(i, mScribblesResult, i + 1);
        ++mLastFrame;
        return true;
    default:
        return false;
    }
}

// Later frames move up by one. Removing the only frame of an Image layer leaves the last frame
// before the first, an empty range that ResolveFrame tests for.
bool cLayer::DeleteFrame(int32_t frame) {
    const int32_t i = frame - mFirstFrame;
    nOS::cProcessLockGuard hold(GetImageStoreLock());
    switch (mType) {
    case kTypeImage:
        --mLastFrame;
        return true;
    case kTypeSequence:
        // The source list decides: if it has no entry to remove, the result list and the range are
        // left alone too.
        if (mSequenceImages == nullptr || !mSequenceImages->RemoveImage(i)) {
            return false;
        }
        --mLastFrame;
        return true;
    case kTypeXSheet:
        if (!IsOutside(frame) && i < mCells.Count()) {
            mCells.RemoveRange(i, 1);
            --mLastFrame;
        }
        return false;
    case kTypeScribbles:
        if (mScribblesSource == nullptr || mScribblesResult == nullptr || !mScribblesSource->RemoveImage(i)) {
            return false;
        }
        mScribblesResult->RemoveImage(i);
        --mLastFrame;
        return true;
    default:
        return false;
    }
}

// Uses the cheapest way that keeps the picture: an exposure is added as an exposure, an image of
// equal size is copied as an entry, and anything else is decoded, scaled if needed and stored
// again. An Image layer has its picture replaced; the other types gain a frame at the given place.
bool cLayer::CopyFrameFrom(int32_t frame, const cLayer& source, int32_t sourceFrame) {
    const bool sameSize = source.mWidth == mWidth && source.mHeight == mHeight;
    const int32_t i = frame - mFirstFrame;
    // A frame before the layer is inserted at the front: frame 8 on a layer starting at 10 gives
    // -2, which becomes 0.
    const int32_t front = i < 0 ? 0 : i;
    // AddExposures takes the same lock again on this thread, so the lock has to allow nested
    // holds.
    nOS::cProcessLockGuard hold(GetImageStoreLock());

    // Mark, name, instance count and mode of frame f from the source's entry at g.
    auto copyInstanceSettings = [&]() {
        // When the target frame lies before the layer, the new link is not at that frame and there
        // is no entry to settle.
        if (IsOutside(frame)) {
            return;
        }
        SetImageMark(frame, source.GetImageMark(sourceFrame));
        SetImageName(frame, source.GetImageName(sourceFrame));
        SetInstanceCount(frame, source.GetInstanceCount(sourceFrame));
        SetInstanceMode(frame, source.GetInstanceMode(sourceFrame));
    };
    // A new empty entry at f (at the front when f is before the layer) holding the image.
    auto insertImageAt = [&](cImageList* list, const cRGBABlock& image) {
        list->InsertImage(nullptr, front - 1);
        // Must come before SetImage. An entry appended at the end lies one frame past the old
        // range, and SetImage would skip it without storing the picture.
        ++mLastFrame;
        // SetImage looks up the edit list itself, so the list passed in has to be this layer's
        // edit list.
        SetImage(image, mFirstFrame + front, nullptr);
    };
    // Mark and name of the new entry at f from the source's entry at g.
    auto copyMarkAndName = [&]() {
        SetImageMark(mFirstFrame + front, source.GetImageMark(sourceFrame));
        SetImageName(mFirstFrame + front, source.GetImageName(sourceFrame));
    };
    // The image the source shows at g (its edit image when asked) decoded at the source's size, then brought to this
    // layer's size: bilinearly for an edit image, else by the area-averaging scaler. Null when it cannot be had.
    cRGBABlock decoded(source.mWidth, source.mHeight);
    // Owned here and not in the lambda, because decodeToThisSize returns a pointer into either
    // this block or the decoded one, to be used until the method ends.
    std::unique_ptr<cRGBABlock> scaled;
    auto decodeToThisSize = [&](bool editImage) -> const cRGBABlock* {
        if (!decoded.HasPixels()) {
            return nullptr;
        }
        const int32_t read =
            editImage ? source.GetEditImage(decoded, sourceFrame) : source.GetImage(decoded, sourceFrame);
        if (read == 0) {
            return nullptr;
        }
        if (sameSize) {
            return &decoded;
        }
        scaled.reset(new (std::nothrow) cRGBABlock(mWidth, mHeight));
        if (!scaled || !scaled->HasPixels()) {
            return nullptr;
        }
        if (editImage) {
            decoded.CopyScaledTo(0, scaled.get(), 0);
        } else {
            decoded.ScaleTo(0, scaled.get(), 0);
        }
        return scaled.get();
    };

    switch (mType) {
    case kTypeImage:
        if (mSingleImages == nullptr) {
            return false;
        }
        if (sameSize && (source.mType == kTypeImage || source.mType == kTypeSequence) &&
            source.EntryIndex(sourceFrame) >= 0 && source.GetEditList() != nullptr) {
            cImageList* sourceList = source.GetEditList();
            // An exposure is followed to the image it shows, since a link copied alone into the
            // one-entry list would have nothing to refer to.
            const int32_t shown = sourceList->ResolveLinkIndex(source.EntryIndex(sourceFrame));
            if (sourceList->CopyImageTo(shown, mSingleImages, 0) == 0) {
                return false;
            }
            // The copy went in at index 0 and pushed the old image to 1. Removing the old one
            // afterwards means a failed copy leaves the layer's image in place.
            mSingleImages->RemoveImage(1);
            return true;
        }
        if (const cRGBABlock* image = decodeToThisSize(false)) {
            SetImage(*image, frame, nullptr);
            return true;
        }
        return false;
    case kTypeSequence: {
        if (mSequenceImages == nullptr) {
            return false;
        }
        // A Scribbles source is asked through its result list, the one whose pixels would be
        // copied. Image layers are left out although their later frames count as exposures, so
        // their picture is copied as an entry.
        const bool sourceLink =
            (source.mType == kTypeSequence && source.IsExposure(sourceFrame)) ||
            (source.mType == kTypeScribbles && source.mScribblesResult != nullptr &&
             source.EntryIndex(sourceFrame) >= 0 && source.mScribblesResult->IsLink(source.EntryIndex(sourceFrame)));
        if (sourceLink) {
            // AddExposures inserts after the frame it is given, so frame - 1 makes the new link
            // land on the frame itself.
            AddExposures(frame - 1, 1);
            copyInstanceSettings();
            return true;
        }
        // Equal size lets the entry be copied without decoding it. Scribbles and XSheet sources
        // take the decoding path below even at equal size.
        if (sameSize && (source.mType == kTypeImage || source.mType == kTypeSequence)) {
            const int32_t index = source.EntryIndex(sourceFrame);
            if (index < 0 || source.GetEditList() == nullptr ||
                source.GetEditList()->CopyImageTo(index, mSequenceImages, front) == 0) {
                return false;
            }
            // CopyImageTo adds an entry but knows nothing of the layer's range, so the range is
            // extended here.
            ++mLastFrame;
            return true;
        }
        if (const cRGBABlock* image = decodeToThisSize(false)) {
            insertImageAt(mSequenceImages, *image);
            if (!sameSize && (source.mType == kTypeSequence || source.mType == kTypeScribbles)) {
                copyMarkAndName();
            }
            return true;
        }
        return false;
    }
    case kTypeScribbles: {
        if (source.mType != kTypeScribbles || mScribblesSource == nullptr || mScribblesResult == nullptr) {
            return false;
        }
        if (source.IsExposure(sourceFrame)) {
            AddExposures(frame - 1, 1);
            copyInstanceSettings();
            return true;
        }
        if (!sameSize) {
            // The source image scaled in; the result list gets an empty entry beside it.
            const cRGBABlock* image = decodeToThisSize(true);
            if (image == nullptr) {
                return false;
            }
            // Inserted directly and not through insertImageAt, which extends the range: two calls
            // would count one new frame twice.
            mScribblesResult->InsertImage(nullptr, front - 1);
            insertImageAt(mScribblesSource, *image);
            copyMarkAndName();
            return true;
        }
        const int32_t index = source.EntryIndex(sourceFrame);
        if (index < 0 || source.mScribblesSource == nullptr || source.mScribblesResult == nullptr) {
            return false;
        }
        if (source.mScribblesSource->CopyImageTo(index, mScribblesSource, front) == 0) {
            return false;
        }
        if (source.mScribblesResult->CopyImageTo(index, mScribblesResult, front) == 0) {
            // An empty entry takes the place of a result that could not be copied, so source and
            // result keep the same number of entries.
            mScribblesResult->InsertImage(nullptr, front - 1);
        }
        ++mLastFrame;
        return true;
    }
    case kTypeXSheet: {
        if (source.mType != kTypeXSheet) {
            return false;
        }
        const int32_t index = source.EntryIndex(sourceFrame);
        // The text the source's cell stands for, qualified with the source's own default source name.
        const cWString cell = nXSheet::ExpandedCell(source, index);
        ExpandXSheetCells();
        // Appends when the sheet has fewer cells than the position asks for.
        mCells.InsertAt(front <= mCells.Count() ? front : mCells.Count(), cell);
        NormalizeXSheetCells();
        ++mLastFrame;
        return true;
    }
    default:
        return false;
    }
}

// ---- Images between this layer and other lists ------------------------------------------------------------------

uint32_t cLayer::InsertImageFromList(int32_t frame, cImageList& list, int32_t index) {
    // Returns the id of the copied entry, or 0 when nothing was copied. The frame range is not
    // changed here, unlike in CopyFrameFrom.
    nOS::cProcessLockGuard hold(GetImageStoreLock());
    const int32_t i = frame - mFirstFrame;
    switch (mType) {
    case kTypeImage:
        return mSingleImages != nullptr ? list.CopyImageTo(index, mSingleImages, 0) : 0;
    case kTypeSequence:
        return mSequenceImages != nullptr ? list.CopyImageTo(index, mSequenceImages, i) : 0;
    case kTypeScribbles: {
        if (mScribblesSource == nullptr || mScribblesResult == nullptr) {
            return 0;
        }
        const uint32_t id = list.CopyImageTo(index, mScribblesSource, i);
        if (id != 0) {
            // The source entry went in at index i; inserting after i - 1 puts the empty result at
            // the same index.
            mScribblesResult->InsertImage(nullptr, i - 1);
        }
        return id;
    }
    default:
        return 0;
    }
}

// Copies from the edit list, so a Scribbles layer hands out its source image. XSheet layers have
// no list and yield 0.
uint32_t cLayer::CopyImageToList(int32_t frame, cImageList& list, int32_t index) const {
    cImageList* own = GetEditList();
    const int32_t i = mType == kTypeImage ? 0 : frame - mFirstFrame;
    return own != nullptr ? own->CopyImageTo(i, &list, index) : 0;
}

// Exchanges an entry of the edit list with one of the other list; on a Scribbles layer the result
// list is not touched.
bool cLayer::SwapImageWithList(int32_t frame, cImageList& list, int32_t index) {
    cImageList* own = GetEditList();
    const int32_t i = mType == kTypeImage ? 0 : frame - mFirstFrame;
    return own != nullptr && own->SwapImages(i, &list, index);
}

bool cLayer::LoadImageTiles(int32_t frame) {
    const int32_t i = mType == kTypeImage ? 0 : frame - mFirstFrame;
    switch (mType) {
    case kTypeImage:
    case kTypeSequence:
        if (GetEditList() == nullptr) {
            return false;
        }
        GetEditList()->LoadImageTiles(i);
        return true;
    case kTypeScribbles:
        if (mScribblesSource == nullptr || mScribblesResult == nullptr) {
            return false;
        }
        // Both lists are loaded, since editing reads the source while display reads the result.
        mScribblesSource->LoadImageTiles(i);
        mScribblesResult->LoadImageTiles(i);
        return true;
    default:
        return false;
    }
}

// ---- Settings ---------------------------------------------------------------------------------------------------

void cLayer::SetDensity(double fraction) {
    // Maps 0 to 1 onto 0 to 255, dropping the fraction: 0.5 gives 127.5 and is stored as 127,
    // while 1.2 gives 306 and is stored as 255. The limits are tested on the double because
    // casting a value that does not fit an int32_t is undefined.
    const double value = std::trunc(fraction * 255.0);
    if (!(value > 0.0)) {
        mDensity = 0; // NaN included
    } else if (value > 255.0) {
        mDensity = 255;
    } else {
        mDensity = static_cast<int32_t>(value);
    }
}

void cLayer::SetPreserveTransparency(bool on) {
    if (on) {
        mFlags |= kFlagPreserveTransparency;
    } else {
        mFlags &= ~kFlagPreserveTransparency;
    }
}

void cLayer::SetNameNarrow(const char* text) {
    mName = MultiByteToWString(text, 0);
}

int64_t cLayer::GetImagesMemorySize() const {
    // A layer holds the lists of one type, so the first list found is the whole answer; a
    // Scribbles layer has two, which are added up below.
    if (mSequenceImages != nullptr) {
        return mSequenceImages->MemorySize(-1);
    }
    if (mSingleImages != nullptr) {
        return mSingleImages->MemorySize(-1);
    }
    int64_t size = 0;
    if (mScribblesResult != nullptr) {
        size += mScribblesResult->MemorySize(-1);
    }
    if (mScribblesSource != nullptr) {
        size += mScribblesSource->MemorySize(-1);
    }
    return size;
}

int64_t cLayer::GetMemorySize() const {
    // sizeof covers the object itself; the memory behind the cells, the names and the scribbles
    // data is not counted.
    return GetImagesMemorySize() + int64_t(sizeof(cLayer));
}

// ---- Frame resolution -------------------------------------------------------------------------------------------

class cCollectedLayers {
public:
    // True the first time the layer is met at the frame.
    bool Add(const cLayer* layer, int32_t frame) { return mMet.insert({layer, frame}).second; }

private:
    // Keyed by layer and frame together, so a layer met again at another frame still counts as
    // new.
    std::set<std::pair<const cLayer*, int32_t>> mMet;
};

// Appends a reference to the image a layer shows at a frame, or lets a sheet add those of the
// layers it uses. False means this call added nothing or the sheet's collection reported so.
bool cLayer::CollectImageRefs(const cLayer* layer, int32_t frame, tImageRefList& references, tLayerStack& visited,
                              double opacity, cCollectedLayers* collected) {
    if (layer == nullptr) {
        return false;
    }
    // A layer already on the stack is refused at any frame, which stops a sheet that leads back to
    // itself from recursing without end.
    for (int32_t i = 0; i < visited.Count(); ++i) {
        if (visited[i] == layer) {
            return false;
        }
    }
    if (layer->IsOutside(frame)) {
        return false;
    }
    // This record works across branches: a layer reached twice at the same frame adds its image
    // once. It comes after the range test, so frames that show nothing are not recorded.
    if (collected != nullptr && !collected->Add(layer, frame)) {
        return false;
    }
    cImageList* list = nullptr;
    switch (layer->mType) {
    case kTypeImage:
        list = layer->mSingleImages;
        break;
    case kTypeSequence:
        list = layer->mSequenceImages;
        break;
    case kTypeScribbles:
        list = layer->mScribblesResult;
        break;
    case kTypeXSheet: {
        // Only an exposure-sheet layer leads on to other layers: a new collection keeps its record from here.
        if (collected != nullptr) {
            return nXSheet::CollectXSheetImageRefs(layer, frame, references, visited, opacity, collected);
        }
        // Lives for the duration of this outermost sheet call and is handed down by pointer. The
        // sheet itself goes in first, so meeting it again at this frame adds nothing.
        cCollectedLayers own;
        own.Add(layer, frame);
        return nXSheet::CollectXSheetImageRefs(layer, frame, references, visited, opacity, &own);
    }
    default:
        // Video layers have no images.
        return false;
    }
    if (list == nullptr) {
        return false;
    }
    cImageRef reference;
    reference.mList = list;
    reference.mUniqueId = list->GetImageId(layer->EntryIndex(frame));
    reference.mOpacity = opacity;
    // The layer's own mode goes along with the reference, while the opacity is the one the caller
    // passed in.
    reference.mBlendingMode = layer->mBlendingMode;
    references.Append(reference);
    return true;
}

// Maps a frame outside the layer's range to the one shown there, by its pre or post behaviour.
// True means a frame was found; outFrame is written only then, whereas outReversed is written
// either way. Both pointers may be null.
bool cLayer::ResolveFrame(const cMultiProject* clip, const cLayer* layer, int32_t frame, int32_t* outFrame,
                          bool* outReversed) {
    if (layer == nullptr) {
        if (outReversed != nullptr) {
            *outReversed = false;
        }
        return false;
    }
    // 64-bit arithmetic: frame distances of extreme frame numbers do not fit 32 bits.
    const int64_t a = frame;
    const int64_t first = layer->mFirstFrame;
    const int64_t last = layer->mLastFrame;
    bool reversed = false;
    int64_t resolved = a;
    // A layer without frames (last before first) shows nothing; its cycle lengths would be 0.
    const bool hasFrames = last >= first;
    if (hasFrames && layer->mPostBehaviour != kBehaviourNone && a > last) {
        if (layer->mPostBehaviour == kBehaviourPingPong) {
            // With a single frame n below would be 0 and the modulo a division by zero.
            if (last == first) {
                resolved = first;
            } else {
                const int64_t m = a - first;
                const int64_t n = last - first;
                const int64_t r = m % n;
                // An odd number of passes runs backwards. For frames 1 to 5, frame 6 gives m 5, n
                // 4, r 1 and one pass, so it shows frame 4 in reverse; frame 9 gives r 0 after two
                // passes and shows frame 1. The end frames are not shown twice in a row.
                if ((m / n) % 2 != 0) {
                    resolved = last - r;
                    reversed = true;
                } else {
                    resolved = first + r;
                }
            }
        } else if (layer->mPostBehaviour == kBehaviourHold) {
            resolved = last;
        } else {
            // Repeats the range from its start: for frames 1 to 5, frame 6 gives 5 % 5 = 0 and
            // shows frame 1, and frame 12 gives 11 % 5 = 1 and shows frame 2.
            resolved = first + std::llabs((a - first) % (last - first + 1));
        }
    } else if (hasFrames && layer->mPreBehaviour != kBehaviourNone && a < first) {
        if (layer->mPreBehaviour == kBehaviourPingPong) {
            if (last == first) {
                resolved = first;
            } else {
                const int64_t m = a - first;
                const int64_t n = last - first;
                const int64_t r = std::llabs(m % n);
                // Here m is negative and the division rounds towards zero, so the pass next to the
                // layer is number 0 and runs backwards. For frames 1 to 5, frame 0 shows frame 2
                // reversed, and frame -4 gives r 1 in pass -1 and shows frame 4 forwards. The test
                // is against 0 because an odd negative number leaves -1.
                if ((m / n) % 2 != 0) {
                    resolved = last - r;
                } else {
                    resolved = first + r;
                    reversed = true;
                }
            }
        } else if (layer->mPreBehaviour == kBehaviourHold) {
            resolved = first;
        } else {
            // Counts back from the last frame so that the cycle ends right before the layer: for
            // frames 1 to 5, frame 0 shows 5 and frame -1 shows 4.
            resolved = last - (std::llabs(a - last) % (last - first + 1));
        }
    }
    if (outReversed != nullptr) {
        // The direction is reported only when the clip has a field order set. The clip passed in
        // takes precedence over the layer's own.
        const cMultiProject* owner = clip != nullptr ? clip : layer->mClip;
        *outReversed = reversed && owner != nullptr && owner->mFieldOrder != 0;
    }
    // With no behaviour set, a frame outside the range was left unchanged above and is turned down
    // here.
    if (!hasFrames || resolved < first || resolved > last) {
        return false;
    }
    if (outFrame != nullptr) {
        *outFrame = static_cast<int32_t>(resolved);
    }
    return true;
}

// ---- Scribbles data ---------------------------------------------------------------------------------------------

namespace {
// Text number given to LocalizedText for the name of the background entry.
constexpr int32_t kNameScribblesBackground = 11085120;
// Opaque cyan: alpha 255, red 0, green 255, blue 255.
constexpr uint32_t kScribblesBackgroundColor = 0xff00ffff;
} // namespace

cLayerScribbles::cLayerScribbles() {
    // Each new set of scribbles data gets a background entry with a fresh id, along with the
    // default colour and name.
    mBackground.mAUID.Create();
    mBackground.mColor = kScribblesBackgroundColor;
    mBackground.mName = nBase::nUserInteraction::LocalizedText(kNameScribblesBackground);
}

void cLayer::SetScribblesBackground(const cScribblesColor& entry) {
    // Setting scribbles data on a layer of another type, or without its data, is quietly ignored
    // here and in the setters below.
    if (mType == kTypeScribbles && mScribbles != nullptr) {
        mScribbles->mBackground = entry;
    }
}

const cScribblesColor* cLayer::GetScribblesBackground() const {
    // Points into the layer's own data, so it is no longer valid once ReleaseImages has run, for
    // example through Assign or a conversion.
    return mType == kTypeScribbles && mScribbles != nullptr ? &mScribbles->mBackground : nullptr;
}

void cLayer::SetScribblesColors(const tScribblesColorList& colors) {
    // Passing back the list obtained from GetScribblesColors is recognised by its address and
    // skipped.
    if (mType == kTypeScribbles && mScribbles != nullptr && &colors != &mScribbles->mColors) {
        mScribbles->mColors = colors;
    }
}

const tScribblesColorList* cLayer::GetScribblesColors() const {
    return mType == kTypeScribbles && mScribbles != nullptr ? &mScribbles->mColors : nullptr;
}

void cLayer::SetScribblesTextures(const tScribblesTextureList& textures) {
    if (mType == kTypeScribbles && mScribbles != nullptr && &textures != &mScribbles->mTextures) {
        mScribbles->mTextures = textures;
    }
}

const tScribblesTextureList* cLayer::GetScribblesTextures() const {
    return mType == kTypeScribbles && mScribbles != nullptr ? &mScribbles->mTextures : nullptr;
}

// Builds the key under which a texture's grid is looked up in an image's user data; the id in it
// keeps the grids of different textures apart.
cWString TexturizeGridName(const cGUID& texture) {
    return cWString(u"ScribblesTexturizeGrid_") + texture.ToString();
}

bool cLayer::HasTexturizeGrid(int32_t frame) const {
    const tScribblesTextureList* textures = GetScribblesTextures();
    if (textures == nullptr || textures->empty() || IsOutside(frame)) {
        return false;
    }
    const cPointerArray* list = GetImageUserData(frame);
    // Looks for the grid of the first texture only. The empty test above is what makes front()
    // valid.
    return list != nullptr && UserDataFind(*list, TexturizeGridName(textures->front().mAUID)) != nullptr;
}

// An id already in the list is not added again, so repeated calls leave one entry.
void cLayer::AddScribblesSource(int32_t id) {
    if (mType != kTypeScribbles || mScribbles == nullptr) {
        return;
    }
    cValueArray<int32_t>& ids = mScribbles->mSourceIds;
    for (int32_t i = 0; i < ids.Count(); ++i) {
        if (ids[i] == id) {
            return;
        }
    }
    ids.Append(id);
}

void cLayer::RemoveScribblesSource(int32_t id) {
    if (mType != kTypeScribbles || mScribbles == nullptr) {
        return;
    }
    cValueArray<int32_t>& ids = mScribbles->mSourceIds;
    // Runs from the end because a removal shifts the entries after it, and those have already been
    // checked.
    for (int32_t i = ids.Count() - 1; i >= 0; --i) {
        if (ids[i] == id) {
            ids.RemoveRange(i, 1);
        }
    }
}

void cLayer::GetScribblesSources(cValueArray<int32_t>& ids) const {
    // Empties the output first, so the caller gets an empty list, not stale ids, when this is not
    // a Scribbles layer.
    ids.RemoveRange(0, ids.Count());
    if (mType == kTypeScribbles && mScribbles != nullptr) {
        for (int32_t i = 0; i < mScribbles->mSourceIds.Count(); ++i) {
            ids.Append(mScribbles->mSourceIds[i]);
        }
    }
}

void cLayer::AddScribblesListener(const cScribblesListener& listener) {
    if (mType == kTypeScribbles && mScribbles != nullptr) {
        // No test for duplicates: a listener added twice is called twice per notice and has to be
        // removed twice.
        mScribbles->mListeners.push_back(listener);
    }
}

void cLayer::RemoveScribblesListener(const cScribblesListener& listener) {
    // The type is not tested here as it is when adding, so a listener can be taken off as long as
    // the data exists.
    if (mScribbles == nullptr) {
        return;
    }
    auto& listeners = mScribbles->mListeners;
    for (auto it = listeners.begin(); it != listeners.end(); ++it) {
        // A listener is identified by target and data together, so one callback may be registered
        // for several objects.
        if (it->mTarget == listener.mTarget && it->mData == listener.mData) {
            listeners.erase(it);
            // Returning at once matters, since the erase has invalidated the iterator.
            return;
        }
    }
}

void cLayer::NotifyScribblesListeners() {
    if (mType != kTypeScribbles || mScribbles == nullptr) {
        return;
    }
    // A listener may add or remove listeners: call the ones there were when the notice began.
    const std::vector<cScribblesListener> listeners = mScribbles->mListeners;
    // A listener removed by an earlier one during this loop is still called from the copy, so its
    // data has to stay valid until the notice ends. One added meanwhile is first called at the
    // next notice.
    for (const cScribblesListener& listener : listeners) {
        if (listener.mTarget != nullptr) {
            listener.mTarget(this, listener.mData);
        }
    }
}
