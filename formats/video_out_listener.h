#pragma once
// The records between the program's video-out feed and the video outputs that plug-ins register with host message
// 1128. The plug-ins are built apart from the program, so each record is fixed to the byte (64-bit, little-endian);
// the static checks keep every field at its offset. Plain data: no constructors, no virtuals. The listener belongs to
// its plug-in; a null operation is skipped (Open and Close are required).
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
