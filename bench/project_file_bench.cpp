// A project saved and opened through the program's own path: a document of one clip with 50 sequence layers of 100
// frames each (160 x 90 pixels, every frame a different picture of soft blobs on transparency), saved with
// SaveAsPath (the project file, written to a temporary file that is synced and renamed) and opened with OpenProject.
// The second argument is the program's setting "ZlibCompression", and each setting is compared with its like:
// - zlib:0 (the default) stores the pictures' run-length records as they are, uncompressed. Beside it, in turns, an
//   uncompressed copy of the same 5000 pictures: each picture's pixels written one after the other into one file,
//   synced, and read back from it into pictures made before timing ("vs_raw"). Both sides write and read the same
//   pictures without compressing them; ours codes its runs and writes its chunks, the copy only moves bytes.
// - zlib:1 wraps every record in a compressed container (zlib streams at level 1, one per 64 KiB block, checked on
//   reading). Beside it, in turns, the same 5000 pictures as zlib streams of libdeflate at the same level (each
//   stream behind its length) in one file, synced, and read back (the file in one read, every stream inflated into
//   pictures made before timing): "vs_libdeflate", the fair pair. Also, as PNG with libpng at the same level
//   (libpng's default filters; rows handed over as they are): "vs_libpng", speed only, since PNG filters every row
//   before deflating it and so does work of another kind. Our compressed records are run-length coded before zlib:
//   our file holds 1.45 times libdeflate's compressed bytes, which inflate to 101 MB against libdeflate's 288 MB.
//   What bounds this pair: our streams are libdeflate's already, at the same level (foundation/compressor.cpp), so
//   the two sides differ in what they code, not in the coder. Each record holds the picture's run-length coded tiles
//   and the 96 x 54 thumbnail the format keeps with every picture, and the thumbnails are what the peer does not
//   have. Taken apart with libdeflate alone (this benchmark's 5000 records, level 1, one processor pinned with
//   taskset, best of five): the thumbnails are 27.5 of the records' 101 MB and 18.4 of their 49.4 MB compressed (37 %);
//   the records without them deflate to 32.2 MB, 0.93 times the peer's 34.5 MB. Inflating the records takes 163-183
//   ms, 67 of them the thumbnails' and 113 the rest's, while the peer's whole open takes about 167 ms: inflating our
//   streams alone takes longer than the peer's whole open. A profile of our open (perf with call graphs, release
//   build, the samples under OpenProject) puts 70.6 % of it in libdeflate's inflate, and everything else is done
//   once: every container is inflated into one buffer kept by the thread and its record read where it lies there
//   (in the first-level cache), the chunks' bytes are read once into the read-ahead window and checked and inflated
//   where they lie. The rest: laying the tiles and thumbnails into the image store's blocks, 8.1 % (5.5 % the copy,
//   which now writes past the caches: the plain copy took 9.1 %, most of it fetching the cold store memory it
//   overwrote); the file's reading, 5.9 % (the system's copy from the page cache, which the peer's read pays alike);
//   the tile check, 3.6 % (a walk of the run headers alone over bytes still in the first-level cache, so folding it
//   into the copy would save no pass over memory); the layers' settings, 2.4 % (the frames' identifiers as text);
//   the chunks' CRC-32, 2.0 % (libdeflate's, 11.8 GB/s here against zlib's 2.7 GB/s on 64 KiB); the first picture of
//   each layer, which the format keeps as rows, coded into tiles and a thumbnail, 2 %. The inflating alone (about 174
//   of 246 ms) is within 3 % of the peer's whole open (about 179 ms, its read included): with the thumbnails this
//   open would reach about 1.03 at most if it did no other work at all.
//   The other codings the format lets the writer choose were measured the same way and none is smaller and faster:
//   tiles as plain rows, one literal packet a row, deflate to 52.7 MB and inflate in 192 ms against 159 ms; the
//   thumbnails through zlib's Huffman-only or run strategy deflate to 25.1 against 18.4 MB and inflate as slowly
//   (65 against 67 ms); the thumbnail in a stored block before the rest at level 1 (still one zlib stream) inflates
//   in 122 against 163 ms and deflates in 0.46 against 0.68 s, but makes the file 21 % larger (1.76 times the
//   peer's), so it is not taken; libdeflate's levels 2 to 6 deflate to 47.2-46.6 MB, inflate no faster (172-193 ms)
//   and deflate 1.5-2.2 times as long. So as long as the file keeps a thumbnail with every picture (older files and
//   other readers rely on the records as they are), the open stays near 0.7 here and the file about 1.45 times the
//   peer's. The save passes its bytes once: the check values of the clip's chunks are worked out as the compressed
//   chunks are written, where they used to be read back from the file (4 % of the save). Last measured in a release
//   build pinned with taskset -c 13-14, old and new builds in turns, when the store began taking records past the
//   caches: the open at zlib:1 0.71-0.76 times libdeflate, median 0.73, in six runs (0.68-0.72, median 0.70, in nine
//   before); the open at zlib:0 1.02-1.25 times the uncompressed copy, median 1.12 (0.98-1.09, median 1.02, before;
//   three runs each); the save, unchanged, at zlib:1 0.93-1.12, median 0.98, in ten runs (0.96-1.08, median 1.03,
//   for the build before) and at zlib:0 1.52-1.62, median 1.57 (1.48-1.60, median 1.57); the file 1.45 times the
//   peer's, its bytes unchanged.
// The files live in /dev/shm where it exists, so that the time is the work's and not the disk's. The worker pool gets
// the thread count of the first argument (one, as the peers use). Opening times, on our side, OpenProject: the file
// read through its read-ahead window, every chunk checked against its check value just before it is parsed, each
// compressed container inflated from where it lies in that window, every record's run-length tiles checked and laid
// into the image store, the document built. Opening is timed after one untimed open and one untimed read of each
// peer, so that every side's buffers are made before timing. Each row runs in a process of its own: the figures moved
// with the allocator's and the page cache's state that the rows before left (save and open at a fifth of their
// own-process speed in a whole-suite run); there each runs for at least two seconds, as one turn of the compressed
// save takes most of one. Reported time: ours.
// The 1080p rows (BM_ProjectSave1080p, BM_ProjectOpen1080p) do the same on a project of a user's size: 4 layers of
// 20 frames of 1920 x 1080, the bottom layer a painted background and the others painted over the whole frame in
// colour at partial cover (663 MB of pixels), at the default setting. Beside ours, in turns: the uncompressed copy of
// the same 80 pictures ("vs_raw", the fair pair: both move the same pictures without compressing them), and the floor
// of moving the bytes of our own file as they are, written from memory or read into memory made before timing,
// synced alike ("vs_same_bytes_floor": what the file's size alone costs).
// Counters: "vs_<peer>" (the peer's time over ours, above 1: we are faster), "bytes" (our file's size) and
// "size_vs_<peer>" (our size over the peer's), and for opening "same" (1 when the opened project's pictures are the
// saved ones, checked on a sample of frames, and every peer read back the saved pictures).
#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <png.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/internal/bench_clip.h"
#include "bench/internal/bench_scratch_folder.h"
#include "bench/internal/own_process.h"
#include "bench/internal/smoke_run.h"
#include "document/clip_settings.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/file/project_file.h"
#include "document/shot.h"
#include "foundation/disk_block_store.h"
#include "foundation/file_path.h"
#include "foundation/system_info.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"

namespace {

constexpr int32_t kProjectWidth = 160;
constexpr int32_t kProjectHeight = 90;
constexpr int32_t kProjectLayers = int32_t(MeasuredOr(50, 4));
constexpr int32_t kProjectFrames = int32_t(MeasuredOr(100, 5));
constexpr int kProjectLevel = 1;

// The size of a project: its pictures' size, its layers and frames, and whether they are painted over the whole
// frame (otherwise soft blobs on transparency).
struct cProjectShape {
    int32_t width;
    int32_t height;
    int32_t layers;
    int32_t frames;
    bool dense;
};
constexpr cProjectShape kSmallProject{kProjectWidth, kProjectHeight, kProjectLayers, kProjectFrames, false};
// The 1080p project: 4 layers of 20 frames, the bottom layer a painted background, the others painted over the whole
// frame at partial cover (bench/internal/bench_clip.h). The smoke run makes a sixteenth of each picture.
constexpr cProjectShape kFullHdProject{kFrameWidth, kFrameHeight, 4, int32_t(MeasuredOr(20, 2)), true};

// The bytes of one picture.
size_t BytesOf(const std::vector<cRGBAPixel>& picture) {
    return picture.size() * sizeof(cRGBAPixel);
}

namespace fs = std::filesystem;

cFilePath PathOf(const fs::path& path) {
    return cFilePath(MultiByteToWString(path.string().c_str(), 1));
}

// The picture of one layer at one frame.
void PaintFrame(cRGBABlock& image, int32_t layer, int32_t frame, bool dense) {
    if (dense) {
        PaintDenseLayer(image, uint32_t(layer * 1000 + frame + 1), layer == 0);
    } else {
        PaintBlobLayer(image, uint32_t(layer * 1000 + frame + 1), true);
    }
}

// The program's setting "SaveProject"/"ZlibCompression" as the benchmark's argument gives it, while the object lives.
class cCompressionSetting : public nClipInfo::cClipInfoHooks {
public:
    explicit cCompressionSetting(bool on) : mOn(on) { nClipInfo::InstallHooks(this); }
    ~cCompressionSetting() override { nClipInfo::InstallHooks(nullptr); }
    cCompressionSetting(const cCompressionSetting&) = delete;
    cCompressionSetting& operator=(const cCompressionSetting&) = delete;

    cWString GetConfigString(const cWString& section, const cWString& key, const cWString& defaultValue) override {
        if (section == cWString(u"SaveProject") && key == cWString(u"ZlibCompression"))
            return cWString(mOn ? u"1" : u"0");
        return defaultValue;
    }

private:
    bool mOn;
};

// Empties the scratch folder when a benchmark ends, so that its files do not hold memory while others run.
struct cEmptiedOnExit {
    explicit cEmptiedOnExit(const fs::path& folder) : mFolder(folder) {}
    ~cEmptiedOnExit() {
        std::error_code ignored;
        for (const fs::directory_entry& entry : fs::directory_iterator(mFolder, ignored)) {
            fs::remove_all(entry.path(), ignored);
        }
    }
    cEmptiedOnExit(const cEmptiedOnExit&) = delete;
    cEmptiedOnExit& operator=(const cEmptiedOnExit&) = delete;

private:
    fs::path mFolder;
};

// The document and its pictures, made once (and kept: the document is never closed), and the scratch folder.
struct cProjectBench {
    explicit cProjectBench(const cProjectShape& shape) : shape(shape) {
        static cBenchScratchFolder scratch("project-bench");
        if (scratch.Path().empty()) {
            return;
        }
        folder = scratch.Path();
        if (!cDiskMap::IsOpen()) {
            SetPreferredTempFolder(cWString());
            cDiskMap::Initialise(cDiskMap::kAutomaticBudget);
        }
        document = new cStoryboard(shape.width, shape.height, 24.0, 1.0, 0, 0, false);
        clip = document->GetDrawingAt(0) != nullptr ? document->GetDrawingAt(0)->mContent : nullptr;
        if (clip == nullptr || clip->mCurrentLayer == nullptr) {
            return;
        }
        cRGBABlock image(shape.width, shape.height);
        pictures.reserve(size_t(shape.layers) * size_t(shape.frames));
        for (int32_t l = 0; l < shape.layers; ++l) {
            cLayer* layer =
                l == 0 ? clip->mCurrentLayer : new cLayer(clip, shape.width, shape.height, cLayer::kTypeSequence);
            if (l > 0) {
                cMultiProject::InsertLayerAfter(clip, nullptr, layer);
            }
            for (int32_t f = 0; f < shape.frames; ++f) {
                if (f > 0 && !layer->InsertEmptyFrame(f)) {
                    return;
                }
                PaintFrame(image, l, f, shape.dense);
                if (layer->SetImage(image, f, nullptr) == 0) {
                    return;
                }
                pictures.emplace_back(image.Row(0), image.Row(0) + size_t(shape.width) * size_t(shape.height));
            }
            layers.push_back(layer);
        }
        ready = true;
    }
    cProjectShape shape;
    fs::path folder;
    cStoryboard* document = nullptr;
    cMultiProject* clip = nullptr;
    std::vector<cLayer*> layers;                   // bottom up
    std::vector<std::vector<cRGBAPixel>> pictures; // layer by layer, frame by frame
    bool ready = false;
};

cProjectBench& ProjectBench(bool fullHd) {
    if (fullHd) {
        static cProjectBench* bench = new cProjectBench(kFullHdProject);
        return *bench;
    }
    static cProjectBench* bench = new cProjectBench(kSmallProject);
    return *bench;
}

[[noreturn]] void PngError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

// Flushes, syncs and closes a file written with `good` so far; its size, or -1 when anything failed.
int64_t SyncAndClose(FILE* file, bool good) {
    good = std::fflush(file) == 0 && fsync(fileno(file)) == 0 && good;
    const int64_t size = std::ftell(file);
    good = std::fclose(file) == 0 && good;
    return good ? size : -1;
}

// Every picture as one PNG after the other in one file, synced; the file's size, or -1.
int64_t WritePngs(const fs::path& path, const std::vector<std::vector<cRGBAPixel>>& pictures) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return -1;
    }
    bool good = true;
    for (const std::vector<cRGBAPixel>& picture : pictures) {
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, &PngError, nullptr);
        png_infop info = png_create_info_struct(png);
        if (setjmp(png_jmpbuf(png)) == 0) {
            png_init_io(png, file);
            png_set_IHDR(png, info, kProjectWidth, kProjectHeight, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                         PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
            png_set_compression_level(png, kProjectLevel);
            png_write_info(png, info);
            for (int32_t y = 0; y < kProjectHeight; ++y) {
                png_bytep row =
                    reinterpret_cast<png_bytep>(const_cast<cRGBAPixel*>(picture.data()) + size_t(y) * kProjectWidth);
                png_write_rows(png, &row, 1);
            }
            png_write_end(png, nullptr);
        } else {
            good = false;
        }
        png_destroy_write_struct(&png, &info);
    }
    return SyncAndClose(file, good);
}

// Reads the PNGs back, one after the other, into the pictures; false on an error.
bool ReadPngs(const fs::path& path, std::vector<std::vector<cRGBAPixel>>& pictures) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    bool good = true;
    for (std::vector<cRGBAPixel>& picture : pictures) {
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &PngError, nullptr);
        png_infop info = png_create_info_struct(png);
        if (setjmp(png_jmpbuf(png)) == 0) {
            png_init_io(png, file);
            png_read_info(png, info);
            png_read_update_info(png, info);
            for (int32_t y = 0; y < kProjectHeight; ++y) {
                png_read_row(png, reinterpret_cast<png_bytep>(picture.data() + size_t(y) * kProjectWidth), nullptr);
            }
            png_read_end(png, nullptr);
        } else {
            good = false;
        }
        png_destroy_read_struct(&png, &info, nullptr);
        if (!good) {
            break;
        }
    }
    std::fclose(file);
    return good;
}

// Every picture as a zlib stream of libdeflate behind its 32-bit length, in one file, synced; the size, or -1.
int64_t WriteStreams(const fs::path& path, const std::vector<std::vector<cRGBAPixel>>& pictures,
                     libdeflate_compressor* compressor, std::vector<uint8_t>& buffer) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return -1;
    }
    bool good = true;
    for (const std::vector<cRGBAPixel>& picture : pictures) {
        const size_t size =
            libdeflate_zlib_compress(compressor, picture.data(), BytesOf(picture), buffer.data(), buffer.size());
        const uint32_t length = uint32_t(size);
        good = good && size > 0 && std::fwrite(&length, 4, 1, file) == 1 &&
               std::fwrite(buffer.data(), 1, size, file) == size;
    }
    return SyncAndClose(file, good);
}

// Every picture's pixels one after the other in one file, synced; the size, or -1.
int64_t WriteRaw(const fs::path& path, const std::vector<std::vector<cRGBAPixel>>& pictures) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return -1;
    }
    bool good = true;
    for (const std::vector<cRGBAPixel>& picture : pictures) {
        good = good && std::fwrite(picture.data(), 1, BytesOf(picture), file) == BytesOf(picture);
    }
    return SyncAndClose(file, good);
}

// Reads the pixels back into the pictures; false on an error.
bool ReadRaw(const fs::path& path, std::vector<std::vector<cRGBAPixel>>& pictures) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    bool good = true;
    for (std::vector<cRGBAPixel>& picture : pictures) {
        good = good && std::fread(picture.data(), 1, BytesOf(picture), file) == BytesOf(picture);
    }
    std::fclose(file);
    return good;
}

// Whether the pictures read back are the saved ones.
bool SameAsSaved(const std::vector<std::vector<cRGBAPixel>>& read, const std::vector<std::vector<cRGBAPixel>>& saved) {
    for (size_t i = 0; i < saved.size(); ++i) {
        if (std::memcmp(read[i].data(), saved[i].data(), BytesOf(saved[i])) != 0) {
            return false;
        }
    }
    return true;
}

// Reads the whole file and decodes every stream into the pictures; false on an error.
bool ReadStreams(const fs::path& path, std::vector<std::vector<cRGBAPixel>>& pictures,
                 libdeflate_decompressor* decompressor, std::vector<uint8_t>& buffer) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    std::fseek(file, 0, SEEK_END);
    buffer.resize(size_t(std::ftell(file)));
    std::fseek(file, 0, SEEK_SET);
    bool good = std::fread(buffer.data(), 1, buffer.size(), file) == buffer.size();
    std::fclose(file);
    size_t at = 0;
    for (std::vector<cRGBAPixel>& picture : pictures) {
        uint32_t length = 0;
        if (!good || at + 4 > buffer.size()) {
            return false;
        }
        std::memcpy(&length, buffer.data() + at, 4);
        at += 4;
        if (length > buffer.size() - at ||
            libdeflate_zlib_decompress(decompressor, buffer.data() + at, length, picture.data(), BytesOf(picture),
                                       nullptr) != LIBDEFLATE_SUCCESS) {
            return false;
        }
        at += length;
    }
    return good;
}

// Whether the opened document's clip shows the saved pictures, on every 7th layer at every 9th frame.
bool SamePictures(cStoryboard* opened, const cProjectBench& bench) {
    const cMultiProject* clip = opened->GetDrawingAt(0) != nullptr ? opened->GetDrawingAt(0)->mContent : nullptr;
    if (clip == nullptr) {
        return false;
    }
    const cProjectShape& shape = bench.shape;
    cRGBABlock image(shape.width, shape.height);
    const int32_t layerStep = shape.layers > 7 ? 7 : 1, frameStep = shape.frames > 9 ? 9 : 1;
    for (int32_t l = 0; l < shape.layers; l += layerStep) {
        const cLayer* layer =
            cMultiProject::GetLayerAt(clip, cMultiProject::GetLayerIndex(bench.clip, bench.layers[size_t(l)]));
        if (layer == nullptr) {
            return false;
        }
        for (int32_t f = 0; f < shape.frames; f += frameStep) {
            const std::vector<cRGBAPixel>& saved = bench.pictures[size_t(l) * size_t(shape.frames) + size_t(f)];
            if (layer->GetImage(image, f) == 0 || std::memcmp(image.Row(0), saved.data(), BytesOf(saved)) != 0) {
                return false;
            }
        }
    }
    return true;
}

// The row's peers: the uncompressed copy for the default setting; libdeflate (fair) and libpng (speed only) for the
// compressed containers; for the 1080p project also the floor of moving our own file's bytes.
void SetCounters(benchmark::State& state, bool compressed, const double* totals, const cProjectBench& bench,
                 bool withBytes) {
    nOS::SetProcessorOverride(0);
    if (compressed) {
        state.counters["vs_libpng"] = totals[0] > 0 ? totals[1] / totals[0] : 0.0;
        state.counters["vs_libdeflate"] = totals[0] > 0 ? totals[2] / totals[0] : 0.0;
        MarkSpeedOnly(state, "libpng");
    } else {
        state.counters["vs_raw"] = totals[0] > 0 ? totals[1] / totals[0] : 0.0;
        if (withBytes) {
            state.counters["vs_same_bytes_floor"] = totals[0] > 0 ? totals[2] / totals[0] : 0.0;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(BytesOf(bench.pictures.front())) *
                            int64_t(bench.pictures.size()));
}

// The piece the floors move at a time, a few megabytes, as the uncompressed copy moves one picture at a time.
constexpr size_t kBytesPiece = size_t(4) << 20;

// Writes `bytes` to a file, synced; false on an error.
bool WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    bool good = true;
    for (size_t at = 0; at < bytes.size() && good; at += kBytesPiece) {
        const size_t piece = std::min(kBytesPiece, bytes.size() - at);
        good = std::fwrite(bytes.data() + at, 1, piece, file) == piece;
    }
    return SyncAndClose(file, good) == int64_t(bytes.size());
}

// Reads a whole file into `bytes`, which already has the file's size; false on an error.
bool ReadBytes(const fs::path& path, std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    bool good = true;
    for (size_t at = 0; at < bytes.size() && good; at += kBytesPiece) {
        const size_t piece = std::min(kBytesPiece, bytes.size() - at);
        good = std::fread(bytes.data() + at, 1, piece, file) == piece;
    }
    std::fclose(file);
    return good;
}

// Times ours with `after` untimed after it beside the row's peers: for the compressed containers libpng and
// libdeflate, in turns of three; otherwise the uncompressed copy, and where `bytes` is given the floor of moving our
// file's bytes, in turns of three. Totals: ours, then the peers in that order.
template <class tOurs, class tAfter, class tPng, class tStreams, class tRaw>
void TimeAgainstPeers(benchmark::State& state, bool compressed, tOurs&& ours, tAfter&& after, tPng&& png,
                      tStreams&& streams, tRaw&& raw, double* totals,
                      const std::function<void()>& bytes = std::function<void()>()) {
    if (compressed) {
        TimeThreeWaysInTurns(state, ours, after, png, streams, totals);
    } else if (bytes) {
        TimeThreeWaysInTurns(state, ours, after, raw, bytes, totals);
    } else {
        TimeInTurnsWithReset(state, ours, after, raw, totals[0], totals[1]);
    }
}

// In the parent process: runs the row in a fresh process and reports its figures; true when it did so.
bool RanInOwnProcess(benchmark::State& state, const char* row) {
    return nOwnProcess::RanInOwnProcess(state, std::string(row) + "/threads:" + std::to_string(state.range(0)) +
                                                   "/zlib:" + std::to_string(state.range(1)) +
                                                   nOwnProcess::OwnProcessTimeLimitName<2>() + "/manual_time");
}

void ProjectSaveRow(benchmark::State& state, const char* row, bool fullHd) {
    if (RanInOwnProcess(state, row)) {
        return;
    }
    cProjectBench& bench = ProjectBench(fullHd);
    if (!bench.ready) {
        state.SkipWithError("the project could not be made");
        return;
    }
    const cEmptiedOnExit emptied(bench.folder);
    nOS::SetProcessorOverride(int32_t(state.range(0)));
    const cCompressionSetting setting(state.range(1) != 0);
    const fs::path ours = bench.folder / "saved.crvp";
    const fs::path pngs = bench.folder / "pictures.png";
    const fs::path streams = bench.folder / "pictures.zlib";
    const fs::path raw = bench.folder / "pictures.raw";
    const bool compressed = state.range(1) != 0;
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(kProjectLevel);
    std::vector<uint8_t> buffer(libdeflate_zlib_compress_bound(compressor, BytesOf(bench.pictures.front())));
    int64_t oursSize = -1, pngSize = -1, streamsSize = -1, rawSize = -1;
    double totals[3] = {0, 0, 0};
    std::error_code error;
    fs::remove(ours, error);
    // The 1080p rows: our file's bytes, from one untimed save, for the floor that writes them as they are.
    const fs::path copy = bench.folder / "saved.bytes";
    std::vector<uint8_t> savedBytes;
    bool bytesWritten = true;
    if (fullHd) {
        const bool saved = bench.document->SaveAsPath(PathOf(ours)) == 0;
        savedBytes.resize(saved ? size_t(fs::file_size(ours, error)) : 0);
        if (!saved || error || !ReadBytes(ours, savedBytes)) {
            libdeflate_free_compressor(compressor);
            nOS::SetProcessorOverride(0);
            state.SkipWithError("SaveAsPath failed");
            return;
        }
        fs::remove(ours, error);
    }
    TimeAgainstPeers(
        state, compressed,
        [&] {
            if (bench.document->SaveAsPath(PathOf(ours)) != 0) {
                state.SkipWithError("SaveAsPath failed");
            }
        },
        [&] {
            // SaveAsPath declines to replace a file: each save starts from none.
            std::error_code ignored;
            oursSize = int64_t(fs::file_size(ours, ignored));
            fs::remove(ours, ignored);
        },
        [&] { pngSize = WritePngs(pngs, bench.pictures); },
        [&] { streamsSize = WriteStreams(streams, bench.pictures, compressor, buffer); },
        [&] { rawSize = WriteRaw(raw, bench.pictures); }, totals,
        fullHd ? std::function<void()>([&] { bytesWritten = WriteBytes(copy, savedBytes) && bytesWritten; })
               : std::function<void()>());
    libdeflate_free_compressor(compressor);
    if (oursSize <= 0 || !bytesWritten || (compressed ? pngSize <= 0 || streamsSize <= 0 : rawSize <= 0)) {
        nOS::SetProcessorOverride(0);
        state.SkipWithError("a file could not be written");
        return;
    }
    SetCounters(state, compressed, totals, bench, fullHd);
    state.counters["bytes"] = double(oursSize);
    if (compressed) {
        state.counters["size_vs_libpng"] = double(oursSize) / double(pngSize);
        state.counters["size_vs_libdeflate"] = double(oursSize) / double(streamsSize);
    } else {
        state.counters["size_vs_raw"] = double(oursSize) / double(rawSize);
    }
}

void ProjectOpenRow(benchmark::State& state, const char* row, bool fullHd) {
    if (RanInOwnProcess(state, row)) {
        return;
    }
    cProjectBench& bench = ProjectBench(fullHd);
    if (!bench.ready) {
        state.SkipWithError("the project could not be made");
        return;
    }
    const cEmptiedOnExit emptied(bench.folder);
    nOS::SetProcessorOverride(int32_t(state.range(0)));
    const cCompressionSetting setting(state.range(1) != 0);
    // The files the save benchmark writes, written here once; the project under a second name, since OpenProject
    // gives back the open document that has the path.
    const fs::path saved = bench.folder / "saved.crvp";
    const fs::path ours = bench.folder / "opened.crvp";
    const fs::path pngs = bench.folder / "pictures.png";
    const fs::path streams = bench.folder / "pictures.zlib";
    const fs::path raw = bench.folder / "pictures.raw";
    const bool compressed = state.range(1) != 0;
    std::error_code ignored;
    fs::remove(saved, ignored);
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(kProjectLevel);
    std::vector<uint8_t> buffer(libdeflate_zlib_compress_bound(compressor, BytesOf(bench.pictures.front())));
    const bool written = bench.document->SaveAsPath(PathOf(saved)) == 0 &&
                         (compressed ? WritePngs(pngs, bench.pictures) > 0 &&
                                           WriteStreams(streams, bench.pictures, compressor, buffer) > 0
                                     : WriteRaw(raw, bench.pictures) > 0);
    libdeflate_free_compressor(compressor);
    fs::copy_file(saved, ours, fs::copy_options::overwrite_existing, ignored);
    if (!written || ignored) {
        nOS::SetProcessorOverride(0);
        state.SkipWithError("a file could not be written");
        return;
    }
    std::vector<std::vector<cRGBAPixel>> read(bench.pictures.size(),
                                              std::vector<cRGBAPixel>(bench.pictures.front().size()));
    // The 1080p rows: the floor that reads our file's bytes into memory made before timing.
    std::vector<uint8_t> fileBytes(fullHd ? size_t(fs::file_size(ours, ignored)) : 0);
    libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
    // One untimed open first, as the peers' pictures are allocated and touched before timing: the image store then
    // has its cache memory from the system once, and the timed opens do not depend on whether benchmarks run
    // before this one grew it. (The first touch of fresh memory is what a first open in a new process adds; in a
    // virtual machine it can cost more than the open itself.) Likewise one untimed read of each peer: the whole-file
    // buffer of the libdeflate side grows to the file's size there, not in its first timed turn.
    delete OpenProject(PathOf(ours));
    bool same = compressed ? ReadPngs(pngs, read) && SameAsSaved(read, bench.pictures) &&
                                 ReadStreams(streams, read, decompressor, buffer) && SameAsSaved(read, bench.pictures)
                           : ReadRaw(raw, read) && SameAsSaved(read, bench.pictures);
    double totals[3] = {0, 0, 0};
    cStoryboard* opened = nullptr;
    TimeAgainstPeers(
        state, compressed, [&] { opened = OpenProject(PathOf(ours)); },
        [&] {
            if (opened == nullptr || opened == bench.document) {
                state.SkipWithError("OpenProject failed");
                same = false;
                return;
            }
            same = same && SamePictures(opened, bench);
            delete opened;
            opened = nullptr;
        },
        [&] { same = ReadPngs(pngs, read) && same; },
        [&] { same = ReadStreams(streams, read, decompressor, buffer) && same; },
        [&] { same = ReadRaw(raw, read) && same; }, totals,
        fullHd ? std::function<void()>([&] {
            same = ReadBytes(ours, fileBytes) && same;
            benchmark::DoNotOptimize(fileBytes.data());
        })
               : std::function<void()>());
    libdeflate_free_decompressor(decompressor);
    SetCounters(state, compressed, totals, bench, fullHd);
    state.counters["same"] = same ? 1 : 0;
}

void BM_ProjectSave(benchmark::State& state) {
    ProjectSaveRow(state, "BM_ProjectSave", false);
}
void BM_ProjectOpen(benchmark::State& state) {
    ProjectOpenRow(state, "BM_ProjectOpen", false);
}
void BM_ProjectSave1080p(benchmark::State& state) {
    ProjectSaveRow(state, "BM_ProjectSave1080p", true);
}
void BM_ProjectOpen1080p(benchmark::State& state) {
    ProjectOpenRow(state, "BM_ProjectOpen1080p", true);
}

} // namespace

BENCHMARK(BM_ProjectSave1080p)
    ->Args({1, 0})
    ->ArgNames({"threads", "zlib"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Apply(nOwnProcess::OwnProcessRowOfSeconds<2>);
BENCHMARK(BM_ProjectOpen1080p)
    ->Args({1, 0})
    ->ArgNames({"threads", "zlib"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Apply(nOwnProcess::OwnProcessRowOfSeconds<2>);
BENCHMARK(BM_ProjectSave)
    ->Args({1, 0})
    ->Args({1, 1})
    ->ArgNames({"threads", "zlib"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Apply(nOwnProcess::OwnProcessRowOfSeconds<2>);
BENCHMARK(BM_ProjectOpen)
    ->Args({1, 0})
    ->Args({1, 1})
    ->ArgNames({"threads", "zlib"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Apply(nOwnProcess::OwnProcessRowOfSeconds<2>);
