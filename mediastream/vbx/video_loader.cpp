#include "mediastream/vbx/video_loader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/ffmpeg_library.h"

using nPlatform::FFmpeg;

namespace {

// A forward gap up to this many frames is decoded through rather than sought.
constexpr int64_t kForwardDecodeLimit = 48;

int64_t FileSizeOf(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return -1;
    }
    return int64_t(info.st_size);
}

// A picture the program's image can hold: 4 bytes a pixel, two spare rows, the whole below 2 GiB.
bool PlausibleSize(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= kVBXMaxSide && height <= kVBXMaxSide &&
           4 * width * (height + 2) <= INT32_MAX;
}

} // namespace

cVideoLoader::cVideoLoader(const char* path, int32_t mode, const cVideoLoaderOptions& options) : mOptions(options) {
    if (path == nullptr || path[0] == '\0' || nPlatform::LoadFFmpeg() == nullptr) {
        return;
    }
    mPath = path;
    if (mode == kPictures) {
        mPicturesBuilt = BuildPictures();
    } else if (mode == kSound) {
        mSoundBuilt = BuildSound();
    }
}

cVideoLoader::~cVideoLoader() {
    // Nothing was opened when the libraries could not be loaded.
    if (nPlatform::LoadedFFmpeg() == nullptr) {
        return;
    }
    FFmpeg().sws_freeContext(mScaler);
    FFmpeg().sws_freeContext(mThreadedScaler);
    FFmpeg().swr_free(&mResampler);
    FFmpeg().av_frame_free(&mOutput);
    FFmpeg().av_frame_free(&mFrame);
    FFmpeg().av_packet_free(&mPacket);
    FFmpeg().avcodec_free_context(&mCodec);
    FFmpeg().avformat_close_input(&mFormat);
}

cVideoLoader* cVideoLoader::CreateReader(const char* path, int32_t mode, const cVideoLoaderOptions& options) {
    cVideoLoader* reader = new (std::nothrow) cVideoLoader(path, mode, options);
    if (reader == nullptr) {
        return nullptr;
    }
    const bool built = mode == kPictures ? reader->mPicturesBuilt : mode == kSound && reader->mSoundBuilt;
    if (!built) {
        delete reader;
        return nullptr;
    }
    return reader;
}

bool cVideoLoader::OpenFile(int type) {
    // Damaged files are answered through results; FFmpeg's own messages would only fill the program's output.
    FFmpeg().av_log_set_level(AV_LOG_QUIET);
    // Only the file protocol: a movie names no other resource that would be fetched on the user's behalf.
    AVDictionary* options = nullptr;
    FFmpeg().av_dict_set(&options, "protocol_whitelist", "file", 0);
    const std::string url = "file:" + mPath;
    const AVInputFormat* container = nullptr;
    if (mOptions.container != nullptr && (container = FFmpeg().av_find_input_format(mOptions.container)) == nullptr) {
        FFmpeg().av_dict_free(&options);
        return false;
    }
    const int opened = FFmpeg().avformat_open_input(&mFormat, url.c_str(), container, &options);
    FFmpeg().av_dict_free(&options);
    if (opened < 0 || FFmpeg().avformat_find_stream_info(mFormat, nullptr) < 0) {
        return false;
    }
    const AVCodec* decoder = nullptr;
    if (mOptions.firstVideoStream && type == AVMEDIA_TYPE_VIDEO) {
        mStream = -1;
        for (unsigned i = 0; i < mFormat->nb_streams && mStream < 0; ++i) {
            const AVStream* stream = mFormat->streams[i];
            if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
                (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) == 0 &&
                (decoder = FFmpeg().avcodec_find_decoder(stream->codecpar->codec_id)) != nullptr) {
                mStream = int(i);
            }
        }
    } else {
        mStream = FFmpeg().av_find_best_stream(mFormat, AVMediaType(type), -1, -1, &decoder, 0);
    }
    if (mStream < 0 || decoder == nullptr) {
        return false;
    }
    for (unsigned i = 0; i < mFormat->nb_streams; ++i) {
        if (int(i) != mStream) {
            mFormat->streams[i]->discard = AVDISCARD_ALL;
        }
    }
    mCodec = FFmpeg().avcodec_alloc_context3(decoder);
    mPacket = FFmpeg().av_packet_alloc();
    mFrame = FFmpeg().av_frame_alloc();
    if (mCodec == nullptr || mPacket == nullptr || mFrame == nullptr ||
        FFmpeg().avcodec_parameters_to_context(mCodec, mFormat->streams[mStream]->codecpar) < 0) {
        return false;
    }
    // One decoding thread for each processor this process may run on. FFmpeg's own choice (thread_count 0) adds
    // one more, which beside the conversion's slice threads leaves more threads than processors, and on two
    // processors decoded a frame in 12.4-16.6 ms against 11.1-11.5 ms with two. The frames are the same bytes whatever
    // the count. At most 16, FFmpeg's own cap for its choice.
    mCodec->thread_count = std::min(FFmpeg().av_cpu_count(), 16);
    return FFmpeg().avcodec_open2(mCodec, decoder, nullptr) >= 0;
}

bool cVideoLoader::BuildPictures() {
    if (!OpenFile(AVMEDIA_TYPE_VIDEO)) {
        return false;
    }
    AVStream* stream = mFormat->streams[mStream];
    const AVCodecParameters* parameters = stream->codecpar;
    if (!PlausibleSize(parameters->width, parameters->height)) {
        return false;
    }
    mWidth = parameters->width;
    mHeight = parameters->height;
    if (parameters->sample_aspect_ratio.num > 0 && parameters->sample_aspect_ratio.den > 0) {
        mPixelAspect = av_q2d(parameters->sample_aspect_ratio);
    }
    const AVRational rate = FFmpeg().av_guess_frame_rate(mFormat, stream, nullptr);
    double fps = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0.0;
    if (!(fps > 0.0) || fps > kVBXMaxFramesPerSecond) {
        fps = kVBXDefaultFramesPerSecond;
    }
    mFramesPerSecond = fps;

    // The frame count the container declares is taken only when its index backs it with entries that lie inside
    // the file; otherwise the pictures present are counted by reading the packets (a damaged or cut file keeps a
    // header that promises more than it holds).
    const int64_t fileSize = FileSizeOf(mPath);
    // A count estimated from the duration (a container without one) is no bound on the packets found.
    const int64_t declared = stream->nb_frames;
    int64_t inFile = 0;
    const int entries = FFmpeg().avformat_index_get_entries_count(stream);
    for (int i = 0; i < entries; ++i) {
        const AVIndexEntry* entry = FFmpeg().avformat_index_get_entry(stream, i);
        if (entry != nullptr && fileSize >= 0 && entry->pos >= 0 && entry->pos + int64_t(entry->size) <= fileSize) {
            ++inFile;
        }
    }
    int64_t count = declared;
    if (declared <= 0 || inFile < declared) {
        int64_t packets = 0;
        while (FFmpeg().av_read_frame(mFormat, mPacket) >= 0) {
            packets += mPacket->stream_index == mStream ? 1 : 0;
            FFmpeg().av_packet_unref(mPacket);
        }
        count = packets;
        if (declared > 0) {
            count = std::min(count, declared);
        }
        if (FFmpeg().av_seek_frame(mFormat, mStream, stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0,
                                   AVSEEK_FLAG_BACKWARD) < 0) {
            // A file that cannot go back cannot deliver frames by number.
            return false;
        }
        FFmpeg().avcodec_flush_buffers(mCodec);
    }
    // Every frame takes at least a byte of the file.
    if (fileSize > 0) {
        count = std::min(count, fileSize);
    }
    if (count <= 0) {
        return false;
    }
    mFrameCount = int32_t(std::min<int64_t>(count, INT32_MAX));
    return true;
}

bool cVideoLoader::BuildSound() {
    if (!OpenFile(AVMEDIA_TYPE_AUDIO)) {
        return false;
    }
    const AVCodecParameters* parameters = mFormat->streams[mStream]->codecpar;
    const int channels = parameters->ch_layout.nb_channels;
    if (channels <= 0 || parameters->sample_rate <= 0 || parameters->sample_rate > kVBXMaxSampleRate) {
        return false;
    }
    mChannels = channels == 1 ? 1 : 2;
    const AVSampleFormat format = AVSampleFormat(parameters->format);
    mBytesPerSample = format == AV_SAMPLE_FMT_U8 || format == AV_SAMPLE_FMT_U8P ? 1 : 2;
    mSampleRate = parameters->sample_rate;

    // The length is read from the packets present, never from a header that a cut file still carries.
    AVStream* stream = mFormat->streams[mStream];
    int64_t end = 0;
    bool any = false;
    while (FFmpeg().av_read_frame(mFormat, mPacket) >= 0) {
        if (mPacket->stream_index == mStream && mPacket->pts != AV_NOPTS_VALUE) {
            end = std::max(end, mPacket->pts + std::max<int64_t>(mPacket->duration, 0));
            any = true;
        }
        FFmpeg().av_packet_unref(mPacket);
    }
    if (!any) {
        return false;
    }
    const int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    mSampleCount =
        FFmpeg().av_rescale_q(std::max<int64_t>(end - start, 0), stream->time_base, AVRational{1, int(mSampleRate)});
    return FFmpeg().av_seek_frame(mFormat, mStream, start, AVSEEK_FLAG_BACKWARD) >= 0;
}

bool cVideoLoader::FindOrigin() {
    // Frames are numbered from the first picture in display order, whose timestamp need not be the stream's start:
    // an AVI stores only decoding times, so where pictures are reordered every picture comes out of the decoder
    // stamped with the time of the packet that released it, one frame or more after its own.
    if (!SeekBefore(0) || !DecodeNext()) {
        return false;
    }
    const AVStream* stream = mFormat->streams[mStream];
    const int64_t stamp = mFrame->best_effort_timestamp;
    mOrigin = stamp != AV_NOPTS_VALUE ? stamp : stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    mOriginKnown = true;
    mDecodedFrame = 0;
    return true;
}

int64_t cVideoLoader::FrameNumberOf(int64_t timestamp) const {
    const AVStream* stream = mFormat->streams[mStream];
    const double seconds = double(timestamp - mOrigin) * av_q2d(stream->time_base);
    return int64_t(std::floor(seconds * mFramesPerSecond + 0.5));
}

bool cVideoLoader::SeekBefore(int32_t frame) {
    const AVStream* stream = mFormat->streams[mStream];
    // Sought from the stream's start (on which containers seek by decoding times, which run no later than the
    // pictures'), or from the first picture's time where that is earlier.
    int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    if (mOriginKnown) {
        start = std::min(start, mOrigin);
    }
    // The first frame is sought a second before the stream's start: a container that seeks on decoding times
    // without an index of key frames (MPEG program streams) lands on the first packet at or before the time, and
    // where pictures are reordered the decoding times run ahead of the pictures', so seeking to the first picture's
    // own time lands past the first key frame and the first pictures could not be decoded.
    const double seconds = frame > 0 ? double(frame) / mFramesPerSecond : -1.0;
    const int64_t target = start + int64_t(std::floor(seconds / av_q2d(stream->time_base)));
    if (FFmpeg().av_seek_frame(mFormat, mStream, target, AVSEEK_FLAG_BACKWARD) < 0 &&
        FFmpeg().av_seek_frame(mFormat, mStream, start, AVSEEK_FLAG_BACKWARD) < 0) {
        return false;
    }
    FFmpeg().avcodec_flush_buffers(mCodec);
    mDecodedFrame = -1;
    mAtEnd = false;
    return true;
}

bool cVideoLoader::DecodeNext() {
    for (;;) {
        const int received = FFmpeg().avcodec_receive_frame(mCodec, mFrame);
        if (received >= 0) {
            return true;
        }
        if (received != AVERROR(EAGAIN) || mAtEnd) {
            return false;
        }
        if (FFmpeg().av_read_frame(mFormat, mPacket) < 0) {
            // End of the file: drain what the decoder still holds.
            mAtEnd = true;
            FFmpeg().avcodec_send_packet(mCodec, nullptr);
            continue;
        }
        if (mPacket->stream_index == mStream) {
            // A damaged packet is skipped; the decoder goes on with the next.
            FFmpeg().avcodec_send_packet(mCodec, mPacket);
        }
        FFmpeg().av_packet_unref(mPacket);
    }
}

bool cVideoLoader::ConvertWhole(tVBXImage* target) {
    const int width = mFrame->width, height = mFrame->height, format = mFrame->format;
    if (mThreadedScaler == nullptr || width != mThreadedWidth || height != mThreadedHeight ||
        format != mThreadedFormat) {
        FFmpeg().sws_freeContext(mThreadedScaler);
        mThreadedScaler = FFmpeg().sws_alloc_context();
        if (mThreadedScaler == nullptr) {
            return false;
        }
        FFmpeg().av_opt_set_int(mThreadedScaler, "srcw", width, 0);
        FFmpeg().av_opt_set_int(mThreadedScaler, "srch", height, 0);
        FFmpeg().av_opt_set_int(mThreadedScaler, "src_format", format, 0);
        FFmpeg().av_opt_set_int(mThreadedScaler, "dstw", width, 0);
        FFmpeg().av_opt_set_int(mThreadedScaler, "dsth", height, 0);
        FFmpeg().av_opt_set_int(mThreadedScaler, "dst_format", AV_PIX_FMT_BGRA, 0);
        FFmpeg().av_opt_set_int(mThreadedScaler, "sws_flags", SWS_POINT, 0);
        FFmpeg().av_opt_set_int(mThreadedScaler, "threads", 0, 0);
        if (FFmpeg().sws_init_context(mThreadedScaler, nullptr, nullptr) < 0) {
            FFmpeg().sws_freeContext(mThreadedScaler);
            mThreadedScaler = nullptr;
            return false;
        }
        mThreadedWidth = width;
        mThreadedHeight = height;
        mThreadedFormat = format;
    }
    if (mOutput == nullptr && (mOutput = FFmpeg().av_frame_alloc()) == nullptr) {
        return false;
    }
    // The target's pixels, lent to the frame (never freed through it).
    const int stride = target->width * 4;
    mOutput->buf[0] = FFmpeg().av_buffer_create(
        reinterpret_cast<uint8_t*>(target->pixels), stride * height, [](void*, uint8_t*) {}, nullptr, 0);
    if (mOutput->buf[0] == nullptr) {
        return false;
    }
    mOutput->data[0] = reinterpret_cast<uint8_t*>(target->pixels);
    mOutput->linesize[0] = stride;
    mOutput->width = width;
    mOutput->height = height;
    mOutput->format = AV_PIX_FMT_BGRA;
    const bool converted = FFmpeg().sws_scale_frame(mThreadedScaler, mOutput, mFrame) >= 0;
    FFmpeg().av_frame_unref(mOutput);
    return converted;
}

void cVideoLoader::CopyFrame(tVBXImage* target) {
    const int frameWidth = std::min(mFrame->width, mWidth);
    const int frameHeight = std::min(mFrame->height, mHeight);
    const int w = std::min(frameWidth, target->width);
    const int h = std::min(frameHeight, target->height);
    if (w <= 0 || h <= 0) {
        return;
    }
    // The common case, a target that takes the whole picture: converted straight into it, in slices on several
    // threads (the conversion costs about as much as the decoding).
    if (w == mFrame->width && h == mFrame->height && ConvertWhole(target)) {
        return;
    }
    // Whole rows of the frame go straight into the target; a target shorter than the frame gets them through a
    // scratch picture, since a conversion works on whole slices.
    const bool direct = h == frameHeight;
    mScaler = FFmpeg().sws_getCachedContext(mScaler, w, frameHeight, AVPixelFormat(mFrame->format), w, frameHeight,
                                            AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
    if (mScaler == nullptr) {
        return;
    }
    uint8_t* destination[4] = {};
    int strides[4] = {};
    if (direct) {
        destination[0] = reinterpret_cast<uint8_t*>(target->pixels);
        strides[0] = target->width * 4;
    } else {
        mScratch.resize(size_t(w) * 4 * size_t(frameHeight));
        destination[0] = mScratch.data();
        strides[0] = w * 4;
    }
    FFmpeg().sws_scale(mScaler, mFrame->data, mFrame->linesize, 0, frameHeight, destination, strides);
    if (!direct) {
        for (int y = 0; y < h; ++y) {
            std::memcpy(target->pixels + int64_t(y) * target->width, mScratch.data() + size_t(y) * strides[0],
                        size_t(w) * 4);
        }
    }
}

bool cVideoLoader::GetFrame(int32_t frame, tVBXImage* target) {
    std::lock_guard<std::mutex> hold(mLock);
    if (!mPicturesBuilt || frame < 0 || frame >= mFrameCount || target == nullptr || target->pixels == nullptr) {
        return false;
    }
    if (!mOriginKnown && !FindOrigin()) {
        mDecodedFrame = -1;
        return false;
    }
    if (frame != mDecodedFrame) {
        bool sought = false;
        int32_t margin = 0;
        // Reaching the end of the packets is no reason to seek: the decoder still holds the pictures it delays
        // (reordering and its threads, several frames), and a seek would decode the movie again from its last key
        // frame for each of them. When it has none left, DecodeNext fails and the next request seeks.
        if (mDecodedFrame < 0 || frame < mDecodedFrame || frame - mDecodedFrame > kForwardDecodeLimit) {
            if (!SeekBefore(frame)) {
                return false;
            }
            sought = true;
        }
        // Containers that seek by estimate (MPEG streams) may land past the frame, or past the last key frame
        // before it so that nothing decodes up to the end: go back further, each time twice as far, until the first
        // picture decoded lies at or before it.
        const auto goBackFurther = [&] {
            margin = margin == 0 ? int32_t(mFramesPerSecond) + 1 : margin * 2;
            return SeekBefore(std::max(frame - margin, 0));
        };
        for (;;) {
            if (!DecodeNext()) {
                if (sought && margin < frame) {
                    if (!goBackFurther()) {
                        return false;
                    }
                    continue;
                }
                mDecodedFrame = -1;
                return false;
            }
            const int64_t stamp = mFrame->best_effort_timestamp;
            mDecodedFrame = stamp != AV_NOPTS_VALUE ? FrameNumberOf(stamp) : mDecodedFrame + 1;
            if (sought && mDecodedFrame > frame && margin < frame) {
                if (!goBackFurther()) {
                    return false;
                }
                continue;
            }
            sought = false;
            if (mDecodedFrame >= frame) {
                break;
            }
        }
    }
    CopyFrame(target);
    return true;
}

int64_t cVideoLoader::SoundPositionOf(int64_t timestamp) const {
    const AVStream* stream = mFormat->streams[mStream];
    const int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    return FFmpeg().av_rescale_q(timestamp - start, stream->time_base, AVRational{1, int(mSampleRate)});
}

int32_t cVideoLoader::ConvertSound() {
    if (mResampler == nullptr) {
        AVChannelLayout out{};
        FFmpeg().av_channel_layout_default(&out, mChannels);
        AVChannelLayout in{};
        if (FFmpeg().av_channel_layout_copy(&in, &mFrame->ch_layout) < 0 || in.order == AV_CHANNEL_ORDER_UNSPEC) {
            FFmpeg().av_channel_layout_uninit(&in);
            FFmpeg().av_channel_layout_default(&in, mFrame->ch_layout.nb_channels);
        }
        const AVSampleFormat format = mBytesPerSample == 1 ? AV_SAMPLE_FMT_U8 : AV_SAMPLE_FMT_S16;
        const int made = FFmpeg().swr_alloc_set_opts2(&mResampler, &out, format, int(mSampleRate), &in,
                                                      AVSampleFormat(mFrame->format), mFrame->sample_rate, 0, nullptr);
        FFmpeg().av_channel_layout_uninit(&in);
        FFmpeg().av_channel_layout_uninit(&out);
        if (made < 0 || FFmpeg().swr_init(mResampler) < 0) {
            FFmpeg().swr_free(&mResampler);
            return 0;
        }
    }
    const int room = FFmpeg().swr_get_out_samples(mResampler, mFrame->nb_samples);
    if (room <= 0) {
        return 0;
    }
    mPcm.resize(size_t(room) * size_t(mChannels * mBytesPerSample));
    uint8_t* out[1] = {mPcm.data()};
    const int frames = FFmpeg().swr_convert(mResampler, out, room, const_cast<const uint8_t**>(mFrame->extended_data),
                                            mFrame->nb_samples);
    return std::max(frames, 0);
}

bool cVideoLoader::StreamAudio(VBXAudioCallback callback, void* user) {
    if (!mSoundBuilt || callback == nullptr || mStopRequested) {
        return true;
    }
    const AVStream* stream = mFormat->streams[mStream];
    FFmpeg().av_seek_frame(mFormat, mStream, stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0,
                           AVSEEK_FLAG_BACKWARD);
    FFmpeg().avcodec_flush_buffers(mCodec);
    mAtEnd = false;
    const int32_t bytesPerFrame = mChannels * mBytesPerSample;
    while (!mStopRequested && DecodeNext()) {
        const int32_t frames = ConvertSound();
        if (frames > 0 && !callback(user, mPcm.data(), frames, bytesPerFrame)) {
            mStopRequested = true;
        }
    }
    return true;
}

bool cVideoLoader::ReadAudio(void* buffer, int64_t first, int64_t count) {
    if (buffer == nullptr || count <= 0 || first < 0) {
        return true;
    }
    const int64_t bytesPerFrame = int64_t(mChannels) * mBytesPerSample;
    uint8_t* destination = static_cast<uint8_t*>(buffer);
    std::memset(destination, 0, size_t(count * bytesPerFrame));
    if (!mSoundBuilt) {
        return true;
    }
    const AVStream* stream = mFormat->streams[mStream];
    const int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    const int64_t target = start + FFmpeg().av_rescale_q(first, AVRational{1, int(mSampleRate)}, stream->time_base);
    if (FFmpeg().av_seek_frame(mFormat, mStream, target, AVSEEK_FLAG_BACKWARD) < 0) {
        FFmpeg().av_seek_frame(mFormat, mStream, start, AVSEEK_FLAG_BACKWARD);
    }
    FFmpeg().avcodec_flush_buffers(mCodec);
    FFmpeg().swr_free(&mResampler);
    mAtEnd = false;
    int64_t position = -1;
    while (DecodeNext()) {
        const int64_t stamp = mFrame->best_effort_timestamp;
        if (stamp != AV_NOPTS_VALUE) {
            position = SoundPositionOf(stamp);
        } else if (position < 0) {
            position = 0;
        }
        const int32_t frames = ConvertSound();
        // The overlap of this block with the requested range.
        const int64_t from = std::max(position, first);
        const int64_t to = std::min(position + frames, first + count);
        if (to > from) {
            std::memcpy(destination + (from - first) * bytesPerFrame, mPcm.data() + (from - position) * bytesPerFrame,
                        size_t((to - from) * bytesPerFrame));
        }
        position += frames;
        if (position >= first + count) {
            break;
        }
    }
    return true;
}
