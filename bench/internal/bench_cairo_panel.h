#pragma once
// cairo drawing a panel's picture the way the toolkit draws it: flat boxes, lines, pictures and lines of interface
// text, on an ARGB32 image surface of the panel's size, on one thread. The text goes through the same face as the
// program's interface text (the face its renderer chose with fontconfig) at the same pixel height, with subpixel
// antialiasing and the hinting our renderer uses (FreeType's default hinting, LCD filter on), so both sides turn
// the same characters into glyphs of the same size. The texts are turned into UTF-8 once, beforehand: the peer's
// per-glyph work is cairo's own.
#include <cairo.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "foundation/wide_string.h"
#include "gui/interface_text.h"
#include "image/rgba_block.h"

class cCairoPanel {
public:
    cCairoPanel(int32_t width, int32_t height)
        : mSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)), mCairo(cairo_create(mSurface)) {
        cairo_select_font_face(mCairo, cNarrowText(GetTextRendererFaceName(), true).Data(), CAIRO_FONT_SLANT_NORMAL,
                               CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(mCairo, double(-GetInterfaceFontHeight()));
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_SUBPIXEL);
        cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_RGB);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_DEFAULT);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
        cairo_set_font_options(mCairo, options);
        cairo_font_options_destroy(options);
        cairo_set_antialias(mCairo, CAIRO_ANTIALIAS_NONE);
    }
    ~cCairoPanel() {
        cairo_destroy(mCairo);
        cairo_surface_destroy(mSurface);
    }
    cCairoPanel(const cCairoPanel&) = delete;
    cCairoPanel& operator=(const cCairoPanel&) = delete;

    static std::string Utf8(const cWString& text) { return std::string(cNarrowText(text, true).View()); }

    cairo_t* Cairo() const { return mCairo; }
    int32_t Width() const { return cairo_image_surface_get_width(mSurface); }
    int32_t Height() const { return cairo_image_surface_get_height(mSurface); }

    void Colour(uint32_t argb) const {
        cairo_set_source_rgba(mCairo, double((argb >> 16) & 0xff) / 255.0, double((argb >> 8) & 0xff) / 255.0,
                              double(argb & 0xff) / 255.0, double(argb >> 24) / 255.0);
    }
    // The box with corners (x0, y0) and (x1, y1), inclusive, in the colour.
    void Fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t argb) const {
        if (x1 < x0 || y1 < y0)
            return;
        Colour(argb);
        cairo_rectangle(mCairo, x0, y0, x1 - x0 + 1, y1 - y0 + 1);
        cairo_fill(mCairo);
    }
    // A line of text with its left edge at x and its baseline at y.
    void Text(const std::string& utf8, int32_t x, int32_t y, uint32_t argb) const {
        Colour(argb);
        cairo_move_to(mCairo, x, y);
        cairo_show_text(mCairo, utf8.c_str());
    }
    double TextWidth(const std::string& utf8) const {
        cairo_text_extents_t extents;
        cairo_text_extents(mCairo, utf8.c_str(), &extents);
        return extents.x_advance;
    }
    // The picture (a surface over the block's pixels) at (x, y).
    void Picture(cairo_surface_t* picture, int32_t x, int32_t y, int32_t width, int32_t height) const {
        cairo_set_source_surface(mCairo, picture, x, y);
        cairo_rectangle(mCairo, x, y, width, height);
        cairo_fill(mCairo);
    }
    static cairo_surface_t* Wrap(cRGBABlock& block) {
        return cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(block.mPixels),
                                                   CAIRO_FORMAT_ARGB32, block.mWidth, block.mHeight,
                                                   block.mWidth * 4);
    }
    // The rows from `top` to the bottom moved up by `shift` rows (down for a negative shift), as a scroll moves a
    // picture before it draws what it uncovers.
    void MoveRows(int32_t shift) {
        cairo_surface_flush(mSurface);
        unsigned char* data = cairo_image_surface_get_data(mSurface);
        const int32_t stride = cairo_image_surface_get_stride(mSurface);
        const int32_t height = Height();
        const int32_t rows = height - (shift > 0 ? shift : -shift);
        if (rows > 0) {
            if (shift > 0)
                std::memmove(data, data + size_t(shift) * size_t(stride), size_t(rows) * size_t(stride));
            else
                std::memmove(data + size_t(-shift) * size_t(stride), data, size_t(rows) * size_t(stride));
        }
        cairo_surface_mark_dirty(mSurface);
    }
    void Flush() const { cairo_surface_flush(mSurface); }
    cairo_surface_t* Surface() const { return mSurface; }

private:
    cairo_surface_t* mSurface;
    cairo_t* mCairo;
};
