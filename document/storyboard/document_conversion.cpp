#include "document/storyboard/document_conversion.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>
#include <utility>
#include <vector>

#include "document/document.h"
#include "document/image_list.h"
#include "document/internal/clip_state_copy.h"
#include "document/internal/layer_clearing.h"
#include "document/layer.h"
#include "document/layer_creation.h"
#include "document/layer_list.h"
#include "document/layer_retime.h"
#include "document/multi_project.h"
#include "document/layers/pack_anim_parent.h"
#include "document/shot.h"
#include "foundation/user_interaction.h"
#include "foundation/value_array.h"
#include "image/rgba_block.h"
#include "sound/track_mixer.h"

namespace {

// Title of the progress gauge of a converted copy; the suffix of its file name.
constexpr uint32_t kTextConvertingDocument = 9599002;
constexpr uint32_t kTextConvertedCopySuffix = 9522142;

// Where a source picture lands in the new frame, and the size of the new frame.
struct cPicturePlacement {
    int32_t width = 0; // the new frame
    int32_t height = 0;
    int32_t x = 0; // the picture inside it
    int32_t y = 0;
    int32_t pictureWidth = 0;
    int32_t pictureHeight = 0;
    double pixelAspect = 1.0;
    int32_t rotation = 0; // degrees the pictures are turned by
    int32_t sourceFieldOrder = 0;
    int32_t fieldOrder = 0; // of the new frame
};

bool IsQuarterTurn(int32_t rotation) {
    return rotation % 180 != 0;
}

// The picture's size in the new frame: the new size when resizing (within the source's displayed proportions with
// keep aspect), else the source's own size; centred. A quarter turn exchanges the source's width and height.
cPicturePlacement PlacementFor(const cMultiProject* clip, const cConversionSettings& settings) {
    cPicturePlacement place;
    place.width = settings.width;
    place.height = settings.height;
    place.pixelAspect = settings.pixelAspect;
    place.rotation = settings.rotation;
    place.sourceFieldOrder = clip->mFieldOrder;
    place.fieldOrder = settings.fieldOrder;
    const bool quarter = IsQuarterTurn(settings.rotation);
    const bool resize = (settings.options & kConvertResize) != 0;
    if (resize && (settings.options & kConvertKeepAspect) != 0) {
        double sw = clip->mWidth;
        double sh = std::max(1.0, clip->mHeight * clip->mPixelAspect);
        if (quarter) {
            std::swap(sw, sh);
        }
        const double nw = settings.width;
        const double nh = std::max(1.0, settings.height * settings.pixelAspect);
        if (sw / sh > nw / nh) {
            place.pictureWidth = int32_t(nw + 0.4999);
            place.pictureHeight = int32_t(nw * sh / (sw * settings.pixelAspect) + 0.5);
        } else {
            place.pictureHeight = int32_t(nh / settings.pixelAspect + 0.5);
            place.pictureWidth = int32_t(nh * sw / sh + 0.5);
        }
    } else if (resize) {
        place.pictureWidth = settings.width;
        place.pictureHeight = settings.height;
    } else {
        place.pictureWidth = quarter ? clip->mHeight : clip->mWidth;
        place.pictureHeight = quarter ? clip->mWidth : clip->mHeight;
    }
    place.pictureWidth = std::max(place.pictureWidth, 1);
    place.pictureHeight = std::max(place.pictureHeight, 1);
    place.x = (place.width - place.pictureWidth) / 2;
    place.y = (place.height - place.pictureHeight) / 2;
    return place;
}

// Shared copies of the entries first..last of the list; a leading exposure becomes the drawing it shows.
cImageList* CopyRange(cImageList& list, int32_t first, int32_t last) {
    auto* range = new (std::nothrow) cImageList(list.Name(), list.Width(), list.Height(), list.PixelAspect());
    if (range == nullptr) {
        return nullptr;
    }
    for (int32_t i = first; i <= last; ++i) {
        const int32_t from = i == first ? list.ResolveToImage(i) : i;
        if (from < 0 || list.CopyImageTo(from, range, i - first) == 0) {
            delete range;
            return nullptr;
        }
    }
    return range;
}

// The frames a packed source turns or re-fields: the entries of a list it owns.
class cConvertedListFrames : public cPackFrameSource {
public:
    explicit cConvertedListFrames(cImageList* list) : mList(list) {}
    ~cConvertedListFrames() override { delete mList; }
    cConvertedListFrames(const cConvertedListFrames&) = delete;
    cConvertedListFrames& operator=(const cConvertedListFrames&) = delete;
    int32_t Width() const override { return mList->Width(); }
    int32_t Height() const override { return mList->Height(); }
    bool GetFrame(int32_t frame, cRGBABlock* image) override {
        // The picture of the frame before must not show through the empty tiles of this one.
        image->Clear();
        return mList->GetImage(image, frame) != 0;
    }

private:
    cImageList* mList;
};

// The entries of the list (taken over) drawn into the new frame by a packed source, which turns them and moves them
// from one field order to the other; every image made now, repeats made exposures. Null when an image cannot be
// made or the user stops.
cImageList* PlaceThroughPackedSource(cImageList* timed, const cPicturePlacement& place) {
    const int32_t count = timed->Count();
    auto* frames = new (std::nothrow) cConvertedListFrames(timed);
    if (frames == nullptr) {
        delete timed;
        return nullptr;
    }
    auto* source = new (std::nothrow)
        cPackAnimParent(frames, 0, 0, count - 1, place.pictureWidth, place.pictureHeight, place.sourceFieldOrder,
                        place.width, place.height, place.fieldOrder, count, 0, place.rotation);
    if (source == nullptr) {
        delete frames;
        return nullptr;
    }
    // A reference of our own keeps the source while the list is unpacked, and tells whether every entry was.
    const tPackSlot held = cPackAnimParent::GetItem(source, 0);
    PackSlotAddRef(held);
    auto* placed = source->SlotCount() == count
                       ? new (std::nothrow) cImageList(place.width, place.height, held, count, place.pixelAspect)
                       : nullptr;
    bool ok =
        placed != nullptr && placed->Count() == count && placed->UnpackImages(source) && source->ReferenceCount() == 1;
    // The images under the list's name and their own names (shared, nothing decoded again).
    cImageList* named = nullptr;
    if (ok) {
        placed->LinkRepeatedImages(0, count);
        named = new (std::nothrow) cImageList(timed->Name(), place.width, place.height, place.pixelAspect);
        ok = named != nullptr;
        for (int32_t i = 0; ok && i < count; ++i) {
            ok = placed->CopyImageTo(i, named, i) != 0;
            named->SetImageName(i, timed->GetImageName(i));
        }
    }
    delete placed;
    if (!ok) {
        delete named;
        named = nullptr;
    }
    // The last reference: the source goes, and with it the list it was made over.
    PackSlotRelease(held);
    return named;
}

// Entries first..last of a layer's list as count images of the new frame: re-timed first (by picking, or with
// blending), then each drawing placed into the new frame (field by field for interlaced material), or turned or
// moved to another field order through a packed source; exposures stay exposures. Null when an image cannot be had
// or made.
cImageList* ConvertImageList(cImageList& list, int32_t first, int32_t last, int32_t count,
                             const cPicturePlacement& place, bool blend) {
    const int32_t n = last - first + 1;
    if (n <= 0 || count <= 0 || first < 0 || last >= list.Count()) {
        return nullptr;
    }
    cImageList* timed = CopyRange(list, first, last);
    if (timed != nullptr && count != n) {
        cImageList* retimed = blend ? RetimeImageListBlended(*timed, count) : ResampleImageList(*timed, count);
        delete timed;
        timed = retimed;
    }
    if (timed == nullptr) {
        return nullptr;
    }
    const bool samePicture = list.Width() == place.width && list.Height() == place.height &&
                             place.pictureWidth == place.width && place.pictureHeight == place.height &&
                             place.rotation == 0;
    if (samePicture) {
        if (count != n) {
            timed->LinkRepeatedImages(0, count);
        }
        return timed;
    }
    if (place.rotation != 0 || place.sourceFieldOrder != place.fieldOrder) {
        return PlaceThroughPackedSource(timed, place);
    }
    auto* placed = new (std::nothrow) cImageList(list.Name(), place.width, place.height, place.pixelAspect);
    cRGBABlock picture(list.Width(), list.Height());
    cRGBABlock frame(place.width, place.height);
    bool ok = placed != nullptr && picture.HasPixels() && frame.HasPixels();
    const bool ownSize = place.pictureWidth == list.Width() && place.pictureHeight == list.Height();
    for (int32_t i = 0; ok && i < count; ++i) {
        if (timed->IsLink(i) != 0) {
            ok = placed->InsertLink(i - 1) != 0;
            placed->SetInstanceMode(i, timed->GetInstanceMode(i));
            placed->SetInstanceCount(i, timed->GetInstanceCount(i));
            continue;
        }
        // The picture of the image before must not show through the empty tiles of this one.
        picture.Clear();
        ok = timed->GetImage(&picture, i) != 0;
        if (!ok) {
            break;
        }
        frame.Clear();
        if (ownSize) {
            picture.DeinterlaceRectTo(0, 0, 0, &frame, 0, place.x, place.y, place.pictureWidth, place.pictureHeight);
        } else if (place.fieldOrder != 0) {
            // Each field scaled on its own: the rows of one moment never mix with those of the other.
            for (int32_t field = 1; field <= 2; ++field) {
                picture.ScaleToRect(field, &frame, field, place.x, place.y, place.pictureWidth, place.pictureHeight, 0);
            }
        } else {
            picture.ScaleToRect(0, &frame, 0, place.x, place.y, place.pictureWidth, place.pictureHeight, 0);
        }
        ok = placed->InsertImage(&frame, i - 1) != 0;
        placed->SetImageName(i, timed->GetImageName(i));
    }
    delete timed;
    if (!ok) {
        delete placed;
        return nullptr;
    }
    return placed;
}

double DocumentRate(const cStoryboard* document) {
    return document != nullptr ? document->GetFrameRate() : 24.0;
}

// A frame number scaled by the ratio of the frame rates, kept within 32 bits.
int32_t ScaleFrame(double frame, double ratio) {
    return int32_t(std::clamp(std::floor(frame * ratio + 0.5), double(INT32_MIN), double(INT32_MAX)));
}

// The image marks of a layer's frames, by frame.
std::vector<std::pair<int32_t, uint32_t>> ImageMarks(const cLayer* layer) {
    std::vector<std::pair<int32_t, uint32_t>> marks;
    for (int32_t frame = layer->mFirstFrame; frame <= layer->mLastFrame; ++frame) {
        if (const uint32_t mark = layer->GetImageMark(frame); mark != 0) {
            marks.emplace_back(frame, mark);
        }
        if (layer->mType == cLayer::kTypeImage) {
            break;
        }
    }
    return marks;
}

// The frames of the source that a copy takes, and where they land.
struct cFrameRange {
    int32_t first = 0;  // source frames
    int32_t last = 0;
    int32_t scaledFirst = 0; // the same in the copy's frames (before a rebase)
    int32_t scaledLast = 0;
    int32_t shift = 0; // lowered from every frame of the copy by a rebase
};

// The layer converted for the new clip, or null when it has no place there (a Video layer; a Scribbles layer at
// another picture size, or one that refuses its re-timed drawings; an Image, Sequence or Scribbles layer outside the
// range) or its images cannot be converted (failed set).
cLayer* ConvertLayer(const cLayer* layer, cMultiProject* copy, const cPicturePlacement& place, bool stretch,
                     double ratio, bool blend, const cFrameRange& range, bool& failed) {
    const int32_t length = layer->mLastFrame - layer->mFirstFrame + 1;
    int32_t first = stretch ? ScaleFrame(layer->mFirstFrame, ratio) : layer->mFirstFrame;
    int32_t count = stretch ? std::max(int32_t(length * ratio + 0.5), 1) : length;
    const bool samePicture = layer->mWidth == place.width && layer->mHeight == place.height &&
                             place.pictureWidth == place.width && place.pictureHeight == place.height &&
                             place.rotation == 0;
    if (layer->mType == cLayer::kTypeVideo || (layer->mType == cLayer::kTypeScribbles && !samePicture)) {
        return nullptr;
    }
    // Layers with images keep only the frames of the range; the entries of the source they come from.
    int32_t fromEntry = 0;
    int32_t toEntry = length - 1;
    if (layer->mType != cLayer::kTypeXSheet) {
        const int32_t last = first + count - 1;
        if (last < range.scaledFirst || first > range.scaledLast) {
            return nullptr;
        }
        const int32_t clippedFirst = std::max(first, range.scaledFirst);
        const int32_t clippedLast = std::min(last, range.scaledLast);
        if (layer->mType != cLayer::kTypeImage) {
            fromEntry = std::max(range.first, layer->mFirstFrame) - layer->mFirstFrame;
            toEntry = std::min(layer->mLastFrame, range.last) - layer->mFirstFrame;
            if (toEntry < fromEntry) {
                return nullptr;
            }
        }
        first = clippedFirst;
        count = clippedLast - clippedFirst + 1;
    }
    const bool whole = fromEntry == 0 && toEntry == length - 1;
    auto* made = new (std::nothrow) cLayer(*layer);
    if (made == nullptr) {
        failed = true;
        return nullptr;
    }
    made->mClip = copy;
    cImageList* list = nullptr;
    if (layer->mType == cLayer::kTypeImage && layer->mSingleImages != nullptr && !samePicture) {
        list = ConvertImageList(*layer->mSingleImages, 0, 0, 1, place, false);
        failed = list == nullptr;
        if (!failed) {
            delete made->mSingleImages;
            made->mSingleImages = list;
        }
    } else if (layer->mType == cLayer::kTypeSequence && layer->mSequenceImages != nullptr &&
               (!samePicture || count != length || !whole)) {
        list = ConvertImageList(*layer->mSequenceImages, fromEntry, toEntry, count, place, blend);
        failed = list == nullptr;
        if (!failed) {
            made->SetImages(list);
        }
    } else if (layer->mType == cLayer::kTypeScribbles && layer->mScribblesSource != nullptr &&
               (count != length || !whole)) {
        // The drawings are re-timed by picking; the results follow them when the layer is in its clip.
        list = ConvertImageList(*layer->mScribblesSource, fromEntry, toEntry, count, place, false);
        failed = list == nullptr;
        if (!failed && !made->SetScribblesImages(list)) {
            delete list;
            DeleteLayer(made);
            return nullptr;
        }
    }
    if (failed) {
        DeleteLayer(made);
        return nullptr;
    }
    made->mWidth = place.width;
    made->mHeight = place.height;
    made->mFirstFrame = first - range.shift;
    made->mLastFrame = first + count - 1 - range.shift;
    for (const auto& [frame, mark] : ImageMarks(layer)) {
        if (frame >= range.first && frame <= range.last) {
            made->SetImageMark((stretch ? ScaleFrame(frame, ratio) : frame) - range.shift, mark);
        }
    }
    return made;
}

} // namespace

cMultiProject* ConvertClipContent(cMultiProject* clip, cStoryboard* document, const cConversionSettings& settings) {
    if (clip == nullptr || settings.width <= 0 || settings.height <= 0) {
        return nullptr;
    }
    const double ratio = DocumentRate(document) / DocumentRate(clip->GetStoryboard());
    const bool stretch = (settings.options & kConvertTimeStretch) != 0 && ratio != 1.0;
    const bool blend = (settings.options & kConvertBlend) != 0;
    auto* copy =
        new (std::nothrow) cMultiProject(settings.width, settings.height, clip->mName, settings.frameRate,
                                         settings.pixelAspect, settings.fieldOrder, clip->GetStartFrame(), document);
    if (copy == nullptr) {
        return nullptr;
    }
    DeleteEveryLayer(copy);
    const cPicturePlacement place = PlacementFor(clip, settings);
    cFrameRange range;
    range.first = std::min(settings.first, settings.last);
    range.last = std::max(settings.first, settings.last);
    range.scaledFirst = range.first;
    range.scaledLast = range.last;
    if (stretch) {
        range.scaledFirst = ScaleFrame(range.first, ratio);
        range.scaledLast = int32_t(std::max<int64_t>(int64_t(ScaleFrame(double(range.last) + 1, ratio)) - 1,
                                                      ScaleFrame(range.last, ratio)));
    }
    range.shift = settings.rebase ? range.first : 0;
    cLayer* after = nullptr;
    // The ids of the source's layers and of the layers made from them, for the scribbles layers' sources.
    std::vector<std::pair<int32_t, int32_t>> ids;
    for (cLayer* layer = clip->FirstLayer(); layer != nullptr; layer = static_cast<cLayer*>(layer->next)) {
        bool failed = false;
        cLayer* made = ConvertLayer(layer, copy, place, stretch, ratio, blend, range, failed);
        if (failed) {
            cMultiProject::Close(copy);
            return nullptr;
        }
        if (made != nullptr) {
            after = cMultiProject::InsertLayerAfter(copy, after, made);
            ids.emplace_back(layer->mId, made->mId);
        }
    }
    // Sources are given once every layer is in place (a source not in the clip would be dropped).
    RelinkScribblesSources(copy, clip, ids);
    if (copy->FirstLayer() == nullptr) {
        CreateImageLayer(copy, nullptr);
    }
    CopyClipState(copy, clip);
    // The sound keeps its place against the pictures: a rebase moves it back by the time of the frames cut off.
    if (range.shift != 0 && copy->mAudioMixer != nullptr && copy->mAudioMixer != clip->mAudioMixer) {
        copy->mAudioMixer->ShiftStartTimes(-double(range.shift) / DocumentRate(clip->GetStoryboard()));
    }
    // Bookmarks of the range move with the frames; two that land on one frame become one.
    cValueArray<int32_t> marks;
    for (int32_t i = 0; i < clip->mMarks.Count(); ++i) {
        const int32_t mark = clip->mMarks[i];
        if (mark < range.first || mark > range.last) {
            continue;
        }
        const int32_t frame = (stretch ? ScaleFrame(mark, ratio) : mark) - range.shift;
        if (marks.Count() == 0 || marks[marks.Count() - 1] != frame) {
            marks.Append(frame);
        }
    }
    copy->mMarks = marks;
    copy->mCurrentLayer = copy->FirstLayer();
    const int32_t current = (stretch ? ScaleFrame(clip->mCurrentFrame, ratio) : clip->mCurrentFrame) - range.shift;
    copy->mCurrentFrame = std::clamp(current, copy->mCurrentLayer->mFirstFrame, copy->mCurrentLayer->mLastFrame);
    return copy;
}

cMultiProject* CopyClipContentRange(cStoryboard* document, cMultiProject* clip, int32_t width, int32_t height,
                                    int32_t fieldOrder, double pixelAspect, uint32_t options, int32_t first,
                                    int32_t last, bool rebase) {
    cConversionSettings settings;
    settings.width = width;
    settings.height = height;
    settings.fieldOrder = fieldOrder;
    settings.frameRate = DocumentRate(document);
    settings.pixelAspect = pixelAspect;
    settings.options = options;
    settings.first = first;
    settings.last = last;
    settings.rebase = rebase;
    return ConvertClipContent(clip, document, settings);
}

cStoryboard* ConvertDocument(cStoryboard* source, const cConversionSettings& settings) {
    using namespace nBase::nUserInteraction;
    if (source == nullptr || settings.width <= 0 || settings.height <= 0) {
        return nullptr;
    }
    auto* document =
        new (std::nothrow) cStoryboard(settings.width, settings.height, settings.frameRate, settings.pixelAspect,
                                       settings.fieldOrder, source->GetStartFrame(), true);
    if (document == nullptr) {
        return nullptr;
    }
    document->MakeCopyPath(source, LocalizedText(kTextConvertedCopySuffix));
    document->SetLibraryImagesFrom(source);
    document->SetSaveDependencies(source->GetSaveDependencies());
    cProgressBarInterface* progress = nullptr;
    if (CreateProgressBar(progress) != nullptr) {
        progress->SetTitle(LocalizedText(kTextConvertingDocument));
        progress->SetTotal(source->GetDrawingCount());
        progress->Show();
    }
    bool ok = true;
    int32_t done = 0;
    for (int32_t s = 0; ok && s < source->CountShots(); ++s) {
        const cStoryboard::cShot* original = source->GetShot(s);
        auto* shot = new cStoryboard::cShot(document, original->mName, false);
        document->mShots.Append(shot);
        for (int32_t d = 0; ok && d < original->CountDrawings(); ++d) {
            const cStoryboard::cDrawing* from = original->GetDrawing(d);
            cMultiProject* content = ConvertClipContent(from->GetContent(), document, settings);
            if (content == nullptr) {
                ok = false;
                break;
            }
            auto* drawing = new cStoryboard::cDrawing(shot, content);
            drawing->SetDialog(from->GetDialog());
            drawing->SetAction(from->GetAction());
            drawing->SetNote(from->GetNote());
            drawing->SetDialogSize(from->GetDialogSize());
            drawing->SetActionSize(from->GetActionSize());
            drawing->SetNoteSize(from->GetNoteSize());
            drawing->SetColorIdx(from->GetColorIdx());
            drawing->SetHidden(from->IsHidden());
            // The marks keep their place in the clip's displayed length.
            const cMultiProject* old = from->GetContent();
            const double q = double(content->GetLastDisplayedFrame() - content->GetFirstDisplayedFrame() + 1) /
                             double(old->GetLastDisplayedFrame() - old->GetFirstDisplayedFrame() + 1);
            drawing->SetMarkInEnabled(from->IsMarkInEnabled());
            drawing->SetMarkInFrame(int32_t(from->GetMarkInPosition() * q));
            drawing->SetMarkOutEnabled(from->IsMarkOutEnabled());
            drawing->SetMarkOutFrame(int32_t(from->GetMarkOutFrame() * q));
            shot->mDrawings.Append(drawing);
            ok = progress == nullptr || !progress->SetPosition(++done);
        }
    }
    if (progress != nullptr) {
        progress->Hide();
        delete progress;
    }
    if (!ok) {
        delete document;
        return nullptr;
    }
    source->CopySoundTo(document);
    document->mCamera = source->mCamera;
    document->SetCreationDate(source->GetCreationDate());
    document->SetAuthor(source->GetAuthor());
    document->SetInfo(source->GetInfo());
    document->SetNotes(source->GetNotes());
    document->CopyIdentity(source, false);
    document->mSettings = source->mSettings;
    // The clip at the source's current place is the copy's current clip.
    if (const cStoryboard::cDrawing* current = source->GetCurrentDrawing(); current != nullptr) {
        const cStoryboard::cShot* shot = current->mShot;
        const int32_t s = source->GetShotIndex(shot);
        const int32_t p = shot != nullptr ? shot->GetDrawingIndex(current) : -1;
        if (const cStoryboard::cShot* target = document->GetShot(s); target != nullptr) {
            if (cStoryboard::cDrawing* drawing = target->GetDrawing(p); drawing != nullptr) {
                document->mCurrentDrawing = drawing;
            }
        }
    }
    return document;
}

cStoryboard* CreateConvertedCopy(cStoryboard* source, int32_t width, int32_t height, int32_t fieldOrder,
                                 double pixelAspect, double frameRate, uint32_t options, int32_t rotation) {
    cConversionSettings settings;
    settings.width = width;
    settings.height = height;
    settings.fieldOrder = fieldOrder;
    settings.pixelAspect = pixelAspect;
    settings.frameRate = frameRate;
    settings.options = options;
    settings.rotation = rotation;
    return ConvertDocument(source, settings);
}

cStoryboard* cStoryboard::CopyWithSettings(int32_t width, int32_t height, int32_t fieldOrder, double frameRate,
                                           bool stretchToProjectRate, bool timeInterpolation, double pixelAspect,
                                           bool correctAspect, int32_t rotation, bool stretchImage) {
    const uint32_t options = (stretchToProjectRate ? kConvertTimeStretch : 0u) |
                             (timeInterpolation ? kConvertBlend : 0u) | (correctAspect ? kConvertKeepAspect : 0u) |
                             (stretchImage ? kConvertResize : 0u);
    cStoryboard* copy = CreateConvertedCopy(this, width, height, fieldOrder, pixelAspect, frameRate, options, rotation);
    // The copy is filmed in its new format; the camera's other settings stay the source's.
    if (copy != nullptr) {
        cStoryboardCamera& camera = copy->GetCamera();
        camera.width = width;
        camera.height = height;
        camera.fieldOrder = fieldOrder;
        camera.frameRate = frameRate;
        camera.pixelAspectRatio = pixelAspect;
    }
    return copy;
}
