#pragma once
#include <cstdint>

class cWString;

// The actions on whole documents: saving, closing, duplicating and switching the current document, quitting, the
// full-screen and minimised states of the main window, and the copy of the current image into the spare image.
// Each works on the current document (the current storyboard); without one nothing happens.

// Whether any layer of any clip of any shot of the current document is a Scribbles layer (false without one).
bool HasScribblesLayer();
// Asked before the current document is saved: true lets the save go on. Without a Scribbles layer, or once the user
// chose not to be asked again (setting "DontAskMeAgain_From1100To1102" of section "SaveProject"), true at once;
// otherwise the user chooses between cancelling (1), saving and not being asked again (2) and saving (3).
bool ConfirmScribblesSave();

// "SaveProject" and "SaveAsProject": the current document's save or save as, once ConfirmScribblesSave allows.
void SaveCurrentDocument(bool asNew);
// "SaveAllProjects": every modified open document in turn, stopping at the first that fails.
void SaveAllDocuments();
// "CloseProject": closes the current document; a modified one only after the user chose to close it without saving,
// or to save it and the save succeeded.
void CloseCurrentDocument();
// "ProjectDuplicate": a copy of the current document, made current.
void DuplicateCurrentDocument();
// "Quit": unless a quit is already requested, requests it once the user agreed about the modified documents.
void QuitProgram();
// "FullScreen": leaves full-screen mode when the main window is in it, else enters it.
void ToggleFullScreen();
// "Iconify": minimises the main window, which then is no longer in full-screen mode.
void IconifyMainWindow();
// "ShowPage": the page view (mainwindow/page_view.h).
void ShowPageFullScreen();
// "Help": the help document of the data folder in the interface language ("<language>.<help name>"), else the one
// without a language, else the online help's address in the browser.
void OpenHelp();
// "SaveImageToClipboard": the current clip's displayed image goes to the system clipboard.
void CopyDisplayedImageToClipboard();
// "CloseWindow": the toolkit window under the pointer closes as its close box would close it: through its close
// handler, else through its second (delete) handler; a window without a close box stays.
void CloseWindowUnderPointer();
// "TWainAcquire": acquires from the scanner; refused with the warning beep while an acquisition runs, and a warning
// when no scanner source could be opened.
void AcquireFromScanner();
// "NextCursorShape": the canvas cursor takes the next of its eight styles (after the eighth the first).
void NextCursorShapeAction();
// "OpenSettingsPanel": the preferences panel on its first page.
void OpenSettingsPanelAction();
// "CopyToSpare": copies the current image into the spare image, made on first use; an existing spare image is only
// overwritten when the user agrees.
void CopyToSpareImage();

// What these actions need of the desktop. Null members keep the defaults written beside them.
// The Open (mode 0) and Import (mode 1) actions: asks for a file and opens it as the command line would; a missing
// or unrecognised file is told to the user.
void OpenDocumentWithChooser(int32_t mode);

struct cDocumentActionSeams {
    // Opens a file with the program the desktop associates with it (default: the desktop's shell open).
    bool (*openDocument)(const cWString& path) = nullptr;
    // Opens a web address in the browser (default: the desktop's shell open, which takes only web addresses).
    bool (*openInBrowser)(const cWString& address) = nullptr;
    // The program's settings: the next canvas cursor style (default: the user is told that it is not available
    // yet).
    void (*nextCursorShape)() = nullptr;
    // The preferences panel on its first page (default: the user is told that it is not available yet).
    void (*openSettingsPanel)() = nullptr;
};
void SetDocumentActionSeams(const cDocumentActionSeams& seams);
const cDocumentActionSeams& GetDocumentActionSeams();
