/*
 * Reads colour palettes from several file formats, writes them as text and derives them from
 * pictures. Every reader returns the number of entries it stored, and 0 means "not mine", which is
 * what lets ReadPaletteFromFile try one after another on the same array. LoadPaletteFromImageFile
 * adds a last resort, quantising the picture itself, and copies the result into the pixels of an
 * image. Text entries may be incomplete, so what the array holds before reading matters.
 */
#include "formats/palette_files.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "document/multi_project.h"
#include "formats/codecs/flic_file.h"
#include "formats/codecs/gif_movie.h"
#include "formats/codecs/pcx_file.h"
#include "formats/codecs/safe_save_file.h"
#include "formats/colour_quantiser.h"
#include "formats/image_files.h"
#include "formats/internal/byte_order.h"
#include "formats/internal/file_reading.h"
#include "formats/internal/file_texts.h"
#include "foundation/file.h"
#include "foundation/file_path.h"
#include "foundation/file_system.h"
#include "foundation/user_interaction.h"
#include "image/codec_helpers.h"
#include "image/rgba_block.h"

namespace {

constexpr int32_t kLineCapacity = 1023;
// The header has to appear within this many lines, which keeps a large binary file from being
// searched to its end.
constexpr int32_t kHeaderLines = 49;
// Counted from the start of the file, header included; each piece of a split line counts as a
// line.
constexpr int32_t kLastLine = 2047;

// The lines of a palette text file as a line reader of 1023 characters gives them: a longer line is split into several.
class cLineReader {
public:
    explicit cLineReader(cFileInterface& file) : mFile(file) {}

    // The newline is kept and counts towards the capacity: 1500 characters and a newline come back
    // as pieces of 1023 and 478. A last line without a newline is still delivered; false means
    // that nothing was left.
    bool Next(std::string& line) {
        line.clear();
        while (int32_t(line.size()) < kLineCapacity) {
            if (mAt == mEnd && !Fill())
                return !line.empty();
            const char c = mBuffer[mAt++];
            line.push_back(c);
            if (c == '\n')
                return true;
        }
        return true;
    }

private:
    bool Fill() {
        const int32_t read = mFile.Read(mBuffer, int32_t(sizeof(mBuffer)));
        mAt = 0;
        // A failed read is treated as the end of the file.
        mEnd = read > 0 ? read : 0;
        return mEnd > 0;
    }

    cFileInterface& mFile;
    char mBuffer[4096];
    int32_t mAt = 0;
    int32_t mEnd = 0;
};

const char* SkipBlanks(const char* p) {
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == '\v' || *p == '\f')
        ++p;
    return p;
}

// A text shorter than the prefix fails at its terminating zero, so nothing behind it is read.
bool StartsWithNoCaseNarrow(const char* text, const char* prefix) {
    for (; *prefix != 0; ++text, ++prefix)
        if (std::tolower(static_cast<unsigned char>(*text)) != std::tolower(static_cast<unsigned char>(*prefix)))
            return false;
    return true;
}

// Up to three numbers after the "=", blank separated, in the C locale; parsing stops at the first that is not one.
template <typename T> int32_t ParseNumbers(const char* p, T (&values)[3]) {
    int32_t count = 0;
    while (count < 3) {
        p = SkipBlanks(p);
        // std::from_chars accepts a minus sign but no plus sign.
        if (*p == '+')
            ++p;
        const char* end = p + std::strlen(p);
        const auto [next, error] = std::from_chars(p, end, values[count]);
        // A number too large for the type also ends the parsing, and its value is not counted.
        if (error != std::errc() || next == p)
            break;
        p = next;
        ++count;
    }
    return count;
}

// Converting a double outside the integer's range is undefined, hence the limits first. The
// negated comparison also catches NaN, which gives 0.
int64_t ClampedInteger(double value) {
    if (!(value > -2147483648.0))
        return value != value ? 0 : INT32_MIN;
    return value >= 2147483647.0 ? INT32_MAX : int64_t(value);
}

// One entry line: true when it counts as an entry (a known keyword and an "="), with the components given stored.
bool ParseEntryLine(const char* line, cRGBAPixel& entry) {
    const char* p = SkipBlanks(line);
    enum { kNone, kRgb8, kRgb16, kRgb } kind = kNone;
    // The longer keywords are tested first, since "RGB" is a prefix of both and would match their
    // lines too.
    if (StartsWithNoCaseNarrow(p, "RGB8"))
        kind = kRgb8;
    else if (StartsWithNoCaseNarrow(p, "RGB16"))
        kind = kRgb16;
    else if (StartsWithNoCaseNarrow(p, "RGB"))
        kind = kRgb;
    const char* equals = std::strchr(p, '=');
    if (kind == kNone || equals == nullptr)
        return false;
    uint8_t* channels[3] = {&entry.r, &entry.g, &entry.b};
    if (kind == kRgb) {
        double values[3] = {0, 0, 0};
        const int32_t count = ParseNumbers(equals + 1, values);
        // Rounded to the nearest step: the six decimals a file is written with then give back every 8-bit value.
        for (int32_t i = 0; i < count; ++i)
            *channels[i] = uint8_t(ClampedInteger(std::round(values[i] * 255.0)));
    } else {
        // Values of the 16-bit form are reduced to their high byte: 65535 gives 255 and 32768
        // gives 128.
        int64_t values[3] = {0, 0, 0};
        const int32_t count = ParseNumbers(equals + 1, values);
        for (int32_t i = 0; i < count; ++i)
            *channels[i] = uint8_t(kind == kRgb8 ? values[i] : values[i] >> 8);
    }
    // Entries are opaque whatever alpha the array held before, even if the line gave no numbers.
    entry.a = 255;
    return true;
}

uint32_t Argb(cRGBAPixel p) {
    return (uint32_t(p.a) << 24) | (uint32_t(p.r) << 16) | (uint32_t(p.g) << 8) | p.b;
}

// The sort is stable, so colours of equal weight keep their order and the result is repeatable.
void SortByWeight(cRGBAPixel* entries, int32_t count) {
    std::stable_sort(entries, entries + count,
                     [](cRGBAPixel a, cRGBAPixel b) { return CompareColoursByWeight(Argb(a), Argb(b)) < 0; });
}

void ReportCannotCreate() {
    ReportRuntimeError(nBase::nUserInteraction::LocalizedText(kTextCannotCreateFile));
}

} // namespace

int32_t ReadPaletteTextFile(const cFilePath& path, cRGBAPixel* entries) {
    if (entries == nullptr)
        return 0;
    std::unique_ptr<cFileInterface> file = OpenForReading(path);
    if (!file)
        return 0;
    cLineReader reader(*file);
    std::string line;
    int32_t lineNumber = 0;
    bool header = false;
    while (lineNumber < kHeaderLines && reader.Next(line)) {
        ++lineNumber;
        // The closing bracket is not compared, so "[Palette 2]" is accepted as well.
        if (StartsWithNoCaseNarrow(SkipBlanks(line.c_str()), "[Palette")) {
            header = true;
            break;
        }
    }
    if (!header)
        return 0;
    int32_t count = 0;
    while (count < kPaletteFileMaxEntries && lineNumber < kLastLine && reader.Next(line)) {
        ++lineNumber;
        const char* text = SkipBlanks(line.c_str());
        // The next section ends the palette.
        if (*text == '[')
            break;
        // Work starts from the caller's entry, so components missing from the line keep their old
        // value: "RGB=0.5" sets red to 128 and leaves green and blue. A line that is no entry
        // changes nothing and uses up no place.
        cRGBAPixel entry = entries[count];
        if (ParseEntryLine(text, entry))
            entries[count++] = entry;
    }
    return count;
}

int32_t ReadIlbmColourMap(const char* path, cRGBAPixel* entries) {
    if (path == nullptr || entries == nullptr)
        return 0;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        ReportCannotCreate();
        return 0;
    }
    // Closes the file on each of the returns below.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(file, &std::fclose);
    uint8_t head[12];
    if (std::fread(head, 1, 12, file) != 12 || std::memcmp(head, "FORM", 4) != 0 ||
        std::memcmp(head + 8, "ILBM", 4) != 0)
        return 0;
    for (;;) {
        uint8_t chunk[8];
        if (std::fread(chunk, 1, 8, file) != 8)
            return 0;
        const uint32_t size = BigEndian32(chunk + 4);
        if (std::memcmp(chunk, "CMAP", 4) == 0) {
            // A map cut short by the end of the file gives the entries it holds.
            const int32_t n = int32_t(std::min<uint32_t>(size / 3, 256));
            int32_t read = 0;
            for (; read < n; ++read) {
                uint8_t rgb[3];
                if (std::fread(rgb, 1, 3, file) != 3)
                    break;
                // Small maps keep only the upper four bits of a component and repeat them in the
                // lower four, so 240 becomes 255 and 128 becomes 136.
                if (n <= 32)
                    for (uint8_t& c : rgb)
                        c = uint8_t(c / 16 * 17);
                // The file stores red, green, blue, while the pixel is initialised blue first.
                entries[read] = {rgb[2], rgb[1], rgb[0], 255};
            }
            return read;
        }
        // A colour map is looked for only ahead of the picture data.
        if (std::memcmp(chunk, "BODY", 4) == 0)
            return 0;
        // Chunks are padded to an even length: a size of 5 skips 6 bytes. The sum is made in 64
        // bits because the largest 32-bit size would wrap to 0.
        const int64_t skip = (int64_t(size) + 1) & ~int64_t(1);
        if (fseeko(file, off_t(skip), SEEK_CUR) != 0)
            return 0;
    }
}

int32_t WritePaletteTextFile(const char* path, const cRGBAPixel* entries, int32_t count) {
    if (path == nullptr)
        return 0;
    std::string text = "[Palette]\n";
    // Without entries just the header is written, and that still counts as success.
    for (int32_t i = 0; i < count && entries != nullptr; ++i) {
        const uint8_t channels[3] = {entries[i].r, entries[i].g, entries[i].b};
        text += "RGB=";
        for (int32_t c = 0; c < 3; ++c) {
            char number[32];
            // std::to_chars ignores the locale, so the decimal separator is a point, as
            // ReadPaletteTextFile expects. 128 is written as 0.501961, which times 255 rounds back
            // to 128.
            const auto result = std::to_chars(number, number + sizeof(number), double(channels[c]) / 255.0,
                                              std::chars_format::fixed, 6);
            text.append(number, result.ptr);
            text += c < 2 ? ' ' : '\n';
        }
    }
    cSafeSaveFile file;
    if (!file.Open(cFilePath(MultiByteToWString(path, 1)))) {
        ReportCannotCreate();
        return 0;
    }
    // Success is reported only once every byte is written and the commit has gone through.
    if (std::fwrite(text.data(), 1, text.size(), file.Stream()) != text.size() || !file.Commit()) {
        ReportCannotCreate();
        return 0;
    }
    return 1;
}

int32_t ReadPaletteFromFile(const cFilePath& path, cRGBAPixel* entries) {
    if (entries == nullptr)
        return 0;
    // A text file with a header but no entries also yields 0 and is offered to the other readers.
    int32_t count = ReadPaletteTextFile(path, entries);
    if (count == 0)
        count = ReadIlbmColourMap(path.GetNarrowText(), entries);
    if (count == 0)
        count = ReadPCXPalette(path.GetNarrowText(), entries);
    if (count == 0)
        count = ReadGifPalette(path.GetNarrowText(), entries);
    if (count == 0)
        count = FliReadPaletteFile(path.GetNarrowText(), entries);
    return count;
}

int32_t LoadPaletteFromImageFile(const cFilePath& path, cRGBABlock* paletteImage) {
    if (paletteImage == nullptr || !paletteImage->HasPixels())
        return 0;
    const int64_t room = int64_t(paletteImage->Width()) * paletteImage->Height();
    // The readers fill this scratch array and not the image, which may have fewer pixels than a
    // file has entries. It starts with the image's own colours, so that incomplete text entries
    // fall back on them.
    std::vector<cRGBAPixel> entries(kPaletteFileMaxEntries, cRGBAPixel{});
    std::copy(paletteImage->Pixels(), paletteImage->Pixels() + std::min<int64_t>(room, kPaletteFileMaxEntries),
              entries.begin());
    int32_t count = ReadPaletteFromFile(path, entries.data());
    if (count == 0) {
        std::unique_ptr<cRGBABlock> image(LoadImageFile(path));
        if (!image)
            return 0;
        count = ExtractSortedPalette(*image, entries.data(), kPaletteImageMaxEntries);
    }
    // An image of 4 by 4 pixels takes the first 16 entries of a longer palette; pixels beyond the
    // count keep their colour.
    count = int32_t(std::min<int64_t>(count, room));
    std::copy(entries.begin(), entries.begin() + count, paletteImage->Pixels());
    return count;
}

int32_t ExtractSortedPalette(const cRGBABlock& image, cRGBAPixel* entries, int32_t count) {
    if (entries == nullptr || count <= 0)
        return 0;
    std::unique_ptr<cRGBAPixel[]> palette(BuildOptimalPalette(image, count));
    if (!palette)
        return 0;
    // The palette is taken to have between 2 and 256 colours, whatever was asked for. A count of 1
    // sorts two colours and copies the first, and a count of 300 returns 256.
    const int32_t built = std::clamp(count, 2, 256);
    SortByWeight(palette.get(), built);
    const int32_t copied = std::min(count, built);
    std::copy(palette.get(), palette.get() + copied, entries);
    return copied;
}

// Works on the current project's display buffer, which stays the project's; without a project or a
// buffer the answer is 0.
int32_t ExtractSortedPalette(cRGBAPixel* entries, int32_t count) {
    cMultiProject* project = GetCurrentProject();
    cRGBABlock* image = project != nullptr ? project->GetDisplayBuffer() : nullptr;
    if (image == nullptr)
        return 0;
    return ExtractSortedPalette(*image, entries, count);
}
