// The storyboard PDF's eight page layouts: clips in cells (view mode 0) or rows (view mode 1), with full-frame,
// camera-path (in a fixed grid or in variable cells) or camera-view pictures.
#include <hpdf.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "document/shot.h"
#include "foundation/geometry.h"
#include "foundation/user_interaction.h"
#include "storyboard/internal/storyboard_pdf_support.h"
#include "storyboard/storyboard_pdf_export.h"

using namespace nStoryboardPdf;

namespace {

// Draws the clip pages of the storyboard PDF after a cover page, with one pass over the collected
// entries per export. The six fixed layouts share two grid functions and differ only in the
// picture asked for, while the two variable layouts first give each clip a span and a kind and
// then pack the spans twice, once to count pages and once to draw. Both packings have to follow
// the same rule, or the page totals no longer match the pages. Positions hang on mTop, which the
// page helpers lower below the header, so geometry is worked out after a page is opened. An error
// or a cancel ends a layout early with the same 0 as a finished run.
enum ePdfPicture : int32_t { kPdfPictureFullFrame = 0, kPdfPictureCameraPath = 2, kPdfPictureCameraView = 3 };

// Strokes the outer frame of a picture area. The y given is the lower edge, since PDF coordinates
// grow upwards, so callers pass the bottom and a positive height.
void PdfStrokeFrame(void* page, float x, float y, float width, float height) {
    auto* pdfPage = static_cast<HPDF_Page>(page);
    HPDF_Page_SetLineWidth(pdfPage, 0.3f);
    HPDF_Page_Rectangle(pdfPage, x, y, width, height);
    HPDF_Page_Stroke(pdfPage);
}

// The gauge of a layout: opened at once with an empty title; Advance is true when the user cancels.
class cPdfLayoutGauge {
public:
    explicit cPdfLayoutGauge(int32_t total) {
        nBase::nUserInteraction::cProgressBarInterface* holder = nullptr;
        mBar.reset(nBase::nUserInteraction::CreateProgressBar(holder));
        // No bar may come back; the layout then runs without one and Advance stays false.
        if (mBar != nullptr) {
            mBar->SetTitle(cWString());
            mBar->SetTotal(total);
            mBar->Show();
        }
    }
    // Hiding the bar here covers the early returns of the layouts as well as their normal end.
    ~cPdfLayoutGauge() {
        if (mBar != nullptr)
            mBar->Hide();
    }
    cPdfLayoutGauge(const cPdfLayoutGauge&) = delete;
    cPdfLayoutGauge& operator=(const cPdfLayoutGauge&) = delete;
    // Called once for each entry drawn, so the position runs up to the total given to the
    // constructor. Without a bar the position is not counted.
    bool Advance() { return mBar != nullptr && mBar->SetPosition(++mPosition); }

private:
    std::unique_ptr<nBase::nUserInteraction::cProgressBarInterface> mBar;
    int32_t mPosition = 0;
};

// A span from a measure, cut toward zero and limited; a measure that is no number (a camera of no size) gives lo.
int32_t PdfSpanOf(double value, int32_t lo, int32_t hi) {
    // Written as a negated comparison because a NaN fails every comparison: it lands here and
    // gives lo instead of reaching the cast.
    if (!(value >= lo))
        return lo;
    // The upper limit is tested before the cast, so an infinite ratio gives hi. With limits 1 and
    // 3, 2.9 gives 2 and 7.5 gives 3.
    return value >= hi ? hi : static_cast<int32_t>(value);
}

// Integer division rounded up for counts that are not negative: 7 clips at 3 a page give (7 + 2) /
// 3 = 3 pages. A divisor of zero or less gives 0 instead of a division by zero.
int32_t PdfCeilDiv(int32_t a, int32_t b) {
    return b > 0 ? (a + b - 1) / b : 0;
}

void PdfCoverPage(cStoryboard::cExportPDF& pdf) {
    pdf.NewPage();
    const float h = pdf.DrawPageHeader();
    pdf.DrawFooterText();
    // Lowered before the cover text is drawn, so that the text finds mTop already below the
    // header. A negative height counts as none.
    pdf.mTop -= std::max(h, 0.0f);
    pdf.DrawCoverText();
}

void PdfClipPage(cStoryboard::cExportPDF& pdf, int32_t number, int32_t total) {
    pdf.NewPage();
    const float g = pdf.DrawPageNumber("Page", number, total);
    const float h = pdf.DrawPageHeader();
    pdf.DrawFooterText();
    // Page number and header share the strip at the top, so only the taller of the two is taken
    // off, not their sum.
    pdf.mTop -= std::max(h, g);
}

// The fixed grid of view mode 1: columns of n rows.
int32_t PdfLayoutRowsFixed(cStoryboard::cExportPDF& pdf, ePdfPicture picture) {
    PdfCoverPage(pdf);
    std::vector<cStoryboard::cExportPDF::ClipEntry> entries;
    pdf.CollectClips(entries);
    const int32_t count = static_cast<int32_t>(entries.size());
    cPdfLayoutGauge gauge(count);
    // The two settings swap their roles here: mClipsPerLine is the number of rows in a column and
    // mLinesPerPage the number of columns. Both have to be at least 1, because they divide the
    // page and the loops advance only through them.
    const int32_t n = pdf.mClipsPerLine;
    const int32_t c = pdf.mLinesPerPage;
    const int32_t pages = PdfCeilDiv(count, n * c);
    const bool texts = pdf.TextsShown();
    int32_t next = 0;
    // The loop ends when the entries run out, not at a page count; pages is only the total printed
    // with the page number.
    for (int32_t p = 1; next < count; ++p) {
        PdfClipPage(pdf, p, pages);
        if (pdf.Failed())
            return 0;
        for (int32_t k = 0; k < c && next < count; ++k) {
            // One gap is added to the width before dividing, so each column carries its own gap
            // and the last one still ends at mRight. With a width of 500, a gap of 20 and two
            // columns, colW is 260 and the columns are 0 to 240 and 260 to 500.
            const float colW = (pdf.mRight - pdf.mLeft + kPdfCm05) / static_cast<float>(c);
            const float x1 = pdf.mLeft + static_cast<float>(k) * colW;
            const float x2 = x1 + colW - kPdfCm05;
            // Entries run down a column before the next column starts.
            for (int32_t m = 0; m < n && next < count; ++m) {
                const cStoryboard::cExportPDF::ClipEntry& entry = entries[size_t(next++)];
                // The n rows have n - 1 gaps between them. A height of 310 with three rows and a
                // gap of 5 leaves 100 a row, and the second row starts 105 below mTop.
                const float rowH =
                    (pdf.mTop - pdf.mBottom - static_cast<float>(n - 1) * kPdfCm005) / static_cast<float>(n);
                const float T = pdf.mTop - (rowH + kPdfCm005) * static_cast<float>(m);
                const float B = T - rowH;
                // Taken from the entry's own index, not from its place on the page.
                const bool first = entry.index == 0;
                if (entry.clip->IsHidden()) {
                    pdf.DrawHiddenStrip(entry, x1, x2, T, B);
                } else {
                    const float s = pdf.DrawInfoStrip(entry, x1, x2, T, B);
                    // The picture starts to the right of the info strip, whose width is whatever
                    // DrawInfoStrip reports.
                    const float xi = x1 + kPdfCm005 + s;
                    if (picture == kPdfPictureCameraPath) {
                        // Fit 2 below makes the camera-path picture fill its box, so the width is
                        // known beforehand: half of what is left beside texts, otherwise all of
                        // it.
                        const float w = (x2 - xi) / (texts ? 2.0f : 1.0f);
                        pdf.DrawCameraPathImage(entry, xi, xi + w, T, B, 2);
                        PdfStrokeFrame(pdf.mPage, xi, B, w, T - B);
                        if (texts)
                            pdf.DrawTexts(entry.clip, xi + w, x2, T, B, true, first);
                    } else if (texts) {
                        // These pictures keep their proportions and may need less than the half
                        // offered. The returned width places both the frame and the texts, so the
                        // texts move up to a narrow picture; a picture that could not be made
                        // returns 0 and leaves them nearly the whole width.
                        const float pw = picture == kPdfPictureFullFrame
                                             ? pdf.DrawFullFrameImage(entry, xi, (xi + x2) * 0.5f, T, B)
                                             : pdf.DrawCameraViewImage(entry, xi, (xi + x2) * 0.5f, T, B);
                        PdfStrokeFrame(pdf.mPage, xi, B, pw, T - B);
                        pdf.DrawTexts(entry.clip, xi + pw + kPdfCm005, x2, T, B, true, first);
                    } else {
                        // Without texts the returned width is not needed: the frame goes round the
                        // whole area, however wide the picture came out.
                        if (picture == kPdfPictureFullFrame)
                            pdf.DrawFullFrameImage(entry, xi, x2, T, B);
                        else
                            pdf.DrawCameraViewImage(entry, xi, x2, T, B);
                        PdfStrokeFrame(pdf.mPage, xi, B, x2 - xi, T - B);
                    }
                }
                // An error is tested first, so a failed entry no longer moves the gauge.
                if (pdf.Failed() || gauge.Advance())
                    return 0;
            }
        }
    }
    return 0;
}

// The fixed grid of view mode 0: rows of n cells.
int32_t PdfLayoutCellsFixed(cStoryboard::cExportPDF& pdf, ePdfPicture picture) {
    PdfCoverPage(pdf);
    std::vector<cStoryboard::cExportPDF::ClipEntry> entries;
    pdf.CollectClips(entries);
    const int32_t count = static_cast<int32_t>(entries.size());
    cPdfLayoutGauge gauge(count);
    // A row has at least three cells, whatever smaller number is set: 1, 2 and 3 all give 3, while
    // 5 stays 5.
    const int32_t n = pdf.mClipsPerLine < 4 ? 3 : pdf.mClipsPerLine;
    const int32_t r = pdf.mLinesPerPage;
    const int32_t pages = PdfCeilDiv(count, n * r);
    const bool texts = pdf.TextsShown();
    int32_t next = 0;
    for (int32_t p = 1; next < count; ++p) {
        PdfClipPage(pdf, p, pages);
        if (pdf.Failed())
            return 0;
        for (int32_t l = 0; l < r && next < count; ++l) {
            // Same trick as for the columns of the other grid: the height includes one extra gap,
            // which B takes back, so the lowest row ends on mBottom.
            const float rowH = (pdf.mTop - pdf.mBottom + kPdfCm03) / static_cast<float>(r);
            const float T = pdf.mTop - static_cast<float>(l) * rowH;
            const float B = T - rowH + kPdfCm03;
            for (int32_t m = 0; m < n && next < count; ++m) {
                const cStoryboard::cExportPDF::ClipEntry& entry = entries[size_t(next++)];
                // The gaps between cells come off the width first. A width of 320 with three cells
                // and a gap of 10 gives cells of 100, starting at 0, 110 and 220 from mLeft.
                const float cellW =
                    (pdf.mRight - pdf.mLeft - static_cast<float>(n - 1) * kPdfCm03) / static_cast<float>(n);
                const float x1 = pdf.mLeft + (cellW + kPdfCm03) * static_cast<float>(m);
                const float x2 = x1 + cellW;
                if (entry.clip->IsHidden()) {
                    pdf.DrawHiddenBand(entry, x1, x2, T, B);
                } else if (picture == kPdfPictureCameraPath) {
                    const float b = pdf.DrawInfoBand(entry, x1, x2, T, B);
                    // The picture hangs below the info band. With texts it takes the upper half of
                    // the height left and the texts go under it.
                    const float yi = T - (b + kPdfCm005);
                    const float ih = (yi - B) / (texts ? 2.0f : 1.0f);
                    pdf.DrawCameraPathImage(entry, x1, x2, yi, yi - ih, 2);
                    PdfStrokeFrame(pdf.mPage, x1, yi - ih, x2 - x1, ih);
                    if (texts)
                        pdf.DrawTexts(entry.clip, x1, x2, yi - kPdfCm005 - ih, B, false, entry.index == 0);
                } else if (picture == kPdfPictureFullFrame) {
                    // This and the camera view draw the whole cell themselves, including band,
                    // frame and texts, so nothing is added here.
                    pdf.DrawCellFullFrame(entry, x1, x2, T, B);
                } else {
                    pdf.DrawCellCameraView(entry, x1, x2, T, B);
                }
                if (pdf.Failed() || gauge.Advance())
                    return 0;
            }
        }
    }
    return 0;
}

// How far the camera travels: the bounds over the clip (pw, ph) and the smallest frame (sw, sh).
struct cPdfTravel {
    double pw = 0;
    double ph = 0;
    double sw = 0;
    double sh = 0;
    double r = 1;
};

// Collects the numbers on which both layout choosers decide. They are in clip pixels and not
// corrected for the pixel aspect ratio.
cPdfTravel PdfMeasureTravel(cStoryboard::cExportPDF& pdf, cStoryboard::cDrawing* clip) {
    cPdfTravel travel;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    PdfCameraPathBounds(clip, minX, minY, maxX, maxY);
    travel.pw = maxX - minX;
    travel.ph = maxY - minY;
    // Overwrites the same four variables, so the path's width and height have to be taken before
    // this call.
    pdf.FindSmallestCameraFrame(clip, minX, minY, maxX, maxY);
    travel.sw = maxX - minX;
    travel.sh = maxY - minY;
    // Width over height of the region the camera covers; a region without height counts as square
    // to avoid dividing by zero.
    travel.r = travel.ph > 0 ? travel.pw / travel.ph : 1.0;
    return travel;
}

} // namespace

// Looks for the moment the camera frame is smallest and returns the upright box around it. A frame
// that is turned at that moment therefore gives a box larger than its own sides.
void cStoryboard::cExportPDF::FindSmallestCameraFrame(cStoryboard::cDrawing* clip, double& minX, double& minY,
                                                      double& maxX, double& maxY) {
    // The fallback, kept when the clip yields no corners: a frame of the document camera's size at
    // the origin.
    minX = 0;
    minY = 0;
    maxX = mDocument->GetCamera().width;
    maxY = mDocument->GetCamera().height;
    cPoint2D corners[4];
    const auto take = [&](const cPoint2D(&c)[4]) {
        minX = maxX = c[0].x;
        minY = maxY = c[0].y;
        for (const cPoint2D& p : c) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
    };
    // Diagonal times one side, which depends on neither position nor rotation. It is not the area
    // but grows with the square of the scale, which is enough to compare: 400 by 300 gives 500 *
    // 400 = 200000, and half that size gives 250 * 200 = 50000.
    const auto measure = [](const cPoint2D(&c)[4]) { return c[0].Distance(c[2]) * c[0].Distance(c[1]); };
    if (!PdfCameraCornersAt(clip, 0.0, corners))
        return;
    take(corners);
    double best = measure(corners);
    // The result of the corner call can be ignored here, since its failure depends on the clip and
    // not on t, and the call for 0 has already succeeded.
    for (double t = 0.01; t <= 1; t += 0.01) {
        PdfCameraCornersAt(clip, t, corners);
        const double size = measure(corners);
        // Only a strictly smaller frame replaces the best, so a camera that never changes size
        // keeps its first frame.
        if (size < best) {
            best = size;
            take(corners);
        }
    }
}

// Chooses how many row units a clip takes and how picture and texts share them, where a is the
// width between the margins and b the height of one unit. Kinds 0 and 2 put the picture in the
// left half, 1 in the upper two thirds, 3 in the left two thirds; 4 is a hidden clip and 5 no
// clip. LayoutRowsVariable branches on these numbers, so both have to change together.
void cStoryboard::cExportPDF::ChooseRowLayout(cStoryboard::cDrawing* clip, int32_t& span, int32_t& kind, float a,
                                              float b) {
    if (clip == nullptr) {
        span = 1;
        kind = 5;
        return;
    }
    if (clip->IsHidden()) {
        // A span of 0 makes the layout drop the entry, so it is neither drawn nor counted.
        span = mShowHiddenClips ? 1 : 0;
        kind = 4;
        return;
    }
    const cPdfTravel m = PdfMeasureTravel(*this, clip);
    // The camera hardly moves: the path is less than 1.3 times the smallest frame both ways. For a
    // frame 1000 wide, a path 1200 wide still counts as resting and one of 1300 does not.
    if (m.pw < 1.3 * m.sw && m.ph < 1.3 * m.sh) {
        kind = 0;
        span = 1;
        return;
    }
    if (!TextsShown()) {
        kind = 2;
        // The number of units at which a full-width box gets the path's proportions, cut down to
        // 1, 2 or 3. With a = 500, b = 200 and a square path this is 2.5, so the clip takes 2
        // units.
        span = PdfSpanOf(a / b / m.r, 1, 3);
        return;
    }
    // Little sideways travel leaves a mostly vertical path, so the clip gets height by the number
    // of frames it spans. Taking 0.5 off before rounding up rounds to the nearest number with
    // halves going down: 2.5 gives 2 and 2.6 gives 3.
    if (m.pw < 1.5 * m.sw) {
        kind = 2;
        span = PdfSpanOf(std::ceil(m.ph / m.sh - 0.5), 2, 3);
        return;
    }
    struct cCandidate {
        double value;
        int32_t kind;
        int32_t span;
    };
    const double da = a;
    const double db = b;
    // Each value is the width over height of the picture box that its kind and span would give:
    // half the width over 1, 2 or 3 units, the full width over two thirds of 2 units, or two
    // thirds of the width over 2 or 3 units.
    const cCandidate candidates[6] = {{da * 0.5 / db, 0, 1},
                                      {da * 0.5 / (2 * db), 2, 2},
                                      {da * 0.5 / (3 * db), 2, 3},
                                      {1.5 / (2 * db) * da, 1, 2},
                                      {static_cast<float>(a * 0.6666667f / (2 * b)), 3, 2},
                                      {static_cast<float>(a * 0.6666667f / (3 * b)), 3, 3}};
    size_t best = 0;
    // The box nearest in proportion to the path wins, and the earlier one on a tie. With a = 600
    // and b = 200 the values are 1.5, 0.75, 0.5, 2.25, 1 and about 0.67, so a path of proportion 2
    // takes kind 1 with 2 units.
    for (size_t i = 1; i < 6; ++i) {
        if (std::fabs(candidates[i].value - m.r) < std::fabs(candidates[best].value - m.r))
            best = i;
    }
    kind = candidates[best].kind;
    span = candidates[best].span;
}

// The counterpart for cells, where a is the width of one cell unit, b a height, and the span
// counts units across. Kinds 0 and 1 put the picture above the texts, 2 in the left half, 3 in the
// left two thirds; 4 and 5 mean the same as for rows.
void cStoryboard::cExportPDF::ChooseCellLayout(cStoryboard::cDrawing* clip, int32_t& span, int32_t& kind, float a,
                                               float b) {
    if (clip == nullptr) {
        span = 1;
        kind = 5;
        return;
    }
    if (clip->IsHidden()) {
        span = mShowHiddenClips ? 1 : 0;
        kind = 4;
        return;
    }
    const cPdfTravel m = PdfMeasureTravel(*this, clip);
    const double da = a;
    const double db = b;
    // The quotient is the proportion of a picture box one unit wide and half of b high. One unit
    // is enough when the path is wider in shape than that box and at most 1.3 times the longer
    // side of the smallest frame.
    if (m.pw <= 1.3 * std::max(m.sw, m.sh) && m.r > da * 2 / db) {
        kind = 0;
        span = 1;
        return;
    }
    if (!TextsShown()) {
        kind = 1;
        // Widens the cell with the path's proportion relative to one unit. For a proportion of
        // 1.75 and a / b = 0.5 this is 3.5 - 1.2 = 2.3, so 2 units. Without texts the drawing uses
        // the span but not the kind.
        span = PdfSpanOf(m.r / (da / db) - 1.2, 1, 3);
        return;
    }
    if (m.ph <= 1.3 * m.sh) {
        kind = 1;
        // A mostly horizontal path gets a unit for each frame width it spans, rounded with halves
        // going down and held to 2 or 3.
        span = PdfSpanOf(std::ceil(m.pw / m.sw - 0.5), 2, 3);
        return;
    }
    // Movement both ways, but at most 2.3 frames in either direction, is settled without comparing
    // proportions.
    if (!(m.ph > 2.3 * m.sh) && !(m.pw > 2.3 * m.sw)) {
        kind = 1;
        span = 2;
        return;
    }
    span = 2;
    // For two units, kind 2 offers a box a wide and b high, and kind 1 one of 2a by b / 2, hence
    // 4a / b. The nearest to the path's proportion is taken, with kinds holding the kind at the
    // same index.
    const double candidates[3] = {da / db, 4 * da / db, 1.5 * da / db};
    const int32_t kinds[3] = {2, 1, 3};
    size_t best = 0;
    for (size_t i = 1; i < 3; ++i) {
        if (std::fabs(candidates[i] - m.r) < std::fabs(candidates[best] - m.r))
            best = i;
    }
    kind = kinds[best];
}

int32_t cStoryboard::cExportPDF::LayoutRowsFullFrame() {
    return PdfLayoutRowsFixed(*this, kPdfPictureFullFrame);
}

int32_t cStoryboard::cExportPDF::LayoutRowsCameraPath() {
    return PdfLayoutRowsFixed(*this, kPdfPictureCameraPath);
}

int32_t cStoryboard::cExportPDF::LayoutRowsCameraView() {
    return PdfLayoutRowsFixed(*this, kPdfPictureCameraView);
}

int32_t cStoryboard::cExportPDF::LayoutCellsFullFrame() {
    return PdfLayoutCellsFixed(*this, kPdfPictureFullFrame);
}

int32_t cStoryboard::cExportPDF::LayoutCellsCameraPath() {
    return PdfLayoutCellsFixed(*this, kPdfPictureCameraPath);
}

int32_t cStoryboard::cExportPDF::LayoutCellsCameraView() {
    return PdfLayoutCellsFixed(*this, kPdfPictureCameraView);
}

int32_t cStoryboard::cExportPDF::LayoutRowsVariable() {
    PdfCoverPage(*this);
    std::vector<ClipEntry> collected;
    CollectClips(collected);
    // A clip can span three units, so a column needs at least three. With fewer, such a clip would
    // not fit an empty column and the drawing loop would never get past it.
    const int32_t n = std::max(3, mClipsPerLine);
    const int32_t c = mLinesPerPage;
    std::vector<ClipEntry> entries;
    int32_t columns = 0;
    int32_t used = n + 1;
    // Each entry is copied on purpose: span and kind are filled in on the copy, and only entries
    // that take room go on to the list that is drawn.
    for (ClipEntry entry : collected) {
        ChooseRowLayout(entry.clip, entry.span, entry.kind, mRight - mLeft, (mTop - mBottom) / static_cast<float>(n));
        if (entry.span <= 0)
            continue;
        // A new column starts when the entry no longer fits. With n = 4, spans 2, 1 and 2 fill the
        // first column to 3 and send the last entry to a second one.
        if (columns == 0 || used + entry.span > n) {
            ++columns;
            used = 0;
        }
        used += entry.span;
        entries.push_back(entry);
    }
    // Counted after dropping, so gauge and pages know nothing of clips left out.
    const int32_t count = static_cast<int32_t>(entries.size());
    cPdfLayoutGauge gauge(count);
    const int32_t pages = PdfCeilDiv(columns, c);
    const bool texts = TextsShown();
    int32_t next = 0;
    for (int32_t p = 1; next < count; ++p) {
        PdfClipPage(*this, p, pages);
        if (Failed())
            return 0;
        for (int32_t k = 0; k < c && next < count; ++k) {
            const float colW = (mRight - mLeft + kPdfCm05) / static_cast<float>(c);
            const float x1 = mLeft + static_cast<float>(k) * colW;
            const float x2 = x1 + colW - kPdfCm05;
            int32_t sum = 0;
            // Repeats the packing of the first pass for this column, which keeps the number of
            // columns equal to the one counted there.
            for (int32_t i = next; i < count && sum + entries[size_t(i)].span <= n; ++i)
                sum += entries[size_t(i)].span;
            // A column that takes just sum rows stretches them over the full height; taking at
            // least mClipsPerLine keeps a short column from being blown up. Rows is never below 1
            // nor above n, so the loop below takes exactly the entries summed here.
            const int32_t rows = next + sum < count ? std::max(sum, 1) : std::max(sum, mClipsPerLine);
            const float rowH = (mTop - mBottom - static_cast<float>(rows - 1) * kPdfCm01) / static_cast<float>(rows);
            int32_t rowsUsed = 0;
            while (next < count && rowsUsed + entries[size_t(next)].span <= rows) {
                const ClipEntry& entry = entries[size_t(next++)];
                const float span = static_cast<float>(entry.span);
                const float T = mTop - (rowH + kPdfCm01) * static_cast<float>(rowsUsed);
                // An entry also covers the gaps between its own units: with a unit of 100 and a
                // gap of 3, a span of 2 is 203 high.
                const float B = T - span * rowH - (span - 1) * kPdfCm01;
                rowsUsed += entry.span;
                const bool first = entry.index == 0;
                if (entry.kind == 4) {
                    DrawHiddenStrip(entry, x1, x2, T, B);
                } else {
                    const float s = DrawInfoStrip(entry, x1, x2, T, B);
                    const float xi = x1 + kPdfCm005 + s;
                    if (!texts) {
                        DrawCameraPathImage(entry, xi, x2, T, B, 2);
                        PdfStrokeFrame(mPage, xi, B, x2 - xi, T - B);
                    } else if (entry.kind == 1) {
                        // With fit 0 the picture keeps the full width and uses only the height it
                        // needs, up to two thirds. The returned height sets the frame and the top
                        // of the texts, which get the rest; their flag says whether that rest is
                        // wider than high.
                        const float pictureH = DrawCameraPathImage(entry, xi, x2, T, T - (T - B) * 0.6666667f, 0);
                        PdfStrokeFrame(mPage, xi, T - pictureH, x2 - xi, pictureH);
                        DrawTexts(entry.clip, xi, x2, T - pictureH, B, x2 - xi > T - pictureH - B, first);
                    } else if (entry.kind == 3) {
                        const float w = (x2 - xi) * 0.6666667f;
                        DrawCameraPathImage(entry, xi, xi + w, T, B, 2);
                        PdfStrokeFrame(mPage, xi, B, w, T - B);
                        DrawTexts(entry.clip, xi + w, x2, T, B, x2 - xi - w > T - B, first);
                    } else {
                        // Reached by kinds 0 and 2, which differ in span but share the
                        // half-and-half split.
                        const float w = (x2 - xi) * 0.5f;
                        DrawCameraPathImage(entry, xi, xi + w, T, B, 2);
                        PdfStrokeFrame(mPage, xi, B, w, T - B);
                        DrawTexts(entry.clip, xi + w, x2, T, B, true, first);
                    }
                }
                if (Failed() || gauge.Advance())
                    return 0;
            }
        }
    }
    return 0;
}

int32_t cStoryboard::cExportPDF::LayoutCellsVariable() {
    PdfCoverPage(*this);
    std::vector<ClipEntry> collected;
    CollectClips(collected);
    // As with the rows, three units are the least that takes the widest clip.
    const int32_t n = std::max(3, mClipsPerLine);
    const int32_t r = mLinesPerPage;
    std::vector<ClipEntry> entries;
    int32_t rows = 0;
    int32_t used = 0;
    for (ClipEntry entry : collected) {
        ChooseCellLayout(entry.clip, entry.span, entry.kind, (mRight - mLeft) / static_cast<float>(n), mTop - mBottom);
        if (entry.span <= 0)
            continue;
        // A row may overshoot n by one unit, after which it is closed. With n = 3, spans 2, 2 and
        // 1 put the first two in one row of 4 units and the last in a new row.
        if (rows == 0 || used > n || used + entry.span > n + 1) {
            ++rows;
            used = 0;
        }
        used += entry.span;
        entries.push_back(entry);
    }
    const int32_t count = static_cast<int32_t>(entries.size());
    cPdfLayoutGauge gauge(count);
    const int32_t pages = PdfCeilDiv(rows, r);
    const bool texts = TextsShown();
    int32_t next = 0;
    for (int32_t p = 1; next < count; ++p) {
        PdfClipPage(*this, p, pages);
        if (Failed())
            return 0;
        for (int32_t l = 0; l < r && next < count; ++l) {
            const float rowH = (mTop - mBottom + kPdfCm05) / static_cast<float>(r);
            const float T = mTop - static_cast<float>(l) * rowH;
            const float B = T - rowH + kPdfCm05;
            // The entries of the row: while they fit, and one more that overshoots by a unit at most.
            int32_t sum = 0;
            int32_t taken = 0;
            for (int32_t i = next; i < count; ++i) {
                const int32_t span = entries[size_t(i)].span;
                if (sum + span <= n) {
                    sum += span;
                    ++taken;
                    continue;
                }
                if (sum + span <= n + 1) {
                    sum += span;
                    ++taken;
                }
                break;
            }
            // Rows followed by more entries share the full width among exactly their units, so an
            // overshooting row gets narrower units. The last row counts at least mClipsPerLine
            // units, so a single remaining clip is not spread over the page.
            const int32_t cols = next + taken < count ? std::max(sum, 1) : std::max(sum, mClipsPerLine);
            const float unit = (mRight - mLeft - static_cast<float>(cols - 1) * kPdfCm01) / static_cast<float>(cols);
            int32_t colsUsed = 0;
            for (int32_t placed = 0; placed < taken && next < count; ++placed) {
                const ClipEntry& entry = entries[size_t(next++)];
                const float span = static_cast<float>(entry.span);
                const float x1 = mLeft + (unit + kPdfCm01) * static_cast<float>(colsUsed);
                // The gaps inside the span belong to the entry, so its right edge lines up with
                // that of single units.
                const float x2 = x1 + span * unit + (span - 1) * kPdfCm01;
                colsUsed += entry.span;
                const bool first = entry.index == 0;
                if (entry.kind == 4) {
                    DrawHiddenBand(entry, x1, x2, T, B);
                } else {
                    const float b = DrawInfoBand(entry, x1, x2, T, B);
                    const float yi = T - (b + kPdfCm005);
                    if (!texts) {
                        DrawCameraPathImage(entry, x1, x2, yi, B, 2);
                        PdfStrokeFrame(mPage, x1, B, x2 - x1, yi - B);
                    } else if (entry.kind == 0 || entry.kind == 1) {
                        // The picture gets at most the upper half, and the texts start where it
                        // really ends. Kinds 0 and 1 differ only in the flag: kind 0 never reports
                        // its text area as wide.
                        const float pictureH = DrawCameraPathImage(entry, x1, x2, yi, (yi - B) * 0.5f + B, 0);
                        PdfStrokeFrame(mPage, x1, yi - pictureH, x2 - x1, pictureH);
                        DrawTexts(entry.clip, x1, x2, yi - pictureH, B, entry.kind == 1 && x2 - x1 > yi - pictureH - B,
                                  first);
                    } else if (entry.kind == 2) {
                        // The half is shortened a little to make room for the gap before the
                        // texts, which start kPdfCm005 beyond the frame.
                        const float w = (x2 - x1) * 0.5f - kPdfCm0025;
                        DrawCameraPathImage(entry, x1, x1 + w, yi, B, 2);
                        PdfStrokeFrame(mPage, x1, B, w, yi - B);
                        DrawTexts(entry.clip, x1 + w + kPdfCm005, x2, yi, B, x2 - (x1 + w + kPdfCm005) > yi - B, first);
                    } else {
                        const float w = (x2 - x1) * 0.6666667f;
                        DrawCameraPathImage(entry, x1, x1 + w, yi, B, 2);
                        PdfStrokeFrame(mPage, x1, B, w, yi - B);
                        DrawTexts(entry.clip, x1 + w, x2, yi, B, x2 - x1 - w > yi - B, first);
                    }
                }
                if (Failed() || gauge.Advance())
                    return 0;
            }
        }
    }
    return 0;
}
