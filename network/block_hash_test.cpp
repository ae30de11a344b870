/*
 * Pins RSHash to fixed results for inputs of zero to three bytes.
 */
#include "network/block_hash.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(BlockHash, MixesEveryByteUnsignedIntoAllThirtyTwoBits) {
    const std::string abc = "abc";
    const uint8_t high[] = {255};
    const uint8_t pair[] = {7, 9};
    EXPECT_EQ(RSHash(nullptr, 0), 0u);
    EXPECT_EQ(RSHash(reinterpret_cast<const uint8_t*>(abc.data()), 1), uint32_t('a'));
    EXPECT_EQ(RSHash(high, 1), 255u);
    // The first multiplication acts on 0, so 7 enters unscaled; the second factor is 63689 *
    // 378551.
    EXPECT_EQ(RSHash(pair, 2), uint32_t(7u * uint32_t(63689u * 378551u) + 9u));
    EXPECT_EQ(RSHash(reinterpret_cast<const uint8_t*>(abc.data()), 3), 0xB1012AACu);
}

} // namespace
