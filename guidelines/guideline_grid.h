#pragma once
// The grid guideline (kind 0): an unbounded lattice of vertical lines at x + k·w and horizontal lines at y + k·h.
// It snaps a point to the nearest lattice intersection at any distance (its marge plays no part), has no handles and
// never constrains a stroke.
#include <cstdint>

#include "guidelines/guideline.h"

class cGuidelineGrid : public cGuideline {
public:
    // Cell sizes are kept to at least 1 and at most this, so that a lattice read from a file stays drawable and its
    // snapped points stay near the canvas.
    static constexpr double kMaxCellSize = 1.0e6;

    explicit cGuidelineGrid(cMultiProject* clip);
    cGuidelineGrid(cMultiProject* clip, double x, double y, double cellWidth, double cellHeight);

    int32_t GetKind() const override { return kGuidelineGrid; }
    bool Snap(const cPoint2D& point, cPoint2D& snapped) const override;
    void Assist(cPenEvent& event) override { (void)event; }
    void Draw(cMultiProject& clip, cHudContext& hud) override;
    void Translate(double dx, double dy) override;
    void Scale(double sx, double sy) override;
    void SaveSettings(cConfigFileInterface& file, const cWString& section, const cWString& prefix) const override;
    void LoadSettings(const cConfigFileInterface& file, const cWString& section, const cWString& prefix) override;

    double GetX() const { return mX; }
    // A position that is not a finite number is taken as 0.
    void SetX(double x);
    double GetY() const { return mY; }
    void SetY(double y);
    double GetCellWidth() const { return mCellWidth; }
    // The absolute value; one whose magnitude is not above 1 (or is no number) becomes 1.
    void SetCellWidth(double width);
    double GetCellHeight() const { return mCellHeight; }
    void SetCellHeight(double height);
    // Where drawing and snapping start: (fmod(x, w), fmod(y, h)), the same lattice.
    cPoint2D GetGridOffset() const;
    void DrawGridLines(cMultiProject& clip, cHudContext& hud);

private:
    double mX = 0;
    double mY = 0;
    double mCellWidth = 50;
    double mCellHeight = 50;
};
