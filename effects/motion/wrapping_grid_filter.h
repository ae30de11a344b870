#pragma once
// The wrapping grid: a mesh warp. A grid of columns x rows nodes lies over the frame; each node has a source place
// and a destination place, each with four tangent handles, and the picture under the source grid is carried onto
// the destination grid cell by cell with straight, smoothed or hand-shaped edges. Nodes are dragged on the canvas
// one by one or all together with a transform box; one-shot actions copy or swap the two grids. Node places are
// keyframable.
#include <cstdint>
#include <vector>

#include "effects/filters/filter.h"
#include "effects/manipulators/meta_bounding_box_proxy.h"
#include "effects/params/parameter_group.h"

namespace nFilterStack {

class cFSFWrappingGrid;
class cMetaObject;
class cParameterBoundedInteger;
class cParameterEnumA;
class cParameterPointGrid3;

namespace nFSFWrappingGridLOCAL {

// The nodes, row after row: element i is the node of column i mod columns and row i div columns, a group holding
// its source and destination grid points. Elements are made by the filter only.
class cWPArray : public cParameterGroupArray {
public:
    cWPArray(cFSFWrappingGrid* owner, const cWString& name, int32_t editorStyle, const cWString& label);
    ~cWPArray() override;

    // No kinds to offer.
    cWStringList ElementTypeNames() override;
    // One node for the next index.
    void CreateItem(int32_t type) override;
    // The source and destination grids with their keys.
    void CopyItem(cParameter* destination, cParameter* source, int32_t type) override;
    // count nodes numbered from 0, added at once.
    void AddItems(int32_t count);

    cParameterPointGrid3* SourceOf(int32_t index) const;
    cParameterPointGrid3* DestinationOf(int32_t index) const;

private:
    cParameter* MakeNode(int32_t index);

    cFSFWrappingGrid* mOwner;
};

} // namespace nFSFWrappingGridLOCAL

class cFSFWrappingGrid : public cFilter, public cMetaBoundingBoxProxy {
public:
    enum eSplineMode : int32_t { kSplineStraight = 0, kSplineSmooth = 1, kSplineHandles = 2 };
    enum eEditMode : int32_t {
        kEditPoints = 0,
        kEditBox = 1,
        kSourceToDestination = 2,
        kDestinationToSource = 3,
        kSwap = 4
    };
    enum eDisplayMode : int32_t { kDisplaySource = 0, kDisplayDestination = 1 };

    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "WrappingGrid".
    static void Register();

    explicit cFSFWrappingGrid(cFilterStack* stack);
    ~cFSFWrappingGrid() override;

    cFilter* NewInstance() override;
    bool Load(cConfigFile& file, const cFilePath& folder, const cWString& section) override;
    // A node's source or destination grid back to its regular place on the current clip.
    void ResetParameter(cParameter* parameter, int32_t a, int32_t b) override;
    void Reset() override;
    bool IsInPlace() override { return false; }
    // Each field's source warped from the source grid onto the destination grid, transparent elsewhere.
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    cMetaHudContext* CreateHudContext() override;
    void DetachHud() override;
    // Both grids' edges, the one not edited dimmed.
    void DrawHud(cMetaHudContext* context) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    // The transform box over the displayed grid's centres.
    bool GetBounds(cPoint2D& min, cPoint2D& max) override;
    void Scale(const cPoint2D& anchor, const cPoint2D& factors) override;
    void Translate(const cPoint2D& delta) override;
    void Rotate(const cPoint2D& centre, double angle) override;

    // Every node made again at its regular place (both grids), keys dropped.
    void RebuildGrid();
    void RebuildMetaObjects();

    cParameterBoundedInteger* Columns() const { return mColumns; }
    cParameterBoundedInteger* Rows() const { return mRows; }
    cParameterEnumA* SplineMode() const { return mSplineMode; }
    cParameterEnumA* EditMode() const { return mEditMode; }
    cParameterEnumA* DisplayMode() const { return mDisplayMode; }
    nFSFWrappingGridLOCAL::cWPArray* Nodes() const { return mNodes; }
    cParameterEnumA* AntiAliasing() const { return mAntiAliasing; }
    const std::vector<cMetaObject*>& MetaObjects() const { return mMetaObjects; }
    // The displayed grid of node i.
    cParameterPointGrid3* Displayed(int32_t index) const;

private:
    void OnEditModeChanged();
    void ClearMetaObjects();
    // The engine mode of the cached spline mode.
    int32_t EngineMode() const;
    double Aspect() const;

    cParameterBoundedInteger* mColumns = nullptr;
    cParameterBoundedInteger* mRows = nullptr;
    cParameterEnumA* mSplineMode = nullptr;
    cParameterEnumA* mEditMode = nullptr;
    cParameterEnumA* mDisplayMode = nullptr;
    nFSFWrappingGridLOCAL::cWPArray* mNodes = nullptr;
    cParameterEnumA* mAntiAliasing = nullptr;
    uint8_t mResetting = 0;
    int32_t mCachedDisplay = kDisplayDestination;
    int32_t mCachedSpline = kSplineSmooth;
    int32_t mCurrentEditMode = kEditPoints;
    std::vector<cMetaObject*> mMetaObjects;
};

} // namespace nFilterStack
