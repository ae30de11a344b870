#pragma once
// The compact transport strip along the bottom of a project window: the marks at both ends with a timeline strip
// between their fields, and in the middle of the first row as many groups of the transport's buttons as the width
// allows. It is bound to the controller of the window's document, fills a custom-area window of the project window
// and deletes itself when that window goes. User-interface thread only.
#include <cstdint>

#include "playback/flip_drag.h"
#include "playback/remote_control.h"

class cAIRequester;
class cTimeLineButton;

// Gadget ids of the strip's window.
namespace nSimpleRemote {
inline constexpr int32_t kSound = 1;
inline constexpr int32_t kLoop = 2;
inline constexpr int32_t kCamera = 3;
inline constexpr int32_t kFirst = 4;
inline constexpr int32_t kPrevious = 5;
inline constexpr int32_t kPlay = 6;
inline constexpr int32_t kStop = 7;
inline constexpr int32_t kNext = 8;
inline constexpr int32_t kLast = 9;
inline constexpr int32_t kNextInstance = 10;
inline constexpr int32_t kPrevInstance = 11;
inline constexpr int32_t kRate = 12;
inline constexpr int32_t kStrip = 13;
inline constexpr int32_t kMarkInSwitch = 14;
inline constexpr int32_t kMarkInHere = 15;
inline constexpr int32_t kMarkInField = 16;
inline constexpr int32_t kMarkOutSwitch = 17;
inline constexpr int32_t kMarkOutHere = 18;
inline constexpr int32_t kMarkOutField = 19;
inline constexpr int32_t kFlip = 20;
} // namespace nSimpleRemote

class cSimpleRemoteUI : public cRemoteUI {
public:
    // Registers with the controller, fills the area window with the strip's gadgets and shows the state.
    cSimpleRemoteUI(cRemoteControl* remote, cAIRequester* area);
    ~cSimpleRemoteUI() override;

    void OnSpeedChanged() override;
    void OnLoopChanged() override;
    void OnAudioChanged() override;
    void OnMarksChanged() override;
    void OnCameraChanged() override;
    void OnPlaybackStarted() override;
    void OnPaused() override;
    void OnPlaybackStopped() override;
    bool ClaimsEvent(const void* event) override;

    static int64_t HandleStripEvent(cAIRequester* window, uint32_t code, void* data);

    // The width of the middle set of button groups for a middle area l units wide (0, 57, 145, 250, 321, 392 or
    // 463).
    static int32_t MiddleWidth(int32_t l);

    cAIRequester* window = nullptr; // not owned
    cTimeLineButton* timeLineButton = nullptr;

private:
    void Build();
    void Pressed(int32_t gadget, int32_t buttons, int32_t x);
    void Released(int32_t gadget, int32_t buttons, int32_t modifiers, int32_t x);

    cFlipDrag mFlip;
};

// The height in interface units that a project window reserves for the strip.
int32_t GetStripHeight();
