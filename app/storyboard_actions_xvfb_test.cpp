// The built program on a real X server, driven with XTest keys: the storyboard's clip and shot actions bound to
// function keys in the keyboard settings (Tab and Shift+Tab keep their own bindings to the next and previous clip)
// build and cut the storyboard of the new project, and Ctrl+Z takes the steps back one by one. A second start hands
// the running program a script that writes the storyboard's shots and clips (by their identifiers) and the current
// clip to a file, where the test reads them.
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/internal/xvfb_program_test_support.h"
#include "foundation/internal/file_test_support.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;

constexpr int32_t kActionsStripHeight = 17; // the main menu's strip, interface units at scale 1

// Writes "|<shot>: <clip>=<clip> ...|..." for the first shots of the current project, then "#" and the current clip.
// An index past the last shot or clip answers "none"; a clip number read from "none" names some other clip, so the
// test drops every entry whose identifier is "none".
constexpr const char* kLayoutScript = "answer=\"\"\n"
                                      "for s=0 to 3\n"
                                      "cv_sceneenumid s\n"
                                      "sid=result\n"
                                      "answer=answer \"|\" sid \":\"\n"
                                      "for i=0 to 6\n"
                                      "cv_clipenumid sid i\n"
                                      "answer=answer \" \" result\n"
                                      "end\n"
                                      "end\n"
                                      "cv_clipcurrentid\n"
                                      "answer=answer \"#\" result\n";

class StoryboardActionsXvfb : public cXvfbProgramTest {
protected:
    void Launch() {
        // The scripts write their answers without asking first; the editing actions on keys of their own.
        ASSERT_TRUE(WriteTestFile(ConfigSetFile(),
                                  "[Main]\nTolvexCanWriteFileDisplayPopup=0\n"
                                  "[Keyboard]\nF5=StoryboardDrawingNew\nF6=StoryboardDrawingDuplicate\n"
                                  "F7=StoryboardShotSplit\nF8=StoryboardShotJoin\n"
                                  "F9=StoryboardDrawingRemove\n"));
        LaunchOnServer(&mRun);
        if (!Going())
            return;
        ASSERT_TRUE(WaitForWindow(*mRun, [&] {
            const cWindowPicture picture = Shoot();
            return picture.width > 0 && FindMenuTitles(picture, kActionsStripHeight).size() == 11 &&
                   picture.At(picture.width / 2, picture.height / 2) == 0xffffffu;
        })) << mRun->Err();
        Settled();
        // The pointer rests over the strip's right end, away from the canvas and the titles.
        MoveTo(1200, 4);
    }

    // The storyboard as letters: each clip identifier gets the next letter the first time it is seen, so that the
    // same clip keeps its letter through the steps. "A B|C D>C" is two shots and the current clip C.
    std::string Layout() {
        const std::string answer = AskByHandOver(*mRun, kLayoutScript);
        const size_t hash = answer.find('#');
        std::string text;
        std::stringstream shots(answer.substr(0, hash));
        std::string shot;
        std::getline(shots, shot, '|'); // empty before the first bar
        while (std::getline(shots, shot, '|')) {
            std::stringstream words(shot);
            std::string id;
            words >> id;
            if (id == "none:")
                break;
            text += text.empty() ? "" : "|";
            bool first = true;
            for (std::string clip; words >> clip;) {
                if (clip == "none")
                    continue;
                text += (first ? "" : " ") + Letter(clip);
                first = false;
            }
        }
        return text + ">" + (hash == std::string::npos ? "?" : Letter(answer.substr(hash + 1)));
    }

    std::string Letter(const std::string& id) {
        const auto found = mLetters.find(id);
        if (found != mLetters.end())
            return found->second;
        const std::string letter(1, char('A' + mLetters.size()));
        mLetters[id] = letter;
        return letter;
    }

    // A key, then the layout once it differs from the one before.
    std::string AfterKey(KeySym modifier, KeySym key, const std::string& before) {
        PressKeyWith(modifier, key);
        std::string now;
        EXPECT_TRUE(WaitFor([&] { return (now = Layout()) != before; }, kPatience)) << "no change after the key";
        return now;
    }

    std::unique_ptr<cProgramRun> mRun;
    std::map<std::string, std::string> mLetters;
};

TEST_F(StoryboardActionsXvfb, ClipAndShotKeysEditTheStoryboardAndCtrlZTakesEachStepBack) {
    Launch();
    if (!Going())
        return;
    const std::string start = Layout();
    ASSERT_EQ(start, "A>A") << mRun->Err();

    // Two new clips after the current one, each made current; a copy of the third right after it.
    std::string layout = AfterKey(NoSymbol, XK_F5, start);
    EXPECT_EQ(layout, "A B>B");
    layout = AfterKey(NoSymbol, XK_F5, layout);
    EXPECT_EQ(layout, "A B C>C");
    layout = AfterKey(NoSymbol, XK_F6, layout);
    EXPECT_EQ(layout, "A B C D>C");
    // Shift+Tab to the second clip, and the shot cut after it.
    layout = AfterKey(XK_Shift_L, XK_Tab, layout);
    EXPECT_EQ(layout, "A B C D>B");
    layout = AfterKey(NoSymbol, XK_F7, layout);
    const std::string split = layout;
    EXPECT_EQ(split, "A B|C D>B");
    // Tab on to the next clip, in the new shot; the last clip's Tab wraps round to the first.
    layout = AfterKey(NoSymbol, XK_Tab, layout);
    EXPECT_EQ(layout, "A B|C D>C");
    layout = AfterKey(NoSymbol, XK_Tab, layout);
    EXPECT_EQ(layout, "A B|C D>D");
    layout = AfterKey(NoSymbol, XK_Tab, layout);
    EXPECT_EQ(layout, "A B|C D>A");
    // The shots joined again, then removing the current clip.
    layout = AfterKey(NoSymbol, XK_F8, layout);
    EXPECT_EQ(layout, "A B C D>A");
    layout = AfterKey(NoSymbol, XK_F9, layout);
    EXPECT_EQ(layout, "B C D>B");

    // Ctrl+Z: the clip comes back, then the shots are cut again; the moves between clips are steps of their own.
    layout = AfterKey(XK_Control_L, XK_z, layout);
    EXPECT_EQ(layout, "A B C D>A");
    layout = AfterKey(XK_Control_L, XK_z, layout);
    EXPECT_EQ(layout, split.substr(0, split.find('>')) + ">A");
    EXPECT_EQ(mRun->Stop(), 0) << mRun->Err();
}

} // namespace
