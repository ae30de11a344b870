#pragma once
#include <cstdint>

class cVideoLoader;

// The library's loader object, made by CreateLoaderFormat: one file opened for its pictures and its sound at once.
// Its operations, in the order of its virtual table.
class cLoaderFormat {
public:
    // The description records start with 8 bytes of the caller's own, which are not touched.
    struct cVideoDescription {
        uint8_t header[8];
        int32_t width;
        int32_t height;
        int32_t reserved;
        int32_t frameCount;
        double framesPerSecond;
        double pixelAspect;
    };
    struct cAudioDescription {
        uint8_t header[8];
        int32_t channels;
        int32_t channelLayout; // 1 mono, 2 stereo, else 0
        int32_t bitsPerSample;
        int32_t bytesPerFrame;
        int64_t reserved;
        int32_t sampleCount; // low 32 bits of the reader's count
        int32_t sampleRate;
    };
    struct cFrameTarget {
        int32_t width;
        int32_t height;
        uint32_t* pixels;
    };
    // Receives the sound block by block; its answer is not looked at.
    class cSoundSink {
    public:
        virtual bool Receive(const void* data, int32_t frames, int32_t bytesPerFrame) = 0;

    protected:
        ~cSoundSink() = default;
    };

    virtual ~cLoaderFormat() = default;
    virtual bool Open(const char* path) = 0;
    virtual void Close() = 0;
    virtual bool AudioInfo(cAudioDescription* description) = 0;
    virtual bool VideoInfo(cVideoDescription* description) = 0;
    virtual bool GetFrame(int32_t frame, cFrameTarget* target) = 0;
    virtual bool AudioToCallback(cSoundSink* sink) = 0;
};

class cLoaderFormatVBX final : public cLoaderFormat {
public:
    ~cLoaderFormatVBX() override;
    bool Open(const char* path) override;
    void Close() override;
    bool AudioInfo(cAudioDescription* description) override;
    bool VideoInfo(cVideoDescription* description) override;
    bool GetFrame(int32_t frame, cFrameTarget* target) override;
    bool AudioToCallback(cSoundSink* sink) override;

private:
    cVideoLoader* mVideo = nullptr;
    cVideoLoader* mAudio = nullptr;
};

extern "C" cLoaderFormat* CreateLoaderFormat();
