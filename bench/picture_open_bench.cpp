// Opening a 2048 x 2048 photo-like picture that ImageMagick wrote (8-bit RGB with the chunks it writes: gAMA, cHRM,
// bKGD and tIME before the image data, tEXt after them), written before timing to /dev/shm where it exists.
// - PictureOpen/AsProject: ours is what opening the picture from the file chooser or the command line runs without a
//   screen, OpenFootageImportPanel for the current clip (none here), which imports it at once with the stored choices
//   as a new project: the detector's probe, the check for numbered neighbours, LoadPng with the premultiplying load
//   mode on the import's source, the new document, the picture coded into its first layer and the current image
//   buffer loaded, with the readers registered and the opener of packed sources installed as the program does at
//   start-up. The new document is closed untimed after each run.
// - PictureOpen/IntoImage: ours is LoadImageFile, the reader the opening and the loading into the current image run
//   (the probe, the picture's image, LoadPng).
// Beside both, on one thread as ours: libpng used directly ("vs_libpng": png_read_info, the same transforms to blue,
// green, red, alpha, every row read into a picture made before timing, png_read_end) and libvips' pngload
// ("vs_vips": sequential, failing on errors so that it checks the CRCs and Adler-32 as ours and libpng do, written
// into memory). Both peers only decode; ours also premultiplies, and AsProject builds the project, so that row is
// speed only.
#include <benchmark/benchmark.h>
#include <png.h>
#include <vips/vips.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/internal/bench_scratch_folder.h"
#include "bench/internal/own_process.h"
#include "document/document.h"
#include "document/multi_project.h"
#include "formats/pack_frame_source.h"
#include "formats/image_files.h"
#include "formats/probe/image_format_registry.h"
#include "foundation/disk_block_store.h"
#include "foundation/file_path.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"
#include "panels/import_footage_panel.h"

namespace {

constexpr int32_t kOpenSide = int32_t(MeasuredOr(2048, 256));

// The picture ImageMagick wrote, or an empty path when it could not be written.
const std::string& ImageMagickPicture() {
    static const cBenchScratchFolder folder("picture-open-bench");
    static const std::string path = [] {
        if (folder.Path().empty())
            return std::string();
        // Soft gradients with a little noise, as a photo compresses.
        std::vector<uint8_t> raw(size_t(kOpenSide) * kOpenSide * 3);
        uint32_t state = 77;
        for (int32_t y = 0; y < kOpenSide; ++y)
            for (int32_t x = 0; x < kOpenSide; ++x) {
                state = state * 1103515245u + 12345u;
                const uint32_t noise = (state >> 16) & 7;
                uint8_t* p = raw.data() + (size_t(y) * kOpenSide + x) * 3;
                p[0] = uint8_t((x / 9 + y / 13 + noise) & 255);
                p[1] = uint8_t(((x * y) / 4096 + noise) & 255);
                p[2] = uint8_t((200 - y / 11 + x / 17 + noise) & 255);
            }
        const std::string rawPath = folder.Path() + "/picture.rgb", png = folder.Path() + "/picture.png";
        FILE* file = std::fopen(rawPath.c_str(), "wb");
        if (file == nullptr)
            return std::string();
        const bool written = std::fwrite(raw.data(), 1, raw.size(), file) == raw.size();
        if (std::fclose(file) != 0 || !written)
            return std::string();
        const std::string side = std::to_string(kOpenSide);
        const std::string command = "convert -size " + side + "x" + side + " -depth 8 rgb:'" + rawPath +
                                    "' -define png:include-chunk=tIME '" + png + "' 2>/dev/null";
        return std::system(command.c_str()) == 0 ? png : std::string();
    }();
    return path;
}

[[noreturn]] void OpenBenchError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

bool ReadWithLibpng(const std::string& path, cRGBABlock& image) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &OpenBenchError, nullptr);
    png_infop info = png_create_info_struct(png);
    bool ok = false;
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_read_info(png, info);
        png_set_filler(png, 0xff, PNG_FILLER_AFTER);
        png_set_bgr(png);
        png_read_update_info(png, info);
        for (int32_t y = 0; y < image.Height(); ++y)
            png_read_row(png, reinterpret_cast<png_bytep>(image.Row(y)), nullptr);
        png_read_end(png, nullptr);
        ok = true;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return ok;
}

bool ReadWithVips(const std::string& path) {
    VipsImage* loaded = nullptr;
    VipsImage* memory = vips_image_new_memory();
    const bool ok = vips_pngload(path.c_str(), &loaded, "access", VIPS_ACCESS_SEQUENTIAL, "fail_on",
                                 VIPS_FAIL_ON_ERROR, nullptr) == 0 &&
                    vips_image_write(loaded, memory) == 0;
    if (loaded != nullptr)
        g_object_unref(loaded);
    g_object_unref(memory);
    return ok;
}

// Times ours beside both peers; `after` runs untimed after ours.
template <class tOurs, class tAfter> void TimeBesidePeers(benchmark::State& state, tOurs&& ours, tAfter&& after) {
    static const bool vipsReady = [] {
        VIPS_INIT("bench");
        vips_cache_set_max(0);
        vips_concurrency_set(1);
        return true;
    }();
    (void)vipsReady;
    const std::string& path = ImageMagickPicture();
    if (path.empty()) {
        state.SkipWithError("ImageMagick's convert could not write the picture");
        return;
    }
    if (!cDiskMap::IsOpen()) {
        SetPreferredTempFolder(cWString());
        cDiskMap::Initialise(cDiskMap::kAutomaticBudget);
    }
    RegisterImageFormats();
    InstallPackSourceOpener();
    nBase::nUserInteraction::SetWarningHook(&IgnoreWarning);
    cRGBABlock direct(kOpenSide, kOpenSide);
    bool ok = true;
    double totals[3] = {0.0, 0.0, 0.0};
    TimeThreeWaysInTurns(
        state, [&] { ok = ours(cFilePath(MultiByteToWString(path.c_str(), 1))) && ok; }, after,
        [&] { ok = ReadWithLibpng(path, direct) && ok; }, [&] { ok = ReadWithVips(path) && ok; }, totals);
    nBase::nUserInteraction::SetWarningHook(nullptr);
    if (!ok) {
        state.SkipWithError("a side could not read the picture");
        return;
    }
    if (totals[0] > 0.0) {
        state.counters["vs_libpng"] = totals[1] / totals[0];
        state.counters["vs_vips"] = totals[2] / totals[0];
    }
}

constexpr const char* kAsProjectRow = "PictureOpen/AsProject_ImageMagickPng_2048";
constexpr const char* kIntoImageRow = "PictureOpen/IntoImage_ImageMagickPng_2048";

void BM_PictureOpenAsProject(benchmark::State& state) {
    if (nOwnProcess::RanInOwnProcess(state, std::string(kAsProjectRow) + "/manual_time"))
        return;
    TimeBesidePeers(
        state,
        [](const cFilePath& path) {
            const int32_t before = CountOpenDocuments();
            return OpenFootageImportPanel(path, GetCurrentProject(), 0) && CountOpenDocuments() == before + 1;
        },
        [] {
            while (CountOpenDocuments() > 0)
                delete GetOpenDocument(CountOpenDocuments() - 1);
        });
    MarkSpeedOnly(state);
}

void BM_PictureOpenIntoImage(benchmark::State& state) {
    if (nOwnProcess::RanInOwnProcess(state, std::string(kIntoImageRow) + "/manual_time"))
        return;
    TimeBesidePeers(
        state,
        [](const cFilePath& path) {
            std::unique_ptr<cRGBABlock> image(LoadImageFile(path));
            return image != nullptr;
        },
        [] {});
}

BENCHMARK(BM_PictureOpenAsProject)
    ->Name(kAsProjectRow)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Apply(nOwnProcess::OwnProcessRow);
BENCHMARK(BM_PictureOpenIntoImage)
    ->Name(kIntoImageRow)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Apply(nOwnProcess::OwnProcessRow);

} // namespace
