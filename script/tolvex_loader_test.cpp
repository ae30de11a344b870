#include "script/tolvex_test_support.h"

namespace {

class TolvexLoaderTest : public cTolvexTest {};

TEST_F(TolvexLoaderTest, TheRunTextIsAPathAndAnArgumentText) {
    Write("with blank/s.tlx", "print 'r=' result\n");
    Write("plain.tlx", "print 'r=' result\n");
    struct cCase {
        std::string text;
        std::string shown;
    };
    const cCase cases[] = {
        {"  \"" + mFolder / "with blank/s.tlx" + "\"  one  two", "r= one  two"},
        {mFolder / "plain.tlx" + " one two", "r= one two"},
        {mFolder / "plain.tlx", "r= "},
        {"'" + mFolder / "plain.tlx" + "' x", "ERROR: cannot read file. : '" + mFolder / "plain.tlx" + "'"},
        {mFolder / "missing.tlx", "ERROR: cannot read file. : " + mFolder / "missing.tlx"},
        {"   ", ""},
    };
    for (const cCase& c : cases) {
        std::string joined;
        for (const std::string& text : RunText(c.text)) {
            joined += text;
        }
        EXPECT_EQ(joined, c.shown) << c.text;
    }
    RunScript(nullptr); // nothing to run
}

TEST_F(TolvexLoaderTest, IncludedFilesFollowTheirIncludeLine) {
    Write("lib.tlx", "x=x+1\n");
    Write("sub/lib.tlx", "x=x+100\n");
    Write("lib2.tlx", "x=x+10\n");
    Write("sub/lib2.tlx", "x=x+1000\n");
    Write("sub/other.tlx", "include lib2.tlx\n");
    // A name is read once whatever its folder; an include inside a sub-folder's file resolves against the main
    // script's folder.
    EXPECT_EQ(RunJoined("x=0\ninclude \"lib.tlx\"\n#INCLUDE sub/lib.tlx\n  include sub/other.tlx\nprint x\n"), "11");
    // Included functions follow their include line: the include must end the main program.
    Write("functions.tlx", "function twice(a)\nreturn a*2\nend\n");
    EXPECT_EQ(RunJoined("print twice(4)\ninclude functions.tlx\n"), "8");
    EXPECT_EQ(Run("include functions.tlx\nprint twice(1)\n"),
              (std::vector<std::string>{"ERROR: main program can't be truncated.",
                                        Report(2, "ERROR: undeterminated main program limits.", "print twice(1)")}));
}

TEST_F(TolvexLoaderTest, IncludesThatNameEachOtherAreReadOnce) {
    Write("a.tlx", "include main.tlx\ninclude b.tlx\nfunction fa\nreturn 'a'\nend\n");
    Write("b.tlx", "include a.tlx\nfunction fb\nreturn 'b'\nend\n");
    EXPECT_EQ(RunJoined("print fa() fb()\ninclude a.tlx\n"), "a b");
}

TEST_F(TolvexLoaderTest, IncludeFailuresNameTheIncludingLine) {
    Write("bad.tlx", "print 1\nprint 2+\nend\n");
    Write("inner.tlx", "include nowhere.tlx\n");
    // An error in an included file names that file and its own line.
    EXPECT_EQ(
        Run("include bad.tlx\nprint 1\n"),
        (std::vector<std::string>{"ERROR: unexpected end.",
                                  Report(3, "ERROR: undeterminated limits of intructions bloc.", "end", "bad.tlx")}));
    EXPECT_EQ(Run("print 1\ninclude missing.tlx\n"),
              std::vector<std::string>{Report(2, "ERROR: cannot read file.", "include missing.tlx")});
    // The innermost failing include is reported, once.
    EXPECT_EQ(Run("include inner.tlx\n"),
              std::vector<std::string>{Report(1, "ERROR: cannot read file.", "include nowhere.tlx", "inner.tlx")});
    // A first word that only begins with include is an include of the rest of the line.
    EXPECT_EQ(Run("includes=1\n"), std::vector<std::string>{Report(1, "ERROR: cannot read file.", "includes=1")});
}

TEST_F(TolvexLoaderTest, AbsoluteAndParentIncludesAreRefused) {
    // Each named file exists: the name alone is refused.
    const std::string absolute = Write("abs.tlx", "x=1\n");
    Write("lib.tlx", "x=1\n");
    const std::string refused = "ERROR: an include may not name an absolute path or a parent folder (\"..\").";
    const std::string lines[] = {
        "include " + absolute, "#include \"" + absolute + "\"", "include \\" + absolute.substr(1), "include ../lib.tlx",
        "include ..\\lib.tlx", "include here/../../lib.tlx",    "include './../lib.tlx'",
    };
    for (const std::string& line : lines) {
        Write("sub/main.tlx", "x=0\n" + line + "\nprint x\n");
        EXPECT_EQ(RunText("\"" + mFolder / "sub/main.tlx" + "\""),
                  (std::vector<std::string>{refused, Report(2, "ERROR: cannot read file.", line, "sub/main.tlx")}))
            << line;
    }
    // A folder below the script's and a name that only begins with two dots are read.
    Write("sub/down/lib.tlx", "x=x+1\n");
    Write("sub/..lib.tlx", "x=x+10\n");
    Write("sub/main.tlx", "x=0\ninclude down/lib.tlx\ninclude ..lib.tlx\nprint x\n");
    EXPECT_EQ(RunText("\"" + mFolder / "sub/main.tlx" + "\""), std::vector<std::string>{"11"});
}

TEST_F(TolvexLoaderTest, AByteOrderMarkBeforeTheFirstLineIsSkipped) {
    Write("lib.tlx", "\xEF\xBB\xBFx=x+1\n");
    EXPECT_EQ(RunJoined("\xEF\xBB\xBFx=1\ninclude lib.tlx\nprint x\n"), "2");
    EXPECT_EQ(RunJoined("\xEF\xBB\xBF\nprint 3\n"), "3");
    // Only at the start of the file: elsewhere it is a character of the line.
    EXPECT_EQ(RunJoined("print 1\n\xEF\xBB\xBFprint 2\n"),
              "ERROR: unexpected char in an expression.|ERROR: illegal mathematical expression.|" +
                  Report(2, "ERROR: undeterminated nature of an object.", "\xEF\xBB\xBFprint 2"));
}

TEST_F(TolvexLoaderTest, DeepIncludeChainsStopAtTheLimit) {
    cScriptLimits limits;
    limits.maxIncludeDepth = 3;
    SetScriptLimits(limits);
    for (int i = 1; i <= 5; ++i) {
        Write("c" + std::to_string(i) + ".tlx", i < 5 ? "include c" + std::to_string(i + 1) + ".tlx\n" : "x=1\n");
    }
    EXPECT_EQ(Run("include c1.tlx\nprint 1\n"),
              (std::vector<std::string>{"ERROR: too many nested include files.",
                                        Report(1, "ERROR: cannot read file.", "include c4.tlx", "c3.tlx")}));
    limits.maxIncludeDepth = 5;
    SetScriptLimits(limits);
    EXPECT_EQ(RunJoined("include c1.tlx\nprint x\n"), "1");
}

TEST_F(TolvexLoaderTest, LongLinesAreSplitAndEveryLineIsCounted) {
    // 65534 bytes make the first line; the rest of the text is a second one, a command of plain words.
    const std::string longLine = "//" + std::string(65532, 'a') + "bbb";
    EXPECT_EQ(RunJoined(longLine + "\nprint 1/0\n"), Report(3, "Execution ERROR.", "print 1/0"));
}

TEST_F(TolvexLoaderTest, EachLineIsDecodedOnItsOwn) {
    // One UTF-8 line and one Windows-1252 line, with carriage returns.
    EXPECT_EQ(RunJoined("print \"caf\xC3\xA9\"\r\nprint \"caf\xE9 \x80\"\r\n"), "caf\xC3\xA9|caf\xC3\xA9 \xE2\x82\xAC");
}

TEST_F(TolvexLoaderTest, NarrowTextConvertsIntoABoundedBuffer) {
    struct cCase {
        const char* text;
        int32_t encoding;
        int32_t capacity;
        std::u16string expected;
    };
    const cCase cases[] = {
        {"abc", 1, 16, u"abc"},
        {"caf\xC3\xA9", -1, 16, u"caf\u00E9"},
        {"caf\xE9", -1, 16, u"caf\u00E9"},
        {"\x80\x9F", -1, 16, u"\u20AC\u0178"},
        {"caf\xC3\xA9", 0, 16, u"caf\u00E9"},
        {"abcdef", 1, 4, u"abc"},
        {"abcdef", -1, 1, u""},
        {"\xF0\x9F\x98\x80x", 1, 2, u""}, // a surrogate pair is never split
        {"", 1, 8, u""},
        {nullptr, 1, 8, u""},
    };
    for (const cCase& c : cases) {
        char16_t buffer[16];
        std::fill(buffer, buffer + 16, u'#');
        EXPECT_EQ(MultiByteToWideBuffer(c.text, c.encoding, buffer, c.capacity), buffer);
        EXPECT_EQ(std::u16string(buffer), c.expected) << (c.text ? c.text : "(null)");
    }
}

TEST_F(TolvexLoaderTest, MessagesAreCollectedUntilShown) {
    AddScriptMessage(cWString(u"first"));
    AddScriptMessage(cWString(u"second"));
    EXPECT_TRUE(Shown().empty());
    ShowScriptMessages();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"first", "second"}));
    ShowScriptMessages();
    EXPECT_EQ(Shown().size(), 2u);
    ShowScriptMessage(cWString(u"now"));
    EXPECT_EQ(Shown().back(), "now");
}

} // namespace
