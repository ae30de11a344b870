/*
 * Packs and unpacks PackBits rows, converts between bit planes, palette indices and pixels, reads
 * ILBM and PBM files held in memory, and parses option words and file names. ParseIlbmInMemory is
 * the one larger flow: it walks the chunks of a FORM, gathers header, palette and display mode as
 * they pass, and hands everything to DecodeIlbmBody at the first BODY chunk, reporting some kinds
 * of damage through ReportDamagedFile. The other functions are mostly independent helpers that
 * work on the caller's buffers and keep nothing between calls, so sizes and termination are the
 * caller's part of the contract.
 */
#include "image/codec_helpers.h"

#include <cerrno>
#include <cstring>

#include "foundation/byte_helpers.h"
#include "foundation/file.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "image/ilbm_body.h"
#include "image/rgba_block.h"

// --- PackBits rows ---

namespace {

// Writes one literal run of 1..128 bytes.
uint8_t* PutLiteral(uint8_t* out, const uint8_t* bytes, int32_t count) {
    *out++ = uint8_t(count - 1);
    CopyBytes(out, bytes, count);
    return out + count;
}

// Writes one replicate run of 2..128 copies.
uint8_t* PutReplicate(uint8_t* out, uint8_t value, int32_t count) {
    *out++ = uint8_t(1 - count);
    *out++ = value;
    // The decoders undo the count byte with 1 - n: 3 copies are stored as 1 - 3 = -2, the byte
    // 0xFE.
    return out;
}

} // namespace

// Returns the number of bytes written, 0 for an empty row. There is no destination size, so the
// caller provides room for the worst case, length + length / 126 + 1 bytes: a literal costs one
// extra byte, and one that is cut short by a run is paid for by that run. Example: A B B B becomes
// 00 A FE B.
int32_t PackBitsEncodeRow(const uint8_t* source, uint8_t* destination, int32_t length) {
    if (length <= 0) {
        return 0;
    }
    // The pending bytes: a literal stretch whose tail from runStart may become a replicate run.
    uint8_t pending[128];
    int32_t count = 0;
    // While replicate is set, runStart is 0 and pending holds nothing but copies of one byte.
    int32_t runStart = 0;
    bool replicate = false;
    uint8_t* out = destination;
    pending[count++] = source[0];
    for (int32_t i = 1; i < length; ++i) {
        const uint8_t c = source[i];
        const uint8_t last = source[i - 1];
        pending[count++] = c;
        if (!replicate) {
            // count already includes c, so 126 bytes go out and c opens the next stretch. This
            // keeps count at 127 or less, within pending.
            if (count > 126) {
                out = PutLiteral(out, pending, count - 1);
                pending[0] = c;
                count = 1;
                runStart = 0;
            } else if (c == last) {
                // After a literal a run needs three equal bytes. A pair costs two bytes as a run
                // and two inside the literal, so breaking the literal for it gains nothing.
                if (count - runStart >= 3) {
                    if (runStart > 0) {
                        // The literal goes out; the run moves to the front so the buffer never grows past 127.
                        out = PutLiteral(out, pending, runStart);
                        CopyBytes(pending, pending + runStart, count - runStart);
                        count -= runStart;
                        runStart = 0;
                    }
                    // A pair at the very front has no literal to break, so the branch below
                    // accepts it as a run at once.
                    replicate = true;
                } else if (runStart == 0) {
                    replicate = true;
                }
            } else {
                runStart = count - 1;
            }
        } else if (c != last || count - runStart > 126) {
            // c is in pending but not in this run, hence count - 1. The length limit also ends a
            // run whose next byte is equal: 130 equal bytes go out as 126 copies and then 4.
            out = PutReplicate(out, last, count - 1 - runStart);
            pending[0] = c;
            count = 1;
            runStart = 0;
            replicate = false;
        }
    }
    // At least one byte is always pending here, because each flush in the loop leaves c behind.
    if (replicate) {
        out = PutReplicate(out, pending[runStart], count - runStart);
    } else {
        out = PutLiteral(out, pending, count);
    }
    return int32_t(out - destination);
}

// Strict decoder for exactly length bytes: 1 on success, -1 when the source runs out or a run
// would cross the end of the row. Runs decoded before a failure stay in the destination. A length
// of 0 or less succeeds without reading.
int32_t PackBitsDecode(const uint8_t* source, int32_t sourceLength, uint8_t* destination, int32_t length) {
    const uint8_t* end = source + (sourceLength > 0 ? sourceLength : 0);
    while (length > 0) {
        if (source >= end) {
            return -1;
        }
        const int32_t n = int8_t(*source++);
        // -128 is a filler that produces no output; without this test it would be taken as a run
        // of 129.
        if (n == -128) {
            continue;
        }
        if (n < 0) {
            const int32_t run = 1 - n;
            if (run > length || source >= end) {
                return -1;
            }
            FillBytes(destination, *source++, run);
            destination += run;
            length -= run;
        } else {
            const int32_t run = n + 1;
            if (run > length || end - source < run) {
                return -1;
            }
            CopyBytes(destination, source, run);
            source += run;
            destination += run;
            length -= run;
        }
    }
    return 1;
}

// Same rules as PackBitsDecode, but the file position moves along: after success it stands just
// behind the last run used, so consecutive rows can be read with consecutive calls. After a
// failure the bytes already read are not given back.
int32_t PackBitsDecodeStream(cFileInterface* file, uint8_t* destination, int32_t length) {
    if (file == nullptr) {
        return -1;
    }
    while (length > 0) {
        uint8_t countByte = 0;
        if (file->Read(&countByte, 1) != 1) {
            return -1;
        }
        const int32_t n = int8_t(countByte);
        if (n == -128) {
            continue;
        }
        if (n < 0) {
            const int32_t run = 1 - n;
            uint8_t value = 0;
            if (run > length || file->Read(&value, 1) != 1) {
                return -1;
            }
            FillBytes(destination, value, run);
            destination += run;
            length -= run;
        } else {
            const int32_t run = n + 1;
            if (run > length || file->Read(destination, run) != run) {
                return -1;
            }
            destination += run;
            length -= run;
        }
    }
    return 1;
}

// Lenient counterpart of PackBitsDecode: runs are cut to the space left and a source that ends
// early just stops the loop. Destination bytes that were not reached keep their old values, and
// the result is the source position after the last byte consumed.
const uint8_t* PackBitsDecodeClipped(const uint8_t* source, const uint8_t* sourceEnd, uint8_t* destination,
                                     int32_t length) {
    while (length > 0 && source < sourceEnd) {
        const int32_t n = int8_t(*source++);
        if (n == -128) {
            continue;
        }
        if (n < 0) {
            if (source >= sourceEnd) {
                break;
            }
            const int32_t run = 1 - n < length ? 1 - n : length;
            FillBytes(destination, *source++, run);
            destination += run;
            length -= run;
        } else {
            int32_t run = n + 1 < length ? n + 1 : length;
            if (sourceEnd - source < run) {
                run = int32_t(sourceEnd - source);
            }
            CopyBytes(destination, source, run);
            source += run;
            destination += run;
            length -= run;
        }
    }
    return source;
}

// --- bit planes and palettes ---

void OrBitPlane(const uint8_t* plane, uint32_t* pixels, int32_t width, uint32_t bitValue) {
    // Only whole groups of 8 pixels are handled: a width of 20 touches 16 pixels. Bits are only
    // ever added, so the pixels must be cleared before the first plane.
    const int32_t bytes = width / 8;
    for (int32_t i = 0; i < bytes; ++i) {
        const uint32_t bits = plane[i];
        if (bits == 0) {
            continue;
        }
        uint32_t* group = pixels + 8 * i;
        for (int32_t k = 0; k < 8; ++k) {
            // The highest bit of a plane byte belongs to the leftmost pixel of its group.
            if (bits & (0x80u >> k)) {
                group[k] |= bitValue;
            }
        }
    }
}

namespace {

// One byte of each of the four plane rows from 8 pixel bytes (4 bytes apart), taking bits shift + 3 .. shift.
void PlanesFromChunky(const uint8_t* pixels, uint8_t* const planes[4], int32_t groups, int32_t shift) {
    // A group is 16 pixels, which is 2 bytes in each plane row and 64 bytes of pixels.
    const int32_t bytes = 2 * groups;
    for (int32_t i = 0; i < bytes; ++i) {
        uint32_t rows[4] = {0, 0, 0, 0};
        for (int32_t k = 0; k < 8; ++k) {
            const uint32_t value = uint32_t(pixels[4 * (8 * i + k)]) >> shift;
            for (int32_t r = 0; r < 4; ++r) {
                // planes[0] receives the lowest of the four bits. Shifting left for each pixel
                // leaves the first of the 8 in bit 7, the order OrBitPlane expects.
                rows[r] = (rows[r] << 1) | ((value >> r) & 1u);
            }
        }
        for (int32_t r = 0; r < 4; ++r) {
            planes[r][i] = uint8_t(rows[r]);
        }
    }
}

} // namespace

void PlanesFromChunkyHigh(const uint8_t* pixels, uint8_t* const planes[4], int32_t groups) {
    PlanesFromChunky(pixels, planes, groups, 4);
}

void PlanesFromChunkyLow(const uint8_t* pixels, uint8_t* const planes[4], int32_t groups) {
    PlanesFromChunky(pixels, planes, groups, 0);
}

// Works in place, turning each index into an opaque colour. An entry of bytes 1, 2, 3 gives
// 0xFF010203; an index outside the palette, or a missing palette, gives opaque black.
// paletteEntries counts triples, not bytes.
void ExpandPaletteIndices(uint32_t* values, const uint8_t* palette, int32_t paletteEntries, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t index = values[i];
        if (palette == nullptr || index >= uint32_t(paletteEntries > 0 ? paletteEntries : 0)) {
            values[i] = 0xFF000000u;
            continue;
        }
        const uint8_t* entry = palette + 3 * index;
        values[i] = 0xFF000000u | uint32_t(entry[0]) << 16 | uint32_t(entry[1]) << 8 | entry[2];
    }
}

// Returns 1 when b is the heavier colour, so a sort using this as its comparison puts heavy
// colours first. Alpha is ignored. Full green weighs 16 * 255 * 255 = 1040400 against 260100 for
// full red; the largest sum, 21 * 255 * 255, fits 32 bits easily.
int32_t CompareColoursByWeight(uint32_t a, uint32_t b) {
    const auto weight = [](uint32_t c) {
        const uint32_t blue = c & 0xFF;
        const uint32_t green = (c >> 8) & 0xFF;
        const uint32_t red = (c >> 16) & 0xFF;
        return blue * blue + 4 * red * red + 16 * green * green;
    };
    const uint32_t wa = weight(a);
    const uint32_t wb = weight(b);
    return wb > wa ? 1 : (wb < wa ? -1 : 0);
}

// --- failure reports ---

void ReportRuntimeError(const cWString& message) {
    // errno is saved before anything else, since the calls below may change it. For the same
    // reason callers should report directly after the failing call.
    const int error = errno;
    char buffer[256];
    // The GNU form: the result may or may not point into the buffer.
    const char* text = strerror_r(error, buffer, sizeof buffer);
    cWString shown = message;
    shown += u"\n";
    shown += MultiByteToWString(text, 0);
    nBase::nUserInteraction::WarningDefaultButton(shown);
}

// place is shown in brackets after the text and tells the reporting spots apart, such as 501, 581
// and 601 in ParseIlbmInMemory.
void ReportDamagedFile(int32_t place) {
    cWString message = nBase::nUserInteraction::LocalizedText(2350);
    message += cWString::Format(u" (%d)", place);
    nBase::nUserInteraction::WarningDefaultButton(message);
}

// --- ILBM ---

namespace {

uint32_t ReadBig32(const uint8_t* p) {
    // The casts come before the shifts because a promoted byte of 128 or more shifted by 24 would
    // not fit a signed int.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

uint16_t ReadBig16(const uint8_t* p) {
    return uint16_t(p[0] << 8 | p[1]);
}

// The array type takes four-character literals with their closing zero, which is not compared. p
// must have 4 readable bytes.
bool IsId(const uint8_t* p, const char (&id)[5]) {
    return std::memcmp(p, id, 4) == 0;
}

// The header from the chunk's bytes; a short chunk reads as zeros after its end.
cIlbmBitmapHeader ReadBitmapHeader(const uint8_t* data, int64_t length) {
    uint8_t raw[20] = {};
    CopyBytes(raw, data, length < 20 ? length : 20);
    cIlbmBitmapHeader header;
    header.width = ReadBig16(raw);
    header.height = ReadBig16(raw + 2);
    header.x = int16_t(ReadBig16(raw + 4));
    header.y = int16_t(ReadBig16(raw + 6));
    header.planes = raw[8];
    header.masking = raw[9];
    header.compression = raw[10];
    header.pad = raw[11];
    header.transparentColour = ReadBig16(raw + 12);
    header.xAspect = raw[14];
    header.yAspect = raw[15];
    header.pageWidth = int16_t(ReadBig16(raw + 16));
    header.pageHeight = int16_t(ReadBig16(raw + 18));
    return header;
}

} // namespace

// Returns -1 on failure, otherwise whatever DecodeIlbmBody returns. A FORM that is too short or of
// another type fails without a message. The FORM's own length field is not consulted; size alone
// bounds the walk.
int32_t ParseIlbmInMemory(const uint8_t* data, int64_t size, cRGBABlock* image) {
    if (data == nullptr || size < 4 || !IsId(data, "FORM")) {
        ReportDamagedFile(501);
        return -1;
    }
    if (size < 12) {
        return -1;
    }
    const bool pbm = IsId(data + 8, "PBM ");
    if (!pbm && !IsId(data + 8, "ILBM")) {
        return -1;
    }
    cIlbmBitmapHeader header;
    bool haveHeader = false;
    // Indices reach 255 at most: a longer map is cut, a shorter one leaves its missing entries black.
    uint8_t palette[768];
    int32_t paletteBytes = 0;
    bool havePalette = false;
    uint32_t displayMode = 0;
    int64_t position = 12;
    while (size - position >= 8) {
        const uint8_t* chunk = data + position;
        // Held in 64 bits so that a declared length near 4 GB cannot overflow the position
        // arithmetic. present is the part of the chunk that really lies in the data, and reads of
        // chunk contents go by it.
        const int64_t length = ReadBig32(chunk + 4);
        const uint8_t* body = chunk + 8;
        const int64_t available = size - position - 8;
        const int64_t present = length < available ? length : available;
        if (IsId(chunk, "BMHD")) {
            header = ReadBitmapHeader(body, present);
            haveHeader = true;
        } else if (IsId(chunk, "CMAP")) {
            paletteBytes = int32_t(present < 768 ? present : 768);
            CopyBytes(palette, body, paletteBytes);
            havePalette = true;
            // The test uses the declared length rounded up to even, so maps of up to 96 bytes, or
            // 32 entries, are stretched. A byte of 0xA0 becomes 10 * 17 = 170 and 0xF0 becomes
            // 255.
            const int64_t padded = length + (length & 1);
            if (padded >= 1 && padded <= 97) {
                // Old 4-bit maps: the high nibble stretched over 0..255.
                for (int32_t i = 0; i < paletteBytes; ++i) {
                    palette[i] = uint8_t((palette[i] >> 4) * 17);
                }
            }
        } else if (IsId(chunk, "CAMG")) {
            if (present >= 4) {
                displayMode = ReadBig32(body);
            }
        } else if (IsId(chunk, "BODY")) {
            if (!haveHeader) {
                ReportDamagedFile(581);
                return -1;
            }
            // The first BODY ends the walk, so a CMAP or CAMG behind it has no effect. Without any
            // CMAP the decoder gets a null palette, while an empty CMAP gives a non-null one of 0
            // bytes.
            return DecodeIlbmBody(body, havePalette ? palette : nullptr, paletteBytes, header, image, displayMode,
                                  data + size, pbm);
        }
        // Chunks start at even offsets: a length of 5 advances by 8 + 5 + 1 = 14. A length past
        // the end makes size - position negative, which ends the loop.
        position += 8 + length + (length & 1);
    }
    ReportDamagedFile(601);
    return -1;
}

// --- option words ---

namespace {

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f';
}

char16_t FoldAscii(char16_t c) {
    return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
}

// True when the word (length characters) starts with the keyword, ignoring ASCII case.
bool StartsWithKeyword(const char16_t* word, int32_t length, const char* keyword) {
    // Only the word is folded, so keywords must be written in lower case. It is a prefix match:
    // "Dithering" matches "dither".
    int32_t i = 0;
    for (; keyword[i] != 0; ++i) {
        if (i >= length || FoldAscii(word[i]) != char16_t(keyword[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

// Writes only the outputs that the text mentions, so the caller sets defaults first; a later word
// overrides an earlier one. Unknown words are skipped, and the result is false if none was
// recognised.
bool ParsePaletteOptionWords(const cWString& text, int32_t& kind, int32_t& dither, int32_t& count) {
    struct cKeyword {
        const char* word;
        int32_t* target;
        int32_t value;
    };
    const cKeyword keywords[] = {
        {"b24", &kind, 4},        {"b32", &kind, 5},   {"quant", &kind, 2},  {"loca", &kind, 3},
        {"glob", &kind, 2},       {"fix", &kind, 0},   {"user", &kind, 1},   {"dither", &dither, 1},
        {"nodither", &dither, 0}, {"mat", &dither, 2}, {"tram", &dither, 2},
    };
    bool recognised = false;
    const char16_t* p = text.Text();
    const char16_t* end = p + text.Length();
    while (p < end) {
        while (p < end && IsBlank(*p)) {
            ++p;
        }
        const char16_t* word = p;
        while (p < end && !IsBlank(*p)) {
            ++p;
        }
        const int32_t length = int32_t(p - word);
        if (length == 0) {
            break;
        }
        if (word[0] >= u'0' && word[0] <= u'9') {
            int32_t value = 0;
            for (int32_t i = 0; i < length && word[i] >= u'0' && word[i] <= u'9'; ++i) {
                value = value * 10 + (word[i] - u'0');
                // Limiting inside the loop keeps value from overflowing however many digits
                // follow. With the lower limit below, "8" gives 16, "64x" gives 64 and "1000"
                // gives 256.
                if (value > 256) {
                    value = 256;
                }
            }
            count = value < 16 ? 16 : value;
            recognised = true;
            continue;
        }
        for (const cKeyword& keyword : keywords) {
            if (StartsWithKeyword(word, length, keyword.word)) {
                *keyword.target = keyword.value;
                recognised = true;
                break;
            }
        }
    }
    return recognised;
}

// --- names ---

cWString ConcatWStringNarrow(const cWString& wide, const char* narrow) {
    return wide + MultiByteToWString(narrow, 0);
}

// The extension brings its own dot: "pic.iff" with ".png" gives "pic.png", and null just removes
// the old one. The search stops at a separator, so in "a.b/pic" the dot of the directory is left
// alone.
cWString ReplaceExtension(const cWString& text, const char16_t* extension) {
    int32_t cut = text.Length();
    for (int32_t i = text.Length() - 1; i >= 0; --i) {
        const char16_t c = text[i];
        if (c == u'.') {
            cut = i;
            break;
        }
        if (c == u'/' || c == u'\\') {
            break;
        }
    }
    cWString result(text.Text(), cut);
    if (extension != nullptr) {
        result += extension;
    }
    return result;
}

namespace {

// The length of the path without the extension of its last component.
size_t StemLength(const char* path) {
    const size_t length = std::strlen(path);
    // i runs one ahead of the character looked at, so the unsigned counter can stop at 0 without
    // wrapping.
    for (size_t i = length; i > 0; --i) {
        const char c = path[i - 1];
        if (c == '.') {
            return i - 1;
        }
        if (c == '/' || c == '\\') {
            break;
        }
    }
    return length;
}

char FoldNarrow(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

} // namespace

// capacity is the whole buffer including the final zero: "abc.iff" with ".jpeg" needs 3 + 5 + 1 =
// 9. If the result does not fit, the buffer is left unchanged.
bool SetNarrowPathExtension(char* buffer, int32_t capacity, const char* extension) {
    if (buffer == nullptr || capacity <= 0) {
        return false;
    }
    const size_t stem = StemLength(buffer);
    const size_t added = extension != nullptr ? std::strlen(extension) : 0;
    if (stem + added + 1 > size_t(capacity)) {
        return false;
    }
    CopyBytes(buffer + stem, extension, int64_t(added));
    buffer[stem + added] = 0;
    return true;
}

void StripShortExtension(char* name) {
    if (name == nullptr) {
        return;
    }
    const size_t length = std::strlen(name);
    // Extensions of up to three characters are found, or four when the name has at least 6
    // characters: "a.jpeg" becomes "a", "a.backup" stays. Separators are not looked for, so this
    // takes a bare name, not a path.
    const size_t reach = length >= 6 ? 5 : 4;
    for (size_t back = 1; back <= reach && back <= length; ++back) {
        const size_t at = length - back;
        if (name[at] == '.') {
            // A dot in first place is kept, as cutting there would leave an empty name.
            if (at > 0) {
                name[at] = 0;
            }
            return;
        }
    }
}

// Returns a pointer into path, valid as long as path is; a path ending in a separator gives an
// empty string.
const char* FileNamePart(const char* path) {
    const char* name = path;
    for (const char* p = path; *p != 0; ++p) {
        if (*p == '/' || *p == ':' || *p == '\\') {
            name = p + 1;
        }
    }
    return name;
}

// Returns 0 on a match, like strcmp, so the result must not be used as a truth value. The
// extension includes its dot and ASCII case is ignored: "A.IFF" against ".iff" gives 0. Null or ""
// matches a path without an extension.
int32_t HasExtension(const char* path, const char* extension) {
    const char* own = path + StemLength(path);
    const char* other = extension != nullptr ? extension : "";
    for (;; ++own, ++other) {
        const char a = FoldNarrow(*own);
        const char b = FoldNarrow(*other);
        if (a != b) {
            return a < b ? -1 : 1;
        }
        if (a == 0) {
            return 0;
        }
    }
}
