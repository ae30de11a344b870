#include "effects/engines/fade.h"

#include "effects/engines/engine.h"
#include "image/blending_modes.h"
#include "image/rgba_block.h"

namespace nRender8 {

void cFade::Fade() {
    if (mImage == nullptr || !mImage->HasPixels() || mAmount <= 0.001)
        return;
    // A factor of 0 makes the span scaler clear the row, as the full amount does.
    const int32_t factor = mAmount >= 0.999 ? 0 : int32_t((1.0 - mAmount) * 256.0);
    for (int32_t y = 0; y < mImage->Height(); ++y)
        if (RowInField(y, mField))
            ScaleSpanByOpacity(mImage->Row(y), mImage->Width(), factor);
}

void RenderFade(cRGBABlock* image, double amount, int32_t field) {
    cFade engine(image, amount, field);
    engine.Fade();
}

} // namespace nRender8
