/*
 * Draws a clip's camera frame on an overlay, and its whole camera path into an image.
 * DrawCurrentCameraOverlay asks the installed lookup for visibility and colour, then goes through
 * the storyboard's current drawing to DrawCameraFrame, which turns the clip's current frame into a
 * path position from 0 to 1. DrawCameraFrameAt does the drawing for that route and for
 * DrawClipCameraFrame, whose caller supplies the path and position. Until a lookup is installed,
 * both routes draw nothing.
 */
#include <algorithm>
#include <cmath>

#include "document/camera_overlay.h"
#include "document/clip_frame_rate.h"
#include "document/document.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/shot.h"
#include "image/capsule_scan.h"
#include "image/rgba_block.h"

namespace {

tCameraDisplayLookup gCameraDisplay = nullptr;

// The clip's length on the storyboard; a clip without a record counts its frames.
int32_t ClipLength(const cMultiProject* clip) {
    if (clip->mDrawing != nullptr)
        return clip->mDrawing->GetClipLength();
    // GetLastFrame counts from 0, so 10 means 11 frames; a negative index still gives 1, which
    // keeps this branch from returning 0.
    const int32_t last = clip->GetLastFrame();
    return last < 0 ? 1 : last + 1;
}

cPoint2D Along(const cPoint2D& from, const cPoint2D& to, double f) {
    return from + (to - from) * f;
}

// Each of the four bytes divided by 4.
uint32_t QuarterColour(uint32_t colour) {
    // The shift lets the low two bits of a byte slide into its neighbour and the mask drops them:
    // 0xff8040c0 gives 0x3f201030.
    return (colour >> 2) & 0x3f3f3f3fu;
}

} // namespace

void DrawCameraFrameAt(cMultiProject* clip, cHudContext& overlay, uint32_t colour, const cCameraPath& path, double t) {
    if (clip == nullptr)
        return;
    // std::clamp hands NaN back unchanged, so it becomes 0 before the limits apply.
    t = std::isnan(t) ? 0.0 : std::clamp(t, 0.0, 1.0);
    cPoint2D p[4];
    if (!path.GetFrameCorners(t, p))
        return;
    // The top byte is alpha: a fully transparent passepartout is skipped whatever its other bytes
    // hold. The fill comes before the lines so that it does not cover them.
    const uint32_t passepartout = nMainWindow::Hooks().GetPassepartoutColor();
    if ((passepartout >> 24) != 0)
        overlay.DrawFilledPolygon(p, 4, cHudStyle(passepartout), 1);
    const cHudStyle style(colour);
    for (int32_t i = 0; i < 4; ++i)
        overlay.DrawLine(p[i], p[(i + 1) % 4], style);
    cStoryboard* document = clip->GetStoryboard();
    if (document == nullptr)
        return;
    const cStoryboardCamera& camera = document->GetCamera();
    const cHudStyle quarter(QuarterColour(colour));
    // Lines at 1/8 and 7/8 keep the middle 3/4 of the width, which is a 4:3 area when the frame is
    // 16:9.
    if (camera.show43Border != 0) {
        overlay.DrawDottedLine(4, Along(p[0], p[1], 0.125), Along(p[3], p[2], 0.125), quarter);
        overlay.DrawDottedLine(4, Along(p[0], p[1], 0.875), Along(p[3], p[2], 0.875), quarter);
    }
    if (camera.safeArea != 0) {
        for (const double m : {camera.safeAreaBorderOut, camera.safeAreaBorderIn}) {
            // Margins are shares of the frame's own edges, so the inset turns and zooms with it.
            // On a 160 x 100 frame 0.05 moves each corner 8 along the width and 5 along the
            // height.
            const cPoint2D a = (p[1] - p[0]) * m;
            const cPoint2D b = (p[3] - p[0]) * m;
            const cPoint2D inset[4] = {p[0] + a + b, p[1] - a + b, p[2] - a - b, p[3] + a - b};
            overlay.DrawPolyline(inset, 4, 1, quarter);
        }
    }
}

void cMultiProject::DrawCameraFrame(cHudContext& overlay, uint32_t colour) {
    const int32_t length = ClipLength(this);
    // Dividing by length - 1 puts the last frame on the last key: frame 5 of 11 gives 5 / 10 =
    // 0.5. A clip of one frame would divide by zero and stays at 0.
    const double t = length >= 2 ? std::min(1.0, double(mCurrentFrame) / double(length - 1)) : 0.0;
    DrawCameraFrameAt(this, overlay, colour, mCameraPath, t);
}

bool cMultiProject::GetCameraCorners(double seconds, cPoint2D corners[4]) const {
    const double frames = seconds * GetClipFrameRate(this);
    const int32_t length = ClipLength(this);
    // At 24 frames per second 5/24 s is frame 5, so t is 0.5 in an 11-frame clip. Evaluate limits
    // t to 0..1, so a negative time shows the first key.
    double t = length >= 2 ? frames / double(length - 1) : frames;
    if (frames > length)
        t = 1.0;
    return mCameraPath.GetFrameCorners(t, corners);
}

void cMultiProject::OffsetCameraPath(double dx, double dy) {
    for (cPlacement& point : mCameraPath.mPoints) {
        point.x += dx;
        point.y += dy;
    }
}

bool cStoryboard::cDrawing::GetCameraCorners(double seconds, cPoint2D corners[4]) const {
    return mContent != nullptr && mContent->GetCameraCorners(seconds, corners);
}

void cStoryboard::cDrawing::DrawCameraOverlay(cHudContext& overlay, uint32_t colour) const {
    if (mContent != nullptr)
        mContent->DrawCameraFrame(overlay, colour);
}

void cStoryboard::ForwardToCurrentClip(cHudContext& overlay, uint32_t colour) {
    if (mCurrentDrawing != nullptr)
        mCurrentDrawing->DrawCameraOverlay(overlay, colour);
}

void SetCameraDisplayLookup(tCameraDisplayLookup lookup) {
    gCameraDisplay = lookup;
}

bool GetCameraDisplay(uint32_t& colour) {
    return gCameraDisplay != nullptr && gCameraDisplay(colour);
}

void DrawCurrentCameraOverlay(cHudContext& overlay) {
    uint32_t colour = 0;
    if (!GetCameraDisplay(colour))
        return;
    if (cStoryboard* document = GetCurrentStoryboard())
        document->ForwardToCurrentClip(overlay, colour);
}

void DrawClipCameraFrame(cMultiProject* current, const cCameraPath& path, double t) {
    uint32_t colour = 0;
    if (current == nullptr || !GetCameraDisplay(colour))
        return;
    // Reached only when the camera is shown, so a hidden camera leaves the overlay untouched.
    // Guidelines follow the frame and lie on top of it.
    current->Clear();
    DrawCameraFrameAt(current, *current, colour, path, t);
    if (current->mGuidelines != nullptr)
        nGuidelines::Hooks().DrawList(*current->mGuidelines, *current, *current);
}

void DrawCameraPathOnImage(cRGBABlock& image, const cMultiProject& clip, double x, double y, double width,
                           double height, uint32_t firstColour, uint32_t lastColour, uint32_t pathColour) {
    const cCameraPath& path = clip.mCameraPath;
    // Written as negated comparisons so that a NaN size is refused too; the divisions below need
    // sizes above 0.
    if (path.mPoints.empty() || !image.HasPixels() || !(width > 0) || !(height > 0))
        return;
    const double sx = double(image.Width()) / width;
    const double sy = double(image.Height()) / height;
    auto line = [&](const cPoint2D& a, const cPoint2D& b, uint32_t colour, double radius) {
        // Clip pixels become image pixels here: with a 320-wide image showing 160 clip pixels, a
        // point 40 right of x lands at 80. The radius is already in image pixels and is not
        // scaled.
        FillCapsule(&image, (a.x - x) * sx, (a.y - y) * sy, radius, (b.x - x) * sx, (b.y - y) * sy, radius,
                    ArgbPixel(colour));
    };
    auto frame = [&](double t, uint32_t colour) {
        cPoint2D corners[4];
        path.GetFrameCorners(t, corners);
        for (int32_t i = 0; i < 4; ++i)
            line(corners[i], corners[(i + 1) % 4], colour, 0.5);
    };
    frame(0.0, firstColour);
    if (path.mPoints.size() < 2)
        return;
    frame(1.0, lastColour);
    cPlacement previous;
    path.Evaluate(0.0, &previous);
    // The path is drawn as 100 short strokes between evenly spaced positions, each starting where
    // the one before ended.
    for (int32_t i = 1; i <= 100; ++i) {
        cPlacement next;
        path.Evaluate(i / 100.0, &next);
        line({previous.x, previous.y}, {next.x, next.y}, pathColour, 1.0);
        previous = next;
    }
}
