/*
 * Runs the brush file functions against real files in a temporary folder: brushes and image lists
 * are written, probed, read back and compared pixel by pixel, while refusals are checked through
 * return values and recorded warnings. The fixture swaps process-wide state (file chooser, frame
 * loader, progress bar factory, save format) and undoes it after each test, because it would
 * otherwise carry over into the next one. The painted patterns depend on a seed, so a frame taken
 * from the wrong place shows up as a pixel difference. A last test without the fixture covers PNG
 * bytes held in memory.
 */
#include "formats/brush_files.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/custom_brush.h"
#include "document/image_list.h"
#include "document/internal/image_store_test_support.h"
#include "formats/codecs/png_file.h"
#include "formats/deep_file.h"
#include "formats/image_files.h"
#include "formats/internal/codec_image_test_support.h"
#include "formats/internal/file_test_support.h"
#include "formats/internal/warning_test_support.h"
#include "formats/probe/image_file_cache.h"
#include "formats/probe/image_format_registry.h"
#include "foundation/file_path.h"
#include "foundation/user_interaction.h"
#include "image/rgba_block.h"
#include "platform/testing/run_program.h"
#include "platform/testing/temp_folder.h"

namespace {

// Packs the pixel as 0xAARRGGBB, so one comparison covers all four channels: opaque red gives
// 0xFFFF0000.
uint32_t Bits(const cRGBAPixel& pixel) {
    return uint32_t(pixel.b) | uint32_t(pixel.g) << 8 | uint32_t(pixel.r) << 16 | uint32_t(pixel.a) << 24;
}

// Opaque pixels of the pattern with a transparent column at x = 0 (alpha 0 survives every format with alpha).
void PaintBrush(cRGBABlock& image, uint8_t seed) {
    // Colours step by 20 per column and 30 per row from the seed, so swapped axes or shifted rows
    // change the result. With seed 80, pixel (3, 2) is {140, 140, 80, 255}.
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x)
            image.At(x, y) = x == 0 ? cRGBAPixel{0, 0, 0, 0}
                                    : cRGBAPixel{uint8_t(seed + x * 20), uint8_t(seed + y * 30), uint8_t(seed), 255};
}

// A list of `count` frames of width x height, frame n painted with seed 40 n.
cImageList* MakeFrames(int32_t width, int32_t height, int32_t count) {
    // The caller owns the list: tests either hold it in a unique_ptr or hand it straight to the
    // custom brush.
    auto* list = new cImageList("frames", width, height, 1.0);
    cRGBABlock frame(width, height);
    for (int32_t n = 0; n < count; ++n) {
        PaintBrush(frame, uint8_t(40 * n));
        // The position names the image to insert behind, so -1 starts the list and n - 1 keeps the
        // frames in painting order.
        EXPECT_NE(list->InsertImage(&frame, n - 1), 0u);
    }
    return list;
}

// The answer of the installed chooser; empty means the user declines. It is global because the
// chooser is a plain function pointer that cannot reach the fixture.
std::string gChosen;
// Titles of the questions asked so far, declined ones included.
std::vector<std::string> gTitles;

// Stops when asked for the position `gBrushStopAt`.
int32_t gBrushStopAt = -1;
// Returning true is the request to stop. The position is compared for equality, so the stop comes
// at exactly that value and not at later ones.
class cBrushStoppingProgress : public nBase::nUserInteraction::cProgressBarDefault {
public:
    bool SetPosition(int32_t position) override { return position == gBrushStopAt; }
};

// Each test starts with PNG as the save format, no remembered file information and a chooser that
// declines until gChosen is set.
class BrushFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mDiskMap.IsOpen());
        ClearImageFileInfoCache();
        RegisterImageFormats();
        // Must be read before the next line replaces it, as TearDown puts this value back.
        mSaveFormat = GetSaveFormat();
        SetSaveFormat(kImageFormatPng);
        gChosen.clear();
        gTitles.clear();
        gBrushStopAt = -1;
        // The lambda captures nothing, which lets it convert to the plain function pointer. It
        // notes the title before looking at the answer, so a test can also prove that a declined
        // question was asked.
        SetImageFileChooser([](bool, const cWString& title, cFilePath& chosen) {
            gTitles.emplace_back(cNarrowText(title).View());
            if (gChosen.empty())
                return false;
            chosen = PathOf(gChosen);
            return true;
        });
    }
    // Also runs when a test ended early at a failed ASSERT, so tests need no clean-up of their own
    // for the brush or the hooks.
    void TearDown() override {
        ReleaseCustomBrush();
        SetImageFileChooser(nullptr);
        SetCustomBrushFrameLoader(nullptr);
        nBase::nUserInteraction::SetProgressBarFactory(nullptr);
        SetSaveFormat(mSaveFormat);
        ClearImageFileInfoCache();
    }
    std::string File(const std::string& name) const { return mFolder.Path() + "/" + name; }
    // A picture of the size in the current save format; returns the written path.
    std::string WritePicture(const std::string& name, int32_t width, int32_t height, uint8_t seed) {
        cRGBABlock image(width, height);
        PaintBrush(image, seed);
        cFilePath path = PathOf(File(name));
        // The saver may change the extension in `path`, which is why the path is returned and
        // callers use that instead of the name they gave.
        EXPECT_EQ(SaveImageInCurrentFormat(path, image), 0);
        return std::string(cNarrowText(path.GetText()).View());
    }
    // A failed ASSERT in here leaves only this helper; the calling test goes on. The sizes are
    // asserted before the loop so that no pixel outside the brush is read.
    static void ExpectBrushEquals(const cRGBABlock& expected) {
        cRGBABlock* brush = GetCustomBrushFrame(FindCustomBrushImage(), -1);
        ASSERT_NE(brush, nullptr);
        ASSERT_EQ(brush->Width(), expected.Width());
        ASSERT_EQ(brush->Height(), expected.Height());
        for (int32_t y = 0; y < expected.Height(); ++y)
            for (int32_t x = 0; x < expected.Width(); ++x)
                ASSERT_EQ(Bits(brush->At(x, y)), Bits(expected.At(x, y))) << x << "," << y;
    }

    cScopedDiskMap mDiskMap;
    cTempFolder mFolder;
    // The save format found before the test.
    int32_t mSaveFormat = 0;
};

TEST_F(BrushFiles, APictureFileBecomesTheBrush) {
    const std::string picture = WritePicture("brush.png", 7, 5, 10);
    ASSERT_TRUE(LoadBrushFile(PathOf(picture)));
    cRGBABlock expected(7, 5);
    PaintBrush(expected, 10);
    ExpectBrushEquals(expected);
    EXPECT_EQ(GetCustomBrushImageCount(), 1);

    // An empty path asks for the file: declined, nothing changes; chosen, that file is read.
    cReaderWarnings warnings({{2704, cWString(u"Load a brush")}});
    const std::string other = WritePicture("other.png", 3, 4, 90);
    EXPECT_FALSE(LoadBrushFile(cFilePath()));
    ExpectBrushEquals(expected);
    gChosen = other;
    EXPECT_TRUE(LoadBrushFile(cFilePath()));
    // Two equal titles: one from the declined question and one from the answered one.
    EXPECT_EQ(gTitles, (std::vector<std::string>{"Load a brush", "Load a brush"}));
    int32_t width = 0;
    int32_t height = 0;
    // The two pictures differ in size (7 x 5 and 3 x 4), so the size alone tells which of them is
    // the brush now.
    ASSERT_TRUE(GetCustomBrushSize(width, height));
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 4);
}

TEST_F(BrushFiles, FilesThatAreNoReadablePicturesAreRefused) {
    const std::string good = WritePicture("good.png", 6, 6, 0);
    std::vector<uint8_t> bytes = FileBytes(good);
    // The start of the file stays intact, so it still looks like a PNG. The last 40 bytes hold the
    // 12-byte IEND chunk and 28 bytes before it, so the failure comes from reading the picture and
    // not from recognising it.
    PutFile(File("cut.png"), std::vector<uint8_t>(bytes.begin(), bytes.end() - 40));
    PutFile(File("notes.txt"), {'n', 'o', 't', 'e', 's'});
    // An IFF header whose big-endian length 4 covers just the form type, without any chunk: a clip
    // file by its content, which must not become a brush.
    PutFile(File("clip.crvc"), {'F', 'O', 'R', 'M', 0, 0, 0, 4, 'C', 'R', 'V', 'C'});
    cReaderWarnings warnings({});
    for (const char* name : {"missing.png", "cut.png", "notes.txt", "clip.crvc"}) {
        EXPECT_FALSE(LoadBrushFile(PathOf(File(name)))) << name;
        // The test begins without a brush, so a refused file must leave none behind, not even an
        // empty one.
        EXPECT_EQ(FindCustomBrushImage(), nullptr) << name;
    }
}

// A brush saved in each writable format reads back as the same brush.
TEST_F(BrushFiles, SavedBrushesReadBackTheSame) {
    struct cCase {
        const char16_t* mode;
        const char* given;
        const char* written;
        bool alpha; // the format keeps the transparent column
    };
    // The given names cover a foreign extension (replaced), a missing one (added) and fitting ones
    // (kept).
    const cCase cases[] = {
        {u"png", "brush.img", "brush.png", true},          {u"deep", "brush", "brush.dip", true},
        {u"deep", "brush.dip", "brush.dip", true},         {u"bmp b32", "brush32.bmp", "brush32.bmp", true},
        {u"bmp b24", "brush24.bmp", "brush24.bmp", false},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.written);
        ExchangeSaveModeText(cWString(c.mode));
        // The brush takes this block over, so it is not freed here, and the expected picture is
        // painted into a block of its own.
        auto* image = new cRGBABlock(9, 6);
        PaintBrush(*image, 60);
        ASSERT_TRUE(SetCustomBrushFromImage(image));
        cRGBABlock expected(9, 6);
        PaintBrush(expected, 60);
        // 24-bit BMP stores no alpha, so the transparent column {0, 0, 0, 0} is expected back as
        // opaque black {0, 0, 0, 255}.
        if (!c.alpha)
            for (int32_t y = 0; y < 6; ++y)
                expected.At(0, y).a = 255;
        cFilePath path = PathOf(File(c.given));
        ASSERT_EQ(SaveCurrentBrush(path), 0);
        EXPECT_EQ(std::string(cNarrowText(path.GetText()).View()), File(c.written));
        // Without the old brush and the remembered file information, the comparison below can
        // succeed only through the file just written.
        ReleaseCustomBrush();
        ClearImageFileInfoCache();
        ASSERT_TRUE(LoadBrushFile(path));
        ExpectBrushEquals(expected);
    }
}

TEST_F(BrushFiles, SavingWithoutABrushWarnsAndFails) {
    cReaderWarnings warnings({{2370, cWString(u"no brush")}, {2371, cWString(u"nothing to save")}});
    cFilePath path = PathOf(File("none.png"));
    EXPECT_EQ(SaveCurrentBrush(path), -1);
    EXPECT_FALSE(SaveCurrentBrushAnimation(path));
    EXPECT_EQ(cReaderWarnings::Messages(), (std::vector<std::string>{"no brush", "nothing to save"}));
    EXPECT_FALSE(PathOf(File("none.png")).Exists());
    // A folder that does not exist: the saver fails (1).
    ASSERT_TRUE(SetCustomBrushFromImage(new cRGBABlock(4, 4)));
    cFilePath nowhere = PathOf(File("no/such/brush.png"));
    EXPECT_EQ(SaveCurrentBrush(nowhere), 1);
}

TEST_F(BrushFiles, AnImageListBecomesADeepAnimation) {
    std::unique_ptr<cImageList> list(MakeFrames(8, 5, 3));
    // Passed for its width and height; its pixels are never painted.
    cRGBABlock size(8, 5);
    EXPECT_EQ(SaveImageListAsDeep(list.get(), PathOf(File("anim.dip")), &size), 0);
    int32_t width = 0, height = 0, frames = 0;
    double rate = 0.0;
    ASSERT_EQ(ProbeDeepFile(PathOf(File("anim.dip")), &width, &height, nullptr, &frames, &rate, nullptr),
              kDeepProbeAnimation);
    EXPECT_EQ(width, 8);
    EXPECT_EQ(frames, 3);
    // No document is open in this test, so the default rate of 24 is written.
    EXPECT_EQ(rate, 24.0);
    cDeepReader* reader = OpenDeepReader(PathOf(File("anim.dip")));
    ASSERT_NE(reader, nullptr);
    cRGBABlock frame(8, 5);
    cRGBABlock expected(8, 5);
    for (int32_t n = 0; n < 3; ++n) {
        ASSERT_EQ(ReadDeepFrameInto(reader, n, &frame), 1);
        // The same seed as in MakeFrames, so each frame read is checked against its own position
        // in the list.
        PaintBrush(expected, uint8_t(40 * n));
        EXPECT_EQ(LargestDifference(frame, expected), 0) << n;
    }
    CloseDeepReader(reader);

    // A stop request ends the file early, which still counts as done; a file that cannot be started fails.
    nBase::nUserInteraction::SetProgressBarFactory(
        []() -> nBase::nUserInteraction::cProgressBarInterface* { return new cBrushStoppingProgress; });
    // Images 0 and 1 are written before the position reaches 2, hence the two frames expected
    // below.
    gBrushStopAt = 2;
    EXPECT_EQ(SaveImageListAsDeep(list.get(), PathOf(File("stopped.dip")), &size), 0);
    ClearImageFileInfoCache();
    ProbeDeepFile(PathOf(File("stopped.dip")), nullptr, nullptr, nullptr, &frames, nullptr, nullptr);
    EXPECT_EQ(frames, 2);
    cReaderWarnings warnings({});
    EXPECT_EQ(SaveImageListAsDeep(list.get(), PathOf(File("no/such/anim.dip")), &size), -1);
}

// The images of animation files taken from a first image for a count, with "time" spreading them over the document's
// frame rate (24 without a document).
TEST_F(BrushFiles, AnimationFilesBecomeTheBrushAnimation) {
    // Written without a document and therefore at 24 frames a second, which makes the "time" case
    // for this file a scaling by 24 / 24: four images stay four.
    std::unique_ptr<cImageList> list(MakeFrames(6, 4, 4));
    cRGBABlock size(6, 4);
    ASSERT_EQ(SaveImageListAsDeep(list.get(), PathOf(File("four.dip")), &size), 0);
    // A GIF of three frames at two frames a second (a delay of 50 hundredths), from ImageMagick.
    const std::string gif = File("three.gif");
    // Needs ImageMagick's convert command on the machine; without it the test stops here.
    ASSERT_EQ(RunProgram({"convert", "-delay", "50", "-size", "6x4", "xc:red", "xc:lime", "xc:blue", gif}), 0);
    struct cCase {
        const char* file;
        bool time;
        int32_t first;
        int32_t count;
        int32_t images;
        std::vector<std::pair<int32_t, uint32_t>> probes; // brush frame, its pixel (3, 2)
    };
    constexpr uint32_t kRed = 0xFFFF0000u, kLime = 0xFF00FF00u, kBlue = 0xFF0000FFu;
    cRGBABlock frame(6, 4);
    // Repaints the shared block on each call and returns the value at once, so the calls in the
    // table do not disturb one another.
    auto deep = [&](int32_t n) {
        PaintBrush(frame, uint8_t(40 * n));
        return Bits(frame.At(3, 2));
    };
    // With "time" the GIF's images are scaled by 24 / 2 = 12: three images become 36, with red at
    // 0 to 11, lime at 12 to 23 and blue at 24 to 35. One image from position 1 becomes 12 lime
    // frames. A first image of 9 in a file of four gives the last image alone, whatever the count.
    const std::vector<cCase> cases = {
        {"four.dip", false, 0, 0, 4, {{0, deep(0)}, {3, deep(3)}}},
        {"four.dip", false, 1, 2, 2, {{0, deep(1)}, {1, deep(2)}}},
        {"four.dip", false, 2, 0, 2, {{0, deep(2)}, {1, deep(3)}}},
        {"four.dip", false, 9, 5, 1, {{0, deep(3)}}},
        {"four.dip", true, 0, 0, 4, {{0, deep(0)}, {3, deep(3)}}},
        {"three.gif", false, 0, 0, 3, {{0, kRed}, {1, kLime}, {2, kBlue}}},
        {"three.gif", true, 0, 0, 36, {{0, kRed}, {11, kRed}, {12, kLime}, {35, kBlue}}},
        {"three.gif", true, 1, 1, 12, {{0, kLime}, {11, kLime}}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.first) + " " + std::to_string(c.count) +
                     (c.time ? " time" : ""));
        ASSERT_TRUE(LoadBrushAnimation(PathOf(File(c.file)), c.time, c.first, c.count, false));
        EXPECT_EQ(GetCustomBrushImageCount(), c.images);
        // Fetched anew in each round, because every load replaces the brush.
        cCustomBrushImage* brush = FindCustomBrushImage();
        for (const auto& [index, pixel] : c.probes)
            EXPECT_EQ(Bits(GetCustomBrushFrame(brush, index)->At(3, 2)), pixel) << index;
    }
    // A still picture is an animation of one image; a file that cannot be read leaves the brush.
    const std::string still = WritePicture("still.png", 5, 5, 30);
    ASSERT_TRUE(LoadBrushAnimation(PathOf(still), false, 0, 0, true));
    EXPECT_EQ(GetCustomBrushImageCount(), 1);
    cCustomBrushImage* kept = FindCustomBrushImage();
    cReaderWarnings warnings({});
    EXPECT_FALSE(LoadBrushAnimation(PathOf(File("missing.gif")), false, 0, 0, false));
    // Compares the pointers: the very same brush object must survive the failed load.
    EXPECT_EQ(FindCustomBrushImage(), kept);
}

TEST_F(BrushFiles, AnAnimatedBrushIsSavedAsADeepAnimation) {
    // The list is handed over to the brush and not freed here.
    ASSERT_TRUE(SetCustomBrushAnimation(MakeFrames(5, 5, 3)));
    // PNG writes still pictures: one numbered file per frame, each with its frame's pixels.
    cFilePath png = PathOf(File("anim.png"));
    ASSERT_TRUE(SaveCurrentBrushAnimation(png));
    for (int32_t i = 0; i < 3; ++i) {
        cRGBABlock frame(5, 5);
        PaintBrush(frame, uint8_t(40 * i));
        // The number has five digits, starts at 0 and goes between stem and extension:
        // anim00000.png to anim00002.png.
        std::unique_ptr<cRGBABlock> read(LoadImageFile(PathOf(File("anim0000" + std::to_string(i) + ".png"))));
        ASSERT_NE(read, nullptr) << i;
        EXPECT_EQ(LargestDifference(*read, frame), 0) << i;
    }
    // The name without a number is only the pattern for the others and must not appear as a file.
    EXPECT_FALSE(PathOf(File("anim.png")).Exists());
    SetSaveFormat(kImageFormatDeep);
    cFilePath path = PathOf(File("anim.img"));
    ASSERT_TRUE(SaveCurrentBrushAnimation(path));
    EXPECT_EQ(std::string(cNarrowText(path.GetText()).View()), File("anim.deep"));
    ASSERT_TRUE(LoadBrushAnimation(path, false, 0, 0, true));
    EXPECT_EQ(GetCustomBrushImageCount(), 3);
    cRGBABlock expected(5, 5);
    // Seed 80 is 40 * 2, the pattern of frame 2, so the last frame is checked too.
    PaintBrush(expected, 80);
    EXPECT_EQ(LargestDifference(*GetCustomBrushFrame(FindCustomBrushImage(), 2), expected), 0);

    // An empty path asks for the file (declined: nothing written); a brush of one image is written as a picture.
    cReaderWarnings warnings({{2953, cWString(u"Save the brush animation")}});
    cFilePath empty;
    EXPECT_FALSE(SaveCurrentBrushAnimation(empty));
    EXPECT_EQ(gTitles, std::vector<std::string>{"Save the brush animation"});
    SetSaveFormat(kImageFormatPng);
    ASSERT_TRUE(SetCustomBrushFromImage(new cRGBABlock(3, 3)));
    gChosen = File("chosen");
    // `empty` is still empty after the declined question, so the chooser is asked again. This time
    // it answers with a name without extension, and the path comes back completed with the one of
    // the save format.
    ASSERT_TRUE(SaveCurrentBrushAnimation(empty));
    EXPECT_EQ(std::string(cNarrowText(empty.GetText()).View()), File("chosen.png"));
    EXPECT_TRUE(empty.Exists());
}

// The frames of a brush that keeps only its file's name are read through the installed loader.
TEST_F(BrushFiles, TheFrameLoaderReadsEveryImageOfTheFile) {
    std::unique_ptr<cImageList> list(MakeFrames(4, 3, 2));
    cRGBABlock size(4, 3);
    ASSERT_EQ(SaveImageListAsDeep(list.get(), PathOf(File("two.dip")), &size), 0);
    SetCustomBrushFrameLoader(LoadBrushFrames);
    cCustomBrushImage* brush = cCustomBrushImage::Create(4, 3, 1.0, false);
    // No list is given, just the file's name, so the count and pixels checked below have to come
    // through the loader installed above.
    brush->SetFrames(nullptr, File("two.dip").c_str());
    ASSERT_TRUE(SetCustomBrush(brush));
    EXPECT_EQ(GetCustomBrushImageCount(), 2);
    cRGBABlock expected(4, 3);
    PaintBrush(expected, 40);
    EXPECT_EQ(LargestDifference(*GetCustomBrushFrame(brush, 1), expected), 0);
}

// Pictures on the clipboard travel as PNG bytes with straight alpha.
TEST(ClipboardPng, BytesRoundTripAndDamagedBytesAreRefused) {
    cRGBABlock image(5, 3);
    PaintBrush(image, 20);
    // A partly transparent pixel, since alpha values of only 0 and 255 would not show whether
    // colours are converted properly for straight alpha.
    image.At(2, 1) = cRGBAPixel{10, 20, 30, 128};
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(EncodePngBytes(&image, bytes));
    // Fatal on failure, because the next check indexes into the bytes. A PNG starts with an 8-byte
    // signature whose second byte is 'P'.
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(bytes[1], 'P');
    std::unique_ptr<cRGBABlock> decoded(DecodePngBytes(bytes.data(), bytes.size()));
    ASSERT_NE(decoded, nullptr);
    ASSERT_EQ(decoded->Width(), 5);
    ASSERT_EQ(decoded->Height(), 3);
    // Going to straight alpha and back rounds: 10 at alpha 128 is 10 * 255 / 128 = 19.9, so a
    // difference of one step is allowed.
    EXPECT_LE(LargestDifference(*decoded, image), 1);
    EXPECT_EQ(decoded->At(0, 0).a, 0);

    cReaderWarnings warnings({});
    // Takes away the 12-byte IEND chunk and the last 8 bytes of the chunk before it.
    const std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 20);
    EXPECT_EQ(DecodePngBytes(cut.data(), cut.size()), nullptr);
    // Shorter than the PNG signature.
    EXPECT_EQ(DecodePngBytes(bytes.data(), 4), nullptr);
    EXPECT_EQ(DecodePngBytes(nullptr, 0), nullptr);
    cRGBABlock empty(0, 0);
    EXPECT_FALSE(EncodePngBytes(&empty, bytes));
    // `bytes` still held the earlier PNG, so a failed encoding must empty it rather than leave old
    // data to be taken for the result.
    EXPECT_TRUE(bytes.empty());
}

} // namespace
