// The motion export's options dialog.
#include <cstdlib>
#include <string>

#include "config/localisation.h"
#include "document/multi_project.h"
#include "foundation/geometry.h"
#include "foundation/wide_string.h"
#include "gui/menu.h"
#include "gui/requester.h"
#include "gui/string_gadget.h"
#include "gui/text_filter.h"
#include "gui/unattended_answer.h"
#include "panels/animation/motion_export.h"
#include "panels/internal/panel_window.h"

namespace {

constexpr uint32_t kMotionDialogFlags = 0x2000014;
constexpr int32_t kMotionDialogLevel = -2;
constexpr uint32_t kEventMotionKeys = 230;
// Indexed by the unit option. The text numbers are not in sequence: unit 4 has 29910, while units
// 0 to 3 have 29911 to 29914 and unit 5 goes on with 29915.
constexpr uint32_t kUnitTexts[8] = {29911, 29912, 29913, 29914, 29910, 29915, 29916, 29917};

// The state of the one dialog that can run at a time. The options pointer leads to the caller's
// own struct and each change is written there at once, so cancelling does not bring earlier values
// back.
struct cMotionDialog {
    cAIRequester* window = nullptr;
    cMotionExportOptions* options = nullptr;
    int32_t result = -1;
};
cMotionDialog gMotionDialog;
// Kept outside cMotionDialog and not reset by MotionExportDialog, so the next dialog opens on the
// page used last.
int32_t gMotionPage = 0;

cWString Real(double value) {
    return cWString::Format(u"%.2f", value);
}

// Maps a number field to the option it edits. The null result for other gadgets doubles as the
// test for "is this a number field" in MotionReleased and in the text filter.
double* FieldValue(int32_t gadget) {
    cMotionExportOptions& o = *gMotionDialog.options;
    switch (gadget) {
    case kMotionOriginX:
        return &o.originX;
    case kMotionOriginY:
        return &o.originY;
    case kMotionScaleX:
        return &o.scaleX;
    case kMotionScaleY:
        return &o.scaleY;
    default:
        return nullptr;
    }
}

// Redraws the current page from the options. The handlers change an option first and then call
// this, so a gadget's look never has to be updated on its own.
void BuildMotionPage() {
    cAIRequester* w = gMotionDialog.window;
    cMotionExportOptions& o = *gMotionDialog.options;
    // Covers the fields and labels of all three pages, 40 to 96, and spares the page list (20) and
    // the OK and Cancel buttons (10 and 11). A new page gadget needs a number in this range, or it
    // stays behind on the other pages.
    w->RemoveGadgetRange(40, 99);
    const cIntRect inner = w->GetInnerRect();
    const int32_t half = inner.width / 2;
    const auto row = [&](int32_t y, int32_t label, uint32_t text) {
        w->AddTextAligned(label, cIntRect{false, 0, y, half - 3, 17}, Text(text), kAlignRight);
    };
    const auto field = [&](int32_t y, int32_t id, double value) {
        w->AddStringGadget(id, cIntRect{false, half, y, inner.width - half, 17}, Real(value));
    };
    const auto toggle = [&](int32_t y, int32_t id, bool on) {
        w->AddToggleGadget(id, cIntRect{false, half, y, 17, 17}, cWString(), on);
    };
    const int32_t top = 21;
    if (gMotionPage == 0) {
        row(top, 50, 29930);
        field(top, kMotionOriginX, o.originX);
        row(top + 19, 52, 29932);
        toggle(top + 19, kMotionInvertX, o.invertX);
        row(top + 38, 51, 29931);
        field(top + 38, kMotionOriginY, o.originY);
        row(top + 57, 53, 29933);
        toggle(top + 57, kMotionInvertY, o.invertY);
        row(top + 76, 47, 29937);
        w->AddActionButton(kMotionOriginPreset, cIntRect{false, half, top + 76, inner.width - half, 17}, Text(29940));
    } else if (gMotionPage == 1) {
        row(top, 70, 29934);
        field(top, kMotionScaleX, o.scaleX);
        row(top + 19, 71, 29935);
        field(top + 19, kMotionScaleY, o.scaleY);
        row(top + 38, 65, 29936);
        w->AddValueField(kMotionUnit, cIntRect{false, half, top + 38, inner.width - half, 17},
                         Text(kUnitTexts[o.unit >= 0 && o.unit < 8 ? o.unit : 4]));
        row(top + 57, 72, 29941);
        toggle(top + 57, kMotionKeepAspect, o.keepAspect);
    } else {
        // Toggle 80 + k and label 90 + k belong to bit k of the channels. These rows follow each
        // other at 17 instead of 19, so the seventh starts at 21 + 102 = 123.
        for (int32_t k = 0; k < 7; ++k) {
            row(top + 17 * k, 90 + k, 29960 + uint32_t(k));
            toggle(top + 17 * k, kMotionChannel + k, (o.channels & (1u << k)) != 0);
        }
    }
}

// The window pointer may already have been cleared by the kEventDeleted branch, in which case only
// the result is stored.
void EndMotionDialog(int32_t result) {
    gMotionDialog.result = result;
    if (gMotionDialog.window != nullptr)
        cAIRequester::EndModal(gMotionDialog.window);
}

void ChooseOriginPreset() {
    const cMultiProject* clip = GetCurrentProject();
    // Without a project both sizes are 0 and each preset gives the origin 0, 0.
    const double w = clip != nullptr ? clip->mWidth : 0.0, h = clip != nullptr ? clip->mHeight : 0.0;
    // In the order of the texts from 29920 on: the centre, then the four corners. For a 1920 by
    // 1080 project item 0 gives 960, 540 and item 3 gives 0, 1080.
    const double presets[5][2] = {{w / 2, h / 2}, {0, 0}, {w, 0}, {0, h}, {w, h}};
    cAIMenu menu;
    for (int32_t i = 0; i < 5; ++i)
        menu.AddItem(Text(29920 + uint32_t(i)), i, 0, nullptr, nullptr);
    const int32_t id = menu.Popup(0);
    if (id < 0 || id > 4)
        return;
    gMotionDialog.options->originX = presets[id][0];
    gMotionDialog.options->originY = presets[id][1];
    BuildMotionPage();
}

void ChooseUnit() {
    cAIMenu menu;
    for (int32_t i = 0; i < 8; ++i)
        menu.AddItem(Text(kUnitTexts[i]), i, i == gMotionDialog.options->unit ? kMenuItemCheckBox : 0, nullptr, nullptr);
    const int32_t id = menu.Popup(gMotionDialog.options->unit);
    if (id >= 0 && id < 8)
        gMotionDialog.options->unit = id;
    BuildMotionPage();
}

// Takes over a released gadget. Number fields are handled first and leave without a rebuild; a
// changed toggle or channel ends in BuildMotionPage, and unknown gadgets change nothing.
void MotionReleased(int32_t gadget) {
    cMotionExportOptions& o = *gMotionDialog.options;
    if (double* value = FieldValue(gadget)) {
        *value = std::atof(std::string(cNarrowText(cAIRequester::GetGadgetText(gMotionDialog.window, gadget)).View()).c_str());
        // The option keeps the number as typed, but the field shows two decimals: 1.234 is stored
        // and 1.23 shown. Text without a number gives 0, and the field then shows 0.00.
        cAIRequester::SetStringGadgetText(gMotionDialog.window, gadget, Real(*value));
        return;
    }
    switch (gadget) {
    case kMotionOk:
        EndMotionDialog(1);
        return;
    case kMotionCancel:
        EndMotionDialog(-1);
        return;
    case kMotionInvertX:
        o.invertX = !o.invertX;
        break;
    case kMotionInvertY:
        o.invertY = !o.invertY;
        break;
    case kMotionKeepAspect:
        o.keepAspect = !o.keepAspect;
        break;
    default:
        if (gadget >= kMotionChannel && gadget < kMotionChannel + 7)
            o.channels ^= 1u << (gadget - kMotionChannel);
        else
            return;
    }
    BuildMotionPage();
}

int64_t MotionDialogEvent(cAIRequester* window, uint32_t code, void* data) {
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    switch (code) {
    // Clears the pointer only for the dialog's own window, so that EndMotionDialog does not reach
    // for a window that is gone.
    case kEventDeleted:
        if (gMotionDialog.window == window)
            gMotionDialog.window = nullptr;
        break;
    // The two popup menus open on the press; buttons, toggles and number fields act on the
    // release.
    case kEventPressed:
        if (pointer != nullptr && pointer->gadget == kMotionOriginPreset)
            ChooseOriginPreset();
        else if (pointer != nullptr && pointer->gadget == kMotionUnit)
            ChooseUnit();
        break;
    case kEventReleased:
        if (pointer != nullptr)
            MotionReleased(pointer->gadget);
        break;
    case kEventTextEdited:
        // FieldValue serves only as a test here. The edited text is filtered, and the number is
        // taken over in MotionReleased.
        if (auto* change = static_cast<cStringChangeRecord*>(data); change != nullptr && FieldValue(change->gadget))
            KeepUnsignedReal(change->text);
        break;
    case kEventMotionKeys:
        if (const auto* typed = static_cast<const cAITypedText*>(data); typed != nullptr && typed->text.Length() > 0) {
            const char16_t first = typed->text.Text()[0];
            if (first == 13 || first == u'q' || first == u'Q')
                EndMotionDialog(1);
            else if (first == 27)
                EndMotionDialog(-1);
        }
        break;
    default:
        if (code == 215) {
            if (auto* record = static_cast<int32_t*>(data); record != nullptr && record[0] == kMotionPages) {
                // The record holds the gadget and then the chosen index; an index outside 0 to 2
                // falls back to the first page.
                gMotionPage = record[1] >= 0 && record[1] < 3 ? record[1] : 0;
                BuildMotionPage();
            }
        }
        break;
    }
    return 1;
}

} // namespace

int32_t MotionExportDialog(cMotionExportOptions& options) {
    // Both are set before the window is made, because the event handler and BuildMotionPage work
    // through gMotionDialog. Starting at -1 also clears the result of an earlier run, so a window
    // that goes away without an answer counts as cancelled.
    gMotionDialog.options = &options;
    gMotionDialog.result = -1;
    cAIRequester* window = CreateRequesterWithOptions(cIntRect{false, 0, 0, 191, 186}, kMotionDialogFlags,
                                                      Text(29900), MotionDialogEvent, 0, kMotionDialogLevel);
    if (window == nullptr)
        return -1;
    gMotionDialog.window = window;
    const cIntRect inner = window->GetInnerRect();
    cWStringList pages;
    for (uint32_t text : {29950u, 29951u, 29952u})
        pages.Append(Text(text));
    window->AddChoiceList(kMotionPages, cIntRect{false, 0, 0, inner.width, 17}, pages, gMotionPage);
    window->AddActionButton(kMotionOk, cIntRect{false, 0, inner.height - 17, 75, 17}, Text(29938));
    window->SetGadgetHelp(kMotionOk, Text(29988), cWString());
    window->AddActionButton(kMotionCancel, cIntRect{false, inner.width - 75, inner.height - 17, 75, 17}, Text(29939));
    window->SetGadgetHelp(kMotionCancel, Text(29989), cWString());
    BuildMotionPage();
    // Nobody to ask: the export goes ahead with the options as they stand.
    SetUnattendedAnswer(window, 13);
    // The window may be deleted while the modal loop runs. The serial, taken beforehand, makes
    // sure that the window deleted below is still this one and not another at the same address.
    const int32_t serial = window->mSerial;
    cAIRequester::RunModal(window, 0);
    if (IsRequesterValid(window) && window->mSerial == serial)
        cAIRequester::Delete(window);
    gMotionDialog.window = nullptr;
    return gMotionDialog.result;
}
