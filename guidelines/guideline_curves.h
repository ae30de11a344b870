#pragma once
// The round guidelines: the circle (kind 2), a centre and a radius, and the ellipse (kind 8), a centre, two radii and
// an angle. Each draws its outline with a small cross at the centre, is placed with the pen (centre first, then the
// size), edited by its handles, pulls a point within the marge along the ray from the centre onto its outline and,
// while assisting, holds a whole stroke on the curve of its own shape through the stroke's first point (a
// concentric circle, or the ellipse of the same centre, angle and ratio of radii). User-interface thread only.
#include <cstdint>

#include "guidelines/guideline.h"

class cGuidelineCircle : public cGuideline {
public:
    explicit cGuidelineCircle(cMultiProject* clip);
    cGuidelineCircle(cMultiProject* clip, const cPoint2D& centre, double radius);

    int32_t GetKind() const override { return kGuidelineCircle; }
    void OnPenMove(const cPoint2D& position) override;
    void OnDrag(const cPoint2D& position) override;
    void OnDragEnd(const cPoint2D& position) override;
    bool PickHandle(const cPoint2D& position, cPoint2D& handle) override;
    bool IsPlaced() const override { return mPhase == 1; }
    void Translate(double dx, double dy) override { SetCentre(mCentre + cPoint2D(dx, dy)); }
    void Scale(double sx, double sy) override;
    bool Snap(const cPoint2D& point, cPoint2D& snapped) const override;
    void Assist(cPenEvent& event) override;
    void Draw(cMultiProject& clip, cHudContext& hud) override;
    void SaveSettings(cConfigFileInterface& file, const cWString& section, const cWString& prefix) const override;
    void LoadSettings(const cConfigFileInterface& file, const cWString& section, const cWString& prefix) override;

    virtual const cPoint2D& GetCentre() const { return mCentre; }
    virtual void SetCentre(const cPoint2D& centre) { mCentre = centre; }
    virtual double GetRadius() const { return mRadius; }
    // Stores the absolute value.
    virtual void SetRadius(double radius);
    virtual void DrawCircle(cMultiProject& clip, cHudContext& hud);
    virtual void DrawHandles(cMultiProject& clip, cHudContext& hud);
    virtual void DrawAssistMark(cMultiProject& clip, cHudContext& hud);

    int32_t GetPickedHandle() const { return mPicked; }
    bool IsHidden() const { return mHidden; }

private:
    // The outline point toward the given one (the centre itself for the centre).
    cPoint2D Toward(const cPoint2D& point, double radius) const;

    cPoint2D mCentre{100, 100};
    double mRadius = 100;
    int32_t mPicked = -1;
    int32_t mPhase = -1;
    bool mHidden = true;
};

class cGuidelineEllipse : public cGuideline {
public:
    explicit cGuidelineEllipse(cMultiProject* clip);
    cGuidelineEllipse(cMultiProject* clip, const cPoint2D& centre, double radiusA, double radiusB);

    int32_t GetKind() const override { return kGuidelineEllipse; }
    void OnPenMove(const cPoint2D& position) override;
    void OnDrag(const cPoint2D& position) override;
    void OnDragEnd(const cPoint2D& position) override;
    bool PickHandle(const cPoint2D& position, cPoint2D& handle) override;
    bool IsPlaced() const override { return mPhase == 1; }
    void Translate(double dx, double dy) override { SetCentre(mCentre + cPoint2D(dx, dy)); }
    void Scale(double sx, double sy) override;
    bool Snap(const cPoint2D& point, cPoint2D& snapped) const override;
    void Assist(cPenEvent& event) override;
    void Draw(cMultiProject& clip, cHudContext& hud) override;
    void SaveSettings(cConfigFileInterface& file, const cWString& section, const cWString& prefix) const override;
    void LoadSettings(const cConfigFileInterface& file, const cWString& section, const cWString& prefix) override;

    virtual const cPoint2D& GetCentre() const { return mCentre; }
    virtual void SetCentre(const cPoint2D& centre) { mCentre = centre; }
    virtual double GetRadiusA() const { return mRadiusA; }
    virtual void SetRadiusA(double radius);
    virtual double GetRadiusB() const { return mRadiusB; }
    virtual void SetRadiusB(double radius);
    virtual double GetAngle() const { return mAngle; }
    // Reduced by whole turns into -359.99..359.99; answers the stored value.
    virtual double SetAngle(double angle);
    virtual void DrawEllipse(cMultiProject& clip, cHudContext& hud);
    virtual void DrawHandles(cMultiProject& clip, cHudContext& hud);
    virtual void DrawAssistMark(cMultiProject& clip, cHudContext& hud);

    // The unit axes a (cos t, -sin t) and b (sin t, cos t).
    cPoint2D AxisA() const;
    cPoint2D AxisB() const;
    // The ellipse coordinates (along a, along b) of a canvas point.
    cPoint2D Local(const cPoint2D& point) const;
    // Where the ray from the centre through the point meets the ellipse of the radii; false at the centre.
    bool RadialProjection(const cPoint2D& point, double radiusA, double radiusB, cPoint2D& projected) const;
    int32_t GetPickedHandle() const { return mPicked; }
    bool IsHidden() const { return mHidden; }

private:
    void FollowCorner(const cPoint2D& position);

    cPoint2D mCentre{100, 100};
    double mRadiusA = 100;
    double mRadiusB = 100;
    double mAngle = 0;
    int32_t mPicked = -1;
    int32_t mPhase = -1;
    bool mHidden = true;
};
