/*
 * Exercises the style-sheet writers on real files in temporary folders and compares the generated
 * sheet as text. The first fixture drives single writers through set, Build and Write and then
 * looks at the names, the references, the stored bytes and the result codes. The second adds a
 * project document and sets up template folders, so that the pages' own lists of writers can be
 * built and written together. Selectors, box values and rule order of the generated sheet are
 * compared literally, so a change of geometry or wording shows up here. The last test checks the
 * sheet checker itself.
 */
#include "storyboard/storyboard_html_styles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "document/internal/project_test_support.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/pointer_array.h"
#include "foundation/result_code.h"
#include "platform/testing/temp_folder.h"
#include "storyboard/internal/style_sheet_check_test_support.h"
#include "storyboard/storyboard_html_export.h"

namespace {

namespace fs = std::filesystem;
using cCSS = cStoryboard::cExportCSS;
using cCSSCustom = cStoryboard::cExportCSSCustom;
using cCSSFile = cStoryboard::cExportCSSFile;

std::vector<std::string> References(const cCSS& writer) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < writer.GetReferences().Count(); ++i) {
        names.push_back(Narrow(writer.GetReferences()[i]));
    }
    return names;
}

// The writers of a list, taken over so that they are deleted with the test.
std::vector<std::unique_ptr<cCSS>> TakeWriters(cPointerArray& list) {
    std::vector<std::unique_ptr<cCSS>> writers;
    for (int32_t i = 0; i < list.Count(); ++i) {
        // Each entry must be a style-sheet writer, since the cast checks nothing; deleting through
        // the base pointer works because its destructor is virtual. The list still holds the
        // pointers afterwards, so nothing else may delete them.
        writers.emplace_back(static_cast<cCSS*>(list[i]));
    }
    return writers;
}

class StoryboardStyleSheetTest : public ::testing::Test {
protected:
    // A writer with the three texts, output into out/ and sources from src/.
    std::unique_ptr<cCSSCustom> MakeWriter(const std::string& general, const std::string& screen = "",
                                           const std::string& print = "") {
        // The base name gives out/style.css, out/style_screen.css and out/style_print.css. Both
        // folders are just stored as paths here; neither is created, and the texts still need a
        // Build.
        auto writer = std::make_unique<cCSSCustom>(cWString(u"style"));
        writer->SetGeneralText(Wide(general));
        writer->SetScreenText(Wide(screen));
        writer->SetPrintText(Wide(print));
        writer->SetOutputFolder(PathOf(mFolder / "out"));
        writer->SetSourceFolder(PathOf(mFolder / "src"));
        return writer;
    }

    cTempFolder mFolder;
};

TEST_F(StoryboardStyleSheetTest, TheNameGivesTheThreeSheetFileNames) {
    struct cCase {
        const char16_t* name;
        const char* general;
        const char* screen;
        const char* print;
    };
    // Traced through the base name: "a.b.css" loses its last piece and keeps "a.b", the upper-case
    // ending is not taken for ".css", and "css" alone is one piece and stays.
    const cCase cases[] = {
        {u"style_global", "style_global.css", "style_global_screen.css", "style_global_print.css"},
        {u"style_global.css", "style_global.css", "style_global_screen.css", "style_global_print.css"},
        {u"page.STYLE.CSS", "page.STYLE.CSS.css", "page.STYLE.CSS_screen.css", "page.STYLE.CSS_print.css"},
        {u"a.b.css", "a.b.css", "a.b_screen.css", "a.b_print.css"},
        {u"css", "css.css", "css_screen.css", "css_print.css"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(Narrow(cWString(c.name)));
        const cCSSCustom writer{cWString(c.name)};
        EXPECT_EQ(Narrow(writer.GetGeneralFileName()), c.general);
        EXPECT_EQ(Narrow(writer.GetScreenFileName()), c.screen);
        EXPECT_EQ(Narrow(writer.GetPrintFileName()), c.print);
    }
}

TEST_F(StoryboardStyleSheetTest, OnlyDoubleQuotedUrlsClosedByParenthesisAndSemicolonAreCollected) {
    struct cCase {
        const char* general;
        const char* screen;
        const char* print;
        std::vector<std::string> references;
    };
    // Build alone is enough for these cases, since it reads no file: none of the named pictures
    // exists.
    const cCase cases[] = {
        {"a { background: url(\"img/a.png\"); }\nb { background: url(\"img/a.png\"); }\n"
         "c { background: url(\"img/b.png\"); }\n",
         "",
         "",
         {"img/a.png", "img/b.png"}},
        // The general sheet's references come first, then the screen's and the print's; each name once.
        {"a { x: url(\"g.png\"); }",
         "a { x: url(\"s.png\"); x: url(\"g.png\"); }",
         "a { x: url(\"p.png\"); }",
         {"g.png", "s.png", "p.png"}},
        {"a { x: url('single.png'); y: url(bare.png); z: url( \"spaced.png\"); }", "", "", {}},
        // A reference needs the closing quote, parenthesis and semicolon; one without gets no entry.
        {"a { x: url(\"open.png\") }", "", "", {}},
        {"a { x: url(\"a.png\"); y: url(\"\"); }", "", "", {"a.png"}},
        {"", "", "", {}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.general);
        auto writer = MakeWriter(c.general, c.screen, c.print);
        ASSERT_EQ(writer->Build(), 0);
        EXPECT_EQ(References(*writer), c.references);
    }
}

TEST_F(StoryboardStyleSheetTest, BuildAgainReplacesTheTextsAndTheReferences) {
    // The screen text starts out filled so that emptying it later can be seen in the second Build.
    auto writer = MakeWriter("a { x: url(\"one.png\"); }", "b { y: 1px; }");
    ASSERT_EQ(writer->Build(), 0);
    EXPECT_EQ(References(*writer), std::vector<std::string>({"one.png"}));
    writer->SetGeneralText(Wide("a { x: url(\"two.png\"); }"));
    // The line break is part of the appended text, because appending adds nothing in between.
    writer->AppendGeneralText(Wide("\nc { z: url(\"three.png\"); }"));
    writer->SetScreenText(cWString());
    ASSERT_EQ(writer->Build(), 0);
    // "one.png" must be gone: collecting starts from an empty list each time.
    EXPECT_EQ(References(*writer), std::vector<std::string>({"two.png", "three.png"}));
    EXPECT_EQ(Narrow(writer->GetGeneralSheetText()), "a { x: url(\"two.png\"); }\nc { z: url(\"three.png\"); }");
    EXPECT_TRUE(writer->GetScreenSheetText().IsEmpty());
}

TEST_F(StoryboardStyleSheetTest, WriteSavesTheSheetsAndCopiesTheReferencedFiles) {
    ASSERT_TRUE(WriteTestFile(mFolder / "src/img/a.png", "AAAA"));
    ASSERT_TRUE(WriteTestFile(mFolder / "src/img/b.png", "BB"));
    // The bytes C3 A9 are é in UTF-8. Comparing the written file with the same bytes covers the
    // way into the wide text and back, and would also show an added byte-order mark. The first
    // picture is referenced twice but listed once.
    const std::string general = "/* \xC3\xA9t\xC3\xA9 */\na { background: url(\"img/a.png\"); }\n"
                                "b { background: url(\"img/a.png\"); }\nc { background: url(\"img/b.png\"); }\n";
    auto writer = MakeWriter(general, "", "d { color: #000000; }\n");
    ASSERT_EQ(writer->Build(), 0);
    ASSERT_EQ(writer->Write(), 0);
    EXPECT_EQ(ReadTestFile(mFolder / "out/style.css"), general);
    EXPECT_FALSE(fs::exists(mFolder / "out/style_screen.css"));
    EXPECT_EQ(ReadTestFile(mFolder / "out/style_print.css"), "d { color: #000000; }\n");
    EXPECT_EQ(ReadTestFile(mFolder / "out/img/a.png"), "AAAA");
    EXPECT_EQ(ReadTestFile(mFolder / "out/img/b.png"), "BB");
}

TEST_F(StoryboardStyleSheetTest, EmptySheetsWriteNothingAndMakeNoFolder) {
    auto writer = MakeWriter("");
    ASSERT_EQ(writer->Build(), 0);
    EXPECT_EQ(writer->Write(), 0);
    // The folder is made as part of writing a sheet with text, so three empty sheets leave no
    // trace.
    EXPECT_FALSE(fs::exists(mFolder / "out"));
}

TEST_F(StoryboardStyleSheetTest, ReferencesThatCannotBeCopiedLeaveTheSheetsWritten) {
    // Lies beside src, so both the relative way out and the absolute path name a file that exists.
    ASSERT_TRUE(WriteTestFile(mFolder / "secret.txt", "secret"));
    ASSERT_TRUE(WriteTestFile(mFolder / "src/sub/ok.png", "ok"));
    // A missing file, a way out of the source folder and an absolute path: none of them is copied, none fails Write.
    auto writer = MakeWriter("a { x: url(\"missing.png\"); y: url(\"../secret.txt\"); z: url(\"" +
                             (mFolder / "secret.txt") + "\"); w: url(\"sub/./ok.png\"); v: url(\"sub/ok.png\"); }");
    ASSERT_EQ(writer->Build(), 0);
    ASSERT_EQ(writer->Write(), 0);
    EXPECT_TRUE(fs::exists(mFolder / "out/style.css"));
    EXPECT_FALSE(fs::exists(mFolder / "out/missing.png"));
    std::vector<std::string> copied;
    for (const auto& entry : fs::recursive_directory_iterator(mFolder / "out")) {
        copied.push_back(fs::relative(entry.path(), mFolder / "out").string());
    }
    // A directory is walked in no fixed order, so the names are sorted before the comparison.
    std::sort(copied.begin(), copied.end());
    // The list holds folders too, hence "sub". The picture arrives through "sub/ok.png"; the
    // spelling with "." in it is refused as a whole.
    EXPECT_EQ(copied, std::vector<std::string>({"style.css", "sub", "sub/ok.png"}));
}

TEST_F(StoryboardStyleSheetTest, AFailingSheetEndsWriteWithItsCode) {
    struct cCase {
        const char* name;
        std::string outputFolder;
        // Sets up the obstacle for the case when its turn comes and reports whether that worked.
        std::function<bool()> prepare;
        int32_t expected;
    };
    // Each case fails at a later stage: making the folder, opening the file, writing the bytes. A
    // plain file named blocked cannot have a folder below it, and a folder named style.css cannot
    // be opened for writing.
    const cCase cases[] = {
        {"the output folder is a file", mFolder / "blocked/out",
         [this] { return WriteTestFile(mFolder / "blocked", "x"); }, FourCC("mkdi")},
        {"the general sheet's name is a folder", mFolder / "taken",
         [this] { return fs::create_directories(mFolder / "taken/style.css"); }, FourCC("open")},
        // The general sheet's name leads to a device that refuses every byte, as a full disk does.
        {"the disk is full", mFolder / "full",
         [this] {
             std::error_code error;
             fs::create_directories(mFolder / "full");
             fs::create_symlink("/dev/full", mFolder / "full/style.css", error);
             // Where the device does not exist the case reports false, and the assertion in the
             // loop ends the test.
             return !error && fs::exists("/dev/full");
         },
         FourCC("writ")},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.prepare());
        auto writer = std::make_unique<cCSSCustom>(cWString(u"style"));
        writer->SetGeneralText(Wide("a { b: c; }"));
        // Has text of its own, so a missing screen sheet shows that Write stopped at the first
        // failure and not that there was nothing to write.
        writer->SetScreenText(Wide("s { b: c; }"));
        writer->SetOutputFolder(PathOf(c.outputFolder));
        ASSERT_EQ(writer->Build(), 0);
        EXPECT_EQ(writer->Write(), c.expected);
        EXPECT_FALSE(fs::exists(c.outputFolder + "/style_screen.css"));
    }
}

TEST_F(StoryboardStyleSheetTest, LoadingTakesTheWholeFileUpToAZeroByte) {
    struct cCase {
        const char* name;
        std::string bytes;
        std::string expected;
    };
    // The byte-order mark is split from the text because the "a" would otherwise be read as
    // another hexadecimal digit of the escape. The zero-byte case passes 16 as its length, 11
    // characters, the zero and 4 more, since a plain literal would end at the zero.
    const cCase cases[] = {
        {"plain", "a { b: c; }\n", "a { b: c; }\n"},
        {"non-ASCII", "/* \xE2\x82\xAC \xC3\xA9 */", "/* \xE2\x82\xAC \xC3\xA9 */"},
        {"byte-order mark kept",
         "\xEF\xBB\xBF"
         "a { b: c; }",
         "\xEF\xBB\xBF"
         "a { b: c; }"},
        {"zero byte", std::string("a { b: c; }\0tail", 16), "a { b: c; }"},
        {"empty", "", ""},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteTestFile(mFolder / "template.css", c.bytes));
        cCSSFile writer{cWString(u"style")};
        // Loading has to replace this text, not add to it; the empty file leaves an empty text.
        writer.SetGeneralText(Wide("old"));
        EXPECT_EQ(writer.LoadGeneralText(PathOf(mFolder / "template.css")), 0);
        EXPECT_EQ(Narrow(writer.GetGeneralText()), c.expected);
        // One folder for each case, so that the empty file's case can check that no folder was
        // made.
        const std::string out = mFolder / (std::string("loaded_") + c.name);
        writer.SetOutputFolder(PathOf(out));
        ASSERT_EQ(writer.Build(), 0);
        ASSERT_EQ(writer.Write(), 0);
        if (c.expected.empty()) {
            EXPECT_FALSE(fs::exists(out));
        } else {
            // The sheet is written from the loaded text, so a mark at the start of the file comes
            // out again, and the bytes behind the zero are gone.
            EXPECT_EQ(ReadTestFile(out + "/style.css"), c.expected);
        }
    }
}

TEST_F(StoryboardStyleSheetTest, AFailedLoadLeavesTheTextAsItWas) {
    // A folder under the name of a sheet: it is refused at opening, with the same code as a
    // missing file.
    fs::create_directories(mFolder / "folder.css");
    cCSSFile writer{cWString(u"style")};
    writer.SetScreenText(Wide("kept"));
    EXPECT_EQ(writer.LoadScreenText(PathOf(mFolder / "missing.css")), FourCC("open"));
    EXPECT_EQ(writer.LoadScreenText(PathOf(mFolder / "folder.css")), FourCC("open"));
    EXPECT_EQ(Narrow(writer.GetScreenText()), "kept");
}

TEST_F(StoryboardStyleSheetTest, CloneCopiesEveryMemberAndTheClass) {
    cCSSFile writer{cWString(u"style_global")};
    writer.SetGeneralText(Wide("a { x: url(\"a.png\"); }"));
    writer.SetPrintText(Wide("p { y: 1px; }"));
    writer.SetOutputFolder(PathOf(mFolder / "out"));
    writer.SetSourceFolder(PathOf(mFolder / "src"));
    // Built before cloning so that the sheet texts and references are filled and their copies can
    // be checked.
    ASSERT_EQ(writer.Build(), 0);
    const std::unique_ptr<cCSS> copy(writer.Clone());
    ASSERT_NE(copy, nullptr);
    // The cast succeeds only if Clone made the derived class.
    auto* file = dynamic_cast<cCSSFile*>(copy.get());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(Narrow(file->GetGeneralFileName()), "style_global.css");
    EXPECT_EQ(file->GetOutputFolder(), writer.GetOutputFolder());
    EXPECT_EQ(file->GetSourceFolder(), writer.GetSourceFolder());
    EXPECT_EQ(References(*file), std::vector<std::string>({"a.png"}));
    EXPECT_EQ(Narrow(file->GetGeneralSheetText()), "a { x: url(\"a.png\"); }");
    EXPECT_EQ(Narrow(file->GetPrintText()), "p { y: 1px; }");
    // The copy is independent of the original.
    file->SetGeneralText(Wide("changed"));
    EXPECT_EQ(Narrow(writer.GetGeneralText()), "a { x: url(\"a.png\"); }");
    const cCSSCustom custom{cWString(u"g")};
    const std::unique_ptr<cCSS> customCopy(custom.Clone());
    EXPECT_EQ(dynamic_cast<cCSSFile*>(customCopy.get()), nullptr);
    EXPECT_NE(dynamic_cast<cCSSCustom*>(customCopy.get()), nullptr);
}

// ---- The pages' writers and the generated sheet

class StoryboardPageStyleSheetTest : public cProjectTest {
protected:
    void SetUp() override {
        // A fatal failure inside a called function leaves just that function, so it is passed on
        // here; otherwise a document would be made on a base that is not set up.
        ASSERT_NO_FATAL_FAILURE(cProjectTest::SetUp());
        mDocument = NewDocument();
    }

    // Tests that look at the generated text alone pass a template folder that does not exist, as
    // computing that text reads no template.
    std::unique_ptr<cStoryboard::cExportHTMLSingle> NewStylePage(const cFilePath& templates) {
        return std::make_unique<cStoryboard::cExportHTMLSingle>(templates, mDocument);
    }

    // The folder's name goes into the sheet as a comment, so a written sheet tells which template
    // it came from. Returns void because the fatal assertions need it.
    void WriteTemplates(const std::string& folder, bool withPrint) {
        ASSERT_TRUE(WriteTestFile(mFolder / ("templates/" + folder + "/style.css"),
                                  "/* " + folder + " */\nbody { background: url(\"img/back.png\"); }\n"));
        ASSERT_TRUE(WriteTestFile(mFolder / ("templates/" + folder + "/style_screen.css"), "body { color: red; }\n"));
        ASSERT_TRUE(WriteTestFile(mFolder / ("templates/" + folder + "/img/back.png"), "PNG"));
        // Without it the page's writer meets a missing template, which must not disturb the other
        // sheets.
        if (withPrint) {
            ASSERT_TRUE(WriteTestFile(mFolder / ("templates/" + folder + "/style_print.css"), "a { color: black; }\n"));
        }
    }

    // Builds and writes every writer into out/; the names of the files written there.
    std::vector<std::string> BuildAndWrite(std::vector<std::unique_ptr<cCSS>>& writers) {
        for (auto& writer : writers) {
            // All writers share one folder, as their base names keep the sheets apart.
            writer->SetOutputFolder(PathOf(mFolder / "out"));
            EXPECT_EQ(writer->Build(), 0);
            EXPECT_EQ(writer->Write(), 0);
        }
        std::vector<std::string> names;
        // Throws when out does not exist, so at least one writer has to have written something.
        for (const auto& entry : fs::recursive_directory_iterator(mFolder / "out")) {
            if (entry.is_regular_file()) {
                names.push_back(fs::relative(entry.path(), mFolder / "out").string());
            }
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    cTempFolder mFolder;
    cStoryboard* mDocument = nullptr;
};

// The rule of a selector (after "div#crv_body ") in a generated text, from its selector line to its "}\n".
std::string RuleOf(const std::string& text, const std::string& selector) {
    // The brace line right after the selector keeps "div.comments" from matching "div.comments
    // h5". Of a rule with several selectors just the last one can be found, and the result then
    // begins at that line.
    const size_t start = text.find("div#crv_body " + selector + "\n{\n");
    if (start == std::string::npos) {
        return "";
    }
    // The 2 takes in the closing brace and its line break; subtracting the start turns the end
    // position into a length.
    return text.substr(start, text.find("}\n", start) + 2 - start);
}

TEST_F(StoryboardPageStyleSheetTest, TheIndexPageGetsTheIndexTemplateSheets) {
    // Both template folders exist, so a page that picked the wrong one would be seen by its source
    // folder and by the comment in its sheet.
    WriteTemplates("export_data_index", false);
    WriteTemplates("export_data_global", true);
    cPointerArray styles;
    cStoryboard::cExportHTMLIndex index(PathOf(mFolder / "templates"), mDocument, styles);
    cPointerArray list = index.CreateStyleSheetWriters();
    auto writers = TakeWriters(list);
    ASSERT_EQ(writers.size(), 1u);
    ASSERT_NE(dynamic_cast<cCSSFile*>(writers[0].get()), nullptr);
    EXPECT_EQ(Narrow(writers[0]->GetBaseName()), "style_global");
    EXPECT_EQ(writers[0]->GetSourceFolder(), PathOf(mFolder / "templates/export_data_index"));
    // The missing print template gives no print sheet; the others are written, with the image they reference.
    EXPECT_EQ(BuildAndWrite(writers),
              std::vector<std::string>({"img/back.png", "style_global.css", "style_global_screen.css"}));
    EXPECT_EQ(ReadTestFile(mFolder / "out/style_global.css"),
              "/* export_data_index */\nbody { background: url(\"img/back.png\"); }\n");
}

TEST_F(StoryboardPageStyleSheetTest, AStylePageGetsTheGlobalTemplateThenTheGeneratedSheet) {
    WriteTemplates("export_data_index", true);
    WriteTemplates("export_data_global", true);
    auto page = NewStylePage(PathOf(mFolder / "templates"));
    // Set before the writers are created, because the generated text is fixed at that moment. The
    // top byte FF does not appear in the sheet.
    page->SetSceneBackgroundColorEven(0xFF102030);
    cPointerArray list = page->CreateStyleSheetWriters();
    auto writers = TakeWriters(list);
    ASSERT_EQ(writers.size(), 2u);
    ASSERT_NE(dynamic_cast<cCSSFile*>(writers[0].get()), nullptr);
    EXPECT_EQ(writers[0]->GetSourceFolder(), PathOf(mFolder / "templates/export_data_global"));
    auto* generated = dynamic_cast<cCSSCustom*>(writers[1].get());
    ASSERT_NE(generated, nullptr);
    EXPECT_EQ(dynamic_cast<cCSSFile*>(writers[1].get()), nullptr);
    EXPECT_EQ(Narrow(generated->GetBaseName()), "style_generated");
    EXPECT_EQ(Narrow(generated->GetGeneralText()), Narrow(MakeGeneratedStyleText(*page)));
    // Two base names in one folder: three sheets from the template, one generated sheet and the
    // picture.
    EXPECT_EQ(BuildAndWrite(writers),
              std::vector<std::string>({"img/back.png", "style_generated.css", "style_global.css",
                                        "style_global_print.css", "style_global_screen.css"}));
    EXPECT_EQ(ReadTestFile(mFolder / "out/style_global.css"),
              "/* export_data_global */\nbody { background: url(\"img/back.png\"); }\n");
    EXPECT_NE(ReadTestFile(mFolder / "out/style_generated.css").find("\tbackground-color: #102030;\n"),
              std::string::npos);
}

TEST_F(StoryboardPageStyleSheetTest, TheInstalledTemplateSheetsAreWrittenWholeAndRead) {
    // The sheets as installed for use, in place of the small ones the other tests write.
    const cFilePath templates = PathOf(std::string(CORVANA_RUNTIME_DIR) + "/storyboard");
    cPointerArray styles;
    cStoryboard::cExportHTMLIndex index(templates, mDocument, styles);
    cPointerArray indexList = index.CreateStyleSheetWriters();
    auto writers = TakeWriters(indexList);
    auto page = NewStylePage(templates);
    cPointerArray pageList = page->CreateStyleSheetWriters();
    for (auto& writer : TakeWriters(pageList)) {
        // Moving the pointers out hands ownership to the longer-lived vector; the temporary one is
        // left with nulls to destroy.
        writers.push_back(std::move(writer));
    }
    ASSERT_EQ(writers.size(), 3u);
    for (size_t i = 0; i < writers.size(); ++i) {
        SCOPED_TRACE(i);
        // The first two writers both have the base name "style_global" and would overwrite each
        // other in a shared folder.
        writers[i]->SetOutputFolder(PathOf(mFolder / ("out" + std::to_string(i))));
        ASSERT_EQ(writers[i]->Build(), 0);
        ASSERT_EQ(writers[i]->Write(), 0);
        const std::string base = mFolder / ("out" + std::to_string(i) + "/" + Narrow(writers[i]->GetBaseName()));
        // The index writer comes first, then the page's template writer, then the generated one.
        const bool generated = i == 2;
        for (const char* suffix : {".css", "_screen.css", "_print.css"}) {
            SCOPED_TRACE(suffix);
            // The generated writer has a general text and nothing else, so its other two sheets
            // must be missing.
            if (generated && std::string(suffix) != ".css") {
                EXPECT_FALSE(fs::exists(base + suffix));
                continue;
            }
            EXPECT_EQ(StyleSheetFault(ReadTestFile(base + suffix)), "");
        }
    }
}

TEST_F(StoryboardPageStyleSheetTest, TheGeneratedSheetBeginsWithTheSceneColours) {
    auto page = NewStylePage(PathOf(mFolder / "templates"));
    // Default options hide nothing: two colour rules, then the clip layouts.
    const std::string text = Narrow(MakeGeneratedStyleText(*page));
    // Ends with the selector of the first layout, which shows that no hiding rule stands between
    // the colours and the layouts.
    const std::string colours = "div#crv_body div.clip_scene_pair\n{\n\tbackground-color: #C80000;\n}\n"
                                "div#crv_body div.clip_scene_impair\n{\n\tbackground-color: #0000C8;\n}\n"
                                "div#crv_body div.clip-inner-layout-vertical-1-1\n{\n";
    EXPECT_EQ(text.substr(0, colours.size()), colours);
    EXPECT_EQ(text.find("display: none"), std::string::npos);
    EXPECT_EQ(StyleSheetFault(text), "");
    // Only the colour bytes are written, never the alpha byte, as upper-case hexadecimal.
    page->SetSceneBackgroundColorEven(0x12AB34CD);
    // Zero still gives six digits, as each byte is padded to two.
    page->SetSceneBackgroundColorOdd(0x00000000);
    const std::string other = Narrow(MakeGeneratedStyleText(*page));
    EXPECT_EQ(RuleOf(other, "div.clip_scene_pair"),
              "div#crv_body div.clip_scene_pair\n{\n\tbackground-color: #AB34CD;\n}\n");
    EXPECT_EQ(RuleOf(other, "div.clip_scene_impair"),
              "div#crv_body div.clip_scene_impair\n{\n\tbackground-color: #000000;\n}\n");
}

TEST_F(StoryboardPageStyleSheetTest, ClearedDisplayBitsHideTheirLinesAndComments) {
    struct cCase {
        int32_t infos;
        int32_t comments;
        std::vector<std::string> hidden;
    };
    // A set bit keeps its line: 5 is binary 101, so the middle entry is hidden. For the comments
    // value 0 one rule hides the whole block in place of three.
    const cCase cases[] = {
        {7, 7, {}},
        {0,
         7,
         {"div.clip div.header div.no_scene", "div.clip div.header div.no_clip", "div.clip div.header div.duration"}},
        {5, 7, {"div.clip div.header div.no_clip"}},
        {3, 0, {"div.clip div.header div.duration", "div.clip div.comments"}},
        {7, 5, {"div.clip div.comments div.dialog"}},
        {7, 2, {"div.clip div.comments div.action", "div.clip div.comments div.notes"}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.infos) + " " + std::to_string(c.comments));
        auto page = NewStylePage(PathOf(mFolder / "templates"));
        page->SetClipDisplayInfos(c.infos);
        page->SetClipDisplayComments(c.comments);
        const std::string text = Narrow(MakeGeneratedStyleText(*page));
        std::string expected;
        for (const std::string& selector : c.hidden) {
            expected += "div#crv_body " + selector + "\n{\n\tdisplay: none\n}\n";
        }
        // The hiding rules follow the two colour rules, in the order of the bits; the layouts follow them.
        const size_t start = text.find("}\n", text.find("clip_scene_impair")) + 2;
        // With the first layout expected directly behind, the comparison fails if one hiding rule
        // too many was written.
        expected += "div#crv_body div.clip-inner-layout-vertical-1-1\n{\n";
        EXPECT_EQ(text.substr(start, expected.size()), expected);
        // Catches a hiding rule that landed somewhere after the layouts began.
        size_t count = 0;
        for (size_t at = text.find("display: none"); at != std::string::npos; at = text.find("display: none", at + 1)) {
            ++count;
        }
        EXPECT_EQ(count, c.hidden.size());
        EXPECT_EQ(StyleSheetFault(text), "");
    }
}

TEST_F(StoryboardPageStyleSheetTest, TheLayoutRulesCarryTheClipBlockGeometry) {
    auto page = NewStylePage(PathOf(mFolder / "templates"));
    const std::string text = Narrow(MakeGeneratedStyleText(*page));
    // Default options (normal previews, three comment texts): the vertical 1-1 block in full.
    const std::string v = "div#crv_body div.clip-inner-layout-vertical-1-1";
    // The rules stand in the order in which they are written: block, header, preview, picture,
    // comments, items, heading, value. The value's 66 is the item height of 86 less the 20 of the
    // heading.
    const std::string vertical = v +
                                 "\n{\n\twidth: 238px;\n\tmargin: 2px 2px 2px 2px;\n\tborder-width: 0px 0px 0px 0px;\n"
                                 "\tpadding: 2px 2px 2px 2px;\n}\n" +
                                 v +
                                 " div.header\n{\n\tmargin: 2px 2px 2px 2px;\n\tborder-width: 1px 1px 1px 1px;\n"
                                 "\tpadding: 2px 2px 2px 2px;\n}\n" +
                                 v +
                                 " div.preview\n{\n\tmargin: 0px 2px 2px 2px;\n\tborder-width: 1px 1px 1px 1px;\n"
                                 "\tpadding: 2px 2px 2px 2px;\n\tmin-height: 131px;\n}\n" +
                                 v +
                                 " div.preview img\n{\n\tmargin: 2px 2px 2px 2px;\n\tborder-width: 0px 0px 0px 0px;\n"
                                 "\tpadding: 2px 2px 2px 2px;\n}\n" +
                                 v +
                                 " div.comments\n{\n\tmargin: 0px 2px 0px 2px;\n\tborder-width: 1px 1px 1px 1px;\n"
                                 "\tpadding: 2px 2px 4px 2px;\n}\n" +
                                 v + " div.comments div.action,\n" + v + " div.comments div.dialog,\n" + v +
                                 " div.comments div.notes\n{\n\twidth: 224px;\n\tmargin: 0px 0px 0px 0px;\n"
                                 "\tborder-width: 0px 0px 0px 0px;\n\tpadding: 2px 2px 2px 2px;\n}\n" +
                                 v + " div.comments /*action/dialog/notes*/ h5\n{\n\theight: 20px;\n}\n" + v +
                                 " div.comments /*action/dialog/notes*/ div.value\n{\n\theight: 66px;\n}\n";
    // The brace right after the class name picks the block's own rule, not one of its descendants.
    const size_t at = text.find(v + "\n{\n");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(text.substr(at, vertical.size()), vertical);
    // Only the vertical 1-1 preview gets a minimum height; horizontal previews and headers get both sizes.
    EXPECT_EQ(RuleOf(text, "div.clip-inner-layout-vertical-1-2 div.preview").find("min-height"), std::string::npos);
    const std::string h = "div.clip-inner-layout-horizontal-1-1";
    EXPECT_EQ(RuleOf(text, h), "div#crv_body " + h +
                                   "\n{\n\tmargin: 2px 2px 2px 2px;\n\tborder-width: 0px 0px 0px 0px;\n"
                                   "\tpadding: 2px 2px 2px 2px;\n}\n");
    // Reaching as far as the word margin fixes both sizes and the place where the box lines start.
    EXPECT_NE(RuleOf(text, h + " div.header").find("\n{\n\twidth: 140px;\n\theight: 168px;\n\tmargin: "),
              std::string::npos);
    EXPECT_NE(RuleOf(text, h + " div.preview").find("\n{\n\twidth: 293px;\n\theight: 168px;\n\tmargin: "),
              std::string::npos);
    // The tab in front matters: "border-width" contains the word too, but not right after a tab.
    EXPECT_EQ(RuleOf(text, h + " div.comments").find("\twidth"), std::string::npos);
    EXPECT_NE(RuleOf(text, h + " div.comments /*action/dialog/notes*/ div.value").find("\theight: 144px;\n"),
              std::string::npos);
    // 1-2 and 2-2 put the comments under the preview, with a width of their own.
    const std::string h12 = "div.clip-inner-layout-horizontal-1-2";
    EXPECT_NE(RuleOf(text, h12 + " div.comments").find("\twidth: 897px;\n\tmargin: 0px 2px 2px 152px;\n"),
              std::string::npos);
    EXPECT_NE(RuleOf(text, "div.clip-inner-layout-horizontal-2-2 div.comments").find("\twidth: "), std::string::npos);
    EXPECT_EQ(RuleOf(text, "div.clip-inner-layout-horizontal-2-1 div.comments").find("\twidth"), std::string::npos);
    EXPECT_NE(RuleOf(text, h12 + " div.comments /*action/dialog/notes*/ div.value").find("\theight: 150px;\n"),
              std::string::npos);
    // Eight layouts of eight rules each after the two colour rules; all of them read as a sheet.
    size_t rules = 0;
    for (size_t found = text.find("{\n"); found != std::string::npos; found = text.find("{\n", found + 1)) {
        ++rules;
    }
    // Eight rules each: block, header, preview, picture, comments, items, heading and value, so 2
    // + 64 = 66.
    EXPECT_EQ(rules, 2u + 8u * 8u);
    EXPECT_EQ(StyleSheetFault(text), "");
}

TEST_F(StoryboardPageStyleSheetTest, WithoutCommentsTheItemsCollapse) {
    auto page = NewStylePage(PathOf(mFolder / "templates"));
    // With no comment shown the item box gets no width and its height leaves nothing under the
    // heading, so the value's height is held at 0 and does not turn negative.
    page->SetClipDisplayComments(0);
    const std::string text = Narrow(MakeGeneratedStyleText(*page));
    for (const char* kind : {"1-1", "1-2", "2-1", "2-2"}) {
        SCOPED_TRACE(kind);
        const std::string v = std::string("div.clip-inner-layout-vertical-") + kind;
        EXPECT_NE(RuleOf(text, v + " div.comments /*action/dialog/notes*/ div.value").find("\theight: 0px;\n"),
                  std::string::npos);
        const std::string h = std::string("div.clip-inner-layout-horizontal-") + kind;
        // The notes selector is the last of the three in its rule, the one RuleOf can find.
        const std::string items = RuleOf(text, h + " div.comments div.notes");
        EXPECT_NE(items.find("\n{\n\twidth: 0px;\n"), std::string::npos) << items;
    }
}

TEST_F(StoryboardPageStyleSheetTest, NoProjectTextReachesTheGeneratedSheet) {
    auto page = NewStylePage(PathOf(mFolder / "templates"));
    // Each text would end something if it reached the sheet: the style element, a rule or a
    // string.
    page->SetStyleName(Wide("</style><script>\"'"));
    page->SetDescription(Wide("} body { display: none; } /*"));
    page->SetAuthorCopyright(Wide("url(\"x\");"));
    const std::string text = Narrow(MakeGeneratedStyleText(*page));
    // The generated sheet uses none of these characters itself, so a single one would have come
    // from the page's texts.
    EXPECT_EQ(text.find_first_of("<>\"'"), std::string::npos);
    // Looks for the brace as well, because each rule's prefix contains "body" followed by a space.
    EXPECT_EQ(text.find("body {"), std::string::npos);
    EXPECT_EQ(StyleSheetFault(text), "");
}

TEST_F(StoryboardPageStyleSheetTest, SeparationClassesFollowOrientationAndSeparation) {
    struct cCase {
        int32_t orientation;
        int32_t separation;
        const char* scene;
        const char* clip;
    };
    // Vertically 0 separates nothing, 1 the scenes and 2 the clips as well; horizontally both are
    // separated whatever the value.
    const cCase cases[] = {
        {1, 0, "scene-layout-no-separation", "clip-layout-no-separation"},
        {1, 1, "scene-layout-separation", "clip-layout-no-separation"},
        {1, 2, "scene-layout-separation", "clip-layout-separation"},
        {0, 0, "scene-layout-separation", "clip-layout-separation"},
        {0, 1, "scene-layout-separation", "clip-layout-separation"},
        {0, 2, "scene-layout-separation", "clip-layout-separation"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.orientation) + " " + std::to_string(c.separation));
        auto page = NewStylePage(PathOf(mFolder / "templates"));
        page->SetClipOrientation(c.orientation);
        page->SetClipSeparation(c.separation);
        EXPECT_EQ(Narrow(page->GetSceneClass(mDocument->GetShot(0))), c.scene);
        EXPECT_EQ(Narrow(page->GetClipClass(mDocument->GetDrawingAt(0))), c.clip);
    }
}

TEST(StoryboardStyleSheetCheck, CatchesBrokenSheets) {
    // The checker the sheet tests rely on must itself refuse what a browser would misread.
    const char* broken[] = {"a { b: c; ",
                            "a { b c; }",
                            "a { b: \"c; }",
                            "a { b: url(\"x\"; }",
                            "{ b: c; }",
                            "a, { b: c; }",
                            "/* open",
                            "a { b: c; } stray",
                            ""};
    // In turn: an open rule, a missing colon, an open string, an open url, a rule without
    // selector, an empty selector after the comma, an open comment, text after the last rule and
    // an empty sheet.
    for (const char* sheet : broken) {
        SCOPED_TRACE(sheet);
        EXPECT_NE(StyleSheetFault(sheet), "");
    }
    // A sound sheet must pass with the forms the generated sheet uses: selectors over several
    // lines, a comment inside a selector and a last declaration without semicolon.
    EXPECT_EQ(StyleSheetFault("a,\nb /* x */ c\n{\n\tdisplay: none\n}\nd { e: url(\"f.png\"); g: 1px 2px; }"), "");
}

} // namespace
