#pragma once
#include <cstdint>

#include "document/layer.h"

class cWString;

// Exposure-sheet layers: the helpers around the cLayer members ResolveXSheetCell, ExpandXSheetCells,
// NormalizeXSheetCells, ClearXSheetCells and RenderXSheetImage (all defined in xsheet_layer.cpp).

namespace nXSheet {

// The cell that continues the cell before it.
inline constexpr char16_t kContinueCell[] = u"-";

// The number a cell text (or the number piece of one) starts with, read as a decimal integer; false when it does not
// start with one.
bool ReadCellNumber(const cWString& text, int32_t& number);

// The expanded text of the layer's cell at a position: a continuing cell gives the text it continues, a bare number
// the default source's name, ":" and the number. "" past the cells.
cWString ExpandedCell(const cLayer& layer, int32_t position);

// Appends the images an XSheet layer shows at its clip frame `frame`; the XSheet step of cLayer::CollectImageRefs,
// which has already checked the visited stack and the frame range. The layer goes on the visited stack while any
// source layer or clip below it is collected, so a source that leads back to it ends there; the layers below are
// collected within the same record of met layers (`collected`, not null).
bool CollectXSheetImageRefs(const cLayer* layer, int32_t frame, tImageRefList& references, tLayerStack& visited,
                            double opacity, cCollectedLayers* collected);

} // namespace nXSheet
