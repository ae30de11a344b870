#pragma once
// For the image readers that take a narrow path and say why they refuse a file (BMP, PCX): reading the whole file,
// the steps of a read around the format's decoder, the probe of the file's head, and the reader's entries for the
// format detector.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "formats/codecs/refusal_warning.h"
#include "formats/probe/image_format_registry.h"
#include "foundation/file_path.h"
#include "foundation/whole_file.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"

namespace nNarrowPathReader {

// The reason given when the file itself cannot be read; the detector shows no warning for it.
inline constexpr const char* kCannotRead = "the file cannot be read";

// The whole file, when it holds at most maxBytes.
inline bool ReadFile(const char* path, int64_t maxBytes, std::vector<char>& bytes) {
    return path != nullptr && ReadWholeFile(cFilePath(MultiByteToWString(path, 1)), maxBytes, bytes) == 0;
}

// Reads the file into the image: decode(data, size, image) gives nullptr when it read the bytes, or why it refuses
// them. 0 when read; -1 with the reason otherwise.
template <typename Decode>
int32_t Read(const char* path, int64_t maxBytes, cRGBABlock* image, std::string* reason, Decode decode) {
    const char* refusal = nullptr;
    std::vector<char> bytes;
    if (image == nullptr || !image->HasPixels())
        refusal = "there is no image to read into";
    else if (!ReadFile(path, maxBytes, bytes))
        refusal = kCannotRead;
    else
        refusal = decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), image);
    if (refusal == nullptr)
        return 0;
    if (reason != nullptr)
        *reason = refusal;
    return -1;
}

// A probe of the file at the path: reads up to headBytes bytes of its head and its size, and gives decide's answer
// on them (decide(head, got, size, width, height, bits)). -1 for a null path or a file that cannot be opened.
template <size_t headBytes>
int32_t ProbeFile(const char* path, int32_t* width, int32_t* height, int32_t* bits,
                  int32_t (*decide)(const uint8_t*, size_t, int64_t, int32_t*, int32_t*, int32_t*)) {
    if (path == nullptr)
        return -1;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return -1;
    uint8_t head[headBytes];
    const size_t got = std::fread(head, 1, sizeof(head), file);
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fclose(file);
    return decide(head, got, size, width, height, bits);
}

// The detector's probe for a reader whose probe gives 0 for its files.
template <int32_t (*Probe)(const char*, int32_t*, int32_t*, int32_t*)>
bool ProbeForDetector(const cFilePath& path, cImageFileInfo& info) {
    return Probe(path.GetNarrowText(), &info.width, &info.height, nullptr) == 0;
}

// The detector's loader: a refused file is warned about with the reason, unless the file could not be read at all.
template <int32_t (*ReadImage)(const char*, cRGBABlock*, std::string*)>
int32_t LoadForDetector(const cFilePath& path, cRGBABlock* image) {
    std::string reason;
    if (ReadImage(path.GetNarrowText(), image, &reason) == 0)
        return 0;
    if (reason != kCannotRead)
        WarnRefusedImageFile(path, reason);
    return -1;
}

} // namespace nNarrowPathReader
