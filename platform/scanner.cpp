/*
 * Drives a SANE device and turns what it sends into 32-bit pictures. ScannerInit has to succeed
 * before devices are listed or opened, and Open before a source is set or a scan started. Scan
 * then runs up to three passes: each starts a frame, reads its parameters, collects its bytes with
 * ReadFrame and merges them through AddScanFrame into one picture. AddScanFrame touches no device,
 * so frames made in memory go through the same conversion. The open state of the library is one
 * flag for the whole process, while a handle belongs to one cScanner.
 */
#include "platform/scanner.h"

#include <sane/sane.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/ascii_text.h"

namespace nPlatform {

namespace {

bool gLibraryOpen = false;

SANE_Handle Handle(void* handle) {
    return static_cast<SANE_Handle>(handle);
}

// The number of the device's "source" option, or -1.
SANE_Int FindSourceOption(SANE_Handle handle, const SANE_Option_Descriptor** found) {
    // Option 0 holds the number of options and counts itself, so the search runs from 1 to count -
    // 1.
    const SANE_Option_Descriptor* first = sane_get_option_descriptor(handle, 0);
    SANE_Int count = 0;
    if (first == nullptr || first->type != SANE_TYPE_INT ||
        sane_control_option(handle, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
        return -1;
    for (SANE_Int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor* option = sane_get_option_descriptor(handle, i);
        // Inactive options are passed over because their value cannot be read or set. The size
        // check lets callers use option->size as a buffer length.
        if (option != nullptr && option->name != nullptr && std::strcmp(option->name, "source") == 0 &&
            option->type == SANE_TYPE_STRING && option->size > 0 && SANE_OPTION_IS_ACTIVE(option->cap)) {
            *found = option;
            return i;
        }
    }
    return -1;
}

// One frame's bytes, read to its end. False on a failure or a frame beyond the bound.
int32_t ReadFrame(SANE_Handle handle, const SANE_Parameters& parameters, int64_t maxBytes, std::vector<uint8_t>& data) {
    data.clear();
    // A device that does not know the height in advance reports -1 lines; the bound is then
    // enforced only while reading.
    if (parameters.lines > 0) {
        const int64_t expected = int64_t(parameters.bytes_per_line) * parameters.lines;
        if (expected > maxBytes)
            return kScanFailed;
        data.reserve(size_t(expected));
    }
    SANE_Byte buffer[32768];
    for (;;) {
        SANE_Int length = 0;
        const SANE_Status status = sane_read(handle, buffer, SANE_Int(sizeof buffer), &length);
        // End of frame is the normal way out; the bytes gathered so far are the whole frame.
        if (status == SANE_STATUS_EOF)
            return kScanDone;
        if (status == SANE_STATUS_CANCELLED)
            return kScanCancelled;
        if (status != SANE_STATUS_GOOD)
            return kScanFailed;
        if (length < 0 || length > SANE_Int(sizeof buffer) || int64_t(data.size()) + length > maxBytes)
            return kScanFailed;
        data.insert(data.end(), buffer, buffer + length);
    }
}

// The sample of channel `channel` of pixel x in a row, as 8 bits.
uint8_t Sample(const uint8_t* row, int32_t x, int32_t channels, int32_t channel, int32_t depth) {
    if (depth == 1) {
        // Samples are packed from the high bit down: pixel 9 of a grey row is bit 9, so byte 1
        // under mask 0x40.
        const int32_t bit = x * channels + channel;
        // Line art: a set bit is black.
        return (row[bit / 8] & (0x80 >> (bit % 8))) != 0 ? 0 : 255;
    }
    if (depth == 16) {
        uint16_t value = 0;
        // Copied rather than cast, because a row need not start on an even address. The sample is
        // in the machine's byte order, and its high byte is kept: 0x1234 gives 0x12.
        std::memcpy(&value, row + (size_t(x) * channels + channel) * 2, 2);
        return uint8_t(value >> 8);
    }
    return row[size_t(x) * channels + channel];
}

} // namespace

bool AddScanFrame(const cScanFrame& frame, const uint8_t* data, size_t size, int64_t maxPixels, cScannedImage& image) {
    const int32_t depth = frame.depth;
    const bool rgb = frame.format == kFrameRGB;
    const int32_t channels = rgb ? 3 : 1;
    // A line must have room for its pixels: 9 line-art pixels need 9 bits, so 1 byte per line is
    // refused and 2 are accepted. The products are 64-bit so that large descriptions do not
    // overflow.
    if ((depth != 1 && depth != 8 && depth != 16) || (rgb && depth == 1) || frame.format < kFrameGray ||
        frame.format > kFrameBlue || frame.pixelsPerLine <= 0 || frame.bytesPerLine <= 0 ||
        int64_t(frame.bytesPerLine) * 8 < int64_t(frame.pixelsPerLine) * channels * depth || data == nullptr)
        return false;
    const int32_t width = frame.pixelsPerLine;
    const int64_t rows = int64_t(size / size_t(frame.bytesPerLine));
    if (rows <= 0 || int64_t(width) * rows > maxPixels || rows > INT32_MAX)
        return false;
    // Which of blue, green and red (bytes 0, 1, 2) a colour frame fills.
    const int32_t target = frame.format == kFrameRed     ? 2
                           : frame.format == kFrameGreen ? 1
                           : frame.format == kFrameBlue  ? 0
                                                         : -1;
    // An empty picture marks the first frame. Its pixels start black and opaque, so a colour not
    // yet delivered reads as 0.
    if (image.pixels.empty()) {
        image.width = width;
        image.height = int32_t(rows);
        image.pixels.assign(size_t(width) * size_t(rows) * 4, 0);
        for (size_t i = 3; i < image.pixels.size(); i += 4)
            image.pixels[i] = 255;
    } else if (image.width != width || target < 0) {
        return false;
    }
    // A later pass may have a different number of lines. Extra lines are dropped, and missing ones
    // leave that channel at 0.
    const int64_t height = std::min<int64_t>(rows, image.height);
    for (int64_t y = 0; y < height; ++y) {
        const uint8_t* row = data + y * frame.bytesPerLine;
        uint8_t* out = image.pixels.data() + size_t(y) * size_t(width) * 4;
        for (int32_t x = 0; x < width; ++x, out += 4) {
            if (rgb) {
                out[2] = Sample(row, x, 3, 0, depth);
                out[1] = Sample(row, x, 3, 1, depth);
                out[0] = Sample(row, x, 3, 2, depth);
            } else if (target >= 0) {
                out[target] = Sample(row, x, 1, 0, depth);
            } else {
                out[0] = out[1] = out[2] = Sample(row, x, 1, 0, depth);
            }
        }
    }
    return true;
}

// Calls are not counted: a repeated one changes nothing, and a single ScannerExit ends the library
// for all users.
bool ScannerInit() {
    if (gLibraryOpen)
        return true;
    SANE_Int version = 0;
    gLibraryOpen = sane_init(&version, nullptr) == SANE_STATUS_GOOD;
    return gLibraryOpen;
}

void ScannerExit() {
    if (!gLibraryOpen)
        return;
    sane_exit();
    gLibraryOpen = false;
}

bool IsScannerLibraryOpen() {
    return gLibraryOpen;
}

std::vector<std::string> ListScanners() {
    std::vector<std::string> names;
    if (!gLibraryOpen)
        return names;
    // The list ends with a null entry and belongs to SANE, which may replace it at the next query,
    // so the names are copied out.
    const SANE_Device** devices = nullptr;
    if (sane_get_devices(&devices, SANE_FALSE) != SANE_STATUS_GOOD || devices == nullptr)
        return names;
    for (size_t i = 0; devices[i] != nullptr; ++i)
        if (devices[i]->name != nullptr)
            names.emplace_back(devices[i]->name);
    return names;
}

bool cScanner::Open(const std::string& name) {
    // The previous device is given up first, so a failed Open leaves the object closed rather than
    // on the old device.
    Close();
    if (!gLibraryOpen)
        return false;
    std::string chosen = name;
    if (chosen.empty()) {
        const std::vector<std::string> names = ListScanners();
        if (names.empty())
            return false;
        chosen = names.front();
    }
    SANE_Handle handle = nullptr;
    if (sane_open(chosen.c_str(), &handle) != SANE_STATUS_GOOD || handle == nullptr)
        return false;
    mHandle = handle;
    mName = chosen;
    return true;
}

void cScanner::Close() {
    if (mHandle == nullptr)
        return;
    // Cancelling ends a scan that may still be under way before the handle is closed.
    sane_cancel(Handle(mHandle));
    sane_close(Handle(mHandle));
    mHandle = nullptr;
    mName.clear();
}

bool cScanner::SetSource(const std::string& source) {
    if (mHandle == nullptr)
        return false;
    const SANE_Option_Descriptor* option = nullptr;
    const SANE_Int number = FindSourceOption(Handle(mHandle), &option);
    // The option's size includes the terminating zero: "ADF" needs a size of at least 4.
    if (number < 0 || !SANE_OPTION_IS_SETTABLE(option->cap) || source.size() + 1 > size_t(option->size))
        return false;
    // The buffer has the option's full size, not the text's, because SANE may write back the value
    // it actually chose.
    std::vector<char> value(size_t(option->size), 0);
    std::memcpy(value.data(), source.c_str(), source.size());
    SANE_Int info = 0;
    return sane_control_option(Handle(mHandle), number, SANE_ACTION_SET_VALUE, value.data(), &info) == SANE_STATUS_GOOD;
}

bool cScanner::IsFeeder() {
    if (mHandle == nullptr)
        return false;
    const SANE_Option_Descriptor* option = nullptr;
    const SANE_Int number = FindSourceOption(Handle(mHandle), &option);
    if (number < 0)
        return false;
    // The extra zero byte ends the text even if the device fills the whole option.
    std::vector<char> value(size_t(option->size) + 1, 0);
    if (sane_control_option(Handle(mHandle), number, SANE_ACTION_GET_VALUE, value.data(), nullptr) != SANE_STATUS_GOOD)
        return false;
    const std::string text(value.data());
    return ContainsNoCase(text, "adf") || ContainsNoCase(text, "feeder");
}

int32_t cScanner::Scan(cScannedImage& image, int64_t maxPixels) {
    // Cleared first because AddScanFrame takes an empty picture as the sign of a first frame.
    // After a failure in a later pass the earlier channels remain, so only kScanDone means a
    // complete picture.
    image = cScannedImage{};
    if (mHandle == nullptr)
        return kScanFailed;
    SANE_Handle handle = Handle(mHandle);
    // The picture comes in one frame (grey or RGB) or in three (red, green, blue), each started on its own.
    std::vector<uint8_t> frame;
    bool started = false;
    for (int32_t pass = 0; pass < 3; ++pass) {
        const SANE_Status status = sane_start(handle);
        // No paper before the first frame means the feeder is empty; after one, it means a picture
        // with colours missing.
        if (status == SANE_STATUS_NO_DOCS)
            return started ? kScanFailed : kScanNoDocuments;
        if (status == SANE_STATUS_CANCELLED)
            return kScanCancelled;
        if (status != SANE_STATUS_GOOD)
            return kScanFailed;
        started = true;
        SANE_Parameters parameters{};
        // The parameters are asked for after sane_start, since before it SANE gives only an
        // estimate.
        if (sane_get_parameters(handle, &parameters) != SANE_STATUS_GOOD)
            return kScanFailed;
        cScanFrame description;
        description.depth = parameters.depth;
        description.pixelsPerLine = parameters.pixels_per_line;
        description.bytesPerLine = parameters.bytes_per_line;
        switch (parameters.format) {
        case SANE_FRAME_GRAY:
            description.format = kFrameGray;
            break;
        case SANE_FRAME_RGB:
            description.format = kFrameRGB;
            break;
        case SANE_FRAME_RED:
            description.format = kFrameRed;
            break;
        case SANE_FRAME_GREEN:
            description.format = kFrameGreen;
            break;
        case SANE_FRAME_BLUE:
            description.format = kFrameBlue;
            break;
        default:
            return kScanFailed;
        }
        if (parameters.bytes_per_line <= 0 || parameters.pixels_per_line <= 0 || parameters.pixels_per_line > maxPixels)
            return kScanFailed;
        // Six bytes is the largest pixel accepted, three channels of 16 bits, so this bounds the
        // memory before the exact pixel check in AddScanFrame.
        const int32_t result = ReadFrame(handle, parameters, maxPixels * 6, frame);
        if (result != kScanDone)
            return result;
        if (!AddScanFrame(description, frame.data(), frame.size(), maxPixels, image))
            return kScanFailed;
        // A grey or RGB picture normally ends here on the first pass, a three-pass one on the
        // third.
        if (parameters.last_frame)
            return kScanDone;
    }
    // Three frames arrived and none was marked as the last.
    return kScanFailed;
}

} // namespace nPlatform
