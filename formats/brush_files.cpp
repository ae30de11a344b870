/*
 * Turns image files into the custom brush, still or animated, and writes the current brush back to
 * disk. Loading probes the file before allocating anything, decodes it into one image or a list of
 * frames, and hands the result to the custom brush code. Saving takes the brush's frames to the
 * current saver, a numbered sequence or a deep file, depending on the frame count and the save
 * format. File dialogs go through one installed callback, so until SetImageFileChooser has been
 * called every question for a path counts as cancelled.
 */
#include "formats/brush_files.h"

#include <algorithm>
#include <memory>
#include <new>

#include "document/custom_brush.h"
#include "document/document.h"
#include "document/image_list.h"
#include "document/multi_project.h"
#include "document/file/project_file.h"
#include "formats/codecs/gif_movie.h"
#include "formats/deep_file.h"
#include "formats/image_files.h"
#include "formats/probe/image_file_cache.h"
#include "formats/probe/image_format_registry.h"
#include "formats/sequence_saving.h"
#include "foundation/file_path.h"
#include "foundation/user_interaction.h"
#include "image/rgba_block.h"

namespace {

constexpr uint32_t kTextNoCustomBrush = 2370;
constexpr uint32_t kTextNoBrushToSave = 2371;
constexpr uint32_t kTextLoadBrushTitle = 2704;
constexpr uint32_t kTextSavingFrames = 2930;
constexpr uint32_t kTextSaveBrushAnimationTitle = 2953;
constexpr double kDefaultFrameRate = 24.0;

tImageFileChooser gChooser = nullptr;

bool Choose(bool save, uint32_t title, cFilePath& chosen) {
    return gChooser != nullptr && gChooser(save, nBase::nUserInteraction::LocalizedText(title), chosen);
}

// Falls back to 24 when there is no current clip, no storyboard or no positive rate, so callers
// can rely on a result above zero.
double CurrentClipFrameRate() {
    if (const cMultiProject* clip = GetCurrentProject())
        if (const cStoryboard* document = clip->GetStoryboard())
            if (document->GetFrameRate() > 0.0)
                return document->GetFrameRate();
    return kDefaultFrameRate;
}

// Decodes the images of one file in order of their index: an animation through its own reader, a still as its one
// image.
class cFrameSource {
public:
    // Path and info are kept as references, so both must outlive this object. A deep file with a
    // single image opens no reader and is loaded as a still.
    cFrameSource(const cFilePath& path, const cImageFileInfo& info) : mPath(path), mInfo(info) {
        if (info.format == kImageFormatGif)
            mGif = OpenGifMovie(path.GetNarrowText());
        else if (info.format == kImageFormatDeep && info.frameCount > 1)
            mDeep = OpenDeepReader(path);
    }
    ~cFrameSource() {
        CloseGifMovie(mGif);
        CloseDeepReader(mDeep);
    }
    cFrameSource(const cFrameSource&) = delete;
    cFrameSource& operator=(const cFrameSource&) = delete;

    bool Read(int32_t index, cRGBABlock* image) {
        if (mGif != nullptr)
            return mGif->GetFrame(index, image) == 1;
        if (mDeep != nullptr)
            return ReadDeepFrameInto(mDeep, index, image) == 1;
        // Reached with an animation only when its reader failed to open; the read then fails
        // instead of falling back to the still loader.
        if (mInfo.format == kImageFormatGif || (mInfo.format == kImageFormatDeep && mInfo.frameCount > 1))
            return false;
        return index == 0 && LoadImageByFormat(mPath, mInfo.format, image) >= 0;
    }

private:
    const cFilePath& mPath;
    const cImageFileInfo& mInfo;
    cGifMovie* mGif = nullptr;
    cDeepReader* mDeep = nullptr;
};

bool IsPictureFormat(int32_t format) {
    return format != kImageFormatUnknown && format != kImageFormatClip && format != kImageFormatProject;
}

} // namespace

void SetImageFileChooser(tImageFileChooser chooser) {
    gChooser = chooser;
}

bool ChooseImageFile(bool save, const cWString& title, cFilePath& chosen) {
    return gChooser != nullptr && gChooser(save, title, chosen);
}

// For saving, the extension is applied before the existence test, so the overwrite question
// concerns the name that will really be written. The chosen path may therefore have changed even
// when the user declines and the result is false.
bool AskImageFilePath(bool save, uint32_t titleText, cFilePath& chosen) {
    if (!Choose(save, titleText, chosen))
        return false;
    if (!save)
        return true;
    ApplySaveExtension(chosen);
    return !chosen.Exists() || nProjectFile::Hooks().ConfirmOverwrite(chosen);
}

// An empty path asks the user for a file; cancelling returns false and leaves the current brush
// alone.
bool LoadBrushFile(const cFilePath& given) {
    cFilePath path = given;
    if (path.GetComponentCount() == 0 && !Choose(false, kTextLoadBrushTitle, path))
        return false;
    int32_t width = 0;
    int32_t height = 0;
    int32_t format = kImageFormatUnknown;
    if (!ProbeImageFile(path, &width, &height, &format) || !IsPictureFormat(format) || width <= 0 || height <= 0)
        return false;
    auto* image = new (std::nothrow) cRGBABlock(width, height);
    // Two allocations can fail here: the block object, which gives null, and its pixels, which
    // HasPixels reports.
    if (image == nullptr || !image->HasPixels() || LoadImageByFormat(path, format, image) < 0) {
        delete image;
        return false;
    }
    return SetCustomBrushFromImage(image, 0, 0);
}

// The caller owns the returned list. One image that cannot be decoded or inserted discards the
// whole list and gives null.
cImageList* LoadImageListFromFile(const cFilePath& path, int32_t first, int32_t count, bool time) {
    cImageFileInfo info;
    if (!GetImageFileInfo(path, &info) || !IsPictureFormat(info.format) || info.width <= 0 || info.height <= 0)
        return nullptr;
    const int32_t images = std::max(info.frameCount, 1);
    first = std::clamp(first, 0, images - 1);
    // A count of zero or less takes everything from first on. With 10 images, first 8 and count 5,
    // last is limited to 9 and two images are taken.
    const int32_t last = count <= 0 ? images - 1 : std::clamp(first + count - 1, first, images - 1);
    const int32_t taken = last - first + 1;
    int32_t frames = taken;
    // Keeps the playing time at the current clip's rate: 10 images at 12 per second become 20
    // frames in a clip of 24. The small addend keeps a quotient that lands just below a whole
    // number from losing a frame when truncated. A file without a rate keeps one frame per image.
    if (time && info.frameRate > 0.0)
        frames = std::max(1, int32_t(double(taken) * CurrentClipFrameRate() / info.frameRate + 0.0001));

    std::unique_ptr<cImageList> list(new (std::nothrow) cImageList(path.GetNarrowText(), info.width, info.height,
                                                                   info.pixelAspect > 0.0 ? info.pixelAspect : 1.0));
    cRGBABlock image(info.width, info.height);
    if (!list || !image.HasPixels())
        return nullptr;
    cFrameSource source(path, info);
    int32_t decoded = -1;
    // With 10 images taken, 20 frames use the offsets 0, 0, 1, 1 and so on, while 5 frames use 0,
    // 2, 4, 6, 8. The product is formed in 64 bits so that long lists cannot overflow it.
    for (int32_t n = 0; n < frames; ++n) {
        // Each frame shows the file's image of its time; a longer list repeats images, a shorter one skips them.
        const int32_t index = first + int32_t(int64_t(n) * taken / frames);
        // Repeated images are decoded once; the buffer still holds the last one. The initial -1
        // matches no index, so the first pass always reads.
        if (index != decoded) {
            image.Clear();
            if (!source.Read(index, &image))
                return nullptr;
            decoded = index;
        }
        if (list->InsertImage(&image, n - 1) == 0)
            return nullptr;
    }
    return list.release();
}

cImageList* LoadBrushFrames(const char* path) {
    return LoadImageListFromFile(cFilePath(MultiByteToWString(path, 1)), 0, 0, false);
}

bool LoadBrushAnimation(const cFilePath& path, bool time, int32_t first, int32_t count, bool preload) {
    (void)preload;
    nBase::nUserInteraction::cWaitCursor wait;
    cImageList* frames = LoadImageListFromFile(path, first, count, time);
    if (frames == nullptr)
        return false;
    return SetCustomBrushAnimation(frames, 0, 0);
}

// Returns -1 without a brush, a frame or memory, otherwise the saver's own result, of which
// SaveCurrentBrushAnimation accepts only 0 as success. The path is also handed over for the saver
// to update.
int32_t SaveCurrentBrush(cFilePath& path) {
    cCustomBrushImage* brush = FindCustomBrushImage();
    if (brush == nullptr) {
        nBase::nUserInteraction::WarningDefaultButton(nBase::nUserInteraction::LocalizedText(kTextNoCustomBrush));
        return -1;
    }
    const cRGBABlock* frame = GetCustomBrushFrame(brush, -1);
    if (frame == nullptr)
        return -1;
    std::unique_ptr<cRGBABlock> copy(cRGBABlock::Clone(frame));
    if (!copy || !copy->HasPixels())
        return -1;
    return SaveImageWithCurrentSaver(path, *copy, &path);
}

bool SaveCurrentBrushAnimation(cFilePath& path) {
    using namespace nBase::nUserInteraction;
    cCustomBrushImage* brush = FindCustomBrushImage();
    if (brush == nullptr) {
        WarningDefaultButton(LocalizedText(kTextNoBrushToSave));
        return false;
    }
    if (path.GetComponentCount() == 0 && !AskImageFilePath(true, kTextSaveBrushAnimationTitle, path))
        return false;
    // A brush with fewer than two frames is saved as a single picture, whatever the save format.
    if (cCustomBrushImage::GetFrameCount(brush) < 2)
        return SaveCurrentBrush(path) == 0;
    cRGBABlock* frame = GetCustomBrushFrame(brush, -1);
    if (frame == nullptr)
        return false;
    if (GetSaveFormat() != kImageFormatDeep) {
        // A still format writes one numbered picture per frame, named from the path.
        cImageList* frames = brush->Frames();
        if (frames == nullptr ||
            !SaveImageSequence(path, frame->Width(), frame->Height(), frames->Count(),
                               [frames](int32_t i, cRGBABlock& image) { return frames->GetImage(&image, i) == 1; }))
            return false;
        ApplySaveExtension(path);
        return true;
    }
    // The deep writer opens exactly this path, so the extension must be settled first; the
    // sequence branch above changes the path only after its pictures are written.
    ApplySaveExtension(path);
    return SaveImageListAsDeep(brush->Frames(), path, frame) == 0;
}

// The given image sets the size of the frame buffer and is passed to the writer when it opens. A
// null list or image, or a writer that cannot be opened, gives -1.
int32_t SaveImageListAsDeep(cImageList* list, const cFilePath& path, const cRGBABlock* image) {
    using namespace nBase::nUserInteraction;
    if (list == nullptr || image == nullptr)
        return -1;
    cWaitCursor wait;
    cDeepWriter* writer = OpenDeepWriter32(path.GetNarrowText(), image, CurrentClipFrameRate());
    if (writer == nullptr)
        return -1;
    cProgressBarInterface* progress = nullptr;
    CreateProgressBar(progress);
    if (progress != nullptr) {
        progress->SetTitle(LocalizedText(kTextSavingFrames));
        progress->SetTotal(list->Count());
        progress->Show();
    }
    cRGBABlock frame(image->Width(), image->Height());
    // Testing the pixels in the loop condition skips the loop when the buffer could not be
    // allocated, yet still reaches the clean-up below.
    for (int32_t n = 0; n < list->Count() && frame.HasPixels(); ++n) {
        if (progress != nullptr && progress->SetPosition(n))
            break;
        // Leaves by break, not return, so that the progress bar is removed and the writer closed
        // on this path too.
        if (list->GetImage(&frame, n) != 1 || WriteDeepFrame(writer, &frame) == 0)
            break;
    }
    if (progress != nullptr)
        progress->Hide();
    delete progress;
    CloseDeepWriter(writer);
    return 0;
}
