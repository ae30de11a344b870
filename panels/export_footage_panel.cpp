// The export footage panel's window: its layout, the scope, path, size and range controls, the preview, the events,
// and the ways it is opened. The format, clip-structure and option sections are in export_format_controls.cpp, the
// settings in export_footage_settings.cpp and the run in export_run.cpp.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <new>

#include "document/document.h"
#include "document/frame_scope.h"
#include "document/multi_project.h"
#include "formats/savers/file_format_saver.h"
#include "foundation/file_path.h"
#include "foundation/time_code.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string_list.h"
#include "gui/file_browser.h"
#include "gui/interface_scale.h"
#include "gui/menu.h"
#include "gui/requester.h"
#include "gui/scroller.h"
#include "gui/string_gadget.h"
#include "gui/text_filter.h"
#include "image/rgba_block.h"
#include "panels/export_footage_gadgets.h"
#include "panels/export_footage_panel.h"
#include "panels/internal/export_panel_layout.h"
#include "panels/internal/panel_window.h"
#include "panels/page_sizes.h"

namespace {

// Modal; the title.
constexpr uint32_t kExportPanelFlags = 0x2000000;
constexpr uint32_t kEfpTextTitle = 3100;

// The scope choice and the top rows.
constexpr uint32_t kEfpScopeTexts[4] = {3137, 9503140, 3138, 3139};
constexpr uint32_t kEfpHelpScope = 3170;
constexpr uint32_t kEfpHelpPreview = 3189;
// Indexed by the scope, like the scope and preset label tables. UpdateTitle limits the index to 0
// to 3 before it looks here.
constexpr uint32_t kEfpHelpTitles[4] = {3195, 9503197, 3195, 3196};
constexpr uint32_t kEfpTextBrowse = 3114;
constexpr uint32_t kEfpHelpBrowse = 3171;
constexpr uint32_t kEfpHelpPath = 3172;
constexpr uint32_t kEfpTextSequence = 10003110;
constexpr uint32_t kEfpHelpSequence = 10003202;
constexpr uint32_t kEfpTextExport = 3128;
constexpr uint32_t kEfpHelpExport = 3185;
constexpr uint32_t kEfpTextCancel = 3129;
constexpr uint32_t kEfpHelpCancel = 3186;
constexpr uint32_t kEfpTextStopped = 3208;

// The size section.
constexpr uint32_t kEfpTextView = 9503115;
constexpr uint32_t kEfpTextViewOwn = 9503116;
constexpr uint32_t kEfpTextViewCamera = 9503117;
constexpr uint32_t kEfpHelpView = 9503175;
constexpr uint32_t kEfpPresetLabels[4] = {3117, 9503119, 9503119, 3118};
constexpr uint32_t kEfpHelpPreset = 3175;
constexpr uint32_t kEfpHelpLock = 3182;
constexpr uint32_t kEfpTextOwnValues = 3159;
constexpr uint32_t kEfpTextCustom = 3158;
// Width, height, frame rate, pixel aspect and field order rows: label, help of the source value, help of the target.
constexpr uint32_t kEfpRowTexts[5] = {3119, 3120, 3121, 3122, 3123};
// Runs in the same row order as the row labels and the target helps. BuildSizeSection takes one
// entry from each of the three tables with one row number.
constexpr uint32_t kEfpSourceHelps[5] = {10003176, 10003177, 10003178, 10003179, 10003180};
constexpr uint32_t kEfpTargetHelps[5] = {3176, 3177, 3178, 3179, 3180};
// The field orders 0, 1 and 2.
constexpr uint32_t kEfpFieldTexts[3] = {3140, 3141, 3142};

// The range section.
constexpr uint32_t kEfpTextMarkIn = 3130;
constexpr uint32_t kEfpHelpMarkIn = 3187;
constexpr uint32_t kEfpTextMarkOut = 3131;
constexpr uint32_t kEfpHelpMarkOut = 3188;
constexpr uint32_t kEfpHelpResetIn = 11031072;
constexpr uint32_t kEfpHelpResetOut = 11031073;
constexpr uint32_t kEfpHelpMarkInField = 3190;
constexpr uint32_t kEfpHelpMarkOutField = 3191;
constexpr uint32_t kEfpHelpCurrent = 3194;

// The window reports a pick in a choice list with this code. OnEvent then reads the event data as
// an sExportChoice.
constexpr uint32_t kEfpEventChoice = 215;
constexpr uint32_t kEfpEventKeys = 230;
constexpr int32_t kEfpKeyLeft = 0x25;
constexpr int32_t kEfpKeyRight = 0x27;
// Flag bit in a key code that marks the key going up. EfpKeys drops such events, so one keystroke
// acts once.
constexpr int32_t kEfpKeyReleased = 0x20000;

// Section heights: the top rows, the slot under them, the middle slot, the option section; the range section.
constexpr int32_t kEfpTopHeight = 63;
// The slots have fixed places whatever number of rows they hold. Counted from the area's top, the
// second slot starts at 63, the middle slot at 63 + 112 = 175 and the option section at 175 + 135
// = 310.
constexpr int32_t kEfpSecondHeight = 112;
constexpr int32_t kEfpMiddleHeight = 135;
constexpr int32_t kEfpRangeHeight = 55;

// An item's number in the rate menu is the index into this table, and the text table below is read
// with the same index. Both must keep the same length and order.
constexpr double kEfpFrameRates[] = {10.0, 12.0, 12.5, 15.0, 24.0, 25.0, 29.97, 30.0, 50.0, 60.0};
constexpr const char16_t* kEfpFrameRateTexts[] = {u"10", u"12",    u"12.5", u"15", u"24",
                                                  u"25", u"29.97", u"30",   u"50", u"60"};
constexpr double kEfpRatios[] = {1.0, 1.1111111111111112, 0.9372071227741331};
constexpr uint32_t kEfpRatioTexts[] = {3143, 3144, 3145};

// The layout OnEvent lays over the data of a choice event, the gadget first and the picked index
// second. The order and the widths of the two fields have to match what the window sends.
struct sExportChoice {
    int32_t gadget = 0;
    int32_t index = 0;
};

// Hands out a reference, so an assignment such as Efs().tab = scope changes the stored settings
// themselves and not a copy.
cExportFootageSettings& Efs() {
    return ExportFootageSettings();
}

void EfpHelp(cAIRequester* w, int32_t id, uint32_t help) {
    w->SetGadgetHelp(id, Text(help), cWString());
}

// An order outside the table is limited first: -1 reads as 0 and 5 as 2.
cWString EfpFieldText(int32_t order) {
    return Text(kEfpFieldTexts[std::clamp(order, 0, 2)]);
}

// The inner area in interface units and the places of the two parts.
struct sExportArea {
    int32_t left = 0;
    int32_t top = 0; // below the scope choice
    int32_t bottom = 0;
    int32_t previewX = 0;
    int32_t right = 0;
    int32_t rangeTop = 0;
};

// The builders each call this anew, so they agree on the places without sharing a copy. The 25
// units taken off the top hold the scope choice, 19 high, and the gap with the separator under it.
sExportArea EfpArea(const cAIRequester* w) {
    const cIntRect area = w->GetRect(3);
    sExportArea a;
    a.left = area.x;
    a.top = area.y + 25;
    a.bottom = area.y + area.height;
    a.previewX = area.x + kExportLeftWidth + 8;
    a.right = area.x + area.width;
    a.rangeTop = a.bottom - kEfpRangeHeight;
    return a;
}

// Gives a picture gadget an image of its inner size.
void EfpAttachPicture(cAIRequester* w, int32_t id) {
    // The size is read back from the gadget, so the gadget must exist before this is called. A
    // gadget of 200 by 100 with a border of 1 gets a picture of 198 by 98, and a very small one
    // still gets 1 by 1. When the allocation fails no picture is attached, a case DrawPreview
    // tests for.
    int32_t width = 0;
    int32_t height = 0;
    cAIRequester::GetGadgetSize(w, id, &width, &height);
    const int32_t border = UiScale(1);
    auto* image = new (std::nothrow) cRGBABlock(std::max(width - 2 * border, 1), std::max(height - 2 * border, 1));
    if (image != nullptr)
        cAIRequester::SetGadgetImage(w, id, image, 0);
}

// An icon on a gadget in place of its label; the label stays when the icon is missing.
void EfpIcon(cAIRequester* w, int32_t id, const char16_t* name) {
    if (cRGBABlock* icon = LoadIconCopy(cWString(name))) {
        w->SetGadgetLabel(id, cWString());
        cAIRequester::SetGadgetImage(w, id, icon, 0);
    }
}

// False means the menu gave a negative result, with nothing chosen. Callers also check the upper
// bound before they use the number as a table index.
bool EfpPopup(cAIMenu& menu, cAIRequester* w, int32_t gadget, int32_t& chosen) {
    chosen = cAIMenu::PopupAtGadget(&menu, -1, kMenuBelow, w, gadget);
    return chosen >= 0;
}

// The result is kept in 64 bits, so that EfpSetSize can limit a long typed number before it is
// narrowed.
int64_t EfpTextInteger(const cWString& text) {
    return ParseSignedDecimal(text.Text());
}

// An interlaced source has two positions per frame, one for each field. The slider, the arrow keys
// and the slider's display all ask here, so they count alike. No source counts as not interlaced.
bool EfpInterlaced(const cMovieSource* source) {
    return source != nullptr && source->mFieldOrder != 0;
}

} // namespace

// ---- The record the window carries ----

cExportFootage::cExportFootage(cMultiProject* clip, cTool* tool) : cPanelExportFootage(clip, nullptr), mTool(tool) {
    // An export started from a tool exports the brush; otherwise the scope stays as it was last used.
    if (tool != nullptr)
        Efs().tab = kExportScopeBrush;
}

// The callback runs when both it and its owner are set, so it is not called with a null owner.
cExportFootage::~cExportFootage() {
    if (mOwnerCleanup != nullptr && mOwner != nullptr)
        mOwnerCleanup(mOwner);
}

// The panel is found through the window's user data. RunExportFootagePanel attaches it after the
// window is created and detaches it before it deletes a leftover window, so events outside that
// span find none and are answered with 1.
int64_t OnExportFootageEvent(cAIRequester* requester, uint32_t code, void* data) {
    auto* panel = static_cast<cPanelExportFootage*>(cAIRequester::GetUserData(requester));
    return panel != nullptr ? panel->OnEvent(requester, code, data) : 1;
}

// Recomputes the side that was not edited from the preview source's proportions. With a source of
// 1920 by 1080, a width of 1000 gives 562.5, and adding 0.5 and truncating makes that a height of
// 563. The result is at least 1. The target and its text field change here, while storing the
// values is left to EfpSizeSettled.
void cPanelExportFootage::KeepOutputAspect(bool widthChanged) {
    if (!Efs().keepAspect || mPreviewSource == nullptr || mPreviewSource->mWidth <= 0 ||
        mPreviewSource->mHeight <= 0)
        return;
    // Taken as doubles, so that the products and quotients below are not worked out in integers.
    const double sourceWidth = mPreviewSource->mWidth;
    const double sourceHeight = mPreviewSource->mHeight;
    if (widthChanged) {
        mTargetHeight = std::max(int32_t(std::trunc(mTargetWidth * sourceHeight / sourceWidth + 0.5)), 1);
        cAIRequester::SetStringGadgetText(mRequester, kExportHeight, Integer(mTargetHeight));
    } else {
        mTargetWidth = std::max(int32_t(std::trunc(mTargetHeight * sourceWidth / sourceHeight + 0.5)), 1);
        cAIRequester::SetStringGadgetText(mRequester, kExportWidth, Integer(mTargetWidth));
    }
}

// ---- Opening ----

namespace {

// Runs the panel modally on a state whose scope is set; the state's result.
bool RunExportFootagePanel(cPanelExportFootage& panel) {
    // Comes before the window is made, so a panel without a usable source returns false and opens
    // nothing.
    if (!panel.InitSource())
        return false;
    const cIntRect& rect = panel.mWindowRect;
    cAIRequester* window = CreateRequester(cIntRect{false, rect.x, rect.y, rect.width, rect.height},
                                           kExportPanelFlags, Text(kEfpTextTitle), OnExportFootageEvent);
    if (window == nullptr)
        return false;
    // Rebuild returns at once while mRequester is null, and the event callback needs the user
    // data. Both are therefore set before the first layout.
    panel.mRequester = window;
    cAIRequester::SetUserData(window, &panel);
    panel.Rebuild(2);
    // Read before the modal run, because the window may be gone afterwards and its address may
    // belong to a newer one. The serial number tells the two apart.
    const int32_t serial = window->mSerial;
    cAIRequester::RunModal(window, 0);
    // A run ended another way (the program's quit request) leaves the window: it goes.
    if (IsRequesterValid(window) && window->mSerial == serial) {
        // With the user data cleared, the deletion's events no longer reach the panel. That is why
        // mRequester is reset by hand below.
        cAIRequester::SetUserData(window, nullptr);
        cAIRequester::Delete(window);
    }
    panel.mRequester = nullptr;
    // EfpRunExport sets the result to 1 after a successful export.
    return panel.mResult != 0;
}

} // namespace

// Entry kinds 0 to 3 select the scope through the table, and any other value opens the panel in
// the scope last used. A null clip returns false before the settings are touched.
bool OpenExportFootage(cMultiProject* clip, int32_t entryKind) {
    if (clip == nullptr)
        return false;
    cPanelExportFootage panel(clip);
    cExportFootageSettings& settings = Efs();
    constexpr int32_t kScopeOfEntry[4] = {kExportScopeProject, kExportScopeClip, kExportScopeBrush,
                                          kExportScopeClipStructure};
    if (entryKind >= 0 && entryKind <= 3)
        settings.tab = kScopeOfEntry[entryKind];
    // A path left from an earlier use has priority. The document's own path is proposed when there
    // is none.
    if (settings.path.IsEmpty() && clip->mDocument != nullptr) {
        cFilePath file = clip->mDocument->GetPath();
        // A single component that does not exist as a file is a bare name, as a document not yet
        // saved may have. It is put into the current directory: "Untitled" with the current
        // directory "/work" becomes "/work/Untitled".
        if (file.GetComponentCount() == 1 && !file.Exists()) {
            const cFilePath here(MultiByteToWString(std::filesystem::current_path().string().c_str(), 1));
            file = cFilePath::Combine(here, file.GetText());
        }
        panel.SetOutputPath(file.GetText());
    }
    return RunExportFootagePanel(panel);
}

// Neither sets the scope nor proposes a path here, unlike OpenExportFootage. The brush goes to the
// panel through its constructor.
bool ExportBrushFootage(cMultiProject* clip, cCustomBrushImage* brush) {
    if (clip == nullptr)
        return false;
    cPanelExportFootage panel(clip, brush);
    return RunExportFootagePanel(panel);
}

// ---- Layout ----

void cPanelExportFootage::Rebuild(int32_t kind) {
    // Kind 2 lays out the whole window. Other kinds keep the scope choice, the long separators and
    // the preview, and replace the sections. The builders leave many labels and fields empty, and
    // the Refresh at the end fills them, so a builder need not know the current values.
    cAIRequester* w = mRequester;
    if (w == nullptr)
        return;
    // Holds the window's update until EndUpdate, which must be reached on each path from here on.
    cAIRequester::BeginUpdate(w);
    const sExportArea a = EfpArea(w);
    if (kind == 2) {
        w->RemoveGadgetRange(kExportScopeChoice, kExportPreview);
        cWStringList scopes;
        for (const uint32_t text : kEfpScopeTexts)
            scopes.Append(Text(text));
        // The position of an entry is the scope number itself: the tab selects the entry here, and
        // a pick is passed to SetScope unchanged.
        w->AddChoiceList(kExportScopeChoice, cIntRect{false, a.left, a.top - 25, a.right - a.left, 19}, scopes,
                         Efs().tab);
        EfpHelp(w, kExportScopeChoice, kEfpHelpScope);
        w->AddSeparator(kExportTopSeparator, 0, cIntRect{false, a.left, a.top - 4, a.right - a.left, 2}, cWString());
        w->AddSeparator(kExportRangeSeparator, 0,
                        cIntRect{false, a.previewX, a.rangeTop - 4, a.right - a.previewX, 2}, cWString());
        w->AddSeparator(kExportColumnSeparator, 1,
                        cIntRect{false, a.left + kExportLeftWidth + 3, a.top, 2, a.bottom - a.top}, cWString());
        w->AddInvertedText(kExportPreview,
                           cIntRect{false, a.previewX, a.top, a.right - a.previewX, a.rangeTop - 6 - a.top},
                           cWString());
        EfpHelp(w, kExportPreview, kEfpHelpPreview);
        // Follows the adding of the gadget, whose size it reads. The new picture is empty until
        // DrawPreview runs from Refresh.
        EfpAttachPicture(w, kExportPreview);
    }
    // The builders below add these numbers again, so the old gadgets have to go first. Which of
    // them return depends on the scope and the settings.
    w->RemoveGadgetRange(kExportTitleField - 1, kExportSlider + 1);
    const int32_t tab = Efs().tab;
    const int32_t projectMode = Efs().projectMode;
    // The builders take their first row's height from this member and not from an argument, so it
    // has to be set before each call.
    mSectionTop = a.top;
    BuildTopSection();
    // The slot under the top rows: the format section, or the clip-structure section.
    mSectionTop = a.top + kEfpTopHeight;
    if (tab == kExportScopeClipStructure)
        BuildClipStructureSection();
    else
        BuildFormatSection();
    // The middle slot: the size section, or the format of the AfterEffects description's layer images.
    const int32_t middleTop = a.top + kEfpTopHeight + kEfpSecondHeight;
    // The separator lies at middleTop itself and is 2 high, so the rows start 4 units lower.
    mSectionTop = middleTop + 4;
    // Stays 0 for a clip-structure export to something other than AfterEffects. The slot is then
    // empty and gets no separator.
    int32_t middleRows = 0;
    if (tab != kExportScopeClipStructure)
        middleRows = BuildSizeSection();
    else if (projectMode == kExportClipAfterEffects)
        middleRows = BuildFormatSection();
    if (middleRows > 0)
        w->AddSeparator(kExportSizeSeparator, 0, cIntRect{false, a.left, middleTop, kExportLeftWidth, 2}, cWString());
    const int32_t optionTop = middleTop + kEfpMiddleHeight;
    mSectionTop = optionTop + 4;
    if (BuildOptionSection() > 0)
        w->AddSeparator(kExportOptionSeparator, 0, cIntRect{false, a.left, optionTop, kExportLeftWidth, 2},
                        cWString());
    mSectionTop = a.rangeTop;
    BuildRangeSection();
    // Refresh follows the end of the update, when the sections of the new layout exist and can be
    // tested with HasGadget.
    cAIRequester::EndUpdate(w);
    Refresh();
}

// Also makes the Export and Cancel buttons, although they stand at the bottom right. This section
// is built in every scope, so the buttons are always present. The row count returned leaves them
// out: 3 with the sequence row, else 2.
int32_t cPanelExportFootage::BuildTopSection() {
    cAIRequester* w = mRequester;
    const sExportArea a = EfpArea(w);
    const int32_t left = a.left;
    int32_t y = mSectionTop;
    w->AddInvertedText(kExportTitleField, ExportCell(left, 1, 13, y), cWString());
    y += kExportRowPitch;
    w->AddDialogButton(kExportBrowse, ExportCell(left, 1, 3, y), Text(kEfpTextBrowse));
    EfpHelp(w, kExportBrowse, kEfpHelpBrowse);
    w->AddStringGadget(kExportPath, ExportCell(left, 4, 13, y), mOutputPath);
    EfpHelp(w, kExportPath, kEfpHelpPath);
    y += kExportRowPitch;
    int32_t rows = 2;
    const cExportFootageSettings& s = Efs();
    // The clip-structure scope offers a sequence mode for layered PSD and Flix alone, while the
    // other scopes always have the row. BuildRangeSection uses the same two formats to decide on
    // the mark fields, so a change here has to be made there too.
    if (s.tab != kExportScopeClipStructure || s.projectMode == kExportClipLayeredPSD ||
        s.projectMode == kExportClipFlix) {
        w->AddText(kExportSequenceLabel, ExportCell(left, 1, 5, y), Text(kEfpTextSequence));
        w->AddValueField(kExportSequenceMode, ExportCell(left, 6, 13, y), cWString());
        EfpHelp(w, kExportSequenceMode, kEfpHelpSequence);
        ++rows;
    }
    // The buttons close the range section's last row, on the right.
    const int32_t buttonY = a.bottom - kExportRowHeight;
    // Measured from the right edge: Export spans 204 to 104 units from it and Cancel the last 100,
    // which leaves a gap of 4.
    w->AddActionButton(kExportButton, cIntRect{false, a.right - 2 * 100 - 4, buttonY, 100, kExportRowHeight},
                       Text(kEfpTextExport));
    EfpHelp(w, kExportButton, kEfpHelpExport);
    w->AddActionButton(kExportCancel, cIntRect{false, a.right - 100, buttonY, 100, kExportRowHeight},
                       Text(kEfpTextCancel));
    EfpHelp(w, kExportCancel, kEfpHelpCancel);
    return rows;
}

// Returns 7 rows in the project and clip scopes, made up of the view, the preset and five value
// rows, and 6 in the brush scope, which has no view row. Source and target values start empty and
// are filled by Refresh.
int32_t cPanelExportFootage::BuildSizeSection() {
    cAIRequester* w = mRequester;
    const int32_t left = EfpArea(w).left;
    const int32_t tab = Efs().tab;
    int32_t y = mSectionTop;
    int32_t rows = 0;
    if (tab == kExportScopeProject || tab == kExportScopeClip) {
        w->AddText(kExportViewLabel, ExportCell(left, 1, 4, y), Text(kEfpTextView));
        w->AddValueField(kExportView, ExportCell(left, 5, 13, y), cWString());
        EfpHelp(w, kExportView, kEfpHelpView);
        y += kExportRowPitch;
        ++rows;
    }
    w->AddText(kExportSizePresetLabel, ExportCell(left, 1, 4, y), Text(kEfpPresetLabels[std::clamp(tab, 0, 3)]));
    w->AddValueField(kExportSizePreset, ExportCell(left, 5, 12, y), cWString());
    EfpHelp(w, kExportSizePreset, kEfpHelpPreset);
    // Made without a label. Refresh sets "=" or "-" from the lock's state and replaces it with an
    // icon when one loads.
    w->AddStatButton(kExportAspectLock, ExportCell(left, 13, 13, y), cWString());
    w->SetGadgetHighlight(kExportAspectLock, true);
    EfpHelp(w, kExportAspectLock, kEfpHelpLock);
    y += kExportRowPitch;
    ++rows;
    // Label, source value, arrow, target value and its handle or menu; the field order's target spans both.
    for (int32_t row = 0; row < 5; ++row) {
        // The numbers follow from the row: for row 3 the base is 69 + 15 = 84, so base + 3 is 87,
        // kExportRatio, and base + 4 is 88, kExportRatioPresets. Renumbering the gadgets breaks
        // this without an error from the compiler.
        const int32_t base = kExportWidthLabel + 5 * row;
        w->AddText(base, ExportCell(left, 1, 4, y), Text(kEfpRowTexts[row]));
        w->AddText(base + 1, ExportCell(left, 5, 7, y), cWString());
        EfpHelp(w, base + 1, kEfpSourceHelps[row]);
        w->AddText(base + 2, ExportCell(left, 8, 8, y), cWString(u">"));
        EfpIcon(w, base + 2, u"ExportPanelArrow.dip");
        if (row == 4) {
            w->AddValueField(kExportField, ExportCell(left, 9, 13, y), cWString());
            EfpHelp(w, kExportField, kEfpTargetHelps[row]);
        } else {
            w->AddStringGadget(base + 3, ExportCell(left, 9, 12, y), cWString());
            EfpHelp(w, base + 3, kEfpTargetHelps[row]);
            // Width and height get a handle whose drag steps arrive in EfpStepped. Frame rate and
            // pixel aspect get a field that opens a preset menu when pressed.
            if (row < 2)
                w->AddGadgetKind14(base + 4, ExportCell(left, 13, 13, y), cWString());
            else
                w->AddValueField(base + 4, ExportCell(left, 13, 13, y), cWString());
            EfpHelp(w, base + 4, kEfpTargetHelps[row]);
        }
        y += kExportRowPitch;
        ++rows;
    }
    return rows;
}

// Returns 1 for the slider row alone and 2 when the mark row is added. The Export and Cancel
// buttons that share this area come from BuildTopSection.
int32_t cPanelExportFootage::BuildRangeSection() {
    cAIRequester* w = mRequester;
    const sExportArea a = EfpArea(w);
    const cExportFootageSettings& s = Efs();
    int32_t y = mSectionTop;
    constexpr int32_t kFieldWidth = 80;
    // The range given here is provisional. UpdateRangeGadgets sets the real one from the source
    // during the Refresh that ends the layout.
    w->AddSlider(kExportSlider, cIntRect{false, a.previewX, y, a.right - a.previewX - kFieldWidth - 3, kExportRowHeight},
                 false, 1, 1, 0);
    w->AddStringGadget(kExportCurrent, cIntRect{false, a.right - kFieldWidth, y, kFieldWidth, kExportRowHeight},
                       cWString());
    EfpHelp(w, kExportCurrent, kEfpHelpCurrent);
    y += kExportRowPitch;
    // The marks have a use in sequence modes 1 and 2. The clip-structure scope reads its mode from
    // sequenceModeLayer, and then for layered PSD and Flix alone, while the other scopes read
    // sequenceMode.
    const bool range = s.tab == kExportScopeClipStructure
                           ? (s.projectMode == kExportClipLayeredPSD || s.projectMode == kExportClipFlix) &&
                                 (s.sequenceModeLayer == 1 || s.sequenceModeLayer == 2)
                           : s.sequenceMode == 1 || s.sequenceMode == 2;
    if (!range)
        return 1;
    constexpr int32_t kButtonWidth = 70;
    int32_t x = a.previewX;
    w->AddActionButton(kExportMarkInHere, cIntRect{false, x, y, kButtonWidth, kExportRowHeight}, Text(kEfpTextMarkIn));
    EfpHelp(w, kExportMarkInHere, kEfpHelpMarkIn);
    x += kButtonWidth + 2;
    w->AddActionButton(kExportMarkInReset, cIntRect{false, x, y, kExportRowHeight, kExportRowHeight}, cWString(u"x"));
    EfpIcon(w, kExportMarkInReset, u"ExportPanelResetMarkInOut.dip");
    EfpHelp(w, kExportMarkInReset, kEfpHelpResetIn);
    x += kExportRowHeight + 2;
    w->AddStringGadget(kExportMarkIn, cIntRect{false, x, y, kFieldWidth, kExportRowHeight}, cWString());
    EfpHelp(w, kExportMarkIn, kEfpHelpMarkInField);
    // The mark-out group is placed from the right edge inward, so it mirrors the mark-in group:
    // field, reset, button against button, reset, field.
    x = a.right - kButtonWidth;
    w->AddActionButton(kExportMarkOutHere, cIntRect{false, x, y, kButtonWidth, kExportRowHeight},
                       Text(kEfpTextMarkOut));
    EfpHelp(w, kExportMarkOutHere, kEfpHelpMarkOut);
    x -= kExportRowHeight + 2;
    w->AddActionButton(kExportMarkOutReset, cIntRect{false, x, y, kExportRowHeight, kExportRowHeight},
                       cWString(u"x"));
    EfpIcon(w, kExportMarkOutReset, u"ExportPanelResetMarkInOut.dip");
    EfpHelp(w, kExportMarkOutReset, kEfpHelpResetOut);
    x -= kFieldWidth + 2;
    w->AddStringGadget(kExportMarkOut, cIntRect{false, x, y, kFieldWidth, kExportRowHeight}, cWString());
    EfpHelp(w, kExportMarkOut, kEfpHelpMarkOutField);
    return 2;
}

// ---- Refresh ----

void cPanelExportFootage::UpdateTitle() {
    cAIRequester* w = mRequester;
    if (w == nullptr || !w->HasGadget(kExportTitleField))
        return;
    const int32_t tab = std::clamp(Efs().tab, 0, 3);
    // Stays empty in the brush scope, and also when the document or clip to be named is missing.
    cWString title;
    if (tab == kExportScopeProject)
        title = mDocument != nullptr ? mDocument->GetTitle() : cWString();
    else if (tab != kExportScopeBrush && mClip != nullptr)
        title = mClip->mName;
    w->SetGadgetLabel(kExportTitleField, title);
    EfpHelp(w, kExportTitleField, kEfpHelpTitles[tab]);
}

namespace {

// Whether the target equals the source in all five values.
bool EfpTargetIsSource(const cPanelExportFootage& p) {
    // The doubles are compared exactly. Choosing the own values copies them bit for bit, so they
    // match, while a retyped rate matches when it parses to the very same number. Without a source
    // the answer is false.
    const cMovieSource* s = p.mPreviewSource;
    return s != nullptr && s->mWidth == p.mTargetWidth && s->mHeight == p.mTargetHeight &&
           s->mFrameRate == p.mTargetFrameRate && s->mPixelAspect == p.mTargetPixelAspect &&
           s->mFieldOrder == p.mTargetFieldOrder;
}

// The presets keep their pixel aspect in the panel's own form (the height factor, 1 divided by the value shown).
bool EfpPresetMatches(const cConfigPageSize& preset, const cPanelExportFootage& p) {
    // The pixel aspect gets a tolerance because it may come from a division, such as 1 / 1.067 for
    // a typed 1.067. The frame rate has to be equal.
    return preset.width == p.mTargetWidth && preset.height == p.mTargetHeight &&
           preset.frameRate == p.mTargetFrameRate && preset.fieldMode == p.mTargetFieldOrder &&
           std::fabs(preset.pixelAspect - p.mTargetPixelAspect) < 0.0001;
}

} // namespace

// Shows the first preset that fits the target, else the custom text. When the target also equals
// the source, the preset's name is added in parentheses behind the text for the own values.
void cPanelExportFootage::UpdateSizePresetLabel() {
    cAIRequester* w = mRequester;
    if (w == nullptr || !w->HasGadget(kExportSizePreset))
        return;
    const bool own = EfpTargetIsSource(*this);
    const cPointerArray& presets = GetPageSizes(true);
    cWString label = Text(own ? kEfpTextOwnValues : kEfpTextCustom);
    for (int32_t i = 0; i < presets.Count(); ++i) {
        const cConfigPageSize* preset = PageSizeAt(presets, i);
        if (!EfpPresetMatches(*preset, *this))
            continue;
        cWString name = MultiByteToWString(preset->name.c_str(), 1);
        // A "/" in a preset's name is shown as a blank in the label. The menu in ChooseSizePreset
        // keeps it by means of an item flag.
        name.ReplaceAll(u"/", 1, u" ", 1);
        label = own ? Text(kEfpTextOwnValues) + cWString(u" (") + name + cWString(u")") : name;
        break;
    }
    w->SetGadgetLabel(kExportSizePreset, label);
}

void cPanelExportFootage::UpdateRangeGadgets() {
    cAIRequester* w = mRequester;
    if (w == nullptr)
        return;
    const cMovieSource* source = mPreviewSource;
    // Marks and position are indexes from 0 within the preview source, while the fields show frame
    // numbers. With a first frame of 1 and a clip starting at 100, index 4 is shown as frame 105.
    // EfpTypedIndex does the reverse, so the two have to change together.
    const int32_t first = (source != nullptr ? source->mFirstFrame : 0) + (mClip != nullptr ? mClip->GetStartFrame() : 0);
    const double rate = source != nullptr ? source->mFrameRate : 24.0;
    cAIRequester::SetStringGadgetText(w, kExportCurrent, FormatFrame(first + mCurrentFrame, rate));
    if (w->HasGadget(kExportMarkIn)) {
        cAIRequester::SetStringGadgetText(w, kExportMarkIn, FormatFrame(first + mMarkIn, rate));
        cAIRequester::SetStringGadgetText(w, kExportMarkOut, FormatFrame(first + mMarkOut, rate));
    }
    // An empty source counts as one frame, which keeps the slider's range from being empty.
    const int32_t count = source != nullptr ? std::max(source->mFrameCount, 1) : 1;
    const bool interlaced = EfpInterlaced(source);
    // Ten interlaced frames make 20 slider positions, and the second field of frame 3 is position
    // 2 * 3 + 1 = 7. EfpSliderMoved splits that again into 7 / 2 = 3 and 7 % 2 = 1.
    w->SetScrollerValues(kExportSlider, interlaced ? 2 * count : count, 1,
                         interlaced ? 2 * mCurrentFrame + mFieldHalf : mCurrentFrame);
}

// Writes the panel's state into whatever gadgets the current layout has. The size and view gadgets
// are tested first because some scopes leave them out.
void cPanelExportFootage::Refresh() {
    cAIRequester* w = mRequester;
    if (w == nullptr)
        return;
    const cExportFootageSettings& s = Efs();
    UpdateTitle();
    w->SetChoiceIndex(kExportScopeChoice, s.tab);
    if (w->HasGadget(kExportView))
        w->SetGadgetLabel(kExportView, Text(mView == 0 ? kEfpTextViewOwn : kEfpTextViewCamera));
    UpdateSizePresetLabel();
    if (w->HasGadget(kExportAspectLock)) {
        w->SetGadgetLabel(kExportAspectLock, cWString(s.keepAspect ? u"=" : u"-"));
        EfpIcon(w, kExportAspectLock, s.keepAspect ? u"ExportAspectLock.dip" : u"ExportAspectUnlock.dip");
    }
    if (w->HasGadget(kExportWidth)) {
        cAIRequester::SetStringGadgetText(w, kExportWidth, Integer(mTargetWidth));
        cAIRequester::SetStringGadgetText(w, kExportHeight, Integer(mTargetHeight));
        cAIRequester::SetStringGadgetText(w, kExportRate, cWString::Format(u"%.3f", mTargetFrameRate));
        // Turns the stored height factor into the value shown: 0.9372 appears as 1.067. A factor
        // of 0 is shown as 0.000 and not divided by.
        const double ratio = mTargetPixelAspect != 0.0 ? 1.0 / mTargetPixelAspect : 0.0;
        cAIRequester::SetStringGadgetText(w, kExportRatio, cWString::Format(u"%.3f", ratio));
        w->SetGadgetLabel(kExportField, EfpFieldText(mTargetFieldOrder));
        if (const cMovieSource* source = mPreviewSource) {
            w->SetGadgetLabel(kExportSourceWidth, Integer(source->mWidth));
            w->SetGadgetLabel(kExportSourceHeight, Integer(source->mHeight));
            w->SetGadgetLabel(kExportSourceRate, cWString::Format(u"%0.03f", source->mFrameRate));
            const double shown = source->mPixelAspect != 0.0 ? 1.0 / source->mPixelAspect : 0.0;
            w->SetGadgetLabel(kExportSourceRatio, cWString::Format(u"%0.03f", shown));
            w->SetGadgetLabel(kExportSourceField, EfpFieldText(source->mFieldOrder));
        }
    }
    UpdateRangeGadgets();
    RefreshExportFormatGadgets(*this);
    SetOutputPath(mOutputPath);
    DrawPreview();
}

// ---- Preview ----

void cPanelExportFootage::DrawPreview() {
    // Fetches the current frame at full size, takes one field of it when the source is interlaced,
    // applies the saver's conversion, scales the result to fit and copies it to the middle of the
    // gadget's picture. The picture is cleared first, so without a source the preview turns empty
    // and does not keep the last frame.
    cAIRequester* w = mRequester;
    if (w == nullptr)
        return;
    cRGBABlock* picture = cAIRequester::GetGadgetImage(w, kExportPreview, false);
    if (picture == nullptr)
        return;
    picture->Clear();
    cMovieSource* source = mPreviewSource;
    const cExportFootageSettings& s = Efs();
    const bool structure = s.tab == kExportScopeClipStructure;
    if (source == nullptr || source->mWidth <= 0 || source->mHeight <= 0) {
        w->RedrawGadget(kExportPreview);
        return;
    }
    const int32_t width = source->mWidth;
    const int32_t height = source->mHeight;
    // The full-size image is kept between calls and replaced when the source's size changes, since
    // this runs for each movement of the slider.
    if (mPreviewImage == nullptr || mPreviewImage->Width() != width || mPreviewImage->Height() != height) {
        delete mPreviewImage;
        mPreviewImage = new (std::nothrow) cRGBABlock(width, height);
        // An image object can exist without pixel memory. Such an object is dropped, so a null
        // pointer is the one sign of failure tested below.
        if (mPreviewImage != nullptr && !mPreviewImage->HasPixels()) {
            delete mPreviewImage;
            mPreviewImage = nullptr;
        }
    }
    if (mPreviewImage == nullptr) {
        w->RedrawGadget(kExportPreview);
        return;
    }
    mPreviewImage->Clear();
    // With a frame count of 0 the upper limit becomes 0 and not -1, so the limits stay in order
    // and frame 0 is requested.
    GetMovieSourceFrame(source, std::clamp(mCurrentFrame, 0, std::max(source->mFrameCount - 1, 0)), mPreviewImage);
    const cRGBABlock* shown = mPreviewImage;
    std::unique_ptr<cRGBABlock> field;
    if (!structure && source->mFieldOrder != 0) {
        // Order 1 keeps field 1 for the first half and field 2 for the second; order 2 the reverse.
        field.reset(new (std::nothrow) cRGBABlock(width, height));
        // When the second image can't be had, shown keeps pointing at the full frame and both
        // fields are displayed together.
        if (field != nullptr && field->HasPixels()) {
            const int32_t keep = (source->mFieldOrder == 1) == (mFieldHalf == 0) ? 1 : 2;
            mPreviewImage->DeinterlaceTo(keep, field.get(), 0);
            shown = field.get();
        }
    }
    // The preview shows what the saver will store.
    if (!structure || s.projectMode == kExportClipAfterEffects) {
        // The conversion changes the pixels in place. That does not add up from one redraw to the
        // next, because the kept image is cleared and fetched again and the field image is made
        // anew on each call. The clip-structure scope skips this step except for AfterEffects, the
        // one structure format whose layout includes the format section.
        std::unique_ptr<cFileFormatSaver> saver(NewCurrentSaver());
        if (saver != nullptr)
            saver->ConvertImage(const_cast<cRGBABlock&>(*shown));
    }
    const double ratio = structure && mClip != nullptr ? mClip->mPixelAspect : source->mPixelAspect;
    double dw = width;
    // The pixel aspect scales the height: 576 lines at 0.9372 are drawn about 540 high. A ratio of
    // 0 or less counts as 1.
    double dh = height * (ratio > 0.0 ? ratio : 1.0);
    const double pw = picture->Width();
    const double ph = picture->Height();
    // The frame is reduced to fit but not enlarged. A frame of 1920 by 1080 in a picture of 400 by
    // 300 takes the smaller factor, 400 / 1920, and ends up about 400 by 225.
    if (dw > pw || dh > ph) {
        const double scale = std::min(pw / dw, ph / dh);
        dw *= scale;
        dh *= scale;
    }
    // A very flat or narrow frame could shrink to less than one pixel, so each side is kept at 1
    // or more.
    const int32_t fw = std::max(int32_t(dw), 1);
    const int32_t fh = std::max(int32_t(dh), 1);
    cRGBABlock fitted(fw, fh);
    if (fitted.HasPixels()) {
        fitted.Clear();
        shown->ScaleToRect(0, &fitted, 0, 0, 0, fw, fh, 0);
        // Puts a checkerboard of 8-pixel squares behind the frame, so that transparent areas can
        // be told from black ones.
        fitted.CompositeOnCheckerboard(0xFFC0C0C0u, 0xFF404040u, 8);
        fitted.CopyRectTo(0, 0, picture, (picture->Width() - fw) / 2, (picture->Height() - fh) / 2, fw, fh);
    }
    w->RedrawGadget(kExportPreview);
}

// ---- Scope ----

void cPanelExportFootage::SetScope(int32_t scope) {
    // Ignores the scope already shown and numbers outside 0 to 3. Otherwise it saves the state of
    // the old scope, switches, and rebuilds the whole window for the new one.
    cExportFootageSettings& s = Efs();
    if (scope == s.tab || scope < 0 || scope > 3)
        return;
    // Has to run while s.tab still names the scope being left. After the switch the values on
    // screen would be stored as those of the new scope.
    StoreAll();
    nBase::nUserInteraction::cWaitCursor wait;
    // The brush's position and marks go into members of their own before the source of the new
    // scope is set up.
    if (s.tab == kExportScopeBrush) {
        mSavedBrushCurrent = mCurrentFrame;
        mSavedBrushMarkIn = mMarkIn;
        mSavedBrushMarkOut = mMarkOut;
    }
    // The calls after this line read the new scope from the settings, so the switch can't be moved
    // below them.
    s.tab = scope;
    ValidateCurrentSaver();
    NormalizeSequenceModes();
    SetOutputPath(mOutputPath);
    InitSource();
    RebuildPreviewSource();
    Rebuild(2);
}

// ---- Presets ----

void cPanelExportFootage::ChooseSizePreset() {
    // Item 0 stands for the source's own values and preset i has the number i + 1. That is why a
    // choice equal to the number of presets is still valid and why chosen - 1 is the index.
    const cPointerArray& presets = GetPageSizes(true);
    cAIMenu menu;
    menu.AddItem(Text(kEfpTextOwnValues), 0, EfpTargetIsSource(*this) ? kMenuItemMarked : 0, nullptr, nullptr);
    for (int32_t i = 0; i < presets.Count(); ++i) {
        const cConfigPageSize* preset = PageSizeAt(presets, i);
        // A name is one item, its "/" included.
        menu.AddItem(MultiByteToWString(preset->name.c_str(), 1), i + 1,
                     kMenuItemEscapeSlash | (EfpPresetMatches(*preset, *this) ? kMenuItemMarked : 0), nullptr,
                     nullptr);
    }
    int32_t chosen = -1;
    if (!EfpPopup(menu, mRequester, kExportSizePreset, chosen) || chosen > presets.Count())
        return;
    if (chosen == 0) {
        // Without a source there is nothing to copy, and the target stays as it is.
        if (const cMovieSource* source = mPreviewSource) {
            mTargetWidth = source->mWidth;
            mTargetHeight = source->mHeight;
            mTargetFieldOrder = source->mFieldOrder;
            mTargetPixelAspect = source->mPixelAspect;
            mTargetFrameRate = source->mFrameRate;
        }
    } else {
        const cConfigPageSize* preset = PageSizeAt(presets, chosen - 1);
        mTargetWidth = preset->width;
        mTargetHeight = preset->height;
        mTargetFieldOrder = preset->fieldMode;
        mTargetFrameRate = preset->frameRate;
        // A preset whose pixel aspect is 0 or less is taken as having square pixels.
        mTargetPixelAspect = preset->pixelAspect > 0.0 ? preset->pixelAspect : 1.0;
    }
    StoreProjectValues();
    RebuildPreviewSource();
    Refresh();
}

// An entry is marked when the target equals it exactly. A rate typed into the field and not in the
// table leaves the menu without a mark.
void cPanelExportFootage::ChooseFrameRatePreset() {
    cAIMenu menu;
    for (int32_t i = 0; i < int32_t(std::size(kEfpFrameRates)); ++i)
        menu.AddItem(cWString(kEfpFrameRateTexts[i]), i, kEfpFrameRates[i] == mTargetFrameRate ? kMenuItemMarked : 0,
                     nullptr, nullptr);
    int32_t chosen = -1;
    if (!EfpPopup(menu, mRequester, kExportRatePresets, chosen) || chosen >= int32_t(std::size(kEfpFrameRates)))
        return;
    mTargetFrameRate = kEfpFrameRates[chosen];
    StoreProjectValues();
    RebuildPreviewSource();
    Refresh();
}

namespace {

// The small tolerance lets a typed value mark its entry: 0.9 is stored as 1 / 0.9, which agrees
// with the table's 1.1111 apart from rounding.
void EfpChooseRatio(cPanelExportFootage& p) {
    cAIMenu menu;
    for (int32_t i = 0; i < int32_t(std::size(kEfpRatios)); ++i)
        menu.AddItem(Text(kEfpRatioTexts[i]), i,
                     std::fabs(kEfpRatios[i] - p.mTargetPixelAspect) < 0.00001 ? kMenuItemMarked : 0, nullptr,
                     nullptr);
    int32_t chosen = -1;
    if (!EfpPopup(menu, p.mRequester, kExportRatioPresets, chosen) || chosen >= int32_t(std::size(kEfpRatios)))
        return;
    p.mTargetPixelAspect = kEfpRatios[chosen];
    p.StoreProjectValues();
    p.RebuildPreviewSource();
    p.Refresh();
}

void EfpChooseFieldOrder(cPanelExportFootage& p) {
    // This is the order of the lines in the menu. Each item's number is the field order itself, so
    // the result is used directly and not looked up here.
    constexpr int32_t kOrders[3] = {0, 2, 1};
    cAIMenu menu;
    for (const int32_t order : kOrders)
        menu.AddItem(EfpFieldText(order), order, order == p.mTargetFieldOrder ? kMenuItemMarked : 0, nullptr,
                     nullptr);
    int32_t chosen = -1;
    if (!EfpPopup(menu, p.mRequester, kExportField, chosen) || chosen > 2 || chosen == p.mTargetFieldOrder)
        return;
    p.mTargetFieldOrder = chosen;
    p.StoreProjectValues();
    p.RebuildPreviewSource();
    p.Refresh();
}

void EfpChooseView(cPanelExportFootage& p) {
    cAIMenu menu;
    menu.AddItem(Text(kEfpTextViewOwn), 0, p.mView == 0 ? kMenuItemMarked : 0, nullptr, nullptr);
    menu.AddItem(Text(kEfpTextViewCamera), 1, p.mView == 1 ? kMenuItemMarked : 0, nullptr, nullptr);
    int32_t chosen = -1;
    if (!EfpPopup(menu, p.mRequester, kExportView, chosen) || chosen > 1)
        return;
    // The targets are stored before mView changes and loaded after it. The other way round, the
    // load would replace what was typed under the old view before it had been stored.
    p.StoreProjectValues();
    p.mView = chosen;
    p.StoreView();
    p.LoadProjectValues();
    p.RebuildPreviewSource();
    // The change of view replaces the sections, while the scope choice and the preview gadget
    // stay.
    p.Rebuild(1);
}

// ---- Range ----

int32_t EfpFrameCount(const cPanelExportFootage& p) {
    // At least 1, so that count - 1 can serve as an upper limit. std::clamp has no defined result
    // when its upper limit lies below the lower one.
    return p.mPreviewSource != nullptr ? std::max(p.mPreviewSource->mFrameCount, 1) : 1;
}

// A typed frame text as an index of the preview source, within its frames.
int32_t EfpTypedIndex(const cPanelExportFootage& p, int32_t gadget) {
    const cMovieSource* source = p.mPreviewSource;
    const double rate = source != nullptr ? source->mFrameRate : 24.0;
    const int32_t number = ParseFrame(cAIRequester::GetGadgetText(p.mRequester, gadget), rate, GetFrameDisplayMode());
    // Worked out in 64 bits, so that a very large typed number can't overflow in the subtractions.
    // Frame 105 with a first frame of 1 and a clip start of 100 gives index 4, and a frame before
    // the range gives 0.
    const int64_t index = int64_t(number) - (source != nullptr ? source->mFirstFrame : 0) -
                          (p.mClip != nullptr ? p.mClip->GetStartFrame() : 0);
    return int32_t(std::clamp<int64_t>(index, 0, EfpFrameCount(p) - 1));
}

// The mark-in never passes the mark-out: the one not set follows.
void EfpSetMark(cPanelExportFootage& p, bool in, int32_t value) {
    // With marks 10 and 20, setting the mark-in to 25 moves both to 25. Setting the mark-out to 5
    // in the same state moves both to 5.
    if (in) {
        p.mMarkIn = value;
        p.mMarkOut = std::max(p.mMarkOut, value);
    } else {
        p.mMarkOut = value;
        p.mMarkIn = std::min(p.mMarkIn, value);
    }
    p.UpdateRangeGadgets();
    p.StoreRange();
}

// The mark reset: the document's marks in the project scope; in the clip scopes the selected frames of the own-size
// view, else the clip's marks; the brush keeps its marks.
void EfpResetMark(cPanelExportFootage& p, bool in) {
    const int32_t tab = Efs().tab;
    if (tab == kExportScopeBrush) {
        p.UpdateRangeGadgets();
        return;
    }
    const int32_t first = p.mPreviewSource != nullptr ? p.mPreviewSource->mFirstFrame : 0;
    // Starts from the present mark, so a missing document or clip leaves the mark where it was,
    // apart from the limits applied at the end.
    int32_t value = in ? p.mMarkIn : p.mMarkOut;
    if (tab == kExportScopeProject) {
        if (p.mDocument != nullptr)
            value = in ? p.mDocument->GetMarkIn() : p.mDocument->GetMarkOut();
    } else {
        int32_t selectedFirst = 0;
        int32_t selectedLast = 0;
        // Selected frames and clip marks are frame numbers of the source and become indexes by
        // taking off its first frame. The document's marks above are used as they are.
        if (p.mView == 0 && GetFrameRangeForScope(kScopeCurrentFrame, selectedFirst, selectedLast))
            value = (in ? selectedFirst : selectedLast) - first;
        else if (p.mClip != nullptr)
            value = in ? cMultiProject::GetExportFirstFrame(p.mClip) - first
                       : cMultiProject::GetExportLastFrame(p.mClip) - first;
        // In the clip scopes the reset also moves the position to the source's current frame.
        // EfpSetMark then updates the fields and stores the range, though the preview is not
        // redrawn here.
        if (p.mPreviewSource != nullptr)
            p.mCurrentFrame = p.mPreviewSource->mCurrentFrame - first;
    }
    EfpSetMark(p, in, std::clamp(value, 0, EfpFrameCount(p) - 1));
}

// Moves the current position one frame, or one field of an interlaced source.
void EfpStepPosition(cPanelExportFootage& p, int32_t step) {
    const int32_t count = EfpFrameCount(p);
    if (EfpInterlaced(p.mPreviewSource)) {
        // Frames and fields are joined into one count, moved, and split again. From the second
        // field of frame 3 a step of 1 goes from 7 to 8, the first field of frame 4. At either end
        // the position stays put.
        const int32_t position = std::clamp(2 * p.mCurrentFrame + p.mFieldHalf + step, 0, 2 * count - 1);
        p.mCurrentFrame = position / 2;
        p.mFieldHalf = position % 2;
    } else {
        p.mCurrentFrame = std::clamp(p.mCurrentFrame + step, 0, count - 1);
    }
    p.UpdateRangeGadgets();
    p.StoreRange();
    p.DrawPreview();
}

// Writes the frame field itself and does not call UpdateRangeGadgets, which would also set the
// slider that is being moved. The preview follows each movement, and the range is stored on
// release.
void EfpSliderMoved(cPanelExportFootage& p, int32_t value, bool released) {
    if (EfpInterlaced(p.mPreviewSource)) {
        p.mCurrentFrame = value / 2;
        p.mFieldHalf = value % 2;
    } else {
        p.mCurrentFrame = value;
    }
    p.mCurrentFrame = std::clamp(p.mCurrentFrame, 0, EfpFrameCount(p) - 1);
    cAIRequester::SetStringGadgetText(p.mRequester, kExportCurrent,
                                      FormatFrame((p.mPreviewSource != nullptr ? p.mPreviewSource->mFirstFrame : 0) +
                                                      (p.mClip != nullptr ? p.mClip->GetStartFrame() : 0) +
                                                      p.mCurrentFrame,
                                                  p.mPreviewSource != nullptr ? p.mPreviewSource->mFrameRate : 24.0));
    if (released)
        p.StoreRange();
    p.DrawPreview();
}

void EfpClose(cPanelExportFootage& p) {
    // Deleting the window brings kEventDeleted, where OnEvent keeps the position and clears
    // mRequester. The panel object outlives the window, because the function that runs the modal
    // loop still uses it, but window pointers taken earlier must not be used after this call.
    if (p.mRequester != nullptr)
        cAIRequester::Delete(p.mRequester);
}

// A successful export closes the panel; a run the user stopped says so, naming the file (or the name the numbered
// files are made from) it wrote to, and leaves the panel open, what was written before the stop kept.
void EfpRunExport(cPanelExportFootage& p) {
    // The cancel flag is tested before the result, so a stopped run gets its message whatever
    // Export returned. A run that failed without being stopped returns below and leaves the panel
    // open.
    const bool written = p.Export();
    if (p.mRunCancelled) {
        nBase::nUserInteraction::WarningDefaultButton(Text(kEfpTextStopped) + u"\n" + p.mOutputPath);
        return;
    }
    if (!written)
        return;
    // Set before the window closes, since the end of the modal run leads straight to reading it.
    p.mResult = 1;
    EfpClose(p);
}

void EfpBrowse(cPanelExportFootage& p) {
    cFileBrowser browser;
    browser.SetTitle(Text(kEfpTextTitle));
    // Opens at the present output path. When the browser is left without a choice, that path
    // stays.
    browser.SetDirectory(p.mOutputPath);
    if (!browser.Run(0))
        return;
    p.SetOutputPath(browser.GetPath());
}

// A size typed or stepped: at least 1, the other side following with the lock on.
void EfpSetSize(cPanelExportFootage& p, bool width, int64_t value) {
    // Limited in 64 bits before narrowing: 0 and negative values become 1, and 5000000 becomes
    // 1000000. The target is set before KeepOutputAspect, which works out the other side from it.
    const int32_t size = int32_t(std::clamp<int64_t>(value, 1, 1000000));
    (width ? p.mTargetWidth : p.mTargetHeight) = size;
    cAIRequester::SetStringGadgetText(p.mRequester, width ? kExportWidth : kExportHeight, Integer(size));
    p.KeepOutputAspect(width);
}

// The costly half of a size change. It runs when a field or handle is released and not on each
// step of a drag.
void EfpSizeSettled(cPanelExportFootage& p) {
    p.StoreProjectValues();
    p.RebuildPreviewSource();
    p.Refresh();
}

// Handles a finished click on a button and a finished edit of a field alike. Numbers that belong
// to the format, clip-structure and option sections are passed on by the default case.
void EfpReleased(cPanelExportFootage& p, int32_t gadget) {
    cAIRequester* w = p.mRequester;
    const cWString text = cAIRequester::GetGadgetText(w, gadget);
    switch (gadget) {
    case kExportPath:
        p.SetOutputPath(text);
        break;
    case kExportWidth:
    case kExportHeight:
        EfpSetSize(p, gadget == kExportWidth, EfpTextInteger(text));
        EfpSizeSettled(p);
        break;
    // EfpStepped has already changed the targets during the drag, so the release just stores them
    // and renews the preview source.
    case kExportWidthStep:
    case kExportHeightStep:
        EfpSizeSettled(p);
        break;
    case kExportRate:
        // The limited rate is written back, so a typed 500 turns into 100.000 in the field.
        p.mTargetFrameRate = std::clamp(text.ToDouble(), 0.1, 100.0);
        cAIRequester::SetStringGadgetText(w, kExportRate, cWString::Format(u"%.3f", p.mTargetFrameRate));
        EfpSizeSettled(p);
        break;
    case kExportRatio: {
        // Limiting comes before the reciprocal and so rules out a division by zero. A typed 1.067
        // is stored as 0.9372, and a typed 0 is taken as 0.1 and stored as 10.
        const double shown = std::clamp(text.ToDouble(), 0.1, 10.0);
        p.mTargetPixelAspect = 1.0 / shown;
        cAIRequester::SetStringGadgetText(w, kExportRatio, cWString::Format(u"%.3f", 1.0 / p.mTargetPixelAspect));
        EfpSizeSettled(p);
        break;
    }
    case kExportAspectLock:
        // Turning the lock on does not alter the present size. The proportions are applied at the
        // next edit of width or height.
        Efs().keepAspect = !Efs().keepAspect;
        p.Refresh();
        break;
    case kExportButton:
        // Brings the settings up to date with the panel before the run starts.
        p.StoreAll();
        EfpRunExport(p);
        break;
    case kExportCancel:
        EfpClose(p);
        break;
    case kExportMarkInHere:
        EfpSetMark(p, true, p.mCurrentFrame);
        break;
    case kExportMarkOutHere:
        EfpSetMark(p, false, p.mCurrentFrame);
        break;
    case kExportMarkInReset:
    case kExportMarkOutReset:
        EfpResetMark(p, gadget == kExportMarkInReset);
        break;
    case kExportMarkIn:
    case kExportMarkOut:
        EfpSetMark(p, gadget == kExportMarkIn, EfpTypedIndex(p, gadget));
        break;
    case kExportCurrent: {
        const int32_t index = EfpTypedIndex(p, gadget);
        // Leaving the field without a change keeps the position, including which field of the
        // frame is shown. A new frame starts at its first field.
        if (index != p.mCurrentFrame) {
            p.mCurrentFrame = index;
            p.mFieldHalf = 0;
            p.UpdateRangeGadgets();
            p.StoreRange();
            p.DrawPreview();
        }
        break;
    }
    default:
        HandleExportFormatRelease(p, gadget);
        break;
    }
}

// Menus and the file browser open on the press, whereas buttons and edits act on release in
// EfpReleased. A gadget that needs both has to be handled in each function.
void EfpPressed(cPanelExportFootage& p, int32_t gadget) {
    switch (gadget) {
    case kExportBrowse:
        EfpBrowse(p);
        break;
    case kExportSizePreset:
        p.ChooseSizePreset();
        break;
    case kExportRatePresets:
        p.ChooseFrameRatePreset();
        break;
    case kExportRatioPresets:
        EfpChooseRatio(p);
        break;
    case kExportField:
        EfpChooseFieldOrder(p);
        break;
    case kExportView:
        EfpChooseView(p);
        break;
    case kExportSequenceMode:
        p.ChooseSequenceMode();
        break;
    default:
        HandleExportFormatPress(p, gadget);
        break;
    }
}

void EfpStepped(cPanelExportFootage& p, int32_t gadget, int32_t amount) {
    switch (gadget) {
    case kExportWidthStep:
        // Added in 64 bits, so that a large step can't overflow before EfpSetSize limits the sum.
        // A negative amount makes the size smaller.
        EfpSetSize(p, true, int64_t(p.mTargetWidth) + amount);
        break;
    case kExportHeightStep:
        EfpSetSize(p, false, int64_t(p.mTargetHeight) + amount);
        break;
    default:
        HandleExportFormatStep(p, gadget, amount);
        break;
    }
}

void EfpKeys(cPanelExportFootage& p, const cAITypedText& typed) {
    if ((typed.keyCode & kEfpKeyReleased) != 0)
        return;
    // Keys without a character come with an empty text and are told apart by their code. Returning
    // here also keeps the reading of the first character below away from an empty text.
    if (typed.text.IsEmpty()) {
        if (typed.keyCode == kEfpKeyLeft)
            EfpStepPosition(p, -1);
        else if (typed.keyCode == kEfpKeyRight)
            EfpStepPosition(p, 1);
        return;
    }
    // Character 13 is Enter, which starts the export, and 27 is Escape, which closes the panel.
    if (typed.text[0] == 13)
        EfpRunExport(p);
    else if (typed.text[0] == 27)
        EfpClose(p);
}

} // namespace

// Sorts the window's events and answers 1 to each of them. The type behind data depends on the
// code, so every case casts it for itself and tests it for null before use. Most cases also need
// mRequester, which is null once the window is gone.
int64_t cPanelExportFootage::OnEvent(cAIRequester* requester, uint32_t code, void* data) {
    // Cast ahead of the switch but valid just for the press, release and drag-step events. Other
    // codes carry other records and must not read through it.
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    switch (code) {
    case kEventCreated:
        mRequester = requester;
        break;
    case kEventDeleted:
        if (requester != nullptr) {
            int32_t x = 0;
            int32_t y = 0;
            requester->GetPosition(&x, &y);
            // Kept in unscaled interface units, the form in which RunExportFootagePanel hands the
            // rectangle to CreateRequester.
            mWindowRect.x = UiUnscaleFloor(x);
            mWindowRect.y = UiUnscaleFloor(y);
        }
        mRequester = nullptr;
        break;
    case kEventTextEdited:
        // Filters the text inside the change record while the user types. The four whole-number
        // fields keep digits alone, and frame rate and pixel aspect keep what an unsigned real
        // number may contain. The limits on the value are applied later, on release.
        if (auto* change = static_cast<cStringChangeRecord*>(data)) {
            const int32_t g = change->gadget;
            if (g == kExportWidth || g == kExportHeight || g == kExportCompression || g == kExportSpriteSpace)
                KeepDigits(change->text);
            else if (g == kExportRate || g == kExportRatio)
                KeepUnsignedReal(change->text);
        }
        break;
    case kEventPressed:
        if (pointer != nullptr && mRequester != nullptr)
            EfpPressed(*this, pointer->gadget);
        break;
    case kEventReleased:
        if (pointer != nullptr && mRequester != nullptr)
            EfpReleased(*this, pointer->gadget);
        break;
    case kEventDragStep:
        if (pointer != nullptr && mRequester != nullptr)
            EfpStepped(*this, pointer->gadget, pointer->value);
        break;
    case kEventSliderMoving:
    case kEventSliderReleased:
        // Both slider events share this path, and the code tells EfpSliderMoved whether the slider
        // was let go and the range is to be stored.
        if (const auto* scroll = static_cast<const cAIScrollEvent*>(data);
            scroll != nullptr && scroll->gadget == kExportSlider && mRequester != nullptr)
            EfpSliderMoved(*this, scroll->valueX, code == kEventSliderReleased);
        break;
    case kEfpEventChoice:
        if (const auto* choice = static_cast<const sExportChoice*>(data);
            choice != nullptr && choice->gadget == kExportScopeChoice && mRequester != nullptr)
            SetScope(choice->index);
        break;
    case kEfpEventKeys:
        if (const auto* typed = static_cast<const cAITypedText*>(data); typed != nullptr && mRequester != nullptr)
            EfpKeys(*this, *typed);
        break;
    default:
        break;
    }
    return 1;
}
