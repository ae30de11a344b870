#include "formats/codecs/psd_file.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/image_list.h"
#include "document/internal/image_store_test_support.h"
#include "formats/codecs/psd_writer.h"
#include "formats/image_files.h"
#include "formats/internal/codec_image_test_support.h"
#include "formats/internal/file_test_support.h"
#include "formats/internal/psd_test_support.h"
#include "formats/movie_files.h"
#include "formats/probe/image_file_cache.h"
#include "formats/probe/image_format_registry.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "image/blending_modes.h"
#include "image/rgba_block.h"
#include "platform/testing/temp_folder.h"

namespace {

// A progress display whose user asks to stop at once.
class cPsdStoppingProgress : public nBase::nUserInteraction::cProgressBarInterface {
public:
    void SetTitle(const cWString&) override {}
    void Show() override {}
    void Hide() override {}
    void SetTotal(int32_t) override {}
    bool SetPosition(int32_t) override { return true; }
};

class PsdFileTest : public ::testing::Test {
protected:
    void SetUp() override { ClearImageFileInfoCache(); }
    void TearDown() override { ClearImageFileInfoCache(); }
    std::string Path(const std::string& name) const { return mFolder / name; }
    static cFilePath FileOf(const std::string& path) { return PathOf(path); }
    static bool HaveImageMagick() { return RunProgram({"convert", "-version"}) == 0; }

    // The merged picture at the probed size; null when the probe or the reader refuses.
    static std::unique_ptr<cRGBABlock> Merged(const std::string& path, std::string* reason = nullptr) {
        int32_t width = 0, height = 0;
        if (ProbePSDFile(path.c_str(), &width, &height, nullptr, nullptr) != 0)
            return nullptr;
        auto image = std::make_unique<cRGBABlock>(width, height);
        if (LoadPSDImage(PathOf(path), *image, reason) != 0)
            return nullptr;
        return image;
    }

    // Frame f of the document read as a movie.
    static std::unique_ptr<cRGBABlock> Frame(cPSDReader& reader, int32_t f) {
        auto image = std::make_unique<cRGBABlock>(reader.Width(), reader.Height());
        reader.ReadFrame(f, image.get());
        return image;
    }


    cTempFolder mFolder;
    // The image lists of the layers read all at once keep their tiles in the disk store.
    cScopedDiskMap mDiskMap;
};

// Premultiplied colours that survive straight alpha unchanged: each colour 0 or its alpha.
const std::vector<cRGBAPixel> kPsdTranslucent = {{0, 0, 0, 0},         {0, 102, 0, 102}, {200, 0, 200, 200},
                                                 {255, 255, 255, 255}, {0, 0, 17, 17},   {9, 9, 9, 9}};

// Flat files of our writer: a still of opaque pixels, the stored (premultiplied) colours of translucent ones; read
// by us and by ImageMagick alike.
TEST_F(PsdFileTest, FlatFilesRoundTripAndImageMagickReadsThem) {
    cRGBABlock opaque(37, 13);
    FillGradient(opaque);
    cRGBABlock translucent(29, 15);
    FillPattern(translucent, kPsdTranslucent);
    const bool imageMagick = HaveImageMagick();
    for (const cRGBABlock* image : {&opaque, &translucent}) {
        SCOPED_TRACE(image == &opaque ? "opaque" : "translucent");
        const std::string path = Path("flat.psd");
        ASSERT_EQ(WritePSDImage(path.c_str(), *image), 0);
        cRGBABlock expected(image->Width(), image->Height());
        for (int32_t y = 0; y < image->Height(); ++y)
            for (int32_t x = 0; x < image->Width(); ++x) {
                const cRGBAPixel p = image->At(x, y);
                expected.At(x, y) = {p.b, p.g, p.r, 255};
            }
        int32_t bits = 0, layers = -1;
        ASSERT_EQ(ProbePSDFile(path.c_str(), nullptr, nullptr, &bits, &layers), 0);
        EXPECT_EQ(bits, 24);
        EXPECT_EQ(layers, 0);
        cImageFileInfo info;
        ClearImageFileInfoCache();
        EXPECT_EQ(DetectImageFileFormat(FileOf(path), &info, false), kImageFormatPsd);
        const std::unique_ptr<cRGBABlock> read = Merged(path);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(LargestDifference(expected, *read), 0);
        std::unique_ptr<cRGBABlock> loaded(LoadImageFile(FileOf(path)));
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(LargestDifference(expected, *loaded), 0);
        if (imageMagick) {
            EXPECT_EQ(LargestDifference(expected, ReadWithImageMagick(path)), 0);
        }
    }
    if (!imageMagick)
        GTEST_SKIP() << "ImageMagick (convert, identify) is not installed: the outside reader was not asked";
}

// Layered files of our writer, 2 and 3 layers with transparency: frame 0 is the top layer (the last frame written),
// the merged image is the first frame; ImageMagick reads the same layers.
TEST_F(PsdFileTest, LayeredFilesRoundTripPerLayerCount) {
    cRGBABlock a(23, 11), b(23, 11), c(23, 11);
    FillPattern(a, kPsdTranslucent);
    // A layer with pixels only in part of the document: written cut to their box.
    b.At(12, 3) = {0, 0, 200, 200};
    b.At(15, 7) = {255, 255, 255, 255};
    FillGradient(c);
    const bool imageMagick = HaveImageMagick();
    for (const std::vector<const cRGBABlock*>& frames :
         {std::vector<const cRGBABlock*>{&a, &b}, std::vector<const cRGBABlock*>{&a, &b, &c}}) {
        const int32_t count = int32_t(frames.size());
        SCOPED_TRACE(count);
        cPsdFrameSource source(frames);
        const std::string path = Path("layers" + std::to_string(count) + ".psd");
        ASSERT_EQ(WritePSDAnimation(path.c_str(), source.source), 0);
        int32_t layers = 0;
        ASSERT_EQ(ProbePSDFile(path.c_str(), nullptr, nullptr, nullptr, &layers), 0);
        EXPECT_EQ(layers, count);
        cImageFileInfo info;
        ClearImageFileInfoCache();
        EXPECT_EQ(DetectImageFileFormat(FileOf(path), &info, false), kMovieFormatLayeredPsd);
        EXPECT_EQ(info.frameCount, count);
        std::unique_ptr<cPSDReader> reader(CreatePSDReader(FileOf(path)));
        ASSERT_NE(reader, nullptr);
        for (int32_t f = 0; f < count; ++f) {
            SCOPED_TRACE(f);
            EXPECT_EQ(reader->Layers()[size_t(count - 1 - f)].name, std::to_string(count - f));
            EXPECT_EQ(LargestDifference(*frames[size_t(count - 1 - f)], *Frame(*reader, f)), 0);
        }
        // The plain image paths take the first frame: the top layer.
        std::unique_ptr<cRGBABlock> loaded(LoadImageFile(FileOf(path)));
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(LargestDifference(*frames.back(), *loaded), 0);
        cRGBABlock merged(23, 11);
        ASSERT_EQ(reader->ReadMergedImage(merged), 0);
        EXPECT_EQ(merged.At(1, 0), (cRGBAPixel{0, 102, 0, 255}));
        // As a movie: one frame per layer at 24 frames a second.
        cMovieSource* movie = OpenMovieFileSource(FileOf(path));
        ASSERT_NE(movie, nullptr);
        EXPECT_EQ(movie->mFrameCount, count);
        EXPECT_EQ(movie->mFrameRate, 24.0);
        cRGBABlock frame(23, 11);
        EXPECT_NE(GetMovieSourceFrame(movie, count - 1, &frame), 0);
        EXPECT_EQ(LargestDifference(a, frame), 0);
        ReleaseMovieSource(movie);
        if (imageMagick) {
            for (int32_t i = 0; i < count; ++i)
                EXPECT_EQ(LargestDifference(*frames[size_t(i)], ReadImageWithImageMagick(path, i + 1, 23, 11)), 0)
                    << "layer " << i;
        }
    }
    if (!imageMagick)
        GTEST_SKIP() << "ImageMagick (convert, identify) is not installed: the outside reader was not asked";
}

// Files ImageMagick writes: flat true colour, grey, 16 bits, and layered with transparency; we read what it reads.
TEST_F(PsdFileTest, ReadsImageMagickFiles) {
    if (!HaveImageMagick())
        GTEST_SKIP() << "ImageMagick (convert, identify) is not installed";
    cRGBABlock colour(31, 9);
    FillGradient(colour);
    cRGBABlock grey(31, 9);
    for (int32_t y = 0; y < 9; ++y)
        for (int32_t x = 0; x < 31; ++x) {
            const uint8_t v = uint8_t(x * 8 + y);
            grey.At(x, y) = {v, v, v, 255};
        }
    struct Case {
        const char* name;
        const cRGBABlock* image;
        std::vector<std::string> options;
    } cases[] = {
        {"im-rgb.psd", &colour, {"-alpha", "off", "-type", "TrueColor"}},
        {"im-rgb-rle.psd", &colour, {"-alpha", "off", "-type", "TrueColor", "-compress", "RLE"}},
        {"im-grey.psd", &grey, {"-alpha", "off", "-type", "Grayscale"}},
        {"im-rgb16.psd", &colour, {"-alpha", "off", "-type", "TrueColor", "-depth", "16"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteWithImageMagick(Straight(*c.image), Path("source.rgba"), c.options, Path(c.name)));
        std::string reason;
        const std::unique_ptr<cRGBABlock> read = Merged(Path(c.name), &reason);
        ASSERT_NE(read, nullptr) << reason;
        EXPECT_EQ(LargestDifference(*c.image, *read), 0);
        EXPECT_EQ(LargestDifference(*read, ReadWithImageMagick(Path(c.name))), 0);
    }

    // One picture with transparency: a document of one layer, a still whose merged picture is opaque where the
    // picture is; its layer holds the transparency.
    cRGBABlock translucent(20, 10);
    FillPattern(translucent, kPsdTranslucent);
    ASSERT_TRUE(WriteWithImageMagick(Straight(translucent), Path("translucent.rgba"),
                                     {"-type", "TrueColorAlpha", "-compress", "RLE"}, Path("im-alpha.psd")));
    int32_t layers = 0;
    ASSERT_EQ(ProbePSDFile(Path("im-alpha.psd").c_str(), nullptr, nullptr, nullptr, &layers), 0);
    ASSERT_EQ(layers, 1);
    cImageFileInfo info;
    EXPECT_EQ(DetectImageFileFormat(FileOf(Path("im-alpha.psd")), &info, false), kImageFormatPsd);
    const std::unique_ptr<cRGBABlock> still = Merged(Path("im-alpha.psd"));
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(still->At(0, 0).a, 255);
    EXPECT_EQ(still->At(0, 1), (cRGBAPixel{255, 255, 255, 255}));
    std::unique_ptr<cPSDReader> single(CreatePSDReader(FileOf(Path("im-alpha.psd"))));
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(LargestDifference(*Frame(*single, 0), translucent), 0);
    EXPECT_EQ(LargestDifference(*Frame(*single, 0), ReadImageWithImageMagick(Path("im-alpha.psd"), 1, 20, 10)), 0);

    // A layered document: the merged picture, then two layers with transparency.
    cRGBABlock under(20, 10), over(20, 10);
    FillPattern(under, kOpaqueColours);
    for (int32_t y = 2; y < 7; ++y)
        for (int32_t x = 3; x < 9; ++x)
            over.At(x, y) = {0, 0, 255, 255};
    ASSERT_TRUE(
        WriteWithImageMagick(Straight(under), Path("under.rgba"), {"-type", "TrueColorAlpha"}, Path("under.png")));
    ASSERT_TRUE(WriteWithImageMagick(Straight(over), Path("over.rgba"), {"-type", "TrueColorAlpha"}, Path("over.png")));
    ASSERT_EQ(RunProgram({"convert", Path("under.png"), Path("under.png"), Path("over.png"), "-type", "TrueColorAlpha",
                          "-compress", "RLE", Path("im-layers.psd")}),
              0);
    std::unique_ptr<cPSDReader> reader(CreatePSDReader(FileOf(Path("im-layers.psd"))));
    ASSERT_NE(reader, nullptr) << "refused";
    ASSERT_EQ(reader->LayerCount(), 2);
    EXPECT_EQ(LargestDifference(*Frame(*reader, 0), ReadImageWithImageMagick(Path("im-layers.psd"), 2, 20, 10)), 0);
    EXPECT_EQ(LargestDifference(*Frame(*reader, 0), over), 0);
    EXPECT_EQ(LargestDifference(*Frame(*reader, 1), under), 0);
}

// Made documents of every colour mode and depth: the merged picture as the reader converts it.
TEST_F(PsdFileTest, ConvertsEachColourModeAndDepth) {
    std::vector<uint8_t> palette(768, 0);
    palette[5] = 200;       // red of entry 5
    palette[256 + 5] = 100; // green
    palette[512 + 5] = 50;  // blue
    struct Case {
        const char* name;
        cHandPsd file;
        cRGBAPixel first;
        cRGBAPixel second;
    } cases[] = {
        {"grey 8", {1, 2, 1, 8, 1, {}, {}, false, {7, 250}}, {7, 7, 7, 255}, {250, 250, 250, 255}},
        {"duotone", {1, 2, 1, 8, 8, {}, {}, false, {7, 250}}, {7, 7, 7, 255}, {250, 250, 250, 255}},
        // A 16-bit sample is its high byte: 0xFF00 is 255, not a tint.
        {"grey 16",
         {1, 2, 1, 16, 1, {}, {}, false, {0xFF, 0x00, 0x12, 0xFF}},
         {255, 255, 255, 255},
         {0x12, 0x12, 0x12, 255}},
        {"indexed", {1, 2, 1, 8, 2, palette, {}, false, {5, 0}}, {50, 100, 200, 255}, {0, 0, 0, 255}},
        // Without a palette of 768 bytes the indices show as a grey ramp.
        {"indexed without palette",
         {1, 2, 1, 8, 2, std::vector<uint8_t>(12, 9), {}, false, {5, 200}},
         {5, 5, 5, 255},
         {200, 200, 200, 255}},
        {"rgb", {3, 2, 1, 8, 3, {}, {}, false, {1, 2, 3, 4, 5, 6}}, {5, 3, 1, 255}, {6, 4, 2, 255}},
        {"rgb 16", {4, 1, 1, 16, 3, {}, {}, false, {0x80, 1, 0x40, 2, 0x20, 3}}, {0x20, 0x40, 0x80, 255}, {0, 0, 0, 0}},
        // CMYK as stored: C = M = Y = 255 with K = 0 is black; the channel values are those of the file.
        {"cmyk",
         {4, 2, 1, 8, 4, {}, {}, false, {255, 255, 255, 200, 255, 100, 0, 255}},
         {0, 0, 0, 255},
         {100, 200, 255, 255}},
        {"bitmap", {1, 9, 1, 1, 0, {}, {}, false, {0x80, 0x80}}, {0, 0, 0, 255}, {255, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PutFile(Path("mode.psd"), c.file.Bytes());
        std::string reason;
        const std::unique_ptr<cRGBABlock> read = Merged(Path("mode.psd"), &reason);
        ASSERT_NE(read, nullptr) << reason;
        EXPECT_EQ(read->At(0, 0), c.first);
        if (read->Width() > 1) {
            EXPECT_EQ(read->At(1, 0), c.second);
        }
    }
    // The bitmap's ninth pixel sits in the second byte of the row.
    PutFile(Path("bitmap.psd"), cases[8].file.Bytes());
    EXPECT_EQ(Merged(Path("bitmap.psd"))->At(8, 0), (cRGBAPixel{0, 0, 0, 255}));

    // A merged picture larger than the target is cut to it; a Lab document leaves the image as it was.
    PutFile(Path("rgb.psd"), cases[5].file.Bytes());
    cRGBABlock small(1, 1);
    ASSERT_EQ(LoadPSDImage(FileOf(Path("rgb.psd")), small), 0);
    EXPECT_EQ(small.At(0, 0), (cRGBAPixel{5, 3, 1, 255}));
    cHandPsd lab = cases[5].file;
    lab.mode = 9;
    PutFile(Path("lab.psd"), lab.Bytes());
    const uint32_t marker = 0x80402010;
    small.Fill(&marker);
    ASSERT_EQ(LoadPSDImage(FileOf(Path("lab.psd")), small), 0);
    EXPECT_EQ(small.At(0, 0), ArgbPixel(marker));
}

// Layer records as the reader takes them: order, negative counts, hidden and opacity, blend keys, empty layers,
// masks, and a document of one layer that is a still picture.
TEST_F(PsdFileTest, ReadsLayersAsTheirRecordsSay) {
    const auto plain = [](int32_t top, int32_t left, int32_t bottom, int32_t right, uint8_t r, uint8_t g, uint8_t b) {
        cHandPsdLayer layer;
        layer.top = top;
        layer.left = left;
        layer.bottom = bottom;
        layer.right = right;
        const size_t pixels = size_t(bottom - top) * size_t(right - left);
        layer.channels = {{0, std::vector<uint8_t>(pixels, r)},
                          {1, std::vector<uint8_t>(pixels, g)},
                          {2, std::vector<uint8_t>(pixels, b)},
                          {-1, std::vector<uint8_t>(pixels, 255)}};
        return layer;
    };
    cHandPsd file{3, 4, 2, 8, 3, {}, {}, true, std::vector<uint8_t>(24, 1)};
    cHandPsdLayer bottom = plain(0, 0, 2, 4, 10, 20, 30);
    bottom.name = "ground";
    cHandPsdLayer hidden = plain(1, 2, 2, 3, 200, 0, 0);
    hidden.flags = 2;
    hidden.opacity = 128;
    hidden.key = "mul ";
    hidden.name = "spot";
    cHandPsdLayer empty;
    empty.key = "xyzw";
    empty.name = "empty";
    // A layer whose mask covers its right half only (default colour white, which changes nothing), half strength in
    // its first column.
    cHandPsdLayer masked = plain(0, 0, 2, 4, 0, 0, 255);
    masked.key = "hLit";
    masked.mask = true;
    masked.maskTop = 0;
    masked.maskLeft = 2;
    masked.maskBottom = 2;
    masked.maskRight = 4;
    masked.maskDefault = 255;
    masked.channels.push_back({-2, {128, 255, 128, 255}});
    // Grey and transparency only.
    cHandPsdLayer grey;
    grey.bottom = 1;
    grey.right = 1;
    grey.channels = {{0, {200}}, {-1, {128}}};
    file.layers = {bottom, hidden, empty, masked, grey};
    PutFile(Path("layers.psd"), file.Bytes());

    std::unique_ptr<cPSDReader> reader(CreatePSDReader(FileOf(Path("layers.psd"))));
    ASSERT_NE(reader, nullptr);
    ASSERT_EQ(reader->LayerCount(), 5);
    // Frame 0 is the top layer, the last record: grey 200 at alpha 128, premultiplied.
    EXPECT_EQ(Frame(*reader, 0)->At(0, 0), (cRGBAPixel{100, 100, 100, 128}));
    const std::unique_ptr<cRGBABlock> maskedFrame = Frame(*reader, 1);
    EXPECT_EQ(maskedFrame->At(0, 0), (cRGBAPixel{0, 0, 0, 0}));
    EXPECT_EQ(maskedFrame->At(1, 1), (cRGBAPixel{0, 0, 0, 0}));
    EXPECT_EQ(maskedFrame->At(2, 0), (cRGBAPixel{128, 0, 0, 128}));
    EXPECT_EQ(maskedFrame->At(3, 1), (cRGBAPixel{255, 0, 0, 255}));
    // An empty layer is a transparent frame.
    const std::unique_ptr<cRGBABlock> emptyFrame = Frame(*reader, 2);
    EXPECT_TRUE(emptyFrame->IsEmpty());
    const std::unique_ptr<cRGBABlock> spot = Frame(*reader, 3);
    EXPECT_EQ(spot->At(2, 1), (cRGBAPixel{0, 0, 200, 255}));
    EXPECT_EQ(spot->At(1, 1), (cRGBAPixel{0, 0, 0, 0}));
    EXPECT_EQ(Frame(*reader, 4)->At(3, 1), (cRGBAPixel{30, 20, 10, 255}));
    EXPECT_EQ(reader->ReadLayer(5, *spot), kPsdNoSuchLayer);

    // All layers: the empty one is left out; the settings come with each.
    cImageList images(cWString(), 4, 2, 1.0);
    cPSDLayerInfoList infos;
    ASSERT_EQ(reader->ReadAllLayers(images, infos), 0);
    ASSERT_EQ(infos.size(), 4u);
    EXPECT_EQ(images.Count(), 4);
    EXPECT_EQ(infos[0].name, cWString(u"ground"));
    EXPECT_EQ(infos[1].name, cWString(u"spot"));
    EXPECT_EQ(infos[1].hidden, 1);
    EXPECT_EQ(infos[1].opacity, 128);
    EXPECT_EQ(infos[1].blendingMode, kBlendMultiply);
    EXPECT_EQ(infos[2].blendingMode, kBlendHardLight);
    EXPECT_EQ(infos[0].hidden, 0);
    EXPECT_EQ(infos[0].blendingMode, kBlendColor);

    // A stop request while all layers are read.
    nBase::nUserInteraction::SetProgressBarFactory(
        []() -> nBase::nUserInteraction::cProgressBarInterface* { return new cPsdStoppingProgress; });
    cImageList stopped(cWString(), 4, 2, 1.0);
    infos.clear();
    EXPECT_EQ(reader->ReadAllLayers(stopped, infos), kPsdUserStopped);
    nBase::nUserInteraction::SetProgressBarFactory(nullptr);
    EXPECT_EQ(infos.size(), 1u);

    // One layer: a still whose merged picture is read, not the layer.
    cHandPsd single = file;
    single.layers = {hidden};
    single.negativeCount = false;
    PutFile(Path("single.psd"), single.Bytes());
    cImageFileInfo info;
    EXPECT_EQ(DetectImageFileFormat(FileOf(Path("single.psd")), &info, false), kImageFormatPsd);
    EXPECT_EQ(Merged(Path("single.psd"))->At(2, 1), (cRGBAPixel{1, 1, 1, 255}));
}

// The key table both ways: every key reads as its mode, every mode with a key is written with it, other modes and
// unknown keys are Color / "norm"; comparison is exact.
TEST_F(PsdFileTest, BlendKeysMapBothWays) {
    const std::pair<const char*, int32_t> keys[] = {
        {"dark", kBlendDarken},   {"over", kBlendOverlay2},  {"lite", kBlendLighten},    {"hLit", kBlendHardLight},
        {"hue ", kBlendHue},      {"sLit", kBlendSoftLight}, {"sat ", kBlendSaturation}, {"diff", kBlendDifference},
        {"colr", kBlendColorize}, {"div ", kBlendLight2},    {"lum ", kBlendLight},      {"idiv", kBlendShade2},
        {"mul ", kBlendMultiply}, {"scrn", kBlendScreen},
    };
    for (const auto& [key, mode] : keys) {
        EXPECT_EQ(PSDKeyToBlendMode(key), mode) << key;
        EXPECT_STREQ(BlendModeToPSDKey(mode), key);
    }
    EXPECT_EQ(PSDKeyToBlendMode("diss"), kBlendColor);
    EXPECT_EQ(PSDKeyToBlendMode("MUL "), kBlendColor);
    EXPECT_EQ(PSDKeyToBlendMode("norm"), kBlendColor);
    EXPECT_STREQ(BlendModeToPSDKey(kBlendColor), "norm");
    EXPECT_STREQ(BlendModeToPSDKey(kBlendAdd), "norm");
    EXPECT_STREQ(BlendModeToPSDKey(kBlendOverlay), "norm");
}

// The bytes the writer lays down: header and resources, layer records with their rectangles cut to the visible
// pixels (a transparent layer is one pixel at the origin), names padded to four bytes, the section lengths.
TEST_F(PsdFileTest, WritesTheLayoutByteForByte) {
    cRGBABlock image(30, 12);
    FillGradient(image);
    ASSERT_EQ(WritePSDImage(Path("flat.psd").c_str(), image), 0);
    const std::vector<uint8_t> flat = FileBytes(Path("flat.psd"));
    const std::vector<uint8_t> head = {'8', 'B', 'P',  'S',  0,    1,    0,    0,  0, 0,  0, 0,  0,    3,    0,
                                       0,   0,   12,   0,    0,    0,    30,   0,  8, 0,  3, // header
                                       0,   0,   0,    0,    0,    0,    0,    54,           // colour data, resources
                                       '8', 'B', 'I',  'M',  0x03, 0xED, 0,    0,  0, 0,  0, 16, 0,    0x48, 0,
                                       0,   0,   1,    0,    1,    0,    0x48, 0,  0, 0,  1, 0,  1,    '8',  'B',
                                       'I', 'M', 0x03, 0xEF, 0,    0,    0,    0,  0, 14, 0, 0,  0xFF, 0xFF, 0,
                                       0,   0,   0,    0,    0,    0,    100,  0,  0, 0,  0, 0,  0, // no layer section
                                       0,   1};                                                     // PackBits
    ASSERT_GT(flat.size(), head.size());
    EXPECT_EQ(std::vector<uint8_t>(flat.begin(), flat.begin() + std::ptrdiff_t(head.size())), head);

    // Layer 1 has pixels in columns 10 to 19 and rows 5 to 8; layer 2 none.
    cRGBABlock box(30, 12), none(30, 12);
    for (int32_t y = 5; y <= 8; ++y)
        for (int32_t x = 10; x <= 19; ++x)
            box.At(x, y) = {0, 0, 255, 255};
    cPsdFrameSource source({&box, &none});
    ASSERT_EQ(WritePSDAnimation(Path("boxes.psd").c_str(), source.source), 0);
    const std::vector<uint8_t> bytes = FileBytes(Path("boxes.psd"));
    const size_t section = head.size() - 6;
    const auto u32 = [&](size_t at) {
        return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
    };
    const size_t record = section + 10;
    EXPECT_EQ(u32(record), 5u);
    EXPECT_EQ(u32(record + 4), 10u);
    EXPECT_EQ(u32(record + 8), 9u);
    EXPECT_EQ(u32(record + 12), 20u);
    EXPECT_EQ(bytes[record + 16], 0);
    EXPECT_EQ(bytes[record + 17], 4);
    const std::vector<uint8_t> ids = {bytes[record + 18], bytes[record + 19], bytes[record + 24], bytes[record + 25],
                                      bytes[record + 30], bytes[record + 31], bytes[record + 36], bytes[record + 37]};
    EXPECT_EQ(ids, (std::vector<uint8_t>{0, 0, 0, 1, 0, 2, 0xFF, 0xFF}));
    EXPECT_EQ(std::string(bytes.begin() + std::ptrdiff_t(record + 42), bytes.begin() + std::ptrdiff_t(record + 50)),
              "8BIMnorm");
    EXPECT_EQ(bytes[record + 50], 255); // opacity
    EXPECT_EQ(bytes[record + 52], 0);   // flags
    // A name of 1 byte: a field of 4 bytes, extra data 48 + 4.
    EXPECT_EQ(u32(record + 54), 52u);
    EXPECT_EQ(u32(record + 58), 0u);
    EXPECT_EQ(u32(record + 62), 40u);
    EXPECT_EQ(u32(record + 66), 0x0000FFFFu);
    EXPECT_EQ(bytes[record + 106], 1);
    EXPECT_EQ(bytes[record + 107], '1');
    const size_t second = record + 58 + 52;
    EXPECT_EQ(u32(second), 0u);
    EXPECT_EQ(u32(second + 4), 0u);
    EXPECT_EQ(u32(second + 8), 1u);
    EXPECT_EQ(u32(second + 12), 1u);
    // Each channel of the box: 4 rows of 10 bytes, each coded as one run (2 bytes), after the row table.
    EXPECT_EQ(u32(record + 20), 2u + 2u * 4u + 4u * 2u);
    // The section lengths.
    const uint32_t sectionLength = u32(section);
    EXPECT_EQ(u32(section + 4), sectionLength - 4);
    EXPECT_EQ((section + 4 + sectionLength) % 2, 0u);
    EXPECT_EQ(bytes[section + 4 + sectionLength + 1], 1); // the merged image's compression
    std::unique_ptr<cPSDReader> reader(CreatePSDReader(FileOf(Path("boxes.psd"))));
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(LargestDifference(*Frame(*reader, 1), box), 0);
    EXPECT_TRUE(Frame(*reader, 0)->IsEmpty());
}

std::vector<std::string> gPsdWriterWarnings;

// A file that cannot be made is told with its path; a write that fails is told and fails the save; sizes the format
// cannot hold are refused.
TEST_F(PsdFileTest, WriteFailuresAreTold) {
    nBase::nUserInteraction::SetWarningHook(
        [](const cWString& message, const cWString&) { gPsdWriterWarnings.push_back(Narrow(message)); });
    gPsdWriterWarnings.clear();
    cRGBABlock image(40, 40);
    FillGradient(image);
    EXPECT_EQ(WritePSDImage(Path("no-folder/x.psd").c_str(), image), -1);
    ASSERT_EQ(gPsdWriterWarnings.size(), 1u);
    EXPECT_NE(gPsdWriterWarnings[0].find(Path("no-folder/x.psd")), std::string::npos) << gPsdWriterWarnings[0];
    gPsdWriterWarnings.clear();
    cPsdFrameSource source({&image, &image});
    EXPECT_EQ(WritePSDAnimation("/dev/full", source.source), -1);
    EXPECT_EQ(WritePSDImage("/dev/full", image), -1);
    EXPECT_EQ(gPsdWriterWarnings.size(), 2u);
    const cRGBABlock tooWide(30001, 1);
    EXPECT_EQ(WritePSDImage(Path("wide.psd").c_str(), tooWide), -1);
    nBase::nUserInteraction::SetWarningHook(nullptr);
}

// Damaged files are refused with a reason and without reading past their bytes or allocating what they declare;
// every prefix of a good file is read or refused.
TEST_F(PsdFileTest, RefusesDamagedFiles) {
    cHandPsd good{3, 4, 2, 8, 3, {}, {}, false, std::vector<uint8_t>(24, 1)};
    cHandPsdLayer layer;
    layer.bottom = 2;
    layer.right = 4;
    layer.channels = {{0, std::vector<uint8_t>(8, 9)}, {-1, std::vector<uint8_t>(8, 255)}};
    good.layers = {layer, layer};
    const std::vector<uint8_t> bytes = good.Bytes();

    const auto put32 = [](std::vector<uint8_t> file, size_t at, uint32_t value) {
        file[at] = uint8_t(value >> 24);
        file[at + 1] = uint8_t(value >> 16);
        file[at + 2] = uint8_t(value >> 8);
        file[at + 3] = uint8_t(value);
        return file;
    };
    std::vector<uint8_t> version2 = bytes;
    version2[5] = 2;
    std::vector<uint8_t> signature = bytes;
    signature[0] = 'X';
    std::vector<uint8_t> hugeCount = bytes;
    hugeCount[42] = 0x7F; // 32514 layers in a section of a few hundred bytes
    std::vector<uint8_t> manyChannels = bytes;
    manyChannels[61] = 25;
    cHandPsd reversedFile = good;
    reversedFile.layers[0].top = 5;
    cHandPsd depth32 = good;
    depth32.depth = 32;
    cHandPsd lab1bit = good;
    lab1bit.depth = 1;
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        const char* reason;
    } cases[] = {
        {"version 2", version2, "version 1"},
        {"signature", signature, "version 1"},
        {"huge size in a small file", put32(put32(bytes, 14, 16000), 18, 16000), "merged image is larger"},
        {"size beyond the limit", put32(bytes, 18, 40000), "beyond the limit"},
        {"layer section beyond the file", put32(bytes, 34, 100000), "layer section"},
        {"colour data beyond the file", put32(bytes, 26, 100000), "colour mode data"},
        {"layer count beyond the section", hugeCount, "do not fit"},
        {"more than 24 channels", manyChannels, "24 channels"},
        {"reversed rectangle", reversedFile.Bytes(), "reversed"},
        {"depth 32", depth32.Bytes(), "depth"},
        {"1-bit RGB", lab1bit.Bytes(), "bitmap"},
        {"channel data beyond the file", put32(bytes, 64, 100000), "end of the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PutFile(Path("bad.psd"), c.file);
        cPSDReader reader(FileOf(Path("bad.psd")));
        EXPECT_NE(reader.GetStatus(), 0);
        EXPECT_NE(reader.Reason().find(c.reason), std::string::npos) << reader.Reason();
        EXPECT_EQ(CreatePSDReader(FileOf(Path("bad.psd"))), nullptr);
    }
    // Every prefix: refused, or read without passing its end (the sanitisers watch).
    for (size_t length = 0; length < bytes.size(); ++length) {
        PutFile(Path("cut.psd"), std::vector<uint8_t>(bytes.begin(), bytes.begin() + std::ptrdiff_t(length)));
        cPSDReader reader(FileOf(Path("cut.psd")));
        cRGBABlock image(4, 2);
        reader.ReadMergedImage(image);
        for (int32_t n = 0; n < reader.LayerCount(); ++n)
            reader.ReadLayer(n, image);
    }
    // The good file itself: a layer of two channels is grey.
    PutFile(Path("good.psd"), bytes);
    cPSDReader reader(FileOf(Path("good.psd")));
    ASSERT_EQ(reader.GetStatus(), 0);
    cRGBABlock image(4, 2);
    EXPECT_EQ(reader.ReadLayer(0, image), 0);
    EXPECT_EQ(image.At(3, 1), (cRGBAPixel{9, 9, 9, 255}));
    // A file that is no document at all: the probe says so, and a missing file fails to open.
    WriteTestFile(mFolder / "text.psd", "not a picture");
    EXPECT_EQ(ProbePSDFile(Path("text.psd").c_str(), nullptr, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(ProbePSDFile(Path("missing.psd").c_str(), nullptr, nullptr, nullptr, nullptr), -1);
}

} // namespace
