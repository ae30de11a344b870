#pragma once
// The clone engine: mirrors an image across a line through a point at an angle. On one side of the line the
// destination shows the reflection of the whole source faded by an opacity, on the other the source unchanged or
// nothing.
#include <cstdint>

class cRGBABlock;

namespace nRender8 {

// A serial engine: built, run once and destroyed by RenderClone.
class cClone {
public:
    cClone(cRGBABlock* destination, const cRGBABlock* source, double x, double y, double opacity, double angleDegrees,
           bool mirrorOnly, int32_t field)
        : mDestination(destination), mSource(source), mX(x), mY(y), mOpacity(opacity), mAngle(angleDegrees),
          mMirrorOnly(mirrorOnly ? 1 : 0), mField(field) {}
    virtual ~cClone() = default;
    cClone(const cClone&) = delete;
    cClone& operator=(const cClone&) = delete;

    // Draws the reflection of the source over the destination, then fades the mirror side and fills the other.
    void Mirror();

private:
    cRGBABlock* mDestination;
    const cRGBABlock* mSource;
    double mX;
    double mY;
    double mOpacity;
    double mAngle;
    uint8_t mMirrorOnly;
    int32_t mField;
};

// The caller clears the destination first; source and destination are different images of the same size
// (otherwise nothing happens). The line passes through point (x, y downward) at the angle in degrees: pixel (j, i)
// lies on the mirror side when sin a (j - x) + cos a (i - y) >= 0. Opacity is 0 .. 1. With field 1 or 2 only that
// field's rows are written.
void RenderClone(cRGBABlock* destination, const cRGBABlock* source, const double point[2], double opacity,
                 double angleDegrees, bool mirrorOnly, int32_t field);

} // namespace nRender8
