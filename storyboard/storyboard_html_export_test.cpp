/*
 * Exercises the HTML export of a storyboard, from page naming and text escaping up to whole sites
 * written to disk. The fixture supplies a document, a temporary folder and a template path inside
 * it. A typical test gives a page its folder, name and writers, calls SetWriterFolders so that the
 * writers know where to write, then runs Build and Write in that order. Two logging writers record
 * their calls and deletions in the fixture's log, which makes order and ownership comparable as
 * lists of strings. Finished pages are judged from outside, by python3 and xmllint run through the
 * shell.
 */
#include "storyboard/storyboard_html_export.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "config/localisation.h"
#include "document/document.h"
#include "document/internal/project_test_support.h"
#include "document/shot.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/result_code.h"
#include "foundation/wide_string_list.h"
#include "platform/testing/temp_folder.h"
#include "storyboard/storyboard_html_scripts.h"
#include "storyboard/storyboard_html_styles.h"

namespace {

// What the page's writers were asked to do, in order.
using cHtmlWriterLog = std::vector<std::string>;

// A style sheet writer with a general sheet whose building and writing answer the given codes (0: the writer's own
// work), recording every call and its deletion.
class cLoggedStyleSheet : public cStoryboard::cExportCSSCustom {
public:
    // The general text gives the inherited Write something to put on disk, so a test can make it
    // fail on the folder.
    cLoggedStyleSheet(const char16_t* name, cHtmlWriterLog* log, int32_t buildCode = 0, int32_t writeCode = 0)
        : cExportCSSCustom(cWString(name)), mLog(log), mBuildCode(buildCode), mWriteCode(writeCode) {
        SetGeneralText(cWString(u"body { margin: 0; }\n"));
    }
    // A copy keeps the same log pointer and name, so a clone's calls land in the log exactly as
    // the original's would.
    cLoggedStyleSheet(const cLoggedStyleSheet& other) = default;
    // Deletion writes to the log, so the log must outlive the writer. The fixture's mLog does,
    // because the pages owning the writers are locals of the test body.
    ~cLoggedStyleSheet() override { mLog->push_back("delete " + Narrow(GetBaseName())); }
    cExportCSS* Clone() const override { return new cLoggedStyleSheet(*this); }
    int32_t Build() override {
        mLog->push_back("build " + Narrow(GetBaseName()));
        // A nonzero code replaces the inherited build instead of following it, so such a sheet
        // gets no content from Build.
        return mBuildCode != 0 ? mBuildCode : cExportCSSCustom::Build();
    }
    int32_t Write() override {
        mLog->push_back("write " + Narrow(GetBaseName()));
        return mWriteCode != 0 ? mWriteCode : cExportCSSCustom::Write();
    }

private:
    cHtmlWriterLog* mLog;
    int32_t mBuildCode;
    int32_t mWriteCode;
};

// The script counterpart of the logged sheet, without forced codes. It logs GetFileName, which
// carries the ending added by the cExportJS constructor: a writer made as "script" appears as
// "build script.js", while a sheet named "a" appears as "build a".
class cLoggedScript : public cStoryboard::cExportJSCustom {
public:
    cLoggedScript(const char16_t* name, cHtmlWriterLog* log) : cExportJSCustom(cWString(name)), mLog(log) {
        SetCustomText(cWString(u"var shown = 1;\n"));
    }
    cLoggedScript(const cLoggedScript& other) = default;
    ~cLoggedScript() override { mLog->push_back("delete " + Narrow(GetFileName())); }
    cExportJS* Clone() const override { return new cLoggedScript(*this); }
    int32_t Build() override {
        mLog->push_back("build " + Narrow(GetFileName()));
        return cExportJSCustom::Build();
    }
    int32_t Write() override {
        mLog->push_back("write " + Narrow(GetFileName()));
        return cExportJSCustom::Write();
    }

private:
    cHtmlWriterLog* mLog;
};

// Runs python3 over a written page: parses it with xml.etree and prints what the script asks; "error" and the
// parser's message when the page is not well formed.
std::string RunPython(const std::string& script, const std::string& path) {
    // The script and the path go to the shell between single quotes, so neither may contain one;
    // the Python texts in this file use double quotes throughout. Error output is merged in, so a
    // Python traceback ends up in the compared text and fails the test.
    const std::string command = "python3 -c '" + script + "' '" + path + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return "error: no python3";
    }
    std::string output;
    char block[4096];
    size_t got = 0;
    // Reads until fread returns 0, so output longer than one block is gathered whole; got keeps a
    // partly filled last block from adding stale bytes.
    while ((got = fread(block, 1, sizeof block, pipe)) > 0) {
        output.append(block, got);
    }
    pclose(pipe);
    return output;
}

// What xmllint says of a page checked against the XHTML 1.0 Strict document type, found in the installed catalog
// (never on the network): nothing for a valid page.
std::string ValidateStrictXhtml(const std::string& path) {
    // With --noout the parsed page is not echoed, which is what lets an empty string stand for a
    // valid page.
    const std::string command = "xmllint --valid --noout --nonet '" + path + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return "no xmllint";
    }
    std::string output;
    char block[4096];
    size_t got = 0;
    while ((got = fread(block, 1, sizeof block, pipe)) > 0) {
        output.append(block, got);
    }
    const int status = pclose(pipe);
    // The mark keeps a run that fails without printing anything from looking like a valid page,
    // since callers compare the result with "".
    return status == 0 ? output : output + "(failed)";
}

// Prints, one per line: the root's tag, then for every style sheet and script link its target and whether that file
// exists, then every text of the list of
// styles and of the property values.
const char kHtmlPageDump[] = R"PY(
import os, sys, xml.etree.ElementTree as E
try:
    root = E.parse(sys.argv[1]).getroot()
except E.ParseError as e:
    print("error", e); sys.exit(0)
ns = "{http://www.w3.org/1999/xhtml}"
print(root.tag)
for e in root.iter():
    if e.tag in (ns + "link", ns + "script"):
        link = e.get("href") or e.get("src")
        found = os.path.isfile(os.path.join(os.path.dirname(sys.argv[1]), link))
        print("head", link, "ok" if found else "missing")
for ul in root.iter(ns + "ul"):
    for a in ul.iter(ns + "a"):
        print("style", a.get("href"), repr(("".join(a.itertext())).strip()))
for d in root.iter(ns + "div"):
    if d.get("class") == "value":
        print("value", repr("".join(d.itertext())))
)PY";

class StoryboardHtmlExportTest : public cProjectTest {
protected:
    void SetUp() override {
        // A fatal assertion leaves just the function it is in, so without this wrapper a failed
        // base set-up would carry on into the code below.
        ASSERT_NO_FATAL_FAILURE(cProjectTest::SetUp());
        // Page texts are looked up by number, so they are fixed here; expectations such as
        // "Generated by" in the footer depend on these entries.
        for (const auto& [id, text] : std::vector<std::pair<uint32_t, const char*>>{{2, "en"},
                                                                                    {9580305, "Properties"},
                                                                                    {9580306, "Styles"},
                                                                                    {9580309, "Generated by"},
                                                                                    {9580310, "%Y-%m-%d"},
                                                                                    {9580311, "%H:%M"},
                                                                                    {9580006, "Title"},
                                                                                    {9580008, "Author"}}) {
            SetLocalizedText(nullptr, id, text, 0, MultiByteToWString(text, 1));
        }
        mDocument = NewDocument();
        // The ampersand is deliberate test data: the title comes from the file name without its
        // ending and must appear as "Tom &amp; Jerry" in the markup.
        mDocument->SetFilePath(PathOf(mFolder / "Tom & Jerry.crv"));
        // The folder is just named, not created. Writers that load templates find nothing there
        // unless a test writes the files first.
        mTemplates = PathOf(mFolder / "storyboard");
    }

    static cFilePath PathOf(const std::string& path) { return cFilePath(Wide(path)); }

    std::unique_ptr<cStoryboard::cExportHTMLSingle> NewStylePage(const char16_t* name) {
        auto page = std::make_unique<cStoryboard::cExportHTMLSingle>(mTemplates, mDocument);
        page->SetStyleName(cWString(name));
        return page;
    }

    // The pages of an export of two or more styles, in the order the export dialog places them: the index at the
    // output file with its writers, each style page in the folder "content" of the index's resource folder under a
    // name not used before, with its writers.
    std::unique_ptr<cStoryboard::cExportHTMLIndex> PlacePages(const cFilePath& templates, const cFilePath& output,
                                                              const cPointerArray& styles) {
        // The index refers to the style pages but does not own them. Callers hold them in
        // unique_ptrs and must keep them alive while the index is in use.
        auto index = std::make_unique<cStoryboard::cExportHTMLIndex>(templates, mDocument, styles);
        index->AddStyleSheetWriters(index->CreateStyleSheetWriters());
        index->AddScriptWriters(index->CreateScriptWriters());
        // The output file must be set before the loop, because each style's folder is derived from
        // the index's resource folder: "out/board.html" leads to "out/board_files/content".
        index->SetOutputFile(output);
        // This reaches the writers already attached and uses the page's current location, so it
        // has to follow both the Add calls and SetOutputFile.
        index->SetWriterFolders();
        cWStringList used;
        for (int32_t i = 0; i < styles.Count(); ++i) {
            auto* style = static_cast<cStoryboard::cExportHTMLSingle*>(styles[i]);
            style->SetFolder(cFilePath::Combine(index->GetResourceFolderPath(), cWString(u"content")));
            // The name is set twice on purpose. The first call normalises it, "Look" becoming
            // "Look.html", so that the uniqueness check compares finished file names and puts its
            // counter before the ending. A second "Look" then becomes "Look_0.html".
            style->SetPageName(style->GetStyleName());
            style->SetPageName(style->MakeUniquePageName(style->GetPageName(), used));
            // MakeUniquePageName does not record what it returns, so the name is added here for
            // the next style to be checked against.
            used.Append(style->GetPageName());
            style->SetStyleSheetWriters(style->CreateStyleSheetWriters());
            style->SetScriptWriters(style->CreateScriptWriters());
            style->SetWriterFolders();
        }
        return index;
    }

    cTempFolder mFolder;
    cStoryboard* mDocument = nullptr;
    cFilePath mTemplates;
    cHtmlWriterLog mLog;
};

TEST_F(StoryboardHtmlExportTest, PageNamesGiveThePageAndItsFoldersInOneComponent) {
    struct cCase {
        const char16_t* name;
        const char* page;
        const char* folder;
    };
    // A final lower-case ".htm" or ".html" is dropped, then the page gets ".html" and the folder
    // "_files"; "notes.HTML" keeps its ending and becomes "notes.HTML.html". Each separator,
    // control character or other character unfit for a file name turns into one underscore, while
    // dots, ampersands and apostrophes stay. So "../../etc/passwd" becomes the single component
    // ".._.._etc_passwd".
    const cCase cases[] = {
        {u"Board.html", "Board.html", "Board_files"},
        {u"Board", "Board.html", "Board_files"},
        {u"Board.final.html", "Board.final.html", "Board.final_files"},
        {u"My story.htm", "My story.html", "My story_files"},
        {u".html", ".html", "_files"},
        {u"a:b", "a_b.html", "a_b_files"},
        {u"notes.HTML", "notes.HTML.html", "notes.HTML_files"},
        {u"a/b\\c.htm", "a_b_c.html", "a_b_c_files"},
        {u"<b>\"&'|*?", "_b__&'___.html", "_b__&'____files"},
        {u"..", "...html", ".._files"},
        {u".", "..html", "._files"},
        {u"../../etc/passwd", ".._.._etc_passwd.html", ".._.._etc_passwd_files"},
        {u"tab\there\n", "tab_here_.html", "tab_here__files"},
        {u"", ".html", "_files"},
    };
    const cFilePath folder = PathOf(mFolder / "out");
    for (const cCase& c : cases) {
        SCOPED_TRACE(Narrow(cWString(c.name)));
        auto page = NewStylePage(u"Style");
        page->SetFolder(folder);
        page->SetPageName(cWString(c.name));
        EXPECT_EQ(Narrow(page->GetPageName()), c.page);
        EXPECT_EQ(Narrow(page->GetResourceFolderName()), c.folder);
        EXPECT_EQ(Narrow(page->GetImageFolderName()), c.folder);
        // Checks the full paths as well as the names: a separator surviving in a name would give
        // the path a parent other than the chosen folder.
        for (const cFilePath& path : {page->GetPagePath(), page->GetResourceFolderPath(), page->GetImageFolderPath()}) {
            EXPECT_TRUE(path.GetParent() == folder);
            EXPECT_TRUE(cFilePath::IsSafeComponent(path.GetFileName()));
        }
    }
}

TEST_F(StoryboardHtmlExportTest, AnOutputFileSplitsIntoFolderAndPage) {
    cStoryboard::cExportHTMLIndex index(mTemplates, mDocument, cPointerArray());
    // SetOutputFile does in one call what SetFolder and SetPageName do separately, and the
    // resource and image folders follow from the page name: "Board.html" gives "Board_files"
    // beside it.
    index.SetOutputFile(PathOf(mFolder / "out/Board.html"));
    EXPECT_EQ(Narrow(index.GetFolder().GetText()), mFolder / "out");
    EXPECT_EQ(Narrow(index.GetPageName()), "Board.html");
    EXPECT_EQ(Narrow(index.GetPagePath().GetText()), mFolder / "out/Board.html");
    EXPECT_EQ(Narrow(index.GetResourceFolderPath().GetText()), mFolder / "out/Board_files");
    EXPECT_EQ(Narrow(index.GetImageFolderPath().GetText()), mFolder / "out/Board_files");
    // Without style pages the list of styles is its two tags alone.
    ASSERT_EQ(index.Build(), 0);
    EXPECT_NE(Narrow(index.GetPageText()).find("\t\t\t<ul class=\"styles\">\n\t\t\t</ul>\n"), std::string::npos);
}

TEST_F(StoryboardHtmlExportTest, ProjectTextsAreEscapedForThePage) {
    struct cCase {
        const char16_t* text;
        const char* escaped;
    };
    // Text is taken literally, so "&lt;" in a project text has its ampersand escaped again and
    // shows as typed. A line feed becomes a break tag, whereas a carriage return passes through
    // unchanged.
    const cCase cases[] = {
        {u"<b>\"&'", "&lt;b&gt;&quot;&amp;&#39;"},
        {u"a &lt; b", "a &amp;lt; b"},
        {u"one\ntwo", "one<br />two"},
        {u"cr\r", "cr\r"},
        {u"", ""},
    };
    for (const cCase& c : cases) {
        cWString text(c.text);
        // EscapeHTML rewrites its argument in place and returns a code, hence the local copy of
        // each case.
        EXPECT_EQ(EscapeHTML(text), 0);
        EXPECT_EQ(Narrow(text), c.escaped);
    }
}

TEST_F(StoryboardHtmlExportTest, UniquePageNamesCountUpBeforeTheEnding) {
    auto page = NewStylePage(u"Style");
    cWStringList used;
    // A free name comes back unchanged. Otherwise a counter starting at 0 rises until the name is
    // unused: with "Style.html" and "Style_0.html" taken, the result is "Style_1.html". A name
    // without an ending gets the counter at its very end.
    EXPECT_EQ(Narrow(page->MakeUniquePageName(cWString(u"Style.html"), used)), "Style.html");
    used.Append(cWString(u"Style.html"));
    EXPECT_EQ(Narrow(page->MakeUniquePageName(cWString(u"Style.html"), used)), "Style_0.html");
    used.Append(cWString(u"Style_0.html"));
    EXPECT_EQ(Narrow(page->MakeUniquePageName(cWString(u"Style.html"), used)), "Style_1.html");
    used.Append(cWString(u"plain"));
    EXPECT_EQ(Narrow(page->MakeUniquePageName(cWString(u"plain"), used)), "plain_0");
}

TEST_F(StoryboardHtmlExportTest, AStylePageStartsWithTheDefaultOptions) {
    auto page = NewStylePage(u"");
    // These values are what a page exports with when no option is set, so changing one alters the
    // output of a caller that relies on the default.
    EXPECT_EQ(page->GetExportFileAnimation(), 1);
    EXPECT_EQ(page->GetSceneBackgroundColorEven(), 0xFFC80000u);
    EXPECT_EQ(page->GetSceneBackgroundColorOdd(), 0xFF0000C8u);
    EXPECT_EQ(page->GetClipOrientation(), 1);
    EXPECT_EQ(page->GetClipSeparation(), 0);
    EXPECT_EQ(page->GetClipDisplayInfos(), 7);
    EXPECT_EQ(page->GetClipPreviewSize(), 1);
    EXPECT_EQ(page->GetClipPreviewImageView(), 1);
    EXPECT_EQ(page->GetClipPreviewAnimationView(), 2);
    EXPECT_EQ(page->GetClipDisplayComments(), 7);
    EXPECT_TRUE(page->GetStyleNameText().IsEmpty());
    // Both indexes count from zero but the name counts from one: shot 1 and clip 9 give
    // "scene_2_clip_10".
    EXPECT_EQ(Narrow(page->GetClipImageName(1, 9)), "scene_2_clip_10");
    // The comments shown: the set bits among the low three, all three for anything above 7.
    const int32_t counts[][2] = {{0, 0}, {1, 1}, {2, 1}, {4, 1}, {3, 2}, {5, 2}, {6, 2}, {7, 3}, {8, 3}, {255, 3}};
    // For example, 5 has bits 1 and 4 set and counts two. The value 8 has none of the low three
    // bits, yet counts three because it lies above 7.
    for (const auto& [mask, count] : counts) {
        page->SetClipDisplayComments(mask);
        EXPECT_EQ(page->GetCommentCount(), count) << mask;
    }
}

TEST_F(StoryboardHtmlExportTest, ThePageOwnsItsWritersAndClonesCopyThem) {
    {
        auto page = NewStylePage(u"Style");
        cPointerArray first;
        first.Append(new cLoggedStyleSheet(u"a", &mLog));
        first.Append(new cLoggedStyleSheet(u"b", &mLog));
        // The page takes over the writers but not the array, which is merely a list of pointers.
        // The test must not delete the writers itself.
        page->SetStyleSheetWriters(first);
        cPointerArray second;
        second.Append(new cLoggedStyleSheet(u"c", &mLog));
        // Setting a list replaces the old one and deletes its writers in list order, whereas the
        // Add calls further down extend the list.
        page->SetStyleSheetWriters(second);
        EXPECT_EQ(mLog, (cHtmlWriterLog{"delete a", "delete b"}));
        // Null writers are skipped, whether given singly or inside a list, so the count stays at
        // the one sheet "c".
        page->AddStyleSheetWriter(nullptr);
        cPointerArray withNull;
        withNull.Append(nullptr);
        page->AddStyleSheetWriters(withNull);
        EXPECT_EQ(page->GetStyleSheetWriters().Count(), 1);
        page->AddStyleSheetWriter(new cLoggedStyleSheet(u"d", &mLog));
        page->SetScriptWriter(new cLoggedScript(u"script", &mLog));
        page->SetScriptWriter(new cLoggedScript(u"other", &mLog));
        // SetScriptWriter replaces too, so the first script is deleted as soon as the second is
        // set.
        EXPECT_EQ(mLog.back(), "delete script.js");
        mLog.clear();

        // The clone must hold copies of the writers. If it shared the pointers, resetting the
        // original below would leave it with deleted ones and both pages would delete the same
        // objects.
        std::unique_ptr<cStoryboard::cExportHTML> copy(page->Clone());
        page.reset();
        EXPECT_EQ(mLog, (cHtmlWriterLog{"delete c", "delete d", "delete other.js"}));
        mLog.clear();
        ASSERT_EQ(copy->GetStyleSheetWriters().Count(), 2);
        // Building after the original is gone proves that the copies stand on their own; sheets
        // run before scripts, each in list order.
        copy->Build();
        EXPECT_EQ(mLog, (cHtmlWriterLog{"build c", "build d", "build other.js"}));
        mLog.clear();
    }
    // The same three deletions appear a second time, now from the copy leaving the block above, so
    // each page deleted exactly its own set.
    EXPECT_EQ(mLog, (cHtmlWriterLog{"delete c", "delete d", "delete other.js"}));
}

TEST_F(StoryboardHtmlExportTest, BuildRunsEveryWriterAndWriteStopsAtTheFirstFailure) {
    auto page = NewStylePage(u"Style");
    page->SetFolder(PathOf(mFolder / "out"));
    page->SetPageName(cWString(u"page"));
    cPointerArray sheets;
    // Sheets "a" and "c" fail while building and "b" fails while writing, so the two phases stop
    // at different places and return different codes.
    sheets.Append(new cLoggedStyleSheet(u"a", &mLog, FourCC("aaaa"), 0));
    sheets.Append(new cLoggedStyleSheet(u"b", &mLog, 0, FourCC("writ")));
    sheets.Append(new cLoggedStyleSheet(u"c", &mLog, FourCC("cccc"), 0));
    page->SetStyleSheetWriters(sheets);
    page->SetScriptWriter(new cLoggedScript(u"script", &mLog));
    // The writers' folder is the page's resource folder.
    EXPECT_EQ(page->SetWriterFolders(), 0);
    // The writer lists hold untyped pointers, so an element must be cast to its writer base before
    // use.
    EXPECT_EQ(
        Narrow(static_cast<cStoryboard::cExportCSS*>(page->GetStyleSheetWriters()[0])->GetOutputFolder().GetText()),
        mFolder / "out/page_files");
    EXPECT_EQ(Narrow(static_cast<cStoryboard::cExportJS*>(page->GetScriptWriters()[0])->GetFolder().GetText()),
              mFolder / "out/page_files");

    // Every sheet builds and the last failure counts; the scripts and the page are then not built.
    EXPECT_EQ(page->Build(), FourCC("cccc"));
    EXPECT_EQ(mLog, (cHtmlWriterLog{"build a", "build b", "build c"}));
    EXPECT_TRUE(page->GetPageText().IsEmpty());
    mLog.clear();

    // Write is called in spite of the failed build. Sheet "a" passes, since its forced build code
    // left it without content; "b" then answers "writ", so "c", the script and the page are not
    // reached. No folder may appear either.
    EXPECT_EQ(page->Write(), FourCC("writ"));
    EXPECT_EQ(mLog, (cHtmlWriterLog{"write a", "write b"}));
    EXPECT_FALSE(page->GetPagePath().Exists());
    EXPECT_FALSE(page->GetResourceFolderPath().Exists());
}

TEST_F(StoryboardHtmlExportTest, TheIndexPageIsStrictXhtmlLinkingEveryStylePage) {
    // A name full of markup characters tests two treatments at once: the file becomes
    // "_b__&'.html", while the link text must still read as the original name.
    auto first = NewStylePage(u"<b>\"&'");
    first->SetDescription(cWString(u"Vertical\nLarge & loud"));
    auto second = NewStylePage(u"Second");
    cPointerArray styles;
    styles.Append(first.get());
    styles.Append(second.get());
    cStoryboard::cExportHTMLIndex index(mTemplates, mDocument, styles);
    index.SetOutputFile(PathOf(mFolder / "out/Board.html"));
    first->SetFolder(index.GetResourceFolderPath());
    first->SetPageName(first->GetStyleName());
    second->SetFolder(index.GetResourceFolderPath());
    second->SetPageName(second->GetStyleName());
    // The templates must exist before the writers are created, because the script's text is read
    // from its template during creation. They are not empty, as an empty script would not be
    // written and its head entry would be absent.
    for (const char* name : {"style.css", "style_screen.css", "style_print.css", "script.js"}) {
        ASSERT_TRUE(WriteTestFile(mFolder / ("storyboard/export_data_index/" + std::string(name)), "/* index */\n"));
    }
    index.AddStyleSheetWriters(index.CreateStyleSheetWriters());
    index.AddScriptWriters(index.CreateScriptWriters());
    index.SetWriterFolders();
    mDocument->SetInfo(cWString(u"line one\nline <two>"));
    // An empty value is expected to show as a non-breaking space, which the dump prints as '\xa0'.
    mDocument->SetAuthor(cWString());
    mDocument->SetCreationDate(cWString(u"May <1st>"));

    ASSERT_EQ(index.Build(), 0);
    ASSERT_EQ(index.Write(), 0);
    const std::string page = ReadTestFile(mFolder / "out/Board.html");
    // Searching backwards from position 0 can match just at the start, so a result of 0 means that
    // the page begins with this text.
    EXPECT_EQ(page.rfind("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
                         "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\n"
                         "<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\" xml:lang=\"en\">\n<head>\n",
                         0),
              0u);
    EXPECT_NE(page.find("\t<title>\n\t\tTom &amp; Jerry\n\t</title>\n"), std::string::npos);
    EXPECT_EQ(page.find('\r'), std::string::npos);
    // The two closing lines are eight characters each, line feeds included, which makes the 16
    // taken from the end.
    EXPECT_EQ(page.substr(page.size() - 16), "</body>\n</html>\n");

    EXPECT_EQ(ValidateStrictXhtml(mFolder / "out/Board.html"), "");
    const std::string dump = RunPython(kHtmlPageDump, mFolder / "out/Board.html");
    // The expected links pass through "content" although both styles were placed directly in the
    // resource folder: the index forms them from its own folder name, "content" and the page name.
    // "line oneline <two>" has no gap because the break tag between the lines contributes no text.
    EXPECT_EQ(dump, "{http://www.w3.org/1999/xhtml}html\n"
                    "head Board_files/style_global.css ok\n"
                    "head Board_files/style_global_screen.css ok\n"
                    "head Board_files/style_global_print.css ok\n"
                    "head Board_files/script.js ok\n"
                    "style Board_files/content/_b__&'.html '<b>\"&\\''\n"
                    "style Board_files/content/Second.html 'Second'\n"
                    "value 'Tom & Jerry'\n"
                    "value 'line oneline <two>'\n"
                    "value '\\xa0'\n"
                    "value 'May <1st>'\n"
                    "value '" +
                        Narrow(mDocument->GetLastChangeDate()) +
                        "'\n"
                        "value '\\xa0'\n");
    EXPECT_NE(page.find("Vertical<br />Large &amp; loud"), std::string::npos);
}

TEST_F(StoryboardHtmlExportTest, ABareFrameHasASevenLineHeadAndRebuildsAfresh) {
    auto page = NewStylePage(u"Style");
    page->SetOutputFile(PathOf(mFolder / "Style.html"));
    ASSERT_EQ(page->Build(), 0);
    // The text is copied because the second build below replaces the page's own.
    const cWString once = page->GetPageText();
    const std::string text = Narrow(once);
    const size_t head = text.find("<head>\n");
    const size_t end = text.find("</head>\n");
    ASSERT_NE(end, std::string::npos);
    // The count runs from the opening head line up to the closing one, which is not included: six
    // line feeds plus that closing line make seven lines.
    EXPECT_EQ(std::count(text.begin() + long(head), text.begin() + long(end), '\n'), 6);
    EXPECT_NE(
        text.find("<div id=\"crv_footer\">\n\t<span class=\"generated\">\n\t\tGenerated by <span class=\"name\">"),
        std::string::npos);
    ASSERT_EQ(page->Build(), 0);
    // Equal lengths show that Build starts from an empty page; appending to the earlier text would
    // make it longer.
    EXPECT_EQ(page->GetPageText().Length(), once.Length());
    ASSERT_EQ(page->Write(), 0);
    // The style page's header names the document; its one clip shows three empty comments.
    EXPECT_EQ(RunPython(kHtmlPageDump, mFolder / "Style.html"),
              "{http://www.w3.org/1999/xhtml}html\nvalue 'Tom & Jerry'\nvalue '\\xa0'\nvalue '\\xa0'\nvalue '\\xa0'\n");
}

TEST_F(StoryboardHtmlExportTest, AFolderThatCannotBeWrittenReportsTheFailure) {
    // An ordinary file stands where a folder is needed, so "file/sub" cannot be created whatever
    // the permissions are.
    ASSERT_TRUE(WriteTestFile(mFolder / "file", "not a folder"));
    auto page = NewStylePage(u"Style");
    page->SetOutputFile(PathOf(mFolder / "file/sub/Style.html"));
    // The sheet's folder fails first; without writers the page's own folder fails.
    page->SetStyleSheetWriter(new cLoggedStyleSheet(u"sheet", &mLog));
    page->SetWriterFolders();
    // Building works in memory and succeeds even with an impossible target; the failure belongs to
    // Write.
    ASSERT_EQ(page->Build(), 0);
    EXPECT_EQ(page->Write(), FourCC("mkdi"));
    EXPECT_EQ(mLog, (cHtmlWriterLog{"build sheet", "write sheet"}));
    // An empty list removes the sheet, so the next Write gets as far as the page's own folder and
    // reports the same code from there.
    page->SetStyleSheetWriters(cPointerArray());
    EXPECT_EQ(page->Write(), FourCC("mkdi"));

    // A folder where the page file should be cannot be opened for writing.
    ASSERT_TRUE(MakeTestFolder(mFolder / "Taken.html"));
    // The page keeps its built text when it is moved, so Write can follow without another Build.
    // The parent folder exists here, which takes the folder step out of play and leaves opening
    // the file as the failure.
    page->SetOutputFile(PathOf(mFolder / "Taken.html"));
    const int32_t code = page->Write();
    EXPECT_NE(code, 0);
    // The exact code is left open; it must just differ from success and from the folder failure.
    EXPECT_NE(code, FourCC("mkdi"));
}

TEST_F(StoryboardHtmlExportTest, StylePagesBehindTheIndexHaveDistinctNamesAndAreLinked) {
    const cFilePath output = PathOf(mFolder / "out/board.html");
    // Two styles of the same name: two distinct pages in the index's "content" folder, both linked.
    auto first = NewStylePage(u"Look");
    auto second = NewStylePage(u"Look");
    cPointerArray two;
    two.Append(first.get());
    two.Append(second.get());
    const auto index = PlacePages(mTemplates, output, two);
    EXPECT_EQ(Narrow(index->GetPagePath().GetText()), mFolder / "out/board.html");
    EXPECT_EQ(Narrow(first->GetPagePath().GetText()), mFolder / "out/board_files/content/Look.html");
    EXPECT_EQ(Narrow(second->GetPagePath().GetText()), mFolder / "out/board_files/content/Look_0.html");
    EXPECT_EQ(Narrow(second->GetImageFolderPath().GetText()), mFolder / "out/board_files/content/Look_0_files");
    // The style pages are not on disk yet. The index needs their names alone, and the dump prints
    // style links without looking for the files.
    ASSERT_EQ(index->Build(), 0);
    ASSERT_EQ(index->Write(), 0);
    const std::string dump = RunPython(kHtmlPageDump, mFolder / "out/board.html");
    EXPECT_NE(dump.find("style board_files/content/Look.html 'Look'\n"), std::string::npos) << dump;
    // The two links differ in target but share the text 'Look': the counter goes into the file
    // name, not into the style's visible name.
    EXPECT_NE(dump.find("style board_files/content/Look_0.html 'Look'\n"), std::string::npos) << dump;

    // A style page links only the sheets that are written: here the generated one (no templates installed).
    ASSERT_EQ(second->Build(), 0);
    ASSERT_EQ(second->Write(), 0);
    const std::string style = RunPython(kHtmlPageDump, mFolder / "out/board_files/content/Look_0.html");
    // The value line must follow the one sheet directly, so a link to a missing template sheet or
    // to the script would break this prefix.
    EXPECT_EQ(style.rfind("{http://www.w3.org/1999/xhtml}html\n"
                          "head Look_0_files/style_generated.css ok\n"
                          "value ",
                          0),
              0u)
        << style;
}

// From the index page: every page reached through the style list parses, every local link of every page (style
// sheets, scripts, images, pages) names an existing file, and each style page holds its clip blocks.
const char kHtmlSiteWalk[] = R"PY(
import os, sys, xml.etree.ElementTree as E
ns = "{http://www.w3.org/1999/xhtml}"
index = sys.argv[1]
pages = [index]
try:
    root = E.parse(index).getroot()
except E.ParseError as e:
    print("error", index, e); sys.exit(0)
for ul in root.iter(ns + "ul"):
    for a in ul.iter(ns + "a"):
        pages.append(os.path.join(os.path.dirname(index), a.get("href")))
for page in pages:
    try:
        root = E.parse(page).getroot()
    except (E.ParseError, OSError) as e:
        print("error", os.path.basename(page), e); continue
    blocks = sum(1 for d in root.iter(ns + "div") if (d.get("class") or "").split()[:1] == ["clip"])
    print("page", os.path.relpath(page, os.path.dirname(index)), "clips", blocks)
    for e in root.iter():
        for key in ("href", "src"):
            link = e.get(key)
            if link and "://" not in link and not os.path.isfile(os.path.join(os.path.dirname(page), link)):
                print("broken", os.path.basename(page), link)
)PY";

TEST_F(StoryboardHtmlExportTest, AWholeExportFromTheInstalledTemplatesHasNoBrokenLink) {
    // Three shots of two, three and one clips.
    mDocument->GetShot(0)->InsertNewDrawing(1);
    mDocument->InsertShot(1, true)->InsertNewDrawing(1);
    mDocument->GetShot(1)->InsertNewDrawing(2);
    mDocument->InsertShot(2, true);
    ASSERT_EQ(mDocument->GetDrawingCount(), 6);
    mDocument->GetDrawingAt(1)->SetName(cWString(u"<b>\"&'"));
    const cFilePath templates = PathOf(std::string(CORVANA_RUNTIME_DIR) + "/storyboard");
    // Stops the test early when the installed templates are absent, instead of letting it fail
    // later on missing links.
    ASSERT_TRUE(cFilePath::CombineText(templates, u"export_data_index/style.css").IsFile());

    auto vertical = std::make_unique<cStoryboard::cExportHTMLSingle>(templates, mDocument);
    auto horizontal = std::make_unique<cStoryboard::cExportHTMLSingle>(templates, mDocument);
    vertical->SetStyleName(cWString(u"Vertical"));
    // This page differs from the default options in orientation and animation files, so the two
    // styles together cover both settings. It gets no style name, which is why the last
    // expectation asks the page for its name.
    horizontal->SetClipOrientation(0);
    horizontal->SetExportFileAnimation(0);
    cPointerArray styles;
    styles.Append(vertical.get());
    styles.Append(horizontal.get());
    const auto index = PlacePages(templates, PathOf(mFolder / "site/board.html"), styles);
    // The casts give the list one element type, since the index and the style pages share just
    // their base class. All three pages must be written before the walk, which opens the linked
    // pages and looks for each local target.
    for (cStoryboard::cExportHTML* page :
         {static_cast<cStoryboard::cExportHTML*>(index.get()), static_cast<cStoryboard::cExportHTML*>(vertical.get()),
          static_cast<cStoryboard::cExportHTML*>(horizontal.get())}) {
        ASSERT_EQ(page->Build(), 0);
        ASSERT_EQ(page->Write(), 0);
    }
    // The clip named <b>"&' shows as that text on both style pages.
    for (const cStoryboard::cExportHTMLSingle* style : {vertical.get(), horizontal.get()}) {
        EXPECT_NE(Narrow(style->GetPageText()).find("&lt;b&gt;&quot;&amp;&#39;"), std::string::npos);
        // The unescaped tag must be absent as well, because finding the escaped form once does not
        // rule out a raw copy elsewhere on the page.
        EXPECT_EQ(Narrow(style->GetPageText()).find("<b>"), std::string::npos);
    }
    for (const cFilePath& page : {index->GetPagePath(), vertical->GetPagePath(), horizontal->GetPagePath()}) {
        EXPECT_EQ(ValidateStrictXhtml(Narrow(page.GetText())), "");
    }
    const std::string walk = RunPython(kHtmlSiteWalk, mFolder / "site/board.html");
    // The walk prints extra lines for parse errors and broken links, so an exact match also proves
    // that there were none. Each style page shows the six clips; the index shows none.
    EXPECT_EQ(walk, "page board.html clips 0\n"
                    "page board_files/content/Vertical.html clips 6\n"
                    "page board_files/content/" +
                        Narrow(horizontal->GetPageName()) + " clips 6\n");
}

} // namespace
