#pragma once
// The overlay surface of one canvas view: the picture of the view (the base image, drawn by the window), a
// transparent overlay image that the on-canvas drawing (handles, guides, rubber bands, labels, warped previews) goes
// into through cHudContext, and the screen surface into which the two are composed for a repaint of the window. The
// rectangles that changed go into the window's requester straight: the base copied, or the overlay composed over it
// on the way. Four transforms map canvas (clip) points and directions to view pixels and back.
//
// User-interface thread only.
#include <cstdint>

#include "document/neighbours.h"
#include "foundation/matrix.h"
#include "image/rgba_block.h"

class cAIRequester;
class cPCPixelBlock;
struct cOwedRect;

class cHud : public cHudContext {
public:
    // Handle types of DrawHandle.
    static constexpr int32_t kHandleSquare = 0;
    static constexpr int32_t kHandleDiagonalCross = 1;
    static constexpr int32_t kHandlePlus = 2;
    static constexpr int32_t kHandleCircle = 3;
    static constexpr int32_t kHandleChevronUp = 4;
    static constexpr int32_t kHandleChevronDown = 5;
    static constexpr int32_t kHandleChevronLeft = 6;
    static constexpr int32_t kHandleChevronRight = 7;
    static constexpr int32_t kHandleCrossHair = 8;

    // Text placement bits of DrawText.
    static constexpr uint32_t kPlaceAbove = 1;
    static constexpr uint32_t kPlaceBelow = 2;
    static constexpr uint32_t kPlaceLeft = 4;
    static constexpr uint32_t kPlaceRight = 8;

    // Every image starts cleared and the whole view dirty; the transforms are the identity.
    cHud(int32_t width, int32_t height);
    ~cHud() override;
    cHud(const cHud&) = delete;
    cHud& operator=(const cHud&) = delete;

    int32_t Width() const { return mWidth; }
    int32_t Height() const { return mHeight; }
    // False when an image could not be had (the view then draws nothing).
    bool IsUsable() const;

    // The four transforms, as the view gives them: canvas (clip) points to view pixels and back, and the view's
    // rotation and flip alone (no zoom, no translation) for directions, and back.
    void SetTransforms(const cMatrix3& canvasToScreen, const cMatrix3& screenToCanvas,
                       const cMatrix3& canvasToScreenDirection, const cMatrix3& screenToCanvasDirection);
    const cMatrix3& CanvasToScreenMatrix() const { return mCanvasToScreen; }
    const cMatrix3& ScreenToCanvasMatrix() const { return mScreenToCanvas; }
    // The point views rotate about; the view centre until set.
    cPoint2D GetPivot() const { return mPivot; }
    void SetPivot(const cPoint2D& pivot) { mPivot = pivot; }

    bool IsOverlayEmpty() const { return mOverlayEmpty; }
    const cRGBABlock& BaseImage() const { return mBase; }
    // The base image for a drawing that reports what it changes through MarkDirty itself.
    cRGBABlock& Base() { return mBase; }
    const cRGBABlock& OverlayImage() const { return mOverlay; }
    // The composed picture as last flushed (null when the surface could not be made). While the overlay is empty
    // that is the base image itself. FlushPending composes into the requester instead (the surface follows at the
    // next Flush).
    const cRGBABlock* ScreenImage() const;

    // The pending (dirty) rectangle in view pixels, inclusive corners in any order; it grows with every drawing.
    void MarkDirty(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    void MarkAllDirty() { MarkDirty(0, 0, mWidth - 1, mHeight - 1); }
    bool IsDirty() const { return mDirty; }
    // x, y, width, height of the pending rectangle clamped to the view; false when nothing is pending.
    bool GetDirtyRect(int32_t rect[4]) const;

    // The canvas (base) image for drawing the picture into: the whole view, or the rectangle, becomes pending.
    cRGBABlock* GetCanvasImage();
    cRGBABlock* GetCanvasImage(int32_t x, int32_t y, int32_t width, int32_t height);

    // Composes the overlay over the base into the screen surface for the pending rectangle and clears it.
    void Flush();
    // Shows the pending rectangle in the requester with the view's top-left corner at (x, y) (requester pixels),
    // and clears it.
    void FlushPending(cAIRequester* requester, int32_t x, int32_t y);
    // Flushes, then shows a rectangle of the composed picture at (destX, destY) of the requester, clipped to the view
    // and to the requester.
    void CopyToRequester(cAIRequester* requester, int32_t sourceX, int32_t sourceY, int32_t destX, int32_t destY,
                         int32_t width, int32_t height);
    // Flushes, then copies a rectangle of the composed picture into another image, clipped to both.
    void DrawIntoImage(cRGBABlock* image, int32_t sourceX, int32_t sourceY, int32_t destX, int32_t destY, int32_t width,
                       int32_t height);

    // Maps the whole image (or its quadrilateral of source corners) in perspective onto four view-pixel corners of
    // the canvas image, replacing the pixels there: sampled nearest without smoothing, else filtered (quality 1 the
    // finest). The covered box becomes pending.
    void WarpImage(const cRGBABlock& image, const cPoint2D (&corners)[4], bool smooth, int32_t quality);
    void WarpImage(const cRGBABlock& image, const cPoint2D (&source)[4], const cPoint2D (&corners)[4], bool smooth,
                   int32_t quality);

    // The colour shown at a view pixel (overlay over base); opaque red outside the view.
    cRGBAPixel GetPixel(int32_t column, int32_t row) const;

    // While a modal requester dims the view: on, the base and overlay are saved and dimmed with the toolkit's
    // requester effect; the removal puts the saved images back. Both make the whole view pending.
    void ApplyRequesterEffect(bool on);
    void RemoveRequesterEffect(bool on);

    // The handle of a type and size (0-255) at a canvas point moved by an offset in view pixels.
    void DrawHandle(const cPoint2D& position, const cPoint2D& screenOffset, int32_t type, uint32_t colour,
                    int32_t size);
    // A segment between two view-pixel points, clipped to the view and drawn into the overlay.
    void DrawScreenSegment(double x0, double y0, double x1, double y1, uint32_t colour);

    // cHudContext: canvas coordinates unless said otherwise.
    void Clear() override;
    void DrawLine(const cPoint2D& from, const cPoint2D& to, const cHudStyle& style) override;
    void DrawQuadraticCurve(const cPoint2D& start, const cPoint2D& control, const cPoint2D& end,
                            const cHudStyle& style) override;
    void DrawPolyline(const cPoint2D* points, int32_t count, uint8_t closed, const cHudStyle& style) override;
    void DrawPointHandle(const cPoint2D& point, int32_t kind, const cHudStyle& style, uint8_t highlighted) override;
    void DrawHandleAt(const cPoint2D& point, int32_t kind, const cHudStyle& style, int32_t size) override;
    void DrawHandle(const cPoint2D& point, const cPoint2D& screenOffset, int32_t kind, const cHudStyle& style,
                    int32_t size) override;
    void DrawOffsetLine(const cPoint2D& anchor, const cPoint2D& offsetA, const cPoint2D& offsetB,
                        const cHudStyle& style) override;
    void DrawText(const cPoint2D& point, const char* text, uint32_t placement, const cHudStyle& style) override;
    void DrawEllipse(const cPoint2D& centre, double radiusX, double radiusY, double rotation, const cHudStyle& style,
                     uint8_t screenUnits) override;
    void DrawArc(const cPoint2D& centre, double radiusX, double radiusY, double rotation, double fromAngle,
                 double toAngle, const cHudStyle& style, uint8_t screenUnits) override;
    void DrawGrid(const cPoint2D& offset, double cellWidth, double cellHeight, const cHudStyle& style) override;
    // The fixed symbol around the view centre.
    void DrawAnimatorDisk(const cHudStyle& style) override;
    void DrawWarpedImage(const cRGBABlock& image, const cPoint2D& p1, const cPoint2D& p2, const cPoint2D& p3,
                         const cPoint2D& p4, double opacity) override;
    // Anti-aliased fill of the polygon, or with outside set of everything it does not cover.
    void DrawFilledPolygon(const cPoint2D* points, int32_t count, const cHudStyle& style, uint8_t outside) override;
    cPoint2D CanvasToScreen(const cPoint2D& point) override;
    cPoint2D ScreenToCanvas(const cPoint2D& point) override;
    cPoint2D CanvasToScreenVector(const cPoint2D& direction) override;
    cPoint2D ScreenToCanvasVector(const cPoint2D& direction) override;
    cPoint2D ScreenDelta(const cPoint2D& from, const cPoint2D& to) override;

private:
    // One clipped segment in view pixels rasterised into the overlay.
    void RasteriseSegment(double x0, double y0, double x1, double y1, uint32_t colour);
    void PlotOverlay(int32_t x, int32_t y, uint32_t colour);
    // The ellipse (or arc) outline: points from parameter `from` while below `to`, joined, and a last segment to the
    // point at `end`.
    void DrawConic(const cPoint2D& centre, double rx, double ry, double sa, double ca, double from, double to,
                   double end, bool screenSized, uint32_t colour, bool arcForm);
    void Segment(const cPoint2D& a, const cPoint2D& b, bool screenSpace, uint32_t colour);
    // Shows a rectangle in the requester: on the screen straight from the base and the overlay as they are, owed to
    // the requester's back buffer, where nothing lies over it; otherwise `picture` (with `over` composed over it) is
    // copied into the back buffer and flushed.
    void Show(const cRGBABlock* picture, const cRGBABlock* over, cAIRequester* requester, int32_t sourceX,
              int32_t sourceY, int32_t destX, int32_t destY, int32_t width, int32_t height);
    // Copies an owed rectangle into the back buffer: the base, with the overlay composed over it when it holds any.
    static void SettleOwed(void* owner, cRGBABlock* pixels, const cOwedRect& rect);
    // Has the requester last shown straight take in what it is owed.
    void SettleDebt();

    int32_t mWidth;
    int32_t mHeight;
    cPoint2D mCentre;
    cPoint2D mPivot;
    cMatrix3 mCanvasToScreen;
    cMatrix3 mScreenToCanvas;
    cMatrix3 mDirectionToScreen;
    cMatrix3 mDirectionToCanvas;
    bool mOverlayEmpty = true;
    // The last flush found the overlay empty and left the screen surface as it was: the base is the picture, and
    // the surface must be composed whole before it is shown again.
    bool mScreenIsBase = false;
    // A flush composed the overlay over the base straight into a requester: the surface must be composed whole before
    // it is shown again.
    bool mScreenStale = false;
    cRGBABlock mBase;
    cRGBABlock mOverlay;
    // Made on first use: only a dimmed view needs them.
    cRGBABlock* mSavedBase = nullptr;
    cRGBABlock* mSavedOverlay = nullptr;
    cPCPixelBlock* mScreen = nullptr;
    // The requester whose back buffer may still be owed rectangles of this surface.
    cAIRequester* mOwedTo = nullptr;
    bool mDirty = true;
    int32_t mDirtyX0 = 0;
    int32_t mDirtyY0 = 0;
    int32_t mDirtyX1 = 0;
    int32_t mDirtyY1 = 0;
};
