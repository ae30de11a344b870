#pragma once
// Test support: small PNG and GIF files whose headers declare a size (a large one, usually) that their few bytes of
// image data do not fill.
#include <cstdint>
#include <vector>

namespace nDeclaredSizeTest {

inline void PutBig32(std::vector<uint8_t>& bytes, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(uint8_t(value >> shift));
}

inline void PutLittle16(std::vector<uint8_t>& bytes, uint32_t value) {
    bytes.push_back(uint8_t(value));
    bytes.push_back(uint8_t(value >> 8));
}

inline uint32_t Crc32(const uint8_t* data, size_t length) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline void PutChunk(std::vector<uint8_t>& bytes, const char* type, const std::vector<uint8_t>& data) {
    PutBig32(bytes, uint32_t(data.size()));
    const size_t start = bytes.size();
    bytes.insert(bytes.end(), type, type + 4);
    bytes.insert(bytes.end(), data.begin(), data.end());
    PutBig32(bytes, Crc32(bytes.data() + start, bytes.size() - start));
}

// An 8-bit RGBA PNG of the size with right CRCs, whose image data is one empty stored zlib block.
inline std::vector<uint8_t> DeclaredPng(uint32_t width, uint32_t height) {
    std::vector<uint8_t> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    PutBig32(header, width);
    PutBig32(header, height);
    header.insert(header.end(), {8, 6, 0, 0, 0});
    PutChunk(bytes, "IHDR", header);
    PutChunk(bytes, "IDAT", {0x78, 0x01, 0x01, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x01});
    PutChunk(bytes, "IEND", {});
    return bytes;
}

// A GIF89a whose screen and one image have the size, with a few bytes of image data and no colour table.
inline std::vector<uint8_t> DeclaredGif(uint32_t width, uint32_t height) {
    std::vector<uint8_t> bytes = {'G', 'I', 'F', '8', '9', 'a'};
    PutLittle16(bytes, width);
    PutLittle16(bytes, height);
    bytes.insert(bytes.end(), {0x00, 0x00, 0x00, 0x2C, 0, 0, 0, 0});
    PutLittle16(bytes, width);
    PutLittle16(bytes, height);
    bytes.insert(bytes.end(), {0x00, 0x02, 0x02, 0x4C, 0x01, 0x00, 0x3B});
    return bytes;
}

} // namespace nDeclaredSizeTest
