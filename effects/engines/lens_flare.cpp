#include "effects/engines/lens_flare.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "effects/engines/engine.h"

namespace nRender8 {

namespace {

// x * a / 255, rounded.
inline uint8_t FlareScale(uint32_t x, uint32_t a) {
    const uint32_t v = x * a + 128;
    return uint8_t((v + (v >> 8)) >> 8);
}

// The integer part (towards zero) of a coordinate, kept within a range no picture reaches.
int32_t FlareTrunc(double v) {
    return int32_t(std::clamp(v, -1e9, 1e9));
}

cRGBAPixel ScaledByFlare(cRGBAPixel c, cRGBAPixel flare) {
    return {FlareScale(c.b, flare.b), FlareScale(c.g, flare.g), FlareScale(c.r, flare.r), c.a};
}

} // namespace

cFlare::cFlare(cRGBAPixel flareColour, double intensity, double size, double position, int32_t sides,
               double roundness, double angle, double pixelAspect)
    : mFlareColour(flareColour), mIntensity(intensity), mSize(size), mPosition(position), mSides(sides),
      mRoundness(roundness), mAngle(angle), mPixelAspect(pixelAspect > 0 ? pixelAspect : 1.0) {}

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

cFlareGeneric::eShape cFlareGeneric::Shape(double s, double& radius, double& offset) const {
    const int32_t n = std::min(mSides, 12);
    const double j = mRoundness;
    radius = s;
    offset = 0;
    if (n <= 0)
        return kCircle;
    const double half = std::numbers::pi / n;
    if (j >= 0 && j <= 1) {
        const double d = std::abs(j - 1) <= 1e-10 ? 1000000.0 : 1 / (1 - j) - 1;
        offset = -s * d;
        radius = std::hypot((std::cos(half) + d) * s, std::sin(half) * s);
        return kRounded;
    }
    const double corner = double(float(std::hypot(std::sin(half) * s, s)));
    if (j > 1 && j <= 2) {
        offset = corner / (j - 0.99);
        radius = std::hypot(std::cos(half) * s - offset, std::sin(half) * s);
        return kStar;
    }
    if (j >= -1 && j < 0) {
        offset = -corner * j;
        radius = std::hypot(std::cos(half) * s - offset, std::sin(half) * s);
        return kFlower;
    }
    return kNothing;
}

void cFlareGeneric::Place(double size, double sx, double sy, double ex, double ey) {
    double radius, offset;
    if (Shape(size, radius, offset) == kFlower)
        PlaceWithHalfWidth(std::max(size, double(float(radius)) + offset), sx, sy, ex, ey);
    else
        PlaceWithHalfWidth(size, sx, sy, ex, ey);
}

void cFlareGeneric::Draw(cRGBABlock* destination, int32_t field) {
    const double s = mSize;
    double radius, offset;
    const eShape shape = Shape(s, radius, offset);
    if (shape == kNothing || destination == nullptr || !destination->HasPixels() || !(s > 0))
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

    const int32_t n = std::min(mSides, 12);
    const double cx = mCentreX, cy = mCentreY, r = mPixelAspect;
    const int32_t width = destination->Width(), height = destination->Height();
    const int32_t rowFirst = std::max(0, FlareTrunc(mY0 - 1)), rowEnd = std::min(height, FlareTrunc(mY1 + 2));
    const int32_t colFirst = std::max(0, FlareTrunc(mX0 - 1)), colEnd = std::min(width, FlareTrunc(mX1 + 2));
    for (int32_t y = rowFirst; y < rowEnd; ++y) {
        if (!RowInField(y, field))
            continue;
        cRGBAPixel* row = destination->Pixels() + int64_t(y) * width;
        for (int32_t x = colFirst; x < colEnd; ++x) {
            double c;
            if (shape == kCircle) {
                const float d = float(s) - float(std::hypot(cx - x, (cy - y) * r));
                if (!(d >= 0 && d <= float(s)))
                    continue;
                c = 1 - double(d) / s;
            } else {
                const double dx = x - cx, dy = (y - cy) * r;
                if (dx == 0 && dy == 0) {
                    c = 0;
                } else {
                    const double turn = (std::atan2(dy, -dx) - mAngle) / (2 * std::numbers::pi) + 1.5;
                    const double frac = turn - std::floor(turn);
                    const int32_t k = int32_t(frac * n + 0.5) % n;
                    const double phi = mAngle + k * 2 * std::numbers::pi / n;
                    // Arc centres sit along the corner direction, the rounded polygon's on the other side.
                    const double vx = shape == kRounded ? cx - std::cos(phi) * (-offset) : cx + std::cos(phi) * offset;
                    const double vy = shape == kRounded ? cy + std::sin(phi) * (-offset) : cy - std::sin(phi) * offset;
                    const double ex = cx - vx, ey = cy - vy;
                    const double qa = dx * dx + dy * dy;
                    const double qb = 2 * (ex * dx + ey * dy);
                    const double qc = ex * ex + ey * ey - radius * radius;
                    const double disc = qb * qb - 4 * qa * qc;
                    if (disc < 0)
                        continue;
                    const double root = std::sqrt(disc);
                    const double w1 = (-qb + root) / (2 * qa), w2 = (-qb - root) / (2 * qa);
                    double w;
                    if (shape == kRounded) {
                        if (w2 > 0)
                            w = w2;
                        else if (w1 >= 0)
                            w = w1;
                        else
                            continue;
                    } else {
                        w = shape == kStar ? w2 : w1;
                    }
                    if (w <= 1e-4) {
                        c = 0;
                    } else {
                        c = 1 / w;
                        if (c < 0 || c > 1)
                            continue;
                    }
                }
            }
            const double level = profile[std::clamp(int32_t(255 - c * 255), 0, 256)] * 256.0 / 65535.0 * mIntensity;
            const uint32_t v = uint32_t(std::clamp(level, 0.0, 65536.0));
            const cRGBAPixel g = mColourKind == 1 ? ramp[std::clamp(int32_t(c * 255), 0, 255)] : colour;
            cRGBAPixel& p = row[x];
            p.b = uint8_t(std::min(255u, p.b + v * g.b / 256));
            p.g = uint8_t(std::min(255u, p.g + v * g.g / 256));
            p.r = uint8_t(std::min(255u, p.r + v * g.r / 256));
            p.a = uint8_t(std::min(255u, p.a + v * g.a / 256));
        }
    }
}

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

void cLensFlare::AddElement(cFlare* element) {
    if (element != nullptr)
        mElements.Append(element);
}

void cLensFlare::Clear() {
    for (int32_t i = 0; i < mElements.Count(); ++i)
        delete static_cast<cFlare*>(mElements[i]);
    mElements.RemoveAt(0, mElements.Count());
}

void cLensFlare::Render(cRGBABlock* destination, int32_t field) {
    if (destination == nullptr || !destination->HasPixels())
        return;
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
        element->Place(element->Size(), mSourceX, mSourceY, mEndX, mEndY);
        if (element->Clip(destination->Width(), destination->Height()))
            element->Draw(destination, field);
    }
}

void cLensFlare::MeasureOcclusion(const cRGBABlock& image, double sx, double sy, int32_t mode, double radius,
                                  double& factor, cRGBAPixel& colour) {
    factor = 0;
    colour = {255, 255, 255, 255};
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
    const double meanAlpha = double(sums[3]) / double(count);
    const cRGBAPixel mean = {uint8_t(sums[0] / count), uint8_t(sums[1] / count), uint8_t(sums[2] / count),
                             uint8_t(sums[3] / count)};
    switch (mode) {
    case kOccludedDims:
        factor = 1 - meanAlpha / 255;
        break;
    case kVisibleLights:
        factor = meanAlpha / 255;
        break;
    case kTintOverWhite:
        factor = 1;
        colour = {uint8_t(std::min(255, mean.b + 255 - mean.a)), uint8_t(std::min(255, mean.g + 255 - mean.a)),
                  uint8_t(std::min(255, mean.r + 255 - mean.a)), 255};
        break;
    case kTint:
        factor = meanAlpha / 255;
        colour = mean;
        break;
    default:
        break;
    }
}

} // namespace nRender8
