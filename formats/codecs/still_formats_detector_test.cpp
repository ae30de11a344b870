// The JPEG, BMP and PCX readers as the detector sees them: recognised by extension and content with their format
// codes and sizes, loaded through the registry, and a file that the probe accepts but the reader refuses reported
// with its name and the reason.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "formats/codecs/bmp_file.h"
#include "formats/codecs/jpeg_file.h"
#include "formats/codecs/pcx_file.h"
#include "formats/internal/codec_image_test_support.h"
#include "formats/internal/file_test_support.h"
#include "formats/probe/image_format_registry.h"
#include "foundation/file_path.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"
#include "platform/testing/temp_folder.h"

namespace {

std::vector<cWString> gDetectorWarnings;
void CollectDetectorWarning(const cWString& message, const cWString&) {
    gDetectorWarnings.push_back(message);
}

TEST(StillFormatsDetector, RecognisesLoadsAndReportsRefusals) {
    RegisterImageFormats();
    cTempFolder folder;
    cRGBABlock image(33, 17);
    FillGradient(image);
    ASSERT_EQ(WriteJpegFile(90, (folder / "a.jpg").c_str(), &image), 1);
    ASSERT_NE(WriteBMP24((folder / "a.bmp").c_str(), &image), 0);
    ASSERT_EQ(WritePCX24((folder / "a.pcx").c_str(), &image), 1);

    // Files whose headers still read: the JPEG cut short, the BMP declaring RLE4, the PCX without its palette marker.
    const std::vector<uint8_t> jpeg = FileBytes(folder / "a.jpg");
    PutFile(folder / "cut.jpg", std::vector<uint8_t>(jpeg.begin(), jpeg.end() - 30));
    std::vector<uint8_t> bmp = FileBytes(folder / "a.bmp");
    bmp[30] = 2; // RLE4, which the reader refuses
    PutFile(folder / "cut.bmp", bmp);
    std::vector<uint8_t> pcx = FileBytes(folder / "a.pcx");
    pcx[1] = 5;
    pcx[65] = 1; // one plane: the last 769 bytes should be the palette
    PutFile(folder / "cut.pcx", pcx);

    struct Case {
        const char* name;
        int32_t format;
        const char* damaged;
    } cases[] = {{"a.jpg", kImageFormatJpeg, "cut.jpg"},
                 {"a.bmp", kImageFormatBmp, "cut.bmp"},
                 {"a.pcx", kImageFormatPcx, "cut.pcx"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cImageFileInfo info;
        EXPECT_EQ(DetectImageFileFormat(PathOf(folder / c.name), &info, true), c.format);
        EXPECT_EQ(info.width, 33);
        EXPECT_EQ(info.height, 17);
        std::unique_ptr<cRGBABlock> preview(LoadPreviewImage(PathOf(folder / c.name)));
        ASSERT_NE(preview, nullptr);
        EXPECT_LE(LargestDifference(image, *preview), c.format == kImageFormatJpeg ? 16 : 0);

        // Another extension is not looked at.
        const std::string renamed = folder / (std::string(c.name) + ".dat");
        PutFile(renamed, FileBytes(folder / c.name));
        EXPECT_EQ(DetectImageFileFormat(PathOf(renamed), &info, true), -1);

        gDetectorWarnings.clear();
        nBase::nUserInteraction::SetWarningHook(&CollectDetectorWarning);
        EXPECT_EQ(DetectImageFileFormat(PathOf(folder / c.damaged), &info, true), c.format);
        EXPECT_TRUE(gDetectorWarnings.empty());
        EXPECT_EQ(LoadPreviewImage(PathOf(folder / c.damaged)), nullptr);
        nBase::nUserInteraction::SetWarningHook(nullptr);
        ASSERT_EQ(gDetectorWarnings.size(), 1u);
        const std::string text(cNarrowText(gDetectorWarnings[0], true).View());
        EXPECT_NE(text.find(folder / c.damaged), std::string::npos) << text;
        EXPECT_GT(text.size(), (folder / c.damaged).size() + 10) << text;
    }
}

} // namespace
