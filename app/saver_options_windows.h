#pragma once
#include <cstdint>

class cWStringList;

// The options windows of the savers that live above the formats folder, opened by OpenCurrentSaverOptions through its
// hook: an external module's choice among its option names and the media stream library's codec window.

// Chooses among names: the chosen position, -1 for none. `marked` is the position shown as current (-1 none).
using tSaverOptionChooser = int32_t (*)(const cWStringList& names, int32_t marked);

// The option choice of the external saver module of the id (1015 and on): the module's option names (at most 50, up
// to the first missing or empty one) offered by the chooser with the stored option marked. True when an option was
// chosen and stored; false without a module, without option names or when the choice was cancelled.
bool ChooseSaverModuleOption(int32_t id, tSaverOptionChooser choose);

// The codec window of the media stream library: the chosen video and audio codecs, each changed from a popup of the
// library's codec names, and a button for the video codec's own settings. The stored choices are loaded first and
// saved when the window closes. Does nothing but save them when the window cannot be made.
void ShowMediaStreamCodecDialog();

// The hook of OpenCurrentSaverOptions: the module choice (through a popup menu) for external ids, the codec window
// for 1005 and 1011, the Cineon settings window for 13, the board library's own settings for the video board (1008,
// nothing without a library); false for other ids.
bool OpenSaverOptionsWindow(int32_t id);
// Makes OpenSaverOptionsWindow the hook.
void InstallSaverOptionsWindows();
