#pragma once
// A layer's dependencies: its images that are links into packed animation sources (document/pack_anim_parent.h),
// read from the source whenever they are needed. Listing names the sources a layer or a clip refers to; loading reads
// every linked image from its source and stores it in the layer, which then no longer needs the source. Loading shows
// a progress window (text 1450) around the image lists' own gauges and stops at the first layer whose loading the user
// stopped. User-interface thread only.
#include <cstdint>

class cLayer;
class cMultiProject;
class cPointerArray;
class cStoryboard;

// The sources (cPackAnimParent*) referred to by any layer of the clip, or by the layer, in the order of the list of
// all sources; appended to `sources`, which is returned.
cPointerArray& GetClipDependencySources(const cMultiProject* clip, cPointerArray& sources);
cPointerArray& GetLayerDependencySources(const cLayer* layer, cPointerArray& sources);

// Loads every linked image of the layer: true when there was nothing to load or the loading finished, false when
// the user stopped it.
bool LoadLayerDependencies(cLayer* layer);
// Loads the layer's images linked to the source at that index of the list of all sources.
void LoadLayerDependency(cLayer* layer, int32_t sourceIndex);
void LoadClipDependencies(cMultiProject* clip);
void LoadClipDependency(cMultiProject* clip, int32_t sourceIndex);
// Every clip of every shot, in storyboard order.
void LoadProjectDependencies(cStoryboard* document);
