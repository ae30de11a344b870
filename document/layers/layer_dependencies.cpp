/*
 * Finds which packed sources the linked images of a set of layers refer to, and loads those images
 * into their layers. Both jobs start by recounting the usage numbers kept in the sources
 * themselves, so those numbers are shared state that describes just the last set of layers
 * counted. The public functions differ in how they gather layers (one layer, a clip's chain or all
 * clips of the document) and then hand them to the same counting and loading helpers.
 */
#include "document/layers/layer_dependencies.h"

#include <vector>

#include "document/document.h"
#include "document/image_list.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/layers/pack_anim_parent.h"
#include "foundation/pointer_array.h"
#include "foundation/user_interaction.h"

namespace {

constexpr uint32_t kTextLoadingDependencies = 1450;

// The image lists of a layer that may hold linked images.
std::vector<cImageList*> DependencyListsOf(const cLayer* layer) {
    std::vector<cImageList*> lists;
    for (cImageList* list :
         {layer->mSingleImages, layer->mSequenceImages, layer->mScribblesSource, layer->mScribblesResult})
        if (list != nullptr)
            lists.push_back(list);
    return lists;
}

// Counting: every source's count back to 0, then each linked image of the layers raises its source's count.
void CountDependencyLinks(const std::vector<cLayer*>& layers) {
    ResetPackUsage();
    for (const cLayer* layer : layers)
        for (cImageList* list : DependencyListsOf(layer))
            list->MarkPackedFramesInUse();
}

// The sources counted above 0, in the order of the list of all sources.
cPointerArray& CountedDependencySources(cPointerArray& sources) {
    const cPointerArray& all = GetPackSourceList();
    for (int32_t i = 0; i < all.Count(); ++i)
        if (static_cast<cPackAnimParent*>(all[i])->mUsage > 0)
            sources.Append(all[i]);
    return sources;
}

std::vector<cLayer*> ClipLayersForDependencies(const cMultiProject* clip) {
    std::vector<cLayer*> layers;
    if (clip != nullptr)
        for (cLayer* layer = clip->FirstLayer(); layer != nullptr; layer = static_cast<cLayer*>(layer->next))
            layers.push_back(layer);
    return layers;
}

// Loads the links of the layers, of one source (null: of every source). True unless the user stopped it.
bool LoadDependencyLinks(const std::vector<cLayer*>& layers, const cPackAnimParent* source) {
    // The recount comes before any window is made, so a set of layers without links, or without
    // links to the wanted source, returns true and shows nothing.
    CountDependencyLinks(layers);
    cPointerArray referenced;
    CountedDependencySources(referenced);
    if (referenced.Count() == 0 || (source != nullptr && referenced.IndexOf(source) < 0))
        return true;
    using namespace nBase::nUserInteraction;
    cProgressBarInterface* gauge = nullptr;
    CreateProgressBar(gauge);
    if (gauge != nullptr) {
        gauge->SetTitle(LocalizedText(kTextLoadingDependencies));
        gauge->SetTotal(int32_t(layers.size()));
        gauge->Show();
    }
    bool finished = true;
    int32_t done = 0;
    // The inner break leaves just the loop over one layer's lists; `finished` carries the stop to
    // the outer loop, so the layers after it stay linked.
    for (cLayer* layer : layers) {
        for (cImageList* list : DependencyListsOf(layer))
            if (!list->UnpackImages(source)) {
                finished = false;
                break;
            }
        if (!finished)
            break;
        // Counts completed layers: with 3 layers, the position becomes 1 when the first is done. A
        // stop is taken from UnpackImages, not from this call.
        if (gauge != nullptr)
            gauge->SetPosition(++done);
    }
    // Reached after a full run and after a stop alike, because the loops above leave with break.
    // The gauge belongs to this function, which deletes it.
    if (gauge != nullptr) {
        gauge->Hide();
        delete gauge;
    }
    return finished;
}

// An index outside the list, such as the -1 of a failed IndexOf, gives null. Callers must test for
// that, because LoadDependencyLinks takes a null source to mean every source.
const cPackAnimParent* DependencySourceAt(int32_t index) {
    const cPointerArray& all = GetPackSourceList();
    return index >= 0 && index < all.Count() ? static_cast<const cPackAnimParent*>(all[index]) : nullptr;
}

} // namespace

cPointerArray& GetClipDependencySources(const cMultiProject* clip, cPointerArray& sources) {
    CountDependencyLinks(ClipLayersForDependencies(clip));
    return CountedDependencySources(sources);
}

cPointerArray& GetLayerDependencySources(const cLayer* layer, cPointerArray& sources) {
    // A null layer leaves this empty; the counts are then reset and nothing is appended to
    // `sources`.
    std::vector<cLayer*> layers;
    if (layer != nullptr)
        layers.push_back(const_cast<cLayer*>(layer));
    CountDependencyLinks(layers);
    return CountedDependencySources(sources);
}

bool LoadLayerDependencies(cLayer* layer) {
    if (layer == nullptr)
        return true;
    return LoadDependencyLinks({layer}, nullptr);
}

void LoadLayerDependency(cLayer* layer, int32_t sourceIndex) {
    const cPackAnimParent* source = DependencySourceAt(sourceIndex);
    if (layer != nullptr && source != nullptr)
        LoadDependencyLinks({layer}, source);
}

void LoadClipDependencies(cMultiProject* clip) {
    LoadDependencyLinks(ClipLayersForDependencies(clip), nullptr);
}

void LoadClipDependency(cMultiProject* clip, int32_t sourceIndex) {
    const cPackAnimParent* source = DependencySourceAt(sourceIndex);
    if (source != nullptr)
        LoadDependencyLinks(ClipLayersForDependencies(clip), source);
}

void LoadProjectDependencies(cStoryboard* document) {
    if (document == nullptr)
        return;
    // The layers of all clips go into one set, so a single progress window covers the document:
    // clips of 2 and 3 layers give a total of 5.
    std::vector<cLayer*> layers;
    for (int32_t i = 0; i < document->CountClips(); ++i)
        for (cLayer* layer : ClipLayersForDependencies(document->GetClip(i)))
            layers.push_back(layer);
    LoadDependencyLinks(layers, nullptr);
}
