/*
 * Flattens several layers of the current clip into one new layer, or paints one layer into
 * another, and keeps the options that steer both. MergeLayers picks layers by scope, composes them
 * frame by frame into a separate image list, and only then inserts the new layer and removes the
 * old ones. MergeLayerInto works on one source and one target and replaces the target's images. In
 * both, a frame can be stored as a link to the preceding entry instead of a new image. The options
 * live in one program-wide record; RunLayerMergeAction has a copy edited, stores it back and
 * merges, in that order.
 */
#include "document/layer_merge.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "document/frame_composition.h"
#include "document/frame_scope.h"
#include "document/image_change.h"
#include "document/image_list.h"
#include "document/internal/edit_support.h"
#include "document/internal/layer_frame_rules.h"
#include "document/internal/recorded_layer_moves.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/layer_undo.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/undo.h"
#include "foundation/config_file.h"
#include "foundation/guid.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "image/blending_modes.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"

namespace {

using nRecordedLayerMoves::DeleteRecorded;
using nRecordedLayerMoves::InsertRecorded;

using nBase::nUserInteraction::LocalizedText;

// Load and Save share this name; changing it would leave settings already stored under the old
// section unread.
const char16_t kLayerMergeSection[] = u"LayerMerge";

// These are identifiers handed to LocalizedText: the progress title, two undo step names, and the
// two halves of a question that has the layer's name between them.
constexpr uint32_t kProgressMerging = 25515;
constexpr uint32_t kStepMergeOnto = 10085041;
constexpr uint32_t kStepMergeLayers = 10085045;
constexpr uint32_t kAskScribblesBefore = 11085046;
constexpr uint32_t kAskScribblesAfter = 11085047;

// The options requester kind of the merge actions: the keep options only.
constexpr int32_t kRequesterKeepOnly = 2;

// A function-local static is built on first use, so the record exists whenever the options are
// first asked for. The get, set, load and save functions below all go through this one object.
cLayerMergeOptions& ProgramOptions() {
    static cLayerMergeOptions options;
    return options;
}

using nLayerFrameRules::IsLocked;

// 0-255 as the span kernels' 0-256 the way layers are composed everywhere, so that full opacity composes fully.
int32_t KernelOpacity(int32_t opacity) {
    // Truncating division maps 255 to 256, 200 to 200 (51200 / 255 = 200.8) and 0 to 0. The clamp
    // keeps an out-of-range opacity from giving the kernel a weight outside 0-256.
    return std::clamp(opacity, 0, 255) * 256 / 255;
}

// The progress display of a merge, closed when the merge ends whichever way.
class cMergeProgress {
public:
    // Without a bar the merge still runs; Update then returns false each time, so nothing can stop
    // it.
    explicit cMergeProgress(int32_t total) {
        if (nBase::nUserInteraction::CreateProgressBar(mBar) != nullptr) {
            mBar->SetTitle(LocalizedText(kProgressMerging));
            mBar->SetTotal(std::max(total, 1));
            mBar->Show();
        }
    }
    ~cMergeProgress() {
        if (mBar != nullptr) {
            mBar->Hide();
            delete mBar;
        }
    }
    cMergeProgress(const cMergeProgress&) = delete;
    cMergeProgress& operator=(const cMergeProgress&) = delete;
    // True when the user asked to stop.
    bool Update(int32_t position) { return mBar != nullptr && mBar->SetPosition(position); }

private:
    // Owned by this object: the destructor hides and deletes it, also on an early return from the
    // merge.
    nBase::nUserInteraction::cProgressBarInterface* mBar = nullptr;
};

// What a layer shows at a clip frame: whether it shows an image, which entry of which list, reversed or not.
struct cShownImage {
    bool shown = false;
    // The frame within the layer that the clip frame resolves to. Marks and names are looked up by
    // this number, not by the clip frame.
    int32_t ownFrame = 0;
    bool reversed = false;
    // Borrowed from the layer, and null whenever index is negative, so a non-null list means index
    // can be used.
    cImageList* list = nullptr;
    int32_t index = -1;
};

// Three outcomes are possible: not shown, shown with a list entry, and shown without one. In the
// last case shown stays true while list is null, so callers must test list before they use index.
cShownImage ShownImage(const cMultiProject* clip, const cLayer* layer, int32_t frame) {
    cShownImage out;
    if (!cLayer::ResolveFrame(clip, layer, frame, &out.ownFrame, &out.reversed)) {
        return out;
    }
    out.shown = true;
    out.list = layer->GetShownList();
    out.index = layer->EntryIndex(out.ownFrame);
    if (out.index < 0) {
        out.list = nullptr;
    }
    return out;
}

// The content identity of what a layer shows at a clip frame; zero when it shows nothing.
cGUID ShownIdentity(const cShownImage& shown) {
    // A layer that is shown without a list entry gives the zero identity too, just like one that
    // is not shown. That is why MergeLayerInto compares the shown flags as well as the identities.
    return shown.list != nullptr ? shown.list->GetContentAUID(shown.index) : cGUID();
}

// One entry of a frame's composition key: an image and how it is composed.
struct cKeyEntry {
    cGUID identity;
    float opacity = 1.0f;
    int32_t mode = 0;
    uint8_t flag = 0;

    bool operator==(const cKeyEntry& other) const {
        // Opacities are compared exactly. A needless difference only costs one more stored image,
        // while a tolerance could make a frame repeat an image that differs from its own.
        return identity == other.identity && opacity == other.opacity && mode == other.mode && flag == other.flag;
    }
};
using tCompositionKey = std::vector<cKeyEntry>;

// What the merged layers show at the frame, bottom to top: two frames with equal keys compose to the same pixels.
tCompositionKey BuildFrameCompositionKey(const std::vector<cLayer*>& layers, const cMultiProject* clip, int32_t frame) {
    tCompositionKey key;
    tImageRefList references;
    tLayerStack visited;
    for (const cLayer* layer : layers) {
        int32_t resolved = 0;
        bool reversed = false;
        if (!cLayer::ResolveFrame(clip, layer, frame, &resolved, &reversed)) {
            continue;
        }
        // The list is emptied for each layer because the entries made below combine with this
        // layer's own reversed flag.
        references.Clear();
        visited.Clear();
        // Collection starts from the layer's own opacity as a fraction, for example 128 gives
        // about 0.502, so the opacity in the key covers the layer as well as its image.
        cLayer::CollectImageRefs(layer, resolved, references, visited, float(layer->mDensity) / 255.0f);
        for (int32_t i = 0; i < references.Count(); ++i) {
            const cImageRef& reference = references[i];
            cKeyEntry entry;
            entry.identity = reference.mList->GetContentAUID(reference.mList->FindImageId(reference.mUniqueId));
            entry.opacity = float(reference.mOpacity);
            entry.mode = reference.mBlendingMode;
            // The flag is an exclusive or: a field flag on a reversed layer cancels out to 0, and
            // either one alone gives 1.
            entry.flag = uint8_t((reference.mFieldFlag != 0) != reversed ? 1 : 0);
            key.push_back(entry);
        }
    }
    return key;
}

// Each premultiplied channel times the mask / 255: a zero mask value leaves a transparent pixel.
void MultiplyByMaskTruncating(cRGBABlock& image, const cMask8Block& mask) {
    // Only the area common to both is scaled; pixels of the image beyond the mask keep their
    // values.
    const int32_t width = std::min(image.Width(), mask.mWidth);
    const int32_t height = std::min(image.Height(), mask.mHeight);
    for (int32_t y = 0; y < height; ++y) {
        cRGBAPixel* row = image.Row(y);
        const uint8_t* weights = mask.Row(y);
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t m = weights[x];
            // Colour and alpha are scaled together because the pixels are premultiplied; scaling
            // alpha alone could leave a colour larger than its alpha. A mask value of 255 changes
            // nothing, and 128 turns 200 into 100 (25600 / 255 = 100.4).
            row[x].b = uint8_t(row[x].b * m / 255);
            row[x].g = uint8_t(row[x].g * m / 255);
            row[x].r = uint8_t(row[x].r * m / 255);
            row[x].a = uint8_t(row[x].a * m / 255);
        }
    }
}

// Puts back, in proportion to what the stencil protects (255 - mask), the pixels of the image as it was.
void RestoreProtectedPixels(cRGBABlock& image, const cRGBABlock& before, const cMask8Block& mask) {
    const int32_t width = std::min({image.Width(), before.Width(), mask.mWidth});
    const int32_t height = std::min({image.Height(), before.Height(), mask.mHeight});
    auto mix = [](uint8_t painted, uint8_t old, uint32_t m) {
        // Adding 127 rounds to nearest. Mask 255 returns the painted value and mask 0 the old one
        // exactly; painted 200 over old 100 at mask 128 gives 38427 / 255 = 150.
        return uint8_t((painted * m + old * (255 - m) + 127) / 255);
    };
    for (int32_t y = 0; y < height; ++y) {
        cRGBAPixel* row = image.Row(y);
        const cRGBAPixel* old = before.Row(y);
        const uint8_t* weights = mask.Row(y);
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t m = weights[x];
            row[x].b = mix(row[x].b, old[x].b, m);
            row[x].g = mix(row[x].g, old[x].g, m);
            row[x].r = mix(row[x].r, old[x].r, m);
            row[x].a = mix(row[x].a, old[x].a, m);
        }
    }
}

// Composes the source over the target, row by row, with a blending mode's span kernel at an opacity of 0-255.
void BlendImage(const cRGBABlock& source, cRGBABlock& target, int32_t mode, int32_t opacity) {
    // The kernel is looked up once for the whole image, and each call handles one row. The target
    // is both input and result, and what lies outside the common area is left as it is.
    const tBlendSpanKernel kernel = GetBlendingModeSpanKernel(mode);
    const int32_t width = std::min(source.Width(), target.Width());
    const int32_t height = std::min(source.Height(), target.Height());
    const int32_t weight = KernelOpacity(opacity);
    for (int32_t y = 0; y < height; ++y) {
        kernel(source.Row(y), target.Row(y), width, weight);
    }
}

// A Scribbles layer that holds scribble colours is removed only when the user agrees.
bool MayRemoveScribbles(const cLayer* layer) {
    if (layer->mType != cLayer::kTypeScribbles) {
        return true;
    }
    const tScribblesColorList* colors = layer->GetScribblesColors();
    if (colors == nullptr || colors->empty()) {
        return true;
    }
    // A refusal does not undo the merge. The callers just leave the layer in place, although its
    // image is already part of the result.
    return nBase::nUserInteraction::AskYesNoDefault(LocalizedText(kAskScribblesBefore) + layer->mName +
                                                    LocalizedText(kAskScribblesAfter));
}

// Expects a non-null current layer, which TakeLayers checks first. kMergeCurrentAndBelow depends
// on layer order and is handled in TakeLayers, so here it would fall to the default and take
// nothing.
bool TakenByScope(int32_t scope, const cLayer* layer, const cLayer* current, bool layersSelected) {
    if ((layer->mFlags & cLayer::kFlagHidden) != 0) {
        return false;
    }
    switch (scope) {
    case kMergeDisplay:
    case kMergeVisible:
        return true;
    case kMergeSelected:
        // The selected bytes count only while the selection kind is layers. The current layer is
        // taken even when its own byte is 0, so with a, b, c, d, where a and d are selected and b
        // is current, the result is a, b and d.
        return layer == current || (layersSelected && layer->mSelected != 0);
    case kMergeCurrentGroup:
        return layer->mColorGroup == current->mColorGroup;
    case kMergeOtherGroups:
        return layer->mColorGroup != current->mColorGroup;
    default:
        return false;
    }
}

// The layers the scope takes, bottom to top.
std::vector<cLayer*> TakeLayers(cMultiProject* clip, int32_t scope) {
    std::vector<cLayer*> taken;
    cLayer* current = clip->mCurrentLayer;
    if (current == nullptr) {
        return taken;
    }
    if (scope == kMergeCurrentAndBelow) {
        // The current layer and every layer below it; nothing when it is the bottom-most.
        if (GetNextLayer(clip, current) == nullptr) {
            return taken;
        }
        // The walk starts at the bottom and ends at the current layer. With a, b, h, c from the
        // top, h hidden and b current, it gives c then b.
        for (cLayer* layer = clip->LastLayer(); layer != nullptr; layer = GetPreviousLayer(clip, layer)) {
            if ((layer->mFlags & cLayer::kFlagHidden) == 0) {
                taken.push_back(layer);
            }
            if (layer == current) {
                break;
            }
        }
        return taken;
    }
    // Read once before the walk, as it is the same for every layer.
    const bool layersSelected = GetSelectionKind() == kSelectionLayers;
    for (cLayer* layer = clip->LastLayer(); layer != nullptr; layer = GetPreviousLayer(clip, layer)) {
        if (TakenByScope(scope, layer, current, layersSelected)) {
            taken.push_back(layer);
        }
    }
    return taken;
}

using nEditSupport::RefreshAll;

} // namespace

// Assigning a new object reuses the initial values given in the class, so they need not be
// repeated here.
void cLayerMergeOptions::Init() {
    *this = cLayerMergeOptions();
}

// Each present value is passed as the default for its key, so a partly filled section overrides
// just the keys it has.
void cLayerMergeOptions::Load(const cConfigFileInterface& file) {
    const cWString section(kLayerMergeSection);
    mKeepColorGroup = file.GetBool(section, cWString(u"KeepColorGroup"), mKeepColorGroup);
    mKeepImageMark = file.GetBool(section, cWString(u"KeepImageMark"), mKeepImageMark);
    mKeepInstanceName = file.GetBool(section, cWString(u"KeepInstanceName"), mKeepInstanceName);
    mMode = file.GetInt(section, cWString(u"Mode"), mMode);
    mStamp = file.GetBool(section, cWString(u"Stamp"), mStamp);
    mErase = file.GetBool(section, cWString(u"Erase"), mErase);
}

// The raw mode is written, without the erase and stamp bits, which have keys of their own.
void cLayerMergeOptions::Save(cConfigFileInterface& file) const {
    const cWString section(kLayerMergeSection);
    file.SetBool(section, cWString(u"KeepColorGroup"), mKeepColorGroup);
    file.SetBool(section, cWString(u"KeepImageMark"), mKeepImageMark);
    file.SetBool(section, cWString(u"KeepInstanceName"), mKeepInstanceName);
    file.SetInt(section, cWString(u"Mode"), mMode);
    file.SetBool(section, cWString(u"Stamp"), mStamp);
    file.SetBool(section, cWString(u"Erase"), mErase);
}

int32_t cLayerMergeOptions::GetMergeMode() const {
    // The mask stops high bits in mMode from being read as erase or stamp. Mode 5 with both
    // switches on gives 0x30005.
    return (mMode & kModeMask) | (mErase ? kEraseBit : 0) | (mStamp ? kStampBit : 0);
}

// The reference is to the live record, so a later SetLayerMergeOptions shows through it. Code that
// edits the options before they are accepted must take a copy, as RunLayerMergeAction does.
const cLayerMergeOptions& GetLayerMergeOptions() {
    return ProgramOptions();
}

void SetLayerMergeOptions(const cLayerMergeOptions& options) {
    ProgramOptions() = options;
}

void LoadLayerMergeOptions(const cConfigFileInterface& file) {
    ProgramOptions().Load(file);
}

void SaveLayerMergeOptions(cConfigFileInterface& file) {
    ProgramOptions().Save(file);
}

// The clip's layers are not replaced until every frame is composed, so the failures before the
// undo group opens leave them in place.
bool MergeLayers(int32_t scope, const cLayerMergeOptions& options) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr) {
        return false;
    }
    // 1. The layers, bottom to top, their range, their distinct colour groups and their or-ed switches.
    const std::vector<cLayer*> taken = TakeLayers(clip, scope);
    if (taken.size() < 2) {
        return false;
    }
    // The range is the union of all taken layers: frames 4-5 and 2-7 give 2-7. Within it, a frame
    // shows whichever layers resolve there.
    int32_t first = taken.front()->mFirstFrame;
    int32_t last = taken.front()->mLastFrame;
    std::vector<int32_t> groups;
    bool autoBreak = false;
    bool autoStretch = false;
    bool positionLock = false;
    for (const cLayer* layer : taken) {
        first = std::min(first, layer->mFirstFrame);
        last = std::max(last, layer->mLastFrame);
        if (std::find(groups.begin(), groups.end(), layer->mColorGroup) == groups.end()) {
            groups.push_back(layer->mColorGroup);
        }
        autoBreak = autoBreak || layer->IsAutoBreakInstance();
        autoStretch = autoStretch || layer->IsAutoCreateInstance();
        positionLock = positionLock || (layer->mFlags & cLayer::kFlagLockPosition) != 0;
    }
    if (last < first) {
        return false;
    }
    const int32_t width = clip->mWidth;
    const int32_t height = clip->mHeight;
    // Until SetImages below hands it to the new layer, this function owns the list, so each early
    // return has to delete it.
    cImageList* list = cImageList::Create(cWString(u"Merge Layer"), width, height);
    if (list == nullptr) {
        return false;
    }
    // The frame is composed in a work image of its own, so the current image the user edits is never touched.
    cRGBABlock work(width, height);
    cRGBABlock layerImage(width, height);
    if (!work.HasPixels() || !layerImage.HasPixels()) {
        delete list;
        return false;
    }
    nTools::Hooks().ToolContextChanged(0);
    SaveCurrentImageForUndo();

    // One entry for each frame done, so marks[i] belongs to frame first + i, also after a stop.
    std::vector<uint32_t> marks;
    {
        // The inner block closes the progress display before the layers are changed. The length is
        // computed in 64 bits because last - first + 1 can exceed the 32-bit range.
        cMergeProgress progress(int32_t(std::min<int64_t>(int64_t(last) - first + 1, INT32_MAX)));
        tCompositionKey previousKey;
        // A frame where nothing is shown has an empty key, equal to the initial previousKey.
        // Without this flag such a first frame would ask for a link into a list that is still
        // empty.
        bool havePrevious = false;
        // The 64-bit counter lets the loop end when last is the largest 32-bit value; a 32-bit
        // counter would overflow on the final step.
        for (int64_t f64 = first; f64 <= last; ++f64) {
            const int32_t f = int32_t(f64);
            // The highest layer whose image at f has a mark gives the mark.
            uint32_t mark = 0;
            for (const cLayer* layer : taken) {
                const cShownImage shown = ShownImage(clip, layer, f);
                if (shown.shown) {
                    const uint32_t own = layer->GetImageMark(shown.ownFrame);
                    // Zero means no mark, so it never replaces one found lower down. Bottom 9 and
                    // top 6 give 6; bottom 4 and top 0 give 4.
                    mark = own != 0 ? own : mark;
                }
            }
            marks.push_back(mark);

            std::unique_ptr<cMask8Block> stencil;
            if (HasStencilLayersAt(f)) {
                // layerImage is only scratch here; in the loop below it receives each layer's
                // image in turn. A null result means the frame is composed as if it had no
                // stencil.
                stencil.reset(BuildStencilMaskForFrame(layerImage, f));
            }
            tCompositionKey key = BuildFrameCompositionKey(taken, clip, f);
            if (stencil == nullptr && havePrevious && key == previousKey) {
                // The exposure goes on: the previous image is repeated, not stored again.
                list->InsertLink(list->Count() - 1);
            } else {
                work.Clear();
                cWString name;
                for (cLayer* layer : taken) {
                    if (stencil != nullptr) {
                        if (!cLayer::ResolveFrame(clip, layer, f, nullptr, nullptr)) {
                            continue;
                        }
                        // The mask has to be applied between fetching a layer's image and blending
                        // it, so the two steps are done separately. On this path the layer's
                        // density is used but not its own blending mode.
                        GetLayerImageAtFrame(clip, layer, f, layerImage);
                        MultiplyByMaskTruncating(layerImage, *stencil);
                        BlendImage(layerImage, work, kBlendColor, layer->mDensity);
                    } else {
                        BlendLayerImageAtFrame(clip, layer, f, work, GetLayerDensity(layer));
                    }
                }
                // For an empty list the position is -1. The new entry becomes the last one, which
                // the naming below and a later link rely on.
                if (list->InsertImage(&work, list->Count() - 1) == 0) {
                    delete list;
                    return false;
                }
                // Names are gathered only when an image is stored; a repeat is given none here.
                // Bottom "a" and top "b" give "a-b", and a layer without a name adds no dash.
                if (options.mKeepInstanceName) {
                    for (const cLayer* layer : taken) {
                        const cShownImage shown = ShownImage(clip, layer, f);
                        const cWString own = shown.shown ? layer->GetImageName(shown.ownFrame) : cWString();
                        if (!own.IsEmpty()) {
                            name = name.IsEmpty() ? own : name + u"-" + own;
                        }
                    }
                    list->SetImageName(list->Count() - 1, name);
                }
            }
            previousKey = std::move(key);
            havePrevious = true;
            // The position counts from 1 and is reported after the frame is stored. A stop at 5
            // with first at 1 therefore leaves frames 1 to 5, and the merge goes on with those.
            if (progress.Update(int32_t(f64 - first + 1))) {
                // A stop keeps the frames done so far.
                break;
            }
        }
    }

    // From here on the clip itself changes; the group makes the insertion and all removals a
    // single undo step.
    BeginUndoGroup();
    cLayer* top = taken.back();
    auto* merged = new (std::nothrow) cLayer(clip, width, height, cLayer::kTypeImage);
    if (merged == nullptr) {
        CancelUndoGroup();
        delete list;
        return false;
    }
    merged->mName = top->mName;
    merged->mFirstFrame = first;
    // The new layer takes the list over, and nothing below deletes it. The last frame is not
    // assigned here: it follows from the number of entries, which is smaller after a stop.
    merged->SetImages(list);
    merged->mAllIcons = 1;
    merged->SetAutoBreakInstance(autoBreak);
    merged->SetAutoCreateInstance(autoStretch);
    if (positionLock) {
        merged->mFlags |= cLayer::kFlagLockPosition;
    }
    if (options.mKeepColorGroup) {
        // Groups are listed by first appearance from the bottom, so this is the last new group
        // met, not always the top layer's: 3, 5, 3 gives 5.
        merged->mColorGroup = groups.back();
    }
    if (options.mKeepImageMark) {
        for (size_t i = 0; i < marks.size(); ++i) {
            merged->SetImageMark(first + int32_t(i), marks[i]);
        }
    }
    // The top-most taken layer marks the place, so the insertion must come before that layer is
    // removed.
    InsertRecorded(clip, top, merged);
    // Selecting the new layer first keeps the clip's current layer from being one of those deleted
    // below.
    SelectLayerAndFrame(merged, clip->mCurrentFrame);

    for (cLayer* layer : taken) {
        // A layer that stays has still been merged. With a, locked l and c, kMergeVisible leaves
        // the new layer and l, while kMergeDisplay leaves only the new layer, unless the group
        // flag holds l.
        if ((scope == kMergeVisible && IsLocked(layer)) || clip->GetLayerGroupFlag(layer) != 0) {
            continue;
        }
        if (MayRemoveScribbles(layer)) {
            DeleteRecorded(clip, layer);
        }
    }
    EndUndoGroup(LocalizedText(kStepMergeLayers));
    RefreshAll();
    return true;
}

// The target object stays the same and only its contents change, so pointers to it remain valid.
// Both layers must be distinct and belong to the current clip.
bool MergeLayerInto(cLayer* source, const cLayerMergeOptions& options, cLayer* target) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr || source == nullptr || target == nullptr || source == target || source->mClip != clip ||
        target->mClip != clip) {
        return false;
    }
    // Painting a shape with the current tool needs the tool framework's paint context, which is not reachable here.
    if (options.mStamp) {
        return false;
    }
    nBase::nUserInteraction::cWaitCursor wait;
    const int32_t currentFrame = clip->mCurrentFrame;
    const int32_t first = std::min(source->mFirstFrame, target->mFirstFrame);
    const int32_t last = std::max(source->mLastFrame, target->mLastFrame);
    if (last < first) {
        return false;
    }
    const int32_t width = clip->mWidth;
    const int32_t height = clip->mHeight;
    cRGBABlock work(width, height);
    cRGBABlock canvas(width, height);
    cRGBABlock before(width, height);
    if (!work.HasPixels() || !canvas.HasPixels() || !before.HasPixels()) {
        return false;
    }
    nTools::Hooks().ToolContextChanged(0);
    SaveCurrentImageForUndo();
    // Taken before anything in the target changes, including a conversion, so undo can restore its
    // old type and images. Each exit after this point must either pass the copy to the undo record
    // or delete it.
    auto* undoCopy = new (std::nothrow) cLayer(*target);
    if (undoCopy == nullptr) {
        return false;
    }
    // The mode comes from the options, not from the source layer's own blending mode; only the
    // opacity is the source's.
    const int32_t mode = options.mMode & cLayerMergeOptions::kModeMask;
    const int32_t opacity = source->mDensity;

    // Paints the source's image at f over the target's (already in canvas), the stencil keeping what it protects.
    auto composeFrame = [&](int32_t f) {
        GetLayerImageAtFrame(clip, target, f, canvas);
        GetLayerImageAtFrame(clip, source, f, work);
        // The target's pixels are kept before painting because the stencil step needs both states
        // to mix them. The result is left in canvas.
        cRGBABlock::CopyPixelsTo(&canvas, &before);
        BlendImage(work, canvas, mode, opacity);
        if (IsStencilActiveAt(f)) {
            std::unique_ptr<cMask8Block> stencil(BuildStencilMaskForFrame(work, f));
            if (stencil != nullptr) {
                RestoreProtectedPixels(canvas, before, *stencil);
            }
        }
    };
    // The source's name comes first: source "b" and target "a" give "b-a". If just one has a name,
    // that name is used alone.
    auto nameFor = [&](const cShownImage& s, const cShownImage& t) {
        const cWString sourceName = s.shown ? source->GetImageName(s.ownFrame) : cWString();
        const cWString targetName = t.shown ? target->GetImageName(t.ownFrame) : cWString();
        if (!sourceName.IsEmpty() && !targetName.IsEmpty()) {
            return sourceName + u"-" + targetName;
        }
        return sourceName.IsEmpty() ? targetName : sourceName;
    };

    // In these cases one image stands for the whole range, so the target's image can be replaced
    // without building a list, and an Image layer stays an Image layer.
    const bool singleImage = (source->mFirstFrame == source->mLastFrame && target->mFirstFrame == target->mLastFrame &&
                              source->mFirstFrame == target->mFirstFrame) ||
                             (source->mType == cLayer::kTypeImage && target->mType == cLayer::kTypeImage &&
                              source->mFirstFrame == target->mFirstFrame && source->mLastFrame == target->mLastFrame);
    // Marks are read before the target's images are replaced, since afterwards its old ones could
    // no longer be looked up. Index f - first is used again when they are written back.
    std::vector<uint32_t> targetMarks;
    std::vector<uint32_t> sourceMarks;
    for (int32_t f = first; f <= last; ++f) {
        const cShownImage s = ShownImage(clip, source, f);
        const cShownImage t = ShownImage(clip, target, f);
        targetMarks.push_back(t.shown ? target->GetImageMark(t.ownFrame) : 0);
        sourceMarks.push_back(s.shown ? source->GetImageMark(s.ownFrame) : 0);
    }
    const bool converted = target->mType == cLayer::kTypeScribbles && target->ConvertToSequence();
    // A failure leaves the target's images as they were; only a conversion it went through is recorded.
    auto refuse = [&] {
        if (converted) {
            PushLayerSnapshotUndo(target, undoCopy);
        } else {
            delete undoCopy;
        }
        return false;
    };

    // Whether this is the single-image case was decided before the conversion, so it follows the
    // type the target had on entry.
    if (singleImage) {
        const int32_t f = target->mFirstFrame;
        const cShownImage s = ShownImage(clip, source, f);
        const cShownImage t = ShownImage(clip, target, f);
        composeFrame(f);
        if (target->SetImage(canvas, f, nullptr) == 0) {
            return refuse();
        }
        target->SetImageName(f, options.mKeepInstanceName ? nameFor(s, t) : cWString());
    } else {
        cImageList* list = cImageList::Create(cWString(), width, height);
        if (list == nullptr) {
            return refuse();
        }
        cMergeProgress progress(int32_t(std::min<int64_t>(int64_t(last) - first + 1, INT32_MAX)));
        cShownImage previousSource;
        cShownImage previousTarget;
        cGUID previousSourceId;
        cGUID previousTargetId;
        bool failed = false;
        for (int64_t f64 = first; f64 <= last && !failed; ++f64) {
            const int32_t f = int32_t(f64);
            const cShownImage s = ShownImage(clip, source, f);
            const cShownImage t = ShownImage(clip, target, f);
            const cGUID sourceId = ShownIdentity(s);
            const cGUID targetId = ShownIdentity(t);
            const bool stencil = IsStencilActiveAt(f);
            uint32_t stored = 1;
            if (f != first && !stencil && sourceId == previousSourceId && targetId == previousTargetId &&
                s.shown == previousSource.shown && t.shown == previousTarget.shown &&
                s.reversed == previousSource.reversed && t.reversed == previousTarget.reversed) {
                stored = list->InsertLink(list->Count() - 1);
            } else if (!s.shown && !t.shown) {
                // An entry is stored even when neither layer shows anything, because entry i of
                // the list must stand for frame first + i.
                stored = list->InsertImage(nullptr, list->Count() - 1);
            } else if (!stencil && s.list != nullptr && !s.reversed && !t.shown && mode == kBlendColor &&
                       opacity == 255) {
                // Only the source shows an image and painting it would copy it: its tiles are shared.
                stored = s.list->CopyImageTo(s.index, list, list->Count());
            } else if (!stencil && t.list != nullptr && !t.reversed && !s.shown) {
                // The source adds nothing here, so its mode and opacity do not matter. With source
                // 1-4 and target 3-5, frame 5 takes this path and keeps the target's image
                // identity.
                stored = t.list->CopyImageTo(t.index, list, list->Count());
            } else {
                composeFrame(f);
                stored = list->InsertImage(&canvas, list->Count() - 1);
            }
            failed = stored == 0;
            if (!failed) {
                list->SetImageName(list->Count() - 1, options.mKeepInstanceName ? nameFor(s, t) : cWString());
                // A stop counts as a failure here, so the whole result is dropped, whereas
                // MergeLayers keeps the frames already done.
                failed = progress.Update(int32_t(f64 - first + 1));
            }
            previousSource = s;
            previousTarget = t;
            previousSourceId = sourceId;
            previousTargetId = targetId;
        }
        if (failed) {
            // The list has not been given to the target yet, so it is deleted here, and the target
            // keeps its own images.
            delete list;
            return refuse();
        }
        target->mFirstFrame = first;
        target->SetImages(list);
    }
    target->mAllIcons = 1;
    target->SetAutoBreakInstance(target->IsAutoBreakInstance() || source->IsAutoBreakInstance());
    target->SetAutoCreateInstance(target->IsAutoCreateInstance() || source->IsAutoCreateInstance());
    // Only the position lock is passed on, and it is only ever added: a target that was locked
    // stays so.
    target->mFlags |= source->mFlags & cLayer::kFlagLockPosition;
    for (int32_t f = std::max(first, target->mFirstFrame); f <= std::min(last, target->mLastFrame); ++f) {
        const size_t i = size_t(f - first);
        // The source's mark wins when it is not zero; source 0 and target 9 keep 9. With the
        // option off, the target's own marks are cleared as well.
        target->SetImageMark(f, !options.mKeepImageMark ? 0 : sourceMarks[i] != 0 ? sourceMarks[i] : targetMarks[i]);
    }
    if (options.mKeepColorGroup) {
        // Group 0 on the source does not override the target's: source 7 over target 2 gives 7,
        // and source 0 leaves 2.
        target->mColorGroup = source->mColorGroup != 0 ? source->mColorGroup : target->mColorGroup;
    } else {
        target->mColorGroup = 0;
    }
    // Recorded before the source is deleted, so undo brings the source back first and then
    // restores the target.
    PushLayerSnapshotUndo(target, undoCopy);
    // A source that is locked, or that the user declines to remove, stays in the clip, and the
    // merge still counts as done.
    if (options.mErase && !IsLocked(source) && MayRemoveScribbles(source)) {
        // The current layer must not point to a layer that is about to leave the clip.
        if (clip->mCurrentLayer == source) {
            clip->mCurrentLayer = target;
        }
        DeleteRecorded(clip, source);
    }
    // The current image follows what the current layer shows now.
    GoToFrame(nullptr, currentFrame);
    RefreshAll();
    return true;
}

int32_t MergeLayerOnto(cLayer* layer, cLayer* target, const cLayerMergeOptions& options) {
    // A zero result means this call did not open the group, so it neither closes nor cancels it
    // and leaves that to whoever did.
    const int32_t opened = BeginUndoGroup();
    const bool merged = MergeLayerInto(layer, options, target);
    if (opened != 0) {
        if (merged) {
            EndUndoGroup(LocalizedText(kStepMergeOnto));
        } else {
            CancelUndoGroup();
        }
    }
    return merged ? 1 : 0;
}

int32_t RunLayerMergeAction(int32_t scope) {
    // A copy, because the requester may already have edited it when the user cancels; the early
    // return then drops those edits.
    cLayerMergeOptions options = GetLayerMergeOptions();
    if (!nToolkit::Hooks().EditLayerMergeOptions(options, kRequesterKeepOnly)) {
        return 0;
    }
    // The accepted options are kept even if MergeLayers then finds nothing to merge.
    SetLayerMergeOptions(options);
    const bool merged = MergeLayers(scope, options);
    // This must follow the merge: kMergeSelected reads the selection, and changing its kind clears
    // the selected layers.
    SetSelectionKind(kSelectionNone);
    return merged ? 1 : 0;
}
