#include "formats/pack_frame_source.h"

#include <new>

#include "document/pack_anim_parent.h"
#include "formats/movie_source.h"
#include "formats/still_image_source.h"

namespace {

class cMovieFrameSource : public cPackFrameSource {
public:
    explicit cMovieFrameSource(cMovieSource* source) : mSource(source) {}
    ~cMovieFrameSource() override { ReleaseMovieSource(mSource); }
    cMovieFrameSource(const cMovieFrameSource&) = delete;
    cMovieFrameSource& operator=(const cMovieFrameSource&) = delete;

    int32_t Width() const override { return mSource->mWidth; }
    int32_t Height() const override { return mSource->mHeight; }
    bool GetFrame(int32_t frame, cRGBABlock* image) override { return GetMovieSourceFrame(mSource, frame, image) != 0; }

private:
    cMovieSource* mSource;
};

class cFileOpener : public nPackSources::cPackSourceHooks {
public:
    cPackFrameSource* OpenFile(const char* path) override { return NewPackFrameSource(LoadImageRecord(path)); }
    void ListMissingSequenceFiles(const char* path, int32_t last, std::vector<cWString>& missing) override {
        ::ListMissingSequenceFiles(path, last, missing);
    }
};

cFileOpener gOpener;

} // namespace

cPackFrameSource* NewPackFrameSource(cMovieSource* source) {
    if (source == nullptr)
        return nullptr;
    auto* wrapped = new (std::nothrow) cMovieFrameSource(source);
    if (wrapped == nullptr)
        ReleaseMovieSource(source);
    return wrapped;
}

void InstallPackSourceOpener() {
    nPackSources::InstallHooks(&gOpener);
}
