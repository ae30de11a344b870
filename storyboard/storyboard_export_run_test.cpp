#include "storyboard/storyboard_export_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <iterator>
#include <string>
#include <vector>

#include "document/internal/project_test_support.h"
#include "document/shot.h"
#include "formats/internal/warning_test_support.h"
#include "foundation/file.h"
#include "foundation/file_system_tar.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/pointer_array.h"
#include "foundation/result_code.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string_list.h"
#include "platform/display_headless.h"
#include "platform/testing/run_program.h"
#include "platform/testing/temp_folder.h"
#include "shell/main_window.h"
#include "storyboard/storyboard_html_export.h"
#include "storyboard/storyboard_pdf_export.h"

namespace {

namespace fs = std::filesystem;

// The replace question: answers with a fixed choice and records the questions asked.
class cReplaceAnswers {
public:
    // The hook is a plain function, so answer and questions live in statics shared by all
    // instances. Constructing one clears the questions of the one before, so use one at a time.
    explicit cReplaceAnswers(bool yes) {
        Answer() = yes;
        Questions().clear();
        nBase::nUserInteraction::SetYesNoHook(&Ask);
    }
    // Removes the hook altogether and does not restore an earlier one, so nested instances would
    // leave the outer one without effect.
    ~cReplaceAnswers() { nBase::nUserInteraction::SetYesNoHook(nullptr); }
    cReplaceAnswers(const cReplaceAnswers&) = delete;
    cReplaceAnswers& operator=(const cReplaceAnswers&) = delete;

    static std::vector<std::string>& Questions() {
        static std::vector<std::string> questions;
        return questions;
    }

private:
    static bool& Answer() {
        static bool answer = true;
        return answer;
    }
    // Records the message before answering, so a test can tell a question answered No from one
    // that was never asked.
    static bool Ask(const cWString& message, const cWString&, const cWString&) {
        Questions().emplace_back(cNarrowText(message).View());
        return Answer();
    }
};

// Creates missing parent folders and replaces an existing file. Binary mode keeps the size equal
// to the text's length, which the check on the three-byte "old" archive relies on.
void WriteText(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The top-level names of a tar archive as the program's own reader sees them; empty when it cannot read it.
std::vector<std::string> TopLevelNames(const std::string& tarPath) {
    // Deleted here only when opening fails; after that the archive object works on it, so it must
    // not be deleted in this function.
    auto* file = new cFileBasic();
    if (file->OpenRead(PathOf(tarPath)) != 0) {
        delete file;
        return {};
    }
    cFileSystemTarReadOnly archive(file);
    std::vector<std::string> names;
    if (archive.GetRoot() == nullptr)
        return names;
    // Only the root's direct children are listed: board_files appears, the images inside it do
    // not.
    for (int32_t i = 0; i < archive.GetRoot()->children.Count(); ++i)
        names.emplace_back(cNarrowText(static_cast<cTarEntry*>(archive.GetRoot()->children[i])->name).View());
    return names;
}

class StoryboardExportRunTest : public ::testing::Test {
protected:
    // A page as the HTML run leaves it: board.html and board_files with a style sheet and an image folder.
    nStoryboardExportRun::cExportedPage MakePage(const std::string& name, bool withFolder) {
        WriteText(mFolder / (name + ".html"), "<html/>");
        if (withFolder) {
            WriteText(mFolder / (name + "_files/style.css"), "body{}");
            WriteText(mFolder / (name + "_files/images/clip1.png"), "png");
        }
        // The folder path is returned even when no folder was made, which lets tests describe a
        // page whose data folder is missing.
        return {PathOf(mFolder / (name + ".html")), PathOf(mFolder / (name + "_files"))};
    }

    cTempFolder mFolder;
};

TEST_F(StoryboardExportRunTest, PackingMovesEachPageAndItsFolderIntoTheArchive) {
    const std::vector<nStoryboardExportRun::cExportedPage> pages = {MakePage("board", true), MakePage("cover", true)};
    ASSERT_EQ(nStoryboardExportRun::PackPages(PathOf(mFolder / "board.tar"), pages), 0);
    // The comparison includes the order: pages follow the list, and each page file comes before
    // its own folder.
    EXPECT_EQ(TopLevelNames(mFolder / "board.tar"),
              (std::vector<std::string>{"board.html", "board_files", "cover.html", "cover_files"}));
    for (const char* gone : {"board.html", "board_files", "cover.html", "cover_files"})
        EXPECT_FALSE(fs::exists(mFolder / gone)) << gone;

    // The folder's content goes along: the reader finds the nested image.
    auto* file = new cFileBasic();
    ASSERT_EQ(file->OpenRead(PathOf(mFolder / "board.tar")), 0);
    cFileSystemTarReadOnly archive(file);
    cFilePath image(u"board_files/images/clip1.png");
    EXPECT_EQ(archive.Type(image), 3);
}

TEST_F(StoryboardExportRunTest, APageWithoutItsDataFolderIsLeftOutAndLeftInPlace) {
    const std::vector<nStoryboardExportRun::cExportedPage> pages = {MakePage("board", false)};
    ASSERT_EQ(nStoryboardExportRun::PackPages(PathOf(mFolder / "board.tar"), pages), 0);
    EXPECT_EQ(fs::file_size(mFolder / "board.tar"), 1024u); // the two end blocks alone
    // The run returns 0 although it packed nothing. The skipped page never reached the list of
    // packed pages, so it is not deleted.
    EXPECT_TRUE(fs::exists(mFolder / "board.html"));
}

TEST_F(StoryboardExportRunTest, AFailedPackKeepsEveryPageAndLeavesNoArchive) {
    // The second page's folder holds a name no archive may carry: the run fails after the first page is packed.
    std::vector<nStoryboardExportRun::cExportedPage> pages = {MakePage("board", true), MakePage("cover", true)};
    // The control character makes adding cover_files fail after board is completely in the
    // archive. If PackPages deleted pages as it went, board would be lost by then.
    WriteText(mFolder / "cover_files/bad\x01name.png", "png");
    EXPECT_EQ(nStoryboardExportRun::PackPages(PathOf(mFolder / "board.tar"), pages), FourCC("name"));
    EXPECT_FALSE(fs::exists(mFolder / "board.tar"));
    for (const char* kept : {"board.html", "board_files/images/clip1.png", "cover.html", "cover_files/style.css"})
        EXPECT_TRUE(fs::exists(mFolder / kept)) << kept;

    // An archive that cannot be created reports the failure and touches no page.
    EXPECT_NE(nStoryboardExportRun::PackPages(PathOf(mFolder / "missing/board.tar"), pages), 0);
    // Opening the archive fails in the missing folder, and PackPages returns before it looks at a
    // page.
    EXPECT_TRUE(fs::exists(mFolder / "board.html"));
}

TEST_F(StoryboardExportRunTest, TheReplaceQuestionNamesWhatExistsAndNoKeepsIt) {
    // Gives the question a known text, so the complete message can be compared below.
    cReaderWarnings texts({{nStoryboardExportRun::kTextReplaceQuestion, cWString(u"Replace them?")}});
    const nStoryboardExportRun::cExportedPage page = {PathOf(mFolder / "board.html"),
                                                      PathOf(mFolder / "board_files")};
    {
        // Nothing there: no question.
        cReplaceAnswers answers(false);
        // The prepared answer is No, so true can only come from the path where nothing exists.
        EXPECT_TRUE(nStoryboardExportRun::ConfirmReplace(page.page, page.dataFolder));
        EXPECT_TRUE(answers.Questions().empty());
    }
    // A page without its folder is asked about all the same, with both paths.
    MakePage("board", false);
    {
        cReplaceAnswers answers(false);
        EXPECT_FALSE(nStoryboardExportRun::ConfirmReplace(page.page, page.dataFolder));
        ASSERT_EQ(answers.Questions().size(), 1u);
        EXPECT_EQ(answers.Questions()[0],
                  (mFolder / "board.html") + "\n" + (mFolder / "board_files") + "\n\nReplace them?");
    }
    {
        cReplaceAnswers answers(true);
        EXPECT_TRUE(nStoryboardExportRun::ConfirmReplace(page.page, page.dataFolder));
    }
    // Deleting the page alone leaves nothing behind; a page with its folder loses both.
    nStoryboardExportRun::DeletePage(page);
    // The data folder never existed in this case, so DeletePage has to cope with only half of the
    // pair.
    EXPECT_FALSE(fs::exists(mFolder / "board.html"));
    nStoryboardExportRun::DeletePage(MakePage("board", true));
    EXPECT_FALSE(fs::exists(mFolder / "board.html"));
    EXPECT_FALSE(fs::exists(mFolder / "board_files"));
}

TEST_F(StoryboardExportRunTest, PackingOverAnArchiveAsksAndNoLeavesEverything) {
    WriteText(mFolder / "board.tar", "old");
    const nStoryboardExportRun::cExportedPage page = MakePage("board", true);
    cPointerArray noStyles;
    cReplaceAnswers answers(false);
    // No index and no styles are needed: the question about the archive comes before the pages are
    // packed, and No returns there.
    EXPECT_EQ(nStoryboardExportRun::PackHtmlExport(PathOf(mFolder / "board.html"), nullptr, noStyles),
              FourCC("canc"));
    ASSERT_EQ(answers.Questions().size(), 1u);
    // Only the path and the two line breaks after it are compared, hence size() + 2; this test
    // sets no text for the question itself.
    EXPECT_EQ(answers.Questions()[0].substr(0, (mFolder / "board.tar").size() + 2), (mFolder / "board.tar") + "\n\n");
    // Still three bytes: the old archive was neither deleted nor opened for writing.
    EXPECT_EQ(fs::file_size(mFolder / "board.tar"), 3u);
    EXPECT_TRUE(fs::exists(mFolder / "board_files"));
}

TEST_F(StoryboardExportRunTest, AnOutputPathNamingAFolderIsRefusedWithAWarning) {
    cReaderWarnings warnings({{nStoryboardExportRun::kTextOutputIsFolder, cWString(u"names a folder")}});
    // A folder that carries the page's file name, so the output path exists but is no file.
    fs::create_directories(mFolder / "board.html");
    cPointerArray noStyles;
    EXPECT_EQ(nStoryboardExportRun::RunHtmlExport(PathOf(mFolder / "board.html"), nullptr, noStyles),
              FourCC("nofi"));
    ASSERT_EQ(cReaderWarnings::Messages().size(), 1u);
    // Exactly this one message: 'nofi' must not lead to a second warning that the file could not
    // be written.
    EXPECT_EQ(cReaderWarnings::Messages()[0], "names a folder");
}

// Supplies a small document with one named drawing. That name is later searched for in the PDF's
// text to show that the document's content arrived.
class StoryboardPdfRunTest : public cProjectTest {
protected:
    void SetUp() override {
        // A fatal failure in the base set-up only leaves that function; this check stops here
        // before the document is used.
        ASSERT_NO_FATAL_FAILURE(cProjectTest::SetUp());
        mDocument = NewDocument(64, 48);
        mDocument->GetDrawingAt(0)->SetName(cWString(u"Opening"));
    }

    // The banner the program installs (the tests run without an installation folder).
    static void UseShippedBanner(cStoryboard::cExportPDF& pdf) {
        pdf.mBannerImage = PathOf(std::string(CORVANA_RUNTIME_DIR) + "/storyboard/banner.png");
    }

    cTempFolder mFolder;
    cStoryboard* mDocument = nullptr;
};

TEST_F(StoryboardPdfRunTest, ThePdfGoesBesideTheOutputNameWithTheDialogsCopyright) {
    cStoryboard::cExportPDF options(mDocument);
    UseShippedBanner(options);
    options.mShowClipColor = false;
    nStoryboardExportRun::cPdfRunSettings settings;
    // The HTML name is deliberate: the run has to write board.pdf and leave board.html alone.
    settings.outputPath = PathOf(mFolder / "board.html");
    settings.smallLogo = PathOf(mFolder / "no-such-logo.png"); // a missing logo leaves the banner as it is
    settings.copyright = cWString(u"Drawn by the test studio");
    ASSERT_EQ(nStoryboardExportRun::RunPdfExport(mDocument, options, settings), 0);
    ASSERT_TRUE(fs::is_regular_file(mFolder / "board.pdf"));
    EXPECT_FALSE(fs::exists(mFolder / "board.html"));
    // The file checks stand before this line, so they still count on a machine without the tool;
    // only the look inside the PDF is skipped.
    if (RunProgram({"pdfinfo", "-v"}) != 0)
        GTEST_SKIP() << "pdfinfo is needed (scripts/setup installs poppler-utils)";
    std::string info;
    EXPECT_EQ(RunProgram({"pdfinfo", mFolder / "board.pdf"}, &info), 0) << info;
    std::string text;
    // The "-" sends the extracted text to standard output, where RunProgram collects it.
    EXPECT_EQ(RunProgram({"pdftotext", mFolder / "board.pdf", "-"}, &text), 0);
    EXPECT_NE(text.find("Drawn by the test studio"), std::string::npos) << text;
    EXPECT_NE(text.find("Opening"), std::string::npos) << text;
}

TEST_F(StoryboardPdfRunTest, AnExistingPdfIsReplacedOnlyWhenTheUserAgrees) {
    WriteText(mFolder / "board.pdf", "the earlier export");
    cStoryboard::cExportPDF options(mDocument);
    UseShippedBanner(options);
    nStoryboardExportRun::cPdfRunSettings settings;
    settings.outputPath = PathOf(mFolder / "board.pdf");
    {
        cReplaceAnswers answers(false);
        EXPECT_EQ(nStoryboardExportRun::RunPdfExport(mDocument, options, settings), FourCC("canc"));
        ASSERT_EQ(answers.Questions().size(), 1u);
        EXPECT_EQ(answers.Questions()[0].substr(0, (mFolder / "board.pdf").size() + 2),
                  (mFolder / "board.pdf") + "\n\n");
    }
    // Reads the content back, since a file that merely exists could already be a new export.
    std::ifstream kept(mFolder / "board.pdf");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "the earlier export");
    {
        cReplaceAnswers answers(true);
        EXPECT_EQ(nStoryboardExportRun::RunPdfExport(mDocument, options, settings), 0);
    }
    std::ifstream written(mFolder / "board.pdf", std::ios::binary);
    // A PDF file begins with "%PDF-", so five characters are enough to show that the earlier text
    // was replaced.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}).substr(0, 5), "%PDF-");
}

TEST_F(StoryboardPdfRunTest, AWrittenPdfIsOpenedWhenAskedAndAFailedOneIsNamed) {
    auto display = std::make_unique<nPlatform::cHeadlessDisplay>(nPlatform::cHeadlessOptions{});
    // Ownership moves to the backend in the next statement, so this raw pointer is kept for the
    // checks and is valid only until the backend is reset at the end.
    nPlatform::cHeadlessDisplay* shown = display.get();
    SetDisplayBackend(std::move(display));
    cStoryboard::cExportPDF options(mDocument);
    UseShippedBanner(options);
    nStoryboardExportRun::cPdfRunSettings settings;
    settings.outputPath = PathOf(mFolder / "board.pdf");
    settings.openWhenWritten = true;
    EXPECT_EQ(nStoryboardExportRun::RunPdfExport(mDocument, options, settings), 0);
    EXPECT_EQ(shown->GetOpenedAddresses(), std::vector<std::string>{mFolder / "board.pdf"});

    // A banner that cannot be read fails the writer: the user is told, and nothing is opened.
    cReaderWarnings warnings({{nStoryboardExportRun::kTextNotWritten, cWString(u"Cannot write")}});
    WriteText(mFolder / "bad.png", "no picture");
    // No small logo is set, so RunPdfExport keeps this banner from the copied options and the
    // writer meets the unreadable picture.
    options.mBannerImage = PathOf(mFolder / "bad.png");
    settings.outputPath = PathOf(mFolder / "other.pdf");
    EXPECT_NE(nStoryboardExportRun::RunPdfExport(mDocument, options, settings), 0);
    EXPECT_EQ(cReaderWarnings::Messages(), std::vector<std::string>{"Cannot write\n" + (mFolder / "other.pdf")});
    EXPECT_FALSE(fs::exists(mFolder / "other.pdf"));
    // Still the one address from the first run: the failed export was not opened.
    EXPECT_EQ(shown->GetOpenedAddresses().size(), 1u);
    SetDisplayBackend(nullptr);
}

// The main window on a headless display with the keyboard focus and Escape held: every progress gauge reports a stop.
class cEscapeHeld {
public:
    // The display has to be installed before the main window is created on it, and focus is given
    // before the key is pressed.
    cEscapeHeld() {
        auto display = std::make_unique<nPlatform::cHeadlessDisplay>(nPlatform::cHeadlessOptions{});
        mDisplay = display.get();
        SetDisplayBackend(std::move(display));
        mRecord = CreateMainWindow();
        mDisplay->SetFocus(true);
        mDisplay->PushKey(nPlatform::kKeyEscape, true);
    }
    // Takes down in reverse order: the window goes while its display still exists.
    ~cEscapeHeld() {
        DestroyMainWindow(mRecord);
        SetDisplayBackend(nullptr);
    }
    // A copy would destroy the same window a second time.
    cEscapeHeld(const cEscapeHeld&) = delete;
    cEscapeHeld& operator=(const cEscapeHeld&) = delete;

    // To be asserted before a run: without a window the held key would prove nothing.
    bool IsOpen() const { return mRecord != nullptr; }

private:
    nPlatform::cHeadlessDisplay* mDisplay = nullptr;
    cDisplayRecord* mRecord = nullptr;
};

// A storyboard of three shots with two clips each, exported with the installed page templates.
class StoryboardHtmlRunTest : public cProjectTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cProjectTest::SetUp());
        mDocument = NewDocument(64, 48);
        mDocument->SetFilePath(PathOf(mFolder / "board.crvp"));
        // A second drawing for the first shot; the two added shots get one each as well, which
        // gives 3 x 2 = 6 drawings.
        mDocument->GetShot(0)->InsertNewDrawing(1);
        mDocument->InsertShot(1, true)->InsertNewDrawing(1);
        mDocument->InsertShot(2, true)->InsertNewDrawing(1);
        ASSERT_EQ(mDocument->GetDrawingCount(), 6);
        for (int32_t i = 0; i < 6; ++i)
            mDocument->GetDrawingAt(i)->SetName(cWString::Format(u"Panel %d", i + 1));
        mTemplates = PathOf(std::string(CORVANA_RUNTIME_DIR) + "/storyboard");
        // The "out" folder is not created here, so a run has to make it itself.
        mOutput = PathOf(mFolder / "out/board.html");
    }

    // count used styles placed for the output; the index page (owned by the caller) or null.
    cStoryboard::cExportHTMLIndex* Arrange(int32_t count) {
        // Empties the used list but not mStyles, and the loop below places every style in mStyles.
        // A test that calls Arrange twice has to clear mStyles in between.
        mUsed = cPointerArray();
        for (int32_t i = 0; i < count; ++i) {
            mStyles.push_back(std::make_unique<cStoryboard::cExportHTMLSingle>(mTemplates, mDocument));
            // All styles share one name on purpose, so the unique naming further down has work to
            // do.
            mStyles.back()->SetStyleName(cWString(u"Look"));
            mStyles.back()->SetClipOrientation(i % 2);
            mStyles.back()->SetExportFileAnimation(0);
            mUsed.Append(mStyles.back().get());
        }
        // As the dialog places them: the index at the output path, the style pages in its folder's "content".
        cStoryboard::cExportHTMLIndex* index = nullptr;
        // The same limit as in the dialog: one style goes without an index page, two or more get
        // one.
        if (count >= 2) {
            index = new cStoryboard::cExportHTMLIndex(mTemplates, mDocument, mUsed);
            index->AddStyleSheetWriters(index->CreateStyleSheetWriters());
            index->AddScriptWriters(index->CreateScriptWriters());
            index->SetOutputFile(mOutput);
            index->SetWriterFolders();
        }
        cWStringList names;
        for (const auto& style : mStyles) {
            // Needs the index page's output file to be set already, since its resource folder is
            // derived from that. A single style goes beside the output file instead.
            style->SetFolder(index != nullptr
                                 ? cFilePath::Combine(index->GetResourceFolderPath(), cWString(u"content"))
                                 : mOutput.GetParent());
            style->SetPageName(style->GetStyleName());
            // The names given so far are passed in, so two styles called "Look" become "Look" and
            // "Look_0". A single style is renamed again by RunHtmlExport, which gives it the
            // output path's name.
            const cWString name = style->MakeUniquePageName(style->GetPageName(), names);
            style->SetPageName(name);
            names.Append(name);
            style->SetStyleSheetWriters(style->CreateStyleSheetWriters());
            style->SetScriptWriters(style->CreateScriptWriters());
            // Comes last, once folder, page name and writers are settled.
            style->SetWriterFolders();
        }
        return index;
    }

    static std::vector<std::string> Listing(const std::string& folder) {
        std::vector<std::string> names;
        if (!fs::exists(folder))
            return names;
        // Folders are listed as entries of their own, and the walk has no fixed order, which is
        // why the names are sorted before tests compare them.
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            names.push_back(fs::relative(entry.path(), folder).string());
        std::sort(names.begin(), names.end());
        return names;
    }

    cTempFolder mFolder;
    cStoryboard* mDocument = nullptr;
    cFilePath mTemplates;
    cFilePath mOutput;
    std::vector<std::unique_ptr<cStoryboard::cExportHTMLSingle>> mStyles;
    // Points into mStyles, which owns the pages; clearing mStyles leaves these pointers dangling
    // until the next Arrange.
    cPointerArray mUsed;
};

TEST_F(StoryboardHtmlRunTest, OneStyleWritesThePageWithItsFolderBeside) {
    ASSERT_EQ(Arrange(1), nullptr);
    ASSERT_EQ(nStoryboardExportRun::RunHtmlExport(mOutput, nullptr, mUsed), 0);
    EXPECT_TRUE(fs::is_regular_file(mFolder / "out/board.html"));
    const std::vector<std::string> written = Listing(mFolder / "out/board_files");
    EXPECT_TRUE(std::any_of(written.begin(), written.end(),
                            [](const std::string& name) { return name.ends_with(".png") || name.ends_with(".jpg"); }))
        << "the clip images go into board_files";
    // The two extra entries are board.html and board_files itself: with five entries inside the
    // folder, "out" would list seven.
    EXPECT_EQ(Listing(mFolder / "out").size(), written.size() + 2);
}

TEST_F(StoryboardHtmlRunTest, TwoStylesGoIntoTheIndexFolderAndPackIntoOneArchive) {
    std::unique_ptr<cStoryboard::cExportHTMLIndex> index(Arrange(2));
    ASSERT_NE(index, nullptr);
    ASSERT_EQ(nStoryboardExportRun::RunHtmlExport(mOutput, index.get(), mUsed), 0);
    EXPECT_TRUE(fs::is_regular_file(mFolder / "out/board.html"));
    EXPECT_TRUE(fs::is_regular_file(mFolder / "out/board_files/content/Look.html"));
    EXPECT_TRUE(fs::is_regular_file(mFolder / "out/board_files/content/Look_0.html"));
    // The listing is sorted and "." comes before "_", so board.html precedes board_files and all
    // its content.
    EXPECT_EQ(Listing(mFolder / "out").front(), "board.html");

    cReplaceAnswers answers(false); // no archive yet: nothing to ask
    ASSERT_EQ(nStoryboardExportRun::PackHtmlExport(mOutput, index.get(), mUsed), 0);
    EXPECT_TRUE(answers.Questions().empty());
    EXPECT_EQ(TopLevelNames(mFolder / "out/board.tar"), (std::vector<std::string>{"board.html", "board_files"}));
    // The style pages were packed as part of board_files, so deleting the index page's pair
    // removes them too and only the archive remains.
    EXPECT_EQ(Listing(mFolder / "out"), (std::vector<std::string>{"board.tar"}));
}

TEST_F(StoryboardHtmlRunTest, AnOldPageIsReplacedOnlyWhenTheUserAgrees) {
    // Only the page file exists, without a data folder; that alone must bring up the question.
    WriteText(mFolder / "out/board.html", "the earlier page");
    ASSERT_EQ(Arrange(1), nullptr);
    {
        cReplaceAnswers answers(false);
        EXPECT_EQ(nStoryboardExportRun::RunHtmlExport(mOutput, nullptr, mUsed), FourCC("canc"));
        ASSERT_EQ(answers.Questions().size(), 1u);
        EXPECT_EQ(answers.Questions()[0].substr(0, (mFolder / "out/board.html").size()), mFolder / "out/board.html");
        EXPECT_EQ(Listing(mFolder / "out"), (std::vector<std::string>{"board.html"}));
    }
    cReplaceAnswers answers(true);
    // Runs the same page objects again, which works because the answer No returned before Build
    // was called.
    ASSERT_EQ(nStoryboardExportRun::RunHtmlExport(mOutput, nullptr, mUsed), 0);
    std::ifstream page(mFolder / "out/board.html");
    // The doctype text of a newly built page shows that the old content is gone, not just that a
    // file exists.
    EXPECT_NE(std::string(std::istreambuf_iterator<char>(page), {}).find("XHTML 1.0 Strict"), std::string::npos);
}

TEST_F(StoryboardHtmlRunTest, ACancelledOrFailedRunLeavesNothingBehind) {
    {
        std::unique_ptr<cStoryboard::cExportHTMLIndex> index(Arrange(3));
        cEscapeHeld escape;
        ASSERT_TRUE(escape.IsOpen());
        // The gauge is first asked after the first style page, so the index page and one style are
        // already on disk when the stop arrives and have to be removed again.
        EXPECT_EQ(nStoryboardExportRun::RunHtmlExport(mOutput, index.get(), mUsed), FourCC("stop"));
        // Listing also returns an empty list for a missing folder, so it does not matter whether
        // "out" itself stays.
        EXPECT_EQ(Listing(mFolder / "out"), std::vector<std::string>{});
    }
    // An output folder that cannot be made: the page is named to the user and nothing is left.
    cReaderWarnings warnings({{nStoryboardExportRun::kTextNotWritten, cWString(u"Cannot write")}});
    // A plain file where the output needs a folder makes writing fail without depending on access
    // rights.
    WriteText(mFolder / "plain", "a file, not a folder");
    mOutput = PathOf(mFolder / "plain/board.html");
    // Drops the three styles of the cancelled run, which Arrange would otherwise place a second
    // time.
    mStyles.clear();
    ASSERT_EQ(Arrange(1), nullptr);
    EXPECT_NE(nStoryboardExportRun::RunHtmlExport(mOutput, nullptr, mUsed), 0);
    ASSERT_EQ(cReaderWarnings::Messages().size(), 1u);
    EXPECT_EQ(cReaderWarnings::Messages()[0], "Cannot write\n" + (mFolder / "plain/board.html"));
    // The clean-up after the failure must not take the file that stood in the way.
    EXPECT_TRUE(fs::is_regular_file(mFolder / "plain"));
}

} // namespace
