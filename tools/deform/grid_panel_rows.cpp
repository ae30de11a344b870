/*
 * Builds and runs a tool's panel from a table of callbacks: a layout cursor places the rows, and
 * the kind's show fills in the values afterwards. BuildGridPanel first copies the grid's values
 * into the tool's parameters, then opens or reuses the panel held in the caller's slot.
 * GridPanelEvent passes releases and drag steps to the kind and shows the values again when these
 * return true. The opacity helpers turn typed percentages and drag steps into fractions, and the
 * colour pick previews on the swatch before it changes the stored colour.
 */
#include "tools/deform/grid_panel_rows.h"

#include <algorithm>
#include <cmath>

#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "gui/string_gadget.h"
#include "tools/brushes/internal/panel_rows.h"
#include "tools/deform/deformation_tool.h"
#include "tools/shapes/shape.h"

using namespace nPanelRows;

namespace nGridPanelRows {

int32_t cGridPanelLayout::FullWidth() {
    return kSliderX + kSliderWidth - kLabelX;
}

// Leaves a gap of 2 between two halves: a full width of 200 gives 99, and 99 + 2 + 99 fill the
// row; an odd width leaves one unit over.
int32_t cGridPanelLayout::HalfWidth() {
    return FullWidth() / 2 - 1;
}

// Reads the cursor without moving it, so gadgets added before the next Next() or Separator() share
// a row.
cIntRect cGridPanelLayout::At(int32_t x, int32_t width) const {
    return cIntRect{false, x, mY, width, kRowHeight};
}

void cGridPanelLayout::Help(int32_t id, const cWString& help) {
    mPanel->SetGadgetHelp(id, help, cWString());
}

void cGridPanelLayout::Label(int32_t id, uint32_t text, const cWString& help) {
    mPanel->AddTextAligned(id, At(kLabelX, kLabelWidth), Text(text), 0);
    Help(id, help);
}

void cGridPanelLayout::ValueRow(int32_t label, uint32_t text, int32_t field, int32_t drag, bool percent,
                                const cWString& help) {
    Label(label, text, help);
    // The field and the drag gadget start without text; the kind's show writes the value once the
    // layout is done.
    mPanel->AddStringGadget(field, At(kFieldX, kFieldWidth), cWString());
    if (percent) {
        mPanel->SetStringGadgetSuffix(field, Text(kTextPercent));
    }
    Help(field, help);
    mPanel->AddGadgetKind14(drag, At(kSliderX, kSliderWidth), cWString());
    Help(drag, help);
}

void cGridPanelLayout::ShownField(int32_t id, int32_t x, int32_t width, const cWString& help) {
    mPanel->AddStringGadget(id, At(x, width), cWString());
    mPanel->EnableGadget(id, 0);
    Help(id, help);
}

void cGridPanelLayout::Toggle(int32_t id, int32_t x, bool on, const cWString& help) {
    mPanel->AddToggleGadget(id, At(x, kButtonWidth), cWString(), on);
    Help(id, help);
}

void cGridPanelLayout::Swatch(int32_t id, int32_t x, int32_t width, uint32_t colour, const cWString& help) {
    mPanel->AddButton(id, At(x, width), cWString(), 0);
    mPanel->SetGadgetColor(id, colour, 0);
    Help(id, help);
}

void cGridPanelLayout::Button(int32_t id, int32_t x, int32_t width, const cWString& text, const cWString& help) {
    mPanel->AddButton(id, At(x, width), text, 0);
    Help(id, help);
}

// Adds 6 to the cursor on top of Next(): with the cursor at 22 the line lies at 25 and the next
// row starts at 28.
void cGridPanelLayout::Separator(int32_t id) {
    mY += kGridSeparatorStep;
    mPanel->AddSeparator(id, 0, cIntRect{false, kLabelX, mY, FullWidth(), 2}, cWString());
    mY += kGridSeparatorStep;
}

void BuildGridPanel(const cGridPanelKind& kind, cTool* tool, cAIRequester*& slot, const nInkweave::cARAPGrid* grid,
                    cGridToolParams& params, bool force) {
    if (tool == nullptr || grid == nullptr) {
        return;
    }
    params.squareSize = grid->mEdgeLength;
    // The panel shows rigidity without decimals, so the parameter is brought to the same whole
    // number.
    params.rigidity = std::round(grid->GetRigidity());
    if (PanelOpen(slot)) {
        if (!force) {
            RaiseOpenPanel(slot);
        }
        kind.show(tool);
        return;
    }
    cAIRequester* panel = OpenToolPanel(tool, kind.height, kind.event);
    if (panel == nullptr) {
        return;
    }
    // The slot is set before show runs, because show finds the panel through the tool and does
    // nothing while the slot holds no open panel.
    slot = panel;
    cAIRequester::SetTitle(panel, Text(kind.title));
    cAIRequester::BeginUpdate(panel);
    kind.layOut(panel, tool);
    cAIRequester::EndUpdate(panel);
    kind.show(tool);
}

int64_t GridPanelEvent(const cGridPanelKind& kind, cTool* tool, cAIRequester*& slot, cAIRequester* panel, uint32_t code,
                       void* data) {
    // Only the release and step cases read this pointer; a field edit hands the raw data to the
    // filter.
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    switch (code) {
    case kEventDeleted:
        ForgetPanel(panel, slot);
        return 1;
    case kEventFieldEdited:
        kind.filter(data);
        return 1;
    case kEventReleased:
        // False skips the refill, which matters when the release has ended the pass and the panel
        // with it.
        if (pointer != nullptr && kind.release(panel, tool, pointer->gadget)) {
            kind.show(tool);
        }
        return 1;
    case kEventValueStep:
        if (pointer != nullptr && kind.step(panel, tool, pointer->gadget, double(pointer->value))) {
            kind.show(tool);
        }
        return 1;
    default:
        return 1;
    }
}

void ShowPercent(cAIRequester* panel, int32_t id, double value) {
    cAIRequester::SetStringGadgetText(panel, id, cWString::Format(u"%.0lf", value * 100.0));
}

// Clamped as a percentage before scaling: 35 gives 0.35, 150 gives 1.0.
double EnteredOpacity(cAIRequester* panel, int32_t id) {
    return std::clamp(FieldReal(panel, id), 0.0, 100.0) * 0.01;
}

// Five steps up from 0.98 stop at 1.0 instead of reaching 1.03.
double SteppedOpacity(double value, double steps) {
    return std::clamp(value + steps * 0.01, 0.0, 1.0);
}

namespace {

struct cSwatchPick {
    cAIRequester* panel = nullptr;
    int32_t gadget = 0;
    uint32_t colour = 0;
};

int32_t FollowSwatchPick(void* data, uint32_t colour, int32_t state) {
    (void)state;
    auto* pick = static_cast<cSwatchPick*>(data);
    // The alpha byte is forced to opaque, so 0x00336699 is kept as 0xFF336699.
    pick->colour = colour | 0xFF000000u;
    pick->panel->SetGadgetColor(pick->gadget, pick->colour, 0);
    return 1;
}

} // namespace

void PickSwatchColour(cAIRequester* panel, int32_t gadget, uint32_t& colour) {
    // The pick works on its own copy of the colour, so the caller's value stays as it was while
    // the swatch follows the pointer.
    cSwatchPick pick{panel, gadget, colour};
    if (TrackPointerUntilClick(FollowSwatchPick, &pick) == 1) {
        colour = pick.colour;
    }
    // Runs on both outcomes: after a cancelled pick it puts the old colour back on the swatch.
    panel->SetGadgetColor(gadget, colour, 0);
}

void RunCurrentShapeApply() {
    if (cShape* shape = GetCurrentShape(); shape != nullptr && shape->Apply != nullptr) {
        shape->Apply(shape);
    }
}

} // namespace nGridPanelRows
