// The headless program with the sample plug-ins in its plug-in folder ([Main] "PluginsDir"), running a script: the
// plug-in that declines this host is refused with a notice and cannot be reached by "cv_plugin"; the sample plug-in
// sends every host message that needs no answer from the user once, and the answers it could check are right.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/internal/program_run_test_support.h"
#include "foundation/internal/file_test_support.h"

namespace {

using namespace nProgramRunTest;
namespace fs = std::filesystem;

class SamplePluginProgram : public cProgramRunTest {
protected:
    void InstallPlugins() {
        const std::string folder = mBase + "/plugins";
        fs::create_directories(folder);
        for (const char* name : {"Sample.so", "SampleTooNew.so"})
            fs::copy_file(std::string(CORVANA_TEST_PLUGINS) + "/" + name, folder + "/" + name,
                          fs::copy_options::overwrite_existing);
        ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nPluginsDir=" + folder + "\n"));
    }
};

TEST_F(SamplePluginProgram, TheRefusedPluginIsNamedAndTheSampleAnswersEveryHostMessage) {
    ASSERT_NO_FATAL_FAILURE(InstallPlugins());
    const std::string results = mBase + "/selftest.txt";
    const std::string script = mBase + "/plugins.tlx";
    ASSERT_TRUE(WriteTestFile(script, "cv_plugin SampleTooNew open\n"
                                      "print \"too new:\" result\n"
                                      "cv_plugin \"" +
                                          mBase +
                                          "/plugins/Sample.so\" open\n"
                                          "print \"by path:\" result\n"
                                          "cv_plugin Sample cmd \"selftest " +
                                          results +
                                          "\"\n"
                                          "print \"selftest:\" result\n"
                                          "cv_quit\n"));
    auto run = Start({mProgram, "script=" + script}, Environment());
    EXPECT_EQ(run->WaitForExit(kPatience), 0) << run->Err();
    const std::string err = run->Err();
    EXPECT_NE(err.find("Plug-in refused (it declined to open): "), std::string::npos) << err;
    EXPECT_NE(err.find("SampleTooNew.so"), std::string::npos) << err;
    EXPECT_TRUE(InOrder(err, {"too new: error: file not found", "by path: error: file not found", "selftest: 1"}))
        << err;

    // One line a message: "<message> ok|bad|sent <answer>"; every message once, none answered wrongly.
    std::istringstream lines(ReadTestFile(results));
    std::map<int32_t, int32_t> seen;
    std::vector<std::string> bad;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        int32_t message = 0;
        std::string verdict;
        words >> message >> verdict;
        ++seen[message];
        if (verdict == "bad")
            bad.push_back(line);
    }
    EXPECT_TRUE(bad.empty()) << ::testing::PrintToString(bad);
    for (int32_t message : {131,  132,  133,  138,  139,  140,  141,  142,  143,  144,  146,  228,  229,  230, 231,
                            232,  233,  234,  328,  329,  428,  429,  628,  629,  728,  729,  730,  733,  734, 735,
                            738,  739,  740,  741,  742,  778,  779,  828,  838,  839,  928,  929,  948,  958, 968,
                            1129, 1228, 1230, 1328, 1428, 1529, 1628, 1638, 1648, 1658, 1668, 1678, 1688, 1708})
        EXPECT_EQ(seen[message], 1) << message;
}

} // namespace
