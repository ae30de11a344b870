// The particle effect's live preview on a headless main window: the preview toggle opens its window, whose thread
// plays the effect's own settings on the 25-a-second grid; an edit of the effect asks for a restart; closing the
// window turns the toggle off. The preset browser steps through the particle bin's presets both ways round.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

#include "document/document.h"
#include "document/internal/image_store_test_support.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "effects/bins/bin.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_preview.h"
#include "effects/particles/particle_browser.h"
#include "effects/particles/particle_filter.h"
#include "gui/internal/screen_test_support.h"
#include "gui/modal_loop.h"

namespace {

using nFilterStack::cFSFParticles;
using nFilterStack::cParticlesBrowser;

class ParticleBrowserWindow : public cRequesterScreenTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cRequesterScreenTest::SetUp());
        ASSERT_TRUE(mDiskMap.IsOpen());
        mDocument = std::make_unique<cStoryboard>(320, 240, 24.0, 1.0, 0, 0);
        mClip = new cMultiProject(320, 240, cWString(u"Preview"), 24.0, 1.0, 0, 0, mDocument.get());
        ASSERT_NE(MakeProjectCurrent(mClip->mId), 0u);
        RegisterBuiltinFilters();
        mFilter = std::make_unique<cFSFParticles>(&mStack);
        mFilter->Emitters()->CreateItem(nFilterStack::eEmitterPoint);
        mFilter->Emitters()->Emitter(0).types->CreateItem(0);
    }
    void TearDown() override {
        mFilter.reset();
        cMultiProject::Close(mClip);
        mDocument.reset();
        FreeAllUndoRecords();
        cRequesterScreenTest::TearDown();
    }

    // Waits up to ten seconds for the condition.
    template <class tTest> static bool WaitUntil(tTest test) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!test()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    cScopedDiskMap mDiskMap;
    std::unique_ptr<cStoryboard> mDocument;
    cMultiProject* mClip = nullptr;
    cFilterStack mStack{cWString(u"preview")};
    std::unique_ptr<cFSFParticles> mFilter;
};

TEST_F(ParticleBrowserWindow, ThePreviewToggleOpensAWindowThatPlaysTheEffect) {
    cParticlesBrowser* preview = mFilter->PreviewBrowser();
    ASSERT_NE(preview, nullptr);
    EXPECT_FALSE(preview->IsOpen());
    mFilter->PreviewToggle()->SetValueNoKey(true);
    ASSERT_TRUE(preview->IsOpen());
    EXPECT_TRUE(preview->IsRunning()) << "the thread plays";
    // The thread draws a picture and waits for the window to show it.
    ASSERT_TRUE(WaitUntil([&] { return preview->FrameReady(); }));
    const double played = preview->PlayedTime();
    EXPECT_NEAR(played * 25, std::round(played * 25), 1e-6) << "on the grid of 25 pictures a second";
    // An edit of the effect asks the preview to start again with the new settings.
    mFilter->Gravity()->SetValueNoKey(2.0);
    EXPECT_EQ(preview->IsOpen(), true);
    // Closing the window stops the play and turns the toggle off.
    preview->CloseWindow();
    EXPECT_FALSE(preview->IsOpen());
    EXPECT_FALSE(preview->IsRunning());
    EXPECT_FALSE(mFilter->PreviewToggle()->Value());
}

TEST_F(ParticleBrowserWindow, ThePresetBrowserStepsRoundThePresets) {
    cBin* bin = FindBin(cFSFParticles::StaticBinAUID());
    ASSERT_NE(bin, nullptr);
    const int32_t before = bin->ItemCount();
    for (double gravity : {1.0, 2.0, 3.0}) {
        cFSFParticles preset(nullptr);
        preset.Gravity()->SetValue(gravity);
        auto* item = new nFilterStack::cFilterBinable(preset, *bin);
        item->SetName(cWString::Format(u"Test gravity %d", int32_t(gravity)));
        bin->AddItem(item);
    }
    mFilter->OpenPresetBrowser();
    cParticlesBrowser* browser = mFilter->PresetBrowser();
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(browser->IsOpen());
    const int32_t count = bin->ItemCount();
    browser->SelectPreset(count - 1);
    EXPECT_EQ(browser->PresetIndex(), count - 1);
    browser->SelectPreset(count);
    EXPECT_EQ(browser->PresetIndex(), count - 1) << "outside the list nothing changes";
    ASSERT_TRUE(WaitUntil([&] { return browser->FrameReady(); }));
    browser->ApplyPreset();
    EXPECT_EQ(mFilter->Gravity()->Value(), 3.0) << "the shown preset went into the effect";
    browser->CloseWindow();
    EXPECT_FALSE(browser->IsRunning());
    while (bin->ItemCount() > before) {
        cBinable* item = bin->Item(bin->ItemCount() - 1);
        bin->RemoveItem(item);
        delete item;
    }
}

// A press on the preview's picture starts the emission again where the pointer is, and a drag takes every emitter
// along the pointer's path: with the button held the particles leave trails there, and none show where the emitter
// stood before (the middle of the clip).
TEST_F(ParticleBrowserWindow, DraggingOnThePictureMovesTheEmitters) {
    cParticlesBrowser* preview = mFilter->PreviewBrowser();
    mFilter->PreviewToggle()->SetValueNoKey(true);
    ASSERT_TRUE(preview->IsOpen());
    cAIRequester* window = preview->Window();
    int32_t width = 0;
    int32_t height = 0;
    ASSERT_NE(cAIRequester::GetGadgetSize(window, 1, &width, &height), 0);
    // Points of the picture (its pixels): the press, the end of the drag, and below the middle, where the
    // emitter's particles fall at first.
    const int32_t pressX = width / 5, pressY = height / 5;
    const int32_t endX = width * 4 / 5, endY = height / 5;
    const int32_t middleX = width / 2, middleY = height * 3 / 5;
    // Bright pixels within 20 pixels of a point of the picture the window shows (the headless screen is smaller
    // than the window).
    const auto brightAround = [&](int32_t cx, int32_t cy) {
        const cRGBABlock* shown = cAIRequester::GetGadgetImage(window, 1, false);
        int32_t n = 0;
        for (int32_t y = std::max(0, cy - 20); shown != nullptr && y < std::min(shown->Height(), cy + 20); ++y)
            for (int32_t x = std::max(0, cx - 20); x < std::min(shown->Width(), cx + 20); ++x) {
                const cRGBAPixel p = shown->At(x, y);
                n += p.r + p.g + p.b > 90 ? 1 : 0;
            }
        return n;
    };
    // Shows the pictures the thread draws for about a second of play.
    const auto play = [&] {
        const double until = preview->PlayedTime() + 1.0;
        ASSERT_TRUE(WaitUntil([&] {
            RunIdleCallbacks();
            return preview->PlayedTime() >= until;
        }));
        ASSERT_TRUE(WaitUntil([&] { return preview->FrameReady(); }));
        RunIdleCallbacks();
    };
    ASSERT_NO_FATAL_FAILURE(play());
    EXPECT_GT(brightAround(middleX, middleY), 0) << "the emitter starts in the middle of the clip";
    EXPECT_EQ(brightAround(pressX, pressY), 0);
    EXPECT_EQ(brightAround(endX, endY), 0);

    // A press and a drag to the right with its release, as the main window's input gives them to the toolkit, which
    // reports the pointer's moves while the button is held.
    const auto screenAt = [&](int32_t x, int32_t y) {
        std::pair<int32_t, int32_t> at;
        window->GadgetToScreen(1, x, y, &at.first, &at.second);
        return at;
    };
    cAIButton* picture = cAIRequester::FindGadget(window, 1);
    ASSERT_NE(picture, nullptr);
    const auto drag = [&](int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) {
        const auto start = screenAt(fromX, fromY);
        mDisplay->PushButton(nPlatform::kButtonLeft, true, start.first, start.second);
        while (mDisplay->PendingEventCount() > 0)
            PollInput(0);
        for (int32_t step = 1; step <= 10; ++step) {
            const auto at = screenAt(fromX + (toX - fromX) * step / 10, fromY + (toY - fromY) * step / 10);
            mDisplay->PushMotion(at.first, at.second);
        }
        const auto end = screenAt(toX, toY);
        mDisplay->PushButton(nPlatform::kButtonLeft, false, end.first, end.second);
        cAIRequester::DispatchInput(window, picture, kAIInputLeftPress);
    };
    drag(pressX, pressY, pressX, pressY);
    ASSERT_NO_FATAL_FAILURE(play());
    EXPECT_GT(brightAround(pressX, pressY), 0) << "the emission starts again under the pointer";
    EXPECT_EQ(brightAround(endX, endY), 0);

    drag(pressX, pressY, endX, endY);
    ASSERT_NO_FATAL_FAILURE(play());
    EXPECT_GT(brightAround(endX, endY), 0) << "the emitters followed the pointer";
    EXPECT_EQ(brightAround(pressX, pressY), 0) << "after the release the picture is cleared between frames";
    preview->CloseWindow();
}

} // namespace
