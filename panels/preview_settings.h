#pragma once
// The program-wide preview and playback settings of the section "PreviewSet": how the clips' previews are rendered
// (the proxy mode and the JPEG quality of proxy frames, held by the proxies), whether playback plays every frame
// (held by the transport), shows the time code, and whether the info bar shows its timing warning. They are read
// once at start-up and written at shut-down. User-interface thread only.
#include <cstdint>

// Reads the five keys (a key that is missing keeps the current value) and rebuilds the clips' proxy renderers that
// the mode changed.
void LoadPreviewSettings();
// Writes the five keys.
void SavePreviewSettings();

int32_t GetPlayAllFrame();
int32_t GetShowTC();
bool GetTimingWarning();
