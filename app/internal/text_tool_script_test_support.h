#pragma once
// The drawing setting of the scripts that write with the text tool: the airbrush's setting with the text tool
// registered and the custom brush tool taking its text brushes, as in the program.
#include <gtest/gtest.h>

#include <cstddef>

#include "app/internal/airbrush_script_test_support.h"
#include "document/custom_brush.h"
#include "tools/custom_brush/custom_brush_tool.h"
#include "tools/framework/tool_registry.h"
#include "tools/text/text_tool.h"

class cTextToolScriptTest : public cAirbrushScriptTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cAirbrushScriptTest::SetUp());
        RegisterTextTool();
        RegisterCustomBrushTool();
        SetSelectCustomBrushToolHook([] { return SelectToolKind(kToolKindCustomBrush); });
    }

    // Undoes SetUp; the commands named lose their handlers.
    template <std::size_t N> void TearDownTextTool(const char* const (&commands)[N]) {
        ReleaseCustomBrush();
        SetSelectCustomBrushToolHook(nullptr);
        SetCustomBrushStoreHooks(nullptr);
        RegisterToolFactory(kToolKindCustomBrush, nullptr);
        RegisterToolFactory(kToolKindTextTool, nullptr);
        TearDownDrawing(commands);
    }
};
