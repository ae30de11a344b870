#pragma once
// Test support for the colour sub-panels: the headless screen, a configuration set under a private folder, and pens
// that announce every change the way the application's do, so that the colour panel refreshes the shown sub-panel.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "config/config_manager.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "gui/internal/screen_test_support.h"
#include "gui/requester.h"
#include "panels/colour/color_panel.h"
#include "panels/colour/color_sub_panel.h"
#include "panels/colour/current_color.h"
#include "panels/colour/internal/pixel_test_support.h"

class cAnnouncingPens : public nCurrentColor::cPenColorHooks {
public:
    void SetAPenColor(cRGBAPixel color) override {
        cPenColorHooks::SetAPenColor(color);
        ++announcements;
        OnPenColorChanged();
    }
    void SetBPenColor(cRGBAPixel color) override {
        cPenColorHooks::SetBPenColor(color);
        ++announcements;
        OnPenColorChanged();
    }
    int32_t announcements = 0;
};

// The colour panel open in one mode with one registered sub-panel; the A pen orange, the B pen nearly black.
class cColorSubPanelTest : public cRequesterScreenTest {
protected:
    void OpenIn(int32_t mode, cColorSubPanel* subPanel) {
        cRequesterScreenTest::SetUp();
        SetMainClientSize(mRecord, 1000, 700);
        mRecord->width = 1000;
        mRecord->height = 700;
        ASSERT_TRUE(WriteTestFile(mBase + "/install/Default Config/config.ini", "[Main]\nOrigin=template\n"));
        std::filesystem::create_directories(mBase + "/root");
        cConfigManager::Get()->Initialise(PathOf(mBase + "/install"), Wide(mBase + "/root"));
        ResetCurrentColor();
        ResetColorPickerPanel();
        UnregisterAllColorSubPanels();
        RegisterColorSubPanel(mode, subPanel);
        nCurrentColor::InstallHooks(&mPens);
        *mPens.PenColorAddress(0) = Color(255, 128, 0);
        *mPens.PenColorAddress(1) = Color(0, 0, 7);
        OpenColorPickerPanel(mode);
        ASSERT_NE(Area(), nullptr);
        mPens.announcements = 0;
    }
    void TearDown() override {
        ResetColorPickerPanel();
        UnregisterAllColorSubPanels();
        nCurrentColor::InstallHooks(nullptr);
        ResetCurrentColor();
        cConfigManager::Destroy();
        cRequesterScreenTest::TearDown();
    }

    static cAIRequester* Area() { return GetColorPickerContentArea(); }
    cRGBAPixel APen() { return *mPens.PenColorAddress(0); }
    cRGBAPixel BPen() { return *mPens.PenColorAddress(1); }
    static cPenColorHSL HSL() { return *GetPenColorHSL(); }

    cAnnouncingPens mPens;
    cTempFolder mFolder;
    const std::string mBase = mFolder.Path();
    cScopedEnv mConfigHome{"XDG_CONFIG_HOME", mBase + "/xdg"};
};
