/*
 * Builds and runs the slider rows that edit a real parameter in steps of 1/255, with a colour ramp
 * drawn into the slider. CreateGadgets lays out a row and draws its first ramp; HandleEvent turns
 * typing and dragging into mLiveValue and hands it to the parameter when the field or the knob is
 * released; Update carries the parameter's value back into the controls. The coloured classes come
 * from two macros and override DrawRamp, and the two-colour ones PlaceLabel as well. mRampImage is
 * shared with the slider gadget, which owns it once attached, so the pointer must be dropped when
 * the gadgets go.
 */
#include "effects/stack_panel/slider_editors.h"

#include <algorithm>
#include <cmath>

#include "effects/params/parameter_double.h"
#include "effects/stack_panel/internal/editor_events.h"
#include "foundation/color_space.h"
#include "gui/requester.h"
#include "gui/scroller.h"
#include "gui/string_gadget.h"
#include "gui/text_filter.h"
#include "image/rgba_block.h"

namespace nFilterStack {

using nHierarchicalGUI::cGUIContext;

namespace {

constexpr uint32_t kEventSliderMoving = 213;   // the knob moves (cAIScrollEvent)
constexpr uint32_t kEventSliderReleased = 214; // the knob was let go (cAIScrollEvent)
// Turns a whole number of 255ths back into a value: a typed 51 becomes 0.2.
constexpr double kSliderStep = 1.0 / 255.0;

cIntRect SliderBox(int32_t x, int32_t y, int32_t width, int32_t height) {
    cIntRect rect;
    rect.Set(x, y, width, height);
    return rect;
}

// Takes red, green, blue, but the pixel's fields are filled blue first, so the arguments are
// swapped round here.
cRGBAPixel Opaque(uint8_t r, uint8_t g, uint8_t b) {
    return cRGBAPixel{b, g, r, 255};
}

// The gadget an event names: the first field of both the pointer and the scroll events.
int32_t SliderEventGadget(void* data) {
    // Reads the first four bytes whatever the event code is, so event data passed here must begin
    // with the gadget id. Null data gives -1, which HandleEvent turns away.
    return data != nullptr ? *static_cast<const int32_t*>(data) : -1;
}

// A new image of the size in place of one of another size (the old one belongs to the slider gadget, which frees it
// when the new one is attached); true when the image was made anew.
bool EnsureRampSize(cRGBABlock*& image, int32_t width, int32_t height) {
    // An image of the right size is kept with its pixels, and false tells the caller that a ramp
    // which does not depend on the value needs no redraw.
    if (image != nullptr && image->Width() == width && image->Height() == height)
        return false;
    // The old pointer is overwritten without a delete, since the gadget still shows that image.
    // The caller has to attach the new one, or nobody owns it.
    image = new cRGBABlock(width, height);
    return true;
}

// A left-to-right gradient from one colour to the other, in 256ths of the width; every row alike.
void FillGradient(cRGBABlock& image, cRGBAPixel left, cRGBAPixel right) {
    const int32_t w = image.Width();
    const int32_t h = image.Height();
    if (w <= 0 || h <= 0 || !image.HasPixels())
        return;
    // The difference r - l may be negative; the shift then rounds down. From 255 to 0 at d = 128:
    // 128 * -255 = -32640, shifted to -128, giving 127.
    auto channel = [](int32_t l, int32_t r, int32_t d) { return uint8_t(l + ((d * (r - l)) >> 8)); };
    cRGBAPixel* row = image.Row(0);
    for (int32_t i = 0; i < w; ++i) {
        // Stays below 256, so the last column falls just short of the right colour: with w = 256
        // it has d = 255, and a channel going from 0 to 255 ends at 254.
        const int32_t d = i * 256 / w;
        row[i] = cRGBAPixel{channel(left.b, right.b, d), channel(left.g, right.g, d), channel(left.r, right.r, d),
                            channel(left.a, right.a, d)};
    }
    // The first row is finished by now, so the others are plain copies of it.
    for (int32_t y = 1; y < h; ++y)
        std::copy(row, row + w, image.Row(y));
}

// What sets one two-colour slider apart from another. The hues are fractions of the colour circle,
// 0 for red and 1/3 for green, while left and right are the flat colours on either side of the
// split.
struct cHueRamp {
    double h0;
    double h1;
    cRGBAPixel left;
    cRGBAPixel right;
    // Chooses the arithmetic that places the split: whole numbers when true, floating point cut
    // off at the end when false. The two can differ by a pixel.
    bool integerMarker;
};

// The hue ramp of a two-colour slider with its upper 70 % split at the value.
void DrawHueRamp(cRGBABlock*& image, int32_t w, int32_t h, const cHueRamp& ramp, double value, double minimum,
                 double maximum) {
    if (w <= 0 || h <= 0)
        return;
    // The result is ignored on purpose: the split moves with the value, so the ramp is painted
    // again even when the image is kept.
    EnsureRampSize(image, w, h);
    if (!image->HasPixels())
        return;
    cRGBAPixel* row = image->Row(0);
    for (int32_t i = 0; i < w; ++i) {
        // Divides by w - 1 so that the first column has exactly h0 and the last exactly h1; an
        // image one pixel wide would divide by zero and takes h0 instead.
        const double t = w > 1 ? double(i) / double(w - 1) : 0.0;
        double r = 0.0;
        double g = 0.0;
        double b = 0.0;
        HSLToRGB((1.0 - t) * ramp.h0 + t * ramp.h1, 1.0, 0.5, &r, &g, &b);
        row[i] = Opaque(uint8_t(r * 255.0), uint8_t(g * 255.0), uint8_t(b * 255.0));
    }
    for (int32_t y = 1; y < h; ++y)
        std::copy(row, row + w, image->Row(y));
    // The knob's distance from the minimum in 255ths, the same sum as the position in ShowValue.
    // Value 0 in a range from -1 to 1 gives 0 + 255 = 255.
    const int32_t k = int32_t(cParameterDoubleSliderGUI::RoundTo255(value) - minimum * 255.0);
    const double range = maximum - minimum;
    int32_t m = 0;
    // An empty range has no place for a split and would divide by zero, so m stays 0.
    if (range > 0.0) {
        // With k = 255, range 2 and w = 302, the whole-number way cuts 127.5 to 127 and gets 127 *
        // 301 / 255 = 149; the other keeps the half and gets 150.
        if (ramp.integerMarker)
            m = int32_t(k / range) * (w - 1) / 255;
        else
            m = int32_t(k / range * (w - 1) * (1.0 / 255.0));
    }
    // Column m is the last one in the left colour. A value below the range may give -1, which
    // leaves no left part; w - 1 leaves no right part.
    m = std::clamp(m, -1, w - 1);
    // FillRect's corners are inclusive, hence the - 1. A height of 16 gives 10.2, cut to 10, so
    // rows 0 to 10 are split and rows 11 to 15 keep the hue ramp. A height of 1 gives -0.3, which
    // is cut to 0.
    const int32_t lastRow = int32_t(h * 0.7 - 1);
    if (lastRow < 0)
        return;
    if (m >= 0)
        image->FillRect(0, 0, m, lastRow, &ramp.left);
    if (m + 1 <= w - 1)
        image->FillRect(m + 1, 0, w - 1, lastRow, &ramp.right);
}

} // namespace

// ---- The plain slider -------------------------------------------------------------------------------------------

cParameterDoubleSliderGUI::cParameterDoubleSliderGUI(cGroupGUI* group, cParameterDouble* parameter)
    : cSimpleParameterGUI<double>(group, parameter), mNumber(parameter),
      mBounded(dynamic_cast<cParameterBoundedDouble*>(parameter)), mCaption(parameter->Name()) {
    // Lets LiveValue agree with the parameter before any gadgets exist.
    mLiveValue = mNumber->Value();
}

// mRampImage is not freed here, because the slider gadget owns it.
cParameterDoubleSliderGUI::~cParameterDoubleSliderGUI() = default;

int32_t cParameterDoubleSliderGUI::RoundTo255(double x) {
    if (std::fabs(x) < 0.001)
        return 0;
    return int32_t(x >= 0.0 ? x * 255.0 + 0.5 : x * 255.0 - 0.5);
}

// mBounded is null when the parameter is not a cParameterBoundedDouble, as the constructor's
// dynamic_cast decides; the slider then spans 511 positions.
double cParameterDoubleSliderGUI::Minimum() const {
    return mBounded != nullptr ? mBounded->Minimum() : -1.0;
}

double cParameterDoubleSliderGUI::Maximum() const {
    return mBounded != nullptr ? mBounded->Maximum() : 1.0;
}

// Leaves mRampImage null, which CreateGadgets and RefreshRamp take as nothing to attach.
void cParameterDoubleSliderGUI::DrawRamp(int32_t, int32_t) {}

// A square box, enough for a one-letter caption. It has to run before PlaceText and PlaceSlider,
// which take their row from mLabelRect.
int32_t cParameterDoubleSliderGUI::PlaceLabel(cGUIContext& context, int32_t y) {
    mLabelRect = SliderBox(context.Column(1), y, kEditorControlHeight, kEditorControlHeight);
    return mLabelRect.x;
}

// Ends three units short of column 5, where the separator stands: with the column at 200 the field
// covers 163 to 196.
void cParameterDoubleSliderGUI::PlaceText(cGUIContext& context) {
    mTextRect = SliderBox(context.Column(5) - 37, mLabelRect.y, 34, kEditorControlHeight);
}

// Fills what the caption and the field leave, with a gap of three units on both sides, so both
// must be placed already. A caption over 10 to 29 and a field at 163 give a slider from 33 to 159,
// 127 wide. Where they leave no room the width stays 1.
void cParameterDoubleSliderGUI::PlaceSlider() {
    const int32_t x = mLabelRect.x + mLabelRect.width + 3;
    const int32_t last = mTextRect.x - 4;
    mSliderRect = SliderBox(x, mLabelRect.y, std::max(last - x + 1, 1), kEditorControlHeight);
}

// Touches only the controls, neither the parameter nor mLiveValue, so it can follow a drag that is
// still going on. A control whose id is -1 is passed over.
void cParameterDoubleSliderGUI::ShowValue(double value) {
    cAIRequester* window = Window();
    if (window == nullptr)
        return;
    if (mTextId != -1)
        cAIRequester::SetStringGadgetText(window, mTextId, cWString::Format(u"%d", RoundTo255(value)));
    if (mSliderId != -1) {
        const double minimum = Minimum();
        // Both ends count, hence the + 1: a range from 0 to 1 has 256 positions, one from -1 to 1
        // has 511.
        const int32_t total = int32_t((Maximum() - minimum) * 255.0 + 1.0);
        const int32_t position = int32_t(RoundTo255(value) - minimum * 255.0);
        window->SetScrollerValuesXY(mSliderId, total, 1, position, 0, 0, 0);
    }
}

void cParameterDoubleSliderGUI::RefreshRamp() {
    cAIRequester* window = Window();
    if (window == nullptr || mSliderId == -1)
        return;
    int32_t width = 0;
    int32_t height = 0;
    // Without a content size the ramp stays as it is.
    if (cAIRequester::GetScrollAreaOffset(window, mSliderId, nullptr, nullptr, &width, &height) != 0)
        return;
    // Remembers which image the gadget holds. If DrawRamp painted into that same image a redraw is
    // enough; if it made another, the new one must be attached.
    const cRGBABlock* before = mRampImage;
    DrawRamp(width, height);
    if (mRampImage == nullptr)
        return;
    if (mRampImage == before)
        window->RedrawGadget(mSliderId);
    else
        cAIRequester::SetGadgetImage(window, mSliderId, mRampImage, 0);
}

void cParameterDoubleSliderGUI::CreateGadgets(cGUIContext& context) {
    SetWindow(context.Requester());
    cAIRequester* window = context.Requester();
    const int32_t y = context.Y();
    // Takes the next free id and moves the context on, so ids run in the order separator, caption,
    // slider, field.
    auto take = [&](int32_t& id) {
        id = context.GadgetId();
        context.AddGadgetIds(1);
        return id;
    };
    window->AddSeparator(take(mSeparatorId), 1, SliderBox(context.Column(5), y, 1, kEditorLineHeight), cWString());
    PlaceLabel(context, y + kEditorRowOffset);
    PlaceText(context);
    PlaceSlider();
    const cWString help = HelpText();
    window->AddTextAligned(take(mLabelId), mLabelRect, mCaption, 0);
    window->SetGadgetHelp(mLabelId, help, cWString());

    const double value = mNumber->Value();
    // Has to come before DrawRamp below, since the two-colour ramps place their split by
    // mLiveValue.
    mLiveValue = value;
    const double minimum = Minimum();
    const int32_t total = int32_t((Maximum() - minimum) * 255.0 + 1.0);
    const int32_t position = int32_t(RoundTo255(value) - minimum * 255.0);
    // Zero means the slider was made; only then is there a gadget to take help and an image.
    if (window->AddSlider(take(mSliderId), mSliderRect, false, total, 1, position) == 0) {
        window->SetGadgetHelp(mSliderId, help, cWString());
        // Starting from zero makes the coloured DrawRamp methods do nothing if no size is filled
        // in.
        int32_t width = 0;
        int32_t height = 0;
        cAIRequester::GetScrollAreaOffset(window, mSliderId, nullptr, nullptr, &width, &height);
        DrawRamp(width, height);
        if (mRampImage != nullptr)
            cAIRequester::SetGadgetImage(window, mSliderId, mRampImage, 0);
    }
    window->AddStringGadget(take(mTextId), mTextRect, cWString::Format(u"%d", RoundTo255(value)));
    window->SetGadgetHelp(mTextId, help, cWString());
    window->SetStringGadgetSuffix(mTextId, mNumber->UnitText());
    AddKeyButtons(context, y + kEditorRowOffset);
    context.AddY(kEditorLineHeight);
}

// Moves the context down by the same line height as CreateGadgets.
void cParameterDoubleSliderGUI::RemoveGadgets(cGUIContext& context) {
    SetWindow(context.Requester());
    for (int32_t* id : {&mSeparatorId, &mLabelId, &mSliderId, &mTextId})
        RemoveGadgetId(context, *id);
    // If the pointer stayed, EnsureRampSize would compare against a freed image when the row is
    // built again.
    mRampImage = nullptr; // freed with the slider gadget
    RemoveKeyButtons(context);
    context.AddY(kEditorLineHeight);
}

int32_t cParameterDoubleSliderGUI::HandleEvent(cAIRequester* window, uint32_t code, void* data) {
    // Comes first because this event carries a cStringChangeRecord whose text is filtered in place
    // while the user types; the parameter is not touched yet.
    if (code == kEditorEventTextEdited && data != nullptr) {
        auto* change = static_cast<cStringChangeRecord*>(data);
        if (mTextId == -1 || change->gadget != mTextId)
            return 0;
        KeepSignedInteger(change->text);
        return 1;
    }
    const int32_t id = SliderEventGadget(data);
    // Also keeps an id of -1 from matching a control that has not been created, whose member is -1
    // too.
    if (id < 0)
        return 0;
    // A new drag starts from the parameter's value, not from what an earlier one left in
    // mLiveValue.
    if (id == mSliderId && code == kEditorEventPressed) {
        mLiveValue = mNumber->Value();
        RefreshRamp();
        return 1;
    }
    if (id == mTextId && code == kEditorEventReleased) {
        mLiveValue = cAIRequester::GetGadgetText(Window(), mTextId).ToInt() * kSliderStep;
        mNumber->Clamp(mLiveValue);
        ShowValue(mLiveValue);
        mNumber->SetValueNoKey(mLiveValue);
        return 1;
    }
    if (id == mSliderId && (code == kEventSliderMoving || code == kEventSliderReleased)) {
        const int32_t position = static_cast<const cAIScrollEvent*>(data)->valueX;
        // The reverse of the position in ShowValue: in a range from -1 to 1, position 255 gives
        // (255 - 255) / 255 = 0 and position 0 gives -1.
        mLiveValue = (position + Minimum() * 255.0) * kSliderStep;
        // During the drag only mLiveValue, the ramp and the controls change; SetValueNoKey waits
        // for the release.
        if (code == kEventSliderMoving) {
            RefreshRamp();
            ShowValue(mLiveValue);
            return 1;
        }
        mNumber->Clamp(mLiveValue);
        ShowValue(mNumber->Value());
        mNumber->SetValueNoKey(mLiveValue);
        return 1;
    }
    return cSimpleParameterGUI<double>::HandleEvent(window, code, data);
}

void cParameterDoubleSliderGUI::Update(int32_t reason) {
    cSimpleParameterGUI<double>::Update(reason);
    const double value = mNumber->Value();
    ShowValue(value);
    // Set before RefreshRamp, which would otherwise draw the split at the previous value.
    mLiveValue = value;
    RefreshRamp();
}

// ---- The coloured sliders ---------------------------------------------------------------------------------------

#define CORVANA_SINGLE_COLOUR_SLIDER_BODY(tName, tCaption, lr, lg, lb, rr, rg, rb)                                     \
    tName::tName(cGroupGUI* group, cParameterDouble* parameter) : cParameterDoubleSliderGUI(group, parameter) {        \
        mCaption = cWString(tCaption);                                                                                 \
    }                                                                                                                  \
    tName::~tName() = default;                                                                                         \
    void tName::DrawRamp(int32_t width, int32_t height) {                                                              \
        if (width <= 0 || height <= 0 || !EnsureRampSize(mRampImage, width, height))                                   \
            return;                                                                                                    \
        FillGradient(*mRampImage, Opaque(lr, lg, lb), Opaque(rr, rg, rb));                                             \
    }
// The six numbers are the red, green and blue of the left end, then of the right. The constructor
// replaces the parameter's name with the letter, and the gradient is painted only when
// EnsureRampSize has made a new image.
CORVANA_SINGLE_COLOUR_SLIDER_BODY(cParameterDoubleSliderTemperatureGUI, u"T", 255, 128, 0, 0, 128, 255)
CORVANA_SINGLE_COLOUR_SLIDER_BODY(cParameterDoubleSliderMagentaGUI, u"M", 66, 255, 66, 192, 3, 192)
CORVANA_SINGLE_COLOUR_SLIDER_BODY(cParameterDoubleSliderLumaGUI, u"L", 0, 0, 0, 255, 255, 255)
CORVANA_SINGLE_COLOUR_SLIDER_BODY(cParameterDoubleSliderRedGUI, u"R", 0, 255, 255, 255, 0, 0)
CORVANA_SINGLE_COLOUR_SLIDER_BODY(cParameterDoubleSliderGreenGUI, u"G", 255, 0, 255, 0, 255, 0)
CORVANA_SINGLE_COLOUR_SLIDER_BODY(cParameterDoubleSliderBlueGUI, u"B", 255, 255, 0, 0, 0, 255)
CORVANA_SINGLE_COLOUR_SLIDER_BODY(cParameterDoubleSliderAlphaGUI, u"A", 0, 0, 0, 255, 255, 255)
#undef CORVANA_SINGLE_COLOUR_SLIDER_BODY

#define CORVANA_TWO_COLOUR_SLIDER_BODY(tName, hue0, hue1, left, right, integer)                                        \
    tName::~tName() = default;                                                                                         \
    void tName::DrawRamp(int32_t width, int32_t height) {                                                              \
        DrawHueRamp(mRampImage, width, height, cHueRamp{hue0, hue1, left, right, integer}, mLiveValue, Minimum(),      \
                    Maximum());                                                                                        \
    }                                                                                                                  \
    int32_t tName::PlaceLabel(cGUIContext& context, int32_t y) {                                                       \
        const int32_t x = context.Column(1);                                                                           \
        mLabelRect = SliderBox(x, y, std::max(context.Column(3) - 4 - x + 1, 1), kEditorControlHeight);                \
        return x;                                                                                                      \
    }
CORVANA_TWO_COLOUR_SLIDER_BODY(cParameterDoubleSliderRedToGreenGUI, 0.0, 1.0 / 3.0, Opaque(255, 0, 0),
                               Opaque(0, 255, 0), true)
CORVANA_TWO_COLOUR_SLIDER_BODY(cParameterDoubleSliderGreenToBlueGUI, 1.0 / 3.0, 2.0 / 3.0, Opaque(0, 255, 0),
                               Opaque(0, 0, 255), false)
CORVANA_TWO_COLOUR_SLIDER_BODY(cParameterDoubleSliderBlueToRedGUI, 2.0 / 3.0, 1.0, Opaque(0, 0, 255), Opaque(255, 0, 0),
                               false)
CORVANA_TWO_COLOUR_SLIDER_BODY(cParameterDoubleSliderRedToYellowGUI, 0.0, 1.0 / 6.0, Opaque(255, 0, 0),
                               Opaque(255, 255, 0), false)
CORVANA_TWO_COLOUR_SLIDER_BODY(cParameterDoubleSliderYellowToGreenGUI, 1.0 / 6.0, 1.0 / 3.0, Opaque(255, 255, 0),
                               Opaque(0, 255, 0), false)
CORVANA_TWO_COLOUR_SLIDER_BODY(cParameterDoubleSliderGreenToCyanGUI, 1.0 / 3.0, 0.5, Opaque(0, 255, 0),
                               Opaque(0, 255, 255), false)
CORVANA_TWO_COLOUR_SLIDER_BODY(cParameterDoubleSliderCyanToBlueGUI, 0.5, 2.0 / 3.0, Opaque(0, 255, 255),
                               Opaque(0, 0, 255), false)
CORVANA_TWO_COLOUR_SLIDER_BODY(cParameterDoubleSliderBlueToMagentaGUI, 2.0 / 3.0, 5.0 / 6.0, Opaque(0, 0, 255),
                               Opaque(255, 0, 255), false)
CORVANA_TWO_COLOUR_SLIDER_BODY(cParameterDoubleSliderMagentaToRedGUI, 5.0 / 6.0, 1.0, Opaque(255, 0, 255),
                               Opaque(255, 0, 0), false)
#undef CORVANA_TWO_COLOUR_SLIDER_BODY

void RegisterSliderParameterGUIs() {
// The class's spelling becomes its registered name, so renaming a class changes the name it is
// registered under.
#define CORVANA_REGISTER_SLIDER(tName) RegisterParameterGUIClass<tName, cParameterDouble>(#tName);
    CORVANA_REGISTER_SLIDER(cParameterDoubleSliderGUI)
    CORVANA_REGISTER_SLIDER(cParameterDoubleSliderTemperatureGUI)
    CORVANA_REGISTER_SLIDER(cParameterDoubleSliderMagentaGUI)
    CORVANA_REGISTER_SLIDER(cParameterDoubleSliderLumaGUI)
    CORVANA_REGISTER_SLIDER(cParameterDoubleSliderRedGUI)
    CORVANA_REGISTER_SLIDER(cParameterDoubleSliderGreenGUI)
    CORVANA_REGISTER_SLIDER(cParameterDoubleSliderBlueGUI)
    CORVANA_REGISTER_SLIDER(cParameterDoubleSliderAlphaGUI)
    CORVANA_REGISTER_SLIDER(cParameterDoubleSliderRedToGreenGUI)
    CORVANA_REGISTER_SLIDER(cParameterDoubleSliderGreenToBlueGUI)
    CORVANA_REGISTER_SLIDER(cParameterDoubleSliderBlueToRedGUI)
    CORVANA_REGISTER_SLIDER(cParameterDoubleSliderRedToYellowGUI)
    CORVANA_REGISTER_SLIDER(cParameterDoubleSliderYellowToGreenGUI)
    CORVANA_REGISTER_SLIDER(cParameterDoubleSliderGreenToCyanGUI)
    CORVANA_REGISTER_SLIDER(cParameterDoubleSliderCyanToBlueGUI)
    CORVANA_REGISTER_SLIDER(cParameterDoubleSliderBlueToMagentaGUI)
    CORVANA_REGISTER_SLIDER(cParameterDoubleSliderMagentaToRedGUI)
#undef CORVANA_REGISTER_SLIDER
}

} // namespace nFilterStack
