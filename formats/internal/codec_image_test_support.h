#pragma once
// Test support for the image codecs: pattern images, ImageMagick as the outside reader and writer of files, and a
// fixture that reads files back as the program does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "image/rgba_block.h"
#include "platform/testing/run_program.h"
#include "platform/testing/temp_folder.h"

// Straight red, green, blue, alpha bytes, as ImageMagick's "rgba:" reads and writes them.
struct cStraightPixels {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgba;
};

// Fills an opaque image with smooth gradients, different in each channel.
inline void FillGradient(cRGBABlock& image) {
    const int32_t width = image.Width(), height = image.Height();
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            image.At(x, y) = {uint8_t(255 * x / std::max(1, width - 1)), uint8_t(255 * y / std::max(1, height - 1)),
                              uint8_t(64 + 127 * (x + y) / std::max(1, width + height - 2)), 255};
}

// Fills the image with colours taken from `colours` in a pattern that is different in every row and column.
inline void FillPattern(cRGBABlock& image, const std::vector<cRGBAPixel>& colours) {
    const int32_t width = image.Width(), height = image.Height();
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            image.At(x, y) = colours[size_t(x * 7 + y * 3 + x * y) % colours.size()];
}

// 50 premultiplied colours of rising alpha (5 to 250), magenta and green in turn: a pattern whose translucent pixels
// show how a writer or reader treats alpha.
inline std::vector<cRGBAPixel> TranslucentPattern() {
    std::vector<cRGBAPixel> translucent;
    for (int32_t i = 0; i < 50; ++i) {
        const uint8_t a = uint8_t(i * 5 + 5);
        translucent.push_back(i % 2 == 0 ? cRGBAPixel{a, 0, a, a} : cRGBAPixel{0, a, 0, a});
    }
    return translucent;
}

// The image's pixels made straight (what an outside reader sees of a file with alpha).
inline cStraightPixels Straight(const cRGBABlock& image) {
    cStraightPixels out{image.Width(), image.Height(), {}};
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x) {
            const cRGBAPixel p = image.At(x, y);
            const auto straight = [a = p.a](uint8_t c) { return a == 0 ? c : uint8_t(c * 255 / a); };
            out.rgba.insert(out.rgba.end(), {straight(p.r), straight(p.g), straight(p.b), p.a});
        }
    return out;
}

// The file as ImageMagick reads it; empty pixels when it cannot.
inline cStraightPixels ReadWithImageMagick(const std::string& path) {
    cStraightPixels out;
    std::string size;
    if (RunProgram({"identify", "-format", "%w %h", path + "[0]"}, &size) != 0 ||
        std::sscanf(size.c_str(), "%d %d", &out.width, &out.height) != 2)
        return {};
    std::string bytes;
    // Turned upright: ImageMagick keeps the rows of a Targa file as stored and notes where they start.
    if (RunProgram({"convert", path + "[0]", "-auto-orient", "-depth", "8", "rgba:-"}, &bytes) != 0 ||
        bytes.size() != size_t(out.width) * size_t(out.height) * 4)
        return {};
    out.rgba.assign(bytes.begin(), bytes.end());
    return out;
}

// Image `index` of a many-image file (a layer of a layered document) as ImageMagick reads it, placed on a
// transparent canvas of the given size; no pixels when ImageMagick fails.
inline cStraightPixels ReadImageWithImageMagick(const std::string& path, int32_t index, int32_t width,
                                                int32_t height) {
    cStraightPixels out{width, height, {}};
    std::string bytes;
    if (RunProgram({"convert", "-size", std::to_string(width) + "x" + std::to_string(height), "xc:none",
                    path + "[" + std::to_string(index) + "]", "-background", "none", "-layers", "flatten", "-depth",
                    "8", "rgba:-"},
                   &bytes) != 0)
        return out;
    out.rgba.assign(bytes.begin(), bytes.end());
    return out;
}

// Writes straight pixels through ImageMagick with the given options (before the output name). True when written.
inline bool WriteWithImageMagick(const cStraightPixels& pixels, const std::string& rawPath,
                                 const std::vector<std::string>& options, const std::string& output) {
    FILE* file = std::fopen(rawPath.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(pixels.rgba.data(), 1, pixels.rgba.size(), file) == pixels.rgba.size();
    if (std::fclose(file) != 0 || !written)
        return false;
    std::vector<std::string> arguments = {
        "convert", "-size", std::to_string(pixels.width) + "x" + std::to_string(pixels.height),
        "-depth",  "8",     "rgba:" + rawPath};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.push_back(output);
    return RunProgram(arguments) == 0;
}

// The numbered pictures "<folder>/take_0001.png" to "take_<count>.png" of the size, made by ImageMagick, picture k
// an opaque plain colour of its own (green k * step); their names, or an empty list when one could not be written.
inline std::vector<std::string> WriteNumberedTakes(const std::string& folder, int32_t count, int32_t width,
                                                   int32_t height, int32_t step) {
    std::vector<std::string> names;
    for (int32_t k = 1; k <= count; ++k) {
        char name[32];
        std::snprintf(name, sizeof(name), "/take_%04d.png", k);
        cRGBABlock frame(width, height);
        const uint32_t value = 0xFF000000u | uint32_t(k * step & 0xFF) << 8;
        frame.Fill(&value);
        if (!WriteWithImageMagick(Straight(frame), folder + ".raw", {}, folder + name))
            return {};
        names.push_back(folder + name);
    }
    return names;
}

// The largest difference of any channel between the image (made straight) and the pixels; 256 for another size.
inline int32_t LargestDifference(const cRGBABlock& image, const cStraightPixels& pixels) {
    const cStraightPixels ours = Straight(image);
    if (ours.width != pixels.width || ours.height != pixels.height || ours.rgba.size() != pixels.rgba.size())
        return 256;
    int32_t largest = 0;
    for (size_t i = 0; i < ours.rgba.size(); ++i)
        largest = std::max(largest, std::abs(int32_t(ours.rgba[i]) - int32_t(pixels.rgba[i])));
    return largest;
}

// The largest difference of any channel between two images of the same size; 256 for another size.
inline int32_t LargestDifference(const cRGBABlock& a, const cRGBABlock& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return 256;
    int32_t largest = 0;
    for (int32_t y = 0; y < a.Height(); ++y)
        for (int32_t x = 0; x < a.Width(); ++x) {
            const cRGBAPixel p = a.At(x, y), q = b.At(x, y);
            for (auto [u, v] : {std::pair{p.b, q.b}, {p.g, q.g}, {p.r, q.r}, {p.a, q.a}})
                largest = std::max(largest, std::abs(int32_t(u) - int32_t(v)));
        }
    return largest;
}

// Opaque colours for the patterns of the palette formats' tests.
inline const std::vector<cRGBAPixel> kOpaqueColours = {
    {0, 0, 0, 255}, {255, 255, 255, 255}, {10, 200, 30, 255}, {250, 5, 99, 255}, {128, 64, 32, 255},
};

// A codec test with a temporary folder for its files, reading a file back as the program does: the probe, then the
// reader into an image of the probed size. A probe that gives other bits than kBits refuses (0: any bits).
template <int32_t (*Probe)(const char*, int32_t*, int32_t*, int32_t*),
          int32_t (*Read)(const char*, cRGBABlock*, std::string*), int32_t kBits = 0>
class cProbedReadTest : public ::testing::Test {
protected:
    cTempFolder mFolder;
    std::string Path(const std::string& name) const { return mFolder / name; }

    // False when the probe or the reader refuses.
    bool ReadBack(const std::string& path, std::unique_ptr<cRGBABlock>& image, std::string* reason = nullptr) {
        int32_t width = 0, height = 0, bits = 0;
        image = std::make_unique<cRGBABlock>(1, 1);
        if (Probe(path.c_str(), &width, &height, &bits) != 0 || (kBits != 0 && bits != kBits) ||
            !image->Resize(width, height))
            return false;
        return Read(path.c_str(), image.get(), reason) == 0;
    }
};
