// Custom brush presets with the real tool: a still and an animated brush saved as a preset pair and read back the way
// the program reads tool files give the same settings, the same frames and the same stamps; a damaged picture is
// refused by name, and a preset written to no chosen place goes with its tool.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "document/custom_brush.h"
#include "document/image_list.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/user_interaction.h"
#include "image/rgba_block.h"
#include "shell/input_queue.h"
#include "tools/custom_brush/custom_brush_files.h"
#include "tools/custom_brush/custom_brush_panel.h"
#include "tools/custom_brush/custom_brush_tool.h"
#include "tools/framework/internal/paint_context_test_support.h"
#include "tools/framework/tool_presets.h"
#include "tools/framework/tool_registry.h"

namespace {

// The warning hook is a plain function that cannot reach the fixture, so its messages land in this
// global. SetUp empties it, and a test that provokes a second warning clears it in between.
std::vector<std::string> gPresetWarnings;

void KeepPresetWarning(const cWString& message, const cWString&) {
    gPresetWarnings.push_back(std::string(cNarrowText(message).View()));
}

// Frame i: a 12 x 8 picture in its own colour with a transparent notch, so that frames and the handle show.
cRGBABlock* PresetFrame(int32_t i) {
    auto* image = new cRGBABlock(12, 8);
    // Frame 0 is (0, 200, 220) and frame 2 is (80, 100, 220), so swapped frames fail a pixel
    // comparison. The green value stays in a byte up to i = 4.
    const cRGBAPixel colour{uint8_t(40 * i), uint8_t(200 - 50 * i), 220, 255};
    image->FillRect(0, 0, 11, 7, &colour);
    const cRGBAPixel none{};
    // A plain rectangle would look the same mirrored or turned half round; the notch in one corner
    // makes such a mistake visible.
    image->FillRect(0, 0, 3, 2, &none);
    return image;
}

// One frame gives a still brush, more give an animated one, so the same tests can run both forms.
cCustomBrushImage* PresetBrush(int32_t frames) {
    cCustomBrushImage* brush = cCustomBrushImage::Create(12, 8, 1.0, frames > 1);
    if (frames == 1) {
        // The brush takes over the picture given to SetStillImage, so it is not deleted here,
        // unlike the frames below.
        brush->SetStillImage(PresetFrame(0));
        return brush;
    }
    auto* list = new cImageList("Custom Brush", 12, 8, 1.0);
    for (int32_t i = 0; i < frames; ++i) {
        cRGBABlock* image = PresetFrame(i);
        // The index is the place to insert after: -1 puts the first frame into the empty list, and
        // i - 1 appends each later one. The list keeps its own copy, so the picture is deleted
        // straight away.
        list->InsertImage(image, i - 1);
        delete image;
    }
    brush->SetFrames(list, nullptr);
    return brush;
}

// Runs each test on a configuration inside a temporary folder, with a loader and a warning hook
// installed for its length. Tools made through NewTool are collected in mTools and freed in
// TearDown, so a test may stop at a failed ASSERT without cleaning up.
class CustomBrushPresets : public cPaintContextTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cPaintContextTest::SetUp());
        // The default configuration and the root folder have to exist before Initialise is given
        // their paths.
        WriteTestFile(mFolder / "install/Default Config/config.ini", "[Main]\n");
        std::filesystem::create_directories(mFolder / "root");
        cConfigManager::Get()->Initialise(PathOf(mFolder / "install"), MultiByteToWString((mFolder / "root").c_str(), 1));
        SetCustomBrushFrameLoader([](const char* path) -> cImageList* {
            cCustomBrushImage* brush = ReadCustomBrushPicture(cFilePath(MultiByteToWString(path, 1)));
            if (brush == nullptr) {
                return nullptr;
            }
            brush->LoadFrames();
            // The frames belong to the brush, which is released just below, so the caller gets a
            // clone. A still picture has no frame list and gives null.
            cImageList* frames = brush->Frames() != nullptr ? cImageList::Clone(brush->Frames()) : nullptr;
            cCustomBrushImage::Release(brush);
            return frames;
        });
        gPresetWarnings.clear();
        nBase::nUserInteraction::SetWarningHook(KeepPresetWarning);
    }
    void TearDown() override {
        // Tools go first, while the loader, the warning hook and the configuration they may use
        // are still there. The 0 leaves preset files alone; the last test passes 1 to have them
        // removed.
        for (cTool* tool : mTools) {
            if (tool != nullptr) {
                tool->Free(tool, 0);
            }
        }
        // Puts the context back on the fixture's own tool, since the tools a test made have just
        // been freed.
        Context().tool = &mTool;
        nBase::nUserInteraction::SetWarningHook(nullptr);
        SetCustomBrushFrameLoader(nullptr);
        cConfigManager::Destroy();
        cPaintContextTest::TearDown();
    }

    cCustomBrushTool* NewTool() {
        cTool* tool = CreateCustomBrushTool();
        // Registers the tool for TearDown; a test that frees one itself must take it out of mTools
        // first.
        mTools.push_back(tool);
        return AsCustomBrushTool(tool);
    }
    // A tool with the brush and some settings that differ from the defaults.
    cCustomBrushTool* ToolWithBrush(int32_t frames) {
        cCustomBrushTool* tool = NewTool();
        // The brush from PresetBrush is handed over to the tool and not released here.
        EXPECT_EQ(ReplaceSourceBrush(tool, PresetBrush(frames), 1, 5, 6), 1);
        cCustomBrushParams& p = tool->brush;
        p.Opacity = 60.0;
        p.Size = 150.0;
        p.Angle = 30.0;
        p.Handle = kCustomBrushHandleTopLeft;
        // The handle point is worked out from Handle, so this follows the assignment; UpdateStep
        // below follows StepVal for the same reason.
        UpdateHandlePoint(tool);
        p.StepVal = 40.0;
        UpdateStep(tool);
        return tool;
    }
    // The tool read back as the program reads a tool file of the presets folder.
    cCustomBrushTool* ReadToolFile(const cFilePath& settings) {
        cCustomBrushTool* tool = NewTool();
        // The tool gets its own copy of the path, independent of the cFilePath passed in.
        tool->presetPath = strdup(settings.GetNarrowText());
        tConfigFileHandle file = OpenConfigFile(settings.GetText());
        const int32_t read = tool->LoadPreset(tool, file, cWString(kCustomBrushPresetSection));
        CloseConfigFile(file);
        // Null only reports the refusal: the tool itself stays in mTools and is freed with the
        // others.
        return read != 0 ? tool : nullptr;
    }
    // The pixels a short stroke of the tool leaves on a cleared image.
    std::vector<cRGBAPixel> Stamps(cCustomBrushTool* tool) {
        cPaintContext& ctx = Context();
        // Starts from an empty image, so that pixels of an earlier stroke cannot make two results
        // look alike or different.
        ctx.currentImage->Clear();
        ctx.tool = tool;
        cPenEvent start(60.0, 60.0);
        cPenEvent end(140.0, 90.0);
        tool->BeginStroke(&ctx, start, 0);
        tool->Segment(&ctx, start, end, 1);
        tool->EndStroke(&ctx, end, 0);
        ctx.tool = &mTool;
        std::vector<cRGBAPixel> pixels;
        for (int32_t y = 0; y < ctx.currentImage->Height(); ++y) {
            const cRGBAPixel* row = ctx.currentImage->Row(y);
            pixels.insert(pixels.end(), row, row + ctx.currentImage->Width());
        }
        return pixels;
    }
    // Counts the pixels that are not fully transparent, to show that a stroke left something at
    // all.
    static int32_t Painted(const std::vector<cRGBAPixel>& pixels) {
        int32_t count = 0;
        for (const cRGBAPixel& p : pixels) {
            count += p.a != 0 ? 1 : 0;
        }
        return count;
    }

    cTempFolder mFolder;
    std::vector<cTool*> mTools;
};

TEST_F(CustomBrushPresets, StillAndAnimatedBrushesComeBackWithTheirSettingsFramesAndStamps) {
    // One frame takes the still path and three take the frame list path; the trace names the count
    // in a failure message.
    for (const int32_t frames : {1, 3}) {
        SCOPED_TRACE(frames);
        cCustomBrushTool* saved = ToolWithBrush(frames);
        // Without a path the tool chooses the place itself and notes it in presetPath, which the
        // following lines read.
        saved->SaveFile(saved, nullptr, 1);
        ASSERT_NE(saved->presetPath, nullptr);
        const cFilePath settings(MultiByteToWString(saved->presetPath, 1));
        EXPECT_EQ(settings.GetParent(), CustomBrushPresetFolder());
        ASSERT_NE(saved->brush.ImageFileName, nullptr);
        cFilePath picture = CustomBrushPresetFolder();
        picture.AppendComponent(MultiByteToWString(saved->brush.ImageFileName, 1));
        EXPECT_TRUE(picture.IsFile());
        const std::string text = ReadTestFile(settings.GetNarrowText());
        EXPECT_NE(text.find("tooltype=5"), std::string::npos);
        EXPECT_NE(text.find(std::string("imagefilename=") + saved->brush.ImageFileName), std::string::npos);

        cCustomBrushTool* read = ReadToolFile(settings);
        ASSERT_NE(read, nullptr);
        EXPECT_DOUBLE_EQ(read->brush.Opacity, 60.0);
        EXPECT_DOUBLE_EQ(read->brush.Size, 150.0);
        EXPECT_EQ(read->brush.Handle, kCustomBrushHandleTopLeft);
        // Step is derived from other settings, so it is compared with the saved tool's value and
        // not with a fixed number.
        EXPECT_DOUBLE_EQ(read->brush.Step, saved->brush.Step);
        ASSERT_NE(read->brush.sourceBrush, nullptr);
        EXPECT_EQ(cCustomBrushImage::GetFrameCount(read->brush.sourceBrush), frames);
        for (int32_t i = 0; i < frames; ++i) {
            cRGBABlock a(12, 8);
            cRGBABlock b(12, 8);
            ASSERT_TRUE(saved->brush.sourceBrush->CopyFrameTo(i, &a));
            ASSERT_TRUE(read->brush.sourceBrush->CopyFrameTo(i, &b));
            for (int32_t y = 0; y < 8; ++y) {
                for (int32_t x = 0; x < 12; ++x) {
                    // ASSERT stops at the first wrong pixel, where EXPECT could report up to 96 of
                    // them for a 12 x 8 frame.
                    ASSERT_EQ(a.At(x, y), b.At(x, y)) << "frame " << i << " at " << x << "," << y;
                }
            }
        }
        // The same stroke from the same frame paints the same pixels.
        saved->brush.CurrentImage = read->brush.CurrentImage = 0;
        const std::vector<cRGBAPixel> before = Stamps(saved);
        const std::vector<cRGBAPixel> after = Stamps(read);
        // Two empty images would also be equal, so the comparison below means something only when
        // the stroke painted.
        EXPECT_GT(Painted(before), 0);
        EXPECT_TRUE(before == after);
        // The streamed message is evaluated only when the check fails, so front() is not called on
        // an empty list.
        EXPECT_TRUE(gPresetWarnings.empty()) << gPresetWarnings.front();
    }
}

TEST_F(CustomBrushPresets, APresetNamedByPathIsAPairBesideIt) {
    cCustomBrushTool* tool = ToolWithBrush(3);
    // The base has no extension: mode 1 adds .dip for the picture and .ini for the settings.
    const std::string base = mFolder / "brush";
    tool->SaveFile(tool, base.c_str(), 1);
    EXPECT_TRUE(std::filesystem::is_regular_file(base + ".dip"));
    const std::string text = ReadTestFile(base + ".ini");
    // The settings name the picture by its bare file name, without the folder, as both files lie
    // side by side.
    EXPECT_NE(text.find("imagefilename=brush.dip"), std::string::npos) << text;
    EXPECT_EQ(tool->presetPath, nullptr) << "a chosen place is the user's";
    cCustomBrushImage* back = ReadCustomBrushPicture(PathOf(base + ".dip"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(cCustomBrushImage::GetFrameCount(back), 3);
    cCustomBrushImage::Release(back);

    // Another mode writes the picture only, to the path as given.
    tool->SaveFile(tool, (mFolder / "only.dip").c_str(), 0);
    EXPECT_TRUE(std::filesystem::is_regular_file(mFolder / "only.dip"));
    EXPECT_FALSE(std::filesystem::exists(mFolder / "only.ini"));

    // Mode 2 loads a picture as the source brush and keeps the handle.
    cCustomBrushTool* other = NewTool();
    // Sets a free handle at a known point before loading; a load that recomputed the handle would
    // move CenterX away from 3.
    other->brush.Handle = kCustomBrushHandleFree;
    other->brush.CenterX = 3;
    other->brush.CenterY = 2;
    EXPECT_EQ(other->LoadFile(other, (base + ".dip").c_str(), 2), 1);
    EXPECT_EQ(other->brush.Width, 12);
    EXPECT_EQ(other->brush.CenterX, 3);
    EXPECT_EQ(cCustomBrushImage::GetFrameCount(other->brush.sourceBrush), 3);
    EXPECT_EQ(other->Clone, CustomBrushClone) << "a placed brush can be cloned";
}

TEST_F(CustomBrushPresets, DamagedOrMissingPicturesAreRefusedByName) {
    cCustomBrushTool* tool = ToolWithBrush(1);
    tool->SaveFile(tool, nullptr, 1);
    ASSERT_NE(tool->presetPath, nullptr);
    const cFilePath settings(MultiByteToWString(tool->presetPath, 1));
    cFilePath picture = CustomBrushPresetFolder();
    picture.AppendComponent(MultiByteToWString(tool->brush.ImageFileName, 1));
    // The file still exists, so the refusal has to come from its content and not from a missing
    // picture.
    WriteTestFile(picture.GetNarrowText(), "FORM then nothing");
    EXPECT_EQ(ReadToolFile(settings), nullptr);
    // ASSERT, because the next line reads the first element.
    ASSERT_EQ(gPresetWarnings.size(), 1u);
    EXPECT_NE(gPresetWarnings[0].find(picture.GetNarrowText()), std::string::npos) << gPresetWarnings[0];

    // A picture name that leaves the presets folder is refused without reading anything.
    gPresetWarnings.clear();
    const std::string outside = mFolder / "outside.dip";
    // A readable picture is put there on purpose: if the preset is still refused, its name is the
    // reason and not its content.
    ASSERT_TRUE(WriteCustomBrushPicture(tool->brush.sourceBrush, PathOf(outside)));
    tConfigFileHandle file = OpenConfigFile(settings.GetText());
    SetConfigFileString(file, cWString(kCustomBrushPresetSection), u"ImageFileName", u"../../outside.dip");
    CloseConfigFile(file);
    EXPECT_EQ(ReadToolFile(settings), nullptr);
    EXPECT_EQ(gPresetWarnings.size(), 1u);

    // Mode 1 without a name changes nothing; mode 2 of a missing file keeps the brush.
    cCustomBrushTool* fresh = ToolWithBrush(1);
    // Keeps the pointer to show that a failed load leaves the very same brush in place, not an
    // equal copy.
    cCustomBrushImage* brush = fresh->brush.sourceBrush;
    EXPECT_EQ(fresh->LoadFile(fresh, nullptr, 1), 0);
    EXPECT_EQ(fresh->brush.sourceBrush, brush);
    EXPECT_EQ(fresh->LoadFile(fresh, (mFolder / "missing.dip").c_str(), 2), 0);
    EXPECT_EQ(fresh->brush.sourceBrush, brush);
}

TEST_F(CustomBrushPresets, APresetOfNoChosenPlaceGoesWithItsToolButAUsersToolFileStays) {
    cCustomBrushTool* tool = ToolWithBrush(3);
    tool->SaveFile(tool, nullptr, 1);
    ASSERT_NE(tool->presetPath, nullptr);
    // Copies of both paths, because the tool's strings go with it and the files are still looked
    // up after Free.
    const std::string settings = tool->presetPath;
    const std::string picture = tool->brush.tempImagePath;
    ASSERT_TRUE(std::filesystem::exists(settings));
    ASSERT_TRUE(std::filesystem::exists(picture));

    // Read at start-up as a tool file of the presets folder, and let go at the end of the run: the user's files stay.
    RegisterToolFactory(kToolKindCustomBrush, CreateCustomBrushTool);
    // Needs the factory registered just above, which makes the tool for each custom brush file
    // found.
    LoadToolFiles();
    cToolKind* kind = GetToolKind(kToolKindCustomBrush);
    ASSERT_NE(kind, nullptr);
    ASSERT_NE(kind->firstPreset, nullptr);
    EXPECT_STREQ(kind->firstPreset->presetPath, settings.c_str());
    EXPECT_EQ(cCustomBrushImage::GetFrameCount(AsCustomBrushTool(kind->firstPreset)->brush.sourceBrush), 3);
    // Empties the kind's preset list while the files stay on disk, unlike Free with 1 further
    // down.
    SaveToolKindPresets(kind);
    EXPECT_EQ(kind->firstPreset, nullptr);
    EXPECT_TRUE(std::filesystem::exists(settings));
    EXPECT_TRUE(std::filesystem::exists(picture));
    DestroyToolKinds();
    RegisterToolFactory(kToolKindCustomBrush, nullptr);

    // Taken out before it is freed here, or TearDown would free it a second time.
    std::erase(mTools, tool);
    tool->Free(tool, 1);
    EXPECT_FALSE(std::filesystem::exists(settings));
    EXPECT_FALSE(std::filesystem::exists(picture));
}

} // namespace
