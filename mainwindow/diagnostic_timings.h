#pragma once
// The timing entries of the hidden diagnostics menu: each times one operation of the running program on the current
// clip, its current image or the screen and shows the result in a message at once.
//   23 recomposing the whole clip 100 times      24 redrawing every window        25 blitting the clip's picture
//   26 copying the copy image into the current image                                27 the same in blocks of a size
//   28 / 29 blitting row by row / column by column                                  30 / 31 row and whole copies
//   32 writing and reading 1 GiB in a folder the user chooses                       42 building a document copy
//   45 composing the visible layers 25 times       47 real-to-integer conversion    48 reciprocals
//   49 two empty clock intervals                    50 recomposing the clip 10 times
#include <cstdint>

#include "foundation/wide_string.h"

// Runs the timing of the menu entry (the numbers above); other numbers do nothing.
void RunDiagnosticTiming(int32_t entry);

// Rounds to the nearest integer through the double-precision sum with 2^52 + 2^31, as the conversion timing does.
int32_t Double2Int(double x);
// 1 / x.
float FloatInv(float x);

// The folder question of the disk timing (the text starts as the proposed folder; false on Cancel). The program
// installs the system's folder chooser; until then the disk timing ends at once.
using tTimingFolderChooser = bool (*)(cWString& path, const cWString& title, const cWString& text);
void SetTimingFolderChooser(tTimingFolderChooser chooser);
