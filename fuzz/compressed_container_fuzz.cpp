// fuzz-deps: corvana_foundation
// Compressed containers come from clip files: the reader must refuse or decode whatever they hold without reading or
// writing past a buffer, and what it reports must agree with what it copies out and with what it decodes straight
// into a destination.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "foundation/compressor_multi_thread.h"
#include "foundation/result_code.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Each block of 13 bytes may announce 64 KiB; this keeps the outputs of one input within about 80 MB.
    if (size > (1u << 14))
        return 0;
    // An exact-size copy, so that a read past the end of the container is caught.
    std::unique_ptr<uint8_t[]> container(new uint8_t[size]);
    std::copy(data, data + size, container.get());
    nBase::cDecompressorMultiThread decompressor;
    const int32_t result = decompressor.Decompress(container.get(), int64_t(size));
    const int64_t total = decompressor.UncompressedSize();
    if (result == FourCC("frmt") && total != 0)
        std::abort(); // a refused container keeps no blocks
    std::unique_ptr<uint8_t[]> output(new uint8_t[size_t(total) + 1]);
    if (decompressor.CopyOut(output.get(), total) != total)
        std::abort();
    // A short destination gets exactly what fits.
    if (total > 0 && decompressor.CopyOut(output.get(), total - 1) != total - 1)
        std::abort();
    // Decoded straight into an exact-size destination: the same result and the same bytes as the copy.
    if (decompressor.CopyOut(output.get(), total) != total)
        std::abort();
    std::unique_ptr<uint8_t[]> direct(new uint8_t[size_t(total) + 1]);
    nBase::cDecompressorMultiThread straight;
    if (straight.DecompressInto(container.get(), int64_t(size), direct.get(), total) != result ||
        !std::equal(direct.get(), direct.get() + total, output.get()))
        std::abort();
    return 0;
}
