#pragma once
// The Texture bomber: dresses the shapes of the picture's alpha with a texture. Flat inner parts show the texture
// straight, the centroid of the shapes on the centroid of the texture; near the edges the texture is pulled along the
// edge by an amount a profile shapes, so that it seems to wrap round a rounded border.
#include <cstdint>
#include <memory>

#include "effects/filters/filter.h"
#include "image/blending_modes.h"

namespace nFilterStack {

class cParameterAngle;
class cParameterBool;
class cParameterBoundedDouble;
class cParameterGroupEnum;
class cParameterImageSource;
class cParameterPoint2;
class cParameterProfile;
struct cPathPoint2D;
template <class E> class cParameterEnum;

class cFSFTextureBomber : public cFilter {
public:
    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "TextureBomber".
    static void Register();

    explicit cFSFTextureBomber(cFilterStack* stack);
    ~cFSFTextureBomber() override;

    cFilter* NewInstance() override;
    // The base reset, then the settings of both tabs to their defaults, the texture the custom brush; the tab and the
    // texture angle stay.
    void Reset() override;
    bool IsInPlace() override { return false; }
    // The shapes of the source dressed with the texture; without a texture the source goes through unchanged.
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    // The angle arrow and the offset arrow, each at its own movable anchor.
    cMetaHudContext* CreateHudContext() override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    // The mean column and row of the pixels that are not 0; (0, 0) when there is none.
    static cPathPoint2D PixelCentroid(const cRGBABlock& image);
    // True when the texture is the picture itself: the filter's input, the current image or the current clip.
    bool IsDirectSource() const;

    cParameterGroupEnum* Tabs() const { return mTabs; }
    cParameterProfile* EdgeProfile() const { return mProfile; }
    cParameterBoundedDouble* EdgeWidth() const { return mEdgeWidth; }
    cParameterBoundedDouble* Smoothing() const { return mSmoothing; }
    cParameterBoundedDouble* Opacity() const { return mOpacity; }
    cParameterEnum<eBlendingModesRGBA>* BlendingMode() const { return mBlendingMode; }
    cParameterBool* TextureOnly() const { return mTextureOnly; }
    cParameterImageSource* Texture() const { return mTexture; }
    cParameterPoint2* Offset() const { return mOffset; }
    cParameterAngle* Angle() const { return mAngle; }
    cParameterPoint2* AngleAnchor() const { return mAngleAnchor.get(); }
    cParameterPoint2* OffsetAnchor() const { return mOffsetAnchor.get(); }

private:
    cParameterGroupEnum* mTabs = nullptr;
    cParameterProfile* mProfile = nullptr;
    cParameterBoundedDouble* mEdgeWidth = nullptr;
    cParameterBoundedDouble* mSmoothing = nullptr;
    cParameterBoundedDouble* mOpacity = nullptr;
    cParameterEnum<eBlendingModesRGBA>* mBlendingMode = nullptr;
    cParameterBool* mTextureOnly = nullptr;
    cParameterImageSource* mTexture = nullptr;
    cParameterPoint2* mOffset = nullptr;
    cParameterAngle* mAngle = nullptr;
    // Where the handles sit; neither saved nor shown in the panel.
    std::unique_ptr<cParameterPoint2> mAngleAnchor;
    std::unique_ptr<cParameterPoint2> mOffsetAnchor;
};

} // namespace nFilterStack
