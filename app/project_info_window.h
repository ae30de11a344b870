#pragma once
// The project information window: nine read-only texts under their labels about the current project, shot, clip,
// layer and image. One window serves the whole run: it is made on the first opening, and closing it keeps it for the
// next one. The project menu opens it; the toolkit's refresh request fills it again.
class cAIRequester;

// Opens the window (making it the first time) and fills it with the current values; the window, or null when it
// cannot be made.
cAIRequester* OpenProjectInfoWindow();
// Builds the window's gadgets anew for its present layout area (done once, when the window is made).
void LayoutProjectInfoWindow();
// Fills the open window again; nothing while it is closed.
void RefreshProjectInfoWindow();
// Closes the window, keeping it for the next opening.
void HideProjectInfoWindow();
// The window once made and still alive, else null.
cAIRequester* GetProjectInfoWindow();

// Installs what the document layer calls of these windows: the project information window shows the values its
// filling collects. The program calls it once at start-up.
void InstallDocumentWindows();
