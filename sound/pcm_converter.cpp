/*
 * Streams PCM from one sample kind, channel count and rate to another through an FFmpeg resampler
 * context. Opening builds the context and zeroes two frame counters; Convert and ConvertPlanes
 * feed Run, which counts the frames going in and coming out. Flush uses those counters to end the
 * output at its expected length and then frees the context, so the converter must be opened again
 * for the next stream. The library has no packed 24-bit kind, so such samples cross it as 32-bit
 * ones and are repacked on either side.
 */
#include "sound/internal/pcm_converter.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/ffmpeg_library.h"

namespace nSound::nInternal {
namespace {

using nPlatform::FFmpeg;

// A context exists only once the libraries are loaded.
void FreePCMResampler(SwrContext** context) {
    // swr_free also nulls the pointer, so the destructor does nothing after a Flush that has
    // already freed the context.
    if (*context != nullptr) {
        FFmpeg().swr_free(context);
    }
}

// The formats returned are interleaved ones, which is why Convert and Run pass a single plane.
// 24-bit shares S32 with 32-bit, so the kind itself must be remembered to know when to repack.
AVSampleFormat LibraryFormat(eSampleKind kind) {
    switch (kind) {
    case eSampleKind::kUnsigned8:
        return AV_SAMPLE_FMT_U8;
    case eSampleKind::kSigned16:
        return AV_SAMPLE_FMT_S16;
    case eSampleKind::kSigned24:
    case eSampleKind::kSigned32:
        return AV_SAMPLE_FMT_S32;
    case eSampleKind::kFloat32:
        return AV_SAMPLE_FMT_FLT;
    case eSampleKind::kFloat64:
        return AV_SAMPLE_FMT_DBL;
    }
    // Reached only by a value outside the enumeration; IsValid turns it into a refused format.
    return AV_SAMPLE_FMT_NONE;
}

bool IsValid(const cPCMFormat& format) {
    return format.channels >= 1 && format.channels <= cPCMConverter::kMaxChannels &&
           format.rate >= cPCMConverter::kMinRate && format.rate <= cPCMConverter::kMaxRate &&
           LibraryFormat(format.kind) != AV_SAMPLE_FMT_NONE;
}

int32_t ClampToInt(int64_t value) {
    return value > INT_MAX ? INT_MAX : value < 0 ? 0 : int32_t(value);
}

} // namespace

int32_t cPCMFormat::BytesPerSample() const {
    switch (kind) {
    case eSampleKind::kUnsigned8:
        return 1;
    case eSampleKind::kSigned16:
        return 2;
    case eSampleKind::kSigned24:
        return 3;
    case eSampleKind::kSigned32:
    case eSampleKind::kFloat32:
        return 4;
    case eSampleKind::kFloat64:
        return 8;
    }
    return 0;
}

bool IntegerKindOfBits(int32_t bits, eSampleKind& kind) {
    switch (bits) {
    case 8:
        kind = eSampleKind::kUnsigned8;
        return true;
    case 16:
        kind = eSampleKind::kSigned16;
        return true;
    case 24:
        kind = eSampleKind::kSigned24;
        return true;
    case 32:
        kind = eSampleKind::kSigned32;
        return true;
    default:
        return false;
    }
}

cPCMConverter::~cPCMConverter() {
    FreePCMResampler(&mContext);
}

bool cPCMConverter::Open(const cPCMFormat& from, const cPCMFormat& to) {
    // The old stream is dropped even if the new formats are refused, so after a failed Open, Run
    // and Flush return -1.
    FreePCMResampler(&mContext);
    if (!IsValid(from) || !IsValid(to) || nPlatform::LoadFFmpeg() == nullptr) {
        return false;
    }
    AVChannelLayout inLayout;
    FFmpeg().av_channel_layout_default(&inLayout, from.channels);
    const bool opened = OpenFromLibrary(&inLayout, int32_t(LibraryFormat(from.kind)), from.rate, to);
    FFmpeg().av_channel_layout_uninit(&inLayout);
    if (opened) {
        // Packed 24-bit sources are widened before they reach the library.
        mFrom = from;
    }
    return opened;
}

bool cPCMConverter::OpenFromLibrary(const void* channelLayout, int32_t sampleFormat, int32_t rate,
                                    const cPCMFormat& to) {
    FreePCMResampler(&mContext);
    const auto* inLayout = static_cast<const AVChannelLayout*>(channelLayout);
    if (inLayout == nullptr || inLayout->nb_channels < 1 || inLayout->nb_channels > kMaxChannels || rate < kMinRate ||
        rate > kMaxRate || !IsValid(to) || sampleFormat <= int32_t(AV_SAMPLE_FMT_NONE) ||
        sampleFormat >= int32_t(AV_SAMPLE_FMT_NB) || nPlatform::LoadFFmpeg() == nullptr) {
        return false;
    }
    AVChannelLayout outLayout;
    FFmpeg().av_channel_layout_default(&outLayout, to.channels);
    SwrContext* context = nullptr;
    // The library takes the output side first, then the input side. It copies both layouts, so
    // they can be released once the call returns.
    int result = FFmpeg().swr_alloc_set_opts2(&context, &outLayout, LibraryFormat(to.kind), to.rate,
                                              const_cast<AVChannelLayout*>(inLayout), AVSampleFormat(sampleFormat),
                                              rate, 0, nullptr);
    FFmpeg().av_channel_layout_uninit(&outLayout);
    if (result < 0 || context == nullptr) {
        FreePCMResampler(&context);
        return false;
    }
    // A mono sound plays at full level on both sides, and stereo folds down to the mean of its sides; the
    // library's own matrices would lower both by 3 dB.
    if (inLayout->nb_channels == 1 && to.channels == 2) {
        // One row per output channel and one column per input channel: with a stride of 1, both
        // outputs take the single input at full level. The matrix has to be set before swr_init.
        const double matrix[2] = {1.0, 1.0};
        result = FFmpeg().swr_set_matrix(context, matrix, 1);
    } else if (inLayout->nb_channels == 2 && to.channels == 1) {
        // A single row of two inputs: samples of 1000 and 3000 give 2000.
        const double matrix[2] = {0.5, 0.5};
        result = FFmpeg().swr_set_matrix(context, matrix, 2);
    }
    if (result < 0 || FFmpeg().swr_init(context) < 0) {
        FreePCMResampler(&context);
        return false;
    }
    // The context passes to the converter only after swr_init succeeded; on the failure paths
    // above it is still local and freed there.
    mContext = context;
    mFrom = cPCMFormat();
    mFrom.channels = inLayout->nb_channels;
    mFrom.rate = rate;
    mTo = to;
    mFramesIn = 0;
    mFramesOut = 0;
    return true;
}

int64_t cPCMConverter::ExpectedOutputFrames(int64_t sourceFrames) const {
    if (mContext == nullptr || sourceFrames <= 0) {
        return 0;
    }
    // Rounded up so that a partial last frame counts: 100 frames from 44100 to 48000 are 108.8,
    // hence 109.
    return FFmpeg().av_rescale_rnd(sourceFrames, mTo.rate, mFrom.rate, AV_ROUND_UP);
}

int64_t cPCMConverter::PendingOutputFrames() const {
    return std::max<int64_t>(0, ExpectedOutputFrames(mFramesIn) - mFramesOut);
}

int64_t cPCMConverter::MaxOutputFrames(int64_t sourceFrames) const {
    if (mContext == nullptr || sourceFrames < 0 || sourceFrames > INT_MAX) {
        return 0;
    }
    // An upper bound that includes what the resampler has buffered from earlier blocks, so it can
    // exceed the plain rate ratio.
    const int result = FFmpeg().swr_get_out_samples(mContext, int(sourceFrames));
    return result < 0 ? 0 : result;
}

int64_t cPCMConverter::Convert(const void* source, int32_t sourceFrames, void* destination, int64_t capacityFrames) {
    if (source == nullptr || sourceFrames <= 0) {
        return 0;
    }
    const uint8_t* input = static_cast<const uint8_t*>(source);
    if (mFrom.kind == eSampleKind::kSigned24) {
        // Widen each packed sample into the top three bytes of a 32-bit one.
        const size_t samples = size_t(sourceFrames) * size_t(mFrom.channels);
        mSourceScratch.resize(samples * 4);
        for (size_t i = 0; i < samples; ++i) {
            const uint8_t* s = input + i * 3;
            // The bytes 01 02 03 become 0x03020100: the sample's sign bit lands in bit 31 and the
            // low byte is zero.
            const uint32_t value = (uint32_t(s[0]) << 8) | (uint32_t(s[1]) << 16) | (uint32_t(s[2]) << 24);
            std::memcpy(mSourceScratch.data() + i * 4, &value, 4);
        }
        input = mSourceScratch.data();
    }
    const uint8_t* planes[1] = {input};
    return Run(planes, sourceFrames, destination, capacityFrames);
}

// Hands the planes on untouched, without widening, so a packed 24-bit source has to go through
// Convert instead.
int64_t cPCMConverter::ConvertPlanes(const uint8_t* const* planes, int32_t sourceFrames, void* destination,
                                     int64_t capacityFrames) {
    if (planes == nullptr || sourceFrames <= 0) {
        return 0;
    }
    return Run(planes, sourceFrames, destination, capacityFrames);
}

int64_t cPCMConverter::Flush(void* destination, int64_t capacityFrames) {
    if (mContext == nullptr) {
        return -1;
    }
    // The resampler keeps back the frames its filter has not reached yet and, for a stream shorter than the filter,
    // gives nothing at all on draining. Silence after the end lets the filter run over the last frames; the output
    // is cut at the stream's own length.
    const int64_t due = std::min(PendingOutputFrames(), std::max<int64_t>(capacityFrames, 0));
    // More silence when the rate falls: 96000 to 44100 gives 64 + 64 * 2 = 192 frames, 44100 to
    // 48000 gives 128.
    const int32_t padFrames = 64 + 64 * std::max(1, mFrom.rate / mTo.rate);
    if (FFmpeg().swr_inject_silence(mContext, padFrames) < 0) {
        FreePCMResampler(&mContext);
        return -1;
    }
    uint8_t* out = static_cast<uint8_t*>(destination);
    int64_t written = 0;
    while (written < due) {
        // Null planes mean draining. With nothing due the loop is skipped, so a null destination
        // is then accepted.
        const int64_t produced = Run(nullptr, 0, out + written * mTo.BytesPerFrame(), due - written);
        if (produced < 0) {
            FreePCMResampler(&mContext);
            return -1;
        }
        // The resampler has nothing left; without this exit the loop would never end.
        if (produced == 0) {
            break;
        }
        written += produced;
    }
    // Whatever the resampler still holds belongs to the silence: the stream is at its end.
    FreePCMResampler(&mContext);
    return written;
}

int64_t cPCMConverter::Run(const uint8_t* const* planes, int32_t sourceFrames, void* destination,
                           int64_t capacityFrames) {
    if (mContext == nullptr || destination == nullptr || capacityFrames < 0) {
        return -1;
    }
    const int capacity = ClampToInt(capacityFrames);
    uint8_t* output = static_cast<uint8_t*>(destination);
    if (mTo.kind == eSampleKind::kSigned24) {
        // The library writes four bytes per sample here, more than the caller's three-byte samples
        // have room for.
        mDestinationScratch.resize(size_t(capacity) * size_t(mTo.channels) * 4);
        output = mDestinationScratch.data();
    }
    uint8_t* outPlanes[1] = {output};
    // Input whose output does not fit is kept inside the library and comes out in later calls.
    const int produced = FFmpeg().swr_convert(mContext, outPlanes, capacity, const_cast<const uint8_t**>(planes),
                                              planes != nullptr ? sourceFrames : 0);
    if (produced < 0) {
        return -1;
    }
    // Counts real source frames only. Drained calls and injected silence stay out, or
    // PendingOutputFrames would ask for output beyond the end of the stream.
    mFramesIn += planes != nullptr ? sourceFrames : 0;
    mFramesOut += produced;
    if (mTo.kind == eSampleKind::kSigned24) {
        // Keep the top three bytes of each 32-bit sample.
        const size_t samples = size_t(produced) * size_t(mTo.channels);
        uint8_t* target = static_cast<uint8_t*>(destination);
        for (size_t i = 0; i < samples; ++i) {
            uint32_t value;
            std::memcpy(&value, mDestinationScratch.data() + i * 4, 4);
            // Drops the low byte without rounding: 0x03020100 is stored as 01 02 03.
            target[i * 3] = uint8_t(value >> 8);
            target[i * 3 + 1] = uint8_t(value >> 16);
            target[i * 3 + 2] = uint8_t(value >> 24);
        }
    }
    return produced;
}

} // namespace nSound::nInternal
