// Photoshop documents opened as documents of their own: the file's layers become the clip's layers.
#include <memory>
#include <new>

#include "document/document.h"
#include "document/image_list.h"
#include "document/layer.h"
#include "document/layer_creation.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "formats/codecs/psd_file.h"
#include "formats/codecs/refusal_warning.h"
#include "foundation/file_path.h"
#include "image/rgba_block.h"

namespace {

// The new document starts at the same frame as the current storyboard, or at 0 when there is none.
cMultiProject* NewPsdDocument(const cFilePath& path, int32_t width, int32_t height, double frameRate) {
    const cStoryboard* current = GetCurrentStoryboard();
    return CreateProjectDocument(width, height, path.GetFileName(), frameRate, 1.0, 0,
                                 current != nullptr ? current->GetStartFrame() : 0);
}

// The clip shows its transparent parts on a white and light grey checkerboard.
void SetPsdCheckerBackground(cMultiProject& clip) {
    // Only the mode bits are replaced: the other background flags of the clip stay as they were.
    clip.mBackgroundFlags =
        (clip.mBackgroundFlags & ~cMultiProject::kBackgroundModeMask) | cMultiProject::kBackgroundChecker;
    clip.mBackgroundColor1 = 0xffffffff;
    clip.mBackgroundColor2 = 0xfff0f0f0;
}

} // namespace

// The pictures are read before the document is made, so a file that cannot be read leaves no empty
// document behind. Null means nothing was built.
cMultiProject* cPSDReader::BuildClip(double frameRate) {
    if (mStatus != 0)
        return nullptr;
    cMultiProject* clip = nullptr;
    if (mLayerCount > 0) {
        std::unique_ptr<cImageList> images(new (std::nothrow) cImageList(cWString(), mWidth, mHeight, 1.0));
        cPSDLayerInfoList infos;
        // ReadAllLayers passes over layers it cannot read and still returns 0, so an empty list is
        // the sign that none was readable.
        if (!images || ReadAllLayers(*images, infos) != 0 || infos.empty())
            return nullptr;
        clip = NewPsdDocument(mPath, mWidth, mHeight, frameRate);
        if (clip == nullptr)
            return nullptr;
        // The file's layers replace the clip's first one, each new one above the one before.
        if (cLayer* first = clip->FirstLayer()) {
            cMultiProject::UnlinkLayer(clip, first);
            // The current layer is reset before the delete so that the clip does not keep a
            // pointer to the freed layer.
            clip->mCurrentLayer = nullptr;
            delete first;
        }
        cRGBABlock image(mWidth, mHeight);
        for (size_t i = 0; i < infos.size(); ++i) {
            cLayer* layer = CreateImageLayer(clip, nullptr);
            if (layer == nullptr)
                break;
            // Making each new layer current leaves the last one, the file's top layer, current
            // when the loop ends.
            clip->mCurrentLayer = layer;
            // Image i and infos[i] belong together: ReadAllLayers adds one of each for every layer
            // it keeps, so skipped layers do not shift the pairs.
            if (images->GetImage(&image, int32_t(i)) != 0)
                layer->SetImage(image, layer->mFirstFrame, nullptr);
            layer->ConvertToSequence();
            layer->mName = infos[i].name;
            if (infos[i].hidden != 0)
                layer->mFlags |= cLayer::kFlagHidden;
            layer->SetBlendingMode(infos[i].blendingMode);
            layer->mDensity = infos[i].opacity;
        }
    } else {
        cRGBABlock image(mWidth, mHeight);
        if (!image.HasPixels() || ReadMergedImage(image) != 0)
            return nullptr;
        clip = NewPsdDocument(mPath, mWidth, mHeight, frameRate);
        if (clip == nullptr)
            return nullptr;
        // A flat file keeps the layer the new document came with and puts the merged picture on it
        // at frame 0.
        if (clip->mCurrentLayer != nullptr)
            clip->mCurrentLayer->SetImage(image, 0, nullptr);
    }
    SetPsdCheckerBackground(*clip);
    return clip;
}

cMultiProject* OpenPSDAsClip(const cFilePath& path, double frameRate) {
    cPSDReader reader(path);
    if (reader.GetStatus() != 0)
        return nullptr;
    cMultiProject* clip = reader.BuildClip(frameRate);
    if (clip == nullptr) {
        // BuildClip gives no reason, so the layer count chooses the wording: with layers it was
        // they that failed, without them the merged picture.
        WarnRefusedImageFile(path, reader.LayerCount() > 0
                                       ? "none of its layers can be read: they are damaged, or coded other than raw "
                                         "or PackBits"
                                       : "its picture cannot be read");
        return nullptr;
    }
    cStoryboard* document = clip->GetStoryboard();
    if (document != nullptr) {
        document->SetFilePath(path);
        document->Activate();
    }
    LoadCurrentImageBuffer();
    return clip;
}
