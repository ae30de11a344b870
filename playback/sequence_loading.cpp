#include "playback/sequence_loading.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "document/clip_frame_rate.h"
#include "document/document.h"
#include "document/image_list.h"
#include "document/layer.h"
#include "document/layer_creation.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/layers/pack_anim_parent.h"
#include "formats/movie_source.h"
#include "formats/still_image_source.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "image/alpha_load_mode.h"

namespace {

bool IsSeparator(char c) {
    return c == '/' || c == '\\' || c == ':';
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

// An image list of the clip's size over a packed source of the file's frames from .. from + sourceFrames - 1, shown
// as `frames` clip frames (each frame decoded from the file when it is first needed): the picture at the decode size
// centred in a target frame of the given size and field order. Null when the source or the list cannot be made
// (nothing is left over).
cImageList* PackedFrames(cMultiProject* clip, const char* path, int32_t alphaMode, const cLoadPlan& plan,
                         int32_t fieldMode, int32_t targetFieldOrder, bool blend) {
    auto* source = new (std::nothrow) cPackAnimParent(
        MultiByteToWString(path, 0), alphaMode, plan.from, plan.from + plan.sourceFrames - 1, plan.decodeWidth,
        plan.decodeHeight, fieldMode, clip->mWidth, clip->mHeight, targetFieldOrder, plan.frames, blend ? 1 : 0, 0);
    if (source == nullptr) {
        return nullptr;
    }
    if (source->SlotCount() != plan.frames) {
        delete source;
        return nullptr;
    }
    auto* list = new (std::nothrow)
        cImageList(clip->mWidth, clip->mHeight, cPackAnimParent::GetItem(source, 0), plan.frames, clip->mPixelAspect);
    if (list == nullptr || list->Count() != plan.frames) {
        // Entries already made hold references: the last one released takes the source with it.
        const bool referenced = list != nullptr && list->Count() > 0;
        delete list;
        if (!referenced) {
            delete source;
        }
        return nullptr;
    }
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
    if (clip == nullptr || path == nullptr || !UsableRecord(record) || clip->mWidth <= 0 || clip->mHeight <= 0)
        return 0;
    nBase::nUserInteraction::cWaitCursor wait;
    cLoadPlan plan;
    ClampSourceRange(record->mFrameCount, first, last, plan);
    plan.frames = plan.sourceFrames;
    if (time && record->mFrameRate != 0.0) {
        const double rate = GetClipFrameRate(clip);
        const double scaled = plan.sourceFrames * rate / record->mFrameRate + 0.0001;
        plan.frames = scaled >= 1.0 && scaled < 1.0e7 ? static_cast<int32_t>(scaled) : (scaled < 1.0 ? 1 : 10000000);
    }
    plan.decodeWidth = stretch ? clip->mWidth : record->mWidth;
    plan.decodeHeight = stretch ? clip->mHeight : record->mHeight;

    // The layer shows the file's frames through a packed source; they are decoded now only with preload.
    std::unique_ptr<cImageList> list(
        PackedFrames(clip, path, GetAlphaLoadMode(), plan, fieldMode, clip->mFieldOrder, false));
    if (list == nullptr)
        return 0;
    if (preload)
        list->UnpackImages(nullptr);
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
    // The source opens the file itself; its frames blend where the fields become frames.
    std::unique_ptr<cImageList> list(PackedFrames(clip, path, alphaLoadMode, plan, fieldMode, 0, true));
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
    // The frames of missing files stay empty in their places; the user learns which files they are.
    TellMissingFrameFiles(record);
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
