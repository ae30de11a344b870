/*
 * Runs the modal preferences window: eight tabs of gadgets that change settings when released, and
 * a snapshot from which Cancel puts them back. OpenPreferencesPanel takes the snapshot, loads the
 * configuration values, creates the window and blocks in RunModal. Meanwhile
 * PreferencesPanelCallback routes presses to the choice lists, releases and steps to the setters,
 * and tab choices to PrefsBuildPage. Switching tabs removes the old page's gadgets, so values live
 * in their owners, in PreferencesValues or in the static panel state, not in the window. OK writes
 * PreferencesValues to the configuration and leaves a changed colour scheme pending.
 */
#include "app/preferences_panel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "app/command_line.h"
#include "app/main_settings.h"
#include "app/preference_lists.h"
#include "app/requester_ids.h"
#include "app/system_dialogs.h"
#include "config/config_access.h"
#include "config/localisation.h"
#include "document/clip_views.h"
#include "document/layer_creation.h"
#include "document/multi_project.h"
#include "document/project_info.h"
#include "document/undo.h"
#include "foundation/disk_block_store.h"
#include "foundation/geometry.h"
#include "foundation/parallel.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string_list.h"
#include "gui/background_effect.h"
#include "gui/color_scheme.h"
#include "gui/cursor_shapes.h"
#include "gui/file_browser.h"
#include "gui/gadget_press.h"
#include "gui/interface_scale.h"
#include "gui/messages.h"
#include "gui/req_bin.h"
#include "gui/requester.h"
#include "gui/string_gadget.h"
#include "gui/text_filter.h"
#include "mainwindow/action_table.h"
#include "mainwindow/layer_panel.h"
#include "network/proxy_web.h"
#include "panels/update/change_log.h"
#include "playback/remote_control.h"
#include "script/command_shared.h"
#include "shell/desktop_services.h"
#include "shell/program_settings.h"
#include "shell/wintab_input.h"
#include "sound/sound_data.h"
#include "timeline/timeline_audio.h"
#include "tools/shapes/freehand_line.h"

namespace {

namespace nIds = nPreferenceIds;

// Event codes handled by PreferencesPanelCallback. The code decides what its data pointer is: a
// cStringChangeRecord for edited text, two int32_t (gadget id, chosen index) for a choice, a
// cAIPointerEvent for pressed, released and step, and a cAITypedText for typed keys.
constexpr uint32_t kPrefsEventCreated = 100;
constexpr uint32_t kPrefsEventDeleting = 101;
constexpr uint32_t kPrefsEventCloseBox = 104;
constexpr uint32_t kPrefsEventTextEdited = 106;
constexpr uint32_t kPrefsEventPressed = 200;
constexpr uint32_t kPrefsEventReleased = 201;
constexpr uint32_t kPrefsEventStep = 212;
constexpr uint32_t kPrefsEventChoice = 215;
constexpr uint32_t kPrefsEventTyped = 230;

constexpr uint32_t kTextPrefsTitle = 21100;
constexpr uint32_t kTextPrefsOk = 21115;
constexpr uint32_t kTextPrefsCancel = 21116;
constexpr uint32_t kTextPrefsHelpTabs = 21120;
constexpr uint32_t kTextPrefsHelpOk = 21121;
constexpr uint32_t kTextPrefsHelpCancel = 21122;
// Tab captions in page order: the index here is the page number that PrefsBuildPage switches on
// and that OpenPreferencesPanel accepts, so a reordering has to be made in both places.
constexpr std::array<uint32_t, 8> kPrefsTabTexts = {21111, 11021118, 21112, 21110, 21113, 21114, 21117, 11021119};
constexpr uint32_t kTextPrefsMegabytes = 1031;
constexpr uint32_t kTextPrefsPercent = 1050;
constexpr uint32_t kTextPrefsSchemeChanged = 11060168;
constexpr uint32_t kTextPrefsTempFolderWarning = 2001;
constexpr uint32_t kTextPrefsInstalledMemory = 21281;
constexpr uint32_t kTextPrefsCacheAuto = 21282;
constexpr uint32_t kTextPrefsScriptWriteQuestion = 11060175;

constexpr int32_t kPrefsPanelWidth = 573;
constexpr int32_t kPrefsPanelHeight = 371;
constexpr int32_t kPrefsRow = 17;
constexpr int32_t kPrefsButtonWidth = 75;
// The four layout columns, from the inner left edge.
constexpr std::array<int32_t, 4> kPrefsColumns = {0, 210, 350, 450};
constexpr int32_t kPrefsToggleSize = 17;
// Labels stand right-aligned before their gadgets, the texts of toggles left-aligned after them.
constexpr uint32_t kPrefsAlignLeft = 1;
constexpr uint32_t kPrefsAlignRight = 2;
constexpr int32_t kPrefsArrowsWidth = 17;

// The page blocks of gadget ids; switching pages removes them all.
constexpr std::array<std::pair<int32_t, int32_t>, 8> kPrefsPageBlocks = {
    {{2000, 2100}, {3000, 3100}, {4000, 4100}, {5000, 5100}, {6000, 6100}, {7000, 7500}, {8000, 8100}, {9000, 9500}}};

// Undo cap and cache budget are kept in bytes but shown and typed in megabytes. The integer
// division for display drops any remainder, so a cap of 1.5 MB reads as 1.
constexpr int64_t kPrefsMegabyte = 1048576;

// The values Cancel puts back, recorded when the window is made.
struct cPreferencesSnapshot {
    cWString tempFolder;
    bool brushDraw = false;
    bool brushShape = false;
    bool magnet = true;
    // Kept as the full number although the toggle only writes 0 or 1, so that Cancel returns
    // exactly the value found.
    int32_t razud = 0;
    bool scriptPopup = true;
    bool panelToFront = true;
    bool layerIcons = true;
    bool dndPopup = true;
    bool workerSpin = false;
    bool dockLarge = true;
    bool dockRight = false;
    bool xsheetTab = false;
    int32_t tooltipMode = 2;
    int32_t cursorStyle = 0;
    // Serves twice: Cancel copies it back, and PrefsAccept compares against it to see whether the
    // scheme was changed.
    cColorScheme scheme;
    bool systemFileDialogs = true;
    bool wintab = true;
    bool subTablet = false;
    bool ctrlAnimation = true;
    // Not filled by PrefsTakeSnapshot but by OpenPreferencesPanel, once ReadPreferencesValues has
    // loaded the mode.
    int32_t reminderMode = 0;
    double scrubDuration = 0.1;
    int32_t scrubMode = 1;
    int32_t samplingRate = 44100;
    // In bytes, like the cache budget below, which may instead hold cDiskMap::kAutomaticBudget.
    int64_t undoCap = 0;
    int64_t cacheBudget = -1;
    int32_t effectKind = 12;
    double effectPower = 0.5;
};

// One panel at most exists at a time, so its state is a single static. A non-null window means the
// panel is open; the snapshot is made before the window and dropped after the modal loop.
struct cPreferencesPanelState {
    cAIRequester* window = nullptr;
    std::unique_ptr<cPreferencesSnapshot> snapshot;
    // The wanted existence of bins 1 and 2. The toggles change only these flags; PrefsAccept
    // creates or removes the bins, so Cancel has nothing to undo for them.
    bool bin1 = false;
    bool bin2 = false;
};
cPreferencesPanelState& PrefsPanelState() {
    static cPreferencesPanelState state;
    return state;
}

// Index of the scheme colour being edited. It outlives the window, so reopening the panel shows
// the colour chosen last. Changes go through SetEditedSchemeColor, which keeps it within the
// colour count.
int32_t gEditedSchemeColor = 1;

// A toggle whose value an owner keeps: released, it takes the complement through the owner's setter.
struct cPrefsToggle {
    int32_t id;
    bool (*get)();
    void (*set)(bool on);
};

bool PrefsGetBin1() {
    return PrefsPanelState().bin1;
}
bool PrefsGetBin2() {
    return PrefsPanelState().bin2;
}

// Ids here have to match those the page builders give their toggles. PrefsReleased looks here
// before its switch, so an id in this table never reaches a case there. Toggles that need a
// question or a wider refresh, such as 4056 or the scheme switches, are therefore left out. The
// array size must equal the number of rows: a larger one would leave entries with id 0 and null
// functions.
const std::array<cPrefsToggle, 19> kToggles = {{
    {2061, GetSubTabletMode, SetSubTabletMode},
    {2076, GetCtrlAnimation, SetCtrlAnimation},
    {2081, nOS::GetWorkerSpin, nOS::SetWorkerSpin},
    {8021, [] { return PreferencesValues().compression; }, [](bool on) { PreferencesValues().compression = on; }},
    {3004, [] { return GetMainSettings().displayBrushDraw; }, [](bool on) { GetMainSettings().displayBrushDraw = on; }},
    {3018, [] { return GetMainSettings().displayBrushShape; },
     [](bool on) { GetMainSettings().displayBrushShape = on; }},
    {3083, GetShowLayerIcon,
     [](bool on) {
         // The flag is held in two places: the main settings and the owner that GetShowLayerIcon
         // reads. Both are written, here and in PrefsRestoreSnapshot, or they would disagree.
         GetMainSettings().showLayerIcon = on;
         SetShowLayerIcon(on);
     }},
    {3041, [] { return GetMainSettings().timelineDnDImagePopup; },
     [](bool on) { GetMainSettings().timelineDnDImagePopup = on; }},
    {3087, PrefsGetBin1, [](bool on) { PrefsPanelState().bin1 = on; }},
    {3088, PrefsGetBin2, [](bool on) { PrefsPanelState().bin2 = on; }},
    {3089, IsLayerPanelDockLarge, SetLayerPanelDockLarge},
    {3090, IsLayerPanelDockRight, SetLayerPanelDockRight},
    {3099, IsXSheetTabEnabled, SetXSheetTabEnabled},
    {3032, IsMagnetOn, SetMagnetOn},
    {3036, [] { return GetMainSettings().panelToFront; }, [](bool on) { GetMainSettings().panelToFront = on; }},
    {4022, [] { return GetRazud() != 0; }, [](bool on) { SetRazud(on ? 1 : 0); }},
    {6011, cRemoteControl::GetPlayProjectSoundInClip, cRemoteControl::SetPlayProjectSoundInClip},
    {7005, GetLoadLastProject, SetLoadLastProject},
    {7221, [] { return LayerDefaults().lockPosition; }, [](bool on) { LayerDefaults().lockPosition = on; }},
}};

// Returns null for an id outside the table, which tells PrefsReleased to go on to its switch.
const cPrefsToggle* FindToggle(int32_t id) {
    for (const cPrefsToggle& toggle : kToggles)
        if (toggle.id == id)
            return &toggle;
    return nullptr;
}

// The layer defaults whose toggles sit on page 6 beside the lock.
bool& PrefsLayerDefaultSwitch(int32_t id) {
    // Any id but 7203 yields autoCreateInstance, so callers must pass 7203 or 7206 only. The
    // reference lets PrefsReleased flip the value in place.
    return id == 7203 ? LayerDefaults().autoBreakInstance : LayerDefaults().autoCreateInstance;
}

// --- building the pages ---

class cPrefsPageBuilder {
public:
    // Adds gadgets row by row: each call places its gadget at the current y, and only Next and
    // Separator move down. The first row starts 17 + 2 + 6 = 25 below the top of the area, because
    // OpenPreferencesPanel puts the 19-high tab list at 0 and a 2-high separator at 20, which ends
    // at 22.
    explicit cPrefsPageBuilder(cAIRequester* window) : mWindow(window), mArea(window->GetRect(3)) {
        y = mArea.y + kPrefsRow + 2 + 6;
    }
    // No range check: column must be 0 to 3.
    int32_t X(int32_t column) const { return mArea.x + kPrefsColumns[size_t(column)]; }
    int32_t Width() const { return mArea.width; }
    // Width up to the next column less a gap of 5, or up to the right edge for the last one.
    // Column 0 gives 210 - 0 - 5 = 205 and column 1 gives 350 - 210 - 5 = 135.
    int32_t ColumnWidth(int32_t column) const {
        const int32_t end = column + 1 < int32_t(kPrefsColumns.size()) ? X(column + 1) : mArea.x + mArea.width;
        return end - X(column) - 5;
    }
    // Does not advance the row, so the gadget that belongs to the label can follow at the same
    // height.
    void Label(int32_t id, int32_t column, uint32_t text, uint32_t help = 0) {
        mWindow->AddTextAligned(id, cIntRect{false, X(column), y, ColumnWidth(column), kPrefsRow}, GetLocalizedText(text),
                                kPrefsAlignRight);
        Help(id, help);
    }
    void LabelAt(int32_t id, int32_t x, int32_t width, uint32_t text) {
        mWindow->AddTextAligned(id, cIntRect{false, x, y, width, kPrefsRow}, GetLocalizedText(text), kPrefsAlignLeft);
    }
    void Toggle(int32_t id, int32_t column, bool on, uint32_t help) {
        mWindow->AddToggleGadget(id, cIntRect{false, X(column), y, kPrefsToggleSize, kPrefsRow}, cWString(), on);
        Help(id, help);
    }
    // A toggle with its text right of it, up to the right edge or, with another toggle in the row, the next column.
    void ToggleRow(int32_t id, int32_t column, bool on, uint32_t help, int32_t textId, uint32_t text,
                   bool sharedRow = false) {
        // The text starts 17 + 4 = 21 right of the column. In a shared row, column 1 has its text
        // from 231 to 345, 114 wide. The shared form reads the next column's position, so it must
        // not be used with column 3.
        Toggle(id, column, on, help);
        const int32_t x = X(column) + kPrefsToggleSize + 4;
        const int32_t end = sharedRow ? X(column + 1) - 5 : mArea.x + mArea.width;
        LabelAt(textId, x, end - x, text);
    }
    // A field that shows the current choice as text. It has no value of its own:
    // PreferenceValueLabel supplies the text by gadget id, and a press on it goes to
    // RunPreferenceList with the same id.
    void Value(int32_t id, int32_t column, int32_t width, uint32_t help) {
        mWindow->AddValueField(id, cIntRect{false, X(column), y, width, kPrefsRow}, PreferenceValueLabel(id));
        Help(id, help);
    }
    void Field(int32_t id, int32_t x, int32_t width, const cWString& text, uint32_t help) {
        mWindow->AddStringGadget(id, cIntRect{false, x, y, width, kPrefsRow}, text);
        Help(id, help);
    }
    // Step arrows, placed by the callers 2 units right of their field. A step reaches PrefsStepped
    // with the arrows' id, not the field's, so each pair of arrows needs its own case there.
    void Arrows(int32_t id, int32_t x, uint32_t help) {
        mWindow->AddGadgetKind14(id, cIntRect{false, x, y, kPrefsArrowsWidth, kPrefsRow}, cWString());
        Help(id, help);
    }
    void Button(int32_t id, int32_t x, int32_t width, const cWString& label, uint32_t help) {
        mWindow->AddActionButton(id, cIntRect{false, x, y, width, kPrefsRow}, label);
        Help(id, help);
    }
    // Takes 5 units of height in all: 1 above the line, 2 for the line and 2 below it. It expects
    // y to be at the start of a free row, so Next comes first.
    void Separator(int32_t id) {
        y += 1;
        mWindow->AddSeparator(id, 0, cIntRect{false, mArea.x, y, mArea.width, 2}, cWString());
        y += 4;
    }
    // A row plus the default gap is 17 + 2 = 19. The rows rebuilt on their own use the same 19 to
    // find their place, so changing the default means changing them too.
    void Next(int32_t gap = 2) { y += kPrefsRow + gap; }
    // A help id of 0 means the gadget gets no help text.
    void Help(int32_t id, uint32_t help) {
        if (help != 0)
            mWindow->SetGadgetHelp(id, GetLocalizedText(help), cWString());
    }

    // Public so that the functions that rebuild a single row can set it to that row's position.
    int32_t y = 0;

private:
    cAIRequester* mWindow;
    cIntRect mArea;
};

void PrefsShowField(cAIRequester* window, int32_t id, const cWString& text) {
    cAIRequester::SetStringGadgetText(window, id, text);
}

// The cast makes the argument match %lld on platforms where int64_t is long rather than long long.
cWString PrefsNumber(int64_t value) {
    return cWString::Format(u"%lld", static_cast<long long>(value));
}

// Does no range check; the setters that receive the number limit it.
int32_t PrefsFieldNumber(cAIRequester* window, int32_t id) {
    return cAIRequester::GetGadgetText(window, id).ToInt();
}

void PrefsBuildGeneralPage(cAIRequester* window) {
    cPrefsPageBuilder page(window);
    page.Label(2050, 0, 21129);
    page.Value(nIds::kLanguage, 1, 200, 21153);
    page.Next();
    page.Separator(2052);
    page.Label(2006, 0, 21134);
    page.Button(2008, page.X(1), 200, GetLocalizedText(21135), 0);
    // Set directly rather than through Help, which always passes an empty third argument.
    window->SetGadgetHelp(2008, GetLocalizedText(21148), cWString(u"ConfigureKeyboard"));
    page.Next();
    page.Separator(2010);
    page.Label(2011, 0, 21136);
    page.Field(nIds::kTempFolder, page.X(1), page.X(3) - page.X(1) - 5, GetPreferredTempFolder(), 21150);
    // Read-only because the path is chosen with the button beside it; PrefsChooseTempFolder then
    // updates the text.
    cAIRequester::SetStringGadgetReadOnly(window, nIds::kTempFolder, true);
    page.Button(nIds::kTempFolderButton, page.X(3), 60, GetLocalizedText(21137), 21149);
    page.Next();
    page.Separator(2014);
    page.Label(2060, 0, 21138);
    page.Value(nIds::kPenInput, 1, 200, 9521140);
    page.Next();
    // This row places itself under the pen input field, so that field must already exist. The Next
    // that follows reserves the height even when the row stays absent, which keeps the rows below
    // from moving when the pen input kind changes.
    RebuildSubTabletRow(window);
    page.Next();
    page.Separator(2072);
    page.Label(2075, 0, 121130);
    page.Toggle(2076, 1, GetCtrlAnimation(), 121132);
    page.LabelAt(2094, page.X(1) + kPrefsToggleSize + 4, 300, 121131);
    page.Next();
    page.Separator(2074);
    page.Label(2080, 0, 121137);
    page.Toggle(2081, 1, nOS::GetWorkerSpin(), 121138);
}

// Where the sub-option row of the general page sits: the row under the pen input kind.
int32_t PrefsSubTabletRowY(cAIRequester* window) {
    int32_t x = 0, y = 0, width = 0, height = 0;
    window->GetGadgetGeometry(nIds::kPenInput, &x, &y, &width, &height, false);
    return UiUnscale(y) + kPrefsRow + 2;
}

void PrefsBuildBackupPage(cAIRequester* window) {
    const cPreferencesValues& values = PreferencesValues();
    cPrefsPageBuilder page(window);
    page.Label(8000, 0, 121133, 121134);
    page.Value(nIds::kReminderMode, 1, 200, 11021145);
    page.Next();
    // Shows the value from PreferencesValues, not from the configuration, so a delay changed
    // earlier in this session is still there after a visit to another tab.
    page.Field(nIds::kReminderDelay, page.X(1), 80, PrefsNumber(values.reminderDelay), 121136);
    window->SetStringGadgetSuffix(nIds::kReminderDelay, GetLocalizedText(121135));
    page.Arrows(nIds::kReminderArrows, page.X(1) + 82, 121136);
    page.Next(3);
    page.Separator(8090);
    page.Label(8010, 0, 9521133, 9521134);
    page.Field(nIds::kBackups, page.X(1), 80, PrefsNumber(values.backups), 0);
    page.Arrows(nIds::kBackupArrows, page.X(1) + 82, 9521134);
    page.Next();
    page.Label(8013, 0, 11021150);
    page.Field(nIds::kBackupFolder, page.X(1), page.X(3) - page.X(1) - 5, PreferenceValueLabel(nIds::kBackupFolder),
               11021149);
    cAIRequester::SetStringGadgetReadOnly(window, nIds::kBackupFolder, true);
    page.Button(nIds::kBackupFolderButton, page.X(3), 60, GetLocalizedText(21137), 11021149);
    page.Next(3);
    page.Separator(8091);
    page.Label(8020, 0, 121139, 121140);
    page.Toggle(nIds::kCompression, 1, values.compression, 121140);
}

void PrefsBuildDisplayPage(cAIRequester* window) {
    cPrefsPageBuilder page(window);
    page.Label(3000, 0, 21160);
    page.ToggleRow(3004, 1, GetMainSettings().displayBrushDraw, 0, 3020, 21165);
    page.Next();
    page.ToggleRow(3018, 1, GetMainSettings().displayBrushShape, 0, 3019, 10021200);
    page.Next();
    page.Separator(3016);
    page.Label(3082, 0, 21243);
    page.ToggleRow(3083, 1, GetShowLayerIcon(), 21266, 3084, 21244);
    page.Next();
    page.Label(3040, 0, 11021204);
    page.Toggle(3041, 1, GetMainSettings().timelineDnDImagePopup, 11021205);
    page.Next();
    page.Separator(3085);
    page.Label(3086, 0, 121180);
    // Shows the wanted state kept in the panel, not whether the bin exists now. Otherwise a visit
    // to another tab would seem to lose the choice before OK carries it out.
    page.ToggleRow(3087, 1, PrefsPanelState().bin1, 121183, 3094, 121182);
    page.Next();
    page.ToggleRow(3088, 1, PrefsPanelState().bin2, 121185, 3095, 121184);
    page.Next();
    page.Separator(3081);
    page.Label(3091, 0, 22834);
    page.ToggleRow(3089, 1, IsLayerPanelDockLarge(), 121187, 3096, 121186);
    page.Next();
    page.ToggleRow(3090, 1, IsLayerPanelDockRight(), 121189, 3097, 121188);
    page.Next();
    page.ToggleRow(3099, 1, IsXSheetTabEnabled(), 11021202, 3098, 11021203);
    page.Next();
    page.Separator(3030);
    page.Label(3031, 0, 21231);
    page.ToggleRow(3032, 1, IsMagnetOn(), 21257, 3034, 21232);
    page.Next();
    page.Label(3035, 0, 21241);
    page.ToggleRow(3036, 1, GetMainSettings().panelToFront, 21265, 3037, 21242);
}

void PrefsBuildInterfacePage(cAIRequester* window) {
    cPrefsPageBuilder page(window);
    page.Label(4000, 0, 21221);
    page.Value(nIds::kScheme, 1, 200, 21251);
    page.Next();
    page.Value(nIds::kSchemeColor, 1, 200, 21250);
    window->AddStatButton(nIds::kSchemeSwatch, cIntRect{false, page.X(1) + 205, page.y, 40, kPrefsRow}, cWString());
    page.Help(nIds::kSchemeSwatch, 21252);
    page.Next();
    page.Field(nIds::kSchemeLight, page.X(1), 60, PrefsNumber(GetColorScheme().mLight), 21267);
    page.Arrows(nIds::kSchemeLightArrows, page.X(1) + 62, 0);
    page.LabelAt(4036, page.X(1) + 84, 200, 21270);
    page.Next();
    // The only row with two toggles: the first is told to end its text before column 2, where the
    // second begins.
    page.ToggleRow(nIds::kSchemeMirror, 1, GetColorScheme().mMirror != 0, 21268, 4046, 21272, true);
    page.ToggleRow(nIds::kSchemeBorder, 2, GetColorScheme().mBorder != 0, 21269, 4041, 21271);
    page.Next();
    page.ToggleRow(nIds::kSchemeFlat, 1, GetColorScheme().mFlat != 0, 11060170, 4048, 11060169);
    page.Next();
    page.Button(nIds::kSchemeLoad, page.X(1), 100, GetLocalizedText(1201), 11060171);
    page.Button(nIds::kSchemeSave, page.X(1) + 105, 100, GetLocalizedText(1202), 11060172);
    page.Button(nIds::kSchemeReset, page.X(3), 100, GetLocalizedText(21223), 21254);
    page.Next(3);
    page.Separator(4007);
    page.Label(4065, 0, 11060155);
    page.Value(nIds::kInterfaceScale, 1, 60, 0);
    page.Next();
    page.Label(4070, 0, 11060157, 11060166);
    page.Value(nIds::kEffectKind, 1, 200, 11060166);
    page.Next();
    page.Label(4072, 0, 11060158, 11060167);
    // Power is a fraction from 0 to 1 and the field shows percent. Rounding matters: 0.29 * 100.0
    // comes out just below 29 in floating point, and cutting it off would show 28.
    page.Field(nIds::kEffectPower, page.X(1), 60,
               PrefsNumber(std::lround(GetBackgroundEffect()->mPower * 100.0)), 0);
    window->SetStringGadgetSuffix(nIds::kEffectPower, GetLocalizedText(kTextPrefsPercent));
    page.Arrows(nIds::kEffectArrows, page.X(1) + 62, 0);
    page.Next(3);
    page.Separator(4090);
    page.Label(4057, 0, 28750);
    page.Value(nIds::kTooltips, 1, 200, 11021275);
    page.Next();
    page.Label(4010, 0, 21224);
    page.Value(nIds::kCursor, 1, 200, 21255);
    page.LabelAt(4012, page.X(3), 100, 21225);
    page.Next();
    page.Label(4020, 0, 21234);
    page.Value(nIds::kFileChooser, 1, 200, 21259);
    page.Next(3);
    page.Separator(4091);
    page.ToggleRow(4022, 1, GetRazud() != 0, 21260, 4023, 21236);
    page.Next();
    page.Label(4055, 0, 11060173);
    page.Toggle(4056, 1, GetScriptWriteFilePopup(), 11060174);
    // Has to come after the scheme gadgets are added, since it gives the swatch its colour and
    // sets their values and toggles.
    RefreshSchemeGadgets(window);
}

cWString PrefsInstalledMemoryText() {
    return GetLocalizedText(kTextPrefsInstalledMemory) + u" : " + PrefsNumber(GetPhysicalMemory(true) / kPrefsMegabyte);
}

// Brings the four cache gadgets in line with the budget. In automatic mode the field holds a word
// instead of a number, so the megabyte suffix is removed and the field is made read-only. The two
// toggles act as a pair, exactly one of them selected.
void PrefsShowCacheSize(cAIRequester* window) {
    const int64_t budget = cDiskMap::Budget();
    if (budget == cDiskMap::kAutomaticBudget) {
        PrefsShowField(window, nIds::kCacheSize, GetLocalizedText(kTextPrefsCacheAuto));
        window->SetStringGadgetSuffix(nIds::kCacheSize, cWString());
    } else {
        PrefsShowField(window, nIds::kCacheSize, PrefsNumber(budget / kPrefsMegabyte));
        window->SetStringGadgetSuffix(nIds::kCacheSize, GetLocalizedText(kTextPrefsMegabytes));
    }
    cAIRequester::SetStringGadgetReadOnly(window, nIds::kCacheSize, budget == cDiskMap::kAutomaticBudget);
    cAIRequester::SelectGadget(window, nIds::kCacheAuto, budget == cDiskMap::kAutomaticBudget);
    cAIRequester::SelectGadget(window, nIds::kCacheChosen, budget != cDiskMap::kAutomaticBudget);
}

void PrefsBuildMemoryPage(cAIRequester* window) {
    cPrefsPageBuilder page(window);
    page.Field(5015, page.X(1), 200, PrefsInstalledMemoryText(), 21290);
    window->SetStringGadgetSuffix(5015, GetLocalizedText(kTextPrefsMegabytes));
    cAIRequester::SetStringGadgetReadOnly(window, 5015, true);
    page.Next(3);
    page.Separator(5006);
    page.Label(5000, 0, 21130);
    page.Field(nIds::kUndoCap, page.X(1), 100, PrefsNumber(GetUndoMemoryCap() / kPrefsMegabyte), 21289);
    window->SetStringGadgetSuffix(nIds::kUndoCap, GetLocalizedText(kTextPrefsMegabytes));
    page.Arrows(nIds::kUndoArrows, page.X(1) + 102, 0);
    page.LabelAt(5005, page.X(2), 200, 21133);
    page.Next(3);
    page.Separator(5020);
    page.Label(5010, 0, 21280);
    // Both cache toggles start off and the size field starts empty; PrefsShowCacheSize at the end
    // of the page fills them from the budget.
    page.ToggleRow(nIds::kCacheAuto, 1, false, 21291, 5016, 21283);
    page.Next();
    page.ToggleRow(nIds::kCacheChosen, 1, false, 21292, 5018, 21284);
    page.Next();
    page.Field(nIds::kCacheSize, page.X(1), 100, cWString(), 21293);
    page.Arrows(nIds::kCacheArrows, page.X(1) + 102, 0);
    page.LabelAt(5017, page.X(2), 200, 21285);
    page.Next(3);
    page.Separator(5021);
    PrefsShowCacheSize(window);
}

cWString PrefsScrubText(double seconds) {
    return cWString::Format(u"%.2lf", seconds);
}

void PrefsBuildSoundPage(cAIRequester* window) {
    cPrefsPageBuilder page(window);
    page.Label(6000, 0, 121304);
    page.Field(nIds::kScrubDuration, page.X(1), 80, PrefsScrubText(GetAudioScrubDuration()), 121305);
    window->SetStringGadgetSuffix(nIds::kScrubDuration, GetLocalizedText(121306));
    page.Arrows(nIds::kScrubArrows, page.X(1) + 82, 0);
    page.Next();
    page.Label(6007, 0, 121308);
    page.Value(nIds::kScrubMode, 1, 200, 121309);
    page.Next(3);
    page.Separator(6003);
    page.Label(6004, 0, 121310);
    page.Value(nIds::kSamplingRate, 1, 100, 121311);
    page.LabelAt(6006, page.X(1) + 105, 60, 121312);
    page.Next(3);
    page.Separator(6020);
    page.Label(6010, 0, 121313, 121313);
    page.Toggle(6011, 1, cRemoteControl::GetPlayProjectSoundInClip(), 121313);
}

void PrefsBuildStartPage(cAIRequester* window) {
    cPrefsPageBuilder page(window);
    page.Label(7000, 0, 105121320, 121340);
    page.Value(nIds::kStartupMode, 1, 250, 121340);
    page.Next();
    // Like the sub-option row of the general page: it needs the startup mode field above it, and
    // the Next after it keeps the height free when no template row is shown.
    RebuildStartupTemplateRow(window);
    page.Next();
    page.Label(7001, 0, 105121324, 121340);
    page.Toggle(7005, 1, GetLoadLastProject(), 0);
    page.Next(3);
    page.Separator(7004);
    page.Label(7201, 0, 110121326, 110121332);
    page.Next();
    page.Separator(7200);
    page.Label(7202, 0, 110121327, 110121333);
    // This toggle and 7206 are not in kToggles; PrefsReleased flips them through
    // PrefsLayerDefaultSwitch.
    page.Toggle(7203, 1, LayerDefaults().autoBreakInstance, 110121333);
    page.Next();
    page.Label(7205, 0, 110121328, 110121333);
    page.Toggle(7206, 1, LayerDefaults().autoCreateInstance, 110121333);
    page.Next();
    page.Label(7210, 0, 110121329, 110121333);
    page.Value(nIds::kPreBehaviour, 1, 200, 110121333);
    page.Next();
    page.Label(7215, 0, 110121330, 110121333);
    page.Value(nIds::kPostBehaviour, 1, 200, 110121333);
    page.Next();
    page.Label(7220, 0, 110121331, 110121333);
    page.Toggle(7221, 1, LayerDefaults().lockPosition, 110121333);
}

// The proxy's texts: the labels of the page and the seven authentication methods in their order on the page.
constexpr uint32_t kTextProxyActive = 11021400;
constexpr uint32_t kTextProxyScheme = 11021401;
constexpr uint32_t kTextProxyHost = 11021402;
constexpr uint32_t kTextProxyPort = 11021403;
constexpr uint32_t kTextProxyAuth = 11021404;
constexpr uint32_t kTextProxyUser = 11021405;
constexpr uint32_t kTextProxyPassword = 11021406;
constexpr uint32_t kTextUpdateCheck = 11021407;
// Used for the layout, for the refresh and for turning a gadget id back into a method. Ids lie 5
// apart, so the toggles span offsets 0 to 30 from kProxyFirstAuth.
constexpr int32_t kProxyAuthCount = 7;

void PrefsBuildWebPage(cAIRequester* window) {
    const cProxyWeb* proxy = GetProxyWeb();
    cPrefsPageBuilder page(window);
    page.Label(9000, 0, kTextProxyActive);
    page.Toggle(nIds::kProxyActive, 1, proxy->IsActive(), 0);
    page.Next();
    page.Label(9005, 0, kTextProxyScheme);
    page.Value(nIds::kProxyScheme, 1, 200, 0);
    page.Next();
    page.Label(9010, 0, kTextProxyHost);
    page.Field(nIds::kProxyHost, page.X(1), page.X(3) - page.X(1) - 5, proxy->GetHost(), 0);
    page.Next();
    page.Label(9015, 0, kTextProxyPort);
    page.Field(nIds::kProxyPort, page.X(1), 80, cWString::Format(u"%u", uint32_t(proxy->GetPort())), 0);
    page.Arrows(nIds::kProxyPortArrows, page.X(1) + 82, 0);
    page.Next(3);
    page.Separator(9070);
    page.Label(9030, 0, kTextProxyAuth);
    // Two columns of methods.
    for (int32_t i = 0; i < kProxyAuthCount; ++i) {
        const int32_t kind = cProxyWeb::kFirstAuth + i;
        const int32_t toggle = nIds::kProxyFirstAuth + 5 * i;
        // Even i goes to column 1 and odd i to column 3. With seven methods this makes four rows,
        // the last holding only i = 6.
        const int32_t column = 1 + (i % 2) * 2;
        page.Toggle(toggle, column, proxy->IsAuthEnabled(kind), 0);
        const int32_t x = page.X(column) + kPrefsToggleSize + 4;
        const int32_t end = column == 1 ? page.X(3) - 5 : page.X(3) + page.ColumnWidth(3);
        // The text's id is the toggle's id less one. Since it is no multiple of 5 away from the
        // first toggle, a release on it is not taken for a method in PrefsReleased.
        window->AddTextAligned(toggle - 1, cIntRect{false, x, page.y, end - x, kPrefsRow}, cProxyWeb::AuthLabel(kind),
                               kPrefsAlignLeft);
        // The row ends after the right-hand method, or after the last method if that stands alone
        // on the left; without the second test the next rows would overlap it.
        if (i % 2 == 1 || i + 1 == kProxyAuthCount)
            page.Next();
    }
    page.Next(1);
    page.Separator(9071);
    page.Label(9020, 0, kTextProxyUser);
    page.Field(nIds::kProxyUser, page.X(1), page.X(3) - page.X(1) - 5, proxy->GetUser(), 0);
    page.Next();
    page.Label(9025, 0, kTextProxyPassword);
    page.Field(nIds::kProxyPassword, page.X(1), page.X(3) - page.X(1) - 5, proxy->GetPassword(), 0);
    cAIRequester::SetStringGadgetOption(window, nIds::kProxyPassword, true);
    page.Next(3);
    page.Separator(9072);
    page.Button(nIds::kUpdateCheck, page.X(1), 200, GetLocalizedText(kTextUpdateCheck), 0);
    // Comes last because it sets the enabled and read-only state of gadgets that must exist by
    // then.
    RefreshProxyPage(window);
}

// The update check at once: the wait cursor while it asks, then one warning with the outcome.
void PrefsRunUpdateCheck() {
    GetChangeLog()->CheckNow();
}

// Clears the ids of all pages instead of only the previous one, so it need not know which page was
// shown. The tab list, the buttons and their separators must keep ids outside these blocks, or
// they would vanish at the first switch. An unknown page number leaves the panel empty.
void PrefsBuildPage(cAIRequester* window, int32_t page) {
    for (const auto& [first, last] : kPrefsPageBlocks)
        window->RemoveGadgetRange(first, last);
    switch (page) {
    case 0:
        PrefsBuildGeneralPage(window);
        break;
    case 1:
        PrefsBuildBackupPage(window);
        break;
    case 2:
        PrefsBuildDisplayPage(window);
        break;
    case 3:
        PrefsBuildInterfacePage(window);
        break;
    case 4:
        PrefsBuildMemoryPage(window);
        break;
    case 5:
        PrefsBuildSoundPage(window);
        break;
    case 6:
        PrefsBuildStartPage(window);
        break;
    case 7:
        PrefsBuildWebPage(window);
        break;
    default:
        break;
    }
}

// --- opening, OK and Cancel ---

void PrefsTakeSnapshot() {
    auto snapshot = std::make_unique<cPreferencesSnapshot>();
    const cMainSettings& settings = GetMainSettings();
    snapshot->tempFolder = GetPreferredTempFolder();
    snapshot->brushDraw = settings.displayBrushDraw;
    snapshot->brushShape = settings.displayBrushShape;
    snapshot->magnet = IsMagnetOn();
    snapshot->razud = GetRazud();
    snapshot->scriptPopup = GetScriptWriteFilePopup();
    snapshot->panelToFront = settings.panelToFront;
    snapshot->layerIcons = GetShowLayerIcon();
    snapshot->dndPopup = settings.timelineDnDImagePopup;
    snapshot->workerSpin = nOS::GetWorkerSpin();
    snapshot->dockLarge = IsLayerPanelDockLarge();
    snapshot->dockRight = IsLayerPanelDockRight();
    snapshot->xsheetTab = IsXSheetTabEnabled();
    snapshot->tooltipMode = GetTooltipMode();
    snapshot->cursorStyle = settings.cursorStyle;
    snapshot->scheme = GetColorScheme();
    snapshot->systemFileDialogs = GetUseSystemFileDialogs();
    snapshot->wintab = IsWintabPreferred();
    snapshot->subTablet = GetSubTabletMode();
    snapshot->ctrlAnimation = GetCtrlAnimation();
    snapshot->scrubDuration = GetAudioScrubDuration();
    snapshot->scrubMode = GetScrubMode();
    snapshot->samplingRate = nSound::GetMixerSamplingRate();
    snapshot->undoCap = GetUndoMemoryCap();
    snapshot->cacheBudget = cDiskMap::Budget();
    snapshot->effectKind = GetBackgroundEffect()->mType;
    snapshot->effectPower = GetBackgroundEffect()->mPower;
    PrefsPanelState().snapshot = std::move(snapshot);
    cProxyWeb::BeginEdit();
    PrefsPanelState().bin1 = FindBinById(1) != nullptr;
    PrefsPanelState().bin2 = FindBinById(2) != nullptr;
}

// Every value the snapshot holds goes back through its owner's setter; an owner that is unchanged is left alone, so
// that nothing is redone without need.
void PrefsRestoreSnapshot() {
    const cPreferencesSnapshot* snapshot = PrefsPanelState().snapshot.get();
    if (snapshot == nullptr)
        return;
    cMainSettings& settings = GetMainSettings();
    SetPreferredTempFolder(snapshot->tempFolder);
    settings.displayBrushDraw = snapshot->brushDraw;
    settings.displayBrushShape = snapshot->brushShape;
    SetMagnetOn(snapshot->magnet);
    SetRazud(snapshot->razud);
    if (GetScriptWriteFilePopup() != snapshot->scriptPopup)
        SetScriptWriteFilePopup(snapshot->scriptPopup);
    settings.panelToFront = snapshot->panelToFront;
    settings.showLayerIcon = snapshot->layerIcons;
    SetShowLayerIcon(snapshot->layerIcons);
    settings.timelineDnDImagePopup = snapshot->dndPopup;
    nOS::SetWorkerSpin(snapshot->workerSpin);
    if (IsLayerPanelDockLarge() != snapshot->dockLarge)
        SetLayerPanelDockLarge(snapshot->dockLarge);
    if (IsLayerPanelDockRight() != snapshot->dockRight)
        SetLayerPanelDockRight(snapshot->dockRight);
    if (IsXSheetTabEnabled() != snapshot->xsheetTab)
        SetXSheetTabEnabled(snapshot->xsheetTab);
    SetTooltipMode(snapshot->tooltipMode);
    if (settings.cursorStyle != snapshot->cursorStyle) {
        settings.cursorStyle = snapshot->cursorStyle;
        SetDefaultCursorStyle(snapshot->cursorStyle);
    }
    // Assigns into the scheme object in use, not to a copy; the views are invalidated below so
    // that they are drawn with it.
    GetColorScheme() = snapshot->scheme;
    SetUseSystemFileDialogs(snapshot->systemFileDialogs);
    if (IsWintabPreferred() != snapshot->wintab)
        SetWintabPreferred(snapshot->wintab);
    SetSubTabletMode(snapshot->subTablet);
    if (GetCtrlAnimation() != snapshot->ctrlAnimation)
        SetCtrlAnimation(snapshot->ctrlAnimation);
    // Of PreferencesValues only this needs putting back here: the other values reach the
    // configuration through PrefsAccept alone and are read afresh when the panel opens again.
    PreferencesValues().reminderMode = snapshot->reminderMode;
    SetAudioScrubDuration(snapshot->scrubDuration);
    SetScrubMode(snapshot->scrubMode);
    nSound::SetMixerSamplingRate(snapshot->samplingRate);
    SetUndoMemoryCap(snapshot->undoCap);
    cDiskMap::SetBudget(snapshot->cacheBudget);
    GetBackgroundEffect()->mType = snapshot->effectKind;
    SetBackgroundEffectPower(GetBackgroundEffect(), snapshot->effectPower);
    // The interface scale has no field in the snapshot; the configured scale is set to the one
    // GetUiScale reports.
    SetConfiguredUiScale(GetUiScale());
    InvalidateViews();
    // Closes the edit begun in PrefsTakeSnapshot. The argument tells the two ways out apart: true
    // for Cancel, false for OK.
    cProxyWeb::EndEdit(true);
}

// Despite its name it only ends the modal loop. OpenPreferencesPanel deletes the window once
// RunModal has returned, so the callback that led here still works with a live window.
void PrefsDeleteWindow() {
    cAIRequester* window = PrefsPanelState().window;
    if (window != nullptr)
        cAIRequester::EndModal(window);
}

// Most changes are already in effect, so OK only carries out what was put off: bins, configuration
// values, the proxy edit and the scheme.
void PrefsAccept() {
    cPreferencesPanelState& state = PrefsPanelState();
    SetBinExists(1, state.bin1);
    SetBinExists(2, state.bin2);
    WritePreferencesValues();
    cProxyWeb::EndEdit(false);
    const cPreferencesSnapshot* snapshot = state.snapshot.get();
    // The scheme has been previewed live in the panel. If it differs from the one at opening, the
    // user is told, the new one is handed over as pending and the old one is put back for the
    // running session. The comparison must come before that assignment, which would make both
    // equal.
    if (snapshot != nullptr && GetColorScheme().Differs(snapshot->scheme)) {
        ShowMessage(GetLocalizedText(kTextPrefsSchemeChanged));
        // A real copy, because GetColorScheme refers to the scheme in use, which is overwritten
        // two statements further on.
        const cColorScheme chosen = GetColorScheme();
        SetPendingColorScheme(&chosen);
        GetColorScheme() = snapshot->scheme;
    } else {
        // Clears any pending scheme left by an earlier OK, as the user has now settled on the
        // scheme in use.
        SetPendingColorScheme(nullptr);
    }
    PrefsDeleteWindow();
}

// The restore must come first, while the snapshot exists; it is dropped after the modal loop has
// ended.
void PrefsCancel() {
    PrefsRestoreSnapshot();
    PrefsDeleteWindow();
}

// After OK and Cancel: the owners that act on a changed value are told once.
void PrefsAfterPanelClosed(bool panelToFrontBefore) {
    // After Cancel the setting is back at its old value, so the comparison fails and no display
    // change is announced.
    if (GetMainSettings().panelToFront != panelToFrontBefore)
        NotifyDisplayChange(nullptr);
    cDiskMap::ResizeCache();
    RedrawAllRequesters(true);
    RedrawLayerPanels(true);
    InvalidateViews();
}

// --- the fields ---

void PrefsSetUndoCapMegabytes(cAIRequester* window, int64_t megabytes) {
    // The cap is a 32-bit byte count: 2047 MB is the most it holds.
    megabytes = std::clamp<int64_t>(megabytes, 1, 2047);
    // 2047 MB is 2146435072 bytes, just under the signed 32-bit limit of 2147483647; 2048 MB would
    // be one byte beyond it. The field is rewritten, so a typed 5000 turns into 2047.
    SetUndoMemoryCap(megabytes * kPrefsMegabyte);
    PrefsShowField(window, nIds::kUndoCap, PrefsNumber(megabytes));
}

void PrefsSetCacheMegabytes(cAIRequester* window, int64_t megabytes) {
    // In automatic mode the field contains a word, not a size, so a number read from it must not
    // replace the budget.
    if (cDiskMap::Budget() == cDiskMap::kAutomaticBudget)
        return;
    int64_t bytes = megabytes * kPrefsMegabyte;
    // Negative sizes become 0 and the top is four fifths of the installed memory. With 16 GB that
    // is 17179869184 / 5 * 4 = 13743895344 bytes, shown as 13107 MB. Dividing first keeps the
    // product small at the cost of a few bytes.
    bytes = bytes < 0 ? 0 : std::min(bytes, GetPhysicalMemory(true) / 5 * 4);
    cDiskMap::SetBudget(bytes);
    PrefsShowField(window, nIds::kCacheSize, PrefsNumber(bytes / kPrefsMegabyte));
}

// Limits the delay to between one minute and a day (1440 minutes) and shows the limited value. The
// wide parameter lets PrefsStepped add a step to any field number without overflow.
void PrefsSetReminderDelay(cAIRequester* window, int64_t minutes) {
    PreferencesValues().reminderDelay = int32_t(std::clamp<int64_t>(minutes, 1, 1440));
    PrefsShowField(window, nIds::kReminderDelay, PrefsNumber(PreferencesValues().reminderDelay));
}

void PrefsSetBackups(cAIRequester* window, int64_t count) {
    cPreferencesValues& values = PreferencesValues();
    values.backups = int32_t(std::clamp<int64_t>(count, 0, 99));
    PrefsShowField(window, nIds::kBackups, PrefsNumber(values.backups));
    // Reminder mode kSaveAlarmSave requires at least two backups. Going from 2 to 1 therefore
    // turns it into kSaveAlarmAsk and updates its label on the page. Raising the count again does
    // not bring the old mode back. ReadPreferencesValues keeps the same rule.
    if (values.backups < 2 && values.reminderMode == kSaveAlarmSave) {
        values.reminderMode = kSaveAlarmAsk;
        window->SetGadgetTextIfChanged(nIds::kReminderMode, PreferenceValueLabel(nIds::kReminderMode));
    }
}

// The field is not written here: RefreshSchemeGadgets shows the limited value and redraws the
// interface with it.
void PrefsSetSchemeLight(cAIRequester* window, int64_t light) {
    GetColorScheme().mLight = int32_t(std::clamp<int64_t>(light, 0, 128));
    RefreshSchemeGadgets(window);
}

void PrefsSetEffectPercent(cAIRequester* window, int64_t percent) {
    percent = std::clamp<int64_t>(percent, 0, 100);
    SetBackgroundEffectPower(GetBackgroundEffect(), double(percent) / 100.0);
    PrefsShowField(window, nIds::kEffectPower, PrefsNumber(percent));
}

void PrefsSetScrubSeconds(cAIRequester* window, double seconds) {
    SetAudioScrubDuration(seconds);
    // Shows what the owner reports after the call, not the number passed in.
    PrefsShowField(window, nIds::kScrubDuration, PrefsScrubText(GetAudioScrubDuration()));
}

void PrefsChooseTempFolder(cAIRequester* window) {
    cWString folder = GetPreferredTempFolder();
    // The folder is passed in as the starting value and changed by the dialog; false means nothing
    // was chosen and ends the call with no change.
    if (!BrowseForFolder(folder, cWString(), cWString()))
        return;
    nBase::nUserInteraction::WarningDefaultButton(GetLocalizedText(kTextPrefsTempFolderWarning));
    // Choosing the same folder again still shows the warning but does not mark the folder as
    // changed.
    if (folder != GetPreferredTempFolder()) {
        SetPreferredTempFolder(folder);
        MarkTempFolderChanged();
    }
    PrefsShowField(window, nIds::kTempFolder, GetPreferredTempFolder());
}

void PrefsToggleScriptWritePopup(cAIRequester* window) {
    bool on = !GetScriptWriteFilePopup();
    // Switching the question off is asked first; a no keeps it on.
    if (!on && !nBase::nUserInteraction::AskYesNo(GetLocalizedText(kTextPrefsScriptWriteQuestion), GetLocalizedText(1005),
                                                  GetLocalizedText(1006)))
        on = true;
    SetScriptWriteFilePopup(on);
    // Set from the outcome, so that a refused switch-off shows the toggle as on again.
    cAIRequester::SelectGadget(window, 4056, on);
}

void PrefsSetCacheAutomatic(cAIRequester* window, bool automatic) {
    const bool isAutomatic = cDiskMap::Budget() == cDiskMap::kAutomaticBudget;
    // Acts only on a real change: a click on the toggle already selected must not reset a chosen
    // size. Leaving automatic mode starts at half the installed memory, for example 8192 MB of 16
    // GB. The gadgets are refreshed in either case, which restores the pair after such a click.
    if (automatic != isAutomatic)
        cDiskMap::SetBudget(automatic ? cDiskMap::kAutomaticBudget : GetPhysicalMemory(true) / 2);
    PrefsShowCacheSize(window);
}

// Applies a gadget when it is released. Ids in kToggles are handled first, then the switch, then
// the authentication toggles, whose ids are computed. Typed numbers take effect here, not while
// they are being typed, and arrows share the case of their field so that both apply the field's
// content.
void PrefsReleased(cAIRequester* window, int32_t gadget) {
    if (const cPrefsToggle* toggle = FindToggle(gadget)) {
        toggle->set(!toggle->get());
        // The value is read back from its owner, so the gadget shows what was really set.
        cAIRequester::SelectGadget(window, gadget, toggle->get());
        return;
    }
    switch (gadget) {
    case nIds::kOk:
        PrefsAccept();
        return;
    case nIds::kCancel:
        PrefsCancel();
        return;
    case 2008:
        RunActionList("ConfigureKeyboard");
        return;
    case nIds::kTempFolderButton:
        PrefsChooseTempFolder(window);
        return;
    case nIds::kReminderDelay:
    case nIds::kReminderArrows:
        PrefsSetReminderDelay(window, PrefsFieldNumber(window, nIds::kReminderDelay));
        return;
    case nIds::kBackups:
    case nIds::kBackupArrows:
        PrefsSetBackups(window, PrefsFieldNumber(window, nIds::kBackups));
        return;
    case nIds::kBackupFolderButton:
        RunPreferenceList(window, gadget);
        return;
    case nIds::kSchemeSwatch:
        PickSchemeColor(window);
        return;
    case nIds::kSchemeLight:
    case nIds::kSchemeLightArrows:
        PrefsSetSchemeLight(window, PrefsFieldNumber(window, nIds::kSchemeLight));
        return;
    case nIds::kSchemeMirror:
        GetColorScheme().mMirror = GetColorScheme().mMirror != 0 ? 0 : 1;
        RefreshSchemeGadgets(window);
        return;
    case nIds::kSchemeBorder:
        GetColorScheme().mBorder = GetColorScheme().mBorder != 0 ? 0 : 1;
        RefreshSchemeGadgets(window);
        return;
    case nIds::kSchemeFlat:
        GetColorScheme().mFlat = GetColorScheme().mFlat != 0 ? 0 : 1;
        RefreshSchemeGadgets(window);
        return;
    case nIds::kSchemeLoad:
        LoadSchemeFile(window);
        return;
    case nIds::kSchemeSave:
        SaveSchemeFile();
        return;
    case nIds::kSchemeReset:
        GetColorScheme().ResetToDefaults();
        RefreshSchemeGadgets(window);
        return;
    case nIds::kEffectPower:
    case nIds::kEffectArrows:
        PrefsSetEffectPercent(window, PrefsFieldNumber(window, nIds::kEffectPower));
        // The effect's power alters how windows are drawn, so the requesters are redrawn at once
        // as a preview.
        RedrawAllRequesters(false);
        return;
    case 4056:
        PrefsToggleScriptWritePopup(window);
        return;
    case nIds::kUndoCap:
    case nIds::kUndoArrows:
        PrefsSetUndoCapMegabytes(window, PrefsFieldNumber(window, nIds::kUndoCap));
        return;
    case nIds::kCacheAuto:
        PrefsSetCacheAutomatic(window, true);
        return;
    case nIds::kCacheChosen:
        PrefsSetCacheAutomatic(window, false);
        return;
    case nIds::kCacheSize:
    case nIds::kCacheArrows:
        PrefsSetCacheMegabytes(window, PrefsFieldNumber(window, nIds::kCacheSize));
        return;
    case nIds::kScrubDuration:
    case nIds::kScrubArrows:
        PrefsSetScrubSeconds(window, cAIRequester::GetGadgetText(window, nIds::kScrubDuration).ToDouble());
        return;
    case 7203:
    case 7206:
        PrefsLayerDefaultSwitch(gadget) = !PrefsLayerDefaultSwitch(gadget);
        cAIRequester::SelectGadget(window, gadget, PrefsLayerDefaultSwitch(gadget));
        return;
    case nIds::kProxyActive:
        GetProxyWeb()->ToggleActive();
        // The whole page is refreshed because being active decides which of the other gadgets can
        // be used.
        RefreshProxyPage(window);
        return;
    case nIds::kProxyHost:
        GetProxyWeb()->SetHost(cAIRequester::GetGadgetText(window, gadget));
        return;
    case nIds::kProxyPort:
    case nIds::kProxyPortArrows:
        GetProxyWeb()->SetPort(PrefsFieldNumber(window, nIds::kProxyPort));
        RefreshProxyPage(window);
        return;
    case nIds::kProxyUser:
        GetProxyWeb()->SetUser(cAIRequester::GetGadgetText(window, gadget));
        return;
    case nIds::kProxyPassword:
        GetProxyWeb()->SetPassword(cAIRequester::GetGadgetText(window, gadget));
        return;
    case nIds::kUpdateCheck:
        PrefsRunUpdateCheck();
        return;
    default:
        break;
    }
    // The authentication toggles flip their method while the proxy is on.
    const int32_t offset = gadget - nIds::kProxyFirstAuth;
    // Turns the id back into a method: offset 10 gives method 2, offset 12 is no multiple of 5 and
    // is ignored, and 35 is past the seven methods. The sign is tested first because a smaller id
    // gives a negative offset.
    if (offset >= 0 && offset % 5 == 0 && offset / 5 < kProxyAuthCount) {
        if (GetProxyWeb()->IsActive())
            GetProxyWeb()->ToggleAuth(cProxyWeb::kFirstAuth + offset / 5);
        // Runs even if the proxy is off and nothing was flipped, so the toggle returns to the
        // stored state.
        RefreshProxyPage(window);
    }
}

// Applies a signed step from the arrows. Reminder delay and backups step from the number in the
// field, so a typed number not yet applied counts; the others step from the value their owner
// holds. Limits are left to the setters.
void PrefsStepped(cAIRequester* window, int32_t gadget, int32_t delta) {
    switch (gadget) {
    case nIds::kReminderArrows:
        PrefsSetReminderDelay(window, int64_t(PrefsFieldNumber(window, nIds::kReminderDelay)) + delta);
        break;
    case nIds::kBackupArrows:
        PrefsSetBackups(window, int64_t(PrefsFieldNumber(window, nIds::kBackups)) + delta);
        break;
    case nIds::kSchemeLightArrows:
        PrefsSetSchemeLight(window, int64_t(GetColorScheme().mLight) + delta);
        break;
    case nIds::kEffectArrows:
        // Rounded for the same reason as on the page: cut off, a stored 0.29 would count as 28 and
        // a step up would end at 29 again.
        PrefsSetEffectPercent(window, std::lround(GetBackgroundEffect()->mPower * 100.0) + delta);
        break;
    case nIds::kUndoCap:
    case nIds::kUndoArrows:
        PrefsSetUndoCapMegabytes(window, GetUndoMemoryCap() / kPrefsMegabyte + delta);
        break;
    case nIds::kCacheArrows:
        // There is no number to step in automatic mode.
        if (cDiskMap::Budget() != cDiskMap::kAutomaticBudget)
            PrefsSetCacheMegabytes(window, cDiskMap::Budget() / kPrefsMegabyte + delta);
        break;
    case nIds::kScrubArrows:
        PrefsSetScrubSeconds(window, GetAudioScrubDuration() + 0.1 * delta);
        break;
    case nIds::kProxyPortArrows:
        if (GetProxyWeb()->IsActive()) {
            // Widened to a signed 64-bit value before the step, so a step below 0 arrives as a
            // negative number instead of wrapping round.
            GetProxyWeb()->SetPort(int64_t(GetProxyWeb()->GetPort()) + delta);
            RefreshProxyPage(window);
        }
        break;
    default:
        break;
    }
}

// Filters the text of a field while it is edited, in place in the change record. It concerns the
// characters only; the range is applied on release.
void PrefsFilterText(cStringChangeRecord* change) {
    switch (change->gadget) {
    case nIds::kSchemeLight:
    case nIds::kEffectPower:
    case nIds::kUndoCap:
    case nIds::kCacheSize:
    case nIds::kBackups:
    case 9016:
        KeepDigits(change->text);
        break;
    case nIds::kScrubDuration:
        KeepUnsignedReal(change->text);
        break;
    default:
        break;
    }
}

} // namespace

cPreferencesValues& PreferencesValues() {
    static cPreferencesValues values;
    return values;
}

void ReadPreferencesValues() {
    cPreferencesValues& values = PreferencesValues();
    const cWString main(u"Main");
    values.backupFolderMode = GetConfigString(main, cWString(u"AutoBackupFolderMode"), cWString(u"0")).ToInt();
    values.backupFolder = cFilePath(GetConfigString(main, cWString(u"AutoBackupFolder"), cWString()));
    values.backups = GetConfigString(main, cWString(u"AutoBackup"), cWString(u"0")).ToInt();
    // Compression is on only for the exact text "1", which is also the default when the key is
    // absent.
    values.compression =
        GetConfigString(cWString(u"SaveProject"), cWString(u"ZlibCompression"), cWString(u"1")) == u"1";
    values.reminderMode = GetSaveAlarmMode();
    values.reminderDelay = GetSaveAlarmDelay();
    // A stored combination that breaks the two-backups rule is corrected on reading: one backup
    // with kSaveAlarmSave becomes kSaveAlarmAsk. As the snapshot takes the mode after this, Cancel
    // returns the corrected one.
    if (values.backups < 2 && values.reminderMode == kSaveAlarmSave)
        values.reminderMode = kSaveAlarmAsk;
}

void WritePreferencesValues() {
    const cPreferencesValues& values = PreferencesValues();
    const cWString main(u"Main");
    SetConfigString(main, cWString(u"AutoBackupFolderMode"), PrefsNumber(values.backupFolderMode));
    // The folder is stored only in mode 1. In other modes an empty text replaces it, so a folder
    // chosen earlier is not kept in the configuration.
    SetConfigString(main, cWString(u"AutoBackupFolder"),
                    values.backupFolderMode == 1 ? values.backupFolder.GetText() : cWString());
    SetConfigString(main, cWString(u"AutoBackup"), PrefsNumber(values.backups));
    SetSaveAlarmDelay(values.reminderDelay);
    SetSaveAlarmMode(values.reminderMode);
    SetConfigString(cWString(u"SaveProject"), cWString(u"ZlibCompression"),
                    cWString(values.compression ? u"1" : u"0"));
}

int32_t GetEditedSchemeColor() {
    return gEditedSchemeColor;
}

// An index out of range is ignored and the earlier choice stays, so the stored index is valid for
// GetColor.
void SetEditedSchemeColor(int32_t index) {
    if (index >= 0 && index < cColorScheme::kColorCount)
        gEditedSchemeColor = index;
}

// Called after a change to the scheme. The redraws come first and do not depend on the panel, so a
// null window is allowed and just repaints the interface.
void RefreshSchemeGadgets(cAIRequester* window) {
    RedrawLayerPanels(true);
    RedrawAllRequesters(true);
    InvalidateViews();
    if (window == nullptr)
        return;
    const cColorScheme& scheme = GetColorScheme();
    PrefsShowField(window, nIds::kSchemeLight, PrefsNumber(scheme.mLight));
    cAIRequester::SelectGadget(window, nIds::kSchemeBorder, scheme.mBorder != 0);
    cAIRequester::SelectGadget(window, nIds::kSchemeMirror, scheme.mMirror != 0);
    cAIRequester::SelectGadget(window, nIds::kSchemeFlat, scheme.mFlat != 0);
    window->SetGadgetTextIfChanged(nIds::kScheme, PreferenceValueLabel(nIds::kScheme));
    window->SetGadgetTextIfChanged(nIds::kSchemeColor, PreferenceValueLabel(nIds::kSchemeColor));
    window->SetGadgetColor(nIds::kSchemeSwatch, scheme.GetColor(GetEditedSchemeColor()), 0);
}

// The old row is removed first, so repeated calls never leave two. It is added again only if
// Wintab is preferred and the pen input field is present; a negative kind means the field is not
// there, as on another page.
void RebuildSubTabletRow(cAIRequester* window) {
    window->RemoveGadget(nIds::kSubTablet);
    window->RemoveGadget(nIds::kSubTabletLabel);
    if (!IsWintabPreferred() || window->GetGadgetKind(nIds::kPenInput) < 0)
        return;
    cPrefsPageBuilder page(window);
    page.y = PrefsSubTabletRowY(window);
    page.Label(nIds::kSubTabletLabel, 0, 21139);
    page.Toggle(nIds::kSubTablet, 1, GetSubTabletMode(), 21140);
}

void RebuildStartupTemplateRow(cAIRequester* window) {
    // Removes the row by id range, so a gadget added to it needs an id from 7100 to 7199. The
    // range lies within the page block 7000 to 7500, which also clears it on a tab switch.
    window->RemoveGadgetRange(7100, 7199);
    if (GetStartupMode() != kStartupFromTemplate)
        return;
    int32_t x = 0, y = 0, width = 0, height = 0;
    window->GetGadgetGeometry(nIds::kStartupMode, &x, &y, &width, &height, false);
    cPrefsPageBuilder page(window);
    // The builder starts at the top of the page, so y is set to the row under the startup mode, 19
    // below that field's unscaled position.
    page.y = UiUnscale(y) + kPrefsRow + 2;
    page.Label(7100, 0, 121330, 121350);
    page.Value(nIds::kStartupTemplate, 1, 250, 121350);
}

void RefreshProxyPage(cAIRequester* window) {
    // The active toggle stands for the page: without it another tab is shown and there is nothing
    // to refresh.
    if (cAIRequester::FindGadget(window, nIds::kProxyActive) == nullptr)
        return;
    const cProxyWeb* proxy = GetProxyWeb();
    const bool active = proxy->IsActive();
    cAIRequester::SelectGadget(window, nIds::kProxyActive, active);
    window->SetGadgetLabel(nIds::kProxyScheme, cProxyWeb::SchemeLabel(proxy->GetScheme()));
    PrefsShowField(window, nIds::kProxyHost, proxy->GetHost());
    PrefsShowField(window, nIds::kProxyPort, cWString::Format(u"%u", uint32_t(proxy->GetPort())));
    PrefsShowField(window, nIds::kProxyUser, proxy->GetUser());
    PrefsShowField(window, nIds::kProxyPassword, proxy->GetPassword());
    for (int32_t i = 0; i < kProxyAuthCount; ++i)
        cAIRequester::SelectGadget(window, nIds::kProxyFirstAuth + 5 * i, proxy->IsAuthEnabled(cProxyWeb::kFirstAuth + i));
    // Walks the whole id span instead of a list and skips ids without a gadget. Labels from 9005
    // on are greyed together with their gadgets, while label 9000 and the separators from 9070 lie
    // outside the span. A new proxy gadget needs an id inside it to follow the active state.
    for (int32_t id = 9005; id <= 9066; ++id) {
        if (cAIRequester::FindGadget(window, id) != nullptr)
            window->EnableGadget(id, active ? 1 : 0);
    }
    for (const int32_t field : {nIds::kProxyHost, nIds::kProxyPort, nIds::kProxyUser, nIds::kProxyPassword})
        cAIRequester::SetStringGadgetReadOnly(window, field, !active);
}

cAIRequester* GetPreferencesWindow() {
    return PrefsPanelState().window;
}

// Returns 0 only for the close box, which it deals with itself by cancelling; other events return
// 1, handled or not.
int64_t PreferencesPanelCallback(cAIRequester* window, uint32_t code, void* data) {
    cPreferencesPanelState& state = PrefsPanelState();
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    switch (code) {
    case kPrefsEventCreated:
        break;
    case kPrefsEventDeleting:
        // The panel is forgotten only if the window being deleted is the one on record.
        if (state.window == window)
            state.window = nullptr;
        break;
    case kPrefsEventCloseBox:
        PrefsCancel();
        return 0;
    case kPrefsEventTextEdited:
        if (auto* change = static_cast<cStringChangeRecord*>(data))
            PrefsFilterText(change);
        break;
    case kPrefsEventChoice:
        // The only call of PrefsBuildPage: a page is built in answer to the tab list's choice
        // event, with record[1] as the page number.
        if (const auto* record = static_cast<const int32_t*>(data); record != nullptr && record[0] == nIds::kTabs)
            PrefsBuildPage(window, record[1]);
        break;
    case kPrefsEventPressed:
        // Lists open on the press. The backup folder button is excluded because PrefsReleased runs
        // its list on release; without the test it would run twice for one click.
        if (pointer != nullptr && pointer->gadget != nIds::kBackupFolderButton)
            RunPreferenceList(window, pointer->gadget);
        break;
    case kPrefsEventReleased:
        if (pointer != nullptr)
            PrefsReleased(window, pointer->gadget);
        break;
    case kPrefsEventStep:
        if (pointer != nullptr)
            PrefsStepped(window, pointer->gadget, pointer->value);
        break;
    case kPrefsEventTyped:
        // Return (13) means OK and Escape (27) means Cancel. The length is tested before the first
        // character is read, and keys with the 0x20000 bit set are left alone.
        if (const auto* typed = static_cast<const cAITypedText*>(data);
            typed != nullptr && typed->text.Length() > 0 && (typed->keyCode & 0x20000) == 0) {
            if (typed->text[0] == 13)
                PrefsAccept();
            else if (typed->text[0] == 27)
                PrefsCancel();
        }
        break;
    default:
        break;
    }
    return 1;
}

// Blocks until the panel is closed. A call while it is open does nothing, which also protects the
// snapshot from being replaced by values already changed.
void OpenPreferencesPanel(int32_t page) {
    cPreferencesPanelState& state = PrefsPanelState();
    if (state.window != nullptr)
        return;
    PrefsTakeSnapshot();
    ReadPreferencesValues();
    // Has to follow ReadPreferencesValues; taken any earlier, it would hold the mode from before
    // the configuration was read.
    state.snapshot->reminderMode = PreferencesValues().reminderMode;
    cAIRequester* window =
        CreateRequesterWithOptions(cIntRect{false, 0, 0, kPrefsPanelWidth, kPrefsPanelHeight}, nRequesterIds::kDialogFlags,
                                   GetLocalizedText(kTextPrefsTitle), PreferencesPanelCallback, 0, nRequesterIds::kDialogLevel);
    if (window == nullptr) {
        // Without a window neither OK nor Cancel can run, so the snapshot is dropped at once.
        state.snapshot.reset();
        return;
    }
    // Set before gadgets are added and the tab is chosen, so GetPreferencesWindow finds the panel
    // while its first page is being built.
    state.window = window;
    const cIntRect area = window->GetRect(3);
    cWStringList tabs;
    for (const uint32_t text : kPrefsTabTexts)
        tabs.Append(GetLocalizedText(text));
    window->AddChoiceList(nIds::kTabs, cIntRect{false, area.x, area.y, area.width, kPrefsRow + 2}, tabs, 0);
    window->SetGadgetHelp(nIds::kTabs, GetLocalizedText(kTextPrefsHelpTabs), cWString());
    window->AddSeparator(1001, 0, cIntRect{false, area.x, area.y + kPrefsRow + 3, area.width, 2}, cWString());
    // The buttons sit on the bottom edge of the area. The 2-high separator starts 5 above them,
    // which leaves 3 units clear.
    const int32_t buttonsY = area.y + area.height - kPrefsRow;
    window->AddSeparator(1002, 0, cIntRect{false, area.x, buttonsY - 5, area.width, 2}, cWString());
    window->AddActionButton(nIds::kOk, cIntRect{false, area.x, buttonsY, kPrefsButtonWidth, kPrefsRow}, GetLocalizedText(kTextPrefsOk));
    window->SetGadgetHelp(nIds::kOk, GetLocalizedText(kTextPrefsHelpOk), cWString());
    window->AddActionButton(nIds::kCancel,
                            cIntRect{false, area.x + area.width - kPrefsButtonWidth, buttonsY, kPrefsButtonWidth, kPrefsRow},
                            GetLocalizedText(kTextPrefsCancel));
    window->SetGadgetHelp(nIds::kCancel, GetLocalizedText(kTextPrefsHelpCancel), cWString());
    // Choosing the tab is what brings up the page; a number outside the eight tabs is ignored.
    if (page >= 0 && page < int32_t(kPrefsTabTexts.size()))
        window->SetChoiceIndex(nIds::kTabs, page);
    // Both values are read before the modal loop: the setting may change during it, and the window
    // may be gone afterwards.
    const bool panelToFrontBefore = GetMainSettings().panelToFront;
    const int32_t serial = window->mSerial;
    cAIRequester::RunModal(window, 0);
    // The window may have been deleted during the loop and its address reused by another
    // requester. It is deleted here only if the pointer is still valid and the serial still
    // matches; the validity test comes first because reading mSerial needs a live window.
    if (IsRequesterValid(window) && window->mSerial == serial)
        cAIRequester::Delete(window);
    state.window = nullptr;
    // Dropped only now, since PrefsAccept and PrefsRestoreSnapshot read it inside the modal loop.
    state.snapshot.reset();
    PrefsAfterPanelClosed(panelToFrontBefore);
}
