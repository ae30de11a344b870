#include "document/proxy_clip.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "document/frame_composition.h"
#include "document/internal/clip_test_support.h"
#include "document/internal/proxy_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/shot.h"
#include "foundation/system_info.h"
#include "foundation/user_interaction.h"
#include "image/blending_modes.h"
#include "image/rgba_block.h"

namespace {

constexpr int32_t kStripWidth = 16;
constexpr int32_t kStripHeight = 8; // one strip per frame: each coded strip is one composed frame

class ProxyClips : public cClipTest {
protected:
    void SetUp() override {
        OpenDocument(kStripWidth, kStripHeight, u"Clip");
        SetClipProxyFactory(&NewProxyClipRender);
        RebuildAllProxies(true);
        mProxy = dynamic_cast<cProxyClipRender*>(mClip->mProxy);
        ASSERT_NE(mProxy, nullptr);
        // The clip's first layer stays out of the frames the tests compose.
        mClip->mCurrentLayer->mFlags |= cLayer::kFlagHidden;
    }
    void TearDown() override {
        SetClipProxyFactory(nullptr);
        SetProxyRenderingMode(1);
        RebuildAllProxies(true);
        cClipTest::TearDown();
    }

    // An Image layer over frames 0..9 showing one flat drawing, put on top.
    cLayer* AddHeldDrawing(cRGBAPixel colour, cMultiProject* clip = nullptr) {
        clip = clip != nullptr ? clip : mClip;
        auto* layer = new cLayer(clip, kStripWidth, kStripHeight, cLayer::kTypeImage);
        cMultiProject::InsertLayerAfter(clip, nullptr, layer);
        layer->mFirstFrame = 0;
        layer->mLastFrame = 9;
        cRGBABlock image(kStripWidth, kStripHeight);
        image.FillRect(0, 0, kStripWidth / 2 - 1, kStripHeight - 1, &colour);
        EXPECT_EQ(layer->SetImage(image, 0, nullptr), 1);
        return layer;
    }

    // Steps the proxy until it has nothing to do; the frames composed meanwhile.
    int32_t RunToCompletion() {
        const int32_t before = mCodec.compressed;
        for (int32_t i = 0; i < 10000 && mProxy->Step(true) != 0; ++i) {
        }
        EXPECT_EQ(mProxy->Step(true), 0);
        return mCodec.compressed - before;
    }

    // The proxy frame drawn, against the clip's own composition of the frame.
    void ExpectShowsFrame(int32_t frame) {
        std::unique_ptr<cProxyFile::cProxyImage> image(mProxy->GetImage(frame));
        ASSERT_NE(image, nullptr);
        cRGBABlock drawn(kStripWidth, kStripHeight);
        ASSERT_TRUE(image->Draw(&drawn));
        cRGBABlock composed(kStripWidth, kStripHeight);
        ASSERT_EQ(ComposeProjectFrame(composed, mClip, frame, kComposeWithBackground), 1);
        EXPECT_EQ(std::memcmp(drawn.Pixels(), composed.Pixels(), size_t(kStripWidth) * kStripHeight * 4), 0) << frame;
    }

    cRawProxyCodec mCodec;
    cProxyClipRender* mProxy = nullptr;
};

// After a first complete build, an edit recomposes only the frames whose key it changed; frames that come to show
// what another stored frame shows take its strips.
TEST_F(ProxyClips, FramesAreComposedAgainOnlyWhenTheirKeyChanges) {
    cLayer* drawing = AddHeldDrawing(cRGBAPixel{0, 0, 200, 255});
    cLayer* second = AddHeldDrawing(cRGBAPixel{0, 150, 0, 255});
    second->mLastFrame = 4;
    mProxy->Invalidate();
    const int32_t first = RunToCompletion();
    // Frames 0..4 show both drawings, 5..9 only the first: two frames composed, eight copied.
    EXPECT_EQ(first, 2);
    EXPECT_EQ(mProxy->GetReadyCount(), mClip->GetLastFrame() + 1);

    struct {
        const char* name;
        std::function<void()> edit;
        int32_t composed;
    } cases[] = {
        {"nothing changed", [] {}, 0},
        {"the held drawing repainted",
         [&] {
             cRGBABlock image(kStripWidth, kStripHeight);
             const cRGBAPixel blue{200, 0, 0, 255};
             image.FillRect(0, 0, 3, 3, &blue);
             ASSERT_EQ(drawing->SetImage(image, 0, nullptr), 1);
         },
         2},
        {"the top layer's opacity", [&] { second->mDensity = 128; }, 1},
        {"the top layer hidden", [&] { second->mFlags |= cLayer::kFlagHidden; }, 0}, // frames 5..9 lend theirs
        {"the background colour", [&] { mClip->mBackgroundColor1 ^= 0x00FFFFFF; }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.edit();
        mProxy->Invalidate();
        EXPECT_EQ(RunToCompletion(), c.composed);
        for (int32_t frame : {0, 4, 5, 9})
            ExpectShowsFrame(frame);
    }
}

// Build and GetImage compose a frame at once, and only when it is out of date.
TEST_F(ProxyClips, BuildComposesOutOfDateFramesOnly) {
    AddHeldDrawing(cRGBAPixel{0, 0, 200, 255});
    EXPECT_TRUE(mProxy->Build(3));
    EXPECT_FALSE(mProxy->Build(3));
    EXPECT_EQ(mCodec.compressed, 1);
    ExpectShowsFrame(3); // stored already: not composed again
    EXPECT_EQ(mCodec.compressed, 1);
    ExpectShowsFrame(6); // out of date: composed now
    EXPECT_EQ(mCodec.compressed, 2);

    // A negative frame is drawn on demand; nothing is stored for it.
    std::unique_ptr<cProxyFile::cProxyImage> onDemand(mProxy->GetImage(-1));
    ASSERT_NE(onDemand, nullptr);
    EXPECT_NE(dynamic_cast<cProxyClip::cProxyImageClip*>(onDemand.get()), nullptr);
    EXPECT_EQ(mCodec.compressed, 2);
}

// Build blends a frame's layers together (a row of tiles at a time across all of them) where the background job
// blends them one step at a time: both give the clip's own composition, for translucent layers in several modes and
// opacities, on one processor (tiles read as they are blended) and on four (tiles copied out first).
TEST_F(ProxyClips, BuildGivesTheSteppedFrame) {
    const struct {
        int32_t mode;
        int32_t density;
    } layers[] = {{kBlendColor, 255}, {kBlendMultiply, 200}, {kBlendAdd, 128}, {kBlendColor, 90}, {kBlendScreen, 255}};
    uint32_t state = 12345u;
    for (const auto& l : layers) {
        auto* layer = new cLayer(mClip, kStripWidth, kStripHeight, cLayer::kTypeImage);
        cMultiProject::InsertLayerAfter(mClip, nullptr, layer);
        layer->mFirstFrame = 0;
        layer->mLastFrame = 9;
        layer->mBlendingMode = l.mode;
        layer->mDensity = l.density;
        cRGBABlock image(kStripWidth, kStripHeight);
        for (int32_t y = 0; y < kStripHeight; ++y)
            for (int32_t x = 0; x < kStripWidth; ++x) {
                state = state * 1103515245u + 12345u;
                const auto a = uint8_t(state >> 24);
                image.At(x, y) = cRGBAPixel{uint8_t((state >> 8) % (a + 1u)), uint8_t((state >> 16) % (a + 1u)),
                                            uint8_t(x * 16 % (a + 1)), a};
            }
        ASSERT_EQ(layer->SetImage(image, 0, nullptr), 1);
    }
    for (int32_t processors : {1, 4}) {
        SCOPED_TRACE(testing::Message() << processors << " processors");
        nOS::SetProcessorOverride(processors);
        mProxy->File()->ClearFrom(0);
        EXPECT_TRUE(mProxy->Build(2));
        ExpectShowsFrame(2);
        mProxy->File()->ClearFrom(0);
        mProxy->Invalidate();
        EXPECT_GE(RunToCompletion(), 1);
        ExpectShowsFrame(2);
    }
    nOS::SetProcessorOverride(0);
}

// A clip whose layers are all hidden has keys without items: every frame shows the background alone, composed once.
TEST_F(ProxyClips, HiddenLayersLeaveOnlyTheBackground) {
    cLayer* layer = AddHeldDrawing(cRGBAPixel{0, 0, 200, 255});
    for (cLayer* l = mClip->FirstLayer(); l != nullptr; l = static_cast<cLayer*>(l->next))
        l->mFlags |= cLayer::kFlagHidden;
    cProxyFrameKey key;
    mClip->CollectFrameImages(2, key);
    EXPECT_EQ(key.mItems.Count(), 0);
    (void)layer;
    mProxy->Invalidate();
    EXPECT_EQ(RunToCompletion(), 1);
    ExpectShowsFrame(7);
}

// With the proxy mode off a clip composes on demand: nothing to step, every frame counted as ready.
TEST_F(ProxyClips, ModeOffGivesOnDemandProxies) {
    AddHeldDrawing(cRGBAPixel{0, 0, 200, 255});
    SetProxyRenderingMode(0);
    RebuildAllProxies(true);
    cProxyClip* proxy = mClip->mProxy;
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(dynamic_cast<cProxyClipRender*>(proxy), nullptr);
    EXPECT_EQ(proxy->Step(true), 0);
    EXPECT_FALSE(proxy->Build(2));
    EXPECT_EQ(proxy->GetReadyCount(), mClip->GetLastFrame());
    std::unique_ptr<cProxyFile::cProxyImage> image(proxy->GetImage(2));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(mCodec.compressed, 0);
}

// A paused document takes no step; resumed, its proxies are built, and it goes idle once nothing is left.
TEST_F(ProxyClips, PausedWorkTakesNoStep) {
    AddHeldDrawing(cRGBAPixel{0, 0, 200, 255});
    cProxyStoryboard* work = mDocument->GetProxyThread();
    ASSERT_NE(work, nullptr);
    work->Pause();
    mProxy->Invalidate();
    EXPECT_FALSE(work->RunProxyStep());
    EXPECT_EQ(mCodec.compressed, 0);
    std::unique_ptr<cProxyFile::cProxyImage> image(work->GetClipImage(mClip, 4));
    EXPECT_NE(image, nullptr);
    EXPECT_EQ(mCodec.compressed, 1);
    EXPECT_EQ(work->BuildClipRange(mClip, -3, 10), 1);
    // Building a range composes every frame out of date, without looking for a stored frame that shows the same.
    EXPECT_EQ(mCodec.compressed, 10);

    work->Pause();
}

// The document's proxy work steps through its clips while active, and goes idle once nothing is left; paused, it
// takes no step.
TEST_F(ProxyClips, DocumentWorkStepsThroughItsClips) {
    auto document = std::make_unique<cStoryboard>(kStripWidth, kStripHeight, 24.0, 1.0, 0, 0, false);
    ASSERT_NE(document->GetDrawingAt(0), nullptr);
    cMultiProject* clip = document->GetDrawingAt(0)->GetContent();
    ASSERT_NE(dynamic_cast<cProxyClipRender*>(clip->mProxy), nullptr);
    clip->mCurrentLayer->mFlags |= cLayer::kFlagHidden;
    AddHeldDrawing(cRGBAPixel{0, 0, 200, 255}, clip);
    cProxyStoryboard* work = document->GetProxyThread();
    clip->mProxy->Invalidate();
    EXPECT_FALSE(work->RunProxyStep()); // not active yet
    EXPECT_EQ(mCodec.compressed, 0);
    work->Resume();
    int32_t steps = 0;
    while (work->RunProxyStep() && steps < 1000)
        ++steps;
    EXPECT_GT(steps, 0);
    EXPECT_TRUE(work->IsIdle());
    EXPECT_EQ(mCodec.compressed, 1); // ten frames that show the same: one composed
    EXPECT_EQ(work->GetReadyCount(), clip->GetLastFrame() + 1);
    clip->mProxy->Invalidate();
    EXPECT_FALSE(work->IsIdle());
    EXPECT_TRUE(work->Pause());
    EXPECT_FALSE(work->RunProxyStep());
}

// ---- the proxy thread ----------------------------------------------------------------------------------------------

// A document of its own with `clips` clips, each showing one held drawing over frames 0..9, and its proxy thread
// allowed to run.
class ProxyThread : public ProxyClips {
protected:
    void SetUp() override {
        ProxyClips::SetUp();
        AllowProxyThreads(true);
    }
    void TearDown() override {
        mWork.reset();
        AllowProxyThreads(false);
        ProxyClips::TearDown();
    }

    cStoryboard* MakeWork(int32_t clips) {
        mWork = std::make_unique<cStoryboard>(kStripWidth, kStripHeight, 24.0, 1.0, 0, 0, false);
        for (int32_t i = 1; i < clips; ++i)
            mWork->InsertShot(i, true);
        for (int32_t i = 0; i < clips; ++i) {
            cMultiProject* clip = ClipAt(i);
            EXPECT_NE(clip, nullptr);
            if (clip == nullptr)
                continue;
            clip->mCurrentLayer->mFlags |= cLayer::kFlagHidden;
            AddHeldDrawing(cRGBAPixel{uint8_t(40 * i), 0, 200, 255}, clip);
            clip->mProxy->Invalidate();
        }
        return mWork.get();
    }
    cMultiProject* ClipAt(int32_t index) {
        cStoryboard::cDrawing* drawing = mWork->GetDrawingAt(index);
        return drawing != nullptr ? drawing->GetContent() : nullptr;
    }
    // The proxy image drawn against the clip's own composition of the frame.
    static void ExpectImageShows(cProxyFile::cProxyImage* raw, cMultiProject* clip, int32_t frame) {
        std::unique_ptr<cProxyFile::cProxyImage> image(raw);
        ASSERT_NE(image, nullptr);
        cRGBABlock drawn(kStripWidth, kStripHeight);
        ASSERT_TRUE(image->Draw(&drawn));
        cRGBABlock composed(kStripWidth, kStripHeight);
        ASSERT_EQ(ComposeProjectFrame(composed, clip, frame, kComposeWithBackground), 1);
        EXPECT_EQ(std::memcmp(drawn.Pixels(), composed.Pixels(), size_t(kStripWidth) * kStripHeight * 4), 0) << frame;
    }

    std::unique_ptr<cStoryboard> mWork;
};

// Resumed, the thread builds the clip's proxies by itself and goes idle; an edit made while it is held is built again
// after the next resume, and only the frame it changed is composed.
TEST_F(ProxyThread, BuildsInTheBackgroundAndRebuildsAChangedFrame) {
    cStoryboard* work = MakeWork(1);
    cMultiProject* clip = ClipAt(0);
    cProxyStoryboard* thread = work->GetProxyThread();
    thread->Resume();
    EXPECT_TRUE(thread->IsRunning());
    ASSERT_TRUE(thread->WaitUntilIdle(120.0));
    EXPECT_EQ(mCodec.compressed, 1); // ten frames that show the same drawing: one composed, nine share it
    EXPECT_EQ(thread->GetReadyCount(), clip->GetLastFrame() + 1);

    // The interface thread edits only while the work is held.
    ASSERT_TRUE(thread->Pause());
    cLayer* top = clip->FirstLayer();
    top->mLastFrame = 4;
    auto* later = new cLayer(clip, kStripWidth, kStripHeight, cLayer::kTypeImage);
    cMultiProject::InsertLayerAfter(clip, top, later);
    later->mFirstFrame = 5;
    later->mLastFrame = 9;
    cRGBABlock image(kStripWidth, kStripHeight);
    const cRGBAPixel green{0, 180, 0, 255};
    image.FillRect(2, 2, 9, 5, &green);
    ASSERT_EQ(later->SetImage(image, 0, nullptr), 1);
    clip->mProxy->Invalidate();
    EXPECT_FALSE(thread->IsIdle());
    thread->Resume();
    ASSERT_TRUE(thread->WaitUntilIdle(120.0));
    EXPECT_EQ(mCodec.compressed, 2); // frames 5..9 now show the new drawing: one composed, four share it
    ASSERT_TRUE(thread->Pause());
    for (int32_t frame : {0, 4, 5, 9})
        ExpectImageShows(thread->GetClipImage(clip, frame), clip, frame);
    EXPECT_EQ(mCodec.compressed, 2); // every frame came from the stored proxies
}

// Ending the thread while it works (the document closed, or the thread stopped and started again) is safe at any
// point of its work, and a restarted thread finishes it.
TEST_F(ProxyThread, StoppingDuringWorkIsSafe) {
    struct {
        const char* name;
        int32_t clips;
        int64_t stepsFirst; // steps taken before the stop
        bool restart;       // the thread is started again after the stop, else the document closes at once
    } cases[] = {
        {"closed before the first step", 1, 0, false},
        {"closed after one step", 1, 1, false},
        {"closed in the middle of a frame", 2, 3, false},
        {"closed while visiting the second clip", 3, 20, false},
        {"stopped and started again", 2, 2, true},
        {"stopped twice and started again", 3, 5, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mCodec.compressed = 0;
        cStoryboard* work = MakeWork(c.clips);
        cProxyStoryboard* thread = work->GetProxyThread();
        thread->Resume();
        ASSERT_TRUE(thread->WaitForSteps(c.stepsFirst, 120.0));
        if (!c.restart) {
            mWork.reset(); // the document's destructor ends its thread first
            continue;
        }
        thread->StopIfRunning();
        EXPECT_FALSE(thread->IsRunning());
        thread->StopIfRunning();
        thread->Pause();
        thread->Resume();
        ASSERT_TRUE(thread->WaitUntilIdle(120.0));
        EXPECT_EQ(thread->GetReadyCount(), c.clips * 10);
        mWork.reset();
    }
}

// The storyboard image of a frame is the frame of the clip that covers it, counted from the clip's mark-in.
TEST_F(ProxyThread, StoryboardImagesComeFromTheCoveringClip) {
    cStoryboard* work = MakeWork(2);
    cStoryboard::cDrawing* second = work->GetDrawingAt(1);
    second->SetMarkInEnabled(true);
    second->SetMarkInFrame(3);
    cProxyStoryboard* thread = work->GetProxyThread();
    const int32_t start = second->GetStoryboardPosition();
    ASSERT_GT(start, 0);
    struct {
        int32_t storyboardFrame;
        int32_t clip;
        int32_t clipFrame;
    } cases[] = {{0, 0, 0}, {start - 1, 0, start - 1}, {start, 1, 3}, {start + 2, 1, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.storyboardFrame);
        ExpectImageShows(thread->GetStoryboardImage(c.storyboardFrame), ClipAt(c.clip), c.clipFrame);
    }
}

// The synchronous builds: a range of storyboard frames is built at once (nothing while the thread is idle), and a
// cancel on the progress bar stops a build after the frame that asked.
TEST_F(ProxyThread, RangesAreBuiltAtOnceAndStopOnCancel) {
    static bool cancel = false;
    static int32_t positions = 0;
    class cBar : public nBase::nUserInteraction::cProgressBarDefault {
    public:
        bool SetPosition(int32_t) override {
            ++positions;
            return cancel;
        }
    };
    nBase::nUserInteraction::SetProgressBarFactory(+[]() -> nBase::nUserInteraction::cProgressBarInterface* {
        return new cBar;
    });
    cStoryboard* work = MakeWork(2);
    cProxyStoryboard* thread = work->GetProxyThread();
    cMultiProject* first = ClipAt(0);
    cMultiProject* second = ClipAt(1);

    cancel = true;
    EXPECT_EQ(thread->BuildClipRange(first, 0, 10), 0);
    EXPECT_EQ(mCodec.compressed, 1);
    EXPECT_FALSE(thread->BuildStoryboardRange(0, 20));
    EXPECT_EQ(mCodec.compressed, 2);
    EXPECT_EQ(positions, 2);

    cancel = false;
    EXPECT_TRUE(thread->BuildStoryboardRange(0, 20));
    // Without the key search every out-of-date frame of both clips is composed: 20 frames, two of them before.
    EXPECT_EQ(mCodec.compressed, 20);
    EXPECT_EQ(first->mProxy->GetReadyCount() + second->mProxy->GetReadyCount(), 20);

    // An idle thread has nothing to build.
    thread->Resume();
    ASSERT_TRUE(thread->WaitUntilIdle(120.0));
    ASSERT_TRUE(thread->Pause());
    second->mBackgroundColor1 ^= 0x00FFFFFF;
    const int32_t before = mCodec.compressed;
    EXPECT_TRUE(thread->BuildStoryboardRange(0, 20));
    EXPECT_EQ(mCodec.compressed, before);
    nBase::nUserInteraction::SetProgressBarFactory(nullptr);
}

} // namespace
