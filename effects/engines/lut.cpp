#include "effects/engines/lut.h"

#include <cstring>

#include "image/mask_block.h"
#include "image/rgba_block.h"

namespace nRender8 {

namespace {

// Images of fewer pixels are looked up on the calling thread alone.
constexpr int64_t kLutSerialPixels = int64_t(1) << 15;

} // namespace

void cLUT::Apply() {
    if (mImage == nullptr || !mImage->HasPixels() || !mRed || !mGreen || !mBlue || !mAlpha)
        return;
    if (int64_t(mImage->Width()) * mImage->Height() < kLutSerialPixels) {
        for (int32_t row = 0; row < mImage->Height(); ++row)
            ProcessItem(row);
        return;
    }
    Run();
}

void cLUT::ProcessItem(int32_t row) {
    // Byte by byte in memory order B, G, R, A; each pixel is written back as one 32-bit word (through memcpy, so the
    // compiler keeps it a single store). Reading bytes costs fewer instructions than taking a word apart.
    unsigned char* bytes = reinterpret_cast<unsigned char*>(mImage->Row(row));
    const int32_t width = mImage->Width();
    const int32_t* red = mRed;
    const int32_t* green = mGreen;
    const int32_t* blue = mBlue;
    const int32_t* alpha = mAlpha;
    for (int32_t i = 0; i < width; ++i) {
        unsigned char* p = bytes + int64_t(i) * 4;
        const uint32_t q =
            uint32_t(blue[p[0]]) | uint32_t(green[p[1]]) << 8 | uint32_t(red[p[2]]) << 16 | uint32_t(alpha[p[3]]) << 24;
        std::memcpy(p, &q, 4);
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
