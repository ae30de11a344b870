#pragma once
// The boundary between the program and the media stream library corvana_vbx64.so: plain functions with C linkage
// and plain records only, so that neither side depends on the other's class layouts. The program loads the library
// at run time and resolves these names (mediastream/media_stream_library.h); the library defines them
// (mediastream/vbx/).
#include <stdbool.h>
#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

// The pixel layout of every image that crosses the boundary: 32-bit pixels, bytes blue, green, red, alpha in memory.
#define VBX_IMAGE_FORMAT_TAG 0x03000102u

// An image: pixel (x, y) is the 32-bit value at pixels[y * width + x], rows without gaps, the top row first.
typedef struct tVBXImage {
    int32_t width;
    int32_t height;
    uint32_t formatTag;
    uint32_t* pixels;
} tVBXImage;

// Receives one block of interleaved PCM: `frames` whole sample frames of `bytesPerFrame` bytes each. Returns true to
// go on, false to stop.
typedef bool (*VBXAudioCallback)(void* user, const void* data, int32_t frames, int32_t bytesPerFrame);

// Handles are opaque: a reader (pictures or sound) and a writer.
typedef struct tVBXReader tVBXReader;
typedef struct tVBXWriter tVBXWriter;

typedef int32_t (*tVBXIsSequence)(const char* path, int32_t* width, int32_t* height, int32_t* frameCount,
                                  int32_t* reserved, double* framesPerSecond, double* pixelAspect);
typedef int32_t (*tVBXGetFrame)(tVBXReader* reader, int32_t frame, tVBXImage* target);
typedef void (*tVBXClose)(tVBXReader* reader);
typedef tVBXReader* (*tVBXOpen)(const char* path);
typedef bool (*tVBXIsAudioSequence)(const char* path, int32_t* channels, int32_t* bytesPerSample, int32_t* sampleRate,
                                    int64_t* sampleCount);
typedef tVBXReader* (*tVBXOpenAudio)(const char* path);
typedef void (*tVBXCloseAudio)(tVBXReader* reader);
typedef bool (*tVBXGetAudio)(tVBXReader* reader, void* buffer, int64_t firstFrame, int64_t frameCount);
typedef tVBXWriter* (*tVBXCreateFile)(const char* path, int32_t width, int32_t height, int32_t reserved,
                                      double framesPerSecond, double reservedReal, int32_t channels,
                                      int32_t bitsPerSample, int32_t sampleRate, bool rgb32);
typedef void (*tVBXFinish)(tVBXWriter* writer);
typedef const char16_t* (*tVBXEnumVideoCodec)(int32_t index);
typedef int32_t (*tVBXGetVideoCodec)(void);
typedef void (*tVBXSelectVideoCodec)(int32_t index);
typedef bool (*tVBXConfigureVideoCodec)(void* parentWindow);
typedef bool (*tVBXPutVideoSample)(tVBXWriter* writer, const tVBXImage* source);
typedef const char16_t* (*tVBXEnumAudioCodec)(int32_t index);
typedef int32_t (*tVBXGetAudioCodec)(void);
typedef void (*tVBXSelectAudioCodec)(int32_t index);
typedef void (*tVBXConfigureAudioCodec)(void* parentWindow);
typedef bool (*tVBXPutAudioSample)(tVBXWriter* writer, const void* data, int64_t frameCount);
typedef bool (*tVBXGetAudioSample)(tVBXReader* reader, VBXAudioCallback callback, void* user);

#ifdef __cplusplus
}
#endif
