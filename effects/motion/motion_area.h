#pragma once
// What the motion-blur and optic-flow filters share: a grid of animatable 2D vectors spread over the clip and its
// edition on the canvas. The artist selects grid points (soft weights) with a rectangle, a free-hand outline or a
// circular brush, pushes their vectors with a brush or moves, scales and turns their displaced ends with the
// transform box; the overlay draws the grid, the vectors and their ends. The two filters derive from this class and
// render the grid their own way.
#include <cstdint>
#include <vector>

#include "effects/filters/filter.h"
#include "effects/manipulators/meta_bounding_box_proxy.h"
#include "effects/params/parameter_array_vector.h"
#include "shell/input_queue.h"

namespace nFilterStack {

class cMetaObject;
class cMetaPaint;
class cParameterAction;
class cParameterBool;
class cParameterBoundedDouble;
class cParameterEnumA;
class cParameterGroupEnum;
class cParameterInteger;
class cParameterProfile;

class cMotionAreaFilter : public cFilter, public cMetaBoundingBoxProxy {
public:
    // Edition modes, pages and selection modes.
    static constexpr int32_t kEditionModeBox = 0;
    static constexpr int32_t kEditionModeBrush = 1;
    static constexpr int32_t kEditionModeRandom = 2;
    static constexpr int32_t kSelectionModeRectangle = 0;
    static constexpr int32_t kSelectionModeFreeHand = 2;
    static constexpr int32_t kSelectionModeCircle = 3;
    static constexpr int32_t kPageEdit = 0;
    static constexpr int32_t kPageSelect = 1;
    static constexpr int32_t kPageRender = 2;
    static constexpr int32_t kPageDisplay = 3;
    static constexpr int32_t kDefaultColumns = 20;
    static constexpr int32_t kDefaultRows = 15;
    static constexpr int32_t kFirstGridTrack = 100;
    static constexpr int32_t kBrushTableSize = 4097;

    ~cMotionAreaFilter() override;

    bool IsInPlace() override { return false; }
    // Loading never clears the vectors; the canvas objects are made again afterwards.
    bool Load(cConfigFile& file, const cFilePath& folder, const cWString& section) override;
    void Reset() override;
    cMetaHudContext* CreateHudContext() override;
    void DetachHud() override;
    // The grid overlay (nothing without a context).
    void DrawHud(cMetaHudContext* context) override;

    // The transform box over the selected points' displaced positions.
    bool GetBounds(cPoint2D& min, cPoint2D& max) override;
    void Scale(const cPoint2D& anchor, const cPoint2D& factors) override;
    void Translate(const cPoint2D& delta) override;
    void Rotate(const cPoint2D& centre, double angle) override;
    void BeginTransform() override;
    void EndTransform() override;

    // The brushes and shapes: phase 1 press, 2 drag, 3 release.
    void OnPaint(const cPenEvent& event, int32_t phase);
    // A fresh grid of zero vectors, every point selected.
    void ResizeGrid(int32_t columns, int32_t rows);
    void ClearVectors();
    void SelectAll();
    void SelectNone();
    // The canvas objects of the page and mode shown: a box, a brush outline or a shape catcher.
    void RebuildMetaObjects();

    // The base position of grid point (c, r) on the current clip.
    cPoint2D BasePosition(int32_t column, int32_t row) const;

    cParameterGroupEnum* Pages() const { return mPages; }
    cParameterArrayVector* Grid() const { return mGrid; }
    cParameterEnumA* EditionMode() const { return mEditionMode; }
    cParameterEnumA* SelectionMode() const { return mSelectionMode; }
    cParameterBoundedDouble* BrushRadius() const { return mBrushRadius; }
    cParameterBoundedDouble* BrushPower() const { return mBrushPower; }
    cParameterBoundedDouble* SelectionRadius() const { return mSelectionRadius; }
    cParameterBoundedDouble* SelectionPower() const { return mSelectionPower; }
    cParameterAction* ClearAction() const { return mClear; }
    cParameterAction* SelectNoneAction() const { return mSelectNone; }
    cParameterAction* SelectAllAction() const { return mSelectAll; }
    cParameterBool* HideUnselected() const { return mHideUnselected; }
    cParameterBool* ShowGridPoints() const { return mShowGridPoints; }
    cParameterBool* ShowVectorEnds() const { return mShowVectorEnds; }
    cParameterBool* ShowVectors() const { return mShowVectors; }
    const std::vector<float>& Weights() const { return mWeights; }
    std::vector<float>& Weights() { return mWeights; }
    const std::vector<cMetaObject*>& MetaObjects() const { return mMetaObjects; }

protected:
    // opticFlow: the random edition mode and page, brush radii up to 5000, and the track numbers after them.
    cMotionAreaFilter(cFilterStack* stack, const cWString& name, uint32_t displayText, bool opticFlow);

    // The render page, filled by the filter class after the shared pages (the next free track id given).
    cParameter* RenderPage() const { return mRenderPage; }
    // The random page of the optic-flow filter (null for motion blur).
    cParameter* RandomPage() const { return mRandomPage; }
    int32_t TrackBase() const { return mTrackBase; }
    // The vectors as the engines read them, from the grid's current value.
    void GridCells(std::vector<double>& cells, int32_t& columns, int32_t& rows);
    // The working grid (empty outside a box transform and a random generation).
    cArrayVector& WorkingGrid() { return mWorking; }
    bool IsLoading() const { return mLoading != 0; }
    virtual void ResetRenderPage() = 0;
    // Called after the edition mode changed (the optic-flow filter regenerates in random mode).
    virtual void OnEditionModeSet() {}

private:
    void ClearMetaObjects();
    void OnEditionModeChanged();
    void OnSelectionModeChanged();
    void SampleTables();
    // The vector of the point from the working grid when it is not empty, else from the grid's value.
    cArrayVectorElement ShownVector(int32_t index);
    // Squared distance in square pixels between a position and a base position.
    double SquaredDistance(const cPoint2D& p, const cPoint2D& base) const;
    double Aspect() const;
    void MarkShape();
    void Redraw();

    cParameterGroupEnum* mPages = nullptr;
    cParameterArrayVector* mGrid = nullptr;
    cParameterAction* mClear = nullptr;
    cParameterEnumA* mEditionMode = nullptr;
    cParameterGroupEnum* mToolPage = nullptr;
    cParameterProfile* mBrushProfile = nullptr;
    cParameterBoundedDouble* mBrushRadius = nullptr;
    cParameterBoundedDouble* mBrushPower = nullptr;
    cParameterEnumA* mSelectionMode = nullptr;
    cParameterGroupEnum* mShapePage = nullptr;
    cParameterProfile* mSelectionProfile = nullptr;
    cParameterBoundedDouble* mSelectionRadius = nullptr;
    cParameterBoundedDouble* mSelectionPower = nullptr;
    cParameterAction* mSelectNone = nullptr;
    cParameterAction* mSelectAll = nullptr;
    cParameter* mRenderPage = nullptr;
    cParameter* mRandomPage = nullptr;
    cParameterBool* mHideUnselected = nullptr;
    cParameterBool* mShowGridPoints = nullptr;
    cParameterBool* mShowVectorEnds = nullptr;
    cParameterBool* mShowVectors = nullptr;
    int32_t mTrackBase = 0;
    bool mOpticFlow = false;

    std::vector<cPoint2D> mOutline;
    std::vector<uint8_t> mMarks;
    std::vector<float> mWeights;
    float mSelectionTable[kBrushTableSize] = {};
    float mBrushTable[kBrushTableSize] = {};
    std::vector<cMetaObject*> mMetaObjects;
    cArrayVector mWorking;
    uint8_t mLoading = 0;
    cPenEvent mLastEvent;
};

} // namespace nFilterStack
