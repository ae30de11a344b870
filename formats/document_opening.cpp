#include "formats/document_opening.h"

#include <memory>

#include "document/document.h"
#include "document/image_list.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/file/project_file.h"
#include "formats/clip_file.h"
#include "formats/codecs/psd_file.h"
#include "formats/image_files.h"
#include "formats/movie_source.h"
#include "formats/probe/image_file_cache.h"
#include "formats/probe/image_format_registry.h"
#include "formats/still_image_source.h"
#include "foundation/file_path.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string_list.h"
#include "image/rgba_block.h"

namespace nDocumentOpening {
namespace {
cHooks gDefaultHooks;
cHooks* gOpeningHooks = &gDefaultHooks;
} // namespace

// Without the program's footage import installed, a picture opens as a document of its own.
bool cHooks::ImportFootage(const cFilePath& path, int32_t mode) {
    (void)mode;
    return OpenImageAsDocument(path) != nullptr;
}

cHooks& Hooks() {
    return *gOpeningHooks;
}

void InstallHooks(cHooks* hooks) {
    gOpeningHooks = hooks != nullptr ? hooks : &gDefaultHooks;
}
} // namespace nDocumentOpening

int32_t OpenDocument(const cFilePath& path, int32_t mode) {
    using nDocumentOpening::Hooks;
    const cWString extension = path.GetExtension();
    if (extension.EqualsNoCase(u".crvx")) {
        Hooks().InstallExtensionPackage(path);
        return 1;
    }
    if (extension.EqualsNoCase(u".crvp")) {
        // Opened as a project named on the command line: one that does not load is told to the user.
        cWStringList names;
        names.AppendDoubling(path.GetText());
        return OpenProjectFiles(names) > 0 ? 1 : 0;
    }
    if (extension.EqualsNoCase(u".crvs"))
        return OpenProjectAndActivate(path) != nullptr ? 1 : 0;
    for (int32_t i = 0; i < CountOpenDocuments(); ++i) {
        cDocument* open = GetOpenDocument(i);
        if (open != nullptr && open->GetPath() == path) {
            nProjectFile::Hooks().AddRecentFile(path);
            open->Activate();
            return 1;
        }
    }
    // A Photoshop document, whatever its name, opens with its layers as a document of its own.
    if (ProbePSDFile(path.GetNarrowText(), nullptr, nullptr, nullptr, nullptr) == 0) {
        const cStoryboard* current = GetCurrentStoryboard();
        if (OpenPSDAsClip(path, current != nullptr ? current->GetFrameRate() : 24.0) == nullptr)
            return 0;
        nProjectFile::Hooks().AddRecentFile(path);
        Hooks().ToolContextChanged();
        return 1;
    }
    int32_t format = kImageFormatUnknown;
    ProbeImageFile(path, nullptr, nullptr, &format);
    // A picture whose header the readers refuse for its size is named so, with its size.
    if (format == kImageFormatUnknown)
        return TellIfTooLargePicture(path) ? 0 : -1;
    if (format == kImageFormatClip)
        OpenClipFile(path);
    else if (format == kImageFormatProject)
        OpenProjectAndActivate(path);
    else if (!Hooks().ImportFootage(path, mode))
        return 0;
    Hooks().ToolContextChanged();
    return 1;
}

namespace {

struct cSourceRelease {
    void operator()(cMovieSource* source) const { ReleaseMovieSource(source); }
};

// The new document numbers and plays its frames as the current one does, like the other documents made from a
// picture: its window then shows the same frame numbers as the window it opens beside.
cMultiProject* CreateDocumentFor(const cFilePath& path, int32_t width, int32_t height, double pixelAspect) {
    double frameRate = 24.0;
    int32_t startFrame = 0;
    if (const cStoryboard* current = GetCurrentStoryboard()) {
        frameRate = current->GetFrameRate();
        startFrame = current->GetStartFrame();
    }
    return CreateProjectDocument(width, height, path.GetFileName(), frameRate, pixelAspect, 0, startFrame);
}

cStoryboard* ActivateNewDocument(cMultiProject* clip) {
    cStoryboard* document = clip->GetStoryboard();
    document->Activate();
    LoadCurrentImageBuffer();
    return document;
}

// Every frame of an animation, a movie or a numbered sequence, one image per frame of the new document's first
// layer. A sequence's file that is missing or cannot be read leaves its frame empty, in its place; in an animation or
// a movie a frame that cannot be read ends the list there (a movie may declare more frames than it delivers). Either
// is told. Null when no frame at all can be kept.
cStoryboard* OpenFramesAsDocument(const cFilePath& path, cMovieSource& source) {
    nBase::nUserInteraction::cWaitCursor wait;
    const double aspect = source.mPixelAspect > 0.0 ? source.mPixelAspect : 1.0;
    std::unique_ptr<cImageList> list(new (std::nothrow)
                                         cImageList(path.GetFileName(), source.mWidth, source.mHeight, aspect));
    cRGBABlock image(source.mWidth, source.mHeight);
    if (!list || !image.HasPixels())
        return nullptr;
    int32_t leftOut = 0;
    cWString unreadFiles;
    for (int32_t i = 0; i < source.mFrameCount; ++i) {
        image.Clear();
        if (GetMovieSourceFrame(&source, i, &image) == 0) {
            const cWString file = ImageRecordFrameName(&source, i);
            if (file.IsEmpty()) {
                leftOut = source.mFrameCount - i;
                break;
            }
            if (cFilePath(file).Exists())
                unreadFiles += u"\n" + file;
        }
        if (list->InsertImage(&image, i - 1) == 0)
            break;
    }
    TellFramesLeftOut(path.GetText(), leftOut, source.mFrameCount);
    if (list->Count() == 0)
        return nullptr;
    cMultiProject* clip = CreateDocumentFor(path, source.mWidth, source.mHeight, aspect);
    if (clip == nullptr || clip->mCurrentLayer == nullptr)
        return nullptr;
    clip->mCurrentLayer->SetImages(list.release());
    cStoryboard* document = ActivateNewDocument(clip);
    TellMissingFrameFiles(&source);
    TellUnreadableFrameFiles(unreadFiles);
    return document;
}

} // namespace

cStoryboard* OpenImageAsDocument(const cFilePath& path) {
    // Animations, movies and pictures with numbered neighbours bring all their frames.
    std::unique_ptr<cMovieSource, cSourceRelease> source(LoadImageRecord(path.GetNarrowText()));
    if (source && source->mFrameCount > 1)
        return OpenFramesAsDocument(path, *source);
    source.reset();
    std::unique_ptr<cRGBABlock> image(LoadImageFile(path));
    if (!image)
        return nullptr;
    cMultiProject* clip = CreateDocumentFor(path, image->Width(), image->Height(), 1.0);
    if (clip == nullptr)
        return nullptr;
    if (clip->mCurrentLayer != nullptr)
        clip->mCurrentLayer->SetImage(*image, clip->mCurrentFrame, nullptr);
    return ActivateNewDocument(clip);
}
