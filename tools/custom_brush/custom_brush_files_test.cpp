// Custom brush pictures and preset settings on disk: a still and an animated brush written and read back give the same
// frames; damaged files are refused with a warning naming them, and what is intact of a damaged animation still
// opens.
#include "tools/custom_brush/custom_brush_files.h"

#include <sys/resource.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "document/custom_brush.h"
#include "document/internal/image_store_test_support.h"
#include "document/image_list.h"
#include "formats/brush_files.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/user_interaction.h"
#include "image/rgba_block.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_registry.h"

namespace {

// Global because the warning hook is a plain function and has no fixture to reach. Tests clear it
// before a step whose warning they count.
std::vector<std::string> gBrushFileWarnings;

// Keeps the message as narrow text, so that tests can search it for a file path. The second
// argument is not needed here.
void KeepBrushFileWarning(const cWString& message, const cWString&) {
    gBrushFileWarnings.push_back(std::string(cNarrowText(message).View()));
}

// A picture that tells its frames apart: every pixel depends on x, y and the frame, some half transparent.
cRGBABlock* PatternImage(int32_t width, int32_t height, int32_t frame) {
    // The caller owns the returned image.
    auto* image = new cRGBABlock(width, height);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            cRGBAPixel& p = image->At(x, y);
            // For x = 2, y = 1, frame = 1: (2 + 1) % 3 is 0, so alpha is 128; red is 40 + 14 = 54,
            // green is 11, and blue is 140 clamped to 128.
            p.a = uint8_t((x + y) % 3 == 0 ? 128 : 255);
            // Premultiplied: no colour above the alpha.
            p.r = uint8_t(std::min<int32_t>(p.a, 40 * frame + x * 7));
            // Green follows the row, red the column and frame, blue the frame alone. On opaque
            // pixels blue is 90, 140, 190 and 240 for frames 0 to 3; on half transparent ones it
            // stays at 128 from frame 1 on, and red has to tell the frames apart there.
            p.g = uint8_t(std::min<int32_t>(p.a, y * 11));
            p.b = uint8_t(std::min<int32_t>(p.a, 90 + 50 * frame));
        }
    }
    return image;
}

// The brush comes back with a reference that the test must release.
cCustomBrushImage* StillBrush(int32_t width, int32_t height, double aspect) {
    cCustomBrushImage* brush = cCustomBrushImage::Create(width, height, aspect, false);
    // The brush takes over the image, so it is not deleted here.
    brush->SetStillImage(PatternImage(width, height, 0));
    return brush;
}

cCustomBrushImage* AnimatedBrush(int32_t width, int32_t height, int32_t frames) {
    cCustomBrushImage* brush = cCustomBrushImage::Create(width, height, 1.0, true);
    auto* list = new cImageList("Custom Brush", width, height, 1.0);
    for (int32_t i = 0; i < frames; ++i) {
        // The image is deleted right after the insert, because the list does not need the caller's
        // copy. The position i - 1 puts the frame after the one before it, starting with -1 for
        // the first.
        cRGBABlock* image = PatternImage(width, height, i);
        EXPECT_NE(list->InsertImage(image, i - 1), 0u);
        delete image;
    }
    // The brush takes the list. The null path says that no file stands behind these frames.
    brush->SetFrames(list, nullptr);
    return brush;
}

// The first pixel where two brushes' frames differ, "" when every frame is the same.
std::string FrameDifference(cCustomBrushImage* a, cCustomBrushImage* b, int32_t frame) {
    // The loops run over the size of a, so both brushes must have the same size. A frame that
    // either brush cannot give also counts as a difference and yields a "missing" text.
    cRGBABlock first(a->Width(), a->Height());
    cRGBABlock second(b->Width(), b->Height());
    if (!a->CopyFrameTo(frame, &first) || !b->CopyFrameTo(frame, &second)) {
        return "frame " + std::to_string(frame) + " missing";
    }
    for (int32_t y = 0; y < a->Height(); ++y) {
        for (int32_t x = 0; x < a->Width(); ++x) {
            const cRGBAPixel& p = first.At(x, y);
            const cRGBAPixel& q = second.At(x, y);
            if (p.r != q.r || p.g != q.g || p.b != q.b || p.a != q.a) {
                return "frame " + std::to_string(frame) + " differs at " + std::to_string(x) + "," + std::to_string(y);
            }
        }
    }
    return "";
}

// Goes into a tool's SavePreset slot and writes one recognisable key, which shows that the tool's
// own settings reach the file.
int32_t SavePresetKeys(cTool* tool, tConfigFileHandle file, const cWString& section) {
    (void)tool;
    SetConfigFileString(file, section, u"Opacity", u"42.000000");
    return 1;
}

// Gives a test its own temporary folder and catches warnings in gBrushFileWarnings. The warning
// hook, the frame loader and the configuration manager are global to the process, so TearDown
// resets them for the next test.
class CustomBrushFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running without its image store or
        // folder.
        ASSERT_TRUE(mDiskMap.IsOpen());
        ASSERT_FALSE(mFolder.Path().empty());
        gBrushFileWarnings.clear();
        nBase::nUserInteraction::SetWarningHook(KeepBrushFileWarning);
        // The loader is what lets an unloaded brush get its frames back from its source file; the
        // round trip test depends on it after Unload.
        SetCustomBrushFrameLoader(LoadBrushFrames);
    }
    void TearDown() override {
        SetCustomBrushFrameLoader(nullptr);
        nBase::nUserInteraction::SetWarningHook(nullptr);
        // One test initialises the manager with folders inside mFolder, and those vanish with the
        // fixture.
        cConfigManager::Destroy();
    }
    cFilePath Path(const std::string& name) const { return PathOf(mFolder / name); }
    // True when exactly one warning came and it names the file.
    bool WarnedAbout(const std::string& name) const {
        // Exactly one is part of the check: a second message, say from a reader whose warning was
        // not kept back, makes it false. The search uses the full path, not just the name.
        return gBrushFileWarnings.size() == 1 && gBrushFileWarnings[0].find(mFolder / name) != std::string::npos;
    }

    // Members are destroyed in reverse order after TearDown, so the folder goes first and the disk
    // map last.
    cScopedDiskMap mDiskMap;
    cTempFolder mFolder;
};

TEST_F(CustomBrushFiles, StillAndAnimatedBrushesComeBackFrameForFrame) {
    // Width and height differ, so a swap of the two would show in the size checks or in the
    // pixels.
    cCustomBrushImage* still = StillBrush(13, 7, 1.5);
    ASSERT_TRUE(WriteCustomBrushPicture(still, Path("still.dip")));
    cCustomBrushImage* stillBack = ReadCustomBrushPicture(Path("still.dip"));
    ASSERT_NE(stillBack, nullptr);
    EXPECT_EQ(stillBack->Width(), 13);
    EXPECT_EQ(stillBack->Height(), 7);
    EXPECT_EQ(cCustomBrushImage::GetFrameCount(stillBack), 1);
    EXPECT_EQ(FrameDifference(still, stillBack, 0), "");

    cCustomBrushImage* animated = AnimatedBrush(9, 11, 3);
    ASSERT_TRUE(WriteCustomBrushPicture(animated, Path("anim.dip")));
    cCustomBrushImage* animatedBack = ReadCustomBrushPicture(Path("anim.dip"));
    ASSERT_NE(animatedBack, nullptr);
    // Fatal, because the loop below asks for frames 0 to 2.
    ASSERT_EQ(cCustomBrushImage::GetFrameCount(animatedBack), 3);
    for (int32_t frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(FrameDifference(animated, animatedBack, frame), "");
    }
    // An intact animation reads its frames from the file again once they were unloaded.
    EXPECT_STREQ(animatedBack->SourceFile(), Path("anim.dip").GetNarrowText());
    // After this the comparison of frame 2 has to go through the loader, so anim.dip must still be
    // on disk.
    animatedBack->Unload();
    EXPECT_EQ(FrameDifference(animated, animatedBack, 2), "");
    // Covers the whole test: neither the writes, the reads nor the reload may warn.
    EXPECT_TRUE(gBrushFileWarnings.empty());
    for (cCustomBrushImage* brush : {still, stillBack, animated, animatedBack}) {
        cCustomBrushImage::Release(brush);
    }
}

TEST_F(CustomBrushFiles, DamagedPicturesAreRefusedByNameAndTheIntactFramesOpen) {
    // The literal is split after \x10 because a hex escape takes all hex digits that follow;
    // joined, it would swallow the "DEE" of "DEEP".
    WriteTestFile(mFolder / "garbage.dip", "FORM\0\0\0\x10" "DEEPnothing here");
    EXPECT_EQ(ReadCustomBrushPicture(Path("garbage.dip")), nullptr);
    EXPECT_TRUE(WarnedAbout("garbage.dip")) << gBrushFileWarnings.size();

    gBrushFileWarnings.clear();
    // No file exists here, so both the probe and the IsFile test fail, and the refusal must still
    // name the path.
    EXPECT_EQ(ReadCustomBrushPicture(Path("missing.dip")), nullptr);
    EXPECT_TRUE(WarnedAbout("missing.dip"));

    // An animation of 4 frames cut inside its last frames: the frames before the cut still open, in memory.
    cCustomBrushImage* animated = AnimatedBrush(16, 16, 4);
    ASSERT_TRUE(WriteCustomBrushPicture(animated, Path("cut.dip")));
    const std::string whole = ReadTestFile(mFolder / "cut.dip");
    // A two-frame brush with the same size and pattern is written just to learn how long such a
    // file is; that length serves as the place to cut.
    const std::string firstTwo = [&] {
        cCustomBrushImage* two = AnimatedBrush(16, 16, 2);
        WriteCustomBrushPicture(two, Path("two.dip"));
        cCustomBrushImage::Release(two);
        return ReadTestFile(mFolder / "two.dip");
    }();
    ASSERT_GT(whole.size(), firstTwo.size());
    // Keeps 8 bytes more than the two-frame file has, so the cut falls into data that belongs to
    // later frames.
    WriteTestFile(mFolder / "cut.dip", whole.substr(0, firstTwo.size() + 8));
    gBrushFileWarnings.clear();
    cCustomBrushImage* back = ReadCustomBrushPicture(Path("cut.dip"));
    ASSERT_NE(back, nullptr) << (gBrushFileWarnings.empty() ? "" : gBrushFileWarnings[0]);
    const int32_t kept = cCustomBrushImage::GetFrameCount(back);
    EXPECT_GE(kept, 1);
    // The exact number depends on the file's layout, so the test accepts 1 to 3: something was
    // kept, and something was lost.
    EXPECT_LT(kept, 4);
    for (int32_t frame = 0; frame < kept; ++frame) {
        EXPECT_EQ(FrameDifference(animated, back, frame), "");
    }
    EXPECT_EQ(back->SourceFile(), nullptr) << "a damaged file cannot give its frames back";
    // With no source file, Unload must leave the frames where they are, or they would be gone for
    // good. The unchanged count on the next line checks this.
    back->Unload();
    EXPECT_EQ(cCustomBrushImage::GetFrameCount(back), kept);
    EXPECT_TRUE(WarnedAbout("cut.dip")) << (gBrushFileWarnings.empty() ? "" : gBrushFileWarnings[0]);
    // The total comes from the probe, so it is still 4 although fewer frames were read.
    EXPECT_NE(gBrushFileWarnings.back().find(" / 4"), std::string::npos) << gBrushFileWarnings.back();
    cCustomBrushImage::Release(back);
    cCustomBrushImage::Release(animated);
}

// Two brush pictures found by fuzzing (also in the custom brush file target's seed corpus): a "DLOC" after the
// first (561 bytes) or after a "DGBL" of 2 x 2 (172 bytes) declares some 5 * 10^8 pixels, and the reader made a
// frame of 2 GB before finding the data missing.
const char kDeclaredHugeLocation[] =
    "\x46\x4f\x52\x4d\x00\x00\x03\xfa\x44\x45\x45\x50\x44\x47\x52\x4c\x00\x00\x00\x08\x00\x0c\x00\x06"
    "\x00\x01\x10\x10\x46\x52\x41\x54\x00\x00\x00\x04\x00\x00\x61\xa8\x4e\x49\x4d\x41\x00\x00\x00\x04"
    "\x00\x00\x00\x04\x44\x50\x45\x4c\x00\x00\x00\x10\x00\x00\x00\x03\x00\x01\x00\x08\x00\x02\x00\x08"
    "\x00\x03\x00\x08\x44\x4c\x4f\x43\x00\x00\x00\x08\x00\x0c\x00\x06\x00\x00\x00\x00\x44\x4c\x4f\x43"
    "\x00\x00\x00\x2a\x43\x6f\x72\x76\x61\x6e\x61\x20\x73\x65\x74\x73\x20\x65\x61\x63\x68\x20\x6f\x66"
    "\x20\x79\x6f\x75\x72\x20\x73\x6b\x65\x74\x63\x68\x65\x73\x20\x66\x72\x65\x65\x2e\x20\x00\x58\x53"
    "\x32\x34\x00\x00\x00\xde\x00\x0c\x00\x06\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x50\x28\x00"
    "\x50\x28\x28\x50\x28\x50\xa0\x50\x00\xa0\x50\x50\xa0\x50\xa0\xf0\x78\x00\xf0\x78\x78\xf0\x78\xf0"
    "\x50\x28\x00\x50\x28\x28\x50\x28\x50\xa0\x50\x00\xa0\x50\x50\xa0\x50\xa0\xf0\x78\x00\xf0\x78\x78"
    "\xf0\x78\xf0\x00\x00\x00\x00\x00\x00\x00\x00\x00\xa0\x50\x00\xa0\x50\x50\xa0\x50\xa0\xf0\x78\x00"
    "\xf0\x78\x78\xf0\x78\xf0\x00\x00\x00\x00\x00\x00\x00\x00\x00\x50\x28\x00\x50\x28\x28\x50\x28\x50"
    "\xf0\x78\x00\xf0\x78\x78\xf0\x78\xf0\x00\x00\x00\x00\x00\x00\x00\x00\x00\x50\x28\x00\x50\x28\x28"
    "\x50\x28\x50\xa0\x50\x00\xa0\x50\x50\xa0\x50\xa0\x00\x00\x00\x00\x00\x00\x00\x00\x00\x50\x28\x00"
    "\x50\x28\x28\x50\x28\x50\xa0\x50\x00\xa0\x50\x50\xa0\x50\xa0\xf0\x78\x00\xf0\x78\x78\xf0\x78\xf0"
    "\x50\x28\x00\x50\x28\x28\x50\x28\x50\xa0\x50\x00\xa0\x50\x50\xa0\x50\xa0\xf0\x78\x00\xf0\x78\x78"
    "\xf0\x78\xf0\x00\x00\x00\x00\x00\x00\x00\x00\x00\x42\x4b\x36\x34\x00\x00\x00\x10\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x44\x42\x4f\x44\x57\x07\x03\xdf\x81\x54\x07\x03"
    "\xe0\x81\x51\x07\x03\xe1\x81\xa0\x50\x50\xa0\x50\xa0\xf0\x78\x00\xf0\x78\x78\xf0\x78\xf0\x08\x50"
    "\x28\x00\x50\x28\x28\x50\x28\x50\xa0\x50\x00\xa0\x50\x50\xa0\x50\xa0\xf0\x78\x00\xf0\x78\x78\xf0"
    "\x78\xf0\xfe\x00\x00\x00\x05\xa0\x50\x00\xa0\x50\x50\xa0\x50\xa0\xf0\x78\x00\xf0\x78\x78\xf0\x78"
    "\xf0\xfe\x00\x00\x00\x02\x50\x28\x00\x50\x28\x28\x50\x28\x50\x02\xf0\x78\x00\xf0\x78\x78\xf0\x78"
    "\xf0\xfe\x00\x00\x00\x05\x50\x28\x00\x50\x28\x28\x50\x28\x50\xa0\x50\x00\xa0\x50\x50\xa0\x50\xa0"
    "\xfe\x00\x00\x00\x08\x50\x28\x00\x50\x28\x28\x50\x28\x50\xa0\x50\x00\xa0\x50\x50\xa0\x50\xa0\xf0"
    "\x78\x00\xf0\x78\x78\xf0\x78\xf0\x80";
// The data contains zero bytes, so a string made from the bare pointer would end at the first of
// them. Users must pass the length, 172 here and 561 for the array above.
const char kDeclaredHugeLocationAfterGlobals[] =
    "\x46\x4f\x52\x4d\x00\x00\x00\xa4\x44\x45\x45\x50\x44\x47\x42\x4c\x00\x00\x00\x08\x00\x02\x00\x02"
    "\x00\x05\x10\x10\x4e\x49\x4d\x41\x00\x00\x00\x04\x00\x00\x00\x02\x44\x50\x45\x4c\x00\x00\x00\x14"
    "\x00\x00\x00\x04\x00\x01\x00\x08\x00\x02\x00\x08\x00\x03\x00\x08\x00\x04\x00\x08\x44\x4c\x4f\x43"
    "\x00\x00\x00\x08\x5b\x4a\x52\x56\x20\x54\x6f\x6f\x90\xa2\x44\x43\x00\x00\x00\x20\x00\x00\x00\xff"
    "\xff\xff\x00\x10\x00\x05\xff\xfb\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x4f\x00\x00\x00\x42\x44\x00\x44\x00\x00\x00\x10\x31\x22\x01\x45\x31\x22\x01\x45\x31\x22\x01\x45"
    "\x31\x22\x01\x45\x44\x42\x4f\x44\x00\x00\x00\x10\x03\x41\x01\x00\x00\x40\x20\x04\x03\x41\x20\x04"
    "\x03\x41\x20\x04";

// A check of the result alone is not enough, since a reader that first makes the huge frame would
// also end in a refusal. Time and peak memory are therefore measured around the call.
TEST_F(CustomBrushFiles, ASizeTheFileCannotFillIsRefusedBeforeAFrameIsMade) {
    const std::pair<const char*, std::string> cases[] = {
        {"huge_location.dip", std::string(kDeclaredHugeLocation, 561)},
        {"huge_after_globals.dip", std::string(kDeclaredHugeLocationAfterGlobals, 172)},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        WriteTestFile(mFolder / name, bytes);
        gBrushFileWarnings.clear();
        rusage before{};
        // ru_maxrss is the highest resident size the process has had so far and does not fall
        // again, so the difference is the growth above the earlier peak.
        getrusage(RUSAGE_SELF, &before);
        const auto start = std::chrono::steady_clock::now();
        cCustomBrushImage* brush = ReadCustomBrushPicture(Path(name));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        // 512 * 1024 kilobytes are 512 MB, well below the 2 GB frame and well above what files of
        // a few hundred bytes need.
        EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 512 * 1024) << "kilobytes at the peak";
        EXPECT_EQ(brush, nullptr);
        EXPECT_TRUE(WarnedAbout(name));
        if (brush != nullptr)
            cCustomBrushImage::Release(brush);
    }
}

TEST_F(CustomBrushFiles, WritersThatCannotWriteSaySoAndLeaveNoFile) {
    cCustomBrushImage* brush = StillBrush(4, 4, 1.0);
    // The folder in this path does not exist, so the still image cannot be saved.
    EXPECT_FALSE(WriteCustomBrushPicture(brush, Path("no folder/brush.dip")));
    EXPECT_TRUE(WarnedAbout("no folder/brush.dip"));
    gBrushFileWarnings.clear();
    // A null brush is turned down before any writer is opened, which is why no file may appear,
    // yet the warning still names the path.
    EXPECT_FALSE(WriteCustomBrushPicture(nullptr, Path("none.dip")));
    EXPECT_TRUE(WarnedAbout("none.dip"));
    EXPECT_FALSE(std::filesystem::exists(mFolder / "none.dip"));

    cTool tool{};
    InitToolBase(&tool);
    // Set after InitToolBase, so that the initialisation cannot overwrite the slot.
    tool.SavePreset = SavePresetKeys;
    gBrushFileWarnings.clear();
    // A folder standing where the settings file should go.
    std::filesystem::create_directories(mFolder / "taken.ini");
    // Whether the failure shows when the file is opened or when it is saved, the outcome must be
    // the same: false and one warning.
    EXPECT_FALSE(WriteCustomBrushPresetSettings(&tool, Path("taken.ini"), u"taken.dip"));
    EXPECT_TRUE(WarnedAbout("taken.ini"));
    cCustomBrushImage::Release(brush);
}

TEST_F(CustomBrushFiles, PresetSettingsNameTheKindAndThePictureBesideTheToolsKeys) {
    cTool tool{};
    InitToolBase(&tool);
    tool.SavePreset = SavePresetKeys;
    ASSERT_TRUE(WriteCustomBrushPresetSettings(&tool, Path("brush.ini"), u"brush.dip"));
    const std::string text = ReadTestFile(mFolder / "brush.ini");
    EXPECT_NE(text.find("[CRV Tool]"), std::string::npos) << text;
    // The keys are looked for in lower case, as they stand in the saved file, although the
    // constants spell them "ToolType" and "ImageFileName". The section name keeps its capitals.
    EXPECT_NE(text.find("tooltype=5"), std::string::npos) << text;
    EXPECT_NE(text.find("imagefilename=brush.dip"), std::string::npos) << text;
    EXPECT_NE(text.find("opacity=42.000000"), std::string::npos) << text;
    EXPECT_TRUE(gBrushFileWarnings.empty());
}

TEST_F(CustomBrushFiles, APresetsPictureNameMustBeOnePlainFileName) {
    std::filesystem::create_directories(mFolder / "root");
    // The configuration manager is given an install folder with a default configuration in it, and
    // a separate root folder, both inside the temporary folder.
    WriteTestFile(mFolder / "install/Default Config/config.ini", "[Main]\n");
    cConfigManager::Get()->Initialise(Path("install"), MultiByteToWString((mFolder / "root").c_str(), 1));
    cFilePath path;
    // Fatal, since the checks below use the path this call fills in.
    ASSERT_TRUE(CustomBrushPresetPicturePath(u"brush.dip", &path));
    EXPECT_EQ(path.GetFileName(), cWString(u"brush.dip"));
    EXPECT_EQ(path.GetParent(), CustomBrushPresetFolder());
    // The names cover a step upwards, a subfolder, an empty name and the parent folder itself.
    // Each must bring its own single warning, hence the clear at the start of the loop.
    for (const char16_t* name : {u"../secret.dip", u"sub/brush.dip", u"", u".."}) {
        gBrushFileWarnings.clear();
        EXPECT_FALSE(CustomBrushPresetPicturePath(name, &path)) << cNarrowText(cWString(name)).View();
        EXPECT_EQ(gBrushFileWarnings.size(), 1u);
    }
    // A fresh base name in the presets folder, a new one each time.
    const cFilePath first = NewCustomBrushPresetBase();
    EXPECT_EQ(first.GetParent(), CustomBrushPresetFolder());
    // The text form of a GUID has 32 hex digits and 4 hyphens, 36 characters in all, so this also
    // shows that no extension or braces were added.
    EXPECT_EQ(first.GetFileName().Length(), 36);
    EXPECT_NE(first, NewCustomBrushPresetBase());
}

} // namespace
