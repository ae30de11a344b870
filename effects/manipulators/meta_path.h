#pragma once
// The motion path of a point parameter over the canvas: every key of the point's track is a handle, the curve
// between keys is drawn as the key list interpolates it, the selected keys with editable tangents show their tangent
// handles and the point's value at the current time is a green handle with an optional label. Keys are picked,
// selected by a rubber band or with Control, dragged (their tangents too), and a right-click menu deletes them,
// centres them or changes their interpolation. Nothing of the keys is copied: every call reads the parameter's
// filter's key list and the parameter's first track. With a depth parameter (a focal distance) 3D keys are drawn and
// hit in perspective towards the centre of the current clip.
#include <cstdint>

#include "effects/manipulators/meta_context.h"
#include "foundation/wide_string.h"

class cKeyList;
class cKeyTrack;
class cAIMenu;

namespace nFilterStack {

class cParameter;
class cParameterDouble;

// Colours of the path (0xAARRGGBB).
inline constexpr uint32_t kMetaPathKeyColor = 0xFFAA0000u;
inline constexpr uint32_t kMetaPathSelectedColor = 0xFFAAAA00u;
inline constexpr uint32_t kMetaPathCurveColor = 0xFFAA0000u;
inline constexpr uint32_t kMetaPathValueColor = 0xFF00AA00u;

// What a hit test of the path found.
inline constexpr int32_t kPathHitNothing = 0;
inline constexpr int32_t kPathHitKey = 1;
inline constexpr int32_t kPathHitInTangent = 2;
inline constexpr int32_t kPathHitOutTangent = 3;
inline constexpr int32_t kPathHitValue = 4;

// Item ids of the path's popup menu.
inline constexpr int32_t kPathItemDelete = 1;
inline constexpr int32_t kPathItemCentre = 2;
inline constexpr int32_t kPathItemLinear = 11;
inline constexpr int32_t kPathItemSmooth = 12;
inline constexpr int32_t kPathItemHandles = 13;

class cMetaPath : public cMetaObject {
public:
    explicit cMetaPath(cParameter* point);
    cMetaPath(cParameter* point, const cWString& label, int32_t placement);
    cMetaPath(cParameter* point, const cWString& label, int32_t placement, const tMetaCallable& begin);
    ~cMetaPath() override;

    void Draw(cMetaHudContext& context) override;
    bool HitTest(const cPenEvent& event, cPoint2D& anchor) override;
    void Hover(const cPoint2D& anchor) override;
    void Unhover() override { mHovered = 0; }
    void BeginDrag(const cPenEvent& event) override;
    void Drag(const cPenEvent& event) override;
    void EndDrag(const cPenEvent& event) override;
    // Shows the popup menu for what the press found and carries out the choice; always takes the press.
    bool RightPress(const cPenEvent& event) override;
    void MoveBy(const cPoint2D& delta) override;
    bool ControlPress(const cPoint2D& anchor) override;
    bool RubberBandEnd(const cPoint2D& start, const cPoint2D& end) override;
    void Select() override;
    void Pick(const cPoint2D& anchor) override;
    void SelectInRect(const cPoint2D& start, const cPoint2D& end) override;
    void Unpick() override;
    void Deselect(const cPoint2D& anchor) override;
    void DeselectInRect(const cPoint2D& start, const cPoint2D& end) override;
    bool IsSelected() const override;

    // The popup's items for what the last hit test found.
    void BuildMenu(cAIMenu& menu);
    // Carries out a chosen item (a negative id, a cancelled menu, does nothing).
    void Choose(int32_t id);

    // The focal distance of the perspective view; null draws the keys flat.
    void SetDepthParameter(cParameterDouble* depth) { mDepth = depth; }
    int32_t HandleKind() const { return mHandleKind; }
    int32_t KeyIndex() const { return mKeyIndex; }
    bool IsHovered() const { return mHovered != 0; }

    // Where a point value (x, y, z) is drawn: itself without a depth parameter, else in perspective.
    cPoint2D Project(double x, double y, double z) const;

private:
    cKeyList* Keys() const;
    int32_t TrackId() const;
    cKeyTrack* Track() const;
    // The parameter's current value (z 0 for a 2D point) and whether it is 3D.
    void Current(double out[3], bool* is3d = nullptr) const;
    // The value moved by a canvas delta, through the inverse of the projection.
    void Moved(const double value[3], double dx, double dy, double dz, double out[3]) const;
    void SetCurrent(const double value[3]);
    bool Locked(int32_t axis) const;
    // Moves the selected keys by the delta (canvas units) and refreshes the parameter.
    void MoveSelectedKeys(double dx, double dy, double dz);
    // Toggles (or sets, or clears) the selection of the keys inside the rectangle, in one batch.
    void ForKeysIn(const cPoint2D& start, const cPoint2D& end, int32_t mode);
    void DrawCurve(cMetaHudContext& context, const cPoint2D& a, const cPoint2D& b, double ta, double tb,
                   int32_t depth);
    void RunHitTestAt(const cPoint2D& point);

    cParameter* mPoint;
    uint8_t mHovered = 0;
    // How many more pieces the drawing under way may split its segments into.
    int32_t mPiecesLeft = 0;
    cPoint2D mLast{0, 0};
    int32_t mHandleKind = kPathHitNothing;
    int32_t mKeyIndex = 0;
    cWString mLabel;
    int32_t mPlacement = 0;
    cParameterDouble* mDepth = nullptr;
    int32_t mDragKind = kPathHitNothing;
};

// Factories: each makes the path, adds it to the context and returns it.
cMetaPath* AddMetaPath(cMetaContext* context, cParameter* point);
cMetaPath* AddLabelledMetaPath(cMetaContext* context, cParameter* point, const cWString& label, int32_t placement);

} // namespace nFilterStack
