/*
 * Drives a clip's video input through a fake capture device and a hand-run idle list, so that each
 * step of the frame hand-over happens when a test asks for it. A test records frames in the
 * device, delivers one by its index, then runs the idle list, which passes the image on to the
 * attached views. The checks read the device's counters and the clip's own fields. The last test
 * lets the device deliver on a thread of its own while the clip is paused, released and destroyed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "document/clip_views.h"
#include "document/document.h"
#include "document/internal/clip_view_test_support.h"
#include "document/internal/fake_video_device.h"
#include "document/internal/layer_test_constants.h"
#include "document/internal/project_test_support.h"
#include "document/multi_project.h"
#include "image/rgba_block.h"

namespace {


// The toolkit's idle list as the clip sees it.
class cIdleList : public cProjectNeighbours {
public:
    void AddIdleCallback(void (*callback)(void*), void* data) override { idle.emplace_back(callback, data); }
    void RemoveIdleCallback(void (*callback)(void*), void* data) override {
        // Both the function and its data must match, so another clip's entry for the same function
        // would stay.
        std::erase(idle, std::make_pair(callback, data));
    }
    void Run() {
        // A callback may add or remove entries while it runs; walking a copy keeps the loop's
        // iterators valid.
        const auto copy = idle;
        for (const auto& [callback, data] : copy)
            callback(data);
    }
    // The entries of the video input (the clip keeps one of its own besides while it exists).
    size_t VideoEntries() const {
        return size_t(std::count_if(idle.begin(), idle.end(),
                                    [](const auto& entry) { return entry.first == &cMultiProject::DeliverVideoFrame; }));
    }
    std::vector<std::pair<void (*)(void*), void*>> idle;
};

class ClipVideoInput : public cProjectTest {
protected:
    // The idle list is installed before the document is made, so that the entry the clip registers
    // for itself lands in this list too.
    void SetUp() override {
        cProjectTest::SetUp();
        nToolkit::InstallHooks(&mIdle);
        mDocument = NewDocument(64, 48);
        mDocument->Activate();
        mClip = GetCurrentProject();
        ASSERT_NE(mClip, nullptr);
        // These two frames become indices 0 (red) and 1 (blue) for Deliver in all the tests;
        // frames a test records itself start at 2.
        mDevice.Record(64, 48, kRedArgb);
        mDevice.Record(64, 48, kBlueArgb);
    }
    // Views leave the clip while it still exists, and the document goes before the base class is
    // torn down. The view objects live on in mViews until the fixture itself is destroyed.
    void TearDown() override {
        for (cRecordingClipView* view : mAttached)
            DetachView(view, 0);
        delete mDocument;
        cProjectTest::TearDown();
    }

    cRecordingClipView& Attach(uint32_t mask) {
        mViews.push_back(std::make_unique<cRecordingClipView>(0, mask));
        cRecordingClipView& view = *mViews.back();
        view.mClip = mClip;
        // Attached silently, so the view starts without a redraw and the redraw counts in the
        // tests come from later steps.
        AttachView(&view, true);
        mAttached.push_back(&view);
        return view;
    }

    // Compares the whole event value, not single bits: a view subscribed to two events is counted
    // only for the one sent.
    static int32_t Count(const cRecordingClipView& view, uint32_t event) {
        return int32_t(std::count(view.events.begin(), view.events.end(), event));
    }

    cFakeVideoDevice mDevice;
    cIdleList mIdle;
    cStoryboard* mDocument = nullptr;
    cMultiProject* mClip = nullptr;
    std::vector<std::unique_ptr<cRecordingClipView>> mViews;
    // The views TearDown has still to detach. A test that detaches one itself must take it out of
    // here.
    std::vector<cRecordingClipView*> mAttached;
};

TEST_F(ClipVideoInput, ViewsShareOneCaptureAndTheLastReleaseStopsIt) {
    cRecordingClipView& first = Attach(cClipView::kEventVideoFrame);
    cRecordingClipView& second = Attach(cClipView::kEventVideoFrame | cClipView::kEventFrameRate);
    cRecordingClipView& other = Attach(cClipView::kEventFrameRate);

    ASSERT_TRUE(mClip->AcquireVideoInput());
    // The second use only raises the count, hence one open and one start below.
    ASSERT_TRUE(mClip->AcquireVideoInput());
    EXPECT_EQ(mDevice.mOpens, 1);
    EXPECT_EQ(mDevice.mStarts, 1);
    // The device is opened with the capture size it reports, not with the 64 x 48 of the recorded
    // frames.
    EXPECT_EQ(mDevice.mOpenWidth, 640);
    EXPECT_EQ(mDevice.mOpenHeight, 480);
    EXPECT_TRUE(mClip->IsVideoInputRunning());
    ASSERT_NE(mClip->mVideoFrame, nullptr);
    EXPECT_EQ(mIdle.VideoEntries(), 1u);

    // A frame waits for the idle step; the next one is dropped while it waits.
    ASSERT_TRUE(mDevice.Deliver(0));
    // Deliver succeeds although the frame is dropped: the frame function returns 1 either way, and
    // only the copy count tells the two apart.
    ASSERT_TRUE(mDevice.Deliver(1));
    EXPECT_EQ(mDevice.mCopies.load(), 1);
    EXPECT_EQ(Count(first, cClipView::kEventVideoFrame), 0);
    mIdle.Run();
    for (cRecordingClipView* view : {&first, &second}) {
        ASSERT_EQ(Count(*view, cClipView::kEventVideoFrame), 1);
        // The event carries the address of the clip's own image, which both views share; no view
        // gets a copy.
        EXPECT_EQ(view->data.back(), reinterpret_cast<intptr_t>(mClip->mVideoFrame));
    }
    EXPECT_EQ(Count(other, cClipView::kEventVideoFrame), 0);
    EXPECT_EQ(mClip->mVideoFrame->At(10, 10), ArgbPixel(kRedArgb));
    // Nothing new: the idle step sends nothing; then the next frame comes through.
    mIdle.Run();
    EXPECT_EQ(Count(first, cClipView::kEventVideoFrame), 1);
    ASSERT_TRUE(mDevice.Deliver(1));
    mIdle.Run();
    EXPECT_EQ(Count(first, cClipView::kEventVideoFrame), 2);
    EXPECT_EQ(mClip->mVideoFrame->At(10, 10), ArgbPixel(kBlueArgb));

    // One release keeps the capture; the last stops it, drops the frame and recomposes the clip.
    mClip->ReleaseVideoInput();
    EXPECT_TRUE(mClip->IsVideoInputRunning());
    EXPECT_TRUE(mDevice.mStops.empty());
    // Taken after the first release, so that the growth checked below comes from the last one
    // alone.
    const size_t redraws = first.redraws.size();
    mClip->ReleaseVideoInput();
    EXPECT_FALSE(mClip->IsVideoInputRunning());
    EXPECT_EQ(mDevice.mStops, std::vector<intptr_t>{1});
    EXPECT_EQ(mClip->mVideoFrame, nullptr);
    EXPECT_EQ(mIdle.VideoEntries(), 0u);
    EXPECT_GT(first.redraws.size(), redraws);
    // A release too many changes nothing.
    mClip->ReleaseVideoInput();
    EXPECT_EQ(mClip->mVideoUsers, 0);
    EXPECT_EQ(mDevice.mStops.size(), 1u);
}

TEST_F(ClipVideoInput, APauseStopsTheCaptureAndKeepsTheLastFrame) {
    cRecordingClipView& view = Attach(cClipView::kEventVideoFrame);
    ASSERT_TRUE(mClip->AcquireVideoInput());
    ASSERT_TRUE(mDevice.Deliver(0));
    mIdle.Run();

    mClip->PauseVideoInput();
    // The second pause only raises the pause count from 1 to 2, so the device sees a single stop.
    mClip->PauseVideoInput();
    EXPECT_FALSE(mClip->IsVideoInputRunning());
    EXPECT_EQ(mDevice.mStops, std::vector<intptr_t>{1});
    ASSERT_NE(mClip->mVideoFrame, nullptr);
    EXPECT_EQ(mClip->mVideoFrame->At(3, 3), ArgbPixel(kRedArgb));
    // With the capture stopped the device has nobody to hand the frame to.
    EXPECT_FALSE(mDevice.Deliver(1));

    // The capture starts again only when the last pause ends, with a new handle.
    mClip->ResumeVideoInput();
    EXPECT_FALSE(mClip->IsVideoInputRunning());
    EXPECT_EQ(mDevice.mStarts, 1);
    mClip->ResumeVideoInput();
    EXPECT_TRUE(mClip->IsVideoInputRunning());
    // Resuming goes through the whole start again, with a new frame image, but the idle entry from
    // the first start is kept, so there is still just one at the end.
    EXPECT_EQ(mDevice.mStarts, 2);
    EXPECT_EQ(mDevice.mHandle, 2);
    ASSERT_TRUE(mDevice.Deliver(1));
    mIdle.Run();
    EXPECT_EQ(Count(view, cClipView::kEventVideoFrame), 2);
    EXPECT_EQ(mClip->mVideoFrame->At(3, 3), ArgbPixel(kBlueArgb));
    EXPECT_EQ(mIdle.VideoEntries(), 1u);
    mClip->ReleaseVideoInput();
}

TEST_F(ClipVideoInput, TheFrameImageTakesTheSizeOfEachFrameAndAFieldFillsTwiceItsLines) {
    struct cCase {
        int32_t width, height, fieldMode;
        int32_t imageWidth, imageHeight;
    };
    // Both field modes double the height, 2 x 288 = 576. The last case goes back to a whole frame
    // of 32 x 20, so the image must shrink as well as grow.
    const cCase cases[] = {{64, 48, 0, 64, 48}, {720, 288, 1, 720, 576}, {720, 288, 2, 720, 576}, {32, 20, 0, 32, 20}};
    for (size_t k = 0; k < std::size(cases); ++k)
        mDevice.Record(cases[k].width, cases[k].height, kBlueArgb, cases[k].fieldMode);
    ASSERT_TRUE(mClip->AcquireVideoInput());
    for (size_t k = 0; k < std::size(cases); ++k) {
        const cCase& c = cases[k];
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " mode " +
                     std::to_string(c.fieldMode));
        // Indices 0 and 1 belong to SetUp, so case k was recorded as frame 2 + k.
        ASSERT_TRUE(mDevice.Deliver(2 + k));
        mIdle.Run();
        const cRGBABlock& image = *mClip->mVideoFrame;
        ASSERT_EQ(image.Width(), c.imageWidth);
        ASSERT_EQ(image.Height(), c.imageHeight);
        EXPECT_EQ(image.At(c.imageWidth - 1, 0), ArgbPixel(kBlueArgb));
        // A field's lines land on every other line of a frame whose content was dropped.
        EXPECT_EQ(image.At(0, 1).a, c.fieldMode != 0 ? 0 : 255);
    }
    mClip->ReleaseVideoInput();
}

TEST_F(ClipVideoInput, AnInputThatCannotStartLeavesNoUseBehind) {
    struct cCase {
        const char* name;
        bool selected, failOpen, failStart;
        int32_t starts;
    };
    // The last column is the number of starts expected: the first two cases give up before the
    // device is started, the third fails in the start itself.
    const cCase cases[] = {{"no device", false, false, false, 0},
                           {"open fails", true, true, false, 0},
                           {"start fails", true, false, true, 1}};
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        mDevice.mSelected = c.selected;
        mDevice.mFailOpen = c.failOpen;
        mDevice.mFailStart = c.failStart;
        // One device serves all the cases, so its count begins again for each.
        mDevice.mStarts = 0;
        EXPECT_FALSE(mClip->AcquireVideoInput());
        EXPECT_EQ(mClip->mVideoUsers, 0);
        EXPECT_FALSE(mClip->IsVideoInputRunning());
        EXPECT_EQ(mClip->mVideoFrame, nullptr);
        // The idle entry is added only after a successful start, so a failure has none to take
        // back.
        EXPECT_EQ(mIdle.VideoEntries(), 0u);
        EXPECT_EQ(mDevice.mStarts, c.starts);
    }
}

// The device delivers on its own thread as fast as it can while the clip is used, paused, released and finally
// destroyed; the sanitizers watch the hand-over and the stop.
TEST_F(ClipVideoInput, ACaptureOnItsOwnThreadStopsCleanlyEvenWhenTheClipGoes) {
    mDevice.DeliverOnThread(true);
    cRecordingClipView& view = Attach(cClipView::kEventVideoFrame);
    // Runs the idle list while it waits, since the clip takes no further frame until the last one
    // has been delivered. The 20 seconds turn a stalled capture into a failed test instead of an
    // endless loop.
    const auto waitForFrames = [this](int64_t more) {
        const int64_t target = mDevice.mCopies.load() + more;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (mDevice.mCopies.load() < target && std::chrono::steady_clock::now() < end) {
            mIdle.Run();
            std::this_thread::yield();
        }
        return mDevice.mCopies.load() >= target;
    };
    for (int32_t round = 0; round < 100; ++round) {
        ASSERT_TRUE(mClip->AcquireVideoInput());
        ASSERT_TRUE(waitForFrames(3));
        mClip->PauseVideoInput();
        // Pausing returns only after running frame functions have ended, so this number must stay
        // as it is until the resume, even when the idle step clears the ready byte.
        const int64_t copies = mDevice.mCopies.load();
        mIdle.Run();
        EXPECT_EQ(mDevice.mCopies.load(), copies);
        mClip->ResumeVideoInput();
        ASSERT_TRUE(waitForFrames(2));
        mClip->ReleaseVideoInput();
    }
    EXPECT_GE(Count(view, cClipView::kEventVideoFrame), 100);
    const int32_t stops = int32_t(mDevice.mStops.size());
    // Each round stops twice, once for the pause and once for the release: 100 x 2 = 200. The
    // start after a pause finds no capture running and adds no stop.
    EXPECT_EQ(stops, 200);

    // The document goes while frames keep coming: its clip stops the capture before anything of it is freed.
    ASSERT_TRUE(mClip->AcquireVideoInput());
    ASSERT_TRUE(waitForFrames(5));
    // The view is detached by hand and the lists are cleared, so that TearDown neither detaches it
    // again nor deletes the document twice.
    DetachView(&view, 0);
    mAttached.clear();
    delete mDocument;
    mDocument = nullptr;
    EXPECT_EQ(int32_t(mDevice.mStops.size()), stops + 1);
    const int64_t copies = mDevice.mCopies.load();
    // Gives a delivery thread that was still running time to raise the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(mDevice.mCopies.load(), copies);
    // The whole list must be empty here: the clip's own entry has gone along with that of the
    // video input.
    EXPECT_TRUE(mIdle.idle.empty());
}

} // namespace
