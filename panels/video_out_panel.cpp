/*
 * Holds the panel's switches in one shared gState, which exists whether or not the window does.
 * Mouse events reach PanelEvent, which calls the public Flip functions; these change gState or a
 * listener, hand the new value to the feed, and call Show to copy the state back into the gadgets.
 * ReadVideoOutSettings fills gState and switches the present outputs, but the feed, keyer and size
 * mode take effect through ApplyVideoOutSettings, so that call has to follow. The window is
 * created on the first opening and then closed and reopened, not rebuilt.
 */
#include "panels/video_out_panel.h"

#include <string>

#include "config/config_access.h"
#include "foundation/geometry.h"
#include "foundation/pointer_array.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "gui/interface_scale.h"
#include "gui/menu.h"
#include "gui/requester.h"
#include "gui/stored_window_place.h"
#include "panels/internal/panel_window.h"
#include "script/video_out_feed.h"

namespace nVideoOutPanel {

namespace {

constexpr uint32_t kTextTitle = 30606;
constexpr uint32_t kTextConfirm = 30639;
constexpr uint32_t kTextNone = 30680;
constexpr uint32_t kTextNoOutput = 30681;
constexpr uint32_t kTextOutputLabel = 30630;
constexpr uint32_t kTextModeLabel = 30632;

constexpr uint32_t kWindowFlags = 0x900000;
constexpr int32_t kWindowWidth = 240;
constexpr int32_t kLabelWidth = 90;
constexpr int32_t kRowHeight = 17;
constexpr int32_t kGap = 3;
// Output names are shortened to this many interface units on their button.
constexpr int32_t kNameWidth = 80;

const char16_t* const kSection = u"VideoOut";

struct cPanelState {
    cAIRequester* window = nullptr;
    // True just while CreateWindow closes the new window, so that this close neither overwrites
    // winX and winY nor reaches the open-state hook.
    bool creating = false;
    std::string output; // the output shown, by name
    // 1 means scaled. Another stored value is kept as it is and counts as not scaled.
    int32_t sizeMode = 1;
    bool enabled = false;
    bool keyer = false;
    // Place of the window with the interface scale taken off, see RememberPlace.
    int32_t winX = 140;
    int32_t winY = 140;
};
cPanelState gState;

bool DefaultIsFull() {
    return true;
}
void DefaultSetFull(bool) {}
// Both pointers stay non-null, because SetDisplayRefreshHooks puts a default in place of a null
// one; Show and FlipDisplayRefresh call them without a check.
cDisplayRefreshHooks gRefresh{&DefaultIsFull, &DefaultSetFull};

int32_t PopupEntries(const cWStringList& entries, int32_t current) {
    const cPointerArray icons;
    return PopupNameList(entries, icons, current);
}
tChooseOutput gChoose = &PopupEntries;
// Unlike gChoose, this one may be null, and PanelEvent checks it before each call.
tOpenStateHook gOpenState = nullptr;

cWString Narrow(const char* text) {
    return text != nullptr ? MultiByteToWString(text, 1) : cWString();
}

// The output shown: the name kept when an output still has it, else output 0's (empty without outputs).
void KeepCurrentOutput() {
    if (gState.output.empty() || FindVideoListener(gState.output.c_str()) == nullptr) {
        const char* first = GetVideoListenerName(0);
        gState.output = first != nullptr ? first : "";
    }
}

// Keeps the start and the end of a long name, where similar names tend to differ. With a width of
// 80, fits is 75 / 6 = 12 and keep is (12 - 3) / 2 = 4: up to 12 characters pass unchanged, and
// "Broadcast Monitor" becomes "Broa...itor". The sizes are unsigned, so kNameWidth must be at
// least 23, or fits - 3 wraps round.
cWString Shortened(const cWString& name) {
    const std::u16string text(name.Text(), size_t(name.Length()));
    const size_t fits = size_t(kNameWidth - 5) / 6;
    if (text.size() <= fits)
        return name;
    const size_t keep = (fits - 3) / 2;
    return cWString((text.substr(0, keep) + u"..." + text.substr(text.size() - keep)).c_str());
}

// Without a window this does nothing, so the Flip functions and ChooseOutput also work while no
// panel exists. The output's check box is read from the listener itself, since gState holds no
// copy of that switch.
void Show() {
    cAIRequester* window = gState.window;
    if (window == nullptr)
        return;
    KeepCurrentOutput();
    cAIRequester::SelectGadget(window, kFeedBox, gState.enabled);
    cAIRequester::SelectGadget(window, kRefreshBox, gRefresh.isFull());
    cAIRequester::SelectGadget(window, kKeyerBox, gState.keyer);
    cAIRequester::SelectGadget(window, kSizeModeBox, gState.sizeMode == 1);
    const bool any = !gState.output.empty();
    window->SetGadgetTextIfChanged(kOutputButton, any ? Shortened(Narrow(gState.output.c_str())) : Text(kTextNone));
    window->SetGadgetTextIfChanged(kModeButton, Text(kTextNone));
    cAIRequester::SelectGadget(window, kOutputEnabledBox, any && IsVideoListenerOpen(gState.output.c_str()));
    window->EnableGadget(kOutputEnabledBox, any ? 1 : 0);
}

// Switching on asks first; any answer but yes switches off again.
bool Confirmed() {
    return nBase::nUserInteraction::AskYesNoDefault(Text(kTextConfirm));
}

// Adds the gadgets from top to bottom; y is the running top edge, and each call of box or row
// moves it down by 20 units (17 + 3). The order of the calls is therefore the order on screen.
// Another line here also needs a larger row count in CreateWindow.
void Layout(cAIRequester* window) {
    const cIntRect area = window->GetRect(3);
    int32_t y = area.y;
    // Each switch: its label on the left, its check box at the right end of the row.
    auto box = [&](int32_t labelId, int32_t id, uint32_t label, uint32_t help) {
        // In an area 200 wide the label covers 0 to 180 and the check box 183 to 200, which leaves
        // the gap of 3 between them.
        window->AddTextAligned(labelId, cIntRect{false, area.x, y, area.width - kRowHeight - kGap, kRowHeight},
                               Text(label), kAlignLeft);
        window->AddToggleGadget(id, cIntRect{false, area.x + area.width - kRowHeight, y, kRowHeight, kRowHeight},
                                cWString(), false);
        window->SetGadgetHelp(id, Text(help), cWString());
        y += kRowHeight + kGap;
    };
    box(300, kFeedBox, 30640, 30660);
    box(301, kRefreshBox, 30641, 30661);
    box(302, kKeyerBox, 30642, 30662);
    box(303, kSizeModeBox, 30643, 30663);
    y += kGap;
    auto row = [&](int32_t label, uint32_t labelText, int32_t button, uint32_t help) {
        window->AddText(label, cIntRect{false, area.x, y, kLabelWidth, kRowHeight}, Text(labelText));
        window->AddActionButton(button, cIntRect{false, area.x + kLabelWidth, y, area.width - kLabelWidth, kRowHeight},
                                cWString());
        window->SetGadgetHelp(button, Text(help), cWString());
        y += kRowHeight + kGap;
    };
    row(211, kTextOutputLabel, kOutputButton, 30670);
    row(213, kTextModeLabel, kModeButton, 30671);
    box(314, kOutputEnabledBox, 30644, 30672);
}

void OfferOutputs() {
    cWStringList entries;
    int32_t current = -1;
    for (int32_t i = 0; i < CountVideoListeners(); ++i) {
        const char* name = GetVideoListenerName(i);
        // One entry for each listener, in index order, so that the position chosen in the list is
        // also the index ChooseOutput takes. An asterisk marks the outputs that are open.
        entries.Append(Narrow(name) + (IsVideoListenerOpen(name) ? cWString(u" *") : cWString()));
        if (name != nullptr && gState.output == name)
            current = i;
    }
    if (entries.Count() == 0) {
        // The list then holds a single notice with no output behind it, so the answer is ignored.
        entries.Append(Text(kTextNoOutput));
        gChoose(entries, -1);
        return;
    }
    const int32_t chosen = gChoose(entries, current);
    if (chosen >= 0 && chosen != current)
        ChooseOutput(chosen);
}

void RememberPlace(cAIRequester* window) {
    int32_t x = 0, y = 0;
    window->GetPosition(&x, &y);
    gState.winX = UiUnscaleFloor(x);
    gState.winY = UiUnscaleFloor(y);
}

// Returns 0 for the close request, which it carries out itself, and 1 for everything else. The
// output button acts when pressed, the check boxes when released.
int64_t PanelEvent(cAIRequester* window, uint32_t code, void* data) {
    // The cast comes before the kind of event is known; pointer may be used just in the pressed
    // and released cases, and there after a null check.
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    switch (code) {
    case kEventCreated:
        gState.window = window;
        break;
    case kEventDeleted:
        if (gState.window == window)
            gState.window = nullptr;
        break;
    case kEventCloseAsked:
        window->Close();
        return 0;
    case kEventOpened:
        if (!gState.creating && gOpenState != nullptr)
            gOpenState(true);
        break;
    case kEventClosed:
        if (!gState.creating) {
            RememberPlace(window);
            if (gOpenState != nullptr)
                gOpenState(false);
        }
        break;
    case kEventPressed:
        if (pointer != nullptr && pointer->gadget == kOutputButton)
            OfferOutputs();
        break;
    case kEventReleased:
        if (pointer == nullptr)
            break;
        switch (pointer->gadget) {
        case kFeedBox:
            FlipFeed();
            break;
        case kRefreshBox:
            FlipDisplayRefresh();
            break;
        case kKeyerBox:
            FlipKeyer();
            break;
        case kSizeModeBox:
            FlipSizeMode();
            break;
        case kOutputEnabledBox:
            FlipOutputEnabled();
            break;
        default:
            break;
        }
        // Brings the gadgets back in line with the state even when the flip changed nothing, as
        // when FlipOutputEnabled returns early because there is no output.
        Show();
        break;
    default:
        break;
    }
    return 1;
}

// Leaves the window created but closed, so that OpenVideoOutPanel can fill the gadgets before it
// appears. The place is taken from gState at this moment; settings read later do not move an
// existing window.
void CreateWindow() {
    if (gState.window != nullptr)
        return;
    // Seven lines, as Layout adds them (four switches, two buttons, one switch): 7 * 20 + 2 * 3 =
    // 146.
    const int32_t height = 7 * (kRowHeight + kGap) + 2 * kGap;
    cAIRequester* window = CreateRequester(cIntRect{false, gState.winX, gState.winY, kWindowWidth, height},
                                           kWindowFlags, Text(kTextTitle), PanelEvent);
    if (window == nullptr)
        return;
    gState.window = window;
    Layout(window);
    if (IsRequesterValid(window) && window->mOpen) {
        gState.creating = true;
        window->Close();
        gState.creating = false;
    }
}

// The present value is passed as the default text, so a missing key gives it back unchanged.
int32_t ReadNumber(const char16_t* key, int32_t value) {
    return GetConfigString(kSection, key, Integer(value)).ToInt();
}

void WriteNumber(const char16_t* key, int32_t value) {
    SetConfigString(kSection, key, Integer(value));
}

// "Enabled+" and an output named "Present" give the key "Enabled+Present".
cWString KeyOf(const char16_t* prefix, const char* name) {
    return cWString(prefix) + Narrow(name);
}

} // namespace

void OpenVideoOutPanel() {
    CreateWindow();
    if (gState.window == nullptr)
        return;
    Show();
    if (gState.window->mOpen)
        gState.window->ShowOrRaise();
    else
        gState.window->Open();
}

void CloseVideoOutPanel() {
    if (gState.window != nullptr && gState.window->mOpen)
        gState.window->Close();
}

bool IsVideoOutPanelOpen() {
    return gState.window != nullptr && gState.window->mOpen;
}

void DeleteVideoOutPanel() {
    DeletePanelWindow(gState.window);
}

cAIRequester* GetVideoOutPanelWindow() {
    return gState.window;
}

// The feed is already on while the question is shown, and a refusal takes it back. Switching off
// asks nothing.
void FlipFeed() {
    gState.enabled = !gState.enabled;
    SetVideoFeed(gState.enabled);
    if (gState.enabled && !Confirmed()) {
        gState.enabled = false;
        SetVideoFeed(false);
    }
    Show();
}

void FlipKeyer() {
    gState.keyer = !gState.keyer;
    SetVideoKeyer(gState.keyer);
    Show();
}

void FlipSizeMode() {
    // Swaps 0 and 1 and leaves other values alone: 1 - 5 would give -4.
    if (gState.sizeMode == 0 || gState.sizeMode == 1)
        gState.sizeMode = 1 - gState.sizeMode;
    SetVideoScaled(gState.sizeMode == 1);
    Show();
}

// The switch is held by the listener, so its present state is asked for and reversed. As in
// FlipFeed, the output is opened before the question and closed again on a refusal.
void FlipOutputEnabled() {
    KeepCurrentOutput();
    if (gState.output.empty())
        return;
    const bool open = !IsVideoListenerOpen(gState.output.c_str());
    SetVideoListenerOpen(gState.output.c_str(), open);
    if (open && !Confirmed())
        SetVideoListenerOpen(gState.output.c_str(), false);
    Show();
}

void FlipDisplayRefresh() {
    // The hooks own this mode. With the defaults the call has no effect, and Show sets the check
    // box again.
    gRefresh.setFull(!gRefresh.isFull());
    Show();
}

// The pointer leads into gState.output and holds until that string is next changed, for example by
// ChooseOutput; copy the text to keep it longer.
const char* GetCurrentOutputName() {
    KeepCurrentOutput();
    return gState.output.c_str();
}

void ChooseOutput(int32_t index) {
    // An index without a name leaves the choice as it was.
    if (const char* name = GetVideoListenerName(index))
        gState.output = name;
    Show();
}

// Outputs must be registered before this call, because the loop switches just those it finds. The
// chosen output is not among the stored settings, so a fresh start shows output 0.
void ReadVideoOutSettings() {
    gState.winX = HoldStoredPlace(ReadNumber(u"WIN_X", gState.winX), false);
    gState.winY = HoldStoredPlace(ReadNumber(u"WIN_Y", gState.winY), true);
    gState.sizeMode = ReadNumber(u"sgVideoOUTSizeMode", 1);
    // Any non-zero number counts as on; a stored 5 is later written back as 1.
    gState.enabled = ReadNumber(u"sgVideoOUTEnable", 0) != 0;
    gState.keyer = ReadNumber(u"sgVideoOUTKeyer", 0) != 0;
    KeepCurrentOutput();
    // Each present output is switched on as it was stored; keys of outputs not present are left alone.
    for (int32_t i = 0; i < CountVideoListeners(); ++i) {
        const char* name = GetVideoListenerName(i);
        const cWString enabled = GetConfigString(kSection, KeyOf(u"Enabled+", name), u"OFF");
        SetVideoListenerOpen(name, enabled.EqualsNoCase(u"ON"));
    }
    // Comes last, since opening the panel uses the place and shows the switches read above.
    if (GetConfigString(kSection, u"Display", u"OFF").EqualsNoCase(u"ON"))
        OpenVideoOutPanel();
}

void ApplyVideoOutSettings() {
    SetVideoScaled(gState.sizeMode == 1);
    SetVideoFeedAndKeyer(gState.enabled, gState.keyer);
    if (gState.enabled) {
        // The outputs start with the whole picture.
        ClearVideoListeners();
        // 1 << 30 is far larger than a real picture and still fits in 32 signed bits, so the
        // picture's size need not be known here.
        SendVideoRegion(0, 0, 1 << 30, 1 << 30, 0);
    }
}

// Call this while the outputs are still registered and before the panel is closed or deleted:
// otherwise their states are not written and Display is stored as OFF.
void WriteVideoOutSettings() {
    // An open window may have been moved since its place was last noted; a closed one had it noted
    // by the close event.
    if (IsVideoOutPanelOpen())
        RememberPlace(gState.window);
    WriteNumber(u"WIN_X", gState.winX);
    WriteNumber(u"WIN_Y", gState.winY);
    WriteNumber(u"sgVideoOUTSizeMode", gState.sizeMode);
    WriteNumber(u"sgVideoOUTEnable", gState.enabled ? 1 : 0);
    WriteNumber(u"sgVideoOUTKeyer", gState.keyer ? 1 : 0);
    // The outputs stop keying at the end of the run; the flag is stored as it was.
    SendVideoKeyOff();
    SetConfigString(kSection, u"Display", IsVideoOutPanelOpen() ? u"ON" : u"OFF");
    WriteNumber(u"CurrentVideoMode", 0);
    for (int32_t i = 0; i < CountVideoListeners(); ++i) {
        const char* name = GetVideoListenerName(i);
        SetConfigString(kSection, KeyOf(u"Enabled+", name), IsVideoListenerOpen(name) ? u"ON" : u"OFF");
        WriteNumber(KeyOf(u"Mode+", name).Text(), 0);
    }
}

// Each hook is replaced on its own, so one may be given and the other left at its default. An open
// panel shows the new mode at its next Show.
void SetDisplayRefreshHooks(const cDisplayRefreshHooks& hooks) {
    gRefresh.isFull = hooks.isFull != nullptr ? hooks.isFull : &DefaultIsFull;
    gRefresh.setFull = hooks.setFull != nullptr ? hooks.setFull : &DefaultSetFull;
}

void SetOutputChooser(tChooseOutput choose) {
    gChoose = choose != nullptr ? choose : &PopupEntries;
}

void SetOpenStateHook(tOpenStateHook hook) {
    gOpenState = hook;
}

} // namespace nVideoOutPanel
