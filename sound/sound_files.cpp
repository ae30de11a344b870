/*
 * Turns a sound file into a data cache of 16-bit stereo frames at the mixer's rate, and reloads or
 * relocates sounds already held. GetSoundDataCache drives it: unless forced, it first looks for a
 * cache already held for the path, then streams the file through FFmpeg, with a registered
 * external loader as the next choice. When those give nothing, cDataMemory decodes the whole file
 * with the RIFF walk or, failing that, libsndfile, and its frames are copied into a cache. The
 * loader, the reload hooks and the progress object of the running decode are file-level variables
 * that the functions share.
 */
#include "sound/sound_files.h"

#include <strings.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/result_code.h"
#include "foundation/user_interaction.h"
#include "platform/file_io.h"
#include "sound/internal/pcm_converter.h"

#include "platform/ffmpeg_library.h"
#include <sndfile.h>

namespace nSound {
namespace {

using nBase::nUserInteraction::cProgressBarInterface;
using nPlatform::FFmpeg;

constexpr int32_t kLocalizedReloadTitle = 1450;

// Asked by OpenSoundWithMediaLibrary only after FFmpeg has given no frame; null means that there
// is no such fallback.
tExternalSoundLoader gExternalLoader = nullptr;
// ReloadSoundFiles checks each hook for null before calling it, so either may be left unset.
cReloadSoundHooks gReloadHooks;
// The progress object of the file streaming in, for AppendStreamedAudio; set only during that streaming.
cProgressBarInterface* gStreamProgress = nullptr;

// Built byte by byte, so neither the host's byte order nor the pointer's alignment matters; the
// casts keep a top byte of 0x80 or more from shifting into the sign of an int. Bytes 44 AC 00 00
// give 0xAC44, which is 44100.
uint32_t ReadLE32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t ReadLE16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

bool EqualsIgnoringCase(const cWString& text, const char* ascii) {
    const cNarrowText narrow(text);
    return strcasecmp(narrow.Data(), ascii) == 0;
}

// The sample kind of a source format, with the bytes each sample takes.
bool SourceKind(const cWaveFormat& format, nInternal::eSampleKind& kind, int32_t& sampleBytes) {
    // The same bound that sizes the converter, checked before the channel count is used as a
    // divisor below.
    if (format.channels < 1 || format.channels > nInternal::cPCMConverter::kMaxChannels) {
        return false;
    }
    // Samples sit in containers of whole bytes (a 20-bit sample in three bytes); the block size tells the container.
    sampleBytes = (format.bitsPerSample + 7) / 8;
    // A block size of 0 leaves the rounded-up width: 20 bits give (20 + 7) / 8 = 3 bytes. A block
    // size of 8 with two channels overrides that with 4 bytes per sample.
    if (format.blockAlign > 0) {
        if (format.blockAlign % format.channels != 0) {
            return false;
        }
        sampleBytes = format.blockAlign / format.channels;
    }
    // More bits than the container holds is a contradictory header: 24 bits with a block of 4
    // bytes for two channels leaves only 16 bits per sample and is refused.
    if (format.bitsPerSample < 1 || format.bitsPerSample > sampleBytes * 8) {
        return false;
    }
    // The kind follows the container's width and not the bit count, so 20-bit samples in three
    // bytes are read as 24-bit integers.
    if (format.encoding == kWaveEncodingPCM) {
        return nInternal::IntegerKindOfBits(sampleBytes * 8, kind);
    }
    if (format.encoding == kWaveEncodingFloat && (sampleBytes == 4 || sampleBytes == 8)) {
        kind = sampleBytes == 4 ? nInternal::eSampleKind::kFloat32 : nInternal::eSampleKind::kFloat64;
        return true;
    }
    // Compressed encodings end here; the refusal travels up to cDataMemory::LoadFile, which then
    // tries libsndfile.
    return false;
}

// Converts whole frames through one stream into a new malloc'ed buffer; false when nothing comes out.
bool ConvertWhole(const nInternal::cPCMFormat& from, const nInternal::cPCMFormat& to, const uint8_t* bytes,
                  int64_t frames, uint8_t*& out, int32_t& outBytes) {
    // Cleared first, so that the caller finds null and 0 after every failure.
    out = nullptr;
    outBytes = 0;
    nInternal::cPCMConverter converter;
    // Convert takes its frame count as an int32_t, hence the upper bound before the cast below.
    if (frames <= 0 || frames > INT32_MAX || !converter.Open(from, to)) {
        return false;
    }
    const int64_t expected = converter.ExpectedOutputFrames(frames);
    const int64_t size = expected * to.BytesPerFrame();
    // Sizes are kept in int32_t by cDecodedSound. At 4 bytes per output frame this allows
    // 536870911 frames.
    if (expected <= 0 || size > INT32_MAX) {
        return false;
    }
    auto* buffer = static_cast<uint8_t*>(std::calloc(size_t(size), 1));
    if (buffer == nullptr) {
        return false;
    }
    const int64_t converted = converter.Convert(bytes, int32_t(frames), buffer, expected);
    // The converter may hold back a tail when it changes the rate; Flush writes it directly after
    // the converted frames, into the room they left. After a failed Convert it is skipped, since a
    // negative count would put the pointer before the buffer.
    const int64_t flushed =
        converted < 0 ? -1 : converter.Flush(buffer + converted * to.BytesPerFrame(), expected - converted);
    if (flushed < 0 || converted + flushed <= 0) {
        std::free(buffer);
        return false;
    }
    // The caller now owns the buffer and must release it with std::free. The size counts the
    // frames really produced, which can be fewer than were allocated.
    out = buffer;
    outBytes = int32_t((converted + flushed) * to.BytesPerFrame());
    return true;
}

} // namespace

// ---- the media library: FFmpeg's demuxers and decoders ----

bool IsExcludedFromMediaLibrary(const cFilePath& path) {
    // Extensions without the dot, compared without regard to case. A match keeps the file from
    // FFmpeg and from the external loader, but GetSoundDataCache still gives it to the built-in
    // decoders.
    static const char* const kExcluded[] = {"txt", "dip", "crv", "zep", "ulm", "dll", "exe", "png",
                                            "tif", "jpg", "tga", "def", "doc", "cpp", "h",   "odt",
                                            "ods", "gif", "rar", "zip", "pdf", "com"};
    const cWString extension = path.GetExtensionName();
    // A file without an extension is not excluded: its content decides.
    if (extension.IsEmpty()) {
        return false;
    }
    for (const char* excluded : kExcluded) {
        if (EqualsIgnoringCase(extension, excluded)) {
            return true;
        }
    }
    return false;
}

// Returns false when the user asks to stop, which SetPosition reports as true. The frames are
// appended before the question is put, so the block at hand is kept even then.
bool AppendStreamedAudio(cDataCache* cache, const void* bytes, int32_t frames) {
    cache->AppendFrames(bytes, frames);
    if (gStreamProgress != nullptr) {
        return !gStreamProgress->SetPosition(cache->GetSampleCount());
    }
    return true;
}

void SetExternalSoundLoader(tExternalSoundLoader loader) {
    gExternalLoader = loader;
}

namespace {

// When true, cMediaReader::Open leaves FFmpeg's own number of probe packets in force for WAVE
// files too.
bool gFullWaveCodecProbe = false;

// True when the file begins with the header of a RIFF WAVE file ("RIFF" or "RF64", a size, "WAVE").
bool StartsAsWave(const cFilePath& path) {
    const int fd = nPlatform::OpenFileDescriptor(path.GetNarrowText(), nPlatform::eFileOpen::kRead);
    if (fd < 0) {
        return false;
    }
    uint8_t header[12];
    // A file shorter than 12 bytes gives a short read and counts as no WAVE file; the header's
    // last bytes would otherwise be compared uninitialised.
    const bool read = nPlatform::ReadDescriptor(fd, header, sizeof header) == int64_t(sizeof header);
    nPlatform::CloseDescriptor(fd);
    return read && (std::memcmp(header, "RIFF", 4) == 0 || std::memcmp(header, "RF64", 4) == 0) &&
           std::memcmp(header + 8, "WAVE", 4) == 0;
}

// Demuxer, decoder and the frames and packets between them, released together.
struct cMediaReader {
    // These stay null until Open reaches them. FFmpeg's release functions accept a pointer to
    // null, so the destructor can clean up after Open has failed at any step.
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;

    ~cMediaReader() {
        // Nothing was opened when the libraries could not be loaded.
        if (nPlatform::LoadedFFmpeg() == nullptr) {
            return;
        }
        FFmpeg().av_frame_free(&frame);
        FFmpeg().av_packet_free(&packet);
        FFmpeg().avcodec_free_context(&codec);
        FFmpeg().avformat_close_input(&format);
    }

    // Opens the file with the file protocol only and its best audio stream's decoder.
    bool Open(const cFilePath& path) {
        if (nPlatform::LoadFFmpeg() == nullptr) {
            return false;
        }
        AVDictionary* options = nullptr;
        FFmpeg().av_dict_set(&options, "protocol_whitelist", "file", 0);
        // FFmpeg's WAVE reader checks whether 16-bit PCM data is really a compressed stream (MP3, DTS, AC-3, ...)
        // by running every format probe it has over the first 32 packets, 4 KB to 128 KB of samples in six
        // rounds: half the time of opening a plain WAV file. Only the first packet (4 KB) is checked here: a stream
        // the probes recognise there is still decoded as such; one they would recognise only further on is read as
        // the PCM samples the header declares, as the built-in WAVE reader reads it.
        if (!gFullWaveCodecProbe && StartsAsWave(path)) {
            FFmpeg().av_dict_set(&options, "max_probe_packets", "1", 0);
        }
        // The explicit prefix keeps a colon in a path from being taken for a protocol name:
        // "a:b.wav" is opened as a file.
        const std::string url = std::string("file:") + path.GetNarrowText();
        // On failure FFmpeg frees the context and sets the pointer to null, so the destructor has
        // nothing to close. Options it did not consume stay in the dictionary, which is therefore
        // freed before the result is tested.
        const int opened = FFmpeg().avformat_open_input(&format, url.c_str(), nullptr, &options);
        FFmpeg().av_dict_free(&options);
        if (opened < 0 || FFmpeg().avformat_find_stream_info(format, nullptr) < 0) {
            return false;
        }
        const AVCodec* decoder = nullptr;
        stream = FFmpeg().av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
        if (stream < 0 || decoder == nullptr) {
            return false;
        }
        codec = FFmpeg().avcodec_alloc_context3(decoder);
        packet = FFmpeg().av_packet_alloc();
        frame = FFmpeg().av_frame_alloc();
        // The order matters: the decoder needs the stream's parameters (rate, channels, extra
        // data) before it is opened, and the allocations must have succeeded before either call.
        return codec != nullptr && packet != nullptr && frame != nullptr &&
               FFmpeg().avcodec_parameters_to_context(codec, format->streams[stream]->codecpar) >= 0 &&
               FFmpeg().avcodec_open2(codec, decoder, nullptr) >= 0;
    }

    // The stream's length in frames at a rate, as the container announces it; 0 when unknown.
    int64_t EstimatedFrames(int32_t rate) const {
        // Needs a successful Open. The stream's own duration counts in its time base: 132300 units
        // of 1/44100 s are 3 s, or 144000 frames at 48000 Hz. The container's duration, in units
        // of 1/AV_TIME_BASE s, serves only when the stream has none.
        const AVStream* audio = format->streams[stream];
        if (audio->duration > 0) {
            return FFmpeg().av_rescale_q(audio->duration, audio->time_base, AVRational{1, rate});
        }
        return format->duration > 0 ? FFmpeg().av_rescale(format->duration, rate, AV_TIME_BASE) : 0;
    }
};

// Converts the decoder's frames into the cache in the mixer format, one stream for as long as the frames keep their
// format.
class cStreamedConversion {
public:
    // The cache is borrowed and must outlive this object. Its rate is read once here, so every
    // converter opened later produces the same output format.
    explicit cStreamedConversion(cDataCache* cache) : mCache(cache) {
        mTo.channels = 2;
        mTo.rate = cache->GetSamplingRate();
        mTo.kind = nInternal::eSampleKind::kSigned16;
    }

    // False when the frame cannot be converted or the user asked to stop.
    bool Add(const AVFrame* frame) {
        // An empty frame is no error: returning false would end the decoding.
        if (frame->nb_samples <= 0) {
            return true;
        }
        if (!mOpen || frame->format != mFormat || frame->sample_rate != mRate ||
            FFmpeg().av_channel_layout_compare(&frame->ch_layout, &mLayout) != 0) {
            // What the old converter still holds belongs before the new frame, so it is drained
            // before the converter is opened again.
            if (mOpen && !Finish()) {
                return false;
            }
            FFmpeg().av_channel_layout_uninit(&mLayout);
            if (FFmpeg().av_channel_layout_copy(&mLayout, &frame->ch_layout) < 0) {
                return false;
            }
            mFormat = frame->format;
            mRate = frame->sample_rate;
            // A layout that names no channels (a WAV file without a channel mask) gets the usual one of its count.
            AVChannelLayout layout{};
            // mLayout keeps the unnamed layout as the frame gave it and only the local copy is
            // filled in. The next frame therefore still compares equal, and the converter is not
            // reopened for each frame.
            if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
                FFmpeg().av_channel_layout_default(&layout, frame->ch_layout.nb_channels);
            } else if (FFmpeg().av_channel_layout_copy(&layout, &frame->ch_layout) < 0) {
                return false;
            }
            mOpen = mConverter.OpenFromLibrary(&layout, mFormat, mRate, mTo);
            FFmpeg().av_channel_layout_uninit(&layout);
            if (!mOpen) {
                return false;
            }
        }
        // The upper bound for this input, so that the buffer cannot be too small; only the frames
        // really produced are appended.
        const int64_t room = mConverter.MaxOutputFrames(frame->nb_samples);
        mBuffer.resize(size_t(room) * size_t(mTo.BytesPerFrame()));
        const int64_t produced =
            mConverter.ConvertPlanes(frame->extended_data, frame->nb_samples, mBuffer.data(), room);
        return produced >= 0 && Append(produced);
    }

    // Drains the stream at the end.
    bool Finish() {
        if (!mOpen) {
            return true;
        }
        // Cleared before draining, so a second call does nothing. DecodeInto calls Finish at its
        // end even when Add has already done so and failed.
        mOpen = false;
        mBuffer.resize(size_t(mConverter.PendingOutputFrames()) * size_t(mTo.BytesPerFrame()));
        const int64_t produced =
            mConverter.Flush(mBuffer.data(), int64_t(mBuffer.size()) / int64_t(mTo.BytesPerFrame()));
        return produced >= 0 && Append(produced);
    }

    ~cStreamedConversion() { FFmpeg().av_channel_layout_uninit(&mLayout); }

private:
    // A converter may take in samples without giving any out yet; that counts as success and
    // leaves the cache and the progress untouched.
    bool Append(int64_t frames) { return frames <= 0 || AppendStreamedAudio(mCache, mBuffer.data(), int32_t(frames)); }

    cDataCache* mCache;
    nInternal::cPCMFormat mTo;
    nInternal::cPCMConverter mConverter;
    // Kept between frames so that its memory is reused.
    std::vector<uint8_t> mBuffer;
    AVChannelLayout mLayout{};
    int mFormat = -1;
    int mRate = 0;
    bool mOpen = false;
};

// Decodes every audio frame of the reader into the cache; stops early when the user asks to.
void DecodeInto(cMediaReader& reader, cDataCache* cache) {
    cStreamedConversion conversion(cache);
    bool going = true;
    // One packet can yield several frames or none, so the decoder is emptied until it reports that
    // it needs more input or is at its end. A refusal by Add clears the flag that also ends the
    // packet loop.
    auto receive = [&]() {
        while (going && FFmpeg().avcodec_receive_frame(reader.codec, reader.frame) == 0) {
            going = conversion.Add(reader.frame);
            FFmpeg().av_frame_unref(reader.frame);
        }
    };
    while (going && FFmpeg().av_read_frame(reader.format, reader.packet) >= 0) {
        // Packets of other streams, such as a cover picture or video, are dropped, yet still
        // unreferenced below.
        if (reader.packet->stream_index == reader.stream) {
            // A damaged packet is skipped; the decoder goes on with the next.
            if (FFmpeg().avcodec_send_packet(reader.codec, reader.packet) >= 0) {
                receive();
            }
        }
        FFmpeg().av_packet_unref(reader.packet);
    }
    // A null packet tells the decoder that the input is over, and it hands out the frames it was
    // holding back. After a stop this is skipped.
    if (going && FFmpeg().avcodec_send_packet(reader.codec, nullptr) >= 0) {
        receive();
    }
    // Frames received before a stop are kept.
    conversion.Finish();
}

} // namespace

cDataCache* OpenSoundWithMediaLibrary(const cFilePath& path) {
    if (!path.IsFile() || IsExcludedFromMediaLibrary(path)) {
        return nullptr;
    }
    {
        // The block closes the reader, and with it the file, before the external loader is asked.
        cMediaReader reader;
        if (reader.Open(path)) {
            cProgressBarInterface* progress = nullptr;
            nBase::nUserInteraction::CreateProgressBar(progress);
            if (progress != nullptr) {
                progress->Show();
            }
            auto* cache = new cDataCache(path, kChannelLayoutStereo, 2, 16, GetMixerSamplingRate());
            const int64_t estimate = reader.EstimatedFrames(cache->GetSamplingRate());
            if (progress != nullptr) {
                // The progress total is an int32_t; an unknown length gives 0.
                progress->SetTotal(int32_t(std::clamp<int64_t>(estimate, 0, INT32_MAX)));
            }
            // Set only around the decoding, because AppendStreamedAudio uses it whenever it is not
            // null; it is cleared before the object is deleted.
            gStreamProgress = progress;
            DecodeInto(reader, cache);
            gStreamProgress = nullptr;
            delete progress;
            // A decode the user stopped returns the frames gathered so far as an ordinary result.
            // With no frame at all the cache is released and the external loader gets its turn.
            if (cache->GetSampleCount() > 0) {
                cache->BuildPeaks();
                return cache;
            }
            cache->Release();
        }
    }
    return gExternalLoader != nullptr ? gExternalLoader(path) : nullptr;
}

namespace nSoundFilesTesting {
void SetFullWaveCodecProbe(bool full) {
    gFullWaveCodecProbe = full;
}
} // namespace nSoundFilesTesting

// ---- the built-in decoders ----

cDecodedSound::~cDecodedSound() {
    Free();
}

// Can be called repeatedly, since freeing null does nothing. With all fields at zero, a null data
// pointer is the sign of an empty object.
void cDecodedSound::Free() {
    std::free(data);
    data = nullptr;
    byteSize = 0;
    channelCount = 0;
    bitsPerChannel = 0;
    samplingRate = 0;
    frameCount = 0;
}

// Takes ownership of a buffer that must come from malloc or calloc. It must not be the buffer
// already held, because that one is freed first.
void cDecodedSound::Take(uint8_t* bytes, int32_t size, int32_t channels, int32_t bits, int32_t rate) {
    Free();
    data = bytes;
    byteSize = size;
    channelCount = channels;
    bitsPerChannel = bits;
    samplingRate = rate;
    // Samples occupy whole bytes: 24-bit stereo takes (24 + 7) / 8 * 2 = 6 bytes per frame, so 600
    // bytes are 100 frames. A zero frame size gives 0 frames instead of a division by zero.
    const int32_t frameBytes = (bits + 7) / 8 * channels;
    frameCount = frameBytes > 0 ? size / frameBytes : 0;
}

// On failure the object keeps its old data and format, so the callers here free it themselves. The
// old buffer is released by Take only after the conversion has read it.
bool cDecodedSound::ConvertPCM(int32_t rate, int32_t channels, int32_t bits) {
    if (samplingRate == rate && channelCount == channels && bitsPerChannel == bits) {
        return true;
    }
    nInternal::cPCMFormat from;
    nInternal::cPCMFormat to;
    from.channels = channelCount;
    from.rate = samplingRate;
    to.channels = channels;
    to.rate = rate;
    if (data == nullptr || !nInternal::IntegerKindOfBits(bitsPerChannel, from.kind) ||
        !nInternal::IntegerKindOfBits(bits, to.kind)) {
        return false;
    }
    uint8_t* out = nullptr;
    int32_t outBytes = 0;
    if (!ConvertWhole(from, to, data, frameCount, out, outBytes)) {
        return false;
    }
    Take(out, outBytes, channels, bits, rate);
    return true;
}

// Works in two steps: first the samples become 16-bit at the file's own rate and channel count,
// then ConvertPCM changes rate and channels to the mixer's. On failure of the second step the
// half-converted sound is dropped, so the caller never sees it.
bool DecodeToPCM16(cDecodedSound& decoded, const cWaveFormat& format, const uint8_t* bytes, int32_t count) {
    nInternal::cPCMFormat from;
    int32_t sampleBytes = 0;
    if (bytes == nullptr || count <= 0 || !SourceKind(format, from.kind, sampleBytes)) {
        return false;
    }
    from.channels = format.channels;
    from.rate = format.samplingRate;
    nInternal::cPCMFormat to = from;
    to.kind = nInternal::eSampleKind::kSigned16;
    // Whole frames only: a partial frame at the end is never read.
    const int64_t frames = int64_t(count) / (int64_t(sampleBytes) * format.channels);
    uint8_t* out = nullptr;
    int32_t outBytes = 0;
    if (!ConvertWhole(from, to, bytes, frames, out, outBytes)) {
        return false;
    }
    decoded.Take(out, outBytes, format.channels, 16, format.samplingRate);
    if (!decoded.ConvertPCM(GetMixerSamplingRate(), 2, 16)) {
        decoded.Free();
        return false;
    }
    return true;
}

bool DecodeWaveBytes(cDecodedSound& decoded, const uint8_t* bytes, int64_t size) {
    if (bytes == nullptr || size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0) {
        return false;
    }
    // The walk ends at the RIFF size the file declares or at the bytes there are, whichever comes first.
    const int64_t end = std::min<int64_t>(size, 8 + int64_t(ReadLE32(bytes + 4)));
    cWaveFormat format;
    bool haveFormat = false;
    int64_t position = 12;
    // A chunk header takes 8 bytes; fewer than that before the end stop the walk.
    while (position + 8 <= end) {
        const uint8_t* header = bytes + position;
        const int64_t declared = ReadLE32(header + 4);
        const int64_t start = position + 8;
        // Two lengths are kept: the available one limits what is read, the declared one moves the
        // walk on. A data chunk declaring 1000 bytes with 600 left is decoded from those 600.
        const int64_t available = std::min(declared, end - start);
        if (std::memcmp(header, "fmt ", 4) == 0) {
            // 14 bytes is the shortest form, which ends before the bits per sample.
            if (declared < 14 || available < 14) {
                return false;
            }
            const uint8_t* f = bytes + start;
            format.encoding = ReadLE16(f);
            format.channels = ReadLE16(f + 2);
            format.samplingRate = int32_t(std::min<uint32_t>(ReadLE32(f + 4), INT32_MAX));
            format.blockAlign = ReadLE16(f + 12);
            format.bitsPerSample = available >= 16 ? ReadLE16(f + 14) : 0;
            // Derives the missing width from the block: 4 bytes for two channels give 4 / 2 * 8 =
            // 16 bits.
            if (format.bitsPerSample == 0 && format.channels > 0) {
                format.bitsPerSample = format.blockAlign / format.channels * 8;
            }
            // The extensible form names its encoding in the first two bytes of its sub-format.
            if (format.encoding == 0xFFFE && available >= 26) {
                // The sub-format is 16 bytes long and starts at byte 24, so the chunk must hold 40
                // bytes for it to be complete.
                format.encoding = available >= 40 ? ReadLE16(f + 24) : 0;
            }
            haveFormat = true;
        } else if (std::memcmp(header, "data", 4) == 0 && declared != 0 && haveFormat) {
            return DecodeToPCM16(decoded, format, bytes + start, int32_t(std::min<int64_t>(available, INT32_MAX)));
        }
        // Chunks start at even offsets: a 5-byte chunk whose header is at byte 36 has its content
        // at 44, and the next header follows at 44 + 5 + 1 = 50.
        position = start + declared + (declared & 1);
    }
    return false;
}

bool DecodeWaveFile(cDecodedSound& decoded, const cFilePath& path) {
    const int fd = nPlatform::OpenFileDescriptor(path.GetNarrowText(), nPlatform::eFileOpen::kRead);
    if (fd < 0) {
        return false;
    }
    const int64_t size = nPlatform::DescriptorSize(fd);
    bool result = false;
    // Too short for the RIFF header; this also keeps mmap from being called with a length of 0,
    // which it refuses.
    if (size >= 12) {
        void* view = mmap(nullptr, size_t(size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (view != MAP_FAILED) {
            // The decoder writes its result into a buffer of its own, so the mapping can go right
            // after.
            result = DecodeWaveBytes(decoded, static_cast<const uint8_t*>(view), size);
            munmap(view, size_t(size));
        }
    }
    nPlatform::CloseDescriptor(fd);
    return result;
}

bool DecodeWithSoundFileLibrary(cDecodedSound& decoded, const cFilePath& path) {
    // libsndfile expects a zeroed structure when it opens a file for reading.
    SF_INFO info{};
    SNDFILE* file = sf_open(path.GetNarrowText(), SFM_READ, &info);
    if (file == nullptr) {
        return false;
    }
    bool result = false;
    // Two bytes for each sample, computed in 64 bits so that a long file is refused by the check
    // below instead of wrapping around.
    const int64_t bytes = int64_t(info.frames) * info.channels * 2;
    if (info.channels >= 1 && info.channels <= nInternal::cPCMConverter::kMaxChannels && info.samplerate > 0 &&
        info.frames > 0 && bytes <= INT32_MAX) {
        auto* buffer = static_cast<uint8_t*>(std::calloc(size_t(bytes), 1));
        if (buffer != nullptr) {
            const sf_count_t read = sf_readf_short(file, reinterpret_cast<short*>(buffer), info.frames);
            if (read > 0) {
                // The size comes from the frames really read, which may be fewer than the header
                // announced. From here on the buffer belongs to the decoded sound, so only the
                // other branch frees it.
                decoded.Take(buffer, int32_t(read * info.channels * 2), info.channels, 16, info.samplerate);
                result = decoded.ConvertPCM(GetMixerSamplingRate(), 2, 16);
                if (!result) {
                    decoded.Free();
                }
            } else {
                std::free(buffer);
            }
        }
    }
    sf_close(file);
    return result;
}

// ---- cDataMemory ----

cDataMemory::cDataMemory(const cFilePath& path) : mPath(path) {
    // A constructor cannot return the error code; a failed load shows as a channel count of 0,
    // which GetSoundDataCache tests.
    LoadFile();
}

cDataMemory::~cDataMemory() {
    delete mDecoded;
}

int32_t cDataMemory::LoadFile() {
    delete mDecoded;
    mDecoded = new cDecodedSound;
    if (!DecodeWaveFile(*mDecoded, mPath)) {
        // The result is not needed: both decoders leave the data pointer null on failure, and that
        // is tested next.
        DecodeWithSoundFileLibrary(*mDecoded, mPath);
    }
    if (mDecoded->data != nullptr) {
        mChannelCount = mDecoded->channelCount;
        mBitsPerChannel = mDecoded->bitsPerChannel;
        mSamplingRate = mDecoded->samplingRate;
        mSampleCount = mDecoded->frameCount;
        mChannelTypes = mChannelCount == 1   ? kChannelLayoutMono
                        : mChannelCount == 2 ? kChannelLayoutStereo
                                             : kChannelLayoutOther;
        // Points into the buffer that mDecoded owns, so it is valid only until the next load or
        // the destructor.
        mSamples = mDecoded->data;
        BuildPeaks();
        return 0;
    }
    delete mDecoded;
    mDecoded = nullptr;
    mChannelCount = 0;
    mSampleCount = 0;
    mSamples = nullptr;
    return FourCC("osim");
}

cData* cDataMemory::Clone() {
    // Decodes the file again instead of copying samples, so the clone reflects the file as it is
    // now and is empty if it has gone.
    return new cDataMemory(mPath);
}

// Frames outside the sound are filled with silence, and only those copied count as delivered; the
// return value is 0 in every case.
int32_t cDataMemory::ReadFrames(void* buffer, int32_t frameCount, int32_t& delivered, int32_t firstFrame) {
    delivered = 0;
    const int64_t bytesPerFrame = GetBytesPerFrame();
    uint8_t* target = static_cast<uint8_t*>(buffer);
    int64_t n = frameCount;
    int64_t s = firstFrame;
    // Asking for 100 frames from -30 clears all 100, then moves the target on by 30 frames and
    // goes on with 70 from frame 0.
    if (s < 0) {
        std::memset(target, 0, size_t(std::max<int64_t>(n, 0) * bytesPerFrame));
        n += s;
        if (n < 1) {
            return 0;
        }
        target += -s * bytesPerFrame;
        s = 0;
    }
    // With 1000 frames in the sound, 100 from frame 950 clear the target and then copy 50, so the
    // rest stays silent.
    if (s + n > mSampleCount) {
        std::memset(target, 0, size_t(std::max<int64_t>(n, 0) * bytesPerFrame));
        n = mSampleCount - s;
        if (n < 1) {
            return 0;
        }
    }
    if (n < 1) {
        return 0;
    }
    std::memcpy(target, mSamples + s * bytesPerFrame, size_t(n * bytesPerFrame));
    delivered = int32_t(n);
    return 0;
}

// ---- the one entry ----

cDataCache* GetSoundDataCache(const cFilePath& path, bool forced) {
    if (!forced) {
        if (cDataCache* found = FindSoundDataCache(path)) {
            // Adds a reference for the caller, who thus has one to release whether the cache was
            // found or newly opened.
            found->Retain();
            return found;
        }
    }
    if (cDataCache* opened = OpenSoundWithMediaLibrary(path)) {
        return opened;
    }
    auto* memory = new cDataMemory(path);
    cDataCache* copy = nullptr;
    if (memory->GetChannelCount() != 0) {
        copy = new cDataCache(*static_cast<cData*>(memory));
        // No channels means that the copy failed; it is released and the caller gets null.
        if (copy->GetChannelCount() == 0) {
            copy->Release();
            copy = nullptr;
        }
    }
    // The cache has its own frames by now, so the decoded original can go.
    memory->Release();
    return copy;
}

// ---- reloading ----

void SetReloadSoundHooks(const cReloadSoundHooks& hooks) {
    gReloadHooks = hooks;
}

const cReloadSoundHooks& GetReloadSoundHooks() {
    return gReloadHooks;
}

// Existing files are loaded again. For a missing one whose sound is still held, the search list is
// tried first and the user is asked only if that fails. The caller's list is changed along the way
// by added folders and by the wish not to be asked.
void ReloadSoundFiles(const cFilePathList& paths, cFilePathList& searchList) {
    cProgressBarInterface* progress = nullptr;
    nBase::nUserInteraction::CreateProgressBar(progress);
    if (progress != nullptr) {
        progress->SetTitle(nBase::nUserInteraction::LocalizedText(kLocalizedReloadTitle));
        progress->SetTotal(paths.Count());
        progress->Show();
    }
    for (int32_t i = 0; i < paths.Count(); ++i) {
        const cFilePath& path = paths.Get(i);
        if (path.Exists()) {
            ReloadSoundDataWithPath(path);
        } else if (cDataCache* cache = FindSoundDataCache(path); cache != nullptr && !cache->IsForceSave()) {
            cFilePath found;
            if (path.LocateIn(searchList, found, false) == 0) {
                cache->Relocate(found);
            } else if (!searchList.IsNoPrompt()) {
                const int32_t answer =
                    gReloadHooks.askMissingFile != nullptr ? gReloadHooks.askMissingFile(path, searchList) : 0;
                if (answer == 1 || answer == 2) {
                    if (progress != nullptr) {
                        progress->Hide();
                    }
                    cFilePath chosen;
                    if (gReloadHooks.chooseFile != nullptr && gReloadHooks.chooseFile(path, chosen)) {
                        cache->Relocate(chosen);
                        // Answer 2 also remembers the chosen file's folder, so later missing files
                        // that lie there are found by LocateIn without a question.
                        if (answer == 2) {
                            searchList.AddUnique(chosen.GetParent());
                        }
                    }
                    if (progress != nullptr) {
                        progress->Show();
                    }
                } else if (answer == 4) {
                    // Stays set in the caller's list: the remaining missing files are still
                    // searched for, but no longer asked about.
                    searchList.SetNoPrompt(true);
                }
            }
        }
        if (progress != nullptr) {
            progress->SetPosition(i + 1);
        }
    }
    delete progress;
}

} // namespace nSound
