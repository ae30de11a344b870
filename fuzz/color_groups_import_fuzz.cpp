// fuzz-deps: corvana_document corvana_formats corvana_image corvana_foundation
// Colour group files are chosen by the user and may come from anywhere: reading any bytes must never fail the
// sanitizers, keeps every colour's alpha, gives names without line ends, and reads a file written in the exported
// form back exactly.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "document/color_groups.h"
#include "foundation/file_path.h"
#include "foundation/wide_string.h"
#include "fuzz/scratch_file.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

constexpr int32_t kCount = cLayerColorGroups::kCount;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static cFuzzScratchFile scratch("groups");
    scratch.Write(data, size);
    const cFilePath path(MultiByteToWString(scratch.Path().c_str(), 1));

    uint32_t colors[kCount];
    cWString names[kCount];
    for (int32_t i = 0; i < kCount; ++i) {
        colors[i] = uint32_t(i) << 24;
    }
    Check(ImportColorGroups(path, colors, names) == 0);
    for (int32_t i = 0; i < kCount; ++i) {
        Check(colors[i] >> 24 == uint32_t(i));
        Check(names[i].FindChar(u'\n') < 0 && names[i].FindChar(u'\r') < 0);
    }

    // What was read, written as the colour groups window exports it, reads back to the same values.
    std::string exported;
    for (int32_t i = 0; i < kCount; ++i) {
        char numbers[48];
        std::snprintf(numbers, sizeof numbers, "%d %d %d ", int(colors[i] >> 16 & 0xff), int(colors[i] >> 8 & 0xff),
                      int(colors[i] & 0xff));
        std::string line = numbers;
        line += cNarrowText(names[i], true).View();
        if (line.size() > 4095) {
            return 0; // a name near the line limit would be cut on the way back
        }
        exported += line;
        exported += '\n';
    }
    scratch.Write(exported.data(), exported.size());
    uint32_t again[kCount] = {};
    cWString againNames[kCount];
    Check(ImportColorGroups(path, again, againNames) == 0);
    for (int32_t i = 0; i < kCount; ++i) {
        Check((again[i] & 0xffffff) == (colors[i] & 0xffffff));
        Check(againNames[i] == names[i]);
    }
    return 0;
}
