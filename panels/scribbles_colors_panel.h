#pragma once
// The colours panel of a Scribbles layer: the layer's named colours with a pending state (replacement names, colours
// marked for removal, a new background colour) that Apply hands to the colour remapping as one undo step; adding the
// current drawing colour, saving and loading palette files, and the layer's Locked flag. One window for the whole
// program. User-interface thread only.
#include <cstdint>

#include "document/layer_scribbles.h"

class cAIRequester;
class cLayer;
class cWString;

namespace nScribblesColorsPanel {

// Gadgets of the window, and the first ids of the row gadgets (plus the entry's index).
inline constexpr int32_t kApply = 1;
inline constexpr int32_t kBackground = 2;
inline constexpr int32_t kNewBackgroundArrow = 3;
inline constexpr int32_t kNewBackground = 4;
inline constexpr int32_t kBackgroundName = 5;
inline constexpr int32_t kLocked = 8;
inline constexpr int32_t kLockedLabel = 9;
inline constexpr int32_t kAdd = 10;
inline constexpr int32_t kBottomSeparator = 11;
inline constexpr int32_t kMenu = 12;
inline constexpr int32_t kRowArrow = 1000;
inline constexpr int32_t kRowRemove = 2000;
inline constexpr int32_t kRowName = 3000;
inline constexpr int32_t kRowSwatch = 4000;
inline constexpr int32_t kRowReplacement = 5000;
inline constexpr int32_t kRowUnmark = 6000;
// Items of the palette menu.
inline constexpr int32_t kMenuSavePalette = 1;
inline constexpr int32_t kMenuLoadPalette = 2;
inline constexpr int32_t kMenuRemoveAll = 5;

// Asks for the palette file to save (save set) or open; false when the user cancelled. path holds the last place.
using tChooseFile = bool (*)(bool save, const cWString& title, cWString& path);
// The program's file chooser; null leaves the panel without one (saving and loading then do nothing).
void SetFileChooser(tChooseFile choose);

// Shows the panel for the layer (made current at the current frame first); a Locked layer's colours go to the colour
// panel instead, which opens showing them. The swatches of the background, of a pending background, of a pending
// replacement and a second click on the drawing colour's swatch pick the colour from the screen.
void Open(cLayer* layer);
// Follows the current clip's current layer: a Scribbles layer is shown with a fresh pending state, another kind
// closes the window.
void Sync();
// The window, or null.
cAIRequester* Window();
// The layer shown, or null.
cLayer* Layer();
// The pending state: the colours as shown, their replacements, the colours marked for removal.
const tScribblesColorList& Working();
const tScribblesColorList& Replacement();
const tScribblesColorList& Marked();

// The menu's palette commands on the working list (the file asked for through the file chooser). Saving always
// writes a ".pal" file; a damaged palette adds nothing and is named to the user.
void SavePalette();
void LoadPalette();
// Closes and forgets the window (at shut-down).
void Close();

} // namespace nScribblesColorsPanel
