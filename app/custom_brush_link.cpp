#include "app/custom_brush_link.h"

#include "app/file_questions.h"
#include "document/custom_brush.h"
#include "document/multi_project.h"
#include "formats/brush_files.h"
#include "formats/codecs/png_file.h"
#include "foundation/file_path.h"
#include "gui/event_routing.h"
#include "gui/file_browser.h"
#include "gui/toolkit_seams.h"
#include "guidelines/guideline.h"
#include "guidelines/guidelines.h"
#include "panels/import_footage.h"
#include "shell/clipboard.h"
#include "shell/input_queue.h"
#include "tools/custom_brush/custom_brush_panel.h"
#include "tools/custom_brush/custom_brush_stroke.h"
#include "tools/framework/tool_registry.h"
#include "tools/text/text_tool.h"

namespace {

// Whether a guideline of the current clip holds the pointer, and the point on the guidelines.
bool SnapHoverToGuides(const cPenEvent& sample, double& x, double& y) {
    const cGuidelines* list = GetCurrentGuidelines();
    if (list == nullptr || !list->IsGlobalSnap())
        return false;
    double snappedX = sample.x;
    double snappedY = sample.y;
    const cPoint2D point(sample.x, sample.y);
    bool held = false;
    for (int32_t i = 0; i < list->GetCount() && !held; ++i) {
        cPoint2D candidate(0, 0);
        held = list->GetAt(i)->Snap(point, candidate);
    }
    if (!held)
        return false;
    list->Snap(snappedX, snappedY);
    x = snappedX;
    y = snappedY;
    return true;
}

} // namespace

void InstallCustomBrushLinks() {
    SetSelectCustomBrushToolHook([] { return SelectToolKind(kToolKindCustomBrush); });
    SetCustomBrushFrameLoader(LoadBrushFrames);
    // A brush file loaded in no brush mode of the tool (the tool bin's load) is imported as the brush footage.
    SetCustomBrushImportHook([](const char* path) -> int32_t {
        return OpenImportFootage(MultiByteToWString(path, 1), GetCurrentProject(), 4) ? 1 : 0;
    });
    // The custom brush's and the text tool's hover previews show while a guideline of the current clip holds the
    // pointer, at the point on the guideline.
    SetCustomBrushGuideSnapHook(SnapHoverToGuides);
    SetTextToolGuideSnapHook(SnapHoverToGuides);
    SetImageFileChooser([](bool save, const cWString& title, cFilePath& chosen) {
        // A path already named is where the question starts.
        static cFileBrowser* browser = new cFileBrowser();
        cWString path = chosen.GetText();
        if (!AskPathThroughBrowser(*browser, save, title, nullptr, path))
            return false;
        chosen = cFilePath(path);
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
