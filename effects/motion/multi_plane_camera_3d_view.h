#pragma once
// The multi-plane camera's 3D view: a resizable, collapsible window of four panes (2 x 2), each showing the filter's
// scene in one of eight view modes (through the camera, a perspective overview, and the six orthographic sides). The
// program draws every pane into its own picture: the origin, the camera with its view cone, the focus distance and
// the depth-of-field spread, and every plane as an outline (and, in the two perspective modes, as its picture). The
// panes answer the pointer: a press on a plane or on the camera selects it in the filter, a drag moves it in the
// pane's plane, a drag of the focus line changes the focus distance, and the pane's buttons and Alt pan and zoom the
// orthographic panes. The window's pane modes, size and place are kept in the "MPC3Dview" settings.
#include <cstdint>

#include "foundation/geometry.h"
#include "foundation/view_3d.h"

class cAIRequester;
class cRGBABlock;

namespace nFilterStack {

class cFSFMultiPlaneCamera;
namespace nFSFMPCLOCAL {
class cPlaneArray;
}

class cFSFMultiPlaneCamera3DView {
public:
    enum eViewMode : int32_t {
        eViewModeCamera = 0,
        eViewModePerspective = 1,
        eViewModeTop = 2,
        eViewModeBottom = 3,
        eViewModeLeft = 4,
        eViewModeRight = 5,
        eViewModeFront = 6,
        eViewModeBack = 7
    };
    // Gadget offsets of a pane (added to its id base).
    static constexpr int32_t kArea = 3;
    static constexpr int32_t kModeField = 4;
    static constexpr int32_t kShowCamera = 5;
    static constexpr int32_t kShowPictures = 6;
    static constexpr int32_t kShowFocus = 7;
    static constexpr int32_t kResetView = 8;
    static constexpr int32_t kLocalView = 9;
    static constexpr int32_t kPan = 10;
    static constexpr int32_t kZoom = 11;
    // Selections of a pane.
    static constexpr int32_t kSelectNone = -1;
    static constexpr int32_t kSelectCamera = -2;
    static constexpr int32_t kSelectFocus = -3;

    // A camera icon and the pixel of it placed on the camera's projected position.
    struct cCameraIcon {
        int32_t hotX = 0;
        int32_t hotY = 0;
        cRGBABlock* image = nullptr;
    };

    class cPane {
    public:
        cPane(cFSFMultiPlaneCamera3DView* view, int32_t idBase, int32_t mode);
        ~cPane();
        cPane(const cPane&) = delete;
        cPane& operator=(const cPane&) = delete;

        // Gadgets for the rectangle (interface units), then the pane drawn.
        void Layout(const cIntRect& rect);
        void RemoveGadgets();
        // The mode menu at the pointer; a chosen mode lays the pane out again.
        void ChooseMode();
        void UpdateModeLabel();
        // Background, marks, camera and planes into the pane's picture, then the area redrawn.
        void Redraw();
        void SetupProjection();
        void DrawAxes();
        void DrawCamera();
        void DrawPlanes();
        void DrawDashedRow(double y, uint32_t first, int32_t firstCount, uint32_t second, int32_t secondCount);
        void DrawDashedColumn(double x, uint32_t first, int32_t firstCount, uint32_t second, int32_t secondCount);
        int64_t OnEvent(cAIRequester* window, uint32_t code, void* data);
        void HitTestPlanes();
        void HitTestCamera();

        // The pan and zoom in effect: the local ones with a local view, else the view's shared ones.
        double* Pan();
        double& Zoom();
        // A world point on the pane's picture (offsets added, coordinates truncated first, except in mode 0).
        cPoint2D ToPane(const cVector3& p);
        int32_t Id(int32_t offset) const { return mIdBase + offset; }

        cFSFMultiPlaneCamera3DView* mView;
        int32_t mIdBase;
        int32_t mMode;
        bool mShowCamera = true;
        bool mShowPictures = true;
        bool mShowFocus = true;
        cIntRect mRect{false, 0, 0, 1, 1};
        int32_t mImageWidth = 1;
        int32_t mImageHeight = 1;
        int32_t mSquare = 1;
        int32_t mOffsetX = 0;
        int32_t mOffsetY = 0;
        // Owned by the area gadget once attached.
        cRGBABlock* mImage = nullptr;
        cView3D mPipeline;
        bool mLocalView = false;
        double mLocalPan[3] = {0, 0, 0};
        double mLocalZoom = 1000.0;
        double mLastX = 0;
        double mLastY = 0;
        int32_t mDragState = 0;
        int32_t mSelection = kSelectNone;

    private:
        void Line(const cPoint2D& a, const cPoint2D& b, uint32_t colour);
        void Segment3D(const cVector3& a, const cVector3& b, uint32_t colour);
        void Icon(const cCameraIcon& icon);
        bool NearSegment(const cVector3& a, const cVector3& b, int32_t hx, int32_t hy);
    };

    cFSFMultiPlaneCamera3DView(cFSFMultiPlaneCamera* filter, nFSFMPCLOCAL::cPlaneArray* planes);
    virtual ~cFSFMultiPlaneCamera3DView();
    cFSFMultiPlaneCamera3DView(const cFSFMultiPlaneCamera3DView&) = delete;
    cFSFMultiPlaneCamera3DView& operator=(const cFSFMultiPlaneCamera3DView&) = delete;

    // Shows the window, or brings it to the front when it exists.
    void Open();
    // The parameters changed: the panes are drawn at the next idle pass.
    void RequestRedraw() { mRedrawPending = true; }
    void RedrawAll();
    void LayoutPanes();
    static int64_t WindowCallback(cAIRequester* window, uint32_t code, void* data);
    int64_t OnWindowEvent(cAIRequester* window, uint32_t code, void* data);
    static void OnIdle(void* view);

    cFSFMultiPlaneCamera* Filter() const { return mFilter; }
    nFSFMPCLOCAL::cPlaneArray* Planes() const { return mPlanes; }
    cAIRequester* Window() const { return mWindow; }
    cPane& Pane(int32_t index) { return *mPanes[index]; }
    bool RedrawPending() const { return mRedrawPending; }

    double mSharedPan[3] = {0, 0, 0};
    double mSharedZoom = 1000.0;

private:
    // The four modes into "View0_Mode" .. "View3_Mode".
    void SaveModes();
    void SaveGeometry(int32_t x, int32_t y, int32_t width, int32_t height);

    cFSFMultiPlaneCamera* mFilter;
    nFSFMPCLOCAL::cPlaneArray* mPlanes;
    cAIRequester* mWindow = nullptr;
    int32_t mWidth = 800;
    int32_t mHeight = 600;
    int32_t mX = 200;
    int32_t mY = 200;
    bool mRedrawPending = false;
    cPane* mPanes[4] = {nullptr, nullptr, nullptr, nullptr};
};

} // namespace nFilterStack
