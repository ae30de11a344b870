/*
 * Edits the current document's camera format in a modal dialog. RunCameraFormatDialog copies the
 * camera into the shared record gFormat, lays out the gadgets and runs the window, and copies the
 * record back when the dialog was accepted and a document is still open. In between,
 * CameraFormatEvent passes presses to the menus, releases to the fields and buttons, and drag
 * steps to the sizes and margins; each of them changes gFormat first and then the gadgets. The
 * record is thus the truth, and the texts show it rounded. Because it is shared, one dialog at a
 * time is the rule.
 */
#include "panels/camera_format_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "document/document.h"
#include "foundation/geometry.h"
#include "foundation/wide_string.h"
#include "gui/menu.h"
#include "gui/requester.h"
#include "gui/string_gadget.h"
#include "gui/text_filter.h"
#include "panels/internal/panel_window.h"
#include "panels/page_sizes.h"

// Named rather than anonymous: the panels' sources are compiled together in batches.
namespace nCameraFormatDialog {

constexpr uint32_t kTextTitle = 9582150;
constexpr uint32_t kTextPercent = 1050;
constexpr uint32_t kTextAccept = 1005;
constexpr uint32_t kTextCancel = 1006;
// Field order texts by order 0, 1, 2; the custom format; the project's own format.
constexpr uint32_t kFieldTexts[3] = {3140, 3141, 3142};
constexpr uint32_t kTextCustom = 3158;
constexpr uint32_t kTextProjectFormat = 3159;
// The aspect menu: texts and the stored ratios they set.
constexpr uint32_t kAspectTexts[3] = {3143, 3144, 3145};
// These are the stored ratios, while the aspect field shows their reciprocal: 1.1111111111111112
// appears as 0.90 and 0.9372071227741331 as 1.07.
constexpr double kAspectRatios[3] = {1.0, 1.1111111111111112, 0.9372071227741331};
constexpr const char16_t* kRateNames[] = {u"10", u"12", u"12.5", u"15", u"24", u"25", u"29.97", u"30", u"50", u"60"};
// Paired by index with the names above: the menu shows the name and stores this value, so both
// lists need the same length and order.
constexpr double kRates[] = {10, 12, 12.5, 15, 24, 25, 29.97, 30, 50, 60};

// Rows: label text, help text.
struct cFormatRow {
    uint32_t label;
    uint32_t help;
};
// The order is that of the cases in LayOutFormat, which takes row n's label and help from entry n.
// Moving an entry without its case would put the wrong text beside a field.
constexpr cFormatRow kFormatRows[11] = {
    {9582155, 9582255}, {3125, 9582260},    {3119, 9582265},    {3120, 9582270},    {3121, 9582275},    {3122, 9582280},
    {3123, 9582285},    {1003150, 1003151}, {1003155, 1003156}, {1103156, 1103200}, {1103157, 1103201},
};

// Modal, in front of the other windows.
constexpr uint32_t kFormatDialogFlags = 0x2000014;
constexpr int32_t kFormatDialogLevel = -2;
constexpr int32_t kFormatDialogWidth = 286;
constexpr int32_t kFormatDialogHeight = 239;
constexpr int32_t kFormatRowHeight = 17;
constexpr int32_t kFormatRowStep = 18;
constexpr int32_t kFormatLabelWidth = 100;
constexpr int32_t kFormatButtonWidth = 75;

// The record stays filled after the dialog has closed, so GetCameraFormatRecord can still tell how
// it ended.
cCameraFormatRecord gFormat;
// Kept apart from the record, so resetting the record for a new dialog does not change the user's
// choice.
bool gKeepProportions = true;
// The document's camera size while the dialog is open, for the proportions.
int32_t gStoredWidth = 1;
int32_t gStoredHeight = 1;

// Text without a leading number counts as 0 and trailing text is dropped, so "12abc" gives 12. The
// clamp comes before the narrowing to 32 bits: 2000000 becomes 1000000. Callers apply the range of
// their own field.
int32_t FormatFieldInteger(cAIRequester* dialog, int32_t id) {
    const cNarrowText text(cAIRequester::GetGadgetText(dialog, id));
    const long value = std::strtol(text.Data(), nullptr, 10);
    return int32_t(std::clamp<long>(value, -1000000, 1000000));
}

double FormatFieldReal(cAIRequester* dialog, int32_t id) {
    const cNarrowText text(cAIRequester::GetGadgetText(dialog, id));
    const double value = std::strtod(text.Data(), nullptr);
    // strtod can yield an infinity or a NaN; both become 0, which the callers' clamps then raise
    // to their lowest value. A NaN would pass through those clamps.
    return std::isfinite(value) ? value : 0.0;
}

// A page size holds the pixel aspect as the reciprocal of the record's ratio, so 0.9 there matches
// 1.1111111111111112 here. The division seldom comes out exact, hence the tolerance of 0.0001; the
// other values must be equal.
bool MatchesFormat(const cConfigPageSize& size) {
    return size.width == gFormat.width && size.height == gFormat.height && size.fieldMode == gFormat.fieldOrder &&
           size.frameRate == gFormat.frameRate && std::fabs(size.pixelAspect - 1.0 / gFormat.pixelAspectRatio) < 0.0001;
}

// Slashes in the configured name become spaces, so "A/B" is shown as "A B". The menu and the name
// field both use this form.
cWString FormatName(const cConfigPageSize& size) {
    cWString name = MultiByteToWString(size.name.c_str(), 1);
    name.ReplaceAll(u"/", 1, u" ", 1);
    return name;
}

// The first page size that matches gives the name, even when a later one has the same values.
// Without a match the format counts as custom.
cWString MatchingName() {
    const cPointerArray& sizes = GetPageSizes(false);
    for (int32_t i = 0; i < sizes.Count(); ++i) {
        if (MatchesFormat(*PageSizeAt(sizes, i))) {
            return FormatName(*PageSizeAt(sizes, i));
        }
    }
    return Text(kTextCustom);
}

// Writes the whole record into the gadgets, which also replaces typed text by the value actually
// taken. The record keeps more digits than the fields: a rate of 23.976 is shown as 23.98.
void ShowAll(cAIRequester* dialog) {
    cAIRequester::SetStringGadgetText(dialog, kCameraFormatWidth, Integer(gFormat.width));
    cAIRequester::SetStringGadgetText(dialog, kCameraFormatHeight, Integer(gFormat.height));
    cAIRequester::SetStringGadgetText(dialog, kCameraFormatRate, cWString::Format(u"%.2f", gFormat.frameRate));
    cAIRequester::SetStringGadgetText(dialog, kCameraFormatAspect,
                                      cWString::Format(u"%.2f", 1.0 / gFormat.pixelAspectRatio));
    cAIRequester::SelectGadget(dialog, kCameraFormatBorder, gFormat.show43Border != 0);
    cAIRequester::SelectGadget(dialog, kCameraFormatSafeArea, gFormat.safeArea != 0);
    cAIRequester::SelectGadget(dialog, kCameraFormatKeep, gKeepProportions);
    cAIRequester::SetStringGadgetText(dialog, kCameraFormatOuter, Integer(int32_t(gFormat.safeAreaBorderOut * 100)));
    cAIRequester::SetStringGadgetText(dialog, kCameraFormatInner, Integer(int32_t(gFormat.safeAreaBorderIn * 100)));
    const int32_t order = gFormat.fieldOrder;
    // A field order outside 0 to 2 has no text, so the label is left blank instead of reading past
    // the table.
    dialog->SetGadgetLabel(kCameraFormatField, order >= 0 && order <= 2 ? Text(kFieldTexts[order]) : cWString());
    dialog->SetGadgetLabel(kCameraFormatName, MatchingName());
}

// Width changed: the height follows with the proportions kept; height changed: the width.
void KeepProportions(cAIRequester* dialog, bool widthChanged) {
    // Nothing is adjusted when the camera came without a usable size; this also keeps a zero out
    // of the divisions below.
    if (!gKeepProportions || gStoredWidth <= 0 || gStoredHeight <= 0) {
        return;
    }
    if (widthChanged) {
        // The proportions come from the size at opening, not from the last edit, so rounding does
        // not build up over many drag steps. From 1920 by 1080, a width of 1280 gives a height of
        // 720, and a width of 1000 gives 562.5, rounded to 563. The product is formed as a double
        // and cannot overflow an integer.
        gFormat.height = std::max(1, int32_t(std::floor(double(gFormat.width) * gStoredHeight / gStoredWidth + 0.5)));
        cAIRequester::SetStringGadgetText(dialog, kCameraFormatHeight, Integer(gFormat.height));
    } else {
        // The same rule the other way round: from 1920 by 1080, a height of 720 gives a width of
        // 1280. The result never falls below 1.
        gFormat.width = std::max(1, int32_t(std::floor(double(gFormat.height) * gStoredWidth / gStoredHeight + 0.5)));
        cAIRequester::SetStringGadgetText(dialog, kCameraFormatWidth, Integer(gFormat.width));
    }
}

// The margin is a whole percentage on screen and a fraction in the record: 10 is stored as 0.1.
// The clamped number is written back, so typing 80 shows 49.
void SetOuter(cAIRequester* dialog, int32_t percent) {
    percent = std::clamp(percent, 0, 49);
    gFormat.safeAreaBorderOut = percent / 100.0;
    cAIRequester::SetStringGadgetText(dialog, kCameraFormatOuter, Integer(percent));
}

void SetInner(cAIRequester* dialog, int32_t percent) {
    percent = std::clamp(percent, 1, 50);
    gFormat.safeAreaBorderIn = percent / 100.0;
    cAIRequester::SetStringGadgetText(dialog, kCameraFormatInner, Integer(percent));
}

// Returns the identifier of the chosen entry. The callers test it against their own range and
// treat anything else as no choice.
int32_t PopBelow(cAIMenu& menu, cAIRequester* dialog, int32_t gadget) {
    return cAIMenu::PopupAtGadget(&menu, -1, kMenuBelow, dialog, gadget);
}

// Entry 0 stands for the document's own format and entry n for page size n - 1. A chosen format
// sets width and height together, so the proportions setting plays no part here.
void ChooseFormat(cAIRequester* dialog) {
    cStoryboard* document = GetCurrentStoryboard();
    if (document == nullptr) {
        return;
    }
    // The project's entry is marked on exact equality, the page sizes by MatchesFormat, so both
    // kinds of entry can be marked at once.
    const bool isProject = gFormat.width == document->GetWidth() && gFormat.height == document->GetHeight() &&
                           gFormat.frameRate == document->GetFrameRate() &&
                           gFormat.pixelAspectRatio == document->GetPixelAspectRatio() &&
                           gFormat.fieldOrder == document->GetFieldOrder();
    cAIMenu menu;
    menu.AddItem(Text(kTextProjectFormat), 0, isProject ? kMenuItemMarked : 0, nullptr, nullptr);
    const cPointerArray& sizes = GetPageSizes(false);
    for (int32_t i = 0; i < sizes.Count(); ++i) {
        const cConfigPageSize& size = *PageSizeAt(sizes, i);
        menu.AddItem(FormatName(size), i + 1, MatchesFormat(size) ? kMenuItemMarked : 0, nullptr, nullptr);
    }
    const int32_t chosen = PopBelow(menu, dialog, kCameraFormatName);
    if (chosen == 0) {
        gFormat.width = document->GetWidth();
        gFormat.height = document->GetHeight();
        gFormat.frameRate = document->GetFrameRate();
        gFormat.pixelAspectRatio = document->GetPixelAspectRatio();
        gFormat.fieldOrder = document->GetFieldOrder();
    } else if (chosen > 0 && chosen <= sizes.Count()) {
        // The identifiers were shifted by one to leave 0 free: entry 3 is the page size at index
        // 2.
        const cConfigPageSize& size = *PageSizeAt(sizes, chosen - 1);
        gFormat.width = std::max(1, size.width);
        gFormat.height = std::max(1, size.height);
        gFormat.fieldOrder = size.fieldMode;
        gFormat.frameRate = size.frameRate;
        // Turns the page size's aspect into the record's reciprocal form, 0.9 into about 1.1111. A
        // value of zero or less cannot be inverted and counts as square pixels.
        gFormat.pixelAspectRatio = size.pixelAspect > 0 ? 1.0 / size.pixelAspect : 1.0;
    } else {
        return;
    }
    ShowAll(dialog);
}

void ChooseRate(cAIRequester* dialog) {
    cAIMenu menu;
    for (int32_t i = 0; i < int32_t(std::size(kRates)); ++i) {
        menu.AddItem(cWString(kRateNames[i]), i, 0, nullptr, nullptr);
    }
    const int32_t chosen = PopBelow(menu, dialog, kCameraFormatRateMenu);
    // The identifier is the index into the rates: entry 6 stores 29.97. A menu left without a
    // choice falls outside the range and changes nothing.
    if (chosen >= 0 && chosen < int32_t(std::size(kRates))) {
        gFormat.frameRate = kRates[chosen];
        ShowAll(dialog);
    }
}

void ChooseAspect(cAIRequester* dialog) {
    cAIMenu menu;
    for (int32_t i = 0; i < 3; ++i) {
        menu.AddItem(Text(kAspectTexts[i]), i, 0, nullptr, nullptr);
    }
    const int32_t chosen = PopBelow(menu, dialog, kCameraFormatAspectMenu);
    if (chosen >= 0 && chosen < 3) {
        // The table already holds ratios in stored form, so no reciprocal is taken here, unlike
        // for a typed value.
        gFormat.pixelAspectRatio = kAspectRatios[chosen];
        ShowAll(dialog);
    }
}

void ChooseFieldOrder(cAIRequester* dialog) {
    cAIMenu menu;
    // This is the order of display alone. The identifier of each entry is still the field order
    // itself, so the choice can be stored as it comes.
    for (const int32_t order : {0, 2, 1}) {
        menu.AddItem(Text(kFieldTexts[order]), order, order == gFormat.fieldOrder ? kMenuItemMarked : 0, nullptr,
                     nullptr);
    }
    const int32_t chosen = PopBelow(menu, dialog, kCameraFormatField);
    if (chosen >= 0 && chosen <= 2 && chosen != gFormat.fieldOrder) {
        gFormat.fieldOrder = chosen;
        ShowAll(dialog);
    }
}

void Close(cAIRequester* dialog, bool accepted) {
    // The answer is noted before the window goes, because RunCameraFormatDialog reads it once the
    // modal loop has ended.
    gFormat.accepted = accepted ? 1 : 0;
    cAIRequester::Delete(dialog);
}

// A released text field is read, held to its range and stored, and then shown again. For the
// sizes, KeepProportions has to run after the new value is stored, since it computes the other
// side from the record.
void Released(cAIRequester* dialog, int32_t gadget) {
    switch (gadget) {
    case kCameraFormatKeep:
        gKeepProportions = !gKeepProportions;
        cAIRequester::SelectGadget(dialog, kCameraFormatKeep, gKeepProportions);
        break;
    case kCameraFormatWidth:
        // An empty field reads as 0 and becomes a width of 1, so the record never takes a size of
        // zero from here.
        gFormat.width = std::max(1, FormatFieldInteger(dialog, gadget));
        KeepProportions(dialog, true);
        ShowAll(dialog);
        break;
    case kCameraFormatHeight:
        gFormat.height = std::max(1, FormatFieldInteger(dialog, gadget));
        KeepProportions(dialog, false);
        ShowAll(dialog);
        break;
    case kCameraFormatRate:
        gFormat.frameRate = std::clamp(FormatFieldReal(dialog, gadget), 0.1, 100.0);
        ShowAll(dialog);
        break;
    case kCameraFormatAspect:
        // The field shows the reciprocal of the stored ratio. Clamping before the division keeps
        // zero out of it: an entry of 0 counts as 0.1 and is stored as 10.
        gFormat.pixelAspectRatio = 1.0 / std::clamp(FormatFieldReal(dialog, gadget), 0.1, 10.0);
        ShowAll(dialog);
        break;
    case kCameraFormatBorder:
        // The border and the safe area take no part in matching a page size, so switching them
        // needs no refresh of the format's name.
        gFormat.show43Border = gFormat.show43Border != 0 ? 0 : 1;
        cAIRequester::SelectGadget(dialog, gadget, gFormat.show43Border != 0);
        break;
    case kCameraFormatSafeArea:
        gFormat.safeArea = gFormat.safeArea != 0 ? 0 : 1;
        cAIRequester::SelectGadget(dialog, gadget, gFormat.safeArea != 0);
        break;
    case kCameraFormatOuter:
        SetOuter(dialog, FormatFieldInteger(dialog, gadget));
        break;
    case kCameraFormatInner:
        SetInner(dialog, FormatFieldInteger(dialog, gadget));
        break;
    case kCameraFormatAccept:
        Close(dialog, true);
        break;
    case kCameraFormatCancel:
        Close(dialog, false);
        break;
    default:
        break;
    }
}

// Handles the drag gadgets beside the sizes and margins. The steps are added to the record's
// value, not to the text in the field, and the same lower and upper limits hold as for typing.
void Stepped(cAIRequester* dialog, int32_t gadget, int32_t steps) {
    switch (gadget) {
    case kCameraFormatWidthDrag:
        gFormat.width = std::max(1, gFormat.width + steps);
        cAIRequester::SetStringGadgetText(dialog, kCameraFormatWidth, Integer(gFormat.width));
        KeepProportions(dialog, true);
        break;
    case kCameraFormatHeightDrag:
        gFormat.height = std::max(1, gFormat.height + steps);
        cAIRequester::SetStringGadgetText(dialog, kCameraFormatHeight, Integer(gFormat.height));
        KeepProportions(dialog, false);
        break;
    case kCameraFormatOuterDrag:
        SetOuter(dialog, int32_t(gFormat.safeAreaBorderOut * 100) + steps);
        break;
    case kCameraFormatInnerDrag:
        SetInner(dialog, int32_t(gFormat.safeAreaBorderIn * 100) + steps);
        break;
    default:
        // Steps from another gadget changed nothing, so the name below is not looked up again.
        return;
    }
    // The drag paths update single fields without ShowAll, so the name must be refreshed here: a
    // size dragged away from a page size turns to custom.
    dialog->SetGadgetLabel(kCameraFormatName, MatchingName());
}

int64_t CameraFormatEvent(cAIRequester* dialog, uint32_t code, void* data) {
    // The meaning of the data depends on the code, so this pointer is used in the press, release
    // and drag cases; an edit reads the same data as a change record.
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    switch (code) {
    case kEventTextEdited:
        if (auto* change = static_cast<cStringChangeRecord*>(data)) {
            if (change->gadget == kCameraFormatWidth || change->gadget == kCameraFormatHeight ||
                change->gadget == kCameraFormatOuter || change->gadget == kCameraFormatInner) {
                // The filters work on the text inside the change record, while the user is typing.
                // The ranges are applied later, on release.
                KeepDigits(change->text);
            } else if (change->gadget == kCameraFormatRate || change->gadget == kCameraFormatAspect) {
                KeepSignedReal(change->text);
            }
        }
        break;
    case kEventPressed:
        if (pointer == nullptr) {
            break;
        }
        // The menus open on the press, whereas fields, toggles and buttons act on the release.
        if (pointer->gadget == kCameraFormatName) {
            ChooseFormat(dialog);
        } else if (pointer->gadget == kCameraFormatRateMenu) {
            ChooseRate(dialog);
        } else if (pointer->gadget == kCameraFormatAspectMenu) {
            ChooseAspect(dialog);
        } else if (pointer->gadget == kCameraFormatField) {
            ChooseFieldOrder(dialog);
        }
        break;
    case kEventReleased:
        if (pointer != nullptr) {
            Released(dialog, pointer->gadget);
        }
        break;
    case kEventDragStep:
        if (pointer != nullptr) {
            Stepped(dialog, pointer->gadget, pointer->value);
        }
        break;
    case kEventDeleted:
        // Reached however the window is deleted, so the record does not keep a pointer to a window
        // that is gone.
        gFormat.dialog = nullptr;
        break;
    default:
        break;
    }
    return 1;
}

// Builds one label and one set of gadgets per row. The fields start empty and two of the toggles
// start off, so ShowAll must run after this before the dialog shows the record.
void LayOutFormat(cAIRequester* dialog) {
    const cIntRect area = dialog->GetRect(3);
    const int32_t x = area.x;
    const int32_t fieldX = x + kFormatLabelWidth;
    const int32_t right = area.x + area.width;
    const int32_t fieldWidth = 70;
    const int32_t afterField = fieldX + fieldWidth + 4;
    const int32_t wide = right - fieldX;
    auto rect = [](int32_t left, int32_t top, int32_t width) {
        // A width of at least 1 keeps a narrow window from producing empty or negative rectangles.
        return cIntRect{false, left, top, std::max(width, 1), kFormatRowHeight};
    };
    int32_t y = area.y;
    // The count must equal the number of entries in kFormatRows, and the last two rows share the
    // default case below.
    for (int32_t row = 0; row < 11; ++row) {
        dialog->AddTextAligned(kCameraFormatFirstLabel + row, rect(x, y, kFormatLabelWidth - 4),
                               Text(kFormatRows[row].label), kAlignLeft);
        int32_t help = 0;
        switch (row) {
        case 0:
            dialog->AddValueField(kCameraFormatName, rect(fieldX, y, wide), cWString());
            help = kCameraFormatName;
            break;
        case 1:
            dialog->AddToggleGadget(kCameraFormatKeep, rect(fieldX, y, kFormatRowHeight), cWString(), gKeepProportions);
            help = kCameraFormatKeep;
            break;
        case 2:
        case 3: {
            const int32_t field = row == 2 ? kCameraFormatWidth : kCameraFormatHeight;
            dialog->AddStringGadget(field, rect(fieldX, y, fieldWidth), cWString());
            // The gadget beside a field takes the field's identifier plus one. Stepped, and the
            // menu cases of CameraFormatEvent, know it by its own constant, so the constants must
            // stay neighbours.
            dialog->AddGadgetKind14(field + 1, rect(afterField, y, right - afterField), cWString());
            help = field;
            break;
        }
        case 4:
        case 5: {
            const int32_t field = row == 4 ? kCameraFormatRate : kCameraFormatAspect;
            dialog->AddStringGadget(field, rect(fieldX, y, fieldWidth), cWString());
            dialog->AddValueField(field + 1, rect(afterField, y, right - afterField), cWString());
            help = field;
            break;
        }
        case 6:
            dialog->AddValueField(kCameraFormatField, rect(fieldX, y, wide), cWString());
            help = kCameraFormatField;
            break;
        case 7:
        case 8: {
            const int32_t toggle = row == 7 ? kCameraFormatBorder : kCameraFormatSafeArea;
            dialog->AddToggleGadget(toggle, rect(fieldX, y, kFormatRowHeight), cWString(), false);
            help = toggle;
            break;
        }
        default: {
            const int32_t field = row == 9 ? kCameraFormatOuter : kCameraFormatInner;
            dialog->AddStringGadget(field, rect(fieldX, y, fieldWidth), cWString());
            dialog->SetStringGadgetSuffix(field, Text(kTextPercent));
            dialog->AddGadgetKind14(field + 1, rect(afterField, y, right - afterField), cWString());
            help = field;
            break;
        }
        }
        // The help goes to the row's main gadget, not to the drag or menu gadget beside it.
        dialog->SetGadgetHelp(help, Text(kFormatRows[row].help), cWString());
        y += kFormatRowStep;
    }
    // The buttons hang from the lower edge, while the rows run down from the top at 18 units each,
    // 11 x 18 = 198 in all.
    const int32_t buttonsY = area.y + area.height - kFormatRowHeight;
    dialog->AddSeparator(kCameraFormatSeparator, 0, cIntRect{false, x, buttonsY - 4, area.width, 2}, cWString());
    dialog->AddActionButton(kCameraFormatAccept, rect(x, buttonsY, kFormatButtonWidth), Text(kTextAccept));
    dialog->AddActionButton(kCameraFormatCancel, rect(right - kFormatButtonWidth, buttonsY, kFormatButtonWidth),
                            Text(kTextCancel));
}

} // namespace nCameraFormatDialog

// Returns true when the dialog was accepted and the values were stored in the camera. With no
// document, no window or no acceptance it returns false and leaves the camera untouched.
bool RunCameraFormatDialog() {
    cStoryboard* document = GetCurrentStoryboard();
    if (document == nullptr) {
        return false;
    }
    const cStoryboardCamera& camera = document->GetCamera();
    // A fresh record keeps the answer and values of an earlier dialog from carrying over.
    nCameraFormatDialog::gFormat = cCameraFormatRecord{};
    nCameraFormatDialog::gFormat.width = std::max(1, camera.width);
    nCameraFormatDialog::gFormat.height = std::max(1, camera.height);
    nCameraFormatDialog::gFormat.fieldOrder = camera.fieldOrder;
    nCameraFormatDialog::gFormat.frameRate = camera.frameRate;
    // The record's ratio is used as a divisor when the dialog is shown, so a camera without a
    // positive ratio starts with 1.0.
    nCameraFormatDialog::gFormat.pixelAspectRatio = camera.pixelAspectRatio > 0 ? camera.pixelAspectRatio : 1.0;
    nCameraFormatDialog::gFormat.antialiasing = camera.antialiasing;
    nCameraFormatDialog::gFormat.show43Border = camera.show43Border;
    nCameraFormatDialog::gFormat.safeArea = camera.safeArea;
    nCameraFormatDialog::gFormat.safeAreaBorderOut = camera.safeAreaBorderOut;
    nCameraFormatDialog::gFormat.safeAreaBorderIn = camera.safeAreaBorderIn;
    // The raw camera size is kept here, not the one raised to 1, so a camera without a usable size
    // switches the proportions off in KeepProportions.
    nCameraFormatDialog::gStoredWidth = camera.width;
    nCameraFormatDialog::gStoredHeight = camera.height;
    cAIRequester* dialog = CreateRequesterWithOptions(
        cIntRect{false, 0, 0, nCameraFormatDialog::kFormatDialogWidth, nCameraFormatDialog::kFormatDialogHeight},
        nCameraFormatDialog::kFormatDialogFlags, Text(nCameraFormatDialog::kTextTitle),
        nCameraFormatDialog::CameraFormatEvent, 0, nCameraFormatDialog::kFormatDialogLevel);
    if (dialog == nullptr) {
        return false;
    }
    nCameraFormatDialog::gFormat.dialog = dialog;
    nCameraFormatDialog::LayOutFormat(dialog);
    nCameraFormatDialog::ShowAll(dialog);
    // Taken before the run, because the window may be gone afterwards and another requester could
    // then stand at the same address. The validity test comes first below, since the serial is
    // read through the pointer.
    const int32_t serial = dialog->mSerial;
    cAIRequester::RunModal(dialog, 0);
    // A run ended by the program's quit request leaves the window: it goes, unanswered.
    if (IsRequesterValid(dialog) && dialog->mSerial == serial) {
        cAIRequester::Delete(dialog);
    }
    nCameraFormatDialog::gFormat.dialog = nullptr;
    // Closing the window by any way other than the accept button ends here, and the edits stay in
    // the record alone.
    if (nCameraFormatDialog::gFormat.accepted == 0) {
        return false;
    }
    // The document may have gone while the dialog was open.
    document = GetCurrentStoryboard();
    if (document == nullptr) {
        return false;
    }
    // Fetched anew from the document found after the run, as the reference taken at the start may
    // no longer be valid. Antialiasing was copied into the record but is not written back; no
    // control of the dialog changes it.
    cStoryboardCamera& stored = document->GetCamera();
    stored.width = nCameraFormatDialog::gFormat.width;
    stored.height = nCameraFormatDialog::gFormat.height;
    stored.fieldOrder = nCameraFormatDialog::gFormat.fieldOrder;
    stored.frameRate = nCameraFormatDialog::gFormat.frameRate;
    stored.pixelAspectRatio = nCameraFormatDialog::gFormat.pixelAspectRatio;
    stored.show43Border = nCameraFormatDialog::gFormat.show43Border;
    stored.safeArea = nCameraFormatDialog::gFormat.safeArea;
    stored.safeAreaBorderOut = nCameraFormatDialog::gFormat.safeAreaBorderOut;
    stored.safeAreaBorderIn = nCameraFormatDialog::gFormat.safeAreaBorderIn;
    return true;
}

// Refers to the shared record itself, so its contents change while a dialog is being edited and
// are replaced when the next one starts.
const cCameraFormatRecord& GetCameraFormatRecord() {
    return nCameraFormatDialog::gFormat;
}

bool GetCameraKeepProportions() {
    return nCameraFormatDialog::gKeepProportions;
}

void SetCameraKeepProportions(bool keep) {
    // Takes effect at the next change of width or height; the toggle of a dialog already open
    // follows when its gadgets are next refreshed.
    nCameraFormatDialog::gKeepProportions = keep;
}
