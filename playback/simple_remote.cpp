/*
 * Builds and runs a two-row transport strip inside a window it is given. Build lays out the
 * gadgets once, leaving out middle groups that do not fit, and the notification methods copy the
 * controller's state into them. User input arrives in HandleStripEvent, which finds the strip
 * through the window's user data and hands presses to Pressed and releases to Released, where the
 * gadget id selects a call on the controller. Window and strip point at each other, so both links
 * have to be cleared when either goes. The strip deletes itself on the window's deletion event and
 * must therefore be created with new.
 */
#include "playback/simple_remote.h"

#include <initializer_list>

#include "config/localisation.h"
#include "foundation/geometry.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "playback/internal/requester_events.h"
#include "playback/internal/transport_gadgets.h"
#include "playback/remote_panel.h"
#include "playback/timeline_button.h"

using nTransportGadgets::ePlayState;
using nTransportGadgets::FilterFrameField;
using nTransportGadgets::GotoInstance;
using nTransportGadgets::kRightButton;
using nTransportGadgets::kRow;
using nTransportGadgets::kRowGap;
using nTransportGadgets::kShift;
using nTransportGadgets::kTextMarkIn;
using nTransportGadgets::kTextMarkOut;
using nTransportGadgets::PointerIsOverWindow;
using nTransportGadgets::SetHelp;
using nTransportGadgets::SetIcon;
using nTransportGadgets::SetMarkFromField;
using nTransportGadgets::ShowMarkFields;
using nTransportGadgets::ShowPlayState;
using nTransportGadgets::ShowRateField;

namespace {

constexpr int32_t kStripHeight = 36;
constexpr int32_t kMarkButtonWidth = 68;
constexpr int32_t kMarkFieldWidth = 88;
constexpr int32_t kActionWidth = 34;
constexpr int32_t kRateWidth = 85;
// This gap stands before each middle group except the first, and kGroupWidths holds the running
// totals: 57 + 3 + 85 = 145, then 145 + 3 + 3 * 34 = 250, then 3 + 2 * 34 = 71 more for each pair
// of buttons, giving 321, 392 and 463. If a width changes here but the totals do not, the centring
// in Build is off and groups can run into the mark buttons.
constexpr int32_t kGroupGap = 3;
// The middle area begins this far in from each edge: a here-button and a mark switch, and a gap.
constexpr int32_t kMiddleLeft = 88;
constexpr int32_t kMiddleRight = 89;

// The widths at which each further group of buttons fits into the middle area.
constexpr int32_t kGroupWidths[] = {57, 145, 250, 321, 392, 463};

// An entry of a button group in Build. Its place in the list is its place on screen, and its id
// also picks the kind of button that is made.
struct cActionButton {
    int32_t id;
    const char16_t* icon;
    uint32_t help;
    const char16_t* action;
};

} // namespace

int32_t GetStripHeight() {
    return kStripHeight;
}

// The widths are in ascending order, so the last one that still fits wins: 300 gives 250, and 250
// itself gives 250. Anything below 57, including the negative values of a very narrow window,
// gives 0 and thus no middle group.
int32_t cSimpleRemoteUI::MiddleWidth(int32_t l) {
    int32_t a = 0;
    for (int32_t width : kGroupWidths)
        if (l >= width)
            a = width;
    return a;
}

cSimpleRemoteUI::cSimpleRemoteUI(cRemoteControl* remote, cAIRequester* area) : cRemoteUI(remote), window(area) {
    if (window != nullptr) {
        // The user data goes in before the callback, since HandleStripEvent ignores a window that
        // has none.
        cAIRequester::SetUserData(window, this);
        window->mEventCallback = HandleStripEvent;
        Build();
    }
    // The gadgets exist only after Build, so the controller's state is shown from here on.
    OnSpeedChanged();
    OnPositionChanged();
    OnStateRefresh();
    OnLoopChanged();
    OnAudioChanged();
    OnMarksChanged();
    OnCameraChanged();
}

// The timeline button is not deleted here: it belongs to its own area and deletes itself when that
// area goes. During the window's deletion event HandleStripEvent has already set window to null,
// so the body then does nothing.
cSimpleRemoteUI::~cSimpleRemoteUI() {
    // Deleted other than by its window's going: the window no longer calls into the strip.
    if (window != nullptr && IsRequesterValid(window) && cAIRequester::GetUserData(window) == this)
        cAIRequester::SetUserData(window, nullptr);
}

// Needs a window and is called once, from the constructor; the layout follows the width the window
// has at that moment. For a width of 500 the middle area is 500 - 88 - 89 = 323 units, MiddleWidth
// gives 321, and the groups start at x0 + 88 + 1. The first four groups are then made and the last
// two left out.
void cSimpleRemoteUI::Build() {
    const cIntRect inner = window->GetRect(0);
    const int32_t x0 = inner.x;
    const int32_t y0 = inner.y;
    const int32_t w = inner.width;

    // First row: the marks' here-buttons and switches at both ends.
    auto markButtons = [&](int32_t here, int32_t hereX, uint32_t hereHelp, int32_t toggle, int32_t toggleX,
                           uint32_t label, uint32_t toggleHelp) {
        window->AddActionButton(here, cIntRect{false, hereX, y0, kRow, kRow}, cWString());
        SetIcon(window, here, u"SystemDown.dip", false);
        SetHelp(window, here, hereHelp);
        window->AddStatButton(toggle, cIntRect{false, toggleX, y0, kMarkButtonWidth, kRow}, GetLocalizedText(label));
        SetHelp(window, toggle, toggleHelp);
    };
    // The two ends mirror each other: the here-button is outermost and the switch lies on its
    // inner side, so the right end is measured back from x0 + w.
    markButtons(nSimpleRemote::kMarkInHere, x0, 30480, nSimpleRemote::kMarkInSwitch, x0 + kRow, kTextMarkIn, 30484);
    markButtons(nSimpleRemote::kMarkOutHere, x0 + w - kRow, 30481, nSimpleRemote::kMarkOutSwitch,
                x0 + w - kRow - kMarkButtonWidth, kTextMarkOut, 30485);

    // The middle groups that fit, centred in the middle area.
    const int32_t l = w - kMiddleLeft - kMiddleRight;
    // The result is one of the totals in kGroupWidths or 0, so the tests below are nested: a group
    // is made only if those before it were. Each block moves x on by its own width, which makes
    // the order of the blocks the order on screen.
    const int32_t a = MiddleWidth(l);
    int32_t x = x0 + kMiddleLeft + (l - a) / 2;
    // Places the buttons side by side without gaps and leaves x behind the last one, ready for the
    // next group. The flip button has to be a drag button because HandleStripEvent feeds its held
    // moves to mFlip.
    auto actions = [&](std::initializer_list<cActionButton> buttons) {
        for (const cActionButton& b : buttons) {
            if (b.id == nSimpleRemote::kFlip)
                window->AddDragButton(b.id, cIntRect{false, x, y0, kActionWidth, kRow}, cWString());
            else
                window->AddActionButton(b.id, cIntRect{false, x, y0, kActionWidth, kRow}, cWString());
            SetIcon(window, b.id, b.icon, false);
            SetHelp(window, b.id, b.help, b.action);
            x += kActionWidth;
        }
    };
    if (a >= kGroupWidths[0]) {
        struct cSwitch {
            int32_t id;
            const char16_t* off;
            const char16_t* on;
            uint32_t help;
        };
        const cSwitch switches[] = {{nSimpleRemote::kSound, u"Remote-SoundOff.dip", u"Remote-SoundOn.dip", 30452},
                                    {nSimpleRemote::kLoop, u"Remote-LoopOff.dip", u"Remote-LoopOn.dip", 30453},
                                    {nSimpleRemote::kCamera, u"Remote-CameraOff.dip", u"Remote-CameraOn.dip", 9530456}};
        // Each switch gets two pictures, the last argument telling the unselected from the
        // selected one. The loop leaves x alone, so the whole group's width is added once after
        // it.
        for (int32_t i = 0; i < 3; ++i) {
            const cSwitch& s = switches[i];
            window->AddStatButton(s.id, cIntRect{false, x + i * (kRow + 3), y0, kRow, kRow}, cWString());
            SetIcon(window, s.id, s.off, false);
            SetIcon(window, s.id, s.on, true);
            SetHelp(window, s.id, s.help);
        }
        x += kGroupWidths[0];
    }
    // The rate field exists only from a middle width of 145 on, which is why OnSpeedChanged looks
    // for it before writing to it.
    if (a >= kGroupWidths[1]) {
        x += kGroupGap;
        window->AddValueField(nSimpleRemote::kRate, cIntRect{false, x, y0, kRateWidth, kRow}, cWString());
        SetHelp(window, nSimpleRemote::kRate, 30478);
        x += kRateWidth;
    }
    if (a >= kGroupWidths[2]) {
        x += kGroupGap;
        actions({{nSimpleRemote::kFlip, u"Flip.dip", 30479, u"PlayFlip"},
                 {nSimpleRemote::kPlay, u"Remote-Play.dip", 30461, u"PlayPreview"},
                 {nSimpleRemote::kStop, u"Remote-Stop.dip", 30463, u""}});
    }
    if (a >= kGroupWidths[3]) {
        x += kGroupGap;
        actions({{nSimpleRemote::kFirst, u"Remote-Goto-FirstImage.dip", 30464, u"LayerFirstImage"},
                 {nSimpleRemote::kLast, u"Remote-Goto-LastImage.dip", 30467, u"LayerLastImage"}});
    }
    if (a >= kGroupWidths[4]) {
        x += kGroupGap;
        actions({{nSimpleRemote::kPrevInstance, u"Remote-Goto-PreviousInstance.dip", 30465, u"PrevInstance"},
                 {nSimpleRemote::kNextInstance, u"Remote-Goto-NextInstance.dip", 30466, u"NextInstance"}});
    }
    if (a >= kGroupWidths[5]) {
        x += kGroupGap;
        actions({{nSimpleRemote::kPrevious, u"Remote-Goto-PreviousImage.dip", 30460, u"LayerPrevImage"},
                 {nSimpleRemote::kNext, u"Remote-Goto-NextImage.dip", 30462, u"LayerNextImage"}});
    }
    // The stepping buttons act when pressed, and repeat while held.
    for (int32_t id :
         {nSimpleRemote::kPrevious, nSimpleRemote::kNext, nSimpleRemote::kNextInstance, nSimpleRemote::kPrevInstance})
        if (cAIRequester::FindGadget(window, id) != nullptr)
            window->SetGadgetAutoRepeat(id, true);

    // Second row: the marks' fields at both ends, the timeline strip between them.
    const int32_t y = y0 + kRow + kRowGap;
    // The second row is made at every width; only the middle of the first row depends on the room
    // there is.
    window->AddStringGadget(nSimpleRemote::kMarkInField, cIntRect{false, x0, y, kMarkFieldWidth, kRow}, cWString());
    SetHelp(window, nSimpleRemote::kMarkInField, 30482);
    window->AddStringGadget(nSimpleRemote::kMarkOutField,
                            cIntRect{false, x0 + w - kMarkFieldWidth, y, kMarkFieldWidth, kRow}, cWString());
    SetHelp(window, nSimpleRemote::kMarkOutField, 30483);
    // The timeline strip takes what the two fields leave, with 3 units between it and each of
    // them: a width of 500 gives 500 - 2 * 91 = 318.
    const int32_t stripX = x0 + kMarkFieldWidth + 3;
    const int32_t stripWidth = w - 2 * (kMarkFieldWidth + 3);
    // The area starts with no user data, and its handler ignores events until the cTimeLineButton
    // constructor has stored itself there. From then on the area's deletion event frees the
    // button, so the pointer kept here does not own it.
    if (cAIRequester* area =
            window->AddAreaWithCallbacks(nSimpleRemote::kStrip, cIntRect{false, stripX, y, stripWidth, kRow},
                                         cTimeLineButton::HandleTimelineStripEvent, nullptr))
        timeLineButton = new cTimeLineButton(remoteControl, area, 2);
}

// The rate field is missing on a narrow strip, so its presence is tested first. The constructor
// and the speed menu's case in Pressed call this too.
void cSimpleRemoteUI::OnSpeedChanged() {
    if (window != nullptr && remoteControl != nullptr &&
        cAIRequester::FindGadget(window, nSimpleRemote::kRate) != nullptr)
        ShowRateField(*remoteControl, window, nSimpleRemote::kRate);
}
void cSimpleRemoteUI::OnLoopChanged() {
    if (window != nullptr && remoteControl != nullptr)
        cAIRequester::SelectGadget(window, nSimpleRemote::kLoop, remoteControl->IsLoopOn());
}
void cSimpleRemoteUI::OnAudioChanged() {
    if (window != nullptr && remoteControl != nullptr)
        cAIRequester::SelectGadget(window, nSimpleRemote::kSound, remoteControl->IsAudioOn());
}
void cSimpleRemoteUI::OnCameraChanged() {
    if (window != nullptr && remoteControl != nullptr)
        cAIRequester::SelectGadget(window, nSimpleRemote::kCamera, remoteControl->IsCameraOn());
}
// Shows switches and fields together, so that a change to either mark or to its enabled state
// needs just this one call.
void cSimpleRemoteUI::OnMarksChanged() {
    if (window == nullptr || remoteControl == nullptr)
        return;
    cAIRequester::SelectGadget(window, nSimpleRemote::kMarkInSwitch, remoteControl->IsMarkInEnabled());
    cAIRequester::SelectGadget(window, nSimpleRemote::kMarkOutSwitch, remoteControl->IsMarkOutEnabled());
    ShowMarkFields(*remoteControl, window, nSimpleRemote::kMarkInField, nSimpleRemote::kMarkOutField);
}
void cSimpleRemoteUI::OnPlaybackStarted() {
    nTransportGadgets::ShowPlayState(window, nSimpleRemote::kPlay, nTransportGadgets::ePlayState::kStarted);
}
void cSimpleRemoteUI::OnPaused() {
    nTransportGadgets::ShowPlayState(window, nSimpleRemote::kPlay, nTransportGadgets::ePlayState::kPaused);
}
void cSimpleRemoteUI::OnPlaybackStopped() {
    nTransportGadgets::ShowPlayState(window, nSimpleRemote::kPlay, nTransportGadgets::ePlayState::kStopped);
}

bool cSimpleRemoteUI::ClaimsEvent(const void* event) {
    (void)event;
    // The timeline strip's area is a child of the strip's window.
    return nTransportGadgets::PointerIsOverWindow(window);
}

// Handles the gadgets that act when the button goes down; the rest wait for Released.
// remoteControl must be set, which HandleStripEvent checks before calling.
void cSimpleRemoteUI::Pressed(int32_t gadget, int32_t buttons, int32_t x) {
    cRemoteControl& remote = *remoteControl;
    switch (gadget) {
    case nSimpleRemote::kPrevious:
        remote.GotoPrevImage();
        break;
    case nSimpleRemote::kNext:
        remote.GotoNextImage();
        break;
    case nSimpleRemote::kNextInstance:
        GotoInstance(remote, true);
        break;
    case nSimpleRemote::kPrevInstance:
        GotoInstance(remote, false);
        break;
    case nSimpleRemote::kRate:
        // The rate is written again once the menu returns, so the field matches the controller
        // whatever was chosen.
        ShowSpeedMenu(&remote);
        OnSpeedChanged();
        break;
    // The press only starts the drag. Whether it becomes a drag or a plain click is settled on
    // release.
    case nSimpleRemote::kFlip:
        mFlip.Press(remote, buttons, x);
        break;
    default:
        break;
    }
}

// Handles the gadgets that act when the button comes up over them. Needs remoteControl as Pressed
// does. The switches read the controller's state and set its opposite, not the state the gadget
// shows.
void cSimpleRemoteUI::Released(int32_t gadget, int32_t buttons, int32_t modifiers, int32_t x) {
    cRemoteControl& remote = *remoteControl;
    const bool right = (buttons & kRightButton) != 0;
    switch (gadget) {
    case nSimpleRemote::kSound:
        remote.SetAudio(!remote.IsAudioOn());
        break;
    case nSimpleRemote::kLoop:
        remote.SetLoop(!remote.IsLoopOn());
        break;
    case nSimpleRemote::kCamera:
        remote.SetCamera(!remote.IsCameraOn());
        break;
    case nSimpleRemote::kFirst:
        remote.GotoFirstImage();
        break;
    case nSimpleRemote::kLast:
        remote.GotoLastImage();
        break;
    case nSimpleRemote::kPlay:
        // One button covers three states. While playing it pauses; when stopped, shift or the
        // right button calls PlayPreviewCurrentFrame; a plain click when stopped, or any click
        // while paused, goes to PlayPreview.
        if (remote.IsPlaying() && !remote.IsPaused())
            remote.Pause();
        else if (!remote.IsPlaying() && ((modifiers & kShift) != 0 || right))
            remote.PlayPreviewCurrentFrame();
        else
            remote.PlayPreview();
        break;
    case nSimpleRemote::kStop:
        // The right button passes false to Stop, any other release true.
        remote.Stop(!right);
        break;
    case nSimpleRemote::kMarkInSwitch:
        remote.SetMarkInEnabled(!remote.IsMarkInEnabled());
        break;
    case nSimpleRemote::kMarkOutSwitch:
        remote.SetMarkOutEnabled(!remote.IsMarkOutEnabled());
        break;
    case nSimpleRemote::kMarkInHere:
        // Setting a mark at the current place also switches it on, so a mark that was off takes
        // effect at once.
        remote.SetMarkInAtCurrent();
        remote.SetMarkInEnabled(true);
        break;
    case nSimpleRemote::kMarkOutHere:
        remote.SetMarkOutAtCurrent();
        remote.SetMarkOutEnabled(true);
        break;
    case nSimpleRemote::kMarkInField:
        SetMarkFromField(remote, window, nSimpleRemote::kMarkInField, true);
        break;
    case nSimpleRemote::kMarkOutField:
        SetMarkFromField(remote, window, nSimpleRemote::kMarkOutField, false);
        break;
    case nSimpleRemote::kFlip:
        // Release tells whether the drag used up the gesture. Only when it returns false does the
        // click count as a request to play the flip.
        if (!mFlip.Release(remote, x))
            remote.PlayFlip();
        break;
    default:
        break;
    }
}

// The window's callback, which returns 1 on every path. Deletion and text edits are handled before
// the controller is tested, because neither needs one and a strip without a controller must still
// be freed.
int64_t cSimpleRemoteUI::HandleStripEvent(cAIRequester* window, uint32_t code, void* data) {
    auto* strip = static_cast<cSimpleRemoteUI*>(cAIRequester::GetUserData(window));
    if (strip == nullptr)
        return 1;
    if (code == kEventDeleted) {
        if (strip->window == window) {
            // Both links are cut before the delete, so the destructor does not reach into a window
            // that is going away. strip must not be used after this.
            strip->window = nullptr;
            strip->timeLineButton = nullptr; // goes with its own area
            cAIRequester::SetUserData(window, nullptr);
            delete strip;
        }
        return 1;
    }
    if (code == kEventTextEdited) {
        if (const auto* pointer = static_cast<const cAIPointerEvent*>(data);
            pointer != nullptr &&
            (pointer->gadget == nSimpleRemote::kMarkInField || pointer->gadget == nSimpleRemote::kMarkOutField))
            FilterFrameField(window, pointer->gadget);
        return 1;
    }
    if (strip->remoteControl == nullptr)
        return 1;
    // Only the pointer events carry a pointer record.
    if (code != kEventPressed && code != kEventReleased && code != kEventReleasedAway && code != kEventHeldMove)
        return 1;
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    if (pointer == nullptr)
        return 1;
    const int32_t x = int32_t(pointer->x);
    switch (code) {
    case kEventPressed:
        strip->Pressed(pointer->gadget, pointer->buttons, x);
        break;
    case kEventReleased:
        strip->Released(pointer->gadget, pointer->buttons, pointer->modifiers, x);
        break;
    // Letting go outside the flip button still has to end its drag, but the result is dropped, so
    // this never starts playing the flip.
    case kEventReleasedAway:
        if (pointer->gadget == nSimpleRemote::kFlip)
            strip->mFlip.Release(*strip->remoteControl, x);
        break;
    case kEventHeldMove:
        if (pointer->gadget == nSimpleRemote::kFlip)
            strip->mFlip.Move(*strip->remoteControl, x);
        break;
    default:
        break;
    }
    return 1;
}
