// The export footage panel's sections that choose how the frames are written: the sequence mode, the saver and its
// options, the clip-structure format with its own options, and the option toggles. They change the program-wide
// settings and the current saver's shared options, never the per-project values.
#include <algorithm>
#include <cstdint>
#include <memory>

#include "document/document.h"
#include "document/multi_project.h"
#include "formats/savers/file_format_saver.h"
#include "formats/savers/saver_mode.h"
#include "formats/savers/saver_registry.h"
#include "formats/save_settings.h"
#include "formats/sequence_saving.h"
#include "gui/interface_scale.h"
#include "gui/menu.h"
#include "gui/requester.h"
#include "panels/export_footage_gadgets.h"
#include "panels/export_footage_panel.h"
#include "panels/internal/export_panel_layout.h"
#include "panels/internal/panel_window.h"
#include "panels/slate_editor.h"
#include "sound/track_mixer.h"
#include "tools/framework/stencil_switch.h"

namespace {

// The format section.
constexpr uint32_t kEfcTextSaver = 3115;
constexpr uint32_t kEfcHelpSaver = 3173;
constexpr uint32_t kEfcHelpSaverOptions = 3192;
constexpr uint32_t kEfcTextColor = 3102;
constexpr uint32_t kEfcHelpColor = 3193;
constexpr uint32_t kEfcTextPalette = 3151;
constexpr uint32_t kEfcHelpPalette = 3205;
// Indexed by palette kind minus one, since kinds run from 1 to 4: kind 3 shows the third text,
// 3154.
constexpr uint32_t kEfcPaletteTexts[4] = {3152, 3153, 3154, 3155};
constexpr uint32_t kEfcTextPaletteSize = 3156;
constexpr uint32_t kEfcHelpPaletteSize = 3206;
constexpr uint32_t kEfcTextDither = 3157;
constexpr uint32_t kEfcHelpDither = 3207;
constexpr uint32_t kEfcTextAlpha = 3124;
constexpr uint32_t kEfcHelpAlpha = 3181;
constexpr uint32_t kEfcTextCompression = 3126;
constexpr uint32_t kEfcHelpCompression = 3183;
constexpr uint32_t kEfcTextStencil = 3127;
constexpr uint32_t kEfcHelpStencil = 3184;

// Colour modes: the value, its name in the field and its name in the popup, in the popup's order.
struct sExportColorMode {
    // The value is a single bit, so it can be tested against the mask from GetAllowedModes as well
    // as compared with the current mode.
    int32_t mode;
    uint32_t shown;
    uint32_t item;
};
// The popup is filled in this order and not sorted afterwards, so moving an entry moves it on
// screen. Each value has to stay a distinct power of two, because ChooseColorMode filters with a
// bitwise AND.
constexpr sExportColorMode kEfcColorModes[7] = {{1, 3107, 3103},       {2, 3108, 3104},   {64, 1003111, 1003111},
                                                {128, 1003112, 1003112}, {4, 3109, 3105}, {8, 3110, 3106},
                                                {16, 3168, 3167}};

// The sequence modes 0 to 3.
constexpr uint32_t kEfcSequenceTexts[4] = {3111, 3112, 3113, 10003114};

// The clip-structure section.
constexpr uint32_t kEfcTextClipFormat = 11031091;
constexpr uint32_t kEfcHelpClipFormat = 11031090;
// The formats in the popup's order, with their names.
constexpr int32_t kEfcClipFormats[6] = {kExportClipFile,  kExportClipLayeredPSD,   kExportClipCSV,
                                        kExportClipFlix,  kExportClipAfterEffects, kExportClipSpriteSheet};
// Runs parallel to kEfcClipFormats: entry i names format i. The popup and the field's label both
// pair the two arrays by index, so a format must be added or moved in both.
constexpr uint32_t kEfcClipFormatTexts[6] = {11031080, 11031082, 11031081, 11031083, 11031084, 11031100};
// Indexed by spriteGeneratorLayout, 0 to 4, which is also the id of the popup's item.
constexpr uint32_t kEfcSpriteLayoutTexts[5] = {11031105, 11031106, 11031107, 11031108, 11031109};
constexpr uint32_t kEfcTextFlixDefault = 10530907;
// The pattern that replaces an empty one, both when the gadgets are refreshed and when the user
// clears the field.
constexpr char16_t kEfcAePatternFolder[] = u"[%3li] %ln";
constexpr char16_t kEfcAePatternFile[] = u"[%4ii] %ln";

// The option section's toggle rows.
constexpr uint32_t kEfcTextBackground = 3132;
constexpr uint32_t kEfcHelpBackground = 3197;
constexpr uint32_t kEfcTextNotes = 1003170;
constexpr uint32_t kEfcHelpNotes = 1003211;
constexpr uint32_t kEfcTextSlate = 11003116;
constexpr uint32_t kEfcHelpSlate = 11003117;
constexpr uint32_t kEfcHelpSlateEdit = 11003118;
constexpr uint32_t kEfcTextCorrect = 3133;
constexpr uint32_t kEfcHelpCorrect = 3198;
constexpr uint32_t kEfcTextStretch = 3134;
constexpr uint32_t kEfcHelpStretch = 3199;
constexpr uint32_t kEfcTextInterpolation = 3135;
constexpr uint32_t kEfcHelpInterpolation = 3200;
constexpr uint32_t kEfcTextAudio = 3136;
constexpr uint32_t kEfcHelpAudio = 3201;
constexpr uint32_t kEfcTextSplit = 9503168;
constexpr uint32_t kEfcHelpSplit = 9503169;

// Saver ids the AfterEffects description writes its layer images with, in the popup.
constexpr int32_t kEfcMatteBit = 32;

// Returns a reference to the one shared settings object, so an assignment through it takes effect
// at once for every reader. No copy has to be committed.
cExportFootageSettings& Efc() {
    return ExportFootageSettings();
}

void EfcHelp(cAIRequester* w, int32_t id, uint32_t help) {
    w->SetGadgetHelp(id, Text(help), cWString());
}

// Gadget 3 gives the left edge from which the sections here count their columns, so it must exist
// before any of them is built.
int32_t EfcLeft(const cAIRequester* w) {
    return w->GetRect(3).x;
}

// A label over columns 1 to 12 and a toggle in column 13.
void EfcToggleRow(cAIRequester* w, int32_t y, int32_t label, uint32_t text, int32_t toggle, uint32_t help) {
    const int32_t left = EfcLeft(w);
    w->AddText(label, ExportCell(left, 1, 12, y), Text(text));
    // The toggle starts as off whatever the setting says; RefreshExportFormatGadgets puts the real
    // state in afterwards.
    w->AddToggleGadget(toggle, ExportCell(left, 13, 13, y), cWString(), false);
    EfcHelp(w, toggle, help);
}

// A label over columns 1 to 5 and a value field or string over 6 to `last`.
void EfcValueRow(cAIRequester* w, int32_t y, int32_t label, const cWString& text, int32_t field, uint32_t help,
                 bool string, int32_t last = 13) {
    // With `last` at 12 the row leaves column 13 free for a button or a stepper, which the caller
    // adds itself. The field starts empty and gets its text from the refresh.
    const int32_t left = EfcLeft(w);
    w->AddText(label, ExportCell(left, 1, 5, y), text);
    if (string)
        w->AddStringGadget(field, ExportCell(left, 6, last, y), cWString());
    else
        w->AddValueField(field, ExportCell(left, 6, last, y), cWString());
    EfcHelp(w, field, help);
}

// Gives the name for the closed field, which can differ from the popup's: mode 16 shows 3168 here
// and 3167 in the list. A mode outside the table gives an empty text.
cWString EfcColorModeText(int32_t mode) {
    for (const sExportColorMode& m : kEfcColorModes)
        if (m.mode == mode)
            return Text(m.shown);
    return cWString();
}

// Searches the registered savers; an id that none of them has gives an empty name.
cWString EfcSaverName(int32_t id) {
    for (const cSaverInfo* info : GetSaverInfoList())
        if (info->mId == id)
            return info->mName;
    return cWString();
}

// Both conditions are needed: projectMode keeps its value while another tab is shown, so the
// format alone doesn't tell that it is in use.
bool EfcAfterEffects() {
    return Efc().tab == kExportScopeClipStructure && Efc().projectMode == kExportClipAfterEffects;
}

// Builds a saver just to ask it, and frees it on return. If none can be created the answer is
// false, which counts as one file per frame.
bool EfcSaverWritesOneFile() {
    std::unique_ptr<cFileFormatSaver> saver(NewCurrentSaver());
    return saver != nullptr && saver->IsMovie();
}

// Which gadgets exist depends on the tab, the saver and the format. The check here lets a refresh
// go through the whole list without knowing which rows were built.
void EfcSelect(cAIRequester* w, int32_t id, bool on) {
    if (w->HasGadget(id))
        cAIRequester::SelectGadget(w, id, on);
}

void EfcString(cAIRequester* w, int32_t id, const cWString& text) {
    if (w->HasGadget(id))
        cAIRequester::SetStringGadgetText(w, id, text);
}

void EfcIcon(cAIRequester* w, int32_t id, const char16_t* name) {
    // The label is cleared only once the icon has loaded, so a button whose icon can't be loaded
    // keeps the text it had.
    if (cRGBABlock* icon = LoadIconCopy(cWString(name))) {
        w->SetGadgetLabel(id, cWString());
        cAIRequester::SetGadgetImage(w, id, icon, 0);
    }
}

// A popup at a gadget; the chosen id or -1.
int32_t EfcPopup(cAIMenu& menu, cAIRequester* w, int32_t gadget) {
    return cAIMenu::PopupAtGadget(&menu, -1, kMenuBelow, w, gadget);
}

// Whether the sound toggle applies: the saver writes sound and the project's or the clip's sound has content.
bool EfcSoundAvailable(const cPanelExportFootage& p, cFileFormatSaver* saver) {
    // A saver that can't write sound rules the toggle out before any track is looked at. The
    // clip-structure and brush scopes end up false too, as neither branch below accepts them.
    if (saver == nullptr || !saver->SupportsSound())
        return false;
    if (Efc().tab == kExportScopeProject) {
        nSound::cTrackMixer* mixer = p.mDocument != nullptr ? p.mDocument->GetMixer() : nullptr;
        return mixer != nullptr && mixer->CountTracks() > 0;
    }
    return Efc().tab == kExportScopeClip && p.mClip != nullptr && p.mClip->HasAudioTracks();
}

// For changes that can alter the set of rows. The layout is rebuilt first, then the unchanged path
// is passed through SetOutputPath again, so that it is handled under the new saver or format.
void EfcRelayout(cPanelExportFootage& p) {
    p.Rebuild(1);
    p.SetOutputPath(p.mOutputPath);
}

} // namespace

// The caller owns the returned object and must allow for null. Settings changed through one
// instance's options are read back through a later instance, so the options can't be private to a
// single saver object.
cFileFormatSaver* NewCurrentSaver() {
    return CreateSaver(GetCurrentSaverId());
}

// The stencil needs RGBA as the current mode, not merely as an allowed one, plus the matte bit
// among the allowed modes: a mask of 36 has it (32 + 4), a mask of 4 doesn't. It also needs the
// clip scope, the paint stencil switched on and a mask to exist.
bool ExportStencilAvailable(const cPanelExportFootage&, cFileFormatSaver* saver) {
    const cSaverMode* options = saver != nullptr ? saver->GetOptions() : nullptr;
    return options != nullptr && options->GetMode() == cSaverMode::kModeRGBA &&
           (options->GetAllowedModes() & kEfcMatteBit) != 0 && Efc().tab == kExportScopeClip && IsPaintStencilOn() &&
           GetStencilMask() != nullptr;
}

// ---- Building ----

int32_t cPanelExportFootage::BuildFormatSection() {
    // Returns the number of rows laid out from mSectionTop downwards. `y` and `rows` must advance
    // together: a palette saver with compression gives 2 + 2 + 1 = 5 rows.
    cAIRequester* w = mRequester;
    const int32_t left = EfcLeft(w);
    std::unique_ptr<cFileFormatSaver> saver(NewCurrentSaver());
    const cSaverMode* options = saver != nullptr ? saver->GetOptions() : nullptr;
    int32_t y = mSectionTop;
    EfcValueRow(w, y, kExportSaverLabel, Text(kEfcTextSaver), kExportSaver, kEfcHelpSaver, false, 12);
    w->AddDialogButton(kExportSaverOptions, ExportCell(left, 13, 13, y), cWString(u"..."));
    EfcHelp(w, kExportSaverOptions, kEfcHelpSaverOptions);
    y += kExportRowPitch;
    EfcValueRow(w, y, kExportColorLabel, Text(kEfcTextColor), kExportColor, kEfcHelpColor, false);
    y += kExportRowPitch;
    int32_t rows = 2;
    // Without options there is nothing more to configure, and just the saver and colour rows
    // remain.
    if (options == nullptr)
        return rows;
    const int32_t mode = options->GetMode();
    if (mode == cSaverMode::kModePalette) {
        EfcValueRow(w, y, kExportPaletteLabel, Text(kEfcTextPalette), kExportPalette, kEfcHelpPalette, false);
        y += kExportRowPitch;
        // The palette size and the dither toggle share a row.
        w->AddText(kExportPaletteSizeLabel, ExportCell(left, 1, 5, y), Text(kEfcTextPaletteSize));
        w->AddStringGadget(kExportPaletteSize, ExportCell(left, 6, 8, y), cWString());
        EfcHelp(w, kExportPaletteSize, kEfcHelpPaletteSize);
        // The stepper changes the number in the field beside it: HandleExportFormatStep adds its
        // amount to the text of kExportPaletteSize.
        w->AddGadgetKind14(kExportPaletteSizeStep, ExportCell(left, 9, 9, y), cWString());
        EfcHelp(w, kExportPaletteSizeStep, kEfcHelpPaletteSize);
        w->AddText(kExportDitherLabel, ExportCell(left, 10, 12, y), Text(kEfcTextDither));
        w->AddToggleGadget(kExportDither, ExportCell(left, 13, 13, y), cWString(), options->GetDither());
        EfcHelp(w, kExportDither, kEfcHelpDither);
        y += kExportRowPitch;
        rows += 2;
    }
    if (mode == cSaverMode::kModeRGBA) {
        EfcValueRow(w, y, kExportAlphaLabel, Text(kEfcTextAlpha), kExportAlpha, kEfcHelpAlpha, false);
        y += kExportRowPitch;
        ++rows;
    }
    // A negative compression marks a format that has none. Zero still gets a row.
    if (options->GetCompression() >= 0) {
        EfcValueRow(w, y, kExportCompressionLabel, Text(kEfcTextCompression), kExportCompression,
                    kEfcHelpCompression, true, 12);
        w->AddGadgetKind14(kExportCompressionStep, ExportCell(left, 13, 13, y), cWString());
        EfcHelp(w, kExportCompressionStep, kEfcHelpCompression);
        y += kExportRowPitch;
        ++rows;
    }
    // This is the last row, so `y` isn't moved on after it. A row added below would first have to
    // advance it.
    if (ExportStencilAvailable(*this, saver.get())) {
        EfcToggleRow(w, y, kExportStencilLabel, kEfcTextStencil, kExportStencil, kEfcHelpStencil);
        ++rows;
    }
    return rows;
}

// Lays out the format field and then the rows of the chosen format, returning the count: 4 for
// CSV, 3 for Flix, 5 for AfterEffects, 3 for the sprite sheet and 1 for the others. A change of
// format therefore needs a rebuild, not just a refresh.
int32_t cPanelExportFootage::BuildClipStructureSection() {
    cAIRequester* w = mRequester;
    const int32_t left = EfcLeft(w);
    int32_t y = mSectionTop;
    EfcValueRow(w, y, kExportClipFormatLabel, Text(kEfcTextClipFormat), kExportClipFormatChoice, kEfcHelpClipFormat,
                false);
    y += kExportRowPitch;
    int32_t rows = 1;
    // Both helpers capture `y` and `rows` by reference, so each call places its row at the current
    // height and moves the two on together.
    const auto toggle = [&](int32_t label, uint32_t text, int32_t id, uint32_t help) {
        EfcToggleRow(w, y, label, text, id, help);
        y += kExportRowPitch;
        ++rows;
    };
    const auto string = [&](int32_t label, uint32_t text, int32_t id, uint32_t help) {
        EfcValueRow(w, y, label, Text(text), id, help, true);
        y += kExportRowPitch;
        ++rows;
    };
    switch (Efc().projectMode) {
    case kExportClipCSV:
        toggle(kExportCsvAllImagesLabel, 1053168, kExportCsvAllImages, 1053169);
        toggle(kExportCsvOnlyLabel, 11031070, kExportCsvOnly, 11031071);
        string(kExportCsvLabelLabel, 11031074, kExportCsvLabel, 11031075);
        break;
    case kExportClipFlix:
        string(kExportFlixImportLabel, 10530935, kExportFlixImport, 10530936);
        toggle(kExportFlixSendLabel, 10530930, kExportFlixSend, 10530931);
        break;
    case kExportClipAfterEffects:
        toggle(kExportAeVisibleLabel, 11030930, kExportAeVisible, 11030950);
        string(kExportAeFolderLabel, 11030932, kExportAeFolder, 11030952);
        string(kExportAeFileLabel, 11030931, kExportAeFile, 11030951);
        string(kExportAeExcludeLabel, 11030933, kExportAeExclude, 11030953);
        break;
    case kExportClipSpriteSheet:
        // These two rows are placed by hand, because one is a value field and the other leaves
        // column 13 to a stepper. That is why `rows` is raised by 2 here.
        EfcValueRow(w, y, kExportSpriteLayoutLabel, Text(11031120), kExportSpriteLayout, 11031121, false);
        y += kExportRowPitch;
        EfcValueRow(w, y, kExportSpriteSpaceLabel, Text(11031122), kExportSpriteSpace, 11031123, true, 12);
        w->AddGadgetKind14(kExportSpriteSpaceStep, ExportCell(left, 13, 13, y), cWString());
        EfcHelp(w, kExportSpriteSpaceStep, 11031123);
        rows += 2;
        break;
    default:
        break;
    }
    return rows;
}

// Builds just the toggles that apply to the current tab, view and saver, and closes the gaps: a
// toggle that isn't shown uses up no height. Returns the number of rows built.
int32_t cPanelExportFootage::BuildOptionSection() {
    cAIRequester* w = mRequester;
    const int32_t left = EfcLeft(w);
    const cExportFootageSettings& s = Efc();
    const int32_t tab = s.tab;
    // True for the project, clip and brush scopes, which write frames rather than a clip's
    // structure.
    const bool footage = tab != kExportScopeClipStructure;
    const bool projectOrClip = tab == kExportScopeProject || tab == kExportScopeClip;
    std::unique_ptr<cFileFormatSaver> saver(NewCurrentSaver());
    int32_t y = mSectionTop;
    int32_t rows = 0;
    const auto toggle = [&](bool shown, int32_t label, uint32_t text, int32_t id, uint32_t help) {
        if (!shown)
            return;
        EfcToggleRow(w, y, label, text, id, help);
        y += kExportRowPitch;
        ++rows;
    };
    // Among the clip-structure formats AfterEffects is the one that also gets the background
    // toggle.
    toggle(footage || s.projectMode == kExportClipAfterEffects, kExportBackgroundLabel, kEfcTextBackground,
           kExportBackground, kEfcHelpBackground);
    toggle(footage, kExportNotesLabel, kEfcTextNotes, kExportNotes, kEfcHelpNotes);
    if (projectOrClip) {
        // The slate row is built by hand because it holds two controls: the toggle moves to column
        // 12 to make room for the edit button in column 13.
        w->AddText(kExportSlateLabel, ExportCell(left, 1, 11, y), Text(kEfcTextSlate));
        w->AddToggleGadget(kExportSlate, ExportCell(left, 12, 12, y), cWString(), false);
        EfcHelp(w, kExportSlate, kEfcHelpSlate);
        w->AddDialogButton(kExportSlateEdit, ExportCell(left, 13, 13, y), cWString(u"..."));
        EfcHelp(w, kExportSlateEdit, kEfcHelpSlateEdit);
        y += kExportRowPitch;
        ++rows;
    }
    toggle(footage, kExportCorrectAspectLabel, kEfcTextCorrect, kExportCorrectAspect, kEfcHelpCorrect);
    toggle(footage, kExportStretchRateLabel, kEfcTextStretch, kExportStretchRate, kEfcHelpStretch);
    // In the project and clip scopes interpolation is offered only in view 0, the own-size view.
    // The brush scope offers it whatever mView holds.
    toggle((projectOrClip && mView == 0) || tab == kExportScopeBrush, kExportInterpolationLabel, kEfcTextInterpolation,
           kExportInterpolation, kEfcHelpInterpolation);
    toggle(EfcSoundAvailable(*this, saver.get()), kExportAudioLabel, kEfcTextAudio, kExportAudio, kEfcHelpAudio);
    toggle(tab == kExportScopeProject, kExportSplitShotsLabel, kEfcTextSplit, kExportSplitShots, kEfcHelpSplit);
    return rows;
}

// ---- Refresh ----

void cPanelExportFootage::UpdateSlateGadgets() {
    cAIRequester* w = mRequester;
    // The slate row exists only in the project and clip scopes, so a refresh in another scope ends
    // here.
    if (w == nullptr || !w->HasGadget(kExportSlate))
        return;
    const bool visible = Efc().slate.IsVisible();
    cAIRequester::SelectGadget(w, kExportSlate, visible);
    EfcIcon(w, kExportSlateEdit, visible ? u"ExportFormatConfigOn.dip" : u"ExportFormatConfigOff.dip");
    // The editor can be opened only while the slate is visible. EfcEditSlate checks the same
    // condition again before it opens.
    w->EnableGadget(kExportSlateEdit, visible ? 1 : 0);
}

void cPanelExportFootage::UpdateSpriteLayoutLabel() {
    cAIRequester* w = mRequester;
    if (w == nullptr || !w->HasGadget(kExportSpriteLayout))
        return;
    // The clamp protects the array index alone: a setting of 9 shows the fifth name, but stays 9.
    w->SetGadgetLabel(kExportSpriteLayout, Text(kEfcSpriteLayoutTexts[std::clamp(Efc().spriteGeneratorLayout, 0, 4)]));
}

// Copies the settings and the current saver's options into whichever gadgets the layout has. It
// isn't purely a display step: empty patterns and Flix parameters are replaced in the settings
// themselves.
void RefreshExportFormatGadgets(cPanelExportFootage& p) {
    cAIRequester* w = p.mRequester;
    if (w == nullptr)
        return;
    cExportFootageSettings& s = Efc();
    if (w->HasGadget(kExportClipFormatChoice)) {
        // Shown if projectMode matches none of the six formats; it is the name of the layered PSD
        // format.
        uint32_t text = 11031082;
        for (int32_t i = 0; i < 6; ++i)
            if (kEfcClipFormats[i] == s.projectMode)
                text = kEfcClipFormatTexts[i];
        w->SetGadgetLabel(kExportClipFormatChoice, Text(text));
    }
    if (w->HasGadget(kExportSequenceMode)) {
        // Mode 3 belongs to the clip-structure scope, so in the other scopes it is shown as 2. The
        // clamp afterwards keeps a negative or too large value from indexing outside the four
        // texts.
        const int32_t mode = s.tab == kExportScopeClipStructure ? s.sequenceModeLayer : std::min(s.sequenceMode, 2);
        w->SetGadgetLabel(kExportSequenceMode, Text(kEfcSequenceTexts[std::clamp(mode, 0, 3)]));
    }
    std::unique_ptr<cFileFormatSaver> saver(NewCurrentSaver());
    const cSaverMode* options = saver != nullptr ? saver->GetOptions() : nullptr;
    if (w->HasGadget(kExportSaver)) {
        w->SetGadgetLabel(kExportSaver, EfcSaverName(GetCurrentSaverId()));
        const bool configurable = FormatHasOptions(GetCurrentSaverId());
        // The text goes in before the icon, because EfcIcon clears it again when the image loads.
        // The other way round, both would be set on the button.
        w->SetGadgetLabel(kExportSaverOptions, cWString(configurable ? u"..." : u""));
        EfcIcon(w, kExportSaverOptions, configurable ? u"ExportFormatConfigOn.dip" : u"ExportFormatConfigOff.dip");
    }
    // With no options the colour, palette, alpha and compression gadgets keep what they show.
    if (options != nullptr) {
        if (w->HasGadget(kExportColor))
            w->SetGadgetLabel(kExportColor, EfcColorModeText(options->GetMode()));
        if (w->HasGadget(kExportPalette))
            w->SetGadgetLabel(kExportPalette, Text(kEfcPaletteTexts[std::clamp(options->GetPalette(), 1, 4) - 1]));
        EfcString(w, kExportPaletteSize, Integer(options->GetPaletteCount()));
        EfcSelect(w, kExportDither, options->GetDither());
        if (w->HasGadget(kExportAlpha))
            w->SetGadgetLabel(kExportAlpha, options->GetAlphaLabel(options->GetAlpha(), true));
        EfcString(w, kExportCompression, Integer(options->GetCompression()));
    }
    EfcSelect(w, kExportStencil, s.blendMask);
    EfcSelect(w, kExportBackground, s.blendBackground);
    EfcSelect(w, kExportNotes, s.notes);
    EfcSelect(w, kExportCorrectAspect, s.correctAspect);
    EfcSelect(w, kExportStretchRate, s.stretchToProjectRate);
    EfcSelect(w, kExportInterpolation, s.timeInterpolation);
    EfcSelect(w, kExportAudio, s.exportAudio);
    EfcSelect(w, kExportSplitShots, s.splitShots);
    EfcSelect(w, kExportCsvAllImages, s.csvAllImages);
    EfcSelect(w, kExportCsvOnly, s.csvOnly);
    EfcSelect(w, kExportFlixSend, s.flixSend);
    EfcSelect(w, kExportAeVisible, s.aeOnlyVisibleLayers != 0);
    p.UpdateSlateGadgets();
    // Empty patterns and parameters show, and become, their defaults.
    if (s.flixParametersImport.IsEmpty())
        s.flixParametersImport = Text(kEfcTextFlixDefault);
    if (s.aePatternFolder.IsEmpty())
        s.aePatternFolder = cWString(kEfcAePatternFolder);
    if (s.aePatternFile.IsEmpty())
        s.aePatternFile = cWString(kEfcAePatternFile);
    EfcString(w, kExportCsvLabel, s.csvExposureLabel);
    EfcString(w, kExportFlixImport, s.flixParametersImport);
    EfcString(w, kExportAeFolder, s.aePatternFolder);
    EfcString(w, kExportAeFile, s.aePatternFile);
    EfcString(w, kExportAeExclude, s.aeExcludeNames);
    EfcString(w, kExportSpriteSpace, Integer(s.spriteGeneratorSpace));
    p.UpdateSpriteLayoutLabel();
}

// ---- Choices ----

void cPanelExportFootage::SetSequenceMode(int32_t scope, int32_t value) {
    cExportFootageSettings& s = Efc();
    if (scope == kExportScopeClipStructure) {
        // Mode 2, one animation file, doesn't exist for clip structures and is taken as 1. With
        // the layered PSD format 2 becomes 1 while 3 stays 3; Flix also turns 3 into 1.
        const int32_t w = value == 2 ? 1 : value;
        switch (s.projectMode) {
        case kExportClipFlix:
            s.sequenceModeLayer = w == 3 ? 1 : w;
            break;
        case kExportClipAfterEffects:
            s.sequenceModeLayer = 1;
            break;
        case kExportClipSpriteSheet:
            s.sequenceModeLayer = 0;
            break;
        default:
            s.sequenceModeLayer = w;
            break;
        }
        return;
    }
    // Modes 1 and 2 are the same choice seen from two kinds of saver: 1 writes a file per frame, 2
    // a single file. With a GIF saver 1 therefore becomes 2, with PNG 2 becomes 1, and 0 passes
    // unchanged.
    const bool oneFile = EfcSaverWritesOneFile();
    if (value == 1 && oneFile)
        value = 2;
    else if (value == 2 && !oneFile)
        value = 1;
    s.sequenceMode = value;
}

void cPanelExportFootage::ChooseSequenceMode() {
    const cExportFootageSettings& s = Efc();
    const bool structure = s.tab == kExportScopeClipStructure;
    const int32_t current = structure ? s.sequenceModeLayer : s.sequenceMode;
    cAIMenu menu;
    // The mode doubles as the index of its text and the id of its item, so the popup's result can
    // go straight to SetSequenceMode.
    const auto item = [&](int32_t value) {
        menu.AddItem(Text(kEfcSequenceTexts[value]), value, value == current ? kMenuItemMarked : 0, nullptr, nullptr);
    };
    if (!structure) {
        // Offers just the variant that the saver can write, so modes 1 and 2 never stand in the
        // list together.
        const bool oneFile = EfcSaverWritesOneFile();
        item(0);
        item(oneFile ? 2 : 1);
    } else if (s.projectMode == kExportClipLayeredPSD || s.projectMode == kExportClipFlix) {
        item(0);
        item(1);
        if (s.projectMode == kExportClipLayeredPSD)
            item(3);
    } else {
        // The remaining formats have no sequence choice to offer, so no popup opens and the layout
        // is left as it is.
        return;
    }
    const int32_t chosen = EfcPopup(menu, mRequester, kExportSequenceMode);
    if (chosen >= 0 && chosen <= 3)
        SetSequenceMode(s.tab, chosen);
    Rebuild(1);
}

void cPanelExportFootage::ChooseSaver() {
    const bool afterEffects = EfcAfterEffects();
    const int32_t current = GetCurrentSaverId();
    cAIMenu menu;
    for (const cSaverInfo* info : GetSaverInfoList()) {
        // The AfterEffects description needs its layer images in formats it can use, so the other
        // savers are left out of the list.
        if (afterEffects && !IsAfterEffectsImageSaver(info->mId))
            continue;
        menu.AddItem(info->mName, info->mId, kMenuItemEscapeSlash | (info->mId == current ? kMenuItemMarked : 0),
                     nullptr, nullptr);
    }
    // Sorting can't disturb the choice: the popup returns the item's id, the saver id, and not its
    // position.
    menu.Sort();
    int32_t chosen = EfcPopup(menu, mRequester, kExportSaver);
    // Covers a dismissed popup, which gives -1, and choosing the saver already in use. Both skip
    // the rebuild.
    if (chosen < 0 || chosen == current)
        return;
    if (afterEffects && !IsAfterEffectsImageSaver(chosen))
        chosen = kSaverIdPNG;
    // The order matters. The sequence mode is normalised against the current saver, so the new one
    // must be set first; the layout then reads both. Going from PNG to GIF turns mode 1 into 2
    // before the rows are built.
    SetCurrentSaverId(chosen);
    NormalizeSequenceModes();
    EfcRelayout(*this);
}

void cPanelExportFootage::ChooseColorMode() {
    std::unique_ptr<cFileFormatSaver> saver(NewCurrentSaver());
    cSaverMode* options = saver != nullptr ? saver->GetOptions() : nullptr;
    if (options == nullptr)
        return;
    cAIMenu menu;
    // Allowed modes form a bit mask: with a mask of 6 the popup offers modes 2 and 4 and skips the
    // rest.
    for (const sExportColorMode& m : kEfcColorModes)
        if ((options->GetAllowedModes() & m.mode) != 0)
            menu.AddItem(Text(m.item), m.mode, m.mode == options->GetMode() ? kMenuItemMarked : 0, nullptr, nullptr);
    const int32_t chosen = EfcPopup(menu, mRequester, kExportColor);
    if (chosen <= 0)
        return;
    // The palette, alpha and stencil rows depend on the mode, hence the rebuild instead of a
    // refresh. The saver is let go first, because `options` belongs to it and the rebuild creates
    // an instance of its own.
    options->SetMode(chosen);
    saver.reset();
    Rebuild(1);
}

void cPanelExportFootage::ChooseAlpha() {
    std::unique_ptr<cFileFormatSaver> saver(NewCurrentSaver());
    cSaverMode* options = saver != nullptr ? saver->GetOptions() : nullptr;
    if (options == nullptr)
        return;
    cAIMenu menu;
    // The kinds are bits, tested against the mask of allowed kinds; a mask of 5 offers 1 and 4.
    // The check after the popup accepts these same three values and so drops the -1 of a dismissed
    // popup.
    for (const int32_t kind : {1, 2, 4})
        if ((options->GetAllowedAlphaKinds() & kind) != 0)
            menu.AddItem(options->GetAlphaLabel(kind, true), kind, kind == options->GetAlpha() ? kMenuItemMarked : 0,
                         nullptr, nullptr);
    const int32_t chosen = EfcPopup(menu, mRequester, kExportAlpha);
    if (chosen != 1 && chosen != 2 && chosen != 4)
        return;
    options->SetAlpha(chosen);
    saver.reset();
    // The alpha kind doesn't decide which rows exist, so refreshing the labels is enough.
    Refresh();
}

void cPanelExportFootage::ChooseClipStructureFormat() {
    cExportFootageSettings& s = Efc();
    cAIMenu menu;
    for (int32_t i = 0; i < 6; ++i)
        menu.AddItem(Text(kEfcClipFormatTexts[i]), kEfcClipFormats[i],
                     kEfcClipFormats[i] == s.projectMode ? kMenuItemMarked : 0, nullptr, nullptr);
    const int32_t chosen = EfcPopup(menu, mRequester, kExportClipFormatChoice);
    // A range check, which relies on kExportClipFile being the lowest of the format ids and
    // kExportClipSpriteSheet the highest. It also drops the -1 of a dismissed popup.
    if (chosen < kExportClipFile || chosen > kExportClipSpriteSheet)
        return;
    // NormalizeSequenceModes reads the new format from the settings, so it has to follow this
    // assignment: a layered PSD mode of 3 becomes 0 for a sprite sheet. The relayout then builds
    // the new format's rows.
    s.projectMode = chosen;
    NormalizeSequenceModes();
    EfcRelayout(*this);
}

// ---- Events ----

namespace {

void EfcChoosePalette(cPanelExportFootage& p) {
    std::unique_ptr<cFileFormatSaver> saver(NewCurrentSaver());
    cSaverMode* options = saver != nullptr ? saver->GetOptions() : nullptr;
    if (options == nullptr)
        return;
    cAIMenu menu;
    for (int32_t kind = 1; kind <= 4; ++kind)
        menu.AddItem(Text(kEfcPaletteTexts[kind - 1]), kind, kind == options->GetPalette() ? kMenuItemMarked : 0,
                     nullptr, nullptr);
    const int32_t chosen = EfcPopup(menu, p.mRequester, kExportPalette);
    if (chosen < 1 || chosen > 4)
        return;
    // All palette kinds share the same rows, so the layout stays and only the contents are
    // refreshed.
    options->SetPalette(chosen);
    saver.reset();
    p.Refresh();
}

void EfcChooseSpriteLayout(cPanelExportFootage& p) {
    cAIMenu menu;
    for (int32_t layout = 0; layout < 5; ++layout)
        menu.AddItem(Text(kEfcSpriteLayoutTexts[layout]), layout,
                     layout == Efc().spriteGeneratorLayout ? kMenuItemMarked : 0, nullptr, nullptr);
    const int32_t chosen = EfcPopup(menu, p.mRequester, kExportSpriteLayout);
    if (chosen < 0 || chosen > 4)
        return;
    Efc().spriteGeneratorLayout = chosen;
    p.UpdateSpriteLayoutLabel();
}

// The palette size, held within 2 to 256.
void EfcSetPaletteSize(cPanelExportFootage& p, int64_t value) {
    std::unique_ptr<cFileFormatSaver> saver(NewCurrentSaver());
    cSaverMode* options = saver != nullptr ? saver->GetOptions() : nullptr;
    if (options == nullptr)
        return;
    // Typed 300 becomes 256, and 0 becomes 2. The value arrives as 64 bits and is narrowed after
    // the clamp, so a very large number can't wrap into the valid range.
    options->SetPaletteCount(int32_t(std::clamp<int64_t>(value, 2, 256)));
    // The field is filled from the options instead of from `value`, so it shows what was really
    // stored.
    EfcString(p.mRequester, kExportPaletteSize, Integer(options->GetPaletteCount()));
}

// The compression, held within 1 to 100 and then within what the options allow.
void EfcSetCompression(cPanelExportFootage& p, int64_t value) {
    std::unique_ptr<cFileFormatSaver> saver(NewCurrentSaver());
    cSaverMode* options = saver != nullptr ? saver->GetOptions() : nullptr;
    if (options == nullptr)
        return;
    // Typed 250 is passed on as 100 and 0 as 1. SetCompression may narrow it further, which is why
    // the field is read back from the options.
    options->SetCompression(int32_t(std::clamp<int64_t>(value, 1, 100)));
    EfcString(p.mRequester, kExportCompression, Integer(options->GetCompression()));
}

// Reads the number from the gadget's present text, so a step starts from what stands in the field
// and not from the stored option.
int64_t EfcTyped(const cPanelExportFootage& p, int32_t gadget) {
    return ParseSignedDecimal(cAIRequester::GetGadgetText(p.mRequester, gadget).Text());
}

// For toggles that change the previewed picture. `setting` refers into the shared settings, so it
// must be flipped before the preview source is rebuilt from them.
void EfcToggleAndRedraw(cPanelExportFootage& p, bool& setting) {
    setting = !setting;
    p.RebuildPreviewSource();
    p.Refresh();
}

// Declared ahead because the press handler calls it, while its body comes at the end with the
// slate preview it depends on.
void EfcEditSlate(cPanelExportFootage& p);

} // namespace

// Returns whether the gadget is one of this section's, so that the caller can try other handlers
// on false. A dismissed popup still counts as handled.
bool HandleExportFormatPress(cPanelExportFootage& p, int32_t gadget) {
    switch (gadget) {
    case kExportSaver:
        p.ChooseSaver();
        return true;
    case kExportSaverOptions:
        OpenCurrentSaverOptions();
        // The dialog can change options that decide which rows exist, such as the mode, so the
        // whole layout is renewed.
        EfcRelayout(p);
        return true;
    case kExportColor:
        p.ChooseColorMode();
        return true;
    case kExportPalette:
        EfcChoosePalette(p);
        return true;
    case kExportAlpha:
        p.ChooseAlpha();
        return true;
    case kExportClipFormatChoice:
        p.ChooseClipStructureFormat();
        return true;
    case kExportSpriteLayout:
        EfcChooseSpriteLayout(p);
        return true;
    case kExportSlateEdit:
        EfcEditSlate(p);
        return true;
    default:
        return false;
    }
}

// Handles the toggles and the finished text fields, returning false for a gadget that isn't its
// own. The preview is redrawn just in the cases that affect it.
bool HandleExportFormatRelease(cPanelExportFootage& p, int32_t gadget) {
    cExportFootageSettings& s = Efc();
    cAIRequester* w = p.mRequester;
    const cWString text = cAIRequester::GetGadgetText(w, gadget);
    switch (gadget) {
    case kExportPaletteSize:
        EfcSetPaletteSize(p, EfcTyped(p, gadget));
        p.DrawPreview();
        return true;
    case kExportPaletteSizeStep:
    case kExportCompressionStep:
        // The steps have already changed the value through HandleExportFormatStep, which doesn't
        // draw. The preview is redrawn once here, on release.
        p.DrawPreview();
        return true;
    case kExportDither: {
        std::unique_ptr<cFileFormatSaver> saver(NewCurrentSaver());
        if (cSaverMode* options = saver != nullptr ? saver->GetOptions() : nullptr) {
            // Dither is kept in the saver's options, not in the panel's settings. The toggle is
            // then set from the options, so it shows their actual state.
            options->SetDither(!options->GetDither());
            EfcSelect(w, kExportDither, options->GetDither());
        }
        saver.reset();
        p.DrawPreview();
        return true;
    }
    case kExportCompression:
        EfcSetCompression(p, EfcTyped(p, gadget));
        p.DrawPreview();
        return true;
    case kExportStencil:
        s.blendMask = !s.blendMask;
        EfcSelect(w, gadget, s.blendMask);
        return true;
    case kExportBackground:
        EfcToggleAndRedraw(p, s.blendBackground);
        return true;
    case kExportNotes:
        EfcToggleAndRedraw(p, s.notes);
        return true;
    case kExportCorrectAspect:
        EfcToggleAndRedraw(p, s.correctAspect);
        return true;
    case kExportSlate:
        // Visibility also decides the edit button's icon and whether it is enabled, so the slate
        // gadgets are updated along with the preview.
        s.slate.SetVisible(!s.slate.IsVisible());
        p.UpdateSlateGadgets();
        p.RebuildPreviewSource();
        p.DrawPreview();
        return true;
    case kExportStretchRate:
    case kExportInterpolation:
    case kExportAudio:
    case kExportSplitShots:
    case kExportCsvAllImages:
    case kExportCsvOnly:
    case kExportFlixSend: {
        // Picks the setting that belongs to the gadget. The last branch has no test of its own and
        // stands for kExportFlixSend, so a new case label above needs its own branch here, or it
        // would flip flixSend.
        bool& setting = gadget == kExportStretchRate      ? s.stretchToProjectRate
                        : gadget == kExportInterpolation ? s.timeInterpolation
                        : gadget == kExportAudio         ? s.exportAudio
                        : gadget == kExportSplitShots    ? s.splitShots
                        : gadget == kExportCsvAllImages  ? s.csvAllImages
                        : gadget == kExportCsvOnly       ? s.csvOnly
                                                         : s.flixSend;
        setting = !setting;
        EfcSelect(w, gadget, setting);
        return true;
    }
    case kExportAeVisible:
        // This setting is an integer used as a flag: any non-zero value, such as 5, switches to 0,
        // and 0 switches to 1.
        s.aeOnlyVisibleLayers = s.aeOnlyVisibleLayers != 0 ? 0 : 1;
        EfcSelect(w, gadget, s.aeOnlyVisibleLayers != 0);
        return true;
    case kExportCsvLabel:
        s.csvExposureLabel = text;
        return true;
    case kExportAeExclude:
        s.aeExcludeNames = text;
        return true;
    case kExportFlixImport:
        // An emptied field falls back to the default text, and the field is rewritten so that the
        // user sees what will be used.
        s.flixParametersImport = text.IsEmpty() ? Text(kEfcTextFlixDefault) : text;
        EfcString(w, gadget, s.flixParametersImport);
        return true;
    case kExportAeFolder:
        s.aePatternFolder = text.IsEmpty() ? cWString(kEfcAePatternFolder) : text;
        EfcString(w, gadget, s.aePatternFolder);
        return true;
    case kExportAeFile:
        s.aePatternFile = text.IsEmpty() ? cWString(kEfcAePatternFile) : text;
        EfcString(w, gadget, s.aePatternFile);
        return true;
    case kExportSpriteSpace:
        // Held within 0 to 1000000 before narrowing to 32 bits: -5 becomes 0. The field then shows
        // the accepted number.
        s.spriteGeneratorSpace = int32_t(std::clamp<int64_t>(EfcTyped(p, gadget), 0, 1000000));
        EfcString(w, gadget, Integer(s.spriteGeneratorSpace));
        return true;
    default:
        return false;
    }
}

// Applies one step of a stepper; `amount` is signed and the limits are those of typed input. A
// palette size of 250 stepped by 10 stops at 256.
bool HandleExportFormatStep(cPanelExportFootage& p, int32_t gadget, int32_t amount) {
    switch (gadget) {
    case kExportPaletteSizeStep:
        EfcSetPaletteSize(p, EfcTyped(p, kExportPaletteSize) + amount);
        return true;
    case kExportCompressionStep:
        EfcSetCompression(p, EfcTyped(p, kExportCompression) + amount);
        return true;
    case kExportSpriteSpaceStep: {
        cExportFootageSettings& s = Efc();
        // Counts from the stored setting, unlike the two steps above, which read their field. The
        // sum is formed in 64 bits, so it can't overflow before the clamp.
        s.spriteGeneratorSpace = int32_t(std::clamp<int64_t>(int64_t(s.spriteGeneratorSpace) + amount, 0, 1000000));
        EfcString(p.mRequester, kExportSpriteSpace, Integer(s.spriteGeneratorSpace));
        return true;
    }
    default:
        return false;
    }
}

// RebuildPreviewSource takes no slate, so the edited one is put into the shared settings while the
// preview is built and drawn, and the kept one is put back afterwards. The preview goes on showing
// the edited slate until its source is next rebuilt.
void cPanelExportFootage::PreviewSlate(const cSlate& edited) {
    cSlate& slate = Efc().slate;
    const cSlate kept = slate;
    slate = edited;
    RebuildPreviewSource();
    DrawPreview();
    slate = kept;
}

namespace {

// The slate editor on a copy of the program-wide slate, anchored at its button: every change is previewed, and the
// copy becomes the program-wide slate unless the editor was cancelled.
void EfcEditSlate(cPanelExportFootage& p) {
    cSlate& slate = Efc().slate;
    if (!slate.IsVisible() || p.mRequester == nullptr)
        return;
    // The editor starts from the current slate and is itself usable as one, which the assignment
    // after Open relies on.
    cSlateEditor editor(slate);
    // The callback holds `p` by reference, which is sound because the editor is a local that ends
    // before this function returns.
    editor.SetChangedCallback([&p](const cSlate& edited) { p.PreviewSlate(edited); });
    editor.Open(p.mRequester, kExportSlateEdit);
    if (!editor.WasCancelled())
        slate = editor;
    // Needed after a cancel as well: the last PreviewSlate left the edited slate in the preview
    // source, although the settings already hold the old one again.
    p.RebuildPreviewSource();
    p.DrawPreview();
}

} // namespace
