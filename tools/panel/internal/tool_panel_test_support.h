#pragma once
// Test support for the options panels of the tools: a real clip bound to the main paint context, the main window on a
// headless display with scripted input, one tool kind registered and made current, and its panel opened in the tools
// panel with the given event handler and the main paint context as user data. The test lays out the gadgets the
// handler answers. For tests only.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/wide_string.h"
#include "gui/button.h"
#include "gui/input_state.h"
#include "gui/interface_scale.h"
#include "gui/layout_rect.h"
#include "gui/requester.h"
#include "gui/string_gadget.h"
#include "gui/toolkit_seams.h"
#include "platform/display.h"
#include "platform/display_headless.h"
#include "shell/input_queue.h"
#include "shell/main_window.h"
#include "shell/screen_output.h"
#include "tools/framework/internal/paint_context_test_support.h"
#include "tools/framework/tool_registry.h"
#include "tools/panel/tools_panel.h"

class cToolPanelTest : public cPaintContextTest {
protected:
    static constexpr uint32_t kPressed = 200;
    static constexpr uint32_t kReleased = 201;
    static constexpr uint32_t kStepped = 212;
    // Where the pointer rests when a popup opens, and the popup's row height at scale 1.
    static constexpr int32_t kPointerX = 400;
    static constexpr int32_t kPointerY = 400;
    static constexpr int32_t kRow = 17;

    // Registers the factory for the kind, makes the kind current and opens its panel with the handler. Called from
    // SetUp after cPaintContextTest::SetUp.
    void OpenPanel(int32_t kind, tToolFactory factory, tAIEventCallback handler) {
        ResetToolkitSeams();
        ResetInputState();
        auto display = std::make_unique<nPlatform::cHeadlessDisplay>(nPlatform::cHeadlessOptions{});
        mDisplay = display.get();
        SetDisplayBackend(std::move(display));
        mRecord = CreateMainWindow();
        ASSERT_NE(mRecord, nullptr);
        SetMainClientSize(mRecord, 1200, 900);
        mRecord->width = 1200;
        mRecord->height = 900;
        ASSERT_EQ(DisplayResized(mRecord), 1);
        SetUiScale(1);
        ResetInputQueue();
        mDisplay->UseManualClock(100000);
        mKind = kind;
        RegisterToolFactory(kind, factory);
        ActivateToolKind(kind, kActivateForced);
        ASSERT_NE(GetCurrentTool(), nullptr);
        ASSERT_EQ(Context().tool, GetCurrentTool());
        mPanel = OpenBrushPanel(300, handler, &Context());
        ASSERT_NE(mPanel, nullptr);
    }

    void TearDown() override {
        DeleteToolsPanel();
        FreeToolKindTools();
        DestroyToolKinds();
        RegisterToolFactory(mKind, nullptr);
        while (GetRequesterRegistry().Count() > 0) {
            delete static_cast<cAIRequester*>(GetRequesterRegistry().Last());
        }
        ResetToolkitSeams();
        ResetInputState();
        ResetInputQueue();
        DestroyMainWindow(mRecord);
        SetDisplayBackend(nullptr);
        Context().tool = &mTool;
        cPaintContextTest::TearDown();
    }

    static cIntRect Row(int32_t row, int32_t x, int32_t width) { return cIntRect{false, x, 2 + row * 19, width, 17}; }

    std::string Field(int32_t id) const {
        return std::string(cNarrowText(cAIRequester::GetGadgetText(mPanel, id)).View());
    }
    std::string Label(int32_t id) const {
        const cAIButton* gadget = cAIRequester::FindGadget(mPanel, id);
        return gadget != nullptr ? std::string(cNarrowText(gadget->mLabel).View()) : "<none>";
    }
    int64_t Send(uint32_t code, int32_t gadget, int32_t value = 0) {
        cAIPointerEvent event;
        event.gadget = gadget;
        event.value = value;
        return mPanel->SendEvent(code, &event);
    }
    int64_t Enter(int32_t field, const char* text) {
        cAIRequester::SetStringGadgetText(mPanel, field, MultiByteToWString(text, 1));
        return Send(kReleased, field);
    }
    // The text as the handler leaves it after an edit of the field.
    std::string Typed(int32_t field, const char* text) {
        cStringChangeRecord edit;
        edit.gadget = field;
        edit.text = MultiByteToWString(text, 1);
        EXPECT_EQ(mPanel->SendEvent(106, &edit), 1);
        return std::string(cNarrowText(edit.text).View());
    }
    // Presses the gadget while the script waits in the input queue: the popup that opens with its marked row under
    // the pointer gets a click `rows` rows below that row (after the move that arms the click), or Escape when rows
    // is kDismiss.
    static constexpr int32_t kDismiss = 1000;
    int64_t PressWithPopupChoice(int32_t gadget, int32_t rows) {
        ResetInputQueue();
        mDisplay->PushMotion(kPointerX, kPointerY);
        while (PollInput(0) != kPollNothing) {
        }
        if (rows != kDismiss) {
            const int32_t y = kPointerY + rows * kRow;
            for (int32_t i = 0; i < 2; ++i) {
                mDisplay->PushMotion(kPointerX + 30, y);
                mDisplay->PushButton(nPlatform::kButtonLeft, true, kPointerX + 30, y);
                mDisplay->PushButton(nPlatform::kButtonLeft, false, kPointerX + 30, y);
            }
        }
        mDisplay->PushKey(nPlatform::kKeyEscape, true, "\x1b");
        mDisplay->PushKey(nPlatform::kKeyEscape, false);
        return Send(kPressed, gadget);
    }

    nPlatform::cHeadlessDisplay* mDisplay = nullptr;
    cDisplayRecord* mRecord = nullptr;
    cAIRequester* mPanel = nullptr;
    int32_t mKind = -1;
};
