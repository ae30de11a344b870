#include "document/drawing_recorder.h"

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

double RecorderNow() {
    return gRecorderClock != nullptr ? gRecorderClock() : nOS::GetTime();
}

} // namespace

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
    mArmed = true;
    double fps = kRecorderDefaultFrameRate;
    if (cStoryboard* document = mClip->GetStoryboard()) {
        fps = document->GetFrameRate();
    }
    const auto tick = static_cast<int64_t>(RecorderNow() * fps);
    if (tick == mLastTick) {
        return;
    }
    mLastTick = tick;
    CaptureFrame();
}

int32_t cDrawingRecorder::CaptureFrame() {
    if (mRecording == nullptr || mPaused || !mArmed) {
        return 0;
    }
    mArmed = false;
    const cRGBABlock* source = nullptr;
    if (gRecorderSource == kSourceLayer) {
        // The image being painted is the shared work image, which belongs to the current clip only.
        if (mClip->mIsCurrent != 0) {
            source = GetCurrentImage();
        }
    } else if (gRecorderSource == kSourceDisplay) {
        source = mClip->GetDisplayBuffer();
    }
    if (source == nullptr || source->Width() != mRecording->Width() || source->Height() != mRecording->Height()) {
        return 0;
    }
    return mRecording->InsertImage(source, mRecording->Count() - 1) != 0 ? 1 : 0;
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
    mLastTick = 0;
    mArmed = true;
    CaptureFrame();
}

void cDrawingRecorder::Pause() {
    mPaused = true;
}

void cDrawingRecorder::Resume() {
    if (!mPaused) {
        return;
    }
    mPaused = false;
    mLastTick = 0;
    mArmed = true;
}

void cDrawingRecorder::Stop() {
    delete mRecording;
    mRecording = nullptr;
    mPaused = false;
}

int32_t cDrawingRecorder::SaveAsDrawing() {
    if (mRecording == nullptr || mRecording->Count() == 0) {
        return kRecorderNoFrames;
    }
    cStoryboard* document = dynamic_cast<cStoryboard*>(mClip->mDocument);
    if (document == nullptr) {
        return kRecorderNoStoryboard;
    }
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
