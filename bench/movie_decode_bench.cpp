// Decoding a movie: the first 100 frames of a 1080p H.264 movie read to B, G, R, A pixels through the program's
// media stream binding (the library corvana_vbx64 in the runtime tree's data folder), and through the frame source
// every consumer reads (OpenMovieFileSource over the same binding), against the ffmpeg tool decoding the same frames
// to raw BGRA (written to /dev/null). Ours is timed from opening the movie to closing it, with the library loaded
// beforehand; so ffmpeg's time is that of its decoding run less that of starting and ending the tool without work
// (ffmpeg -version, about 0.3 s of a 1 s run on two processors: loading its libraries), both timed in its turn. Each
// row runs in a process of its own, so that what the rows before it leave in the suite's process (the allocator's
// state, threads) does not change its figures; there the movie is made by ffmpeg, untimed, and the row runs for at
// least 4 s of our decoding, three turns on each side or more instead of one. Counters: ms_per_frame (ours),
// ffmpeg_ms_per_frame, vs_ffmpeg (ffmpeg's time over ours: above 1 we are faster).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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
                  "testsrc2=size=" + std::to_string(kFrameWidth) + "x" + std::to_string(kFrameHeight) + ":rate=25", "-frames:v", std::to_string(kFrames), "-c:v", "libx264", "-preset",
                  "fast", "-pix_fmt", "yuv420p", movie})) {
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
    bool ok = true;
    double ours = 0.0;
    double turns = 0.0; // both runs of ffmpeg's turns
    double peer = 0.0;  // the decoding runs less the bare starts
    TimeInTurnsWithReset(
        state, [&] { ok = decode(bench.movie, image) >= 0 && ok; }, [] {},
        [&] {
            const tClock::time_point start = tClock::now();
            ok = Run({"ffmpeg", "-nostdin", "-loglevel", "error", "-version"}) && ok;
            const double bare = Since(start);
            const tClock::time_point decoding = tClock::now();
            ok = Run({"ffmpeg", "-nostdin", "-loglevel", "error", "-i", bench.movie, "-frames:v",
                      std::to_string(kFrames), "-f", "rawvideo", "-pix_fmt", "bgra", "-y", "/dev/null"}) &&
                 ok;
            peer += Since(decoding) - bare;
        },
        ours, turns);
    if (!ok) {
        state.SkipWithError("a decoder failed");
        return;
    }
    const double rounds = double(state.iterations());
    if (rounds > 0 && ours > 0.0) {
        state.counters["ms_per_frame"] = ours / rounds / kFrames * 1000.0;
        state.counters["ffmpeg_ms_per_frame"] = peer / rounds / kFrames * 1000.0;
        state.counters["vs_ffmpeg"] = peer / ours;
    }
}
constexpr const char* kDecodeRow = "MovieDecode/H264_1080p_100frames";
constexpr const char* kSourceRow = "MovieDecode/FrameSource_H264_1080p_100frames";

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
