#include "timeline/timeline_notes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "document/internal/clip_test_support.h"
#include "document/multi_project.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"

namespace {

namespace fs = std::filesystem;

// A configuration set under a private folder (the settings of one run) and a fresh notes object.
class TimelineNotes : public cClipTest {
protected:
    void SetUp() override {
        ASSERT_FALSE(mBase.empty());
        WriteTestFile(mBase + "/install/Default Config/config.ini", "[Main]\nOrigin=template\n");
        fs::create_directories(mBase + "/root");
        Start();
        OpenDocument(8, 8, u"notes");
    }
    void TearDown() override {
        cConfigManager::Destroy();
        cClipTest::TearDown();
    }
    void Start() {
        cConfigManager::Get()->Initialise(PathOf(mBase + "/install"), Wide(mBase + "/root"));
        ASSERT_NE(GetConfigFile(nullptr), nullptr);
    }
    void Restart() {
        ASSERT_TRUE(SaveConfiguration());
        cConfigManager::Destroy();
        Start();
    }
    static std::string Setting(const char16_t* key) {
        return Narrow(GetConfigString(u"TimelineNotes", key, u"(none)"));
    }

    cTempFolder mFolder;
    const std::string mBase = mFolder.Path();
};

TEST_F(TimelineNotes, FirstStartWithAnEmptyConfiguration) {
    cTimelineNotes notes;
    notes.LoadSettings();
    EXPECT_EQ(notes.mTool, cTimelineNotes::kToolPencil);
    EXPECT_EQ(notes.mColorIndex, 0);
    EXPECT_DOUBLE_EQ(notes.GetRadius(), 1.5);
    EXPECT_DOUBLE_EQ(notes.mEraserRadius, 20.0);
    EXPECT_DOUBLE_EQ(notes.mTintRadius, 20.0);
    EXPECT_EQ(notes.mGrid, 0u);
    EXPECT_FALSE(notes.mLock);
    EXPECT_FALSE(notes.mDisplayProject);
    EXPECT_FALSE(notes.mDisplayPreview);
    EXPECT_EQ(notes.mPlayerDisplayMode, 1);
    EXPECT_EQ(notes.mPlayerDisplayOffset, 1);
    EXPECT_DOUBLE_EQ(notes.mPlayerDisplaySize, 0.5);
    EXPECT_DOUBLE_EQ(notes.mScale, 8.0);
}

TEST_F(TimelineNotes, ProgramSettingsRoundTripThroughTheConfiguration) {
    {
        cTimelineNotes notes;
        notes.mPencilRadius = 2.25;
        notes.mEraserRadius = 31.5;
        notes.mTintRadius = 7.0;
        notes.mGrid = 12;
        notes.mPlayerDisplayMode = 4;
        notes.mPlayerDisplayOffset = 2;
        notes.mPlayerDisplaySize = 0.25;
        notes.mDisplayProject = true;
        notes.mDisplayPreview = true;
        notes.mLock = true;
        notes.SaveSettings();
    }
    EXPECT_EQ(Setting(u"PencilRadius"), "2.250000");
    EXPECT_EQ(Setting(u"Grid"), "12");
    EXPECT_EQ(Setting(u"PlayerDisplaySize"), "0.250000");
    EXPECT_EQ(Setting(u"Lock"), "1");
    Restart();
    cTimelineNotes notes;
    notes.LoadSettings();
    EXPECT_DOUBLE_EQ(notes.mPencilRadius, 2.25);
    EXPECT_DOUBLE_EQ(notes.mEraserRadius, 31.5);
    EXPECT_DOUBLE_EQ(notes.mTintRadius, 7.0);
    EXPECT_EQ(notes.mGrid, 12u);
    EXPECT_EQ(notes.mPlayerDisplayMode, 4);
    EXPECT_EQ(notes.mPlayerDisplayOffset, 2);
    EXPECT_DOUBLE_EQ(notes.mPlayerDisplaySize, 0.25);
    EXPECT_TRUE(notes.mDisplayProject);
    EXPECT_TRUE(notes.mDisplayPreview);
    EXPECT_TRUE(notes.mLock);
}

TEST_F(TimelineNotes, UnreadableTextsGiveZeroAndValuesAreTakenUnbounded) {
    SetConfigString(u"TimelineNotes", u"PencilRadius", u"wide");
    SetConfigString(u"TimelineNotes", u"PlayerDisplayMode", u"99");
    SetConfigString(u"TimelineNotes", u"Lock", u"yes");
    cTimelineNotes notes;
    notes.mLock = true;
    notes.LoadSettings();
    EXPECT_DOUBLE_EQ(notes.mPencilRadius, 0.0);
    EXPECT_EQ(notes.mPlayerDisplayMode, 99);
    EXPECT_FALSE(notes.mLock);
}

TEST_F(TimelineNotes, AClipWithoutSettingsTakesOverTheDisplayButStartsUnlocked) {
    cMultiProject* other = new cMultiProject(8, 8, cWString(u"other"), 24.0, 1.0, 0, 0, mDocument.get());
    cTimelineNotes notes;
    notes.SetClip(mClip);
    notes.mPlayerDisplayMode = 3;
    notes.mPlayerDisplayOffset = 0;
    notes.mPlayerDisplaySize = 0.33;
    notes.mDisplayPreview = true;
    notes.mLock = true;
    notes.SetDisplayProject(true);
    EXPECT_EQ(mClip->mRedrawPending, 1);
    notes.SetClip(other);
    EXPECT_EQ(notes.mPlayerDisplayMode, 3);
    EXPECT_EQ(notes.mPlayerDisplayOffset, 0);
    EXPECT_DOUBLE_EQ(notes.mPlayerDisplaySize, 0.33);
    EXPECT_TRUE(notes.mDisplayProject);
    EXPECT_TRUE(notes.mDisplayPreview);
    EXPECT_FALSE(notes.mLock);
    notes.mPlayerDisplayMode = 6;
    notes.mDisplayProject = false;
    // Back to the first clip: its own stored settings, its lock included.
    notes.SetClip(mClip);
    EXPECT_EQ(notes.mPlayerDisplayMode, 3);
    EXPECT_TRUE(notes.mDisplayProject);
    EXPECT_TRUE(notes.mLock);
    EXPECT_EQ(Narrow(mClip->mInformation.GetString(u"TimelineNotes", u"PlayerDisplaySize", u"")), "0.33");
    EXPECT_EQ(other->mInformation.GetInt(u"TimelineNotes", u"PlayerDisplayMode", 0), 6);
    notes.SetClip(nullptr);
    cMultiProject::Close(other);
}

TEST_F(TimelineNotes, ViewSettersAskARedrawOnlyForAChange) {
    cTimelineNotes notes;
    EXPECT_DOUBLE_EQ(notes.SetFrameWidth(20.0), 2.0);
    EXPECT_EQ(notes.mFullRedraw, 1);
    notes.mFullRedraw = 0;
    EXPECT_DOUBLE_EQ(notes.SetFrameWidth(20.0), 2.0);
    EXPECT_EQ(notes.mFullRedraw, 0);
    notes.SetScroll(0.0);
    EXPECT_EQ(notes.mFullRedraw, 0);
    notes.SetScroll(12.0);
    EXPECT_EQ(notes.mFullRedraw, 1);
    // Toggling the overlay twice leaves it as it was and stores it in the clip each time.
    notes.SetClip(mClip);
    notes.SetDisplayProject(!notes.GetDisplayProject());
    EXPECT_TRUE(mClip->mInformation.GetBool(u"TimelineNotes", u"DisplayProject", false));
    notes.SetDisplayProject(!notes.GetDisplayProject());
    EXPECT_FALSE(notes.GetDisplayProject());
    EXPECT_FALSE(mClip->mInformation.GetBool(u"TimelineNotes", u"DisplayProject", true));
    notes.SetClip(nullptr);
}

TEST_F(TimelineNotes, TheToolChoosesWhichRadiusIsUsed) {
    cTimelineNotes notes;
    const struct {
        int32_t tool;
        double* field;
    } cases[] = {
        {cTimelineNotes::kToolPencil, &notes.mPencilRadius}, {cTimelineNotes::kToolColorEraser, &notes.mEraserRadius},
        {cTimelineNotes::kToolTint, &notes.mTintRadius},     {cTimelineNotes::kToolPenEraser, &notes.mEraserRadius},
        {cTimelineNotes::kToolHand, &notes.mPencilRadius},   {cTimelineNotes::kToolCut, &notes.mPencilRadius},
    };
    double radius = 3.0;
    for (const auto& c : cases) {
        notes.SelectTool(c.tool);
        notes.SetRadius(radius);
        EXPECT_DOUBLE_EQ(*c.field, radius) << c.tool;
        EXPECT_DOUBLE_EQ(notes.GetRadius(), radius) << c.tool;
        radius += 1.0;
    }
}

} // namespace
