// fuzz-deps: corvana_formats corvana_document corvana_image corvana_foundation
// DEEP files (".dip") come with icons, panels, brushes and movies from anywhere. Each input is probed, loaded as a
// still image into a fixed image and walked as an animation, frames asked for out of order. Every frame handed back
// must be premultiplied. Inputs naming frames larger than a million pixels are not read (the frame image alone would
// exceed the fuzzer's memory limit).
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "formats/deep_file.h"
#include "foundation/file_path.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "fuzz/scratch_file.h"
#include "image/rgba_block.h"

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

void Silent(const cWString&, const cWString&) {}

cFuzzScratchFile& Scratch() {
    static cFuzzScratchFile file("deep");
    nBase::nUserInteraction::SetWarningHook(&Silent);
    return file;
}

// True when some "DLOC" record of the bytes names a frame of more than a million pixels.
bool NamesHugeFrame(const uint8_t* data, size_t size) {
    for (size_t at = 0; at + 12 <= size; ++at) {
        if (std::memcmp(data + at, "DLOC", 4) == 0) {
            const int64_t width = int64_t(data[at + 8]) << 8 | data[at + 9];
            const int64_t height = int64_t(data[at + 10]) << 8 | data[at + 11];
            if (width * height > (int64_t(1) << 20))
                return true;
        }
    }
    return false;
}

void CheckPremultiplied(const cRGBABlock* image) {
    for (int32_t y = 0; y < image->Height(); ++y)
        for (int32_t x = 0; x < image->Width(); ++x) {
            const cRGBAPixel p = image->At(x, y);
            Check(p.r <= p.a && p.g <= p.a && p.b <= p.a);
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20) || NamesHugeFrame(data, size))
        return 0;
    cFuzzScratchFile& scratch = Scratch();
    scratch.Write(data, size);
    const cFilePath path(MultiByteToWString(scratch.Path().c_str(), 1));

    int32_t width = 0, height = 0, bits = 0, frames = 0, fieldOrder = 0;
    double rate = 0, aspect = 0;
    const int32_t probed = ProbeDeepFile(path, &width, &height, &bits, &frames, &rate, &aspect);
    Check(probed == -1 || probed == 1 || probed == 1001);
    IsDeepAnimation(path, &width, &height, &frames, &fieldOrder, &rate, &aspect);

    cRGBABlock still(64, 48);
    LoadDeepImage(path, &still);

    cDeepReader* reader = OpenDeepReader(path);
    if (reader == nullptr)
        return 0;
    cRGBABlock target(40, 30);
    for (int32_t index : {0, 2, 1, 3, 3, 0, 5}) {
        cRGBABlock* frame = ReadDeepFrame(reader, index, &target);
        if (frame != nullptr)
            CheckPremultiplied(frame);
    }
    ReadDeepFrameInto(reader, 1, &target);
    CheckPremultiplied(&target);
    CloseDeepReader(reader);
    return 0;
}
