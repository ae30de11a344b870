#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "formats/savers/builtin_savers.h"
#include "foundation/file.h"

class cAudioReader;
class cJpegFrameCoder;

// The chunks of a RIFF file being written, kept as a stack by their writer: opening one writes its id (and a LIST's
// or RIFF's type) with a zero size; the destructor closes it, padding an odd size with one zero byte and writing the
// size (without the pad) into the header. The file's position stays at the chunk's end.
class cAVIChunk {
public:
    cAVIChunk(cFileBasic& file, uint32_t id);
    virtual ~cAVIChunk();
    cAVIChunk(const cAVIChunk&) = delete;
    cAVIChunk& operator=(const cAVIChunk&) = delete;
    // The position of the chunk's header.
    int64_t Start() const { return mStart; }

protected:
    cAVIChunk(cFileBasic& file, uint32_t id, uint32_t type);

private:
    cFileBasic& mFile;
    int64_t mStart = 0;
    uint32_t mId = 0;
};

class cAVIList : public cAVIChunk {
public:
    cAVIList(cFileBasic& file, uint32_t type);
};

class cAVIRiff : public cAVIChunk {
public:
    cAVIRiff(cFileBasic& file, uint32_t form);
};

// A four-character code as RIFF stores it: the first letter in the lowest byte.
constexpr uint32_t AviTag(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) | (uint32_t(uint8_t(s[1])) << 8) | (uint32_t(uint8_t(s[2])) << 16) |
           (uint32_t(uint8_t(s[3])) << 24);
}

// The program's own AVI writer: one OpenDML (AVI 2.0) file with a video stream of uncompressed RGB (Mode 2), RGBA
// (Mode 4), YUY2 (Mode 64) or Motion-JPEG (Mode 128) frames and, when the source has sound, an interleaved 16-bit
// PCM stream. The movie continues in "AVIX" segments before a RIFF reaches 1 GiB; every segment's "movi" ends with
// standard indexes ("ix00", "ix01") listed by the super indexes reserved in the header, and the first segment also
// has a plain "idx1". The file is written beside the target and put in its place when finished.
class cSaverAVIBasic : public cSaverMovieFile {
public:
    cSaverAVIBasic();
    ~cSaverAVIBasic() override;
    // Writes the whole movie. True when every frame was written; false when the file could not be made (nothing is
    // written then) or when the walk stopped on a frame that could not be read or coded, on missing sound, on the
    // user's stop or with the super indexes full: the file is then finished and put in place with the frames written
    // before. After a failed write the file is dropped and an older one at the path stays.
    bool SaveAnimation(cMovieSource* source) override;
    // A single image is not written as a movie.
    bool SaveImage(cRGBABlock& image, double pixelAspect) override;
    bool SupportsSound() override { return true; }
    bool IsMovie() override { return true; }
    bool HasWriter() override { return true; }

    // The largest number of bytes a RIFF segment may hold before the next frame goes into a new one: just under
    // 1 GiB, less room for one frame of 4 bytes a pixel (never below 0).
    static int64_t SegmentLimit(int32_t width, int32_t height);
    // The room of each super index: the segments a movie may have.
    static constexpr int32_t kSuperIndexEntries = 2014;

private:
    struct cChunkEntry {
        int64_t position;
        uint32_t size;
    };
    struct cSuperEntry {
        int64_t position;
        uint32_t size;
        uint32_t duration;
    };
    struct cLegacyEntry {
        uint32_t id;
        uint32_t size;
        int64_t position;
    };

    void OpenChunk(uint32_t id);
    void OpenList(uint32_t type);
    void OpenRiff(uint32_t form);
    void CloseChunk();
    void CloseAllChunks();
    void WriteBytes(const std::vector<uint8_t>& bytes);
    void WriteHeader(int64_t audioLength, int32_t quality);
    void BeginMovi();
    // 0, or the error that ends the movie: 'writ', 'comp'.
    int32_t WriteVideoFrame(const cRGBABlock& image);
    // 0, or 'audi' for no bytes.
    int32_t WriteAudioChunk(const uint8_t* bytes, int64_t count);
    void FinishSegment();
    void WriteSuperIndexes();
    void WriteStandardIndex(uint32_t indexId, uint32_t chunkId, const std::vector<cChunkEntry>& chunks,
                            std::vector<cSuperEntry>& super, uint32_t bytesPerDuration);

    std::vector<std::unique_ptr<cAVIChunk>> mChunks;
    cAVIRiff* mSegment = nullptr;
    int32_t mFrameCount = 0;
    double mFrameRate = 0.0;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    int32_t mChannels = 0;
    int32_t mBitsPerSample = 0;
    int32_t mSampleRate = 0;
    int32_t mStride = 0;
    int32_t mStreams = 1;
    int32_t mFramesHandedOut = 0;
    int64_t mVideoSuperIndex = 0;
    int64_t mAudioSuperIndex = 0;
    cFileBasic mFile;
    std::vector<cChunkEntry> mVideoChunks;
    std::vector<cChunkEntry> mAudioChunks;
    std::vector<cSuperEntry> mVideoSuper;
    std::vector<cSuperEntry> mAudioSuper;
    std::vector<int64_t> mMoviPositions;
    std::vector<cLegacyEntry> mLegacyIndex;
    std::unique_ptr<cJpegFrameCoder> mJpeg;
};
