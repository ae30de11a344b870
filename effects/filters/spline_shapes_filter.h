#pragma once
// What the filters that work through hand-drawn, animated spline shapes share (HealingTracking, RotoTracking). The
// shapes live in nested parameter arrays: the shape array holds one group per shape (edit tool, points, combine
// mode, opacity, show switch), and each shape's point array one group per point (position, edge width, sharpness), so
// every point is an ordinary keyed parameter, saved, loaded and listed in the effect-stack panel. While the panel's
// preview shows the filter, each shown shape has its objects over the canvas: a bounding box, the curve, a handle per
// point and whatever the filter adds. One edit tool, shared by all shapes, says what a press does.
#include <cstdint>
#include <functional>

#include "effects/filters/filter.h"
#include "effects/manipulators/meta_bounding_box_proxy.h"
#include "effects/params/parameter_enum.h"
#include "effects/params/parameter_group.h"
#include "foundation/bspline.h"

class cMask16Block;

namespace nFilterStack {

class cMetaObject;
class cParameterBool;
class cParameterBoundedDouble;
class cParameterDouble;
class cParameterPoint2;

namespace nSplineShapes {
class cBSplineArray;
class cRSArray;
} // namespace nSplineShapes

class cSplineShapesFilter : public cFilter {
public:
    // How a shape's coverage enters the matte.
    enum eMode { kAdd = 0, kSubtract = 1 };

    cSplineShapesFilter(cFilterStack* stack, const cWString& name, const cWString& localeName);
    ~cSplineShapesFilter() override;

    // The shape counter back to 1, the canvas objects removed, the base's load, every shape in the current shape's
    // edit tool, and the objects built again when a context exists.
    bool Load(cConfigFile& file, const cFilePath& folder, const cWString& section) override;
    // A new context with the objects of every shown shape.
    cMetaHudContext* CreateHudContext() override;
    // The context takes the objects with it.
    void DetachHud() override;
    // Marks the curves and handles of the current shape.
    void DrawHud(cMetaHudContext* context) override;

    nSplineShapes::cRSArray* Shapes() const { return mShapes; }
    const cValueArray<int32_t>& CombineModeValues() const { return mModeValues; }
    const cWStringList& CombineModeNames() const { return mModeNames; }
    int32_t EditMode() const { return mEditMode; }
    // The objects made for the shapes, in creation order.
    int32_t HudObjectCount() const { return mHudObjects.Count(); }
    cMetaObject* HudObject(int32_t index) const { return static_cast<cMetaObject*>(mHudObjects[index]); }
    bool HudBuilt() const { return mHudBuilt != 0; }
    // Set while Load rebuilds the shapes.
    bool IsLoading() const { return mLoading != 0; }

    // Whether a point inserted into an outline starts from the mean edge width and sharpness of its neighbours
    // (else from 0 and 0).
    virtual bool InsertedPointsTakeNeighbours() const = 0;
    // The number the key tracks of the first point carry in their names.
    virtual int32_t FirstTrackNumber() const = 0;

    // The objects of every shown shape, unless they exist already.
    void BuildHud(cMetaHudContext* context);
    // The objects of one shape (box, curve, the filter's own, a handle per point), in the current edit tool.
    void BuildShapeHud(cMetaHudContext* context, cParameterGroup* shape);
    // A handle for the point index of the curve (a point added on the canvas).
    void AddPointHandle(int32_t index, cBSpline* curve);
    // Takes the handle of the point index of the curve off the canvas and deletes it.
    void RemovePointHandle(cBSpline* curve, int32_t index);
    // The objects' modes from the current edit tool.
    void ApplyEditMode();
    // Every object taken out of the context and deleted.
    void ClearHud(cMetaHudContext* context);
    // The objects removed and, with a context, built again.
    void RebuildHud();
    // The current shape's edit tool becomes every shape's.
    void SyncEditModes();
    // The begin callable of boxes, curves and handles: their shape (and a handle's point) becomes current.
    void OnObjectPicked(cMetaObject& object);
    void OnShowChanged();
    // Sets the edit tool of the current shape (and so of all shapes).
    void SetCurrentEditMode(int32_t mode);

protected:
    // Adds the shape's matte to the mask (cleared by the caller) on the rows of the field (0 all, 1 odd, 2 even).
    void RenderShapesMask(cMask16Block* mask, int32_t field, bool preview);
    // Whether some shape has an outline of 3 points or more.
    bool HasUsableShape() const;
    // The objects a filter adds for a shape beside the box and the curve, each handed to `add`.
    virtual void AddOwnShapeObjects(cParameterGroup* shape, const std::function<void(cMetaObject*)>& add) {
        (void)shape;
        (void)add;
    }

    nSplineShapes::cRSArray* mShapes = nullptr;

private:
    // The objects' current marks from the current shape.
    void MarkCurrentShape();

    cPointerArray mHudObjects;
    uint8_t mHudBuilt = 0;
    uint8_t mLoading = 0;
    int32_t mEditMode = 1;
    cValueArray<int32_t> mModeValues;
    cWStringList mModeNames;
};

namespace nSplineShapes {

// The shapes of the filter. Element: a group of edit tool, point array, combine mode, opacity and show switch.
class cRSArray : public cParameterGroupArray {
public:
    // The edit tools, shared by all shapes.
    enum eMode {
        kDraw = 1,
        kMovePoints = 3,
        kInsertPoints = 4,
        kFeather = 5,
        kSharpness = 6,
        kDeletePoints = 7,
        kMoveShape = 8
    };
    // The children of a shape.
    static constexpr int32_t kEditModeChild = 0;
    static constexpr int32_t kPointsChild = 1;
    static constexpr int32_t kCombineModeChild = 2;
    static constexpr int32_t kOpacityChild = 3;
    static constexpr int32_t kShowChild = 4;

    explicit cRSArray(cSplineShapesFilter* filter);

    cWStringList ElementTypeNames() override;
    // Types 0 and 1 make a shape (no points, edit tool 1) and add it with tag 1.
    void CreateItem(int32_t type) override;
    // For type 1 the edit tool, the points with their keys, the combine mode and the opacity; not the show switch.
    void CopyItem(cParameter* destination, cParameter* source, int32_t type) override;
    void RemoveCurrent() override;
    void RemoveAll() override;

    void ResetNameCounter() { mNameCounter = 1; }
    int32_t ShapeCount() const { return ChildCount(); }
    cParameterGroup* Shape(int32_t index) const;
    cParameterGroup* CurrentShape() const;

    // The children of a shape.
    static cParameterEnum<eMode>* EditMode(cParameterGroup* shape);
    static cBSplineArray* Points(cParameterGroup* shape);
    static cParameterEnum<cSplineShapesFilter::eMode>* CombineMode(cParameterGroup* shape);
    static cParameterBoundedDouble* Opacity(cParameterGroup* shape);
    static cParameterBool* Show(cParameterGroup* shape);

private:
    cSplineShapesFilter* mOwner;
    int32_t mNameCounter = 1;
};

// The points of a shape. Element: a group of position, edge width and sharpness. It is also the closed curve the
// mask engine draws and the canvas objects edit, and the set of points the bounding box moves, scales and turns.
class cBSplineArray : public cParameterGroupArray, public ::cBSpline, public cMetaBoundingBoxProxy {
public:
    static constexpr int32_t kPositionChild = 0;
    static constexpr int32_t kFeatherChild = 1;
    static constexpr int32_t kSharpnessChild = 2;

    explicit cBSplineArray(cSplineShapesFilter* filter);

    cWStringList ElementTypeNames() override;
    // Appends a point at (0, 0).
    void CreateItem(int32_t type) override;
    // Position, edge width and sharpness with their keys (type 0).
    void CopyItem(cParameter* destination, cParameter* source, int32_t type) override;
    void RemoveCurrent() override;
    void RemoveAll() override;

    // A point (type 0 only) at the position with edge width 0 and sharpness 0, added as the current one.
    void AppendPoint(int32_t type, const cPoint2D& position);
    void InsertPointAt(int32_t index, int32_t type, const cPoint2D& position, double feather, double sharpness);
    // A copy of every point of the other array, with keys.
    void CopyPoints(cBSplineArray* source);
    // Names the key tracks of the points by their indexes.
    void NameKeyTracks();
    bool IsOpen() const { return mOpen != 0; }

    // cBSpline
    int32_t PointCount() const override { return ChildCount(); }
    cPoint2D GetPoint(int32_t index) const override;
    double PointSharpness(int32_t index) const override;
    double PointOffset(int32_t index) const override;
    // Fewer than 3 points.
    bool IsDegenerate() const override { return ChildCount() < 3; }
    void AddPoint(const cPoint2D& position) override;
    void InsertPoint(int32_t index, const cPoint2D& position) override;
    void RemovePoint(int32_t index) override;
    void SetPoint(int32_t index, const cPoint2D& position) override;
    void SetPointSharpness(int32_t index, double sharpness) override;
    void SetPointOffset(int32_t index, double offset) override;
    // With more than 2 points: the curve is closed and the current shape goes to edit tool 3.
    void Close() override;

    // cMetaBoundingBoxProxy
    bool GetBounds(cPoint2D& min, cPoint2D& max) override;
    void Scale(const cPoint2D& anchor, const cPoint2D& factors) override;
    void Translate(const cPoint2D& delta) override;
    // Turns in screen proportions: y is stretched by the current clip's pixel aspect first.
    void Rotate(const cPoint2D& centre, double angle) override;

    cParameterPoint2* Position(int32_t index) const;
    cParameterDouble* Feather(int32_t index) const;
    cParameterBoundedDouble* Sharpness(int32_t index) const;

private:
    cParameterGroup* MakePoint(const cPoint2D& position, double feather, double sharpness);

    cSplineShapesFilter* mOwner;
    int32_t mNameCounter = 1;
    uint8_t mOpen = 1;
};

} // namespace nSplineShapes

} // namespace nFilterStack
