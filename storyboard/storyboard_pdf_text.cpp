// The storyboard PDF's page furniture (cover text, header, footer, page number), the clips' text boxes and the
// clips' information band (cells) and strip (rows).
#include <hpdf.h>

#include <algorithm>
#include <cmath>

#include "document/color_groups.h"
#include "document/multi_project.h"
#include "document/shot.h"
#include "foundation/time_code.h"
#include "foundation/user_interaction.h"
#include "storyboard/internal/storyboard_pdf_support.h"
#include "storyboard/storyboard_pdf_export.h"

using namespace nStoryboardPdf;
using nBase::nUserInteraction::LocalizedText;

// Font metrics come in thousandths of the font size, so an ascent of 750 at size 8 gives 6 points.
// A null font gives 0, which makes every height built on it collapse rather than fail.
float nStoryboardPdf::PdfAscent(void* font, float size) {
    return font != nullptr ? static_cast<float>(HPDF_Font_GetAscent(static_cast<HPDF_Font>(font))) * size / 1000.0f
                           : 0.0f;
}

// Negative for a usual font, whose descenders lie below the baseline. The layout code relies on
// that sign: ascent minus descent is the line height, and subtracting a descent adds a margin.
float nStoryboardPdf::PdfDescent(void* font, float size) {
    return font != nullptr ? static_cast<float>(HPDF_Font_GetDescent(static_cast<HPDF_Font>(font))) * size / 1000.0f
                           : 0.0f;
}

namespace nStoryboardPdf {

// Turns a text into the bytes the loaded font expects: UTF-8 when utf8 is set, otherwise one
// Windows-1252 byte for each character, with '?' for what that code page lacks. The flag has to
// match the encoding of the font the bytes are shown with.
cPdfText::cPdfText(const cWString& text, bool utf8) {
    if (utf8) {
        const cNarrowText narrow(text, true);
        mBytes.assign(narrow.Data(), size_t(narrow.Length()));
        return;
    }
    // Windows-1252: Latin-1 but for its row 0x80 .. 0x9F, which holds these characters.
    static constexpr char16_t kRow80[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                            0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    mBytes.reserve(size_t(text.Length()));
    for (int32_t i = 0; i < text.Length(); ++i) {
        const char16_t c = text[i];
        char byte = '?';
        // These two ranges have the same codes in both sets. 0x80 to 0x9F is left out because
        // those bytes mean other characters here, so such a control code ends up as '?'.
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            byte = char(c);
        } else if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.Length()) {
            ++i; // a character beyond the basic plane: one '?' for the pair
        } else {
            // The index in the row gives the byte: 0x20AC stands at k = 0 and becomes 0x80, 0x2122
            // at k = 25 becomes 0x99. Without a match the '?' stays.
            for (int32_t k = 0; k < 32; ++k)
                if (kRow80[k] != 0 && kRow80[k] == c)
                    byte = char(0x80 + k);
        }
        mBytes.push_back(byte);
    }
}

} // namespace nStoryboardPdf

namespace {

HPDF_Page PdfPage(void* page) {
    return static_cast<HPDF_Page>(page);
}

// Saves the graphics state and clips to the rectangle; RestoreClip ends it.
void PdfBeginClip(HPDF_Page page, float x, float y, float width, float height) {
    HPDF_Page_GSave(page);
    HPDF_Page_Rectangle(page, x, y, width, height);
    // The clip takes effect only when the path ends, and EndPath ends it without painting, so the
    // rectangle itself leaves no mark.
    HPDF_Page_Clip(page);
    HPDF_Page_EndPath(page);
}

void PdfLine(HPDF_Page page, float x1, float y1, float x2, float y2) {
    HPDF_Page_SetLineWidth(page, 0.3f);
    HPDF_Page_MoveTo(page, x1, y1);
    HPDF_Page_LineTo(page, x2, y2);
    HPDF_Page_Stroke(page);
}

void PdfFrame(HPDF_Page page, float x, float y, float width, float height) {
    HPDF_Page_SetLineWidth(page, 0.3f);
    HPDF_Page_Rectangle(page, x, y, width, height);
    HPDF_Page_Stroke(page);
}

// Text turned a quarter turn counter-clockwise, running upwards from (x, y).
void PdfShowTurnedText(HPDF_Page page, HPDF_Font font, bool utf8Font, float x, float y, float size,
                       const cWString& text) {
    const cPdfText utf8(text, utf8Font);
    HPDF_Page_BeginText(page);
    HPDF_Page_SetFontAndSize(page, font, size);
    // The matrix sends the writing direction to (0, 1) and the glyphs' upward direction to (-1,
    // 0); the tiny terms are as good as zero. So x is the baseline and the ascenders reach to its
    // left, which the strip's x positions allow for.
    HPDF_Page_SetTextMatrix(page, 3.1391647e-7f, 1.0f, -1.0f, 3.1391647e-7f, x, y);
    HPDF_Page_ShowText(page, utf8.Data());
    HPDF_Page_EndText(page);
}

// The length of the first code points of a text in UTF-16 code units (a surrogate pair counts once).
int32_t PdfCodeUnitsOf(const cWString& text, int32_t codePoints) {
    int32_t units = 0;
    for (int32_t n = 0; n < codePoints && units < text.Length(); ++n) {
        const char16_t c = text[units];
        units += (c >= 0xD800 && c < 0xDC00 && units + 1 < text.Length()) ? 2 : 1;
    }
    return units;
}

bool PdfIsBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r' || c == 0x00A0 ||
           c == 0x3000;
}

} // namespace

// (x, y) is the left end of the baseline, not a corner of the text. The call opens its own text
// object, and those can't be nested, so it must not be made between BeginText and EndText.
void cStoryboard::cExportPDF::ShowText(float x, float y, float size, const cWString& text) {
    const cPdfText utf8(text, mFontUtf8);
    HPDF_Page page = PdfPage(mPage);
    HPDF_Page_BeginText(page);
    HPDF_Page_SetFontAndSize(page, static_cast<HPDF_Font>(mFont), size);
    HPDF_Page_TextOut(page, x, y, utf8.Data());
    HPDF_Page_EndText(page);
}

float cStoryboard::cExportPDF::TextWidth(float size, const cWString& text) {
    HPDF_Page page = PdfPage(mPage);
    // The page measures with its current font and size, so they have to be set first. They stay
    // set afterwards; the drawing methods here set their own before they show text.
    HPDF_Page_SetFontAndSize(page, static_cast<HPDF_Font>(mFont), size);
    const cPdfText utf8(text, mFontUtf8);
    return HPDF_Page_TextWidth(page, utf8.Data());
}

// Page furniture.

void cStoryboard::cExportPDF::DrawCoverText() {
    const cWString text = mDocument->GetTitle() + u"\n\n" + mDocument->GetAuthor() + u"\n\n" + mDocument->GetInfo() +
                          u"\n\n" + mDocument->GetNotes();
    cWStringList pieces;
    text.Split(pieces, cWString(u"\n"));
    const float n = static_cast<float>(pieces.Count());
    HPDF_Page page = PdfPage(mPage);
    const float leading = PdfAscent(mFont, 20) - PdfDescent(mFont, 20);
    const cPdfText utf8(text, mFontUtf8);
    HPDF_Page_BeginText(page);
    HPDF_Page_SetFontAndSize(page, static_cast<HPDF_Font>(mFont), 20);
    HPDF_Page_SetTextLeading(page, leading);
    // The top edge is chosen so that the middle of the block lies a third of the way down from
    // mTop to mBottom. With n = 7 and a leading of 24 the block is 168 high and starts 84 above
    // that line. Only the text's own line breaks count in n, not those TextRect adds by wrapping.
    HPDF_Page_TextRect(page, mLeft, mTop - ((mTop - mBottom) * 0.33333334f - n * leading * 0.5f), mRight, mBottom,
                       utf8.Data(), HPDF_TALIGN_CENTER, nullptr);
    HPDF_Page_EndText(page);
}

float cStoryboard::cExportPDF::DrawPageHeader() {
    float x = mLeft + kPdfCm005;
    // The banner is loaded on the first header and kept in mBanner for later pages. Only the
    // endings jpg and png are loaded; with another one, or when loading gives null, the header
    // shows the title alone.
    if (mBanner == nullptr && mBannerImage.GetComponentCount() > 0) {
        const cWString extension = mBannerImage.GetExtensionName();
        if (extension.EqualsNoCase(u"jpg"))
            mBanner = HPDF_LoadJpegImageFromFile(static_cast<HPDF_Doc>(mPdf), mBannerImage.GetNarrowText());
        else if (extension.EqualsNoCase(u"png"))
            mBanner = HPDF_LoadPngImageFromFile(static_cast<HPDF_Doc>(mPdf), mBannerImage.GetNarrowText());
    }
    HPDF_Page page = PdfPage(mPage);
    if (mBanner != nullptr) {
        auto* banner = static_cast<HPDF_Image>(mBanner);
        const float pw = static_cast<float>(HPDF_Image_GetWidth(banner));
        const float ph = static_cast<float>(HPDF_Image_GetHeight(banner));
        if (ph > 0) {
            // Scales the banner to a height of kPdfCm1 and keeps its proportions: 400 by 100
            // pixels become 4 * kPdfCm1 wide. The check for a height above 0 guards this division.
            const float width = pw * (kPdfCm1 / ph);
            HPDF_Page_DrawImage(page, banner, mLeft, mTop - kPdfCm1, width, kPdfCm1);
            x += width;
        }
    }
    const float a = PdfAscent(mFont, 10);
    const float d = PdfDescent(mFont, 10);
    // Puts the middle of the line, from ascent to descent, kPdfCm05 below mTop. With a = 7 and d =
    // -3 the baseline lies 2 below that middle: 7 - 2 = 5 above it and 3 + 2 = 5 below.
    ShowText(x, mTop - kPdfCm05 - (a - d) * 0.5f - d, 10, mDocument->GetTitle());
    // The height is the same with and without a banner, so the content below starts at the same
    // place either way.
    return kPdfCm105;
}

void cStoryboard::cExportPDF::DrawFooterText() {
    if (mFooterText.IsEmpty())
        return;
    // Hangs the footer below the bottom margin: with an ascent of 6 and a descent of -2 the
    // baseline is 8 under mBottom and the tops of the letters are 2 under it.
    ShowText(mLeft + kPdfCm005, mBottom - PdfAscent(mFont, 8) + PdfDescent(mFont, 8), 8, mFooterText);
}

// Writes the label at the left and the number at the right of one field in the top right corner,
// and returns the height to keep free for it. A total of 0 means that no total is shown.
float cStoryboard::cExportPDF::DrawPageNumber(const char* label, int32_t number, int32_t total) {
    const cWString numberText =
        total != 0 ? cWString::Format(u"%d/%d", number, total) : cWString::Format(u"%d", number);
    const cWString labelText = MultiByteToWString(label, 1);
    // The width is taken from sample digits instead of the real number, so the label stays in the
    // same place from page to page.
    const float w = TextWidth(10, cWString(total != 0 ? u"123/123" : u"123")) + TextWidth(10, labelText);
    auto* font = static_cast<HPDF_Font>(mFont);
    float bboxBottom = 0;
    float capHeight = 0;
    if (font != nullptr) {
        bboxBottom = HPDF_Font_GetBBox(font).bottom;
        capHeight = static_cast<float>(HPDF_Font_GetCapHeight(font));
    }
    const float d = PdfDescent(mFont, 10);
    // The box's bottom and the cap height are in thousandths too; the factors bring both to size
    // 10. The bottom is negative for a usual font, so subtracting it adds height.
    const float h = PdfAscent(mFont, 10) - bboxBottom * 0.001f * 10.0f - capHeight * 0.01f;
    const float x0 = mRight - (w + kPdfCm02);
    const float y0 = mTop - (h - d + kPdfCm02);
    HPDF_Page page = PdfPage(mPage);
    const cPdfText labelUtf8(labelText, mFontUtf8);
    const cPdfText numberUtf8(numberText, mFontUtf8);
    HPDF_Page_BeginText(page);
    HPDF_Page_SetFontAndSize(page, font, 10);
    // Label and number share one rectangle, which reaches from mTop + h - kPdfCm02 down to mTop +
    // d - kPdfCm02 and so is h - d high. Only the alignment differs, so a change to one rectangle
    // must be made to the other.
    HPDF_Page_TextRect(page, x0 + kPdfCm01, mTop + h - kPdfCm02, mRight - kPdfCm005, y0 + h, labelUtf8.Data(),
                       HPDF_TALIGN_LEFT, nullptr);
    HPDF_Page_TextRect(page, x0 + kPdfCm01, mTop + h - kPdfCm02, mRight - kPdfCm005, y0 + h, numberUtf8.Data(),
                       HPDF_TALIGN_RIGHT, nullptr);
    HPDF_Page_EndText(page);
    return h - d + kPdfCm02 + kPdfTextInset;
}

// Text boxes.

void cStoryboard::cExportPDF::DrawTexts(cStoryboard::cDrawing* clip, float x1, float x2, float top, float bottom,
                                        bool sideBySide, bool first) {
    struct cKind {
        bool shown;
        uint32_t label;
        const cWString* text;
    };
    const cKind kinds[3] = {{mShowAction, kPdfTextAction, &clip->GetAction()},
                            {mShowDialog, kPdfTextDialog, &clip->GetDialog()},
                            {mShowNotes, kPdfTextNotes, &clip->GetNote()}};
    int32_t m = 0;
    for (const cKind& kind : kinds)
        m += kind.shown ? 1 : 0;
    if (m == 0 || !first) {
        PdfFrame(PdfPage(mPage), x1, bottom, x2 - x1, top - bottom);
        return;
    }
    int32_t placed = 0;
    if (sideBySide) {
        const float w = (x2 - x1) / static_cast<float>(m);
        for (const cKind& kind : kinds) {
            if (!kind.shown)
                continue;
            // placed counts only the boxes drawn, so a kind that is switched off leaves no gap:
            // with action and notes shown in a width of 300, the notes start at 150.
            DrawTextBox(x1 + w * static_cast<float>(placed++), bottom, w, top - bottom, LocalizedText(kind.label),
                        *kind.text);
        }
    } else {
        const float h = (top - bottom) / static_cast<float>(m);
        // y grows upwards, so the boxes are laid from the bottom in reverse order and action ends
        // up on top. In an area 90 high with all three shown, notes start at 0, dialog at 30 and
        // action at 60.
        for (int32_t i = 2; i >= 0; --i) {
            if (!kinds[i].shown)
                continue;
            DrawTextBox(x1, bottom + h * static_cast<float>(placed++), x2 - x1, h, LocalizedText(kinds[i].label),
                        *kinds[i].text);
        }
    }
}

void cStoryboard::cExportPDF::DrawTextBox(float x, float y, float width, float height, const cWString& label,
                                          const cWString& text) {
    HPDF_Page page = PdfPage(mPage);
    PdfFrame(page, x, y, width, height);
    const float left = x + kPdfTextInset;
    const float top = y + height - kPdfTextInset;
    const float right = x + width - kPdfTextInset;
    const float bottom = y + kPdfTextInset;
    // Wrapping uses the same inset edges and size as TextRect below. If they differed, words would
    // be broken for a width other than the one they are drawn in.
    const cWString wrapped = WrapText(label + u":\n" + text, left, top, right, bottom, mFont, 8);
    const cPdfText utf8(wrapped, mFontUtf8);
    HPDF_Page_BeginText(page);
    HPDF_Page_SetFontAndSize(page, static_cast<HPDF_Font>(mFont), 8);
    const HPDF_STATUS status =
        HPDF_Page_TextRect(page, left, top, right, bottom, utf8.Data(), HPDF_TALIGN_LEFT, nullptr);
    HPDF_Page_EndText(page);
    // TextRect reports that the text didn't all fit. What fitted stays on the page, and an
    // ellipsis in the lower right corner marks the rest; it comes after EndText because ShowText
    // opens a text object of its own.
    if (status == HPDF_PAGE_INSUFFICIENT_SPACE) {
        const cWString more(u"...");
        ShowText(x + width - TextWidth(8, more) - kPdfCm01, y - PdfDescent(mFont, 8) + kPdfCm01, 8, more);
    }
}

// Prepares a text for TextRect, which breaks lines only between words: each line is split into
// words, and BreakWord puts blanks into those wider than the box. Line breaks are kept, and every
// word is followed by a blank.
cWString cStoryboard::cExportPDF::WrapText(const cWString& text, float innerLeft, float, float innerRight, float,
                                           void* font, float size) {
    cWString plain = text;
    plain.RemoveChar(u'\r');
    // Dropping the fraction makes the limit a little narrower than the box, never wider.
    const int32_t width = static_cast<int32_t>(innerRight - innerLeft);
    cWString out;
    int32_t start = 0;
    // The test includes the length itself, so an empty text still gives one empty line and a final
    // line break gives an empty line after it.
    while (start <= plain.Length()) {
        int32_t end = plain.FindChar(u'\n', start);
        if (end < 0)
            end = plain.Length();
        // Every blank ends a word, so blanks in a row give empty words.
        int32_t wordStart = start;
        for (int32_t i = start; i <= end; ++i) {
            // The end is tested first, so the character one past the text isn't read when the last
            // line has no line break.
            if (i == end || PdfIsBlank(plain[i])) {
                out += BreakWord(cWString(plain.Text() + wordStart, i - wordStart), width, font, size);
                out += u' ';
                wordStart = i + 1;
            }
        }
        out += u'\n';
        start = end + 1;
    }
    return out;
}

// Cuts a word into the longest pieces that fit the width and joins them with blanks, where
// TextRect can then break. If five letters fit, "abcdefgh" becomes "abcde fgh"; a word that fits
// comes back unchanged.
cWString cStoryboard::cExportPDF::BreakWord(const cWString& word, int32_t width, void* font, float size) {
    cWString rest = word;
    cWString out;
    auto* pdfFont = static_cast<HPDF_Font>(font);
    while (!rest.IsEmpty()) {
        int32_t fitting = 0;
        if (pdfFont != nullptr) {
            // Tries one more code point each round, so a cut never splits a surrogate pair. The
            // bytes are built anew because MeasureText counts bytes, not characters: a piece fits
            // only when all its bytes do.
            for (int32_t n = 1;; ++n) {
                const int32_t units = PdfCodeUnitsOf(rest, n);
                const cPdfText utf8(cWString(rest.Text(), units), mFontUtf8);
                HPDF_REAL realWidth = 0;
                const HPDF_UINT fits = HPDF_Font_MeasureText(pdfFont, reinterpret_cast<const HPDF_BYTE*>(utf8.Data()),
                                                             HPDF_UINT(utf8.Length()), static_cast<HPDF_REAL>(width),
                                                             size, 0, 0, HPDF_FALSE, &realWidth);
                if (fits < HPDF_UINT(utf8.Length()))
                    break;
                fitting = units;
                if (units >= rest.Length())
                    break;
            }
        }
        // Without a font, or when not even the first character fits, the rest goes out whole. This
        // also ends the loop, since no progress could be made.
        if (fitting == 0) {
            out += rest;
            break;
        }
        out += cWString(rest.Text(), fitting);
        rest = cWString(rest.Text() + fitting, rest.Length() - fitting);
        if (!rest.IsEmpty())
            out += u' ';
    }
    return out;
}

// Information band and strip.

int32_t cStoryboard::cExportPDF::FrameOffset(cStoryboard::cDrawing* clip) const {
    if (mFrameReference == 0)
        return mDocument->GetStartFrame();
    if (mFrameReference == 1)
        return clip->GetStoryboardPosition();
    return 0;
}

namespace {

// What band and strip have in common, worked out once by PdfInfoTexts so that both layouts show
// the same. An empty duration means its cell is left out, and the colours count only when filled
// is set.
struct cPdfInfoTexts {
    cWString frame;
    cWString duration;
    cWString numbering;
    cWString title;
    bool first = true;
    bool filled = false;
    float red = 1;
    float green = 1;
    float blue = 1;
};

// Keeps three quarters of the channel's distance from white, so that black text stays readable on
// it. 0 becomes 63, 128 becomes 159 and 255 stays 255, before the division brings them to 0 to 1.
// The mask lets callers pass a shifted colour as it is.
float PdfLighten(uint32_t channel) {
    const int32_t c = static_cast<int32_t>(channel & 0xFF);
    const int32_t lifted = 255 + static_cast<int32_t>(std::floor(3.0 * (c - 255) / 4.0));
    return static_cast<float>(lifted) / 255.0f;
}

} // namespace

namespace {

cPdfInfoTexts PdfInfoTexts(cStoryboard* document, const cStoryboard::cExportPDF::ClipEntry& entry, int32_t offset,
                           bool showColour) {
    cPdfInfoTexts texts;
    cStoryboard::cDrawing* clip = entry.clip;
    const double rate = document->GetFrameRate();
    // Counts from the clip's mark-in and then adds the chosen offset: frame 30 with a mark-in of
    // 10 and an offset of 100 shows as 120.
    texts.frame = FormatFrame(entry.frame - clip->GetMarkInFrame() + offset, rate);
    if (entry.duration != 0)
        texts.duration = FormatFrame(entry.duration, rate);
    // Indexes start at 0 but are printed from 1, so the third of five drawings in the second shot
    // reads "2-3/5". A clip without a shot gets position and count 0.
    const int32_t shot = document->GetShotIndex(clip->mShot) + 1;
    const int32_t position = clip->mShot != nullptr ? clip->mShot->GetDrawingIndex(clip) + 1 : 0;
    const int32_t count = clip->mShot != nullptr ? clip->mShot->CountDrawings() : 0;
    texts.numbering = cWString::Format(u"%d-%d/%d", shot, position, count);
    if (clip->GetContent() != nullptr && !clip->GetContent()->mName.IsEmpty()) {
        texts.title = clip->GetContent()->mName;
    } else {
        texts.title = LocalizedText(kPdfTextShot) + cWString::Format(u" %d", shot) + u" " +
                      LocalizedText(kPdfTextClip) + cWString::Format(u" %d/%d", position, count);
    }
    // A clip spread over several entries shows its numbering and title only on the first one.
    texts.first = entry.count <= 1 || entry.index == 0;
    if (showColour && clip->GetColorIdx() > 0) {
        const uint32_t colour = clip->GetLabelColor();
        texts.filled = true;
        texts.red = PdfLighten(colour >> 16);
        texts.green = PdfLighten(colour >> 8);
        texts.blue = PdfLighten(colour);
    }
    return texts;
}

void PdfFillArea(HPDF_Page page, const cPdfInfoTexts& texts, float x, float y, float width, float height) {
    if (!texts.filled)
        return;
    // Text is painted with the fill colour too, so the colour is set between save and restore;
    // otherwise the texts drawn next would take it on. The area has to be filled before them, or
    // it would cover them.
    HPDF_Page_GSave(page);
    HPDF_Page_SetRGBFill(page, texts.red, texts.green, texts.blue);
    HPDF_Page_Rectangle(page, x, y, width, height);
    HPDF_Page_Fill(page);
    HPDF_Page_GRestore(page);
}

} // namespace

// Draws two rows of height W: numbering and title above, duration and frame below, each in its own
// half. The height follows from the font alone, and the returned 2 * W tells the caller where the
// band ends.
float cStoryboard::cExportPDF::DrawInfoBand(const ClipEntry& entry, float x1, float x2, float top, float) {
    HPDF_Page page = PdfPage(mPage);
    const cPdfInfoTexts texts = PdfInfoTexts(mDocument, entry, FrameOffset(entry.clip), mShowClipColor);
    const float a6 = PdfAscent(mFont, 6), d6 = PdfDescent(mFont, 6), a8 = PdfAscent(mFont, 8),
                d8 = PdfDescent(mFont, 8);
    // A row holds a 6 point label line, an 8 point value line and twice the 8 point descent as
    // margin. With line heights 6 and 8 and d8 = -2 that is 6 + 8 + 4 = 18.
    const float W = (a6 - d6) + (a8 - d8) - 2 * d8;
    const float T = top;
    const float half = (x2 - x1) / 2;
    const float xm = x2 - half;
    PdfFillArea(page, texts, x1, T - 2 * W, x2 - x1, 2 * W);

    // d8 is negative, so this adds a margin on both sides of the value. The start at x2 - lenF -
    // d8 then sets the value flush right, one descent from the edge.
    const float lenF = std::min(TextWidth(8, texts.frame) - 2 * d8, x2 - x1);
    PdfBeginClip(page, xm, T - 2 * W, x2 - xm, W);
    ShowText(xm - d8, T - W - (a6 - d6), 6, LocalizedText(kPdfTextFrame));
    ShowText(x2 - lenF - d8, T - 2 * W - 2 * d8, 8, texts.frame);
    HPDF_Page_GRestore(page);
    PdfLine(page, xm, T - 2 * W, xm, T - W);

    if (!texts.duration.IsEmpty()) {
        const float lenD = std::min(TextWidth(8, texts.duration) - 2 * d8, xm - x1);
        PdfBeginClip(page, xm - half, T - 2 * W, half, W);
        ShowText(xm - half - d8, T - W - (a6 - d6), 6, LocalizedText(kPdfTextDuration));
        ShowText(xm - lenD - d8, T - 2 * W - 2 * d8, 8, texts.duration);
        HPDF_Page_GRestore(page);
        PdfLine(page, xm - half, T - 2 * W, xm - half, T - W);
    }
    PdfLine(page, x1, T - W, x2, T - W);

    if (texts.first) {
        const float lenN = TextWidth(8, texts.numbering) - 2 * d8;
        // Centres the line in the upper row: with W = 18 and a line height of 8, 5 points stay
        // free above and below.
        const float yU = T - (W - (a8 - d8)) / 2 - a8;
        PdfBeginClip(page, x1, T - W, lenN, W);
        ShowText(x1 - d8, yU, 8, texts.numbering);
        HPDF_Page_GRestore(page);
        PdfLine(page, x1 + lenN, T - W, x1 + lenN, T);
        PdfBeginClip(page, x1 + lenN, T - W, x2 - x1 - lenN, W);
        // Centred in what the numbering leaves, moved right by one descent. A title that is too
        // long is cut by the clip and can't run into the numbering.
        ShowText(x1 + lenN + (x2 - x1 - lenN) / 2 - TextWidth(8, texts.title) / 2 - d8, yU, 8, texts.title);
        HPDF_Page_GRestore(page);
    }
    // The outline comes last so that it lies over the coloured area and the ends of the inner
    // lines.
    PdfFrame(page, x1, T - 2 * W, x2 - x1, 2 * W);
    return 2 * W;
}

// The band turned a quarter turn counter-clockwise: its upper row becomes the left column and its
// lower row the right one, with duration in the lower half and frame in the upper. It returns the
// width of both columns.
float cStoryboard::cExportPDF::DrawInfoStrip(const ClipEntry& entry, float x1, float x2, float top, float bottom) {
    HPDF_Page page = PdfPage(mPage);
    auto* font = static_cast<HPDF_Font>(mFont);
    const cPdfInfoTexts texts = PdfInfoTexts(mDocument, entry, FrameOffset(entry.clip), mShowClipColor);
    const float a6 = PdfAscent(mFont, 6), d6 = PdfDescent(mFont, 6), a8 = PdfAscent(mFont, 8),
                d8 = PdfDescent(mFont, 8);
    const float W = (a6 - d6) + (a8 - d8) - 2 * d8;
    const float mid = x1 + W;
    const float hh = (top - bottom) / 2;
    PdfFillArea(page, texts, x1, bottom, 2 * W, top - bottom);

    const float lenF = std::min(x2 - mid, TextWidth(8, texts.frame) - 2 * d8);
    PdfBeginClip(page, mid, top - hh, W, hh);
    PdfShowTurnedText(page, font, mFontUtf8, mid + a6 - d6, top - hh - d8, 6, LocalizedText(kPdfTextFrame));
    PdfShowTurnedText(page, font, mFontUtf8, mid + W + 2 * d8, top + d8 - lenF, 8, texts.frame);
    HPDF_Page_GRestore(page);
    PdfLine(page, mid, top - hh, mid + W, top - hh);

    if (!texts.duration.IsEmpty()) {
        const float lenD = std::min(x2 - mid, TextWidth(8, texts.duration) - 2 * d8);
        PdfBeginClip(page, mid, bottom, W, hh);
        PdfShowTurnedText(page, font, mFontUtf8, mid + a6 - d6, bottom - d8, 6, LocalizedText(kPdfTextDuration));
        PdfShowTurnedText(page, font, mFontUtf8, mid + W + 2 * d8, top - hh + d8 - lenD, 8, texts.duration);
        HPDF_Page_GRestore(page);
    }
    PdfLine(page, mid, bottom, mid, top);

    if (texts.first) {
        const float lenN = TextWidth(8, texts.numbering) - 2 * d8;
        // The baseline of turned text lies to the right of its letters, so the ascent is added
        // here where the band subtracts it.
        const float xN = x1 + (W - (a8 - d8)) / 2 + a8;
        PdfBeginClip(page, x1, bottom, W, lenN);
        PdfShowTurnedText(page, font, mFontUtf8, xN, bottom - d8, 8, texts.numbering);
        HPDF_Page_GRestore(page);
        PdfLine(page, x1, bottom + lenN, mid, bottom + lenN);
        PdfBeginClip(page, x1, bottom + lenN, W, top - bottom - lenN);
        PdfShowTurnedText(page, font, mFontUtf8, xN,
                          bottom + lenN + (top - bottom - lenN) / 2 - TextWidth(8, texts.title) / 2 - d8, 8,
                          texts.title);
        HPDF_Page_GRestore(page);
    }
    PdfFrame(page, x1, bottom, 2 * W, top - bottom);
    return 2 * W;
}

// Stands in for a clip whose picture isn't shown: the strip as usual, then a crossed-out box in
// the remaining width. It returns 0, not the strip's width.
float cStoryboard::cExportPDF::DrawHiddenStrip(const ClipEntry& entry, float x1, float x2, float top, float bottom) {
    const float w2 = DrawInfoStrip(entry, x1, x2, top, bottom);
    HPDF_Page page = PdfPage(mPage);
    const float xh = x1 + w2 + kPdfCm005;
    PdfFrame(page, xh, bottom, x2 - xh, top - bottom);
    PdfLine(page, xh, top, x2, bottom);
    PdfLine(page, x2, top, xh, bottom);
    return 0;
}

float cStoryboard::cExportPDF::DrawHiddenBand(const ClipEntry& entry, float x1, float x2, float top, float bottom) {
    const float w2 = DrawInfoBand(entry, x1, x2, top, bottom);
    HPDF_Page page = PdfPage(mPage);
    const float yh = top - (w2 + kPdfCm005);
    // yh is the upper edge, so the height is negative and the rectangle is drawn downwards to
    // bottom.
    PdfFrame(page, x1, yh, x2 - x1, bottom - yh);
    PdfLine(page, x1, yh, x2, bottom);
    PdfLine(page, x2, yh, x1, bottom);
    return 0;
}
