/*
 * Keeps the list of preset curves, stores it with the editor's place, and carries out the preset
 * menu of the profile editor. LoadProfileEditorSettings has to run first: it creates the global
 * editor, gives it a rectangle that fits the screen, and fills the list. ShowPresetMenu then turns
 * a choice into an item number, and RunPresetItem applies it to the editor's profile or to the
 * list. SaveProfileEditorSettings writes everything back and releases the editor, the list and the
 * file chooser. The list and the chooser are shared by these functions without a lock.
 */
#include "panels/profile_presets.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "config/config_access.h"
#include "config/localisation.h"
#include "effects/values/profile.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/geometry.h"
#include "foundation/wide_string.h"
#include "gui/file_browser.h"
#include "gui/input_state.h"
#include "gui/interface_scale.h"
#include "gui/menu.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "gui/value_requester.h"
#include "image/rgba_block.h"
#include "panels/profile_editor.h"

namespace {

// The index in this list is the preset's identity: it numbers the stored entries and is the offset
// added to the menu's apply and delete items.
std::vector<std::unique_ptr<cProfile>> gProfilePresets;
// Made on first use by CurveChooser and released by SaveProfileEditorSettings, so it may be null
// between the two.
std::unique_ptr<cFileBrowser> gCurveChooser;
const cWString kProfileSection(u"ProfileEditor");
const cWString kCurveSection(u"Curve");
constexpr int32_t kBuiltInPresets = 10;
// Added to the window's height to get its width, so only the height is stored.
constexpr int32_t kEditorColumn = 98;

// Loading and saving must build the same prefix, or stored presets are no longer found. Index 3
// gives Preset_03_, index 100 gives Preset_100_.
cWString PresetPrefix(int32_t index) {
    return cWString::Format(u"Preset_%02d_", index);
}

// Text that is not a number reads as 0, which the caller's range checks then replace with a usable
// value.
int32_t ReadSetting(const char16_t* key, int32_t fallback) {
    char text[64];
    GetConfigStringA(kProfileSection, cWString(key), text, cWString::Format(u"%d", fallback), int32_t(sizeof text));
    return int32_t(std::atol(text));
}

cFileBrowser& CurveChooser() {
    if (gCurveChooser == nullptr) {
        gCurveChooser = std::make_unique<cFileBrowser>();
        gCurveChooser->SetPattern(cWString(), cWString(u"*.prf"));
    }
    return *gCurveChooser;
}

} // namespace

int32_t GetProfilePresetCount() {
    return int32_t(gProfilePresets.size());
}

// The list keeps ownership. The pointer outlives additions, since the vector holds pointers, but
// not the deletion of that preset.
cProfile* GetProfilePreset(int32_t index) {
    return index >= 0 && size_t(index) < gProfilePresets.size() ? gProfilePresets[size_t(index)].get() : nullptr;
}

void AddProfilePreset(const cProfile& profile, const cWString& name) {
    // A copy under another name: the profile's stored form with the name replaced, read into a new profile.
    cConfigFile scratch{cFilePath()};
    profile.Save(scratch, kCurveSection, cWString());
    // Must follow Save, which writes the profile's own name under this key.
    scratch.SetString(kCurveSection, cWString(u"Name"), name);
    auto preset = std::make_unique<cProfile>(name);
    *preset = profile;
    preset->Load(scratch, kCurveSection, cWString());
    gProfilePresets.push_back(std::move(preset));
}

// Later presets move down by one, so indices and menu items taken before the call no longer match.
// An index out of range is ignored.
void DeleteProfilePreset(int32_t index) {
    if (index >= 0 && size_t(index) < gProfilePresets.size())
        gProfilePresets.erase(gProfilePresets.begin() + index);
}

void FreeProfilePresets() {
    gProfilePresets.clear();
}

// Appends to the list, so the caller empties it first.
void LoadProfilePresets(const cConfigFileInterface& file, const cWString& section) {
    const int32_t count = file.GetInt(section, cWString(u"Preset Count"), -1);
    // A missing count means nothing was ever stored, and the built-in curves are used. A stored 0
    // is different: it leaves the list empty, so a user who deleted every preset does not get them
    // back.
    if (count == -1) {
        for (int32_t type = 0; type < kBuiltInPresets; ++type)
            gProfilePresets.push_back(std::make_unique<cProfile>(type));
        return;
    }
    for (int32_t i = 0; i < std::min(count, 10000); ++i) {
        gProfilePresets.push_back(std::make_unique<cProfile>(cWString()));
        gProfilePresets.back()->Load(file, section, PresetPrefix(i));
    }
}

void SaveProfilePresets(cConfigFileInterface& file, const cWString& section) {
    // The count bounds what is read back; entries left in the file from a longer list are not
    // removed here, but the loader stops before them.
    file.SetInt(section, cWString(u"Preset Count"), GetProfilePresetCount());
    for (int32_t i = 0; i < GetProfilePresetCount(); ++i)
        gProfilePresets[size_t(i)]->Save(file, section, PresetPrefix(i));
}

bool LoadProfileCurveFile(cProfile& profile, const char* path) {
    cConfigFile file(cFilePath(MultiByteToWString(path, 0)));
    // Checked before Load, so a file without the curve section leaves the profile as it was.
    if (file.IsUnreadable() || !file.HasSection(kCurveSection))
        return false;
    return profile.Load(file, kCurveSection, cWString());
}

bool SaveProfileCurveFile(const cProfile& profile, const char* path) {
    cConfigFile file(cFilePath(MultiByteToWString(path, 0)));
    if (file.IsUnreadable())
        return false;
    profile.Save(file, kCurveSection, cWString());
    return file.SaveIfModified() == 0;
}

void LoadProfileEditorSettings() {
    CreateGlobalProfileEditor();
    cPanelProfileEditor* editor = GetGlobalProfileEditor();
    if (editor == nullptr)
        return;
    // A stored height is held to what a window may have (4096, as the custom panels hold theirs): 2147483647
    // overflowed the width that follows it.
    const int32_t storedHeight = ReadSetting(u"WIN_H", 191);
    // A height of 190 or less, including the 0 from unreadable text, becomes 191. The width then
    // lies between 289 and 4194.
    const int32_t height = storedHeight <= 190 ? 191 : std::min(storedHeight, 4096);
    const int32_t width = height + kEditorColumn;
    const int32_t scale = std::max(UiScale(1), 1);
    int32_t px = 0, py = 0;
    // The popup position is in pixels and serves only as the fallback where no place is stored;
    // dividing by the scale brings it to interface units.
    GetPopupPosition(px, py, UiScale(width), UiScale(height));
    int32_t sx = 0, sy = 0, sw = 0, sh = 0;
    GetScreenArea(&sx, &sy, &sw, &sh);
    // A place beyond the screen is moved back onto it below: held to the screen first, it cannot overflow.
    int32_t x = std::min(ReadSetting(u"WIN_X", px / scale), sw / scale);
    // With scale 1, a screen 1920 wide and a window 289 wide, a stored 1800 would end at 2089, so
    // x becomes 1631. On a screen narrower than the window the result is negative, and the next
    // check puts it at 10.
    if (x > 0 && UiScale(x + width) > sw)
        x = sw / scale - width;
    if (x <= 0)
        x = 10;
    int32_t y = std::min(ReadSetting(u"WIN_Y", py / scale), sh / scale);
    if (y > 0 && UiScale(y + height) > sh)
        y = sh / scale - height;
    if (y <= 0)
        y = 10;
    editor->SetRect(cIntRect{false, x, y, width, height});
    // Emptied before filling, so a second call does not double the presets.
    FreeProfilePresets();
    if (const cConfigFileInterface* file = GetConfigFile(nullptr))
        LoadProfilePresets(*file, kProfileSection);
    else
        for (int32_t type = 0; type < kBuiltInPresets; ++type)
            gProfilePresets.push_back(std::make_unique<cProfile>(type));
    CurveChooser().SetDirectory(GetConfigString(kProfileSection, cWString(u"Path"), cWString()));
}

void SaveProfileEditorSettings() {
    cPanelProfileEditor* editor = GetGlobalProfileEditor();
    if (editor == nullptr)
        return;
    cIntRect rect = editor->GetRect();
    // The open window may have been moved, so its current place replaces the stored one. It is
    // read before Close, which deletes the window.
    if (cAIRequester* window = editor->GetRequester()) {
        rect.x = (window->mX + window->mInnerLeft) / std::max(UiScale(1), 1);
        rect.y = (window->mY + window->mInnerTop) / std::max(UiScale(1), 1);
        editor->Close();
    }
    SetConfigString(kProfileSection, cWString(u"WIN_X"), cWString::Format(u"%d", rect.x));
    SetConfigString(kProfileSection, cWString(u"WIN_Y"), cWString::Format(u"%d", rect.y));
    SetConfigString(kProfileSection, cWString(u"WIN_H"), cWString::Format(u"%d", rect.height));
    // Has to come before FreeProfilePresets below, or a count of 0 would be stored and the next
    // start would show no presets.
    if (cConfigFile* file = GetConfigFile(nullptr))
        SaveProfilePresets(*file, kProfileSection);
    if (gCurveChooser != nullptr)
        SetConfigString(kProfileSection, cWString(u"Path"), gCurveChooser->GetPath());
    gCurveChooser.reset();
    DeleteGlobalProfileEditor();
    FreeProfilePresets();
}

void EvaluateProfileForPlugin(cProfile& profile, float* values, int32_t count) {
    if (values == nullptr || count < 1)
        return;
    // The table comes back from the curve's right end to its left, so the loop reverses it: with a
    // count of 3, values[0] is table[2] and values[2] is table[0]. Dividing by 65535 maps the
    // 16-bit range to 0 to 1.
    std::vector<uint16_t> table(size_t(count) + 1, 0);
    profile.EvaluateTable16(table.data(), double(count - 1));
    for (int32_t i = 0; i < count; ++i)
        values[i] = float(table[size_t(count - 1 - i)]) / 65535.0f;
}

bool cPanelProfileEditor::RunPresetItem(int32_t item, const char* file, const cWString& name) {
    cProfile* profile = GetProfile();
    if (profile == nullptr || item < 0)
        return false;
    bool changed = false;
    if (item == kPresetMenuLoad) {
        changed = file != nullptr && LoadProfileCurveFile(*profile, file);
    } else if (item == kPresetMenuSave) {
        // Saving, adding and deleting return at once, because the edited curve stays the same and
        // needs no redraw. For saving, the result tells whether the file was written.
        return file != nullptr && SaveProfileCurveFile(*profile, file);
    } else if (item == kPresetMenuReset) {
        profile->Reset();
        changed = true;
    } else if (item == kPresetMenuAdd) {
        AddProfilePreset(*profile, name);
        return true;
    } else if (item >= kPresetMenuApply && item < kPresetMenuApply + GetProfilePresetCount()) {
        *profile = *GetProfilePreset(item - kPresetMenuApply);
        changed = true;
    } else if (item >= kPresetMenuDelete && item < kPresetMenuDelete + GetProfilePresetCount()) {
        DeleteProfilePreset(item - kPresetMenuDelete);
        return true;
    }
    if (changed) {
        UpdateModeLabel();
        Redraw();
        if (!IsOpen() && this == GetGlobalProfileEditor())
            NotifyProfileChanged();
    }
    return changed;
}

// The picture keeps the curve area's proportions with the shorter side at 41 pixels: an area of
// 200 x 100 gives 82 x 41. Null is returned for an empty area, a side above 4096 (an area of 100 x
// 1 would give 4100) or an image without pixels.
std::unique_ptr<cRGBABlock> MakeProfileThumbnail(const cProfile& profile, int32_t areaWidth, int32_t areaHeight) {
    if (areaWidth <= 0 || areaHeight <= 0)
        return nullptr;
    constexpr int32_t kSide = 41;
    const bool wide = areaWidth >= areaHeight;
    const int32_t width = wide ? std::max(kSide, int32_t(int64_t(kSide) * areaWidth / areaHeight)) : kSide;
    const int32_t height = wide ? kSide : std::max(kSide, int32_t(int64_t(kSide) * areaHeight / areaWidth));
    if (width > 4096 || height > 4096)
        return nullptr;
    auto image = std::make_unique<cRGBABlock>(width, height);
    if (!image->HasPixels())
        return nullptr;
    const uint32_t white = 0xFFFFFFFFu;
    image->Fill(&white);
    std::vector<float> values(size_t(width) + 1, 0.0f);
    profile.EvaluateTableFloat(values.data(), double(width - 1));
    const cRGBAPixel black{0, 0, 0, 255};
    for (int32_t x = 0; x < width; ++x) {
        // The table runs from the curve's right end to its left.
        const double v = std::clamp(double(values[size_t(width - 1 - x)]), 0.0, 1.0);
        // Rows above the curve turn black and those below stay white. At height 41 a value of 0.25
        // gives 30 black rows and 11 white; a value of 1 leaves the column white, 0 makes it all
        // black.
        const int32_t bottom = int32_t((1.0 - v) * height);
        for (int32_t y = 0; y < bottom; ++y)
            image->At(x, y) = black;
    }
    return image;
}

void cPanelProfileEditor::ShowPresetMenu() {
    // The presets' pictures live until the menu has closed.
    std::vector<std::unique_ptr<cRGBABlock>> thumbnails;
    int32_t areaWidth = 0;
    int32_t areaHeight = 0;
    // Without a size for the curve area, 1 x 1 gives square pictures of 41 x 41.
    if (!CurveSize(&areaWidth, &areaHeight)) {
        areaWidth = 1;
        areaHeight = 1;
    }
    // One entry per preset, even when the picture is null, so that index i fits both lists when
    // the items are added.
    for (int32_t i = 0; i < GetProfilePresetCount(); ++i)
        thumbnails.push_back(MakeProfileThumbnail(*GetProfilePreset(i), areaWidth, areaHeight));
    cAIMenu menu;
    menu.AddItem(GetLocalizedText(22630), kPresetMenuLoad, 0, nullptr, nullptr);
    menu.AddItem(GetLocalizedText(22631), kPresetMenuSave, 0, nullptr, nullptr);
    menu.AddItem(GetLocalizedText(22632), kPresetMenuReset, 0, nullptr, nullptr);
    menu.AddSeparator();
    menu.AddItem(GetLocalizedText(22633), kPresetMenuAdd, 0, nullptr, nullptr);
    menu.AddSeparator();
    // The same presets are listed twice, first in the submenu that applies them, then in the one
    // that deletes them.
    for (int32_t group = 0; group < 2; ++group) {
        menu.PushPath(GetLocalizedText(group == 0 ? 22634 : 22635));
        for (int32_t i = 0; i < GetProfilePresetCount(); ++i)
            menu.AddItem(GetProfilePreset(i)->GetName(), (group == 0 ? kPresetMenuApply : kPresetMenuDelete) + i,
                         kMenuItemEscapeSlash, nullptr, thumbnails[size_t(i)].get());
        menu.PopPath();
        if (group == 0)
            menu.AddSeparator();
    }
    const int32_t item = menu.Popup(0);
    if (item == kPresetMenuLoad || item == kPresetMenuSave) {
        cFileBrowser& chooser = CurveChooser();
        // Nothing runs unless the chooser is confirmed. The narrow path is a temporary that lasts
        // until RunPresetItem returns.
        if (chooser.Run(item == kPresetMenuLoad ? 1 : 0))
            RunPresetItem(item, std::string(cNarrowText(chooser.GetPath()).View()).c_str(), cWString());
    } else if (item == kPresetMenuAdd) {
        cWString name;
        if (RequestString(GetLocalizedText(22636), &name) == 0)
            RunPresetItem(item, nullptr, name);
    } else {
        // Also reached when the menu gives no known item; RunPresetItem then changes nothing.
        RunPresetItem(item, nullptr, cWString());
    }
}
