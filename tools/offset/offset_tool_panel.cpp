// The offset tool's panel in the tools panel: what the move carries (the image, the selection, or the selected
// pixels with their selection: one choice of three) and whether the camera path goes along.
#include "gui/requester.h"
#include "tools/brushes/internal/panel_rows.h"
#include "tools/framework/paint_context.h"
#include "tools/offset/offset_tool.h"
#include "tools/shapes/panning_shape.h"

namespace {

constexpr uint32_t kTextImage = 9523650;
constexpr uint32_t kTextSelection = 9523651;
constexpr uint32_t kTextImageAndSelection = 9523652;
constexpr uint32_t kTextCamera = 9523654;
constexpr uint32_t kHelpImage = 9523660;
constexpr uint32_t kHelpSelection = 9523661;
constexpr uint32_t kHelpImageAndSelection = 9523662;
constexpr uint32_t kHelpCamera = 9523664;
// Four rows of 18 units fill the panel's 74.
constexpr int32_t kOffsetPanelSize = 74;
constexpr int32_t kOffsetTop = 2;
constexpr int32_t kOffsetRowStep = 18;
constexpr int32_t kOffsetLabelWidth = 140;
constexpr int32_t kOffsetLabelBase = 10;

// One row of the panel: the gadget id of its switch, and the text ids of its label and its help.
struct cOffsetRow {
    int32_t toggle;
    uint32_t label;
    uint32_t help;
};

// Layout and refresh both walk this table, so a row's place here is its place on the panel: the
// tops come out at 2, 20, 38 and 56.
constexpr cOffsetRow kOffsetRows[] = {
    {kOffsetPanelImage, kTextImage, kHelpImage},
    {kOffsetPanelSelection, kTextSelection, kHelpSelection},
    {kOffsetPanelImageAndSelection, kTextImageAndSelection, kHelpImageAndSelection},
    {kOffsetPanelCamera, kTextCamera, kHelpCamera},
};

// The cast from the panel's user data is unchecked, so that pointer must have been stored as a
// cTool*; AsOffsetTool then turns a tool of another kind into null.
cOffsetTool* PanelOffsetTool(cAIRequester* panel) {
    return AsOffsetTool(static_cast<cTool*>(cAIRequester::GetUserData(panel)));
}

// Derives a switch's state from the tool's fields, so the three target switches exclude each
// other: image 1 with selection 1 lights only the third. With both at 0 none of the three is lit.
// Any id outside those three reads the camera field.
bool ToggleOn(const cOffsetTool* tool, int32_t toggle) {
    switch (toggle) {
    case kOffsetPanelImage:
        return tool->image != 0 && tool->selection == 0;
    case kOffsetPanelSelection:
        return tool->image == 0 && tool->selection != 0;
    case kOffsetPanelImageAndSelection:
        return tool->image != 0 && tool->selection != 0;
    default:
        return tool->camera != 0;
    }
}

void ShowTargets(cOffsetTool* tool) {
    if (!nPanelRows::PanelOpen(tool->panel)) {
        return;
    }
    for (const cOffsetRow& row : kOffsetRows) {
        cAIRequester::SelectGadget(tool->panel, row.toggle, ToggleOn(tool, row.toggle));
    }
}

void LayOutOffsetPanel(cAIRequester* panel, const cOffsetTool* tool) {
    int32_t top = kOffsetTop;
    for (const cOffsetRow& row : kOffsetRows) {
        // Labels get ids 11 to 14, clear of the switches' 1 to 4, so the release handler's range
        // check ignores them.
        panel->AddTextAligned(kOffsetLabelBase + row.toggle,
                              cIntRect{false, nPanelRows::kButtonX + nPanelRows::kButtonWidth + 4, top, kOffsetLabelWidth, nPanelRows::kRowHeight},
                              nPanelRows::Text(row.label), 0);
        panel->AddToggleGadget(row.toggle, cIntRect{false, nPanelRows::kLabelX, top, nPanelRows::kButtonWidth, nPanelRows::kRowHeight}, cWString(),
                               ToggleOn(tool, row.toggle));
        panel->SetGadgetHelp(row.toggle, nPanelRows::Text(row.help), cWString());
        top += kOffsetRowStep;
    }
}

} // namespace

void BuildOffsetPanel(cOffsetTool* tool) {
    if (tool == nullptr || nPanelRows::RaiseOpenPanel(tool->panel)) {
        return;
    }
    cAIRequester* panel = nPanelRows::OpenToolPanel(tool, kOffsetPanelSize, OffsetPanelEvent);
    if (panel == nullptr) {
        return;
    }
    // Stored only once the panel exists; a failed open leaves the field as it was.
    tool->panel = panel;
    LayOutOffsetPanel(panel, tool);
}

void CloseOffsetPanel(cAIRequester* panel) {
    // The slot is a local copy, so clearing it does not reach the tool's own panel field.
    cAIRequester* slot = panel;
    nPanelRows::LetGoOfPanel(slot);
}

int64_t OffsetPanelEvent(cAIRequester* panel, uint32_t code, void* data) {
    cOffsetTool* tool = PanelOffsetTool(panel);
    if (tool == nullptr) {
        return 1;
    }
    // The cast is made before the code is known; only the release branch may read through the
    // pointer.
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    switch (code) {
    case nPanelRows::kEventDeleted:
        nPanelRows::ForgetPanel(panel, tool->panel);
        return 1;
    case nPanelRows::kEventReleased:
        // This relies on the four switch ids being contiguous, and it leaves the camera as the
        // only id that reaches the default case below.
        if (pointer == nullptr || pointer->gadget < kOffsetPanelImage || pointer->gadget > kOffsetPanelCamera) {
            return 1;
        }
        // Called while the tool still holds its old targets.
        ToolContextChanged(kContextGeneral);
        switch (pointer->gadget) {
        case kOffsetPanelImage:
            tool->image = 1;
            tool->selection = 0;
            break;
        case kOffsetPanelSelection:
            tool->image = 0;
            tool->selection = 1;
            break;
        case kOffsetPanelImageAndSelection:
            tool->image = 1;
            tool->selection = 1;
            break;
        default:
            tool->camera = tool->camera != 0 ? 0 : 1;
            break;
        }
        // One release can change several switches: choosing the selection while both targets are
        // on takes them from 0010 to 0100, so all four are set again from the fields.
        ShowTargets(tool);
        RefreshPanningShape(true);
        return 1;
    default:
        return 1;
    }
}
