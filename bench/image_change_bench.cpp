// Commit of a painted change on a 1920 x 1080 clip with one Sequence layer of four drawn frames: a brush stroke
// (soft round dabs, source-over) is painted into the current image, its rectangle is marked with MarkDirtyTiles and
// cMultiProject::SaveImageForUndo copies the old image into the undo store, codes and stores the changed tiles (and
// the thumbnail every store makes) and pushes the undo record. Two cases: a stroke inside one tile, and strokes
// over the whole frame (every tile dirty). Only the mark and the save are timed; the painting is not.
// Beside it, after every commit and in turns, the same dirty tiles coded once more alone, row by row with the
// store's run-length coder, and by zlib with its run-length strategy (deflate level 1, Z_RLE, one stream per tile fed
// row by row), both on this thread and reusing their stream and output buffers. The commit's parts are shown apart:
// the mark, and the save (the copy of the old image for undo, coding and storing the tiles, which the store may spread
// over the worker pool, the thumbnail, the undo push).
// Fixed commit counts (2000 and 150), so that the undo history reaches the same depth in every run.
// Counters: commits_per_s, ms_per_commit, ms_last_tenth (the last tenth of the commits), mark_ms, save_ms, coding_ms
// (the tiles' coding alone, one thread), zlib_rle_ms, vs_zlib_rle (zlib's coding time over ours: above 1 we are
// faster), thumbnail_ms (one thumbnail of the frame alone), dirty_tiles, records (held after the run), undo_cap_MB,
// undo_peak_MB (the largest sum of the held records' sizes, measured afresh after every commit near the cap, every
// 16th below half of it) and peak_over_cap (the largest amount by which that sum exceeded the cap, in newest records:
// at most 1).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/bench_support.h"
#include "bench/internal/smoke_run.h"
#include "document/document.h"
#include "document/image_change.h"
#include "document/image_tiles.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "foundation/disk_block_store.h"
#include "image/rgba_block.h"
#include "image/rle_block.h"

namespace {

constexpr int32_t kChangeFrames = 4;
constexpr int32_t kChangeTile = 64;
constexpr int64_t kUndoCap = int64_t(32) << 20;

struct cRandom {
    uint32_t state;
    uint32_t Next() {
        state = state * 214013u + 2531011u;
        return (state >> 16) & 0x7FFF;
    }
};

// One soft round dab composited source-over (premultiplied) into the image, clipped to it.
void Dab(cRGBABlock& image, double cx, double cy, double radius, uint8_t r, uint8_t g, uint8_t b, double opacity) {
    const int32_t x0 = std::max(0, int32_t(cx - radius)), x1 = std::min(image.Width() - 1, int32_t(cx + radius));
    const int32_t y0 = std::max(0, int32_t(cy - radius)), y1 = std::min(image.Height() - 1, int32_t(cy + radius));
    for (int32_t y = y0; y <= y1; ++y) {
        cRGBAPixel* row = image.Row(y);
        for (int32_t x = x0; x <= x1; ++x) {
            const double d = std::hypot(x - cx, y - cy) / radius;
            if (d >= 1.0)
                continue;
            const uint32_t a = uint32_t(255.0 * opacity * (1.0 - d * d));
            const uint32_t inv = 255 - a;
            cRGBAPixel& p = row[x];
            p.b = uint8_t((b * a + p.b * inv) / 255);
            p.g = uint8_t((g * a + p.g * inv) / 255);
            p.r = uint8_t((r * a + p.r * inv) / 255);
            p.a = uint8_t((255 * a + p.a * inv) / 255);
        }
    }
}

// A stroke: dabs every quarter radius from (xa, ya) to (xb, yb).
void Stroke(cRGBABlock& image, double xa, double ya, double xb, double yb, double radius, uint32_t colour) {
    const double length = std::hypot(xb - xa, yb - ya);
    const int32_t steps = std::max(1, int32_t(length / (radius * 0.25)));
    for (int32_t i = 0; i <= steps; ++i) {
        const double t = double(i) / steps;
        Dab(image, xa + (xb - xa) * t, ya + (yb - ya) * t, radius, uint8_t(colour), uint8_t(colour >> 8),
            uint8_t(colour >> 16), 0.8);
    }
}

// A drawing of an animation frame: a few long strokes on transparency.
void DrawFrame(cRGBABlock& image, uint32_t seed) {
    cRandom random{seed * 2654435761u + 1};
    for (int32_t line = 0; line < 12; ++line) {
        const double xa = random.Next() % kFrameWidth, ya = random.Next() % kFrameHeight;
        const double xb = random.Next() % kFrameWidth, yb = random.Next() % kFrameHeight;
        Stroke(image, xa, ya, xb, yb, 3 + random.Next() % 6, random.Next() | (random.Next() << 15));
    }
}

// The rectangle a stroke painted, inclusive.
struct cPainted {
    int32_t x0, y0, x1, y1;
};

// One tile's worth of stroke, inside the tile at (640, 320).
cPainted PaintInOneTile(cRGBABlock& image, uint32_t n) {
    const double radius = 6.0;
    const double ya = 330 + n % 20, yb = 374 - n % 20;
    Stroke(image, 648, ya, 696, yb, radius, 0x203040u + n * 0x010307u);
    return {640, 320, 703, 383};
}

// Strokes across the whole frame, 32 pixels apart, so that every tile changes.
cPainted PaintEverywhere(cRGBABlock& image, uint32_t n) {
    for (int32_t y = 8 + int32_t(n % 16); y < kFrameHeight; y += 32)
        Stroke(image, 0, y, kFrameWidth - 1, y + 6, 5.0, 0x402010u + n * 0x030501u);
    return {0, 0, kFrameWidth - 1, kFrameHeight - 1};
}

void DirtyTileRect(int32_t i, int32_t& left, int32_t& top, int32_t& width, int32_t& height) {
    const int32_t across = (kFrameWidth + kChangeTile - 1) / kChangeTile;
    left = (i % across) * kChangeTile;
    top = (i / across) * kChangeTile;
    width = std::min(kChangeTile, kFrameWidth - left);
    height = std::min(kChangeTile, kFrameHeight - top);
}

// The dirty tiles coded row by row with the store's run-length coder, one tile at a time as the store codes them.
void CodeDirtyTiles(const cRGBABlock& image, const std::vector<int32_t>& tiles, std::vector<uint8_t>& coded) {
    for (int32_t i : tiles) {
        int32_t left, top, width, height;
        DirtyTileRect(i, left, top, width, height);
        coded.clear();
        for (int32_t row = 0; row < height; ++row)
            EncodeRLEBlock32(image.Row(top + row) + left, width, coded);
        benchmark::DoNotOptimize(coded.data());
    }
}

// The same tiles through zlib's run-length strategy: one deflate stream per tile, fed row by row.
void DeflateDirtyTiles(const cRGBABlock& image, const std::vector<int32_t>& tiles, z_stream& stream,
                       std::vector<uint8_t>& out) {
    for (int32_t i : tiles) {
        int32_t left, top, width, height;
        DirtyTileRect(i, left, top, width, height);
        deflateReset(&stream);
        stream.next_out = out.data();
        stream.avail_out = uInt(out.size());
        for (int32_t row = 0; row < height; ++row) {
            stream.next_in = reinterpret_cast<Bytef*>(image.Row(top + row) + left);
            stream.avail_in = uInt(width * 4);
            deflate(&stream, row + 1 < height ? Z_NO_FLUSH : Z_FINISH);
        }
        benchmark::DoNotOptimize(out.data());
    }
}

// The sum of the sizes of the records held on the history, each measured afresh.
int64_t HeldUndoBytes(cUndoHistory& history, int64_t& newest) {
    int64_t total = 0;
    newest = 0;
    for (cIntrusiveNode* node = history.GetUndoList().Head(); node; node = node->next) {
        auto* record = reinterpret_cast<cUndoRecord*>(node);
        newest = record->size ? std::max<int64_t>(0, record->size(record->object)) : 0;
        total += newest;
    }
    return total;
}

void Commit(benchmark::State& state, cPainted (*paint)(cRGBABlock&, uint32_t)) {
    if (!cDiskMap::IsOpen()) {
        SetPreferredTempFolder(cWString());
        cDiskMap::Initialise(cDiskMap::kAutomaticBudget);
    }
    const int64_t previousCap = GetUndoMemoryCap();
    SetUndoMemoryCap(kUndoCap);
    {
        cStoryboard document(kFrameWidth, kFrameHeight, 24.0, 1.0, 0, 0);
        auto* clip = new cMultiProject(kFrameWidth, kFrameHeight, cWString(u"bench"), 24.0, 1.0, 0, 0, &document);
        if (!MakeProjectCurrent(clip->mId) || !clip->mCurrentLayer || !GetCurrentImage()) {
            state.SkipWithError("no current clip");
            cMultiProject::Close(clip);
            SetUndoMemoryCap(previousCap);
            return;
        }
        cLayer* layer = clip->mCurrentLayer;
        {
            cRGBABlock drawing(kFrameWidth, kFrameHeight);
            for (int32_t f = 0; f < kChangeFrames; ++f) {
                if (f > 0)
                    layer->InsertEmptyFrame(f - 1);
                drawing.Clear();
                DrawFrame(drawing, uint32_t(f + 1));
                layer->SetImage(drawing, f, nullptr);
            }
        }
        clip->mCurrentFrame = 1;
        LoadCurrentImageBuffer();
        cUndoHistory& history = *document.GetUndoHistory();

        cRGBABlock& image = *GetCurrentImage();
        std::vector<uint8_t> coded, out(compressBound(uLong(kChangeTile * kChangeTile * 4)));
        coded.reserve(out.size());
        z_stream stream{};
        deflateInit2(&stream, 1, Z_DEFLATED, 15, 8, Z_RLE);
        std::vector<int32_t> dirty;
        double ours = 0.0, marking = 0.0, coding = 0.0, zlib = 0.0;
        bool codeFirst = true;
        int64_t peak = 0, overCap = 0, failures = 0;
        double peakOverRecords = 0.0;
        uint32_t n = 0;
        // The commits of the last tenth of a run with a fixed count, to show whether the held records slow it.
        const uint32_t lateFrom = uint32_t(state.max_iterations - state.max_iterations / 10);
        double late = 0.0;
        int64_t lateCount = 0;
        for (auto _ : state) {
            const cPainted painted = paint(image, n++);
            const auto start = std::chrono::steady_clock::now();
            MarkDirtyTiles(painted.x0, painted.y0, painted.x1, painted.y1);
            const auto marked = std::chrono::steady_clock::now();
            dirty.clear();
            for (int32_t i = 0; i < clip->mTilesAcross * clip->mTilesDown; ++i) {
                if (clip->mDirtyTiles[i])
                    dirty.push_back(i);
            }
            const auto listed = std::chrono::steady_clock::now();
            if (cMultiProject::SaveImageForUndo(clip) != 0)
                ++failures;
            const auto saved = std::chrono::steady_clock::now();
            const double seconds = std::chrono::duration<double>(marked - start).count() +
                                   std::chrono::duration<double>(saved - listed).count();
            state.SetIterationTime(seconds);
            ours += seconds;
            marking += std::chrono::duration<double>(marked - start).count();
            if (n > lateFrom) {
                late += seconds;
                ++lateCount;
            }

            for (int turn = 0; turn < 2; ++turn) {
                const auto codeStart = std::chrono::steady_clock::now();
                if ((turn == 0) == codeFirst) {
                    CodeDirtyTiles(image, dirty, coded);
                    coding += std::chrono::duration<double>(std::chrono::steady_clock::now() - codeStart).count();
                } else {
                    DeflateDirtyTiles(image, dirty, stream, out);
                    zlib += std::chrono::duration<double>(std::chrono::steady_clock::now() - codeStart).count();
                }
            }
            codeFirst = !codeFirst;

            // Measuring every record afresh walks the whole undo store per record: while the held records are far
            // below the cap, every 16th commit is enough.
            if (n % 16 != 0 && GetUndoMemoryInUse() < kUndoCap / 2)
                continue;
            int64_t newest = 0;
            const int64_t held = HeldUndoBytes(history, newest);
            peak = std::max(peak, held);
            if (held > kUndoCap) {
                overCap = std::max(overCap, held - kUndoCap);
                if (newest > 0)
                    peakOverRecords = std::max(peakOverRecords, double(held - kUndoCap) / double(newest));
            }
        }
        deflateEnd(&stream);
        const double iterations = double(state.iterations());
        const auto thumbStart = std::chrono::steady_clock::now();
        for (int32_t i = 0; i < 20; ++i)
            delete MakeThumbnail(image, kThumbnailSize);
        const double thumbnail = std::chrono::duration<double>(std::chrono::steady_clock::now() - thumbStart).count();

        state.counters["commits_per_s"] = ours > 0.0 ? iterations / ours : 0.0;
        state.counters["ms_per_commit"] = iterations > 0.0 ? ours * 1e3 / iterations : 0.0;
        state.counters["ms_last_tenth"] = lateCount > 0 ? late * 1e3 / double(lateCount) : 0.0;
        state.counters["coding_ms"] = iterations > 0.0 ? coding * 1e3 / iterations : 0.0;
        state.counters["mark_ms"] = iterations > 0.0 ? marking * 1e3 / iterations : 0.0;
        state.counters["save_ms"] = iterations > 0.0 ? (ours - marking) * 1e3 / iterations : 0.0;
        state.counters["zlib_rle_ms"] = iterations > 0.0 ? zlib * 1e3 / iterations : 0.0;
        state.counters["vs_zlib_rle"] = coding > 0.0 ? zlib / coding : 0.0;
        state.counters["thumbnail_ms"] = thumbnail * 1e3 / 20;
        state.counters["dirty_tiles"] = double(dirty.size());
        state.counters["records"] = double(history.GetUndoList().Count());
        state.counters["undo_cap_MB"] = double(kUndoCap) / (1 << 20);
        state.counters["undo_peak_MB"] = double(peak) / (1 << 20);
        state.counters["peak_over_cap"] = peakOverRecords;
        if (failures > 0)
            state.counters["failed_commits"] = double(failures);
        cMultiProject::Close(clip);
        FreeAllUndoRecords();
    }
    SetUndoMemoryCap(previousCap);
}

void BM_ImageCommitOneTile(benchmark::State& state) {
    Commit(state, PaintInOneTile);
}
BENCHMARK(BM_ImageCommitOneTile)->Iterations(MeasuredOr(2000, 20))->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ImageCommitAllTiles(benchmark::State& state) {
    Commit(state, PaintEverywhere);
}
BENCHMARK(BM_ImageCommitAllTiles)->Iterations(MeasuredOr(150, 2))->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
