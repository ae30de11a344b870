#pragma once
// The video-out feed: video outputs are driven by plug-ins, each of which registers a listener record (host message
// 1128). While the feed is on, every changed region of the current clip's display picture goes to every listener
// that is open, enabled and not suspended, either centred in the output's frame or scaled to fit it; whole frames of
// the movie player go the same way; and the keyer state, which lets an output key the picture over its live input, is
// sent as a short text. The video-out panel switches the feed, the scaling, the keyer and the listeners by name; a
// plug-in may take a listener for its own use and give it back. User-interface thread only.
// The listener records (formats/video_out_listener.h) belong to their plug-ins.
#include <cstdint>

#include "formats/video_out_listener.h"

// Host messages 1128 to 1131.
// 1128: appends a listener (enabled, not open, not suspended): 1, or 0 for a null listener or name.
int64_t RegisterVideoListener(cVideoListener* listener);
// 1129: the name of listener index, or null outside the list.
const char* GetVideoListenerName(int32_t index);
// 1130: the listener of the name, suspended (closed first when open) and disabled, for the caller's own use; null
// when no listener has the name or it is suspended already.
cVideoListener* AcquireVideoListener(const char* name);
// 1131: gives a listener back: no longer suspended (opened again when it was open), enabled, and sent the whole clip
// when open. 0 for a listener not in the list.
int64_t ReleaseVideoListener(cVideoListener* listener);

int32_t CountVideoListeners();
// By name, without regard to case; null when none has it.
cVideoListener* FindVideoListener(const char* name);
bool IsVideoListenerOpen(const char* name);
// Opens or closes the named listener (null or empty: every listener) whose state changes.
void SetVideoListenerOpen(const char* name, bool open);
// The enabled state of a listener by name (a suspended listener is not fed whatever it says).
bool IsVideoListenerEnabled(const char* name);
void SetVideoListenerEnabled(const char* name, bool enabled);

// The feed's switches.
void SetVideoFeed(bool on);
bool IsVideoFeedOn();
void SetVideoScaled(bool scaled);
bool IsVideoScaled();
void SetVideoKeyer(bool on);
bool IsVideoKeyerOn();
void SetVideoFeedAndKeyer(bool on, bool keyer);
void ResendVideoKeyer();
// The key state with the keyer off, the flag left on (while the video input stops).
void SendVideoKeyOff();

// A region of the current clip (clip pixels); flag 0x10000 copies it through the feed's scratch image.
inline constexpr uint32_t kVideoRegionCopied = 0x10000;
void SendVideoRegion(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags);
void SendVideoPoint(int32_t x, int32_t y, uint32_t flags);
void MarkVideoFramePending();
void SendPendingVideoFrame();
void SendVideoFrame(const cVideoOutFrame& frame);
// Clear, Flush and Poll of the fed listeners (only while the feed is on); Poll answers whether any listener had one.
void ClearVideoListeners();
void FlushVideoListeners();
bool PollVideoListeners();
// Closes every open listener that is not suspended and empties the list (the end of the run; tests).
void ShutDownVideoFeed();
