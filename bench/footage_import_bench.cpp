// Importing footage: a numbered sequence of 100 PNG files of 1920 x 1080 (frame_0000.png ...), written before timing
// to /dev/shm where it exists, brought into a clip of the same size as a new layer of 100 frames, beside FFmpeg's
// libraries in this process decoding the same files.
//
// Ours is the program's own import run, ImportFootageUnattended with the import window's stored choices (all frames,
// preloaded, fitted to the clip, at the clip's rate) and the target "new layer" of the current clip, after the same
// start-up the program makes for it: the image readers registered and the opener of packed sources installed (the
// import's frames are slots of a packed source, which read their files through that opener; without it every file
// reads as unreadable). Each file is decoded through libpng, its pixels premultiplied, placed into the clip's frame,
// and the frame coded into the tiles of the image store, in frame order; the frames are decoded on the worker pool.
//
// FFmpeg ("vs_ffmpeg") reads the same files through libavformat's image2 demuxer (the same numbered pattern) and
// decodes them with libavcodec's PNG decoder with frame threads on all processors (thread count 0), each decoded RGBA
// frame copied into a buffer of its own that stays in memory until the run ends, as ours keeps every frame. Both do
// the same decoding work (zlib inflation and the PNG row filters of the same files); ours does more: the alpha
// premultiplication, placing each picture into the clip, the coding into tiles and the layer's bookkeeping, which is
// what an import costs in the program. The clip and its layer are made afresh between runs, untimed.
// Last measured in a release build pinned with taskset -c 13-14, the row in its own process (medians of three):
// 19.7 against FFmpeg's 21.3 ms a frame, 1.06-1.10.
#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
}

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/internal/bench_scratch_folder.h"
#include "bench/internal/own_process.h"
#include "bench/internal/smoke_run.h"
#include "bench/internal/soft_pictures.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "formats/image_files.h"
#include "formats/pack_frame_source.h"
#include "formats/probe/image_format_registry.h"
#include "foundation/disk_block_store.h"
#include "foundation/file_path.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"
#include "panels/import_footage.h"

namespace {

constexpr int32_t kImportFrames = kSmokeRun ? 4 : 100;
constexpr int32_t kImportPictures = 4;
// The horizontal turn of frame k: k x this many pixels, so that no two frames are alike.
constexpr int32_t kImportShift = 8;

struct cImportBench {
    cBenchScratchFolder folder{"footage-import-bench"};
    std::string first;   // frame_0000.png
    std::string pattern; // frame_%04d.png
    bool ready = false;
};

// The sequence, written once with the program's PNG writer.
bool WriteImportSequence(cImportBench& made) {
    if (made.folder.Path().empty())
        return false;
    RegisterImageFormats();
    SetSaveFormat(kImageFormatPng);
    std::vector<std::unique_ptr<cRGBABlock>> pictures;
    for (int32_t i = 0; i < kImportPictures; ++i) {
        pictures.emplace_back(new cRGBABlock(kFrameWidth, kFrameHeight));
        FillSoftPicture(*pictures.back(), i);
    }
    cRGBABlock frame(kFrameWidth, kFrameHeight);
    const size_t row = size_t(kFrameWidth) * 4;
    for (int32_t k = 0; k < kImportFrames; ++k) {
        const auto* picture = reinterpret_cast<const uint8_t*>(pictures[size_t(k % kImportPictures)]->Pixels());
        const size_t turn = size_t((k * kImportShift) % kFrameWidth) * 4;
        for (int32_t y = 0; y < kFrameHeight; ++y) {
            const uint8_t* from = picture + size_t(y) * row;
            uint8_t* to = reinterpret_cast<uint8_t*>(frame.Row(y));
            std::memcpy(to, from + turn, row - turn);
            std::memcpy(to + (row - turn), from, turn);
        }
        char name[32];
        std::snprintf(name, sizeof name, "/frame_%04d.png", k);
        cFilePath path(MultiByteToWString((made.folder.Path() + name).c_str(), 1));
        if (SaveImageInCurrentFormat(path, frame) != 0)
            return false;
    }
    made.first = made.folder.Path() + "/frame_0000.png";
    made.pattern = made.folder.Path() + "/frame_%04d.png";
    return true;
}

cImportBench& ImportBench() {
    static cImportBench bench;
    static const bool written = [] {
        bench.ready = WriteImportSequence(bench);
        return bench.ready;
    }();
    (void)written;
    return bench;
}

// The current document: one clip of the frame size at 25 frames a second.
cMultiProject* FreshImportClip(cStoryboard*& document) {
    delete document;
    document = new cStoryboard(kFrameWidth, kFrameHeight, 25.0, 1.0, 0, 0, false);
    document->Activate();
    return document->GetClip(0);
}

// Ours: true when the clip gained a layer of every frame.
bool ImportOurs(const cWString& first, cMultiProject* clip) {
    const cLayer* before = clip->mCurrentLayer;
    if (!ImportFootageUnattended(first, clip, 1 + kImportTargetNewLayer))
        return false;
    const cLayer* layer = clip->mCurrentLayer;
    return layer != nullptr && layer != before && layer->mLastFrame - layer->mFirstFrame + 1 == kImportFrames;
}

// FFmpeg: true when every frame was decoded and kept.
bool ImportFfmpeg(const std::string& pattern, std::vector<std::vector<uint8_t>>& kept) {
    const AVInputFormat* image2 = av_find_input_format("image2");
    AVFormatContext* input = nullptr;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "framerate", "25", 0);
    if (image2 == nullptr || avformat_open_input(&input, pattern.c_str(), image2, &options) < 0) {
        av_dict_free(&options);
        return false;
    }
    av_dict_free(&options);
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_PNG);
    AVCodecContext* context = codec != nullptr ? avcodec_alloc_context3(codec) : nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    bool ok = context != nullptr && packet != nullptr && frame != nullptr && input->nb_streams == 1 &&
              avcodec_parameters_to_context(context, input->streams[0]->codecpar) >= 0;
    if (ok) {
        context->thread_count = 0;
        context->thread_type = FF_THREAD_FRAME;
        ok = avcodec_open2(context, codec, nullptr) >= 0;
    }
    size_t decoded = 0;
    auto receive = [&] {
        while (ok && avcodec_receive_frame(context, frame) >= 0) {
            if (frame->format != AV_PIX_FMT_RGBA || frame->width != kFrameWidth || frame->height != kFrameHeight ||
                decoded >= kept.size()) {
                ok = false;
                break;
            }
            av_image_copy_to_buffer(kept[decoded].data(), int(kept[decoded].size()), frame->data, frame->linesize,
                                    AV_PIX_FMT_RGBA, kFrameWidth, kFrameHeight, 1);
            ++decoded;
            av_frame_unref(frame);
        }
    };
    while (ok && av_read_frame(input, packet) >= 0) {
        ok = avcodec_send_packet(context, packet) >= 0;
        av_packet_unref(packet);
        receive();
    }
    if (ok && avcodec_send_packet(context, nullptr) >= 0)
        receive();
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    avformat_close_input(&input);
    return ok && decoded == kept.size();
}

constexpr const char* kImportRow = "FootageImport/PngSequence_1080p_100frames";

void BM_FootageImport(benchmark::State& state) {
    if (nOwnProcess::RanInOwnProcess(state, std::string(kImportRow) + nOwnProcess::OwnProcessTimeLimitName<4>() + "/manual_time"))
        return;
    cImportBench& bench = ImportBench();
    if (!bench.ready) {
        state.SkipWithError("the PNG sequence could not be written");
        return;
    }
    if (!cDiskMap::IsOpen()) {
        SetPreferredTempFolder(cWString());
        cDiskMap::Initialise(cDiskMap::kAutomaticBudget);
    }
    // What the program installs at start-up for the import: the readers and the opener of packed sources.
    RegisterImageFormats();
    InstallPackSourceOpener();
    nBase::nUserInteraction::SetWarningHook(&IgnoreWarning);
    const cWString first = MultiByteToWString(bench.first.c_str(), 1);
    std::vector<std::vector<uint8_t>> kept(size_t(kImportFrames),
                                           std::vector<uint8_t>(size_t(kFrameWidth) * kFrameHeight * 4));
    cStoryboard* document = nullptr;
    cMultiProject* clip = FreshImportClip(document);
    bool ok = true;
    double ours = 0.0;
    double peer = 0.0;
    TimeInTurnsWithReset(
        state, [&] { ok = ImportOurs(first, clip) && ok; }, [&] { clip = FreshImportClip(document); },
        [&] { ok = ImportFfmpeg(bench.pattern, kept) && ok; }, ours, peer);
    delete document;
    nBase::nUserInteraction::SetWarningHook(nullptr);
    if (!ok) {
        state.SkipWithError("an import failed");
        return;
    }
    const double rounds = double(state.iterations());
    if (rounds > 0 && ours > 0.0) {
        state.counters["ms_per_frame"] = ours / rounds / kImportFrames * 1000.0;
        state.counters["ffmpeg_ms_per_frame"] = peer / rounds / kImportFrames * 1000.0;
        state.counters["vs_ffmpeg"] = peer / ours;
    }
}
BENCHMARK(BM_FootageImport)
    ->Name(kImportRow)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Apply(nOwnProcess::OwnProcessRowOfSeconds<4>);

} // namespace
