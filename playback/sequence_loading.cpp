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

// Reads the record's frame into the clip-sized image: the picture is brought to the decode size (scaled when that
// differs from the file's size) and centred in the clip's frame; a decode size larger than the clip is cut.
bool DecodeFrame(cMovieSource* record, int32_t index, int32_t decodeWidth, int32_t decodeHeight, cRGBABlock& picture,
                 cRGBABlock& scaled, cRGBABlock& frame) {
    picture.Clear();
    if (GetMovieSourceFrame(record, index, &picture) == 0)
        return false;
    if (decodeWidth == frame.Width() && decodeHeight == frame.Height()) {
        if (picture.Width() == frame.Width() && picture.Height() == frame.Height())
            return picture.CopyTo(&frame);
        picture.ScaleBilinearTo(0, &frame, 0, 0, 0, frame.Width(), frame.Height(), 0);
        return true;
    }
    const cRGBABlock* placed = &picture;
    if (decodeWidth != picture.Width() || decodeHeight != picture.Height()) {
        if (!scaled.HasPixels())
            return false;
        picture.ScaleBilinearTo(0, &scaled, 0, 0, 0, decodeWidth, decodeHeight, 0);
        placed = &scaled;
    }
    frame.Clear();
    const int32_t x = (frame.Width() - placed->Width()) / 2;
    const int32_t y = (frame.Height() - placed->Height()) / 2;
    const int32_t sx = std::max(0, -x), sy = std::max(0, -y);
    placed->CopyRectClipDst(sx, sy, &frame, std::max(0, x), std::max(0, y), placed->Width() - sx,
                            placed->Height() - sy);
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

namespace {

// What a load takes from the file and what it makes of it: source frames from .. from + sourceFrames - 1 spread over
// `frames` clip frames, each picture brought to the decode size.
struct cLoadPlan {
    int32_t from = 0;
    int32_t sourceFrames = 0;
    int32_t frames = 0;
    int32_t decodeWidth = 0;
    int32_t decodeHeight = 0;
};

// Decodes every frame of the plan into a new image list of the clip's size; the progress can stop it. Null when a
// frame cannot be read, memory is short or the user stopped.
std::unique_ptr<cImageList> DecodeFrames(cMultiProject* clip, cMovieSource* record, const cLoadPlan& plan) {
    std::unique_ptr<cImageList> list(new (std::nothrow)
                                         cImageList("", clip->mWidth, clip->mHeight, clip->mPixelAspect));
    cRGBABlock picture(record->mWidth, record->mHeight);
    cRGBABlock frame(clip->mWidth, clip->mHeight);
    const bool placedAsIs = (plan.decodeWidth == record->mWidth && plan.decodeHeight == record->mHeight) ||
                            (plan.decodeWidth == clip->mWidth && plan.decodeHeight == clip->mHeight);
    cRGBABlock scaled(placedAsIs ? 0 : plan.decodeWidth, placedAsIs ? 0 : plan.decodeHeight);
    if (list == nullptr || !picture.HasPixels() || !frame.HasPixels() || (!placedAsIs && !scaled.HasPixels()))
        return nullptr;
    nBase::nUserInteraction::cProgressBarInterface* progress = nullptr;
    if (plan.frames >= 2 && nBase::nUserInteraction::CreateProgressBar(progress) != nullptr) {
        progress->SetTitle(nBase::nUserInteraction::LocalizedText(kTextUnpacking));
        progress->SetTotal(plan.frames);
        progress->Show();
    }
    std::unique_ptr<nBase::nUserInteraction::cProgressBarInterface> progressOwner(progress);
    int32_t decoded = -1;
    for (int32_t i = 0; i < plan.frames; ++i) {
        const int32_t source = plan.from + SourceFrameOf(i, plan.sourceFrames, plan.frames);
        if (source != decoded) {
            if (!DecodeFrame(record, source, plan.decodeWidth, plan.decodeHeight, picture, scaled, frame))
                return nullptr;
            decoded = source;
        }
        if (list->InsertImage(&frame, list->Count() - 1) == 0)
            return nullptr;
        if (progress != nullptr && progress->SetPosition(i + 1))
            return nullptr;
    }
    if (progress != nullptr)
        progress->Hide();
    return list;
}

// Source frames first to last of an n-frame file: first clamped into the file, last limited to its end and raised
// to first.
void ClampSourceRange(int32_t n, int32_t first, int64_t last, cLoadPlan& plan) {
    plan.from = std::clamp(first, 0, n - 1);
    const int64_t to = std::max<int64_t>(std::min<int64_t>(last, n - 1), plan.from);
    plan.sourceFrames = static_cast<int32_t>(to - plan.from + 1);
}

bool UsableRecord(const cMovieSource* record) {
    return record != nullptr && record->mFrameCount > 0 && record->mWidth > 0 && record->mHeight > 0;
}

} // namespace

int32_t LoadSequenceAsLayer(cMultiProject* clip, cMovieSource* record, const char* path, int32_t first, int32_t last,
                            int32_t fieldMode, bool stretch, bool fix, bool time, bool preload) {
    (void)fix;
    (void)fieldMode;
    (void)preload;
    if (clip == nullptr || !UsableRecord(record) || clip->mWidth <= 0 || clip->mHeight <= 0)
        return 0;
    nBase::nUserInteraction::cWaitCursor wait;
    cLoadPlan plan;
    ClampSourceRange(record->mFrameCount, first, last, plan);
    plan.frames = plan.sourceFrames;
    if (time && record->mFrameRate != 0.0) {
        const cStoryboard* document = clip->GetStoryboard();
        const double rate = document != nullptr ? document->GetFrameRate() : 24.0;
        const double scaled = plan.sourceFrames * rate / record->mFrameRate + 0.0001;
        plan.frames = scaled >= 1.0 && scaled < 1.0e7 ? static_cast<int32_t>(scaled) : (scaled < 1.0 ? 1 : 10000000);
    }
    plan.decodeWidth = stretch ? clip->mWidth : record->mWidth;
    plan.decodeHeight = stretch ? clip->mHeight : record->mHeight;

    // Every frame is decoded now into the layer's images.
    std::unique_ptr<cImageList> list = DecodeFrames(clip, record, plan);
    if (list == nullptr)
        return 0;
    cLayer* layer = CreateImageLayer(clip, GetPreviousLayer(clip, clip->mCurrentLayer));
    if (layer == nullptr)
        return 0;
    char name[4096];
    SequenceLayerName(path, name, sizeof(name));
    layer->SetNameNarrow(name);
    layer->SetImages(list.release());
    return layer->mId;
}

cLayer* LoadMovieLayer(cMultiProject* clip, const char* path, int32_t fieldMode, bool doubling, int32_t first,
                       int32_t count, int32_t sizeFlags, int32_t alphaLoadMode) {
    (void)doubling;
    if (clip == nullptr || path == nullptr || clip->mWidth <= 0 || clip->mHeight <= 0)
        return nullptr;
    cMovieSource* record = LoadImageRecord(path);
    if (record == nullptr)
        return nullptr;
    std::unique_ptr<cMovieSource, void (*)(cMovieSource*)> owner(record, &ReleaseMovieSource);
    if (!UsableRecord(record))
        return nullptr;
    record->mAlphaLoadMode = alphaLoadMode;
    if (count <= 0) {
        first = 0;
        count = record->mFrameCount;
    }
    cLoadPlan plan;
    ClampSourceRange(record->mFrameCount, first, static_cast<int64_t>(first) + count - 1, plan);
    // Each field of an interlaced file becomes a clip frame of its own. A stored count is trusted no further than
    // the file's own frame count, so a damaged record cannot ask for millions of frames.
    const int64_t shown = std::min<int64_t>(count, record->mFrameCount);
    plan.frames = static_cast<int32_t>(fieldMode == 1 || fieldMode == 2 ? 2 * shown : shown);
    const bool ownSize = (sizeFlags & 2) != 0;
    plan.decodeWidth = ownSize ? record->mWidth : clip->mWidth;
    plan.decodeHeight = ownSize ? record->mHeight : clip->mHeight;
    // 480-line material is shown on the 486 lines of its video standard when the flags ask for it.
    if (record->mWidth == 720 && record->mHeight == 480 && (sizeFlags & 12) != 0)
        plan.decodeHeight = 486;

    nBase::nUserInteraction::cWaitCursor wait;
    std::unique_ptr<cImageList> list = DecodeFrames(clip, record, plan);
    if (list == nullptr)
        return nullptr;
    cLayer* layer = CreateImageLayer(clip, GetLastLayer(clip));
    if (layer == nullptr)
        return nullptr;
    layer->SetNameNarrow(path);
    layer->SetImages(list.release());
    return layer;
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
