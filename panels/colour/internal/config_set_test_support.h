#pragma once
// Test support for the colour panel's settings: a panel fixture given a current configuration set in a private folder
// (its own XDG configuration home), made before each test and destroyed after the panel's tear-down, and a reload
// that saves the set and reads its file again, as the next run would.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"

template <class tPanelTest> class cWithConfigSet : public tPanelTest {
protected:
    void SetUp() override {
        tPanelTest::SetUp();
        WriteTestFile(mBase + "/install/Default Config/config.ini", "[Main]\n");
        std::filesystem::create_directories(mBase + "/root");
        Start();
    }
    void TearDown() override {
        tPanelTest::TearDown();
        cConfigManager::Destroy();
    }
    void Start() {
        cConfigManager* manager = cConfigManager::Get();
        manager->Initialise(PathOf(mBase + "/install"), Wide(mBase + "/root"));
        ASSERT_NE(manager->ConfigFile(), nullptr);
    }
    void Reload() {
        ASSERT_TRUE(SaveConfiguration());
        cConfigManager::Destroy();
        Start();
    }

    cTempFolder mFolder;
    const std::string mBase = mFolder.Path();
    cScopedEnv mConfigHome{"XDG_CONFIG_HOME", mBase + "/xdg"};
};
