/*
 * Runs a filter's rendering once per field and fills in images or points from the current clip.
 * The three field loops share one scheme: the caller has already evaluated the parameters at the
 * frame, the first field uses them as they stand, and SetTime moves them on before the second.
 * RenderFields also writes the rows back, while RenderEachField leaves that to its callback and
 * ForEachField passes on only the field number.
 */
#include "effects/filters/filter_anatomy.h"

#include "document/frame_composition.h"
#include "document/multi_project.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_point.h"
#include "image/rgba_block.h"

namespace nFilterStack {

bool RenderEachField(cFilter& filter, const cRGBABlock* source, const cRGBABlock* destination,
                     cFilterRenderContext& context, const std::function<void(cRGBABlock* work, int32_t field)>& render) {
    cRGBABlock* work = context.WorkImage();
    if (work == nullptr || work->Width() != destination->Width() || work->Height() != destination->Height())
        return false;
    // The mode is not checked here, so callers must come with 1 or 2.
    const int32_t first = context.FieldMode;
    const int32_t second = first == 1 ? 2 : 1;
    for (int32_t field : {first, second}) {
        if (field == second)
            filter.SetTime(double(context.Frame) + 0.5);
        // The render may have changed the work image in the first pass, so the second field starts
        // again from the source.
        source->DeinterlaceTo(field, work, 0);
        render(work, field);
    }
    return true;
}

void ForEachField(cFilter& filter, const cFilterRenderContext& context,
                  const std::function<bool(int32_t field)>& render) {
    if (context.FieldMode != 1 && context.FieldMode != 2) {
        render(0);
        return;
    }
    const int32_t first = context.FieldMode;
    // Stopping here also leaves the parameters at the first field's time.
    if (!render(first))
        return;
    filter.SetTime(double(context.Frame) + 0.5);
    render(first == 1 ? 2 : 1);
}

void ComposeClipLayers(cRGBABlock& image, int32_t mode) {
    cMultiProject* clip = GetCurrentProject();
    int32_t composed = 0;
    if (clip != nullptr) {
        const int32_t frame = clip->mCurrentFrame;
        if (mode == 1)
            composed = ComposeLayersAbove(image, clip, frame, clip->mCurrentLayer, 0);
        else if (mode == 2)
            composed = ComposeProjectFrame(image, clip, frame, 0);
        else
            composed = ComposeLayersBelow(image, clip, frame, clip->mCurrentLayer, 0);
    }
    // Without a clip the count stays 0, so the image is cleared here too and the caller's old
    // pixels don't show through.
    if (composed != 1)
        image.Clear();
}

cPathPoint2D CurrentClipCentre() {
    cPathPoint2D centre;
    if (const cMultiProject* clip = GetCurrentProject()) {
        centre.x = clip->mWidth * 0.5;
        centre.y = clip->mHeight * 0.5;
    }
    return centre;
}

void RenderFields(cFilter& filter, const cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context,
                  const std::function<void(const cRGBABlock* from, cRGBABlock* to)>& renderOne,
                  const std::function<void(cRGBABlock* work)>& renderWork) {
    if (context.FieldMode != 1 && context.FieldMode != 2) {
        renderOne(source, destination);
        return;
    }
    cRGBABlock* work = context.WorkImage();
    if (work == nullptr) {
        return;
    }
    const int32_t first = context.FieldMode;
    const int32_t second = first == 1 ? 2 : 1;
    for (int32_t field : {first, second}) {
        if (field == second) {
            filter.SetTime(double(context.Frame) + 0.5);
        }
        source->DeinterlaceTo(field, work, 0);
        renderWork(work);
        // Writing one field's rows keeps those of the other: in mode 1 the odd rows from the first
        // pass survive the second.
        work->DeinterlaceTo(0, destination, field);
    }
}

} // namespace nFilterStack
