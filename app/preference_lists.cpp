/*
 * Drop-down lists of the preferences window and the colour scheme's pick, load and save actions.
 * RunPreferenceList fills a menu for a gadget, pops it up and hands the chosen id to
 * ApplyPreferenceChoice, which stores the setting and then refreshes the gadget from
 * PreferenceValueLabel, so a label is read back from the live setting. Builder and applier share
 * no table of ids: some lists use the value itself, others an index or the value plus one, and
 * both switches must agree for each gadget. The language and template lists also leave the names
 * they found in a shared static state, which must stay untouched between the popup and the choice.
 */
#include "app/preference_lists.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "app/command_line.h"
#include "app/main_settings.h"
#include "app/preferences_panel.h"
#include "app/system_dialogs.h"
#include "config/config_access.h"
#include "config/config_manager.h"
#include "config/localisation.h"
#include "config/project_templates.h"
#include "document/multi_project.h"
#include "document/project_info.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/pointer_array.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string_list.h"
#include "gui/background_effect.h"
#include "gui/color_scheme.h"
#include "gui/cursor_shapes.h"
#include "gui/file_browser.h"
#include "panels/color_scheme_save_dialog.h"
#include "gui/interface_scale.h"
#include "gui/menu.h"
#include "gui/messages.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "image/rgba_block.h"
#include "network/proxy_web.h"
#include "shell/wintab_input.h"
#include "sound/sound_data.h"
#include "timeline/timeline_audio.h"

namespace {

namespace nIds = nPreferenceIds;

// LanguageLabel adds 100 times the first letter's index plus the second's to this base.
constexpr uint32_t kPrefListLanguageTextBase = 77700000;
constexpr uint32_t kTextPrefListLanguageWarning = 21144;
constexpr uint32_t kTextPrefListWintab = 11021151;
constexpr uint32_t kTextPrefListNoWintab = 11021152;
constexpr uint32_t kTextPrefListBackupsBeside = 11021146;
constexpr uint32_t kTextPrefListBackupsInFolder = 11021147;
constexpr uint32_t kTextPrefListOtherScheme = 21215;
constexpr uint32_t kTextPrefListScaleMessage = 11001304;
constexpr uint32_t kTextPrefListNoTemplate = 121331;
constexpr uint32_t kTextPrefListFirstTooltipMode = 28751;
constexpr uint32_t kTextPrefListFirstScrubMode = 121300;
constexpr uint32_t kTextPrefListSystemDialogs = 21235;
constexpr uint32_t kTextPrefListOwnBrowser = 11021235;
constexpr uint32_t kTextPrefListFirstBehaviour = 11030057;
// Shown as the label when the stored scrub mode or sampling rate is none of the values the list
// offers.
constexpr char16_t kPrefListUnlisted[] = u"*****";
// The item flag that keeps a template's name whole (a '/' in it makes no submenu).
constexpr uint32_t kPrefListTemplateItemFlags = kMenuItemNoSplit;

// The requester effect kinds in list order, with their names.
constexpr std::array<std::pair<int32_t, uint32_t>, 7> kPrefListEffectKinds = {{{16, 11060159},
                                                                      {13, 11060160},
                                                                      {14, 11060161},
                                                                      {10, 11060162},
                                                                      {11, 11060163},
                                                                      {12, 11060164},
                                                                      {15, 11060165}}};
// The same text as kind 12 in the table above, so an unlisted kind reads like that one.
constexpr uint32_t kTextPrefListUnknownEffect = 11060164;
// The position in this array is the cursor style that gets stored, so reordering it changes the
// meaning of saved settings. PreferenceValueLabel repeats the size as a literal 8.
constexpr std::array<uint32_t, 8> kPrefListCursorNames = {21227, 21228, 21229, 21230, 21245, 21246, 21247, 21248};
// The menu id is the index plus one: 44100, at index 5, has id 6.
constexpr std::array<int32_t, 7> kPrefListSamplingRates = {8000, 11025, 12000, 22050, 24000, 44100, 48000};
// The start-up modes in list order: the item id is the mode + 1.
constexpr std::array<std::pair<int32_t, uint32_t>, 4> kPrefListStartupModes = {
    {{kStartupFromDefaults, 105121321}, {kStartupKeepSettings, 105121325}, {kStartupDialog, 105121322},
     {kStartupFromTemplate, 121323}}};

// What the lists built last hold, for the choice that follows: the data folder's names, the templates' file names
// and the colour swatches (freed when the colour list closes).
struct cPreferenceListState {
    // Holds every name found in the folder, not only the language files, because item ids index
    // this list directly.
    cWStringList languageFiles;
    std::vector<sProjectTemplate> templates;
    // Owns the images; the menu items hold plain pointers to them, so they have to live until the
    // popup has returned.
    std::vector<std::unique_ptr<cRGBABlock>> swatches;
};
// One instance serves all the lists, built on first use. A second list built before the first
// one's choice is applied would replace the names that choice refers to.
cPreferenceListState& PrefListListState() {
    static cPreferenceListState state;
    return state;
}

// Call this after the setting has been stored, since the text is computed from the current value.
// A null window means there is no gadget to update, and the setting still counts.
void PrefListShowLabel(cAIRequester* window, int32_t gadget) {
    if (window != nullptr)
        window->SetGadgetTextIfChanged(gadget, PreferenceValueLabel(gadget));
}

// Cuts at the first dot, so "fr.corvana.loc" gives "fr"; a name without a dot comes back whole.
cWString PrefListFirstPiece(const cWString& name) {
    const int32_t dot = name.FindChar(u'.');
    return dot < 0 ? name : cWString(name.Text(), dot);
}

void PrefListAddItem(cAIMenu& menu, const cWString& label, int32_t id, bool marked, uint32_t flags = 0) {
    menu.AddItem(label, id, flags | (marked ? kMenuItemMarked : 0u), nullptr, nullptr);
}

// The current scheme's index among the installed ones, or -1.
int32_t PrefListListedSchemeIndex() {
    // Schemes are compared by content through Equals, so an edited scheme no longer matches its
    // installed entry and gives -1. Among equal entries the first wins.
    const cPointerArray& schemes = ListColorSchemes();
    for (int32_t i = 0; i < schemes.Count(); ++i)
        if (static_cast<const cColorScheme*>(schemes[i])->Equals(GetColorScheme()))
            return i;
    return -1;
}

cWString PrefListEffectKindName(int32_t kind) {
    for (const auto& [value, text] : kPrefListEffectKinds)
        if (value == kind)
            return GetLocalizedText(text);
    return GetLocalizedText(kTextPrefListUnknownEffect);
}

void PrefListBuildLanguageList(cAIMenu& menu) {
    cPreferenceListState& state = PrefListListState();
    // Cleared before the manager is checked: without a manager the list stays empty, and the loop
    // below, which uses the pointer unchecked, does not run.
    state.languageFiles.Clear();
    cConfigManager* manager = cConfigManager::Get();
    if (manager != nullptr)
        cFilePath::Combine(manager->GetInstallFolder(), u"data").ListNames(state.languageFiles);
    const cWString current = GetLanguageName();
    for (int32_t i = 0; i < state.languageFiles.Count(); ++i) {
        cFilePath file = cFilePath::Combine(cFilePath::Combine(manager->GetInstallFolder(), u"data"),
                                            state.languageFiles[i]);
        // Skipped entries still use up their index. With "readme.txt" first and "fr.corvana.loc"
        // second, the only item shown has id 2, which PrefListApplyLanguage turns back into index
        // 1.
        if (file.IsDirectory() || !state.languageFiles[i].EndsWithNoCase(cWString(u".corvana.loc")))
            continue;
        const cWString language = PrefListFirstPiece(state.languageFiles[i]);
        PrefListAddItem(menu, LanguageLabel(language), i + 1, language == current);
    }
}

// Relies on the file names left by PrefListBuildLanguageList. SetLanguage gets the full file name,
// not the shortened one used for the label.
void PrefListApplyLanguage(cAIRequester* window, int32_t id) {
    const cWStringList& files = PrefListListState().languageFiles;
    if (id < 1 || id > files.Count())
        return;
    SetLanguage(files[id - 1]);
    PrefListShowLabel(window, nIds::kLanguage);
    nBase::nUserInteraction::WarningDefaultButton(GetLocalizedText(kTextPrefListLanguageWarning));
}

// The ids are 1 for Wintab and 0 for without. The sub-tablet row is rebuilt because the preference
// it goes with has just changed.
void PrefListApplyPenInput(cAIRequester* window, int32_t id) {
    if (id != 0 && id != 1)
        return;
    SetWintabPreferred(id == 1);
    PrefListShowLabel(window, nIds::kPenInput);
    if (window != nullptr)
        RebuildSubTabletRow(window);
}

void PrefListApplyReminderMode(cAIRequester* window, int32_t id) {
    if (id < 0 || id > 2)
        return;
    cPreferencesValues& values = PreferencesValues();
    const bool changed = values.reminderMode != id;
    values.reminderMode = id;
    // Saving automatically needs at least two backups here: with backups at 0 or 1, choosing this
    // mode raises the count to 2 and updates its field. This happens even when the mode was
    // already selected, so it stays outside the test on changed.
    if (values.backups < 2 && id == kSaveAlarmSave) {
        values.backups = 2;
        if (window != nullptr)
            cAIRequester::SetStringGadgetText(window, nIds::kBackups, cWString::Format(u"%d", values.backups));
    }
    if (changed)
        PrefListShowLabel(window, nIds::kReminderMode);
}

void PrefListApplyBackupFolder(cAIRequester* window, int32_t id) {
    cPreferencesValues& values = PreferencesValues();
    if (id == 1) {
        // The browser starts from the stored folder and writes its answer into the same string.
        cWString folder = values.backupFolder.GetText();
        // Cancelling leaves both the folder and the mode as they were, because neither is assigned
        // before this point.
        if (!BrowseForFolder(folder, cWString(), cWString()))
            return;
        values.backupFolder = cFilePath(folder);
        values.backupFolderMode = 1;
    } else if (id == 0) {
        // Only the mode changes; the folder is kept and is offered again the next time id 1 is
        // chosen.
        values.backupFolderMode = 0;
    } else {
        return;
    }
    // The list hangs on kBackupFolderButton, but the text belongs to the separate kBackupFolder
    // field.
    if (window != nullptr)
        cAIRequester::SetStringGadgetText(window, nIds::kBackupFolder, PreferenceValueLabel(nIds::kBackupFolder));
}

void PrefListApplyScheme(cAIRequester* window, int32_t id) {
    // The id is an index into the installed schemes, fetched again here, so their order must not
    // change while the menu is open.
    const cPointerArray& schemes = ListColorSchemes();
    if (id < 0 || id >= schemes.Count())
        return;
    // Overwrites the current scheme as a whole, including edits not saved to a file; the gadgets
    // showing its colours are then refreshed together.
    GetColorScheme() = *static_cast<const cColorScheme*>(schemes[id]);
    RefreshSchemeGadgets(window);
}

void PrefListBuildColorList(cAIMenu& menu) {
    cPreferenceListState& state = PrefListListState();
    state.swatches.clear();
    for (int32_t i = 0; i < cColorScheme::kColorCount; ++i) {
        // The vector may move its unique_ptrs as it grows, but the blocks themselves stay put, so
        // the pointers already given to the menu remain valid.
        state.swatches.emplace_back(MakeSchemeSwatch(GetColorScheme().GetColor(i)));
        menu.AddItem(GetColorDisplayName(i), i, i == GetEditedSchemeColor() ? kMenuItemMarked : 0u, nullptr,
                     state.swatches.back().get());
    }
}

void PrefListApplyColor(cAIRequester* window, int32_t id) {
    if (id < 0 || id >= cColorScheme::kColorCount)
        return;
    // Only selects which colour the swatch and its controls edit; the scheme itself is not
    // changed.
    SetEditedSchemeColor(id);
    PrefListShowLabel(window, nIds::kSchemeColor);
    RefreshSchemeGadgets(window);
}

void PrefListApplyScale(cAIRequester* window, int32_t id) {
    if (id < 1 || id > 3)
        return;
    // The message comes first, and the new scale is stored once ShowMessage returns.
    ShowMessage(GetLocalizedText(kTextPrefListScaleMessage));
    SetConfiguredUiScale(id);
    PrefListShowLabel(window, nIds::kInterfaceScale);
}

// The id is the effect kind itself, so any positive number is accepted, listed or not.
void PrefListApplyEffectKind(cAIRequester* window, int32_t id) {
    if (id <= 0)
        return;
    GetBackgroundEffect()->mType = id;
    PrefListShowLabel(window, nIds::kEffectKind);
    // The power is stored as a fraction and shown as a rounded percentage: 0.337 becomes 33.7,
    // plus 0.5 is 34.2, cut to 34.
    if (window != nullptr)
        cAIRequester::SetStringGadgetText(window, nIds::kEffectPower,
                                          cWString::Format(u"%d", int32_t(GetBackgroundEffect()->mPower * 100.0 + 0.5)));
    // Open requesters draw this effect, so they are redrawn for the new kind to show.
    RedrawAllRequesters(false);
}

void PrefListApplyCursor(cAIRequester* window, int32_t id) {
    if (id < 0)
        return;
    // An id past the last cursor name falls back to style 0 instead of being refused.
    GetMainSettings().cursorStyle = id < int32_t(kPrefListCursorNames.size()) ? id : 0;
    SetDefaultCursorStyle(GetMainSettings().cursorStyle);
    PrefListShowLabel(window, nIds::kCursor);
}

void PrefListBuildTemplateList(cAIMenu& menu) {
    std::vector<sProjectTemplate>& templates = PrefListListState().templates;
    // The same vector is read by PrefListApplyTemplate, where the item id is its index. No item is
    // marked as current.
    ListProjectTemplates(templates);
    for (int32_t i = 0; i < int32_t(templates.size()); ++i)
        PrefListAddItem(menu, templates[size_t(i)].Label(), i, false, kPrefListTemplateItemFlags);
}

void PrefListApplyTemplate(cAIRequester* window, int32_t id) {
    const std::vector<sProjectTemplate>& templates = PrefListListState().templates;
    if (id < 0 || id >= int32_t(templates.size()))
        return;
    SetStartupTemplate(templates[size_t(id)].fileName);
    if (window != nullptr)
        RebuildStartupTemplateRow(window);
}

// Takes the mode plus one, as BuildPreferenceList gives it; an id that matches no listed mode
// changes nothing. The template row is rebuilt because it goes with the start-up mode.
void PrefListApplyStartupMode(cAIRequester* window, int32_t id) {
    for (const auto& [mode, text] : kPrefListStartupModes) {
        if (mode + 1 != id)
            continue;
        SetStartupMode(mode);
        PrefListShowLabel(window, nIds::kStartupMode);
        if (window != nullptr)
            RebuildStartupTemplateRow(window);
    }
}

// Serves both behaviour gadgets: the conditional expression below picks the field to assign, and
// every gadget other than kPreBehaviour writes postBehaviour.
void PrefListApplyBehaviour(cAIRequester* window, int32_t gadget, int32_t id) {
    if (id < 0 || id > 3)
        return;
    (gadget == nIds::kPreBehaviour ? LayerDefaults().preBehaviour : LayerDefaults().postBehaviour) = id;
    PrefListShowLabel(window, gadget);
}

// The colour pick's state: the swatch gadget's window and the colour it showed before.
struct cSchemePick {
    cAIRequester* window = nullptr;
    uint32_t color = 0;
};

void PrefListShowSwatch(cAIRequester* window, uint32_t color) {
    // Alpha is forced to full, so the swatch is opaque whatever the top byte of the colour holds.
    if (window != nullptr)
        window->SetGadgetColor(nIds::kSchemeSwatch, color | 0xFF000000u, 0);
}

// Callback of TrackPointerUntilClick, with the cSchemePick as its data. Each call previews the
// colour in the swatch, but only a call with a non-zero state records it as the pick.
int32_t PrefListFollowPickedColor(void* data, uint32_t color, int32_t state) {
    auto* pick = static_cast<cSchemePick*>(data);
    PrefListShowSwatch(pick->window, color);
    if (state != 0)
        pick->color = color | 0xFF000000u;
    return 1;
}

} // namespace

// Finds the language's name by its first two letters, ignoring case: "fr" gives b = 5 and c = 17,
// so text 77700517. Later letters are ignored, so names with the same first two share a text. A
// missing letter counts as 'a'.
cWString LanguageLabel(const cWString& name) {
    cWString lower;
    name.ToLower(lower);
    const int32_t b = lower.Length() > 0 ? int32_t(lower[0]) - 'a' : 0;
    const int32_t c = lower.Length() > 1 ? int32_t(lower[1]) - 'a' : 0;
    const cWString bracketed = cWString(u"[") + name + u"] ";
    // A character outside a to z has no text number, so the label shows the raw offsets: "1x"
    // becomes "[1x] -48-23".
    if (b < 0 || b > 25 || c < 0 || c > 25)
        return bracketed + cWString::Format(u"%d-%d", b, c);
    const cWString& text = GetLocalizedText(kPrefListLanguageTextBase + uint32_t(100 * b + c));
    // Without a translated text the bracketed name is shown, so the item is never blank.
    return text.IsEmpty() ? bracketed : text;
}

// Gives the text for a gadget from the setting as it is now, without changing anything. Values out
// of range are clamped, replaced by a default or shown as unlisted, since most of them index text
// numbers; a gadget not handled here gives an empty string.
cWString PreferenceValueLabel(int32_t gadget) {
    const cPreferencesValues& values = PreferencesValues();
    switch (gadget) {
    case nIds::kLanguage:
        return LanguageLabel(PrefListFirstPiece(GetLocFileName()));
    case nIds::kProxyScheme:
        return cProxyWeb::SchemeLabel(GetProxyWeb()->GetScheme());
    case nIds::kPenInput:
        return GetLocalizedText(IsWintabPreferred() ? kTextPrefListWintab : kTextPrefListNoWintab);
    case nIds::kReminderMode:
        return GetSaveAlarmModeText(values.reminderMode);
    case nIds::kBackupFolder:
        // Mode 1 shows the path itself, not the "in a folder" text that the list offers.
        return values.backupFolderMode == 1 ? values.backupFolder.GetText() : GetLocalizedText(kTextPrefListBackupsBeside);
    case nIds::kScheme: {
        // A scheme edited away from all installed ones has no index and gets the "other" text.
        const int32_t index = PrefListListedSchemeIndex();
        return index >= 0 ? static_cast<const cColorScheme*>(ListColorSchemes()[index])->mName
                          : cWString(GetLocalizedText(kTextPrefListOtherScheme));
    }
    case nIds::kSchemeColor:
        return GetColorDisplayName(GetEditedSchemeColor());
    case nIds::kInterfaceScale:
        return cWString::Format(u"%d", GetConfiguredUiScale());
    case nIds::kEffectKind:
        return PrefListEffectKindName(GetBackgroundEffect()->mType);
    case nIds::kTooltips:
        return GetLocalizedText(kTextPrefListFirstTooltipMode + uint32_t(std::clamp(GetTooltipMode(), 0, 2)));
    case nIds::kCursor: {
        const int32_t style = GetMainSettings().cursorStyle;
        // The style is checked before it indexes the array; anything outside 0 to 7 shows the
        // first name.
        return GetLocalizedText(kPrefListCursorNames[size_t(style >= 0 && style < 8 ? style : 0)]);
    }
    case nIds::kFileChooser:
        return GetLocalizedText(GetUseSystemFileDialogs() ? kTextPrefListSystemDialogs : kTextPrefListOwnBrowser);
    case nIds::kScrubMode: {
        const int32_t mode = GetScrubMode();
        return mode >= 0 && mode <= 2 ? cWString(GetLocalizedText(kTextPrefListFirstScrubMode + uint32_t(mode)))
                                      : cWString(kPrefListUnlisted);
    }
    case nIds::kSamplingRate: {
        const int32_t rate = nSound::GetMixerSamplingRate();
        for (const int32_t listed : kPrefListSamplingRates)
            if (listed == rate)
                return cWString::Format(u"%d", rate);
        return cWString(kPrefListUnlisted);
    }
    case nIds::kStartupMode:
        for (const auto& [mode, text] : kPrefListStartupModes)
            if (mode == GetStartupMode())
                return GetLocalizedText(text);
        // A mode missing from the table leaves the label empty.
        return cWString();
    case nIds::kStartupTemplate:
        return StartupTemplateLabel();
    case nIds::kPreBehaviour:
        return GetLocalizedText(kTextPrefListFirstBehaviour + uint32_t(std::clamp(LayerDefaults().preBehaviour, 0, 3)));
    case nIds::kPostBehaviour:
        return GetLocalizedText(kTextPrefListFirstBehaviour + uint32_t(std::clamp(LayerDefaults().postBehaviour, 0, 3)));
    default:
        return cWString();
    }
}

// Adds the gadget's items and marks the current value. False means there is no list to open, and
// the menu is then left as it came. An id changed here must be changed in ApplyPreferenceChoice
// too.
bool BuildPreferenceList(int32_t gadget, cAIMenu& menu) {
    switch (gadget) {
    case nIds::kLanguage:
        PrefListBuildLanguageList(menu);
        return true;
    case nIds::kPenInput:
        PrefListAddItem(menu, GetLocalizedText(kTextPrefListWintab), 1, IsWintabPreferred());
        PrefListAddItem(menu, GetLocalizedText(kTextPrefListNoWintab), 0, !IsWintabPreferred());
        return true;
    case nIds::kReminderMode:
        for (int32_t mode = 0; mode < 3; ++mode)
            PrefListAddItem(menu, GetSaveAlarmModeText(mode), mode, mode == PreferencesValues().reminderMode);
        return true;
    case nIds::kBackupFolderButton:
        PrefListAddItem(menu, GetLocalizedText(kTextPrefListBackupsBeside), 0, PreferencesValues().backupFolderMode == 0);
        PrefListAddItem(menu, GetLocalizedText(kTextPrefListBackupsInFolder), 1, PreferencesValues().backupFolderMode == 1);
        return true;
    case nIds::kScheme: {
        const cPointerArray& schemes = ListColorSchemes();
        for (int32_t i = 0; i < schemes.Count(); ++i) {
            const auto* scheme = static_cast<const cColorScheme*>(schemes[i]);
            PrefListAddItem(menu, scheme->mName, i, scheme->Equals(GetColorScheme()), kMenuItemNoSplit);
        }
        return true;
    }
    case nIds::kSchemeColor:
        PrefListBuildColorList(menu);
        return true;
    case nIds::kInterfaceScale:
        for (int32_t scale = 1; scale <= 3; ++scale)
            PrefListAddItem(menu, cWString::Format(u"%d", scale), scale, scale == GetConfiguredUiScale());
        return true;
    case nIds::kEffectKind:
        for (const auto& [kind, text] : kPrefListEffectKinds)
            PrefListAddItem(menu, GetLocalizedText(text), kind, kind == GetBackgroundEffect()->mType);
        return true;
    case nIds::kTooltips:
        for (int32_t mode = 0; mode < 3; ++mode)
            PrefListAddItem(menu, GetLocalizedText(kTextPrefListFirstTooltipMode + uint32_t(mode)), mode, mode == GetTooltipMode());
        return true;
    case nIds::kCursor:
        for (int32_t style = 0; style < int32_t(kPrefListCursorNames.size()); ++style)
            PrefListAddItem(menu, GetLocalizedText(kPrefListCursorNames[size_t(style)]), style,
                    style == GetMainSettings().cursorStyle);
        return true;
    case nIds::kFileChooser:
        // The id is the reverse of the flag: 0 stands for the system dialogs, 1 for the program's
        // own browser.
        PrefListAddItem(menu, GetLocalizedText(kTextPrefListSystemDialogs), 0, GetUseSystemFileDialogs());
        PrefListAddItem(menu, GetLocalizedText(kTextPrefListOwnBrowser), 1, !GetUseSystemFileDialogs());
        return true;
    case nIds::kScrubMode:
        // Ids run from 1 to 3 for modes 0 to 2, and the applier subtracts the one again.
        for (int32_t mode = 0; mode < 3; ++mode)
            PrefListAddItem(menu, GetLocalizedText(kTextPrefListFirstScrubMode + uint32_t(mode)), mode + 1, mode == GetScrubMode());
        return true;
    case nIds::kSamplingRate:
        for (int32_t i = 0; i < int32_t(kPrefListSamplingRates.size()); ++i)
            PrefListAddItem(menu, cWString::Format(u"%d", kPrefListSamplingRates[size_t(i)]), i + 1,
                    kPrefListSamplingRates[size_t(i)] == nSound::GetMixerSamplingRate());
        return true;
    case nIds::kStartupMode:
        for (const auto& [mode, text] : kPrefListStartupModes)
            PrefListAddItem(menu, GetLocalizedText(text), mode + 1, mode == GetStartupMode());
        return true;
    case nIds::kStartupTemplate:
        PrefListBuildTemplateList(menu);
        return true;
    case nIds::kProxyScheme:
        // Only while the proxy is on, as its field.
        if (!GetProxyWeb()->IsActive())
            return false;
        // The scheme number is its own id, and ApplyPreferenceChoice takes only positive ones.
        for (int32_t kind = cProxyWeb::kFirstScheme; kind <= cProxyWeb::kLastScheme; ++kind)
            PrefListAddItem(menu, cProxyWeb::SchemeLabel(kind), kind, kind == GetProxyWeb()->GetScheme());
        return true;
    case nIds::kPreBehaviour:
    case nIds::kPostBehaviour: {
        const int32_t current =
            gadget == nIds::kPreBehaviour ? LayerDefaults().preBehaviour : LayerDefaults().postBehaviour;
        for (int32_t value = 0; value < 4; ++value)
            PrefListAddItem(menu, GetLocalizedText(kTextPrefListFirstBehaviour + uint32_t(value)), value, value == current);
        return true;
    }
    default:
        return false;
    }
}

// Stores the choice for the gadget and updates what the window shows. The window may be null in
// most branches, where only the setting is stored.
void ApplyPreferenceChoice(cAIRequester* window, int32_t gadget, int32_t id) {
    // A popup result below zero ends here, so the branches below that test only an upper limit
    // need no check for negatives.
    if (id < 0)
        return;
    switch (gadget) {
    case nIds::kLanguage:
        PrefListApplyLanguage(window, id);
        break;
    case nIds::kPenInput:
        PrefListApplyPenInput(window, id);
        break;
    case nIds::kReminderMode:
        PrefListApplyReminderMode(window, id);
        break;
    case nIds::kBackupFolderButton:
        PrefListApplyBackupFolder(window, id);
        break;
    case nIds::kScheme:
        PrefListApplyScheme(window, id);
        break;
    case nIds::kSchemeColor:
        PrefListApplyColor(window, id);
        break;
    case nIds::kInterfaceScale:
        PrefListApplyScale(window, id);
        break;
    case nIds::kEffectKind:
        PrefListApplyEffectKind(window, id);
        break;
    case nIds::kTooltips:
        if (id <= 2) {
            SetTooltipMode(id);
            PrefListShowLabel(window, gadget);
        }
        break;
    case nIds::kCursor:
        PrefListApplyCursor(window, id);
        break;
    case nIds::kFileChooser:
        if (id <= 1) {
            SetUseSystemFileDialogs(id == 0);
            PrefListShowLabel(window, gadget);
        }
        break;
    case nIds::kScrubMode:
        if (id >= 1 && id <= 3) {
            SetScrubMode(id - 1);
            PrefListShowLabel(window, gadget);
        }
        break;
    case nIds::kSamplingRate:
        if (id >= 1 && id <= int32_t(kPrefListSamplingRates.size())) {
            nSound::SetMixerSamplingRate(kPrefListSamplingRates[size_t(id - 1)]);
            PrefListShowLabel(window, gadget);
        }
        break;
    case nIds::kStartupMode:
        PrefListApplyStartupMode(window, id);
        break;
    case nIds::kStartupTemplate:
        PrefListApplyTemplate(window, id);
        break;
    case nIds::kPreBehaviour:
    case nIds::kPostBehaviour:
        PrefListApplyBehaviour(window, gadget, id);
        break;
    case nIds::kProxyScheme:
        // Zero is refused as well. The whole proxy page is refreshed, not just this label.
        if (id > 0) {
            GetProxyWeb()->SetScheme(id);
            RefreshProxyPage(window);
        }
        break;
    default:
        break;
    }
}

// True means that a list was opened, not that a setting changed; false lets the caller know that
// the gadget has none.
bool RunPreferenceList(cAIRequester* window, int32_t gadget) {
    cAIMenu menu;
    if (!BuildPreferenceList(gadget, menu))
        return false;
    const int32_t id = menu.Popup(-1);
    // The images are dropped only after the popup has closed, as the menu draws from them. The
    // language and template names stay, because the next call still needs them.
    PrefListListState().swatches.clear();
    ApplyPreferenceChoice(window, gadget, id);
    return true;
}

cWString StartupTemplateLabel() {
    // An empty name, as when no template is set, is replaced by the "no template" text.
    const cWString name = ProjectTemplateName(GetStartupTemplate());
    return name.IsEmpty() ? GetLocalizedText(kTextPrefListNoTemplate) : name;
}

// Returns a new 14 by 14 block that the caller owns; PrefListBuildColorList puts it straight into
// a unique_ptr.
cRGBABlock* MakeSchemeSwatch(uint32_t color) {
    constexpr int32_t kSize = 14;
    auto* swatch = new cRGBABlock(kSize, kSize);
    const uint32_t fill = color | 0xFF000000u;
    swatch->Fill(&fill);
    const cRGBAPixel black = ArgbPixel(0xFF000000u);
    const cRGBAPixel white = ArgbPixel(0xFFFFFFFFu);
    for (int32_t i = 0; i < kSize; ++i) {
        swatch->PutPixel(kSize - 1, i, &white);
        swatch->PutPixel(i, kSize - 1, &white);
    }
    for (int32_t i = 0; i < kSize; ++i) {
        // The black edges go on after the white ones, so the two corners they share, (13, 0) and
        // (0, 13), end up black.
        swatch->PutPixel(i, 0, &black);
        swatch->PutPixel(0, i, &black);
    }
    return swatch;
}

// Lets the user take a colour from the screen for the scheme colour being edited, previewing it in
// the swatch meanwhile.
void PickSchemeColor(cAIRequester* window) {
    const int32_t index = GetEditedSchemeColor();
    cSchemePick pick{window, GetColorScheme().GetColor(index)};
    const uint32_t before = pick.color;
    // A zero result discards whatever the callback recorded, and the colour from before the
    // tracking is written back. The refresh afterwards also removes the last preview from the
    // swatch.
    if (TrackPointerUntilClick(&PrefListFollowPickedColor, &pick) == 0)
        pick.color = before;
    GetColorScheme().SetColor(index, pick.color);
    RefreshSchemeGadgets(window);
}

// Reads the file into the current scheme in place and names the scheme after the file. The caller
// refreshes the gadgets.
void LoadSchemeFromFile(const cWString& path) {
    const cFilePath file(path);
    const cConfigFile config(file);
    cColorScheme& scheme = GetColorScheme();
    const cWString fileName = file.GetFileName();
    int32_t dot = -1;
    // Walks to the last dot, so only the extension is cut: "dark.blue.ini" gives "dark.blue",
    // where PrefListFirstPiece would give "dark".
    for (int32_t at = fileName.FindChar(u'.'); at >= 0; at = fileName.FindChar(u'.', at + 1))
        dot = at;
    scheme.mName = dot < 0 ? fileName : cWString(fileName.Text(), dot);
    scheme.Load(config, cWString(u"SysColors"), cWString());
}

bool SaveSchemeToFile(const cWString& path) {
    cFilePath file(path);
    file.SetExtensionName(cWString(u"ini"));
    // The folder is remembered before anything is written, so the next dialog starts there even if
    // the save fails.
    SetConfigString(cWString(u"Main"), cWString(u"ColorPath"), file.GetParent().GetText());
    cConfigFile config(file);
    const cColorScheme copy = GetColorScheme();
    // Both steps must succeed: the scheme is put into the config object first, and config.Save()
    // then reports success with 0.
    return copy.Save(config, cWString(u"SysColors"), cWString()) && config.Save() == 0;
}

void LoadSchemeFile(cAIRequester* window) {
    cFileBrowser browser;
    browser.SetPattern(cWString(u"*.ini"), cWString(u"*.ini"));
    const cWString folder = GetConfigString(cWString(u"Main"), cWString(u"ColorPath"), cWString());
    // ColorPath is shared with saving, so loading starts in the folder last used for either. When
    // it is empty, the browser keeps its own starting folder.
    if (!folder.IsEmpty())
        browser.SetDirectory(folder);
    // Cancelling returns before the remembered folder or the scheme is touched.
    if (!browser.Run(1))
        return;
    const cWString path = browser.GetPath();
    SetConfigString(cWString(u"Main"), cWString(u"ColorPath"), cFilePath(path).GetParent().GetText());
    LoadSchemeFromFile(path);
    RefreshSchemeGadgets(window);
}

void SaveSchemeFile() {
    // The dialog proposes the stored folder with the scheme's name in it; the scheme takes the name entered.
    cPanelColorSchemeSave dialog(GetColorScheme().mName);
    const cWString folder = GetConfigString(cWString(u"Main"), cWString(u"ColorPath"), cWString());
    if (!folder.IsEmpty()) {
        dialog.path = cFilePath::Combine(cFilePath(folder), GetColorScheme().mName);
        dialog.path.SetExtensionName(cWString(u"ini"));
    }
    dialog.Run();
    if (!dialog.result)
        return;
    // An empty name keeps the old one. The name has to be set before the save, because
    // SaveSchemeToFile copies the current scheme.
    if (!dialog.name.IsEmpty())
        GetColorScheme().mName = dialog.name;
    SaveSchemeToFile(dialog.path.GetText());
}
