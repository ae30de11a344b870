// The text file commands through the dispatcher: lines and folder entries read, the write verbs and their answers,
// the once-per-run write permission and its question, and the refusal of paths that climb out through "..".
#include "mainwindow/text_file_commands.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "mainwindow/diagnostics_menu.h"
#include "playback/remote_control.h"
#include "script/command_dispatcher.h"
#include "script/command_shared.h"
#include "script/command_table.h"

namespace {

namespace fs = std::filesystem;

// The question hook is a free function without access to the fixture, so its count, its reply and
// the last text live in globals that SetUp resets.
int gTextFileQuestions = 0;
bool gTextFileQuestionAnswer = false;
std::string gLastQuestion;

// Stands in for the dialog, so no test waits for a user.
bool RecordingYesNo(const cWString& message, const cWString& /*yes*/, const cWString& /*no*/) {
    ++gTextFileQuestions;
    gLastQuestion = Narrow(message);
    return gTextFileQuestionAnswer;
}

// Gives each test its own folder, unasked permission and a recorded question. Permission, popup
// setting, hook and command table are global, so TearDown puts them back for whatever runs next.
class TextFileCommands : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/textfilecmdXXXXXX";
        // mkdtemp writes the final name over the X characters, so the pattern has to be a writable
        // array.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        mFolder = pattern;
        InstallTextFileCommands();
        SetScriptWritePermission(0);
        // Saved here because the tests switch the popup on and off.
        mPopup = GetScriptWriteFilePopup();
        gTextFileQuestions = 0;
        gTextFileQuestionAnswer = false;
        gLastQuestion.clear();
        nBase::nUserInteraction::SetYesNoHook(RecordingYesNo);
    }
    void TearDown() override {
        nBase::nUserInteraction::SetYesNoHook(nullptr);
        SetScriptWriteFilePopup(mPopup);
        SetScriptWritePermission(0);
        for (const char* name : {"cv_readtextfile", "cv_writetextfile", "cv_magicnumber"}) {
            SetCommandHandler(name, nullptr);
        }
        fs::remove_all(mFolder);
    }
    // A plain command gives its bare answer; commands in square brackets give each answer in
    // brackets.
    static std::string Run(const std::string& command) { return Narrow(RunCommandToString(Wide(command))); }
    std::string Path(const std::string& name) const { return mFolder + "/" + name; }
    void Write(const std::string& name, const std::string& bytes) const {
        // The temporary stream is closed at the end of the statement, so the bytes are on disk
        // before a command reads them. Binary mode keeps "\r\n" as written.
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }
    // Binary as well, so the line ends the commands write can be compared exactly.
    std::string Read(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }

    std::string mFolder;
    bool mPopup = true;
};

TEST_F(TextFileCommands, ReadsLinesWithTheirLineEnds) {
    // Three kinds of ending: a line feed, a carriage return with line feed, and none on the last
    // line.
    Write("three.txt", "abc\nde\r\nf");
    // 5001 bytes with the line feed. The buffer of 4095 keeps one place for the terminator, so the
    // first read gives 4094 characters and the second the other 906 and the line feed.
    Write("long.txt", std::string(5000, 'x') + "\n");
    const std::string three = Path("three.txt");
    struct {
        std::string arguments;
        std::string answer;
    } const cases[] = {
        {"0 " + three, "0 abc\n"},
        {"1 " + three, "1 de\r\n"},
        {"2 " + three, "2 f"},
        {"3 " + three, "EOF"},
        {"5 " + three, "EOF"},
        {"-1 " + three, "EOF"},
        // The count of lines to read is one more than the number: the largest int must not wrap.
        {"2147483647 " + three, "EOF"},
        {"0 " + Path("missing.txt"), "Cannot open"},
        {"0", ""},
        {"", ""},
        // A line longer than the buffer comes as several.
        {"0 " + Path("long.txt"), "0 " + std::string(4094, 'x')},
        {"1 " + Path("long.txt"), "1 " + std::string(906, 'x') + "\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run("cv_readtextfile " + c.arguments), c.answer) << c.arguments;
    }
    // Two commands in one call each open the file for themselves, and one reaching the end does
    // not disturb the other's answer.
    EXPECT_EQ(Run("[cv_readtextfile 0 " + three + "][cv_readtextfile 9 " + three + "]"), "[0 abc\n][EOF]");
    EXPECT_EQ(Run("cv_readtextfile 0 \"" + three + "\""), "0 abc\n");
}

TEST_F(TextFileCommands, ListsAFolderEntryByEntry) {
    fs::create_directory(Path("dir"));
    // A single entry, so the test does not depend on the order of the listing.
    Write("dir/only.txt", "x");
    EXPECT_EQ(Run("cv_readtextfile 0 " + Path("dir")), "0 only.txt");
    // "." and ".." are skipped; otherwise number 1 would name an entry.
    EXPECT_EQ(Run("cv_readtextfile 1 " + Path("dir")), "EOF");
    EXPECT_EQ(Run("cv_readtextfile -1 " + Path("dir")), "EOF");
}

TEST_F(TextFileCommands, RefusesPathsThatClimbThroughParentFolders) {
    fs::create_directory(Path("sub"));
    Write("secret.txt", "hidden\n");
    fs::create_directory(Path("sub/inner"));
    // No question can refuse the writes now, so each "Forbidden" below comes from the path.
    SetScriptWriteFilePopup(false);
    const std::string up = Path("sub/../secret.txt");
    // The file behind this path exists and is readable, so the answer is not that of a missing
    // file.
    EXPECT_EQ(Run("cv_readtextfile 0 " + up), "Cannot open");
    // This path names a real folder; the check comes before the folder listing, so no entry is
    // given away.
    EXPECT_EQ(Run("cv_readtextfile 0 " + Path("sub/inner/..")), "Cannot open");
    EXPECT_EQ(Run("cv_writetextfile Exists " + up), "");
    EXPECT_EQ(Run("cv_writetextfile Create " + Path("sub/../made.txt") + " text"), "Forbidden");
    EXPECT_EQ(Run("cv_writetextfile strict Append " + up + " more"), "Forbidden");
    EXPECT_EQ(Run("cv_writetextfile Remove " + up), "Forbidden");
    EXPECT_EQ(Run("cv_writetextfile MkDir " + Path("sub/../madedir")), "Forbidden");
    EXPECT_FALSE(fs::exists(Path("made.txt")));
    EXPECT_FALSE(fs::exists(Path("madedir")));
    // Neither the Append nor the Remove above got through to the file.
    EXPECT_EQ(Read("secret.txt"), "hidden\n");
    // The refusal is about the path, not the permission: a plain path still writes.
    EXPECT_EQ(Run("cv_writetextfile Create " + Path("sub/made.txt") + " text"), "text\r\n");
}

TEST_F(TextFileCommands, CreatesAppendsMakesAndRemoves) {
    // Writes are granted without asking, which the count at the end confirms.
    SetScriptWriteFilePopup(false);
    const std::string file = Path("out.txt");
    EXPECT_EQ(Run("cv_writetextfile Exists " + file), "");
    EXPECT_EQ(Run("cv_writetextfile Create " + file + " hello world"), "hello world\r\n");
    // Verbs are matched without regard to case.
    EXPECT_EQ(Run("cv_writetextfile append " + file + " again"), "again\r\n");
    // Append kept the first line and added after it.
    EXPECT_EQ(Read("out.txt"), "hello world\r\nagain\r\n");
    // The prefix and its value are dropped before the verb is read, so the text is still only "n".
    EXPECT_EQ(Run("cv_writetextfile encoding native Append " + file + " n"), "n\r\n");
    EXPECT_EQ(Read("out.txt"), "hello world\r\nagain\r\nn\r\n");
    EXPECT_EQ(Run("cv_writetextfile Exists " + file), file);
    EXPECT_EQ(Run("[cv_writetextfile EXISTS " + file + "]"), "[" + file + "]");
    EXPECT_EQ(Run("cv_writetextfile Remove " + file), "");
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(Run("cv_writetextfile MkDir " + Path("made")), Path("made"));
    EXPECT_TRUE(fs::is_directory(Path("made")));
    EXPECT_EQ(Run("cv_writetextfile MkDir " + Path("made")), "Exists");
    // Create makes the file but not the folder around it.
    EXPECT_EQ(Run("cv_writetextfile Create " + Path("nofolder/x.txt") + " a"), "Cannot open");
    // Too few words, or an unknown verb: nothing.
    for (const char* arguments : {"", "Create", "strict Create", "encoding utf8 Create", "Rename /tmp/x"}) {
        // "encoding utf8 Create" has three words but only one left once the prefix is gone.
        // "Rename" has enough words and matches no verb.
        EXPECT_EQ(Run(std::string("cv_writetextfile ") + arguments), "") << arguments;
    }
    EXPECT_EQ(gTextFileQuestions, 0);
}

TEST_F(TextFileCommands, AsksOnceBeforeTheFirstWrite) {
    SetScriptWriteFilePopup(true);
    const std::string file = Path("asked.txt");
    gTextFileQuestionAnswer = false;
    EXPECT_EQ(Run("cv_writetextfile Create " + file + " a"), "Forbidden");
    // The refusal came before the file was opened for writing.
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(GetScriptWritePermission(), -1);
    // Refused for the rest of the run, without asking again; testing for a file still answers.
    gTextFileQuestionAnswer = true;
    // The prepared reply is now yes, so "Forbidden" shows that the stored refusal was used.
    EXPECT_EQ(Run("cv_writetextfile MkDir " + Path("d")), "Forbidden");
    EXPECT_EQ(Run("cv_writetextfile Remove " + Path("d")), "Forbidden");
    EXPECT_EQ(Run("cv_writetextfile Exists " + mFolder), mFolder);
    EXPECT_EQ(gTextFileQuestions, 1);

    // Back to the state of a fresh run, with yes still prepared as the reply.
    SetScriptWritePermission(0);
    gTextFileQuestions = 0;
    EXPECT_EQ(Run("cv_writetextfile Create " + file + " a"), "a\r\n");
    EXPECT_EQ(Run("cv_writetextfile Append " + file + " b"), "b\r\n");
    // Two writes, one question: the first yes was kept for the second.
    EXPECT_EQ(gTextFileQuestions, 1);
    EXPECT_EQ(Read("asked.txt"), "a\r\nb\r\n");
}

TEST_F(TextFileCommands, AskUserGrantsOrRefusesTheWholeRun) {
    SetScriptWriteFilePopup(true);
    gTextFileQuestionAnswer = true;
    EXPECT_EQ(Run("cv_writetextfile AskUser note"), "OK");
    // The script's note stands on its own line above the standard question.
    EXPECT_EQ(gLastQuestion, "note\n" + Narrow(nBase::nUserInteraction::LocalizedText(200000)));
    EXPECT_EQ(Run("cv_writetextfile Create " + Path("a.txt") + " x"), "x\r\n");
    // The Create after the grant did not ask again.
    EXPECT_EQ(gTextFileQuestions, 1);

    gTextFileQuestionAnswer = false;
    // Without a note the question is the standard text alone. The new answer replaces the grant
    // given above.
    EXPECT_EQ(Run("cv_writetextfile askuser"), "Forbidden");
    EXPECT_EQ(gLastQuestion, Narrow(nBase::nUserInteraction::LocalizedText(200000)));
    EXPECT_EQ(Run("cv_writetextfile Create " + Path("b.txt") + " x"), "Forbidden");
    EXPECT_FALSE(fs::exists(Path("b.txt")));
}

TEST_F(TextFileCommands, StrictUsesTheNameAsWritten) {
    // A relative name is looked for in the script search folders, the temporary folder among them; strict takes the
    // text as the path itself.
    const char* temp = getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    const std::string tempFolder = temp && *temp ? temp : "/tmp";
    // The process id keeps test processes that run at the same time from sharing this file, which
    // lies outside the test's own folder.
    const std::string name = "textfilecmd_strict_" + std::to_string(getpid()) + ".txt";
    std::ofstream(tempFolder + "/" + name) << "x";
    // The answer is the full path found, not the name that was given.
    EXPECT_EQ(Run("cv_writetextfile Exists " + name), tempFolder + "/" + name);
    // The file still exists in the temporary folder, but strict does not search there.
    EXPECT_EQ(Run("cv_writetextfile strict Exists " + name), "");
    fs::remove(tempFolder + "/" + name);
}

TEST_F(TextFileCommands, MagicNumberAnswersNothing) {
    EXPECT_EQ(Run("cv_magicnumber 12345"), "");
    // The brackets appear even though the answer between them is empty.
    EXPECT_EQ(Run("[cv_magicnumber 1000]"), "[]");
    // The text reaches the diagnostics menu as it is: 57 turns the playback trace on.
    EXPECT_FALSE(cRemoteControl::GetDiagnostics());
    EXPECT_EQ(Run("cv_magicnumber 57"), "");
    // The trace was checked to be off just before, so it was this command that turned it on.
    EXPECT_TRUE(cRemoteControl::GetDiagnostics());
    // The trace is global and TearDown leaves it alone, so the test resets it here.
    ResetDiagnostics();
}

} // namespace
