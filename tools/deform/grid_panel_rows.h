#pragma once
// What the panels of the registration tools (auto-paint, texturizer) share: rows laid out from the top a little closer
// than the brushes' rows, the percent fields and their clamps, the screen colour pick of a swatch and the shape's
// apply. User-interface thread only.
#include <cstdint>

#include "foundation/geometry.h"
#include "foundation/wide_string.h"

class cAIRequester;

namespace nGridPanelRows {

// Rows kGridRowStep apart, separators kGridSeparatorStep clear of the rows on each side.
inline constexpr int32_t kGridPanelTop = 4;
inline constexpr int32_t kGridRowStep = 18;
inline constexpr int32_t kGridSeparatorStep = 3;

// Lays out the rows of a panel from its top; every gadget gets a help text.
class cGridPanelLayout {
public:
    explicit cGridPanelLayout(cAIRequester* panel) : mPanel(panel) {}

    static int32_t FullWidth();
    static int32_t HalfWidth();
    cIntRect At(int32_t x, int32_t width) const;
    void Help(int32_t id, const cWString& help);
    void Label(int32_t id, uint32_t text, const cWString& help);
    // Label, field (with the percent suffix) and drag gadget.
    void ValueRow(int32_t label, uint32_t text, int32_t field, int32_t drag, bool percent, const cWString& help);
    // A field that shows a value and takes no typing.
    void ShownField(int32_t id, int32_t x, int32_t width, const cWString& help);
    void Toggle(int32_t id, int32_t x, bool on, const cWString& help);
    void Swatch(int32_t id, int32_t x, int32_t width, uint32_t colour, const cWString& help);
    void Button(int32_t id, int32_t x, int32_t width, const cWString& text, const cWString& help);
    void Separator(int32_t id);
    void Next() { mY += kGridRowStep; }

private:
    cAIRequester* mPanel;
    int32_t mY = kGridPanelTop;
};

// A fraction shown as "%.0lf" percent.
void ShowPercent(cAIRequester* panel, int32_t id, double value);
// A typed percentage as a fraction within 0 to 1, and a fraction moved by drag steps of 1 %.
double EnteredOpacity(cAIRequester* panel, int32_t id);
double SteppedOpacity(double value, double steps);
// The swatch follows the screen colour under the pointer; a click keeps it, Escape or Space leave the colour.
void PickSwatchColour(cAIRequester* panel, int32_t gadget, uint32_t& colour);
// The current shape's apply (for the registration shape, the tool's pass step).
void RunCurrentShapeApply();

} // namespace nGridPanelRows
