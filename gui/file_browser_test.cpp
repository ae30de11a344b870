#include "gui/file_browser.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "gui/button.h"
#include "gui/internal/key_input_test_support.h"
#include "gui/internal/requester_script_test_support.h"
#include "gui/internal/screen_test_support.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "gui/scroller.h"
#include "platform/display.h"
#include "platform/testing/temp_folder.h"
#include "shell/input_queue.h"

namespace {

constexpr int32_t kFolderField = 100;
constexpr int32_t kScroller = 101;
constexpr int32_t kNameField = 102;
constexpr int32_t kOk = 105;
constexpr int32_t kCancel = 106;
constexpr int32_t kFirstRow = 200;
constexpr int32_t kRows = 12;

// The steps run against the chooser while its modal loop waits.
cRequesterScript gBrowserScript;
nPlatform::cHeadlessDisplay* gBrowserDisplay = nullptr;

void RunScript(void*) {
    gBrowserScript.Run(FindModalRequester());
}

class FileBrowserTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        ResetInputQueue();
        mDisplay->UseManualClock(100000);
        gBrowserDisplay = mDisplay;
        gBrowserScript = cRequesterScript{};
        gBrowserScript.display = mDisplay;
        AddIdleCallback(cCallbackFunctor{RunScript, nullptr, nullptr}, true);
        for (const char* name : {"b.png", "A.PNG", "notes.txt", ".hidden.png", "sub/inner.png", "sub/deeper/x.png"})
            ASSERT_TRUE(WriteTestFile(mBase + "/" + name, "x"));
        for (int32_t i = 0; i < 30; ++i)
            ASSERT_TRUE(WriteTestFile(mBase + "/many/f" + std::to_string(100 + i) + ".txt", "x"));
    }
    void TearDown() override {
        RemoveIdleCallback(cCallbackFunctor{RunScript, nullptr, nullptr});
        ResetInputQueue();
        gBrowserDisplay = nullptr;
        cRequesterScreenTest::TearDown();
    }

    // A click of the left button on a gadget of the chooser, as the screen delivers it.
    static std::function<void(cAIRequester*)> Click(int32_t id) {
        return [id](cAIRequester* dialog) { QueueGadgetClick(*gBrowserDisplay, dialog, id); };
    }
    // Keys typed into the active field (emptied first), then Enter.
    static std::function<void(cAIRequester*)> TypeAndEnter(const std::string& text) {
        return [text](cAIRequester*) {
            QueueFieldText(*gBrowserDisplay, text);
            QueueKey(*gBrowserDisplay, nPlatform::kKeyReturn, "\r");
        };
    }
    static std::function<void(cAIRequester*)> Escape() {
        return [](cAIRequester*) { QueueKey(*gBrowserDisplay, nPlatform::kKeyEscape, "\x1b"); };
    }
    // The labels of the rows as shown, up to the first empty one.
    static std::function<void(cAIRequester*)> ReadRows(std::vector<std::string>* rows) {
        return [rows](cAIRequester* dialog) {
            rows->clear();
            for (int32_t i = 0; i < kRows; ++i) {
                const cAIButton* row = cAIRequester::FindGadget(dialog, kFirstRow + i);
                ASSERT_NE(row, nullptr);
                if (row->mLabel.IsEmpty())
                    break;
                rows->push_back(Narrow(row->mLabel));
            }
        };
    }
    static std::function<void(cAIRequester*)> ReadField(int32_t id, std::string* text) {
        return [id, text](cAIRequester* dialog) { *text = Narrow(cAIRequester::GetGadgetText(dialog, id)); };
    }

    bool RunBrowser(int32_t mode, const std::string& start, const std::string& pattern, std::string* path) {
        gBrowserScript.Rewind();
        cFileBrowser browser = cFileBrowser::cFileBrowserAtDrive();
        browser.SetTitle(cWString(u"Choose"));
        browser.SetDirectory(Wide(start));
        browser.SetPattern(Wide(pattern), Wide(pattern));
        const bool confirmed = browser.Run(mode);
        *path = Narrow(browser.GetPath());
        EXPECT_EQ(gBrowserScript.next, gBrowserScript.steps.size());
        EXPECT_LE(gBrowserScript.idleRuns, cRequesterScript::kMostIdleRuns) << "the chooser stayed open";
        EXPECT_EQ(FindModalRequester(), nullptr);
        return confirmed;
    }

    cTempFolder mFolder;
    std::string mBase = mFolder.Path();
};

// The list: folders first, then the files of the pattern (case ignored), hidden entries left out, ".." above; a
// click on a file proposes it, OK chooses it.
TEST_F(FileBrowserTest, ListsFoldersThenMatchingFilesAndAClickThenOkChoosesAFile) {
    std::vector<std::string> rows;
    std::string name;
    gBrowserScript.steps = {ReadRows(&rows), Click(kFirstRow + 3), ReadField(kNameField, &name), Click(kOk)};
    std::string path;
    EXPECT_TRUE(RunBrowser(1, mBase, "*.png", &path));
    EXPECT_EQ(rows, (std::vector<std::string>{"../", "many/", "sub/", "A.PNG", "b.png"}));
    EXPECT_EQ(name, "A.PNG");
    EXPECT_EQ(path, mBase + "/A.PNG");
}

// A folder row opens the folder; the click that lands on a file after it only proposes the file (a double click
// that opened the folder chooses nothing), the double click on the same file chooses it; ".." goes back up.
TEST_F(FileBrowserTest, FolderRowsOpenFoldersAndADoubleClickChoosesAFile) {
    std::vector<std::string> inSub;
    std::vector<std::string> backUp;
    std::string folder;
    std::string name;
    gBrowserScript.steps = {Click(kFirstRow + 2),
                            ReadRows(&inSub),
                            ReadField(kFolderField, &folder),
                            Click(kFirstRow),
                            ReadRows(&backUp),
                            Click(kFirstRow + 2),
                            Click(kFirstRow + 2),
                            ReadField(kNameField, &name),
                            Click(kFirstRow + 2)};
    std::string path;
    EXPECT_TRUE(RunBrowser(1, mBase, "*.png", &path));
    EXPECT_EQ(inSub, (std::vector<std::string>{"../", "deeper/", "inner.png"}));
    EXPECT_EQ(folder, mBase + "/sub");
    EXPECT_EQ(backUp, (std::vector<std::string>{"../", "many/", "sub/", "A.PNG", "b.png"}));
    EXPECT_EQ(name, "inner.png");
    EXPECT_EQ(path, mBase + "/sub/inner.png");
}

// Typed names: open mode takes only an existing file, save mode any name in an existing folder; a typed folder is
// opened; Escape and Cancel cancel and leave the start path.
TEST_F(FileBrowserTest, TypedNamesAreCheckedByModeAndCancelChoosesNothing) {
    struct cCase {
        const char* name;
        int32_t mode;
        std::vector<std::function<void(cAIRequester*)>> steps;
        bool confirmed;
        std::string path;
    };
    const cCase cases[] = {
        {"open, existing", 1, {TypeAndEnter("b.png")}, true, mBase + "/b.png"},
        {"open, missing refused, then cancel", 1, {TypeAndEnter("none.png"), Escape()}, false, mBase + "/start.png"},
        {"open, a folder typed opens it",
         1,
         {TypeAndEnter("sub"), TypeAndEnter("inner.png")},
         true,
         mBase + "/sub/inner.png"},
        {"save, new name", 0, {TypeAndEnter("new.png")}, true, mBase + "/new.png"},
        {"save, absolute name", 0, {TypeAndEnter(mBase + "/sub/n.png")}, true, mBase + "/sub/n.png"},
        {"save, missing folder refused, then Cancel",
         0,
         {TypeAndEnter("nowhere/n.png"), Click(kCancel)},
         false,
         mBase + "/start.png"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        gBrowserScript.steps = c.steps;
        std::string path;
        EXPECT_EQ(RunBrowser(c.mode, mBase + "/start.png", "*.png", &path), c.confirmed);
        EXPECT_EQ(path, c.path);
        ResetInputQueue();
    }
}

// A folder longer than the list scrolls: the scroller moves the rows, within the entries.
TEST_F(FileBrowserTest, ALongFolderScrollsAndARowPicksTheEntryShownThere) {
    auto scroll = [](int32_t value) {
        return [value](cAIRequester* dialog) {
            cAIScrollEvent event;
            event.gadget = kScroller;
            event.valueY = value;
            dialog->SendEvent(214, &event);
        };
    };
    std::vector<std::string> first;
    std::vector<std::string> scrolled;
    std::vector<std::string> end;
    gBrowserScript.steps = {ReadRows(&first), scroll(10),     ReadRows(&scrolled),
                            scroll(500),      ReadRows(&end), Click(kFirstRow + kRows - 1),
                            Click(kOk)};
    std::string path;
    EXPECT_TRUE(RunBrowser(1, mBase + "/many", "", &path));
    ASSERT_EQ(first.size(), size_t(kRows));
    EXPECT_EQ(first[0], "../");
    EXPECT_EQ(first[1], "f100.txt");
    ASSERT_EQ(scrolled.size(), size_t(kRows));
    EXPECT_EQ(scrolled[0], "f109.txt");
    // 31 entries: the last twelve are shown at the end.
    ASSERT_EQ(end.size(), size_t(kRows));
    EXPECT_EQ(end[0], "f118.txt");
    EXPECT_EQ(end[kRows - 1], "f129.txt");
    EXPECT_EQ(path, mBase + "/many/f129.txt");
}

} // namespace
