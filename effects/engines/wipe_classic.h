#pragma once
// The classic wipe: moves a straight, diagonal, centred, box or circular edge across the image. The pixels behind the
// edge are cleared, a band of the border width just inside the edge is tinted with the border colour and a band of
// the softness width fades linearly towards the edge.
#include <cstdint>

#include "image/rgba_block.h"

namespace nRender8 {

// A serial engine: built and run once per render by RenderWipeClassic.
class cWipeClassic {
public:
    // 0 from the left, 1 from the right, 2 from the top, 3 from the bottom, 4 towards the vertical line through the
    // centre, 5 towards the horizontal line, 6..9 two straight wipes from a corner (1+3, 1+2, 0+3, 0+2), 10 towards
    // the box around the centre (4+5), 11 a circle around the centre, 12..15 diagonals from the bottom-right,
    // top-right, bottom-left and top-left corners.
    enum eDirection : int32_t {
        kFromLeft = 0,
        kFromRight = 1,
        kFromTop = 2,
        kFromBottom = 3,
        kToVerticalLine = 4,
        kToHorizontalLine = 5,
        kFromRightAndBottom = 6,
        kFromRightAndTop = 7,
        kFromLeftAndBottom = 8,
        kFromLeftAndTop = 9,
        kToBox = 10,
        kCircle = 11,
        kFromBottomRightCorner = 12,
        kFromTopRightCorner = 13,
        kFromBottomLeftCorner = 14,
        kFromTopLeftCorner = 15,
    };

    cWipeClassic(cRGBABlock* image, cRGBABlock* secondImage, double progress, int32_t type, cRGBAPixel borderColour,
                 int32_t borderWidth, int32_t softness, int32_t centreX, int32_t centreY, double pixelAspect);
    virtual ~cWipeClassic() = default;
    cWipeClassic(const cWipeClassic&) = delete;
    cWipeClassic& operator=(const cWipeClassic&) = delete;

    // Progress 0 changes nothing, 0.999 or more clears the whole image; other types than 0..15 change nothing.
    void Render(int32_t type);
    void RenderCircle();

private:
    void FromLeft();
    void FromRight();
    void FromTop();
    void FromBottom();
    void ToVerticalLine();
    void ToHorizontalLine();
    void Diagonal(bool mirrored, bool bottomOrigin);

    void ClearPixel(int32_t x, int32_t y) { mImage->At(x, y) = cRGBAPixel{}; }
    void TintPixel(int32_t x, int32_t y);
    void FadePixel(int32_t x, int32_t y, int32_t factor);

    cRGBABlock* mImage;
    cRGBABlock* mSecondImage; // stored, not read
    double mProgress;
    int32_t mType;
    cRGBAPixel mBorderColour; // its alpha is not used
    int32_t mBorderWidth;
    int32_t mSoftness;
    int32_t mCentreX;
    int32_t mCentreY;
    double mPixelAspect;
};

// Builds the engine and renders the type. A null image is ignored.
void RenderWipeClassic(cRGBABlock* image, cRGBABlock* secondImage, double progress, int32_t type,
                       const cRGBAPixel* borderColour, int32_t borderWidth, int32_t softness, int32_t centreX,
                       int32_t centreY, double pixelAspect);

} // namespace nRender8
