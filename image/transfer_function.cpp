/*
 * Tone curves are computed here as small objects that map one level to another, and a finished
 * curve can be plotted into a pixel block. A factory replaces whatever the given holder had,
 * leaving it null when it cannot make a curve. The binary factories clone both operands, so each
 * combined curve owns its whole tree and frees it through its destructor. Evaluate on a combined
 * curve calls its operands with no clamping in between, so levels outside 0..1 can pass through.
 * DrawTransferCurve samples through the same Evaluate and limits just the rows it draws.
 */
#include "image/transfer_function.h"

#include <algorithm>
#include <cmath>

namespace nImage8 {

namespace {

// Expects t in 0..1, which the range curves ensure by handling x outside their limits first. It
// runs from 0 to 1 and is flat at both ends: t = 0.25 gives 0.0625 * 2.5 = 0.15625.
double SmoothStep(double t) {
    return t * t * (3.0 - 2.0 * t);
}

// Position within [low, high]; a range of no width counts as a step at its limit.
double RangePosition(double x, double low, double high) {
    return high > low ? (x - low) / (high - low) : 0.0;
}

} // namespace

double cTransferFunctionConstant::Evaluate(double) const {
    return mValue;
}

double cTransferFunctionContrast::Evaluate(double x) const {
    // Pivots around 0.5, which stays put for any finite factor. The result is not clamped: factor
    // 2 maps 1.0 to 1.5.
    return (x - 0.5) * mFactor + 0.5;
}

void cTransferFunctionBias::SetValue(double v) {
    mBias = v;
    // Chosen so that an input of 0.5 comes out as v: 0.5 to the power -log2(v) is v. For v = 0.25
    // the exponent is 2, and v = 0.5 gives exponent 1, the identity. A v strictly between 0 and 1
    // gives a positive, finite exponent.
    mExponent = -std::log2(v);
}

double cTransferFunctionBias::Evaluate(double x) const {
    // A negative base with a fractional exponent would make pow return NaN, hence the cut at 0.
    // There is no cut above 1.
    return x < 0.0 ? 0.0 : std::pow(x, mExponent);
}

void cTransferFunctionGain::SetValue(double v) {
    mGain = v;
    mExponent = -std::log2(1.0 - v);
}

// Two power curves meet at (0.5, 0.5), the upper one being the lower one turned by half a circle.
// With exponent 2, 0.25 gives 0.5 * 0.5 / 2 = 0.125 and 0.75 gives 1 - 0.125 = 0.875. NaN fails
// each comparison and ends at 1.0.
double cTransferFunctionGain::Evaluate(double x) const {
    if (x < 0.0)
        return 0.0;
    if (x < 0.5)
        return std::pow(2.0 * x, mExponent) / 2.0;
    if (x <= 1.0)
        return 1.0 - std::pow(2.0 - 2.0 * x, mExponent) / 2.0;
    return 1.0;
}

// The old points go first, so refused input leaves an empty curve, which Evaluate treats as the
// identity. Both arrays must hold count values, with x ascending; the order is not checked.
void cTransferFunctionPolyLine::SetPoints(int32_t count, const double* x, const double* y) {
    mX.clear();
    mY.clear();
    if (count <= 0 || x == nullptr || y == nullptr)
        return;
    mX.assign(x, x + count);
    mY.assign(y, y + count);
}

double cTransferFunctionPolyLine::Evaluate(double x) const {
    if (x > 1.0)
        return 1.0;
    // Written as a negation so that NaN is caught too. In the search loop below, NaN would never
    // compare less than a point and the index would run past the end.
    if (!(x >= 0.0))
        return 0.0;
    // No points: the line from (0, 0) to (1, 1).
    if (mX.empty())
        return x;
    const size_t last = mX.size() - 1;
    // If several points lie at 0, the first one answers here, while the search below would step on
    // to the last of them.
    if (x == 0.0 && mX[0] == 0.0)
        return mY[0];
    // A last point at 1 has to be answered here, as the closing line below would compute 0 / 0.
    if (x == 1.0 && mX[last] == 1.0)
        return mY[last];
    // x is at least 0 here, so mX[0] is above 0 and the division is defined. For a first point
    // (0.5, 0.25), x = 0.25 gives 0.125.
    if (x < mX[0])
        return x / mX[0] * mY[0];
    // The line from the last point to (1, 1). After the point (0.5, 0.25), x = 0.75 gives 0.25 /
    // 0.5 * 0.75 + 0.25 = 0.625.
    if (x >= mX[last])
        return (x - mX[last]) / (1.0 - mX[last]) * (1.0 - mY[last]) + mY[last];
    size_t i = 1;
    // Ends at the last point at the latest, because x is below mX[last]. Points with equal x are
    // stepped over, so mX[i - 1] <= x < mX[i] and the divisor below is above 0.
    while (!(x < mX[i]))
        ++i;
    const double t = (x - mX[i - 1]) / (mX[i] - mX[i - 1]);
    return mY[i - 1] + t * (mY[i] - mY[i - 1]);
}

double cTransferFunctionShadowRange::Evaluate(double x) const {
    if (x < mLow)
        return 1.0;
    if (x > mHigh)
        return 0.0;
    // With limits 0.2 and 0.6, x = 0.3 lies at position 0.25 and gives 1 - 0.15625 = 0.84375. If
    // both limits are equal, the limit itself gives 1.
    return 1.0 - SmoothStep(RangePosition(x, mLow, mHigh));
}

double cTransferFunctionHighlightRange::Evaluate(double x) const {
    if (x < mLow)
        return 0.0;
    if (x > mHigh)
        return 1.0;
    return SmoothStep(RangePosition(x, mLow, mHigh));
}

// Relies on mA <= mB <= mC <= mD. If mA equals mB or mC equals mD, that slope is skipped and
// becomes a jump, with the shared limit itself giving 1.
double cTransferFunctionMidToneRange::Evaluate(double x) const {
    if (x < mA)
        return 0.0;
    if (x < mB)
        return SmoothStep(RangePosition(x, mA, mB));
    if (x <= mC)
        return 1.0;
    if (x <= mD)
        return 1.0 - SmoothStep(RangePosition(x, mC, mD));
    return 0.0;
}

cTransferFunctionBinaryBase::~cTransferFunctionBinaryBase() {
    delete mSecond;
    mSecond = nullptr;
    delete mFirst;
    mFirst = nullptr;
}

// Clones recursively, so a copied tree shares no node with its source and each destructor frees
// its own operands. Both operands must be non-null.
cTransferFunctionBinaryBase::cTransferFunctionBinaryBase(const cTransferFunctionBinaryBase& other)
    : cTransferFunctionBase(other), mFirst(other.mFirst->Clone()), mSecond(other.mSecond->Clone()) {}

double cTransferFunctionSum::Evaluate(double x) const {
    return mFirst->Evaluate(x) + mSecond->Evaluate(x);
}

double cTransferFunctionSub::Evaluate(double x) const {
    return mFirst->Evaluate(x) - mSecond->Evaluate(x);
}

double cTransferFunctionMul::Evaluate(double x) const {
    const double a = mFirst->Evaluate(x);
    return a * mSecond->Evaluate(x);
}

// The second operand runs first: contrast 2 over constant 0.75 gives 1.0, while the constant over
// the contrast stays 0.75.
double cTransferFunctionCompose::Evaluate(double x) const {
    return mFirst->Evaluate(mSecond->Evaluate(x));
}

cTransferFunctionHolder::cTransferFunctionHolder(const cTransferFunctionHolder& other)
    : mFunction(other.mFunction ? other.mFunction->Clone() : nullptr) {}

cTransferFunctionHolder& cTransferFunctionHolder::operator=(const cTransferFunctionHolder& other) {
    // The clone is complete before Set deletes the old curve. The self test just spares a needless
    // clone.
    if (this != &other)
        Set(other.mFunction ? other.mFunction->Clone() : nullptr);
    return *this;
}

void cTransferFunctionHolder::Reset() {
    delete mFunction;
    mFunction = nullptr;
}

// Takes ownership. The curve already held must not be passed in, since Reset deletes it before the
// pointer is stored.
void cTransferFunctionHolder::Set(cTransferFunctionBase* function) {
    Reset();
    mFunction = function;
}

void CreateTransferFunction(cTransferFunctionHolder& out, int32_t type, int32_t count, const double* x,
                            const double* y) {
    out.Reset();
    if (type == 6)
        out.Set(new cTransferFunctionPolyLine(count, x, y));
    else if (type == 7)
        out.Set(new cTransferFunctionSpline(count, x, y));
}

void CreateTransferFunctionValue(cTransferFunctionHolder& out, int32_t type, double value) {
    out.Reset();
    switch (type) {
    case 1:
        out.Set(new cTransferFunctionConstant(value));
        break;
    case 3:
        out.Set(new cTransferFunctionContrast(value));
        break;
    case 4:
        out.Set(new cTransferFunctionBias(value));
        break;
    case 5:
        out.Set(new cTransferFunctionGain(value));
        break;
    default:
        break;
    }
}

void CreateTransferFunctionRange(cTransferFunctionHolder& out, int32_t type, double low, double high) {
    out.Reset();
    if (type == 8)
        out.Set(new cTransferFunctionShadowRange(low, high));
    else if (type == 10)
        out.Set(new cTransferFunctionHighlightRange(low, high));
}

void CreateTransferFunctionMidTone(cTransferFunctionHolder& out, int32_t type, double a, double b, double c, double d) {
    out.Reset();
    if (type == 9)
        out.Set(new cTransferFunctionMidToneRange(a, b, c, d));
}

namespace {

// tKind picks the node class, whose constructor takes over the two clones. A null operand empties
// out, even when out is itself the other operand.
template <class tKind>
void CreateBinary(cTransferFunctionHolder& out, const cTransferFunctionHolder& first,
                  const cTransferFunctionHolder& second) {
    // Clone both before dropping out's curve: out may be one of the operands.
    if (!first || !second) {
        out.Reset();
        return;
    }
    cTransferFunctionBase* a = first->Clone();
    cTransferFunctionBase* b = second->Clone();
    out.Set(new tKind(a, b));
}

} // namespace

void CreateTransferFunctionSum(cTransferFunctionHolder& out, const cTransferFunctionHolder& first,
                               const cTransferFunctionHolder& second) {
    CreateBinary<cTransferFunctionSum>(out, first, second);
}

void CreateTransferFunctionSub(cTransferFunctionHolder& out, const cTransferFunctionHolder& first,
                               const cTransferFunctionHolder& second) {
    CreateBinary<cTransferFunctionSub>(out, first, second);
}

void CreateTransferFunctionMul(cTransferFunctionHolder& out, const cTransferFunctionHolder& first,
                               const cTransferFunctionHolder& second) {
    CreateBinary<cTransferFunctionMul>(out, first, second);
}

void CreateTransferFunctionCompose(cTransferFunctionHolder& out, const cTransferFunctionHolder& first,
                                   const cTransferFunctionHolder& second) {
    CreateBinary<cTransferFunctionCompose>(out, first, second);
}

void DrawTransferCurve(const cTransferFunctionHolder& function, cRGBABlock& image, cRGBAPixel colour, int32_t n,
                       int32_t plotHeight, int32_t xOffset, int32_t yOffset, double xFrom, double xTo) {
    if (!function || n <= 0 || plotHeight <= 0 || !image.HasPixels())
        return;
    // The sums are made in 64 bits so that a large offset cannot overflow before the bounds are
    // tested.
    auto put = [&](int64_t x, int64_t y) {
        x += xOffset;
        y += yOffset;
        if (x >= 0 && y >= 0 && x < image.Width() && y < image.Height())
            image.At(int32_t(x), int32_t(y)) = colour;
    };
    const double h = plotHeight;
    bool drawn = false;
    int64_t previous = 0;
    for (int32_t i = 0; i < n; ++i) {
        // A single sample is taken at 0.
        const double x = n > 1 ? double(i) / double(n - 1) : 0.0;
        // Columns follow the sample number, so leaving samples out does not shift the rest. The
        // line starts afresh at the first sample inside the range.
        if (x < xFrom || x > xTo)
            continue;
        // Row 0 is the top. For height 4, a level of 0 gives row 3, 0.5 gives row 1, and 1.0 gives
        // -1, which becomes row 0 below.
        const double rowValue = h - std::trunc(function->Evaluate(x) * h) - 1.0;
        int64_t row = 0;
        // The limits are applied while the value is still a double, because converting an infinity
        // or NaN to an integer is undefined. NaN fails both tests and keeps row 0.
        if (rowValue >= h - 1.0)
            row = plotHeight - 1;
        else if (rowValue > 0.0)
            row = int64_t(rowValue);
        if (!drawn) {
            put(i, row);
            drawn = true;
        } else if (row > previous) {
            // Moving down the image, the first half of the step is drawn in the previous column
            // and the rest in this one. From row 1 to 3, half is 1: row 1 goes to column i - 1,
            // rows 2 and 3 to column i.
            const int64_t half = (row - previous) / 2;
            for (int64_t y = previous; y < previous + half; ++y)
                put(i - 1, y);
            for (int64_t y = previous + half; y <= row; ++y)
                put(i, y);
        } else {
            // Moving up or level. From row 7 to 0, m is 7 and half is 3: rows 7 to 4 go to the
            // previous column, rows 3 to 0 to this one. With m = 0 just one pixel is drawn, in
            // this column.
            const int64_t m = previous - row;
            const int64_t half = m / 2;
            for (int64_t k = 0; k < m - half; ++k)
                put(i - 1, previous - k);
            for (int64_t y = row + half; y >= row; --y)
                put(i, y);
        }
        previous = row;
    }
}

} // namespace nImage8
