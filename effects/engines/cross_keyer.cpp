/*
 * Fits a quadratic colour polynomial to marked pixels by least squares and turns its value at each
 * pixel into opacity. Learning sums normal equations separately for the two masks, blends them by
 * balance, and solves the 10 x 10 system by LU decomposition followed by substitution. The
 * coefficients, background means and learned flag stay in the keyer, so a model must be learned,
 * or set and flagged as learned, before keying writes anything. Keying stores its arguments in
 * members first, and the row bands then read them.
 */
#include "effects/engines/cross_keyer.h"

#include <algorithm>
#include <cmath>

#include "image/mask_block.h"
#include "image/rgba_block.h"

namespace nRender8 {

void cDenseMatrix::Resize(int32_t rows, int32_t columns) {
    if (rows == mRows && columns == mColumns)
        return;
    // Negative counts become 0, so the size_t product below cannot wrap to a huge allocation.
    mRows = std::max(rows, 0);
    mColumns = std::max(columns, 0);
    mValues.assign(size_t(mRows) * size_t(mColumns), 0.0);
}

// Works column by column. Afterwards the upper triangle with the diagonal holds U, and below it
// lies L, whose diagonal of ones is implied. The all-zero row test precedes any change, so a
// refused matrix is left intact.
std::optional<std::vector<int32_t>> cDenseMatrix::DecomposeLU() {
    const int32_t n = mRows;
    cDenseMatrix& a = *this;
    std::vector<double> scale(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        double largest = 0.0;
        for (int32_t j = 0; j < n; ++j)
            largest = std::max(largest, std::abs(a[i][j]));
        if (largest == 0.0)
            return std::nullopt;
        scale[size_t(i)] = 1.0 / largest;
    }
    std::vector<int32_t> permutation(static_cast<size_t>(n));
    for (int32_t j = 0; j < n; ++j) {
        for (int32_t i = 0; i < j; ++i) {
            double sum = a[i][j];
            for (int32_t k = 0; k < i; ++k)
                sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
        }
        double big = 0.0;
        int32_t pivot = j;
        for (int32_t i = j; i < n; ++i) {
            double sum = a[i][j];
            for (int32_t k = 0; k < j; ++k)
                sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
            const double weighed = scale[size_t(i)] * std::abs(sum);
            // Pivots compare relative to their row's largest original value, so a row of merely
            // large numbers gains no advantage.
            if (weighed >= big) {
                big = weighed;
                pivot = i;
            }
        }
        if (pivot != j) {
            for (int32_t k = 0; k < n; ++k)
                std::swap(a[pivot][k], a[j][k]);
            // One-way copy: only rows below j are weighed from here on, so row j's own factor is
            // no longer needed.
            scale[size_t(pivot)] = scale[size_t(j)];
        }
        // Records a swap, not a final row order. The matrix 0 1 / 1 0 gives 1, 1: swap rows 0 and
        // 1, then leave row 1 in place.
        permutation[size_t(j)] = pivot;
        if (a[j][j] == 0.0)
            a[j][j] = 1e-20;
        for (int32_t i = j + 1; i < n; ++i)
            a[i][j] /= a[j][j];
    }
    return permutation;
}

// Forward substitution through L, replaying the recorded swaps as it goes, then back substitution
// through U. With the matrix 0 1 / 1 0 and right side 3, 7, the first step brings 7 to the front
// and the result is 7, 3.
void cDenseMatrix::SolveLU(std::vector<double>& b, const std::optional<std::vector<int32_t>>& permutation) const {
    if (!permutation || int32_t(b.size()) < mRows)
        return;
    const cDenseMatrix& a = *this;
    const int32_t n = mRows;
    int32_t firstNonZero = -1;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t p = (*permutation)[size_t(i)];
        double sum = b[size_t(p)];
        b[size_t(p)] = b[size_t(i)];
        if (firstNonZero >= 0) {
            // Entries before the first non-zero one contribute nothing, so the sum starts there.
            for (int32_t j = firstNonZero; j < i; ++j)
                sum -= a[i][j] * b[size_t(j)];
        } else if (sum != 0.0) {
            firstNonZero = i;
        }
        b[size_t(i)] = sum;
    }
    for (int32_t i = n - 1; i >= 0; --i) {
        double sum = b[size_t(i)];
        for (int32_t j = i + 1; j < n; ++j)
            sum -= a[i][j] * b[size_t(j)];
        b[size_t(i)] = sum / a[i][i];
    }
}

namespace {

// The term order is shared with ModelValue, which reads the coefficients by these positions;
// change both together. The vector must already hold ten values.
void CrossKeyerBasis(double r, double g, double b, std::vector<double>& basis) {
    const double values[cNormalEquations::kBasisSize] = {r * r, g * g, b * b, r * g, r * b, g * b, r, g, b, 1.0};
    std::copy(values, values + cNormalEquations::kBasisSize, basis.begin());
}

// Adds the sample whose terms are currently in equations.basis, so CrossKeyerBasis must fill that
// first.
void AddKeyerSample(cNormalEquations& equations, double target) {
    const std::vector<double>& b = equations.basis;
    for (int32_t i = 0; i < cNormalEquations::kBasisSize; ++i) {
        double* row = equations.matrix[i];
        for (int32_t j = 0; j < cNormalEquations::kBasisSize; ++j)
            row[j] += b[size_t(i)] * b[size_t(j)];
        equations.vector[size_t(i)] += target * b[size_t(i)];
    }
}

} // namespace

void cCrossKeyer::Learn(const cRGBABlock& image, const cMask8Block& foreground, const cMask8Block& background,
                        double balance, double hardness) {
    // Wrongly sized vectors are reset even if learning then fails; correctly sized coefficients
    // survive a failure.
    if (mCoefficients.size() != 10)
        mCoefficients.assign(10, 0.0);
    if (mBackground.size() != 3)
        mBackground.assign(3, 0.0);
    const int32_t width = image.Width();
    const int32_t height = image.Height();
    if (!image.HasPixels() || !foreground.HasSamples() || !background.HasSamples() || foreground.mWidth != width ||
        foreground.mHeight != height || background.mWidth != width || background.mHeight != height) {
        mLearned = 0;
        return;
    }
    // Hardness 0 gives targets 128 and 127; hardness 4.5 gives about 172.5 and 82.5.
    const float spread = 0.5f * std::pow(2.718f, float(hardness));
    const double foregroundTarget = 127.5 + double(spread);
    const double backgroundTarget = 127.5 - double(spread);
    cNormalEquations fore;
    cNormalEquations back;
    double sums[3] = {};
    int64_t foreCount = 0;
    int64_t backCount = 0;
    for (int32_t y = 0; y < height; ++y) {
        const cRGBAPixel* row = image.Row(y);
        const uint8_t* f = foreground.Row(y);
        const uint8_t* b = background.Row(y);
        for (int32_t x = 0; x < width; ++x) {
            const double r = row[x].r, g = row[x].g, bl = row[x].b;
            // The masks are tested independently, so a pixel marked in both counts in both sets.
            if (b[x] != 0) {
                ++backCount;
                sums[0] += r, sums[1] += g, sums[2] += bl;
                CrossKeyerBasis(r, g, bl, back.basis);
                AddKeyerSample(back, backgroundTarget);
            }
            if (f[x] != 0) {
                ++foreCount;
                CrossKeyerBasis(r, g, bl, fore.basis);
                AddKeyerSample(fore, foregroundTarget);
            }
        }
    }
    // Both sets are required even at balance 0 or 1, where one of them has no weight in the fit.
    if (backCount == 0 || foreCount == 0) {
        mLearned = 0;
        return;
    }
    for (int32_t i = 0; i < 3; ++i)
        mBackground[size_t(i)] = sums[i] / double(backCount);
    cDenseMatrix m(10, 10);
    std::vector<double> v(10);
    for (int32_t i = 0; i < 10; ++i) {
        // Sums are blended, not averages: at balance 0.5, a set with twice as many samples pulls
        // twice as hard.
        for (int32_t j = 0; j < 10; ++j)
            m[i][j] = (1.0 - balance) * fore.matrix[i][j] + balance * back.matrix[i][j];
        v[size_t(i)] = (1.0 - balance) * fore.vector[size_t(i)] + balance * back.vector[size_t(i)];
    }
    const std::optional<std::vector<int32_t>> permutation = m.DecomposeLU();
    if (!permutation) {
        // Some basis term is 0 in every sample that counts: there is no model to fit, so none is claimed.
        mLearned = 0;
        return;
    }
    m.SolveLU(v, permutation);
    mCoefficients = v;
    mLearned = 1;
}

// Leaves the learned flag alone; the caller sets it through SetLearned. Sizes are not checked here
// but in ProcessRange.
void cCrossKeyer::SetModel(const std::vector<double>& coefficients, const std::vector<double>& background) {
    mCoefficients = coefficients;
    mBackground = background;
}

// Requires ten coefficients, as it indexes them unchecked.
double cCrossKeyer::ModelValue(double r, double g, double b) const {
    const std::vector<double>& c = mCoefficients;
    // Nested: R (c0 R + c3 G + c4 B + c6) + G (c1 G + c5 B + c7) + B (c2 B + c8) + c9.
    return r * (c[0] * r + c[3] * g + c[4] * b + c[6]) + g * (c[1] * g + c[5] * b + c[7]) + b * (c[2] * b + c[8]) +
           c[9];
}

void cCrossKeyer::Key(const cRGBABlock* source, cRGBABlock* destination, int32_t field, double spill) {
    // The cast only fits the member's type; ProcessRange just reads through mImage.
    mImage = const_cast<cRGBABlock*>(source);
    mTarget = destination;
    mField = field;
    mWidth = source != nullptr ? source->Width() : 0;
    mHeight = source != nullptr ? source->Height() : 0;
    mSpill = spill;
    if (source == nullptr || destination == nullptr || !source->HasPixels() || !destination->HasPixels() ||
        destination->Width() != mWidth || destination->Height() != mHeight)
        return;
    Run();
}

// Covers rows first to last inclusive. It changes no members and builds its own spill table, so
// bands share only data they read.
void cCrossKeyer::ProcessRange(int32_t first, int32_t last) {
    if (mLearned != 1 || mCoefficients.size() != 10 || mBackground.size() != 3)
        return;
    // The spill taken at each opacity: rising from 0 to the spill share of the background at the middle and back.
    uint8_t spill[256][3];
    // The factor is 2 / 255. With spill 0.6 and a background mean of 200, opacity 63 takes 59 and
    // opacity 127 the full 120.
    const double step = mSpill * 0.00784313725490196;
    for (int32_t i = 0; i < 256; ++i) {
        const double s = i < 127 ? i * step : mSpill - (i - 127) * step;
        for (int32_t c = 0; c < 3; ++c)
            spill[i][c] = i == 255 ? 0 : uint8_t(std::clamp(std::trunc(mBackground[size_t(c)] * s + 0.5), 0.0, 255.0));
    }
    for (int32_t y = first; y <= last; ++y) {
        if (!RowInField(y, mField))
            continue;
        const cRGBAPixel* in = mImage->Row(y);
        cRGBAPixel* out = mTarget->Row(y);
        for (int32_t x = 0; x < mWidth; ++x) {
            const cRGBAPixel p = in[x];
            const double u = ModelValue(p.r, p.g, p.b);
            // Written as a negation so that NaN is cleared too, instead of reaching the integer
            // conversion below.
            if (!(u > 0.0)) {
                out[x] = {0, 0, 0, 0};
            } else if (u >= 255.0) {
                // Full opacity keeps the pixel's own alpha and takes no spill.
                out[x] = p;
            } else {
                const int32_t n = int32_t(u);
                // Adding 1 lets alpha 255 yield exactly n; alpha 127 with n 100 gives 128 x 100 >>
                // 8 = 50.
                const int32_t a = ((p.a + 1) * n) >> 8;
                // Colours are not scaled by the opacity, only reduced by spill and capped at the
                // new alpha, which keeps them valid as premultiplied values.
                auto colour = [a](int32_t c, int32_t s) { return uint8_t(std::min(std::max(c - s, 0), a)); };
                // The spill table is ordered red, green, blue, while the pixel is filled blue
                // first, hence the reversed indices.
                out[x] = {colour(p.b, spill[n][2]), colour(p.g, spill[n][1]), colour(p.r, spill[n][0]), uint8_t(a)};
            }
        }
    }
}

} // namespace nRender8
