/*
 * Moves brush pictures and preset settings between memory and disk, and turns a failure into one
 * message that names the file. Reading probes the file as DEEP first; the result picks the
 * animation reader, the still reader or the general picture reader, and these return a new brush
 * or null. The public picture functions gather warnings from the lower layers in a keeper while
 * the work runs, and report after the keeper is gone. Presets take their folder from the
 * configuration manager, so that must be set up before a preset path is asked for.
 */
#include "tools/custom_brush/custom_brush_files.h"

#include <memory>
#include <new>
#include <vector>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "document/custom_brush.h"
#include "document/image_list.h"
#include "formats/brush_files.h"
#include "formats/deep_file.h"
#include "foundation/guid.h"
#include "foundation/user_interaction.h"
#include "image/rgba_block.h"
#include "tools/custom_brush/custom_brush_tool.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_registry.h"

namespace {

using nBase::nUserInteraction::cKeptWarning;
using nBase::nUserInteraction::cWarningKeeper;

// One warning for a file: the text, the path on a line of its own, then what the readers or writers said about it.
void WarnAboutBrushFile(const cWString& text, const cFilePath& path, const std::vector<cKeptWarning>& details) {
    cWString message = text;
    message += u"\n";
    message += path.GetText();
    for (const cKeptWarning& detail : details) {
        // An empty detail would leave a blank line in the message.
        if (!detail.message.IsEmpty()) {
            message += u"\n";
            message += detail.message;
        }
    }
    nBase::nUserInteraction::WarningDefaultButton(message);
}

// Returns a reference to the shared text, so a caller that extends it copies it first, as
// CustomBrushPresetPicturePath does.
const cWString& BrushFileText(uint32_t id) {
    return nBase::nUserInteraction::LocalizedText(id);
}

// Needs a non-null brush, which WriteCustomBrushPicture checks before the call. One buffer of the
// brush's size carries the frames of an animation in turn to the writer.
bool WriteBrushFrames(cCustomBrushImage* brush, const cFilePath& path) {
    const int32_t frames = cCustomBrushImage::GetFrameCount(brush);
    if (frames < 2) {
        const cRGBABlock* image = GetCustomBrushFrame(brush, -1);
        return image != nullptr && SaveDeepImage(path.GetNarrowText(), image) == 0;
    }
    const int32_t width = brush->Width();
    const int32_t height = brush->Height();
    cRGBABlock image(width, height);
    // Frame 0 is fetched before the writer is opened, so a brush that cannot give it fails with no
    // output begun.
    if (!image.HasPixels() || !brush->CopyFrameTo(0, &image)) {
        return false;
    }
    cDeepWriter* writer = OpenDeepWriter32(path.GetNarrowText(), &image, brush->FrameRate());
    if (writer == nullptr) {
        return false;
    }
    bool written = WriteDeepFrame(writer, &image) != 0;
    for (int32_t frame = 1; written && frame < frames; ++frame) {
        // The copy comes first: if it fails, the buffer still holds the previous frame, and that
        // must not be written again under this number.
        written = brush->CopyFrameTo(frame, &image) && WriteDeepFrame(writer, &image) != 0;
    }
    if (!written) {
        // The writer writes beside the target and moves it in place when closed: an unfinished file must not.
        DiscardDeepWriter(writer);
        return false;
    }
    return CloseDeepWriter(writer) == 1;
}

// The frames of a DEEP animation one by one, so that a damage after some frames keeps those before it.
// framesRead: how many frames the file gave.
cCustomBrushImage* ReadDeepBrushAnimation(const cFilePath& path, const cCustomBrushPictureInfo& info,
                                          int32_t* framesRead) {
    cDeepReader* reader = OpenDeepReader(path);
    if (reader == nullptr) {
        return nullptr;
    }
    std::unique_ptr<cImageList> list(new (std::nothrow)
                                         cImageList(path.GetNarrowText(), info.width, info.height, info.pixelAspect));
    cRGBABlock image(info.width, info.height);
    int32_t read = 0;
    // Without a list or pixels the loop is skipped, read stays 0, and the function returns null
    // after closing the reader.
    if (list && image.HasPixels()) {
        for (; read < info.frames; ++read) {
            image.Clear();
            // The second argument is the position to insert after: -1 for frame 0, 0 for frame 1.
            // read grows only after both steps succeed, so it equals the number of frames in the
            // list.
            if (ReadDeepFrameInto(reader, read, &image) != 1 || list->InsertImage(&image, read - 1) == 0) {
                break;
            }
        }
    }
    CloseDeepReader(reader);
    *framesRead = read;
    if (read == 0) {
        return nullptr;
    }
    // Until SetFrames takes the list, the unique_ptr owns it and frees it on this failure.
    cCustomBrushImage* brush = cCustomBrushImage::Create(info.width, info.height, info.pixelAspect, true);
    if (brush == nullptr) {
        return nullptr;
    }
    if (read < info.frames) {
        // What could be read stays in memory: the file cannot give these frames back once they are unloaded.
        brush->SetFrames(list.release(), nullptr);
        return brush;
    }
    // All frames came through, so the brush gets the path as well and can load them again after an
    // unload.
    brush->SetFrames(list.release(), path.GetNarrowText());
    return brush;
}

// A still DEEP picture.
cCustomBrushImage* ReadDeepBrushStill(const cFilePath& path, const cCustomBrushPictureInfo& info) {
    std::unique_ptr<cRGBABlock> image(LoadDeepImageFile(path));
    // The brush is created from the probed size, so a decoded image of another size cannot become
    // its picture.
    if (!image || image->Width() != info.width || image->Height() != info.height) {
        return nullptr;
    }
    cCustomBrushImage* brush = cCustomBrushImage::Create(info.width, info.height, info.pixelAspect, false);
    if (brush != nullptr) {
        brush->SetStillImage(image.release());
    }
    return brush;
}

// Any other picture: read whole, a still becoming a still brush.
cCustomBrushImage* ReadOtherBrushPicture(const cFilePath& path) {
    std::unique_ptr<cImageList> list(LoadImageListFromFile(path, 0, 0, false));
    if (!list || list->Count() < 1 || list->Width() < 1 || list->Height() < 1) {
        return nullptr;
    }
    // The count decides the kind of brush, and Create must be told it up front, before any pixels
    // are handed over.
    const bool animated = list->Count() > 1;
    cCustomBrushImage* brush = cCustomBrushImage::Create(list->Width(), list->Height(), list->PixelAspect(), animated);
    if (brush == nullptr) {
        return nullptr;
    }
    if (animated) {
        brush->SetFrames(list.release(), path.GetNarrowText());
        return brush;
    }
    auto* image = new (std::nothrow) cRGBABlock(list->Width(), list->Height());
    // The brush has not taken the image yet, so a failure here has to free both separately.
    if (image == nullptr || !image->HasPixels() || list->GetImage(image, 0) != 1) {
        delete image;
        cCustomBrushImage::Release(brush);
        return nullptr;
    }
    brush->SetStillImage(image);
    return brush;
}

} // namespace

cFilePath CustomBrushPresetFolder() {
    return cConfigManager::Get()->GetSetFolderFile(u"Brushes");
}

bool WriteCustomBrushPicture(cCustomBrushImage* brush, const cFilePath& path) {
    bool written = false;
    std::vector<cKeptWarning> details;
    {
        // The keeper must go out of scope before WarnAboutBrushFile runs; otherwise our own
        // message would be collected instead of shown.
        cWarningKeeper keeper;
        written = brush != nullptr && WriteBrushFrames(brush, path);
        details = keeper.TakeAll();
    }
    // The writers warn about a file they could not finish but may still answer that they closed it.
    written = written && details.empty();
    if (!written) {
        WarnAboutBrushFile(BrushFileText(kTextBrushPresetNotWritten), path, details);
    }
    return written;
}

bool ProbeCustomBrushPicture(const cFilePath& path, cCustomBrushPictureInfo* info) {
    cCustomBrushPictureInfo found;
    int32_t bits = 0;
    double frameRate = 0.0;
    // Fills a local first, so the caller's info is unchanged when the result is false. The bit
    // depth and frame rate are required by the call but not passed on.
    if (ProbeDeepFile(path, &found.width, &found.height, &bits, &found.frames, &frameRate, &found.pixelAspect) !=
        kDeepProbeAnimation) {
        return false;
    }
    if (found.width < 1 || found.height < 1) {
        return false;
    }
    // A count below 1 becomes 1, which sends the file to the still reader.
    if (found.frames < 1) {
        found.frames = 1;
    }
    // Written as a negated comparison so that NaN is replaced too; "pixelAspect <= 0.0" would let
    // it through.
    if (!(found.pixelAspect > 0.0)) {
        found.pixelAspect = 1.0;
    }
    *info = found;
    return true;
}

cCustomBrushImage* ReadCustomBrushPicture(const cFilePath& path) {
    cCustomBrushImage* brush = nullptr;
    cCustomBrushPictureInfo info;
    int32_t framesRead = 0;
    std::vector<cKeptWarning> details;
    {
        cWarningKeeper keeper;
        // A false probe does not end the attempt: an existing file is still offered to the general
        // picture reader, and a missing one leaves brush null.
        if (ProbeCustomBrushPicture(path, &info)) {
            if (info.frames > 1) {
                brush = ReadDeepBrushAnimation(path, info, &framesRead);
            } else {
                brush = ReadDeepBrushStill(path, info);
                framesRead = 1;
            }
        } else if (path.IsFile()) {
            brush = ReadOtherBrushPicture(path);
            // Both counts get the same value here, so the dropped-frames warning below cannot come
            // up for these formats.
            framesRead = info.frames = brush != nullptr ? cCustomBrushImage::GetFrameCount(brush) : 0;
        }
        details = keeper.TakeAll();
    }
    if (brush == nullptr) {
        WarnAboutBrushFile(BrushFileText(kTextBrushFileRefused), path, details);
    } else if (framesRead < info.frames) {
        // With 2 of 4 frames read, the text ends in " 2 / 4".
        WarnAboutBrushFile(BrushFileText(kTextBrushFileFramesDropped) +
                               cWString::Format(u" %d / %d", framesRead, info.frames),
                           path, details);
    }
    return brush;
}

bool WriteCustomBrushPresetSettings(cTool* tool, const cFilePath& path, const cWString& imageFileName) {
    tConfigFileHandle file = OpenConfigFile(path.GetText());
    if (file == nullptr || *file == nullptr) {
        CloseConfigFile(file);
        WarnAboutBrushFile(BrushFileText(kTextBrushPresetNotWritten), path, {});
        return false;
    }
    const cWString section(kCustomBrushPresetSection);
    // A tool without a kind record is stored as a custom brush.
    const int32_t kind = tool->kind != nullptr ? tool->kind->number : kToolKindCustomBrush;
    SetConfigFileString(file, section, kCustomBrushPresetToolType, cWString::Format(u"%d", kind));
    SetConfigFileString(file, section, kCustomBrushPresetImageFileName, imageFileName);
    if (tool->SavePreset != nullptr) {
        // The tool adds its keys to the same open file, so this must come before Save.
        tool->SavePreset(tool, file, section);
    }
    cConfigFile* config = GetConfigFile(file);
    // The result is taken before the handle is closed, as config is reached through that handle.
    const bool saved = config->Save() == 0;
    CloseConfigFile(file);
    if (!saved) {
        WarnAboutBrushFile(BrushFileText(kTextBrushPresetNotWritten), path, {});
    }
    return saved;
}

// The callers add the extensions, so that the settings and the picture share this base name.
cFilePath NewCustomBrushPresetBase() {
    cGUID id;
    id.Create();
    cFilePath path = CustomBrushPresetFolder();
    path.AppendComponent(id.ToText());
    return path;
}

bool CustomBrushPresetPicturePath(const cWString& imageFileName, cFilePath* path) {
    cFilePath found = CustomBrushPresetFolder();
    // Checked before the name is joined to the folder, so "../secret.dip" never becomes part of a
    // path. On refusal *path keeps its old value.
    if (!cFilePath::IsSafeComponent(imageFileName)) {
        cWString shown = BrushFileText(kTextBrushFileNameRefused);
        shown += u"\n";
        shown += imageFileName;
        nBase::nUserInteraction::WarningDefaultButton(shown);
        return false;
    }
    found.AppendComponent(imageFileName);
    *path = found;
    return true;
}
