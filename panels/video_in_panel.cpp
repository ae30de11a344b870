/*
 * Runs the video input panel: the choice of device, input and mode, a live preview that can loop
 * with clip frames, the grab settings, and their storage in the configuration. The window and the
 * panel's settings are kept at file scope, while the selected source is held behind the video
 * device functions. Events enter through PanelEvent, which passes them to Offer, TakeField or
 * StepArrows; these change values through the public setters, and ShowSelection then writes the
 * state to the gadgets and lets the preview follow the source. A setter alone mostly stores a
 * value, so a caller that wants it shown must run ShowSelection after it.
 */
#include "panels/video_in_panel.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "config/config_access.h"
#include "config/localisation.h"
#include "formats/video_in_driver.h"
#include "foundation/geometry.h"
#include "foundation/pointer_array.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "gui/interface_scale.h"
#include "gui/layout_rect.h"
#include "gui/interface_text.h"
#include "gui/menu.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "gui/stored_window_place.h"
#include "image/rgba_block.h"
#include "image/scaled_blit.h"
#include "document/document.h"
#include "document/frame_composition.h"
#include "document/multi_project.h"
#include "panels/internal/panel_resize.h"
#include "panels/internal/panel_window.h"
#include "panels/live_preview.h"
#include "playback/remote_control.h"

namespace nVideoInPanel {

namespace {

constexpr uint32_t kTextTitle = 30605;
constexpr uint32_t kTextNoDevice = 30621;
constexpr uint32_t kTextNoVideoDevice = 30625;
constexpr uint32_t kTextDeviceLabel = 30630;
constexpr uint32_t kTextInputLabel = 30631;
constexpr uint32_t kTextModeLabel = 30632;
constexpr uint32_t kTextSettings = 30633;
constexpr uint32_t kTextDeviceHelp = 30650;
constexpr uint32_t kTextInputHelp = 30651;
constexpr uint32_t kTextModeHelp = 30652;
constexpr uint32_t kTextSettingsHelp = 30653;
constexpr uint32_t kTextLevelLabel = 30634;
constexpr uint32_t kTextLevelHelp = 30655;
constexpr uint32_t kTextRotationLabel = 9530639;
constexpr uint32_t kTextRotationHelp = 9530659;
constexpr uint32_t kTextDegrees = 1051;
constexpr uint32_t kTextGrabModeLabel = 30635;
constexpr uint32_t kTextGrabModeHelp = 30656;
constexpr uint32_t kTextLengthLabel = 30636;
constexpr uint32_t kTextLengthHelp = 30657;
constexpr uint32_t kTextLengthPrompt = 30622;
constexpr uint32_t kTextFixLabel = 30645;
constexpr uint32_t kTextFixHelp = 30664;
constexpr uint32_t kTextFixFirst = 30646;
constexpr uint32_t kTextPercent = 1050;
constexpr uint32_t kTextLoopHelp = 9530660;
constexpr uint32_t kTextLoopLabel = 9530640;
constexpr uint32_t kTextLoopRateLabel = 9530641;
constexpr uint32_t kTextLoopRateHelp = 9530661;
constexpr uint32_t kTextLoopRateFirst = 9530673;
constexpr uint32_t kTextBeforeLabel = 9530642;
constexpr uint32_t kTextBeforeHelp = 9530662;
constexpr uint32_t kTextAfterLabel = 9530643;
constexpr uint32_t kTextAfterHelp = 9530663;
constexpr uint32_t kTextGrab = 30637;
constexpr uint32_t kTextGrabHelp = 30658;
// The grab mode's choices (0, 1, 2) and what its button shows for each.
constexpr uint32_t kTextModeChoices[3] = {30615, 30616, 30613};
constexpr uint32_t kTextModeShown[3] = {30690, 30618, 30617};

const char16_t* const kSection = u"VideoIn";

// Dockable, collapsible and sizable.
constexpr uint32_t kWindowFlags = 0x900040;
// The toolkit asks for the smallest size, and says when new bounds are in place and the gadgets can be made again.
constexpr uint32_t kEventSizeLimits = 107;
constexpr uint32_t kEventRemoveGadgets = 123;
constexpr int32_t kWindowX = 120;
constexpr int32_t kWindowY = 120;
// The window's smallest size; the preview takes all but 244 units of its width and 9 of its height.
constexpr int32_t kWindowWidth = 435;
constexpr int32_t kWindowHeight = 336;
constexpr int32_t kControlsWidth = 244;
constexpr int32_t kLabelWidth = 70;
constexpr int32_t kRowHeight = 17;
constexpr int32_t kGap = 3;
constexpr int32_t kArrowsWidth = 21;
constexpr int32_t kSeparatorGap = 6;
// Device, input and mode names are shortened to this many interface units on their buttons.
constexpr int32_t kNameWidth = 80;
// The longest mode or device name read from a driver's record.
constexpr size_t kMaxNameBytes = 1024;

// Null while there is no window. The created event and CreateWindow set it and the deleted event
// clears it, so code that can run without a window tests it first.
cAIRequester* gWindow = nullptr;
// True only while CreateWindow closes the window it has just made. That close must not overwrite
// the stored place or reach the open-state hook, since the user closed nothing.
bool gCreating = false;

// The grab settings and the window's place (interface units; a width or height of 0 is the panel's own size).
struct cGrabSettings {
    int32_t mode = kGrabAppend;
    int32_t length = 1;
    // Position in the list of four choices, 0 to 3; GetFieldFixMode turns it into the mode number.
    int32_t fix = 0;
    // Degrees, a multiple of 90; it can be negative.
    int32_t rotation = 0;
    int32_t winX = kWindowX;
    int32_t winY = kWindowY;
    int32_t winW = 0;
    int32_t winH = 0;
};
cGrabSettings gGrab;
tGrabHook gGrabHook = nullptr;

// The preview's playback loop (held while the program runs) and the angle the rotation arrows step.
struct cLoopSettings {
    bool on = false;
    // 0 to 2 take a share of the playback rate, 3 to 5 a share of the clip's own rate;
    // LoopTickRate holds the shares.
    int32_t rateKind = 0;
    int32_t before = 20;
    int32_t after = 10;
    cPreviewLoopCounter counter;
    std::chrono::steady_clock::time_point lastTick{};
};
cLoopSettings gLoop;
// The unrounded angle of a drag. A press loads it from the stored rotation, steps of 5 degrees add
// to it, and the release stores its quarter turn. Rounding at each step would lose the small
// steps, and the angle would not move on.
int32_t gArrowsAngle = 0;
constexpr int32_t kLoopRateKinds = 6;
// Upper limit of both loop counts, and also of the grab length when it is changed by its arrows.
constexpr int32_t kLoopMaxCount = 999;

// The live preview of the selected source, attached to the preview gadget while the panel is open.
cLivePreview* Preview() {
    return gWindow != nullptr ? FindLivePreview(gWindow, kPreviewArea) : nullptr;
}

// One of the clip's frames, composed and scaled into the rectangle of the live picture (or, before any live picture,
// the clip's own shape fitted into the gadget).
void DrawClipFrame(cLivePreview& preview, int32_t frame) {
    cMultiProject* clip = GetCurrentProject();
    cRGBABlock* target = preview.Target();
    if (target == nullptr || clip == nullptr || clip->mWidth <= 0 || clip->mHeight <= 0)
        return;
    int32_t x = 0, y = 0, width = 0, height = 0;
    preview.PictureRect(&x, &y, &width, &height);
    // A rectangle equal to the whole target is taken to mean that no live picture has set one yet.
    // The clip is then fitted and centred: a 16:9 clip in a target of 400 by 300 becomes 400 by
    // 225, with y = 37.
    if (x == 0 && y == 0 && width == target->Width() && height == target->Height()) {
        FitSizeKeepAspect(clip->mWidth, clip->mHeight, 1.0, target->Width(), target->Height(), 1.0, &width, &height);
        x = (target->Width() - width) / 2;
        y = (target->Height() - height) / 2;
    }
    if (width <= 0 || height <= 0)
        return;
    // Composed in a block of its own first, so that when memory or the composition fails the
    // target keeps its former picture; it is cleared only after both have worked.
    cRGBABlock composed(width, height);
    if (!composed.HasPixels() || ComposeFrameScaled(composed, clip, frame, kComposeWithBackground) == 0)
        return;
    target->Clear();
    composed.ScaleToRect(0, target, 0, x, y, width, height, 0);
    preview.Redraw();
}

double CurrentLoopTickRate() {
    const cRemoteControl* control = nPlayback::CurrentRemoteControl();
    const cMultiProject* clip = GetCurrentProject();
    const cStoryboard* document = clip != nullptr ? clip->GetStoryboard() : nullptr;
    // Without a remote control or a clip the matching rate is passed as 0, which LoopTickRate
    // answers with 25 when the chosen kind uses it.
    return LoopTickRate(gLoop.rateKind, control != nullptr ? control->GetPlaybackRate() : 0.0,
                        document != nullptr ? document->GetFrameRate() : 0.0);
}

// The preview's idle callback, the panel's variant of a live preview. Without the loop each new frame is drawn,
// turned by the rotation; with it, at each tick of the loop's rate, a clip frame or the live picture by the loop's
// counter (a live tick without a new frame draws nothing).
void DrawPreview(cLivePreview& preview) {
    preview.SetRotation(gGrab.rotation);
    if (!gLoop.on) {
        preview.DrawNewFrame();
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    // At a rate of 25 a tick is due after 0.04 seconds; an earlier idle pass leaves the counter
    // and the picture alone. LoopTickRate returns only rates above 0, so the division needs no
    // test.
    if (now - gLoop.lastTick < std::chrono::duration<double>(1.0 / CurrentLoopTickRate()))
        return;
    // Set to the present time and not moved on by one period, so a long pause is not followed by a
    // burst of ticks to catch up.
    gLoop.lastTick = now;
    const int32_t shown = gLoop.counter.Tick(gLoop.before, gLoop.after);
    if (shown <= 0) {
        const cMultiProject* clip = GetCurrentProject();
        // A value of 0 or less counts back from the clip's current frame: at frame 100, -19 shows
        // frame 81. Near the start of the clip the result is held at frame 0.
        DrawClipFrame(preview, std::max((clip != nullptr ? clip->mCurrentFrame : 0) + shown, 0));
    } else {
        preview.DrawNewFrame();
    }
}

void StopPreview() {
    if (gWindow != nullptr)
        RemoveLivePreview(gWindow, kPreviewArea);
}

// The preview follows the selected source while the panel is open.
void FollowSelectedSource() {
    // Called after many kinds of change, so it must cost little when nothing is different: a
    // preview that already shows this device, input and mode is kept. Without an open window or a
    // device the preview is removed.
    cVideoInDriver* driver = GetCurrentVideoDevice();
    if (gWindow == nullptr || !gWindow->mOpen || driver == nullptr) {
        StopPreview();
        return;
    }
    if (const cLivePreview* preview = Preview();
        preview != nullptr && preview->Shows(driver, GetVideoInput(), GetVideoMode()))
        return;
    // The result is null when no preview could be made; there is then nothing to give the draw
    // callback to.
    if (cLivePreview* preview =
            AddLivePreview(gWindow, kPreviewArea, GetVideoDeviceIndex(), GetVideoInput(), GetVideoMode(), gGrab.rotation))
        preview->SetIdle(&DrawPreview);
}

int32_t PopupEntries(const cWStringList& entries, int32_t current) {
    const cPointerArray icons;
    return PopupNameList(entries, icons, current);
}

// Shows a list and returns the chosen position. SetEntryChooser can replace it, and null there
// brings this default back; an answer outside the list counts as no choice.
tChooseEntry gChoose = &PopupEntries;
tOpenStateHook gOpenState = nullptr;

cWString Narrow(const char* text, size_t limit) {
    if (text == nullptr)
        return cWString();
    // A driver's text may fill its field without a closing NUL, so the length is limited before
    // the conversion; the std::string copy then supplies the end that c_str needs.
    const size_t length = strnlen(text, limit);
    return MultiByteToWString(std::string(text, length).c_str(), 1);
}

void Refused() {
    nBase::nUserInteraction::WarningDefaultButton(GetLocalizedText(kTextNoVideoDevice));
}


cWString CurrentEntryText(const cWStringList& entries, int32_t current) {
    // A position such as -1 has no name. The input and mode buttons then show the same "no device"
    // text as the device button.
    if (current >= 0 && current < entries.Count())
        return ShortenTextToWidth(entries[current], kNameWidth);
    return GetLocalizedText(kTextNoDevice);
}

// The buttons show the selection; without a device the input and mode buttons are off.
void ShowSelection() {
    if (gWindow == nullptr)
        return;
    // The three lists are read from the drivers again on each call, so the buttons also follow a
    // source that was changed outside the panel.
    int32_t device = -1, input = -1, mode = -1;
    const cWStringList devices = ListVideoDevices(&device);
    const cWStringList inputs = ListVideoInputs(&input);
    const cWStringList modes = ListVideoModes(&mode);
    gWindow->SetGadgetTextIfChanged(kDeviceButton, CurrentEntryText(devices, device));
    gWindow->SetGadgetTextIfChanged(kInputButton, CurrentEntryText(inputs, input));
    gWindow->SetGadgetTextIfChanged(kModeButton, CurrentEntryText(modes, mode));
    const bool present = GetCurrentVideoDevice() != nullptr;
    gWindow->EnableGadget(kInputButton, present ? 1 : 0);
    gWindow->EnableGadget(kModeButton, present ? 1 : 0);
    gWindow->EnableGadget(kSettingsButton, present ? 1 : 0);
    // The mode is used directly as an index into a table of three, and the fix choice as an offset
    // from the first text id. SetGrabMode and SetGrabFix keep them within 0 to 2 and 0 to 3, so do
    // not set these values without such a check.
    gWindow->SetGadgetTextIfChanged(kGrabModeButton, Text(kTextModeShown[gGrab.mode]));
    gWindow->SetGadgetTextIfChanged(kGrabFixButton, Text(kTextFixFirst + uint32_t(gGrab.fix)));
    cAIRequester::SetStringGadgetText(gWindow, kGrabLengthField, Integer(gGrab.length));
    cAIRequester::SetStringGadgetText(gWindow, kRotationField, Integer(gGrab.rotation));
    cAIRequester::SetStringGadgetText(gWindow, kLevelField, Integer(GetVideoLevel()));
    for (const int32_t id : {kGrabModeButton, kGrabFixButton, kGrabLengthField, kGrabLengthArrows, kRotationField,
                             kRotationArrows, kGrabButton, kLevelField, kLevelArrows})
        gWindow->EnableGadget(id, present ? 1 : 0);
    // The loop group works with or without a device.
    cAIRequester::SelectGadget(gWindow, kLoopCheck, gLoop.on);
    gWindow->SetGadgetTextIfChanged(kLoopRateButton, Text(kTextLoopRateFirst + uint32_t(gLoop.rateKind)));
    cAIRequester::SetStringGadgetText(gWindow, kLoopBeforeField, Integer(gLoop.before));
    cAIRequester::SetStringGadgetText(gWindow, kLoopAfterField, Integer(gLoop.after));
    // Comes last, so that choosing a source takes no more than SelectVideoSource and a call of
    // this function to bring the preview along.
    FollowSelectedSource();
}

// The whole number a field holds (its leading digits, with a sign), or the fallback when it holds none.
int32_t FieldNumber(const cWString& text, int32_t fallback) {
    const std::u16string value(text.Text(), size_t(text.Length()));
    // " -12x" gives -12; "abc", a lone "-" and an empty field give the fallback.
    size_t at = value.find_first_not_of(u" ");
    if (at == std::u16string::npos)
        return fallback;
    const bool negative = value[at] == u'-';
    if (negative || value[at] == u'+')
        ++at;
    int64_t number = 0;
    bool any = false;
    for (; at < value.size() && value[at] >= u'0' && value[at] <= u'9'; ++at) {
        // Held at 1000000 after each digit, so a long row of digits can overflow neither the sum
        // nor the later conversion to int32_t.
        number = std::min<int64_t>(number * 10 + (value[at] - u'0'), 1000000);
        any = true;
    }
    return any ? int32_t(negative ? -number : number) : fallback;
}

// The window's position (interface units) and size, kept for the settings.
void RememberPlace(cAIRequester* window) {
    int32_t x = 0, y = 0;
    window->GetPosition(&x, &y);
    gGrab.winX = UiUnscaleFloor(x);
    gGrab.winY = UiUnscaleFloor(y);
    // Only the position is unscaled. The size is kept as GetRect(0) gives it, and CreateWindow
    // hands it back to CreateRequester, raised to the smallest size if need be.
    const cIntRect inner = window->GetRect(0);
    gGrab.winW = inner.width;
    gGrab.winH = inner.height;
}

// A field edit ended: the value is taken (without a device it is left as it was).
void TakeField(int32_t gadget) {
    if (gWindow == nullptr)
        return;
    if (GetCurrentVideoDevice() != nullptr) {
        // The present value serves as the fallback, so an emptied field changes nothing;
        // ShowSelection at the end then writes the accepted number over whatever was typed.
        const cWString text = cAIRequester::GetGadgetText(gWindow, gadget);
        if (gadget == kGrabLengthField)
            SetGrabLength(FieldNumber(text, gGrab.length));
        else if (gadget == kRotationField)
            SetGrabRotation(FieldNumber(text, gGrab.rotation));
        else if (gadget == kLevelField)
            SetVideoLevel(FieldNumber(text, GetVideoLevel()));
    }
    // Outside the device test above, because the loop counts can be edited without a device.
    if (gadget == kLoopBeforeField)
        SetLoopBefore(FieldNumber(cAIRequester::GetGadgetText(gWindow, gadget), gLoop.before));
    else if (gadget == kLoopAfterField)
        SetLoopAfter(FieldNumber(cAIRequester::GetGadgetText(gWindow, gadget), gLoop.after));
    ShowSelection();
}

// A step of a field's arrows (steps: the drag's count, negative to the left).
void StepArrows(int32_t arrows, int32_t steps) {
    if (gWindow == nullptr)
        return;
    if (arrows == kLoopBeforeArrows) {
        // Added in 64 bits, so that a large step cannot overflow before the clamp brings the sum
        // back into range.
        SetLoopBefore(int32_t(std::clamp<int64_t>(int64_t(gLoop.before) + steps, 1, kLoopMaxCount)));
    } else if (arrows == kLoopAfterArrows) {
        SetLoopAfter(int32_t(std::clamp<int64_t>(int64_t(gLoop.after) + steps, 1, kLoopMaxCount)));
    } else if (GetCurrentVideoDevice() == nullptr) {
        return;
    } else if (arrows == kGrabLengthArrows) {
        SetGrabLength(int32_t(std::clamp<int64_t>(int64_t(gGrab.length) + steps, 1, kLoopMaxCount)));
    } else if (arrows == kLevelArrows) {
        SetVideoLevel(int32_t(std::clamp<int64_t>(int64_t(GetVideoLevel()) + steps, 0, 100)));
    } else if (arrows == kRotationArrows) {
        // The angle turns 5 degrees a step; the field shows its quarter turns until the arrows are let go.
        gArrowsAngle = int32_t((int64_t(gArrowsAngle) + int64_t(steps) * 5) % 360);
        // Division cuts towards zero: from 0, 19 steps make 95 degrees and show 90, while 17 steps
        // make 85 and still show 0.
        cAIRequester::SetStringGadgetText(gWindow, kRotationField, Integer(gArrowsAngle / 90 * 90));
        // Leaves before ShowSelection, which would write the stored rotation over the angle shown
        // during the drag.
        return;
    }
    ShowSelection();
}

void Layout(cAIRequester* window) {
    const cIntRect whole = window->GetRect(3);
    // The control column is 244 - 12 = 232 units wide: 70 for the label and 162 for the button. A
    // number field gets 139 of these, the rest being a gap of 2 and the arrows' 21.
    const cIntRect area{false, whole.x, whole.y, kControlsWidth - 12, whole.height};
    int32_t y = area.y;
    const int32_t buttonX = area.x + kLabelWidth;
    const int32_t buttonWidth = area.width - kLabelWidth;
    // The live preview fills the rest of the window beside the controls.
    const cIntRect preview{false, whole.x + kControlsWidth - 4, whole.y + 4, std::max(whole.width - kControlsWidth, 1),
                           std::max(whole.height - 9, 1)};
    window->AddInvertedText(kPreviewArea, preview, cWString());
    window->SetGadgetHelp(kPreviewArea, Text(30654), cWString());
    {
        int32_t width = 0, height = 0;
        cAIRequester::GetGadgetSize(window, kPreviewArea, &width, &height);
        const int32_t border = UiScale(1);
        // The picture has the gadget's size less a border on each side, and at least one pixel
        // each way for a very small window. If the allocation fails, the gadget simply gets no
        // image.
        if (auto* image = new (std::nothrow) cRGBABlock(std::max(width - 2 * border, 1), std::max(height - 2 * border, 1)))
            cAIRequester::SetGadgetImage(window, kPreviewArea, image, 0);
    }
    // The helpers share y by reference, and each moves it past what it has added, so the order of
    // the calls further down is the order on screen. A row or field takes 20 units, a separator 6.
    auto row = [&](int32_t label, uint32_t labelText, int32_t button, uint32_t help) {
        window->AddText(label, cIntRect{false, area.x, y, kLabelWidth, kRowHeight}, GetLocalizedText(labelText));
        window->AddActionButton(button, cIntRect{false, buttonX, y, buttonWidth, kRowHeight}, cWString());
        window->SetGadgetHelp(button, GetLocalizedText(help), cWString());
        y += kRowHeight + kGap;
    };
    // A number field with its arrows beside it.
    auto field = [&](int32_t label, uint32_t labelText, int32_t id, int32_t arrows, uint32_t help, uint32_t unit) {
        window->AddText(label, cIntRect{false, area.x, y, kLabelWidth, kRowHeight}, GetLocalizedText(labelText));
        window->AddStringGadget(id, cIntRect{false, buttonX, y, buttonWidth - kArrowsWidth - 2, kRowHeight}, cWString());
        // 0 stands for a plain count without a unit, as for the grab length and the loop counts.
        if (unit != 0)
            window->SetStringGadgetSuffix(id, Text(unit));
        window->SetGadgetHelp(id, GetLocalizedText(help), cWString());
        window->AddGadgetKind14(arrows, cIntRect{false, buttonX + buttonWidth - kArrowsWidth, y, kArrowsWidth, kRowHeight},
                                cWString());
        y += kRowHeight + kGap;
    };
    auto separator = [&](int32_t id) {
        window->AddSeparator(id, 0, cIntRect{false, area.x, y + 1, area.width, 4}, cWString());
        y += kSeparatorGap;
    };
    row(kDeviceLabel, kTextDeviceLabel, kDeviceButton, kTextDeviceHelp);
    row(kInputLabel, kTextInputLabel, kInputButton, kTextInputHelp);
    row(kModeLabel, kTextModeLabel, kModeButton, kTextModeHelp);
    window->AddActionButton(kSettingsButton, cIntRect{false, buttonX, y, buttonWidth, kRowHeight},
                            GetLocalizedText(kTextSettings));
    window->SetGadgetHelp(kSettingsButton, GetLocalizedText(kTextSettingsHelp), cWString());
    y += kRowHeight + kGap;
    separator(107);
    field(kLevelLabel, kTextLevelLabel, kLevelField, kLevelArrows, kTextLevelHelp, kTextPercent);
    separator(111);
    row(kGrabModeLabel, kTextGrabModeLabel, kGrabModeButton, kTextGrabModeHelp);
    field(kGrabLengthLabel, kTextLengthLabel, kGrabLengthField, kGrabLengthArrows, kTextLengthHelp, 0);
    field(kRotationLabel, kTextRotationLabel, kRotationField, kRotationArrows, kTextRotationHelp, kTextDegrees);
    row(kGrabFixLabel, kTextFixLabel, kGrabFixButton, kTextFixHelp);
    separator(122);
    // The loop state is given at creation, since a resize makes this gadget again while the loop
    // may be running.
    window->AddToggleGadget(kLoopCheck, cIntRect{false, area.x, y, kRowHeight, kRowHeight}, cWString(), gLoop.on);
    window->SetGadgetHelp(kLoopCheck, Text(kTextLoopHelp), cWString());
    window->AddText(kLoopLabel, cIntRect{false, area.x + kRowHeight + kGap, y, kLabelWidth, kRowHeight},
                    Text(kTextLoopLabel));
    y += kRowHeight + kGap;
    row(kLoopRateLabel, kTextLoopRateLabel, kLoopRateButton, kTextLoopRateHelp);
    field(kLoopBeforeLabel, kTextBeforeLabel, kLoopBeforeField, kLoopBeforeArrows, kTextBeforeHelp, 0);
    field(kLoopAfterLabel, kTextAfterLabel, kLoopAfterField, kLoopAfterArrows, kTextAfterHelp, 0);
    separator(133);
    window->AddActionButton(kGrabButton, cIntRect{false, buttonX, y, buttonWidth, kRowHeight},
                            GetLocalizedText(kTextGrab));
    window->SetGadgetHelp(kGrabButton, GetLocalizedText(kTextGrabHelp), cWString());
}

// An entry of the list other than the present one.
bool Taken(const cWStringList& entries, int32_t chosen, int32_t current) {
    // A chooser answer outside the list means that nothing was chosen. The present entry is left
    // out too, so picking it again does not select the same source a second time.
    return chosen >= 0 && chosen < entries.Count() && chosen != current;
}

void Offer(int32_t button) {
    int32_t current = -1;
    if (button == kDeviceButton) {
        const cWStringList entries = ListVideoDevices(&current);
        if (const int32_t chosen = gChoose(entries, current); Taken(entries, chosen, current))
            ChooseVideoDevice(chosen);
    } else if (button == kInputButton) {
        const cWStringList entries = ListVideoInputs(&current);
        if (const int32_t chosen = gChoose(entries, current); Taken(entries, chosen, current))
            ChooseVideoInput(chosen);
    } else if (button == kModeButton) {
        const cWStringList entries = ListVideoModes(&current);
        if (const int32_t chosen = gChoose(entries, current); Taken(entries, chosen, current))
            ChooseVideoMode(chosen);
    } else if (button == kGrabModeButton && GetCurrentVideoDevice() != nullptr) {
        cWStringList entries;
        for (const uint32_t text : kTextModeChoices)
            entries.Append(Text(text));
        if (const int32_t chosen = gChoose(entries, gGrab.mode); Taken(entries, chosen, gGrab.mode))
            SetGrabMode(chosen);
        // SetGrabMode only stores the value, so the button needs this call. The branches for
        // device, input and mode go without it, because their Choose functions refresh the window
        // themselves.
        ShowSelection();
    } else if (button == kGrabFixButton && GetCurrentVideoDevice() != nullptr) {
        cWStringList entries;
        for (uint32_t choice = 0; choice < 4; ++choice)
            entries.Append(Text(kTextFixFirst + choice));
        if (const int32_t chosen = gChoose(entries, gGrab.fix); Taken(entries, chosen, gGrab.fix))
            SetGrabFix(chosen);
        ShowSelection();
    } else if (button == kLoopRateButton) {
        cWStringList entries;
        for (int32_t kind = 0; kind < kLoopRateKinds; ++kind)
            entries.Append(Text(kTextLoopRateFirst + uint32_t(kind)));
        if (const int32_t chosen = gChoose(entries, gLoop.rateKind); Taken(entries, chosen, gLoop.rateKind))
            SetLoopRateKind(chosen);
        ShowSelection();
    } else if (button == kRotationArrows) {
        // A press on the arrows starts the drag from the stored rotation; without this the steps
        // would go on from the angle of the last drag.
        gArrowsAngle = gGrab.rotation;
    }
}

int64_t PanelEvent(cAIRequester* window, uint32_t code, void* data) {
    switch (code) {
    case kEventCreated:
        gWindow = window;
        break;
    case kEventDeleted:
        // The preview goes first, because StopPreview finds it through gWindow and does nothing
        // once that is null.
        if (gWindow == window) {
            StopPreview();
            gWindow = nullptr;
        }
        break;
    case kEventCloseAsked:
        // Closed and not deleted: the window and its gadgets stay, and OpenVideoInPanel opens the
        // same one again.
        window->Close();
        return 0;
    // A resize stores the new rectangle and makes the gadgets again for it: the preview area takes the new size.
    case kEventBounds:
        if (const auto* rect = static_cast<const cAILayoutRect*>(data)) {
            // The preview hangs on a gadget that is about to be replaced, so it is taken down
            // before the new bounds apply. ShowSelection puts a new one up after the gadgets have
            // been made again.
            StopPreview();
            TakeNewBounds(window, *rect);
        }
        break;
    case kEventSizeLimits:
        if (auto* rect = static_cast<cAILayoutRect*>(data))
            KeepToSmallestSize(*rect, kWindowWidth, kWindowHeight);
        break;
    case kEventRemoveGadgets:
        if (gWindow == window) {
            // Layout makes fields and most buttons without their values, so ShowSelection has to
            // come after it; that call also starts the preview in the new area.
            Layout(window);
            RememberPlace(window);
            ShowSelection();
        }
        break;
    case kEventOpened:
        if (!gCreating && gOpenState != nullptr)
            gOpenState(true);
        break;
    case kEventClosed:
        StopPreview();
        if (!gCreating)
            RememberPlace(window);
        if (!gCreating && gOpenState != nullptr)
            gOpenState(false);
        break;
    case kEventPressed:
        // Lists open on the press, while the settings, grab and loop buttons act on the release.
        // For the rotation arrows the press only notes the starting angle.
        if (const auto* pointer = static_cast<const cAIPointerEvent*>(data); pointer != nullptr)
            Offer(pointer->gadget);
        break;
    case kEventReleased:
        if (const auto* pointer = static_cast<const cAIPointerEvent*>(data); pointer != nullptr) {
            if (pointer->gadget == kSettingsButton)
                ShowSettings();
            else if (pointer->gadget == kGrabButton)
                GrabWithPanelSettings();
            else if (pointer->gadget == kGrabLengthField || pointer->gadget == kRotationField ||
                     pointer->gadget == kLevelField || pointer->gadget == kLoopBeforeField ||
                     pointer->gadget == kLoopAfterField)
                TakeField(pointer->gadget);
            else if (pointer->gadget == kLoopCheck)
                SetLoopOn(!gLoop.on);
            else if (pointer->gadget == kRotationArrows && GetCurrentVideoDevice() != nullptr) {
                // The drag so far changed only gArrowsAngle. Here its quarter turn becomes the
                // real rotation, so 95 is stored as 90.
                SetGrabRotation(gArrowsAngle / 90 * 90);
                ShowSelection();
            }
        }
        break;
    // The program's video feeds stopped (no source), or started over a source: the preview lets go of its capture,
    // or takes the selected source up again.
    case kEventNoVideoSource:
        StopPreview();
        break;
    case kEventVideoSource:
        FollowSelectedSource();
        break;
    case kEventDragStep:
        // Limited to 100000 steps either way before the conversion, so the count keeps its value
        // as an int32_t.
        if (const auto* pointer = static_cast<const cAIPointerEvent*>(data); pointer != nullptr)
            StepArrows(pointer->gadget, int32_t(std::clamp<int64_t>(pointer->value, -100000, 100000)));
        break;
    default:
        break;
    }
    return 1;
}

void CreateWindow() {
    // The window survives being closed, so it is made once and found here on later calls. If
    // creation fails, gWindow stays null, which OpenVideoInPanel tests.
    if (gWindow != nullptr)
        return;
    // The stored size, never below the smallest.
    const int32_t width = std::max(gGrab.winW, kWindowWidth), height = std::max(gGrab.winH, kWindowHeight);
    cAIRequester* window = CreateRequester(cIntRect{false, gGrab.winX, gGrab.winY, width, height}, kWindowFlags,
                                           GetLocalizedText(kTextTitle), PanelEvent);
    if (window == nullptr)
        return;
    gWindow = window;
    Layout(window);
    // A new window opens at once; the panel starts closed until it is asked for.
    if (IsRequesterValid(window) && window->mOpen) {
        gCreating = true;
        window->Close();
        gCreating = false;
    }
}

} // namespace

cWString ShortenTextToWidth(const cWString& text, int32_t width) {
    // Cuts the text in the middle until it fits, keeping the beginning and the end, where similar
    // device names are likely to differ.
    std::u16string shortened(text.Text(), size_t(text.Length()));
    // Five units less than the width asked for, scaled to the measure MeasureText uses.
    const int32_t room = UiScale(width - 5);
    while (shortened.size() > 5 && MeasureText(shortened.c_str(), int32_t(shortened.size())) > room) {
        // 20 characters keep 7 at each end and become 17, then 15, then 13. A later round keeps
        // one fewer at each end, so the old dots fall into the part cut out. A round removes at
        // least two characters, so the loop ends; at five or fewer the text is returned even if it
        // is still too wide.
        const size_t keep = (shortened.size() - 5) / 2;
        shortened = shortened.substr(0, keep) + u"..." + shortened.substr(shortened.size() - keep);
    }
    return cWString(shortened.c_str());
}

cWStringList ListVideoDevices(int32_t* current) {
    cWStringList entries;
    // Entry 0 is "no device", which puts a device at its index plus one: device 2 is entry 3.
    // ChooseVideoDevice takes the one off again.
    entries.Append(GetLocalizedText(kTextNoDevice));
    const int32_t count = GetVideoDeviceCount();
    for (int32_t i = 0; i < count; ++i) {
        const cVideoInDriver* driver = GetVideoDeviceByIndex(i);
        // A null driver still gets an empty entry, because leaving it out would shift the devices
        // after it to wrong positions.
        entries.Append(driver != nullptr ? Narrow(driver->name, kMaxNameBytes) : cWString());
    }
    if (current != nullptr) {
        const int32_t selected = GetVideoDeviceIndex();
        *current = selected >= 0 && selected < count ? selected + 1 : 0;
    }
    return entries;
}

cWStringList ListVideoInputs(int32_t* current) {
    cWStringList entries;
    cVideoInDriver* driver = GetCurrentVideoDevice();
    if (driver != nullptr && driver->GetDeviceName != nullptr) {
        // Drivers answer null past their last device; a bound keeps a driver that never does from running on.
        for (int32_t i = 0; i < 256; ++i) {
            const char* name = driver->GetDeviceName(driver, i);
            if (name == nullptr)
                break;
            entries.Append(Narrow(name, kMaxNameBytes));
        }
    }
    // -1 means that the selected input is not among the names, for instance without a device; the
    // button then shows the "no device" text.
    if (current != nullptr) {
        const int32_t input = GetVideoInput();
        *current = input >= 0 && input < entries.Count() ? input : -1;
    }
    return entries;
}

cWStringList ListVideoModes(int32_t* current) {
    cWStringList entries;
    cVideoInDriver* driver = GetCurrentVideoDevice();
    const int32_t input = GetVideoInput();
    // Formats are asked for only when the driver has a name for the selected input, so an input
    // number the device lacks gives an empty list.
    if (driver != nullptr && driver->GetFormat != nullptr && driver->GetDeviceName != nullptr &&
        driver->GetDeviceName(driver, input) != nullptr) {
        for (int32_t mode = 0; mode < 1024; ++mode) {
            cVideoInFormat format;
            // Cleared for each mode, so a driver that leaves the text unset gives an empty name
            // and not leftover memory.
            std::memset(&format, 0, sizeof format);
            if (driver->GetFormat(driver, input, mode, &format) == 0)
                break;
            entries.Append(Narrow(format.text, sizeof format.text));
        }
    }
    if (current != nullptr) {
        const int32_t mode = GetVideoMode();
        *current = mode >= 0 && mode < entries.Count() ? mode : -1;
    }
    return entries;
}

bool ChooseVideoDevice(int32_t entry) {
    // An entry equal to the device count is still valid, because entry 0 is "no device": with 2
    // devices the entries run from 0 to 2.
    if (entry < 0 || entry > GetVideoDeviceCount()) {
        Refused();
        return false;
    }
    const int32_t device = entry - 1;
    // Tested before anything is changed, so a refused device leaves the former source selected.
    if (!IsVideoSourceAvailable(device, 0, 0)) {
        Refused();
        return false;
    }
    // Input and mode start again at 0, the pair that was just tested; the old numbers belonged to
    // the former device.
    SelectVideoSource(device, 0, 0);
    ShowSelection();
    return true;
}

bool ChooseVideoInput(int32_t entry) {
    if (GetCurrentVideoDevice() == nullptr || !IsVideoSourceAvailable(GetVideoDeviceIndex(), entry, 0)) {
        Refused();
        return false;
    }
    // A driver lists its modes for each input, so the old mode number means nothing for the new
    // input and goes back to 0.
    SelectVideoSource(GetVideoDeviceIndex(), entry, 0);
    ShowSelection();
    return true;
}

bool ChooseVideoMode(int32_t entry) {
    if (GetCurrentVideoDevice() == nullptr || !IsVideoSourceAvailable(GetVideoDeviceIndex(), GetVideoInput(), entry)) {
        Refused();
        return false;
    }
    SelectVideoSource(GetVideoDeviceIndex(), GetVideoInput(), entry);
    ShowSelection();
    return true;
}

namespace {
// Takes the frames of the capture that ShowSettings holds and drops them; that capture serves only
// to keep the device running.
int32_t IgnoreFrame(const cVideoInFrame*, void*) {
    return 1;
}
} // namespace

void ShowSettings() {
    cVideoInDriver* driver = GetCurrentVideoDevice();
    if (driver == nullptr)
        return;
    // A device shows its settings while it captures; the panel holds a capture of the selection for as long as they
    // show, as its live picture would.
    cCaptureClient* client = nullptr;
    // Skipped when the preview is already capturing. A driver must offer both start and stop, so
    // that no capture begins that could not be ended; client stays null otherwise or when the
    // start fails, and nothing is stopped later.
    if (!IsPreviewCapturing() && driver->StartCapture != nullptr && driver->StopCapture != nullptr)
        client = driver->StartCapture(driver, GetVideoInput(), GetVideoMode(), &IgnoreFrame, nullptr);
    ShowVideoDeviceSettings();
    if (client != nullptr)
        driver->StopCapture(driver, client);
    RestartVideoFeeds();
    ShowSelection();
}

void OpenVideoInPanel() {
    CreateWindow();
    if (gWindow == nullptr)
        return;
    ShowSelection();
    if (gWindow->mOpen)
        gWindow->ShowOrRaise();
    else
        gWindow->Open();
    // Needed although ShowSelection has already called it: for a closed window that call removes
    // the preview, so it can be added only now that the window is open.
    FollowSelectedSource();
}

void CloseVideoInPanel() {
    if (gWindow != nullptr && gWindow->mOpen)
        gWindow->Close();
}

bool IsVideoInPanelOpen() {
    return gWindow != nullptr && gWindow->mOpen;
}

void DeleteVideoInPanel() {
    // Must come before the deletion, while gWindow still leads to the preview's gadget.
    StopPreview();
    DeletePanelWindow(gWindow);
}

bool IsPreviewCapturing() {
    const cLivePreview* preview = Preview();
    return preview != nullptr && preview->Capturing();
}

cAIRequester* GetVideoInPanelWindow() {
    return gWindow;
}

void SetEntryChooser(tChooseEntry choose) {
    gChoose = choose != nullptr ? choose : &PopupEntries;
}

void SetOpenStateHook(tOpenStateHook hook) {
    gOpenState = hook;
}

int32_t GetGrabMode() {
    return gGrab.mode;
}

void SetGrabMode(int32_t mode) {
    // A value outside the three modes, as a stored setting might hold, becomes kGrabAppend and is
    // not moved to the nearest limit.
    gGrab.mode = mode >= kGrabAppend && mode <= kGrabReplace ? mode : kGrabAppend;
}

int32_t GetGrabLength() {
    return gGrab.length;
}

void SetGrabLength(int32_t length) {
    // Keeps only the lower limit. The arrows and the length prompt apply their limit of 999 before
    // they call this.
    gGrab.length = std::max(length, 1);
}

int32_t GetGrabFix() {
    return gGrab.fix;
}

void SetGrabFix(int32_t choice) {
    gGrab.fix = choice >= 0 && choice <= 3 ? choice : 0;
}

int32_t GetFieldFixMode() {
    // The list's order differs from the mode numbers: choices 0, 1, 2 and 3 give modes 3, 1, 2 and
    // 0. The index relies on SetGrabFix keeping the choice within 0 to 3.
    static constexpr int32_t kModes[4] = {3, 1, 2, 0};
    return kModes[gGrab.fix];
}

int32_t GetGrabRotation() {
    return gGrab.rotation;
}

void SetGrabRotation(int32_t degrees) {
    // Cuts to a quarter turn towards zero and then drops whole turns: 135 gives 90, 450 gives 90,
    // 360 gives 0 and -100 gives -90.
    gGrab.rotation = (degrees / 90 * 90) % 360;
}

bool IsLoopOn() {
    return gLoop.on;
}

void SetLoopOn(bool on) {
    // Only a change from off to on restarts the counter, so switching the loop on twice does not
    // disturb a running one.
    if (on && !gLoop.on) {
        gLoop.counter.Restart(gLoop.before);
        // The clock's zero point lies far enough back that the next idle pass normally counts as a
        // tick, and the loop starts without a wait.
        gLoop.lastTick = {};
    }
    gLoop.on = on;
    // Keeps the check box right when the loop is switched by something other than the box itself.
    if (gWindow != nullptr)
        cAIRequester::SelectGadget(gWindow, kLoopCheck, on);
}

int32_t GetLoopRateKind() {
    return gLoop.rateKind;
}

void SetLoopRateKind(int32_t kind) {
    gLoop.rateKind = kind >= 0 && kind < kLoopRateKinds ? kind : 0;
}

int32_t GetLoopBefore() {
    return gLoop.before;
}

void SetLoopBefore(int32_t count) {
    gLoop.before = std::clamp(count, 1, kLoopMaxCount);
}

int32_t GetLoopAfter() {
    return gLoop.after;
}

void SetLoopAfter(int32_t count) {
    gLoop.after = std::clamp(count, 1, kLoopMaxCount);
}

double LoopTickRate(int32_t kind, double playbackRate, double clipRate) {
    static constexpr double kShares[kLoopRateKinds] = {1.0, 0.5, 0.25, 1.0, 0.5, 0.25};
    if (kind < 0 || kind >= kLoopRateKinds)
        return 25.0;
    // Kind 1 at a playback rate of 25 gives 12.5 ticks a second, kind 5 at a clip rate of 24 gives
    // 6. A rate of 0, as without a clip, falls back to 25, so the result is fit to divide by.
    const double rate = (kind < 3 ? playbackRate : clipRate) * kShares[kind];
    return rate > 0.0 ? rate : 25.0;
}

void SetVideoLevel(int32_t percent) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr)
        return;
    const double mix = std::clamp(percent, 0, 100) / 100.0;
    // The clip is updated only when the mix really changes, so ending an edit of the field with
    // the same number causes no update.
    if (clip->mVideoInputMix != mix) {
        clip->mVideoInputMix = mix;
        clip->UpdateAll();
    }
    if (gWindow != nullptr)
        cAIRequester::SetStringGadgetText(gWindow, kLevelField, Integer(GetVideoLevel()));
}

int32_t GetVideoLevel() {
    const cMultiProject* clip = GetCurrentProject();
    // The half rounds to the nearest percent: 0.29 * 100 comes out just below 29 in floating point
    // and would otherwise be cut to 28. Without a clip the level reads as 100.
    return clip != nullptr ? int32_t(clip->mVideoInputMix * 100.0 + 0.5) : 100;
}

void GrabWithPanelSettings() {
    // The grab itself is the hook's work; with none set, the call only refreshes the window.
    if (gGrabHook != nullptr)
        gGrabHook();
    ShowSelection();
}

void StepGrabMode() {
    if (GetCurrentVideoDevice() == nullptr)
        return;
    // Goes round the three modes: 0, 1, 2 and back to 0.
    SetGrabMode((gGrab.mode + 1) % 3);
    ShowSelection();
}

void AskGrabLength() {
    if (GetCurrentVideoDevice() == nullptr)
        return;
    // Holds the proposed number at first and the answer afterwards. An answer without digits keeps
    // the present length, others are held within 1 to 999, and when AskText returns false nothing
    // is set.
    cWString value = Integer(gGrab.length);
    if (nBase::nUserInteraction::AskText(Text(kTextLengthPrompt), value))
        SetGrabLength(std::clamp(FieldNumber(value, gGrab.length), 1, 999));
    ShowSelection();
}

void IncreaseGrabLength() {
    if (GetCurrentVideoDevice() == nullptr)
        return;
    SetGrabLength(gGrab.length + 1);
    ShowSelection();
}

void DecreaseGrabLength() {
    if (GetCurrentVideoDevice() == nullptr)
        return;
    // At a length of 1 the setter raises the resulting 0 back to 1, so no test is needed here.
    SetGrabLength(gGrab.length - 1);
    ShowSelection();
}

void SetGrabHook(tGrabHook hook) {
    gGrabHook = hook;
}

namespace {
int32_t ReadNumber(const char16_t* key, int32_t value) {
    // The present value is passed along as the default text, so a key that is not stored leaves
    // the setting as it was.
    return GetConfigString(kSection, key, Integer(value)).ToInt();
}
void WriteNumber(const char16_t* key, int32_t value) {
    SetConfigString(kSection, key, Integer(value));
}
} // namespace

void ReadVideoInSettings() {
    gGrab.winX = HoldStoredPlace(ReadNumber(u"WIN_X", gGrab.winX), false);
    gGrab.winY = HoldStoredPlace(ReadNumber(u"WIN_Y", gGrab.winY), true);
    // The size is taken as stored, even 0, which stands for the panel's own size; CreateWindow
    // raises it to the smallest size when it makes the window.
    gGrab.winW = ReadNumber(u"WIN_W", gGrab.winW);
    gGrab.winH = ReadNumber(u"WIN_H", gGrab.winH);
    SetGrabLength(ReadNumber(u"VideoGrab", gGrab.length));
    SetGrabMode(ReadNumber(u"sgVideoINGrabMode", gGrab.mode));
    SetGrabFix(ReadNumber(u"sgVideoINGrabFix", gGrab.fix));
    gGrab.rotation = ReadNumber(u"sgRotation", gGrab.rotation) / 90 * 90;
    // The stored source is taken as it is; the feeds then start over it.
    SetVideoDeviceIndex(ReadNumber(u"VideoDevNum", GetVideoDeviceIndex()));
    SetVideoInput(ReadNumber(u"VideoDevInput", GetVideoInput()));
    SetVideoMode(ReadNumber(u"VideoDevMode", GetVideoMode()));
    SetVideoOverlay(ReadNumber(u"VideoDevOverlay", GetVideoOverlay()));
    RestartVideoFeeds();
    // Comes last, because opening makes the window from the place, grab settings and source read
    // above. Without a stored value the panel stays closed.
    if (GetConfigString(kSection, u"Display", u"OFF").EqualsNoCase(u"ON"))
        OpenVideoInPanel();
}

void WriteVideoInSettings() {
    // An open window may have been moved since its place was last noted. A closed one was noted by
    // its close event, so the stored values are already right.
    if (IsVideoInPanelOpen())
        RememberPlace(gWindow);
    WriteNumber(u"WIN_X", gGrab.winX);
    WriteNumber(u"WIN_Y", gGrab.winY);
    WriteNumber(u"WIN_W", gGrab.winW);
    WriteNumber(u"WIN_H", gGrab.winH);
    WriteNumber(u"VideoGrab", gGrab.length);
    WriteNumber(u"sgVideoINGrabMode", gGrab.mode);
    WriteNumber(u"sgVideoINGrabFix", gGrab.fix);
    WriteNumber(u"sgRotation", gGrab.rotation);
    WriteNumber(u"VideoDevNum", GetVideoDeviceIndex());
    WriteNumber(u"VideoDevInput", GetVideoInput());
    WriteNumber(u"VideoDevMode", GetVideoMode());
    WriteNumber(u"VideoDevOverlay", GetVideoOverlay());
    SetConfigString(kSection, u"Display", IsVideoInPanelOpen() ? u"ON" : u"OFF");
}

} // namespace nVideoInPanel
