#pragma once
// Test support for the brushes' option panels in the tools panel: a real clip bound to the main paint context, the
// main window on a headless display and the registry reaching the tools panel as the application wires it. The test
// registers its brushes and makes one current; the fixture drops their factories at the end. For tests only.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "foundation/wide_string.h"
#include "gui/input_state.h"
#include "foundation/internal/text_test_support.h"
#include "gui/messages.h"
#include "gui/requester.h"
#include "gui/toolkit_seams.h"
#include "platform/display_headless.h"
#include "shell/internal/shell_test_support.h"
#include "shell/main_window.h"
#include "tools/framework/internal/paint_context_test_support.h"
#include "tools/framework/tool_registry.h"
#include "tools/panel/tools_panel.h"

// The registry reaches the tools panel as the application wires it: every panel hook goes to the panel's own
// functions. There is always a current shape.
class cPanelKindHooks : public nToolKindHooks::cKindHooks {
public:
    bool HasCurrentShape() override { return true; }
    bool ToolsPanelExists() override { return ::ToolsPanelExists(); }
    bool IsToolsPanelOpen() override { return ::IsToolsPanelOpen(); }
    void RemoveToolsPanelGadgets() override { ::RemoveToolsPanelGadgets(); }
    void SetToolsPanelModeLabel() override { ::RefreshToolsPanelModeLabel(); }
    int32_t GetToolsPanelTabs() override { return ::GetToolsPanelTabs(); }
    void ShowToolPanel() override { ::ShowToolPanel(); }
    void RefreshToolButtons() override { ::RefreshToolButtonsForCurrent(); }
};

class cBrushPanelFixture : public cPaintContextTest {
protected:
    static constexpr uint32_t kEventReleased = 201;
    static constexpr uint32_t kEventValueStep = 212;

    // The main window on a headless display, 1000 x 700, and the hooks installed; the kinds' factories are dropped
    // again at the end. Called from SetUp.
    void OpenMainWindow(nToolKindHooks::cKindHooks* hooks, std::initializer_list<int32_t> kinds) {
        ASSERT_NO_FATAL_FAILURE(cPaintContextTest::SetUp());
        ResetToolkitSeams();
        ResetInputState();
        SetDisplayBackend(std::make_unique<nPlatform::cHeadlessDisplay>(nPlatform::cHeadlessOptions{}));
        mRecord = CreateMainWindow();
        ASSERT_NE(mRecord, nullptr);
        SetMainClientSize(mRecord, 1000, 700);
        mRecord->width = 1000;
        mRecord->height = 700;
        nToolKindHooks::InstallHooks(hooks);
        mKinds = kinds;
    }

    void TearDown() override {
        DeleteToolsPanel();
        FreeToolKindTools();
        DestroyToolKinds();
        for (const int32_t kind : mKinds) {
            RegisterToolFactory(kind, nullptr);
        }
        nToolKindHooks::InstallHooks(nullptr);
        while (GetRequesterRegistry().Count() > 0) {
            delete static_cast<cAIRequester*>(GetRequesterRegistry().Last());
        }
        ResetToolkitSeams();
        ResetInputState();
        DestroyMainWindow(mRecord);
        SetDisplayBackend(nullptr);
        Context().tool = &mTool;
        cPaintContextTest::TearDown();
    }

    // A field's text and a switch's state in the tools panel's area.
    std::string Field(int32_t id) { return Narrow(cAIRequester::GetGadgetText(GetToolsPanelArea(), id)); }
    bool Selected(int32_t id) { return GetToolsPanelArea()->IsGadgetSelected(id); }

    // The event as the toolkit sends it for the gadget of the tools panel's area, and a field entered with the text.
    void Send(uint32_t code, int32_t gadget, int32_t value = 0) {
        cAIPointerEvent event;
        event.gadget = gadget;
        event.value = value;
        ASSERT_NE(GetToolsPanelArea(), nullptr);
        GetToolsPanelArea()->SendEvent(code, &event);
    }
    void Enter(int32_t field, const char16_t* text) {
        ASSERT_NE(GetToolsPanelArea(), nullptr);
        cAIRequester::SetStringGadgetText(GetToolsPanelArea(), field, cWString(text));
        Send(kEventReleased, field);
    }

    cDisplayRecord* mRecord = nullptr;
    std::vector<int32_t> mKinds;
};
