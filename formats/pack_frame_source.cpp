/*
 * Joins two frame interfaces in both directions: a movie source is wrapped so that packed
 * animations can read it, and a packed animation is dressed up as a movie source. The installed
 * opener sends file paths through the first of these. Both factories take ownership of their
 * argument even when they fail, so a caller must not touch it after a null result.
 */
#include "formats/pack_frame_source.h"

#include <new>

#include "document/layers/pack_anim_parent.h"
#include "formats/movie_source.h"
#include "formats/still_image_source.h"

namespace {

class cMovieFrameSource : public cPackFrameSource {
public:
    explicit cMovieFrameSource(cMovieSource* source) : mSource(source) {}
    ~cMovieFrameSource() override { ReleaseMovieSource(mSource); }
    // A copy would release the same movie source a second time.
    cMovieFrameSource(const cMovieFrameSource&) = delete;
    cMovieFrameSource& operator=(const cMovieFrameSource&) = delete;

    int32_t Width() const override { return mSource->mWidth; }
    int32_t Height() const override { return mSource->mHeight; }
    bool GetFrame(int32_t frame, cRGBABlock* image) override { return GetMovieSourceFrame(mSource, frame, image) != 0; }
    // The frames of a still or a numbered sequence are files of their own; a movie reads on one thread.
    bool ReadsFramesConcurrently() const override { return mSource->ReleaseSource == &ReleaseImageRecord; }

private:
    cMovieSource* mSource;
};

// Looked up at each question, so it may be set before or after the opener is installed.
tPackSourceQuestion gPackSourceQuestion = nullptr;

class cFileOpener : public nPackSources::cPackSourceHooks {
public:
    int32_t AskAlternativePath(const cWString& missing, const cFilePathList& folders, cWString& chosen) override {
        return gPackSourceQuestion != nullptr ? gPackSourceQuestion(missing, folders, chosen) : 0;
    }
    cPackFrameSource* OpenFile(const char* path) override { return NewPackFrameSource(LoadImageRecord(path)); }
    void ListMissingSequenceFiles(const char* path, int32_t last, std::vector<cWString>& missing) override {
        ::ListMissingSequenceFiles(path, last, missing);
    }
};

// Static, because InstallHooks is handed its address and not a copy.
cFileOpener gOpener;

// The movie source handed out is a member of this object, and Frame finds its way back through
// mOwner.
class cMovieParent : public cMovieSourceOwner {
public:
    cPackAnimParent* mParent = nullptr;
    ~cMovieParent() override { delete mParent; }

    static int32_t Frame(cMovieSource* source, int32_t index, cRGBABlock* image) {
        auto* self = static_cast<cMovieParent*>(source->mOwner);
        return self->mParent->RenderSlot(index, image, -1, 0);
    }
};

} // namespace

cPackFrameSource* NewPackFrameSource(cMovieSource* source) {
    if (source == nullptr)
        return nullptr;
    auto* wrapped = new (std::nothrow) cMovieFrameSource(source);
    if (wrapped == nullptr)
        ReleaseMovieSource(source);
    return wrapped;
}

void SetPackSourceQuestion(tPackSourceQuestion question) {
    gPackSourceQuestion = question;
}

void InstallPackSourceOpener() {
    nPackSources::InstallHooks(&gOpener);
}

cMovieSource* CreateMovieParent(cPackAnimParent* parent, double frameRate, double pixelAspect,
                                nSound::cTrackMixer* mixer) {
    if (parent == nullptr)
        return nullptr;
    auto* owner = new (std::nothrow) cMovieParent();
    if (owner == nullptr) {
        delete parent;
        return nullptr;
    }
    // From here on the owner's destructor deletes the animation.
    owner->mParent = parent;
    cMovieSource& source = owner->mSource;
    source.mWidth = parent->mTargetWidth;
    source.mHeight = parent->mTargetHeight;
    source.mFrameCount = parent->SlotCount();
    source.mFieldOrder = parent->mTargetFieldMode;
    // Zero, negative and NaN rates all fail the comparison and become 24; the aspect ratio falls
    // back to 1 in the same way.
    source.mFrameRate = frameRate > 0.0 ? frameRate : 24.0;
    source.mPixelAspect = pixelAspect > 0.0 ? pixelAspect : 1.0;
    source.mSoundMixer = mixer;
    source.mAlphaLoadMode = parent->mAlphaMode;
    source.GetFrame = &cMovieParent::Frame;
    return &source;
}
