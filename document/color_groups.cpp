/*
 * Keeps one table of layer group names, colours, visibility, protection marks and passwords per
 * set, plus one process-wide default set that fresh sets are filled from. Entry 0 stands for "no
 * group" and the numbered groups start at 1, so accessors check either for a real group or for a
 * whole table entry. Defaults start from built-in values, may be overlaid from the configuration
 * hooks, and reach an existing set only through a reset, which passes over protected entries. A
 * set is saved to and loaded from a configuration section entry by entry. Names and colours alone
 * also travel through a text file with one line per entry, where the line's position is the
 * entry's index.
 */
#include "document/color_groups.h"

#include <string>

#include "document/clip_settings.h"
#include "document/neighbours.h"
#include "foundation/config_file.h"
#include "foundation/file.h"
#include "foundation/file_path.h"
#include "foundation/file_system.h"
#include "foundation/result_code.h"
#include "foundation/user_interaction.h"
#include "foundation/whole_file.h"
#include "foundation/wide_scan.h"

namespace {

constexpr int32_t kCount = cLayerColorGroups::kCount;
constexpr int32_t kSchemeGadgetElementDefault = 45;
constexpr uint32_t kTextNoGroup = 60300;
constexpr uint32_t kGroupNameIdBase = 10560300; // plus the group's index 1 to 12
constexpr uint32_t kTextPasswordPrompt = 60360;
constexpr uint32_t kTextWrongPassword = 60361;
constexpr uint32_t kTextNewPasswordPrompt = 60362;
// Loading and saving the defaults must use the same section, and so share this constant.
const char16_t* const kDefaultsSection = u"GUIObjectColor";

// Packs the channels below a fully set top byte, so Rgb(167, 55, 55) gives 0xffa73737. Nothing is
// masked here, so each argument must already be within 0 to 255 or it would run into its
// neighbour.
constexpr uint32_t Rgb(uint32_t red, uint32_t green, uint32_t blue) {
    return 0xff000000u | red << 16 | green << 8 | blue;
}

// Built-in colours of groups 1 to 12 (entry 0 follows the colour scheme).
constexpr uint32_t kBuiltInColors[kCount] = {
    0,
    Rgb(167, 55, 55),
    Rgb(195, 115, 40),
    Rgb(214, 183, 22),
    Rgb(165, 179, 57),
    Rgb(82, 157, 79),
    Rgb(71, 142, 165),
    Rgb(64, 103, 172),
    Rgb(60, 49, 187),
    Rgb(108, 66, 170),
    Rgb(161, 75, 140),
    Rgb(111, 29, 108),
    Rgb(255, 255, 255),
};

// The process-wide default set. Filled with the built-in values on first use, so that sets made before start-up
// reads the configuration still get names and colours.
struct cDefaultSet {
    bool built = false;
    uint32_t colors[kCount] = {};
    cWString names[kCount];
};

cDefaultSet& Defaults() {
    static cDefaultSet set;
    if (!set.built) {
        // Must be set before the fill: SetBuiltInColorGroupDefaults itself calls Defaults(), and
        // with the flag still false the two would call each other without end.
        set.built = true;
        SetBuiltInColorGroupDefaults();
    }
    return set;
}

// Accepts 0 to kCount - 1. The unsigned cast folds both bounds into one test: -1 becomes
// 0xffffffff, which is far above kCount.
bool IsEntry(int32_t index) {
    return static_cast<uint32_t>(index) < static_cast<uint32_t>(kCount);
}

// Like IsEntry but without entry 0, which has no colour or name of its own to hand out or change.
bool IsGroup(int32_t index) {
    return index >= 1 && index < kCount;
}

cWString NumberedKey(const char16_t* format, int32_t index) {
    return cWString::Format(format, index);
}

// Asks the hooks on each call, so the result follows a changed colour scheme, unlike the copy kept
// in entry 0 of a set.
uint32_t SchemeDefaultColor() {
    return nToolkit::Hooks().GetSchemeColor(kSchemeGadgetElementDefault);
}

// "red green blue" in decimal, as the configuration keeps the default colours.
cWString RgbText(uint32_t color) {
    // The top byte is left out, so 0xffa73737 becomes "167 55 55". LoadColorGroupDefaults and
    // ImportColorGroups read the same three-number order back.
    return cWString::Format(u"%d %d %d", static_cast<int32_t>(color >> 16 & 0xff),
                            static_cast<int32_t>(color >> 8 & 0xff), static_cast<int32_t>(color & 0xff));
}

uint8_t Clamp255(int32_t value) {
    return static_cast<uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
}

// An optional '-' and decimal digits up to a blank or the end; false for anything else or an empty field.
bool ParseField(const char16_t*& at, const char16_t* end, int32_t& value) {
    bool negative = false;
    if (at < end && *at == u'-') {
        negative = true;
        ++at;
    }
    // Remembering where the digits start lets the test below tell an empty field or a lone '-'
    // from a number.
    const char16_t* const digits = at;
    int64_t number = 0;
    while (at < end && *at >= u'0' && *at <= u'9') {
        // Stops the value from growing once it passes 32 bits, while the loop still consumes the
        // remaining digits. The largest result is about 4294967295 * 10 + 9, which fits easily in
        // 64 bits, so a very long run of digits cannot overflow.
        if (number < 0x100000000ll) {
            number = number * 10 + (*at - u'0');
        }
        ++at;
    }
    if (at == digits || (at < end && *at != u' ')) {
        return false;
    }
    // Keeps only the low 32 bits of a larger number; the caller then uses just the low 8 bits.
    value = static_cast<int32_t>(negative ? -number : number);
    // Exactly one blank is consumed. A second blank would be the first character of the next field
    // and make that field fail, whereas after the last number it becomes part of the name.
    if (at < end) {
        ++at; // the blank that ends the field
    }
    return true;
}

// One line of a colour groups file without its line feed: carriage returns and zero bytes are dropped, and of a
// longer line only the first kImportLineBytes bytes are kept, so that every line stays one entry. False at the end
// of the file.
constexpr int32_t kImportLineBytes = 4095;

bool ReadImportLine(cFileInterface& file, char (&line)[kImportLineBytes + 1]) {
    int32_t stored = 0;
    // Tells an empty line from the end of the file: a lone line feed returns true with empty text,
    // and a last line without a line feed is still delivered.
    bool any = false;
    char c;
    while (file.Read(&c, 1) == 1) {
        any = true;
        if (c == '\n') {
            break;
        }
        // Bytes past the limit are read and dropped rather than left in the file, where they would
        // be taken for the next entry. The limit leaves room for the closing zero in the buffer.
        if (c != '\r' && c != '\0' && stored < kImportLineBytes) {
            line[stored++] = c;
        }
    }
    line[stored] = '\0';
    return any;
}

} // namespace

cLayerColorGroups::cLayerColorGroups(eOwner owner) {
    // Both owners start alike; a document's set simply never reads its display flags.
    (void)owner;
    for (int32_t index = 0; index < kCount; ++index) {
        mVisible[index] = 1;
    }
    // The reset tests mProtected for each entry, so that array must hold its initial values before
    // this call.
    ResetToDefaults();
}

// Copies names, colours, visibility, marks and passwords, but not the two display flag arrays;
// assignment copies those as well. A new per-entry field has to be added in both places.
cLayerColorGroups::cLayerColorGroups(const cLayerColorGroups& other) {
    for (int32_t index = 0; index < kCount; ++index) {
        mColors[index] = other.mColors[index];
        mNames[index] = other.mNames[index];
        mVisible[index] = other.mVisible[index];
        mProtected[index] = other.mProtected[index];
        mPasswords[index] = other.mPasswords[index];
    }
}

cLayerColorGroups& cLayerColorGroups::operator=(const cLayerColorGroups& other) {
    if (this == &other) {
        return *this;
    }
    for (int32_t index = 0; index < kCount; ++index) {
        mColors[index] = other.mColors[index];
        mNames[index] = other.mNames[index];
        mVisible[index] = other.mVisible[index];
        mProtected[index] = other.mProtected[index];
        mPasswords[index] = other.mPasswords[index];
        mImageMarkDisplayed[index] = other.mImageMarkDisplayed[index];
        mLayerGroupDisplayed[index] = other.mLayerGroupDisplayed[index];
    }
    return *this;
}

// Entry 0 and any index outside the table give the current scheme colour, not a stored one. Use
// GetStoredColor for the value held in entry 0.
uint32_t cLayerColorGroups::GetColor(int32_t index) const {
    return IsGroup(index) ? mColors[index] : SchemeDefaultColor();
}

void cLayerColorGroups::SetColor(int32_t index, uint32_t color) {
    if (IsGroup(index)) {
        mColors[index] = color;
    }
}

// Empty for entry 0 too; its stored text is available through GetStoredName.
cWString cLayerColorGroups::GetName(int32_t index) const {
    return IsGroup(index) ? mNames[index] : cWString();
}

void cLayerColorGroups::SetName(int32_t index, const cWString& name) {
    if (IsGroup(index)) {
        mNames[index] = name;
    }
}

// Covers entry 0 as well, which saving as defaults and exporting need in order to handle the whole
// table.
uint32_t cLayerColorGroups::GetStoredColor(int32_t index) const {
    return IsEntry(index) ? mColors[index] : 0;
}

cWString cLayerColorGroups::GetStoredName(int32_t index) const {
    return IsEntry(index) ? mNames[index] : cWString();
}

// An index outside the table counts as visible, while the other flag queries answer false for one.
bool cLayerColorGroups::IsVisible(int32_t index) const {
    return !IsEntry(index) || mVisible[index] != 0;
}

void cLayerColorGroups::SetVisible(int32_t index, bool visible) {
    if (IsEntry(index)) {
        mVisible[index] = visible ? 1 : 0;
    }
}

bool cLayerColorGroups::IsImageMarkDisplayed(int32_t index) const {
    return IsEntry(index) && mImageMarkDisplayed[index] != 0;
}

void cLayerColorGroups::SetImageMarkDisplayed(int32_t index, bool displayed) {
    if (IsEntry(index)) {
        mImageMarkDisplayed[index] = displayed ? 1 : 0;
    }
}

void cLayerColorGroups::ToggleImageMarkDisplayed(int32_t index) {
    if (IsEntry(index)) {
        mImageMarkDisplayed[index] = mImageMarkDisplayed[index] != 0 ? 0 : 1;
    }
}

bool cLayerColorGroups::IsLayerGroupDisplayed(int32_t index) const {
    return IsEntry(index) && mLayerGroupDisplayed[index] != 0;
}

void cLayerColorGroups::SetLayerGroupDisplayed(int32_t index, bool displayed) {
    if (IsEntry(index)) {
        mLayerGroupDisplayed[index] = displayed ? 1 : 0;
    }
}

bool cLayerColorGroups::GetFlag(int32_t index) const {
    return IsEntry(index) && mProtected[index] != 0;
}

// Removes the mark only. The password stays stored, so CheckPassword goes on asking for it.
void cLayerColorGroups::ClearFlag(int32_t index) {
    if (IsEntry(index)) {
        mProtected[index] = 0;
    }
}

cWString cLayerColorGroups::GetPassword(int32_t index) const {
    return IsEntry(index) ? mPasswords[index] : cWString();
}

// Asks for a new password and returns false, with nothing changed, when the index is invalid or
// the prompt is declined. Entry 0 prompts and returns true as well, but neither its mark nor its
// password is set.
bool cLayerColorGroups::Protect(int32_t index) {
    if (!IsEntry(index)) {
        return false;
    }
    cWString typed;
    if (!nBase::nUserInteraction::AskText(nBase::nUserInteraction::LocalizedText(kTextNewPasswordPrompt), typed)) {
        return false;
    }
    if (index != 0) {
        mProtected[index] = 1;
        mPasswords[index] = typed;
    }
    return true;
}

bool cLayerColorGroups::CheckPassword(int32_t index) {
    if (!IsEntry(index)) {
        return false;
    }
    // The decision rests on the password text alone and not on mProtected, so an entry without a
    // password passes with no prompt.
    if (mPasswords[index].IsEmpty()) {
        return true;
    }
    // Repeats until the text matches exactly or the prompt is declined; there is no limit on
    // attempts. The text variable is created anew each round, so a wrong entry is not offered
    // again.
    for (;;) {
        cWString typed;
        if (!nBase::nUserInteraction::AskText(nBase::nUserInteraction::LocalizedText(kTextPasswordPrompt), typed)) {
            return false;
        }
        if (typed == mPasswords[index]) {
            return true;
        }
        nBase::nUserInteraction::WarningDefaultButton(nBase::nUserInteraction::LocalizedText(kTextWrongPassword));
    }
}

// Replaces names and colours from the process-wide defaults. A protected entry keeps both, and
// visibility, marks, passwords and display flags are untouched in every entry.
void cLayerColorGroups::ResetToDefaults() {
    const cDefaultSet& defaults = Defaults();
    for (int32_t index = 0; index < kCount; ++index) {
        if (mProtected[index] == 0) {
            mNames[index] = defaults.names[index];
            mColors[index] = defaults.colors[index];
        }
    }
}

// Hands each current value to the reader as the default, so what a set holds before loading
// matters. Keys carry a two-digit index, such as "Color03" for group 3, and must match those in
// WriteEntry. The index is not checked here; the callers loop over the table.
void cLayerColorGroups::ReadEntry(const cConfigFileInterface& file, const cWString& section, int32_t index) {
    mVisible[index] = file.GetBool(section, NumberedKey(u"Visibility%02d", index), mVisible[index] != 0) ? 1 : 0;
    mColors[index] = file.GetColor(section, NumberedKey(u"Color%02d", index), mColors[index]);
    mNames[index] = file.GetString(section, NumberedKey(u"Name%02d", index), mNames[index]);
    mProtected[index] = file.GetBool(section, NumberedKey(u"Protected%02d", index), mProtected[index] != 0) ? 1 : 0;
    mPasswords[index] = file.GetString(section, NumberedKey(u"Password%02d", index), mPasswords[index]);
}

void cLayerColorGroups::WriteEntry(cConfigFileInterface& file, const cWString& section, int32_t index) const {
    file.SetBool(section, NumberedKey(u"Visibility%02d", index), mVisible[index] != 0);
    file.SetColor(section, NumberedKey(u"Color%02d", index), mColors[index]);
    file.SetString(section, NumberedKey(u"Name%02d", index), mNames[index]);
    file.SetBool(section, NumberedKey(u"Protected%02d", index), mProtected[index] != 0);
    // Kept as plain text: the file format has no other form, and the lock is no protection (see the header).
    file.SetString(section, NumberedKey(u"Password%02d", index), mPasswords[index]);
}

// Leaves the two display flag arrays as they are; LoadWithDisplayFlags reads them too.
void cLayerColorGroups::Load(const cConfigFileInterface& file, const cWString& section) {
    for (int32_t index = 0; index < kCount; ++index) {
        ReadEntry(file, section, index);
    }
}

void cLayerColorGroups::Save(cConfigFileInterface& file, const cWString& section) const {
    for (int32_t index = 0; index < kCount; ++index) {
        WriteEntry(file, section, index);
    }
}

void cLayerColorGroups::LoadWithDisplayFlags(const cConfigFileInterface& file, const cWString& section) {
    for (int32_t index = 0; index < kCount; ++index) {
        ReadEntry(file, section, index);
        mImageMarkDisplayed[index] =
            file.GetBool(section, NumberedKey(u"ImageMarkDisplayed%02d", index), mImageMarkDisplayed[index] != 0) ? 1 : 0;
        mLayerGroupDisplayed[index] =
            file.GetBool(section, NumberedKey(u"LayerGroupDisplayed%02d", index), mLayerGroupDisplayed[index] != 0) ? 1 : 0;
    }
}

// Writes the same keys as Save plus two more per entry, so a section written here can also be read
// by plain Load.
void cLayerColorGroups::SaveWithDisplayFlags(cConfigFileInterface& file, const cWString& section) const {
    for (int32_t index = 0; index < kCount; ++index) {
        WriteEntry(file, section, index);
        file.SetBool(section, NumberedKey(u"ImageMarkDisplayed%02d", index), mImageMarkDisplayed[index] != 0);
        file.SetBool(section, NumberedKey(u"LayerGroupDisplayed%02d", index), mLayerGroupDisplayed[index] != 0);
    }
}

// Overwrites the whole default set, including values loaded or set earlier. Sets that already
// exist keep their own copies.
void SetBuiltInColorGroupDefaults() {
    cDefaultSet& defaults = Defaults();
    defaults.names[0] = nBase::nUserInteraction::LocalizedText(kTextNoGroup);
    // A snapshot of the scheme colour at this moment; later scheme changes reach callers of
    // GetColor but not this stored value.
    defaults.colors[0] = SchemeDefaultColor();
    for (int32_t index = 1; index < kCount; ++index) {
        defaults.names[index] = nBase::nUserInteraction::LocalizedText(kGroupNameIdBase + index);
        defaults.colors[index] = kBuiltInColors[index];
    }
}

// Starts again from the built-in values, so a group the configuration says nothing about returns
// to its built-in name and colour rather than keeping one set earlier in the session.
void LoadColorGroupDefaults() {
    SetBuiltInColorGroupDefaults();
    cDefaultSet& defaults = Defaults();
    nClipInfo::cClipInfoHooks& hooks = nClipInfo::Hooks();
    // Entry 0 is neither read nor written in the configuration, since it follows the colour
    // scheme. These keys have a dot, as in "Color.03", unlike the ones in a set's own section.
    for (int32_t index = 1; index < kCount; ++index) {
        defaults.names[index] =
            hooks.GetConfigString(kDefaultsSection, NumberedKey(u"Name.%02d", index), defaults.names[index]);
        const cWString text =
            hooks.GetConfigString(kDefaultsSection, NumberedKey(u"Color.%02d", index), RgbText(defaults.colors[index]));
        int32_t red = 0;
        int32_t green = 0;
        int32_t blue = 0;
        // A value without three numbers keeps the colour; numbers out of range are held to 0-255 so that one channel
        // cannot spill into the others.
        if (ScanWide(text.Text(), u"%d %d %d", &red, &green, &blue) == 3) {
            // For example "300 -5 20" is stored as Rgb(255, 0, 20).
            defaults.colors[index] = Rgb(Clamp255(red), Clamp255(green), Clamp255(blue));
        }
    }
}

void SaveColorGroupDefaults() {
    const cDefaultSet& defaults = Defaults();
    nClipInfo::cClipInfoHooks& hooks = nClipInfo::Hooks();
    for (int32_t index = 1; index < kCount; ++index) {
        hooks.SetConfigString(kDefaultsSection, NumberedKey(u"Name.%02d", index), defaults.names[index]);
        hooks.SetConfigString(kDefaultsSection, NumberedKey(u"Color.%02d", index), RgbText(defaults.colors[index]));
    }
}

// Changes the defaults in memory only; SaveColorGroupDefaults has to be called to write them to
// the configuration. Protected entries are taken over like the others.
void SetColorGroupDefaults(const cLayerColorGroups& groups) {
    cDefaultSet& defaults = Defaults();
    for (int32_t index = 0; index < kCount; ++index) {
        defaults.names[index] = groups.GetStoredName(index);
        defaults.colors[index] = groups.GetStoredColor(index);
    }
}

cWString GetColorGroupDefaultName(int32_t index) {
    return IsEntry(index) ? Defaults().names[index] : cWString();
}

uint32_t GetColorGroupDefaultColor(int32_t index) {
    return IsEntry(index) ? Defaults().colors[index] : 0;
}

// Fills the caller's arrays in place, so they must hold valid values beforehand: entries whose
// line is missing or malformed stay as they were. Returns the open error with both arrays
// untouched, and otherwise 0, even if the file has fewer lines than the table.
int32_t ImportColorGroups(const cFilePath& path, uint32_t colors[cLayerColorGroups::kCount],
                          cWString names[cLayerColorGroups::kCount]) {
    cFileBasicBuffered file;
    const int32_t opened = file.OpenRead(path);
    if (opened != 0) {
        return opened;
    }
    char line[kImportLineBytes + 1];
    for (int32_t index = 0; index < kCount; ++index) {
        if (!ReadImportLine(file, line)) {
            break;
        }
        // The system code page is UTF-8 here, so a valid and an invalid line take the same decoder.
        const cWString text = MultiByteToWString(line, 1);
        // Both pointers refer to the buffer inside text, which therefore has to live until the
        // name has been copied out below.
        const char16_t* at = text.Text();
        const char16_t* end = at + text.Length();
        int32_t red = 0;
        int32_t green = 0;
        int32_t blue = 0;
        if (!ParseField(at, end, red) || !ParseField(at, end, green) || !ParseField(at, end, blue)) {
            // A malformed line, an empty one included, still uses up its index, so the lines after
            // it stay matched to their own entries.
            continue;
        }
        // Keeps the top byte the caller had and takes the low 8 bits of each number. Unlike the
        // configuration path, which clamps, this wraps: 300 becomes 44 and -1 becomes 255.
        colors[index] = (colors[index] & 0xff000000u) | (static_cast<uint32_t>(red) & 0xff) << 16 |
                        (static_cast<uint32_t>(green) & 0xff) << 8 | (static_cast<uint32_t>(blue) & 0xff);
        // Whatever follows the third number's blank is the name, further blanks included. A line
        // that ends right after the third number gives an empty name.
        names[index] = cWString(at, static_cast<int32_t>(end - at));
    }
    return 0;
}

int32_t ExportColorGroups(const cFilePath& path, const cLayerColorGroups& groups) {
    std::string text;
    // Entry 0 is written too, because the import takes the first line as entry 0; leaving it out
    // would shift every group by one. A line reads like "167 55 55 " followed by the name.
    for (int32_t index = 0; index < kCount; ++index) {
        const uint32_t color = groups.GetStoredColor(index);
        const cNarrowText name(groups.GetStoredName(index), true);
        // The temporary narrow text lives until the end of this statement, long enough for the
        // append to copy from it.
        text += cNarrowText(RgbText(color) + u" ", true).View();
        text += name.View();
        text += '\n';
    }
    // Written beside the target and renamed over it once complete: a failed export leaves the old file.
    return WriteWholeFile(path, text.data(), text.size());
}
