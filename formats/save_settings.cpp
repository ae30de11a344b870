/*
 * Keeps the chosen save format and its options, moves them to and from the configuration, and
 * converts them to and from a one-line mode text. The settings live in one shared object, while
 * the format id and the TGA compression are reached through their own functions.
 * SwapSaveModeString is the centre: it describes the current state, finds the new format, checks
 * that it can be written, and then passes the remaining words to that format's settings and, for
 * some formats, to its saver's options. The rest answers questions about the format's extensions,
 * its options and overwriting an existing file.
 */
#include "formats/save_settings.h"

#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "config/config_access.h"
#include "document/file/project_file.h"
#include "formats/codecs/tga_input.h"
#include "formats/image_files.h"
#include "formats/internal/no_case.h"
#include "formats/savers/file_format_saver.h"
#include "formats/savers/saver_mode.h"
#include "formats/savers/saver_registry.h"
#include "foundation/file_path.h"
#include "foundation/not_available.h"
#include "image/codec_helpers.h"

namespace {

constexpr const char16_t* kSaveSettingsSection = u"IO";
// The index is the setting's kind, so the order is part of the meaning. The trailing blanks
// separate the words when FormatPaletteOptions joins them.
constexpr const char16_t* kPaletteWords[] = {u"fix ", u"user ", u"global ", u"local ", u"b24 ", u"b32 "};
constexpr const char16_t* kDitherWords[] = {u"nodither ", u"dither ", u"mat "};

// A name that can start the mode text and the format id it selects; several names may share an id.
// If a name begins a longer one with a different id, the longer one has to stand first.
struct cFormatName {
    const char16_t* name;
    int32_t code;
};
// Searched in this order: the first name that starts the text wins.
constexpr cFormatName kFormatNames[] = {
    {u"corvana", 1001}, {u"dip", 1001},    {u"deep", 1001}, {u"ilbm12", 2}, {u"ilbm8", 2},      {u"ilbm", 2},
    {u"lbm", 2},        {u"iff", 2},       {u"tga", 3},     {u"vst", 3},    {u"targa", 3},      {u"fli", 1002},
    {u"flc", 1002},     {u"rendition", 4}, {u"6rn", 4},     {u"psd", 12},   {u"photoshop", 12}, {u"png", 11},
    {u"softimage", 10}, {u"pic", 10},      {u"jpeg", 5},    {u"jpg", 5},    {u"jif", 5},        {u"avi", 1117},
    {u"dps", 1008},     {u"cin", 13},      {u"dpx", 17},    {u"vpb", 14},   {u"bmp", 8},        {u"pcx", 9},
    {u"windows", 8},    {u"gif", 1003},    {u"Sun", 7},     {u"Ras", 7},
};

// Used while no lookup is installed. A negative answer means that no module knows the name.
int32_t DefaultModuleLookup(const cWString& text) {
    if (StartsWithNoCase(text, u"Tiff"))
        return 15;
    if (StartsWithNoCase(text, u"Sgi"))
        return 16;
    return -1;
}

// Null selects DefaultModuleLookup.
tImageLibModuleLookup gModuleLookup = nullptr;

// A key read as a number (atoi: text that is no number gives 0) with the current value as default.
int32_t ReadNumber(const char16_t* key, int32_t current) {
    char buffer[256];
    GetConfigStringA(kSaveSettingsSection, key, buffer, cWString::Format(u"%d", current), 255);
    return std::atoi(buffer);
}

// The prefix forms the three keys, such as BMP_Dither, BMP_Palette and BMP_Colors. Each joined
// string is a temporary that lives until its ReadNumber call ends, so the Text() pointer must not
// be kept beyond it.
void ReadPaletteSetting(const char16_t* prefix, cPaletteSetting& setting) {
    const cWString base(prefix);
    setting.dither = ReadNumber((base + u"_Dither").Text(), setting.dither);
    setting.kind = ReadNumber((base + u"_Palette").Text(), setting.kind);
    setting.count = ReadNumber((base + u"_Colors").Text(), setting.count);
}

void WriteNumber(const char16_t* key, int32_t value) {
    SetConfigString(kSaveSettingsSection, key, cWString::Format(u"%d", value));
}

// The key endings must stay the same as in ReadPaletteSetting, or saved values are not found
// again.
void WritePalette(const char16_t* prefix, const cPaletteSetting& setting) {
    const cWString base(prefix);
    WriteNumber((base + u"_Dither").Text(), setting.dither);
    WriteNumber((base + u"_Palette").Text(), setting.kind);
    WriteNumber((base + u"_Colors").Text(), setting.count);
}

cWString PaletteText(const cPaletteSetting& setting) {
    return FormatPaletteOptions(setting.kind, setting.dither, setting.count);
}

void ParsePalette(const cWString& text, cPaletteSetting& setting) {
    ParsePaletteOptionWords(text, setting.kind, setting.dither, setting.count);
}

// The text after the first word.
cWString AfterFirstWord(const cWString& text) {
    int32_t at = 0;
    while (at < text.Length() && text[at] != u' ' && text[at] != u'\t')
        ++at;
    cWString rest(text.Text() + at);
    rest.TrimLeft();
    return rest;
}

// The text's first word: up to its first blank.
cWString FirstWord(const cWString& text) {
    int32_t end = 0;
    while (end < text.Length() && text[end] != u' ' && text[end] != u'\t')
        ++end;
    return cWString(text.Text(), end);
}

// "jpeg 80" gives "80"; a single word gives an empty string.
cWString SecondWord(const cWString& text) {
    return FirstWord(AfterFirstWord(text));
}

// Describes the current format in the words SwapSaveModeString reads, with options where the
// format has them here. An id without a case of its own becomes its number, so 15 gives "Mode=15
// ".
cWString CurrentModeString() {
    cSaveSettings& settings = GetSaveSettings();
    const int32_t id = GetSaveFormat();
    switch (id) {
    case 2:
        return cWString(u"ilbm ") + PaletteText(settings.ilbm);
    case 3:
        return cWString::Format(u"tga %d ", GetTgaCompression() != 0 ? 1 : 0);
    case 5:
        return cWString::Format(u"jpeg %d ", settings.jpegPower);
    case 7:
        return cWString(u"sun");
    case 8:
        return cWString(u"bmp ") + PaletteText(settings.bmp);
    case 9:
        return cWString(u"pcx ") + PaletteText(settings.pcx);
    case 11:
        return cWString(u"png ") + PaletteText(settings.png);
    case 12:
        return cWString(u"psd");
    case 13:
        return cWString(u"cin");
    case 14:
        return cWString(u"vpb");
    case 17:
        return cWString(u"dpx");
    case 1001:
        return cWString(u"deep");
    case 1002:
        return cWString(u"flc ") + PaletteText(settings.fli);
    case 1003:
        return cWString(u"gif ") + PaletteText(settings.gif);
    case 1005:
        return cWString(u"avi ");
    case 1007:
        return cWString(u"rtv ");
    case 1008:
        return cWString(u"dps ");
    case 1117: {
        cWString text(u"avi ");
        // AVI mode and compression are held in the saver's options, not in the shared settings, so
        // a saver is created just to read them. Without options the text has no mode word and the
        // compression reads -1.
        std::unique_ptr<cFileFormatSaver> saver(CreateSaver(1117));
        int32_t compression = -1;
        if (saver && saver->GetOptions() != nullptr) {
            switch (saver->GetOptions()->GetMode()) {
            case 2:
                text = text + u"rgb ";
                break;
            case 4:
                text = text + u"rgba ";
                break;
            case 64:
                text = text + u"yuv ";
                break;
            case 128:
                text = text + u"mjpg ";
                break;
            default:
                break;
            }
            compression = saver->GetOptions()->GetCompression();
        }
        return text + cWString::Format(u" %d", compression);
    }
    default:
        return cWString::Format(u"Mode=%d ", id);
    }
}

// The ILBM, BMP and PCX savers write what their options' Mode says: the options follow the words given for the format
// ("b32" RGBA, "b24" colour, a palette kind an indexed file over that palette with the dither and colour count).
void SaverOptionsFollowPalette(int32_t id, const cPaletteSetting& setting) {
    std::unique_ptr<cFileFormatSaver> saver(CreateSaver(id));
    if (!saver || saver->GetOptions() == nullptr)
        return;
    cSaverMode& options = *saver->GetOptions();
    // The two true-colour kinds return early and leave the palette, dither and colour count in the
    // options as they were.
    if (setting.kind == kPaletteKind32Bits) {
        options.SetMode(cSaverMode::kModeRGBA);
        return;
    }
    if (setting.kind == kPaletteKind24Bits) {
        options.SetMode(cSaverMode::kModeRGB);
        return;
    }
    options.SetMode(cSaverMode::kModePalette);
    // Kind 3 with dither 1 and count 64 becomes a palette per image, dithered, with 64 colours.
    // Kinds other than 2 and 3 fall to the user palette, whereas the GIF case in
    // SwapSaveModeString falls to the sequence palette.
    options.SetPalette(setting.kind == 3   ? cSaverMode::kPalettePerImage
                       : setting.kind == 2 ? cSaverMode::kPaletteSequence
                                           : cSaverMode::kPaletteUser);
    options.SetDither(setting.dither != 0);
    options.SetPaletteCount(setting.count);
}

} // namespace

// The static object is built on the first call, and the same one is returned from then on;
// reading, writing and mode changes all work on it.
cSaveSettings& GetSaveSettings() {
    static cSaveSettings settings;
    return settings;
}

void ReadSaveSettings() {
    cSaveSettings& settings = GetSaveSettings();
    char buffer[256];
    // Without a stored format the default is 11, the id of "png" in kFormatNames.
    GetConfigStringA(kSaveSettingsSection, u"FileFormat", buffer, u"11", 255);
    SetSaveFormat(std::atoi(buffer));
    settings.gif.dither = ReadNumber(u"Gif_Dither", settings.gif.dither);
    settings.gif.kind = ReadNumber(u"Gif_Palette", settings.gif.kind);
    settings.gif.count = ReadNumber(u"Gif_Colors", settings.gif.count);
    ReadPaletteSetting(u"Fli", settings.fli);
    settings.jpegPower = ReadNumber(u"JPeg_power", settings.jpegPower);
    ReadPaletteSetting(u"BMP", settings.bmp);
    ReadPaletteSetting(u"PNG", settings.png);
    ReadPaletteSetting(u"Ilbm", settings.ilbm);
    ReadPaletteSetting(u"PCX", settings.pcx);
    // The flag is stored as 1 or 0, and a nonzero number reads as true.
    settings.exportWithStencil = ReadNumber(u"ExportWStencil", settings.exportWithStencil ? 1 : 0) != 0;
    LoadTgaSettings();
}

// Uses the same keys as ReadSaveSettings; a setting added to one has to be added to the other to
// survive a restart.
void WriteSaveSettings() {
    const cSaveSettings& settings = GetSaveSettings();
    WriteNumber(u"FileFormat", GetSaveFormat());
    WriteNumber(u"Gif_Dither", settings.gif.dither);
    WriteNumber(u"Gif_Palette", settings.gif.kind);
    WriteNumber(u"Gif_Colors", settings.gif.count);
    WritePalette(u"PNG", settings.png);
    WritePalette(u"Fli", settings.fli);
    WritePalette(u"BMP", settings.bmp);
    WritePalette(u"Ilbm", settings.ilbm);
    WritePalette(u"PCX", settings.pcx);
    WriteNumber(u"JPeg_power", settings.jpegPower);
    WriteNumber(u"ExportWStencil", settings.exportWithStencil ? 1 : 0);
    SaveTgaSettings();
}

// Kind 1, dither 1 and count 256 give "user dither 256". A kind or dither outside its table drops
// its word, while the count is always written: kind 9, dither 0 and count 16 give "nodither 16".
cWString FormatPaletteOptions(int32_t kind, int32_t dither, int32_t count) {
    cWString text;
    if (kind >= 0 && kind < 6)
        text = text + kPaletteWords[kind];
    if (dither >= 0 && dither < 3)
        text = text + kDitherWords[dither];
    return text + cWString::Format(u"%d", count);
}

cWString SwapSaveModeString(const cWString& given) {
    // Taken before anything changes, so the caller gets the previous mode and can hand it back
    // later. An empty text therefore works as a plain query. An unknown name returns the same
    // answer and changes nothing.
    const cWString answer = CurrentModeString();
    cWString text = given;
    text.TrimLeft();
    if (text.IsEmpty())
        return answer;
    int32_t id = GetSaveFormat();
    // A module's name chooses its format without options.
    bool optionsFollow = true;
    if (StartsWithNoCase(text, u"mode=")) {
        // Skips the five characters of "mode=". Words after the number are still read as options,
        // so "mode=5 80" also sets the JPEG quality.
        id = cWString(text.Text() + 5).ToInt();
    } else {
        bool matched = false;
        for (const cFormatName& row : kFormatNames)
            if (StartsWithNoCase(text, row.name)) {
                id = row.code;
                matched = true;
                break;
            }
        // The lookup is asked even when a name matched, and its id then replaces the one from the
        // table. "tiff" matches no table name and gets 15 from the default lookup, with no options
        // read; "png b24" gets -1 there and keeps 11.
        const int32_t module = (gModuleLookup != nullptr ? gModuleLookup : &DefaultModuleLookup)(text);
        if (module >= 0) {
            id = module;
        }
        if (!matched && module < 0)
            return answer;
        optionsFollow = matched;
    }
    // A format that cannot be written is not taken: every save would fail after it.
    if (!SaverHasWriter(id))
        return NotAvailableYetText(FirstWord(text));
    // Set after the writer check, so a refused format leaves the current one selected.
    SetSaveFormat(id);
    if (!optionsFollow)
        return answer;
    cSaveSettings& settings = GetSaveSettings();
    const cWString options = AfterFirstWord(text);
    const cWString second = SecondWord(text);
    switch (id) {
    case 2:
        // The kind is reset before parsing, so "ilbm" alone means 24 bits even if an indexed kind
        // was set earlier. BMP does the same and PNG resets to 32 bits, while PCX, FLC and GIF
        // start from their current kind.
        settings.ilbm.kind = kPaletteKind24Bits;
        ParsePalette(options, settings.ilbm);
        SaverOptionsFollowPalette(id, settings.ilbm);
        break;
    case 8:
        settings.bmp.kind = kPaletteKind24Bits;
        ParsePalette(options, settings.bmp);
        SaverOptionsFollowPalette(id, settings.bmp);
        break;
    case 11:
        settings.png.kind = kPaletteKind32Bits;
        ParsePalette(options, settings.png);
        break;
    case 9:
        ParsePalette(options, settings.pcx);
        SaverOptionsFollowPalette(id, settings.pcx);
        break;
    case 1002:
        ParsePalette(options, settings.fli);
        break;
    case 1003: {
        ParsePalette(options, settings.gif);
        // The GIF saver sets the writer's settings from its options: they follow the words given here.
        std::unique_ptr<cFileFormatSaver> saver(CreateSaver(1003));
        if (!saver || saver->GetOptions() == nullptr)
            break;
        cSaverMode& gif = *saver->GetOptions();
        gif.SetPalette(settings.gif.kind == 3   ? cSaverMode::kPalettePerImage
                       : settings.gif.kind == 1 ? cSaverMode::kPaletteUser
                                                : cSaverMode::kPaletteSequence);
        gif.SetDither(settings.gif.dither != 0);
        gif.SetPaletteCount(settings.gif.count);
        break;
    }
    case 3:
        SetTgaCompression(second.ToInt() != 0 ? 1 : 0);
        break;
    case 5:
        // A quality of 0 leaves the stored value alone, and one above 100 is cut, so "jpeg 150"
        // stores 100.
        if (const int32_t quality = second.ToInt(); quality != 0) {
            settings.jpegPower = quality > 100 ? 100 : quality;
            // The JPEG saver codes at its options' compression: it follows the quality given here.
            std::unique_ptr<cFileFormatSaver> saver(CreateSaver(id));
            if (saver && saver->GetOptions() != nullptr)
                saver->GetOptions()->SetCompression(settings.jpegPower);
        }
        break;
    case 1117: {
        std::unique_ptr<cFileFormatSaver> saver(CreateSaver(1117));
        if (!saver || saver->GetOptions() == nullptr)
            break;
        cSaverMode& options = *saver->GetOptions();
        if (!second.IsEmpty()) {
            // "rgba" has to be tested before "rgb", which it also starts with. The mode numbers
            // are those CurrentModeString turns back into words.
            if (StartsWithNoCase(second, u"rgba"))
                options.SetMode(4);
            else if (StartsWithNoCase(second, u"rgb"))
                options.SetMode(2);
            else if (StartsWithNoCase(second, u"mjpg"))
                options.SetMode(128);
            else if (StartsWithNoCase(second, u"yuv"))
                options.SetMode(64);
        }
        // The compression is the third word: "avi rgba  -1" leaves "rgba  -1" after the first
        // word, whose second word is "-1". A leading minus is accepted because CurrentModeString
        // can report -1.
        const cWString number = SecondWord(AfterFirstWord(text));
        if (!number.IsEmpty() && ((number[0] >= u'0' && number[0] <= u'9') || number[0] == u'-'))
            options.SetCompression(number.ToInt());
        break;
    }
    default:
        break;
    }
    return answer;
}

// Both results are cleared first, so a format without a known extension leaves them empty. The
// extensions include their dot, and the alternative is filled for TGA and FLC.
void GetFormatExtensions(cWString& main, cWString& alternative) {
    main = cWString();
    alternative = cWString();
    const int32_t id = GetSaveFormat();
    switch (id) {
    case 2:
        main = u".iff";
        break;
    case 3:
        main = u".tga";
        alternative = u".vst";
        break;
    case 5:
        main = u".jpg";
        break;
    case 7:
        main = u".ras";
        break;
    case 8:
        main = u".bmp";
        break;
    case 9:
        main = u".pcx";
        break;
    case 10:
        main = u".pic";
        break;
    case 11:
        main = u".png";
        break;
    case 12:
    case 1116:
        main = u".psd";
        break;
    case 13:
        main = u".cin";
        break;
    case 14:
        main = u".vpb";
        break;
    case 15:
        main = u".tif";
        break;
    case 16:
        main = u".rgb";
        break;
    case 17:
        main = u".dpx";
        break;
    case 1001:
        main = u".dip";
        break;
    case 1002:
        main = u".flc";
        alternative = u".fli";
        break;
    case 1003:
        main = u".gif";
        break;
    case 1005:
    case 1117:
        main = u".avi";
        break;
    case 1008:
        main = u".dps";
        break;
    default:
        if (id >= kSaverIdExternalFirst && id <= kSaverIdExternalLast) {
            const cExternalSaverFormats& external = GetExternalSaverFormats();
            const int32_t n = id - kSaverIdExternalFirst;
            // An external format's index counts from the first external id. The function pointers
            // may be null, and the index is checked against the count before the extension is
            // asked for.
            if (external.count != nullptr && n < external.count() && external.extension != nullptr) {
                main = external.extension(n);
                // An external extension may come without its dot: "xyz" becomes ".xyz".
                if (!main.IsEmpty() && main[0] != u'.')
                    main = cWString(u".") + main;
            }
        }
        break;
    }
}

// Answers false for the ids listed and true for the rest, so 3 and ids unknown here give true.
bool FormatHasOptions(int32_t format) {
    switch (format) {
    case 2:
    case 4:
    case 5:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 14:
    case 17:
    case 1001:
    case 1002:
    case 1003:
    case 1117:
        return false;
    default:
        return true;
    }
}

bool HasFormatOptions() {
    return FormatHasOptions(GetSaveFormat());
}

// Returns 0 when writing may go ahead and 1 when the installed hook declines. A null path or a
// name that stat cannot find gives 0 without a question.
int32_t ConfirmOverwrite(const char* path) {
    if (path == nullptr)
        return 0;
    std::string name(path);
    // A trailing separator is not part of the name asked about.
    if (name.size() > 1 && (name.back() == '/' || name.back() == '\\'))
        name.pop_back();
    struct stat status;
    if (stat(name.c_str(), &status) != 0)
        return 0;
    // The question itself (the "never ask" setting, the write-protected warning, the yes/no question) belongs to
    // the program's window, which installs it.
    return nProjectFile::Hooks().ConfirmOverwrite(cFilePath(MultiByteToWString(name.c_str(), 0))) ? 0 : 1;
}

// True means that the file exists and overwriting it was declined, so the caller must not write. A
// missing file gives false without a question.
bool ConfirmOverwrite(const cFilePath& path) {
    if (!path.ExistsOnDisk())
        return false;
    return ConfirmOverwrite(path.GetNarrowText()) != 0;
}

// Passing null brings back the default lookup, which knows Tiff and Sgi.
void SetImageLibModuleLookup(tImageLibModuleLookup lookup) {
    gModuleLookup = lookup;
}
