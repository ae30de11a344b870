/*
 * Clears a placement record, then sets the defaults that aren't zero.
 */
#include "tools/position/position_transform.h"

cPositionTransform* InitPositionTransform(cPositionTransform* transform) {
    *transform = cPositionTransform{};
    transform->Scale = 100.0;
    transform->AAType = 3;
    return transform;
}
