// The 4:2:2 luma-chroma kernels against libswscale's ITU-R BT.601 studio-range conversions of the same rows. Pairs of
// pixels share their chroma in both directions here (equal pixels when packing, rows of one chroma when unpacking),
// so libswscale's chroma filtering and our first-pixel chroma meet on the same values.
#include <gtest/gtest.h>

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "image/rgba_block.h"
#include "image/yuv_kernels.h"

namespace {

// One row of `width` pixels through libswscale from one packed format to another.
void ScaleRow(AVPixelFormat from, const uint8_t* source, AVPixelFormat to, uint8_t* destination, int32_t width,
              int sourceBytes, int destinationBytes) {
    SwsContext* context =
        sws_getContext(width, 1, from, width, 1, to, SWS_POINT | SWS_ACCURATE_RND | SWS_BITEXACT | SWS_FULL_CHR_H_INT,
                       nullptr, nullptr, nullptr);
    ASSERT_NE(context, nullptr);
    const int* bt601 = sws_getCoefficients(SWS_CS_ITU601);
    // Studio range on the luma-chroma side, full range on the colour side.
    const bool toYuv = to == AV_PIX_FMT_UYVY422;
    ASSERT_GE(sws_setColorspaceDetails(context, bt601, toYuv ? 1 : 0, bt601, toYuv ? 0 : 1, 0, 1 << 16, 1 << 16), 0);
    const uint8_t* sources[4] = {source, nullptr, nullptr, nullptr};
    const int sourceStrides[4] = {width * sourceBytes, 0, 0, 0};
    uint8_t* destinations[4] = {destination, nullptr, nullptr, nullptr};
    const int destinationStrides[4] = {width * destinationBytes, 0, 0, 0};
    EXPECT_EQ(sws_scale(context, sources, sourceStrides, 0, 1, destinations, destinationStrides), 1);
    sws_freeContext(context);
}

int32_t LargestDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, size_t* at) {
    int32_t largest = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (std::abs(int32_t(a[i]) - int32_t(b[i])) > largest) {
            largest = std::abs(int32_t(a[i]) - int32_t(b[i]));
            *at = i;
        }
    return largest;
}

TEST(YuvReference, PackingMatchesLibswscaleWithinOneStep) {
    // Colours over the cube in steps of 15, each as an equal pair.
    std::vector<cRGBAPixel> row;
    for (int32_t r = 0; r <= 255; r += 15)
        for (int32_t g = 0; g <= 255; g += 15)
            for (int32_t b = 0; b <= 255; b += 15)
                row.insert(row.end(), 2, cRGBAPixel{uint8_t(b), uint8_t(g), uint8_t(r), 255});
    const int32_t width = int32_t(row.size());
    std::vector<uint8_t> ours(size_t(width) * 2), theirs(size_t(width) * 2);
    BgraToYuv422(ours.data(), row.data(), width);
    ASSERT_NO_FATAL_FAILURE(ScaleRow(AV_PIX_FMT_BGRA, reinterpret_cast<const uint8_t*>(row.data()), AV_PIX_FMT_UYVY422,
                                     theirs.data(), width, 4, 2));
    // The first pair is black: studio black from both.
    EXPECT_EQ(std::vector<uint8_t>(theirs.begin(), theirs.begin() + 4), (std::vector<uint8_t>{128, 16, 128, 16}));
    size_t at = 0;
    EXPECT_LE(LargestDifference(ours, theirs, &at), 1) << "byte " << at << " of pixel pair " << at / 4;
}

TEST(YuvReference, UnpackingMatchesLibswscaleWithinOneStep) {
    // Rows of one chroma (Cb, Cr over 16 .. 240 in steps of 16), the luma over its studio range 16 .. 235 pair by
    // pair.
    for (int32_t cb = 16; cb <= 240; cb += 16)
        for (int32_t cr = 16; cr <= 240; cr += 16) {
            std::vector<uint8_t> packed;
            for (int32_t y = 16; y <= 235; y += 2)
                packed.insert(packed.end(), {uint8_t(cb), uint8_t(y), uint8_t(cr), uint8_t(y + 1)});
            const int32_t width = int32_t(packed.size() / 2);
            std::vector<cRGBAPixel> ours(static_cast<size_t>(width));
            Yuv422ToBgra(ours.data(), packed.data(), width);
            std::vector<uint8_t> theirs(size_t(width) * 4);
            ASSERT_NO_FATAL_FAILURE(
                ScaleRow(AV_PIX_FMT_UYVY422, packed.data(), AV_PIX_FMT_BGRA, theirs.data(), width, 2, 4));
            const auto* bytes = reinterpret_cast<const uint8_t*>(ours.data());
            size_t at = 0;
            EXPECT_LE(LargestDifference(std::vector<uint8_t>(bytes, bytes + theirs.size()), theirs, &at), 1)
                << "Cb " << cb << " Cr " << cr << " byte " << at << " (Y " << 16 + int32_t(at / 4) << ")";
        }
}

} // namespace
