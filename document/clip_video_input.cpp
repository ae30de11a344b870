#include <new>
#include <thread>

#include "document/clip_views.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "image/rgba_block.h"

// The frame hand-over between the capture device's thread and the user-interface thread takes no lock: the frame
// function writes the frame image only while the ready byte is clear and sets it with release order; the idle step
// reads the image only after seeing the byte set with acquire order, and clears it when the views are done.

bool cMultiProject::AcquireVideoInput() {
    ++mVideoUsers;
    if (mVideoUsers == 1 && !StartVideoInput()) {
        --mVideoUsers;
        return false;
    }
    return true;
}

void cMultiProject::ReleaseVideoInput() {
    if (mVideoUsers <= 0)
        return;
    if (--mVideoUsers != 0)
        return;
    StopVideoCapture();
    delete mVideoFrame;
    mVideoFrame = nullptr;
    mVideoFrameReady.store(0, std::memory_order_relaxed);
    if (mVideoIdleRegistered != 0) {
        nToolkit::Hooks().RemoveIdleCallback(&cMultiProject::DeliverVideoFrame, this);
        mVideoIdleRegistered = 0;
    }
    if (mBeingDestroyed == 0)
        UpdateAll();
}

void cMultiProject::PauseVideoInput() {
    if (mVideoPauses.fetch_add(1, std::memory_order_relaxed) + 1 == 1 && mVideoUsers > 0)
        StopVideoCapture();
}

void cMultiProject::ResumeVideoInput() {
    if (mVideoPauses.fetch_sub(1, std::memory_order_relaxed) - 1 == 0 && mVideoUsers > 0)
        StartVideoInput();
}

bool cMultiProject::StartVideoInput() {
    nVideoDevice::cVideoInputDevice* device = nVideoDevice::Hooks().GetSelectedInputDevice();
    if (device == nullptr)
        return false;
    // A capture still running (a start without a stop between) ends before the frame image is replaced.
    StopVideoCapture();
    mVideoDevice = device;
    mVideoCaptureWidth = device->GetCaptureWidth();
    mVideoCaptureHeight = device->GetCaptureHeight();
    nVideoDevice::cVideoInputFrame description;
    if (!device->Open(mVideoCaptureWidth, mVideoCaptureHeight, description))
        return false;
    auto* image = new (std::nothrow) cRGBABlock(description.width, description.height);
    if (image == nullptr || !image->HasPixels()) {
        delete image;
        return false;
    }
    delete mVideoFrame;
    mVideoFrame = image;
    mVideoFrameReady.store(0, std::memory_order_relaxed);
    mVideoAccepting.store(true, std::memory_order_seq_cst);
    mVideoCapture = device->Start(mVideoCaptureWidth, mVideoCaptureHeight, &cMultiProject::TakeVideoFrame, this);
    if (mVideoCapture == 0) {
        // The device may have called the function before it failed: it is waited for like a stop.
        StopVideoCapture();
        delete mVideoFrame;
        mVideoFrame = nullptr;
        return false;
    }
    if (mVideoIdleRegistered == 0) {
        nToolkit::Hooks().AddIdleCallback(&cMultiProject::DeliverVideoFrame, this);
        mVideoIdleRegistered = 1;
    }
    UpdateAll();
    return true;
}

void cMultiProject::StopVideoCapture() {
    // Frame functions that begin from now on leave the clip alone; those already past the check are waited for.
    mVideoAccepting.store(false, std::memory_order_seq_cst);
    if (mVideoCapture != 0 && mVideoDevice != nullptr)
        mVideoDevice->Stop(mVideoCapture);
    mVideoCapture = 0;
    while (mVideoFramesRunning.load(std::memory_order_seq_cst) != 0)
        std::this_thread::yield();
}

int32_t cMultiProject::TakeVideoFrame(const nVideoDevice::cVideoInputFrame& frame, void* user) {
    auto* clip = static_cast<cMultiProject*>(user);
    if (clip == nullptr)
        return 1;
    // Counted before the check: a stop that clears the switch afterwards sees this call running and waits for it.
    clip->mVideoFramesRunning.fetch_add(1, std::memory_order_seq_cst);
    if (clip->mVideoAccepting.load(std::memory_order_seq_cst) &&
        clip->mVideoPauses.load(std::memory_order_relaxed) <= 0 &&
        clip->mVideoFrameReady.load(std::memory_order_acquire) == 0 && clip->mVideoFrame != nullptr) {
        // One field of an interlaced frame fills every other line of a whole frame.
        const int64_t height =
            frame.fieldMode == 1 || frame.fieldMode == 2 ? 2 * int64_t(frame.height) : int64_t(frame.height);
        cRGBABlock& image = *clip->mVideoFrame;
        bool sized = frame.width > 0 && height > 0 && height <= INT32_MAX;
        if (sized && (image.Width() != frame.width || image.Height() != height))
            sized = image.Resize(frame.width, int32_t(height));
        if (sized && image.HasPixels()) {
            clip->mVideoDevice->CopyFrame(frame, image);
            clip->mVideoFrameReady.store(1, std::memory_order_release);
        }
    }
    clip->mVideoFramesRunning.fetch_sub(1, std::memory_order_seq_cst);
    return 1;
}

void cMultiProject::DeliverVideoFrame(void* object) {
    auto* clip = static_cast<cMultiProject*>(object);
    if (clip == nullptr || clip->mVideoUsers <= 0 || clip->mVideoFrameReady.load(std::memory_order_acquire) == 0)
        return;
    NotifyViews(clip, cClipView::kEventVideoFrame, reinterpret_cast<intptr_t>(clip->mVideoFrame));
    clip->mVideoFrameReady.store(0, std::memory_order_release);
}
