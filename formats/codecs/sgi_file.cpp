/*
 * Reads, writes and identifies SGI images for the image library interface. Identify and load apply
 * the same header and size checks, identify from the header and the file's length, load from the
 * whole file in memory, which DecodeSgi then turns into pixels. Saving goes the other way: one
 * channel plane after another, bottom row first, each row run-length coded or verbatim. Run-length
 * files get their row tables last, once every row's position is known. The settings made by
 * SgiInitInstance choose the storage form for saving, and the options dialog edits them in place.
 */
#include "formats/codecs/sgi_file.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "config/product.h"
#include "formats/codecs/narrow_path_reader.h"
#include "formats/internal/byte_order.h"
#include "formats/internal/file_texts.h"
#include "formats/internal/rgba_channels.h"
#include "formats/modules/image_lib_modules.h"
#include "formats/probe/alpha_modes.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"

namespace {

constexpr uint32_t kSgiTextNoMemory = 1000;
constexpr uint32_t kSgiTextOptionsTitle = 6900;
constexpr uint32_t kSgiTextStorageLabel = 6911;
constexpr uint32_t kSgiTextVerbatim = 6913;
constexpr uint32_t kSgiTextRunLength = 6914;

uint16_t SgiBig16(const uint8_t* p) {
    return uint16_t(p[0] << 8 | p[1]);
}

void SgiPut16(uint8_t* p, uint32_t value) {
    p[0] = uint8_t(value >> 8);
    p[1] = uint8_t(value);
}

void SgiPut32(uint8_t* p, uint32_t value) {
    p[0] = uint8_t(value >> 24);
    p[1] = uint8_t(value >> 16);
    p[2] = uint8_t(value >> 8);
    p[3] = uint8_t(value);
}

void WarnSgi(uint32_t text) {
    cWString message(u"SGI Image: ");
    message += nBase::nUserInteraction::LocalizedText(text);
    nBase::nUserInteraction::WarningDefaultButton(message);
}

// Null for a null instance as well as for one without settings; saving then falls back to
// run-length storage, and the dialog does not open.
cSgiSettings* SgiSettingsOf(cImageLibInstance* instance) {
    return instance != nullptr ? static_cast<cSgiSettings*>(instance->settings) : nullptr;
}

// The header test that Identify and Load share: the fields first, then what the file must hold for them.
const char* CheckSgiFields(const cSgiHeader& header) {
    // These three kinds are tested first so that they get a reason of their own; other non-zero
    // values are refused below together with a wrong channel count.
    if (header.colormap == 1 || header.colormap == 2 || header.colormap == 3)
        return "the file holds a colour map, dithered or screen picture";
    if (header.bpc != 1)
        return "the samples are not one byte each";
    if (header.dimension == 3) {
        if (header.colormap != 0 || (header.zsize != 3 && header.zsize != 4))
            return "a three-dimensional file has not 3 or 4 channels";
    } else if (header.dimension == 2) {
        if (header.zsize != 1 || header.colormap != 0)
            return "a two-dimensional file has not one channel";
    } else {
        return "the dimension is not 2 or 3";
    }
    return nullptr;
}

} // namespace

// Returns null when the header is accepted, else the reason as a constant string. The storage byte
// is only copied: the code below takes 1 as run-length and other values as verbatim.
const char* ParseSgiHeader(const uint8_t* data, size_t size, cSgiHeader& header) {
    if (size < size_t(kSgiHeaderSize))
        return "the file is too short for the header";
    if (SgiBig16(data) != kSgiMagic)
        return "the file does not start with the SGI magic number";
    header.storage = data[2];
    header.bpc = data[3];
    header.dimension = SgiBig16(data + 4);
    header.xsize = SgiBig16(data + 6);
    header.ysize = SgiBig16(data + 8);
    header.zsize = SgiBig16(data + 10);
    header.colormap = int32_t(BigEndian32(data + 104));
    if (const char* refusal = CheckSgiFields(header))
        return refusal;
    // Multiplied in 64 bits, since two 16-bit sizes can give 65535 * 65535 = 4294836225, more than
    // a signed 32-bit number holds.
    const uint64_t pixels = uint64_t(header.xsize) * uint64_t(header.ysize);
    if (pixels == 0)
        return "the declared size is empty";
    if (pixels > uint64_t(kSgiMaxPixels))
        return "the declared size is beyond the limit";
    return nullptr;
}

// The decoder indexes the row tables and the verbatim planes without further bounds tests, so it
// depends on this check. For 3 channels of 100 rows the two tables take 8 * 3 * 100 = 2400 bytes,
// and one more is needed for row data; a verbatim 10 by 4 picture of 3 channels needs 120 bytes
// after the header.
const char* CheckSgiDataFits(const cSgiHeader& header, uint64_t fileSize) {
    const uint64_t after = fileSize > uint64_t(kSgiHeaderSize) ? fileSize - kSgiHeaderSize : 0;
    if (header.storage == 1) {
        // Both row tables must be in the file, and a row's end mark after them.
        if (after < uint64_t(8) * header.zsize * header.ysize + 1)
            return "the row tables do not fit in the file";
    } else if (after < uint64_t(header.xsize) * header.ysize * header.zsize) {
        return "the planes do not fit in the file";
    }
    return nullptr;
}

// Returns 0, or the number of the warning text to show, with the reason stored where the caller
// asked for one. Data too short for what it declares gives kTextCannotRead, and header fields that
// are not accepted give kTextDamaged.
int32_t DecodeSgi(const uint8_t* data, size_t size, cRGBABlock* image, std::string* reason) {
    cSgiHeader header;
    const char* refusal = nullptr;
    auto fail = [&](uint32_t text, const char* why) {
        if (reason != nullptr)
            *reason = why;
        return int32_t(text);
    };
    // Tested ahead of the parser, which refuses a short file too, because any refusal from the
    // parser is reported as damage.
    if (size < size_t(kSgiHeaderSize))
        return fail(kTextCannotRead, "the file is too short for the header");
    if ((refusal = ParseSgiHeader(data, size, header)) != nullptr)
        return fail(kTextDamaged, refusal);
    if ((refusal = CheckSgiDataFits(header, size)) != nullptr)
        return fail(kTextCannotRead, refusal);
    if (image == nullptr || !image->HasPixels())
        return fail(kTextCannotRead, "there is no image to read into");
    // Only the part common to file and image is written. Rows are stored from the bottom up, so a
    // file of 4 rows read into an image of 10 fills image rows 9 down to 6.
    const int32_t rows = std::min(header.ysize, image->Height());
    const int32_t columns = std::min(header.xsize, image->Width());
    const int32_t height = image->Height();
    if (header.storage == 1) {
        // The start table; the length table is not needed to decode.
        const uint8_t* starts = data + kSgiHeaderSize;
        for (int32_t c = 0; c < header.zsize; ++c)
            for (int32_t j = 0; j < rows; ++j) {
                // Table entries run row by row within each channel and count with the file's
                // height, not the clipped one: with 4 rows, channel 1 and row 2 use entry 6, at
                // byte 24 of the table. The value is an offset from the start of the file; one
                // past the end skips the loop, and the row keeps its old values in this channel.
                uint64_t at = BigEndian32(starts + 4 * (int64_t(c) * header.ysize + j));
                cRGBAPixel* line = image->Row(height - 1 - j);
                int32_t x = 0;
                // Packets until the end mark, the end of the file or the row's end.
                while (at < size) {
                    // The low seven bits are the count and the top bit marks a literal packet:
                    // 0x83 is followed by three bytes to copy, 0x03 by one byte to repeat three
                    // times. A count of 0 ends the row.
                    const uint8_t count = data[at++];
                    int32_t n = count & 127;
                    if (n == 0)
                        break;
                    bool full = false;
                    if ((count & 128) != 0) {
                        for (; n > 0 && at < size; --n) {
                            // The file may be wider than the image or its packets longer than the
                            // row, so the column is tested before each write.
                            if (x >= columns) {
                                full = true;
                                break;
                            }
                            RgbaChannel(line[x++], c) = data[at++];
                        }
                        // A count left over means that the row filled up or the data ended inside
                        // the packet; either way the row is finished.
                        if (n > 0)
                            break;
                    } else {
                        if (at >= size)
                            break;
                        const uint8_t value = data[at++];
                        for (; n > 0; --n) {
                            if (x >= columns) {
                                full = true;
                                break;
                            }
                            RgbaChannel(line[x++], c) = value;
                        }
                    }
                    if (full)
                        break;
                }
            }
    } else {
        // Verbatim: every row of every plane in file order (the parse made sure they are all in the file).
        for (int32_t c = 0; c < header.zsize; ++c)
            for (int32_t j = 0; j < rows; ++j) {
                // The stride is the file's width even when the image is narrower. The 64-bit
                // factor comes first so that the whole product is formed in 64 bits.
                const uint8_t* row = data + kSgiHeaderSize + (int64_t(c) * header.ysize + j) * header.xsize;
                cRGBAPixel* line = image->Row(height - 1 - j);
                for (int32_t x = 0; x < columns; ++x)
                    RgbaChannel(line[x], c) = row[x];
            }
    }
    // A second pass, because the planes arrive one after another: the alpha load mode needs colour
    // and alpha of a pixel together, and alpha is the last plane. Without an alpha plane the
    // pixels become opaque, and a single grey channel, decoded into r, is copied to g and b.
    for (int32_t j = 0; j < rows; ++j) {
        cRGBAPixel* line = image->Row(height - 1 - j);
        if (header.zsize == 4) {
            ApplyAlphaLoadMode(line, line, columns, GetAlphaLoadMode());
            continue;
        }
        for (int32_t x = 0; x < columns; ++x) {
            if (header.zsize == 1)
                line[x].g = line[x].b = line[x].r;
            line[x].a = 255;
        }
    }
    return 0;
}

// Appends one coded row to out, ending in a 0 byte. The bytes 5 5 5 7 8 8 become 03 05, 81 07, 02
// 08, 00: a repeat of three, one literal, a repeat of two and the end mark. A packet holds at most
// 127 bytes, as the count has seven bits.
void EncodeSgiRow(const uint8_t* row, int32_t count, std::vector<uint8_t>& out) {
    if (count <= 0) {
        out.push_back(0);
        return;
    }
    // The packet being built: a literal run of row[start .. start + length) or a repeat of row[start], length times.
    bool repeat = false;
    int32_t start = 0, length = 1;
    auto emit = [&] {
        if (repeat) {
            out.push_back(uint8_t(length));
            out.push_back(row[start]);
        } else {
            out.push_back(uint8_t(128 | length));
            out.insert(out.end(), row + start, row + start + length);
        }
    };
    for (int32_t i = 1; i < count; ++i) {
        const uint8_t b = row[i];
        const uint8_t p = row[i - 1];
        if (!repeat) {
            // Two equal bytes are enough for a repeat. If the literal packet held only the
            // previous byte, nothing is left to emit and that packet simply turns into the repeat.
            if (b == p) {
                // The previous byte leaves the literal packet and starts a repeat of two.
                if (length > 1) {
                    --length;
                    emit();
                }
                repeat = true;
                start = i - 1;
                length = 2;
            } else if (length < 127) {
                ++length;
            } else {
                emit();
                start = i;
                length = 1;
            }
        } else if (b == p && length < 127) {
            ++length;
        } else {
            // Also reached when a repeat is full: 130 equal bytes give a repeat of 127, then the
            // next byte starts as a literal and grows into a repeat of 3.
            emit();
            repeat = false;
            start = i;
            length = 1;
        }
    }
    emit();
    out.push_back(0);
}

int32_t SgiInitInstance(cImageLibInstance* instance) {
    if (instance == nullptr)
        return -1;
    // The zeroed memory keeps imageName terminated, because the copy below leaves its last byte
    // alone.
    auto* settings = static_cast<cSgiSettings*>(std::calloc(1, sizeof(cSgiSettings)));
    if (settings == nullptr)
        return -1;
    settings->storage = 1;
    std::strncpy(settings->imageName, GetProductName(), sizeof(settings->imageName) - 1);
    instance->settings = settings;
    instance->settingsSize = 0;
    return 0;
}

// Returns 0 for a file whose header and length pass the checks that loading makes, else -1,
// without a warning. The info may be null; bitsPerPixel comes out as 8, 24 or 32.
int32_t SgiIdentify(cImageLibInstance*, const char* path, cImageLibImageInfo* info) {
    if (path == nullptr)
        return -1;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return -1;
    uint8_t head[kSgiHeaderSize];
    const size_t got = std::fread(head, 1, sizeof(head), file);
    const int64_t fileSize = std::fseek(file, 0, SEEK_END) == 0 ? std::ftell(file) : -1;
    std::fclose(file);
    cSgiHeader header;
    if (got < sizeof(head) || fileSize < 0 || ParseSgiHeader(head, got, header) != nullptr ||
        CheckSgiDataFits(header, uint64_t(fileSize)) != nullptr)
        return -1;
    if (info != nullptr) {
        info->width = header.xsize;
        info->height = header.ysize;
        info->bitsPerPixel = 8 * header.zsize;
        info->imageCount = 1;
        std::snprintf(info->formatName, sizeof(info->formatName), "%s", "SGI Image");
    }
    return 0;
}

int32_t SgiLoad(cImageLibInstance*, const char* path, cRGBABlock* image) {
    std::vector<char> bytes;
    if (path == nullptr || !nNarrowPathReader::ReadFile(path, kSgiMaxFileBytes, bytes)) {
        // Opened again only to choose the warning: a null path or a file that does not open gets
        // one text, a file that opens but could not be taken in gets the other.
        std::FILE* file = path != nullptr ? std::fopen(path, "rb") : nullptr;
        WarnSgi(file == nullptr ? kTextCannotCreateFile : kTextCannotRead);
        if (file != nullptr)
            std::fclose(file);
        return -1;
    }
    const int32_t text = DecodeSgi(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), image);
    if (text != 0) {
        WarnSgi(uint32_t(text));
        return -1;
    }
    return 0;
}

int32_t SgiSave(cImageLibInstance* instance, const char* path, const cRGBABlock* image, const cRGBABlock*) {
    const cSgiSettings* settings = SgiSettingsOf(instance);
    if (image == nullptr || !image->HasPixels() || image->Width() <= 0 || image->Height() <= 0)
        return -1;
    // The header holds 16-bit sizes.
    if (image->Width() > 65535 || image->Height() > 65535) {
        WarnSgi(kTextWriteFailed);
        return -1;
    }
    std::FILE* file = path != nullptr ? std::fopen(path, "wb") : nullptr;
    if (file == nullptr) {
        WarnSgi(kTextCannotCreateFile);
        return -1;
    }
    // Closes the file on each of the many early returns below.
    struct cCloser {
        std::FILE* file;
        ~cCloser() { std::fclose(file); }
    } closer{file};
    const int32_t width = image->Width(), height = image->Height();
    const int32_t mode = GetAlphaSaveMode();
    // Alpha save mode 3 drops the alpha plane; the other modes write four channels.
    const int32_t channels = mode == 3 ? 3 : 4;
    const int32_t storage = settings != nullptr ? settings->storage : 1;
    uint8_t header[kSgiHeaderSize] = {};
    SgiPut16(header, kSgiMagic);
    header[2] = uint8_t(storage);
    header[3] = 1;
    SgiPut16(header + 4, 3);
    SgiPut16(header + 6, uint32_t(width));
    SgiPut16(header + 8, uint32_t(height));
    SgiPut16(header + 10, uint32_t(channels));
    // The largest sample value. Fields not set here stay 0 from the initialiser, among them the
    // colour map kind, which the header check requires to be 0 for such files.
    SgiPut32(header + 16, 255);
    if (settings != nullptr)
        std::memcpy(header + 24, settings->imageName, sizeof(settings->imageName));
    if (std::fwrite(header, 1, sizeof(header), file) != sizeof(header)) {
        WarnSgi(kTextWriteFailed);
        return -1;
    }
    std::unique_ptr<cRGBAPixel[]> work(new (std::nothrow) cRGBAPixel[size_t(width)]);
    std::unique_ptr<uint8_t[]> plane(new (std::nothrow) uint8_t[size_t(width)]);
    std::vector<uint32_t> offsets, lengths;
    std::vector<uint8_t> coded;
    const size_t tableEntries = size_t(channels) * size_t(height);
    if (!work || !plane) {
        WarnSgi(kSgiTextNoMemory);
        return -1;
    }
    if (storage == 1) {
        try {
            offsets.resize(tableEntries);
            lengths.resize(tableEntries);
            // A packet never takes more than two bytes for each byte it covers, so a coded row
            // with its end mark fits this reserve. Running out of memory is thus met here, inside
            // the try block, and not while rows are coded.
            coded.reserve(size_t(width) * 2 + 2);
        } catch (const std::bad_alloc&) {
            WarnSgi(kSgiTextNoMemory);
            return -1;
        }
        // Leaves room for the start and length tables, whose contents are known only after all
        // rows are coded.
        if (std::fseek(file, long(kSgiHeaderSize + 8 * tableEntries), SEEK_SET) != 0) {
            WarnSgi(kTextWriteFailed);
            return -1;
        }
    }
    uint64_t at = kSgiHeaderSize + (storage == 1 ? 8 * tableEntries : 0);
    for (int32_t c = 0; c < channels; ++c)
        for (int32_t j = 0; j < height; ++j) {
            // The row is converted afresh for each channel, which costs time but needs just one
            // row of working memory and leaves the image untouched. Rows go out bottom first,
            // mirroring the decoder.
            ApplyAlphaSaveMode(image->Row(height - 1 - j), work.get(), width, mode);
            for (int32_t x = 0; x < width; ++x)
                plane[size_t(x)] = RgbaChannel(work[size_t(x)], c);
            const uint8_t* bytes = plane.get();
            size_t count = size_t(width);
            if (storage == 1) {
                coded.clear();
                EncodeSgiRow(plane.get(), width, coded);
                bytes = coded.data();
                count = coded.size();
                const size_t entry = size_t(c) * size_t(height) + size_t(j);
                // The tables hold 32-bit offsets, so run-length data may not grow beyond what they
                // can address.
                if (at + count > UINT32_MAX) {
                    WarnSgi(kTextWriteFailed);
                    return -1;
                }
                offsets[entry] = uint32_t(at);
                lengths[entry] = uint32_t(count);
            }
            if (std::fwrite(bytes, 1, count, file) != count) {
                WarnSgi(kTextWriteFailed);
                return -1;
            }
            at += count;
        }
    if (storage == 1) {
        std::vector<uint8_t> tables(8 * tableEntries);
        for (size_t i = 0; i < tableEntries; ++i) {
            SgiPut32(tables.data() + 4 * i, offsets[i]);
            // All starts come before all lengths: with 6 entries, entry 2 has its start at byte 8
            // and its length at byte 32.
            SgiPut32(tables.data() + 4 * (tableEntries + i), lengths[i]);
        }
        if (std::fseek(file, kSgiHeaderSize, SEEK_SET) != 0 ||
            std::fwrite(tables.data(), 1, tables.size(), file) != tables.size()) {
            WarnSgi(kTextWriteFailed);
            return -1;
        }
    }
    // Flushed while the result can still be reported, since buffered bytes may fail to reach the
    // file only now.
    if (std::fflush(file) != 0) {
        WarnSgi(kTextWriteFailed);
        return -1;
    }
    return 0;
}

void SgiOptionsDialog(cImageLibInstance* instance) {
    cSgiSettings* settings = SgiSettingsOf(instance);
    if (settings == nullptr)
        return;
    // The order follows the values of the storage setting, 0 verbatim and 1 run-length; the window
    // is given a pointer to that setting itself.
    const cWString choices[] = {nBase::nUserInteraction::LocalizedText(kSgiTextVerbatim),
                                nBase::nUserInteraction::LocalizedText(kSgiTextRunLength)};
    cImageLibOptionsWindow window;
    window.titleText = kSgiTextOptionsTitle;
    window.labelText = kSgiTextStorageLabel;
    window.choices = choices;
    window.choiceCount = 2;
    window.value = &settings->storage;
    ShowImageLibOptionsWindow(window);
}
