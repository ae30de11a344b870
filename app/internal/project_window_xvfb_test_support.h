#pragma once
// What the end-to-end tests of the project window share: a project of one clip written with the document's own
// saving for the program to open, the box that one colour takes in a picture of the program's window, and the columns
// the timeline's current-frame lines take in it.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/internal/picture_scan_test_support.h"
#include "app/internal/window_picture_test_support.h"
#include "document/image_change.h"
#include "document/internal/project_test_support.h"
#include "document/layer.h"
#include "document/file/project_file.h"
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

// The box of the points of rows [fromRow, toRow) of a picture `width` wide where `take` (x, y) holds.
template <class tTake> cBox BoxWhere(int32_t width, int32_t fromRow, int32_t toRow, const tTake& take) {
    cBox box;
    for (int32_t y = fromRow; y < toRow; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            if (!take(x, y))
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

inline cBox BoxOfPixels(const nPictureScan::cPixelBox& pixels) {
    cBox box;
    box.left = pixels.left;
    box.top = pixels.top;
    box.right = pixels.right;
    box.bottom = pixels.bottom;
    box.count = pixels.count;
    return box;
}

// Only the rows above `below` are searched when it is given.
inline cBox FindColour(const nWindowPicture::cWindowPicture& picture, uint32_t colour, int32_t below = 1 << 30) {
    return BoxOfPixels(
        nPictureScan::BoxOfColour(picture.pixels.data(), picture.width, 0, std::min(picture.height, below), colour));
}

// The box of the pixels that differ between two pictures, in the rows from `fromRow` up to `toRow` (exclusive);
// empty for pictures of different sizes (a window that went away reads as an empty picture).
inline cBox Difference(const nWindowPicture::cWindowPicture& a, const nWindowPicture::cWindowPicture& b,
                       int32_t fromRow = 0, int32_t toRow = 1 << 30) {
    if (a.width != b.width || a.height != b.height)
        return cBox();
    return BoxOfPixels(
        nPictureScan::BoxOfDifference(a.pixels.data(), b.pixels.data(), a.width, fromRow, std::min(a.height, toRow)));
}

// How many pixels differ between two pictures of one size within a box's columns and the rows top to bottom.
inline int32_t ChangedPixels(const nWindowPicture::cWindowPicture& a, const nWindowPicture::cWindowPicture& b,
                             const cBox& box, int32_t top, int32_t bottom) {
    int32_t n = 0;
    for (int32_t y = top; y <= bottom; ++y)
        for (int32_t x = box.left; x <= box.right; ++x)
            n += a.At(x, y) != b.At(x, y) ? 1 : 0;
    return n;
}

// Writes a project of one new clip of width x height to the path once `fill` has made the clip's content (it answers
// whether the clip is to be written), and closes it again; the path.
inline std::string WriteNewClipProject(const std::string& path, int32_t width, int32_t height,
                                       const std::function<bool(cMultiProject*)>& fill) {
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
    EXPECT_NE(clip, nullptr);
    if (clip != nullptr && fill(clip)) {
        document->SetFilePath(PathOf(path));
        EXPECT_EQ(document->WriteFile(), 0);
    }
    CloseDocumentsOpenedSince(before);
    InstallProjectNeighbours(nullptr);
    return path;
}

// Writes a project of one clip of width x height whose current frame shows colour(x, y) (0xRRGGBB, opaque) at each
// pixel to the path, and closes it again; `more`, when given, then adds to the clip before it is written. The path.
inline std::string WriteOneClipProject(const std::string& path, int32_t width, int32_t height,
                                       const std::function<uint32_t(int32_t, int32_t)>& colour,
                                       const std::function<void(cMultiProject*)>& more = nullptr) {
    return WriteNewClipProject(path, width, height, [&](cMultiProject* clip) {
        cRGBABlock* image = GetCurrentImage();
        EXPECT_NE(image, nullptr);
        if (image == nullptr)
            return false;
        for (int32_t y = 0; y < image->Height(); ++y)
            for (int32_t x = 0; x < image->Width(); ++x)
                image->At(x, y) = ArgbPixel(0xff000000u | colour(x, y));
        MarkDirtyTiles(0, 0, width - 1, height - 1);
        EXPECT_EQ(clip->CommitCurrentImage(clip->mCurrentFrame), 0);
        if (more)
            more(clip);
        return true;
    });
}

// A point of a canvas given as fractions of its width and height.
struct cCanvasFraction {
    double x;
    double y;
};

// On the canvas of a 480 x 300 clip at 100 %, the floating panels at their places after a fresh start cover the left
// edge (the tools panel) and the middle of the upper half (the main panel), and they stay in front of the project
// window: strokes run through the free lower right band, from left to right, rising a little.
inline constexpr cCanvasFraction kStrokeFrom{0.42, 0.84};
inline constexpr cCanvasFraction kStrokeTo{0.92, 0.76};

// Probes of the free canvas well away from that stroke, in screen pixels of the window's picture.
inline std::vector<std::pair<int32_t, int32_t>> AwayProbes(const cBox& canvas) {
    std::vector<std::pair<int32_t, int32_t>> probes;
    for (const cCanvasFraction f : {cCanvasFraction{0.6, 0.12}, cCanvasFraction{0.95, 0.45}, cCanvasFraction{0.2, 0.15},
                                    cCanvasFraction{0.3, 0.7}})
        probes.push_back({canvas.left + int32_t(f.x * canvas.Width()), canvas.top + int32_t(f.y * canvas.Height())});
    return probes;
}

} // namespace nProjectWindowXvfbTest

namespace nProjectWindowXvfbTest {

// Writes a project of one clip of width x height whose layer holds `frames` frames, frame f filled with colour(f)
// (0xRRGGBB, opaque); the image of frame `held` is held over the `extra` frames after it (an exposure), which take
// the frame numbers that follow, so the layer ends at frames + extra - 1. A slidable layer is not locked in time (a
// new clip's first layer is, by the layer defaults). The path.
inline std::string WriteFramesProject(const std::string& path, int32_t width, int32_t height, int32_t frames,
                                      int32_t held, int32_t extra, const std::function<uint32_t(int32_t)>& colour,
                                      bool slidable = false,
                                      const std::function<void(cMultiProject*)>& more = nullptr) {
    return WriteNewClipProject(path, width, height, [&](cMultiProject* clip) {
        cLayer* layer = clip->mCurrentLayer;
        EXPECT_NE(layer, nullptr);
        if (layer == nullptr)
            return false;
        cRGBABlock image(width, height);
        int32_t frame = 0;
        for (int32_t f = 0; f < frames; ++f, ++frame) {
            if (frame > 0) {
                EXPECT_TRUE(layer->InsertEmptyFrame(frame - 1));
            }
            for (int32_t y = 0; y < height; ++y)
                for (int32_t x = 0; x < width; ++x)
                    image.At(x, y) = ArgbPixel(0xff000000u | colour(f));
            EXPECT_EQ(layer->SetImage(image, frame, nullptr), 1);
            if (f == held) {
                EXPECT_TRUE(layer->AddExposures(frame, extra));
                frame += extra;
            }
        }
        if (slidable) {
            layer->mFlags &= ~cLayer::kFlagLockPosition;
        }
        clip->mCurrentFrame = 0;
        if (more)
            more(clip);
        return true;
    });
}

} // namespace nProjectWindowXvfbTest

namespace nProjectWindowXvfbTest {

// The clip the playback tests play: 48 frames of 320 x 200, each of one flat colour.
constexpr int32_t kPlaybackFrames = 48;

// Frame f's colour, 0xRRGGBB: far apart from its neighbours and from the program's greys.
inline uint32_t PlaybackFrameColour(int32_t f) {
    return 0x200000u * uint32_t(1 + f % 6) + 0x002000u * uint32_t(7 - f / 6) + 0x0000c0u;
}

inline std::string WritePlaybackProject(const std::string& path) {
    return WriteFramesProject(path, 320, 200, kPlaybackFrames, -1, 0, PlaybackFrameColour);
}

// The frame the canvas shows (the frame whose colour covers most of a large box), or -1. Playback shows the frames
// from their JPEG-coded proxies, so a colour counts within a few steps of the frame's own in each channel; the
// frames' colours lie 32 steps apart.
inline int32_t PlaybackFrameShown(const nWindowPicture::cWindowPicture& picture) {
    constexpr int32_t kNear = 10;
    int32_t counts[kPlaybackFrames] = {};
    for (int32_t y = 0; y < picture.height; ++y) {
        for (int32_t x = 0; x < picture.width; ++x) {
            const uint32_t c = picture.At(x, y);
            const int32_t r = int32_t((c >> 16) & 0xff), g = int32_t((c >> 8) & 0xff), b = int32_t(c & 0xff);
            const int32_t column = (r + 16) / 32, row = (g + 16) / 32; // the nearest steps of red and green
            if (std::abs(b - 0xc0) > kNear || std::abs(r - 32 * column) > kNear || std::abs(g - 32 * row) > kNear ||
                column < 1 || column > 6 || row > 7)
                continue;
            const int32_t f = (7 - row) * 6 + column - 1;
            if (f >= 0 && f < kPlaybackFrames)
                ++counts[f];
        }
    }
    // The most: a grey panel over the canvas (the timeline notes strip) may match a frame's colour too.
    const int32_t most = int32_t(std::max_element(counts, counts + kPlaybackFrames) - counts);
    return counts[most] > 2000 ? most : -1;
}

} // namespace nProjectWindowXvfbTest

namespace nProjectWindowXvfbTest {

// The current frame's lines in the timeline are a strong red on the grey panel (the screen shows the translucent line
// colour blended).
inline bool IsLineRed(uint32_t colour) {
    const uint32_t red = (colour >> 16) & 0xff, green = (colour >> 8) & 0xff, blue = colour & 0xff;
    return red >= 150 && green < 40 && blue < 40;
}

// A column of the picture that shows the line colour, with its first and last row of it.
struct cLineColumn {
    int32_t x = 0;
    int32_t top = 0;
    int32_t bottom = 0;
};

// The columns that show the line colour over at least `length` rows, from left to right.
inline std::vector<cLineColumn> RedColumns(const nWindowPicture::cWindowPicture& picture, int32_t length) {
    std::vector<cLineColumn> columns;
    for (int32_t x = 0; x < picture.width; ++x) {
        int32_t count = 0, top = -1, bottom = -1;
        for (int32_t y = 0; y < picture.height; ++y) {
            if (!IsLineRed(picture.At(x, y)))
                continue;
            ++count;
            if (top < 0)
                top = y;
            bottom = y;
        }
        if (count >= length)
            columns.push_back({x, top, bottom});
    }
    return columns;
}

} // namespace nProjectWindowXvfbTest
