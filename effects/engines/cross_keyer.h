#pragma once
// The Cross keyer engine: a learning keyer. From foreground and background sample pixels it fits, by least squares, a
// quadratic polynomial in red, green and blue that maps foreground colours above the middle of 0 .. 255 and
// background colours below it. Keying evaluates the polynomial per pixel: the clamped value becomes the opacity, and a
// share of the mean background colour is taken from semi-transparent pixels to remove spill. Unlike the other
// engines, one keyer lives as long as its filter and holds the learned model between renders.
#include <cstdint>
#include <optional>
#include <vector>

#include "effects/engines/engine.h"

class cRGBABlock;
class cMask8Block;

namespace nRender8 {

// A dense matrix of doubles, rows of `columns` values in one block, zero-filled on creation.
class cDenseMatrix {
public:
    cDenseMatrix() = default;
    cDenseMatrix(int32_t rows, int32_t columns) { Resize(rows, columns); }

    // Nothing when the shape is unchanged; otherwise fresh zero storage of the new shape.
    void Resize(int32_t rows, int32_t columns);
    int32_t Rows() const { return mRows; }
    int32_t Columns() const { return mColumns; }
    double* operator[](int32_t row) { return mValues.data() + size_t(row) * size_t(mColumns); }
    const double* operator[](int32_t row) const { return mValues.data() + size_t(row) * size_t(mColumns); }

    // Crout's LU decomposition in place with partial pivoting by implicitly scaled magnitude (the later row wins a
    // tie; a zero pivot becomes 1e-20). The row swapped into place at each step, or none when some row is all 0.
    std::optional<std::vector<int32_t>> DecomposeLU();
    // Solves with the decomposed matrix in place of the right side; nothing without a permutation.
    void SolveLU(std::vector<double>& vector, const std::optional<std::vector<int32_t>>& permutation) const;

private:
    int32_t mRows = 0;
    int32_t mColumns = 0;
    std::vector<double> mValues;
};

// The normal equations of one sample set while learning: the sum of b b^T and of target x b over its samples.
struct cNormalEquations {
    cNormalEquations() : matrix(kBasisSize, kBasisSize), vector(kBasisSize, 0.0), basis(kBasisSize, 0.0) {}
    static constexpr int32_t kBasisSize = 10;

    cDenseMatrix matrix;
    std::vector<double> vector;
    std::vector<double> basis;
};

class cCrossKeyer : public cRowEngine {
public:
    cCrossKeyer() : cRowEngine(nullptr, nullptr) {}

    // Fits the model to the pixels marked (non-zero) in the foreground and background masks (both of the image's
    // size). Balance 0 fits only the foreground equations, 1 only the background ones; hardness pushes the two
    // targets apart (127.5 -/+ 0.5 x 2.718^hardness). Without samples in either set, or when the equations have no
    // solution (a row of zeros), nothing is learned and the coefficients stay as they were.
    void Learn(const cRGBABlock& image, const cMask8Block& foreground, const cMask8Block& background, double balance,
               double hardness);
    // A saved model: copies of the 10 coefficients and the 3 background means.
    void SetModel(const std::vector<double>& coefficients, const std::vector<double>& background);
    // Keys source into destination (same size) in the rows of the field; writes nothing without a learned model.
    void Key(const cRGBABlock* source, cRGBABlock* destination, int32_t field, double spill);

    void ProcessRange(int32_t first, int32_t last) override;

    // The model value of a colour: the basis R^2, G^2, B^2, RG, RB, GB, R, G, B, 1 weighted by the coefficients.
    double ModelValue(double r, double g, double b) const;

    const std::vector<double>& Coefficients() const { return mCoefficients; }
    const std::vector<double>& BackgroundColour() const { return mBackground; }
    bool Learned() const { return mLearned != 0; }
    void SetLearned(bool learned) { mLearned = learned ? 1 : 0; }

private:
    int32_t mField = 0;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    double mSpill = 0.0;
    std::vector<double> mCoefficients;
    std::vector<double> mBackground;
    uint8_t mLearned = 0;
};

} // namespace nRender8
