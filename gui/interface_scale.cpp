/*
 * Keeps the interface scale, converts lengths, points and rectangles between interface units and
 * scaled ones, and picks icons to match. The conversions read one shared scale, so values
 * converted before and after a change of scale do not fit together. Icons come through an
 * installed loader: LoadIcon tries the scaled variant first, LoadIconCopy clones the result, and
 * SetGadgetIconTinted colours such a copy and passes it to a button.
 */
#include "gui/interface_scale.h"

#include "foundation/geometry.h"
#include "foundation/wide_string.h"
#include "gui/requester.h"
#include "image/rgba_block.h"

namespace {

// Written only by SetUiScale, which clamps it to 1..3, so the divisions below never divide by
// zero.
int32_t gUiScale = 1;
int32_t gConfiguredUiScale = 1;
tThemeIconLoader gThemeIconLoader = nullptr;

cRGBABlock* LoadThemeIconThroughHook(const cWString& name) {
    return gThemeIconLoader ? gThemeIconLoader(name) : nullptr;
}

} // namespace

void SetUiScale(int32_t n) {
    const int32_t scale = n < 1 ? 1 : (n > 3 ? 3 : n);
    gUiScale = scale;
    gConfiguredUiScale = scale;
}

int32_t GetUiScale() {
    return gUiScale;
}

int32_t UiScale(int32_t n) {
    return n * gUiScale;
}

double UiScaleReal(double x) {
    return double(gUiScale) * x;
}

int32_t UiUnscale(int32_t n) {
    return n / gUiScale;
}

int32_t UiUnscaleCeil(int32_t n) {
    const int32_t remainder = n % gUiScale;
    // For 7 at scale 3 the remainder is 1 and (7 + 3 - 1) / 3 = 3.
    return remainder != 0 ? (n + gUiScale - remainder) / gUiScale : n / gUiScale;
}

int32_t UiUnscaleFloor(int32_t n) {
    return (n - n % gUiScale) / gUiScale;
}

void ScaleLayoutRect(cIntRect& rect) {
    rect.empty = false;
    rect.x *= gUiScale;
    rect.y *= gUiScale;
    rect.width *= gUiScale;
    rect.height *= gUiScale;
}

void UnscaleLayoutRect(cIntRect& rect) {
    rect.empty = false;
    rect.x /= gUiScale;
    rect.y /= gUiScale;
    rect.width /= gUiScale;
    rect.height /= gUiScale;
}

void ScalePoint(cIntPoint& point) {
    point.x *= gUiScale;
    point.y *= gUiScale;
}

int32_t GetConfiguredUiScale() {
    return gConfiguredUiScale;
}

void SetConfiguredUiScale(int32_t n) {
    gConfiguredUiScale = n;
}

int32_t SpreadRemainder(int32_t length, int32_t count, int32_t index) {
    if (count <= 0)
        return 0;
    // 13 in 5 slots: q is 2 and r is 3. Slots 0 and 4 take one unit each and middle slot 2 the odd
    // one, giving 3 2 3 2 3.
    const int32_t q = length / count;
    const int32_t r = length % count;
    if (r == 0)
        return q;
    bool extra;
    // An even count has no middle slot, so an odd unit goes to the far end: 9 in 4 slots gives 2 2
    // 2 3.
    if (count % 2 == 0)
        extra = index < r / 2 || index > count - (r + 1) / 2 - 1;
    else
        extra = index < r / 2 || index > count - r / 2 - 1 || (index == (count - 1) / 2 && r % 2 != 0);
    return extra ? q + 1 : q;
}

void SetThemeIconLoader(tThemeIconLoader loader) {
    gThemeIconLoader = loader;
}

cRGBABlock* LoadIcon(const cWString& name) {
    if (gUiScale != 1) {
        // The stem is everything before the last '.'; a name without one gives an empty stem.
        const std::u16string_view view = name.View();
        const size_t dot = view.rfind(u'.');
        const int32_t stemLength = dot == std::u16string_view::npos ? 0 : int32_t(dot);
        cWString variant(name.Text(), stemLength);
        variant += cWString::Format(u"-x%d.dip", gUiScale);
        if (cRGBABlock* image = LoadThemeIconThroughHook(variant))
            return image;
    }
    return LoadThemeIconThroughHook(name);
}

cRGBABlock* LoadIconCopy(const cWString& name) {
    return cRGBABlock::Clone(LoadIcon(name));
}

void SetGadgetIconTinted(cAIRequester* window, int32_t id, const cWString& name, const cWString& fallback,
                         uint32_t tint) {
    // A private copy, because the tint is written into the pixels and the theme's image is shared.
    cRGBABlock* image = LoadIconCopy(name);
    if (image == nullptr) {
        window->SetGadgetLabel(id, fallback);
        if (tint != 0)
            window->SetGadgetColor(id, tint, 0);
        return;
    }
    if (tint != 0) {
        const uint32_t r = (tint >> 16) & 0xff;
        const uint32_t g = (tint >> 8) & 0xff;
        const uint32_t b = tint & 0xff;
        // Counted in 64 bits so that width times height cannot overflow. A channel of 200 under a
        // tint of 128 becomes 200 * 128 / 255 = 100; alpha is not touched.
        for (int64_t i = 0; i < int64_t(image->mWidth) * image->mHeight; ++i) {
            cRGBAPixel& p = image->mPixels[i];
            p.r = uint8_t(p.r * r / 255);
            p.g = uint8_t(p.g * g / 255);
            p.b = uint8_t(p.b * b / 255);
        }
    }
    // On 0 the copy was not taken over and is deleted here; on any other result it must not be.
    if (cAIRequester::SetGadgetImage(window, id, image, 0) == 0)
        delete image;
}
