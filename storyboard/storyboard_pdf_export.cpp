/*
 * Drives one PDF export from option record to finished file. Run sets up a libharu document, hands
 * it to the layout chosen by thumbnail and view mode, saves the result to memory, rewrites its
 * ToUnicode maps and passes the bytes to a safe-save file. libharu errors do not interrupt the
 * code: the callback records them on the export, and Run asks Failed() between stages. mPdf owns
 * the page, font and banner handles, so they live and die together. Font files are checked before
 * libharu sees them, both when a font is chosen and again when the document is set up.
 */
#include "storyboard/storyboard_pdf_export.h"

#include <hpdf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_manager.h"
#include "config/product.h"
#include "document/multi_project.h"
#include "document/shot.h"
#include "formats/codecs/safe_save_file.h"
#include "foundation/result_code.h"
#include "storyboard/internal/storyboard_pdf_support.h"

using namespace nStoryboardPdf;

cStoryboard::cExportPDF::cExportPDF(cStoryboard* document) : mDocument(document) {
    mBannerImage = cConfigManager::Get()->GetInstallFolder();
    mBannerImage.AppendComponent(u"storyboard");
    mBannerImage.AppendComponent(u"banner.png");
    mFooterText = MultiByteToWString(GetProductTitle(), 1);
    mFooterText.ReplaceAll(u"CRV", 3, u"Corvana", 7);
}

cStoryboard::cExportPDF::~cExportPDF() {
    FreeDocument();
}

// May be called repeatedly: Run, InitDocument and the destructor all rely on it. Page, font and
// banner belong to the document, so their pointers dangle once it is freed and are cleared with
// it. The recorded error is left alone, so Failed() still answers afterwards.
void cStoryboard::cExportPDF::FreeDocument() {
    if (mPdf != nullptr)
        HPDF_Free(static_cast<HPDF_Doc>(mPdf));
    mPdf = nullptr;
    mPage = nullptr;
    mFont = nullptr;
    mBanner = nullptr;
}

// The list is kept by hand, so a new option has to be added here or the copy keeps its default.
// mClipsPerLine and mLinesPerPage are left out because NewPage recomputes them.
void cStoryboard::cExportPDF::CopyOptions(const cExportPDF& other) {
    mBannerImage = other.mBannerImage;
    mFooterText = other.mFooterText;
    mPageOrientation = other.mPageOrientation;
    mThumbnailMode = other.mThumbnailMode;
    mThumbnailSize = other.mThumbnailSize;
    mViewMode = other.mViewMode;
    mClipMode = other.mClipMode;
    mShowNotes = other.mShowNotes;
    mShowAction = other.mShowAction;
    mShowDialog = other.mShowDialog;
    mShowHiddenClips = other.mShowHiddenClips;
    mShowCameraFrame = other.mShowCameraFrame;
    mShowClipColor = other.mShowClipColor;
    mFrameReference = other.mFrameReference;
    mPageSize = other.mPageSize;
}

void cStoryboard::cExportPDF::SetOutputFile(const cFilePath& path) {
    mOutputFile = path;
    mOutputFile.SetExtensionName(u"pdf");
}

namespace {

// Does no bounds check: the caller must have made sure that at + count stays within the bytes. A
// count above 4 would shift the leading bytes out. The bytes 00 01 00 00 give 0x00010000.
uint32_t PdfBigEndian(const std::vector<uint8_t>& bytes, size_t at, int32_t count) {
    uint32_t value = 0;
    for (int32_t i = 0; i < count; ++i)
        value = value << 8 | bytes[at + size_t(i)];
    return value;
}

// libharu reads a TrueType file's tables without checking them against the file, so that a file that is no font, or
// whose table directory points past its end, crashes it. Only a file whose face (of a collection for "ttc") has a
// sound table directory holding the tables the library reads is handed to it.
bool PdfFontFileLooksSound(const cFilePath& fontFile, int32_t faceIndex, bool collection) {
    constexpr int64_t kMaxFontBytes = int64_t(256) << 20;
    // Opened at the end, so that tellg gives the file size before anything is read.
    std::ifstream in(fontFile.GetNarrowText(), std::ios::binary | std::ios::ate);
    if (!in)
        return false;
    const int64_t size = in.tellg();
    // Twelve bytes are the smallest header of either kind, so the fixed reads below stay in range.
    // A failed tellg gives -1 and is refused here too, and the upper limit bounds the allocation
    // that follows.
    if (size < 12 || size > kMaxFontBytes)
        return false;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size)))
        return false;
    size_t face = 0;
    if (collection) {
        if (PdfBigEndian(bytes, 0, 4) != 0x74746366u) // "ttcf"
            return false;
        const uint32_t faces = PdfBigEndian(bytes, 8, 4);
        // The collection header takes 12 bytes and is followed by one 4-byte offset per face. For
        // face 2 the offset sits at bytes 20 to 23, so the file needs at least 12 + 3 * 4 = 24
        // bytes.
        if (faceIndex < 0 || uint32_t(faceIndex) >= faces || 12 + (size_t(faceIndex) + 1) * 4 > bytes.size())
            return false;
        face = PdfBigEndian(bytes, 12 + size_t(faceIndex) * 4, 4);
        if (face + 12 > bytes.size())
            return false;
    }
    const uint32_t version = PdfBigEndian(bytes, face, 4);
    if (version != 0x00010000u && version != 0x74727565u) // TrueType outlines only ("true" on older Macs)
        return false;
    // The directory follows the face's 12-byte header with 16 bytes per table: tag, checksum,
    // offset, length. Ten tables need 12 + 160 = 172 bytes from the start of the face.
    const size_t tables = PdfBigEndian(bytes, face + 4, 2);
    if (face + 12 + tables * 16 > bytes.size())
        return false;
    static const char* const kNeeded[] = {"head", "maxp", "hhea", "hmtx", "cmap", "name", "loca", "glyf"};
    int32_t found = 0;
    for (size_t i = 0; i < tables; ++i) {
        const size_t entry = face + 12 + i * 16;
        // Held in 64 bits so that the sum below cannot wrap: in 32 bits, 0xFFFFFFF0 + 0x20 would
        // come out as 0x10 and pass the check. Offsets count from the start of the file, also
        // within a collection.
        const uint64_t offset = PdfBigEndian(bytes, entry + 8, 4);
        const uint64_t length = PdfBigEndian(bytes, entry + 12, 4);
        // Applies to tables outside the needed list as well: one entry pointing past the end
        // refuses the whole file.
        if (offset + length > bytes.size())
            return false;
        for (const char* tag : kNeeded) {
            if (std::memcmp(&bytes[entry], tag, 4) == 0)
                ++found;
        }
    }
    return found == static_cast<int32_t>(std::size(kNeeded));
}

// Loads the font file into the document as libharu's TrueType loaders do (a face of a collection for "ttc"): the
// font's name, or null.
const char* PdfLoadFontFile(HPDF_Doc pdf, const cFilePath& fontFile, int32_t faceIndex) {
    const char* path = fontFile.GetNarrowText();
    const bool collection = fontFile.GetExtensionName().EqualsNoCase(u"ttc");
    // For a plain font the index is passed as 0 because the check ignores it there; a nonzero
    // index is refused further down.
    if (!PdfFontFileLooksSound(fontFile, collection ? faceIndex : 0, collection))
        return nullptr;
    if (collection)
        return faceIndex < 0 ? nullptr : HPDF_LoadTTFontFromFile2(pdf, path, HPDF_UINT(faceIndex), HPDF_TRUE);
    if (faceIndex != 0)
        return nullptr;
    return HPDF_LoadTTFontFromFile(pdf, path, HPDF_TRUE);
}

} // namespace

cWString cStoryboard::cExportPDF::GetFontName(const cFilePath& fontFile, int32_t faceIndex) {
    if (fontFile.GetComponentCount() == 0)
        return cWString();
    // A throwaway document without an error handler: a font that fails to load shows up as a null
    // name and leaves no error on any export.
    HPDF_Doc pdf = HPDF_New(nullptr, nullptr);
    if (pdf == nullptr)
        return cWString();
    cWString name;
    if (HPDF_UseUTFEncodings(pdf) == HPDF_OK && HPDF_SetCurrentEncoder(pdf, "UTF-8") == HPDF_OK) {
        // The name belongs to the document, so it has to be converted before HPDF_Free below.
        const char* loaded = PdfLoadFontFile(pdf, fontFile, faceIndex);
        if (loaded != nullptr)
            name = MultiByteToWString(loaded, 1);
    }
    HPDF_Free(pdf);
    return name;
}

void cStoryboard::cExportPDF::SetFont(const cFilePath& fontFile, int32_t faceIndex) {
    // Loads the font fully just to test it. The export document loads the file again in
    // InitDocument, so a font accepted here can still fail there if the file has changed in
    // between.
    if (!GetFontName(fontFile, faceIndex).IsEmpty()) {
        mFontFile = fontFile;
        mFontIndex = faceIndex;
    } else {
        mFontFile = cFilePath();
        mFontIndex = 0;
    }
}

void cStoryboard::cExportPDF::OnLibraryError(unsigned long errorNumber, unsigned long detailNumber, void* userData) {
    auto* self = static_cast<cExportPDF*>(userData);
    if (self == nullptr)
        return;
    // The first error is the one worth naming; everything after it is a consequence.
    if (self->mLibraryError == 0) {
        // A zero error number is stored as 1, since Failed() takes zero to mean that nothing went
        // wrong.
        self->mLibraryError = errorNumber != 0 ? errorNumber : 1;
        self->mLibraryErrorDetail = detailNumber;
    }
}

namespace {

void PdfLibraryErrorCallback(HPDF_STATUS errorNumber, HPDF_STATUS detailNumber, void* userData) {
    // Returns normally to libharu instead of jumping out of it, so the failing call comes back to
    // its caller and drawing may carry on until Failed() is next asked.
    cStoryboard::cExportPDF::OnLibraryError(errorNumber, detailNumber, userData);
}

// libharu gives each font of its UTF-8 encoder a ToUnicode stream holding the encoding's own CMap, a "begincidrange"
// from the codes to CIDs, which readers refuse: the text of the page could not be copied or searched. The codes such
// a font writes are the characters' UTF-16 code units, two bytes each, so the map a reader needs sends each code to
// itself, the surrogate halves left out. Each range covers the codes of one high byte, as the format asks.
std::string PdfUnicodeCMap() {
    std::string text = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                       "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                       "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                       "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // Without the eight surrogate high bytes D8 to DF, 248 remain. They go out in three blocks of
    // 100, 100 and 48 ranges.
    std::vector<int32_t> highBytes;
    for (int32_t high = 0; high < 256; ++high) {
        if (high < 0xD8 || high > 0xDF)
            highBytes.push_back(high);
    }
    constexpr size_t kRangesPerBlock = 100; // the most one block may hold
    for (size_t first = 0; first < highBytes.size(); first += kRangesPerBlock) {
        const size_t last = std::min(highBytes.size(), first + kRangesPerBlock);
        text += std::to_string(last - first) + " beginbfrange\n";
        for (size_t i = first; i < last; ++i) {
            char line[32];
            // High byte 41 gives "<4100> <41FF> <4100>": codes 4100 to 41FF map to themselves. A
            // line takes 21 characters and the terminator, which fits the buffer.
            std::snprintf(line, sizeof(line), "<%02X00> <%02XFF> <%02X00>\n", highBytes[i], highBytes[i], highBytes[i]);
            text += line;
        }
        text += "endbfrange\n";
    }
    return text + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
}

// The decimal number at `at` (white space before it skipped), `at` moved past it; -1 when there is none.
int64_t PdfNumberAt(const std::string& pdf, size_t& at) {
    while (at < pdf.size() && (pdf[at] == ' ' || pdf[at] == '\n' || pdf[at] == '\r'))
        ++at;
    int64_t value = -1;
    // Starting from -1 tells "no digits" apart from the number 0. For "0042" the value runs 0, 0,
    // 4, 42. The limit of 12 digits keeps it far from overflow and still covers the 10-digit
    // offsets of the cross-reference table.
    for (int32_t digits = 0; at < pdf.size() && pdf[at] >= '0' && pdf[at] <= '9' && digits < 12; ++digits, ++at)
        value = (value < 0 ? 0 : value * 10) + (pdf[at] - '0');
    return value;
}

// Replaces the ToUnicode stream of each UTF-8 font in the document as libharu writes it (uncompressed, one
// cross-reference table, stream lengths in objects of their own) with the map above, and moves the offsets of the
// objects after it. A document not laid out so is left as it is.
void PdfMendToUnicodeMaps(std::string& pdf) {
    // Replaces the bytes from `from` up to but not including `to`. Positions refer to the
    // unchanged document, so edits can be gathered in any order before one is applied.
    struct cEdit {
        size_t from;
        size_t to;
        std::string text;
    };
    const size_t startXref = pdf.rfind("startxref");
    if (startXref == std::string::npos)
        return;
    size_t at = startXref + 9;
    const int64_t xref = PdfNumberAt(pdf, at);
    if (xref < 0 || size_t(xref) >= startXref || pdf.compare(size_t(xref), 5, "xref\n") != 0)
        return;
    at = size_t(xref) + 5;
    const int64_t firstObject = PdfNumberAt(pdf, at);
    const int64_t count = PdfNumberAt(pdf, at);
    const size_t entries = at + 1;
    // An entry has a fixed width: 10-digit offset, space, 5-digit generation, space, the letter n
    // or f, and a two-byte line end.
    constexpr size_t kEntry = 20;
    // Guarantees that the whole table lies before "startxref", so the entries can be indexed below
    // without further checks.
    if (firstObject != 0 || count <= 0 || entries + size_t(count) * kEntry > startXref)
        return;
    std::vector<int64_t> offsets(size_t(count), -1);
    for (size_t i = 0; i < offsets.size(); ++i) {
        size_t digits = entries + i * kEntry;
        const int64_t offset = PdfNumberAt(pdf, digits);
        // Byte 17 (10 + 1 + 5 + 1) is the letter. Free entries and offsets outside the body stay
        // at -1, so they are neither looked up nor rewritten.
        if (pdf[entries + i * kEntry + 17] == 'n' && offset >= 0 && offset < xref)
            offsets[i] = offset;
    }
    // The object's text from "N 0 obj" up to its "endobj"; empty when the table gives no such object.
    const auto objectText = [&pdf, &offsets](int64_t number, size_t& start) {
        // Also catches the -1 that PdfNumberAt gives for a missing number. The views returned
        // point into `pdf`, which must therefore stay unchanged until the edits are complete.
        if (number <= 0 || number >= int64_t(offsets.size()) || offsets[size_t(number)] < 0)
            return std::string_view();
        start = size_t(offsets[size_t(number)]);
        const std::string head = std::to_string(number) + " 0 obj";
        const size_t end = pdf.find("endobj", start);
        if (pdf.compare(start, head.size(), head) != 0 || end == std::string::npos)
            return std::string_view();
        return std::string_view(pdf).substr(start, end - start);
    };
    const std::string cmap = PdfUnicodeCMap();
    std::vector<cEdit> edits;
    std::vector<int64_t> done;
    // Searches the body in front of the table; npos is larger than any xref offset, so it ends the
    // loop too.
    for (size_t use = pdf.find("/ToUnicode "); use < size_t(xref); use = pdf.find("/ToUnicode ", use + 1)) {
        size_t after = use + 10;
        const int64_t number = PdfNumberAt(pdf, after);
        size_t start = 0;
        const std::string_view object = objectText(number, start);
        // Fonts may share one map. A second pair of edits for the same object would overlap the
        // first and make the whole mending give up.
        if (pdf.compare(after, 4, " 0 R") != 0 || object.empty() ||
            std::find(done.begin(), done.end(), number) != done.end())
            continue;
        const size_t keyword = object.find("\nstream\r\n");
        if (keyword == std::string_view::npos)
            continue;
        const size_t lengthAt = object.substr(0, keyword).find("/Length ");
        // Nine is the length of "\nstream\r\n", so this is the first byte of stream data.
        const size_t data = keyword + 9;
        const size_t dataEnd = object.rfind("endstream");
        if (lengthAt == std::string_view::npos || dataEnd == std::string_view::npos || dataEnd < data ||
            object.substr(data, dataEnd - data).find("/CMapName /UTF-8 def") == std::string_view::npos)
            continue;
        // The length is a reference such as "/Length 7 0 R", so the number to change stands in
        // object 7, on the line after "7 0 obj".
        size_t lengthNumber = start + lengthAt + 8;
        const int64_t lengthObject = PdfNumberAt(pdf, lengthNumber);
        size_t lengthStart = 0;
        const std::string_view length = objectText(lengthObject, lengthStart);
        if (pdf.compare(lengthNumber, 4, " 0 R") != 0 || length.find('\n') == std::string_view::npos)
            continue;
        const size_t valueFrom = lengthStart + length.find('\n') + 1;
        size_t valueTo = valueFrom;
        // PdfNumberAt skips leading white space, so the first byte is tested as well: the edit
        // must cover digits and nothing else.
        if (PdfNumberAt(pdf, valueTo) < 0 || pdf[valueFrom] < '0' || pdf[valueFrom] > '9')
            continue;
        // The line break before "endstream" is part of the replaced bytes but not of the stream,
        // so it is added to the text and left out of the length below.
        edits.push_back({start + data, start + dataEnd, cmap + "\n"});
        edits.push_back({valueFrom, valueTo, std::to_string(cmap.size())});
        done.push_back(number);
    }
    if (edits.empty())
        return;
    // A length object may stand before or after its stream; the single forward copy below needs
    // the edits in document order.
    std::sort(edits.begin(), edits.end(), [](const cEdit& a, const cEdit& b) { return a.from < b.from; });
    // Where a byte of the old document is in the new one.
    const auto moved = [&edits](size_t offset) {
        int64_t shift = 0;
        for (const cEdit& edit : edits) {
            // An edit ending at or before the offset moves it by its change in size. If 500 bytes
            // became 700, an object at 9000 now starts at 9200. The shift is signed because a
            // replacement can also be shorter.
            if (edit.to <= offset)
                shift += int64_t(edit.text.size()) - int64_t(edit.to - edit.from);
        }
        return size_t(int64_t(offset) + shift);
    };
    std::string mended;
    mended.reserve(pdf.size() + edits.size() * cmap.size());
    size_t copied = 0;
    for (const cEdit& edit : edits) {
        if (edit.from < copied)
            return; // overlapping edits: a layout this does not know
        mended.append(pdf, copied, edit.from - copied).append(edit.text);
        copied = edit.to;
    }
    // Takes over the rest of the body, the table and the trailer. The closing "startxref" part is
    // written anew at the end, since the table itself has moved.
    mended.append(pdf, copied, startXref - copied);
    const size_t newEntries = moved(entries);
    for (size_t i = 0; i < offsets.size(); ++i) {
        if (offsets[i] < 0)
            continue;
        char digits[16];
        // Padding to ten digits, 9200 becoming 0000009200, keeps the entry width, so patching does
        // not move the table.
        std::snprintf(digits, sizeof(digits), "%010zu", moved(size_t(offsets[i])));
        mended.replace(newEntries + i * kEntry, 10, digits);
    }
    mended += "startxref\n" + std::to_string(moved(size_t(xref))) + "\n%%EOF\n";
    pdf = std::move(mended);
}

} // namespace

int32_t cStoryboard::cExportPDF::InitDocument() {
    FreeDocument();
    mLibraryError = 0;
    mLibraryErrorDetail = 0;
    HPDF_Doc pdf = HPDF_New(PdfLibraryErrorCallback, this);
    if (pdf == nullptr)
        return kPdfResultNew;
    // Stored at once, so that FreeDocument releases the document when a later step returns early.
    mPdf = pdf;
    // PdfMendToUnicodeMaps finds the maps by plain text search, so it depends on the streams being
    // uncompressed.
    if (HPDF_SetCompressionMode(pdf, HPDF_COMP_NONE) != HPDF_OK)
        return kPdfResultComp;
    // Has to come first: it registers the UTF encoders, among them the "UTF-8" selected next.
    if (HPDF_UseUTFEncodings(pdf) != HPDF_OK)
        return kPdfResultUue;
    if (HPDF_SetCurrentEncoder(pdf, "UTF-8") != HPDF_OK)
        return kPdfResultSce;
    HPDF_Font font = nullptr;
    mFontUtf8 = false;
    if (mFontFile.GetComponentCount() > 0) {
        // A file refused by the soundness check never reaches libharu, so no callback has fired
        // and the error is recorded by hand below.
        const char* name = PdfLoadFontFile(pdf, mFontFile, mFontIndex);
        if (name != nullptr)
            font = HPDF_GetFont(pdf, name, "UTF-8");
        else if (!Failed())
            OnLibraryError(HPDF_TTF_INVALID_FOMAT, 0, this); // the chosen font is gone or damaged since it was set
        mFontUtf8 = font != nullptr;
    }
    // Reached without a chosen font. If a chosen one failed, the error stands and the export ends
    // instead of quietly switching to Helvetica. The function still returns 0 then; Run finds the
    // error through Failed().
    if (font == nullptr && !Failed())
        font = HPDF_GetFont(pdf, "Helvetica", "WinAnsiEncoding");
    mFont = font;

    const auto setInfo = [pdf](HPDF_InfoType type, const cWString& value) {
        const cNarrowText text(value, true);
        HPDF_SetInfoAttr(pdf, type, text.Data());
    };
    setInfo(HPDF_INFO_TITLE, mDocument->GetTitle());
    setInfo(HPDF_INFO_AUTHOR, mDocument->GetAuthor());
    setInfo(HPDF_INFO_SUBJECT, cWString(u"Storyboard"));
    setInfo(HPDF_INFO_CREATOR, cWString(u"Corvana Studio"));
    setInfo(HPDF_INFO_PRODUCER, cWString::Format(u"%s (%ls)", GetProductName(), GetVersionText(2 | 4).Text()));
    setInfo(HPDF_INFO_KEYWORDS, mDocument->GetInfo());
    return 0;
}

void cStoryboard::cExportPDF::NewPage() {
    auto* pdf = static_cast<HPDF_Doc>(mPdf);
    HPDF_Page page = HPDF_AddPage(pdf);
    mPage = page;
    // libharu reads its table of sizes without checking the upper end: a size it does not have is refused here, as
    // the library refuses the other bad arguments.
    if (mPageSize < 0 || mPageSize >= HPDF_PAGE_SIZE_EOF) {
        OnLibraryError(HPDF_PAGE_INVALID_SIZE, 0, this);
    } else {
        HPDF_Page_SetSize(page, static_cast<HPDF_PageSizes>(mPageSize),
                          mPageOrientation == 0 ? HPDF_PAGE_PORTRAIT : HPDF_PAGE_LANDSCAPE);
    }
    // Read back from the page because the orientation swaps the sides: A4 landscape is about 842
    // wide and 595 high, which puts mTop near 567 and mRight near 814.
    mPageHeight = HPDF_Page_GetHeight(page);
    mPageWidth = HPDF_Page_GetWidth(page);
    mTop = mInitialTop = mPageHeight - mMargin;
    mBottom = mInitialBottom = mMargin;
    mLeft = mInitialLeft = mMargin;
    mRight = mInitialRight = mPageWidth - mMargin;

    mClipsPerLine = 3;
    mLinesPerPage = 1;
    if (mPageOrientation != 0 && mPageOrientation != 1)
        return;
    // Aims at cells about 99, 132 or 260 points wide. On A4 landscape in cell view that gives 8, 6
    // or 3 clips per line, and never fewer than 3.
    const float factor = mThumbnailSize == 0 ? 1.0f / 99.0f : (mThumbnailSize == 2 ? 1.0f / 260.0f : 1.0f / 132.0f);
    if (mViewMode == 0) {
        mClipsPerLine = std::max(3, static_cast<int32_t>(mPageWidth * factor));
        const float cell = mPageWidth / static_cast<float>(mClipsPerLine);
        const int32_t unit = static_cast<int32_t>(cell * (TextsShown() ? 2.0f : 1.0f));
        if (unit > 0) {
            // The 0.2 admits a last line that fits to at least four fifths. On A4 landscape with 6
            // clips the cell is 140 wide, and with texts the unit is 280: 595 / 280 + 0.2 = 2.3,
            // so 2 lines. Without texts it is 4.
            mLinesPerPage =
                std::max(1, static_cast<int32_t>(static_cast<double>(mPageHeight / static_cast<float>(unit)) + 0.2));
        }
    } else if (mViewMode == 1) {
        // In row view the clips of a line run down the page, so height and width swap roles. A4
        // landscape at medium size gives 595 / 132, so 4 clips, and with texts a unit of 372 and
        // 842 / 372, so 2 lines. There is no allowance for a partial line here.
        mClipsPerLine = std::max(3, static_cast<int32_t>(mPageHeight * factor));
        const float cell = mPageHeight / static_cast<float>(mClipsPerLine);
        const int32_t unit = static_cast<int32_t>(static_cast<double>(cell) * (TextsShown() ? 2.5 : 1.5));
        if (unit > 0)
            mLinesPerPage = std::max(1, static_cast<int32_t>(mPageWidth / static_cast<float>(unit)));
    }
}

void cStoryboard::cExportPDF::CollectClips(std::vector<ClipEntry>& entries) {
    const auto add = [&entries](const ClipEntry& entry) {
        // Grows by 17 places at a time.
        if (entries.size() == entries.capacity())
            entries.reserve(entries.size() + 1 + 16);
        entries.push_back(entry);
    };
    for (int32_t s = 0; s < mDocument->CountShots(); ++s) {
        cShot* shot = mDocument->GetShot(s);
        if (shot == nullptr)
            continue;
        for (int32_t c = 0; c < shot->CountDrawings(); ++c) {
            cDrawing* clip = shot->GetDrawing(c);
            // Hidden clips are skipped before any entry is made, so they take no place in the
            // layout unless the option shows them.
            if (clip == nullptr || (clip->IsHidden() && !mShowHiddenClips))
                continue;
            cMultiProject* content = clip->GetContent();
            ClipEntry entry;
            entry.clip = clip;
            entry.duration = clip->GetDuration();
            if (mClipMode == 0) {
                entry.frame = content != nullptr ? content->mCurrentFrame : 0;
                add(entry);
            } else if (mClipMode == 1 || mClipMode == 2) {
                // Stays empty in first-frame mode, and for a clip without marks or content; such
                // clips get a single entry at their mark-in frame.
                std::vector<int32_t> marked;
                if (mClipMode == 2 && content != nullptr)
                    marked = PdfMarkedFrames(*content);
                if (marked.empty()) {
                    entry.frame = clip->GetMarkInFrame();
                    add(entry);
                    continue;
                }
                const int32_t first = clip->GetMarkInFrame();
                const int32_t last = clip->GetEndFrame();
                std::vector<int32_t> kept;
                for (const int32_t frame : marked) {
                    // Both ends count. With marks 5, 12 and 20 in a clip running from 10 to 30,
                    // frames 12 and 20 remain; they become entries 0 and 1 with a count of 2.
                    if (frame >= first && frame <= last)
                        kept.push_back(frame);
                }
                for (size_t i = 0; i < kept.size(); ++i) {
                    entry.frame = kept[i];
                    entry.count = static_cast<int32_t>(kept.size());
                    entry.index = static_cast<int32_t>(i);
                    // The duration goes on the first entry alone, so adding up the entries counts
                    // a clip once.
                    entry.duration = i == 0 ? clip->GetDuration() : 0;
                    add(entry);
                }
            }
        }
    }
}

int32_t cStoryboard::cExportPDF::RunLayout() {
    static int32_t (cExportPDF::*const kRows[4])() = {&cExportPDF::LayoutRowsFullFrame, &cExportPDF::LayoutRowsVariable,
                                                      &cExportPDF::LayoutRowsCameraPath,
                                                      &cExportPDF::LayoutRowsCameraView};
    static int32_t (cExportPDF::*const kCells[4])() = {
        &cExportPDF::LayoutCellsFullFrame, &cExportPDF::LayoutCellsVariable, &cExportPDF::LayoutCellsCameraPath,
        &cExportPDF::LayoutCellsCameraView};
    // Must precede the lookup, since both option values select from the tables. The order of the
    // tables follows the values of mThumbnailMode.
    if (mThumbnailMode < 0 || mThumbnailMode > 3 || (mViewMode != 0 && mViewMode != 1))
        return kPdfResultBadc;
    return (this->*(mViewMode == 1 ? kRows : kCells)[mThumbnailMode])();
}

int32_t cStoryboard::cExportPDF::Run() {
    if (mOutputFile.GetComponentCount() == 0)
        return kPdfResultPath;
    int32_t result = InitDocument();
    // InitDocument can return 0 although libharu has reported an error, for instance from the font
    // or the document information, so the record is asked separately.
    if (result == 0 && Failed())
        result = kPdfResultSjmp;
    if (result == 0)
        result = RunLayout();
    if (result == 0 && Failed())
        result = kPdfResultSjmp;
    if (result != 0) {
        FreeDocument();
        return result;
    }
    // The file goes to a temporary name beside the target, which it replaces only when complete.
    cSafeSaveFile file;
    // Opened once the layout has succeeded, so a failure before this point does not touch the
    // target folder.
    if (!file.Open(mOutputFile)) {
        FreeDocument();
        return kPdfResultWrit;
    }
    // The document is made in memory, where its text maps are mended before it is written.
    auto* pdf = static_cast<HPDF_Doc>(mPdf);
    std::string bytes;
    if (HPDF_SaveToStream(pdf) == HPDF_OK && !Failed()) {
        bytes.resize(HPDF_GetStreamSize(pdf));
        // Goes in as the room in the buffer and comes back as the number of bytes read. An
        // end-of-stream status is accepted below because the comparison of sizes already catches a
        // short read.
        HPDF_UINT32 read = HPDF_UINT32(bytes.size());
        HPDF_ResetStream(pdf);
        const HPDF_STATUS status = HPDF_ReadFromStream(pdf, reinterpret_cast<HPDF_BYTE*>(bytes.data()), &read);
        if (bytes.empty() || (status != HPDF_OK && status != HPDF_STREAM_EOF) || read != bytes.size())
            OnLibraryError(HPDF_FILE_IO_ERROR, 0, this);
    }
    // The bytes have been copied out, so the document can go before the mending builds a second
    // copy of them.
    FreeDocument();
    if (Failed()) {
        file.Discard();
        return kPdfResultSjmp;
    }
    // Cannot fail the export: a layout it does not recognise leaves the bytes as libharu made
    // them.
    PdfMendToUnicodeMaps(bytes);
    if (std::fwrite(bytes.data(), 1, bytes.size(), file.Stream()) != bytes.size()) {
        file.Discard();
        return kPdfResultWrit;
    }
    // The target is replaced here and nowhere earlier; the failures above discard the temporary
    // file instead.
    return file.Commit() ? 0 : kPdfResultWrit;
}

// Gives the marks in their stored order and without filtering; CollectClips limits them to the
// clip's range.
std::vector<int32_t> nStoryboardPdf::PdfMarkedFrames(const cMultiProject& content) {
    std::vector<int32_t> frames;
    for (int32_t i = 0; i < content.mMarks.Count(); ++i)
        frames.push_back(content.mMarks[i]);
    return frames;
}
