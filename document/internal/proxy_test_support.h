#pragma once
// Test support for the proxies: a lossless stand-in for the JPEG coder of the proxy strips, installed while it lives.
// It writes the strip's width and height and then its pixels, and counts what it codes. The coder's own test checks
// real JPEG.
#include <cstdint>
#include <cstring>

#include "document/proxy_file.h"
#include "foundation/file.h"
#include "image/rgba_block.h"

class cRawProxyCodec : public nProxyFiles::cProxyCodecHooks {
public:
    cRawProxyCodec() { nProxyFiles::InstallHooks(this); }
    ~cRawProxyCodec() override { nProxyFiles::InstallHooks(nullptr); }
    cRawProxyCodec(const cRawProxyCodec&) = delete;
    cRawProxyCodec& operator=(const cRawProxyCodec&) = delete;

    bool Compress(const cRGBABlock& image, int32_t quality, cFileMemory& out) override {
        ++compressed;
        lastQuality = quality;
        const int32_t head[2] = {image.Width(), image.Height()};
        out.Write(head, sizeof head);
        for (int32_t y = 0; y < image.Height(); ++y)
            out.Write(image.Row(y), image.Width() * 4);
        return true;
    }
    bool Decompress(const uint8_t* bytes, int32_t count, cRGBABlock* image) override {
        int32_t head[2];
        std::memcpy(head, bytes, sizeof head);
        if (head[0] != image->Width() || head[1] != image->Height() || count != 8 + head[0] * head[1] * 4)
            return false;
        for (int32_t y = 0; y < head[1]; ++y)
            std::memcpy(image->Row(y), bytes + 8 + size_t(y) * size_t(head[0]) * 4, size_t(head[0]) * 4);
        return true;
    }

    int32_t compressed = 0;
    int32_t lastQuality = 0;
};
