#pragma once
// The program-wide preview and playback settings of the section "PreviewSet": how the clips' previews are rendered
// (the proxy mode and the JPEG quality of proxy frames, held by the proxies), whether playback plays every frame
// (held by the transport), shows the time code, and whether the info bar shows its timing warning. They are read
// once at start-up and written at shut-down. The PreviewSet panel, a small docked window, edits them together with
// "Remote"/"PreviewQuality". User-interface thread only.
#include <cstdint>

class cAIRequester;

// Reads the five keys (a key that is missing keeps the current value), rebuilds the clips' proxy renderers that
// the mode changed, then makes the panel (closed) when there is none.
void LoadPreviewSettings();
// Deletes the panel (its layout is saved on the way), then writes the five keys.
void SavePreviewSettings();

int32_t GetPlayAllFrame();
int32_t GetShowTC();
bool GetTimingWarning();

// The panel: Create makes it closed when there is none; Show raises an open panel, opens a closed one (or its bin)
// and makes and opens it when there is none; Close closes it when it exists; Delete removes it.
void CreatePreviewSetPanel();
void ShowPreviewSetPanel();
void ClosePreviewSetPanel();
void DeletePreviewSetPanel();
cAIRequester* GetPreviewSetWindow();
int64_t PreviewSetPanelCallback(cAIRequester* window, uint32_t code, void* data);

// The panel's openings and closings (events 128 and 129) and its deletion (101) go to the listener, which keeps the
// main window's toggle in step; null for none.
void SetPreviewSetPanelListener(void (*listener)(uint32_t event));

// Gadget ids of the panel.
inline constexpr int32_t kPreviewSetRenderBackground = 410;
inline constexpr int32_t kPreviewSetRenderBackgroundLabel = 415;
inline constexpr int32_t kPreviewSetRenderPlayRange = 420;
inline constexpr int32_t kPreviewSetRenderPlayRangeLabel = 425;
inline constexpr int32_t kPreviewSetQualityLabel = 400;
inline constexpr int32_t kPreviewSetQuality = 401;
inline constexpr int32_t kPreviewSetQualityArrows = 402;
inline constexpr int32_t kPreviewSetRemoteQuality = 403;
inline constexpr int32_t kPreviewSetRemoteQualityLabel = 404;
inline constexpr int32_t kPreviewSetSeparator = 500;
inline constexpr int32_t kPreviewSetShowTC = 208;
inline constexpr int32_t kPreviewSetShowTCLabel = 2085;
inline constexpr int32_t kPreviewSetTimingWarning = 210;
inline constexpr int32_t kPreviewSetTimingWarningLabel = 2105;
inline constexpr int32_t kPreviewSetPlayAllFrame = 209;
inline constexpr int32_t kPreviewSetPlayAllFrameLabel = 2095;
