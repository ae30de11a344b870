// The stencil switch tells the tool around its change, refreshes the stencil button, redraws the clip and is what the
// document asks when it shows the stencil.
#include "tools/framework/stencil_switch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/neighbours.h"
#include "tools/framework/document_hooks.h"
#include "tools/framework/internal/paint_context_test_support.h"

namespace {

class StencilSwitch : public cPaintContextTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cPaintContextTest::SetUp());
        ResetPaintStencil();
        InstallDocumentToolHooks();
    }
    void TearDown() override {
        RemoveDocumentToolHooks();
        ResetPaintStencil();
        cPaintContextTest::TearDown();
    }

    // The log without the views' redraws, and whether the whole clip was redrawn.
    static std::vector<std::string> Notices() {
        std::vector<std::string> notices;
        for (const std::string& line : CallLog()) {
            if (line.rfind("view ", 0) != 0)
                notices.push_back(line);
        }
        return notices;
    }
    static bool ClipRedrawn() {
        for (const std::string& line : CallLog()) {
            if (line.rfind("view 0 0 320 256", 0) == 0)
                return true;
        }
        return false;
    }
};

TEST_F(StencilSwitch, ToggleInvertsTheSwitchBetweenTheNoticesAndRedrawsTheClip) {
    EXPECT_FALSE(IsPaintStencilOn());
    EXPECT_FALSE(nTools::Hooks().IsStencilDisplayOn());
    for (bool expected : {true, false, true}) {
        SCOPED_TRACE(expected);
        CallLog().clear();
        EXPECT_EQ(TogglePaintStencil(), expected);
        EXPECT_EQ(IsPaintStencilOn(), expected);
        EXPECT_EQ(nTools::Hooks().IsStencilDisplayOn(), expected);
        EXPECT_EQ(Notices(), (std::vector<std::string>{"tool 65547", "stencil button", "tool 11"}));
        EXPECT_TRUE(ClipRedrawn());
    }
}

} // namespace
