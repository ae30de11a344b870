/*
 * Lays out and paints one-line text fields into a requester's back buffer. DrawStringGadget runs
 * the layout first, which writes margins, a repaired caret and the scroll into the text record,
 * and then paints from those values. All widths are measured on the shown text, so a protected
 * field scrolls and places its caret by its asterisks. The selection anchor is one value shared by
 * all fields and counts only for the field that GetActiveInputGadget returns; the record holds the
 * other end, the caret.
 */
#include "gui/string_gadget_draw.h"

#include <algorithm>
#include <cmath>

#include "foundation/system_info.h"
#include "foundation/wide_string.h"
#include "gui/button.h"
#include "gui/color_scheme.h"
#include "gui/gadget_painter.h"
#include "gui/interface_scale.h"
#include "gui/interface_text.h"
#include "gui/internal/toolkit_codes.h"
#include "gui/requester.h"
#include "image/rgba_block.h"

namespace {

// Colour scheme index for the text when the record's own text colour is 0.
constexpr int32_t kGadgetTextSelectable = 19;

// A character index, or -1 for no selection. The selection is half open: anchor 1 and caret 4
// select characters 1, 2 and 3.
int32_t gAnchor = -1;

cWString ShownText(const cAITextRecord& record) {
    return StringGadgetShownText(record);
}

// Pixel width of the characters from..to-1. The end is clamped against the already clamped start,
// so a reversed range such as 5..3 measures 0 instead of passing a negative length on.
int32_t Width(const cWString& text, int32_t from, int32_t to) {
    from = std::clamp(from, 0, text.Length());
    to = std::clamp(to, from, text.Length());
    return MeasureText(text.Text() + from, to - from);
}

void DrawText(const cWString& text, cRGBABlock* image, uint32_t color, int32_t x, int32_t top, int32_t cx1, int32_t cy1,
              int32_t cx2, int32_t cy2) {
    // Callers think in the top of the line; adding the ascent turns that into the baseline.
    DrawTextLine(text.Text(), image, color, x, top + GetTextRendererAscent(), cx1, cy1, cx2, cy2);
}

} // namespace

cWString StringGadgetShownText(const cAITextRecord& record) {
    if ((record.mFlags & cAITextRecord::kNoCopy) == 0)
        return record.mText;
    // The length stays that of the real text, so caret, anchor and scroll indices fit both
    // strings.
    cWString stars;
    for (int32_t i = 0; i < record.mText.Length(); ++i)
        stars += u'*';
    return stars;
}

int32_t StringGadgetCaretAt(const cAITextRecord& record, int32_t x) {
    const cWString shown = ShownText(record);
    const int32_t length = shown.Length();
    const int32_t first = std::clamp(record.mScroll, 0, length);
    // With characters 10 pixels wide and no scroll, x = 5 gives index 0 (0 + 5 >= 5) and x = 6
    // gives index 1 (10 + 5 >= 6). A negative x gives the first visible character.
    for (int32_t c = first; c < length; ++c)
        if (Width(shown, first, c) + Width(shown, c, c + 1) / 2 >= x)
            return c;
    return length;
}

void ScrollStringGadgetToCaret(cAIButton* gadget) {
    if (gadget == nullptr || gadget->mText == nullptr)
        return;
    cAITextRecord& record = *gadget->mText;
    const cWString shown = ShownText(record);
    // A caret left of the view becomes the first visible character. A caret of -1 would carry over
    // into the scroll, so the callers here check for it first.
    record.mScroll = std::min(record.mScroll, record.mCaret);
    const int32_t available = (gadget->mX2 - gadget->mX1) - 2 * record.mLeftMargin;
    if (Width(shown, 0, shown.Length()) <= available) {
        record.mScroll = 0;
        return;
    }
    // Scrolls one character at a time and stops at the first fit, so the view moves no further
    // than needed. With 10-pixel characters, 51 pixels available and the caret at 20, it ends at
    // 15. The loop also stops at the caret itself.
    while (available > 0 && record.mScroll < record.mCaret && Width(shown, record.mScroll, record.mCaret) > available)
        ++record.mScroll;
}

bool LayoutStringGadget(cAIRequester* r, cAIButton* g) {
    if (r == nullptr || g == nullptr || g->mText == nullptr)
        return false;
    // Corners are inclusive, so a field one pixel wide has mX1 == mX2. A field that is partly
    // outside the requester still passes.
    if (g->mX2 < 0 || g->mY2 < 0 || g->mX1 >= r->mWidth || g->mY1 >= r->mHeight || g->mX2 < g->mX1 || g->mY2 < g->mY1)
        return false;
    cAITextRecord& record = *g->mText;
    record.mLeftMargin = UiScale(4);
    record.mTopMargin = UiScale(3);
    if (record.mCaret < 0) {
        record.mScroll = 0;
    } else {
        // The text may have become shorter since the caret was set. Listeners are told only when
        // the caret really moves, not on each layout.
        if (record.mCaret > record.mText.Length()) {
            record.mCaret = record.mText.Length();
            NotifySelectionListeners(g);
        }
        ScrollStringGadgetToCaret(g);
    }
    // Runs after the caret scrolling and overrides it: the lower end of the selection stays in
    // view even if the caret then falls outside the field.
    if (g == GetActiveInputGadget() && gAnchor != -1 && record.mCaret >= 0)
        record.mScroll = std::min(record.mScroll, std::min(gAnchor, record.mCaret));
    record.mScroll = std::max(record.mScroll, 0);
    return true;
}

void AdjustStringGadgetScroll(cAIButton* g) {
    if (g == nullptr || g->mText == nullptr)
        return;
    cAITextRecord& record = *g->mText;
    const int32_t length = record.mText.Length();
    // A negative caret passes through unchanged, and then only the scroll is limited.
    record.mCaret = std::min(record.mCaret, length);
    record.mScroll = std::min(record.mScroll, length);
    if (record.mCaret >= 0)
        ScrollStringGadgetToCaret(g);
    record.mScroll = std::max(record.mScroll, 0);
    NotifySelectionListeners(g);
}

void DrawStringGadget(cAIRequester* r, cAIButton* g) {
    if (!LayoutStringGadget(r, g))
        return;
    cRGBABlock* image = r->mBackBuffer;
    if (image == nullptr || !image->HasPixels() || !InitTextRenderer())
        return;
    const cAITextRecord& record = *g->mText;
    const int32_t u = UiScale(1);
    const int32_t x1 = g->mX1, y1 = g->mY1, x2 = g->mX2, y2 = g->mY2;

    // Such a field blends into the requester: it gets the requester's background colour and no
    // border.
    if ((g->mFlags & cAIButton::kBackground) != 0) {
        const cRGBAPixel background = ArgbPixel(r->mBackgroundColor);
        image->FillRect(x1, y1, x2, y2, &background);
    } else {
        const cRGBAPixel face = ArgbPixel(r->GetGadgetBackground(g));
        image->FillRect(x1, y1, x2, y2, &face);
        const cRGBAPixel border = ArgbPixel(GetSchemeColor(kGadgetBorder));
        // Top and bottom edges span the full width and the sides fill the rows between them.
        // Clipping to the field keeps a thick border inside a very small field.
        image->FillRectInClip(x1, y1, x2, y1 + u - 1, &border, x1, y1, x2, y2);
        image->FillRectInClip(x1, y2 - u + 1, x2, y2, &border, x1, y1, x2, y2);
        image->FillRectInClip(x1, y1 + u, x1 + u - 1, y2 - u, &border, x1, y1, x2, y2);
        image->FillRectInClip(x2 - u + 1, y1 + u, x2, y2 - u, &border, x1, y1, x2, y2);
    }

    const bool readOnly = (record.mFlags & cAITextRecord::kReadOnly) != 0;
    uint32_t color = record.mTextColor != 0 ? record.mTextColor : GetSchemeColor(kGadgetTextSelectable);
    if (readOnly)
        color = GetSchemeColor(kGadgetTextOutside);
    const cWString shown = ShownText(record);
    const int32_t scroll = std::clamp(record.mScroll, 0, shown.Length());
    // Text stays one pixel clear of the border: at scale 1, columns 10..69 leave 12..67 for it.
    const int32_t cx1 = x1 + u + 1, cy1 = y1 + u + 1, cx2 = x2 - u - 1, cy2 = y2 - u - 1;
    const int32_t h = GetTextRendererAscent() + GetTextRendererDescent();
    const int32_t x = x1 + record.mLeftMargin;
    const int32_t top = (y1 + y2 - h) / 2;
    const cWString visible(shown.Text() + scroll, shown.Length() - scroll);
    DrawText(visible, image, color, x, top, cx1, cy1, cx2, cy2);
    if (scroll == 0 && g != GetActiveInputGadget() && !record.mSuffix.IsEmpty()) {
        // A field with a unit after its value, not being edited, shows both whole: a longer free text scrolls.
        cWString whole = visible;
        whole += record.mSuffix;
        ReportGadgetText({r, g, &whole, x, top + 1, x + MeasureText(whole.Text(), whole.Length()) - 1, top + h - 1, cx1,
                          cy1, cx2, cy2, false});
    }
    // The suffix follows the end of the text and scrolls with it. Its width plays no part in the
    // scrolling, so in a full field it is cut off by the clip.
    if (!record.mSuffix.IsEmpty())
        DrawText(record.mSuffix, image, color, x + Width(visible, 0, visible.Length()), top, cx1, cy1, cx2, cy2);

    if (g != GetActiveInputGadget())
        return;
    const int32_t caret = record.mCaret;
    if (gAnchor != -1 && caret >= 0 && gAnchor != caret) {
        // Inverse video: a box in the text colour, the characters in the requester's background colour.
        const int32_t from = std::clamp(std::min(gAnchor, caret), scroll, shown.Length());
        // The anchor is not checked against the text when it is set, so both ends are clamped here
        // before they are used as offsets into the string.
        const int32_t to = std::clamp(std::max(gAnchor, caret), from, shown.Length());
        uint32_t characters = r->mBackgroundColor;
        // Each channel is roughly inverted to contrast with the box: 0x00 becomes 0xf0 and 0xff
        // becomes 0x30. The last term makes the result opaque.
        if (readOnly)
            characters = ~((color & 0xcfcfcfcf) | 0x0f0f0f0f) | 0xff000000;
        const cWString selected(shown.Text() + from, to - from);
        DrawTextLineOnBox(selected.Text(), image, characters, color, x + Width(shown, scroll, from),
                          top + GetTextRendererAscent(), cx1, cy1, cx2, cy2);
    }
    if (caret >= 0) {
        // Half a second on, half a second off, on right after each edit.
        const double phase = std::floor((nOS::GetTime() - record.mLastEditTime) * 2.0);
        // Even half seconds show the caret: 0.3 s after an edit gives phase 0 (on), 0.6 s gives
        // phase 1 (off). It blinks only if the field is redrawn regularly.
        if (std::fmod(phase, 2.0) == 0.0) {
            const int32_t cx = x + Width(shown, 0, caret) - Width(shown, 0, scroll);
            const cRGBAPixel black = ArgbPixel(0xff000000);
            image->FillRect(cx, y1, cx + u - 1, y2, &black);
        }
    }
}

int32_t GetStringGadgetAnchor() {
    return gAnchor;
}

// Stores the index as given and tells nobody; a caller that changes the selection calls
// NotifySelectionListeners itself.
void SetStringGadgetAnchor(int32_t anchor) {
    gAnchor = anchor;
}

std::vector<cAISelectionListener>& GetSelectionListeners() {
    // Created on the first call, so a listener can be registered even during static
    // initialisation.
    static std::vector<cAISelectionListener> listeners;
    return listeners;
}

void NotifySelectionListeners(cAIButton* g) {
    if (g == nullptr || g->mText == nullptr)
        return;
    const int32_t caret = g->mText->mCaret;
    int32_t start = caret, length = 0;
    if (g == GetActiveInputGadget() && gAnchor != -1) {
        // The anchor may lie on either side of the caret: anchor 5 and caret 2 report start 2,
        // length 3.
        start = std::min(gAnchor, caret);
        length = std::abs(caret - gAnchor);
    }
    // A copy, so a listener may add or remove listeners.
    const std::vector<cAISelectionListener> listeners = GetSelectionListeners();
    // Because the copy is walked, a listener removed during this round is still called in it, so
    // its object must outlive the round.
    for (const cAISelectionListener& listener : listeners)
        if (listener.function != nullptr)
            listener.function(listener.object, g, start, length);
}
