/*
 * Draws text lines into images carried by gadgets. AttachInfoPicture makes the image; a panel then
 * clears it with ClearedInfoPicture and writes its lines afresh, all in pixels.
 */
#include "panels/internal/info_picture.h"

#include <algorithm>
#include <new>

#include "gui/color_scheme.h"
#include "gui/interface_scale.h"
#include "gui/interface_text.h"
#include "gui/requester.h"
#include "image/rgba_block.h"

uint32_t InfoPictureInk() {
    const uint32_t colour = GetSchemeColor(45);
    uint32_t ink = 0xff000000u;
    for (int32_t shift = 0; shift < 24; shift += 8) {
        // The subtraction is signed so that a dark channel stops at 0 instead of wrapping: 200
        // gives 152, 30 gives 0.
        const int32_t channel = std::max(int32_t((colour >> shift) & 0xff) - 48, 0);
        ink |= uint32_t(channel) << shift;
    }
    return ink;
}

void AttachInfoPicture(cAIRequester* window, int32_t id) {
    int32_t width = 0;
    int32_t height = 0;
    cAIRequester::GetGadgetSize(window, id, &width, &height);
    const int32_t border = UiScale(1);
    // A gadget whose size comes back as 0 still asks for a 1 by 1 image.
    auto* image = new (std::nothrow) cRGBABlock(std::max(width - 2 * border, 1), std::max(height - 2 * border, 1));
    if (image != nullptr)
        cAIRequester::SetGadgetImage(window, id, image, 0);
}

cRGBABlock* ClearedInfoPicture(cAIRequester* window, int32_t id) {
    cRGBABlock* image = cAIRequester::GetGadgetImage(window, id, false);
    if (image != nullptr)
        image->Clear();
    return image;
}

void DrawInfoPictureText(cRGBABlock* image, const cWString& text, int32_t x, int32_t top) {
    // The ascent turns the line's top into its baseline. The image must not be null here.
    DrawTextLine(text.Text(), image, InfoPictureInk(), x, top + GetTextRendererAscent(), 0, 0, image->Width() - 1,
                 image->Height() - 1);
}

int32_t InfoPictureTextWidth(const cWString& text) {
    return MeasureText(text.Text(), text.Length());
}
