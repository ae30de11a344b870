// The built program on a real X server, driven with XTest input as a user would: the main menu's Effects title opens
// the add-filter menu, its Stylize group opens beside it, and choosing Shadow and then Blender there adds the two
// filters to the effect stack, which a script then saves and the test reads back; a pointer that comes to rest on the
// Stylize row opens the group without a click or another move. The picture with the group open is kept as a test
// artefact ("test-artefacts/effects_menu_xvfb.png" in the build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <memory>
#include <string>
#include <vector>

#include "app/internal/xvfb_program_test_support.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;

constexpr int32_t kEffectsStripHeight = 17; // interface units at scale 1
constexpr int32_t kEffectsRowHeight = 17;
// The middle of the menu's first row below the strip.
constexpr int32_t kEffectsFirstRowY = kEffectsStripHeight + 10;
// The menu's rows: the two mode items, a separator, then the nine groups; Stylize is the eighth group.
constexpr int32_t kEffectsStylizeRow = 3 + 7;
// Blender's row in the Stylize group: Shadow, Toon Shading, Highlight, a separator, Mosaic, Noise, Blender.
constexpr int32_t kEffectsShadowRow = 0;
constexpr int32_t kEffectsBlenderRow = 6;
constexpr const char* kShadowClass = "32a185da-bc40-11d7-8c2b-00105aafaaab";
constexpr const char* kBlenderClass = "328ed55c-bc40-11d7-9980-00105aafaaab";

class EffectsMenuXvfb : public cXvfbProgramTest {
protected:
    // The stack as a script saves it (the commands reach the stack through the shown panel): the text of the written
    // file.
    std::string SavedStack(const cProgramRun& run, const std::string& name) {
        const std::string file = mBase + "/" + name + ".ini";
        EXPECT_EQ(AskByHandOver(run, "cv_stackopen\ncv_stacksave \"" + file + "\"\nanswer=\"saved\"\n"), "saved");
        return ReadTestFile(file);
    }
};

TEST_F(EffectsMenuXvfb, ChoosingShadowAndBlenderAddsThemToTheStack) {
    // Scripts may write files without the question that would wait for an answer.
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nTolvexCanWriteFileDisplayPopup=0\n"));
    std::unique_ptr<cProgramRun> run;
    LaunchOnServer(&run);
    if (!Going())
        return;
    std::vector<cMenuTitleSpan> titles;
    ASSERT_TRUE(WaitForWindow(*run,
                              [&] {
                                  const cWindowPicture picture = Shoot();
                                  titles = picture.width > 0 ? FindMenuTitles(picture, kEffectsStripHeight)
                                                             : std::vector<cMenuTitleSpan>();
                                  return titles.size() == 11 &&
                                         picture.At(picture.width / 2, picture.height / 2) == 0xffffffu;
                              }))
        << "titles found: " << titles.size() << "\nerr: " << run->Err();
    EXPECT_EQ(SavedStack(*run, "before").find(kBlenderClass), std::string::npos) << "the stack starts empty";

    // Shadow, the group's first row, then Blender, each chosen from the menu as a user would.
    const cMenuTitleSpan effects = titles[6];
    const int32_t x = effects.left + 6;
    const int32_t rowY = kEffectsFirstRowY + kEffectsStylizeRow * kEffectsRowHeight;
    for (const int32_t filterRow : {kEffectsShadowRow, kEffectsBlenderRow}) {
        SCOPED_TRACE(filterRow);
        const cWindowPicture closed = Settled();
        // "Effects" opens its menu under the title.
        auto menuShown = [&](const cWindowPicture& picture) {
            int32_t changed = 0;
            for (int32_t y = kEffectsStripHeight + 2; y < kEffectsStripHeight + 200 && picture.width > 0; ++y)
                for (int32_t dx = 0; dx < 120; ++dx)
                    changed += picture.At(x + dx, y) != closed.At(x + dx, y) ? 1 : 0;
            return changed > 500;
        };
        Click(effects.Middle(), kEffectsStripHeight / 2);
        ASSERT_TRUE(WaitFor([&] { return menuShown(Shoot()); }, kPatience)) << "the menu opens" << run->Err();
        const cWindowPicture opened = Settled();

        // Resting on the Stylize row lights it and opens the group to the right of the menu, its first row level
        // with it; down the group to the filter, which lights up; choosing it closes the menus.
        cWindowPicture grouped;
        ASSERT_TRUE(ChooseFromMenuGroup(opened, x + 20, rowY, kEffectsRowHeight, filterRow, &grouped))
            << "the Stylize row, its group or the filter's row does not show" << run->Err();
        if (filterRow == kEffectsBlenderRow) {
            EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("effects_menu_xvfb.png"), grouped));
        }
        EXPECT_TRUE(WaitFor([&] { return Shoot().At(x, rowY) == closed.At(x, rowY); }, kPatience)) << "the menus close";
    }

    // The stack now holds two filters, a Shadow and a Blender.
    const std::string saved = SavedStack(*run, "after");
    EXPECT_NE(saved.find(kShadowClass), std::string::npos) << saved;
    EXPECT_NE(saved.find(kBlenderClass), std::string::npos) << saved;
    EXPECT_LT(saved.find(kShadowClass), saved.find(kBlenderClass)) << saved;
    EXPECT_NE(saved.find("count=2"), std::string::npos) << saved;
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

// A group of the menu bar's menu opens once the pointer has rested on its row, without a click and without a move.
TEST_F(EffectsMenuXvfb, AGroupOpensWhileThePointerRestsOnItsRow) {
    std::unique_ptr<cProgramRun> run;
    LaunchOnServer(&run);
    if (!Going())
        return;
    std::vector<cMenuTitleSpan> titles;
    ASSERT_TRUE(WaitForWindow(*run, [&] {
        const cWindowPicture picture = Shoot();
        titles = picture.width > 0 ? FindMenuTitles(picture, kEffectsStripHeight) : std::vector<cMenuTitleSpan>();
        return titles.size() == 11;
    })) << run->Err();
    const cMenuTitleSpan effects = titles[6];
    const int32_t x = effects.left + 6;
    const int32_t rowY = kEffectsFirstRowY + kEffectsStylizeRow * kEffectsRowHeight;
    const cWindowPicture closed = Settled();
    Click(effects.Middle(), kEffectsStripHeight / 2);
    cWindowPicture opened;
    ASSERT_TRUE(WaitFor(
        [&] {
            opened = Shoot();
            return opened.At(x + 20, rowY) != closed.At(x + 20, rowY);
        },
        kPatience))
        << "the menu opens" << run->Err();
    opened = Settled();
    ASSERT_TRUE(HoverMenuRow(opened, x + 20, rowY)) << "the Stylize row lights up";
    // From here on the pointer stays where it is: the group comes by itself, to the right of the menu.
    const cWindowPicture lit = Shoot();
    int32_t rowRight = x + 20;
    while (rowRight + 1 < lit.width && lit.At(rowRight + 1, rowY) == (opened.At(rowRight + 1, rowY) ^ 0xFFFFFFu))
        ++rowRight;
    const auto groupShown = [&](const cWindowPicture& now) {
        int32_t changed = 0;
        for (int32_t column = rowRight + 8; column < rowRight + 80 && column < now.width; ++column)
            changed += now.At(column, rowY) != opened.At(column, rowY) ? 1 : 0;
        return changed > 20;
    };
    EXPECT_TRUE(WaitFor([&] { return groupShown(Shoot()); }, std::chrono::seconds(5)))
        << "the group does not open while the pointer rests on its row";
    // Escape closes the group, then the menu.
    PressKey(XK_Escape);
    TakeInput(std::chrono::milliseconds(500));
    PressKey(XK_Escape);
    TakeInput(std::chrono::milliseconds(500));
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
