#include "formats/savers/flix_saver.h"

#include <memory>
#include <set>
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
constexpr uint32_t kTextFlixParametersAttribute = 10530905;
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

// The text as an attribute value between double quotes: the characters that would end the value or start markup
// as references.
cWString FlixAttributeValue(const cWString& text) {
    std::u16string value;
    for (int32_t i = 0; i < text.Length(); ++i) {
        switch (const char16_t c = text[i]) {
        case u'&':
            value += u"&amp;";
            break;
        case u'<':
            value += u"&lt;";
            break;
        case u'>':
            value += u"&gt;";
            break;
        case u'"':
            value += u"&quot;";
            break;
        default:
            value += c;
        }
    }
    return cWString(value.c_str(), int32_t(value.size()));
}

bool IsFlixNameStart(char16_t c) {
    // No colon: a prefix no namespace declares would make a namespace-aware reader refuse the file.
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c >= 0xC0;
}

bool IsFlixNameCharacter(char16_t c) {
    return IsFlixNameStart(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.' || c == 0xB7;
}

bool IsFlixSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// Whether the text is a list of attributes (name="value" or name='value', apart by blanks) that the element can
// take as it stands: well-formed, each name once and none of the names the element already has.
bool IsFlixAttributeList(const cWString& text, std::set<std::u16string> names) {
    const char16_t* t = text.Text();
    const int32_t n = text.Length();
    int32_t i = 0;
    while (true) {
        const int32_t before = i;
        while (i < n && IsFlixSpace(t[i]))
            ++i;
        if (i == n)
            return true;
        if ((i == before && before > 0) || !IsFlixNameStart(t[i]))
            return false;
        const int32_t nameStart = i;
        while (i < n && IsFlixNameCharacter(t[i]))
            ++i;
        if (!names.insert(std::u16string(t + nameStart, size_t(i - nameStart))).second)
            return false;
        while (i < n && IsFlixSpace(t[i]))
            ++i;
        if (i == n || t[i] != u'=')
            return false;
        ++i;
        while (i < n && IsFlixSpace(t[i]))
            ++i;
        if (i == n || (t[i] != u'"' && t[i] != u'\''))
            return false;
        const char16_t quote = t[i++];
        for (; i < n && t[i] != quote; ++i) {
            if (t[i] == u'<')
                return false;
            if (t[i] == u'&') {
                // Only a reference: "&name;" or "&#digits;".
                int32_t k = i + 1;
                if (k < n && t[k] == u'#')
                    ++k;
                const int32_t refStart = k;
                while (k < n && IsFlixNameCharacter(t[k]))
                    ++k;
                if (k == refStart || k == n || t[k] != u';')
                    return false;
                i = k;
            }
        }
        if (i == n)
            return false;
        ++i;
    }
}

// A parameter text for an element that has the named attributes: as it stands when it is a list of further
// attributes, else (a bare word such as the defaults) the value of one parameters attribute.
cWString FlixParameters(const cWString& text, const std::set<std::u16string>& names) {
    if (IsFlixAttributeList(text, names))
        return text;
    return FlixText(kTextFlixParametersAttribute) + u"=\"" + FlixAttributeValue(text) + u"\"";
}

std::u16string FlixName(uint32_t id) {
    const cWString& name = FlixText(id);
    return std::u16string(name.Text(), size_t(name.Length()));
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

    // The paths and the parameter texts go in so that the file stays well-formed XML whatever they hold.
    cWString text = u"<" + FlixText(kTextFlixRoot) + u" " + FlixParameters(mParametersImport, {}) + u">\n";
    const cWString panelParameters = FlixParameters(
        mParametersFile, {FlixName(kTextFlixProjectAttribute), FlixName(kTextFlixFileAttribute)});
    const cWString projectValue = FlixAttributeValue(project.GetText());
    for (const cWString& panel : panels) {
        text += u"\t<" + FlixText(kTextFlixPanel) + u" " + FlixText(kTextFlixProjectAttribute) + u"=\"" +
                projectValue + u"\" " + FlixText(kTextFlixFileAttribute) + u"=\"" + FlixAttributeValue(panel) +
                u"\" " + panelParameters + u" />\n";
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
