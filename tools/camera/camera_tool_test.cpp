// The camera tool: its panel shows the current key of the clip's camera path, and the size and nudge keys, the
// panel's fields, adjusters, locks and menus edit the path, each change one undo step; a locked path refuses them.
// The path menu's entries and its loading and saving of camera path files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "config/localisation.h"
#include "document/camera/camera_path_file.h"
#include "document/document.h"
#include "document/multi_project.h"
#include "document/file/project_file.h"
#include "document/undo.h"
#include "foundation/file_path.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/user_interaction.h"
#include "platform/testing/temp_folder.h"
#include "tools/camera/camera_tool.h"
#include "tools/panel/internal/tool_panel_test_support.h"

namespace {

// Static because the warning hook is a plain function with no place for a fixture pointer. The
// list therefore outlives each case, and SetUp has to empty it.
std::vector<std::string>& CameraWarnings() {
    static std::vector<std::string> warnings;
    return warnings;
}

void RecordCameraWarning(const cWString& message, const cWString& button) {
    (void)button;
    CameraWarnings().push_back(std::string(cNarrowText(message).View()));
}

// Stands in for the question before a file is replaced: it notes each path asked about and gives
// the prepared answer. It refuses unless a case says otherwise, so an unexpected question cannot
// lead to an overwritten file.
class cOverwriteAnswer : public nProjectFile::cProjectFileHooks {
public:
    bool ConfirmOverwrite(const cFilePath& path) override {
        asked.push_back(std::string(cNarrowText(path.GetText()).View()));
        return answer;
    }
    bool answer = false;
    std::vector<std::string> asked;
};

// The shipped English texts the cases read go into the program's table.
void LoadCameraTexts() {
    const std::filesystem::path english =
        std::filesystem::path(CORVANA_SOURCE_DIR) / "data" / "data" / "english.corvana.loc";
    cLocalizedTextTable* shipped = ParseLocalizedTextFile(PathOf(english.string()), nullptr, false);
    ASSERT_NE(shipped, nullptr);
    // The ids 9582121 to 9582123 are the panel's mode texts, without which the mode field could
    // not be compared with "Linear".
    for (const uint32_t id : {9582122u, 9582121u, 9582123u, 9582301u}) {
        const char* text = GetLocalizedTextFromTable(shipped, id);
        ASSERT_NE(text, nullptr) << id;
        SetLocalizedText(nullptr, id, text, 0, MultiByteToWString(text, 1));
    }
    // Freed only after the loop, since the texts handed out come from this table.
    FreeLocalizedTextTable(shipped);
}

cTool* MakeCameraToolForTest() {
    return NewCameraTool();
}

// Flattens a path into one line, so that a whole state can be compared and a failure shows every
// difference at once. The four lock digits stand for X, Y, rotation and zoom. The %g format gives
// six significant digits, which hides the rounding error of sums such as 1 + 0.01. The timing
// profile is not part of the line; the cases about it compare its own text.
std::string CameraPathText(const cCameraPath& path) {
    std::string text;
    char line[160];
    std::snprintf(line, sizeof(line), "lock %d mode %d locks %d%d%d%d blur %g current %d", path.mLockAll, path.mMode,
                  path.mXLock, path.mYLock, path.mRotationLock, path.mZoomLock, path.mMotionBlur, path.mEditedPoint);
    text = line;
    for (const cPlacement& key : path.mPoints) {
        std::snprintf(line, sizeof(line), " (%g %g %g %g)", key.x, key.y, key.rotation, key.zoom);
        text += line;
    }
    return text;
}

class CameraToolTest : public cToolPanelTest {
public:
    // The cases' gestures reach the fixture through a reference.
    using cPaintContextTest::Context;
    using cToolPanelTest::Enter;
    using cToolPanelTest::kDismiss;
    using cToolPanelTest::kPressed;
    using cToolPanelTest::kReleased;
    using cToolPanelTest::kStepped;
    using cToolPanelTest::PressWithPopupChoice;
    using cToolPanelTest::Send;

protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cPaintContextTest::SetUp());
        // The texts must be in the table before BuildPanel, which already writes the mode's name
        // into its field. The helper asserts inside itself, and such a failure only leaves the
        // helper, so each call is wrapped to stop the set-up as well.
        ASSERT_NO_FATAL_FAILURE(LoadCameraTexts());
        ASSERT_NO_FATAL_FAILURE(OpenPanel(kToolKindCamera, MakeCameraToolForTest, CameraPanelEvent));
        mCamera = AsCameraTool(GetCurrentTool());
        ASSERT_NE(mCamera, nullptr);
        mCamera->BuildPanel(&Context());
        mPanel = mCamera->panel;
        ASSERT_NE(mPanel, nullptr);
        // Cleared once the panel stands, so that each case counts its own warnings from zero.
        CameraWarnings().clear();
        nBase::nUserInteraction::SetWarningHook(RecordCameraWarning);
        nProjectFile::InstallHooks(&mOverwrite);
    }
    void TearDown() override {
        // The hooks are taken out before the fixture goes, because the installed object is one of
        // its members.
        nProjectFile::InstallHooks(nullptr);
        nBase::nUserInteraction::SetWarningHook(nullptr);
        cToolPanelTest::TearDown();
    }

public:
    // The clip's own path, not a copy: the cases write to it directly to prepare a state, which
    // records no undo step and does not reach the panel until it is refreshed.
    cCameraPath& Path() { return mClip->mCameraPath; }
    // Puts the keys in place without an undo step and refreshes the panel. An index of -1 leaves
    // the path with keys but with none of them current.
    void SetKeys(std::vector<cPlacement> keys, int32_t current) {
        Path().mPoints = std::move(keys);
        Path().mEditedPoint = current;
        RefreshCameraToolPanel(&Context());
    }
    // The count keeps growing within a test, so the cases compare the difference before and after
    // a gesture.
    int32_t UndoCount() { return GetCurrentUndoHistory()->GetUndoList().Count(); }
    std::string KeyFields() {
        return Field(kCameraPanelX + kCameraPanelField) + " " + Field(kCameraPanelY + kCameraPanelField) + " " +
               Field(kCameraPanelRotation + kCameraPanelField) + " " + Field(kCameraPanelZoom + kCameraPanelField);
    }

    cCameraTool* mCamera = nullptr;
    cOverwriteAnswer mOverwrite;

protected:
};

TEST_F(CameraToolTest, ThePanelShowsTheCurrentKeyOrTheProjectCentre) {
    // A new clip has no current key, so the fields show the centre of 320 by 256 with no rotation
    // and full zoom.
    EXPECT_EQ(KeyFields(), "160.00 128.00 0.00 100.00");
    SetKeys({{10, 20, 30, 1}, {12.345, -7, 90, 1.5}}, 1);
    // The second key is current. The zoom factor 1.5 is shown in per cent, and 12.345 is rounded
    // for display only.
    EXPECT_EQ(KeyFields(), "12.35 -7.00 90.00 150.00");
    Path().mMotionBlur = 0.25;
    Path().mYLock = 1;
    Path().mMode = 0;
    RefreshCameraToolPanel(&Context());
    EXPECT_EQ(Field(kCameraPanelBlur), "25.00");
    EXPECT_TRUE(mPanel->IsGadgetSelected(kCameraPanelY + kCameraPanelLock));
    EXPECT_FALSE(mPanel->IsGadgetSelected(kCameraPanelX + kCameraPanelLock));
    EXPECT_EQ(Label(kCameraPanelMode), "Linear");
    // Outside the three known modes: the panel must show a placeholder and not read past its table
    // of texts.
    Path().mMode = 7;
    RefreshCameraToolPanel(&Context());
    EXPECT_EQ(Label(kCameraPanelMode), "***");
    // The tool paints nothing and keeps no presets.
    EXPECT_EQ(mCamera->drawingMode, 26u);
    EXPECT_EQ(mCamera->SavePreset(mCamera, nullptr, cWString(u"x")), 0);
    // Typing keeps a signed real number.
    EXPECT_EQ(Typed(kCameraPanelX + kCameraPanelField, "-1a2.5b"), "-12.5");
}

// Every case starts from the same two keys with the second one current. It checks that key's new
// values, the number of undo steps, the field in the panel and, where a step was made, that
// undoing it restores the whole path.
TEST_F(CameraToolTest, GesturesEditTheCurrentKeyInOneUndoStepEach) {
    struct cCase {
        const char* name;
        std::function<void(CameraToolTest&)> prepare; // locks and the like, before the gesture
        std::function<void(CameraToolTest&)> gesture;
        // The text of the second key alone; the settings and the first key are cut off before the
        // comparison.
        const char* path;
        int32_t steps; // undo steps recorded
    };
    auto none = [](CameraToolTest&) {};
    const cCase cases[] = {
        {"size key: zoom + 0.01", none, [](CameraToolTest& t) { t.mCamera->IncreaseParameter(&t.Context(), 0); },
         "(100 50 10 1.01)", 1},
        {"second size key: rotation + 1", none,
         [](CameraToolTest& t) { t.mCamera->IncreaseParameter(&t.Context(), 1); }, "(100 50 11 1)", 1},
        {"smaller: zoom - 0.01", none, [](CameraToolTest& t) { t.mCamera->DecreaseParameter(&t.Context(), 0); },
         "(100 50 10 0.99)", 1},
        {"smaller, second: rotation - 1", none,
         [](CameraToolTest& t) { t.mCamera->DecreaseParameter(&t.Context(), 1); }, "(100 50 9 1)", 1},
        {"zoom locked: unchanged, still a step", [](CameraToolTest& t) { t.Path().mZoomLock = 1; },
         [](CameraToolTest& t) { t.mCamera->IncreaseParameter(&t.Context(), 0); }, "(100 50 10 1)", 1},
        {"nudge left and up by 3", none,
         [](CameraToolTest& t) { t.mCamera->Nudge(&t.Context(), kToolNudgeLeft | kToolNudgeUp, 3); }, "(97 47 10 1)",
         1},
        {"nudge right and down, X locked all the same", [](CameraToolTest& t) { t.Path().mXLock = 1; },
         [](CameraToolTest& t) { t.mCamera->Nudge(&t.Context(), kToolNudgeRight | kToolNudgeDown, 1); },
         "(101 51 10 1)", 1},
        {"X typed, unclamped", none, [](CameraToolTest& t) { t.Enter(kCameraPanelX + kCameraPanelField, "-4000.5"); },
         "(-4000.5 50 10 1)", 1},
        {"zoom typed in per cent", none,
         [](CameraToolTest& t) { t.Enter(kCameraPanelZoom + kCameraPanelField, "250"); }, "(100 50 10 2.5)", 1},
        {"the same value typed: no step", none,
         [](CameraToolTest& t) { t.Enter(kCameraPanelY + kCameraPanelField, "50"); }, "(100 50 10 1)", 0},
        {"text that is no number reads as 0", none,
         [](CameraToolTest& t) { t.Enter(kCameraPanelRotation + kCameraPanelField, "abc"); }, "(100 50 0 1)", 1},
        {"Y typed while Y is locked", [](CameraToolTest& t) { t.Path().mYLock = 1; },
         [](CameraToolTest& t) { t.Enter(kCameraPanelY + kCameraPanelField, "7"); }, "(100 50 10 1)", 0},
        {"zoom adjuster: 10 steps are 1 %", none,
         [](CameraToolTest& t) {
             // A drag is always a press, its steps and a release. Here 4 + 6 steps of 0.001 raise
             // the zoom from 1 to 1.01, and the two step events together make one undo step.
             t.Send(kPressed, kCameraPanelZoom + kCameraPanelDrag);
             t.Send(kStepped, kCameraPanelZoom + kCameraPanelDrag, 4);
             t.Send(kStepped, kCameraPanelZoom + kCameraPanelDrag, 6);
             t.Send(kReleased, kCameraPanelZoom + kCameraPanelDrag);
         },
         "(100 50 10 1.01)", 1},
        {"X adjuster: whole pixels", none,
         [](CameraToolTest& t) {
             // Each step is one pixel, so -7 takes X from 100 to 93.
             t.Send(kPressed, kCameraPanelX + kCameraPanelDrag);
             t.Send(kStepped, kCameraPanelX + kCameraPanelDrag, -7);
             t.Send(kReleased, kCameraPanelX + kCameraPanelDrag);
         },
         "(93 50 10 1)", 1},
        {"rotation adjuster on a locked rotation", [](CameraToolTest& t) { t.Path().mRotationLock = 1; },
         [](CameraToolTest& t) {
             // The steps are ignored because the channel is locked, but the release still records
             // a step: the path stays the same and the count rises by one.
             t.Send(kPressed, kCameraPanelRotation + kCameraPanelDrag);
             t.Send(kStepped, kCameraPanelRotation + kCameraPanelDrag, 5);
             t.Send(kReleased, kCameraPanelRotation + kCameraPanelDrag);
         },
         "(100 50 10 1)", 1},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh path for each case; otherwise a lock set by an earlier preparation would still
        // be in force.
        Path() = cCameraPath();
        SetKeys({{0, 0, 0, 1}, {100, 50, 10, 1}}, 1);
        c.prepare(*this);
        // Taken after the preparation, so that a lock set there belongs to the state the undo has
        // to bring back.
        const std::string before = CameraPathText(Path());
        const int32_t steps = UndoCount();
        c.gesture(*this);
        const std::string text = CameraPathText(Path());
        // The searched text, the first key with a space on each side, is 11 characters long;
        // adding 11 leaves the part that begins with the second key. It also relies on the gesture
        // leaving the first key at (0 0 0 1).
        EXPECT_EQ(text.substr(text.find(" (0 0 0 1) ") + 11), c.path);
        EXPECT_EQ(UndoCount() - steps, c.steps);
        // The panel follows, and undo puts the path back.
        EXPECT_EQ(Field(kCameraPanelX + kCameraPanelField),
                  std::string(cNarrowText(cWString::Format(u"%.2f", Path().mPoints[1].x)).View()));
        // A case that recorded nothing must not undo, as that would take back a change from before
        // it.
        if (c.steps > 0) {
            ASSERT_EQ(UndoLastChange(), 1);
            EXPECT_EQ(CameraPathText(Path()), before);
        }
    }
}

// These gestures change settings of the path and not its key, so the whole line is compared: the
// key (5 6 0 1) has to come through each of them unchanged. Mode 2 in the expected lines is that
// of a new path.
TEST_F(CameraToolTest, PathSettingsFromThePanel) {
    struct cCase {
        const char* name;
        std::function<void(CameraToolTest&)> gesture;
        const char* path;
        int32_t steps;
    };
    const cCase cases[] = {
        {"blur typed in per cent, clamped", [](CameraToolTest& t) { t.Enter(kCameraPanelBlur, "150"); },
         "lock 0 mode 2 locks 0000 blur 1 current 0 (5 6 0 1)", 1},
        {"blur adjuster",
         [](CameraToolTest& t) {
             // 30 steps of 0.01 give a blur of 0.3. The blur belongs to the path, so this drag
             // does not depend on a current key.
             t.Send(kPressed, kCameraPanelBlurDrag);
             t.Send(kStepped, kCameraPanelBlurDrag, 30);
             t.Send(kReleased, kCameraPanelBlurDrag);
         },
         "lock 0 mode 2 locks 0000 blur 0.3 current 0 (5 6 0 1)", 1},
        {"a channel lock", [](CameraToolTest& t) { t.Send(kReleased, kCameraPanelRotation + kCameraPanelLock); },
         "lock 0 mode 2 locks 0010 blur 0 current 0 (5 6 0 1)", 1},
        {"the whole-path lock takes no step", [](CameraToolTest& t) { t.Send(kReleased, kCameraPanelLockAll); },
         "lock 1 mode 2 locks 0000 blur 0 current 0 (5 6 0 1)", 0},
        {"mode menu: the first entry", [](CameraToolTest& t) { t.PressWithPopupChoice(kCameraPanelMode, -2); },
         "lock 0 mode 0 locks 0000 blur 0 current 0 (5 6 0 1)", 1},
        {"mode menu dismissed", [](CameraToolTest& t) { t.PressWithPopupChoice(kCameraPanelMode, kDismiss); },
         "lock 0 mode 2 locks 0000 blur 0 current 0 (5 6 0 1)", 0},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        Path() = cCameraPath();
        SetKeys({{5, 6, 0, 1}}, 0);
        const int32_t steps = UndoCount();
        c.gesture(*this);
        EXPECT_EQ(CameraPathText(Path()), c.path);
        EXPECT_EQ(UndoCount() - steps, c.steps);
    }
}

TEST_F(CameraToolTest, ALockedPathOrNoCurrentKeyRefusesEdits) {
    // One gesture for each way into the path: the size keys, the nudge keys, a key field, the blur
    // field, a channel lock and a drag. A new way of editing the path belongs in this list.
    const std::function<void(CameraToolTest&)> gestures[] = {
        [](CameraToolTest& t) { t.mCamera->IncreaseParameter(&t.Context(), 0); },
        [](CameraToolTest& t) { t.mCamera->DecreaseParameter(&t.Context(), 1); },
        [](CameraToolTest& t) { t.mCamera->Nudge(&t.Context(), kToolNudgeLeft, 1); },
        [](CameraToolTest& t) { t.Enter(kCameraPanelX + kCameraPanelField, "1"); },
        [](CameraToolTest& t) { t.Enter(kCameraPanelBlur, "50"); },
        [](CameraToolTest& t) { t.Send(kReleased, kCameraPanelZoom + kCameraPanelLock); },
        [](CameraToolTest& t) {
            // With the path locked, the press takes no snapshot, the step is ignored and the
            // release records nothing. All three have to hold, or an old snapshot could become an
            // undo step.
            t.Send(kPressed, kCameraPanelX + kCameraPanelDrag);
            t.Send(kStepped, kCameraPanelX + kCameraPanelDrag, 5);
            t.Send(kReleased, kCameraPanelX + kCameraPanelDrag);
        },
    };
    for (size_t i = 0; i < std::size(gestures); ++i) {
        SCOPED_TRACE(i);
        Path() = cCameraPath();
        SetKeys({{5, 6, 0, 1}}, 0);
        // Set directly, so that the lock itself cannot disturb the count of undo steps; the
        // refresh then makes the fields read-only.
        Path().mLockAll = 1;
        RefreshCameraToolPanel(&Context());
        const std::string before = CameraPathText(Path());
        const int32_t steps = UndoCount();
        gestures[i](*this);
        EXPECT_EQ(CameraPathText(Path()), before);
        EXPECT_EQ(UndoCount(), steps);
    }
    // Locked, the typed text stays as it was; unlocking stays possible.
    EXPECT_EQ(Typed(kCameraPanelX + kCameraPanelField, "9z"), "9z");
    // The lock button must go on working while everything else refuses, since it is the panel's
    // way to unlock.
    Send(kReleased, kCameraPanelLockAll);
    EXPECT_EQ(Path().mLockAll, 0);

    // Without a current key the key values change nothing; the panel shows the project centre.
    SetKeys({{5, 6, 0, 1}}, -1);
    // A key exists but none is current, so the panel shows the same defaults as for an empty path
    // and not the values 5 and 6.
    EXPECT_EQ(KeyFields(), "160.00 128.00 0.00 100.00");
    const int32_t steps = UndoCount();
    // The field, the size key and the nudge key each look for a current key and have to give up
    // without one; neither the remaining key nor the undo list may change.
    Enter(kCameraPanelX + kCameraPanelField, "77");
    mCamera->IncreaseParameter(&Context(), 0);
    mCamera->Nudge(&Context(), kToolNudgeDown, 4);
    EXPECT_EQ(CameraPathText(Path()), "lock 0 mode 2 locks 0000 blur 0 current -1 (5 6 0 1)");
    EXPECT_EQ(UndoCount(), steps);
}

TEST_F(CameraToolTest, PathMenuEntriesAreUndoneAndRedone) {
    // Chosen so that the two ratios differ: the clip of 320 by 256 holds this camera 4 times
    // across but only twice down. A fit that took the wrong side would give zoom 4.
    mClip->GetStoryboard()->GetCamera().width = 80;
    mClip->GetStoryboard()->GetCamera().height = 128;
    struct cCase {
        int32_t entry;
        const char* path;
    };
    // Reversing keeps the current index at 1, which now means the former first key. A reset leaves
    // one key at the clip's centre with none current and returns the mode to 2, but keeps the
    // channel lock and the blur.
    const cCase cases[] = {
        {kCameraMenuReverse, "lock 0 mode 1 locks 1000 blur 0.5 current 1 (30 40 5 2) (10 20 0 1)"},
        {kCameraMenuReset, "lock 0 mode 2 locks 1000 blur 0.5 current -1 (160 128 0 1)"},
        // Fit: the clip's centre, the largest zoom that keeps the camera frame inside (320 / 80, 256 / 128).
        {kCameraMenuResetAndFit, "lock 0 mode 2 locks 1000 blur 0.5 current -1 (160 128 0 2)"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.entry);
        Path() = cCameraPath();
        // Mode, lock and blur all differ from those of a new path, so that the expected lines show
        // which of them a reset keeps.
        Path().mMode = 1;
        Path().mXLock = 1;
        Path().mMotionBlur = 0.5;
        SetKeys({{10, 20, 0, 1}, {30, 40, 5, 2}}, 1);
        const std::string before = CameraPathText(Path());
        RunCameraPathMenuEntry(mCamera, c.entry);
        EXPECT_EQ(CameraPathText(Path()), c.path);
        ASSERT_EQ(UndoLastChange(), 1);
        EXPECT_EQ(CameraPathText(Path()), before);
        // Redo must give the same state as the entry itself, so the recorded step has to hold the
        // whole path after the change and not only the one before.
        ASSERT_EQ(RedoLastChange(), 1);
        EXPECT_EQ(CameraPathText(Path()), c.path);
    }
    // The whole-path lock does not hold the menu back, and a reset unlocks.
    Path().mLockAll = 1;
    RunCameraPathMenuEntry(mCamera, kCameraMenuReset);
    EXPECT_EQ(Path().mLockAll, 0);
}

TEST_F(CameraToolTest, LoadingAndSavingPathFiles) {
    cTempFolder folder;
    const std::string base = folder.Path();
    // Makes a path in the temporary folder from a bare name, with or without an extension.
    auto at = [&](const char* name) { return cFilePath(MultiByteToWString((base + "/" + name).c_str(), 1)); };
    SetKeys({{1, 2, 3, 4}}, 0);

    // A name with another extension is saved as .cpt.
    ASSERT_TRUE(SaveCameraPathTo(at("shot.txt")));
    EXPECT_TRUE(at("shot.cpt").Exists());
    EXPECT_FALSE(at("shot.txt").Exists());
    // Nothing was there to be replaced, so no question may have been asked.
    EXPECT_TRUE(mOverwrite.asked.empty());
    // Over an existing file the question comes first; a refusal writes nothing.
    SetKeys({{9, 9, 9, 9}}, 0);
    mOverwrite.answer = false;
    // A name without an extension becomes shot.cpt, the file written above, so the question must
    // come up and name the completed path.
    EXPECT_FALSE(SaveCameraPathTo(at("shot")));
    ASSERT_EQ(mOverwrite.asked.size(), 1u);
    EXPECT_EQ(mOverwrite.asked[0], base + "/shot.cpt");

    // Loading replaces the path in one undo step; the name takes .cpt here too.
    const int32_t steps = UndoCount();
    ASSERT_TRUE(LoadCameraPathFrom(mCamera, at("shot.txt")));
    // The values 1 2 3 4 are those of the first save. They also show that the refused save left
    // the file alone, since the path in memory had been 9 9 9 9 by then.
    EXPECT_EQ(CameraPathText(Path()), "lock 0 mode 2 locks 0000 blur 0 current 0 (1 2 3 4)");
    // The panel was refreshed by the load itself; the zoom factor 4 reads as 400 per cent.
    EXPECT_EQ(KeyFields(), "1.00 2.00 3.00 400.00");
    EXPECT_EQ(UndoCount(), steps + 1);
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(CameraPathText(Path()), "lock 0 mode 2 locks 0000 blur 0 current 0 (9 9 9 9)");

    // A damaged file is named to the user and the path stays; a missing one reads as defaults.
    std::ofstream(base + "/bad.cpt") << "[CameraPath]\nPointCount=lots\n";
    // The point count is no number, which makes the file damaged: the load fails, one warning
    // carries the full path, and the path in memory keeps its key.
    EXPECT_FALSE(LoadCameraPathFrom(mCamera, at("bad.cpt")));
    ASSERT_EQ(CameraWarnings().size(), 1u);
    EXPECT_EQ(CameraWarnings()[0], "The camera path file is damaged and was not loaded: " + base + "/bad.cpt");
    EXPECT_EQ(CameraPathText(Path()), "lock 0 mode 2 locks 0000 blur 0 current 0 (9 9 9 9)");
    // A file that does not exist counts as loaded and gives an empty path with default settings,
    // without a warning.
    ASSERT_TRUE(LoadCameraPathFrom(mCamera, at("none.cpt")));
    EXPECT_EQ(CameraPathText(Path()), "lock 0 mode 2 locks 0000 blur 0 current -1");

    // A file that cannot be written is named to the user, never reported as saved.
    ASSERT_EQ(std::system(("mkdir " + base + "/folder.cpt").c_str()), 0);
    // The answer is now yes, so that a question about the existing name cannot be what stops the
    // save. The name belongs to a directory, so the writing itself has to fail.
    mOverwrite.answer = true;
    EXPECT_FALSE(SaveCameraPathTo(at("folder.cpt")));
    // One warning from the damaged file and one from this save; the missing file added none.
    EXPECT_EQ(CameraWarnings().size(), 2u);
}

TEST_F(CameraToolTest, TheProfileIsKeptWithThePath) {
    // No stored profile is the default curve; a profile set is stored and read back.
    const cProfile initial = CameraPathProfile(Path());
    // Preset 10 is the default that CameraPathProfile gives when the path stores none.
    EXPECT_FALSE(initial.Differs(cProfile(10)));
    cProfile eased;
    eased.AddPoint(0.5, 0.8);
    SetCameraPathProfile(Path(), eased);
    // Compared through their text form, which covers all points of the curve at once.
    EXPECT_EQ(std::string(cNarrowText(CameraPathProfile(Path()).ToString()).View()),
              std::string(cNarrowText(eased.ToString()).View()));
    // The finished edit is one undo step back to the profile as it was before the editor opened.
    mCamera->workingProfile = eased;
    cProfile edited = eased;
    edited.AddPoint(0.25, 0.1);
    const int32_t steps = UndoCount();
    // The commit takes its earlier state from workingProfile and its new one from the argument.
    // Undoing must therefore lead back to the eased curve and not to the default one.
    CameraProfileCommitted(edited);
    EXPECT_EQ(UndoCount(), steps + 1);
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(std::string(cNarrowText(CameraPathProfile(Path()).ToString()).View()),
              std::string(cNarrowText(eased.ToString()).View()));
}

} // namespace

namespace {

// What the camera tool asked of the panels above it.
class cCameraHooksRecorder : public nCameraToolHooks::cCameraToolHooks {
public:
    void OpenCameraFormatDialog() override { calls.push_back("format"); }
    // Hands out its own address as the editor, so that CloseProfileEditor can tell whether the
    // tool gives back the very handle it received. The profile's address is kept too, which lets
    // the case edit it in place as a real editor would.
    void* OpenProfileEditor(void* editor, cProfile& profile, const cWString& title) override {
        (void)editor;
        calls.push_back("open " + std::string(cNarrowText(title).View()));
        edited = &profile;
        return this;
    }
    // Reports the closing as the hook's contract asks. The panel makes the same report after this
    // call, so the tool has to bear hearing it twice.
    void CloseProfileEditor(void* editor) override {
        calls.push_back(editor == this ? "close" : "close other");
        CameraProfileEditorClosed();
    }
    // Notes the position only; the case checks that a marker was set, not where or with what text.
    void SetProfileEditorMarker(void* editor, double position, const cWString& text) override {
        (void)editor;
        (void)text;
        calls.push_back("marker " + std::to_string(position));
    }
    std::vector<std::string> calls;
    cProfile* edited = nullptr;
};

TEST_F(CameraToolTest, TheFormatButtonAndTheTimingEditorGoThroughThePanelsAbove) {
    cCameraHooksRecorder hooks;
    nCameraToolHooks::InstallHooks(&hooks);
    SetKeys({{5, 6, 0, 1}}, 0);
    Send(kReleased, kCameraPanelFormat);
    // The timing preview opens the editor on the clip's profile; its changes reach the clip's path.
    Send(kReleased, kCameraPanelProfile);
    // The format button makes one call and the timing preview two: opening the editor is followed
    // by placing its time marker.
    ASSERT_EQ(hooks.calls.size(), 3u);
    EXPECT_EQ(hooks.calls[0], "format");
    // A search from position 0 that yields 0 means the text begins with "open "; the title after
    // it is left open.
    EXPECT_EQ(hooks.calls[1].rfind("open ", 0), 0u);
    EXPECT_EQ(hooks.calls[2].rfind("marker ", 0), 0u);
    ASSERT_NE(hooks.edited, nullptr);
    // The tool must remember the handle, or it could not close the editor later.
    EXPECT_EQ(mCamera->profileEditor, &hooks);
    // The editor changes the tool's profile in place and then reports it; only the report carries
    // the change into the clip's path.
    hooks.edited->AddPoint(0.5, 0.9);
    CameraProfileChanged(*hooks.edited);
    EXPECT_EQ(std::string(cNarrowText(CameraPathProfile(Path()).ToString()).View()),
              std::string(cNarrowText(hooks.edited->ToString()).View()));
    // Locking the whole path closes the editor at the next refresh; a locked path refuses to open it.
    Send(kReleased, kCameraPanelLockAll);
    // The release on the lock refreshes the panel, and that refresh closes the editor. A plain
    // "close" shows that the right handle came back.
    ASSERT_EQ(hooks.calls.size(), 4u);
    EXPECT_EQ(hooks.calls[3], "close");
    EXPECT_EQ(mCamera->profileEditor, nullptr);
    Send(kReleased, kCameraPanelProfile);
    // Still four calls: on a locked path the preview is refused before any hook is reached.
    EXPECT_EQ(hooks.calls.size(), 4u);
    // The recorder is local to this case, so it has to be taken out before it goes out of scope.
    nCameraToolHooks::InstallHooks(nullptr);
}

} // namespace
