/*
 * Edits a working copy of the Cineon settings in a modal window and hands it to the codec once the
 * window has ended. ShowCineonDialog fills the shared gRun, builds the gadgets and enters the
 * modal loop, where WindowCallback passes events on to TakeField, Step, ChooseMode or Finish.
 * Changes go into gRun first, and ShowFields then writes them back to the gadgets, so the user
 * sees the limited values. The codec's settings stay untouched until the loop is over: result 1
 * stores gRun, any other result stores fixed values.
 */
#include "app/cineon_options_window.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "app/requester_ids.h"
#include "formats/codecs/cineon_file.h"
#include "foundation/geometry.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "gui/button.h"
#include "gui/menu.h"
#include "gui/requester.h"
#include "gui/string_gadget.h"
#include "gui/text_filter.h"

namespace {
namespace nCineonWindow {

using nBase::nUserInteraction::LocalizedText;

// Gadgets.
constexpr int32_t kOk = 10;
constexpr int32_t kCancel = 11;
// These ids come back in the events' gadget member and tell TakeField and Step which setting is
// meant. The tests use the same numbers as literals.
constexpr int32_t kBlackField = 20;
constexpr int32_t kBlackArrows = 21;
constexpr int32_t kWhiteField = 22;
constexpr int32_t kWhiteArrows = 23;
constexpr int32_t kClipField = 24;
constexpr int32_t kClipArrows = 25;
constexpr int32_t kGammaField = 26;
constexpr int32_t kGammaArrows = 27;
constexpr int32_t kModeField = 28;
constexpr int32_t kModeLabel = 29;
constexpr int32_t kSeparator = 31;
constexpr int32_t kBlackLabel = 50;
constexpr int32_t kWhiteLabel = 51;
constexpr int32_t kClipLabel = 52;
constexpr int32_t kGammaLabel = 53;

// Texts.
constexpr uint32_t kTextTitle = 30000;
constexpr uint32_t kTextModeLabel = 30010;
constexpr uint32_t kTextBlackLabel = 30011;
constexpr uint32_t kTextWhiteLabel = 30012;
constexpr uint32_t kTextGammaLabel = 30013;
constexpr uint32_t kTextClipLabel = 30014;
constexpr uint32_t kTextOk = 30015;
constexpr uint32_t kTextCancel = 30016;
// Two pairs of texts for the same two modes: kTextMode0 and kTextMode1 label the field,
// kTextChoice0 and kTextChoice1 are the items of its pop-up menu.
constexpr uint32_t kTextMode0 = 30030;
constexpr uint32_t kTextMode1 = 30031;
constexpr uint32_t kTextChoice0 = 30032;
constexpr uint32_t kTextChoice1 = 30033;
constexpr uint32_t kHelpMode = 30050;
constexpr uint32_t kHelpBlack = 30051;
constexpr uint32_t kHelpWhite = 30052;
constexpr uint32_t kHelpGamma = 30053;
constexpr uint32_t kHelpClip = 30054;
constexpr uint32_t kHelpOk = 30055;
constexpr uint32_t kHelpCancel = 30056;

// Window events.
constexpr uint32_t kEventTextEdited = 106;
constexpr uint32_t kEventPressed = nRequesterIds::kEventGadgetDown;
constexpr uint32_t kEventReleased = nRequesterIds::kEventGadgetUp;
constexpr uint32_t kEventStep = 212;
constexpr uint32_t kEventTypedKeys = nRequesterIds::kEventTypedKeys;

constexpr uint32_t kWindowFlags = 0x3000014;
constexpr int32_t kWindowWidth = 191;
constexpr int32_t kWindowHeight = 125;
constexpr int32_t kLine = 17;
constexpr int32_t kLinePitch = 19;
constexpr int32_t kArrowWidth = 17;
constexpr int32_t kButtonWidth = 75;
constexpr int32_t kLabelColumn = 82;
constexpr uint32_t kAlignRight = 0x2;

// The default gamma of each output range.
double DefaultGamma(int32_t mode) {
    // Any mode other than 1 is treated as the first choice, here as in ShowFields and ChooseMode.
    return mode == 1 ? 1.7 : 1.0;
}

// The settings the window edits, taken in when it closes.
struct cRun {
    cCineonSettings settings;
    // Starts as cancelled, so a window that could not be created, or was closed without Finish,
    // answers -1.
    int32_t result = -1;
};
// Outlives the window, so the result and the values can still be read after the window has been
// deleted.
cRun gRun;

// Writes all the values, not just the changed one, because a change of mode also changes the
// gamma.
void ShowFields(cAIRequester* window) {
    const cCineonSettings& s = gRun.settings;
    cAIRequester::SetStringGadgetText(window, kBlackField, cWString::Format(u"%d", s.referenceBlack));
    cAIRequester::SetStringGadgetText(window, kWhiteField, cWString::Format(u"%d", s.referenceWhite));
    cAIRequester::SetStringGadgetText(window, kClipField, cWString::Format(u"%d", s.softClip));
    // Rounding affects the text alone: a typed 1.256 shows as 1.26 while gRun keeps 1.256 until
    // the field is taken again.
    cAIRequester::SetStringGadgetText(window, kGammaField, cWString::Format(u"%.2f", s.gamma));
    window->SetGadgetLabel(kModeField, LocalizedText(s.mode == 1 ? kTextMode1 : kTextMode0));
}

// Replaces the gamma even when the current mode is chosen again: mode 1 with a gamma of 2.00 goes
// back to 1.70. Black, white and soft clip stay as they are.
void SetMode(cAIRequester* window, int32_t mode) {
    gRun.settings.mode = mode;
    gRun.settings.gamma = DefaultGamma(mode);
    ShowFields(window);
}

void ChooseMode(cAIRequester* window) {
    cAIMenu menu;
    menu.AddItem(LocalizedText(kTextChoice0), 0, gRun.settings.mode != 1 ? kMenuItemMarked : 0, nullptr, nullptr);
    menu.AddItem(LocalizedText(kTextChoice1), 1, gRun.settings.mode == 1 ? kMenuItemMarked : 0, nullptr, nullptr);
    const int32_t chosen = cAIMenu::PopupAtGadget(&menu, -1, kMenuBelow, window, kModeField);
    // The menu items carry the mode numbers as their values, so the answer can be used directly.
    // Any other answer leaves mode and gamma alone.
    if (chosen == 0 || chosen == 1)
        SetMode(window, chosen);
}

// The field's text parsed and limited to its range; a gamma that is not a number becomes 0.
void TakeField(cAIRequester* window, int32_t gadget) {
    // Copied into a string because the cNarrowText is a temporary that ends with this statement,
    // while the characters are still parsed below.
    const std::string text = cNarrowText(cAIRequester::GetGadgetText(window, gadget)).Data();
    cCineonSettings& s = gRun.settings;
    switch (gadget) {
    case kBlackField:
        // atoi gives 0 for an empty text, so an emptied field becomes 0; 2000 becomes 1024.
        s.referenceBlack = std::clamp(std::atoi(text.c_str()), 0, 1024);
        break;
    case kWhiteField:
        s.referenceWhite = std::clamp(std::atoi(text.c_str()), 0, 1024);
        break;
    case kClipField:
        s.softClip = std::clamp(std::atoi(text.c_str()), 0, 50);
        break;
    case kGammaField: {
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        // strtod leaves end at the start when it could read nothing. It also accepts "inf" and
        // "nan", and clamp would let a NaN through, hence the finite check before it. 3.5 becomes
        // 2.0.
        s.gamma = end == text.c_str() || !std::isfinite(value) ? 0.0 : std::clamp(value, 0.0, 2.0);
        break;
    }
    default:
        // WindowCallback sends every release here except those of OK and Cancel, so gadgets
        // without a text of their own, such as the arrows, end up here and change nothing.
        return;
    }
    ShowFields(window);
}

// The arrows add their step to the value beside them; the gamma's a tenth of it.
void Step(cAIRequester* window, int32_t gadget, int32_t step) {
    cCineonSettings& s = gRun.settings;
    switch (gadget) {
    case kBlackArrows:
        // The sum is limited before it is stored: 1024 with a step of -1100 gives -76 and is kept
        // as 0.
        s.referenceBlack = std::clamp(s.referenceBlack + step, 0, 1024);
        break;
    case kWhiteArrows:
        s.referenceWhite = std::clamp(s.referenceWhite + step, 0, 1024);
        break;
    case kClipArrows:
        s.softClip = std::clamp(s.softClip + step, 0, 50);
        break;
    case kGammaArrows:
        // Dividing by 10.0 keeps the fraction, where a whole-number division would turn a step of
        // 3 into 0. From 2.0 a step of -3 leads to 1.7.
        s.gamma = std::clamp(s.gamma + step / 10.0, 0.0, 2.0);
        break;
    default:
        return;
    }
    ShowFields(window);
}

// Records the answer before ending the loop, since ShowCineonDialog reads it after RunModal
// returns.
void Finish(cAIRequester* window, int32_t result) {
    gRun.result = result;
    cAIRequester::EndModal(window);
}

// The type behind data depends on the code, so each case casts it to its own record and checks for
// null first. The answer is 1 whether or not the event was used.
int64_t WindowCallback(cAIRequester* window, uint32_t code, void* data) {
    switch (code) {
    case kEventTextEdited:
        if (auto* change = static_cast<cStringChangeRecord*>(data); change != nullptr) {
            // Typing is filtered by kind of character but not by range: 2000 may stand in a field
            // until its release event brings it to TakeField.
            if (change->gadget == kGammaField)
                KeepUnsignedReal(change->text);
            else if (change->gadget == kBlackField || change->gadget == kWhiteField || change->gadget == kClipField)
                KeepDigits(change->text);
        }
        break;
    case kEventPressed:
        // The menu opens on the press; the release that may follow for the same gadget falls
        // through TakeField without effect.
        if (const auto* pointer = static_cast<const cAIPointerEvent*>(data);
            pointer != nullptr && pointer->gadget == kModeField)
            ChooseMode(window);
        break;
    case kEventReleased:
        if (const auto* pointer = static_cast<const cAIPointerEvent*>(data); pointer != nullptr) {
            if (pointer->gadget == kOk)
                Finish(window, 1);
            else if (pointer->gadget == kCancel)
                Finish(window, -1);
            else
                TakeField(window, pointer->gadget);
        }
        break;
    case kEventStep:
        if (const auto* pointer = static_cast<const cAIPointerEvent*>(data); pointer != nullptr)
            Step(window, pointer->gadget, pointer->value);
        break;
    case kEventTypedKeys:
        // Only the first character decides, and the test for an empty text has to come before it
        // is read.
        if (const auto* typed = static_cast<const cAITypedText*>(data); typed != nullptr && !typed->text.IsEmpty()) {
            const char16_t key = typed->text[0];
            if (key == 13 || key == u'Q' || key == u'q')
                Finish(window, 1);
            else if (key == 27)
                Finish(window, -1);
        }
        break;
    default:
        break;
    }
    return 1;
}

// One line: the label right-aligned in the left column, the field, and its arrows when it has them. The column
// leaves the fields room for the range's choice and its pop-up mark.
void AddLine(cAIRequester* window, const cIntRect& area, int32_t line, int32_t label, uint32_t labelText, int32_t field,
             int32_t arrows, uint32_t help) {
    const int32_t y = area.y + line * kLinePitch;
    const int32_t middle = area.x + kLabelColumn;
    // The label ends 4 short of the column, so it is 82 - 4 = 78 wide and does not touch the
    // field.
    window->AddTextAligned(label, cIntRect{false, area.x, y, middle - area.x - 4, kLine}, LocalizedText(labelText),
                           kAlignRight);
    const int32_t right = area.x + area.width;
    // An arrows id of 0 means a line without arrows, whose field runs to the right edge; the mode
    // line uses this.
    if (arrows == 0) {
        window->AddValueField(field, cIntRect{false, middle, y, right - middle, kLine}, cWString());
    } else {
        // In an area 180 wide the field gets 180 - 82 - 17 - 1 = 80, then a gap of 1, then the
        // arrows in the last 17.
        window->AddStringGadget(field, cIntRect{false, middle, y, right - middle - kArrowWidth - 1, kLine}, cWString());
        window->AddGadgetKind14(arrows, cIntRect{false, right - kArrowWidth, y, kArrowWidth, kLine}, cWString());
    }
    window->SetGadgetHelp(field, LocalizedText(help), cWString());
}

} // namespace nCineonWindow
} // namespace

int32_t ShowCineonDialog() {
    using namespace nCineonWindow;
    // Clears the answer of an earlier run; a 1 left over from it would make a closed window count
    // as OK.
    gRun = cRun();
    gRun.settings = GetCineonSettings();
    // The stored gamma is not offered for editing: a stored 0.5 in mode 0 opens as 1.00, and OK
    // then stores 1.0.
    gRun.settings.gamma = DefaultGamma(gRun.settings.mode);
    cAIRequester* window = CreateRequester(cIntRect{false, 0, 0, kWindowWidth, kWindowHeight}, kWindowFlags,
                                           LocalizedText(kTextTitle), WindowCallback);
    if (window != nullptr) {
        const cIntRect area = window->GetRect(3);
        AddLine(window, area, 0, kModeLabel, kTextModeLabel, kModeField, 0, kHelpMode);
        AddLine(window, area, 1, kBlackLabel, kTextBlackLabel, kBlackField, kBlackArrows, kHelpBlack);
        AddLine(window, area, 2, kWhiteLabel, kTextWhiteLabel, kWhiteField, kWhiteArrows, kHelpWhite);
        AddLine(window, area, 3, kGammaLabel, kTextGammaLabel, kGammaField, kGammaArrows, kHelpGamma);
        AddLine(window, area, 4, kClipLabel, kTextClipLabel, kClipField, kClipArrows, kHelpClip);
        // The buttons are placed from the bottom of the area, with the separator 5 above them;
        // being 2 high, it leaves 3 free.
        const int32_t buttonsY = area.y + area.height - kLine;
        window->AddSeparator(kSeparator, 0, cIntRect{false, area.x, buttonsY - 5, area.width, 2}, cWString());
        window->AddActionButton(kOk, cIntRect{false, area.x, buttonsY, kButtonWidth, kLine}, LocalizedText(kTextOk));
        window->SetGadgetHelp(kOk, LocalizedText(kHelpOk), cWString());
        window->AddActionButton(kCancel,
                                cIntRect{false, area.x + area.width - kButtonWidth, buttonsY, kButtonWidth, kLine},
                                LocalizedText(kTextCancel));
        window->SetGadgetHelp(kCancel, LocalizedText(kHelpCancel), cWString());
        // AddLine creates the fields with empty texts, so they are filled here, once all of them
        // exist and before the loop shows them to the user.
        ShowFields(window);
        // The window may be deleted while the loop runs, and a new one could take its address. It
        // is therefore deleted below only if it is still valid and carries the same serial, with
        // validity tested before the pointer is followed.
        const int32_t serial = window->mSerial;
        cAIRequester::RunModal(window, 0);
        if (IsRequesterValid(window) && window->mSerial == serial)
            cAIRequester::Delete(window);
    }
    // Reads gRun, as the window is gone by now. Cancelling does not bring back the settings from
    // before the window opened; it replaces them too.
    if (gRun.result == 1) {
        SetCineonSettings(gRun.settings);
        return 1;
    }
    // Cancelled: the settings of the range of 225.
    SetCineonSettings({1, 95, 685, 0, 1.7});
    return -1;
}
