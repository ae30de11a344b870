#pragma once
// The marks guideline (kind 9): count x by count y small crosses spread evenly over the canvas from edge to edge. A
// point snaps onto the first cross (rows top to bottom, columns left to right) within the marge. No handles, no
// assist; the positions follow the clip's present size, only the counts are kept.
#include <cstdint>

#include "guidelines/guideline.h"

class cGuidelineMarks : public cGuideline {
public:
    // Counts are kept to at least 1 and at most this: every pen event walks the marks, so a count read from a file
    // must not turn snapping and drawing into billions of steps.
    static constexpr int32_t kMaxCount = 1000;

    explicit cGuidelineMarks(cMultiProject* clip);
    cGuidelineMarks(cMultiProject* clip, int32_t countX, int32_t countY);

    int32_t GetKind() const override { return kGuidelineMarks; }
    bool Snap(const cPoint2D& point, cPoint2D& snapped) const override;
    void Assist(cPenEvent& event) override { (void)event; }
    void Draw(cMultiProject& clip, cHudContext& hud) override;
    void Scale(double sx, double sy) override;
    void SaveSettings(cConfigFileInterface& file, const cWString& section, const cWString& prefix) const override;
    void LoadSettings(const cConfigFileInterface& file, const cWString& section, const cWString& prefix) override;

    int32_t GetCount() const { return mCountX; }
    void SetCount(int32_t count);
    int32_t GetCountY() const { return mCountY; }
    void SetCountY(int32_t count);
    // The position of column j and row i on the clip's present canvas.
    double ColumnX(int32_t j) const;
    double RowY(int32_t i) const;
    void DrawMarks(cMultiProject& clip, cHudContext& hud);

private:
    int32_t mCountX = 5;
    int32_t mCountY = 5;
};
