#pragma once
// The library panel: the library of images of the current project in a window of its own, browsed and edited through
// the library browser. One panel for the whole program; it follows the current clip's project, keeping each
// project's folder, zoom and scroll position in that project's settings. User-interface thread only.
#include "panels/library_image_content.h"

class cAIRequester;
class cLibraryImages;

class cPanelLibraryImage {
public:
    // The window (not opened yet) at 150, 150 with the browser's preferred size, and its gadgets.
    explicit cPanelLibraryImage(cLibraryImages* library);
    virtual ~cPanelLibraryImage();
    cPanelLibraryImage(const cPanelLibraryImage&) = delete;
    cPanelLibraryImage& operator=(const cPanelLibraryImage&) = delete;

    // The title (the panel's name and the current project's title) and the browser in its area.
    void Rebuild();
    void RequestRefresh() { mRefresh = true; }
    // The idle turn: the flagged rebuild while the window is open.
    void Idle();
    int64_t HandleEvent(cAIRequester* window, uint32_t code, void* data);

    cLibraryImages* GetLibrary() const { return mLibrary; }
    cAIRequester* GetWindow() const { return mWindow; }
    cPanelLibraryImageContent& GetContent() { return mContent; }
    bool IsRefreshPending() const { return mRefresh; }

private:
    cLibraryImages* mLibrary;
    cAIRequester* mWindow = nullptr;
    cPanelLibraryImageContent mContent;
    bool mRefresh = true;
};

// The panel, null before it is made or after its window went.
cPanelLibraryImage* GetLibraryImagePanel();
// "OpenLibraryImagePanel": raises or opens the panel's window, making the panel first when the current project has
// a library.
void ShowLibraryImagePanel();
// "CloseLibraryImagePanel".
void HideLibraryImagePanel();
// At start-up: the panel, not opened, when the current project has a library.
void EnsureLibraryImagePanel();
// The next idle turn rebuilds the panel (after a script changed the library).
void RequestLibraryImagePanelRefresh();
