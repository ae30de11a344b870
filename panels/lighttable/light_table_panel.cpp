#include "panels/lighttable/light_table_panel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "config/localisation.h"
#include "document/color_groups.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "foundation/config_file.h"
#include "gui/menu.h"
#include "gui/messages.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "gui/scroller.h"
#include "gui/string_gadget.h"
#include "gui/text_filter.h"
#include "gui/value_requester.h"
#include "image/rgba_block.h"
#include "effects/values/gradient.h"
#include "panels/colour/gradient_editor.h"
#include "panels/internal/panel_window.h"
#include "panels/lighttable/light_table_script.h"
#include "panels/lighttable/light_table_settings.h"

namespace {

constexpr uint32_t kTextLtTitle = 50000;
constexpr uint32_t kTextLtModeImage = 50011;
constexpr uint32_t kTextLtModeColor = 50010;
constexpr uint32_t kTextLtModeRange = 50012;
constexpr uint32_t kTextLtModeTint = 11050140;
constexpr uint32_t kTextLtPresets = 50102;
constexpr uint32_t kTextLtLinkAll = 11050149;
constexpr uint32_t kTextLtOptions = 11050150;
constexpr uint32_t kTextLtX = 11050141;
constexpr uint32_t kTextLtY = 11050142;
constexpr uint32_t kTextLtAngle = 11050143;
constexpr uint32_t kTextLtScale = 11050144;
constexpr uint32_t kTextLtResetOne = 50030;

constexpr int32_t kLtX = 200;
constexpr int32_t kLtY = 160;
constexpr int32_t kLtWidth = 375;
constexpr int32_t kLtCollapsedHeight = 45;
constexpr int32_t kLtExpandedHeight = 166;
constexpr int32_t kLtEditorHeight = 204;
constexpr uint32_t kLtExpandedFlags = 0x104000;
constexpr uint32_t kLtCollapsedFlags = 0x101000;
constexpr int32_t kLtCell = 17;
constexpr int32_t kLtSliderHeight = 100;
constexpr uint32_t kEventLtExpand = 120;
constexpr uint32_t kEventLtCollapse = 121;
constexpr uint32_t kEventLtLayoutLoad = 141;
constexpr uint32_t kEventLtReleasedAway = 202;
constexpr int32_t kLtSlots = cPanellighttable::kSlots;
constexpr double kLtDegreesPerRadian = 57.29577951308232;

const char16_t kLtLayoutPrefix[] = u"LightTable-";

void (*gLtListener)(uint32_t event) = nullptr;
// The level drag: the slot pressed, -1 while none is.
int32_t gLtDragSlot = -1;

cIntRect LtRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    return cIntRect{false, x, y, width, height};
}

const cWString& ModeName(int32_t mode) {
    switch (mode) {
    case 0:
        return Text(kTextLtModeImage);
    case 1:
        return Text(kTextLtModeColor);
    case 2:
        return Text(kTextLtModeRange);
    default:
        return Text(kTextLtModeTint);
    }
}

const cWString* IntervalName(int32_t interval) {
    static constexpr uint32_t kNames[] = {50130, 50131, 50132, 50133};
    return interval >= 0 && interval <= 3 ? &Text(kNames[interval]) : nullptr;
}

// The column of a level slot (0 to 9 the previous side, 10 to 19 the next), 10 the centre column.
int32_t ColumnLeft(const cIntRect& c, int32_t column) {
    return c.x + column * kLtCell + (column >= 10 ? 3 : 0) + (column >= 11 ? 3 : 0);
}

int32_t SlotColumn(int32_t slot) {
    return slot < 10 ? slot : slot + 1;
}

int32_t OutOfPegButton(int32_t index) {
    return kLtResetOutOfPegs + index;
}

int32_t OutOfPegIndexOf(int32_t gadget) {
    if (gadget >= kLtFirstOutOfPegButton && gadget <= kLtFirstOutOfPegButton + 20 && gadget != kLtResetOutOfPegs) {
        return gadget - kLtResetOutOfPegs;
    }
    return 0;
}

// Fills a swatch gadget's picture: transparent for Image, the side colour for Color and Tint, ten stripes of the
// ramp for Range (mirrored on the previous side).
void FillSwatch(cAIRequester* window, int32_t gadget, int32_t mode, uint32_t colour, const uint32_t* ramp,
                bool mirrored) {
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;
    cAIRequester::GetScrollAreaOffset(window, gadget, &x, &y, &w, &h);
    if (w <= 0 || h <= 0) {
        return;
    }
    cRGBABlock* image = new cRGBABlock(w, h);
    if (!image->HasPixels()) {
        delete image;
        return;
    }
    const auto pixel = [](uint32_t c) { return ArgbPixel(c); };
    for (int32_t row = 0; row < h; ++row) {
        cRGBAPixel* line = image->Row(row);
        for (int32_t column = 0; column < w; ++column) {
            if (mode == 0) {
                line[column] = cRGBAPixel{0, 0, 0, 0};
            } else if (mode == 2) {
                const int32_t at = mirrored ? w - 1 - column : column;
                line[column] = pixel(ramp[std::min(9, 10 * at / w)]);
            } else {
                line[column] = pixel(colour);
            }
        }
    }
    cAIRequester::SetGadgetImage(window, gadget, image, 0);
}

void AddHeaderRow(cPanellighttable& r, cAIRequester* window, const cIntRect& c) {
    const int32_t right = c.x + c.width;
    const int32_t middle = c.x + c.width / 2 - 1;
    const int32_t swatchPrev = c.x + 51 + 3;
    const int32_t intervalLeft = swatchPrev + 17 + 3;
    const int32_t nextMode = right - 51;
    const int32_t swatchNext = nextMode - 3 - 17;
    const int32_t presetsLeft = middle + 3;
    window->AddValueField(kLtPrevModeField, LtRect(c.x, c.y, 51, kLtCell), ModeName(r.PrevMode));
    window->AddStatButton(kLtPrevSwatch, LtRect(swatchPrev, c.y, 17, kLtCell), cWString());
    const cWString* interval = IntervalName(r.Interval);
    window->AddValueField(kLtIntervalField, LtRect(intervalLeft, c.y, middle - intervalLeft, kLtCell),
                          interval != nullptr ? *interval : cWString());
    window->AddValueField(kLtNextModeField, LtRect(nextMode, c.y, 51, kLtCell), ModeName(r.NextMode));
    window->AddStatButton(kLtNextSwatch, LtRect(swatchNext, c.y, 17, kLtCell), cWString());
    window->AddValueField(kLtPresetsField, LtRect(presetsLeft, c.y, swatchNext - 4 - presetsLeft, kLtCell),
                          Text(kTextLtPresets));
    window->SetGadgetHelp(kLtPrevModeField, Text(50050), cWString());
    window->SetGadgetHelp(kLtPrevSwatch, Text(50052), cWString());
    window->SetGadgetHelp(kLtIntervalField, Text(50101), cWString());
    window->SetGadgetHelp(kLtPresetsField, Text(50103), cWString());
    window->SetGadgetHelp(kLtNextSwatch, Text(50053), cWString());
    window->SetGadgetHelp(kLtNextModeField, Text(50051), cWString());
}

void AddColumns(cPanellighttable& r, cAIRequester* window, const cIntRect& c) {
    const bool expanded = r.Expanded != 0;
    const int32_t levelTop = expanded ? c.y + 19 : c.y;
    const int32_t sliderTop = levelTop + kLtCell + 2;
    const int32_t pegTop = expanded ? sliderTop + kLtSliderHeight + 2 : levelTop + kLtCell + 2;
    for (int32_t slot = 0; slot < kLtSlots; ++slot) {
        const int32_t left = ColumnLeft(c, SlotColumn(slot));
        const int32_t label = slot < 10 ? 10 - slot : slot - 9;
        const int32_t button = kLtFirstLevelButton + slot;
        window->AddStatButton(button, LtRect(left, levelTop, kLtCell, kLtCell), Integer(label));
        cAIRequester::SelectGadget(window, button, r.LevelOn[slot] != 0);
        window->SetGadgetHelp(button, Text(slot < 10 ? 50058 : 50059), cWString());
        if (expanded) {
            const int32_t slider = LightTableSliderId(slot);
            window->AddSlider(slider, LtRect(left, sliderTop, kLtCell, kLtSliderHeight), true, 101, 1,
                              100 - r.LevelPercent[slot]);
            window->SetGadgetHelp(slider, Text(slot < 10 ? 50061 : 50062), cWString());
        }
        const int32_t index = slot < 10 ? slot - 10 : slot - 9;
        window->AddStatButton(OutOfPegButton(index), LtRect(left, pegTop, kLtCell, kLtCell), cWString(u"."));
        window->SetGadgetHelp(OutOfPegButton(index), Text(50064), cWString());
    }
    const int32_t centre = ColumnLeft(c, 10);
    window->AddStatButton(kLtActiveButton, LtRect(centre, levelTop, kLtCell, kLtCell), cWString(u"0"));
    cAIRequester::SelectGadget(window, kLtActiveButton, r.Active != 0);
    window->SetGadgetHelp(kLtActiveButton, Text(50060), cWString());
    if (expanded) {
        window->AddSlider(kLtOpacitySlider, LtRect(centre, sliderTop, kLtCell, kLtSliderHeight), true, 101, 1,
                          100 - r.Opacity);
        window->SetGadgetHelp(kLtOpacitySlider, Text(50063), cWString());
    }
    window->AddActionButton(kLtResetOutOfPegs, LtRect(centre, pegTop, kLtCell, kLtCell), cWString(u"X"));
}

void AddOutOfPegEditor(cPanellighttable& r, cAIRequester* window) {
    (void)r;
    const cIntRect c = window->GetRect(3);
    const int32_t row1 = c.y + c.height - 36;
    const int32_t row2 = row1 + 19;
    const int32_t first = 119;
    const int32_t rest = c.width - first - 6;
    const int32_t block = rest / 2;
    const int32_t left2 = c.x + first + 3;
    const int32_t left3 = left2 + block + 3;
    window->AddText(kLtLinkAllLabel, LtRect(c.x, row1, first - 21, kLtCell), Text(kTextLtLinkAll));
    window->AddToggleGadget(kLtLinkAllToggle, LtRect(c.x + first - 21, row1, 21, kLtCell), cWString(), false);
    window->AddValueField(kLtOptionsField, LtRect(c.x, row2, first, kLtCell), Text(kTextLtOptions));
    struct cRowSpec {
        int32_t label;
        int32_t entry;
        int32_t drag;
        uint32_t text;
        uint32_t help;
        int32_t left;
        int32_t width;
        int32_t top;
    };
    const cRowSpec rows[] = {
        {187, kLtXEntry, kLtXDrag, kTextLtX, 11050145, left2, block, row1},
        {188, kLtYEntry, kLtYDrag, kTextLtY, 11050146, left2, block, row2},
        {190, kLtAngleEntry, kLtAngleDrag, kTextLtAngle, 11050147, left3, c.x + c.width - left3, row1},
        {189, kLtScaleEntry, kLtScaleDrag, kTextLtScale, 11050148, left3, c.x + c.width - left3, row2},
    };
    for (const cRowSpec& row : rows) {
        const int32_t dragLeft = row.left + row.width - 21;
        const int32_t entryLeft = dragLeft - 3 - 51;
        window->AddGadgetKind14(row.drag, LtRect(dragLeft, row.top, 21, kLtCell), cWString());
        window->AddStringGadget(row.entry, LtRect(entryLeft, row.top, 51, kLtCell), cWString());
        window->AddText(row.label, LtRect(row.left, row.top, std::max(1, entryLeft - 3 - row.left), kLtCell),
                        Text(row.text));
        window->SetGadgetHelp(row.entry, Text(row.help), cWString());
    }
    window->SetStringGadgetSuffix(kLtAngleEntry, Text(1051));
    window->SetStringGadgetSuffix(kLtScaleEntry, Text(1050));
}

void Redraw() {
    RefreshCurrentImage(true);
}

void RefreshPanelAndImage(cPanellighttable& r) {
    RefreshLightTableWindow(r);
    Redraw();
}

int32_t PopupAt(cAIMenu& menu, cAIRequester* window, int32_t gadget) {
    return cAIMenu::PopupAtGadget(&menu, -1, kMenuBelow, window, gadget);
}

void ModeMenu(cPanellighttable& r, cAIRequester* window, bool next) {
    int32_t& mode = next ? r.NextMode : r.PrevMode;
    cAIMenu menu;
    static constexpr uint32_t kItems[] = {50018, 50017, 50019, 11050140};
    for (int32_t id = 0; id < 4; ++id) {
        menu.AddItem(Text(kItems[id]), id, id == mode ? kMenuItemMarked : 0, nullptr, nullptr);
    }
    const int32_t chosen = PopupAt(menu, window, next ? kLtNextModeField : kLtPrevModeField);
    if (chosen >= 0 && chosen <= 3) {
        mode = chosen;
        RefreshLightTableWindow(r);
    }
}

void IntervalMenu(cPanellighttable& r, cAIRequester* window) {
    cAIMenu menu;
    menu.AddItem(Text(50112), 31, r.Interval == 0 ? kMenuItemMarked : 0, nullptr, nullptr);
    menu.AddItem(Text(50114), 32, r.Interval == 1 ? kMenuItemMarked : 0, nullptr, nullptr);
    menu.AddItem(Text(50116), 33, r.Interval == 2 ? kMenuItemMarked : 0, nullptr, nullptr);
    menu.PushPath(Text(50117));
    menu.AddItem(Text(10560300), 100000, r.Interval == 3 && r.MarkColor == 0 ? kMenuItemMarked : 0, nullptr,
                 nullptr);
    // The clip's colour groups by name (the default names without a clip).
    const cMultiProject* clip = GetCurrentProject();
    const cLayerColorGroups* groups = clip != nullptr ? clip->mColorGroups : nullptr;
    for (int32_t group = 1; group <= 12; ++group) {
        const cWString name = groups != nullptr ? groups->GetName(group) : GetColorGroupDefaultName(group);
        menu.AddItem(name, 100000 + group, r.Interval == 3 && r.MarkColor == group ? kMenuItemMarked : 0, nullptr,
                     nullptr);
    }
    menu.PopPath();
    menu.AddSeparator();
    menu.AddItem(Text(50118), 11, r.Front != 0 ? kMenuItemMarked : 0, nullptr, nullptr);
    menu.AddSeparator();
    menu.AddItem(Text(50120), 21, 0, nullptr, nullptr);
    menu.AddItem(Text(50122), 22, 0, nullptr, nullptr);
    menu.AddSeparator();
    menu.AddItem(Text(50124), 41, r.Link != 0 ? kMenuItemMarked : 0, nullptr, nullptr);
    const int32_t chosen = PopupAt(menu, window, kLtIntervalField);
    if (chosen < 0) {
        return;
    }
    if (chosen == 11) {
        r.Front = r.Front != 0 ? 0 : 1;
    } else if (chosen == 21 || chosen == 22) {
        std::fill(std::begin(r.LevelOn), std::end(r.LevelOn), chosen == 21 ? 1 : 0);
    } else if (chosen >= 31 && chosen <= 33) {
        r.Interval = chosen - 31;
    } else if (chosen == 41) {
        r.Link = r.Link != 0 ? 0 : 1;
    } else if (chosen >= 100000) {
        r.MarkColor = chosen - 100000;
        r.Interval = 3;
    } else {
        return;
    }
    RefreshPanelAndImage(r);
}

void PresetsMenu(cPanellighttable& r, cAIRequester* window) {
    std::vector<cLightTablePreset>& presets = LightTablePresets();
    cAIMenu menu;
    menu.AddItem(Text(50104), 1, 0, nullptr, nullptr);
    if (!presets.empty()) {
        menu.AddSeparator();
        menu.PushPath(Text(50106));
        for (size_t i = 0; i < presets.size(); ++i) {
            menu.AddItem(presets[i].name, 1000 + int32_t(i), 0, nullptr, nullptr);
        }
        menu.PopPath();
        menu.AddSeparator();
        for (size_t i = 0; i < presets.size(); ++i) {
            menu.AddItem(presets[i].name, 10000 + int32_t(i), 0, nullptr, nullptr);
        }
    }
    menu.AddSeparator();
    menu.AddItem(Text(11050104), 100000, 0, nullptr, nullptr);
    const int32_t chosen = PopupAt(menu, window, kLtPresetsField);
    if (chosen == 1) {
        cWString name = Text(50108);
        if (RequestString(Text(50110), &name) == 0) {
            presets.push_back(cLightTablePreset{name, GetLightTableText(r)});
        }
    } else if (chosen == 100000) {
        r.Reset();
    } else if (chosen >= 10000 && chosen < 10000 + int32_t(presets.size())) {
        ApplyLightTableText(r, presets[size_t(chosen - 10000)].text);
    } else if (chosen >= 1000 && chosen < 1000 + int32_t(presets.size())) {
        presets.erase(presets.begin() + (chosen - 1000));
    }
}

// A side's ramp sampled from a gradient of the library: eleven samples, at 0, 0.1 ... 1.
void RampMenu(cPanellighttable& r, cAIRequester* window, bool next) {
    const std::vector<std::unique_ptr<cGradient>>& gradients = GetGradientList();
    cAIMenu menu;
    for (size_t i = 0; i < gradients.size(); ++i) {
        menu.AddItem(gradients[i]->GetName(), int32_t(i), 0, nullptr, nullptr);
    }
    const int32_t chosen = PopupAt(menu, window, next ? kLtNextSwatch : kLtPrevSwatch);
    if (chosen < 0 || chosen >= int32_t(gradients.size())) {
        return;
    }
    constexpr int32_t kRampSamples = 11;
    gradients[size_t(chosen)]->EvaluateTable(next ? r.NextRange : r.PrevRange, nullptr, kRampSamples);
    RefreshLightTableWindow(r);
}

void OptionsMenu(cPanellighttable& r, cAIRequester* window) {
    cOutOfPegs& pegs = GetOutOfPegs();
    const int32_t kind = pegs.GetPegsBarType();
    cAIMenu menu;
    menu.AddItem(Text(11050151), 10, r.OutOfPegAntiAliasing != 0 ? kMenuItemMarked : 0, nullptr, nullptr);
    menu.AddSeparator();
    menu.AddItem(Text(11050154), 20, kind == 0 ? kMenuItemMarked : 0, nullptr, nullptr);
    menu.AddItem(Text(11050155), 22, kind == 2 ? kMenuItemMarked : 0, nullptr, nullptr);
    menu.AddItem(Text(11050156), 21, kind == 1 ? kMenuItemMarked : 0, nullptr, nullptr);
    menu.AddItem(Text(11050157), 23, kind == 3 ? kMenuItemMarked : 0, nullptr, nullptr);
    menu.AddItem(Text(11050158), 24, kind == 4 ? kMenuItemMarked : 0, nullptr, nullptr);
    menu.AddSeparator();
    menu.AddItem(Text(11050152), 50, pegs.GetPegsBarPosition() == 0 ? kMenuItemMarked : 0, nullptr, nullptr);
    menu.AddItem(Text(11050153), 51, pegs.GetPegsBarPosition() == 1 ? kMenuItemMarked : 0, nullptr, nullptr);
    const int32_t chosen = PopupAt(menu, window, kLtOptionsField);
    if (chosen == 10) {
        r.OutOfPegAntiAliasing = r.OutOfPegAntiAliasing != 0 ? 0 : 1;
    } else if (chosen >= 20 && chosen <= 24) {
        pegs.SetPegsBarType(chosen - 20);
    } else if (chosen == 50 || chosen == 51) {
        pegs.SetPegsBarPosition(chosen - 50);
    }
}

void RemoveOneValue(cPanellighttable& r, int32_t index) {
    if (index == GetCurrentOutOfPeg(r)) {
        RestorePreviousTool();
    }
    RemoveOutOfPegValue(r, index);
    Redraw();
    RefreshOutOfPegButtons(r);
}

void OutOfPegButtonReleased(cPanellighttable& r, int32_t index) {
    if (index == GetCurrentOutOfPeg(r)) {
        RestorePreviousTool();
        RemoveOutOfPegValue(r, index);
        Redraw();
        RefreshOutOfPegButtons(r);
    } else {
        BeginOutOfPegEdit(index);
    }
}

void OutOfPegButtonMenu(cPanellighttable& r, cAIRequester* window, int32_t index) {
    cAIMenu menu;
    menu.AddItem(Text(kTextLtResetOne), 1, 0, nullptr, nullptr);
    if (PopupAt(menu, window, OutOfPegButton(index)) == 1) {
        RemoveOneValue(r, index);
    }
}

// A value typed into one of the editor's entries.
void EntryConfirmed(cPanellighttable& r, cAIRequester* window, int32_t gadget) {
    const int32_t current = GetCurrentOutOfPeg(r);
    if (current == 0) {
        return;
    }
    const double typed = cAIRequester::GetGadgetText(window, gadget).ToDouble();
    const cOutOfPegPlacement value = GetOutOfPegValue(r, current, nullptr);
    switch (gadget) {
    case kLtXEntry:
        TranslateOutOfPeg(r, current, typed - value.x, 0.0);
        break;
    case kLtYEntry:
        TranslateOutOfPeg(r, current, 0.0, typed - value.y);
        break;
    case kLtScaleEntry:
        ScaleOutOfPeg(r, current, (typed * 0.01) / value.zoom);
        break;
    default:
        RotateOutOfPeg(r, current, typed * std::numbers::pi / 180.0 - value.angle);
        break;
    }
    RefreshOutOfPegEditor(r);
    RefreshOutOfPegShape(true);
    RefreshOutOfPegShape(false);
    Redraw();
}

void DragStep(cPanellighttable& r, int32_t gadget, int32_t step) {
    const int32_t current = GetCurrentOutOfPeg(r);
    if (current == 0) {
        return;
    }
    const cOutOfPegPlacement value = GetOutOfPegValue(r, current, nullptr);
    switch (gadget) {
    case kLtXDrag:
        TranslateOutOfPeg(r, current, step, 0.0);
        break;
    case kLtYDrag:
        TranslateOutOfPeg(r, current, 0.0, step);
        break;
    case kLtScaleDrag:
        ScaleOutOfPeg(r, current, (value.zoom + step * 0.01) / value.zoom);
        break;
    case kLtAngleDrag:
        RotateOutOfPeg(r, current, step * std::numbers::pi / 180.0);
        DrawAngleDial(GetOutOfPegValue(r, current, nullptr).angle * kLtDegreesPerRadian);
        break;
    default:
        return;
    }
    RefreshOutOfPegEditor(r);
    RefreshOutOfPegShape(true);
}

// Whether the pointer's x (in the window's frame) lies over the level button: its column only.
bool IsOverGadgetColumn(cAIRequester* window, int32_t gadget, double x) {
    int32_t left = 0;
    int32_t width = 0;
    if (window->GetGadgetGeometry(gadget, &left, nullptr, &width, nullptr, true) == 0) {
        return false;
    }
    return x >= left && x < left + width;
}

// A gadget event's x (relative to the gadget) in the window's frame.
double FrameX(cAIRequester* window, int32_t gadget, double x) {
    int32_t left = 0;
    window->GetGadgetGeometry(gadget, &left, nullptr, nullptr, nullptr, true);
    return left + x;
}

int32_t LevelButtonUnder(cAIRequester* window, double x) {
    for (int32_t slot = 0; slot < kLtSlots; ++slot) {
        if (IsOverGadgetColumn(window, kLtFirstLevelButton + slot, x)) {
            return slot;
        }
    }
    return -1;
}

void DragPreview(cPanellighttable& r, cAIRequester* window, double x) {
    if (gLtDragSlot < 0) {
        return;
    }
    const int32_t m = LevelButtonUnder(window, x);
    const int32_t low = m < 0 ? gLtDragSlot : std::min(gLtDragSlot, m);
    const int32_t high = m < 0 ? gLtDragSlot : std::max(gLtDragSlot, m);
    for (int32_t slot = 0; slot < kLtSlots; ++slot) {
        const bool inRange = slot >= low && slot <= high;
        const bool on = inRange && m >= 0 ? r.LevelOn[gLtDragSlot] != 0 : r.LevelOn[slot] != 0;
        cAIRequester::SelectGadget(window, kLtFirstLevelButton + slot, on);
        window->SetGadgetPressed(kLtFirstLevelButton + slot, inRange);
    }
}

void DragEnd(cPanellighttable& r, cAIRequester* window, double x) {
    if (gLtDragSlot < 0) {
        return;
    }
    const int32_t b = gLtDragSlot;
    gLtDragSlot = -1;
    if (!IsOverGadgetColumn(window, kLtFirstLevelButton + b, x)) {
        const int32_t m = LevelButtonUnder(window, x);
        if (m >= 0) {
            for (int32_t slot = std::min(b, m); slot <= std::max(b, m); ++slot) {
                r.LevelOn[slot] = r.LevelOn[b];
            }
        } else {
            r.LevelOn[b] = r.LevelOn[b] != 0 ? 0 : 1;
        }
    }
    for (int32_t slot = 0; slot < kLtSlots; ++slot) {
        window->SetGadgetPressed(kLtFirstLevelButton + slot, false);
    }
    RefreshPanelAndImage(r);
}

struct cLtPick {
    cAIRequester* window;
    int32_t gadget;
};

int32_t LtPickFollow(void* data, uint32_t colour, int32_t state) {
    (void)state;
    const cLtPick* pick = static_cast<const cLtPick*>(data);
    FillSwatch(pick->window, pick->gadget, 1, colour | 0xFF000000u, nullptr, false);
    return 1;
}

void PickSideColour(cPanellighttable& r, cAIRequester* window, bool next) {
    cLtPick pick{window, next ? kLtNextSwatch : kLtPrevSwatch};
    uint32_t picked = 0;
    struct cLtPickState {
        cLtPick pick;
        uint32_t* picked;
    } state{pick, &picked};
    const int32_t done = TrackPointerUntilClick(
        [](void* data, uint32_t colour, int32_t s) -> int32_t {
            auto* st = static_cast<cLtPickState*>(data);
            *st->picked = colour;
            return LtPickFollow(&st->pick, colour, s);
        },
        &state);
    if (done == 1) {
        (next ? r.NextColor : r.PrevColor) = picked | 0xFF000000u;
    }
}

void ExpandOrCollapse(cPanellighttable& r, cAIRequester* window) {
    window->mCollapsed = false;
    cAIRequester::BeginUpdate(window);
    cAIRequester::RemoveAllGadgets(window);
    int32_t x = 0;
    int32_t y = 0;
    window->GetPosition(&x, &y);
    if (r.Expanded != 0) {
        r.Expanded = 0;
        window->SetSize(kLtWidth, kLtCollapsedHeight);
    } else {
        r.Expanded = 1;
        window->SetSize(kLtWidth, r.WindowHeight > 0 ? r.WindowHeight : kLtExpandedHeight);
    }
    cAIRequester::EndUpdate(window);
    BuildLightTablePanel(r);
}

int32_t GadgetPressed(cPanellighttable& r, cAIRequester* window, const cAIPointerEvent& pointer) {
    const int32_t gadget = pointer.gadget;
    const bool right = (pointer.buttons & 2) != 0;
    if (const int32_t index = OutOfPegIndexOf(gadget); index != 0) {
        if (right) {
            OutOfPegButtonMenu(r, window, index);
            return 0;
        }
        return 1;
    }
    if (gadget >= kLtFirstLevelButton && gadget < kLtFirstLevelButton + kLtSlots) {
        const int32_t slot = gadget - kLtFirstLevelButton;
        r.LevelOn[slot] = r.LevelOn[slot] != 0 ? 0 : 1;
        gLtDragSlot = slot;
        RefreshLightTableWindow(r);
        window->SetGadgetPressed(gadget, true);
        return 1;
    }
    switch (gadget) {
    case kLtPrevSwatch:
        if (r.PrevMode == 2) {
            RampMenu(r, window, false);
        }
        break;
    case kLtNextSwatch:
        if (r.NextMode == 2) {
            RampMenu(r, window, true);
        }
        break;
    case kLtIntervalField:
        IntervalMenu(r, window);
        break;
    case kLtPresetsField:
        PresetsMenu(r, window);
        break;
    case kLtPrevModeField:
        ModeMenu(r, window, false);
        break;
    case kLtNextModeField:
        ModeMenu(r, window, true);
        break;
    case kLtOptionsField:
        OptionsMenu(r, window);
        break;
    case kLtAngleDrag:
        if (const int32_t current = GetCurrentOutOfPeg(r); current != 0) {
            OpenAngleDial(window, kLtAngleDrag, GetOutOfPegValue(r, current, nullptr).angle * kLtDegreesPerRadian);
        }
        break;
    default:
        break;
    }
    return 1;
}

void GadgetReleased(cPanellighttable& r, cAIRequester* window, const cAIPointerEvent& pointer) {
    const int32_t gadget = pointer.gadget;
    if (const int32_t index = OutOfPegIndexOf(gadget); index != 0) {
        if ((pointer.buttons & 2) == 0) {
            OutOfPegButtonReleased(r, index);
            Redraw();
        }
        return;
    }
    if (gadget >= kLtFirstLevelButton && gadget < kLtFirstLevelButton + kLtSlots) {
        DragEnd(r, window, FrameX(window, gadget, pointer.x));
        return;
    }
    switch (gadget) {
    case kLtActiveButton:
        r.Active = r.Active != 0 ? 0 : 1;
        cAIRequester::SelectGadget(window, kLtActiveButton, r.Active != 0);
        break;
    case kLtPrevSwatch:
    case kLtNextSwatch: {
        const bool next = gadget == kLtNextSwatch;
        const int32_t mode = next ? r.NextMode : r.PrevMode;
        if (mode == 1 || mode == 3) {
            PickSideColour(r, window, next);
        }
        break;
    }
    case kLtResetOutOfPegs:
        ResetOutOfPegs(r);
        break;
    case kLtLinkAllToggle:
        r.LinkAllOutOfPegs = r.LinkAllOutOfPegs != 0 ? 0 : 1;
        cAIRequester::SelectGadget(window, kLtLinkAllToggle, r.LinkAllOutOfPegs != 0);
        break;
    case kLtXEntry:
    case kLtYEntry:
    case kLtScaleEntry:
    case kLtAngleEntry:
        EntryConfirmed(r, window, gadget);
        return;
    case kLtXDrag:
    case kLtYDrag:
    case kLtScaleDrag:
    case kLtAngleDrag:
        if (gadget == kLtAngleDrag) {
            CloseAngleDial();
        }
        RefreshOutOfPegEditor(r);
        RefreshOutOfPegShape(false);
        break;
    default:
        return;
    }
    Redraw();
}

void SliderMoved(cPanellighttable& r, const cAIScrollEvent& scroll, bool released) {
    const int32_t value = 100 - scroll.valueY;
    if (scroll.gadget == kLtOpacitySlider) {
        r.Opacity = std::clamp(value, 0, 100);
        if (released) {
            Redraw();
        }
        return;
    }
    for (int32_t slot = 0; slot < kLtSlots; ++slot) {
        if (LightTableSliderId(slot) == scroll.gadget) {
            r.LevelPercent[slot] = std::clamp(value, 0, 100);
            r.LinkLevels(slot);
            if (released) {
                Redraw();
            }
            return;
        }
    }
}

} // namespace

int32_t LightTableSliderId(int32_t slot) {
    return slot < 10 ? 1022 + 3 * slot : 125 + 3 * (slot - 10);
}

void CreateLightTableWindow(cPanellighttable& record) {
    if (record.Window != nullptr) {
        return;
    }
    const bool expanded = record.Expanded != 0;
    const int32_t height = expanded ? kLtEditorHeight : kLtCollapsedHeight;
    cAIRequester* window = CreateChildRequester(LtRect(kLtX, kLtY, kLtWidth, height),
                                                expanded ? kLtExpandedFlags : kLtCollapsedFlags, Text(kTextLtTitle),
                                                LightTablePanelCallback);
    if (window == nullptr) {
        return;
    }
    record.WindowHeight = height;
    record.Window = window;
    BuildLightTablePanel(record);
}

void OpenLTPanel() {
    cPanellighttable& record = GetLightTableSettings();
    if (record.Window != nullptr) {
        if (record.Window->mOpen) {
            cAIRequester::Raise(record.Window, false);
        } else {
            record.Window->OpenOrShowBin();
        }
        return;
    }
    CreateLightTableWindow(record);
    if (record.Window != nullptr) {
        record.Window->Open();
    }
}

void CloseLTPanel() {
    cPanellighttable& record = GetLightTableSettings();
    if (record.Window != nullptr) {
        record.Window->Close();
    }
}

int64_t LightTablePanelCallback(cAIRequester* window, uint32_t code, void* data) {
    auto* record = static_cast<cPanellighttable*>(cAIRequester::GetUserData(window));
    if (record == nullptr) {
        return 1;
    }
    return LightTablePanelEvent(*record, window, code, data);
}

int32_t LightTablePanelEvent(cPanellighttable& record, cAIRequester* window, uint32_t code, void* data) {
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    switch (code) {
    case kEventDeleted:
        record.Window = nullptr;
        return 1;
    case kEventCloseAsked:
        window->Close();
        return 0;
    case kEventTextEdited:
        if (auto* edit = static_cast<cStringChangeRecord*>(data); edit != nullptr && edit->gadget == kLtScaleEntry) {
            KeepUnsignedReal(edit->text);
        }
        return 1;
    case kEventLtExpand:
    case kEventLtCollapse:
        ExpandOrCollapse(record, window);
        return 0;
    case kEventOpened:
    case kEventClosed:
        if (gLtListener != nullptr) {
            gLtListener(code);
        }
        return 1;
    case kLayoutSaveEvent:
        if (const auto* layout = static_cast<const cAILayoutEvent*>(data); layout != nullptr && layout->file) {
            window->SaveLayout(*layout->file, layout->section, cWString(kLtLayoutPrefix));
            layout->file->SetBool(layout->section, cWString(u"LightTable-Max"), record.Expanded != 0);
        }
        return 1;
    case kEventLtLayoutLoad:
        if (const auto* layout = static_cast<const cAILayoutEvent*>(data); layout != nullptr && layout->file) {
            window->LoadLayout(*layout->file, layout->section, cWString(kLtLayoutPrefix), false, 0);
            const bool max = layout->file->GetBool(layout->section, cWString(u"LightTable-Max"), record.Expanded != 0);
            if (max != (record.Expanded != 0) && !window->mCollapsed) {
                ExpandOrCollapse(record, window);
            }
        }
        return 1;
    case kEventPressed:
        return pointer != nullptr ? GadgetPressed(record, window, *pointer) : 1;
    case kEventReleased:
        if (pointer != nullptr) {
            GadgetReleased(record, window, *pointer);
        }
        return 1;
    case kEventLtReleasedAway:
        if (pointer != nullptr && pointer->gadget >= kLtFirstLevelButton &&
            pointer->gadget < kLtFirstLevelButton + kLtSlots) {
            DragEnd(record, window, FrameX(window, pointer->gadget, pointer->x));
        }
        return 1;
    case kEventHeld:
        if (pointer != nullptr && pointer->gadget >= kLtFirstLevelButton &&
            pointer->gadget < kLtFirstLevelButton + kLtSlots) {
            DragPreview(record, window, FrameX(window, pointer->gadget, pointer->x));
        }
        return 1;
    case kEventDragStep:
        if (pointer != nullptr) {
            DragStep(record, pointer->gadget, pointer->value);
        }
        return 1;
    case kEventSliderMoving:
    case kEventSliderReleased:
        if (const auto* scroll = static_cast<const cAIScrollEvent*>(data); scroll != nullptr) {
            SliderMoved(record, *scroll, code == kEventSliderReleased);
        }
        return 1;
    default:
        return 1;
    }
}

void BuildLightTablePanel(cPanellighttable& record) {
    cAIRequester* window = record.Window;
    if (window == nullptr) {
        return;
    }
    cAIRequester::BeginUpdate(window);
    cAIRequester::RemoveAllGadgets(window);
    const cIntRect c = window->GetRect(3);
    if (record.Expanded != 0) {
        AddHeaderRow(record, window, c);
    }
    AddColumns(record, window, c);
    for (int32_t slot = 0; slot < kLtSlots; ++slot) {
        window->SetGadgetHighlight(kLtFirstLevelButton + slot, true);
    }
    for (int32_t id = kLtFirstOutOfPegButton; id <= kLtFirstOutOfPegButton + 20; ++id) {
        window->SetGadgetHighlight(id, true);
    }
    cAIRequester::SetUserData(window, &record);
    RefreshLightTableWindow(record);
    cAIRequester::EndUpdate(window);
}

void RefreshLightTableWindow(cPanellighttable& record) {
    cAIRequester* window = record.Window;
    if (window == nullptr) {
        return;
    }
    const bool expanded = record.Expanded != 0;
    if (expanded) {
        window->SetGadgetLabel(kLtPrevModeField, ModeName(record.PrevMode));
        FillSwatch(window, kLtPrevSwatch, record.PrevMode, record.PrevColor, record.PrevRange, true);
        window->SetGadgetLabel(kLtNextModeField, ModeName(record.NextMode));
        FillSwatch(window, kLtNextSwatch, record.NextMode, record.NextColor, record.NextRange, false);
        if (const cWString* interval = IntervalName(record.Interval); interval != nullptr) {
            window->SetGadgetLabel(kLtIntervalField, *interval);
        }
    }
    for (int32_t slot = 0; slot < kLtSlots; ++slot) {
        cAIRequester::SelectGadget(window, kLtFirstLevelButton + slot, record.LevelOn[slot] != 0);
    }
    cAIRequester::SelectGadget(window, kLtActiveButton, record.Active != 0);
    if (expanded) {
        for (int32_t slot = 0; slot < kLtSlots; ++slot) {
            window->SetScrollerValues(LightTableSliderId(slot), 101, 1, 100 - record.LevelPercent[slot]);
        }
        window->SetScrollerValues(kLtOpacitySlider, 101, 1, 100 - record.Opacity);
    }
    RefreshOutOfPegPanelButtons(record);
}

void RefreshOutOfPegPanelButtons(cPanellighttable& record) {
    cAIRequester* window = record.Window;
    if (window == nullptr) {
        return;
    }
    const int32_t current = GetCurrentOutOfPeg(record);
    for (int32_t k = 1; k <= 10; ++k) {
        for (const int32_t index : {-k, k}) {
            const int32_t id = OutOfPegButton(index);
            bool found = false;
            GetOutOfPegValue(record, index, &found);
            cAIRequester::SelectGadget(window, id, index == current);
            window->SetGadgetLabel(id, cWString(index == current || found ? u"O" : u"."));
        }
    }
    RefreshOutOfPegEditor(record);
}

void RefreshOutOfPegEditor(cPanellighttable& record) {
    cAIRequester* window = record.Window;
    if (window == nullptr || record.Expanded == 0) {
        return;
    }
    const int32_t current = GetCurrentOutOfPeg(record);
    const int32_t wanted = current == 0 ? kLtExpandedHeight : kLtEditorHeight;
    if (record.WindowHeight != wanted) {
        record.WindowHeight = wanted;
        if (current == 0) {
            window->RemoveGadget(kLtLinkAllLabel);
            window->RemoveGadget(kLtLinkAllToggle);
            window->RemoveGadgetRange(kLtOptionsField, kLtAngleDrag);
        }
        window->SetSize(kLtWidth, wanted);
    }
    if (current == 0) {
        return;
    }
    if (!window->HasGadget(187)) {
        AddOutOfPegEditor(record, window);
    }
    const cOutOfPegPlacement value = GetOutOfPegValue(record, current, nullptr);
    cAIRequester::SelectGadget(window, kLtLinkAllToggle, record.LinkAllOutOfPegs != 0);
    cAIRequester::SetStringGadgetText(window, kLtXEntry, cWString::Format(u"%.02f", value.x));
    cAIRequester::SetStringGadgetText(window, kLtYEntry, cWString::Format(u"%.02f", value.y));
    cAIRequester::SetStringGadgetText(window, kLtAngleEntry,
                                      cWString::Format(u"%.02f", value.angle * kLtDegreesPerRadian));
    cAIRequester::SetStringGadgetText(window, kLtScaleEntry, cWString::Format(u"%.02f", value.zoom * 100.0));
}

void SetLightTablePanelListener(void (*listener)(uint32_t event)) {
    gLtListener = listener;
}
