#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "mediastream/vbx_interface.h"

struct AVFormatContext;
struct AVCodecContext;
struct AVStream;
struct AVFrame;
struct AVPacket;
struct AVAudioFifo;
struct SwsContext;
struct SwrContext;

// Converts n B, G, R, A pixels to n / 2 groups U, Y0, V, Y1 (BT.601 studio range, 12-bit fixed point; the chroma of
// each pair from its first pixel; an odd last pixel is dropped).
void BGRAToUYVY(uint8_t* output, const uint8_t* input, int32_t n);

// Writes one AVI file from frames and PCM sound pushed in by the caller, with the codec list's selected video and
// audio entries. The file is written under a temporary name in the target's folder and takes the target's name
// only when it is complete, so a failed write never leaves a damaged movie or removes an earlier one.
class cVideoExport {
public:
    cVideoExport() = default;
    ~cVideoExport();
    cVideoExport(const cVideoExport&) = delete;
    cVideoExport& operator=(const cVideoExport&) = delete;

    // Builds the writer; with sound whose stream cannot be made, builds again without sound. False when no writer
    // could be built.
    bool Create(const char* path, int32_t width, int32_t height, double framesPerSecond, int32_t channels,
                int32_t bitsPerSample, int32_t sampleRate, bool rgb32);
    bool PutVideoSample(const tVBXImage* source);
    bool PutAudioSample(const void* data, int64_t frames);
    // Ends the streams and completes the file; true when the movie is in place.
    bool Teardown();

    bool HasSound() const { return mHasSound; }

private:
    bool Build(bool withSound);
    bool BuildVideo(int32_t entry);
    bool BuildSound();
    bool WritePacket(AVCodecContext* codec, AVStream* stream, AVFrame* frame);
    bool EncodeAudio(bool flush);
    void Discard();

    std::string mPath;
    std::string mTemporary;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    double mFramesPerSecond = 0;
    bool mRgb32 = true;
    bool mHasSound = false;
    int32_t mChannels = 0;
    int32_t mBitsPerSample = 0;
    int32_t mSampleRate = 0;
    bool mFailed = false;
    bool mFinished = false;

    AVFormatContext* mFormat = nullptr;
    AVStream* mVideoStream = nullptr;
    AVStream* mAudioStream = nullptr;
    AVCodecContext* mVideoCodec = nullptr; // null for the uncompressed entries
    AVCodecContext* mAudioCodec = nullptr;
    AVFrame* mVideoFrame = nullptr;
    AVFrame* mAudioFrame = nullptr;
    AVPacket* mPacket = nullptr;
    AVAudioFifo* mFifo = nullptr;
    SwsContext* mScaler = nullptr;
    SwrContext* mResampler = nullptr;
    // Uncompressed entries: the pixel layout (0 UYVY, 1 YUY2, 2 BGR24, 3 BGR32), the row length and one frame.
    int32_t mRawKind = -1;
    int32_t mRawRowBytes = 0;
    std::vector<uint8_t> mRawFrame;
    std::vector<uint8_t> mConverted;
    int64_t mVideoTime = 0;
    int64_t mSoundTime = 0;
};
