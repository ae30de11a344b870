#pragma once
// Gadget creation and the operations that address a gadget by identifier are members of cAIRequester
// (gui/requester.h); this header holds their result codes and the helpers they share.
#include <cstdint>

#include "gui/requester.h"

class cRGBABlock;

// Result codes of the rect and At entries.
inline constexpr int32_t kGadgetOpNull = 0x6E756C6C; // 'null': identifier in use, no gadget, not made
inline constexpr int32_t kGadgetOpType = 0x74797065; // 'type': a separator orientation other than 0 and 1

// Maps the alignment argument of SetGadgetLabelAlign to the label placement bits of the gadget record.
uint32_t MapLabelAlignment(uint32_t alignment);

// A new grip image of the size over the base colour (ARGB): filled flat, or transparent with two raised bands across
// (horizontal) or down (vertical) the image. Null for a size of 0 or less.
cRGBABlock* MakeGripImage(int32_t width, int32_t height, uint32_t baseColor, bool flat, bool horizontal);
