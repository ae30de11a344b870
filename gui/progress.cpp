/*
 * Shows how far a long operation has come, in a small window and in the status bar, and collects
 * the user's wish to stop it. Gauges can be nested and share one state, whose suppression counter
 * makes the open, update and close functions return early while it is above zero. Each gauge
 * raises the counter for its lifetime and lowers it around its own calls, so the outermost one
 * opens and closes the window. SetPosition combines nested gauges into one fraction. The lock
 * message has its own window and ignores the counter.
 */
#include "gui/progress.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "foundation/geometry.h"
#include "gui/color_scheme.h"
#include "gui/input_state.h"
#include "gui/interface_scale.h"
#include "gui/interface_text.h"
#include "gui/internal/toolkit_codes.h"
#include "gui/requester.h"
#include "image/rgba_block.h"
#include "shell/desktop_services.h"
#include "shell/input_queue.h"
#include "shell/program_settings.h"

namespace {

// Creation flags of both windows: placed by the pop-up position, in front of all others, brought to front when
// opened, no close gadget. The lock message has no title bar either.
constexpr uint32_t kProgressWindowFlags = 0x100021c;
constexpr uint32_t kLockMessageFlags = kProgressWindowFlags | cAIRequester::kCreateNoTitleGadget;
constexpr int32_t kBarGadget = 10;
constexpr int32_t kFirstProgressLine = 10000;
constexpr int32_t kProgressLineHeight = 17;
constexpr int32_t kProgressLineStep = 19;
constexpr int32_t kProgressMargin = 6;
constexpr double kEventPollInterval = 0.1;
constexpr int32_t kSchemeGadgetStatSelected = 34; // mGadgetStatSelected

// One state for the whole program. The gauges are not owned; each enters itself in its constructor
// and leaves in its destructor.
struct cProgressState {
    std::vector<cAIGauge*> gauges; // live gauges in creation order; the last is the top
    int32_t suppression = 0;
    uint8_t statusBarOnly = 0;
    // Stays set until CloseProgress, ClearProgressStop or the end of the last gauge resets it.
    uint8_t stop = 0;
    cAIRequester* window = nullptr;
    // Lies outside 0 to 1, so the first update from 0 upwards differs by more than the redraw
    // threshold.
    double lastFraction = -1;
    double lastEventPoll = 0;
    cAIRequester* lockWindow = nullptr;
};

// The windows can be deleted by others (a shut-down that deletes every requester): a pointer that is no longer
// registered is forgotten rather than used.
cProgressState& State() {
    static cProgressState state;
    if (state.window != nullptr && !IsRequesterValid(state.window))
        state.window = nullptr;
    if (state.lockWindow != nullptr && !IsRequesterValid(state.lockWindow))
        state.lockWindow = nullptr;
    return state;
}

void SetStatusText(const cWString& text) {
    if (auto setText = nBase::nUserInteraction::GetMainWindowHooks().setInfoBarText)
        setText(text, cWString(), false);
}

void SetStatusProgress(double fraction) {
    if (auto setProgress = nBase::nUserInteraction::GetMainWindowHooks().setInfoBarProgress)
        setProgress(fraction);
}

// The widest line in interface units.
int32_t WidestLineUnits(const std::vector<cWString>& lines) {
    int32_t widest = 0;
    for (const cWString& line : lines)
        widest = std::max(widest, UiUnscaleCeil(MeasureText(line.Text(), line.Length())));
    return widest;
}

// The window's callback accepts every event; on deletion it forgets the window it belongs to.
int64_t ProgressWindowEvent(cAIRequester* requester, uint32_t code, void*) {
    if (code == kEventDeleting && State().window == requester)
        State().window = nullptr;
    return 1;
}

int64_t LockWindowEvent(cAIRequester* requester, uint32_t code, void*) {
    if (code == kEventDeleting && State().lockWindow == requester)
        State().lockWindow = nullptr;
    return 1;
}

// A window of the given size in units with one static line per text line, 17 units high and 2 apart.
cAIRequester* OpenTextWindow(const std::vector<cWString>& lines, int32_t width, int32_t height, uint32_t flags,
                             tAIEventCallback callback) {
    cIntRect rect;
    rect.Set(0, 0, width, height);
    cAIRequester* window = CreateRequester(rect, flags, cWString(), callback);
    if (window == nullptr)
        return nullptr;
    const cIntRect inner = window->GetInnerRect();
    for (size_t i = 0; i < lines.size(); ++i) {
        cIntRect line;
        // Line i starts at 2 + 19 * i, so the third is at 40; the width stays at least 1 even in a
        // very narrow window.
        line.Set(kProgressMargin, 2 + kProgressLineStep * int32_t(i), std::max(1, inner.width - 2 * kProgressMargin),
                 kProgressLineHeight);
        window->AddText(kFirstProgressLine + int32_t(i), line, lines[i]);
    }
    return window;
}

// Deletes a window through its delete handler; one that refuses is deleted directly.
void DeleteWindow(cAIRequester*& slot) {
    cAIRequester* window = slot;
    if (window == nullptr)
        return;
    // The slot refers to the pointer in the state, which the window's event callback clears on
    // deletion. A slot that still holds the window after a result of 0 means a refusal; without
    // that test a window already gone could be freed twice.
    if (cAIRequester::Delete(window) == 0 && slot == window)
        delete window;
    slot = nullptr;
}

void OpenProgressWindow(const cWString& text) {
    cProgressState& state = State();
    const std::vector<cWString> lines = SplitTextLines(text);
    int32_t width = WidestLineUnits(lines) + 2 * kProgressMargin;
    // The least width is 191 units: text of 100 units needs 112 and gets 191, text of 200 gets
    // 212.
    if (width < 192)
        width = 191;
    const int32_t count = int32_t(lines.size());
    cAIRequester* window =
        OpenTextWindow(lines, width, kProgressLineStep * count + 26, kProgressWindowFlags, ProgressWindowEvent);
    if (window == nullptr)
        return;
    state.window = window;
    const cIntRect inner = window->GetInnerRect();
    cIntRect bar;
    bar.Set(kProgressMargin, 2 + kProgressLineStep * count, std::max(1, inner.width - 2 * kProgressMargin),
            kProgressLineHeight);
    window->AddInvertedText(kBarGadget, bar, cWString());
    int32_t barWidth = 0;
    int32_t barHeight = 0;
    if (cAIRequester::GetGadgetSize(window, kBarGadget, &barWidth, &barHeight) != 0 && barWidth > 0 && barHeight > 0)
        cAIRequester::SetGadgetImage(window, kBarGadget, new cRGBABlock(barWidth, barHeight), 0);
    cAIRequester::SetLevel(window, -1);
    state.lastFraction = -1;
}

// The bar: the done part in the scheme's selected-status colour, the percentage centred over it in black.
void DrawBar(int32_t position, int32_t total, int32_t percent) {
    cAIRequester* window = State().window;
    cRGBABlock* image = cAIRequester::GetGadgetImage(window, kBarGadget, false);
    if (image == nullptr)
        return;
    const int32_t width = image->Width();
    const int32_t height = image->Height();
    image->Clear();
    // UpdateProgress has made sure that total is above 0 and position within it. With 200 columns,
    // 1 of 3 fills 66; FillRect takes the last column itself, hence the - 1 below.
    const int32_t done = int32_t(std::floor(double(width) * position / total));
    if (done > 0) {
        const cRGBAPixel fill = ArgbPixel(GetSchemeColor(kSchemeGadgetStatSelected));
        image->FillRect(0, 0, std::min(done, width) - 1, height - 1, &fill);
    }
    const cWString label = cWString::Format(u"%d", percent) + u"%";
    const int32_t textWidth = MeasureText(label.Text(), label.Length());
    const int32_t ascent = GetTextRendererAscent();
    const int32_t descent = GetTextRendererDescent();
    // With a height of 20, ascent 11 and descent 3 the baseline falls at 14, leaving 3 rows free
    // above and below.
    DrawTextLine(label.Text(), image, 0xff000000, (width - textWidth) / 2, (height + ascent - descent) / 2, 0, 0,
                 width - 1, height - 1);
    window->RedrawGadget(kBarGadget);
}

// Takes every pending input event; Space, Delete or Escape asks to stop. Button releases still reach the state.
void ScanPendingKeys() {
    cProgressState& state = State();
    while (cInputEvent* event = PumpAndPopInputEvent(0)) {
        if (event->kind == kInputKey) {
            const cWString text = GetKeyEventText(event);
            if (!text.IsEmpty() && (text[0] == u' ' || text[0] == 127 || text[0] == 27))
                state.stop = 1;
        }
        ApplyLostButtonRelease(event);
        DeleteInputEvent(event);
    }
}

} // namespace

// Opening comes before the counter is raised: for the outermost gauge it is still 0 and the window
// can appear, while for a gauge inside another OpenProgress returns at once.
cAIGauge::cAIGauge(const cWString& title, bool showNow, bool statusBarOnly) : mTitle(title) {
    cProgressState& state = State();
    state.statusBarOnly = statusBarOnly ? 1 : 0;
    if (showNow || statusBarOnly) {
        OpenProgress(mTitle);
        mSavedCursor = SetCursorShape(2);
        mShown = 1;
    }
    ++state.suppression;
    state.gauges.push_back(this);
}

cAIGauge::~cAIGauge() {
    cProgressState& state = State();
    // Undoes the constructor's step first, so that CloseProgress sees 0 for the outermost gauge
    // and closes; an inner one goes from 2 to 1 and leaves the window open.
    if (state.suppression > 0)
        --state.suppression;
    if (mShown != 0 || state.statusBarOnly != 0) {
        SetCursorShape(mSavedCursor);
        CloseProgress();
    }
    // Gauges end in the reverse order of their creation; one ending out of order is still taken out.
    if (!state.gauges.empty() && state.gauges.back() == this)
        state.gauges.pop_back();
    else if (auto found = std::find(state.gauges.begin(), state.gauges.end(), this); found != state.gauges.end())
        state.gauges.erase(found);
    // The stop request is dropped with the last gauge, so a caller has to ask for it before that.
    if (state.gauges.empty()) {
        // Let the input queued during the operation be handled before the caller goes on.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        for (int32_t i = 0; i < 100; ++i)
            PollInput(0);
        state.stop = 0;
    }
}

void cAIGauge::SetTitle(const cWString& title) {
    mTitle = title;
    // The text lines are made when the window opens, so a new title needs a new window; a hidden
    // gauge just keeps it for later.
    if (mShown != 0) {
        Hide();
        Show();
    }
}

void cAIGauge::Show() {
    if (mShown != 0)
        return;
    cProgressState& state = State();
    // Takes back this gauge's own step for the call: 1 becomes 0 and the window can open, 2
    // becomes 1 and the outer gauge's window stays.
    if (state.suppression > 0)
        --state.suppression;
    OpenProgress(mTitle);
    mSavedCursor = SetCursorShape(2);
    ++state.suppression;
    mShown = 1;
}

void cAIGauge::Hide() {
    if (mShown == 0)
        return;
    cProgressState& state = State();
    if (state.suppression > 0)
        --state.suppression;
    SetCursorShape(mSavedCursor);
    CloseProgress();
    ++state.suppression;
    mShown = 0;
}

void cAIGauge::SetTotal(int32_t total) {
    // At least 1, because SetPosition and UpdateProgress divide by it.
    mTotal = total < 1 ? 1 : total;
}

bool cAIGauge::SetPosition(int32_t position) {
    mPosition = position;
    cProgressState& state = State();
    if (state.suppression <= 1) {
        state.suppression = 0;
        const int32_t stop = UpdateProgress(position, mTotal);
        state.suppression = 1;
        return stop != 0;
    }
    // Each inner gauge's fraction is a fraction of one step of the gauge around it.
    double x = 0;
    // Runs from the innermost outwards: an inner gauge at 5 of 10 gives 0.5, and an outer one at 2
    // of 4 turns that into (2 + 0.5) / 4 = 0.625, passed on as 6250 of 10000.
    for (auto it = state.gauges.rbegin(); it != state.gauges.rend(); ++it)
        x = ((*it)->mPosition + x) / (*it)->mTotal;
    const int32_t saved = state.suppression;
    state.suppression = 0;
    const int32_t stop = UpdateProgress(int32_t(std::floor(x * 10000)), 10000);
    state.suppression = saved;
    return stop != 0;
}

bool cAIGauge::Step() {
    return SetPosition(mPosition + 1);
}

void cAIGauge::SetSubRange(int32_t first, int32_t second) {
    mSubRangeFirst = first;
    mSubRangeSecond = second;
}

nBase::nUserInteraction::cProgressBarInterface* CreateProgressGauge() {
    return new cAIGauge(cWString(), false, false);
}

void OpenProgress(const cWString& text) {
    cProgressState& state = State();
    if (state.suppression > 0)
        return;
    SetStatusText(text);
    if (!IsProgressWindowEnabled() || state.statusBarOnly != 0)
        return;
    if (state.window != nullptr)
        CloseProgress();
    OpenProgressWindow(text);
}

int32_t UpdateProgress(int32_t position, int32_t total) {
    cProgressState& state = State();
    if (state.suppression > 0)
        return state.stop;
    if (IsUserBreak())
        state.stop = 1;
    if (total <= 0 || (state.window == nullptr && state.statusBarOnly == 0))
        return state.stop;
    const double fraction = double(position) / total;
    // Changes of less than half a percent are skipped: of 1000, positions 1 to 4 after 0 cause no
    // redraw. The key scan below is skipped with them, but the IsUserBreak check above is not.
    if (std::fabs(fraction - state.lastFraction) < 0.005)
        return state.stop;
    state.lastFraction = fraction;
    SetStatusProgress(fraction);
    const int32_t clamped = std::clamp(position, 0, total);
    // Multiplied in 64 bits, since 30 million times 100 exceeds 32 bits; the division truncates,
    // so 2 of 3 shows 66.
    const int32_t percent = int32_t((int64_t(clamped) * 100) / total);
    if (state.window != nullptr && state.statusBarOnly == 0)
        DrawBar(clamped, total, percent);
    // The status bar reads the top gauge's title with the percentage after it.
    cWString status = state.gauges.empty() ? cWString() : state.gauges.back()->GetTitle();
    status += cWString::Format(u" (%d", percent) + u"%)";
    SetStatusText(status);
    const double now = ToolkitNow();
    // A clock that went back (a new display back end) counts as time passed.
    if (now - state.lastEventPoll > kEventPollInterval || now < state.lastEventPoll) {
        ScanPendingKeys();
        state.lastEventPoll = now;
    }
    return state.stop;
}

void CloseProgress() {
    cProgressState& state = State();
    if (state.suppression > 0)
        return;
    state.stop = 0;
    if (state.window != nullptr) {
        SetStatusText(cWString());
        DeleteWindow(state.window);
        PollInput(0);
    }
    state.statusBarOnly = 0;
    SetStatusProgress(0);
}

void SuspendProgress() {
    ++State().suppression;
}

void ResumeProgress() {
    // Stops at 0, so an unmatched call cannot push the counter below it.
    if (State().suppression > 0)
        --State().suppression;
}

void ResetProgress() {
    // Closes whatever the nesting depth. Live gauges stay listed, and their destructors check for
    // a count above 0 before lowering it.
    State().suppression = 0;
    CloseProgress();
}

bool IsProgressStopped() {
    return State().stop != 0;
}
void ClearProgressStop() {
    State().stop = 0;
}
bool IsProgressWindowOpen() {
    return State().window != nullptr;
}

void LowerProgressWindow() {
    if (cAIRequester* window = State().window) {
        // Gives up level -1, set at opening, before going to the back; RaiseProgressWindow
        // restores it.
        cAIRequester::SetLevel(window, 0);
        cAIRequester::SendToBack(window);
    }
}

void RaiseProgressWindow() {
    if (cAIRequester* window = State().window) {
        cAIRequester::SetLevel(window, -1);
        cAIRequester::BringToFront(window, false);
    }
}

cAIRequester* GetProgressWindow() {
    return State().window;
}
int32_t GetProgressSuppression() {
    return State().suppression;
}

bool IsProgressReporting() {
    const cProgressState& state = State();
    // A hidden gauge counts as well, since it is in the list from its construction.
    return !state.gauges.empty() || state.window != nullptr || state.statusBarOnly != 0;
}

void ShowLockMessage(const cWString& text) {
    cProgressState& state = State();
    // One message at a time: the old window goes first. If creation fails the slot stays null.
    DeleteWindow(state.lockWindow);
    const std::vector<cWString> lines = SplitTextLines(text);
    const int32_t width = std::max(WidestLineUnits(lines) + 2 * kProgressMargin, 191);
    // Two lines give a height of 2 * 19 + 4 = 42 units.
    state.lockWindow =
        OpenTextWindow(lines, width, kProgressLineStep * int32_t(lines.size()) + 4, kLockMessageFlags, LockWindowEvent);
}

void CloseLockMessage() {
    DeleteWindow(State().lockWindow);
}

cAIRequester* GetLockMessageWindow() {
    return State().lockWindow;
}
