#pragma once
// Test support for the requesters' screen output: the main window on a headless display, scheme colours that tell
// the frame bands and the desktop apart, and plain requesters of one colour placed on the screen. For tests only.
#include <gtest/gtest.h>

#include <cstdint>

#include "gui/color_scheme.h"
#include "gui/event_dispatch.h"
#include "gui/input_state.h"
#include "gui/interface_scale.h"
#include "gui/requester.h"
#include "gui/screen_clipping.h"
#include "gui/toolkit_seams.h"
#include "shell/internal/shell_test_support.h"
#include "shell/screen_output.h"

class cRequesterScreenTest : public cHeadlessWindowTest {
protected:
    static constexpr uint32_t kDesktop = 0xff102030;
    static constexpr uint32_t kOutlineOut = 0xff700000;
    static constexpr uint32_t kOutlineInLight = 0xff008000;
    static constexpr uint32_t kOutlineInDark = 0xff000090;
    static constexpr uint32_t kBackground = 0xff404040;

    void SetUp() override {
        mSavedScheme = GetColorScheme();
        mSavedScale = GetUiScale();
        GetColorScheme().SetColor(1, kDesktop);
        GetColorScheme().SetColor(7, kOutlineOut);
        GetColorScheme().SetColor(8, kOutlineInLight);
        GetColorScheme().SetColor(9, kOutlineInDark);
        GetColorScheme().SetColor(10, kBackground);
        ResetToolkitSeams();
        ResetInputState();
        ASSERT_TRUE(OpenHeadlessWindow());
        ASSERT_EQ(DisplayResized(mRecord), 1);
    }
    void TearDown() override {
        while (IsScreenLocked())
            UnlockScreen();
        while (GetRequesterRegistry().Count() > 0)
            delete static_cast<cAIRequester*>(GetRequesterRegistry().Last());
        ResetToolkitSeams();
        ResetInputState();
        CloseHeadlessWindow();
        GetColorScheme() = mSavedScheme;
        SetUiScale(mSavedScale);
    }

    static int64_t Accept(cAIRequester*, uint32_t, void*) { return 1; }

    // An open, shown, frameless requester of one colour at (x, y) in the window list, copied to the screen.
    static cAIRequester* Window(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t color,
                                int32_t level = 0) {
        auto* requester = new cAIRequester();
        requester->mX = x;
        requester->mY = y;
        requester->mWidth = width;
        requester->mHeight = height;
        requester->mInnerWidth = width;
        requester->mInnerHeight = height;
        requester->mLevel = level;
        requester->mFlags |= cAIRequester::kFrameless;
        requester->mBackgroundColor = color;
        requester->mEventCallback = Accept;
        requester->mFlushHandler = DefaultFlushRect;
        requester->Open();
        cAIRequester::InsertByLevel(requester);
        requester->FlushRect(0, 0, width, height);
        return requester;
    }

    // The release of the left button over a gadget of a window, through the toolkit's input dispatch.
    static void ReleaseGadget(cAIRequester* window, int32_t id) {
        cAIButton* gadget = cAIRequester::FindGadget(window, id);
        ASSERT_NE(gadget, nullptr) << id;
        cAIRequester::DispatchInput(window, gadget, kAIInputLeftRelease);
    }
    // A press of the left button at (x, y) of a gadget of a window, the pointer put there first.
    static void PressGadgetAt(cAIRequester* window, int32_t id, int32_t x, int32_t y) {
        int32_t screenX = 0;
        int32_t screenY = 0;
        ASSERT_EQ(window->GadgetToScreen(id, x, y, &screenX, &screenY), 1);
        cInputState& state = GetInputState();
        state.windowX = screenX;
        state.windowY = screenY;
        state.windowXFixed = screenX * 65536;
        state.windowYFixed = screenY * 65536;
        cAIButton* gadget = cAIRequester::FindGadget(window, id);
        ASSERT_NE(gadget, nullptr) << id;
        cAIRequester::DispatchInput(window, gadget, kAIInputLeftPress);
    }

    // 0xRRGGBB shown at a client point.
    uint32_t Screen(int32_t x, int32_t y) const { return mDisplay->GetScreenValue(x, y); }
    static uint32_t Rgb(uint32_t argb) { return argb & 0xffffff; }

    cColorScheme mSavedScheme;
    int32_t mSavedScale = 1;
};
