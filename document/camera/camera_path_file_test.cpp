// The camera path file: what is written reads back, a missing file reads as defaults, a damaged one is refused and
// leaves the path alone, the name is forced to ".cpt", writing over a file keeps its other keys; and the undo step
// of a path change.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "document/camera/camera_path_file.h"
#include "document/internal/project_test_support.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/result_code.h"
#include "platform/testing/temp_folder.h"

namespace {

// Puts the fields of a path on one line, so that a failed comparison shows them together. The
// locks stand in the order X, Y, rotation, zoom, and each key as x, y, rotation, zoom. %g prints
// six significant digits, so 1234.5678 and 1234.57 look the same here.
std::string PathText(const cCameraPath& path) {
    std::string text;
    char line[200];
    std::snprintf(line, sizeof(line), "lock %d mode %d locks %d%d%d%d blur %g current %d keys", path.mLockAll,
                  path.mMode, path.mXLock, path.mYLock, path.mRotationLock, path.mZoomLock, path.mMotionBlur,
                  path.mEditedPoint);
    text = line;
    for (const cPlacement& key : path.mPoints) {
        std::snprintf(line, sizeof(line), " (%g %g %g %g)", key.x, key.y, key.rotation, key.zoom);
        text += line;
    }
    return text;
}

// Lists the profile as "name=value;" pairs in their stored order, so two profiles with the same
// keys in another order count as different.
std::string ProfileText(const cCameraPath& path) {
    std::string text;
    for (const auto& [key, value] : path.mProfile.mKeys) {
        // Keys are compared without regard to case.
        std::string name(cNarrowText(key).View());
        for (char& c : name) {
            c = char(std::tolower(static_cast<unsigned char>(c)));
        }
        text += name + "=" + std::string(cNarrowText(value).View()) + ";";
    }
    return text;
}

// A path with every field away from its default.
cCameraPath SamplePath() {
    // The profile states two points, the fewest that ReadSettings accepts; with one, a read would
    // skip the profile and the round trip would prove nothing.
    cCameraPath path;
    path.mLockAll = 1;
    path.mPoints = {{1234.5678, -20, 45, 1.5}, {0.25, 300, -90, 0.5}};
    path.mProfile.mKeys = {{cWString(u"mprofile_prof_numpoint"), cWString(u"2")},
                           {cWString(u"mprofile_prof_point0"), cWString(u"0 0.25")},
                           {cWString(u"mprofile_prof_point1"), cWString(u"1 1")}};
    path.mMode = 1;
    path.mXLock = 1;
    path.mZoomLock = 1;
    path.mMotionBlur = 0.75;
    path.mEditedPoint = 1;
    return path;
}

// Gives each test its own temporary folder on top of the project setup, with helpers that take
// plain names inside it.
class CameraPathFile : public cProjectTest {
protected:
    // The base class is set up first. The assertion stops the test when no folder could be made,
    // since the names built later would then begin at "/".
    void SetUp() override {
        cProjectTest::SetUp();
        ASSERT_FALSE(mFolder.Path().empty());
    }
    cFilePath File(const char* name) const {
        return cFilePath(MultiByteToWString((mFolder.Path() + "/" + name).c_str(), 1));
    }
    // Binary mode stores the bytes exactly as given. The stream is a temporary, so the file is
    // closed when the statement ends and can be read at once.
    void Write(const char* name, const std::string& text) const {
        std::ofstream(mFolder.Path() + "/" + name, std::ios::binary) << text;
    }
    // Binary again, so that the byte order mark and the line ends are compared as they stand in
    // the file. A file that cannot be opened gives an empty string.
    std::string Read(const char* name) const {
        std::ifstream in(mFolder.Path() + "/" + name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    cTempFolder mFolder;
};

TEST_F(CameraPathFile, WhatIsWrittenReadsBackWithSixSignificantDigits) {
    const cCameraPath written = SamplePath();
    ASSERT_EQ(WriteCameraPathFile(File("path.cpt"), written), 0);
    const std::string text = Read("path.cpt");
    // UTF-8 with its mark, one section, keys in lower case, the profile under its file prefix.
    EXPECT_EQ(text.rfind("\xEF\xBB\xBF[CameraPath]", 0), 0u) << text;
    // Six significant digits turn 1234.5678 into 1234.57, so a path can lose precision through the
    // file; the expected text after reading shows the same value.
    EXPECT_NE(text.find("point.0.x=1234.57\n"), std::string::npos) << text;
    EXPECT_NE(text.find("profileprof_point0=0 0.25\n"), std::string::npos) << text;
    EXPECT_NE(text.find("rotationlock=0\n"), std::string::npos) << text;

    // A fresh path shows that the values come from the file and are not left over from the one
    // written.
    cCameraPath read;
    ASSERT_EQ(ReadCameraPathFile(File("path.cpt"), read), 0);
    // The current key is not stored: the first key is current after loading.
    EXPECT_EQ(PathText(read),
              "lock 1 mode 1 locks 1001 blur 0.75 current 0 keys (1234.57 -20 45 1.5) (0.25 300 -90 0.5)");
    EXPECT_EQ(ProfileText(read), ProfileText(written));
}

TEST_F(CameraPathFile, MissingKeysTakeTheirDefaults) {
    // Each case pairs a file's text with the PathText expected after reading it.
    struct cCase {
        const char* name;
        const char* text; // null: no file at all
        const char* path;
    };
    // The defaults seen here are mode 2, no locks, no blur, and 0 0 0 1 for a key. The case of
    // three keys with one value shows that the count alone creates keys: points 1 and 2 appear
    // although the file never mentions them.
    const cCase cases[] = {
        {"missing file", nullptr, "lock 0 mode 2 locks 0000 blur 0 current -1 keys"},
        {"no keys", "[CameraPath]\nPointCount=0\n", "lock 0 mode 2 locks 0000 blur 0 current -1 keys"},
        {"three keys, one value", "[CameraPath]\nPointCount=3\nPoint.0.X=7\n",
         "lock 0 mode 2 locks 0000 blur 0 current 0 keys (7 0 0 1) (0 0 0 1) (0 0 0 1)"},
        {"keys in any case", "[cameraPATH]\npOINTcOUNT=1\npoint.0.zoom=2\nMODE=0\nylock=1\n",
         "lock 0 mode 0 locks 0100 blur 0 current 0 keys (0 0 0 2)"},
        {"keys beyond the count are ignored", "[CameraPath]\nPointCount=1\nPoint.0.X=1\nPoint.1.X=2\n",
         "lock 0 mode 2 locks 0000 blur 0 current 0 keys (1 0 0 1)"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.text != nullptr) {
            Write("case.cpt", c.text);
        } else {
            // Clears away what another case may have left, so that a null text means a missing
            // file wherever it stands in the list.
            std::remove((mFolder.Path() + "/case.cpt").c_str());
        }
        // Starting from a path with no default values proves that missing keys are reset to their
        // defaults and not merely left alone.
        cCameraPath path = SamplePath();
        ASSERT_EQ(ReadCameraPathFile(File("case.cpt"), path), 0);
        EXPECT_EQ(PathText(path), c.path);
        // Without profile keys the profile stays as it was.
        EXPECT_EQ(ProfileText(path), ProfileText(SamplePath()));
    }
}

TEST_F(CameraPathFile, ADamagedFileIsRefusedAndThePathLeftAsItWas) {
    struct cCase {
        const char* name;
        const char* text;
    };
    // An empty file is refused because it lacks the section, whereas a missing file reads as
    // defaults. 65537 is one above the limit. The last case has no count at all, which is allowed,
    // so only the blur can be what refuses it.
    const cCase cases[] = {
        {"not a settings text", "\x01\x02binary\xff"},
        {"empty file", ""},
        {"header without its bracket", "[CameraPath\nPointCount=1\n"},
        {"another section only", "[Camera]\nPointCount=1\n"},
        {"count not a number", "[CameraPath]\nPointCount=many\n"},
        {"negative count", "[CameraPath]\nPointCount=-1\n"},
        {"count beyond the limit", "[CameraPath]\nPointCount=65537\n"},
        {"a position not a number", "[CameraPath]\nPointCount=1\nPoint.0.X=12abc\n"},
        {"a zoom not finite", "[CameraPath]\nPointCount=1\nPoint.0.Zoom=nan\n"},
        {"a blur not finite", "[CameraPath]\nMotionBlur=inf\n"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        Write("damaged.cpt", c.text);
        // The path is made anew for each case, so a change caused by one cannot hide in the next.
        cCameraPath path = SamplePath();
        EXPECT_EQ(ReadCameraPathFile(File("damaged.cpt"), path), FourCC("frmt"));
        EXPECT_EQ(PathText(path), PathText(SamplePath()));
        EXPECT_EQ(ProfileText(path), ProfileText(SamplePath()));
    }
}

TEST_F(CameraPathFile, AFolderInPlaceOfTheFileCannotBeRead) {
    // A folder under the file's name exists but cannot be read as a file, which separates 'open'
    // from both the defaults of a missing file and 'frmt'.
    ASSERT_EQ(std::system(("mkdir " + mFolder.Path() + "/folder.cpt").c_str()), 0);
    cCameraPath path = SamplePath();
    EXPECT_EQ(ReadCameraPathFile(File("folder.cpt"), path), FourCC("open"));
    EXPECT_EQ(PathText(path), PathText(SamplePath()));
    // Writing only has to fail; the code it fails with is left open.
    EXPECT_NE(WriteCameraPathFile(File("folder.cpt"), path), 0);
}

TEST_F(CameraPathFile, WritingOverAFileKeepsItsOtherKeys) {
    // The old file has three points and the new path one. The leftover "Point.2.X" must stay in
    // the text and yet not come back as a key, since the count now says 1.
    Write("old.cpt", "[CameraPath]\nPointCount=3\nPoint.2.X=99\n[Other]\nkept=1\n");
    cCameraPath path;
    path.mPoints = {{5, 6, 0, 1}};
    ASSERT_EQ(WriteCameraPathFile(File("old.cpt"), path), 0);
    const std::string text = Read("old.cpt");
    EXPECT_NE(text.find("point.2.x=99"), std::string::npos) << text;
    EXPECT_NE(text.find("kept=1"), std::string::npos) << text;
    cCameraPath read;
    ASSERT_EQ(ReadCameraPathFile(File("old.cpt"), read), 0);
    EXPECT_EQ(PathText(read), "lock 0 mode 2 locks 0000 blur 0 current 0 keys (5 6 0 1)");
}

TEST_F(CameraPathFile, TheChosenNameTakesTheExtensionCpt) {
    struct cCase {
        const char16_t* chosen;
        const char16_t* forced;
    };
    // Only the last dot of the last part counts: "a.b.c" becomes "a.b.cpt", and the dot in the
    // folder "v1.2" is left alone.
    const cCase cases[] = {
        {u"/tmp/a.txt", u"/tmp/a.cpt"},   {u"/tmp/a", u"/tmp/a.cpt"},
        {u"/tmp/a.b.c", u"/tmp/a.b.cpt"}, {u"/tmp/v1.2/path", u"/tmp/v1.2/path.cpt"},
        {u"/tmp/a.cpt", u"/tmp/a.cpt"},
    };
    for (const cCase& c : cases) {
        EXPECT_EQ(cNarrowText(WithCameraPathExtension(cFilePath(c.chosen)).GetText()).View(),
                  cNarrowText(cWString(c.forced)).View());
    }
}

// 301 / 2 is cut to 150 and 200 * 0.5 gives 100. The locks 1001 and the blur 0.75 are SamplePath's
// own, which Reset keeps.
TEST_F(CameraPathFile, ResetLeavesOneKeyAtTheDocumentCentre) {
    cStoryboard* document = NewDocument(301, 200);
    document->Activate();
    cCameraPath path = SamplePath();
    path.Reset();
    EXPECT_EQ(PathText(path), "lock 0 mode 2 locks 1001 blur 0.75 current -1 keys (150 100 0 1)");
    EXPECT_TRUE(path.mProfile.mKeys.empty());
}

TEST_F(CameraPathFile, AnUndoStepPutsThePathBackAndRedoAppliesItAgain) {
    cStoryboard* document = NewDocument(320, 200);
    document->Activate();
    cMultiProject* clip = GetCurrentProject();
    ASSERT_NE(clip, nullptr);
    // One known key is set directly, without a record, so that undo has a distinct state to return
    // to.
    clip->mCameraPath.mPoints = {{10, 20, 0, 1}};
    const std::string before = PathText(clip->mCameraPath);
    const cCameraPath after = SamplePath();
    ASSERT_TRUE(RecordCameraPathChange(after));
    EXPECT_EQ(PathText(clip->mCameraPath), PathText(after));
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(PathText(clip->mCameraPath), before);
    EXPECT_TRUE(clip->mCameraPath.mProfile.mKeys.empty());
    ASSERT_EQ(RedoLastChange(), 1);
    EXPECT_EQ(PathText(clip->mCameraPath), PathText(after));
    EXPECT_EQ(ProfileText(clip->mCameraPath), ProfileText(after));

    // A drag already made in place: before is the snapshot, after the clip's own path.
    cCameraPath snapshot = clip->mCameraPath;
    // Changes the clip without a record, as a drag does, and then hands the clip's own path over
    // as the after state.
    clip->mCameraPath.mPoints[0].x = 500;
    ASSERT_TRUE(RecordCameraPathChange(snapshot, clip->mCameraPath));
    ASSERT_EQ(UndoLastChange(), 1);
    // Exact equality holds because undo copies the numbers and never passes them through text.
    EXPECT_EQ(clip->mCameraPath.mPoints[0].x, 1234.5678);
}

TEST_F(CameraPathFile, TheRecordCountsItsKeys) {
    cStoryboard* document = NewDocument(320, 200);
    document->Activate();
    cCameraPath none;
    // Neither record is deleted here: once pushed they belong to the history, which is what the
    // assertions check. The first record also empties the clip's path, so the second has no keys
    // before and two after, and the difference is 2 * 32 = 64. That holds only as long as a new
    // clip's path starts without keys.
    cCameraPathUndo* empty = new cCameraPathUndo(none);
    ASSERT_TRUE(empty->WasPushed());
    cCameraPathUndo* two = new cCameraPathUndo(SamplePath());
    ASSERT_TRUE(two->WasPushed());
    EXPECT_EQ(two->MemorySize() - empty->MemorySize(), 2 * 32);
}

} // namespace
