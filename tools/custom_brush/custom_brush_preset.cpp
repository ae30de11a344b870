// The custom brush tool's brush files: the SaveFile and LoadFile slots of kind 5 (declared in
// tools/custom_brush/custom_brush_panel.h), on the picture and settings files of tools/custom_brush/custom_brush_files.h.
#include <cstdlib>
#include <cstring>

#include "document/custom_brush.h"
#include "foundation/file_path.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"
#include "tools/custom_brush/custom_brush_files.h"
#include "tools/custom_brush/custom_brush_panel.h"
#include "tools/custom_brush/custom_brush_tool.h"

namespace {

tCustomBrushImportHook gCustomBrushImport = nullptr;

void ReplaceNarrow(char*& field, const char* text) {
    std::free(field);
    field = text != nullptr ? strdup(text) : nullptr;
}

// The brush a preset or picture file gets: the edited brush when there is one (the source brush's frames are not
// needed then), else the source brush.
cCustomBrushImage* BrushToWrite(cCustomBrushTool* tool) {
    cCustomBrushParams& p = tool->brush;
    if (p.editedBrush != nullptr) {
        if (p.sourceBrush != nullptr) {
            p.sourceBrush->Unload();
        }
        return p.editedBrush;
    }
    return p.sourceBrush;
}

// The brush read from a file becomes the source brush: the old brushes go, the size follows the picture.
void TakeSourceBrush(cCustomBrushTool* tool, cCustomBrushImage* brush) {
    cCustomBrushParams& p = tool->brush;
    cCustomBrushImage::Release(p.editedBrush);
    p.editedBrush = nullptr;
    cCustomBrushImage::Release(p.sourceBrush);
    p.sourceBrush = brush;
    p.Width = brush->Width();
    p.Height = brush->Height();
    p.processedFrameIndex = -1;
    delete p.thumbnail;
    p.thumbnail = nullptr;
    tool->Equals = CustomBrushEquals;
    tool->Clone = CustomBrushClone;
}

void SavePreset(cCustomBrushTool* tool, cCustomBrushImage* brush, const char* path) {
    cCustomBrushParams& p = tool->brush;
    const bool chosen = path != nullptr && path[0] != '\0';
    cFilePath picture = chosen ? cFilePath(MultiByteToWString(path, 1)) : NewCustomBrushPresetBase();
    if (!chosen) {
        // The presets folder of a fresh configuration set may not exist yet.
        picture.GetParent().MakeDirectory(true, 0755);
    }
    cFilePath settings = picture;
    picture.SetExtensionName(u"dip");
    settings.SetExtensionName(u"ini");
    const cWString imageFileName = picture.GetFileName();
    // Settings that name a picture that was never written would be refused when read: the writer stops here.
    if (!WriteCustomBrushPicture(brush, picture)) {
        return;
    }
    ReplaceNarrow(p.ImageFileName, cNarrowText(imageFileName, true).Data());
    const bool written = WriteCustomBrushPresetSettings(tool, settings, imageFileName);
    if (!chosen) {
        // A preset of no chosen place goes with the tool when it is freed with its files.
        p.tempFileMode = kCustomBrushTempDelete;
        ReplaceNarrow(p.tempImagePath, picture.GetNarrowText());
        ReplaceNarrow(tool->presetPath, written ? settings.GetNarrowText() : nullptr);
    }
}

int32_t ReloadPresetPicture(cCustomBrushTool* tool) {
    cCustomBrushParams& p = tool->brush;
    if (p.ImageFileName == nullptr || p.ImageFileName[0] == '\0') {
        return 0;
    }
    // A tool read from a user's tool file keeps the files: they are the user's preset, not a temporary copy.
    p.tempFileMode = tool->presetPath != nullptr ? kCustomBrushTempNone : kCustomBrushTempToBrush;
    cFilePath picture;
    cCustomBrushImage* brush = nullptr;
    if (CustomBrushPresetPicturePath(MultiByteToWString(p.ImageFileName, 1), &picture)) {
        ReplaceNarrow(p.tempImagePath, picture.GetNarrowText());
        brush = ReadCustomBrushPicture(picture);
    }
    if (brush == nullptr) {
        cCustomBrushImage::Release(p.editedBrush);
        cCustomBrushImage::Release(p.sourceBrush);
        p.editedBrush = p.sourceBrush = nullptr;
        return 0;
    }
    TakeSourceBrush(tool, brush);
    p.CenterX = brush->Width() / 2;
    p.CenterY = brush->Height() / 2;
    return 1;
}

int32_t LoadPicture(cCustomBrushTool* tool, const char* text) {
    cCustomBrushParams& p = tool->brush;
    if (text == nullptr || text[0] == '\0') {
        return 0;
    }
    cCustomBrushImage* brush = ReadCustomBrushPicture(cFilePath(MultiByteToWString(text, 1)));
    if (brush == nullptr) {
        return 0;
    }
    p.tempFileMode = kCustomBrushTempNone;
    ReplaceNarrow(p.tempImagePath, nullptr);
    TakeSourceBrush(tool, brush);
    return 1;
}

} // namespace

void SetCustomBrushImportHook(tCustomBrushImportHook hook) {
    gCustomBrushImport = hook;
}

void CustomBrushSaveBrushFile(cTool* tool, const char* path, int32_t mode) {
    cCustomBrushTool* brushTool = AsCustomBrushTool(tool);
    if (brushTool == nullptr) {
        return;
    }
    cCustomBrushImage* brush = BrushToWrite(brushTool);
    if (brush == nullptr) {
        return;
    }
    if (mode == 1) {
        SavePreset(brushTool, brush, path);
        return;
    }
    if (path != nullptr && path[0] != '\0') {
        WriteCustomBrushPicture(brush, cFilePath(MultiByteToWString(path, 1)));
    }
}

int32_t CustomBrushLoadBrushFile(cTool* tool, const char* text, int32_t mode) {
    cCustomBrushTool* brushTool = AsCustomBrushTool(tool);
    if (brushTool == nullptr) {
        return 0;
    }
    delete brushTool->brush.processedFrame;
    brushTool->brush.processedFrame = nullptr;
    if (mode == 1) {
        return ReloadPresetPicture(brushTool);
    }
    if (mode == 2) {
        return LoadPicture(brushTool, text);
    }
    return gCustomBrushImport != nullptr && text != nullptr ? gCustomBrushImport(text) : 0;
}
