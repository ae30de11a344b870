#pragma once
#include <cstdint>
#include <vector>

#include "foundation/pointer_array.h"
#include "foundation/wide_string.h"

class cAIButton;
class cAIRequester;
class cRGBABlock;
class cAIScroller;
class cAIChoiceBar;
class cAIMenuBar;

using tAIGadgetDrawCallback = void (*)(cAIRequester* requester, cAIButton* gadget);
using tAIGadgetDrawRectCallback = void (*)(cAIRequester* requester, cAIButton* gadget, int32_t x, int32_t y, int32_t w,
                                           int32_t h);
using tAIGadgetUserCallback = int32_t (*)(cAIRequester* requester, cAIButton* gadget, int32_t argument,
                                          cAIRequester* target);
using tAIGadgetReleaseCallback = int32_t (*)(cAIRequester* requester, cAIButton* gadget, int32_t argument);
using tAIGadgetChoiceCallback = void (*)(cAIRequester* requester, cAIButton* gadget);
using tAIGadgetMenuBarCallback = int32_t (*)(cAIRequester* requester, cAIButton* gadget);
using tAIGadgetDestroyCallback = void (*)(void* argument);
struct cAITextRecord;
// Sees every key of the field first; non-zero consumes it.
using tAITextKeyFilter = int32_t (*)(cAITextRecord* record, cAIRequester* requester, cAIButton* gadget, int32_t keyCode,
                                     int32_t modifiers);
// Runs after every change of the field's text; 42 selects what follows the caret.
using tAITextChangeCallback = int32_t (*)(cAIRequester* requester, cAIButton* gadget);
using tAIActiveInputListener = void (*)(cAIRequester* requester, cAIButton* gadget);

// Receives the typed text, key code and modifiers while its gadget is the active input gadget, in place of the
// standard editing; `end` set when the entry ends. Present when its callable or its invoker is set.
struct cAIInputHandler {
    int32_t (*invoke)(void* callable, cAIButton* gadget, const cWString& text, int32_t keyCode, int32_t modifiers,
                      bool end) = nullptr;
    void* callable = nullptr;

    bool IsEmpty() const { return invoke == nullptr && callable == nullptr; }
    int32_t operator()(cAIButton* gadget, const cWString& text, int32_t keyCode, int32_t modifiers, bool end) const {
        return invoke != nullptr ? invoke(callable, gadget, text, keyCode, modifiers, end) : 0;
    }
};

// The text record of a one-line text field.
struct cAITextRecord {
    uint32_t mTextColor = 0; // ARGB; 0 for the scheme's selectable-text colour
    cWString mText;
    uint32_t mFlags = 0;
    int32_t mLeftMargin = 4;
    int32_t mTopMargin = 3;
    int32_t mCaret = -1; // -1 while the field is not edited
    int32_t mScroll = 0;
    tAITextKeyFilter mKeyFilter = nullptr;
    tAITextChangeCallback mChangeCallback = nullptr;
    double mLastEditTime = 0.0;
    int32_t mReserved2 = 0;
    cWString mSuffix; // drawn after the text

    static constexpr uint32_t kNoCopy = 0x80;
    static constexpr uint32_t kReadOnly = 0x100;
};

// One control inside a requester: buttons of every class, texts, text fields, separators, check boxes, scrollers,
// choice bars, the menu bar and custom areas. Gadgets are made through NewGadget, which lists them in their owner.
class cAIButton {
public:
    // Kinds (mKind).
    static constexpr int32_t kKindPlain = 0;
    static constexpr int32_t kKindAction = 1;
    static constexpr int32_t kKindState = 2;
    static constexpr int32_t kKindDialog = 3;
    static constexpr int32_t kKindDrag = 4;
    static constexpr int32_t kKindMenuBar = 5;
    static constexpr int32_t kKindStaticTextLabel = 6;
    static constexpr int32_t kKindInvertedTextLabel = 7;
    static constexpr int32_t kKindTextField = 8;
    static constexpr int32_t kKindHorizontalSeparator = 10;
    static constexpr int32_t kKindVerticalSeparator = 11;
    static constexpr int32_t kKindCheckBox = 12;
    static constexpr int32_t kKindBox = 13;
    static constexpr int32_t kKindMiniSlider = 14;
    static constexpr int32_t kKindScroller = 15;
    static constexpr int32_t kKindChoice = 16;
    static constexpr int32_t kKindGrip = 17;
    static constexpr int32_t kKindVideo = 18;
    static constexpr int32_t kKindArea = 19;
    static constexpr int32_t kKindValue = 20;
    static constexpr int32_t kKindPopup = 21;
    static constexpr int32_t kKindStickyPopup = 23;

    // Behaviour, class and look bits (mFlags). 0x1 and 0x200000 stay free.
    static constexpr uint32_t kPressAndHold = 0x2;
    static constexpr uint32_t kSelected = 0x4;
    static constexpr uint32_t kDisabled = 0x8; // cannot be selected or pressed
    static constexpr uint32_t kHidden = 0x10;
    static constexpr uint32_t kStaysSelected = 0x20;
    static constexpr uint32_t kRightButton = 0x40;
    static constexpr uint32_t kIsTextField = 0x80;
    static constexpr uint32_t kInverted = 0x100;
    static constexpr uint32_t kSticky = 0x200;
    static constexpr uint32_t kClick = 0x400;
    static constexpr uint32_t kBackground = 0x800; // requester background, no frame
    static constexpr uint32_t kCustomColor = 0x1000;
    static constexpr uint32_t kPressed = 0x2000;
    static constexpr uint32_t kAutoRepeat = 0x4000;
    static constexpr uint32_t kPointerTransparent = 0x8000; // the pointer passes through the gadget
    static constexpr uint32_t kBoxImage = 0x18000;
    static constexpr uint32_t kBoxTwoToneLine = 0x28000;
    static constexpr uint32_t kBoxBlackLine = 0x48000;
    static constexpr uint32_t kValueDrag = 0x80000;
    static constexpr uint32_t kCheckBoxClass = 0x100000;
    static constexpr uint32_t kNoFill = 0x400000;
    static constexpr uint32_t kScaleImage = 0x800000;
    static constexpr uint32_t kHorizontalGradient = 0x1000000;
    static constexpr uint32_t kLit = 0x2000000;
    static constexpr uint32_t kHighlight = 0x4000000;
    static constexpr uint32_t kDialogClass = 0x08000000;
    static constexpr uint32_t kStateClass = 0x10000000;
    static constexpr uint32_t kDragClass = 0x20000000;
    static constexpr uint32_t kActionClass = 0x40000000;
    static constexpr uint32_t kCustomClass = 0x80000000;
    static constexpr uint32_t kClassBits = 0xf8080000;
    static constexpr uint32_t kStandardButton = 0x42;

    // Label placement and state bits (mLabelFlags).
    static constexpr uint32_t kLabelLeftOutside = 0x1;
    static constexpr uint32_t kLabelRightOutside = 0x2;
    static constexpr uint32_t kLabelTop = 0x4;
    static constexpr uint32_t kLabelBottom = 0x8;
    static constexpr uint32_t kLabelCentred = 0x10;
    static constexpr uint32_t kLabelCentredVertically = 0x20;
    static constexpr uint32_t kLabelAbove = 0x40;
    static constexpr uint32_t kLabelBelow = 0x80;
    static constexpr uint32_t kLabelDisabled = 0x100;
    static constexpr uint32_t kLabelTextColor = 0x200;
    static constexpr uint32_t kLabelLeftInside = 0x400;
    static constexpr uint32_t kLabelRightInside = 0x800;
    static constexpr uint32_t kLabelErase = 0x1000; // the next draw erases the label
    static constexpr uint32_t kLabelCentredInRequester = 0x2000;
    static constexpr uint32_t kLabelUnderlined = 0x4000;
    static constexpr uint32_t kLabelOutside = 0xC3; // placements that put the label outside the gadget

    explicit cAIButton(cAIRequester* owner);
    cAIButton(cAIRequester* owner, int32_t id);
    cAIButton(cAIRequester* owner, int32_t id, int32_t serial);
    virtual ~cAIButton();
    cAIButton(const cAIButton&) = delete;
    cAIButton& operator=(const cAIButton&) = delete;

    // Repaints a rectangle of the gadget, or all of it. Nothing is drawn while the owner is not open; the draw
    // callbacks replace the standard painter.
    virtual void DrawRect(int32_t x, int32_t y, int32_t w, int32_t h);
    virtual void Draw();
    // True when mUserCallback handled the press.
    virtual bool CallUserCallback(cAIRequester* requester, int32_t argument);

    void SetLabel(const cWString& text);
    static void SetPressed(cAIButton* gadget, bool on);
    static void SetLit(cAIButton* gadget, bool on);
    void Select();
    void Deselect();
    bool IsFrameless() const;
    // mSelectedImage while selected and present, else mImage.
    cRGBABlock* CurrentImage() const;
    void AttachRequester(cAIRequester* child);
    void DetachRequester(cAIRequester* child);

    // Text fields: the active field's selection (start, length; true when one exists) and activating a field with
    // the caret at its end.
    static bool GetSelection(const cAIButton* gadget, int32_t* start, int32_t* length);
    static void ActivateAtEnd(cAIButton* gadget, cAIRequester* requester);

    // Button background fills into the owner's surface; colour is ARGB.
    void FillGradientVertical(uint32_t color, int32_t x, int32_t y, int32_t w, int32_t h, bool pressed);
    void FillGradientHorizontal(uint32_t color, int32_t x, int32_t y, int32_t w, int32_t h, bool pressed);

    // Frees the records owned by other parts of the toolkit; each installs its own when it is built.
    static inline void (*sFreeScroller)(cAIScroller* scroller) = nullptr;
    static inline void (*sFreeChoice)(cAIChoiceBar* choice) = nullptr;
    static inline void (*sFreeMenuBar)(cAIMenuBar* menuBar) = nullptr;

    int32_t mId = 0;
    int32_t mSerial = 0;
    cAIRequester* mOwner = nullptr;
    // Inclusive rectangle in the owner's surface coordinates.
    int32_t mX1 = 0;
    int32_t mY1 = 0;
    int32_t mX2 = 0;
    int32_t mY2 = 0;
    uint32_t mFlags = 0;
    cWString mLabel;
    uint32_t mLabelFlags = 0;
    int32_t mLabelDX = 0;
    int32_t mLabelDY = 0;
    uint32_t mTextColor = 0;
    int32_t mLabelClipX1 = 0;
    int32_t mLabelClipY1 = 0;
    int32_t mLabelClipX2 = 0;
    int32_t mLabelClipY2 = 0;
    uint8_t mHasLabelClip = 0;
    tAIGadgetDrawCallback mDrawCallback = nullptr;
    tAIGadgetDrawRectCallback mDrawRectCallback = nullptr;
    int32_t mImageDX = 0;
    int32_t mImageDY = 0;
    cRGBABlock* mImage = nullptr;         // owned
    cRGBABlock* mSelectedImage = nullptr; // owned; mImage stands in when null
    // A picture its owner may leave behind while it is not shown afresh (a scrolled picture well whose requester's
    // picture was moved instead): called with the context before the picture is read (CurrentImage,
    // cAIRequester::GetGadgetImage), so that the owner brings it up to date first. Null for a picture always current.
    void (*mImageSync)(const cAIButton* gadget, void* context) = nullptr;
    void* mImageSyncContext = nullptr;
    uint32_t mImageFlags = 0;
    cWString mHelp;
    cWString mAction;
    cWString mHelpAction;
    uint32_t mColor = 0xff000000;
    int32_t mKind = kKindPlain;
    int32_t mUserValue = -1;
    cAITextRecord* mText = nullptr; // owned
    cPointerArray mAttached;        // of cAIRequester*, not owned
    tAIGadgetUserCallback mUserCallback = nullptr;
    tAIGadgetReleaseCallback mReleaseCallback = nullptr;
    cAIScroller* mScroller = nullptr; // owned
    cAIChoiceBar* mChoice = nullptr;  // owned
    tAIGadgetChoiceCallback mChoiceCallback = nullptr;
    cAIMenuBar* mMenuBar = nullptr; // owned
    tAIGadgetMenuBarCallback mMenuBarCallback = nullptr;
    void* mOwnerObject = nullptr;
    tAIGadgetDestroyCallback mDestroyCallback = nullptr;
    void* mDestroyArgument = nullptr;
    cAIInputHandler mInputHandler;

private:
    // The standard painter (DrawGadget) into the owner's back buffer.
    void PaintStandard(int32_t x, int32_t y, int32_t w, int32_t h);
};

// The gadget that receives typed text and its requester; none at start.
cAIButton* GetActiveInputGadget();
cAIRequester* GetActiveInputRequester();
// Records both (nulls for none) and tells every listener.
void SetActiveInputGadget(cAIRequester* requester, cAIButton* gadget);
std::vector<tAIActiveInputListener>& GetActiveInputListeners();

// The gadget under the pointer; the pointer tracker sends the enter and leave events and sets the lit state.
cAIButton* GetHoverGadget();
void SetHoverGadget(cAIButton* gadget);
