#pragma once
#include <cstdint>

#include "foundation/guid.h"

// An identifier constant with the dotted name (or, where it has none, the owner's name) shown by diagnostics.
struct cGUIDConstant {
    cGUID id;
    const char* name;
};

// The identifier constants of the runtime core. They are made from their text at compile time, so they exist
// before any global constructor runs.
extern const cGUIDConstant kGuidFileSystemOS;      // the operating-system file system cFileSystemOS
extern const cGUIDConstant kGuidSoundAudioRaw;     // tag-file chunk of raw audio sample data
extern const cGUIDConstant kGuidUserData;          // the user-data list chunk
extern const cGUIDConstant kGuidImageListRemoved;  // written into an image-list entry whose image is removed
extern const cGUIDConstant kGuidSaverAfterEffects; // the After Effects project saver
extern const cGUIDConstant kGuidSaverSpriteSheet;  // the sprite-sheet saver

// Chunks of the warping data.
extern const cGUIDConstant kGuidWarpingData;          // outer chunk
extern const cGUIDConstant kGuidWarpingSettings;      // "Rigidity", "EdgeLength", "ScaleFactor"
extern const cGUIDConstant kGuidWarpingTriplesFirst;  // first array of triples
extern const cGUIDConstant kGuidWarpingTriplesSecond; // second array of triples
extern const cGUIDConstant kGuidWarpingTriplesThird;  // third array of triples
extern const cGUIDConstant kGuidWarpingIndexLists;    // list of index lists
extern const cGUIDConstant kGuidWarpingIndexList;     // one index list

// Chunks of the scribble colour data.
extern const cGUIDConstant kGuidScribbleColours;    // outer chunk
extern const cGUIDConstant kGuidScribbleColourList; // the colour list
extern const cGUIDConstant kGuidScribbleColour;     // one colour ("Auid", "Name", "Red", "Green", "Blue", "Alpha")

// All of the constants above, for diagnostics.
const cGUIDConstant* const* GetGUIDConstants(int32_t* count);
// The constant with this identifier, or null.
const cGUIDConstant* FindGUIDConstant(const cGUID& id);
