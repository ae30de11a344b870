// fuzz-deps: corvana_formats corvana_document corvana_image corvana_foundation
// Clip content streams come from project files and clip files of anywhere. The bytes are read as one stream; a clip
// that comes back must hold layers with a current one, every layer's images must decode at each end of its frames,
// and it must close cleanly. The question a damaged tile asks is answered here, yes and then no (never from standard
// input). Streams whose clip would be larger than a million pixels are not read (the work images alone would exceed
// the fuzzer's memory limit).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "document/file/clip_content.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "foundation/file.h"
#include "foundation/wide_string.h"
#include "fuzz/disk_store_setup.h"
#include "fuzz/fuzz_answers.h"
#include "fuzz/huge_clip.h"
#include "image/rgba_block.h"

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

namespace {

void ReadOnce(const uint8_t* data, size_t size) {
    cFileMemory stream(data, int64_t(size));
    cMultiProject* clip = ReadClipContent(stream, nullptr, nullptr);
    if (clip == nullptr)
        return;
    Check(clip->mLayerCount >= 1);
    Check(clip->mCurrentLayer != nullptr);
    cRGBABlock image(clip->mWidth, clip->mHeight);
    Check(image.HasPixels());
    int32_t counted = 0;
    for (cLayer* layer = clip->FirstLayer(); layer != nullptr; layer = static_cast<cLayer*>(layer->next)) {
        Check(layer->mFirstFrame <= layer->mLastFrame);
        layer->GetImage(image, layer->mFirstFrame);
        layer->GetImage(image, layer->mLastFrame);
        ++counted;
    }
    Check(counted == clip->mLayerCount);
    cMultiProject::Close(clip);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cFuzzDiskStore::Folder();
    if (size == 0 || NamesHugeClip(data, size))
        return 0;
    // A damaged tile asks whether to read on: both answers are taken.
    cFuzzAnswers::BothAnswers([&] { ReadOnce(data, size); });
    return 0;
}
