#include "formats/document_opening.h"

#include <memory>

#include "document/document.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/project_file.h"
#include "formats/clip_file.h"
#include "formats/image_files.h"
#include "formats/probe/image_file_cache.h"
#include "formats/probe/image_format_registry.h"
#include "foundation/file_path.h"
#include "foundation/wide_string_list.h"
#include "image/rgba_block.h"

namespace nDocumentOpening {
namespace {
cHooks gDefaultHooks;
cHooks* gHooks = &gDefaultHooks;
} // namespace

// Until the footage import exists, a picture opens as a document of its own.
bool cHooks::ImportFootage(const cFilePath& path, int32_t mode) {
    (void)mode;
    return OpenImageAsDocument(path) != nullptr;
}

cHooks& Hooks() {
    return *gHooks;
}

void InstallHooks(cHooks* hooks) {
    gHooks = hooks != nullptr ? hooks : &gDefaultHooks;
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
    int32_t format = kImageFormatUnknown;
    ProbeImageFile(path, nullptr, nullptr, &format);
    if (format == kImageFormatUnknown)
        return -1;
    if (format == kImageFormatClip)
        OpenClipFile(path);
    else if (format == kImageFormatProject)
        OpenProjectAndActivate(path);
    else if (!Hooks().ImportFootage(path, mode))
        return 0;
    Hooks().ToolContextChanged();
    return 1;
}

cStoryboard* OpenImageAsDocument(const cFilePath& path) {
    std::unique_ptr<cRGBABlock> image(LoadImageFile(path));
    if (!image)
        return nullptr;
    // The new document numbers and plays its frames as the current one does, like the other documents made from a
    // picture: its window then shows the same frame numbers as the window it opens beside.
    double frameRate = 24.0;
    int32_t startFrame = 0;
    if (const cStoryboard* current = GetCurrentStoryboard()) {
        frameRate = current->GetFrameRate();
        startFrame = current->GetStartFrame();
    }
    cMultiProject* clip =
        CreateProjectDocument(image->Width(), image->Height(), path.GetFileName(), frameRate, 1.0, 0, startFrame);
    if (clip == nullptr)
        return nullptr;
    cStoryboard* document = clip->GetStoryboard();
    if (clip->mCurrentLayer != nullptr)
        clip->mCurrentLayer->SetImage(*image, clip->mCurrentFrame, nullptr);
    document->Activate();
    LoadCurrentImageBuffer();
    return document;
}
