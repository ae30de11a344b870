// fuzz-deps: corvana_config corvana_network corvana_foundation
// Localisation files are read from the installation and from plug-in folders: parsing any bytes into a text table,
// looking texts up and freeing the table must never fail the sanitizers. The parser takes a path, so each input is
// written to a private scratch file first.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "config/localisation.h"
#include "foundation/file_path.h"
#include "foundation/wide_string.h"
#include "fuzz/scratch_file.h"

namespace {

cFuzzScratchFile& Scratch() {
    static cFuzzScratchFile file("loc");
    return file;
}

// Identifiers looked up after each parse: the small ones the seeds use, each byte level's edges and the clamped
// ones.
constexpr uint32_t kProbes[] = {0,   1,   2,    5,     9,     10,       12,         17,         21,         22,
                                255, 256, 1001, 65535, 65536, 16777216, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFE, 0xFFFFFFFF};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    cFuzzScratchFile& scratch = Scratch();
    scratch.Write(data, size);
    const cFilePath path(MultiByteToWString(scratch.Path().c_str(), 1));

    cLocalizedTextTable* once = ParseLocalizedTextFile(path, nullptr, false);
    if (!once) {
        std::abort(); // an existing, readable file always gives a table
    }
    // Reading the same file again over the table replaces every text by the same text.
    cLocalizedTextTable* twice = ParseLocalizedTextFile(path, nullptr, false);
    if (!twice || ParseLocalizedTextFile(path, twice, false) != twice) {
        std::abort();
    }
    for (uint32_t id : kProbes) {
        const char* a = GetLocalizedTextFromTable(once, id);
        const char* b = GetLocalizedTextFromTable(twice, id);
        if (!a || !b || std::strcmp(a, b) != 0) {
            std::abort();
        }
    }
    FreeLocalizedTextTable(once);
    FreeLocalizedTextTable(twice);
    return 0;
}
