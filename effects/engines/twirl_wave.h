#pragma once
// Twirl and wave: two radial distortions inside a circle, both backward mappings sampled bilinearly from the source
// (neighbours outside the image read as transparent). The circle is round on the display: vertical distances are
// multiplied by the pixel aspect and vertical sampling offsets divided by it.
#include <cstdint>

#include "effects/engines/engine.h"

namespace nRender8 {

// The twirl: a pixel inside the circle samples the source rotated about the centre by an angle that is largest at
// the centre and falls linearly to 0 at the rim. Pixels outside the circle are not written. A row-parallel engine
// over the destination rows.
class cTornado final : public cRowEngine {
public:
    cTornado(const cRGBABlock* source, cRGBABlock* destination, double radius, double centreX, double centreY,
             double angleRadians, int32_t field, double pixelAspect);

    // Takes bands of rows from the shared counter until none is left (the circle's rows are not equally costly, so
    // fixed bands would leave threads idle) and renders each.
    void ProcessRange(int32_t first, int32_t last) override;
    void RenderRows(int32_t first, int32_t last);

private:
    const cRGBABlock* mSource;
    double mRadius;
    double mCentreX;
    double mCentreY;
    double mAngle;
    int32_t mField;
    double mPixelAspect;
};

// The wave: a pixel inside the circle samples the source at a radially scaled position, the scale oscillating with
// the distance from the centre and fading out at the rim; pixels outside the circle (within its bounding rows and
// columns) are copied. A row-parallel engine over the destination rows.
class cWave final : public cRowEngine {
public:
    cWave(const cRGBABlock* source, cRGBABlock* destination, double radius, double centreX, double centreY,
          double phaseRadians, double frequency, double amplitude, int32_t field, double pixelAspect);

    // As the twirl's.
    void ProcessRange(int32_t first, int32_t last) override;
    void RenderRows(int32_t first, int32_t last);

private:
    const cRGBABlock* mSource;
    double mRadius;
    double mCentreX;
    double mCentreY;
    double mPhase;
    double mFrequency;
    double mAmplitude;
    int32_t mField;
    double mPixelAspect;
};

// Twirls source into destination (same size) about (centreX, centreY) by angle degrees at the centre. A radius of 0
// or less leaves the destination unchanged; so do images of different sizes or without pixels. field: 0 all rows, 1
// odd, 2 even. A pixel aspect of 0 or less is taken as 1. The same image may be passed as both: the source is then
// read from a copy.
void RenderTwirl(const cRGBABlock* source, cRGBABlock* destination, double radius, double centreX, double centreY,
                 double angleDegrees, int32_t field, double pixelAspect);

// Ripples source into destination (same size): frequency waves across the radius, amplitude 1 = 100 %, phase in
// degrees. A negative radius acts as its absolute value and an amplitude of exactly 0 as 0.0001; a radius of 0 leaves
// the destination unchanged. Otherwise as RenderTwirl.
void RenderWave(const cRGBABlock* source, cRGBABlock* destination, double radius, double centreX, double centreY,
                double phaseDegrees, double frequency, double amplitude, int32_t field, double pixelAspect);

} // namespace nRender8
