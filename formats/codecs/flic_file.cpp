/*
 * Reads and writes FLI and FLC animations: 8-bit index pictures with a 256-entry palette, mostly
 * stored as changes from the frame before. For reading, FliOpenReader checks the header, and
 * FliReadFrame applies frame chunks to the running index frame and palette in FliReader, then
 * converts the indices to pixels; going back means replaying from the first chunk. For writing,
 * OpenFLIWriter puts down a provisional header, optional FLIGatherPalette calls precede the first
 * FLIWriteFrame, and CloseFLIWriter appends a closing frame and fills in the file size and frame
 * count. RegisterFlicFormat connects both sides to the registries.
 */
#include "formats/codecs/flic_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "formats/colour_quantiser.h"
#include "formats/image_files.h"
#include "formats/internal/byte_order.h"
#include "formats/movie_files.h"
#include "formats/probe/image_format_registry.h"
#include "formats/save_settings.h"
#include "formats/savers/saver_registry.h"
#include "foundation/file_path.h"
#include "foundation/user_interaction.h"
#include "image/rgba_block.h"

namespace {

uint32_t FlicLittle32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Appends the low 16 bits, low byte first; higher bits are dropped, which callers use when they
// pass 32-bit values.
void PutFlic16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void PutFlic32(std::vector<uint8_t>& out, uint32_t value) {
    PutFlic16(out, value & 0xFFFF);
    PutFlic16(out, value >> 16);
}

// Overwrites four bytes in place, for sizes that are known only once the data after them has been
// built.
void StoreFlic32(uint8_t* at, uint32_t value) {
    for (int32_t i = 0; i < 4; ++i)
        at[i] = uint8_t(value >> (8 * i));
}

// A failed fstat gives 0, which leaves only kFlicMinPixels as the picture bound in ParseFlicHeader
// and makes CountHeldFlicFrames find no frames.
int64_t FlicFileSize(std::FILE* file) {
    struct stat status;
    return fstat(fileno(file), &status) == 0 ? int64_t(status.st_size) : 0;
}

// The unit of speed depends on type: FliProbe takes it as seventieths of a second for FLI and as
// milliseconds for FLC.
struct cFlicHeader {
    uint16_t type = 0;
    int32_t frames = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t speed = 0;
};

// The header's fields when they are those of a file this reader takes, its size within the bounds.
bool ParseFlicHeader(const uint8_t* bytes, int64_t fileSize, cFlicHeader& header) {
    header.type = LittleEndian16(bytes + 4);
    // A depth of 0 is accepted as well as 8; either way the pixels are decoded as 8-bit indices.
    const uint16_t depth = LittleEndian16(bytes + 12);
    if ((header.type != kFliType && header.type != kFlcType) || (depth != 0 && depth != 8))
        return false;
    header.frames = LittleEndian16(bytes + 6);
    header.width = LittleEndian16(bytes + 8);
    header.height = LittleEndian16(bytes + 10);
    header.speed = FlicLittle32(bytes + 16);
    // The area is computed in 64 bits and limited by the file's size, so that a tiny file cannot
    // demand a huge frame buffer. A file of 10000 bytes may declare 1280000 pixels, or
    // kFlicMinPixels if that is more.
    const int64_t pixels = int64_t(header.width) * header.height;
    return header.width > 0 && header.height > 0 && header.width <= kFlicMaxSide && header.height <= kFlicMaxSide &&
           pixels <= std::max(kFlicMinPixels, fileSize * 128);
}

// The header's frame count clipped to the frame chunks the file holds whole after the header (a count of 65535 in a
// file of 10 frames was reported and imported frame by frame). Walks the chunk heads only; the file's position is
// left anywhere.
int32_t CountHeldFlicFrames(std::FILE* file, int64_t fileSize, int32_t frames) {
    int32_t held = 0;
    int64_t at = kFlicHeaderSize;
    while (held < frames && fileSize - at >= 16 && fseeko(file, off_t(at), SEEK_SET) == 0) {
        uint8_t head[16];
        if (std::fread(head, 1, 16, file) != 16)
            break;
        const uint32_t size = FlicLittle32(head);
        // A size below the 16-byte head would keep the walk from moving past this chunk, and a
        // size beyond the rest of the file marks a chunk that is cut off; both end the count.
        if (size < 16 || int64_t(size) > fileSize - at)
            break;
        // Chunks of other types are stepped over without being counted, just as
        // DecodeNextFlicFrame passes them by.
        if (LittleEndian16(head + 4) == kFlicFrameType)
            ++held;
        at += size;
    }
    return held;
}

// --- decoding ---

// Bounded reading of one sub-chunk's data.
class cFlicBytes {
public:
    // Holds pointers into the caller's buffer and copies nothing, so the buffer must outlive it.
    // Each decoder receives its own copy and starts at the first byte; ApplyFlicPackets takes a
    // reference because the next row continues where the last one stopped.
    cFlicBytes(const uint8_t* data, size_t size) : mAt(data), mEnd(data + size) {}
    size_t Left() const { return size_t(mEnd - mAt); }
    bool Byte(uint8_t& value) {
        if (mAt >= mEnd)
            return false;
        value = *mAt++;
        return true;
    }
    bool Word(uint16_t& value) {
        if (Left() < 2)
            return false;
        value = LittleEndian16(mAt);
        mAt += 2;
        return true;
    }
    // Gives a pointer to the next count bytes and moves past them, or null with the position
    // unchanged when fewer are left.
    const uint8_t* Take(size_t count) {
        if (Left() < count)
            return nullptr;
        const uint8_t* at = mAt;
        mAt += count;
        return at;
    }

private:
    const uint8_t* mAt;
    const uint8_t* mEnd;
};

// Each packet holds a number of entries to skip, a number of entries to set and their red, green
// and blue bytes. Data that ends early or passes entry 255 stops the decoding: entries already set
// stay, but paletteChanged is not raised.
void DecodeFlicColours(FliReader& reader, cFlicBytes data, bool sixBit) {
    uint16_t packets = 0;
    if (!data.Word(packets))
        return;
    int32_t index = 0;
    for (uint16_t p = 0; p < packets; ++p) {
        uint8_t skip = 0;
        uint8_t countByte = 0;
        if (!data.Byte(skip) || !data.Byte(countByte))
            return;
        index += skip;
        // A count byte cannot express 256, so 0 stands for the whole palette.
        const int32_t count = countByte == 0 ? 256 : countByte;
        if (index + count > 256)
            return;
        const uint8_t* values = data.Take(size_t(count) * 3);
        if (values == nullptr)
            return;
        // Six-bit values are stretched to the full byte range by adding their top two bits at the
        // bottom: 63 becomes 252 + 3 = 255, and 32 becomes 128 + 2 = 130.
        for (int32_t i = 0; i < count * 3; ++i)
            reader.palette[3 * index + i] = sixBit ? uint8_t(values[i] * 4 + values[i] / 16) : values[i];
        index += count;
    }
    reader.paletteChanged = true;
}

// One row's packets: a column skip byte and a signed count; a positive count copies that many units of `unit` bytes,
// a negative one repeats the next unit -count times. False when the data ends or a packet would pass the row's end.
bool ApplyFlicPackets(cFlicBytes& data, uint8_t* row, int32_t width, int32_t packets, int32_t unit) {
    int32_t x = 0;
    for (int32_t p = 0; p < packets; ++p) {
        uint8_t skip = 0;
        uint8_t countByte = 0;
        if (!data.Byte(skip) || !data.Byte(countByte))
            return false;
        x += skip;
        // With unit 2, the count byte 0xFE is -2: one two-byte unit is taken and written twice,
        // covering 4 pixels. A count of 0 takes no data and only applies the skip, which is how
        // gaps wider than one skip byte are crossed.
        const int32_t count = int8_t(countByte);
        const int32_t bytes = unit * (count < 0 ? -count : count);
        const uint8_t* values = data.Take(size_t(count >= 0 ? bytes : unit));
        // Both checks come before the copy, so neither the row nor the data is overrun. x has the
        // skip added already, so a skip past the row's end fails here too.
        if (x + bytes > width || values == nullptr)
            return false;
        if (count >= 0)
            std::memcpy(row + x, values, size_t(bytes));
        else
            for (int32_t i = 0; i < bytes; i += unit)
                std::memcpy(row + x + i, values, size_t(unit));
        x += bytes;
    }
    return true;
}

// Each changed row begins with one or more words whose top two bits select their meaning; a word
// with both bits clear is the packet count and ends the prefix. Only rows with packets count
// towards lines, not the rows jumped over.
void DecodeFlcDelta(FliReader& reader, cFlicBytes data) {
    const int32_t width = reader.width;
    uint16_t lines = 0;
    if (!data.Word(lines))
        return;
    int32_t y = 0;
    for (uint16_t line = 0; line < lines; ++line) {
        uint16_t word = 0;
        int32_t lastPixel = -1;
        for (;;) {
            if (!data.Word(word))
                return;
            if ((word & 0xC000) == 0xC000) {
                // The word is a negative 16-bit number of rows to skip: 0xFFFD gives 0x10000 -
                // 0xFFFD = 3 rows.
                y += 0x10000 - word;
            } else if ((word & 0xC000) == 0x8000) {
                // Packets write pairs of pixels, so they cannot reach the last column of an odd
                // width. Its value comes separately and is stored after the row's packets.
                lastPixel = word & 0xFF;
            } else if ((word & 0xC000) == 0x4000) {
                return;
            } else {
                break;
            }
        }
        if (y >= reader.height)
            return;
        uint8_t* row = reader.frame.get() + int64_t(y) * width;
        if (!ApplyFlicPackets(data, row, width, word, 2))
            return;
        if (lastPixel >= 0)
            row[width - 1] = uint8_t(lastPixel);
        ++y;
    }
}

// The FLI form names the first changed row and the number of rows that follow it without gaps. Its
// packets work in single bytes, and an unchanged row in between has a packet count of 0.
void DecodeFliDelta(FliReader& reader, cFlicBytes data) {
    const int32_t width = reader.width;
    uint16_t first = 0;
    uint16_t lines = 0;
    if (!data.Word(first) || !data.Word(lines))
        return;
    for (int32_t y = first; y < int32_t(first) + lines; ++y) {
        uint8_t packets = 0;
        if (y >= reader.height || !data.Byte(packets) ||
            !ApplyFlicPackets(data, reader.frame.get() + int64_t(y) * width, width, packets, 1))
            return;
    }
}

void DecodeFlicByteRun(FliReader& reader, cFlicBytes data) {
    const int32_t width = reader.width;
    for (int32_t y = 0; y < reader.height; ++y) {
        uint8_t* row = reader.frame.get() + int64_t(y) * width;
        // The row's packet count is read only to step over it: one byte cannot count the packets
        // of a wide row, so the row ends when its width is filled.
        uint8_t ignored = 0;
        if (!data.Byte(ignored))
            return;
        for (int32_t x = 0; x < width;) {
            uint8_t countByte = 0;
            if (!data.Byte(countByte))
                return;
            const int32_t count = int8_t(countByte);
            // The signs are the reverse of those in the delta packets: here a positive count
            // repeats one byte and a negative one copies bytes. The bytes 5, 7 give five pixels of
            // index 7, while 0xFD (-3) is followed by three separate pixels.
            if (count > 0) {
                uint8_t value = 0;
                if (!data.Byte(value) || x + count > width)
                    return;
                std::memset(row + x, value, size_t(count));
                x += count;
            } else if (count < 0) {
                const uint8_t* values = data.Take(size_t(-count));
                if (values == nullptr || x - count > width)
                    return;
                std::memcpy(row + x, values, size_t(-count));
                x -= count;
            }
        }
    }
}

// Applies one sub-chunk to the running frame or palette. Unknown types are ignored, so extra data
// in a frame does no harm to the picture.
void ApplyFlicSubChunk(FliReader& reader, uint16_t type, const uint8_t* data, size_t size) {
    const cFlicBytes bytes(data, size);
    switch (type) {
    case kFlicColour256:
    case kFlicColour64:
        DecodeFlicColours(reader, bytes, type == kFlicColour64);
        break;
    case kFlicDeltaFlc:
        DecodeFlcDelta(reader, bytes);
        break;
    case kFlicDeltaFli:
        DecodeFliDelta(reader, bytes);
        break;
    case kFlicBlack:
        std::memset(reader.frame.get(), 0, size_t(reader.width) * size_t(reader.height));
        break;
    case kFlicByteRun:
        DecodeFlicByteRun(reader, bytes);
        break;
    case kFlicCopy:
        // A copy sub-chunk shorter than the picture fills only its beginning and leaves the
        // remaining pixels as they were; surplus bytes are ignored.
        std::memcpy(reader.frame.get(), data, std::min(size, size_t(reader.width) * size_t(reader.height)));
        break;
    default:
        break;
    }
}

// Reads chunks until a frame chunk was applied: true, or false at the end of the file or for a chunk that the file
// does not hold whole.
bool DecodeNextFlicFrame(FliReader& reader) {
    // Cleared for each call, so that afterwards the flag tells whether this frame set colours;
    // FliReadPaletteFile relies on that.
    reader.paletteChanged = false;
    for (;;) {
        uint8_t head[16];
        if (std::fread(head, 1, 16, reader.file) != 16)
            return false;
        const uint32_t size = FlicLittle32(head);
        const uint16_t type = LittleEndian16(head + 4);
        const uint16_t subChunks = LittleEndian16(head + 6);
        const off_t at = ftello(reader.file);
        // The position is already behind the 16-byte head, so only the rest of the chunk has to
        // fit. The check also precedes the buffer below, whose size therefore cannot exceed the
        // file's.
        if (size < 16 || at < 0 || int64_t(size) - 16 > reader.fileSize - int64_t(at))
            return false;
        const size_t rest = size - 16;
        // A frame chunk without sub-chunks is a valid frame that repeats the previous picture, so
        // it ends the search successfully. Chunks of other types are skipped and the loop goes on.
        if (type != kFlicFrameType || subChunks == 0) {
            if (fseeko(reader.file, off_t(rest), SEEK_CUR) != 0)
                return false;
            if (type == kFlicFrameType)
                return true;
            continue;
        }
        std::vector<uint8_t> data(rest);
        if (std::fread(data.data(), 1, rest, reader.file) != rest)
            return false;
        size_t position = 0;
        for (uint16_t n = 0; n < subChunks && rest - position >= 6; ++n) {
            const uint32_t subSize = FlicLittle32(data.data() + position);
            const uint16_t subType = LittleEndian16(data.data() + position + 4);
            // A bad sub-chunk size ends this frame but not the reading: what was applied before it
            // stays, and the file already stands at the next chunk because the whole chunk was
            // read at once.
            if (subSize < 6 || subSize > rest - position)
                break;
            ApplyFlicSubChunk(reader, subType, data.data() + position + 6, subSize - 6);
            position += subSize;
        }
        return true;
    }
}

// Frames are changes to what came before, so replaying from the first chunk must begin with the
// blank frame and zero palette of a newly opened reader. The size cleared matches the allocation
// in FliOpenReader, which has height + 1 rows.
void RestartFlic(FliReader& reader) {
    fseeko(reader.file, kFlicHeaderSize, SEEK_SET);
    reader.lastFrame = -1;
    std::memset(reader.frame.get(), 0, size_t(reader.width) * size_t(reader.height + 1));
    std::memset(reader.palette, 0, sizeof(reader.palette));
}

// --- encoding ---

// The colour sub-chunk's data: packets of the entries that differ from the previous palette (all 256 in one packet
// when there is none). Empty when nothing changed.
std::vector<uint8_t> EncodeFlicColours(const uint8_t* palette, const uint8_t* previous) {
    std::vector<uint8_t> out;
    // Holds the place of the packet count, which is written once all packets are known.
    PutFlic16(out, 0);
    int32_t packets = 0;
    int32_t next = 0;
    for (int32_t i = 0; i < 256;) {
        if (previous != nullptr && std::memcmp(palette + 3 * i, previous + 3 * i, 3) == 0) {
            ++i;
            continue;
        }
        int32_t end = i + 1;
        while (end < 256 && (previous == nullptr || std::memcmp(palette + 3 * end, previous + 3 * end, 3) != 0))
            ++end;
        // The skip counts from the end of the previous packet, not from entry 0. If entries 10, 11
        // and 20 changed, the packets start with 10, 2 and then 8, 1.
        out.push_back(uint8_t(i - next));
        // A packet of all 256 entries stores 0 here, which DecodeFlicColours reads back as 256.
        out.push_back(uint8_t(end - i));
        out.insert(out.end(), palette + 3 * i, palette + 3 * end);
        ++packets;
        next = end;
        i = end;
    }
    if (packets == 0)
        return {};
    out[0] = uint8_t(packets);
    out[1] = uint8_t(packets >> 8);
    return out;
}

// Writes pixels in the byte-run form, where a negative count introduces bytes to copy. The count
// is a signed byte, so longer stretches are split: 300 pixels become packets of 127, 127 and 46. A
// count of 0 writes nothing.
void FlushFlicLiteral(std::vector<uint8_t>& out, const uint8_t* bytes, int32_t count, int32_t& packets) {
    while (count > 0) {
        const int32_t n = std::min(count, 127);
        out.push_back(uint8_t(-n));
        out.insert(out.end(), bytes, bytes + n);
        bytes += n;
        count -= n;
        ++packets;
    }
}

// The first frame as byte runs; false when it does not pack below 90 % of its raw size.
bool EncodeFlicByteRun(const uint8_t* frame, int32_t width, int32_t height, std::vector<uint8_t>& out) {
    // Very small pictures never get below this limit: for 2 x 1 pixels it is 1 byte, so the caller
    // stores the picture raw. On false, out holds a partial result that must be thrown away.
    const int64_t limit = int64_t(width) * height * 9 / 10;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = frame + int64_t(y) * width;
        // An index rather than a pointer, since the vector may move its storage while the row is
        // being added.
        const size_t countAt = out.size();
        out.push_back(0);
        int32_t packets = 0;
        int32_t literal = 0;
        int32_t x = 0;
        while (width - x >= 3) {
            int32_t run = 1;
            while (run < 127 && x + run < width && row[x + run] == row[x])
                ++run;
            // A run costs two bytes, so only three or more equal pixels are worth one. Shorter
            // ones join the waiting literal, which must be flushed before the run to keep the
            // pixels in order.
            if (run >= 3) {
                FlushFlicLiteral(out, row + x - literal, literal, packets);
                literal = 0;
                out.push_back(uint8_t(run));
                out.push_back(row[x]);
                ++packets;
                x += run;
            } else {
                ++literal;
                ++x;
            }
        }
        // The loop stops with at most two pixels left, too few for a run; they complete the last
        // literal, which therefore ends at the row's end.
        literal += width - x;
        FlushFlicLiteral(out, row + width - literal, literal, packets);
        // Only the low eight bits of the count fit; DecodeFlicByteRun does not depend on them.
        out[countAt] = uint8_t(packets);
        if (int64_t(out.size()) >= limit)
            return false;
    }
    return true;
}

// The word-oriented delta from the previous frame; false when it does not pack below 90 % of the raw size.
bool EncodeFlcDelta(const uint8_t* frame, const uint8_t* previous, int32_t width, int32_t height,
                    std::vector<uint8_t>& out) {
    const int64_t limit = int64_t(width) * height * 9 / 10;
    // The writer's width is even, so whole words cover the row and no separate last-pixel word is
    // needed.
    const int32_t words = width / 2;
    PutFlic16(out, 0);
    int32_t changedLines = 0;
    int32_t skipped = 0;
    const auto wordAt = [](const uint8_t* row, int32_t w) { return uint16_t(row[2 * w] | row[2 * w + 1] << 8); };
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = frame + int64_t(y) * width;
        const uint8_t* before = previous + int64_t(y) * width;
        if (std::memcmp(row, before, size_t(width)) == 0) {
            ++skipped;
            continue;
        }
        // Unchanged rows are written as one negative word just before the next changed row: three
        // of them give 0xFFFD. Unchanged rows at the bottom write nothing.
        if (skipped > 0)
            PutFlic16(out, uint32_t(-skipped) & 0xFFFF);
        skipped = 0;
        ++changedLines;
        const size_t countAt = out.size();
        PutFlic16(out, 0);
        int32_t packets = 0;
        int32_t cursor = 0;
        for (int32_t w = 0; w < words;) {
            // A skip byte reaches 255 at most, so a longer gap is bridged by packets with a count
            // of 0. Since w grows by one through a gap, this happens at 127 words, a skip of 254
            // pixels.
            if (w - cursor > 126) {
                out.push_back(uint8_t(2 * (w - cursor)));
                out.push_back(0);
                ++packets;
                cursor = w;
            }
            if (wordAt(row, w) == wordAt(before, w)) {
                ++w;
                continue;
            }
            out.push_back(uint8_t(2 * (w - cursor)));
            int32_t same = 1;
            // Runs and literals look only at the new row, so they may also rewrite words that did
            // not change, with the same values.
            while (same < 126 && w + same < words && wordAt(row, w + same) == wordAt(row, w))
                ++same;
            if (same >= 2) {
                out.push_back(uint8_t(-same));
                PutFlic16(out, wordAt(row, w));
                w += same;
            } else {
                int32_t n = 1;
                // The literal goes on while neighbouring words differ. For the words 5, 7, 9, 9 it
                // takes 5, 7 and the first 9; the second 9 is then examined as the start of a new
                // packet.
                while (n < 126 && w + n < words && wordAt(row, w + n) != wordAt(row, w + n - 1))
                    ++n;
                out.push_back(uint8_t(n));
                out.insert(out.end(), row + 2 * w, row + 2 * (w + n));
                w += n;
            }
            cursor = w;
            ++packets;
        }
        out[countAt] = uint8_t(packets);
        out[countAt + 1] = uint8_t(packets >> 8);
        if (int64_t(out.size()) > limit)
            return false;
    }
    // Counts only the rows with packets, as DecodeFlcDelta expects. If no row changed, out stays
    // at these two bytes, and EncodeFlicFrame leaves the sub-chunk out.
    out[0] = uint8_t(changedLines);
    out[1] = uint8_t(changedLines >> 8);
    return true;
}

void AppendFlicSubChunk(std::vector<uint8_t>& chunk, uint16_t type, const std::vector<uint8_t>& data) {
    // The stored size includes the 6-byte head and the byte that pads odd data: 15 bytes of data
    // give 22. The next sub-chunk thus starts at an even offset from this one.
    const size_t size = 6 + data.size() + (data.size() & 1);
    PutFlic32(chunk, uint32_t(size));
    PutFlic16(chunk, type);
    chunk.insert(chunk.end(), data.begin(), data.end());
    if ((data.size() & 1) != 0)
        chunk.push_back(0);
}

} // namespace

// The state of a file being written. previous and previousRgb are the base for the next delta,
// first and firstRgb are kept for the closing frame, and previousPalette is handed to the next
// colour mapping. samples holds one row of 256 colours per gathered frame. sound turns false at
// the first failed chunk write and stays so; frames does not count the closing frame.
struct FliWriter {
    std::FILE* file = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t speed = 0;
    int32_t frames = 0;
    bool sound = true;
    std::vector<uint8_t> previous;
    uint8_t previousRgb[768] = {};
    std::vector<uint8_t> first;
    uint8_t firstRgb[768] = {};
    cRGBAPixel previousPalette[256] = {};
    std::unique_ptr<cRGBABlock> work;
    std::unique_ptr<cRGBABlock> samples;
    std::vector<uint8_t> output;
};

namespace {

// One frame chunk from the index bytes and palette, as the first frame or as the delta from the previous frame
// (index bytes and palette).
void EncodeFlicFrame(const FliWriter& writer, const uint8_t* indices, const uint8_t* rgb, const uint8_t* previous,
                     const uint8_t* previousRgb, std::vector<uint8_t>& chunk) {
    chunk.clear();
    // Reserves the frame chunk's head; its size, type and sub-chunk count are stored at the end,
    // when they are known.
    chunk.resize(16, 0);
    int32_t subChunks = 0;
    const std::vector<uint8_t> colours = EncodeFlicColours(rgb, previous != nullptr ? previousRgb : nullptr);
    if (!colours.empty()) {
        AppendFlicSubChunk(chunk, kFlicColour256, colours);
        ++subChunks;
    }
    std::vector<uint8_t> data;
    data.reserve(size_t(writer.width) * size_t(writer.height + 10));
    // data is used only when packing succeeded; otherwise the whole index picture goes into a copy
    // sub-chunk.
    const bool packed = previous == nullptr ? EncodeFlicByteRun(indices, writer.width, writer.height, data)
                                            : EncodeFlcDelta(indices, previous, writer.width, writer.height, data);
    if (!packed) {
        AppendFlicSubChunk(chunk, kFlicCopy,
                           std::vector<uint8_t>(indices, indices + size_t(writer.width) * size_t(writer.height)));
        ++subChunks;
    } else if (previous == nullptr || data.size() > 2) {
        AppendFlicSubChunk(chunk, previous == nullptr ? kFlicByteRun : kFlicDeltaFlc, data);
        ++subChunks;
    }
    StoreFlic32(chunk.data(), uint32_t(chunk.size()));
    chunk[4] = uint8_t(kFlicFrameType);
    chunk[5] = uint8_t(kFlicFrameType >> 8);
    chunk[6] = uint8_t(subChunks);
}

bool WriteFlicChunk(FliWriter& writer) {
    const bool written =
        std::fwrite(writer.output.data(), 1, writer.output.size(), writer.file) == writer.output.size();
    writer.sound = writer.sound && written;
    return written;
}

// --- registration ---

const char16_t* const kFlicExtensions[] = {u".flc", u".fli", nullptr};

bool ProbeFlicForDetector(const cFilePath& path, cImageFileInfo& info) {
    int32_t extra = 0;
    return FliProbe(path.GetNarrowText(), &info.width, &info.height, &info.frameCount, &extra, &info.frameRate);
}

int32_t LoadFlicFirstFrame(const cFilePath& path, cRGBABlock* image) {
    FliReader* reader = FliOpenReader(path.GetNarrowText());
    const bool read = reader != nullptr && FliReadFrame(reader, 0, image);
    // Runs whether or not the opening or reading worked, since FliCloseReader accepts null.
    FliCloseReader(reader);
    return read ? 0 : -1;
}

// One picture as a one-frame FLC at 1 frame per second.
int32_t SaveFlicStill(const char* path, const cRGBABlock& image) {
    FliWriter* writer = OpenFLIWriter(path, &image, 1.0);
    if (writer == nullptr)
        return -1;
    // The result is not needed: without gathered samples, FLIWriteFrame simply passes no palette
    // of its own to the mapping.
    FLIGatherPalette(writer, &image, 0, 1);
    const bool written = FLIWriteFrame(writer, &image);
    // Closing comes first in the condition, so the writer is released and the header completed
    // even when the frame was not written.
    return CloseFLIWriter(writer) && written ? 0 : -1;
}

} // namespace

// Each output pointer may be null, and none is written on failure. A file with a good header but
// no whole frame chunk still succeeds, with a frame count of 0.
bool FliProbe(const char* path, int32_t* width, int32_t* height, int32_t* frameCount, int32_t* extra,
              double* frameRate) {
    std::FILE* file = path != nullptr ? std::fopen(path, "rb") : nullptr;
    if (file == nullptr)
        return false;
    uint8_t bytes[kFlicHeaderSize];
    cFlicHeader header;
    const int64_t size = FlicFileSize(file);
    const bool read = std::fread(bytes, 1, sizeof(bytes), file) == sizeof(bytes) && ParseFlicHeader(bytes, size, header);
    if (read)
        header.frames = CountHeldFlicFrames(file, size, header.frames);
    std::fclose(file);
    if (!read)
        return false;
    if (width != nullptr)
        *width = header.width;
    if (height != nullptr)
        *height = header.height;
    if (frameCount != nullptr)
        *frameCount = header.frames;
    if (extra != nullptr)
        *extra = 0;
    // An FLI speed of 5 gives 70 / 5 = 14 frames per second, and an FLC speed of 40 gives 1000 /
    // 40 = 25. A speed of 0 gets a fixed rate instead of a division by zero.
    if (frameRate != nullptr) {
        if (header.type == kFliType)
            *frameRate = header.speed == 0 ? 70.0 : 70.0 / double(header.speed);
        else
            *frameRate = (header.speed & 0xFFFF) == 0 ? 20.0 : 1000.0 / double(header.speed & 0xFFFF);
    }
    return true;
}

// The caller owns the result and releases it with FliCloseReader. Null is returned for a file that
// cannot be opened, a refused header or a lack of memory, with the file closed again.
FliReader* FliOpenReader(const char* path) {
    std::FILE* file = path != nullptr ? std::fopen(path, "rb") : nullptr;
    if (file == nullptr)
        return nullptr;
    uint8_t bytes[kFlicHeaderSize];
    cFlicHeader header;
    const int64_t size = FlicFileSize(file);
    if (std::fread(bytes, 1, sizeof(bytes), file) != sizeof(bytes) || !ParseFlicHeader(bytes, size, header)) {
        std::fclose(file);
        return nullptr;
    }
    std::unique_ptr<FliReader> reader(new (std::nothrow) FliReader);
    if (reader)
        reader->frame.reset(new (std::nothrow) uint8_t[size_t(header.width) * size_t(header.height + 1)]());
    if (!reader || !reader->frame) {
        std::fclose(file);
        return nullptr;
    }
    reader->file = file;
    reader->fileSize = size;
    reader->frameCount = CountHeldFlicFrames(file, size, header.frames);
    // Counting the frames left the position anywhere, and decoding must begin at the first chunk.
    // From here on the reader owns the file, so FliCloseReader does the cleaning up.
    if (fseeko(file, kFlicHeaderSize, SEEK_SET) != 0) {
        FliCloseReader(reader.release());
        return nullptr;
    }
    reader->width = header.width;
    reader->height = header.height;
    return reader.release();
}

// With lastFrame at 5, asking for 8 decodes three more frames, asking for 5 again only converts
// the pixels, and asking for 3 restarts and decodes four. Reading in ascending order is therefore
// by far the cheapest.
bool FliReadFrame(FliReader* reader, int32_t index, cRGBABlock* image) {
    if (reader == nullptr || image == nullptr || index < 0 || index >= reader->frameCount)
        return false;
    if (index < reader->lastFrame)
        RestartFlic(*reader);
    while (reader->lastFrame < index) {
        if (!DecodeNextFlicFrame(*reader)) {
            // The reader stands at the end: the next read starts again from the first frame.
            RestartFlic(*reader);
            // This value is above any index accepted here, so the next call takes the restart
            // branch instead of continuing from the cleared frame.
            reader->lastFrame = reader->frameCount;
            return false;
        }
        ++reader->lastFrame;
    }
    // Only the common top-left area is written; pixels of a larger image outside it keep their
    // values.
    const int32_t rows = std::min(reader->height, image->Height());
    const int32_t columns = std::min(reader->width, image->Width());
    for (int32_t y = 0; y < rows; ++y) {
        const uint8_t* source = reader->frame.get() + int64_t(y) * reader->width;
        cRGBAPixel* row = image->Row(y);
        for (int32_t x = 0; x < columns; ++x) {
            const uint8_t* entry = reader->palette + 3 * source[x];
            // The palette is stored as red, green, blue, while the pixel's members start with
            // blue. Each pixel comes out opaque.
            row[x] = {entry[2], entry[1], entry[0], 255};
        }
    }
    return true;
}

void FliCloseReader(FliReader* reader) {
    if (reader == nullptr)
        return;
    if (reader->file != nullptr)
        std::fclose(reader->file);
    delete reader;
}

// Decodes frames until one sets colours and returns 256, or returns 0 with the caller's palette
// untouched when no frame does.
int32_t FliReadPaletteFile(const char* path, cRGBAPixel* palette) {
    FliReader* reader = FliOpenReader(path);
    if (reader == nullptr || palette == nullptr) {
        FliCloseReader(reader);
        return 0;
    }
    bool found = false;
    while (!found && DecodeNextFlicFrame(*reader))
        found = reader->paletteChanged;
    if (found)
        for (int32_t i = 0; i < 256; ++i)
            palette[i] = {reader->palette[3 * i + 2], reader->palette[3 * i + 1], reader->palette[3 * i], 255};
    FliCloseReader(reader);
    return found ? 256 : 0;
}

FliWriter* OpenFLIWriter(const char* path, const cRGBABlock* firstImage, double framesPerSecond) {
    // Sides must fit the header's 16-bit fields, and a width of 1 would become 0 when rounded down
    // to even below.
    if (path == nullptr || firstImage == nullptr || firstImage->Width() < 2 || firstImage->Height() < 1 ||
        firstImage->Width() > 65535 || firstImage->Height() > 65535)
        return nullptr;
    std::unique_ptr<FliWriter> writer(new (std::nothrow) FliWriter);
    if (!writer)
        return nullptr;
    // The delta encoder works in pairs of pixels, so an odd last column is dropped: 5 becomes 4.
    writer->width = firstImage->Width() & ~1;
    writer->height = firstImage->Height();
    const size_t pixels = size_t(writer->width) * size_t(writer->height);
    // Whole milliseconds per frame, with the fraction cut off: 25 frames per second give 40, and
    // 30 give 33. A rate that is not positive gives 1.
    writer->speed = framesPerSecond > 0.0 ? uint32_t(std::min(1000.0 / framesPerSecond, 4294967295.0)) : 1;
    writer->previous.assign(pixels + size_t(writer->width), 0);
    writer->output.reserve(pixels + 860);
    writer->file = std::fopen(path, "wb");
    if (writer->file == nullptr)
        return nullptr;
    // The file size at offset 0 and the frame count at offset 6 stay 0 until CloseFLIWriter fills
    // them in.
    uint8_t header[kFlicHeaderSize] = {};
    header[4] = uint8_t(kFlcType);
    header[5] = uint8_t(kFlcType >> 8);
    header[8] = uint8_t(writer->width);
    header[9] = uint8_t(writer->width >> 8);
    header[10] = uint8_t(writer->height);
    header[11] = uint8_t(writer->height >> 8);
    header[12] = 8;
    header[14] = 3;
    StoreFlic32(header + 16, writer->speed);
    header[38] = 72;
    header[40] = 72;
    if (std::fwrite(header, 1, sizeof(header), writer->file) != sizeof(header)) {
        std::fclose(writer->file);
        std::remove(path);
        return nullptr;
    }
    return writer.release();
}

// Reduces one frame to 256 colours and keeps them as one row of samples, from which the first
// FLIWriteFrame can build a palette for the whole animation. Calls after that frame have no effect
// on the palette. The first call's frameCount fixes the number of rows, and a later index beyond
// it is refused.
bool FLIGatherPalette(FliWriter* writer, const cRGBABlock* image, int32_t frameIndex, int32_t frameCount) {
    if (writer == nullptr || image == nullptr || frameIndex < 0 || frameIndex >= frameCount)
        return false;
    if (!writer->samples) {
        writer->samples.reset(new (std::nothrow) cRGBABlock(256, frameCount));
        if (!writer->samples || !writer->samples->HasPixels()) {
            writer->samples.reset();
            return false;
        }
        writer->samples->Clear();
    }
    if (frameIndex >= writer->samples->Height())
        return false;
    std::unique_ptr<cRGBAPixel[]> palette(BuildOptimalPalette(*image, 256));
    if (!palette)
        return false;
    std::copy_n(palette.get(), 256, writer->samples->Row(frameIndex));
    return true;
}

bool FLIWriteFrame(FliWriter* writer, const cRGBABlock* image) {
    if (writer == nullptr || image == nullptr || !image->HasPixels())
        return false;
    const cRGBABlock* frame = image;
    // An image of another size is copied to the top left of a canvas of the file's size, cropped
    // or with a cleared margin. A first image of odd width takes this path too.
    if (image->Width() != writer->width || image->Height() != writer->height) {
        if (!writer->work) {
            writer->work.reset(new (std::nothrow) cRGBABlock(writer->width, writer->height));
            if (!writer->work || !writer->work->HasPixels()) {
                writer->work.reset();
                nBase::nUserInteraction::WarningDefault();
                return false;
            }
        }
        writer->work->Clear();
        const int32_t rows = std::min(writer->height, image->Height());
        const int32_t columns = std::min(writer->width, image->Width());
        for (int32_t y = 0; y < rows; ++y)
            std::copy_n(image->Row(y), columns, writer->work->Row(y));
        frame = writer->work.get();
    }
    const cPaletteSetting& setting = GetSaveSettings().fli;
    const int32_t colours = std::clamp(setting.count, 2, 256);
    std::unique_ptr<cRGBAPixel[]> given;
    const cRGBAPixel* chosen = nullptr;
    // The gathered samples count only for the first frame and only with the given palette kind;
    // each later frame offers the palette of the one before it to the mapping.
    if (writer->frames == 0) {
        if (setting.kind == kPaletteKindGiven && writer->samples) {
            given.reset(BuildOptimalPalette(*writer->samples, colours - 1));
            chosen = given.get();
        }
    } else {
        chosen = writer->previousPalette;
    }
    // The 24- and 32-bit words of the other formats mean a palette computed from the picture here.
    const int32_t kind = setting.kind >= 0 && setting.kind <= kPaletteKindOptimal ? setting.kind : kPaletteKindOptimal;
    cRGBAPixel* mapped = nullptr;
    tIndexImage indices =
        MapImageToPalette(*frame, &mapped, uint8_t(colours - 1), chosen, colours, kind, setting.dither);
    // Takes ownership before the check below, so the palette is freed also when the mapping gave
    // no indices.
    std::unique_ptr<cRGBAPixel[]> palette(mapped);
    if (!indices || !palette)
        return false;
    std::copy_n(palette.get(), 256, writer->previousPalette);
    uint8_t rgb[768];
    for (int32_t i = 0; i < 256; ++i) {
        rgb[3 * i] = palette[i].r;
        rgb[3 * i + 1] = palette[i].g;
        rgb[3 * i + 2] = palette[i].b;
    }
    const size_t pixels = size_t(writer->width) * size_t(writer->height);
    if (writer->frames == 0) {
        writer->first.assign(indices.get(), indices.get() + pixels);
        std::memcpy(writer->firstRgb, rgb, sizeof(rgb));
        EncodeFlicFrame(*writer, indices.get(), rgb, nullptr, nullptr, writer->output);
    } else {
        EncodeFlicFrame(*writer, indices.get(), rgb, writer->previous.data(), writer->previousRgb, writer->output);
    }
    // Must follow the encoding, which still compares against the old contents.
    std::copy_n(indices.get(), pixels, writer->previous.begin());
    std::memcpy(writer->previousRgb, rgb, sizeof(rgb));
    if (!WriteFlicChunk(*writer))
        return false;
    ++writer->frames;
    return true;
}

// Releases the writer in every case and returns true only if all writes succeeded; null counts as
// success.
bool CloseFLIWriter(FliWriter* writer) {
    if (writer == nullptr)
        return true;
    std::unique_ptr<FliWriter> owned(writer);
    // The closing frame leads from the last picture back to the first, so that a player can loop
    // without starting over. It is not added to frames, so the header's count leaves it out and
    // FliReadFrame does not reach it.
    if (writer->frames > 0) {
        EncodeFlicFrame(*writer, writer->first.data(), writer->firstRgb, writer->previous.data(), writer->previousRgb,
                        writer->output);
        WriteFlicChunk(*writer);
    }
    uint8_t field[4];
    // Taken while the position is still at the end of the data, before the seeks back into the
    // header.
    const off_t size = ftello(writer->file);
    StoreFlic32(field, uint32_t(size));
    bool sound = writer->sound && size > 0 && fseeko(writer->file, 0, SEEK_SET) == 0 &&
                 std::fwrite(field, 1, 4, writer->file) == 4;
    const uint8_t count[2] = {uint8_t(writer->frames), uint8_t(writer->frames >> 8)};
    sound = sound && fseeko(writer->file, 6, SEEK_SET) == 0 && std::fwrite(count, 1, 2, writer->file) == 2;
    // fclose stands first so that it runs even after an earlier failure; it also reports buffered
    // data that could not be written.
    sound = std::fclose(writer->file) == 0 && sound;
    return sound;
}

void RegisterFlicFormat() {
    RegisterImageFormatReader({kImageFormatFlic, kFlicExtensions, true, &ProbeFlicForDetector, &LoadFlicFirstFrame});
    // The movie registry handles the reader as an untyped pointer: what the opening function
    // returns comes back to the reading and closing functions, which cast it to FliReader.
    RegisterMovieFileReader({kMovieFormatFlic, nullptr, &ProbeFlicForDetector,
                             [](const cFilePath& path, double) -> void* { return FliOpenReader(path.GetNarrowText()); },
                             [](void* reader, int32_t index, cRGBABlock* image) {
                                 return FliReadFrame(static_cast<FliReader*>(reader), index, image) ? 1 : 0;
                             },
                             [](void* reader) { FliCloseReader(static_cast<FliReader*>(reader)); }});
    RegisterImageFormatWriter({kSaverIdFLI, "flc", u".flc", u".fli", &SaveFlicStill, nullptr, nullptr});
}
