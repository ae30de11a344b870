// fuzz-deps: corvana_formats corvana_document corvana_image corvana_foundation
// DEEP files (".dip") come with icons, panels, brushes and movies from anywhere. Each input is probed, loaded as a
// still image into a fixed image, loaded as an icon of its own size and walked as an animation, frames asked for out
// of order. Every frame handed back must be premultiplied. Whatever size a header declares, the readers make frames
// only as large as the input could fill (32 pixels a byte), so inputs of up to 1 MiB stay within the fuzzer's memory.
#include <cstdint>
#include <cstdlib>

#include "formats/deep_file.h"
#include "foundation/file_path.h"
#include "foundation/wide_string.h"
#include "fuzz/image_fuzz.h"
#include "image/rgba_block.h"

using namespace nImageFuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    cFuzzScratchFile& scratch = Scratch("deep");
    scratch.Write(data, size);
    const cFilePath path(MultiByteToWString(scratch.Path().c_str(), 1));

    int32_t width = 0, height = 0, bits = 0, frames = 0, fieldOrder = 0;
    double rate = 0, aspect = 0;
    const int32_t probed = ProbeDeepFile(path, &width, &height, &bits, &frames, &rate, &aspect);
    Check(probed == -1 || probed == 1 || probed == 1001);
    IsDeepAnimation(path, &width, &height, &frames, &fieldOrder, &rate, &aspect);

    cRGBABlock still(64, 48);
    LoadDeepImage(path, &still);
    if (cRGBABlock* icon = LoadDeepImageFile(path)) {
        Check(int64_t(icon->Width()) * icon->Height() <= 32 * int64_t(size));
        delete icon;
    }

    cDeepReader* reader = OpenDeepReader(path);
    if (reader == nullptr)
        return 0;
    cRGBABlock target(40, 30);
    for (int32_t index : {0, 2, 1, 3, 3, 0, 5}) {
        cRGBABlock* frame = ReadDeepFrame(reader, index, &target);
        if (frame != nullptr)
            CheckPremultiplied(*frame);
    }
    ReadDeepFrameInto(reader, 1, &target);
    CheckPremultiplied(target);
    CloseDeepReader(reader);
    return 0;
}
