/*
 * Checks the kernel's construction, copying, assignment and comparison through its public methods.
 * Two table-driven tests run each case under a trace naming it, and the second ends with single
 * checks on copies, self-assignment and empty matrices.
 */
#include "effects/values/convolve_matrix.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using nValue::cConvolveMatrix;

// The index of every coefficient that is not 0, with its value, as "index:value" separated by blanks.
std::string NonZero(const cConvolveMatrix& m) {
    // std::to_string prints six decimals, which is why the expected strings read 1.000000.
    std::string text;
    for (int32_t i = 0; i < m.Count(); ++i) {
        if (m.Coefficients()[i] != 0.0) {
            text += (text.empty() ? "" : " ") + std::to_string(i) + ":" + std::to_string(m.Coefficients()[i]);
        }
    }
    return text;
}

// The expected index follows from (size / 2) * (size + 1): size 13 gives 6 * 14 = 84, row 6 and
// column 6.
TEST(ConvolveMatrixTest, ASizeGivesTheIdentityKernelCentredBelowRightForEvenSizes) {
    struct cCase {
        int32_t size;
        int32_t expectedSize;
        int32_t count;
        std::string nonZero;
    };
    const cCase cases[] = {
        {1, 1, 1, "0:1.000000"},
        {3, 3, 9, "4:1.000000"},
        {4, 4, 16, "10:1.000000"}, // row 2, column 2
        {13, 13, 169, "84:1.000000"},
        // Sizes with no centre (only a damaged key gives them) and sizes beyond the largest give an empty matrix.
        {0, 0, 0, ""},
        {-7, 0, 0, ""},
        {cConvolveMatrix::kMaxSize + 1, 0, 0, ""},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.size);
        const cConvolveMatrix m(c.size);
        EXPECT_EQ(m.Size(), c.expectedSize);
        EXPECT_EQ(m.Count(), c.count);
        EXPECT_EQ(m.Capacity(), c.count);
        EXPECT_EQ(NonZero(m), c.nonZero);
        // The pointer must be null exactly when there are no coefficients.
        EXPECT_EQ(m.Coefficients() == nullptr, c.count == 0);
    }
    EXPECT_EQ(cConvolveMatrix(4).At(2, 2), 1.0);
    EXPECT_EQ(cConvolveMatrix(4).At(4, 0), 0.0); // outside
}

TEST(ConvolveMatrixTest, CopiesAreDeepAndAssignmentReusesStorageThatFits) {
    struct cCase {
        const char* name;
        int32_t target;
        int32_t source;
        int32_t capacityAfter;
    };
    const cCase cases[] = {
        {"3 x 3 into 13 x 13 keeps the larger storage", 13, 3, 169},
        {"13 x 13 into 3 x 3 grows it exactly", 3, 13, 169},
        {"equal sizes", 5, 5, 25},
        {"an empty matrix frees the storage", 5, 0, 0},
        {"into an empty matrix", 0, 3, 9},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cConvolveMatrix source(c.source);
        // Makes the source differ from a plain identity kernel; for the empty source this write
        // falls outside and does nothing.
        source.Set(0, 0, 2.5);
        cConvolveMatrix target(c.target);
        const double* storageBefore = target.Coefficients();
        target = source;
        EXPECT_EQ(target.Size(), source.Size());
        EXPECT_EQ(target.Count(), source.Count());
        EXPECT_EQ(target.Capacity(), c.capacityAfter);
        EXPECT_TRUE(target == source);
        // When the source fits, the pointer must be unchanged: 9 coefficients go into the storage
        // for 169. An empty source is left out because it frees the storage.
        if (c.target * c.target >= c.source * c.source && c.source > 0) {
            EXPECT_EQ(target.Coefficients(), storageBefore);
        }
        // The copy is its own.
        source.Set(0, 0, -1.0);
        EXPECT_EQ(target.At(0, 0), c.source > 0 ? 2.5 : 0.0);
        // The second write to the source breaks the equality, except for an empty source, which it
        // cannot change.
        EXPECT_EQ(target == source, c.source == 0);
    }

    cConvolveMatrix kernel(3);
    kernel.Set(1, 2, 0.25);
    const cConvolveMatrix copy(kernel);
    EXPECT_EQ(copy.Capacity(), 9);
    EXPECT_TRUE(copy == kernel);
    const cConvolveMatrix& alias = kernel;
    kernel = alias; // self-assignment changes nothing
    EXPECT_TRUE(copy == kernel);
    // Same size, but the coefficient at row 1, column 2 is 0 here and 0.25 in the kernel.
    EXPECT_FALSE(cConvolveMatrix(3) == kernel);
    EXPECT_FALSE(cConvolveMatrix(3) == cConvolveMatrix(5));
    const cConvolveMatrix empty(0);
    const cConvolveMatrix emptyCopy(empty);
    EXPECT_EQ(emptyCopy.Coefficients(), nullptr);
    EXPECT_TRUE(emptyCopy == empty);
}

} // namespace
