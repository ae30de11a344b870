// The palette grid of the colour panel's mode 3: clicks pick, append, insert, replace and delete entries by their
// modifier keys, the arrow actions move round the short last row, the wheel keeps the first visible row in range, the
// ramp between two entries divides by the number of entries, and palette files holding too many colours are refused
// and named while saving over a file asks first; a palette is made from a picture of the project's library picked in
// the image source chooser.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/internal/image_store_test_support.h"
#include "document/library_images.h"
#include "document/file/project_file.h"
#include "foundation/file_path.h"
#include "foundation/user_interaction.h"
#include "image/rgba_block.h"
#include "panels/browser_image.h"
#include "panels/colour/color_panel_palette.h"
#include "panels/colour/internal/sub_panel_test_support.h"

namespace {

std::vector<std::string>& GridWarnings() {
    static std::vector<std::string> warnings;
    return warnings;
}

void CatchGridWarning(const cWString& message, const cWString&) {
    GridWarnings().push_back(Narrow(message));
}

const cWString& GridText(uint32_t id) {
    static std::map<uint32_t, cWString> texts;
    auto [at, added] = texts.try_emplace(id, cWString::Format(u"text %d %%ls", int32_t(id)));
    return at->second;
}

class cGridOverwrite : public nProjectFile::cProjectFileHooks {
public:
    bool ConfirmOverwrite(const cFilePath& path) override {
        asked.push_back(Narrow(path.GetText()));
        return false;
    }
    std::vector<std::string> asked;
};

class PaletteGridTest : public cColorSubPanelTest {
protected:
    void SetUp() override {
        nBase::nUserInteraction::SetWarningHook(&CatchGridWarning);
        nBase::nUserInteraction::SetLocalizedTextHook(&GridText);
        GridWarnings().clear();
    }
    void TearDown() override {
        nProjectFile::InstallHooks(nullptr);
        nBase::nUserInteraction::SetLocalizedTextHook(nullptr);
        nBase::nUserInteraction::SetWarningHook(nullptr);
        cColorSubPanelTest::TearDown();
    }
    // The panel open on a palette of count grey entries (entry i is grey i).
    void OpenOn(int32_t count) {
        mPalette.ResetPalettes();
        mPalette.NewPalette(u"Greys");
        cColorPalette& palette = *mPalette.GetCurrentPalette();
        palette.mCount = count;
        for (int32_t i = 0; i < count; ++i)
            palette.mColors[i] = Color(i, i, i);
        OpenIn(kColorModePalette, &mPalette);
    }
    // A press on the cell (the pointer in its middle) with the modifiers.
    void PressCell(int32_t index, int32_t modifiers = 0, int32_t buttons = 1) {
        const int32_t c = mPalette.GetColumns();
        cAIPointerEvent pointer;
        pointer.gadget = kPaletteGrid;
        pointer.buttons = buttons;
        pointer.modifiers = modifiers;
        pointer.x = 1 + (index % c) * 19 + 9;
        pointer.y = 1 + (index / c) * 19 + 9;
        Area()->SendEvent(200, &pointer);
    }
    cColorPalette& Palette() { return *mPalette.GetCurrentPalette(); }

    cColorPanelPalette mPalette;
};

TEST_F(PaletteGridTest, ClicksPickAppendInsertReplaceAndDeleteByTheirModifiers) {
    OpenOn(3);
    ASSERT_GE(mPalette.GetColumns(), 5);
    // Below the last colour: the edited pen's orange is appended and selected.
    PressCell(4);
    ASSERT_EQ(Palette().mCount, 4);
    EXPECT_EQ(Palette().mColors[3], Color(255, 128, 0));
    EXPECT_EQ(Palette().mCurrentEntry, 3);
    // A plain click picks the entry into the pen and announces it.
    const int32_t before = mPens.announcements;
    PressCell(2);
    EXPECT_EQ(APen(), Color(2, 2, 2));
    EXPECT_GT(mPens.announcements, before);
    // Alt inserts the pen's colour there, moving the rest on; Shift replaces; Ctrl deletes.
    *mPens.PenColorAddress(0) = Color(9, 90, 200);
    PressCell(0, 4);
    ASSERT_EQ(Palette().mCount, 5);
    EXPECT_EQ(Palette().mColors[0], Color(9, 90, 200));
    EXPECT_EQ(Palette().mColors[1], Color(0, 0, 0));
    PressCell(4, 1);
    EXPECT_EQ(Palette().mColors[4], Color(9, 90, 200));
    PressCell(0, 2);
    EXPECT_EQ(Palette().mCount, 4);
    EXPECT_EQ(Palette().mColors[0], Color(0, 0, 0));

    // The only colour of a palette is kept with a warning; a full palette refuses another.
    Palette().mCount = 1;
    mPalette.SelectCell(0);
    PressCell(0, 2);
    EXPECT_EQ(Palette().mCount, 1);
    ASSERT_EQ(GridWarnings().size(), 1u);
    EXPECT_NE(GridWarnings()[0].find("21508"), std::string::npos);
    Palette().mCount = kPaletteMaxColors;
    mPalette.AddPenColor();
    EXPECT_EQ(Palette().mCount, kPaletteMaxColors);
    EXPECT_NE(GridWarnings().back().find("21507"), std::string::npos);
}

// With c columns and 2 c + c / 2 colours: left from the start of the short row goes to its last entry, right from there
// back to its start, down from the middle of row 1 to row 0 (row 2 has no entry there), up from row 0 to row 1.
TEST_F(PaletteGridTest, TheArrowActionsMoveRoundTheShortLastRow) {
    OpenOn(50);
    const int32_t c = mPalette.GetColumns();
    ASSERT_GE(c, 4);
    Palette().mCount = 2 * c + c / 2;
    const struct {
        int32_t from, direction, to;
    } moves[] = {{2 * c, 2, 2 * c + c / 2 - 1},
                 {2 * c + c / 2 - 1, 3, 2 * c},
                 {c + c / 2, 1, c / 2},
                 {c / 2, 0, c + c / 2},
                 {1, 2, 0},
                 {0, 3, 1}};
    for (const auto& move : moves) {
        SCOPED_TRACE(move.from);
        mPalette.SelectCell(move.from);
        mPalette.MoveSelection(move.direction);
        EXPECT_EQ(Palette().mCurrentEntry, move.to);
        EXPECT_EQ(APen(), Color(move.to, move.to, move.to));
    }
}

TEST_F(PaletteGridTest, TheWheelKeepsTheFirstVisibleRowInRange) {
    OpenOn(200);
    const int32_t c = mPalette.GetColumns();
    const int32_t rows = mPalette.GetRows();
    const int32_t total = (200 + 2 + c - 1) / c;
    cAIPointerEvent wheel;
    wheel.gadget = kPaletteGrid;
    wheel.value = -1000;
    EXPECT_EQ(Area()->SendEvent(260, &wheel), 42);
    EXPECT_EQ(mPalette.GetFirstVisible(), std::max(0, c * (total - rows)));
    wheel.value = 1;
    Area()->SendEvent(260, &wheel);
    EXPECT_EQ(mPalette.GetFirstVisible(), std::max(0, c * (total - rows) - c));
    wheel.value = 1000;
    Area()->SendEvent(260, &wheel);
    EXPECT_EQ(mPalette.GetFirstVisible(), 0);
}

TEST_F(PaletteGridTest, TheRampDividesByTheNumberOfEntries) {
    OpenOn(3);
    Palette().mColors[0] = Color(0, 0, 0);
    Palette().mColors[2] = Color(255, 255, 255);
    mPalette.SelectCell(0);
    EXPECT_TRUE(mPalette.FillGradient(2));
    EXPECT_EQ(Palette().mColors[1], Color(85, 85, 85));
    EXPECT_EQ(Palette().mCurrentEntry, 2);
    mPalette.SelectCell(-1);
    EXPECT_FALSE(mPalette.FillGradient(0));
}

TEST_F(PaletteGridTest, OversizedPaletteFilesAreRefusedAndSavingOverAFileAsks) {
    OpenOn(3);
    std::string text = "[Palette]\n";
    for (int32_t i = 0; i < 1024; ++i)
        text += "RGB=0.5 0.5 0.5\n";
    const std::string full = mBase + "/full.pal";
    ASSERT_TRUE(WriteTestFile(full, text));
    const int32_t palettes = mPalette.GetPaletteCount();
    EXPECT_FALSE(mPalette.LoadPaletteFile(cFilePath(Wide(full))));
    EXPECT_EQ(mPalette.GetPaletteCount(), palettes);
    ASSERT_EQ(GridWarnings().size(), 1u);
    EXPECT_NE(GridWarnings()[0].find("full.pal"), std::string::npos) << GridWarnings()[0];
    const std::string junk = mBase + "/junk.pal";
    ASSERT_TRUE(WriteTestFile(junk, "not a palette"));
    EXPECT_FALSE(mPalette.LoadPaletteFile(cFilePath(Wide(junk))));
    EXPECT_NE(GridWarnings().back().find("junk.pal"), std::string::npos);

    cGridOverwrite overwrite;
    nProjectFile::InstallHooks(&overwrite);
    const std::string saved = mBase + "/saved.pal";
    EXPECT_EQ(mPalette.SavePaletteFile(cFilePath(Wide(saved))), 1);
    EXPECT_TRUE(overwrite.asked.empty());
    Palette().mCount = 1;
    EXPECT_EQ(mPalette.SavePaletteFile(cFilePath(Wide(saved))), 0);
    EXPECT_EQ(overwrite.asked.size(), 1u);
    EXPECT_TRUE(mPalette.LoadPaletteFile(cFilePath(Wide(saved))));
    EXPECT_EQ(mPalette.GetCurrentPalette()->mCount, 3);
}

// Picks the library's first picture in the chooser and asks for two colours.
class cGridLibraryPick : public nColorPanelPalette::cPalettePanelHooks {
public:
    bool RunImageChooser(cPanelBrowserImage& chooser) override {
        chooser.Pick(picked);
        return true;
    }
    bool RequestCount(const cWString&, int32_t& value, int32_t, int32_t) override {
        value = 2;
        return true;
    }
    cGUID picked;
};

TEST_F(PaletteGridTest, APaletteIsMadeFromAPictureOfTheProjectsLibrary) {
    cScopedDiskMap diskMap;
    cStoryboard document(16, 16, 24.0, 1.0, 0, 0, true);
    cStoryboard* before = GetCurrentStoryboard();
    SetCurrentStoryboard(&document);
    cRGBABlock picture(4, 2);
    for (int32_t x = 0; x < 4; ++x)
        for (int32_t y = 0; y < 2; ++y)
            picture.At(x, y) = x < 2 ? cRGBAPixel{200, 0, 0, 255} : cRGBAPixel{0, 200, 0, 255};
    cGridLibraryPick pick;
    ASSERT_EQ(document.GetLibraryImages()->AddImage(cWString(u"Flag"), &picture,
                                                    document.GetLibraryImages()->GetRoot()->mId, &pick.picked),
              0);
    OpenOn(3);
    nColorPanelPalette::InstallPanelHooks(&pick);
    const int32_t palettes = mPalette.GetPaletteCount();
    EXPECT_TRUE(mPalette.PaletteFromImage());
    nColorPanelPalette::InstallPanelHooks(nullptr);
    SetCurrentStoryboard(before);
    EXPECT_EQ(mPalette.GetPaletteCount(), palettes + 1);
    const cColorPalette& made = Palette();
    ASSERT_EQ(made.mCount, 2);
    EXPECT_EQ(Narrow(made.mName).find("Flag"), 0u) << Narrow(made.mName);
    // The picture's blue and green, within the quantiser's step.
    const auto near = [](const cRGBAPixel& c, int32_t r, int32_t g, int32_t b) {
        return std::abs(c.r - r) <= 4 && std::abs(c.g - g) <= 4 && std::abs(c.b - b) <= 4;
    };
    const bool blueFirst = near(made.mColors[0], 0, 0, 200);
    EXPECT_TRUE(near(made.mColors[blueFirst ? 0 : 1], 0, 0, 200));
    EXPECT_TRUE(near(made.mColors[blueFirst ? 1 : 0], 0, 200, 0));
}

} // namespace
