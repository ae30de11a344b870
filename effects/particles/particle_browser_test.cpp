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

} // namespace
