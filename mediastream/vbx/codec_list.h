#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct AVCodec;

// The video and audio codecs a movie can be written with, one list per process. Five fixed video entries come
// first (four uncompressed pixel layouts and DV); then every video encoder of this FFmpeg whose streams an AVI file
// can hold; the audio entries are one per output format (rate, channels, bits) of each audio encoder an AVI file can
// hold, 16-bit PCM first.
class cCodec {
public:
    enum eFixedVideo {
        kUncompressedUYVY = 0,
        kUncompressedYUY2 = 1,
        kUncompressedBGR24 = 2,
        kUncompressedBGR32 = 3,
        kDV = 4,
        kFixedVideoEntries = 5,
    };

    struct cVideoEntry {
        std::u16string name;
        const AVCodec* codec = nullptr; // null for the fixed entries
    };
    struct cAudioEntry {
        std::u16string name;
        const AVCodec* codec = nullptr;
        int32_t sampleRate = 0;
        int32_t channels = 0;
        int32_t bitsPerSample = 0;
        int64_t bitRate = 0; // bits per second the encoder is asked for (compressed formats)
    };

    cCodec();

    // The list, built when it is missing or stale (then both selections start at 0 again).
    static cCodec* GetCodecList();
    // Marks the list stale: the next GetCodecList builds it anew.
    static void MarkStale();

    int32_t VideoCount() const { return int32_t(mVideo.size()); }
    int32_t AudioCount() const { return int32_t(mAudio.size()); }
    const cVideoEntry* Video(int32_t index) const;
    const cAudioEntry* Audio(int32_t index) const;

    int32_t mSelectedVideo = 0;
    int32_t mSelectedAudio = 0;
    int32_t mDVEntry = kDV;

private:
    void EnumerateVideoCodecs();
    void EnumerateAudioCodecs();
    void AddAudioFormats(const AVCodec* codec);

    std::vector<cVideoEntry> mVideo;
    std::vector<cAudioEntry> mAudio;
};

// The entry name of an audio format: "<codec>/<Mono|Stereo> - <rate> KHz - <bits> Bits : <bytes per second / 1000>
// Kbps", the rate in hertz and the rate figure in bytes, as the codec list has always shown them.
std::string AudioFormatName(const char* codecName, int32_t channels, int32_t sampleRate, int32_t bitsPerSample,
                            int64_t bytesPerSecond);
