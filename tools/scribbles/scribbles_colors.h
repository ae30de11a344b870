#pragma once
// The named colours of a Scribbles layer as the paint tools edit them: adding, removing and finding entries of the
// layer's colour list, and the palette files (".pal") in which users exchange colour lists.
#include <cstdint>

#include "document/layer_scribbles.h"
#include "foundation/guid.h"

class cTagFile;
class cWString;

// The chunk kinds of a stored colour list: the colour set holds the colour list (a count, then the entries), each
// entry one string map.
inline constexpr cGUID kScribblesColorSetChunk = cGUID::Parse("32a77d20-f7a9-4830-b95f-f7aba38d5396");
inline constexpr cGUID kScribblesColorListChunk = cGUID::Parse("d81456a9-4559-4c46-b899-9cab3b189368");
inline constexpr cGUID kScribblesColorEntryChunk = cGUID::Parse("9a7fbdc1-6895-4d0e-aa4e-31901a4ce0af");

// Appends one entry with a fresh AUID, the colour and the name; an empty name becomes the localised default name
// (text 11085184). A colour already listed is added again.
void AddScribblesColor(tScribblesColorList& list, uint32_t color, const cWString& name);
// Removes up to n entries from index on (those past the end are not there to remove).
void RemoveScribblesColors(tScribblesColorList& list, int32_t index, int32_t n);
// True when some entry has that colour value (AUID and name take no part).
bool ContainsScribblesColor(const tScribblesColorList& list, uint32_t color);
// The index of the first entry of that colour, or -1.
int32_t FindScribblesColor(const tScribblesColorList& list, uint32_t color);

// Writes the list as a palette file: the colour set, holding the colour list with its count and one entry chunk per
// colour whose string map holds "Auid", "Name", "Red", "Green", "Blue" and "Alpha" (the components as decimal text).
// False when the stream did not take it whole.
bool WriteScribblesPalette(const tScribblesColorList& list, cTagFile& file);

// What reading a palette found.
enum class eScribblesPaletteRead {
    // Every entry read; the colours new to the list were appended.
    kRead,
    // No colour set at the start of the file, a colour list missing from it, a count the file does not hold, an entry
    // cut short or without a readable AUID: nothing was added.
    kDamaged,
};
// Merges a palette file's colours into the list, entry by entry in file order: a colour already listed is skipped; an
// AUID already listed is replaced by a fresh one; the components keep their low 8 bits (a missing one reads as 0).
// Chunks of other kinds inside the set and the list are passed over.
eScribblesPaletteRead ReadScribblesPalette(tScribblesColorList& list, cTagFile& file);

// Rewrites a Scribbles layer from oldList to newList (related index by index) as one undo step: every own image of
// the layer (repeats are passed over) has each pixel of an old colour replaced by the new colour at that index, pixels
// of no listed colour (other than 0 and the background) erased, and the background pixels given the new background
// when it differs; then the layer's background entry and colour list become newBackground and newList. The clip is
// left on the layer and frame that were current, and the layer's listeners are told.
void RemapScribblesColors(cLayer* layer, const tScribblesColorList& oldList, const tScribblesColorList& newList,
                          const cScribblesColor& newBackground);
