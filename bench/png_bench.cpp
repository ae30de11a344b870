// PNG decode and encode of a 1920 x 1080 RGBA picture: ours (LoadPng with the premultiplying alpha load mode, and
// SavePng32, which writes a temporary file, syncs it and renames it over the target) beside libpng used directly
// (the same compression level 6 and libpng's default filters, rows handed over in our blue-green-red-alpha order)
// and libvips' pngload / pngsave (level 6, every filter, one thread). All three write the same pixel bytes: vips is
// given a copy of the picture with red and blue swapped, since it stores its bands in memory order and zlib's time
// depends on the bytes it sees. On loading, ours premultiplies each row by its alpha, which the peers do not; vips is
// asked to fail on errors, so that it checks the chunks' CRCs and zlib's Adler-32 as ours and libpng do (by default
// it skips both). The files live in /dev/shm where it exists, so that the time is the codecs' and not the disk's;
// the peers write with stdio and do not sync. Each iteration's reported time is ours; "vs_libpng" and "vs_vips" are
// the peer's total time over ours (above 1: we are faster). The goal is vs_libpng of 1 / 1.1 or more.
#include <benchmark/benchmark.h>
#include <png.h>
#include <stdlib.h>
#include <unistd.h>
#include <vips/vips.h>

#include <chrono>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/internal/bench_scratch_folder.h"
#include "formats/codecs/png_file.h"
#include "foundation/file_path.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"

namespace {

constexpr int kPngLevel = 6;

// Soft gradients with a little noise and areas of partial and no alpha, premultiplied: compresses like a painting.
void FillPngPicture(cRGBABlock& image) {
    uint32_t state = 2024;
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return (state >> 16) & 0x7FFF;
    };
    for (int32_t y = 0; y < kFrameHeight; ++y)
        for (int32_t x = 0; x < kFrameWidth; ++x) {
            const uint8_t a = (x / 96 + y / 96) % 7 == 0 ? 0 : uint8_t(255 - (x * y / 4096) % 128);
            auto colour = [&](int32_t base) { return uint8_t(a == 0 ? 0 : (base + next() % 8) % (a + 1)); };
            image.At(x, y) = {colour(x / 8), colour(y / 5), colour((x + y) / 12), a};
        }
}

const std::string& PngFolder() {
    static const cBenchScratchFolder folder("png-bench");
    return folder.Path();
}

void InitVipsOneThread() {
    static const bool ready = [] {
        VIPS_INIT("bench");
        vips_cache_set_max(0);
        vips_concurrency_set(1);
        return true;
    }();
    (void)ready;
}

[[noreturn]] void DirectError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

bool DirectEncode(const char* path, const cRGBABlock& image) {
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, &DirectError, nullptr);
    png_infop info = png_create_info_struct(png);
    bool ok = false;
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, kFrameWidth, kFrameHeight, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_compression_level(png, kPngLevel);
        png_write_info(png, info);
        png_set_bgr(png);
        for (int32_t y = 0; y < kFrameHeight; ++y) {
            png_bytep row = reinterpret_cast<png_bytep>(image.Row(y));
            png_write_rows(png, &row, 1);
        }
        png_write_end(png, nullptr);
        ok = true;
    }
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0 && ok;
}

bool DirectDecode(const char* path, cRGBABlock& image) {
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &DirectError, nullptr);
    png_infop info = png_create_info_struct(png);
    bool ok = false;
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_read_info(png, info);
        png_set_bgr(png);
        png_read_update_info(png, info);
        for (int32_t y = 0; y < kFrameHeight; ++y)
            png_read_row(png, reinterpret_cast<png_bytep>(image.Row(y)), nullptr);
        png_read_end(png, nullptr);
        ok = true;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return ok;
}

void BM_PngEncode(benchmark::State& state) {
    InitVipsOneThread();
    if (PngFolder().empty()) {
        state.SkipWithError("no folder for the files");
        return;
    }
    cRGBABlock image(kFrameWidth, kFrameHeight);
    FillPngPicture(image);
    const std::string oursPath = PngFolder() + "/ours.png", directPath = PngFolder() + "/direct.png",
                      vipsPath = PngFolder() + "/vips.png";
    const cFilePath ours(MultiByteToWString(oursPath.c_str(), 1));
    cRGBABlock swapped(kFrameWidth, kFrameHeight);
    for (int32_t y = 0; y < kFrameHeight; ++y)
        for (int32_t x = 0; x < kFrameWidth; ++x) {
            const cRGBAPixel p = image.At(x, y);
            swapped.At(x, y) = {p.r, p.g, p.b, p.a};
        }
    VipsImage* input = vips_image_new_from_memory(swapped.Pixels(), size_t(kFrameWidth) * kFrameHeight * 4, kFrameWidth,
                                                  kFrameHeight, 4, VIPS_FORMAT_UCHAR);
    double oursTotal = 0.0, directTotal = 0.0, vipsTotal = 0.0;
    for (auto _ : state) {
        const auto start = tClock::now();
        if (SavePng32(ours, &image, kPngLevel) != 1)
            state.SkipWithError("SavePng32 failed");
        const auto afterOurs = tClock::now();
        if (!DirectEncode(directPath.c_str(), image))
            state.SkipWithError("libpng failed");
        const auto afterDirect = tClock::now();
        if (input == nullptr || vips_pngsave(input, vipsPath.c_str(), "compression", kPngLevel, "filter",
                                             VIPS_FOREIGN_PNG_FILTER_ALL, "strip", TRUE, nullptr) != 0)
            state.SkipWithError("vips_pngsave failed");
        const auto end = tClock::now();
        oursTotal += Seconds(start, afterOurs);
        directTotal += Seconds(afterOurs, afterDirect);
        vipsTotal += Seconds(afterDirect, end);
        state.SetIterationTime(Seconds(start, afterOurs));
    }
    if (input != nullptr)
        g_object_unref(input);
    state.counters["vs_libpng"] = oursTotal > 0.0 ? directTotal / oursTotal : 0.0;
    state.counters["vs_vips"] = oursTotal > 0.0 ? vipsTotal / oursTotal : 0.0;
}

void BM_PngDecode(benchmark::State& state) {
    InitVipsOneThread();
    if (PngFolder().empty()) {
        state.SkipWithError("no folder for the files");
        return;
    }
    cRGBABlock picture(kFrameWidth, kFrameHeight);
    FillPngPicture(picture);
    const std::string path = PngFolder() + "/decode.png";
    const cFilePath file(MultiByteToWString(path.c_str(), 1));
    if (SavePng32(file, &picture, kPngLevel) != 1) {
        state.SkipWithError("SavePng32 failed");
        return;
    }
    cRGBABlock ours(kFrameWidth, kFrameHeight), direct(kFrameWidth, kFrameHeight);
    double oursTotal = 0.0, directTotal = 0.0, vipsTotal = 0.0;
    for (auto _ : state) {
        const auto start = tClock::now();
        if (LoadPng(file, &ours, 2) != 1)
            state.SkipWithError("LoadPng failed");
        const auto afterOurs = tClock::now();
        if (!DirectDecode(path.c_str(), direct))
            state.SkipWithError("libpng failed");
        const auto afterDirect = tClock::now();
        VipsImage* loaded = nullptr;
        VipsImage* memory = vips_image_new_memory();
        if (vips_pngload(path.c_str(), &loaded, "access", VIPS_ACCESS_SEQUENTIAL, "fail_on", VIPS_FAIL_ON_ERROR,
                         nullptr) != 0 ||
            vips_image_write(loaded, memory) != 0)
            state.SkipWithError("vips_pngload failed");
        if (loaded != nullptr)
            g_object_unref(loaded);
        g_object_unref(memory);
        const auto end = tClock::now();
        oursTotal += Seconds(start, afterOurs);
        directTotal += Seconds(afterOurs, afterDirect);
        vipsTotal += Seconds(afterDirect, end);
        state.SetIterationTime(Seconds(start, afterOurs));
    }
    state.counters["vs_libpng"] = oursTotal > 0.0 ? directTotal / oursTotal : 0.0;
    state.counters["vs_vips"] = oursTotal > 0.0 ? vipsTotal / oursTotal : 0.0;
}

} // namespace

BENCHMARK(BM_PngEncode)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngDecode)->UseManualTime()->Unit(benchmark::kMillisecond);
