// Guidelines added by a Tolvex script handed to the headless first instance: cv_guidelineadd puts a perspective
// guideline at the top of the current clip's list, where the clip draws it and saves it with its settings; words that
// make no guideline answer -1 and add nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/internal/headless_script_test_support.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "foundation/internal/text_test_support.h"
#include "guidelines/clip_guidelines.h"
#include "guidelines/guideline_vanish.h"
#include "guidelines/guidelines.h"
#include "guidelines/internal/guideline_test_support.h"
#include "platform/instance_link.h"

namespace {

class GuidelineScriptTest : public cHeadlessScriptTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cHeadlessScriptTest::SetUp());
        // As the program starts: every clip holds its guideline list (the current one makes it when it reads its
        // settings again).
        InstallClipGuidelines();
        GetCurrentProject()->LoadSettings(true, nullptr);
        InstallScriptCommands();
    }
    void TearDown() override {
        SetMainWindowSeams({});
        cHeadlessScriptTest::TearDown();
        RemoveClipGuidelines();
    }
};

TEST_F(GuidelineScriptTest, AScriptAddsAVanishingPointGuidelineThatIsDrawnAndSaved) {
    cMultiProject* clip = GetCurrentProject();
    ASSERT_NE(clip->mGuidelines, nullptr);
    const std::string script = mBase + "/guides.tlx";
    ASSERT_TRUE(WriteTestFile(script, "cv_guidelineadd vanishpoint2 x1 -40 y1 90 x2 500 y2 90\n"
                                      "cv_writeprojectstring Check two 'x'result\n"
                                      "cv_guidelineadd vanishpoint1 x 120 y 80 grid on\n"
                                      "cv_writeprojectstring Check one 'x'result\n"
                                      "cv_guidelineadd vanishpoint4 x 1\n"
                                      "cv_writeprojectstring Check unknown 'x'result\n"));
    EXPECT_EQ(HandOverScript(script), nPlatform::kAnswerData);

    cConfigFile& settings = GetCurrentStoryboard()->GetSettings();
    EXPECT_EQ(Narrow(settings.GetString(u"Check", u"two", u"?")), "x0");
    EXPECT_EQ(Narrow(settings.GetString(u"Check", u"one", u"?")), "x0");
    EXPECT_EQ(Narrow(settings.GetString(u"Check", u"unknown", u"?")), "x-1");

    // The newest at the top.
    cGuidelines& list = *GetCurrentProject()->mGuidelines;
    ASSERT_EQ(list.GetCount(), 2);
    const auto* one = dynamic_cast<cGuidelineVanishPoint1*>(list.GetAt(0));
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->GetOrigin(), cPoint2D(120, 80));
    EXPECT_TRUE(one->GetGrid());

    // The clip draws the list: the lattice of the one-point guideline and the rays through every point.
    nGuidelineTest::cRecordingHud hud;
    nGuidelines::Hooks().DrawList(list, *clip, hud);
    size_t throughOrigin = 0;
    for (const auto& line : hud.lines) {
        const cPoint2D d = line.to - line.from;
        const cPoint2D o = cPoint2D(120, 80) - line.from;
        if (std::fabs(d.x * o.y - d.y * o.x) < 1e-6 * d.Length() * (1 + o.Length()) && o.Length() < 1e5)
            ++throughOrigin;
    }
    EXPECT_GE(throughOrigin, 16u); // 8 rays, each in two halves, not counting the crosses and lattice
    EXPECT_GT(hud.lines.size(), 4u * 999u);

    // Saved with the clip's settings.
    clip->SaveSettings();
    EXPECT_EQ(Narrow(clip->mInformation.GetValue(u"Guideline", u"0_kind")), "10");
    EXPECT_EQ(Narrow(clip->mInformation.GetValue(u"Guideline", u"0_origine")), "120 80");
    EXPECT_EQ(Narrow(clip->mInformation.GetValue(u"Guideline", u"1_origine2")), "500 90");
}

} // namespace
