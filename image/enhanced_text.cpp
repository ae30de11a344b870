/*
 * Turns a line of text into glyph codes, measures it, and paints it as shadow, outline and face,
 * in that order. Settings flow from SetAll through MakeFont and ConvertText to UpdateLayout, which
 * fixes the pen start and the text box that the drawing code builds on. For each layer
 * RenderLayers prepares a matte with BuildCoverage, widening or blurring it as needed, has
 * FillLayer turn it into premultiplied pixels in the work image, and blends those rows over the
 * destination with CompositeRows. The layers share the two mattes and the work image, so the
 * clears between them matter. The font's transform is shared state too: code that measures or
 * draws sets it first.
 */
#include "image/enhanced_text.h"

#include <algorithm>
#include <cmath>

#include "image/polygon_engine.h"
#include "foundation/polygon_scan_converter.h"
#include "image/blend_span.h"
#include "image/fast_gauss.h"
#include "image/mask_block.h"
#include "image/mask_morphology.h"
#include "image/perspective_map.h"

namespace nRender8 {

namespace {

constexpr int32_t kCoverageSubRows = 256;

// A layer's blur counts when either radius is above this.
constexpr double kBlurEpsilon = 1e-10;
// The blur's border mode: samples beyond the mask repeat the edge.
constexpr int32_t kBlurBorder = 1;
// Paint mode "inside": keeps the shape of the work image, taking the colour of the mapped image.
constexpr int32_t kPaintInside = 14;

// One radius above the limit is enough, so a text blurred only sideways (blurX 3, blurY 0) still
// goes through BlurMatte.
bool BlurCounts(const cTextLayer& layer) {
    return layer.blurX > kBlurEpsilon || layer.blurY > kBlurEpsilon;
}

// Pixels or samples of the inclusive rectangle clipped to width x height; false when nothing is left.
bool ClipTextBox(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1, int32_t width, int32_t height) {
    // The corners are changed in place even when the result is false. With width 100, a box from
    // -5 to 120 becomes 0 to 99, while one from 110 to 120 becomes 110 to 99 and is reported
    // empty.
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, width - 1);
    y1 = std::min(y1, height - 1);
    return x0 <= x1 && y0 <= y1;
}

// The corners come in by value, so the clipping here does not alter the caller's box. Callers may
// pass a box one pixel larger than the image on each side.
void ClearMatteRect(cMask16Block* matte, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    if (!ClipTextBox(x0, y0, x1, y1, matte->mWidth, matte->mHeight))
        return;
    for (int32_t y = y0; y <= y1; ++y)
        std::fill(matte->Row(y) + x0, matte->Row(y) + x1 + 1, uint16_t(0));
}

void ClearImageRect(cRGBABlock* image, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    if (!ClipTextBox(x0, y0, x1, y1, image->Width(), image->Height()))
        return;
    for (int32_t y = y0; y <= y1; ++y) {
        // Widened to 64 bits before multiplying, so the pixel offset of a row in a large image
        // cannot overflow int32_t.
        cRGBAPixel* row = image->Pixels() + int64_t(y) * image->Width();
        std::fill(row + x0, row + x1 + 1, cRGBAPixel{});
    }
}

// The blur of a matte over an inclusive box (the blur clips it).
void BlurMatte(cMask16Block* matte, double blurX, double blurY, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    // Constructing the object runs the blur on the matte in place; no further call is made on it.
    // Inclusive corners become sizes here: x0 = 10 and x1 = 19 give a width of 10.
    nImage8::cFastGaussMask blur(matte, blurX, blurY, x0, y0, x1 - x0 + 1, y1 - y0 + 1, kBlurBorder);
}

// Rows count from 0. Field 0 accepts every row, 1 the odd rows and 2 the even ones; another value
// accepts no row, so CompositeRows would then blend nothing.
bool TextRowInField(int32_t row, int32_t field) {
    return field == 0 || (field == 1 ? (row & 1) == 1 : field == 2 && (row & 1) == 0);
}

// The premultiplied pixel of a straight 0xAARRGGBB colour.
cRGBAPixel PremultipliedCaptionColour(uint32_t argb) {
    const cRGBAPixel c = ArgbPixel(argb);
    // The division truncates. For 0x80FF8040, alpha is 128, so red 255 becomes 128, green 128
    // becomes 64 and blue 64 becomes 32. FillColour relies on this form, as it scales all four
    // channels by the same coverage.
    return {uint8_t(c.b * c.a / 255), uint8_t(c.g * c.a / 255), uint8_t(c.r * c.a / 255), c.a};
}

// The other members keep their defaults: fill kind 0, which is the plain colour, and no blur.
cTextLayer CaptionFace(uint32_t colour) {
    cTextLayer face;
    face.colour = PremultipliedCaptionColour(colour);
    return face;
}

int32_t TextFloor(double v) {
    // Clamped before the cast, because converting a double outside the range of int32_t is
    // undefined. At this limit the sum or difference of two results still fits in 32 bits.
    return int32_t(std::clamp(std::floor(v), -1e9, 1e9));
}

int32_t TextCeil(double v) {
    return int32_t(std::clamp(std::ceil(v), -1e9, 1e9));
}

} // namespace

cEnhancedText::cEnhancedText(const cWString& text, const nWindowingSystem::cVectorialFontInfo& font, double size,
                             double xScale, double spacing, double shear, double angle, double advanceScale,
                             int32_t justification, const cPoint2D& position, double pixelAspect, int32_t field,
                             const cTextLayer& face)
    : cEnhancedText(text, font, size, xScale, spacing, shear, angle, advanceScale, justification, position,
                    pixelAspect, field, face, false, 0, cTextLayer(), false, 0, 0, cTextLayer()) {}

cEnhancedText::cEnhancedText(const cWString& text, const nWindowingSystem::cVectorialFontInfo& font, double size,
                             double xScale, double spacing, double shear, double angle, double advanceScale,
                             int32_t justification, const cPoint2D& position, double pixelAspect, int32_t field,
                             const cTextLayer& face, bool outlineEnabled, double outlineWidth,
                             const cTextLayer& outline, bool shadowEnabled, double shadowDistance, double shadowAngle,
                             const cTextLayer& shadow) {
    // The order counts: ConvertText needs both the stored text and the font, and UpdateLayout
    // measures the codes that ConvertText leaves. mFont is still null here, so the delete in
    // MakeFont does nothing.
    SetAll(text, size, xScale, spacing, shear, angle, advanceScale, justification, position, pixelAspect, field, face,
           outlineEnabled, outlineWidth, outline, shadowEnabled, shadowDistance, shadowAngle, shadow);
    MakeFont(font);
    ConvertText();
    UpdateLayout();
}

// The scale is folded into the size, so size 20 at scale 1.5 is laid out as 30. An alignment other
// than kAlignRight starts the text at (x, y).
cEnhancedText::cEnhancedText(const cWString& text, const cWString& fontName, double size, uint32_t colour, double x,
                             double y, int32_t alignment, double scale)
    : cEnhancedText(text, nWindowingSystem::cVectorialFontInfo(fontName, nWindowingSystem::kFontCharsetAnsi, 0),
                    size * scale, 1, 0, 0, 0, 1, alignment == kAlignRight ? kEnd : kStart, cPoint2D(x, y), 1, 0,
                    CaptionFace(colour)) {
    // Decided once from the constructor's arguments, after the layout has run; the setters leave
    // the flag alone. Render and the GetBounds that takes box corners both test it. NaN and
    // infinity fail isfinite.
    mDrawable = !text.IsEmpty() && size * scale > 0 && std::isfinite(size * scale) && std::isfinite(x) &&
                std::isfinite(y);
}

// The font is owned by this object, which is why copying is deleted: two copies would delete the
// same font. Gradient and texture images are not owned and are left alone.
cEnhancedText::~cEnhancedText() {
    delete mFont;
}

void cEnhancedText::Configure(const cWString& text, const nWindowingSystem::cVectorialFontInfo& font, double size,
                              double xScale, double spacing, double shear, double angle, double advanceScale,
                              int32_t justification, const cPoint2D& position, double pixelAspect, int32_t field,
                              const cTextLayer& face, bool outlineEnabled, double outlineWidth,
                              const cTextLayer& outline, bool shadowEnabled, double shadowDistance,
                              double shadowAngle, const cTextLayer& shadow) {
    SetAll(text, size, xScale, spacing, shear, angle, advanceScale, justification, position, pixelAspect, field, face,
           outlineEnabled, outlineWidth, outline, shadowEnabled, shadowDistance, shadowAngle, shadow);
    // mFontInfo still describes the font in use, because SetAll does not touch it. A font that
    // could not be made is therefore not tried again until one of these three values differs.
    if (font.mFaceName.Compare(mFontInfo.mFaceName) != 0 || font.mCharset != mFontInfo.mCharset ||
        font.mStyleFlags != mFontInfo.mStyleFlags)
        MakeFont(font);
    // Runs even when the font is kept, since the text may have changed.
    ConvertText();
    UpdateLayout();
}

// Only stores the values; the box, advance and pen start are stale until UpdateLayout runs. The
// layers are copied with their image pointers, so those images must stay alive for as long as
// Render may use them.
void cEnhancedText::SetAll(const cWString& text, double size, double xScale, double spacing, double shear,
                           double angle, double advanceScale, int32_t justification, const cPoint2D& position,
                           double pixelAspect, int32_t field, const cTextLayer& face, bool outlineEnabled,
                           double outlineWidth, const cTextLayer& outline, bool shadowEnabled, double shadowDistance,
                           double shadowAngle, const cTextLayer& shadow) {
    mText = text;
    mSize = size;
    mXScale = xScale;
    mSpacing = spacing;
    mShear = shear;
    mAngle = angle;
    mAdvanceScale = advanceScale;
    mJustification = justification;
    mPosition = position;
    mPixelAspect = pixelAspect;
    mField = field;
    mFace = face;
    mOutlineEnabled = outlineEnabled;
    mOutlineWidth = outlineWidth;
    mOutline = outline;
    mShadowEnabled = shadowEnabled;
    mShadowDistance = shadowDistance;
    mShadowAngle = shadowAngle;
    mShadow = shadow;
}

// The codes in mCodes came from the old font, so ConvertText must follow before anything is
// measured or drawn. mFont may end up null, and its users test for that.
void cEnhancedText::MakeFont(const nWindowingSystem::cVectorialFontInfo& font) {
    delete mFont;
    mFontInfo = font;
    mFont = font.CreateFont();
}

void cEnhancedText::ConvertText() {
    // Cleared first, so that without a font the list is empty and no codes from an earlier font
    // remain.
    mCodes.clear();
    if (mFont != nullptr)
        mCodes = mFont->TextToGlyphs(mText);
}

// Does not test mFont, so callers must have done so. The setting stays in the font until the next
// call, which affects later measuring and drawing alike.
void cEnhancedText::SetFontTransform(double size, double angle, double shear, double xScale, double aspect) {
    mFont->SetTextTransform(size, angle, shear, xScale, aspect);
}

// The one setter that has to convert the text again; the others change how the same glyphs are
// placed, so a new layout is enough for them.
void cEnhancedText::SetText(const cWString& text) {
    mText = text;
    ConvertText();
    UpdateLayout();
}

void cEnhancedText::SetSize(double size) {
    mSize = size;
    UpdateLayout();
}

void cEnhancedText::SetXScale(double xScale) {
    mXScale = xScale;
    UpdateLayout();
}

void cEnhancedText::SetSpacing(double spacing) {
    mSpacing = spacing;
    UpdateLayout();
}

void cEnhancedText::SetShear(double shear) {
    mShear = shear;
    UpdateLayout();
}

void cEnhancedText::SetAngle(double angle) {
    mAngle = angle;
    UpdateLayout();
}

void cEnhancedText::SetAdvanceScale(double advanceScale) {
    mAdvanceScale = advanceScale;
    UpdateLayout();
}

void cEnhancedText::SetJustification(int32_t justification) {
    mJustification = justification;
    UpdateLayout();
}

void cEnhancedText::SetPosition(const cPoint2D& position) {
    mPosition = position;
    UpdateLayout();
}

void cEnhancedText::SetPixelAspect(double pixelAspect) {
    mPixelAspect = pixelAspect;
    UpdateLayout();
}

void cEnhancedText::UpdateLayout() {
    // Zeroed first so that a text without a font has an empty box and no advance, which puts the
    // pen start at the position for each justification.
    mBoxLeft = mBoxTop = mBoxWidth = mBoxHeight = 0;
    mAdvance = cPoint2D();
    if (mFont != nullptr) {
        SetFontTransform(mSize, mAngle, mShear, mXScale, mPixelAspect);
        mFont->MeasureGlyphs(mCodes, mBoxWidth, mBoxHeight, mBoxLeft, mBoxTop, mAdvance.x, mAdvance.y, mSpacing, 1.0,
                             mAdvanceScale);
    }
    // The advance is a vector, so rotated text shifts along its own baseline. With the position at
    // x = 100 and an advance of 40, the pen starts at 100 for kStart, 60 for kEnd and 80 for
    // kCentred; other values are centred as well.
    if (mJustification == kStart)
        mOrigin = mPosition;
    else if (mJustification == kEnd)
        mOrigin = mPosition - mAdvance;
    else
        mOrigin = mPosition - mAdvance * 0.5;
}

void cEnhancedText::GetTextBox(double& left, double& top, double& width, double& height) const {
    left = mBoxLeft;
    top = mBoxTop;
    width = mBoxWidth;
    height = mBoxHeight;
}

bool cEnhancedText::GetBounds(int32_t imageWidth, int32_t imageHeight, cPoint2D* topLeft, cPoint2D* bottomRight) {
    const int32_t l = TextFloor(mOrigin.x + mBoxLeft);
    const int32_t t = TextFloor(mOrigin.y + mBoxTop);
    const int32_t r = TextCeil(mOrigin.x + mBoxLeft + mBoxWidth);
    const int32_t b = TextCeil(mOrigin.y + mBoxTop + mBoxHeight);
    // The margin is the largest reach of the three layers, not their sum. With an outline of width
    // 3 and blur 2, a shadow at distance 10 with blur 4 and a face blur of 1, it is max(5, 14, 1)
    // = 14.
    const double mx = std::max({mOutlineEnabled ? mOutline.blurX + mOutlineWidth : 0.0,
                                mShadowEnabled ? mShadow.blurX + mShadowDistance : 0.0, mFace.blurX});
    const double my = std::max({mOutlineEnabled ? mOutline.blurY + mOutlineWidth : 0.0,
                                mShadowEnabled ? mShadow.blurY + mShadowDistance : 0.0, mFace.blurY});
    mBounds[0] = l - TextFloor(mx);
    mBounds[1] = t - TextFloor(my);
    mBounds[2] = r + TextCeil(mx);
    mBounds[3] = b + TextCeil(my);
    if (topLeft != nullptr)
        *topLeft = cPoint2D(mBounds[0], mBounds[1]);
    if (bottomRight != nullptr)
        *bottomRight = cPoint2D(mBounds[2], mBounds[3]);
    // Bounds that merely touch the image's edge count as reaching into it. That can let through a
    // text with no visible pixel, which the clipping in the drawing passes then handles.
    return mBounds[0] <= imageWidth && mBounds[1] <= imageHeight && mBounds[2] >= 0 && mBounds[3] >= 0;
}

void cEnhancedText::GetGlyphPositions(cPoint2D& origin, cPoint2D& advance, cPoint2D& ascent,
                                      std::vector<cPoint2D>* points) {
    // Besides refreshing mOrigin, this puts the full transform into the font, and the metric calls
    // below depend on it.
    UpdateLayout();
    cPoint2D pen = mOrigin;
    if (points != nullptr) {
        points->clear();
        points->push_back(pen);
    }
    ascent = cPoint2D();
    if (mFont != nullptr) {
        double spacingX = mSpacing, spacingY = 0;
        // The spacing starts as a horizontal step and is turned by the font's transform in place,
        // so the extra gaps follow the text's direction.
        mFont->TransformPoint(1.0, spacingX, spacingY);
        for (size_t i = 0; i < mCodes.size(); ++i) {
            double ox = 0, oy = 0, ax = 0, ay = 0, w = 1, h = 1, kx = 0, ky = 0;
            mFont->GetGlyphMetrics(mCodes[i], 1.0, ox, oy, ax, ay, w, h);
            if (i + 1 < mCodes.size())
                mFont->GetGlyphKerning(mCodes[i], mCodes[i + 1], 1.0, kx, ky);
            // This walk has to match the one in EmitGlyphs, or the points would no longer lie
            // where the glyphs are drawn. The advance scale acts on the advance less the kerning
            // but not on the spacing: advance 20, kerning 2, scale 1.5 and transformed spacing 3
            // move the pen by 18 * 1.5 + 3 = 30.
            pen.x += (ax - kx) * mAdvanceScale + spacingX;
            pen.y += (ay - ky) * mAdvanceScale + spacingY;
            if (points != nullptr)
                points->push_back(pen);
        }
        mFont->GetAscent(1.0, ascent.x, ascent.y);
    }
    // With n codes `points` holds n + 1 entries; without a font it holds just the pen start, and
    // the advance is zero.
    origin = mOrigin;
    advance = pen - mOrigin;
}

// The font calls back through plain function pointers, so the object is recovered from mUserData,
// which EmitGlyphs sets. Outline points are relative to the glyph, and mPen moves them to their
// place in the image.
void cEnhancedText::MoveTo(nWindowingSystem::cVectorialFont* font, double x, double y) {
    auto* self = static_cast<cEnhancedText*>(font->mUserData);
    self->mConverter->Restart();
    self->mConverter->AddPoint(x + self->mPen.x, y + self->mPen.y);
}

void cEnhancedText::LineTo(nWindowingSystem::cVectorialFont* font, double x, double y) {
    auto* self = static_cast<cEnhancedText*>(font->mUserData);
    self->mConverter->AddPoint(x + self->mPen.x, y + self->mPen.y);
}

void cEnhancedText::Close(nWindowingSystem::cVectorialFont* font) {
    static_cast<cEnhancedText*>(font->mUserData)->mConverter->CloseContour();
}

// Needs a font; both callers check for one. Without a matte all outlines gather in the converter,
// which is what the GetBounds that reads their extent wants.
void cEnhancedText::EmitGlyphs(cPolygonScanConverter& converter, double x, double y, cMask16Block* matte) {
    SetFontTransform(mSize, mAngle, mShear, mXScale, mPixelAspect);
    mConverter = &converter;
    mFont->mUserData = this;
    mFont->mMoveTo = &MoveTo;
    mFont->mLineTo = &LineTo;
    mFont->mClose = &Close;
    double spacingX = mSpacing, spacingY = 0;
    mFont->TransformPoint(1.0, spacingX, spacingY);
    mPen = cPoint2D(x, y);
    for (size_t i = 0; i < mCodes.size(); ++i) {
        double drawnX = 0, drawnY = 0;
        // The outline callbacks read mPen, so the glyph must be drawn before the pen moves on. The
        // drawn advance is ignored: the step is worked out below, with kerning, advance scale and
        // spacing.
        mFont->DrawGlyph(mCodes[i], 1.0, drawnX, drawnY);
        double ox = 0, oy = 0, ax = 0, ay = 0, w = 1, h = 1, kx = 0, ky = 0;
        mFont->GetGlyphMetrics(mCodes[i], 1.0, ox, oy, ax, ay, w, h);
        // The last glyph has no right neighbour, so its kerning stays zero.
        if (i + 1 < mCodes.size())
            mFont->GetGlyphKerning(mCodes[i], mCodes[i + 1], 1.0, kx, ky);
        mPen.x += (ax - kx) * mAdvanceScale + spacingX;
        mPen.y += (ay - ky) * mAdvanceScale + spacingY;
        if (matte != nullptr) {
            // One glyph at a time: where glyphs overlap the matte keeps the larger coverage.
            FillPolygonMask(matte, &converter, 0);
            // Without this the next fill would take in the outlines of the earlier glyphs again.
            converter.Reset();
        }
    }
    // The converter belongs to the caller and may be gone once this returns, so neither the font
    // nor this object keeps a way to reach it.
    mFont->mMoveTo = nullptr;
    mFont->mLineTo = nullptr;
    mFont->mClose = nullptr;
    mFont->mUserData = nullptr;
    mConverter = nullptr;
}

// Adds to what the matte already holds, so callers wanting fresh coverage must clear it first, as
// RenderLayers does.
void cEnhancedText::BuildCoverage(double x, double y) {
    if (mFont == nullptr || mCoverage == nullptr || !mCoverage->HasSamples())
        return;
    // 256 sub-rows: a horizontal edge's coverage is then within half a 255th of its exact area.
    cPolygonScanConverter converter(mCoverage->mHeight, kCoverageSubRows);
    EmitGlyphs(converter, x, y, mCoverage);
}

bool cEnhancedText::GetBounds(int32_t width, int32_t height, int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) {
    if (!mDrawable || mFont == nullptr || width <= 0 || height <= 0)
        return false;
    // Only the extent is read from this converter and no coverage is made from it, so it gets by
    // with far fewer sub-rows than BuildCoverage uses.
    cPolygonScanConverter converter(height, 32);
    EmitGlyphs(converter, mOrigin.x, mOrigin.y, nullptr);
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    // A box wholly above the image is not caught here: its negative bottom becomes y1 and fails
    // the final y0 <= y1. The outputs are written only when this test passes.
    if (!converter.GetExtent(left, top, right, bottom) || right < 0 || left >= width || top >= height)
        return false;
    x0 = std::max(left, 0);
    y0 = std::max(top, 0);
    x1 = std::min(right, width - 1);
    y1 = std::min(bottom, height - 1);
    return x0 <= x1 && y0 <= y1;
}

bool cEnhancedText::Draw(cRGBABlock& image) {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // The ink is located first, so a caption outside the image costs no allocation of the three
    // full-size buffers below.
    if (!image.HasPixels() || !GetBounds(image.Width(), image.Height(), x0, y0, x1, y1))
        return false;
    cRGBABlock work(image.Width(), image.Height());
    cMask16Block coverage(image.Width(), image.Height(), 1);
    cMask16Block second(image.Width(), image.Height(), 1);
    if (!work.HasPixels() || !coverage.HasSamples() || !second.HasSamples())
        return false;
    Render(&image, &work, &coverage, &second);
    return true;
}

void cEnhancedText::Render(cRGBABlock* destination, cRGBABlock* work, cMask16Block* coverage, cMask16Block* second) {
    if (!mDrawable || destination == nullptr || work == nullptr || coverage == nullptr || second == nullptr ||
        !destination->HasPixels() || !work->HasPixels() || !coverage->HasSamples() || !second->HasSamples())
        return;
    // Every target must have the destination's size: the passes index them with the same boxes.
    const int32_t w = destination->Width(), h = destination->Height();
    if (work->Width() != w || work->Height() != h || coverage->mWidth != w || coverage->mHeight != h ||
        second->mWidth != w || second->mHeight != h)
        return;
    mDestination = destination;
    mWork = work;
    mCoverage = coverage;
    mSecond = second;
    // The two-argument call picks the overload that measures the text box with its layer margins,
    // not the one that traces the outlines.
    if (GetBounds(w, h))
        RenderLayers();
}

void cEnhancedText::RenderLayers() {
    const int32_t W = mDestination->Width();
    const int32_t H = mDestination->Height();
    const cPoint2D o = mOrigin;
    const double l = mBoxLeft, t = mBoxTop, w = mBoxWidth, h = mBoxHeight;

    // The face's box, with two spare pixels beyond its blur on each side. It may reach outside the
    // image; the shadow and outline boxes are derived from it and clamped separately.
    const int32_t x0 = TextFloor(o.x + l - mFace.blurX - 2);
    const int32_t y0 = TextFloor(o.y + t - mFace.blurY - 2);
    const int32_t x1 = TextCeil(o.x + l + w + mFace.blurX + 2);
    const int32_t y1 = TextCeil(o.y + t + h + mFace.blurY + 2);

    // The widening radii never drop below one pixel, and the vertical one is divided by the pixel
    // aspect. A width of 4 at aspect 2 gives rx = 4 and ry = 2; a width of 0 gives at least 1 for
    // both.
    const double rx = std::max(mOutlineWidth, 1.0);
    const double ry = std::max(mOutlineWidth / mPixelAspect, 1.0);
    const int32_t ox = TextCeil(rx);
    const int32_t oy = TextCeil(ry);

    if (mShadowEnabled) {
        // Image rows run downwards, so the sine is negated to make positive angles turn upwards:
        // at aspect 1, distance 10 and a quarter turn give dx of about 0 and dy = -10.
        const double dx = std::cos(mShadowAngle) * mShadowDistance;
        const double dy = -std::sin(mShadowAngle) * mShadowDistance / mPixelAspect;
        // The face box moved by the shadow's offset, then enlarged by its blur, the outline's
        // reach and one pixel.
        const int32_t sx0 = std::max(0, x0 - 1 + TextCeil(dx) - TextCeil(mShadow.blurX) - ox);
        const int32_t sy0 = std::max(0, y0 - 1 + TextCeil(dy) - TextCeil(mShadow.blurY) - oy);
        const int32_t sx1 = std::min(W - 1, x1 + TextCeil(dx) + TextCeil(mShadow.blurX) + ox + 1);
        const int32_t sy1 = std::min(H - 1, y1 + TextCeil(dy) + TextCeil(mShadow.blurY) + oy + 1);
        mCoverage->Clear();
        BuildCoverage(o.x + dx, o.y + dy);
        // Either branch leaves the shadow's shape in mSecond. With an outline the shadow is cast
        // by the widened glyphs, softened by the outline's own blur before the shadow's blur is
        // added.
        if (mOutlineEnabled) {
            if (sx0 <= sx1 && sy0 <= sy1)
                mCoverage->DilateRect(mSecond, rx, ry, sx0, sy0, sx1 - sx0 + 1, sy1 - sy0 + 1, kDilateWeighted);
            if (BlurCounts(mOutline))
                BlurMatte(mSecond, mOutline.blurX, mOutline.blurY, sx0, sy0, sx1, sy1);
        } else {
            cMask16Block::CopyRectTo(mCoverage, 0, 0, mSecond, 0, 0, W, H);
        }
        // BuildCoverage keeps the larger value, so shadow coverage left here would show up in the
        // face. mSecond already has its copy.
        ClearMatteRect(mCoverage, sx0 - 1, sy0 - 1, sx1 + 1, sy1 + 1);
        if (BlurCounts(mShadow))
            BlurMatte(mSecond, mShadow.blurX, mShadow.blurY, sx0, sy0, sx1, sy1);
        mWork->Clear();
        FillLayer(mShadow, mSecond, o.x + dx, o.y + dy, mOutline.blurX + mShadow.blurX + mOutlineWidth,
                  mOutline.blurY + mShadow.blurY + mOutlineWidth);
        CompositeRows(mDestination, mField, sx0, sy0, sx1 - sx0 + 1, sy1 - sy0 + 1);
        // The layers share the work image, and the boxes composited can be larger than the boxes
        // filled. Shadow pixels left behind would be blended a second time with the outline or the
        // face.
        ClearImageRect(mWork, sx0 - 1, sy0 - 1, sx1 + 1, sy1 + 1);
    } else {
        mCoverage->Clear();
        mWork->Clear();
    }

    // This coverage serves twice: the outline is widened from it and has it cut out, then the face
    // is filled through it. The outline pass must therefore leave mCoverage unchanged.
    BuildCoverage(o.x, o.y);

    if (mOutlineEnabled) {
        const int32_t ox0 = std::max(0, x0 - ox - 1);
        const int32_t oy0 = std::max(0, y0 - oy - 1);
        const int32_t ox1 = std::min(W - 1, x1 + ox + 1);
        const int32_t oy1 = std::min(H - 1, y1 + oy + 1);
        if (ox0 <= ox1 && oy0 <= oy1) {
            mCoverage->DilateRect(mSecond, rx, ry, ox0, oy0, ox1 - ox0 + 1, oy1 - oy0 + 1, kDilateWeighted);
            // The dilation never falls below the coverage, so what is left is the ring around the glyphs.
            for (int32_t y = oy0; y <= oy1; ++y) {
                // Where a glyph is solid, 65535 - 65535 leaves no outline under the face; at an
                // edge pixel with coverage 20000 and a full widened value, 45535 is left.
                uint16_t* ring = mSecond->Row(y);
                const uint16_t* inner = mCoverage->Row(y);
                for (int32_t x = ox0; x <= ox1; ++x)
                    ring[x] = uint16_t(std::max(int32_t(ring[x]) - int32_t(inner[x]), 0));
            }
            // Blurring comes after the cut, so the ring softens inwards as well as outwards.
            if (BlurCounts(mOutline))
                BlurMatte(mSecond, mOutline.blurX, mOutline.blurY, ox0, oy0, ox1, oy1);
            FillLayer(mOutline, mSecond, o.x, o.y, mOutlineWidth + mOutline.blurX, mOutlineWidth + mOutline.blurY);
            CompositeRows(mDestination, mField, ox0, oy0, ox1 - ox0 + 1, oy1 - oy0 + 1);
            ClearImageRect(mWork, ox0 - 1, oy0 - 1, ox1 + 1, oy1 + 1);
        }
    }

    // The face is the last layer and nothing below needs the sharp coverage, so it is blurred in
    // place.
    if (BlurCounts(mFace))
        BlurMatte(mCoverage, mFace.blurX, mFace.blurY, x0, y0, x1, y1);
    FillLayer(mFace, mCoverage, o.x, o.y, mFace.blurX, mFace.blurY);
    CompositeRows(mDestination, mField, x0, y0, x1 - x0 + 1, y1 - y0 + 1);
}

// A gradient or texture without a usable image falls back to the layer's plain colour, so the
// layer is still drawn.
void cEnhancedText::FillLayer(const cTextLayer& layer, const cMask16Block* matte, double penX, double penY,
                              double marginX, double marginY) {
    if (layer.fillKind == 1 && layer.gradient != nullptr && layer.gradient->HasPixels())
        FillGradient(matte, mWork, penX, penY, layer.gradient, layer.gradientAngle, marginX, marginY);
    else if (layer.fillKind == 2 && layer.texture != nullptr && layer.texture->HasPixels())
        FillTexture(matte, mWork, penX, penY, layer.texture, marginX, marginY);
    else
        FillColour(matte, mWork, penX, penY, layer.colour, marginX, marginY);
}

// Rounds outwards to take in partly covered pixels: a pen at 100, box left at 2.5 and margin 3
// start at 99. It clips to the size of mCoverage, which Render has checked against the other
// targets.
bool cEnhancedText::LayerBox(double penX, double penY, double marginX, double marginY, int32_t& x0, int32_t& y0,
                             int32_t& x1, int32_t& y1) const {
    x0 = TextFloor(penX + mBoxLeft - marginX);
    y0 = TextFloor(penY + mBoxTop - marginY);
    x1 = TextCeil(penX + mBoxLeft + mBoxWidth + marginX);
    y1 = TextCeil(penY + mBoxTop + mBoxHeight + marginY);
    return ClipTextBox(x0, y0, x1, y1, mCoverage->mWidth, mCoverage->mHeight);
}

void cEnhancedText::FillColour(const cMask16Block* matte, cRGBABlock* work, double penX, double penY,
                               cRGBAPixel colour, double marginX, double marginY) {
    int32_t x0, y0, x1, y1;
    if (!LayerBox(penX, penY, marginX, marginY, x0, y0, x1, y1))
        return;
    for (int32_t y = y0; y <= y1; ++y) {
        const uint16_t* m = matte->Row(y);
        cRGBAPixel* row = work->Pixels() + int64_t(y) * work->Width();
        for (int32_t x = x0; x <= x1; ++x) {
            // Maps coverage onto 0 to 256, so that full coverage gives the colour back exactly
            // after the shift. Coverage 32768 gives k = 128 and turns a channel of 200 into 100;
            // coverage below 256 gives a clear pixel. The product stays below 2^24, well within 32
            // bits.
            const uint32_t k = uint32_t(m[x]) * 256u / 65535u;
            row[x] = k == 0 ? cRGBAPixel{}
                            : cRGBAPixel{uint8_t((colour.b * k) >> 8), uint8_t((colour.g * k) >> 8),
                                         uint8_t((colour.r * k) >> 8), uint8_t((colour.a * k) >> 8)};
        }
    }
}

void cEnhancedText::FillGradient(const cMask16Block* matte, cRGBABlock* work, double penX, double penY,
                                 const cRGBABlock* gradient, double gradientAngle, double marginX, double marginY) {
    MapOntoText(matte, work, penX, penY, gradient, true, gradientAngle, marginX, marginY);
}

void cEnhancedText::FillTexture(const cMask16Block* matte, cRGBABlock* work, double penX, double penY,
                                const cRGBABlock* texture, double marginX, double marginY) {
    MapOntoText(matte, work, penX, penY, texture, false, 0, marginX, marginY);
}

void cEnhancedText::MapOntoText(const cMask16Block* matte, cRGBABlock* work, double penX, double penY,
                                const cRGBABlock* image, bool gradient, double gradientAngle, double marginX,
                                double marginY) {
    int32_t bx0, by0, bx1, by1;
    if (!LayerBox(penX, penY, marginX, marginY, bx0, by0, bx1, by1) || mFont == nullptr)
        return;
    for (int32_t y = by0; y <= by1; ++y) {
        const uint16_t* m = matte->Row(y);
        cRGBAPixel* row = work->Pixels() + int64_t(y) * work->Width();
        // Pixels with no coverage are skipped, not cleared, so the work image has to be empty here
        // beforehand. The rest become premultiplied white at their coverage, the shape that the
        // mapping below fills with the image's colours.
        for (int32_t x = bx0; x <= bx1; ++x)
            if (m[x] != 0) {
                const uint8_t g = uint8_t(m[x] >> 8);
                row[x] = {g, g, g, g};
            }
    }

    // The box of the text upright, unstretched and on square pixels, centred on the middle of its advance.
    double w = 0, h = 0, l = 0, t = 0, ax = 0, ay = 0;
    // Rotation, horizontal scale and pixel aspect are left out here and applied to the corners
    // later; the slant stays in, as it changes the width of the upright box.
    SetFontTransform(mSize, 0, mShear, 1, 1);
    mFont->MeasureGlyphs(mCodes, w, h, l, t, ax, ay, mSpacing, 1.0, mAdvanceScale);
    const double m = std::max(marginX, marginY);
    const double X0 = l - ax / 2 - m;
    const double Y0 = t - ay / 2 - m;
    const double X1 = X0 + w + 2 * m + 2;
    const double Y1 = Y0 + h + 2 * m;

    // Turned and stretched like the text: K0 lower left, K1 lower right, K2 upper right, K3 upper left.
    SetFontTransform(1, mAngle, 0, mXScale, 1);
    cPoint2D k[4] = {{X0, -Y1}, {X1, -Y1}, {X1, -Y0}, {X0, -Y0}};
    for (cPoint2D& p : k)
        mFont->TransformPoint(1.0, p.x, p.y);
    // Puts the text's own transform back, since Font() hands this same font to callers.
    SetFontTransform(mSize, mAngle, mShear, mXScale, mPixelAspect);

    cPoint2D q[4] = {k[0], k[1], k[2], k[3]};
    if (gradient) {
        // The text's rotation is added, so the gradient turns with the text. u runs along the
        // gradient and v across it.
        const double theta = gradientAngle + mAngle;
        const cPoint2D u(std::cos(theta), -std::sin(theta));
        const cPoint2D v(std::sin(theta), std::cos(theta));
        // The length of the text's quad as seen along a direction. For an upright quad of 200 x
        // 50, theta 0 gives r = 200 and r2 = 50; a quarter turn swaps them. The gradient thus
        // spans the whole text at each angle.
        auto spread = [&k](const cPoint2D& d) {
            double lo = k[0].x * d.x + k[0].y * d.y, hi = lo;
            for (const cPoint2D& p : k) {
                const double f = p.x * d.x + p.y * d.y;
                lo = std::min(lo, f);
                hi = std::max(hi, f);
            }
            return hi - lo;
        };
        const double r = spread(u);
        const double r2 = spread(v);
        const cPoint2D c = (k[0] + k[1] + k[2] + k[3]) * 0.25;
        q[0] = c - u * (r / 2) - v * (r2 / 2);
        q[1] = c + u * (r / 2) - v * (r2 / 2);
        q[2] = c + u * (r / 2) + v * (r2 / 2);
        q[3] = c - u * (r / 2) + v * (r2 / 2);
    }
    // The quad was built around the middle of the advance, so the pen plus half the real advance
    // moves it onto the drawn text. The pixel aspect is applied here, to the quad alone, because
    // pen and advance already include it.
    for (cPoint2D& p : q)
        p = cPoint2D(p.x + penX + mAdvance.x / 2, p.y / mPixelAspect + penY + mAdvance.y / 2);
    // The constructor does the mapping. The work image is both the shape to keep and the target,
    // so the grey coverage must be in place before this.
    nImage8::cPerspectiveWrappingPixel map(image, work, q[0], q[1], q[2], q[3], 0, mField, kPaintInside, 256, false);
}

void cEnhancedText::CompositeRows(cRGBABlock* destination, int32_t field, int32_t x, int32_t y, int32_t width,
                                  int32_t height) {
    int32_t x0 = x, y0 = y, x1 = x + width - 1, y1 = y + height - 1;
    if (!ClipTextBox(x0, y0, x1, y1, destination->Width(), destination->Height()))
        return;
    for (int32_t row = y0; row <= y1; ++row) {
        if (!TextRowInField(row, field))
            continue;
        // One offset serves both images because Render insists that they have the same size.
        const int64_t at = int64_t(row) * destination->Width() + x0;
        BlendSpanColor(mWork->Pixels() + at, destination->Pixels() + at, x1 - x0 + 1, 256);
    }
}

} // namespace nRender8
