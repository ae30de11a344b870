/*
 * Writes Targa images along two paths that share the header layout and the row encoder. True
 * colour goes through an output buffer in the thread's state: the begin step opens the file and
 * queues the header, rows are added and flushed when the next might not fit, and the end step
 * flushes, closes and releases. Colour-mapped and grey images go straight to a local file, with a
 * callback supplying each row of index bytes, so they leave the thread's state alone. On both
 * paths a failed write ends the row loop and the file is still closed.
 */
#include "formats/codecs/tga_output.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "formats/internal/file_texts.h"
#include "formats/palette_reduction.h"
#include "foundation/file_path.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"
#include "platform/wide_text.h"

namespace {

constexpr size_t kTgaOutputBufferSize = 64 * 1024;

// The cannot-create or write-failed warning: the text, the path (for the first) and the system's error text.
void WarnTga(uint32_t text, const cFilePath* path, int error) {
    cWString message = nBase::nUserInteraction::LocalizedText(text);
    if (path != nullptr) {
        message += u"\n";
        message += path->GetText();
    }
    message += u"\n";
    // The caller read errno into the argument, so the text lookups above cannot have changed the
    // number.
    message += MultiByteToWString(std::strerror(error), 1);
    nBase::nUserInteraction::WarningDefaultButton(message);
}

// The 18-byte header of every variant.
void PutTgaHeader(uint8_t* header, bool mapped, int32_t imageType, int32_t mapEntryBits, int32_t width, int32_t height,
                  int32_t depth) {
    // Clearing first leaves the identifier length, the map's first entry, the origin and the
    // descriptor at 0.
    std::memset(header, 0, 18);
    header[1] = mapped ? 1 : 0;
    header[2] = static_cast<uint8_t>(imageType);
    if (mapped) {
        header[5] = 0;
        header[6] = 1; // 256 entries
        header[7] = static_cast<uint8_t>(mapEntryBits);
    }
    // Sizes are stored low byte first: a width of 300 (0x012C) becomes 0x2C, 0x01. The casts drop
    // higher bits, so the size must have passed FitsTga.
    header[12] = static_cast<uint8_t>(width);
    header[13] = static_cast<uint8_t>(width >> 8);
    header[14] = static_cast<uint8_t>(height);
    header[15] = static_cast<uint8_t>(height >> 8);
    header[16] = static_cast<uint8_t>(depth);
}

bool FitsTga(int32_t width, int32_t height) {
    return width > 0 && height > 0 && width <= 0xFFFF && height <= 0xFFFF;
}

// The buffered writers' state, from the begin to the end of one write.
struct cTgaWriteState {
    std::FILE* file = nullptr;
    const cFilePath* path = nullptr;
    std::unique_ptr<uint8_t[]> buffer;
    size_t capacity = 0;
    // Bytes waiting in the buffer; the next row is placed at this offset.
    size_t used = 0;
    std::vector<uint8_t> packet;
    bool compression = false;
    // Stays set from the first failure until the next begin, which stops further output and keeps
    // the warning to one.
    bool failed = false;
};

// One per thread: the savers write the files of a sequence on several threads at once.
cTgaWriteState& TgaState() {
    thread_local cTgaWriteState state;
    return state;
}

// Writes the output buffer out; false (after the warning) when the write falls short.
bool FlushTgaBuffer() {
    cTgaWriteState& state = TgaState();
    if (state.used > 0 && !state.failed && std::fwrite(state.buffer.get(), 1, state.used, state.file) != state.used) {
        state.failed = true;
        WarnTga(kTextWriteFailed, nullptr, errno);
    }
    // Reset after a failure too: the waiting bytes are dropped, and later calls return false
    // without writing or warning again.
    state.used = 0;
    return !state.failed;
}

// Opens the file and the buffers (one of 64 KB, or 5 bytes per pixel of a row where that is more) with the header in
// the output buffer.
int32_t BeginBufferedWrite(const cFilePath& path, int32_t width, int32_t height, bool compression, int32_t depth) {
    cTgaWriteState& state = TgaState();
    // A write already open on this thread is refused before its state is touched, so it can go on.
    // This exit shows no warning.
    if (state.file != nullptr || !FitsTga(width, height))
        return -1;
    // Five bytes per pixel is the encoder's worst case: a count byte and four colour bytes for a
    // packet of one pixel. With the 18 header bytes, widths from 13104 up need more than 64 KB
    // (13104 * 5 + 18 = 65538).
    const size_t capacity = std::max(kTgaOutputBufferSize, size_t(width) * 5 + 18);
    state.buffer.reset(new (std::nothrow) uint8_t[capacity]);
    if (!state.buffer) {
        nBase::nUserInteraction::WarningDefault();
        return -1;
    }
    state.packet.clear();
    state.capacity = capacity;
    state.used = 0;
    state.failed = false;
    state.compression = compression;
    state.path = &path;
    state.file = std::fopen(path.GetNarrowText(), "wb");
    if (state.file == nullptr) {
        WarnTga(kTextCannotCreate, &path, errno);
        state.failed = true;
        // No file is open here, so this only releases the buffers and leaves the state ready for
        // another begin.
        TgaEndWrite();
        return -1;
    }
    PutTgaHeader(state.buffer.get(), false, compression ? 10 : 2, 0, width, height, depth);
    state.used = 18;
    return 0;
}

// The image's rows from the bottom up, 3 or 4 bytes per pixel, through the output buffer.
bool WriteBufferedRows(const cRGBABlock& image, int32_t bytes) {
    cTgaWriteState& state = TgaState();
    const int32_t width = image.Width();
    for (int32_t y = image.Height() - 1; y >= 0 && !state.failed; --y) {
        // The room is checked before encoding, against the worst case, because the packed size is
        // not known yet. After a flush the whole capacity is free, which holds any row.
        if (state.capacity - state.used < size_t(width) * 5 && !FlushTgaBuffer())
            break;
        // The row is read as raw bytes, four per pixel, so the pixel's memory order must be the
        // file's: blue, green, red, alpha.
        const auto* row = reinterpret_cast<const uint8_t*>(&image.At(0, y));
        uint8_t* out = state.buffer.get() + state.used;
        if (state.compression) {
            state.packet.clear();
            EncodeTgaRow(row, width, 4, bytes, state.packet);
            std::memcpy(out, state.packet.data(), state.packet.size());
            state.used += state.packet.size();
        } else {
            // With 3 bytes the copy leaves out each pixel's alpha, while the source still advances
            // by 4.
            for (int32_t x = 0; x < width; ++x, out += bytes)
                std::memcpy(out, row + size_t(x) * 4, size_t(bytes));
            state.used += size_t(width) * bytes;
        }
    }
    // Runs after a failed row as well, so the file is closed and the buffers are freed either way.
    return TgaEndWrite();
}

// The colour-mapped file: header, map, rows of index bytes from the bottom up; row(y, line) gives row y's bytes.
template <typename tRow>
bool WriteMappedTga(const cFilePath& path, int32_t width, int32_t height, const uint8_t* map, size_t mapBytes,
                    int32_t entryBits, bool compression, tRow row) {
    if (!FitsTga(width, height))
        return false;
    const std::unique_ptr<uint8_t[]> line(new (std::nothrow) uint8_t[size_t(width)]);
    std::vector<uint8_t> packed;
    if (!line) {
        nBase::nUserInteraction::WarningDefault();
        return false;
    }
    std::FILE* file = std::fopen(path.GetNarrowText(), "wb");
    if (file == nullptr) {
        WarnTga(kTextCannotCreate, &path, errno);
        return false;
    }
    uint8_t header[18];
    PutTgaHeader(header, true, compression ? 9 : 1, entryBits, width, height, 8);
    // The map is written only if the header went out whole, and the row loop starts only if both
    // did.
    bool sound =
        std::fwrite(header, 1, sizeof header, file) == sizeof header && std::fwrite(map, 1, mapBytes, file) == mapBytes;
    for (int32_t y = height - 1; y >= 0 && sound; --y) {
        row(y, line.get());
        if (compression) {
            packed.clear();
            EncodeTgaRow(line.get(), width, 1, 1, packed);
            sound = std::fwrite(packed.data(), 1, packed.size(), file) == packed.size();
        } else {
            sound = std::fwrite(line.get(), 1, size_t(width), file) == size_t(width);
        }
    }
    const int error = errno;
    // The close comes first in the condition so that it happens even after a failed write. It can
    // fail itself, since it writes out what the stream still holds.
    if (std::fclose(file) != 0 && sound)
        sound = false;
    if (!sound)
        WarnTga(kTextWriteFailed, nullptr, error);
    return sound;
}

} // namespace

// Walks the row once, keeping one pending packet (start, length, repeating) that is appended when
// the next pixel cannot join it. For A B C C C A the third C turns the pending raw packet A B C C
// into raw A B and a pending repeat of three; the last A closes that and ends as a raw packet of
// one.
void EncodeTgaRow(const uint8_t* row, int32_t count, int32_t stride, int32_t bytes, std::vector<uint8_t>& out) {
    if (count <= 0)
        return;
    auto pixel = [&](int32_t i) { return row + size_t(i) * stride; };
    auto same = [&](int32_t a, int32_t b) { return std::memcmp(pixel(a), pixel(b), size_t(bytes)) == 0; };
    auto raw = [&](int32_t first, int32_t n) {
        out.push_back(static_cast<uint8_t>(n - 1));
        for (int32_t i = first; i < first + n; ++i)
            out.insert(out.end(), pixel(i), pixel(i) + bytes);
    };
    auto repeat = [&](int32_t first, int32_t n) {
        // The high bit marks a repeat. With n at most 124, n - 1 stays within the low seven bits.
        out.push_back(static_cast<uint8_t>(0x80 | (n - 1)));
        out.insert(out.end(), pixel(first), pixel(first) + bytes);
    };
    int32_t start = 0;
    int32_t length = 1;
    bool repeating = false;
    // Equal pixels at the end of a raw packet.
    int32_t equal = 1;
    for (int32_t p = 1; p < count; ++p) {
        const bool sameAsBefore = same(p, p - 1);
        if (repeating) {
            // A full packet ends even when the run goes on; the next pixel then starts a new one.
            // 300 equal pixels give 124 + 124 + 52.
            if (sameAsBefore && length < kTgaLongestPacket) {
                ++length;
                continue;
            }
            repeat(start, length);
            start = p;
            length = 1;
            equal = 1;
            repeating = false;
            continue;
        }
        // The count of equal pixels restarts too, so a run crossing this border is judged only by
        // its pixels in the new packet.
        if (length == kTgaLongestPacket) {
            raw(start, length);
            start = p;
            length = 1;
            equal = 1;
            continue;
        }
        ++length;
        equal = sameAsBefore ? equal + 1 : 1;
        if (!sameAsBefore)
            continue;
        // Two equal pixels inside a raw packet stay there: with 1-byte pixels A B B C takes 5
        // bytes as one packet, but 6 if split into three. The third equal pixel moves the run into
        // a packet of its own.
        if (equal == 3) {
            if (length > 3)
                raw(start, length - 3);
            start = p - 2;
            length = 3;
            repeating = true;
        } else if (length == 2) {
            repeating = true;
        }
    }
    // The loop leaves the last packet pending; a row of one pixel reaches this point as a raw
    // packet of one.
    if (repeating)
        repeat(start, length);
    else
        raw(start, length);
}

int32_t TgaBeginWrite(const cFilePath& path, int32_t width, int32_t height, bool compression) {
    return BeginBufferedWrite(path, width, height, compression, 32);
}

bool TgaEndWrite() {
    cTgaWriteState& state = TgaState();
    bool sound = !state.failed;
    if (state.file != nullptr) {
        sound = FlushTgaBuffer() && sound;
        const int error = errno;
        // Warns only if nothing failed before, as an earlier failure has already shown its
        // warning.
        if (std::fclose(state.file) != 0 && sound) {
            sound = false;
            WarnTga(kTextWriteFailed, nullptr, error);
        }
        state.file = nullptr;
    } else {
        sound = false;
    }
    state.buffer.reset();
    state.capacity = 0;
    state.used = 0;
    state.path = nullptr;
    // Swapping with an empty vector releases the memory, which clear() would keep for as long as
    // the thread lives.
    std::vector<uint8_t>().swap(state.packet);
    return sound;
}

bool TgaWrite24(const cFilePath& path, const cRGBABlock& image, bool compression) {
    // An image without pixels returns false before any file is created, and without a warning.
    if (!image.HasPixels() || BeginBufferedWrite(path, image.Width(), image.Height(), compression, 24) != 0)
        return false;
    return WriteBufferedRows(image, 3);
}

bool TgaWrite32(const cFilePath& path, const cRGBABlock& image, bool compression) {
    if (!image.HasPixels() || TgaBeginWrite(path, image.Width(), image.Height(), compression) != 0)
        return false;
    return WriteBufferedRows(image, 4);
}

bool TgaWritePaletted(const cFilePath& path, const cPalette& palette, bool compression) {
    if (!palette.IsMapped())
        return false;
    uint8_t map[256 * 4];
    const cRGBAPixel* table = palette.GetTable();
    // Reads 256 entries, so the table must have that many even when fewer colours are in use.
    for (int32_t i = 0; i < 256; ++i) {
        map[i * 4] = table[i].b;
        map[i * 4 + 1] = table[i].g;
        map[i * 4 + 2] = table[i].r;
        map[i * 4 + 3] = table[i].a;
    }
    const int32_t width = palette.GetWidth();
    const uint8_t* indices = palette.GetIndices();
    return WriteMappedTga(
        path, width, palette.GetHeight(), map, sizeof map, 32, compression,
        [&](int32_t y, uint8_t* line) { std::memcpy(line, indices + int64_t(y) * width, size_t(width)); });
}

bool TgaWriteGrey(const cFilePath& path, const cRGBABlock& image, bool compression) {
    if (!image.HasPixels())
        return false;
    uint8_t map[256 * 3];
    for (int32_t i = 0; i < 256; ++i)
        map[i * 3] = map[i * 3 + 1] = map[i * 3 + 2] = static_cast<uint8_t>(i);
    const int32_t width = image.Width();
    return WriteMappedTga(path, width, image.Height(), map, sizeof map, 24, compression, [&](int32_t y, uint8_t* line) {
        const cRGBAPixel* pixels = &image.At(0, y);
        // The weights add up to 7, so white gives (255 + 1020 + 510) / 7 = 255 and the result fits
        // a byte. The division rounds down.
        for (int32_t x = 0; x < width; ++x)
            line[x] = static_cast<uint8_t>((pixels[x].b + 4 * pixels[x].g + 2 * pixels[x].r) / 7);
    });
}
