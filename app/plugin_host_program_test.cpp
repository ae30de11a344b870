// The program loads the plug-ins of its configuration set's "plugins" folder at start, tells them when a clip is made
// current, and closes them at its end; a library that declines to open is refused with a notice.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/internal/program_run_test_support.h"
#include "foundation/internal/file_test_support.h"

namespace {

using namespace nProgramRunTest;
namespace fs = std::filesystem;

class PluginHostProgram : public cProgramRunTest {};

TEST_F(PluginHostProgram, SetPluginsAreOpenedAtStartAndClosedAtTheEnd) {
    const std::string plugins = mConfigHome + "/crv studio 11/default/plugins";
    fs::create_directories(plugins + "/fx");
    fs::copy_file(std::string(CORVANA_TEST_PLUGINS) + "/corvana_test_plugin_plain.so", plugins + "/fx/plain.so");
    fs::copy_file(std::string(CORVANA_TEST_PLUGINS) + "/corvana_test_plugin_refuse.so", plugins + "/refuse.so");
    const std::string log = mBase + "/plugins.log";
    const std::string script = mBase + "/quit.tlx";
    // A new project makes its first clip current.
    ASSERT_TRUE(WriteTestFile(script, "cv_projectnew \"" + mBase + "/made.crvp\" 64 48 1 24 none 0\ncv_quit\n"));
    std::vector<std::string> environment = Environment();
    environment.push_back("CORVANA_TEST_PLUGIN_LOG=" + log);

    auto run = Start({mProgram, "script=" + script}, environment);
    EXPECT_EQ(run->WaitForExit(kPatience), 0) << run->Err();
    const std::string calls = ReadTestFile(log);
    EXPECT_TRUE(
        InOrder(calls, {"plain.so open host=1 version=9 depth=1", "plain.so msg 300 depth=1", "plain.so close"}))
        << calls;
    // The record carries the program's full version text; the refusing library was opened once and never closed.
    EXPECT_NE(calls.find("refuse.so open"), std::string::npos) << calls;
    EXPECT_EQ(calls.find("refuse.so close"), std::string::npos) << calls;
    EXPECT_NE(run->Err().find(plugins + "/refuse.so"), std::string::npos) << run->Err();
}

// The program's plug-in folder ([Main] "PluginsDir") with its loader and saver modules: the start names the refused
// plug-in once, and the modules, which are no PI_ plug-ins, are not refused (the plug-in scan never opens them).
TEST_F(PluginHostProgram, ARefusalIsNamedOnceAndTheModuleFoldersAreLeftToTheirOwnScan) {
    const std::string plugins = mBase + "/plugins";
    fs::create_directories(plugins + "/loader");
    fs::create_directories(plugins + "/saver");
    fs::copy_file(std::string(CORVANA_TEST_MODULES) + "/corvana_test_module_loader.so", plugins + "/loader/tmov.so");
    fs::copy_file(std::string(CORVANA_TEST_MODULES) + "/corvana_test_module_saver.so", plugins + "/saver/tmov.so");
    fs::copy_file(std::string(CORVANA_TEST_PLUGINS) + "/corvana_test_plugin_refuse.so", plugins + "/refuse.so");
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nPluginsDir=" + plugins + "\n"));
    const std::string script = mBase + "/quit.tlx";
    ASSERT_TRUE(WriteTestFile(script, "cv_quit\n"));

    auto run = Start({mProgram, "script=" + script}, Environment());
    EXPECT_EQ(run->WaitForExit(kPatience), 0) << run->Err();
    const std::string err = run->Err();
    size_t refusals = 0;
    for (size_t at = err.find("Plug-in refused"); at != std::string::npos; at = err.find("Plug-in refused", at + 1))
        ++refusals;
    EXPECT_EQ(refusals, 1u) << err;
    EXPECT_NE(err.find("Plug-in refused (it declined to open): " + plugins + "/refuse.so"), std::string::npos) << err;
}

} // namespace
