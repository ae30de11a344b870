#pragma once
// Printing: one printer chosen for the whole program, the page's aspect ratio, and print jobs in which images and
// texts are placed by fractions of the page ((0, 0) its top-left corner, (1, 1) its bottom-right one).
//
// Printers are CUPS destinations; a printer named by an absolute path ending in ".pdf" prints into that file. Pages
// are rendered to PDF (platform/pdf_printing.h). User-interface thread only.
#include <cstdint>
#include <memory>
#include <string>

class cRGBABlock;
namespace nPlatform {
class cPdfPrintJob;
}

// Asks for a printer by name (text 26901 with the printers found; the current choice offered); on an answer naming
// a printer or a PDF file it is remembered and copied into `name`; otherwise nothing changes.
void ChoosePrinter(std::string& name);
// Without a remembered printer the system default is taken, without asking. True, with its name in `name`, when a
// printer is known afterwards.
bool EnsurePrinter(std::string& name);
// The remembered printer ("" when none).
const std::string& GetChosenPrinter();
// Page width / page height in millimetres; 0 when no printer is remembered.
double GetPrinterPageAspect();

// One print job on the remembered printer.
class cPrintJob {
public:
    ~cPrintJob();
    // 1 on success, 0 on failure; pages are bracketed by these.
    int32_t StartPage();
    int32_t EndPage();
    // The image scaled to the fractions of the page's width and height, centred on the point; premultiplied pixels
    // are composited over white (transparent areas print as paper).
    void DrawImage(const cRGBABlock* image, double widthFraction, double heightFraction, double centreX,
                   double centreY);
    // Text (UTF-8) with its top-left corner at the point.
    void DrawText(const char* text, double x, double y);
    // Sends the document to the printer and frees the job; true when the printer took it.
    bool Finish();
    // The page in device pixels.
    int32_t PageWidth() const;
    int32_t PageHeight() const;

private:
    friend cPrintJob* StartPrintJob();
    cPrintJob() = default;
    std::unique_ptr<nPlatform::cPdfPrintJob> mJob;
};

// A job for the remembered printer; null when no printer is remembered or the document cannot be started.
cPrintJob* StartPrintJob();

// Forgets the remembered printer (tests, and the end of the program).
void ForgetPrinter();
