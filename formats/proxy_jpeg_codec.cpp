/*
 * Connects the proxy files' codec hooks to the JPEG memory functions, turning their results into
 * plain success flags.
 */
#include "formats/proxy_jpeg_codec.h"

#include "document/proxy_file.h"
#include "formats/codecs/jpeg_file.h"
#include "foundation/file.h"
#include "image/rgba_block.h"

namespace {

class cJpegStrips : public nProxyFiles::cProxyCodecHooks {
public:
    bool Compress(const cRGBABlock& image, int32_t quality, cFileMemory& out) override {
        return CompressJpegToMemory(quality, &out, &image) == 1;
    }
    bool Decompress(const uint8_t* bytes, int32_t count, cRGBABlock* image) override {
        // The count is tested first, since a negative one would become a huge length as size_t.
        return count > 0 && DecodeJpegFromMemory(bytes, size_t(count), image);
    }
};

cJpegStrips gCodec;

} // namespace

void InstallProxyJpegCodec() {
    nProxyFiles::InstallHooks(&gCodec);
}
