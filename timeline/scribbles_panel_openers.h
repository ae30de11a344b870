#pragma once
// The windows of a Scribbles layer that the colour rendering menu of its header opens: the colours panel and the
// textures dialog. The program installs them; an opener not installed leaves its item out of the menu.
class cLayer;

struct cScribblesPanelOpeners {
    void (*openColors)(cLayer* layer) = nullptr;
    void (*openTextures)(cLayer* layer) = nullptr;
};
void SetScribblesPanelOpeners(const cScribblesPanelOpeners& openers);
