#pragma once
// The LensFlare filter: a camera lens flare laid over the frame. A chain of elements (glows, starbursts of streaks
// and pictures) strung along the axis from a light point through a second point is added onto the image; each element
// sits at a fraction of the way along the axis and scales with the flare's size. Light detection lets the flare fade,
// grow or take its colour from what lies under the light point in a chosen picture. On the canvas the two axis points,
// the flare size and each element's place on the axis have handles.
#include <cstdint>
#include <memory>
#include <vector>

#include "effects/engines/lens_flare.h"
#include "effects/filters/filter.h"
#include "effects/params/parameter_enum.h"
#include "effects/params/parameter_group.h"
#include "foundation/pointer_array.h"

namespace nFilterStack {

class cFSFLensFlare;
class cMetaObject;
class cParameterBoundedDouble;
class cParameterBoundedInteger;
class cParameterAngle;
class cParameterDouble;
class cParameterImageSource;
class cParameterPoint2;

namespace nFSFLensFlareLOCAL {

// The flare elements. Element kinds: 0 a glow, 1 a starburst, 2 a picture.
class cLFArray : public cParameterGroupArray {
public:
    static constexpr int32_t kGlow = 0;
    static constexpr int32_t kStreaks = 1;
    static constexpr int32_t kImage = 2;
    // Children every element has: the size factor and the place on the axis.
    static constexpr int32_t kSizeChild = 0;
    static constexpr int32_t kPositionChild = 1;

    explicit cLFArray(cFSFLensFlare* filter);

    cWStringList ElementTypeNames() override;
    void CreateItem(int32_t type) override;
    // Child by child with their keys, for elements of one kind.
    void CopyItem(cParameter* destination, cParameter* source, int32_t type) override;
    void RemoveCurrent() override;
    void RemoveAll() override;

    cParameterGroup* Element(int32_t index) const { return static_cast<cParameterGroup*>(Child(index)); }
    void ResetNameCounter() { mNameCounter = 1; }

private:
    cFSFLensFlare* mOwner;
    int32_t mNameCounter = 1;
};

} // namespace nFSFLensFlareLOCAL

class cFSFLensFlare : public cFilter {
public:
    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "LensFlare".
    static void Register();

    explicit cFSFLensFlare(cFilterStack* stack);
    ~cFSFLensFlare() override;

    cFilter* NewInstance() override;
    bool Load(cConfigFile& file, const cFilePath& folder, const cWString& section) override;
    // No keys, no elements, the axis from the current clip's size, size 25, intensity 1, a round main shape.
    void Reset() override;
    bool IsInPlace() override { return false; }
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    cMetaHudContext* CreateHudContext() override;
    void DetachHud() override;
    // The axis from the light point to the second point.
    void DrawHud(cMetaHudContext* context) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    // The engine with one flare object per drawable element, for the input picture; the caller deletes it.
    nRender8::cLensFlare* BuildEngine(const cRGBABlock* input, cFilterRenderContext& context);
    void AddHandles(cMetaHudContext* context);
    void AddElementHandle(cMetaHudContext* context, cParameterGroup* element);
    void RemoveHandles(cMetaHudContext* context);
    // The begin callback of the handles: the element of a dragged line handle becomes current.
    void SelectElementOfHandle(cMetaObject& object);

    cParameterPoint2* LightPoint() const { return mLight; }
    cParameterPoint2* SecondPoint() const { return mSecond; }
    cParameterBoundedDouble* Size() const { return mSize; }
    cParameterBoundedDouble* Intensity() const { return mIntensity; }
    cParameterGroupBool* Detection() const { return mDetection; }
    cParameterEnum<nRender8::cLensFlare::eRenderMode>* DetectionMode() const { return mDetectionMode; }
    cParameterBoundedDouble* DetectionRadius() const { return mDetectionRadius; }
    cParameterImageSource* DetectionPicture() const { return mDetectionPicture; }
    cParameterGroupEnum* MainShape() const { return mMainShape; }
    cParameterBoundedInteger* MainSides() const { return mMainSides; }
    cParameterBoundedDouble* MainRoundness() const { return mMainRoundness; }
    cParameterAngle* MainAngle() const { return mMainAngle; }
    cParameterEnum<nRender8::cLensFlare::eRenderOrder>* Order() const { return mOrder; }
    nFSFLensFlareLOCAL::cLFArray* Elements() const { return mElements; }
    int32_t HandleCount() const { return mHandles.Count(); }

private:
    void ResetAxis();

    cParameterPoint2* mLight = nullptr;
    cParameterPoint2* mSecond = nullptr;
    cParameterBoundedDouble* mSize = nullptr;
    cParameterBoundedDouble* mIntensity = nullptr;
    cParameterGroupBool* mDetection = nullptr;
    cParameterEnum<nRender8::cLensFlare::eRenderMode>* mDetectionMode = nullptr;
    cParameterBoundedDouble* mDetectionRadius = nullptr;
    cParameterImageSource* mDetectionPicture = nullptr;
    cParameterGroupEnum* mMainShape = nullptr;
    cParameterBoundedInteger* mMainSides = nullptr;
    cParameterBoundedDouble* mMainRoundness = nullptr;
    cParameterAngle* mMainAngle = nullptr;
    cParameterEnum<nRender8::cLensFlare::eRenderOrder>* mOrder = nullptr;
    nFSFLensFlareLOCAL::cLFArray* mElements = nullptr;
    cPointerArray mHandles;
    uint8_t mHandlesBuilt = 0;
    // The image elements' pictures while an engine draws them.
    std::vector<std::unique_ptr<cRGBABlock>> mPictures;
};

} // namespace nFilterStack
