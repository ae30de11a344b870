/*
 * Cuts one rectangle out of the pictures of a whole project and builds a new project of that size
 * from the pieces. CropToNewProject makes the document and walks the shots and drawings; for each
 * drawing CopyClipCropped copies the clip's layers, and CroppedList and CopyCropped rebuild their
 * image lists picture by picture. A single work image of the target's size serves a whole clip,
 * and a running position is handed along so that one gauge covers its layers. A stop on the gauge
 * or a failed store comes back up as false or null, and the outermost call then discards the
 * unfinished document. The guideline mover is shared state that has to be set before a crop if
 * guidelines are to move.
 */
#include "document/storyboard/project_crop.h"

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
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/shot.h"
#include "document/undo.h"
#include "foundation/user_interaction.h"
#include "foundation/value_array.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"

using nBase::nUserInteraction::cProgressBarInterface;

namespace {

// Title of the progress window, name of the undo entry, file-name suffix of the cropped copy.
constexpr uint32_t kTextCropping = 24901;
constexpr uint32_t kTextCropProject = 10085049;
constexpr uint32_t kTextCroppedCopySuffix = 9525220;

// Null until SetCropGuidelineMover is called; while it is null, CopyClipCropped leaves the
// guidelines unshifted.
tGuidelineMover gGuidelineMover = nullptr;

// Multiplies the work image (cut out at (x, y) of the source) by the selection's coverage at the same place:
// outside the selection a pixel is cleared, under a coverage m its channels are scaled by m / 255, rounded.
void ApplySelection(cRGBABlock& work, const cMask8Block& selection, int32_t x, int32_t y) {
    for (int32_t row = 0; row < work.Height(); ++row) {
        const int32_t sy = y + row;
        for (int32_t column = 0; column < work.Width(); ++column) {
            const int32_t sx = x + column;
            // The rectangle may reach past the selection. With x = -2 the work columns 0 and 1 map
            // to sx -2 and -1, get coverage 0 and are cleared instead of reading outside the mask.
            const bool inside = sx >= 0 && sy >= 0 && sx < selection.mWidth && sy < selection.mHeight;
            const uint32_t m = inside ? selection.Row(sy)[sx] : 0;
            cRGBAPixel& pixel = work.At(column, row);
            for (uint8_t* channel : {&pixel.b, &pixel.g, &pixel.r, &pixel.a}) {
                // Division by 255 with rounding, in integers. Channel 200 under coverage 128 gives
                // t = 25728, then (25728 + 100) / 256 = 100; the exact value is 100.39. Coverage
                // 255 returns the channel unchanged and coverage 0 gives 0. Alpha is scaled like
                // the colours.
                const uint32_t t = *channel * m + 128;
                *channel = uint8_t((t + t / 256) / 256);
            }
        }
    }
}

} // namespace

// Appends a cropped copy of the source's images to the target. The size of work is the size of the
// cut, and its old content is lost. The selection is in source coordinates, and null means no
// masking. On false the target may already hold some of the images, so the caller has to discard
// it.
bool cImageList::CopyCropped(cImageList* source, cImageList* target, cRGBABlock* work, int32_t position,
                             int32_t total, int32_t x, int32_t y, const cMask8Block* selection, int32_t fieldOrder,
                             cProgressBarInterface* progress) {
    if (source == nullptr || target == nullptr || work == nullptr || !work->HasPixels()) {
        return false;
    }
    // Has the source's full size, because images are read whole and cut afterwards.
    cRGBABlock picture(source->Width(), source->Height());
    if (!picture.HasPixels()) {
        return false;
    }
    work->Clear();
    for (int32_t i = 0; i < source->Count(); ++i) {
        // The index the next entry will get. New entries go in after at - 1, which is -1 while the
        // target is empty.
        const int32_t at = target->Count();
        // A link repeats the entry before it, so it needs one in the target. With nothing there
        // yet, a leading link falls through and is stored as a full picture.
        if (source->IsLink(i) != 0 && at > 0) {
            if (target->InsertLink(at - 1) == 0) {
                return false;
            }
        } else if (i > 0 && at > 0 && source->SameImage(i - 1, i)) {
            if (!target->DuplicateImage(at - 1)) {
                return false;
            }
        } else {
            // The picture of the image before must not show through the empty tiles of this one.
            picture.Clear();
            if (source->GetImage(&picture, i) == 0) {
                return false;
            }
            // Wiped for each picture so that no pixels of the one before remain where the copy
            // below writes nothing.
            work->Clear();
            if (fieldOrder == 0) {
                picture.CopyRectTo(x, y, work, 0, 0, work->Width(), work->Height());
            } else {
                // Interlaced pictures are cut one field at a time, each field read from and
                // written to the same field number. Order 2 handles field 2 first, other nonzero
                // orders field 1.
                const int32_t first = fieldOrder == 2 ? 2 : 1;
                const int32_t second = fieldOrder == 2 ? 1 : 2;
                picture.DeinterlaceRectTo(first, x, y, work, first, 0, 0, work->Width(), work->Height());
                picture.DeinterlaceRectTo(second, x, y, work, second, 0, 0, work->Width(), work->Height());
            }
            if (selection != nullptr && selection->HasSamples()) {
                ApplySelection(*work, *selection, x, y);
            }
            if (target->InsertImage(work, at - 1) == 0) {
                return false;
            }
            target->SetImageName(at, source->GetImageName(i));
        }
        // Set for links and duplicates as well, since these values belong to the entry and not to
        // its picture.
        target->SetInstanceCount(at, source->GetInstanceCount(i));
        target->SetInstanceMode(at, source->GetInstanceMode(i));
        target->SetImageMark(at, source->GetImageMark(i));
        // SetPosition returns true when the user wants to stop. The position is the clip's
        // progress before this list plus the index: 12 done and i = 3 shows 15.
        if (progress != nullptr && progress->SetPosition(position + i)) {
            return false;
        }
    }
    return true;
}

namespace {

// A cropped copy of the list at the target's size, or null (stopped, or an image could not be stored).
cImageList* CroppedList(cImageList* list, cMultiProject* target, cRGBABlock& work, int32_t& position, int32_t total,
                        int32_t x, int32_t y, const cMask8Block* selection, int32_t fieldOrder,
                        cProgressBarInterface* progress) {
    // The new list belongs to this function until it is returned; on failure it is deleted here
    // with whatever it already holds.
    auto* cropped = new (std::nothrow) cImageList(list->Name(), target->mWidth, target->mHeight, target->mPixelAspect);
    if (cropped == nullptr ||
        !cImageList::CopyCropped(list, cropped, &work, position, total, x, y, selection, fieldOrder, progress)) {
        delete cropped;
        return nullptr;
    }
    // Advanced after a complete list, since CopyCropped takes the position by value.
    position += list->Count();
    return cropped;
}

} // namespace

// Fills the target with cropped copies of the source's layers, spare image and state. The target's
// own size sets the size of the cut, and (x, y) is its top left corner in the source. The target's
// previous layers are deleted. On false the target is incomplete, and closing it is left to the
// caller.
bool CopyClipCropped(cMultiProject* source, cMultiProject* target, int32_t x, int32_t y,
                     const cMask8Block* selection) {
    using namespace nBase::nUserInteraction;
    cRGBABlock work(target->mWidth, target->mHeight);
    if (!work.HasPixels()) {
        return false;
    }
    const int32_t opened = BeginUndoGroup();
    int32_t total = 0;
    for (const cLayer* layer = source->FirstLayer(); layer != nullptr; layer = static_cast<cLayer*>(layer->next)) {
        ++total;
        if (layer->mType == cLayer::kTypeSequence || layer->mType == cLayer::kTypeScribbles) {
            // One step was counted above, so the range adds its length less one: frames 10 to 19
            // give 1 + 9 = 10 steps.
            total += layer->mLastFrame - layer->mFirstFrame;
        }
    }
    if (source->mStoredSpareImage != nullptr) {
        ++total;
    }
    // Stays null when no gauge can be made; the copy then runs without one and cannot be stopped.
    cProgressBarInterface* progress = nullptr;
    if (CreateProgressBar(progress) != nullptr) {
        progress->SetTitle(LocalizedText(kTextCropping));
        progress->SetTotal(total);
        progress->Show();
    }
    // The target's own empty layer makes way for the copies, which keep the source's order.
    DeleteEveryLayer(target);
    std::vector<std::pair<int32_t, int32_t>> ids; // source layer id, id of its copy
    int32_t position = 0;
    bool ok = true;
    cLayer* after = nullptr;
    for (const cLayer* layer = source->FirstLayer(); ok && layer != nullptr;
         layer = static_cast<cLayer*>(layer->next)) {
        // Starts from a copy of the layer with its settings; clip, size and images are then
        // replaced by the target's.
        auto* made = new (std::nothrow) cLayer(*layer);
        if (made == nullptr) {
            ok = false;
            break;
        }
        made->mClip = target;
        made->mWidth = target->mWidth;
        made->mHeight = target->mHeight;
        cImageList* list = nullptr;
        bool copied = true;
        const int32_t field = source->mFieldOrder;
        if (layer->mType == cLayer::kTypeImage && layer->mSingleImages != nullptr) {
            list = CroppedList(layer->mSingleImages, target, work, position, total, x, y, selection, field, progress);
            copied = list != nullptr;
            if (copied) {
                delete made->mSingleImages;
                made->mSingleImages = list;
            }
        } else if (layer->mType == cLayer::kTypeSequence && layer->mSequenceImages != nullptr) {
            list =
                CroppedList(layer->mSequenceImages, target, work, position, total, x, y, selection, field, progress);
            copied = list != nullptr;
            if (copied) {
                made->SetImages(list);
            }
        } else if (layer->mType == cLayer::kTypeScribbles && layer->mScribblesSource != nullptr) {
            list =
                CroppedList(layer->mScribblesSource, target, work, position, total, x, y, selection, field, progress);
            copied = list != nullptr;
            if (copied) {
                // The results are made again at the new size from the cropped drawings.
                delete made->mScribblesResult;
                // Reset before the new drawings are set, so that SetScribblesImages does not meet
                // a deleted list.
                made->mScribblesResult = nullptr;
                copied = made->SetScribblesImages(list);
                // A refused list was not taken over by the layer, so it is freed here.
                if (!copied) {
                    delete list;
                }
            }
        } else {
            // Cells and layers without images: the layer's fields suffice.
            ++position;
            copied = progress == nullptr || !progress->SetPosition(position);
        }
        if (!copied) {
            // The copy is not in the target yet, so closing the target would not free it.
            DeleteLayer(made);
            ok = false;
            break;
        }
        // The new drawings come with fresh scribbles data; the background entry stays the source's.
        if (const cScribblesColor* background = layer->GetScribblesBackground()) {
            made->SetScribblesBackground(*background);
        }
        // The inserted layer becomes the anchor for the next one, which keeps the source's order;
        // the first goes in after null.
        after = cMultiProject::InsertLayerAfter(target, after, made);
        ids.emplace_back(layer->mId, made->mId);
    }
    // Done after the loop because a scribbles layer can come before its source in the list, when
    // that source has no copy yet.
    if (ok) {
        // Scribbles layers take their sources from the copies of their sources.
        RelinkScribblesSources(target, source, ids);
    }
    if (ok && source->mStoredSpareImage != nullptr) {
        // The spare image kept with the clip is cut out with the rest.
        cImageList* spare = CroppedList(source->mStoredSpareImage, target, work, position, total, x, y, selection,
                                        source->mFieldOrder, progress);
        ok = spare != nullptr;
        if (ok) {
            delete target->mStoredSpareImage;
            target->mStoredSpareImage = spare;
        }
    }
    // Reached when the source has no layers or the first copy failed; the clip still needs a layer
    // to make current.
    if (target->FirstLayer() == nullptr) {
        CreateImageLayer(target, nullptr);
    }
    target->mCurrentLayer = target->FirstLayer();
    if (ok) {
        CopyClipState(target, source);
        // What points into the picture moves with the rectangle.
        for (cPlacement& point : target->mCameraPath.mPoints) {
            point.x -= x;
            point.y -= y;
        }
        if (target->mGuidelines != nullptr && gGuidelineMover != nullptr) {
            gGuidelineMover(*target->mGuidelines, -double(x), -double(y));
        }
        target->mCurrentFrame = source->mCurrentFrame;
    }
    // The steps from here on run after a failure too, so that the gauge is removed and the undo
    // group closed.
    if (progress != nullptr) {
        progress->Hide();
        delete progress;
    }
    // Closes the group if this call opened it.
    if (opened != 0) {
        EndUndoGroup(LocalizedText(kTextCropProject));
    }
    return ok;
}

void SetCropGuidelineMover(tGuidelineMover mover) {
    gGuidelineMover = mover;
}

// Returns a new document that the caller owns, or null when the size is not positive or a clip
// cannot be copied. Shots and drawings keep their order and indices, which the choice of the
// current drawing below relies on.
cStoryboard* cStoryboard::CropToNewProject(int32_t width, int32_t height, int32_t x, int32_t y,
                                           const cMask8Block* selection) {
    using namespace nBase::nUserInteraction;
    if (width <= 0 || height <= 0) {
        return nullptr;
    }
    nTools::Hooks().ToolContextChanged(0x10007);
    auto* document = new (std::nothrow)
        cStoryboard(width, height, mFrameRate, mPixelAspectRatio, mFieldOrder, mStartFrame, true);
    if (document == nullptr) {
        return nullptr;
    }
    document->MakeCopyPath(this, LocalizedText(kTextCroppedCopySuffix));
    document->SetLibraryImagesFrom(this);
    document->SetSaveDependencies(GetSaveDependencies());
    for (int32_t s = 0; s < CountShots(); ++s) {
        const cShot* original = GetShot(s);
        cShot* shot = document->InsertShot(document->CountShots(), false);
        shot->mName = original->mName;
        for (int32_t d = 0; d < original->CountDrawings(); ++d) {
            const cDrawing* from = original->GetDrawing(d);
            auto* content = new (std::nothrow) cMultiProject(width, height, from->mContent->mName, mFrameRate,
                                                             mPixelAspectRatio, mFieldOrder, mStartFrame, document);
            if (content == nullptr || !CopyClipCropped(from->mContent, content, x, y, selection)) {
                // This clip is not in a drawing yet, so it is closed separately before the
                // document is deleted.
                if (content != nullptr) {
                    cMultiProject::Close(content);
                }
                delete document;
                return nullptr;
            }
            auto* drawing = new cDrawing(shot, content);
            drawing->SetDialog(from->GetDialog());
            drawing->SetAction(from->GetAction());
            drawing->SetNote(from->GetNote());
            drawing->SetDialogSize(from->GetDialogSize());
            drawing->SetActionSize(from->GetActionSize());
            drawing->SetNoteSize(from->GetNoteSize());
            drawing->SetMarkInEnabled(from->IsMarkInEnabled());
            drawing->SetMarkInFrame(from->GetMarkInPosition());
            drawing->SetMarkOutEnabled(from->IsMarkOutEnabled());
            drawing->SetMarkOutFrame(from->GetMarkOutFrame());
            drawing->SetHidden(from->IsHidden());
            drawing->SetColorIdx(from->GetColorIdx());
            shot->mDrawings.Append(drawing);
        }
    }
    CopyColourGroupsTo(document);
    CopySoundTo(document);
    document->mCamera = mCamera;
    document->SetCreationDate(GetCreationDate());
    document->SetAuthor(GetAuthor());
    document->SetInfo(GetInfo());
    document->SetNotes(GetNotes());
    document->mSettings = mSettings;
    // The current drawing is found again by its shot and drawing index, since the pointer itself
    // belongs to the source.
    if (mCurrentDrawing != nullptr) {
        const int32_t s = GetShotIndex(mCurrentDrawing->mShot);
        const int32_t p = mCurrentDrawing->mShot->GetDrawingIndex(mCurrentDrawing);
        if (const cShot* shot = document->GetShot(s); shot != nullptr && shot->GetDrawing(p) != nullptr) {
            document->mCurrentDrawing = shot->GetDrawing(p);
        }
    }
    // Without a current drawing in the source, or a match in the copy, the first drawing is taken.
    if (document->mCurrentDrawing == nullptr) {
        document->mCurrentDrawing = document->GetDrawingAt(0);
    }
    return document;
}
