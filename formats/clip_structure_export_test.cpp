#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "document/multi_project.h"
#include "formats/clip_structure_export.h"
#include "formats/internal/clip_export_test_support.h"
#include "foundation/wide_string_list.h"

namespace {

class ClipStructureExport : public cClipExportTest {
protected:
    // Every writer of the clip's structure, with its target named by the file name given.
    std::vector<std::pair<const char*, std::function<bool(const cWString&)>>> Writers(cMultiProject& clip) {
        const cWString project = PathText("walk.crvp");
        return {
            {"exposure sheet",
             [&clip](const cWString& path) { return ExportClipCSV(clip, path, false, false, cWString()); }},
            {"exposure sheet only",
             [&clip](const cWString& path) { return ExportClipCSV(clip, path, false, true, cWString()); }},
            {"Flix",
             [&clip, project](const cWString& path) {
                 return ExportClipFlix(clip, path, 0, cWString(), cWString(), false, project);
             }},
            {"AfterEffects",
             [&clip](const cWString& path) {
                 return ExportClipAfterEffects(clip, path, 11, false, true, cWString(), cWString(), cWStringList());
             }},
            {"sprite sheet", [&clip](const cWString& path) { return ExportClipSpriteSheet(clip, path, 0, 0); }},
        };
    }
};

// A target that cannot be written: each writer tells the user and answers false, and leaves nothing behind; the same
// writers succeed in a writable folder.
TEST_F(ClipStructureExport, AnUnwritableTargetIsReportedAsAFailure) {
    ASSERT_TRUE(WriteTestFile(mFolder / "walk.crvp", "project"));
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
            Warnings().clear();
            EXPECT_FALSE(write(PathText(target))) << what << " " << target;
            EXPECT_EQ(Warnings().size(), 1u) << what << " " << target;
        }
        Warnings().clear();
        EXPECT_TRUE(write(PathText("fine/out.txt"))) << what;
        EXPECT_TRUE(Warnings().empty()) << what;
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(mFolder / "blocker"));
    EXPECT_TRUE(std::filesystem::is_empty(mFolder / "locked"));
}

} // namespace
