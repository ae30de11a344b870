// Mixing sound: eight tracks of 10 s of stereo 16-bit sound at 48 kHz, mixed by the track mixer in the blocks the
// audio output asks for. Two rows:
// - "Mix": ours mixes sound already loaded (as during playback): the whole 10 s in 1024-frame blocks, each track's
//   block read from its sample data (held in the disk block store) and added into 32-bit sums, the sums scaled by
//   the mixer's level and clamped to 16 bits, every block's samples summed so that nothing is dropped. Beside it, in
//   turns, a plain mixing loop over the same samples preloaded in memory: per 1024-frame block, the eight tracks'
//   samples added into 32-bit sums, scaled by the same level and clamped the same way, summed the same way. The
//   pair is fair: the same samples in, the same mix out (same_as_loop = 1 when the two sums agree), one thread each;
//   ours pays for reading its samples through its store and for its tracks' checks (level, envelope), which is what
//   playing from the program costs. Counters: vs_loop (the loop's time over ours: above 1 we are faster),
//   loop_ms_per_s_sound.
// - "OpenAndMix": ours also opens the eight files first (GetSoundDataCache, forced: FFmpeg reads each file into
//   sample data in the mixer format, held in the disk block store, and builds the peaks the timeline draws), then
//   mixes as above and frees everything; beside it SoX mixing the same eight WAV files (`sox -m`, raw 16-bit stereo
//   at 48 kHz written to /dev/null), giving the same number of frames in the same format. SoX's run includes
//   starting its process (about a fifth of its time: `sox -n` doing nothing takes 21 ms where this run takes
//   104 ms) and mixing each file at 1/8 of its level with dither, and builds no peaks: the pair compares speed only.
//   Counters: vs_sox (SoX's time over ours), sox_ms_per_s_sound.
// Each row runs in a process of its own, so that what the rows before it leave in the suite's process (the
// allocator's state, threads) does not change its figures. Counter ms_per_s_sound: ours, per second of sound.
#include <benchmark/benchmark.h>

#include <algorithm>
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
#include "sound/track.h"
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

// The interleaved stereo samples of a tone at a third of full scale.
std::vector<int16_t> ToneSamples(double frequency) {
    const int32_t frames = kRate * kSeconds;
    std::vector<int16_t> samples;
    samples.reserve(size_t(frames) * 2);
    for (int32_t f = 0; f < frames; ++f) {
        const auto value = int16_t(10000.0 * std::sin(2.0 * 3.14159265358979 * frequency * f / kRate));
        samples.push_back(value);
        samples.push_back(int16_t(-value));
    }
    return samples;
}

// The samples as a 16-bit stereo WAV file.
std::string ToneWave(const std::vector<int16_t>& samples) {
    std::string data;
    data.reserve(samples.size() * 2);
    for (const int16_t sample : samples) {
        PutLE(data, uint16_t(sample), 2);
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
            samples.push_back(ToneSamples(220.0 + 110.0 * i));
            std::ofstream(name, std::ios::binary) << ToneWave(samples.back());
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

    // The plain loop: the preloaded samples mixed in the same blocks at the mixer's level, each block's sums scaled
    // and clamped to 16 bits as the mixer does; summed like MixAll.
    int64_t LoopMixAll(float level) const {
        constexpr int32_t kBlockSamples = kBlockFrames * 2;
        std::vector<int32_t> sums(kBlockSamples);
        std::vector<int16_t> block(kBlockSamples);
        int64_t sum = 0;
        for (int32_t first = 0; first < kRate * kSeconds; first += kBlockFrames) {
            const size_t at = size_t(first) * 2;
            const int32_t count = int32_t(std::min<size_t>(kBlockSamples, samples[0].size() - at));
            std::fill(sums.begin(), sums.end(), 0);
            for (const std::vector<int16_t>& track : samples) {
                const int16_t* from = track.data() + at;
                for (int32_t k = 0; k < count; ++k) {
                    sums[size_t(k)] += from[k];
                }
            }
            for (int32_t k = 0; k < kBlockSamples; ++k) {
                block[size_t(k)] = int16_t(std::clamp(float(sums[size_t(k)]) * level, -32768.0f, 32767.0f));
            }
            sum += block[0] + block[size_t(kBlockSamples) - 1];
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
    std::vector<std::vector<int16_t>> samples; // each file's, interleaved
    bool ready = false;
};

cMixBench& MixBench() {
    static cMixBench bench;
    return bench;
}

// The counters ms_per_s_sound (ours), <peer>_ms_per_s_sound and vs_<peer>.
void ReportMix(benchmark::State& state, const std::string& peer, double ours, double theirs) {
    const double rounds = double(state.iterations());
    if (rounds > 0 && ours > 0.0) {
        state.counters["ms_per_s_sound"] = ours / rounds / kSeconds * 1000.0;
        state.counters[peer + "_ms_per_s_sound"] = theirs / rounds / kSeconds * 1000.0;
        state.counters["vs_" + peer] = theirs / ours;
    }
}

void BM_SoundMix(benchmark::State& state) {
    if (nOwnProcess::RanInOwnProcess(state, std::string(kMixRow) + "/manual_time")) {
        return;
    }
    cMixBench& bench = MixBench();
    nSound::cTrackMixer* mixer = bench.ready ? bench.Open() : nullptr;
    if (mixer == nullptr) {
        state.SkipWithError("the sound files are not available");
        return;
    }
    const auto level = float(mixer->GetVolume());
    const bool same = cMixBench::MixAll(*mixer) == bench.LoopMixAll(level);
    double ours = 0.0;
    double loop = 0.0;
    TimeInTurnsWithReset(
        state, [&] { benchmark::DoNotOptimize(cMixBench::MixAll(*mixer)); }, [] {},
        [&] { benchmark::DoNotOptimize(bench.LoopMixAll(level)); }, ours, loop);
    delete mixer;
    ReportMix(state, "loop", ours, loop);
    state.counters["same_as_loop"] = same ? 1 : 0;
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
    ReportMix(state, "sox", ours, sox);
    MarkSpeedOnly(state);
}
BENCHMARK(BM_SoundOpenAndMix)
    ->Name(kOpenAndMixRow)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Apply(nOwnProcess::OwnProcessRow);

} // namespace
