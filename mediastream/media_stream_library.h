#pragma once
#include <cstdint>

#include "mediastream/vbx_interface.h"

class cFilePath;
class cRGBABlock;

// The program's side of the media stream library corvana_vbx64: found in the installation's "data" folder on first
// use (first as "corvana_vbx.so", then as "corvana_vbx64.so"), its 21 exports resolved by name. A library that
// lacks any of them is unloaded; when neither name binds, the program works without movies from then on (one line
// on the diagnostic output says why) and every wrapper answers 0, null or false without touching the library.

// Binds the library once per run; true when it is bound.
bool LoadMediaStreamLibrary();
bool IsMediaStreamLibraryAvailable();

// 0 unless the path's extension is one of the movie and sound extensions the library is asked about; else the
// library's probe (field order 0, pixel aspect 1.0). Every output may be null.
int32_t ProbeMediaStreamMovie(const cFilePath& path, int32_t* width, int32_t* height, int32_t* frameCount,
                              int32_t* fieldOrder, double* framesPerSecond, double* pixelAspect);
// True when the extension is one of those (compared without regard to case).
bool IsMediaStreamMovieExtension(const cFilePath& path);

tVBXReader* OpenMediaStreamMovie(const char* path);
// Reads a frame into an image of the movie's size; on success its pixels are converted by the current alpha load
// mode. 0 when the frame could not be read.
int32_t GetMediaStreamFrame(tVBXReader* reader, int32_t frame, cRGBABlock* image);
void CloseMediaStreamMovie(tVBXReader* reader);
// Converts a decoded movie frame (blue, green, red and the file's alpha) in place by the current alpha load mode.
void ConvertLoadedMovieFrame(cRGBABlock& image);

bool ProbeMediaStreamAudio(const char* path, int32_t* channels, int32_t* bytesPerSample, int32_t* sampleRate,
                           int64_t* sampleCount);
tVBXReader* OpenMediaStreamAudio(const char* path);
bool ReadMediaStreamAudio(tVBXReader* reader, VBXAudioCallback callback, void* user);
void CloseMediaStreamAudio(tVBXReader* reader);

// Selects the stored codec choices first, so every movie is written with them.
tVBXWriter* CreateMediaStreamMovie(const char* path, int32_t width, int32_t height, int32_t reserved,
                                   double framesPerSecond, double reservedReal, int32_t channels, int32_t bitsPerSample,
                                   int32_t sampleRate, int32_t rgb32);
bool PutMediaStreamVideoFrame(tVBXWriter* writer, const cRGBABlock* image);
bool PutMediaStreamAudio(tVBXWriter* writer, const void* samples, int64_t frames);
void FinishMediaStreamMovie(tVBXWriter* writer);

const char16_t* GetMediaStreamVideoCodecName(int32_t index);
const char16_t* GetMediaStreamAudioCodecName(int32_t index);
int32_t GetMediaStreamVideoCodec();
int32_t GetMediaStreamAudioCodec();
void SelectMediaStreamVideoCodec(int32_t index);
void SelectMediaStreamAudioCodec(int32_t index);
void ConfigureMediaStreamVideoCodec();
void ConfigureMediaStreamAudioCodec();

// The codec choices in section "IO" of the current configuration set, keys "VBXVideoMode" and "VBXAudioMode".
void LoadMediaStreamCodecSettings();
void SaveMediaStreamCodecSettings();

namespace nMediaStreamTesting {
// Forgets the binding (unloading the library) and binds from the given folder instead of the installation's.
void RebindFrom(const cFilePath& dataFolder);
// Back to the installation's data folder, not yet tried.
void Reset();
} // namespace nMediaStreamTesting
