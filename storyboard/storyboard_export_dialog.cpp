/*
 * Shows the storyboard export dialog with its HTML, PDF and EDL tabs, and the smaller page that
 * edits one HTML style. Both open a modal window whose callback finds its panel through the
 * window's user data and passes events to HandleEvent, which sends them on to handlers that change
 * the settings and refresh the gadgets concerned. A tab change or resize rebuilds the gadgets from
 * the panel's members. A null mWindow means no window is open, and code that touches gadgets tests
 * for it. The export buttons run the current tab's export and close the window on success.
 */
#include "storyboard/storyboard_export_dialog.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>

#include "config/config_manager.h"
#include "config/localisation.h"
#include "formats/savers/file_format_saver.h"
#include "formats/savers/saver_mode.h"
#include "formats/savers/saver_registry.h"
#include "formats/sequence_saving.h"
#include "foundation/result_code.h"
#include "foundation/user_interaction.h"
#include "gui/file_browser.h"
#include "gui/gadget_painter.h"
#include "gui/interface_scale.h"
#include "gui/layout_rect.h"
#include "gui/menu.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "gui/scroller.h"
#include "gui/string_gadget.h"
#include "gui/text_filter.h"
#include "storyboard/storyboard_export_run.h"
#include "storyboard/storyboard_export_settings.h"
#include "storyboard/storyboard_html_export.h"
#include "storyboard/storyboard_pdf_export.h"
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Toolkit events.
constexpr uint32_t kSbxEventDeleted = 101;
constexpr uint32_t kSbxEventResized = 105;
constexpr uint32_t kSbxEventTextEdited = 106;
constexpr uint32_t kSbxEventSizeLimits = 107;
// The value fields of the PDF tab open their popups on the press; buttons, toggles, text fields
// and the value fields of the EDL tab act on the release.
constexpr uint32_t kSbxEventPressed = 200;
constexpr uint32_t kSbxEventReleased = 201;
constexpr uint32_t kSbxEventDragStep = 212;
constexpr uint32_t kSbxEventScrollMoving = 213;
constexpr uint32_t kSbxEventScrollReleased = 214;
constexpr uint32_t kSbxEventChoice = 215;
constexpr uint32_t kSbxEventKeys = 230;

constexpr uint32_t kSbxWindowFlags = 0x2000050;
constexpr int32_t kSbxWindowWidth = 573;
constexpr uint32_t kSbxTextTitle = 9580351;

// Layout, interface units.
constexpr int32_t kSbxMargin = 4;
// 573 - 2 * 4 = 565 units between the margins at the smallest window width.
constexpr int32_t kSbxInner = kSbxWindowWidth - 2 * kSbxMargin;
constexpr int32_t kSbxRow = 17;
// A row is 17 units high, so this pitch leaves 2 units between rows. GetWindowHeight counts on it.
constexpr int32_t kSbxPitch = 19;
constexpr int32_t kSbxLabel = 119;
constexpr int32_t kSbxEdlLabel = 187;
constexpr int32_t kSbxSmall = 17;
constexpr int32_t kSbxToggle = 21;
constexpr int32_t kSbxRightColumn = 278;
constexpr int32_t kSbxValueWidth = 153;
// Six rows fill the style frame of 120 units: the last starts at 5 + 5 * 19 = 100 and ends at 117.
constexpr int32_t kSbxStyleRows = 6;
// Label alignment: left inside the gadget.
constexpr uint32_t kSbxAlignLeft = 0x1;

const cWString& SbxText(uint32_t id) {
    return GetLocalizedText(id);
}

cWString SbxInt(int32_t value) {
    return cWString::Format(u"%d", int(value));
}

cIntRect SbxRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    return cIntRect{false, x, y, width, height};
}

void SbxHelp(cAIRequester* w, int32_t id, uint32_t help) {
    w->SetGadgetHelp(id, SbxText(help), cWString());
}

// A label of the value table, empty outside it.
cWString SbxValueLabel(const uint32_t* texts, int32_t count, int32_t value) {
    // A value outside the table, such as an unknown one from stored options, shows as an empty
    // label instead of reading past the array.
    return value >= 0 && value < count ? SbxText(texts[value]) : cWString();
}

// These tables are indexed by the option's value, so the order of the entries must follow the
// values and not the order in which a popup offers them.
constexpr uint32_t kSbxThumbnailSizeTexts[] = {9580426, 9580427, 9580428};
constexpr uint32_t kSbxThumbnailModeTexts[] = {95190243, 95190241, 95190242, 95190244};
constexpr uint32_t kSbxClipModeTexts[] = {100190251, 100190252, 100190253};
constexpr uint32_t kSbxFrameReferenceTexts[] = {11019256, 11019257};
constexpr uint32_t kSbxPageOrientationTexts[] = {95190201, 95190202};
constexpr uint32_t kSbxViewModeTexts[] = {95190222, 95190221};

// The bound comes from the array's own type, so a table can grow without a separate count to keep
// in step.
template <size_t N> cWString SbxLabelOf(const uint32_t (&texts)[N], int32_t value) {
    return SbxValueLabel(texts, int32_t(N), value);
}

// The path text of a field, or a path that shows as empty.
cWString SbxPathText(const cFilePath& path) {
    return path.GetComponentCount() == 0 ? cWString() : path.GetText();
}

// The file chooser in save mode from a start text; true and the chosen path on OK.
bool SbxChooseFile(uint32_t title, const cWString& start, cFilePath& chosen) {
    cFileBrowser browser = cFileBrowser::cFileBrowserAtDrive();
    browser.SetDirectory(start);
    browser.SetTitle(SbxText(title));
    if (!browser.Run(0))
        return false;
    // chosen is written on OK alone; after a cancel the caller's path is unchanged.
    chosen = cFilePath(browser.GetPath());
    return true;
}

// A popup of values at the pointer: the chosen value, or -1.
int32_t SbxPopupValues(const int32_t* values, int32_t count, const uint32_t* labels, int32_t labelCount,
                       int32_t current) {
    // Item ids are the value plus one, because a popup result of 0 or less means that nothing was
    // chosen. Value 0 gets id 1 and comes back as 0.
    cAIMenu menu;
    for (int32_t i = 0; i < count; ++i)
        menu.AddItem(SbxValueLabel(labels, labelCount, values[i]), values[i] + 1,
                     values[i] == current ? kMenuItemMarked : 0, nullptr, nullptr);
    const int32_t chosen = menu.Popup(-1);
    return chosen > 0 ? chosen - 1 : -1;
}

// Set while a resize rebuilds the window.
bool gSbxResizing = false;

// The window the colour pick shows its swatch in, and the colour picked so far.
cAIRequester* gSbxPickWindow = nullptr;
// The pick callbacks and Released share these two variables, so one colour pick at a time can run.
uint32_t gSbxPickedColor = 0;

int32_t SbxPickColor(int32_t swatch, uint32_t color) {
    // The top byte is forced to 0xFF, so a picked 0x00336699 is kept and shown as 0xFF336699.
    gSbxPickedColor = color | 0xFF000000u;
    // The pick tracks the pointer while the window might go away, so the window is checked before
    // the swatch is painted.
    if (IsRequesterValid(gSbxPickWindow))
        gSbxPickWindow->SetGadgetColor(swatch, gSbxPickedColor, 0);
    return 1;
}

// The swatch to paint is fixed by the function itself, as no user data is passed for the pick;
// hence one callback for each swatch.
int32_t PickEvenSceneColorCallback(void*, uint32_t color, int32_t) {
    return SbxPickColor(kSbxEvenColor, color);
}

int32_t PickOddSceneColorCallback(void*, uint32_t color, int32_t) {
    return SbxPickColor(kSbxOddColor, color);
}

// The selected saver's option record through a saver made for it; null without a saver.
struct cSbxSaver {
    // Makes a saver of the row's kind and owns it for the life of this object. Callers keep the
    // object alive for as long as they use the pointer from Options(), and test that pointer,
    // since a null row, a failed creation and a saver without options all give null.
    explicit cSbxSaver(cSaverInfo* row) : saver(row != nullptr ? row->CreateSaver() : nullptr) {}
    cSaverMode* Options() const { return saver ? saver->GetOptions() : nullptr; }
    std::unique_ptr<cFileFormatSaver> saver;
};

} // namespace

// ---- labels ----

cWString PageSizeLabel(int32_t size) {
    // The text ids run on from 95190110, so size 4 gives 95190114. The range is wider than the
    // four sizes the popup in Pressed offers.
    return size >= 0 && size <= 11 ? SbxText(95190110 + uint32_t(size)) : cWString();
}

// Modes are single bits, which lets ChooseSaverMode test each against the saver's allowed modes. 0
// or a value without a text, such as 32, gives an empty label.
cWString SaverModeLabel(int32_t mode) {
    switch (mode) {
    case 1:
        return SbxText(3103);
    case 2:
        return SbxText(3104);
    case 4:
        return SbxText(3105);
    case 8:
        return SbxText(3106);
    case 16:
        return SbxText(3167);
    case 64:
        return SbxText(1003111);
    case 128:
        return SbxText(1003112);
    default:
        return cWString();
    }
}

// The kinds are single bits as well, tested by ChooseAlphaKind against the allowed kinds.
cWString AlphaKindLabel(int32_t kind) {
    switch (kind) {
    case 1:
        return SbxText(3147);
    case 2:
        return SbxText(3149);
    case 4:
        return SbxText(3150);
    default:
        return cWString();
    }
}

namespace {

// Joins the texts of the set bits among the lowest three with "-", lowest bit first. The value 5
// has bits 0 and 2, so it gives the texts first and first + 2 with a dash between them; higher
// bits are ignored.
cWString SbxBitsLabel(int32_t bits, uint32_t first) {
    // With none of the three bits set a text of its own is shown, so the field does not look
    // unset.
    if ((bits & 7) == 0)
        return SbxText(9580433);
    cWString label;
    for (int32_t bit = 0; bit < 3; ++bit) {
        if ((bits & (1 << bit)) == 0)
            continue;
        if (!label.IsEmpty())
            label += cWString(u"-");
        label += SbxText(first + uint32_t(bit));
    }
    return label;
}

} // namespace

cWString DisplayInfosLabel(int32_t bits) {
    return SbxBitsLabel(bits, 9580331);
}

cWString DisplayCommentsLabel(int32_t bits) {
    return SbxBitsLabel(bits, 9580210);
}

cWString PreviewViewLabel(int32_t view) {
    constexpr uint32_t kTexts[] = {9580437, 9580438, 9580439, 9580442};
    return SbxLabelOf(kTexts, view);
}

// ---- opening ----

int64_t StoryboardExportEventCallback(cAIRequester* window, uint32_t event, void* data) {
    auto* panel = static_cast<cPanelStoryboardExport*>(cAIRequester::GetUserData(window));
    // User data is null before MakeWindow has set it and after Open has cleared it, so events in
    // those phases are answered here without touching a panel.
    return panel != nullptr ? panel->HandleEvent(window, event, data) : 1;
}

// The heights follow the rows that BuildGadgets lays out, in interface units. On the PDF tab the
// button row ends at 254 of 262. A row added there pushes the buttons down by 19, so the height
// has to grow with it.
int32_t cPanelStoryboardExport::GetWindowHeight() const {
    switch (mTab) {
    case kStoryboardExportTabPDF:
        return 262;
    case kStoryboardExportTabEDL:
        return 255;
    default:
        return 312;
    }
}

bool cPanelStoryboardExport::MakeWindow() {
    // Returning false for an existing window also keeps Open from starting a second modal run on
    // it.
    if (mWindow != nullptr)
        return false;
    cAIRequester* window = CreateChildRequester(SbxRect(0, 0, kSbxWindowWidth, GetWindowHeight()), kSbxWindowFlags,
                                                SbxText(kSbxTextTitle), StoryboardExportEventCallback);
    if (window == nullptr)
        return false;
    mWindow = window;
    // The panel has to be attached before the gadgets are built and the window opens, since events
    // that arrive earlier do not reach HandleEvent.
    cAIRequester::SetUserData(window, this);
    BuildGadgets();
    window->Open();
    return true;
}

// The output path takes the extension of the kind the tab writes: a page is never named after a document.
void cPanelStoryboardExport::ShowTab(int32_t tab) {
    mTab = tab;
    if (mOutputPath.GetComponentCount() == 0)
        return;
    // SetOutputPath is handed the path the panel already holds so that it can adapt it to the new
    // tab. The copy shows whether the text changed, and the exports are rebuilt just in that case.
    const cFilePath before = mOutputPath;
    SetOutputPath(mOutputPath);
    if (mOutputPath.GetText() != before.GetText())
        RebuildExports();
}

void cPanelStoryboardExport::Open(int32_t tab) {
    ShowTab(tab);
    if (!MakeWindow())
        return;
    cAIRequester* window = mWindow;
    // The pointer alone can't tell whether the window survived the modal run, because a new window
    // could sit at the same address. The serial has to match too.
    const int32_t serial = window->mSerial;
    cAIRequester::RunModal(window, 0);
    // A modal run ended another way (the program's quit) leaves the window: it goes with this object.
    if (IsRequesterValid(window) && window->mSerial == serial) {
        // User data is cleared first, so events raised by the deletion no longer reach this panel.
        cAIRequester::SetUserData(window, nullptr);
        cAIRequester::Delete(window);
    }
    mWindow = nullptr;
}

void cPanelStoryboardExport::OpenEdl() {
    Open(kStoryboardExportTabEDL);
}

void cPanelStoryboardExport::OpenLastTab() {
    Open(mTab);
}

// ---- gadgets ----

void cPanelStoryboardExport::BuildGadgets() {
    cAIRequester* w = mWindow;
    if (w == nullptr)
        return;
    // From here there is no early return, so the update begun here is ended at the bottom of the
    // method.
    cAIRequester::BeginUpdate(w);
    // Starting from an empty window lets the same method serve the first build, a tab change and a
    // resize.
    cAIRequester::RemoveAllGadgets(w);
    int32_t width = 0;
    int32_t height = 0;
    w->GetInnerSize(&width, &height);
    // The inner size is converted back to interface units. The width keeps what the user dragged
    // but not less than 573; the height is set by the tab.
    w->SetSize(std::max(kSbxWindowWidth, UiUnscaleFloor(width)), GetWindowHeight());
    const int32_t m = kSbxMargin;
    const int32_t inner = std::max(kSbxInner, UiUnscaleFloor(width) - 2 * kSbxMargin);
    const int32_t right = m + inner;
    int32_t y = 2;
    cWStringList tabs;
    tabs.Append(SbxText(95190050));
    tabs.Append(SbxText(95190051));
    tabs.Append(SbxText(10080510));
    w->AddChoiceList(kSbxTabs, SbxRect(m, y, inner, 19), tabs, mTab);
    SbxHelp(w, kSbxTabs, 95190055);
    y += 20;
    w->AddSeparator(kSbxTabsLine, 0, SbxRect(m, y, inner, 2), cWString());
    y += 3;

    // The EDL tab has longer labels, so its fields start further right. BuildSaverOptionGadgets
    // works out the same field position again and must stay in step.
    const int32_t label = mTab == kStoryboardExportTabEDL ? kSbxEdlLabel : kSbxLabel;
    const int32_t fieldX = m + label + 3;
    const int32_t fieldWidth = right - fieldX;
    // This helper captures y but does not advance it, so a caller can put a further gadget on the
    // same line, as the logo rows do with their chooser button.
    const auto labelled = [&](int32_t labelId, uint32_t text, int32_t fieldId, const cWString& value, int32_t fieldEnd,
                              uint32_t help) {
        w->AddText(labelId, SbxRect(m, y, label, kSbxRow), SbxText(text));
        w->AddStringGadget(fieldId, SbxRect(fieldX, y, fieldEnd - fieldX, kSbxRow), value);
        if (help != 0)
            SbxHelp(w, fieldId, help);
    };
    // Unlike labelled, this helper and smallLogoRow move y to the next row themselves.
    const auto pathRow = [&]() {
        w->AddButton(kSbxPathChoose, SbxRect(m, y, label, kSbxRow), SbxText(9580371), 0);
        SbxHelp(w, kSbxPathChoose, 9580381);
        w->AddStringGadget(kSbxPath, SbxRect(fieldX, y, fieldWidth, kSbxRow), mOutputPath.GetText());
        SbxHelp(w, kSbxPath, 9580380);
        y += kSbxPitch;
    };
    const auto smallLogoRow = [&]() {
        labelled(kSbxLogoSmallLabel, 9580339, kSbxLogoSmall, SbxPathText(mLogoSmall), right - kSbxSmall - 4, 9580399);
        w->AddButton(kSbxLogoSmallChoose, SbxRect(right - kSbxSmall, y, kSbxSmall, kSbxRow), SbxText(9580340), 0);
        SbxHelp(w, kSbxLogoSmallChoose, 9580400);
        y += kSbxPitch;
    };
    // The buttons of the last row spread over the width.
    const auto buttonRow = [&](const int32_t* ids, const uint32_t* texts, const uint32_t* helps, int32_t count,
                               int32_t buttonWidth) {
        // What the buttons leave free goes into the gaps. Three EDL buttons of 170 leave 565 - 510
        // = 55 units for two gaps; two PDF buttons of 75 leave 415 for one, which puts the second
        // at the right edge.
        const int32_t space = inner - count * buttonWidth;
        int32_t x = m;
        for (int32_t i = 0; i < count; ++i) {
            w->AddButton(ids[i], SbxRect(x, y, buttonWidth, kSbxRow), SbxText(texts[i]), 0);
            if (helps[i] != 0)
                SbxHelp(w, ids[i], helps[i]);
            // No gap follows the last button, and the count test keeps the number of gaps passed
            // on from being zero.
            if (i + 1 < count)
                x += buttonWidth + (count > 1 ? SpreadRemainder(space, count - 1, i) : 0);
        }
    };

    if (mTab == kStoryboardExportTabPDF) {
        pathRow();
        labelled(kSbxCopyrightLabel, 9580335, kSbxCopyright, mAuthorCopyright, right, 9580395);
        y += kSbxPitch;
        smallLogoRow();
        w->AddText(kSbxFontLabel, SbxRect(m, y, label, kSbxRow), SbxText(11019260));
        SbxHelp(w, kSbxFontLabel, 11019280);
        w->AddValueField(kSbxFont, SbxRect(fieldX, y, 306, kSbxRow), cWString());
        SbxHelp(w, kSbxFont, 11019280);
        w->AddValueField(kSbxFontFace, SbxRect(fieldX + 309, y, right - fieldX - 309, kSbxRow), cWString());
        SbxHelp(w, kSbxFontFace, 11019280);
        // The two font fields are created empty, so this must come after both exist.
        ShowFont();
        y += kSbxPitch;
        const cStoryboard::cExportPDF& pdf = *mPdfOptions;
        const int32_t rightX = m + kSbxRightColumn;
        // A value row fills the left column and a toggle row the right one at the same y. Neither
        // advances y; the caller does so once for the pair.
        const auto valueRow = [&](int32_t labelId, uint32_t text, int32_t field, uint32_t help) {
            w->AddText(labelId, SbxRect(m, y, label, kSbxRow), SbxText(text));
            w->AddValueField(field, SbxRect(fieldX, y, kSbxValueWidth, kSbxRow), cWString());
            SbxHelp(w, field, help);
        };
        const auto toggleRow = [&](int32_t labelId, uint32_t text, int32_t toggle, bool on, uint32_t help) {
            w->AddText(labelId, SbxRect(rightX, y, right - kSbxToggle - 3 - rightX, kSbxRow), SbxText(text));
            w->AddToggleGadget(toggle, SbxRect(right - kSbxToggle, y, kSbxToggle, kSbxRow), cWString(), on);
            SbxHelp(w, toggle, help);
        };
        valueRow(kSbxPageSizeLabel, 95190100, kSbxPageSize, 95190081);
        toggleRow(kSbxShowActionLabel, 95190261, kSbxShowAction, pdf.mShowAction, 95190086);
        y += kSbxPitch;
        valueRow(kSbxPageOrientationLabel, 11019254, kSbxPageOrientation, 95190083);
        toggleRow(kSbxShowDialogLabel, 95190262, kSbxShowDialog, pdf.mShowDialog, 95190087);
        y += kSbxPitch;
        valueRow(kSbxViewModeLabel, 95190220, kSbxViewMode, 95190084);
        toggleRow(kSbxShowNotesLabel, 95190263, kSbxShowNotes, pdf.mShowNotes, 95190085);
        y += kSbxPitch;
        valueRow(kSbxThumbnailSizeLabel, 95190060, kSbxThumbnailSize, 95190080);
        toggleRow(kSbxShowHiddenLabel, 95190265, kSbxShowHidden, pdf.mShowHiddenClips, 95190088);
        y += kSbxPitch;
        valueRow(kSbxThumbnailModeLabel, 95190240, kSbxThumbnailMode, 95190082);
        toggleRow(kSbxShowClipColorLabel, 95190266, kSbxShowClipColor, pdf.mShowClipColor, 100190091);
        y += kSbxPitch;
        valueRow(kSbxClipModeLabel, 100190250, kSbxClipMode, 100190090);
        y += kSbxPitch;
        valueRow(kSbxFrameReferenceLabel, 11019255, kSbxFrameReference, 11019258);
        toggleRow(kSbxOpenPdfLabel, 95190273, kSbxOpenPdf, GetOpenPdf(), 95190089);
        y += kSbxPitch;
        // The value fields above were created empty; these calls fill them by the same path that a
        // later choice takes.
        ShowPageSize();
        ShowPageOrientation();
        ShowViewMode();
        ShowThumbnailSize();
        ShowThumbnailMode();
        ShowClipMode();
        ShowFrameReference();
        w->AddSeparator(kSbxButtonsLine, 0, SbxRect(m, y, inner, 2), cWString());
        y += 3;
        constexpr int32_t kIds[] = {kSbxExport, kSbxClose};
        constexpr uint32_t kTexts[] = {9580375, 1006};
        constexpr uint32_t kHelps[] = {9580385, 9580386};
        buttonRow(kIds, kTexts, kHelps, 2, 75);
    } else if (mTab == kStoryboardExportTabEDL) {
        const int32_t optionsX = right - 85;
        w->AddText(kSbxSaverLabel, SbxRect(m, y, label, kSbxRow), SbxText(3115));
        w->AddValueField(kSbxSaver, SbxRect(fieldX, y, optionsX - 4 - fieldX, kSbxRow),
                         mEdl.saver != nullptr ? mEdl.saver->mName : cWString());
        SbxHelp(w, kSbxSaver, 3173);
        w->AddButton(kSbxSaverOptions, SbxRect(optionsX, y, 85, kSbxRow), SbxText(3101), 0);
        SbxHelp(w, kSbxSaverOptions, 3192);
        y += kSbxPitch;
        w->AddText(kSbxSaverModeLabel, SbxRect(m, y, label, kSbxRow), SbxText(3102));
        w->AddValueField(kSbxSaverMode, SbxRect(fieldX, y, fieldWidth, kSbxRow), cWString());
        SbxHelp(w, kSbxSaverMode, 3193);
        ShowSaverMode();
        y += kSbxPitch;
        // The option row takes its position from the kSbxSaverMode field, so that field must exist
        // by now. The row's space is reserved even when the saver has no options to show, so the
        // gadgets below stay in place.
        BuildSaverOptionGadgets();
        y += kSbxPitch;
        w->AddSeparator(kSbxSaverLine, 0, SbxRect(m, y, inner, 2), cWString());
        y += 3;
        w->AddButton(kSbxEdlFullChoose, SbxRect(m, y, label, kSbxRow), SbxText(9580517), 0);
        SbxHelp(w, kSbxEdlFullChoose, 9580550);
        w->AddStringGadget(kSbxEdlFullPath, SbxRect(fieldX, y, fieldWidth, kSbxRow), mEdl.fullResPath.GetText());
        SbxHelp(w, kSbxEdlFullPath, 9580551);
        y += kSbxPitch;
        w->AddSeparator(kSbxEdlPathsLine, 0, SbxRect(m, y, inner, 2), cWString());
        y += 3;
        w->AddButton(kSbxEdlLowChoose, SbxRect(m, y, label, kSbxRow), SbxText(9580518), 0);
        SbxHelp(w, kSbxEdlLowChoose, 9580556);
        w->AddStringGadget(kSbxEdlLowPath, SbxRect(fieldX, y, fieldWidth, kSbxRow), mEdl.lowResPath.GetText());
        SbxHelp(w, kSbxEdlLowPath, 9580556);
        y += kSbxPitch;
        // Adds a number field with a small gadget beside it: a stepper that sends drag steps, or a
        // value field that opens the rate presets. Both carry the same help text, and the number
        // is filled in afterwards.
        const auto numberRow = [&](int32_t labelId, uint32_t text, int32_t field, int32_t extra, uint32_t help,
                                   bool stepper) {
            w->AddText(labelId, SbxRect(m, y, label, kSbxRow), SbxText(text));
            w->AddStringGadget(field, SbxRect(fieldX, y, 85, kSbxRow), cWString());
            SbxHelp(w, field, help);
            if (stepper) {
                w->AddGadgetKind14(extra, SbxRect(fieldX + 88, y, kSbxToggle, kSbxRow), cWString());
                StyleAsMiniSlider(cAIRequester::FindGadget(w, extra));
            } else {
                w->AddValueField(extra, SbxRect(fieldX + 88, y, kSbxToggle, kSbxRow), cWString());
            }
            SbxHelp(w, extra, help);
            y += kSbxPitch;
        };
        numberRow(kSbxLowWidthLabel, 3119, kSbxLowWidth, kSbxLowWidthStepper, 9580576, true);
        numberRow(kSbxLowHeightLabel, 3120, kSbxLowHeight, kSbxLowHeightStepper, 9580577, true);
        numberRow(kSbxLowRateLabel, 3121, kSbxLowRate, kSbxLowRatePresets, 9580578, false);
        ShowLowResWidth();
        ShowLowResHeight();
        ShowLowResFrameRate();
        w->AddSeparator(kSbxLowSizeLine, 0, SbxRect(m, y, inner, 2), cWString());
        y += 3;
        w->AddText(kSbxCopyAudioLabel, SbxRect(m, y, label, kSbxRow), SbxText(9580522));
        w->AddToggleGadget(kSbxCopyAudio, SbxRect(fieldX, y, kSbxToggle, kSbxRow), cWString(), mEdl.copyAudio);
        SbxHelp(w, kSbxCopyAudio, 9580570);
        y += kSbxPitch;
        w->AddSeparator(kSbxEdlButtonsLine, 0, SbxRect(m, y, inner, 2), cWString());
        y += 3;
        constexpr int32_t kIds[] = {kSbxExport, kSbxExportLowRes, kSbxClose};
        constexpr uint32_t kTexts[] = {9580525, 9580526, 1006};
        constexpr uint32_t kHelps[] = {9580560, 9580565, 0};
        buttonRow(kIds, kTexts, kHelps, 3, 170);
    } else {
        pathRow();
        labelled(kSbxCopyrightLabel, 9580335, kSbxCopyright, mAuthorCopyright, right, 9580395);
        y += kSbxPitch;
        labelled(kSbxLinkLabel, 9580336, kSbxLink, mAuthorLink, right, 9580396);
        y += kSbxPitch;
        labelled(kSbxLogoBigLabel, 9580337, kSbxLogoBig, SbxPathText(mLogoBig), right - kSbxSmall - 4, 9580397);
        w->AddButton(kSbxLogoBigChoose, SbxRect(right - kSbxSmall, y, kSbxSmall, kSbxRow), SbxText(9580338), 0);
        SbxHelp(w, kSbxLogoBigChoose, 9580398);
        y += kSbxPitch;
        smallLogoRow();
        w->AddText(kSbxAnimationLabel, SbxRect(m, y, label, kSbxRow), SbxText(9580357));
        w->AddToggleGadget(kSbxAnimation, SbxRect(fieldX, y, kSbxToggle, kSbxRow), cWString(), mExportAnimation);
        SbxHelp(w, kSbxAnimation, 9580402);
        // The swatches are placed from the right edge inwards, the even one outermost, and the
        // label ends 3 units before the odd one.
        const int32_t evenX = right - kSbxSmall;
        const int32_t oddX = evenX - 3 - kSbxSmall;
        w->AddText(kSbxSceneColorsLabel, SbxRect(oddX - 3 - kSbxLabel, y, kSbxLabel, kSbxRow), SbxText(9580358));
        SbxHelp(w, kSbxSceneColorsLabel, 9580403);
        w->AddButton(kSbxOddColor, SbxRect(oddX, y, kSbxSmall, kSbxRow), cWString(), 0);
        SbxHelp(w, kSbxOddColor, 9580403);
        w->AddButton(kSbxEvenColor, SbxRect(evenX, y, kSbxSmall, kSbxRow), cWString(), 0);
        SbxHelp(w, kSbxEvenColor, 9580403);
        ShowEvenColor();
        ShowOddColor();
        y += kSbxPitch;
        w->AddSeparator(kSbxStylesLine, 0, SbxRect(m, y, inner, 2), cWString());
        y += 3;
        // The frame has to be added before the rows, because UpdateStyleRows reads the row area
        // from its position and size.
        w->AddText(kSbxStyleFrame, SbxRect(m, y, inner, 120), cWString(), true);
        w->AddScroller(kSbxStyleScroller, SbxRect(right - kSbxSmall - 1, y + 1, kSbxSmall, 118), true, mStyles.Count(),
                       kSbxStyleRows, mFirstShownRow);
        UpdateStyleRows();
        y += 122;
        w->AddButton(kSbxRestoreStyles, SbxRect(m, y, 170, kSbxRow), SbxText(9580364), 0);
        SbxHelp(w, kSbxRestoreStyles, 9580394);
        w->AddButton(kSbxNewStyle, SbxRect(right - 170, y, 170, kSbxRow), SbxText(9580361), 0);
        SbxHelp(w, kSbxNewStyle, 9580390);
        y += kSbxPitch;
        w->AddSeparator(kSbxButtonsLine, 0, SbxRect(m, y, inner, 2), cWString());
        y += 3;
        constexpr int32_t kIds[] = {kSbxExport, kSbxExportPack, kSbxClose};
        constexpr uint32_t kTexts[] = {9580375, 9580376, 1006};
        constexpr uint32_t kHelps[] = {9580385, 9580387, 9580386};
        buttonRow(kIds, kTexts, kHelps, 3, kSbxLabel);
    }
    cAIRequester::EndUpdate(w);
}

// Rebuilds the visible style rows inside the given area. The gadgets of row r have the ids first +
// r, and r counts from the first shown row and not from the start of the list, which is why
// scrolling replaces rows instead of moving them.
void cPanelStoryboardExport::BuildStyleRows(int32_t x, int32_t y, int32_t width, int32_t height) {
    cAIRequester* w = mWindow;
    if (w == nullptr)
        return;
    // The old rows go first, so a shorter list leaves none of them behind.
    w->RemoveGadgetRange(kSbxStyleRowsFirst, kSbxStyleRowsLast);
    const int32_t rowX = x + 6;
    // The 32 units taken off the width cover the left inset of 6 and the scroller at the right.
    const int32_t rowWidth = width - 32;
    const int32_t deleteX = rowX + rowWidth - kSbxSmall;
    const int32_t editX = deleteX - 3 - kSbxSmall;
    for (int32_t r = 0; r < kSbxStyleRows; ++r) {
        // A null style marks the end of the list, so fewer than six rows can appear.
        cStoryboard::cExportHTMLSingle* style = GetStyle(mFirstShownRow + r);
        if (style == nullptr)
            break;
        const int32_t rowY = y + 5 + r * kSbxPitch;
        // A row that would cross the lower edge of the frame is left out together with those after
        // it.
        if (rowY + kSbxRow > y + height)
            break;
        w->AddToggleGadget(kSbxStyleUsedFirst + r, SbxRect(rowX, rowY, kSbxToggle, kSbxRow), cWString(),
                           IsStyleUsed(style));
        SbxHelp(w, kSbxStyleUsedFirst + r, 9580393);
        const cWString name = GetStyleName(style);
        w->AddTextAligned(kSbxStyleNameFirst + r, SbxRect(rowX + 24, rowY, editX - 4 - rowX - 24, kSbxRow), name,
                          kSbxAlignLeft);
        w->SetGadgetHelp(kSbxStyleNameFirst + r, name, cWString());
        w->AddButton(kSbxStyleEditFirst + r, SbxRect(editX, rowY, kSbxSmall, kSbxRow), SbxText(9580362), 0);
        SbxHelp(w, kSbxStyleEditFirst + r, 9580391);
        w->AddButton(kSbxStyleDeleteFirst + r, SbxRect(deleteX, rowY, kSbxSmall, kSbxRow), SbxText(9580363), 0);
        SbxHelp(w, kSbxStyleDeleteFirst + r, 9580392);
    }
}

void cPanelStoryboardExport::UpdateStyleRows() {
    // The frame exists on the HTML tab alone, so on the other tabs this does nothing.
    if (mWindow == nullptr || !mWindow->HasGadget(kSbxStyleFrame))
        return;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    mWindow->GetGadgetPositionUnits(kSbxStyleFrame, &x, &y);
    cAIRequester::GetGadgetSizeUnits(mWindow, kSbxStyleFrame, &width, &height);
    BuildStyleRows(x, y, width, height);
}

void cPanelStoryboardExport::UpdateScroller() {
    if (mWindow != nullptr && mWindow->HasGadget(kSbxStyleScroller))
        mWindow->SetScrollerValues(kSbxStyleScroller, mStyles.Count(), kSbxStyleRows, mFirstShownRow);
}

void cPanelStoryboardExport::ScrollStylesTo(int32_t first) {
    const int32_t count = mStyles.Count();
    // The first row is limited so that the last page stays full: with 10 styles a request for 7
    // gives min(7, 10 - 6) = 4. Six styles or fewer, or a negative request, give 0. Drawing is
    // left to the caller.
    mFirstShownRow = count <= kSbxStyleRows || first < 0 ? 0 : std::min(first, count - kSbxStyleRows);
}

void cPanelStoryboardExport::ScrollStylesToEnd() {
    const int32_t count = mStyles.Count();
    mFirstShownRow = count > kSbxStyleRows ? count - kSbxStyleRows : 0;
    // The rows are drawn and the scroller is set from the same mFirstShownRow, so both must follow
    // its change.
    UpdateStyleRows();
    UpdateScroller();
}

// Turns the id of a row's toggle, edit or delete gadget into its style. With 3 as the first shown
// row, kSbxStyleEditFirst + 2 means style 5. Other ids, the name texts among them, give null,
// which Released uses to recognise row gadgets.
cStoryboard::cExportHTMLSingle* cPanelStoryboardExport::GetStyleOfRowGadget(int32_t id) const {
    int32_t first = 0;
    if (id >= kSbxStyleUsedFirst && id < kSbxStyleUsedFirst + kSbxStyleRows)
        first = kSbxStyleUsedFirst;
    else if (id >= kSbxStyleEditFirst && id < kSbxStyleEditFirst + kSbxStyleRows)
        first = kSbxStyleEditFirst;
    else if (id >= kSbxStyleDeleteFirst && id < kSbxStyleDeleteFirst + kSbxStyleRows)
        first = kSbxStyleDeleteFirst;
    else
        return nullptr;
    return GetStyle(mFirstShownRow + id - first);
}

void cPanelStoryboardExport::BuildSaverOptionGadgets() {
    cAIRequester* w = mWindow;
    if (w == nullptr)
        return;
    // The old gadgets are removed before the checks below, so a saver without options, or no
    // saver, leaves an empty row.
    w->RemoveGadgetRange(kSbxSaverRowsFirst, kSbxSaverRowsLast);
    if (!w->HasGadget(kSbxSaverMode) || mEdl.saver == nullptr)
        return;
    // The saver object stays alive to the end of the method, because options is read all the way
    // down.
    cSbxSaver saver(mEdl.saver);
    const cSaverMode* options = saver.Options();
    if (options == nullptr)
        return;
    int32_t x = 0;
    int32_t y = 0;
    w->GetGadgetPositionUnits(kSbxSaverMode, &x, &y);
    // The row lies one pitch below the mode field, the place BuildGadgets keeps free for it.
    y += kSbxPitch;
    const int32_t fieldX = kSbxMargin + kSbxEdlLabel + 3;
    int32_t qualityX = kSbxMargin;
    if (options->GetMode() == cSaverMode::kModePalette) {
        // The palette the saver builds, on the one row of the saver's options: shown here, set in the saver's own
        // options window.
        w->AddText(kSbxPaletteLabel, SbxRect(kSbxMargin, y, kSbxEdlLabel, kSbxRow), SbxText(3151));
        int32_t left = fieldX;
        w->AddText(kSbxPaletteCountLabel, SbxRect(left, y, 80, kSbxRow), SbxText(3156));
        left += 83;
        w->AddStringGadget(kSbxPaletteCount, SbxRect(left, y, 85, kSbxRow), SbxInt(options->GetPaletteCount()));
        SbxHelp(w, kSbxPaletteCount, 3206);
        left += 88;
        w->AddGadgetKind14(kSbxPaletteStepper, SbxRect(left, y, kSbxToggle, kSbxRow), cWString());
        StyleAsMiniSlider(cAIRequester::FindGadget(w, kSbxPaletteStepper));
        SbxHelp(w, kSbxPaletteStepper, 3206);
        left += kSbxToggle + 12;
        w->AddToggleGadget(kSbxDither, SbxRect(left, y, kSbxToggle, kSbxRow), cWString(), options->GetDither());
        SbxHelp(w, kSbxDither, 3207);
        w->AddText(kSbxDitherLabel, SbxRect(left + kSbxToggle + 3, y, 80, kSbxRow), SbxText(3157));
        // A palette fills the whole row, so no alpha or quality gadgets follow.
        return;
    }
    // Mode 4 is the one that gets an alpha field, which moves the quality gadgets to the right:
    // the field starts at 4 + 187 + 3 = 194, so quality starts at 194 + 153 + 6 = 353.
    if (options->GetMode() == 4) {
        w->AddText(kSbxAlphaLabel, SbxRect(kSbxMargin, y, kSbxEdlLabel, kSbxRow), SbxText(3124));
        w->AddValueField(kSbxAlpha, SbxRect(fieldX, y, kSbxValueWidth, kSbxRow), AlphaKindLabel(options->GetAlpha()));
        SbxHelp(w, kSbxAlpha, 3181);
        qualityX = fieldX + kSbxValueWidth + 6;
    }
    // A negative compression means the saver has no quality setting, so no field is shown. Stepped
    // makes the same test.
    if (options->GetCompression() >= 0) {
        // Alone in the row, the quality label takes the full label width, which puts its field at
        // 4 + 187 + 3 = 194, in line with the fields above. Beside an alpha field it takes 80
        // units.
        const int32_t labelWidth = qualityX == kSbxMargin ? kSbxEdlLabel : 80;
        w->AddText(kSbxQualityLabel, SbxRect(qualityX, y, labelWidth, kSbxRow), SbxText(3126));
        const int32_t field = qualityX + labelWidth + 3;
        w->AddStringGadget(kSbxQuality, SbxRect(field, y, 85, kSbxRow), SbxInt(options->GetCompression()));
        SbxHelp(w, kSbxQuality, 3183);
        w->AddGadgetKind14(kSbxQualityStepper, SbxRect(field + 88, y, kSbxToggle, kSbxRow), cWString());
        StyleAsMiniSlider(cAIRequester::FindGadget(w, kSbxQualityStepper));
        SbxHelp(w, kSbxQualityStepper, 3183);
    }
}

// ---- refreshers ----

void cPanelStoryboardExport::ShowThumbnailSize() {
    // The refreshers do nothing without a window, so settings can change while none is open, as in
    // a re-export that never shows the dialog.
    if (mWindow != nullptr)
        mWindow->SetGadgetLabel(kSbxThumbnailSize, SbxLabelOf(kSbxThumbnailSizeTexts, mPdfOptions->mThumbnailSize));
}

void cPanelStoryboardExport::ShowPageSize() {
    if (mWindow != nullptr)
        mWindow->SetGadgetLabel(kSbxPageSize, PageSizeLabel(mPdfOptions->mPageSize));
}

void cPanelStoryboardExport::ShowThumbnailMode() {
    if (mWindow != nullptr)
        mWindow->SetGadgetLabel(kSbxThumbnailMode, SbxLabelOf(kSbxThumbnailModeTexts, mPdfOptions->mThumbnailMode));
}

void cPanelStoryboardExport::ShowClipMode() {
    if (mWindow != nullptr)
        mWindow->SetGadgetLabel(kSbxClipMode, SbxLabelOf(kSbxClipModeTexts, mPdfOptions->mClipMode));
}

void cPanelStoryboardExport::ShowFrameReference() {
    if (mWindow != nullptr)
        mWindow->SetGadgetLabel(kSbxFrameReference, SbxLabelOf(kSbxFrameReferenceTexts, mPdfOptions->mFrameReference));
}

void cPanelStoryboardExport::ShowPageOrientation() {
    if (mWindow != nullptr)
        mWindow->SetGadgetLabel(kSbxPageOrientation,
                                SbxLabelOf(kSbxPageOrientationTexts, mPdfOptions->mPageOrientation));
}

void cPanelStoryboardExport::ShowViewMode() {
    if (mWindow != nullptr)
        mWindow->SetGadgetLabel(kSbxViewMode, SbxLabelOf(kSbxViewModeTexts, mPdfOptions->mViewMode));
}

void cPanelStoryboardExport::ShowFont() {
    if (mWindow == nullptr)
        return;
    const cFilePath& font = mPdfOptions->mFontFile;
    // Without a font file the field shows a text of its own, and the face field stays empty.
    mWindow->SetGadgetLabel(kSbxFont, font.GetComponentCount() == 0 ? SbxText(11019261) : font.GetText());
    mWindow->SetGadgetLabel(kSbxFontFace, font.GetComponentCount() == 0
                                              ? cWString()
                                              : cStoryboard::cExportPDF::GetFontName(font, mPdfOptions->mFontIndex));
}

void cPanelStoryboardExport::ShowLogoBig() {
    if (mWindow != nullptr)
        cAIRequester::SetStringGadgetText(mWindow, kSbxLogoBig, SbxPathText(mLogoBig));
}

void cPanelStoryboardExport::ShowLogoSmall() {
    if (mWindow != nullptr)
        cAIRequester::SetStringGadgetText(mWindow, kSbxLogoSmall, SbxPathText(mLogoSmall));
}

void cPanelStoryboardExport::ShowEvenColor() {
    if (mWindow != nullptr)
        mWindow->SetGadgetColor(kSbxEvenColor, mEvenSceneColor, 0);
}

void cPanelStoryboardExport::ShowOddColor() {
    if (mWindow != nullptr)
        mWindow->SetGadgetColor(kSbxOddColor, mOddSceneColor, 0);
}

void cPanelStoryboardExport::ShowSaverMode() {
    if (mWindow == nullptr)
        return;
    cSbxSaver saver(mEdl.saver);
    const cSaverMode* options = saver.Options();
    // Without options the mode counts as 0, for which SaverModeLabel gives an empty text.
    mWindow->SetGadgetLabel(kSbxSaverMode, SaverModeLabel(options != nullptr ? options->GetMode() : 0));
}

void cPanelStoryboardExport::ShowQuality() {
    if (mWindow == nullptr)
        return;
    cSbxSaver saver(mEdl.saver);
    const cSaverMode* options = saver.Options();
    cAIRequester::SetStringGadgetText(mWindow, kSbxQuality,
                                      SbxInt(options != nullptr ? options->GetCompression() : 80));
}

void cPanelStoryboardExport::ShowLowResWidth() {
    if (mWindow != nullptr)
        cAIRequester::SetStringGadgetText(mWindow, kSbxLowWidth, SbxInt(mEdl.lowResWidth));
}

void cPanelStoryboardExport::ShowLowResHeight() {
    if (mWindow != nullptr)
        cAIRequester::SetStringGadgetText(mWindow, kSbxLowHeight, SbxInt(mEdl.lowResHeight));
}

void cPanelStoryboardExport::ShowLowResFrameRate() {
    // Two decimals are shown, so 12.5 appears as 12.50. The popup of presets marks its entry by
    // the stored number and not by this text.
    if (mWindow != nullptr)
        cAIRequester::SetStringGadgetText(mWindow, kSbxLowRate, cWString::Format(u"%.2f", mEdl.lowResFrameRate));
}

// ---- popups ----

double cPanelStoryboardExport::ChooseFrameRatePreset() {
    // The two tables are parallel: entry i of kTexts names entry i of kRates, so both must change
    // together.
    constexpr double kRates[] = {10.0, 12.0, 12.5, 15.0, 24.0, 25.0, 29.97, 30.0, 50.0, 60.0};
    constexpr const char16_t* kTexts[] = {u"10", u"12", u"12.5", u"15", u"24", u"25", u"29.97", u"30", u"50", u"60"};
    cAIMenu menu;
    for (int32_t i = 0; i < int32_t(std::size(kRates)); ++i)
        menu.AddItem(cWString(kTexts[i]), i + 1, kRates[i] == mEdl.lowResFrameRate ? kMenuItemMarked : 0, nullptr,
                     nullptr);
    const int32_t chosen = menu.Popup(-1);
    // Item ids start at 1, so id 5 gives kRates[4] = 24.0. Any other result gives -1.0, and the
    // caller accepts just rates above 0.
    return chosen >= 1 && chosen <= int32_t(std::size(kRates)) ? kRates[chosen - 1] : -1.0;
}

void cPanelStoryboardExport::ChooseSaverMode() {
    if (mEdl.saver == nullptr)
        return;
    int32_t chosen = -1;
    {
        cSbxSaver saver(mEdl.saver);
        const cSaverMode* options = saver.Options();
        if (options == nullptr)
            return;
        cAIMenu menu;
        // The list fixes the menu order, which is not the order of the bits, and leaves out modes
        // the saver does not allow. No mode is 0, so the mode itself can serve as item id.
        for (const int32_t mode : {1, 64, 128, 2, 4, 8, 16})
            if ((options->GetAllowedModes() & mode) != 0)
                menu.AddItem(SaverModeLabel(mode), mode, mode == options->GetMode() ? kMenuItemMarked : 0, nullptr,
                             nullptr);
        chosen = menu.Popup(-1);
    }
    if (chosen <= 0)
        return;
    // The option record is shared by every saver of the kind: the change stays.
    cSbxSaver saver(mEdl.saver);
    if (cSaverMode* options = saver.Options())
        options->SetMode(chosen);
    ShowSaverMode();
    // The mode decides whether the row holds palette, alpha or quality gadgets, so it is built
    // again after the change.
    BuildSaverOptionGadgets();
}

void cPanelStoryboardExport::ChooseAlphaKind() {
    if (mEdl.saver == nullptr)
        return;
    int32_t chosen = -1;
    {
        cSbxSaver saver(mEdl.saver);
        const cSaverMode* options = saver.Options();
        if (options == nullptr)
            return;
        cAIMenu menu;
        // The kinds are all above 0, so they serve as item ids directly and a result of 0 or less
        // means no choice.
        for (const int32_t kind : {1, 2, 4})
            if ((options->GetAllowedAlphaKinds() & kind) != 0)
                menu.AddItem(AlphaKindLabel(kind), kind, kind == options->GetAlpha() ? kMenuItemMarked : 0, nullptr,
                             nullptr);
        chosen = menu.Popup(-1);
    }
    if (chosen <= 0)
        return;
    cSbxSaver saver(mEdl.saver);
    if (cSaverMode* options = saver.Options())
        options->SetAlpha(chosen);
    // The rebuild makes the alpha field again with the new label; there is no separate refresher
    // for it.
    BuildSaverOptionGadgets();
}

namespace {

// Every file below the folder, depth first in listing order.
void SbxListFilesRecursive(const cFilePath& folder, std::vector<cFilePath>& files) {
    // The iterator reports through this code instead of throwing, so a folder that is missing or
    // can't be read ends the loop and yields what was found until then.
    std::error_code error;
    std::vector<std::string> names;
    for (std::filesystem::directory_iterator it(folder.GetNarrowText(), error), end; !error && it != end;
         it.increment(error))
        names.push_back(it->path().filename().string());
    // Directory iteration has no fixed order; sorting gives the font menu the same order each
    // time.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        cFilePath path = folder;
        path.AppendComponent(MultiByteToWString(name.c_str(), 1));
        if (path.IsDirectory())
            SbxListFilesRecursive(path, files);
        else
            files.push_back(path);
    }
}

bool SbxIsFontFile(const cFilePath& path) {
    const cWString ext = path.GetExtensionName();
    return ext.EqualsNoCase(u"ttf") || ext.EqualsNoCase(u"ttc");
}

} // namespace

cFilePath cPanelStoryboardExport::ChooseFont() {
    // The three folders keep their index through the whole method: it picks the title and the file
    // list, and it is the high part of the menu ids.
    cFilePath folders[3];
    folders[0] = cFilePath::Combine(cConfigManager::Get()->GetSetFolder(), cWString(u"fonts"));
    folders[1] = cFilePath::Combine(cConfigManager::Get()->GetInstallFolder(), cWString(u"fonts"));
    folders[2] = cFilePath(cWString(u"C:/Windows/Fonts"));
    const cWString titles[3] = {SbxText(11019265) + cWString(u": ") + cConfigManager::Get()->GetSetName(),
                                SbxText(11019264), SbxText(11019263)};
    std::vector<cFilePath> files[3];
    cAIMenu menu;
    for (int32_t f = 0; f < 3; ++f) {
        SbxListFilesRecursive(folders[f], files[f]);
        menu.PushPath(titles[f]);
        bool any = false;
        for (int32_t i = 0; i < int32_t(files[f].size()); ++i) {
            // Other files are skipped in the menu but stay in the list, so i still indexes
            // files[f] when the choice is decoded.
            if (!SbxIsFontFile(files[f][i]))
                continue;
            any = true;
            // The id packs folder and file: file 4 of folder 1 gets 100000 + 4 + 1 = 100005.
            // Below, 100005 / 100000 gives 1 and 100005 % 100000 - 1 gives 4. This needs fewer
            // than 100000 files in a folder.
            menu.AddItem(files[f][i].GetFileName(), f * 100000 + i + 1,
                         files[f][i] == mPdfOptions->mFontFile ? kMenuItemMarked : 0, nullptr, nullptr);
        }
        // A folder without fonts shows a disabled entry, so its submenu is not empty. Its id 0
        // falls under the "nothing chosen" test.
        if (!any)
            menu.AddItem(SbxText(11019262), 0, kMenuItemDisabled, nullptr, nullptr);
        menu.PopPath();
    }
    const int32_t chosen = menu.Popup(-1);
    if (chosen <= 0)
        return cFilePath();
    const int32_t f = chosen / 100000;
    const int32_t i = chosen % 100000 - 1;
    // The decoded indexes are checked again before use; an empty path tells the caller that there
    // is no choice.
    return f < 3 && i >= 0 && i < int32_t(files[f].size()) ? files[f][i] : cFilePath();
}

// ---- events ----

namespace {

// The author link with "http://" in front unless empty or already so.
cWString SbxWithScheme(const cWString& link) {
    const cWString scheme(u"http://");
    if (link.IsEmpty() ||
        (link.Length() >= scheme.Length() && cWString(link).Left(scheme.Length()).Compare(u"http://") == 0))
        return link;
    return scheme + link;
}

void SbxClose(cAIRequester* window) {
    // The check lets callers pass a window that is null or already gone, as when an export runs on
    // a panel that was never opened.
    if (IsRequesterValid(window))
        cAIRequester::Delete(window);
}

} // namespace

int64_t cPanelStoryboardExport::HandleEvent(cAIRequester* window, uint32_t event, void* data) {
    switch (event) {
    case kSbxEventDeleted:
        // Any way of closing the window ends up here, so after a call that may close it mWindow
        // tells whether it is still there.
        mWindow = nullptr;
        break;
    case kSbxEventResized:
        // Setting the bounds may report the new size again: the rebuild runs once.
        if (const auto* rect = static_cast<const cAILayoutRect*>(data);
            rect != nullptr && mWindow != nullptr && !gSbxResizing) {
            // The flag is set around both SetBounds and BuildGadgets, since the latter sets the
            // window's size as well.
            gSbxResizing = true;
            cAIRequester::RemoveAllGadgets(mWindow);
            mWindow->SetBounds(rect->x, rect->y, rect->width, rect->height);
            BuildGadgets();
            gSbxResizing = false;
        }
        break;
    case kSbxEventTextEdited:
        // The record's text is changed in place while the user types: digits alone for quality and
        // size, a real number for the frame rate. The limits on the value are applied later, on
        // release.
        if (auto* change = static_cast<cStringChangeRecord*>(data)) {
            if (change->gadget == kSbxQuality || change->gadget == kSbxLowWidth || change->gadget == kSbxLowHeight)
                KeepDigits(change->text);
            else if (change->gadget == kSbxLowRate)
                KeepSignedReal(change->text);
        }
        break;
    case kSbxEventSizeLimits:
        if (auto* rect = static_cast<cAILayoutRect*>(data)) {
            // The limits are in scaled pixels. The window may get wider than 573 units, while its
            // height is held at that of the current tab.
            rect->width = std::max(rect->width, UiScale(kSbxWindowWidth));
            rect->height = UiScale(GetWindowHeight());
        }
        break;
    case kSbxEventPressed:
        if (const auto* pointer = static_cast<const cAIPointerEvent*>(data); pointer != nullptr)
            Pressed(pointer->gadget);
        break;
    case kSbxEventReleased:
        if (const auto* pointer = static_cast<const cAIPointerEvent*>(data); pointer != nullptr)
            Released(window, pointer->gadget);
        break;
    case kSbxEventDragStep:
        if (const auto* pointer = static_cast<const cAIPointerEvent*>(data); pointer != nullptr)
            Stepped(pointer->gadget, pointer->value);
        break;
    case kSbxEventScrollMoving:
    case kSbxEventScrollReleased:
        if (const auto* scroll = static_cast<const cAIScrollEvent*>(data);
            scroll != nullptr && scroll->gadget == kSbxStyleScroller) {
            // The rows follow while the scroller moves. The scroller is not set again here,
            // because it is the source of the new position.
            ScrollStylesTo(scroll->valueY);
            UpdateStyleRows();
        }
        break;
    case kSbxEventChoice:
        if (const auto* choice = static_cast<const cStoryboardExportChoice*>(data);
            choice != nullptr && choice->gadget == kSbxTabs && choice->index != mTab) {
            ShowTab(choice->index);
            BuildGadgets();
        }
        break;
    case kSbxEventKeys:
        if (const auto* typed = static_cast<const cAITypedText*>(data); typed != nullptr) {
            // Escape and a successful Enter delete the window, which sets mWindow to null. Testing
            // it on each pass stops the rest of the typed text from acting on a closed dialog.
            for (int32_t i = 0; i < typed->text.Length() && mWindow != nullptr; ++i) {
                const char16_t c = typed->text[i];
                if (c == 27)
                    SbxClose(mWindow);
                else if ((c == 13 || c == 10) && (mTab == kStoryboardExportTabHTML || mTab == kStoryboardExportTabPDF))
                    ExportButton(kSbxExport);
            }
        }
        break;
    default:
        break;
    }
    return 1;
}

void cPanelStoryboardExport::Pressed(int32_t gadget) {
    cStoryboard::cExportPDF& pdf = *mPdfOptions;
    // Offers the values in the order given and marks the current one. The option is changed only
    // when something was chosen, and the result tells the caller whether its field needs
    // refreshing.
    const auto choose = [&](int32_t& value, std::initializer_list<int32_t> values, const uint32_t* labels,
                            int32_t labelCount) {
        const std::vector<int32_t> list(values);
        const int32_t chosen = SbxPopupValues(list.data(), int32_t(list.size()), labels, labelCount, value);
        if (chosen >= 0)
            value = chosen;
        return chosen >= 0;
    };
    switch (gadget) {
    case kSbxThumbnailSize:
        if (choose(pdf.mThumbnailSize, {0, 1, 2}, kSbxThumbnailSizeTexts, 3))
            ShowThumbnailSize();
        break;
    case kSbxPageSize: {
        cAIMenu menu;
        // The menu offers four of the sizes PageSizeLabel knows. Ids are the size plus one, so
        // size 0 gets id 1 and differs from no choice.
        for (const int32_t size : {4, 3, 2, 0})
            menu.AddItem(PageSizeLabel(size), size + 1, size == pdf.mPageSize ? kMenuItemMarked : 0, nullptr, nullptr);
        if (const int32_t chosen = menu.Popup(-1); chosen > 0) {
            pdf.mPageSize = chosen - 1;
            ShowPageSize();
        }
        break;
    }
    case kSbxThumbnailMode:
        if (choose(pdf.mThumbnailMode, {0, 1, 2, 3}, kSbxThumbnailModeTexts, 4))
            ShowThumbnailMode();
        break;
    case kSbxClipMode:
        if (choose(pdf.mClipMode, {0, 1, 2}, kSbxClipModeTexts, 3))
            ShowClipMode();
        break;
    case kSbxFrameReference:
        if (choose(pdf.mFrameReference, {0, 1}, kSbxFrameReferenceTexts, 2))
            ShowFrameReference();
        break;
    case kSbxPageOrientation:
        if (choose(pdf.mPageOrientation, {0, 1}, kSbxPageOrientationTexts, 2))
            ShowPageOrientation();
        break;
    case kSbxViewMode:
        if (choose(pdf.mViewMode, {1, 0}, kSbxViewModeTexts, 2))
            ShowViewMode();
        break;
    case kSbxFont: {
        const cFilePath font = ChooseFont();
        // An empty path means the menu was closed without a choice; the current font stays.
        if (font.GetComponentCount() == 0)
            break;
        // A file counts as a usable font when its first face has a name. A new file starts at face
        // 0, as the old face index need not exist in it.
        if (font.IsFile() && !cStoryboard::cExportPDF::GetFontName(font, 0).IsEmpty()) {
            pdf.SetFont(font, 0);
            ShowFont();
        } else {
            nBase::nUserInteraction::WarningDefaultButton(cWString(u"Can't load this font"));
        }
        break;
    }
    case kSbxFontFace: {
        const cFilePath font = pdf.mFontFile;
        if (font.GetComponentCount() == 0)
            break;
        cAIMenu menu;
        // The faces are tried in turn until one has no name, which marks the end of the file's
        // faces. The limit of 1000 ends the loop if that never happens.
        for (int32_t face = 0; face < 1000; ++face) {
            const cWString name = cStoryboard::cExportPDF::GetFontName(font, face);
            if (name.IsEmpty())
                break;
            menu.AddItem(name, face + 1, face == pdf.mFontIndex ? kMenuItemMarked : 0, nullptr, nullptr);
        }
        if (const int32_t chosen = menu.Popup(-1); chosen > 0) {
            // The file stays the same; the id minus one is the face index, so id 3 selects face 2.
            pdf.SetFont(font, chosen - 1);
            ShowFont();
        }
        break;
    }
    default:
        break;
    }
}

void cPanelStoryboardExport::Stepped(int32_t gadget, int32_t step) {
    switch (gadget) {
    case kSbxQualityStepper: {
        cSbxSaver saver(mEdl.saver);
        // The quality stays within 0 to 100: 98 with a step of 5 gives 100, and 3 with a step of
        // -5 gives 0. A negative compression is left alone, since it means that there is no
        // quality setting.
        if (cSaverMode* options = saver.Options(); options != nullptr && options->GetCompression() >= 0)
            options->SetCompression(std::clamp(options->GetCompression() + step, 0, 100));
        ShowQuality();
        break;
    }
    case kSbxLowWidthStepper:
        // The setter gets the stored width plus the step. Both size fields are then written again,
        // so a change it makes to the height shows too.
        SetLowResWidth(mEdl.lowResWidth + step);
        ShowLowResWidth();
        ShowLowResHeight();
        break;
    case kSbxLowHeightStepper:
        SetLowResHeight(mEdl.lowResHeight + step);
        ShowLowResWidth();
        ShowLowResHeight();
        break;
    default:
        break;
    }
}

void cPanelStoryboardExport::Released(cAIRequester* window, int32_t gadget) {
    cAIRequester* w = mWindow;
    if (w == nullptr)
        return;
    // The text is read once up front for the string fields; the cases for buttons and toggles
    // don't use it.
    const cWString text = cAIRequester::GetGadgetText(w, gadget);
    cStoryboard::cExportPDF& pdf = *mPdfOptions;
    // The stored value is flipped and the gadget is then set to match it, so the member and not
    // the gadget decides the new state.
    const auto toggled = [&](bool& value) {
        value = !value;
        cAIRequester::SelectGadget(w, gadget, value);
    };
    cFilePath chosen;
    switch (gadget) {
    case kSbxPath:
        // The text fields share one pattern: store the entry, rebuild the exports that depend on
        // it, then write the stored value back, so the user sees what was kept and not what was
        // typed.
        SetOutputPath(cFilePath(text));
        RebuildExports();
        cAIRequester::SetStringGadgetText(w, kSbxPath, mOutputPath.GetText());
        break;
    case kSbxPathChoose:
        // The chooser starts from the text now in the field. After a cancel nothing is stored and
        // nothing is rebuilt.
        if (SbxChooseFile(9580350, cAIRequester::GetGadgetText(w, kSbxPath), chosen)) {
            SetOutputPath(chosen);
            RebuildExports();
            cAIRequester::SetStringGadgetText(w, kSbxPath, mOutputPath.GetText());
        }
        break;
    case kSbxCopyright:
        mAuthorCopyright = text;
        RebuildExports();
        cAIRequester::SetStringGadgetText(w, kSbxCopyright, mAuthorCopyright);
        break;
    case kSbxLink:
        // The link is completed before it is stored, so the field then shows it with the scheme.
        mAuthorLink = SbxWithScheme(text);
        RebuildExports();
        cAIRequester::SetStringGadgetText(w, kSbxLink, mAuthorLink);
        break;
    case kSbxLogoBig:
        mLogoBig = cFilePath(text);
        RebuildExports();
        ShowLogoBig();
        break;
    case kSbxLogoBigChoose:
        if (SbxChooseFile(9580352, cAIRequester::GetGadgetText(w, kSbxLogoBig), chosen)) {
            mLogoBig = chosen;
            RebuildExports();
            ShowLogoBig();
        }
        break;
    case kSbxLogoSmall:
        mLogoSmall = cFilePath(text);
        RebuildExports();
        ShowLogoSmall();
        break;
    case kSbxLogoSmallChoose:
        if (SbxChooseFile(9580353, cAIRequester::GetGadgetText(w, kSbxLogoSmall), chosen)) {
            mLogoSmall = chosen;
            RebuildExports();
            ShowLogoSmall();
        }
        break;
    case kSbxAnimation:
        toggled(mExportAnimation);
        RebuildExports();
        break;
    case kSbxEvenColor:
    case kSbxOddColor: {
        const bool even = gadget == kSbxEvenColor;
        uint32_t& color = even ? mEvenSceneColor : mOddSceneColor;
        // The callbacks paint the swatch through this pointer, so it is set for just the length of
        // the pick. The picked colour starts as the current one, in case no colour arrives before
        // the click.
        gSbxPickWindow = w;
        gSbxPickedColor = color;
        const int32_t clicked =
            TrackPointerUntilClick(even ? PickEvenSceneColorCallback : PickOddSceneColorCallback, nullptr);
        gSbxPickWindow = nullptr;
        // A result of 0 leaves the stored colour as it was. The refresh below then paints the
        // swatch from the stored value, which also undoes the preview shown during the pick.
        if (clicked != 0)
            color = gSbxPickedColor;
        RebuildExports();
        if (even)
            ShowEvenColor();
        else
            ShowOddColor();
        break;
    }
    case kSbxShowNotes:
        toggled(pdf.mShowNotes);
        break;
    case kSbxShowAction:
        toggled(pdf.mShowAction);
        break;
    case kSbxShowDialog:
        toggled(pdf.mShowDialog);
        break;
    case kSbxShowHidden:
        toggled(pdf.mShowHiddenClips);
        break;
    case kSbxShowClipColor:
        toggled(pdf.mShowClipColor);
        break;
    case kSbxOpenPdf: {
        // This setting is not a field of the PDF options: it is read into a local, flipped with
        // its gadget, and handed back through SetOpenPdf.
        bool open = GetOpenPdf();
        toggled(open);
        SetOpenPdf(open);
        break;
    }
    case kSbxRestoreStyles:
        RestoreDefaultStyles();
        break;
    case kSbxNewStyle:
        NewStyle();
        break;
    case kSbxExport:
    case kSbxExportPack:
    case kSbxExportLowRes:
        // A successful export closes the window, so nothing after this call may use w.
        ExportButton(gadget);
        break;
    case kSbxClose:
        SbxClose(w);
        break;
    case kSbxSaver: {
        cAIMenu menu;
        // Item ids are positions in mSavers plus one, so they are checked against the count before
        // they are turned back into a row.
        for (int32_t i = 0; i < mSavers.Count(); ++i) {
            auto* row = static_cast<cSaverInfo*>(mSavers[i]);
            menu.AddItem(row->mName, i + 1, row == mEdl.saver ? kMenuItemMarked : 0, nullptr, nullptr);
        }
        const int32_t index = menu.Popup(-1);
        if (index >= 1 && index <= mSavers.Count()) {
            // The saver is selected first; the name, the mode and the option row are then read
            // from the new one.
            SelectSaver(static_cast<cSaverInfo*>(mSavers[index - 1])->mId);
            w->SetGadgetLabel(kSbxSaver, mEdl.saver != nullptr ? mEdl.saver->mName : cWString());
            ShowSaverMode();
            BuildSaverOptionGadgets();
        }
        break;
    }
    case kSbxSaverOptions:
        if (mEdl.saver != nullptr) {
            // The options window works on the program's current saver, so the EDL saver is made
            // current while it is open and the earlier one is put back afterwards.
            const int32_t before = GetCurrentSaverId();
            SetCurrentSaverId(mEdl.saver->mId);
            OpenCurrentSaverOptions();
            SetCurrentSaverId(before);
            // The saver's options may have been changed in that window, so the row showing them is
            // built again.
            BuildSaverOptionGadgets();
        }
        break;
    case kSbxSaverMode:
        ChooseSaverMode();
        break;
    case kSbxAlpha:
        ChooseAlphaKind();
        break;
    case kSbxQuality:
        if (mEdl.saver != nullptr) {
            cSbxSaver saver(mEdl.saver);
            cSaverMode* options = saver.Options();
            const int32_t quality = text.ToInt();
            // Text that reads as 0 changes nothing, and ShowQuality then puts the stored quality
            // back. A typed 150 is stored as 100.
            if (options != nullptr && quality != 0)
                options->SetCompression(std::clamp(quality, 0, 100));
            ShowQuality();
        }
        break;
    case kSbxEdlFullPath:
        // SetEdlPaths takes both list paths, so the one not edited is passed unchanged. The field
        // is written again from the stored path.
        SetEdlPaths(cFilePath(text), mEdl.lowResPath);
        cAIRequester::SetStringGadgetText(w, kSbxEdlFullPath, mEdl.fullResPath.GetText());
        break;
    case kSbxEdlFullChoose:
        if (SbxChooseFile(9580510, cAIRequester::GetGadgetText(w, kSbxEdlFullPath), chosen)) {
            SetEdlPaths(chosen, mEdl.lowResPath);
            cAIRequester::SetStringGadgetText(w, kSbxEdlFullPath, mEdl.fullResPath.GetText());
        }
        break;
    case kSbxEdlLowPath:
        SetEdlPaths(mEdl.fullResPath, cFilePath(text));
        cAIRequester::SetStringGadgetText(w, kSbxEdlLowPath, mEdl.lowResPath.GetText());
        break;
    case kSbxEdlLowChoose:
        if (SbxChooseFile(9580510, cAIRequester::GetGadgetText(w, kSbxEdlLowPath), chosen)) {
            SetEdlPaths(mEdl.fullResPath, chosen);
            cAIRequester::SetStringGadgetText(w, kSbxEdlLowPath, mEdl.lowResPath.GetText());
        }
        break;
    case kSbxLowWidth:
        // As with the steppers, both size fields are refreshed after either one is edited.
        SetLowResWidth(text.ToInt());
        ShowLowResWidth();
        ShowLowResHeight();
        break;
    case kSbxLowHeight:
        SetLowResHeight(text.ToInt());
        ShowLowResWidth();
        ShowLowResHeight();
        break;
    case kSbxLowRate:
        // Rates below 1 become 1, and so does text that reads as 0, such as an empty field.
        mEdl.lowResFrameRate = std::max(text.ToDouble(), 1.0);
        ShowLowResFrameRate();
        break;
    case kSbxLowRatePresets:
        // A menu closed without a choice returns -1.0, which leaves the rate alone.
        if (const double rate = ChooseFrameRatePreset(); rate > 0) {
            mEdl.lowResFrameRate = rate;
            ShowLowResFrameRate();
        }
        break;
    case kSbxCopyAudio:
        toggled(mEdl.copyAudio);
        break;
    default:
        if (GetStyleOfRowGadget(gadget) != nullptr) {
            // The comparisons rely on the id ranges standing in the order used, edit, delete. A
            // gadget below the edit range is a toggle, one below the delete range an edit button,
            // and the rest delete.
            if (gadget < kSbxStyleEditFirst) {
                cStoryboard::cExportHTMLSingle* style = GetStyleOfRowGadget(gadget);
                SetStyleUsed(style, !IsStyleUsed(style));
                RebuildExports();
                UpdateStyleRows();
            } else if (gadget < kSbxStyleDeleteFirst) {
                EditStyle(gadget);
            } else {
                DeleteStyle(gadget);
            }
        }
        break;
    }
    (void)window;
}

// ---- runs ----

int32_t cPanelStoryboardExport::ExportButton(int32_t gadget) {
    if (mDocument == nullptr)
        return FourCC("nodo");
    int32_t result = 0;
    if (mTab == kStoryboardExportTabEDL) {
        if (mSavers.Count() == 0)
            return FourCC(" req");
        // On the EDL tab both export buttons run mode 0, the list with all its clips; the gadget
        // just selects the resolution.
        result = RunEdlExportShown(*mDocument, mEdl, gadget == kSbxExportLowRes, 0);
        // RunEdlExport has already stored the EDL settings in the document by now; this call saves
        // the panel's own settings after a success.
        if (result == 0)
            SaveSettings();
    } else {
        result = nStoryboardExportRun::RunExport(*this);
        // Packing works on a finished HTML export, so it runs after a success alone, and its own
        // code becomes the result.
        if (result == 0 && gadget == kSbxExportPack && mTab == kStoryboardExportTabHTML)
            result = nStoryboardExportRun::PackExport(*this);
    }
    // On failure the dialog stays open, so the user can change the settings and try again.
    if (result == 0)
        SbxClose(mWindow);
    return result;
}

void cPanelStoryboardExport::ReExportEdl(bool lowRes) {
    if (mDocument == nullptr)
        return;
    if (HasEdlSettings(*mDocument, lowRes)) {
        LoadSettings();
        // Just ' req', a run with no list path or no saver, goes on to the dialog. Any other
        // outcome ends here, since RunEdlExportShown has already told the user about it.
        if (RunEdlExportShown(*mDocument, mEdl, lowRes, 1) != FourCC(" req"))
            return;
    }
    OpenEdl();
}

// ---- styles ----

namespace {

// Compares the options but not the name, so a style the user has renamed still counts as the same
// one in RestoreDefaultStyles.
bool SbxSameOptions(const cStoryboard::cExportHTMLSingle* a, const cStoryboard::cExportHTMLSingle* b) {
    return a->GetClipOrientation() == b->GetClipOrientation() && a->GetClipSeparation() == b->GetClipSeparation() &&
           a->GetClipDisplayInfos() == b->GetClipDisplayInfos() && a->GetClipPreviewSize() == b->GetClipPreviewSize() &&
           a->GetClipPreviewImageView() == b->GetClipPreviewImageView() &&
           a->GetClipPreviewAnimationView() == b->GetClipPreviewAnimationView() &&
           a->GetClipDisplayComments() == b->GetClipDisplayComments();
}

} // namespace

cWString cPanelStoryboardExport::GetStyleName(const cStoryboard::cExportHTMLSingle* style) {
    return style != nullptr ? style->GetStyleName() : cWString();
}

void cPanelStoryboardExport::RestoreDefaultStyles() {
    const cPointerArray defaults = MakeDefaultStyles();
    // The defaults are taken from last to first because each is inserted at the front: C, B, A
    // going in one by one leave A, B, C at the head of the list.
    for (int32_t d = defaults.Count() - 1; d >= 0; --d) {
        auto* style = static_cast<cStoryboard::cExportHTMLSingle*>(defaults[d]);
        bool known = false;
        for (int32_t i = 0; i < mStyles.Count() && !known; ++i)
            known = SbxSameOptions(GetStyle(i), style);
        if (known) {
            // Each default either goes into mStyles or is deleted here, so none is left without an
            // owner.
            delete style;
        } else if (mStyles.Count() > 0) {
            mStyles.InsertAt(0, style);
            SetStyleUsed(style, true);
        } else {
            AddStyle(style);
        }
    }
    RebuildExports();
    ScrollStylesToEnd();
}

void cPanelStoryboardExport::NewStyle() {
    auto* style = new cStoryboard::cExportHTMLSingle(GetTemplateFolder(), mDocument);
    cPanelStoryboardExportStyle page(style, this);
    // Open returns when the page has closed. The page works directly on the new style, which is
    // safe to throw away as it is not in the list yet.
    page.Open();
    if (page.mAccepted != 0) {
        // The writers are given once the options are final, and the style joins the list after
        // that.
        GiveWriters(style);
        AddStyle(style);
    } else {
        delete style;
    }
    RebuildExports();
    ScrollStylesToEnd();
}

void cPanelStoryboardExport::EditStyle(int32_t gadget) {
    cStoryboard::cExportHTMLSingle* style = GetStyleOfRowGadget(gadget);
    if (style == nullptr)
        return;
    // The page edits a copy, so a cancel leaves the listed style as it was.
    auto* copy = static_cast<cStoryboard::cExportHTMLSingle*>(style->Clone());
    cPanelStoryboardExportStyle page(copy, this);
    page.Open();
    if (page.mAccepted != 0) {
        GiveWriters(copy);
        // The position is looked up after the modal page has closed; if the style is no longer
        // listed, the copy is thrown away.
        const int32_t index = mStyles.IndexOf(style);
        if (index >= 0) {
            // The old style is taken out of the used ones before it is deleted, so no pointer to
            // it stays behind.
            SetStyleUsed(style, false);
            delete style;
            // The copy takes the same slot, which keeps the order of the list. It is marked as
            // used even if the old style was not.
            mStyles.At(index) = copy;
            SetStyleUsed(copy, true);
        } else {
            delete copy;
        }
    } else {
        delete copy;
    }
    RebuildExports();
    ScrollStylesToEnd();
}

void cPanelStoryboardExport::DeleteStyle(int32_t gadget) {
    cStoryboard::cExportHTMLSingle* style = GetStyleOfRowGadget(gadget);
    if (style != nullptr && mStyles.IndexOf(style) >= 0) {
        // Both lists hold plain pointers, so the style leaves them before it is deleted.
        mStyles.Remove(style);
        mUsedStyles.Remove(style);
        delete style;
    }
    RebuildExports();
    // The list may now be too short for the old position: with 7 styles and first row 1, deleting
    // one leaves 6, and the first row goes back to 0.
    ScrollStylesTo(mFirstShownRow);
    UpdateStyleRows();
    UpdateScroller();
}

// ---- the style page ----

namespace {

constexpr uint32_t kSbsWindowFlags = 0x3000010;
constexpr int32_t kSbsWidth = 477;
constexpr int32_t kSbsHeight = 186;

// As with the PDF labels, these are indexed by the stored value; the popups list the values in an
// order of their own.
constexpr uint32_t kSbsOrientationTexts[] = {9580414, 9580413};
constexpr uint32_t kSbsSeparationTexts[] = {9580417, 9580418, 9580419};
constexpr uint32_t kSbsPreviewSizeTexts[] = {9580426, 9580427, 9580428};
constexpr uint32_t kSbsViewTexts[] = {9580437, 9580438, 9580439, 9580442};

// A popup of values labelled by a function: the chosen value or -1.
int32_t SbsPopup(std::initializer_list<int32_t> values, cWString (*label)(int32_t), int32_t current) {
    // The id is the value plus one here too, because 0 is a real choice in most of these popups
    // and has to differ from a closed menu.
    cAIMenu menu;
    for (const int32_t value : values)
        menu.AddItem(label(value), value + 1, value == current ? kMenuItemMarked : 0, nullptr, nullptr);
    const int32_t chosen = menu.Popup(-1);
    return chosen > 0 ? chosen - 1 : -1;
}

cWString SbsOrientationLabel(int32_t v) {
    return SbxLabelOf(kSbsOrientationTexts, v);
}
cWString SbsSeparationLabel(int32_t v) {
    return SbxLabelOf(kSbsSeparationTexts, v);
}
cWString SbsPreviewSizeLabel(int32_t v) {
    return SbxLabelOf(kSbsPreviewSizeTexts, v);
}

} // namespace

int64_t StoryboardExportStyleEventCallback(cAIRequester* window, uint32_t event, void* data) {
    auto* page = static_cast<cPanelStoryboardExportStyle*>(cAIRequester::GetUserData(window));
    // A window without a page attached gets the same neutral answer 1 as in the export dialog.
    return page != nullptr ? page->HandleEvent(window, event, data) : 1;
}

void cPanelStoryboardExportStyle::Open() {
    if (mWindow != nullptr)
        return;
    cAIRequester* window = CreateChildRequester(SbxRect(0, 0, kSbsWidth, kSbsHeight), kSbsWindowFlags, SbxText(9580410),
                                                StoryboardExportStyleEventCallback);
    if (window == nullptr)
        return;
    mWindow = window;
    cAIRequester::SetUserData(window, this);
    BuildGadgets();
    // The serial is kept so that, after the modal run, a surviving window is told apart from a new
    // one at the same address, as in cPanelStoryboardExport::Open.
    const int32_t serial = window->mSerial;
    window->Open();
    cAIRequester::RunModal(window, 0);
    if (IsRequesterValid(window) && window->mSerial == serial) {
        cAIRequester::SetUserData(window, nullptr);
        cAIRequester::Delete(window);
    }
    mWindow = nullptr;
}

void cPanelStoryboardExportStyle::BuildGadgets() {
    cAIRequester* w = mWindow;
    if (w == nullptr || mStyle == nullptr)
        return;
    const int32_t m = kSbxMargin;
    const int32_t inner = kSbsWidth - 2 * m;
    int32_t y = 2;
    w->AddText(kSbsNameLabel, SbxRect(m, y, 102, kSbxRow), SbxText(9580411));
    w->AddStringGadget(kSbsName, SbxRect(m + 105, y, inner - 105, kSbxRow), cWString());
    SbxHelp(w, kSbsName, 9580452);
    y += kSbxPitch;
    // Label and field share the width equally: of 477 - 8 = 469 units the label takes 234 - 1 =
    // 233, and 469 - 233 - 3 leaves 233 for the field.
    const int32_t labelWidth = inner / 2 - 1;
    const int32_t fieldX = m + labelWidth + 3;
    const int32_t fieldWidth = inner - labelWidth - 3;
    // This helper moves y on by itself, so the calls below stack without further steps.
    const auto row = [&](int32_t label, uint32_t text, int32_t field, const cWString& value, uint32_t help) {
        w->AddText(label, SbxRect(m, y, labelWidth, kSbxRow), SbxText(text));
        w->AddValueField(field, SbxRect(fieldX, y, fieldWidth, kSbxRow), value);
        SbxHelp(w, field, help);
        y += kSbxPitch;
    };
    row(kSbsOrientationLabel, 9580412, kSbsOrientation, SbsOrientationLabel(mStyle->GetClipOrientation()), 9580455);
    row(kSbsSeparationLabel, 9580416, kSbsSeparation, cWString(), 9580457);
    w->AddSeparator(kSbsLine, 0, SbxRect(m, y, inner, 2), cWString());
    y += 3;
    row(kSbsInfosLabel, 9580420, kSbsInfos, DisplayInfosLabel(mStyle->GetClipDisplayInfos()), 9580465);
    row(kSbsPreviewSizeLabel, 9580425, kSbsPreviewSize, SbsPreviewSizeLabel(mStyle->GetClipPreviewSize()), 9580470);
    row(kSbsImageViewLabel, 9580435, kSbsImageView, PreviewViewLabel(mStyle->GetClipPreviewImageView()), 9580472);
    row(kSbsAnimationViewLabel, 9580440, kSbsAnimationView, PreviewViewLabel(mStyle->GetClipPreviewAnimationView()),
        9580473);
    row(kSbsCommentsLabel, 9580430, kSbsComments, DisplayCommentsLabel(mStyle->GetClipDisplayComments()), 9580475);
    w->AddSeparator(kSbsButtonsLine, 0, SbxRect(m, y, inner, 2), cWString());
    y += 3;
    w->AddButton(kSbsOk, SbxRect(m, y, 75, kSbxRow), SbxText(1005), 0);
    w->AddButton(kSbsCancel, SbxRect(m + inner - 75, y, 75, kSbxRow), SbxText(1006), 0);
    // The name and separation fields were added empty. ShowSeparation also sets whether its field
    // is enabled, which the row helper does not do.
    ShowName();
    ShowSeparation();
}

void cPanelStoryboardExportStyle::ShowName() {
    if (mWindow != nullptr && mStyle != nullptr)
        cAIRequester::SetStringGadgetText(mWindow, kSbsName, mStyle->GetStyleName());
}

void cPanelStoryboardExportStyle::ShowSeparation() {
    if (mWindow == nullptr || mStyle == nullptr)
        return;
    mWindow->SetGadgetLabel(kSbsSeparation, SbsSeparationLabel(mStyle->GetClipSeparation()));
    // The separation applies to orientation 1 alone; with orientation 0 its field shows the value
    // but is disabled.
    mWindow->EnableGadget(kSbsSeparation, mStyle->GetClipOrientation() == 1 ? 1 : 0);
}

int32_t cPanelStoryboardExportStyle::ChooseDisplayInfos() {
    // The values are sets of three bits, offered from all of them (7) through the pairs 3, 5 and 6
    // and the single bits to none (0). SbxBitsLabel names each set.
    return SbsPopup({7, 3, 5, 6, 1, 2, 4, 0}, DisplayInfosLabel, mStyle->GetClipDisplayInfos());
}

int32_t cPanelStoryboardExportStyle::ChooseDisplayComments() {
    return SbsPopup({7, 3, 5, 6, 1, 2, 4, 0}, DisplayCommentsLabel, mStyle->GetClipDisplayComments());
}

void cPanelStoryboardExportStyle::Released(int32_t gadget) {
    cAIRequester* w = mWindow;
    if (w == nullptr || mStyle == nullptr)
        return;
    int32_t chosen = -1;
    switch (gadget) {
    case kSbsOk:
    case kSbsCancel:
        // The answer is stored before the window closes, because NewStyle and EditStyle read it as
        // soon as Open returns.
        mAccepted = gadget == kSbsOk ? 1 : 0;
        SbxClose(w);
        // Returning here skips the ShowName at the end, as the window is gone.
        return;
    case kSbsName: {
        const cWString text = cAIRequester::GetGadgetText(w, kSbsName);
        // An empty entry or the default name is not stored as a name of the style's own. ShowName
        // below then puts the style's current name back into the field.
        if (!text.IsEmpty() && text != mStyle->MakeDefaultStyleName())
            mStyle->SetStyleName(text);
        break;
    }
    case kSbsOrientation:
        // A closed popup gives -1, which changes nothing; 0 is a valid orientation, hence the test
        // for >= 0.
        if ((chosen = SbsPopup({0, 1}, SbsOrientationLabel, mStyle->GetClipOrientation())) >= 0) {
            mStyle->SetClipOrientation(chosen);
            w->SetGadgetLabel(kSbsOrientation, SbsOrientationLabel(chosen));
            // The new orientation decides whether the separation can be chosen, so that field is
            // refreshed as well.
            ShowSeparation();
        }
        break;
    case kSbsSeparation:
        // The enabled state is asked again before the popup opens, so a disabled field does
        // nothing on a release.
        if (w->IsGadgetEnabled(kSbsSeparation) &&
            (chosen = SbsPopup({0, 2, 1}, SbsSeparationLabel, mStyle->GetClipSeparation())) >= 0) {
            mStyle->SetClipSeparation(chosen);
            w->SetGadgetLabel(kSbsSeparation, SbsSeparationLabel(chosen));
        }
        break;
    case kSbsInfos:
        if ((chosen = ChooseDisplayInfos()) >= 0) {
            mStyle->SetClipDisplayInfos(chosen);
            w->SetGadgetLabel(kSbsInfos, DisplayInfosLabel(chosen));
        }
        break;
    case kSbsPreviewSize:
        if ((chosen = SbsPopup({0, 1, 2}, SbsPreviewSizeLabel, mStyle->GetClipPreviewSize())) >= 0) {
            mStyle->SetClipPreviewSize(chosen);
            w->SetGadgetLabel(kSbsPreviewSize, SbsPreviewSizeLabel(chosen));
        }
        break;
    case kSbsImageView:
        // The still image and the animation share the labels but not the choices: 0, 1 and 3 are
        // offered here, 1, 3 and 2 for the animation.
        if ((chosen = SbsPopup({0, 1, 3}, PreviewViewLabel, mStyle->GetClipPreviewImageView())) >= 0) {
            mStyle->SetClipPreviewImageView(chosen);
            w->SetGadgetLabel(kSbsImageView, PreviewViewLabel(chosen));
        }
        break;
    case kSbsAnimationView:
        if ((chosen = SbsPopup({1, 3, 2}, PreviewViewLabel, mStyle->GetClipPreviewAnimationView())) >= 0) {
            mStyle->SetClipPreviewAnimationView(chosen);
            w->SetGadgetLabel(kSbsAnimationView, PreviewViewLabel(chosen));
        }
        break;
    case kSbsComments:
        if ((chosen = ChooseDisplayComments()) >= 0) {
            mStyle->SetClipDisplayComments(chosen);
            w->SetGadgetLabel(kSbsComments, DisplayCommentsLabel(chosen));
        }
        break;
    default:
        return;
    }
    // Every handled gadget that leaves the page open comes through here, so the name field shows
    // the style's name as it stands after the change.
    ShowName();
}

int64_t cPanelStoryboardExportStyle::HandleEvent(cAIRequester* window, uint32_t event, void* data) {
    switch (event) {
    case kSbxEventDeleted:
        mWindow = nullptr;
        break;
    case kSbxEventReleased:
        if (const auto* pointer = static_cast<const cAIPointerEvent*>(data); pointer != nullptr)
            Released(pointer->gadget);
        break;
    case kSbxEventKeys:
        if (const auto* typed = static_cast<const cAITypedText*>(data); typed != nullptr) {
            // Closing the page sets mWindow to null, which ends the loop before a later character
            // could change mAccepted again.
            for (int32_t i = 0; i < typed->text.Length() && mWindow != nullptr; ++i) {
                const char16_t c = typed->text[i];
                if (c == 13 || c == 10 || c == 27) {
                    // Enter accepts the page like its OK button; Escape refuses it like Cancel.
                    mAccepted = c == 27 ? 0 : 1;
                    SbxClose(mWindow);
                }
            }
        }
        break;
    default:
        break;
    }
    (void)window;
    return 1;
}

// ---- actions ----

void StoryboardRender() {
    if (GetCurrentStoryboard() == nullptr)
        return;
    cPanelStoryboardExport panel;
    // The panel lives on the stack, which works because the call returns only after the modal run
    // has ended. It opens on the tab that mTab holds after construction.
    panel.OpenLastTab();
}

void StoryboardExportHTML() {
    if (GetCurrentStoryboard() == nullptr)
        return;
    cPanelStoryboardExport panel;
    panel.Open(kStoryboardExportTabHTML);
}

void StoryboardExportPDF() {
    if (GetCurrentStoryboard() == nullptr)
        return;
    cPanelStoryboardExport panel;
    panel.Open(kStoryboardExportTabPDF);
}
