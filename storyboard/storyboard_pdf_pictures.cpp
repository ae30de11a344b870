// The storyboard PDF's clip pictures: the full frame with the camera overlay, what the camera sees, and the region
// the camera sweeps over during the clip. Each is rendered into an image, coded as a JPEG in memory and embedded.
#include <hpdf.h>

#include <algorithm>
#include <cmath>

#include "document/camera/camera_render.h"
#include "document/frame_composition.h"
#include "document/multi_project.h"
#include "document/shot.h"
#include "formats/codecs/jpeg_file.h"
#include "foundation/file.h"
#include "foundation/geometry.h"
#include "image/perspective_map.h"
#include "image/rgba_block.h"
#include "storyboard/internal/storyboard_pdf_support.h"
#include "storyboard/storyboard_pdf_export.h"

using namespace nStoryboardPdf;

namespace {

// Makes the clip pictures and places them on the page: a picture is rendered or composed, given
// the camera overlay where wanted, coded by EmbedJpeg and drawn into its box with a thin outline.
// Camera positions come from PdfCameraCornersAt, which takes a time from 0 to 1 over the clip and
// also serves the path bounds and the layout choice. The drawing routines that return a size
// report the room used including margins, and 0 when there is no picture, so that the caller can
// place frame and texts by it.
constexpr double kPdfPathPixelsPerPoint = 4.166666666666666; // 300 pixels per inch
// Used as the line width of the overlay on path pictures: 2.08 pixels at 4.17 pixels a point are
// half a point on paper.
constexpr double kPdfPathOverlayScale = 2.0833333333333335;  // 150/72
// The components run blue, green, red, alpha, so red has its 255 in third place.
const cRGBAPixel kPdfOverlayGreen{0, 255, 0, 255};
const cRGBAPixel kPdfOverlayRed{0, 0, 255, 255};
const cRGBAPixel kPdfOverlayBlue{255, 0, 0, 255};
constexpr uint32_t kPdfOpaqueWhite = 0xFFFFFFFF;

double PdfClipRate(const cStoryboard::cDrawing* clip) {
    const cStoryboard* document = clip->GetStoryboard();
    // A missing storyboard or a rate that is not positive falls back to 30, so the result can be
    // divided by.
    return document != nullptr && document->GetFrameRate() > 0 ? document->GetFrameRate() : 30.0;
}

// A square pen of the width stamped along the line.
void PdfStampLine(cRGBABlock& image, double x0, double y0, double x1, double y1, double width,
                  const cRGBAPixel& colour) {
    const double length = std::hypot(x1 - x0, y1 - y0);
    // Two stamps for each pixel of length, so neighbours lie at most half a pixel apart and leave
    // no hole even with a thin pen. At least one step keeps the division below valid for a line of
    // no length.
    const int32_t steps = std::max(1, static_cast<int32_t>(std::ceil(length * 2)));
    // Half a pixel is the least, so a stamp covers at least one pixel: x = 7.3 gives left 7 and
    // right 8. The edges are cut to the image, so lines may run outside it.
    const double half = std::max(0.5, width * 0.5);
    for (int32_t i = 0; i <= steps; ++i) {
        const double x = x0 + (x1 - x0) * i / steps;
        const double y = y0 + (y1 - y0) * i / steps;
        const int32_t left = std::max(0, static_cast<int32_t>(std::floor(x - half + 0.5)));
        const int32_t right = std::min(image.Width(), static_cast<int32_t>(std::floor(x + half + 0.5)));
        const int32_t top = std::max(0, static_cast<int32_t>(std::floor(y - half + 0.5)));
        const int32_t bottom = std::min(image.Height(), static_cast<int32_t>(std::floor(y + half + 0.5)));
        for (int32_t py = top; py < bottom; ++py) {
            for (int32_t px = left; px < right; ++px)
                image.At(px, py) = colour;
        }
    }
}

// The camera overlay: the frame at time t in green; over a path region also the first frame in blue, the last in
// red and the way of the frame's centre in blue. Clip pixels (x, y) land at ((x - ox) * sx, (y - oy) * sy).
void PdfDrawOverlay(cRGBABlock& image, const cStoryboard::cDrawing* clip, double t, bool wholePath, double ox,
                    double oy, double sx, double sy, double lineWidth) {
    const auto draw = [&](const cPoint2D(&c)[4], const cRGBAPixel& colour) {
        for (int32_t i = 0; i < 4; ++i) {
            const cPoint2D& a = c[i];
            // The index wraps, so the last side leads back to the first corner and closes the
            // frame.
            const cPoint2D& b = c[(i + 1) % 4];
            PdfStampLine(image, (a.x - ox) * sx, (a.y - oy) * sy, (b.x - ox) * sx, (b.y - oy) * sy, lineWidth, colour);
        }
    };
    cPoint2D corners[4];
    if (wholePath) {
        cPoint2D previous;
        for (int32_t step = 0; step <= 100; ++step) {
            if (!PdfCameraCornersAt(clip, step / 100.0, corners))
                return;
            // Corners 0 and 2 lie opposite each other, so their midpoint is the centre even when
            // the frame is turned.
            const cPoint2D centre((corners[0].x + corners[2].x) * 0.5, (corners[0].y + corners[2].y) * 0.5);
            if (step > 0) {
                PdfStampLine(image, (previous.x - ox) * sx, (previous.y - oy) * sy, (centre.x - ox) * sx,
                             (centre.y - oy) * sy, lineWidth, kPdfOverlayBlue);
            }
            previous = centre;
            if (step == 0)
                draw(corners, kPdfOverlayBlue);
        }
        // The array still holds the corners of step 100, the end of the clip, so they are not
        // asked for again.
        draw(corners, kPdfOverlayRed);
    }
    // Drawn last, so the current frame lies on top of the path lines.
    if (PdfCameraCornersAt(clip, t, corners))
        draw(corners, kPdfOverlayGreen);
}

// Turns a frame number into the time PdfCameraCornersAt expects. The last frame is length - 1 and
// gives 1: in a clip of 101 frames, frame 25 gives 0.25. A clip of one frame would divide by zero
// and gives 0, and frames outside the clip are held to its ends.
double PdfNormalisedTime(const cStoryboard::cDrawing* clip, int32_t frame) {
    const int32_t length = clip->GetClipLength();
    if (length < 2)
        return 0.0;
    return std::clamp(static_cast<double>(frame) / (length - 1), 0.0, 1.0);
}

} // namespace

// Gives the camera's four corners in clip pixels at t from 0 to 1. It returns false for no clip or
// a clip without content and then leaves the corners as they were.
bool nStoryboardPdf::PdfCameraCornersAt(const cStoryboard::cDrawing* clip, double t, cPoint2D (&corners)[4]) {
    const cMultiProject* content = clip != nullptr ? clip->GetContent() : nullptr;
    if (content == nullptr)
        return false;
    const int32_t length = std::max(clip->GetClipLength(), 1);
    // The reverse of PdfNormalisedTime, in seconds: t = 0.5 in a clip of 61 frames at 30 a second
    // is frame 30, or 1 second. For a single frame t moves within that frame.
    const double seconds = (length >= 2 ? t * (length - 1) : t) / PdfClipRate(clip);
    GetClipCameraCorners(content, seconds, corners);
    return true;
}

// The upright box around the camera frame at 101 evenly spaced times. The clip must not be null,
// since its storyboard is asked for first. Without content the result is the document camera's
// frame at the origin, or zero without a storyboard.
void nStoryboardPdf::PdfCameraPathBounds(const cStoryboard::cDrawing* clip, double& minX, double& minY, double& maxX,
                                         double& maxY) {
    cStoryboard* document = clip->GetStoryboard();
    minX = 0;
    minY = 0;
    maxX = document != nullptr ? document->GetCamera().width : 0;
    maxY = document != nullptr ? document->GetCamera().height : 0;
    cPoint2D corners[4];
    bool any = false;
    for (int32_t step = 0; step <= 100; ++step) {
        if (!PdfCameraCornersAt(clip, step / 100.0, corners))
            return;
        for (const cPoint2D& p : corners) {
            // The first corner replaces the fallback instead of widening it; otherwise the origin
            // would always be part of the box.
            if (!any) {
                minX = maxX = p.x;
                minY = maxY = p.y;
                any = true;
            }
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
    }
}

// Codes the picture as a JPEG of quality 75 and hands it to the PDF. The resulting handle belongs
// to the libharu document, so callers do not free it.
bool cStoryboard::cExportPDF::EmbedJpeg(const cRGBABlock& image, void*& pdfImage) {
    pdfImage = nullptr;
    cFileMemory coded;
    // The memory file is closed before its bytes are read, and a failed close counts as a failed
    // coding.
    const bool compressed = CompressJpegToMemory(75, &coded, &image) == 1 && coded.Close() == 0;
    const uint8_t* bytes = compressed ? coded.GetData() : nullptr;
    const int64_t size = bytes != nullptr ? coded.Size() : 0;
    // An empty or failed coding reaches libharu as it is, which reports it as an error of the export.
    static const HPDF_BYTE kNothing[1] = {0};
    pdfImage =
        HPDF_LoadJpegImageFromMem(static_cast<HPDF_Doc>(mPdf), bytes != nullptr ? bytes : kNothing, HPDF_UINT(size));
    return pdfImage != nullptr;
}

bool cStoryboard::cExportPDF::RenderFullFrameJpeg(const ClipEntry& entry, void*& image, float& width, float& height) {
    image = nullptr;
    cRGBABlock picture(mDocument->GetWidth(), mDocument->GetHeight());
    // ComposeFrame reports failure with 0, whereas RenderCamera further down reports success with
    // 0.
    if (!picture.HasPixels() || entry.clip->ComposeFrame(entry.frame, picture, kComposeWithBackground) == 0)
        return false;
    if (mShowCameraFrame) {
        const double aspect = mDocument->GetPixelAspectRatio() > 0 ? mDocument->GetPixelAspectRatio() : 1.0;
        // The picture is later scaled in height by the pixel aspect ratio, so the line is drawn
        // thicker when that ratio is below 1: at 0.5 it is 2 pixels wide, and horizontal lines
        // still come out 1 high.
        PdfDrawOverlay(picture, entry.clip, PdfNormalisedTime(entry.clip, entry.frame), false, 0, 0, 1.0, 1.0,
                       std::max(1.0, 1.0 / aspect));
    }
    if (!EmbedJpeg(picture, image))
        return false;
    width = static_cast<float>(picture.Width());
    // Corrects for pixels that are not square, so only the proportion of width to height matters
    // to the callers. A ratio of 0 gives no height, which they treat as no picture.
    height = static_cast<float>(picture.Height() * mDocument->GetPixelAspectRatio());
    return true;
}

bool cStoryboard::cExportPDF::RenderCameraViewJpeg(const ClipEntry& entry, void*& image, float& width, float& height) {
    image = nullptr;
    const cStoryboardCamera& camera = mDocument->GetCamera();
    // A clip without content would give a black picture as if it had been rendered.
    if (entry.clip->GetContent() == nullptr)
        return false;
    cRGBABlock picture(camera.width, camera.height);
    if (!picture.HasPixels())
        return false;
    const double rate = mDocument->GetFrameRate() > 0 ? mDocument->GetFrameRate() : 30.0;
    // Two rates are at work: the first argument prefers the camera's own rate, while the frame's
    // time is always counted at the document's. Frame 45 at 30 a second is 1.5 seconds.
    if (entry.clip->RenderCamera(camera.frameRate > 0 ? camera.frameRate : rate, 0, picture, entry.frame / rate, false,
                                 kComposeWithBackground) != 0)
        return false;
    if (!EmbedJpeg(picture, image))
        return false;
    width = static_cast<float>(picture.Width());
    height = static_cast<float>(picture.Height() * camera.pixelAspectRatio);
    return true;
}

namespace {

// Scales a picture into the box less its margins, against the left edge and centred in height.
// Both pw and ph have to be above 0, which the callers check.
float PdfFitPicture(HPDF_Page page, HPDF_Image image, float pw, float ph, float x1, float x2, float top, float bottom) {
    const float x = x1 + kPdfCm005;
    const float y0 = bottom + kPdfCm005;
    const float aw = x2 - kPdfCm005 - x;
    const float ah = top - kPdfCm005 - y0;
    float w = 0;
    float h = 0;
    // Tests whether the picture at full height would be too wide. A 400 by 200 picture in an area
    // of 100 by 80 would be 160 wide, so it becomes 100 by 50 and moves up by 15.
    if (ah / ph * pw > aw) {
        w = aw;
        h = aw / pw * ph;
    } else {
        h = ah;
        w = ah / ph * pw;
    }
    const float y = y0 + (ah - h) * 0.5f;
    HPDF_Page_DrawImage(page, image, x, y, w, h);
    HPDF_Page_SetLineWidth(page, 0.1f);
    HPDF_Page_Rectangle(page, x, y, w, h);
    HPDF_Page_Stroke(page);
    // The extra lets the caller frame the picture with its margins.
    return w + kPdfCm01;
}

} // namespace

float cStoryboard::cExportPDF::DrawFullFrameImage(const ClipEntry& entry, float x1, float x2, float top, float bottom) {
    void* image = nullptr;
    float pw = 0, ph = 0;
    if (!RenderFullFrameJpeg(entry, image, pw, ph) || pw <= 0 || ph <= 0)
        return 0;
    return PdfFitPicture(static_cast<HPDF_Page>(mPage), static_cast<HPDF_Image>(image), pw, ph, x1, x2, top, bottom);
}

float cStoryboard::cExportPDF::DrawCameraViewImage(const ClipEntry& entry, float x1, float x2, float top,
                                                   float bottom) {
    void* image = nullptr;
    float pw = 0, ph = 0;
    if (!RenderCameraViewJpeg(entry, image, pw, ph) || pw <= 0 || ph <= 0)
        return 0;
    return PdfFitPicture(static_cast<HPDF_Page>(mPage), static_cast<HPDF_Image>(image), pw, ph, x1, x2, top, bottom);
}

namespace {

// A view-mode-0 cell with band, picture and text boxes; cameraView picks the picture.
void PdfDrawCell(cStoryboard::cExportPDF& pdf, const cStoryboard::cExportPDF::ClipEntry& entry, float x1, float x2,
                 float top, float bottom, bool cameraView) {
    auto* page = static_cast<HPDF_Page>(pdf.mPage);
    const float b = pdf.DrawInfoBand(entry, x1, x2, top, bottom);
    const float yi = top - (b + kPdfCm005);
    const bool texts = pdf.TextsShown();
    const float s = texts ? 2.0f : 1.0f;
    // Lower edge of the picture box: halfway down with texts, the cell's bottom without.
    const float yp = yi - (yi - bottom) / s;
    const float ax1 = x1 + kPdfCm005;
    const float ax2 = x2 - kPdfCm005;
    const float abot = yp + kPdfCm005;
    const float atop = yi - kPdfCm005;
    void* image = nullptr;
    float pw = 0, ph = 0;
    const bool rendered =
        cameraView ? pdf.RenderCameraViewJpeg(entry, image, pw, ph) : pdf.RenderFullFrameJpeg(entry, image, pw, ph);
    float t = 0;
    if (rendered && pw > 0 && ph > 0) {
        const float aw = ax2 - ax1;
        const float ah = atop - abot;
        float h = aw / pw * ph;
        // Full width is tried first. A 400 by 300 picture in an area of 100 by 40 would be 75
        // high, so it is cut to 40 and its width becomes about 53.
        if (h > ah)
            h = ah;
        const float w = h / ph * pw;
        const float x = ax1 + (aw - w) * 0.5f;
        // Above texts the picture sits at the top of its box, so that unused height goes to the
        // texts; alone it is centred.
        const float y = texts ? atop - h : abot + (ah - h) * 0.5f;
        HPDF_Page_DrawImage(page, static_cast<HPDF_Image>(image), x, y, w, h);
        HPDF_Page_SetLineWidth(page, 0.1f);
        HPDF_Page_Rectangle(page, x, y, w, h);
        HPDF_Page_Stroke(page);
        t = texts ? h + kPdfCm01 : yi - yp;
    }
    HPDF_Page_SetLineWidth(page, 0.3f);
    // With texts the frame hugs the picture's height. If nothing was rendered, t is still 0: the
    // frame shrinks to a line and the texts start right below it.
    HPDF_Page_Rectangle(page, x1, yi - t, x2 - x1, t);
    HPDF_Page_Stroke(page);
    if (texts)
        pdf.DrawTexts(entry.clip, x1, x2, yi - (t + kPdfCm005), bottom, false, entry.index == 0);
}

} // namespace

void cStoryboard::cExportPDF::DrawCellFullFrame(const ClipEntry& entry, float x1, float x2, float top, float bottom) {
    PdfDrawCell(*this, entry, x1, x2, top, bottom, false);
}

void cStoryboard::cExportPDF::DrawCellCameraView(const ClipEntry& entry, float x1, float x2, float top, float bottom) {
    PdfDrawCell(*this, entry, x1, x2, top, bottom, true);
}

// Draws the region the camera sweeps over, with margins round it. Fit 0 keeps the full width and
// returns the height used, fit 1 keeps the full height and returns the width used, and any other
// value fills the box. When the box has other proportions, the region shown is widened rather than
// the picture distorted.
float cStoryboard::cExportPDF::DrawCameraPathImage(const ClipEntry& entry, float x1, float x2, float top, float bottom,
                                                   int32_t fit) {
    const float ax1 = x1 + kPdfCm005;
    const float ax2 = x2 - kPdfCm005;
    const float atop = top - kPdfCm005;
    const float abot = bottom + kPdfCm005;
    const float aw = ax2 - ax1;
    const float ah = atop - abot;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    PdfCameraPathBounds(entry.clip, minX, minY, maxX, maxY);
    const double pa = mDocument->GetPixelAspectRatio() > 0 ? mDocument->GetPixelAspectRatio() : 1.0;
    // The region gets 10 units of air on each side. Its y values are multiplied by the pixel
    // aspect ratio, so both axes have the same scale while the box is fitted.
    float bx0 = static_cast<float>(minX - 10);
    float bx1 = static_cast<float>(maxX + 10);
    float by0 = static_cast<float>(pa * minY - 10);
    float by1 = static_cast<float>(pa * maxY + 10);
    float bw = bx1 - bx0;
    float bh = by1 - by0;
    // The fitting below divides by these sizes, so an empty region or box ends here.
    if (bw <= 0 || bh <= 0 || aw <= 0 || ah <= 0)
        return 0;
    float w = aw;
    float h = ah;
    if (fit == 0) {
        h = aw / bw * bh;
        if (h > ah) {
            h = ah;
            const float w2 = ah / bh * bw;
            // Widens the region equally on both sides until it has the box's proportions. With an
            // area of 200 by 100 and a region of 300 by 300, w2 is 100 and grow 150, so the region
            // becomes 600 by 300.
            const float grow = (aw - w2) / w2 * bw * 0.5f;
            bx0 -= grow;
            bx1 += grow;
        }
        w = aw;
    } else if (fit == 1) {
        w = ah / bh * bw;
        if (w > aw) {
            w = aw;
            const float h2 = aw / bw * bh;
            const float grow = (ah - h2) / h2 * bh * 0.5f;
            by0 -= grow;
            by1 += grow;
        }
        h = ah;
    } else {
        float h2 = aw / bw * bh;
        float w2 = aw;
        if (h2 > ah) {
            h2 = ah;
            w2 = ah / bh * bw;
        }
        // At least one of the two amounts is zero, apart from rounding. An area of 200 by 100 with
        // a region of 600 by 100 gives h2 = 33.3 and growY = 100, so the region becomes 600 by
        // 300.
        const float growY = (ah - h2) / h2 * bh * 0.5f;
        const float growX = (aw - w2) / w2 * bw * 0.5f;
        by0 -= growY;
        by1 += growY;
        bx0 -= growX;
        bx1 += growX;
        w = aw;
        h = ah;
    }
    // Taken again because the region has grown; the overlay's scale depends on the new size.
    bw = bx1 - bx0;
    bh = by1 - by0;
    // The picture's size in pixels follows from its size on paper: 100 points give 416 pixels. A
    // box too small for one pixel gives no picture.
    const int32_t pixelWidth = static_cast<int32_t>(std::floor(w * kPdfPathPixelsPerPoint));
    const int32_t pixelHeight = static_cast<int32_t>(std::floor(h * kPdfPathPixelsPerPoint));
    if (pixelWidth <= 0 || pixelHeight <= 0)
        return 0;
    // Both images start out white, so parts of the destination that the mapping leaves alone stay
    // white.
    cRGBABlock destination = cRGBABlock::ConstructFilled(pixelWidth, pixelHeight, &kPdfOpaqueWhite);
    cRGBABlock source = cRGBABlock::ConstructFilled(mDocument->GetWidth(), mDocument->GetHeight(), &kPdfOpaqueWhite);
    if (!destination.HasPixels() || !source.HasPixels())
        return 0;
    if (entry.clip->ComposeFrame(entry.frame, source, kComposeWithBackground) == 0)
        return 0;
    // Takes the pixel aspect ratio out again, since the source image is addressed in its own
    // pixels.
    const double sy0 = by0 / pa;
    const double sy1 = by1 / pa;
    {
        const double dw = pixelWidth;
        const double dh = pixelHeight;
        // Maps the region's four corners in the clip onto the four corners of the destination.
        // This has to be finished before the overlay is drawn, which would otherwise be painted
        // over.
        nImage8::cPerspectiveWrappingPixel map(&source, &destination, cPoint2D(bx0, sy0), cPoint2D(bx1, sy0),
                                               cPoint2D(bx1, sy1), cPoint2D(bx0, sy1), cPoint2D(0, 0), cPoint2D(dw, 0),
                                               cPoint2D(dw, dh), cPoint2D(0, dh), 1, 0, 0, 256, false);
    }
    // The same region and scale as the mapping, so the lines meet the picture: destination pixels
    // per clip pixel, with the height again counted without the aspect ratio.
    PdfDrawOverlay(destination, entry.clip, PdfNormalisedTime(entry.clip, entry.frame), true, bx0, sy0, pixelWidth / bw,
                   pixelHeight / (bh / pa), kPdfPathOverlayScale);
    void* image = nullptr;
    if (!EmbedJpeg(destination, image))
        return 0;
    float x = ax1;
    float y = abot;
    if (fit == 0) {
        // Placed at the top of the box, so the height left over lies in one piece below it, where
        // the caller puts the texts.
        y = atop - h;
        x = ax1 + (aw - w) * 0.5f;
    } else if (fit == 1) {
        y = abot + (ah - h) * 0.5f;
        x = ax1;
    } else {
        y = abot + (ah - h) * 0.5f;
        x = ax1 + (aw - w) * 0.5f;
    }
    auto* page = static_cast<HPDF_Page>(mPage);
    HPDF_Page_DrawImage(page, static_cast<HPDF_Image>(image), x, y, w, h);
    HPDF_Page_SetLineWidth(page, 0.1f);
    HPDF_Page_Rectangle(page, x, y, w, h);
    HPDF_Page_Stroke(page);
    // The height is what callers with fit 0 need to place the texts beneath.
    return (fit == 1 ? w : h) + kPdfCm01;
}
