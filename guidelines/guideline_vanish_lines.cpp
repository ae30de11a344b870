#include "guidelines/guideline_vanish_lines.h"

#include "document/multi_project.h"
#include "document/neighbours.h"
#include "foundation/user_interaction.h"

namespace {

// Names 11022450, 11022451 and 11022452 for one, two and three points.
constexpr uint32_t kTextVanishFromLinesName = 11022450;

} // namespace

template <typename tParent>
cGuidelineVanishFromLines<tParent>::cGuidelineVanishFromLines(cMultiProject* clip) : tParent(clip) {
    // Relies on the parent constructor having set mPointCount: three points give 11022450 + 2 =
    // 11022452.
    this->SetName(nBase::nUserInteraction::LocalizedText(kTextVanishFromLinesName + uint32_t(this->mPointCount - 1)));
}

template <typename tParent> int32_t cGuidelineVanishFromLines<tParent>::GetKind() const {
    return kGuidelineVanishPoint1FromLines + this->mPointCount - 1;
}

template <typename tParent> void cGuidelineVanishFromLines<tParent>::OnPlaceMove(const cPoint2D& position) {
    this->mHidden = false;
    const int32_t phase = this->mPhase;
    if (phase >= PlacedPhase())
        return;
    // Adding 4 keeps the dividend positive, because -1 % 4 is -1 in C++. Phase -1 becomes step 3
    // and phase 6 becomes step 2.
    switch ((phase + 4) % 4) {
    case 3: // waiting for line 1
        mLines[0][0] = mLines[0][1] = position;
        break;
    case 0: // line 1 started
        mLines[0][1] = cGuideline::ConstrainAxis(position, mLines[0][0]);
        mLines[1][0] = mLines[1][1] = position;
        break;
    case 1: // waiting for line 2
        mLines[1][0] = mLines[1][1] = position;
        break;
    default: // line 2 started
        mLines[1][1] = cGuideline::ConstrainAxis(position, mLines[1][0]);
        break;
    }
}

template <typename tParent> void cGuidelineVanishFromLines<tParent>::OnPlaceDrag(const cPoint2D& position) {
    const int32_t phase = this->mPhase;
    if (phase >= PlacedPhase())
        return;
    switch ((phase + 4) % 4) {
    case 3: // the line starts where the button went down
        // Only the phase changes, so the start stays where the last OnPlaceMove left it; the next
        // drag event stretches the line.
        this->mPhase = phase + 1;
        break;
    case 0:
        mLines[0][1] = mLines[1][0] = mLines[1][1] = position;
        break;
    case 1:
        this->mPhase = phase + 1;
        break;
    default:
        mLines[1][1] = position;
        break;
    }
}

template <typename tParent> void cGuidelineVanishFromLines<tParent>::OnPlaceDragEnd(const cPoint2D& position) {
    (void)position;
    const int32_t phase = this->mPhase;
    if (phase >= PlacedPhase())
        return;
    if ((phase + 4) % 4 != 2) {
        this->mPhase = phase + 1;
        return;
    }
    const cLine2D first = cLine2D::Through(mLines[0][0], mLines[0][1]);
    const cLine2D second = cLine2D::Through(mLines[1][0], mLines[1][1]);
    cPoint2D meeting;
    if (first.Intersect(second, meeting)) {
        // Phase 2 fills point 0, phase 6 point 1 and phase 10 point 2.
        this->mPoints[(phase - 2) / 4] = meeting;
        this->mPhase = phase + 1;
    } else {
        // Lines that do not meet: line 2 is drawn again.
        this->mPhase = phase - 1;
    }
}

template <typename tParent>
void cGuidelineVanishFromLines<tParent>::DrawLineWithEnds(cHudContext& hud, int32_t line) {
    const cHudStyle style(this->GetDrawColor());
    hud.DrawLine(mLines[line][0], mLines[line][1], style);
    hud.DrawHandleAt(mLines[line][0], 0, style, 0);
    hud.DrawHandleAt(mLines[line][1], 0, style, 0);
}

template <typename tParent> void cGuidelineVanishFromLines<tParent>::Draw(cMultiProject& clip, cHudContext& hud) {
    if (!this->IsVisible() || this->mHidden)
        return;
    const int32_t phase = this->mPhase;
    if (phase >= PlacedPhase()) {
        tParent::Draw(clip, hud);
        return;
    }
    // The point under construction and the points found before it.
    const int32_t found = (phase + 1) / 4;
    const cHudStyle style(this->GetDrawColor());
    DrawLineWithEnds(hud, 0);
    // Phases -1 to 2 give found = 0 and phases 3 to 6 give 1, so only points already computed are
    // shown.
    for (int32_t k = 0; k < found; ++k)
        hud.DrawHandleAt(this->mPoints[k], 1, style, 0);
    if ((phase + 4) % 4 >= 1 && (phase + 4) % 4 <= 2) {
        DrawLineWithEnds(hud, 1);
        for (int32_t k = 0; k < found; ++k)
            hud.DrawHandleAt(this->mPoints[k], 1, style, 0);
    }
}

template <typename tParent>
void cGuidelineVanishFromLines<tParent>::LoadSettings(const cConfigFileInterface& file, const cWString& section,
                                                      const cWString& prefix) {
    tParent::LoadSettings(file, section, prefix);
    this->mHidden = false;
    // Follows the parent's load so that this class's own end value stands, such as 7 for two
    // points.
    this->mPhase = PlacedPhase();
}

// The header declares these instantiations extern, so the member bodies must be instantiated here;
// a further parent type needs a line in both places.
template class cGuidelineVanishFromLines<cGuidelineVanishPoint1>;
template class cGuidelineVanishFromLines<cGuidelineVanishPoint2>;
template class cGuidelineVanishFromLines<cGuidelineVanishPoint3>;
