/*
 * Reads and writes Cineon pictures by translating between bytes and 10-bit logarithmic codes
 * through two lookup tables. The tables and settings form one program-wide state, built on first
 * use, so a change of settings affects all later reads. For the detector, Probe and Load first run
 * Refusal, which compares the declared size with the real file; Load then has ReadCineon open the
 * file again and convert the rows. ReadCineon called directly makes the header tests only, and so
 * accepts a file that ends early. Writing puts out a header, then the packed rows, then goes back
 * to fill in the file length.
 */
#include "formats/codecs/cineon_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "config/config_access.h"
#include "formats/codecs/refusal_warning.h"
#include "formats/image_files.h"
#include "formats/internal/file_reading.h"
#include "formats/probe/image_format_registry.h"
#include "foundation/file_path.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"

namespace {
namespace nCineon {

constexpr const char16_t* kSection = u"CINEON";
constexpr uint8_t kMagic[4] = {0x80, 0x2A, 0x5F, 0xD7};
// The bytes of an undefined float.
constexpr uint8_t kUndefinedFloat[4] = {0x7F, 0x80, 0x00, 0x00};
// The header fields a reader looks at lie in its first 688 bytes.
constexpr size_t kReadHeaderBytes = 688;

// readTable gives a byte value for each 10-bit code, writeTable a code for each byte. Whoever
// changes the settings must rebuild readTable, or reads go on using the old curve.
struct cState {
    cCineonSettings settings;
    uint16_t readTable[1024] = {};
    uint16_t writeTable[256] = {};
};

uint16_t ClampedValue(double value) {
    // Settings without a defined curve (a gamma of 0, black equal to white) give values that are not numbers.
    if (!(value > 0.0))
        return 0;
    // The upper bound is tested before the cast, because converting a double too large for int32_t
    // is undefined. Fractions are cut, not rounded: 56.6 gives 56.
    return value >= 255.0 ? 255 : uint16_t(int32_t(value));
}

// The curve is an exponential, scaled by gain and shifted by offset so that the black code gives 0
// and the white code gives range. With the defaults gain is about 274.1 and offset 19.1; code 400
// gives 0.276 * 274.1 - 19.1 = 56.6, stored as 56.
void BuildReadTable(cState& state) {
    const cCineonSettings& s = state.settings;
    const double white = s.referenceWhite;
    const double black = s.referenceBlack;
    const double soft = s.softClip;
    // The factor is 1 / 1.7, the inverse of the power in BuildWriteTable. With a gamma of 1 and
    // white at 685 reading therefore undoes writing up to a scale: byte 225 is written as 685 and
    // reads as 255 in mode 0.
    const double gamma = s.gamma * 0.5882352941176471;
    const double knee = white - soft;
    const double range = s.mode == 1 ? 225.0 : 255.0;
    const double f = (black - white) / 300.0;
    const double gain = range / (1.0 - std::pow(10.0, gamma * f));
    const double offset = gain - range;
    double r = 0.0;
    double o = 0.0;
    // r is the curve's value at the knee, where the soft part takes over without a jump. o scales
    // that part to reach 255 at 5 * soft codes past the knee: a soft clip of 20 puts the knee at
    // 665 with r about 231.3, and 255 is reached at code 765.
    if (s.softClip != 0) {
        r = std::pow(10.0, gamma * (-soft / 300.0)) * gain - offset;
        o = std::pow(5.0 * soft, -soft / 100.0) * (255.0 - r);
    }
    for (int32_t i = 0; i < 1024; ++i) {
        // Without a soft clip the knee is the white code itself, and the codes above it keep this
        // flat value.
        double value = range;
        if (i <= knee)
            value = std::pow(10.0, (i - white) / 300.0 * gamma) * gain - offset;
        else if (s.softClip != 0)
            value = std::pow(i - knee, soft / 100.0) * o + r;
        state.readTable[i] = ClampedValue(value);
    }
}

// Uses no setting, so the codes written stay the same whatever the reading curve is.
void BuildWriteTable(cState& state) {
    for (int32_t i = 0; i < 256; ++i) {
        // Byte 225 makes the ratio 1, so density is 0 and the code 685. Brighter bytes give a
        // negative density: 255 gives about -25.9, cut toward zero to -25, hence code 710.
        const double density = -300.0 * std::log10(std::pow((i + 16.853480236999673) / 241.85348023699967, 1.7));
        // The constants put byte 0 exactly on code 95 (density 590), which the rounding of the logarithm misses by
        // the last bit: a margin far below a code's step keeps such exact values whole.
        state.writeTable[i] = uint16_t(685 - int32_t(std::trunc(density + 1e-9)));
    }
}

cState& State() {
    // The static is initialised once, on the first call, so both tables are ready for the default
    // settings even when LoadCineonSettings was never called.
    static cState state = [] {
        cState made;
        BuildReadTable(made);
        BuildWriteTable(made);
        return made;
    }();
    return state;
}

uint32_t Big32(const uint8_t* p) {
    // Each byte is widened before its shift; as a plain int, a first byte of 0x80 or more would be
    // shifted into the sign bit.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

void PutBig32(uint8_t* p, uint32_t value) {
    p[0] = uint8_t(value >> 24);
    p[1] = uint8_t(value >> 16);
    p[2] = uint8_t(value >> 8);
    p[3] = uint8_t(value);
}

void PutFloat(uint8_t* p, float value) {
    uint32_t bits = 0;
    // Copies the bit pattern rather than converting the number: 1023.0f is stored as 44 7F C0 00.
    std::memcpy(&bits, &value, 4);
    PutBig32(p, bits);
}

void PutText(uint8_t* p, size_t size, const std::string& text) {
    // Writes no terminator. Shorter text ends at the zeros already in the header, and text that
    // fills its field has no end mark.
    std::memcpy(p, text.data(), std::min(size, text.size()));
}

// The header fields a reader needs.
struct cHeader {
    uint32_t dataOffset = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t lineEndPadding = 0;
    uint8_t interleave = 0;
};

// The probe's tests on the header's first bytes: the magic, a data offset of at least 2048, orientation at most 7,
// at most 8 channels.
bool ParseHeader(const uint8_t* bytes, size_t length, cHeader& header) {
    // 208 bytes reach just past the height at offset 204, the last field that must be present.
    if (length < 208 || std::memcmp(bytes, kMagic, 4) != 0)
        return false;
    header.dataOffset = Big32(bytes + 4);
    if (header.dataOffset < uint32_t(kCineonHeaderBytes) || bytes[192] > 7 || bytes[193] > 8)
        return false;
    header.width = Big32(bytes + 200);
    header.height = Big32(bytes + 204);
    // With a shorter head the two fields keep their zeros. A probe accepts that; OpenWithHeader
    // refuses it when full is set.
    if (length >= kReadHeaderBytes) {
        header.interleave = bytes[680];
        header.lineEndPadding = Big32(bytes + 684);
    }
    return true;
}

using tFile = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// The file opened with its header read: the probe's tests, and for a reader (full) the whole header read and an
// interleave of at most 2. Null when the file cannot be opened or fails the tests.
tFile OpenWithHeader(const char* path, cHeader& header, bool full) {
    // A null path never reaches fopen, and the pointer does not call fclose when it holds null.
    tFile file(path != nullptr ? std::fopen(path, "rb") : nullptr, &std::fclose);
    if (!file)
        return file;
    uint8_t bytes[kReadHeaderBytes];
    const size_t got = std::fread(bytes, 1, sizeof(bytes), file.get());
    if (!ParseHeader(bytes, got, header) || (full && (got < kReadHeaderBytes || header.interleave > 2)))
        file.reset();
    return file;
}

// The picture's codes to the image: rows and columns up to the smaller sizes.
int32_t ReadPixels(std::FILE* file, const cHeader& header, cRGBABlock* image) {
    const uint16_t* table = State().readTable;
    // Compared in 64 bits, since a header value above the int32_t range would otherwise turn
    // negative. The result always fits, being no larger than the image's own side.
    const int32_t rows = int32_t(std::min<int64_t>(image->Height(), header.height));
    const int32_t columns = int32_t(std::min<int64_t>(image->Width(), header.width));
    if (rows <= 0 || columns <= 0)
        return 0;
    // After each row: the line padding and the words of the row that were not read.
    const int64_t skip = int64_t(header.lineEndPadding) + 4 * (int64_t(header.width) - columns);
    if (fseeko(file, off_t(header.dataOffset), SEEK_SET) != 0)
        return 0;
    std::vector<uint8_t> words(size_t(columns) * 4);
    // Declared outside the row loop so that the last word read carries over into later rows when
    // the file ends early. If no word could be read at all, the pixels get code 0.
    uint32_t last = 0;
    for (int32_t y = 0; y < rows; ++y) {
        const size_t got = std::fread(words.data(), 4, size_t(columns), file);
        cRGBAPixel* out = image->Row(y);
        for (int32_t x = 0; x < columns; ++x) {
            if (size_t(x) < got)
                last = Big32(&words[size_t(x) * 4]);
            // Red lies in bits 22 to 31, green in 12 to 21 and blue in 2 to 11; the lowest two
            // bits are ignored. The pixel is initialised blue first, and alpha is opaque because
            // the file stores none.
            out[x] = {uint8_t(table[(last >> 2) & 1023]), uint8_t(table[(last >> 12) & 1023]),
                      uint8_t(table[(last >> 22) & 1023]), 255};
        }
        if (skip > 0)
            fseeko(file, off_t(skip), SEEK_CUR);
    }
    return 0;
}

// Starts from zeros, so only fields with another value are set. The file length at offset 20 stays
// 0 until WriteCineonBody has written the rows.
std::vector<uint8_t> MakeHeader(const std::string& name, int32_t width, int32_t height) {
    std::vector<uint8_t> h(size_t(kCineonHeaderBytes), 0);
    uint8_t* p = h.data();
    std::memcpy(p, kMagic, 4);
    PutBig32(p + 4, uint32_t(kCineonHeaderBytes));
    PutBig32(p + 8, 1024);
    PutBig32(p + 12, 1024);
    PutText(p + 24, 8, "V4.5");
    PutText(p + 32, 100, name);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char date[64] = {};
    char time[64] = {};
    std::strftime(date, sizeof(date), "%Y:%m:%d", &local);
    // The zone name follows the time directly, and the 12-byte field cuts what does not fit:
    // "12:34:56CEST" fills it exactly.
    std::strftime(time, sizeof(time), "%H:%M:%S%Z", &local);
    PutText(p + 132, 12, date);
    PutText(p + 144, 12, time);
    p[193] = 3;
    for (int32_t c = 0; c < 3; ++c) {
        // Three records of 28 bytes, one per channel. The first one's size fields fall on offsets
        // 200 and 204, where ParseHeader looks for the picture's width and height.
        uint8_t* channel = p + 196 + 28 * c;
        channel[1] = uint8_t(c + 1);
        channel[2] = 10;
        PutBig32(channel + 4, uint32_t(width));
        PutBig32(channel + 8, uint32_t(height));
        PutFloat(channel + 12, 0.0f);
        PutFloat(channel + 16, 0.0f);
        PutFloat(channel + 20, 1023.0f);
        PutFloat(channel + 24, 1023.0f);
    }
    for (int32_t i = 0; i < 8; ++i)
        std::memcpy(p + 420 + 4 * i, kUndefinedFloat, 4);
    p[681] = 5;
    PutText(p + 720, 100, name);
    PutText(p + 820, 12, date);
    PutText(p + 832, 12, time);
    for (int32_t i = 0; i < 3; ++i)
        std::memcpy(p + 972 + 4 * i, kUndefinedFloat, 4);
    p[1024] = p[1025] = p[1026] = 255;
    std::memcpy(p + 1028, kUndefinedFloat, 4);
    std::memcpy(p + 1032, kUndefinedFloat, 4);
    std::memset(p + 1068, 0xFF, 4);
    std::memcpy(p + 1072, kUndefinedFloat, 4);
    return h;
}

const cCineonSettings& GetCineonSettingsBody() {
    // The reference is to the live state, so a caller holding it sees later changes.
    return State().settings;
}

void SetCineonSettingsBody(const cCineonSettings& settings) {
    State().settings = settings;
    // Must follow the assignment, as the table is computed from the stored settings. The writing
    // table depends on none of them and is left alone.
    BuildReadTable(State());
}

void LoadCineonSettingsBody() {
    // The buffer starts zeroed and one byte is held back from the limit, so the text stays
    // terminated. The fallback does not cover malformed values: for text that does not start with
    // a number atoi gives 0.
    const auto number = [](const char16_t* key, const char16_t* fallback) {
        char buffer[64] = {};
        GetConfigStringA(kSection, key, buffer, fallback, 63);
        return std::string(buffer);
    };
    cState& state = State();
    cCineonSettings& s = state.settings;
    s.mode = std::atoi(number(u"mode", u"0").c_str());
    s.referenceBlack = std::atoi(number(u"rblack", u"95").c_str());
    s.referenceWhite = std::atoi(number(u"rwhite", u"685").c_str());
    s.softClip = std::atoi(number(u"sclip", u"0").c_str());
    s.gamma = std::strtod(number(u"gamma", u"1.00").c_str(), nullptr);
    BuildReadTable(state);
    BuildWriteTable(state);
}

void SaveCineonSettingsBody() {
    const cCineonSettings& s = State().settings;
    SetConfigString(kSection, u"mode", cWString::Format(u"%d", s.mode));
    SetConfigString(kSection, u"rwhite", cWString::Format(u"%d", s.referenceWhite));
    SetConfigString(kSection, u"rblack", cWString::Format(u"%d", s.referenceBlack));
    SetConfigString(kSection, u"sclip", cWString::Format(u"%d", s.softClip));
    // Saving rounds the gamma: 0.456 is stored as 0.46, and that is what a later load brings back.
    SetConfigString(kSection, u"gamma", cWString::Format(u"%.2f", s.gamma));
}

uint8_t CineonCodeToByteBody(uint32_t code) {
    // Only the low ten bits count, so code 1024 reads like code 0. The cast loses nothing, since
    // ClampedValue stops at 255.
    return uint8_t(State().readTable[code & 1023]);
}

uint16_t CineonByteToCodeBody(uint8_t value) {
    return State().writeTable[value];
}

int32_t ProbeCineonBody(const char* path, int32_t* width, int32_t* height) {
    cHeader header;
    // Without the full check a probe can succeed on a file that ReadCineonBody refuses, for
    // example one with an interleave of 3.
    if (!OpenWithHeader(path, header, false))
        return -1;
    if (width != nullptr)
        *width = int32_t(header.width);
    if (height != nullptr)
        *height = int32_t(header.height);
    return 0;
}

int32_t ReadCineonBody(const char* path, cRGBABlock* image) {
    if (image == nullptr || !image->HasPixels())
        return -1;
    cHeader header;
    tFile file = OpenWithHeader(path, header, true);
    return file ? ReadPixels(file.get(), header, image) : -1;
}

int32_t WriteCineonBody(const char* path, const cRGBABlock* image, const cWString* recordedName) {
    if (path == nullptr || image == nullptr || !image->HasPixels())
        return -1;
    tFile file(std::fopen(path, "wb"), &std::fclose);
    if (!file)
        return -1;
    // The name is copied into a string at once, because the narrow text is a temporary that is
    // gone after this statement.
    const std::string name = recordedName != nullptr ? std::string(cNarrowText(*recordedName).Data()) : path;
    std::vector<uint8_t> header = MakeHeader(name, image->Width(), image->Height());
    bool written = std::fwrite(header.data(), 1, header.size(), file.get()) == header.size();
    const uint16_t* table = State().writeTable;
    std::vector<uint8_t> row(size_t(image->Width()) * 4);
    for (int32_t y = 0; written && y < image->Height(); ++y) {
        const cRGBAPixel* pixels = image->Row(y);
        // The codes in the table run from 95 to 710, below 1024, so the three shifted fields
        // cannot overlap.
        for (int32_t x = 0; x < image->Width(); ++x)
            PutBig32(&row[size_t(x) * 4], uint32_t(table[pixels[x].r]) << 22 | uint32_t(table[pixels[x].g]) << 12 |
                                              uint32_t(table[pixels[x].b]) << 2);
        written = std::fwrite(row.data(), 1, row.size(), file.get()) == row.size();
    }
    // The file's length at offset 20, now that it is known.
    const uint64_t length = uint64_t(kCineonHeaderBytes) + uint64_t(row.size()) * uint64_t(image->Height());
    uint8_t size[4];
    PutBig32(size, uint32_t(length));
    written = written && std::fseek(file.get(), 20, SEEK_SET) == 0 && std::fwrite(size, 1, 4, file.get()) == 4;
    // release gives up ownership so that the file is closed once only. The close comes first in
    // the expression and so happens after a failed write too; its result counts because buffered
    // data may fail to reach the disk only then.
    return std::fclose(file.release()) == 0 && written ? 0 : -1;
}

const char16_t* const kExtensions[] = {u".cin", nullptr};

// Why the file cannot be opened as a picture, or null: a readable header with a size within the limit whose rows
// the file holds whole.
const char* Refusal(const cFilePath& path, cHeader& header) {
    tFile file = OpenWithHeader(path.GetNarrowText(), header, true);
    if (!file)
        return "the file has no Cineon header";
    // The single sides are bounded before they are multiplied, which keeps the product within
    // int64_t.
    if (header.width == 0 || header.height == 0 || header.width > 0x7FFFFFFFu || header.height > 0x7FFFFFFFu ||
        int64_t(header.width) * header.height > kCineonMaxPixels)
        return "the declared size is empty or beyond the limit";
    const int64_t size = StreamSize(file.get());
    const int64_t rowBytes = 4 * int64_t(header.width) + int64_t(header.lineEndPadding);
    // The last row needs no padding after it, so one padding is taken off: 3 by 2 pixels with 8
    // bytes of padding need 2048 + 2 * 20 - 8 = 2080 bytes.
    if (int64_t(header.dataOffset) + rowBytes * header.height - int64_t(header.lineEndPadding) > size)
        return "the declared size is beyond what the file holds";
    return nullptr;
}

bool Probe(const cFilePath& path, cImageFileInfo& info) {
    cHeader header;
    // On a refusal info is left as the caller passed it.
    if (Refusal(path, header) != nullptr)
        return false;
    info.width = int32_t(header.width);
    info.height = int32_t(header.height);
    return true;
}

int32_t Load(const cFilePath& path, cRGBABlock* image) {
    cHeader header;
    const char* refusal = Refusal(path, header);
    // Refusal has closed the file again, so ReadCineon opens it anew and can still fail, which
    // gives the second warning text.
    if (refusal == nullptr && ReadCineon(path.GetNarrowText(), image) == 0)
        return 0;
    WarnRefusedImageFile(path, refusal != nullptr ? refusal : "the pixels cannot be read");
    return -1;
}

int32_t Save(const char* path, const cRGBABlock& image) {
    // No recorded name is given, so the header holds the path being written.
    return WriteCineon(path, &image);
}

} // namespace nCineon
} // namespace

const cCineonSettings& GetCineonSettings() {
    return nCineon::GetCineonSettingsBody();
}

void SetCineonSettings(const cCineonSettings& settings) {
    nCineon::SetCineonSettingsBody(settings);
}

void LoadCineonSettings() {
    nCineon::LoadCineonSettingsBody();
}

void SaveCineonSettings() {
    nCineon::SaveCineonSettingsBody();
}

uint8_t CineonCodeToByte(uint32_t code) {
    return nCineon::CineonCodeToByteBody(code);
}

uint16_t CineonByteToCode(uint8_t value) {
    return nCineon::CineonByteToCodeBody(value);
}

int32_t ProbeCineon(const char* path, int32_t* width, int32_t* height) {
    return nCineon::ProbeCineonBody(path, width, height);
}

int32_t ReadCineon(const char* path, cRGBABlock* image) {
    return nCineon::ReadCineonBody(path, image);
}

int32_t WriteCineon(const char* path, const cRGBABlock* image, const cWString* recordedName) {
    return nCineon::WriteCineonBody(path, image, recordedName);
}

void RegisterCineonFormat() {
    RegisterImageFormatReader({kImageFormatCineon, nCineon::kExtensions, false, &nCineon::Probe, &nCineon::Load});
    RegisterImageFormatWriter({kImageFormatCineon, "cin", u".cin", nullptr, &nCineon::Save, nullptr, nullptr});
}
