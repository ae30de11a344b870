/*
 * Scroll bars and sliders are built here as gadgets that carry a cAIScroller record: total,
 * visible and value for each axis, plus a second button that serves as the knob. Changed values
 * are stored raw and then passed to LayoutScrollGadget, which derives the track from the gadget's
 * rectangle, clamps the values, places the knob and asks for a redraw. A press arrives in
 * PressScrollGadget, which either moves the value once or stays in the loop of DragKnob until the
 * buttons are up. Callbacks and input polling may destroy the window or gadget, so the code finds
 * the gadget again by serial before it goes on. The cAIRequester methods at the end address
 * gadgets by identifier, and the callbacks they install turn presses and movement into window
 * events.
 */
#include "gui/scroller.h"

#include <algorithm>

#include "foundation/geometry.h"
#include "gui/color_scheme.h"
#include "gui/gadget_list.h"
#include "gui/gadget_ops.h"
#include "gui/gadget_painter.h"
#include "gui/input_state.h"
#include "gui/interface_scale.h"
#include "gui/internal/requester_ref.h"
#include "gui/requester.h"
#include "image/rgba_block.h"

namespace {

// Scheme colour numbers.
constexpr int32_t kColorGadgetDefaultInvert = 24;
constexpr int32_t kColorGadgetSlider = 35;

// Default side of a scroll gadget, in pixels.
constexpr int32_t kDefaultSide = 15;

// Reached through cAIButton::sFreeScroller, which the cAIScroller constructor sets; the knob is a
// member and goes with the record.
void FreeScroller(cAIScroller* scroller) {
    delete scroller;
}

// A style without the vertical bit counts as horizontal, even when the horizontal bit is missing
// too.
bool IsVertical(const cAIScroller* record) {
    return (record->style & cAIScroller::kVertical) != 0;
}

// True only when there is something to scroll: total 100 with visible 100 has no range. A true
// answer guarantees total of at least 2 and total - visible of at least 1, which the divisions
// below rely on.
bool HasRange(int32_t total, int32_t visible) {
    return visible > 0 && visible < total;
}

// Gadget rectangles include their last pixel, so mX1 = 10 and mX2 = 24 give a width of 15.
int32_t GadgetWidth(const cAIButton* gadget) {
    return gadget->mX2 - gadget->mX1 + 1;
}

int32_t GadgetHeight(const cAIButton* gadget) {
    return gadget->mY2 - gadget->mY1 + 1;
}

// The slider knob's extent along one axis: its image's width or height, 3u without the image.
int32_t SliderKnobExtent(bool vertical) {
    // The active image is measured in both states, so the track and the knob's length do not
    // change when a drag begins or ends.
    const cRGBABlock* image = LoadIcon(vertical ? u"SliderVerticalActive.dip" : u"SliderHorizontalActive.dip");
    if (image == nullptr || !image->HasPixels())
        return UiScale(3);
    return vertical ? image->Height() : image->Width();
}

// Places the track inside the gadget; an extent below 1 becomes 1.
void PlaceTrack(const cAIButton* gadget, cAIScroller* record) {
    const int32_t u = UiScale(1);
    const int32_t width = GadgetWidth(gadget);
    const int32_t height = GadgetHeight(gadget);
    if (!record->isSlider) {
        record->trackX = gadget->mX1 + u;
        record->trackY = gadget->mY1 + u;
        record->trackWidth = width - u;
        record->trackHeight = height - u;
    } else if (!IsVertical(record)) {
        // A slider's track gives up half a knob at each end, so the knob's centre lies over the
        // track's start at value 0. With a knob of 11 and a gadget 100 wide, half is 5: the track
        // starts 5 pixels in and is 90 long.
        const int32_t half = SliderKnobExtent(false) / 2;
        record->trackX = gadget->mX1 + half;
        record->trackY = gadget->mY1 + u;
        record->trackWidth = width - 2 * half;
        record->trackHeight = height - 2 * u;
    } else {
        const int32_t half = SliderKnobExtent(true) / 2;
        record->trackX = gadget->mX1 + u;
        record->trackY = gadget->mY1 + half;
        record->trackWidth = width - 2 * u;
        record->trackHeight = height - 2 * half;
    }
    // A tiny gadget could otherwise yield a zero or negative extent, and the knob's last pixel
    // would come before its first.
    record->trackWidth = std::max(record->trackWidth, 1);
    record->trackHeight = std::max(record->trackHeight, 1);
}

// One axis of a scroll record, for code that treats X and Y alike.
struct cAxis {
    // Both extents are kept because a slider's knob travels over the whole gadget, while a
    // scroller's knob travels over the track.
    int32_t gadgetStart;
    int32_t gadgetLength;
    int32_t trackStart;
    int32_t trackLength;
    int32_t total;
    int32_t visible;
    // Points into the scroll record, so helpers that take a const cAxis still change the record's
    // value. The axis must not outlive the record.
    int32_t* value;
    bool vertical;
};

// Apart from the value pointer this is a snapshot. Build it after PlaceTrack and build it anew
// after a layout, or the track numbers are stale.
cAxis AxisX(const cAIButton* gadget, cAIScroller* r) {
    return {gadget->mX1, GadgetWidth(gadget), r->trackX, r->trackWidth, r->totalX, r->visibleX, &r->valueX, false};
}

cAxis AxisY(const cAIButton* gadget, cAIScroller* r) {
    return {gadget->mY1, GadgetHeight(gadget), r->trackY, r->trackHeight, r->totalY, r->visibleY, &r->valueY, true};
}

// The knob's length along an axis with a range. A scroller's knob shows the visible share of the track but never
// shrinks below 10u, nor grows past the track.
int32_t KnobLength(const cAIScroller* record, const cAxis& axis) {
    if (record->isSlider)
        return SliderKnobExtent(axis.vertical);
    // The product is formed in 64 bits because visible times track length can exceed 32. Visible
    // 20 of total 100 on a track of 200 gives 40, and a horizontal knob then gets one pixel more,
    // 41.
    int64_t length = int64_t(axis.visible) * axis.trackLength / std::max(axis.total, 1);
    if (!axis.vertical)
        ++length;
    // The minimum is applied before the track limit, so on a track shorter than the minimum the
    // track's length wins.
    length = std::max<int64_t>(length, UiScale(10));
    return int32_t(std::min<int64_t>(length, axis.trackLength));
}

// Clamps the axis value and answers the knob's first pixel and length on it.
void PlaceKnobOnAxis(const cAIScroller* record, const cAxis& axis, int32_t* start, int32_t* length) {
    // Without a range the value is reset to 0 and the knob fills the axis. The old position is
    // lost: enlarging the total later does not bring it back.
    if (!HasRange(axis.total, axis.visible)) {
        *axis.value = 0;
        *start = record->isSlider ? axis.gadgetStart : axis.trackStart;
        *length = record->isSlider ? axis.gadgetLength : axis.trackLength;
        return;
    }
    // The value must be clamped before the start is computed from it, otherwise the knob could
    // land outside the gadget.
    const int32_t range = axis.total - axis.visible;
    *axis.value = std::clamp(*axis.value, 0, range);
    *length = KnobLength(record, axis);
    // The divisors differ. A scroller with track 200, knob 40, total 100, visible 20 and value 40
    // starts 160 * 40 / 80 = 80 pixels in. A slider divides by total - 1, so it reaches the far
    // end only when visible is 1: with total 11, visible 1, gadget 100, knob 10 and value 10, the
    // offset is 90 * 10 / 10 = 90.
    if (record->isSlider)
        *start = axis.gadgetStart +
                 int32_t(int64_t(axis.gadgetLength - *length) * *axis.value / std::max(axis.total - 1, 1));
    else
        *start = axis.trackStart + int32_t(int64_t(axis.trackLength - *length) * *axis.value / range);
}

// The knob image for the record's state: the scroll bar image, or the slider's active or inactive one.
const char16_t* KnobImageName(const cAIScroller* record) {
    // The two kinds test different bits: with both axis bits set, a scroll bar takes the
    // horizontal image and a slider the vertical one.
    const bool vertical = IsVertical(record);
    if (!record->isSlider)
        return (record->style & cAIScroller::kHorizontal) != 0 ? u"SystemScrollbarHorizontal.dip"
                                                               : u"SystemScrollbarVertical.dip";
    if (record->dragging)
        return vertical ? u"SliderVerticalActive.dip" : u"SliderHorizontalActive.dip";
    return vertical ? u"SliderVerticalInactive.dip" : u"SliderHorizontalInactive.dip";
}

// The record owns its knob image as a private copy, so the old one is deleted first. Pointers to
// the earlier image are invalid after this call.
void SetKnobImage(cAIScroller* record) {
    delete record->knob.mImage;
    record->knob.mImage = LoadIconCopy(KnobImageName(record));
}

// Both edges count as inside, matching the inclusive rectangles.
bool KnobContains(const cAIScroller* record, int32_t x, int32_t y) {
    const cAIButton& k = record->knob;
    return x >= k.mX1 && x <= k.mX2 && y >= k.mY1 && y <= k.mY2;
}

// The pointer in the window's frame coordinates.
void PointerInWindow(const cAIRequester* window, int32_t* x, int32_t* y) {
    const cInputState& state = GetInputState();
    cAIRequester::ScreenToLocalInt(window, state.windowX, state.windowY, x, y);
}

// Moves one axis one page (scroller) or one step (slider) toward the pointer, when the pointer lies beside the knob
// on that axis.
void StepTowardPointer(const cAxis& axis, int32_t pointer, int32_t knobFirst, int32_t knobLast, int32_t amount) {
    // An axis without a range stays at 0. This is also what keeps the unused axis of a one-way
    // scroller still.
    if (!HasRange(axis.total, axis.visible))
        return;
    // The axes are judged separately, so a press diagonal to the knob of a two-way scroller moves
    // both. The result may leave the valid range here; the layout that follows clamps it.
    if (pointer < knobFirst)
        *axis.value -= amount;
    else if (pointer > knobLast)
        *axis.value += amount;
}

// A drag step on one axis: the knob jumps to the pointer, or follows the pointer's movement since the press.
void DragAxis(const cAIScroller* record, const cAxis& axis, bool jump, int32_t pointer, int32_t pressPointer,
              int32_t startValue) {
    if (!HasRange(axis.total, axis.visible))
        return;
    const int32_t range = axis.total - axis.visible;
    // Held in 64 bits because range times pointer distance can overflow 32. The result is limited
    // above by the range, while a negative one is stored as it is and becomes 0 in the next
    // layout.
    int64_t value;
    if (jump) {
        // For a slider the visible share of the track stands in for the knob here, not the image
        // size, and is at least 1.
        const int32_t knob = record->isSlider
                                 ? std::max(int32_t(int64_t(axis.visible) * axis.trackLength / axis.total), 1)
                                 : KnobLength(record, axis);
        // Only half the knob is taken off the track. With track 200, knob 40, range 80 and the
        // pointer 90 pixels into the track, the span is 180 and the value 90 * 80 / 180 = 40.
        const int32_t span = std::max(axis.trackLength - knob / 2, 1);
        value = int64_t(pointer - axis.trackStart) * range / span;
    } else {
        // The span is the knob's free travel: with track 200, knob 40 and range 80, moving 16
        // pixels changes the value by 80 * 16 / 160 = 8. Counting from the value at the press, not
        // from the last step, keeps rounding from adding up and restores the value when the
        // pointer returns.
        const int32_t span = std::max(axis.trackLength - KnobLength(record, axis), 1);
        value = startValue + int64_t(range) * (pointer - pressPointer) / span;
    }
    *axis.value = int32_t(std::clamp<int64_t>(value, INT32_MIN, range));
}

// The gadget again after a callback: null when its window or the gadget itself is gone.
cAIButton* RefindScrollGadget(const cRequesterRef& window, int32_t serial) {
    // The window has to be checked before its pointer is used for the lookup.
    if (!window.StillThere())
        return nullptr;
    return cAIRequester::FindGadgetBySerial(window.requester, serial);
}

// The press-and-drag loop on the knob. Answers once the buttons are up or the window or gadget is gone.
void DragKnob(cAIRequester* window, cAIButton* gadget, bool jump) {
    // The window's and gadget's serials are taken while both surely exist; after a callback the
    // old pointers may no longer be read to get them.
    const cRequesterRef ref{window, window->mSerial};
    const int32_t serial = gadget->mSerial;
    cAIScroller* record = gadget->mScroller;
    const cInputState& state = GetInputState();
    int32_t pressX = 0;
    int32_t pressY = 0;
    PointerInWindow(window, &pressX, &pressY);
    // Kept for the relative drag, because the record's own values change on each pass.
    const int32_t startX = record->valueX;
    const int32_t startY = record->valueY;
    // Selects a slider's active knob image, which appears with the next layout.
    record->dragging = true;
    while (state.leftDown != 0 || state.rightDown != 0) {
        int32_t x = 0;
        int32_t y = 0;
        PointerInWindow(window, &x, &y);
        // Both axes are tried; DragAxis leaves one without a range alone.
        DragAxis(record, AxisX(gadget, record), jump, x, pressX, startX);
        DragAxis(record, AxisY(gadget, record), jump, y, pressY, startY);
        // Runs before onChange so that the callback reads clamped values and a knob already in its
        // new place.
        LayoutScrollGadget(window, gadget, record);
        if (record->onChange != nullptr)
            record->onChange(window, gadget, record->userData);
        // The callback may have closed the window, removed the gadget or given it another record,
        // so the gadget and record pointers are both fetched again. On a loss the function leaves
        // without calling onRelease.
        if ((gadget = RefindScrollGadget(ref, serial)) == nullptr || gadget->mScroller == nullptr)
            return;
        record = gadget->mScroller;
        // An idle callback that has work of its own asks for a poll without waiting.
        int32_t mode = 1;
        if (record->onIdle != nullptr) {
            const int32_t wantsPoll = record->onIdle(window, gadget, record->userData);
            if ((gadget = RefindScrollGadget(ref, serial)) == nullptr || gadget->mScroller == nullptr)
                return;
            record = gadget->mScroller;
            mode = wantsPoll != 0 ? 1 : 0;
        }
        // Handling input can also end the window or gadget, hence the same lookup once more before
        // the next pass.
        PollInput(mode);
        if ((gadget = RefindScrollGadget(ref, serial)) == nullptr || gadget->mScroller == nullptr)
            return;
        record = gadget->mScroller;
    }
    // Cleared before the layout, so that the layout loads the slider's inactive image.
    record->dragging = false;
    // This part also runs when the buttons were already up on entry, so onRelease then comes
    // without any onChange. Nothing is touched after onRelease, which is why no lookup follows it.
    LayoutScrollGadget(window, gadget, record);
    if (record->onRelease != nullptr)
        record->onRelease(window, gadget, record->userData);
}

} // namespace

cAIScroller::cAIScroller(cAIRequester* owner) : knob(owner, 0, 0) {
    // Gadgets free their scroll record through this hook; every record passes here first.
    cAIButton::sFreeScroller = FreeScroller;
}

// Takes a position in the window's frame coordinates and answers null when NewGadget gives none.
// The values may be out of range, since the first layout clamps them.
cAIButton* NewScrollGadget(cAIRequester* window, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                           int32_t totalX, int32_t visibleX, int32_t valueX, int32_t totalY, int32_t visibleY,
                           int32_t valueY, tAIScrollPressCallback onPress, tAIScrollCallback onChange,
                           tAIScrollCallback onRelease, int64_t userData, uint32_t style) {
    cAIButton* gadget = NewGadget(window, id);
    if (gadget == nullptr)
        return nullptr;
    // Zero or negative sizes fall back to the default side, which is not multiplied by the
    // interface scale.
    if (width <= 0)
        width = kDefaultSide;
    if (height <= 0)
        height = kDefaultSide;
    gadget->mX1 = x;
    gadget->mY1 = y;
    gadget->mX2 = x + width - 1;
    gadget->mY2 = y + height - 1;
    gadget->mKind = cAIButton::kKindScroller;
    // The gadget holds this record from here on, and it is released through the hook set in the
    // constructor.
    auto* record = new cAIScroller(window);
    record->totalX = totalX;
    record->visibleX = visibleX;
    record->valueX = valueX;
    record->totalY = totalY;
    record->visibleY = visibleY;
    record->valueY = valueY;
    record->style = style;
    record->isSlider = (style & cAIScroller::kSlider) != 0;
    record->userData = userData;
    record->onPress = onPress;
    record->onChange = onChange;
    record->onRelease = onRelease;
    gadget->mScroller = record;
    // These two hooks join the gadget to this code: one paints it, the other receives its presses.
    gadget->mDrawCallback = DrawScrollGadget;
    gadget->mUserCallback = PressScrollGadget;
    // Must come last: it returns early without a record, and it also performs the first layout,
    // which needs the rectangle, values and style.
    RefreshScrollColors(window, gadget);
    return gadget;
}

// The stored value may change in the layout: total 100, visible 20 and value 95 end as value 80.
// The onChange callback is not called for values set this way.
void SetScrollValues(cAIRequester* window, cAIButton* gadget, int32_t totalX, int32_t visibleX, int32_t valueX,
                     int32_t totalY, int32_t visibleY, int32_t valueY) {
    if (gadget == nullptr || gadget->mScroller == nullptr)
        return;
    cAIScroller* r = gadget->mScroller;
    r->totalX = totalX;
    r->visibleX = visibleX;
    r->valueX = valueX;
    r->totalY = totalY;
    r->visibleY = visibleY;
    r->valueY = valueY;
    LayoutScrollGadget(window, gadget, r);
}

// Totals and visible amounts stay, and the new positions are clamped against them.
void SetScrollPosition(cAIRequester* window, cAIButton* gadget, int32_t valueX, int32_t valueY) {
    if (gadget == nullptr || gadget->mScroller == nullptr)
        return;
    gadget->mScroller->valueX = valueX;
    gadget->mScroller->valueY = valueY;
    LayoutScrollGadget(window, gadget, gadget->mScroller);
}

// Null output pointers are skipped. Without a scroll record the others receive 0 and the answer is
// 0, so the outputs are set in either case.
int32_t GetScrollValues(cAIRequester* /*window*/, const cAIButton* gadget, int32_t* totalX, int32_t* visibleX,
                        int32_t* valueX, int32_t* totalY, int32_t* visibleY, int32_t* valueY) {
    const cAIScroller* r = gadget != nullptr ? gadget->mScroller : nullptr;
    auto put = [](int32_t* out, int32_t value) {
        if (out != nullptr)
            *out = value;
    };
    put(totalX, r != nullptr ? r->totalX : 0);
    put(visibleX, r != nullptr ? r->visibleX : 0);
    put(valueX, r != nullptr ? r->valueX : 0);
    put(totalY, r != nullptr ? r->totalY : 0);
    put(visibleY, r != nullptr ? r->visibleY : 0);
    put(valueY, r != nullptr ? r->valueY : 0);
    return r != nullptr ? 1 : 0;
}

// Colours are copied into the gadget and knob, so a scheme change shows only after this is called
// again.
void RefreshScrollColors(cAIRequester* window, cAIButton* gadget) {
    if (gadget == nullptr || gadget->mScroller == nullptr)
        return;
    gadget->mColor = GetSchemeColor(kColorGadgetDefaultInvert);
    gadget->mScroller->knob.mColor = GetSchemeColor(kColorGadgetSlider);
    LayoutScrollGadget(window, gadget, gadget->mScroller);
}

// Accepts a null window: everything is still placed, but no redraw is requested. Callers rely on
// it to bring raw values into range.
void LayoutScrollGadget(cAIRequester* window, cAIButton* gadget, cAIScroller* record) {
    if (gadget == nullptr || record == nullptr)
        return;
    // The track follows the gadget, so a moved or resized gadget keeps its knob inside.
    PlaceTrack(gadget, record);
    int32_t startX = 0;
    int32_t lengthX = 0;
    int32_t startY = 0;
    int32_t lengthY = 0;
    PlaceKnobOnAxis(record, AxisX(gadget, record), &startX, &lengthX);
    PlaceKnobOnAxis(record, AxisY(gadget, record), &startY, &lengthY);
    cAIButton& knob = record->knob;
    knob.mOwner = window;
    knob.mX1 = startX;
    knob.mX2 = startX + lengthX - 1;
    knob.mY1 = startY;
    knob.mY2 = startY + lengthY - 1;

    knob.mFlags |= 0x2000000A;
    // The knob and the gadget take opposite gradients on a vertical scroller. The horizontal test
    // comes second, so a style with both bits gives the gadget its horizontal gradient back.
    if (IsVertical(record)) {
        knob.mFlags |= cAIButton::kHorizontalGradient;
        gadget->mFlags &= ~cAIButton::kHorizontalGradient;
    }
    if ((record->style & cAIScroller::kHorizontal) != 0)
        gadget->mFlags |= cAIButton::kHorizontalGradient;
    if (record->isSlider) {
        gadget->mFlags |= 0x102;
        knob.mFlags |= cAIButton::kBackground;
    } else {
        gadget->mFlags |= 0x10A;
    }
    // The image depends on record->dragging, so a change of that flag needs a layout to show on a
    // slider.
    SetKnobImage(record);
    if (window != nullptr)
        window->RedrawGadget(gadget);
}

void DrawScrollGadget(cAIRequester* window, cAIButton* gadget) {
    if (window == nullptr || gadget == nullptr || gadget->mScroller == nullptr || !window->mOpen)
        return;
    cAIScroller* record = gadget->mScroller;
    cRGBABlock* buffer = window->mBackBuffer;
    if (buffer == nullptr || !buffer->HasPixels() || (gadget->mFlags & cAIButton::kHidden) != 0)
        return;
    // The gadget is painted first and the knob over it; the order must stay.
    if (!record->isSlider) {
        DrawGadget(window, gadget);
        SetKnobImage(record);
        DrawGadget(window, &record->knob);
        return;
    }
    // A slider's track covers only part of the gadget, so the whole rectangle is filled first;
    // otherwise the knob's previous position would stay visible around the track.
    const cRGBAPixel background = ArgbPixel(window->mBackgroundColor);
    buffer->FillRectInClip(gadget->mX1, gadget->mY1, gadget->mX2, gadget->mY2, &background, gadget->mX1, gadget->mY1,
                           gadget->mX2, gadget->mY2);
    // The track: a temporary gadget with the slider's image over the track rectangle.
    cAIButton track(window, 0, 0);
    track.mX1 = record->trackX;
    track.mY1 = record->trackY;
    track.mX2 = record->trackX + record->trackWidth - 1;
    track.mY2 = record->trackY + record->trackHeight - 1;
    track.mColor = GetSchemeColor(kColorGadgetDefaultInvert);
    const cColorScheme& scheme = GetColorScheme();
    track.mFlags = scheme.mFlat != 0 && scheme.mBorder == 0 ? 0x1900 : 0x100;
    if (IsVertical(record))
        track.mFlags |= cAIButton::kHorizontalGradient;
    // Only lent for this one draw. The gadget remains the owner, so the pointer is cleared before
    // the temporary goes out of scope.
    track.mImage = gadget->mImage;
    track.mImageFlags = gadget->mImageFlags;
    DrawGadget(window, &track);
    track.mImage = nullptr; // borrowed
    // With at most one position on both axes only the track is shown. The test looks at the totals
    // alone: total 5 with visible 5 still draws a knob.
    if (record->totalX <= 1 && record->totalY <= 1)
        return;
    const cAIButton& knob = record->knob;
    const cRGBABlock* image = knob.mImage;
    if (image == nullptr || !image->HasPixels()) {
        DrawGadget(window, &record->knob);
        return;
    }
    // Centres the image in the knob's rectangle: pixels 20 to 39 and an image 12 wide give 20 + 8
    // / 2 = 24. This matters mainly across the slider, where the axis has no range and the knob's
    // rectangle spans the whole gadget. Whatever exceeds the gadget is clipped.
    const int32_t x = knob.mX1 + (knob.mX2 - knob.mX1 + 1 - image->Width()) / 2;
    const int32_t y = knob.mY1 + (knob.mY2 - knob.mY1 + 1 - image->Height()) / 2;
    image->BlendRectToInClip(0, 0, buffer, x, y, image->Width(), image->Height(), gadget->mX1, gadget->mY1, gadget->mX2,
                             gadget->mY2);
}

int32_t PressScrollGadget(cAIRequester* window, cAIButton* gadget, int32_t kind, cAIRequester* /*target*/) {
    if (window == nullptr || gadget == nullptr || gadget->mScroller == nullptr)
        return 0;
    // Taken before onPress runs, for the same reason as in DragKnob.
    const cRequesterRef ref{window, window->mSerial};
    const int32_t serial = gadget->mSerial;
    int32_t x = 0;
    int32_t y = 0;
    PointerInWindow(window, &x, &y);
    cAIScroller* record = gadget->mScroller;
    if (record->onPress != nullptr) {
        record->onPress(window, gadget, record->userData, x, y);
        // Answers 1 although nothing moved, because the press was already delivered to the
        // callback.
        if ((gadget = RefindScrollGadget(ref, serial)) == nullptr || gadget->mScroller == nullptr)
            return 1;
        record = gadget->mScroller;
    }
    const bool left = kind == 1;
    const cInputState& state = GetInputState();
    // Uses the pointer position read before onPress, but the knob as it lies now, since the
    // callback may have moved it.
    const bool onKnob = KnobContains(record, x, y);
    // A left press beside a scroller's knob moves by one visible amount, for example from 40 to 60
    // with visible 20. A slider moves by 1, on a press that is not left and only while the left
    // button is up. Other presses go to DragKnob.
    const bool pages = !record->isSlider && left;
    const bool steps = record->isSlider && !left && state.leftDown == 0;
    if (!onKnob && (pages || steps)) {
        const cAIButton& knob = record->knob;
        StepTowardPointer(AxisX(gadget, record), x, knob.mX1, knob.mX2, pages ? record->visibleX : 1);
        StepTowardPointer(AxisY(gadget, record), y, knob.mY1, knob.mY2, pages ? record->visibleY : 1);
        LayoutScrollGadget(window, gadget, record);
        // A single move reports only through onRelease; onChange belongs to the drag loop.
        if (record->onRelease != nullptr)
            record->onRelease(window, gadget, record->userData);
        return 1;
    }
    // A left press on a slider or a right press on a scroller makes the knob jump to the pointer.
    DragKnob(window, gadget, record->isSlider == left);
    return 1;
}

// --- requester-level entries ---

namespace {

// The pointer event of a knob press, relative to the inner area.
int32_t SendKnobPressed(cAIRequester* window, cAIButton* gadget, int64_t /*userData*/, int32_t x, int32_t y) {
    const cInputState& state = GetInputState();
    cAIPointerEvent event;
    event.gadget = gadget->mId;
    // Takes off the inner area's origin that PlaceScroller added. PressScrollGadget calls this
    // before it tests the knob, so the position may also lie beside the knob.
    event.x = x - window->mInnerLeft;
    event.y = y - window->mInnerTop;
    // Left counts 1 and right 2, so both together give 3.
    event.buttons = (state.leftDown != 0 ? 1 : 0) + (state.rightDown != 0 ? 2 : 0);
    // Points at the live input state, not at a copy, so its content can change with later input.
    event.pen = &GetInputState().currentPenEvent;
    event.modifiers = GetHeldModifiers();
    return int32_t(window->SendEvent(200, &event));
}

// Needs a gadget with a scroll record; the callbacks that use it are called only for such gadgets.
cAIScrollEvent ScrollEvent(const cAIButton* gadget, int32_t buttons) {
    const cAIScroller* r = gadget->mScroller;
    // At least 1 because it divides the values below. The division drops the fraction: value 45 at
    // scale 2 gives 22 units.
    const int32_t scale = std::max(GetUiScale(), 1);
    cAIScrollEvent event;
    event.gadget = gadget->mId;
    event.valueX = r->valueX;
    event.valueY = r->valueY;
    event.buttons = buttons;
    event.modifiers = GetHeldModifiers();
    event.unitsX = r->valueX / scale;
    event.unitsY = r->valueY / scale;
    return event;
}

// Sent on each pass of the drag loop, even when the value has not changed, so receivers have to
// expect repeats.
void SendScrollMoving(cAIRequester* window, cAIButton* gadget, int64_t /*userData*/) {
    cAIScrollEvent event = ScrollEvent(gadget, GetHeldButtons());
    window->SendEvent(213, &event);
}

// Follows a drag and also a single page or step. After a drag the loop has ended with both buttons
// up, while after a page the pressed button may still be down.
void SendScrollReleased(cAIRequester* window, cAIButton* gadget, int64_t /*userData*/) {
    const cInputState& state = GetInputState();
    cAIScrollEvent event = ScrollEvent(gadget, (state.leftDown != 0 ? 1 : 0) + (state.rightDown != 0 ? 2 : 0));
    window->SendEvent(214, &event);
}

// Creates the gadget at inner-area pixels under an unused identifier; null when refused.
cAIButton* PlaceScroller(cAIRequester* window, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                         uint32_t style, int32_t totalX, int32_t visibleX, int32_t valueX, int32_t totalY,
                         int32_t visibleY, int32_t valueY) {
    // An identifier already used by any gadget of the window is refused, whatever that gadget's
    // kind.
    if (!IsRequesterValid(window) || cAIRequester::FindGadget(window, id) != nullptr)
        return nullptr;
    return NewScrollGadget(window, id, x + window->mInnerLeft, y + window->mInnerTop, width, height, totalX, visibleX,
                           valueX, totalY, visibleY, valueY, SendKnobPressed, SendScrollMoving, SendScrollReleased, 0,
                           style);
}

// The rect entries: the values go to the gadget's own axis, the other axis gets zeros.
int32_t AddOwnAxis(cAIRequester* window, int32_t id, const cIntRect& rect, uint32_t style, int32_t total,
                   int32_t visible, int32_t position) {
    // Scaling works in place, so it is done on a copy and the caller's rectangle stays as it was.
    cIntRect r = rect;
    ScaleLayoutRect(r);
    // The zeros leave the other axis without a range, so there the knob fills its full extent and
    // drags do nothing.
    const bool vertical = (style & cAIScroller::kVertical) != 0;
    const cAIButton* gadget =
        vertical ? PlaceScroller(window, id, r.x, r.y, r.width, r.height, style, 0, 0, 0, total, visible, position)
                 : PlaceScroller(window, id, r.x, r.y, r.width, r.height, style, total, visible, position, 0, 0, 0);
    return gadget != nullptr ? 0 : kGadgetOpNull;
}

// A gadget of another kind is treated like a missing one, so callers may use mScroller after a
// single null test.
cAIButton* FindScroller(const cAIRequester* window, int32_t id) {
    cAIButton* gadget = cAIRequester::FindGadget(window, id);
    return gadget != nullptr && gadget->mScroller != nullptr ? gadget : nullptr;
}

} // namespace

// The rectangle is in layout units and gets scaled, unlike the pixel arguments of AddScrollerPx.
int32_t cAIRequester::AddScroller(int32_t id, const cIntRect& rect, bool vertical, int32_t total, int32_t visible,
                                  int32_t position) {
    return AddOwnAxis(this, id, rect, vertical ? cAIScroller::kVertical : cAIScroller::kHorizontal, total, visible,
                      position);
}

// Visible should be 1 for the knob to reach the far end, because its placement divides by total -
// 1.
int32_t cAIRequester::AddSlider(int32_t id, const cIntRect& rect, bool vertical, int32_t total, int32_t visible,
                                int32_t position) {
    const uint32_t axis = vertical ? cAIScroller::kVertical : cAIScroller::kHorizontal;
    return AddOwnAxis(this, id, rect, axis | cAIScroller::kSlider, total, visible, position);
}

// Answers 1 on success and 0 on refusal, the reverse of the neighbouring methods, where 0 means
// success.
int32_t cAIRequester::AddScrollerPx(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t style,
                                    int32_t totalX, int32_t visibleX, int32_t valueX, int32_t totalY, int32_t visibleY,
                                    int32_t valueY) {
    return PlaceScroller(this, id, x, y, width, height, style, totalX, visibleX, valueX, totalY, visibleY, valueY) !=
                   nullptr
               ? 1
               : 0;
}

// The same creation with the result turned into 0 or kGadgetOpNull.
int32_t cAIRequester::AddScrollerAt(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t style,
                                    int32_t totalX, int32_t visibleX, int32_t valueX, int32_t totalY, int32_t visibleY,
                                    int32_t valueY) {
    return AddScrollerPx(id, x, y, width, height, style, totalX, visibleX, valueX, totalY, visibleY, valueY) != 0
               ? 0
               : kGadgetOpNull;
}

// Sets both axes at once; a position on an axis without a range ends as 0.
int32_t cAIRequester::SetScrollerPositions(int32_t id, int32_t horizontal, int32_t vertical) {
    cAIButton* gadget = FindScroller(this, id);
    if (gadget == nullptr)
        return kGadgetOpNull;
    SetScrollPosition(this, gadget, horizontal, vertical);
    return 0;
}

int32_t cAIRequester::SetScrollerValuesXY(int32_t id, int32_t totalX, int32_t visibleX, int32_t valueX, int32_t totalY,
                                          int32_t visibleY, int32_t valueY) {
    cAIButton* gadget = FindScroller(this, id);
    if (gadget == nullptr)
        return kGadgetOpNull;
    SetScrollValues(this, gadget, totalX, visibleX, valueX, totalY, visibleY, valueY);
    return 0;
}

// The outputs are written even when the gadget is not found, as zeros, so only the result tells
// that apart from real zeros.
int32_t cAIRequester::GetScrollerValuesXY(int32_t id, int32_t* totalX, int32_t* visibleX, int32_t* valueX,
                                          int32_t* totalY, int32_t* visibleY, int32_t* valueY) const {
    const cAIButton* gadget = FindScroller(this, id);
    GetScrollValues(nullptr, gadget, totalX, visibleX, valueX, totalY, visibleY, valueY);
    return gadget != nullptr ? 0 : kGadgetOpNull;
}

// Here 0 can mean a missing scroller as well as an empty total.
int32_t cAIRequester::GetScrollerVerticalTotal(int32_t id) const {
    const cAIButton* gadget = FindScroller(this, id);
    return gadget != nullptr ? gadget->mScroller->totalY : 0;
}

int32_t cAIRequester::SetScrollerPosition(int32_t id, int32_t position) {
    cAIButton* gadget = FindScroller(this, id);
    if (gadget == nullptr)
        return kGadgetOpNull;
    const cAIScroller* r = gadget->mScroller;
    // The other axis is handed its current value, so only the scroller's own axis moves.
    if (IsVertical(r))
        SetScrollPosition(this, gadget, r->valueX, position);
    else
        SetScrollPosition(this, gadget, position, r->valueY);
    return 0;
}

int32_t cAIRequester::SetScrollerValues(int32_t id, int32_t total, int32_t visible, int32_t position) {
    cAIButton* gadget = FindScroller(this, id);
    if (gadget == nullptr)
        return kGadgetOpNull;
    const cAIScroller* r = gadget->mScroller;
    // The other axis gets its three numbers back unchanged, since SetScrollValues writes all six.
    if (IsVertical(r))
        SetScrollValues(this, gadget, r->totalX, r->visibleX, r->valueX, total, visible, position);
    else
        SetScrollValues(this, gadget, total, visible, position, r->totalY, r->visibleY, r->valueY);
    return 0;
}

int32_t cAIRequester::SetScrollerValuesOwnAxis(int32_t id, int32_t total, int32_t visible, int32_t position) {
    return SetScrollerValues(id, total, visible, position);
}

int32_t cAIRequester::GetScrollerValues(int32_t id, int32_t* total, int32_t* visible, int32_t* position) const {
    const cAIButton* gadget = FindScroller(this, id);
    // Slots 0 to 2 hold total, visible and value of X, slots 3 to 5 those of Y; a vertical
    // scroller is therefore read from slot 3. When the gadget is missing, zeros are answered.
    int32_t values[6] = {};
    GetScrollValues(nullptr, gadget, &values[0], &values[1], &values[2], &values[3], &values[4], &values[5]);
    const int32_t first = gadget != nullptr && IsVertical(gadget->mScroller) ? 3 : 0;
    if (total != nullptr)
        *total = values[first];
    if (visible != nullptr)
        *visible = values[first + 1];
    if (position != nullptr)
        *position = values[first + 2];
    return gadget != nullptr ? 0 : kGadgetOpNull;
}
