#pragma once
// The project window: a toolkit window that shows one clip on its canvas (a view of kind zoom window), its three
// placements (parked, floating, docked into the main window), closing, the active zoom window and the navigator
// link, the update locks, the holds on the clip's live video input and the reaction to the clip's notifications.
// User-interface thread only.
#include <cstdint>

#include "document/clip_views.h"
#include "document/neighbours.h"
#include "document/view/project_view.h"
#include "foundation/geometry.h"

class cAIRequester;
class cHud;
class cMultiProject;
class cRGBABlock;
class cWindowCanvas;

// The view settings record of notification 0x1000000.
struct cViewSettingsRecord {
    uint8_t hideFlag = 0;
    uint8_t hide = 0;
    uint8_t aspectFlag = 0;
    uint8_t aspect = 0;
    uint8_t reset = 0;
    uint8_t fit = 0;
    uint8_t geometryFlag = 0;
    int32_t x = 0; // requester rectangle, pixels
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

class cProjectWindow : public cClipView, public cProjectViewHost {
public:
    static constexpr int32_t kParked = 0;
    static constexpr int32_t kFloating = 1;
    static constexpr int32_t kDocked = 2;

    // Creation flags of the requester: floating (maximised with 0x8000) and docked.
    static constexpr uint32_t kFloatingFlags = 0x41040;
    static constexpr uint32_t kMaximisedFlags = 0x49040;
    static constexpr uint32_t kDockedFlags = 0x1040;
    // The canvas gadget (its user value is 1 while the window is the active zoom window) and the controls around it.
    static constexpr int32_t kCanvasGadget = 1;
    static constexpr int32_t kZoomFieldGadget = 2;
    static constexpr int32_t kZoomJogGadget = 3;
    static constexpr int32_t kZoomInGadget = 4;
    static constexpr int32_t kZoomOutGadget = 5;
    static constexpr int32_t kAutoFitGadget = 6;
    static constexpr int32_t kOneToOneGadget = 7;
    static constexpr int32_t kRotationHandleGadget = 8;
    static constexpr int32_t kPanHandleGadget = 9;
    static constexpr int32_t kAspectGadget = 10;
    static constexpr int32_t kVideoInGadget = 11;
    static constexpr int32_t kHorizontalScrollGadget = 12;
    static constexpr int32_t kVerticalScrollGadget = 13;
    static constexpr int32_t kAllFieldsGadget = 14;
    static constexpr int32_t kFirstFieldGadget = 15;
    static constexpr int32_t kSecondFieldGadget = 16;
    static constexpr int32_t kDisplayOptionsGadget = 17;
    static constexpr int32_t kTransportGadget = 18;
    static constexpr int32_t kLastGadget = 18;
    // The smallest requester side, interface units.
    static constexpr int32_t kMinimumSide = 16;
    // The smallest inner size of a floating window that shows its controls with the transport strip, interface
    // units: the default size and a saved one never go below it.
    static constexpr int32_t kControlsWidth = 350;
    static constexpr int32_t kControlsHeight = 120;

    // Window events of the toolkit.
    static constexpr uint32_t kWindowRefresh = 100;
    static constexpr uint32_t kWindowDeleted = 101;
    static constexpr uint32_t kWindowDrawBackBuffer = 103;
    static constexpr uint32_t kWindowCloseRequest = 104;
    static constexpr uint32_t kWindowBoundsSet = 105;
    static constexpr uint32_t kWindowSizing = 107;
    static constexpr uint32_t kWindowMoved = 108;
    static constexpr uint32_t kWindowTitleChanged = 110;
    static constexpr uint32_t kWindowDockLayout = 111;
    static constexpr uint32_t kWindowMakeParked = 112;
    static constexpr uint32_t kWindowMakeFloating = 113;
    static constexpr uint32_t kWindowMakeDocked = 114;
    static constexpr uint32_t kWindowGeometryRebuilt = 123;
    static constexpr uint32_t kWindowIdle = 211;

    explicit cProjectWindow(cMultiProject* clip);
    ~cProjectWindow() override;
    cProjectWindow(const cProjectWindow&) = delete;
    cProjectWindow& operator=(const cProjectWindow&) = delete;

    // The view functions.
    void Close(int32_t reason) override;
    bool WindowToClip(double windowX, double windowY, double& clipX, double& clipY) override;
    void Notify(uint32_t event, intptr_t parameter) override;
    void Refresh() override {}
    // The clip's display image changed in the rectangle: the canvas shows it (with the clip drawn on the canvas).
    void RedrawRegion(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags) override;
    void SetPixel(int32_t x, int32_t y, uint32_t flags) override;
    // The tools' feedback, drawn into the canvas (with the clip drawn on the canvas) and shown at the next idle step.
    void DrawLine(double x0, double y0, double x1, double y1, uint32_t lineMode) override;
    void DrawEllipse(double x, double y, double radiusX, double radiusY, double angle, uint32_t lineMode) override;
    void DrawBox(double x, double y, double size, uint32_t lineMode) override;
    void DrawText(double x, double y, const char* text, uint32_t flags) override;
    void Invalidate() override { mNeedsRecompose = true; }
    cHudContext* GetOverlay() override;
    // The notification with its answer: 1, or 0 for a playback notification without data.
    int32_t HandleNotification(uint32_t code, intptr_t data);

    // Placements.
    void MakeParked();
    void MakeFloating();
    void MakeDocked();
    void SetHideAllButtons(bool hide);
    // Pixels; width and height are raised to the smallest side.
    void SetRequesterBounds(int32_t x, int32_t y, int32_t width, int32_t height);
    void StoreGeometry();
    void StoreCentre();
    void RestoreCentre();

    // Update lock and holds.
    void BeginUpdate() { ++mUpdateLock; }
    void EndUpdate();
    void TakeHold();
    void EndHold();

    // Asks for the whole canvas to be drawn again; held back while the window is locked or parked.
    void RedrawCanvas(bool refreshReducedCopy);
    // The title shown by the requester, rebuilt now.
    void RebuildTitle();
    // The window's navigator report: for a window of the current clip with a requester.
    void UpdateNavigator();
    // A floating window takes the size of the picture it shows (with a margin, within the screen); the picture stays
    // where it is on the screen.
    void FitWindowToClip();
    // The view follows the clip's camera path at the clip's current frame, or at the record's clip and time; with
    // following switched off it only keeps the camera's placement. Not re-entered while running.
    void FollowCamera(const cFrameSourceRecord* source);

    // The view host.
    void ScrollBarsChanged() override;
    void UpdateTitle() override { mTitleDirty = true; }
    void Redraw(bool refreshReducedCopy) override { RedrawCanvas(refreshReducedCopy); }
    // The auto-fit and aspect buttons show the view's flags.
    void AutoFitChanged(bool on) override;
    void AspectDisplayChanged(bool on) override;

    cProjectView mView;
    cAIRequester* mRequester = nullptr;
    int32_t mPlacement = kFloating;
    int32_t mStoredGeometry[4] = {0, 0, 0, 0}; // x, y, width, height of the floating requester, pixels
    int32_t mStoredCentre[2] = {0, 0};         // screen position of the clip centre, interface units
    bool mHideAllButtons = false;
    int32_t mCanvas[4] = {0, 0, 0, 0}; // canvas rectangle within the requester, pixels
    bool mNeedsRecompose = false;
    bool mTitleDirty = false;
    // The clip's frame that playback shows on the canvas, which the title names; -1 without playback.
    int32_t mPlaybackFrame = -1;
    bool mFullRedrawPending = false;
    int32_t mUpdateLock = 0;
    int32_t mHoldCount = 0;
    int32_t mCloseReason = 0;
    bool mVideoIn = false;
    bool mOverlayDirty = false;
    // The window is on its way out: the clip's Close finds nothing more to do.
    bool mClosing = false;
    // Full canvas redraws that reached the painter (tests and the idle step read it).
    int32_t mRedrawCount = 0;
    // A pending full redraw rebuilds the reduced copy of the clip.
    bool mRedrawRefreshesCopy = false;
    // The drawing of the clip on the canvas (owned), made at the first redraw once it is installed.
    cWindowCanvas* mCanvasDrawing = nullptr;
    // The overlay surface of the canvas size (owned), made again with every layout.
    cHud* mOverlay = nullptr;
    // The camera placement last seen while following the camera; none is held when the window opens.
    cPlacement mCameraPlacement;
    bool mCameraPlacementHeld = false;

    // Takes a freshly created requester: geometry, user data, gadgets.
    void AdoptRequester(cAIRequester* requester);

private:
    // Deletes the requester without closing the window (placement changes).
    void DropRequester();
    void ReplaceRequester(int32_t placement, uint32_t flags);
};

// What the project windows need of the parts above them or beside them; a null member uses the default beside it.
struct cProjectWindowHooks {
    // Draws the canvas rectangle (x, y, width, height, pixels within the canvas) into the requester (default: the
    // desktop colour).
    void (*paintCanvas)(cProjectWindow* window, int32_t x, int32_t y, int32_t width, int32_t height) = nullptr;
    // The navigator follows the window: the canvas corners in clip pixels (x, y pairs, clockwise from the top left)
    // with the view's state (default: nothing).
    void (*updateNavigator)(cProjectWindow* window, const double corners[8]) = nullptr;
    // The window closes: the navigator forgets it when it follows it (default: nothing).
    void (*forgetWindow)(cProjectWindow* window) = nullptr;
    // The part of the main window that requesters may take, pixels; false for the whole drawable area (default).
    bool (*getRequesterArea)(int32_t* x, int32_t* y, int32_t* width, int32_t* height) = nullptr;
    // The layout load switched the docking mode through the action (default: SetDockingMode for the window).
    void (*toggleCanvasDocking)() = nullptr;
    // The display option that lets the views follow the clip's camera (default: off).
    bool (*isFollowingCamera)() = nullptr;
};
// Members are installed one by one: a null member keeps the one installed before.
void SetProjectWindowHooks(const cProjectWindowHooks& hooks);
// Back to the defaults (tests).
void ResetProjectWindowHooks();
const cProjectWindowHooks& GetProjectWindowHooks();

// The part of the main window that the project windows take, pixels: the hook's area, else the toolkit's free area,
// else the drawable area.
void GetProjectWindowArea(int32_t* x, int32_t* y, int32_t* width, int32_t* height);
// A window's frame brought inside the area: no wider and no higher than the area, then moved by the least that puts
// it inside. An empty area leaves the frame as it is.
cIntRect FitFrameInside(const cIntRect& frame, const cIntRect& area);
// A placement of the requester's window, its inner rectangle (x, y, width, height, pixels), fitted so that the frame
// around it lies inside the project windows' area: saved placements are fitted when they are written and when they
// are read, so that a window never opens over the info bar or off the screen.
void FitInnerRectToArea(const cAIRequester* requester, int32_t rect[4]);

// Opens a window on the clip (the current clip); 1, or 0 when it could not be opened.
int32_t OpenProjectWindow(cMultiProject* clip);
int32_t OpenProjectWindowForCurrentClip();
// The requester's event callback.
int64_t ProjectWindowEvent(cAIRequester* requester, uint32_t code, void* data);
// The window a requester shows, or null.
cProjectWindow* GetProjectWindow(const cAIRequester* requester);

// The active zoom window.
cAIRequester* GetActiveZoomWindow();
void SetActiveZoomWindow(cAIRequester* requester);
// Makes the requester's clip current when it is not: true when it switched.
bool ActivateWindowClip(cAIRequester* requester);

// The docking mode: one window docked into the main window, the others parked; outside it every window floats.
bool IsDockingMode();
void SetDockingMode(bool on, cProjectWindow* window);

// The maximised default ("ReqMode"), initially 1.
int32_t GetMaximisedDefault();
void SetMaximisedDefault(int32_t value);

// Every project window that exists, oldest first.
int32_t CountProjectWindows();
cProjectWindow* GetProjectWindowAt(int32_t index);

// Installs (or with false removes) the opening of a window for a clip that the document shows without one.
void InstallProjectWindowOpening(bool install);
