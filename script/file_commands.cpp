#include "script/file_commands.h"

#include <memory>

#include "document/document.h"
#include "document/frame_composition.h"
#include "document/image_change.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/file/project_file.h"
#include "formats/brush_files.h"
#include "formats/document_opening.h"
#include "formats/image_files.h"
#include "formats/probe/image_format_registry.h"
#include "formats/savers/psd_saver.h"
#include "formats/savers/saver_registry.h"
#include "formats/sequence_saving.h"
#include "foundation/file_path.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string_list.h"
#include "image/compositing.h"
#include "image/rgba_block.h"
#include "script/command_shared.h"
#include "shell/program_entry.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/script_arguments.h"

namespace {

// The name as a path: a second instance sends absolute names, taken as they stand; any other name is looked for in
// the script search folders.
cFilePath ProjectPath(const cWString& name) {
    if (name[0] == u'/')
        return cFilePath(name);
    return ResolveScriptFilePath(name);
}

} // namespace

void CvLoadProject(cCommandContext& context, const cWString& arguments) {
    cWStringList items;
    SplitArguments(items, arguments);
    if (items.Count() == 0 || items[0].IsEmpty()) {
        AppendCommandError(context, -1);
        return;
    }
    const bool silent =
        items.Count() >= 3 && items[1].EqualsNoCase(u"silent") && (items[2].EqualsNoCase(u"on") || items[2] == u"1");
    const cFilePath path = ProjectPath(items[0]);
    SetGlobalNoPrompt(silent);
    const int32_t opened = OpenDocument(path, 0);
    // A file that is no project and no picture is told here (every other failure is told where it was found): the
    // user of a running program that was handed the file sees why nothing opened.
    if (opened < 0) {
        constexpr uint32_t kTextNotRecognised = 2355;
        nBase::nUserInteraction::WarningDefaultButton(path.GetText() + u"\n" +
                                                      nBase::nUserInteraction::LocalizedText(kTextNotRecognised));
    }
    SetGlobalNoPrompt(false);
    cStoryboard* document = GetCurrentStoryboard();
    // A project that failed to load (0) fails the command as an unrecognised file does.
    if (opened <= 0 || document == nullptr) {
        AppendCommandResult(context, u"-1");
        return;
    }
    AppendCommandResult(context, document->GetUniqueId().ToText());
}

void CvFileInfo(cCommandContext& context, const cWString& arguments) {
    if (arguments.IsEmpty()) {
        AppendCommandError(context, -1);
        return;
    }
    const cFilePath path = ResolveScriptFilePath(arguments);
    cImageFileInfo info;
    if (!ReadImageInfo(path, &info)) {
        // A header the readers refuse for its size still tells the size it declares.
        cDeclaredImageSize declared;
        if (ReadDeclaredImageSize(path, declared))
            AppendCommandResult(context,
                                cWString::Format(u"%d %d %d", declared.width, declared.height, declared.frameCount));
        else
            AppendCommandResult(context, u"0 0 0");
        return;
    }
    AppendCommandResult(context, cWString::Format(u"%d %d %d", info.width, info.height, info.frameCount));
}

void CvLoadImage(cCommandContext& context, const cWString& arguments) {
    cWString name;
    cWString rest = ExtractQuotedWord(arguments, name);
    if (name.IsEmpty()) {
        AppendCommandError(context, -1);
        return;
    }
    rest.TrimLeft();
    cRGBABlock* image = GetCurrentImage();
    cMultiProject* clip = GetCurrentProject();
    if (image == nullptr || clip == nullptr) {
        AppendCommandError(context, -1);
        return;
    }
    const cFilePath path = ResolveScriptFilePath(name);
    const int32_t result =
        rest.EqualsNoCase(u"stretch") ? LoadStretchedIntoImage(path, image) : LoadIntoImage(path, image);
    // The current image is recorded and redrawn whatever the reader answered: a failed read may have cleared it.
    AddMainDirtyRect(0, 0, image->Width() - 1, image->Height() - 1);
    MarkDirtyTiles(0, 0, image->Width() - 1, image->Height() - 1);
    SaveCurrentImageForUndo();
    ToolContextChanged(0);
    clip->UpdateAll();
    AppendCommandError(context, result < 0 ? result : 0);
}

void CvLoadSpare(cCommandContext& context, const cWString& arguments) {
    cWString name;
    ExtractQuotedWord(arguments, name);
    cRGBABlock* spare = name.IsEmpty() ? nullptr : EnsureSpareImage();
    if (spare == nullptr) {
        AppendCommandError(context, -1);
        return;
    }
    DiscardStoredSpareImage();
    const int32_t result = LoadIntoImage(ResolveScriptFilePath(name), spare);
    AppendCommandError(context, result < 0 ? result : 0);
}

namespace {

// The saved path after the extension rule, or the saver's error (1 the saver failed, -1 anything else).
void AnswerSave(cCommandContext& context, int32_t result, const cFilePath& path) {
    if (result != 0)
        AppendCommandError(context, result);
    else
        AppendCommandResult(context, path.GetText());
}

} // namespace

int32_t SaveCurrentLayerImage(cFilePath& path) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr || clip->mCurrentLayer == nullptr)
        return -1;
    // Strokes still pending in the current image are saved for undo and stored first, as a clip save does.
    cMultiProject::SaveImageForUndo(clip);
    cRGBABlock image(clip->mWidth, clip->mHeight);
    if (!image.HasPixels())
        return -1;
    // A frame that holds no image is saved transparent.
    if (clip->mCurrentLayer->GetImage(image, clip->mCurrentFrame) != 1)
        image.Clear();
    return SaveImageWithCurrentSaver(path, image, &path);
}

int32_t SaveDisplayedFrame(cFilePath& path) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr || path.GetText().IsEmpty())
        return -1;
    cMultiProject::SaveImageForUndo(clip);
    // The Photoshop saver keeps the clip's layers; the path is taken as it is.
    if (GetCurrentSaverId() == kSaverIdPSD)
        return SavePSDClipAtFrame(path, *clip, clip->mCurrentFrame);
    cRGBABlock image(clip->mWidth, clip->mHeight);
    if (!image.HasPixels() || ComposeProjectFrame(image, clip, clip->mCurrentFrame, kComposeWithBackground) != 1)
        return -1;
    return SaveImageWithCurrentSaver(path, image, &path);
}

void CvSaveImage(cCommandContext& context, const cWString& arguments) {
    if (arguments.IsEmpty()) {
        AppendCommandError(context, -1);
        return;
    }
    cFilePath path = ResolveScriptFilePath(arguments);
    const int32_t result = SaveCurrentLayerImage(path);
    AnswerSave(context, result, path);
}

void CvSaveDisplay(cCommandContext& context, const cWString& arguments) {
    // Without a name the user is asked for one (a declined question or overwrite fails the save).
    constexpr uint32_t kTextSaveDisplayTitle = 2950;
    cFilePath path = arguments.IsEmpty() ? cFilePath() : ResolveScriptFilePath(arguments);
    if (arguments.IsEmpty() && !AskImageFilePath(true, kTextSaveDisplayTitle, path)) {
        AppendCommandError(context, -1);
        return;
    }
    const int32_t result = SaveDisplayedFrame(path);
    AnswerSave(context, result, path);
}

void CvSaveMode(cCommandContext& context, const cWString& arguments) {
    AppendCommandResult(context, ExchangeSaveModeText(arguments));
}

void CvSaveProject(cCommandContext& context, const cWString& arguments) {
    cStoryboard* document = GetCurrentStoryboard();
    if (document == nullptr) {
        AppendCommandError(context, -1);
        return;
    }
    if (arguments.IsEmpty()) {
        AppendCommandError(context, document->Save());
        return;
    }
    // The whole text is the path; a path between double quotes (as a command line or a second start hands it over)
    // loses its quoting.
    cWString name = arguments;
    if (name[0] == u'"')
        ExtractEscapedWord(arguments, name);
    cFilePath path = MakeScriptFilePath(name);
    path.SetExtension(cWString(u".crvp"));
    AppendCommandError(context, document->SaveAsPath(path));
}
