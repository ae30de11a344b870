// Decoding a movie: the first 100 frames of a 1080p H.264 movie read to B, G, R, A pixels through the program's
// media stream binding (the library corvana_vbx64 in the runtime tree's data folder), and through the frame source
// every consumer reads (OpenMovieFileSource over the same binding). The movie is camera-like: a moving test picture
// turned a little back and forth as a held camera sways (so every pixel moves from frame to frame), with grain of
// its own on every frame (libx264 at its "fast" preset, yuv420p), so that the decoder meets the motion and the residual
// a camera's clip gives it, not a synthetic picture's still areas. Beside ours, in turns, FFmpeg's libraries called
// in this process as a program that uses them directly would: the file opened and its streams found
// (avformat_open_input, avformat_find_stream_info), H.264 decoded with libavcodec on one frame thread for each
// processor this process may run on (as ours asks), every frame converted to BGRA by libswscale on its slice threads
// into one picture made before timing (sws_scale_frame, nearest, as ours converts), the decoder drained at the end.
// Both sides open the same file, decode the same frames with the same decoder and threads and write the same pixels;
// ours adds its binding, its frame index and its checks, so the pair is fair. Ours is timed from opening the movie to
// closing it, with the library loaded beforehand. Each row runs in a process of its own, so that what the rows before
// it leave in the suite's process (the allocator's state, threads) does not change its figures; there the movie is
// made by the ffmpeg tool, untimed, and the row runs for at least 4 s of our decoding. Counters: ms_per_frame (ours),
// libavcodec_ms_per_frame, vs_libavcodec (libavcodec's time over ours: above 1 we are faster), same_last_frame (1
// when both sides gave the same pixels for the last frame).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/internal/bench_scratch_folder.h"
#include "bench/internal/own_process.h"
#include "formats/movie_files.h"
#include "formats/movie_source.h"
#include "formats/probe/image_file_cache.h"
#include "formats/probe/image_format_registry.h"
#include "foundation/file_path.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"
#include "mediastream/media_stream_library.h"
#include "mediastream/movie_format.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/cpu.h>
#include <libavutil/imgutils.h>
}

extern char** environ;

namespace {

constexpr int32_t kFrames = int32_t(MeasuredOr(100, 4));

// Runs a program with its standard output dropped; true when it exits with 0.
bool Run(std::vector<std::string> words) {
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return false;
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct cMovieBench {
    cMovieBench() {
        static cBenchScratchFolder scratch("movie-decode-bench");
        if (scratch.Path().empty()) {
            return;
        }
        movie = scratch.Path() + "/movie.mov";
        if (!Run({"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                  "testsrc2=size=" + std::to_string(kFrameWidth) + "x" + std::to_string(kFrameHeight) +
                      ":rate=25,rotate=angle=0.03*sin(2*t):fillcolor=0x405060,noise=alls=12:allf=t",
                  "-frames:v", std::to_string(kFrames), "-c:v", "libx264", "-preset", "fast", "-pix_fmt", "yuv420p",
                  movie})) {
            return;
        }
        // The library as the program finds it: in the data folder beside the program.
        nMediaStreamTesting::RebindFrom(cFilePath(MultiByteToWString(CORVANA_BENCH_DATA_DIR, 1)));
        ready = LoadMediaStreamLibrary();
        RegisterImageFormats();
        RegisterMediaStreamMovieFormat();
    }
    std::string movie;
    bool ready = false;
};

cMovieBench& Bench() {
    static cMovieBench bench;
    return bench;
}

// Opens the movie and reads every frame in order; the sum of a few pixels keeps the work from being dropped.
int64_t DecodeOurs(const std::string& movie, cRGBABlock& image) {
    tVBXReader* reader = OpenMediaStreamMovie(movie.c_str());
    int64_t sum = 0;
    for (int32_t frame = 0; reader != nullptr && frame < kFrames; ++frame) {
        if (GetMediaStreamFrame(reader, frame, &image) == 0) {
            sum = -1;
            break;
        }
        sum += image.At(kFrameWidth / 2, kFrameHeight / 2).g;
    }
    CloseMediaStreamMovie(reader);
    return reader == nullptr ? -1 : sum;
}

// The same through a frame source, as savers, loaded sequences and the player read movies.
int64_t DecodeThroughSource(const std::string& movie, cRGBABlock& image) {
    cMovieSource* source = OpenMovieFileSource(cFilePath(MultiByteToWString(movie.c_str(), 1)));
    if (source == nullptr || source->mFrameCount < kFrames) {
        ReleaseMovieSource(source);
        return -1;
    }
    int64_t sum = 0;
    for (int32_t frame = 0; frame < kFrames; ++frame) {
        if (GetMovieSourceFrame(source, frame, &image) == 0) {
            sum = -1;
            break;
        }
        sum += image.At(kFrameWidth / 2, kFrameHeight / 2).g;
    }
    ReleaseMovieSource(source);
    return sum;
}

// The same frames through FFmpeg's libraries in this process, into `pixels` (kFrameWidth x kFrameHeight BGRA).
int64_t DecodeLibavcodec(const std::string& movie, std::vector<uint32_t>& pixels) {
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, movie.c_str(), nullptr, nullptr) < 0) {
        return -1;
    }
    int64_t sum = -1;
    const AVCodec* decoder = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* scaler = sws_alloc_context();
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    AVFrame* output = av_frame_alloc();
    const int stream = avformat_find_stream_info(format, nullptr) >= 0
                           ? av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0)
                           : -1;
    if (stream >= 0 && decoder != nullptr && (codec = avcodec_alloc_context3(decoder)) != nullptr &&
        avcodec_parameters_to_context(codec, format->streams[stream]->codecpar) >= 0 && scaler != nullptr &&
        packet != nullptr && frame != nullptr && output != nullptr) {
        codec->thread_count = std::min(av_cpu_count(), 16);
        av_opt_set_int(scaler, "srcw", codec->width, 0);
        av_opt_set_int(scaler, "srch", codec->height, 0);
        av_opt_set_int(scaler, "src_format", codec->pix_fmt, 0);
        av_opt_set_int(scaler, "dstw", kFrameWidth, 0);
        av_opt_set_int(scaler, "dsth", kFrameHeight, 0);
        av_opt_set_int(scaler, "dst_format", AV_PIX_FMT_BGRA, 0);
        av_opt_set_int(scaler, "sws_flags", SWS_POINT, 0);
        av_opt_set_int(scaler, "threads", 0, 0);
        if (avcodec_open2(codec, decoder, nullptr) >= 0 && sws_init_context(scaler, nullptr, nullptr) >= 0) {
            sum = 0;
            int32_t decoded = 0;
            auto receive = [&] {
                while (decoded < kFrames && avcodec_receive_frame(codec, frame) >= 0) {
                    output->data[0] = reinterpret_cast<uint8_t*>(pixels.data());
                    output->linesize[0] = kFrameWidth * 4;
                    output->width = kFrameWidth;
                    output->height = kFrameHeight;
                    output->format = AV_PIX_FMT_BGRA;
                    if (sws_scale_frame(scaler, output, frame) < 0) {
                        sum = -1;
                    }
                    av_frame_unref(frame);
                    sum += pixels[size_t(kFrameHeight / 2) * kFrameWidth + kFrameWidth / 2] >> 8 & 0xFF;
                    ++decoded;
                }
            };
            while (decoded < kFrames && av_read_frame(format, packet) >= 0) {
                if (packet->stream_index == stream) {
                    avcodec_send_packet(codec, packet);
                    receive();
                }
                av_packet_unref(packet);
            }
            avcodec_send_packet(codec, nullptr);
            receive();
            if (decoded < kFrames) {
                sum = -1;
            }
        }
    }
    av_frame_free(&output);
    av_frame_free(&frame);
    av_packet_free(&packet);
    sws_freeContext(scaler);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    return sum;
}

// `row`: the row's name, which it runs under in its own process.
void MovieDecodeRows(benchmark::State& state, const char* row, int64_t (*decode)(const std::string&, cRGBABlock&)) {
    if (nOwnProcess::RanInOwnProcess(state, std::string(row) + nOwnProcess::OwnProcessTimeLimitName<4>() + "/manual_time")) {
        return;
    }
    cMovieBench& bench = Bench();
    if (!bench.ready) {
        state.SkipWithError("ffmpeg or the media stream library is not available");
        return;
    }
    cRGBABlock image(kFrameWidth, kFrameHeight);
    std::vector<uint32_t> theirs(size_t(kFrameWidth) * kFrameHeight);
    av_log_set_level(AV_LOG_QUIET);
    // One untimed run of each first: both pictures touched and both decoders' libraries warmed.
    bool ok = decode(bench.movie, image) >= 0 && DecodeLibavcodec(bench.movie, theirs) >= 0;
    const bool same = ok && std::memcmp(image.Row(0), theirs.data(), theirs.size() * 4) == 0;
    double ours = 0.0;
    double peer = 0.0;
    TimeInTurnsWithReset(
        state, [&] { ok = decode(bench.movie, image) >= 0 && ok; }, [] {},
        [&] { ok = DecodeLibavcodec(bench.movie, theirs) >= 0 && ok; }, ours, peer);
    if (!ok) {
        state.SkipWithError("a decoder failed");
        return;
    }
    const double rounds = double(state.iterations());
    if (rounds > 0 && ours > 0.0) {
        state.counters["ms_per_frame"] = ours / rounds / kFrames * 1000.0;
        state.counters["libavcodec_ms_per_frame"] = peer / rounds / kFrames * 1000.0;
        state.counters["vs_libavcodec"] = peer / ours;
        state.counters["same_last_frame"] = same ? 1 : 0;
    }
}
constexpr const char* kDecodeRow = "MovieDecode/H264_1080p_camera_100frames";
constexpr const char* kSourceRow = "MovieDecode/FrameSource_H264_1080p_camera_100frames";

void BM_MovieDecode(benchmark::State& state) {
    MovieDecodeRows(state, kDecodeRow, &DecodeOurs);
}
BENCHMARK(BM_MovieDecode)
    ->Name(kDecodeRow)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Apply(nOwnProcess::OwnProcessRowOfSeconds<4>);

void BM_MovieSourceDecode(benchmark::State& state) {
    MovieDecodeRows(state, kSourceRow, &DecodeThroughSource);
}
BENCHMARK(BM_MovieSourceDecode)
    ->Name(kSourceRow)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Apply(nOwnProcess::OwnProcessRowOfSeconds<4>);

} // namespace
