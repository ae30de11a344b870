#include "app/custom_brush_link.h"

#include "app/system_dialogs.h"
#include "document/clip_views.h"
#include "document/custom_brush.h"
#include "document/multi_project.h"
#include "document/project_view.h"
#include "formats/brush_files.h"
#include "formats/codecs/png_file.h"
#include "foundation/file_path.h"
#include "gui/event_routing.h"
#include "gui/toolkit_seams.h"
#include "projectwindow/project_window.h"
#include "shell/clipboard.h"
#include "tools/custom_brush/custom_brush_wrapper.h"
#include "tools/framework/tool_registry.h"

namespace {

// The current clip's active project window, whose view the brush keeps its orientation in; null without one.
const cProjectWindow* ActiveClipWindow() {
    const auto* window = dynamic_cast<const cProjectWindow*>(GetActiveView());
    if (window == nullptr || window->mClip == nullptr || window->mClip != GetCurrentProject())
        return nullptr;
    return window;
}

} // namespace

void InstallCustomBrushLinks() {
    // The dabs of WrapToScreen turn on the screen: image pixels to the active view's canvas and back.
    cCustomBrushViewMapping mapping;
    mapping.imageToView = [](double x, double y, double& viewX, double& viewY) {
        const cProjectWindow* window = ActiveClipWindow();
        if (window == nullptr)
            return false;
        const cViewPoint point = window->mView.ClipToCanvas(x, y);
        viewX = point.x;
        viewY = point.y;
        return true;
    };
    mapping.viewToImage = [](double x, double y, double& imageX, double& imageY) {
        const cProjectWindow* window = ActiveClipWindow();
        if (window == nullptr)
            return false;
        const cViewPoint point = window->mView.CanvasToClipPoint(x, y);
        imageX = point.x;
        imageY = point.y;
        return true;
    };
    SetCustomBrushViewMapping(mapping);
    SetSelectCustomBrushToolHook([] { return SelectToolKind(kToolKindCustomBrush); });
    SetCustomBrushFrameLoader(LoadBrushFrames);
    SetImageFileChooser([](bool save, const cWString& title, cFilePath& chosen) {
        // A path already named is proposed in the field.
        cWString folder = chosen.GetText();
        cWString file;
        if (RunSystemFileDialog(save, folder, file, title, cWString(), nullptr, 0) == 0)
            return false;
        chosen = cFilePath(file);
        return true;
    });
    cToolkitSeams seams;
    seams.setCustomBrushFromImage = [](cRGBABlock* image) { SetCustomBrushFromImage(image, 0, 0); };
    SetToolkitSeams(seams);
    cClipboardSeams clipboard;
    clipboard.decodePng = DecodePngBytes;
    clipboard.encodePng = EncodePngBytes;
    // A scanned image goes where the acquisition mode says (the toolkit's placing, installed by the current-image
    // operations).
    clipboard.placeAcquiredImage = [](cRGBABlock* image, int32_t index) -> int32_t {
        PlaceAcquiredImage(image, index);
        return 1;
    };
    SetClipboardSeams(clipboard);
}
