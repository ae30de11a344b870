// The crop tool's panel in the tools panel: the rectangle's numbers, edited by typing or by dragging, the ratio
// lock, the reset to the whole clip and the crop into a new project. Every change moves the crop shape's overlay.
#include <algorithm>
#include <cmath>

#include "document/multi_project.h"
#include "document/neighbours.h"
#include "gui/requester.h"
#include "gui/string_gadget.h"
#include "gui/text_filter.h"
#include "tools/brushes/internal/panel_rows.h"
#include "tools/crop/crop_tool.h"
#include "tools/framework/tool_registry.h"
#include "tools/shapes/crop_shape.h"

using namespace nPanelRows;

namespace {

constexpr uint32_t kTextX = 24610;
constexpr uint32_t kTextY = 24611;
constexpr uint32_t kTextWidth = 24612;
constexpr uint32_t kTextHeight = 24613;
constexpr uint32_t kTextConstrain = 24614;
constexpr uint32_t kTextCropButton = 24620;
constexpr uint32_t kTextCropReset = 23258;
constexpr uint32_t kHelpX = 24650;
constexpr uint32_t kHelpY = 24651;
constexpr uint32_t kHelpWidth = 24652;
constexpr uint32_t kHelpHeight = 24653;
constexpr uint32_t kHelpConstrain = 24654;
constexpr uint32_t kHelpCrop = 24655;
constexpr uint32_t kHelpCropReset = 24656;

// Seven rows and a separator fill the panel's 135 units: rows 18 apart, the separator 6.
constexpr int32_t kCropPanelSize = 135;
// The rows start at 4, 22, 40, 58, 76 and 94, the separator at 112 and the crop button at 118. A
// row added or removed means changing kCropPanelSize too.
constexpr int32_t kCropTop = 4;
constexpr int32_t kCropRowStep = 18;
constexpr int32_t kSeparatorStep = 6;
// From the left edge of the labels to the right edge of the drag gadgets.
constexpr int32_t kFullWidth = kSliderX + kSliderWidth - kLabelX;
// The main-panel entry chosen after a crop: the freehand line.
constexpr int32_t kFreehandEntry = 2;

// Null once CropFree has cleared the panel's user data, or when the stored tool is not a crop
// tool.
cCropTool* PanelCropTool(cAIRequester* panel) {
    return AsCropTool(static_cast<cTool*>(cAIRequester::GetUserData(panel)));
}

bool IsOpen(const cCropTool* tool) {
    return tool != nullptr && PanelOpen(tool->panel);
}

// A whole number of pixels of a rectangle bound, held inside what an int takes.
int32_t Whole(double value) {
    // The cast drops the fraction toward zero, so 12.9 becomes 12 and -3.5 becomes -3; Floor
    // rounds down before coming here.
    return int32_t(std::clamp(value, -2147483648.0, 2147483647.0));
}

int32_t Floor(double value) {
    return Whole(std::floor(value));
}

// A layout cursor: At gives a rectangle on the current row without moving, so a label, a field and
// a drag gadget can share it until Next steps down.
struct cRows {
    int32_t y = kCropTop;
    cIntRect At(int32_t x, int32_t width) const { return cIntRect{false, x, y, width, kRowHeight}; }
    void Next() { y += kCropRowStep; }
};

// One labelled number with its drag gadget, ending on the next row. The field starts empty;
// ShowCropRect fills it after the layout.
void AddField(cAIRequester* panel, cRows& rows, int32_t label, uint32_t labelText, int32_t field, int32_t drag,
              uint32_t help) {
    panel->AddTextAligned(label, rows.At(kLabelX, kLabelWidth + kButtonWidth), Text(labelText), 0);
    panel->AddStringGadget(field, rows.At(kFieldX, kFieldWidth), cWString());
    panel->SetGadgetHelp(field, Text(help), cWString());
    panel->AddGadgetKind14(drag, rows.At(kSliderX, kSliderWidth), cWString());
    rows.Next();
}

// Gadgets are placed top to bottom with one cursor, so the order of the calls is the order on
// screen.
void LayOutCropPanel(cAIRequester* panel, const cCropTool* tool) {
    cRows rows;
    AddField(panel, rows, kCropPanelXLabel, kTextX, kCropPanelX, kCropPanelXDrag, kHelpX);
    AddField(panel, rows, kCropPanelYLabel, kTextY, kCropPanelY, kCropPanelYDrag, kHelpY);
    panel->AddTextAligned(kCropPanelConstrainLabel, rows.At(kLabelX, kLabelWidth + kButtonWidth), Text(kTextConstrain),
                          0);
    panel->AddToggleGadget(kCropPanelConstrain, rows.At(kFieldX, kButtonWidth), cWString(), tool->rect.constrain != 0);
    panel->SetGadgetHelp(kCropPanelConstrain, Text(kHelpConstrain), cWString());
    rows.Next();
    AddField(panel, rows, kCropPanelWidthLabel, kTextWidth, kCropPanelWidth, kCropPanelWidthDrag, kHelpWidth);
    AddField(panel, rows, kCropPanelHeightLabel, kTextHeight, kCropPanelHeight, kCropPanelHeightDrag, kHelpHeight);
    panel->AddButton(kCropPanelReset, rows.At(kFieldX, kWideWidth), Text(kTextCropReset), 0);
    panel->SetGadgetHelp(kCropPanelReset, Text(kHelpCropReset), cWString());
    rows.Next();
    panel->AddSeparator(kCropPanelSeparator, 0, rows.At(kLabelX, kFullWidth), cWString());
    rows.y += kSeparatorStep;
    panel->AddButton(kCropPanelCrop, rows.At(kLabelX, kFullWidth), Text(kTextCropButton), 0);
    panel->SetGadgetHelp(kCropPanelCrop, Text(kHelpCrop), cWString());
}

// The crop of the tool's rectangle; the freehand line is chosen again whether or not the copy could be made.
void Crop(const cCropTool* tool) {
    CropCurrentDocument(tool->rect);
    nToolKindHooks::Hooks().SelectMainPanelEntry(kFreehandEntry);
}

// A value entered; true when the fields are to be rewritten.
bool Entered(cAIRequester* panel, cCropTool* tool, const cAIPointerEvent& pointer) {
    cCropRect& r = tool->rect;
    const int32_t gadget = pointer.gadget;
    switch (gadget) {
    case kCropPanelX: {
        const double v = FieldInteger(panel, gadget);
        // The right edge moves before left is overwritten, since the shift is measured from the
        // old left. With left 10 and right 109, entering 30 gives 30 and 129, still 100 wide.
        r.right += v - r.left;
        r.left = v;
        return true;
    }
    case kCropPanelY: {
        const double v = FieldInteger(panel, gadget);
        r.bottom += v - r.top;
        r.top = v;
        return true;
    }
    case kCropPanelConstrain:
        r.constrain = r.constrain != 0 ? 0 : 1;
        cAIRequester::SelectGadget(panel, gadget, r.constrain != 0);
        // Locking takes the ratio from the rectangle as it stands: 200 by 100 pixels gives 2.
        // Unlocking leaves the stored ratio alone.
        if (r.constrain != 0) {
            r.ratio = (r.right - r.left + 1) / (r.bottom - r.top + 1);
        }
        return false;
    case kCropPanelWidth: {
        // The field shows a whole number while the bound may be fractional. Reading it back
        // without a new entry would turn a width of 56.25 into 56 and change the locked height
        // with it.
        if (pointer.value == kCropEntryWithoutValue) {
            return false;
        }
        // At least one pixel, so the right edge cannot fall below the left.
        const double w = std::max(1, FieldInteger(panel, gadget));
        r.right = r.left + w - 1;
        if (r.constrain != 0) {
            // The top stays put and the bottom follows: width 300 at ratio 2 with top 20 gives
            // bottom 169. The result may be fractional, as width 100 at 16:9 makes a height of
            // 56.25.
            r.bottom = w / r.ratio + r.top - 1;
        }
        return true;
    }
    case kCropPanelHeight: {
        if (pointer.value == kCropEntryWithoutValue) {
            return false;
        }
        const double h = std::max(1, FieldInteger(panel, gadget));
        r.bottom = r.top + h - 1;
        if (r.constrain != 0) {
            // The inverse of the width case: height 50 at ratio 2 with left 10 gives right 109.
            r.right = h * r.ratio + r.left - 1;
        }
        return true;
    }
    case kCropPanelReset:
        // Without a clip of positive size the rectangle stays as it is, which also keeps the ratio
        // from dividing by zero. A 1920 by 1080 clip gives right 1919 and bottom 1079; the lock is
        // not changed.
        if (const cMultiProject* clip = GetCurrentProject(); clip != nullptr && clip->mWidth > 0 &&
                                                             clip->mHeight > 0) {
            r.left = 0;
            r.top = 0;
            r.right = clip->mWidth - 1;
            r.bottom = clip->mHeight - 1;
            r.ratio = double(clip->mWidth) / clip->mHeight;
        }
        return true;
    default:
        return false;
    }
}

// Applies a signed number of drag steps, one pixel per step. The X and Y gadgets shift both
// opposite edges and so keep the size; the other two move the right or bottom edge.
void CropStepped(cCropTool* tool, int32_t gadget, int32_t steps) {
    cCropRect& r = tool->rect;
    switch (gadget) {
    case kCropPanelXDrag:
        r.left += steps;
        r.right += steps;
        break;
    case kCropPanelYDrag:
        r.top += steps;
        r.bottom += steps;
        break;
    case kCropPanelWidthDrag:
        // Stops at one pixel: with left 100 and right 109, minus 20 steps leaves right at 100.
        r.right = std::max(r.left, r.right + steps);
        if (r.constrain != 0) {
            // Worked out from the width after the limit above, not from the steps, so the ratio
            // holds at the stop too. Left 0, right 119 and ratio 2 give a height of 60.
            r.bottom = (r.right - r.left + 1) / r.ratio + r.top - 1;
        }
        break;
    case kCropPanelHeightDrag:
        r.bottom = std::max(r.top, r.bottom + steps);
        if (r.constrain != 0) {
            r.right = (r.bottom - r.top + 1) * r.ratio + r.left - 1;
        }
        break;
    default:
        break;
    }
}

} // namespace

void BuildCropPanel(cCropTool* tool) {
    // Null is accepted, since the caller may pass the result of AsCropTool directly.
    if (tool == nullptr || RaiseOpenPanel(tool->panel)) {
        return;
    }
    cAIRequester* panel = OpenToolPanel(tool, kCropPanelSize, CropPanelEvent);
    if (panel == nullptr) {
        return;
    }
    // Must be stored before ShowCropRect, which does nothing unless the tool's panel is open.
    tool->panel = panel;
    LayOutCropPanel(panel, tool);
    ShowCropRect(tool);
}

// Copies from the tool to the gadgets and does not alter the rectangle, so fractional bounds
// survive being shown.
void ShowCropRect(cCropTool* tool) {
    if (!IsOpen(tool)) {
        return;
    }
    cAIRequester* panel = tool->panel;
    const cCropRect& r = tool->rect;
    ShowInteger(panel, kCropPanelX, Whole(r.left));
    ShowInteger(panel, kCropPanelY, Whole(r.top));
    // The same excess as in CropFrameOf, so the size shown agrees with the size that function
    // computes.
    ShowInteger(panel, kCropPanelWidth, Floor(r.right - r.left + 1.0000000001));
    ShowInteger(panel, kCropPanelHeight, Floor(r.bottom - r.top + 1.0000000001));
    cAIRequester::SelectGadget(panel, kCropPanelConstrain, r.constrain != 0);
}

// Typing is filtered as it happens, but the rectangle changes on a release or a drag step. Each
// path returns 1.
int64_t CropPanelEvent(cAIRequester* panel, uint32_t code, void* data) {
    cCropTool* tool = PanelCropTool(panel);
    if (tool == nullptr) {
        return 1;
    }
    // The type behind data depends on the code, so this pointer is used in the release and step
    // cases, while the edit case casts data to its own record.
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    switch (code) {
    case kEventDeleted:
        ForgetPanel(panel, tool->panel);
        return 1;
    case kEventFieldEdited:
        if (auto* change = static_cast<cStringChangeRecord*>(data)) {
            // Positions may be negative and keep a sign; sizes take digits alone.
            if (change->gadget == kCropPanelX || change->gadget == kCropPanelY) {
                KeepSignedInteger(change->text);
            } else if (change->gadget == kCropPanelWidth || change->gadget == kCropPanelHeight) {
                KeepDigits(change->text);
            }
        }
        return 1;
    case kEventReleased:
        if (pointer == nullptr) {
            return 1;
        }
        if (pointer->gadget == kCropPanelCrop) {
            // The crop may replace the current document and with it the panel; nothing of the panel is used after.
            Crop(tool);
            return 1;
        }
        if (Entered(panel, tool, *pointer)) {
            ShowCropRect(tool);
        }
        // Runs even when Entered returns false, because toggling the lock changes the record
        // without needing the number fields rewritten.
        SetCropRect(tool->rect);
        return 1;
    case kEventValueStep:
        if (pointer != nullptr) {
            // Here value is the signed step count; on a release the same member carries the detail
            // code that Entered tests.
            CropStepped(tool, pointer->gadget, pointer->value);
            ShowCropRect(tool);
            SetCropRect(tool->rect);
        }
        return 1;
    default:
        return 1;
    }
}
