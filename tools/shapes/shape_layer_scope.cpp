/*
 * Turns a layer scope into a list of layers and runs a callback with each of them current in turn.
 * The list is complete before the first layer is selected, so selecting layers cannot disturb the
 * walk that gathers them.
 */
#include "tools/shapes/shape_layer_scope.h"

#include "document/frame_scope.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/multi_project.h"

std::vector<cLayer*> ShapeScopeLayers(cMultiProject* clip, int32_t scope) {
    std::vector<cLayer*> layers;
    cLayer* current = clip != nullptr ? clip->mCurrentLayer : nullptr;
    if (current == nullptr) {
        return layers;
    }
    const bool bySelection = scope == kShapeScopeSelectedLayers && IsLayerSelectionActive();
    if (scope != kShapeScopeColourGroup && scope != kShapeScopeAllLayers && !bySelection) {
        layers.push_back(current);
        return layers;
    }
    for (cLayer* layer = GetFirstLayer(clip); layer != nullptr; layer = GetNextLayer(clip, layer)) {
        const bool covered = scope == kShapeScopeAllLayers ||
                             (scope == kShapeScopeColourGroup && layer->mColorGroup == current->mColorGroup) ||
                             (bySelection && layer->mSelected != 0);
        if (covered && clip->IsLayerUnlocked(layer)) {
            layers.push_back(layer);
        }
    }
    return layers;
}

int32_t ApplyToShapeScopeLayers(int32_t scope, const std::function<void(bool last)>& apply) {
    cMultiProject* clip = GetCurrentProject();
    const std::vector<cLayer*> layers = ShapeScopeLayers(clip, scope);
    // A list with entries also proves that clip and its current layer are not null, which the
    // lines below rely on.
    if (layers.empty()) {
        return 0;
    }
    cLayer* const start = clip->mCurrentLayer;
    const int32_t frame = clip->mCurrentFrame;
    // A single layer that is not the current one, such as one other selected layer, still needs
    // the switch and goes through the loop.
    if (layers.size() == 1 && layers.front() == start) {
        apply(true);
        return 1;
    }
    int32_t applied = 0;
    for (size_t i = 0; i < layers.size(); ++i) {
        SelectLayerAndFrame(layers[i], frame);
        // A layer that does not become current (it left the clip meanwhile) is not painted on.
        if (clip->mCurrentLayer != layers[i]) {
            continue;
        }
        apply(i + 1 == layers.size());
        ++applied;
    }
    GoToFrame(start, frame);
    // Skipped layers are not counted: three listed with one skipped gives 2.
    return applied;
}
