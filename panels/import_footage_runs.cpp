/*
 * Turns the chosen footage into a new document, clip, layer or brush. A packed source spanning the
 * wanted frames backs an image list, whose images are decoded at once or left packed, and the list
 * is then handed to a layer or to the custom brush. The new-project import makes its document
 * current and runs the new-clip import, which stores the clip it inserted in targetClip and runs
 * the new-layer import on it; each step reads what the one before it set, so the order matters.
 * The split imports use ImportFileIntoClip instead, which opens its own file and leaves source and
 * targetClip alone.
 */
#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "document/clip_frame_rate.h"
#include "document/custom_brush.h"
#include "document/document.h"
#include "document/frame_scope.h"
#include "document/image_list.h"
#include "document/layer.h"
#include "document/layer_creation.h"
#include "document/layer_list.h"
#include "document/layer_undo.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/layers/pack_anim_parent.h"
#include "document/shot.h"
#include "document/storyboard_navigation.h"
#include "document/undo.h"
#include "formats/movie_source.h"
#include "formats/pack_frame_source.h"
#include "formats/still_image_source.h"
#include "foundation/file_path.h"
#include "foundation/user_interaction.h"
#include "panels/import_footage.h"
#include "sound/sound_files.h"

namespace {

constexpr uint32_t kTextImportClipUndo = 10085002;
constexpr uint32_t kTextImportLayerUndo = 10085003;

// Holds the active animation panel's updates back while many images change at once.
class cAnimPanelHold {
public:
    // The panel is remembered so that the destructor can tell whether the same one is still
    // active.
    cAnimPanelHold() : mPanel(nAnimPanels::GetActiveAnimPanel()) {
        if (mPanel != nullptr)
            mPanel->BeginUpdate();
    }
    ~cAnimPanelHold() {
        // Opening or activating a document during the import may change the active panel.
        // EndUpdate is called only when the remembered pointer is still the active one; otherwise
        // it is not dereferenced.
        if (mPanel != nullptr && mPanel == nAnimPanels::GetActiveAnimPanel())
            mPanel->EndUpdate();
    }
    // A copy would call EndUpdate a second time for a single BeginUpdate.
    cAnimPanelHold(const cAnimPanelHold&) = delete;
    cAnimPanelHold& operator=(const cAnimPanelHold&) = delete;

private:
    nAnimPanels::cAnimPanel* mPanel;
};

// True for 90, -90 and 270, false for 0, 180 and -180; the sign of the remainder does not matter
// because it is only compared with zero.
bool IsQuarterTurn(int32_t rotation) {
    return rotation % 180 != 0;
}

// Truncates to an integer within 1 .. 2000000000. The upper bound is tested before the cast, since
// converting a double that does not fit int32_t is undefined; a NaN fails the first comparison and
// gives 1.
int32_t AtLeastOne(double value) {
    return value >= 1.0 ? (value < 2.0e9 ? static_cast<int32_t>(value) : 2000000000) : 1;
}

// The frame count that keeps the footage's duration at the document's rate; unchanged without a footage rate.
int32_t StretchedFrameCount(int32_t count, double documentRate, double footageRate) {
    if (footageRate == 0.0)
        return std::max(count, 1);
    // The 0.5 rounds to the nearest frame: 48 frames at 24 in a document at 30 give 48 * 30 / 24 =
    // 60, and 10 frames at 30 in a document at 24 give 8.
    return AtLeastOne(count * documentRate / footageRate + 0.5);
}

// Footage of width x displayedHeight (already turned) fitted inside the clip keeping its displayed proportions.
void FitFootageInClip(double w, double h, const cMultiProject& clip, int32_t& width, int32_t& height) {
    // W and H are the clip's size as displayed: the height in lines is multiplied by the pixel
    // aspect. The results go back to stored lines, hence the division by A below.
    const double W = clip.mWidth;
    const double A = clip.mPixelAspect > 0.0 ? clip.mPixelAspect : 1.0;
    const double H = std::max(1.0, clip.mHeight * A);
    // Footage wider in proportion than the clip fills its width, other footage fills its height.
    // For a 1000 x 500 clip with aspect 2, H is 1000; footage displayed at 1000 x 500 has ratio 2
    // against 1, so width is 1000 and height 1000 * 500 / (2 * 1000) = 250 lines, which display as
    // 500.
    if (w / h > W / H) {
        width = AtLeastOne(W);
        // The 0.0001 keeps a quotient that falls a hair below a whole number from being truncated
        // to one pixel less.
        height = AtLeastOne(W * h / (A * w) + 0.0001);
    } else {
        width = AtLeastOne(H * w / h + 0.0001);
        height = AtLeastOne(H / A + 0.0001);
    }
}

// The footage's width and displayed height (with the pixel aspect value), swapped on a quarter turn.
void DisplayedFootageSize(int32_t width, int32_t height, double pixelAspect, int32_t rotation, double& w, double& h) {
    w = width;
    // The lower bound of 1 keeps h usable as a divisor when the aspect is zero or very small.
    h = std::max(1.0, height * pixelAspect);
    if (IsQuarterTurn(rotation))
        std::swap(w, h);
}

// An image list of the given size over the packed source's slots. Null when either cannot be made; the source is
// then gone too.
cImageList* ListOverPackedSource(cPackAnimParent* source, int32_t count, int32_t width, int32_t height,
                                 double pixelAspect) {
    // Accepts null, so callers can pass the result of a nothrow new straight in and test only the
    // list.
    if (source == nullptr)
        return nullptr;
    // No list refers to the source yet, so it has to be deleted directly here.
    if (source->SlotCount() != count) {
        delete source;
        return nullptr;
    }
    auto* list = new (std::nothrow) cImageList(width, height, cPackAnimParent::GetItem(source, 0), count, pixelAspect);
    if (list == nullptr || list->Count() != count) {
        // Entries already made hold references: the last one released takes the source with it.
        const bool referenced = list != nullptr && list->Count() > 0;
        // Whether entries exist must be read before the list is deleted. With entries, deleting
        // the list has already released the source, and a second delete would free it twice;
        // without entries nothing else would free it.
        delete list;
        if (!referenced)
            delete source;
        return nullptr;
    }
    return list;
}

// Decodes every image now and links each to an identical neighbour before it. A frame that cannot be read stays empty
// in its place; in a movie or an animation it ends the frames there. When the images are the footage's frames first
// on, one for one, the user is told which files of a sequence cannot be read, or how many frames are left out; and
// when not one of those frames could be read (a damaged picture), nothing is imported. False when no image is left
// or nothing is imported.
bool PreloadImages(cImageList& list, const cFootageRecord* footage, const cWString& path, int32_t first) {
    // A true result sends the list through a check for leftovers: an entry that still has its
    // packed frame after unpacking is one that could not be decoded.
    if (list.UnpackImages(nullptr)) {
        cWString unreadable;
        int32_t unread = 0;
        for (int32_t i = 0; i < list.Count(); ++i) {
            const cLayerImage* entry = list.GetEntry(i);
            if (entry == nullptr || entry->mPackedFrame == nullptr)
                continue;
            ++unread;
            // The record's release function tells the kinds apart: anything not released by
            // ReleaseImageRecord is treated as a movie or animation and is cut at its first
            // unreadable frame.
            if (footage != nullptr && footage->ReleaseSource != &ReleaseImageRecord) {
                // Counted before the loop shortens the list. With 100 images and i = 40, 60 are
                // left out and images 0 .. 39 remain.
                const int32_t leftOut = list.Count() - i;
                // Removing from the end leaves the indices below i unchanged, and a refused
                // removal ends the loop instead of repeating forever.
                while (list.Count() > i && list.RemoveImage(list.Count() - 1)) {
                }
                TellFramesLeftOut(path, leftOut, footage->mFrameCount);
                break;
            }
            // Clearing rather than removing keeps the later frames at their positions, so the
            // timing of the sequence holds.
            list.ClearImage(i);
            // List index i is footage frame first + i only when the images match the frames one
            // for one, which is why callers pass the record through OneForOne.
            const cWString file = footage != nullptr ? ImageRecordFrameName(footage, first + i) : cWString();
            // Missing files were named when the footage was chosen.
            if (!file.IsEmpty() && cFilePath(file).Exists())
                unreadable += u"\n" + file;
        }
        TellUnreadableFrameFiles(unreadable);
        if (footage != nullptr && unread > 0 && unread == list.Count())
            return false;
    }
    // Linking comes after decoding and after unreadable images have been cleared or cut, so it
    // compares the final contents.
    list.LinkRepeatedImages(0, list.Count());
    return list.Count() > 0;
}

// The record when the images are its frames first on, one for one; else null (frames cannot be named then).
const cFootageRecord* OneForOne(const cFootageRecord* footage, int32_t first, int32_t last, int32_t count,
                                int32_t targetFieldOrder) {
    // A stretched count breaks the match between index and frame: frames 0 .. 47 stretched to 60
    // images no longer have image i showing frame i. A field order on either side rules the match
    // out too.
    if (footage == nullptr || count != last - first + 1 || footage->mFieldOrder != 0 || targetFieldOrder != 0)
        return nullptr;
    return footage;
}

} // namespace

cStoryboard* cPanelImportFootage::CreateFootageDocument() {
    if (source == nullptr)
        return nullptr;
    int32_t width = source->mWidth;
    int32_t height = source->mHeight;
    const double aspect = source->mPixelAspect > 0.0 ? source->mPixelAspect : 1.0;
    // A turned picture keeps its displayed size, so the pixel aspect moves to the other side. 200
    // x 50 at aspect 2 displays as 200 x 100; turned it becomes 50 * 2 = 100 wide and 200 / 2 =
    // 100 lines high, which display as 100 x 200.
    if (IsQuarterTurn(rotation)) {
        width = AtLeastOne(source->mHeight * aspect + 0.0001);
        height = AtLeastOne(source->mWidth / aspect + 0.0001);
    }
    auto* document =
        new (std::nothrow) cStoryboard(width, height, source->mFrameRate, aspect, source->mFieldOrder, 0, false);
    if (document == nullptr)
        return nullptr;
    // The object can exist without usable content; it is deleted here so that callers have only
    // null to test.
    if (!cStoryboard::HasContent(document)) {
        delete document;
        return nullptr;
    }
    return document;
}

bool cPanelImportFootage::ImportAsNewProject() {
    if (source == nullptr)
        return false;
    cWStringList parts;
    std::vector<int32_t> positions;
    // Up to five digit runs are looked for, but only their number matters here: it limits how
    // finely the footage can be split.
    SplitNumberedName(cFilePath(path).GetFileName(), 5, parts, positions);
    const int32_t splitShots = ImportFootageOptions().splitShots;
    // A name without digits cannot be split, and one with a single run can only be split into
    // files. So "take_07.png" with a split setting of 3 is imported at level 1, while a setting of
    // 0 stays 0 and takes the plain import below.
    int32_t level = splitShots;
    if (positions.empty())
        level = 0;
    else if (positions.size() == 1 && splitShots >= 1)
        level = 1;
    switch (level) {
    case 1:
        return ImportSplitFiles();
    case 2:
        return ImportSplitSequences();
    case 3:
        return ImportSplitShotFiles();
    case 4:
        return ImportSplitShotSequences();
    default:
        break;
    }
    cStoryboard* document = CreateFootageDocument();
    if (document == nullptr)
        return false;
    // Must come before ImportAsNewClip, which inserts its clip into the current document.
    document->Activate();
    // The clip the document was created with is noted now and removed only after the footage clip
    // has been inserted beside it.
    cStoryboard::cDrawing* first = document->GetDrawingAt(0);
    if (!ImportAsNewClip()) {
        document->Close();
        return false;
    }
    document->RemoveDrawing(first);
    // The steps that built the document are dropped from its history, so undo cannot take the new
    // project apart.
    if (cUndoHistory* history = document->GetUndoHistory())
        history->Clear();
    document->SetFilePath(cFilePath(path));
    return true;
}

bool cPanelImportFootage::ImportAsNewClip() {
    cAnimPanelHold hold;
    // ImportAsNewLayer opens its own group inside this one. Each return below has to close this
    // group first.
    BeginUndoGroup();
    const cWString undoName = nBase::nUserInteraction::LocalizedText(kTextImportClipUndo);
    cStoryboard* document = GetCurrentStoryboard();
    cStoryboard::cDrawing* drawing = document != nullptr ? InsertDrawingAfterCurrent(document, true) : nullptr;
    if (drawing == nullptr || drawing->GetContent() == nullptr) {
        EndUndoGroup(undoName);
        return false;
    }
    // ImportAsNewLayer takes its size, rate and destination from targetClip, so it must point to
    // the new clip before that call.
    targetClip = drawing->GetContent();
    drawing->SetName(name);
    // The layer the new clip came with; once the footage layer has become current, this one is
    // surplus and is removed.
    cLayer* initial = targetClip->mCurrentLayer;
    if (!ImportAsNewLayer()) {
        EndUndoGroup(undoName);
        return false;
    }
    if (initial != nullptr && initial != targetClip->mCurrentLayer) {
        // Taken out recorded, so that undo and redo of the group find the layer list as it was.
        cLayer* previous = GetPreviousLayer(targetClip, initial);
        initial->mSelected = 0;
        cMultiProject::UnlinkLayer(targetClip, initial);
        PushLayerRemovedUndo(initial, previous);
    }
    if (ImportFootageOptions().importAudio) {
        const int32_t start = ImportFootageOptions().singleFrame ? currentFrame : markIn;
        nSound::cSoundSource sound{cFilePath(path)};
        // A file without usable sound adds no track; the import stands.
        targetClip->AddAudioTrack(&sound, -(start / GetClipFrameRate(targetClip)));
    }
    EndUndoGroup(undoName);
    nMainWindow::Hooks().RefreshClipPanel();
    return true;
}

bool cPanelImportFootage::ImportAsNewLayer() {
    if (source == nullptr || targetClip == nullptr || targetClip->mWidth <= 0 || targetClip->mHeight <= 0)
        return false;
    const cImportFootageOptions& options = ImportFootageOptions();
    cMultiProject& clip = *targetClip;
    // Both ends are inclusive, so a single frame has first equal to last and a count of 1.
    const int32_t first = options.singleFrame ? currentFrame : markIn;
    const int32_t last = options.singleFrame ? currentFrame : markOut;
    int32_t count = last - first + 1;
    if (count < 1)
        return false;
    // A single image is left at one here, whatever the two rates are.
    if (options.stretchToProjectRate && count > 1)
        count = StretchedFrameCount(count, GetClipFrameRate(&clip), source->mFrameRate);

    int32_t width = source->mWidth;
    int32_t height = source->mHeight;
    // Three sizes are possible: the footage's own pixels, turned if needed; the full clip,
    // ignoring proportions; or the largest size that fits the clip with its displayed proportions
    // kept.
    if (!options.stretchToProjectSize) {
        if (IsQuarterTurn(rotation))
            std::swap(width, height);
    } else if (!options.correctAspect) {
        width = clip.mWidth;
        height = clip.mHeight;
    } else {
        double w = 0.0;
        double h = 0.0;
        DisplayedFootageSize(source->mWidth, source->mHeight, source->mPixelAspect, rotation, w, h);
        FitFootageInClip(w, h, clip, width, height);
    }

    auto* packed = new (std::nothrow)
        cPackAnimParent(path, source->mAlphaLoadMode, first, last, width, height, source->mFieldOrder, clip.mWidth,
                        clip.mHeight, clip.mFieldOrder, count, options.timeInterpolation ? 1 : 0, rotation);
    // From here the list owns the packed source, and the unique_ptr frees both on the early
    // returns.
    std::unique_ptr<cImageList> list(ListOverPackedSource(packed, count, clip.mWidth, clip.mHeight, clip.mPixelAspect));
    if (list == nullptr)
        return false;

    // A lone image is decoded in any case, so an unreadable picture is found before a layer
    // exists. Decoding runs ahead of the undo group, and a failure leaves the clip as it was.
    const bool preload = options.preload || count == 1;
    if (preload && !PreloadImages(*list, OneForOne(source, first, last, count, clip.mFieldOrder), path, first))
        return false;

    BeginUndoGroup();
    const cWString undoName = nBase::nUserInteraction::LocalizedText(kTextImportLayerUndo);
    cLayer* layer = CreateImageLayer(&clip, GetPreviousLayer(&clip, clip.mCurrentLayer));
    if (layer == nullptr) {
        EndUndoGroup(undoName);
        return false;
    }
    layer->mAllIcons = preload || GetShowLayerIcon() ? 1 : 0;
    // The layer takes the list over; release() stops the unique_ptr from deleting it as well.
    layer->SetImages(list.release());
    PushLayerOrderUndo(layer);
    layer->mName = name;
    SelectLayerAndFrame(layer, layer->mFirstFrame);
    EndUndoGroup(undoName);
    RefreshLayerPanel(true);
    RefreshCurrentImage(true);
    return true;
}

bool cPanelImportFootage::ImportAsBrush() {
    if (source == nullptr)
        return false;
    const cImportFootageOptions& options = ImportFootageOptions();
    const int32_t first = options.singleFrame ? currentFrame : markIn;
    const int32_t last = options.singleFrame ? currentFrame : markOut;
    int32_t count = last - first + 1;
    if (count < 1)
        return false;
    // A single frame may become several at the document's rate.
    if (options.stretchToProjectRate)
        count = StretchedFrameCount(count, GetClipFrameRate(targetClip), source->mFrameRate);

    int32_t width = source->mWidth;
    // The list below is made with pixel aspect 1.0, so the aspect is worked into the height
    // instead: 480 lines at aspect 1.5 become 720.
    int32_t height =
        options.correctAspect ? AtLeastOne(source->mHeight * source->mPixelAspect + 0.0001) : source->mHeight;
    if (IsQuarterTurn(rotation))
        std::swap(width, height);
    const int32_t fieldOrder = targetClip != nullptr ? targetClip->mFieldOrder : 0;
    auto* packed = new (std::nothrow)
        cPackAnimParent(path, source->mAlphaLoadMode, first, last, width, height, source->mFieldOrder, width, height,
                        fieldOrder, count, options.timeInterpolation ? 1 : 0, rotation);
    cImageList* list = ListOverPackedSource(packed, count, width, height, 1.0);
    if (list == nullptr)
        return false;
    if (options.preload && !PreloadImages(*list, OneForOne(source, first, last, count, fieldOrder), path, first)) {
        delete list;
        return false;
    }
    // The brush owns the list from here, also when it refuses it.
    return SetCustomBrushAnimation(list);
}

// Puts one file, or the sequence it belongs to, on the current layer of the given clip and returns
// that layer, or null on failure. The marks are not used: all frames of the record are taken, from
// 0 to its last.
cLayer* cPanelImportFootage::ImportFileIntoClip(cStoryboard::cDrawing* drawing, const cFilePath& file,
                                                bool asSequence) {
    cMultiProject* clip = drawing != nullptr ? drawing->GetContent() : nullptr;
    if (clip == nullptr || clip->mWidth <= 0 || clip->mHeight <= 0)
        return nullptr;
    const cImportFootageOptions& options = ImportFootageOptions();
    if (options.singleFrame)
        asSequence = false;
    cFootageRecord* record = LoadImageRecordEx(file.GetNarrowText(), !asSequence);
    if (record == nullptr)
        return nullptr;
    if (record->mFrameCount < 1 || record->mWidth <= 0 || record->mHeight <= 0) {
        ReleaseMovieSource(record);
        return nullptr;
    }
    // The record is released or handed to a frame source further down, so what is needed from it
    // is copied out first.
    const int32_t frames = record->mFrameCount;
    int32_t count = frames;
    if (options.stretchToProjectRate && count > 1)
        count = StretchedFrameCount(count, GetClipFrameRate(clip), record->mFrameRate);

    // Fitted into the clip; the footage's pixels are taken with the clip's pixel aspect.
    double w = 0.0;
    double h = 0.0;
    DisplayedFootageSize(record->mWidth, record->mHeight, clip->mPixelAspect, rotation, w, h);
    int32_t width = 0;
    int32_t height = 0;
    FitFootageInClip(w, h, *clip, width, height);

    const int32_t alphaMode = record->mAlphaLoadMode;
    const int32_t fieldOrder = record->mFieldOrder;
    const int32_t blend = options.timeInterpolation ? 1 : 0;
    cPackAnimParent* packed = nullptr;
    // A sequence of several images is reopened by name through the packed source, and the record
    // is no longer needed. In the other case the record itself becomes the frame source.
    if (asSequence && count > 1) {
        ReleaseMovieSource(record);
        packed =
            new (std::nothrow) cPackAnimParent(file.GetText(), alphaMode, 0, frames - 1, width, height, fieldOrder,
                                               clip->mWidth, clip->mHeight, clip->mFieldOrder, count, blend, rotation);
    } else {
        cPackFrameSource* frameSource = NewPackFrameSource(record);
        if (frameSource == nullptr)
            return nullptr;
        packed =
            new (std::nothrow) cPackAnimParent(frameSource, alphaMode, 0, frames - 1, width, height, fieldOrder,
                                               clip->mWidth, clip->mHeight, clip->mFieldOrder, count, blend, rotation);
        // Without a packed source nobody else owns the frame source.
        if (packed == nullptr)
            delete frameSource;
    }
    std::unique_ptr<cImageList> list(
        ListOverPackedSource(packed, count, clip->mWidth, clip->mHeight, clip->mPixelAspect));
    if (list == nullptr)
        return nullptr;
    const bool preload = options.preload || count == 1 || !asSequence;
    // Without a record PreloadImages names no files and does not cut the list; unreadable images
    // are left empty and the import goes on.
    if (preload && !PreloadImages(*list, nullptr, file.GetText(), 0))
        return nullptr;
    // The clip's existing layer is reused, so a fresh clip does not end up with an empty layer
    // beside the footage.
    cLayer* layer = clip->mCurrentLayer != nullptr ? clip->mCurrentLayer : CreateImageLayer(clip, nullptr);
    if (layer == nullptr)
        return nullptr;
    if (preload)
        layer->mAllIcons = 1;
    layer->SetImages(list.release());
    layer->mName = file.GetFileName();
    return layer;
}
