/*
 * Copies pictures between the system clipboard and the open document, in both directions. Both
 * incoming actions fetch their picture through one helper, which shows the warning itself and
 * returns null, so its callers just stop. The outgoing brush action looks up the custom brush and
 * passes its image on. The script handlers at the end wrap these actions and drop their return
 * values; InstallClipboardCommands binds them to their command names.
 */
#include "mainwindow/image_clipboard_actions.h"

#include <algorithm>
#include <memory>
#include <new>

#include "document/custom_brush.h"
#include "document/image_change.h"
#include "document/layer.h"
#include "document/layer_list_commands.h"
#include "document/multi_project.h"
#include "formats/image_files.h"
#include "foundation/user_interaction.h"
#include "image/compositing.h"
#include "image/rgba_block.h"
#include "mainwindow/document_actions.h"
#include "script/command_dispatcher.h"
#include "script/command_table.h"
#include "shell/clipboard.h"
#include "tools/framework/paint_context.h"

namespace {

constexpr uint32_t kTextNoCustomBrush = 2370;
constexpr uint32_t kTextNoClipboardImage = 2373;

void Warn(uint32_t text) {
    nBase::nUserInteraction::WarningDefaultButton(nBase::nUserInteraction::LocalizedText(text));
}

} // namespace

namespace {

// The clipboard's picture, or null after the warning that says why there is none.
std::unique_ptr<cRGBABlock> ReadClipboardPictureOrWarn() {
    cClipboardPicture picture = ReadClipboardPicture();
    // Tested before the null check, so an oversized picture gets the warning with its dimensions
    // and not a second one about a missing image.
    if (picture.tooLarge) {
        cDeclaredImageSize size;
        size.width = picture.width;
        size.height = picture.height;
        nBase::nUserInteraction::WarningDefaultButton(TooLargePictureText(size));
        return nullptr;
    }
    if (picture.image == nullptr) {
        Warn(kTextNoClipboardImage);
    }
    return std::move(picture.image);
}

} // namespace

int32_t LoadImageFromClipboard() {
    // The picture is read first: one that is refused or cannot be read leaves the clip as it was.
    const std::unique_ptr<cRGBABlock> picture = ReadClipboardPictureOrWarn();
    // Returns 1 here as on success, so the result does not tell a caller whether a layer was made.
    if (picture == nullptr || GetCurrentProject() == nullptr)
        return 1;
    NewLayerOfType(nullptr, false, cLayer::kTypeSequence);
    // Fetched after the layer is made, because the current image is now the new layer's; a pointer
    // taken earlier would not refer to it.
    cRGBABlock* image = GetCurrentImage();
    cMultiProject* clip = GetCurrentProject();
    if (image == nullptr || clip == nullptr)
        return 1;
    // Copies the top-left overlap without scaling: on an 8 x 6 image, a 3 x 2 picture fills 3 x 2
    // pixels and a 10 x 4 one is cropped to 8 x 4.
    const int32_t width = std::min(picture->Width(), image->Width());
    const int32_t height = std::min(picture->Height(), image->Height());
    for (int32_t y = 0; y < height; ++y)
        std::copy_n(picture->Row(y), width, image->Row(y));
    AddMainDirtyRect(0, 0, image->Width() - 1, image->Height() - 1);
    MarkDirtyTiles(0, 0, image->Width() - 1, image->Height() - 1);
    ToolContextChanged(0);
    clip->UpdateAll();
    return 1;
}

bool LoadBrushFromClipboard() {
    std::unique_ptr<cRGBABlock> picture = ReadClipboardPictureOrWarn();
    // The null test runs first; release() then gives up ownership, so this function no longer
    // frees the block.
    return picture != nullptr && SetCustomBrushFromImage(picture.release(), 0, 0);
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

namespace {

void CvBrushToClipboard(cCommandContext& /*context*/, const cWString& /*arguments*/) {
    SaveBrushToClipboard();
}

void CvImageToClipboard(cCommandContext& /*context*/, const cWString& /*arguments*/) {
    CopyDisplayedImageToClipboard();
}

void CvBrushFromClipboard(cCommandContext& /*context*/, const cWString& /*arguments*/) {
    LoadBrushFromClipboard();
}

void CvImageFromClipboard(cCommandContext& /*context*/, const cWString& /*arguments*/) {
    LoadImageFromClipboard();
}

void CvClipboardSize(cCommandContext& context, const cWString& /*arguments*/) {
    int32_t width = 0;
    int32_t height = 0;
    // A negative return means there is no size to report, and width and height are not used.
    if (GetClipboardImageSize(width, height) < 0) {
        AppendCommandResult(context, u"empty");
        return;
    }
    AppendCommandResult(context, cWString::Format(u"%d %d", width, height));
}

} // namespace

void InstallClipboardCommands() {
    SetCommandHandler("cv_brushtoclipboard", CvBrushToClipboard);
    SetCommandHandler("cv_imagetoclipboard", CvImageToClipboard);
    SetCommandHandler("cv_brushfromclipboard", CvBrushFromClipboard);
    SetCommandHandler("cv_imagefromclipboard", CvImageFromClipboard);
    SetCommandHandler("cv_clipboardsize", CvClipboardSize);
}
