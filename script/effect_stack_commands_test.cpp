// The effect-stack commands and cv_blend on a current document: scope words, the panel shown or not, files, applying
// the stack to the current image as an undoable step, running a stored stack once, and the Blender engine's shuffle
// continuing the run-time random sequence.
#include "script/effect_stack_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "document/image_change.h"
#include "document/internal/project_test_support.h"
#include "effects/bins/bin.h"
#include "effects/engines/blender.h"
#include "effects/filters/blender_filter.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_integer.h"
#include "effects/stack_panel/stack_gui.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/random.h"
#include "image/rgba_block.h"
#include "platform/testing/temp_folder.h"

namespace {

using nFilterStack::cFSFBlender;
using nFilterStack::cStackGUI;

std::vector<cRGBAPixel> PixelsOf(const cRGBABlock& image) {
    return std::vector<cRGBAPixel>(image.Pixels(), image.Pixels() + int64_t(image.Width()) * image.Height());
}

class EffectStackCommands : public cProjectTest {
protected:
    void SetUp() override {
        cProjectTest::SetUp();
        RegisterBuiltinFilters();
        mDocument = NewDocument(24, 18);
        mDocument->Activate();
        ASSERT_NE(GetCurrentImage(), nullptr);
        // Every pixel different, recorded into the layer.
        cRGBABlock* image = GetCurrentImage();
        for (int64_t i = 0; i < int64_t(image->Width()) * image->Height(); ++i)
            image->Pixels()[i] = ArgbPixel(0xFF000000u | uint32_t(i * 2654435761u) >> 8);
        MarkDirtyTiles(0, 0, image->Width() - 1, image->Height() - 1);
        SaveCurrentImageForUndo();
        mOriginal = PixelsOf(*image);
        mPanel = cStackGUI::Create();
    }
    void TearDown() override {
        cStackGUI::Destroy();
        cProjectTest::TearDown();
    }

    static std::u16string Run(const std::string& text) {
        const std::u16string wide(text.begin(), text.end());
        return std::u16string(RunCommandToString(cWString(wide.c_str())).View());
    }
    // A Blender filter with the seed added to the panel's stack.
    void AddBlender(int32_t seed) {
        auto* filter = new cFSFBlender(mPanel->Stack());
        filter->Seed()->SetValue(seed);
        mPanel->Stack()->AddFilter(filter);
    }
    int32_t FirstSeed() const {
        auto* filter = dynamic_cast<cFSFBlender*>(mPanel->Stack()->FilterAt(0));
        return filter != nullptr ? filter->Seed()->Value() : -1;
    }
    std::vector<cRGBAPixel> Shuffled(uint32_t seed) const {
        cRGBABlock copy(24, 18);
        std::copy(mOriginal.begin(), mOriginal.end(), copy.Pixels());
        RuntimeSrand(seed);
        nRender8::RenderBlender(&copy);
        return PixelsOf(copy);
    }
    std::string Path(const std::string& name) const { return mFolder.Path() + "/" + name; }

    cStoryboard* mDocument = nullptr;
    cStackGUI* mPanel = nullptr;
    std::vector<cRGBAPixel> mOriginal;
    cTempFolder mFolder;
};

TEST(StackApplyScope, LaterWordsOfAKindWin) {
    struct {
        const char* words;
        int32_t target, frames;
    } cases[] = {
        {"", 0, 0},
        {"AllFrames", 0, 1},
        {"alllayers CURRENTFRAME", 2, 0},
        {"CurrentGroup AllFrames", 1, 1},
        {"CurrentFrame AllFrames", 0, 1},
        {"AllFrames CurrentFrame", 0, 0},
        {"AllLayers CurrentLayer", 0, 0},
        {"AllLayersX AllFrame stuff", 0, 0},
    };
    for (const auto& c : cases) {
        const std::u16string wide(c.words, c.words + std::char_traits<char>::length(c.words));
        int32_t target = -1;
        int32_t frames = -1;
        ReadStackApplyScope(cWString(wide.c_str()), target, frames);
        EXPECT_EQ(target, c.target) << c.words;
        EXPECT_EQ(frames, c.frames) << c.words;
    }
}

TEST_F(EffectStackCommands, DoNothingWhileThePanelIsNotShown) {
    AddBlender(5);
    const std::string file = Path("stack.ini");
    for (const std::string& command : std::vector<std::string>{
             "cv_stackclear", "cv_stacksave \"" + file + "\"", "cv_stackapply", "cv_stackexecute \"" + file + "\"",
             "cv_stackpreview 1", "cv_stacksavebin Closed", "cv_stackexecutebin Closed"}) {
        EXPECT_EQ(Run(command), u"") << command;
    }
    EXPECT_EQ(mPanel->Stack()->FilterCount(), 1);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(mPanel->IsPreviewOn());
    EXPECT_EQ(PixelsOf(*GetCurrentImage()), mOriginal);
    EXPECT_EQ(Run("cv_stackloadbin Closed"), u"0") << "nothing was saved into the bin";
}

TEST_F(EffectStackCommands, SaveClearAndLoadTheStack) {
    mPanel->ShowPanel(false);
    AddBlender(77);
    const std::string file = Path("kept.ini");
    EXPECT_EQ(Run("cv_stacksave \"" + file + "\""), u"");
    ASSERT_TRUE(std::filesystem::exists(file));
    Run("cv_stackclear");
    EXPECT_EQ(mPanel->Stack()->FilterCount(), 0);
    Run("cv_stackload \"" + file + "\"");
    ASSERT_EQ(mPanel->Stack()->FilterCount(), 1);
    EXPECT_EQ(FirstSeed(), 77);
    // A file that is not there leaves the stack alone.
    Run("cv_stackload \"" + Path("missing.ini") + "\"");
    EXPECT_EQ(mPanel->Stack()->FilterCount(), 1);

    Run("cv_stackpreview 1");
    EXPECT_TRUE(mPanel->IsPreviewOn());
    Run("cv_stackpreview");
    EXPECT_FALSE(mPanel->IsPreviewOn());
}

TEST_F(EffectStackCommands, ApplyRendersTheCurrentImageAsOneUndoStep) {
    mPanel->ShowPanel(false);
    AddBlender(4321);
    EXPECT_EQ(Run("cv_stackapply CurrentLayer CurrentFrame"), u"");
    EXPECT_EQ(PixelsOf(*GetCurrentImage()), Shuffled(4321));
    Run("cv_undo");
    EXPECT_EQ(PixelsOf(*GetCurrentImage()), mOriginal);

    // Preview goes off before an apply; an empty stack changes nothing.
    mPanel->SetPreview(true);
    Run("cv_stackclear");
    Run("cv_stackapply");
    EXPECT_FALSE(mPanel->IsPreviewOn());
    EXPECT_EQ(PixelsOf(*GetCurrentImage()), mOriginal);
}

TEST_F(EffectStackCommands, ExecuteRunsAStoredStackAndGivesTheUsersStackBack) {
    mPanel->ShowPanel(false);
    AddBlender(99);
    const std::string stored = Path("stored.ini");
    ASSERT_TRUE(mPanel->SaveStackToFile(cFilePath(cWString(std::u16string(stored.begin(), stored.end()).c_str()))));
    mPanel->Stack()->DeleteAllFilters();
    AddBlender(5);
    mPanel->SetPreview(true);

    Run("cv_stackexecute \"" + stored + "\"");
    EXPECT_EQ(PixelsOf(*GetCurrentImage()), Shuffled(99));
    ASSERT_EQ(mPanel->Stack()->FilterCount(), 1);
    EXPECT_EQ(FirstSeed(), 5);
    EXPECT_TRUE(mPanel->IsPreviewOn());
}

// Stacks saved into the shared bin by name come back by name (letter case ignored) into the shown panel, previewed; a
// closed panel is only told whether the bin holds the name. A stored stack of the bin runs once on the current image
// and the user's stack comes back.
TEST_F(EffectStackCommands, StacksOfTheBinAreSavedLoadedAndRunByName) {
    EXPECT_EQ(Run("cv_stackloadbin Night"), u"0") << "an empty bin";
    mPanel->ShowPanel(false);
    AddBlender(42);
    EXPECT_EQ(Run("cv_stacksavebin Stacks/Night"), u"");
    Run("cv_stackclear");
    AddBlender(7);
    Run("cv_stacksavebin Day");
    Run("cv_stackclear");
    mPanel->ClosePanel();

    EXPECT_EQ(Run("cv_stackloadbin stacks/NIGHT"), u"1");
    EXPECT_FALSE(mPanel->IsShown());
    EXPECT_FALSE(mPanel->IsPreviewOn());
    EXPECT_EQ(mPanel->Stack()->FilterCount(), 0) << "a closed panel keeps its stack";
    mPanel->ShowPanel(false);
    EXPECT_EQ(Run("cv_stackloadbin stacks/NIGHT"), u"1");
    EXPECT_TRUE(mPanel->IsShown());
    EXPECT_TRUE(mPanel->IsPreviewOn());
    ASSERT_EQ(mPanel->Stack()->FilterCount(), 1);
    EXPECT_EQ(FirstSeed(), 42);
    EXPECT_EQ(Run("cv_stackloadbin Dusk"), u"0");
    EXPECT_EQ(FirstSeed(), 42) << "an unknown name changes nothing";

    EXPECT_EQ(Run("cv_stackexecutebin Day"), u"1");
    EXPECT_EQ(PixelsOf(*GetCurrentImage()), Shuffled(7));
    ASSERT_EQ(mPanel->Stack()->FilterCount(), 1);
    EXPECT_EQ(FirstSeed(), 42) << "the user's stack is back";
    EXPECT_TRUE(mPanel->IsPreviewOn());
    Run("cv_undo");
    EXPECT_EQ(Run("cv_stackexecutebin Dusk"), u"0");
    EXPECT_EQ(PixelsOf(*GetCurrentImage()), Shuffled(42)) << "without the item the user's stack runs";
}

// A script's strings reach the commands without their quotes: file and item names are the whole argument text,
// blanks included, and a name wholly between quotes loses them.
TEST_F(EffectStackCommands, NamesAreTheWholeArgumentTextBlanksIncluded) {
    mPanel->ShowPanel(false);
    AddBlender(61);
    std::filesystem::create_directories(Path("My Stacks"));
    const std::string file = Path("My Stacks/kept one.ini");
    EXPECT_EQ(Run("cv_stacksave " + file), u"");
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_FALSE(std::filesystem::exists(Path("My")));
    EXPECT_EQ(Run("cv_stacksavebin Night Sky"), u"");
    Run("cv_stackclear");
    Run("cv_stackload " + file);
    ASSERT_EQ(mPanel->Stack()->FilterCount(), 1);
    EXPECT_EQ(FirstSeed(), 61);

    Run("cv_stackclear");
    EXPECT_EQ(Run("cv_stackloadbin Night"), u"0");
    EXPECT_EQ(Run("cv_stackloadbin  \"night sky\" "), u"1");
    ASSERT_EQ(mPanel->Stack()->FilterCount(), 1);
    EXPECT_EQ(FirstSeed(), 61);

    Run("cv_stackclear");
    Run("cv_stackexecute " + file);
    EXPECT_EQ(PixelsOf(*GetCurrentImage()), Shuffled(61));
    EXPECT_EQ(mPanel->Stack()->FilterCount(), 0) << "the user's empty stack is back";
}

// Filter presets of a folder fill their classes' bins, named by their paths below the folder without extensions; files
// of no known class are skipped; a single file is named after itself. With the panel closed nothing is added.
TEST_F(EffectStackCommands, AddToBinFillsTheFiltersBinFromFilesAndFolders) {
    const std::string blender = "328ed55c-bc40-11d7-9980-00105aafaaab";
    auto preset = [&](const std::string& path, int32_t seed) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        ASSERT_TRUE(WriteTestFile(path, "[Filter]\nClassAUID=" + blender +
                                            "\nName=Blender\nParam_0__value=" + std::to_string(seed) + "\n"));
    };
    ASSERT_NO_FATAL_FAILURE(preset(Path("presets/AddSoft.bin"), 11));
    ASSERT_NO_FATAL_FAILURE(preset(Path("presets/sub/AddHard.preset"), 22));
    ASSERT_NO_FATAL_FAILURE(preset(Path("AddSingle.bin"), 33));
    ASSERT_TRUE(WriteTestFile(Path("presets/readme.txt"), "[Filter]\nName=none\n"));
    cBin* bin = FindBin(cFSFBlender::StaticBinAUID());
    ASSERT_NE(bin, nullptr);
    const int32_t before = bin->ItemCount();

    Run("cv_stackaddtobin \"" + Path("presets") + "\"");
    EXPECT_EQ(bin->ItemCount(), before) << "the panel is closed";
    mPanel->ShowPanel(false);
    Run("cv_stackaddtobin \"" + Path("presets") + "\"");
    Run("cv_stackaddtobin \"" + Path("AddSingle.bin") + "\"");
    EXPECT_EQ(bin->ItemCount(), before + 3);
    for (const auto& [name, seed] :
         {std::pair<const char16_t*, int32_t>{u"AddSoft", 11}, {u"sub/AddHard", 22}, {u"AddSingle", 33}}) {
        auto* item = dynamic_cast<nFilterStack::cFilterBinable*>(bin->FindItem(cWString(name)));
        ASSERT_NE(item, nullptr);
        cFSFBlender filter(nullptr);
        ASSERT_TRUE(item->LoadInto(filter));
        EXPECT_EQ(filter.Seed()->Value(), seed);
    }
    EXPECT_EQ(mPanel->Stack()->FilterCount(), 0) << "the panel's stack is not changed";
    Run("cv_stackloadtobin anything");
}

TEST_F(EffectStackCommands, BlendShufflesFromTheSequenceWhereItStands) {
    RuntimeSrand(31);
    EXPECT_EQ(Run("cv_blend"), u"");
    EXPECT_EQ(PixelsOf(*GetCurrentImage()), Shuffled(31));
    // A second run goes on with the sequence: another shuffle of the shuffled image.
    const std::vector<cRGBAPixel> once = PixelsOf(*GetCurrentImage());
    Run("cv_blend");
    EXPECT_NE(PixelsOf(*GetCurrentImage()), once);
    Run("cv_undo");
    Run("cv_undo");
    EXPECT_EQ(PixelsOf(*GetCurrentImage()), mOriginal);
}

} // namespace
