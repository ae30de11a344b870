/*
 * Keeps the toolkit's 47 colours and look settings and moves them between memory and settings
 * files. One table ties each colour number to its settings key, default value and display text,
 * and the constructor, loading, saving and name lookups all go through it. Three program-wide
 * objects live here: the current scheme, an optional pending copy meant for the next start, and a
 * lazily filled list of installed schemes. Painters read the current scheme by number. Loading
 * overlays a file on whatever the scheme already holds, so a scheme must have its defaults before
 * Load runs.
 */
#include "gui/color_scheme.h"

#include <algorithm>

#include "config/config_manager.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/pointer_array.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string_list.h"

namespace {

// One row of the table below. A row's position is its colour number, so inserting or moving a row
// renumbers the colours after it for callers, while settings files are unaffected because they go
// by key. The array size is fixed by kColorCount: a missing row would leave a null key at the end.
struct cSchemeColorInfo {
    const char16_t* key;
    uint32_t defaultColor;
    uint32_t textId; // the display name
};

// The colours by number: configuration key, the default scheme's value and the display name's text.
constexpr cSchemeColorInfo kSchemeColors[cColorScheme::kColorCount] = {
    {u"mDocumentBackground", 0xff343434, 60185},
    {u"mDesktopBackground", 0xff484848, 60150},
    {u"mNotesBackground", 0xffb6b6b6, 11060150},
    {u"mTooltipBackground", 0xff89a8a8, 11060151},
    {u"mTooltipText", 0xff000000, 11060152},
    {u"mNotificationBackground", 0xff80beff, 11060153},
    {u"mNotificationText", 0xff000000, 11060154},
    {u"mReqOutlineOut", 0xff343434, 60151},
    {u"mReqOutlineInLight", 0xff343434, 60152},
    {u"mReqOutlineInDark", 0xff343434, 60153},
    {u"mReqBackground", 0xff484848, 60154},
    {u"mReqDragBar", 0xff3e3e3e, 60155},
    {u"mReqDragBarSelected", 0xff3e3e3e, 60156},
    {u"mReqTitle", 0xff898989, 60157},
    {u"mReqSystem1", 0xffa84878, 60158},
    {u"mReqSystem2", 0xffa84878, 60159},
    {u"mGadgetBorder", 0xff343434, 60191},
    {u"mGadgetTextInside", 0xffb6b6b6, 60160},
    {u"mGadgetTextOutside", 0xffb6b6b6, 60161},
    {u"mGadgetTextSelectable", 0xffb6b6b6, 60162},
    {u"mGadgetTextBackground", 0xff3e5252, 60163},
    {u"mGadgetTextBackground2", 0xff354647, 60192},
    {u"mGadgetDefault", 0xffa84878, 60164},
    {u"mGadgetDefaultSelected", 0xffa84878, 60165},
    {u"mGadgetDefaultInvert", 0xff3e3e3e, 60166},
    {u"mGadgetAction", 0xff5c5c5c, 60167},
    {u"mGadgetActionSelected", 0xff607f80, 60168},
    {u"mGadgetCustom", 0xff3e5252, 60189},
    {u"mGadgetCustomSelected", 0xff5c5c5c, 60190},
    {u"mGadgetDialog", 0xff5c5c5c, 60169},
    {u"mGadgetDialogSelected", 0xff737373, 60170},
    {u"mGadgetDrag", 0xff5c5c5c, 60171},
    {u"mGadgetDragSelected", 0xff707070, 60172},
    {u"mGadgetStat", 0xff5c5c5c, 60173},
    {u"mGadgetStatSelected", 0xff4d6565, 60174},
    {u"mGadgetSlider", 0xff484848, 60175},
    {u"mGadgetSliderSelected", 0xff5c5c5c, 60176},
    {u"mGadgetTabs", 0xff575757, 60177},
    {u"mGadgetTabsSelected", 0xff4d6565, 60178},
    {u"mGadgetTabsText", 0xffb6b6b6, 60180},
    {u"mGadgetTabsTextSelected", 0xffb6b6b6, 60181},
    {u"mGadgetSeparatorDark", 0xff434343, 60182},
    {u"mGadgetSeparatorLight", 0xff525252, 60183},
    {u"mMenuShortcut", 0xff587474, 60184},
    {u"mGadgetElementCurrent", 0xff525858, 60187},
    {u"mGadgetElementDefault", 0xff484848, 60186},
    {u"mGadgetElementBehavior", 0xff3e5252, 60188},
};

// What a file that has the section but lacks the keys of colours 2..6 gets for them (older scheme files predate
// these colours).
constexpr uint32_t kLoadResetColors[5] = {0xffffffff, 0xffffffdc, 0xff000000, 0xff80beff, 0xff000000};

// Opaque black, given for a number that has no colour.
constexpr uint32_t kOutsideColor = 0xff000000;
constexpr const char16_t* kSysColorsSection = u"SysColors";

// Guards the table and mColors against numbers outside them; callers may pass any int32_t.
bool IsColorIndex(int32_t index) {
    return index >= 0 && index < cColorScheme::kColorCount;
}

// Joins prefix and name into one key, so several schemes can share a section: "p_" and "mLight"
// give "p_mLight", an empty prefix gives "mLight".
cWString SchemeKey(const cWString& prefix, const char16_t* name) {
    cWString key = prefix;
    key += name;
    return key;
}

// The straight brightness of a premultiplied colour: (3 G + 2 R + B) / 6.
int32_t Brightness(uint32_t color) {
    // Alpha 0 returns early because the division below would otherwise divide by zero.
    const uint32_t alpha = color >> 24;
    if (alpha == 0) {
        return 0;
    }
    uint32_t red = (color >> 16) & 0xff;
    uint32_t green = (color >> 8) & 0xff;
    uint32_t blue = color & 0xff;
    // Undoes the premultiplication with integer division: channel 64 at alpha 128 becomes 64 * 255
    // / 128 = 127.
    if (alpha != 255) {
        red = red * 255 / alpha;
        green = green * 255 / alpha;
        blue = blue * 255 / alpha;
    }
    // For 0xffa84878 this is (3 * 72 + 2 * 168 + 120) / 6 = 112. The weights add up to 6, so an
    // opaque grey gives back its own channel value.
    return int32_t((3 * green + 2 * red + blue) / 6);
}

// Owned here; null means that no scheme is pending.
cColorScheme* gPendingScheme = nullptr;
// Owned here together with the schemes in it; null until the first listing and again after
// FreeColorSchemeList.
cPointerArray* gInstalledSchemes = nullptr;

} // namespace

cColorScheme::cColorScheme() {
    ResetToDefaults();
}

// The constructor relies on this to set every field, since the numeric members have no
// initialisers of their own. A new field needs a line here too.
void cColorScheme::ResetToDefaults() {
    mName = u"Zavev";
    mIconSet = u"light";
    mLight = 0;
    mBorder = 0;
    mMirror = 0;
    mFlat = 1;
    for (int32_t i = 0; i < kColorCount; ++i) {
        mColors[i] = kSchemeColors[i].defaultColor;
    }
}

uint32_t cColorScheme::GetColor(int32_t index) const {
    return IsColorIndex(index) ? mColors[index] : kOutsideColor;
}

void cColorScheme::SetColor(int32_t index, uint32_t color) {
    if (IsColorIndex(index)) {
        mColors[index] = color;
    } else {
        // The colour passed in is ignored on this path. Changing colours leaves mIconSet stale
        // until such a call, which lets a caller set many colours and recompute once.
        mIconSet = ComputeIconSet();
    }
}

// Colours are compared with their alpha, so 0xfe343434 and 0xff343434 count as different.
bool cColorScheme::Equals(const cColorScheme& other) const {
    for (int32_t i = 0; i < kColorCount; ++i) {
        if (mColors[i] != other.mColors[i]) {
            return false;
        }
    }
    return mLight == other.mLight && mBorder == other.mBorder && mMirror == other.mMirror && mFlat == other.mFlat;
}

cWString cColorScheme::ComputeIconSet() const {
    int32_t sum = 0;
    for (int32_t i = 0; i < kColorCount; ++i) {
        sum += Brightness(mColors[i]);
    }
    // Compares the sum with 47 * 128 = 6016 instead of dividing. All colours at 127 sum to 5969
    // and give "light"; all at 128 reach 6016 exactly and give "dark".
    return cWString(sum < kColorCount * 128 ? u"light" : u"dark");
}

void cColorScheme::Load(const cConfigFileInterface& config, const cWString& section, const cWString& prefix) {
    // The strength is added to and taken from channels of 0 to 255: beyond 255 either way it changes nothing more, and
    // a stored 2147483647 overflowed the sum.
    mLight = std::clamp(config.GetInt(section, SchemeKey(prefix, u"mLight"), mLight), -255, 255);
    mBorder = config.GetBool(section, SchemeKey(prefix, u"mBorder"), mBorder != 0) ? 1 : 0;
    mMirror = config.GetBool(section, SchemeKey(prefix, u"mMirror"), mMirror != 0) ? 1 : 0;
    mFlat = config.GetBool(section, SchemeKey(prefix, u"mFlat"), mFlat != 0) ? 1 : 0;
    mName = config.GetString(section, SchemeKey(prefix, u"mName"), mName);
    // Must come before the colour loop: these values then serve as fallbacks, and keys present in
    // the file still win. Without the section colours 2 to 6 stay as they were.
    if (config.HasSection(section)) {
        for (int32_t i = 0; i < 5; ++i) {
            mColors[2 + i] = kLoadResetColors[i];
        }
    }
    for (int32_t i = 0; i < kColorCount; ++i) {
        mColors[i] = config.GetColor(section, SchemeKey(prefix, kSchemeColors[i].key), mColors[i]) | 0xff000000u;
    }
    // Read last because the fallback is computed from the colours just loaded. An absent key
    // therefore replaces the earlier icon set instead of keeping it.
    mIconSet = config.GetString(section, SchemeKey(prefix, u"mIconSet"), ComputeIconSet());
}

// The results are combined with &=, which does not short-circuit: after one refused value the
// remaining ones are still written. Alpha is written as it stands, although Load later discards
// it.
bool cColorScheme::Save(cConfigFileInterface& config, const cWString& section, const cWString& prefix) const {
    bool stored = config.SetInt(section, SchemeKey(prefix, u"mLight"), mLight);
    // Booleans as "1" and "0", which every reader of the file takes.
    stored &= config.SetInt(section, SchemeKey(prefix, u"mBorder"), mBorder != 0 ? 1 : 0);
    stored &= config.SetInt(section, SchemeKey(prefix, u"mMirror"), mMirror != 0 ? 1 : 0);
    stored &= config.SetInt(section, SchemeKey(prefix, u"mFlat"), mFlat != 0 ? 1 : 0);
    stored &= config.SetString(section, SchemeKey(prefix, u"mName"), mName);
    stored &= config.SetString(section, SchemeKey(prefix, u"mIconSet"), mIconSet);
    for (int32_t i = 0; i < kColorCount; ++i) {
        stored &= config.SetColor(section, SchemeKey(prefix, kSchemeColors[i].key), mColors[i]);
    }
    return stored;
}

cColorScheme& GetColorScheme() {
    // Made on first use, so that no start-up code in another file can read it before it holds the defaults.
    static cColorScheme current;
    return current;
}

uint32_t GetSchemeColor(int32_t index) {
    return GetColorScheme().GetColor(index);
}

cWString GetColorKey(int32_t index) {
    return cWString(IsColorIndex(index) ? kSchemeColors[index].key : u"ERROR");
}

cWString GetColorDisplayName(int32_t index) {
    if (!IsColorIndex(index)) {
        return cWString(u"ERROR");
    }
    return nBase::nUserInteraction::LocalizedText(kSchemeColors[index].textId);
}

// Overlays the settings on the current scheme without resetting it first, so values set earlier
// survive where the file has no key.
void LoadCurrentColorScheme() {
    const cConfigFile* config = cConfigManager::Get()->ConfigFile();
    if (config != nullptr) {
        GetColorScheme().Load(*config, cWString(kSysColorsSection), cWString());
    }
}

bool SaveCurrentColorScheme() {
    cConfigFile* config = cConfigManager::Get()->ConfigFile();
    return config != nullptr && GetColorScheme().Save(*config, cWString(kSysColorsSection), cWString());
}

bool SavePendingColorScheme() {
    cConfigFile* config = cConfigManager::Get()->ConfigFile();
    return config != nullptr && GetPendingColorScheme().Save(*config, cWString(kSysColorsSection), cWString());
}

// With nothing pending the reference is the current scheme itself, and a change made through it
// shows at once in GetSchemeColor.
cColorScheme& GetPendingColorScheme() {
    return gPendingScheme != nullptr ? *gPendingScheme : GetColorScheme();
}

void SetPendingColorScheme(const cColorScheme* scheme) {
    if (scheme == nullptr) {
        delete gPendingScheme;
        gPendingScheme = nullptr;
        return;
    }
    // An existing pending object is reused, so references to it stay valid across updates until a
    // null argument deletes it.
    if (gPendingScheme == nullptr) {
        gPendingScheme = new cColorScheme();
    }
    *gPendingScheme = *scheme;
}

const cPointerArray& ListColorSchemes() {
    if (gInstalledSchemes == nullptr) {
        gInstalledSchemes = new cPointerArray();
    }
    // A filled list marks the folder as read. An empty one does not, so the folder is tried again
    // on later calls, for instance once the installation becomes known.
    if (gInstalledSchemes->Count() > 0) {
        return *gInstalledSchemes;
    }
    cFilePath folder = cConfigManager::Get()->GetInstallFolder();
    if (folder.GetComponentCount() == 0) {
        return *gInstalledSchemes; // no installation known yet
    }
    folder.AppendComponent(cWString(u"colorschemes"));
    cWStringList names;
    if (!folder.ListNames(names)) {
        return *gInstalledSchemes;
    }
    const cWString extension(u"ini");
    for (int32_t i = 0; i < names.Count(); ++i) {
        cFilePath file = folder;
        file.AppendComponent(names[i]);
        // The extension matches in any case, and IsFile keeps out a folder that happens to be
        // called "Folder.ini".
        if (!file.GetExtensionName().EqualsNoCase(extension) || !file.IsFile()) {
            continue;
        }
        cColorScheme* scheme = new cColorScheme();
        gInstalledSchemes->Append(scheme);
        // The name is what comes before ".ini" in lower case only; "Blue.INI" gives an empty name.
        const int32_t end = names[i].Find(u".ini");
        // Set before Load, which keeps it when the file has no mName: "Blue.ini" gives "Blue",
        // whereas a stored mName replaces it.
        scheme->mName = end >= 0 ? cWString(names[i].Text(), end) : cWString();
        const cConfigFile config(file);
        scheme->Load(config, cWString(kSysColorsSection), cWString());
    }
    return *gInstalledSchemes;
}

// Pointers and references obtained from ListColorSchemes are invalid after this. A second call in
// a row does nothing.
void FreeColorSchemeList() {
    if (gInstalledSchemes == nullptr) {
        return;
    }
    for (int32_t i = 0; i < gInstalledSchemes->Count(); ++i) {
        // The cast restores the type the schemes were created with, so that their destructor runs.
        delete static_cast<cColorScheme*>((*gInstalledSchemes)[i]);
    }
    delete gInstalledSchemes;
    gInstalledSchemes = nullptr;
}
