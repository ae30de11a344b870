// Exporting footage: a clip of 100 frames of 1920 x 1080 saved as a numbered PNG sequence and as an AVI movie with
// H.264, ours through the savers the export run uses, beside FFmpeg's libraries in this process doing the same
// coding of the same frames.
//
// The frames: frame k is prepared picture k % 4 (the soft pictures of the saving benchmarks: gradients with a little
// noise and areas of partial and no alpha) turned k x 8 pixels to the left, a row copy per frame on both sides, so that no two neighbouring frames are
// alike and the time is the saving's rather than the composing's. Files go to /dev/shm where it exists.
//
// PNG: ours is the PNG saver's SaveAnimation over a frame source (Mode RGBA, straight alpha, compression 5 of 10,
// which is zlib level 4), whose frames the worker pool encodes through libpng (its defaults: a filter chosen per row
// among all five by the smallest sum of differences, zlib's filtered-data strategy) on every processor, each file
// written to a temporary file and renamed over its target. The peers code the same frames, one frame per task of a
// oneTBB arena of as many threads as there are processors (one coder thread each, as each of our frames is coded by
// one worker), each into its file, from straight RGBA pictures made before timing:
// - "vs_libpng": libpng with the same settings as ours (level 4, its default filters and strategy), so both sides do
//   the same coding work and the pair is fair;
// - "vs_ffmpeg": libavcodec's PNG encoder at compression level 4 with prediction "mixed" (the same per-row filter
//   choice). It deflates with zlib's default strategy, which at the same level codes faster into files about an
//   eighth larger ("size_vs_ffmpeg", our bytes over its bytes): the two do not do the same work, so the pair compares
//   speed only.
// Ours also turns the premultiplied frames straight and renames its files, which is what saving from the program
// costs.
//
// AVI ("vs_ffmpeg"): ours is the media stream saver (saver id 1005) with the H.264 entry chosen in its codec list, as
// its codec window chooses it: it makes each frame opaque (Mode 2), hands it to the media stream library, which
// converts B, G, R, A to YUV 4:2:0 with libswscale (bicubic) and codes it with libx264 at the library's bit rate
// (width x height x rate / 4 bits a second) and its default preset, with as many coding threads as x264 takes for
// all processors, into an AVI through libavformat, written beside its target and renamed over it. FFmpeg's side does
// exactly that in this process with the same libraries and the same settings: libswscale BGRA to YUV 4:2:0 bicubic,
// libx264 with the same bit rate, time base, preset and thread count 0, libavformat's AVI muxer to a file. So both
// sides do the same work frame for frame, and the pair is fair.
#include <benchmark/benchmark.h>
#include <png.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "bench/bench_support.h"
#include "bench/internal/bench_scratch_folder.h"
#include "bench/internal/smoke_run.h"
#include "bench/internal/soft_pictures.h"
#include "formats/movie_source.h"
#include "formats/probe/image_format_registry.h"
#include "formats/savers/builtin_savers.h"
#include "formats/savers/saver_mode.h"
#include "formats/savers/saver_registry.h"
#include "foundation/file_path.h"
#include "foundation/system_info.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"
#include "mediastream/media_stream_library.h"
#include "mediastream/movie_format.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
// The sanitized smoke run only keeps the benchmark compiling and running.
constexpr int32_t kFootageFrames = 6;
#else
constexpr int32_t kFootageFrames = 100;
#endif
constexpr int32_t kFootagePictures = 4;
constexpr int32_t kFootageRate = 25;
// The horizontal turn of frame k: k x this many pixels.
constexpr int32_t kFootageShift = 8;

const std::string& FootageFolder() {
    static const cBenchScratchFolder folder("footage-export-bench");
    return folder.Path();
}

// The premultiplied pictures (what our frame source delivers) and the same pictures as straight R, G, B, A bytes
// (what FFmpeg's PNG encoder takes), made once.
struct cFootagePictures {
    std::vector<std::unique_ptr<cRGBABlock>> premultiplied;
    std::vector<std::vector<uint8_t>> straight;
};
const cFootagePictures& FootagePictures() {
    static const cFootagePictures pictures = [] {
        cFootagePictures made;
        for (int32_t i = 0; i < kFootagePictures; ++i) {
            made.premultiplied.emplace_back(new cRGBABlock(kFrameWidth, kFrameHeight));
            FillSoftPicture(*made.premultiplied.back(), i);
            made.straight.push_back(StraightRgbaBytes(*made.premultiplied.back()));
        }
        return made;
    }();
    return pictures;
}

// Frame k of 4-byte pixels into rows of width x 4 bytes: the picture's rows turned k x 8 pixels to the left.
void CopyFootageFrame(const uint8_t* picture, int32_t k, uint8_t* frame) {
    const size_t row = size_t(kFrameWidth) * 4;
    const size_t turn = size_t((k * kFootageShift) % kFrameWidth) * 4;
    for (int32_t y = 0; y < kFrameHeight; ++y) {
        const uint8_t* from = picture + size_t(y) * row;
        uint8_t* to = frame + size_t(y) * row;
        std::memcpy(to, from + turn, row - turn);
        std::memcpy(to + (row - turn), from, turn);
    }
}

struct cFootageSource {
    cMovieSource source;
    static int32_t Frame(cMovieSource*, int32_t index, cRGBABlock* image) {
        const cRGBABlock& picture = *FootagePictures().premultiplied[size_t(index % kFootagePictures)];
        CopyFootageFrame(reinterpret_cast<const uint8_t*>(picture.Pixels()), index,
                         reinterpret_cast<uint8_t*>(image->Pixels()));
        return 1;
    }
    cFootageSource() {
        source.mWidth = kFrameWidth;
        source.mHeight = kFrameHeight;
        source.mFrameCount = kFootageFrames;
        source.mFrameRate = kFootageRate;
        source.GetFrame = &Frame;
    }
};

// --- PNG ---

// One frame through libavcodec's PNG encoder into its file. True when written.
bool EncodeFootageFfmpegPng(int32_t k, std::vector<uint8_t>& frame) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PNG);
    AVCodecContext* context = codec != nullptr ? avcodec_alloc_context3(codec) : nullptr;
    AVFrame* picture = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    bool ok = context != nullptr && picture != nullptr && packet != nullptr;
    if (ok) {
        context->width = kFrameWidth;
        context->height = kFrameHeight;
        context->pix_fmt = AV_PIX_FMT_RGBA;
        context->time_base = AVRational{1, kFootageRate};
        context->compression_level = 4;
        context->thread_count = 1;
        av_opt_set(context->priv_data, "pred", "mixed", 0);
        ok = avcodec_open2(context, codec, nullptr) >= 0;
    }
    if (ok) {
        CopyFootageFrame(FootagePictures().straight[size_t(k % kFootagePictures)].data(), k, frame.data());
        picture->format = AV_PIX_FMT_RGBA;
        picture->width = kFrameWidth;
        picture->height = kFrameHeight;
        picture->data[0] = frame.data();
        picture->linesize[0] = kFrameWidth * 4;
        ok = avcodec_send_frame(context, picture) >= 0 && avcodec_receive_packet(context, packet) >= 0;
    }
    if (ok) {
        char name[64];
        std::snprintf(name, sizeof name, "/ffmpeg_%04d.png", k + 1);
        FILE* file = std::fopen((FootageFolder() + name).c_str(), "wb");
        ok = file != nullptr && std::fwrite(packet->data, 1, size_t(packet->size), file) == size_t(packet->size);
        if (file != nullptr)
            ok = std::fclose(file) == 0 && ok;
    }
    av_packet_free(&packet);
    av_frame_free(&picture);
    avcodec_free_context(&context);
    return ok;
}

// One frame through libpng with ours's settings into its file. True when written.
bool EncodeFootageLibpng(int32_t k, std::vector<uint8_t>& frame) {
    char name[64];
    std::snprintf(name, sizeof name, "/libpng_%04d.png", k + 1);
    FILE* file = std::fopen((FootageFolder() + name).c_str(), "wb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool ok = info != nullptr;
    if (ok && setjmp(png_jmpbuf(png)) != 0)
        ok = false;
    else if (ok) {
        CopyFootageFrame(FootagePictures().straight[size_t(k % kFootagePictures)].data(), k, frame.data());
        png_init_io(png, file);
        png_set_IHDR(png, info, kFrameWidth, kFrameHeight, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_compression_level(png, 4);
        png_write_info(png, info);
        for (int32_t y = 0; y < kFrameHeight; ++y) {
            png_bytep row = frame.data() + size_t(y) * kFrameWidth * 4;
            png_write_rows(png, &row, 1);
        }
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0 && ok;
}

// Every frame through the encoder over the arena. True when all were written.
bool RunFootagePngPeer(tbb::task_arena& arena, bool (*encode)(int32_t, std::vector<uint8_t>&)) {
    std::atomic<bool> ok{true};
    arena.execute([&] {
        tbb::parallel_for(0, kFootageFrames, [&](int32_t k) {
            thread_local std::vector<uint8_t> frame;
            frame.resize(size_t(kFrameWidth) * kFrameHeight * 4);
            if (!encode(k, frame))
                ok = false;
        });
    });
    return ok;
}

void BM_FootageExportPng(benchmark::State& state) {
    if (FootageFolder().empty()) {
        state.SkipWithError("no folder for the files");
        return;
    }
    FootagePictures();
    RegisterImageFormats();
    cSaverMode& options = GetBuiltinSaverOptions(kSaverIdPNG);
    const cSaverModePNG kept = static_cast<cSaverModePNG&>(options);
    options.SetMode(cSaverMode::kModeRGBA);
    options.SetAlphaDirect(cSaverMode::kAlphaStraight);
    options.SetCompression(5);
    const int32_t processors = nOS::GetProcessorCount();
    tbb::task_arena arena(processors);
    arena.initialize();
    const cWString path = MultiByteToWString((FootageFolder() + "/ours_0001.png").c_str(), 1);
    bool failed = false;
    double totals[3] = {};
    TimeThreeWaysInTurns(
        state,
        [&] {
            cFootageSource source;
            std::unique_ptr<cFileFormatSaver> saver(CreateSaver(kSaverIdPNG));
            saver->SetOutputPath(path);
            failed |= !(saver->BeginSave() && saver->SaveAnimation(&source.source) && saver->EndSave());
        },
        [] {}, [&] { failed |= !RunFootagePngPeer(arena, &EncodeFootageLibpng); },
        [&] { failed |= !RunFootagePngPeer(arena, &EncodeFootageFfmpegPng); }, totals);
    static_cast<cSaverModePNG&>(options) = kept;
    if (failed)
        state.SkipWithError("a side failed to save");
    state.counters["processors"] = processors;
    state.counters["vs_libpng"] = totals[0] > 0.0 ? totals[1] / totals[0] : 0.0;
    state.counters["vs_ffmpeg"] = totals[0] > 0.0 ? totals[2] / totals[0] : 0.0;
    MarkSpeedOnly(state, "ffmpeg");
    // Our files' bytes over FFmpeg's.
    uintmax_t oursBytes = 0;
    uintmax_t peerBytes = 0;
    std::error_code error;
    for (int32_t k = 0; k < kFootageFrames; ++k) {
        char name[40];
        std::snprintf(name, sizeof name, "/ours_%04d.png", k + 1);
        oursBytes += std::filesystem::file_size(FootageFolder() + name, error);
        std::snprintf(name, sizeof name, "/ffmpeg_%04d.png", k + 1);
        peerBytes += std::filesystem::file_size(FootageFolder() + name, error);
    }
    state.counters["size_vs_ffmpeg"] = peerBytes > 0 ? double(oursBytes) / double(peerBytes) : 0.0;
}

// --- AVI with H.264 ---

// The entry of the media stream library's codec list that codes H.264 (not its RGB variant); -1 without one.
int32_t FootageH264Entry() {
    for (int32_t i = 0; const char16_t* name = GetMediaStreamVideoCodecName(i); ++i) {
        const std::u16string_view text(name);
        if (text.find(u"H.264") != std::u16string_view::npos && text.find(u"RGB") == std::u16string_view::npos)
            return i;
    }
    return -1;
}

// The movie as the library writes it, in this process with FFmpeg's libraries: true when written.
class cFootageAviWriter {
public:
    ~cFootageAviWriter() { Free(); }

    bool Write(const std::string& path) {
        const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
        if (codec == nullptr || avformat_alloc_output_context2(&mFormat, nullptr, "avi", nullptr) < 0)
            return false;
        const AVRational rate{kFootageRate, 1};
        mStream = avformat_new_stream(mFormat, nullptr);
        mCodec = avcodec_alloc_context3(codec);
        mFrame = av_frame_alloc();
        mPacket = av_packet_alloc();
        if (mStream == nullptr || mCodec == nullptr || mFrame == nullptr || mPacket == nullptr)
            return false;
        mStream->time_base = av_inv_q(rate);
        mStream->avg_frame_rate = rate;
        mCodec->width = kFrameWidth;
        mCodec->height = kFrameHeight;
        mCodec->pix_fmt = AV_PIX_FMT_YUV420P;
        mCodec->time_base = av_inv_q(rate);
        mCodec->framerate = rate;
        mCodec->bit_rate = std::max<int64_t>(800000, int64_t(double(kFrameWidth) * kFrameHeight * kFootageRate / 4.0));
        mCodec->thread_count = 0;
        if (avcodec_open2(mCodec, codec, nullptr) < 0 ||
            avcodec_parameters_from_context(mStream->codecpar, mCodec) < 0)
            return false;
        mFrame->format = AV_PIX_FMT_YUV420P;
        mFrame->width = kFrameWidth;
        mFrame->height = kFrameHeight;
        if (av_frame_get_buffer(mFrame, 0) < 0)
            return false;
        mScaler = sws_getContext(kFrameWidth, kFrameHeight, AV_PIX_FMT_BGRA, kFrameWidth, kFrameHeight,
                                 AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr);
        if (mScaler == nullptr || avio_open(&mFormat->pb, path.c_str(), AVIO_FLAG_WRITE) < 0 ||
            avformat_write_header(mFormat, nullptr) < 0)
            return false;
        std::vector<uint8_t> bgra(size_t(kFrameWidth) * kFrameHeight * 4);
        for (int32_t k = 0; k < kFootageFrames; ++k) {
            const cRGBABlock& picture = *FootagePictures().premultiplied[size_t(k % kFootagePictures)];
            CopyFootageFrame(reinterpret_cast<const uint8_t*>(picture.Pixels()), k, bgra.data());
            if (av_frame_make_writable(mFrame) < 0)
                return false;
            const uint8_t* planes[4] = {bgra.data(), nullptr, nullptr, nullptr};
            const int strides[4] = {kFrameWidth * 4, 0, 0, 0};
            sws_scale(mScaler, planes, strides, 0, kFrameHeight, mFrame->data, mFrame->linesize);
            mFrame->pts = k;
            if (!Send(mFrame))
                return false;
        }
        return Send(nullptr) && av_write_trailer(mFormat) >= 0;
    }

private:
    bool Send(AVFrame* frame) {
        if (avcodec_send_frame(mCodec, frame) < 0)
            return false;
        for (;;) {
            const int received = avcodec_receive_packet(mCodec, mPacket);
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
                return true;
            if (received < 0)
                return false;
            av_packet_rescale_ts(mPacket, mCodec->time_base, mStream->time_base);
            mPacket->stream_index = mStream->index;
            if (av_interleaved_write_frame(mFormat, mPacket) < 0)
                return false;
        }
    }
    void Free() {
        if (mFormat != nullptr) {
            avio_closep(&mFormat->pb);
            avformat_free_context(mFormat);
            mFormat = nullptr;
        }
        avcodec_free_context(&mCodec);
        av_frame_free(&mFrame);
        av_packet_free(&mPacket);
        sws_freeContext(mScaler);
        mScaler = nullptr;
    }

    AVFormatContext* mFormat = nullptr;
    AVStream* mStream = nullptr;
    AVCodecContext* mCodec = nullptr;
    AVFrame* mFrame = nullptr;
    AVPacket* mPacket = nullptr;
    SwsContext* mScaler = nullptr;
};

void BM_FootageExportAviH264(benchmark::State& state) {
    if (FootageFolder().empty()) {
        state.SkipWithError("no folder for the files");
        return;
    }
    // The library as the program finds it: in the data folder beside the program.
    nMediaStreamTesting::RebindFrom(cFilePath(MultiByteToWString(CORVANA_BENCH_DATA_DIR, 1)));
    RegisterImageFormats();
    RegisterMediaStreamMovieFormat();
    const int32_t entry = LoadMediaStreamLibrary() ? FootageH264Entry() : -1;
    if (entry < 0) {
        state.SkipWithError("the media stream library or its H.264 encoder is not available");
        return;
    }
    FootagePictures();
    const cWString path = MultiByteToWString((FootageFolder() + "/ours.avi").c_str(), 1);
    const std::string peerPath = FootageFolder() + "/ffmpeg.avi";
    bool failed = false;
    const double ratio = TimeInTurns(
        state,
        [&] {
            // As the codec window leaves it: the list is built again after every movie, so the choice is made anew
            // before each (the program reads it from its settings there).
            SelectMediaStreamVideoCodec(entry);
            cFootageSource source;
            std::unique_ptr<cFileFormatSaver> saver(CreateSaver(kSaverIdVBX));
            saver->SetOutputPath(path);
            failed |= !(saver->BeginSave() && saver->SaveAnimation(&source.source) && saver->EndSave());
        },
        [&] {
            cFootageAviWriter writer;
            failed |= !writer.Write(peerPath);
        });
    SelectMediaStreamVideoCodec(0);
    if (failed)
        state.SkipWithError("a side failed to save");
    state.counters["processors"] = nOS::GetProcessorCount();
    state.counters["vs_ffmpeg"] = ratio;
}

// Two turns on each side (one in the smoke run) unless CORVANA_FOOTAGE_TURNS asks for more (a row takes a while on a
// busy machine).
int32_t FootageIterations() {
    const char* turns = std::getenv("CORVANA_FOOTAGE_TURNS");
    return turns != nullptr && std::atoi(turns) > 0 ? std::atoi(turns) : int32_t(MeasuredOr(2));
}

} // namespace

BENCHMARK(BM_FootageExportPng)
    ->Name("FootageExport/PNG_1080p_100frames")
    ->UseManualTime()
    ->Iterations(FootageIterations())
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FootageExportAviH264)
    ->Name("FootageExport/AVI_H264_1080p_100frames")
    ->UseManualTime()
    ->Iterations(FootageIterations())
    ->Unit(benchmark::kMillisecond);
