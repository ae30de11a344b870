/*
 * Writes a movie as an AVI file of nested chunks, with OpenDML indexes that let it run over
 * several RIFF segments. SaveAnimation drives it: WriteHeader opens the first segment, each frame
 * adds a video chunk and, with sound, an audio chunk, and FinishSegment writes the segment's
 * indexes. Open chunks form a stack whose objects write their header when built and patch their
 * size when destroyed, so they must close innermost first and while the file is open.
 * WriteSuperIndexes finally fills the tables that the header reserved, once the place of each
 * segment's index is known.
 */
#include "formats/savers/avi_saver.h"

#include <cstring>
#include <memory>
#include <new>

#include "formats/codecs/jpeg_file.h"
#include "formats/codecs/safe_save_file.h"
#include "formats/movie_files.h"
#include "formats/movie_source.h"
#include "formats/savers/movie_saver.h"
#include "formats/savers/saver_mode.h"
#include "foundation/file_path.h"
#include "foundation/result_code.h"
#include "image/rgba_block.h"
#include "sound/track_mixer.h"

namespace {

constexpr uint32_t kTextSavingAvi = 9503170;
// The digits are the stream's number in header order, so WriteHeader has to write the video stream
// list before the sound stream list.
constexpr uint32_t kVideoChunkId = AviTag("00db");
constexpr uint32_t kAudioChunkId = AviTag("01wb");
// Plain AVI keeps each RIFF below 1 GiB; this is that limit in units of 4 bytes.
constexpr int64_t kSegmentQuads = 0xFFFC000;

// Little-endian fields gathered for one write.
class cAviFields {
public:
    // Stores the low 16 bits, low byte first, and drops higher bits. The wider forms are built on
    // this one: U32(0x00010002) gives the bytes 02 00 01 00 whatever the byte order of the
    // machine.
    cAviFields& U16(uint32_t value) {
        mBytes.push_back(uint8_t(value));
        mBytes.push_back(uint8_t(value >> 8));
        return *this;
    }
    cAviFields& U32(uint32_t value) { return U16(value & 0xFFFF).U16(value >> 16); }
    cAviFields& U64(uint64_t value) { return U32(uint32_t(value)).U32(uint32_t(value >> 32)); }
    cAviFields& Zero(size_t count) {
        mBytes.insert(mBytes.end(), count, 0);
        return *this;
    }
    const std::vector<uint8_t>& Bytes() const { return mBytes; }

private:
    std::vector<uint8_t> mBytes;
};

void WriteField32(cFileBasic& file, uint32_t value) {
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    file.Write(bytes, 4);
}

// The row stride of a stored frame by Mode.
int32_t StrideOf(int32_t mode, int32_t width) {
    switch (mode) {
    case cSaverMode::kModeRGB:
        return (3 * width + 3) & ~3;
    case cSaverMode::kModeYUY2:
    case cSaverMode::kModeMJPEG:
        return (2 * width + 3) & ~3;
    default:
        return 4 * width;
    }
}

// The 24-byte header of a super index: 4 longs an entry, an index of indexes.
cAviFields SuperIndexHeader(uint32_t entries, uint32_t chunkId) {
    cAviFields fields;
    fields.U16(4).U16(0).U32(entries).U32(chunkId).Zero(12);
    return fields;
}

} // namespace

// The start is taken before anything is written, so it is the position of the id. The size field
// holds 0 until the destructor knows the real length.
cAVIChunk::cAVIChunk(cFileBasic& file, uint32_t id) : mFile(file), mStart(file.Tell()), mId(id) {
    cAviFields fields;
    fields.U32(id).U32(0);
    mFile.Write(fields.Bytes().data(), int32_t(fields.Bytes().size()));
}

// A chunk with a type, as lists and RIFFs have. The type follows the size field and therefore
// counts as content: an empty list ends up with size 4.
cAVIChunk::cAVIChunk(cFileBasic& file, uint32_t id, uint32_t type) : mFile(file), mStart(file.Tell()), mId(id) {
    cAviFields fields;
    fields.U32(id).U32(0).U32(type);
    mFile.Write(fields.Bytes().data(), int32_t(fields.Bytes().size()));
}

// Completes the chunk: the size leaves out the 8 header bytes and the pad byte that brings odd
// content to an even length. Five content bytes give size 5, but the next chunk starts 14 bytes
// after this one. The file must stand at the end of the content when this runs.
cAVIChunk::~cAVIChunk() {
    int64_t end = mFile.Tell();
    const uint32_t size = uint32_t(end - mStart - 8);
    if ((size & 1) != 0) {
        const uint8_t pad = 0;
        mFile.Write(&pad, 1);
        ++end;
    }
    mFile.Seek(mStart + 4, 0);
    WriteField32(mFile, size);
    // Back to the end, pad included, because the enclosing chunk measures its own size from the
    // file position when it closes.
    mFile.Seek(end, 0);
}

cAVIList::cAVIList(cFileBasic& file, uint32_t type) : cAVIChunk(file, AviTag("LIST"), type) {}

cAVIRiff::cAVIRiff(cFileBasic& file, uint32_t form) : cAVIChunk(file, AviTag("RIFF"), form) {}

// Closing a chunk writes into the file, so the chunks go before the file does.
cSaverAVIBasic::~cSaverAVIBasic() {
    CloseAllChunks();
    mFile.Close();
}

// The size at which a segment is full, less room for one more frame at 4 bytes a pixel, since the
// check comes before the frame is written. For 1920 x 1080: (268419072 - 2073600) * 4 = 1065381888
// bytes. A frame too large for any room gives 0 instead of a negative limit.
int64_t cSaverAVIBasic::SegmentLimit(int32_t width, int32_t height) {
    const int64_t limit = (kSegmentQuads - int64_t(width) * height) * 4;
    return limit > 0 ? limit : 0;
}

void cSaverAVIBasic::OpenChunk(uint32_t id) {
    mChunks.push_back(std::make_unique<cAVIChunk>(mFile, id));
}

void cSaverAVIBasic::OpenList(uint32_t type) {
    mChunks.push_back(std::make_unique<cAVIList>(mFile, type));
}

void cSaverAVIBasic::OpenRiff(uint32_t form) {
    auto riff = std::make_unique<cAVIRiff>(mFile, form);
    // A plain pointer to an object the stack owns; CloseChunk resets it before that object is
    // destroyed.
    mSegment = riff.get();
    mChunks.push_back(std::move(riff));
}

// Destroys the innermost chunk, which writes its size. With nothing open it does nothing.
void cSaverAVIBasic::CloseChunk() {
    if (mChunks.empty())
        return;
    if (mChunks.back().get() == mSegment)
        mSegment = nullptr;
    mChunks.pop_back();
}

void cSaverAVIBasic::CloseAllChunks() {
    while (!mChunks.empty())
        CloseChunk();
}

void cSaverAVIBasic::WriteBytes(const std::vector<uint8_t>& bytes) {
    mFile.Write(bytes.data(), int32_t(bytes.size()));
}

// Writes everything before the first frame and returns with the RIFF and its movi list open, ready
// for frames. SaveAnimation must have set the size, stride, rate and sound fields first, as they
// are only read here.
void cSaverAVIBasic::WriteHeader(int64_t audioLength, int32_t quality) {
    const int32_t mode = mOptions->GetMode();
    const int64_t frameBytes = int64_t(mHeight) * mStride;
    const int32_t blockAlign = mBitsPerSample * mChannels / 8;
    // Rounds frame and chunk header up to whole blocks of 512 bytes, then takes the 8 header bytes
    // off again. A 640 x 480 RGB frame has 921600 bytes and gives 922112 - 8 = 922104.
    const uint32_t suggested = uint32_t(((frameBytes + 8 + 511) & ~int64_t(511)) - 8);

    OpenRiff(AviTag("AVI "));
    OpenList(AviTag("hdrl"));
    {
        OpenChunk(AviTag("avih"));
        uint32_t maxBytes = uint32_t(double(frameBytes) * mFrameRate);
        if (mStreams == 2)
            maxBytes += uint32_t(blockAlign * mSampleRate);
        cAviFields avih;
        avih.U32(uint32_t(1000000.0 / mFrameRate)).U32(maxBytes).U32(0).U32(0x110).U32(uint32_t(mFrameCount));
        avih.U32(0).U32(uint32_t(mStreams)).U32(suggested).U32(uint32_t(mWidth)).U32(uint32_t(mHeight)).Zero(16);
        WriteBytes(avih.Bytes());
        CloseChunk();
    }
    // The video stream.
    OpenList(AviTag("strl"));
    {
        OpenChunk(AviTag("strh"));
        cAviFields strh;
        // The rate is stored as a fraction, this 1000 being the divisor of the field that follows:
        // 12.5 frames a second become 12500 / 1000.
        strh.U32(AviTag("vids")).U32(AviTag("DIB ")).U32(0).U16(0).U16(0).U32(0).U32(1000);
        strh.U32(uint32_t(mFrameRate * 1000.0)).U32(0).U32(uint32_t(mFrameCount)).U32(suggested);
        strh.U32(uint32_t(mode == cSaverMode::kModeMJPEG ? quality : -1)).U32(0);
        strh.U16(0).U16(0).U16(uint32_t(mWidth)).U16(uint32_t(mHeight));
        WriteBytes(strh.Bytes());
        CloseChunk();

        OpenChunk(AviTag("strf"));
        uint32_t bits = 32, compression = 0;
        if (mode == cSaverMode::kModeRGB) {
            bits = 24;
        } else if (mode == cSaverMode::kModeYUY2) {
            bits = 16;
            compression = AviTag("YUY2");
        } else if (mode == cSaverMode::kModeMJPEG) {
            bits = 24;
            compression = AviTag("MJPG");
        }
        cAviFields strf;
        strf.U32(40).U32(uint32_t(mWidth)).U32(uint32_t(mHeight)).U16(1).U16(bits).U32(compression);
        strf.U32(uint32_t(frameBytes)).Zero(16);
        WriteBytes(strf.Bytes());
        CloseChunk();

        OpenChunk(AviTag("strn"));
        WriteBytes({'C', 'o', 'r', 'v', 'a', 'n', 'a', 0});
        CloseChunk();

        OpenChunk(AviTag("indx"));
        // Remembers where the index content starts and reserves all its entries as zeros.
        // WriteSuperIndexes overwrites them in place, so the space cannot grow later.
        mVideoSuperIndex = mFile.Tell();
        WriteBytes(SuperIndexHeader(0, kVideoChunkId).Zero(size_t(kSuperIndexEntries) * 16).Bytes());
        CloseChunk();
    }
    CloseChunk();
    // The sound stream.
    if (mStreams == 2) {
        OpenList(AviTag("strl"));
        OpenChunk(AviTag("strh"));
        cAviFields strh;
        // Scale and rate both carry the block size, so their quotient is the sample rate: 16-bit
        // stereo at 48000 Hz gives 192000 / 4. The length is then counted in sample frames, not
        // bytes.
        strh.U32(AviTag("auds")).U32(0).U32(0).U16(0).U16(0).U32(0).U32(uint32_t(blockAlign));
        strh.U32(uint32_t(blockAlign * mSampleRate)).U32(0).U32(uint32_t(audioLength));
        strh.U32(uint32_t(blockAlign * mSampleRate)).U32(0).U32(uint32_t(blockAlign));
        strh.U16(0).U16(0).U16(uint32_t(mWidth)).U16(uint32_t(mHeight));
        WriteBytes(strh.Bytes());
        CloseChunk();

        OpenChunk(AviTag("strf"));
        cAviFields strf;
        strf.U16(1).U16(uint32_t(mChannels)).U32(uint32_t(mSampleRate));
        strf.U32(uint32_t(mBitsPerSample / 8 * mSampleRate * mChannels))
            .U16(uint32_t(mChannels * (mBitsPerSample / 8)));
        strf.U16(uint32_t(mBitsPerSample)).U16(0);
        WriteBytes(strf.Bytes());
        CloseChunk();

        OpenChunk(AviTag("indx"));
        mAudioSuperIndex = mFile.Tell();
        WriteBytes(SuperIndexHeader(0, kAudioChunkId).Zero(size_t(kSuperIndexEntries) * 16).Bytes());
        CloseChunk();
        CloseChunk();
    }
    // The OpenDML header: the movie's real frame count.
    OpenList(AviTag("odml"));
    OpenChunk(AviTag("dmlh"));
    WriteBytes(cAviFields().U32(uint32_t(mFrameCount)).Zero(244).Bytes());
    CloseChunk();
    CloseChunk();
    CloseChunk(); // hdrl
    BeginMovi();
}

// Starts the frame area of a segment and forgets the chunks of the previous one. FinishSegment
// must have indexed those before. The legacy list is kept, as it is not gathered by segment.
void cSaverAVIBasic::BeginMovi() {
    OpenList(AviTag("movi"));
    mMoviPositions.push_back(mFile.Tell());
    mVideoChunks.clear();
    mAudioChunks.clear();
}

// Stores one image as a video chunk in the current mode and returns 0 or an error code. The image
// must have the movie's size, and the mode must be the one SaveAnimation computed the stride for,
// since the buffer is laid out by that stride.
int32_t cSaverAVIBasic::WriteVideoFrame(const cRGBABlock& image) {
    OpenChunk(kVideoChunkId);
    const int64_t position = mFile.Tell();
    const int32_t mode = mOptions->GetMode();
    const int32_t width = mWidth, height = mHeight;
    int32_t error = 0;
    const auto writeAll = [&](const void* bytes, int64_t count) {
        // A short write counts as failed; this code makes SaveAnimation throw the new file away.
        if (count > 0 && mFile.Write(bytes, int32_t(count)) != int32_t(count))
            error = FourCC("writ");
    };
    if (mode == cSaverMode::kModeRGB || mode == cSaverMode::kModeRGBA || mode == cSaverMode::kModeYUY2) {
        const size_t bytes = size_t(height) * size_t(mStride);
        // Every byte is written below: the pixels, and zeros where a row is padded.
        std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[bytes]);
        if (!buffer) {
            error = FourCC("writ");
        } else if (mode == cSaverMode::kModeYUY2) {
            // Rows go top-down here, unlike the RGB modes below, as is usual for YUY2.
            for (int32_t y = 0; y < height; ++y) {
                uint8_t* out = buffer.get() + size_t(y) * size_t(mStride);
                const cRGBAPixel* in = &image.At(0, y);
                for (int32_t x = 0; x + 1 < width; x += 2, out += 4) {
                    const cRGBAPixel& p = in[x];
                    const cRGBAPixel& q = in[x + 1];
                    // Fixed point with 12 fraction bits; the constants add the offset 16 or 128
                    // plus one half for rounding. White gives (3516 * 255 + 67584) >> 12 = 235 and
                    // black gives 16. Each pixel of a pair keeps its own brightness, while both
                    // share the colour of the left one.
                    out[0] = uint8_t((1051 * p.r + 2064 * p.g + 401 * p.b + 67584) >> 12);
                    out[1] = uint8_t((1799 * p.b - 1191 * p.g - 607 * p.r + 526336) >> 12);
                    out[2] = uint8_t((1051 * q.r + 2064 * q.g + 401 * q.b + 67584) >> 12);
                    out[3] = uint8_t((1799 * p.r - 1506 * p.g - 295 * p.b + 526336) >> 12);
                }
                const size_t used = size_t(width / 2) * 4;
                std::memset(buffer.get() + size_t(y) * size_t(mStride) + used, 0, size_t(mStride) - used);
            }
        } else {
            const bool straight = mode == cSaverMode::kModeRGBA && mOptions->GetAlpha() != 1;
            // Bottom-up rows, as a bitmap with a positive height stores them.
            for (int32_t r = 0; r < height; ++r) {
                uint8_t* out = buffer.get() + size_t(r) * size_t(mStride);
                const cRGBAPixel* in = &image.At(0, height - 1 - r);
                if (mode == cSaverMode::kModeRGB) {
                    // Four pixels (16 bytes, little-endian words) give three words of blue, green, red.
                    int32_t x = 0;
                    // Relies on pixels lying in memory as blue, green, red, alpha. A row of width
                    // 5 takes this loop once for 12 bytes, the next loop once for 3, and ends with
                    // one zero byte.
                    for (; x + 4 <= width; x += 4, out += 12) {
                        uint32_t p[4];
                        std::memcpy(p, &in[x], 16);
                        const uint32_t words[3] = {(p[0] & 0xFFFFFF) | (p[1] << 24),
                                                   ((p[1] >> 8) & 0xFFFF) | (p[2] << 16),
                                                   ((p[2] >> 16) & 0xFF) | (p[3] << 8)};
                        std::memcpy(out, words, 12);
                    }
                    for (; x < width; ++x, out += 3)
                        std::memcpy(out, &in[x], 3);
                    std::memset(out, 0, size_t(mStride) - size_t(width) * 3);
                    continue;
                }
                if (!straight) {
                    std::memcpy(out, in, size_t(width) * 4);
                    continue;
                }
                for (int32_t x = 0; x < width; ++x) {
                    cRGBAPixel p = in[x];
                    // Dividing by alpha turns premultiplied colour into straight colour: 64 at
                    // alpha 128 becomes 64 * 255 / 128 = 127. Alpha 0 is caught first, as it would
                    // divide by zero, and 255 would change nothing. Colours must not exceed their
                    // alpha, or the result no longer fits a byte.
                    if (p.a == 0) {
                        p = {0, 0, 0, 0};
                    } else if (p.a != 255) {
                        p.b = uint8_t(p.b * 255 / p.a);
                        p.g = uint8_t(p.g * 255 / p.a);
                        p.r = uint8_t(p.r * 255 / p.a);
                    }
                    out[0] = p.b;
                    out[1] = p.g;
                    out[2] = p.r;
                    out[3] = p.a;
                    out += 4;
                }
            }
        }
        if (error == 0)
            writeAll(buffer.get(), int64_t(bytes));
    } else if (mode == cSaverMode::kModeMJPEG) {
        const uint8_t* coded = nullptr;
        size_t size = 0;
        if (!mJpeg || !mJpeg->HasCoder() || !mJpeg->Compress(mOptions->GetCompression(), image, &coded, &size))
            error = FourCC("comp");
        else if (size > 0x7FFFFFFF)
            error = FourCC("writ");
        else
            writeAll(coded, int64_t(size));
    }
    // Measured from the file position and recorded even after an error, so the indexes match what
    // the file really holds. A frame that failed to compress becomes an entry of size 0.
    const uint32_t size = uint32_t(mFile.Tell() - position);
    mVideoChunks.push_back({position, size});
    mLegacyIndex.push_back({kVideoChunkId, size, position});
    CloseChunk();
    return error;
}

// Stores one piece of sound. A null pointer or a count outside 1 to 0x7FFFFFFF gives 'audi' before
// a chunk is opened, which is how a failed read of samples reaches the caller.
int32_t cSaverAVIBasic::WriteAudioChunk(const uint8_t* bytes, int64_t count) {
    if (bytes == nullptr || count <= 0 || count > 0x7FFFFFFF)
        return FourCC("audi");
    OpenChunk(kAudioChunkId);
    const int64_t position = mFile.Tell();
    mFile.Write(bytes, int32_t(count));
    const uint32_t size = uint32_t(mFile.Tell() - position);
    mAudioChunks.push_back({position, size});
    mLegacyIndex.push_back({kAudioChunkId, size, position});
    CloseChunk();
    return 0;
}

// Indexes one stream's chunks of one segment and notes the index itself for the super index. The
// list must not be empty, since its first entry sets the base.
void cSaverAVIBasic::WriteStandardIndex(uint32_t indexId, uint32_t chunkId, const std::vector<cChunkEntry>& chunks,
                                        std::vector<cSuperEntry>& super, uint32_t bytesPerDuration) {
    const int64_t first = chunks.front().position;
    const int64_t start = mFile.Tell();
    OpenChunk(indexId);
    cAviFields index;
    // Offsets are 32 bits wide and count from the header of the first chunk, yet point at content.
    // With contents at 5000 and 6000 the base is 4992 and the entries are 8 and 1008.
    index.U16(2).U16(0x0100).U32(uint32_t(chunks.size())).U32(chunkId).U64(uint64_t(first - 8)).U32(0);
    uint32_t duration = 0;
    for (const cChunkEntry& chunk : chunks) {
        index.U32(uint32_t(chunk.position - first + 8)).U32(chunk.size);
        // A video chunk lasts one frame. A sound chunk lasts its bytes divided by the size of a
        // sample frame: 7352 bytes of 16-bit stereo are 1838.
        duration += bytesPerDuration == 0 ? 1 : chunk.size / bytesPerDuration;
    }
    WriteBytes(index.Bytes());
    // Taken before the chunk closes. The size includes the 8 header bytes because the start lies
    // before them.
    super.push_back({start, uint32_t(mFile.Tell() - start), duration});
    CloseChunk();
}

// Writes the stream indexes inside the movi list, then closes that list but leaves the RIFF open.
// The caller closes it.
void cSaverAVIBasic::FinishSegment() {
    if (!mVideoChunks.empty())
        WriteStandardIndex(AviTag("ix00"), kVideoChunkId, mVideoChunks, mVideoSuper, 0);
    if (!mAudioChunks.empty())
        WriteStandardIndex(AviTag("ix01"), kAudioChunkId, mAudioChunks, mAudioSuper,
                           uint32_t(mBitsPerSample / 8 * mChannels));
    CloseChunk(); // movi
    // The old style index goes only behind the first movi list, for readers that know nothing of
    // the later segments. Its offsets are 32-bit file positions of the chunk headers.
    if (mMoviPositions.size() == 1) {
        OpenChunk(AviTag("idx1"));
        cAviFields index;
        for (const cLegacyEntry& entry : mLegacyIndex)
            index.U32(entry.id).U32(0x10).U32(uint32_t(entry.position - 8)).U32(entry.size);
        WriteBytes(index.Bytes());
        CloseChunk();
    }
}

// Must run after the last FinishSegment, which adds the final entries, and before the file closes.
void cSaverAVIBasic::WriteSuperIndexes() {
    const int64_t end = mFile.Tell();
    const auto fill = [&](int64_t place, uint32_t chunkId, const std::vector<cSuperEntry>& entries) {
        // Without entries the zeroed table from the header stays. This also keeps a movie without
        // sound from seeking to a sound index it never wrote.
        if (entries.empty())
            return;
        cAviFields index = SuperIndexHeader(uint32_t(entries.size()), chunkId);
        for (const cSuperEntry& entry : entries)
            index.U64(uint64_t(entry.position)).U32(entry.size).U32(entry.duration);
        mFile.Seek(place, 0);
        WriteBytes(index.Bytes());
    };
    fill(mVideoSuperIndex, kVideoChunkId, mVideoSuper);
    fill(mAudioSuperIndex, kAudioChunkId, mAudioSuper);
    // The RIFF is still open and will take its size from the file position, so that has to be the
    // end again.
    mFile.Seek(end, 0);
}

// Returns true only for a complete movie that replaced the target. Bad sources and a failing JPEG
// coder are turned away before any file is opened.
bool cSaverAVIBasic::SaveAnimation(cMovieSource* source) {
    // The rate test is written as a negation so that NaN is refused too. The product of the sides
    // is formed in 64 bits to keep it from overflowing.
    if (source == nullptr || source->GetFrame == nullptr || source->mFrameCount <= 0 || source->mWidth <= 0 ||
        source->mHeight <= 0 || source->mWidth > kMovieMaxSide || source->mHeight > kMovieMaxSide ||
        int64_t(source->mWidth) * source->mHeight > kMovieMaxPixels || !(source->mFrameRate > 0.0) ||
        source->mFrameRate > kMovieMaxFrameRate)
        return false;
    const int32_t mode = mOptions->GetMode();
    mWidth = source->mWidth;
    mHeight = source->mHeight;
    mStride = StrideOf(mode, mWidth);
    if (mode == cSaverMode::kModeMJPEG) {
        if (!mJpeg)
            mJpeg.reset(new (std::nothrow) cJpegFrameCoder());
        if (!mJpeg || !mJpeg->Prepare(mWidth, mHeight))
            return false;
    }
    mFrameRate = source->mFrameRate;
    mFrameCount = source->mFrameCount;
    mStreams = 1;
    mFramesHandedOut = 0;
    mChannels = mBitsPerSample = mSampleRate = 0;
    std::unique_ptr<cAudioReader> sound;
    int64_t audioLength = 0;
    nSound::cTrackMixer* mixer = source->mSoundMixer;
    if (mixer != nullptr && mixer->GetChannelCount() != 0) {
        sound = std::make_unique<cAudioReader>(mixer);
        // The reader delivers 16-bit samples.
        mChannels = sound->ChannelCount();
        mBitsPerSample = 16;
        mSampleRate = sound->SampleRate();
        audioLength = mixer->GetSampleCount();
        if (mChannels > 0 && mSampleRate > 0)
            mStreams = 2;
        else
            sound.reset();
    }

    const cFilePath target(mOutputPath);
    // The movie is written to a temporary file and takes the target's place only at Commit.
    cSafeSaveFile safe;
    if (!safe.Open(target) ||
        mFile.OpenReadWrite(cFilePath(MultiByteToWString(safe.TemporaryPath().c_str(), 1))) != 0 || !mFile.IsOpen())
        return false;
    cMovieSaverGauge gauge(kTextSavingAvi, mFrameCount);
    cRGBABlock image(mWidth, mHeight);
    if (!image.HasPixels()) {
        // The file is a member and outlives this call, so it has to be closed by hand.
        mFile.Close();
        return false;
    }
    // The sound's start in seconds, turned into sample frames; all reads below are relative to it.
    const int64_t first = sound ? int64_t(double(mSampleRate) * source->mSoundStart) : 0;
    const int32_t bytesPerSampleFrame = mBitsPerSample / 8 * mChannels;

    WriteHeader(audioLength, mOptions->GetCompression());
    const int64_t limit = SegmentLimit(mWidth, mHeight);
    int32_t error = 0;
    int64_t written = 0;
    for (int32_t i = 0; error == 0 && i < mFrameCount; ++i) {
        if (mSegment != nullptr && mFile.Tell() - mSegment->Start() > limit) {
            // The super indexes have room for so many segments: the movie ends, finished, with the frames so far.
            if (mMoviPositions.size() >= size_t(kSuperIndexEntries)) {
                error = FourCC("indx");
                break;
            }
            // The order matters: indexes and movi list first, then the RIFF, whose size is patched
            // on closing, and only then the next RIFF with its own movi list.
            FinishSegment();
            CloseChunk();
            OpenRiff(AviTag("AVIX"));
            BeginMovi();
        }
        if (GetMovieSourceFrame(source, mFramesHandedOut, &image) == 0)
            error = FourCC("read");
        else
            error = WriteVideoFrame(image);
        ++mFramesHandedOut;
        if (sound && error == 0) {
            // The total is computed from the start of the movie each time, so rounding does not
            // add up. At 44100 Hz and 24 frames a second the totals 1837 and 3675 give pieces of
            // 1837 and 1838.
            const int64_t total = int64_t(double(int64_t(mSampleRate) * (int64_t(i) + 1)) / mFrameRate);
            const int64_t piece = total - written;
            const uint8_t* samples =
                piece > 0 && piece <= 0x7FFFFFFF ? sound->ReadSamples(first + written, int32_t(piece)) : nullptr;
            error = WriteAudioChunk(samples, piece * bytesPerSampleFrame);
            written = total;
        }
        if (error == 0 && gauge.Set(mFramesHandedOut + 1))
            error = FourCC("stop");
    }
    if (sound && error == 0) {
        // One piece more, so the sound lasts to the end of the last frame.
        const int64_t piece = int64_t(double(mSampleRate) / mFrameRate + double(written) + 1.0) - written;
        const uint8_t* samples =
            piece > 0 && piece <= 0x7FFFFFFF ? sound->ReadSamples(first + written, int32_t(piece)) : nullptr;
        // The result is ignored: when no samples are left for this extra piece, the movie still
        // counts as complete.
        WriteAudioChunk(samples, piece * bytesPerSampleFrame);
    }
    FinishSegment();
    WriteSuperIndexes();
    // Closes the RIFF, writing its size, which has to happen before the file itself is closed.
    CloseAllChunks();
    const bool stored = mFile.Close() == 0;
    mVideoSuper.clear();
    mAudioSuper.clear();
    // A movie cut short by a failed write may lack bytes anywhere: the old file stays. Any other stop leaves a
    // finished movie of the frames written.
    if (error == FourCC("writ") || !stored) {
        safe.Discard();
        return false;
    }
    // Commit comes first in the test on purpose: after a stop or a failed read the shortened movie
    // is still put in place, while the caller gets false.
    return safe.Commit() && error == 0;
}

// Single images are refused; the format is written through SaveAnimation only.
bool cSaverAVIBasic::SaveImage(cRGBABlock& image, double pixelAspect) {
    (void)image;
    (void)pixelAspect;
    return false;
}
