/*
 * Drives the file dialogs and the folder chooser with a scripted answer in place of a user. The
 * fixture installs a hook for the text question; the hook records the message and the proposed
 * text, then confirms or cancels as the globals tell it. The dialogs look at the disk to tell
 * files from folders, so a real folder tree is made for each test. The tests compare what was
 * asked, the result, and the texts passed by reference afterwards.
 */
#include "app/system_dialogs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "platform/testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// The scripted user: what the question showed and proposed, and the answer given (or a cancel).
struct cQuestion {
    std::string message;
    std::string proposed;
};
// Grows by one entry per question. The table tests clear it before each case, so a size of 1 shows
// that the call asked exactly once.
std::vector<cQuestion> gAsked;
bool gConfirm = true;
std::string gSystemDialogsAnswer;

bool SystemDialogsAnswer(const cWString& message, cWString& value) {
    // Recorded before the answer is stored, because value brings the proposal in and carries the
    // answer out.
    gAsked.push_back({Narrow(message), Narrow(value)});
    if (gConfirm)
        value = Wide(gSystemDialogsAnswer);
    return gConfirm;
}

class SystemDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(mFolder.Path().empty());
        fs::create_directories(mFolder / "pictures/sub");
        // The temporary stream closes at the end of the statement, so the file is on disk before a
        // dialog looks for it. It also serves as the path that exists but is no folder.
        std::ofstream(mFolder / "pictures/old.png") << "x";
        gAsked.clear();
        gConfirm = true;
        gSystemDialogsAnswer.clear();
        nBase::nUserInteraction::SetTextHook(SystemDialogsAnswer);
    }
    // The hook outlives the fixture, so it is taken out here to keep the scripted answers from
    // later tests.
    void TearDown() override { nBase::nUserInteraction::SetTextHook(nullptr); }

    cTempFolder mFolder;
};

TEST_F(SystemDialogsTest, FileDialogStartsWhereTheCallerSaysAndReturnsTheFullPath) {
    const std::string pictures = mFolder / "pictures";
    struct cCase {
        const char* name;
        std::string folder;
        std::string file;
        bool save;
        std::string proposed;
        std::string answer;
        int32_t result;
        std::string chosen; // the file text afterwards
    };
    // Only the parent of an answer has to exist: "sub/out.png" is accepted because pictures/sub is
    // there, though out.png is not. The draft.png case starts from a path that does not exist, so
    // its parent becomes the start and its name the proposal; the answer then loses its two blanks
    // and is joined to pictures.
    const std::vector<cCase> cases = {
        {"empty folder, file names a folder", "", pictures, false, pictures, "old.png", 1, pictures + "/old.png"},
        {"empty folder, file names a file", "", pictures + "/old.png", false, pictures, pictures + "/new.png", 1,
         pictures + "/new.png"},
        {"existing folder", pictures, "ignored", true, pictures, "sub/out.png", 1, pictures + "/sub/out.png"},
        {"folder text names a file", pictures + "/draft.png", "", true, pictures + "/draft.png", "  draft.png", 1,
         pictures + "/draft.png"},
        {"answer in a missing folder", pictures, "kept", true, pictures, "nowhere/out.png", 0, "kept"},
        {"answer names a folder", pictures, "kept", false, pictures, "sub", 0, "kept"},
        {"empty answer", pictures, "kept", false, pictures, "", 0, "kept"},
    };
    for (const cCase& c : cases) {
        gAsked.clear();
        gSystemDialogsAnswer = c.answer;
        cWString folder = Wide(c.folder);
        cWString file = Wide(c.file);
        const int32_t result = c.save ? RunSystemSaveDialog(folder, file, cWString(u"Pick"), nullptr, 0)
                                      : RunSystemOpenDialog(folder, file, cWString(u"Pick"), nullptr, 0);
        EXPECT_EQ(result, c.result) << c.name;
        ASSERT_EQ(gAsked.size(), 1u) << c.name;
        EXPECT_EQ(gAsked[0].proposed, c.proposed) << c.name;
        EXPECT_EQ(Narrow(file), c.chosen) << c.name;
        // A choice empties the folder text, while a refusal must leave it as it was given.
        EXPECT_EQ(Narrow(folder), c.result == 1 ? "" : c.folder) << c.name;
    }
}

TEST_F(SystemDialogsTest, CancelLeavesBothTextsAndTheFiltersAreShown) {
    gConfirm = false;
    cWString folder = Wide(mFolder / "pictures");
    cWString file(u"name");
    // The zero that ends the literal follows the written one and so closes the list. Its four
    // entries make two pairs, and index 1 puts the images before "All files".
    const char16_t filters[] = u"All files\0*.*\0Images\0*.png;*.jpg\0";
    EXPECT_EQ(RunSystemFileDialog(false, folder, file, cWString(u"Open image"), cWString(), filters, 1), 0);
    EXPECT_EQ(Narrow(folder), mFolder / "pictures");
    EXPECT_EQ(Narrow(file), "name");
    ASSERT_EQ(gAsked.size(), 1u);
    EXPECT_EQ(gAsked[0].message, "Open image\nImages (*.png;*.jpg); All files (*.*)");
}

TEST_F(SystemDialogsTest, FolderChooserTakesOnlyExistingFolders) {
    const std::string pictures = mFolder / "pictures";
    struct cCase {
        bool confirm;
        std::string answer;
        bool result;
        std::string path;
    };
    // An answer is taken within the current path unless it starts with a slash, so "sub" becomes
    // pictures/sub. The path old.png is refused although it exists, since it is a file.
    const std::vector<cCase> cases = {
        {true, "sub", true, pictures + "/sub"}, {true, mFolder.Path(), true, mFolder.Path()},
        {true, "missing", false, pictures},     {true, pictures + "/old.png", false, pictures},
        {false, "sub", false, pictures}, // cancelled: the text stays as it was given, slashes and all
    };
    for (const cCase& c : cases) {
        gConfirm = c.confirm;
        gSystemDialogsAnswer = c.answer;
        gAsked.clear();
        cWString path = Wide(pictures);
        EXPECT_EQ(BrowseForFolder(path, cWString(u"Set test folder"), cWString()), c.result) << c.answer;
        EXPECT_EQ(Narrow(path), c.path) << c.answer;
        ASSERT_EQ(gAsked.size(), 1u);
        EXPECT_EQ(gAsked[0].proposed, pictures);
        // The empty second text adds no line of its own, which leaves the title directly above the
        // current path.
        EXPECT_EQ(gAsked[0].message, "Set test folder\n" + pictures);
    }
}

} // namespace
