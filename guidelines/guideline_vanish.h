#pragma once
// The perspective guidelines: one (kind 10), two (kind 11) or three (kind 12) vanishing points, each drawn as a fan
// of rays over the canvas. The artist places the points with the pen (the points still to place follow the pointer,
// a press or a click fixes the next one) and drags them later by their handles; a pen position within the marge of
// a vanishing point snaps onto it; while the guideline assists, every stroke is held to the straight line from its
// start toward the vanishing point it is best aligned with (the one-point kind with its grid, and the two-point kind,
// also offer horizontal or vertical strokes). The one-point kind can draw a square frontal lattice about the centre
// of the clip; the two-point kind always draws verticals across it. User-interface thread only.
#include <cstdint>

#include "guidelines/guideline.h"

// What the three kinds share: up to three vanishing points, the ray count, the placing phase (-1 new, then the index
// of the last point fixed; placed once it is the index of the last point), the picked handle (-1 none) and the hidden
// flag of a new guideline, which keeps it from being drawn before the pointer first reaches the canvas.
class cGuidelineVanishPoints : public cGuideline {
public:
    static constexpr int32_t kMaxRayCount = 256;

    // Where the stroke assist stands; one per kind, shared by all its guidelines.
    struct cAssistState {
        int32_t stage = 0; // 0 idle, 1 choosing the direction, 2 holding the stroke to it
        cPoint2D start;
        int32_t direction = 0; // 0 none, else 1..3
    };

    bool Snap(const cPoint2D& point, cPoint2D& snapped) const override;
    void Assist(cPenEvent& event) override;
    void Draw(cMultiProject& clip, cHudContext& hud) override;
    void Translate(double dx, double dy) override;
    void Scale(double sx, double sy) override;
    bool PickHandle(const cPoint2D& position, cPoint2D& handle) override;
    bool IsPlaced() const override { return mPhase >= mPointCount - 1; }
    void OnPenMove(const cPoint2D& position) override;
    void OnDragBegin(const cPoint2D& position) override;
    void OnDrag(const cPoint2D& position) override;
    void OnDragEnd(const cPoint2D& position) override;
    void SaveSettings(cConfigFileInterface& file, const cWString& section, const cWString& prefix) const override;
    void LoadSettings(const cConfigFileInterface& file, const cWString& section, const cWString& prefix) override;

    int32_t GetRayCount() const { return mRayCount; }
    // Clamped to 0..256.
    void SetRayCount(int32_t count);
    int32_t GetPointCount() const { return mPointCount; }
    // Vanishing point index 0 .. count - 1; stored as given.
    const cPoint2D& GetVanishPoint(int32_t index) const { return mPoints[index]; }
    void SetVanishPoint(int32_t index, const cPoint2D& point) { mPoints[index] = point; }
    int32_t GetPlacingPhase() const { return mPhase; }
    int32_t GetPickedHandle() const { return mPicked; }
    bool IsHidden() const { return mHidden; }

    // The placing and editing halves of the pen hooks, the placing half first.
    virtual void OnPlaceMove(const cPoint2D& position);
    virtual void OnPlaceDragBegin(const cPoint2D& position) { (void)position; }
    virtual void OnPlaceDrag(const cPoint2D& position);
    virtual void OnPlaceDragEnd(const cPoint2D& position);
    virtual void OnEditMove(const cPoint2D& position) { (void)position; }
    virtual void OnEditDragBegin(const cPoint2D& position) { (void)position; }
    virtual void OnEditDrag(const cPoint2D& position);
    virtual void OnEditDragEnd(const cPoint2D& position) { (void)position; }

    virtual void DrawGuide(cMultiProject& clip, cHudContext& hud);
    virtual void DrawHandles(cMultiProject& clip, cHudContext& hud);
    virtual void DrawAssistMark(cMultiProject& clip, cHudContext& hud);
    // The rays through the point: ray count lines at equal angles, the first horizontal, each left open within 50
    // screen pixels of the point.
    virtual void DrawRays(cMultiProject& clip, cHudContext& hud, const cPoint2D& point);

    // The lattice spacing: 800 / ray count truncated, 100 without rays.
    int32_t LatticeSpacing() const;
    // The assist's direction for a stroke of unit direction `stroke` from `start` (1..3), and where it aims.
    virtual int32_t ChooseDirection(const cPoint2D& stroke, const cPoint2D& start) const = 0;
    virtual cPoint2D DirectionTarget(int32_t direction, const cPoint2D& start) const = 0;

protected:
    cGuidelineVanishPoints(cMultiProject* clip, uint32_t nameText, int32_t pointCount, const cPoint2D* points);

    virtual cAssistState& AssistState() const = 0;
    // The lattice: none, verticals only, or verticals and horizontals.
    virtual bool DrawsVerticals() const { return false; }
    virtual bool DrawsHorizontals() const { return false; }
    // The fixed directions the assist offers beside the vanishing points, in drawing order of the assist mark.
    virtual int32_t FixedAssistDirections(cPoint2D* directions) const {
        (void)directions;
        return 0;
    }
    // The alignment |s . unit(start - point k)| of the stroke with the line to vanishing point k.
    double Alignment(const cPoint2D& stroke, const cPoint2D& start, int32_t index) const;
    void SetPlaced();

    int32_t mPointCount;
    cPoint2D mPoints[3];
    int32_t mPicked = -1;
    int32_t mPhase = -1;
    bool mHidden = true;
    int32_t mRayCount = 8;
};

class cGuidelineVanishPoint1 : public cGuidelineVanishPoints {
public:
    explicit cGuidelineVanishPoint1(cMultiProject* clip);
    // Placed at once, shown.
    cGuidelineVanishPoint1(cMultiProject* clip, const cPoint2D& origin, bool grid);

    int32_t GetKind() const override { return kGuidelineVanishPoint1; }
    void SaveSettings(cConfigFileInterface& file, const cWString& section, const cWString& prefix) const override;
    void LoadSettings(const cConfigFileInterface& file, const cWString& section, const cWString& prefix) override;

    bool GetGrid() const { return mGrid; }
    void SetGrid(bool grid) { mGrid = grid; }
    const cPoint2D& GetOrigin() const { return mPoints[0]; }
    void SetOrigin(const cPoint2D& origin) { mPoints[0] = origin; }

    int32_t ChooseDirection(const cPoint2D& stroke, const cPoint2D& start) const override;
    cPoint2D DirectionTarget(int32_t direction, const cPoint2D& start) const override;

protected:
    cAssistState& AssistState() const override;
    bool DrawsVerticals() const override { return mGrid; }
    bool DrawsHorizontals() const override { return mGrid; }
    int32_t FixedAssistDirections(cPoint2D* directions) const override;

private:
    bool mGrid = false;
};

class cGuidelineVanishPoint2 : public cGuidelineVanishPoints {
public:
    explicit cGuidelineVanishPoint2(cMultiProject* clip);
    cGuidelineVanishPoint2(cMultiProject* clip, const cPoint2D& point1, const cPoint2D& point2);

    int32_t GetKind() const override { return kGuidelineVanishPoint2; }
    const cPoint2D& GetPoint1() const { return mPoints[0]; }
    void SetPoint1(const cPoint2D& point) { mPoints[0] = point; }
    const cPoint2D& GetPoint2() const { return mPoints[1]; }
    void SetPoint2(const cPoint2D& point) { mPoints[1] = point; }

    int32_t ChooseDirection(const cPoint2D& stroke, const cPoint2D& start) const override;
    cPoint2D DirectionTarget(int32_t direction, const cPoint2D& start) const override;

protected:
    cAssistState& AssistState() const override;
    bool DrawsVerticals() const override { return true; }
    int32_t FixedAssistDirections(cPoint2D* directions) const override;
};

class cGuidelineVanishPoint3 : public cGuidelineVanishPoints {
public:
    explicit cGuidelineVanishPoint3(cMultiProject* clip);
    cGuidelineVanishPoint3(cMultiProject* clip, const cPoint2D& point1, const cPoint2D& point2, const cPoint2D& point3);

    int32_t GetKind() const override { return kGuidelineVanishPoint3; }
    const cPoint2D& GetPoint1() const { return mPoints[0]; }
    void SetPoint1(const cPoint2D& point) { mPoints[0] = point; }
    const cPoint2D& GetPoint2() const { return mPoints[1]; }
    void SetPoint2(const cPoint2D& point) { mPoints[1] = point; }
    const cPoint2D& GetPoint3() const { return mPoints[2]; }
    void SetPoint3(const cPoint2D& point) { mPoints[2] = point; }

    int32_t ChooseDirection(const cPoint2D& stroke, const cPoint2D& start) const override;
    cPoint2D DirectionTarget(int32_t direction, const cPoint2D& start) const override;

protected:
    cAssistState& AssistState() const override;
};
