#pragma once
// Test support for the storyboard panel and its views: the headless main window with a host window whose content
// area the panel takes (as the layer panel's project tab hands it over), a real document made current, settings in a
// fresh configuration set, and the toolkit's idle pass.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/config_manager.h"
#include "document/internal/project_test_support.h"
#include "document/shot.h"
#include "foundation/config_file.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "gui/button.h"
#include "gui/internal/screen_test_support.h"
#include "gui/modal_loop.h"
#include "storyboard/storyboard_pane.h"
#include "storyboard/storyboard_panel.h"
#include "storyboard/storyboard_view.h"

// The document's neighbours as the program has them: every storyboard edit asks the panel for a redraw.
class cPanelForwardingNeighbours : public cProjectNeighbours {
public:
    void RefreshStoryboardPanel(bool now) override {
        cProjectNeighbours::RefreshStoryboardPanel(now);
        ::RefreshStoryboardPanel(now);
    }
};

class cStoryboardPanelTest : public cRequesterScreenTest {
protected:
    static constexpr int32_t kHostWidth = 800;
    static constexpr int32_t kHostHeight = 500;
    static constexpr int32_t kContentArea = 300;

    void SetUp() override {
        cRequesterScreenTest::SetUp();
        SetMainClientSize(mRecord, 1200, 900);
        mRecord->width = 1200;
        mRecord->height = 900;
        SetUiScale(1);
        ASSERT_TRUE(mDiskMap.IsOpen());
        WriteTestFile(mBase + "/install/Default Config/config.ini", "[Main]\nOrigin=template\n");
        std::filesystem::create_directories(mBase + "/root");
        cConfigManager::Get()->Initialise(PathOf(mBase + "/install"), Wide(mBase + "/root"));
        ASSERT_NE(cConfigManager::Get()->ConfigFile(), nullptr);
        InstallProjectNeighbours(&mNeighbours);
        SetCurrentStoryboard(nullptr);
        SetActiveDocument(nullptr);
    }

    void TearDown() override {
        HidePanel();
        CloseDocumentsOpenedSince(mDocumentsBefore);
        InstallProjectNeighbours(nullptr);
        cConfigManager::Destroy();
        cRequesterScreenTest::TearDown();
    }

    // A document of the given size whose shots hold the given numbers of clips, named "s<shot>c<clip>", made current.
    cStoryboard* MakeDocument(const std::vector<int32_t>& shots, int32_t width = 32, int32_t height = 16) {
        auto* document = new cStoryboard(width, height, 24.0, 1.0, 0, 0, true);
        for (size_t s = 0; s < shots.size(); ++s) {
            cStoryboard::cShot* shot = document->InsertShot(int32_t(s), false);
            for (int32_t c = 0; c < shots[s]; ++c) {
                cStoryboard::cDrawing* clip = shot->InsertNewDrawing(c);
                clip->SetName(Wide("s" + std::to_string(s) + "c" + std::to_string(c)));
            }
        }
        document->Activate();
        document->SetCurrentDrawing(document->GetDrawingAt(0));
        return document;
    }

    // The clip names in storyboard order, shots separated by "|".
    static std::string Order(const cStoryboard* document) {
        std::string text;
        for (int32_t s = 0; s < document->CountShots(); ++s) {
            if (s > 0)
                text += "|";
            const cStoryboard::cShot* shot = document->GetShot(s);
            for (int32_t c = 0; c < shot->CountDrawings(); ++c)
                text += (c > 0 ? " " : "") + Narrow(shot->GetDrawing(c)->mContent->mName);
        }
        return text;
    }

    // The host window and its content area, given to the panel; then the idle pass that builds it.
    void ShowPanel(int32_t width = kHostWidth, int32_t height = kHostHeight) {
        mHost = Window(10, 10, width, height, 0xff303030);
        cAIRequester* content =
            mHost->AddAreaWithCallbacksPx(kContentArea, 0, 0, width, height, nullptr, nullptr);
        ASSERT_NE(content, nullptr);
        AttachStoryboardPanel(GetStoryboardPanel(), content);
        Idle();
        ASSERT_EQ(GetStoryboardPanel()->GetWindow(), content);
    }

    // The host goes away with the panel's window (another tab was chosen).
    void HidePanel() {
        if (mHost != nullptr && IsRequesterValid(mHost))
            mHost->RemoveGadget(kContentArea);
        EXPECT_EQ(GetStoryboardPanel()->GetWindow(), nullptr);
        if (mHost != nullptr && IsRequesterValid(mHost))
            cAIRequester::Delete(mHost);
        mHost = nullptr;
    }

    // The toolkit's idle pass, as the main loop runs it between events.
    static void Idle(int32_t passes = 1) {
        for (int32_t i = 0; i < passes; ++i)
            RunIdleCallbacks();
    }

    static cAIRequester* Panel() { return GetStoryboardPanel()->GetWindow(); }
    static cAIRequester* Toolbox() { return GetStoryboardPanel()->GetToolboxWindow(); }
    static cPanelStoryboardViewSpatial* SpatialView() {
        return dynamic_cast<cPanelStoryboardViewSpatial*>(GetCurrentStoryboardView());
    }
    static cAIRequester* ViewWindow() {
        cPanelStoryboardView* view = GetCurrentStoryboardView();
        return view != nullptr ? view->GetWindow() : nullptr;
    }
    static cPanelStoryboardDrawing* Pane(int32_t index) { return GetCurrentStoryboardView()->GetPane(index); }
    // A pane's place in its view's pane area, pixels.
    static int32_t PaneX(int32_t index) {
        const cAIRequester* w = Pane(index)->GetWindow();
        return w->mX + w->mInnerLeft;
    }
    static int32_t PaneY(int32_t index) {
        const cAIRequester* w = Pane(index)->GetWindow();
        return w->mY + w->mInnerTop;
    }

    // A release of a gadget of the panel (or its tool column) with a button, as the toolkit reports it.
    static void Release(cAIRequester* window, int32_t gadget, int32_t buttons = 1) {
        cAIPointerEvent event;
        event.gadget = gadget;
        event.buttons = buttons;
        window->SendEvent(201, &event);
    }

    cTempFolder mFolder;
    const std::string mBase = mFolder.Path();
    const int32_t mDocumentsBefore = CountOpenDocuments();
    cScopedDiskMap mDiskMap;
    cPanelForwardingNeighbours mNeighbours;
    cAIRequester* mHost = nullptr;
};
