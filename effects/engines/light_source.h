#pragma once
// The light record of the lighting renderer: one flat record per light that the lighting effect hands to its parallel
// renderer, telling where the light is, where it points, how wide its cone is, how its brightness falls off across
// the cone, and how strong and what colour it is.
#include <cstdint>

#include "effects/values/profile.h"
#include "image/rgba_block.h"

class cLightSource {
public:
    // Light kinds.
    static constexpr int32_t kTargeted = 0;
    static constexpr int32_t kVertical = 1;
    static constexpr int32_t kAmbient = 2;
    // Entries of the falloff table: the profile sampled over 4096 steps, both ends included.
    static constexpr int32_t kFalloffSteps = 4096;
    static constexpr int32_t kFalloffEntries = kFalloffSteps + 1;

    // Every field 0, an empty profile, the table all 0.
    cLightSource();

    // A light at the position aimed at the target on the image plane (the target's height is kept but not used): the
    // direction runs from the position to (target x, target y, 0), of unit length unless it is the zero vector (a
    // light at height 0 aimed at its own foot). Half angle in degrees, intensity in percent.
    void InitTargeted(int32_t index, int32_t kind, const cProfile& profile, double x, double y, double z,
                      double targetX, double targetY, double targetZ, float halfAngle, float intensity,
                      cRGBAPixel colour);
    // A light at the position shining straight down onto the image plane (up for a light below it). A light at height
    // 0 has no direction: the zero vector, as a targeted light aimed at its own foot.
    void InitVertical(int32_t index, int32_t kind, const cProfile& profile, double x, double y, double z,
                      float halfAngle, float intensity, cRGBAPixel colour);
    // A light without place or cone: only the intensity and the colour count.
    void InitAmbient(int32_t index, int32_t kind, float intensity, cRGBAPixel colour);

    // Position of the light in its filter's light array.
    int32_t mIndex = 0;
    // kTargeted, kVertical or kAmbient.
    int32_t mKind = 0;
    // The falloff curve as edited.
    cProfile mFalloffProfile;
    // The curve at 1 - k / 4096 in entry k, from 0 to 1.
    float mFalloff[kFalloffEntries] = {};
    // x, y and the height z above the image.
    double mPosition[3] = {};
    double mTarget[3] = {};
    // The unit vector along which the light shines.
    double mDirection[3] = {};
    // 1 / (half cone angle in radians); infinite for a cone of angle 0.
    float mInverseHalfAngle = 0.0f;
    float mCosHalfAngle = 0.0f;
    // The percentage x 0.01 / 255: times an 8-bit colour byte, 0 to 1 at 100 %.
    float mIntensity = 0.0f;
    cRGBAPixel mColour{0, 0, 0, 0};

private:
    // The index, kind, profile and table, intensity, colour and cone of both spot kinds.
    void InitSpot(int32_t index, int32_t kind, const cProfile& profile, double x, double y, double z, float halfAngle,
                  float intensity, cRGBAPixel colour);
};

// The record makers the lighting effect fills its records with.
void MakeEmptyLightRecord(cLightSource& record);
void MakeTargetedSpotLightRecord(cLightSource& record, int32_t index, int32_t kind, const cProfile& profile, double x,
                                 double y, double z, double targetX, double targetY, double targetZ, float halfAngle,
                                 float intensity, cRGBAPixel colour);
void MakeSpotLightRecord(cLightSource& record, int32_t index, int32_t kind, const cProfile& profile, double x, double y,
                         double z, float halfAngle, float intensity, cRGBAPixel colour);
void MakeAmbientLightRecord(cLightSource& record, int32_t index, int32_t kind, float intensity, cRGBAPixel colour);
