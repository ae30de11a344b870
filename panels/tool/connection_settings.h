#pragma once
// The connection settings: the program-wide values that shape the pen channels derived from the pointer's movement
// (the fade along a stroke, the orientation and direction of the movement and the speed through its response curve),
// kept in section "ConnectionSettings", and the small panel that edits them. The pen event code reads the record
// while it derives the channels. User-interface thread only.
#include <cstdint>

class cAIRequester;

struct cConnectionSettings {
    // Stroke length in canvas pixels over which the fade falls from 1 to 0 (at least 1 when set by the panel).
    double Fade = 500;
    // Reference angle of the orientation channel and offset of the direction channel, degrees in -359..359.
    int32_t Orientation = 45;
    int32_t Direction = 0;
    // Pointer speed, in hundreds of pixels per second, at which the speed channel reaches the top of its curve.
    int32_t Speed = 60;
    // The speed curve's handle, 0..255 each (SpeedY 0 at the bottom).
    int32_t SpeedX = 0;
    int32_t SpeedY = 0;
    // Entry i is the output 0..255 of the speed channel for the input i / 255; rebuilt from the handle.
    uint8_t SpeedCurve[256] = {};
};
cConnectionSettings& GetConnectionSettings();

// Fills `table` (size entries, values 0..maximum) from the cubic Hermite curve from (x0, y0) to (x3, y3) with the
// start tangent (t1x, t1y) and the end tangent (t2x, t2y), sampled at t = 0, 0.01, ... and the gaps between samples
// filled by halving.
void BuildSpeedCurve(int32_t x0, int32_t y0, int32_t x3, int32_t y3, int32_t t1x, int32_t t1y, int32_t t2x, int32_t t2y,
                     uint8_t* table, int32_t size, int32_t maximum);
// The record's curve rebuilt from SpeedX and SpeedY.
void RebuildSpeedCurve();
// Renders the table into the image of the gadget: white, with the part above the curve black.
void DrawSpeedCurve(cAIRequester* window, int32_t gadget, const uint8_t* table);

// Start-up: reads the six keys, builds the speed curve and creates the window, closed.
void LoadConnectionSettings();
// Shut-down: deletes the window (its layout is saved on the way) and writes the six keys.
void SaveConnectionSettings();

// The window: Open raises an open window, opens a closed one (or its bin) and creates it when there is none; Close
// closes it when it exists; Create makes it (closed) when it does not exist; Delete removes it.
void OpenConnectionSettingsPanel();
void CloseConnectionSettingsPanel();
void CreateConnectionSettingsPanel();
void DeleteConnectionSettingsPanel();
cAIRequester* GetConnectionSettingsWindow();
int64_t ConnectionSettingsPanelEvent(cAIRequester* window, uint32_t code, void* data);

// The window's openings and closings (events 128 and 129) go to the listener, which keeps the main window's toggle
// in step; null for none.
void SetConnectionSettingsPanelListener(void (*listener)(uint32_t event));

// Gadget ids of the window.
inline constexpr int32_t kConnectionSpeedCurve = 30;
inline constexpr int32_t kConnectionSpeedHeading = 305;
inline constexpr int32_t kConnectionSpeedReset = 31;
inline constexpr int32_t kConnectionSpeedHandle = 33;
inline constexpr int32_t kConnectionSpeedLabel = 335;
inline constexpr int32_t kConnectionSpeedField = 32;
inline constexpr int32_t kConnectionFadeSeparator = 1000;
inline constexpr int32_t kConnectionFadeHandle = 11;
inline constexpr int32_t kConnectionFadeLabel = 115;
inline constexpr int32_t kConnectionFadeField = 10;
inline constexpr int32_t kConnectionOrientationSeparator = 2000;
inline constexpr int32_t kConnectionOrientationHandle = 21;
inline constexpr int32_t kConnectionOrientationLabel = 215;
inline constexpr int32_t kConnectionOrientationField = 20;
inline constexpr int32_t kConnectionDirectionSeparator = 3000;
inline constexpr int32_t kConnectionDirectionHandle = 41;
inline constexpr int32_t kConnectionDirectionLabel = 415;
inline constexpr int32_t kConnectionDirectionField = 40;
