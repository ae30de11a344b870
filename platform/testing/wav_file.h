/*
 * Loads the whole file with ReadTestFile and picks the header fields from fixed offsets, so a file
 * with another chunk before the data is rejected, not searched. Callers check valid before they
 * use the samples.
 */
#pragma once
// Test support: reads back a plain PCM WAV file (the 44-byte header of the program's WAV sink).
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/testing/temp_folder.h"

struct cTestWavFile {
    bool valid = false;
    int32_t channels = 0;
    int32_t rate = 0;
    int32_t bits = 0;
    uint32_t riffSize = 0;
    std::vector<uint8_t> data; // the bytes the data chunk announces

    // 16-bit samples of the data, interleaved.
    std::vector<int16_t> Samples16() const {
        // An odd last byte is dropped: 5 bytes give 2 samples.
        std::vector<int16_t> samples(data.size() / 2);
        std::memcpy(samples.data(), data.data(), samples.size() * 2);
        return samples;
    }
};

inline cTestWavFile ReadTestWavFile(const std::string& path) {
    cTestWavFile wav;
    const std::string bytes = ReadTestFile(path);
    // Each byte goes through uint8_t first, since a signed char of 0x80 or more would set the
    // higher bits too.
    auto u32 = [&](size_t at) {
        return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
               uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
    };
    auto u16 = [&](size_t at) { return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8; };
    if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 8, "WAVEfmt ") != 0 ||
        bytes.compare(36, 4, "data") != 0 || u16(20) != 1) {
        return wav;
    }
    wav.riffSize = u32(4);
    wav.channels = int32_t(u16(22));
    wav.rate = int32_t(u32(24));
    wav.bits = int32_t(u16(34));
    const uint32_t size = u32(40);
    // The format fields are already filled here, but valid stays false: a 50-byte file announcing
    // 8 bytes holds only 6.
    if (size > bytes.size() - 44) {
        return wav;
    }
    wav.data.assign(bytes.begin() + 44, bytes.begin() + 44 + size);
    wav.valid = true;
    return wav;
}
