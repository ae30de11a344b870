// fuzz-deps: corvana_video_loader corvana_platform
// AVI files come from anywhere. Each input is written to a private file and opened the way the program's own AVI
// reader opens it (FFmpeg's AVI demuxer only, the first video stream that has a decoder): a reader it builds must
// describe a picture the program can hold and a rate that is one, and every frame it reports must either decode into
// the target or be refused.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/scratch_file.h"
#include "mediastream/vbx/video_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    static cFuzzScratchFile file("avi");
    file.Write(data, size);
    cVideoLoaderOptions options;
    options.container = "avi";
    options.firstVideoStream = true;
    cVideoLoader* reader = cVideoLoader::CreateReader(file.Path().c_str(), cVideoLoader::kPictures, options);
    if (reader == nullptr) {
        return 0;
    }
    const int32_t count = reader->FrameCount();
    if (reader->Width() < 1 || reader->Height() < 1 || reader->Width() > kVBXMaxSide ||
        reader->Height() > kVBXMaxSide || count < 1 || int64_t(count) > int64_t(size) ||
        !(reader->FramesPerSecond() > 0.0) || reader->FramesPerSecond() > kVBXMaxFramesPerSecond) {
        std::abort();
    }
    // A small target: the reader copies only what fits.
    std::vector<uint32_t> pixels(64 * 64);
    tVBXImage target{64, 64, VBX_IMAGE_FORMAT_TAG, pixels.data()};
    for (int32_t frame : {0, count - 1, count / 2, 1, count}) {
        reader->GetFrame(frame, &target);
    }
    delete reader;
    return 0;
}
