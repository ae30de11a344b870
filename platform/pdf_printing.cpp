#include "platform/pdf_printing.h"

#include <cups/cups.h>
#include <hpdf.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "platform/file_io.h"

namespace nPlatform {

namespace {

// Every destination CUPS lists, freed when the list goes.
class cDestinations {
public:
    cDestinations() { mCount = cupsGetDests2(CUPS_HTTP_DEFAULT, &mList); }
    ~cDestinations() { cupsFreeDests(mCount, mList); }
    cDestinations(const cDestinations&) = delete;
    cDestinations& operator=(const cDestinations&) = delete;
    int Count() const { return mCount; }
    cups_dest_t* At(int i) const { return &mList[i]; }
    cups_dest_t* Find(const std::string& name) const {
        return mCount > 0 ? cupsGetDest(name.c_str(), nullptr, mCount, mList) : nullptr;
    }

private:
    cups_dest_t* mList = nullptr;
    int mCount = 0;
};

std::string Lower(std::string text) {
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

int32_t Pixels(double millimetres) {
    return int32_t(std::lround(millimetres / 25.4 * kPrintDotsPerInch));
}

// Device pixels to PDF points.
HPDF_REAL Points(double pixels) {
    return HPDF_REAL(pixels * 72.0 / kPrintDotsPerInch);
}

void OnPdfError(HPDF_STATUS error, HPDF_STATUS detail, void* data) {
    (void)error;
    (void)detail;
    *static_cast<bool*>(data) = true;
}

// UTF-8 to Latin-1 bytes for the PDF's standard font; other characters become '?'.
std::string ToLatin1(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        uint32_t code = c;
        size_t length = 1;
        if (c >= 0xC0 && c < 0xE0 && i + 1 < text.size()) {
            code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
            length = 2;
        } else if (c >= 0xE0) {
            length = c >= 0xF0 ? 4 : 3;
            code = '?';
        } else if (c >= 0x80) {
            code = '?';
        }
        out.push_back(code < 0x20 ? ' ' : code <= 0xFF ? char(code) : '?');
        i += length;
    }
    return out;
}

// Writes the bytes to the file the safe way: a new file in the same folder, synced, renamed over the target.
bool WriteFileSafely(const std::string& path, const std::vector<uint8_t>& bytes) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    std::string temporary;
    const int fd = CreateUniqueFile(folder.c_str(), temporary);
    if (fd < 0)
        return false;
    bool ok = WriteDescriptor(fd, bytes.data(), bytes.size()) == int64_t(bytes.size()) && SyncDescriptor(fd);
    ok = CloseDescriptor(fd) && ok;
    if (ok)
        ok = ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    SyncFolder(folder.c_str());
    return true;
}

} // namespace

std::vector<std::string> ListPrinters() {
    std::vector<std::string> names;
    const cDestinations destinations;
    for (int i = 0; i < destinations.Count(); ++i) {
        const cups_dest_t* dest = destinations.At(i);
        if (dest->name == nullptr || dest->instance != nullptr)
            continue;
        if (dest->is_default)
            names.insert(names.begin(), dest->name);
        else
            names.emplace_back(dest->name);
    }
    return names;
}

bool GetDefaultPrinter(std::string& name) {
    const cDestinations destinations;
    for (int i = 0; i < destinations.Count(); ++i) {
        const cups_dest_t* dest = destinations.At(i);
        if (dest->is_default && dest->name != nullptr) {
            name = dest->name;
            return true;
        }
    }
    return false;
}

bool IsFilePrinter(const std::string& name) {
    return name.size() > 5 && name[0] == '/' && Lower(name.substr(name.size() - 4)) == ".pdf" &&
           name.find('\0') == std::string::npos;
}

bool PrinterExists(const std::string& name) {
    if (IsFilePrinter(name))
        return true;
    const cDestinations destinations;
    return !name.empty() && destinations.Find(name) != nullptr;
}

cPrinterPage GetPrinterPage(const std::string& name) {
    cPrinterPage page;
    std::string media;
    if (!IsFilePrinter(name)) {
        const cDestinations destinations;
        if (const cups_dest_t* dest = destinations.Find(name))
            if (const char* value = cupsGetOption("media", dest->num_options, dest->options))
                media = Lower(value);
    }
    if (media.find("letter") != std::string::npos) {
        page.widthMillimetres = 215.9;
        page.heightMillimetres = 279.4;
    } else if (media.find("legal") != std::string::npos) {
        page.widthMillimetres = 215.9;
        page.heightMillimetres = 355.6;
    } else if (media.find("a3") != std::string::npos) {
        page.widthMillimetres = 297.0;
        page.heightMillimetres = 420.0;
    } else if (media.find("a5") != std::string::npos) {
        page.widthMillimetres = 148.0;
        page.heightMillimetres = 210.0;
    }
    page.widthPixels = Pixels(page.widthMillimetres);
    page.heightPixels = Pixels(page.heightMillimetres);
    return page;
}

std::unique_ptr<cPdfPrintJob> cPdfPrintJob::Start(const std::string& printer, const std::string& title) {
    if (!PrinterExists(printer))
        return nullptr;
    std::unique_ptr<cPdfPrintJob> job(new cPdfPrintJob());
    job->mPrinter = printer;
    job->mTitle = title;
    job->mPage = GetPrinterPage(printer);
    HPDF_Doc document = HPDF_New(OnPdfError, &job->mFailed);
    if (document == nullptr)
        return nullptr;
    job->mDocument = document;
    HPDF_SetCompressionMode(document, HPDF_COMP_ALL);
    if (!title.empty())
        HPDF_SetInfoAttr(document, HPDF_INFO_TITLE, ToLatin1(title).c_str());
    job->mFont = HPDF_GetFont(document, "Helvetica", "WinAnsiEncoding");
    if (job->mFailed || job->mFont == nullptr)
        return nullptr;
    return job;
}

cPdfPrintJob::~cPdfPrintJob() {
    if (mDocument != nullptr)
        HPDF_Free(static_cast<HPDF_Doc>(mDocument));
}

int32_t cPdfPrintJob::StartPage() {
    if (mCurrentPage != nullptr || mFailed)
        return 0;
    HPDF_Page page = HPDF_AddPage(static_cast<HPDF_Doc>(mDocument));
    if (page == nullptr)
        return 0;
    // The media's own size, to the point; device pixels map onto it.
    HPDF_Page_SetWidth(page, HPDF_REAL(mPage.widthMillimetres * 72.0 / 25.4));
    HPDF_Page_SetHeight(page, HPDF_REAL(mPage.heightMillimetres * 72.0 / 25.4));
    mCurrentPage = page;
    return mFailed ? 0 : 1;
}

int32_t cPdfPrintJob::EndPage() {
    if (mCurrentPage == nullptr)
        return 0;
    mCurrentPage = nullptr;
    ++mPageCount;
    return mFailed ? 0 : 1;
}

bool cPdfPrintJob::DrawImage(const uint8_t* pixels, int32_t width, int32_t height, int32_t stride, int32_t left,
                             int32_t top, int32_t destinationWidth, int32_t destinationHeight) {
    if (mCurrentPage == nullptr || pixels == nullptr || width <= 0 || height <= 0 || stride < width * 4 ||
        destinationWidth <= 0 || destinationHeight <= 0 || int64_t(width) * height > (int64_t(1) << 28))
        return false;
    // Premultiplied pixels over white: each channel plus the part of the white the pixel lets through.
    std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
    uint8_t* out = rgb.data();
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = pixels + size_t(y) * size_t(stride);
        for (int32_t x = 0; x < width; ++x, out += 3) {
            const uint8_t* p = row + size_t(x) * 4;
            const int32_t through = 255 - p[3];
            out[0] = uint8_t(std::min(255, p[2] + through));
            out[1] = uint8_t(std::min(255, p[1] + through));
            out[2] = uint8_t(std::min(255, p[0] + through));
        }
    }
    HPDF_Doc document = static_cast<HPDF_Doc>(mDocument);
    HPDF_Image image =
        HPDF_LoadRawImageFromMem(document, rgb.data(), HPDF_UINT(width), HPDF_UINT(height), HPDF_CS_DEVICE_RGB, 8);
    if (image == nullptr || mFailed)
        return false;
    HPDF_Page page = static_cast<HPDF_Page>(mCurrentPage);
    HPDF_Page_DrawImage(page, image, Points(left), Points(double(mPage.heightPixels) - top - destinationHeight),
                        Points(destinationWidth), Points(destinationHeight));
    return !mFailed;
}

bool cPdfPrintJob::DrawText(const std::string& text, int32_t x, int32_t y) {
    if (mCurrentPage == nullptr)
        return false;
    HPDF_Page page = static_cast<HPDF_Page>(mCurrentPage);
    constexpr HPDF_REAL kSize = 12.0f;
    HPDF_Page_BeginText(page);
    HPDF_Page_SetFontAndSize(page, static_cast<HPDF_Font>(mFont), kSize);
    HPDF_Page_SetRGBFill(page, 0, 0, 0);
    // The point is the text's top-left corner; the font's baseline sits its ascent below.
    const HPDF_REAL ascent = HPDF_REAL(HPDF_Font_GetAscent(static_cast<HPDF_Font>(mFont))) * kSize / 1000.0f;
    HPDF_Page_TextOut(page, Points(x), Points(double(mPage.heightPixels) - y) - ascent, ToLatin1(text).c_str());
    HPDF_Page_EndText(page);
    return !mFailed;
}

bool cPdfPrintJob::Save(const std::string& path) {
    HPDF_Doc document = static_cast<HPDF_Doc>(mDocument);
    if (HPDF_SaveToStream(document) != HPDF_OK || mFailed)
        return false;
    const HPDF_UINT32 size = HPDF_GetStreamSize(document);
    std::vector<uint8_t> bytes(size);
    HPDF_UINT32 read = size;
    HPDF_ResetStream(document);
    if (size == 0)
        return false;
    const HPDF_STATUS status = HPDF_ReadFromStream(document, bytes.data(), &read);
    if ((status != HPDF_OK && status != HPDF_STREAM_EOF) || read != size)
        return false;
    return WriteFileSafely(path, bytes);
}

bool cPdfPrintJob::Finish() {
    if (mCurrentPage != nullptr)
        EndPage();
    if (mFailed || mPageCount == 0)
        return false;
    if (IsFilePrinter(mPrinter))
        return Save(mPrinter);
    // For a queue: the document in a private folder, handed to CUPS, then removed.
    const char* base = getenv("TMPDIR");
    std::string folder = (base != nullptr && base[0] == '/') ? base : "/tmp";
    folder += "/corvana-print-XXXXXX";
    if (mkdtemp(folder.data()) == nullptr)
        return false;
    const std::string path = folder + "/print.pdf";
    bool ok = Save(path);
    if (ok)
        ok = cupsPrintFile(mPrinter.c_str(), path.c_str(), mTitle.c_str(), 0, nullptr) > 0;
    ::unlink(path.c_str());
    ::rmdir(folder.c_str());
    return ok;
}

} // namespace nPlatform
