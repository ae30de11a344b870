#pragma once
// The video-out feed: video outputs are driven by plug-ins, each of which registers a listener record (host message
// 1128). While the feed is on, every changed region of the current clip's display picture goes to every listener
// that is open, enabled and not suspended, either centred in the output's frame or scaled to fit it; whole frames of
// the movie player go the same way; and the keyer state, which lets an output key the picture over its live input, is
// sent as a short text. The video-out panel switches the feed, the scaling, the keyer and the listeners by name; a
// plug-in may take a listener for its own use and give it back. User-interface thread only.
//
// The listener records belong to their plug-ins, which are built apart from the program: the record is fixed to the
// byte (64-bit), the static checks below keep each field at its offset. A null operation is skipped (Open and Close
// are required).
#include <cstddef>
#include <cstdint>

struct cVideoListener;

// The picture handed to SendRegion and SendScaledRegion.
struct cVideoOutImage {
    int32_t width;
    int32_t height;
    int32_t bytesPerPixel; // 4: B, G, R, A
    int32_t fieldMode;     // 0
    int32_t bytesPerRow;   // width x 4
    int32_t spare20;
    const uint8_t* pixels;
    double pixelAspect; // the clip's
    int64_t spare40;
};
static_assert(sizeof(cVideoOutImage) == 48 && offsetof(cVideoOutImage, pixels) == 24 &&
              offsetof(cVideoOutImage, pixelAspect) == 32);

// A frame of the movie player; its full height is twice the height when the field mode is 1 or 2.
struct cVideoOutFrame {
    int32_t width;
    int32_t height;
    int32_t fieldMode;
    int32_t spare12;
    const uint8_t* pixels; // rows of width x 4 bytes
};

struct cVideoListener {
    void* reserved0;
    const char* name; // 8: required
    int32_t width;    // 16: of the output, in pixels
    int32_t height;   // 20
    int64_t reserved24;
    int32_t openValue1; // 32: passed to Open
    int32_t openValue2; // 36
    double pixelAspect; // 40: of the output
    void* reserved48;
    int64_t (*Open)(cVideoListener* listener, int32_t value1, int32_t value2);  // 56
    int64_t (*Close)(cVideoListener* listener);                                 // 64
    int64_t (*SendRegion)(cVideoListener* listener, const cVideoOutImage* image, int32_t sourceX, int32_t sourceY,
                          int32_t destX, int32_t destY, int32_t width, int32_t height); // 72
    void* reserved80;
    int64_t (*Clear)(cVideoListener* listener, int64_t zero, cVideoListener* self); // 88
    void* reserved96;
    int64_t (*SendKeyState)(cVideoListener* listener, const char* text, const char* keyText); // 104
    int64_t (*SendCentredFrame)(cVideoListener* listener, const cVideoOutFrame* frame, int32_t zero1, int32_t zero2,
                                int32_t destX, int32_t destY, int32_t width, int32_t height); // 112
    int64_t (*SendScaledRegion)(cVideoListener* listener, const cVideoOutImage* image, double sourceX, double sourceY,
                                int32_t destX, int32_t destY, int32_t width, int32_t height, double ratioX,
                                double ratioY); // 120
    int64_t (*Poll)(cVideoListener* listener);  // 128
    void* reserved136;
    int64_t (*Flush)(cVideoListener* listener); // 144
};
static_assert(offsetof(cVideoListener, name) == 8 && offsetof(cVideoListener, width) == 16 &&
              offsetof(cVideoListener, height) == 20 && offsetof(cVideoListener, openValue1) == 32 &&
              offsetof(cVideoListener, openValue2) == 36 && offsetof(cVideoListener, pixelAspect) == 40 &&
              offsetof(cVideoListener, Open) == 56 && offsetof(cVideoListener, Close) == 64 &&
              offsetof(cVideoListener, SendRegion) == 72 && offsetof(cVideoListener, Clear) == 88 &&
              offsetof(cVideoListener, SendKeyState) == 104 && offsetof(cVideoListener, SendCentredFrame) == 112 &&
              offsetof(cVideoListener, SendScaledRegion) == 120 && offsetof(cVideoListener, Poll) == 128 &&
              offsetof(cVideoListener, Flush) == 144);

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
