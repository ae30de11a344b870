#include "effects/values/sequence_source.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "document/internal/clip_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "formats/codecs/png_file.h"
#include "formats/probe/image_file_cache.h"
#include "formats/probe/image_format_registry.h"
#include "foundation/config_file.h"
#include "foundation/internal/file_test_support.h"
#include "gui/menu.h"
#include "image/rgba_block.h"
#include "platform/testing/temp_folder.h"

namespace {

// A PNG of width x height filled with one colour (ARGB), its folders made.
std::string WritePng(const std::string& path, int32_t width, int32_t height, uint32_t colour) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    cRGBABlock image(width, height);
    image.Fill(&colour);
    EXPECT_EQ(SavePng32(PathOf(path), &image, 6), 1);
    return path;
}

cWString Wide(const std::string& text) {
    return MultiByteToWString(text.c_str(), 1);
}

class SequenceSourceFiles : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterImageFormats();
        ClearImageFileInfoCache();
    }
    void TearDown() override { ClearImageFileInfoCache(); }
    cTempFolder mFolder;
};

TEST(SequenceSourceValue, TheDefaultIsTheSoftSpot) {
    cSequenceSource spot;
    EXPECT_EQ(spot.Type(), cSequenceSource::kTypeSpot);
    EXPECT_EQ(spot.GetWidth(), 64);
    EXPECT_EQ(spot.GetHeight(), 64);
    EXPECT_EQ(spot.GetFrameCount(), 1);
    double x = 0, y = 0, third = 1;
    spot.GetHotSpot(x, y, third);
    EXPECT_EQ(x, 32.0);
    EXPECT_EQ(y, 32.0);
    EXPECT_EQ(third, 0.0);
    cRGBABlock* frame = spot.GetFrame(0);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(spot.GetFrame(-4), frame);
    EXPECT_EQ(spot.GetFrame(12), frame);
    EXPECT_EQ(frame->At(32, 32), (cRGBAPixel{255, 255, 255, 255}));
    EXPECT_EQ(frame->At(32, 16), (cRGBAPixel{128, 128, 128, 128})); // 255 - trunc(510 / 64 x 16)
    EXPECT_EQ(frame->At(32, 0).a, 0);                               // radius 32: fully transparent
    EXPECT_EQ(frame->At(0, 0).a, 0);

    // Copies share the opened picture; the last one frees it.
    auto first = std::make_unique<cSequenceSource>(spot);
    cSequenceSource second;
    second = *first;
    EXPECT_TRUE(second.SharesPictureWith(spot));
    first.reset();
    EXPECT_EQ(second.GetFrame(0), frame);
    EXPECT_EQ(second.GetFrame(0)->At(32, 32).a, 255);

    spot.AddSearchFolder(cFilePath(u"/a/b"));
    spot.AddSearchFolder(cFilePath(u"/a/b"));
    spot.AddSearchFolder(cFilePath(u"/a/c"));
    EXPECT_EQ(spot.SearchFolderCount(), 2);
}

TEST_F(SequenceSourceFiles, HotSpotModesPlaceTheHotSpotOnThePicture) {
    const std::string png = WritePng(mFolder / "sprite.png", 100, 50, 0xFF00FF00u);
    cSequenceSource source;
    ASSERT_TRUE(source.Set(cSequenceSource::kTypeFile, 0, 0, Wide(png), false));
    EXPECT_EQ(source.GetWidth(), 100);
    EXPECT_EQ(source.GetHeight(), 50);
    EXPECT_EQ(source.GetFrame(0)->At(5, 5), (cRGBAPixel{0, 255, 0, 255}));
    const struct {
        int32_t mode;
        double x, y;
    } cases[] = {{0, 50, 25}, {1, 0, 0},    {2, 100, 0}, {3, 100, 50}, {4, 0, 50},
                 {6, 0, 25},  {7, 100, 25}, {8, 50, 0},  {9, 50, 50},  {42, 50, 25}};
    for (const auto& c : cases) {
        source.SetHotSpotMode(c.mode);
        double x = -1, y = -1, third = -1;
        source.GetHotSpot(x, y, third);
        EXPECT_EQ(x, c.x) << c.mode;
        EXPECT_EQ(y, c.y) << c.mode;
        EXPECT_EQ(third, 0.0) << c.mode;
    }
    // A dragged hot spot stays in mode 5 when the picture is opened again.
    source.SetHotSpotMode(cSequenceSource::kHotSpotUser);
    source.SetHotSpot(12.5, 7.0);
    ASSERT_TRUE(source.Set(cSequenceSource::kTypeFile, 0, 0, Wide(png), true));
    double x = 0, y = 0, third = 0;
    source.GetHotSpot(x, y, third);
    EXPECT_EQ(x, 12.5);
    EXPECT_EQ(y, 7.0);

    // Saved and loaded again: the same file, mode and hot spot.
    cConfigFile file;
    const cWString section(u"P");
    source.Save(file, section, cWString(u"s"));
    EXPECT_EQ(file.GetString(section, cWString(u"sHandle"), u"").View(), u"12.5 7 0");
    cSequenceSource loaded;
    EXPECT_TRUE(loaded.Load(file, section, cWString(u"s")));
    EXPECT_TRUE(loaded == source);
    EXPECT_EQ(loaded.GetWidth(), 100);

    // A file that cannot be read shows the spot instead.
    const std::string junk = mFolder / "junk.png";
    FILE* out = fopen(junk.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    fputs("not a picture", out);
    fclose(out);
    ASSERT_TRUE(source.Set(cSequenceSource::kTypeFile, 0, 0, Wide(junk), false));
    EXPECT_EQ(source.GetWidth(), 64);
    EXPECT_EQ(source.GetFrameCount(), 1);
}

// A missing a/b/c.png is looked for in each folder F as F/a/b/c.png and F/b/c.png, then in F's parent the same way.
TEST_F(SequenceSourceFiles, AMovedFileIsFoundInTheSearchFolders) {
    const std::string root = mFolder.Path();
    const std::string missing = "/gone/a/b/c.png";
    const struct {
        const char* what;
        const char* placed; // relative to the temporary folder
        bool found;
    } cases[] = {
        {"whole name in the folder", "F/gone/a/b/c.png", true},
        {"without the first component", "F/a/b/c.png", true},
        {"two components", "F/b/c.png", true},
        {"the file name alone is never tried", "F/c.png", false},
        {"in the folder's parent", "b/c.png", true},
        {"nowhere", "G/b/c.png", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(root + "/F");
        std::filesystem::remove_all(root + "/G");
        std::filesystem::remove_all(root + "/b");
        std::filesystem::create_directories(root + "/F");
        const std::string placed = WritePng(root + "/" + c.placed, 4, 4, 0xFFFF0000u);
        const cWString found = cSequenceSource::FindFile(Wide(missing), std::vector<cFilePath>{PathOf(root + "/F")});
        EXPECT_EQ(cFilePath(found) == PathOf(placed), c.found) << cNarrowText(found).Data();
        if (!c.found) {
            EXPECT_EQ(found.View(), Wide(missing).View());
        }
    }
    // Set looks there too, and the value then names the place it was found.
    std::filesystem::remove_all(root + "/F");
    const std::string placed = WritePng(root + "/F/b/c.png", 6, 3, 0xFFFF0000u);
    cSequenceSource source;
    source.AddSearchFolder(PathOf(root + "/F"));
    source.Set(cSequenceSource::kTypeFile, 0, 0, Wide(missing), false);
    EXPECT_TRUE(cFilePath(source.FileName()) == PathOf(placed));
    EXPECT_EQ(source.GetWidth(), 6);
}

// An interlaced clip of 10 frames counts 20: each frame once per field, the field order's field first.
class SequenceSourceClip : public cClipTest {
protected:
    void SetUp() override {
        OpenDocument(4, 4, u"Plain");
        mFields = new cMultiProject(4, 4, cWString(u"Fields"), 24.0, 1.0, 1, 0, mDocument.get());
        cLayer* layer = mFields->mCurrentLayer;
        for (int32_t f = 0; f < 10; ++f) {
            if (f > 0) {
                ASSERT_TRUE(layer->InsertEmptyFrame(f - 1));
            }
            cRGBABlock image(4, 4);
            for (int32_t y = 0; y < 4; ++y)
                for (int32_t x = 0; x < 4; ++x)
                    image.At(x, y) = cRGBAPixel{0, static_cast<uint8_t>(y % 2), static_cast<uint8_t>(f), 255};
            ASSERT_EQ(layer->SetImage(image, f, nullptr), 1);
        }
    }
    void TearDown() override {
        cMultiProject::Close(mFields);
        cClipTest::TearDown();
    }
    cMultiProject* mFields = nullptr;
};

TEST_F(SequenceSourceClip, InterlacedClipsDeliverEachFieldAsAFrame) {
    cSequenceSource source;
    const int32_t index = GetClipList().IndexOf(mFields);
    ASSERT_GE(index, 0);
    source.Set(cSequenceSource::kTypeClip + index, static_cast<int32_t>(mFields->mId), 0, mFields->mName, false);
    EXPECT_EQ(source.GetFrameCount(), 20);
    EXPECT_EQ(source.GetWidth(), 4);
    // Field 1 (the odd rows) for even indices, field 2 (the even rows) for odd ones; both from clip frame 3.
    cRGBABlock* even = source.GetFrame(6);
    ASSERT_NE(even, nullptr);
    EXPECT_EQ(even->At(1, 0).r, 3);
    EXPECT_EQ(even->At(1, 0).g, 1);
    EXPECT_EQ(even->At(1, 3).g, 1);
    cRGBABlock* odd = source.GetFrame(7);
    EXPECT_EQ(odd->At(1, 0).r, 3);
    EXPECT_EQ(odd->At(1, 0).g, 0);
    EXPECT_EQ(odd->At(1, 3).g, 0);
    EXPECT_EQ(source.GetFrame(99)->At(0, 0).r, 9);

    // Saved and loaded: the open clip is found by its name.
    cConfigFile file;
    const cWString section(u"P");
    source.Save(file, section, cWString(u"q"));
    cSequenceSource loaded;
    EXPECT_TRUE(loaded.Load(file, section, cWString(u"q")));
    EXPECT_EQ(loaded.Type(), source.Type());
    EXPECT_EQ(loaded.ClipId(), static_cast<int32_t>(mFields->mId));
    EXPECT_EQ(loaded.GetFrameCount(), 20);

    // The popup: the spot, an image file, then one item per clip of the program, the selected one marked.
    const std::unique_ptr<cAIMenu> menu(cSequenceSource::BuildMenu(source.Type()));
    ASSERT_EQ(menu->mCount, 2 + GetClipList().Count());
    EXPECT_EQ(menu->mItems[0].id, cSequenceSource::kTypeSpot);
    EXPECT_EQ(menu->mItems[1].id, cSequenceSource::kTypeFile);
    const cAIMenuItem& item = menu->mItems[2 + index];
    EXPECT_EQ(item.id, source.Type());
    EXPECT_NE(item.flags & kMenuItemMarked, 0u);
    EXPECT_TRUE(item.label->EndsWithNoCase(cWString(u"Fields")));
}

} // namespace
