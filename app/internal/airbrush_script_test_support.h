#pragma once
// The headless main window with the tool framework installed, the airbrush registered and current, and the script
// commands installed as the program installs them: the setting of the scripts that draw. Each test names the
// commands it uses so that tear-down takes their handlers away again.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstddef>

#include "app/application_run.h"
#include "app/internal/headless_script_test_support.h"
#include "app/tool_framework_link.h"
#include "image/compositing.h"
#include "script/command_table.h"
#include "shell/main_window.h"
#include "tools/brushes/airbrush.h"
#include "tools/framework/dirty_regions.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_registry.h"
#include "tools/shapes/shape.h"

class cAirbrushScriptTest : public cHeadlessScriptTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cHeadlessScriptTest::SetUp());
        InstallToolFramework();
        SetAddMainDirtyRectHook([](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
            MainDirtyRegionAdd(&GetMainPaintContext(), x0, y0, x1, y1);
        });
        RegisterAirbrushTool();
        ActivateToolKind(kToolKindAirbrush, kActivateForced);
        ASSERT_EQ(GetToolKindNumber(GetCurrentTool()), kToolKindAirbrush);
        InstallScriptCommands();
    }

    // Undoes SetUp; the commands named lose their handlers.
    template <std::size_t N> void TearDownDrawing(const char* const (&commands)[N]) {
        SetMainWindowSeams({});
        for (const char* name : commands) {
            SetCommandHandler(name, nullptr);
        }
        FreeToolKindTools();
        DestroyToolKinds();
        RegisterToolFactory(kToolKindAirbrush, nullptr);
        SetAddMainDirtyRectHook(nullptr);
        CommitMainDirtyRegion(&GetMainPaintContext());
        GetMainPaintContext() = cPaintContext{};
        SetCurrentShapeRecord(nullptr);
        RemoveToolFramework();
        cHeadlessScriptTest::TearDown();
    }
};
