/*
 * Reads, holds and writes the preview and playback settings, and runs the small panel that edits
 * them. The render mode, JPEG quality and play-all-frames flag live with the proxies and the
 * transport and are reached through their setters; the time code and timing warning are held here.
 * The panel is built from these values, so loading sets them before it makes the window. From then
 * on PreviewSetPanelCallback passes clicks to PreviewGadgetReleased, which changes the setting,
 * updates the gadget and rebuilds proxy renderers where the change calls for it. Saving deletes
 * the panel first and writes the numbers last.
 */
#include "panels/preview_settings.h"

#include <algorithm>

#include "config/config_access.h"
#include "config/localisation.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/proxy_file.h"
#include "foundation/geometry.h"
#include "foundation/wide_string.h"
#include "gui/messages.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "gui/string_gadget.h"
#include "gui/text_filter.h"
#include "panels/internal/panel_window.h"
#include "playback/remote_control.h"

namespace {

constexpr char16_t kPreviewSection[] = u"PreviewSet";
constexpr char16_t kPreviewLayoutPrefix[] = u"PreviewSet-";

constexpr uint32_t kTextPreviewTitle = 30500;
constexpr uint32_t kTextRenderBackground = 9530540;
constexpr uint32_t kTextRenderPlayRange = 9530541;
constexpr uint32_t kTextQuality = 9530542;
constexpr uint32_t kTextRemoteQuality = 10030543;
constexpr uint32_t kTextShowTC = 30522;
constexpr uint32_t kTextPlayAllFrame = 30523;
constexpr uint32_t kTextTimingWarning = 30524;
constexpr uint32_t kTextPercent = 1050;
constexpr uint32_t kHelpRenderBackground = 9530560;
constexpr uint32_t kHelpRenderPlayRange = 9530561;
constexpr uint32_t kHelpQuality = 9530562;
constexpr uint32_t kHelpRemoteQuality = 10030563;
constexpr uint32_t kHelpShowTC = 30552;
constexpr uint32_t kHelpPlayAllFrame = 30553;
constexpr uint32_t kHelpTimingWarning = 30556;

// A child window inside the main window, with a close box, that a bin may hold.
constexpr uint32_t kPreviewWindowFlags = 0x900010;
constexpr int32_t kPreviewWindowWidth = 191;
constexpr int32_t kPreviewWindowHeight = 144;
// Rows of 17 units, 2 or 3 units apart; the toggles sit at the left, their labels beside them, up to the right edge
// (a label's text keeps its own margin from the toggle), so that the longest ("Remote at preview quality") shows whole.
constexpr int32_t kPreviewMargin = 4;
constexpr int32_t kPreviewRowHeight = 17;
constexpr int32_t kPreviewToggleWidth = 17;
constexpr int32_t kPreviewLabelX = kPreviewMargin + kPreviewToggleWidth;
// Runs from x = 21 to the window's right edge: 191 - 21 = 170 units.
constexpr int32_t kPreviewLabelWidth = kPreviewWindowWidth - kPreviewLabelX;
constexpr int32_t kQualityFieldX = 110;
constexpr int32_t kQualityFieldWidth = 50;
constexpr int32_t kArrowsWidth = 17;

// Kept as read, not reduced to 0 or 1: a stored 5 stays 5 and is saved as 5 until a click turns it
// to 0. Code that tests it must compare with 0, not with 1.
int32_t gShowTC = 0;
bool gTimingWarning = false;
// Null means there is no panel, which is what CreatePreviewSetPanel tests. The window callback
// clears it on deletion.
cAIRequester* gPreviewWindow = nullptr;
void (*gPreviewListener)(uint32_t event) = nullptr;

// The stored number, the current value when the key is missing.
int32_t ReadPreviewNumber(const char16_t* key, int32_t current) {
    // The current value goes in as the default text, so a missing key and a stored one take the
    // same way through ToInt.
    return GetConfigString(cWString(kPreviewSection), cWString(key), Integer(current)).ToInt();
}

void WriteNumber(const char16_t* key, int32_t value) {
    SetConfigString(cWString(kPreviewSection), cWString(key), Integer(value));
}

// Asks the configuration on each call, as no copy is held here. The comparison is by text: "yes",
// "2" or a missing key all count as off.
bool RemoteQualityOn() {
    return GetConfigString(cWString(u"Remote"), cWString(u"PreviewQuality"), cWString(u"0")) == cWString(u"1");
}

void Tell(uint32_t event) {
    if (gPreviewListener != nullptr) {
        gPreviewListener(event);
    }
}

// A toggle with its label beside it.
void AddToggleRow(cAIRequester* window, int32_t y, int32_t toggle, int32_t label, uint32_t labelText, bool on,
                  uint32_t help) {
    window->AddToggleGadget(toggle, cIntRect{false, kPreviewMargin, y, kPreviewToggleWidth, kPreviewRowHeight},
                            cWString(), on);
    window->SetGadgetHelp(toggle, Text(help), cWString());
    window->AddTextAligned(label, cIntRect{false, kPreviewLabelX, y, kPreviewLabelWidth, kPreviewRowHeight},
                           Text(labelText), kAlignLeft);
}

// Lays the rows out from the top with a running y: 4, 23, 43, 62, the separator at 82, then 89,
// 108 and 127. The last row ends at 127 + 17 = 144, the window's height, so another row needs a
// larger kPreviewWindowHeight. Toggle states are taken from the settings at this moment.
void BuildPreviewSetPanel(cAIRequester* window) {
    // The whole mode, not a yes or no: bit 1 is the background toggle, bit 2 the play range
    // toggle, so 3 selects both.
    const int32_t mode = IsProxyRenderingEnabled();
    int32_t y = kPreviewMargin;
    AddToggleRow(window, y, kPreviewSetRenderBackground, kPreviewSetRenderBackgroundLabel, kTextRenderBackground,
                 (mode & 1) != 0, kHelpRenderBackground);
    y += kPreviewRowHeight + 2;
    AddToggleRow(window, y, kPreviewSetRenderPlayRange, kPreviewSetRenderPlayRangeLabel, kTextRenderPlayRange,
                 (mode & 2) != 0, kHelpRenderPlayRange);
    y += kPreviewRowHeight + 3;
    window->AddTextAligned(kPreviewSetQualityLabel,
                           cIntRect{false, kPreviewMargin, y, kQualityFieldX - kPreviewMargin - 2, kPreviewRowHeight},
                           Text(kTextQuality), kAlignLeft);
    window->AddStringGadget(kPreviewSetQuality,
                            cIntRect{false, kQualityFieldX, y, kQualityFieldWidth, kPreviewRowHeight},
                            Integer(GetProxyJPEGQuality()));
    window->SetStringGadgetSuffix(kPreviewSetQuality, Text(kTextPercent));
    window->SetGadgetHelp(kPreviewSetQuality, Text(kHelpQuality), cWString());
    // Starts at 110 + 50 + 2 = 162 and ends at 179, inside the 191 units of the window.
    window->AddGadgetKind14(
        kPreviewSetQualityArrows,
        cIntRect{false, kQualityFieldX + kQualityFieldWidth + 2, y, kArrowsWidth, kPreviewRowHeight}, cWString());
    y += kPreviewRowHeight + 2;
    AddToggleRow(window, y, kPreviewSetRemoteQuality, kPreviewSetRemoteQualityLabel, kTextRemoteQuality,
                 RemoteQualityOn(), kHelpRemoteQuality);
    y += kPreviewRowHeight + 3;
    window->AddSeparator(kPreviewSetSeparator, 0,
                         cIntRect{false, kPreviewMargin, y, kPreviewWindowWidth - 2 * kPreviewMargin, 4}, cWString());
    y += 7;
    AddToggleRow(window, y, kPreviewSetShowTC, kPreviewSetShowTCLabel, kTextShowTC, gShowTC != 0, kHelpShowTC);
    y += kPreviewRowHeight + 2;
    AddToggleRow(window, y, kPreviewSetTimingWarning, kPreviewSetTimingWarningLabel, kTextTimingWarning,
                 gTimingWarning, kHelpTimingWarning);
    y += kPreviewRowHeight + 2;
    AddToggleRow(window, y, kPreviewSetPlayAllFrame, kPreviewSetPlayAllFrameLabel, kTextPlayAllFrame,
                 GetPlayAllFrame() != 0, kHelpPlayAllFrame);
}

void Select(cAIRequester* window, int32_t gadget, bool on) {
    cAIRequester::SelectGadget(window, gadget, on);
}

// A new quality, held between 1 and 100, is shown and every renderer rebuilt with its frames.
void SetQuality(cAIRequester* window, int32_t quality) {
    quality = std::clamp(quality, 1, 100);
    SetProxyJPEGQuality(quality);
    // Writes the held number back, so a typed 250 turns into 100 in the field as well.
    cAIRequester::SetStringGadgetText(window, kPreviewSetQuality, Integer(quality));
    RebuildAllProxies(true);
}

// May lie outside 1 to 100, and empty text counts as 0, so callers clamp the result.
int32_t FieldQuality(cAIRequester* window) {
    return cAIRequester::GetGadgetText(window, kPreviewSetQuality).ToInt();
}

// Handles a finished click. A toggle is selected from the setting after the change, so that the
// gadget shows the value in force.
void PreviewGadgetReleased(cAIRequester* window, int32_t gadget) {
    switch (gadget) {
    case kPreviewSetShowTC:
        gShowTC = gShowTC != 0 ? 0 : 1;
        Select(window, gadget, gShowTC != 0);
        break;
    case kPreviewSetPlayAllFrame:
        nPlayback::SetPlayAllFrames(!nPlayback::GetPlayAllFrames());
        Select(window, gadget, nPlayback::GetPlayAllFrames());
        break;
    case kPreviewSetTimingWarning:
        gTimingWarning = !gTimingWarning;
        Select(window, gadget, gTimingWarning);
        break;
    case kPreviewSetRenderBackground:
        // Flips one bit and leaves the other alone: 3 becomes 2, and 2 becomes 3.
        SetProxyRenderingMode(IsProxyRenderingEnabled() ^ 1);
        Select(window, gadget, (IsProxyRenderingEnabled() & 1) != 0);
        // Without force, a clip whose renderer still suits the mode keeps it, as on a change from
        // 3 to 2.
        RebuildAllProxies(false);
        break;
    case kPreviewSetRenderPlayRange:
        SetProxyRenderingMode(IsProxyRenderingEnabled() ^ 2);
        Select(window, gadget, (IsProxyRenderingEnabled() & 2) != 0);
        break;
    case kPreviewSetQuality:
    case kPreviewSetQualityArrows: {
        // Compared after clamping, so a field that still shows the current quality costs no
        // rebuild. That also covers letting go of the arrows, whose drag steps have applied their
        // value already.
        const int32_t quality = std::clamp(FieldQuality(window), 1, 100);
        if (quality != GetProxyJPEGQuality()) {
            SetQuality(window, quality);
        }
        break;
    }
    case kPreviewSetRemoteQuality: {
        const bool on = !RemoteQualityOn();
        // Goes to the configuration at once, unlike the "PreviewSet" keys, which wait for
        // SavePreviewSettings.
        SetConfigString(cWString(u"Remote"), cWString(u"PreviewQuality"), cWString(on ? u"1" : u"0"));
        Select(window, gadget, on);
        RebuildAllProxies(true);
        break;
    }
    default:
        break;
    }
}

} // namespace

// The order matters: the values come first, then the renderers that depend on them, then the
// panel, which reads them while it is built.
void LoadPreviewSettings() {
    SetProxyRenderingMode(ReadPreviewNumber(u"RenderMode", IsProxyRenderingEnabled()));
    // Kept as read: the panel holds the quality between 1 and 100 when the user changes it.
    SetProxyJPEGQuality(ReadPreviewNumber(u"Quality", GetProxyJPEGQuality()));
    gShowTC = ReadPreviewNumber(u"ShowTC", gShowTC);
    nPlayback::SetPlayAllFrames(ReadPreviewNumber(u"PlayAllFrame", nPlayback::GetPlayAllFrames() ? 1 : 0) != 0);
    // Just 1 turns the warning on, while PlayAllFrame takes any number but 0. A stored 2 therefore
    // means off here and on there.
    gTimingWarning = ReadPreviewNumber(u"TimingWarning", gTimingWarning ? 1 : 0) == 1;
    RebuildAllProxies(false);
    CreatePreviewSetPanel();
}

void SavePreviewSettings() {
    DeletePreviewSetPanel();
    WriteNumber(u"RenderMode", IsProxyRenderingEnabled());
    WriteNumber(u"PlayAllFrame", GetPlayAllFrame());
    SetConfigString(cWString(kPreviewSection), cWString(u"TimingWarning"), cWString(gTimingWarning ? u"1" : u"0"));
    WriteNumber(u"ShowTC", gShowTC);
    // Not clamped here either: a stored 250 that nobody edited goes back as 250.
    WriteNumber(u"Quality", GetProxyJPEGQuality());
}

int32_t GetPlayAllFrame() {
    return nPlayback::GetPlayAllFrames() ? 1 : 0;
}

int32_t GetShowTC() {
    return gShowTC;
}

bool GetTimingWarning() {
    return gTimingWarning;
}

// Returns 1 except for the close request, which it settles itself and answers with 0.
int64_t PreviewSetPanelCallback(cAIRequester* window, uint32_t code, void* data) {
    switch (code) {
    case kEventCreated:
        gPreviewWindow = window;
        break;
    case kEventDeleted:
        // The deletion of some other window with this callback must not make the current panel
        // forgotten.
        if (gPreviewWindow == window) {
            gPreviewWindow = nullptr;
        }
        // A deletion is reported with the code of a closing, so the listener can treat both as "no
        // longer shown".
        Tell(kEventClosed);
        break;
    case kEventOpened:
    case kEventClosed:
        Tell(code);
        break;
    case kEventCloseAsked:
        window->Close();
        return 0;
    case kLayoutLoadEvent:
        if (const auto* layout = static_cast<const cAILayoutEvent*>(data); layout != nullptr && layout->file) {
            // The prefix goes before the names of the window's keys, as in "PreviewSet-WinW",
            // which keeps them apart from other windows' keys in the same section.
            window->LoadLayout(*layout->file, layout->section, cWString(kPreviewLayoutPrefix), false, 0);
        }
        break;
    case kLayoutSaveEvent:
        if (const auto* layout = static_cast<const cAILayoutEvent*>(data); layout != nullptr && layout->file) {
            window->SaveLayout(*layout->file, layout->section, cWString(kPreviewLayoutPrefix));
        }
        break;
    case kEventTextEdited:
        if (auto* change = static_cast<cStringChangeRecord*>(data);
            change != nullptr && change->gadget == kPreviewSetQuality) {
            // Changes the text inside the event's record, before the edit is taken over: "-4a2"
            // becomes "42".
            KeepDigits(change->text);
        }
        break;
    case kEventReleased:
        if (const auto* pointer = static_cast<const cAIPointerEvent*>(data)) {
            PreviewGadgetReleased(window, pointer->gadget);
        }
        break;
    case kEventDragStep:
        if (const auto* pointer = static_cast<const cAIPointerEvent*>(data);
            pointer != nullptr && pointer->gadget == kPreviewSetQualityArrows) {
            // Steps from the text in the field, not from the stored quality, so digits typed but
            // not yet entered count. The sum is made in 64 bits and clamped before it is narrowed,
            // so a large step cannot overflow: 75 + 30 gives 105, held to 100.
            SetQuality(window, int32_t(std::clamp<int64_t>(int64_t(FieldQuality(window)) + pointer->value, 1, 100)));
        }
        break;
    default:
        break;
    }
    return 1;
}

void CreatePreviewSetPanel() {
    if (gPreviewWindow != nullptr) {
        return;
    }
    cAIRequester* window = CreateChildRequester(cIntRect{false, 0, 0, kPreviewWindowWidth, kPreviewWindowHeight},
                                                kPreviewWindowFlags, Text(kTextPreviewTitle), PreviewSetPanelCallback);
    if (window == nullptr) {
        return;
    }
    // The same pointer that the callback takes on kEventCreated; setting it here records the panel
    // before its gadgets are added.
    gPreviewWindow = window;
    BuildPreviewSetPanel(window);
}

void ShowPreviewSetPanel() {
    ShowPanelWindow(gPreviewWindow, &CreatePreviewSetPanel);
}

void ClosePreviewSetPanel() {
    if (gPreviewWindow != nullptr) {
        gPreviewWindow->Close();
    }
}

void DeletePreviewSetPanel() {
    DeletePanelWindow(gPreviewWindow);
}

cAIRequester* GetPreviewSetWindow() {
    return gPreviewWindow;
}

// There is one slot: a new listener replaces the one before it.
void SetPreviewSetPanelListener(void (*listener)(uint32_t event)) {
    gPreviewListener = listener;
}
