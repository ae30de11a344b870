/*
 * These classes form a small expression tree of tone curves behind one virtual interface, with a
 * holder that owns the root. Simple curves keep their parameters, while the binary ones own two
 * further curves and combine their results. Clone is what makes copying work: the holder and the
 * binary nodes call it to copy a curve whose exact class they do not know. Callers normally get a
 * curve from a Create function, adjust it through the setters and read it with Evaluate. The raw
 * pointers have one owner each, so a pointer handed to a holder or a binary node must not be
 * deleted elsewhere.
 */
#pragma once
#include <cstdint>
#include <vector>

#include "image/rgba_block.h"

namespace nImage8 {

// A tone curve: maps an input level x, normally 0..1, to an output level. A kind answers only the setters that
// concern it; the others do nothing.
class cTransferFunctionBase {
public:
    // Must be virtual, because holders and binary nodes delete curves through a base pointer.
    virtual ~cTransferFunctionBase() = default;
    // Returns a new heap object that the caller owns. Each concrete class has to override it with
    // its own type, or a copy would turn into its parent class.
    virtual cTransferFunctionBase* Clone() const = 0;
    // The setters have empty bodies rather than being pure, so a caller may send any of them to
    // any curve without knowing its kind.
    virtual void SetPoints(int32_t count, const double* x, const double* y) {}
    virtual void SetParameters(double a, double b, double c, double d) {}
    virtual void SetRange2(double a, double b) {}
    virtual void SetValue(double v) {}
    virtual double Evaluate(double x) const = 0;
};

// Ignores x and gives the same level everywhere, which also makes it useful as an operand:
// multiplying by it scales another curve.
class cTransferFunctionConstant : public cTransferFunctionBase {
public:
    explicit cTransferFunctionConstant(double value) : mValue(value) {}
    cTransferFunctionBase* Clone() const override { return new cTransferFunctionConstant(*this); }
    void SetValue(double v) override { mValue = v; }
    double Evaluate(double x) const override;

private:
    double mValue;
};

// A straight line through (0.5, 0.5) with the factor as its slope. Factor 0 gives a flat 0.5, 1
// the identity, and a negative factor a falling line.
class cTransferFunctionContrast : public cTransferFunctionBase {
public:
    explicit cTransferFunctionContrast(double factor) : mFactor(factor) {}
    cTransferFunctionBase* Clone() const override { return new cTransferFunctionContrast(*this); }
    void SetValue(double v) override { mFactor = v; }
    double Evaluate(double x) const override;

private:
    double mFactor;
};

// A power curve described by its output at 0.5. The exponent is worked out once in SetValue, so
// Evaluate needs no logarithm per sample.
class cTransferFunctionBias : public cTransferFunctionBase {
public:
    // Goes through SetValue so that the exponent matches the bias from the start. A virtual call
    // made in a constructor runs this class's own version.
    explicit cTransferFunctionBias(double bias) { SetValue(bias); }
    cTransferFunctionBase* Clone() const override { return new cTransferFunctionBias(*this); }
    void SetValue(double v) override;
    double Evaluate(double x) const override;

private:
    double mBias = 0.5;
    // Derived from mBias and the value Evaluate reads, so both must change together. The defaults
    // agree: -log2(0.5) is 1.
    double mExponent = 1.0;
};

// An S-shaped curve for gains above 0.5, the identity at 0.5, and a curve flattened around the
// middle below that. The ends 0 and 1 and the midpoint 0.5 stay fixed for gains strictly between 0
// and 1.
class cTransferFunctionGain : public cTransferFunctionBase {
public:
    explicit cTransferFunctionGain(double gain) { SetValue(gain); }
    cTransferFunctionBase* Clone() const override { return new cTransferFunctionGain(*this); }
    void SetValue(double v) override;
    double Evaluate(double x) const override;

private:
    double mGain = 0.5;
    // Holds -log2(1 - mGain), so a gain of 0.75 gives 2. Changing mGain alone would leave the
    // curve as it was.
    double mExponent = 1.0;
};

// Points with ascending x, joined by straight lines, with lines from (0, 0) and to (1, 1) outside them.
class cTransferFunctionPolyLine : public cTransferFunctionBase {
public:
    cTransferFunctionPolyLine(int32_t count, const double* x, const double* y) { SetPoints(count, x, y); }
    cTransferFunctionBase* Clone() const override { return new cTransferFunctionPolyLine(*this); }
    void SetPoints(int32_t count, const double* x, const double* y) override;
    double Evaluate(double x) const override;

protected:
    // Runs parallel to mY: both have the same length, and both are empty when no points are set.
    std::vector<double> mX;
    std::vector<double> mY;
};

// Evaluated as the same polyline.
class cTransferFunctionSpline : public cTransferFunctionPolyLine {
public:
    using cTransferFunctionPolyLine::cTransferFunctionPolyLine;
    // Without this override a cloned spline would become a cTransferFunctionPolyLine, although its
    // values would stay the same.
    cTransferFunctionBase* Clone() const override { return new cTransferFunctionSpline(*this); }
};

// Weights the dark end: 1 below mLow, 0 above mHigh, and a smooth fall between them.
class cTransferFunctionShadowRange : public cTransferFunctionBase {
public:
    cTransferFunctionShadowRange(double low, double high) : mLow(low), mHigh(high) {}
    cTransferFunctionBase* Clone() const override { return new cTransferFunctionShadowRange(*this); }
    // Stores the limits as given, without sorting them. Evaluate expects the first not to exceed
    // the second.
    void SetRange2(double a, double b) override { mLow = a, mHigh = b; }
    double Evaluate(double x) const override;

private:
    double mLow, mHigh;
};

// The complement of the shadow range: for the same ordered limits, the two results add up to 1,
// apart from rounding.
class cTransferFunctionHighlightRange : public cTransferFunctionBase {
public:
    cTransferFunctionHighlightRange(double low, double high) : mLow(low), mHigh(high) {}
    cTransferFunctionBase* Clone() const override { return new cTransferFunctionHighlightRange(*this); }
    void SetRange2(double a, double b) override { mLow = a, mHigh = b; }
    double Evaluate(double x) const override;

private:
    double mLow, mHigh;
};

// Weights the middle: it rises from mA to mB, stays at 1 up to mC and falls to 0 at mD. The four
// limits are expected in ascending order and are not checked.
class cTransferFunctionMidToneRange : public cTransferFunctionBase {
public:
    cTransferFunctionMidToneRange(double a, double b, double c, double d) : mA(a), mB(b), mC(c), mD(d) {}
    cTransferFunctionBase* Clone() const override { return new cTransferFunctionMidToneRange(*this); }
    void SetParameters(double a, double b, double c, double d) override { mA = a, mB = b, mC = c, mD = d; }
    double Evaluate(double x) const override;

private:
    double mA, mB, mC, mD;
};

// Owns both operands.
class cTransferFunctionBinaryBase : public cTransferFunctionBase {
public:
    // Takes ownership of both pointers. They must be non-null, as Evaluate and the copy
    // constructor use them untested, and must be two separate objects, as each is deleted once.
    cTransferFunctionBinaryBase(cTransferFunctionBase* first, cTransferFunctionBase* second)
        : mFirst(first), mSecond(second) {}
    ~cTransferFunctionBinaryBase() override;
    cTransferFunctionBinaryBase(const cTransferFunctionBinaryBase& other);
    // A memberwise assignment would leave two nodes owning the same operands, and both would
    // delete them.
    cTransferFunctionBinaryBase& operator=(const cTransferFunctionBinaryBase&) = delete;

protected:
    cTransferFunctionBase* mFirst;
    cTransferFunctionBase* mSecond;
};

class cTransferFunctionSum : public cTransferFunctionBinaryBase {
public:
    using cTransferFunctionBinaryBase::cTransferFunctionBinaryBase;
    // Copying *this runs the base copy constructor, so the operands are cloned along with the
    // node.
    cTransferFunctionBase* Clone() const override { return new cTransferFunctionSum(*this); }
    double Evaluate(double x) const override;
};

// Operand order matters: it is first minus second, and the result may be negative.
class cTransferFunctionSub : public cTransferFunctionBinaryBase {
public:
    using cTransferFunctionBinaryBase::cTransferFunctionBinaryBase;
    cTransferFunctionBase* Clone() const override { return new cTransferFunctionSub(*this); }
    double Evaluate(double x) const override;
};

class cTransferFunctionMul : public cTransferFunctionBinaryBase {
public:
    using cTransferFunctionBinaryBase::cTransferFunctionBinaryBase;
    cTransferFunctionBase* Clone() const override { return new cTransferFunctionMul(*this); }
    double Evaluate(double x) const override;
};

// first(second(x)).
class cTransferFunctionCompose : public cTransferFunctionBinaryBase {
public:
    using cTransferFunctionBinaryBase::cTransferFunctionBinaryBase;
    cTransferFunctionBase* Clone() const override { return new cTransferFunctionCompose(*this); }
    double Evaluate(double x) const override;
};

// Owning holder of one curve (or null); copies clone the curve.
class cTransferFunctionHolder {
public:
    cTransferFunctionHolder() = default;
    // Explicit, so that a raw pointer cannot turn into an owner unnoticed, for instance when
    // passed as an argument.
    explicit cTransferFunctionHolder(cTransferFunctionBase* function) : mFunction(function) {}
    ~cTransferFunctionHolder() { Reset(); }
    cTransferFunctionHolder(const cTransferFunctionHolder& other);
    cTransferFunctionHolder& operator=(const cTransferFunctionHolder& other);

    void Reset();
    void Set(cTransferFunctionBase* function);
    // The holder keeps ownership. The pointer ends with the next Set, Reset or assignment from
    // another holder, or with the holder itself.
    cTransferFunctionBase* Get() const { return mFunction; }
    // Does not test for null, so check the holder first. The curve is reachable as non-const even
    // through a const holder, so its setters can be called there.
    cTransferFunctionBase* operator->() const { return mFunction; }
    explicit operator bool() const { return mFunction != nullptr; }

private:
    cTransferFunctionBase* mFunction = nullptr;
};

// Factories: the holder stays null for a type number they do not make.
// 6 PolyLine, 7 Spline (the arrays are copied).
void CreateTransferFunction(cTransferFunctionHolder& out, int32_t type, int32_t count, const double* x,
                            const double* y);
// 1 Constant, 3 Contrast, 4 Bias, 5 Gain.
void CreateTransferFunctionValue(cTransferFunctionHolder& out, int32_t type, double value);
// 8 ShadowRange, 10 HighlightRange.
void CreateTransferFunctionRange(cTransferFunctionHolder& out, int32_t type, double low, double high);
// 9 MidToneRange.
void CreateTransferFunctionMidTone(cTransferFunctionHolder& out, int32_t type, double a, double b, double c, double d);
// The new curve holds clones of both operands (null when either operand is null).
void CreateTransferFunctionSum(cTransferFunctionHolder& out, const cTransferFunctionHolder& first,
                               const cTransferFunctionHolder& second);
// The second curve is subtracted from the first.
void CreateTransferFunctionSub(cTransferFunctionHolder& out, const cTransferFunctionHolder& first,
                               const cTransferFunctionHolder& second);
void CreateTransferFunctionMul(cTransferFunctionHolder& out, const cTransferFunctionHolder& first,
                               const cTransferFunctionHolder& second);
// The second curve sees the input level first, and the first curve is applied to its result.
void CreateTransferFunctionCompose(cTransferFunctionHolder& out, const cTransferFunctionHolder& first,
                                   const cTransferFunctionHolder& second);

// Plots n samples of the curve over 0..1 as a joined line plotHeight rows high, with its top-left corner at
// (xOffset, yOffset); samples outside [xFrom, xTo] are left out. Pixels outside the image are not written.
void DrawTransferCurve(const cTransferFunctionHolder& function, cRGBABlock& image, cRGBAPixel colour, int32_t n,
                       int32_t plotHeight, int32_t xOffset, int32_t yOffset, double xFrom, double xTo);

} // namespace nImage8
