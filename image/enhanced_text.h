#pragma once
// A line of text in an installed outline font, drawn antialiased over an image: the text, the font's face name, the
// size in pixels (the font's cell height, ascent plus descent), a colour, the position of the baseline's left end
// (alignment 1) or right end (alignment 2), and a scale. It measures the box it covers within an image and draws
// itself over an image through its coverage. One thread at a time.
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/wide_string.h"

class cRGBABlock;

namespace nRender8 {

class cEnhancedText {
public:
    static constexpr int32_t kAlignLeft = 1;
    static constexpr int32_t kAlignRight = 2;

    // colour: 0xAARRGGBB, straight.
    cEnhancedText(const cWString& text, const cWString& fontName, double size, uint32_t colour, double x, double y,
                  int32_t alignment, double scale);
    ~cEnhancedText();
    cEnhancedText(const cEnhancedText&) = delete;
    cEnhancedText& operator=(const cEnhancedText&) = delete;

    // The pixels the text covers within an image of the size: the box from (x0, y0) to (x1, y1), inclusive. False
    // when there is no font, the text draws nothing or the box lies outside the image.
    bool GetBounds(int32_t width, int32_t height, int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1);
    // Draws the text over the image with its colour, its coverage as the weight. False when nothing was drawn.
    bool Draw(cRGBABlock& image);

    struct cEdge {
        double x0, y0, x1, y1;
        int32_t winding;
    };

private:
    bool Build();

    cWString mText;
    cWString mFontName;
    double mSize;
    uint32_t mColour;
    double mX;
    double mY;
    int32_t mAlignment;
    double mScale;
    bool mBuilt = false;
    std::vector<cEdge> mEdges; // the outlines in image pixels, y down
};

} // namespace nRender8
