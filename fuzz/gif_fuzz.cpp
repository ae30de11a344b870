// fuzz-deps: corvana_formats corvana_document corvana_image corvana_foundation
// GIF animations come from anywhere. Each input is probed, its palette read, and the animation walked with frames
// asked for out of order, so that rewinds and every disposal meet damaged data. Every frame handed back must be
// premultiplied (GIF pixels are opaque or transparent black).
#include <cstdint>
#include <cstdlib>

#include "formats/codecs/gif_movie.h"
#include "foundation/wide_string.h"
#include "fuzz/image_fuzz.h"
#include "image/rgba_block.h"

using namespace nImageFuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    cFuzzScratchFile& scratch = Scratch("gif");
    scratch.Write(data, size);
    const char* path = scratch.Path().c_str();

    int32_t width = 0, height = 0, frames = 0, fieldOrder = 0, bits = 0;
    double rate = 0, aspect = 0;
    const int32_t probed = ProbeGifMovie(path, &width, &height, &frames, &fieldOrder, &rate, &aspect);
    Check(probed == 0 || probed == 1);
    if (probed == 1)
        Check(width > 0 && height > 0 && int64_t(width) * height <= kGifMaxPixels && rate > 0);
    ReadGifInfo(path, &width, &height, &bits, nullptr, nullptr, true);
    cRGBAPixel palette[256];
    Check(ReadGifPalette(path, palette) <= 256);

    cGifMovie* movie = OpenGifMovie(path);
    if (movie == nullptr)
        return 0;
    // Sizes the input could not back are refused above; the rest are kept small for the fuzzer's speed.
    if (probed == 1 && int64_t(width) * height <= (int64_t(1) << 20)) {
        cRGBABlock output(width, height);
        for (const int32_t index : {0, 2, 1, 3, 3, 0, 5}) {
            if (movie->GetFrame(index, &output) != 1)
                continue;
            for (int32_t y = 0; y < output.Height(); ++y)
                for (int32_t x = 0; x < output.Width(); ++x) {
                    const cRGBAPixel p = output.At(x, y);
                    Check(p.a == 255 || (p.a == 0 && p.r == 0 && p.g == 0 && p.b == 0));
                }
        }
    }
    cRGBABlock small(7, 5);
    movie->GetFrame(1, &small);
    CloseGifMovie(movie);
    return 0;
}
