// fuzz-deps: corvana_formats corvana_document corvana_image corvana_foundation
// SGI files come from anywhere. Each input is decoded from memory into a small image, then identified from a scratch
// file and, when taken, loaded into an image of the identified size as the module does. What Identify takes must be
// backed by the input: the planes or both row tables are in it. With premultiplying on, every pixel read must be
// premultiplied, and a grey file's pixels grey.
#include <cstdint>
#include <string>

#include "formats/codecs/sgi_file.h"
#include "formats/modules/image_lib_modules.h"
#include "fuzz/image_fuzz.h"
#include "image/alpha_load_mode.h"
#include "image/rgba_block.h"

using namespace nImageFuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    cFuzzScratchFile& scratch = Scratch("sgi");
    scratch.Write(data, size);
    SetAlphaLoadMode(2);

    cRGBABlock fixed(19, 11);
    std::string reason;
    if (DecodeSgi(data, size, &fixed, &reason) == 0)
        CheckPremultiplied(fixed);
    else
        Check(!reason.empty());

    cImageLibImageInfo info{};
    if (SgiIdentify(nullptr, scratch.Path().c_str(), &info) != 0)
        return 0;
    cSgiHeader header;
    Check(ParseSgiHeader(data, size, header) == nullptr);
    const int64_t pixels = int64_t(info.width) * info.height;
    Check(info.width == header.xsize && info.height == header.ysize && pixels > 0 && pixels <= kSgiMaxPixels);
    if (header.storage == 1)
        Check(int64_t(size) > kSgiHeaderSize + 8 * int64_t(header.zsize) * header.ysize);
    else
        Check(int64_t(size) >= kSgiHeaderSize + pixels * header.zsize);
    // Run-length files may share rows, so their pictures are not bounded by the input: large ones are left to the
    // fixed image.
    if (pixels > (int64_t(1) << 22))
        return 0;
    cRGBABlock sized(info.width, info.height);
    if (SgiLoad(nullptr, scratch.Path().c_str(), &sized) != 0)
        return 0;
    CheckPremultiplied(sized);
    if (header.zsize == 1)
        for (int32_t y = 0; y < sized.Height(); ++y)
            for (int32_t x = 0; x < sized.Width(); ++x)
                Check(sized.At(x, y).r == sized.At(x, y).g && sized.At(x, y).g == sized.At(x, y).b);
    return 0;
}
