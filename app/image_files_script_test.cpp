// Image files reach the program the ways a user sends them: a Tolvex script handed to the headless first instance
// loads a PNG into the current layer and saves the display as PNG and DEEP; the Open action, the command line and a
// dropped file open a picture as a new document of its size, and an animation, a movie or a numbered sequence with
// all its frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/application_run.h"
#include "app/command_line.h"
#include "app/internal/headless_script_test_support.h"
#include "config/config_manager.h"
#include "document/custom_brush.h"
#include "document/document.h"
#include "document/internal/project_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "formats/image_files.h"
#include "formats/internal/declared_size_test_support.h"
#include "formats/probe/image_file_cache.h"
#include "formats/probe/image_format_registry.h"
#include "foundation/file_path.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "gui/internal/file_browser_test_support.h"
#include "gui/event_routing.h"
#include "gui/internal/screen_test_support.h"
#include "gui/modal_loop.h"
#include "image/rgba_block.h"
#include "mainwindow/action_table.h"
#include "mediastream/media_stream_library.h"
#include "platform/display_headless.h"
#include "platform/instance_link.h"
#include "platform/testing/run_program.h"
#include "script/command_dispatcher.h"
#include "shell/input_queue.h"
#include "shell/main_window.h"
#include "shell/program_entry.h"
#include "tools/framework/tool_registry.h"

namespace {

// Four quadrants of distinct opaque colours.
void PaintQuadrants(cRGBABlock& image) {
    const cRGBAPixel colours[4] = {{0, 0, 255, 255}, {0, 255, 0, 255}, {255, 0, 0, 255}, {0, 255, 255, 255}};
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x)
            image.At(x, y) = colours[(y * 2 / image.Height()) * 2 + x * 2 / image.Width()];
}

uint32_t Bits(const cRGBAPixel& pixel) {
    uint32_t bits = 0;
    std::memcpy(&bits, &pixel, sizeof(bits));
    return bits;
}

// The headless main window with a real configuration and a current document of 320 x 200; the program's opener and
// script commands are installed as the program installs them, and commands of second instances run through the
// script dispatcher.
class ImageFilesProgramTest : public cHeadlessScriptTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cHeadlessScriptTest::SetUp());
        ClearImageFileInfoCache();
        nApplicationRun::InstallDocumentOpening();
        InstallScriptCommands();
        mSaveFormat = GetSaveFormat();
        // The picture the tests open: 100 x 50 quadrants.
        cRGBABlock picture(100, 50);
        PaintQuadrants(picture);
        SetSaveFormat(kImageFormatPng);
        cFilePath path = PathOf(mPicture);
        ASSERT_EQ(SaveImageInCurrentFormat(path, picture), 0);
    }

    void TearDown() override {
        SetSaveFormat(mSaveFormat);
        nBase::nUserInteraction::SetTextHook(nullptr);
        SetMainWindowSeams({});
        ClearImageFileInfoCache();
        cHeadlessScriptTest::TearDown();
    }

    // The current document is a new one of the picture's size whose layer holds the picture.
    void ExpectPictureDocument() {
        ASSERT_NE(GetCurrentStoryboard(), mDocument);
        cMultiProject* clip = GetCurrentProject();
        ASSERT_NE(clip, nullptr);
        ASSERT_EQ(clip->mWidth, 100);
        ASSERT_EQ(clip->mHeight, 50);
        cRGBABlock expected(100, 50);
        PaintQuadrants(expected);
        cRGBABlock layer(100, 50);
        ASSERT_EQ(clip->mCurrentLayer->GetImage(layer, clip->mCurrentFrame), 1);
        for (const auto& [x, y] : {std::pair{0, 0}, {99, 0}, {0, 49}, {99, 49}, {60, 30}})
            EXPECT_EQ(Bits(layer.At(x, y)), Bits(expected.At(x, y))) << x << "," << y;
    }

    const std::string mPicture = mBase + "/quadrants.png";
    int32_t mSaveFormat = 0;
};

TEST_F(ImageFilesProgramTest, AHandedOverScriptLoadsAPictureIntoTheLayerAndSavesTheDisplay) {
    const std::string script = mBase + "/load.tlx";
    // File names go to the commands as Tolvex strings.
    const std::string text = "cv_savemode \"png\"\n"
                             "cv_loadlayer \"" +
                             mPicture +
                             "\"\n"
                             "cv_savedisplay \"" +
                             mBase +
                             "/display.png\"\n"
                             "cv_savemode \"deep\"\n"
                             "cv_savedisplay \"" +
                             mBase + "/display.dip\"\n";
    ASSERT_TRUE(WriteTestFile(script, text));
    EXPECT_EQ(HandOverScript(script), nPlatform::kAnswerData);

    cRGBABlock expected(100, 50);
    PaintQuadrants(expected);
    for (const char* name : {"/display.png", "/display.dip"}) {
        SCOPED_TRACE(name);
        std::unique_ptr<cRGBABlock> saved(LoadImageFile(PathOf(mBase + name)));
        ASSERT_NE(saved, nullptr);
        ASSERT_EQ(saved->Width(), 320);
        ASSERT_EQ(saved->Height(), 200);
        for (const auto& [x, y] : {std::pair{0, 0}, {99, 0}, {0, 49}, {99, 49}, {25, 40}, {75, 12}})
            EXPECT_EQ(Bits(saved->At(x, y)), Bits(expected.At(x, y))) << x << "," << y;
    }
    // The layer holds the picture top left, cleared beyond it.
    cMultiProject* clip = GetCurrentProject();
    cRGBABlock layer(320, 200);
    ASSERT_EQ(clip->mCurrentLayer->GetImage(layer, clip->mCurrentFrame), 1);
    EXPECT_EQ(Bits(layer.At(75, 40)), Bits(expected.At(75, 40)));
    EXPECT_EQ(layer.At(200, 100).a, 0);
}

// The display saved as JPEG and PNG matches the loaded picture at probe points (JPEG within a small tolerance), and a
// brush loaded from a file and saved back reads back as the same picture.
TEST_F(ImageFilesProgramTest, AHandedOverScriptSavesTheDisplayAsJpegAndPngAndABrushBack) {
    const std::string script = mBase + "/brush.tlx";
    const std::string text = "cv_loadimage \"" + mPicture + "\"\n" +
                             "cv_savemode \"jpeg 95\"\n"
                             "cv_savedisplay \"" +
                             mBase + "/display.jpg\"\n" +
                             "cv_savemode \"png\"\n"
                             "cv_savedisplay \"" +
                             mBase + "/display.png\"\n" + "cv_loadbrush \"" + mPicture + "\"\n" + "cv_savebrush \"" +
                             mBase + "/brush.img\"\n";
    ASSERT_TRUE(WriteTestFile(script, text));
    EXPECT_EQ(HandOverScript(script), nPlatform::kAnswerData);

    cRGBABlock expected(100, 50);
    PaintQuadrants(expected);
    struct cCase {
        const char* name;
        int32_t tolerance;
    };
    for (const cCase& c : {cCase{"/display.png", 0}, cCase{"/display.jpg", 6}}) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<cRGBABlock> saved(LoadImageFile(PathOf(mBase + c.name)));
        ASSERT_NE(saved, nullptr);
        ASSERT_EQ(saved->Width(), 320);
        ASSERT_EQ(saved->Height(), 200);
        for (const auto& [x, y] : {std::pair{10, 10}, {90, 10}, {10, 40}, {90, 40}, {25, 37}, {75, 12}}) {
            const cRGBAPixel a = saved->At(x, y);
            const cRGBAPixel b = expected.At(x, y);
            for (const auto& [p, q] : {std::pair{a.r, b.r}, {a.g, b.g}, {a.b, b.b}, {a.a, b.a}})
                EXPECT_LE(std::abs(int32_t(p) - int32_t(q)), c.tolerance) << x << "," << y;
        }
    }
    // The brush file (the save format's extension given) holds the brush: the picture, pixel for pixel.
    ASSERT_NE(FindCustomBrushImage(), nullptr);
    std::unique_ptr<cRGBABlock> brush(LoadImageFile(PathOf(mBase + "/brush.png")));
    ASSERT_NE(brush, nullptr);
    ASSERT_EQ(brush->Width(), 100);
    ASSERT_EQ(brush->Height(), 50);
    const cRGBABlock* held = GetCustomBrushFrame(FindCustomBrushImage(), -1);
    for (int32_t y = 0; y < 50; ++y)
        for (int32_t x = 0; x < 100; ++x)
            ASSERT_EQ(Bits(brush->At(x, y)), Bits(held->At(x, y))) << x << "," << y;
    EXPECT_EQ(Bits(brush->At(99, 49)), Bits(expected.At(99, 49)));
    // Taking the brush asked for the custom brush tool, whose kind makes no tools yet.
    ReleaseCustomBrush();
    FreeToolKindTools();
    DestroyToolKinds();
}

// Save modes whose writers are not built yet are refused when they are set, as every part not built yet is, and the
// save that follows writes in the mode that stayed.
TEST_F(ImageFilesProgramTest, ASaveModeWithoutItsWriterIsRefusedAndTheNextSaveStillWrites) {
    RunCommandToString(cWString(u"cv_savemode png"));
    for (const char16_t* mode : {u"dps"})
        EXPECT_EQ(RunCommandToString(cWString(u"cv_savemode ") + mode), cWString(mode) + u": not available yet");
    EXPECT_EQ(GetSaveFormat(), kImageFormatPng);
    EXPECT_EQ(Narrow(RunCommandToString(cWString(u"cv_saveimage ") + Wide(mBase + "/layer.gif"))),
              mBase + "/layer.png");
    std::unique_ptr<cRGBABlock> saved(LoadImageFile(PathOf(mBase + "/layer.png")));
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->Width(), 320);
}

TEST_F(ImageFilesProgramTest, TheOpenActionOpensTheChosenPictureAsADocument) {
    cFileBrowserAnswer answer(mPicture);
    RunActionList("LoadProject");
    ExpectPictureDocument();
}

TEST_F(ImageFilesProgramTest, ADroppedPictureOpensAsADocument) {
    mDisplay->PushDrop({mPicture}, 150, 150);
    for (int32_t guard = 0; guard < 10 && GetCurrentStoryboard() == mDocument; ++guard) {
        if (cInputEvent* event = PumpMessages(1); event != nullptr) {
            RouteInputEvent(event);
            FreeInputEvent(event);
        }
    }
    ExpectPictureDocument();
}

// Frame i of the files opened below: its colour all over.
uint32_t ImageFilesScriptFrameColour(int32_t frame) {
    return 0xFF000000u | uint32_t(40 + frame * 90) << 16 | uint32_t(200 - frame * 80) << 8 | uint32_t(30 + frame * 60);
}

bool Near(uint32_t a, uint32_t b, int32_t tolerance) {
    for (int32_t shift = 0; shift < 32; shift += 8)
        if (std::abs(int32_t((a >> shift) & 0xFF) - int32_t((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

// Files of several frames, opened the three ways a user names a file: each opens as a new document whose first layer
// holds every frame, one image per frame.
class OpenFramesTest : public ImageFilesProgramTest {
protected:
    static constexpr int32_t kWidth = 32;
    static constexpr int32_t kHeight = 24;
    static constexpr int32_t kFrames = 3;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ImageFilesProgramTest::SetUp());
        // Movies are read through the media stream library built into the runtime tree.
        nMediaStreamTesting::RebindFrom(PathOf(std::string(CORVANA_RUNTIME_DIR) + "/data"));
        ASSERT_TRUE(LoadMediaStreamLibrary());
        std::filesystem::create_directories(mBase + "/frames");
    }
    void TearDown() override {
        CloseDocumentsOpenedSince(mDocumentsBefore);
        nMediaStreamTesting::Reset();
        ImageFilesProgramTest::TearDown();
    }

    // The frames as raw B, G, R, A pictures encoded by the ffmpeg tool with the output arguments.
    bool MakeWithFfmpeg(const std::string& output, const std::vector<std::string>& codec) {
        const std::string raw = mBase + "/frames.raw";
        {
            std::ofstream file(raw, std::ios::binary);
            for (int32_t i = 0; i < kFrames; ++i) {
                const std::vector<uint32_t> pixels(size_t(kWidth) * kHeight, ImageFilesScriptFrameColour(i));
                file.write(reinterpret_cast<const char*>(pixels.data()), std::streamsize(pixels.size() * 4));
            }
        }
        return EncodeRawFrames("ffmpeg", raw, kWidth, kHeight, "10", codec, output);
    }

    // shot_0001.png to shot_0003.png; the name of the middle one, which brings the whole sequence.
    std::string MakeSequence() {
        for (int32_t i = 0; i < kFrames; ++i) {
            cRGBABlock frame(kWidth, kHeight);
            const uint32_t colour = ImageFilesScriptFrameColour(i);
            for (int32_t y = 0; y < kHeight; ++y)
                for (int32_t x = 0; x < kWidth; ++x)
                    std::memcpy(&frame.At(x, y), &colour, sizeof(colour));
            cFilePath path = PathOf(mBase + "/frames/shot_000" + std::to_string(i + 1) + ".png");
            EXPECT_EQ(SaveImageInCurrentFormat(path, frame), 0);
        }
        return mBase + "/frames/shot_0002.png";
    }

    // The document the entry point opened: new, of the frames' size, its layer holding each frame in order.
    void ExpectFramesDocument(const std::string& what, int32_t tolerance) {
        SCOPED_TRACE(what);
        cStoryboard* opened = GetCurrentStoryboard();
        ASSERT_NE(opened, mDocument);
        cMultiProject* clip = GetCurrentProject();
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->mWidth, kWidth);
        EXPECT_EQ(clip->mHeight, kHeight);
        EXPECT_EQ(clip->mCurrentLayer->mFirstFrame, 0);
        EXPECT_EQ(clip->mCurrentLayer->mLastFrame, kFrames - 1);
        EXPECT_EQ(clip->GetLastFrame(), kFrames - 1);
        for (int32_t i = 0; i < kFrames; ++i) {
            cRGBABlock image(kWidth, kHeight);
            ASSERT_EQ(clip->mCurrentLayer->GetImage(image, i), 1);
            for (const auto& [x, y] : {std::pair{0, 0}, {kWidth - 1, kHeight - 1}, {15, 11}})
                EXPECT_TRUE(Near(Bits(image.At(x, y)), ImageFilesScriptFrameColour(i), tolerance))
                    << "frame " << i << " at " << x << "," << y << ": " << std::hex << Bits(image.At(x, y));
        }
        // Back to the first document, so that the next way opens the file anew.
        opened->Close();
        mDocument->Activate();
    }
};

TEST_F(OpenFramesTest, AnAnimationAMovieAndANumberedSequenceOpenWithEveryFrameWhicheverWayTheyAreNamed) {
    const std::string gif = mBase + "/frames/walk.gif";
    // One palette for all frames, so that the few colours come through exactly.
    ASSERT_TRUE(MakeWithFfmpeg(gif, {"-vf", "split[a][b];[a]palettegen[p];[b][p]paletteuse"}));
    const std::string movie = mBase + "/frames/take.avi";
    ASSERT_TRUE(MakeWithFfmpeg(movie, {"-c:v", "ffv1"}));
    const std::string sequence = MakeSequence();
    struct cFile {
        std::string path;
        int32_t tolerance;
    };
    const cFile files[] = {{gif, 2}, {movie, 0}, {sequence, 0}};

    const std::pair<const char*, std::function<void(const std::string&)>> ways[] = {
        {"File > Open",
         [](const std::string& path) {
             cFileBrowserAnswer answer(path);
             RunActionList("LoadProject");
         }},
        {"command line",
         [](const std::string& path) {
             QueueFileToOpen(Wide(path));
             OpenQueuedFiles(false);
         }},
        {"drop",
         [this](const std::string& path) {
             mDisplay->PushDrop({path}, 150, 150);
             for (int32_t guard = 0; guard < 10 && GetCurrentStoryboard() == mDocument; ++guard) {
                 if (cInputEvent* event = PumpMessages(1); event != nullptr) {
                     RouteInputEvent(event);
                     FreeInputEvent(event);
                 }
             }
         }},
    };
    for (const auto& [way, open] : ways)
        for (const cFile& file : files) {
            open(file.path);
            ExpectFramesDocument(std::string(way) + ": " + file.path, file.tolerance);
        }
}

std::vector<std::string> gWarnings;

// Sets the LZW code size of the GIF's image `index` (from 0) to 15, which no decoder accepts: the file's structure
// and frame count stay whole, that image cannot be decoded.
bool DamageGifImage(const std::string& path, int32_t index) {
    std::string bytes = ReadTestFile(path);
    const auto at = [&](size_t i) { return i < bytes.size() ? uint8_t(bytes[i]) : uint8_t(0); };
    const auto skipBlocks = [&](size_t i) {
        while (i < bytes.size() && at(i) != 0)
            i += at(i) + 1u;
        return i + 1;
    };
    size_t i = 13 + ((at(10) & 0x80) != 0 ? 3u * (2u << (at(10) & 7)) : 0u);
    for (int32_t image = 0; i < bytes.size();) {
        if (at(i) == 0x21) {
            i = skipBlocks(i + 2);
        } else if (at(i) == 0x2C) {
            const size_t codeSize = i + 10 + ((at(i + 9) & 0x80) != 0 ? 3u * (2u << (at(i + 9) & 7)) : 0u);
            if (image++ == index) {
                bytes[codeSize] = 15;
                return WriteTestFile(path, bytes);
            }
            i = skipBlocks(codeSize + 1);
        } else {
            break;
        }
    }
    return false;
}

// A frame that cannot be read: an animation keeps the frames before it and leaves out the rest, a sequence keeps the
// damaged file's frame empty in its place; either way the user is told which file and how many frames. Before, the
// list ended there without a word.
TEST_F(OpenFramesTest, AFrameThatCannotBeReadIsToldAndTheFramesReadAreKept) {
    const std::string gif = mBase + "/frames/walk.gif";
    ASSERT_TRUE(MakeWithFfmpeg(gif, {"-vf", "split[a][b];[a]palettegen[p];[b][p]paletteuse"}));
    ASSERT_TRUE(DamageGifImage(gif, 2));
    const std::string sequence = MakeSequence();
    const std::string damaged = mBase + "/frames/shot_0003.png";
    ASSERT_TRUE(WriteTestFile(damaged, "\x89PNG\r\n\x1a\n but no picture"));
    struct cCase {
        std::string path;
        int32_t frames;
        int32_t emptyFrame; // -1: none
        std::string told;
        int32_t tolerance;
    };
    const cCase cases[] = {
        {gif, 2, -1, gif + "\n1 of its 3 frames could not be read and are left out.", 2},
        {sequence, 3, 2, "These files of the sequence cannot be read; their frames stay empty:\n" + damaged, 0},
    };
    nBase::nUserInteraction::SetWarningHook([](const cWString& message, const cWString&) {
        gWarnings.push_back(Narrow(message));
    });
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.path);
        gWarnings.clear();
        QueueFileToOpen(Wide(c.path));
        OpenQueuedFiles(false);
        EXPECT_NE(std::find(gWarnings.begin(), gWarnings.end(), c.told), gWarnings.end())
            << (gWarnings.empty() ? std::string("no warning") : gWarnings.back());
        cStoryboard* opened = GetCurrentStoryboard();
        ASSERT_NE(opened, mDocument);
        cMultiProject* clip = GetCurrentProject();
        EXPECT_EQ(clip->mCurrentLayer->mLastFrame, c.frames - 1);
        for (int32_t i = 0; i < c.frames; ++i) {
            cRGBABlock image(kWidth, kHeight);
            ASSERT_EQ(clip->mCurrentLayer->GetImage(image, i), 1);
            EXPECT_TRUE(Near(Bits(image.At(1, 1)), i == c.emptyFrame ? 0u : ImageFilesScriptFrameColour(i), c.tolerance))
                << "frame " << i << ": " << std::hex << Bits(image.At(1, 1));
        }
        opened->Close();
        mDocument->Activate();
    }
    nBase::nUserInteraction::SetWarningHook(nullptr);
}

// A dropped picture whose header declares more than the readers open is named as too large, with its size (before,
// the drop only beeped).
TEST_F(ImageFilesProgramTest, ADroppedPictureTooLargeToOpenIsNamedWithItsSize) {
    const std::vector<uint8_t> bytes = nDeclaredSizeTest::DeclaredPng(30000, 30000);
    const std::string big = mBase + "/big.png";
    ASSERT_TRUE(WriteTestFile(big, std::string(bytes.begin(), bytes.end())));
    gWarnings.clear();
    nBase::nUserInteraction::SetWarningHook([](const cWString& message, const cWString&) {
        gWarnings.push_back(Narrow(message));
    });
    mDisplay->PushDrop({big}, 150, 150);
    for (int32_t guard = 0; guard < 10 && gWarnings.empty(); ++guard) {
        if (cInputEvent* event = PumpMessages(1); event != nullptr) {
            RouteInputEvent(event);
            FreeInputEvent(event);
        }
    }
    nBase::nUserInteraction::SetWarningHook(nullptr);
    EXPECT_EQ(gWarnings, std::vector<std::string>{big + "\nThe picture is too large to open: 30000 x 30000 pixels."});
    EXPECT_EQ(GetCurrentStoryboard(), mDocument);
}

} // namespace
