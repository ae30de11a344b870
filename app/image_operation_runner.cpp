/*
 * Links the image operation runner to the program in both directions. The runner reaches the
 * cursor, the main paint context, the display modes and the layer panel through one hooks object.
 * Operations of the image library come in through RunCurrentImageOperation, which wraps their step
 * and passes it to RunSimpleImageOperation. InstallImageOperationRunner sets up both links.
 */
#include "app/image_operation_runner.h"

#include "document/image_operation.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "gui/cursor_shapes.h"
#include "image/scan_cleaning.h"
#include "image/stroke_options.h"
#include "mainwindow/display_modes.h"
#include "tools/framework/dirty_regions.h"
#include "tools/framework/paint_context.h"

namespace {

constexpr int32_t kWaitCursorShape = 2;

class cProgramImageOperationHooks : public cImageOperationRunHooks {
public:
    int32_t PushWaitCursor() override {
        int32_t slot = 0;
        PushCursor(slot, kWaitCursorShape);
        return slot;
    }
    void PopWaitCursor(int32_t slot) override { PopCursor(slot); }

    // Hands out the shared main context, not a new one; the use count raised here is lowered again
    // by EndPaintRun.
    cPaintContext* BeginPaintRun() override {
        cPaintContext& context = GetMainPaintContext();
        BindPaintContext(&context);
        ++context.useCount;
        return &context;
    }
    void EndPaintRun(cPaintContext* context) override {
        // The count stops at zero, so an extra end cannot make it negative.
        if (context != nullptr && context->useCount > 0)
            --context->useCount;
    }
    void RefreshPaintCopy(cPaintContext* context) override {
        if (context != nullptr)
            BindPaintContext(context);
    }
    void FinishImage(cPaintContext* context) override {
        if (context == nullptr)
            return;
        // The options are applied over the whole image, from 0, 0 to its full size, and before the
        // flush below; an empty image skips them.
        if (context->hasStrokeOptions != 0 && context->width > 0 && context->height > 0)
            ApplyStrokeOptions(context->GetSpanContext(), 0, 0, context->width, context->height,
                               context->strokeOptions);
        context->FlushDirtyRect();
    }
    // The leading :: picks the program's function; without it the method would call itself without
    // end.
    void ToolContextChanged(uint32_t reason) override { ::ToolContextChanged(reason); }
    uint32_t GetDisplayModeFlags() override { return ::GetDisplayModeFlags(); }
    uint32_t SetDisplayModeFlags(uint32_t mask) override { return ::SetDisplayModeFlags(mask); }
    void GrowGlobalDirtyRect(int32_t x, int32_t y, int32_t width, int32_t height) override {
        ::GrowGlobalDirtyRect(x, y, width, height);
    }
    void RefreshLayerPanel() override { ::RefreshLayerPanel(false); }
};

cProgramImageOperationHooks gProgramImageOperationHooks;

// The image library's operations (the scan cleaners) run their steps through the runner.
struct cDriverStep {
    tImageOperationStep step;
    void* userData;
};

bool RunDriverStep(int32_t index, int32_t count, void* userData) {
    const auto* driver = static_cast<const cDriverStep*>(userData);
    return driver->step(index, count, driver->userData) != 0;
}

bool RunCurrentImageOperation(const cWString& undoName, const cWString& progressTitle, tImageOperationStep step,
                              void* userData, int32_t /*flag*/) {
    if (step == nullptr)
        return false;
    // Lives on this stack frame, so the pointer to it is valid only until this function returns.
    cDriverStep driver{step, userData};
    // Zero and negative results both become false.
    return RunSimpleImageOperation(undoName, progressTitle, RunDriverStep, &driver) > 0;
}

} // namespace

void InstallImageOperationRunner() {
    InstallImageOperationRunHooks(&gProgramImageOperationHooks);
    // Changes two entries in a copy of the present table, so the others keep their values.
    cImageOperationHooks driver = GetImageOperationHooks();
    driver.runCurrentImageOperation = RunCurrentImageOperation;
    driver.currentImage = GetCurrentImage;
    SetImageOperationHooks(driver);
}
