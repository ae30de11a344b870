#pragma once
// The textures dialog of a Scribbles layer: a modal window that edits a working copy of the layer's textures (add one
// from a picture file of the clip's size, name it, choose its deformation and application colours among the layer's
// named colours, set its start frame, ask for its grids to be rebuilt, delete it) and applies the whole list, with
// the start markers on the layer's images, as one undo step, or cancels. User-interface thread only.
#include <cstdint>

class cAIRequester;
class cLayer;
class cWString;

namespace nScribblesTexturesDialog {

// Gadgets of the dialog, and of each texture row (a child window of id kFirstRow + index).
inline constexpr int32_t kApply = 10;
inline constexpr int32_t kCancel = 11;
inline constexpr int32_t kAddTexture = 12;
inline constexpr int32_t kRows = 13;
inline constexpr int32_t kFirstRow = 1000;
inline constexpr int32_t kRowPicture = 1;
inline constexpr int32_t kRowName = 2;
inline constexpr int32_t kRowResetGrid = 3;
inline constexpr int32_t kRowDelete = 5;
inline constexpr int32_t kRowStartFrame = 6;
inline constexpr int32_t kRowDeformationColors = 9;
inline constexpr int32_t kRowApplicationColors = 10;

// Asks for a texture's picture file; false when the user cancelled. path holds the texture's current file.
using tChoosePicture = bool (*)(const cWString& title, cWString& path);
void SetPictureChooser(tChoosePicture choose);

// Runs the dialog for the layer until Apply or Cancel; the layer panel and the current image are refreshed after.
void Open(cLayer* layer);
// While the dialog runs (for the steps of a test run): the window, the number of textures of the working list.
cAIRequester* Window();
int32_t TextureCount();

// The name of the start marker of a texture: "TextureStartFrame_" and the AUID text.
cWString StartMarkerName(const cWString& auidText);

} // namespace nScribblesTexturesDialog
