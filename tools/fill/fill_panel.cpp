// The fill tool's panel, laid out row by row from the tool's fields; each event writes one setting with the panel's
// limits and shows the stored value again. Sections that open or close rebuild the panel at its new height.
#include "tools/fill/fill_panel.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <new>
#include <vector>

#include "config/localisation.h"
#include "foundation/geometry.h"
#include "foundation/wide_string.h"
#include "gui/interface_scale.h"
#include "gui/menu.h"
#include "gui/requester.h"
#include "gui/string_gadget.h"
#include "gui/text_filter.h"
#include "image/rgba_block.h"
#include "platform/wide_text.h"
#include "tools/brushes/internal/panel_rows.h"
#include "tools/fill/fill_compositing.h"
#include "tools/fill/fill_engine.h"
#include "tools/fill/flood_fill_tool.h"
#include "tools/framework/opacity_map.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool.h"
#include "tools/panel/tools_panel.h"

namespace {

using nPanelRows::kEventDeleted;
using nPanelRows::kEventFieldEdited;
using nPanelRows::kEventPressed;
using nPanelRows::kEventReleased;
using nPanelRows::kEventValueStep;
using nPanelRows::kHelpAliasing;
using nPanelRows::kHelpContiguous;
using nPanelRows::kHelpExpand;
using nPanelRows::kHelpFloodMode;
using nPanelRows::kHelpGap;
using nPanelRows::kHelpOpacity;
using nPanelRows::kHelpRange;
using nPanelRows::kTextAliasing;
using nPanelRows::kTextContiguous;
using nPanelRows::kTextExpand;
using nPanelRows::kTextFloodMode;
using nPanelRows::kTextGap;
using nPanelRows::kTextOpacity;
using nPanelRows::kTextPercent;
using nPanelRows::kTextRange;
using nPanelRows::Text;

// Event code handled in FillPanelEvent, where it makes the panel that received it the one the
// opacity preview refreshes.
constexpr uint32_t kEventRefresh = 100;
// The two button values are bits, tested with & against the event's button mask, so a press with
// several buttons held can match both.
constexpr int32_t kPointerLeftButton = 1;
constexpr int32_t kPointerRightButton = 2;

// Labels and help texts.
constexpr uint32_t kTextFillSmooth = 24010;
constexpr uint32_t kTextSource = 22927;
constexpr uint32_t kTextAutoPick = 22928;
constexpr uint32_t kTextBoundary = 11022990;
constexpr uint32_t kTextBoundaryExpand = 11022991;
constexpr uint32_t kTextBoundaryRange = 11022992;
constexpr uint32_t kTextColorLabel = 11022993;
constexpr uint32_t kTextSwatch = 11022994;
constexpr uint32_t kTextAddColors = 11022995;
constexpr uint32_t kTextAllFrequent = 11022996;
constexpr uint32_t kTextOtherColors = 11022997;
constexpr uint32_t kTextFillInside = 22994;
constexpr uint32_t kTextFillGradient = 23257;
constexpr uint32_t kTextBrushMap = 24011;
constexpr uint32_t kTextXMode = 24012;
constexpr uint32_t kTextYMode = 24013;
constexpr uint32_t kTextOpacityMap = 24014;
constexpr uint32_t kTextFillReset = 23258;
constexpr uint32_t kTextFillTitle = 23200;
constexpr uint32_t kTextStretch = 24032;
constexpr uint32_t kTextTile = 24031;
constexpr uint32_t kTextWrap = 24033;
// First of five consecutive text ids: the mode index is added to it, so modes 0 to 4 use 22930 to
// 22934. The source texts start directly after them at 22935.
constexpr uint32_t kTextFirstFloodMode = 22930;
// First of four consecutive ids, 22935 to 22938, indexed by the source value. Changing
// kSourceCount needs matching texts here.
constexpr uint32_t kTextFirstSource = 22935;
constexpr uint32_t kHelpFillSmooth = 24060;
constexpr uint32_t kHelpSource = 22957;
constexpr uint32_t kHelpAutoPick = 22958;
constexpr uint32_t kHelpBoundaryExpand = 11022998;
constexpr uint32_t kHelpBoundaryRange = 11022999;
constexpr uint32_t kHelpDeleteColor = 11023000;
constexpr uint32_t kHelpActiveColor = 11023001;
constexpr uint32_t kHelpAddColors = 11023002;
constexpr uint32_t kHelpFillGradient = 24062;
constexpr uint32_t kHelpGradientPreview = 23404;
// The shape index is added to this id, giving 24050 to 24054 for the five shape buttons.
constexpr uint32_t kHelpFirstShape = 24050;
constexpr uint32_t kHelpBrushMap = 24061;
constexpr uint32_t kHelpXMode = 24063;
constexpr uint32_t kHelpYMode = 24064;
constexpr uint32_t kHelpOpacityMap = 24065;
constexpr uint32_t kHelpOpacityPreview = 24070;
constexpr uint32_t kHelpFillReset = 23458;

// Gadgets that only carry a label or a line.
constexpr int32_t kSmoothLabel = 82;
constexpr int32_t kFillOpacityLabel = 92;
constexpr int32_t kFillAliasingLabel = 72;
constexpr int32_t kSourceLabel = 132;
constexpr int32_t kFloodModeLabel = 130;
constexpr int32_t kContiguousLabel = 191;
constexpr int32_t kGapLabel = 102;
constexpr int32_t kExpandLabel = 112;
constexpr int32_t kRangeLabel = 122;
constexpr int32_t kAutoPickLabel = 126;
constexpr int32_t kBoundaryLabel = 201;
constexpr int32_t kBoundaryExpandLabel = 217;
constexpr int32_t kBoundaryRangeLabel = 207;
constexpr int32_t kFillInsideLabel = 171;
constexpr int32_t kFillGradientLabel = 11;
constexpr int32_t kBrushMapLabel = 31;
constexpr int32_t kXModeLabel = 33;
constexpr int32_t kYModeLabel = 35;
constexpr int32_t kOpacityMapLabel = 51;
constexpr int32_t kAddColorsLabel = 998;
constexpr int32_t kTopSeparator = 5;
constexpr int32_t kFloodSeparator = 20;
constexpr int32_t kBoundarySeparator = 199;
constexpr int32_t kPathSeparator = 180;
constexpr int32_t kGradientSeparator = 40;
constexpr int32_t kBrushMapSeparator = 60;
constexpr int32_t kOpacityMapSeparator = 61;
constexpr int32_t kResetSeparator = 140;
// Sets the number of shape buttons, the spacing between them and the range of gadget ids that
// Released accepts as shapes.
constexpr int32_t kGradientShapeCount = 5;
constexpr int32_t kFloodModeCount = 5;
constexpr int32_t kSourceCount = 4;

// Menu ids of the colour menu.
constexpr int32_t kMenuAllFrequent = 10;
// A colour's menu id is its list index plus the base of its group, so the index is found again by
// subtracting the base: id 1002 is the third frequent colour, id 10002 the third of the others.
constexpr int32_t kMenuFirstFrequent = 1000;
constexpr int32_t kMenuFirstOther = 10000;

// Content heights in interface units.
constexpr int32_t kBaseHeight = 274;
// kBaseHeight already includes this block and the opacity map block, so GetFillPanelHeight
// subtracts them when they are closed. The blocks from the gradient rows on are added when they
// are open.
constexpr int32_t kBrushMapRowsHeight = 38;
constexpr int32_t kOpacityMapRowsHeight = 85;
constexpr int32_t kGradientRowsHeight = 46;
// Covers the flood section with its boundary toggle: two separators and eight rows take 2 * 2 + 8
// * 18 = 148 units, which leaves a little room. The auto pick row is counted for variants that do
// not show it too.
constexpr int32_t kFloodRowsHeight = 160;
constexpr int32_t kFloodBoundaryHeight = 57;
constexpr int32_t kPathRowsHeight = 23;
constexpr int32_t kFillInsideHeight = 95;
constexpr int32_t kPathBoundaryHeight = 19;
// Doubles as the row step in AddColorRows, so the height added for the colours matches the space
// their rows take.
constexpr int32_t kColorRowHeight = 19;

// Layout: rows of 17 units every 18, separators 2 units high; label, control and slider columns.
constexpr int32_t kFillRowStep = 18;
constexpr int32_t kFillRowHeight = 17;
constexpr int32_t kFillSeparatorStep = 2;
constexpr int32_t kFillLabelX = 2;
constexpr int32_t kFillLabelWidth = 82;
constexpr int32_t kFillFieldX = 86;
constexpr int32_t kFillFieldWidth = 50;
constexpr int32_t kFillSliderX = 138;
constexpr int32_t kFillSliderWidth = 48;
// Spans the field column, the gap of 2 and the slider column: 50 + 48 + 2 = 100. Starting at 86 it
// ends at 186, the same right edge as a full-width row that starts at 2.
constexpr int32_t kFillWideWidth = kFillFieldWidth + kFillSliderWidth + 2;
constexpr int32_t kFillFullWidth = 184;
constexpr int32_t kShapeButtonSize = 25;
constexpr int32_t kPreviewSize = 83;
constexpr int32_t kSwatchSize = 21;

// The open fill panel, for the opacity editor's refresh of the preview.
cAIRequester* gOpenPanel = nullptr;

// The tools panel's area, titled by the variant.
cAIRequester* OpenPanelArea(cFillTool* tool) {
    // The height is worked out from the current flags at this moment, so a flag that opens or
    // closes a section must be stored before the panel is opened.
    cAIRequester* panel = OpenToolSettingsPanelWithMode(GetFillPanelHeight(tool), FillPanelEvent, tool);
    if (panel != nullptr) {
        const uint32_t name = tool->Flood == kFillVariantFlood ? kFloodFillNameText : kFillToolNameText;
        // The strings returned by Text are temporaries that live until the whole statement ends,
        // so the pointers passed to Format stay valid during the call.
        cAIRequester::SetTitle(panel, cWString::Format(u"%ls : %ls", Text(kTextFillTitle).Text(), Text(name).Text()));
    }
    return panel;
}

cFillTool* PanelFillTool(cAIRequester* panel) {
    // Returns null once BuildFillPanel has detached the panel from its tool, which FillPanelEvent
    // relies on to ignore late events.
    return static_cast<cFillTool*>(cAIRequester::GetUserData(panel));
}

// Builds the rows from the top, one after the other.
class cLayout {
public:
    explicit cLayout(cAIRequester* panel) : mPanel(panel) {}

    // Gives a rectangle on the current row without moving on, so several gadgets can share the
    // row. The row ends when Next is called.
    cIntRect At(int32_t x, int32_t width, int32_t height = kFillRowHeight) const {
        return cIntRect{false, x, mY, width, height};
    }
    void Next(int32_t step = kFillRowStep) { mY += step; }

    void Separator(int32_t id) {
        // The line itself is 1 unit high inside a step of 2, so the next row starts one unit below
        // it.
        mPanel->AddSeparator(id, 0, cIntRect{false, kFillLabelX, mY, kFillFullWidth, 1}, cWString());
        mY += kFillSeparatorStep;
    }
    void Label(int32_t id, uint32_t text) {
        mPanel->AddTextAligned(id, At(kFillLabelX, kFillLabelWidth), Text(text), 0);
    }
    void Help(int32_t id, uint32_t help) { mPanel->SetGadgetHelp(id, Text(help), cWString()); }
    // Label, entry and slider.
    void Value(int32_t label, uint32_t text, int32_t field, int32_t slider, uint32_t help, const cWString& shown,
               uint32_t suffix = 0) {
        // The label, entry and slider have separate ids: Released handles the entry's id, and
        // FillStepped handles the slider's id and writes its result into the entry.
        Label(label, text);
        mPanel->AddStringGadget(field, At(kFillFieldX, kFillFieldWidth), shown);
        Help(field, help);
        // Zero stands for no suffix.
        if (suffix != 0) {
            mPanel->SetStringGadgetSuffix(field, Text(suffix));
        }
        mPanel->AddGadgetKind14(slider, At(kFillSliderX, kFillSliderWidth), cWString());
        Next();
    }
    void Toggle(int32_t label, uint32_t text, int32_t check, bool on, uint32_t help) {
        Label(label, text);
        mPanel->AddToggleGadget(check, At(kFillFieldX, 20), cWString(), on);
        // Zero stands for no help text; the boundary and fill inside toggles are added that way.
        if (help != 0) {
            Help(check, help);
        }
        Next();
    }
    // Label and a field that opens a menu when pressed.
    void Choice(int32_t label, uint32_t text, int32_t field, uint32_t help) {
        Label(label, text);
        // The field starts with an empty label. The caller fills it afterwards with the label
        // function of the setting, unless the field shows no value, as with the colour adder.
        mPanel->AddValueField(field, At(kFillFieldX, kFillWideWidth), cWString());
        Help(field, help);
        Next();
    }

    cAIRequester* Panel() const { return mPanel; }
    int32_t Y() const { return mY; }

private:
    cAIRequester* mPanel;
    int32_t mY = 2;
};

cWString ColorLabel(uint32_t color) {
    // Prints the three colour bytes from the highest down, padded to three digits: 0xFF8000 gives
    // 255 128 000. The top byte is not shown.
    return Text(kTextColorLabel) + cWString::Format(u" %03d %03d %03d", int32_t(color >> 16 & 0xFF),
                                                    int32_t(color >> 8 & 0xFF), int32_t(color & 0xFF));
}

// The swatch's painted colour: opaque ARGB.
uint32_t SwatchColor(uint32_t color) {
    // Drops whatever is in the top byte and sets it to 255, so 0x00FF8000 becomes 0xFFFF8000.
    return 0xFF000000u | (color & 0xFFFFFFu);
}

void AddColorRows(cLayout& layout, const cFillTool* tool) {
    cAIRequester* panel = layout.Panel();
    // Row r gets three gadgets whose ids are a base plus r. BoundaryRow turns an id back into the
    // row, so the ids must follow the list order, and the panel has to be rebuilt when rows are
    // added or removed.
    for (int32_t r = 0; r < tool->boundaryColors.count; ++r) {
        const cBoundaryColor& color = tool->boundaryColors.items[r];
        panel->AddButton(kFillPanelFirstDelete + r, layout.At(kFillLabelX, 17), cWString(), 0);
        cAIRequester::SetGadgetImage(panel, kFillPanelFirstDelete + r, LoadIconCopy(cWString(u"SystemClose.dip")), 0);
        layout.Help(kFillPanelFirstDelete + r, kHelpDeleteColor);
        // The swatch runs from 22 to 136, the right edge of the field column, so the active check
        // at 138 lines up with the sliders above.
        panel->AddButton(kFillPanelFirstSwatch + r, layout.At(22, kFillFieldX + kFillFieldWidth - 22),
                         ColorLabel(color.color), 0);
        panel->SetGadgetColor(kFillPanelFirstSwatch + r, SwatchColor(color.color), 0);
        layout.Help(kFillPanelFirstSwatch + r, kTextSwatch);
        panel->AddToggleGadget(kFillPanelFirstActive + r, layout.At(kFillSliderX, 20), cWString(), color.active != 0);
        layout.Help(kFillPanelFirstActive + r, kHelpActiveColor);
        layout.Next(kColorRowHeight);
    }
}

void AddColorAdder(cLayout& layout) {
    layout.Choice(kAddColorsLabel, kTextAddColors, kFillPanelAddColors, kHelpAddColors);
}

// Shared by the flood section and the fill inside section of the path variant. The latter passes
// false for variantRows and gets no flood mode or contiguous row.
void AddRangeRows(cLayout& layout, const cFillTool* tool, bool variantRows) {
    layout.Choice(kSourceLabel, kTextSource, kFillPanelSource, kHelpSource);
    // Must come after the Choice call, because SetLabel does nothing while the gadget does not
    // exist.
    SetFloodSourceLabel(layout.Panel(), tool->FloodSrc);
    if (variantRows) {
        layout.Choice(kFloodModeLabel, kTextFloodMode, kFillPanelFloodMode, kHelpFloodMode);
        SetFloodModeLabel(layout.Panel(), kFillPanelFloodMode, tool->FloodMode);
        layout.Toggle(kContiguousLabel, kTextContiguous, kFillPanelContiguousCheck, tool->Contiguous != 0,
                      kHelpContiguous);
    }
    layout.Value(kGapLabel, kTextGap, kFillPanelGapField, kFillPanelGapSlider, kHelpGap,
                 cWString::Format(u"%d", tool->Gap));
    layout.Value(kExpandLabel, kTextExpand, kFillPanelExpandField, kFillPanelExpandSlider, kHelpExpand,
                 cWString::Format(u"%d", tool->Expand));
    layout.Value(kRangeLabel, kTextRange, kFillPanelRangeField, kFillPanelRangeSlider, kHelpRange,
                 cWString::Format(u"%d", tool->Range));
}

// Adds the sections from the top according to the tool's flags and the shared map state.
// GetFillPanelHeight tests the same flags to size the panel, so a row added or moved under another
// condition here needs the same change there.
void LayOutFillPanel(cAIRequester* panel, cFillTool* tool) {
    // The brush map switch, the two mapping modes and the gradient shape live in this state and
    // not in the tool. The gradient and opacity map switches belong to the tool.
    const cFillMapState& state = GetFillMapState();
    cLayout layout(panel);
    layout.Separator(kTopSeparator);
    layout.Value(kSmoothLabel, kTextFillSmooth, kFillPanelSmoothField, kFillPanelSmoothSlider, kHelpFillSmooth,
                 cWString::Format(u"%.02f", tool->Smooth));
    layout.Value(kFillOpacityLabel, kTextOpacity, kFillPanelOpacityField, kFillPanelOpacitySlider, kHelpOpacity,
                 cWString::Format(u"%.02f", tool->Opacity), kTextPercent);
    layout.Toggle(kFillAliasingLabel, kTextAliasing, kFillPanelAliasingCheck, tool->Aliasing != 0, kHelpAliasing);
    // Every variant except path gets the flood section; the auto pick row inside it is kept for
    // the flood variant alone.
    if (tool->Flood != kFillVariantPath) {
        layout.Separator(kFloodSeparator);
        AddRangeRows(layout, tool, true);
        if (tool->Flood == kFillVariantFlood) {
            layout.Toggle(kAutoPickLabel, kTextAutoPick, kFillPanelAutoPickCheck, tool->AutoPickColor != 0,
                          kHelpAutoPick);
        }
        layout.Separator(kBoundarySeparator);
        layout.Toggle(kBoundaryLabel, kTextBoundary, kFillPanelBoundaryCheck, tool->FloodBoundary != 0, 0);
        if (tool->FloodBoundary != 0) {
            layout.Value(kBoundaryExpandLabel, kTextBoundaryExpand, kFillPanelBoundaryExpandField,
                         kFillPanelBoundaryExpandSlider, kHelpBoundaryExpand,
                         cWString::Format(u"%d", tool->BoundaryExpand));
            layout.Value(kBoundaryRangeLabel, kTextBoundaryRange, kFillPanelBoundaryRangeField,
                         kFillPanelBoundaryRangeSlider, kHelpBoundaryRange,
                         cWString::Format(u"%d", tool->BoundaryRange));
            AddColorRows(layout, tool);
            AddColorAdder(layout);
        }
    } else {
        layout.Separator(kPathSeparator);
        layout.Toggle(kFillInsideLabel, kTextFillInside, kFillPanelFillInsideCheck, tool->FillInside != 0, 0);
        if (tool->FillInside != 0) {
            AddRangeRows(layout, tool, false);
            layout.Toggle(kBoundaryLabel, kTextBoundary, kFillPanelBoundaryCheck, tool->FloodBoundary != 0, 0);
            // Unlike the flood section, the path variant shows no expand and range rows for the
            // boundary, just the colours and the adder. That is why its height constant is 19 and
            // not 57.
            if (tool->FloodBoundary != 0) {
                AddColorRows(layout, tool);
                AddColorAdder(layout);
            }
        }
    }
    layout.Separator(kGradientSeparator);
    layout.Toggle(kFillGradientLabel, kTextFillGradient, kFillPanelGradientCheck, tool->usesGradient != 0,
                  kHelpFillGradient);
    if (tool->usesGradient != 0) {
        panel->AddText(kFillPanelGradientPreview, layout.At(kFillLabelX, kFillFullWidth), cWString());
        layout.Help(kFillPanelGradientPreview, kHelpGradientPreview);
        layout.Next();
        // Spreads the buttons over the full row: (184 - 5 * 25) / 4 = 14 units between them. They
        // start at 2, 41, 80, 119 and 158, and the last ends at 183, inside the right edge at 186.
        const int32_t gap = (kFillFullWidth - kGradientShapeCount * kShapeButtonSize) / (kGradientShapeCount - 1);
        for (int32_t i = 0; i < kGradientShapeCount; ++i) {
            const int32_t id = kFillPanelFirstShapeButton + i;
            panel->AddStatButton(
                id, layout.At(kFillLabelX + i * (kShapeButtonSize + gap), kShapeButtonSize, kShapeButtonSize),
                cWString());
            // Icon names count from 1 while shapes count from 0, so shape 0 uses
            // Shape-FloodFill-Gradient01.dip.
            cAIRequester::SetGadgetImage(
                panel, id, LoadIconCopy(cWString::Format(u"Shape-FloodFill-Gradient%02d.dip", i + 1)), 0);
            layout.Help(id, kHelpFirstShape + uint32_t(i));
        }
        layout.Next(kShapeButtonSize + 2);
        // Runs after the loop, since it passes over shape buttons that have not been added yet.
        SelectGradientShapeButton(panel, state.gradientShape);
    }
    layout.Separator(kBrushMapSeparator);
    layout.Toggle(kBrushMapLabel, kTextBrushMap, kFillPanelBrushMapCheck, state.brushMapOn != 0, kHelpBrushMap);
    if (state.brushMapOn != 0) {
        layout.Choice(kXModeLabel, kTextXMode, kFillPanelXMapMode, kHelpXMode);
        SetXMapModeLabel(panel, state.xMappingMode);
        layout.Choice(kYModeLabel, kTextYMode, kFillPanelYMapMode, kHelpYMode);
        SetYMapModeLabel(panel, state.yMappingMode);
    }
    layout.Separator(kOpacityMapSeparator);
    layout.Toggle(kOpacityMapLabel, kTextOpacityMap, kFillPanelOpacityMapCheck, tool->opacityMapOn != 0,
                  kHelpOpacityMap);
    if (tool->opacityMapOn != 0) {
        // Right-aligned on the row of its toggle's section: 184 + 2 - 83 = 103, so it ends at 186.
        // The row step of 85 that follows equals kOpacityMapRowsHeight.
        panel->AddText(kFillPanelOpacityMapPreview,
                       layout.At(kFillFullWidth + kFillLabelX - kPreviewSize, kPreviewSize, kPreviewSize), cWString());
        layout.Help(kFillPanelOpacityMapPreview, kHelpOpacityPreview);
        cAIRequester::SetGadgetImage(panel, kFillPanelOpacityMapPreview, MakeOpacityMapPreview(kPreviewSize), 0);
        layout.Next(kPreviewSize + 2);
    }
    layout.Separator(kResetSeparator);
    panel->AddActionButton(kFillPanelResetButton, layout.At(kFillFieldX, kFillWideWidth), Text(kTextFillReset));
    panel->SetGadgetHelp(kFillPanelResetButton, Text(kHelpFillReset), cWString(u"ResetTool"));
}

// Which gadgets exist depends on the variant and on the open sections, so the helpers below ask
// here first. A null panel counts as having no gadgets.
bool HasGadget(const cAIRequester* panel, int32_t id) {
    return panel != nullptr && cAIRequester::FindGadget(panel, id) != nullptr;
}

void ShowText(cAIRequester* panel, int32_t id, const cWString& text) {
    if (HasGadget(panel, id)) {
        cAIRequester::SetStringGadgetText(panel, id, text);
    }
}

void SetLabel(cAIRequester* panel, int32_t id, uint32_t text) {
    if (HasGadget(panel, id)) {
        panel->SetGadgetLabel(id, Text(text));
    }
}

int32_t FillFieldInteger(cAIRequester* panel, int32_t id) {
    return nWideText::ReadLong(cAIRequester::GetGadgetText(panel, id).Text());
}

double FillFieldReal(cAIRequester* panel, int32_t id) {
    const double value = nWideText::ReadDouble(cAIRequester::GetGadgetText(panel, id).Text());
    // NaN is the one value that differs from itself. It is turned into 0 here because std::clamp
    // would hand it through unchanged and it would end up in the setting.
    return value == value ? value : 0.0;
}

void Rebuild(cFillTool* tool) {
    // Replaces the panel and stores the new one in tool->panel. A caller must set its flags first
    // and must not use its old panel pointer afterwards.
    BuildFillPanel(tool, 1);
}

void Flip(uint8_t& flag) {
    // Any non-zero value counts as on and becomes 0, so the flag holds just 0 or 1 after the first
    // flip.
    flag = flag != 0 ? 0 : 1;
}

// --- the menus ---------------------------------------------------------------------------------------------------

// A menu of texts first .. first + count - 1 with the current one ticked: the chosen index, or current when cancelled.
int32_t ChooseFromTexts(cAIRequester* panel, int32_t gadget, uint32_t first, int32_t count, int32_t current) {
    cAIMenu menu;
    for (int32_t i = 0; i < count; ++i) {
        menu.AddItem(Text(first + uint32_t(i)), i, i == current ? kMenuItemMarked : 0, nullptr, nullptr);
    }
    // The clamp keeps the start position inside the menu even when the stored value is out of
    // range; in that case no item is ticked.
    const int32_t chosen = menu.Popup(std::clamp(current, 0, count - 1));
    // A result outside the list keeps the stored value, so callers can assign the result without
    // testing for a cancelled menu.
    return chosen >= 0 && chosen < count ? chosen : current;
}

cRGBABlock* Swatch(uint32_t color) {
    auto* image = new (std::nothrow) cRGBABlock(kSwatchSize, kSwatchSize);
    // Covers both a failed allocation of the object and a block without pixels; deleting null does
    // nothing. The menu item then gets a null image and still has its label.
    if (image == nullptr || !image->HasPixels()) {
        delete image;
        return nullptr;
    }
    // The low byte of the colour goes into the pixel's first component and the third byte into its
    // third; alpha is fixed at 255.
    const cRGBAPixel pixel{uint8_t(color & 0xFF), uint8_t(color >> 8 & 0xFF), uint8_t(color >> 16 & 0xFF), 255};
    for (int32_t y = 0; y < kSwatchSize; ++y) {
        std::fill_n(image->Row(y), kSwatchSize, pixel);
    }
    return image;
}

// The colours of the source image not yet in the boundary list, frequent ones first, and the menu's choice: -1 for
// none, kMenuAllFrequent, or the chosen colour.
struct cColorChoice {
    // Stays -1 when the menu is cancelled or returns an id that matches no offered item.
    int32_t id = -1;
    // Set for a single chosen colour; it remains 0 when all frequent colours were chosen.
    uint32_t color = 0;
    // Returned along with the choice because AddColorsFromMenu appends this whole list when all
    // frequent colours are chosen.
    std::vector<uint32_t> frequent;
};

cColorChoice ChooseSourceColor(cAIRequester* panel, cFillTool* tool, int32_t gadget, bool offerAll) {
    cColorChoice choice;
    std::vector<uint32_t> others;
    for (const cFillColorCount& census : CollectSourceColors(tool)) {
        bool listed = false;
        for (int32_t i = 0; i < tool->boundaryColors.count && !listed; ++i) {
            // Compares the full 32-bit values, so two colours that differ just in the top byte
            // count as different.
            listed = tool->boundaryColors.items[i].color == census.color;
        }
        if (!listed) {
            (census.active != 0 ? choice.frequent : others).push_back(census.color);
        }
    }
    cAIMenu menu;
    // Owns the images for as long as the menu is shown, since the items receive plain pointers.
    // Growth of the vector moves the owners but not the images, so pointers already handed out
    // stay valid.
    std::vector<std::unique_ptr<cRGBABlock>> swatches;
    auto add = [&](const cWString& label, int32_t id, uint32_t color) {
        swatches.emplace_back(Swatch(color));
        menu.AddItem(label, id, 0, nullptr, swatches.back().get());
    };
    if (offerAll) {
        menu.AddItem(Text(kTextAllFrequent), kMenuAllFrequent, 0, nullptr, nullptr);
    }
    for (size_t i = 0; i < choice.frequent.size(); ++i) {
        add(ColorLabel(choice.frequent[i]), kMenuFirstFrequent + int32_t(i), choice.frequent[i]);
    }
    for (size_t i = 0; i < others.size(); ++i) {
        add(Text(kTextOtherColors) + cWString(u"/") + ColorLabel(others[i]), kMenuFirstOther + int32_t(i), others[i]);
    }
    const int32_t chosen = menu.Popup(0);
    // This id can be chosen only if it was offered; ReplaceColorFromMenu passes false because one
    // row can hold one colour.
    if (chosen == kMenuAllFrequent && offerAll) {
        choice.id = chosen;
    } else if (chosen >= kMenuFirstOther && size_t(chosen - kMenuFirstOther) < others.size()) {
        choice.id = chosen;
        choice.color = others[size_t(chosen - kMenuFirstOther)];
    } else if (chosen >= kMenuFirstFrequent && size_t(chosen - kMenuFirstFrequent) < choice.frequent.size()) {
        choice.id = chosen;
        choice.color = choice.frequent[size_t(chosen - kMenuFirstFrequent)];
    }
    return choice;
}

void AppendActiveColor(cFillTool* tool, uint32_t color) {
    // A new colour starts active.
    const cBoundaryColor item{color, 1};
    AppendBoundaryColors(&tool->boundaryColors, &item, 1);
}

void AddColorsFromMenu(cAIRequester* panel, cFillTool* tool) {
    const cColorChoice choice = ChooseSourceColor(panel, tool, kFillPanelAddColors, true);
    if (choice.id < 0) {
        return;
    }
    if (choice.id == kMenuAllFrequent) {
        // The list leaves out colours that are already boundary colours, so choosing all frequent
        // ones does not add those again.
        for (const uint32_t color : choice.frequent) {
            AppendActiveColor(tool, color);
        }
    } else {
        AppendActiveColor(tool, choice.color);
    }
    // The number of rows has changed, so the panel needs a new height. The panel pointer passed in
    // is out of date after this call.
    Rebuild(tool);
}

void ReplaceColorFromMenu(cAIRequester* panel, cFillTool* tool, int32_t row) {
    const cColorChoice choice = ChooseSourceColor(panel, tool, kFillPanelFirstSwatch + row, false);
    // The row is checked again after the menu closes, because the list is indexed with it just
    // below.
    if (choice.id < 0 || row >= tool->boundaryColors.count) {
        return;
    }
    // Replaces the colour in place and keeps the row's active flag. The row count is unchanged, so
    // updating the swatch and its label is enough and no rebuild is needed.
    cBoundaryColor& item = tool->boundaryColors.items[row];
    item.color = choice.color;
    panel->SetGadgetColor(kFillPanelFirstSwatch + row, SwatchColor(item.color), 0);
    panel->SetGadgetLabel(kFillPanelFirstSwatch + row, ColorLabel(item.color));
}

void RemoveColor(cFillTool* tool, int32_t row) {
    cBoundaryColorList& list = tool->boundaryColors;
    if (row < 0 || row >= list.count) {
        return;
    }
    // Closes the gap by moving the later entries one place down. With 4 colours and row 1, items 2
    // and 3 move to 1 and 2 and the count becomes 3. Copying forwards is correct because the
    // destination starts before the source.
    std::copy(list.items + row + 1, list.items + list.count, list.items + row);
    --list.count;
    // The rows below the removed one get new ids, so the gadgets are created afresh instead of
    // deleting a single row.
    Rebuild(tool);
}

// --- events ----------------------------------------------------------------------------------------------------

int32_t BoundaryRow(int32_t gadget, int32_t first, const cFillTool* tool) {
    const int32_t row = gadget - first;
    // Returns -1 for an id outside the rows of the given base, which lets callers try one base
    // after another. At most the first 1000 rows are matched.
    return row >= 0 && row < std::min(tool->boundaryColors.count, 1000) ? row : -1;
}

void FieldTyped(void* data) {
    auto* edit = static_cast<cStringChangeRecord*>(data);
    if (edit == nullptr) {
        return;
    }
    // Filters the characters while the user types and leaves the settings alone. The limits are
    // applied in Released, so a number may be out of range in the meantime.
    switch (edit->gadget) {
    case kFillPanelSmoothField:
    case kFillPanelOpacityField:
        KeepUnsignedReal(edit->text);
        break;
    case kFillPanelGapField:
    case kFillPanelRangeField:
    case kFillPanelBoundaryRangeField:
        KeepDigits(edit->text);
        break;
    case kFillPanelExpandField:
    // The expand settings may be negative, so these two fields keep a sign.
    case kFillPanelBoundaryExpandField:
        KeepSignedInteger(edit->text);
        break;
    default:
        break;
    }
}

void Pressed(cAIRequester* panel, cFillTool* tool, const cAIPointerEvent& pointer) {
    cFillMapState& state = GetFillMapState();
    const int32_t gadget = pointer.gadget;
    if (gadget == kFillPanelGradientPreview) {
        // The left button acts on the press and the right button on the release, in Released.
        // Either hook may be unset.
        if (tool->usesGradient != 0 && (pointer.buttons & kPointerLeftButton) != 0 &&
            GetFillToolHooks().chooseStoredGradient != nullptr) {
            GetFillToolHooks().chooseStoredGradient();
        }
    } else if (gadget == kFillPanelXMapMode) {
        state.xMappingMode = ChooseMapModeMenu(panel, state.xMappingMode);
        SetXMapModeLabel(panel, state.xMappingMode);
    } else if (gadget == kFillPanelYMapMode) {
        state.yMappingMode = ChooseMapModeMenu(panel, state.yMappingMode);
        SetYMapModeLabel(panel, state.yMappingMode);
    } else if (gadget == kFillPanelFloodMode) {
        tool->FloodMode = ChooseFromTexts(panel, gadget, kTextFirstFloodMode, kFloodModeCount, tool->FloodMode);
        SetFloodModeLabel(panel, kFillPanelFloodMode, tool->FloodMode);
    } else if (gadget == kFillPanelSource) {
        tool->FloodSrc = ChooseFromTexts(panel, gadget, kTextFirstSource, kSourceCount, tool->FloodSrc);
        SetFloodSourceLabel(panel, tool->FloodSrc);
    } else if (gadget == kFillPanelAddColors) {
        // May replace the panel, as removing a colour does, so nothing after this chain may use
        // the panel pointer.
        AddColorsFromMenu(panel, tool);
    } else if (const int32_t swatch = BoundaryRow(gadget, kFillPanelFirstSwatch, tool); swatch >= 0) {
        ReplaceColorFromMenu(panel, tool, swatch);
    } else if (const int32_t removed = BoundaryRow(gadget, kFillPanelFirstDelete, tool); removed >= 0) {
        RemoveColor(tool, removed);
    }
}

// Applies toggles, buttons and finished entries. Cases that rebuild the panel as their last step
// return at once, because BuildFillPanel has already refreshed the mode lists; the others break
// and refresh them at the end.
void Released(cAIRequester* panel, cFillTool* tool, const cAIPointerEvent& pointer) {
    cFillMapState& state = GetFillMapState();
    const int32_t gadget = pointer.gadget;
    switch (gadget) {
    case kFillPanelGradientCheck:
        ToolContextChanged(kContextGradient);
        tool->usesGradient = tool->usesGradient != 0 ? 0 : 1;
        cAIRequester::SelectGadget(panel, gadget, tool->usesGradient != 0);
        // Gradient and brush map exclude each other: switching one on here switches the other off,
        // though both may be off. The brush map check and the shape buttons keep the same rule.
        if (tool->usesGradient != 0) {
            state.brushMapOn = 0;
        }
        Rebuild(tool);
        // This second call comes after the rebuild, so whatever it reaches finds the new flag and
        // the new panel.
        ToolContextChanged(kContextGradient);
        return;
    case kFillPanelGradientPreview:
        if (tool->usesGradient != 0 && (pointer.buttons & kPointerRightButton) != 0 &&
            GetFillToolHooks().runAction != nullptr) {
            GetFillToolHooks().runAction("OpenGradient");
        }
        break;
    case kFillPanelBrushMapCheck:
        Flip(state.brushMapOn);
        if (state.brushMapOn != 0) {
            tool->usesGradient = 0;
        }
        Rebuild(tool);
        ToolContextChanged(kContextGradient);
        return;
    case kFillPanelOpacityMapCheck:
        Flip(tool->opacityMapOn);
        Rebuild(tool);
        return;
    case kFillPanelOpacityMapPreview:
        // The preview is laid out when the map is on, so setting the flag and the check needs no
        // rebuild before the editor opens.
        tool->opacityMapOn = 1;
        cAIRequester::SelectGadget(panel, kFillPanelOpacityMapCheck, true);
        OpenOpacityEditor();
        break;
    case kFillPanelAliasingCheck:
        ToolContextChanged(kContextGradient);
        Flip(tool->Aliasing);
        cAIRequester::SelectGadget(panel, gadget, tool->Aliasing != 0);
        break;
    case kFillPanelIncludeLinesCheck:
        ToolContextChanged(kContextGradient);
        Flip(tool->IncludeLines);
        cAIRequester::SelectGadget(panel, gadget, tool->IncludeLines != 0);
        break;
    case kFillPanelAutoPickCheck:
        Flip(tool->AutoPickColor);
        cAIRequester::SelectGadget(panel, gadget, tool->AutoPickColor != 0);
        break;
    case kFillPanelContiguousCheck:
        Flip(tool->Contiguous);
        cAIRequester::SelectGadget(panel, gadget, tool->Contiguous != 0);
        break;
    case kFillPanelSmoothField:
        // The limited value is written back to the entry, so a typed 300 shows as 250.00.
        tool->Smooth = std::clamp(FillFieldReal(panel, gadget), 0.0, 250.0);
        ShowText(panel, gadget, cWString::Format(u"%.02f", tool->Smooth));
        break;
    case kFillPanelOpacityField:
        // The lower limit is 1 and not 0, so a typed 0 becomes 1.00.
        tool->Opacity = std::clamp(FillFieldReal(panel, gadget), 1.0, 100.0);
        ShowText(panel, gadget, cWString::Format(u"%.2f", tool->Opacity));
        // Has to follow the assignment, since the function receives just the tool and reads its
        // settings from there. FillStepped keeps the same order.
        RebuildOpacityTable(tool);
        break;
    case kFillPanelGapField:
        tool->Gap = std::clamp(FillFieldInteger(panel, gadget), 0, 25);
        ShowText(panel, gadget, cWString::Format(u"%d", tool->Gap));
        break;
    case kFillPanelExpandField:
        // The limits for this setting are left to SetFillExpand, so the entry shows tool->Expand
        // afterwards and not the typed number.
        SetFillExpand(tool, FillFieldInteger(panel, gadget));
        ShowText(panel, gadget, cWString::Format(u"%d", tool->Expand));
        break;
    case kFillPanelRangeField:
        tool->Range = std::clamp(FillFieldInteger(panel, gadget), 0, 255);
        ShowText(panel, gadget, cWString::Format(u"%d", tool->Range));
        break;
    case kFillPanelResetButton:
        if (tool->ResetDefaults != nullptr) {
            tool->ResetDefaults(tool);
        }
        // The reset rebuilt the panel; the lists follow below.
        break;
    case kFillPanelFillInsideCheck:
        ToolContextChanged(kContextGradient);
        Flip(tool->FillInside);
        Rebuild(tool);
        return;
    case kFillPanelBoundaryCheck:
        ToolContextChanged(kContextGradient);
        Flip(tool->FloodBoundary);
        Rebuild(tool);
        return;
    case kFillPanelBoundaryRangeField:
        tool->BoundaryRange = std::clamp(FillFieldInteger(panel, gadget), 0, 255);
        ShowText(panel, gadget, cWString::Format(u"%d", tool->BoundaryRange));
        break;
    case kFillPanelBoundaryExpandField:
        // The lower limit follows Expand so that the two do not add up to less than 0 while Expand
        // is -50 or more: with Expand 10, a typed -30 becomes -10. The inner min keeps the lower
        // limit at or below 50, as std::clamp requires; Expand -60 would otherwise give 60.
        tool->BoundaryExpand = std::clamp(FillFieldInteger(panel, gadget), std::min(-tool->Expand, 50), 50);
        ShowText(panel, gadget, cWString::Format(u"%d", tool->BoundaryExpand));
        break;
    default:
        if (gadget >= kFillPanelFirstShapeButton && gadget < kFillPanelFirstShapeButton + kGradientShapeCount) {
            if (tool->usesGradient == 0) {
                tool->usesGradient = 1;
                state.brushMapOn = 0;
                Rebuild(tool);
                ToolContextChanged(kContextGradient);
                // Rebuild has replaced the panel, so the pointer is read again before the button
                // is selected. It is null if the new panel could not be opened, which
                // SelectGradientShapeButton accepts.
                panel = tool->panel;
            }
            state.gradientShape = gadget - kFillPanelFirstShapeButton;
            SelectGradientShapeButton(panel, state.gradientShape);
        } else if (const int32_t row = BoundaryRow(gadget, kFillPanelFirstActive, tool); row >= 0) {
            cBoundaryColor& item = tool->boundaryColors.items[row];
            item.active = item.active != 0 ? 0 : 1;
            cAIRequester::SelectGadget(panel, gadget, item.active != 0);
        }
        break;
    }
    RefreshFillModeLists(tool);
}

void FillStepped(cAIRequester* panel, cFillTool* tool, int32_t gadget, int32_t steps) {
    switch (gadget) {
    case kFillPanelSmoothSlider:
        tool->Smooth = std::clamp(tool->Smooth + steps, 0.0, 250.0);
        ShowText(panel, kFillPanelSmoothField, cWString::Format(u"%.02f", tool->Smooth));
        break;
    case kFillPanelOpacitySlider:
        tool->Opacity = std::clamp(tool->Opacity + steps, 1.0, 100.0);
        ShowText(panel, kFillPanelOpacityField, cWString::Format(u"%.2f", tool->Opacity));
        RebuildOpacityTable(tool);
        break;
    case kFillPanelGapSlider:
        tool->Gap = std::clamp(tool->Gap + steps, 0, 25);
        ShowText(panel, kFillPanelGapField, cWString::Format(u"%d", tool->Gap));
        break;
    case kFillPanelExpandSlider:
        SetFillExpand(tool, tool->Expand + steps);
        ShowText(panel, kFillPanelExpandField, cWString::Format(u"%d", tool->Expand));
        break;
    case kFillPanelRangeSlider:
        tool->Range = std::clamp(tool->Range + steps, 0, 255);
        ShowText(panel, kFillPanelRangeField, cWString::Format(u"%d", tool->Range));
        break;
    case kFillPanelBoundaryRangeSlider:
        tool->BoundaryRange = std::clamp(tool->BoundaryRange + steps, 0, 255);
        ShowText(panel, kFillPanelBoundaryRangeField, cWString::Format(u"%d", tool->BoundaryRange));
        break;
    case kFillPanelBoundaryExpandSlider:
        // Uses the same limit tied to Expand as the entry in Released; the two must stay alike.
        tool->BoundaryExpand = std::clamp(tool->BoundaryExpand + steps, std::min(-tool->Expand, 50), 50);
        ShowText(panel, kFillPanelBoundaryExpandField, cWString::Format(u"%d", tool->BoundaryExpand));
        break;
    default:
        break;
    }
}

} // namespace

// Mirrors the conditions of LayOutFillPanel. For example, a flood variant with three boundary
// colours and with gradient and both maps off needs 274 - 38 - 85 + 160 + 57 + 3 * 19 = 425 units.
int32_t GetFillPanelHeight(const cFillTool* tool) {
    const cFillMapState& state = GetFillMapState();
    int32_t height = kBaseHeight;
    if (state.brushMapOn == 0) {
        height -= kBrushMapRowsHeight;
    }
    if (tool->opacityMapOn == 0) {
        height -= kOpacityMapRowsHeight;
    }
    if (tool->usesGradient != 0) {
        height += kGradientRowsHeight;
    }
    // A negative count adds no height, just as the loop in AddColorRows adds no rows for it.
    const int32_t colors = std::max(tool->boundaryColors.count, 0);
    if (tool->Flood != kFillVariantPath) {
        height += kFloodRowsHeight;
        if (tool->FloodBoundary != 0) {
            height += kFloodBoundaryHeight + kColorRowHeight * colors;
        }
    } else {
        height += kPathRowsHeight;
        // The boundary flag counts here just while fill inside is on, because its rows are nested
        // in that section.
        if (tool->FillInside != 0) {
            height += kFillInsideHeight;
            if (tool->FloodBoundary != 0) {
                height += kPathBoundaryHeight + kColorRowHeight * colors;
            }
        }
    }
    return height;
}

bool IsFillPanelOpen(const cFillTool* tool) {
    // An open panel is not enough: its user data must still point to this tool, so a panel that
    // was detached or serves another tool is not taken for its own.
    return tool != nullptr && nPanelRows::PanelOpen(tool->panel) && cAIRequester::GetUserData(tool->panel) == tool;
}

void CloseFillPanel(cFillTool* tool) {
    if (tool == nullptr) {
        return;
    }
    // Compared before the panel is let go, while tool->panel still identifies it.
    if (gOpenPanel == tool->panel) {
        gOpenPanel = nullptr;
    }
    nPanelRows::LetGoOfPanel(tool->panel);
}

void ShowFillPanelBoundaryExpand(cFillTool* tool) {
    if (IsFillPanelOpen(tool)) {
        // Lets code outside the panel show a changed BoundaryExpand, whose lower limit depends on
        // Expand. Nothing happens when the panel is closed or the boundary section is not shown.
        ShowText(tool->panel, kFillPanelBoundaryExpandField, cWString::Format(u"%d", tool->BoundaryExpand));
    }
}

void OpenFillPanel(cPaintContext* ctx) {
    if (ctx != nullptr && ctx->tool != nullptr) {
        BuildFillPanel(static_cast<cFillTool*>(ctx->tool), 0);
    }
}

// With rebuild 0 an open panel is just raised; with any other value it is replaced by a new one of
// the right height. With no panel open, both open one.
void BuildFillPanel(cFillTool* tool, int32_t rebuild) {
    if (tool == nullptr) {
        return;
    }
    const bool open = IsFillPanelOpen(tool);
    if (open && rebuild == 0) {
        cAIRequester::Raise(tool->panel, false);
        return;
    }
    if (open) {
        // The old gadgets go with the old area; its closing must not reach the tool.
        cAIRequester::SetUserData(tool->panel, nullptr);
        if (gOpenPanel == tool->panel) {
            gOpenPanel = nullptr;
        }
    }
    // Cleared before opening, so the tool has no panel pointer left if OpenPanelArea fails.
    tool->panel = nullptr;
    cAIRequester* panel = OpenPanelArea(tool);
    if (panel == nullptr) {
        return;
    }
    // Stored before the layout, because RefreshFillModeLists receives the tool alone and has to
    // find the panel through it.
    tool->panel = panel;
    gOpenPanel = panel;
    if (tool->opacityMap != nullptr) {
        // MakeOpacityMapPreview takes a size and no map, so the tool's map must be the current one
        // before the layout draws the preview.
        tool->opacityMap->MakeCurrent();
    }
    // Brackets the adding of all gadgets and the list refresh. A return added in between would
    // leave the update open.
    cAIRequester::BeginUpdate(panel);
    LayOutFillPanel(panel, tool);
    RefreshFillModeLists(tool);
    cAIRequester::EndUpdate(panel);
}

int64_t FillPanelEvent(cAIRequester* panel, uint32_t code, void* data) {
    cFillTool* tool = PanelFillTool(panel);
    // A panel detached by a rebuild arrives here without a tool. Its delete event therefore
    // neither clears the new tool->panel nor closes the opacity editor.
    if (tool == nullptr) {
        return 1;
    }
    // The cast is made for all codes, but the pointer is read just for presses, releases and
    // steps. For edited fields the same data is a cStringChangeRecord, which FieldTyped casts
    // itself.
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    switch (code) {
    case kEventRefresh:
        gOpenPanel = panel;
        break;
    case kEventDeleted:
        nPanelRows::ForgetPanel(panel, tool->panel);
        // Cleared before the opacity editor is closed, so a preview refresh during the closing
        // finds no panel.
        if (gOpenPanel == panel) {
            gOpenPanel = nullptr;
        }
        CloseOpacityEditor();
        break;
    case kEventFieldEdited:
        FieldTyped(data);
        break;
    case kEventPressed:
        if (pointer != nullptr) {
            Pressed(panel, tool, *pointer);
        }
        break;
    case kEventReleased:
        if (pointer != nullptr) {
            Released(panel, tool, *pointer);
        }
        break;
    case kEventValueStep:
        if (pointer != nullptr) {
            FillStepped(panel, tool, pointer->gadget, pointer->value);
        }
        break;
    default:
        break;
    }
    return 1;
}

void UpdateGradientPreview(cPaintContext* ctx) {
    if (ctx == nullptr || ctx->tool == nullptr) {
        return;
    }
    auto* tool = static_cast<cFillTool*>(ctx->tool);
    // gradientValues is preferred when present. Either array must hold 256 entries, since the loop
    // below scales the width to indices up to 255.
    const uint32_t* ramp = ctx->gradientValues != nullptr ? ctx->gradientValues : ctx->gradientColours;
    if (tool->usesGradient == 0 || ramp == nullptr || !IsFillPanelOpen(tool) ||
        !HasGadget(tool->panel, kFillPanelGradientPreview)) {
        return;
    }
    int32_t width = 0;
    int32_t height = 0;
    cAIRequester::GetGadgetSize(tool->panel, kFillPanelGradientPreview, &width, &height);
    if (width <= 0 || height <= 0) {
        return;
    }
    auto* image = new (std::nothrow) cRGBABlock(width, height);
    if (image == nullptr || !image->HasPixels()) {
        delete image;
        return;
    }
    cRGBAPixel* first = image->Row(0);
    for (int32_t x = 0; x < width; ++x) {
        // Maps the width onto the ramp: at width 184, x 92 reads entry 128 and x 183 reads entry
        // 254. The 64-bit product rules out overflow, and x below width keeps the index below 256.
        const uint32_t c = ramp[int64_t(x) * 256 / width];
        first[x] = cRGBAPixel{uint8_t(c & 0xFF), uint8_t(c >> 8 & 0xFF), uint8_t(c >> 16 & 0xFF), uint8_t(c >> 24)};
    }
    // The ramp varies from left to right alone, so row 0 is worked out once and copied to the
    // rest.
    for (int32_t y = 1; y < height; ++y) {
        std::copy_n(first, width, image->Row(y));
    }
    // Puts a black and white checkerboard behind the ramp, so that transparent parts of the
    // gradient can be seen.
    image->CompositeOnCheckerboard(0xFF000000u, 0xFFFFFFFFu, 4);
    // The image is handed to the gadget and not deleted here; the failure path above is the one
    // place that deletes it.
    cAIRequester::SetGadgetImage(tool->panel, kFillPanelGradientPreview, image, 0);
}

void RefreshFillOpacityPreview() {
    // The stored pointer is tested for an open panel before its gadgets are looked up. The preview
    // gadget is missing while the opacity map section is closed.
    if (gOpenPanel == nullptr || !nPanelRows::PanelOpen(gOpenPanel) ||
        !HasGadget(gOpenPanel, kFillPanelOpacityMapPreview)) {
        return;
    }
    cAIRequester::SetGadgetImage(gOpenPanel, kFillPanelOpacityMapPreview, MakeOpacityMapPreview(kPreviewSize), 0);
}

int32_t ChooseMapModeMenu(cAIRequester* panel, int32_t mode) {
    (void)panel;
    // Menu order stretch, tile, wrap: modes 0, 1, 2.
    cAIMenu menu;
    const uint32_t texts[] = {kTextStretch, kTextTile, kTextWrap};
    for (int32_t i = 0; i < 3; ++i) {
        menu.AddItem(Text(texts[i]), i, i == mode ? kMenuItemMarked : 0, nullptr, nullptr);
    }
    const int32_t chosen = menu.Popup(std::clamp(mode, 0, 2));
    // A result outside the three modes, such as from a cancelled menu, keeps the mode that was
    // passed in.
    return chosen >= 0 && chosen < 3 ? chosen : mode;
}

void SetXMapModeLabel(cAIRequester* panel, int32_t mode) {
    // The order must match the menu in ChooseMapModeMenu and the table in SetYMapModeLabel,
    // because the mode is the index into all three.
    const uint32_t texts[] = {kTextStretch, kTextTile, kTextWrap};
    if (mode >= 0 && mode < 3) {
        SetLabel(panel, kFillPanelXMapMode, texts[mode]);
    }
}

void SetYMapModeLabel(cAIRequester* panel, int32_t mode) {
    const uint32_t texts[] = {kTextStretch, kTextTile, kTextWrap};
    if (mode >= 0 && mode < 3) {
        SetLabel(panel, kFillPanelYMapMode, texts[mode]);
    }
}

void SetFloodModeLabel(cAIRequester* panel, int32_t gadget, int32_t mode) {
    // A mode outside 0 to 4 leaves the label as it is, so no text id beyond the five mode texts is
    // used; 22935 already belongs to the sources.
    if (mode >= 0 && mode < kFloodModeCount) {
        SetLabel(panel, gadget, kTextFirstFloodMode + uint32_t(mode));
    }
}

void SetFloodSourceLabel(cAIRequester* panel, int32_t source) {
    // Accepts 0 to 3 and leaves the label unchanged for other values.
    if (source >= 0 && source < kSourceCount) {
        SetLabel(panel, kFillPanelSource, kTextFirstSource + uint32_t(source));
    }
}

void SelectGradientShapeButton(cAIRequester* panel, int32_t shape) {
    if (panel == nullptr) {
        return;
    }
    // Clears all the shape buttons first, so at most one is selected afterwards. A shape out of
    // range leaves none selected.
    for (int32_t i = 0; i < kGradientShapeCount; ++i) {
        if (HasGadget(panel, kFillPanelFirstShapeButton + i)) {
            cAIRequester::SelectGadget(panel, kFillPanelFirstShapeButton + i, false);
        }
    }
    if (shape >= 0 && shape < kGradientShapeCount && HasGadget(panel, kFillPanelFirstShapeButton + shape)) {
        cAIRequester::SelectGadget(panel, kFillPanelFirstShapeButton + shape, true);
    }
}
