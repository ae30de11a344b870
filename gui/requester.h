#pragma once
#include <cstdint>

#include "foundation/pointer_array.h"
#include "foundation/wide_string.h"

class cAIButton;
class cAIReqBin;
class cAIRequester;
class cPenEvent;
class cRGBABlock;
struct cIntRect;

// Event callback of a requester: (requester, code, data record or null) -> answer, read as a 32-bit integer.
using tAIEventCallback = int64_t (*)(cAIRequester* requester, uint32_t code, void* data);
using tAIFrameDrawHandler = void (*)(cAIRequester* requester);
using tAIInputHandler = int64_t (*)(cAIRequester* requester, cAIButton* gadget, int32_t kind);
using tAIRequesterHandler = int32_t (*)(cAIRequester* requester);
using tAIMoveHandler = cAIRequester* (*)(cAIRequester* requester, int32_t* x, int32_t* y);
using tAIFlushHandler = void (*)(cAIRequester* requester, int32_t x, int32_t y, int32_t w, int32_t h);
using tAIFramePressHandler = int32_t (*)(cAIRequester* requester, cAIButton* gadget);
using tAIResizeHandler = cAIRequester* (*)(cAIRequester* requester, int32_t* x, int32_t* y, int32_t* w, int32_t* h,
                                           uint32_t edges);
using tAICursorHandler = int32_t (*)(cAIRequester* requester, cAIButton* gadget, int32_t x, int32_t y);
using tAITextHandler = int32_t (*)(const cWString& text, int32_t zero, cAIRequester* requester, int32_t keyCode,
                                   int32_t modifiers);
using tAIGrabHook = void (*)(cRGBABlock* image, int32_t argument);

// Pointer events. Positions carry their sub-pixel fraction.
struct cAIPointerEvent {
    int32_t gadget = 0;
    double x = 0;
    double y = 0;
    int32_t buttons = 0;
    cPenEvent* pen = nullptr;
    int32_t modifiers = 0; // bit 0 Shift, bit 1 Control, bit 2 Alt
    int32_t value = 0;
    bool doubleClick = false;
    int32_t repeat = 0;
};

// Close and delete events: the inner area on screen.
struct cAIWindowGeometry {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool quitting = false;
    bool refuse = false; // set by the callback to refuse a close
};

struct cAIMoveEvent {
    cAIRequester* requester = nullptr;
    int32_t x = 0; // new screen position of the inner area
    int32_t y = 0;
    bool final = false;
    int32_t pointerX = 0;
    int32_t pointerY = 0;
    bool control = false;
};

struct cAITypedText {
    cWString text;
    int32_t modifiers = 0; // 2 Shift, 4 Control, 8 Alt
    int32_t keyCode = 0;   // 0x20000 set on release
};

// A toolkit window drawn into the main window. Pixels unless stated; screen positions are client coordinates of
// the main window.
class cAIRequester {
public:
    // Requester flags (mFlags).
    static constexpr uint32_t kNoTitleBar = 0x1;
    static constexpr uint32_t kStaysBehind = 0x4;
    static constexpr uint32_t kFrontOnOpen = 0x8;
    static constexpr uint32_t kFrameVariant1 = 0x10;
    static constexpr uint32_t kFrameVariant2 = 0x20;
    static constexpr uint32_t kSizable = 0x40;
    static constexpr uint32_t kKeepOnHideAll = 0x80;
    static constexpr uint32_t kFrameless = 0x100;
    static constexpr uint32_t kDockable = 0x200;
    static constexpr uint32_t kCollapsible = 0x400;
    static constexpr uint32_t kPointerTransparent = 0x800;
    static constexpr uint32_t kModal = 0x1000;

    // Creation flags.
    static constexpr uint32_t kCreateNoTitleGadget = 0x2;
    static constexpr uint32_t kCreateNoTitleHeight = 0x4; // only with 0x2 and 0x8
    static constexpr uint32_t kCreateNoClose = 0x8;
    static constexpr uint32_t kCreatePopupPosition = 0x10;
    static constexpr uint32_t kCreateSizable = 0x40;
    static constexpr uint32_t kCreateBackdrop = 0x100;
    static constexpr uint32_t kCreateFrontOnOpen = 0x200;
    static constexpr uint32_t kCreateBorderOnly = 0x800;
    static constexpr uint32_t kCreateMaximiseGadget = 0x1000;
    static constexpr uint32_t kCreateUpdateLocked = 0x2000;
    static constexpr uint32_t kCreateRestoreGadget = 0x4000;
    static constexpr uint32_t kCreateMaximised = 0x8000;
    static constexpr uint32_t kCreateShowAlone = 0x10000;
    static constexpr uint32_t kCreateAtPointer = 0x20000;
    static constexpr uint32_t kCreateTitleButton = 0x40000;
    static constexpr uint32_t kCreateChild = 0x80000;
    static constexpr uint32_t kCreateCollapsible = 0x100000;
    static constexpr uint32_t kCreateCollapsed = 0x200000;
    static constexpr uint32_t kCreateFrameless = 0x400000;
    static constexpr uint32_t kCreateDockable = 0x800000;
    static constexpr uint32_t kCreateInFront = 0x1000000;
    static constexpr uint32_t kCreateModal = 0x2000000;

    // Creation options.
    static constexpr uint32_t kOptionNoRefresh = 0x1;
    static constexpr uint32_t kOptionUpdateLocked = 0x2;

    static constexpr int32_t kBackdropLevel = 65536;

    // Frame gadget identifiers.
    static constexpr int32_t kDepthGadget = -1;
    static constexpr int32_t kTitleGadget = -2;
    static constexpr int32_t kCloseGadget = -3;
    static constexpr int32_t kSizingGadget = -4;
    static constexpr int32_t kMaximiseGadget = -5;
    static constexpr int32_t kRestoreGadget = -6;
    static constexpr int32_t kInnerDragGadget = -7;
    static constexpr int32_t kSizingOffGadget = -8;
    static constexpr int32_t kTitleButtonGadget = -9;
    static constexpr int32_t kCollapseGadget = -10;

    // System-gadget mask bits (CreateSystemGadgets).
    static constexpr uint32_t kMaskTitleGadget = 0x1;
    static constexpr uint32_t kMaskClose = 0x2;
    static constexpr uint32_t kMaskNoTitleHeight = 0x4;
    static constexpr uint32_t kMaskInnerDrag = 0x8;
    static constexpr uint32_t kMaskSizing = 0x10;
    static constexpr uint32_t kMaskMaximise = 0x20;
    static constexpr uint32_t kMaskRestore = 0x40;
    static constexpr uint32_t kMaskTitleButton = 0x80;
    static constexpr uint32_t kMaskCollapse = 0x100;

    cAIRequester();
    ~cAIRequester();
    cAIRequester(const cAIRequester&) = delete;
    cAIRequester& operator=(const cAIRequester&) = delete;

    // Calls the delete handler of a registered requester: 1 deleted, 0 refused or not registered.
    static int32_t Delete(cAIRequester* requester);
    int32_t SetEventCallback(tAIEventCallback callback);
    static int32_t SetUserData(cAIRequester* requester, void* data);
    static void* GetUserData(cAIRequester* requester);
    // The callback's answer; 0 without a callback.
    int64_t SendEvent(uint32_t code, void* data);
    static int32_t SendRefresh(cAIRequester* requester);
    static int32_t BeginUpdate(cAIRequester* requester);
    static int32_t EndUpdate(cAIRequester* requester);
    // Widens the collected dirty rectangle (inclusive corners) and marks a flush pending.
    void AddDirtyRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void Grab(int32_t argument);
    // Switches the sizing handle between -4 (on) and -8 (off) and installs or removes the resize handler.
    int32_t SetSizable(bool on);

    // Gadget lists.
    static cAIButton* FindGadget(const cAIRequester* window, int32_t id);
    static cAIButton* FindGadgetBySerial(const cAIRequester* window, int32_t serial);
    static cAIButton* GadgetAt(const cAIRequester* window, int32_t x, int32_t y);
    static void CreateSystemGadgets(cAIRequester* window, uint32_t frameFlags);
    static void DeleteSystemGadgets(cAIRequester* window);
    static void DeleteGadgets(cAIRequester* window);
    static bool DeleteGadget(cAIRequester* window, int32_t id);

    int32_t mSerial = 0;
    bool mOpen = false;
    bool mCollapsed = false;
    cAIReqBin* mBin = nullptr;
    int32_t mX = 0;
    int32_t mY = 0;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    int32_t mTargetX = 0;
    int32_t mTargetY = 0;
    bool mMoving = false;
    cAIRequester* mFrontLink = nullptr;
    cAIRequester* mBackLink = nullptr;
    cRGBABlock* mBackBuffer = nullptr;
    bool mShown = false;
    int32_t mLevel = 0;
    tAIEventCallback mEventCallback = nullptr;
    void* mUserData = nullptr;
    int32_t mInnerWidth = 0;
    int32_t mInnerHeight = 0;
    int32_t mInnerLeft = 0;
    int32_t mInnerTop = 0;
    cPointerArray mSystemGadgets; // of cAIButton*, owned
    cPointerArray mGadgets;       // of cAIButton*, owned, in creation order
    uint32_t mFlags = 0;
    tAIFrameDrawHandler mFrameDrawHandler = nullptr;
    cRGBABlock* mSaveBuffer = nullptr;
    tAIInputHandler mInputHandler = nullptr;
    tAIRequesterHandler mCloseHandler = nullptr;
    tAIRequesterHandler mDeleteHandler = nullptr;
    tAIRequesterHandler mDepthHandler = nullptr;
    tAIMoveHandler mMoveHandler = nullptr;
    tAIFlushHandler mFlushHandler = nullptr;
    tAIFramePressHandler mFramePressHandler = nullptr;
    tAIResizeHandler mResizeHandler = nullptr;
    tAICursorHandler mCursorHandler = nullptr;
    uint32_t mDefaultCursor = 0;
    tAITextHandler mTextHandler = nullptr;
    uint32_t mNotifyFlags = 0;
    uint32_t mPanelFlags = 0;
    bool mMaximised = false;
    int32_t mSavedX = 0;
    int32_t mSavedY = 0;
    int32_t mSavedWidth = 0;
    int32_t mSavedHeight = 0;
    int32_t mBusyCount = 0;
    int32_t mUpdateLock = 0;
    bool mFlushPending = false;
    int32_t mDirtyLeft = 0;
    int32_t mDirtyTop = 0;
    int32_t mDirtyRight = 0;
    int32_t mDirtyBottom = 0;
    int32_t mModalRunning = 0;
    cAIButton* mParentGadget = nullptr;
    cAIRequester* mParent = nullptr;
    bool mDeletePending = false;
    bool mDeleting = false;
    uint32_t mBackgroundColor = 0;
    bool mOwnBackground = false;
};

// Creation. Sizes and positions describe the inner area. cIntRect variants take interface units.
cAIRequester* CreateRequesterEx(int32_t width, int32_t height, int32_t x, int32_t y, uint32_t flags,
                                const cWString& title, tAIEventCallback callback, uint32_t options, int32_t level);
cAIRequester* CreateRequester(const cIntRect& rect, uint32_t flags, const cWString& title, tAIEventCallback callback);
cAIRequester* CreateChildRequester(const cIntRect& rect, uint32_t flags, const cWString& title,
                                   tAIEventCallback callback);
cAIRequester* CreateRequesterWithOptions(const cIntRect& rect, uint32_t flags, const cWString& title,
                                         tAIEventCallback callback, uint32_t options, int32_t level);
cAIRequester* CreateRequesterXY(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags,
                                const cWString& title, tAIEventCallback callback);
cAIRequester* CreateRequesterXYEx(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags,
                                  const cWString& title, tAIEventCallback callback, uint32_t options, int32_t level);
cAIRequester* CreateRequesterWH(int32_t width, int32_t height, int32_t x, int32_t y, uint32_t flags,
                                const cWString& title, tAIEventCallback callback);
cAIRequester* CreateChildRequesterAt(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags,
                                     const cWString& title, tAIEventCallback callback);

// Registry membership.
bool IsRequesterValid(const cAIRequester* requester);
// Every requester that exists, in creation order.
const cPointerArray& GetRequesterRegistry();
// Window list ends: back-most and front-most free requester, null when the list is empty.
cAIRequester* GetBackRequester();
cAIRequester* GetFrontRequester();
// The last created (or last pressed) requester.
cAIRequester* GetActiveRequester();
// Window-list placement: in front of every requester of the same level, or behind them.
void InsertRequesterAtLevel(cAIRequester* requester);
void SendRequesterToBackOfLevel(cAIRequester* requester);
void UnlinkRequester(cAIRequester* requester);

int32_t DefaultDeleteHandler(cAIRequester* requester);
int32_t DefaultCloseHandler(cAIRequester* requester);
int32_t DefaultDepthHandler(cAIRequester* requester);
// Proposed frame position of a title-bar drag step in, position to take out; the requester the drag moves on with
// (null when the requester went away).
cAIRequester* DefaultMoveHandler(cAIRequester* requester, int32_t* x, int32_t* y);
// Proposed frame rectangle of an interactive resize step in, rectangle to take out; null when the resize ends.
cAIRequester* DefaultResizeHandler(cAIRequester* requester, int32_t* x, int32_t* y, int32_t* w, int32_t* h,
                                   uint32_t edges);
int32_t DefaultTextHandler(const cWString& text, int32_t zero, cAIRequester* requester, int32_t keyCode,
                           int32_t modifiers);

using tAIRequesterVisitor = int32_t (*)(cAIRequester* requester, void* userData);
int32_t ForEachRequester(tAIRequesterVisitor function, void* userData);
int32_t BroadcastEvent(uint32_t code, void* data);
void NotifyCurrentClipUpdated();
void NotifyCurrentClipChanged();
void BroadcastValueTriple(int32_t a, int32_t b, int32_t c);
void SetGrabHook(tAIGrabHook hook);

// The program is quitting: closes and final destructions can no longer be refused.
void SetToolkitQuitting(bool quitting);
bool IsToolkitQuitting();
