#pragma once
// What the panels of the registration tools (auto-paint, texturizer) share: rows laid out from the top a little closer
// than the brushes' rows, the percent fields and their clamps, the screen colour pick of a swatch and the shape's
// apply. User-interface thread only.
#include <cstdint>

#include "foundation/geometry.h"
#include "foundation/wide_string.h"
#include "gui/requester.h"

class cTool;
struct cGridToolParams;
namespace nInkweave {
class cARAPDeformer;
using cARAPGrid = cARAPDeformer;
} // namespace nInkweave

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

// A registration tool's panel: its content height, title and event handler, and the tool's own operations on it.
struct cGridPanelKind {
    int32_t height = 0;
    uint32_t title = 0;
    tAIEventCallback event = nullptr;
    void (*layOut)(cAIRequester* panel, cTool* tool) = nullptr;
    // The open panel shows the tool's values.
    void (*show)(cTool* tool) = nullptr;
    // A release, or a drag gadget's step: true when the panel is to show the tool's values again.
    bool (*release)(cAIRequester* panel, cTool* tool, int32_t gadget) = nullptr;
    bool (*step)(cAIRequester* panel, cTool* tool, int32_t gadget, double steps) = nullptr;
    // The filter of the fields being typed in (the data of the field-edited event).
    void (*filter)(void* data) = nullptr;
};
// Nothing without a grid. The tool's parameters take the grid's square size and rigidity (so that the fields show
// what the grid holds); an open panel is raised (with force only filled again), else one is opened into the slot.
void BuildGridPanel(const cGridPanelKind& kind, cTool* tool, cAIRequester*& slot, const nInkweave::cARAPGrid* grid,
                    cGridToolParams& params, bool force);
// The events of the panel in the slot: its going away, typing, releases and drag steps.
int64_t GridPanelEvent(const cGridPanelKind& kind, cTool* tool, cAIRequester*& slot, cAIRequester* panel, uint32_t code,
                       void* data);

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
