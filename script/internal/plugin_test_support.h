#pragma once
// Test support for the plug-in host: an installation with its plug-in folder and a configuration set in a temporary
// folder, a current clip of 400 x 200, the test plug-ins (built as modules beside the tests) copied in under chosen
// names, and the log the test plug-ins write their calls into.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "config/config_manager.h"
#include "document/internal/clip_test_support.h"
#include "foundation/file_path.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "image/rgba_block.h"
#include "script/plugin_host.h"

class cPluginHostTest : public cClipTest {
protected:
    void SetUp() override {
        OpenDocument(400, 200, u"plug-in clip");
        ASSERT_FALSE(mFolder.Path().empty());
        mInstall = mFolder / "install";
        ASSERT_TRUE(WriteTestFile(mInstall + "/Default Config/config.ini", "[Main]\n"));
        std::filesystem::create_directories(mFolder / "root");
        cConfigManager::Get()->Initialise(PathOf(mInstall), Wide(mFolder / "root"));
        mPlugins = mInstall + "/plugins";
        std::filesystem::create_directories(mPlugins);
        cConfigManager::Get()->SetPluginsFolder(PathOf(mPlugins));
        mSetPlugins = Narrow(cConfigManager::Get()->GetSetFolder().GetText()) + "/plugins";
        mLog = mFolder / "calls.log";
        setenv("CORVANA_TEST_PLUGIN_LOG", mLog.c_str(), 1);
    }
    void TearDown() override {
        UnloadAllPlugins();
        unsetenv("CORVANA_TEST_PLUGIN_LOG");
        cConfigManager::Destroy();
        cClipTest::TearDown();
    }

    // Copies the test plug-in of that kind ("plain", "refuse" ...) to the path, making its folders.
    static void PutPlugin(const std::string& kind, const std::string& path) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::filesystem::copy_file(std::string(CORVANA_TEST_PLUGINS) + "/corvana_test_plugin_" + kind + ".so", path,
                                   std::filesystem::copy_options::overwrite_existing);
    }

    // The lines the plug-ins logged so far; the log is emptied.
    std::vector<std::string> TakeLog() {
        std::vector<std::string> lines;
        std::ifstream in(mLog);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        in.close();
        std::filesystem::remove(mLog);
        return lines;
    }

    static std::vector<std::string> Texts(const cWStringList& list) {
        std::vector<std::string> texts;
        for (int32_t i = 0; i < list.Count(); ++i)
            texts.push_back(Narrow(list[i]));
        return texts;
    }

    cTempFolder mFolder;
    std::string mInstall;
    std::string mPlugins;
    std::string mSetPlugins;
    std::string mLog;
};

// A pointer as the 64-bit word a plug-in's argument block carries.
inline uint64_t P(const void* pointer) {
    return uint64_t(reinterpret_cast<uintptr_t>(pointer));
}

inline uint32_t Argb(const cRGBAPixel& pixel) {
    return uint32_t(pixel.a) << 24 | uint32_t(pixel.r) << 16 | uint32_t(pixel.g) << 8 | pixel.b;
}
