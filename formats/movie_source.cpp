#include "formats/movie_source.h"

#include <memory>
#include <new>

#include "document/document.h"
#include "document/frame_composition.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "image/rgba_block.h"

namespace {

// A clip composed as in the editor. The clip is found again by its identifier for every frame, so that a clip
// closed in the meantime gives no frame instead of a dangling pointer.
struct cMovieProject {
    cMovieSource source;
    uint32_t clipId = 0;
    uint32_t composeFlags = 0;
    bool notes = false;
    cSlate slate;
    virtual ~cMovieProject() = default;

    static int32_t Release(cMovieSource* record) {
        delete static_cast<cMovieProject*>(record->mOwner);
        return 1;
    }
    static int32_t Frame(cMovieSource* record, int32_t index, cRGBABlock* image) {
        auto* self = static_cast<cMovieProject*>(record->mOwner);
        if (image == nullptr || index < 0 || index >= record->mFrameCount)
            return 0;
        image->Clear();
        cMultiProject* clip = FindClipById(self->clipId);
        if (clip == nullptr)
            return 0;
        return ComposeProjectFrame(*image, clip, record->mFirstFrame + index, self->composeFlags) == 1 ? 1 : 0;
    }
};

// Frames first .. last of an inner source.
struct cMovieRange {
    cMovieSource source;
    cMovieSource* inner = nullptr;
    int32_t first = 0;
    virtual ~cMovieRange() { ReleaseMovieSource(inner); }

    static int32_t Release(cMovieSource* record) {
        delete static_cast<cMovieRange*>(record->mOwner);
        return 1;
    }
    static int32_t Frame(cMovieSource* record, int32_t index, cRGBABlock* image) {
        auto* self = static_cast<cMovieRange*>(record->mOwner);
        if (index < 0 || index >= record->mFrameCount || self->inner->GetFrame == nullptr)
            return 0;
        return self->inner->GetFrame(self->inner, self->first + index, image);
    }
};

// The whole document, rendered frame by frame.
struct cMovieStoryboard {
    cMovieSource source;
    cStoryboard* document = nullptr;
    uint32_t flags = 0;
    bool notes = false;
    cSlate slate;
    virtual ~cMovieStoryboard() = default;

    static int32_t Release(cMovieSource* record) {
        delete static_cast<cMovieStoryboard*>(record->mOwner);
        return 1;
    }
    static int32_t Frame(cMovieSource* record, int32_t index, cRGBABlock* image) {
        auto* self = static_cast<cMovieStoryboard*>(record->mOwner);
        if (image == nullptr || index < 0 || index >= record->mFrameCount)
            return 0;
        image->Clear();
        return self->document->RenderFrame(index, *image, self->flags) != 0 ? 1 : 0;
    }
};

} // namespace

void ReleaseMovieSource(cMovieSource* source) {
    if (source != nullptr && source->ReleaseSource != nullptr)
        source->ReleaseSource(source);
}

cMovieSource* CreateMovieProject(cMultiProject* clip, int32_t composeFlags, int32_t unused, bool useMarks, bool notes,
                                 const cSlate& slate) {
    (void)unused;
    (void)useMarks;
    if (clip == nullptr)
        return nullptr;
    std::unique_ptr<cMovieProject> owner(new (std::nothrow) cMovieProject);
    if (!owner)
        return nullptr;
    owner->clipId = clip->mId;
    owner->composeFlags = static_cast<uint32_t>(composeFlags);
    owner->notes = notes;
    owner->slate = slate;
    cMovieSource& record = owner->source;
    const int32_t first = clip->GetFirstFrame();
    const int32_t last = clip->GetLastFrame();
    record.mWidth = clip->mWidth;
    record.mHeight = clip->mHeight;
    record.mFirstFrame = first;
    record.mFrameCount = last >= first ? last - first + 1 : 1;
    record.mFieldOrder = clip->mFieldOrder;
    record.mPixelAspect = clip->mPixelAspect;
    const cStoryboard* document = clip->GetStoryboard();
    record.mFrameRate = document != nullptr && document->GetFrameRate() > 0 ? document->GetFrameRate() : 24.0;
    record.mCurrentFrame = clip->mCurrentFrame - first;
    record.mSoundMixer = clip->mAudioMixer;
    record.mOwner = owner.get();
    record.ReleaseSource = &cMovieProject::Release;
    record.GetFrame = &cMovieProject::Frame;
    return &owner.release()->source;
}

cMovieSource* CreateMovieRange(cMovieSource* inner, int32_t first, int32_t last, double frameRate, double pixelAspect,
                               nSound::cTrackMixer* mixer) {
    if (inner == nullptr)
        return nullptr;
    if (first < 0 || last < first || last >= inner->mFrameCount) {
        ReleaseMovieSource(inner);
        return nullptr;
    }
    std::unique_ptr<cMovieRange> owner(new (std::nothrow) cMovieRange);
    if (!owner) {
        ReleaseMovieSource(inner);
        return nullptr;
    }
    owner->inner = inner;
    owner->first = first;
    cMovieSource& record = owner->source;
    record = *inner;
    record.mFirstFrame = inner->mFirstFrame + first;
    record.mFrameCount = last - first + 1;
    record.mFrameRate = frameRate;
    record.mPixelAspect = pixelAspect;
    record.mCurrentFrame = 0;
    record.mSoundMixer = mixer;
    record.mSoundStart = frameRate > 0 ? first / frameRate : 0.0;
    record.mOwner = owner.get();
    record.ReleaseSource = &cMovieRange::Release;
    record.GetFrame = &cMovieRange::Frame;
    return &owner.release()->source;
}

cMovieSource* CreateMovieStoryboard(cStoryboard* document, int32_t composeFlag, bool notes, const cSlate& slate) {
    if (document == nullptr || document->GetTotalDuration() < 1)
        return nullptr;
    std::unique_ptr<cMovieStoryboard> owner(new (std::nothrow) cMovieStoryboard);
    if (!owner)
        return nullptr;
    owner->document = document;
    owner->flags = composeFlag != 0 ? kComposeWithBackground : 0;
    owner->notes = notes;
    owner->slate = slate;
    cMovieSource& record = owner->source;
    record.mWidth = document->GetWidth();
    record.mHeight = document->GetHeight();
    record.mFrameCount = document->GetTotalDuration();
    record.mFieldOrder = document->GetFieldOrder();
    record.mFrameRate = document->GetFrameRate() > 0 ? document->GetFrameRate() : 24.0;
    record.mPixelAspect = document->GetPixelAspectRatio();
    record.mSoundMixer = document->GetMixer();
    record.mOwner = owner.get();
    record.ReleaseSource = &cMovieStoryboard::Release;
    record.GetFrame = &cMovieStoryboard::Frame;
    return &owner.release()->source;
}
