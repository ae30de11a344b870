#pragma once
// Shaker moves the whole picture every frame by a random offset, repeatable for the frame and the seed, like a
// hand-held or jolted camera. Tornado twists the picture inside a disc about a centre, most at the centre and not at
// all at the rim.
#include <cstdint>

#include "effects/filters/filter.h"

namespace nFilterStack {

class cParameterAngle;
class cParameterBoundedDouble;
class cParameterDouble;
class cParameterInteger;
class cParameterPoint2;
template <class E> class cParameterEnum;

class cFSFShaker : public cFilter {
public:
    enum eBorderMode : int32_t { kBorderTransparent = 0, kBorderTiled = 1 };
    static constexpr double kDefaultAmplitude = 5.0;
    static constexpr int32_t kDefaultSeed = 12345;

    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "Shaker".
    static void Register();

    explicit cFSFShaker(cFilterStack* stack);
    ~cFSFShaker() override;

    cFilter* NewInstance() override;
    // The base reset, then amplitudes 5 and 5, seed 12345, a transparent border.
    void Reset() override;
    bool IsInPlace() override { return false; }
    // The destination cleared, then the source drawn moved by (horizontal amplitude x u2, vertical amplitude x u1)
    // with u1, u2 the first draws in [-1, 1) of a generator seeded with the frame plus the seed. Interlaced output
    // draws each field with its own two draws, the second field's values read half a frame later.
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    // The whole source drawn into destination moved by (dx, dy), anti-aliased, only the rows of the field (0 all):
    // border mode 0 draws the picture inside its moved corners, 1 repeats it over the whole destination, any other
    // mode draws nothing.
    static void DrawShakenImage(const cRGBABlock* source, cRGBABlock* destination, double dx, double dy,
                                int32_t borderMode, int32_t field);

    cParameterBoundedDouble* HorizontalAmplitude() const { return mHorizontal; }
    cParameterBoundedDouble* VerticalAmplitude() const { return mVertical; }
    cParameterInteger* Seed() const { return mSeed; }
    cParameterEnum<eBorderMode>* BorderMode() const { return mBorder; }

private:
    cParameterBoundedDouble* mHorizontal = nullptr;
    cParameterBoundedDouble* mVertical = nullptr;
    cParameterInteger* mSeed = nullptr;
    cParameterEnum<eBorderMode>* mBorder = nullptr;
};

class cFSFTornado : public cFilter {
public:
    static constexpr double kDefaultRadius = 200.0;
    static constexpr double kDefaultAngle = 360.0;

    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "Tornado".
    static void Register();

    explicit cFSFTornado(cFilterStack* stack);
    ~cFSFTornado() override;

    cFilter* NewInstance() override;
    // The centre goes back to the middle of the current clip; the other parameters are left alone.
    void ResetParameter(cParameter* parameter, int32_t a, int32_t b) override;
    // The base reset, then radius 200, the centre in the middle of the current clip, angle 360.
    void Reset() override;
    bool IsInPlace() override { return false; }
    // The source copied, then the disc twisted. Interlaced output twists each field from its own deinterlaced
    // picture, the second with the values half a frame later; without a work image the copy stays.
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    cMetaHudContext* CreateHudContext() override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    cParameterDouble* Radius() const { return mRadius; }
    cParameterPoint2* Centre() const { return mCentre; }
    cParameterAngle* Angle() const { return mAngle; }

private:
    void Twist(const cRGBABlock* picture, cRGBABlock* destination, int32_t field, double pixelAspect);

    cParameterDouble* mRadius = nullptr;
    cParameterPoint2* mCentre = nullptr;
    cParameterAngle* mAngle = nullptr;
};

} // namespace nFilterStack
