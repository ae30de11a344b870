#pragma once
// The video input panel ("VideoIn"): it picks the capture device, its input and its mode among the drivers that the
// video-device plug-ins registered, and opens the device's own settings. A choice goes through SelectVideoSource, so
// the clips' live video follows it. User-interface thread only.
#include <cstdint>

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

// The window: opening makes it (or raises it when it is open), closing hides it, Delete removes it (the end of the
// run). The state follows the window's own open and close events.
void OpenVideoInPanel();
void CloseVideoInPanel();
bool IsVideoInPanelOpen();
void DeleteVideoInPanel();
cAIRequester* GetVideoInPanelWindow();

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
