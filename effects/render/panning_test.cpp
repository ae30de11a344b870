// The selection's mask shift: integer and bilinear offsets, with and without wrap-around.
#include "effects/render/panning.h"

#include <gtest/gtest.h>

#include "image/mask_block.h"

namespace {

// On the 7 by 5 mask the values run from 1 to 73 without a repeat, so a wrong neighbour shows up
// and a 0 can only come from outside the source.
void FillPattern(cMask8Block& mask) {
    for (int32_t y = 0; y < mask.mHeight; ++y)
        for (int32_t x = 0; x < mask.mWidth; ++x)
            mask.Row(y)[x] = uint8_t(10 * x + 3 * y + 1);
}

TEST(PanMask, ShiftsByTheOffset) {
    cMask8Block source(7, 5, 1);
    FillPattern(source);
    auto S = [&](int32_t x, int32_t y) -> int32_t { return x < 0 || y < 0 || x >= 7 || y >= 5 ? 0 : source.Row(y)[x]; };
    struct {
        const char* name;
        double dx, dy;
        int32_t tile, bilinear;
        // A plain function pointer, so the lambdas capture nothing and get the source reader S as
        // an argument.
        int32_t (*expected)(decltype(S)&, int32_t x, int32_t y);
    } cases[] = {
        {"none", 0, 0, 0, 0, [](decltype(S)& s, int32_t x, int32_t y) { return s(x, y); }},
        {"none, bilinear", 0, 0, 0, 1, [](decltype(S)& s, int32_t x, int32_t y) { return s(x, y); }},
        {"2, -1", 2, -1, 0, 0, [](decltype(S)& s, int32_t x, int32_t y) { return s(x - 2, y + 1); }},
        {"floor of 1.7, 0.2", 1.7, 0.2, 0, 0, [](decltype(S)& s, int32_t x, int32_t y) { return s(x - 1, y); }},
        {"half a pixel right", 0.5, 0, 0, 1,
         [](decltype(S)& s, int32_t x, int32_t y) { return int32_t((s(x, y) + s(x - 1, y)) * 0.5); }},
        {"tiled by the width", 7, 0, 1, 0, [](decltype(S)& s, int32_t x, int32_t y) { return s(x, y); }},
        {"tiled by 3, 2", 3, 2, 1, 0,
         [](decltype(S)& s, int32_t x, int32_t y) { return s((x - 3 + 7) % 7, (y - 2 + 5) % 5); }},
    };
    // Half a pixel right shows the truncation in column 0: at y = 0 it is (1 + 0) * 0.5, stored as
    // 0. Tiling by the full width of 7 has to give the source back.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new destination per case keeps one case's bytes from hiding a miss in the next.
        // ASSERT_EQ leaves the whole test at the first mismatch.
        cMask8Block destination(7, 5, 0);
        nRender8::PanMask(&source, &destination, c.dx, c.dy, c.tile, c.bilinear);
        for (int32_t y = 0; y < 5; ++y)
            for (int32_t x = 0; x < 7; ++x)
                ASSERT_EQ(destination.Row(y)[x], c.expected(S, x, y)) << x << "," << y;
    }
}

} // namespace
