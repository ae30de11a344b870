#pragma once
// The rotary wipe: keeps a sector of the image around a pivot and clears the rest, the sector shrinking like a clock
// hand sweeping as the progress goes from 0 to 1. Edges of the sector are anti-aliased.
#include <cstdint>

class cRGBABlock;

namespace nRender8 {

// A serial engine: built and run once per render by RenderWipeRotary.
class cWipeRotary {
public:
    // The pivot: 0 the right edge's middle, 1 the left edge's middle, 2 the bottom edge's middle, 3 the top edge's
    // middle, 4 the top-left corner, 5 the bottom-left, 6 the top-right, 7 the bottom-right, 8 the centre.
    enum eDirection : int32_t {
        kRightMiddle = 0,
        kLeftMiddle = 1,
        kBottomMiddle = 2,
        kTopMiddle = 3,
        kTopLeft = 4,
        kBottomLeft = 5,
        kTopRight = 6,
        kBottomRight = 7,
        kCentre = 8,
    };

    cWipeRotary(cRGBABlock* image, cRGBABlock* secondImage, double progress, int32_t type, bool sweep,
                double pixelAspect)
        : mImage(image), mSecondImage(secondImage), mProgress(progress), mType(type), mSweep(sweep ? 1 : 0),
          mPixelAspect(pixelAspect) {}
    virtual ~cWipeRotary() = default;
    cWipeRotary(const cWipeRotary&) = delete;
    cWipeRotary& operator=(const cWipeRotary&) = delete;

    // Progress below 0.001 changes nothing, above 0.999 clears the image; otherwise every pixel keeps its share of
    // the sector (channels x (int)(coverage x 256) >> 8). Types other than 0..8 change nothing.
    void Render();

private:
    cRGBABlock* mImage;
    cRGBABlock* mSecondImage; // stored, not read
    double mProgress;
    int32_t mType;
    uint8_t mSweep;
    double mPixelAspect;
};

void RenderWipeRotary(cRGBABlock* image, cRGBABlock* secondImage, double progress, int32_t type, bool sweep,
                      double pixelAspect);

} // namespace nRender8
