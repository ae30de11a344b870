// The warp tool's panel in the tools panel: the fields show the corners, typed and dragged values move them, the
// three toggles choose what the warp changes (exactly one on, the source measured again), reset puts the corners back
// on the source rectangle, the quality and the layers come from their popups, and closing lets go of the panel.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "config/localisation.h"
#include "foundation/internal/file_test_support.h"
#include "gui/button.h"
#include "gui/interface_scale.h"
#include "gui/string_gadget.h"
#include "image/rgba_block.h"
#include "shell/input_queue.h"
#include "tools/brushes/internal/brush_panel_test_support.h"
#include "tools/warp/warp_tool.h"

namespace {

constexpr uint32_t kWarpEventDeleted = 101;
constexpr uint32_t kWarpEventFieldEdited = 106;
constexpr uint32_t kEventPressed = 200;

class WarpPanelTest : public cBrushPanelFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenMainWindow(&mHooks, {kToolKindWrap}));
        RegisterWarpTool();
        ActivateToolKind(kToolKindWrap, kActivateForced);
        mTool = AsWarpTool(GetCurrentTool());
        ASSERT_NE(mTool, nullptr);
        Context().tool = mTool;
        ShowToolPanel();
        ASSERT_NE(GetToolsPanelArea(), nullptr);
        ASSERT_EQ(mTool->params.panel, GetToolsPanelArea());
    }
    void TearDown() override {
        Context().tool = &mTool0;
        cBrushPanelFixture::TearDown();
        RegisterToolFactory(kToolKindWrap, nullptr);
    }
    std::string Corners() {
        std::string text;
        for (int32_t i = 0; i < 8; ++i) {
            text += (i > 0 ? " " : "") + Field(kWarpPanelFirstCorner + 5 * i);
        }
        return text;
    }
    std::string Typed(int32_t field, const char16_t* text) {
        cStringChangeRecord edit;
        edit.gadget = field;
        edit.text = cWString(text);
        GetToolsPanelArea()->SendEvent(kWarpEventFieldEdited, &edit);
        return Narrow(edit.text);
    }

    cPanelKindHooks mHooks;
    cTool mTool0;
    cWarpTool* mTool = nullptr;
};

TEST_F(WarpPanelTest, FieldsShowAndMoveTheCorners) {
    // Nothing drawn: the source is the whole 320 x 256 clip.
    EnsureWarpSource(mTool, &Context());
    ShowWarpCorners(mTool);
    EXPECT_EQ(Corners(), "0.00 0.00 320.00 0.00 320.00 256.00 0.00 256.00");
    EXPECT_TRUE(Selected(kWarpPanelBoth));
    EXPECT_FALSE(Selected(kWarpPanelImageOnly));

    struct cCase {
        const char* name;
        int32_t gadget;
        const char16_t* text; // null: a drag step of `steps`
        int32_t steps;
        const char* corners;
    };
    const cCase cases[] = {
        {"P1.x typed", 10, u"12.5", 0, "12.50 0.00 320.00 0.00 320.00 256.00 0.00 256.00"},
        {"P3.y typed, negative", 35, u"-7.25", 0, "12.50 0.00 320.00 0.00 320.00 -7.25 0.00 256.00"},
        {"P2.y dragged", 27, nullptr, 4, "12.50 0.00 320.00 4.00 320.00 -7.25 0.00 256.00"},
        {"P4.x dragged back", 42, nullptr, -3, "12.50 0.00 320.00 4.00 320.00 -7.25 -3.00 256.00"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.text != nullptr) {
            ASSERT_NO_FATAL_FAILURE(Enter(c.gadget, c.text));
        } else {
            ASSERT_NO_FATAL_FAILURE(Send(kEventValueStep, c.gadget, c.steps));
        }
        EXPECT_EQ(Corners(), c.corners);
    }
    EXPECT_EQ(mTool->params.corners[3].x, -3.0);
    EXPECT_EQ(mTool->params.corners[2].y, -7.25);
    // Typing keeps a signed real.
    EXPECT_EQ(Typed(20, u"-1a2.5x"), "-12.5");

    // Reset: the corners on the source rectangle again.
    Send(kEventReleased, kWarpPanelReset);
    EXPECT_EQ(Corners(), "0.00 0.00 320.00 0.00 320.00 256.00 0.00 256.00");

    Send(kWarpEventDeleted, 0);
    EXPECT_EQ(mTool->params.panel, nullptr);
}

TEST_F(WarpPanelTest, TogglesChooseWhatTheWarpChanges) {
    struct cCase {
        int32_t gadget;
        uint8_t image, selection;
    };
    int32_t left = 60;
    for (const cCase& c : {cCase{kWarpPanelSelectionOnly, 0, 1}, cCase{kWarpPanelImageOnly, 1, 0},
                           cCase{kWarpPanelBoth, 1, 1}}) {
        SCOPED_TRACE(c.gadget);
        EnsureWarpSource(mTool, &Context());
        ASSERT_EQ(mTool->params.sourceValid, 1);
        // New content, one pixel further right each time: the choice makes the next use measure it.
        cRGBABlock* image = GetCurrentImage();
        for (int32_t y = 0; y < image->Height(); ++y) {
            for (int32_t x = 0; x < image->Width(); ++x) {
                image->Row(y)[x] = x >= left && x < 100 && y >= 50 && y < 70 ? cRGBAPixel{0, 0, 255, 255}
                                                                            : cRGBAPixel{0, 0, 0, 0};
            }
        }
        Send(kEventReleased, c.gadget);
        EXPECT_EQ(mTool->params.transformImage, c.image);
        EXPECT_EQ(mTool->params.transformSelection, c.selection);
        EnsureWarpSource(mTool, &Context());
        EXPECT_EQ(mTool->params.sourceX, left) << "the source is measured again";
        ++left;
        for (int32_t toggle : {kWarpPanelImageOnly, kWarpPanelSelectionOnly, kWarpPanelBoth}) {
            EXPECT_EQ(Selected(toggle), toggle == c.gadget) << toggle;
        }
    }
}

// The quality's and the layers' popups open with the current value's row under the pointer; a click some rows
// below (above) it chooses that value, which the field then shows; Escape changes nothing. The layers are listed
// current layer, colour group, selected layers, all layers.
TEST_F(WarpPanelTest, QualityAndLayersComeFromTheirPopups) {
    auto* display = dynamic_cast<nPlatform::cHeadlessDisplay*>(GetDisplayBackend());
    ASSERT_NE(display, nullptr);
    SetUiScale(1);
    display->UseManualClock(100000);
    constexpr int32_t kPointerX = 400;
    constexpr int32_t kPointerY = 400;
    constexpr int32_t kRow = 17;
    constexpr int32_t kDismiss = 1000;
    struct cCase {
        const char* name;
        int32_t gadget;
        int32_t current;
        int32_t rows; // from the current value's row, or kDismiss
        int32_t expected;
        uint32_t label;
    };
    const cCase cases[] = {
        {"finer quality", kWarpPanelQuality, 1, 1, 2, 23648},
        {"nearest pixel", kWarpPanelQuality, 1, -1, 0, 23646},
        {"quality kept", kWarpPanelQuality, 2, kDismiss, 2, 0},
        {"colour group", kWarpPanelScope, 0, 1, 1, 9523657},
        {"third: the selected layers", kWarpPanelScope, 0, 2, 3, 11023666},
        {"last: all layers", kWarpPanelScope, 0, 3, 2, 9523658},
        {"from all layers back to the current one", kWarpPanelScope, 2, -3, 0, 9523656},
        {"layers kept", kWarpPanelScope, 3, kDismiss, 3, 0},
    };
    // The shipped English texts of the values go into the program's table.
    const std::filesystem::path english =
        std::filesystem::path(CORVANA_SOURCE_DIR) / "data" / "data" / "english.corvana.loc";
    cLocalizedTextTable* shipped = ParseLocalizedTextFile(PathOf(english.string()), nullptr, false);
    ASSERT_NE(shipped, nullptr);
    for (const uint32_t id : {23646u, 23647u, 23648u, 9523656u, 9523657u, 9523658u, 11023666u}) {
        const char* text = GetLocalizedTextFromTable(shipped, id);
        ASSERT_NE(text, nullptr) << id;
        SetLocalizedText(nullptr, id, text, 0, MultiByteToWString(text, 1));
    }
    FreeLocalizedTextTable(shipped);
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t& value = c.gadget == kWarpPanelQuality ? mTool->params.AAType : mTool->params.layerScope;
        value = c.current;
        GetToolsPanelArea()->SetGadgetLabel(c.gadget, cWString(u"before"));
        ResetInputQueue();
        display->PushMotion(kPointerX, kPointerY);
        while (PollInput(0) != kPollNothing) {
        }
        if (c.rows != kDismiss) {
            const int32_t y = kPointerY + c.rows * kRow;
            for (int32_t i = 0; i < 2; ++i) {
                display->PushMotion(kPointerX + 30, y);
                display->PushButton(nPlatform::kButtonLeft, true, kPointerX + 30, y);
                display->PushButton(nPlatform::kButtonLeft, false, kPointerX + 30, y);
            }
        }
        display->PushKey(nPlatform::kKeyEscape, true, "\x1b");
        display->PushKey(nPlatform::kKeyEscape, false);
        Send(kEventPressed, c.gadget);
        EXPECT_EQ(value, c.expected);
        const cAIButton* field = cAIRequester::FindGadget(GetToolsPanelArea(), c.gadget);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(Narrow(field->mLabel), c.label != 0 ? Narrow(GetLocalizedText(c.label)) : "before");
        EXPECT_NE(Narrow(field->mLabel), "");
    }
}

} // namespace
