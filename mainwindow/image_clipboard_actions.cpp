#include "mainwindow/image_clipboard_actions.h"

#include <new>

#include "document/custom_brush.h"
#include "document/image_change.h"
#include "document/layer.h"
#include "document/layer_list_commands.h"
#include "document/multi_project.h"
#include "foundation/user_interaction.h"
#include "image/compositing.h"
#include "image/rgba_block.h"
#include "shell/clipboard.h"
#include "tools/framework/paint_context.h"

namespace {

constexpr uint32_t kTextNoCustomBrush = 2370;
constexpr uint32_t kTextNoClipboardImage = 2373;

void Warn(uint32_t text) {
    nBase::nUserInteraction::WarningDefaultButton(nBase::nUserInteraction::LocalizedText(text));
}

} // namespace

int32_t LoadImageFromClipboard() {
    NewLayerOfType(nullptr, false, cLayer::kTypeSequence);
    cRGBABlock* image = GetCurrentImage();
    cMultiProject* clip = GetCurrentProject();
    if (image == nullptr || clip == nullptr)
        return 1;
    PasteClipboardIntoImage(image);
    AddMainDirtyRect(0, 0, image->Width() - 1, image->Height() - 1);
    MarkDirtyTiles(0, 0, image->Width() - 1, image->Height() - 1);
    ToolContextChanged(0);
    clip->UpdateAll();
    return 1;
}

bool LoadBrushFromClipboard() {
    int32_t width = 0;
    int32_t height = 0;
    if (GetClipboardImageSize(width, height) < 0 || width <= 0 || height <= 0) {
        Warn(kTextNoClipboardImage);
        return false;
    }
    auto* image = new (std::nothrow) cRGBABlock(width, height);
    if (image == nullptr || !image->HasPixels() || PasteClipboardIntoImage(image) != 1) {
        delete image;
        return false;
    }
    return SetCustomBrushFromImage(image, 0, 0);
}

bool SaveBrushToClipboard() {
    cCustomBrushImage* brush = GetContextCustomBrush();
    if (brush == nullptr) {
        Warn(kTextNoCustomBrush);
        return false;
    }
    const cRGBABlock* image = GetCustomBrushFrame(brush, -1);
    return image != nullptr && CopyImageToClipboard(image);
}
