#pragma once
// The text engine: lays out one line of text in an installed outline font (size, horizontal scale, letter spacing,
// slant, rotation, advance scale, justification about an anchor, non-square pixels) and draws up to three layers into
// an image - a drop shadow, an outline and the face - each a 16-bit coverage matte widened, blurred, filled with a
// colour, a gradient or a texture and composed over the image. Captions use a plain form of it (face only, straight
// colour, drawn straight onto an image). One thread at a time.
#include <cstdint>
#include <vector>

#include "foundation/geometry.h"
#include "foundation/wide_string.h"
#include "image/outline_font.h"
#include "image/rgba_block.h"

class cMask16Block;
class cPolygonScanConverter;

namespace nRender8 {

// How one layer is filled. Fill kind 1 is the gradient (a 256 x 1 image across the text at its angle, in radians),
// 2 the texture (following the text's rotation and horizontal scale); any other value the plain colour
// (premultiplied). Blurs are radii in pixels. Images are not owned.
struct cTextLayer {
    cRGBAPixel colour = {};
    int32_t fillKind = 0;
    double blurX = 0;
    double blurY = 0;
    const cRGBABlock* gradient = nullptr;
    double gradientAngle = 0;
    const cRGBABlock* texture = nullptr;
};

// A serial engine kept by its callers: the setters change one setting and lay the text out again; Render may be
// called any number of times. A text whose font cannot be made lays out empty and draws nothing.
class cEnhancedText {
public:
    enum eJustification : int32_t { kCentred = 0, kStart = 1, kEnd = 2 };

    // Face only: outline and shadow off, their values zero.
    cEnhancedText(const cWString& text, const nWindowingSystem::cVectorialFontInfo& font, double size, double xScale,
                  double spacing, double shear, double angle, double advanceScale, int32_t justification,
                  const cPoint2D& position, double pixelAspect, int32_t field, const cTextLayer& face);
    cEnhancedText(const cWString& text, const nWindowingSystem::cVectorialFontInfo& font, double size, double xScale,
                  double spacing, double shear, double angle, double advanceScale, int32_t justification,
                  const cPoint2D& position, double pixelAspect, int32_t field, const cTextLayer& face,
                  bool outlineEnabled, double outlineWidth, const cTextLayer& outline, bool shadowEnabled,
                  double shadowDistance, double shadowAngle, const cTextLayer& shadow);
    // A caption: the text in the named font at size x scale pixels, the colour 0xAARRGGBB straight, the baseline
    // starting at (x, y) (alignment kAlignLeft) or ending there (kAlignRight). An empty text, a size or scale that is
    // not above 0 or a position that is not finite draws nothing.
    static constexpr int32_t kAlignLeft = 1;
    static constexpr int32_t kAlignRight = 2;
    cEnhancedText(const cWString& text, const cWString& fontName, double size, uint32_t colour, double x, double y,
                  int32_t alignment, double scale);
    virtual ~cEnhancedText();
    cEnhancedText(const cEnhancedText&) = delete;
    cEnhancedText& operator=(const cEnhancedText&) = delete;

    // Replaces every setting; the font is made again only when its family name (exactly) or either of its numbers
    // changed.
    void Configure(const cWString& text, const nWindowingSystem::cVectorialFontInfo& font, double size, double xScale,
                   double spacing, double shear, double angle, double advanceScale, int32_t justification,
                   const cPoint2D& position, double pixelAspect, int32_t field, const cTextLayer& face,
                   bool outlineEnabled, double outlineWidth, const cTextLayer& outline, bool shadowEnabled,
                   double shadowDistance, double shadowAngle, const cTextLayer& shadow);

    void SetText(const cWString& text);
    void SetSize(double size);
    void SetXScale(double xScale);
    void SetSpacing(double spacing);
    void SetShear(double shear);
    void SetAngle(double angle);
    void SetAdvanceScale(double advanceScale);
    void SetJustification(int32_t justification);
    void SetPosition(const cPoint2D& position);
    void SetPixelAspect(double pixelAspect);

    // Works out the pen start, the text box and the total advance from the settings.
    void UpdateLayout();
    // The pixel bounds of the ink with every layer's margin; the corners go to the optional outputs. True when they
    // reach into an image of that size.
    bool GetBounds(int32_t imageWidth, int32_t imageHeight, cPoint2D* topLeft = nullptr,
                   cPoint2D* bottomRight = nullptr);
    // The pen start, the pen's travel over the whole text and the font's ascent as a vector on the image; `points`
    // (optional) receives the pen before the first glyph and after every glyph.
    void GetGlyphPositions(cPoint2D& origin, cPoint2D& advance, cPoint2D& ascent, std::vector<cPoint2D>* points);

    // Draws the layers over the destination. The work image and both mattes have the destination's size; the
    // coverage matte ends holding the face coverage and the work image the face layer. Nothing happens (and nothing
    // of the four is touched) when the text lies wholly outside the destination.
    void Render(cRGBABlock* destination, cRGBABlock* work, cMask16Block* coverage, cMask16Block* second);
    // Raises the coverage matte to the coverage of every glyph outline with the pen starting at (x, y).
    void BuildCoverage(double x, double y);

    // The caption's pixels within an image of the size: the inclusive box (x0, y0) .. (x1, y1) of its ink. False
    // when there is no font, the caption draws nothing or its ink lies outside the image.
    bool GetBounds(int32_t width, int32_t height, int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1);
    // Draws the caption's face over the image. False when nothing was drawn.
    bool Draw(cRGBABlock& image);

    const cPoint2D& Origin() const { return mOrigin; }
    const cPoint2D& TotalAdvance() const { return mAdvance; }
    // The ink box relative to the pen start: left, top, width, height.
    void GetTextBox(double& left, double& top, double& width, double& height) const;
    const nWindowingSystem::cVectorialFont* Font() const { return mFont; }

private:
    void SetAll(const cWString& text, double size, double xScale, double spacing, double shear, double angle,
                double advanceScale, int32_t justification, const cPoint2D& position, double pixelAspect,
                int32_t field, const cTextLayer& face, bool outlineEnabled, double outlineWidth,
                const cTextLayer& outline, bool shadowEnabled, double shadowDistance, double shadowAngle,
                const cTextLayer& shadow);
    void MakeFont(const nWindowingSystem::cVectorialFontInfo& font);
    // Emits every glyph outline with the pen starting at (x, y) into the converter; with a matte, each glyph is
    // raised into it and the converter emptied before the next.
    void EmitGlyphs(cPolygonScanConverter& converter, double x, double y, cMask16Block* matte);
    void ConvertText();
    void SetFontTransform(double size, double angle, double shear, double xScale, double aspect);

    void RenderLayers();
    void FillColour(const cMask16Block* matte, cRGBABlock* work, double penX, double penY, cRGBAPixel colour,
                    double marginX, double marginY);
    void FillGradient(const cMask16Block* matte, cRGBABlock* work, double penX, double penY,
                      const cRGBABlock* gradient, double gradientAngle, double marginX, double marginY);
    void FillTexture(const cMask16Block* matte, cRGBABlock* work, double penX, double penY, const cRGBABlock* texture,
                     double marginX, double marginY);
    void FillLayer(const cTextLayer& layer, const cMask16Block* matte, double penX, double penY, double marginX,
                   double marginY);
    void CompositeRows(cRGBABlock* destination, int32_t field, int32_t x, int32_t y, int32_t width, int32_t height);
    // The layer box of a fill at the pen with the margins, clamped to the mattes; false when nothing of it is left.
    bool LayerBox(double penX, double penY, double marginX, double marginY, int32_t& x0, int32_t& y0, int32_t& x1,
                  int32_t& y1) const;
    // Grey coverage in the layer box, then the image mapped onto the quad of the text (gradient or texture form).
    void MapOntoText(const cMask16Block* matte, cRGBABlock* work, double penX, double penY, const cRGBABlock* image,
                     bool gradient, double gradientAngle, double marginX, double marginY);

    static void MoveTo(nWindowingSystem::cVectorialFont* font, double x, double y);
    static void LineTo(nWindowingSystem::cVectorialFont* font, double x, double y);
    static void Close(nWindowingSystem::cVectorialFont* font);

    cWString mText;
    std::vector<int32_t> mCodes;
    nWindowingSystem::cVectorialFontInfo mFontInfo;
    nWindowingSystem::cVectorialFont* mFont = nullptr;
    double mSize = 50;
    double mXScale = 1;
    double mSpacing = 0;
    double mShear = 0;
    double mAngle = 0;
    double mAdvanceScale = 1;
    int32_t mJustification = kCentred;
    cPoint2D mPosition;
    double mPixelAspect = 1;
    int32_t mField = 0;
    cTextLayer mFace;
    bool mOutlineEnabled = false;
    double mOutlineWidth = 0;
    cTextLayer mOutline;
    bool mShadowEnabled = false;
    double mShadowDistance = 0;
    double mShadowAngle = 0;
    cTextLayer mShadow;

    cPoint2D mOrigin;
    double mBoxLeft = 0;
    double mBoxTop = 0;
    double mBoxWidth = 0;
    double mBoxHeight = 0;
    cPoint2D mAdvance;
    int32_t mBounds[4] = {0, 0, 0, 0};

    cRGBABlock* mDestination = nullptr;
    cRGBABlock* mWork = nullptr;
    cMask16Block* mCoverage = nullptr;
    cMask16Block* mSecond = nullptr;
    cPolygonScanConverter* mConverter = nullptr;
    cPoint2D mPen;
    bool mDrawable = true; // false for a caption that draws nothing
};

} // namespace nRender8
