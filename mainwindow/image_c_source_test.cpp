#include "mainwindow/image_c_source.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "document/custom_brush.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "gui/internal/key_input_test_support.h"
#include "gui/internal/screen_test_support.h"
#include "gui/messages.h"
#include "gui/modal_loop.h"
#include "image/codec_helpers.h"
#include "image/rgba_block.h"
#include "image/rle_block.h"
#include "mainwindow/diagnostics_menu.h"
#include "platform/testing/run_program.h"
#include "platform/testing/temp_folder.h"
#include "shell/input_queue.h"

namespace {

// A premultiplied pixel from straight colour bytes.
cRGBAPixel Premultiplied(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
    auto times = [alpha](uint8_t c) { return uint8_t(c * alpha / 255); };
    return cRGBAPixel{times(blue), times(green), times(red), alpha};
}

// 13 x 7 pixels: runs of one colour for the packers, six colours (even channel values, so that no two share a cell
// of the colour reduction), alphas from clear through half to opaque.
cRGBABlock* CSourceTestImage() {
    auto* image = new cRGBABlock(13, 7);
    const cRGBAPixel colours[] = {Premultiplied(200, 40, 10, 255), Premultiplied(0, 0, 0, 0),
                                  Premultiplied(20, 180, 60, 128), Premultiplied(250, 250, 250, 255),
                                  Premultiplied(100, 0, 220, 64),  Premultiplied(16, 32, 48, 255)};
    for (int32_t y = 0; y < image->Height(); ++y)
        for (int32_t x = 0; x < image->Width(); ++x)
            image->At(x, y) = colours[(x < 5 ? 0 : (x + y) % 6)];
    return image;
}

// The straight colour of a premultiplied pixel, as the palette modes keep it.
cRGBAPixel Straight(cRGBAPixel p) {
    if (p.a == 0 || p.a == 255)
        return cRGBAPixel{p.b, p.g, p.r, 255};
    auto back = [a = p.a](uint8_t c) { return uint8_t(c * 255 / a); };
    return cRGBAPixel{back(p.b), back(p.g), back(p.r), 255};
}

// The numbers a compiled harness printed, one a line.
std::vector<int64_t> Numbers(const std::string& output) {
    std::vector<int64_t> numbers;
    std::istringstream lines(output);
    for (int64_t n = 0; lines >> n;)
        numbers.push_back(n);
    return numbers;
}

// How a harness takes the export in: inside an array initialiser (the value modes) or at file scope, and what it
// prints after the size: every value of the arrays it names.
struct cHarness {
    const char* head;
    const char* body;
};

const char* const kPrintArray = "static void print(const unsigned char* bytes, long count) {\n"
                                "    printf(\"%ld\\n\", count);\n"
                                "    for (long i = 0; i < count; ++i) printf(\"%d\\n\", bytes[i]);\n"
                                "}\n";

class ImageCSource : public ::testing::Test {
protected:
    // Compiles the export with the harness and runs it: the numbers it printed (the width and height first).
    std::vector<int64_t> CompileAndRun(const std::string& text, const cHarness& harness) {
        EXPECT_TRUE(WriteTestFile(mFolder.Path() + "/image.h", text));
        const std::string source =
            std::string("#include <stdio.h>\n") + kPrintArray + harness.head +
            "\nint main(void) {\n    printf(\"%d\\n%d\\n\", IMAGEDATAWIDTH, IMAGEDATAHEIGHT);\n" + harness.body +
            "    return 0;\n}\n";
        EXPECT_TRUE(WriteTestFile(mFolder.Path() + "/main.c", source));
        const std::string program = mFolder.Path() + "/main";
        std::string compiler;
        EXPECT_EQ(RunProgram({"cc", "-std=c99", "-Wall", "-Werror", "-I", mFolder.Path(), "-o", program,
                              mFolder.Path() + "/main.c"},
                             &compiler),
                  0)
            << text;
        std::string output;
        EXPECT_EQ(RunProgram({program}, &output), 0);
        return Numbers(output);
    }

    cTempFolder mFolder;
};

// The layout of the text, where it matters to a reader: the defines, the comment, a line break before every tenth
// value (the last value, written on its own, never starts a line), the last alpha of mode 512 in hexadecimal, all 256
// palette entries however few colours.
TEST_F(ImageCSource, TheTextIsLaidOutAsGiven) {
    cRGBABlock one(1, 1);
    one.At(0, 0) = cRGBAPixel{1, 2, 3, 0x80};
    EXPECT_EQ(ImageAsCSource(one, 8, false), "#define IMAGEDATAWIDTH  1\n#define IMAGEDATAHEIGHT 1\n/* 1,1\n */\n0x80");
    EXPECT_EQ(ImageAsCSource(one, 32, false),
              "#define IMAGEDATAWIDTH  1\n#define IMAGEDATAHEIGHT 1\n/* 1,1\n */\ncRGBAPixel(0x03,0x02,0x01,0x80)");

    cRGBABlock row(11, 1);
    for (int32_t x = 0; x < 11; ++x)
        row.At(x, 0) = cRGBAPixel{0, 0, 0, uint8_t(x)};
    EXPECT_EQ(ImageAsCSource(row, 8, false), "#define IMAGEDATAWIDTH  11\n#define IMAGEDATAHEIGHT 1\n/* 11,1\n */\n"
                                             "\n      0x00,0x01,0x02,0x03,0x04,0x05,0x06,0x07,0x08,0x09,0x0a");
    row.At(10, 0).a = 200;
    const std::string withAlpha = ImageAsCSource(row, 512, false);
    EXPECT_EQ(
        withAlpha.substr(0, withAlpha.find("static unsigned char palette")),
        "#define IMAGEDATAWIDTH  11\n#define IMAGEDATAHEIGHT 1\n/* 11,1 */\nstatic unsigned char alpha[11*1]={\n\t"
        "\n        0,  1,  2,  3,  4,  5,  6,  7,  8,  9,0xc8};\n\n");
    const std::string palette = withAlpha.substr(withAlpha.find("static unsigned char palette[256*3]={\n\t"));
    int32_t entries = 0;
    for (size_t at = palette.find(", "); at < palette.find("};"); at = palette.find(", ", at + 2))
        ++entries;
    EXPECT_EQ(entries, 256 * 3 - 1) << palette;
    EXPECT_NE(palette.find("};\nstatic unsigned char table[11 * 1]={\n\t"), std::string::npos);

    EXPECT_EQ(ImageAsCSource(one, 16, false), "") << "an unknown mode";
    EXPECT_EQ(ImageAsCSource(cRGBABlock(0, 0), 8, false), "") << "an image without pixels";
}

// Each mode compiles with the system's C compiler, and what it holds gives the image's pixels back: the alpha, the
// colours, the packed pixels through the run-length decoder, the palette colours through the table (unpacked with
// PackBits when packed).
TEST_F(ImageCSource, EveryModeCompilesAndHoldsThePixels) {
    const std::unique_ptr<cRGBABlock> image(CSourceTestImage());
    const int32_t count = image->Width() * image->Height();
    const cRGBAPixel* pixels = image->Pixels();
    auto expectSize = [&](const std::vector<int64_t>& numbers) {
        ASSERT_GE(numbers.size(), 3u);
        EXPECT_EQ(numbers[0], image->Width());
        EXPECT_EQ(numbers[1], image->Height());
    };
    // The palette (256 entries) and the table (count indices) that follow `at` in the numbers: each pixel's entry
    // is its straight colour, to the step of the colour reduction's cells.
    auto expectPalette = [&](const std::vector<int64_t>& numbers, size_t at, bool packed) {
        ASSERT_GE(numbers.size(), at + 1 + 768 + 1);
        ASSERT_EQ(numbers[at], 768);
        const int64_t* palette = numbers.data() + at + 1;
        const size_t tableAt = at + 1 + 768;
        const int64_t tableSize = numbers[tableAt];
        ASSERT_EQ(numbers.size(), tableAt + 1 + size_t(tableSize) + (packed ? 1 : 0));
        std::vector<uint8_t> table(numbers.begin() + int64_t(tableAt) + 1,
                                   numbers.begin() + int64_t(tableAt) + 1 + tableSize);
        if (packed) {
            EXPECT_EQ(numbers.back(), tableSize) << "RLESIZE";
            std::vector<uint8_t> indices(static_cast<size_t>(count));
            ASSERT_EQ(PackBitsDecode(table.data(), int32_t(table.size()), indices.data(), count), 1);
            table = indices;
        }
        ASSERT_EQ(table.size(), size_t(count));
        for (int32_t i = 0; i < count; ++i) {
            const cRGBAPixel want = Straight(pixels[i]);
            const int64_t* entry = palette + 3 * table[size_t(i)];
            EXPECT_NEAR(entry[0], want.r, 1) << "pixel " << i;
            EXPECT_NEAR(entry[1], want.g, 1) << "pixel " << i;
            EXPECT_NEAR(entry[2], want.b, 1) << "pixel " << i;
        }
    };

    {
        SCOPED_TRACE("mode 8");
        const auto numbers = CompileAndRun(ImageAsCSource(*image, 8, false),
                                           {"static const unsigned char data[] = {\n#include \"image.h\"\n};",
                                            "    print(data, (long)sizeof data);\n"});
        expectSize(numbers);
        ASSERT_EQ(numbers.size(), 3u + size_t(count));
        for (int32_t i = 0; i < count; ++i)
            EXPECT_EQ(numbers[3 + size_t(i)], pixels[i].a) << i;
    }
    {
        SCOPED_TRACE("mode 32");
        const auto numbers = CompileAndRun(ImageAsCSource(*image, 32, false),
                                           {"#define cRGBAPixel(r, g, b, a) {r, g, b, a}\n"
                                            "static const unsigned char data[][4] = {\n#include \"image.h\"\n};",
                                            "    print(&data[0][0], (long)sizeof data);\n"});
        expectSize(numbers);
        ASSERT_EQ(numbers.size(), 3u + 4u * size_t(count));
        for (int32_t i = 0; i < count; ++i) {
            const int64_t* p = numbers.data() + 3 + 4 * i;
            EXPECT_EQ((std::vector<int64_t>{p[0], p[1], p[2], p[3]}),
                      (std::vector<int64_t>{pixels[i].r, pixels[i].g, pixels[i].b, pixels[i].a}))
                << i;
        }
    }
    {
        SCOPED_TRACE("mode 32 packed");
        const auto numbers =
            CompileAndRun(ImageAsCSource(*image, 32, true),
                          {"#include \"image.h\"",
                           "    printf(\"%d\\n%d\\n%d\\n%d\\n%d\\n\", PBRED, PBGREEN, PBBLUE, PBALPHA, RLESIZE);\n"
                           "    print(RLEBlock32, (long)sizeof RLEBlock32);\n"});
        expectSize(numbers);
        ASSERT_GE(numbers.size(), 8u);
        EXPECT_EQ((std::vector<int64_t>(numbers.begin() + 2, numbers.begin() + 6)), (std::vector<int64_t>{2, 1, 0, 3}));
        EXPECT_EQ(numbers[6], numbers[7]) << "RLESIZE is the array's size";
        ASSERT_EQ(numbers.size(), 8u + size_t(numbers[7]));
        const std::vector<uint8_t> packed(numbers.begin() + 8, numbers.end());
        std::vector<cRGBAPixel> decoded(static_cast<size_t>(count));
        EXPECT_EQ(DecodeRLEBlock32(packed.data(), packed.data() + packed.size(), decoded.data(), count),
                  packed.data() + packed.size());
        for (int32_t i = 0; i < count; ++i)
            EXPECT_EQ(decoded[size_t(i)], pixels[i]) << i;
        EXPECT_LT(packed.size(), 4u * size_t(count)) << "the runs were packed";
    }
    for (const bool packed : {false, true}) {
        SCOPED_TRACE(packed ? "mode 256 packed" : "mode 256");
        const auto numbers =
            CompileAndRun(ImageAsCSource(*image, 256, packed),
                          {"#include \"image.h\"", packed ? "    print(palette, (long)sizeof palette);\n"
                                                            "    print(table, (long)sizeof table);\n"
                                                            "    printf(\"%d\\n\", RLESIZE);\n"
                                                          : "    print(palette, (long)sizeof palette);\n"
                                                            "    print(table, (long)sizeof table);\n"});
        expectSize(numbers);
        expectPalette(numbers, 2, packed);
    }
    {
        SCOPED_TRACE("mode 512");
        const auto numbers = CompileAndRun(ImageAsCSource(*image, 512, false),
                                           {"#include \"image.h\"", "    print(alpha, (long)sizeof alpha);\n"
                                                                    "    print(palette, (long)sizeof palette);\n"
                                                                    "    print(table, (long)sizeof table);\n"});
        expectSize(numbers);
        ASSERT_GT(numbers.size(), 3u + size_t(count));
        ASSERT_EQ(numbers[2], count);
        for (int32_t i = 0; i < count; ++i)
            EXPECT_EQ(numbers[3 + size_t(i)], pixels[i].a) << i;
        expectPalette(numbers, 3 + size_t(count), false);
    }
}

// The diagnostics function "3" on the program's message windows and file chooser: the answers choose the mode and
// the packing, and the file holds that export of the custom brush's image; declining writes nothing, and without a
// custom brush it only says so.
class CustomBrushCSourceExport : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        ResetInputQueue();
        mDisplay->UseManualClock(100000);
        InstallMessageWindowHooks();
        SetSelectCustomBrushToolHook([] { return true; });
    }
    void TearDown() override {
        ReleaseCustomBrush();
        SetSelectCustomBrushToolHook(nullptr);
        nBase::nUserInteraction::SetWarningHook(nullptr);
        nBase::nUserInteraction::SetErrorHook(nullptr);
        nBase::nUserInteraction::SetYesNoHook(nullptr);
        nBase::nUserInteraction::SetChoiceHook(nullptr);
        nBase::nUserInteraction::SetTextHook(nullptr);
        ResetDiagnostics();
        ResetInputQueue();
        cRequesterScreenTest::TearDown();
    }
    // A question answered: Enter for its first answer, Escape for the other.
    void Answer(bool first) {
        if (first)
            QueueKey(*mDisplay, nPlatform::kKeyReturn, "\r");
        else
            QueueKey(*mDisplay, nPlatform::kKeyEscape, "\x1b");
    }

    cTempFolder mFolder;
};

TEST_F(CustomBrushCSourceExport, TheAnswersChooseTheModeAndTheFileHoldsTheExport) {
    const std::unique_ptr<cRGBABlock> image(CSourceTestImage());
    ASSERT_TRUE(SetCustomBrushFromImage(cRGBABlock::Clone(image.get())));
    struct {
        const char* name;
        std::vector<bool> answers;
        int32_t mode;
        bool packing;
    } cases[] = {
        {"32, packed", {true, true, false, true}, 32, true},
        {"32", {true, true, false, false}, 32, false},
        {"black and white", {true, true, true, false}, 8, false},
        {"alpha and colour", {true, true, true, true, true}, 512, false},
        {"palette, packed", {true, true, true, true, false, true}, 256, true},
        {"declined", {true, false}, 0, false},
    };
    int32_t n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = mFolder.Path() + "/brush" + std::to_string(++n) + ".h";
        for (const bool answer : c.answers)
            Answer(answer);
        if (c.mode != 0) {
            QueueFieldText(*mDisplay, path);
            QueueKey(*mDisplay, nPlatform::kKeyReturn, "\r");
        }
        RunMagicNumber(cWString(u"3"));
        EXPECT_EQ(FindModalRequester(), nullptr);
        if (c.mode != 0)
            EXPECT_EQ(ReadTestFile(path), ImageAsCSource(*image, c.mode, c.packing));
        else
            EXPECT_FALSE(std::filesystem::exists(path));
        ResetInputQueue();
    }

    // Without a custom brush the function says so and asks nothing more.
    ReleaseCustomBrush();
    std::vector<std::string> warnings;
    static std::vector<std::string>* sWarnings = nullptr;
    sWarnings = &warnings;
    nBase::nUserInteraction::SetWarningHook(
        [](const cWString& message, const cWString&) { sWarnings->push_back(Narrow(message)); });
    Answer(true);
    Answer(true);
    RunMagicNumber(cWString(u"3"));
    EXPECT_EQ(warnings, std::vector<std::string>{"Unlucky !"});
    EXPECT_EQ(FindModalRequester(), nullptr);
}

} // namespace
