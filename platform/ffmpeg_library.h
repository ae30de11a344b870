#pragma once
// FFmpeg's libraries, loaded on first use instead of at every start: a program that never opens a movie, decodes a
// compressed sound or converts a sound rate does not pay for loading them and the hundred libraries they pull in.
// The libraries are opened by absolute path from the folder and with the sonames they were built against, and the
// functions the program calls are resolved into one table.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/cpu.h>
#include <libavutil/dict.h>
#include <libavutil/imgutils.h>
#include <libavutil/mathematics.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <string>

namespace nPlatform {

// The libraries in load order: each one's own FFmpeg dependencies come before it.
enum eFFmpegLibrary { kLibAvUtil, kLibSwResample, kLibSwScale, kLibAvCodec, kLibAvFormat, kFFmpegLibraryCount };

// Every FFmpeg function the program calls, with the library that exports it.
#define CORVANA_FFMPEG_FUNCTIONS(X)                                                                                    \
    X(kLibAvUtil, av_buffer_create)                                                                                    \
    X(kLibAvUtil, av_channel_layout_compare)                                                                           \
    X(kLibAvUtil, av_channel_layout_copy)                                                                              \
    X(kLibAvUtil, av_channel_layout_default)                                                                           \
    X(kLibAvUtil, av_channel_layout_uninit)                                                                            \
    X(kLibAvUtil, av_cpu_count)                                                                                        \
    X(kLibAvUtil, av_dict_free)                                                                                        \
    X(kLibAvUtil, av_dict_set)                                                                                         \
    X(kLibAvUtil, av_frame_alloc)                                                                                      \
    X(kLibAvUtil, av_frame_free)                                                                                       \
    X(kLibAvUtil, av_frame_unref)                                                                                      \
    X(kLibAvUtil, av_freep)                                                                                            \
    X(kLibAvUtil, av_image_alloc)                                                                                      \
    X(kLibAvUtil, av_image_copy_plane)                                                                                 \
    X(kLibAvUtil, av_image_fill_linesizes)                                                                             \
    X(kLibAvUtil, av_log_set_level)                                                                                    \
    X(kLibAvUtil, av_opt_set_int)                                                                                      \
    X(kLibAvUtil, av_pix_fmt_desc_get)                                                                                 \
    X(kLibAvUtil, av_rescale)                                                                                          \
    X(kLibAvUtil, av_rescale_q)                                                                                        \
    X(kLibAvUtil, av_rescale_rnd)                                                                                      \
    X(kLibSwResample, swr_alloc_set_opts2)                                                                             \
    X(kLibSwResample, swr_convert)                                                                                     \
    X(kLibSwResample, swr_free)                                                                                        \
    X(kLibSwResample, swr_get_out_samples)                                                                             \
    X(kLibSwResample, swr_init)                                                                                        \
    X(kLibSwResample, swr_inject_silence)                                                                              \
    X(kLibSwResample, swr_set_matrix)                                                                                  \
    X(kLibSwScale, sws_alloc_context)                                                                                  \
    X(kLibSwScale, sws_freeContext)                                                                                    \
    X(kLibSwScale, sws_getCachedContext)                                                                               \
    X(kLibSwScale, sws_getContext)                                                                                     \
    X(kLibSwScale, sws_init_context)                                                                                   \
    X(kLibSwScale, sws_scale)                                                                                          \
    X(kLibSwScale, sws_scale_frame)                                                                                    \
    X(kLibAvCodec, av_packet_alloc)                                                                                    \
    X(kLibAvCodec, av_packet_free)                                                                                     \
    X(kLibAvCodec, av_packet_unref)                                                                                    \
    X(kLibAvCodec, avcodec_alloc_context3)                                                                             \
    X(kLibAvCodec, avcodec_find_decoder)                                                                               \
    X(kLibAvCodec, avcodec_flush_buffers)                                                                              \
    X(kLibAvCodec, avcodec_free_context)                                                                               \
    X(kLibAvCodec, avcodec_open2)                                                                                      \
    X(kLibAvCodec, avcodec_parameters_to_context)                                                                      \
    X(kLibAvCodec, avcodec_receive_frame)                                                                              \
    X(kLibAvCodec, avcodec_send_packet)                                                                                \
    X(kLibAvFormat, av_find_best_stream)                                                                               \
    X(kLibAvFormat, av_find_input_format)                                                                              \
    X(kLibAvFormat, av_guess_frame_rate)                                                                               \
    X(kLibAvFormat, av_read_frame)                                                                                     \
    X(kLibAvFormat, av_seek_frame)                                                                                     \
    X(kLibAvFormat, avformat_close_input)                                                                              \
    X(kLibAvFormat, avformat_find_stream_info)                                                                         \
    X(kLibAvFormat, avformat_index_get_entries_count)                                                                  \
    X(kLibAvFormat, avformat_index_get_entry)                                                                          \
    X(kLibAvFormat, avformat_open_input)

// The resolved functions, under FFmpeg's own names.
struct cFFmpegFunctions {
#define CORVANA_FFMPEG_MEMBER(library, name) decltype(&::name) name = nullptr;
    CORVANA_FFMPEG_FUNCTIONS(CORVANA_FFMPEG_MEMBER)
#undef CORVANA_FFMPEG_MEMBER
};

// Loads the libraries and resolves the table on the first call; later calls answer at once. Null when a library or
// a function cannot be loaded: the message, which names the library (and the function), goes to `error` when given,
// and is written to the program's error output the first time. A failure is kept for the rest of the run.
// Thread-safe.
const cFFmpegFunctions* LoadFFmpeg(std::string* error = nullptr);

// The table once LoadFFmpeg has succeeded, else null; never loads anything.
const cFFmpegFunctions* LoadedFFmpeg();

// The loaded table, for code that runs only after LoadFFmpeg has succeeded (on an object that it built).
inline const cFFmpegFunctions& FFmpeg() {
    return *LoadedFFmpeg();
}

// The file name each library is opened by ("libavcodec.so.59").
const char* FFmpegLibraryName(eFFmpegLibrary library);

namespace nFFmpegTesting {
// Opens the libraries from that folder from the next LoadFFmpeg on, as if nothing had been loaded yet; an empty
// folder goes back to the one the program was built with. Libraries already loaded stay loaded.
void SetLibraryFolder(const std::string& folder);
} // namespace nFFmpegTesting

} // namespace nPlatform
