/*
 * Runs small modal dialogs that ask for a number, an angle, a line or a block of text. Each
 * request fills a cValueDialog on its own stack, hangs it on the requester as user data, builds
 * the gadgets and blocks in RunModal. The callback filters typing, reads the field into that state
 * and deletes the requester, which ends the run. Only then does the request look at `confirmed`
 * and write the caller's value. The state must outlive the requester's use of it, so a requester
 * that is left over loses its pointer before the call returns. The sizes of the text dialogs are
 * shared by later calls.
 */
#include "gui/value_requester.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "foundation/geometry.h"
#include "foundation/user_interaction.h"
#include "gui/interface_scale.h"
#include "gui/interface_text.h"
#include "gui/internal/toolkit_codes.h"
#include "gui/internal/toolkit_helpers.h"
#include "gui/layout_rect.h"
#include "gui/messages.h"
#include "gui/requester.h"
#include "gui/string_gadget.h"
#include "gui/text_filter.h"

namespace {

constexpr int32_t kField = 100;
constexpr int32_t kDrag = 101;
constexpr int32_t kValueOk = 102;
constexpr int32_t kValueCancel = 103;
constexpr int32_t kValueSeparator = 104;

constexpr uint32_t kTextNumberTitle = 22810;
constexpr uint32_t kTextTextTitle = 22800;
constexpr uint32_t kTextDegrees = 1051;

// Modal, dims what lies behind it, opens near the last click; the text requesters are also sizable.
constexpr uint32_t kNumberFlags = 0x2000014;
constexpr uint32_t kStringDialogFlags = 0x2000054;
constexpr int32_t kValueLevel = -2;
constexpr int32_t kInnerHeight = 49;

constexpr uint32_t kEventNewSize = 105;
constexpr uint32_t kEventSizeConstraint = 107;

// Sizes the text requesters start from, remembered for the program's run (interface units).
int32_t gLineWidth = 100;
int32_t gBlockWidth = 300;
int32_t gBlockHeight = 200;

// The first three are answered through the number callback, the last two through the text
// callback.
enum class eKind { kReal, kAngle, kInteger, kLine, kBlock };

// One dialog's state, kept by the call and reached by its callback through the requester's user data, so two
// dialogs never share a target or limits. The caller's value is written only after the user confirmed.
struct cValueDialog {
    // Decides which value field is in use: `real` for real and angle, `integer` for integer,
    // `text` for line and block.
    eKind kind = eKind::kReal;
    double real = 0.0;
    int64_t integer = 0;
    double minimum = 0.0;
    double maximum = 0.0;
    cWString text;
    // Stays false when the run ends in some way other than an answer, which then counts as a
    // cancel.
    bool confirmed = false;
    // Guards the rebuild in TextCallback against being entered again.
    bool resizing = false;
};

int32_t ButtonWidth() {
    // Both buttons get the width of the longer label, so the row looks even in any language.
    return std::max(TextWidth(LocalText(kTextOk)), TextWidth(LocalText(kTextCancel))) + 8;
}

cValueDialog* DialogOf(cAIRequester* requester) {
    return static_cast<cValueDialog*>(cAIRequester::GetUserData(requester));
}

bool IsNumber(const cValueDialog& d) {
    return d.kind == eKind::kReal || d.kind == eKind::kAngle || d.kind == eKind::kInteger;
}

// Below the minimum gives the minimum, else at most the maximum; text that is not a number counts as the minimum.
double ClampReal(double value, double minimum, double maximum) {
    // NaN compares false with everything, so it needs its own test; without it NaN could pass as a
    // value.
    if (std::isnan(value) || value < minimum)
        return minimum;
    return std::min(value, maximum);
}

int64_t ClampInteger(int64_t value, double minimum, double maximum) {
    // The limits are doubles because all number kinds share them. RequestInteger passes 32-bit
    // limits, which a double holds exactly, so the conversions back lose nothing.
    if (double(value) < minimum)
        return int64_t(minimum);
    return double(value) > maximum ? int64_t(maximum) : value;
}

cWString FormatNumber(const cValueDialog& d) {
    // Two decimals are shown, and the answer is read back from this text: a start value of 3.14159
    // appears as 3.14 and is confirmed as 3.14.
    return d.kind == eKind::kInteger ? cWString::Format(u"%d", int32_t(d.integer)) : cWString::Format(u"%.2f", d.real);
}

// The field's text, parsed and clamped into the dialog's value, written back into the field.
void TakeField(cAIRequester* requester, cValueDialog& d) {
    // With limits 0 to 100, a typed "250" becomes 100 and the field then shows "100".
    const cWString field = cAIRequester::GetGadgetText(requester, kField);
    if (d.kind == eKind::kInteger)
        d.integer = ClampInteger(ParseSignedDecimal(field.Text()), d.minimum, d.maximum);
    else
        d.real = ClampReal(field.ToDouble(), d.minimum, d.maximum);
    cAIRequester::SetStringGadgetText(requester, kField, FormatNumber(d));
}

void TakeText(cAIRequester* requester, cValueDialog& d) {
    d.text = d.kind == eKind::kBlock ? cAIRequester::GetMultiLineText(requester, kField)
                                     : cAIRequester::GetGadgetText(requester, kField);
}

void FinishValueDialog(cAIRequester* requester, cValueDialog& d, bool confirmed) {
    // The field is read before the requester is deleted, as its gadgets go with it. On a cancel
    // nothing is read. Callers must not touch the requester after this method.
    if (confirmed) {
        if (IsNumber(d))
            TakeField(requester, d);
        else
            TakeText(requester, d);
    }
    d.confirmed = confirmed;
    cAIRequester::Delete(requester);
}

// The OK and Cancel row and the separator above it, for a layout area R (interface units).
void AddButtons(cAIRequester* requester, const cIntRect& area, int32_t buttonsY, int32_t separatorY,
                int32_t separatorWidth) {
    const int32_t bw = ButtonWidth();
    requester->AddSeparator(kValueSeparator, 0, cIntRect{false, 0, separatorY, separatorWidth, 2}, cWString());
    requester->AddActionButton(kValueOk, cIntRect{false, area.x, buttonsY, bw, 17}, LocalText(kTextOk));
    // Cancel ends at the right edge of the area: with x 8, width 100 and buttons of 30, it starts
    // at 78.
    requester->AddActionButton(kValueCancel, cIntRect{false, area.x + area.width - bw, buttonsY, bw, 17},
                               LocalText(kTextCancel));
}

// Typed text while no field is active: Enter confirms, Escape cancels.
bool TypedAnswer(void* data, bool* confirmed) {
    const auto* typed = static_cast<const cAITypedText*>(data);
    if (typed == nullptr || typed->text.Length() == 0)
        return false;
    // Only the first character decides, and `confirmed` is left as it was when that is neither 13
    // (Enter) nor 27 (Escape).
    const char16_t first = typed->text.Text()[0];
    if (first != 13 && first != 27)
        return false;
    *confirmed = first == 13;
    return true;
}

int64_t NumberCallback(cAIRequester* requester, uint32_t code, void* data) {
    cValueDialog* d = DialogOf(requester);
    // Events sent before RunNumber has set the user data, or after it has cleared it, are ignored.
    if (d == nullptr)
        return 1;
    // What `data` points to depends on the event, so this pointer is read only in the cases that
    // carry a pointer event.
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    switch (code) {
    case kEventStringChanged: {
        auto* change = static_cast<cStringChangeRecord*>(data);
        if (change != nullptr && change->gadget == kField) {
            // The filter edits the text in the change record itself. It checks characters only,
            // not their order, so something like "1-2" can stand in the field until it is parsed.
            if (d->kind == eKind::kInteger)
                KeepSignedInteger(change->text);
            else
                KeepSignedReal(change->text);
        }
        break;
    }
    case kEventGadgetDown:
        // The dial opens at the field's present text, which may differ from the stored value if
        // the user has typed since.
        if (d->kind == eKind::kAngle && pointer != nullptr && pointer->gadget == kDrag)
            OpenAngleDial(requester, kDrag, cAIRequester::GetGadgetText(requester, kField).ToDouble());
        break;
    case kEventValueStep:
        if (pointer != nullptr && pointer->gadget == kDrag) {
            // Dragging changes only the field; the value is taken when the field is left or the dialog confirmed.
            cValueDialog shown = *d;
            const cWString field = cAIRequester::GetGadgetText(requester, kField);
            // The step is added to what the field shows, so successive steps add up: 4.50 and a
            // step of 3 give 7.50, or the maximum if that is lower.
            if (d->kind == eKind::kInteger)
                shown.integer = ClampInteger(ParseSignedDecimal(field.Text()) + pointer->value, d->minimum, d->maximum);
            else
                shown.real = ClampReal(field.ToDouble() + pointer->value, d->minimum, d->maximum);
            cAIRequester::SetStringGadgetText(requester, kField, FormatNumber(shown));
            if (d->kind == eKind::kAngle)
                DrawAngleDial(shown.real);
        }
        break;
    case kEventGadgetUp:
        if (pointer == nullptr)
            break;
        if (pointer->gadget == kField) {
            // Leaving the field always takes its value, whatever ended the entry. Enter then also
            // confirms. Escape closes only the integer dialog from here.
            TakeField(requester, *d);
            if (pointer->buttons == kEntryEndEnter)
                FinishValueDialog(requester, *d, true);
            else if (pointer->buttons == kEntryEndEscape && d->kind == eKind::kInteger)
                FinishValueDialog(requester, *d, false);
        } else if (pointer->gadget == kDrag && d->kind == eKind::kAngle) {
            CloseAngleDial();
        } else if (pointer->gadget == kValueOk || pointer->gadget == kValueCancel) {
            // The requester is gone after this call, so the case must end without using it.
            FinishValueDialog(requester, *d, pointer->gadget == kValueOk);
        }
        break;
    case kEventTypedKeys: {
        bool confirmed = false;
        if (TypedAnswer(data, &confirmed))
            FinishValueDialog(requester, *d, confirmed);
        break;
    }
    default:
        break;
    }
    return 1;
}

// Returns 0 when the user confirmed and -1 when the dialog was cancelled or could not be created;
// the outputs are written only in the first case. The start value is shown as given and is clamped
// only when the field is taken.
int32_t RunNumber(eKind kind, const cWString& title, double value, int64_t integer, double minimum, double maximum,
                  double* realOut, int64_t* integerOut) {
    cValueDialog d;
    d.kind = kind;
    d.minimum = minimum;
    d.maximum = maximum;
    d.real = value;
    d.integer = integer;
    const cWString& shownTitle = title.IsEmpty() ? LocalText(kTextNumberTitle) : title;
    // The widest need wins: with buttons of 40 the row needs 95, the floor is 100, and a title 80
    // wide needs 130, so the dialog is 130 wide.
    const int32_t width = std::max({2 * ButtonWidth() + 15, 100, TextWidth(shownTitle) + 50});
    cAIRequester* requester = CreateRequesterWithOptions(cIntRect{false, 0, 0, width, kInnerHeight}, kNumberFlags,
                                                         shownTitle, NumberCallback, 0, kValueLevel);
    if (requester == nullptr)
        return -1;
    // The state lives on this call's stack, so the pointer must not be left behind in a requester
    // that survives the call.
    cAIRequester::SetUserData(requester, &d);
    const cIntRect area = requester->GetRect(3);
    // The field stops 24 units before the right edge: 21 for the drag gadget and a gap of 3.
    requester->AddStringGadget(kField, cIntRect{false, area.x, area.y, area.width - 24, 17}, FormatNumber(d));
    if (kind == eKind::kAngle)
        requester->SetStringGadgetSuffix(kField, LocalText(kTextDegrees));
    requester->AddGadgetKind14(kDrag, cIntRect{false, area.x + area.width - 21, area.y, 21, 17}, cWString());
    // The field is 17 high, so the separator starts 2 units below it and, being 2 high, ends 2
    // units above the buttons at 23.
    AddButtons(requester, area, area.y + 23, area.y + 19, width);
    requester->ActivateGadget(kField);
    // Kept because the requester is normally deleted during the run, and a new one may then have
    // the same address; only the serial tells them apart.
    const int32_t serial = requester->mSerial;
    cAIRequester::RunModal(requester, 0);
    // A run ended by the program's quit request may leave the requester: it must not keep pointing at this call.
    if (IsRequesterValid(requester) && requester->mSerial == serial) {
        cAIRequester::SetUserData(requester, nullptr);
        cAIRequester::Delete(requester);
    }
    // The run may end while the drag gadget is still held, before its release could close the
    // dial.
    if (kind == eKind::kAngle)
        CloseAngleDial();
    if (!d.confirmed)
        return -1;
    if (realOut != nullptr)
        *realOut = d.real;
    if (integerOut != nullptr)
        *integerOut = d.integer;
    return 0;
}

// The line and block requesters' gadgets for the requester's current layout area.
void BuildTextGadgets(cAIRequester* requester, const cValueDialog& d) {
    const cIntRect area = requester->GetRect(3);
    if (d.kind == eKind::kLine) {
        requester->AddStringGadget(kField, cIntRect{false, area.x, area.y, area.width, 17}, d.text);
        // The separator takes the remembered width, so gLineWidth must be up to date before the
        // gadgets are built.
        AddButtons(requester, area, area.y + 23, area.y + 19, gLineWidth);
    } else {
        // The block fills what the button row leaves: in an area 160 high it is 137 high, the
        // separator starts at 139 and the buttons at 143.
        requester->AddMultiLineText(kField, cIntRect{false, area.x, area.y, area.width, area.height - 23}, d.text,
                                    true);
        AddButtons(requester, area, area.y + area.height - 17, area.y + area.height - 21, requester->GetRect(1).width);
    }
}

int64_t TextCallback(cAIRequester* requester, uint32_t code, void* data) {
    cValueDialog* d = DialogOf(requester);
    if (d == nullptr)
        return 1;
    const bool block = d->kind == eKind::kBlock;
    const int32_t minimumWidth = block ? 200 : 100;
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    switch (code) {
    // The final size is remembered however the dialog ends, cancelled ones included.
    case kEventDeleting: {
        const cIntRect inner = requester->GetInnerRect();
        if (block) {
            gBlockWidth = inner.width;
            gBlockHeight = inner.height;
        } else {
            gLineWidth = inner.width;
        }
        break;
    }
    case kEventNewSize: {
        auto* rect = static_cast<cAILayoutRect*>(data);
        if (rect == nullptr || d->resizing)
            break;
        // Setting the bounds below may report a new size again; the rebuild runs once.
        d->resizing = true;
        // The typed text is saved before the gadgets are removed, and BuildTextGadgets puts it
        // back from the dialog's state. In the other order the edits would be lost.
        TakeText(requester, *d);
        cAIRequester::RemoveAllGadgets(requester);
        // A line dialog changes only in width, so it keeps its present inner height whatever was
        // asked for.
        const int32_t height = block ? std::max(rect->height, UiScale(100)) : requester->mInnerHeight;
        requester->SetBounds(rect->x, rect->y, std::max(rect->width, UiScale(minimumWidth)), height);
        const cIntRect inner = requester->GetInnerRect();
        gLineWidth = block ? gLineWidth : inner.width;
        if (block) {
            gBlockWidth = inner.width;
            gBlockHeight = inner.height;
        }
        BuildTextGadgets(requester, *d);
        d->resizing = false;
        break;
    }
    // Corrects the proposed size in place, with the same minimums that the new-size case applies.
    case kEventSizeConstraint: {
        auto* rect = static_cast<cAILayoutRect*>(data);
        if (rect == nullptr)
            break;
        rect->SetWidth(std::max(rect->width, UiScale(minimumWidth)));
        rect->SetHeight(block ? std::max(rect->height, UiScale(100)) : requester->mInnerHeight);
        break;
    }
    case kEventGadgetUp:
        if (pointer == nullptr)
            break;
        // Enter confirms only the line dialog; ending the entry with it does not close a block.
        // Escape cancels both kinds.
        if (pointer->gadget == kField && pointer->buttons == kEntryEndEnter && !block)
            FinishValueDialog(requester, *d, true);
        else if (pointer->gadget == kField && pointer->buttons == kEntryEndEscape)
            FinishValueDialog(requester, *d, false);
        else if (pointer->gadget == kValueOk || pointer->gadget == kValueCancel)
            FinishValueDialog(requester, *d, pointer->gadget == kValueOk);
        break;
    case kEventTypedKeys: {
        bool confirmed = false;
        if (TypedAnswer(data, &confirmed))
            FinishValueDialog(requester, *d, confirmed);
        break;
    }
    default:
        break;
    }
    return 1;
}

// Returns true only on a confirmed answer; the caller's text is otherwise left unchanged, also
// when no requester could be created.
bool RunText(eKind kind, const cWString& title, cWString* text) {
    if (text == nullptr)
        return false;
    cValueDialog d;
    d.kind = kind;
    d.text = *text;
    const cWString& shownTitle = title.IsEmpty() ? LocalText(kTextTextTitle) : title;
    const int32_t buttons = 2 * ButtonWidth() + 15;
    const int32_t titleWidth = TextWidth(shownTitle) + 50;
    int32_t width = 0;
    int32_t height = kInnerHeight;
    if (kind == eKind::kLine) {
        // The line dialog widens to show its start text: a text 200 wide asks for at least 250.
        width = std::max({TextWidth(d.text) + 50, gLineWidth, buttons, titleWidth});
        gLineWidth = width;
    } else {
        // The remembered size is a lower bound here, so a long title can widen the dialog but
        // nothing makes it narrower than last time.
        width = std::max({gBlockWidth, 191, buttons, titleWidth});
        height = std::max(gBlockHeight, kInnerHeight);
        gBlockWidth = width;
        gBlockHeight = height;
    }
    cAIRequester* requester = CreateRequesterWithOptions(cIntRect{false, 0, 0, width, height}, kStringDialogFlags,
                                                         shownTitle, TextCallback, 0, kValueLevel);
    if (requester == nullptr)
        return false;
    cAIRequester::SetUserData(requester, &d);
    BuildTextGadgets(requester, d);
    requester->ActivateGadget(kField);
    const int32_t serial = requester->mSerial;
    cAIRequester::RunModal(requester, 0);
    // As in RunNumber, address and serial must both match before the leftover requester is cut off
    // from this call's state and deleted.
    if (IsRequesterValid(requester) && requester->mSerial == serial) {
        cAIRequester::SetUserData(requester, nullptr);
        cAIRequester::Delete(requester);
    }
    if (d.confirmed)
        *text = d.text;
    return d.confirmed;
}

} // namespace

int32_t RequestReal(const cWString& title, double* value, double minimum, double maximum) {
    // The pointer gives the start value as well as taking the answer, so it is needed before the
    // dialog opens.
    if (value == nullptr)
        return -1;
    return RunNumber(eKind::kReal, title, *value, 0, minimum, maximum, value, nullptr);
}

int32_t RequestAngle(const cWString& title, double* value, double minimum, double maximum) {
    if (value == nullptr)
        return -1;
    return RunNumber(eKind::kAngle, title, *value, 0, minimum, maximum, value, nullptr);
}

int32_t RequestInteger(const cWString& title, int32_t* value, int32_t minimum, int32_t maximum) {
    if (value == nullptr)
        return -1;
    // RunNumber answers in 64 bits, so the answer goes through a local. It was clamped to 32-bit
    // limits, which makes the cast back exact.
    int64_t answer = *value;
    const int32_t result = RunNumber(eKind::kInteger, title, 0.0, *value, minimum, maximum, nullptr, &answer);
    if (result == 0)
        *value = int32_t(answer);
    return result;
}

int32_t RequestString(const cWString& title, cWString* text) {
    return RunText(eKind::kLine, title, text) ? 0 : -1;
}

int32_t RequestStringA(const char* title, char* buffer, int32_t length) {
    if (buffer == nullptr || length < 1)
        return -1;
    // The buffer is read only up to its length, so an unterminated one is safe.
    cWString text = MultiByteToWString(std::string(buffer, strnlen(buffer, size_t(length))).c_str(), 0);
    // On a cancel the buffer keeps its old content.
    if (RequestString(MultiByteToWString(title, 0), &text) != 0)
        return -1;
    const cNarrowText narrow(text);
    // At most length - 1 bytes, never part of a character, then the NUL.
    int32_t count = std::min(narrow.Length(), length - 1);
    // A UTF-8 byte of the form 10xxxxxx continues a character, so the cut moves back to that
    // character's start. With length 3 and "aé" (3 bytes), the count starts at 2, the byte there
    // continues "é", and only "a" is kept. When the whole text fits, the loop does not run.
    while (count > 0 && count < narrow.Length() && (uint8_t(narrow.Data()[count]) & 0xC0) == 0x80)
        --count;
    std::memcpy(buffer, narrow.Data(), size_t(count));
    buffer[count] = '\0';
    return 0;
}

// Answers true for a confirmed text, unlike RequestString, which gives 0 for success.
bool RequestText(const cWString& title, cWString* text) {
    return RunText(eKind::kBlock, title, text);
}
