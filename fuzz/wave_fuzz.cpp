// fuzz-deps: corvana_sound corvana_foundation
// RIFF WAVE files come from anywhere. Each input is read by the built-in reader straight from memory: a file it
// takes must come out as two 16-bit channels at the mixer rate, with a byte size of whole frames; a file it refuses
// must leave nothing behind. The mixer rate is the lowest the program offers, so that a header with a low rate
// cannot make the output large.
#include <cstdint>
#include <cstdlib>

#include "sound/sound_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 18)) {
        return 0;
    }
    nSound::SetMixerSamplingRate(8000);
    nSound::cDecodedSound decoded;
    if (nSound::DecodeWaveBytes(decoded, data, int64_t(size))) {
        if (decoded.data == nullptr || decoded.channelCount != 2 || decoded.bitsPerChannel != 16 ||
            decoded.samplingRate != 8000 || decoded.frameCount < 1 || decoded.byteSize != decoded.frameCount * 4) {
            std::abort();
        }
    } else if (decoded.data != nullptr || decoded.frameCount != 0) {
        std::abort();
    }
    return 0;
}
