#pragma once
// The lens flare engine: elements (glows here; streaks and images derive the same base) strung along the line from
// a light source to an end point, each placed on the line, clipped to the image and drawn additively. The flare's
// intensity and colour may be measured from an occlusion image around the source.
#include <cstdint>

#include "effects/values/gradient.h"
#include "effects/values/profile.h"
#include "foundation/geometry.h"
#include "foundation/pointer_array.h"
#include "foundation/random.h"
#include "image/rgba_block.h"

namespace nRender8 {

// One element of a flare. Size is the half-extent in pixels, position the place on the line (0 at the source, 1 at
// the end point); sides, roundness and angle (radians) shape the polygonal glows; vertical extents are divided by
// the pixel aspect.
class cFlare {
public:
    cFlare(cRGBAPixel flareColour, double intensity, double size, double position, int32_t sides, double roundness,
           double angle, double pixelAspect);
    virtual ~cFlare() = default;
    cFlare(const cFlare&) = delete;
    cFlare& operator=(const cFlare&) = delete;

    // Centre on the line from (sx, sy) to (ex, ey) at the position; the box centre +- (size, size / aspect).
    virtual void Place(double size, double sx, double sy, double ex, double ey);
    // False when the box misses an image of that size; otherwise clamps the box to it.
    virtual bool Clip(int32_t width, int32_t height);
    virtual void Draw(cRGBABlock* destination, int32_t field) {}

    double Size() const { return mSize; }
    double Position() const { return mPosition; }
    double CentreX() const { return mCentreX; }
    double CentreY() const { return mCentreY; }
    void GetBox(double& x0, double& y0, double& x1, double& y1) const;

protected:
    void PlaceWithHalfWidth(double halfWidth, double sx, double sy, double ex, double ey);

    cRGBAPixel mFlareColour;
    double mIntensity;
    double mSize;
    double mPosition;
    int32_t mSides;
    double mRoundness;
    double mAngle;
    double mPixelAspect;
    double mCentreX = 0;
    double mCentreY = 0;
    double mX0 = 0;
    double mX1 = 0;
    double mY0 = 0;
    double mY1 = 0;
};

// A radial glow: a circle (0 sides), a rounded polygon (roundness 0 .. 1; 0 is a circle, 1 sharp), a star (1 .. 2,
// concave sides) or a flower (-1 .. 0, bulging sides), coloured by one colour or by a gradient from the centre out,
// its brightness along the radius given by the profile.
class cFlareGeneric : public cFlare {
public:
    cFlareGeneric(cRGBAPixel flareColour, double intensity, double size, double position, int32_t sides,
                  double roundness, double angle, cRGBAPixel colour, const cProfile& profile, double pixelAspect);
    cFlareGeneric(cRGBAPixel flareColour, double intensity, double size, double position, int32_t sides,
                  double roundness, double angle, const cGradient& gradient, const cProfile& profile,
                  double pixelAspect);

    void Place(double size, double sx, double sy, double ex, double ey) override;
    void Draw(cRGBABlock* destination, int32_t field) override;

private:
    enum eShape : int32_t { kNothing, kCircle, kRounded, kStar, kFlower };
    // The shape of the glow at size s: the arc radius and the distance of the arc centres from the glow's centre
    // (negative: on the opposite side of the corner, as for the rounded polygon).
    eShape Shape(double s, double& radius, double& offset) const;

    int32_t mColourKind;
    cRGBAPixel mColour;
    cGradient mGradient;
    cProfile mProfile;
};

// A picture on a rectangle centred on its place on the line: half-width size, half-height size x picture height /
// picture width, turned by the angle (vertical offsets divided by the pixel aspect), mapped in perspective with
// anti-aliasing and composed with the blending mode (an eBlendingModesRGBA number) at full opacity. The intensity and
// flare colour do not change it. The picture is not owned and must outlive the element.
class cFlareImage : public cFlare {
public:
    cFlareImage(cRGBAPixel flareColour, double intensity, double size, double position, const cRGBABlock* picture,
                int32_t blendingMode, double angle, double pixelAspect);

    void Place(double size, double sx, double sy, double ex, double ey) override;
    void Draw(cRGBABlock* destination, int32_t field) override;

    // The placed rectangle's corners, clockwise from the top left before turning.
    cPoint2D Corner(int32_t i) const { return mCorners[i & 3]; }

private:
    cPoint2D RotateCorner(double x, double y) const;

    const cRGBABlock* mPicture;
    int32_t mBlendingMode;
    cPoint2D mCorners[4];
};

// A burst of rays about the element's centre: a disc of the size whose light along each direction reaches as far as
// that direction's length (interpolated between neighbouring rays). The ray lengths are drawn afresh from the seeds
// on every clip, so every frame and field of a flare shows the same rays. Ray count 1 .. 1000; minimum length and
// variation 0 .. 1.
class cFlareStreaks : public cFlare {
public:
    static constexpr int32_t kMaxRays = 1000;

    cFlareStreaks(cRGBAPixel flareColour, double intensity, double size, double position, double angle,
                  int32_t rayCount, int32_t seed, int32_t secondSeed, double minimumLength, double variation,
                  cRGBAPixel colour, const cProfile& profile, double pixelAspect);
    cFlareStreaks(cRGBAPixel flareColour, double intensity, double size, double position, double angle,
                  int32_t rayCount, int32_t seed, int32_t secondSeed, double minimumLength, double variation,
                  const cGradient& gradient, const cProfile& profile, double pixelAspect);
    ~cFlareStreaks() override;

    // Draws the ray lengths, then clips as every element does.
    bool Clip(int32_t width, int32_t height) override;
    void Draw(cRGBABlock* destination, int32_t field) override;

    int32_t RayCount() const { return mRayCount; }
    // The length of ray i (0 .. ray count - 1) as the last clip drew it.
    double RayLength(int32_t i) const { return mLengths[i]; }

private:
    void ComputeLengths();

    int32_t mRayCount;
    int32_t mSeed;
    int32_t mSecondSeed;
    double mMinimumLength;
    double mVariation;
    double mLengths[kMaxRays] = {};
    int32_t mColourKind;
    cRGBAPixel mColour = {0, 0, 0, 0};
    cGradient mGradient;
    cProfile mProfile;
    RNG::MLCG* mGenerator;
    RNG::Uniform* mUniform;
};

class cLensFlare {
public:
    enum eRenderMode : int32_t { kOccludedDims = 0, kVisibleLights = 1, kTintOverWhite = 2, kTint = 3 };
    enum eRenderOrder : int32_t { kListOrder = 0, kReverseOrder = 1, kNearestFirst = 2, kFarthestFirst = 3 };

    // With an occlusion image, the intensity is multiplied by the factor measured around the source and the flare
    // colour is the measured colour.
    cLensFlare(double sx, double sy, double ex, double ey, double intensity, const cRGBABlock* occlusion,
               int32_t renderMode, double occlusionRadius, int32_t renderOrder);
    ~cLensFlare();
    cLensFlare(const cLensFlare&) = delete;
    cLensFlare& operator=(const cLensFlare&) = delete;

    // The flare owns the element from now on.
    void AddElement(cFlare* element);
    void Render(cRGBABlock* destination, int32_t field);
    // Deletes every element.
    void Clear();

    // The intensity and colour the elements are made with.
    double Intensity() const { return mIntensity; }
    cRGBAPixel FlareColour() const { return mFlareColour; }
    int32_t ElementCount() const { return mElements.Count(); }

    // The occlusion factor and colour around the source in the image (radius in pixels).
    static void MeasureOcclusion(const cRGBABlock& image, double sx, double sy, int32_t mode, double radius,
                                 double& factor, cRGBAPixel& colour);

private:
    double mSourceX;
    double mSourceY;
    double mEndX;
    double mEndY;
    double mIntensity;
    cRGBAPixel mFlareColour = {255, 255, 255, 255};
    int32_t mRenderOrder;
    cPointerArray mElements;
};

} // namespace nRender8
