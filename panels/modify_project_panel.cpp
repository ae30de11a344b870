/*
 * Lets the user choose size, rate, pixel aspect, field order and rotation for a project and makes
 * a changed copy of it. RunModifyProjectPanel fills the panel record from the project and the
 * configuration, opens the window and blocks until it closes. Window events arrive in
 * ModifyProjectCallback, which changes the record first and then shows it, mostly through
 * UpdateModifyProjectPanel. The project itself is only read until ApplyModifyProject makes the
 * copy and, if asked, closes the source. The pixel aspect is held as the reciprocal of the number
 * the user sees, so each entry, text or preset that meets it has to invert it.
 */
#include "panels/modify_project_panel.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "config/config_access.h"
#include "document/document.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/shot.h"
#include "foundation/geometry.h"
#include "foundation/time_code.h"
#include "foundation/user_interaction.h"
#include "gui/interface_scale.h"
#include "gui/menu.h"
#include "gui/requester.h"
#include "gui/scroller.h"
#include "image/rgba_block.h"
#include "panels/internal/info_picture.h"
#include "panels/page_sizes.h"

namespace {

using nBase::nUserInteraction::LocalizedText;

constexpr const char16_t* kModifyProjectSection = u"ModifyProject";

// Event codes of the window.
constexpr uint32_t kModifyEventClosed = 101;
constexpr uint32_t kModifyEventPressed = 200;
constexpr uint32_t kModifyEventReleased = 201;
constexpr uint32_t kModifyEventDragStep = 212;
constexpr uint32_t kModifyEventSliderMoving = 213;
constexpr uint32_t kModifyEventSliderSet = 214;
constexpr uint32_t kModifyEventKeys = 230;

// Gadgets without a role outside the layout.
constexpr int32_t kModifySeparatorTop = 4;
constexpr int32_t kModifyPresetLabel = 6;
constexpr int32_t kModifyKeepAspectLabel = 7;
constexpr int32_t kModifyWidthLabel = 9;
constexpr int32_t kModifyHeightLabel = 12;
constexpr int32_t kModifyRateLabel = 15;
constexpr int32_t kModifyAspectLabel = 18;
constexpr int32_t kModifyFieldLabel = 21;
constexpr int32_t kModifyRotationLabel = 23;
constexpr int32_t kModifySeparatorOptions = 26;
constexpr int32_t kModifySeparatorColumn = 27;
constexpr int32_t kModifySeparatorSize = 28;
constexpr int32_t kModifySeparatorButtons = 29;
constexpr int32_t kModifyStretchImageLabel = 33;
constexpr int32_t kModifyCorrectAspectLabel = 35;
constexpr int32_t kModifyStretchRateLabel = 37;
constexpr int32_t kModifyInterpolateLabel = 39;
constexpr int32_t kModifyRemoveLabel = 41;

// Texts.
constexpr uint32_t kModifyTitle = 22100;
constexpr uint32_t kModifyAspectSquare = 22103;
constexpr uint32_t kModifyAspectNarrow = 22104;
constexpr uint32_t kModifyAspectWide = 22105;
constexpr uint32_t kModifyFieldTexts = 22120; // + field order: none, upper first, lower first
constexpr uint32_t kModifyOwnValues = 22124;
constexpr uint32_t kModifyNoPreset = 22125;
constexpr uint32_t kModifyOkHelp = 22175;
constexpr uint32_t kModifyCancelHelp = 22176;
constexpr uint32_t kModifyPreviewHelp = 22180;
constexpr uint32_t kModifyFrameHelp = 22181;
constexpr uint32_t kModifySliderHelp = 22182;
constexpr uint32_t kModifyInfoHelp = 22159;
constexpr uint32_t kModifyNewSizeHelp = 22158;
constexpr uint32_t kModifyNewSizeTitle = 22196;
constexpr uint32_t kModifyNewSizeFormat = 22197;
constexpr uint32_t kModifyInfoProject = 22190;
constexpr uint32_t kModifyInfoWidth = 22191;
constexpr uint32_t kModifyInfoHeight = 22192;
constexpr uint32_t kModifyInfoAspect = 22193;
constexpr uint32_t kModifyInfoFields = 22194;
constexpr uint32_t kModifyInfoRate = 22195;

// Layout, interface units.
constexpr int32_t kModifyColumn = 300;
constexpr int32_t kModifyRow = 17;
constexpr int32_t kModifyGap = 2;
constexpr int32_t kModifySmall = 21; // check boxes, drag gadgets, menu fields
constexpr int32_t kModifyButton = 75;
constexpr int32_t kModifyFrameEntry = 85;

// The stored pixel aspects of the aspect menu (shown as 1.000, 0.900 and 1.067).
constexpr double kModifyAspects[] = {1.0, 1.1111111111111112, 0.9372071227741331};
// Rates in hundredths, used directly as menu ids: 2997 is labelled 29.97 and chosen as 2997 *
// 0.01.
constexpr int32_t kModifyRates[] = {1000, 1200, 1250, 1500, 2400, 2500, 2997, 3000, 5000, 6000};
// Preset menu ids are positions in the preset list, so this id has to stay above any position the
// list can reach.
constexpr int32_t kModifyOwnValuesId = 10000;

// The window's place and size, and the rotation the drag gadget has gathered.
cIntRect gModifyProjectRect{false, 100, 100, 764, 397};
int32_t gModifyRotationDrag = 0;

cWString ModifyNumberText(const char16_t* format, double value) {
    return cWString::Format(format, value);
}

void ModifySetEntry(cAIRequester* window, int32_t id, const cWString& text) {
    cAIRequester::SetStringGadgetText(window, id, text);
}

int32_t ModifyEntryInteger(cAIRequester* window, int32_t id) {
    return cAIRequester::GetGadgetText(window, id).ToInt();
}

double ModifyEntryReal(cAIRequester* window, int32_t id) {
    return cAIRequester::GetGadgetText(window, id).ToDouble();
}

// Asks the source project, not the field order chosen in the panel, because the preview and its
// slider show the source's frames.
bool ModifyInterlaced(const ModifyProjectPanel& panel) {
    return panel.document->GetFieldOrder() != 0;
}

// True for 90 and -90, false for 0, 180 and -180. The remainder of a negative angle is negative,
// hence the test against zero rather than a comparison with 90.
bool ModifyIsQuarter(int32_t rotation) {
    return rotation % 180 != 0;
}

// The field order is an offset from the first text number, so it is clamped to keep an unexpected
// value from picking an unrelated text.
cWString ModifyFieldText(int32_t fieldOrder) {
    return LocalizedText(kModifyFieldTexts + uint32_t(std::clamp(fieldOrder, 0, 2)));
}

// The project's current settings, labels right-aligned to 27 % and 72 % of the picture.
void DrawProjectInfo(ModifyProjectPanel& panel) {
    cRGBABlock* image = ClearedInfoPicture(panel.window, kModifyProjectInfo);
    if (image == nullptr)
        return;
    cStoryboard* document = panel.document;
    const int32_t left = image->Width() * 27 / 100;
    const int32_t right = image->Width() * 72 / 100;
    auto row = [&](int32_t column, int32_t line, uint32_t label, const cWString& value) {
        const int32_t top = UiScale(3 + kModifyRow * line);
        const cWString text = LocalizedText(label);
        // The label ends at the column and the value starts there, so the label's width is
        // subtracted; any gap between them has to come from the texts themselves.
        DrawInfoPictureText(image, text, column - InfoPictureTextWidth(text), top);
        DrawInfoPictureText(image, value, column, top);
    };
    row(left, 0, kModifyInfoProject, document->GetPath().GetFileName());
    row(left, 1, kModifyInfoWidth, cWString::Format(u"%d", document->GetWidth()));
    // The project stores the reciprocal of the shown aspect: a stored 0.9372 appears as 1.067.
    row(right, 1, kModifyInfoAspect, ModifyNumberText(u"%0.03f", 1.0 / document->GetPixelAspectRatio()));
    row(left, 2, kModifyInfoHeight, cWString::Format(u"%d", document->GetHeight()));
    row(right, 2, kModifyInfoFields, ModifyFieldText(document->GetFieldOrder()));
    row(left, 3, kModifyInfoRate, ModifyNumberText(u"%.03f", document->GetFrameRate()));
    panel.window->RedrawGadget(kModifyProjectInfo);
}

// The size the copy will have: the title, and below it width x height (exchanged for a quarter turn).
void DrawNewSizeText(ModifyProjectPanel& panel) {
    cRGBABlock* image = ClearedInfoPicture(panel.window, kModifyProjectNewSize);
    if (image == nullptr)
        return;
    const bool quarter = ModifyIsQuarter(panel.rotation);
    const cWString title = LocalizedText(kModifyNewSizeTitle);
    const cWString size = cWString::Format(LocalizedText(kModifyNewSizeFormat).Text(),
                                           quarter ? panel.height : panel.width, quarter ? panel.width : panel.height);
    DrawInfoPictureText(image, title, (image->Width() - InfoPictureTextWidth(title)) / 2, UiScale(3));
    DrawInfoPictureText(image, size, (image->Width() - InfoPictureTextWidth(size)) / 2, UiScale(3 + kModifyRow));
    panel.window->RedrawGadget(kModifyProjectNewSize);
}

// The preview frame of the project, one field of an interlaced one, turned as asked, fitted into the picture.
void DrawModifyProjectPreview(ModifyProjectPanel& panel) {
    cStoryboard* document = panel.document;
    cAIRequester* window = panel.window;
    // The entry is rewritten on every draw, which also replaces a typed frame that was out of
    // range by the one really shown. The project's start frame is added for display only;
    // previewFrame counts from 0.
    ModifySetEntry(window, kModifyProjectFrame,
                   FormatFrameMode(document->GetStartFrame() + panel.previewFrame, document->GetFrameRate(),
                                   GetFrameDisplayMode()));
    const int32_t width = document->GetWidth();
    const int32_t height = document->GetHeight();
    if (panel.previewImage == nullptr || panel.previewImage->Width() != width ||
        panel.previewImage->Height() != height) {
        // The image is kept between draws and replaced only when the project's size differs. A
        // failed allocation leaves null, which is caught below and leads to an empty picture.
        delete panel.previewImage;
        panel.previewImage = new (std::nothrow) cRGBABlock(width, height);
    }
    cRGBABlock* picture = ClearedInfoPicture(window, kModifyProjectPreview);
    if (panel.previewImage == nullptr || !panel.previewImage->HasPixels() || picture == nullptr) {
        window->RedrawGadget(kModifyProjectPreview);
        return;
    }
    panel.previewImage->Clear();
    document->RenderFrame(panel.previewFrame, *panel.previewImage, 1);
    // The rotation may be -180, the same turn as 180; folding it here lets the half turn be
    // recognised by one comparison when the picture is scaled.
    int32_t angle = panel.rotation;
    if (angle <= -180)
        angle += 360;
    const cRGBABlock* shown = panel.previewImage;
    // Declared outside the branch because shown may point at it until the picture is drawn. If it
    // gets no pixels, the whole frame is shown instead of one field.
    cRGBABlock field(width, height);
    const int32_t order = document->GetFieldOrder();
    if (order != 0 && field.HasPixels()) {
        // Field 0 is the one that comes first in time, so it takes the project's own order as
        // mode, and field 1 takes the opposite. Order 1 gives modes 1 then 2, order 2 gives 2 then
        // 1.
        const int32_t mode = panel.previewField == 0 ? order : (order == 1 ? 2 : 1);
        panel.previewImage->DeinterlaceTo(mode, &field, 0);
        shown = &field;
    }
    const double aspect = document->GetPixelAspectRatio();
    const bool quarter = ModifyIsQuarter(angle);
    // The height is scaled by the stored aspect to get the visible shape: 720 x 576 at 0.9372
    // becomes about 720 x 540. A quarter turn exchanges the two sides. The project's own aspect
    // and size are used, so of the panel's choices only the rotation changes the preview.
    double dw = quarter ? height * aspect : width;
    double dh = quarter ? width : height * aspect;
    const double pw = picture->Width();
    const double ph = picture->Height();
    // Larger pictures are shrunk by the tighter of the two ratios and smaller ones keep their
    // size. A 1920 x 1080 frame with square pixels in a 960 x 600 picture is scaled by 0.5 to 960
    // x 540 and starts at y 30.
    if (dw >= pw || dh >= ph) {
        const double scale = std::min(pw / dw, ph / dh);
        dw *= scale;
        dh *= scale;
    }
    // A very flat or narrow shape could be cut to 0 by the conversion, so at least one pixel
    // remains on each side.
    const int32_t w = std::max(int32_t(dw), 1);
    const int32_t h = std::max(int32_t(dh), 1);
    const int32_t x = (picture->Width() - w) / 2;
    const int32_t y = (picture->Height() - h) / 2;
    if (quarter)
        shown->RotateScaledTo(0, picture, 0, x, y, w, h, angle);
    else
        shown->ScaleToRect(0, picture, 0, x, y, w, h, angle == 180 ? 180 : 0);
    window->RedrawGadget(kModifyProjectPreview);
}

// The slider spans the project's frames, two positions a frame for an interlaced project.
void ModifyShowSlider(ModifyProjectPanel& panel) {
    // For an interlaced project frame 12, field 1 is position 25; ModifySliderMoved undoes this,
    // so the two must change together.
    const bool interlaced = ModifyInterlaced(panel);
    panel.window->SetScrollerValues(kModifyProjectSlider, interlaced ? 2 * panel.duration : panel.duration, 1,
                                    interlaced ? 2 * panel.previewFrame + panel.previewField : panel.previewFrame);
}

// The label follows the current values and not the last choice: editing a value by hand drops the
// preset name as soon as nothing matches.
void ShowModifyPresetLabel(ModifyProjectPanel& panel) {
    const std::string name = FindModifyProjectPreset(panel);
    panel.window->SetGadgetTextIfChanged(kModifyProjectPreset, !name.empty() ? MultiByteToWString(name.c_str(), 0)
                                                                             : LocalizedText(kModifyNoPreset));
}

} // namespace

// The preset holds the shown aspect and the panel its reciprocal, so one is inverted and the two
// are compared with a tolerance. The frame rate has to be equal exactly. Rotation and the check
// boxes play no part.
bool MatchesModifyProjectPreset(const ModifyProjectPanel& panel, const cConfigPageSize& preset) {
    return preset.width == panel.width && preset.height == panel.height && preset.frameRate == panel.frameRate &&
           std::fabs(preset.pixelAspect - 1.0 / panel.pixelAspect) < 0.0001 && preset.fieldMode == panel.fieldOrder;
}

namespace {

// Exact comparisons work here because choosing the project's own values copies them unchanged from
// the document.
bool ModifyHasOwnValues(const ModifyProjectPanel& panel) {
    const cStoryboard* document = panel.document;
    return panel.width == document->GetWidth() && panel.height == document->GetHeight() &&
           panel.frameRate == document->GetFrameRate() && panel.pixelAspect == document->GetPixelAspectRatio() &&
           panel.fieldOrder == document->GetFieldOrder();
}

// The switch maps the gadget to its flag and leaves for any other gadget. The box is then set from
// the flag, so the record and the display cannot drift apart.
void ModifyFlipOption(ModifyProjectPanel& panel, int32_t id) {
    bool* option = nullptr;
    switch (id) {
    case kModifyProjectKeepAspect:
        option = &panel.keepAspect;
        break;
    case kModifyProjectStretchImage:
        option = &panel.stretchImage;
        break;
    case kModifyProjectCorrectAspect:
        option = &panel.correctAspect;
        break;
    case kModifyProjectStretchRate:
        option = &panel.stretchToProjectRate;
        break;
    case kModifyProjectInterpolate:
        option = &panel.timeInterpolation;
        break;
    case kModifyProjectRemove:
        option = &panel.removeProject;
        break;
    default:
        return;
    }
    *option = !*option;
    cAIRequester::SelectGadget(panel.window, id, *option);
}

// A menu at the gadget; the chosen id, -1 for none.
int32_t ModifyPopupAt(ModifyProjectPanel& panel, cAIMenu& menu, int32_t id) {
    return cAIMenu::PopupAtGadget(&menu, -1, kMenuBelow, panel.window, id);
}

uint32_t ModifyTick(bool on) {
    return on ? kMenuItemMarked : 0u;
}

void ModifyPresetMenu(ModifyProjectPanel& panel) {
    cAIMenu menu;
    // The entry for the project's own values comes first and can be ticked together with a preset
    // that happens to hold the same values.
    menu.AddItem(LocalizedText(kModifyOwnValues), kModifyOwnValuesId, ModifyTick(ModifyHasOwnValues(panel)), nullptr,
                 nullptr);
    const cPointerArray& presets = GetPageSizes(false);
    for (int32_t i = 0; i < presets.Count(); ++i) {
        const cConfigPageSize* preset = PageSizeAt(presets, i);
        menu.AddItem(MultiByteToWString(preset->name.c_str(), 0), i,
                     ModifyTick(MatchesModifyProjectPreset(panel, *preset)), nullptr, nullptr);
    }
    const int32_t chosen = ModifyPopupAt(panel, menu, kModifyProjectPreset);
    if (chosen < 0)
        return;
    ChooseModifyProjectMenuItem(panel, kModifyProjectPreset, chosen);
}

void ModifyRateMenu(ModifyProjectPanel& panel) {
    cAIMenu menu;
    for (const int32_t id : kModifyRates) {
        // Trailing zeros are dropped: 2500 becomes 25, 1250 becomes 12.5 and 2997 becomes 29.97.
        // The two-digit form keeps a leading zero in the fraction.
        const cWString label = id % 100 == 0  ? cWString::Format(u"%d", id / 100)
                               : id % 10 == 0 ? cWString::Format(u"%d.%d", id / 100, id / 10 % 10)
                                              : cWString::Format(u"%d.%02d", id / 100, id % 100);
        // The exact comparison finds a rate chosen from this menu again, because the choice is
        // stored as the same product of id and 0.01.
        menu.AddItem(label, id, ModifyTick(id * 0.01 == panel.frameRate), nullptr, nullptr);
    }
    const int32_t chosen = ModifyPopupAt(panel, menu, kModifyProjectRateMenu);
    if (chosen >= 0)
        ChooseModifyProjectMenuItem(panel, kModifyProjectRateMenu, chosen);
}

void ModifyAspectMenu(ModifyProjectPanel& panel) {
    cAIMenu menu;
    const uint32_t labels[] = {kModifyAspectSquare, kModifyAspectNarrow, kModifyAspectWide};
    // The position in the table is the id, so the labels above must stay in the order of
    // kModifyAspects.
    for (int32_t i = 0; i < 3; ++i)
        menu.AddItem(LocalizedText(labels[i]), i,
                     ModifyTick(std::fabs(panel.pixelAspect - kModifyAspects[i]) < 0.00001), nullptr, nullptr);
    const int32_t chosen = ModifyPopupAt(panel, menu, kModifyProjectAspectMenu);
    if (chosen >= 0)
        ChooseModifyProjectMenuItem(panel, kModifyProjectAspectMenu, chosen);
}

void ModifyFieldMenu(ModifyProjectPanel& panel) {
    cAIMenu menu;
    // The ids are the field orders themselves, so the order of the entries can change without
    // touching the handling of the choice.
    for (const int32_t order : {0, 2, 1})
        menu.AddItem(ModifyFieldText(order), order, ModifyTick(order == panel.fieldOrder), nullptr, nullptr);
    const int32_t chosen = ModifyPopupAt(panel, menu, kModifyProjectFieldMenu);
    if (chosen >= 0)
        ChooseModifyProjectMenuItem(panel, kModifyProjectFieldMenu, chosen);
}

// The preview frame typed as a frame number or a time code.
void ModifyTypedPreviewFrame(ModifyProjectPanel& panel) {
    cStoryboard* document = panel.document;
    const int32_t typed = ParseFrame(cAIRequester::GetGadgetText(panel.window, kModifyProjectFrame),
                                     document->GetFrameRate(), GetFrameDisplayMode());
    // The subtraction is done in 64 bits so that an extreme typed number cannot overflow before it
    // is clamped. With start frame 100 and 50 frames, a typed 170 gives 70 and is held at 49.
    const int32_t frame =
        int32_t(std::clamp<int64_t>(int64_t(typed) - document->GetStartFrame(), 0, panel.duration - 1));
    if (frame != panel.previewFrame) {
        panel.previewFrame = frame;
        // A typed frame names no field, so a new frame starts at its first one. Typing the current
        // frame again leaves the field as it is.
        panel.previewField = 0;
        ModifyShowSlider(panel);
    }
    DrawModifyProjectPreview(panel);
}

void ModifySliderMoved(ModifyProjectPanel& panel, int32_t position) {
    if (ModifyInterlaced(panel)) {
        // Position 25 is frame 12, field 1. The slider is not set again here, since it already
        // stands where the user put it.
        panel.previewFrame = std::clamp(position / 2, 0, panel.duration - 1);
        panel.previewField = position & 1;
    } else {
        panel.previewFrame = std::clamp(position, 0, panel.duration - 1);
    }
    DrawModifyProjectPreview(panel);
}

// Serves both the typed entry and the end of a rotation drag, because the drag steps write only
// the entry and leave panel.rotation alone. The snapped angle is written back, so a typed 100
// turns into 90, and the next drag starts from it.
void ModifyTypedRotation(ModifyProjectPanel& panel) {
    panel.rotation = ModifyProjectRotation(ModifyEntryInteger(panel.window, kModifyProjectRotation));
    ModifySetEntry(panel.window, kModifyProjectRotation, cWString::Format(u"%d", panel.rotation));
    DrawNewSizeText(panel);
    DrawModifyProjectPreview(panel);
    gModifyRotationDrag = panel.rotation;
}

// When the copy fails, the window stays open with its values and result stays false. After a
// success the window is gone, so callers must not use it any more.
void ModifyOk(ModifyProjectPanel& panel) {
    if (ApplyModifyProject(panel)) {
        panel.result = true;
        cAIRequester::Delete(panel.window);
    }
}

// Events without a panel are answered with 1: those sent before OpenModifyProjectPanel attaches
// the record and those sent after RunModifyProjectPanel detaches it.
int64_t ModifyProjectRequesterCallback(cAIRequester* window, uint32_t code, void* data) {
    auto* panel = static_cast<ModifyProjectPanel*>(cAIRequester::GetUserData(window));
    return panel != nullptr ? ModifyProjectCallback(*panel, code, data) : 1;
}

} // namespace

// Carries out a menu choice apart from the menu itself. An id out of range returns before anything
// is changed or redrawn; a valid one ends in UpdateModifyProjectPanel, which does nothing without
// a window. The keep-aspect option is not applied here, so a preset's width and height are both
// taken as they are.
void ChooseModifyProjectMenuItem(ModifyProjectPanel& panel, int32_t gadget, int32_t id) {
    switch (gadget) {
    case kModifyProjectPreset:
        if (id == kModifyOwnValuesId) {
            const cStoryboard* document = panel.document;
            panel.width = document->GetWidth();
            panel.height = document->GetHeight();
            panel.frameRate = document->GetFrameRate();
            panel.pixelAspect = document->GetPixelAspectRatio();
            panel.fieldOrder = document->GetFieldOrder();
        } else {
            const cPointerArray& presets = GetPageSizes(false);
            if (id < 0 || id >= presets.Count())
                return;
            const cConfigPageSize* preset = PageSizeAt(presets, id);
            // Sizes below 1 are raised, as later steps divide by them or create images from them.
            panel.width = std::max(preset->width, 1);
            panel.height = std::max(preset->height, 1);
            panel.fieldOrder = preset->fieldMode;
            panel.frameRate = preset->frameRate;
            // The preset's aspect is the shown number and is inverted for the panel. A preset with
            // zero or less has no usable aspect, and the panel keeps its present one.
            if (preset->pixelAspect > 0.0)
                panel.pixelAspect = 1.0 / preset->pixelAspect;
        }
        break;
    case kModifyProjectRateMenu:
        panel.frameRate = id * 0.01;
        break;
    case kModifyProjectAspectMenu:
        if (id < 0 || id >= 3)
            return;
        panel.pixelAspect = kModifyAspects[id];
        break;
    case kModifyProjectFieldMenu:
        if (id < 0 || id > 2 || id == panel.fieldOrder)
            return;
        panel.fieldOrder = id;
        break;
    default:
        return;
    }
    UpdateModifyProjectPanel(panel);
}

// The integer division drops the part below a quarter turn towards zero: 89 gives 0, 100 gives 90
// and -100 gives -90. The clamp then holds 270 at 180.
int32_t ModifyProjectRotation(int32_t degrees) {
    return std::clamp(degrees / 90 * 90, -180, 180);
}

// Returns the first match, so of several equal presets only the earliest is named, and an empty
// string when there is none. Slashes are replaced by spaces in this label, while the menu shows
// the names unchanged.
std::string FindModifyProjectPreset(const ModifyProjectPanel& panel) {
    const cPointerArray& presets = GetPageSizes(false);
    for (int32_t i = 0; i < presets.Count(); ++i) {
        const cConfigPageSize* preset = PageSizeAt(presets, i);
        if (MatchesModifyProjectPreset(panel, *preset)) {
            std::string shown = preset->name;
            std::replace(shown.begin(), shown.end(), '/', ' ');
            return shown;
        }
    }
    return std::string();
}

// Computes the side that was not edited. The ratio comes from the source project and not from the
// panel's previous size, so rounding does not build up over many drag steps. It works without a
// window, in which case only the numbers change.
void KeepAspectAdjust(ModifyProjectPanel& panel, bool widthChanged) {
    if (!panel.keepAspect)
        return;
    const double documentWidth = std::max(panel.document->GetWidth(), 1);
    const double documentHeight = std::max(panel.document->GetHeight(), 1);
    if (widthChanged) {
        // For a 1920 x 1080 project a new width of 1000 gives 562.5, which is rounded to a height
        // of 563.
        panel.height = std::max(int32_t(std::lround(panel.width * documentHeight / documentWidth)), 1);
        if (panel.window != nullptr)
            ModifySetEntry(panel.window, kModifyProjectHeight, cWString::Format(u"%d", panel.height));
    } else {
        panel.width = std::max(int32_t(std::lround(panel.height * documentWidth / documentHeight)), 1);
        if (panel.window != nullptr)
            ModifySetEntry(panel.window, kModifyProjectWidth, cWString::Format(u"%d", panel.width));
    }
    if (panel.window != nullptr)
        DrawNewSizeText(panel);
}

// Each key falls back to the value already held, so a missing entry changes nothing. That is why
// the panel must have its defaults before this is called.
void LoadModifyProjectSettings(ModifyProjectPanel& panel) {
    const cWString section(kModifyProjectSection);
    auto number = [&](const char16_t* key, int32_t current) {
        return GetConfigString(section, cWString(key), cWString::Format(u"%d", current)).ToInt();
    };
    gModifyProjectRect.x = number(u"WIN_X", gModifyProjectRect.x);
    gModifyProjectRect.y = number(u"WIN_Y", gModifyProjectRect.y);
    auto option = [&](const char16_t* key, bool& value) {
        const cWString text = GetConfigString(section, cWString(key), cWString(value ? u"1" : u"0"));
        // Only a text that begins with 1 switches an option on; an empty or any other text
        // switches it off.
        value = text.Length() > 0 && text[0] == u'1';
    };
    option(u"KeepAspect", panel.keepAspect);
    option(u"StretchImage", panel.stretchImage);
    option(u"CorrectAspect", panel.correctAspect);
    option(u"StretchToProjectRate", panel.stretchToProjectRate);
    option(u"TimeInterpolation", panel.timeInterpolation);
    option(u"RemoveProject", panel.removeProject);
}

// Writes the keys LoadModifyProjectSettings reads. The size, rate, aspect, field order and
// rotation are not stored, since they start from the project each time.
void SaveModifyProjectSettings(const ModifyProjectPanel& panel) {
    const cWString section(kModifyProjectSection);
    SetConfigString(section, cWString(u"WIN_X"), cWString::Format(u"%d", gModifyProjectRect.x));
    SetConfigString(section, cWString(u"WIN_Y"), cWString::Format(u"%d", gModifyProjectRect.y));
    auto option = [&](const char16_t* key, bool value) {
        SetConfigString(section, cWString(key), cWString(value ? u"1" : u"0"));
    };
    option(u"KeepAspect", panel.keepAspect);
    option(u"StretchImage", panel.stretchImage);
    option(u"CorrectAspect", panel.correctAspect);
    option(u"StretchToProjectRate", panel.stretchToProjectRate);
    option(u"TimeInterpolation", panel.timeInterpolation);
    option(u"RemoveProject", panel.removeProject);
}

void InitModifyProjectPanel(ModifyProjectPanel& panel, cStoryboard* document) {
    panel = ModifyProjectPanel();
    panel.document = document;
    // At least one frame, so that the upper bound duration - 1 of the clamps never falls below
    // their lower bound 0.
    panel.duration = std::max(document->GetTotalDuration(), 1);
    if (const cStoryboard::cDrawing* drawing = document->GetCurrentDrawing(); drawing != nullptr) {
        const cMultiProject* clip = drawing->GetContent();
        // The clip's current frame counts from the drawing's start, so the drawing's storyboard
        // position is added: clip frame 5 in a drawing at 40 previews frame 45. A drawing without
        // a clip previews its first frame.
        const int32_t frame = (clip != nullptr ? clip->mCurrentFrame : 0) + drawing->GetStoryboardPosition();
        panel.previewFrame = std::clamp(frame, 0, panel.duration - 1);
    }
    LoadModifyProjectSettings(panel);
    panel.width = std::max(document->GetWidth(), 1);
    panel.height = std::max(document->GetHeight(), 1);
    panel.fieldOrder = document->GetFieldOrder();
    panel.frameRate = document->GetFrameRate();
    panel.pixelAspect = document->GetPixelAspectRatio();
    panel.rotation = 0;
}

// Builds the window from the record; the gadget callback finds that record through the user data,
// so it has to outlive the window. On failure panel.window is not set and false is returned.
bool OpenModifyProjectPanel(ModifyProjectPanel& panel) {
    cAIRequester* window = CreateRequester(gModifyProjectRect, cAIRequester::kCreateModal, LocalizedText(kModifyTitle),
                                           ModifyProjectRequesterCallback);
    if (window == nullptr)
        return false;
    panel.window = window;
    cAIRequester::SetUserData(window, &panel);
    const cIntRect area = window->GetRect(3);
    const int32_t left = area.x;
    // The row is split at 70 percent: with a column of 300 the fields start at 210, the small
    // gadgets at 279, and the entry between them is 66 wide.
    const int32_t fieldX = left + kModifyColumn * 70 / 100;
    const int32_t labelWidth = fieldX - 4 - left;
    const int32_t smallX = left + kModifyColumn - kModifySmall;
    int32_t y = area.y;
    // The width is held at 1 or more, as the preview side shrinks with the window area.
    auto rect = [](int32_t x, int32_t top, int32_t width, int32_t height) {
        return cIntRect{false, x, top, std::max(width, 1), height};
    };
    auto help = [&](int32_t id, uint32_t text) { window->SetGadgetHelp(id, LocalizedText(text), cWString()); };
    auto label = [&](int32_t id, uint32_t text, int32_t width) {
        window->AddText(id, rect(left, y, width, kModifyRow), LocalizedText(text));
    };
    // The row helpers share y by reference and move it down themselves, so the order of the calls
    // below is the order on screen. The label helper leaves y alone because its field goes on the
    // same row.
    auto separator = [&](int32_t id) {
        window->AddSeparator(id, 0, rect(left, y, kModifyColumn, 2), cWString());
        y += 2 + kModifyGap;
    };
    auto next = [&] { y += kModifyRow + kModifyGap; };
    // An entry with its gadget at the row's end: a drag gadget or a menu field (0: none).
    auto entryRow = [&](int32_t labelId, uint32_t text, int32_t entry, int32_t end, bool menu, uint32_t helpText) {
        label(labelId, text, labelWidth);
        window->AddStringGadget(entry, rect(fieldX, y, smallX - 3 - fieldX, kModifyRow), cWString());
        help(entry, helpText);
        if (menu)
            window->AddValueField(end, rect(smallX, y, kModifySmall, kModifyRow), cWString());
        else
            window->AddDragButton(end, rect(smallX, y, kModifySmall, kModifyRow), cWString());
        help(end, helpText);
        next();
    };
    auto checkRow = [&](int32_t labelId, uint32_t text, int32_t box, bool on, uint32_t helpText) {
        label(labelId, text, labelWidth);
        window->AddToggleGadget(box, rect(fieldX, y, kModifySmall, kModifyRow), cWString(), on);
        help(box, helpText);
        next();
    };

    window->AddInvertedText(kModifyProjectInfo, rect(left, y, kModifyColumn, 68), cWString());
    help(kModifyProjectInfo, kModifyInfoHelp);
    y += 68 + kModifyGap;
    separator(kModifySeparatorTop);
    label(kModifyPresetLabel, 22109, kModifyColumn / 2);
    window->AddValueField(kModifyProjectPreset, rect(left + kModifyColumn / 2, y, kModifyColumn / 2, kModifyRow),
                          cWString());
    help(kModifyProjectPreset, 22160);
    next();
    checkRow(kModifyKeepAspectLabel, 22110, kModifyProjectKeepAspect, panel.keepAspect, 22150);
    entryRow(kModifyWidthLabel, 22111, kModifyProjectWidth, kModifyProjectWidthDrag, false, 22151);
    entryRow(kModifyHeightLabel, 22112, kModifyProjectHeight, kModifyProjectHeightDrag, false, 22152);
    entryRow(kModifyRateLabel, 22114, kModifyProjectRate, kModifyProjectRateMenu, true, 22154);
    entryRow(kModifyAspectLabel, 22113, kModifyProjectAspect, kModifyProjectAspectMenu, true, 22153);
    label(kModifyFieldLabel, 22115, labelWidth);
    window->AddValueField(kModifyProjectFieldMenu, rect(fieldX, y, left + kModifyColumn - fieldX, kModifyRow),
                          cWString());
    help(kModifyProjectFieldMenu, 22155);
    next();
    entryRow(kModifyRotationLabel, 22127, kModifyProjectRotation, kModifyProjectRotationDrag, false, 22162);
    separator(kModifySeparatorOptions);
    checkRow(kModifyStretchImageLabel, 22130, kModifyProjectStretchImage, panel.stretchImage, 22165);
    checkRow(kModifyCorrectAspectLabel, 22131, kModifyProjectCorrectAspect, panel.correctAspect, 22166);
    checkRow(kModifyStretchRateLabel, 22132, kModifyProjectStretchRate, panel.stretchToProjectRate, 22167);
    checkRow(kModifyInterpolateLabel, 22133, kModifyProjectInterpolate, panel.timeInterpolation, 22168);
    checkRow(kModifyRemoveLabel, 22134, kModifyProjectRemove, panel.removeProject, 22169);
    separator(kModifySeparatorSize);
    window->AddInvertedText(kModifyProjectNewSize, rect(left, y, kModifyColumn, 34), cWString());
    help(kModifyProjectNewSize, kModifyNewSizeHelp);
    y += 34 + kModifyGap;
    separator(kModifySeparatorButtons);
    // The buttons sit at the bottom of the area, but never above the end of the column, so a
    // window that is too low does not lay them over the rows.
    const int32_t bottom = std::max(y, area.y + area.height - kModifyRow);
    window->AddActionButton(kModifyProjectOk, rect(left, bottom, kModifyButton, kModifyRow), LocalizedText(22145));
    help(kModifyProjectOk, kModifyOkHelp);
    window->AddActionButton(kModifyProjectCancel,
                            rect(left + kModifyColumn - kModifyButton, bottom, kModifyButton, kModifyRow),
                            LocalizedText(22146));
    help(kModifyProjectCancel, kModifyCancelHelp);

    // The preview on the right, its frame slider and frame entry along the bottom.
    const int32_t previewX = left + kModifyColumn + 8;
    const int32_t previewWidth = area.x + area.width - previewX;
    const int32_t areaBottom = std::max(bottom, area.y + area.height - kModifyRow);
    window->AddSeparator(kModifySeparatorColumn, 1, rect(left + kModifyColumn + 3, area.y, 2, area.height), cWString());
    window->AddInvertedText(kModifyProjectPreview,
                            rect(previewX, area.y, previewWidth, areaBottom - kModifyGap - area.y), cWString());
    help(kModifyProjectPreview, kModifyPreviewHelp);
    // The range given here is only a start; ModifyShowSlider sets the project's range during the
    // update at the end.
    window->AddSlider(kModifyProjectSlider,
                      rect(previewX, areaBottom, previewWidth - kModifyFrameEntry - 3, kModifyRow), false, 1, 1, 0);
    help(kModifyProjectSlider, kModifySliderHelp);
    window->AddStringGadget(kModifyProjectFrame,
                            rect(area.x + area.width - kModifyFrameEntry, areaBottom, kModifyFrameEntry, kModifyRow),
                            cWString());
    help(kModifyProjectFrame, kModifyFrameHelp);

    // The pictures are attached before the first update, which draws into all three of them.
    AttachInfoPicture(window, kModifyProjectInfo);
    AttachInfoPicture(window, kModifyProjectNewSize);
    AttachInfoPicture(window, kModifyProjectPreview);
    gModifyRotationDrag = panel.rotation;
    UpdateModifyProjectPanel(panel);
    return true;
}

// Brings the gadgets in line with the record and redraws the pictures, so handlers change the
// record first and then call this. Values typed but not yet taken into the record are overwritten.
void UpdateModifyProjectPanel(ModifyProjectPanel& panel) {
    cAIRequester* window = panel.window;
    if (window == nullptr)
        return;
    ModifySetEntry(window, kModifyProjectWidth, cWString::Format(u"%d", panel.width));
    ModifySetEntry(window, kModifyProjectHeight, cWString::Format(u"%d", panel.height));
    ModifySetEntry(window, kModifyProjectRate, ModifyNumberText(u"%.3f", panel.frameRate));
    // Shown inverted, so the division relies on the aspect being above zero, which the entry's
    // clamp ensures for typed values.
    ModifySetEntry(window, kModifyProjectAspect, ModifyNumberText(u"%.3f", 1.0 / panel.pixelAspect));
    ModifySetEntry(window, kModifyProjectRotation, cWString::Format(u"%d", panel.rotation));
    cAIRequester::SelectGadget(window, kModifyProjectCorrectAspect, panel.correctAspect);
    cAIRequester::SelectGadget(window, kModifyProjectStretchRate, panel.stretchToProjectRate);
    cAIRequester::SelectGadget(window, kModifyProjectInterpolate, panel.timeInterpolation);
    cAIRequester::SelectGadget(window, kModifyProjectRemove, panel.removeProject);
    ModifyShowSlider(panel);
    ShowModifyPresetLabel(panel);
    window->SetGadgetTextIfChanged(kModifyProjectFieldMenu, ModifyFieldText(panel.fieldOrder));
    DrawProjectInfo(panel);
    DrawNewSizeText(panel);
    DrawModifyProjectPreview(panel);
}

// Makes the copy from the record and returns false, with the source still open, when none could be
// made.
bool ApplyModifyProject(ModifyProjectPanel& panel) {
    cStoryboard* source = panel.document;
    const bool quarter = ModifyIsQuarter(panel.rotation);
    // A quarter turn exchanges width and height and inverts the pixel aspect, since the pixels are
    // turned with the picture: 720 x 576 at 0.9372 becomes 576 x 720 at about 1.067.
    // DrawNewSizeText makes the same exchange, so the size shown is the size passed on.
    cStoryboard* copy = source->CopyWithSettings(
        quarter ? panel.height : panel.width, quarter ? panel.width : panel.height, panel.fieldOrder, panel.frameRate,
        panel.stretchToProjectRate, panel.timeInterpolation, quarter ? 1.0 / panel.pixelAspect : panel.pixelAspect,
        panel.correctAspect, panel.rotation, panel.stretchImage);
    if (copy == nullptr)
        return false;
    // The copy becomes the active project before the source is closed. After that close nothing in
    // this panel reads panel.document again, and later code should keep to this.
    copy->Activate();
    RefreshLayerPanel(true);
    if (panel.removeProject)
        source->Close();
    return true;
}

// Answers 1 for each event, handled or not. Menus open on the press, while entries, check boxes
// and buttons act on the release. The type behind data depends on the event code, so the pointer
// view of it is used only in the pointer cases.
int64_t ModifyProjectCallback(ModifyProjectPanel& panel, uint32_t code, void* data) {
    cAIRequester* window = panel.window;
    if (window == nullptr)
        return 1;
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    switch (code) {
    case kModifyEventClosed: {
        int32_t x = 0;
        int32_t y = 0;
        // The position has to be read while the window still exists. It is turned back from scaled
        // to interface units, in which the rectangle is kept and saved, so it survives a change of
        // the interface scale.
        window->GetPosition(&x, &y);
        gModifyProjectRect.x = UiUnscaleFloor(x);
        gModifyProjectRect.y = UiUnscaleFloor(y);
        panel.window = nullptr;
        break;
    }
    case kModifyEventPressed:
        if (pointer == nullptr)
            break;
        switch (pointer->gadget) {
        case kModifyProjectPreset:
            ModifyPresetMenu(panel);
            break;
        case kModifyProjectRateMenu:
            ModifyRateMenu(panel);
            break;
        case kModifyProjectAspectMenu:
            ModifyAspectMenu(panel);
            break;
        case kModifyProjectFieldMenu:
            ModifyFieldMenu(panel);
            break;
        case kModifyProjectRotationDrag:
            // The drag gathers from the angle in force, not from what an earlier drag left behind.
            gModifyRotationDrag = panel.rotation;
            break;
        default:
            break;
        }
        break;
    case kModifyEventReleased:
        if (pointer == nullptr)
            break;
        switch (pointer->gadget) {
        case kModifyProjectKeepAspect:
        case kModifyProjectStretchImage:
        case kModifyProjectCorrectAspect:
        case kModifyProjectStretchRate:
        case kModifyProjectInterpolate:
        case kModifyProjectRemove:
            ModifyFlipOption(panel, pointer->gadget);
            break;
        case kModifyProjectWidth:
            // The record gets the typed side first, then the other side is derived from it, and
            // the update shows both. A text that reads as 0 or less becomes 1.
            panel.width = std::max(ModifyEntryInteger(window, kModifyProjectWidth), 1);
            KeepAspectAdjust(panel, true);
            UpdateModifyProjectPanel(panel);
            break;
        case kModifyProjectHeight:
            panel.height = std::max(ModifyEntryInteger(window, kModifyProjectHeight), 1);
            KeepAspectAdjust(panel, false);
            UpdateModifyProjectPanel(panel);
            break;
        case kModifyProjectWidthDrag:
        case kModifyProjectHeightDrag:
            // The drag steps have already changed the record; the release brings the remaining
            // gadgets and pictures up to date, such as the preset label.
            UpdateModifyProjectPanel(panel);
            break;
        case kModifyProjectRate:
            panel.frameRate = std::clamp(ModifyEntryReal(window, kModifyProjectRate), 0.1, 100.0);
            UpdateModifyProjectPanel(panel);
            break;
        case kModifyProjectAspect:
            // The clamp comes before the inversion and so rules out a division by zero: a typed
            // 0.9 is stored as 1.111, and a 0 is treated as 0.1.
            panel.pixelAspect = 1.0 / std::clamp(ModifyEntryReal(window, kModifyProjectAspect), 0.1, 10.0);
            UpdateModifyProjectPanel(panel);
            break;
        case kModifyProjectRotation:
        case kModifyProjectRotationDrag:
            ModifyTypedRotation(panel);
            break;
        case kModifyProjectOk:
            ModifyOk(panel);
            break;
        case kModifyProjectCancel:
            cAIRequester::Delete(window);
            break;
        case kModifyProjectFrame:
            ModifyTypedPreviewFrame(panel);
            break;
        default:
            break;
        }
        break;
    case kModifyEventDragStep:
        if (pointer == nullptr)
            break;
        switch (pointer->gadget) {
        case kModifyProjectWidthDrag:
            // Added in 64 bits so that a large step cannot overflow at the upper end before the
            // lower limit of 1 is applied. Only the entries and the new size are touched during
            // the drag, which spares rendering the preview at each step.
            panel.width = int32_t(std::max<int64_t>(int64_t(panel.width) + pointer->value, 1));
            KeepAspectAdjust(panel, true);
            ModifySetEntry(window, kModifyProjectWidth, cWString::Format(u"%d", panel.width));
            break;
        case kModifyProjectHeightDrag:
            panel.height = int32_t(std::max<int64_t>(int64_t(panel.height) + pointer->value, 1));
            KeepAspectAdjust(panel, false);
            ModifySetEntry(window, kModifyProjectHeight, cWString::Format(u"%d", panel.height));
            break;
        case kModifyProjectRotationDrag:
            // Ten degrees a step are gathered apart from the snapped angle, which would otherwise
            // lose every small step. From 0 the entry stays at 0 for eight steps and jumps to 90
            // at the ninth. The record and the preview follow on release.
            gModifyRotationDrag = std::clamp(gModifyRotationDrag + 10 * pointer->value, -180, 180);
            ModifySetEntry(window, kModifyProjectRotation, cWString::Format(u"%d", gModifyRotationDrag / 90 * 90));
            break;
        default:
            break;
        }
        break;
    // Both slider codes redraw the preview, so it follows the slider while it is still moving.
    case kModifyEventSliderMoving:
    case kModifyEventSliderSet:
        if (const auto* scroll = static_cast<const cAIScrollEvent*>(data);
            scroll != nullptr && scroll->gadget == kModifyProjectSlider)
            ModifySliderMoved(panel, scroll->valueX);
        break;
    case kModifyEventKeys:
        if (const auto* typed = static_cast<const cAITypedText*>(data); typed != nullptr) {
            // Enter (13) applies and Escape (27) cancels. The loop ends at the first of them,
            // because the window may be deleted by then and a second key in the same text must not
            // act on it.
            for (int32_t i = 0; i < typed->text.Length(); ++i) {
                if (typed->text[i] == 13) {
                    ModifyOk(panel);
                    break;
                }
                if (typed->text[i] == 27) {
                    cAIRequester::Delete(window);
                    break;
                }
            }
        }
        break;
    default:
        break;
    }
    return 1;
}

// Shows the panel for a project and returns true only when a copy was made. The record lives on
// this stack frame, so no window may keep a pointer to it after the return.
bool RunModifyProjectPanel(cStoryboard* document) {
    if (document == nullptr)
        return false;
    ModifyProjectPanel panel;
    InitModifyProjectPanel(panel, document);
    if (OpenModifyProjectPanel(panel)) {
        cAIRequester* window = panel.window;
        // Taken before the run, because the window may be deleted during it. The serial tells this
        // window from a later one at the same address.
        const int32_t serial = window->mSerial;
        cAIRequester::RunModal(window, 0);
        // A run ended by the program's quit request leaves the window: it goes without its record.
        if (IsRequesterValid(window) && window->mSerial == serial) {
            // With the record detached, the events of the deletion no longer reach the panel, so
            // the window position of this run is not taken over.
            cAIRequester::SetUserData(window, nullptr);
            cAIRequester::Delete(window);
        }
        panel.window = nullptr;
    }
    delete panel.previewImage;
    panel.previewImage = nullptr;
    // Saved after a cancel too: the check boxes and the window place are kept as habits of the
    // user, whatever became of the copy.
    SaveModifyProjectSettings(panel);
    return panel.result;
}
