// The offset tool's and the zoom tool's panels in the tools panel: the offset tool's three target switches act as one
// choice and the camera switch flips, each release setting the tool's targets; the zoom tool's panel shows its one
// line of help; closing a panel lets go of it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "config/localisation.h"
#include "tools/brushes/internal/brush_panel_test_support.h"
#include "tools/crop/zoom_tool.h"
#include "tools/offset/offset_tool.h"

namespace {

constexpr uint32_t kOffsetPanelDeleted = 101;

class OffsetPanelTest : public cBrushPanelFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenMainWindow(&mHooks, {kToolKindPanning, kToolKindZoom}));
        RegisterOffsetTool();
        RegisterZoomTool();
    }

    std::string Switches() {
        std::string shown;
        for (int32_t id : {kOffsetPanelImage, kOffsetPanelSelection, kOffsetPanelImageAndSelection, kOffsetPanelCamera})
            shown += Selected(id) ? '1' : '0';
        return shown;
    }

    cPanelKindHooks mHooks;
};

TEST_F(OffsetPanelTest, TheSwitchesChooseWhatTheMoveCarries) {
    ActivateToolKind(kToolKindPanning, kActivateForced);
    cOffsetTool* tool = AsOffsetTool(GetCurrentTool());
    ASSERT_NE(tool, nullptr);
    ShowToolPanel();
    ASSERT_NE(GetToolsPanelArea(), nullptr);
    ASSERT_EQ(tool->panel, GetToolsPanelArea());
    // A new tool moves the selected pixels with their selection.
    EXPECT_EQ(Switches(), "0010");
    struct cCase {
        int32_t gadget;
        int32_t image, selection, camera;
        const char* switches;
    };
    const cCase cases[] = {
        {kOffsetPanelImage, 1, 0, 0, "1000"},
        {kOffsetPanelSelection, 0, 1, 0, "0100"},
        {kOffsetPanelCamera, 0, 1, 1, "0101"},
        {kOffsetPanelImageAndSelection, 1, 1, 1, "0011"},
        {kOffsetPanelCamera, 1, 1, 0, "0010"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.switches);
        Send(kEventReleased, c.gadget);
        EXPECT_EQ(tool->image, c.image);
        EXPECT_EQ(tool->selection, c.selection);
        EXPECT_EQ(tool->camera, c.camera);
        EXPECT_EQ(Switches(), c.switches);
    }
    Send(kOffsetPanelDeleted, 0);
    EXPECT_EQ(tool->panel, nullptr);
}

TEST_F(OffsetPanelTest, TheZoomToolShowsOneLineOfHelpAndKeepsNoSettings) {
    ActivateToolKind(kToolKindZoom, kActivateForced);
    cZoomTool* tool = AsZoomTool(GetCurrentTool());
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(Narrow(GetToolDisplayName(tool)), Narrow(GetLocalizedText(24700)));
    ShowToolPanel();
    ASSERT_EQ(tool->panel, GetToolsPanelArea());
    EXPECT_EQ(Field(kZoomPanelHelp), Narrow(GetLocalizedText(24710)));
    EXPECT_EQ(tool->SavePreset(tool, nullptr, cWString(u"Zoom")), 1);
    EXPECT_EQ(tool->LoadPreset(tool, nullptr, cWString(u"Zoom")), 1);
    Send(kOffsetPanelDeleted, 0);
    EXPECT_EQ(tool->panel, nullptr);
}

} // namespace
