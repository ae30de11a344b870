// The deformation tool's panel: the source of the picture (the current image or a picture of the library), the
// registration toggle, the rigidity and scale, the pins and their clearing, the
// square size, the grid's opacity, and the apply and reset buttons. Every change that the canvas shows redraws the
// clip view.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "config/localisation.h"
#include "gui/menu.h"
#include "gui/interface_scale.h"
#include "gui/requester.h"
#include "gui/small_windows.h"
#include "gui/string_gadget.h"
#include "tools/brushes/internal/panel_rows.h"
#include "tools/deform/deformation_tool.h"
#include "tools/framework/paint_context.h"
#include "tools/shapes/shape.h"

using namespace nPanelRows;

namespace {

// The height is fixed by hand, so a row added in LayOutDeformationPanel has to be paid for here.
// The layout uses the top margin, six row steps, three separator steps and the height of the
// button row.
constexpr int32_t kDeformPanelHeight = 162;
constexpr int32_t kDeformPanelTop = 4;
constexpr int32_t kDeformSeparatorStep = 6;
// Spans from the left edge of the labels to the right edge of the sliders, so separators and
// buttons line up with the value rows.
constexpr int32_t kDeformFullWidth = kSliderX + kSliderWidth - kLabelX;
// Two halves and the gap of 2 between them fill the full width. A full width of 200 gives 99 + 2 +
// 99 = 200; an odd 201 also gives 99 each and ends one pixel short.
constexpr int32_t kDeformHalfWidth = kDeformFullWidth / 2 - 1;

// These numbers are the keys Text() looks strings up by, so changing one shows a different string.
// They are not declared in numeric order: 11060001 to 11060021 are all taken, with the pin texts
// holding 19 to 21.
constexpr uint32_t kTextRegistration = 11060001;
constexpr uint32_t kTextRigidity = 11060002;
constexpr uint32_t kTextScale = 11060003;
constexpr uint32_t kTextSquareSize = 11060004;
constexpr uint32_t kTextGrid = 11060005;
constexpr uint32_t kTextApply = 11060006;
constexpr uint32_t kTextReset = 11060007;
constexpr uint32_t kTextPins = 11060019;
constexpr uint32_t kTextDeformSourceCurrentImage = 11060008;
constexpr uint32_t kTextDeformSourceLibrary = 11060009;
constexpr uint32_t kTextDeformSource = 11060010;
constexpr uint32_t kHelpDeformSource = 11060011;
constexpr uint32_t kHelpRegistration = 11060012;
constexpr uint32_t kHelpRigidity = 11060013;
constexpr uint32_t kHelpScale = 11060014;
constexpr uint32_t kHelpSquareSize = 11060015;
constexpr uint32_t kHelpGrid = 11060016;
constexpr uint32_t kHelpApply = 11060017;
constexpr uint32_t kHelpReset = 11060018;
constexpr uint32_t kHelpPinCount = 11060020;
constexpr uint32_t kHelpClearPins = 11060021;

// The panel carries its tool as user data of type cTool, and the result can be null, which the
// event handler checks before using it.
cDeformationTool* PanelDeformationTool(cAIRequester* panel) {
    return AsDeformationTool(static_cast<cTool*>(cAIRequester::GetUserData(panel)));
}

cPaintContext* DeformContext() {
    return &GetMainPaintContext();
}

void LayOutDeformationPanel(cAIRequester* panel, const cDeformationTool* tool) {
    int32_t y = kDeformPanelTop;
    // Captures y by reference, so each call places its gadget on the row y has reached at that
    // moment. Moving a "y +=" line therefore shifts everything laid out after it.
    auto at = [&y](int32_t x, int32_t width) { return cIntRect{false, x, y, width, kRowHeight}; };
    panel->AddTextAligned(kDeformPanelRegistrationLabel, at(kLabelX, kLabelWidth), Text(kTextRegistration), 0);
    // The toggle shows the opposite of the locked flag: it is down while locked is 0.
    // ShowDeformationPanel uses the same inversion, and the two must agree.
    panel->AddToggleGadget(kDeformPanelRegistration, at(kButtonX, kButtonWidth), cWString(),
                           tool->params.display.locked == 0);
    panel->SetGadgetHelp(kDeformPanelRegistration, Text(kHelpRegistration), cWString());
    // The source field shares the first row: the panel keeps its height.
    panel->AddValueField(kDeformPanelSource, at(kFieldX, kWideWidth), Text(kTextDeformSource));
    panel->SetGadgetHelp(kDeformPanelSource, Text(kHelpDeformSource), cWString());
    y += kRowStep;
    panel->AddSeparator(kDeformPanelSeparatorRegistration, 0, at(kLabelX, kDeformFullWidth), cWString());
    y += kDeformSeparatorStep;
    // AddValueRow gets a row index beside y and leaves y to the caller, which is why both rows of
    // a pair share one y and the step of two rows follows them.
    AddValueRow(panel, y, 0, kDeformPanelRigidityLabel, kTextRigidity, 0, kDeformPanelRigidity,
                kDeformPanelRigidityDrag, kHelpRigidity, kTextPercent);
    AddValueRow(panel, y, 1, kDeformPanelScaleLabel, kTextScale, 0, kDeformPanelScale, kDeformPanelScaleDrag,
                kHelpScale, kTextPercent);
    y += 2 * kRowStep;
    panel->AddSeparator(kDeformPanelSeparatorScale, 0, at(kLabelX, kDeformFullWidth), cWString());
    y += kDeformSeparatorStep;
    panel->AddTextAligned(kDeformPanelPinsLabel, at(kLabelX, kLabelWidth), Text(kTextPins), 0);
    panel->SetGadgetHelp(kDeformPanelPinsLabel, Text(kHelpPinCount), cWString());
    panel->AddButton(kDeformPanelClearPins, at(kButtonX, kButtonWidth), cWString(), 0);
    SetGadgetIconTinted(panel, kDeformPanelClearPins, cWString(u"SystemClose.dip"), cWString(u"x"), 0);
    panel->SetGadgetHelp(kDeformPanelClearPins, Text(kHelpClearPins), cWString());
    panel->AddStringGadget(kDeformPanelPinCount, at(kFieldX, kFieldWidth), cWString());
    panel->SetGadgetHelp(kDeformPanelPinCount, Text(kHelpPinCount), cWString());
    // The pin count is disabled because it is for display only; ShowDeformationPanel writes it
    // from the grid's pin list.
    panel->EnableGadget(kDeformPanelPinCount, 0);
    y += kRowStep;
    AddValueRow(panel, y, 0, kDeformPanelSquareSizeLabel, kTextSquareSize, 0, kDeformPanelSquareSize,
                kDeformPanelSquareSizeDrag, kHelpSquareSize, 0);
    AddValueRow(panel, y, 1, kDeformPanelGridLabel, kTextGrid, 0, kDeformPanelGridOpacity,
                kDeformPanelGridOpacityDrag, kHelpGrid, kTextPercent);
    y += 2 * kRowStep;
    panel->AddSeparator(kDeformPanelSeparatorButtons, 0, at(kLabelX, kDeformFullWidth), cWString());
    y += kDeformSeparatorStep;
    panel->AddButton(kDeformPanelApply, at(kLabelX, kDeformHalfWidth), Text(kTextApply), 0);
    panel->SetGadgetHelp(kDeformPanelApply, Text(kHelpApply), cWString(u"ShapeApply"));
    panel->AddButton(kDeformPanelReset, at(kLabelX + kDeformHalfWidth + 2, kDeformHalfWidth), Text(kTextReset), 0);
    panel->SetGadgetHelp(kDeformPanelReset, Text(kHelpReset), cWString());
}

void RefreshClipView() {
    DeformContext()->RequestRedraw();
}

// Apply goes through the current shape's own callback and not through the tool. Without a current
// shape, or with one that has no Apply callback, the button does nothing.
void ApplyCurrentDeformationShape() {
    if (cShape* shape = GetCurrentShape(); shape != nullptr && shape->Apply != nullptr) {
        shape->Apply(shape);
    }
}

// The source menu at the pointer: the current image or a picture of the library.
void PopDeformationSources(cDeformationTool* tool) {
    // The menu items keep pointers to these labels, so the strings must outlive the items. The
    // texts are fetched again at each opening.
    static cWString labels[2];
    labels[0] = Text(kTextDeformSourceCurrentImage);
    labels[1] = Text(kTextDeformSourceLibrary);
    cAIMenuItem items[3];
    items[0].label = &labels[0];
    items[0].id = kDeformSourceItemCurrentImage;
    items[1].label = &labels[1];
    items[1].id = kDeformSourceItemLibrary;
    // The second argument is the index of the source in use: 1 for the library, 0 otherwise.
    const int32_t chosen = PopupMenuItems(items, tool->sourceKind == kDeformSourceLibrary ? 1 : 0);
    // Any other result leaves the source as it is.
    if (chosen == kDeformSourceItemCurrentImage || chosen == kDeformSourceItemLibrary) {
        ChooseDeformationSource(tool, DeformContext(), chosen);
    }
}

void ClearPins(cDeformationTool* tool) {
    if (tool->grid == nullptr) {
        return;
    }
    // Works on a copy, since RemovePin acts on the same grid and a loop over mPins itself would
    // break once that vector changes.
    const std::vector<nInkweave::cARAPVertex*> pins = tool->grid->mPins;
    for (nInkweave::cARAPVertex* pin : pins) {
        tool->grid->RemovePin(pin);
    }
}

} // namespace

// Writes the state of the tool and its grid into the gadgets, and does nothing while the panel is
// closed. The handlers call it after a change, so a typed value that was clamped is replaced by
// the one really in force.
void ShowDeformationPanel(cDeformationTool* tool) {
    if (tool == nullptr || !PanelOpen(tool->panel)) {
        return;
    }
    cAIRequester* panel = tool->panel;
    cAIRequester::SelectGadget(panel, kDeformPanelRegistration, tool->params.display.locked == 0);
    ShowInteger(panel, kDeformPanelSquareSize, tool->params.squareSize);
    // Rigidity is held on the scale the field shows, while scale and opacity are held as
    // fractions: a scale of 1.25 reads 125 and an opacity of 0.4 reads 40. Without a grid the
    // scale reads 100.
    cAIRequester::SetStringGadgetText(panel, kDeformPanelRigidity, cWString::Format(u"%.0lf", tool->params.rigidity));
    const double scale = tool->grid != nullptr ? tool->grid->GetScaleFactor() : 1.0;
    cAIRequester::SetStringGadgetText(panel, kDeformPanelScale, cWString::Format(u"%.0lf", scale * 100.0));
    cAIRequester::SetStringGadgetText(panel, kDeformPanelGridOpacity,
                                      cWString::Format(u"%.0lf", tool->params.display.opacity * 100.0));
    const int32_t pins = tool->grid != nullptr ? int32_t(tool->grid->mPins.size()) : 0;
    ShowInteger(panel, kDeformPanelPinCount, pins);
}

// Opens the panel, or refreshes it if it is open already; with force set, an open panel is
// refreshed but not raised. A tool without a grid gets no panel, because the fields are filled
// from the grid.
void BuildDeformationPanel(cDeformationTool* tool, bool force) {
    if (tool == nullptr || tool->grid == nullptr) {
        return;
    }
    // The fields show what the grid holds.
    tool->params.squareSize = tool->grid->mEdgeLength;
    // Rounded so that the stored value equals the whole number in the field and drag steps start
    // from there.
    tool->params.rigidity = std::round(tool->grid->GetRigidity());
    if (PanelOpen(tool->panel)) {
        if (!force) {
            RaiseOpenPanel(tool->panel);
        }
        ShowDeformationPanel(tool);
        return;
    }
    cAIRequester* panel = OpenToolPanel(tool, kDeformPanelHeight, DeformationPanelEvent);
    if (panel == nullptr) {
        return;
    }
    // Must be set before ShowDeformationPanel runs, which reads tool->panel and returns early if
    // it is not open.
    tool->panel = panel;
    cAIRequester::BeginUpdate(panel);
    LayOutDeformationPanel(panel, tool);
    cAIRequester::EndUpdate(panel);
    ShowDeformationPanel(tool);
}

int64_t DeformationPanelEvent(cAIRequester* panel, uint32_t code, void* data) {
    cDeformationTool* tool = PanelDeformationTool(panel);
    if (tool == nullptr) {
        return 1;
    }
    // The cast is made for every event, but only the press, release and value step cases read
    // through the pointer, each after a null check. The field edit case hands on the raw data
    // instead.
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    cGridToolParams& p = tool->params;
    switch (code) {
    case kEventDeleted:
        ForgetPanel(panel, tool->panel);
        return 1;
    case kEventFieldEdited:
        // The first list holds the fields later read as integers, the second those read as reals.
        // A field moved between them needs its FieldInteger or FieldReal call changed too.
        FilterField(data, {kDeformPanelSquareSize, kDeformPanelRigidity}, {kDeformPanelScale, kDeformPanelGridOpacity});
        return 1;
    case kEventPointerOver:
        // A changed image is picked up when the pointer comes over the panel, so the values shown
        // and edited belong to the rebuilt grid.
        if (tool->imageChanged) {
            RebuildDeformation(tool, DeformContext());
            ShowDeformationPanel(tool);
            RefreshClipView();
        }
        return 1;
    case kEventPressed:
        // The source menu opens on the press; the other gadgets act on release or on a value step.
        if (pointer != nullptr && pointer->gadget == kDeformPanelSource) {
            PopDeformationSources(tool);
            ShowDeformationPanel(tool);
            RefreshClipView();
        }
        return 1;
    case kEventReleased: {
        if (pointer == nullptr) {
            return 1;
        }
        switch (pointer->gadget) {
        case kDeformPanelRegistration:
            p.display.locked = p.display.locked != 0 ? 0 : 1;
            SetDeformationView(p.display);
            break;
        case kDeformPanelSquareSize:
            SetDeformationSquareSize(tool, DeformContext(), FieldInteger(panel, kDeformPanelSquareSize));
            RefreshClipView();
            break;
        case kDeformPanelSquareSizeDrag:
            // The drag steps only changed params.squareSize and the field; the new size is handed
            // to the grid once, when the drag ends.
            SetDeformationSquareSize(tool, DeformContext(), p.squareSize);
            RefreshClipView();
            break;
        case kDeformPanelRigidity:
            SetDeformationRigidity(tool, FieldInteger(panel, kDeformPanelRigidity));
            break;
        case kDeformPanelScale:
            if (tool->grid != nullptr) {
                // A typed 150 becomes 1.5 before ClampGridScale limits it.
                tool->grid->SetScaleFactor(ClampGridScale(FieldReal(panel, kDeformPanelScale) * 0.01));
            }
            RefreshClipView();
            break;
        case kDeformPanelGridOpacity:
            // Clamped as a percentage and then turned into a fraction, so a typed 250 gives 1.0.
            p.display.opacity = std::clamp(FieldReal(panel, kDeformPanelGridOpacity), 0.0, 100.0) * 0.01;
            SetDeformationView(p.display);
            RefreshClipView();
            break;
        case kDeformPanelClearPins:
            ClearPins(tool);
            RefreshClipView();
            break;
        case kDeformPanelApply:
            ApplyCurrentDeformationShape();
            break;
        case kDeformPanelReset:
            if (tool->grid != nullptr) {
                tool->grid->Reset();
            }
            RefreshClipView();
            break;
        default:
            // Releases on other gadgets leave the fields untouched.
            return 1;
        }
        ShowDeformationPanel(tool);
        return 1;
    }
    case kEventValueStep:
        if (pointer == nullptr) {
            return 1;
        }
        switch (pointer->gadget) {
        case kDeformPanelSquareSizeDrag:
            p.squareSize = ClampGridSquareSize(p.squareSize + int32_t(pointer->value));
            ShowInteger(panel, kDeformPanelSquareSize, p.squareSize);
            return 1;
        case kDeformPanelRigidityDrag:
            // One step is one unit of rigidity, kept within 1 to 100: 98 plus a step of 5 stops at
            // 100.
            SetDeformationRigidity(tool, std::clamp(p.rigidity + double(pointer->value), 1.0, 100.0));
            break;
        case kDeformPanelScaleDrag:
            if (tool->grid != nullptr) {
                // Steps from the grid's present scale and not from the text in the field: a step
                // of 5 takes 1.0 to 1.05, shown as 105.
                tool->grid->SetScaleFactor(ClampGridScale(tool->grid->GetScaleFactor() + pointer->value * 0.01));
            }
            RefreshClipView();
            break;
        case kDeformPanelGridOpacityDrag:
            // The limits here are fractions, unlike those for the typed field: 0.98 plus a step of
            // 5 would be 1.03 and is held at 1.0.
            p.display.opacity = std::clamp(p.display.opacity + pointer->value * 0.01, 0.0, 1.0);
            SetDeformationView(p.display);
            RefreshClipView();
            break;
        default:
            return 1;
        }
        ShowDeformationPanel(tool);
        return 1;
    default:
        return 1;
    }
}
