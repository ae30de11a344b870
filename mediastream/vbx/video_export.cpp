/*
 * Writes a movie as an AVI file, through a temporary file beside the target that takes the
 * target's name when complete. Create sets up the streams, encoders and converters; PutVideoSample
 * and PutAudioSample then turn pictures and sound into packets, which FFmpeg interleaves into the
 * file. Uncompressed pictures go straight into packets, while other pictures and the sound pass
 * through an encoder and WritePacket. Teardown must come last: it drains the encoders, writes the
 * trailer and does the rename. Discard frees everything and removes an unfinished file, so a
 * failed or abandoned movie leaves the target path as it was.
 */
#include "mediastream/vbx/video_export.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "mediastream/vbx/codec_list.h"
#include "mediastream/vbx/video_loader.h"

namespace {

// Sound is handed to an encoder in blocks of this many frames when the encoder takes any length.
constexpr int kPcmBlockFrames = 1024;

// The permission bits a file made with open(..., 0666) gets: 0666 less the process's umask, read from the kernel's
// status of this process so that the mask itself is never changed (other threads make files meanwhile); 022 when
// the status does not say.
mode_t NewFileMode() {
    mode_t mask = 022;
    if (FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[128];
        while (std::fgets(line, sizeof line, status) != nullptr) {
            if (std::strncmp(line, "Umask:", 6) == 0) {
                // The kernel prints the mask in octal, hence base 8: "0022" gives 0666 & ~022 =
                // 0644.
                mask = mode_t(std::strtoul(line + 6, nullptr, 8));
                break;
            }
        }
        std::fclose(status);
    }
    return 0666 & ~mask;
}

// Serves files and folders alike, with O_DIRECTORY in the flags for a folder. fsync acts on the
// file and not just on this descriptor, so data written through another, already closed descriptor
// is covered too.
bool SyncPath(const std::string& path, int flags) {
    const int fd = open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool synced = fsync(fd) == 0;
    close(fd);
    return synced;
}

// "/a/b.avi" gives "/a" and "b.avi" gives ".". A slash at position 0 is handled apart, because the
// substring before it would be empty.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The formats are interleaved ones, so the resampler needs a single input pointer.
// AV_SAMPLE_FMT_NONE marks a depth the writer cannot take, and Create uses it for that test.
AVSampleFormat InputSampleFormat(int32_t bits) {
    switch (bits) {
    case 8:
        return AV_SAMPLE_FMT_U8;
    case 16:
        return AV_SAMPLE_FMT_S16;
    case 32:
        return AV_SAMPLE_FMT_S32;
    default:
        return AV_SAMPLE_FMT_NONE;
    }
}

} // namespace

// Turns each pair of BGRA pixels, 8 bytes, into 4 bytes: U, Y, V, Y. Both colour values come from
// the first pixel of the pair, and n / 2 pairs are converted.
void BGRAToUYVY(uint8_t* output, const uint8_t* input, int32_t n) {
    if (n < 2) {
        return;
    }
    for (int32_t i = 0; i < n / 2; ++i) {
        const int32_t b0 = input[0], g0 = input[1], r0 = input[2];
        const int32_t b1 = input[4], g1 = input[5], r1 = input[6];
        // Fixed-point sums scaled by 4096. The constant 526336 is 128.5 * 4096 and 67584 is 16.5 *
        // 4096: the offset plus a half for rounding. White gives a brightness of (3516 * 255 +
        // 67584) >> 12 = 235 and black gives 16; for both, the two colour values are 128.
        output[0] = uint8_t((1799 * b0 - 1191 * g0 - 607 * r0 + 526336) >> 12);
        output[1] = uint8_t((1051 * r0 + 2064 * g0 + 401 * b0 + 67584) >> 12);
        output[2] = uint8_t((1799 * r0 - 1506 * g0 - 295 * b0 + 526336) >> 12);
        output[3] = uint8_t((1051 * r1 + 2064 * g1 + 401 * b1 + 67584) >> 12);
        input += 8;
        output += 4;
    }
}

// A writer deleted without Teardown still closes and removes its temporary file.
cVideoExport::~cVideoExport() {
    Discard();
}

// Brings the writer back to the state before Build. Create relies on this between its two
// attempts, so a resource added to Build needs its release and reset here. It also copes with
// members that were not made yet.
void cVideoExport::Discard() {
    if (mFormat != nullptr) {
        // avformat_free_context does not close a file the caller opened, so this has to come
        // first.
        avio_closep(&mFormat->pb);
        avformat_free_context(mFormat);
        mFormat = nullptr;
    }
    // A name in mTemporary means that a file on disk belongs to this writer. Teardown clears the
    // name after its rename.
    if (!mTemporary.empty()) {
        unlink(mTemporary.c_str());
        mTemporary.clear();
    }
    // The streams belonged to the format context and went with it, so these pointers are just
    // cleared.
    mVideoStream = nullptr;
    mAudioStream = nullptr;
    avcodec_free_context(&mVideoCodec);
    avcodec_free_context(&mAudioCodec);
    av_frame_free(&mVideoFrame);
    av_frame_free(&mAudioFrame);
    av_packet_free(&mPacket);
    if (mFifo != nullptr) {
        av_audio_fifo_free(mFifo);
        mFifo = nullptr;
    }
    sws_freeContext(mScaler);
    mScaler = nullptr;
    swr_free(&mResampler);
    // -1 means that pictures go through an encoder; 0 to 3 is one of the uncompressed layouts.
    mRawKind = -1;
    mRawFrame.clear();
    mVideoTime = 0;
    mSoundTime = 0;
}

bool cVideoExport::Create(const char* path, int32_t width, int32_t height, double framesPerSecond, int32_t channels,
                          int32_t bitsPerSample, int32_t sampleRate, bool rgb32) {
    // The negated comparison also turns away a frame rate that is not a number. The size test
    // keeps four bytes per pixel, with two spare rows, within an int: 1920 by 1080 needs 4 * 1920
    // * 1082 = 8309760. Later casts of picture sizes to int depend on it.
    if (path == nullptr || path[0] == '\0' || width <= 0 || height <= 0 || width > kVBXMaxSide ||
        height > kVBXMaxSide || 4 * int64_t(width) * (int64_t(height) + 2) > INT32_MAX || !(framesPerSecond > 0.0) ||
        framesPerSecond > kVBXMaxFramesPerSecond) {
        return false;
    }
    // FFmpeg has one log level for the whole process, so this silences its messages outside the
    // writer too.
    av_log_set_level(AV_LOG_QUIET);
    mPath = path;
    mWidth = width;
    mHeight = height;
    mFramesPerSecond = framesPerSecond;
    mRgb32 = rgb32;
    mChannels = channels;
    mBitsPerSample = bitsPerSample;
    mSampleRate = sampleRate;
    // Sound the writer cannot take is left out, as sound whose stream cannot be built is.
    const bool soundUsable = channels > 0 && channels <= 8 && InputSampleFormat(bitsPerSample) != AV_SAMPLE_FMT_NONE &&
                             sampleRate > 0 && sampleRate <= kVBXMaxSampleRate;
    if (soundUsable && Build(true)) {
        return true;
    }
    // Build can stop at any step, so its remains, the temporary file among them, are cleared
    // before the attempt without sound.
    Discard();
    mChannels = 0;
    if (Build(false)) {
        return true;
    }
    Discard();
    return false;
}

// Makes the temporary file, the streams and the header, in that order; the streams must exist
// before avformat_write_header. On failure it returns with things half built and leaves the
// cleaning to Create.
bool cVideoExport::Build(bool withSound) {
    cCodec* list = cCodec::GetCodecList();
    if (list == nullptr) {
        return false;
    }
    // Copied out before the list is marked stale, because the next GetCodecList makes a new list
    // with its selections at 0.
    const int32_t videoEntry = list->mSelectedVideo;
    // Every writer leaves the list to be built again on its next use.
    cCodec::MarkStale();
    mHasSound = withSound;

    // A temporary file beside the target, renamed over it when the movie is complete.
    std::string pattern = mPath + ".XXXXXX";
    // mkstemp writes the chosen letters into the buffer it is given, so it needs a writable copy
    // that ends in a zero byte.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        return false;
    }
    // mkstemp makes the file private to its owner; the movie gets the bits every other file the program saves gets.
    const int modeSet = fchmod(fd, NewFileMode());
    // The descriptor has done its work: FFmpeg opens the file again by name below.
    close(fd);
    if (modeSet != 0) {
        // mTemporary is not set yet, so Discard would not know about this file and it is removed
        // by hand.
        unlink(name.data());
        return false;
    }
    // From here on Discard removes the file.
    mTemporary = name.data();

    if (avformat_alloc_output_context2(&mFormat, nullptr, "avi", nullptr) < 0 || mFormat == nullptr) {
        return false;
    }
    mPacket = av_packet_alloc();
    // The picture stream is added first and so gets index 0; the sound stream follows it.
    if (mPacket == nullptr || !BuildVideo(videoEntry) || (withSound && !BuildSound())) {
        return false;
    }
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    // The "file:" prefix keeps a path with a colon in it from being read as the name of another
    // protocol.
    const std::string url = "file:" + mTemporary;
    const int opened = avio_open2(&mFormat->pb, url.c_str(), AVIO_FLAG_WRITE, nullptr, &options);
    // avio_open2 leaves options it did not use in the dictionary, so it is freed whether the open
    // worked or not.
    av_dict_free(&options);
    return opened >= 0 && avformat_write_header(mFormat, nullptr) >= 0;
}

bool cVideoExport::BuildVideo(int32_t entry) {
    // Turns the rate into a fraction: 25.0 becomes 25/1 and 29.97 becomes 2997/100. The time base
    // is its inverse, so one tick is one picture.
    const AVRational rate = av_d2q(mFramesPerSecond, 1000000);
    mVideoStream = avformat_new_stream(mFormat, nullptr);
    if (mVideoStream == nullptr) {
        return false;
    }
    mVideoStream->time_base = av_inv_q(rate);
    mVideoStream->avg_frame_rate = rate;
    // Uncompressed layouts need no encoder. mVideoCodec stays null, and Teardown takes that as
    // nothing to drain.
    if (entry >= cCodec::kUncompressedUYVY && entry <= cCodec::kUncompressedBGR32) {
        static const AVPixelFormat kFormats[] = {AV_PIX_FMT_UYVY422, AV_PIX_FMT_YUYV422, AV_PIX_FMT_BGR24,
                                                 AV_PIX_FMT_BGRA};
        static const int kBits[] = {16, 16, 24, 32};
        mRawKind = entry;
        AVCodecParameters* parameters = mVideoStream->codecpar;
        parameters->codec_type = AVMEDIA_TYPE_VIDEO;
        parameters->codec_id = AV_CODEC_ID_RAWVIDEO;
        parameters->width = mWidth;
        parameters->height = mHeight;
        parameters->format = kFormats[entry];
        parameters->bits_per_coded_sample = kBits[entry];
        parameters->codec_tag = entry == cCodec::kUncompressedUYVY   ? MKTAG('U', 'Y', 'V', 'Y')
                                : entry == cCodec::kUncompressedYUY2 ? MKTAG('Y', 'U', 'Y', '2')
                                                                     : 0;
        // Rows are filled up to a multiple of 4 bytes. A width of 5 gives 3 pairs * 4 = 12 bytes
        // for the two YUV layouts, (15 + 3) & ~3 = 16 for BGR24 and 20 for BGR32.
        mRawRowBytes = entry <= cCodec::kUncompressedYUY2    ? ((mWidth + 1) / 2) * 4
                       : entry == cCodec::kUncompressedBGR24 ? (mWidth * 3 + 3) & ~3
                                                             : mWidth * 4;
        mRawFrame.assign(size_t(mRawRowBytes) * size_t(mHeight), 0);
        return true;
    }

    const AVCodec* codec = nullptr;
    int width = mWidth;
    int height = mHeight;
    AVRational codecRate = rate;
    AVPixelFormat format = AV_PIX_FMT_NONE;
    if (entry == cCodec::kDV) {
        // DV has two picture systems; the one nearer the movie's height is taken, the picture scaled to it.
        codec = avcodec_find_encoder(AV_CODEC_ID_DVVIDEO);
        // A height of 540 is 36 from 576 and 60 from 480, so it takes 576 lines. At 528 the
        // distances are equal and 480 wins.
        const bool pal = std::abs(mHeight - 576) < std::abs(mHeight - 480);
        width = 720;
        height = pal ? 576 : 480;
        codecRate = pal ? AVRational{25, 1} : AVRational{30000, 1001};
        format = pal ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_YUV411P;
        mVideoStream->time_base = av_inv_q(codecRate);
        mVideoStream->avg_frame_rate = codecRate;
    } else {
        // Build marked the list stale, so this call makes a new one. The index still fits because
        // the list is built in the same order. The encoder it points to is FFmpeg's own and
        // outlives the list.
        cCodec* list = cCodec::GetCodecList();
        const cCodec::cVideoEntry* videoEntry = list != nullptr ? list->Video(entry) : nullptr;
        codec = videoEntry != nullptr ? videoEntry->codec : nullptr;
        if (codec != nullptr && codec->pix_fmts != nullptr) {
            // The encoder's own first choice among the layouts a conversion can produce.
            for (const AVPixelFormat* f = codec->pix_fmts; *f != AV_PIX_FMT_NONE; ++f) {
                if (sws_isSupportedOutput(*f)) {
                    format = *f;
                    break;
                }
            }
        }
    }
    if (codec == nullptr || format == AV_PIX_FMT_NONE) {
        return false;
    }
    mVideoCodec = avcodec_alloc_context3(codec);
    mVideoFrame = av_frame_alloc();
    if (mVideoCodec == nullptr || mVideoFrame == nullptr) {
        return false;
    }
    mVideoCodec->width = width;
    mVideoCodec->height = height;
    mVideoCodec->pix_fmt = format;
    mVideoCodec->time_base = av_inv_q(codecRate);
    mVideoCodec->framerate = codecRate;
    // A quarter of a bit for each pixel, but at least 800000: 1920 by 1080 at 25 gives 12960000,
    // while 320 by 240 at 25 gives 480000 and is raised to 800000.
    mVideoCodec->bit_rate = std::max<int64_t>(800000, int64_t(double(width) * height * av_q2d(codecRate) / 4.0));
    mVideoCodec->thread_count = 0;
    if (mFormat->oformat->flags & AVFMT_GLOBALHEADER) {
        mVideoCodec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    // The stream's parameters are copied after the open, since opening the encoder can fill in
    // header data that the file needs.
    if (avcodec_open2(mVideoCodec, codec, nullptr) < 0 ||
        avcodec_parameters_from_context(mVideoStream->codecpar, mVideoCodec) < 0) {
        return false;
    }
    mVideoFrame->format = format;
    mVideoFrame->width = width;
    mVideoFrame->height = height;
    // The buffer's size follows from the format, width and height, so these must be set before
    // this call.
    if (av_frame_get_buffer(mVideoFrame, 0) < 0) {
        return false;
    }
    // The scaler reads pictures of exactly the writer's size; PutVideoSample brings other sources
    // to that size first.
    mScaler =
        sws_getContext(mWidth, mHeight, AV_PIX_FMT_BGRA, width, height, format, SWS_BICUBIC, nullptr, nullptr, nullptr);
    return mScaler != nullptr;
}

bool cVideoExport::BuildSound() {
    cCodec* list = cCodec::GetCodecList();
    const cCodec::cAudioEntry* entry = list != nullptr ? list->Audio(list->mSelectedAudio) : nullptr;
    // An encoder list without audio entries ends here, and Create then tries again without sound.
    if (entry == nullptr || entry->codec == nullptr) {
        return false;
    }
    const AVCodec* codec = entry->codec;
    mAudioCodec = avcodec_alloc_context3(codec);
    mAudioFrame = av_frame_alloc();
    mAudioStream = avformat_new_stream(mFormat, nullptr);
    if (mAudioCodec == nullptr || mAudioFrame == nullptr || mAudioStream == nullptr) {
        return false;
    }
    // The encoder's first format is the starting choice, and 16-bit interleaved replaces it
    // wherever the encoder offers that.
    AVSampleFormat format = codec->sample_fmts != nullptr ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    if (codec->sample_fmts != nullptr) {
        for (const AVSampleFormat* f = codec->sample_fmts; *f != AV_SAMPLE_FMT_NONE; ++f) {
            if (*f == AV_SAMPLE_FMT_S16) {
                format = *f;
            }
        }
    }
    mAudioCodec->sample_fmt = format;
    mAudioCodec->sample_rate = entry->sampleRate;
    av_channel_layout_default(&mAudioCodec->ch_layout, entry->channels);
    mAudioCodec->time_base = AVRational{1, entry->sampleRate};
    // PCM entries carry 0 here, as their rate follows from the sample format.
    if (entry->bitRate > 0) {
        mAudioCodec->bit_rate = entry->bitRate;
    }
    if (avcodec_open2(mAudioCodec, codec, nullptr) < 0 ||
        avcodec_parameters_from_context(mAudioStream->codecpar, mAudioCodec) < 0) {
        return false;
    }
    mAudioStream->time_base = mAudioCodec->time_base;

    AVChannelLayout in{};
    av_channel_layout_default(&in, mChannels);
    // One converter changes channels, sample format and rate together: 44100 mono can go in and
    // 48000 stereo come out.
    const int made = swr_alloc_set_opts2(&mResampler, &mAudioCodec->ch_layout, format, entry->sampleRate, &in,
                                         InputSampleFormat(mBitsPerSample), mSampleRate, 0, nullptr);
    av_channel_layout_uninit(&in);
    if (made < 0 || swr_init(mResampler) < 0) {
        return false;
    }
    // 1024 frames is just the starting size; the FIFO grows when more is written to it.
    mFifo = av_audio_fifo_alloc(format, entry->channels, kPcmBlockFrames);
    return mFifo != nullptr;
}

// Sends one frame and writes the packets the encoder has ready, which may be none or several. A
// null frame tells the encoder that the input is over, and the loop then runs until the
// end-of-stream answer.
bool cVideoExport::WritePacket(AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
    if (avcodec_send_frame(codec, frame) < 0) {
        return false;
    }
    for (;;) {
        const int received = avcodec_receive_packet(codec, mPacket);
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) {
            return true;
        }
        if (received < 0) {
            return false;
        }
        // The encoder counts time in its own base, and writing the header may have given the
        // stream another one.
        av_packet_rescale_ts(mPacket, codec->time_base, stream->time_base);
        mPacket->stream_index = stream->index;
        // The call takes over the packet's data and leaves mPacket blank, ready for the next turn.
        if (av_interleaved_write_frame(mFormat, mPacket) < 0) {
            // The mark stays set, so Teardown will not rename a file in which a packet is missing.
            mFailed = true;
            return false;
        }
    }
}

bool cVideoExport::PutVideoSample(const tVBXImage* source) {
    if (mFormat == nullptr || mFinished || source == nullptr || source->pixels == nullptr || source->width <= 0 ||
        source->height <= 0) {
        return false;
    }
    // Just the area that source and movie share is copied, from the top left corner of both.
    const int32_t w = std::min(mWidth, source->width);
    const int32_t h = std::min(mHeight, source->height);
    if (mRawKind >= 0) {
        // FFmpeg's AVI multiplexer declares uncompressed RGB pictures top-down (a negative height), so every layout
        // is written with its top row first.
        for (int32_t i = 0; i < h; ++i) {
            const int32_t row = i;
            // Source rows lie source->width pixels apart, even when fewer of them are used.
            const uint8_t* from = reinterpret_cast<const uint8_t*>(source->pixels + int64_t(row) * source->width);
            uint8_t* to = mRawFrame.data() + size_t(i) * size_t(mRawRowBytes);
            switch (mRawKind) {
            case cCodec::kUncompressedUYVY:
                BGRAToUYVY(to, from, w);
                break;
            case cCodec::kUncompressedYUY2:
                BGRAToUYVY(to, from, w);
                // YUY2 holds the same values as UYVY with the bytes of each pair exchanged: U Y V
                // Y becomes Y U Y V.
                for (int32_t g = 0; g < w / 2; ++g) {
                    std::swap(to[4 * g], to[4 * g + 1]);
                    std::swap(to[4 * g + 2], to[4 * g + 3]);
                }
                break;
            case cCodec::kUncompressedBGR24:
                // The fourth byte of each source pixel is dropped; blue, green and red keep their
                // order.
                for (int32_t x = 0; x < w; ++x) {
                    to[3 * x] = from[4 * x];
                    to[3 * x + 1] = from[4 * x + 1];
                    to[3 * x + 2] = from[4 * x + 2];
                }
                break;
            default:
                std::memcpy(to, from, size_t(w) * 4);
                break;
            }
        }
        if (av_new_packet(mPacket, int(mRawFrame.size())) < 0) {
            return false;
        }
        // FFmpeg may hold the packet back while it interleaves, so the packet gets its own copy
        // and mRawFrame is free for the next picture.
        std::memcpy(mPacket->data, mRawFrame.data(), mRawFrame.size());
        mPacket->stream_index = mVideoStream->index;
        // mVideoTime counts pictures. At 25 a second, picture 50 lies at 2 seconds, whatever time
        // base the stream has.
        mPacket->pts = mPacket->dts =
            av_rescale_q(mVideoTime, av_inv_q(av_d2q(mFramesPerSecond, 1000000)), mVideoStream->time_base);
        mPacket->duration = av_rescale_q(1, av_inv_q(av_d2q(mFramesPerSecond, 1000000)), mVideoStream->time_base);
        // An uncompressed picture depends on no other, so each one is a key frame.
        mPacket->flags |= AV_PKT_FLAG_KEY;
        ++mVideoTime;
        if (av_interleaved_write_frame(mFormat, mPacket) < 0) {
            mFailed = true;
            return false;
        }
        return true;
    }

    // The encoder may still hold the frame sent last time; this call then gives mVideoFrame a
    // buffer of its own, so that writing does not change the earlier picture.
    if (av_frame_make_writable(mVideoFrame) < 0) {
        return false;
    }
    const uint8_t* pixels = reinterpret_cast<const uint8_t*>(source->pixels);
    int stride = source->width * 4;
    // A taller source of the same width is used in place, since its extra rows are simply not
    // read. Other differences in size need the copy.
    if (w != mWidth || h != mHeight || source->width != mWidth) {
        // A source of another size is placed at the top left of a black picture of the writer's size.
        mConverted.assign(size_t(mWidth) * 4 * size_t(mHeight), 0);
        for (int32_t y = 0; y < h; ++y) {
            std::memcpy(mConverted.data() + size_t(y) * size_t(mWidth) * 4, source->pixels + int64_t(y) * source->width,
                        size_t(w) * 4);
        }
        pixels = mConverted.data();
        stride = mWidth * 4;
    }
    const uint8_t* planes[4] = {pixels, nullptr, nullptr, nullptr};
    const int strides[4] = {stride, 0, 0, 0};
    sws_scale(mScaler, planes, strides, 0, mHeight, mVideoFrame->data, mVideoFrame->linesize);
    // The encoder's time base is one picture long, so the plain count serves as the time.
    mVideoFrame->pts = mVideoTime++;
    return WritePacket(mVideoCodec, mVideoStream, mVideoFrame);
}

// Takes sound from the FIFO in blocks of the encoder's length. Without flush, a remainder shorter
// than a block waits for more sound. With blocks of 1152, 3000 frames give two blocks and leave
// 696; a flush then sends those 696 as the last block.
bool cVideoExport::EncodeAudio(bool flush) {
    const int blockFrames = mAudioCodec->frame_size > 0 ? mAudioCodec->frame_size : kPcmBlockFrames;
    while (av_audio_fifo_size(mFifo) >= blockFrames || (flush && av_audio_fifo_size(mFifo) > 0)) {
        const int available = std::min(av_audio_fifo_size(mFifo), blockFrames);
        // A short last block is padded with silence for encoders that take only whole blocks.
        const bool wholeOnly =
            mAudioCodec->frame_size > 0 &&
            !(mAudioCodec->codec->capabilities & (AV_CODEC_CAP_SMALL_LAST_FRAME | AV_CODEC_CAP_VARIABLE_FRAME_SIZE));
        const int frames = wholeOnly ? blockFrames : available;
        // Each block gets a new buffer because the encoder may still hold the last one. The unref
        // also clears the frame's fields, so they are set again below.
        av_frame_unref(mAudioFrame);
        mAudioFrame->nb_samples = frames;
        mAudioFrame->format = mAudioCodec->sample_fmt;
        mAudioFrame->sample_rate = mAudioCodec->sample_rate;
        if (av_channel_layout_copy(&mAudioFrame->ch_layout, &mAudioCodec->ch_layout) < 0 ||
            av_frame_get_buffer(mAudioFrame, 0) < 0) {
            return false;
        }
        // The silence must be laid down before the read, which overwrites the first available
        // frames and leaves the padding behind them silent.
        av_samples_set_silence(mAudioFrame->extended_data, 0, frames, mAudioCodec->ch_layout.nb_channels,
                               mAudioCodec->sample_fmt);
        if (av_audio_fifo_read(mFifo, reinterpret_cast<void**>(mAudioFrame->extended_data), available) < available) {
            return false;
        }
        // Sound time is counted in frames at the encoder's rate, padding included, which matches
        // its time base of 1 / rate.
        mAudioFrame->pts = mSoundTime;
        mSoundTime += frames;
        if (!WritePacket(mAudioCodec, mAudioStream, mAudioFrame)) {
            return false;
        }
    }
    return true;
}

bool cVideoExport::PutAudioSample(const void* data, int64_t frames) {
    // When the movie was made without sound, the samples are accepted and dropped, so the caller
    // can go on as usual.
    if (!mHasSound) {
        return true;
    }
    if (mFormat == nullptr || mFinished || data == nullptr || frames < 0) {
        return false;
    }
    // Counted in the caller's format, not the encoder's: 16-bit stereo gives 2 * 2 = 4.
    const int64_t bytesPerFrame = int64_t(mBitsPerSample / 8) * mChannels;
    const uint8_t* from = static_cast<const uint8_t*>(data);
    std::vector<uint8_t*> planes(size_t(std::max(mAudioCodec->ch_layout.nb_channels, 1)));
    while (frames > 0) {
        // Long input is cut up to keep the conversion buffer small and the count within an int:
        // 150000 frames go as 65536, 65536 and 18928.
        const int block = int(std::min<int64_t>(frames, 65536));
        // An upper bound that includes input the resampler still holds from earlier calls; the
        // number really converted comes from swr_convert.
        const int room = swr_get_out_samples(mResampler, block);
        uint8_t** out = nullptr;
        if (room <= 0 || av_samples_alloc_array_and_samples(&out, nullptr, mAudioCodec->ch_layout.nb_channels, room,
                                                            mAudioCodec->sample_fmt, 0) < 0) {
            return false;
        }
        const uint8_t* in[1] = {from};
        const int converted = swr_convert(mResampler, out, room, in, block);
        const bool stored =
            converted >= 0 && av_audio_fifo_write(mFifo, reinterpret_cast<void**>(out), converted) >= converted;
        // The samples share one allocation, held by the first pointer, and the pointer array is a
        // second one. Both are freed before the result is looked at, so the failure path below
        // leaks nothing.
        av_freep(&out[0]);
        av_freep(&out);
        if (!stored || !EncodeAudio(false)) {
            return false;
        }
        from += block * bytesPerFrame;
        frames -= block;
    }
    return true;
}

bool cVideoExport::Teardown() {
    if (mFormat == nullptr || mFinished) {
        return false;
    }
    // Set before the work starts, so a second call, or a sample put after this one, is refused.
    mFinished = true;
    bool ok = !mFailed;
    if (mHasSound && mAudioCodec != nullptr) {
        // The call stands before "&& ok", so each step still runs after an earlier one has failed.
        ok = EncodeAudio(true) && ok;
        // This must follow the last sound block, as the encoder takes no more frames after the
        // null frame.
        ok = WritePacket(mAudioCodec, mAudioStream, nullptr) && ok;
    }
    if (mVideoCodec != nullptr) {
        ok = WritePacket(mVideoCodec, mVideoStream, nullptr) && ok;
    }
    // The encoders have to be drained by now, because no packet may follow the trailer.
    ok = av_write_trailer(mFormat) >= 0 && ok;
    // Closing writes out what is still buffered, so an error such as a full disk can first show up
    // here.
    ok = avio_closep(&mFormat->pb) >= 0 && ok;
    // The data is forced to disk before the rename, so that after a power cut the target name does
    // not stand for a file whose contents were not yet stored. The rename replaces an existing
    // file in one step.
    if (ok && SyncPath(mTemporary, O_RDONLY) && rename(mTemporary.c_str(), mPath.c_str()) == 0) {
        mTemporary.clear();
        // Stores the new name in the folder itself. The movie is already in place, so the outcome
        // does not change the answer.
        SyncPath(FolderOf(mPath), O_RDONLY | O_DIRECTORY);
        Discard();
        return true;
    }
    // Removes the temporary file; a movie that was at the path before is still there.
    Discard();
    return false;
}
