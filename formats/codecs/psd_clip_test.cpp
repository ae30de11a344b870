#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/internal/project_test_support.h"
#include "document/layer.h"
#include "document/layer_creation.h"
#include "document/multi_project.h"
#include "formats/codecs/psd_file.h"
#include "formats/codecs/psd_writer.h"
#include "formats/document_opening.h"
#include "formats/internal/file_test_support.h"
#include "formats/internal/psd_test_support.h"
#include "formats/probe/image_file_cache.h"
#include "formats/savers/builtin_savers.h"
#include "formats/savers/saver_registry.h"
#include "foundation/file_path.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "image/blending_modes.h"
#include "image/rgba_block.h"
#include "platform/testing/temp_folder.h"

namespace {

class PsdClipTest : public cProjectTest {
protected:
    void SetUp() override {
        cProjectTest::SetUp();
        ClearImageFileInfoCache();
    }
    void TearDown() override {
        ClearImageFileInfoCache();
        cProjectTest::TearDown();
    }
    std::string Path(const std::string& name) const { return mFolder / name; }

    // A clip of 12 x 8 whose layers, bottom first, are: "abc" (a red square, Multiply, hidden), "abcd" (a blue
    // square at half opacity, Add); "abcd" is current.
    cMultiProject* MakeClip() {
        cStoryboard* document = NewDocument(12, 8);
        document->Activate();
        cMultiProject* clip = GetCurrentProject();
        cLayer* bottom = clip->FirstLayer();
        bottom->mName = cWString(u"abc");
        bottom->mFlags |= cLayer::kFlagHidden;
        bottom->SetBlendingMode(kBlendMultiply);
        cRGBABlock image(12, 8);
        for (int32_t y = 1; y < 4; ++y)
            for (int32_t x = 2; x < 5; ++x)
                image.At(x, y) = {0, 0, 255, 255};
        bottom->SetImage(image, 0, nullptr);
        cLayer* top = CreateLayer(clip, nullptr, cLayer::kTypeImage);
        top->mName = cWString(u"abcd");
        top->mDensity = 128;
        top->SetBlendingMode(kBlendAdd);
        image.Clear();
        image.At(7, 6) = {255, 0, 0, 255};
        top->SetImage(image, 0, nullptr);
        clip->mCurrentLayer = top;
        return clip;
    }

    cTempFolder mFolder;
};

// A layered document opened (under any name) becomes a document whose layers are the file's, with their names,
// visibility, opacity and modes; the top layer is current and the background a checkerboard.
TEST_F(PsdClipTest, OpensAsADocumentOfItsLayers) {
    cMultiProject* source = MakeClip();
    std::unique_ptr<cFileFormatSaver> saver(CreateSaver(kSaverIdPSD));
    ASSERT_NE(saver, nullptr);
    EXPECT_TRUE(saver->HasWriter());
    saver->SetOutputPath(cWString(MultiByteToWString(Path("scene.psd").c_str(), 1)));
    ASSERT_TRUE(static_cast<cFileFormatSaverProject*>(saver.get())->SaveClip(*source, 0));
    saver.reset();
    ASSERT_EQ(std::rename(Path("scene.psd").c_str(), Path("scene.dat").c_str()), 0);

    const int32_t before = CountOpenDocuments();
    EXPECT_EQ(OpenDocument(PathOf(Path("scene.dat")), 0), 1);
    ASSERT_EQ(CountOpenDocuments(), before + 1);
    cMultiProject* clip = GetCurrentProject();
    ASSERT_NE(clip, source);
    EXPECT_EQ(clip->mWidth, 12);
    EXPECT_EQ(clip->mHeight, 8);
    EXPECT_EQ(clip->GetStoryboard()->GetPath(), PathOf(Path("scene.dat")));
    EXPECT_EQ(clip->mBackgroundFlags & cMultiProject::kBackgroundModeMask, cMultiProject::kBackgroundChecker);
    EXPECT_EQ(clip->mBackgroundColor1, 0xffffffffu);
    EXPECT_EQ(clip->mBackgroundColor2, 0xfff0f0f0u);
    cLayer* top = clip->FirstLayer();
    ASSERT_NE(top, nullptr);
    cLayer* bottom = static_cast<cLayer*>(top->next);
    ASSERT_NE(bottom, nullptr);
    EXPECT_EQ(bottom->next, nullptr);
    EXPECT_EQ(clip->mCurrentLayer, top);
    EXPECT_EQ(top->mName, cWString(u"abcd"));
    EXPECT_EQ(top->mDensity, 128);
    EXPECT_EQ(top->mFlags & cLayer::kFlagHidden, 0u);
    // Add has no key of its own: it comes back as Color.
    EXPECT_EQ(top->GetBlendingMode(), kBlendColor);
    EXPECT_EQ(top->mType, cLayer::kTypeSequence);
    EXPECT_EQ(bottom->mName, cWString(u"abc"));
    EXPECT_NE(bottom->mFlags & cLayer::kFlagHidden, 0u);
    EXPECT_EQ(bottom->GetBlendingMode(), kBlendMultiply);
    cRGBABlock image(12, 8);
    ASSERT_EQ(top->GetImage(image, top->mFirstFrame), 1);
    EXPECT_EQ(image.At(7, 6), (cRGBAPixel{255, 0, 0, 255}));
    EXPECT_EQ(image.At(2, 1), (cRGBAPixel{0, 0, 0, 0}));
    ASSERT_EQ(bottom->GetImage(image, bottom->mFirstFrame), 1);
    EXPECT_EQ(image.At(4, 3), (cRGBAPixel{0, 0, 255, 255}));

    // A flat file opens as a document of one layer holding its picture.
    cRGBABlock flat(5, 3);
    flat.At(4, 2) = {1, 2, 3, 255};
    ASSERT_EQ(WritePSDImage(Path("flat.psd").c_str(), flat), 0);
    EXPECT_EQ(OpenDocument(PathOf(Path("flat.psd")), 0), 1);
    cMultiProject* still = GetCurrentProject();
    ASSERT_EQ(still->mWidth, 5);
    ASSERT_NE(still->mCurrentLayer, nullptr);
    cRGBABlock picture(5, 3);
    ASSERT_EQ(still->mCurrentLayer->GetImage(picture, 0), 1);
    EXPECT_EQ(picture.At(4, 2), (cRGBAPixel{1, 2, 3, 255}));
}

std::vector<std::string> gPsdWarnings;

// A document whose layers are all coded in a way the reader does not read (as ImageMagick codes them by default)
// opens nothing and says why; a frame of it comes back empty, not with an earlier picture.
TEST_F(PsdClipTest, UnreadableLayersAreTold) {
    cHandPsd file{3, 2, 1, 8, 3, {}, {}, false, std::vector<uint8_t>(6, 1)};
    cHandPsdLayer layer;
    layer.bottom = 1;
    layer.right = 2;
    layer.channels = {{0, {0x78, 0x9c, 0, 0}}, {1, {0x78, 0x9c, 0, 0}}};
    file.layers = {layer, layer};
    file.layerCompression = 2;
    PutFile(Path("zip.psd"), file.Bytes());
    gPsdWarnings.clear();
    nBase::nUserInteraction::SetWarningHook(
        [](const cWString& message, const cWString&) { gPsdWarnings.push_back(Narrow(message)); });
    const int32_t before = CountOpenDocuments();
    EXPECT_EQ(OpenDocument(PathOf(Path("zip.psd")), 0), 0);
    EXPECT_EQ(CountOpenDocuments(), before);
    ASSERT_EQ(gPsdWarnings.size(), 1u);
    EXPECT_NE(gPsdWarnings[0].find("none of its layers can be read"), std::string::npos) << gPsdWarnings[0];
    EXPECT_NE(gPsdWarnings[0].find("zip.psd"), std::string::npos) << gPsdWarnings[0];
    std::unique_ptr<cPSDReader> reader(CreatePSDReader(PathOf(Path("zip.psd"))));
    ASSERT_NE(reader, nullptr);
    cRGBABlock frame(2, 1);
    const uint32_t earlier = 0xFF102030;
    frame.Fill(&earlier);
    EXPECT_EQ(reader->ReadFrame(0, &frame), 1);
    EXPECT_TRUE(frame.IsEmpty());
}

// The records of a clip written at a frame: bottom layer first, hidden Multiply as flags 2 and "mul ", Add as
// "norm", opacity as the layer's, and names of 3 and 4 bytes with extra data of 52 and 56 bytes.
TEST_F(PsdClipTest, WritesEachLayerWithItsSettings) {
    cMultiProject* clip = MakeClip();
    ASSERT_EQ(WritePSDClipAtFrame(Path("frame.psd").c_str(), *clip, 0), 0);
    const std::vector<uint8_t> bytes = FileBytes(Path("frame.psd"));
    const auto u32 = [&](size_t at) {
        return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
    };
    constexpr size_t kFirstRecord = 98;
    EXPECT_EQ(std::string(bytes.begin() + kFirstRecord + 42, bytes.begin() + kFirstRecord + 50), "8BIMmul ");
    EXPECT_EQ(bytes[kFirstRecord + 50], 255);
    EXPECT_EQ(bytes[kFirstRecord + 52], 2);
    EXPECT_EQ(u32(kFirstRecord + 54), 52u);
    EXPECT_EQ(std::string(bytes.begin() + kFirstRecord + 106, bytes.begin() + kFirstRecord + 110), "\x03"
                                                                                                   "abc");
    const size_t second = kFirstRecord + 58 + 52;
    EXPECT_EQ(std::string(bytes.begin() + second + 42, bytes.begin() + second + 50), "8BIMnorm");
    EXPECT_EQ(bytes[second + 50], 128);
    EXPECT_EQ(bytes[second + 52], 0);
    EXPECT_EQ(u32(second + 54), 56u);
    EXPECT_EQ(std::string(bytes.begin() + second + 106, bytes.begin() + second + 114), std::string("\x04"
                                                                                                   "abcd\0\0\0",
                                                                                                   8));
    // The rectangles are the boxes of the visible pixels.
    EXPECT_EQ(u32(kFirstRecord), 1u);
    EXPECT_EQ(u32(kFirstRecord + 4), 2u);
    EXPECT_EQ(u32(kFirstRecord + 8), 4u);
    EXPECT_EQ(u32(kFirstRecord + 12), 5u);
    EXPECT_EQ(u32(second), 6u);
    EXPECT_EQ(u32(second + 4), 7u);
}

// Each drawing is a layer: a Sequence layer holding one drawing over frames 0 and 1 and a new one at 2 gives two,
// named after the layer and the frame where each begins; other layers give one at their first frame.
TEST_F(PsdClipTest, WritesEveryDrawingOfTheClip) {
    cMultiProject* clip = MakeClip();
    cLayer* sequence = CreateLayer(clip, nullptr, cLayer::kTypeSequence);
    sequence->mName = cWString(u"walk");
    cRGBABlock image(12, 8);
    image.At(0, 0) = {0, 255, 0, 255};
    ASSERT_EQ(sequence->SetImage(image, 0, nullptr), 1);
    ASSERT_TRUE(sequence->AddExposures(0, 2));
    sequence->BreakExposure(2);
    image.At(1, 1) = {0, 255, 0, 255};
    ASSERT_EQ(sequence->SetImage(image, 2, nullptr), 1);
    ASSERT_EQ(sequence->mLastFrame, 2);
    ASSERT_TRUE(sequence->IsExposure(1));

    const std::vector<cPSDLayerEntry> entries = CollectPSDLayerEntries(*clip);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[2].layer, sequence);
    EXPECT_EQ(entries[2].frame, 0);
    EXPECT_EQ(entries[3].frame, 2);

    std::unique_ptr<cFileFormatSaver> saver(CreateSaver(kSaverIdPSD));
    saver->SetOutputPath(cWString(MultiByteToWString(Path("drawings.psd").c_str(), 1)));
    ASSERT_TRUE(static_cast<cFileFormatSaverProject*>(saver.get())->SaveProject(*clip));
    std::unique_ptr<cPSDReader> reader(CreatePSDReader(PathOf(Path("drawings.psd"))));
    ASSERT_NE(reader, nullptr);
    ASSERT_EQ(reader->LayerCount(), 4);
    const std::vector<std::string> names = {reader->Layers()[0].name, reader->Layers()[1].name,
                                            reader->Layers()[2].name, reader->Layers()[3].name};
    EXPECT_EQ(names, (std::vector<std::string>{"abc-0", "abcd-0", "walk-0", "walk-2"}));
    cRGBABlock frame(12, 8);
    ASSERT_EQ(reader->ReadLayer(3, frame), 0);
    EXPECT_EQ(frame.At(1, 1), (cRGBAPixel{0, 255, 0, 255}));
    ASSERT_EQ(reader->ReadLayer(2, frame), 0);
    EXPECT_EQ(frame.At(1, 1), (cRGBAPixel{0, 0, 0, 0}));
}

} // namespace
