/*
 * Checks the chooser in two ways: entries, filters, sorting and settings are called directly on a
 * temporary home folder, and whole runs go through the browser's window on a headless screen. For
 * a run, gFbScript holds a list of steps; RunBrowser blocks in the modal loop of Run, and the idle
 * callback RunFbScript takes the steps against the window then open. A step sends an event, queues
 * pointer or key input, or checks the browser's state. Steps reach the display and the browser
 * through gFbDisplay and gFbBrowser, so both must be set before Run starts.
 */
#include "gui/file_browser.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/config_file.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "gui/internal/key_input_test_support.h"
#include "gui/internal/requester_script_test_support.h"
#include "gui/internal/screen_test_support.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "gui/shell_entries.h"
#include "platform/display.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/temp_folder.h"
#include "shell/input_queue.h"

namespace {

// The window's gadget numbers are private to gui/file_browser_window.cpp and repeated here by
// value, so a change there must be made here as well.
constexpr int32_t kFbTestOk = 2;
constexpr int32_t kFbTestCancel = 3;
constexpr int32_t kFbTestName = 5;
constexpr int32_t kFbTestList = 12;

// A folder of files and folders, the home folder of the places.
class ShellEntriesTest : public testing::Test {
protected:
    void SetUp() override {
        // The mixed cases (A.PNG, clip.FLI) check that patterns ignore case, and clip.flx that
        // *.fli does not match by its first letters. The folder flat holds no folder, sub holds
        // one.
        for (const char* name : {"b.png", "A.PNG", "notes.txt", ".hidden.png", "sub/inner.png", "sub/deeper/x.png",
                                 "flat/one.txt", "clip.FLI", "clip.flx"})
            ASSERT_TRUE(WriteTestFile(mBase + "/" + name, "x"));
        // The target is absolute, so GetLinkTarget can be compared with mBase + "/sub" as it
        // stands.
        ASSERT_EQ(symlink((mBase + "/sub").c_str(), (mBase + "/tosub").c_str()), 0);
    }
    // The entry of the folder below the computer's home place.
    cPC_Entry* Home(cPC_Entry* root) {
        cDirectoryTree* places = root->GetChildren(false);
        EXPECT_NE(places, nullptr);
        // Found by path and not by name: HOME is the temporary folder, so one place must have
        // mBase as its path.
        for (cPC_Entry* place : places->mEntries)
            if (place->mNarrowPath == mBase)
                return place;
        ADD_FAILURE() << "no home place";
        return nullptr;
    }
    // Null when no child has exactly this name. The folder must be one that can be listed, since
    // its list is used directly.
    static cPC_Entry* Child(cPC_Entry* folder, const std::string& name) {
        for (cPC_Entry* child : folder->GetChildren(false)->mEntries)
            if (Narrow(child->mFileName) == name)
                return child;
        return nullptr;
    }

    // The order of declaration matters: mBase is read from mFolder, and the two environment
    // settings are built from mBase. Members are destroyed in reverse, so the settings go before
    // the folder they name.
    cTempFolder mFolder;
    std::string mBase = mFolder.Path();
    cScopedEnv mHome{"HOME", mBase};
    cScopedEnv mConfig{"XDG_CONFIG_HOME", mBase + "/.config"};
};

TEST_F(ShellEntriesTest, TheComputerShowsTheHomeAndTheFileSystemAndFoldersCarryTheirBits) {
    cPC_Entry* root = CreateRootEntry();
    cPC_Entry* home = Home(root);
    ASSERT_NE(home, nullptr);
    bool fileSystem = false;
    for (cPC_Entry* place : root->GetChildren(false)->mEntries)
        fileSystem = fileSystem || place->mNarrowPath == "/";
    EXPECT_TRUE(fileSystem);

    ASSERT_NE(Child(home, "sub"), nullptr);
    ASSERT_NE(Child(home, ".hidden.png"), nullptr);
    EXPECT_TRUE(Child(home, ".hidden.png")->Has(cPC_Entry::kHidden));
    EXPECT_FALSE(Child(home, "b.png")->Has(cPC_Entry::kHidden));
    EXPECT_TRUE(Child(home, "b.png")->Has(cPC_Entry::kCanDelete));
    // A link to a folder is a folder and a link, and never deletable; it names its target.
    cPC_Entry* link = Child(home, "tosub");
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->IsFolder());
    EXPECT_TRUE(link->Has(cPC_Entry::kLink));
    EXPECT_FALSE(link->Has(cPC_Entry::kCanDelete));
    EXPECT_EQ(Narrow(link->GetLinkTarget()), mBase + "/sub");
    EXPECT_FALSE(link->Delete());
    // A folder of files only has no sub-folders once listed.
    cPC_Entry* flat = Child(home, "flat");
    flat->GetChildren(false);
    EXPECT_FALSE(flat->Has(cPC_Entry::kHasSubFolders));
    EXPECT_TRUE(Child(home, "sub")->Has(cPC_Entry::kHasSubFolders));
    EXPECT_FALSE(root->Rename(cWString(u"other")));
    delete root;
}

TEST_F(ShellEntriesTest, TypedPathsResolveToTheEntriesFoundAndTheRest) {
    cPC_Entry* root = CreateRootEntry();
    cPC_Entry* home = Home(root);
    cPC_Entry* sub = Child(home, "sub");
    struct cCase {
        const char* name;
        cPC_Entry* from;
        std::string text;
        std::string last; // the full path of the chain's last entry, empty for none
        std::string rest;
    };
    // Entries that are found go into the chain and the unresolved text comes back as the rest. A
    // ".." step ends the chain with the following text still open (b.png exists but is left over),
    // while a missing name keeps its separator ("/none.png"). GoToPath has to continue from both
    // forms.
    const cCase cases[] = {
        {"parent", sub, "..\\b.png", mBase, "b.png"},
        {"sub-folder and a missing file", home, "sub/none.png", mBase + "/sub", "/none.png"},
        {"nothing", home, "nothing", "", "nothing"},
        {"an absolute path from the computer", root, mBase + "/sub/deeper/x.png", mBase + "/sub/deeper/x.png", ""},
        {"a relative path", home, "sub/deeper", mBase + "/sub/deeper", ""},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cWString rest;
        const std::vector<cPC_Entry*> chain = c.from->FindPath(Wide(c.text), rest);
        // An empty chain has no last entry, so it is compared as the empty string.
        EXPECT_EQ(chain.empty() ? std::string() : chain.back()->mNarrowPath, c.last);
        EXPECT_EQ(Narrow(rest), c.rest);
    }
    delete root;
}

// Typed names become one safe component: separators and control characters go, "." and ".." are refused.
TEST_F(ShellEntriesTest, NewFoldersAndRenamesTakeOneSafeName) {
    cPC_Entry* root = CreateRootEntry();
    cPC_Entry* home = Home(root);
    home->GetChildren(false);
    // Both slashes turn into "_", so this text makes one folder named .._escape_x inside home and
    // nothing above it.
    cPC_Entry* made = home->MakeFolder(cWString(u"../escape/x"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->mNarrowPath, mBase + "/.._escape_x");
    EXPECT_EQ(home->MakeFolder(cWString(u"..")), nullptr);
    cPC_Entry* notes = Child(home, "notes.txt");
    EXPECT_FALSE(notes->Rename(cWString(u"b.png"))) << "never over another file";
    // The outer spaces are dropped and the slash becomes "_", which leaves a_b.txt in the same
    // folder.
    EXPECT_TRUE(notes->Rename(cWString(u" a/b.txt ")));
    EXPECT_EQ(notes->mNarrowPath, mBase + "/a_b.txt");
    // The disk is checked as well, since mNarrowPath shows only what the entry holds.
    EXPECT_EQ(access((mBase + "/a_b.txt").c_str(), F_OK), 0);
    delete root;
}

TEST(FileBrowserTexts, FileSizesReadInDecimalUnitsWithTruncatedDecimals) {
    // 1234567 tells cutting from rounding: cut it reads 1.234 MB, rounded it would read 1.235 MB.
    // 999 and 1000 stand on either side of the first change of unit.
    const std::pair<int64_t, const char*> cases[] = {{0, "0 B"},           {999, "999 B"},
                                                     {1000, "1.000 KB"},   {999999, "999.999 KB"},
                                                     {1234567, "1.234 MB"}, {1000000000000000LL, "1.000 PB"}};
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(Narrow(FormatFileSize(bytes)), text) << bytes;
}

TEST_F(ShellEntriesTest, FiltersShowTheirFilesAndSortsKeepFoldersFirst) {
    cFileBrowser browser;
    // This pattern is in the browser's table and so brings its name along; *.cfg below is not and
    // becomes its own name.
    browser.SetFilterByPattern(cWString(u"*.flc;*.fli"));
    EXPECT_EQ(Narrow(browser.mFilterName), "FLC \\ FLI");
    browser.SetFilterByPattern(cWString(u"*.cfg"));
    EXPECT_EQ(Narrow(browser.mFilterName), "*.cfg");
    cPC_Entry* home = Home(browser.mRoot);
    // No window is open in this test: Navigate and ShownEntries work on the entries alone while
    // mWindow is null.
    browser.Navigate(home);
    home->Expand();
    auto names = [&browser] {
        std::vector<std::string> shown;
        // -1 is none of the modes the header sets (1 to 14), so the list never carries the mode
        // under test into ShownEntries.
        browser.mCurrentFolder->mChildren->mSortMode = -1;
        for (cPC_Entry* entry : browser.ShownEntries())
            shown.push_back(Narrow(entry->mFileName));
        return shown;
    };
    browser.SetFilterByPattern(cWString(u"*.flc;*.fli"));
    EXPECT_EQ(names(), (std::vector<std::string>{"flat", "sub", "tosub", "clip.FLI"}));
    // Name descending: the folders still first, in ascending order.
    browser.SetFilter({cWString(u"PNG"), cWString(u"*.png")});
    // 3 and 4 are the two directions of the name column, 13 and 14 those of the size column, as in
    // the header's table.
    browser.mSortMode = 4;
    EXPECT_EQ(names(), (std::vector<std::string>{"flat", "sub", "tosub", "b.png", "A.PNG", ".hidden.png"}));
    // Equal sizes: ascending names largest first, descending names smallest first.
    ASSERT_TRUE(WriteTestFile(mBase + "/c.png", "xxxx"));
    // c.png was written after home had been listed, so the listing is dropped and read again, as
    // the browser's refresh does.
    home->Collapse(true);
    home->Expand();
    browser.mSortMode = 13;
    EXPECT_EQ(names(), (std::vector<std::string>{"flat", "sub", "tosub", "c.png", ".hidden.png", "A.PNG", "b.png"}));
    browser.mSortMode = 14;
    EXPECT_EQ(names(), (std::vector<std::string>{"flat", "sub", "tosub", "b.png", "A.PNG", ".hidden.png", "c.png"}));
}

TEST_F(ShellEntriesTest, SettingsKeepTheWindowAtItsLeastSize) {
    cFileBrowser browser;
    cConfigFile file;
    // 500 lies below the least width and must come back as 978. WIN_HEIGHT is not given, so the
    // built-in 764 stays, and the negative position passes unchanged.
    file.SetString(cWString(u"FileBrowser"), cWString(u"WIN_WIDTH"), cWString(u"500"));
    file.SetString(cWString(u"FileBrowser"), cWString(u"WIN_X"), cWString(u"-42"));
    file.SetString(cWString(u"FileBrowser"), cWString(u"path"), Wide(mBase));
    browser.LoadSettings(&file, cWString(u"FileBrowser"));
    EXPECT_EQ(browser.mGeometry.width, 978);
    EXPECT_EQ(browser.mGeometry.height, 764);
    EXPECT_EQ(browser.mGeometry.x, -42);
    EXPECT_EQ(Narrow(browser.GetPath()), mBase);
    cConfigFile saved;
    browser.SaveSettings(&saved, cWString(u"FileBrowser"));
    EXPECT_EQ(Narrow(saved.GetValue(cWString(u"FileBrowser"), cWString(u"WIN_WIDTH"))), "978");
}

// The window on the headless screen, driven by steps while its modal loop waits.
cRequesterScript gFbScript;
// The steps are made by static functions without access to the fixture, so they find the display
// and the browser here. gFbBrowser is set only while RunBrowser runs.
nPlatform::cHeadlessDisplay* gFbDisplay = nullptr;
cFileBrowser* gFbBrowser = nullptr;

// Called again and again while the modal loop waits; the script gets the window that is open at
// that moment, or null when there is none.
void RunFbScript(void*) {
    gFbScript.Run(FindModalRequester());
}

class FileBrowserTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        ResetInputQueue();
        mDisplay->UseManualClock(100000);
        gFbDisplay = mDisplay;
        gFbScript = cRequesterScript{};
        gFbScript.display = mDisplay;
        AddIdleCallback(cCallbackFunctor{RunFbScript, nullptr, nullptr}, true);
        for (const char* name : {"b.png", "A.PNG", "notes.txt", "sub/inner.png", "sub/deeper/x.png"})
            ASSERT_TRUE(WriteTestFile(mBase + "/" + name, "x"));
    }
    void TearDown() override {
        // Must name the same function and data as the registration in SetUp, or the callback would
        // go on running in later tests.
        RemoveIdleCallback(cCallbackFunctor{RunFbScript, nullptr, nullptr});
        ResetInputQueue();
        gFbDisplay = nullptr;
        cRequesterScreenTest::TearDown();
    }

    // Sends the release event (201) straight to the window, so no pointer position is needed and
    // the gadget's number alone picks the branch of HandleEvent.
    static tRequesterStep Release(int32_t id) {
        return [id](cAIRequester* window) {
            cAIPointerEvent event;
            event.gadget = id;
            window->SendEvent(201, &event);
        };
    }
    // A click of the left button on the list's row, as the screen delivers it.
    static tRequesterStep ClickRow(int32_t row) {
        return [row](cAIRequester* window) {
            int32_t x = 0, y = 0;
            // Rows are 17 units high, so 8 is near the middle: row 1 gives y = 25, and ListClick
            // finds 25 / 17 = 1. This holds at interface scale 1 with the list unscrolled.
            ASSERT_EQ(window->GadgetToScreen(kFbTestList, 60, row * 17 + 8, &x, &y), 1);
            gFbDisplay->PushButton(nPlatform::kButtonLeft, true, x, y);
            gFbDisplay->PushButton(nPlatform::kButtonLeft, false, x, y);
        };
    }
    // Goes through the key queue, so the text lands in the field that is active. Two of these in a
    // row work because the browser activates the name field again after entering a typed folder.
    static tRequesterStep TypeAndEnter(const std::string& text) {
        return [text](cAIRequester*) {
            QueueFieldText(*gFbDisplay, text);
            QueueKey(*gFbDisplay, nPlatform::kKeyReturn, "\r");
        };
    }
    // Sends typed text (230) past the name field to HandleKey, where it counts as type-ahead.
    static tRequesterStep Type(const std::string& text) {
        return [text](cAIRequester* window) {
            cAITypedText typed{Wide(text), 0, 0};
            window->SendEvent(230, &typed);
        };
    }
    static tRequesterStep Check(std::function<void()> check) {
        return [check](cAIRequester*) { check(); };
    }
    static std::string Selected() {
        return gFbBrowser->mSelected != nullptr ? Narrow(gFbBrowser->mSelected->mFileName) : std::string();
    }

    // The script's steps must be set beforehand. Run returns only once the window has closed, so
    // the checks after it can tell whether every step was taken and whether the loop ended within
    // its limit of idle runs.
    bool RunBrowser(cFileBrowser& browser, int32_t mode, const std::string& start, std::string* path) {
        gFbScript.Rewind();
        gFbBrowser = &browser;
        browser.SetTitle(cWString(u"Choose"));
        browser.SetDirectory(Wide(start));
        const bool confirmed = browser.Run(mode);
        *path = Narrow(browser.GetPath());
        EXPECT_EQ(gFbScript.next, gFbScript.steps.size());
        EXPECT_LE(gFbScript.idleRuns, cRequesterScript::kMostIdleRuns) << "the browser stayed open";
        EXPECT_EQ(FindModalRequester(), nullptr);
        gFbBrowser = nullptr;
        return confirmed;
    }

    cTempFolder mFolder;
    std::string mBase = mFolder.Path();
    cScopedEnv mHome{"HOME", mBase};
};

// The list: folders first, then the files of the pattern (case ignored); a click selects a file, OK chooses it;
// a second click on the same file within a second chooses it at once.
TEST_F(FileBrowserTest, AClickThenOkOrADoubleClickChoosesAFileOfTheFolder) {
    std::vector<std::string> shown;
    // Row 0 is the folder sub, so row 1 is A.PNG; notes.txt does not match the pattern and takes
    // no row.
    gFbScript.steps = {Check([&shown] {
                           for (cPC_Entry* entry : gFbBrowser->ShownEntries())
                               shown.push_back(Narrow(entry->mFileName));
                       }),
                       ClickRow(1), Check([] { EXPECT_EQ(Selected(), "A.PNG"); }), Release(kFbTestOk)};
    cFileBrowser browser;
    browser.SetFilterByPattern(cWString(u"*.png"));
    std::string path;
    EXPECT_TRUE(RunBrowser(browser, 1, mBase, &path));
    EXPECT_EQ(shown, (std::vector<std::string>{"sub", "A.PNG", "b.png"}));
    EXPECT_EQ(path, mBase + "/A.PNG");

    // The browser keeps its pattern between runs, so the rows are as before and b.png is row 2.
    // The first click selects it and the second, less than a second later, confirms it.
    gFbScript.steps = {ClickRow(2), ClickRow(2)};
    EXPECT_TRUE(RunBrowser(browser, 1, mBase, &path));
    EXPECT_EQ(path, mBase + "/b.png");
}

// Typed names: open mode takes an existing file (a typed folder is entered first, a missing file keeps the window
// open), save mode a new name in the current folder; Escape and Cancel choose nothing.
TEST_F(FileBrowserTest, TypedNamesAreCheckedByModeAndCancelChoosesNothing) {
    struct cCase {
        const char* name;
        int32_t mode;
        std::vector<tRequesterStep> steps;
        bool confirmed;
        std::string path;
    };
    const cCase cases[] = {
        {"open, existing", 1, {TypeAndEnter("b.png")}, true, mBase + "/b.png"},
        {"open, a full path", 1, {TypeAndEnter(mBase + "/sub/inner.png")}, true, mBase + "/sub/inner.png"},
        {"open, missing keeps the window, then Escape",
         1,
         {TypeAndEnter("none.png"), Check([] { EXPECT_NE(FindModalRequester(), nullptr); }),
          [](cAIRequester*) { QueueKey(*gFbDisplay, nPlatform::kKeyEscape, "\x1b"); }},
         false,
         ""},
        {"open, a folder typed is entered", 1, {TypeAndEnter("sub"), TypeAndEnter("inner.png")}, true,
         mBase + "/sub/inner.png"},
        {"save, a new name", 0, {TypeAndEnter("new.png")}, true, mBase + "/new.png"},
        {"save, a new name in a typed folder", 0, {TypeAndEnter("sub/n.png")}, true, mBase + "/sub/n.png"},
        {"save, a typed folder is entered", 0, {TypeAndEnter("sub"), TypeAndEnter("m.png")}, true,
         mBase + "/sub/m.png"},
        {"save, Cancel", 0, {TypeAndEnter("sub"), Release(kFbTestCancel)}, false, ""},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        gFbScript.steps = c.steps;
        // A new browser for each case, so that no folder, typed name or history carries over.
        cFileBrowser browser;
        std::string path;
        EXPECT_EQ(RunBrowser(browser, c.mode, mBase, &path), c.confirmed);
        // After a cancel the path is not compared, since Navigate stores the path of each folder
        // it enters there.
        if (c.confirmed) {
            EXPECT_EQ(path, c.path);
        }
        ResetInputQueue();
    }
}

// Type-ahead: the letters typed within a second select the first entry they begin; a letter after a pause starts a
// new search. Right enters a selected folder; after a click there, back returns to the folder before.
TEST_F(FileBrowserTest, TypedLettersSelectAnEntryAndBackReturnsToTheFolderBefore) {
    // Shares "note" with notes.txt, so only the fifth letter tells the two apart.
    ASSERT_TRUE(WriteTestFile(mBase + "/notebook.png", "x"));
    // The two-second sleep exceeds the 1.0 second that HandleKey allows between letters, so "s"
    // starts a new search instead of making "notebs". In sub the folder deeper is row 0, which
    // makes inner.png row 1.
    gFbScript.steps = {Type("n"), Type("o"), Type("t"), Type("e"), Type("b"),
                       Check([] { EXPECT_EQ(Selected(), "notebook.png"); }),
                       Check([] { sleep(2); }), Type("s"), Check([] { EXPECT_EQ(Selected(), "sub"); }),
                       // Right enters the selected folder; back returns.
                       [](cAIRequester* window) {
                           // Key code 39 with an empty text reaches the arrow branch of HandleKey;
                           // printable text would be taken as type-ahead before the key code is
                           // looked at.
                           cAITypedText typed{cWString(), 0, 39};
                           window->SendEvent(230, &typed);
                       },
                       Check([this] { EXPECT_EQ(gFbBrowser->mCurrentFolder->mNarrowPath, mBase + "/sub"); }),
                       // A click on a file there records the folder in the history.
                       ClickRow(1), Check([] { EXPECT_EQ(Selected(), "inner.png"); }), Release(22),
                       Check([this] { EXPECT_EQ(gFbBrowser->mCurrentFolder->mNarrowPath, mBase); }),
                       Release(kFbTestCancel)};
    cFileBrowser browser;
    std::string path;
    EXPECT_FALSE(RunBrowser(browser, 1, mBase, &path));
    // The next run opens where the last one ended.
    EXPECT_EQ(Narrow(browser.mDirectory), mBase);
}

} // namespace
