// The texturizer's pass over a scribbles layer: for each texture from its start frame (marked on the drawing there),
// the drawings forward and then backward, each prepared for the grid (the start drawing's deformation-colour scribbles
// fitted onto the current drawing's), rendered from a stored grid or waiting for the user's apply, which stores the
// grid on the drawing and renders the texture through it into the texture's layer. Each step is one undo step whose
// record puts the pass back where the step found it; the preview shows the texture through the grid over the canvas.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>

#include "config/localisation.h"
#include "document/frame_commands.h"
#include "document/image_change.h"
#include "document/layer.h"
#include "document/layer_creation.h"
#include "document/layer_frame_edit.h"
#include "document/layer_list.h"
#include "document/layer_retime.h"
#include "document/layer_scribbles.h"
#include "document/layer_undo.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/undo.h"
#include "formats/image_files.h"
#include "foundation/user_data.h"
#include "foundation/user_interaction.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "tools/deform/deformation_tool.h"
#include "tools/deform/pass_steps.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool_registry.h"

namespace {

constexpr uint32_t kTextNoStartMarker = 11061014;
constexpr uint32_t kTextTexturizeProgress = 11061015;
constexpr uint32_t kTextTexturizeStart = 11061016;
constexpr uint32_t kTextTexturizeStep = 11061017;
constexpr uint32_t kTextTexturizeSkip = 11061018;
// The final render into the layer samples bilinearly, while the preview, drawn again and again,
// uses nearest sampling.
constexpr int32_t kSamplingBilinear = 1;
constexpr int32_t kTexNearestSampling = 0;
constexpr int32_t kTexToolEntry = 43;

// The newest record in the chain of steps of the running pass. Undo moves it back to the previous
// record, Redo moves it forward, and it is null when there is no chain to continue.
cTexturizerUndo* gTexturizerLast = nullptr;

bool IsAmong(const std::vector<uint32_t>& colours, uint32_t value) {
    return std::find(colours.begin(), colours.end(), value) != colours.end();
}

// Null is the normal sign that the textures are used up: the index runs one past the last entry
// after the final texture. The pointer goes into the layer's own list, which EnsureTextureLayer
// sets anew, so TexturizerRun asks for it again after a prepare.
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

// The kind is checked before the cast, since user data is found by name alone. The result carries
// no reference of its own, so a caller that keeps it, as RunTexturizerStep does, has to add one.
nInkweave::cARAPData2* GridRecordAt(const cLayer* layer, int32_t frame, const cGUID& texture) {
    nBase::cUserDataElement* element = FindImageElement(layer, frame, TexturizeGridName(texture));
    return element != nullptr && element->Kind() == nInkweave::cARAPData2::kKind
               ? static_cast<nInkweave::cARAPData2*>(element)
               : nullptr;
}

// One pixel that differs from the default pixel is enough to make an image count as drawn.
// TexturizerPrepare uses this to tell whether the start drawing has been read yet.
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
    // A pass whose clip is not the current project must not move that project's current layer and
    // frame, so nothing is shown then.
    if (tool->layer != nullptr && tool->layer->mClip == GetCurrentProject()) {
        SetCurrentLayerAndFrame(tool->layer, tool->currentFrame);
        ReloadCurrentImageBuffer();
        RefreshLayerPanel(false);
        GetMainPaintContext().RequestRedraw();
    }
}

// The pass waits on its drawing: the canvas and the panel show it.
void WaitOnTexturizerFrame(cTexturizerTool* tool) {
    ShowTexturizerFrame(tool);
    // With another tool current, the tools panel belongs to that tool and is left as it is.
    if (GetCurrentTool() == tool) {
        BuildTexturizerPanel(tool, true);
    }
}

// The grid and the shapes of the texture go; the shape stops drawing.
void FreeTexturizerGrid(cTexturizerTool* tool) {
    // The grid was built over the reference and deformed shapes, so it goes before they do.
    delete tool->grid;
    tool->grid = nullptr;
    for (cRGBABlock** image : {&tool->referenceShape, &tool->currentShape, &tool->deformedShape}) {
        delete *image;
        *image = nullptr;
    }
    // The display holds plain pointers to the grid and to the current shape. They are cleared and
    // the display handed over again, or the canvas would go on drawing from deleted memory.
    tool->params.display.model = nullptr;
    tool->params.display.reference = nullptr;
    SetGridEditDisplay(tool->params.display);
}

// The start frame of the current texture: the first frame of the instance whose drawing holds its start marker.
bool FindTextureStart(cTexturizerTool* tool) {
    // Each texture begins with the forward leg, whatever leg the texture before it ended on.
    tool->direction = 1;
    const cScribblesTexture* texture = CurrentTexture(tool);
    if (texture == nullptr) {
        return false;
    }
    const cWString marker = cWString(u"TextureStartFrame_") + texture->mAUID.ToString();
    for (int32_t i = tool->layer->mFirstFrame; i <= tool->layer->mLastFrame; ++i) {
        if (FindImageElement(tool->layer, i, marker) != nullptr) {
            // The marker may be found on a frame in the middle of a held drawing, so the pass
            // starts at that drawing's first frame. Both frames are set: the start stays for the
            // texture, the current one moves on.
            tool->startFrame = tool->currentFrame = tool->layer->GetInstanceStart(i);
            ShowTexturizerFrame(tool);
            return true;
        }
    }
    nBase::nUserInteraction::WarningDefaultButton(GetLocalizedText(kTextNoStartMarker));
    return false;
}

void EnsureTexturizerGrid(cTexturizerTool* tool) {
    // An existing grid is kept from drawing to drawing, since it belongs to the texture's start
    // drawing. FreeTexturizerGrid or RebuildTexturizerGrid has to remove it before a new one is
    // built.
    if (tool->grid == nullptr) {
        tool->grid = new nInkweave::cARAPGrid(tool->referenceShape, tool->deformedShape, tool->params.squareSize,
                                              tool->params.rigidity);
        tool->params.display.model = tool->grid;
        SetGridEditDisplay(tool->params.display);
    }
    // The centring runs for a kept grid too, so the grid follows the shape to the next drawing.
    // Pins or the locked flag hold it where it is.
    if (tool->grid->mPins.empty() && tool->params.display.locked == 0) {
        tool->grid->AlignCentres(tool->currentShape);
    }
}

// A new Sequence layer above the scribbles layer, named after both, starting at the start frame.
cLayer* CreateTextureLayer(cTexturizerTool* tool, const cScribblesTexture& texture) {
    cMultiProject* clip = tool->layer->mClip;
    const int32_t index = cMultiProject::GetLayerIndex(clip, tool->layer);
    // The neighbour before the scribbles layer in the list: with that layer at index 3 it is the
    // one at 2, and at index 0 there is none and null is passed.
    cLayer* above = index > 0 ? cMultiProject::GetLayerAt(clip, index - 1) : nullptr;
    cLayer* layer = CreateLayer(clip, above, cLayer::kTypeSequence);
    if (layer == nullptr) {
        return nullptr;
    }
    // A layer "Lines" with a texture "Brick" gives "Lines_Brick".
    layer->mName = tool->layer->mName + cWString(u"_") + texture.mName;
    SetLayerStart(layer, tool->startFrame);
    layer->SetBlendingMode(0);
    PushLayerOrderUndo(layer);
    RefreshLayerPanel(true);
    return layer;
}

// Takes the layer out of its clip with a record that brings it back after the layer that preceded it.
void RemoveTextureLayer(cMultiProject* clip, cLayer* layer) {
    // Looked up before the unlinking, while the layer still has neighbours, because the undo
    // record needs it to put the layer back.
    cLayer* previous = GetPreviousLayer(clip, layer);
    // The clip must not keep a current layer it no longer contains. The next layer takes over, or
    // the previous one when the removed layer was the last.
    if (clip->mCurrentLayer == layer) {
        cLayer* below = GetNextLayer(clip, layer);
        clip->mCurrentLayer = below != nullptr ? below : previous;
    }
    cMultiProject::UnlinkLayer(clip, layer);
    PushLayerRemovedUndo(layer, previous);
}

// The layer that receives the texture. A one-drawing pass works in the layer the texture names, its frame cleared;
// a pass over every drawing renders the texture anew into a fresh layer in place of that one.
void EnsureTextureLayer(cTexturizerTool* tool) {
    // The choice is made once per texture. TexturizerNextFrame sets the pointer to null when it
    // moves to the next texture, and a resumed pass brings its layer along in the record's state.
    if (tool->textureLayer != nullptr) {
        return;
    }
    cMultiProject* clip = tool->layer->mClip;
    // Works on a copy of the list, so the new layer id reaches the layer when the list is set at
    // the end.
    tScribblesTextureList textures = *tool->layer->GetScribblesTextures();
    cScribblesTexture& texture = textures[size_t(tool->textureIndex)];
    cLayer* named = texture.mLayerId >= 0 ? cMultiProject::FindLayerById(clip, texture.mLayerId) : nullptr;
    // A texture that names the scribbles layer itself counts as naming none. Otherwise the pass
    // would clear or remove the layer it reads its drawings from.
    if (named == tool->layer) {
        named = nullptr;
    }
    if (named != nullptr && tool->singleImage) {
        tool->textureLayer = named;
        // A frame the layer does not reach has nothing to clear; ExtendTextureLayer grows the
        // layer there before the render.
        if (!named->IsOutside(tool->currentFrame)) {
            cRGBABlock blank(named->mWidth, named->mHeight);
            // The tiles are marked before the image is saved, and the corners are inclusive, hence
            // the minus one.
            MarkDirtyTiles(0, 0, blank.Width() - 1, blank.Height() - 1);
            cLayer::SaveImageForUndo(named, tool->currentFrame, blank);
            if (clip != nullptr) {
                clip->UpdateAll();
            }
        }
    } else {
        if (named != nullptr) {
            RemoveTextureLayer(clip, named);
        }
        tool->textureLayer = CreateTextureLayer(tool, texture);
        if (tool->textureLayer == nullptr) {
            return;
        }
        // The texture remembers its layer, so the next pass finds it by id and replaces it or, for
        // one drawing, works in it.
        texture.mLayerId = tool->textureLayer->mId;
    }
    tool->layer->SetScribblesTextures(textures);
}

// The texture layer reaches the current frame: it grows (either way) to it, the frame there a drawing of its own.
void ExtendTextureLayer(cTexturizerTool* tool) {
    cLayer* layer = tool->textureLayer;
    // Nothing happens for a layer outside a clip, a locked one, or one that already covers the
    // frame.
    if (layer == nullptr || layer->mClip == nullptr || !layer->mClip->IsLayerUnlocked(layer) ||
        !layer->IsOutside(tool->currentFrame)) {
        return;
    }
    // A layer from 5 to 9 becomes 5 to 12 for frame 12 and 3 to 9 for frame 3; the end that
    // already reaches far enough stays.
    layer->Stretch(kStretchHoldBreak, std::min(layer->mFirstFrame, tool->currentFrame),
                   std::max(layer->mLastFrame, tool->currentFrame));
    RefreshLayerPanel(false);
}

// The texture layer's last drawing held up to the frame.
void HoldTextureLayerTo(cTexturizerTool* tool, int32_t frame) {
    cLayer* layer = tool->textureLayer;
    // This can lengthen the layer but not shorten it: a frame at or before the last one changes
    // nothing.
    if (layer != nullptr && frame > layer->mLastFrame) {
        layer->Stretch(kStretchHold, layer->mFirstFrame, frame);
        RefreshLayerPanel(false);
    }
}

void ApplyTextureAtCurrentFrame(cTexturizerTool* tool) {
    // Relies on a successful TexturizerPrepare for the current frame, which fills the current
    // image, the application mask and the grid used below.
    const cScribblesTexture* texture = CurrentTexture(tool);
    cLayer* target = tool->textureLayer;
    if (texture == nullptr || target == nullptr) {
        return;
    }
    // The buffer is shared with the preview and with earlier drawings, whose pixels must not show
    // up in this render.
    tool->textureRender->Clear();
    if (tool->textureImage != nullptr) {
        tool->grid->WarpImage(tool->textureImage, tool->applicationMask, tool->textureRender, kSamplingBilinear);
    }
    // The result starts as what the layer already shows at the frame, so pixels the loop below
    // passes over keep their content.
    cRGBABlock result(target->mWidth, target->mHeight);
    target->GetEditImage(result, tool->currentFrame);
    // The texture layer may differ in size from the scribbles layer, so the loop stays within the
    // part they share.
    const int32_t w = std::min(result.Width(), tool->currentImage->Width());
    const int32_t h = std::min(result.Height(), tool->currentImage->Height());
    for (int32_t y = 0; y < h; ++y) {
        const cRGBAPixel* now = tool->currentImage->Row(y);
        const cRGBAPixel* render = tool->textureRender->Row(y);
        cRGBAPixel* out = result.Row(y);
        for (int32_t x = 0; x < w; ++x) {
            if (IsAmong(texture->mApplicationColors, ScribblesPixelValue(now[x]))) {
                // Without a loaded texture image the application areas become empty instead of
                // keeping an older render.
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
    // A drawing that starts at 5 and is held to 8 is a stop at 5 and at none of the frames 6 to 8.
    return !layer->IsExposure(frame) && !layer->IsImageEmpty(frame);
}

// Moves the pass to its next stop and tells whether there is one. In a layer from 1 to 10 with
// drawings at 1, 4 and 7 and the start at 4, the order is 4, 7, then 1, and then the next texture.
// A pass over one drawing has no next stop.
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
                // The last rendered drawing fills the gap up to the new stop: going from 4 to 7,
                // it is held to 6. Frame 7 then gets a drawing of its own when it is applied.
                HoldTextureLayerTo(tool, i - 1);
                return true;
            }
        }
        // The backward leg sets out from the start frame but begins one before it, so the start
        // drawing is not visited twice. The texture layer is first held to the end of the
        // scribbles layer.
        tool->currentFrame = tool->startFrame;
        tool->direction = 2;
        HoldTextureLayerTo(tool, layer->mLastFrame);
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
    // A next texture without a start marker ends the whole pass after the warning, even if further
    // textures follow it.
    return CurrentTexture(tool) != nullptr && FindTextureStart(tool);
}

// The progress of a run over every drawing, closed with it.
class cTexturizerGauge {
public:
    cTexturizerGauge(int32_t total) {
        // Without a progress bar the run goes on: the other methods test the pointer first.
        if (nBase::nUserInteraction::CreateProgressBar(mBar) != nullptr) {
            mBar->SetTitle(GetLocalizedText(kTextTexturizeProgress));
            mBar->SetTotal(total);
            mBar->Show();
        }
    }
    ~cTexturizerGauge() {
        if (mBar != nullptr) {
            mBar->Hide();
            delete mBar;
        }
    }
    // The destructor deletes the bar, so a copy would delete it a second time.
    cTexturizerGauge(const cTexturizerGauge&) = delete;
    cTexturizerGauge& operator=(const cTexturizerGauge&) = delete;
    void Set(int32_t position) {
        if (mBar != nullptr) {
            mBar->SetPosition(position);
        }
    }

private:
    nBase::nUserInteraction::cProgressBarInterface* mBar = nullptr;
};

// Goes on as far as stored grids carry the pass: true when it waits on a drawing for the user.
bool TexturizerRun(cTexturizerTool* tool) {
    // A pass over one drawing waits for the user even when a grid is stored there. If the drawing
    // cannot be prepared, TexturizerNextFrame returns false at once, so the loop does not come
    // round again.
    if (tool->singleImage) {
        for (;;) {
            if (TexturizerPrepare(tool)) {
                WaitOnTexturizerFrame(tool);
                return true;
            }
            if (!TexturizerNextFrame(tool)) {
                return false;
            }
        }
    }
    const tScribblesTextureList* textures = tool->layer->GetScribblesTextures();
    const int32_t length = tool->layer->mLastFrame - tool->layer->mFirstFrame + 1;
    // Counts the layer's length once per texture: 20 frames and 3 textures make 60.
    cTexturizerGauge gauge(length * int32_t(textures != nullptr ? textures->size() : 0));
    for (;;) {
        // Drawings that cannot be prepared are passed over without stopping the run.
        while (!TexturizerPrepare(tool)) {
            if (!TexturizerNextFrame(tool)) {
                return false;
            }
        }
        const cScribblesTexture* texture = CurrentTexture(tool);
        // A texture with mResetGrid set stops here although a grid is stored. TexturizerPrepare
        // has already restored that stored fit, so the user starts from it.
        if (texture == nullptr || texture->mResetGrid ||
            GridRecordAt(tool->layer, tool->currentFrame, texture->mAUID) == nullptr) {
            WaitOnTexturizerFrame(tool);
            return true;
        }
        // With 20 frames from frame 1, the second texture at frame 5 stands at 20 + 5 - 1 = 24.
        // The position follows the frame, so it drops back when the backward leg begins.
        gauge.Set(length * tool->textureIndex + tool->currentFrame - tool->layer->mFirstFrame);
        // The layer has to reach the frame before the image can be saved there.
        ExtendTextureLayer(tool);
        ApplyTextureAtCurrentFrame(tool);
        // Tells RunTexturizerStart that something was rendered, so that its undo group is kept
        // even if the pass ends at once.
        tool->applied = true;
        if (!TexturizerNextFrame(tool)) {
            return false;
        }
    }
}

void CutTexturizerChain() {
    if (gTexturizerLast != nullptr) {
        // Marks the newest record as the one that ended the pass: its Redo then closes the pass
        // instead of resuming it. Clearing the pointer afterwards lets the next pass begin a chain
        // of its own.
        gTexturizerLast->lastStep = true;
    }
    gTexturizerLast = nullptr;
}

// The pass is over: the shape chosen in the main panel comes back.
void CloseTexturizerPass(cTexturizerTool* tool) {
    nToolKindHooks::Hooks().RestoreMainPanelEntry();
    // Skipped when the tool holds neither a grid nor a layer, as after an EndTexturizerPass.
    if (tool->grid != nullptr || tool->layer != nullptr) {
        EndTexturizerPass(tool);
    }
}

// The scribbles layer is not part of the state; the record keeps it separately and hands it to
// TakePassState.
cTexturizerUndo::cPassState PassStateOf(const cTexturizerTool* tool) {
    return {tool->textureLayer, tool->startFrame,  tool->currentFrame,
            tool->textureIndex, tool->singleImage, tool->direction};
}

// Sets the position alone. The grid and images still belong to the old position, so callers either
// free them first, as ResumeTexturizerPass does, or close the pass right after.
void TakePassState(cTexturizerTool* tool, cLayer* layer, const cTexturizerUndo::cPassState& state) {
    tool->layer = layer;
    tool->textureLayer = state.textureLayer;
    tool->startFrame = state.startFrame;
    tool->currentFrame = state.currentFrame;
    tool->textureIndex = state.textureIndex;
    tool->singleImage = state.singleImage;
    tool->direction = state.direction;
}

// A record of the step made and linked; one that was not taken by the history goes at once.
void RecordTexturizerStep(cTexturizerTool* tool, const cTexturizerUndo::cPassState& before, nInkweave::cARAPData2* grid,
                          bool firstStep) {
    // The constructor takes the tool's present position as the state after the step, so the record
    // must be made once the pass has moved on and before it is closed. If memory runs out, the
    // step stands without a record.
    auto* record = new (std::nothrow) cTexturizerUndo(tool, before, grid, firstStep);
    if (record != nullptr && !record->WasPushed()) {
        delete record;
    }
}

// Returns true once the step has been made, also when it was the last one and the pass closed with
// it; false means there was no grid or texture to work on.
bool RunTexturizerStep(cTexturizerTool* tool, bool apply) {
    const cScribblesTexture* texture = CurrentTexture(tool);
    if (tool->grid == nullptr || texture == nullptr) {
        return false;
    }
    // The result is kept so that the group is closed here only if it was opened here.
    const bool grouped = BeginUndoGroup() != 0;
    ShowTexturizerFrame(tool);
    ExtendTextureLayer(tool);
    nInkweave::cARAPData2* snapshot = nullptr;
    if (apply) {
        // The grid as the user left it is stored on the drawing under the texture's name, where a
        // later run finds it and renders without asking.
        snapshot = nInkweave::CreateARAPData(tool->grid, TexturizeGridName(texture->mAUID));
        SetImageUserData(tool->layer, tool->currentFrame, snapshot);
        ApplyTextureAtCurrentFrame(tool);
    } else if ((snapshot = GridRecordAt(tool->layer, tool->currentFrame, texture->mAUID)) != nullptr) {
        // A skipped drawing may already carry a stored grid, which then serves as the grid for
        // undoing this step. The added reference matches the Release further down, which also
        // drops the one from CreateARAPData.
        snapshot->AddRef();
    }
    // Taken before the pass moves on, so that undoing returns to this drawing.
    const cTexturizerUndo::cPassState before = PassStateOf(tool);
    // The run is tried only if there is a next stop, and it may render several drawings from
    // stored grids before it waits. They all fall into this step's undo group.
    const bool going = TexturizerNextFrame(tool) && TexturizerRun(tool);
    RecordTexturizerStep(tool, before, snapshot, false);
    nBase::cRefCountObject::Release(snapshot);
    if (grouped) {
        EndUndoGroup(GetLocalizedText(apply ? kTextTexturizeStep : kTextTexturizeSkip));
    }
    RefreshLayerPanel(false);
    if (!going) {
        // The record has to be in the chain by now, since this marks it as the last step. Closing
        // comes after that, because it resets the position the record has just copied.
        CutTexturizerChain();
        CloseTexturizerPass(tool);
    }
    return true;
}

// A start found its texture's start frame: the run, and the record of a pass that waits on a drawing. False when it
// does not wait; without anything rendered the start's group goes.
bool RunTexturizerStart(cTexturizerTool* tool, bool grouped) {
    const bool waiting = TexturizerRun(tool);
    if (waiting) {
        // The opening record has the same state before and after and no grid, since the user has
        // not fitted anything yet.
        RecordTexturizerStep(tool, PassStateOf(tool), nullptr, true);
    } else {
        // Read before the pass is closed, which sets the flag back to false.
        const bool applied = tool->applied;
        CutTexturizerChain();
        CloseTexturizerPass(tool);
        if (!applied) {
            if (grouped) {
                // Takes the preparations out of the history too, such as a texture layer created
                // for a drawing that was not rendered.
                CancelUndoGroup();
            }
            return false;
        }
    }
    if (grouped) {
        EndUndoGroup(GetLocalizedText(kTextTexturizeStart));
    }
    // Also false for a pass that rendered all its drawings from stored grids and ended; its undo
    // group has been kept above.
    return waiting;
}

void FailTexturizerStart(cTexturizerTool* tool, bool grouped) {
    CutTexturizerChain();
    CloseTexturizerPass(tool);
    if (grouped) {
        CancelUndoGroup();
    }
}

// The main panel's texturizer entry, which makes the registration shape and the tool current. The pass's layer is made
// current first: a change of the layer's type afterwards would bring back the tool last used on that type.
cTexturizerTool* SelectTexturizerEntry(cLayer* layer, int32_t frame) {
    // A layer that has left the clip or belongs to another project cannot be made current, so the
    // entry is selected without moving to it.
    if (layer != nullptr && layer->mClip == GetCurrentProject() && layer->IsInClip()) {
        SetCurrentLayerAndFrame(layer, frame);
    }
    nToolKindHooks::Hooks().SelectMainPanelEntry(kTexToolEntry);
    return AsTexturizerTool(GetToolOfKind(kToolKindTexturizer));
}

// The pass put back at a record's state: the drawing prepared, the grid as the record holds it.
void ResumeTexturizerPass(cTexturizerTool* tool, cLayer* layer, const cTexturizerUndo::cPassState& state,
                          const nInkweave::cARAPData2* grid) {
    // The grid is built anew over the start drawing of the record's texture, then takes the record's fit.
    FreeTexturizerGrid(tool);
    // TexturizerPrepare loads a texture image only when there is none, and the record may belong
    // to another texture than the one loaded now.
    delete tool->textureImage;
    tool->textureImage = nullptr;
    TakePassState(tool, layer, state);
    // The order matters: preparing centres the grid and restores the fit stored on the drawing,
    // and the record's fit then replaces both.
    TexturizerPrepare(tool);
    if (grid != nullptr && tool->grid != nullptr) {
        tool->grid->Restore(grid);
    }
    WaitOnTexturizerFrame(tool);
}

// Whether the texture layer shows at the frame the drawing it holds at the pass's frame.
bool SameTextureDrawingShown(const cTexturizerTool* tool, int32_t frame) {
    const cLayer* layer = tool->textureLayer;
    if (layer == nullptr) {
        return false;
    }
    int32_t a = 0, b = 0;
    bool reversed = false;
    // A frame that does not resolve to one in the layer shows no drawing of it, so the answer is
    // false.
    if (!cLayer::ResolveFrame(layer->mClip, layer, frame, &a, &reversed) ||
        !cLayer::ResolveFrame(layer->mClip, layer, tool->currentFrame, &b, &reversed)) {
        return false;
    }
    // Two frames match when they lead to the same source frame. With a drawing held from 5 to 8
    // and the pass at 5, frame 7 matches and frame 9 does not.
    return layer->GetSourceFrame(a) == layer->GetSourceFrame(b);
}

} // namespace

cTexturizerUndo::cTexturizerUndo(const cTexturizerTool* tool, const cPassState& stateBefore,
                                 nInkweave::cARAPData2* grid, bool opensPass)
    : cUndoInterface(GetLocalizedText(kTextTexturizeStep)), layer(tool->layer), gridBefore(grid), before(stateBefore),
      after(PassStateOf(tool)), firstStep(opensPass) {
    // Whether the history took the record is passed along, because RecordTexturizerStep deletes
    // one that was not taken.
    nPassSteps::Chain(this, gTexturizerLast, WasPushed());
}

cTexturizerUndo::~cTexturizerUndo() {
    nPassSteps::Unchain(this, gTexturizerLast);
}

int64_t cTexturizerUndo::MemorySize() {
    // Counts the record object itself, without the grid data it refers to.
    return int64_t(sizeof(*this));
}

int32_t cTexturizerUndo::Undo() {
    cTexturizerTool* tool = SelectTexturizerEntry(layer, before.currentFrame);
    // Undoing the opening step ends the pass. The state is taken first, so that the tool has a
    // layer and CloseTexturizerPass does not skip the clean-up.
    if (firstStep) {
        gTexturizerLast = nullptr;
        if (tool != nullptr) {
            TakePassState(tool, layer, before);
            CloseTexturizerPass(tool);
        }
        return 1;
    }
    // The next step made by the user will then follow the record before this one.
    gTexturizerLast = previous;
    if (tool != nullptr) {
        ResumeTexturizerPass(tool, layer, before, gridBefore);
    }
    return 1;
}

int32_t cTexturizerUndo::Redo() {
    cTexturizerTool* tool =
        SelectTexturizerEntry(layer, lastStep || firstStep ? before.currentFrame : after.currentFrame);
    // The step ended its pass when it was first made, so redoing it closes the pass again and
    // leaves no chain open.
    if (lastStep) {
        gTexturizerLast = nullptr;
        if (tool != nullptr) {
            TakePassState(tool, layer, before);
            CloseTexturizerPass(tool);
        }
        return 1;
    }
    gTexturizerLast = firstStep ? nullptr : this;
    if (tool != nullptr) {
        // Goes on where the step had led, which may be several drawings further than the one it
        // was made on. For the opening step both states are the same.
        ResumeTexturizerPass(tool, layer, firstStep ? before : after, gridAfter);
    }
    return 1;
}

cTexturizerUndo* GetTexturizerLastRecord() {
    return gTexturizerLast;
}

void EndTexturizerUse(cTexturizerTool* tool) {
    // Unlike CutTexturizerChain, this does not mark the newest record as the last step, so redoing
    // that record still resumes the pass.
    gTexturizerLast = nullptr;
    EndTexturizerPass(tool);
}

void EndTexturizerPass(cTexturizerTool* tool) {
    // Can be called with no pass running, since deleting null does nothing and the pointers are
    // set to null after each delete. The layers belong to the clip, so they are forgotten and not
    // deleted.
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
    // False here and below means that this drawing cannot be worked on, and the run then looks for
    // the next stop. The blocks already made stay with the tool and are used again.
    if (layer == nullptr || texture == nullptr || layer->IsOutside(tool->currentFrame)) {
        return false;
    }
    const int32_t w = layer->mWidth, h = layer->mHeight;
    for (cRGBABlock** image :
         {&tool->referenceShape, &tool->deformedShape, &tool->currentImage, &tool->textureRender}) {
        if (*image == nullptr) {
            *image = new (std::nothrow) cRGBABlock(w, h);
            if (*image == nullptr) {
                return false;
            }
        }
    }
    // Handled apart from the other blocks because the display draws from it and must be told of
    // the new pointer.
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
    // The start drawing is read when the reference is still blank, which is the case for the first
    // drawing of a texture. Later drawings reuse the filtered reference the grid was built over. A
    // blank start drawing leaves nothing to fit.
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
            // One walk over the pixels fills three things: the mask of where the texture goes, the
            // reference reduced to the deformation colours, and the current drawing reduced
            // likewise. Reducing a reference that has been reduced before changes nothing.
            mask[x] = IsAmong(application, ScribblesPixelValue(now[x])) ? 255 : 0;
            if (!IsAmong(deformation, ScribblesPixelValue(reference[x]))) {
                reference[x] = cRGBAPixel{};
            }
            shape[x] = IsAmong(deformation, ScribblesPixelValue(now[x])) ? now[x] : cRGBAPixel{};
        }
    }
    // Comes after the loop, because the grid is built over the filtered reference and centred on
    // the current shape.
    EnsureTexturizerGrid(tool);
    if (const nInkweave::cARAPData2* record = GridRecordAt(layer, tool->currentFrame, texture->mAUID)) {
        // A fit stored on this drawing for this texture replaces the centred position.
        tool->grid->Restore(record);
    }
    // Left to the end, so that a drawing that cannot be prepared does not create, clear or remove
    // a layer.
    EnsureTextureLayer(tool);
    return true;
}

bool StartTexturizer(cTexturizerTool* tool) {
    cMultiProject* clip = GetCurrentProject();
    if (tool == nullptr || clip == nullptr || clip->mCurrentLayer == nullptr ||
        clip->mCurrentLayer->mType != cLayer::kTypeScribbles) {
        return false;
    }
    // Must come before the layer is set, since ending a pass sets it to null.
    EndTexturizerPass(tool);
    // The group is open before the start marker is looked for, so a failing start can cancel it as
    // a whole.
    const bool grouped = BeginUndoGroup() != 0;
    tool->layer = clip->mCurrentLayer;
    if (!FindTextureStart(tool)) {
        FailTexturizerStart(tool, grouped);
        return false;
    }
    return RunTexturizerStart(tool, grouped);
}

bool TexturizeImageAt(cTexturizerTool* tool, int32_t frame, const cGUID& texture) {
    cMultiProject* clip = GetCurrentProject();
    if (tool == nullptr || clip == nullptr || clip->mCurrentLayer == nullptr ||
        clip->mCurrentLayer->mType != cLayer::kTypeScribbles) {
        return false;
    }
    EndTexturizerPass(tool);
    const bool grouped = BeginUndoGroup() != 0;
    tool->layer = clip->mCurrentLayer;
    const tScribblesTextureList textures = *tool->layer->GetScribblesTextures();
    const auto found = std::find_if(textures.begin(), textures.end(),
                                    [&texture](const cScribblesTexture& t) { return t.mAUID == texture; });
    if (found == textures.end()) {
        FailTexturizerStart(tool, grouped);
        return false;
    }
    // The position in the copied list is also the position in the layer's list, which
    // CurrentTexture reads.
    tool->textureIndex = int32_t(found - textures.begin());
    if (!FindTextureStart(tool)) {
        FailTexturizerStart(tool, grouped);
        return false;
    }
    tool->singleImage = true;
    // Set after FindTextureStart, which moves the current frame to the start drawing. The start
    // frame stays there, so the grid is still built from the start drawing and fitted to this one.
    tool->currentFrame = frame;
    ShowTexturizerFrame(tool);
    return RunTexturizerStart(tool, grouped);
}

bool TexturizerApplyStep(cTexturizerTool* tool) {
    return tool != nullptr && RunTexturizerStep(tool, true);
}

bool TexturizerSkipStep(cTexturizerTool* tool) {
    return tool != nullptr && RunTexturizerStep(tool, false);
}

void ResetTexturizerGrid(cTexturizerTool* tool) {
    if (tool == nullptr || tool->grid == nullptr) {
        return;
    }
    tool->grid->Reset();
    if (tool->currentShape != nullptr) {
        // The centring is done here even when the display is locked, unlike in
        // EnsureTexturizerGrid.
        tool->grid->AlignCentres(tool->currentShape);
    }
    BuildTexturizerPanel(tool, true);
}

void RebuildTexturizerGrid(cTexturizerTool* tool) {
    if (tool == nullptr || tool->referenceShape == nullptr || tool->deformedShape == nullptr) {
        return;
    }
    // Read before the old grid is deleted. The scale is carried over to the new grid; pins and
    // moved vertices are not.
    const double scale = tool->grid != nullptr ? tool->grid->GetScaleFactor() : 1.0;
    delete tool->grid;
    tool->grid = nullptr;
    // The display must not keep the deleted grid; EnsureTexturizerGrid puts the new one in its
    // place.
    tool->params.display.model = nullptr;
    EnsureTexturizerGrid(tool);
    if (scale != 1.0) {
        tool->grid->SetScaleFactor(scale);
    }
    BuildTexturizerPanel(tool, true);
}

void TexturizerPreview(cPaintContext* ctx, const cPenEvent&, int32_t flags) {
    cTexturizerTool* tool = ctx != nullptr ? AsTexturizerTool(ctx->tool) : nullptr;
    if (tool == nullptr || flags != 0 || tool->grid == nullptr || CurrentTexture(tool) == nullptr ||
        ctx->clip == nullptr) {
        return;
    }
    const bool shown =
        ctx->clip->mCurrentFrame == tool->currentFrame || SameTextureDrawingShown(tool, ctx->clip->mCurrentFrame);
    // The display is handed over only when the visibility changes, not at every preview.
    if ((tool->params.display.showOverlay != 0) != shown) {
        tool->params.display.showOverlay = shown ? 1 : 0;
        SetGridEditDisplay(tool->params.display);
    }
    // The overlay has been switched by now, so a content opacity of 0 hides the texture while the
    // grid can still show.
    if (!shown || tool->contentOpacity == 0 || ctx->clipAlias == nullptr || tool->textureRender == nullptr ||
        tool->applicationMask == nullptr) {
        return;
    }
    const std::vector<uint32_t>& application = CurrentTexture(tool)->mApplicationColors;
    const int32_t w = tool->textureRender->Width(), h = tool->textureRender->Height();
    cMask8Block mask(w, h, 0);
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* applied = tool->applicationMask->Row(y);
        const cRGBAPixel* deformed = tool->deformedShape != nullptr ? tool->deformedShape->Row(y) : nullptr;
        uint8_t* out = mask.Row(y);
        for (int32_t x = 0; x < w; ++x) {
            // The texture is previewed where the current drawing has application colours, and also
            // where the deformed start shape carries one of them, so the preview follows the grid
            // as it is moved.
            out[x] = applied[x] != 0 || (deformed != nullptr && IsAmong(application, ScribblesPixelValue(deformed[x])))
                         ? 255
                         : 0;
        }
    }
    tool->textureRender->Clear();
    if (tool->textureImage != nullptr) {
        tool->grid->WarpImage(tool->textureImage, &mask, tool->textureRender, kTexNearestSampling);
        for (int32_t y = 0; y < h; ++y) {
            const uint8_t* inside = mask.Row(y);
            cRGBAPixel* row = tool->textureRender->Row(y);
            for (int32_t x = 0; x < w; ++x) {
                // Pixels outside the mask are emptied after the warp, so that nothing beyond the
                // wanted area is laid over the canvas.
                if (inside[x] == 0) {
                    row[x] = cRGBAPixel{};
                }
            }
        }
    }
    // Drawn into the canvas's picture and not into a layer: the texture reaches its layer through
    // ApplyTextureAtCurrentFrame.
    DrawOpaqueOverCanvas(ctx->clipAlias, *tool->textureRender, tool->contentOpacity);
}
