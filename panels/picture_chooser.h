#pragma once
#include <cstdint>

class cPointerArray;

// A popup grid of small pictures (`cRGBABlock`*, null entries show an empty cell) from which the user picks one.
// Each cell is as large as the largest picture, at least 17 units either way; with oneColumn the pictures stand in
// one column, otherwise in about as many rows as columns, row by row. The popup opens at (x, y) in screen pixels,
// kept on the screen, or at the pointer when that comes to (0, 0). The picture under the pointer is outlined; a popup
// taller than the screen scrolls when the pointer nears a screen edge.
// Releasing a picture chooses it (index becomes its position); Enter chooses the given index; Escape, a press outside
// the popup and, with closeOnEmptyRelease, a release outside the pictures choose nothing. True when a picture was
// chosen. A run that nobody watches does not wait: nothing is chosen.
bool ChoosePicture(const cPointerArray& pictures, int32_t& index, int32_t x, int32_t y, bool oneColumn,
                   bool closeOnEmptyRelease);
