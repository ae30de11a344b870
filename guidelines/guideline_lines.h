#pragma once
// The straight guidelines: the line (kind 1), unbounded through an origin at an angle, and the segment (kind 3)
// between a first and a last point. Both are placed with the pen in two steps (press, drag and release, or click,
// move and click), edited by their handles, pull a point within the marge onto themselves by perpendicular
// projection and, while assisting, hold a stroke on a parallel line (the line) or on a copy of the segment moved to
// the stroke's first point (the segment). Angles are degrees, direction (cos a, -sin a): positive angles turn
// counter-clockwise on the screen. User-interface thread only.
#include <cstdint>

#include "guidelines/guideline.h"

class cGuidelineLineAngle : public cGuideline {
public:
    // To be placed with the pen: hidden until the pen first moves over the canvas.
    explicit cGuidelineLineAngle(cMultiProject* clip);
    // Placed at once, shown.
    cGuidelineLineAngle(cMultiProject* clip, const cPoint2D& origin, double angle);

    int32_t GetKind() const override { return kGuidelineLineAngle; }
    void OnPenMove(const cPoint2D& position) override;
    void OnDrag(const cPoint2D& position) override;
    void OnDragEnd(const cPoint2D& position) override;
    bool PickHandle(const cPoint2D& position, cPoint2D& handle) override;
    bool IsPlaced() const override { return mPhase == 1; }
    void Translate(double dx, double dy) override { mOrigin = mOrigin + cPoint2D(dx, dy); }
    void Scale(double sx, double sy) override { mOrigin = {mOrigin.x * sx, mOrigin.y * sy}; }
    bool Snap(const cPoint2D& point, cPoint2D& snapped) const override;
    void Assist(cPenEvent& event) override;
    void Draw(cMultiProject& clip, cHudContext& hud) override;
    void SaveSettings(cConfigFileInterface& file, const cWString& section, const cWString& prefix) const override;
    void LoadSettings(const cConfigFileInterface& file, const cWString& section, const cWString& prefix) override;

    virtual const cPoint2D& GetOrigin() const { return mOrigin; }
    virtual void SetOrigin(const cPoint2D& origin) { mOrigin = origin; }
    virtual double GetAngle() const { return mAngle; }
    // Reduced by whole turns into -359.99..359.99.
    virtual void SetAngle(double angle);
    virtual void DrawLine(cMultiProject& clip, cHudContext& hud);
    virtual void DrawHandles(cMultiProject& clip, cHudContext& hud);
    virtual void DrawAssistMark(cMultiProject& clip, cHudContext& hud);

    // The unit direction of the angle.
    cPoint2D Direction() const;
    int32_t GetPickedHandle() const { return mPicked; }
    int32_t GetPlacingPhase() const { return mPhase; }
    bool IsHidden() const { return mHidden; }

private:
    void TurnToward(const cPoint2D& point);

    cPoint2D mOrigin{100, 100};
    double mAngle = 0;
    int32_t mPicked = -1;
    int32_t mPhase = -1;
    bool mHidden = true;
};

class cGuidelineSegment : public cGuideline {
public:
    explicit cGuidelineSegment(cMultiProject* clip);
    cGuidelineSegment(cMultiProject* clip, const cPoint2D& first, const cPoint2D& last);

    int32_t GetKind() const override { return kGuidelineSegment; }
    void OnPenMove(const cPoint2D& position) override;
    void OnDrag(const cPoint2D& position) override;
    void OnDragEnd(const cPoint2D& position) override;
    bool PickHandle(const cPoint2D& position, cPoint2D& handle) override;
    bool IsPlaced() const override { return mPhase == 1; }
    void Translate(double dx, double dy) override;
    void Scale(double sx, double sy) override;
    bool Snap(const cPoint2D& point, cPoint2D& snapped) const override;
    void Assist(cPenEvent& event) override;
    void Draw(cMultiProject& clip, cHudContext& hud) override;
    void SaveSettings(cConfigFileInterface& file, const cWString& section, const cWString& prefix) const override;
    void LoadSettings(const cConfigFileInterface& file, const cWString& section, const cWString& prefix) override;

    virtual const cPoint2D& GetFirst() const { return mFirst; }
    virtual void SetFirst(const cPoint2D& point) { mFirst = point; }
    virtual const cPoint2D& GetLast() const { return mLast; }
    virtual void SetLast(const cPoint2D& point) { mLast = point; }
    virtual void DrawLine(cMultiProject& clip, cHudContext& hud);
    virtual void DrawHandles(cMultiProject& clip, cHudContext& hud);
    virtual void DrawAssistMark(cMultiProject& clip, cHudContext& hud);

    int32_t GetPickedHandle() const { return mPicked; }
    int32_t GetPlacingPhase() const { return mPhase; }
    bool IsHidden() const { return mHidden; }

private:
    cPoint2D mFirst{100, 100};
    cPoint2D mLast{200, 200};
    cPoint2D mAnchor{0, 0};
    int32_t mPicked = -1;
    int32_t mPhase = -1;
    bool mHidden = true;
};
