#pragma once
// Test support: a video-input device that delivers recorded frames, either one at a time on the caller's thread or
// as fast as it can on a thread of its own, and counts how it is used. Installed as the selected device.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "document/neighbours.h"
#include "image/rgba_block.h"

class cFakeVideoDevice : public nVideoDevice::cVideoInputDevice, public nVideoDevice::cVideoDeviceHooks {
public:
    // A recorded frame: an image of the delivered size (the lines of one field for field modes 1 and 2).
    struct cRecorded {
        std::unique_ptr<cRGBABlock> image;
        int32_t fieldMode = 0;
    };

    cFakeVideoDevice() { nVideoDevice::InstallHooks(this); }
    ~cFakeVideoDevice() override {
        StopThread();
        nVideoDevice::InstallHooks(nullptr);
    }

    // Records a frame filled with the colour (0xAARRGGBB).
    void Record(int32_t width, int32_t height, uint32_t colour, int32_t fieldMode = 0) {
        cRecorded frame;
        frame.image = std::make_unique<cRGBABlock>(width, height);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                frame.image->At(x, y) = ArgbPixel(colour);
        frame.fieldMode = fieldMode;
        mFrames.push_back(std::move(frame));
    }

    // Hands recorded frame k to the running capture on this thread; false when nothing is capturing.
    bool Deliver(size_t k) {
        if (mFunction == nullptr || mHandle == 0 || k >= mFrames.size())
            return false;
        mFunction(Describe(mFrames[k]), mUser);
        return true;
    }

    // From now on every started capture delivers the recorded frames round and round on its own thread until
    // stopped.
    void DeliverOnThread(bool on) { mThreaded = on; }

    nVideoDevice::cVideoInputDevice* GetSelectedInputDevice() override { return mSelected ? this : nullptr; }

    bool Open(int32_t width, int32_t height, nVideoDevice::cVideoInputFrame& description) override {
        ++mOpens;
        mOpenWidth = width;
        mOpenHeight = height;
        if (mFailOpen)
            return false;
        description.width = mReportedWidth;
        description.height = mReportedHeight;
        return true;
    }

    intptr_t Start(int32_t width, int32_t height, nVideoDevice::tVideoFrameFunction function, void* user) override {
        (void)width;
        (void)height;
        ++mStarts;
        if (mFailStart)
            return 0;
        mFunction = function;
        mUser = user;
        mHandle = ++mLastHandle;
        if (mThreaded && !mFrames.empty()) {
            mRunning.store(true);
            mThread = std::thread([this] {
                for (size_t k = 0; mRunning.load(); k = (k + 1) % mFrames.size()) {
                    mFunction(Describe(mFrames[k]), mUser);
                    mDelivered.fetch_add(1);
                }
            });
        }
        return mHandle;
    }

    void Stop(intptr_t handle) override {
        mStops.push_back(handle);
        StopThread();
        mHandle = 0;
        mFunction = nullptr;
    }

    void CopyFrame(const nVideoDevice::cVideoInputFrame& frame, cRGBABlock& image) override {
        const auto* source = static_cast<const cRGBABlock*>(frame.pixels);
        const int32_t width = std::min(source->Width(), image.Width());
        // A field fills every other line, its first line at the top.
        const int32_t step = frame.fieldMode == 1 || frame.fieldMode == 2 ? 2 : 1;
        for (int32_t y = 0; y < source->Height() && y * step < image.Height(); ++y)
            for (int32_t x = 0; x < width; ++x)
                image.At(x, y * step) = source->At(x, y);
        mCopies.fetch_add(1);
    }

    int32_t GetCaptureWidth() override { return mCaptureWidth; }
    int32_t GetCaptureHeight() override { return mCaptureHeight; }

    bool mSelected = true;
    bool mFailOpen = false;
    bool mFailStart = false;
    int32_t mCaptureWidth = 640;
    int32_t mCaptureHeight = 480;
    int32_t mReportedWidth = 64;
    int32_t mReportedHeight = 48;
    int32_t mOpens = 0;
    int32_t mOpenWidth = 0;
    int32_t mOpenHeight = 0;
    int32_t mStarts = 0;
    std::vector<intptr_t> mStops;
    intptr_t mHandle = 0;
    std::atomic<int64_t> mDelivered{0};
    std::atomic<int64_t> mCopies{0};

private:
    static nVideoDevice::cVideoInputFrame Describe(const cRecorded& recorded) {
        nVideoDevice::cVideoInputFrame frame;
        frame.width = recorded.image->Width();
        frame.height = recorded.image->Height();
        frame.fieldMode = recorded.fieldMode;
        frame.pixels = recorded.image.get();
        return frame;
    }

    void StopThread() {
        mRunning.store(false);
        if (mThread.joinable())
            mThread.join();
    }

    std::vector<cRecorded> mFrames;
    nVideoDevice::tVideoFrameFunction mFunction = nullptr;
    void* mUser = nullptr;
    intptr_t mLastHandle = 0;
    bool mThreaded = false;
    std::atomic<bool> mRunning{false};
    std::thread mThread;
};
