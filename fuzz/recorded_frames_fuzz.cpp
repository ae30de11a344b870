// fuzz-deps: corvana_videodevice
// Recordings of fake capture devices are files named by the environment: the reader must refuse anything malformed
// without reading past the text, and what it accepts must be written back the same.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "videodevice/fake_capture_io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    cRecordedDevice device;
    if (!ParseRecordedFrames(std::string(reinterpret_cast<const char*>(data), size), device))
        return 0;
    cRecordedDevice again;
    if (!ParseRecordedFrames(FormatRecordedFrames(device), again) || again.frames.size() != device.frames.size() ||
        again.formats.size() != device.formats.size())
        std::abort();
    return 0;
}
