/*
 * Asks modal questions, shows warnings, tooltips and status bar help, and draws an angle dial, on
 * top of the requester toolkit. A question wraps its text to the screen, lays out gadgets in
 * interface units, creates a requester and blocks in RunQuestion, while QuestionHandler leaves the
 * answer in a global and deletes the window. Warnings take that same path once message windows are
 * enabled and a main display exists; before that they go to a system box or the console. Tooltips
 * and the status bar both take their text from GetGadgetHelp, which lets the requester's callback
 * adjust it first. Requesters can vanish while events run, so pointers are checked by serial or by
 * IsRequesterValid after such calls.
 */
#include "gui/messages.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/geometry.h"
#include "foundation/result_code.h"
#include "foundation/user_interaction.h"
#include "gui/button.h"
#include "gui/color_scheme.h"
#include "gui/input_state.h"
#include "gui/interface_scale.h"
#include "gui/interface_text.h"
#include "gui/internal/requester_ref.h"
#include "gui/internal/toolkit_codes.h"
#include "gui/internal/toolkit_helpers.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "gui/small_windows.h"
#include "gui/toolkit_seams.h"
#include "image/rgba_block.h"
#include "shell/desktop_services.h"
#include "shell/main_window.h"

namespace {

namespace nUI = nBase::nUserInteraction;

constexpr uint32_t kEventRefresh = 100;
constexpr uint32_t kEventClosed = 101;
constexpr uint32_t kEventHelpQuery = 219;

// The question window: modal, at the pop-up position (plus the no-title-height bit the window has always carried).
constexpr uint32_t kQuestionFlags = 0x2000014;
constexpr int32_t kQuestionLevel = -2;
// Message lines take ids from 100 upwards, clear of the image, separator and answer ids below.
constexpr int32_t kFirstMessageLine = 100;
constexpr int32_t kImageGadget = 10;
constexpr int32_t kSeparatorGadget = 20;
// The answers use ids 31, 32 and 33 in label order. The handler computes the result from the id,
// so the three must stay consecutive.
constexpr int32_t kFirstAnswerGadget = 31;
constexpr int32_t kMessageLineHeight = 17;
constexpr int32_t kMessageLineStep = 19;
constexpr int32_t kButtonHeight = 17;
// The content rectangle of a dialog's inner area: 6 units in from the sides, 5 from the top, 4 from the bottom.
constexpr int32_t kContentLeft = 6;
constexpr int32_t kContentTop = 5;

// The tooltip's frame bit that lets a text entry in progress go on.
constexpr uint32_t kTooltipKeepsTextEntry = 0x2;
// The dial: border only, no title and no close gadget.
constexpr uint32_t kDialFlags = 0x80e;
constexpr int32_t kDialSize = 34;
constexpr int32_t kDialImageGadget = 1;

constexpr uint32_t kTextHelpMarker = 40;
constexpr uint32_t kTextYes = 1001;
constexpr uint32_t kTextNo = 1002;
constexpr uint32_t kTextShortcut = 19920;
constexpr int32_t kWarningBeep = 2;

// Starts true, so warnings bypass windows until EnableMessageWindows is called.
bool gNoWindowMessages = true;
// 1 to 3 for the button chosen, -1 for no answer. Each question resets it before its window is
// created.
int32_t gQuestionResult = -1;
bool gQuestionPressed = false;
cAIRequester* gQuestionWindow = nullptr;
// 0 shows no tooltip, 1 shows the help up to the marker, 2 shows all of it.
int32_t gTooltipMode = 2;
// The pair whose help was last sent to the status bar. These pointers are compared but not
// dereferenced, so they may outlive their objects.
cAIRequester* gStatusRequester = nullptr;
cAIButton* gStatusGadget = nullptr;
// The single open dial. It can be deleted from elsewhere, so it is tested with IsRequesterValid
// before use.
cAIRequester* gAngleDial = nullptr;
tSystemMessageBox gSystemMessageBox = nullptr;

// Rounds up, so that a width in units does not end up a fraction narrower than the text it has to
// hold.
int32_t TextWidthUnits(const cWString& text) {
    return UiUnscaleCeil(TextWidth(text));
}

// Removes the first occurrence of the character; true when there was one.
bool RemoveFirstChar(cWString& text, char16_t c) {
    const int32_t at = text.FindChar(c);
    if (at < 0)
        return false;
    text.Remove(at, 1);
    return true;
}

// Presses and releases of the answer buttons, Enter and Escape. One pair of globals serves every question window.
int64_t QuestionHandler(cAIRequester* requester, uint32_t code, void* data) {
    switch (code) {
    case kEventRefresh:
        gQuestionWindow = requester;
        break;
    case kEventClosed:
        if (gQuestionWindow == requester)
            gQuestionWindow = nullptr;
        break;
    case kEventGadgetDown:
        gQuestionPressed = true;
        break;
    case kEventGadgetUp: {
        const auto* event = static_cast<const cAIPointerEvent*>(data);
        // A release counts only after a press has reached this handler, so letting go of a button
        // that was pressed before the window opened answers nothing. Gadget 32, for example, gives
        // 32 - 31 + 1 = 2.
        if (event != nullptr && gQuestionPressed && event->gadget >= kFirstAnswerGadget &&
            event->gadget <= kFirstAnswerGadget + 2) {
            gQuestionResult = event->gadget - kFirstAnswerGadget + 1;
            gQuestionPressed = false;
            // The result is stored before the deletion, and the requester is not touched after it.
            cAIRequester::Delete(requester);
        }
        break;
    }
    case kEventTypedKeys: {
        const auto* typed = static_cast<const cAITypedText*>(data);
        if (typed == nullptr || typed->text.IsEmpty())
            break;
        // Enter (13) answers like the first button; Escape (27) gives -1, the same as no answer.
        if (typed->text[0] == 13) {
            gQuestionResult = 1;
            cAIRequester::Delete(requester);
        } else if (typed->text[0] == 27) {
            gQuestionResult = -1;
            cAIRequester::Delete(requester);
        }
        break;
    }
    default:
        break;
    }
    return 1;
}

// Runs a question window and deletes it when the run ended another way (a quit request); the answer.
int32_t RunQuestion(cAIRequester* window) {
    // The serial is noted before the modal run because the handler normally deletes the window
    // during it, after which the pointer alone could not tell whether the window still exists.
    const cRequesterRef ref{window, window->mSerial};
    cAIRequester::RunModal(window, 0);
    if (ref.StillThere())
        cAIRequester::Delete(window);
    // Clears a press that had no release in this window, so that it cannot pair with a release in
    // the next one.
    gQuestionPressed = false;
    return gQuestionResult;
}

// All buttons of a question share one width: the widest label plus 34 units, but at least 75. A
// widest label of 30 units gives 75, one of 50 gives 84.
int32_t LargestButtonWidth(const cWString& label1, const cWString& label2, const cWString& label3) {
    int32_t width = std::max(75, TextWidthUnits(label1) + 34);
    if (!label2.IsEmpty())
        width = std::max(width, TextWidthUnits(label2) + 34);
    if (!label3.IsEmpty())
        width = std::max(width, TextWidthUnits(label3) + 34);
    return width;
}

cIntRect UnitRectAt(int32_t x, int32_t y, int32_t width, int32_t height) {
    cIntRect rect;
    rect.Set(x, y, width, height);
    return rect;
}

// Passes the length explicitly, since a view into the middle of a line has no terminator at its
// end.
cWString Piece(std::u16string_view text) {
    return cWString(text.data(), int32_t(text.size()));
}

// Breaks a line wider than the limit (units) into lines that fit: at the last blank that keeps a piece inside the
// limit, else (one long word) at the last character that does; the blanks at a break are dropped.
void WrapLine(const cWString& line, int32_t limit, std::vector<cWString>& lines) {
    // A view into the caller's line, moved forward piece by piece; the line must stay unchanged
    // until the loop ends.
    std::u16string_view rest = line.View();
    const auto fits = [limit](std::u16string_view text) { return TextWidthUnits(Piece(text)) <= limit; };
    while (!rest.empty() && !fits(rest)) {
        // The longest prefix that fits, found by halving: at least one character, so every step makes progress.
        size_t low = 1;
        size_t high = rest.size();
        while (low < high) {
            // Rounds up. With low 1 and high 2, rounding down would pick 1 again and the search
            // would not end.
            const size_t middle = (low + high + 1) / 2;
            if (fits(rest.substr(0, middle)))
                low = middle;
            else
                high = middle - 1;
        }
        size_t cut = low;
        // Looks one character past the longest prefix that fits, so a word that exactly fills the
        // limit stays whole. If three characters of "abc def" fit, the blank at index 3 is found
        // and "abc" is cut off.
        const size_t blank = rest.substr(0, low + 1).find_last_of(u' ');
        // A blank at index 0 does not count, as the cut would then take no characters.
        if (blank != std::u16string_view::npos && blank > 0)
            cut = blank;
        std::u16string_view head = rest.substr(0, cut);
        while (!head.empty() && head.back() == u' ')
            head.remove_suffix(1);
        lines.push_back(Piece(head));
        rest.remove_prefix(cut);
        while (!rest.empty() && rest.front() == u' ')
            rest.remove_prefix(1);
    }
    // An empty input line stays as an empty line, which keeps the gaps between paragraphs; a line
    // used up by the loop adds nothing more.
    if (!rest.empty() || line.IsEmpty())
        lines.push_back(Piece(rest));
}

// The message's lines for a question window that fits the drawable screen: wider lines wrap, and lines beyond the
// screen's height are left out, the last one shown ending in "...", so that the buttons stay in reach.
std::vector<cWString> FitMessageLines(const cWString& message, int32_t buttonsWidth) {
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    GetScreenArea(nullptr, nullptr, &screenWidth, &screenHeight);
    // The question window's frame is one unit on each side and its title bar 23 units high.
    const int32_t maxInnerWidth = UiUnscale(screenWidth) - 2;
    const int32_t maxInnerHeight = UiUnscale(screenHeight) - 25;
    // 12 is the two side margins and 8 the slack AskButtons adds to the text width. A screen 640
    // units wide gives 638 - 20 = 618. When the button row is wider than that, it sets the
    // window's width anyway, so the text may use it.
    const int32_t limit = std::max(maxInnerWidth - 12 - 8, buttonsWidth - 8);
    std::vector<cWString> lines;
    for (const cWString& line : SplitTextLines(message))
        WrapLine(line, limit, lines);
    // 30 is the height AskButtons needs besides the lines. A screen 480 units high leaves 455
    // inside, so (455 - 30) / 19 = 22 lines. At least one line is kept however small the screen.
    const size_t room = size_t(std::max(1, (maxInnerHeight - 30) / kMessageLineStep));
    if (lines.size() > room) {
        lines.resize(room);
        std::u16string last(lines.back().View());
        // Characters are dropped until the text and its dots fit together; in the extreme only the
        // dots remain.
        while (!last.empty() && TextWidthUnits(Piece(last + u"...")) > limit)
            last.pop_back();
        lines.back() = Piece(last + u"...");
    }
    return lines;
}

// The standard label of a message's single button, so that no button is ever blank.
cWString OkLabel() {
    const cWString& text = nUI::LocalizedText(kTextOk);
    return text.IsEmpty() ? cWString(u"OK") : text;
}

void SystemMessage(const cWString& message) {
    // Works without any window, so messages from before the interface is up still reach the user
    // or the console.
    if (gSystemMessageBox != nullptr)
        gSystemMessageBox(message);
    else
        nUI::ConsoleError(message);
}

// --- tooltips ---

struct cTooltipContent {
    // Painted top to bottom. The struct hangs on the tooltip's mUserData, which owns it until
    // DeleteTooltip frees it.
    std::vector<cWString> lines;
};

void PaintTooltip(cAIRequester* window) {
    cRGBABlock* image = window->mBackBuffer;
    const auto* content = static_cast<const cTooltipContent*>(window->mUserData);
    // The frame can be drawn before OpenTooltip has attached the content or after DeleteTooltip
    // has cleared it; then nothing is painted.
    if (image == nullptr || !image->HasPixels() || content == nullptr)
        return;
    const int32_t w = image->Width();
    const int32_t h = image->Height();
    const cRGBAPixel background = ArgbPixel(GetSchemeColor(3));
    const cRGBAPixel white = ArgbPixel(0xffffffff);
    const cRGBAPixel black = ArgbPixel(0xff000000);
    image->FillRect(0, 0, w - 1, h - 1, &background);
    // White along the top and left, black along the bottom and right, make the box look raised.
    // The corners passed to FillRect are inclusive, hence w - 1 and h - 1.
    image->FillRect(0, 0, w - 1, 0, &white);
    image->FillRect(0, 0, 0, h - 1, &white);
    image->FillRect(0, h - 1, w - 1, h - 1, &black);
    image->FillRect(w - 1, 0, w - 1, h - 1, &black);
    const int32_t lineHeight = GetTextRendererAscent() + GetTextRendererDescent();
    const uint32_t textColor = GetSchemeColor(4);
    for (size_t i = 0; i < content->lines.size(); ++i) {
        // The step from line to line must agree with the height computed in OpenTooltip. At scale
        // 1 with a text height of 12, two lines start at 8 and 28, and the second ends at 40 in a
        // box 47 high.
        const int32_t top = 5 + UiScale(3) + int32_t(i) * (lineHeight + UiScale(8));
        DrawTextLine(content->lines[i].Text(), image, textColor, UiScale(6), top + GetTextRendererAscent(), 0, 0, w - 1,
                     h - 1);
    }
}

int32_t DeleteTooltip(cAIRequester* window) {
    // The pointer is cleared before the default handler runs, so a repaint during deletion finds
    // no content instead of freed memory.
    delete static_cast<cTooltipContent*>(window->mUserData);
    window->mUserData = nullptr;
    return DefaultDeleteHandler(window);
}

// Event callback for the tooltip and the dial, which react to no event themselves.
int64_t AcceptEverything(cAIRequester*, uint32_t, void*) {
    return 1;
}

// The help lines the tooltip shows in the mode; empty when it shows nothing.
std::vector<cWString> TooltipLines(const cWString& help, int32_t mode) {
    const cWString markerText = GetHelpMarkerText();
    // The first character of the marker text is what counts; 0 means there is no marker, and the
    // help is then shown uncut in both modes.
    const char16_t marker = markerText.IsEmpty() ? 0 : markerText[0];
    if (mode == 1) {
        // Help that begins with the marker has no short form, so the short mode shows nothing. The
        // caller passes non-empty help, which makes index 0 valid.
        if (marker != 0 && help[0] == marker)
            return {};
        std::vector<cWString> lines = SplitTextLines(help);
        for (size_t i = 0; marker != 0 && i < lines.size(); ++i) {
            // The line holding the marker is the last one shown, without the marker itself. With
            // '#' as marker, the lines "a", "b#", "c" become "a", "b". If no line holds it, all
            // lines stay.
            if (RemoveFirstChar(lines[i], marker)) {
                lines.resize(i + 1);
                break;
            }
        }
        return lines;
    }
    cWString text = help;
    if (marker != 0)
        RemoveFirstChar(text, marker);
    return SplitTextLines(text);
}

// --- the dial's painting ---

// Signed distance from the point to the band with circular ends between two circles (the convex hull of both).
double CapsuleDistance(double px, double py, double x0, double y0, double r0, double x1, double y1, double r1) {
    const double bx = x1 - x0;
    const double by = y1 - y0;
    const double l2 = bx * bx + by * by;
    const double rr = r0 - r1;
    // The squared length of the straight side between the two tangent points. With centres 10
    // apart and radii 3 and 0.5 it is 100 - 6.25 = 93.75; it is zero or less when one circle
    // contains the other.
    const double a2 = l2 - rr * rr;
    const double d0 = std::hypot(px - x0, py - y0) - r0;
    const double d1 = std::hypot(px - x1, py - y1) - r1;
    // One circle inside the other (or both at one place): the larger disc alone.
    if (a2 <= 0)
        return std::min(d0, d1);
    const double ax = px - x0;
    const double ay = py - y0;
    // The position along the axis, scaled by its squared length: 0 at the first centre and l2 at
    // the second, so z is the same position measured from the second centre.
    const double y = ax * bx + ay * by;
    const double z = y - l2;
    // The part of the offset at right angles to the axis, times l2. x2, y2 and z2 thus share the
    // scale l2 squared, which the divisions by l2 after the roots take out again.
    const double qx = ax * l2 - bx * y;
    const double qy = ay * l2 - by * y;
    const double x2 = qx * qx + qy * qy;
    const double y2 = y * y * l2;
    const double z2 = z * z * l2;
    // The tests compare squares with their signs carried along, which avoids a square root until
    // the region is known.
    const double k = (rr > 0 ? 1 : rr < 0 ? -1 : 0) * rr * rr * x2;
    // Beyond the second tangent point the nearest edge is the second circle's cap; the next test
    // does the same for the first circle.
    if ((z > 0 ? 1 : z < 0 ? -1 : 0) * a2 * z2 > k)
        return std::sqrt(x2 + z2) / l2 - r1;
    if ((y > 0 ? 1 : y < 0 ? -1 : 0) * a2 * y2 < k)
        return std::sqrt(x2 + y2) / l2 - r0;
    // Between the caps the nearest edge is the slanted side. With equal radii rr is 0 and this
    // becomes the distance from the axis minus the radius: 7 from the axis with radius 5 gives 2.
    return (std::sqrt(x2 * a2 / l2) + y * rr) / l2 - r0;
}

// Lays the colour, scaled by the coverage, over one pixel.
void ComposePixel(cRGBAPixel& pixel, uint32_t color, int32_t coverage) {
    // Alpha and colour channels are scaled alike, so an opaque colour comes out premultiplied by
    // its coverage. Adding 127 rounds to nearest: 200 at coverage 128 gives 100.
    const auto scale = [coverage](uint32_t channel) { return (int32_t(channel) * coverage + 127) / 255; };
    const int32_t a = scale(color >> 24 & 0xff);
    const int32_t r = scale(color >> 16 & 0xff);
    const int32_t g = scale(color >> 8 & 0xff);
    const int32_t b = scale(color & 0xff);
    const bool empty = pixel.a == 0 && pixel.r == 0 && pixel.g == 0 && pixel.b == 0;
    // On an untouched pixel, or with full alpha, there is nothing to mix, so the scaled colour
    // replaces it. The pixel's members are filled in the order blue, green, red, alpha.
    if (empty || a == 255) {
        pixel = cRGBAPixel{uint8_t(b), uint8_t(g), uint8_t(r), uint8_t(a)};
        return;
    }
    // The share of the old pixel that shows through: an alpha of 128 keeps 127/255 of it. The sums
    // are capped at 255 so that the conversion to a byte cannot wrap.
    const int32_t keep = 255 - a;
    pixel.a = uint8_t(std::min(255, a + pixel.a * keep / 255));
    pixel.r = uint8_t(std::min(255, r + pixel.r * keep / 255));
    pixel.g = uint8_t(std::min(255, g + pixel.g * keep / 255));
    pixel.b = uint8_t(std::min(255, b + pixel.b * keep / 255));
}

// Fills the band between two circles, each pixel weighted by how much of it the band covers; pixels outside the
// image are left out.
void FillCapsule(cRGBABlock* image, double x0, double y0, double r0, double x1, double y1, double r1, uint32_t color) {
    const double reach0 = std::max(r0, 0.0);
    const double reach1 = std::max(r1, 0.0);
    // The box around both circles, one pixel larger on each side for partly covered edges, then
    // clipped so that Row and the index stay inside the image.
    const int32_t left = std::max(0, int32_t(std::floor(std::min(x0 - reach0, x1 - reach1))) - 1);
    const int32_t top = std::max(0, int32_t(std::floor(std::min(y0 - reach0, y1 - reach1))) - 1);
    const int32_t right = std::min(image->Width() - 1, int32_t(std::ceil(std::max(x0 + reach0, x1 + reach1))) + 1);
    const int32_t bottom = std::min(image->Height() - 1, int32_t(std::ceil(std::max(y0 + reach0, y1 + reach1))) + 1);
    for (int32_t y = top; y <= bottom; ++y) {
        cRGBAPixel* row = image->Row(y);
        for (int32_t x = left; x <= right; ++x) {
            // Measured at the pixel's centre, hence the added halves.
            const double d = CapsuleDistance(x + 0.5, y + 0.5, x0, y0, r0, x1, y1, r1);
            // Turns the distance into a ramp one pixel wide: half a pixel inside is full cover,
            // half a pixel outside is none, and a centre right on the edge gets 0.5, or 128 of
            // 255. A band with radius 0 therefore still draws a thin, soft line.
            const double cover = std::clamp(0.5 - d, 0.0, 1.0);
            const int32_t coverage = int32_t(std::lround(cover * 255));
            if (coverage > 0)
                ComposePixel(row[x], color, coverage);
        }
    }
}

} // namespace

// --- questions and messages ---

int32_t AskButtons(const cWString& message, const cWString& givenLabel1, const cWString& label2,
                   const cWString& label3) {
    // Reset first, so that a window closed without an answer returns -1 and not the previous
    // question's result.
    gQuestionResult = -1;
    const cWString label1 = givenLabel1.IsEmpty() ? OkLabel() : givenLabel1;
    const bool second = !label2.IsEmpty();
    const bool third = !label3.IsEmpty();
    const int32_t f = LargestButtonWidth(label1, label2, label3);
    // With a button width of 75 the row is 75 for one button, 150 + 3 = 153 for two, and 225 + 34
    // + 6 = 265 for three, where the extra 34 sets the first button apart from the others.
    const int32_t buttons =
        f + (second ? f : 0) + (third ? f : 0) + (second && third ? 34 : 0) + 6 - (second ? 0 : 3) - (third ? 0 : 3);

    const std::vector<cWString> lines = FitMessageLines(message, buttons);
    int32_t widest = 0;
    for (const cWString& line : lines)
        widest = std::max(widest, TextWidthUnits(line));
    const int32_t textWidth = widest + 8;
    const int32_t count = int32_t(lines.size());
    const int32_t innerWidth = std::max(buttons, textWidth) + 12;
    // The 30 is 5 above the text, 4 for the separator, 17 for the buttons and 4 below; three lines
    // give 57 + 30 = 87.
    const int32_t innerHeight = kMessageLineStep * count + 30;

    // The window size is passed scaled, whereas the gadget rectangles below are given in units.
    cAIRequester* window = CreateRequesterEx(UiScale(innerWidth), UiScale(innerHeight), 0, 0, kQuestionFlags,
                                             cWString(), QuestionHandler, 0, kQuestionLevel);
    if (window == nullptr)
        return -1;
    const int32_t width = innerWidth - 2 * kContentLeft;
    int32_t y = kContentTop;
    for (int32_t i = 0; i < count; ++i, y += kMessageLineStep)
        window->AddTextAligned(kFirstMessageLine + i, UnitRectAt(kContentLeft, y, width, kMessageLineHeight),
                               lines[size_t(i)], 0);
    window->AddSeparator(kSeparatorGadget, 0, UnitRectAt(kContentLeft, y, width, 2), cWString());
    y += 4;
    const int32_t rightX = kContentLeft + width - f;
    if (!second && !third) {
        window->AddDialogButton(kFirstAnswerGadget, UnitRectAt(kContentLeft + (width - f) / 2, y, f, kButtonHeight),
                                label1);
    } else {
        window->AddDialogButton(kFirstAnswerGadget, UnitRectAt(kContentLeft, y, f, kButtonHeight), label1);
        // The last button sits at the right edge and the second 3 units left of the third. For
        // three buttons of 75 the left edges are 6, 118 and 196. Ids follow the label and not the
        // position, so a third label given without a second still answers 3.
        if (third) {
            window->AddDialogButton(kFirstAnswerGadget + 2, UnitRectAt(rightX, y, f, kButtonHeight), label3);
            if (second)
                window->AddDialogButton(kFirstAnswerGadget + 1, UnitRectAt(rightX - f - 3, y, f, kButtonHeight),
                                        label2);
        } else {
            window->AddDialogButton(kFirstAnswerGadget + 1, UnitRectAt(rightX, y, f, kButtonHeight), label2);
        }
    }
    return RunQuestion(window);
}

// Everything but the first button counts as no, including Escape and a window that could not be
// created.
int32_t AskYesNoLabels(const cWString& message, const cWString& yesLabel, const cWString& noLabel) {
    return AskButtons(message, yesLabel, noLabel, cWString()) == 1 ? 1 : 0;
}

int32_t AskYesNo(const cWString& message) {
    return AskYesNoLabels(message, nUI::LocalizedText(kTextYes), nUI::LocalizedText(kTextNo));
}

void ShowWarning(const cWString& message, const cWString& buttonLabel) {
    // Without windows the message is still delivered, but the button label is dropped.
    if (!AreMessageWindowsEnabled()) {
        SystemMessage(message);
        return;
    }
    AskButtons(message, buttonLabel, cWString(), cWString());
}

void ShowMessage(const cWString& message) {
    ShowWarning(message, nUI::LocalizedText(kTextOk));
}

void EnableMessageWindows() {
    gNoWindowMessages = false;
}

void DisableMessageWindows() {
    gNoWindowMessages = true;
}

// Both conditions matter: enabling windows has no effect while there is no main display.
bool AreMessageWindowsEnabled() {
    return GetMainDisplay() != nullptr && !gNoWindowMessages;
}

void SetSystemMessageBox(tSystemMessageBox box) {
    gSystemMessageBox = box;
}

// Answers as AskButtons does, but creates all three buttons even when a label is empty, and puts
// no standard label in its place.
int32_t AskWithImage(const cRGBABlock* image, const cWString& label1, const cWString& label2, const cWString& label3) {
    PlayFeedbackSound(kWarningBeep);
    gQuestionResult = -1;
    const int32_t imageWidth = image != nullptr ? UiUnscaleCeil(image->Width()) : 0;
    const int32_t imageHeight = image != nullptr ? UiUnscaleCeil(image->Height()) : 0;
    int32_t f = TextWidthUnits(label1);
    f = std::max(f, TextWidthUnits(label2));
    f = std::max(f, TextWidthUnits(label3));
    f += 34;
    const int32_t innerWidth = std::max(3 * f + 6, imageWidth) + 12;
    // The 32 is 5 above the image, 2 below it, 4 for the separator, 17 for the buttons and 4 at
    // the bottom.
    const int32_t innerHeight = imageHeight + 32;
    cAIRequester* window = CreateRequesterEx(UiScale(innerWidth), UiScale(innerHeight), 0, 0, kQuestionFlags,
                                             cWString(), QuestionHandler, 0, kQuestionLevel);
    if (window == nullptr)
        return -1;
    const int32_t width = innerWidth - 2 * kContentLeft;
    int32_t y = kContentTop;
    // An empty text gadget the size of the image serves as its frame; a null image leaves it with
    // height 0.
    window->AddTextAligned(kImageGadget, UnitRectAt(kContentLeft, y, width, imageHeight), cWString(), 0);
    // The window gets a clone, so the caller's image stays the caller's.
    if (image != nullptr)
        cAIRequester::SetGadgetImage(window, kImageGadget, cRGBABlock::Clone(image), 0);
    y += imageHeight + 2;
    window->AddSeparator(kSeparatorGadget, 0, UnitRectAt(kContentLeft, y, width, 2), cWString());
    y += 4;
    // The space left over is split into four gaps: before, between and after the buttons. The loop
    // needs the first three; the fourth is what remains on the right.
    const int32_t room = width - 3 * f;
    const int32_t gaps[3] = {SpreadRemainder(room, 4, 0), SpreadRemainder(room, 4, 1), SpreadRemainder(room, 4, 2)};
    const cWString* labels[3] = {&label1, &label2, &label3};
    int32_t x = kContentLeft;
    for (int32_t i = 0; i < 3; ++i) {
        x += gaps[i];
        window->AddDialogButton(kFirstAnswerGadget + i, UnitRectAt(x, y, f, kButtonHeight), *labels[i]);
        x += f;
    }
    return RunQuestion(window);
}

void InstallMessageWindowHooks() {
    nUI::SetWarningHook(ShowWarning);
    nUI::SetErrorHook(ShowMessage);
    // The wrapper turns the number into the yes or no the hook returns; the other functions fit
    // their hooks as they are.
    nUI::SetYesNoHook([](const cWString& message, const cWString& yes, const cWString& no) {
        return AskYesNoLabels(message, yes, no) == 1;
    });
    nUI::SetChoiceHook(AskButtons);
    nUI::SetTextHook(GuiTextHook);
}

// --- gadget help and tooltips ---

int32_t GetTooltipMode() {
    return gTooltipMode;
}

void SetTooltipMode(int32_t mode) {
    // A value outside 0 to 2 is ignored and the current mode stays.
    if (mode >= 0 && mode <= 2)
        gTooltipMode = mode;
}

cWString GetGadgetHelp(cAIRequester* requester, cAIButton* gadget) {
    if (!IsRequesterValid(requester) || gadget == nullptr)
        return cWString();
    // Id and serial are copied before the event is sent, because the callback may delete or
    // rebuild the gadget.
    const int32_t id = gadget->mId;
    const int32_t serial = gadget->mSerial;
    const bool system = id < 0;
    // The callback may change the help to suit where the pointer is over the gadget.
    int32_t gadgetX = 0;
    int32_t gadgetY = 0;
    requester->LocalToScreen(gadget->mX1, gadget->mY1, &gadgetX, &gadgetY);
    int32_t pointerX = 0;
    int32_t pointerY = 0;
    GetPointerPosition(pointerX, pointerY);
    cAIPointerEvent event;
    event.gadget = id;
    // The callback sees the pointer relative to the gadget's top left corner, not to the screen.
    event.x = pointerX - gadgetX;
    event.y = pointerY - gadgetY;
    const cRequesterRef ref{requester, requester->mSerial};
    requester->SendEvent(kEventHelpQuery, &event);
    // The callback may have closed the requester; neither it nor the gadget may be touched then.
    if (!ref.StillThere())
        return cWString();
    if (!system) {
        // Looks the gadget up again by serial, since the old pointer may be stale after the
        // callback.
        gadget = cAIRequester::FindGadgetBySerial(requester, serial);
        if (gadget == nullptr)
            return cWString();
    }
    // The gadget's own help wins. An ordinary gadget returns it even when empty; one with a
    // negative id falls back to the standard texts below.
    if (!gadget->mHelp.IsEmpty() || !system)
        return gadget->mHelp;
    switch (id) {
    case -1:
        return nUI::LocalizedText(1104);
    case -2:
        return nUI::LocalizedText(1103);
    case -3:
        return nUI::LocalizedText(1102);
    case -4:
        return nUI::LocalizedText(1101);
    case -5:
    case -6:
        return nUI::LocalizedText(1110);
    default:
        return cWString();
    }
}

void ShowGadgetHelpInStatusBar(cAIRequester* requester, cAIButton* gadget) {
    if (requester == nullptr || gadget == nullptr)
        return;
    // The same gadget as last time is skipped, so repeated calls for it neither query the help
    // again nor rewrite the bar.
    if (requester == gStatusRequester && gadget == gStatusGadget)
        return;
    gStatusRequester = requester;
    gStatusGadget = gadget;
    // The bar has room for the first line of the help. It is copied, as the list it comes from is
    // a temporary.
    cWString line = SplitTextLines(GetGadgetHelp(requester, gadget)).front();
    const cWString marker = GetHelpMarkerText();
    if (!marker.IsEmpty()) {
        if (const int32_t at = line.Find(marker); at >= 0)
            line.Remove(at, 1);
    }
    if (const auto set = nUI::GetMainWindowHooks().setInfoBarText; set != nullptr)
        set(line, cWString(), false);
}

// After this, the next call shows the help again even for the gadget shown last.
void ForgetStatusHelpPair() {
    gStatusRequester = nullptr;
    gStatusGadget = nullptr;
}

cAIRequester* OpenTooltip(cAIRequester* requester, cAIButton* gadget) {
    if (GetMainDisplay() == nullptr || requester == nullptr || gadget == nullptr || gTooltipMode == 0)
        return nullptr;
    // Read before the help query, whose callback may delete the requester.
    const int32_t level = requester->mLevel;
    const cWString help = GetGadgetHelp(requester, gadget);
    if (help.IsEmpty())
        return nullptr;
    auto content = std::make_unique<cTooltipContent>();
    content->lines = TooltipLines(help, gTooltipMode);
    if (content->lines.empty())
        return nullptr;

    // The keys bound to the gadget's action, when it has any.
    const cWString& action = gadget->mHelpAction.IsEmpty() ? gadget->mAction : gadget->mHelpAction;
    if (!action.IsEmpty() && ToolkitSeams().getActionShortcuts != nullptr) {
        const cWString keys = ToolkitSeams().getActionShortcuts(action);
        if (!keys.IsEmpty()) {
            // In full mode an empty line sets the shortcut apart from the help text; the short
            // mode stays compact.
            if (gTooltipMode == 2)
                content->lines.emplace_back();
            content->lines.push_back(nUI::LocalizedText(kTextShortcut) + u" " + keys);
        }
    }

    int32_t widest = 0;
    for (const cWString& line : content->lines)
        widest = std::max(widest, TextWidth(line));
    // Nothing but empty lines: no window is opened.
    if (widest == 0)
        return nullptr;
    const int32_t count = int32_t(content->lines.size());
    const int32_t lineHeight = GetTextRendererAscent() + GetTextRendererDescent();
    // 6 units on each side, matching the offset at which PaintTooltip starts the text.
    const int32_t width = widest + UiScale(12);
    // At scale 1 with a text height of 12, two lines need 5 + 4 + 2 + 2 * 18 = 47.
    const int32_t height = 5 + UiScale(4) + (count - 1) * UiScale(2) + count * (lineHeight + UiScale(6));

    // A lower level is further in front, so the tooltip goes one below its requester's. The lowest
    // integer cannot be decreased without overflow and gets -2 instead.
    cAIRequester* window =
        NewTopLevelRequester(width, height, kTooltipKeepsTextEntry, level == INT32_MIN ? -2 : level - 1);
    if (window == nullptr)
        return nullptr;
    // Ownership passes to the window only once it exists; on the early return above, the unique
    // pointer frees the content. The delete handler set next is what frees it from here on.
    window->mUserData = content.release();
    window->mDeleteHandler = DeleteTooltip;
    window->mFrameDrawHandler = PaintTooltip;
    window->mEventCallback = AcceptEverything;
    // The painter draws its own edge, so the whole window counts as inner area.
    window->mInnerLeft = 0;
    window->mInnerTop = 0;
    window->mInnerWidth = width;
    window->mInnerHeight = height;

    // At the pointer, kept inside the monitor area under it: left of the pointer near the right edge, above it near
    // the bottom.
    int32_t pointerX = 0;
    int32_t pointerY = 0;
    GetPointerPosition(pointerX, pointerY);
    int32_t areaX = 0;
    int32_t areaY = 0;
    int32_t areaWidth = 0;
    int32_t areaHeight = 0;
    GetMonitorArea(pointerX, pointerY, areaX, areaY, areaWidth, areaHeight);
    int32_t x = pointerX;
    if (x + width > areaX + areaWidth)
        x = areaX + areaWidth - width;
    int32_t y = pointerY + 16;
    // With an area 1080 high, the pointer at 1060 and a tooltip of 47, 1076 + 47 passes the
    // bottom, so the top moves to 1060 - 47 - 10 = 1003.
    if (y + height > areaY + areaHeight)
        y = pointerY - height - 10;
    // The left and top edges win when the tooltip is larger than the area, so the start of the
    // text stays visible.
    window->mX = std::max(x, areaX);
    window->mY = std::max(y, areaY);
    // The new requester is open already, painted as a plain frame: paint it as the tooltip, then show it.
    window->DrawFrame();
    cAIRequester::Show(window);
    // The window may be gone again after being shown; the caller then gets null instead of a stale
    // pointer.
    return IsRequesterValid(window) ? window : nullptr;
}

cWString GetHelpMarkerText() {
    return nUI::LocalizedText(kTextHelpMarker);
}

// --- the angle dial ---

int32_t OpenAngleDial(cAIRequester* requester, int32_t gadgetId, double degrees) {
    // One dial exists at a time, so an earlier one is closed first, even if opening the new one
    // then fails. The result is 0 on success and a four-character code otherwise.
    CloseAngleDial();
    if (!IsRequesterValid(requester))
        return FourCC("open");
    int32_t x = 0;
    int32_t y = 0;
    requester->GadgetToScreen(gadgetId, 0, 0, &x, &y);
    // In front of the requester whose angle it shows.
    const int32_t level = requester->mLevel == INT32_MIN ? -2 : requester->mLevel - 1;
    cAIRequester* dial = CreateRequesterEx(UiScale(kDialSize), UiScale(kDialSize), x + 1, y + 1, kDialFlags, cWString(),
                                           AcceptEverything, 0, level);
    if (dial == nullptr)
        return FourCC("open");
    gAngleDial = dial;
    dial->AddTextAt(kDialImageGadget, 0, 0, dial->mInnerWidth, dial->mInnerHeight, cWString(), true);
    // A blank image the size of the dial's inner area, which DrawAngleDial fetches from the gadget
    // and redraws in place.
    cAIRequester::SetGadgetImage(dial, kDialImageGadget, new cRGBABlock(dial->mInnerWidth, dial->mInnerHeight), 0);
    DrawAngleDial(degrees);
    return 0;
}

int32_t DrawAngleDial(double degrees) {
    // The dial may have been deleted elsewhere; the stale pointer is dropped and the caller told.
    if (!IsRequesterValid(gAngleDial)) {
        gAngleDial = nullptr;
        return FourCC("nreq");
    }
    cRGBABlock* image = cAIRequester::GetGadgetImage(gAngleDial, kDialImageGadget, false);
    if (image == nullptr || !image->HasPixels())
        return FourCC("nreq");
    const int32_t w = image->Width();
    const int32_t h = image->Height();
    // Integer halves: a 34 pixel image gives a radius of 15 around 17.5. The 2 pixels of margin
    // leave room for the discs shifted by one pixel below.
    double r = std::min(w, h) / 2 - 2;
    const double cx = w / 2 + 0.5;
    const double cy = h / 2 + 0.5;
    image->Clear();
    // Order matters: the light disc shifted up and left and the grey one shifted down and right
    // are covered by the black disc, leaving thin crescents as a raised rim. Identical circles
    // make each band a plain disc.
    FillCapsule(image, cx - 1, cy - 1, r, cx - 1, cy - 1, r, 0xffeeeeee);
    FillCapsule(image, cx + 1, cy + 1, r, cx + 1, cy + 1, r, 0xffc0c0c0);
    FillCapsule(image, cx, cy, r, cx, cy, r, 0xff000000);
    // A thin mark from half the radius to the right-hand rim shows where zero degrees lies.
    FillCapsule(image, cx + r / 2, cy, 0, cx + r - 1, cy, 0, 0xff333333);
    r -= 2;
    const double a = degrees * std::numbers::pi / 180;
    // The pointer narrows from radius 3 at its tail to 0.5 at its tip. Rows count downwards, so
    // the sine is subtracted at the tip and positive angles turn anticlockwise: at 90 degrees with
    // r 13 the tip is at 17.5 - 13 = 4.5, straight up.
    FillCapsule(image, cx - std::cos(a) * r, cy + std::sin(a) * r, 3, cx + std::cos(a) * r, cy - std::sin(a) * r, 0.5,
                0xffc80000);
    // The image was changed in place, so the gadget has to be told to show it.
    gAngleDial->RedrawGadget(kDialImageGadget);
    return 0;
}

void CloseAngleDial() {
    // Harmless without a dial: the deletion is skipped when the pointer is no longer valid, and
    // the pointer is cleared either way.
    if (IsRequesterValid(gAngleDial))
        cAIRequester::Delete(gAngleDial);
    gAngleDial = nullptr;
}

cAIRequester* GetAngleDial() {
    return IsRequesterValid(gAngleDial) ? gAngleDial : nullptr;
}

// --- the quit flag ---

void SetQuitRequested(int32_t flag) {
    // No copy of the flag is held here, so there is nothing to keep in step with the state behind
    // this call.
    SetQuitRequestPending(flag);
}

int32_t IsQuitRequested() {
    return IsQuitRequestPending();
}
