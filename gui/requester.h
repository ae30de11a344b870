#pragma once
#include <cstdint>

#include "foundation/pointer_array.h"
#include "foundation/wide_string.h"
#include "gui/back_buffer.h"

class cAIButton;
class cAIReqBin;
class cAIRequester;
class cConfigFileInterface;
class cPenEvent;
class cRGBABlock;
class cWStringList;
struct cIntPoint;
struct cIntRect;
struct cPoint2D;

// Event callback of a requester: (requester, code, data record or null) -> answer, read as a 32-bit integer.
using tAIEventCallback = int64_t (*)(cAIRequester* requester, uint32_t code, void* data);
using tAIFrameDrawHandler = void (*)(cAIRequester* requester);
using tAIInputHandler = int64_t (*)(cAIRequester* requester, cAIButton* gadget, int32_t kind);
using tAIRequesterHandler = int32_t (*)(cAIRequester* requester);
using tAIMoveHandler = cAIRequester* (*)(cAIRequester* requester, int32_t* x, int32_t* y);
using tAIFlushHandler = void (*)(cAIRequester* requester, int32_t x, int32_t y, int32_t w, int32_t h);
using tAIFramePressHandler = int32_t (*)(cAIRequester* requester, int32_t x, int32_t y);
using tAIResizeHandler = cAIRequester* (*)(cAIRequester* requester, int32_t* x, int32_t* y, int32_t* w, int32_t* h,
                                           uint32_t edges);
using tAICursorHandler = int32_t (*)(cAIRequester* requester, cAIButton* gadget, int32_t x, int32_t y);
using tAITextHandler = int32_t (*)(const cWString& text, int32_t zero, cAIRequester* requester, int32_t keyCode,
                                   int32_t modifiers);
using tAIGrabHook = void (*)(cRGBABlock* image, int32_t argument);
// Paints the requester's own picture into its back buffer over a rectangle (frame pixels).
using tAIPaintHandler = void (*)(cAIRequester* requester, int32_t x, int32_t y, int32_t w, int32_t h);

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
    // The paint callback draws what the requester shows of its own (a canvas) over the faces of its gadgets: it is
    // called with the rectangle of every gadget drawn. A paint asked for while the requester's updates are held adds
    // its rectangle (frame pixels) to the pending paint rectangle, which is painted when the hold ends, before the
    // flush.
    static void SetPaintHandler(cAIRequester* requester, tAIPaintHandler handler);
    void AddPendingRect(int32_t x, int32_t y, int32_t width, int32_t height);
    void Grab(int32_t argument);
    // Switches the sizing handle between -4 (on) and -8 (off) and installs or removes the resize handler.
    int32_t SetSizable(bool on);

    // Initial state for a frame of w x h pixels, with or without its own back buffers (registered, not listed).
    cAIRequester(int32_t width, int32_t height, bool ownBuffers);

    // Opening, closing, drawing and flushing. Frame coordinates unless stated.
    void Open();
    void OpenOrShowBin();
    // Brings an open window to the front; opens a closed one (or shows its bin).
    void ShowOrRaise();
    void Close();
    void Redraw();
    void DrawFrame();
    void DrawGadgets();
    void DrawSystemGadgets();
    // Draws every system gadget and gadget through its draw slot without flushing (when open).
    void DrawAllGadgets();
    void FlushRect(int32_t x, int32_t y, int32_t width, int32_t height);
    void FlushGadget(const cAIButton* gadget);
    // Inner coordinates, corners in any order.
    void FillInnerRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color);
    // Interface units.
    cIntRect GetRect(int32_t kind) const;
    cIntRect GetInnerRect() const;
    bool SendEvent208(cAIPointerEvent* event);
    int64_t SendPointerEvent(cAIButton* gadget, int32_t value);
    void SendInnerPointerEvent();
    void DeliverPress(int32_t x, int32_t y);
    // The default blit of a window to the screen (window coordinates), cut around the windows in front.
    void BlitToScreen(int32_t x, int32_t y, int32_t width, int32_t height);
    // Shows the rectangle of `base` (with `over`, of the same size, composed over it; or null) at rect.x, rect.y
    // (window pixels) on the screen straight and leaves it owed to the back buffer, settled through `settle` when the
    // back buffer is next used. Done only where a flush would copy the same pixels to the same place unaltered: an
    // open, shown, top-level window without an update lock, a flush handler of its own or a dimming dialog, the
    // rectangle inside the window, both images and the screen, no window over any of it and the screen not locked.
    // False (nothing drawn, nothing owed) otherwise: the caller then copies into the back buffer and flushes.
    bool ShowStraight(const cRGBABlock& base, const cRGBABlock* over, const cOwedRect& rect, tSettleOwed settle,
                      void* owner);

    // Gadget painting.
    void RedrawGadget(cAIButton* gadget);
    void DrawGadgetUnflushed(cAIButton* gadget);
    void StyleAsRadioButton(cAIButton* gadget);
    uint32_t GetGadgetBackground(const cAIButton* gadget) const;

    // The frame: system-gadget layout, expanding, collapsing and the title's selected look.
    void LayoutSystemGadgets();
    void Expand();
    void Collapse();
    void SetTitleSelected(bool selected);

    // Geometry: the bounds core, moves, maximising.
    bool ApplyBounds(int32_t x, int32_t y, int32_t width, int32_t height);
    bool MoveToClamped(int32_t x, int32_t y);
    bool MoveToUnclamped(int32_t x, int32_t y, bool noClamp);
    void StoreNormalRect();
    int32_t Maximise();
    int32_t MaximiseAt(int32_t x, int32_t y);
    int32_t Restore();
    int32_t MarkMaximised();
    int32_t MarkRestored();

    // The background effect behind a modal requester, over a rectangle of the back buffer.
    bool ApplyDimEffect(int32_t x, int32_t y, int32_t width, int32_t height);
    void UndoDimEffect();
    // Whether showing a rectangle (FlushRect) works on that rectangle alone: false while a modal requester dims this
    // one with an effect of the whole window (the blur, the mosaic), which every flush then works over all of it.
    bool FlushesRectAlone() const;
    // Behind a modal requester and shown with the background effect.
    bool IsDimmedByModal() const;

    // Event dispatch: the default input handler, turning an input kind (with the gadget or null) into events.
    static int64_t DispatchInput(cAIRequester* requester, cAIButton* gadget, int32_t kind);

    // Text fields: the next (previous) gadget with a text record in the gadget array, no wrapping; null when
    // there is none or the gadget is not in the array.
    static cAIButton* NextStringGadget(const cAIRequester* requester, const cAIButton* gadget);
    static cAIButton* PreviousStringGadget(const cAIRequester* requester, const cAIButton* gadget);

    // Modal runs (gui/modal_loop.cpp): the run repeats the event loop until EndModal, the requester's deletion or
    // the program's quit request; the loop answers the first non-zero handler answer.
    static int32_t RunModal(cAIRequester* requester, int32_t mode);
    static void EndModal(cAIRequester* requester);
    static int32_t ModalEventLoop(cAIRequester* requester, bool deliverReleases);
    // Flag 1: the requester receives the periodic tick (event 211, the pointer relative to its inner area) on every
    // pass of its modal loop, for windows that animate while they wait for input.
    static void SetTickFlags(cAIRequester* requester, uint32_t flags);

    // Gadget creation and operations by identifier (gui/gadget_ops.cpp). Rect entries take interface units and
    // answer 0 or 'null'; Px entries take inner-area pixels and answer 1 or 0 (or the gadget); At entries take
    // pixels and answer 0 or 'null'. A width or height of 0 or less selects the kind's default size.
    cAIButton* AddButtonPx(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, const cWString& label,
                           uint32_t flags);
    int32_t AddButton(int32_t id, const cIntRect& rect, const cWString& label, uint32_t flags);
    int32_t AddPlainGadgetPx(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, const cWString& label);
    int32_t AddActionButton(int32_t id, const cIntRect& rect, const cWString& label);
    int32_t AddActionButtonPx(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, const cWString& label);
    int32_t AddStatButton(int32_t id, const cIntRect& rect, const cWString& label);
    int32_t AddStatButtonPx(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, const cWString& label);
    int32_t AddDialogButton(int32_t id, const cIntRect& rect, const cWString& label);
    int32_t AddDialogButtonPx(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, const cWString& label);
    int32_t AddDragButton(int32_t id, const cIntRect& rect, const cWString& label);
    int32_t AddDragButtonPx(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, const cWString& label);
    // Static text; `transparent` lets the pointer pass through it (0x8000). AddTextAligned takes the alignment
    // argument of SetGadgetLabelAlign.
    int32_t AddText(int32_t id, const cIntRect& rect, const cWString& label, bool transparent = false);
    int32_t AddTextAligned(int32_t id, const cIntRect& rect, const cWString& label, uint32_t alignment);
    int32_t AddTextPx(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, const cWString& label,
                      bool transparent = false);
    int32_t AddTextAt(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, const cWString& label,
                      bool transparent = false);
    int32_t AddInvertedText(int32_t id, const cIntRect& rect, const cWString& label);
    int32_t AddInvertedTextPx(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, const cWString& label);
    int32_t AddInvertedTextAt(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, const cWString& label);
    int32_t AddStringGadget(int32_t id, const cIntRect& rect, const cWString& text);
    int32_t AddPlainStringGadget(int32_t id, const cIntRect& rect, const cWString& text);
    int32_t AddStringGadgetPx(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, const cWString& text);
    // Unscaled placement (At entries): a string gadget (height 0: 17), a jog gadget (0: 21 x 17) and a vertical
    // separator one pixel wide.
    int32_t AddStringGadgetAt(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, const cWString& text);
    int32_t AddJogAt(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
    int32_t AddVerticalSeparatorAt(int32_t id, int32_t x, int32_t y, int32_t height);
    // Orientation 0 horizontal (with an optional title), 1 vertical, else 'type'.
    int32_t AddSeparator(int32_t id, int32_t orientation, const cIntRect& rect, const cWString& title);
    int32_t AddSeparatorHPx(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, const cWString& title);
    int32_t AddSeparatorVPx(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
    int32_t AddToggleGadget(int32_t id, const cIntRect& rect, const cWString& label, bool selected);
    int32_t AddToggleGadgetPx(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, const cWString& label,
                              bool selected);
    int32_t AddRadioButton(int32_t id, const cIntRect& rect, const cWString& label, bool selected);
    int32_t AddRadioButtonPx(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, const cWString& label,
                             bool selected);
    int32_t AddGadgetKind13(int32_t id, const cIntRect& rect, const cWString& label, int32_t style);
    int32_t AddGadgetKind13Px(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, const cWString& label,
                              int32_t style);
    int32_t AddGadgetKind14(int32_t id, const cIntRect& rect, const cWString& label);
    int32_t AddGadgetKind14Px(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, const cWString& label);
    int32_t AddChoiceList(int32_t id, const cIntRect& rect, const cWStringList& items, int32_t current);
    int32_t AddChoiceListPx(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, const cWStringList& items,
                            int32_t current);
    int32_t AddGrip(int32_t id, const cIntRect& rect);
    int32_t AddGripPx(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, bool horizontal);
    int32_t AddArea(int32_t id, const cIntRect& rect);
    int32_t AddAreaPx(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
    int32_t AddAreaAt(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
    // The area's embedded requester, or null.
    cAIRequester* AddAreaWithCallbacks(int32_t id, const cIntRect& rect, tAIEventCallback callback, void* userData);
    cAIRequester* AddAreaWithCallbacksPx(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                                         tAIEventCallback callback, void* userData);
    cAIRequester* AddAreaWithCallbacksAt(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                                         tAIEventCallback callback, void* userData);
    int32_t AddValueField(int32_t id, const cIntRect& rect, const cWString& label);
    int32_t AddValueFieldPx(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, const cWString& label);
    int32_t AddGadgetKind21Px(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, const cWString& label);
    int32_t AddGadgetKind23(int32_t id, const cIntRect& rect, const cWString& label);
    int32_t AddVideoViewPx(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, void* source);

    int32_t EnableGadget(int32_t id, int32_t state);
    bool IsGadgetEnabled(int32_t id) const;
    static int32_t SelectGadget(cAIRequester* requester, int32_t id, bool on);
    bool IsGadgetSelected(int32_t id) const;
    int32_t SetGadgetPressed(int32_t id, bool on);
    int32_t ActivateGadget(int32_t id);
    int32_t EndTextEntry(int32_t id);
    int32_t SetGadgetLabel(int32_t id, const cWString& text);
    int32_t SetGadgetTextIfChanged(int32_t id, const cWString& text);
    int32_t SetGadgetLabelAlign(int32_t id, uint32_t alignment, const cWString& text);
    int32_t SetGadgetAlignment(int32_t id, uint32_t alignment);
    static int32_t SetTitle(cAIRequester* requester, const cWString& text);
    int32_t SetGadgetHelp(int32_t id, const cWString& help, const cWString& action);
    int32_t SetGadgetColor(int32_t id, uint32_t color, uint32_t options);
    int32_t ClearGadgetColor(int32_t id);
    static uint32_t GetGadgetColor(const cAIRequester* requester, int32_t id);
    int32_t SetGadgetTextColor(int32_t id, uint32_t color, bool on);
    int32_t SetGadgetHighlight(int32_t id, bool on);
    int32_t SetGadgetHorizontalGradient(int32_t id, bool on);
    int32_t SetGadgetHoldReport(int32_t id, bool on);
    int32_t SetGadgetAutoRepeat(int32_t id, bool on);
    int32_t SetGadgetUnselectable(int32_t id, bool on);
    int32_t SetGadgetRightButton(int32_t id, bool on);
    int32_t SetGadgetUserValue(int32_t id, int32_t value);
    // The gadget takes ownership of the image.
    static int32_t SetGadgetImage(cAIRequester* requester, int32_t id, cRGBABlock* image, uint32_t flags);
    static cRGBABlock* GetGadgetImage(const cAIRequester* requester, int32_t id, bool selected);
    // The gadget's picture is brought up to date by sync(gadget, context) before it is read (cAIButton::mImageSync);
    // null sync for a picture always current. 0 when there is no such gadget.
    static int32_t SetGadgetImageSync(cAIRequester* requester, int32_t id,
                                      void (*sync)(const cAIButton* gadget, void* context), void* context);
    static int32_t DrawImageInGadget(cAIRequester* requester, int32_t id, int32_t x, int32_t y, int32_t width,
                                     int32_t height);
    // Draws the image's rectangle (sourceX, sourceY, width, height) straight onto the screen inside the gadget, its
    // offset (0, 0) one pixel right of and below the gadget's left and top edges, leaving out what windows in front
    // cover (gui/screen_clipping.cpp). The back buffers are not touched: a redraw of the gadget paints over it.
    // Nothing without such a gadget, or while the screen is locked.
    static void BlitImageInGadget(cAIRequester* requester, int32_t id, int32_t x, int32_t y, const cRGBABlock* image,
                                  int32_t sourceX, int32_t sourceY, int32_t width, int32_t height);
    int32_t RedrawGadget(int32_t id);
    int32_t GetGadgetKind(int32_t id) const;
    bool HasGadget(int32_t id) const;
    static cWString GetGadgetText(const cAIRequester* requester, int32_t id);
    static cWString GetMultiLineText(cAIRequester* requester, int32_t id);
    static int32_t SetStringGadgetText(cAIRequester* requester, int32_t id, const cWString& text);
    int32_t SetStringGadgetSuffix(int32_t id, const cWString& text);
    static int32_t SetStringGadgetReadOnly(cAIRequester* requester, int32_t id, bool on);
    static int32_t SetStringGadgetOption(cAIRequester* requester, int32_t id, bool on);
    int32_t SetChoiceIndex(int32_t id, int32_t index);
    int32_t SetChoiceItems(int32_t id, int32_t index, const cWStringList& items);
    int32_t GetChoiceItemAt(int32_t id, int32_t x);
    int32_t MoveGadget(int32_t id, int32_t x, int32_t y, bool noRedraw);
    int32_t ScrollGadgets(int32_t dx, int32_t dy, int32_t firstId, int32_t lastId);
    int32_t ResizeGadget(int32_t id, int32_t width, int32_t height);
    int32_t RemoveGadget(int32_t id);
    int32_t RemoveGadgetRange(int32_t firstId, int32_t lastId);
    static int32_t RemoveAllGadgets(cAIRequester* requester);
    static int32_t AttachChildRequester(cAIRequester* parent, int32_t id, cAIRequester* child);
    int32_t AttachSibling(cAIRequester* child);
    int32_t GetGadgetGeometry(int32_t id, int32_t* x, int32_t* y, int32_t* width, int32_t* height, bool absolute) const;
    static int32_t GetGadgetSize(const cAIRequester* requester, int32_t id, int32_t* width, int32_t* height);
    static int32_t GetGadgetSizeChecked(const cAIRequester* requester, int32_t id, int32_t* width, int32_t* height);
    static int32_t GetGadgetWidth(const cAIRequester* requester, int32_t id);
    int32_t GetGadgetRect(int32_t id, cIntRect* rect) const;
    int32_t GetGadgetFrameRect(int32_t id, cIntRect* rect) const;
    int32_t GetGadgetPositionUnits(int32_t id, int32_t* x, int32_t* y) const;
    int32_t GetGadgetFramePositionUnits(int32_t id, int32_t* x, int32_t* y) const;
    static int32_t GetGadgetSizeUnits(const cAIRequester* requester, int32_t id, int32_t* width, int32_t* height);
    static int32_t GetScrollAreaOffset(const cAIRequester* requester, int32_t id, int32_t* x, int32_t* y,
                                       int32_t* width, int32_t* height);
    int32_t GadgetToScreen(int32_t id, int32_t x, int32_t y, int32_t* screenX, int32_t* screenY) const;
    int32_t ScreenToGadget(int32_t id, int32_t screenX, int32_t screenY, int32_t* x, int32_t* y) const;
    int32_t TrackGadgetDrag(int32_t id);
    void SetPointerMoveEvents(bool on);
    void SetSizingFlags(uint32_t bits);

    // Frame tracking: the interactive resize from the given edges (0x2 left, 0x4 right, 0x8 top, 0x10 bottom), the
    // resize the sizing gadget starts (right and bottom), and the edge snapping of a title-bar drag step (the snapped
    // edges; the proposed frame position in, the position to take out).
    static void TrackResize(cAIRequester* requester, uint32_t edges);
    static void TrackSizingGadgetResize(cAIRequester* requester);
    static int32_t SnapMove(cAIRequester* requester, int32_t* x, int32_t* y);
    // Smallest frame size of an interactive resize (0: no limit beyond the frame itself).
    int32_t mMinResizeWidth = 0;
    int32_t mMinResizeHeight = 0;

    // Multi-line text (gui/multiline_text.cpp): an area gadget of the id hosting an editable or read-only wrapped
    // text. The rect entry answers 0 or 'null', the Px entry 1 or 0; an identifier in use refuses the creation.
    int32_t AddMultiLineText(int32_t id, const cIntRect& rect, const cWString& text, bool editable);
    int32_t AddMultiLineTextPx(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, const cWString& text,
                               bool editable);

    // Menus (gui/menu.cpp): the menu bar from a title list (its press sends event 220 {gadget id, title index}),
    // and a menu tree popped up at a gadget's list rectangle (the chosen id, -1 for none).
    int32_t AddMenuBarRect(int32_t id, const cIntRect& rect, const cWStringList& titles, bool underline);
    int32_t AddMenuBarPx(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, const cWStringList& titles,
                         bool underline);
    int32_t PopupGadgetList(int32_t id, struct cAIMenuItem* tree);

    // Scrollers and sliders (gui/scroller.cpp): rect entries take the scroller's own axis (the other gets zeros)
    // and answer 0 or 'null'; the Px entry answers 1 or 0, the At entry 0 or 'null'. Style 1 horizontal, 2 vertical,
    // plus 4 for a slider. The own-axis operations answer 0 or 'null'.
    int32_t AddScroller(int32_t id, const cIntRect& rect, bool vertical, int32_t total, int32_t visible,
                        int32_t position);
    int32_t AddSlider(int32_t id, const cIntRect& rect, bool vertical, int32_t total, int32_t visible,
                      int32_t position);
    int32_t AddScrollerPx(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t style,
                          int32_t totalX, int32_t visibleX, int32_t valueX, int32_t totalY, int32_t visibleY,
                          int32_t valueY);
    int32_t AddScrollerAt(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t style,
                          int32_t totalX, int32_t visibleX, int32_t valueX, int32_t totalY, int32_t visibleY,
                          int32_t valueY);
    int32_t SetScrollerPositions(int32_t id, int32_t horizontal, int32_t vertical);
    int32_t SetScrollerValuesXY(int32_t id, int32_t totalX, int32_t visibleX, int32_t valueX, int32_t totalY,
                                int32_t visibleY, int32_t valueY);
    int32_t GetScrollerValuesXY(int32_t id, int32_t* totalX, int32_t* visibleX, int32_t* valueX, int32_t* totalY,
                                int32_t* visibleY, int32_t* valueY) const;
    int32_t GetScrollerVerticalTotal(int32_t id) const;
    int32_t SetScrollerPosition(int32_t id, int32_t position);
    int32_t SetScrollerValues(int32_t id, int32_t total, int32_t visible, int32_t position);
    int32_t SetScrollerValuesOwnAxis(int32_t id, int32_t total, int32_t visible, int32_t position);
    int32_t GetScrollerValues(int32_t id, int32_t* total, int32_t* visible, int32_t* position) const;

    // Geometry queries and setters, placement and layout persistence (gui/requester_geometry.cpp). Pixels unless
    // stated; an invalid requester reports the fallback position (screen centre less 100) and size 0.
    int32_t GetScreenPosition(int32_t* x, int32_t* y) const;
    int32_t GetPosition(int32_t* x, int32_t* y) const;
    int32_t GetFramePosition(int32_t* x, int32_t* y) const;
    int32_t GetInnerSize(int32_t* width, int32_t* height) const;
    int32_t GetInnerSizeChecked(int32_t* width, int32_t* height) const;
    int32_t GetInnerSizeUnits(cIntPoint* size) const;
    int32_t GetNormalPosition(int32_t* x, int32_t* y) const;
    int32_t GetNormalPositionChecked(int32_t* x, int32_t* y) const;
    int32_t GetNormalSize(int32_t* width, int32_t* height) const;
    int32_t GetNormalSizeChecked(int32_t* width, int32_t* height) const;
    int32_t GetNormalGeometry(int32_t* x, int32_t* y, int32_t* width, int32_t* height) const;
    int32_t GetGeometry(int32_t* x, int32_t* y, int32_t* width, int32_t* height) const;
    int32_t GetGeometryRect(cIntRect* rect) const;
    int32_t GetFrameGeometry(int32_t* x, int32_t* y, int32_t* width, int32_t* height) const;
    bool IsMaximised() const;
    void LocalToScreen(int32_t x, int32_t y, int32_t* screenX, int32_t* screenY) const;
    bool GetMonitorAreaAtGadget(int32_t id, int32_t x, int32_t y, int32_t* areaX, int32_t* areaY, int32_t* areaWidth,
                                int32_t* areaHeight) const;
    int32_t MoveToScreen(int32_t x, int32_t y, bool noClamp);
    void AnimateMove(int32_t fromX, int32_t toX, int32_t fromY, int32_t toY, double seconds);
    int32_t SetBounds(int32_t x, int32_t y, int32_t width, int32_t height);
    bool SetBoundsChecked(int32_t x, int32_t y, int32_t width, int32_t height);
    bool SetRect(const cIntRect& rect);
    bool SetSize(int32_t width, int32_t height);
    static int32_t Raise(cAIRequester* requester, bool flash);
    static void Lower(cAIRequester* requester);
    int32_t FitToMonitor();
    void StartResize(uint32_t edges);
    // The interactive resize a panel starts from one edge (2 left, 4 right, 8 top, 16 bottom) while the button is
    // down: event 107 with each proposed rectangle, which the callback adjusts in place, and 105 with the last one.
    static void StartEdgeResize(cAIRequester* requester, uint32_t edge);
    static bool MoveTo(cAIRequester* requester, int32_t x, int32_t y);
    void SetFrameSize(int32_t width, int32_t height);
    void DockInto(cAIReqBin* bin);
    void LoadLayout(const cConfigFileInterface& file, const cWString& section, const cWString& prefix,
                    bool defaultVisible, int32_t defaultBinId);
    void SaveLayout(cConfigFileInterface& file, const cWString& section, const cWString& prefix) const;
    int32_t mBinOrder = 0; // place in the bin it is docked in

    // Gadget lists.
    static cAIButton* FindGadget(const cAIRequester* window, int32_t id);
    static cAIButton* FindGadgetBySerial(const cAIRequester* window, int32_t serial);
    static cAIButton* GadgetAt(const cAIRequester* window, int32_t x, int32_t y);
    static void CreateSystemGadgets(cAIRequester* window, uint32_t frameFlags);
    static void DeleteSystemGadgets(cAIRequester* window);
    static void DeleteGadgets(cAIRequester* window);
    static bool DeleteGadget(cAIRequester* window, int32_t id);

    // Window list: ordered by level, lower levels nearer the front. Docked and child requesters are never members.
    static void Unlink(cAIRequester* requester);
    // Enters a free requester in front of the others of its level.
    static void InsertByLevel(cAIRequester* requester);
    static void SetLevel(cAIRequester* requester, int32_t level);
    // Raises it to the front of its level group (never one that stays behind); with flash the title bar blinks.
    static void BringToFront(cAIRequester* requester, bool flash);
    // Lowers it behind the others of its level group.
    static void SendToBack(cAIRequester* requester);

    // Visibility. Showing one requester also shows every hidden member of the window list.
    static void Show(cAIRequester* requester);
    static void ShowEx(cAIRequester* requester, bool alone);
    static void Hide(cAIRequester* requester);

    // Shown, open, not pointer-transparent and the screen point lies in the frame (with descend, through the
    // parents of a child requester).
    static bool HitTest(const cAIRequester* requester, int32_t x, int32_t y, bool descend = false);
    // Screen point to frame coordinates (through the parents of a child requester); true when inside the frame.
    static bool ScreenToLocal(const cAIRequester* requester, cPoint2D screen, cPoint2D* local);
    static bool ScreenToLocalInt(const cAIRequester* requester, int32_t x, int32_t y, int32_t* localX, int32_t* localY);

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
    cBackBuffer mBackBuffer;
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
    uint32_t mTickFlags = 0;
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
    tAIPaintHandler mPaintHandler = nullptr;
    bool mPaintPending = false;
    int32_t mPaintLeft = 0; // inclusive corners
    int32_t mPaintTop = 0;
    int32_t mPaintRight = 0;
    int32_t mPaintBottom = 0;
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
// A panel that keeps one window: ShowPanelWindow makes it through create when there is none and opens it, or shows
// and raises the one there is; DeletePanelWindow deletes the window if it still exists and forgets it.
void ShowPanelWindow(cAIRequester*& window, void (*create)());
void DeletePanelWindow(cAIRequester*& window);
// Every requester that exists, in creation order.
const cPointerArray& GetRequesterRegistry();
// Window list ends: back-most and front-most free requester, null when the list is empty.
cAIRequester* GetBackRequester();
cAIRequester* GetFrontRequester();
// The last created (or last pressed) requester.
cAIRequester* GetActiveRequester();
void SetActiveRequester(cAIRequester* requester);
// Window-list placement: in front of every requester of the same level, or behind them.
void InsertRequesterAtLevel(cAIRequester* requester);
void SendRequesterToBackOfLevel(cAIRequester* requester);
void UnlinkRequester(cAIRequester* requester);

// Hides every shown member of level at most `level` that is not kept on hide-all; returns how many it met.
int32_t HideRequestersUpTo(int32_t level);
// Shows every member of the window list, back to front; returns how many changed.
int32_t ShowAllRequesters();
// Hides the shown requesters of level 0 and below, or when there are none shows every member.
void ToggleShownRequesters();
// Takes the update lock once on every member (while the program shuts down; never released).
void LockAllRequesterUpdates();
// The front-most requester hit at the screen point, or null; with descend, the deepest shown child requester of the
// area gadgets under the point.
cAIRequester* RequesterAt(int32_t x, int32_t y, bool descend = false);
// The front-most modal requester, or null.
cAIRequester* FindModalRequester();
// 1 ordinary, 0 hidden auxiliary window, 2 docked by the maximise mode.
int32_t GetPanelState(const cAIRequester* requester);

// Calls the typed-text handler of every member of the window list, front to back.
void BroadcastTypedText(const cWString& text, int32_t keyCode, int32_t modifiers);
// Pointer-move input (kind 7) to the requester, or with none to every requester asking for it (notification 0x1).
void SendPointerMoveInput(cAIRequester* requester);
// Sizing input (kind 6) to the requester, or with none to every requester asking for it (notification 0x2 or 0x4).
void SendSizingInput(cAIRequester* requester);

// A refresh listener: the invoker is called with the record itself.
struct cAIRefreshListener {
    void (*function)(void* object) = nullptr;
    void* object = nullptr;
    void (*invoker)(const cAIRefreshListener& record) = nullptr;
};
// The same record may be added twice.
void AddRefreshListener(const cAIRefreshListener& listener);
// Removes the first record with the same function and object; returns 1.
int32_t RemoveRefreshListener(const cAIRefreshListener& listener);
// Calls every listener in order, then passes refresh input (kind 12) to every registered requester.
void NotifyRefresh();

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
// The clip's notices to every window, in creation order: 12 (the current clip changed) goes to each window's input
// handler as that input kind (the default handler sends event 110); 125 and 126 are sent as those events; any other
// code is sent as it is, without data.
void NotifyRegisteredPanels(int32_t event);
// Tells every window the live video source: device kNoVideoSource (none) is sent as event kEventNoVideoSource
// without data, any other as event kEventVideoSource with a cAIVideoSource.
inline constexpr int32_t kNoVideoSource = 0xFFFF;
inline constexpr uint32_t kEventNoVideoSource = 250;
inline constexpr uint32_t kEventVideoSource = 251;
struct cAIVideoSource {
    int32_t device, input, mode;
};
void BroadcastVideoSource(int32_t device, int32_t input, int32_t mode);
void SetGrabHook(tAIGrabHook hook);

// The program is quitting: closes and final destructions can no longer be refused.
void SetToolkitQuitting(bool quitting);
bool IsToolkitQuitting();

// --- opening, closing, drawing and flushing ---
// Repaints every requester (giving those without an own background the scheme's colour when `resetBackground`) and
// the uncovered desktop.
void RedrawAllRequesters(bool resetBackground);
// Repaints every gadget that carries an action name (after the action table changed).
void RedrawActionGadgets();
// The default flush handler (requester pixels).
void DefaultFlushRect(cAIRequester* requester, int32_t x, int32_t y, int32_t width, int32_t height);
// Repaints the desktop and the requesters behind `stop` over a screen rectangle; the companion walk goes from the
// front-most requester backward to `stop` (after a requester was lowered or its level changed).
void UncoverArea(cAIRequester* stop, int32_t x, int32_t y, int32_t width, int32_t height);
void UncoverAreaFromFront(cAIRequester* stop, int32_t x, int32_t y, int32_t width, int32_t height);
// Event 142 to each requester in registry order until one answers 42; 42 or 0.
int32_t OfferPressToRequesters();
// One input poll in the mode, mapped: left press 1, left release 2, right press 3, right release 4, else 0.
int32_t PollInputKind(int32_t mode);

// --- requesters without a window-list place ---
// A listed requester of w x h frame pixels with its own buffers, level and requester flags; made active.
cAIRequester* NewTopLevelRequester(int32_t width, int32_t height, uint32_t flags, int32_t level);
// A frameless surface of w x h inner pixels at (0, 0), shown, never listed (the child an area gadget hosts).
cAIRequester* NewSurfaceRequester(int32_t width, int32_t height);
// The grab requester when there is one, else the requester at the point (descending into area gadgets).
cAIRequester* RequesterUnderPointer(int32_t x, int32_t y);

// --- maximise mode ---
void ActivateFloatingWindow(cAIRequester* requester, bool flash);
void DemoteMaximisedWindows();
void SendActivationOnRemoval(cAIRequester* requester);

// --- the frame ---
// Event 127, the pointer-shape query over a gadget: the callback writes a shape number, -1 keeps the default.
struct cAICursorQuery {
    cAIRequester* requester = nullptr;
    int32_t gadget = 0;
    int32_t x = 0; // relative to the gadget
    int32_t y = 0;
    int32_t modifiers = 0; // Shift 1, Control 2, Alt 4
    int32_t userValue = 0;
    int32_t shape = -1;
};
// The pointer shape over a requester's frame (frame coordinates); the gadget under the point, or null to look it up.
int32_t RequesterFrameCursor(cAIRequester* requester, cAIButton* gadget, int32_t x, int32_t y);
// The 8-bit grey value of a premultiplied ARGB colour: (2R + 3G + B) / 6 un-premultiplied.
int32_t ColorLuminance(uint32_t color);
