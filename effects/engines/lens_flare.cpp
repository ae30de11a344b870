/*
 * Draws a lens flare as a list of elements placed along the line from a light source to an end
 * point. For each element the renderer computes its centre and bounding box, clips the box to the
 * picture and draws only if something is left, so placing, clipping and drawing must happen in
 * that order. Shaped flares and streaks turn each pixel's distance from the centre into a profile
 * level and a colour, and add the result with saturation; image flares are mapped onto a rotated
 * rectangle. The light can also be measured from an occlusion picture, which yields a dimming
 * factor and a tint.
 */
#include "effects/engines/lens_flare.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "effects/engines/engine.h"
#include "image/perspective_map.h"

namespace nRender8 {

namespace {

// x * a / 255, rounded.
inline uint8_t FlareScale(uint32_t x, uint32_t a) {
    // Divides by 255 with shifts alone. For 255 x 255, v is 65153, v >> 8 is 254, and 65407 >> 8
    // gives 255, so a full factor leaves x unchanged.
    const uint32_t v = x * a + 128;
    return uint8_t((v + (v >> 8)) >> 8);
}

// The integer part (towards zero) of a coordinate, kept within a range no picture reaches.
int32_t FlareTrunc(double v) {
    // Clamping comes first because converting an out-of-range double to int32_t is undefined.
    return int32_t(std::clamp(v, -1e9, 1e9));
}

// Alpha passes through as it is, and the flare colour's own alpha is not used.
cRGBAPixel ScaledByFlare(cRGBAPixel c, cRGBAPixel flare) {
    return {FlareScale(c.b, flare.b), FlareScale(c.g, flare.g), FlareScale(c.r, flare.r), c.a};
}

} // namespace

// An aspect that is zero, negative or NaN becomes 1, so later divisions by it stay defined.
cFlare::cFlare(cRGBAPixel flareColour, double intensity, double size, double position, int32_t sides,
               double roundness, double angle, double pixelAspect)
    : mFlareColour(flareColour), mIntensity(intensity), mSize(size), mPosition(position), mSides(sides),
      mRoundness(roundness), mAngle(angle), mPixelAspect(pixelAspect > 0 ? pixelAspect : 1.0) {}

// Position 0 is the light source and 1 the end point; other values continue along the line. From x
// = 100 to 300, position 0.25 gives 150. A half width of 40 then spans 110 to 190, and with pixel
// aspect 2 the half height is 20.
void cFlare::PlaceWithHalfWidth(double halfWidth, double sx, double sy, double ex, double ey) {
    mCentreX = sx + (ex - sx) * mPosition;
    mCentreY = sy + (ey - sy) * mPosition;
    const double halfHeight = halfWidth / mPixelAspect;
    mX0 = mCentreX - halfWidth;
    mX1 = mCentreX + halfWidth;
    mY0 = mCentreY - halfHeight;
    mY1 = mCentreY + halfHeight;
}

void cFlare::Place(double size, double sx, double sy, double ex, double ey) {
    PlaceWithHalfWidth(size, sx, sy, ex, ey);
}

// Cuts the box in place, so Place must run again before the flare is clipped to another size. The
// negated comparisons make a NaN right or bottom edge count as a miss.
bool cFlare::Clip(int32_t width, int32_t height) {
    if (mX0 >= width || mY0 >= height || !(mX1 >= 0) || !(mY1 >= 0))
        return false;
    mX0 = std::max(mX0, 0.0);
    mY0 = std::max(mY0, 0.0);
    mX1 = std::min(mX1, double(width));
    mY1 = std::min(mY1, double(height));
    return true;
}

void cFlare::GetBox(double& x0, double& y0, double& x1, double& y1) const {
    x0 = mX0;
    y0 = mY0;
    x1 = mX1;
    y1 = mY1;
}

cFlareGeneric::cFlareGeneric(cRGBAPixel flareColour, double intensity, double size, double position, int32_t sides,
                             double roundness, double angle, cRGBAPixel colour, const cProfile& profile,
                             double pixelAspect)
    : cFlare(flareColour, intensity, size, position, sides, roundness, angle, pixelAspect), mColourKind(0),
      mColour(colour), mProfile(profile) {}

cFlareGeneric::cFlareGeneric(cRGBAPixel flareColour, double intensity, double size, double position, int32_t sides,
                             double roundness, double angle, const cGradient& gradient, const cProfile& profile,
                             double pixelAspect)
    : cFlare(flareColour, intensity, size, position, sides, roundness, angle, pixelAspect), mColourKind(1),
      mGradient(gradient), mProfile(profile) {}

// Describes the outline as n equal arcs, one per sector. `offset` is the signed distance of an
// arc's centre from the flare's centre along the sector's axis, and `radius` is chosen so that the
// arc passes through the two points at distance s half a sector to either side. The roundness
// selects the kind; a value outside -1 .. 2, or NaN, gives kNothing.
cFlareGeneric::eShape cFlareGeneric::Shape(double s, double& radius, double& offset) const {
    const int32_t n = std::min(mSides, 12);
    const double j = mRoundness;
    radius = s;
    offset = 0;
    if (n <= 0)
        return kCircle;
    const double half = std::numbers::pi / n;
    if (j >= 0 && j <= 1) {
        // Roundness 0 gives d = 0, so the arcs are centred on the flare and form a circle of
        // radius s. As j nears 1 the arc centres move far behind and the sides become almost
        // straight; at 1 itself a large constant replaces the division by zero.
        const double d = std::abs(j - 1) <= 1e-10 ? 1000000.0 : 1 / (1 - j) - 1;
        offset = -s * d;
        radius = std::hypot((std::cos(half) + d) * s, std::sin(half) * s);
        return kRounded;
    }
    const double corner = double(float(std::hypot(std::sin(half) * s, s)));
    if (j > 1 && j <= 2) {
        // Just above 1 the arc centres lie far outside and the sides are almost straight; at 2
        // they have come in to about 0.99 x corner, which curves the sides inwards.
        offset = corner / (j - 0.99);
        radius = std::hypot(std::cos(half) * s - offset, std::sin(half) * s);
        return kStar;
    }
    if (j >= -1 && j < 0) {
        // j is negative here, so the offset is positive and the arcs bulge outwards, possibly
        // beyond s.
        offset = -corner * j;
        radius = std::hypot(std::cos(half) * s - offset, std::sin(half) * s);
        return kFlower;
    }
    return kNothing;
}

// A flower's lobes reach offset + radius from the centre, so its box has to be wider than the
// size. With 4 sides, roundness -1 and size 100 the offset is about 122 and the radius about 88, a
// reach of about 210. Draw takes its outline from mSize, so the box fits only when the same size
// is passed here.
void cFlareGeneric::Place(double size, double sx, double sy, double ex, double ey) {
    double radius, offset;
    if (Shape(size, radius, offset) == kFlower)
        PlaceWithHalfWidth(std::max(size, double(float(radius)) + offset), sx, sy, ex, ey);
    else
        PlaceWithHalfWidth(size, sx, sy, ex, ey);
}

// Relies on the centre and box left by Place and Clip. Every pixel is reduced to c, its fraction
// of the way from the centre (0) to the outline (1), which then selects both the level and the
// colour.
void cFlareGeneric::Draw(cRGBABlock* destination, int32_t field) {
    const double s = mSize;
    double radius, offset;
    const eShape shape = Shape(s, radius, offset);
    if (shape == kNothing || destination == nullptr || !destination->HasPixels() || !(s > 0))
        return;
    // The flare colour is multiplied into the table once, so the pixel loop only looks colours up.
    cRGBAPixel ramp[256] = {};
    if (mColourKind == 1) {
        mGradient.EvaluateTable(nullptr, ramp, 256);
        for (cRGBAPixel& c : ramp)
            c = ScaledByFlare(c, mFlareColour);
    }
    uint16_t profile[257] = {};
    mProfile.EvaluateTable16(profile, 256);
    const cRGBAPixel colour = ScaledByFlare(mColour, mFlareColour);

    const int32_t n = std::min(mSides, 12);
    const double cx = mCentreX, cy = mCentreY, r = mPixelAspect;
    const int32_t width = destination->Width(), height = destination->Height();
    // The margin makes up for truncation: a box from 10.4 to 20.6 visits rows 9 to 21. Pixels
    // outside the outline are sorted out one by one below.
    const int32_t rowFirst = std::max(0, FlareTrunc(mY0 - 1)), rowEnd = std::min(height, FlareTrunc(mY1 + 2));
    const int32_t colFirst = std::max(0, FlareTrunc(mX0 - 1)), colEnd = std::min(width, FlareTrunc(mX1 + 2));
    for (int32_t y = rowFirst; y < rowEnd; ++y) {
        if (!RowInField(y, field))
            continue;
        cRGBAPixel* row = destination->Pixels() + int64_t(y) * width;
        for (int32_t x = colFirst; x < colEnd; ++x) {
            double c;
            if (shape == kCircle) {
                // d is the distance left to the rim, so c = 1 - d / s is the pixel's distance
                // divided by s. A negative d lies outside the circle.
                const float d = float(s) - float(std::hypot(cx - x, (cy - y) * r));
                if (!(d >= 0 && d <= float(s)))
                    continue;
                c = 1 - double(d) / s;
            } else {
                const double dx = x - cx, dy = (y - cy) * r;
                // The centre has no direction, and qa would be 0 in the divisions below.
                if (dx == 0 && dy == 0) {
                    c = 0;
                } else {
                    // Gives the pixel's direction as a fraction of a turn from mAngle,
                    // counter-clockwise on screen. Negating dx shifts the angle by half a turn,
                    // which the 1.5 makes up while keeping whole turns for the floor to remove.
                    // With mAngle 0, a pixel straight to the right gives pi / 2pi + 1.5 = 2, so
                    // frac is 0.
                    const double turn = (std::atan2(dy, -dx) - mAngle) / (2 * std::numbers::pi) + 1.5;
                    const double frac = turn - std::floor(turn);
                    // Rounds to the nearest sector axis. The modulo joins the end of the turn to
                    // its start: with n = 6, frac = 0.95 gives 6.2, hence 6, hence sector 0.
                    const int32_t k = int32_t(frac * n + 0.5) % n;
                    const double phi = mAngle + k * 2 * std::numbers::pi / n;
                    // Arc centres sit along the corner direction, the rounded polygon's on the other side.
                    const double vx = shape == kRounded ? cx - std::cos(phi) * (-offset) : cx + std::cos(phi) * offset;
                    const double vy = shape == kRounded ? cy + std::sin(phi) * (-offset) : cy - std::sin(phi) * offset;
                    // Solves for w where the ray from the centre through the pixel, centre + w x
                    // (dx, dy), meets the arc's circle. w counts pixel distances, so w = 2 means
                    // the pixel is halfway to the outline and w below 1 means it lies outside.
                    const double ex = cx - vx, ey = cy - vy;
                    const double qa = dx * dx + dy * dy;
                    const double qb = 2 * (ex * dx + ey * dy);
                    const double qc = ex * ex + ey * ey - radius * radius;
                    const double disc = qb * qb - 4 * qa * qc;
                    // The ray misses the arc's circle, so there is no outline in this direction.
                    if (disc < 0)
                        continue;
                    const double root = std::sqrt(disc);
                    const double w1 = (-qb + root) / (2 * qa), w2 = (-qb - root) / (2 * qa);
                    double w;
                    // qa is positive, so w2 is the smaller root. A rounded side takes the first
                    // crossing ahead of the centre.
                    if (shape == kRounded) {
                        if (w2 > 0)
                            w = w2;
                        else if (w1 >= 0)
                            w = w1;
                        else
                            continue;
                    } else {
                        // A star's sides are the near face of their circles and a flower's lobes
                        // the far face, hence the smaller and the larger root.
                        w = shape == kStar ? w2 : w1;
                    }
                    // A w this small or negative is treated like the centre, which also avoids
                    // dividing by zero.
                    if (w <= 1e-4) {
                        c = 0;
                    } else {
                        c = 1 / w;
                        if (c < 0 || c > 1)
                            continue;
                    }
                }
            }
            // The two tables run in opposite directions: the centre, c = 0, reads profile entry
            // 255 but ramp entry 0, and the outline reads profile entry 0 and ramp entry 255. A
            // full profile value at intensity 1 gives level 256, which adds the colour unchanged
            // after the division by 256.
            const double level = profile[std::clamp(int32_t(255 - c * 255), 0, 256)] * 256.0 / 65535.0 * mIntensity;
            // The upper limit keeps v x 255 within 32 bits; a negative level adds nothing.
            const uint32_t v = uint32_t(std::clamp(level, 0.0, 65536.0));
            const cRGBAPixel g = mColourKind == 1 ? ramp[std::clamp(int32_t(c * 255), 0, 255)] : colour;
            cRGBAPixel& p = row[x];
            // The sum is taken in 32 bits and capped at 255 before narrowing, so bright areas
            // saturate instead of wrapping round. Alpha grows in the same way as the colours.
            p.b = uint8_t(std::min(255u, p.b + v * g.b / 256));
            p.g = uint8_t(std::min(255u, p.g + v * g.g / 256));
            p.r = uint8_t(std::min(255u, p.r + v * g.r / 256));
            p.a = uint8_t(std::min(255u, p.a + v * g.a / 256));
        }
    }
}

// Sides and roundness are passed as 0 because the picture gives the outline. The picture is kept
// by pointer and read in both Place and Draw, so it must still exist then.
cFlareImage::cFlareImage(cRGBAPixel flareColour, double intensity, double size, double position,
                         const cRGBABlock* picture, int32_t blendingMode, double angle, double pixelAspect)
    : cFlare(flareColour, intensity, size, position, 0, 0, angle, pixelAspect), mPicture(picture),
      mBlendingMode(blendingMode) {}

// Turns a corner about the flare's centre, counter-clockwise on screen for a positive angle, so
// the centre must be set first. The aspect is divided out after the turn: at 90 degrees the offset
// (10, 0) becomes (0, -10 / aspect).
cPoint2D cFlareImage::RotateCorner(double x, double y) const {
    const double dx = x - mCentreX, dy = y - mCentreY;
    const double c = std::cos(mAngle), s = std::sin(mAngle);
    return {mCentreX + c * dx + s * dy, mCentreY + (c * dy - s * dx) / mPixelAspect};
}

void cFlareImage::Place(double size, double sx, double sy, double ex, double ey) {
    mCentreX = sx + (ex - sx) * mPosition;
    mCentreY = sy + (ey - sy) * mPosition;
    const double a = size;
    // The size is half the drawn width and the height follows the picture's proportions: 200 x 100
    // at size 50 gives a = 50 and b = 25. Without a picture the rectangle is flat, and Draw
    // returns early.
    const double b = mPicture != nullptr && mPicture->Width() > 0
                         ? size * double(mPicture->Height()) / double(mPicture->Width())
                         : 0.0;
    mCorners[0] = RotateCorner(mCentreX - a, mCentreY - b);
    mCorners[1] = RotateCorner(mCentreX + a, mCentreY - b);
    mCorners[2] = RotateCorner(mCentreX + a, mCentreY + b);
    mCorners[3] = RotateCorner(mCentreX - a, mCentreY + b);
    // The box is the upright rectangle around the turned corners. Clip shrinks only this box; the
    // corners stay whole for the mapping.
    mX0 = mX1 = mCorners[0].x;
    mY0 = mY1 = mCorners[0].y;
    for (const cPoint2D& p : mCorners) {
        mX0 = std::min(mX0, p.x);
        mX1 = std::max(mX1, p.x);
        mY0 = std::min(mY0, p.y);
        mY1 = std::max(mY1, p.y);
    }
}

void cFlareImage::Draw(cRGBABlock* destination, int32_t field) {
    if (mPicture == nullptr || !mPicture->HasPixels() || destination == nullptr || !destination->HasPixels())
        return;
    // An infinite or NaN position or size ends up in the corners, so one check here covers them
    // all.
    for (const cPoint2D& p : mCorners)
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return;
    // No method is called on the mapper: creating the object is what draws the picture.
    nImage8::cPerspectiveWrappingPixel mapper(mPicture, destination, mCorners[0], mCorners[1], mCorners[2], mCorners[3],
                                              1, field, mBlendingMode, 256, false);
}

// At least one ray is kept because Draw takes remainders by the ray count. The distribution is
// built on the generator, and members are initialised in declaration order, so mGenerator has to
// be declared before mUniform.
cFlareStreaks::cFlareStreaks(cRGBAPixel flareColour, double intensity, double size, double position, double angle,
                             int32_t rayCount, int32_t seed, int32_t secondSeed, double minimumLength, double variation,
                             cRGBAPixel colour, const cProfile& profile, double pixelAspect)
    : cFlare(flareColour, intensity, size, position, 0, 0, angle, pixelAspect),
      mRayCount(std::clamp(rayCount, 1, kMaxRays)), mSeed(seed), mSecondSeed(secondSeed),
      mMinimumLength(std::clamp(minimumLength, 0.0, 1.0)), mVariation(std::clamp(variation, 0.0, 1.0)), mColourKind(0),
      mColour(colour), mProfile(profile), mGenerator(new RNG::MLCG(0, 1)),
      mUniform(new RNG::Uniform(0, 1, mGenerator)) {}

cFlareStreaks::cFlareStreaks(cRGBAPixel flareColour, double intensity, double size, double position, double angle,
                             int32_t rayCount, int32_t seed, int32_t secondSeed, double minimumLength, double variation,
                             const cGradient& gradient, const cProfile& profile, double pixelAspect)
    : cFlare(flareColour, intensity, size, position, 0, 0, angle, pixelAspect),
      mRayCount(std::clamp(rayCount, 1, kMaxRays)), mSeed(seed), mSecondSeed(secondSeed),
      mMinimumLength(std::clamp(minimumLength, 0.0, 1.0)), mVariation(std::clamp(variation, 0.0, 1.0)), mColourKind(1),
      mGradient(gradient), mProfile(profile), mGenerator(new RNG::MLCG(0, 1)),
      mUniform(new RNG::Uniform(0, 1, mGenerator)) {}

cFlareStreaks::~cFlareStreaks() {
    // The distribution goes first because it was built on the generator.
    delete mUniform;
    delete mGenerator;
}

// Reseeds on every call, so a flare gets the same ray lengths each time it is drawn. The order of
// seeding and sampling is part of the result; changing it changes existing flares.
void cFlareStreaks::ComputeLengths() {
    // Seeds are mixed with 32-bit wrap-around, as the stored flares expect.
    const auto mix = [](int32_t seed, uint32_t factor, uint32_t offset) {
        return int32_t(uint32_t(seed) * factor + offset);
    };
    const double m = mMinimumLength;
    mGenerator->SetSeedOne(mSeed);
    mGenerator->Reset();
    mGenerator->SetSeedTwo(mix(mSeed, 7835, 21493));
    mGenerator->Reset();
    for (int32_t i = 0; i < mRayCount; ++i) {
        // The mean of six samples gathers the lengths around the middle of m .. 1 instead of
        // spreading them evenly: with m = 0.4, a mean of 0.5 gives 0.7.
        double sum = 0;
        for (int32_t k = 0; k < 6; ++k)
            sum += mUniform->Sample();
        mLengths[i] = m + sum * (1 - m) / 6;
    }
    if (mVariation > 0) {
        // A fresh seeding makes the variation independent of how many samples the base lengths
        // used up. It only lengthens rays, and the clamp holds them at 1.
        mGenerator->SetSeedOne(mix(mSecondSeed, 534, 8365));
        mGenerator->Reset();
        mGenerator->SetSeedTwo(mix(mSeed, 21493, 7835));
        mGenerator->Reset();
        for (int32_t i = 0; i < mRayCount; ++i)
            mLengths[i] = std::clamp(mLengths[i] + mUniform->Sample() * mVariation, 0.0, 1.0);
    }
}

// The lengths are computed here, so Draw depends on Clip having run before it.
bool cFlareStreaks::Clip(int32_t width, int32_t height) {
    ComputeLengths();
    return cFlare::Clip(width, height);
}

void cFlareStreaks::Draw(cRGBABlock* destination, int32_t field) {
    const double s = mSize;
    if (destination == nullptr || !destination->HasPixels() || !(s > 0))
        return;
    cRGBAPixel ramp[256] = {};
    if (mColourKind == 1) {
        mGradient.EvaluateTable(nullptr, ramp, 256);
        for (cRGBAPixel& c : ramp)
            c = ScaledByFlare(c, mFlareColour);
    }
    uint16_t profile[257] = {};
    mProfile.EvaluateTable16(profile, 256);
    const cRGBAPixel colour = ScaledByFlare(mColour, mFlareColour);

    const double twoPi = 2 * std::numbers::pi;
    const int32_t q = mRayCount;
    const double cx = mCentreX, cy = mCentreY, r = mPixelAspect;
    const int32_t width = destination->Width(), height = destination->Height();
    const int32_t rowFirst = std::max(0, FlareTrunc(mY0 - 1)), rowEnd = std::min(height, FlareTrunc(mY1 + 2));
    const int32_t colFirst = std::max(0, FlareTrunc(mX0 - 1)), colEnd = std::min(width, FlareTrunc(mX1 + 2));
    for (int32_t y = rowFirst; y < rowEnd; ++y) {
        if (!RowInField(y, field))
            continue;
        cRGBAPixel* row = destination->Pixels() + int64_t(y) * width;
        for (int32_t x = colFirst; x < colEnd; ++x) {
            const double k = double(float(std::hypot(cx - x, (cy - y) * r)));
            // m starts as the distance left to the rim; pixels at or beyond the size get nothing.
            double m = s - k;
            if (m <= 0)
                continue;
            const double dy = (y - cy) * r, dx = cx - x;
            const double phi = dx == 0 && dy == 0 ? 0.0 : std::atan2(dy, dx);
            // fmod keeps the sign, so a negative angle is moved up to bring p into one turn from
            // 0.
            double p = std::fmod(phi - mAngle, twoPi);
            if (p < 0)
                p += twoPi;
            // Turns the angle into ray units, with whole part u and the position f between two
            // rays. For q = 10 and p = 0 this is 15.1, so the pixel mixes 0.9 of ray 5 with 0.1 of
            // ray 6. The ray after the last is ray 0.
            p = (p / twoPi + 1.51) * q;
            const double u = std::floor(p), f = p - u;
            const int32_t ray = int32_t(std::fmod(u, double(q)));
            const double length = (1 - f) * mLengths[ray] + f * mLengths[(ray + 1) % q];
            // Squaring the length widens the contrast between long and short rays. With s = 100, k
            // = 50 and length 0.5, m is 50 x 0.25 = 12.5 and w is 0.875, which reads ramp entry
            // 223 and profile entry 127.
            m *= length * length;
            if (!(m >= 0 && m <= s))
                continue;
            const int32_t index = std::clamp(int32_t(255 - k / s * 255), 0, 256);
            const double w = 1 - m / s;
            double level;
            cRGBAPixel g;
            // With a gradient w selects the colour; with a single colour there is nothing to
            // select, so w scales the level instead.
            if (mColourKind == 1) {
                g = ramp[std::clamp(int32_t(w * 255), 0, 255)];
                level = profile[index] * 256.0 / 65535.0 * mIntensity;
            } else {
                g = colour;
                level = profile[index] * 256.0 / 65535.0 * (w * mIntensity);
            }
            const uint32_t v = uint32_t(std::clamp(level, 0.0, 65536.0));
            cRGBAPixel& px = row[x];
            px.b = uint8_t(std::min(255u, px.b + v * g.b / 256));
            px.g = uint8_t(std::min(255u, px.g + v * g.g / 256));
            px.r = uint8_t(std::min(255u, px.r + v * g.r / 256));
            px.a = uint8_t(std::min(255u, px.a + v * g.a / 256));
        }
    }
}

// Without an occlusion picture the intensity stays as given. Elements carry their own colour and
// intensity from construction, and Render does not apply the values measured here to them.
cLensFlare::cLensFlare(double sx, double sy, double ex, double ey, double intensity, const cRGBABlock* occlusion,
                       int32_t renderMode, double occlusionRadius, int32_t renderOrder)
    : mSourceX(sx), mSourceY(sy), mEndX(ex), mEndY(ey), mIntensity(intensity), mRenderOrder(renderOrder) {
    if (occlusion != nullptr && occlusion->HasPixels()) {
        double factor = 0;
        MeasureOcclusion(*occlusion, sx, sy, renderMode, occlusionRadius, factor, mFlareColour);
        mIntensity *= factor;
    }
}

cLensFlare::~cLensFlare() {
    Clear();
}

// Takes ownership: Clear deletes the element, so it must come from new and be added only once.
// Null is ignored.
void cLensFlare::AddElement(cFlare* element) {
    if (element != nullptr)
        mElements.Append(element);
}

void cLensFlare::Clear() {
    for (int32_t i = 0; i < mElements.Count(); ++i)
        delete static_cast<cFlare*>(mElements[i]);
    // Empties the list after the deletions so that no dangling pointers remain for a later Render
    // or Clear.
    mElements.RemoveAt(0, mElements.Count());
}

void cLensFlare::Render(cRGBABlock* destination, int32_t field) {
    if (destination == nullptr || !destination->HasPixels())
        return;
    // Sorting works on a copy, so the list keeps the order in which elements were added. Elements
    // at equal positions may come out in either order, since std::sort is not stable.
    std::vector<cFlare*> order;
    for (int32_t i = 0; i < mElements.Count(); ++i)
        order.push_back(static_cast<cFlare*>(mElements[i]));
    if (mRenderOrder == kReverseOrder)
        std::reverse(order.begin(), order.end());
    else if (mRenderOrder == kNearestFirst)
        std::sort(order.begin(), order.end(), [](cFlare* a, cFlare* b) { return a->Position() < b->Position(); });
    else if (mRenderOrder == kFarthestFirst)
        std::sort(order.begin(), order.end(), [](cFlare* a, cFlare* b) { return a->Position() > b->Position(); });
    for (cFlare* element : order) {
        // Place rebuilds the full box each time, undoing the cut an earlier Clip made, so the same
        // flare can be rendered again into a picture of another size.
        element->Place(element->Size(), mSourceX, mSourceY, mEndX, mEndY);
        if (element->Clip(destination->Width(), destination->Height()))
            element->Draw(destination, field);
    }
}

// Averages the pixels of a disc around the light, counting only those inside the picture, and
// turns the mean into a factor and a colour. The early returns leave factor 0 and white.
void cLensFlare::MeasureOcclusion(const cRGBABlock& image, double sx, double sy, int32_t mode, double radius,
                                  double& factor, cRGBAPixel& colour) {
    factor = 0;
    colour = {255, 255, 255, 255};
    // The ends are exclusive: at sy = 50 with radius 3 the rows run from 47 to 53.
    const int32_t rowFirst = FlareTrunc(sy - radius), rowEnd = FlareTrunc(sy + radius + 1);
    const int32_t colFirst = FlareTrunc(sx - radius), colEnd = FlareTrunc(sx + radius + 1);
    if (rowFirst > image.Height() || rowEnd < 0 || colFirst > image.Width() || colEnd < 0)
        return;
    const int32_t cy = FlareTrunc(sy), cx = FlareTrunc(sx);
    const double r2 = radius * radius;
    int64_t count = 0, sums[4] = {0, 0, 0, 0};
    for (int32_t y = std::max(rowFirst, 0); y < std::min(rowEnd, image.Height()); ++y)
        for (int32_t x = std::max(colFirst, 0); x < std::min(colEnd, image.Width()); ++x) {
            const double dy = double(y - cy), dx = double(x - cx);
            if (dy * dy + dx * dx > r2)
                continue;
            const cRGBAPixel p = image.Pixels()[int64_t(y) * image.Width() + x];
            sums[0] += p.b;
            sums[1] += p.g;
            sums[2] += p.r;
            sums[3] += p.a;
            ++count;
        }
    // A disc without pixels measures nothing: no light gets through.
    if (count == 0)
        return;
    // The factor uses the exact mean alpha, while the colour bytes drop their fractions.
    const double meanAlpha = double(sums[3]) / double(count);
    const cRGBAPixel mean = {uint8_t(sums[0] / count), uint8_t(sums[1] / count), uint8_t(sums[2] / count),
                             uint8_t(sums[3] / count)};
    switch (mode) {
    case kOccludedDims:
        // A mean alpha of 51 gives 0.8 here and 0.2 in the modes that divide alpha by 255
        // directly.
        factor = 1 - meanAlpha / 255;
        break;
    case kVisibleLights:
        factor = meanAlpha / 255;
        break;
    case kTintOverWhite:
        factor = 1;
        // Lays the mean colour over white by adding the uncovered part: red 40 at alpha 100
        // becomes 195. The cap matters when a colour exceeds its alpha.
        colour = {uint8_t(std::min(255, mean.b + 255 - mean.a)), uint8_t(std::min(255, mean.g + 255 - mean.a)),
                  uint8_t(std::min(255, mean.r + 255 - mean.a)), 255};
        break;
    case kTint:
        factor = meanAlpha / 255;
        colour = mean;
        break;
    default:
        // An unknown mode keeps factor 0, so the light counts as fully blocked.
        break;
    }
}

} // namespace nRender8
