#include "script/clip_structure_command.h"

#include "document/multi_project.h"
#include "formats/clip_structure_export.h"
#include "formats/savers/saver_registry.h"
#include "foundation/file_path.h"
#include "foundation/wide_string_list.h"
#include "script/command_shared.h"
#include "tools/framework/script_arguments.h"

namespace {

// True for a word that names one of the formats (case ignored).
bool IsStructureFormat(const cWString& word) {
    for (const char16_t* name : {u"PSD", u"CSV", u"Flix", u"AfterEffects", u"JSON", u"sprite"})
        if (word.EqualsNoCase(name))
            return true;
    return false;
}

// The words of one command and its options.
class cStructureWords {
public:
    explicit cStructureWords(const cWString& arguments) {
        SplitArguments(mWords, arguments);
        JoinPathWithBlanks(arguments);
    }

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
    // A script hands a double-quoted path on without its quotes, so a path holding blanks arrives as several words
    // and the second word names no format. Then the path is the text up to the first later word that names a
    // format, blanks included, and that word is the format.
    void JoinPathWithBlanks(const cWString& arguments) {
        if (mWords.Count() < 3 || IsStructureFormat(mWords[1]))
            return;
        int32_t format = 2;
        while (format < mWords.Count() && !IsStructureFormat(mWords[format]))
            ++format;
        if (format == mWords.Count())
            return;
        // Where the word before the format ends in the argument text.
        cWString rest = arguments;
        cWString word;
        for (int32_t i = 0; i < format; ++i)
            rest = ExtractQuotedWord(rest, word);
        const std::u16string_view text = arguments.View();
        const size_t end = text.size() - size_t(rest.Length());
        const size_t start = text.find_first_not_of(u" \t\r\n");
        const cWString path(text.data() + start, int32_t(end - start));
        mWords.RemoveRange(0, format);
        mWords.InsertAt(0, path);
    }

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
