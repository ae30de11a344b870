/*
 * Records the work on a clip as a list of frames and can turn that list into a new storyboard
 * drawing. Image updates arrive in OnImageChanged, which passes on at most one per frame period;
 * CaptureFrame then picks the source image, refreshes the thumbnail and appends the frame. Start,
 * Pause, Resume and Stop steer this through mRecording, mPaused and mArmed, which CaptureFrame
 * checks first. The source, pointer lines, preview size, hooks and clock are variables shared by
 * every recorder, so a change applies to all of them.
 */
#include "document/drawing_recorder.h"

#include <algorithm>
#include <new>

#include "document/document.h"
#include "document/image_list.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/shot.h"
#include "document/storyboard_navigation.h"
#include "foundation/system_info.h"
#include "image/rgba_block.h"

namespace {

constexpr int32_t kRecorderTile = 64;
constexpr double kRecorderDefaultFrameRate = 24.0;

double (*gRecorderClock)() = nullptr;
int32_t gRecorderSource = cDrawingRecorder::kSourceDisplay;
bool gRecorderPointerLines = false;
int32_t gRecorderPreviewSize = 151;
cDrawingRecorderHooks gRecorderHooks;

double RecorderNow() {
    return gRecorderClock != nullptr ? gRecorderClock() : nOS::GetTime();
}

void RefreshRecorderPanel() {
    if (gRecorderHooks.refreshPanel != nullptr)
        gRecorderHooks.refreshPanel();
}

// A new image of the size, or null when memory runs out.
std::unique_ptr<cRGBABlock> MakeRecorderImage(int32_t width, int32_t height) {
    auto image = std::unique_ptr<cRGBABlock>(new (std::nothrow) cRGBABlock(width, height));
    if (image == nullptr || !image->HasPixels())
        return nullptr;
    return image;
}

} // namespace

void SetDrawingRecorderPointerLines(bool on) {
    gRecorderPointerLines = on;
}

bool GetDrawingRecorderPointerLines() {
    return gRecorderPointerLines;
}

void SetDrawingRecorderPreviewSize(int32_t units) {
    gRecorderPreviewSize = std::max(units, 1);
}

int32_t GetDrawingRecorderPreviewSize() {
    return gRecorderPreviewSize;
}

void SetDrawingRecorderHooks(const cDrawingRecorderHooks& hooks) {
    gRecorderHooks = hooks;
}

void SetDrawingRecorderSource(int32_t source) {
    gRecorderSource = source;
}

int32_t GetDrawingRecorderSource() {
    return gRecorderSource;
}

void cDrawingRecorder::SetClockForTesting(double (*clock)()) {
    gRecorderClock = clock;
}

cDrawingRecorder::cDrawingRecorder(cMultiProject* clip) : mClip(clip) {
    const int32_t across = (clip->mWidth + kRecorderTile - 1) / kRecorderTile;
    const int32_t down = (clip->mHeight + kRecorderTile - 1) / kRecorderTile;
    if (across > 0 && down > 0) {
        mTileMap.assign(static_cast<size_t>(across) * static_cast<size_t>(down), 0);
    }
}

cDrawingRecorder::~cDrawingRecorder() {
    delete mRecording;
}

int32_t cDrawingRecorder::FrameCount() const {
    return mRecording != nullptr ? mRecording->Count() : 0;
}

void cDrawingRecorder::OnImageChanged(int32_t /*x*/, int32_t /*y*/, int32_t /*width*/, int32_t /*height*/,
                                      int32_t /*kind*/) {
    if (mTrigger != kTriggerPerFramePeriod) {
        return;
    }
    // Arming comes before the period test, so an update dropped below leaves the recorder armed
    // and a later direct CaptureFrame call can still pick it up.
    mArmed = true;
    double fps = kRecorderDefaultFrameRate;
    if (cStoryboard* document = mClip->GetStoryboard()) {
        fps = document->GetFrameRate();
    }
    // Truncation numbers the frame periods: at 24 frames per second 100.01 s and 100.02 s give
    // 2400.24 and 2400.48, both tick 2400, so the second adds nothing, while 100.05 s gives tick
    // 2401.
    const auto tick = static_cast<int64_t>(RecorderNow() * fps);
    if (tick == mLastTick) {
        return;
    }
    mLastTick = tick;
    CaptureFrame();
}

void cDrawingRecorder::ThumbnailSize(int32_t& width, int32_t& height) const {
    const int32_t scale = gRecorderHooks.interfaceScale != nullptr ? gRecorderHooks.interfaceScale() : 1;
    const int64_t box = int64_t(gRecorderPreviewSize) * std::max(scale, 1);
    const double across = std::max(mClip->mWidth, 1);
    const double down = std::max(mClip->mHeight * (mClip->mPixelAspect > 0 ? mClip->mPixelAspect : 1.0), 1.0);
    // With a box of 302, a 32 x 16 clip of square pixels becomes 302 x 151; with a pixel aspect of
    // 4 its height counts as 64, and the other branch gives 151 x 302.
    if (across >= down) {
        width = int32_t(box);
        height = std::max(int32_t(double(box) * down / across), 1);
    } else {
        height = int32_t(box);
        width = std::max(int32_t(double(box) * across / down), 1);
    }
}

int32_t cDrawingRecorder::CaptureFrame() {
    if (mRecording == nullptr || mPaused || !mArmed) {
        return 0;
    }
    const cRGBABlock* layerImage = mClip->mIsCurrent != 0 ? GetCurrentImage() : nullptr;
    if (layerImage != nullptr && (mWorkImage == nullptr || mWorkImage->Width() != layerImage->Width() ||
                                  mWorkImage->Height() != layerImage->Height())) {
        mWorkImage = MakeRecorderImage(layerImage->Width(), layerImage->Height());
    }
    // Disarmed even if no usable source follows; a new update, Start or Resume has to arm it
    // again.
    mArmed = false;
    const cRGBABlock* source = nullptr;
    if (gRecorderSource == kSourceLayer) {
        // The image being painted is the shared work image, which belongs to the current clip only.
        source = layerImage;
    } else if (gRecorderSource == kSourceDisplay) {
        source = mClip->GetDisplayBuffer();
    }
    // The list keeps the size the clip had at Start, so an image of another size is refused. A
    // source setting other than the two above leaves the pointer null and also records nothing.
    if (source == nullptr || source->Width() != mRecording->Width() || source->Height() != mRecording->Height()) {
        return 0;
    }
    if (mThumbnail == nullptr) {
        int32_t width = 0;
        int32_t height = 0;
        ThumbnailSize(width, height);
        mThumbnail = MakeRecorderImage(width, height);
    }
    // Scaled from the source before the pointer lines are drawn, so they do not appear in the
    // thumbnail. Without memory for it the frame is still recorded.
    if (mThumbnail != nullptr) {
        source->CopyScaledFastTrilinearTo(mClip->IsInterlaced() ? 2 : 0, mThumbnail.get(), 0);
    }
    const cRGBABlock* frame = source;
    if (gRecorderPointerLines && mWorkImage != nullptr && mWorkImage->Width() == source->Width() &&
        mWorkImage->Height() == source->Height()) {
        int32_t x = 0;
        int32_t y = 0;
        if (gRecorderHooks.pointerPosition != nullptr)
            gRecorderHooks.pointerPosition(x, y);
        // The lines go onto a copy, because drawing on the source would alter the live image.
        cRGBABlock::CopyIfSameSize(source, mWorkImage.get());
        mWorkImage->ThresholdRect(x, 0, x, mWorkImage->Height() - 1);
        mWorkImage->ThresholdRect(0, y, mWorkImage->Width() - 1, y);
        frame = mWorkImage.get();
    }
    // The index names the frame to insert after: -1 for an empty list, 0 with one frame, so frames
    // stay in order of capture.
    if (mRecording->InsertImage(frame, mRecording->Count() - 1) == 0)
        return 0;
    // The panel shows the new last frame at its next idle moment.
    RefreshRecorderPanel();
    return 1;
}

void cDrawingRecorder::Start() {
    if (mRecording != nullptr) {
        Resume();
        return;
    }
    mRecording = new (std::nothrow) cImageList("Record", mClip->mWidth, mClip->mHeight, mClip->mPixelAspect);
    if (mRecording == nullptr) {
        return;
    }
    mPaused = false;
    // The capture below bypasses OnImageChanged and leaves the tick at 0, so a first update at a
    // nonzero tick adds a frame even within the period of the start.
    mLastTick = 0;
    mArmed = true;
    RefreshRecorderPanel();
    CaptureFrame();
}

void cDrawingRecorder::Pause() {
    mPaused = true;
    RefreshRecorderPanel();
}

void cDrawingRecorder::Resume() {
    if (!mPaused) {
        return;
    }
    mPaused = false;
    // The tick also moves on while paused, so it is reset here; otherwise an update in the same
    // period as the last one seen would be dropped.
    mLastTick = 0;
    mArmed = true;
    RefreshRecorderPanel();
}

void cDrawingRecorder::Stop() {
    delete mRecording;
    mRecording = nullptr;
    mPaused = false;
    RefreshRecorderPanel();
}

int32_t cDrawingRecorder::SaveAsDrawing() {
    if (mRecording == nullptr || mRecording->Count() == 0) {
        return kRecorderNoFrames;
    }
    cStoryboard* document = dynamic_cast<cStoryboard*>(mClip->mDocument);
    if (document == nullptr) {
        return kRecorderNoStoryboard;
    }
    // Cloned before the drawing is inserted, so a failure here leaves the storyboard as it was.
    // The recorder keeps its own list; the copy goes to the layer, or is deleted when there is
    // none.
    cImageList* copy = cImageList::Clone(mRecording);
    if (copy == nullptr) {
        return kRecorderNoDrawing;
    }
    cStoryboard::cDrawing* drawing = InsertDrawingAfterCurrent(document, false);
    cMultiProject* content = drawing != nullptr ? drawing->GetContent() : nullptr;
    cLayer* layer = content != nullptr ? content->FirstLayer() : nullptr;
    if (layer == nullptr) {
        delete copy;
        return kRecorderNoDrawing;
    }
    layer->SetImages(copy);
    document->ActivateDrawing(drawing);
    return 0;
}
