/*
 * Checks the clip-structure exports from outside, through return values, user warnings and the
 * files left in a temporary folder. One fixture runs a table of writers against targets that must
 * fail and one that must succeed, so the same expectations hold for each writer. The other fixture
 * sets up a clip of four frames and exports layered Photoshop ranges from it, with and without a
 * progress bar that asks to stop.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/internal/project_test_support.h"
#include "document/multi_project.h"
#include "document/shot.h"
#include "formats/clip_structure_export.h"
#include "formats/internal/clip_export_test_support.h"
#include "foundation/file_path.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string_list.h"
#include "platform/testing/temp_folder.h"

namespace {

class ClipStructureExport : public cClipExportTest {
protected:
    // Every writer of the clip's structure, with its target named by the file name given.
    std::vector<std::pair<const char*, std::function<bool(const cFilePath&)>>> Writers(cMultiProject& clip) {
        // The Flix entry captures this path by value because the returned functions outlive the
        // local. The clip is captured by reference and must stay alive as long as the table is
        // used.
        const cFilePath project(PathText("walk.crvp"));
        return {
            {"exposure sheet",
             [&clip](const cFilePath& path) { return ExportExposureSheet(clip, path, false, false, cWString()); }},
            {"exposure sheet only",
             [&clip](const cFilePath& path) { return ExportExposureSheet(clip, path, false, true, cWString()); }},
            {"Flix",
             [&clip, project](const cFilePath& path) {
                 return ExportFlixShot(clip, path, 0, cWString(), cWString(), false, project);
             }},
            {"AfterEffects",
             [&clip](const cFilePath& path) {
                 return ExportAfterEffects(clip, path, 11, false, true, cWString(), cWString(), cWStringList());
             }},
            {"sprite sheet", [&clip](const cFilePath& path) { return ExportSpriteSheet(clip, path, 0, 0); }},
        };
    }
};

// A target that cannot be written: each writer tells the user and answers false, and leaves nothing behind; the same
// writers succeed in a writable folder.
TEST_F(ClipStructureExport, AnUnwritableTargetIsReportedAsAFailure) {
    ASSERT_TRUE(WriteTestFile(mFolder / "walk.crvp", "project"));
    // A regular file used as a parent folder fails for the super-user too, so at least one failing
    // target is tested under any account.
    ASSERT_TRUE(WriteTestFile(mFolder / "blocker", "a file where a folder should be"));
    ASSERT_EQ(mkdir((mFolder / "locked").c_str(), 0555), 0);
    ASSERT_EQ(mkdir((mFolder / "fine").c_str(), 0700), 0);
    cMultiProject* clip = MakeClip(4, 4);
    AddLayer(clip, u"Ink", 0, {{u"a", 0xff0000, 2}});
    std::vector<std::string> targets = {"blocker/out.txt"};
    // Permissions do not hold back the super-user.
    if (geteuid() != 0)
        targets.push_back("locked/out.txt");
    for (const auto& [what, write] : Writers(*clip)) {
        for (const std::string& target : targets) {
            // Emptied before each write so that the count below belongs to one writer and one
            // target.
            Warnings().clear();
            EXPECT_FALSE(write(cFilePath(PathText(target)))) << what << " " << target;
            EXPECT_EQ(Warnings().size(), 1u) << what << " " << target;
        }
        // The same writer and clip now get a good folder, which shows that the refusals above came
        // from the target and not from the clip.
        Warnings().clear();
        EXPECT_TRUE(write(cFilePath(PathText("fine/out.txt")))) << what;
        EXPECT_TRUE(Warnings().empty()) << what;
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(mFolder / "blocker"));
    // Holds trivially for the super-user, for whom this folder was not among the targets.
    EXPECT_TRUE(std::filesystem::is_empty(mFolder / "locked"));
}

// A progress bar that asks to stop once its position reaches 1.
class cStopAtFirstFrame : public nBase::nUserInteraction::cProgressBarDefault {
public:
    // Answering true is the request to stop: position 0 goes on, position 1 ends the export.
    bool SetPosition(int32_t position) override { return position >= 1; }
};

class ClipStructureFrontEnds : public cProjectTest {
protected:
    void SetUp() override {
        // A fatal assertion leaves only the function it stands in, so the base set-up needs this
        // wrapper to end this one as well.
        ASSERT_NO_FATAL_FAILURE(cProjectTest::SetUp());
        cStoryboard* document = NewDocument(24, 16);
        document->Activate();
        // Four frames give the ranges 3 to 0 and 3 to 1 used below real frames to export.
        ASSERT_NO_FATAL_FAILURE(SetLength(document->GetDrawingAt(0), 4));
        mClip = GetCurrentProject();
        ASSERT_NE(mClip, nullptr);
    }
    void TearDown() override {
        // Done here rather than in the test body so that the factory is also reset after a failed
        // assertion and cannot reach later tests.
        nBase::nUserInteraction::SetProgressBarFactory(nullptr);
        cProjectTest::TearDown();
    }

    std::vector<std::string> Names() const {
        std::vector<std::string> names = mFolder.Names();
        // Sorted so that the comparisons do not depend on the order in which the folder lists its
        // files.
        std::sort(names.begin(), names.end());
        return names;
    }

    cTempFolder mFolder;
    cMultiProject* mClip = nullptr;
};

TEST_F(ClipStructureFrontEnds, AStoppedPsdRangeIsNoSuccessAndKeepsWhatItWrote) {
    nBase::nUserInteraction::SetProgressBarFactory(
        []() -> nBase::nUserInteraction::cProgressBarInterface* { return new cStopAtFirstFrame; });
    // The range covers four frames, but the bar stops at position 1, so just the first document of
    // the sequence is there.
    EXPECT_FALSE(ExportLayeredPsdRange(*mClip, PathOf(mFolder / "frame.psd"), 3, 0));
    EXPECT_EQ(Names(), (std::vector<std::string>{"frame00000.psd"}));
}

TEST_F(ClipStructureFrontEnds, APsdRangeInReverseOrderWritesEveryFrame) {
    // Frames 1 to 3 come out numbered 0 to 2: the number counts documents, not clip frames. The
    // .tif ending is replaced by .psd.
    EXPECT_TRUE(ExportLayeredPsdRange(*mClip, PathOf(mFolder / "frame.tif"), 3, 1));
    EXPECT_EQ(Names(), (std::vector<std::string>{"frame00000.psd", "frame00001.psd", "frame00002.psd"}));
}

} // namespace
