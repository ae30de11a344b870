#include "playback/sequence_loading.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "document/document.h"
#include "document/image_list.h"
#include "document/layer.h"
#include "document/layer_creation.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "formats/movie_source.h"
#include "formats/still_image_source.h"
#include "foundation/user_interaction.h"
#include "image/rgba_block.h"

namespace {

// The title of the progress shown while frames are decoded.
constexpr uint32_t kTextUnpacking = 2960;

bool IsSeparator(char c) {
    return c == '/' || c == '\\' || c == ':';
}

// Reads the record's frame into the clip-sized image: at the file's size centred, or scaled to the clip.
bool DecodeFrame(cMovieSource* record, int32_t index, bool stretch, cRGBABlock& picture, cRGBABlock& frame) {
    picture.Clear();
    if (GetMovieSourceFrame(record, index, &picture) == 0)
        return false;
    if (stretch) {
        if (picture.Width() == frame.Width() && picture.Height() == frame.Height())
            return picture.CopyTo(&frame);
        picture.ScaleBilinearTo(0, &frame, 0, 0, 0, frame.Width(), frame.Height(), 0);
        return true;
    }
    frame.Clear();
    const int32_t x = (frame.Width() - picture.Width()) / 2;
    const int32_t y = (frame.Height() - picture.Height()) / 2;
    const int32_t sx = std::max(0, -x), sy = std::max(0, -y);
    picture.CopyRectClipDst(sx, sy, &frame, std::max(0, x), std::max(0, y), picture.Width() - sx,
                            picture.Height() - sy);
    return true;
}

// The source frame that output frame i of `frames` shows when n source frames are spread over them: counted in
// fields (two per frame), and when the output is shorter than the source its last frame shows the source's last.
int32_t SourceFrameOf(int32_t i, int32_t n, int32_t frames) {
    if (frames == n)
        return i;
    const int64_t k = frames < n ? 1 : 0;
    const int64_t d = std::max<int64_t>(frames < n ? frames - 1 : frames, 1);
    const double s = static_cast<double>(2 * static_cast<int64_t>(n) - k) / static_cast<double>(d) * i;
    const int64_t field = std::min<int64_t>(2 * static_cast<int64_t>(n) - 1, static_cast<int64_t>(s));
    return static_cast<int32_t>(field / 2);
}

} // namespace

void SequenceLayerName(const char* path, char* name, int32_t capacity) {
    if (capacity <= 0)
        return;
    std::string text(path != nullptr ? path : "");
    if (text.size() > 3 && text[text.size() - 4] == '.')
        text.resize(text.size() - 4);
    bool separator = false;
    for (size_t i = text.size() >= 2 ? text.size() - 1 : 0; i-- > 0;) {
        if (IsSeparator(text[i])) {
            separator = true;
            break;
        }
    }
    if (separator)
        while (!text.empty() && text.back() >= '0' && text.back() <= '9')
            text.pop_back();
    const size_t length = std::min(text.size(), static_cast<size_t>(capacity - 1));
    std::memcpy(name, text.data(), length);
    name[length] = '\0';
}

int32_t LoadSequenceAsLayer(cMultiProject* clip, cMovieSource* record, const char* path, int32_t first, int32_t last,
                            int32_t fieldMode, bool stretch, bool fix, bool time, bool preload) {
    (void)fix;
    (void)fieldMode;
    (void)preload;
    if (clip == nullptr || record == nullptr || record->mFrameCount <= 0 || record->mWidth <= 0 ||
        record->mHeight <= 0 || clip->mWidth <= 0 || clip->mHeight <= 0)
        return 0;
    nBase::nUserInteraction::cWaitCursor wait;
    const int32_t n = record->mFrameCount;
    const int32_t from = std::clamp(first, 0, n - 1);
    const int32_t to = std::max(std::min(last, n - 1), from);
    const int32_t sourceFrames = to - from + 1;
    int32_t frames = sourceFrames;
    if (time && record->mFrameRate != 0.0) {
        const cStoryboard* document = clip->GetStoryboard();
        const double rate = document != nullptr ? document->GetFrameRate() : 24.0;
        const double scaled = sourceFrames * rate / record->mFrameRate + 0.0001;
        frames = scaled >= 1.0 && scaled < 1.0e7 ? static_cast<int32_t>(scaled) : (scaled < 1.0 ? 1 : 10000000);
    }

    // Every frame is decoded now into the layer's images; the progress can stop it.
    std::unique_ptr<cImageList> list(new (std::nothrow)
                                         cImageList("", clip->mWidth, clip->mHeight, clip->mPixelAspect));
    cRGBABlock picture(record->mWidth, record->mHeight);
    cRGBABlock frame(clip->mWidth, clip->mHeight);
    if (list == nullptr || !picture.HasPixels() || !frame.HasPixels())
        return 0;
    nBase::nUserInteraction::cProgressBarInterface* progress = nullptr;
    if (frames >= 2 && nBase::nUserInteraction::CreateProgressBar(progress) != nullptr) {
        progress->SetTitle(nBase::nUserInteraction::LocalizedText(kTextUnpacking));
        progress->SetTotal(frames);
        progress->Show();
    }
    std::unique_ptr<nBase::nUserInteraction::cProgressBarInterface> progressOwner(progress);
    int32_t decoded = -1;
    for (int32_t i = 0; i < frames; ++i) {
        const int32_t source = from + SourceFrameOf(i, sourceFrames, frames);
        if (source != decoded) {
            if (!DecodeFrame(record, source, stretch, picture, frame))
                return 0;
            decoded = source;
        }
        if (list->InsertImage(&frame, list->Count() - 1) == 0)
            return 0;
        if (progress != nullptr && progress->SetPosition(i + 1))
            return 0;
    }
    if (progress != nullptr)
        progress->Hide();

    cLayer* layer = CreateImageLayer(clip, GetPreviousLayer(clip, clip->mCurrentLayer));
    if (layer == nullptr)
        return 0;
    char name[4096];
    SequenceLayerName(path, name, sizeof(name));
    layer->SetNameNarrow(name);
    layer->SetImages(list.release());
    return layer->mId;
}

namespace {

int32_t LoadFileAsLayer(cMultiProject* clip, const char* path, int32_t fieldMode, bool stretch, bool fix, bool time,
                        int32_t first, int32_t count, bool preload) {
    if (clip == nullptr)
        return 0;
    cMovieSource* record = LoadImageRecord(path);
    if (record == nullptr)
        return 0;
    if (count <= 0) {
        first = 0;
        count = record->mFrameCount;
    }
    const int64_t last = std::min<int64_t>(static_cast<int64_t>(first) + count - 1, INT32_MAX);
    const int32_t id = LoadSequenceAsLayer(clip, record, path, first, static_cast<int32_t>(last), fieldMode, stretch,
                                           fix, time, preload);
    ReleaseMovieSource(record);
    return id;
}

} // namespace

int32_t LoadSequenceCommand(const char* path, int32_t fieldMode, bool stretch, bool fix, bool time, int32_t first,
                            int32_t count, bool preload) {
    return LoadFileAsLayer(GetCurrentProject(), path, fieldMode, stretch, fix, time, first, count, preload);
}

int32_t LoadSequenceLayer(cMultiProject* clip, const char* path, int32_t fieldMode, bool fix, int32_t first,
                          int32_t count) {
    return LoadFileAsLayer(clip, path, fieldMode, false, fix, false, first, count, false);
}
