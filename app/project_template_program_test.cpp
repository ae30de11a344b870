// The headless program started with the start-up mode "from a template": the first project takes the template's
// camera and is set up from the rest of it (its layers in place of the new clip's own, the current one among them),
// and the current template name of [Config] is read at start and written back at exit unchanged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/internal/program_run_test_support.h"
#include "foundation/config_file.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"

namespace {

using namespace nProgramRunTest;

class ProjectTemplateProgram : public cHandOverProgramTest {};

TEST_F(ProjectTemplateProgram, TheStartUpTemplateSetsUpTheFirstProject) {
    const std::string set = mConfigHome + "/crv studio 11/default";
    ASSERT_TRUE(WriteTestFile(set + "/config.ini",
                              "[Startup]\nMode=2\nTemplate=storyboard\n[Config]\nTemplate=panel choice\n"));
    ASSERT_TRUE(WriteTestFile(set + "/templates/storyboard",
                              "[project]\nname=Storyboard\nwidth=320\nheight=200\nframerate=12.5\nstartframe=5\n"
                              "currentlayer=1\nlayercount=2\n[layer0]\nname=Ink\ndensity=200\n"
                              "[layer1]\nname=Paper\ntype=2\n"));
    auto first = StartFirst();
    ASSERT_NO_FATAL_FAILURE(RunByHandOver(*first, "ask.tlx",
                                          "cv_projectinfo\nprint \"Q project:\" result\n"
                                          "cv_layerinfo -1\nprint \"Q current:\" result\n"
                                          "cv_layergetid 0\nlayer=result\ncv_layerset layer\n"
                                          "cv_layerinfo -1\nprint \"Q top:\" result\n"
                                          "cv_layergetid 2\nprint \"Q third:\" result\n"
                                          "cv_quit\n"));
    const std::vector<std::string> answers = Answers(first->Err());
    ASSERT_EQ(answers.size(), 4u) << first->Err();
    EXPECT_EQ(answers[0].rfind("Q project: \"\" 320 200 1.000000 12.500000 none 5", 0), 0u) << answers[0];
    EXPECT_EQ(answers[1].rfind("Q current: ON 1 255 \"Paper\" Sequence", 0), 0u) << answers[1];
    EXPECT_EQ(answers[2].rfind("Q top: ON 0 200 \"Ink\"", 0), 0u) << answers[2];
    // The new clip's own layer has gone.
    EXPECT_EQ(answers[3], "Q third: none");
    cConfigFile config(PathOf(ConfigSetFile()));
    EXPECT_EQ(Narrow(config.GetString(u"Config", u"Template", u"<absent>")), "panel choice");
}

} // namespace
