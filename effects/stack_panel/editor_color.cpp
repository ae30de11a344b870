#include "effects/stack_panel/editor_color.h"

#include <algorithm>
#include <utility>

#include "effects/filters/filter.h"
#include "effects/params/parameter_color.h"
#include "foundation/wide_string.h"
#include "gui/requester.h"

namespace nFilterStack {

namespace {

constexpr uint32_t kCheckerWhite = 0xFFFFFFFFu;
constexpr uint32_t kCheckerBlack = 0xFF000000u;
constexpr int32_t kCheckerSquare = 4;

uint32_t PackedPixel(cRGBAPixel pixel) {
    return (uint32_t(pixel.a) << 24) | (uint32_t(pixel.r) << 16) | (uint32_t(pixel.g) << 8) | uint32_t(pixel.b);
}

} // namespace

cRGBAPixel CappedAtAlpha(cRGBAPixel color) {
    color.r = std::min(color.r, color.a);
    color.g = std::min(color.g, color.a);
    color.b = std::min(color.b, color.a);
    return color;
}

bool ShowColorSwatch(cAIRequester* window, int32_t gadgetId, cRGBAPixel color, bool checkerboard) {
    if (window == nullptr || gadgetId < 0 || !window->HasGadget(gadgetId)) {
        return false;
    }
    int32_t width = 0;
    int32_t height = 0;
    cAIRequester::GetGadgetSize(window, gadgetId, &width, &height);
    auto* image = new cRGBABlock(std::max(width, 1), std::max(height, 1));
    const uint32_t fill = PackedPixel(checkerboard ? CappedAtAlpha(color) : color);
    image->Fill(&fill);
    if (checkerboard) {
        image->CompositeOnCheckerboard(kCheckerWhite, kCheckerBlack, kCheckerSquare);
    }
    cAIRequester::SetGadgetImage(window, gadgetId, image, 0);
    window->RedrawGadget(gadgetId);
    return true;
}

int32_t AlphaFromText(const cWString& text) {
    return std::clamp(text.ToInt(), 0, 255);
}

cWString AlphaText(int32_t alpha) {
    return cWString::Format(u"%d", alpha);
}

int32_t JogAlpha(int32_t alpha, int32_t steps) {
    return static_cast<int32_t>(std::clamp(int64_t(alpha) + int64_t(steps), int64_t(0), int64_t(255)));
}

cRGBAPixel StraightOpaqueColor(cRGBAPixel premultiplied) {
    cRGBAPixel straight{0, 0, 0, 255};
    if (premultiplied.a != 0) {
        const int32_t a = premultiplied.a;
        // A pixel brighter than its alpha is not a valid premultiplied pixel; its bytes are held at 255.
        straight.r = static_cast<uint8_t>(std::min(premultiplied.r * 255 / a, 255));
        straight.g = static_cast<uint8_t>(std::min(premultiplied.g * 255 / a, 255));
        straight.b = static_cast<uint8_t>(std::min(premultiplied.b * 255 / a, 255));
    }
    return straight;
}

cColorPickerMetaContext::cColorPickerMetaContext(cFilter* filter, void* editor, int32_t gadgetId,
                                                 tColorSampleHandler onSample)
    : mFilter(filter), mEditor(editor), mGadgetId(gadgetId), mOnSample(std::move(onSample)) {}

cColorPickerMetaContext::~cColorPickerMetaContext() = default;

void cColorPickerMetaContext::OnMouseEvent(int32_t buttons, double x, double y) {
    const bool pressed = (buttons & 1) != 0;
    int32_t kind = kColorSamplePress;
    if (mHeld == 0) {
        if (!pressed) {
            return;
        }
        mHeld = 1;
        kind = kColorSamplePress;
    } else if (pressed) {
        kind = kColorSampleDrag;
    } else {
        mHeld = 0;
        kind = kColorSampleRelease;
    }
    if (!mOnSample || mFilter == nullptr) {
        return;
    }
    const cRGBABlock* source = mFilter->CapturedSource();
    if (source == nullptr || !source->HasPixels()) {
        return;
    }
    // Anything left of or above the image is outside (truncation alone would fold -0.5 into column 0).
    if (!(x >= 0.0) || !(y >= 0.0) || x >= double(source->Width()) || y >= double(source->Height())) {
        return;
    }
    const auto ix = static_cast<int32_t>(x);
    const auto iy = static_cast<int32_t>(y);
    mOnSample(source->Pixels()[int64_t(iy) * source->Width() + ix], mGadgetId, kind);
}

void cColorPickerMetaContext::Cancel() {
    if (mOnSample) {
        mOnSample(cRGBAPixel{0, 0, 0, 0}, mGadgetId, kColorSampleCancel);
    }
}

cColorAlphaPickerMetaContext::~cColorAlphaPickerMetaContext() = default;

cSrcColorAlphaPickerMetaContext::~cSrcColorAlphaPickerMetaContext() = default;

cCanvasPick::cCanvasPick(cFilter* filter, cPickerContextHost host) : mFilter(filter), mHost(std::move(host)) {}

cCanvasPick::~cCanvasPick() {
    onEnded = nullptr;
    End();
}

void cCanvasPick::End() {
    cColorPickerMetaContext* picker = mPicker;
    if (picker == nullptr) {
        return;
    }
    ++sEnding;
    if (mFilter != nullptr) {
        mFilter->SetCaptureMode(cFilter::kCaptureNone);
    }
    if (mHost.pop) {
        mHost.pop(picker);
    }
    mPicker = nullptr;
    const int32_t gadgetId = picker->GadgetId();
    delete picker;
    --sEnding;
    if (onEnded) {
        onEnded(gadgetId);
    }
}

void cCanvasPick::Start(void* editor, int32_t gadgetId, tColorSampleHandler apply, bool keepsAlpha) {
    End();
    mApply = std::move(apply);
    auto onSample = [this](cRGBAPixel pixel, int32_t id, int32_t kind) { OnSample(pixel, id, kind); };
    if (keepsAlpha) {
        mPicker = new cColorAlphaPickerMetaContext(mFilter, editor, gadgetId, onSample);
    } else {
        mPicker = new cColorPickerMetaContext(mFilter, editor, gadgetId, onSample);
    }
    if (mHost.push) {
        mHost.push(mPicker);
    }
    if (mFilter != nullptr) {
        mFilter->SetCaptureMode(cFilter::kCaptureInput);
    }
    if (mHost.rerender) {
        mHost.rerender();
    }
}

void cCanvasPick::OnSample(cRGBAPixel pixel, int32_t gadgetId, int32_t kind) {
    if (sEnding != 0 || mPicker == nullptr) {
        return;
    }
    if (kind == kColorSampleCancel || kind == kColorSampleRelease) {
        End();
    }
    if (kind != kColorSampleCancel && mApply) {
        mApply(pixel, gadgetId, kind);
    }
}

void CommitCanvasColor(cParameterColorUnmultiplied& parameter, cRGBAPixel sample) {
    parameter.SetValueNoKey(StraightOpaqueColor(sample));
}

} // namespace nFilterStack
