// A clip of 100 frames of 1920 x 1080 saved as a numbered PNG sequence: ours (the PNG saver's SaveAnimation over a
// frame source, frames encoded by the worker pool, compression 5 of 10, which is zlib level 4, straight alpha, every
// file written to a temporary file and renamed over its target) beside libvips in this process, vips_pngsave of each
// frame with compression 4 and filter "all", the frames spread over a oneTBB arena of as many threads as there are
// processors (libvips' own concurrency set to one: each save works with one worker thread of libvips rather than a
// pool of them, as each of our frames is coded by one worker). libvips writes through libpng, with the same zlib level and the same choice of a row
// filter per row among all five, so both do the same coding work per frame and the pair is fair. libvips starts
// from straight-alpha pictures of its own, made before timing; ours also turns each premultiplied frame straight and
// renames its files, which is what saving from the program costs. The frames come from four prepared pictures, so
// that the time is the saving's and not the composing's; the files live in /dev/shm where it exists. "vs_vips" is
// libvips' total time over ours (above 1: we are faster); "size_vs_vips" our files' bytes over libvips'.
#include <benchmark/benchmark.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#include <vips/vips.h>

#include <atomic>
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
#include "bench/internal/soft_pictures.h"
#include "formats/image_files.h"
#include "formats/movie_source.h"
#include "formats/probe/image_format_registry.h"
#include "formats/savers/builtin_savers.h"
#include "formats/savers/saver_mode.h"
#include "formats/savers/saver_registry.h"
#include "foundation/system_info.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
// The sanitized smoke run only keeps the benchmark compiling and running.
constexpr int32_t kSequenceFrames = 6;
#else
constexpr int32_t kSequenceFrames = 100;
#endif
constexpr int32_t kSequencePictures = 4;

const std::string& SequenceFolder() {
    static const cBenchScratchFolder folder("sequence-save-bench");
    return folder.Path();
}

std::vector<std::unique_ptr<cRGBABlock>>& Pictures() {
    static std::vector<std::unique_ptr<cRGBABlock>> pictures = [] {
        std::vector<std::unique_ptr<cRGBABlock>> made;
        for (int32_t i = 0; i < kSequencePictures; ++i) {
            made.emplace_back(new cRGBABlock(kFrameWidth, kFrameHeight));
            FillSoftPicture(*made.back(), i);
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

// The pictures as libvips images (straight alpha, as the PNG files hold it), made once; empty when they cannot be.
const std::vector<VipsImage*>& VipsPictures() {
    static const std::vector<VipsImage*> images = [] {
        std::vector<VipsImage*> made;
        if (VIPS_INIT("bench") != 0)
            return made;
        for (int32_t i = 0; i < kSequencePictures; ++i) {
            const std::vector<uint8_t> rgba = StraightRgbaBytes(*Pictures()[size_t(i)]);
            VipsImage* image = vips_image_new_from_memory_copy(rgba.data(), rgba.size(), kFrameWidth, kFrameHeight, 4,
                                                               VIPS_FORMAT_UCHAR);
            if (image == nullptr) {
                for (VipsImage* other : made)
                    g_object_unref(other);
                return std::vector<VipsImage*>();
            }
            image->Type = VIPS_INTERPRETATION_sRGB;
            made.push_back(image);
        }
        return made;
    }();
    return images;
}

// Saves every frame with vips_pngsave over the arena. True when all succeeded.
bool RunVipsSaves(tbb::task_arena& arena) {
    std::atomic<bool> ok{true};
    arena.execute([&] {
        tbb::parallel_for(0, kSequenceFrames, [&](int32_t k) {
            const std::string output = SequenceFolder() + "/vips_" + std::to_string(k) + ".png";
            if (vips_pngsave(VipsPictures()[size_t(k % kSequencePictures)], output.c_str(), "compression", 4, "filter",
                             VIPS_FOREIGN_PNG_FILTER_ALL, nullptr) != 0)
                ok = false;
        });
    });
    return ok;
}

void BM_SequenceSavePng(benchmark::State& state) {
    if (SequenceFolder().empty()) {
        state.SkipWithError("no folder for the files");
        return;
    }
    if (VipsPictures().empty()) {
        state.SkipWithError("libvips could not make its pictures");
        return;
    }
    RegisterImageFormats();
    cSaverMode& options = GetBuiltinSaverOptions(kSaverIdPNG);
    options.SetMode(cSaverMode::kModeRGBA);
    options.SetAlphaDirect(cSaverMode::kAlphaStraight);
    options.SetCompression(5);
    const int32_t processors = nOS::GetProcessorCount();
    tbb::task_arena arena(processors);
    arena.initialize();
    const cWString path = MultiByteToWString((SequenceFolder() + "/ours_0001.png").c_str(), 1);
    // One libvips worker for each save, for this row only (other rows use libvips' own pool).
    const int previousConcurrency = vips_concurrency_get();
    vips_concurrency_set(1);
    bool failed = false;
    const double ratio = TimeInTurns(
        state,
        [&] {
            cPictureSource source;
            cSaverPNG saver;
            saver.SetOutputPath(path);
            failed |= !saver.SaveAnimation(&source.source);
        },
        [&] { failed |= !RunVipsSaves(arena); });
    vips_concurrency_set(previousConcurrency);
    if (failed)
        state.SkipWithError("a side failed to save");
    state.counters["processors"] = processors;
    state.counters["vs_vips"] = ratio;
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
