#pragma once
// The perspective guidelines whose vanishing points are found from the picture (kinds 13, 14 and 15): for each
// vanishing point the artist draws two lines along edges that recede toward it, and the point where the two lines
// meet becomes the vanishing point. Once every point is found the guideline is the one-, two- or three-point
// guideline it derives from. The two construction lines are reused for each point in turn and are not saved.
//
// The placing phase counts four steps per point k (b = 4 * (k - 1)): b - 1 waiting for line 1, b line 1 started,
// b + 1 waiting for line 2, b + 2 line 2 started; 4 * points - 1 placed. A line is drawn by a press, a drag and a
// release, or by two clicks; Shift keeps a free end on the horizontal or vertical while no button is down. Two lines
// that do not meet (parallel, or one without length) send the phase back to waiting for line 2.
#include <cstdint>

#include "guidelines/guideline_vanish.h"

template <typename tParent> class cGuidelineVanishFromLines : public tParent {
public:
    explicit cGuidelineVanishFromLines(cMultiProject* clip);

    int32_t GetKind() const override;
    bool IsPlaced() const override { return this->mPhase == PlacedPhase(); }
    void Draw(cMultiProject& clip, cHudContext& hud) override;
    void LoadSettings(const cConfigFileInterface& file, const cWString& section, const cWString& prefix) override;
    void OnPlaceMove(const cPoint2D& position) override;
    void OnPlaceDrag(const cPoint2D& position) override;
    void OnPlaceDragEnd(const cPoint2D& position) override;

    int32_t PlacedPhase() const { return 4 * this->mPointCount - 1; }
    // Line 1 (index 0) and line 2 (index 1): start and end.
    const cPoint2D& GetLineStart(int32_t line) const { return mLines[line][0]; }
    const cPoint2D& GetLineEnd(int32_t line) const { return mLines[line][1]; }

private:
    void DrawLineWithEnds(cHudContext& hud, int32_t line);

    cPoint2D mLines[2][2];
};

using cGuidelineVanishPoint1FromLines = cGuidelineVanishFromLines<cGuidelineVanishPoint1>;
using cGuidelineVanishPoint2FromLines = cGuidelineVanishFromLines<cGuidelineVanishPoint2>;
using cGuidelineVanishPoint3FromLines = cGuidelineVanishFromLines<cGuidelineVanishPoint3>;

extern template class cGuidelineVanishFromLines<cGuidelineVanishPoint1>;
extern template class cGuidelineVanishFromLines<cGuidelineVanishPoint2>;
extern template class cGuidelineVanishFromLines<cGuidelineVanishPoint3>;
