// A clip of 100 frames of 1920 x 1080 saved as a numbered PNG sequence: ours (the PNG saver's SaveAnimation over a
// frame source, frames encoded by the worker pool, compression 5 of 10, which is zlib level 4, straight alpha, every
// file written to a temporary file and renamed over its target) beside libvips' command-line tool,
// `vips copy frame.v out.png[compression=4,filter=all]` once per frame, as many processes at a time as there are
// processors: the tool writes through libpng as well, with the same zlib level and the same choice of a row filter per
// row among all five, so both do the same coding work per frame (the tool starts from straight-alpha pictures in its
// own format; ours also turns each premultiplied frame straight). The frames come from four prepared pictures, so
// that the time is the saving's and not the composing's; the files live in /dev/shm where it exists. "vs_vips_copy"
// is the tool's total time over ours (above 1: we are faster); "size_vs_vips" our files' bytes over the tool's.
// Skipped without the vips tool.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vips/vips.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "bench/bench_support.h"
#include "bench/internal/bench_scratch_folder.h"
#include "formats/image_files.h"
#include "formats/movie_source.h"
#include "formats/probe/image_format_registry.h"
#include "formats/savers/builtin_savers.h"
#include "formats/savers/saver_mode.h"
#include "formats/savers/saver_registry.h"
#include "foundation/system_info.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"

extern char** environ;

namespace {

#if defined(__SANITIZE_ADDRESS__)
// The sanitized smoke run only keeps the benchmark compiling and running.
constexpr int32_t kSequenceFrames = 6;
#else
constexpr int32_t kSequenceFrames = 100;
#endif
constexpr int32_t kSequencePictures = 4;

// Soft gradients with a little noise and areas of partial and no alpha, premultiplied, shifted per picture.
void FillSequencePicture(cRGBABlock& image, int32_t shift) {
    uint32_t state = 2024u + uint32_t(shift);
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return (state >> 16) & 0x7FFF;
    };
    for (int32_t y = 0; y < kFrameHeight; ++y)
        for (int32_t x = 0; x < kFrameWidth; ++x) {
            const int32_t sx = x + shift * 37;
            const uint8_t a = (sx / 96 + y / 96) % 7 == 0 ? 0 : uint8_t(255 - (sx * y / 4096) % 128);
            auto colour = [&](int32_t base) { return uint8_t(a == 0 ? 0 : (base + next() % 8) % (a + 1)); };
            image.At(x, y) = {colour(sx / 8), colour(y / 5), colour((sx + y) / 12), a};
        }
}

const std::string& SequenceFolder() {
    static const cBenchScratchFolder folder("sequence-save-bench");
    return folder.Path();
}

std::vector<std::unique_ptr<cRGBABlock>>& Pictures() {
    static std::vector<std::unique_ptr<cRGBABlock>> pictures = [] {
        std::vector<std::unique_ptr<cRGBABlock>> made;
        for (int32_t i = 0; i < kSequencePictures; ++i) {
            made.emplace_back(new cRGBABlock(kFrameWidth, kFrameHeight));
            FillSequencePicture(*made.back(), i);
        }
        return made;
    }();
    return pictures;
}

// Frame k is prepared picture k % 4.
struct cPictureSource {
    cMovieSource source;
    static int32_t Frame(cMovieSource*, int32_t index, cRGBABlock* image) {
        cRGBABlock::CopyPixelsTo(Pictures()[size_t(index % kSequencePictures)].get(), image);
        return 1;
    }
    cPictureSource() {
        source.mWidth = kFrameWidth;
        source.mHeight = kFrameHeight;
        source.mFrameCount = kSequenceFrames;
        source.GetFrame = &Frame;
    }
};

bool HasVipsTool() {
    return access("/usr/bin/vips", X_OK) == 0;
}

// The pictures as libvips' own files (straight alpha, as the PNG files hold it), the tool's fastest input.
bool WriteVipsInputs() {
    static const bool written = [] {
        VIPS_INIT("bench");
        for (int32_t i = 0; i < kSequencePictures; ++i) {
            const cRGBABlock& picture = *Pictures()[size_t(i)];
            std::vector<uint8_t> rgba(size_t(kFrameWidth) * kFrameHeight * 4);
            for (int32_t y = 0; y < kFrameHeight; ++y)
                for (int32_t x = 0; x < kFrameWidth; ++x) {
                    const cRGBAPixel p = picture.At(x, y);
                    uint8_t* out = &rgba[(size_t(y) * kFrameWidth + x) * 4];
                    auto straight = [&](uint8_t c) { return p.a == 0 ? uint8_t(0) : uint8_t(c * 255 / p.a); };
                    out[0] = straight(p.r);
                    out[1] = straight(p.g);
                    out[2] = straight(p.b);
                    out[3] = p.a;
                }
            VipsImage* image =
                vips_image_new_from_memory(rgba.data(), rgba.size(), kFrameWidth, kFrameHeight, 4, VIPS_FORMAT_UCHAR);
            const std::string path = SequenceFolder() + "/input" + std::to_string(i) + ".v";
            const bool ok = image != nullptr && vips_image_write_to_file(image, path.c_str(), nullptr) == 0;
            if (image != nullptr)
                g_object_unref(image);
            if (!ok)
                return false;
        }
        return true;
    }();
    return written;
}

// Runs `vips copy` for every frame, at most `parallel` processes at a time. True when all succeeded.
bool RunVipsCopies(int32_t parallel) {
    std::vector<pid_t> running;
    bool ok = true;
    auto waitOne = [&] {
        int status = 0;
        const pid_t done = waitpid(-1, &status, 0);
        if (done > 0) {
            ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
            for (size_t i = 0; i < running.size(); ++i)
                if (running[i] == done) {
                    running.erase(running.begin() + long(i));
                    break;
                }
        }
    };
    for (int32_t k = 0; k < kSequenceFrames; ++k) {
        while (int32_t(running.size()) >= parallel)
            waitOne();
        std::string input = SequenceFolder() + "/input" + std::to_string(k % kSequencePictures) + ".v";
        std::string output = SequenceFolder() + "/vips_" + std::to_string(k) + ".png[compression=4,filter=all]";
        char program[] = "vips";
        char command[] = "copy";
        char* arguments[] = {program, command, input.data(), output.data(), nullptr};
        pid_t pid = 0;
        if (posix_spawn(&pid, "/usr/bin/vips", nullptr, nullptr, arguments, environ) != 0)
            return false;
        running.push_back(pid);
    }
    while (!running.empty())
        waitOne();
    return ok;
}

void BM_SequenceSavePng(benchmark::State& state) {
    if (SequenceFolder().empty()) {
        state.SkipWithError("no folder for the files");
        return;
    }
    if (!HasVipsTool() || !WriteVipsInputs()) {
        state.SkipWithError("the vips tool is missing (libvips-tools)");
        return;
    }
    RegisterImageFormats();
    cSaverMode& options = GetBuiltinSaverOptions(kSaverIdPNG);
    options.SetMode(cSaverMode::kModeRGBA);
    options.SetAlphaDirect(cSaverMode::kAlphaStraight);
    options.SetCompression(5);
    const int32_t processors = nOS::GetProcessorCount();
    const cWString path = MultiByteToWString((SequenceFolder() + "/ours_0001.png").c_str(), 1);
    double oursTotal = 0.0;
    double vipsTotal = 0.0;
    for (auto _ : state) {
        cPictureSource source;
        const auto start = tClock::now();
        {
            cSaverPNG saver;
            saver.SetOutputPath(path);
            if (!saver.SaveAnimation(&source.source))
                state.SkipWithError("the PNG saver failed");
        }
        const auto afterOurs = tClock::now();
        if (!RunVipsCopies(processors))
            state.SkipWithError("vips copy failed");
        const auto end = tClock::now();
        oursTotal += Seconds(start, afterOurs);
        vipsTotal += Seconds(afterOurs, end);
        state.SetIterationTime(Seconds(start, afterOurs));
    }
    state.counters["processors"] = processors;
    state.counters["vs_vips_copy"] = oursTotal > 0.0 ? vipsTotal / oursTotal : 0.0;
    uintmax_t oursBytes = 0;
    uintmax_t vipsBytes = 0;
    std::error_code error;
    for (int32_t k = 0; k < kSequenceFrames; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "/ours_%04d.png", k + 1);
        oursBytes += std::filesystem::file_size(SequenceFolder() + name, error);
        vipsBytes += std::filesystem::file_size(SequenceFolder() + "/vips_" + std::to_string(k) + ".png", error);
    }
    state.counters["size_vs_vips"] = vipsBytes > 0 ? double(oursBytes) / double(vipsBytes) : 0.0;
}

} // namespace

BENCHMARK(BM_SequenceSavePng)->Name("SequenceSave/PNG_1080p_100frames")->UseManualTime()->Unit(benchmark::kMillisecond);
