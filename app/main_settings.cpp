/*
 * Moves the program's settings between the configuration and the running program: one shared
 * settings object holds some values, and the subsystems keep the rest. LoadAllSettings and
 * SaveAllSettings each walk an ordered table of named steps; a step with a function runs it, and
 * one without is passed by name to the installed hooks. LoadMainSettings and SaveMainSettings
 * handle general keys directly and stand outside both tables, so a caller has to run them
 * separately. Order matters in the tables: some loaders build on what earlier ones restored, and
 * several savers close or free a panel once its settings are written.
 */
#include "app/main_settings.h"

#include <cmath>
#include <cstdlib>

#include "app/command_line.h"
#include "app/history_lists.h"
#include "app/pen_colors.h"
#include "app/docking_link.h"
#include "app/rooms.h"
#include "app/shared_state.h"
#include "app/system_preferences.h"
#include "config/config_access.h"
#include "config/project_templates.h"
#include "document/clip_settings.h"
#include "document/clip_views.h"
#include "document/color_groups.h"
#include "document/document.h"
#include "document/layer_creation.h"
#include "document/layer_merge.h"
#include "document/layers/layer_presets.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "effects/stack_panel/stack_panel.h"
#include "effects/stack_panel/stroke_recorder.h"
#include "formats/codecs/cineon_file.h"
#include "formats/codecs/tga_input.h"
#include "formats/save_settings.h"
#include "formats/probe/alpha_modes.h"
#include "formats/probe/image_file_cache.h"
#include "foundation/disk_block_store.h"
#include "foundation/parallel.h"
#include "gui/background_effect.h"
#include "gui/cursor_shapes.h"
#include "gui/gadget_press.h"
#include "gui/interface_scale.h"
#include "gui/toolkit_seams.h"
#include "gui/toolkit_settings.h"
#include "mainwindow/display_options.h"
#include "mainwindow/layer_panel.h"
#include "mainwindow/main_panel.h"
#include "mainwindow/print_panel.h"
#include "mainwindow/menu_panel.h"
#include "mainwindow/shape_entries.h"
#include "network/proxy_web.h"
#include "panels/chrono_panel.h"
#include "panels/color_group_panel.h"
#include "panels/colour/color_checker.h"
#include "panels/video_in_panel.h"
#include "panels/video_out_panel.h"
#include "panels/colour/color_checker_panel.h"
#include "panels/custom/custom_panel.h"
#include "panels/colour/color_panel.h"
#include "panels/colour/gradient_editor.h"
#include "panels/image_mark_panel.h"
#include "mainwindow/flips/flip.h"
#include "mainwindow/flips/flip_panel.h"
#include "panels/peg_holes_registration.h"
#include "panels/lighttable/light_table_settings.h"
#include "panels/preview_settings.h"
#include "panels/tool/connection_settings.h"
#include "panels/tool/line_smoothing_panel.h"
#include "panels/tool/opacity_editor.h"
#include "panels/tool/shape_settings_panel.h"
#include "panels/undo_panel.h"
#include "platform/wide_text.h"
#include "playback/internal_player.h"
#include "playback/remote_panel.h"
#include "projectwindow/project_window_settings.h"
#include "script/command_shared.h"
#include "shell/main_window.h"
#include "shell/program_settings.h"
#include "shell/screen_output.h"
#include "timeline/timeline_audio.h"
#include "timeline/timeline_notes.h"
#include "tools/custom_brush/custom_brush_edit.h"
#include "tools/framework/paper.h"
#include "tools/framework/tool_presets.h"
#include "tools/panel/tool_bin.h"
#include "tools/panel/tools_panel.h"
#include "tools/shapes/spline_shape.h"
#include "tools/text/text_panel.h"
#include "panels/animation/path_manager.h"
#include "panels/profile_presets.h"
#include "document/layers/instance_names.h"
#include "panels/animation/clock_panel.h"
#include "panels/animation/global_filters_panel.h"
#include "panels/animation/spare_panel.h"
#include "panels/animation/pixel_tracker_panel.h"

namespace {

// The two sections used directly here: the general keys are in the first, while the page, camera,
// frame rate, template and light table keys are in the second. A key has to be read and written
// under the same section, or the saved value is not found again.
constexpr char16_t kMain[] = u"Main";
constexpr char16_t kConfig[] = u"Config";
// On/off values and short texts are read into a buffer of this size.
constexpr int32_t kShortValueSize = 255;

cWString ReadText(const char16_t* section, const char16_t* key, const cWString& defaultValue) {
    return GetConfigString(section, key, defaultValue);
}

// On/off texts count as on when their first two characters are "on" in any case; "onward" is on, "1" is off.
bool IsOnText(const char* text) {
    // The second character is looked at only when the first one matched, so an empty text ends at
    // its terminator and counts as off.
    return (text[0] == 'o' || text[0] == 'O') && (text[1] == 'n' || text[1] == 'N');
}

bool ReadOnOff(const char16_t* section, const char16_t* key, const char16_t* defaultValue) {
    char buffer[kShortValueSize];
    // The default takes the same way through the buffer as a stored value, so it has to be an
    // on/off text too: a default of "1" would count as off.
    GetConfigStringA(section, key, buffer, defaultValue, kShortValueSize);
    return IsOnText(buffer);
}

// Decimal numbers as the C library reads them: text that does not convert gives 0.
int32_t ReadSettingInt(const char16_t* section, const char16_t* key, int32_t defaultValue) {
    // The default is turned into text and parsed back, so a missing key gives exactly the default.
    // A key that is present with unreadable text gives 0 instead, which may differ from the
    // default.
    return GetConfigString(section, key, cWString::Format(u"%d", defaultValue)).ToInt();
}

// Takes 64 bits so that the range is checked before the value is narrowed: 300 becomes 255, where
// a plain cast to a byte would give 44, and -5 becomes 0.
uint8_t ClampByte(int64_t value) {
    return uint8_t(value < 0 ? 0 : (value > 255 ? 255 : value));
}

// "red green blue" (with "alpha" when withAlpha), each clamped to 0-255; numbers that are missing or do not convert
// are 0. Without an alpha number the colour is opaque.
cRGBAPixel ParseColor(const cWString& text, bool withAlpha) {
    // The values are in the order of the text: red, green, blue, alpha. The 255 survives only when
    // withAlpha is false; otherwise the loop overwrites it, with 0 if the fourth number is
    // missing.
    int64_t values[4] = {0, 0, 0, 255};
    const char16_t* cursor = text.Text();
    for (int32_t i = 0; i < (withAlpha ? 4 : 3); ++i) {
        const char16_t* end = cursor;
        const int64_t value = nWideText::ReadLong(cursor, &end);
        // Nothing was converted. The cursor stays where it is, so the numbers after a bad word are
        // lost as well: "10 x 30" gives red 10, green 0 and blue 0.
        if (end == cursor) {
            values[i] = 0;
            continue;
        }
        values[i] = value;
        cursor = end;
    }
    // The pixel's fields start with blue, so the first and third numbers change places here. "300
    // -5 12" ends up as red 255, green 0, blue 12 and, without alpha, opaque.
    return cRGBAPixel{ClampByte(values[2]), ClampByte(values[1]), ClampByte(values[0]), ClampByte(values[3])};
}

// Leaves alpha out, so a colour written this way comes back opaque through ParseColor without
// alpha.
cWString ColorText(cRGBAPixel color) {
    return cWString::Format(u"%d %d %d", color.r, color.g, color.b);
}

// The current colour serves as the default text, so a missing key keeps its red, green and blue.
// Its alpha is kept only when withAlpha is true; otherwise the result has alpha 255.
cRGBAPixel ReadColor(const char16_t* key, cRGBAPixel current, bool withAlpha) {
    const cWString defaultText =
        withAlpha ? cWString::Format(u"%d %d %d %d", current.r, current.g, current.b, current.a) : ColorText(current);
    return ParseColor(ReadText(kMain, key, defaultText), withAlpha);
}

void WriteText(const char16_t* section, const char16_t* key, const cWString& value) {
    SetConfigString(section, key, value);
}

void WriteInt(const char16_t* section, const char16_t* key, int32_t value) {
    SetConfigString(section, key, cWString::Format(u"%d", value));
}

// Keeps three decimals, so a value read back can differ slightly from the one in memory: 1/3 is
// stored as 0.333.
void WriteReal3(const char16_t* section, const char16_t* key, double value) {
    SetConfigString(section, key, cWString::Format(u"%.3f", value));
}

// Either spelling, this one or the lower-case one below, reads back the same, because IsOnText
// ignores case. A key written so has to be read as an on/off text: ReadSettingInt would turn "On"
// into 0.
const char16_t* OnOff(bool on) {
    return on ? u"On" : u"Off";
}

const char16_t* OnOffLower(bool on) {
    return on ? u"on" : u"off";
}

// --- the ordered lists ---

struct cSettingsStep {
    // Also the key by which the hooks tell the steps apart, and what GetSettingsLoaderName and
    // GetSettingsSaverName return. Renaming a step that has no function changes what the hooks
    // receive.
    const char* name;
    // Null for a subsystem that is not built yet: the step goes to the hooks.
    void (*run)();
};

// Reads through the undo code itself; the matching entry in the save table is SaveUndoSettings.
void LoadUndoCap() {
    LoadUndoSettings();
}

// The web proxy's keys in their section of the configuration set's file.
class cConfigProxyStore : public cProxyWeb::cStore {
public:
    // Ties the proxy's reading and writing to one section of the configuration. The object holds
    // no state of its own, so the load and save functions below each make one on the stack for the
    // length of a single call.
    cWString Get(const char16_t* key, const cWString& defaultText) override {
        return GetConfigString(cProxyWeb::kSection, key, defaultText);
    }
    void Set(const char16_t* key, const cWString& text) override { SetConfigString(cProxyWeb::kSection, key, text); }
};

void LoadProxyWebSettings() {
    cConfigProxyStore store;
    GetProxyWeb()->Read(store);
}

void SaveProxyWebSettings() {
    cConfigProxyStore store;
    GetProxyWeb()->Write(store);
}

// Runs as the last load step, after the bins have been sorted, unfrozen and given their windows.
// The default is the name of the room already current, so without a stored name that room is
// loaded; an empty name loads nothing.
void LoadCurrentRoom() {
    const cWString room = ReadText(kMain, u"Room", nRooms::GetCurrentRoomName());
    if (!room.IsEmpty())
        nRooms::LoadRoom(room);
}

// Runs from top to bottom, so a new step goes after the ones whose results it uses. The lambdas
// capture nothing, which is what lets them convert to the plain function pointer of a step. A null
// entry still counts as a step and reaches the hooks in its place.
const cSettingsStep kLoaders[] = {
    {"info bar", nullptr},
    {"file chooser", nullptr},
    {"image alpha modes", &LoadAlphaModes},
    {"new-layer presets", [] { LoadPresetsFromConfig(GetNewLayerPresets()); }},
    {"library images", nullptr},
    {"request effect", LoadBackgroundEffectSettings},
    {"main panel shape", LoadMainPanelSettings},
    {"toolkit zoom", nullptr},
    {"keyboard shortcuts", nullptr},
    {"main menu", nullptr},
    {"display settings", LoadDisplaySettings},
    {"docking mode", nullptr},
    {"effect-stack panel", nFilterStack::LoadStackPanelSettings},
    {"profile editor", LoadProfileEditorSettings},
    {"paper settings", LoadPaperSettings},
    {"system preferences", LoadSystemPreferences},
    {"colour picker", LoadColorPickerSettings},
    {"undo memory cap", LoadUndoCap},
    {"audio", LoadAudioSettings},
    {"colour labels", LoadColorGroupDefaults},
    {"clip colour labels", nullptr},
    {"document colour labels", nullptr},
    {"pressure settings", LoadConnectionSettings},
    {"tools bin", CreateToolsBinBrowser},
    {"bigger text panel", nullptr},
    {"printer settings", LoadPrinterSettings},
    {"file formats", ReadSaveSettings},
    {"spare panel", LoadSpareSettings},
    {"path manager", LoadPathManagerSettings},
    {"stroke recorder", LoadStrokeRecorderSettings},
    {"pixel tracker", LoadPixelTrackerSettings},
    {"gradients", LoadGradientSettings},
    {"free splines",
     [] {
         // Without a configuration file there is nothing to read from, and the step leaves the
         // splines as they are.
         if (const cConfigFileInterface* file = GetConfigFile(nullptr))
             LoadStoredSplines(*file);
     }},
    {"colour panel 1", nullptr},
    {"render settings", LoadPreviewSettings},
    {"main window 1", nullptr},
    {"video in", nVideoInPanel::ReadVideoInSettings},
    {"video out", nVideoOutPanel::ReadVideoOutSettings},
    // The tools' presets are read before the panel that may show one of them.
    {"tools window",
     [] {
         LoadToolSettings();
         // The main panel's shape was restored before the tools: its tool (the fill of the flood shape, say) is
         // made current again over the last brush kind, so that the panel and the canvas agree.
         ReapplyActiveShapeEntry();
         LoadToolsPanelSettings(nullptr);
         LoadBiggerTextSettings();
     }},
    {"display options", LoadDisplayOptions},
    {"opacity editor", LoadOpacityEditorSettings},
    {"shape settings", LoadShapeSettings},
    {"custom-brush editor", LoadBrushEditPanelPosition},
    {"internal player", LoadPlayerSettings},
    {"main window 2", nullptr},
    {"playback", nullptr},
    {"timeline notes", [] { GetTimelineNotes().LoadSettings(); }},
    {"playback 2", CreateRemotePanelWindow},
    {"colour history", LoadColorHistory},
    {"Cineon", LoadCineonSettings},
    {"layer panel", nullptr},
    {"colour panel 2", CreateColorGroupPanelAtStartup},
    {"file history", LoadRecentProjects},
    {"text history", LoadTextHistory},
    {"web proxy", LoadProxyWebSettings},
    {"tool grabbing", nullptr},
    {"peg-holes registration", LoadPegHolesSettings},
    {"undo", CreateUndoPanel},
    {"colour panel 3", nullptr},
    {"timeline loops", LoadImageMarkSettings},
    {"share users", nullptr},
    {"share services", nullptr},
    {"guidelines", nullptr},
    {"flips", LoadFlipsFromConfiguration},
    {"colour checker",
     [] {
         // The settings and presets are read first, so they are in place by the time the panel is
         // created.
         LoadColorCheckerSettings();
         LoadColorCheckerPresets();
         CreateColorCheckerPanel();
     }},
    {"colour panel 4", LoadChronoSettings},
    {"paint tools", nullptr},
    {"flip panel", cPanelFlip::Create},
    {"draw smoothing", LoadLineSmoothingSettings},
    {"colour panel 5", LoadLightTableSettings},
    {"recorder icons", nullptr},
    {"guidelines panel", nullptr},
    // The layer-merge options, then the configuration set's custom panels.
    {"custom panels",
     [] {
         if (cConfigFileInterface* file = GetConfigFile(nullptr))
             LoadLayerMergeOptions(*file);
         StartCustomPanels();
         // Here the hook runs in addition to the step's own function. LoadAllSettings calls the
         // hooks only for null entries, so without this line they would not hear of this step.
         nMainSettings::Hooks().Load("custom panels");
     }},
    // The docking bins, frozen since the start, are sorted, laid out and given their windows.
    {"sort bin panels", [] { nRooms::Hooks().SortBinPanels(); }},
    {"unfreeze bins", [] { nRooms::Hooks().UnfreezeBins(); }},
    {"open bin windows", [] { nRooms::Hooks().OpenBinWindows(); }},
    {"room", LoadCurrentRoom},
};

// Not a mirror of the load table: the order differs, and some steps exist on one side only.
// Several entries delete, stop or close panels after saving, so running this table in the middle
// of a session would take those panels away.
const cSettingsStep kSavers[] = {
    {"image alpha modes", &SaveAlphaModes},
    {"new-layer presets", [] { SavePresetsToConfig(GetNewLayerPresets()); }},
    {"library images", nullptr},
    {"toolkit zoom", nullptr},
    {"interface scale", SaveInterfaceScale},
    {"layer defaults", SaveLayerDefaults},
    {"request effect", SaveBackgroundEffectSettings},
    {"colour panel 1", SaveChronoSettings},
    {"effect-stack panel", nFilterStack::SaveStackPanelSettings},
    {"colour panel 2", nullptr},
    {"undo", DeleteUndoPanel},
    {"timeline loops", SaveImageMarkSettings},
    {"colour checker",
     [] {
         SaveColorCheckerSettings();
         SaveColorCheckerPresets();
     }},
    {"instance renaming",
     [] {
         if (cConfigFileInterface* file = GetConfigFile(nullptr))
             GetInstanceRenameOptions()->Save(*file);
     }},
    {"custom panel 1",
     [] {
         // The merge options are written before the custom panels stop, and the hook is told last.
         // As in the load table, the explicit call is needed because a step with its own function
         // is not passed to the hooks.
         if (cConfigFileInterface* file = GetConfigFile(nullptr))
             SaveLayerMergeOptions(*file);
         StopCustomPanels();
         nMainSettings::Hooks().Save("custom panel 1");
     }},
    {"profile editor", SaveProfileEditorSettings},
    {"custom panel 2", nullptr},
    {"system preferences", SaveSystemPreferences},
    {"colour picker", SaveColorPickerSettings},
    {"main panel shape", SaveMainPanelSettings},
    {"undo memory cap", SaveUndoSettings},
    {"audio", SaveAudioSettings},
    {"colour labels", SaveColorGroupDefaults},
    {"pressure settings", SaveConnectionSettings},
    {"tools bin", SaveToolsBinBrowser},
    {"printer settings", SavePrinterSettings},
    {"global filters", SaveGlobalFiltersSettings},
    {"file formats", WriteSaveSettings},
    {"spare panel",
     [] {
         // Saving comes before closing, so the settings are written while the spare panel is still
         // there.
         SaveSpareSettings();
         CloseSparePanel();
         CloseClockPanel();
     }},
    {"stroke recorder", SaveStrokeRecorderSettings},
    {"path manager", SavePathManagerSettings},
    {"pixel tracker", SavePixelTrackerSettings},
    {"paper settings", SavePaperSettings},
    {"full screen and menu", nullptr},
    {"docking mode", SaveMenuPanelSetting},
    {"new-project template", SaveTemplateName},
    {"keyboard shortcuts", nullptr},
    {"gradients", SaveGradientSettings},
    {"free splines",
     [] {
         if (cConfigFileInterface* file = GetConfigFile(nullptr))
             SaveStoredSplines(*file);
     }},
    {"colour panel 3", SaveLightTableSettings},
    {"render settings", SavePreviewSettings},
    {"main window 1", nullptr},
    {"playback", nullptr},
    {"video in", nVideoInPanel::WriteVideoInSettings},
    {"video out", nVideoOutPanel::WriteVideoOutSettings},
    // The panel goes first, then the tools' presets, after which no tool exists.
    {"tools window",
     [] {
         SaveToolsPanelSettings(nullptr);
         SaveBiggerTextSettings();
         FreeToolBin();
         SaveToolSettings();
     }},
    {"display options", SaveDisplayOptions},
    {"opacity editor", SaveOpacityEditorSettings},
    {"shape settings", SaveShapeSettings},
    {"custom-brush editor", SaveBrushEditPanelPosition},
    {"layer panel",
     [] {
         SaveLayerPanelSettings();
         StopLayerPanelIdleRefresh();
     }},
    {"internal player", SavePlayerSettings},
    {"bigger text panel", nullptr},
    {"main window 2", nullptr},
    {"display background", SaveDisplayDefaults},
    {"flip panel",
     [] {
         // The flips are written while they still exist, then the panel goes, then the flips
         // themselves. Clearing them first would leave nothing to save.
         SaveFlipsToConfiguration();
         cPanelFlip::Destroy();
         ClearFlips();
     }},
    {"draw smoothing", SaveLineSmoothingSettings},
    {"paint tools", nullptr},
    {"Cineon", SaveCineonSettings},
    {"file history", SaveRecentProjects},
    {"text history", SaveTextHistory},
    {"colour history", SaveColorHistory},
    {"file chooser", nullptr},
    {"tool grabbing", nullptr},
    {"web proxy", SaveProxyWebSettings},
    {"peg-holes registration", SavePegHolesSettings},
    {"timeline notes", [] { GetTimelineNotes().SaveSettings(); }},
    {"playback remote", DeleteRemotePanel},
    {"docking bins", SaveDockingBins},
    {"info bar", nullptr},
};

// Both counts follow the tables, so adding or removing an entry needs no change here; null entries
// are counted too.
constexpr int32_t kLoaderCount = int32_t(sizeof(kLoaders) / sizeof(kLoaders[0]));
constexpr int32_t kSaverCount = int32_t(sizeof(kSavers) / sizeof(kSavers[0]));

} // namespace

// Created on the first call and kept until the program ends. Every caller gets the same object, so
// a change through one reference is seen by all.
cMainSettings& GetMainSettings() {
    static cMainSettings settings;
    return settings;
}

void LoadMainSettings() {
    cMainSettings& settings = GetMainSettings();
    // Read as a number: any value other than 0 turns spinning on, while a word such as "on"
    // converts to 0 and leaves it off. SaveMainSettings therefore writes "1" or "0" for this key.
    nOS::SetWorkerSpin(ReadSettingInt(kMain, u"Barbecue", 0) != 0);
    settings.panelToFront = ReadOnOff(kMain, u"PanelToFront", u"on");
    // The toolkit asks for the windows' top level from here on; the views take it up from the notice.
    cToolkitSeams level;
    // Looks the setting up at each call instead of copying it, so a later change of panelToFront
    // is seen without setting the seams again. The value has to be loaded before the notice below,
    // which makes the views ask for it.
    level.isPanelToFront = [] { return GetMainSettings().panelToFront; };
    SetToolkitSeams(level);
    NotifyDisplayChange(nullptr);
    settings.showLayerIcon = ReadOnOff(kMain, u"ShowLayerIcon", u"on");
    SetShowLayerIcon(settings.showLayerIcon);
    LoadSubPixelZoomRatio();

    // The cursor shapes take styles 0 to 7 only and show anything else as style 0.
    int32_t style = ReadSettingInt(kMain, u"Mouse", settings.cursorStyle);
    style = style < 0 || style > 7 ? 0 : style;
    // The corrected style is what is kept, so a stored 12 becomes 0 here and SaveMainSettings then
    // writes 0 over it.
    settings.cursorStyle = style;
    SetDefaultCursorStyle(style);

    // A missing key means the best mode. Text that matches neither name, a misspelt "Bets" for
    // example, falls through to the fast mode. The test mode calls neither display hook.
    const cWString display = ReadText(kMain, u"DisplayMode", u"Best");
    if (display.EqualsNoCase(cWString(u"Test"), 4)) {
        settings.displayMode = kDisplayModeTest;
    } else if (display.EqualsNoCase(u"Best")) {
        settings.displayMode = kDisplayModeBest;
        nMainSettings::Hooks().SetDisplayBest();
    } else {
        settings.displayMode = kDisplayModeFast;
        nMainSettings::Hooks().SetDisplayFast();
    }

    // The present state is the default, so a missing key changes nothing.
    SetProgressWindowEnabled(ReadSettingInt(kMain, u"Gauge", IsProgressWindowEnabled() ? 1 : 0) != 0);
    SetRazud(ReadSettingInt(kMain, u"Razud", GetRazud()));
    settings.sparePath = ReadText(kMain, u"Spare", settings.sparePath);
    const cWString project = ReadText(kMain, u"Project", cWString());
    if (!project.IsEmpty())
        QueueFileToOpen(project);

    char buffer[kShortValueSize];
    GetConfigStringA(kMain, u"AutoCreateKey", buffer, u"On", kShortValueSize);
    // This key accepts both forms: "On" and "1" switch it on, while "Off" and "0" fail both
    // checks. The word is tested first because atoi gives 0 for it.
    settings.autoCreateKey = IsOnText(buffer) || std::atoi(buffer) != 0;

    nMainSettings::Hooks().LoadGlobalFilters();
    LoadGlobalFiltersSettings();
}

// One of the load table's steps. Values without a stored key keep what the program has now, except
// the two brush displays, which fall back to off, and the magnet, which falls back to on.
void LoadDisplaySettings() {
    cMainSettings& settings = GetMainSettings();
    // The light table mode belongs to the project, so with no current project the key is not read
    // at all.
    if (cMultiProject* clip = GetCurrentProject())
        clip->mLightTableMode = ReadSettingInt(kConfig, u"LightTableMode", clip->mLightTableMode);

    // Both pens are read before either is set, so each default is the colour from before this
    // load, whatever the setters do.
    const cRGBAPixel a = ReadColor(u"APen", GetAPenColor(), false);
    const cRGBAPixel b = ReadColor(u"BPen", GetBPenColor(), false);
    SetBPenColor(b);
    SetAPenColor(a);
    // The one colour here read with alpha: a stored "10 20 30" without a fourth number gives alpha
    // 0, not 255.
    settings.stencilColor = ReadColor(u"StencilColor", settings.stencilColor, true);

    settings.displayBrushDraw = ReadOnOff(kMain, u"DisplayBrushDraw", u"off");
    settings.displayBrushShape = ReadOnOff(kMain, u"DisplayBrushShape", u"off");
    // The text is a temporary that ends with this statement, so the pointer passed on must not be
    // kept.
    SetMagnetSetting(ReadText(kMain, u"Magnet", u"on").Text());
    SetAcquireMode(ReadSettingInt(kMain, u"AcquireMode", GetAcquireMode()));
    settings.timelineDnDImagePopup =
        ReadSettingInt(kMain, u"TimelineDnDImagePopup", settings.timelineDnDImagePopup) != 0;
    LoadScriptWriteFilePopup();
}

void LoadAllSettings() {
    // A new configuration may name other files and folders: what was known of image files is asked again.
    ClearImageFileInfoCache();
    // The hooks are looked up anew for each null step, so they have to be installed before this
    // runs to receive all of them.
    for (const cSettingsStep& step : kLoaders) {
        if (step.run != nullptr)
            step.run();
        else
            nMainSettings::Hooks().Load(step.name);
    }
}

// The panel order and the room are stored before the table runs, because its steps close several
// panels and the layout would no longer be the user's.
void SaveAllSettings() {
    nRooms::Hooks().StoreBinPanelOrder();
    const cWString room = nRooms::GetCurrentRoomName();
    // Without a current room the stored name stays untouched. Otherwise the room itself is saved
    // first and its name after it, under the key that LoadCurrentRoom reads at the next load.
    if (!room.IsEmpty()) {
        nRooms::SaveRoom(room);
        WriteText(kMain, u"Room", room);
    }
    for (const cSettingsStep& step : kSavers) {
        if (step.run != nullptr)
            step.run();
        else
            nMainSettings::Hooks().Save(step.name);
    }
}

void SaveMainSettings() {
    const cMainSettings& settings = GetMainSettings();
    WriteText(kMain, u"Barbecue", nOS::GetWorkerSpin() ? u"1" : u"0");
    WriteInt(kMain, u"Mouse", settings.cursorStyle);
    // Written with six decimals, so a budget of 1024 is stored as "1024.000000".
    WriteText(kMain, u"CacheSize", cWString::Format(u"%f", double(cDiskMap::Budget())));
    WriteText(kMain, u"Magnet", OnOff(IsMagnetOn()));
    WriteText(kMain, u"PanelToFront", OnOff(settings.panelToFront));
    WriteText(kMain, u"ShowLayerIcon", OnOff(settings.showLayerIcon));
    WriteInt(kMain, u"AcquireMode", GetAcquireMode());
    WriteText(kMain, u"DisplayMode", settings.displayMode == kDisplayModeBest ? u"Best" : u"Fast");
    WriteText(kMain, u"DisplayBrushDraw", OnOffLower(settings.displayBrushDraw));
    WriteText(kMain, u"DisplayBrushShape", OnOffLower(settings.displayBrushShape));
    WriteText(kMain, u"APen", ColorText(GetAPenColor()));
    WriteText(kMain, u"BPen", ColorText(GetBPenColor()));
    const cRGBAPixel stencil = settings.stencilColor;
    WriteText(kMain, u"StencilColor", cWString::Format(u"%d %d %d %d", stencil.r, stencil.g, stencil.b, stencil.a));
    WriteText(kMain, u"AutoCreateKey", OnOff(settings.autoCreateKey));
    WriteInt(kMain, u"Razud", GetRazud());
    WriteInt(kMain, u"TimelineDnDImagePopup", settings.timelineDnDImagePopup ? 1 : 0);
    WriteInt(kMain, u"TolvexCanWriteFileDisplayPopup", GetScriptWriteFilePopup() ? 1 : 0);

    // With the page size locked, the whole of SavePageDefaults is skipped, so the camera, frame
    // rate and template keys keep their stored values as well.
    if (!ReadOnOff(kMain, u"LockPageSize", u"Off"))
        SavePageDefaults();
    // Written only after MarkTempFolderChanged was called in this run; otherwise a stored folder,
    // or the absence of one, stays as it is.
    if (settings.tempFolderChanged)
        WriteText(kMain, u"temp", GetPreferredTempFolder());
}

void SavePageDefaults() {
    cMultiProject* clip = GetCurrentProject();
    // With a project open, its own storyboard is used even if that is null; the current storyboard
    // is asked for only when there is no project. Both pointers can therefore be null
    // independently below.
    cStoryboard* document = clip != nullptr ? clip->GetStoryboard() : GetCurrentStoryboard();
    if (document != nullptr) {
        const cStoryboardCamera& camera = document->GetCamera();
        WriteText(kConfig, u"Camera43Border", camera.show43Border != 0 ? u"1" : u"0");
        WriteText(kConfig, u"CameraSafeArea", camera.safeArea != 0 ? u"1" : u"0");
        WriteReal3(kConfig, u"CameraSafeAreaBorderOut", camera.safeAreaBorderOut);
        WriteReal3(kConfig, u"CameraSafeAreaBorderIn", camera.safeAreaBorderIn);
    }
    // A stored value refused at start stays as it is while the page still has the value used in its place: that value
    // came from the program, not from the user.
    if (clip != nullptr) {
        if (!IsRefusedPageDefault(u"PageWidth", clip->mWidth))
            WriteInt(kConfig, u"PageWidth", clip->mWidth);
        if (!IsRefusedPageDefault(u"PageHeight", clip->mHeight))
            WriteInt(kConfig, u"PageHeight", clip->mHeight);
    }
    const double frameRate = document != nullptr ? document->GetFrameRate() : 24.0;
    if (!IsRefusedPageDefault(u"FrameRate", frameRate))
        WriteReal3(kConfig, u"FrameRate", frameRate);
    if (clip != nullptr) {
        // The clip keeps the inverse of the ratio; a stored value that has no inverse counts as square pixels.
        const double inverse = clip->mPixelAspect;
        // An inverse of 0.5 is stored as "2.000". Zero, negative, infinite and not-a-number values
        // all give "1.000", and the test comes first so that there is no division by zero.
        WriteReal3(kConfig, u"Ratio", std::isfinite(inverse) && inverse > 0.0 ? 1.0 / inverse : 1.0);
        WriteInt(kConfig, u"StartFrame", clip->GetStartFrame());
        WriteInt(kConfig, u"Field", clip->mFieldOrder);
        WriteInt(kConfig, u"LightTableMode", clip->mLightTableMode);
    }
    // Needs neither a project nor a document, so it is written on every call.
    WriteText(kConfig, u"Template", GetTemplateName());
}

// Nothing in this code resets the flag, so after one call each later SaveMainSettings writes the
// folder.
void MarkTempFolderChanged() {
    GetMainSettings().tempFolderChanged = true;
}

bool IsTempFolderChanged() {
    return GetMainSettings().tempFolderChanged;
}

int32_t CountSettingsLoaders() {
    return kLoaderCount;
}

// Valid indices run from 0 to CountSettingsLoaders() - 1, and anything else gives null. The names
// are string literals, so the pointer stays valid and must not be freed.
const char* GetSettingsLoaderName(int32_t index) {
    return index >= 0 && index < kLoaderCount ? kLoaders[index].name : nullptr;
}

int32_t CountSettingsSavers() {
    return kSaverCount;
}

const char* GetSettingsSaverName(int32_t index) {
    return index >= 0 && index < kSaverCount ? kSavers[index].name : nullptr;
}

namespace nMainSettings {

namespace {
cSettingsHooks gDefaultHooks;
// Never null: it starts at the default object and InstallHooks goes back to that for null, so
// Hooks() can dereference it without a check.
cSettingsHooks* gHooks = &gDefaultHooks;
} // namespace

// Chosen when the display mode is read as best. Without a main display it does nothing, and the
// choice is not remembered here for a display that appears later.
void cSettingsHooks::SetDisplayBest() {
    if (cDisplayRecord* display = GetMainDisplay())
        UseDirectOutput16(display);
}

void cSettingsHooks::SetDisplayFast() {
    if (cDisplayRecord* display = GetMainDisplay())
        UseDitheredOutput16(display);
}

cSettingsHooks& Hooks() {
    return *gHooks;
}

// Stores only the pointer and takes no ownership: the object has to outlive its use, and passing
// null before it is destroyed brings the defaults back. The previously installed object is not
// deleted.
void InstallHooks(cSettingsHooks* hooks) {
    gHooks = hooks != nullptr ? hooks : &gDefaultHooks;
}

} // namespace nMainSettings
