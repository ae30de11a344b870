// JPEG decoding and encoding of a 1920 x 1080 picture beside libjpeg-turbo's own TurboJPEG calls at the same quality
// (90) and the same work: decoding with the accurate DCT and smooth upsampling into blue, green, red, alpha pixels,
// from memory and from a file (ours ReadJpegFile, the program's path for opening a picture; TurboJPEG's user reads
// the file whole into a buffer of its own and decodes it with tjDecompress2); encoding 4:2:0 with the accurate DCT
// into a file, and with the fast DCT into memory. Counter "vs_turbojpeg": the peer's time over ours (above 1: ours
// is faster).
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/bench_support.h"
#include "formats/codecs/jpeg_file.h"
#include "foundation/file.h"
#include "foundation/file_path.h"
#include "foundation/whole_file.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"

namespace {

constexpr int32_t kQuality = 90;

// A picture with smooth gradients, edges and some noise, like a photograph or a painting.
cRGBABlock& JpegPicture() {
    static cRGBABlock image(kFrameWidth, kFrameHeight);
    static bool made = false;
    if (!made) {
        uint32_t state = 12345;
        for (int32_t y = 0; y < kFrameHeight; ++y)
            for (int32_t x = 0; x < kFrameWidth; ++x) {
                state = state * 214013u + 2531011u;
                const int32_t noise = int32_t((state >> 16) & 15);
                const bool edge = ((x / 97) + (y / 61)) % 3 == 0;
                image.At(x, y) = {uint8_t((x * 255 / kFrameWidth + noise) & 255),
                                  uint8_t((y * 255 / kFrameHeight) ^ noise), uint8_t(edge ? 220 - noise : 30 + noise),
                                  255};
            }
        made = true;
    }
    return image;
}

const std::vector<uint8_t>& Compressed() {
    static const std::vector<uint8_t> bytes = [] {
        tjhandle handle = tjInitCompress();
        unsigned char* output = nullptr;
        unsigned long size = 0;
        tjCompress2(handle, reinterpret_cast<const unsigned char*>(JpegPicture().Pixels()), kFrameWidth,
                    kFrameWidth * 4, kFrameHeight, TJPF_BGRA, &output, &size, TJSAMP_420, kQuality, 0);
        std::vector<uint8_t> result(output, output + size);
        tjFree(output);
        tjDestroy(handle);
        return result;
    }();
    return bytes;
}

// A new private folder for the files of one run; empty when none can be made.
std::string MakeScratchFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/jpeg_bench-XXXXXX";
    return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

void BM_JpegDecode(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = Compressed();
    cRGBABlock ours(kFrameWidth, kFrameHeight);
    cRGBABlock theirs(kFrameWidth, kFrameHeight);
    tjhandle handle = tjInitDecompress();
    bool failed = false;
    const double ratio = TimeInTurns(
        state,
        [&] {
            failed |= !DecodeJpegFromMemory(bytes.data(), bytes.size(), &ours);
            benchmark::DoNotOptimize(ours.Pixels());
        },
        [&] {
            failed |=
                tjDecompress2(handle, bytes.data(), bytes.size(), reinterpret_cast<unsigned char*>(theirs.Pixels()),
                              kFrameWidth, kFrameWidth * 4, kFrameHeight, TJPF_BGRA, 0) != 0;
            benchmark::DoNotOptimize(theirs.Pixels());
        });
    tjDestroy(handle);
    if (failed)
        state.SkipWithError("decoding failed");
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrameWidth * kFrameHeight);
    state.counters["vs_turbojpeg"] = ratio;
}

// The picture read from a file into an image of its size: ours through ReadJpegFile, TurboJPEG's user reading the
// whole file into a buffer of its own (open, size, one read) and decoding it with tjDecompress2. The file lives in
// $TMPDIR (or /tmp) and is read from the page cache on both sides.
void BM_JpegReadFile(benchmark::State& state) {
    const std::string folder = MakeScratchFolder();
    const std::string path = folder + "/picture.jpg";
    const std::vector<uint8_t>& bytes = Compressed();
    bool failed = folder.empty() || WriteWholeFile(cFilePath(MultiByteToWString(path.c_str(), 1)), bytes.data(),
                                                   bytes.size()) != 0;
    const cFilePath ourPath(MultiByteToWString(path.c_str(), 1));
    cRGBABlock ours(kFrameWidth, kFrameHeight);
    cRGBABlock theirs(kFrameWidth, kFrameHeight);
    tjhandle handle = tjInitDecompress();
    const double ratio = TimeInTurns(
        state,
        [&] {
            failed |= !ReadJpegFile(ourPath, &ours);
            benchmark::DoNotOptimize(ours.Pixels());
        },
        [&] {
            const int fd = open(path.c_str(), O_RDONLY);
            struct stat about = {};
            if (fd < 0 || fstat(fd, &about) != 0) {
                failed = true;
                if (fd >= 0)
                    close(fd);
                return;
            }
            const size_t size = size_t(about.st_size);
            auto* buffer = static_cast<unsigned char*>(std::malloc(size));
            failed |= buffer == nullptr || read(fd, buffer, size) != ssize_t(size);
            close(fd);
            failed |= buffer == nullptr ||
                      tjDecompress2(handle, buffer, size, reinterpret_cast<unsigned char*>(theirs.Pixels()),
                                    kFrameWidth, kFrameWidth * 4, kFrameHeight, TJPF_BGRA, 0) != 0;
            std::free(buffer);
            benchmark::DoNotOptimize(theirs.Pixels());
        });
    tjDestroy(handle);
    std::remove(path.c_str());
    if (!folder.empty())
        rmdir(folder.c_str());
    if (failed)
        state.SkipWithError("reading failed");
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrameWidth * kFrameHeight);
    state.counters["vs_turbojpeg"] = ratio;
}

// Ours writes beside the target, syncs and renames; the peer compresses (asked for the accurate DCT, which TurboJPEG
// otherwise leaves for the fast one when compressing) and saves the same way ("vs_turbojpeg": the cost of our glue)
// and, in the same turns, writes its file straight without a sync ("vs_turbojpeg_unsynced": what the safe save adds
// on top; that side skips the sync and the rename, so its pair compares speed only). The files go to $TMPDIR (or
// /tmp): on a disk the syncs dominate and vary from run to run; with TMPDIR=/dev/shm what is left is the coders' time
// and our glue.
void BM_JpegEncodeFile(benchmark::State& state) {
    const std::string folder = MakeScratchFolder();
    const std::string oursPath = folder + "/ours.jpg";
    const std::string theirsPath = folder + "/theirs.jpg";
    const std::string plainPath = folder + "/plain.jpg";
    const cRGBABlock& picture = JpegPicture();
    tjhandle handle = tjInitCompress();
    bool failed = folder.empty();
    const auto compress = [&](unsigned char*& output, unsigned long& size) {
        failed |=
            tjCompress2(handle, reinterpret_cast<const unsigned char*>(picture.Pixels()), kFrameWidth, kFrameWidth * 4,
                        kFrameHeight, TJPF_BGRA, &output, &size, TJSAMP_420, kQuality, TJFLAG_ACCURATEDCT) != 0;
    };
    // The order of the three rotates, so that none always finds the caches and the disk as another left them.
    double totals[3] = {0.0, 0.0, 0.0};
    TimeThreeWaysInTurns(
        state, [&] { failed |= WriteJpegFile(kQuality, oursPath.c_str(), &picture) != 1; }, [] {},
        [&] {
            unsigned char* output = nullptr;
            unsigned long size = 0;
            compress(output, size);
            failed |= WriteWholeFile(cFilePath(MultiByteToWString(theirsPath.c_str(), 1)), output, size) != 0;
            tjFree(output);
        },
        [&] {
            unsigned char* output = nullptr;
            unsigned long size = 0;
            compress(output, size);
            if (FILE* file = std::fopen(plainPath.c_str(), "wb")) {
                failed |= std::fwrite(output, 1, size, file) != size;
                failed |= std::fclose(file) != 0;
            } else {
                failed = true;
            }
            tjFree(output);
        },
        totals);
    const double oursTotal = totals[0], safeTotal = totals[1], plainTotal = totals[2];
    tjDestroy(handle);
    for (const std::string& path : {oursPath, theirsPath, plainPath})
        std::remove(path.c_str());
    if (!folder.empty())
        rmdir(folder.c_str());
    if (failed)
        state.SkipWithError("encoding failed");
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrameWidth * kFrameHeight);
    state.counters["vs_turbojpeg"] = oursTotal > 0.0 ? safeTotal / oursTotal : 0.0;
    state.counters["vs_turbojpeg_unsynced"] = oursTotal > 0.0 ? plainTotal / oursTotal : 0.0;
    MarkSpeedOnly(state, "turbojpeg_unsynced");
}

void BM_JpegEncodeMemory(benchmark::State& state) {
    const cRGBABlock& picture = JpegPicture();
    tjhandle handle = tjInitCompress();
    bool failed = false;
    const double ratio = TimeInTurns(
        state,
        [&] {
            cFileMemory memory;
            failed |= CompressJpegToMemory(kQuality, &memory, &picture) != 1;
            benchmark::DoNotOptimize(memory.Size());
        },
        [&] {
            unsigned char* output = nullptr;
            unsigned long size = 0;
            failed |= tjCompress2(handle, reinterpret_cast<const unsigned char*>(picture.Pixels()), kFrameWidth,
                                  kFrameWidth * 4, kFrameHeight, TJPF_BGRA, &output, &size, TJSAMP_420, kQuality,
                                  TJFLAG_FASTDCT | TJFLAG_FASTUPSAMPLE) != 0;
            benchmark::DoNotOptimize(size);
            tjFree(output);
        });
    tjDestroy(handle);
    if (failed)
        state.SkipWithError("encoding failed");
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrameWidth * kFrameHeight);
    state.counters["vs_turbojpeg"] = ratio;
}

} // namespace

BENCHMARK(BM_JpegDecode)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegReadFile)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegEncodeFile)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegEncodeMemory)->UseManualTime()->Unit(benchmark::kMillisecond);
