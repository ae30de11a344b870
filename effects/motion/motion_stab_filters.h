#pragma once
// The motion stabilisation filters: the artist keys tracked points that follow features of a shaky shot frame by
// frame and places reference points where those features should stay; the filter re-maps the whole frame so that each
// tracked point lands on its reference point. One point moves the frame; two points also turn and scale it (each of
// the two switchable).
#include "effects/filters/filter.h"
#include "foundation/geometry.h"

namespace nFilterStack {

class cParameterBool;
class cParameterPoint2;

class cFSFMotionStab1Pts : public cFilter {
public:
    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "MotionStab1Pts".
    static void Register();

    explicit cFSFMotionStab1Pts(cFilterStack* stack);
    ~cFSFMotionStab1Pts() override;

    cFilter* NewInstance() override;
    // A point goes back to the centre of the current clip.
    void ResetParameter(cParameter* parameter, int32_t a, int32_t b) override;
    void Reset() override;
    bool IsInPlace() override { return false; }
    // The frame moved by reference - tracked (transparent where it leaves the frame, unless tiled); field by field
    // in interlaced modes.
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    // One path per point, in parameter order.
    cMetaHudContext* CreateHudContext() override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    cParameterPoint2* Tracked() const { return mTracked; }
    cParameterPoint2* Reference() const { return mReference; }
    cParameterBool* Tile() const { return mTile; }

private:
    cParameterPoint2* mTracked = nullptr;
    cParameterPoint2* mReference = nullptr;
    cParameterBool* mTile = nullptr;
};

class cFSFMotionStab2Pts : public cFilter {
public:
    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "MotionStab2Pts".
    static void Register();

    explicit cFSFMotionStab2Pts(cFilterStack* stack);
    ~cFSFMotionStab2Pts() override;

    cFilter* NewInstance() override;
    // A point goes back to its place on the current clip: (W/3, H/2) for the first ones, (2W/3, H/2) for the second.
    void ResetParameter(cParameter* parameter, int32_t a, int32_t b) override;
    void Reset() override;
    bool IsInPlace() override { return false; }
    // The frame carried so that the tracked pair lands on the reference pair (translation, and rotation and uniform
    // scale as switched on); a transparent frame when either pair coincides.
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    cMetaHudContext* CreateHudContext() override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    // The destination corners of the source rectangle w x h for the current point values; false when a pair of
    // points coincides.
    bool DestinationCorners(double w, double h, cPoint2D (&corners)[4]) const;

    // 0, 1 tracked; 2, 3 reference.
    cParameterPoint2* Point(int32_t index) const { return mPoints[index]; }
    cParameterBool* Tile() const { return mTile; }
    cParameterBool* CompensateScale() const { return mScale; }
    cParameterBool* CompensateRotation() const { return mRotation; }

private:
    cParameterPoint2* mPoints[4] = {nullptr, nullptr, nullptr, nullptr};
    cParameterBool* mTile = nullptr;
    cParameterBool* mScale = nullptr;
    cParameterBool* mRotation = nullptr;
};

} // namespace nFilterStack
