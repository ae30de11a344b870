/*
 * Makes image records, which let a caller fetch frames by index without knowing whether they come
 * from a deep animation file or from a clip. Each maker fills in the format, a pair of functions
 * and the `data` pointer those functions work on. The functions cast `data` back without a check,
 * so the three must be set together. Other files go to an installable loader.
 */
#include "playback/loaded_image_record.h"

#include "document/document.h"
#include "document/frame_composition.h"
#include "document/multi_project.h"
#include "formats/deep_file.h"
#include "foundation/file_path.h"
#include "foundation/wide_string.h"
#include "image/alpha_load_mode.h"
#include "image/rgba_block.h"

namespace {

tImageRecordLoader gLoader = nullptr;

bool GetDeepFrame(cLoadedImageRecord* record, int32_t index, cRGBABlock* image) {
    return ReadDeepFrameInto(static_cast<cDeepReader*>(record->data), index, image) != 0;
}

// The record owns its reader, and the pointer to it is lost once the record is deleted, so the
// reader is closed first.
void ReleaseDeep(cLoadedImageRecord* record) {
    CloseDeepReader(static_cast<cDeepReader*>(record->data));
    delete record;
}

bool GetClipFrame(cLoadedImageRecord* record, int32_t index, cRGBABlock* image) {
    auto* clip = static_cast<cMultiProject*>(record->data);
    // Indexes count from 0 whatever the clip's first frame: with startIndex 10 and frameCount 5,
    // index 4 composes clip frame 14 and index 5 is refused.
    if (index < 0 || index >= record->frameCount)
        return false;
    return ComposeProjectFrame(*image, clip, record->startIndex + index, kComposeWithBackground) != 0;
}

// The clip is only borrowed and has to outlive the record.
void ReleaseClip(cLoadedImageRecord* record) {
    delete record;
}

} // namespace

void SetImageRecordLoader(tImageRecordLoader loader) {
    gLoader = loader;
}

cLoadedImageRecord* LoadImageRecord(const char* path) {
    if (path == nullptr)
        return nullptr;
    const cFilePath file(MultiByteToWString(path, 0));
    int32_t width = 0;
    int32_t height = 0;
    int32_t frames = 0;
    int32_t fieldOrder = 0;
    double frameRate = 0.0;
    double pixelAspect = 0.0;
    if (IsDeepAnimation(file, &width, &height, &frames, &fieldOrder, &frameRate, &pixelAspect) && width > 0 &&
        height > 0 && frames > 0) {
        cDeepReader* reader = OpenDeepReader(file);
        if (reader != nullptr) {
            auto* record = new cLoadedImageRecord();
            record->width = width;
            record->height = height;
            record->frameCount = frames;
            record->frameRate = frameRate;
            record->pixelAspect = pixelAspect > 0.0 ? pixelAspect : 1.0;
            record->alphaMode = GetAlphaLoadMode();
            record->getFrame = GetDeepFrame;
            record->release = ReleaseDeep;
            record->data = reader;
            return record;
        }
    }
    // Also reached when the file is a deep animation but its reader cannot be opened. Without a
    // loader the answer is null.
    return gLoader != nullptr ? gLoader(path) : nullptr;
}

cLoadedImageRecord* MakeClipImageRecord(cMultiProject* clip) {
    if (clip == nullptr || clip->mWidth <= 0 || clip->mHeight <= 0)
        return nullptr;
    auto* record = new cLoadedImageRecord();
    record->width = clip->mWidth;
    record->height = clip->mHeight;
    record->startIndex = clip->GetFirstFrame();
    // Both ends count: frames 10 to 14 give 5.
    record->frameCount = clip->GetLastFrame() - record->startIndex + 1;
    const cStoryboard* storyboard = clip->GetStoryboard();
    record->frameRate = storyboard != nullptr ? storyboard->GetFrameRate() : 0.0;
    record->pixelAspect = clip->mPixelAspect > 0.0 ? clip->mPixelAspect : 1.0;
    record->alphaMode = GetAlphaLoadMode();
    record->getFrame = GetClipFrame;
    record->release = ReleaseClip;
    record->data = clip;
    return record;
}

void ReleaseImageRecord(cLoadedImageRecord* record) {
    if (record != nullptr && record->release != nullptr)
        record->release(record);
}
