#pragma once
// The out-of-pegs store: one placement (an offset, a rotation and a scale) per integer key, for drawings that lie off
// their pegs. The light table keys the placements by its level numbers (-10 to 10) and reads and writes them under its
// own lock; the store has no lock of its own. The same object keeps the pegs bar settings (which pegs, at the top or
// the bottom edge), stored in section "OutOfPegs". One store exists, made at start-up.
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/geometry.h"
#include "foundation/hash_table.h"

class cRGBABlock;

// One placement: offsets in image pixels, the angle in radians (kept in -pi..pi), the scale (never below 0.01).
struct cOutOfPegPlacement {
    double x = 0.0;
    double y = 0.0;
    double angle = 0.0;
    double zoom = 1.0;

    void SetPosition(double newX, double newY) {
        x = newX;
        y = newY;
    }
    // The remainder of the angle by 2 pi (its sign kept), then brought into -pi..pi; exactly -pi stays.
    void SetAngle(double radians);
    // Factors not above 0.01 store 0.01.
    void SetZoom(double factor);
    double GetAngle() const { return angle; }
    double GetZoom() const { return zoom; }
    // Anything but the identity (0, 0, 0, 1).
    bool IsDisplaced() const;

    // Where a point of an image of width x height at the pixel aspect lands: turned about the image's centre in
    // square units, scaled, then moved by the offset.
    cPoint2D Map(double px, double py, int32_t width, int32_t height, double pixelAspect) const;
    // The image's corners (0, 0), (W, 0), (W, H), (0, H) mapped, in this order: the drawing's frame.
    void MapCorners(int32_t width, int32_t height, double pixelAspect, cPoint2D (&corners)[4]) const;
    // The destination cleared to transparent, then the whole source mapped onto it (filtered: area sampling, else the
    // nearest pixel).
    void DrawMapped(const cRGBABlock& source, cRGBABlock& destination, double pixelAspect, uint8_t filtered) const;
    // The whole source mapped and composed over the destination with the paint mode at the opacity (0 to 256).
    void ComposeMapped(const cRGBABlock& source, cRGBABlock& destination, double pixelAspect, uint8_t filtered,
                       int32_t paintMode, int32_t opacity) const;
};

// One peg of the pegs bar: sizes in millimetres, x of its centre from the bar's centre; its picture is kept for the
// scale it was last drawn at.
struct cPeg {
    static constexpr int32_t kCircular = 0;
    static constexpr int32_t kFlat = 1;
    static constexpr int32_t kOblong = 2;

    int32_t kind = kCircular;
    std::unique_ptr<cRGBABlock> image;
    double x = 0.0;
    double width = 0.0;
    double height = 0.0;

    // The peg's picture at s pixels per millimetre in the colour (0xAARRGGBB), kept for the next call.
    const cRGBABlock* Render(double s, uint32_t colour);
};

class cOutOfPegs : public cHashTable<int, cOutOfPegPlacement> {
public:
    using cValue = cOutOfPegPlacement;


    // The key's placement, or the identity when it has none; `found` (when given) tells which.
    cValue GetValue(int32_t key, bool* found) const;
    void SetValue(int32_t key, const cValue& value);
    void RemoveValue(int32_t key);
    void RemoveAll();

    // The pegs bar: type 0 none, 1 three circular pegs, 2 flat-circular-flat, 3 oblong-circular-oblong, 4 flat pegs
    // closer together; position 0 along the top edge, 1 along the bottom.
    int32_t GetPegsBarType() const { return mBarType; }
    // Stores the type and puts its three pegs in the list (none for a type outside 1 to 4).
    void SetPegsBarType(int32_t type);
    int32_t GetPegsBarPosition() const { return mBarPosition; }
    void SetPegsBarPosition(int32_t position) { mBarPosition = position; }
    uint32_t GetPegsBarColour() const { return mColour; }
    const std::vector<cPeg>& GetPegs() const { return mPegs; }
    // The pegs drawn into an image of the canvas's size: the 330 x 267 mm animation field fitted into it, the pegs'
    // centre line 12 mm inside the top (or the bottom) edge, the bar centred across.
    void DrawPegsBar(cRGBABlock& image);

    // "OOPPegsBarBar" and "OOPPegsBarPosition" of section "OutOfPegs", decimal integers; loading takes the current
    // values as defaults.
    void LoadSettings();
    void SaveSettings() const;

    cOutOfPegs();
    ~cOutOfPegs();

private:
    int32_t mBarType = 2;
    int32_t mBarPosition = 0;
    uint32_t mColour = 0xFF000000u;
    std::vector<cPeg> mPegs;
};

// The program's one store.
cOutOfPegs& GetOutOfPegs();
