#include "script/clip_structure_command.h"

#include "document/multi_project.h"
#include "formats/clip_structure_export.h"
#include "formats/savers/saver_registry.h"
#include "foundation/file_path.h"
#include "foundation/wide_string_list.h"
#include "script/command_shared.h"
#include "tools/framework/script_arguments.h"

namespace {

// The words of one command and its options.
class cStructureWords {
public:
    explicit cStructureWords(const cWString& arguments) { SplitArguments(mWords, arguments); }

    int32_t Count() const { return mWords.Count(); }
    const cWString& operator[](int32_t index) const { return mWords[index]; }

    // The word after the first word that equals the keyword (case kept) and is not the last word; null when none.
    const cWString* Find(const char16_t* keyword) const {
        const cWString key(keyword);
        for (int32_t i = 0; i + 1 < mWords.Count(); ++i)
            if (mWords[i] == key)
                return &mWords[i + 1];
        return nullptr;
    }
    int32_t Number(const char16_t* keyword, int32_t fallback) const {
        const cWString* value = Find(keyword);
        return value != nullptr ? value->ToInt() : fallback;
    }
    // A frame number, clipped to the clip's frames.
    int32_t Frame(const cMultiProject& clip, const char16_t* keyword, int32_t fallback) const {
        return ClipCommandFrame(&clip, Number(keyword, fallback));
    }
    bool YesNo(const char16_t* keyword, bool fallback) const {
        const cWString* value = Find(keyword);
        if (value == nullptr)
            return fallback;
        return value->EqualsNoCase(u"1") || value->EqualsNoCase(u"on") || value->EqualsNoCase(u"true");
    }
    cWString Text(const char16_t* keyword) const {
        const cWString* value = Find(keyword);
        return value != nullptr ? *value : cWString();
    }

private:
    cWStringList mWords;
};

// The saver number of the fileformat option: its number, else the saver whose display name it is (case ignored),
// else 0; 11 (PNG) without the option.
int32_t StructureFileFormat(const cStructureWords& words) {
    const cWString* value = words.Find(u"fileformat");
    if (value == nullptr)
        return kSaverIdPNG;
    int32_t id = value->ToInt();
    if (id == 0) {
        for (const cSaverInfo* row : GetSaverInfoList())
            if (row->mName.EqualsNoCase(*value)) {
                id = row->mId;
                break;
            }
    }
    return id;
}

int32_t StructureLayout(const cStructureWords& words) {
    const cWString layout = words.Text(u"layout");
    const char16_t* names[] = {u"rectangle", u"horizontal", u"vertical", u"diagonal", u"antidiagonal"};
    for (int32_t i = 0; i < 5; ++i)
        if (layout.EqualsNoCase(names[i]))
            return i;
    return 0;
}

bool SaveStructure(cMultiProject& clip, const cStructureWords& words) {
    const cFilePath path = MakeScriptFilePath(words[0]);
    const cWString& format = words[1];
    const int32_t first = words.Frame(clip, u"markin", clip.GetFirstFrame());
    const int32_t last = words.Frame(clip, u"markout", clip.GetLastFrame());
    if (format.EqualsNoCase(u"PSD")) {
        if (words.Text(u"mode").EqualsNoCase(u"all"))
            return ExportLayeredPsd(clip, path);
        if (words.Find(u"image") != nullptr)
            return ExportLayeredPsdFrame(clip, path, words.Frame(clip, u"image", 0));
        return ExportLayeredPsdRange(clip, path, first, last);
    }
    if (format.EqualsNoCase(u"CSV"))
        return ExportExposureSheet(clip, path, words.YesNo(u"allimages", false), words.YesNo(u"csvonly", false),
                                   words.Text(u"exposurelabel"));
    if (format.EqualsNoCase(u"Flix")) {
        const cWString* original = words.Find(u"originalfile");
        const cFilePath source = original != nullptr ? cFilePath(*original) : cFilePath();
        const cWString import = words.Text(u"parametersimport");
        const cWString file = words.Text(u"parametersfile");
        const bool send = words.YesNo(u"send", false);
        if (words.Find(u"image") != nullptr)
            return ExportFlixShot(clip, path, words.Frame(clip, u"image", 0), import, file, send, source);
        return ExportFlixRange(clip, path, first, last, import, file, send, source);
    }
    if (format.EqualsNoCase(u"AfterEffects") || format.EqualsNoCase(u"JSON")) {
        cWStringList excluded;
        if (const cWString names = words.Text(u"excludenames"); !names.IsEmpty())
            names.Split(excluded, cWString(u";"));
        return ExportAfterEffects(clip, path, StructureFileFormat(words), words.YesNo(u"background", false),
                                  words.YesNo(u"onlyvisiblelayers", true), words.Text(u"patterfolder"),
                                  words.Text(u"patternfile"), excluded);
    }
    if (format.EqualsNoCase(u"sprite"))
        return ExportSpriteSheet(clip, path, StructureLayout(words), words.Number(u"space", 0));
    return false;
}

} // namespace

void CvClipSaveStructure(cCommandContext& context, const cWString& arguments) {
    const cStructureWords words(arguments);
    cMultiProject* clip = GetCurrentProject();
    const bool saved = words.Count() >= 2 && clip != nullptr && SaveStructure(*clip, words);
    AppendCommandResult(context, saved ? u"" : u"-1");
}
