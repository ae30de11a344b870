#pragma once
// Test support for 16-bit masks written as text rows: '.' is 0, '#' is 65535, a digit d is d times a scale the
// test chooses.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "image/mask_block.h"

// Sizes the mask to the rows and fills it from them.
inline void LoadMaskText(cMask16Block& mask, const std::vector<std::string>& rows, uint16_t digitScale) {
    ASSERT_TRUE(mask.Resize(int32_t(rows[0].size()), int32_t(rows.size())));
    for (int32_t y = 0; y < mask.mHeight; ++y) {
        for (int32_t x = 0; x < mask.mWidth; ++x) {
            const char c = rows[size_t(y)][size_t(x)];
            mask.Row(y)[x] = c == '.' ? 0 : c == '#' ? 65535 : uint16_t((c - '0') * digitScale);
        }
    }
}

// Text rows from one text with '/' between rows.
inline std::vector<std::string> Rows(const std::string& text) {
    std::vector<std::string> rows(1);
    for (const char c : text) {
        if (c == '/') {
            rows.emplace_back();
        } else {
            rows.back().push_back(c);
        }
    }
    return rows;
}
