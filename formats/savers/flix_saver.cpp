#include "formats/savers/flix_saver.h"

#include "formats/savers/saver_mode.h"
#include "foundation/user_interaction.h"

namespace {

cSaverMode gFlixOptions(4, 4, 0, false, 256, 2, 2, -1, 100, 0, 0);
const cSaverDescription kFlixDescription = {0, "e5c89f3e-124d-11db-98ba-000f1f02191b", u".xml", &gFlixOptions};

constexpr uint32_t kTextFlixImportDefault = 10530907;
constexpr uint32_t kTextFlixFileDefault = 10530908;

bool (*gFlixLinkOpener)(const cWString& link) = nullptr;

} // namespace

cSaverFlix::cSaverFlix()
    : cSaverProjectFile(kFlixDescription),
      mParametersImport(nBase::nUserInteraction::LocalizedText(kTextFlixImportDefault)),
      mParametersFile(nBase::nUserInteraction::LocalizedText(kTextFlixFileDefault)) {}

cSaverFlix::~cSaverFlix() = default;

void cSaverFlix::SetOutputPath(const cWString& path) {
    mOutputPath = ReplaceExtension(path, u".xml");
}

bool cSaverFlix::SaveClip(cMultiProject& clip, int32_t frame) {
    SetFrameRange(frame, frame);
    return SaveProject(clip);
}

bool cSaverFlix::ConvertImage(cRGBABlock& image) {
    (void)image;
    return true;
}

bool cSaverFlix::IsMovie() {
    return true;
}

void cSaverFlix::SetSourceProject(const cFilePath& path) {
    mSourceProject = path;
}

void cSaverFlix::SetParameterTexts(const cWString& importText, const cWString& fileText) {
    mParametersImport =
        importText.IsEmpty() ? nBase::nUserInteraction::LocalizedText(kTextFlixImportDefault) : importText;
    mParametersFile = fileText.IsEmpty() ? nBase::nUserInteraction::LocalizedText(kTextFlixFileDefault) : fileText;
}

void cSaverFlix::SetFrameRange(int32_t a, int32_t b) {
    mRange = 1;
    mRangeFirst = a < b ? a : b;
    mRangeLast = a < b ? b : a;
}

std::vector<cWString> cSaverFlix::PanelPaths(int32_t count) const {
    (void)count;
    return {};
}

bool cSaverFlix::SaveProject(cMultiProject& clip) {
    (void)clip;
    return false;
}

cWString BuildFlixSendLink(const cWString& xmlPath) {
    return xmlPath;
}

bool SendToFlix(const cWString& xmlPath) {
    return gFlixLinkOpener != nullptr && gFlixLinkOpener(BuildFlixSendLink(xmlPath));
}

void SetFlixLinkOpener(bool (*opener)(const cWString& link)) {
    gFlixLinkOpener = opener;
}
