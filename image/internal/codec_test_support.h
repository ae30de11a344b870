#pragma once
// Test support for the image codecs: captured warnings and small IFF pictures built byte by byte.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"

// Captures every warning while it lives, with localised text 2350 reading "Damaged".
class cWarningCapture {
public:
    cWarningCapture() {
        Messages().clear();
        nBase::nUserInteraction::SetWarningHook(&Capture);
        nBase::nUserInteraction::SetLocalizedTextHook(&Text);
    }
    ~cWarningCapture() {
        nBase::nUserInteraction::SetWarningHook(nullptr);
        nBase::nUserInteraction::SetLocalizedTextHook(nullptr);
    }
    cWarningCapture(const cWarningCapture&) = delete;
    cWarningCapture& operator=(const cWarningCapture&) = delete;

    static std::vector<std::u16string>& Messages() {
        static std::vector<std::u16string> messages;
        return messages;
    }

private:
    static void Capture(const cWString& message, const cWString&) { Messages().emplace_back(message.View()); }
    static const cWString& Text(uint32_t id) {
        static const cWString damaged(u"Damaged");
        static const cWString empty;
        return id == 2350 ? damaged : empty;
    }
};

inline void PutBig16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(uint8_t(value >> 8));
    out.push_back(uint8_t(value));
}

inline void PutBig32(std::vector<uint8_t>& out, uint32_t value) {
    PutBig16(out, value >> 16);
    PutBig16(out, value);
}

// One IFF chunk: identifier, big-endian length, data and a pad byte to even length.
inline void PutChunk(std::vector<uint8_t>& out, const char* id, const std::vector<uint8_t>& data) {
    out.insert(out.end(), id, id + 4);
    PutBig32(out, uint32_t(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() % 2 != 0) {
        out.push_back(0);
    }
}

// The 20 bytes of a "BMHD" chunk.
inline std::vector<uint8_t> BitmapHeaderBytes(uint16_t width, uint16_t height, uint8_t planes, uint8_t masking,
                                              uint8_t compression) {
    std::vector<uint8_t> out;
    PutBig16(out, width);
    PutBig16(out, height);
    PutBig32(out, 0);
    out.push_back(planes);
    out.push_back(masking);
    out.push_back(compression);
    out.push_back(0);
    PutBig16(out, 0);
    out.push_back(1);
    out.push_back(1);
    PutBig16(out, width);
    PutBig16(out, height);
    return out;
}

// Uncompressed planar rows: each row of values (one per pixel, at least width of them) becomes planes plane rows of
// the width rounded up to 16 pixels, plane k holding bit k of each value, the first pixel in the top bit.
inline std::vector<uint8_t> PlanarRows(const std::vector<std::vector<uint32_t>>& rows, int32_t width, int32_t planes) {
    const int32_t rowBytes = ((width + 15) & ~15) / 8;
    std::vector<uint8_t> out;
    for (const std::vector<uint32_t>& row : rows) {
        for (int32_t k = 0; k < planes; ++k) {
            std::vector<uint8_t> plane(size_t(rowBytes), 0);
            for (int32_t x = 0; x < width; ++x) {
                if ((row[size_t(x)] >> k) & 1u) {
                    plane[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
                }
            }
            out.insert(out.end(), plane.begin(), plane.end());
        }
    }
    return out;
}
