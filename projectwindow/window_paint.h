#pragma once
// How a project window puts its canvas on screen: the overlay surface made for each layout, the requester's paint
// callback, the frames handed over by playback (with the camera fit and the waveform placements), the live video-in
// picture, and the sub-pixel zoom ratio asked of the user.
//
// User-interface thread only.
#include <cstdint>

#include "foundation/geometry.h"

class cAIRequester;
class cMultiProject;
class cProjectWindow;
class cRGBABlock;
struct cPlaybackNotice;

// Deletes the window's overlay and makes a new one at the canvas size, filled with the scheme's background colour,
// with the view's transforms; installs the paint callback on the requester.
void RebuildWindowOverlay(cProjectWindow* window);
// Deletes the window's overlay (the canvas drawing lets go of it first).
void DeleteWindowOverlay(cProjectWindow* window);
// Draws the overlay's picture into the requester's back buffer at the canvas position (nothing is shown yet).
void DrawOverlayIntoBackBuffer(cProjectWindow* window);

// The requester's paint callback: the part of the rectangle (requester pixels) that meets the canvas shows the
// overlay's picture. Put off while the requester's own updates are held; nothing while the window is update-locked,
// the requester hidden, or while the canvas is left to the video-in frames.
void ProjectWindowPaint(cAIRequester* requester, int32_t x, int32_t y, int32_t width, int32_t height);

// The canvas corners for a waveform image of a x b pixels at a placement (0 to 6) on a canvas of w x h: the
// image's top-left, top-right, bottom-right and bottom-left corners, in that order; all four at (0, 0) for a
// placement that shows nothing.
void WaveformCorners(int32_t placement, int32_t canvasWidth, int32_t canvasHeight, int32_t imageWidth,
                     int32_t imageHeight, cPoint2D corners[4]);
// A playback frame (notification 0x8000 code 1): when the record asks for a clear or the overlay was drawn into, the
// overlay is emptied and the canvas filled with the background first; then the frame goes onto the canvas (fitted
// as the camera's frame, or onto the clip's corners), the waveform where its placement says, and the whole canvas is
// shown.
void ShowPlaybackFrame(cProjectWindow* window, const cPlaybackNotice& record);

// The live video-in picture: the image warped onto the clip's corners (pulled in by 1e-5), the whole canvas shown.
void ShowVideoInFrame(cProjectWindow* window, const cRGBABlock& image, bool smooth);
// Video-in on and off through the clip's live video input; the answer is the window's video-in state.
bool StartVideoIn(cProjectWindow* window);
void StopVideoIn(cProjectWindow* window);

// Asks for the sub-pixel zoom ratio in percent ("SubPixel Zoom Ratio", 0 to 10000); on OK the ratio becomes the
// answer / 100 and the current clip is drawn again.
void AskSubPixelZoomRatio();
