#pragma once
// Printing: pages are drawn into a PDF document (libharu) and the finished file goes to a CUPS queue (libcups), or,
// for a printer named by an absolute path, into that file. Both libraries are linked.
//
// Page coordinates are device pixels at `kPrintDotsPerInch`, (0, 0) the page's top-left corner.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace nPlatform {

inline constexpr int32_t kPrintDotsPerInch = 300;

// The CUPS destinations: the user's or the system's default first (when there is one). Empty without a CUPS server.
std::vector<std::string> ListPrinters();
// The default destination; false when there is none.
bool GetDefaultPrinter(std::string& name);
// True for a printer name that names a file: an absolute path ending in ".pdf" (any case).
bool IsFilePrinter(const std::string& name);
// True when the name is a file printer or a CUPS destination.
bool PrinterExists(const std::string& name);

// The page of a printer: its media size (the destination's "media" option; A4 when it gives none or names no size
// known here) in millimetres and in device pixels.
struct cPrinterPage {
    double widthMillimetres = 210.0;
    double heightMillimetres = 297.0;
    int32_t widthPixels = 0;
    int32_t heightPixels = 0;
};
cPrinterPage GetPrinterPage(const std::string& name);

// One print job: pages drawn in device pixels, then sent.
class cPdfPrintJob {
public:
    // Starts a document for the printer; null when the printer is unknown or the document cannot be made.
    static std::unique_ptr<cPdfPrintJob> Start(const std::string& printer, const std::string& title);
    ~cPdfPrintJob();
    cPdfPrintJob(const cPdfPrintJob&) = delete;
    cPdfPrintJob& operator=(const cPdfPrintJob&) = delete;

    const cPrinterPage& GetPage() const { return mPage; }
    // Page brackets: 1 on success, 0 on failure (a page already open, or none to end).
    int32_t StartPage();
    int32_t EndPage();
    // Draws premultiplied blue, green, red, alpha pixels (`stride` bytes per row, top row first) into the rectangle,
    // composited over white. False when the picture cannot be placed.
    bool DrawImage(const uint8_t* pixels, int32_t width, int32_t height, int32_t stride, int32_t left, int32_t top,
                   int32_t destinationWidth, int32_t destinationHeight);
    // Draws text (UTF-8; characters outside Latin-1 become '?') with its top-left corner at the point, in black.
    bool DrawText(const std::string& text, int32_t x, int32_t y);
    // Writes the document and sends it to the printer (or into the file). True when the printer took it.
    bool Finish();

private:
    cPdfPrintJob() = default;
    bool Save(const std::string& path);

    void* mDocument = nullptr; // HPDF_Doc
    void* mCurrentPage = nullptr;
    void* mFont = nullptr;
    bool mFailed = false;
    int32_t mPageCount = 0;
    std::string mPrinter;
    std::string mTitle;
    cPrinterPage mPage;
};

} // namespace nPlatform
