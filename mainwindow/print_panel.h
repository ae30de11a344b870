#pragma once
// The printing panel: frames of the current clip printed on the chosen printer (shell/printing.h). Single mode
// places the current frame on the page at a scale and position; sheet mode lays out a grid of Row x Row successive
// frames (every step-th) on each page, row by row, optionally with each frame's number above it. A live preview
// shows the page; the picture is dragged on it, the pages are stepped through and printed. The layout persists in
// section "Printer" of the configuration set. User-interface thread only.
#include <cstdint>

class cAIRequester;

// The layout values as they stand.
struct cPrintLayout {
    int32_t mode = 0;         // 0 single image, 1 sheet of images ("Tabs")
    int32_t frameNumbers = 0; // sheet mode prints each frame's number above it ("Fnum")
    double ratio = 0.8;       // the picture's size relative to the page, 0.01 to 1.5 ("Ratio")
    double posX = 0;          // -1 right edge, 0 centred, 1 left edge of the free space ("PosX")
    double posY = 0;          // -1 bottom, 1 top ("PosY")
    double mapX = 0;          // the fraction of the page width the picture covers ("MapX")
    double mapY = 0;          // and of its height ("MapY")
    int32_t row = 2;          // sheet mode prints Row x Row frames a page ("Row")
    int32_t step = 1;         // every step-th frame ("sStep")
};
cPrintLayout& GetPrintLayout();

// Reads section "Printer" (clamping the values) and opens the panel when "Display" is "ON".
void LoadPrinterSettings();
// Writes the layout and "Display" ("ON" while the panel is open).
void SavePrinterSettings();
// The action "Print": raises the panel when it is open, else builds it. Without a printer (none chosen and no system
// default) the panel says so (text 21372) and does not open.
void OpenPrintPanel();
// The action "ConfigPrinter": asks for the printer (a print queue or a PDF file to print into).
void SetupPrinter();
// While the panel is open: the layout, the page count and the preview recomputed (the idle table's second entry).
void RefreshPrintPreview();
bool IsPrintPanelOpen();
cAIRequester* GetPrintPanel();
void ClosePrintPanel();

// The layout's steps, as the panel runs them.
void ComputePicture();
void UpdatePageCount();
// Prints the pages (the panel's print button).
void PrintPages();
// The page count and the current page (from 1), and the page ratio (width / height; 0 without printer information).
int32_t GetPrintPageCount();
int32_t GetPrintCurrentPage();
double GetPrintPageRatio();

// The panel's event callback.
int64_t PrintPanelEvent(cAIRequester* requester, uint32_t code, void* data);
