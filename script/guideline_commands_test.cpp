// The guideline commands without a current clip: each answers its own no-clip text and touches nothing.
#include "script/guideline_commands.h"

#include <gtest/gtest.h>

#include <string>

#include "document/multi_project.h"
#include "foundation/internal/text_test_support.h"

namespace {

// Sends one full command line per guideline command through the dispatcher and compares the reply
// text.
TEST(GuidelineCommands, WithoutAClipEachCommandGivesItsNoClipAnswer) {
    // A clip left current by an earlier test would invalidate every row, so the test stops here.
    ASSERT_EQ(GetCurrentProject(), nullptr);
    const struct {
        const char* command;
        // Add and assist answer "-2" because their "-1" already means no guideline made or no
        // assist guideline.
        const char* answer;
    } cases[] = {
        {"cv_guidelineadd circle", "-2"},     {"cv_guidelinemodify 0 x 1", "-1"}, {"cv_guidelineremove all", "-1"},
        {"cv_guidelineenum 0", "-1"},         {"cv_guidelinename 0", "ERROR"},    {"cv_guidelinevisible global", "-1"},
        {"cv_guidelinesnap global on", "-1"}, {"cv_guidelinecollapse 0", "-1"},   {"cv_guidelinemarge 0 4", "-1"},
        {"cv_guidelinecolor 0", "-1"},        {"cv_guidelineassist next", "-2"},
    };
    // EXPECT lets later rows run after a mismatch; the streamed command identifies the failing
    // row.
    for (const auto& c : cases)
        EXPECT_EQ(Narrow(RunCommandToString(Wide(c.command))), c.answer) << c.command;
}

} // namespace
