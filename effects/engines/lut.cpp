#include "effects/engines/lut.h"

#include <cstring>

#include "image/mask_block.h"
#include "image/rgba_block.h"

namespace nRender8 {

void cLUT::Apply() {
    if (mImage == nullptr || !mImage->HasPixels() || !mRed || !mGreen || !mBlue || !mAlpha)
        return;
    const int64_t count = int64_t(mImage->Width()) * mImage->Height();
    // The pixels as 32-bit words (memory order B, G, R, A is the little-endian word), read and written through
    // memcpy so that the compiler keeps them as whole words.
    unsigned char* bytes = reinterpret_cast<unsigned char*>(mImage->Pixels());
    const int32_t* red = mRed;
    const int32_t* green = mGreen;
    const int32_t* blue = mBlue;
    const int32_t* alpha = mAlpha;
    int64_t i = 0;
    for (; i + 2 <= count; i += 2) {
        uint32_t p[2];
        std::memcpy(p, bytes + i * 4, 8);
        const uint32_t q0 = uint32_t(alpha[p[0] >> 24]) << 24 | uint32_t(red[(p[0] >> 16) & 0xFF]) << 16 |
                            uint32_t(green[(p[0] >> 8) & 0xFF]) << 8 | uint32_t(blue[p[0] & 0xFF]);
        const uint32_t q1 = uint32_t(alpha[p[1] >> 24]) << 24 | uint32_t(red[(p[1] >> 16) & 0xFF]) << 16 |
                            uint32_t(green[(p[1] >> 8) & 0xFF]) << 8 | uint32_t(blue[p[1] & 0xFF]);
        const uint32_t q[2] = {q0, q1};
        std::memcpy(bytes + i * 4, q, 8);
    }
    for (; i < count; ++i) {
        uint32_t p;
        std::memcpy(&p, bytes + i * 4, 4);
        const uint32_t q = uint32_t(alpha[p >> 24]) << 24 | uint32_t(red[(p >> 16) & 0xFF]) << 16 |
                           uint32_t(green[(p >> 8) & 0xFF]) << 8 | uint32_t(blue[p & 0xFF]);
        std::memcpy(bytes + i * 4, &q, 4);
    }
}

void ApplyLUT(cRGBABlock* image, const int32_t* red, const int32_t* green, const int32_t* blue, const int32_t* alpha) {
    cLUT engine(image, red, green, blue, alpha);
    engine.Apply();
}

void ApplyLUTMask16(cMask16Block* mask, const int32_t* table) {
    if (mask == nullptr || !mask->HasSamples() || table == nullptr)
        return;
    const int64_t count = int64_t(mask->mWidth) * mask->mHeight;
    uint16_t* samples = mask->mSamples;
    for (int64_t i = 0; i < count; ++i)
        samples[i] = uint16_t(table[samples[i]]);
}

} // namespace nRender8
