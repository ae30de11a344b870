// The texturizer's pass over a scribbles layer: for each texture from its start frame (marked on the drawing there),
// the drawings forward and then backward, each prepared for the grid (the start drawing's deformation-colour scribbles
// fitted onto the current drawing's), rendered from a stored grid or waiting for the user's apply, which stores the
// grid on the drawing and renders the texture through it into the texture's layer.
#include <algorithm>
#include <cstdint>
#include <new>

#include "config/localisation.h"
#include "document/frame_commands.h"
#include "document/image_change.h"
#include "document/layer.h"
#include "document/layer_creation.h"
#include "document/layer_frame_edit.h"
#include "document/layer_list.h"
#include "document/layer_scribbles.h"
#include "document/layer_undo.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "foundation/user_data.h"
#include "foundation/user_interaction.h"
#include "formats/image_files.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "tools/deform/deformation_tool.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool_registry.h"

namespace {

constexpr uint32_t kTextNoStartMarker = 11061014;
constexpr uint32_t kTextTexturizeStart = 11061016;
constexpr uint32_t kTextTexturizeStep = 11061017;
constexpr uint32_t kTextTexturizeSkip = 11061018;
constexpr int32_t kSamplingBilinear = 1;

bool IsAmong(const std::vector<uint32_t>& colours, uint32_t value) {
    return std::find(colours.begin(), colours.end(), value) != colours.end();
}

const cScribblesTexture* CurrentTexture(const cTexturizerTool* tool) {
    const tScribblesTextureList* list = tool->layer != nullptr ? tool->layer->GetScribblesTextures() : nullptr;
    if (list == nullptr || tool->textureIndex < 0 || size_t(tool->textureIndex) >= list->size()) {
        return nullptr;
    }
    return &(*list)[size_t(tool->textureIndex)];
}

nBase::cUserDataElement* FindImageElement(const cLayer* layer, int32_t frame, const cWString& name) {
    const cPointerArray* list = layer->GetImageUserData(frame);
    return list != nullptr ? UserDataFind(*list, name) : nullptr;
}

const nInkweave::cARAPData2* GridRecordAt(const cLayer* layer, int32_t frame, const cGUID& texture) {
    nBase::cUserDataElement* element = FindImageElement(layer, frame, TexturizeGridName(texture));
    return element != nullptr && element->Kind() == nInkweave::cARAPData2::kKind
               ? static_cast<const nInkweave::cARAPData2*>(element)
               : nullptr;
}

bool IsBlank(const cRGBABlock& image) {
    for (int32_t y = 0; y < image.Height(); ++y) {
        const cRGBAPixel* row = image.Row(y);
        for (int32_t x = 0; x < image.Width(); ++x) {
            if (!(row[x] == cRGBAPixel{})) {
                return false;
            }
        }
    }
    return true;
}

void ShowTexturizerFrame(cTexturizerTool* tool) {
    if (tool->layer != nullptr && tool->layer->mClip == GetCurrentProject()) {
        SetCurrentLayerAndFrame(tool->layer, tool->currentFrame);
        ReloadCurrentImageBuffer();
        RefreshLayerPanel(false);
        GetMainPaintContext().RequestRedraw();
    }
}

// The grid and the shapes of the texture go; the shape stops drawing.
void FreeTexturizerGrid(cTexturizerTool* tool) {
    delete tool->grid;
    tool->grid = nullptr;
    for (cRGBABlock** image : {&tool->referenceShape, &tool->currentShape, &tool->deformedShape}) {
        delete *image;
        *image = nullptr;
    }
    tool->params.display.model = nullptr;
    tool->params.display.reference = nullptr;
    SetGridEditDisplay(tool->params.display);
}

// The start frame of the current texture: the first frame of the instance whose drawing holds its start marker.
bool FindTextureStart(cTexturizerTool* tool) {
    tool->direction = 1;
    const cScribblesTexture* texture = CurrentTexture(tool);
    if (texture == nullptr) {
        return false;
    }
    const cWString marker = cWString(u"TextureStartFrame_") + texture->mAUID.ToString();
    for (int32_t i = tool->layer->mFirstFrame; i <= tool->layer->mLastFrame; ++i) {
        if (FindImageElement(tool->layer, i, marker) != nullptr) {
            tool->startFrame = tool->currentFrame = tool->layer->GetInstanceStart(i);
            ShowTexturizerFrame(tool);
            return true;
        }
    }
    nBase::nUserInteraction::WarningDefaultButton(GetLocalizedText(kTextNoStartMarker));
    return false;
}

void EnsureTexturizerGrid(cTexturizerTool* tool) {
    if (tool->grid == nullptr) {
        tool->grid = new nInkweave::cARAPGrid(tool->referenceShape, tool->deformedShape, tool->params.squareSize,
                                              tool->params.rigidity);
        tool->params.display.model = tool->grid;
        SetGridEditDisplay(tool->params.display);
    }
    if (tool->grid->mPins.empty() && tool->params.display.locked == 0) {
        tool->grid->AlignCentres(tool->currentShape);
    }
}

// The layer that receives the texture: the one the texture names, else a new Sequence layer above the scribbles layer
// named after both, starting at the start frame.
void EnsureTextureLayer(cTexturizerTool* tool) {
    if (tool->textureLayer != nullptr) {
        return;
    }
    cMultiProject* clip = tool->layer->mClip;
    tScribblesTextureList textures = *tool->layer->GetScribblesTextures();
    cScribblesTexture& texture = textures[size_t(tool->textureIndex)];
    tool->textureLayer = texture.mLayerId >= 0 ? cMultiProject::FindLayerById(clip, texture.mLayerId) : nullptr;
    if (tool->textureLayer != nullptr && tool->singleImage) {
        cRGBABlock blank(tool->textureLayer->mWidth, tool->textureLayer->mHeight);
        MarkDirtyTiles(0, 0, blank.Width() - 1, blank.Height() - 1);
        cLayer::SaveImageForUndo(tool->textureLayer, tool->currentFrame, blank);
    }
    if (tool->textureLayer == nullptr) {
        const int32_t index = cMultiProject::GetLayerIndex(clip, tool->layer);
        cLayer* above = index > 0 ? cMultiProject::GetLayerAt(clip, index - 1) : nullptr;
        cLayer* layer = CreateLayer(clip, above, cLayer::kTypeSequence);
        if (layer == nullptr) {
            return;
        }
        layer->mName = tool->layer->mName + cWString(u"_") + texture.mName;
        SetLayerStart(layer, tool->startFrame);
        layer->SetBlendingMode(0);
        PushLayerOrderUndo(layer);
        texture.mLayerId = layer->mId;
        tool->textureLayer = layer;
        RefreshLayerPanel(true);
    }
    tool->layer->SetScribblesTextures(textures);
}

// The texture layer reaches the current frame (it grows by empty frames at its end).
void ExtendTextureLayer(cTexturizerTool* tool) {
    cLayer* layer = tool->textureLayer;
    while (layer != nullptr && layer->mLastFrame < tool->currentFrame) {
        if (!layer->InsertEmptyFrame(layer->mLastFrame)) {
            return;
        }
    }
}

void ApplyTextureAtCurrentFrame(cTexturizerTool* tool) {
    const cScribblesTexture* texture = CurrentTexture(tool);
    cLayer* target = tool->textureLayer;
    if (texture == nullptr || target == nullptr) {
        return;
    }
    tool->textureRender->Clear();
    if (tool->textureImage != nullptr) {
        tool->grid->WarpImage(tool->textureImage, tool->applicationMask, tool->textureRender, kSamplingBilinear);
    }
    cRGBABlock result(target->mWidth, target->mHeight);
    target->GetEditImage(result, tool->currentFrame);
    const int32_t w = std::min(result.Width(), tool->currentImage->Width());
    const int32_t h = std::min(result.Height(), tool->currentImage->Height());
    for (int32_t y = 0; y < h; ++y) {
        const cRGBAPixel* now = tool->currentImage->Row(y);
        const cRGBAPixel* render = tool->textureRender->Row(y);
        cRGBAPixel* out = result.Row(y);
        for (int32_t x = 0; x < w; ++x) {
            if (IsAmong(texture->mApplicationColors, ScribblesPixelValue(now[x]))) {
                out[x] = tool->textureImage != nullptr ? render[x] : cRGBAPixel{};
            } else if (tool->textureIndex == 0) {
                out[x] = cRGBAPixel{};
            }
        }
    }
    MarkDirtyTiles(0, 0, result.Width() - 1, result.Height() - 1);
    cLayer::SaveImageForUndo(target, tool->currentFrame, result);
    // The texture's layer is not the one the canvas edits: the whole clip is composed again.
    if (target->mClip != nullptr) {
        target->mClip->UpdateAll();
    }
}

// Whether the frame starts a drawing of the layer worth a visit: not a continued instance, not empty.
bool IsTexturizerStop(const cLayer* layer, int32_t frame) {
    return !layer->IsExposure(frame) && !layer->IsImageEmpty(frame);
}

bool TexturizerNextFrame(cTexturizerTool* tool) {
    if (tool->singleImage) {
        return false;
    }
    cLayer* layer = tool->layer;
    if (tool->direction == 1) {
        for (int32_t i = tool->currentFrame + 1; i <= layer->mLastFrame; ++i) {
            if (IsTexturizerStop(layer, i)) {
                tool->currentFrame = i;
                ShowTexturizerFrame(tool);
                return true;
            }
        }
        tool->currentFrame = tool->startFrame;
        tool->direction = 2;
    }
    for (int32_t i = tool->currentFrame - 1; i >= layer->mFirstFrame; --i) {
        if (IsTexturizerStop(layer, i)) {
            tool->currentFrame = i;
            ShowTexturizerFrame(tool);
            return true;
        }
    }
    // This texture is done: on to the next one.
    FreeTexturizerGrid(tool);
    delete tool->textureImage;
    tool->textureImage = nullptr;
    tool->textureLayer = nullptr;
    tool->textureIndex += 1;
    return CurrentTexture(tool) != nullptr && FindTextureStart(tool);
}

// Goes on as far as stored grids carry the pass: true when it waits on a drawing for the user.
bool TexturizerRun(cTexturizerTool* tool) {
    for (;;) {
        while (!TexturizerPrepare(tool)) {
            if (!TexturizerNextFrame(tool)) {
                return false;
            }
        }
        const cScribblesTexture* texture = CurrentTexture(tool);
        if (tool->singleImage || texture == nullptr || texture->mResetGrid ||
            GridRecordAt(tool->layer, tool->currentFrame, texture->mAUID) == nullptr) {
            ShowTexturizerFrame(tool);
            return true;
        }
        ExtendTextureLayer(tool);
        ApplyTextureAtCurrentFrame(tool);
        tool->applied = true;
        if (!TexturizerNextFrame(tool)) {
            return false;
        }
    }
}

void CloseTexturizerPass(cTexturizerTool* tool) {
    nToolKindHooks::Hooks().RestoreMainPanelEntry();
    if (tool->grid != nullptr || tool->layer != nullptr) {
        EndTexturizerPass(tool);
    }
}

bool RunTexturizerStep(cTexturizerTool* tool, bool apply) {
    const cScribblesTexture* texture = CurrentTexture(tool);
    if (tool->grid == nullptr || texture == nullptr) {
        return false;
    }
    const bool grouped = BeginUndoGroup() != 0;
    ShowTexturizerFrame(tool);
    ExtendTextureLayer(tool);
    if (apply) {
        nInkweave::cARAPData2* record = nInkweave::CreateARAPData(tool->grid, TexturizeGridName(texture->mAUID));
        SetImageUserData(tool->layer, tool->currentFrame, record);
        nBase::cRefCountObject::Release(record);
        ApplyTextureAtCurrentFrame(tool);
    }
    const bool going = TexturizerNextFrame(tool) && TexturizerRun(tool);
    if (grouped) {
        EndUndoGroup(GetLocalizedText(apply ? kTextTexturizeStep : kTextTexturizeSkip));
    }
    RefreshLayerPanel(false);
    if (!going) {
        CloseTexturizerPass(tool);
    }
    return true;
}

} // namespace

cWString TexturizeGridName(const cGUID& texture) {
    return cWString(u"ScribblesTexturizeGrid_") + texture.ToString();
}

void EndTexturizerPass(cTexturizerTool* tool) {
    FreeTexturizerGrid(tool);
    for (cRGBABlock** image : {&tool->currentImage, &tool->textureRender, &tool->textureImage}) {
        delete *image;
        *image = nullptr;
    }
    delete tool->applicationMask;
    tool->applicationMask = nullptr;
    tool->layer = nullptr;
    tool->textureLayer = nullptr;
    tool->startFrame = tool->currentFrame = 0;
    tool->singleImage = false;
    tool->applied = false;
    tool->direction = 1;
    tool->textureIndex = 0;
}

bool TexturizerPrepare(cTexturizerTool* tool) {
    cLayer* layer = tool->layer;
    const cScribblesTexture* texture = CurrentTexture(tool);
    if (layer == nullptr || texture == nullptr || layer->IsOutside(tool->currentFrame)) {
        return false;
    }
    const int32_t w = layer->mWidth, h = layer->mHeight;
    for (cRGBABlock** image : {&tool->referenceShape, &tool->deformedShape, &tool->currentImage, &tool->textureRender}) {
        if (*image == nullptr) {
            *image = new (std::nothrow) cRGBABlock(w, h);
            if (*image == nullptr) {
                return false;
            }
        }
    }
    if (tool->currentShape == nullptr) {
        tool->currentShape = new (std::nothrow) cRGBABlock(w, h);
        if (tool->currentShape == nullptr) {
            return false;
        }
        tool->params.display.reference = tool->currentShape;
        SetGridEditDisplay(tool->params.display);
    }
    if (tool->applicationMask == nullptr) {
        tool->applicationMask = new (std::nothrow) cMask8Block(w, h, 0);
        if (tool->applicationMask == nullptr) {
            return false;
        }
    }
    if (tool->textureImage == nullptr && !texture->mPath.IsEmpty()) {
        tool->textureImage = LoadImageFile(cFilePath(texture->mPath));
    }
    if (IsBlank(*tool->referenceShape)) {
        layer->GetEditImage(*tool->referenceShape, tool->startFrame);
        if (IsBlank(*tool->referenceShape)) {
            return false;
        }
    }
    layer->GetEditImage(*tool->currentImage, tool->currentFrame);
    const std::vector<uint32_t> deformation = texture->mDeformationColors;
    const std::vector<uint32_t> application = texture->mApplicationColors;
    for (int32_t y = 0; y < h; ++y) {
        const cRGBAPixel* now = tool->currentImage->Row(y);
        cRGBAPixel* reference = tool->referenceShape->Row(y);
        cRGBAPixel* shape = tool->currentShape->Row(y);
        uint8_t* mask = tool->applicationMask->Row(y);
        for (int32_t x = 0; x < w; ++x) {
            mask[x] = IsAmong(application, ScribblesPixelValue(now[x])) ? 255 : 0;
            if (!IsAmong(deformation, ScribblesPixelValue(reference[x]))) {
                reference[x] = cRGBAPixel{};
            }
            shape[x] = IsAmong(deformation, ScribblesPixelValue(now[x])) ? now[x] : cRGBAPixel{};
        }
    }
    EnsureTexturizerGrid(tool);
    if (const nInkweave::cARAPData2* record = GridRecordAt(layer, tool->currentFrame, texture->mAUID)) {
        tool->grid->Restore(record);
    }
    EnsureTextureLayer(tool);
    return true;
}

bool StartTexturizer(cTexturizerTool* tool) {
    cMultiProject* clip = GetCurrentProject();
    if (tool == nullptr || clip == nullptr || clip->mCurrentLayer == nullptr ||
        clip->mCurrentLayer->mType != cLayer::kTypeScribbles) {
        return false;
    }
    EndTexturizerPass(tool);
    const bool grouped = BeginUndoGroup() != 0;
    tool->layer = clip->mCurrentLayer;
    if (!FindTextureStart(tool)) {
        CloseTexturizerPass(tool);
        if (grouped) {
            CancelUndoGroup();
        }
        return false;
    }
    const bool waiting = TexturizerRun(tool);
    if (!waiting) {
        const bool applied = tool->applied;
        CloseTexturizerPass(tool);
        if (!applied) {
            if (grouped) {
                CancelUndoGroup();
            }
            return false;
        }
    }
    if (grouped) {
        EndUndoGroup(GetLocalizedText(kTextTexturizeStart));
    }
    return waiting;
}

bool TexturizerApplyStep(cTexturizerTool* tool) {
    return tool != nullptr && RunTexturizerStep(tool, true);
}

bool TexturizerSkipStep(cTexturizerTool* tool) {
    return tool != nullptr && RunTexturizerStep(tool, false);
}
