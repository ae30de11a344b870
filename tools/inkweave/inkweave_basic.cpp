/*
 * Labels connected regions of equal value in two passes: the first gives a pixel a provisional set
 * number from its left and upper neighbours and merges sets that meet, the second swaps set
 * numbers for consecutive region numbers. The sets live in a parent array where a root is its own
 * parent. A merge keeps the lower root, so a region's root is the set opened by its first pixel in
 * row order.
 */
#include "tools/inkweave/inkweave_basic.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace nInkweave {

void InvariantFailed(const char* condition, const char* source) {
    std::fprintf(stderr, "%s: invariant \"%s\" does not hold\n", source, condition);
    std::abort();
}

namespace {

int32_t FindSetRoot(std::vector<int32_t>& parents, int32_t x) {
    int32_t root = x;
    while (parents[size_t(root)] != root) {
        root = parents[size_t(root)];
    }
    // Points the nodes on the way straight at the root, so that later searches from them are
    // short; when x is the root the loop does not run.
    while (parents[size_t(x)] != root) {
        const int32_t next = parents[size_t(x)];
        parents[size_t(x)] = root;
        x = next;
    }
    return root;
}

} // namespace

void LabelComponents(const cArray2<uint8_t>& values, uint8_t background, cArray2<int32_t>& labels, int32_t& count) {
    const int32_t W = values.s(0);
    const int32_t H = values.s(1);
    if (labels.s(0) != W || labels.s(1) != H) {
        labels = cArray2<int32_t>(W, H);
    }
    const int32_t maxSets = W * H;
    std::vector<int32_t> parents(size_t(maxSets), -1);
    int32_t next = 0;
    const uint8_t* v = values.data();
    int32_t* l = labels.data();
    for (int32_t y = 0; y < H; ++y) {
        for (int32_t x = 0; x < W; ++x) {
            const int32_t k = x + y * W;
            if (v[k] == background) {
                l[k] = -1;
                continue;
            }
            const int32_t left = x > 0 && v[k - 1] == v[k] ? l[k - 1] : -1;
            const int32_t up = y > 0 && v[k - W] == v[k] ? l[k - W] : -1;
            if (left < 0 && up < 0) {
                l[k] = next;
                parents[size_t(next)] = next;
                ++next;
            } else if (left < 0 || up < 0) {
                l[k] = left < 0 ? up : left;
            } else {
                INKWEAVE_CHECK(left >= 0 && left < maxSets, "x>=0 && x<maxSets", "Inkweave.Basic");
                INKWEAVE_CHECK(up >= 0 && up < maxSets, "y>=0 && y<maxSets", "Inkweave.Basic");
                const int32_t a = FindSetRoot(parents, left);
                const int32_t b = FindSetRoot(parents, up);
                const int32_t low = a < b ? a : b;
                // The higher root goes under the lower: arms numbered 0 and 1 that meet at the
                // bottom of a U both end at 0. With a == b the root's own entry is rewritten
                // unchanged.
                parents[size_t(a < b ? b : a)] = low;
                l[k] = low;
            }
        }
    }
    // Roots numbered in increasing set number; every set then takes its root's number.
    std::vector<int32_t> numbers(size_t(next), -1);
    count = 0;
    for (int32_t s = 0; s < next; ++s) {
        if (parents[size_t(s)] == s) {
            numbers[size_t(s)] = count++;
        }
    }
    for (int32_t k = 0; k < maxSets; ++k) {
        if (l[k] >= 0) {
            l[k] = numbers[size_t(FindSetRoot(parents, l[k]))];
        }
    }
}

} // namespace nInkweave
