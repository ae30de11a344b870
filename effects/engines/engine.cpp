/*
 * Turns an image's height into the inclusive row range for the parallel runner, skipping null
 * images.
 */
#include "effects/engines/engine.h"

#include "image/rgba_block.h"

namespace nRender8 {

void cRowEngine::Run() {
    if (mImage != nullptr)
        RunParallel(0, mImage->Height() - 1);
}

void cRowEngine::RunOverTargetRows() {
    if (mTarget != nullptr)
        RunParallel(0, mTarget->Height() - 1);
}

} // namespace nRender8
