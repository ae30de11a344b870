#include "mainwindow/camera_commands.h"

#include <gtest/gtest.h>

#include <string>

#include "document/document.h"
#include "document/internal/project_test_support.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "script/command_dispatcher.h"
#include "script/command_table.h"

namespace {

constexpr const char* kCameraCommands[] = {"cv_cameraenumpoints",  "cv_camerainsertpoint",   "cv_cameraremovepoint",
                                           "cv_camerasetpoint",    "cv_camerainterpolation", "cv_camerapath",
                                           "cv_camerainfo"};

// A real 640 x 480 document made current, and the camera commands' rows filled.
class CameraCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mDiskMap.IsOpen());
        InstallProjectNeighbours(&mNeighbours);
        SetCurrentStoryboard(nullptr);
        SetActiveDocument(nullptr);
        mDocument = new cStoryboard(640, 480, 24.0, 1.0, 0, 0, false);
        mDocument->Activate();
        mClip = GetCurrentProject();
        ASSERT_NE(mClip, nullptr);
        InstallCameraCommands();
    }
    void TearDown() override {
        for (const char* name : kCameraCommands)
            SetCommandHandler(name, nullptr);
        CloseDocumentsOpenedSince(mDocumentsBefore);
        InstallProjectNeighbours(nullptr);
    }

    static std::string Run(const std::u16string& text) {
        return cNarrowText(RunCommandToString(cWString(text.c_str()))).Data();
    }
    cCameraPath& Path() { return mClip->mCameraPath; }

    const int32_t mDocumentsBefore = CountOpenDocuments();
    cScopedDiskMap mDiskMap;
    cProjectNeighbours mNeighbours;
    cStoryboard* mDocument = nullptr;
    cMultiProject* mClip = nullptr;
};

TEST_F(CameraCommandsTest, KeyPointsAreInsertedClampedEnumeratedSetAndRemoved) {
    EXPECT_EQ(Run(u"cv_camerainsertpoint 0 100 50 10 1"), "");
    EXPECT_EQ(Run(u"cv_camerainsertpoint 99 300 150 0 2"), "");
    // An index before the front inserts at the front.
    EXPECT_EQ(Run(u"cv_camerainsertpoint -5 1 2 3 4"), "");
    EXPECT_EQ(Path().mEditedPoint, 0);
    ASSERT_EQ(Path().mPoints.size(), 3u);
    EXPECT_EQ(Run(u"cv_cameraenumpoints 0"), "1.000000 2.000000 3.000000 4.000000");
    EXPECT_EQ(Run(u"cv_cameraenumpoints 2"), "300.000000 150.000000 0.000000 2.000000");
    // On a path of three, 99 appends as the fourth.
    EXPECT_EQ(Run(u"cv_camerainsertpoint 99 7 8 9 1"), "");
    EXPECT_EQ(Path().mEditedPoint, 3);
    EXPECT_EQ(Run(u"cv_cameraenumpoints 3"), "7.000000 8.000000 9.000000 1.000000");
    EXPECT_EQ(Run(u"[cv_cameraenumpoints 4]"), "[none]");
    EXPECT_EQ(Run(u"[cv_cameraenumpoints -1]"), "[none]");
    // No index reads as 0.
    EXPECT_EQ(Run(u"cv_cameraenumpoints"), "1.000000 2.000000 3.000000 4.000000");

    EXPECT_EQ(Run(u"cv_camerasetpoint 1 11 12 13 14"), "");
    EXPECT_EQ(Path().mEditedPoint, 1);
    EXPECT_EQ(Run(u"cv_cameraenumpoints 1"), "11.000000 12.000000 13.000000 14.000000");
    // An index outside the keys changes nothing.
    EXPECT_EQ(Run(u"cv_camerasetpoint 9 0 0 0 0"), "");
    EXPECT_EQ(Path().mEditedPoint, 1);
    EXPECT_EQ(Path().mPoints.size(), 4u);

    EXPECT_EQ(Run(u"cv_cameraremovepoint 9"), "");
    EXPECT_EQ(Path().mPoints.size(), 4u);
    EXPECT_EQ(Path().mEditedPoint, 1);
    Run(u"cv_cameraremovepoint 0");
    EXPECT_EQ(Path().mEditedPoint, -1);
    Run(u"cv_cameraremovepoint 0");
    Run(u"cv_cameraremovepoint 0");
    // One key left: it becomes current; removing it leaves none.
    ASSERT_EQ(Path().mPoints.size(), 1u);
    EXPECT_EQ(Path().mEditedPoint, 0);
    Run(u"cv_cameraremovepoint 0");
    EXPECT_TRUE(Path().mPoints.empty());
    EXPECT_EQ(Path().mEditedPoint, -1);
}

// A key point that is no number is never stored (the path would spread it to every placement, and the file keep
// it); far values are held within reach, and a motion blur that is no number leaves the one before.
TEST_F(CameraCommandsTest, KeyPointsThatAreNoNumbersAreNotStored) {
    Path().mPoints = {{100, 100, 0, 1}, {300, 200, 90, 3}};
    for (const char16_t* text : {u"cv_camerainsertpoint 1 nan 2 3 4", u"cv_camerainsertpoint 0 1 inf 3 4",
                                 u"cv_camerainsertpoint 0 1 2 -nan 4", u"cv_camerainsertpoint 2 1 2 3 -inf",
                                 u"cv_camerasetpoint 1 nan 0 0 1", u"cv_camerasetpoint 0 1 2 3 inf"}) {
        EXPECT_EQ(Run(text), "") << cNarrowText(cWString(text)).Data();
        ASSERT_EQ(Path().mPoints.size(), 2u) << cNarrowText(cWString(text)).Data();
        EXPECT_EQ(Run(u"cv_cameraenumpoints 0"), "100.000000 100.000000 0.000000 1.000000");
        EXPECT_EQ(Run(u"cv_cameraenumpoints 1"), "300.000000 200.000000 90.000000 3.000000");
    }
    EXPECT_EQ(Run(u"cv_camerainterpolation 0.5"), "200.000000 150.000000 45.000000 2.000000");
    EXPECT_EQ(Run(u"cv_camerainsertpoint 2 1e300 -1e300 2 3"), "");
    EXPECT_EQ(Run(u"cv_cameraenumpoints 2"), "65536.000000 -65536.000000 2.000000 3.000000");
    Run(u"cv_camerapath motionblur 0.5");
    Run(u"cv_camerapath motionblur nan");
    EXPECT_EQ(Path().mMotionBlur, 0.5);
    Run(u"cv_camerapath motionblur 1e300");
    EXPECT_EQ(Path().mMotionBlur, 1.0);
}

TEST_F(CameraCommandsTest, InterpolationAnswersThePlacementAlongThePath) {
    // No key: the camera centred in the clip.
    EXPECT_EQ(Run(u"cv_camerainterpolation 0.3"), "320.000000 240.000000 0.000000 1.000000");
    Path().mPoints = {{100, 100, 0, 1}, {300, 200, 90, 3}};
    struct cCase {
        const char16_t* text;
        const char* answer;
    };
    const cCase cases[] = {
        // Half way: the mean of the two keys, at an even speed.
        {u"cv_camerainterpolation 0.5", "200.000000 150.000000 45.000000 2.000000"},
        {u"cv_camerainterpolation -2", "100.000000 100.000000 0.000000 1.000000"},
        {u"cv_camerainterpolation 7 more", "300.000000 200.000000 90.000000 3.000000"},
        {u"cv_camerainterpolation", "error"},
        {u"cv_camerainterpolation    ", "error"},
    };
    for (const cCase& c : cases)
        EXPECT_EQ(Run(c.text), c.answer) << cNarrowText(cWString(c.text)).Data();
    // One key is the placement at every position.
    Path().mPoints = {{5, 6, 7, 8}};
    EXPECT_EQ(Run(u"cv_camerainterpolation 0.9"), "5.000000 6.000000 7.000000 8.000000");
}

TEST_F(CameraCommandsTest, PathSettingsAnswerTheOldOnesAndChangeInOneUndoStep) {
    const std::string defaults =
        " mode 2 profile \"2 0 1 0 0 1 1 \" motionblur 0.000000 lockall 0 lockx 0 locky 0 lockangle 0 lockscale 0";
    cUndoHistory* history = mDocument->GetUndoHistory();
    const int32_t changes = history->GetChangeCounter();
    // One word only answers.
    EXPECT_EQ(Run(u"cv_camerapath mode"), defaults);
    EXPECT_EQ(history->GetChangeCounter(), changes);
    // A capital letter matches no keyword: nothing changes, but the step is recorded.
    EXPECT_EQ(Run(u"cv_camerapath Mode 0"), defaults);
    EXPECT_EQ(Path().mMode, 2);
    EXPECT_NE(history->GetChangeCounter(), changes);

    EXPECT_EQ(Run(u"cv_camerapath mode 0 motionblur 0.25 lockx 5 lockscale 1 lockall 0 profile \"3 1 1 0 0 0.5 0.8 1 1\""),
              defaults);
    EXPECT_EQ(Path().mMode, 0);
    EXPECT_DOUBLE_EQ(Path().mMotionBlur, 0.25);
    EXPECT_EQ(Path().mXLock, 1);
    EXPECT_EQ(Path().mZoomLock, 1);
    EXPECT_EQ(Path().mYLock, 0);
    EXPECT_EQ(Run(u"cv_camerapath"),
              " mode 0 profile \"3 1 1 0 0 0.5 0.8 1 1 \" motionblur 0.250000 lockall 0 lockx 1 locky 0 lockangle 0 "
              "lockscale 1");
    // A keyword at the end has no value and is ignored; the first occurrence counts.
    Run(u"cv_camerapath mode 1 mode 2 lockangle");
    EXPECT_EQ(Path().mMode, 1);
    EXPECT_EQ(Path().mRotationLock, 0);

    ASSERT_EQ(history->UndoLastChange(), 1);
    EXPECT_EQ(Path().mMode, 0);
    ASSERT_EQ(history->UndoLastChange(), 1);
    EXPECT_EQ(Path().mMode, 2);
    EXPECT_EQ(Path().mXLock, 0);
    EXPECT_EQ(Path().mMotionBlur, 0.0);
    ASSERT_EQ(history->RedoLastChange(), 1);
    EXPECT_EQ(Path().mMode, 0);
}

TEST_F(CameraCommandsTest, CameraInfoAnswersTheFormatBeforeTheChange) {
    const std::string initial = "640 480 0 24.000000 1.000000 1";
    EXPECT_EQ(Run(u"cv_camerainfo"), initial);
    // Frame rate and pixel aspect too small take 25 and 1.
    EXPECT_EQ(Run(u"cv_camerainfo 1920 1080 upper 0 0"), initial);
    EXPECT_EQ(Run(u"cv_camerainfo"), "1920 1080 2 25.000000 1.000000 1");
    struct cCase {
        const char16_t* text;
        int32_t fieldOrder;
    };
    const cCase orders[] = {{u"cv_camerainfo 720 576 LOWER 25 1.0667", 1},
                            {u"cv_camerainfo 720 576 2 25 1.0667", 2},
                            {u"cv_camerainfo 720 576 3 25 1.0667", 0},
                            {u"cv_camerainfo 720 576 sideways 25 1.0667", 0}};
    for (const cCase& c : orders) {
        Run(c.text);
        EXPECT_EQ(mDocument->GetCamera().fieldOrder, c.fieldOrder) << cNarrowText(cWString(c.text)).Data();
    }
    EXPECT_EQ(Run(u"cv_camerainfo"), "720 576 0 25.000000 1.066700 1");
    // A width or height not above 0: an empty answer and no change.
    EXPECT_EQ(Run(u"[cv_camerainfo 0 576 1 30 1]"), "[]");
    EXPECT_EQ(Run(u"[cv_camerainfo 720 -3 1 30 1]"), "[]");
    // Nor beyond what a project may have, or a rate that is infinite.
    EXPECT_EQ(Run(u"[cv_camerainfo 2147483647 2147483647 1 30 1]"), "[]");
    EXPECT_EQ(Run(u"[cv_camerainfo 720 576 1 inf 1]"), "[]");
    EXPECT_EQ(Run(u"cv_camerainfo"), "720 576 0 25.000000 1.066700 1");
    // Far rates and aspects are held as the new-project panel holds them.
    Run(u"cv_camerainfo 720 576 0 1e300 1e300");
    EXPECT_EQ(Run(u"cv_camerainfo"), "720 576 0 200.000000 4.000000 1");
    Run(u"cv_camerainfo 720 576 0 0.002 0.002");
    EXPECT_EQ(Run(u"cv_camerainfo"), "720 576 0 0.010000 0.250000 1");
}

} // namespace
