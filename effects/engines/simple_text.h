#pragma once
// The simple text engine: one line of text centred horizontally above an anchor point, on a filled background box,
// with anti-aliased glyph outlines from a vector font. With fixed digits every character takes the width of the
// widest of ":0123456789", so that changing digits of a time code do not make the text jitter.
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/wide_string.h"
#include "image/outline_font.h"
#include "image/rgba_block.h"

class cPolygonScanConverter;

namespace nRender8 {

// A serial engine on the calling thread. Vertical font measures are kept as absolute values; the font's transform
// turns its y-up outlines into image rows growing downward.
class cSimpleText {
public:
    // Makes the font (null when no font could be made: then nothing is drawn), converts the text to codes, sets the
    // font's transform for the size and pixel aspect and measures the text; the box is the text's size grown by
    // 0.2 x size both ways.
    cSimpleText(cRGBABlock* target, const cWString& text, const nWindowingSystem::cVectorialFontInfo& font, double size,
                double anchorX, double anchorY, cRGBAPixel textColour, cRGBAPixel backgroundColour, double pixelAspect,
                bool fixedDigits);
    virtual ~cSimpleText();
    cSimpleText(const cSimpleText&) = delete;
    cSimpleText& operator=(const cSimpleText&) = delete;

    // The pen start: 0.1 x size in from the box's left side, the baseline the descent and 0.1 x size + 2 above the
    // anchor.
    void PlaceOrigin();
    // The box from (anchor x - width / 2, anchor y - height) to (anchor x + width / 2, anchor y) over the target.
    void DrawBackground();
    // The glyphs' outlines from the origin, composed in the text colour.
    void DrawGlyphs();

    bool HasFont() const { return mFont != nullptr; }
    double Width() const { return mWidth; }
    double Height() const { return mHeight; }
    double Ascent() const { return mAscent; }
    double Descent() const { return mDescent; }
    double OriginX() const { return mOriginX; }
    double OriginY() const { return mOriginY; }

private:
    void Measure();
    // Composes the rows the converter covers: S = colour x coverage, pixel = S + pixel x (255 - S alpha) / 255.
    void ComposeCoverage(const cPolygonScanConverter& converter, cRGBAPixel colour);

    static void OnMoveTo(nWindowingSystem::cVectorialFont* font, double x, double y);
    static void OnLineTo(nWindowingSystem::cVectorialFont* font, double x, double y);
    static void OnClose(nWindowingSystem::cVectorialFont* font);

    cRGBABlock* mTarget;
    double mAnchorX;
    double mAnchorY;
    double mSize;
    cRGBAPixel mTextColour;
    cRGBAPixel mBackgroundColour;
    nWindowingSystem::cVectorialFontInfo mFontInfo;
    cPolygonScanConverter* mConverter = nullptr;
    cWString mText;
    std::vector<int32_t> mCodes;
    std::unique_ptr<nWindowingSystem::cVectorialFont> mFont;
    double mPenX = 0.0;
    double mPenY = 0.0;
    double mWidth = 0.0;
    double mHeight = 0.0;
    double mAscent = 0.0;
    double mDescent = 0.0;
    double mOriginX = 0.0;
    double mOriginY = 0.0;
    double mPixelAspect;
    uint8_t mFixedDigits;
    double mDigitAdvanceX = 0.0;
    double mDigitAdvanceY = 0.0;
};

// Draws the text: constructs the engine, places the origin, draws the box, draws the glyphs. Null arguments or a
// target without pixels draw nothing; a pixel aspect of 0 or less is taken as 1.
void RenderSimpleText(cRGBABlock* target, const cWString* text, const nWindowingSystem::cVectorialFontInfo* font,
                      double size, const double* position, const cRGBAPixel* textColour,
                      const cRGBAPixel* backgroundColour, double pixelAspect, bool fixedDigits);

} // namespace nRender8
