/*
 * Blends rotation keys along the great circle, with optional extra half turns per segment. cISlerp
 * finds the segment holding the time and weights its two keys; cQuaternionInterpolator owns one
 * through a pointer that may be null and forwards to it. Spins sit in a list beside the keys,
 * matched to segments by index alone.
 */
#include "foundation/quaternion_interpolator.h"

#include <cmath>
#include <numbers>

cQuaternion cISlerp::Evaluate(double x) const {
    const size_t count = mTimes.size();
    if (count == 0)
        return cQuaternion{};
    // Written negated so that a NaN time also returns here; x < mTimes[0] would let it through.
    if (!(x >= mTimes[0]))
        return mValues[0];
    if (x >= mTimes[count - 1])
        return mValues[count - 1];

    size_t i = 0;
    for (size_t j = 0; j + 1 < count; ++j) {
        if (mTimes[j] <= x && x < mTimes[j + 1]) {
            i = j;
            break;
        }
    }

    const cQuaternion& p = mValues[i];
    const cQuaternion& q = mValues[i + 1];
    const double c = p.x * q.x + p.y * q.y + p.z * q.z + p.w * q.w;
    const bool negative = c < 0.0;
    // Unordered times can leave a segment of no length; it then gives its first key.
    const double span = mTimes[i + 1] - mTimes[i];
    const double u = span != 0.0 ? (x - mTimes[i]) / span : 0.0;

    double a, b;
    // For nearly equal or opposite keys sin(theta) approaches zero, so linear weights replace the
    // division and spins have no effect.
    if (std::fabs(c) > 0.9999999999) {
        a = 1.0 - u;
        b = u;
    } else {
        const int32_t spins = i < mSpins.size() ? mSpins[i] : 0;
        const double theta = std::acos(std::fabs(c));
        // With one spin, theta pi/4 and u 0.5, phi is 5pi/8, a about -1.307 and b about 1.307.
        const double phi = (spins * std::numbers::pi + theta) * u;
        a = std::sin(theta - phi) / std::sin(theta);
        b = std::sin(phi) / std::sin(theta);
    }
    // q and -q are the same rotation, so flipping b matches fabs(c) and follows the shorter arc.
    if (negative)
        b = -b;
    return cQuaternion{a * p.x + b * q.x, a * p.y + b * q.y, a * p.z + b * q.z, a * p.w + b * q.w};
}

void cISlerp::Clear() {
    cInterpolation<cQuaternion>::Clear();
    std::vector<int32_t>().swap(mSpins);
}

cQuaternionInterpolator::cQuaternionInterpolator(int32_t kind) : mKind(kind), mInterpolation(nullptr) {
    if (kind != 1)
        mInterpolation = new cISlerp;
}

cQuaternionInterpolator::~cQuaternionInterpolator() {
    Destroy();
}

void cQuaternionInterpolator::Destroy() {
    delete mInterpolation;
    mInterpolation = nullptr;
}

void cQuaternionInterpolator::AddKeyWithSpins(double time, const cQuaternion& rotation, int32_t spins) {
    if (!mInterpolation)
        return;
    mInterpolation->AddKey(time, rotation);
    if (auto* slerp = dynamic_cast<cISlerp*>(mInterpolation))
        slerp->AppendSpins(spins);
}

cQuaternion cQuaternionInterpolator::Evaluate(double time) const {
    return mInterpolation ? mInterpolation->Evaluate(time) : cQuaternion{};
}
