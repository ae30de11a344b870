// The hue table of a colour channel range against weights worked out entry by entry: the offset of each hue from
// the band's start on the 359-step circle, and the straight-line edges.
#include "effects/params/color_channel_range.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

int32_t HueTableReference(const cColorChannelRange& band, int32_t hue) {
    if (!band.active)
        return 359;
    auto at = [](double v) { return ((int32_t(v * 359.0) % 359) + 359) % 359; };
    const int32_t start = at(band.softnessIn);
    auto offset = [&](double v) { return (at(v) - start + 359) % 359; };
    const int32_t rise = offset(band.toleranceIn);
    const int32_t core = offset(band.toleranceOut);
    const int32_t end = offset(band.softnessOut);
    const int32_t k = (hue - start + 360) % 360;
    if (k < rise)
        return int32_t(k * 359.0 / rise);
    if (k < core)
        return 359;
    if (k < end)
        return int32_t(359.0 - (k - core) * 359.0 / (end - core));
    return 0;
}

TEST(ColorChannelRangeHueTable, MatchesTheWeightsOfEachHue) {
    struct {
        cColorChannelRange band;
        // Entries worth naming: {hue index, weight}; -1 ends.
        int32_t named[5][2];
    } cases[] = {
        // Inactive: every hue weighs 359.
        {{0.3, 0.5, 0.5, 0.7, false}, {{0, 359}, {200, 359}, {359, 359}, {-1, 0}}},
        // The default band: the core at cyan (0.5 x 359 = 179), half weight at hue 0.4, none at 0.2.
        {{0.3, 0.5, 0.5, 0.7, true}, {{179, 359}, {143, 179}, {71, 0}, {107, 0}, {-1, 0}}},
        // A band wrapping past hue 0: full weight around 0 and 358.
        {{0.9, 0.95, 0.05, 0.1, true}, {{0, 359}, {358, 359}, {10, 359}, {180, 0}, {-1, 0}}},
        // Equal softness in and tolerance in: a hard rising edge.
        {{0.2, 0.2, 0.4, 0.6, true}, {{70, 0}, {71, 359}, {143, 359}, {144, 354}, {-1, 0}}},
        // Everything at one point: no weight anywhere.
        {{0.5, 0.5, 0.5, 0.5, true}, {{179, 0}, {0, 0}, {-1, 0}}},
        // Softness out 1.0 is position 359, which is the start again: the band has no falling edge.
        {{0.0, 0.25, 0.75, 1.0, true}, {{0, 0}, {88, 354}, {268, 359}, {269, 0}, {-1, 0}}},
        // A long falling edge reaching down to weight 1 just before its end.
        {{0.05, 0.1, 0.2, 0.9, true}, {{17, 0}, {30, 259}, {72, 357}, {322, 1}, {-1, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.band.softnessIn << " " << c.band.toleranceIn << " " << c.band.toleranceOut
                                        << " " << c.band.softnessOut << " active " << c.band.active);
        int32_t table[360];
        c.band.BuildHueTable(table);
        for (const auto& n : c.named) {
            if (n[0] < 0)
                break;
            EXPECT_EQ(table[n[0]], n[1]) << "hue " << n[0];
        }
        for (int32_t hue = 0; hue < 360; ++hue)
            ASSERT_EQ(table[hue], HueTableReference(c.band, hue)) << "hue " << hue;
    }
}

} // namespace

namespace {

// The byte weight of a channel value worked out from the band's four positions.
int32_t ByteTableReference(const cColorChannelRange& band, int32_t v) {
    if (!band.active)
        return 255;
    const double low = band.softnessIn < 0 ? 0.0 : band.softnessIn * 255.0;
    const double high = band.softnessOut > 1 ? 255.0 : band.softnessOut * 255.0;
    if (v < low || v > high)
        return 0;
    if (v >= band.toleranceIn * 255.0 && v <= band.toleranceOut * 255.0)
        return 255;
    if (v < band.toleranceIn * 255.0)
        return int32_t((v - low) * 255.0 / (band.toleranceIn * 255.0 - low));
    return int32_t((high - v) * 255.0 / (high - band.toleranceOut * 255.0));
}

TEST(ColorChannelRangeByteTable, MatchesTheWeightsOfEachValue) {
    struct {
        cColorChannelRange band;
        // Entries worth naming: {value, weight}; -1 ends.
        int32_t named[7][2];
    } cases[] = {
        // Inactive: every value weighs 255.
        {{0.3, 0.5, 0.5, 0.7, false}, {{0, 255}, {128, 255}, {255, 255}, {-1, 0}}},
        // The default band: a triangle on 127.5; mid grey 128 weighs 252, the feet 76 and 179 nothing.
        {{0.3, 0.5, 0.5, 0.7, true}, {{128, 252}, {127, 252}, {76, 0}, {77, 2}, {179, 0}, {-1, 0}}},
        // A flat core with hard edges.
        {{0.2, 0.2, 0.6, 0.6, true}, {{50, 0}, {51, 255}, {153, 255}, {154, 0}, {-1, 0}}},
        // Positions past the ends: the soft edges are cut at 0 and 255.
        {{-0.5, 0.0, 1.0, 1.5, true}, {{0, 255}, {255, 255}, {-1, 0}}},
        // Straight edges on both sides of a flat core.
        {{0.2, 0.4, 0.6, 0.8, true}, {{51, 0}, {76, 125}, {102, 255}, {153, 255}, {204, 0}, {-1, 0}}},
        // A band of one point keeps nothing but that point's value.
        {{0.4, 0.4, 0.4, 0.4, true}, {{102, 255}, {101, 0}, {103, 0}, {-1, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.band.softnessIn << " " << c.band.toleranceIn << " " << c.band.toleranceOut
                                        << " " << c.band.softnessOut << " active " << c.band.active);
        uint8_t table[256];
        c.band.BuildLevelTable(table);
        for (const auto& n : c.named) {
            if (n[0] < 0)
                break;
            EXPECT_EQ(table[n[0]], n[1]) << "value " << n[0];
        }
        for (int32_t v = 0; v < 256; ++v)
            ASSERT_EQ(table[v], ByteTableReference(c.band, v)) << "value " << v;
    }
}

} // namespace
