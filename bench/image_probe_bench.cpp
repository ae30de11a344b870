// Recognising 1,000 picture files (200 each of PNG, JPEG, BMP, GIF and TGA, 320 x 240, under different names): ours
// through the image-file information cache, emptied before each pass so that every file is probed again
// (GetImageFileInfo: the header checks of the readers that may take the path's extension, in registration order), and
// the detector alone (DetectImageFileFormat, no cache); beside a "file"-style header read that opens each file, reads
// its first 4 KiB once and matches the magic numbers directly, taking the size from the header (from the frame marker
// for JPEG); like "file" it reads the file's status first, so it reads only regular files. Beside the cache the header
// read keeps what it learns of each file in a std::unordered_map by path (the facts, the size and the modification
// time), emptied before each pass as ours is, so that both sides look each path up, make an entry and fill it; beside
// the detector it keeps nothing. Both sides learn the same facts of every file: its format, width, height and frame
// count. A still's frame count is 1; a GIF's is in no header, so the header read, like ours, walks the GIF's blocks to
// the trailer to count its images (reading the rest of the file in one call). Both make the same system calls for each
// file (open, status, one read of the start, for a GIF one more read of the rest, close); ours asks the status with
// the system's fstat call itself, where the header read uses the C library's fstat as "file" does (which the library
// makes as a status query of an empty name). Ours opens with O_NOATIME where the system grants it (the file's owner,
// which the benchmark's files have), so that recognising a file leaves its access time and the kernel skips its
// access-time test on each read; the header read opens as "file" does, which sets the access time as any reader
// does. The files live in /dev/shm where it exists, so that the time is the
// probing's and not the disk's. Each iteration's reported time is ours; "vs_header_read" is the header read's total
// time over ours (above 1: we are faster). Measured: 0.984-1.004 for the detector and 0.993-1.010 through the cache
// (0.982-0.999 and 0.980-0.998 before the opening left the access time and the index's slots became eight bytes,
// 0.964-0.985 through the cache before the entry kept the path's text, 0.94-0.95 before the round ahead of that);
// what bounds them is in docs/performance.md ("Recognising picture files"): the system calls are the same, and the
// difference is the checks the program must make that the header read does not.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/bench_support.h"
#include "bench/internal/bench_scratch_folder.h"
#include "formats/codecs/bmp_file.h"
#include "formats/codecs/jpeg_file.h"
#include "formats/codecs/png_file.h"
#include "formats/probe/image_file_cache.h"
#include "formats/probe/image_format_registry.h"
#include "foundation/file_path.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"

namespace {

constexpr int32_t kProbeWidth = 320;
constexpr int32_t kProbeHeight = 240;
constexpr int32_t kFilesPerFormat = 200;

void Put16(std::string& bytes, uint32_t value) {
    bytes += char(value & 0xFF);
    bytes += char((value >> 8) & 0xFF);
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

// An uncompressed 24-bit Targa file, bottom-up.
std::string TargaBytes(const cRGBABlock& image) {
    std::string bytes(2, '\0');
    bytes += char(2);
    bytes.append(9, '\0');
    Put16(bytes, uint32_t(image.Width()));
    Put16(bytes, uint32_t(image.Height()));
    bytes += char(24);
    bytes += char(0);
    for (int32_t y = image.Height() - 1; y >= 0; --y)
        for (int32_t x = 0; x < image.Width(); ++x) {
            const cRGBAPixel p = image.At(x, y);
            bytes += char(p.b);
            bytes += char(p.g);
            bytes += char(p.r);
        }
    return bytes;
}

// A GIF of a 256-grey palette. The LZW codes stay 9 bits wide: every 254 literal codes a clear code starts the
// table again before it would grow.
std::string GifBytes(const cRGBABlock& image) {
    std::string bytes = "GIF89a";
    Put16(bytes, uint32_t(image.Width()));
    Put16(bytes, uint32_t(image.Height()));
    bytes += char(0xF7); // global palette of 256 entries
    bytes += char(0);
    bytes += char(0);
    for (int32_t i = 0; i < 256; ++i)
        bytes.append(3, char(i));
    bytes += ',';
    Put16(bytes, 0);
    Put16(bytes, 0);
    Put16(bytes, uint32_t(image.Width()));
    Put16(bytes, uint32_t(image.Height()));
    bytes += char(0);
    bytes += char(8); // minimum code size
    std::string coded;
    uint32_t bits = 0;
    int32_t count = 0;
    auto emit = [&](uint32_t code) {
        bits |= code << count;
        count += 9;
        while (count >= 8) {
            coded += char(bits & 0xFF);
            bits >>= 8;
            count -= 8;
        }
    };
    int32_t literals = 0;
    emit(256);
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x) {
            if (literals == 254) {
                emit(256);
                literals = 0;
            }
            emit(image.At(x, y).g);
            ++literals;
        }
    emit(257);
    if (count > 0)
        coded += char(bits & 0xFF);
    for (size_t at = 0; at < coded.size(); at += 255) {
        const size_t length = std::min<size_t>(255, coded.size() - at);
        bytes += char(length);
        bytes.append(coded, at, length);
    }
    bytes += char(0);
    bytes += ';';
    return bytes;
}

struct cProbeFiles {
    cBenchScratchFolder folder{"probe-bench"};
    std::vector<std::string> names;
    std::vector<cFilePath> paths;
    std::vector<int32_t> formats;
    bool ready = false;
};

// The 1,000 files, made once: one file per format, then copies of it under other names.
const cProbeFiles& Files() {
    static cProbeFiles files;
    static const bool made = [] {
        if (files.folder.Path().empty())
            return false;
        RegisterImageFormats();
        cRGBABlock image(kProbeWidth, kProbeHeight);
        for (int32_t y = 0; y < kProbeHeight; ++y)
            for (int32_t x = 0; x < kProbeWidth; ++x)
                image.At(x, y) = {uint8_t(x), uint8_t(y), uint8_t(x + y), 255};
        const std::string base = files.folder.Path() + "/first";
        const bool written = SavePng32(cFilePath(MultiByteToWString((base + ".png").c_str(), 1)), &image, 6) == 1 &&
                             WriteJpegFile(90, (base + ".jpg").c_str(), &image) == 1 &&
                             WriteBMP24((base + ".bmp").c_str(), &image) != 0 &&
                             WriteBytes(base + ".gif", GifBytes(image)) && WriteBytes(base + ".tga", TargaBytes(image));
        if (!written)
            return false;
        const char* const extensions[] = {".png", ".jpg", ".bmp", ".gif", ".tga"};
        const int32_t formats[] = {kImageFormatPng, kImageFormatJpeg, kImageFormatBmp, kImageFormatGif,
                                   kImageFormatTarga};
        for (int32_t i = 0; i < kFilesPerFormat; ++i)
            for (size_t kind = 0; kind < 5; ++kind) {
                const char* const extension = extensions[kind];
                const std::string name = files.folder.Path() + "/picture" + std::to_string(i) + extension;
                std::error_code error;
                std::filesystem::copy_file(base + extension, name, error);
                if (error)
                    return false;
                files.names.push_back(name);
                files.formats.push_back(formats[kind]);
                files.paths.push_back(cFilePath(MultiByteToWString(name.c_str(), 1)));
            }
        return true;
    }();
    files.ready = made;
    return files;
}

uint32_t Little16(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}
uint32_t Big16(const uint8_t* p) {
    return uint32_t(p[0]) << 8 | uint32_t(p[1]);
}
uint32_t Little32(const uint8_t* p) {
    return Little16(p) | Little16(p + 2) << 16;
}
uint32_t Big32(const uint8_t* p) {
    return Big16(p) << 16 | Big16(p + 2);
}

// The images of a GIF after its screen descriptor (and global palette), counted by walking the blocks from the head
// on through the rest of the file, read with one call into a buffer kept from file to file; -1 when the file ends
// before the trailer.
int32_t CountGifImages(int fd, const uint8_t* head, size_t size, size_t fileSize) {
    static std::vector<uint8_t> bytes;
    bytes.resize(std::max(fileSize, size));
    std::memcpy(bytes.data(), head, size);
    for (size_t have = size; have < bytes.size();) {
        const ssize_t got = read(fd, bytes.data() + have, bytes.size() - have);
        if (got <= 0) {
            bytes.resize(have);
            break;
        }
        have += size_t(got);
    }
    size_t at = 13;
    if ((bytes[10] & 0x80) != 0)
        at += size_t(3) << ((bytes[10] & 7) + 1);
    const auto skipSubBlocks = [&] {
        while (at < bytes.size() && bytes[at] != 0)
            at += size_t(bytes[at]) + 1;
        ++at;
    };
    int32_t images = 0;
    while (at < bytes.size()) {
        const uint8_t kind = bytes[at++];
        if (kind == 0x3B)
            return images;
        if (kind == 0x21) {
            ++at;
        } else if (kind == 0x2C) {
            if (at + 9 > bytes.size())
                return -1;
            const uint8_t flags = bytes[at + 8];
            at += 9;
            if ((flags & 0x80) != 0)
                at += size_t(3) << ((flags & 7) + 1);
            ++at; // the LZW minimum code size
            ++images;
        } else {
            return -1;
        }
        skipSubBlocks();
    }
    return -1;
}

// What the header read learns of a file: what ours reports of it, and what our cache keeps beside it (the size and
// the modification time from the file's status).
struct cHeaderFacts {
    int32_t format = -1;
    int32_t width = 0;
    int32_t height = 0;
    int32_t frames = 0;
    int64_t size = 0;
    double modified = 0.0;
};

// What "file" does for these formats: one read of the file's start, magic numbers compared, the size taken from the
// header; for a GIF the images counted. The format code as ours gives it, or -1.
int32_t ReadHeader(const char* path, cHeaderFacts& facts) {
    int32_t* const width = &facts.width;
    int32_t* const height = &facts.height;
    int32_t* const frames = &facts.frames;
    uint8_t head[4096];
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    // Like "file", which looks at an entry's status before it reads it (a folder, a device or a pipe is not read),
    // and like ours, which needs the size to bound what a header declares.
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        return -1;
    }
    facts.size = int64_t(status.st_size);
    facts.modified = double(status.st_mtim.tv_sec) + double(status.st_mtim.tv_nsec) * 1e-9;
    const ssize_t got = read(fd, head, sizeof(head));
    int32_t format = -1;
    *frames = 1;
    if (got >= 18) {
        const size_t size = size_t(got);
        static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        const uint8_t type = head[2];
        const uint8_t depth = head[16];
        if (size >= 24 && std::memcmp(head, kPng, 8) == 0) {
            *width = int32_t(Big32(head + 16));
            *height = int32_t(Big32(head + 20));
            format = kImageFormatPng;
        } else if (head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) {
            for (size_t at = 2; at + 9 < size && head[at] == 0xFF;) {
                const uint8_t marker = head[at + 1];
                if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
                    *height = int32_t(Big16(head + at + 5));
                    *width = int32_t(Big16(head + at + 7));
                    format = kImageFormatJpeg;
                    break;
                }
                at += 2 + Big16(head + at + 2);
            }
        } else if (size >= 26 && head[0] == 'B' && head[1] == 'M') {
            *width = int32_t(Little32(head + 18));
            const int32_t h = int32_t(Little32(head + 22));
            *height = h < 0 ? -h : h;
            format = kImageFormatBmp;
        } else if (std::memcmp(head, "GIF87a", 6) == 0 || std::memcmp(head, "GIF89a", 6) == 0) {
            *width = int32_t(Little16(head + 6));
            *height = int32_t(Little16(head + 8));
            *frames = CountGifImages(fd, head, size, size_t(status.st_size));
            format = kImageFormatGif;
        } else if (head[1] <= 1 && (type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11) &&
                   (depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32)) {
            // Targa has no magic: "file" accepts a header whose colour-map flag, image type and depth are plausible.
            *width = int32_t(Little16(head + 12));
            *height = int32_t(Little16(head + 14));
            format = kImageFormatTarga;
        }
    }
    close(fd);
    facts.format = format;
    return format;
}

// Whether a probe learnt what the file is.
bool Learnt(const cProbeFiles& files, size_t i, int32_t format, int32_t width, int32_t height, int32_t frames) {
    return format == files.formats[i] && width == kProbeWidth && height == kProbeHeight && frames == 1;
}

// The header read over every file; false when one is not recognised at the right size.
bool HeaderReadAll(const cProbeFiles& files) {
    bool all = true;
    for (size_t i = 0; i < files.names.size(); ++i) {
        cHeaderFacts facts;
        const int32_t format = ReadHeader(files.names[i].c_str(), facts);
        all &= Learnt(files, i, format, facts.width, facts.height, facts.frames);
    }
    return all;
}

// A plain cache of the header read's facts by path, as a program without ours would keep them.
using tHeaderCache = std::unordered_map<std::string, cHeaderFacts>;

// The header read through that cache, emptied before each pass as ours is: each path looked up, its entry made and
// the file read when there is none, the facts taken from the entry.
bool HeaderReadAllThroughCache(const cProbeFiles& files, tHeaderCache& cache) {
    bool all = true;
    for (size_t i = 0; i < files.names.size(); ++i) {
        const auto [entry, made] = cache.try_emplace(files.names[i]);
        if (made)
            ReadHeader(files.names[i].c_str(), entry->second);
        const cHeaderFacts& facts = entry->second;
        all &= Learnt(files, i, facts.format, facts.width, facts.height, facts.frames);
    }
    return all;
}

void BM_ImageProbeThroughCache(benchmark::State& state) {
    const cProbeFiles& files = Files();
    if (!files.ready) {
        state.SkipWithError("the files could not be made");
        return;
    }
    bool recognised = true;
    double oursTotal = 0.0;
    double peerTotal = 0.0;
    tHeaderCache cache;
    ClearImageFileInfoCache();
    TimeInTurnsWithResets(
        state,
        [&] {
            for (size_t i = 0; i < files.paths.size(); ++i) {
                cImageFileInfo info;
                recognised &= GetImageFileInfo(files.paths[i], &info) &&
                              Learnt(files, i, info.format, info.width, info.height, info.frameCount);
            }
        },
        [] { ClearImageFileInfoCache(); }, [&] { recognised &= HeaderReadAllThroughCache(files, cache); },
        [&] { cache.clear(); }, oursTotal, peerTotal);
    if (!recognised)
        state.SkipWithError("a file was not recognised at its format, size and frame count");
    state.counters["vs_header_read"] = oursTotal > 0.0 ? peerTotal / oursTotal : 0.0;
}

void BM_ImageProbeDetectorOnly(benchmark::State& state) {
    const cProbeFiles& files = Files();
    if (!files.ready) {
        state.SkipWithError("the files could not be made");
        return;
    }
    bool recognised = true;
    const double ratio = TimeInTurns(
        state,
        [&] {
            for (size_t i = 0; i < files.paths.size(); ++i) {
                cImageFileInfo info;
                DetectImageFileFormat(files.paths[i], &info, false);
                recognised &= Learnt(files, i, info.format, info.width, info.height, info.frameCount);
            }
        },
        [&] { recognised &= HeaderReadAll(files); });
    if (!recognised)
        state.SkipWithError("a file was not recognised at its format, size and frame count");
    state.counters["vs_header_read"] = ratio;
}

} // namespace

BENCHMARK(BM_ImageProbeThroughCache)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImageProbeDetectorOnly)->UseManualTime()->Unit(benchmark::kMillisecond);
