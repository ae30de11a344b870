// The scribble colours panel on the headless display: it takes the current Scribbles layer's colours, saves them as a
// palette that always ends in ".pal", merges a palette back into the layer as one undo step, and names a damaged
// palette file to the user while the layer keeps its colours.
#include "panels/scribbles_colors_panel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "config/localisation.h"
#include "document/document.h"
#include "document/internal/image_store_test_support.h"
#include "document/layer.h"
#include "document/layer_creation.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "gui/internal/screen_test_support.h"
#include "panels/colour/color_panel.h"
#include "platform/testing/temp_folder.h"

namespace {

std::string gChosenPath;
std::string gWarning;

bool ChoosePath(bool, const cWString&, cWString& path) {
    path = cWString(std::u16string(gChosenPath.begin(), gChosenPath.end()).c_str());
    return true;
}

void KeepWarning(const cWString& message, const cWString&) {
    gWarning = Narrow(message);
}

class ScribblesColorsPanel : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        ASSERT_TRUE(mDiskMap.IsOpen());
        mDocument = std::make_unique<cStoryboard>(64, 48, 25.0, 1.0, 0, 0);
        mClip = new cMultiProject(64, 48, cWString(u"clip"), 25.0, 1.0, 0, 0, mDocument.get());
        ASSERT_NE(MakeProjectCurrent(mClip->mId), 0u);
        mLayer = mClip->mCurrentLayer;
        ASSERT_TRUE(MakeScribblesLayer(mLayer));
        tScribblesColorList colours(2);
        for (cScribblesColor& c : colours)
            c.mAUID.Create();
        colours[0].mColor = 0xff102030u;
        colours[0].mName = cWString(u"ink");
        colours[1].mColor = 0xff405060u;
        colours[1].mName = cWString(u"wash");
        mLayer->SetScribblesColors(colours);
        nScribblesColorsPanel::SetFileChooser(ChoosePath);
        nBase::nUserInteraction::SetWarningHook(KeepWarning);
        mBase = mFolder.Path();
    }
    void TearDown() override {
        nScribblesColorsPanel::Close();
        ResetColorPickerPanel();
        nScribblesColorsPanel::SetFileChooser(nullptr);
        nBase::nUserInteraction::SetWarningHook(nullptr);
        cMultiProject::Close(mClip);
        mDocument.reset();
        FreeAllUndoRecords();
        cRequesterScreenTest::TearDown();
    }

    cScopedDiskMap mDiskMap;
    std::unique_ptr<cStoryboard> mDocument;
    cMultiProject* mClip = nullptr;
    cLayer* mLayer = nullptr;
    cTempFolder mFolder;
    std::string mBase;
};

TEST_F(ScribblesColorsPanel, APaletteSavedEndsInPalAndMergesBackWhileADamagedOneIsNamedAndAddsNothing) {
    nScribblesColorsPanel::Open(mLayer);
    ASSERT_NE(nScribblesColorsPanel::Window(), nullptr);
    EXPECT_EQ(nScribblesColorsPanel::Layer(), mLayer);
    ASSERT_EQ(nScribblesColorsPanel::Working().size(), 2u);

    gChosenPath = mBase + "/colours.txt";
    nScribblesColorsPanel::SavePalette();
    ASSERT_TRUE(std::filesystem::exists(mBase + "/colours.pal"));
    EXPECT_FALSE(std::filesystem::exists(mBase + "/colours.txt"));

    // A layer that lost its second colour gets it back from the palette; one undo takes it away again.
    tScribblesColorList one = *mLayer->GetScribblesColors();
    one.pop_back();
    mLayer->SetScribblesColors(one);
    mLayer->NotifyScribblesListeners();
    ASSERT_EQ(nScribblesColorsPanel::Working().size(), 1u);
    gChosenPath = mBase + "/colours.pal";
    nScribblesColorsPanel::LoadPalette();
    EXPECT_TRUE(gWarning.empty()) << gWarning;
    ASSERT_EQ(mLayer->GetScribblesColors()->size(), 2u);
    EXPECT_EQ((*mLayer->GetScribblesColors())[1].mName, cWString(u"wash"));
    EXPECT_EQ(nScribblesColorsPanel::Working().size(), 2u);
    ASSERT_NE(UndoLastChange(), 0);
    EXPECT_EQ(mLayer->GetScribblesColors()->size(), 1u);

    // Damaged: cut short inside its entries.
    const std::string whole = ReadTestFile(mBase + "/colours.pal");
    ASSERT_GT(whole.size(), 40u);
    const std::string damaged = mBase + "/damaged.pal";
    ASSERT_TRUE(WriteTestFile(damaged, whole.substr(0, whole.size() - 20)));
    gChosenPath = damaged;
    nScribblesColorsPanel::LoadPalette();
    EXPECT_NE(gWarning.find("damaged.pal"), std::string::npos) << gWarning;
    EXPECT_EQ(mLayer->GetScribblesColors()->size(), 1u);

    // A palette that cannot be opened, or a folder that cannot take one, is named too.
    gWarning.clear();
    gChosenPath = mBase + "/gone.pal";
    nScribblesColorsPanel::LoadPalette();
    EXPECT_NE(gWarning.find("gone.pal"), std::string::npos) << gWarning;
    EXPECT_EQ(mLayer->GetScribblesColors()->size(), 1u);
    SetLocalizedText(nullptr, 30851, "%s not written", 0, Wide("%s not written"));
    gWarning.clear();
    gChosenPath = mBase + "/no such folder/colours";
    nScribblesColorsPanel::SavePalette();
    EXPECT_NE(gWarning.find("no such folder/colours.pal not written"), std::string::npos) << gWarning;
    FreeAllLocalizedTextTables();
}

// Locked hands the colours to the colour panel: the window closes, and opening the panel for the locked layer shows
// the colour panel in its scribble colours state instead.
TEST_F(ScribblesColorsPanel, LockedShowsTheColoursInTheColourPanelInsteadOfTheWindow) {
    nScribblesColorsPanel::Open(mLayer);
    cAIRequester* window = nScribblesColorsPanel::Window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->mOpen);
    cAIPointerEvent pointer;
    pointer.gadget = nScribblesColorsPanel::kLocked;
    pointer.buttons = 1;
    window->SendEvent(201, &pointer);
    EXPECT_EQ(mLayer->mScribblesColorsLocked, 1);
    EXPECT_FALSE(window->mOpen);
    EXPECT_TRUE(IsScribbleColorsMode());
    EXPECT_TRUE(IsColorPickerPanelOpen());

    SetScribbleColorsMode(false);
    CloseColorPickerPanel();
    nScribblesColorsPanel::Open(mLayer);
    EXPECT_FALSE(window->mOpen);
    EXPECT_TRUE(IsScribbleColorsMode());
    EXPECT_TRUE(IsColorPickerPanelOpen());
}

} // namespace
