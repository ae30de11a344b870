/*
 * Shows the modal panel for a new project and builds the document from the values left in it.
 * RunNewProjectPanel owns a cPanelNewProject on its stack, has it build the window and runs it;
 * window events come back through NewProjectPanelCallback to HandleEvent, which passes them on to
 * the methods for presses, committed text and steps. Those change the panel's members, and Refresh
 * then writes the members to the gadgets. The canvas is the camera size times a multiplier in mode
 * 1, while mode 0 uses the camera alone. Pixel aspects are kept as the inverse of the number
 * shown. Settings are loaded before the first layout and saved only after an accepted run.
 */
#include "panels/new_project_panel.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "config/config_access.h"
#include "config/project_templates.h"
#include "document/document.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/shot.h"
#include "foundation/config_file.h"
#include "foundation/geometry.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string_list.h"
#include "gui/menu.h"
#include "gui/requester.h"
#include "gui/string_gadget.h"
#include "gui/text_filter.h"
#include "panels/internal/panel_window.h"
#include "panels/page_sizes.h"

namespace {

constexpr char16_t kNewProjectSection[] = u"Config";

// Gadgets without a role outside the panel.
constexpr int32_t kNpTemplateLabel = 100;
constexpr int32_t kNpCameraHeader = 103;
constexpr int32_t kNpCameraWidthLabel = 108;
constexpr int32_t kNpCameraHeightLabel = 111;
constexpr int32_t kNpCameraRateLabel = 114;
constexpr int32_t kNpCameraAspectLabel = 117;
constexpr int32_t kNpCameraFieldOrderLabel = 118;
constexpr int32_t kNpMultiplierHeader = 120;
constexpr int32_t kNpWidthTimes = 122;
constexpr int32_t kNpHeightTimes = 125;
constexpr int32_t kNpCanvasHeader = 129;
constexpr int32_t kNpCanvasWidthLabel = 133;
constexpr int32_t kNpCanvasHeightLabel = 136;
constexpr int32_t kNpCanvasRateLabel = 139;
constexpr int32_t kNpCanvasAspectLabel = 142;
constexpr int32_t kNpCanvasFieldOrderLabel = 144;
constexpr int32_t kNpFixedCanvasHeight = 147;
constexpr int32_t kNpFixedCanvasRate = 148;
constexpr int32_t kNpFixedCanvasAspect = 149;
constexpr int32_t kNpFixedCanvasFieldOrder = 150;
constexpr int32_t kNpTemplateSeparator = 162;
constexpr int32_t kNpModeSeparator = 153;
constexpr int32_t kNpButtonSeparator = 154;

// Texts.
constexpr uint32_t kNpTextTitle = 22400;
constexpr uint32_t kNpTextTemplateLabel = 22405;
constexpr uint32_t kNpTextNoTemplate = 22406;
constexpr uint32_t kNpHelpTemplate = 22407;
constexpr uint32_t kNpTextWidth = 22410;
constexpr uint32_t kNpTextHeight = 22411;
constexpr uint32_t kNpTextAspect = 22412;
constexpr uint32_t kNpTextRate = 22413;
constexpr uint32_t kNpTextFieldOrder = 22414;
constexpr uint32_t kNpTextCreate = 22415;
constexpr uint32_t kNpTextModeCamera = 22435;
constexpr uint32_t kNpTextModeCanvas = 22436;
constexpr uint32_t kNpTextCameraHeaderAlone = 22437;
constexpr uint32_t kNpTextCameraHeader = 22430;
constexpr uint32_t kNpTextMultiplierHeader = 22431;
constexpr uint32_t kNpTextCanvasHeader = 22432;
constexpr uint32_t kNpHelpPreset = 22450;
constexpr uint32_t kNpHelpWidth = 22451;
constexpr uint32_t kNpHelpHeight = 22452;
constexpr uint32_t kNpHelpAspect = 22453;
constexpr uint32_t kNpHelpRate = 22454;
constexpr uint32_t kNpHelpFieldOrder = 22455;
constexpr uint32_t kNpHelpCreate = 22456;
constexpr uint32_t kNpTextNoPreset = 1072;
constexpr uint32_t kNpTextPercentUnit = 1050;
constexpr uint32_t kNpQuestionFieldOrder = 10022415;
// The field-order texts of the values 0, 1 and 2.
constexpr uint32_t kNpFieldOrderTexts[3] = {22420, 22422, 22421};

constexpr uint32_t kNpEventChoice = 215;
constexpr uint32_t kNpEventKeys = 230;
// Stands for no template in the template menu. It has to stay above every real list index, because
// the other items use their index as value, and non-negative, because NpPopupAt takes a negative
// result for no choice.
constexpr int32_t kNpTemplateNone = 1000000;

// Modal, at the pop-up position.
constexpr uint32_t kNewProjectFlags = 0x2000010;
constexpr int32_t kNewProjectWidth = 477;
constexpr int32_t kNewProjectHeight = 209;
constexpr int32_t kNpRow = 17;
constexpr int32_t kNpRowPitch = kNpRow + 2;
constexpr int32_t kNpHandle = 17;
constexpr int32_t kNpCreateWidth = 150;

// The menus' values.
constexpr double kNpFrameRates[] = {10.0, 12.0, 12.5, 15.0, 24.0, 25.0, 29.97, 30.0, 50.0, 60.0};
constexpr const char16_t* kNpFrameRateTexts[] = {u"10", u"12",    u"12.5", u"15", u"24",
                                                 u"25", u"29.97", u"30",   u"50", u"60"};
// Aspects in the internal, inverted form: these three are shown as 1.000, 0.900 and 1.067. The
// text ids on the next line follow the same order.
constexpr double kNpAspects[] = {1.0, 1.1111111111111112, 0.9372071227741331};
constexpr uint32_t kNpAspectTexts[] = {3143, 3144, 3145};

// The record of event 215.
struct sNewProjectChoice {
    // The choice list that changed; HandleEvent acts only on the mode list.
    int32_t gadget = 0;
    // The chosen entry, taken over unchanged as the mode: 0 for camera, 1 for canvas, in the order
    // in which Layout appends them.
    int32_t index = 0;
};

// Takes 64 bits so that a caller can add a step to a size without overflow before the value is
// held: 32000 plus 500 comes back as 32000, and 0 as 1. A camera size held here can also serve as
// the divisor that turns a canvas size into a multiplier.
int32_t NpClampSize(int64_t value) {
    return int32_t(std::clamp<int64_t>(value, 1, 32000));
}

double NpClampRate(double value) {
    return std::clamp(value, 0.01, 200.0);
}

// The multiplier is a factor, not a percentage, so this range shows as 1 to 10000 percent.
double NpClampMultiplier(double value) {
    return std::clamp(value, 0.01, 100.0);
}

// A typed pixel aspect, held between 0.25 and 4, in the internal form.
double NpTypedAspect(double shown) {
    // The clamp comes before the division, so 0 or a negative entry cannot reach the divisor: 2
    // gives 0.5, and 0 is held at 0.25 and gives 4.
    return 1.0 / std::clamp(shown, 0.25, 4.0);
}

// A stored rate (a template's or the settings'), held as a typed one; a value that is not a number keeps the present
// one.
double NpStoredRate(double value, double present) {
    // The test is needed because std::clamp returns a NaN unchanged, all comparisons with it being
    // false.
    return std::isnan(value) ? present : NpClampRate(value);
}

// A stored pixel aspect in the internal form, held where a typed one is; one without an inverse counts as square
// pixels, as a template read at start-up does.
double NpStoredAspect(double internal) {
    // The range 0.25 to 4 is its own inverse, so the limits for the shown number also serve the
    // internal one. The test comes first because NaN would pass the clamp, and 0 or a negative
    // number would become 0.25 instead of square pixels.
    return std::isfinite(internal) && internal > 0.0 ? std::clamp(internal, 0.25, 4.0) : 1.0;
}

// Values outside 0 to 2 become 0, so the result can index kNpFieldOrderTexts.
int32_t NpStoredFieldOrder(int32_t order) {
    return order >= 0 && order <= 2 ? order : 0;
}

// The value shown and given to the document for an internal one; a stored value without an inverse counts as square
// pixels.
double NpShownAspect(double internal) {
    return std::isfinite(internal) && internal > 0.0 ? 1.0 / internal : 1.0;
}

// The canvas size of a camera size and a multiplier: the ceiling of the product, kept within what a size can hold.
int32_t NpScaledSize(int32_t size, double multiplier) {
    // Rounding up never gives a canvas smaller than the exact product: 1001 times 1.5 is 1501.5
    // and gives 1502.
    const double product = std::ceil(double(size) * multiplier);
    // Written as a negated comparison so that a NaN product also ends here. Both limits are tested
    // before the conversion, since converting a double outside the int32_t range is undefined.
    if (!(product > -2147483648.0))
        return 0;
    return product < 2147483647.0 ? int32_t(product) : 2147483647;
}

// Text that is not a number reads as 0.
int64_t NpTextInteger(const cWString& text) {
    // The callers clamp the result, so a size field holding no number ends up as 1.
    return ParseSignedDecimal(text.Text());
}

cWString NpSizeText(int32_t value) {
    return cWString::Format(u"%d", value);
}

cWString NpRealText(double value) {
    return cWString::Format(u"%.3f", value);
}

cWString NpConfigText(const char16_t* key, const cWString& defaultText) {
    return GetConfigString(cWString(kNewProjectSection), cWString(key), defaultText);
}

void NpWriteConfig(const char16_t* key, const cWString& text) {
    SetConfigString(cWString(kNewProjectSection), cWString(key), text);
}

// The field order's name, or empty for a value without one.
cWString NpFieldOrderText(int32_t order) {
    // The range is tested before the array is indexed. Refresh takes the empty result as a sign to
    // leave the label alone.
    return order >= 0 && order <= 2 ? Text(kNpFieldOrderTexts[order]) : cWString();
}

bool NpPopupAt(cAIMenu& menu, cAIRequester* requester, int32_t gadget, int32_t& chosen) {
    // Runs the menu below the gadget and hands back the chosen item's value. Item values must
    // therefore be zero or more, since a negative one reads as nothing chosen.
    chosen = cAIMenu::PopupAtGadget(&menu, -1, kMenuBelow, requester, gadget);
    return chosen >= 0;
}

// The frame-rate menu for one rate: the chosen rate, or false when nothing was chosen.
bool NpPopupFrameRate(cAIRequester* requester, int32_t gadget, double current, double& rate) {
    cAIMenu menu;
    // The mark needs an exactly equal rate: 25 marks its item, while a typed 23.976 leaves the
    // menu without a mark.
    for (int32_t i = 0; i < int32_t(std::size(kNpFrameRates)); ++i)
        menu.AddItem(cWString(kNpFrameRateTexts[i]), i, kNpFrameRates[i] == current ? kMenuItemMarked : 0, nullptr,
                     nullptr);
    int32_t chosen = -1;
    // On this path the result argument stays untouched. Callers rely on that, since they pass the
    // same member as the present value and as the result.
    if (!NpPopupAt(menu, requester, gadget, chosen) || chosen >= int32_t(std::size(kNpFrameRates)))
        return false;
    rate = kNpFrameRates[chosen];
    return true;
}

bool NpPopupAspect(cAIRequester* requester, int32_t gadget, double current, double& aspect) {
    cAIMenu menu;
    for (int32_t i = 0; i < int32_t(std::size(kNpAspects)); ++i)
        menu.AddItem(Text(kNpAspectTexts[i]), i, std::fabs(kNpAspects[i] - current) < 0.00001 ? kMenuItemMarked : 0,
                     nullptr, nullptr);
    int32_t chosen = -1;
    if (!NpPopupAt(menu, requester, gadget, chosen) || chosen >= int32_t(std::size(kNpAspects)))
        return false;
    aspect = kNpAspects[chosen];
    return true;
}

bool NpPopupFieldOrder(cAIRequester* requester, int32_t gadget, int32_t current, int32_t& order) {
    cAIMenu menu;
    // The item's value is the field order itself, so the choice can be stored without a lookup.
    for (int32_t i = 0; i < 3; ++i)
        menu.AddItem(Text(kNpFieldOrderTexts[i]), i, i == current ? kMenuItemMarked : 0, nullptr, nullptr);
    int32_t chosen = -1;
    if (!NpPopupAt(menu, requester, gadget, chosen) || chosen > 2)
        return false;
    order = chosen;
    return true;
}

// The first preset of the list whose five values equal the given ones (reals compared exactly).
const cConfigPageSize* NpFindPreset(const cPointerArray& list, int32_t width, int32_t height, double rate,
                                    double pixelAspect, int32_t fieldOrder) {
    // The list's order decides when several presets match. A null result means that the values are
    // a custom set.
    for (int32_t i = 0; i < list.Count(); ++i) {
        const cConfigPageSize* preset = PageSizeAt(list, i);
        if (preset->Matches(width, height, rate, pixelAspect, fieldOrder))
            return preset;
    }
    return nullptr;
}

} // namespace

// Names the preset that fits the values, trying the list fetched with false before the one fetched
// with true, so a match in the first wins. Values without a preset get the no-preset text.
cWString FindPresetName(int32_t width, int32_t height, double rate, double pixelAspect, int32_t fieldOrder) {
    for (const bool withProject : {false, true}) {
        // Each call rebuilds the list: the name is taken before the next one.
        const cConfigPageSize* preset =
            NpFindPreset(GetPageSizes(withProject), width, height, rate, pixelAspect, fieldOrder);
        if (preset != nullptr) {
            cWString name = MultiByteToWString(preset->name.c_str(), 1);
            // A slash in the name becomes a space, so "HD/25" is shown as "HD 25".
            name.ReplaceAll(u"/", 1, u" ", 1);
            return name;
        }
    }
    return Text(kNpTextNoPreset);
}

// Has to run after each change of cameraWidth or widthMultiplier, as canvasWidth is stored and not
// computed on use. 1920 with a multiplier of 1.5 gives 2880.
void cPanelNewProject::DeriveCanvasWidth() {
    canvasWidth = NpScaledSize(cameraWidth, widthMultiplier);
}

void cPanelNewProject::DeriveCanvasHeight() {
    canvasHeight = NpScaledSize(cameraHeight, heightMultiplier);
}

// Resets the whole canvas from the camera after the camera was replaced as a set, by the settings,
// a template or a preset. The multipliers are kept and applied to the new size. The field order
// becomes 0 and does not follow the camera's, unlike a choice in the camera's field-order menu.
void cPanelNewProject::CanvasFollowsCamera() {
    DeriveCanvasWidth();
    DeriveCanvasHeight();
    canvasRate = cameraRate;
    canvasAspect = cameraAspect;
    canvasFieldOrder = 0;
}

// Reads the camera, multipliers and mode, each with a default and held in range, as the
// configuration can contain anything. Canvas values are not stored; they are derived at the end,
// so the camera and multipliers must be read first.
void cPanelNewProject::LoadSettings() {
    cameraWidth = NpClampSize(NpConfigText(u"CameraWidth", NpSizeText(1920)).ToInt());
    cameraHeight = NpClampSize(NpConfigText(u"CameraHeight", NpSizeText(1080)).ToInt());
    cameraRate = NpStoredRate(NpConfigText(u"CameraFrameRate", NpRealText(24.0)).ToDouble(), 24.0);
    cameraAspect = NpStoredAspect(NpConfigText(u"CameraPixelAspectRatio", NpRealText(1.0)).ToDouble());
    cameraFieldOrder = NpStoredFieldOrder(NpConfigText(u"CameraFieldOrder", NpSizeText(0)).ToInt());
    const double widthStored = NpConfigText(u"CameraMultiplierWidth", NpRealText(widthMultiplier)).ToDouble();
    const double heightStored = NpConfigText(u"CameraMultiplierHeight", NpRealText(heightMultiplier)).ToDouble();
    // A NaN would pass the clamp, so the multiplier the panel already has is kept instead.
    widthMultiplier = std::isnan(widthStored) ? widthMultiplier : NpClampMultiplier(widthStored);
    heightMultiplier = std::isnan(heightStored) ? heightMultiplier : NpClampMultiplier(heightStored);
    // Any stored value other than 1 selects the camera mode, so mode is 0 or 1 from here on.
    mode = NpConfigText(u"CameraCurrentMode", NpSizeText(mode)).ToInt() == 1 ? 1 : 0;
    CanvasFollowsCamera();
    Refresh();
}

// Writes the keys that LoadSettings reads, plus the template's name. The aspect is stored in the
// internal form, so an aspect shown as 2.000 is stored as 0.500.
void cPanelNewProject::SaveSettings() {
    NpWriteConfig(u"Template", GetTemplateName());
    NpWriteConfig(u"CameraWidth", NpSizeText(cameraWidth));
    NpWriteConfig(u"CameraHeight", NpSizeText(cameraHeight));
    NpWriteConfig(u"CameraFrameRate", NpRealText(cameraRate));
    NpWriteConfig(u"CameraPixelAspectRatio", NpRealText(cameraAspect));
    NpWriteConfig(u"CameraFieldOrder", NpSizeText(cameraFieldOrder));
    NpWriteConfig(u"CameraMultiplierWidth", NpRealText(widthMultiplier));
    NpWriteConfig(u"CameraMultiplierHeight", NpRealText(heightMultiplier));
    NpWriteConfig(u"CameraCurrentMode", NpSizeText(mode));
}

// Copies the members to the gadgets and reads nothing back, so a member must be up to date before
// the call. An entry that was clamped shows its corrected value through this. The gadgets of both
// modes are written, whichever set Layout has made.
void cPanelNewProject::Refresh() {
    if (window == nullptr)
        return;
    cAIRequester* w = window;
    const cWString& templateName = GetTemplateName();
    w->SetGadgetLabel(kNewProjectTemplate,
                      templateName.IsEmpty() ? Text(kNpTextNoTemplate) : ProjectTemplateName(templateName));
    w->SetGadgetLabel(kNewProjectPreset,
                      FindPresetName(cameraWidth, cameraHeight, cameraRate, cameraAspect, cameraFieldOrder));
    cAIRequester::SetStringGadgetText(w, kNewProjectCameraWidth, NpSizeText(cameraWidth));
    cAIRequester::SetStringGadgetText(w, kNewProjectCameraHeight, NpSizeText(cameraHeight));
    cAIRequester::SetStringGadgetText(w, kNewProjectCameraRate, NpRealText(cameraRate));
    cAIRequester::SetStringGadgetText(w, kNewProjectCameraAspect, NpRealText(NpShownAspect(cameraAspect)));
    const cWString cameraOrder = NpFieldOrderText(cameraFieldOrder);
    // The camera's order also goes to the fixed canvas column, which stands for the camera's
    // values in mode 0.
    if (!cameraOrder.IsEmpty()) {
        w->SetGadgetLabel(kNewProjectCameraFieldOrder, cameraOrder);
        w->SetGadgetLabel(kNpFixedCanvasFieldOrder, cameraOrder);
    }
    // Shown as a percentage, so 1.5 reads 150.00; TextCommitted divides by 100 on the way back.
    cAIRequester::SetStringGadgetText(w, kNewProjectWidthMultiplier, cWString::Format(u"%.2f", widthMultiplier * 100));
    cAIRequester::SetStringGadgetText(w, kNewProjectHeightMultiplier,
                                      cWString::Format(u"%.2f", heightMultiplier * 100));
    cAIRequester::SetStringGadgetText(w, kNewProjectCanvasWidth, NpSizeText(canvasWidth));
    cAIRequester::SetStringGadgetText(w, kNewProjectCanvasHeight, NpSizeText(canvasHeight));
    cAIRequester::SetStringGadgetText(w, kNewProjectCanvasRate, NpRealText(canvasRate));
    cAIRequester::SetStringGadgetText(w, kNewProjectCanvasAspect, NpRealText(NpShownAspect(canvasAspect)));
    const cWString canvasOrder = NpFieldOrderText(canvasFieldOrder);
    if (!canvasOrder.IsEmpty())
        w->SetGadgetLabel(kNewProjectCanvasFieldOrder, canvasOrder);
    const cWString hundred = cWString::Format(u"%.2f%%", 100.0);
    w->SetGadgetLabel(kNewProjectFixedWidthMultiplier, hundred);
    w->SetGadgetLabel(kNewProjectFixedHeightMultiplier, hundred);
    // The fixed canvas column shows the camera's values, not the canvas members, because mode 0
    // makes the document from the camera.
    w->SetGadgetLabel(kNewProjectFixedCanvasWidth, NpSizeText(cameraWidth));
    w->SetGadgetLabel(kNpFixedCanvasHeight, NpSizeText(cameraHeight));
    w->SetGadgetLabel(kNpFixedCanvasRate, NpRealText(cameraRate));
    w->SetGadgetLabel(kNpFixedCanvasAspect, NpRealText(NpShownAspect(cameraAspect)));
}

// With first set, creates the window and loads the settings; otherwise clears the gadgets of the
// old mode for a new layout. The members survive a rebuild, so switching modes loses no values.
void cPanelNewProject::Build(bool first) {
    if (first) {
        window = CreateRequester(cIntRect{false, 0, 0, kNewProjectWidth, kNewProjectHeight}, kNewProjectFlags,
                                 Text(kNpTextTitle), NewProjectPanelCallback);
        if (window == nullptr)
            return;
        // Must come before Layout, which picks its gadgets by mode. The gadgets do not exist yet,
        // so it is the Refresh at the end of Build that fills them.
        LoadSettings();
    } else if (window != nullptr) {
        // Everything but the mode choice, whose change is being reported: it stays and shows the new mode already.
        window->RemoveGadgetRange(kNpTemplateLabel, kNewProjectTemplate);
        // The ids declared at the top, from the camera header at 103 to the template separator at
        // 162, fall in this range. A new gadget that differs between modes needs an id inside one
        // of the two ranges, or it would outlive the change.
        window->RemoveGadgetRange(kNpCameraHeader, kNpTemplateSeparator);
    }
    if (window == nullptr)
        return;
    cAIRequester::BeginUpdate(window);
    Layout();
    cAIRequester::EndUpdate(window);
    // Connects the window to this panel. On the first build the callback finds no panel before
    // this point and just answers 1, so events raised during creation and layout do not reach
    // HandleEvent.
    cAIRequester::SetUserData(window, this);
    Refresh();
}

// Places the gadgets from top to bottom, with y as the running position, and leaves the values to
// Refresh. Mode 1 gets editable multiplier and canvas gadgets; mode 0 gets disabled texts under
// separate ids in the same places.
void cPanelNewProject::Layout() {
    cAIRequester* w = window;
    const cIntRect area = w->GetRect(3);
    const int32_t left = area.x;
    const int32_t width = area.width;
    int32_t y = area.y;

    const int32_t labelWidth = 80;
    w->AddText(kNpTemplateLabel, cIntRect{false, left, y, labelWidth, kNpRow}, Text(kNpTextTemplateLabel));
    w->AddValueField(kNewProjectTemplate, cIntRect{false, left + labelWidth + 2, y, width - labelWidth - 2, kNpRow},
                     cWString());
    w->SetGadgetHelp(kNewProjectTemplate, Text(kNpHelpTemplate), cWString());
    y += kNpRow + 2;
    w->AddSeparator(kNpTemplateSeparator, 0, cIntRect{false, left, y, width, 2}, cWString());
    y += 4;
    cWStringList modes;
    modes.Append(Text(kNpTextModeCamera));
    modes.Append(Text(kNpTextModeCanvas));
    w->AddChoiceList(kNewProjectMode, cIntRect{false, left + 51, y, width - 102, 19}, modes, mode);
    y += 19 + 2;
    w->AddSeparator(kNpModeSeparator, 0, cIntRect{false, left, y, width, 2}, cWString());
    y += 4;

    // Three columns: the camera (three eighths of the width), the multipliers and the canvas.
    const int32_t cameraColumn = width * 3 / 8;
    const int32_t gap = 6;
    const int32_t multiplierLeft = left + cameraColumn + gap;
    const int32_t multiplierColumn = width / 5;
    const int32_t canvasLeft = multiplierLeft + multiplierColumn + gap;
    // The canvas takes what is left over, including the rounding of the divisions. With a width of
    // 400 the camera gets 150, the multipliers 80, and the canvas starts at 242 and is 158 wide.
    const int32_t canvasColumn = left + width - canvasLeft;
    const int32_t rowLabel = 74;
    const bool scaled = mode == 1;

    w->AddText(kNpCameraHeader, cIntRect{false, left, y, cameraColumn, kNpRow},
               Text(scaled ? kNpTextCameraHeader : kNpTextCameraHeaderAlone));
    w->AddText(kNpMultiplierHeader, cIntRect{false, multiplierLeft, y, multiplierColumn, kNpRow},
               Text(kNpTextMultiplierHeader));
    w->AddText(kNpCanvasHeader, cIntRect{false, canvasLeft, y, canvasColumn, kNpRow}, Text(kNpTextCanvasHeader));
    y += kNpRowPitch;
    w->AddValueField(kNewProjectPreset, cIntRect{false, left, y, cameraColumn, kNpRow}, cWString());
    w->SetGadgetHelp(kNewProjectPreset, Text(kNpHelpPreset), cWString());
    y += kNpRowPitch;

    // One column of rows: a label, then a field with a step handle or a menu button, or a chooser.
    struct sColumn {
        int32_t x;
        int32_t width;
        // Ids in row order: width, height, rate, aspect, field order. The label and help texts and
        // the fixed canvas ids below use the same order.
        int32_t labels[5];
        int32_t fields[4]; // width, height, rate, aspect
        // The first two are step handles and the last two open menus.
        int32_t buttons[4];
        int32_t fieldOrder;
    };
    const sColumn camera{
        left,
        cameraColumn,
        {kNpCameraWidthLabel, kNpCameraHeightLabel, kNpCameraRateLabel, kNpCameraAspectLabel, kNpCameraFieldOrderLabel},
        {kNewProjectCameraWidth, kNewProjectCameraHeight, kNewProjectCameraRate, kNewProjectCameraAspect},
        {kNewProjectCameraWidthStep, kNewProjectCameraHeightStep, kNewProjectCameraRateMenu,
         kNewProjectCameraAspectMenu},
        kNewProjectCameraFieldOrder};
    const sColumn canvas{
        canvasLeft,
        canvasColumn,
        {kNpCanvasWidthLabel, kNpCanvasHeightLabel, kNpCanvasRateLabel, kNpCanvasAspectLabel, kNpCanvasFieldOrderLabel},
        {kNewProjectCanvasWidth, kNewProjectCanvasHeight, kNewProjectCanvasRate, kNewProjectCanvasAspect},
        {kNewProjectCanvasWidthStep, kNewProjectCanvasHeightStep, kNewProjectCanvasRateMenu,
         kNewProjectCanvasAspectMenu},
        kNewProjectCanvasFieldOrder};
    const uint32_t labels[5] = {kNpTextWidth, kNpTextHeight, kNpTextRate, kNpTextAspect, kNpTextFieldOrder};
    const uint32_t helps[5] = {kNpHelpWidth, kNpHelpHeight, kNpHelpRate, kNpHelpAspect, kNpHelpFieldOrder};
    const int32_t fixedCanvas[5] = {kNewProjectFixedCanvasWidth, kNpFixedCanvasHeight, kNpFixedCanvasRate,
                                    kNpFixedCanvasAspect, kNpFixedCanvasFieldOrder};
    // Kept apart from y so that both columns and the multipliers start at the same height and
    // their rows line up.
    const int32_t rowsTop = y;
    for (const sColumn* column : {&camera, &canvas}) {
        // The camera column is editable in both modes, the canvas column only when it is scaled.
        const bool live = column == &camera || scaled;
        const int32_t fieldX = column->x + rowLabel;
        // Leaves one pixel between field and button: a column of 150 gives a field of 58, then the
        // gap, then the 17 wide button ending at the column's edge.
        const int32_t fieldWidth = column->width - rowLabel - kNpHandle - 1;
        for (int32_t row = 0; row < 5; ++row) {
            const int32_t rowY = rowsTop + row * kNpRowPitch;
            w->AddText(column->labels[row], cIntRect{false, column->x, rowY, rowLabel - 2, kNpRow}, Text(labels[row]));
            if (!live) {
                w->AddInvertedText(fixedCanvas[row], cIntRect{false, fieldX, rowY, column->width - rowLabel, kNpRow},
                                   cWString());
                w->EnableGadget(fixedCanvas[row], 0);
                w->EnableGadget(column->labels[row], 0);
                continue;
            }
            // The field order is a single chooser over the full width, which is why the field and
            // button arrays stop at four entries.
            if (row == 4) {
                w->AddValueField(column->fieldOrder, cIntRect{false, fieldX, rowY, column->width - rowLabel, kNpRow},
                                 cWString());
                w->SetGadgetHelp(column->fieldOrder, Text(helps[row]), cWString());
                continue;
            }
            w->AddStringGadget(column->fields[row], cIntRect{false, fieldX, rowY, fieldWidth, kNpRow}, cWString());
            w->SetGadgetHelp(column->fields[row], Text(helps[row]), cWString());
            const cIntRect button{false, fieldX + fieldWidth + 1, rowY, kNpHandle, kNpRow};
            if (row < 2)
                w->AddGadgetKind14(column->buttons[row], button, cWString());
            else
                w->AddValueField(column->buttons[row], button, cWString());
        }
    }

    // The multipliers beside the width and height rows.
    const int32_t multipliers[2] = {kNewProjectWidthMultiplier, kNewProjectHeightMultiplier};
    const int32_t multiplierSteps[2] = {kNewProjectWidthMultiplierStep, kNewProjectHeightMultiplierStep};
    const int32_t fixedMultipliers[2] = {kNewProjectFixedWidthMultiplier, kNewProjectFixedHeightMultiplier};
    const int32_t times[2] = {kNpWidthTimes, kNpHeightTimes};
    // Only width and height are scaled, so the two rows sit beside the first two camera rows.
    for (int32_t row = 0; row < 2; ++row) {
        const int32_t rowY = rowsTop + row * kNpRowPitch;
        w->AddText(times[row], cIntRect{false, multiplierLeft, rowY, 10, kNpRow}, cWString(u"x"));
        const int32_t fieldX = multiplierLeft + 12;
        if (scaled) {
            // The 12 pixels are the space of the "x" and its gap; the rest is field, one pixel and
            // handle, so a column of 80 leaves a field of 50.
            const int32_t fieldWidth = multiplierColumn - 12 - kNpHandle - 1;
            w->AddStringGadget(multipliers[row], cIntRect{false, fieldX, rowY, fieldWidth, kNpRow}, cWString());
            w->SetStringGadgetSuffix(multipliers[row], Text(kNpTextPercentUnit));
            w->AddGadgetKind14(multiplierSteps[row], cIntRect{false, fieldX + fieldWidth + 1, rowY, kNpHandle, kNpRow},
                               cWString());
        } else {
            w->AddInvertedText(fixedMultipliers[row], cIntRect{false, fieldX, rowY, multiplierColumn - 12, kNpRow},
                               cWString());
            w->EnableGadget(fixedMultipliers[row], 0);
            w->EnableGadget(times[row], 0);
        }
    }
    if (!scaled) {
        w->EnableGadget(kNpMultiplierHeader, 0);
        w->EnableGadget(kNpCanvasHeader, 0);
    }

    // Measured from the bottom of the area and not from y, so the button's place does not depend
    // on the rows above.
    const int32_t buttonY = area.y + area.height - kNpRow;
    w->AddSeparator(kNpButtonSeparator, 0, cIntRect{false, left, buttonY - 3, width, 2}, cWString());
    w->AddActionButton(kNewProjectCreate,
                       cIntRect{false, left + (width - kNpCreateWidth) / 2, buttonY, kNpCreateWidth, kNpRow},
                       Text(kNpTextCreate));
    w->SetGadgetHelp(kNewProjectCreate, Text(kNpHelpCreate), cWString());
}

// Sets the template name and takes the camera from the template's file. Choosing no template
// clears the name and leaves the camera as it is. The name is held outside the panel: SaveSettings
// and RunNewProjectPanel read it from there.
void cPanelNewProject::ChooseTemplate() {
    std::vector<sProjectTemplate> templates;
    if (!ListProjectTemplates(templates))
        return;
    cAIMenu menu;
    menu.AddItem(Text(kNpTextNoTemplate), kNpTemplateNone, 0, nullptr, nullptr);
    menu.AddSeparator();
    for (int32_t i = 0; i < int32_t(templates.size()); ++i)
        menu.AddItem(templates[size_t(i)].Label(), i, kMenuItemEscapeSlash, nullptr, nullptr);
    int32_t chosen = -1;
    if (!NpPopupAt(menu, window, kNewProjectTemplate, chosen))
        return;
    // Tested before the range check, which would otherwise reject this value as an index past the
    // end.
    if (chosen == kNpTemplateNone) {
        SetTemplateName(cWString());
        return;
    }
    if (chosen >= int32_t(templates.size()))
        return;
    const cWString& fileName = templates[size_t(chosen)].fileName;
    SetTemplateName(fileName);
    const cConfigFile file(ProjectTemplatePath(fileName));
    // The template's camera, held as typed values are.
    cameraWidth = NpClampSize(file.GetInt(u"project", u"width", cameraWidth));
    // The present value is passed along as the fallback for a key the file does not have.
    cameraHeight = NpClampSize(file.GetInt(u"project", u"height", cameraHeight));
    cameraRate = NpStoredRate(file.GetDouble(u"project", u"framerate", cameraRate), cameraRate);
    cameraAspect = NpStoredAspect(file.GetDouble(u"project", u"aspectratio", cameraAspect));
    cameraFieldOrder = NpStoredFieldOrder(file.GetInt(u"project", u"fieldorder", cameraFieldOrder));
    CanvasFollowsCamera();
}

// Offers the presets and copies the chosen one's five values to the camera. The item values are
// indices into this very list, so it must not be fetched again before the preset has been read.
void cPanelNewProject::ChoosePreset() {
    const cPointerArray& presets = GetPageSizes(true);
    cAIMenu menu;
    for (int32_t i = 0; i < presets.Count(); ++i) {
        const cConfigPageSize* preset = PageSizeAt(presets, i);
        const bool marked = preset->Matches(cameraWidth, cameraHeight, cameraRate, cameraAspect, cameraFieldOrder);
        menu.AddItem(MultiByteToWString(preset->name.c_str(), 1), i, marked ? kMenuItemMarked : 0, nullptr, nullptr);
    }
    int32_t chosen = -1;
    if (!NpPopupAt(menu, window, kNewProjectPreset, chosen) || chosen >= presets.Count())
        return;
    const cConfigPageSize* preset = PageSizeAt(presets, chosen);
    // The values are copied while the list is still the one the menu was built from; the Refresh
    // that follows rebuilds it in FindPresetName.
    cameraWidth = preset->width;
    cameraHeight = preset->height;
    cameraRate = preset->frameRate;
    cameraAspect = preset->pixelAspect;
    cameraFieldOrder = preset->fieldMode;
    CanvasFollowsCamera();
}

// The present rate goes in by value and the same member receives the result, so a dismissed menu
// changes nothing. A choice also replaces the canvas rate, whereas the canvas menu below leaves
// the camera's alone.
void cPanelNewProject::ChooseFrameRate() {
    if (NpPopupFrameRate(window, kNewProjectCameraRateMenu, cameraRate, cameraRate))
        canvasRate = cameraRate;
}

void cPanelNewProject::ChooseCanvasFrameRate() {
    NpPopupFrameRate(window, kNewProjectCanvasRateMenu, canvasRate, canvasRate);
}

// Asks only about the field order that the document will get: the camera's in mode 0, the canvas's
// in mode 1. With an order of 0 there it answers true without a question.
bool cPanelNewProject::ConfirmFieldOrder() {
    const bool needed = (mode == 0 && cameraFieldOrder != 0) || (mode == 1 && canvasFieldOrder != 0);
    return !needed || nBase::nUserInteraction::AskYesNoDefault(Text(kNpQuestionFieldOrder));
}

// Reached from the button and from the Return key. Declining the question leaves the panel open.
void cPanelNewProject::Create() {
    if (!ConfirmFieldOrder())
        return;
    // Set before the window goes, as RunNewProjectPanel reads it once the modal run has ended.
    accepted = true;
    cAIRequester::Delete(window);
}

// Takes over a finished entry, converts and clamps it, updates what depends on it, and has Refresh
// show the result. A camera size keeps the multiplier and moves the canvas; a canvas size keeps
// the camera and moves the multiplier. With a camera width of 1920, a canvas of 3840 gives 2.0,
// and changing the camera to 1280 then gives 2560.
void cPanelNewProject::TextCommitted(int32_t gadget) {
    const cWString text = cAIRequester::GetGadgetText(window, gadget);
    switch (gadget) {
    case kNewProjectCameraWidth:
        cameraWidth = NpClampSize(NpTextInteger(text));
        DeriveCanvasWidth();
        break;
    case kNewProjectCameraHeight:
        cameraHeight = NpClampSize(NpTextInteger(text));
        DeriveCanvasHeight();
        break;
    case kNewProjectCameraRate:
        cameraRate = NpClampRate(text.ToDouble());
        // The canvas rate follows the camera's, but a rate typed for the canvas does not go back.
        // The aspect works the same way.
        canvasRate = cameraRate;
        break;
    case kNewProjectCameraAspect:
        cameraAspect = NpTypedAspect(text.ToDouble());
        canvasAspect = cameraAspect;
        break;
    case kNewProjectWidthMultiplier:
        // The field holds a percentage: 150 becomes 1.5.
        widthMultiplier = NpClampMultiplier(text.ToDouble() / 100);
        DeriveCanvasWidth();
        break;
    case kNewProjectHeightMultiplier:
        heightMultiplier = NpClampMultiplier(text.ToDouble() / 100);
        DeriveCanvasHeight();
        break;
    // The canvas size typed sets the multiplier, which may then lie outside what typing it allows.
    case kNewProjectCanvasWidth:
        canvasWidth = NpClampSize(NpTextInteger(text));
        // Kept unclamped so that the typed canvas size stands: a camera width of 100 with a canvas
        // of 32000 gives 320.
        widthMultiplier = double(canvasWidth) / cameraWidth;
        break;
    case kNewProjectCanvasHeight:
        canvasHeight = NpClampSize(NpTextInteger(text));
        heightMultiplier = double(canvasHeight) / cameraHeight;
        break;
    case kNewProjectCanvasRate:
        canvasRate = NpClampRate(text.ToDouble());
        break;
    case kNewProjectCanvasAspect:
        canvasAspect = NpTypedAspect(text.ToDouble());
        break;
    case kNewProjectCreate:
        Create();
        // The window may be gone by now, so the method leaves without a refresh.
        return;
    default:
        return;
    }
    Refresh();
}

// Applies the movement of a step handle, with the same dependencies between camera, multiplier and
// canvas as in TextCommitted. The amount may be negative.
void cPanelNewProject::Stepped(int32_t gadget, int32_t amount) {
    switch (gadget) {
    case kNewProjectCameraWidthStep:
        // Widened before the addition, so a large amount is clamped instead of overflowing.
        cameraWidth = NpClampSize(int64_t(cameraWidth) + amount);
        DeriveCanvasWidth();
        break;
    case kNewProjectCameraHeightStep:
        cameraHeight = NpClampSize(int64_t(cameraHeight) + amount);
        DeriveCanvasHeight();
        break;
    case kNewProjectWidthMultiplierStep:
        // One unit is one percentage point: 25 units raise 1.0 to 1.25, and a width of 1920 then
        // gives 2400. The clamp also pulls back a multiplier that a canvas size had set beyond
        // 100.
        widthMultiplier = NpClampMultiplier(widthMultiplier + amount * 0.01);
        DeriveCanvasWidth();
        break;
    case kNewProjectHeightMultiplierStep:
        heightMultiplier = NpClampMultiplier(heightMultiplier + amount * 0.01);
        DeriveCanvasHeight();
        break;
    case kNewProjectCanvasWidthStep:
        canvasWidth = NpClampSize(int64_t(canvasWidth) + amount);
        widthMultiplier = double(canvasWidth) / cameraWidth;
        break;
    case kNewProjectCanvasHeightStep:
        canvasHeight = NpClampSize(int64_t(canvasHeight) + amount);
        heightMultiplier = double(canvasHeight) / cameraHeight;
        break;
    default:
        return;
    }
    Refresh();
}

// Each of these gadgets opens a menu. Refresh follows even if the menu was dismissed, which only
// writes the unchanged values again.
void cPanelNewProject::Pressed(int32_t gadget) {
    switch (gadget) {
    case kNewProjectTemplate:
        ChooseTemplate();
        break;
    case kNewProjectPreset:
        ChoosePreset();
        break;
    case kNewProjectCameraRateMenu:
        ChooseFrameRate();
        break;
    case kNewProjectCanvasRateMenu:
        ChooseCanvasFrameRate();
        break;
    // A choice for the camera carries over to the canvas; the canvas menus change only the canvas.
    case kNewProjectCameraAspectMenu:
        if (NpPopupAspect(window, gadget, cameraAspect, cameraAspect))
            canvasAspect = cameraAspect;
        break;
    case kNewProjectCanvasAspectMenu:
        NpPopupAspect(window, gadget, canvasAspect, canvasAspect);
        break;
    case kNewProjectCameraFieldOrder:
        if (NpPopupFieldOrder(window, gadget, cameraFieldOrder, cameraFieldOrder))
            canvasFieldOrder = cameraFieldOrder;
        break;
    case kNewProjectCanvasFieldOrder:
        NpPopupFieldOrder(window, gadget, canvasFieldOrder, canvasFieldOrder);
        break;
    default:
        return;
    }
    Refresh();
}

// Sorts the window's events. What data points to depends on the code, so the pointer made here is
// used only under the pressed, released and drag codes. The answer is 1 for every event.
int64_t cPanelNewProject::HandleEvent(cAIRequester* requester, uint32_t code, void* data) {
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    switch (code) {
    case kEventCreated:
        window = requester;
        break;
    case kEventDeleted:
        // Lets Refresh and Build see that there is no window any more. RunNewProjectPanel keeps
        // its own copy for the check after the run.
        window = nullptr;
        break;
    case kEventTextEdited:
        if (auto* change = static_cast<cStringChangeRecord*>(data)) {
            // Limits the characters while typing; the range is applied only when TextCommitted
            // takes the finished text. Sizes accept digits, rates, aspects and multipliers an
            // unsigned real.
            if (change->gadget == kNewProjectCameraWidth || change->gadget == kNewProjectCameraHeight)
                KeepDigits(change->text);
            else if (change->gadget == kNewProjectCameraRate || change->gadget == kNewProjectCameraAspect ||
                     change->gadget == kNewProjectWidthMultiplier || change->gadget == kNewProjectHeightMultiplier)
                KeepUnsignedReal(change->text);
        }
        break;
    case kEventPressed:
        if (pointer != nullptr)
            Pressed(pointer->gadget);
        break;
    case kEventReleased:
        // The Create button arrives this way too, and TextCommitted hands it on.
        if (pointer != nullptr)
            TextCommitted(pointer->gadget);
        break;
    case kEventDragStep:
        if (pointer != nullptr)
            Stepped(pointer->gadget, pointer->value);
        break;
    case kNpEventChoice:
        if (const auto* choice = static_cast<const sNewProjectChoice*>(data);
            choice != nullptr && choice->gadget == kNewProjectMode) {
            // Set before the rebuild, since Layout reads it to choose between editable and fixed
            // gadgets.
            mode = choice->index;
            Build(false);
        }
        break;
    case kNpEventKeys:
        if (const auto* typed = static_cast<const cAITypedText*>(data); typed != nullptr && !typed->text.IsEmpty()) {
            // 13 is Return and acts like the Create button; 27 is Escape, which closes the window
            // with accepted still false.
            if (typed->text[0] == 13)
                Create();
            else if (typed->text[0] == 27)
                cAIRequester::Delete(requester);
        }
        break;
    default:
        break;
    }
    return 1;
}

// The window's user data is the panel, set in Build and cleared before a leftover window is
// deleted. Without it the event gets the default answer of 1.
int64_t NewProjectPanelCallback(cAIRequester* requester, uint32_t code, void* data) {
    auto* panel = static_cast<cPanelNewProject*>(cAIRequester::GetUserData(requester));
    return panel != nullptr ? panel->HandleEvent(requester, code, data) : 1;
}

// Runs the panel from start to end and, if it was accepted, makes the document and activates it. A
// cancelled run changes neither the project nor the saved settings.
void RunNewProjectPanel() {
    cPanelNewProject panel;
    panel.Build(true);
    // A copy of the pointer, because the panel's own becomes null when the window is deleted.
    cAIRequester* window = panel.window;
    if (window == nullptr)
        return;
    panel.accepted = false;
    // Remembered because a later window could be given the same address; only pointer and serial
    // together identify this one.
    const int32_t serial = window->mSerial;
    cAIRequester::RunModal(window, 0);
    // A run ended another way (the program's quit request) leaves the window: it goes, and nothing is made.
    if (IsRequesterValid(window) && window->mSerial == serial) {
        // The panel is detached first, so the delete event gets the default answer and the window
        // keeps no pointer to this stack object.
        cAIRequester::SetUserData(window, nullptr);
        cAIRequester::Delete(window);
    }
    if (!panel.accepted)
        return;
    cMultiProject* current = GetCurrentProject();
    // Read while the former project is still current, so that the new one starts at the same
    // frame; without a project it is 1.
    const int32_t startFrame = current != nullptr ? current->GetStartFrame() : 1;
    const bool scaled = panel.mode == 1;
    // The constructor receives the aspect in the shown form. In mode 0 canvas and camera are the
    // same size, and the canvas members are not used.
    auto* document =
        scaled ? new cStoryboard(panel.canvasWidth, panel.canvasHeight, panel.canvasRate,
                                 NpShownAspect(panel.canvasAspect), panel.canvasFieldOrder, startFrame, false)
               : new cStoryboard(panel.cameraWidth, panel.cameraHeight, panel.cameraRate,
                                 NpShownAspect(panel.cameraAspect), panel.cameraFieldOrder, startFrame, false);
    if (cStoryboard::HasContent(document)) {
        cStoryboardCamera& camera = document->GetCamera();
        // The camera always gets the camera's values, so in mode 1 it can differ from the canvas,
        // such as 1920 wide on 2880.
        camera.width = panel.cameraWidth;
        camera.height = panel.cameraHeight;
        camera.frameRate = panel.cameraRate;
        // Stored in the internal form, unlike the constructor's argument above: an aspect shown as
        // 2 goes in here as 0.5.
        camera.pixelAspectRatio = panel.cameraAspect;
        camera.fieldOrder = panel.cameraFieldOrder;
        if (!GetTemplateName().IsEmpty())
            cMultiProject::LoadTemplate(document->GetShot(0)->GetDrawing(0)->GetContent(), GetTemplateName());
        // Comes after the camera and the template are in place, so the project becomes active in
        // its finished state.
        document->Activate();
        RefreshCurrentImage(true);
    } else {
        // A size no clip can have: nothing is made.
        delete document;
    }
    // Needs only the members and the template name, not the window, which is gone by now. It runs
    // for every accepted panel, even if the document had to be dropped.
    panel.SaveSettings();
}
