/*
 * Folds bytes in order into a 32-bit hash; unsigned arithmetic wraps modulo 2^32.
 */
#include "network/block_hash.h"

uint32_t RSHash(const uint8_t* bytes, uint32_t length) {
    uint32_t hash = 0;
    uint32_t a = 63689;
    for (uint32_t i = 0; i < length; ++i) {
        hash = hash * a + bytes[i];
        a *= 378551;
    }
    return hash;
}
