/*
 * Keeps the coloured result images of a Scribbles layer in step with its scribble drawings and
 * with the line images of its source layers. Scheduling an update copies the layer and its sources
 * as a baseline and registers a callback. When the callbacks run, the layer is compared with that
 * baseline, the frames that differ are queued, and each is recomputed by filling the areas between
 * the lines with scribble colours. A new baseline is then taken, so every successful run starts
 * the next cycle. Source ids and source snapshots are parallel lists and have to be changed
 * together. The conversions at the start turn other layer types into this form.
 */
#include "document/layer_scribbles.h"

#include <algorithm>
#include <memory>
#include <new>
#include <unordered_set>

#include "document/image_list.h"
#include "document/internal/edit_support.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string_list.h"
#include "image/blending_modes.h"
#include "image/rgba_block.h"

namespace {

constexpr int32_t kTextScribblesColorName = 11085184;
constexpr int32_t kTextScribblesProgress = 11085121;
// More distinct pixel values than this cannot become scribbles.
constexpr size_t kMaxScribblesValues = 100;

// Packs a pixel with alpha in the top byte, then red, green and blue, so opaque pure red is
// 0xFFFF0000. The recorded colours and the background use the same layout and can be compared
// directly.
uint32_t PixelWord(const cRGBAPixel& p) {
    return uint32_t(p.b) | (uint32_t(p.g) << 8) | (uint32_t(p.r) << 16) | (uint32_t(p.a) << 24);
}

// Scribbles are opaque marks: every pixel that is not fully opaque becomes 0.
void KeepOpaquePixels(cRGBABlock& image) {
    // Widened before multiplying, so that a very large image does not overflow 32 bits.
    const int64_t count = int64_t(image.Width()) * image.Height();
    cRGBAPixel* pixels = image.Pixels();
    for (int64_t i = 0; i < count; ++i) {
        if (pixels[i].a != 255) {
            // The colour is cleared along with the alpha, so all dropped pixels have the same
            // value 0 and count as one when distinct values are counted.
            pixels[i] = cRGBAPixel{0, 0, 0, 0};
        }
    }
}

// Fully transparent and fully opaque both pass; only values from 1 to 254 count as partial.
bool HasPartialAlpha(const cRGBABlock& image) {
    const int64_t count = int64_t(image.Width()) * image.Height();
    const cRGBAPixel* pixels = image.Pixels();
    for (int64_t i = 0; i < count; ++i) {
        if (pixels[i].a != 0 && pixels[i].a != 255) {
            return true;
        }
    }
    return false;
}

// These are the types whose shown image can be compared entry by entry through GetShownList.
bool IsImageOrSequence(const cLayer* layer) {
    return layer->mType == cLayer::kTypeImage || layer->mType == cLayer::kTypeSequence;
}

// The entry a layer of type Image or Sequence shows at its own frame, or -1.
int32_t ShownEntry(const cLayer* layer, int32_t frame) {
    cImageList* list = layer->GetShownList();
    if (list == nullptr) {
        return -1;
    }
    if (layer->mType == cLayer::kTypeImage) {
        // An Image layer shows its one picture at whatever frame is asked for.
        return 0;
    }
    // Links are followed to the drawing they repeat. With first frame 10 and a list of drawing,
    // link, drawing, frame 11 is index 1 and resolves to 0.
    return list->ResolveLinkIndex(frame - layer->mFirstFrame);
}

// Walks the existing sources of a Scribbles layer in order (ids without a layer are removed) and tells whether clip
// frame `frame` repeats frame - 1 for every one of them: both frames show nothing, or both show the same source frame.
bool IsPureRepeat(cLayer& layer, int32_t frame, bool* anyShows) {
    // Without sources this stays true and nothing shows, so callers also have to look at the
    // number of ids. The loop runs to the end even when a difference is found, because it also
    // prunes the ids and gathers whether any source shows.
    bool pure = true;
    bool shows = false;
    cValueArray<int32_t>& ids = layer.mScribbles->mSourceIds;
    for (int32_t k = 0; k < ids.Count();) {
        const cLayer* source = cMultiProject::FindLayerById(layer.mClip, ids[k]);
        if (source == nullptr) {
            // The next id slides into position k, so k is not advanced.
            ids.RemoveRange(k, 1);
            continue;
        }
        int32_t before = 0;
        int32_t at = 0;
        const bool showsBefore = cLayer::ResolveFrame(layer.mClip, source, frame - 1, &before, nullptr);
        const bool showsAt = cLayer::ResolveFrame(layer.mClip, source, frame, &at, nullptr);
        shows = shows || showsAt;
        // Comparing source frames rather than frame numbers lets a hold in the source count as a
        // repeat, although the two frames have different numbers.
        if (showsBefore != showsAt || (showsAt && source->GetSourceFrame(before) != source->GetSourceFrame(at))) {
            pure = false;
        }
        ++k;
    }
    if (anyShows != nullptr) {
        *anyShows = shows;
    }
    return pure;
}

using nEditSupport::ContainsId;

int32_t IndexOf(const cValueArray<int32_t>& ids, int32_t id) {
    for (int32_t i = 0; i < ids.Count(); ++i) {
        if (ids[i] == id) {
            return i;
        }
    }
    return -1;
}

// ---- The stand-in colour-region computation ----------------------------------------------------------------------

// Regions are the 4-connected areas where the line image is less than half opaque; each takes the colour of the first
// opaque scribble met in scan order inside it, and stays transparent without one. Line pixels stay transparent.
bool FloodFillScribbleRegions(std::vector<uint32_t>& colors, cRGBABlock& result, const cRGBABlock& lines,
                              const cRGBABlock& scribbles, uint32_t background) {
    const int32_t width = result.Width();
    const int32_t height = result.Height();
    colors.clear();
    // The background is the first colour in the list whether or not the fill goes ahead, even when
    // the sizes do not match.
    colors.push_back(background);
    if (lines.Width() != width || lines.Height() != height || scribbles.Width() != width ||
        scribbles.Height() != height) {
        return false;
    }
    // Line pixels and areas without a scribble are not written below, so they rely on this for
    // being transparent.
    result.Clear();
    const int64_t count = int64_t(width) * height;
    // A visited map rather than a numbering: -1 is untouched and 1 is taken.
    std::vector<int32_t> region(size_t(count), -1);
    std::vector<int64_t> stack;
    std::vector<int64_t> members;
    for (int64_t start = 0; start < count; ++start) {
        // An alpha of 128 or more is a wall, so the soft edge of a line is filled up to about half
        // its opacity.
        if (region[size_t(start)] >= 0 || lines.Pixels()[start].a >= 128) {
            continue;
        }
        members.clear();
        stack.push_back(start);
        // Pixels are marked when pushed, not when popped; otherwise a pixel with several open
        // neighbours would be pushed more than once.
        region[size_t(start)] = 1;
        bool found = false;
        uint32_t color = 0;
        while (!stack.empty()) {
            const int64_t at = stack.back();
            stack.pop_back();
            members.push_back(at);
            if (!found && scribbles.Pixels()[at].a == 255) {
                found = true;
                color = PixelWord(scribbles.Pixels()[at]);
            }
            const int32_t x = int32_t(at % width);
            const int32_t y = int32_t(at / width);
            // The column tests keep the fill from wrapping: in an image 8 wide, pixel 8 starts the
            // second row, and 8 - 1 would be the end of the first. Neighbours off the image become
            // -1 and are skipped.
            const int64_t next[4] = {x > 0 ? at - 1 : -1, x + 1 < width ? at + 1 : -1, y > 0 ? at - width : -1,
                                     y + 1 < height ? at + width : -1};
            for (int64_t n : next) {
                if (n >= 0 && region[size_t(n)] < 0 && lines.Pixels()[n].a < 128) {
                    region[size_t(n)] = 1;
                    stack.push_back(n);
                }
            }
        }
        if (!found) {
            continue;
        }
        // Members are in fill order; the first scribble in scan order decides the colour.
        int64_t first = count;
        for (int64_t m : members) {
            if (scribbles.Pixels()[m].a == 255 && m < first) {
                first = m;
            }
        }
        color = PixelWord(scribbles.Pixels()[first]);
        const cRGBAPixel pixel = ArgbPixel(color);
        for (int64_t m : members) {
            result.Pixels()[m] = pixel;
        }
        // Two areas of the same colour give one list entry, and so does an area in the background
        // colour.
        if (std::find(colors.begin(), colors.end(), color) == colors.end()) {
            colors.push_back(color);
        }
    }
    return true;
}

// Null selects the built-in flood fill.
tFillScribbleRegions gFillHook = nullptr;

// A static inside a function is built on first use, so callbacks can be registered before this
// file's own globals are initialised.
std::vector<cChangeCallback>& ChangeCallbacks() {
    static std::vector<cChangeCallback> callbacks;
    return callbacks;
}

// A callback is identified by its function together with its data, so one function can be
// registered for many layers.
bool SameCallback(const cChangeCallback& a, const cChangeCallback& b) {
    return a.mTarget == b.mTarget && a.mData == b.mData;
}

} // namespace

// ---- Colour-region services --------------------------------------------------------------------------------------

void SetFillScribbleRegionsHook(tFillScribbleRegions hook) {
    gFillHook = hook;
}

bool FillScribbleRegions(std::vector<uint32_t>& colors, cRGBABlock& result, const cRGBABlock& lines,
                         const cRGBABlock& scribbles, uint32_t background) {
    // A hook replaces the flood fill altogether, so it is also responsible for filling the colour
    // list, which the caller records afterwards.
    if (gFillHook != nullptr) {
        return gFillHook(colors, result, lines, scribbles, background);
    }
    return FloodFillScribbleRegions(colors, result, lines, scribbles, background);
}

// Colours are only added, never removed, so one that has vanished from the drawings keeps its
// entry and name. The background has its own place and is not listed. An empty list changes
// nothing.
void RecordScribblesColors(cLayer* layer, int32_t /*frame*/, const std::vector<uint32_t>& colors) {
    if (layer == nullptr || layer->mType != cLayer::kTypeScribbles || layer->mScribbles == nullptr) {
        return;
    }
    cLayerScribbles& data = *layer->mScribbles;
    for (uint32_t color : colors) {
        if (color == data.mBackground.mColor) {
            continue;
        }
        const bool listed = std::any_of(data.mColors.begin(), data.mColors.end(),
                                        [color](const cScribblesColor& entry) { return entry.mColor == color; });
        if (!listed) {
            cScribblesColor entry;
            // Each entry gets an id of its own, since all new entries start with the same
            // localized name.
            entry.mAUID.Create();
            entry.mColor = color;
            entry.mName = nBase::nUserInteraction::LocalizedText(kTextScribblesColorName);
            data.mColors.push_back(entry);
        }
    }
}

// Looks at the image the layer shows at the frame and compares whole pixel words, alpha included,
// so the colour has to be passed with its alpha. A frame without an image contains no colour.
bool IsScribblesColorPresent(const cLayer* layer, int32_t frame, uint32_t color) {
    if (layer == nullptr) {
        return false;
    }
    cRGBABlock image(layer->mWidth, layer->mHeight);
    if (layer->GetImage(image, frame) == 0) {
        return false;
    }
    const int64_t count = int64_t(image.Width()) * image.Height();
    for (int64_t i = 0; i < count; ++i) {
        if (PixelWord(image.Pixels()[i]) == color) {
            return true;
        }
    }
    return false;
}

// ---- Change callbacks ----------------------------------------------------------------------------------------------

void AddChangeCallback(const cChangeCallback& callback) {
    // Duplicates are not filtered out: a callback added twice runs twice. A caller that wants it
    // once removes it first, as ScheduleScribblesUpdate does.
    ChangeCallbacks().push_back(callback);
}

// Takes out the first match only and returns at once, because erasing invalidates the iterator. A
// callback that is not registered is ignored.
void RemoveChangeCallback(const cChangeCallback& callback) {
    auto& callbacks = ChangeCallbacks();
    for (auto it = callbacks.begin(); it != callbacks.end(); ++it) {
        if (SameCallback(*it, callback)) {
            callbacks.erase(it);
            return;
        }
    }
}

void RunChangeCallbacks() {
    // A callback may remove others (a layer freed by it): each one still due is looked up before it runs.
    const std::vector<cChangeCallback> due = ChangeCallbacks();
    // The loop runs over a copy, so callbacks added during the run wait for the next one. Running
    // a callback does not unregister it.
    for (const cChangeCallback& callback : due) {
        const auto& live = ChangeCallbacks();
        const bool registered =
            std::any_of(live.begin(), live.end(), [&](const cChangeCallback& c) { return SameCallback(c, callback); });
        if (registered && callback.mTarget != nullptr) {
            callback.mTarget(callback.mData);
        }
    }
}

int32_t GetChangeCallbackCount() {
    return int32_t(ChangeCallbacks().size());
}

// ---- The layer's scribbles data -----------------------------------------------------------------------------------

cLayerScribbles::cLayerScribbles(const cLayerScribbles& other)
    : mColors(other.mColors), mBackground(other.mBackground), mTextures(other.mTextures), mSourceIds(other.mSourceIds),
      mListeners(other.mListeners) {}

cLayerScribbles::~cLayerScribbles() {
    FreeSnapshots();
}

// Snapshots are whole layers owned by this object, and the copy constructor does not carry them
// over, so no two objects free the same one. The pointers are reset because conversions and
// ReleaseScribblesData call this long before the destructor does.
void cLayerScribbles::FreeSnapshots() {
    delete mSavedSnapshot;
    mSavedSnapshot = nullptr;
    delete mSnapshot;
    mSnapshot = nullptr;
    for (cLayer* snapshot : mSourceSnapshots) {
        delete snapshot;
    }
    mSourceSnapshots.clear();
}

// ---- Conversions ---------------------------------------------------------------------------------------------------

namespace {

// An exposure-sheet layer becomes a Scribbles layer whose source images are its rendered cells: a new drawing where
// the expanded cell text changes, a link where it repeats. No colour or alpha check applies.
bool ConvertXSheetToScribbles(cLayer& layer) {
    const double aspect = layer.mClip != nullptr ? layer.mClip->mPixelAspect : 1.0;
    // Both lists are built aside, so a return on failure frees them and leaves the layer's own
    // lists alone.
    auto source = std::make_unique<cImageList>("", layer.mWidth, layer.mHeight, aspect);
    auto result = std::make_unique<cImageList>("", layer.mWidth, layer.mHeight, aspect);
    layer.ExpandXSheetCells();
    // The expanded text is copied and the cells are normalized again at once, so a failure further
    // down does not leave the layer with expanded cells.
    const cWStringList expanded = layer.mCells;
    layer.NormalizeXSheetCells();
    cRGBABlock image(layer.mWidth, layer.mHeight);
    const cWString none;
    for (int32_t frame = layer.mFirstFrame; frame <= layer.mLastFrame; ++frame) {
        const int32_t i = frame - layer.mFirstFrame;
        const cWString& cell = i < expanded.Count() ? expanded[i] : none;
        // Frames beyond the last cell count as empty cells. The first frame is never a repeat
        // because there is no entry to link to. Expanded cells A, A, B give a drawing, a link and
        // a drawing.
        const bool repeat = i > 0 && cell == (i - 1 < expanded.Count() ? expanded[i - 1] : none);
        if (repeat) {
            source->InsertLink(source->Count() - 1);
            result->InsertLink(result->Count() - 1);
            continue;
        }
        // A cell that cannot be rendered becomes an empty drawing and does not stop the
        // conversion.
        if (!layer.RenderXSheetImage(image, frame)) {
            image.Clear();
        }
        if (source->InsertImage(&image, source->Count() - 1) == 0) {
            return false;
        }
        // The result list gets an empty entry for every drawing, keeping the two lists parallel
        // until the update computes the images.
        result->InsertImage(nullptr, result->Count() - 1);
    }
    // An empty frame range leaves nothing to convert.
    if (source->Count() == 0) {
        return false;
    }
    if (layer.mScribbles == nullptr) {
        layer.mScribbles = new cLayerScribbles();
    } else {
        // Scribbles data the layer already has keeps its colours and source ids; only the
        // background goes back to its default.
        const cLayerScribbles fresh;
        layer.mScribbles->mBackground = fresh.mBackground;
    }
    layer.mScribbles->FreeSnapshots();
    // The old lists go only now, when nothing after this point can fail.
    delete layer.mScribblesSource;
    delete layer.mScribblesResult;
    layer.mScribblesSource = source.release();
    layer.mScribblesResult = result.release();
    // The type must be set before the update is scheduled, because ScheduleScribblesUpdate ignores
    // layers of other types.
    layer.SetType(cLayer::kTypeScribbles);
    layer.ClearXSheetCells();
    layer.ScheduleScribblesUpdate();
    return true;
}

} // namespace

// A layer that is a Scribbles layer already succeeds unchanged. Image and Sequence layers are
// collected into a new list frame by frame, and the layer is not altered until SetScribblesImages
// accepts that list.
bool cLayer::ConvertToScribbles() {
    if (mType == kTypeScribbles) {
        return true;
    }
    if (mType == kTypeXSheet) {
        return ConvertXSheetToScribbles(*this);
    }
    if (mType != kTypeImage && mType != kTypeSequence) {
        return false;
    }
    auto list = std::make_unique<cImageList>("", mWidth, mHeight, mClip != nullptr ? mClip->mPixelAspect : 1.0);
    std::unordered_set<uint32_t> values;
    cRGBABlock image(mWidth, mHeight);
    for (int32_t frame = mFirstFrame; frame <= mLastFrame; ++frame) {
        // A link needs an entry before it, so a first frame that is an exposure is stored as a
        // drawing.
        if (IsExposure(frame) && list->Count() > 0) {
            list->InsertLink(list->Count() - 1);
            continue;
        }
        if (GetImage(image, frame) == 0) {
            return false;
        }
        // This has to come before the counting: soft edges would otherwise bring in many
        // translucent values, which now all become the single value 0.
        KeepOpaquePixels(image);
        const int64_t count = int64_t(mWidth) * mHeight;
        for (int64_t i = 0; i < count; ++i) {
            values.insert(PixelWord(image.Pixels()[i]));
            // The set spans all frames, so the limit applies to the layer as a whole. A cleared
            // pixel's 0 counts too; 100 values pass and the 101st refuses the conversion.
            if (values.size() > kMaxScribblesValues) {
                return false;
            }
        }
        if (list->InsertImage(&image, list->Count() - 1) == 0) {
            return false;
        }
    }
    if (!SetScribblesImages(list.get())) {
        return false;
    }
    // SetScribblesImages has taken the list over, so the pointer is let go. When it refuses, the
    // list is still owned here and is freed on return.
    list.release();
    return true;
}

// Takes ownership of the list only when it returns true. The list must not be one the layer
// already holds, because those are deleted before it is stored.
bool cLayer::SetScribblesImages(cImageList* list) {
    if (list == nullptr || list->Count() == 0) {
        return false;
    }
    {
        cRGBABlock image(mWidth, mHeight);
        for (int32_t i = 0; i < list->Count(); ++i) {
            // A link shows a drawing that is checked at its own entry.
            if (list->IsLink(i) != 0) {
                continue;
            }
            // All entries are checked before anything is deleted, so a refused list leaves the
            // layer as it was.
            if (list->GetImage(&image, i) == 0 || HasPartialAlpha(image)) {
                return false;
            }
        }
    }
    delete mSingleImages;
    mSingleImages = nullptr;
    delete mSequenceImages;
    mSequenceImages = nullptr;
    delete mScribblesSource;
    mScribblesSource = nullptr;
    if (mScribbles == nullptr) {
        mScribbles = new cLayerScribbles();
    } else {
        const cLayerScribbles fresh;
        mScribbles->mBackground = fresh.mBackground;
    }
    mScribblesSource = list;
    if (mScribblesResult == nullptr) {
        mScribblesResult = new cImageList("", mWidth, mHeight, mClip != nullptr ? mClip->mPixelAspect : 1.0);
    }
    // Existing results are kept and new entries follow the source's links. Position 0 always gets
    // an image, as there is nothing before it to repeat.
    while (mScribblesResult->Count() < list->Count()) {
        const int32_t position = mScribblesResult->Count();
        if (position > 0 && list->IsLink(position) != 0) {
            mScribblesResult->InsertLink(position - 1);
        } else {
            mScribblesResult->InsertImage(nullptr, position - 1);
        }
    }
    // Entries are taken from the end, so the remaining results keep their frames.
    while (mScribblesResult->Count() > list->Count()) {
        mScribblesResult->RemoveImage(mScribblesResult->Count() - 1);
    }
    // The first frame stays and the list decides the length: first frame 5 with three entries ends
    // at 7.
    mLastFrame = mFirstFrame + list->Count() - 1;
    SetType(kTypeScribbles);
    ScheduleScribblesUpdate();
    return true;
}

// ---- Update cycle --------------------------------------------------------------------------------------------------

bool cLayer::IsInClip() const {
    // The layer found under the id must be this very object, so a copy carrying the same id does
    // not count as being in the clip.
    return mClip != nullptr && cMultiProject::FindLayerById(mClip, mId) == this;
}

const std::vector<int32_t>* cLayer::GetScribblesQueue() const {
    return mScribbles != nullptr ? &mScribbles->mFrameQueue : nullptr;
}

void cLayer::ScheduleScribblesUpdate() {
    // A count other than 0 means a cycle is open and its baseline already exists, so further
    // requests add nothing until the next run.
    if (mType != kTypeScribbles || mScribbles == nullptr || mScribbles->mNesting != 0 || !IsInClip()) {
        return;
    }
    // The copy made here is what the next run compares with, and the cycle stays open until then.
    BeginScribblesChange();
    // A run that failed leaves the counter at 0 with the callback still registered: never register it twice.
    const cChangeCallback callback{&cLayer::RunScribblesUpdateCallback, this};
    RemoveChangeCallback(callback);
    AddChangeCallback(callback);
}

void cLayer::RunScribblesUpdateCallback(void* layer) {
    // The pointer is the layer registered by ScheduleScribblesUpdate, so a layer has to be
    // unregistered before it goes away; ReleaseScribblesData does that.
    static_cast<cLayer*>(layer)->RunScribblesUpdate();
}

void cLayer::BeginScribblesChange() {
    // Only the outermost call copies the layer; nested calls just raise the count, each to be
    // matched by EndScribblesChange.
    if (mScribbles == nullptr || mScribbles->mNesting++ != 0) {
        return;
    }
    cLayerScribbles& data = *mScribbles;
    // While changes are not applied the source snapshots are left alone. They go on describing the
    // sources as of the last applied state, which SetScribblesApplyChanges relies on when it is
    // turned on again.
    if (mScribblesApplyChanges != 0) {
        for (cLayer* snapshot : data.mSourceSnapshots) {
            delete snapshot;
        }
        data.mSourceSnapshots.clear();
        for (int32_t k = 0; k < data.mSourceIds.Count();) {
            const cLayer* source = cMultiProject::FindLayerById(mClip, data.mSourceIds[k]);
            if (source == nullptr) {
                // Ids whose layer is gone are dropped here, so each remaining id has its snapshot
                // at the same index.
                data.mSourceIds.RemoveRange(k, 1);
                continue;
            }
            data.mSourceSnapshots.push_back(new cLayer(*source));
            ++k;
        }
    }
    delete data.mSnapshot;
    // The layer is copied after its ids were pruned, so the id list in the snapshot matches the
    // source snapshots one to one.
    data.mSnapshot = new cLayer(*this);
}

// Drops all open nesting levels and takes the present state as the new baseline. Differences not
// yet compared are forgotten, while frames already queued stay queued.
void cLayer::ResetScribblesChange() {
    if (mScribbles == nullptr) {
        return;
    }
    mScribbles->mNesting = 0;
    BeginScribblesChange();
}

void cLayer::QueueScribblesFrame(int32_t frame) {
    if (mScribbles == nullptr) {
        return;
    }
    std::vector<int32_t>& queue = mScribbles->mFrameQueue;
    // Several checks can report the same frame in one pass; it is computed once, in the order
    // first reported.
    if (std::find(queue.begin(), queue.end(), frame) == queue.end()) {
        queue.push_back(frame);
    }
}

void cLayer::EndScribblesChange() {
    if (mScribbles == nullptr) {
        return;
    }
    // Inner levels only count down; the comparison belongs to the outermost one.
    if (--mScribbles->mNesting > 0) {
        return;
    }
    // A call without a matching begin would leave -1, which the next BeginScribblesChange would
    // take for an open cycle and skip its snapshot.
    mScribbles->mNesting = 0;
    // This has to run before the comparison, because CheckScribblesSourcesAt pairs ids and
    // snapshots by index.
    SyncScribblesSources();
    const bool apply = mScribblesApplyChanges != 0;
    cLayer* snapshot = mScribbles->mSnapshot;
    cImageList* source = mScribblesSource;
    cImageList* result = mScribblesResult;
    if (mType == kTypeScribbles && source != nullptr && result != nullptr) {
        cImageList* oldSource = snapshot != nullptr ? snapshot->mScribblesSource : nullptr;
        cImageList* oldResult = snapshot != nullptr ? snapshot->mScribblesResult : nullptr;
        for (int32_t frame = mFirstFrame; frame <= mLastFrame; ++frame) {
            const int32_t i = frame - mFirstFrame;
            const int32_t s = source->ResolveLinkIndex(i);
            bool sameSource = false;
            // A frame the snapshot does not cover has no counterpart at its own place, but may
            // still be found at another one below.
            if (oldSource != nullptr && !snapshot->IsOutside(frame)) {
                // Each side uses its own first frame. If the layer moved from frame 0 to frame 2,
                // frame 2 compares old index 2 with new index 0.
                const int32_t s2 = oldSource->ResolveLinkIndex(frame - snapshot->mFirstFrame);
                sameSource = oldSource->SameImageAs(s2, source, s);
                if (sameSource && !apply) {
                    continue;
                }
                // With scribbles and result both unchanged, only the line images can call for new
                // work, so just those are compared.
                if (sameSource && oldResult != nullptr &&
                    result->SameImageAs(i, oldResult, frame - snapshot->mFirstFrame)) {
                    CheckScribblesSourcesAt(frame, frame);
                    continue;
                }
            }
            if (!apply) {
                // With applying off no result is computed; the drawing's new colours are still
                // recorded.
                UpdateScribblesColors(frame);
                continue;
            }
            // A frame that merely moved shows the same source and result images at another frame of the snapshot.
            bool found = false;
            if (oldSource != nullptr && oldResult != nullptr) {
                // If a run of three moved from 0 to 2, its second drawing is now at frame 3 and
                // matches snapshot frame 1. Its result can stay, provided the sources at frame 3
                // look as they did at frame 1, which is checked with both numbers.
                for (int32_t j = snapshot->mFirstFrame; j <= snapshot->mLastFrame && !found; ++j) {
                    const int32_t index = j - snapshot->mFirstFrame;
                    if (oldSource->SameImageAs(oldSource->ResolveLinkIndex(index), source, s) &&
                        oldResult->SameImageAs(index, result, i)) {
                        found = true;
                        CheckScribblesSourcesAt(frame, j);
                    }
                }
            }
            if (!found) {
                QueueScribblesFrame(frame);
            }
        }
    }
    // With applying on, the listeners are told by RunScribblesUpdate, once the new results are in
    // place.
    if (!apply) {
        NotifyScribblesListeners();
    }
}

void cLayer::RunScribblesUpdate() {
    if (mScribbles == nullptr || !IsInClip()) {
        return;
    }
    EndScribblesChange();
    std::vector<int32_t>& queue = mScribbles->mFrameQueue;
    if (mScribblesApplyChanges != 0 && !queue.empty() && mScribblesResult != nullptr) {
        nBase::nUserInteraction::cWaitCursor wait;
        // A copy of the results is kept because the loop below changes them in place and may fail
        // halfway.
        std::unique_ptr<cImageList> kept(cImageList::Clone(mScribblesResult));
        nBase::nUserInteraction::cProgressBarInterface* holder = nullptr;
        std::unique_ptr<nBase::nUserInteraction::cProgressBarInterface> gauge(
            nBase::nUserInteraction::CreateProgressBar(holder));
        if (gauge != nullptr) {
            gauge->SetTitle(nBase::nUserInteraction::LocalizedText(kTextScribblesProgress));
            gauge->SetTotal(int32_t(queue.size()));
            gauge->Show();
        }
        int32_t step = 0;
        // A frame leaves the queue only after it succeeds, so the failing one stays queued. The
        // early return also skips BeginScribblesChange, which keeps the old snapshot as the
        // baseline.
        while (!queue.empty()) {
            if (!ExtractScribblesFrame(queue.front())) {
                // Back to the results before the run; the next run finds the same differences again.
                if (kept != nullptr) {
                    delete mScribblesResult;
                    mScribblesResult = kept.release();
                }
                return;
            }
            if (gauge != nullptr) {
                gauge->SetPosition(++step);
            }
            queue.erase(queue.begin());
        }
        gauge.reset();
        kept.reset();
        // Computing a frame unlinks it and the entry after it, so the links are put back once all
        // frames are done.
        RelinkScribblesResults();
        RestoreTextureStartFrames();
        NotifyScribblesListeners();
        RefreshLayerPanel(true);
        RefreshCurrentImage(true);
    }
    // Also reached when nothing was queued or applying is off: each completed run opens a new
    // cycle with a fresh baseline.
    BeginScribblesChange();
}

void cLayer::SyncScribblesSources() {
    if (mType != kTypeScribbles || mScribbles == nullptr) {
        return;
    }
    cLayerScribbles& data = *mScribbles;
    cLayer* snapshot = data.mSnapshot;
    if (snapshot == nullptr || snapshot->mScribbles == nullptr) {
        return;
    }
    cValueArray<int32_t>& ids = data.mSourceIds;
    cValueArray<int32_t>& oldIds = snapshot->mScribbles->mSourceIds;
    std::vector<cLayer*>& snapshots = data.mSourceSnapshots;
    // Snapshots are kept aligned with the snapshot's ids; a list that fell out of step is padded.
    snapshots.resize(size_t(oldIds.Count()), nullptr);

    // Adding or removing a source changes the line image wherever that source shows, so all those
    // frames are queued. The null outputs mean that only the question whether it shows matters.
    auto queueShownFrames = [&](const cLayer* source) {
        if (source == nullptr) {
            return;
        }
        for (int32_t frame = mFirstFrame; frame <= mLastFrame; ++frame) {
            if (ResolveFrame(mClip, source, frame, nullptr, nullptr)) {
                QueueScribblesFrame(frame);
            }
        }
    };

    // Order counts here, but a mere change of order queues no frames; it only realigns the
    // snapshots.
    bool equal = ids.Count() == oldIds.Count();
    for (int32_t k = 0; equal && k < ids.Count(); ++k) {
        equal = ids[k] == oldIds[k];
    }
    if (!equal) {
        // Going backwards keeps the indexes still to be visited valid while entries are erased.
        // The frames come from the snapshot, because the removed source may no longer be in the
        // clip.
        for (int32_t k = oldIds.Count() - 1; k >= 0; --k) {
            if (!ContainsId(ids, oldIds[k])) {
                queueShownFrames(snapshots[size_t(k)]);
                delete snapshots[size_t(k)];
                snapshots.erase(snapshots.begin() + k);
                oldIds.RemoveRange(k, 1);
            }
        }
        // Rebuild in the layer's order: kept sources bring their snapshot, new ones get a copy of their layer now.
        std::vector<cLayer*> ordered;
        cValueArray<int32_t> orderedIds;
        for (int32_t k = 0; k < ids.Count();) {
            const int32_t old = IndexOf(oldIds, ids[k]);
            if (old >= 0) {
                ordered.push_back(snapshots[size_t(old)]);
                // The snapshot now belongs to the new list; clearing the old slot keeps the
                // clean-up loop below from deleting it.
                snapshots[size_t(old)] = nullptr;
            } else {
                const cLayer* source = cMultiProject::FindLayerById(mClip, ids[k]);
                if (source == nullptr) {
                    ids.RemoveRange(k, 1);
                    continue;
                }
                queueShownFrames(source);
                // Copied as it is now, so the comparison that follows does not report the new
                // source as changed again.
                ordered.push_back(new cLayer(*source));
            }
            orderedIds.Append(ids[k]);
            ++k;
        }
        for (cLayer* left : snapshots) {
            delete left;
        }
        snapshots = ordered;
        oldIds = orderedIds;
    }
    // Catches sources that were deleted from the clip or became Scribbles layers while their ids
    // stayed listed. Snapshot and both ids are removed at the same index to keep the three lists
    // aligned.
    for (int32_t k = ids.Count() - 1; k >= 0; --k) {
        const cLayer* source = cMultiProject::FindLayerById(mClip, ids[k]);
        if (source == nullptr || source->mType == kTypeScribbles) {
            queueShownFrames(snapshots[size_t(k)]);
            delete snapshots[size_t(k)];
            snapshots.erase(snapshots.begin() + k);
            ids.RemoveRange(k, 1);
            oldIds.RemoveRange(k, 1);
        }
    }
}

// Compares each source's image at frame with its snapshot's image at snapshotFrame; the two
// numbers differ for a frame that moved. The first difference queues the frame and ends the check.
void cLayer::CheckScribblesSourcesAt(int32_t frame, int32_t snapshotFrame) {
    if (mScribbles == nullptr) {
        return;
    }
    const cValueArray<int32_t>& ids = mScribbles->mSourceIds;
    for (int32_t k = 0; k < ids.Count(); ++k) {
        const cLayer* current = cMultiProject::FindLayerById(mClip, ids[k]);
        // Sources of other types have no entry to compare and are passed over here.
        if (current == nullptr || !IsImageOrSequence(current)) {
            continue;
        }
        const cLayer* old =
            size_t(k) < mScribbles->mSourceSnapshots.size() ? mScribbles->mSourceSnapshots[size_t(k)] : nullptr;
        int32_t currentFrame = 0;
        int32_t oldFrame = 0;
        const bool currentShows = ResolveFrame(mClip, current, frame, &currentFrame, nullptr);
        const bool oldShows = old != nullptr && ResolveFrame(mClip, old, snapshotFrame, &oldFrame, nullptr);
        // After this test, equal answers mean that both show something, so the old layer is known
        // to exist when its type is looked at next.
        if (!currentShows && !oldShows) {
            continue;
        }
        // A snapshot of another type has no comparable image: the frame is recomputed.
        if (currentShows != oldShows || !IsImageOrSequence(old)) {
            QueueScribblesFrame(frame);
            return;
        }
        const int32_t a = ShownEntry(current, currentFrame);
        const int32_t b = ShownEntry(old, oldFrame);
        // Images are compared rather than frame numbers, so a source that only shifted or changed
        // its holds causes no work where the picture is the same.
        if (a < 0 || b < 0 || !current->GetShownList()->SameImageAs(a, old->GetShownList(), b)) {
            QueueScribblesFrame(frame);
            return;
        }
    }
}

// False means that the result could not be made and stops the whole run. Frames with nothing to
// compute return true.
bool cLayer::ExtractScribblesFrame(int32_t frame) {
    cImageList* result = mScribblesResult;
    if (mType != kTypeScribbles || mScribbles == nullptr || result == nullptr || mScribblesSource == nullptr) {
        return false;
    }
    // A frame the layer no longer covers has nothing to compute.
    if (IsOutside(frame) || frame - mFirstFrame >= result->Count()) {
        return true;
    }
    const int32_t i = frame - mFirstFrame;
    // For a held frame this is the frame whose drawing is shown, so emptiness is judged on that
    // drawing.
    const int32_t sourceFrame = GetSourceFrame(frame);
    if (!IsOutside(sourceFrame) && mScribblesSource->IsImageEmpty(sourceFrame - mFirstFrame)) {
        RecordScribblesColors(this, sourceFrame, {});
        // The entry stops repeating its neighbour before it is written; the writes further down
        // follow the same order.
        result->Unlink(i);
        return result->ClearImage(i);
    }
    bool anyShows = false;
    const bool pure = IsPureRepeat(*this, frame, &anyShows);
    // Read only after IsPureRepeat, which may have removed ids of layers that no longer exist.
    const bool hasSources = mScribbles->mSourceIds.Count() > 0;
    // A held scribble shares its result only while the lines hold too. If a scribble covers frames
    // 5 and 6 and the lines change at 6, frame 6 needs its own image.
    if (IsExposure(frame) && (pure || !hasSources)) {
        result->MakeLink(i);
        return true;
    }
    // Without line images there are no areas to fill: the colours are recorded and the result is
    // empty.
    if (!hasSources) {
        UpdateScribblesColors(frame);
        result->Unlink(i);
        return result->ClearImage(i);
    }
    result->Unlink(i);
    if (i + 1 < result->Count()) {
        // The next entry may repeat this one and must not change along with it.
        // RelinkScribblesResults joins the two again if they still belong together.
        result->Unlink(i + 1);
    }
    // Sources are listed, but none shows at this frame, so there are no lines to fill between.
    if (!anyShows) {
        return result->ClearImage(i);
    }
    cRGBABlock scribbles(mWidth, mHeight);
    if (GetEditImage(scribbles, frame) == 0) {
        return false;
    }
    KeepOpaquePixels(scribbles);
    std::unique_ptr<cRGBABlock> lines(ComposeScribblesSources(frame));
    if (lines == nullptr) {
        return false;
    }
    cRGBABlock image(mWidth, mHeight);
    std::vector<uint32_t> colors;
    if (!FillScribbleRegions(colors, image, *lines, scribbles, mScribbles->mBackground.mColor)) {
        return false;
    }
    RecordScribblesColors(this, sourceFrame, colors);
    return result->SetImageDirty(image, i, nullptr) != 0;
}

// The caller owns the block. It is null only when it could not be allocated; with nothing to
// compose it comes back without any lines.
cRGBABlock* cLayer::ComposeScribblesSources(int32_t frame) const {
    auto* target = new (std::nothrow) cRGBABlock(mWidth, mHeight);
    if (target == nullptr || mScribbles == nullptr) {
        return target;
    }
    // Bottom first: the layer list runs from the top layer down.
    std::vector<std::pair<int32_t, const cLayer*>> sources;
    for (int32_t k = 0; k < mScribbles->mSourceIds.Count(); ++k) {
        const cLayer* source = cMultiProject::FindLayerById(mClip, mScribbles->mSourceIds[k]);
        // A source listed twice is used once, since blending it over itself would thicken its
        // translucent edges.
        if (source != nullptr && std::none_of(sources.begin(), sources.end(),
                                              [source](const auto& entry) { return entry.second == source; })) {
            sources.emplace_back(cMultiProject::GetLayerIndex(mClip, source), source);
        }
    }
    // A higher index lies lower in the stack: sources at 0 and 2 are composed as 2 first, then 0
    // over it.
    std::sort(sources.begin(), sources.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    cRGBABlock work(mWidth, mHeight);
    for (const auto& entry : sources) {
        const cLayer* source = entry.second;
        int32_t shown = 0;
        // The blend below walks both images as one run of width times height pixels, so sources of
        // another size cannot take part.
        if (source->mWidth != mWidth || source->mHeight != mHeight ||
            !ResolveFrame(mClip, source, frame, &shown, nullptr)) {
            continue;
        }
        // The lowest image is copied straight in, without its blending mode, as there is nothing
        // beneath it. While the target is still blank the next source is copied likewise.
        if (target->IsEmpty()) {
            source->GetImage(*target, shown);
            continue;
        }
        if (source->GetImage(work, shown) != 0) {
            ApplyBlendingModeSpan(work.Pixels(), target->Pixels(), mWidth * mHeight, source->mBlendingMode);
        }
    }
    return target;
}

void cLayer::UpdateScribblesColors(int32_t frame) {
    if (mScribbles == nullptr) {
        return;
    }
    cRGBABlock image(mWidth, mHeight);
    GetEditImage(image, frame);
    std::vector<uint32_t> colors{mScribbles->mBackground.mColor};
    // The background starts out as seen, so pixels in that colour are not added a second time.
    std::unordered_set<uint32_t> seen(colors.begin(), colors.end());
    const int64_t count = int64_t(mWidth) * mHeight;
    for (int64_t i = 0; i < count; ++i) {
        const cRGBAPixel& pixel = image.Pixels()[i];
        // Translucent pixels are not scribbles and are ignored. The set makes each colour join the
        // list once, in the order met.
        if (pixel.a == 255 && seen.insert(PixelWord(pixel)).second) {
            colors.push_back(PixelWord(pixel));
        }
    }
    RecordScribblesColors(this, GetSourceFrame(frame), colors);
}

void cLayer::RelinkScribblesResults() {
    cImageList* result = mScribblesResult;
    if (mScribbles == nullptr || result == nullptr || mScribblesSource == nullptr) {
        return;
    }
    // The source's links are copied first and then corrected. For a drawing held over three frames
    // whose lines change at the third, the second stays a link and the third gets its own entry.
    result->LinkLike(0, result->Count(), mScribblesSource);
    for (int32_t frame = mFirstFrame; frame <= mLastFrame; ++frame) {
        const int32_t i = frame - mFirstFrame;
        if (i >= result->Count() || !IsExposure(frame)) {
            continue;
        }
        if (IsPureRepeat(*this, frame, nullptr)) {
            result->MakeLink(i);
        } else {
            result->Unlink(i);
        }
    }
}

void cLayer::RestoreTextureStartFrames() {
    // Texture start markers belong to the texture set of the fill tools; a layer has no textures until they exist.
}

void cLayer::ReleaseScribblesData() {
    // Unregistered first, so no later callback run can reach this layer after its data is gone.
    RemoveChangeCallback(cChangeCallback{&cLayer::RunScribblesUpdateCallback, this});
    if (mScribbles != nullptr) {
        mScribbles->mNesting = 0;
        mScribbles->FreeSnapshots();
        mScribbles->mFrameQueue.clear();
        // The scribbles object itself stays, with its colours and background; only the sources,
        // snapshots and queue are emptied.
        mScribbles->mSourceIds.RemoveRange(0, mScribbles->mSourceIds.Count());
    }
    delete mScribblesSource;
    mScribblesSource = nullptr;
    delete mScribblesResult;
    mScribblesResult = nullptr;
}

// Reads the stored numbers as positions in the layer list and replaces them with the ids of the
// layers found there; positions without a layer are dropped. It must run once only, because a
// second call would take the ids for positions.
void cLayer::ResolveScribblesSources() {
    if (mScribbles == nullptr || mScribblesSource == nullptr) {
        return;
    }
    cValueArray<int32_t> resolved;
    for (int32_t k = 0; k < mScribbles->mSourceIds.Count(); ++k) {
        const cLayer* layer = cMultiProject::GetLayerAt(mClip, mScribbles->mSourceIds[k]);
        if (layer != nullptr) {
            resolved.Append(layer->mId);
        }
    }
    mScribbles->mSourceIds = resolved;
}

void cLayer::SetScribblesApplyChanges(bool on) {
    if (mType != kTypeScribbles || mScribbles == nullptr || on == (mScribblesApplyChanges != 0)) {
        return;
    }
    cLayerScribbles& data = *mScribbles;
    if (!on) {
        mScribblesApplyChanges = 0;
        delete data.mSavedSnapshot;
        // The baseline at the moment of turning off is set aside, since later runs go on replacing
        // the working snapshot.
        data.mSavedSnapshot = data.mSnapshot != nullptr ? new cLayer(*data.mSnapshot) : nullptr;
        return;
    }
    mScribblesApplyChanges = 1;
    // The set-aside baseline comes back, so changes made while applying was off show up as
    // differences now.
    if (data.mSavedSnapshot != nullptr) {
        delete data.mSnapshot;
        data.mSnapshot = data.mSavedSnapshot;
        data.mSavedSnapshot = nullptr;
    }
    // Runs at once rather than waiting for the callbacks. The flag is already set, because the
    // comparison and the computation both read it.
    RunScribblesUpdate();
}
