#include "formats/savers/flix_saver.h"

#include <memory>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/multi_project.h"
#include "formats/internal/export_file_names.h"
#include "formats/numbered_file_sequence.h"
#include "formats/savers/saver_mode.h"
#include "formats/savers/saver_support.h"
#include "foundation/user_interaction.h"

namespace {

cSaverMode gFlixOptions(4, 4, 0, false, 256, 2, 2, -1, 100, 0, 0);
const cSaverDescription kFlixDescription = {0, "e5c89f3e-124d-11db-98ba-000f1f02191b", u".xml", &gFlixOptions};

// The XML's names and the texts of the hand-over.
constexpr uint32_t kTextFlixRoot = 10530900;
constexpr uint32_t kTextFlixPanel = 10530902;
constexpr uint32_t kTextFlixProjectAttribute = 10530903;
constexpr uint32_t kTextFlixFileAttribute = 10530904;
constexpr uint32_t kTextFlixImportDefault = 10530907;
constexpr uint32_t kTextFlixFileDefault = 10530908;
constexpr uint32_t kTextFlixAddress = 10530910;
constexpr uint32_t kTextFlixNoProject = 10530920;
constexpr uint32_t kTextFlixSaving = 2930;

bool (*gFlixLinkOpener)(const cWString& link) = nullptr;

struct cFlixSequenceRelease {
    void operator()(cNumberedFileSequence* sequence) const { FreeNumberedFileSequence(sequence); }
};

const cWString& FlixText(uint32_t id) {
    return nBase::nUserInteraction::LocalizedText(id);
}

// A project file the panels may name: an existing ".crvp" file.
bool IsFlixProjectFile(const cFilePath& path) {
    return path.GetComponentCount() > 0 && path.GetExtension().EqualsNoCase(u".crvp") && path.Exists();
}

} // namespace

cSaverFlix::cSaverFlix()
    : cSaverProjectFile(kFlixDescription), mParametersImport(FlixText(kTextFlixImportDefault)),
      mParametersFile(FlixText(kTextFlixFileDefault)) {}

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
    mParametersImport = importText.IsEmpty() ? FlixText(kTextFlixImportDefault) : importText;
    mParametersFile = fileText.IsEmpty() ? FlixText(kTextFlixFileDefault) : fileText;
}

void cSaverFlix::SetFrameRange(int32_t a, int32_t b) {
    mRange = 1;
    mRangeFirst = a < b ? a : b;
    mRangeLast = a < b ? b : a;
}

std::vector<cWString> cSaverFlix::PanelPaths(int32_t count) const {
    std::vector<cWString> paths;
    const cNarrowText narrow(mOutputPath);
    std::unique_ptr<cNumberedFileSequence, cFlixSequenceRelease> names(ParseNumberedFileName(narrow.Data(), true));
    if (!names)
        return paths;
    std::vector<char> name(kNumberedFileNameCapacity);
    cSaverPS namer;
    for (int32_t i = 0; i < count; ++i) {
        names->FormatName(names->mFirst + i, name.data());
        namer.SetOutputPath(MultiByteToWString(name.data(), 0));
        paths.push_back(namer.GetOutputPath());
    }
    return paths;
}

bool cSaverFlix::SaveProject(cMultiProject& clip) {
    const int32_t first = mRange ? mRangeFirst : clip.GetFirstFrame();
    const int32_t last = mRange ? mRangeLast : clip.GetLastFrame();
    const int64_t count = int64_t(last) - first + 1;
    if (count < 1 || count > INT32_MAX)
        return false;
    const std::vector<cWString> panels = PanelPaths(int32_t(count));
    if (int64_t(panels.size()) != count)
        return false;

    cFilePath project = mSourceProject;
    if (!IsFlixProjectFile(project)) {
        project = clip.mDocument != nullptr ? clip.mDocument->GetPath() : cFilePath();
        if (!IsFlixProjectFile(project)) {
            nBase::nUserInteraction::WarningDefaultButton(FlixText(kTextFlixNoProject));
            return false;
        }
    }

    cWString text = u"<" + FlixText(kTextFlixRoot) + u" " + mParametersImport + u">\n";
    for (const cWString& panel : panels) {
        text += u"\t<" + FlixText(kTextFlixPanel) + u" " + FlixText(kTextFlixProjectAttribute) + u"=\"" +
                project.GetText() + u"\" " + FlixText(kTextFlixFileAttribute) + u"=\"" + panel + u"\" " +
                mParametersFile + u" />\n";
    }
    text += u"</" + FlixText(kTextFlixRoot) + u">\n";
    const cNarrowText bytes(text, true);
    if (!WriteExportText(mOutputPath, std::string(bytes.View())))
        return false;

    cSaverGauge gauge(kTextFlixSaving, int32_t(count));
    cSaverPS saver;
    for (int32_t i = 0; i < int32_t(count); ++i) {
        saver.SetOutputPath(panels[size_t(i)]);
        if (!saver.SaveClip(clip, first + i) || gauge.Set(i + 1))
            return false;
    }
    return true;
}

cWString BuildFlixSendLink(const cWString& xmlPath) {
    // The path's UTF-8 bytes, every one but the unreserved characters and the separator percent-escaped, so that
    // the link is one checked web address whatever the path holds.
    const cNarrowText narrow(xmlPath, true);
    std::u16string escaped;
    static const char16_t kHex[] = u"0123456789ABCDEF";
    for (const char c : narrow.View()) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
            byte == '-' || byte == '_' || byte == '.' || byte == '~' || byte == '/') {
            escaped += char16_t(byte);
        } else {
            escaped += u'%';
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 15];
        }
    }
    return FlixText(kTextFlixAddress) + cWString(escaped.c_str(), int32_t(escaped.size()));
}

bool SendToFlix(const cWString& xmlPath) {
    return gFlixLinkOpener != nullptr && gFlixLinkOpener(BuildFlixSendLink(xmlPath));
}

void SetFlixLinkOpener(bool (*opener)(const cWString& link)) {
    gFlixLinkOpener = opener;
}
