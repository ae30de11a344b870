#pragma once
// The navigator and the view zoom. The program keeps a copy of the state of the canvas view it follows (its four
// corners in clip pixels, zoom, pixel-aspect flag and rotation), which the view reports after every change; the zoom,
// rotation, flip, scroll, fit and docking actions act on that view. The navigator window shows a thumbnail of the
// current clip with the outline of the visible area, moves the area and changes the zoom. User-interface thread only.
#include <cstdint>

#include "document/view/project_view.h"

class cAIRequester;
class cRGBABlock;
class cMultiProject;
struct cPenEvent;

// A canvas view as the navigator drives it. The project windows implement it and report their state with
// SetNavigatorViewState after each change.
class cNavigatorView {
public:
    virtual ~cNavigatorView() = default;
    // Zoom factor (1 = 100 %); interactive while dragging, which leaves out the full redraw at the end.
    virtual void SetViewZoom(double zoom, bool interactive) = 0;
    // Zoom keeping the clip point (x, y) under the same place of the window.
    virtual void SetViewZoomAt(double zoom, double x, double y) = 0;
    // 0 fit once, 1 100 %, 2 fit the panel, 4 rotation reset, 5 switch fit mode, 6 one clip pixel per screen pixel.
    virtual void SetViewZoomMode(int32_t mode) = 0;
    virtual bool IsFitMode() = 0;
    // Puts the clip point in the middle of the view.
    virtual void CenterViewAt(double x, double y) = 0;
    virtual double GetRotation() = 0;
    virtual void SetRotation(double degrees) = 0;
    virtual void FlipViewX() = 0;
    virtual void FlipViewY() = 0;
    virtual bool IsFlippedX() = 0;
    virtual bool IsFlippedY() = 0;
    virtual bool GetKeepPositionOnFlip() = 0;
    virtual void SetKeepPositionOnFlip(bool keep) = 0;
    virtual void SetAspectCorrection(bool on) = 0;
    virtual bool IsVideoOn() = 0;
    virtual void SetVideoOn(bool on) = 0;
    virtual bool IsDocked() = 0;
    virtual void SetDocked(bool docked) = 0;
    // Moves the scroll position by screen pixels.
    virtual void SetViewScroll(int32_t dx, int32_t dy) = 0;
    // The offset the zoom and panning gestures work with, and the zoom to a clip rectangle.
    virtual void SetOffset(double x, double y) = 0;
    virtual void GetOffset(double* x, double* y) = 0;
    virtual void ZoomToRect(double x, double y, double width, double height) = 0;
};

struct cNavigatorPoint {
    double x = 0;
    double y = 0;
};

// The zoom presets, ascending, ended by 0: the zoom steps of the project windows' view.
inline constexpr int32_t kZoomPresetCount = cProjectView::kZoomStepCount;
extern const double* const kZoomPresets;
inline constexpr double kMinimumZoom = 0.01;
inline constexpr double kMaximumZoom = 100.0;

// --- the followed view ---
// Called by the view after each change: stores the corners (in order around the area), zoom, rotation and aspect
// flag; when the navigator window exists and a view is given, redraws the thumbnail and shows the zoom and the fit
// mode.
void SetNavigatorViewState(const cNavigatorPoint corners[4], double zoom, double rotation, bool aspect, bool fitMode,
                           cNavigatorView* view);
// The view went away: zoom 0 and no view; the rest keeps its last values.
void ClearNavigatorView();
cNavigatorView* GetNavigatorView();
double GetNavigatorZoom();
double GetNavigatorRotation();
bool GetNavigatorAspect();
const cNavigatorPoint* GetNavigatorCorners();
// The integer parts of the mean of the four corners.
void GetViewQuadCentre(int32_t* x, int32_t* y);
// A screen length in clip pixels (unchanged while the zoom is 0).
double ScreenToClipLength(double length);
// A point of the thumbnail image to clip pixels.
cNavigatorPoint ThumbnailToClip(double x, double y);
// Turns the sample's orientation channels kept in turns (azimuth and twist), when present, back by the view's
// rotation, wrapped into [0, 1): the tools see the pen's angle on the clip, not on the screen.
void ApplyViewRotationToPenEvent(cPenEvent& pen);

// --- view operations (each leaves the views alone while none is followed) ---
// The next preset above (below) the stored zoom, given to the view.
void ZoomStepIn();
void ZoomStepOut();
// direction 1 steps in, -1 out, anything else nothing; keeps the clip point in place.
void ZoomStepAtPoint(double x, double y, int32_t direction);
void ZoomOneOne();
void Zoom100();
void ZoomFit();
void ZoomFitPanel();
void ZoomRotateReset();
void ZoomCenter();
// Adds the step to the rotation and snaps it to a multiple of the step.
void ZoomRotate(double step);
void ZoomFlipX();
void ZoomFlipY();
// Flips with the keep-position flag set to keep for the flip only.
void ZoomFlipXKeeping(bool keep);
void ZoomFlipYKeeping(bool keep);
bool GetKeepPositionOnFlip();
void SetKeepPositionOnFlip(bool keep);
bool IsViewFlippedX();
bool IsViewFlippedY();
void ToggleAspectCorrection();
bool IsViewVideoOn();
void ToggleViewVideo();
void ToggleCanvasDocking();
// Whether the followed view is docked into the main window; false while none is followed.
bool IsViewDocked();
void ScrollView(int32_t dx, int32_t dy);
void SetViewOffsetFromGesture(double x, double y);
void GetViewOffsetForGesture(double* x, double* y);
void ZoomViewToRect(double x, double y, double width, double height);

// --- the navigator window ---
// Creates the window (closed) at its stored place; nothing when it exists.
void CreateNavigator();
// OpenNavigatorPanel and CloseNavigatorPanel; the window is deleted at the finish.
void ShowNavigator();
void CloseNavigator();
void DeleteNavigator();
void LayoutNavigator();
void DrawNavigatorThumbnail(cRGBABlock* image);
int64_t NavigatorEvent(cAIRequester* window, uint32_t code, void* data);
void NavigatorRedraw();
cAIRequester* GetNavigatorWindow();
bool IsNavigatorPlaying();
// The thumbnail's place inside gadget 10's image: x, y, width, height.
void GetNavigatorThumbnailPlace(double place[4]);

// Starts the navigator in the running program: a stand-in view of the current clip is followed until a canvas view
// reports itself, the window is created closed, and its thumbnail is redrawn from the main loop when wanted.
void StartNavigator();

namespace nNavigator {

// What the navigator needs of subsystems that are not in the program yet; null members use the default beside them.
// The window reports its opening and closing to the panel toggles itself.
struct cNavigatorHooks {
    // The remote control's play scope: 0 the whole storyboard, else the current clip (default: the clip).
    int32_t (*getPlayScope)() = nullptr;
};
void SetHooks(const cNavigatorHooks& hooks);
const cNavigatorHooks& Hooks();

// The view that stands in for the canvas until the project windows exist: a project window's view of the current
// clip on a canvas of the clip's size, starting with the whole clip at 100 % (and again for each new current clip).
// Zooms, fits, rotations, flips and scrolls change it as they change a window's view. It reports itself as the
// followed view.
cNavigatorView* GetStandInView();
void FollowStandInView();

// Back to the start state: no window, no view, zoom 1, the window place (100, 213) (tests).
void ResetNavigator();

} // namespace nNavigator
