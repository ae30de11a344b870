#pragma once
// What the end-to-end tests of the project window share: a project of one clip written with the document's own
// saving for the program to open, and the box that one colour takes in a picture of the program's window.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>

#include "app/internal/window_picture_test_support.h"
#include "document/image_change.h"
#include "document/internal/project_test_support.h"
#include "document/project_file.h"
#include "foundation/internal/file_test_support.h"
#include "image/rgba_block.h"

namespace nProjectWindowXvfbTest {

// The box of the picture's pixels of one colour (right and bottom inclusive); empty when there are none.
struct cBox {
    int32_t left = 1 << 30;
    int32_t top = 1 << 30;
    int32_t right = -1;
    int32_t bottom = -1;
    int64_t count = 0;
    bool Empty() const { return count == 0; }
    int32_t Width() const { return right - left + 1; }
    int32_t Height() const { return bottom - top + 1; }
    int32_t CentreX() const { return (left + right) / 2; }
    int32_t CentreY() const { return (top + bottom) / 2; }
};

inline cBox FindColour(const nWindowPicture::cWindowPicture& picture, uint32_t colour) {
    cBox box;
    for (int32_t y = 0; y < picture.height; ++y) {
        for (int32_t x = 0; x < picture.width; ++x) {
            if (picture.At(x, y) != colour)
                continue;
            box.left = std::min(box.left, x);
            box.top = std::min(box.top, y);
            box.right = std::max(box.right, x);
            box.bottom = std::max(box.bottom, y);
            ++box.count;
        }
    }
    return box;
}

// Writes a project of one clip of width x height whose current frame shows colour(x, y) (0xRRGGBB, opaque) at each
// pixel to the path, and closes it again; the path.
inline std::string WriteOneClipProject(const std::string& path, int32_t width, int32_t height,
                                       const std::function<uint32_t(int32_t, int32_t)>& colour) {
    cScopedDiskMap diskMap;
    cProjectNeighbours neighbours;
    EXPECT_TRUE(diskMap.IsOpen());
    InstallProjectNeighbours(&neighbours);
    SetCurrentStoryboard(nullptr);
    SetActiveDocument(nullptr);
    const int32_t before = CountOpenDocuments();
    auto* document = new cStoryboard(width, height, 24.0, 1.0, 0, 0, false);
    document->Activate();
    cMultiProject* clip = GetCurrentProject();
    cRGBABlock* image = GetCurrentImage();
    EXPECT_NE(clip, nullptr);
    EXPECT_NE(image, nullptr);
    if (clip != nullptr && image != nullptr) {
        for (int32_t y = 0; y < image->Height(); ++y)
            for (int32_t x = 0; x < image->Width(); ++x)
                image->At(x, y) = ArgbPixel(0xff000000u | colour(x, y));
        MarkDirtyTiles(0, 0, width - 1, height - 1);
        EXPECT_EQ(clip->CommitCurrentImage(clip->mCurrentFrame), 0);
        document->SetFilePath(PathOf(path));
        EXPECT_EQ(document->WriteFile(), 0);
    }
    CloseDocumentsOpenedSince(before);
    InstallProjectNeighbours(nullptr);
    return path;
}

} // namespace nProjectWindowXvfbTest
