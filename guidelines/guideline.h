#pragma once
// The base of every guideline kind: a drawing aid laid over the canvas of a clip, never painted into its images. It
// holds what all kinds share (the owning clip, name, colour, opacity, the snap distance called the marge, and the
// collapsed, visible, snap and assist flags), the drawing colour, the base settings keys and two geometric helpers.
// Geometry is in canvas pixels (doubles, origin at the top left of the clip's image, y downwards). User-interface
// thread only.
#include <cstdint>

#include "foundation/geometry.h"
#include "foundation/wide_string.h"

class cConfigFileInterface;
class cHudContext;
class cMultiProject;
struct cPenEvent;

// Kind numbers: what the settings store and what filters and the kind factory take.
enum eGuidelineKind : int32_t {
    kGuidelineGrid = 0,
    kGuidelineLineAngle = 1,
    kGuidelineCircle = 2,
    kGuidelineSegment = 3,
    kGuidelineFieldChart = 4,
    kGuidelineAnimatorField = 5,
    kGuidelineSafeArea = 6,
    kGuidelineImage = 7,
    kGuidelineEllipse = 8,
    kGuidelineMarks = 9,
    kGuidelineVanishPoint1 = 10,
    kGuidelineVanishPoint2 = 11,
    kGuidelineVanishPoint3 = 12,
    kGuidelineVanishPoint1FromLines = 13,
    kGuidelineVanishPoint2FromLines = 14,
    kGuidelineVanishPoint3FromLines = 15,
    // A filter that selects every kind, and the answer of a name lookup for a name that is no kind.
    kGuidelineAllKinds = 16,
    kGuidelineNoKind = 17,
};

class cGuideline {
public:
    // Sets the defaults, takes the default name and becomes the assist guideline of its clip (every guideline
    // already in the clip's list loses the flag). The clip is never null and outlives the guideline.
    cGuideline(cMultiProject* clip, const cWString& defaultName);
    virtual ~cGuideline();
    cGuideline(const cGuideline&) = delete;
    cGuideline& operator=(const cGuideline&) = delete;

    virtual int32_t GetKind() const = 0;

    virtual void SetName(const cWString& name) { mName = name; }
    virtual const cWString& GetName() const { return mName; }
    virtual void SetCollapsed(bool collapsed) { mCollapsed = collapsed; }
    virtual bool IsCollapsed() const { return mCollapsed; }
    virtual void ToggleCollapsed() { mCollapsed = !mCollapsed; }
    // Hiding keeps the snap flag aside and clears it; showing brings it back.
    virtual void SetVisible(bool visible);
    virtual bool IsVisible() const { return mVisible; }
    virtual void ToggleVisible() { SetVisible(!mVisible); }
    // Only while visible: a hidden guideline never snaps.
    virtual void SetSnap(bool snap);
    virtual bool IsSnap() const { return mSnap; }
    virtual void ToggleSnap() { SetSnap(!mSnap); }
    // Clears the flag on every guideline of the clip's list first: at most one guideline of a clip assists.
    virtual void SetAssist(bool assist);
    virtual bool IsAssist() const { return mAssist; }
    virtual void ToggleAssist() { SetAssist(!mAssist); }

    // The colour to draw lines in: premultiplied by the opacity (0 when fully transparent).
    virtual uint32_t GetDrawColor() const;
    virtual void SetColor(uint32_t color) { mColor = color; }
    virtual uint32_t GetColor() const { return mColor; }
    // Clamped to 0..255.
    virtual void SetAlpha(int32_t alpha);
    virtual int32_t GetAlpha() const { return mAlpha; }
    // Stored as given.
    virtual void SetMarge(int32_t marge) { mMarge = marge; }
    virtual int32_t GetMarge() const { return mMarge; }

    // On-canvas placing and editing; the base does nothing.
    virtual void EndEdit() { Unhighlight(); }
    virtual void OnHover(const cPoint2D& position) { (void)position; }
    virtual void OnPenMove(const cPoint2D& position) { (void)position; }
    virtual void OnDragBegin(const cPoint2D& position) { (void)position; }
    virtual void OnDrag(const cPoint2D& position) { (void)position; }
    virtual void OnDragEnd(const cPoint2D& position) { (void)position; }
    // True when a handle lies close enough to the pen; the base has none.
    virtual bool PickHandle(const cPoint2D& position, cPoint2D& handle) {
        (void)position;
        (void)handle;
        return false;
    }
    virtual void Highlight() { mHighlighted = true; }
    virtual void Unhighlight() { mHighlighted = false; }
    bool IsHighlighted() const { return mHighlighted; }
    // False while an interactive placement is unfinished.
    virtual bool IsPlaced() const { return true; }

    // Moving and scaling with the clip's canvas; the base does nothing.
    virtual void Translate(double dx, double dy) {
        (void)dx;
        (void)dy;
    }
    virtual void Scale(double sx, double sy) {
        (void)sx;
        (void)sy;
    }
    // The point of the guideline nearest to the given one; false when this guideline does not snap it.
    virtual bool Snap(const cPoint2D& point, cPoint2D& snapped) const = 0;
    // Constrains the pen event to the guideline's ruler while this is the assist guideline.
    virtual void Assist(cPenEvent& event) = 0;
    virtual void Draw(cMultiProject& clip, cHudContext& hud) = 0;

    // The base keys under the prefix (the guideline's index); kinds call these first, then store their own keys.
    virtual void SaveSettings(cConfigFileInterface& file, const cWString& section, const cWString& prefix) const;
    virtual void LoadSettings(const cConfigFileInterface& file, const cWString& section, const cWString& prefix);

    cMultiProject* GetProject() const { return mClip; }
    cMultiProject* GetClip() const { return mClip; }

    // The point at a distance measured in screen pixels from the point along the direction, whatever the zoom.
    static cPoint2D PointAtScreenDistance(const cPoint2D& point, const cPoint2D& direction, double distance,
                                          cHudContext& hud);
    // While Shift is held: the point kept on the axis of its larger displacement from the reference.
    static cPoint2D ConstrainAxis(const cPoint2D& point, const cPoint2D& reference);

protected:
    // The list sets the assist flags it loaded without the clearing of SetAssist.
    friend class cGuidelines;

    cMultiProject* mClip;
    bool mHighlighted = false;
    int32_t mMarge = 16;
    uint32_t mColor = 0xff0080ffu;
    int32_t mAlpha = 128;
    cWString mName;
    bool mCollapsed = false;
    bool mVisible = true;
    bool mSnap = true;
    bool mSavedSnap = true;
    bool mAssist = true;
};

// The opacity shown as a percentage in the panel, and back.
int32_t OpacityToPercent(int32_t opacity);
int32_t PercentToOpacity(int32_t percent);
