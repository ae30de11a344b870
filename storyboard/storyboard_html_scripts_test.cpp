/*
 * Checks the script writers alone, then as the pages hand them out. The first fixture drives
 * single writers through name, load, Build and Write in a temporary folder, with a table of cases
 * where one rule has several inputs. The second fixture adds a document, collects the writers of
 * an index page and a style page with TakeScripts, and writes their templates out. Its last test
 * also runs the installed scripts in node, when node is there.
 */
#include "storyboard/storyboard_html_scripts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/internal/project_test_support.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/pointer_array.h"
#include "foundation/result_code.h"
#include "platform/testing/run_program.h"
#include "platform/testing/temp_folder.h"
#include "storyboard/storyboard_html_export.h"

namespace {

namespace fs = std::filesystem;
using cJS = cStoryboard::cExportJS;
using cJSCustom = cStoryboard::cExportJSCustom;
using cJSFile = cStoryboard::cExportJSFile;

// Moves the raw pointers of a writer list into owning pointers, so the writers are deleted even
// when a later assertion ends the test. The cast takes the entries to be cExportJS writers, so
// pass nothing but a list from CreateScriptWriters.
std::vector<std::unique_ptr<cJS>> TakeScripts(cPointerArray& list) {
    std::vector<std::unique_ptr<cJS>> scripts;
    for (int32_t i = 0; i < list.Count(); ++i) {
        scripts.emplace_back(static_cast<cJS*>(list[i]));
    }
    return scripts;
}

// An exit code other than 0 counts as no engine; the caller then skips instead of failing.
bool HasNode() {
    return RunProgram({"node", "--version"}) == 0;
}

class StoryboardScriptFileTest : public ::testing::Test {
protected:
    cTempFolder mFolder;
};

TEST_F(StoryboardScriptFileTest, TheNameGivesTheFileName) {
    // The cases sit around the exact-case suffix rule: "page.JS" still gets ".js", "js" has no dot
    // and so becomes "js.js", and a ".js" in the middle of a name does not count.
    const std::pair<const char16_t*, const char*> cases[] = {
        {u"script", "script.js"}, {u"script_global", "script_global.js"},
        {u"page.js", "page.js"},  {u"page.JS", "page.JS.js"},
        {u"js", "js.js"},         {u"a.js.txt", "a.js.txt.js"},
    };
    for (const auto& [name, file] : cases) {
        EXPECT_EQ(Narrow(cJSCustom(cWString(name)).GetFileName()), file);
    }
}

TEST_F(StoryboardScriptFileTest, ATemplateIsWrittenBackByteForByte) {
    struct cCase {
        const char* name;
        std::string bytes;
        std::string written; // empty: no file
    };
    // The zero-byte case gives its length, 22, because a plain literal would end at the zero: 10
    // characters, the zero, 10 more and the line feed. The text behind the zero must not reach the
    // output.
    const cCase cases[] = {
        {"plain", "function f() {\r\n\treturn 1;\n}\n", "function f() {\r\n\treturn 1;\n}\n"},
        {"non-ASCII", "var s = \"\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xAC\";\n",
         "var s = \"\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xAC\";\n"},
        {"byte-order mark", "\xEF\xBB\xBFvar a = 1;\n", "\xEF\xBB\xBFvar a = 1;\n"},
        {"zero byte", std::string("var a = 1;\0var b = 2;\n", 22), "var a = 1;"},
        {"empty", "", ""},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder for each case keeps a result from being read out of an earlier case's output,
        // and lets the empty case show that not even the folder is made.
        const std::string folder = mFolder / c.name;
        ASSERT_TRUE(WriteTestFile(mFolder / "template.js", c.bytes));
        cJSFile writer{cWString(u"script")};
        ASSERT_EQ(writer.LoadCustomText(PathOf(mFolder / "template.js")), 0);
        writer.SetFolder(PathOf(folder));
        ASSERT_EQ(writer.Build(), 0);
        ASSERT_EQ(writer.Write(), 0);
        if (c.written.empty()) {
            EXPECT_FALSE(fs::exists(folder));
        } else {
            EXPECT_EQ(ReadTestFile(folder + "/script.js"), c.written);
        }
    }
}

TEST_F(StoryboardScriptFileTest, TheContentIsTheCustomTextOnlyAfterBuild) {
    cJSCustom writer{cWString(u"script")};
    writer.SetFolder(PathOf(mFolder / "out"));
    EXPECT_EQ(writer.SetCustomText(Wide("var a = 1;")), 0);
    // Setting the text leaves the content empty until Build copies it, so the first Write succeeds
    // without making the folder.
    EXPECT_TRUE(writer.GetContent().IsEmpty());
    EXPECT_EQ(writer.Write(), 0);
    EXPECT_FALSE(fs::exists(mFolder / "out"));
    ASSERT_EQ(writer.Build(), 0);
    ASSERT_EQ(writer.Write(), 0);
    EXPECT_EQ(ReadTestFile(mFolder / "out/script.js"), "var a = 1;");
    // A second writer of the same name and folder replaces the file.
    cJSCustom second{cWString(u"script.js")};
    // "script.js" and "script" lead to the same file name. The second text is shorter, 6
    // characters against 10, so a tail of the old file would show if it were not cut off.
    second.SetFolder(PathOf(mFolder / "out"));
    second.SetCustomText(Wide("var b;"));
    ASSERT_EQ(second.Build(), 0);
    ASSERT_EQ(second.Write(), 0);
    EXPECT_EQ(ReadTestFile(mFolder / "out/script.js"), "var b;");
}

TEST_F(StoryboardScriptFileTest, AFailedLoadLeavesTheTextAsItWas) {
    // A folder with a script's name exists but cannot be read as a file; it has to give the same
    // code as a missing path.
    ASSERT_TRUE(fs::create_directories(mFolder / "folder.js"));
    cJSFile writer{cWString(u"script")};
    writer.SetCustomText(Wide("kept"));
    EXPECT_EQ(writer.LoadCustomText(PathOf(mFolder / "missing.js")), FourCC("read"));
    EXPECT_EQ(writer.LoadCustomText(PathOf(mFolder / "folder.js")), FourCC("read"));
    EXPECT_EQ(Narrow(writer.GetCustomText()), "kept");
}

TEST_F(StoryboardScriptFileTest, AFileThatCannotBeWrittenReportsFailure) {
    struct cCase {
        const char* name;
        std::string folder;
        std::function<bool()> prepare;
        int32_t expected;
    };
    // Each failure is set up by its own prepare step, which runs in the loop just before the
    // writer is used, not when the table is built.
    const cCase cases[] = {
        {"the folder is a file", mFolder / "blocked/out", [this] { return WriteTestFile(mFolder / "blocked", "x"); },
         FourCC("mkdi")},
        {"the file name is a folder", mFolder / "taken",
         [this] { return fs::create_directories(mFolder / "taken/script.js"); }, FourCC("open")},
        // The file leads to a device that refuses every byte, as a full disk does.
        {"the disk is full", mFolder / "full",
         [this] {
             std::error_code error;
             fs::create_directories(mFolder / "full");
             // The error code form keeps a failed link from throwing; prepare then answers false
             // and the assertion stops the test before a normal file could be written in its
             // place.
             fs::create_symlink("/dev/full", mFolder / "full/script.js", error);
             return !error && fs::exists("/dev/full");
         },
         FourCC("writ")},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.prepare());
        cJSCustom writer{cWString(u"script")};
        writer.SetCustomText(Wide("var a = 1;"));
        writer.SetFolder(PathOf(c.folder));
        // Build has to succeed here, so that the expected code can come from Write alone.
        ASSERT_EQ(writer.Build(), 0);
        EXPECT_EQ(writer.Write(), c.expected);
    }
}

TEST_F(StoryboardScriptFileTest, CloneCopiesEveryFieldAndTheClass) {
    cJSFile writer{cWString(u"script_global")};
    writer.SetFolder(PathOf(mFolder / "out"));
    writer.SetCustomText(Wide("var a;"));
    ASSERT_EQ(writer.Build(), 0);
    // Changing the custom text after Build makes content and custom text differ, "var a;" against
    // "var b;". A copy that rebuilt its content or mixed up the two fields would be noticed.
    writer.SetCustomText(Wide("var b;"));
    const std::unique_ptr<cJS> copy(writer.Clone());
    auto* file = dynamic_cast<cJSFile*>(copy.get());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(Narrow(file->GetFileName()), "script_global.js");
    EXPECT_EQ(file->GetFolder(), writer.GetFolder());
    EXPECT_EQ(Narrow(file->GetContent()), "var a;");
    EXPECT_EQ(Narrow(file->GetCustomText()), "var b;");
    const cJSCustom custom{cWString(u"s")};
    const std::unique_ptr<cJS> customCopy(custom.Clone());
    // The base writer's copy must not turn into a file writer, just as the file writer's copy
    // above must not lose its class.
    EXPECT_EQ(dynamic_cast<cJSFile*>(customCopy.get()), nullptr);
    EXPECT_NE(dynamic_cast<cJSCustom*>(customCopy.get()), nullptr);
}

class StoryboardPageScriptTest : public cProjectTest {
protected:
    void SetUp() override {
        // A fatal failure in the base SetUp ends this one too, so no document is asked of a
        // half-prepared project.
        ASSERT_NO_FATAL_FAILURE(cProjectTest::SetUp());
        mDocument = NewDocument();
    }

    // The index page's and a style page's script writers for the template folder, in that order.
    std::vector<std::unique_ptr<cJS>> PageScripts(const cFilePath& templates) {
        cPointerArray styles;
        cStoryboard::cExportHTMLIndex index(templates, mDocument, styles);
        cPointerArray indexList = index.CreateScriptWriters();
        auto scripts = TakeScripts(indexList);
        // Both pages are gone when this method returns, while their writers live on in the result;
        // the tests therefore also rely on writers that need nothing from their page.
        cStoryboard::cExportHTMLSingle page(templates, mDocument);
        cPointerArray pageList = page.CreateScriptWriters();
        for (auto& script : TakeScripts(pageList)) {
            scripts.push_back(std::move(script));
        }
        return scripts;
    }

    cTempFolder mFolder;
    cStoryboard* mDocument = nullptr;
};

TEST_F(StoryboardPageScriptTest, ThePagesGetOneTemplateScriptEach) {
    ASSERT_TRUE(WriteTestFile(mFolder / "templates/export_data_index/script.js", "var index;"));
    ASSERT_TRUE(WriteTestFile(mFolder / "templates/export_data_global/script.js", "var global;"));
    auto scripts = PageScripts(PathOf(mFolder / "templates"));
    ASSERT_EQ(scripts.size(), 2u);
    const std::pair<const char*, const char*> expected[] = {{"script.js", "var index;"},
                                                            {"script_global.js", "var global;"}};
    // The expected pairs follow the order of PageScripts, index page first.
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(expected[i].first);
        ASSERT_NE(dynamic_cast<cJSFile*>(scripts[i].get()), nullptr);
        scripts[i]->SetFolder(PathOf(mFolder / "out"));
        ASSERT_EQ(scripts[i]->Build(), 0);
        ASSERT_EQ(scripts[i]->Write(), 0);
        EXPECT_EQ(ReadTestFile(mFolder / ("out/" + std::string(expected[i].first))), expected[i].second);
    }
    // Without templates the writers are made all the same, and write nothing.
    for (auto& script : PageScripts(PathOf(mFolder / "none"))) {
        // Loading from a missing template leaves the text empty, so Build and Write both give 0
        // and the folder is not created.
        script->SetFolder(PathOf(mFolder / "empty"));
        ASSERT_EQ(script->Build(), 0);
        EXPECT_EQ(script->Write(), 0);
    }
    EXPECT_FALSE(fs::exists(mFolder / "empty"));
}

// The installed scripts, written out by the writers, then run by a JavaScript engine against a minimal page.
TEST_F(StoryboardPageScriptTest, TheInstalledScriptsRunAndSwapThePreviews) {
    auto scripts = PageScripts(PathOf(std::string(CORVANA_RUNTIME_DIR) + "/storyboard"));
    ASSERT_EQ(scripts.size(), 2u);
    for (auto& script : scripts) {
        script->SetFolder(PathOf(mFolder / "out"));
        ASSERT_EQ(script->Build(), 0);
        // A template that was not found would also pass Build and Write with 0; the check for
        // content tells the two apart.
        ASSERT_FALSE(script->GetContent().IsEmpty());
        ASSERT_EQ(script->Write(), 0);
    }
    // The skip comes after the writing checks, so these still count on a machine without node.
    if (!HasNode()) {
        GTEST_SKIP() << "no JavaScript engine (node) to run the scripts";
    }
    const std::string index = mFolder / "out/script.js";
    const std::string global = mFolder / "out/script_global.js";
    // With --check node parses a script without running it, which reports a syntax error apart
    // from a wrong result in the harness.
    EXPECT_EQ(RunProgram({"node", "--check", index}), 0);
    EXPECT_EQ(RunProgram({"node", "--check", global}), 0);
    // A page element with getAttribute/setAttribute as the browser gives, then the two mouse handlers.
    const std::string harness = R"(
        const vm = require("vm"), fs = require("fs");
        globalThis.document = { documentElement: { className: "" } };
        vm.runInThisContext(fs.readFileSync(process.argv[1], "utf8"));
        vm.runInThisContext(fs.readFileSync(process.argv[2], "utf8"));
        const image = (src) => ({ attrs: { src }, getAttribute(n) { return this.attrs[n]; },
                                  setAttribute(n, v) { this.attrs[n] = v; } });
        const out = [document.documentElement.className];
        const a = image("Board_files/scene_1_clip_2.jpg");
        ImageJPGToAnimGIF(a); out.push(a.attrs.src);
        AnimGIFToImageJPG(a); out.push(a.attrs.src);
        const b = image("Board_files/scene_1_clip_3.png");
        ImageJPGToAnimGIF(b); out.push(b.attrs.src);
        ImageJPGToAnimGIF(null);
        console.log(out.join("|"));
    )";
    std::string output;
    // An exception in the harness, for instance from the call with null, gives a nonzero exit code
    // and fails here. The expected text also shows that the .png address stays as it is.
    ASSERT_EQ(RunProgram({"node", "-e", harness, index, global}, &output), 0);
    EXPECT_EQ(output, "scripted|Board_files/scene_1_clip_2.gif|Board_files/scene_1_clip_2.jpg|"
                      "Board_files/scene_1_clip_3.png\n");
}

} // namespace
