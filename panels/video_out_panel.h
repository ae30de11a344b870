#pragma once
// The video output panel ("VideoOut"): it switches the video-out feed (the current clip's picture sent to the video
// outputs that plug-ins register), its keyer and its size mode (scaled to fit the output, or centred), chooses which
// output it shows and switches that output on and off; it also offers the display refresh choice (full or fast) of
// the external display. Its settings persist in the configuration section "VideoOut". User-interface thread only.
#include <cstdint>

#include "foundation/wide_string_list.h"

class cAIRequester;

namespace nVideoOutPanel {

inline constexpr int32_t kFeedBox = 200;
inline constexpr int32_t kRefreshBox = 201;
inline constexpr int32_t kKeyerBox = 202;
inline constexpr int32_t kSizeModeBox = 203;
inline constexpr int32_t kOutputButton = 210;
inline constexpr int32_t kModeButton = 212;
inline constexpr int32_t kOutputEnabledBox = 214;

void OpenVideoOutPanel();
void CloseVideoOutPanel();
bool IsVideoOutPanelOpen();
void DeleteVideoOutPanel();
cAIRequester* GetVideoOutPanelWindow();

// The panel's switches, as its check boxes flip them. Switching the feed or the current output on asks first (text
// 30639); any answer but yes switches it off again.
void FlipFeed();
void FlipKeyer();
void FlipSizeMode();
void FlipOutputEnabled();
void FlipDisplayRefresh();
// The output the panel shows (its name; empty when there is none), and the choice of another by its index.
const char* GetCurrentOutputName();
void ChooseOutput(int32_t index);

// Settings of section "VideoOut": read at start-up, handed to the feed after reading, written at shut-down.
void ReadVideoOutSettings();
void ApplyVideoOutSettings();
void WriteVideoOutSettings();

// The display refresh mode of the external display (the program installs it). Null restores the defaults (full, and
// a switch that does nothing).
struct cDisplayRefreshHooks {
    bool (*isFull)() = nullptr;
    void (*setFull)(bool full) = nullptr;
};
void SetDisplayRefreshHooks(const cDisplayRefreshHooks& hooks);
// How a list of names is offered (the chosen index, -1 for none); the default pops it up. Null restores it.
using tChooseOutput = int32_t (*)(const cWStringList& entries, int32_t current);
void SetOutputChooser(tChooseOutput choose);
// Told when the window opens or closes.
using tOpenStateHook = void (*)(bool open);
void SetOpenStateHook(tOpenStateHook hook);

} // namespace nVideoOutPanel
