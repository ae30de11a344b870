/*
 * Checks how a path text is split into components, rendered back, changed and compared, and then
 * how a moved file is searched for in a list of folders. The path tests mostly run tables of cases
 * through one loop, while the tests of the search build a real folder tree and compare the path
 * found with one in that tree. Components and Units turn paths and texts into standard strings for
 * the comparisons. Some tests replace environment variables within a scope, and one switches a
 * program-wide flag that it has to switch back.
 */
#include "foundation/file_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/file_system.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/result_code.h"

namespace {

// Reads the components by index, so empty ones appear as entries of their own: "/a//b" gives a, an
// empty string and b.
std::vector<std::u16string> Components(const cFilePath& path) {
    std::vector<std::u16string> parts;
    for (int32_t i = 0; i < path.GetComponentCount(); ++i) {
        parts.push_back(Units(path.GetComponent(i)));
    }
    return parts;
}

// One text for the constructor. The rendered text is checked twice, against GetText as it stands
// and against GetNarrowText after narrowing.
struct cParseCase {
    const char16_t* text;
    std::vector<std::u16string> components;
    const char16_t* rendered;
};

// Full texts, native and as older files stored them, with the components Set makes and the native rendering.
TEST(FilePathTest, SetSplitsAtBothSeparatorsAndRendersNatively) {
    // One separator at the start and one at the end add no component, but a second one in a row
    // does. In "\\server\share" the first backslash is dropped and the second closes an empty
    // component, so the path has three components and renders with two leading slashes. In
    // "/a//b/" only the empty component in the middle remains.
    const std::vector<cParseCase> cases = {
        {u"C:\\dir\\file.txt", {u"C:", u"dir", u"file.txt"}, u"/C:/dir/file.txt"},
        {u"C:/dir/file.txt", {u"C:", u"dir", u"file.txt"}, u"/C:/dir/file.txt"},
        {u"\\\\server\\share", {u"", u"server", u"share"}, u"//server/share"},
        {u"C:\\dir\\", {u"C:", u"dir"}, u"/C:/dir"},
        {u"dir/x", {u"dir", u"x"}, u"/dir/x"},
        {u"C:", {u"C:"}, u"/C:"},
        {u"", {}, u"/"},
        {u"/", {}, u"/"},
        {u"/a//b/", {u"a", u"", u"b"}, u"/a//b"},
        {u"/home/me/Pictures/cat.png", {u"home", u"me", u"Pictures", u"cat.png"}, u"/home/me/Pictures/cat.png"},
        {u"/home/me\\old\\x.tga", {u"home", u"me", u"old", u"x.tga"}, u"/home/me/old/x.tga"},
    };
    for (const cParseCase& c : cases) {
        // Names the case in a failure message, as the checks below are shared by the whole table.
        SCOPED_TRACE(std::string(cNarrowText(c.text).View()));
        const cFilePath path(c.text);
        EXPECT_EQ(Components(path), c.components);
        EXPECT_EQ(Units(path.GetText()), std::u16string(c.rendered));
        EXPECT_STREQ(path.GetNarrowText(), cNarrowText(c.rendered).Data());
        // The rendered text parses back to the same path.
        EXPECT_TRUE(cFilePath(path.GetText()) == path);
    }
}

// The components are those of the whole result, with the two of the base "C:\dir" in front.
struct cAppendCase {
    const char16_t* relative;
    std::vector<std::u16string> components;
};

// Appending differs from parsing a full text at the start only: "/x" added to "C:\dir" gives C:,
// dir, an empty component and x, while the trailing separator of "x/" is dropped as usual.
TEST(FilePathTest, AppendKeepsALeadingSeparatorAsEmptyComponent) {
    const std::vector<cAppendCase> cases = {
        {u"x/y", {u"C:", u"dir", u"x", u"y"}},
        {u"x\\y", {u"C:", u"dir", u"x", u"y"}},
        {u"/x", {u"C:", u"dir", u"", u"x"}},
        {u"x/", {u"C:", u"dir", u"x"}},
        {u"", {u"C:", u"dir"}},
        {u"../up", {u"C:", u"dir", u"..", u"up"}}, // nothing is resolved
    };
    for (const cAppendCase& c : cases) {
        SCOPED_TRACE(std::string(cNarrowText(c.relative).View()));
        const cFilePath base(u"C:\\dir");
        // Both functions must give the same components and build a new path; the last check of the
        // loop would show a change to the base.
        EXPECT_EQ(Components(cFilePath::Combine(base, c.relative)), c.components);
        EXPECT_EQ(Components(cFilePath::CombineText(base, c.relative)), c.components);
        EXPECT_EQ(Components(base), (std::vector<std::u16string>{u"C:", u"dir"}));
    }
    // A name from a listing stays one component, whatever it holds.
    cFilePath named(u"/a");
    named.AppendComponent(u"b\\c");
    EXPECT_EQ(Components(named), (std::vector<std::u16string>{u"a", u"b\\c"}));
}

// Whether the text names the path again, for paths parsed and built component by component; where it does, the
// text parses back into an equal path.
TEST(FilePathTest, TextNamesPathWhenItParsesBackToTheSameComponents) {
    struct cCase {
        const char16_t* text;
        std::vector<std::u16string> appended; // components appended to the parsed text, each as it stands
        bool names;
    };
    // A path fails when its text parses into other components. "/a" with the single component
    // "b/c" renders as "/a/b/c", which parses into three components instead of two. An empty last
    // component is lost because parsing drops the separator it leaves at the end.
    const std::vector<cCase> cases = {
        {u"/home/me/cat.png", {}, true},
        {u"", {}, true},
        {u"\\\\server\\share", {}, true},         // an empty first component
        {u"/a//b", {}, true},                       // an empty one between
        {u"/\u00e9t\u00e9/bild.J\u00C4G", {}, true},
        {u"/a//", {}, false},                       // the empty last component a trailing separator loses
        {u"/a", {u""}, false},
        {u"", {u""}, false},
        {u"/a", {u"b\\c"}, false},
        {u"/a", {u"b/c"}, false},
        {u"/a", {u"/"}, false},
        {u"/a", {std::u16string(u"b\0c", 3)}, false}, // a zero unit, where the narrow text stops
        {u"/a", {u"b", u"c.png"}, true},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(std::string(cNarrowText(c.text).View()) + " + " + std::to_string(c.appended.size()));
        cFilePath path(c.text);
        for (const std::u16string& name : c.appended) {
            // The length is passed along so that a zero unit does not end the name: the case with
            // the zero goes in as three units.
            path.AppendComponent(cWString(name.data(), int32_t(name.size())));
        }
        EXPECT_EQ(path.TextNamesPath(), c.names);
        if (c.names) {
            EXPECT_TRUE(cFilePath(path.GetText()) == path);
        }
    }
    // The answer follows the changes of the path.
    cFilePath changed(u"/a/b");
    EXPECT_TRUE(changed.TextNamesPath());
    // The path now has three components, but its text "/a/b/c/d" would parse into four.
    changed.AppendComponent(u"c/d");
    EXPECT_FALSE(changed.TextNamesPath());
    // Takes away "c/d" as one component, which leaves "/a/b" and makes the text usable again.
    changed.RemoveLast();
    EXPECT_TRUE(changed.TextNamesPath());
    changed.AppendComponent(u"");
    EXPECT_FALSE(changed.TextNamesPath());
    changed = cFilePath(u"/x");
    EXPECT_TRUE(changed.TextNamesPath());
}

// The refused names are the empty one, exactly "." or "..", and those with either separator or a
// control character. "..hidden" passes, since two leading dots mean nothing special in a longer
// name. cFileSystemSubFileSystem::Resolve depends on this check for its non-empty components.
TEST(FilePathTest, SafeComponentsAreSinglePlainNames) {
    struct cCase {
        const char16_t* name;
        bool safe;
    };
    const std::vector<cCase> cases = {
        {u"default", true}, {u"my set.ini", true}, {u"..hidden", true}, {u"\u00e9t\u00e9", true},
        {u"", false},       {u".", false},         {u"..", false},      {u"a/b", false},
        {u"..\\up", false}, {u"tab\there", false}, {u"bell\a", false},  {u"del\x7f", false},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(std::string(cNarrowText(c.name).View()));
        EXPECT_EQ(cFilePath::IsSafeComponent(c.name), c.safe);
    }
}

// Texts are read between the changes, so one kept from before a change would show up as a wrong
// result. Both the wide and the narrow text are covered.
TEST(FilePathTest, CachedTextsFollowEveryChange) {
    cFilePath path(u"/a/b");
    EXPECT_EQ(Units(path.GetText()), u"/a/b");
    path.Append(u"c");
    EXPECT_EQ(Units(path.GetText()), u"/a/b/c");
    path.RemoveLast();
    path.RemoveLast();
    EXPECT_STREQ(path.GetNarrowText(), "/a");
    path.SetExtension(u".png");
    EXPECT_STREQ(path.GetNarrowText(), "/a.png");
    path.Set(path.GetText() + u"/\u00e9t\u00e9");
    // The narrow text is UTF-8, where U+00E9 takes the two bytes C3 A9.
    EXPECT_STREQ(path.GetNarrowText(), "/a.png/\xC3\xA9t\xC3\xA9");
    cFilePath copy(u"/x");
    copy = path;
    EXPECT_STREQ(copy.GetNarrowText(), "/a.png/\xC3\xA9t\xC3\xA9");
    path.RemoveLast();
    path.RemoveLast();
    path.RemoveLast(); // nothing left to remove
    EXPECT_EQ(path.GetComponentCount(), 0);
    EXPECT_EQ(Units(path.GetText()), u"/");
}

TEST(FilePathTest, ParentAndFileName) {
    const cFilePath path(u"/docs/pic.png");
    EXPECT_EQ(Units(path.GetFileName()), u"pic.png");
    EXPECT_EQ(Units(path.GetParent().GetText()), u"/docs");
    // The parents run from "/docs" to the empty path, and the parent of an empty path is empty
    // again, so walking upwards needs no check for the root.
    EXPECT_EQ(Units(path.GetParent().GetParent().GetParent().GetText()), u"/");
    EXPECT_EQ(Units(cFilePath().GetFileName()), u"");
}

// Holds one file name with the expected result of each extension operation. The operations do not
// build on each other: each starts from the same name.
struct cExtensionCase {
    const char16_t* name;
    const char16_t* setExtension; // with its dot
    const char16_t* afterSet;
    const char16_t* setName; // without dot
    const char16_t* afterSetName;
    const char16_t* extension;
    const char16_t* extensionName;
    const char16_t* withoutExtension;
};

// A dot at the very end gives an empty extension but still counts as its start. Setting ".jpg" on
// "dot." therefore gives "dot.jpg" with one dot, and removing the extension leaves "dot".
TEST(FilePathTest, ExtensionsWorkOnTheLastDotOfTheLastComponent) {
    const std::vector<cExtensionCase> cases = {
        {u"pic.png", u".jpg", u"pic.jpg", u"ini", u"pic.ini", u".png", u"png", u"pic"},
        {u"archive.tar.gz", u".jpg", u"archive.tar.jpg", u"ini", u"archive.tar.ini", u".gz", u"gz", u"archive.tar"},
        {u"noext", u".jpg", u"noext.jpg", u"ini", u"noext.ini", u"", u"", u"noext"},
        {u"dot.", u".jpg", u"dot.jpg", u"ini", u"dot.ini", u"", u"", u"dot"},
        {u"a.b.c", u"", u"a.b", u"x", u"a.b.x", u".c", u"c", u"a.b"},
        {u"bild.J\u00C4G", u".png", u"bild.png", u"x", u"bild.x", u".J\u00C4G", u"J\u00C4G", u"bild"},
        // Narrow texts of odd and even length, before the extension's copy in their block.
        {u"odd.png", u".jpg", u"odd.jpg", u"x", u"odd.x", u".png", u"png", u"odd"},
        {u"even.png", u".jpg", u"even.jpg", u"x", u"even.x", u".png", u"png", u"even"},
    };
    for (const cExtensionCase& c : cases) {
        SCOPED_TRACE(std::string(cNarrowText(c.name).View()));
        // The folder has a dot of its own, so a search through the whole text instead of the last
        // component would find an extension for "noext".
        const cFilePath path = cFilePath::Combine(cFilePath(u"/folder.d"), c.name);
        EXPECT_EQ(Units(path.GetExtension()), std::u16string(c.extension));
        EXPECT_EQ(std::u16string(path.GetExtensionText()), std::u16string(c.extension));
        // Once the narrow text is made the extension is read from its block: the same text.
        const std::string narrow = path.GetNarrowText();
        EXPECT_EQ(std::u16string(path.GetExtensionText()), std::u16string(c.extension));
        // Reading the extension out of the shared block must leave the narrow text in front of it
        // as it was.
        EXPECT_EQ(path.GetNarrowText(), narrow);
        EXPECT_EQ(Units(path.GetExtensionName()), std::u16string(c.extensionName));
        cFilePath changed(path);
        changed.SetExtension(c.setExtension);
        EXPECT_EQ(Units(changed.GetText()), u"/folder.d/" + std::u16string(c.afterSet));
        changed = path;
        changed.SetExtensionName(c.setName);
        EXPECT_EQ(Units(changed.GetText()), u"/folder.d/" + std::u16string(c.afterSetName));
        changed = path;
        changed.RemoveExtension();
        EXPECT_EQ(Units(changed.GetText()), u"/folder.d/" + std::u16string(c.withoutExtension));
    }
    cFilePath empty;
    // Without a component there is no name to extend, so both setters must leave the path empty
    // instead of making a component called ".png".
    empty.SetExtension(u".png");
    empty.SetExtensionName(u"png");
    EXPECT_EQ(empty.GetComponentCount(), 0);
    EXPECT_TRUE(empty.GetExtension().IsEmpty());
    EXPECT_EQ(std::u16string(empty.GetExtensionText()), u"");
    EXPECT_TRUE(empty.GetExtensionName().IsEmpty());
}

TEST(FilePathTest, EqualityIsOrdinalAndNeedsTheSameFileSystem) {
    const cFilePath a(u"/Data/Pic.png");
    // The kind of separator is gone after parsing, so it plays no part in the comparison; letter
    // case does, as the next check shows.
    EXPECT_TRUE(a == cFilePath(u"/Data\\Pic.png"));
    EXPECT_TRUE(a != cFilePath(u"/data/pic.png"));
    EXPECT_TRUE(a != cFilePath(u"/Data"));
    // Paths keep the address of their file system, so it is declared before them and outlives
    // them.
    cFileSystemSubFileSystem sub(cFilePath(u"/"));
    const cFilePath onSub(u"/Data/Pic.png", &sub);
    EXPECT_TRUE(a != onSub);
    EXPECT_EQ(onSub.GetFileSystem(), &sub);
    EXPECT_EQ(a.GetFileSystem(), GetOSFileSystem());
    cFilePath assigned(u"/x", &sub);
    // A null file system stands for the operating system's. The comparison below would fail if the
    // path still belonged to sub.
    EXPECT_EQ(assigned.Assign(u"/Data/Pic.png", nullptr), 0);
    EXPECT_TRUE(assigned == a);
}

// The sixteen paths fill the first block. "/p3" is already there and changes nothing, while "/P3"
// differs in case and becomes entry 16, for which the capacity goes from 16 to 16 + 17 = 33.
TEST(FilePathListTest, AddUniqueGrowsByCountPlus17) {
    cFilePathList list;
    EXPECT_EQ(list.Capacity(), 16);
    for (int i = 0; i < 16; ++i) {
        list.AddUnique(cFilePath(cWString::Format(u"/p%d", i)));
    }
    list.AddUnique(cFilePath(u"/p3"));
    EXPECT_EQ(list.Count(), 16);
    EXPECT_EQ(list.Capacity(), 16);
    list.AddUnique(cFilePath(u"/P3"));
    EXPECT_EQ(list.Count(), 17);
    EXPECT_EQ(list.Capacity(), 33);
    EXPECT_EQ(Units(list.Get(16).GetText()), u"/P3");

    cFilePathList copy;
    list.SetNoPrompt(true);
    // Assignment takes over the flag as well as the entries.
    copy = list;
    EXPECT_EQ(copy.Count(), 17);
    EXPECT_EQ(Units(copy.Get(5).GetText()), u"/p5");
    EXPECT_TRUE(copy.IsNoPrompt());
}

TEST(FilePathListTest, NoPromptIsTheListsOrTheProgramsFlag) {
    cFilePathList list;
    EXPECT_FALSE(list.IsNoPrompt());
    // This flag belongs to the whole program and would reach later tests in the same process, so
    // it is cleared again below. The check in between is an EXPECT, which lets the test go on to
    // that line after a failure.
    SetGlobalNoPrompt(true);
    EXPECT_TRUE(list.IsNoPrompt());
    SetGlobalNoPrompt(false);
    EXPECT_FALSE(list.IsNoPrompt());
    list.SetNoPrompt(true);
    EXPECT_TRUE(list.IsNoPrompt());
}

// A tree of folders for the search of moved files.
class FilePathLocateTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(mRoot.Path().empty());
        // Parents stand before their children. "decoy/img.png" is a folder on purpose: it has the
        // name of the file that the tests look for.
        for (const char* folder : {"new", "new/proj", "flat", "decoy", "decoy/img.png", "home", "config"}) {
            ASSERT_TRUE(MakeTestFolder(mRoot / folder));
        }
        ASSERT_TRUE(WriteTestFile(mRoot / "new/proj/img.png", "deep"));
        ASSERT_TRUE(WriteTestFile(mRoot / "flat/img.png", "flat"));
    }

    cFilePath At(const std::string& relative) const { return PathOf(mRoot / relative); }

    cTempFolder mRoot;
};

// The search first looks for the bare name in every folder of the list and only then for longer
// endings of the old path. With "new" and "flat", "new/img.png" is missing and "flat/img.png"
// exists, so the latter wins although "new/proj/img.png" matches more components in an earlier
// folder.
TEST_F(FilePathLocateTest, FindsByNameFirstThenByTrailingComponents) {
    const cFilePath moved(u"C:\\old\\proj\\img.png");
    cFilePath result;

    struct cCase {
        std::vector<std::string> folders;
        std::string found; // empty: not found
    };
    const std::vector<cCase> cases = {
        {{"new"}, "new/proj/img.png"},       // step 4: deeper match
        {{"new", "flat"}, "flat/img.png"},   // a direct hit in a later folder wins
        {{"decoy"}, ""},                     // a folder named like the file is never the file
        {{"decoy", "flat"}, "flat/img.png"}, // ... and does not hide the file in a later folder
        {{"home", "config"}, ""},
        {{}, ""},
    };
    for (const cCase& c : cases) {
        cFilePathList list;
        for (const std::string& folder : c.folders) {
            list.AddUnique(At(folder));
        }
        // The last argument keeps the special folders out of the search, so only the listed ones
        // count.
        const int32_t code = moved.LocateIn(list, result, false);
        if (c.found.empty()) {
            EXPECT_EQ(code, FourCC("dnfn"));
        } else {
            EXPECT_EQ(code, 0);
            EXPECT_TRUE(result == At(c.found)) << result.GetNarrowText();
        }
    }
}

TEST_F(FilePathLocateTest, AnExistingFileIsItsOwnResultAndAnEmptyPathIsVoid) {
    cFilePath result;
    const cFilePathList none;
    // A file that is still in its place is found without any folder to search.
    EXPECT_EQ(At("flat/img.png").LocateIn(none, result, false), 0);
    EXPECT_TRUE(result == At("flat/img.png"));
    // A folder is not a file: it is looked for like a missing one.
    EXPECT_EQ(At("decoy/img.png").LocateIn(none, result, false), FourCC("dnfn"));
    EXPECT_EQ(cFilePath().LocateIn(none, result, true), FourCC("vide"));
}

// All three variables point into the test's own tree, so the user's real folders do not decide the
// result. Only "flat" holds the file, and the first call shows that it is not reached unless the
// special folders are asked for.
TEST_F(FilePathLocateTest, SearchesTheSpecialFoldersWhenAsked) {
    cScopedEnv tmp("TMPDIR", mRoot / "flat");
    cScopedEnv home("HOME", mRoot / "home");
    cScopedEnv config("XDG_CONFIG_HOME", mRoot / "config");
    const cFilePath moved(u"/gone/img.png");
    cFilePath result;
    const cFilePathList none;
    EXPECT_EQ(moved.LocateIn(none, result, false), FourCC("dnfn"));
    EXPECT_EQ(moved.LocateIn(none, result, true), 0);
    EXPECT_TRUE(result == At("flat/img.png"));
}

TEST(FilePathTest, SpecialLocationsComeFromTheEnvironment) {
    {
        // The value goes through the usual parsing, which drops its trailing separator.
        cScopedEnv tmp("TMPDIR", std::string("/var/tmp/mine/"));
        EXPECT_EQ(Units(cFilePath(kSpecialFolderTemp).GetText()), u"/var/tmp/mine");
    }
    {
        cScopedEnv tmp("TMPDIR", std::nullopt);
        EXPECT_EQ(Units(cFilePath(kSpecialFolderTemp).GetText()), u"/tmp");
    }
    {
        cScopedEnv config("XDG_CONFIG_HOME", std::string("/cfg/root"));
        EXPECT_EQ(Units(cFilePath(kSpecialFolderAppData).GetText()), u"/cfg/root");
    }
    {
        // With no value for XDG_CONFIG_HOME, the documents folder is the home folder itself.
        cScopedEnv home("HOME", std::string("/nonexistent-home"));
        cScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
        EXPECT_EQ(Units(cFilePath(kSpecialFolderDocuments).GetText()), u"/nonexistent-home");
    }
    // A number that stands for no special folder gives an empty path.
    EXPECT_EQ(cFilePath(static_cast<eSpecialFolder>(7)).GetComponentCount(), 0);
}

} // namespace
