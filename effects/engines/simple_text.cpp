/*
 * Draws one line of text over a filled box in an image. RenderSimpleText checks its arguments,
 * then takes one engine through a fixed order: the constructor makes the font and measures the
 * text, PlaceOrigin derives the pen start from those measures, and the box is drawn before the
 * glyphs that lie on it. Both shapes become polygons in a scan converter, and ComposeCoverage
 * blends them into the target. The font hands its outlines back through static callbacks, which
 * find the engine in the font's user data.
 */
#include "effects/engines/simple_text.h"

#include <algorithm>
#include <cmath>

#include "effects/engines/internal/engine_pixels.h"
#include "foundation/polygon_scan_converter.h"

namespace nRender8 {

namespace {

// The characters whose widest advance every character takes with fixed digits.
constexpr char16_t kDigitCharacters[] = u":0123456789";

} // namespace

cSimpleText::cSimpleText(cRGBABlock* target, const cWString& text, const nWindowingSystem::cVectorialFontInfo& font,
                         double size, double anchorX, double anchorY, cRGBAPixel textColour,
                         cRGBAPixel backgroundColour, double pixelAspect, bool fixedDigits)
    : mTarget(target), mAnchorX(anchorX), mAnchorY(anchorY), mSize(size), mTextColour(textColour),
      mBackgroundColour(backgroundColour), mFontInfo(font), mText(text),
      mPixelAspect(pixelAspect > 0.0 ? pixelAspect : 1.0), mFixedDigits(fixedDigits ? 1 : 0) {
    mFont.reset(mFontInfo.CreateFont());
    if (mFont) {
        mCodes = mFont->TextToGlyphs(mText);
        // Must come before Measure, which asks for its metrics at scale 1.0 and so gets the size
        // and pixel aspect only through this transform.
        mFont->SetTextTransform(mSize, 0.0, 0.0, 1.0, mPixelAspect);
        Measure();
    }
    // Added after Measure, which assigns both values afresh. Without a font they are still 0 here,
    // so at size 40 the box is 8 x 8 and DrawBackground still fills it.
    mWidth += 0.2 * mSize;
    mHeight += 0.2 * mSize;
}

cSimpleText::~cSimpleText() = default;

// Dereferences mFont unchecked, so the constructor calls it only when a font was made.
void cSimpleText::Measure() {
    double offsetX, offsetY, advanceX, advanceY, w, h;
    if (mFixedDigits) {
        for (const char16_t* c = kDigitCharacters; *c != 0; ++c) {
            advanceX = advanceY = 0.0;
            mFont->GetCharMetrics(*c, 1.0, offsetX, offsetY, advanceX, advanceY, w, h);
            mDigitAdvanceX = std::max(mDigitAdvanceX, advanceX);
        }
        mDigitAdvanceY = 0.0;
        // The width depends on the text's length alone: 11 characters at a widest advance of 25
        // give 275, whichever digits they are.
        mWidth = mText.Length() * mDigitAdvanceX;
    } else {
        mWidth = 0.0;
        for (size_t i = 0; i < mCodes.size(); ++i) {
            advanceX = advanceY = 0.0;
            mFont->GetGlyphMetrics(mCodes[i], 1.0, offsetX, offsetY, advanceX, advanceY, w, h);
            double kernX = 0.0, kernY = 0.0;
            // Kerning belongs to a pair, so the last glyph has none. It is subtracted: advances of
            // 27 and 27 with a kern of 3 give a width of 51.
            if (i + 1 < mCodes.size())
                mFont->GetGlyphKerning(mCodes[i], mCodes[i + 1], 1.0, kernX, kernY);
            mWidth += advanceX - kernX;
        }
    }
    double x = 0.0, y = 0.0;
    mFont->GetAscent(1.0, x, y);
    mAscent = std::fabs(y);
    x = y = 0.0;
    mFont->GetDescent(1.0, x, y);
    mDescent = std::fabs(y);
    mHeight = mAscent + mDescent;
}

// Reads the width with its margin already included. With size 40, width 48, descent 10 and anchor
// (100, 80), the pen starts at x = 100 - 24 + 4 = 80 and y = 80 - 10 - 4 - 2 = 64.
void cSimpleText::PlaceOrigin() {
    const double m = 0.1 * mSize;
    mOriginX = mAnchorX - mWidth / 2 + m;
    mOriginY = mAnchorY - mDescent - m - 2;
}

void cSimpleText::ComposeCoverage(const cPolygonScanConverter& converter, cRGBAPixel colour) {
    int32_t left, first, right, last;
    const int32_t width = mTarget->Width();
    if (!converter.GetExtent(left, first, right, last) || width < 1)
        return;
    // The converter's extent can reach beyond the image, so the rows are clamped before Row is
    // called; columns need no clamp because coverage is requested for exactly 0 to width - 1.
    first = std::max(first, 0);
    last = std::min(last, mTarget->Height() - 1);
    std::vector<float> coverage(static_cast<size_t>(width));
    for (int32_t y = first; y <= last; ++y) {
        if (!converter.RowCoverage(y, 0, width, coverage.data(), true))
            continue;
        cRGBAPixel* row = mTarget->Row(y);
        for (int32_t x = 0; x < width; ++x) {
            // The weight runs from 0 to 256, not 255, so that full coverage gives back the colour
            // exactly after the division by 256. Half coverage of a channel of 255 gives 255 x 128
            // / 256 = 127.
            const uint32_t w = uint32_t(std::clamp(coverage[size_t(x)], 0.0f, 1.0f) * 256.0f);
            if (w == 0)
                continue;
            const cRGBAPixel s{uint8_t(colour.b * w / 256), uint8_t(colour.g * w / 256), uint8_t(colour.r * w / 256),
                               uint8_t(colour.a * w / 256)};
            // What stays of the pixel follows from the alpha already scaled by coverage, so a soft
            // edge of an opaque colour lets the image through: alpha 127 keeps 128 parts of 255.
            const uint32_t keep = 255u - s.a;
            auto over = [keep](uint8_t top, uint8_t under) {
                // The sum can pass 255 when a colour channel is larger than its alpha, for example
                // 200 over 100 with alpha 0, and would wrap around without the limit below.
                const uint32_t v = top + ScaleRounded255(under, keep);
                return uint8_t(v > 255u ? 255u : v);
            };
            const cRGBAPixel p = row[x];
            row[x] = cRGBAPixel{over(s.b, p.b), over(s.g, p.g), over(s.r, p.r), over(s.a, p.a)};
        }
    }
}

void cSimpleText::DrawBackground() {
    cPolygonScanConverter converter(mTarget->Height(), 0);
    const double x0 = mAnchorX - mWidth / 2;
    const double x1 = mAnchorX + mWidth / 2;
    const double y0 = mAnchorY - mHeight;
    const double y1 = mAnchorY;
    converter.Restart();
    converter.AddPoint(x0, y0);
    converter.AddPoint(x1, y0);
    converter.AddPoint(x1, y1);
    converter.AddPoint(x0, y1);
    converter.CloseContour();
    ComposeCoverage(converter, mBackgroundColour);
}

// Outline points arrive relative to the glyph, so the pen position is added here. Restart runs for
// each contour of each glyph while DrawGlyphs composes once at the end, so it must begin a new
// contour and leave the finished ones in place.
void cSimpleText::OnMoveTo(nWindowingSystem::cVectorialFont* font, double x, double y) {
    auto* engine = static_cast<cSimpleText*>(font->mUserData);
    engine->mConverter->Restart();
    engine->mConverter->AddPoint(x + float(engine->mPenX), y + float(engine->mPenY));
}

void cSimpleText::OnLineTo(nWindowingSystem::cVectorialFont* font, double x, double y) {
    auto* engine = static_cast<cSimpleText*>(font->mUserData);
    engine->mConverter->AddPoint(x + float(engine->mPenX), y + float(engine->mPenY));
}

void cSimpleText::OnClose(nWindowingSystem::cVectorialFont* font) {
    static_cast<cSimpleText*>(font->mUserData)->mConverter->CloseContour();
}

void cSimpleText::DrawGlyphs() {
    if (!mFont || mCodes.empty())
        return;
    // One converter collects the outlines of the whole text, so translucent text is blended with
    // the target once and not glyph by glyph.
    cPolygonScanConverter converter(mTarget->Height(), 0);
    mConverter = &converter;
    mFont->mUserData = this;
    mFont->mMoveTo = OnMoveTo;
    mFont->mLineTo = OnLineTo;
    mFont->mClose = OnClose;
    // PlaceOrigin must have run by now; otherwise the pen starts at (0, 0), the fields' initial
    // value.
    mPenX = mOriginX;
    mPenY = mOriginY;
    for (size_t i = 0; i < mCodes.size(); ++i) {
        double advanceX = 0.0, advanceY = 0.0;
        mFont->DrawGlyph(mCodes[i], 1.0, advanceX, advanceY);
        // The glyph is drawn at its own shape and only the step after it is replaced, so a narrow
        // colon begins at the left of a digit-wide cell.
        if (mFixedDigits) {
            advanceX = mDigitAdvanceX;
            advanceY = mDigitAdvanceY;
        } else if (i + 1 < mCodes.size()) {
            double kernX = 0.0, kernY = 0.0;
            mFont->GetCharKerning(mCodes[i] & 0xFFFF, mCodes[i + 1] & 0xFFFF, 1.0, kernX, kernY);
            advanceX -= kernX;
            advanceY -= kernY;
        }
        mPenX += advanceX;
        mPenY += advanceY;
    }
    // The converter is local to this method, so the callbacks and both pointers are cleared before
    // it goes out of scope.
    mFont->mMoveTo = nullptr;
    mFont->mLineTo = nullptr;
    mFont->mClose = nullptr;
    mFont->mUserData = nullptr;
    mConverter = nullptr;
    ComposeCoverage(converter, mTextColour);
}

void RenderSimpleText(cRGBABlock* target, const cWString* text, const nWindowingSystem::cVectorialFontInfo* font,
                      double size, const double* position, const cRGBAPixel* textColour,
                      const cRGBAPixel* backgroundColour, double pixelAspect, bool fixedDigits) {
    // A NaN or infinite size or position would spread into every coordinate of the box and the
    // pen, so it ends the call here. The pixel aspect is left to the constructor, where NaN also
    // fails the comparison with 0 and becomes 1.
    if (target == nullptr || !target->HasPixels() || target->Height() < 1 || text == nullptr || font == nullptr ||
        position == nullptr || textColour == nullptr || backgroundColour == nullptr || !std::isfinite(size) ||
        !std::isfinite(position[0]) || !std::isfinite(position[1]))
        return;
    cSimpleText engine(target, *text, *font, size, position[0], position[1], *textColour, *backgroundColour,
                       pixelAspect, fixedDigits);
    engine.PlaceOrigin();
    engine.DrawBackground();
    engine.DrawGlyphs();
}

} // namespace nRender8
