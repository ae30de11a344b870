#pragma once
// The video input panel ("VideoIn"): it picks the capture device, its input and its mode among the drivers that the
// video-device plug-ins registered, opens the device's own settings, and grabs frames into the current clip by its
// grab mode (append to the current layer, a new layer, over the current image), grab length (the frames each grab is
// exposed for), rotation and interlace fix. A choice goes through SelectVideoSource, so the clips' live video follows
// it. The settings persist in the configuration section "VideoIn". User-interface thread only.
#include <cstdint>

#include "foundation/wide_string.h"
#include "foundation/wide_string_list.h"

class cAIRequester;

namespace nVideoInPanel {

// Gadget ids of the panel window.
inline constexpr int32_t kDeviceLabel = 100;
inline constexpr int32_t kDeviceButton = 101;
inline constexpr int32_t kInputLabel = 102;
inline constexpr int32_t kInputButton = 103;
inline constexpr int32_t kModeLabel = 104;
inline constexpr int32_t kModeButton = 105;
inline constexpr int32_t kSettingsButton = 106;
inline constexpr int32_t kLevelField = 108;
inline constexpr int32_t kLevelArrows = 109;
inline constexpr int32_t kLevelLabel = 110;
inline constexpr int32_t kRotationField = 117;
inline constexpr int32_t kRotationArrows = 118;
inline constexpr int32_t kRotationLabel = 119;
inline constexpr int32_t kGrabModeLabel = 112;
inline constexpr int32_t kGrabModeButton = 113;
inline constexpr int32_t kGrabLengthField = 114;
inline constexpr int32_t kGrabLengthArrows = 115;
inline constexpr int32_t kGrabLengthLabel = 116;
inline constexpr int32_t kGrabFixLabel = 120;
inline constexpr int32_t kGrabFixButton = 121;
inline constexpr int32_t kLoopCheck = 123;
inline constexpr int32_t kLoopLabel = 124;
inline constexpr int32_t kLoopRateLabel = 125;
inline constexpr int32_t kLoopRateButton = 126;
inline constexpr int32_t kLoopBeforeField = 127;
inline constexpr int32_t kLoopBeforeArrows = 128;
inline constexpr int32_t kLoopBeforeLabel = 129;
inline constexpr int32_t kLoopAfterField = 130;
inline constexpr int32_t kLoopAfterArrows = 131;
inline constexpr int32_t kLoopAfterLabel = 132;
inline constexpr int32_t kGrabButton = 134;
inline constexpr int32_t kPreviewArea = 199;

// Grab modes.
inline constexpr int32_t kGrabAppend = 0;
inline constexpr int32_t kGrabNewLayer = 1;
inline constexpr int32_t kGrabReplace = 2;

// The grab settings. The length is at least 1; the mode 0 to 2; the interlace fix choice 0 to 3; the rotation a
// multiple of 90 degrees inside -270 to 270.
int32_t GetGrabMode();
void SetGrabMode(int32_t mode);
int32_t GetGrabLength();
void SetGrabLength(int32_t length);
int32_t GetGrabFix();
void SetGrabFix(int32_t choice);
// The field fix mode of the grab for the interlace fix choice: 0 keeps both fields (3), 1 and 2 keep one field (1,
// 2), 3 blends them (0).
int32_t GetFieldFixMode();
int32_t GetGrabRotation();
// A typed rotation: value / 90 x 90 (toward zero), then its remainder modulo 360 with its sign kept.
void SetGrabRotation(int32_t degrees);

// The preview's playback loop, a stop-motion aid: while it is on, the preview shows the clip's frames from `before`
// frames ahead of the current one up to the current one, then the live picture for `after` ticks, and over again.
// The tick rate follows the rate kind: 0 the playback rate, 1 half of it, 2 a quarter; 3 the clip's frame rate, 4
// half of it, 5 a quarter. The counts are kept in 1 to 999. The loop group works with or without a device.
bool IsLoopOn();
void SetLoopOn(bool on);
int32_t GetLoopRateKind();
void SetLoopRateKind(int32_t kind);
int32_t GetLoopBefore();
void SetLoopBefore(int32_t count);
int32_t GetLoopAfter();
void SetLoopAfter(int32_t count);
// Ticks a second for a rate kind, from the playback rate and the clip's frame rate (25 for an unknown kind or a rate
// that is not positive).
double LoopTickRate(int32_t kind, double playbackRate, double clipRate);
// The loop's counter: each tick answers the value shown at that tick and moves on. It runs from -before up to after
// and then starts over; a value of 0 or below shows the clip's frame at that offset from the current frame, a value
// above 0 the live picture.
class cPreviewLoopCounter {
public:
    void Restart(int32_t before) { mCounter = -before; }
    int32_t Tick(int32_t before, int32_t after) {
        const int32_t shown = mCounter;
        mCounter = mCounter >= after ? -before : mCounter + 1;
        return shown;
    }

private:
    int32_t mCounter = 0;
};
// The current clip's video level in percent (kept to 0 to 100; the clip is redrawn when it changes), shown by the
// open panel.
void SetVideoLevel(int32_t percent);
int32_t GetVideoLevel();

// The actions. Each does nothing without a current device, and updates the open panel's fields.
// "VideoGrab": the grab with the panel's settings.
void GrabWithPanelSettings();
// "VideoGrabMode": 0 -> 1 -> 2 -> 0.
void StepGrabMode();
// "VideoGrabLenght": asks for the length (1 to 999); a cancel keeps it.
void AskGrabLength();
// "VideoGrabIncreaseLenght" and "VideoGrabDecreaseLenght": + 1, or - 1 but not below 1.
void IncreaseGrabLength();
void DecreaseGrabLength();

// The body of the grab with the panel's settings (the program installs it: the grab places frames in the clip).
// Null restores the default, which does nothing.
using tGrabHook = void (*)();
void SetGrabHook(tGrabHook hook);

// Settings of section "VideoIn": read at start-up (the stored source is applied without restarting it, then the
// feeds restart; "Display" "ON" opens the panel) and written at shut-down.
void ReadVideoInSettings();
void WriteVideoInSettings();

// The window: opening makes it (or raises it when it is open), closing hides it, Delete removes it (the end of the
// run). The state follows the window's own open and close events.
void OpenVideoInPanel();
void CloseVideoInPanel();
bool IsVideoInPanelOpen();
void DeleteVideoInPanel();
cAIRequester* GetVideoInPanelWindow();
// Whether the open panel's live preview holds a capture of the selected source.
bool IsPreviewCapturing();

// The text as a button of the width (interface units) shows it: while it is wider than width - 5 its middle is
// replaced by "...", keeping (length - 5) / 2 characters at each end.
cWString ShortenTextToWidth(const cWString& text, int32_t width);

// The entries of the three lists as the buttons offer them: the devices are text 30621 (no device) followed by every
// registered driver's name; the inputs are the selected driver's device names; the modes the texts of the selected
// input's formats. Each answers the entry of the present selection (-1 when there is none) through current.
cWStringList ListVideoDevices(int32_t* current);
cWStringList ListVideoInputs(int32_t* current);
cWStringList ListVideoModes(int32_t* current);

// A choice in one of the lists, by its entry: a device entry selects that driver (entry 0: none) with input 0 and
// mode 0, an input entry selects it with mode 0, a mode entry selects it. A choice that names nothing the driver
// offers is refused with warning 30625 and changes nothing. True when the choice was taken.
bool ChooseVideoDevice(int32_t entry);
bool ChooseVideoInput(int32_t entry);
bool ChooseVideoMode(int32_t entry);
// The settings button: the device's own settings, then the clips' feeds start again.
void ShowSettings();

// How a list is offered to the user: the chosen entry, -1 for none. The default pops the list up at the pointer;
// tests answer themselves. Null restores the default.
using tChooseEntry = int32_t (*)(const cWStringList& entries, int32_t current);
void SetEntryChooser(tChooseEntry choose);
// Told when the window opens (true) or closes (false); the program keeps the panel toggles' state with it.
using tOpenStateHook = void (*)(bool open);
void SetOpenStateHook(tOpenStateHook hook);

} // namespace nVideoInPanel
