#pragma once
// The guidelines that frame or measure the whole canvas and follow its size: the safe area (kind 6), an outer frame
// drawn solid and an inner one dashed, each inset by a fraction of the canvas size and moved by dragging an edge;
// the field chart (kind 4), a centre cross with twelve ticks on each half axis; the animator field (kind 5), a 24 by
// 24 grid with the field numbers 12 down to 2 along the diagonals and a small circle at the centre. None of them
// snaps or holds a stroke. User-interface thread only.
#include <cstdint>

#include "guidelines/guideline.h"

class cGuidelineSafeArea : public cGuideline {
public:
    explicit cGuidelineSafeArea(cMultiProject* clip);
    // Both borders clamped as their setters do.
    cGuidelineSafeArea(cMultiProject* clip, double outBorder, double inBorder);

    int32_t GetKind() const override { return kGuidelineSafeArea; }
    bool PickHandle(const cPoint2D& position, cPoint2D& handle) override;
    void OnDrag(const cPoint2D& position) override;
    bool Snap(const cPoint2D& point, cPoint2D& snapped) const override;
    void Assist(cPenEvent& event) override { (void)event; }
    void Draw(cMultiProject& clip, cHudContext& hud) override;
    void SaveSettings(cConfigFileInterface& file, const cWString& section, const cWString& prefix) const override;
    void LoadSettings(const cConfigFileInterface& file, const cWString& section, const cWString& prefix) override;

    virtual double GetOutBorder() const { return mOutBorder; }
    // Clamped to 0..0.49 (not a number gives 0).
    virtual void SetOutBorder(double border);
    virtual double GetInBorder() const { return mInBorder; }
    // Clamped to 0.01..0.5.
    virtual void SetInBorder(double border);
    virtual void DrawFrames(cMultiProject& clip, cHudContext& hud);

    // Corner k (0 top left, then clockwise) of the frame inset by the border on the clip's present canvas.
    cPoint2D Corner(double border, int32_t k) const;
    int32_t GetPickedEdge() const { return mPicked; }

private:
    double mOutBorder = 0.05;
    double mInBorder = 0.1;
    int32_t mPicked = -1;
};

class cGuidelineFieldChart : public cGuideline {
public:
    explicit cGuidelineFieldChart(cMultiProject* clip);

    int32_t GetKind() const override { return kGuidelineFieldChart; }
    bool Snap(const cPoint2D& point, cPoint2D& snapped) const override;
    void Assist(cPenEvent& event) override { (void)event; }
    void Draw(cMultiProject& clip, cHudContext& hud) override;
    virtual void DrawChart(cMultiProject& clip, cHudContext& hud);
};

class cGuidelineAnimatorField : public cGuideline {
public:
    explicit cGuidelineAnimatorField(cMultiProject* clip);

    int32_t GetKind() const override { return kGuidelineAnimatorField; }
    bool Snap(const cPoint2D& point, cPoint2D& snapped) const override;
    void Assist(cPenEvent& event) override { (void)event; }
    void Draw(cMultiProject& clip, cHudContext& hud) override;
    virtual void DrawField(cMultiProject& clip, cHudContext& hud);
};
