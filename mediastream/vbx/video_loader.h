#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "mediastream/vbx_interface.h"

struct AVFormatContext;
struct AVCodecContext;
struct AVPacket;
struct AVFrame;
struct SwsContext;
struct SwrContext;

// Limits on what a movie may declare before anything is allocated for it: a picture must fit the program's image
// (4 bytes a pixel, two spare rows, below 2 GiB), a rate must be a real frame or sample rate.
constexpr int32_t kVBXMaxSide = 32768;
constexpr double kVBXMaxFramesPerSecond = 1000.0;
constexpr double kVBXDefaultFramesPerSecond = 30.0;
constexpr int32_t kVBXMaxSampleRate = 768000;

// How a reader opens a file: with a container name, only files of that container (an FFmpeg demuxer name such as
// "avi") are read; firstVideoStream takes the first video stream that has a decoder instead of FFmpeg's best one.
struct cVideoLoaderOptions {
    const char* container = nullptr;
    bool firstVideoStream = false;
};

// One open movie or sound file, read through libavformat and libavcodec with the file protocol only. Picture mode
// delivers any frame by number as B, G, R, A pixels; sound mode delivers the sound as 8- or 16-bit PCM with one or
// two channels.
class cVideoLoader {
public:
    enum eMode { kPictures = 0, kSound = 1 };

    cVideoLoader(const char* path, int32_t mode, const cVideoLoaderOptions& options = cVideoLoaderOptions());
    ~cVideoLoader();
    cVideoLoader(const cVideoLoader&) = delete;
    cVideoLoader& operator=(const cVideoLoader&) = delete;

    // A reader whose mode was built, or null.
    static cVideoLoader* CreateReader(const char* path, int32_t mode,
                                      const cVideoLoaderOptions& options = cVideoLoaderOptions());

    bool PicturesBuilt() const { return mPicturesBuilt; }
    bool SoundBuilt() const { return mSoundBuilt; }

    int32_t Width() const { return mWidth; }
    int32_t Height() const { return mHeight; }
    int32_t FrameCount() const { return mFrameCount; }
    double FramesPerSecond() const { return mFramesPerSecond; }
    double PixelAspect() const { return mPixelAspect; }

    int32_t Channels() const { return mChannels; }
    int32_t BytesPerSample() const { return mBytesPerSample; }
    int64_t SampleCount() const { return mSampleCount; }
    int64_t SampleRate() const { return mSampleRate; }

    // Decodes frame (0 = first) into the target's top-left min(width) x min(height) pixels; target pixels outside
    // that rectangle are not touched. False for a frame outside the movie, a failed seek or no decoded picture.
    bool GetFrame(int32_t frame, tVBXImage* target);
    // Streams the whole sound from its start to the callback block by block until it returns false. Always true.
    bool StreamAudio(VBXAudioCallback callback, void* user);
    // Fills count frames of the buffer with the sound from the first frame on; frames past the sound stay zero.
    bool ReadAudio(void* buffer, int64_t first, int64_t count);

private:
    bool OpenFile(int type);
    bool BuildPictures();
    bool BuildSound();
    // Seeks so that the next decoded picture is at or before frame; false when the container refuses.
    bool SeekBefore(int32_t frame);
    // The next decoded picture of the stream into mFrame; false at the end or on a decoding error.
    bool DecodeNext();
    // Decodes the stream's first picture and takes its timestamp as frame 0's; false when nothing decodes.
    bool FindOrigin();
    int64_t FrameNumberOf(int64_t timestamp) const;
    void CopyFrame(tVBXImage* target);
    // Converts the whole of mFrame into a target at least as large; false when the threaded conversion cannot run.
    bool ConvertWhole(tVBXImage* target);
    // Converts mFrame's sound to the delivered format into mPcm; the number of sample frames.
    int32_t ConvertSound();
    int64_t SoundPositionOf(int64_t timestamp) const;

    std::mutex mLock;
    std::string mPath;
    cVideoLoaderOptions mOptions;
    bool mPicturesBuilt = false;
    bool mSoundBuilt = false;

    int32_t mWidth = 0;
    int32_t mHeight = 0;
    int32_t mFrameCount = 0;
    double mFramesPerSecond = 0.0;
    double mPixelAspect = 1.0;
    // The frame number of the picture last decoded, -1 before the first (or after a seek).
    int64_t mDecodedFrame = -1;
    // The timestamp of frame 0, the first picture decoded from the stream's start; found by the first GetFrame.
    int64_t mOrigin = 0;
    bool mOriginKnown = false;
    bool mAtEnd = false;

    int32_t mChannels = 0;
    int32_t mBytesPerSample = 0;
    int64_t mSampleCount = 0;
    int64_t mSampleRate = 0;
    bool mStopRequested = false;

    AVFormatContext* mFormat = nullptr;
    AVCodecContext* mCodec = nullptr;
    AVPacket* mPacket = nullptr;
    AVFrame* mFrame = nullptr;
    SwsContext* mScaler = nullptr;
    SwsContext* mThreadedScaler = nullptr;
    int mThreadedWidth = 0;
    int mThreadedHeight = 0;
    int mThreadedFormat = -1;
    AVFrame* mOutput = nullptr;
    SwrContext* mResampler = nullptr;
    int mStream = -1;
    std::vector<uint8_t> mScratch;
    std::vector<uint8_t> mPcm;
};
