/*
 * Fills a renderer record with the interface's text functions and its scale, then hands it to the
 * image library.
 */
#include "gui/image_text_hooks.h"

#include "gui/interface_scale.h"
#include "gui/interface_text.h"
#include "image/draw_on_image.h"

void InstallImageTextRenderer() {
    cImageTextRenderer renderer;
    renderer.measure = MeasureText;
    renderer.draw = DrawTextLine;
    renderer.ascent = GetTextRendererAscent;
    renderer.descent = GetTextRendererDescent;
    renderer.scale = UiScale;
    SetImageTextRenderer(&renderer);
}
