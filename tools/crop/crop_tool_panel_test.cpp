// The crop tool's panel in the tools panel: the fields show the rectangle, entries and drags move and size it (with
// the ratio lock keeping width over height), reset takes the whole clip, every change reaches the crop shape's
// overlay, the crop button chooses the freehand line even when no copy can be made, and the panel is let go of.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "document/document.h"
#include "gui/string_gadget.h"
#include "tools/brushes/internal/brush_panel_test_support.h"
#include "tools/crop/crop_tool.h"
#include "tools/shapes/crop_shape.h"

namespace {

constexpr uint32_t kEventDeleted = 101;
constexpr uint32_t kEventFieldEdited = 106;

class cEntryHooks : public cPanelKindHooks {
public:
    void SelectMainPanelEntry(int32_t type) override { entries.push_back(type); }
    std::vector<int32_t> entries;
};

class CropPanelTest : public cBrushPanelFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenMainWindow(&mHooks, {kToolKindCrop}));
        ResetCropShapeForTest();
        RegisterCropTool();
        ActivateToolKind(kToolKindCrop, kActivateForced);
        mTool = AsCropTool(GetCurrentTool());
        ASSERT_NE(mTool, nullptr);
    }
    void TearDown() override {
        ResetCropShapeForTest();
        cBrushPanelFixture::TearDown();
    }
    void Open(double left, double top, double right, double bottom, bool constrain = false, double ratio = 0) {
        cCropRect rect;
        rect.left = left;
        rect.top = top;
        rect.right = right;
        rect.bottom = bottom;
        rect.constrain = constrain ? 1 : 0;
        rect.ratio = ratio;
        SetCropToolRect(mTool, rect);
        ShowToolPanel();
        ASSERT_NE(GetToolsPanelArea(), nullptr);
        ASSERT_EQ(mTool->panel, GetToolsPanelArea());
    }
    std::string Fields() {
        return Field(kCropPanelX) + " " + Field(kCropPanelY) + " " + Field(kCropPanelWidth) + " " +
               Field(kCropPanelHeight);
    }
    static std::string Bounds(const cCropRect& r) {
        char text[80];
        std::snprintf(text, sizeof(text), "%g %g %g %g", r.left, r.top, r.right, r.bottom);
        return text;
    }
    std::string Typed(int32_t field, const char16_t* text) {
        cStringChangeRecord edit;
        edit.gadget = field;
        edit.text = cWString(text);
        GetToolsPanelArea()->SendEvent(kEventFieldEdited, &edit);
        return Narrow(edit.text);
    }

    cEntryHooks mHooks;
    cCropTool* mTool = nullptr;
};

TEST_F(CropPanelTest, FieldsShowTheRectangleAndFollowTheShape) {
    ASSERT_NO_FATAL_FAILURE(Open(10.7, -3.2, 109.5, 49, true, 2));
    // Left and top toward zero; width and height floored from the inclusive bounds.
    EXPECT_EQ(Fields(), "10 -3 99 53");
    EXPECT_TRUE(Selected(kCropPanelConstrain));
    EXPECT_TRUE(mTool->panel != nullptr);
    // The shape hands a dragged rectangle to the tool: the open panel shows it.
    cCropRect dragged;
    dragged.left = 0;
    dragged.top = 0;
    dragged.right = 63;
    dragged.bottom = 31;
    SetCropToolRect(mTool, dragged);
    EXPECT_EQ(Fields(), "0 0 64 32");
    EXPECT_FALSE(Selected(kCropPanelConstrain));
    // Typing: the position fields keep a sign, the size fields digits only.
    EXPECT_EQ(Typed(kCropPanelX, u"-1a2"), "-12");
    EXPECT_EQ(Typed(kCropPanelWidth, u"-1a2"), "12");
    // Closing lets go of the panel; the tool keeps its rectangle.
    Send(kEventDeleted, 0);
    EXPECT_EQ(mTool->panel, nullptr);
    EXPECT_EQ(Bounds(mTool->rect), "0 0 63 31");
}

TEST_F(CropPanelTest, EntriesAndDragsMoveAndSizeTheRectangle) {
    struct cCase {
        const char* name;
        bool constrain;
        double ratio;
        int32_t gadget;
        const char16_t* text; // null: a drag step of `steps`
        int32_t steps;
        const char* bounds;
    };
    const cCase cases[] = {
        {"x moves the rectangle, its width stays", false, 0, kCropPanelX, u"50", 0, "50 0 149 49"},
        {"y moves it down", false, 0, kCropPanelY, u"7", 0, "10 7 109 56"},
        {"width 0 becomes 1", false, 0, kCropPanelWidth, u"0", 0, "10 0 10 49"},
        {"width with the lock: height follows at ratio 2", true, 2, kCropPanelWidth, u"200", 0, "10 0 209 99"},
        {"height with the lock: width follows", true, 2, kCropPanelHeight, u"30", 0, "10 0 69 29"},
        {"x drag moves both edges", false, 0, kCropPanelXDrag, nullptr, -4, "6 0 105 49"},
        {"y drag moves both edges", false, 0, kCropPanelYDrag, nullptr, 3, "10 3 109 52"},
        {"width drag stops at one pixel", false, 0, kCropPanelWidthDrag, nullptr, -500, "10 0 10 49"},
        {"width drag with the lock", true, 2, kCropPanelWidthDrag, nullptr, 10, "10 0 119 54"},
        {"height drag with the lock", true, 2, kCropPanelHeightDrag, nullptr, -25, "10 0 59 24"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(Open(10, 0, 109, 49, c.constrain, c.ratio));
        if (c.text != nullptr) {
            ASSERT_NO_FATAL_FAILURE(Enter(c.gadget, c.text));
        } else {
            ASSERT_NO_FATAL_FAILURE(Send(kEventValueStep, c.gadget, c.steps));
        }
        EXPECT_EQ(Bounds(mTool->rect), c.bounds);
        // The overlay of the shape moved with it, and the fields show it.
        EXPECT_EQ(Bounds(GetCropShapeRect()), c.bounds);
        char shown[80];
        std::snprintf(shown, sizeof(shown), "%d %d %d %d", int32_t(mTool->rect.left), int32_t(mTool->rect.top),
                      int32_t(mTool->rect.right - mTool->rect.left + 1),
                      int32_t(mTool->rect.bottom - mTool->rect.top + 1));
        EXPECT_EQ(Fields(), shown);
    }

    // An entry reported without a new value only moves the overlay.
    ASSERT_NO_FATAL_FAILURE(Open(10, 0, 109, 49));
    cAIRequester::SetStringGadgetText(GetToolsPanelArea(), kCropPanelWidth, cWString(u"5"));
    Send(kEventReleased, kCropPanelWidth, kCropEntryWithoutValue);
    EXPECT_EQ(Bounds(mTool->rect), "10 0 109 49");
}

TEST_F(CropPanelTest, TheLockTakesTheRatioAndResetTakesTheWholeClip) {
    ASSERT_NO_FATAL_FAILURE(Open(0, 0, 99, 49));
    Send(kEventReleased, kCropPanelConstrain);
    EXPECT_EQ(mTool->rect.constrain, 1);
    EXPECT_TRUE(Selected(kCropPanelConstrain));
    EXPECT_DOUBLE_EQ(mTool->rect.ratio, 2.0);
    Send(kEventReleased, kCropPanelConstrain);
    EXPECT_EQ(mTool->rect.constrain, 0);
    EXPECT_DOUBLE_EQ(mTool->rect.ratio, 2.0) << "turning the lock off keeps the ratio";

    // The fixture's clip is 320 x 256.
    Send(kEventReleased, kCropPanelReset);
    EXPECT_EQ(Bounds(mTool->rect), "0 0 319 255");
    EXPECT_DOUBLE_EQ(mTool->rect.ratio, 320.0 / 256.0);
    EXPECT_EQ(Fields(), "0 0 320 256");
    EXPECT_EQ(Bounds(GetCropShapeRect()), "0 0 319 255");
}

TEST_F(CropPanelTest, CropChoosesTheFreehandLineEvenWithoutACopy) {
    // No current project document here (one that other tests of this program left current is put aside): no copy
    // is made, and the freehand entry is still chosen.
    cStoryboard* const leftCurrent = GetCurrentStoryboard();
    SetCurrentStoryboard(nullptr);
    ASSERT_NO_FATAL_FAILURE(Open(0, 0, 99, 49));
    Send(kEventReleased, kCropPanelCrop);
    SetCurrentStoryboard(leftCurrent);
    EXPECT_EQ(mHooks.entries, std::vector<int32_t>{2});
}

} // namespace
