/*
 * Fills flat light records in place, for spot lights that are aimed or vertical and for ambient
 * lights. Both spot initialisers first go through InitSpot for the fields they share, then write
 * target and direction themselves. The ambient one resets the whole record instead. The free
 * functions at the end only forward to these or assign a fresh record.
 */
#include "effects/engines/light_source.h"

#include <cmath>
#include <limits>

namespace {

// Percent to the factor of an 8-bit colour byte (1 / 25500 in single precision).
constexpr double kLightPercentPerByte = 3.9215687e-5;
constexpr float kLightDegrees = 0.017453292f;

} // namespace

cLightSource::cLightSource() = default;

// Leaves mTarget and mDirection untouched, so a caller must write all six values, or a reused
// record keeps the aim of its earlier light.
void cLightSource::InitSpot(int32_t index, int32_t kind, const cProfile& profile, double x, double y, double z,
                            float halfAngle, float intensity, cRGBAPixel colour) {
    mIndex = index;
    mKind = kind;
    mFalloffProfile = profile;
    uint16_t table[kFalloffEntries] = {};
    mFalloffProfile.EvaluateTable16(table, double(kFalloffSteps));
    // Only rescales 0..65535 to 0..1; the backward order of the entries already comes from
    // EvaluateTable16.
    for (int32_t k = 0; k < kFalloffEntries; ++k)
        mFalloff[k] = float(double(table[k]) / 65535.0);
    mPosition[0] = x;
    mPosition[1] = y;
    mPosition[2] = z;
    mIntensity = float(double(intensity) * kLightPercentPerByte);
    mColour = colour;
    const float c = halfAngle * kLightDegrees;
    mCosHalfAngle = std::cos(c);
    // 45 degrees gives c = 0.7854, a cosine of 0.7071 and an inverse of 1.2732. Angle 0 gets its
    // infinity explicitly instead of through a division by zero.
    mInverseHalfAngle = c != 0.0f ? 1.0f / c : std::numeric_limits<float>::infinity();
}

void cLightSource::InitTargeted(int32_t index, int32_t kind, const cProfile& profile, double x, double y, double z,
                                double targetX, double targetY, double targetZ, float halfAngle, float intensity,
                                cRGBAPixel colour) {
    InitSpot(index, kind, profile, x, y, z, halfAngle, intensity, colour);
    mTarget[0] = targetX;
    mTarget[1] = targetY;
    mTarget[2] = targetZ;
    mDirection[0] = targetX - x;
    mDirection[1] = targetY - y;
    // The aim point lies at height 0, so targetZ plays no part. From (0, 0, 4) to (3, 0) the
    // vector is (3, 0, -4), its length 5 and the result (0.6, 0, -0.8).
    mDirection[2] = -z;
    const double length =
        std::sqrt(mDirection[0] * mDirection[0] + mDirection[1] * mDirection[1] + mDirection[2] * mDirection[2]);
    // Dividing a zero vector by its length would turn all three components into NaN.
    if (length != 0.0)
        for (double& d : mDirection)
            d /= length;
}

void cLightSource::InitVertical(int32_t index, int32_t kind, const cProfile& profile, double x, double y, double z,
                                float halfAngle, float intensity, cRGBAPixel colour) {
    InitSpot(index, kind, profile, x, y, z, halfAngle, intensity, colour);
    mTarget[0] = mTarget[1] = mTarget[2] = 0.0;
    mDirection[0] = 0.0;
    mDirection[1] = 0.0;
    // Yields -1 for z = 50 and 1 for z = -5; the test for 0 avoids 0 / 0.
    mDirection[2] = z != 0.0 ? -z / std::fabs(z) : 0.0;
}

// The reset has to come first, since it also wipes the fields set below it.
void cLightSource::InitAmbient(int32_t index, int32_t kind, float intensity, cRGBAPixel colour) {
    *this = cLightSource();
    mIndex = index;
    mKind = kind;
    mFalloffProfile = cProfile(0);
    mIntensity = float(double(intensity) * kLightPercentPerByte);
    mColour = colour;
}

void MakeEmptyLightRecord(cLightSource& record) {
    record = cLightSource();
}

void MakeTargetedSpotLightRecord(cLightSource& record, int32_t index, int32_t kind, const cProfile& profile, double x,
                                 double y, double z, double targetX, double targetY, double targetZ, float halfAngle,
                                 float intensity, cRGBAPixel colour) {
    // The kind is stored as given; the geometry follows from the function called, not from that
    // value.
    record.InitTargeted(index, kind, profile, x, y, z, targetX, targetY, targetZ, halfAngle, intensity, colour);
}

void MakeSpotLightRecord(cLightSource& record, int32_t index, int32_t kind, const cProfile& profile, double x, double y,
                         double z, float halfAngle, float intensity, cRGBAPixel colour) {
    record.InitVertical(index, kind, profile, x, y, z, halfAngle, intensity, colour);
}

void MakeAmbientLightRecord(cLightSource& record, int32_t index, int32_t kind, float intensity, cRGBAPixel colour) {
    record.InitAmbient(index, kind, intensity, colour);
}
