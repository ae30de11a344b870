// Mixing sound: eight tracks of 10 s of stereo 16-bit sound at 48 kHz, mixed by the track mixer in the blocks the
// audio output asks for, against SoX mixing the same eight WAV files (`sox -m`, raw 16-bit stereo at 48 kHz written
// to /dev/null). Both sides give the same number of frames in the same format. SoX opens and decodes the files
// itself, so the pair is measured twice:
// - "Mix": ours mixes sound already loaded (as during playback): the whole 10 s in 1024-frame blocks, summed so that
//   nothing is dropped. SoX's side is the whole `sox -m` run.
// - "OpenAndMix": ours also opens the eight files first (GetSoundDataCache, forced: FFmpeg reads each file into
//   sample data in the mixer format, held in the disk block store, and builds the peaks the timeline draws), then
//   mixes as above and frees everything. SoX's side, the same run, includes starting its process (about a fifth of
//   its time: `sox -n` doing nothing takes 21 ms where this run takes 104 ms) and mixing each file at 1/8 of its
//   level with dither, where ours adds the samples as they are.
// Each row runs in a process of its own, so that what the rows before it leave in the suite's process (the
// allocator's state, threads) does not change its figures. Counters: ms_per_s_sound (ours, per second of sound),
// sox_ms_per_s_sound, vs_sox (SoX's time over ours: above 1 we are faster).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "bench/bench_support.h"
#include "bench/internal/bench_scratch_folder.h"
#include "bench/internal/own_process.h"
#include "foundation/disk_block_store.h"
#include "foundation/file_path.h"
#include "sound/sound_data.h"
#include "sound/sound_files.h"
#include "sound/track_mixer.h"
#include "sound/track_simple.h"

extern char** environ;

namespace {

constexpr int32_t kTracks = 8;
constexpr int32_t kRate = 48000;
constexpr int32_t kSeconds = 10;
constexpr int32_t kBlockFrames = 1024;
constexpr const char* kMixRow = "SoundMix/Mix/8x48kHz_10s";
constexpr const char* kOpenAndMixRow = "SoundMix/OpenAndMix/8x48kHz_10s";

void PutLE(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(char(uint8_t(value >> (8 * i))));
    }
}

// A 16-bit stereo WAV file of a tone at a third of full scale.
std::string ToneWave(double frequency) {
    const int32_t frames = kRate * kSeconds;
    std::string data;
    data.reserve(size_t(frames) * 4);
    for (int32_t f = 0; f < frames; ++f) {
        const auto value = int16_t(10000.0 * std::sin(2.0 * 3.14159265358979 * frequency * f / kRate));
        PutLE(data, uint16_t(value), 2);
        PutLE(data, uint16_t(-value), 2);
    }
    std::string out("RIFF");
    PutLE(out, uint32_t(36 + data.size()), 4);
    out += "WAVEfmt ";
    PutLE(out, 16, 4);
    PutLE(out, 1, 2);
    PutLE(out, 2, 2);
    PutLE(out, kRate, 4);
    PutLE(out, kRate * 4, 4);
    PutLE(out, 4, 2);
    PutLE(out, 16, 2);
    out += "data";
    PutLE(out, uint32_t(data.size()), 4);
    return out + data;
}

struct cMixBench {
    cMixBench() {
        static cBenchScratchFolder scratch("sound-mix-bench");
        if (scratch.Path().empty()) {
            return;
        }
        if (!cDiskMap::IsOpen()) {
            SetPreferredTempFolder(cWString());
            cDiskMap::Initialise(cDiskMap::kAutomaticBudget);
        }
        nSound::SetMixerSamplingRate(kRate);
        for (int32_t i = 0; i < kTracks; ++i) {
            const std::string name = scratch.Path() + "/tone" + std::to_string(i) + ".wav";
            std::ofstream(name, std::ios::binary) << ToneWave(220.0 + 110.0 * i);
            files.push_back(name);
        }
        ready = true;
    }

    // A mixer over the eight files, opened now.
    nSound::cTrackMixer* Open() const {
        auto* mixer = new nSound::cTrackMixer();
        for (const std::string& file : files) {
            nSound::cDataCache* data = nSound::GetSoundDataCache(cFilePath(MultiByteToWString(file.c_str(), 1)), true);
            if (data == nullptr) {
                delete mixer;
                return nullptr;
            }
            mixer->AddTrack(new nSound::cTrackSimple(data));
        }
        return mixer;
    }

    // The whole mix in the audio output's blocks; the samples are summed so that nothing is optimised away.
    static int64_t MixAll(nSound::cTrackMixer& mixer) {
        std::vector<int16_t> block(size_t(kBlockFrames) * 2);
        int64_t sum = 0;
        for (int32_t first = 0; first < kRate * kSeconds; first += kBlockFrames) {
            int32_t delivered = 0;
            mixer.ReadFrames(block.data(), kBlockFrames, delivered, first);
            sum += block[0] + block[size_t(kBlockFrames) * 2 - 1];
        }
        return sum;
    }

    // `sox -m` of the eight files into /dev/null; false when it could not run.
    bool Sox() const {
        std::vector<std::string> words = {"sox", "-m"};
        words.insert(words.end(), files.begin(), files.end());
        for (const char* word : {"-t", "raw", "/dev/null"}) {
            words.emplace_back(word);
        }
        std::vector<char*> argv;
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        pid_t child = 0;
        if (posix_spawnp(&child, "sox", nullptr, nullptr, argv.data(), environ) != 0) {
            return false;
        }
        int status = 0;
        return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    std::vector<std::string> files;
    bool ready = false;
};

cMixBench& MixBench() {
    static cMixBench bench;
    return bench;
}

void ReportMix(benchmark::State& state, double ours, double sox) {
    const double rounds = double(state.iterations());
    if (rounds > 0 && ours > 0.0) {
        state.counters["ms_per_s_sound"] = ours / rounds / kSeconds * 1000.0;
        state.counters["sox_ms_per_s_sound"] = sox / rounds / kSeconds * 1000.0;
        state.counters["vs_sox"] = sox / ours;
    }
}

void BM_SoundMix(benchmark::State& state) {
    if (nOwnProcess::RanInOwnProcess(state, std::string(kMixRow) + "/manual_time")) {
        return;
    }
    cMixBench& bench = MixBench();
    nSound::cTrackMixer* mixer = bench.ready ? bench.Open() : nullptr;
    if (mixer == nullptr || !bench.Sox()) {
        delete mixer;
        state.SkipWithError("the sound files or sox are not available");
        return;
    }
    double ours = 0.0;
    double sox = 0.0;
    bool soxRan = true;
    TimeInTurnsWithReset(
        state, [&] { benchmark::DoNotOptimize(cMixBench::MixAll(*mixer)); }, [] {},
        [&] { soxRan = bench.Sox() && soxRan; }, ours, sox);
    delete mixer;
    if (!soxRan) {
        state.SkipWithError("sox failed");
        return;
    }
    ReportMix(state, ours, sox);
}
BENCHMARK(BM_SoundMix)
    ->Name(kMixRow)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Apply(nOwnProcess::OwnProcessRow);

void BM_SoundOpenAndMix(benchmark::State& state) {
    if (nOwnProcess::RanInOwnProcess(state, std::string(kOpenAndMixRow) + "/manual_time")) {
        return;
    }
    cMixBench& bench = MixBench();
    if (!bench.ready || !bench.Sox()) {
        state.SkipWithError("the sound files or sox are not available");
        return;
    }
    double ours = 0.0;
    double sox = 0.0;
    bool soxRan = true;
    TimeInTurnsWithReset(
        state,
        [&] {
            nSound::cTrackMixer* mixer = bench.Open();
            if (mixer != nullptr) {
                benchmark::DoNotOptimize(cMixBench::MixAll(*mixer));
            }
            delete mixer;
        },
        [] {}, [&] { soxRan = bench.Sox() && soxRan; }, ours, sox);
    if (!soxRan) {
        state.SkipWithError("sox failed");
        return;
    }
    ReportMix(state, ours, sox);
}
BENCHMARK(BM_SoundOpenAndMix)
    ->Name(kOpenAndMixRow)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Apply(nOwnProcess::OwnProcessRow);

} // namespace
