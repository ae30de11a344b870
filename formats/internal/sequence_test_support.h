#pragma once
// Test support for image sequences: frames whose left and right halves have colours of their own, written as
// numbered files or a GIF animation by ImageMagick, and probes of those colours.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "formats/internal/codec_image_test_support.h"
#include "image/rgba_block.h"
#include "platform/testing/run_program.h"

// Opaque colours (0xAARRGGBB) of the halves of frame k (0 to 7).
inline uint32_t SequenceLeftColour(int32_t k) {
    static const uint32_t colours[] = {0xffc02010, 0xff20c010, 0xff1020c0, 0xffc0c020,
                                       0xff20c0c0, 0xffc020c0, 0xff604020, 0xff206040};
    return colours[k % 8];
}
inline uint32_t SequenceRightColour(int32_t k) {
    static const uint32_t colours[] = {0xff000000, 0xffffffff, 0xff808080, 0xff400000,
                                       0xff004000, 0xff000040, 0xffe0e0e0, 0xff303030};
    return colours[k % 8];
}

// Frame k: the left half (x < width / 2) and the right half in their colours.
inline void FillSequenceFrame(cRGBABlock& image, int32_t k) {
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x)
            image.At(x, y) = ArgbPixel(x < image.Width() / 2 ? SequenceLeftColour(k) : SequenceRightColour(k));
}

// Writes frames 0 to count - 1 through ImageMagick as the files the names give (one per frame), each
// width x height. True when every file was written.
inline bool WriteFramesWithImageMagick(const std::vector<std::string>& names, int32_t width, int32_t height,
                                       const std::string& rawPath) {
    for (size_t k = 0; k < names.size(); ++k) {
        cRGBABlock frame(width, height);
        FillSequenceFrame(frame, static_cast<int32_t>(k));
        if (!WriteWithImageMagick(Straight(frame), rawPath, {}, names[k]))
            return false;
    }
    return true;
}

// A GIF animation of frames 0 to count - 1 with the delay in hundredths of a second, made by ImageMagick from PNG
// frames written beside it. True when written.
inline bool WriteGifWithImageMagick(const std::string& folder, const std::string& output, int32_t count, int32_t width,
                                    int32_t height, int32_t delay) {
    std::vector<std::string> frames;
    for (int32_t k = 0; k < count; ++k)
        frames.push_back(folder + "/gif_frame_" + std::to_string(k) + ".png");
    if (!WriteFramesWithImageMagick(frames, width, height, folder + "/gif_frame.raw"))
        return false;
    std::vector<std::string> arguments = {"convert", "-delay", std::to_string(delay)};
    arguments.insert(arguments.end(), frames.begin(), frames.end());
    arguments.insert(arguments.end(), {"-loop", "0", output});
    return RunProgram(arguments) == 0;
}
