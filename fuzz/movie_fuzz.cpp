// fuzz-deps: corvana_vbx_objects corvana_platform
// Movies and sound files come from anywhere. Each input is written to a private file and opened by the media stream
// library's reader for its pictures and for its sound: a reader it builds must describe a picture the program can
// hold and a rate that is one, and every frame it reports must either decode into the target or be refused; the
// sound must arrive in whole frames of the size it announced.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/scratch_file.h"
#include "mediastream/vbx_interface.h"

extern "C" {
tVBXReader* VBXOpen(const char* path);
int32_t VBXGetFrame(tVBXReader* reader, int32_t frame, tVBXImage* target);
void VBXClose(tVBXReader* reader);
int32_t VBXIsSequence(const char* path, int32_t* width, int32_t* height, int32_t* frameCount, int32_t* reserved,
                      double* framesPerSecond, double* pixelAspect);
tVBXReader* VBXOpenAudio(const char* path);
bool VBXIsAudioSequence(const char* path, int32_t* channels, int32_t* bytesPerSample, int32_t* sampleRate,
                        int64_t* sampleCount);
bool VBXGetAudioSample(tVBXReader* reader, VBXAudioCallback callback, void* user);
void VBXCloseAudio(tVBXReader* reader);
}

namespace {

struct cSoundCheck {
    int32_t bytesPerFrame;
    int64_t delivered;
};

bool CheckBlock(void* user, const void* data, int32_t frames, int32_t bytesPerFrame) {
    cSoundCheck* check = static_cast<cSoundCheck*>(user);
    if (data == nullptr || frames < 0 || bytesPerFrame != check->bytesPerFrame) {
        std::abort();
    }
    check->delivered += frames;
    // A bounded amount per input keeps each run short.
    return check->delivered < (int64_t(1) << 20);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    static cFuzzScratchFile file("movie");
    file.Write(data, size);
    const char* path = file.Path().c_str();

    int32_t width = 0, height = 0, count = 0, reserved = 0;
    double fps = 0, aspect = 0;
    if (VBXIsSequence(path, &width, &height, &count, &reserved, &fps, &aspect) != 0) {
        if (width < 1 || height < 1 || 4 * int64_t(width) * (int64_t(height) + 2) > INT32_MAX || count < 1 ||
            !(fps > 0.0) || fps > 1000.0 || int64_t(count) > int64_t(size)) {
            std::abort();
        }
    }
    if (tVBXReader* reader = VBXOpen(path)) {
        // A small target: the reader copies only what fits.
        std::vector<uint32_t> pixels(64 * 64);
        tVBXImage target{64, 64, VBX_IMAGE_FORMAT_TAG, pixels.data()};
        for (int32_t frame : {0, count - 1, count / 2, 1}) {
            if (frame >= 0 && frame < count) {
                VBXGetFrame(reader, frame, &target);
            }
        }
        VBXClose(reader);
    }
    int32_t channels = 0, bytes = 0, rate = 0;
    int64_t samples = 0;
    if (VBXIsAudioSequence(path, &channels, &bytes, &rate, &samples)) {
        if ((channels != 1 && channels != 2) || (bytes != 1 && bytes != 2) || rate < 1 || rate > 768000 ||
            samples < 0) {
            std::abort();
        }
        if (tVBXReader* reader = VBXOpenAudio(path)) {
            cSoundCheck check{channels * bytes, 0};
            VBXGetAudioSample(reader, CheckBlock, &check);
            VBXCloseAudio(reader);
        }
    }
    return 0;
}
