#pragma once
#include <cstdint>

class cAIRequester;
struct cMovieSource;

// The internal movie player: a small modal window that plays a frame source with Play, Pause, Stop and Loop
// buttons, a frame slider, and two switches (frame numbers drawn into the picture; every frame shown in turn even
// when fetching cannot keep up with the clock). Interface thread only.

// The player's settings, process-wide, kept in the configuration section "InternalPlayer".
struct cPlayerSettings {
    int32_t reqX = 200; // window position, interface units
    int32_t reqY = 200;
    int32_t showNumbers = 0; // "SHOWNUM"
    int32_t loop = 0;        // "LOOP"
    int32_t allFrames = 0;   // "ALLFRAME"
};
cPlayerSettings& GetPlayerSettings();
void LoadPlayerSettings();
void SavePlayerSettings();

// Plays the record in a modal window and returns when the window has closed: 1, or 0 when the frame image or the
// window cannot be made or fetching a frame failed while playing. The record stays the caller's.
int32_t OpenPlayer(cMovieSource* record);
// The same, the name the rest of the program calls.
int32_t PlayInInternalPlayer(cMovieSource* record);

// --- hooks ---

// The wall clock in seconds that playback is timed by (default: the system's wall clock).
using tPlayerClock = double (*)();
void SetPlayerClock(tPlayerClock clock);

// The video output feed: each frame the player shows is handed to it, and when the player closes the feed gets the
// current clip's image again. The video output installs them; a null member does nothing.
struct cPlayerVideoOutHooks {
    void (*sendFrame)(int32_t width, int32_t height, int32_t fieldMode, int32_t bytesPerPixel, int32_t rowStride,
                      const void* pixels) = nullptr;
    void (*restoreClipImage)() = nullptr;
};
void SetPlayerVideoOutHooks(const cPlayerVideoOutHooks& hooks);

// --- the window's parts, for the tests ---

// Gadget identifiers of the player window.
constexpr int32_t kPlayerPicture = 1;
constexpr int32_t kPlayerSlider = 2;
constexpr int32_t kPlayerPlay = 3;
constexpr int32_t kPlayerPause = 4;
constexpr int32_t kPlayerStop = 5;
constexpr int32_t kPlayerLoop = 7;
constexpr int32_t kPlayerShowNumbers = 8;
constexpr int32_t kPlayerAllFrames = 9;

// The states of a player.
constexpr int32_t kPlayerPlaying = 0;
constexpr int32_t kPlayerStopped = 1;
constexpr int32_t kPlayerPaused = 2;

// Opens the player window for the record (steps of OpenPlayer before its modal run); `result` receives 0 when a
// fetch fails. Null when the frame image or the window cannot be made.
cAIRequester* CreatePlayerWindow(cMovieSource* record, int32_t* result);
// The window's event handler.
int64_t PlayerEvent(cAIRequester* window, uint32_t code, void* data);
// The state of an open player window: -1 when the window holds no player.
int32_t GetPlayerState(cAIRequester* window);
int32_t GetPlayerCurrentFrame(cAIRequester* window);
