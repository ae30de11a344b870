#pragma once
// For fuzz targets of image readers: the check that stops the run, the scratch file the reader opens (with the
// readers' warnings about damaged input silenced) and the check that every pixel handed back is premultiplied.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "fuzz/scratch_file.h"
#include "image/rgba_block.h"

namespace nImageFuzz {

inline void Check(bool condition) {
    if (!condition)
        std::abort();
}

inline void Silent(const cWString&, const cWString&) {}

// The target's one scratch file "<name>-XXXXXX", made on the first call (each target is its own program).
inline cFuzzScratchFile& Scratch(const char* name) {
    static cFuzzScratchFile file(name);
    nBase::nUserInteraction::SetWarningHook(&Silent);
    return file;
}

inline void CheckPremultiplied(const cRGBABlock& image) {
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x) {
            const cRGBAPixel p = image.At(x, y);
            Check(p.r <= p.a && p.g <= p.a && p.b <= p.a);
        }
}

// Reads the file at `path` into `image` with a reader that returns 0 on success and otherwise gives a reason: a read
// must leave premultiplied pixels, a refusal must say why.
template <typename Reader> void CheckRead(Reader read, const char* path, cRGBABlock& image) {
    std::string reason;
    if (read(path, &image, &reason) != 0) {
        Check(!reason.empty());
        return;
    }
    CheckPremultiplied(image);
}

} // namespace nImageFuzz
