#include "formats/savers/ae_saver.h"

#include "formats/savers/saver_mode.h"
#include "formats/savers/saver_registry.h"

namespace {

cSaverMode gAfterEffectsOptions(4, 4, 0, false, 256, 2, 2, -1, 100, 0, 0);
const cSaverDescription kAfterEffectsDescription = {0, "ba63df1b-222a-4e8a-a8fa-2fd30fee4bde", u".json",
                                                    &gAfterEffectsOptions};

cWString DefaultCameraProfileText(const cCameraPath&) {
    return cWString(u"2 0 1 0 0 1 1 ");
}

cWString (*gCameraProfileTextHook)(const cCameraPath& path) = DefaultCameraProfileText;

} // namespace

cSaverAE::cSaverAE()
    : cSaverProjectFile(kAfterEffectsDescription), mFolderPattern(GetDefaultFolderPattern()),
      mFilePattern(GetDefaultFilePattern()) {}

cSaverAE::~cSaverAE() {
    delete mImageSaver;
}

void cSaverAE::SetOutputPath(const cWString& path) {
    mOutputPath = ReplaceExtension(path, u".json");
}

bool cSaverAE::SaveClip(cMultiProject& clip, int32_t frame) {
    (void)clip;
    (void)frame;
    return false;
}

bool cSaverAE::ConvertImage(cRGBABlock& image) {
    (void)image;
    return true;
}

bool cSaverAE::IsMovie() {
    return true;
}

cWString cSaverAE::GetDefaultFolderPattern() {
    return cWString(u"[%3li] %ln");
}

cWString cSaverAE::GetDefaultFilePattern() {
    return cWString(u"[%4ii] %ln");
}

const std::vector<int32_t>& cSaverAE::GetImageSaverIds() {
    static const std::vector<int32_t> ids = {kSaverIdBMP, kSaverIdPNG, kSaverIdTGA, kSaverIdJPEG, kSaverIdTIFF};
    return ids;
}

void cSaverAE::SetFolderPattern(const cWString& pattern) {
    mFolderPattern = pattern.IsEmpty() ? GetDefaultFolderPattern() : pattern;
}

void cSaverAE::SetFilePattern(const cWString& pattern) {
    mFilePattern = pattern.IsEmpty() ? GetDefaultFilePattern() : pattern;
}

void cSaverAE::SetExcludedNames(const cWStringList& names) {
    mExcludedNames = names;
}

void cSaverAE::SetImageSaver(int32_t saverId) {
    delete mImageSaver;
    mImageSaver = nullptr;
    (void)saverId;
}

cWString cSaverAE::ExpandFolderPattern(const cWString& pattern, int32_t, int32_t, const cWString&) {
    return pattern;
}

cWString cSaverAE::ExpandFilePattern(const cWString& pattern, int32_t, int32_t, const cWString&, int32_t, int32_t,
                                     const cWString&) {
    return pattern;
}

std::string cSaverAE::BuildDescription(cMultiProject& clip, std::vector<cLayerEntry>& entries) {
    (void)clip;
    entries.clear();
    return {};
}

int32_t cSaverAE::WriteLayerImages(cMultiProject& clip, const std::vector<cLayerEntry>& entries) {
    (void)clip;
    (void)entries;
    return 0;
}

bool cSaverAE::SaveProject(cMultiProject& clip) {
    (void)clip;
    return false;
}

void SetCameraProfileTextHook(cWString (*hook)(const cCameraPath& path)) {
    gCameraProfileTextHook = hook != nullptr ? hook : DefaultCameraProfileText;
}

cWString GetCameraProfileText(const cCameraPath& path) {
    return gCameraProfileTextHook(path);
}
