/*
 * Checks the brush commands by running them as script text and comparing the answer, the brush
 * left behind and the warnings shown. The fixture writes its own small picture files into a
 * temporary folder, so the expected sizes and frame counts follow from its set-up. The brush, the
 * save format, the image info cache and the user hooks are shared by the whole program, so tests
 * reset what they depend on before each step. The option parser is tested directly, without a
 * document.
 */
#include "script/brush_file_commands.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/custom_brush.h"
#include "document/image_list.h"
#include "document/internal/project_test_support.h"
#include "document/multi_project.h"
#include "formats/brush_files.h"
#include "formats/image_files.h"
#include "formats/probe/image_file_cache.h"
#include "formats/probe/image_format_registry.h"
#include "foundation/file_path.h"
#include "image/rgba_block.h"
#include "platform/testing/temp_folder.h"
#include "script/command_dispatcher.h"

namespace {

// Global because the warning hook is a lambda without captures. It grows with each warning, so it
// has to be cleared before the step whose warnings are checked.
std::vector<std::string> gBrushFileWarnings;

// Red grows with the column and green with the row, so pixels of these small pictures differ and a
// shifted or swapped one shows. With seed 30 the pixel at (2, 1) is 62, 46, 30, 255.
void Paint(cRGBABlock& image, uint8_t seed) {
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x)
            image.At(x, y) = cRGBAPixel{uint8_t(seed + x * 16), uint8_t(seed + y * 16), seed, 255};
}

// Widens char by char without decoding, so it suits plain ASCII text and paths.
std::u16string WideChars(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

// Goes through the dispatcher and not straight to the command function, so the command's name and
// the square brackets of list mode are tested too.
std::u16string RunCommand(const std::u16string& text) {
    return std::u16string(RunCommandToString(cWString(text.c_str())).View());
}

// A current document of 8 x 6, PNG as the save format, warnings recorded, and the brush files of the tests: a PNG of
// 5 x 4, a DEEP animation of three frames of 4 x 4, a cut PNG and a text file.
class BrushFileCommands : public cProjectTest {
protected:
    void SetUp() override {
        cProjectTest::SetUp();
        gBrushFileWarnings.clear();
        nBase::nUserInteraction::SetWarningHook(
            [](const cWString& message, const cWString&) { gBrushFileWarnings.emplace_back(cNarrowText(message).View()); });
        // The hook returns a reference, so the texts are static and outlive the call. Fixed texts
        // let the tests compare warnings word for word.
        nBase::nUserInteraction::SetLocalizedTextHook([](uint32_t id) -> const cWString& {
            static const cWString noBrush(u"no brush");
            static const cWString nothing(u"nothing to save");
            static const cWString none;
            return id == 2370 ? noBrush : id == 2371 ? nothing : none;
        });
        // File information remembered from an earlier test must not be used for the files written
        // below.
        ClearImageFileInfoCache();
        // Read before the format is changed, so TearDown can put the old one back.
        mSaveFormat = GetSaveFormat();
        SetSaveFormat(kImageFormatPng);
        mDocument = NewDocument(8, 6);
        mDocument->Activate();
        ASSERT_NE(GetCurrentProject(), nullptr);

        cRGBABlock picture(5, 4);
        Paint(picture, 30);
        cFilePath png(WideChars(File("brush.png")).c_str());
        // Needs the PNG format set above, since the picture is written in the current save format.
        ASSERT_EQ(SaveImageInCurrentFormat(png, picture), 0);
        std::unique_ptr<cImageList> frames(new cImageList("frames", 4, 4, 1.0));
        cRGBABlock frame(4, 4);
        for (int32_t n = 0; n < 3; ++n) {
            // Seeds 0, 50 and 100 make the three frames differ.
            Paint(frame, uint8_t(50 * n));
            frames->InsertImage(&frame, n - 1);
        }
        ASSERT_EQ(SaveImageListAsDeep(frames.get(), cFilePath(WideChars(File("anim.dip")).c_str()), &frame), 0);
        const std::string bytes = ReadAll(File("brush.png"));
        // The start of the PNG stays intact and the last 30 bytes go, so the file begins like a
        // picture but cannot be read to its end. The file must be longer than 30 bytes: for a
        // shorter one the unsigned subtraction would wrap and the copy would be whole.
        ASSERT_TRUE(WriteTestFile(File("cut.png"), bytes.substr(0, bytes.size() - 30)));
        ASSERT_TRUE(WriteTestFile(File("notes.txt"), "not a picture"));
    }
    void TearDown() override {
        // The brush does not belong to the fixture's document and would stay for the next test.
        ReleaseCustomBrush();
        SetSaveFormat(mSaveFormat);
        ClearImageFileInfoCache();
        cProjectTest::TearDown();
    }
    std::string File(const std::string& name) const { return mFolder.Path() + "/" + name; }
    // Reads in binary mode, so the bytes are copied unchanged; the result is empty when the file
    // cannot be opened.
    static std::string ReadAll(const std::string& path) {
        std::string bytes;
        if (FILE* file = std::fopen(path.c_str(), "rb")) {
            char buffer[4096];
            size_t got = 0;
            while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
                bytes.append(buffer, got);
            std::fclose(file);
        }
        return bytes;
    }

    cTempFolder mFolder;
    cStoryboard* mDocument = nullptr;
    // The save format from before the test.
    int32_t mSaveFormat = 0;
};

// Each command's answers, plain and in list mode.
TEST_F(BrushFileCommands, AnswersOfTheLoadCommands) {
    struct cCase {
        std::u16string command;
        std::u16string answer;
        int32_t images; // the brush's image count afterwards; 0: no brush
    };
    // The animation has frames 0 to 2. "1 preload" starts at frame 1 and leaves two images; "PRE 1
    // 1 7" takes one image from frame 1 and ignores the 7; in "tim 0 -2" the -2 is no number, so
    // the count stays 0, which means all frames, and the answer is 3.
    const std::vector<cCase> cases = {
        {u"cv_loadbrush", u"ERROR -1", 0},
        {u"[cv_loadbrush]", u"[ERROR -1]", 0},
        // An empty quoted name asks for the file; nothing answers here.
        {u"cv_loadbrush \"\"", u"ERROR -1", 0},
        {u"cv_loadbrush " + WideChars(File("missing.png")), u"ERROR -1", 0},
        {u"cv_loadbrush " + WideChars(File("cut.png")), u"ERROR -1", 0},
        {u"cv_loadbrush " + WideChars(File("notes.txt")), u"ERROR -1", 0},
        {u"cv_loadbrush \"" + WideChars(File("brush.png")) + u"\" ignored", u"", 1},
        {u"[cv_loadbrush " + WideChars(File("brush.png")) + u"]", u"[]", 1},
        {u"cv_loadbrushanim", u"ERROR -1", 0},
        {u"[cv_loadbrushanim]", u"[ERROR -1]", 0},
        {u"cv_loadbrushanim " + WideChars(File("missing.gif")), u"-1", 0},
        {u"[cv_loadbrushanim " + WideChars(File("cut.png")) + u"]", u"[-1]", 0},
        {u"cv_loadbrushanim " + WideChars(File("anim.dip")), u"3", 3},
        {u"[cv_loadbrushanim " + WideChars(File("anim.dip")) + u" 1 preload]", u"[2]", 2},
        {u"cv_loadbrushanim " + WideChars(File("anim.dip")) + u" PRE 1 1 7", u"1", 1},
        {u"cv_loadbrushanim " + WideChars(File("anim.dip")) + u" tim 0 -2", u"3", 3},
        {u"cv_loadbrushanim " + WideChars(File("brush.png")), u"1", 1},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(std::string(c.command.begin(), c.command.end()));
        // Without this a failed load would leave the brush of the row before, and the check for no
        // brush would mean nothing.
        ReleaseCustomBrush();
        EXPECT_EQ(RunCommand(c.command), c.answer);
        if (c.images == 0) {
            EXPECT_EQ(FindCustomBrushImage(), nullptr);
        } else {
            // An assertion that stops the test, so the count is asked only when a brush exists.
            ASSERT_NE(FindCustomBrushImage(), nullptr);
            EXPECT_EQ(GetCustomBrushImageCount(), c.images);
        }
    }
}

TEST_F(BrushFileCommands, AnswersOfTheSaveCommands) {
    struct cCase {
        bool brush;       // a still brush of 5 x 4 exists
        bool animation;   // an animated one of three frames exists
        const char* mode; // the save mode
        std::u16string command;
        std::u16string answer;
        const char* warning; // the warning shown, or null
    };
    const std::u16string base = WideChars(File("saved"));
    // A foreign extension such as .img gives way to the format's own. In DEEP mode a given .dip is
    // kept, while a name without an extension gets .deep.
    const std::vector<cCase> cases = {
        {true, false, "png", u"cv_savebrush", u"ERROR -1", nullptr},
        {true, false, "png", u"[cv_savebrush \"\"]", u"[ERROR -1]", nullptr},
        {true, false, "png", u"cv_savebrush " + base + u".img", base + u".png", nullptr},
        {true, false, "png", u"[cv_savebrush " + base + u"2.png more]", u"[" + base + u"2.png]", nullptr},
        {true, false, "deep", u"cv_savebrush " + base + u".dip", base + u".dip", nullptr},
        // The saver fails (1); the writer says why.
        {true, false, "png", u"cv_savebrush " + WideChars(File("no/such/x.png")), u"ERROR 1", "\nNo such file or directory"},
        // Without a brush the command warns and still answers the name.
        {false, false, "png", u"cv_savebrush " + base + u"3", base + u"3.png", "no brush"},
        {false, false, "png", u"[cv_savebrush " + base + u"3]", u"[" + base + u"3.png]", "no brush"},
        {false, false, "deep", u"cv_savebrushanim " + base + u"4", u"-1", "nothing to save"},
        // An animation in a still format is written as numbered pictures; the answer is the name they come from.
        {true, true, "png", u"cv_savebrushanim " + base + u"anim", base + u"anim.png", nullptr},
        {true, true, "deep", u"cv_savebrushanim " + base + u"6", base + u"6.deep", nullptr},
        {true, true, "deep", u"[cv_savebrushanim " + base + u"7.dip]", u"[" + base + u"7.dip]", nullptr},
        {true, false, "png", u"cv_savebrushanim " + base + u"8.png", base + u"8.png", nullptr},
        // An empty name asks for one; nothing answers here.
        {true, true, "deep", u"cv_savebrushanim", u"-1", nullptr},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(std::string(c.command.begin(), c.command.end()));
        ReleaseCustomBrush();
        // The animation flag wins, so a row with both flags set holds the three frames and not the
        // still picture. With neither flag there is no brush at all.
        if (c.animation) {
            ASSERT_EQ(RunCommand(u"cv_loadbrushanim " + WideChars(File("anim.dip"))), u"3");
        } else if (c.brush) {
            ASSERT_EQ(RunCommand(u"cv_loadbrush " + WideChars(File("brush.png"))), u"");
        }
        // Set for each row, because the mode stays in force until it is changed again.
        ExchangeSaveModeText(MultiByteToWString(c.mode, 1));
        // Cleared after the brush is loaded, so just the warnings of the command under test are
        // counted.
        gBrushFileWarnings.clear();
        EXPECT_EQ(RunCommand(c.command), c.answer);
        // Compares the whole list, so an extra warning fails the row as surely as a missing one.
        EXPECT_EQ(gBrushFileWarnings, c.warning != nullptr ? std::vector<std::string>{c.warning} : std::vector<std::string>{});
    }
}

// A brush written by cv_savebrush and read back by cv_loadbrush is the same brush.
TEST_F(BrushFileCommands, ASavedBrushLoadsBackTheSame) {
    for (const char* mode : {"png", "deep", "bmp b32"}) {
        SCOPED_TRACE(mode);
        ExchangeSaveModeText(MultiByteToWString(mode, 1));
        ASSERT_EQ(RunCommand(u"cv_loadbrush " + WideChars(File("brush.png"))), u"");
        // The name has no extension, so the answer must supply it. That answer is the path loaded
        // below, which also shows that it names the file really written.
        const std::u16string written = RunCommand(u"cv_savebrush " + WideChars(File("round")));
        // Brush and cached file information both go, so the pixels compared below can come from
        // nothing but the new file.
        ReleaseCustomBrush();
        ClearImageFileInfoCache();
        ASSERT_EQ(RunCommand(u"cv_loadbrush " + written), u"");
        // The same size and seed as brush.png in SetUp.
        cRGBABlock expected(5, 4);
        Paint(expected, 30);
        const cRGBABlock* brush = GetCustomBrushFrame(FindCustomBrushImage(), -1);
        ASSERT_NE(brush, nullptr);
        ASSERT_EQ(brush->Width(), 5);
        ASSERT_EQ(brush->Height(), 4);
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 5; ++x)
                EXPECT_TRUE(brush->At(x, y) == expected.At(x, y)) << x << "," << y;
    }
}

// cv_savedisplay without a name asks for one: the chosen name gets the save format's extension; a declined question
// or an existing file that may not be overwritten fails the save.
TEST_F(BrushFileCommands, SaveDisplayAsksForANameWhenGivenNone) {
    // Static so that the chooser, a lambda without captures, can reach it. An empty text stands
    // for a declined question.
    static std::string chosen;
    SetImageFileChooser([](bool save, const cWString&, cFilePath& path) {
        if (!save || chosen.empty())
            return false;
        path = cFilePath(MultiByteToWString(chosen.c_str(), 1));
        return true;
    });
    // A static keeps its value if the test is run again in the same process.
    chosen.clear();
    EXPECT_EQ(RunCommand(u"cv_savedisplay"), u"ERROR -1");
    chosen = File("asked");
    EXPECT_EQ(RunCommand(u"[cv_savedisplay]"), u"[" + WideChars(File("asked.png")) + u"]");
    ClearImageFileInfoCache();
    std::unique_ptr<cRGBABlock> saved(LoadImageFile(cFilePath(WideChars(File("asked.png")).c_str())));
    ASSERT_NE(saved, nullptr);
    // 8 is the width of the document, not that of the 5 x 4 brush picture.
    EXPECT_EQ(saved->Width(), 8);
    // The file exists now, and the overwrite question declines by default.
    EXPECT_EQ(RunCommand(u"cv_savedisplay"), u"ERROR -1");
    // The chooser is shared, and left in place it would go on answering for later tests.
    SetImageFileChooser(nullptr);
}

TEST(BrushAnimationOptions, WordsAndNumbersAfterTheFileName) {
    struct cCase {
        const char16_t* text;
        bool time;
        bool preload;
        int32_t first;
        int32_t count;
    };
    // "TIM PREL" has just enough letters for both words, "ti pre" one too few for each. In "10 0
    // 2" the 0 takes the place of the count and the 2 is ignored, whereas the -5 of "10 -5 2" is
    // skipped and leaves that place to the 2. Unknown words such as x, and a quoted word with a
    // blank in it, are passed over without using up a number.
    const cCase cases[] = {
        {u"", false, false, 0, 0},
        {u"  time preload 3 4", true, true, 3, 4},
        {u"TIM PREL", true, true, 0, 0},
        {u"ti pre", false, false, 0, 0},
        {u"timeless preloaded", true, true, 0, 0},
        {u"10 -5 2", false, false, 10, 2},
        {u"10 0 2", false, false, 10, 0},
        {u"5 x 6 7", false, false, 5, 6},
        {u"\"quoted word\" 2 3", false, false, 2, 3},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(std::string(cNarrowText(c.text).View()));
        const cBrushAnimationOptions options = ParseBrushAnimationOptions(cWString(c.text));
        EXPECT_EQ(options.time, c.time);
        EXPECT_EQ(options.preload, c.preload);
        EXPECT_EQ(options.first, c.first);
        EXPECT_EQ(options.count, c.count);
    }
}

} // namespace
