/*
 * Implements the gadget shared by the controls of a requester: its state changes, its drawing and
 * the record of which gadget has the pointer or the typed input. State changes edit mFlags and, if
 * something changed, repaint through the owner, whose back buffer receives the pixels before they
 * are flushed to the screen. Drawing goes to a callback if one is set and otherwise to the
 * standard painter; the gradient fills write straight into the owner's buffer. The hover and input
 * records are plain pointers without ownership, so the destructor clears them when they name the
 * dying gadget.
 */
#include "gui/button.h"

#include <algorithm>
#include <cmath>

#include "gui/color_scheme.h"
#include "gui/gadget_list.h"
#include "gui/gadget_painter.h"
#include "gui/requester.h"
#include "image/rgba_block.h"

namespace {

cAIButton* gHoverGadget = nullptr;
cAIButton* gActiveInputGadget = nullptr;
cAIRequester* gActiveInputRequester = nullptr;

// The base colour with g added to (or taken from) each colour channel, clamped; alpha unchanged.
cRGBAPixel Shade(cRGBAPixel c, int32_t g) {
    // The sum is formed in 32 bits and clamped before it is narrowed: 250 + 20 becomes 255, where
    // a byte would wrap to 14.
    auto channel = [g](uint8_t v) { return uint8_t(std::clamp(int32_t(v) + g, 0, 255)); };
    return {channel(c.b), channel(c.g), channel(c.r), c.a};
}

// Step i of n from first to last, weighted i * 256 / (n - 1); a single step is the first colour.
cRGBAPixel Blend(cRGBAPixel first, cRGBAPixel last, int32_t i, int32_t n) {
    if (n <= 1)
        return first;
    // The early return above keeps n - 1 from being zero. With n = 3 the weights are 0, 128 and
    // 256, so the first and last steps hit their colours exactly; halfway between 200 and 100 the
    // result is 150.
    int32_t w = i * 256 / (n - 1);
    auto mix = [w](uint8_t a, uint8_t b) { return uint8_t((int32_t(a) * (256 - w) + int32_t(b) * w) >> 8); };
    return {mix(first.b, last.b), mix(first.g, last.g), mix(first.r, last.r), mix(first.a, last.a)};
}

// Fills the inclusive span cut to the surface.
void FillSpan(cRGBABlock* surface, int32_t x1, int32_t y1, int32_t x2, int32_t y2, cRGBAPixel pixel) {
    // A span wholly off the surface ends up with its start beyond its end, so the loops do not
    // run. On a surface 100 wide, 120 to 130 becomes 120 to 99.
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, surface->Width() - 1);
    y2 = std::min(y2, surface->Height() - 1);
    for (int32_t y = y1; y <= y2; ++y)
        for (int32_t x = x1; x <= x2; ++x)
            surface->At(x, y) = pixel;
}

// Null means there is nothing to paint on: no owner, no back buffer or a buffer without pixels.
// Callers must test for it.
cRGBABlock* OwnerSurface(const cAIButton* gadget) {
    if (gadget->mOwner == nullptr || gadget->mOwner->mBackBuffer == nullptr ||
        !gadget->mOwner->mBackBuffer->HasPixels())
        return nullptr;
    return gadget->mOwner->mBackBuffer;
}

// Lays out the gradient along one axis: calls fill(start, count, inset, pixel) for every row (or column).
template <typename tFill> void Gradient(uint32_t color, int32_t length, bool pressed, bool withInset, tFill fill) {
    if (length <= 0)
        return;
    const cColorScheme& scheme = GetColorScheme();
    cRGBAPixel base = ArgbPixel(color);
    cRGBAPixel light = Shade(base, scheme.mLight);
    cRGBAPixel dark = Shade(base, -scheme.mLight);
    // Without the mirror look the colour runs from light through base to dark, or the reverse when
    // pressed. A length of 21 gives 10 rows to the first half and 11 to the second.
    if (!scheme.mMirror) {
        if (pressed)
            std::swap(light, dark);
        // A single row counts as the top half, so it shows the light colour.
        int32_t n = std::max(length / 2, 1);
        for (int32_t i = 0; i < n; ++i)
            fill(i, 0, Blend(light, base, i, n));
        for (int32_t i = 0; i < length - n; ++i)
            fill(n + i, 0, Blend(base, dark, i, length - n));
        return;
    }
    if (pressed) {
        for (int32_t i = 0; i < length; ++i)
            fill(i, 0, Blend(dark, light, i, length));
        return;
    }
    // The mirror look brightens the first third and then jumps to dark. A length of 21 fades from
    // light to base over rows 0 to 6, then restarts at dark in row 7 and fades back to base. Below
    // a length of 3 there is no bright part.
    int32_t t = length / 3;
    for (int32_t i = 0; i < t; ++i)
        fill(i, 0, Blend(light, base, i, t));
    // The dark edge under the bright third is rounded off at both ends.
    int32_t r = std::clamp(t, 1, 3);
    for (int32_t k = 0; k < length - t; ++k) {
        int32_t inset = 0;
        // With r = 3 the insets are 3, 1 and 0 for the first three dark rows. The pixels left out
        // at the ends keep what the surface already held.
        if (withInset && k < r)
            inset = int32_t(std::floor((1.0 - std::sqrt(double(k) / double(r))) * double(r)));
        fill(t + k, inset, Blend(dark, base, k, length - t));
    }
}

// A look change reaches the screen at once: painted into the owner's back buffer, then flushed.
void RedrawOnScreen(cAIButton* gadget) {
    if (gadget->mOwner != nullptr)
        gadget->mOwner->RedrawGadget(gadget);
}

} // namespace

cAIButton::cAIButton(cAIRequester* owner) : cAIButton(owner, 0) {}

cAIButton::cAIButton(cAIRequester* owner, int32_t id) : cAIButton(owner, id, NextGadgetSerial()) {}

// The other constructors end here, with id 0 and a fresh serial as their defaults. Passing a
// serial directly leaves the counter alone. Setting mOwner does not list the gadget in that owner.
cAIButton::cAIButton(cAIRequester* owner, int32_t id, int32_t serial) : mId(id), mSerial(serial), mOwner(owner) {}

cAIButton::~cAIButton() {
    if (gHoverGadget == this)
        gHoverGadget = nullptr;
    // This comes before the members are freed, because it calls the listeners, which may still
    // look at the gadget.
    if (gActiveInputGadget == this)
        SetActiveInputGadget(nullptr, nullptr);
    delete mText;
    if (mScroller != nullptr && sFreeScroller != nullptr)
        sFreeScroller(mScroller);
    if (mChoice != nullptr && sFreeChoice != nullptr)
        sFreeChoice(mChoice);
    if (mMenuBar != nullptr && sFreeMenuBar != nullptr)
        sFreeMenuBar(mMenuBar);
    delete mImage;
    delete mSelectedImage;
    // The callback runs last and receives just its own argument, since the text and pictures are
    // already gone. It is cleared first so that it cannot be called twice.
    if (mDestroyCallback != nullptr) {
        tAIGadgetDestroyCallback callback = mDestroyCallback;
        mDestroyCallback = nullptr;
        callback(mDestroyArgument);
    }
}

// The rectangle callback is preferred here, while Draw prefers the whole-gadget callback; with one
// of them set, both methods use it. Unlike Draw, this does not call the owner's paint handler
// afterwards.
void cAIButton::DrawRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (mOwner == nullptr || !mOwner->mOpen)
        return;
    if (mDrawRectCallback != nullptr)
        mDrawRectCallback(mOwner, this, x, y, w, h);
    else if (mDrawCallback != nullptr)
        mDrawCallback(mOwner, this);
    else
        PaintStandard(x, y, w, h);
}

void cAIButton::Draw() {
    if (mOwner == nullptr || !mOwner->mOpen)
        return;
    // The rectangle is inclusive, hence the + 1: columns 10 to 19 are 10 pixels wide.
    int32_t w = mX2 - mX1 + 1;
    int32_t h = mY2 - mY1 + 1;
    if (mDrawCallback != nullptr)
        mDrawCallback(mOwner, this);
    else if (mDrawRectCallback != nullptr)
        mDrawRectCallback(mOwner, this, mX1, mY1, w, h);
    else
        PaintStandard(mX1, mY1, w, h);
    // The requester's own picture lies over the faces of its gadgets (a canvas shown through its canvas gadget).
    if (mOwner != nullptr && mOwner->mPaintHandler != nullptr)
        mOwner->mPaintHandler(mOwner, mX1, mY1, w, h);
}

bool cAIButton::CallUserCallback(cAIRequester* requester, int32_t argument) {
    if (mUserCallback == nullptr)
        return false;
    return mUserCallback(requester, this, argument, requester) != 0;
}

// The standard painter always paints the whole gadget, whatever part was asked for.
void cAIButton::PaintStandard(int32_t, int32_t, int32_t, int32_t) {
    DrawGadget(mOwner, this);
}

// This stores the text without repainting; the caller has to redraw the gadget to show it.
void cAIButton::SetLabel(const cWString& text) {
    mLabel = text;
}

void cAIButton::SetPressed(cAIButton* gadget, bool on) {
    if (gadget == nullptr || (gadget->mFlags & kDisabled) != 0)
        return;
    uint32_t flags = on ? gadget->mFlags | kPressed : gadget->mFlags & ~kPressed;
    // Unchanged flags return here, so repeated calls while the pointer moves cost no redraw.
    if (flags == gadget->mFlags)
        return;
    gadget->mFlags = flags;
    RedrawOnScreen(gadget);
}

void cAIButton::SetLit(cAIButton* gadget, bool on) {
    // The lit state applies just to gadgets with kHighlight, whose frame depends on it in
    // IsFrameless.
    if (gadget == nullptr || (gadget->mFlags & kHighlight) == 0)
        return;
    uint32_t flags = on ? gadget->mFlags | kLit : gadget->mFlags & ~kLit;
    if (flags == gadget->mFlags)
        return;
    gadget->mFlags = flags;
    RedrawOnScreen(gadget);
}

void cAIButton::Select() {
    // The test for kSelected also protects the inversion below, because inverting the same pixels
    // twice would bring back the unselected look.
    if ((mFlags & (kSelected | kDisabled)) != 0)
        return;
    mFlags |= kSelected;
    if (mOwner == nullptr)
        return;
    // Gadgets with a class bit are redrawn in full. Others have their face inverted inside a
    // one-pixel border, except those with kClick but not kBackground, whose pixels stay as they
    // are.
    if ((mFlags & kClassBits) != 0) {
        Draw();
    } else if ((mFlags & (kClick | kBackground)) != kClick) {
        if (cRGBABlock* surface = OwnerSurface(this)) {
            int32_t x1 = std::max(mX1 + 1, 0);
            int32_t y1 = std::max(mY1 + 1, 0);
            int32_t x2 = std::min(mX2 - 1, surface->Width() - 1);
            int32_t y2 = std::min(mY2 - 1, surface->Height() - 1);
            for (int32_t y = y1; y <= y2; ++y) {
                for (int32_t x = x1; x <= x2; ++x) {
                    // Premultiplied: the alpha minus a channel stays a valid channel.
                    cRGBAPixel& p = surface->At(x, y);
                    p = {uint8_t(p.a - p.b), uint8_t(p.a - p.g), uint8_t(p.a - p.r), p.a};
                }
            }
        }
    }
    mOwner->FlushGadget(this);
}

// A gadget with kStaysSelected ignores this call, so that flag must be cleared before it can be
// deselected. The face is redrawn from scratch, not inverted back.
void cAIButton::Deselect() {
    if ((mFlags & kStaysSelected) != 0 || (mFlags & kSelected) == 0)
        return;
    mFlags &= ~kSelected;
    RedrawOnScreen(this);
}

bool cAIButton::IsFrameless() const {
    if ((mFlags & kBackground) != 0)
        return true;
    // A highlight gadget shows its frame just while it is lit, pressed or selected.
    return (mFlags & kHighlight) != 0 && (mFlags & (kLit | kPressed | kSelected)) == 0;
}

cRGBABlock* cAIButton::CurrentImage() const {
    // The sync call must come before the members are read, since it may bring the picture up to
    // date. The result can be null and stays owned by the gadget.
    if (mImageSync != nullptr)
        mImageSync(this, mImageSyncContext);
    if ((mFlags & kSelected) != 0 && mSelectedImage != nullptr)
        return mSelectedImage;
    return mImage;
}

void cAIButton::AttachRequester(cAIRequester* child) {
    if (child == nullptr)
        return;
    mAttached.Append(child);
    child->mParentGadget = this;
    child->mParent = mOwner;
}

void cAIButton::DetachRequester(cAIRequester* child) {
    // A child not found in the list keeps its links, as they may point to another gadget.
    if (child == nullptr || mAttached.Remove(child) == 0)
        return;
    child->mParentGadget = nullptr;
    child->mParent = nullptr;
}

void cAIButton::FillGradientVertical(uint32_t color, int32_t x, int32_t y, int32_t w, int32_t h, bool pressed) {
    cRGBABlock* surface = OwnerSurface(this);
    if (surface == nullptr || w <= 0)
        return;
    Gradient(color, h, pressed, true, [&](int32_t row, int32_t inset, cRGBAPixel pixel) {
        // The inset shortens the row at both ends: x 10, w 20 and inset 3 fill columns 13 to 26.
        FillSpan(surface, x + inset, y + row, x + w - 1 - inset, y + row, pixel);
    });
}

void cAIButton::FillGradientHorizontal(uint32_t color, int32_t x, int32_t y, int32_t w, int32_t h, bool pressed) {
    cRGBABlock* surface = OwnerSurface(this);
    if (surface == nullptr || h <= 0)
        return;
    Gradient(color, w, pressed, false, [&](int32_t column, int32_t, cRGBAPixel pixel) {
        FillSpan(surface, x + column, y, x + column, y + h - 1, pixel);
    });
}

cAIButton* GetActiveInputGadget() {
    return gActiveInputGadget;
}

cAIRequester* GetActiveInputRequester() {
    return gActiveInputRequester;
}

void SetActiveInputGadget(cAIRequester* requester, cAIButton* gadget) {
    // Both records change before the listeners run, so a listener that asks for the active gadget
    // sees the new one.
    gActiveInputRequester = requester;
    gActiveInputGadget = gadget;
    // A copy, so a listener may add or remove listeners.
    std::vector<tAIActiveInputListener> listeners = GetActiveInputListeners();
    for (tAIActiveInputListener listener : listeners)
        listener(requester, gadget);
}

std::vector<tAIActiveInputListener>& GetActiveInputListeners() {
    // Being local to the function, the list is built on first use, so code that registers during
    // static initialisation finds it ready.
    static std::vector<tAIActiveInputListener> listeners;
    return listeners;
}

cAIButton* GetHoverGadget() {
    return gHoverGadget;
}

void SetHoverGadget(cAIButton* gadget) {
    gHoverGadget = gadget;
}
