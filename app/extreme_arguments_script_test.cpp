// Extreme numbers given to the commands that size a page, draw round shapes and lean the text, in Tolvex scripts handed
// to the headless first instance: each command ends in moments, a page the program cannot hold is refused and the
// page stays, and the text's lean is held.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/internal/text_tool_script_test_support.h"
#include "document/multi_project.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "platform/instance_link.h"

namespace {

constexpr const char* kExtremeScriptCommands[] = {"cv_resizepage", "cv_getwidth",   "cv_getheight",
                                                  "cv_vfsetfont",  "cv_vfsize",     "cv_vfitalic",
                                                  "cv_texttool",   "cv_circle",     "cv_ellipsefill"};

std::vector<std::string> gExtremePrinted;

// The drawing setting with the text tool, whose letters stamped along an outline are the costliest drawing.
class ExtremeArgumentsScriptTest : public cTextToolScriptTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cTextToolScriptTest::SetUp());
        nBase::nUserInteraction::SetWarningHook(
            [](const cWString& message, const cWString&) { gExtremePrinted.push_back(Narrow(message)); });
    }
    void TearDown() override {
        nBase::nUserInteraction::SetWarningHook(nullptr);
        TearDownTextTool(kExtremeScriptCommands);
    }

    // Runs the commands as one script that prints each command's answer; the answers, and the seconds the run took.
    std::vector<std::string> Run(const std::vector<std::string>& commands, double& seconds) {
        std::string text;
        for (const std::string& command : commands)
            text += command + "\nprint \"=\" result\n";
        const std::string script = mBase + "/extremes.tlx";
        EXPECT_TRUE(WriteTestFile(script, text));
        gExtremePrinted.clear();
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(HandOverScript(script), nPlatform::kAnswerData);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::vector<std::string> answers;
        for (const std::string& printed : gExtremePrinted)
            answers.push_back(printed.substr(printed.find("= ") + 2));
        return answers;
    }

    // Each extreme number as the command's only argument, as all of eight, and in each of eight places among ones,
    // as the dispatch fuzz target gives them; every case within a generous bound.
    void ExpectEachCaseEndsFast(const std::string& before, const std::string& name) {
        const char* const extremes[] = {"nan",    "inf", "-inf",       "1e308",       "-1e308",
                                        "1e-300", "0",   "2147483648", "-2147483648", "9007199254740993"};
        for (const char* value : extremes) {
            std::vector<std::string> cases = {name + " " + value};
            std::string all = name;
            for (int32_t place = 0; place < 8; ++place)
                all += std::string(" ") + value;
            cases.push_back(all);
            for (int32_t place = 0; place < 8; ++place) {
                std::string text = name;
                for (int32_t other = 0; other < 8; ++other)
                    text += other == place ? std::string(" ") + value : std::string(" 1");
                cases.push_back(text);
            }
            for (const std::string& command : cases) {
                double seconds = 0.0;
                Run({before, command}, seconds);
                EXPECT_LT(seconds, 2.0) << command;
            }
        }
    }
};

TEST_F(ExtremeArgumentsScriptTest, APageTheProgramCannotHoldIsRefusedAndThePageStays) {
    double seconds = 0.0;
    const std::vector<std::string> answers = Run({"cv_resizepage 32000 32000 0", "cv_resizepage 65535 65535 1",
                                                  "cv_resizepage 40000 10 2", "cv_getwidth", "cv_getheight"},
                                                 seconds);
    EXPECT_EQ(answers, (std::vector<std::string>{"ERROR -1", "ERROR -1", "ERROR -1", "320", "200"}));
    EXPECT_LT(seconds, 2.0);
    ASSERT_NE(GetCurrentProject(), nullptr);
    EXPECT_EQ(GetCurrentProject()->mWidth, 320);
    ExpectEachCaseEndsFast("cv_getwidth", "cv_resizepage");
}

TEST_F(ExtremeArgumentsScriptTest, TheTextsLeanIsHeld) {
    double seconds = 0.0;
    const std::vector<std::string> answers =
        Run({"cv_vfsetfont DejaVu Sans", "cv_vfitalic 2147483647", "cv_vfitalic 0", "cv_texttool italic -2147483648", "cv_texttool italic 0",
             "cv_vfsize 100", "cv_vfitalic 9007199254740993", "cv_circle 100 100 100 0"},
            seconds);
    ASSERT_EQ(answers.size(), 8u);
    EXPECT_EQ(answers[2], "1000.000000");
    EXPECT_EQ(answers[4], "italic -1000.000000 ");
    EXPECT_LT(seconds, 2.0);
}

TEST_F(ExtremeArgumentsScriptTest, RoundShapesEndFastWithAnyNumbers) {
    // The text tool stamps letters along an outline: the costliest tool to draw one with.
    ExpectEachCaseEndsFast("cv_vfsetfont DejaVu Sans", "cv_circle");
    ExpectEachCaseEndsFast("cv_vfsetfont DejaVu Sans", "cv_ellipsefill");
}

} // namespace
