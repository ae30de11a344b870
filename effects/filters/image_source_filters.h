#pragma once
// Two filters that lay pictures over the frame. ImageSource composes a picture from an image source (the current
// image, a buffer, a clip, a layer, a colour, ...) scaled to the frame, with a blending mode and an opacity.
// Kaleidoscop cuts the plane around a centre into wedges, every second one mirrored, each showing the same slice of
// the source taken around a second point.
#include "effects/filters/filter.h"

namespace nFilterStack {

class cParameterAngle;
class cParameterBool;
class cParameterBoundedDouble;
class cParameterBoundedInteger;
class cParameterEnumA;
class cParameterImageSource;
class cParameterPoint2;

class cFSFImageSource : public cFilter {
public:
    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "ImageSource".
    static void Register();

    explicit cFSFImageSource(cFilterStack* stack);
    ~cFSFImageSource() override;

    cFilter* NewInstance() override;
    // No setting has a reset of its own.
    void ResetParameter(cParameter* parameter, int32_t a, int32_t b) override;
    // The base reset, then the current image, blending mode 0 and full opacity.
    void Reset() override;
    bool IsInPlace() override { return false; }
    // The frame copied, the picture scaled into the work image (interlaced: the odd rows from the frame, the even
    // rows from half a frame later) and composed over it. Without a work image the copy stays.
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    cParameterImageSource* Picture() const { return mPicture; }
    cParameterEnumA* BlendingMode() const { return mBlending; }
    cParameterBoundedDouble* Opacity() const { return mOpacity; }

private:
    cParameterImageSource* mPicture = nullptr;
    cParameterEnumA* mBlending = nullptr;
    cParameterBoundedDouble* mOpacity = nullptr;
};

class cFSFKaleidoscop : public cFilter {
public:
    static constexpr int32_t kDefaultPairs = 6;

    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "Kaleidoscop".
    static void Register();

    explicit cFSFKaleidoscop(cFilterStack* stack);
    ~cFSFKaleidoscop() override;

    cFilter* NewInstance() override;
    // A centre goes back to the middle of the current clip.
    void ResetParameter(cParameter* parameter, int32_t a, int32_t b) override;
    // The base reset, both centres to the middle of the clip, 6 wedge pairs, no turns, no tile.
    void Reset() override;
    bool IsInPlace() override { return false; }
    // Every destination pixel from the engine; interlaced output from each field's deinterlaced picture, the second
    // half a frame later. Without a work image nothing is written.
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }
    // The two centres with their turn handles.
    cMetaHudContext* CreateHudContext() override;

    cParameterPoint2* Centre() const { return mCentre; }
    cParameterPoint2* SourceCentre() const { return mSourceCentre; }
    cParameterBoundedInteger* Pairs() const { return mPairs; }
    cParameterAngle* SourceAngle() const { return mSourceAngle; }
    cParameterAngle* Angle() const { return mAngle; }
    cParameterBool* Tile() const { return mTile; }

private:
    void Kaleidoscope(const cRGBABlock* picture, cRGBABlock* destination, int32_t field, double pixelAspect);

    cParameterPoint2* mCentre = nullptr;
    cParameterPoint2* mSourceCentre = nullptr;
    cParameterBoundedInteger* mPairs = nullptr;
    cParameterAngle* mSourceAngle = nullptr;
    cParameterAngle* mAngle = nullptr;
    cParameterBool* mTile = nullptr;
};

} // namespace nFilterStack
