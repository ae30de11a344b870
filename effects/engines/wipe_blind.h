#pragma once
// The blind wipe's renderer: the frame cut into equal strips (vertical, horizontal or both, giving cells), every one
// of which disappears the same way at the same time: cut back from its edges, its content slid out through an edge,
// or squeezed towards an edge or a corner.
#include <cstdint>

class cRGBABlock;

class cRenderWipeBlind {
public:
    // Across the blinds: 0 from the left, 1 from the right, 2 from the top, 3 from the bottom; over cells: 4 towards
    // the top left, 5 the bottom left, 6 the top right, 7 the bottom right, 8 both ways towards the middle.
    enum eDirection : int32_t {
        kLeft = 0,
        kRight = 1,
        kTop = 2,
        kBottom = 3,
        kTopLeft = 4,
        kBottomLeft = 5,
        kTopRight = 6,
        kBottomRight = 7,
        kMiddle = 8,
    };
    enum eType : int32_t { kCut = 0, kSlide = 1, kSqueeze = 2 };

    // Stores the fields and runs at once. The destination comes prepared: a copy of the source for the cut and the
    // slide, all transparent for the squeeze; both have the same size.
    cRenderWipeBlind(cRGBABlock* destination, const cRGBABlock* source, double progress, int32_t direction,
                     int32_t blinds, int32_t type);
    virtual ~cRenderWipeBlind() = default;
    cRenderWipeBlind(const cRenderWipeBlind&) = delete;
    cRenderWipeBlind& operator=(const cRenderWipeBlind&) = delete;

    // Progress 0.999 or more clears the destination; a direction or type outside its list leaves it as prepared.
    void Run();
    // Erases count columns from the start column in every row (nothing for a count of 0 or less).
    void ClearColumns(int32_t count, int32_t start);
    // Erases count whole rows from the start row (nothing for a count of 0 or less).
    void ClearRows(int32_t count, int32_t start);

private:
    void Cut();
    void Slide();
    void SlideQuarters();
    void Squeeze();

    cRGBABlock* mDestination;
    const cRGBABlock* mSource;
    double mProgress;
    int32_t mDirection;
    int32_t mBlinds;
    int32_t mType;
};

// Maps the whole image (corners top left, top right, bottom right, bottom left) onto the four destination corners
// given in that order, anti-aliased, composed over the destination at full opacity.
void MapImageOntoQuad(const cRGBABlock* image, cRGBABlock* destination, const double (&corners)[8]);
