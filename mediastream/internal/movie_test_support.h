#pragma once
// Test support: movies made by the ffmpeg tool from pictures whose colours the test knows, the media stream
// library bound from the runtime tree, and a fixture that binds it with the movie formats registered.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "formats/probe/image_file_cache.h"
#include "formats/probe/image_format_registry.h"
#include "foundation/file_path.h"
#include "foundation/wide_string.h"
#include "mediastream/media_stream_library.h"
#include "mediastream/movie_format.h"
#include "platform/testing/run_program.h"
#include "platform/testing/temp_folder.h"

namespace nMovieTest {

// Frame i's upper half: a colour of its own; its lower half black (so that rows upside down show).
inline uint32_t TopColour(int32_t frame) {
    const uint32_t b = uint32_t(20 + frame * 9) & 0xFF, g = uint32_t(200 - frame * 7) & 0xFF,
                   r = uint32_t(40 + frame * 11) & 0xFF;
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

inline std::vector<uint32_t> FramePixels(int32_t frame, int32_t width, int32_t height) {
    std::vector<uint32_t> pixels(size_t(width) * size_t(height), 0xFF000000u);
    for (int32_t y = 0; y < height / 2; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            pixels[size_t(y) * size_t(width) + size_t(x)] = TopColour(frame);
        }
    }
    return pixels;
}

// Writes the frames as raw B, G, R, A pictures and has ffmpeg encode them with the given output arguments.
// True when ffmpeg succeeded.
inline bool MakeMovie(const std::string& folder, const std::string& output, int32_t frames, int32_t width,
                      int32_t height, const std::string& rate, const std::vector<std::string>& codecArguments) {
    const std::string raw = folder + "/frames.raw";
    {
        std::ofstream file(raw, std::ios::binary);
        for (int32_t i = 0; i < frames; ++i) {
            const std::vector<uint32_t> pixels = FramePixels(i, width, height);
            file.write(reinterpret_cast<const char*>(pixels.data()), std::streamsize(pixels.size() * 4));
        }
    }
    return EncodeRawFrames(CORVANA_FFMPEG, raw, width, height, rate, codecArguments, output);
}

inline bool Near(uint32_t a, uint32_t b, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int x = int((a >> shift) & 0xFF), y = int((b >> shift) & 0xFF);
        if (std::abs(x - y) > tolerance) {
            return false;
        }
    }
    return true;
}

inline cFilePath PathOf(const std::string& text) {
    return cFilePath(MultiByteToWString(text.c_str(), 1));
}

// Binds the library built into the runtime tree's data folder.
inline void BindBuiltLibrary() {
    nMediaStreamTesting::RebindFrom(PathOf(std::string(CORVANA_RUNTIME_DIR) + "/data"));
}

// The library bound, the picture and movie formats registered and the file cache empty, with a folder for the
// test's movies; the library is unbound again afterwards.
class cMovieLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        BindBuiltLibrary();
        RegisterImageFormats();
        RegisterMediaStreamMovieFormat();
        ClearImageFileInfoCache();
    }
    void TearDown() override {
        ClearImageFileInfoCache();
        nMediaStreamTesting::Reset();
    }
    cTempFolder mFolder;
};

} // namespace nMovieTest
