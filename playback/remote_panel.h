#pragma once
// The main transport panel: the floating window with the sound, loop and camera switches, the flip button, the
// position field, a timeline strip, the play, stop and stepping buttons, the playback-rate buttons and the two marks.
// There is at most one; it is bound to the controller of the current document and moves with the current clip.
// User-interface thread only.
#include <cstdint>

#include "playback/remote_control.h"

class cAIRequester;
class cTimeLineButton;

// Gadget ids of the panel window.
namespace nRemotePanel {
inline constexpr int32_t kSound = 1;
inline constexpr int32_t kFlip = 2;
inline constexpr int32_t kLoop = 3;
inline constexpr int32_t kCamera = 4;
inline constexpr int32_t kFirst = 5;
inline constexpr int32_t kPrevious = 6;
inline constexpr int32_t kPlay = 7;
inline constexpr int32_t kNext = 8;
inline constexpr int32_t kLast = 9;
inline constexpr int32_t kNextInstance = 10;
inline constexpr int32_t kPrevInstance = 11;
inline constexpr int32_t kStrip = 13;
inline constexpr int32_t kMarkInSwitch = 14;
inline constexpr int32_t kMarkInHere = 15;
inline constexpr int32_t kMarkInField = 16;
inline constexpr int32_t kMarkOutSwitch = 17;
inline constexpr int32_t kMarkOutHere = 18;
inline constexpr int32_t kMarkOutField = 19;
inline constexpr int32_t kPosition = 20;
inline constexpr int32_t kStop = 21;
inline constexpr int32_t kFirstRate = 22; // to 31
inline constexpr int32_t kRateLabel = 32;
inline constexpr int32_t kRate = 33;
inline constexpr int32_t kMarkInArrows = 36;
inline constexpr int32_t kMarkOutArrows = 37;
// The rates of the rate buttons 22 to 31, and the table of the rate menu.
inline constexpr double kButtonRates[10] = {3, 6, 8, 10, 12, 12.5, 15, 24, 25, 30};
inline constexpr double kRateTable[14] = {3, 6, 8, 10, 12, 12.5, 15, 24, 25, 29.97, 30, 50, 59.94, 60};
} // namespace nRemotePanel

class cRemoteMainUI : public cRemoteUI {
public:
    explicit cRemoteMainUI(cRemoteControl* remote);
    ~cRemoteMainUI() override;

    void OnSpeedChanged() override;
    void OnPositionChanged() override;
    void OnLoopChanged() override;
    void OnAudioChanged() override;
    void OnMarksChanged() override;
    void OnCameraChanged() override;
    void OnPlaybackStarted() override;
    void OnPaused() override;
    void OnPlaybackStopped() override;
    void OnWentToPosition(int32_t position) override;
    void OnFrameShown(int32_t position) override;
    bool ClaimsEvent(const void* event) override;

    void BindToController(cRemoteControl* remote);
    void BuildWindow();
    static int64_t HandleRemotePanelEvent(cAIRequester* window, uint32_t code, void* data);

    cAIRequester* window = nullptr;
    cTimeLineButton* timeLineButton = nullptr;

private:
    void ShowPosition(int32_t position);
    void RefreshAll();
    void Pressed(int32_t gadget, int32_t buttons, int32_t x);
    void Released(int32_t gadget, int32_t buttons, int32_t modifiers, int32_t x);
};

// The rate shown in a rate field: "%g " and the unit text, with " !" when it differs from the document's rate.
cWString FormatRemoteRate(double rate, double documentRate);
// The rate button (22 to 31) within 0.01 of a rate, or 0.
int32_t RateButtonFor(double rate);
// The spring-back after a flip drag: shows the frames from `from` back to `to` at the playback rate; a press or a
// key ends it.
void AnimateBack(cRemoteControl& remote, int32_t from, int32_t to);
// The rate menu of the rate fields; sets the chosen rate.
void ShowSpeedMenu(cRemoteControl* remote);

// The program's panel and its entry points.
cRemoteMainUI* GetRemotePanel();
void OpenRemotePanel(cRemoteControl* remote);
void CloseRemotePanel();
void EnsureRemotePanel(cRemoteControl* remote);
void CreateRemotePanelWindow();
void DeleteRemotePanel();

namespace nPlayback {
// Told when the panel's window opens (true) or closes (false), so that the main tool bar's button and the Window menu
// follow. Null by default; the application installs it.
using tRemotePanelShown = void (*)(bool shown);
void SetRemotePanelShownHook(tRemotePanelShown hook);
} // namespace nPlayback
