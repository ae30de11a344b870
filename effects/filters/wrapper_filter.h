#pragma once
// The Wrapper (corner pin) filter: a picture mapped in perspective onto the quadrilateral of four corner points, so
// that it lies on a sign, a screen or a wall. The picture is the filter's own input (then shown alone on a
// transparent frame) or another image source composed over the input with a blending mode.
#include "effects/filters/filter.h"

namespace nFilterStack {

class cParameterBool;
class cParameterEnumA;
class cParameterGroupEnum;
class cParameterImageSource;
class cParameterPoint2;

class cFSFWrapper : public cFilter {
public:
    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "Wrapper".
    static void Register();

    explicit cFSFWrapper(cFilterStack* stack);
    ~cFSFWrapper() override;

    cFilter* NewInstance() override;
    // A corner goes back to its corner of the current clip: (0, 0), (W, 0), (W, H), (0, H).
    void ResetParameter(cParameter* parameter, int32_t a, int32_t b) override;
    // The base reset, the corners to the clip's corners, the filter's input as the picture, blending mode 0, no tile,
    // sampling quality 1.
    void Reset() override;
    bool IsInPlace() override { return false; }
    // The destination cleared (the input is the picture) or a copy of the input, then each field's picture taken at
    // its time and mapped onto the corners; without a picture the rest is left as it is.
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    cMetaHudContext* CreateHudContext() override;
    // Fills the context with the corner paths, the centre and vanishing-point handles and the edges (the old
    // objects go); nothing for a null context.
    virtual void BuildManipulators(cMetaContext* context);
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    // Top left, top right, bottom right, bottom left.
    cParameterPoint2* Corner(int32_t index) const { return mCorners[index]; }
    cParameterImageSource* Picture() const { return mPicture; }
    cParameterEnumA* BlendingMode() const { return mBlending; }
    cParameterBool* Tile() const { return mTile; }
    cParameterEnumA* Quality() const { return mQuality; }

private:
    cParameterGroupEnum* mPages = nullptr;
    cParameterPoint2* mCorners[4] = {nullptr, nullptr, nullptr, nullptr};
    cParameterImageSource* mPicture = nullptr;
    cParameterEnumA* mBlending = nullptr;
    cParameterBool* mTile = nullptr;
    cParameterEnumA* mQuality = nullptr;
};

} // namespace nFilterStack
