#include "image/enhanced_text.h"

#include <algorithm>
#include <cmath>

#include "image/outline_font.h"
#include "image/rgba_block.h"

namespace nRender8 {

namespace {

// Samples per pixel row: the coverage of a pixel is the mean over these scanlines of the span lengths in it.
constexpr int32_t kSubRows = 4;

// Collects the outlines the font emits, moved to the pen position.
struct cOutlineSink {
    std::vector<cEnhancedText::cEdge>* edges = nullptr;
    double penX = 0.0;
    double penY = 0.0;
    double startX = 0.0, startY = 0.0;
    double lastX = 0.0, lastY = 0.0;
    bool open = false;

    void Line(double x, double y) {
        if (y != lastY) {
            edges->push_back({lastX, lastY, x, y, y > lastY ? 1 : -1});
        }
        lastX = x;
        lastY = y;
    }
};

cOutlineSink* SinkOf(nWindowingSystem::cVectorialFont* font) {
    return static_cast<cOutlineSink*>(font->mUserData);
}

void SinkMoveTo(nWindowingSystem::cVectorialFont* font, double x, double y) {
    cOutlineSink* sink = SinkOf(font);
    if (sink->open) {
        sink->Line(sink->startX, sink->startY);
    }
    sink->startX = sink->lastX = sink->penX + x;
    sink->startY = sink->lastY = sink->penY + y;
    sink->open = true;
}

void SinkLineTo(nWindowingSystem::cVectorialFont* font, double x, double y) {
    SinkOf(font)->Line(SinkOf(font)->penX + x, SinkOf(font)->penY + y);
}

void SinkClose(nWindowingSystem::cVectorialFont* font) {
    cOutlineSink* sink = SinkOf(font);
    if (sink->open) {
        sink->Line(sink->startX, sink->startY);
        sink->open = false;
    }
}

} // namespace

cEnhancedText::cEnhancedText(const cWString& text, const cWString& fontName, double size, uint32_t colour, double x,
                             double y, int32_t alignment, double scale)
    : mText(text), mFontName(fontName), mSize(size), mColour(colour), mX(x), mY(y), mAlignment(alignment),
      mScale(scale) {}

cEnhancedText::~cEnhancedText() = default;

// The outlines of the text laid out along its baseline, placed by the alignment.
bool cEnhancedText::Build() {
    if (mBuilt) {
        return !mEdges.empty();
    }
    mBuilt = true;
    if (mText.IsEmpty() || !(mSize > 0.0) || !(mScale > 0.0) || !std::isfinite(mX) || !std::isfinite(mY)) {
        return false;
    }
    const nWindowingSystem::cVectorialFontInfo info(mFontName, nWindowingSystem::kFontCharsetAnsi, 0);
    std::unique_ptr<nWindowingSystem::cTTFont> font(info.CreateFont());
    if (font == nullptr || !font->IsValid()) {
        return false;
    }
    font->SetTextTransform(1.0, 0.0, 0.0, 1.0, 1.0);
    const double pixels = mSize * mScale;
    cOutlineSink sink;
    sink.edges = &mEdges;
    font->mUserData = &sink;
    font->mMoveTo = SinkMoveTo;
    font->mLineTo = SinkLineTo;
    font->mClose = SinkClose;
    const std::vector<int32_t> codes = font->TextToGlyphs(mText);
    // Each glyph's step along the line (its advance and the kerning with the next), taken from its metrics so that
    // a glyph without an outline (a blank) still moves the pen; their sum places a right-aligned line.
    std::vector<double> steps(codes.size(), 0.0);
    double advance = 0.0;
    for (size_t i = 0; i < codes.size(); ++i) {
        double ox = 0, oy = 0, ax = 0, ay = 0, w = 0, h = 0;
        font->GetGlyphMetrics(codes[i], pixels, ox, oy, ax, ay, w, h);
        steps[i] = ax;
        if (i + 1 < codes.size()) {
            double kx = 0, ky = 0;
            font->GetGlyphKerning(codes[i], codes[i + 1], pixels, kx, ky);
            steps[i] += kx;
        }
        advance += steps[i];
    }
    sink.penX = mAlignment == kAlignRight ? mX - advance : mX;
    sink.penY = mY;
    for (size_t i = 0; i < codes.size(); ++i) {
        double ax = 0, ay = 0;
        font->DrawGlyph(codes[i], pixels, ax, ay);
        SinkClose(font.get());
        sink.penX += steps[i];
    }
    font->mUserData = nullptr;
    return !mEdges.empty();
}

bool cEnhancedText::GetBounds(int32_t width, int32_t height, int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) {
    if (!Build() || width <= 0 || height <= 0) {
        return false;
    }
    double left = mEdges[0].x0, right = left, top = mEdges[0].y0, bottom = top;
    for (const cEdge& e : mEdges) {
        left = std::min({left, e.x0, e.x1});
        right = std::max({right, e.x0, e.x1});
        top = std::min({top, e.y0, e.y1});
        bottom = std::max({bottom, e.y0, e.y1});
    }
    x0 = int32_t(std::clamp(std::floor(left), 0.0, double(width - 1)));
    y0 = int32_t(std::clamp(std::floor(top), 0.0, double(height - 1)));
    x1 = int32_t(std::clamp(std::ceil(right) - 1, 0.0, double(width - 1)));
    y1 = int32_t(std::clamp(std::ceil(bottom) - 1, 0.0, double(height - 1)));
    return right > 0.0 && bottom > 0.0 && left < width && top < height && x0 <= x1 && y0 <= y1;
}

bool cEnhancedText::Draw(cRGBABlock& image) {
    int32_t bx0 = 0, by0 = 0, bx1 = 0, by1 = 0;
    if (!image.HasPixels() || !GetBounds(image.Width(), image.Height(), bx0, by0, bx1, by1)) {
        return false;
    }
    const int32_t span = bx1 - bx0 + 1;
    std::vector<double> coverage(size_t(span) + 1, 0.0);
    std::vector<std::pair<double, int32_t>> crossings;
    const cRGBAPixel colour = ArgbPixel(mColour);
    for (int32_t row = by0; row <= by1; ++row) {
        std::fill(coverage.begin(), coverage.end(), 0.0);
        for (int32_t sub = 0; sub < kSubRows; ++sub) {
            const double y = row + (sub + 0.5) / kSubRows;
            crossings.clear();
            for (const cEdge& e : mEdges) {
                const double low = std::min(e.y0, e.y1);
                const double high = std::max(e.y0, e.y1);
                if (y < low || y >= high) {
                    continue;
                }
                const double t = (y - e.y0) / (e.y1 - e.y0);
                crossings.push_back({e.x0 + t * (e.x1 - e.x0), e.winding});
            }
            std::sort(crossings.begin(), crossings.end());
            // Non-zero winding: the spans where the running sum is not 0 are inside.
            int32_t winding = 0;
            for (size_t i = 0; i + 1 < crossings.size(); ++i) {
                winding += crossings[i].second;
                if (winding == 0) {
                    continue;
                }
                const double a = std::clamp(crossings[i].first, double(bx0), double(bx1 + 1));
                const double b = std::clamp(crossings[i + 1].first, double(bx0), double(bx1 + 1));
                for (double x = a; x < b;) {
                    const double cell = std::floor(x);
                    const double end = std::min(b, cell + 1.0);
                    coverage[size_t(int32_t(cell) - bx0)] += (end - x) / kSubRows;
                    x = end;
                }
            }
        }
        cRGBAPixel* pixels = image.Row(row);
        for (int32_t column = bx0; column <= bx1; ++column) {
            const double c = std::min(coverage[size_t(column - bx0)], 1.0);
            const int32_t weight = int32_t(c * 256.0 + 0.5);
            if (weight <= 0) {
                continue;
            }
            // Premultiplied source over: the text colour weighted by its coverage over what is there.
            cRGBAPixel& p = pixels[column];
            const int32_t sa = colour.a * weight / 256;
            const int32_t keep = 255 - sa;
            p.b = uint8_t((colour.b * colour.a / 255 * weight / 256) + p.b * keep / 255);
            p.g = uint8_t((colour.g * colour.a / 255 * weight / 256) + p.g * keep / 255);
            p.r = uint8_t((colour.r * colour.a / 255 * weight / 256) + p.r * keep / 255);
            p.a = uint8_t(sa + p.a * keep / 255);
        }
    }
    return true;
}

} // namespace nRender8
