/*
 * Builds the process's one list of formats a movie can be written with, by asking FFmpeg which
 * encoders it has and which of them an AVI file can hold. GetCodecList makes the list on first use
 * and again after MarkStale; the constructor fills in the video entries, then the audio entries.
 * The selections live in the list too, so a rebuild puts them back to 0 and frees the entries and
 * names handed out before. Callers find entries by index, so the order of building matters.
 */
#include "mediastream/vbx/codec_list.h"

#include <cstdio>
#include <cstring>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

std::unique_ptr<cCodec> gList;
bool gCurrent = false;

// Names from FFmpeg are ASCII; other bytes become '?'.
std::u16string Widen(const std::string& text) {
    std::u16string wide;
    wide.reserve(text.size());
    for (unsigned char c : text) {
        wide.push_back(c < 0x80 ? char16_t(c) : u'?');
    }
    return wide;
}

// Hardware wrappers and experimental encoders are left out: they fail on machines without the device or need
// options a user cannot give here.
bool UsableEncoder(const AVCodec* codec, AVMediaType type, const AVOutputFormat* avi) {
    // The iteration that feeds this test yields decoders as well as encoders, so the kind is
    // checked before the type.
    if (!av_codec_is_encoder(codec) || codec->type != type ||
        (codec->capabilities & (AV_CODEC_CAP_EXPERIMENTAL | AV_CODEC_CAP_HARDWARE)) != 0) {
        return false;
    }
    static const char* const kWrappers[] = {"_vaapi", "_nvenc", "_qsv", "_v4l2m2m", "_amf", "_omx", "_vulkan"};
    for (const char* wrapper : kWrappers) {
        if (std::strstr(codec->name, wrapper) != nullptr) {
            return false;
        }
    }
    // avformat_query_codec answers 0 for no and a negative code when it cannot tell; just a plain
    // yes counts.
    return avi != nullptr && avformat_query_codec(avi, codec->id, FF_COMPLIANCE_NORMAL) == 1;
}

// An encoder that names no sample formats counts as 16-bit; a single wider format in its list is
// enough for that too.
bool OnlyEightBit(const AVCodec* codec) {
    if (codec->sample_fmts == nullptr) {
        return false;
    }
    for (const AVSampleFormat* format = codec->sample_fmts; *format != AV_SAMPLE_FMT_NONE; ++format) {
        if (*format != AV_SAMPLE_FMT_U8 && *format != AV_SAMPLE_FMT_U8P) {
            return false;
        }
    }
    return true;
}

bool IsPcm(const AVCodec* codec) {
    return std::strncmp(codec->name, "pcm_", 4) == 0;
}

} // namespace

std::string AudioFormatName(const char* codecName, int32_t channels, int32_t sampleRate, int32_t bitsPerSample,
                            int64_t bytesPerSecond) {
    // A long codec name is cut at 259 characters. 16-bit stereo at 48000 makes 192000 bytes per
    // second, shown as "192.00 Kbps".
    char text[260];
    std::snprintf(text, sizeof text, "%s/%s - %d KHz - %d Bits : %.2f Kbps", codecName,
                  channels == 1 ? "Mono" : "Stereo", int(sampleRate), int(bitsPerSample),
                  double(bytesPerSecond) / 1000.0);
    return text;
}

cCodec::cCodec() {
    EnumerateVideoCodecs();
    EnumerateAudioCodecs();
}

cCodec* cCodec::GetCodecList() {
    if (!gCurrent || gList == nullptr) {
        gCurrent = true;
        // The old list is freed before the new one is built, so entry pointers taken earlier are
        // dead from here. If the allocation fails, gList stays null and the next call tries again.
        gList.reset();
        gList.reset(new (std::nothrow) cCodec());
    }
    return gList.get();
}

void cCodec::MarkStale() {
    gCurrent = false;
}

const cCodec::cVideoEntry* cCodec::Video(int32_t index) const {
    return index >= 0 && index < VideoCount() ? &mVideo[size_t(index)] : nullptr;
}

const cCodec::cAudioEntry* cCodec::Audio(int32_t index) const {
    return index >= 0 && index < AudioCount() ? &mAudio[size_t(index)] : nullptr;
}

void cCodec::EnumerateVideoCodecs() {
    // The order must match eFixedVideo, since the writer compares the selected index with those
    // constants.
    static const char16_t* const kFixed[] = {u"Uncompressed (UYVY)", u"Uncompressed (YUY2)", u"Uncompressed (BGR24)",
                                             u"Uncompressed (BGR32)", u"DV Video with interleaved DV Audio"};
    for (const char16_t* name : kFixed) {
        mVideo.push_back({name, nullptr});
    }
    const AVOutputFormat* avi = av_guess_format("avi", nullptr, nullptr);
    void* state = nullptr;
    while (const AVCodec* codec = av_codec_iterate(&state)) {
        // Raw pictures and DV have their fixed entries.
        if (!UsableEncoder(codec, AVMEDIA_TYPE_VIDEO, avi) || codec->id == AV_CODEC_ID_RAWVIDEO ||
            codec->id == AV_CODEC_ID_DVVIDEO || codec->pix_fmts == nullptr) {
            continue;
        }
        const char* name = codec->long_name != nullptr && codec->long_name[0] != '\0' ? codec->long_name : codec->name;
        mVideo.push_back({Widen(name), codec});
    }
}

void cCodec::EnumerateAudioCodecs() {
    const AVOutputFormat* avi = av_guess_format("avi", nullptr, nullptr);
    // 16-bit PCM first, so that entry 0 is plain sound.
    if (const AVCodec* pcm = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE)) {
        AddAudioFormats(pcm);
    }
    void* state = nullptr;
    while (const AVCodec* codec = av_codec_iterate(&state)) {
        if (codec->id != AV_CODEC_ID_PCM_S16LE && UsableEncoder(codec, AVMEDIA_TYPE_AUDIO, avi)) {
            AddAudioFormats(codec);
        }
    }
}

void cCodec::AddAudioFormats(const AVCodec* codec) {
    static const int32_t kRates[] = {48000, 44100, 22050, 11025, 8000};
    const int32_t bits = OnlyEightBit(codec) ? 8 : 16;
    const char* name = codec->long_name != nullptr && codec->long_name[0] != '\0' ? codec->long_name : codec->name;
    for (int32_t rate : kRates) {
        // A null rate list means the encoder names no limits, so the rate is kept; otherwise the
        // list ends with 0.
        if (codec->supported_samplerates != nullptr) {
            bool supported = false;
            for (const int* r = codec->supported_samplerates; *r != 0; ++r) {
                supported = supported || *r == rate;
            }
            if (!supported) {
                continue;
            }
        }
        // Stereo comes before mono, so an encoder without limits gives ten entries, from 48000
        // stereo down to 8000 mono.
        for (int32_t channels = 2; channels >= 1; --channels) {
            if (codec->ch_layouts != nullptr) {
                bool supported = false;
                for (const AVChannelLayout* layout = codec->ch_layouts; layout->nb_channels != 0; ++layout) {
                    supported = supported || layout->nb_channels == channels;
                }
                if (!supported) {
                    continue;
                }
            }
            cAudioEntry entry;
            entry.codec = codec;
            entry.sampleRate = rate;
            entry.channels = channels;
            entry.bitsPerSample = bits;
            int64_t bytesPerSecond = int64_t(rate) * channels * bits / 8;
            // Compressed formats get 64000 bits per second for each channel: stereo asks for
            // 128000, which is 16000 bytes per second in the name. PCM keeps bitRate 0, and the
            // writer then sets no rate.
            if (!IsPcm(codec)) {
                entry.bitRate = 64000 * int64_t(channels);
                bytesPerSecond = entry.bitRate / 8;
            }
            entry.name = Widen(AudioFormatName(name, channels, rate, bits, bytesPerSecond));
            mAudio.push_back(std::move(entry));
        }
    }
}
