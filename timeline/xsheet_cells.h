#pragma once
#include <cstdint>

#include "foundation/wide_string.h"

class cMultiProject;

// The texts of exposure-sheet cells. A cell is "" (empty: nothing shows), "-" (hold: repeats the nearest cell
// before it that is not "-"), a frame label alone (a frame of the layer's default source, for example "12") or a
// source name, ":" and a frame label (for example "B:12"). A frame label is the source frame index plus the clip's
// start frame number.
namespace nXSheet {

enum class eCellKind : int32_t {
    kEmpty = 0,
    kHold = 1,
    kNumber = 2, // a frame of the default source
    kNamed = 3,  // a frame of a named source
};

struct cCellText {
    eCellKind kind = eCellKind::kEmpty;
    cWString source; // kNamed only; may be empty
    int32_t label = 0;
    int32_t leadingZeros = 0; // zeros written before the label ("007" is label 7 with two); they name the same frame
};

// Why a text is no cell that names a frame.
enum class eCellError : int32_t {
    kNone = 0,
    kTooManySeparators = 1, // more than one ":"
    kNoNumber = 2,          // the label is not a decimal number
    kNumberTooLarge = 3,    // the label does not fit 32 bits
};

// Reads a cell text. The label must be a decimal number without sign, blanks or trailing characters; anything else
// is refused with the reason (the cell is left as it was). Zeros before the label are kept as they were typed.
eCellError ParseCellText(const cWString& text, cCellText& cell);
// The stored text of a cell: the exact inverse of ParseCellText for every text it accepts.
cWString FormatCellText(const cCellText& cell);

// The name the next new source of the clip gets: the first of A..Z, AA..AZ, BA..BZ, .., YZ that no source of the
// clip bears. When all 676 are taken it is YZ, which is then borne twice.
cWString NewSourceName(const cMultiProject& clip);

} // namespace nXSheet
