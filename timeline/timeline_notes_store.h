#pragma once
#include <cstdint>
#include <vector>

#include "document/undo.h"
#include "image/rgba_block.h"

class cDiskMapEntry;
class cMultiProject;
class cNotesTileTable;
class cPolygonScanConverter;
class cTimelineNotes;

// The timeline notes of a clip are kept in its cNotesTileTable (document/notes_tile_table.h): tiles of 512 x 200
// note pixels, x = 40 x frame, each tile one run-length coded row of its 102,400 pixels in the disk block store. This
// header has what the notes object's edits are built from: the tile list that edits and undo records carry,
// the coding of one tile, the undo records, and the pixel rules of the note tools.

// One tile of a list: its key and its coded entry, or null for "no tile under this key". A list owns one reference
// on each entry it holds.
struct cNotesTile {
    int32_t key;
    cDiskMapEntry* entry;
};
using tNotesTileList = std::vector<cNotesTile>;

// A rectangle {x, y, w, h}; the stroke rectangles are in mask coordinates (view x + 200, view y).
struct cNoteRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;
    bool operator==(const cNoteRect&) const = default;
    bool IsEmpty() const { return w <= 0 || h <= 0; }
};

constexpr int32_t kNotesTilePixels = 512 * 200;
// The largest coded tile: 5 bytes a pixel.
constexpr int32_t kNotesCodedTileBytes = kNotesTilePixels * 5;
// The margin of the stroke mask on either side of the drawing area.
constexpr int32_t kNotesMaskMargin = 200;

// The key of the tile holding note column x: floor(x / 512), clamped to the 32-bit range.
int32_t NotesTileKey(int64_t x);
// Decodes the entry into the 512 x 200 tile; false (and the tile cleared) for null, unreadable or damaged entries.
bool DecodeNotesTile(const cDiskMapEntry* entry, cRGBABlock& tile, std::vector<uint8_t>& buffer);
// Codes the tile into a new entry with one reference (null when the disk block store does not take it).
cDiskMapEntry* EncodeNotesTile(const cRGBABlock& tile, std::vector<uint8_t>& buffer);
// Gives back the reference of every non-null entry of the list and empties it.
void ReleaseNotesTiles(tNotesTileList& list);

// The notes' colours: 0 blue, 1 red, 2 black (premultiplied, opaque).
cRGBAPixel NotesPenColor(int32_t colorIndex);

// Colour matrices, 20 numbers: rows R', G', B', A', each the factors of R, G, B, A and a constant.
// Ink and remove act on the premultiplied pixels of every stored tile (the panel's ink and cross buttons); the colour
// eraser and tint matrices are the tools' own and act through ApplyColorMatrixToPixel on straight colour.
extern const double kNotesInkMatrices[3][20];
extern const double kNotesRemoveMatrices[3][20];
extern const double kNotesColorEraserMatrices[3][20];
extern const double kNotesTintMatrices[3][20];

// The pixel under the matrix: unpremultiplied, each row truncated and clamped to 0..255, premultiplied again.
cRGBAPixel ApplyColorMatrixToPixel(cRGBAPixel pixel, const double* matrix);
// The bounding rectangle of both; a rectangle with zero width or height is ignored.
cNoteRect UnionRect(const cNoteRect& a, const cNoteRect& b);
// The outline of a segment between discs at a and b (radii ra, rb), with a round cap at b only, or of the larger disc
// when one holds the other. x offsets are divided by the aspect.
void AddSegmentContour(cPolygonScanConverter& converter, double xa, double ya, double ra, double xb, double yb,
                       double rb, double aspect);
void AddDiscContour(cPolygonScanConverter& converter, double x, double y, double r, double aspect);

// The undo record of every change of the notes' pixels: the tiles that the change replaced (null where it added a
// tile). Undo and redo exchange the listed tiles with the store's, so each call reverses the one before; they act
// even while the notes are locked. The record acts on the store of the clip it was made for.
class cUndoNotes : public cUndoInterface {
public:
    // Takes over the list's references. Pushed on the current history; when that fails (WasPushed false) the maker
    // deletes the record, which gives the references back.
    cUndoNotes(cTimelineNotes* notes, tNotesTileList&& tiles);
    ~cUndoNotes() override;
    int64_t MemorySize() override;
    int32_t Undo() override;
    int32_t Redo() override;
    const tNotesTileList& Tiles() const { return mTiles; }

private:
    cTimelineNotes* mNotes;
    cMultiProject* mClip;
    tNotesTileList mTiles;
};

// The undo record of moving all notes sideways by dx note pixels.
class cUndoNotesScrolling : public cUndoInterface {
public:
    cUndoNotesScrolling(cTimelineNotes* notes, int32_t dx);
    int64_t MemorySize() override { return 24; }
    int32_t Undo() override;
    int32_t Redo() override;
    int32_t GetShift() const { return mShift; }

private:
    cTimelineNotes* mNotes;
    cMultiProject* mClip;
    int32_t mShift;
};
