/*
 * Runs the program's single remote-control panel: a window of transport, rate and mark gadgets
 * that drives a cRemoteControl and shows its state. Window events enter through
 * HandleRemotePanelEvent, which finds the panel in the window's user data and passes presses and
 * releases on to Pressed and Released. Those call the controller, and the On... methods copy
 * controller state back into the gadgets. The free functions at the end create, rebind, open,
 * close and delete the one panel held in gPanel. The panel object can outlive its window, so most
 * methods test window and remoteControl first, and BuildWindow can be called again.
 */
#include "playback/remote_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "config/localisation.h"
#include "foundation/geometry.h"
#include "foundation/time_code.h"
#include "gui/menu.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "gui/value_requester.h"
#include "playback/flip_drag.h"
#include "playback/internal/requester_events.h"
#include "playback/internal/transport_gadgets.h"
#include "playback/timeline_button.h"

using nTransportGadgets::kRightButton;
using nTransportGadgets::kRow;
using nTransportGadgets::kRowGap;
using nTransportGadgets::kShift;
using nTransportGadgets::kTextMarkIn;
using nTransportGadgets::kTextMarkOut;
using nTransportGadgets::ReadFrameField;
using nTransportGadgets::SetHelp;
using nTransportGadgets::SetIcon;

namespace {

constexpr uint32_t kEventCloseAsked = 104;
constexpr uint32_t kEventOpened = 128;
constexpr uint32_t kEventClosed = 129;
constexpr uint32_t kEventArrowStep = 212;

constexpr uint32_t kTextTitle = 30400;
constexpr uint32_t kTextAskRate = 30410;
constexpr uint32_t kTextDocumentRate = 30420;
constexpr uint32_t kTextOtherRate = 30421;
constexpr uint32_t kTextRateUnit = 11030440;
constexpr uint32_t kTextRateLabel = 11030441;
constexpr uint32_t kWindowFlags = 0x900000;
constexpr int32_t kWindowX = 200;
constexpr int32_t kWindowY = 200;
constexpr int32_t kWindowWidth = 191;
constexpr int32_t kWindowHeight = 186;
// Used for both loading and saving the layout; the two must agree or a saved layout is not found
// again.
const char16_t kLayoutPrefix[] = u"Remote-";

// The one panel, or null. The constructor does not register itself here: OpenRemotePanel and
// EnsureRemotePanel set the pointer, and the destructor clears it.
cRemoteMainUI* gPanel = nullptr;
// Called with true when the window opens and false when it closes. Null means nobody is told.
nPlayback::tRemotePanelShown gShown = nullptr;
// The flip drag of the panel's flip button.
cFlipDrag gFlip;

// Widens byte by byte. The step through uint8_t keeps a byte above 127 from being sign-extended
// into a char16_t such as 0xFFE9.
cWString Ascii(const char* text) {
    cWString out;
    for (; *text != 0; ++text)
        out += char16_t(uint8_t(*text));
    return out;
}

// %g drops trailing zeros and keeps six significant digits, so 24.0 gives "24" and 29.97 gives
// "29.97".
cWString FormatG(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return Ascii(buffer);
}

// Splits a width into n parts that differ by at most one and add up to it.
int32_t Part(int32_t width, int32_t n, int32_t i) {
    // The first width % n parts get the extra pixel. For width 183 and n 4 the quotient is 45 and
    // the remainder 3, giving 46, 46, 46 and 45, which add up to 183.
    return width / n + (i < width % n ? 1 : 0);
}

} // namespace

// The trailing " !" marks a rate that differs from the document's. The comparison is exact, so
// even a tiny difference shows the mark.
cWString FormatRemoteRate(double rate, double documentRate) {
    cWString text = FormatG(rate) + u" " + GetLocalizedText(kTextRateUnit);
    if (rate != documentRate)
        text += u" !";
    return text;
}

// Returns the gadget id of the first rate button within 0.01 of the rate, or 0 when none is that
// close. Callers take 0 as "no button", so no rate button may have the id 0.
int32_t RateButtonFor(double rate) {
    for (int32_t i = 0; i < 10; ++i)
        if (std::fabs(nRemotePanel::kButtonRates[i] - rate) <= 0.01)
            return nRemotePanel::kFirstRate + i;
    return 0;
}

// Lets the user pick the document's rate, a typed rate or one of the 14 table rates, and sets it
// on the controller. A menu closed without a choice, or a cancelled request, leaves the speed
// alone. The caller refreshes its own gadgets afterwards, as Pressed does.
void ShowSpeedMenu(cRemoteControl* remote) {
    if (remote == nullptr)
        return;
    const double rate = remote->GetEffectiveRate();
    const double documentRate = remote->GetDocumentRate();
    bool inTable = false;
    int32_t current = 0;
    // The match is exact here, unlike the 0.01 tolerance in RateButtonFor, so a rate can light a
    // button and still not be marked as a table entry.
    for (int32_t i = 0; i < 14; ++i)
        if (nRemotePanel::kRateTable[i] == rate) {
            inTable = true;
            current = i;
        }
    constexpr uint32_t kMarked = 1;
    cAIMenu menu;
    menu.AddItem(GetLocalizedText(kTextDocumentRate) + u" (" + FormatG(documentRate) + u")", 11,
                 rate == documentRate ? kMarked : 0, nullptr, nullptr);
    menu.AddSeparator();
    cWString other = GetLocalizedText(kTextOtherRate);
    // The current rate is spelled out only when neither the document entry nor a table entry
    // already shows it.
    if (!inTable && rate != documentRate)
        other += u" (" + FormatG(rate) + u")";
    menu.AddItem(other, 12, inTable ? 0 : kMarked, nullptr, nullptr);
    menu.AddSeparator();
    // Table entries take the ids 100 to 113, clear of 11 and 12, so the index is recovered below
    // by subtracting 100.
    for (int32_t i = 0; i < 14; ++i)
        menu.AddItem(FormatG(nRemotePanel::kRateTable[i]), 100 + i, nRemotePanel::kRateTable[i] == rate ? kMarked : 0,
                     nullptr, nullptr);
    // Four entries come before the table: the document rate, a separator, the other rate and a
    // separator. Table index 3 is therefore entry 7. A rate outside the table falls back to the
    // first table entry.
    const int32_t chosen = menu.Popup(inTable ? 4 + current : 4);
    if (chosen == 11) {
        remote->SetSpeed(documentRate);
    } else if (chosen == 12) {
        double value = rate;
        // A result of 0 is taken as accepted; with any other result the typed value is dropped.
        // The limits passed are 1 and 200.
        if (RequestReal(GetLocalizedText(kTextAskRate), &value, 1.0, 200.0) == 0)
            remote->SetSpeed(value);
    } else if (chosen >= 100 && chosen < 114) {
        remote->SetSpeed(nRemotePanel::kRateTable[chosen - 100]);
    }
}

// ---- the panel ---------------------------------------------------------------------------------------------------

cRemoteMainUI::cRemoteMainUI(cRemoteControl* remote) : cRemoteUI(remote) {}

// Detaches the panel from its window before deleting the window, so that events sent during the
// deletion cannot reach a half-destroyed panel.
cRemoteMainUI::~cRemoteMainUI() {
    if (window != nullptr && IsRequesterValid(window)) {
        cAIRequester* doomed = window;
        window = nullptr;
        // With the user data cleared, HandleRemotePanelEvent returns at once for whatever the
        // deletion sends.
        cAIRequester::SetUserData(doomed, nullptr);
        cAIRequester::Delete(doomed); // the strip deletes itself with its area
    }
    timeLineButton = nullptr;
    // Only the registered panel may clear the pointer; destroying another instance must leave
    // gPanel as it is.
    if (gPanel == this)
        gPanel = nullptr;
}

// Treats the ten rate buttons as one exclusive group: all are deselected, then the one matching
// the effective rate is selected. A rate with no button leaves all ten off, and only the rate
// field shows it.
void cRemoteMainUI::OnSpeedChanged() {
    if (window == nullptr || remoteControl == nullptr)
        return;
    for (int32_t id = nRemotePanel::kFirstRate; id < nRemotePanel::kFirstRate + 10; ++id)
        cAIRequester::SelectGadget(window, id, false);
    const double rate = remoteControl->GetEffectiveRate();
    if (const int32_t button = RateButtonFor(rate); button != 0)
        cAIRequester::SelectGadget(window, button, true);
    nTransportGadgets::ShowRateField(*remoteControl, window, nRemotePanel::kRate);
}

// Turns a zero-based controller position into the frame number on display. With field display on,
// positions count fields, two to a frame: position 9 with first frame number 1 gives 9 / 2 = 4,
// shown as frame 5. The kPosition case in Released does the reverse, so the two must change
// together.
void cRemoteMainUI::ShowPosition(int32_t position) {
    if (window == nullptr || remoteControl == nullptr)
        return;
    if (remoteControl->GetFieldDisplay() != 0)
        position /= 2;
    cAIRequester::SetStringGadgetText(
        window, nRemotePanel::kPosition,
        FormatFrame(position + remoteControl->GetFirstFrameNumber(), remoteControl->GetEffectiveRate()));
}

void cRemoteMainUI::OnPositionChanged() {
    if (remoteControl != nullptr)
        ShowPosition(remoteControl->GetCurrentPosition());
}
// Ignores the position it is given and reads the current one from the controller, whereas
// OnFrameShown displays exactly the position it receives.
void cRemoteMainUI::OnWentToPosition(int32_t) {
    OnPositionChanged();
}
void cRemoteMainUI::OnFrameShown(int32_t position) {
    ShowPosition(position);
}
void cRemoteMainUI::OnLoopChanged() {
    if (window != nullptr && remoteControl != nullptr)
        cAIRequester::SelectGadget(window, nRemotePanel::kLoop, remoteControl->IsLoopOn());
}
void cRemoteMainUI::OnAudioChanged() {
    if (window != nullptr && remoteControl != nullptr)
        cAIRequester::SelectGadget(window, nRemotePanel::kSound, remoteControl->IsAudioOn());
}
void cRemoteMainUI::OnCameraChanged() {
    if (window != nullptr && remoteControl != nullptr)
        cAIRequester::SelectGadget(window, nRemotePanel::kCamera, remoteControl->IsCameraOn());
}
void cRemoteMainUI::OnMarksChanged() {
    if (window == nullptr || remoteControl == nullptr)
        return;
    cRemoteControl& remote = *remoteControl;
    cAIRequester::SelectGadget(window, nRemotePanel::kMarkInSwitch, remote.IsMarkInEnabled());
    cAIRequester::SelectGadget(window, nRemotePanel::kMarkOutSwitch, remote.IsMarkOutEnabled());
    nTransportGadgets::ShowMarkFields(remote, window, nRemotePanel::kMarkInField, nRemotePanel::kMarkOutField);
}
void cRemoteMainUI::OnPlaybackStarted() {
    nTransportGadgets::ShowPlayState(window, nRemotePanel::kPlay, nTransportGadgets::ePlayState::kStarted);
}
void cRemoteMainUI::OnPaused() {
    nTransportGadgets::ShowPlayState(window, nRemotePanel::kPlay, nTransportGadgets::ePlayState::kPaused);
}
void cRemoteMainUI::OnPlaybackStopped() {
    nTransportGadgets::ShowPlayState(window, nRemotePanel::kPlay, nTransportGadgets::ePlayState::kStopped);
}

bool cRemoteMainUI::ClaimsEvent(const void* event) {
    (void)event;
    // The strip's area is a child of the panel's window: a press there is the panel's too.
    return nTransportGadgets::PointerIsOverWindow(window);
}

// Brings the gadgets in line with the controller after a build or a rebind. The handlers that need
// a window and a controller test for them, so a missing one is skipped over.
void cRemoteMainUI::RefreshAll() {
    OnSpeedChanged();
    OnPositionChanged();
    OnStateRefresh();
    OnLoopChanged();
    OnAudioChanged();
    OnMarksChanged();
    OnCameraChanged();
}

// Moves the panel and its strip to another controller. Both are rebound before any refresh,
// because the refresh methods read from the controller bound at that moment. A null controller is
// accepted: the handlers here then leave their gadgets unchanged.
void cRemoteMainUI::BindToController(cRemoteControl* remote) {
    Rebind(remote);
    if (timeLineButton != nullptr) {
        timeLineButton->Rebind(remote);
        timeLineButton->OnSpeedChanged();
        timeLineButton->OnPositionChanged();
        timeLineButton->OnMarksChanged();
    }
    RefreshAll();
}

// Creates the window and lays out its gadgets from top to bottom, with y as the running row
// position. It does nothing if a window exists and leaves window null if creation fails, so
// callers test window afterwards. The window is not opened here.
void cRemoteMainUI::BuildWindow() {
    if (window != nullptr)
        return;
    window = CreateChildRequester(cIntRect{false, kWindowX, kWindowY, kWindowWidth, kWindowHeight}, kWindowFlags,
                                  GetLocalizedText(kTextTitle), HandleRemotePanelEvent);
    if (window == nullptr)
        return;
    // HandleRemotePanelEvent finds the panel through this pointer; until it is set, events have no
    // panel to act on.
    cAIRequester::SetUserData(window, this);
    const cIntRect inner = window->GetRect(0);
    const int32_t x0 = inner.x;
    const int32_t w = inner.width;
    int32_t y = inner.y;
    // Captures y by reference, so a button lands on whichever row is current at the call. The two
    // icons belong to the unselected and selected states.
    auto stateButton = [&](int32_t id, int32_t x, const char16_t* off, const char16_t* on, uint32_t help) {
        window->AddStatButton(id, cIntRect{false, x, y, kRow, kRow}, cWString());
        SetIcon(window, id, off, false);
        SetIcon(window, id, on, true);
        SetHelp(window, id, help);
    };
    // First row: the switches, the flip button and the position.
    stateButton(nRemotePanel::kSound, x0, u"Remote-SoundOff.dip", u"Remote-SoundOn.dip", 30452);
    stateButton(nRemotePanel::kLoop, x0 + 20, u"Remote-LoopOff.dip", u"Remote-LoopOn.dip", 30453);
    stateButton(nRemotePanel::kCamera, x0 + 40, u"Remote-CameraOff.dip", u"Remote-CameraOn.dip", 9530456);
    window->AddDragButton(nRemotePanel::kFlip, cIntRect{false, x0 + 60, y, 2 * kRow, kRow}, cWString());
    SetIcon(window, nRemotePanel::kFlip, u"Flip.dip", false);
    SetHelp(window, nRemotePanel::kFlip, 30479, u"PlayFlip");
    // The position field starts 3 pixels after the double-width flip button and takes all the
    // width left in the row.
    const int32_t positionX = x0 + 60 + 2 * kRow + 3;
    window->AddStringGadget(nRemotePanel::kPosition, cIntRect{false, positionX, y, x0 + w - positionX, kRow},
                            cWString());
    SetHelp(window, nRemotePanel::kPosition, 30454);
    y += kRow + kRowGap;
    // The timeline strip.
    if (cAIRequester* area = window->AddAreaWithCallbacks(nRemotePanel::kStrip, cIntRect{false, x0, y, w, kRow},
                                                          cTimeLineButton::HandleTimelineStripEvent, nullptr))
        timeLineButton = new cTimeLineButton(remoteControl, area, 1);
    y += kRow + kRowGap;
    // Two rows of four action buttons.
    struct cAction {
        int32_t id;
        const char16_t* icon;
        uint32_t help;
        const char16_t* action;
    };
    const cAction rows[2][4] = {
        {{nRemotePanel::kPrevious, u"Remote-Goto-PreviousImage.dip", 30460, u"LayerPrevImage"},
         {nRemotePanel::kPlay, u"Remote-Play.dip", 30461, u"PlayPreview"},
         {nRemotePanel::kNext, u"Remote-Goto-NextImage.dip", 30462, u"LayerNextImage"},
         {nRemotePanel::kStop, u"Remote-Stop.dip", 30463, u""}},
        {{nRemotePanel::kFirst, u"Remote-Goto-FirstImage.dip", 30464, u"LayerFirstImage"},
         {nRemotePanel::kPrevInstance, u"Remote-Goto-PreviousInstance.dip", 30465, u"PrevInstance"},
         {nRemotePanel::kNextInstance, u"Remote-Goto-NextInstance.dip", 30466, u"NextInstance"},
         {nRemotePanel::kLast, u"Remote-Goto-LastImage.dip", 30467, u"LayerLastImage"}},
    };
    // Summing the Part widths into x makes each row end exactly at the inner edge, without a gap
    // from rounding.
    for (const auto& row : rows) {
        int32_t x = x0;
        for (int32_t i = 0; i < 4; ++i) {
            const int32_t width = Part(w, 4, i);
            window->AddActionButton(row[i].id, cIntRect{false, x, y, width, kRow}, cWString());
            SetIcon(window, row[i].id, row[i].icon, false);
            SetHelp(window, row[i].id, row[i].help, row[i].action);
            x += width;
        }
        y += kRow + kRowGap;
    }
    // These are the four buttons that act in Pressed instead of Released; a button added here
    // needs its action there as well.
    for (int32_t id :
         {nRemotePanel::kPrevious, nRemotePanel::kNext, nRemotePanel::kNextInstance, nRemotePanel::kPrevInstance})
        window->SetGadgetAutoRepeat(id, true);
    window->AddSeparator(34, 0, cIntRect{false, x0, y, w, 2}, cWString());
    y += 2 + kRowGap;
    // The rate.
    window->AddTextAligned(nRemotePanel::kRateLabel, cIntRect{false, x0, y, w / 2, kRow},
                           GetLocalizedText(kTextRateLabel), 1);
    // The field takes w - w / 2 rather than w / 2, so an odd width loses no pixel: 183 splits into
    // 91 and 92.
    window->AddValueField(nRemotePanel::kRate, cIntRect{false, x0 + w / 2, y, w - w / 2, kRow}, cWString());
    y += kRow + kRowGap;
    // Parallel to kButtonRates: entry i is the help for the button kFirstRate + i. The numbers are
    // not in sequence, so the order matters.
    const uint32_t rateHelp[10] = {30470, 30471, 11030471, 30472, 30473, 30468, 30474, 30475, 30476, 30477};
    for (int32_t row = 0; row < 2; ++row) {
        int32_t x = x0;
        for (int32_t i = 0; i < 5; ++i) {
            // Two rows of five: row 1, column 2 is index 7. Released relies on the same numbering
            // to turn a gadget id back into a rate.
            const int32_t index = row * 5 + i;
            const int32_t width = Part(w, 5, i);
            window->AddStatButton(nRemotePanel::kFirstRate + index, cIntRect{false, x, y, width, kRow},
                                  FormatG(nRemotePanel::kButtonRates[index]));
            SetHelp(window, nRemotePanel::kFirstRate + index, rateHelp[index]);
            x += width;
        }
        y += kRow + kRowGap;
    }
    window->AddSeparator(35, 0, cIntRect{false, x0, y, w, 2}, cWString());
    y += 2 + kRowGap;
    // The marks.
    const int32_t centre = x0 + w / 2;
    struct cMarkRow {
        int32_t toggle, here, field, arrows;
        uint32_t label, toggleHelp, hereHelp, fieldHelp;
    };
    // Each row is filled with a switch, a set-here button, a field and arrows. The switch ends
    // kRow before the centre, the button fills that gap, and the field stops 21 pixels short of
    // the right edge to leave room for the arrows.
    const cMarkRow marks[2] = {{nRemotePanel::kMarkInSwitch, nRemotePanel::kMarkInHere, nRemotePanel::kMarkInField,
                                nRemotePanel::kMarkInArrows, kTextMarkIn, 30484, 30480, 30482},
                               {nRemotePanel::kMarkOutSwitch, nRemotePanel::kMarkOutHere, nRemotePanel::kMarkOutField,
                                nRemotePanel::kMarkOutArrows, kTextMarkOut, 30485, 30481, 30483}};
    for (const cMarkRow& row : marks) {
        window->AddStatButton(row.toggle, cIntRect{false, x0, y, centre - kRow - x0, kRow},
                              GetLocalizedText(row.label));
        SetHelp(window, row.toggle, row.toggleHelp);
        window->AddActionButton(row.here, cIntRect{false, centre - kRow, y, kRow, kRow}, cWString());
        SetIcon(window, row.here, u"SystemDown.dip", false);
        SetHelp(window, row.here, row.hereHelp);
        window->AddStringGadget(row.field, cIntRect{false, centre, y, x0 + w - 21 - centre, kRow}, cWString());
        SetHelp(window, row.field, row.fieldHelp);
        window->AddGadgetKind14(row.arrows, cIntRect{false, x0 + w - 21, y, 21, kRow}, cWString());
        y += kRow + kRowGap;
    }
    // Must come last, since the handlers address the gadgets by id and these have to exist before
    // they can be filled.
    RefreshAll();
}

// Handles what has to happen while the button goes down: starting a flip drag, stepping and
// opening the rate menu. It dereferences remoteControl without a test; HandleRemotePanelEvent has
// already turned away a null controller.
void cRemoteMainUI::Pressed(int32_t gadget, int32_t buttons, int32_t x) {
    cRemoteControl& remote = *remoteControl;
    switch (gadget) {
    case nRemotePanel::kFlip:
        // Only starts the gesture. gFlip keeps its state between events, and Move and Release
        // arrive later through HandleRemotePanelEvent.
        gFlip.Press(remote, buttons, x);
        break;
    case nRemotePanel::kPrevious:
        remote.GotoPrevImage();
        break;
    case nRemotePanel::kNext:
        remote.GotoNextImage();
        break;
    case nRemotePanel::kNextInstance:
        nTransportGadgets::GotoInstance(remote, true);
        break;
    case nRemotePanel::kPrevInstance:
        nTransportGadgets::GotoInstance(remote, false);
        break;
    case nRemotePanel::kRate:
        ShowSpeedMenu(&remote);
        OnSpeedChanged();
        break;
    case nRemotePanel::kMarkInArrows:
        // The press only switches the mark on. The change of its value comes separately, as
        // kEventArrowStep.
        if (!remote.IsMarkInEnabled())
            remote.SetMarkInEnabled(true);
        break;
    case nRemotePanel::kMarkOutArrows:
        if (!remote.IsMarkOutEnabled())
            remote.SetMarkOutEnabled(true);
        break;
    default:
        break;
    }
}

// Handles the actions that count only when the button is let go over its gadget, and the entries
// made in the text fields. As in Pressed, the controller must not be null.
void cRemoteMainUI::Released(int32_t gadget, int32_t buttons, int32_t modifiers, int32_t x) {
    cRemoteControl& remote = *remoteControl;
    const bool right = (buttons & kRightButton) != 0;
    const double rate = remote.GetEffectiveRate();
    const int32_t first = remote.GetFirstFrameNumber();
    switch (gadget) {
    case nRemotePanel::kSound:
        // The new state is the opposite of the controller's, not of the gadget's, so a gadget that
        // is out of date cannot reverse the meaning of a click. The other switches work the same
        // way.
        remote.SetAudio(!remote.IsAudioOn());
        break;
    case nRemotePanel::kLoop:
        remote.SetLoop(!remote.IsLoopOn());
        break;
    case nRemotePanel::kCamera:
        remote.SetCamera(!remote.IsCameraOn());
        break;
    case nRemotePanel::kFlip:
        // When gFlip does not claim the release as its own, it counts as a plain click and plays
        // the flip.
        if (!gFlip.Release(remote, x))
            remote.PlayFlip();
        break;
    case nRemotePanel::kFirst:
        remote.GotoFirstImage();
        break;
    case nRemotePanel::kLast:
        remote.GotoLastImage();
        break;
    case nRemotePanel::kPlay:
        // Running playback is paused. When nothing plays, Shift starts PlayPreviewCurrentFrame.
        // Everything else, including paused playback with or without Shift, goes to PlayPreview.
        if (remote.IsPlaying() && !remote.IsPaused())
            remote.Pause();
        else if (!remote.IsPlaying() && (modifiers & kShift) != 0)
            remote.PlayPreviewCurrentFrame();
        else
            remote.PlayPreview();
        break;
    case nRemotePanel::kMarkInSwitch:
        remote.SetMarkInEnabled(!remote.IsMarkInEnabled());
        break;
    case nRemotePanel::kMarkOutSwitch:
        remote.SetMarkOutEnabled(!remote.IsMarkOutEnabled());
        break;
    case nRemotePanel::kMarkInHere:
        // Setting a mark at the current position also switches it on, so the new mark takes effect
        // even if it was off before.
        remote.SetMarkInAtCurrent();
        remote.SetMarkInEnabled(true);
        break;
    case nRemotePanel::kMarkOutHere:
        remote.SetMarkOutAtCurrent();
        remote.SetMarkOutEnabled(true);
        break;
    case nRemotePanel::kMarkInField:
        nTransportGadgets::SetMarkFromField(remote, window, nRemotePanel::kMarkInField, true);
        break;
    case nRemotePanel::kMarkOutField:
        nTransportGadgets::SetMarkFromField(remote, window, nRemotePanel::kMarkOutField, false);
        break;
    case nRemotePanel::kPosition: {
        remote.BeginScrub();
        // Reverses ShowPosition: a typed frame 5 with first frame number 1 gives 4, and with field
        // display on it becomes position 8, the first field of that frame.
        int32_t target = ReadFrameField(window, nRemotePanel::kPosition, rate) - first;
        if (remote.GetFieldDisplay() != 0)
            target *= 2;
        remote.GotoPosition(target);
        break;
    }
    case nRemotePanel::kStop:
        remote.Stop(!right);
        break;
    default:
        // The ten rate buttons share one branch. A left click sets the button's own rate; a right
        // click asks for a rate, starting from the one in force and not from the button's.
        if (gadget >= nRemotePanel::kFirstRate && gadget < nRemotePanel::kFirstRate + 10) {
            if (right) {
                double value = rate;
                if (RequestReal(GetLocalizedText(kTextAskRate), &value, 1.0, 200.0) == 0)
                    remote.SetSpeed(value);
            } else {
                remote.SetSpeed(nRemotePanel::kButtonRates[gadget - nRemotePanel::kFirstRate]);
            }
            // Runs after a cancelled request too, so the selection among the ten buttons again
            // follows the rate in force.
            OnSpeedChanged();
        }
        break;
    }
}

// The window's event callback. It returns 0 only for a close request, which it handles itself, and
// 1 for everything else. Events that need no controller come first, so text filtering, layouts and
// deletion still work on an unbound panel. The type behind data depends on code, so data is cast
// only once the code is known.
int64_t cRemoteMainUI::HandleRemotePanelEvent(cAIRequester* window, uint32_t code, void* data) {
    auto* panel = static_cast<cRemoteMainUI*>(cAIRequester::GetUserData(window));
    if (panel == nullptr)
        return 1;
    switch (code) {
    case kEventDeleted:
        // The window is going away and takes the strip with it. Dropping both pointers keeps the
        // panel usable, and a later BuildWindow starts afresh.
        panel->window = nullptr;
        panel->timeLineButton = nullptr;
        return 1;
    case kEventCloseAsked:
        // Closing keeps the window and its gadgets, so OpenRemotePanel can show the same window
        // again.
        window->Close();
        return 0;
    case kEventTextEdited:
        if (const auto* pointer = static_cast<const cAIPointerEvent*>(data)) {
            const int32_t id = pointer->gadget;
            if (id == nRemotePanel::kMarkInField || id == nRemotePanel::kMarkOutField || id == nRemotePanel::kPosition)
                nTransportGadgets::FilterFrameField(window, id);
        }
        return 1;
    case kEventOpened:
    case kEventClosed:
        if (gShown != nullptr)
            gShown(code == kEventOpened);
        return 1;
    case kLayoutLoadEvent:
        if (const auto* layout = static_cast<const cAILayoutEvent*>(data); layout != nullptr && layout->file)
            window->LoadLayout(*layout->file, layout->section, cWString(kLayoutPrefix), false, 0);
        return 1;
    case kLayoutSaveEvent:
        if (const auto* layout = static_cast<const cAILayoutEvent*>(data); layout != nullptr && layout->file)
            window->SaveLayout(*layout->file, layout->section, cWString(kLayoutPrefix));
        return 1;
    default:
        break;
    }
    // Everything below uses the controller, so an unbound panel ignores it.
    if (panel->remoteControl == nullptr)
        return 1;
    if (code == kEventArrowStep) {
        if (const auto* pointer = static_cast<const cAIPointerEvent*>(data)) {
            // The step in pointer->value is added to the mark's present value: mark 12 with a step
            // of -1 becomes 11.
            if (pointer->gadget == nRemotePanel::kMarkInArrows)
                panel->remoteControl->SetMarkIn(panel->remoteControl->GetMarkIn() + pointer->value);
            else if (pointer->gadget == nRemotePanel::kMarkOutArrows)
                panel->remoteControl->SetMarkOut(panel->remoteControl->GetMarkOut() + pointer->value);
        }
        return 1;
    }
    // Only the pointer events carry a pointer record.
    if (code != kEventPressed && code != kEventReleased && code != kEventReleasedAway && code != kEventHeldMove)
        return 1;
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    if (pointer == nullptr)
        return 1;
    const int32_t x = int32_t(pointer->x);
    switch (code) {
    case kEventPressed:
        panel->Pressed(pointer->gadget, pointer->buttons, x);
        break;
    case kEventReleased:
        panel->Released(pointer->gadget, pointer->buttons, pointer->modifiers, x);
        break;
    case kEventReleasedAway:
        // Letting go outside the button still has to end the drag. The result is ignored, so
        // unlike in Released no flip is played.
        if (pointer->gadget == nRemotePanel::kFlip)
            gFlip.Release(*panel->remoteControl, x);
        break;
    case kEventHeldMove:
        if (pointer->gadget == nRemotePanel::kFlip)
            gFlip.Move(*panel->remoteControl, x);
        break;
    default:
        break;
    }
    return 1;
}

// Plays the shown frame back from one position towards another at the effective rate, blocking
// until it is done or input arrives. It ends within one frame of the goal: from 10 to 0 the last
// frame shown is 1, and frame 0 itself is not shown here. Distances below 2 return at once.
void AnimateBack(cRemoteControl& remote, int32_t from, int32_t to) {
    if (std::abs(to - from) < 2)
        return;
    // A rate of zero or less would spoil the division on the next line, so 24 stands in. Twelve
    // frames at 24 take 0.5.
    const double rate = remote.GetEffectiveRate() > 0 ? remote.GetEffectiveRate() : 24.0;
    const double duration = std::abs(to - from) / rate;
    int32_t g = from;
    const double start = nPlayback::RemoteNow();
    while (std::abs(g - to) > 1) {
        // The share of the spring-back that is due, kept within 0 and 1 whatever the clock says.
        double share = (nPlayback::RemoteNow() - start) / duration;
        share = share > 0.0 ? std::min(share, 1.0) : 0.0;
        // The frame due by the clock. From 10 to 0 at a share of 0.25, -2.5 is cut to -2 and gives
        // frame 8.
        const int32_t r = from + int32_t((to - from) * share);
        if (r != g) {
            // Moves g by one frame at most per pass, however far the clock has run ahead, so no
            // frame in between is skipped. With g at 10, a due frame 7 gives 9 and a due frame 12
            // gives 11.
            g = r < g - 1 ? g - 1 : std::min(g + 1, r);
            g = std::clamp(g, std::min(from, to), std::max(from, to));
            remote.ShowFrame(g, true);
        }
        // Polled on every pass, also when no new frame was due, so input can interrupt the run at
        // once. The frame last shown then stays.
        if (nPlayback::PollFlipInput())
            return;
    }
}

// ---- the program's panel -----------------------------------------------------------------------------------------

cRemoteMainUI* GetRemotePanel() {
    return gPanel;
}

// Shows the panel for the given controller, creating whatever is missing. With an existing panel,
// binding comes before BuildWindow, because a newly built strip is handed the controller bound at
// that time. If the window cannot be created, the panel stays registered and a later call tries
// again.
void OpenRemotePanel(cRemoteControl* remote) {
    if (gPanel != nullptr) {
        gPanel->BindToController(remote);
        gPanel->BuildWindow();
        if (gPanel->window == nullptr)
            return;
        if (gPanel->window->mOpen)
            gPanel->window->ShowOrRaise();
        else
            gPanel->window->OpenOrShowBin();
        return;
    }
    auto* panel = new cRemoteMainUI(remote);
    gPanel = panel;
    panel->BuildWindow();
    if (panel->window != nullptr)
        panel->window->OpenOrShowBin();
}

// Closes only the window; the panel object stays in gPanel with its controller.
void CloseRemotePanel() {
    if (gPanel != nullptr && gPanel->window != nullptr)
        gPanel->window->Close();
}

// Makes sure a panel exists and is bound, without opening it. An existing panel is only rebound:
// if its window is gone, CreateRemotePanelWindow or OpenRemotePanel has to build a new one.
void EnsureRemotePanel(cRemoteControl* remote) {
    if (gPanel != nullptr) {
        gPanel->BindToController(remote);
        return;
    }
    gPanel = new cRemoteMainUI(remote);
    gPanel->BuildWindow();
}

void CreateRemotePanelWindow() {
    if (gPanel != nullptr)
        gPanel->BuildWindow();
}

// Does nothing harmful when there is no panel, since deleting null is allowed. The destructor
// takes the window down as well.
void DeleteRemotePanel() {
    delete gPanel;
    gPanel = nullptr;
}

namespace nPlayback {
// Holds a single hook: a new one replaces the last, and null turns the notification off.
void SetRemotePanelShownHook(tRemotePanelShown hook) {
    gShown = hook;
}
} // namespace nPlayback
