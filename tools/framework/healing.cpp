#include "tools/framework/healing.h"

#include <algorithm>
#include <cmath>

#include "image/tool_span.h"
#include "shell/input_queue.h"
#include "tools/framework/paint_context.h"

namespace {

int32_t gSourceMode = kHealingSourceCurrent;
int32_t gSourceX = 0;
int32_t gSourceY = 0;

// The offset from the source point to a stroke's first position, whole pixels toward zero. A position from outside
// (a filter's path point, a script) may be anything: one that is not a number starts at the source point, and the
// offset is held within 2^30, far beyond any picture.
int32_t HealingOffset(double position, int32_t source) {
    if (!(position == position))
        return 0;
    const double offset = std::trunc(position) - double(source);
    return int32_t(std::clamp(offset, -1073741824.0, 1073741824.0));
}

} // namespace

int32_t GetHealingSource() {
    return gSourceMode;
}

void SetHealingSource(int32_t mode) {
    gSourceMode = mode;
}

void SetHealingSourcePoint(int32_t x, int32_t y) {
    gSourceX = x;
    gSourceY = y;
}

int32_t GetHealingSourceX() {
    return gSourceX;
}

int32_t GetHealingSourceY() {
    return gSourceY;
}

void BeginHealingStroke(const cPenEvent& sample) {
    SetHealingOffset(HealingOffset(sample.x, gSourceX), HealingOffset(sample.y, gSourceY));
}

int32_t GetHealingOffsetX() {
    int32_t x = 0;
    int32_t y = 0;
    GetHealingOffset(&x, &y);
    return x;
}

int32_t GetHealingOffsetY() {
    int32_t x = 0;
    int32_t y = 0;
    GetHealingOffset(&x, &y);
    return y;
}

void HealArea(cPaintContext* context, int32_t x, int32_t y, int32_t width, int32_t height) {
    const cRGBABlock* source = GetHealingSourceImage(context);
    if (source == nullptr) {
        return;
    }
    // The kept field is the healing's field selection: 1 odd rows, 2 even rows.
    HealImageArea(int32_t(context->otherField), context->backupImage, context->coverage, source, context->currentImage,
                  x, y, width, height, GetHealingOffsetX(), GetHealingOffsetY(), false);
}
