// The colour panel's scribble colours on the headless display: a locked Scribbles layer as current layer switches
// the panel to its rows, a click on a row sets the A pen, a pen colour that no row holds snaps back to the selected
// row, the base colour is kept, and the panel goes back to its mode when the layer is unlocked or another kind of
// layer becomes current.
#include "panels/colour/scribble_colors_sub_panel.h"

#include <cstring>
#include <memory>

#include "document/document.h"
#include "document/internal/image_store_test_support.h"
#include "document/layer.h"
#include "document/layer_creation.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "panels/colour/internal/sub_panel_test_support.h"
#include "panels/scribbles_colors_panel.h"

namespace {

uint32_t Word(cRGBAPixel p) {
    uint32_t value = 0;
    std::memcpy(&value, &p, sizeof(value));
    return value;
}

cRGBAPixel PixelOf(uint32_t word) {
    cRGBAPixel p;
    std::memcpy(&p, &word, sizeof(p));
    return p;
}

constexpr uint32_t kInk = 0xff102030u;
constexpr uint32_t kWash = 0xff405060u;
constexpr uint32_t kGlow = 0xffa0b0c0u;
// Stands for the layer's base colour in the table.
constexpr uint32_t kBaseColour = 1;

class ScribbleColorsSubPanel : public cColorSubPanelTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenIn(kColorModeSliders, nullptr));
        ASSERT_TRUE(mDiskMap.IsOpen());
        mDocument = std::make_unique<cStoryboard>(64, 48, 25.0, 1.0, 0, 0);
        mClip = new cMultiProject(64, 48, cWString(u"clip"), 25.0, 1.0, 0, 0, mDocument.get());
        ASSERT_NE(MakeProjectCurrent(mClip->mId), 0u);
        mLayer = mClip->mCurrentLayer;
        ASSERT_TRUE(MakeScribblesLayer(mLayer));
        mLayer->mScribblesColorsLocked = 1;
        mSub.Reset();
        RegisterColorSubPanel(kColorSlotScribbleColors, &mSub);
        mSub.RegisterListeners();
    }
    void TearDown() override {
        mSub.Reset();
        nScribblesColorsPanel::Close();
        cMultiProject::Close(mClip);
        mDocument.reset();
        FreeAllUndoRecords();
        cColorSubPanelTest::TearDown();
    }
    void Name(std::initializer_list<uint32_t> colors) {
        tScribblesColorList list;
        for (uint32_t c : colors) {
            cScribblesColor entry;
            entry.mAUID.Create();
            entry.mColor = c;
            list.push_back(entry);
        }
        mLayer->SetScribblesColors(list);
    }
    static void Release(int32_t gadget) {
        cAIPointerEvent pointer;
        pointer.gadget = gadget;
        pointer.buttons = 1;
        GetColorPickerContentArea()->SendEvent(201, &pointer);
    }
    uint32_t Base() const { return mLayer->GetScribblesBackground()->mColor; }

    cScopedDiskMap mDiskMap;
    std::unique_ptr<cStoryboard> mDocument;
    cMultiProject* mClip = nullptr;
    cLayer* mLayer = nullptr;
    cColorPanelScribbleColors mSub;
};

TEST_F(ScribbleColorsSubPanel, RowsSetTheAPenAndHoldItToTheList) {
    Name({kInk, kWash, kGlow});
    mSub.OnCurrentLayerChanged();
    ASSERT_TRUE(IsScribbleColorsMode());
    EXPECT_EQ(mSub.ContentHeight(), 55 + 19 * 3);
    ASSERT_NE(Area(), nullptr);
    // The orange pen is in no row: the first row is taken.
    EXPECT_EQ(Word(APen()), kInk);
    EXPECT_EQ(mSub.Selection(), 1);

    struct cCase {
        const char* what;
        int32_t release;     // a gadget released, 0 for none
        uint32_t penSetTo;   // a pen colour set elsewhere, 0 for none
        uint32_t penAfter;
        int32_t selection;
    } cases[] = {
        {"a click on the third row", kScribbleSubRowSwatch + 2, 0, kGlow, 3},
        {"a colour in no row snaps back to the selected row", 0, 0xff00ff00u, kGlow, 3},
        {"a colour of another row selects that row", 0, kWash, kWash, 2},
        {"the base colour is kept", 0, kBaseColour, kBaseColour, 0},
        {"a colour in no row after the base goes to the first row", 0, 0xff010203u, kInk, 1},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.release != 0)
            Release(c.release);
        if (c.penSetTo != 0)
            mPens.SetAPenColor(PixelOf(c.penSetTo == kBaseColour ? Base() : c.penSetTo));
        EXPECT_EQ(Word(APen()), c.penAfter == kBaseColour ? Base() : c.penAfter);
        EXPECT_EQ(mSub.Selection(), c.selection);
    }
}

TEST_F(ScribbleColorsSubPanel, WithoutNamedColoursOnlyTheBaseRowShowsAndThePenStays) {
    Name({});
    mSub.OnCurrentLayerChanged();
    ASSERT_TRUE(IsScribbleColorsMode());
    EXPECT_EQ(mSub.ContentHeight(), 55);
    ASSERT_NE(Area(), nullptr);
    EXPECT_TRUE(Area()->HasGadget(kScribbleSubBaseSwatch));
    EXPECT_FALSE(Area()->HasGadget(kScribbleSubRowSwatch));
    EXPECT_EQ(APen(), Color(255, 128, 0));
    mPens.SetAPenColor(Color(1, 2, 3));
    EXPECT_EQ(APen(), Color(1, 2, 3));
}

TEST_F(ScribbleColorsSubPanel, TheListLeavesThePanelForAnotherLayerOrWhenUnlocked) {
    Name({kInk, kWash});
    mSub.OnCurrentLayerChanged();
    ASSERT_TRUE(IsScribbleColorsMode());

    // Another kind of layer: the panel goes back to its mode and lets the pen go.
    cLayer* image = CreateImageLayer(mClip, mLayer);
    ASSERT_NE(image, nullptr);
    mClip->mCurrentLayer = image;
    mSub.OnCurrentLayerChanged();
    EXPECT_FALSE(IsScribbleColorsMode());
    EXPECT_EQ(GetColorPickerPanelMode(), kColorModeSliders);
    EXPECT_EQ(mSub.Layer(), nullptr);
    mPens.SetAPenColor(Color(9, 9, 9));
    EXPECT_EQ(APen(), Color(9, 9, 9));

    // Back on the scribbles layer, the toggle unlocks it: its colours go to their own window.
    mClip->mCurrentLayer = mLayer;
    mSub.OnCurrentLayerChanged();
    ASSERT_TRUE(IsScribbleColorsMode());
    Release(kScribbleSubShowHere);
    EXPECT_EQ(mLayer->mScribblesColorsLocked, 0);
    EXPECT_FALSE(IsScribbleColorsMode());
    EXPECT_NE(nScribblesColorsPanel::Window(), nullptr);
    EXPECT_EQ(nScribblesColorsPanel::Layer(), mLayer);
}

} // namespace
