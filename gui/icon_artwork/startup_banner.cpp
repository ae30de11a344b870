#include "gui/icon_artwork/startup_banner.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "formats/deep_file.h"
#include "image/rgba_block.h"

namespace {

constexpr int32_t kBannerPixelsWide = 382;
constexpr int32_t kBannerPixelsHigh = 191;
constexpr int32_t kBannerFrames = 24;
constexpr double kBannerRate = 12.0;
constexpr double kGroundY = 160.0;
constexpr double kBallRadius = 14.0;
// How many earlier positions each frame shows, fainter the older they are.
constexpr int32_t kOnionSkins = 3;

struct sBallPose {
    double x;
    double y;
    // Width over height: above 1 while the ball is squashed on the ground.
    double squash;
};

// The ball's centre and squash at frame `frame`: it crosses the picture from the left in three bounces, each lower
// than the one before, and comes to rest on the ground at the last frame.
sBallPose BallPose(int32_t frame) {
    const double t = double(frame) / (kBannerFrames - 1);
    const double x = 36.0 + t * (kBannerPixelsWide - 84.0);
    if (frame >= kBannerFrames - 1)
        return {x, kGroundY - kBallRadius, 1.0};
    // Three arcs of falling heights, of 9, 8 and 6 frames: the last ends on the ground at the last frame.
    const double arcs[] = {9.0, 8.0, 6.0};
    const double heights[] = {118.0, 64.0, 26.0};
    double start = 0.0;
    for (int32_t i = 0; i < 3; ++i) {
        const double length = arcs[i];
        if (frame < start + length || i == 2) {
            const double u = std::clamp((frame - start) / length, 0.0, 1.0);
            // The first arc starts at its top; the others leave the ground.
            const double phase = i == 0 ? 0.5 + u * 0.5 : u;
            const double lift = heights[i] * 4.0 * phase * (1.0 - phase);
            const bool landing = u >= 1.0 || (frame - start) == 0.0;
            const double squash = landing && i > 0 ? 1.25 : 1.0;
            return {x, kGroundY - kBallRadius / squash - lift, squash};
        }
        start += length;
    }
    return {x, kGroundY - kBallRadius, 1.0};
}

struct sColour {
    double r;
    double g;
    double b;
};

void Blend(cRGBAPixel& pixel, const sColour& colour, double cover) {
    const auto mix = [cover](uint8_t under, double over) {
        return uint8_t(std::lround(under + (over - under) * cover));
    };
    pixel.r = mix(pixel.r, colour.r);
    pixel.g = mix(pixel.g, colour.g);
    pixel.b = mix(pixel.b, colour.b);
}

// The sky darkening upward and the ground as a band with a line on its top.
void PaintBackdrop(cRGBABlock& image) {
    for (int32_t y = 0; y < image.Height(); ++y) {
        for (int32_t x = 0; x < image.Width(); ++x) {
            cRGBAPixel& pixel = image.At(x, y);
            const double t = double(y) / image.Height();
            const bool ground = y >= int32_t(kGroundY);
            pixel.r = uint8_t(ground ? 58 : 34 + 40 * t);
            pixel.g = uint8_t(ground ? 54 : 40 + 46 * t);
            pixel.b = uint8_t(ground ? 50 : 62 + 58 * t);
            pixel.a = 255;
            if (y == int32_t(kGroundY))
                pixel.r = pixel.g = pixel.b = 150;
        }
    }
}

// The ball as an ellipse, sampled 4 x 4 per pixel at its edge.
void PaintBall(cRGBABlock& image, const sBallPose& pose, const sColour& colour, double opacity) {
    const double rx = kBallRadius * pose.squash;
    const double ry = kBallRadius / pose.squash;
    const int32_t x0 = std::max(0, int32_t(std::floor(pose.x - rx)));
    const int32_t x1 = std::min(image.Width() - 1, int32_t(std::ceil(pose.x + rx)));
    const int32_t y0 = std::max(0, int32_t(std::floor(pose.y - ry)));
    const int32_t y1 = std::min(image.Height() - 1, int32_t(std::ceil(pose.y + ry)));
    for (int32_t y = y0; y <= y1; ++y) {
        for (int32_t x = x0; x <= x1; ++x) {
            int32_t hits = 0;
            for (int32_t sy = 0; sy < 4; ++sy) {
                for (int32_t sx = 0; sx < 4; ++sx) {
                    const double dx = (x + (sx + 0.5) / 4 - pose.x) / rx;
                    const double dy = (y + (sy + 0.5) / 4 - pose.y) / ry;
                    hits += dx * dx + dy * dy <= 1.0 ? 1 : 0;
                }
            }
            if (hits > 0)
                Blend(image.At(x, y), colour, opacity * hits / 16.0);
        }
    }
}

void PaintBannerFrame(cRGBABlock& image, int32_t frame) {
    PaintBackdrop(image);
    // The path so far as a dotted arc.
    for (int32_t earlier = 0; earlier < frame; ++earlier) {
        const sBallPose pose = BallPose(earlier);
        const int32_t x = int32_t(std::lround(pose.x));
        const int32_t y = int32_t(std::lround(pose.y));
        if (x >= 0 && x < image.Width() && y >= 0 && y < image.Height())
            Blend(image.At(x, y), {220, 220, 230}, 0.8);
    }
    for (int32_t skin = kOnionSkins; skin >= 1; --skin) {
        if (frame - skin >= 0)
            PaintBall(image, BallPose(frame - skin), {120, 170, 230}, 0.45 / skin);
    }
    PaintBall(image, BallPose(frame), {236, 96, 64}, 1.0);
}

} // namespace

bool WriteStartupBanner(const std::string& dataFolder) {
    std::error_code error;
    std::filesystem::create_directories(dataFolder, error);
    const std::string path = (std::filesystem::path(dataFolder) / "english.tamsel.dip").string();
    cRGBABlock image(kBannerPixelsWide, kBannerPixelsHigh);
    if (!image.HasPixels()) {
        std::fprintf(stderr, "out of memory drawing the start-up banner\n");
        return false;
    }
    PaintBannerFrame(image, 0);
    cDeepWriter* writer = OpenDeepWriter(path.c_str(), &image, kBannerRate, 24);
    if (writer == nullptr) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    bool written = true;
    for (int32_t frame = 0; frame < kBannerFrames && written; ++frame) {
        PaintBannerFrame(image, frame);
        written = WriteDeepFrame(writer, &image) != 0;
    }
    if (CloseDeepWriter(writer) != 1 || !written) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}
