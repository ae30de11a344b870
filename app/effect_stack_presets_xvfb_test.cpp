// The built program on a real X server, driven with XTest input: a Blender filter's Seed typed into its editor is
// saved as a preset into the filter's bin from the row's presets menu (the name asked for is taken as proposed); the
// seed is typed over; the preset applied back from the same menu gives the saved seed again, in the editor and in
// what Apply puts into the layer (matched against the filter's own render of that seed). The pictures are kept as
// test artefacts ("test-artefacts/effect_stack_presets_xvfb_*.png" in the build tree).
#include <gtest/gtest.h>

#include "app/internal/effect_stack_xvfb_test_support.h"

namespace {

namespace nPresets = nEffectStackXvfbTest;
using nProgramRunTest::cProgramRun;

// The presets menu of a filter without an extra entry: save as new preset, import, export, a separator, the delete
// submenu, a separator, then the presets by name.
constexpr int32_t kPresetsSaveRow = 0;
constexpr int32_t kPresetsFirstItemRow = 6;

class EffectStackPresetsXvfb : public nPresets::cEffectStackXvfbTest {
protected:
    // The row's presets button (right of the row's name, above the Seed editor) pops the menu up; its box.
    nPresets::cBox OpenPresetsMenu(const cProgramRun& run, nPresets::cWindowPicture* opened) {
        const int32_t buttonX = mPanel.right - 54;
        const int32_t buttonY = mSeedField.CentreY() - 41;
        MoveTo(1200, 1000);
        const nPresets::cWindowPicture before = Settled(8);
        nPresets::cBox menu;
        int32_t tries = 0;
        EXPECT_TRUE(nPresets::WaitFor(
            [&] {
                if (tries++ % 8 == 0)
                    Click(buttonX, buttonY);
                *opened = Settled(8);
                menu = nPresets::BoxWhere(
                    opened->width, buttonY + 4, std::min(opened->height, buttonY + 300), [&](int32_t x, int32_t y) {
                        return x >= buttonX - 10 && x < buttonX + 300 && opened->At(x, y) != before.At(x, y);
                    });
                return menu.Height() > 40;
            },
            std::chrono::seconds(60)))
            << "the presets menu opens " << run.Err();
        return menu;
    }
    // Chooses the menu's row (rows 17 high, the first one's middle 10 below the top).
    void ChooseRow(const cProgramRun& run, const nPresets::cBox& menu, const nPresets::cWindowPicture& opened,
                   int32_t row) {
        const int32_t x = menu.left + 20;
        const int32_t y = menu.top + 10 + row * nPresets::kMenuRowHeight;
        ASSERT_TRUE(HoverMenuRow(opened, x, y)) << "menu row " << row << " lights up " << run.Err();
        Click(x, y);
    }
};

TEST_F(EffectStackPresetsXvfb, APresetSavedFromTheRowsMenuAndAppliedBackGivesTheSavedSeed) {
    const std::string project = nPresets::WriteMarkedFramesProject(mBase + "/presets.crvp", 1);
    std::unique_ptr<cProgramRun> run;
    Start(&run, project);
    if (!Going())
        return;
    OpenPanelWithBlender(*run);
    if (!Going())
        return;

    TypeSeed("77");
    MoveTo(1200, 1000);
    const std::vector<uint32_t> savedField = SeedFieldPixels(Settled(8));

    // Save as new preset; the name requester takes the proposed name with Return.
    nPresets::cWindowPicture opened;
    nPresets::cBox menu = OpenPresetsMenu(*run, &opened);
    ASSERT_FALSE(HasFatalFailure());
    ChooseRow(*run, menu, opened, kPresetsSaveRow);
    MoveTo(1200, 1000);
    const nPresets::cWindowPicture asked = Settled(8);
    EXPECT_TRUE(
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("effect_stack_presets_xvfb_name.png"), asked));
    EXPECT_FALSE(nPresets::Difference(opened, asked, nPresets::kToolBarsBottom, asked.height).Empty());
    PressKey(XK_Return);

    // Another seed; the field shows it.
    TypeSeed("300");
    MoveTo(1200, 1000);
    ASSERT_NE(SeedFieldPixels(Settled(8)), savedField);

    // The preset from the menu: the field shows 77 again.
    menu = OpenPresetsMenu(*run, &opened);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("effect_stack_presets_xvfb_menu.png"), opened));
    ChooseRow(*run, menu, opened, kPresetsFirstItemRow);
    MoveTo(1200, 1000);
    nPresets::cWindowPicture back;
    ASSERT_TRUE(nPresets::WaitFor(
        [&] {
            back = Settled(8);
            return SeedFieldPixels(back) == savedField;
        },
        std::chrono::seconds(30)))
        << "the editor shows the preset's seed " << run->Err();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("effect_stack_presets_xvfb_back.png"), back));

    // Apply renders with the preset's seed.
    const std::vector<cPoint> points = FreePoints();
    const nPresets::cBox apply =
        nPresets::BoxWhere(back.width, mPanel.bottom - 40, mPanel.bottom + 1, [&](int32_t x, int32_t y) {
            return x >= mPanel.left && x <= mPanel.right && back.At(x, y) == nPresets::kButtonFace;
        });
    ASSERT_GT(apply.count, 500) << "the apply button";
    Click(apply.CentreX(), apply.CentreY());
    MoveTo(1200, 1000);
    const std::vector<std::string> expected = ImagePixels(*nPresets::BlenderRender(0, 77), points);
    std::vector<std::string> layer;
    EXPECT_TRUE(nPresets::WaitFor(
        [&] {
            layer = LayerPixels(*run, points);
            return layer == expected;
        },
        std::chrono::seconds(60)))
        << "the layer holds the render of seed 77" << run->Err();
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
