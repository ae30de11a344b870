/*
 * Draws a slate's texts and logo into a finished frame, working directly on the caller's pixels.
 * BurnCaptions lays everything out from the two border sizes: it fills the bands in the border
 * layout, then passes each enabled text to BurnCaption, and places the logo last, so the logo
 * covers any text it meets. BurnCaption makes the text object and, in the overlay layout, measures
 * it to size the box behind it. Whether the slate as a whole is on is not tested here, so the
 * caller decides that before calling.
 */
#include "formats/slate_captions.h"

#include <ctime>
#include <utility>

#include "document/multi_project.h"
#include "formats/image_files.h"
#include "formats/movie_source.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"

namespace {

constexpr int32_t kLogoWidth = 490;
constexpr int32_t kLogoHeight = 106;
// A logo scaled wider than this is not drawn (its picture would be all but cut away).
constexpr int64_t kMaxLogoWidth = 65536;

// Today's local date in the slate's format.
cWString DateText(int32_t format) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The numbers are those of kSlateDateMonthFirst and kSlateDateYearFirst; any other value falls
    // through to day first.
    const char* pattern = format == 1 ? "%m/%d/%Y" : format == 2 ? "%Y/%m/%d" : "%d/%m/%Y";
    char text[64];
    // strftime returns the length without the terminator, or 0 if the text does not fit, so the
    // write below ends the string in both cases.
    const size_t length = std::strftime(text, sizeof(text), pattern, &local);
    text[length] = '\0';
    return MultiByteToWString(text, 1);
}

// The title's parts chosen by the bits, joined with " - ".
cWString TitleText(cStoryboard::cDrawing* clip, int32_t parts) {
    // May be null; the project title and the clip count are then left out, while the clip name can
    // still appear.
    cStoryboard* document = clip->GetStoryboard();
    cWString title;
    auto add = [&title](const cWString& part) {
        // The separator depends on the text so far, not on the bits, so an empty project title
        // does not leave a leading " - ".
        if (!title.IsEmpty()) {
            title += cWString(u" - ");
        }
        title += part;
    };
    if ((parts & 1) != 0 && document != nullptr) {
        add(document->GetTitle());
    }
    if ((parts & 2) != 0 && clip->GetContent() != nullptr) {
        add(clip->GetContent()->mName);
    }
    if ((parts & 4) != 0 && document != nullptr) {
        // The index counts from 0 and the caption from 1: index 1 of seven clips shows "(2/7)".
        add(cWString::Format(u"(%d/%d)", document->GetDrawingIndex(clip) + 1, document->GetDrawingCount()));
    }
    return title;
}

// One caption: drawn as it is, or in mode 2 on a box reaching from the image's edge to 1 + 2m pixels beyond the
// text, over the b rows of its border (nothing when the text cannot be measured or there is no border).
void BurnCaption(const cSlate& slate, cRGBABlock& image, const cWString& text, double x, double y, int32_t size,
                 int32_t alignment, bool top, int32_t margin, int32_t border) {
    std::unique_ptr<nRender8::cEnhancedText> caption =
        MakeCaptionText(text, slate.GetFontInfo().mFaceName, slate.GetTextColor(), x, y, size, alignment);
    if (caption == nullptr) {
        return;
    }
    // Any layout other than the overlay takes this path, with no box and no measuring.
    if (slate.GetLayout() != kSlateLayoutOverlay) {
        DrawCaptionText(*caption, image);
        return;
    }
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Leaves before drawing the text as well, so an overlay caption never appears without its box.
    if (border == 0 || !caption->GetBounds(image.Width(), image.Height(), x0, y0, x1, y1)) {
        return;
    }
    // The bounds are inclusive, hence the 1.
    const int32_t width = x1 - x0 + 1;
    const int32_t boxTop = top ? 0 : image.Height() - border;
    const int32_t boxBottom = top ? border - 1 : image.Height() - 1;
    const cRGBAPixel background = ArgbPixel(slate.GetBackgroundColor());
    // The box runs from the image's edge, with the text standing one margin inside it. For a text
    // 60 pixels wide and a margin of 10, the left box covers columns 0 to 81; on an image 200
    // wide, the right one covers 119 to 199.
    if (alignment == kCaptionAlignLeft) {
        image.FillRect(0, boxTop, width + 1 + 2 * margin, boxBottom, &background);
    } else {
        image.FillRect(image.Width() - width - 2 * margin - 1, boxTop, image.Width() - 1, boxBottom, &background);
    }
    // Comes after the fill, which would otherwise paint over the text.
    DrawCaptionText(*caption, image);
}

} // namespace

std::unique_ptr<nRender8::cEnhancedText> MakeCaptionText(const cWString& text, const cWString& fontName,
                                                         uint32_t colour, double x, double y, double size,
                                                         int32_t alignment) {
    // The constructor takes the size before the colour, the reverse of this function's order; both
    // are numbers and convert silently, so keep them apart when editing.
    return std::make_unique<nRender8::cEnhancedText>(text, fontName, size, colour, x, y, alignment, 1.0);
}

void DrawCaptionText(nRender8::cEnhancedText& text, cRGBABlock& image) {
    text.Draw(image);
}

std::unique_ptr<cRGBABlock> CreateBuiltInLogoImage() {
    auto logo = std::make_unique<cRGBABlock>(kLogoWidth, kLogoHeight);
    // Callers must be ready for null, which is the result when the block has no pixels.
    if (!logo->HasPixels()) {
        return nullptr;
    }
    // A dark plate with a light frame: the program's mark where no logo of the user's is given.
    const cRGBAPixel plate = ArgbPixel(0xFF202830);
    const cRGBAPixel frame = ArgbPixel(0xFFE8E8E8);
    // The whole area is filled light first; the dark plate, inset by 6 pixels on each side, leaves
    // the rest showing as the frame.
    logo->FillRect(0, 0, kLogoWidth - 1, kLogoHeight - 1, &frame);
    logo->FillRect(6, 6, kLogoWidth - 7, kLogoHeight - 7, &plate);
    // A light square of 58 x 58 pixels: columns and rows 24 to 81.
    logo->FillRect(24, 24, 24 + 57, kLogoHeight - 25, &frame);
    return logo;
}

int32_t BurnCaptions(cStoryboard::cDrawing* clip, const cSlate& slate, cRGBABlock& image, int32_t frame,
                     int32_t horizontalBorder, int32_t verticalBorder) {
    if (clip == nullptr || !image.HasPixels()) {
        return 0;
    }
    const int32_t w = image.Width();
    const int32_t h = image.Height();
    const int32_t a = horizontalBorder;
    const int32_t b = verticalBorder;
    if (slate.GetLayout() == kSlateLayoutBorder) {
        const cRGBAPixel background = ArgbPixel(slate.GetBackgroundColor());
        // FillRect takes inclusive corners, so a band of 0 rows would end before it begins; the
        // tests on b and a skip such bands.
        if (b != 0) {
            image.FillRect(0, 0, w - 1, b - 1, &background);
            image.FillRect(0, h - b, w - 1, h - 1, &background);
        }
        if (a != 0) {
            // The side bands cover just the rows between the top and bottom ones: with h = 120 and
            // b = 30, rows 30 to 89.
            image.FillRect(0, b, a - 1, h - b - 1, &background);
            image.FillRect(w - a, b, w - 1, h - b - 1, &background);
        }
    }
    // All positions follow from the borders. With a = 20, b = 30 and h = 120, the margin is 10,
    // the text size 20, the upper baseline 22 and the lower one 113. Both baselines use integer
    // division, so they fall on whole pixels.
    const int32_t margin = a / 2;
    const int32_t size = int32_t(b * 2.0 / 3.0);
    const double upper = 3 * b / 4;
    const double lower = h - b / 4;
    cStoryboard* document = clip->GetStoryboard();
    if (slate.IsTitleVisible()) {
        BurnCaption(slate, image, TitleText(clip, slate.GetTitleParts()), margin, upper, size, kCaptionAlignLeft, true,
                    margin, b);
    }
    if (slate.IsFrameVisible()) {
        // The label counts from the document's start frame: start 100 and frame 7 show frame 107.
        const int32_t start = document != nullptr ? document->GetStartFrame() : 0;
        BurnCaption(slate, image, FormatFrameLabel(start + frame), w - margin - 1, upper, size, kCaptionAlignRight,
                    true, margin, b);
    }
    if (slate.IsDateVisible()) {
        BurnCaption(slate, image, DateText(slate.GetDateFormat()), margin, lower, size, kCaptionAlignLeft, false,
                    margin, b);
    }
    if (slate.IsAuthorVisible()) {
        const cWString comment = !slate.GetAuthorText().IsEmpty()
                                     ? slate.GetAuthorText()
                                     : (document != nullptr ? document->GetAuthor() : cWString());
        BurnCaption(slate, image, comment, w - margin - 1, lower, size, kCaptionAlignRight, false, margin, b);
    }
    // The logo is drawn in both layouts, without a box. It takes its height from b, so it needs a
    // bottom border.
    if (slate.IsLogoVisible() && b > 0) {
        std::unique_ptr<cRGBABlock> logo;
        if (slate.GetLogoPath().GetComponentCount() > 0) {
            const cFilePath& path = slate.GetLogoPath();
            if (path.Exists()) {
                // The pointer returned by the loader is owned here from now on. A failed load
                // leaves no usable picture, and the built-in one takes over below.
                logo.reset(LoadImageFile(path));
            }
        }
        if (logo == nullptr || !logo->HasPixels()) {
            logo = CreateBuiltInLogoImage();
        }
        if (logo != nullptr && logo->Height() > 0) {
            // Width that keeps the logo's proportions at b rows: 490 x 106 at 30 rows gives 14700
            // / 106 = 138. The product is taken in 64 bits, as a large logo could overflow 32.
            const int64_t o = int64_t(b) * logo->Width() / logo->Height();
            // Scaled apart and then copied, so that a logo wider than the frame is cut at its sides.
            cRGBABlock scaled(o > 0 && o <= kMaxLogoWidth ? int32_t(o) : 0, b);
            // A width of 0, from a very narrow logo or one over the limit, ends here and the frame
            // gets no logo.
            if (scaled.HasPixels()) {
                scaled.Clear();
                logo->ScaleToRect(0, &scaled, 0, 0, 0, int32_t(o), b, 0);
                // Centred: a width of 138 in 200 starts at column 31. A width of 300 gives x =
                // -50, so sx skips the first 50 columns and the copy starts at column 0, with the
                // surplus on the right left to the clipping.
                const int32_t x = int32_t((w - o) / 2);
                const int32_t sx = x < 0 ? -x : 0;
                scaled.CopyRectClipDst(sx, 0, &image, x + sx, h - b - 1, int32_t(o) - sx, b);
            }
        }
    }
    return 0;
}
