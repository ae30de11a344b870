#pragma once
// The Lighting filter: relights the picture with any number of coloured lights held in one array parameter: ambient
// lights (the same everywhere), spot lights hanging above a point and shining straight down, and targeted spot lights
// shining from above a point towards a target on the picture. The lighting renderer shades the rows on the worker
// pool.
#include <cstdint>
#include <utility>
#include <vector>

#include "effects/filters/filter.h"
#include "effects/params/parameter_group.h"

class cLightSource;

namespace nFilterStack {

class cFSFLighting;
class cMetaContext;
class cMetaObject;
class cParameterBoundedDouble;
class cParameterColor;
class cParameterPoint2;
class cParameterProfile;

namespace nFSFLightingLOCAL {

// The lights of a Lighting filter: each element a group of one light's settings, its kind the element's tag and its
// light code the group's selection value.
class cLArray : public cParameterGroupArray {
public:
    // The kinds, in the order of the editor's entries.
    static constexpr int32_t kKindAmbient = 0;
    static constexpr int32_t kKindSpot = 1;
    static constexpr int32_t kKindTargeted = 2;

    explicit cLArray(cFilter* filter);
    ~cLArray() override;

    // The kind names: ambient, spot and targeted spot light.
    cWStringList ElementTypeNames() override;
    // A new light of the kind named with the next light number, appended and made current; another kind adds
    // nothing.
    void CreateItem(int32_t type) override;
    // The values and keys of one light copied into another of the same kind.
    void CopyItem(cParameter* destination, cParameter* source, int32_t type) override;
    // The handles of the filter are built again around the removal.
    void RemoveCurrent() override;
    // Every light goes and the numbering starts at 1 again.
    void RemoveAll() override;

    int32_t NextLightNumber() const { return mNextNumber; }
    void SetNextLightNumber(int32_t number) { mNextNumber = number; }

private:
    cWStringList mKindNames;
    int32_t mNextNumber = 1;
};

} // namespace nFSFLightingLOCAL

class cFSFLighting : public cFilter {
public:
    // The light codes the renderer, the handles and the resets go by (the element group's selection value).
    static constexpr int32_t kCodeTargeted = 0;
    static constexpr int32_t kCodeSpot = 1;
    static constexpr int32_t kCodeAmbient = 2;

    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "Lighting".
    static void Register();

    explicit cFSFLighting(cFilterStack* stack);
    ~cFSFLighting() override;

    cFilter* NewInstance() override;
    // The lights are made again from the saved kinds, numbered from 1, then take their saved names.
    bool Load(cConfigFile& file, const cFilePath& folder, const cWString& section) override;
    // The first light whose point it is goes back to its place of the clip.
    void ResetParameter(cParameter* parameter, int32_t a, int32_t b) override;
    // The base reset, then no light at all.
    void Reset() override;
    bool IsInPlace() override { return false; }
    // The picture relit by the lights (black with the picture's alpha without a light), each field at its own time.
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    // The cone circles (and a targeted light's line) of every light.
    cMetaHudContext* CreateHudContext() override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    void BuildManipulators(cMetaContext* context);
    void BuildLightManipulators(cMetaContext* context, cParameterGroup* element);
    void RemoveManipulators(cMetaContext* context);
    // The light that owns the touched handle becomes the array's current element.
    void SelectLightOfManipulator(cMetaObject& object);
    // The renderer's records of the lights at their current values, in element order.
    std::vector<cLightSource> MakeLightRecords() const;

    nFSFLightingLOCAL::cLArray* Lights() const { return mLights; }
    // A light's settings by the element's light code.
    static cParameterPoint2* Position(cParameter* element);
    static cParameterPoint2* Target(cParameter* element); // null unless targeted
    static cParameterBoundedDouble* Height(cParameter* element);
    static cParameterBoundedDouble* Cone(cParameter* element);
    static cParameterBoundedDouble* Intensity(cParameter* element);
    static cParameterColor* Colour(cParameter* element);
    static cParameterProfile* Falloff(cParameter* element);
    int32_t ManipulatorCount() const { return int32_t(mManipulators.size()); }

private:
    nFSFLightingLOCAL::cLArray* mLights = nullptr;
    // The handles made in the attached context with the light each belongs to; the context owns them.
    std::vector<std::pair<cMetaObject*, cParameterGroup*>> mManipulators;
    bool mManipulatorsBuilt = false;
};

} // namespace nFilterStack
