#pragma once
// The storyboard as a PDF file (libharu): a cover page with the project's information, then pages on which the
// clips are laid out as pictures with their numbering, time codes and texts. The export dialog keeps one object as
// its record of options and, for each export, makes a fresh one on the current document, copies the options into it,
// sets output file and font and calls Run. Everything runs on the caller's thread.
//
// Page coordinates are PDF points (1/72 inch), origin at the bottom left of the page, y growing upwards.
#include <cstdint>
#include <vector>

#include "document/document.h"
#include "foundation/file_path.h"
#include "foundation/wide_string.h"

class cRGBABlock;

class cStoryboard::cExportPDF {
public:
    // One picture to draw: a clip at one of its frames.
    struct ClipEntry {
        cStoryboard::cDrawing* clip = nullptr;
        int32_t frame = 0;
        int32_t duration = 0; // the clip's duration on its first entry, 0 on later entries of the same clip
        int32_t count = 1;    // entries of this clip
        int32_t index = 0;    // position of this entry among the clip's entries
        int32_t span = 1;     // grid units taken (set by the variable layouts)
        int32_t kind = 0;     // cell composition (set by the variable layouts)
    };

    explicit cExportPDF(cStoryboard* document);
    virtual ~cExportPDF();
    cExportPDF(const cExportPDF&) = delete;
    cExportPDF& operator=(const cExportPDF&) = delete;

    // Copies every option (not the document, output file, font or run state) from another export.
    void CopyOptions(const cExportPDF& other);

    // Stores the path with the extension "pdf".
    void SetOutputFile(const cFilePath& path);
    // The name of the TrueType font (a face of a collection for the extension "ttc") as libharu loads it; empty when
    // it cannot be loaded (also for a face index above 0 of a file that is no collection).
    static cWString GetFontName(const cFilePath& fontFile, int32_t faceIndex);
    // Stores the font when it loads, else the built-in font (empty path, index 0).
    void SetFont(const cFilePath& fontFile, int32_t faceIndex);

    // Builds the PDF and writes it: 0, 'path' (no output file), 'new ', 'comp', 'uue ', 'sce ' (document set-up),
    // 'badc' (view or thumbnail mode out of range), 'sjmp' (libharu reported an error: nothing is left at the target),
    // 'writ' (the finished file could not be put in place). The file is written beside the target under a temporary
    // name and renamed over it only when everything succeeded. A cancelled progress gauge saves the pages made so far.
    int32_t Run();

    // The libharu error callback: records the error on the export (user data); the run then ends with 'sjmp'.
    static void OnLibraryError(unsigned long errorNumber, unsigned long detailNumber, void* userData);
    // The last libharu error numbers seen (0 when none).
    unsigned long GetLibraryError() const { return mLibraryError; }
    unsigned long GetLibraryErrorDetail() const { return mLibraryErrorDetail; }

    // Page set-up and geometry (used by the page routines).
    int32_t InitDocument();
    void NewPage();
    void CollectClips(std::vector<ClipEntry>& entries);
    bool TextsShown() const { return mShowNotes || mShowAction || mShowDialog; }
    bool Failed() const { return mLibraryError != 0; }

    // Page furniture and text boxes.
    void DrawCoverText();
    float DrawPageHeader();
    void DrawFooterText();
    float DrawPageNumber(const char* label, int32_t number, int32_t total);
    void DrawTexts(cStoryboard::cDrawing* clip, float x1, float x2, float top, float bottom, bool sideBySide,
                   bool first);
    void DrawTextBox(float x, float y, float width, float height, const cWString& label, const cWString& text);
    cWString WrapText(const cWString& text, float innerLeft, float innerTop, float innerRight, float innerBottom,
                      void* font, float size);
    cWString BreakWord(const cWString& word, int32_t width, void* font, float size);

    // Clip information band (cells) and strip (rows).
    float DrawInfoBand(const ClipEntry& entry, float x1, float x2, float top, float bottom);
    float DrawInfoStrip(const ClipEntry& entry, float x1, float x2, float top, float bottom);
    float DrawHiddenBand(const ClipEntry& entry, float x1, float x2, float top, float bottom);
    float DrawHiddenStrip(const ClipEntry& entry, float x1, float x2, float top, float bottom);

    // Clip pictures: the rendered image is embedded as a JPEG; image is the libharu image or null.
    bool RenderFullFrameJpeg(const ClipEntry& entry, void*& image, float& width, float& height);
    bool RenderCameraViewJpeg(const ClipEntry& entry, void*& image, float& width, float& height);
    float DrawFullFrameImage(const ClipEntry& entry, float x1, float x2, float top, float bottom);
    float DrawCameraViewImage(const ClipEntry& entry, float x1, float x2, float top, float bottom);
    float DrawCameraPathImage(const ClipEntry& entry, float x1, float x2, float top, float bottom, int32_t fit);
    void DrawCellFullFrame(const ClipEntry& entry, float x1, float x2, float top, float bottom);
    void DrawCellCameraView(const ClipEntry& entry, float x1, float x2, float top, float bottom);

    // The eight page layouts: always 0.
    int32_t LayoutRowsFullFrame();
    int32_t LayoutRowsVariable();
    int32_t LayoutRowsCameraPath();
    int32_t LayoutRowsCameraView();
    int32_t LayoutCellsFullFrame();
    int32_t LayoutCellsVariable();
    int32_t LayoutCellsCameraPath();
    int32_t LayoutCellsCameraView();
    void ChooseRowLayout(cStoryboard::cDrawing* clip, int32_t& span, int32_t& kind, float width, float unitHeight);
    void ChooseCellLayout(cStoryboard::cDrawing* clip, int32_t& span, int32_t& kind, float unitWidth, float height);
    void FindSmallestCameraFrame(cStoryboard::cDrawing* clip, double& minX, double& minY, double& maxX, double& maxY);

    // Options.
    cStoryboard* mDocument;       // not owned
    cFilePath mOutputFile;        // empty: nothing to write
    cFilePath mBannerImage;       // drawn at the top left of every page
    cFilePath mFontFile;          // TrueType font; empty: the built-in "Helvetica"
    int32_t mFontIndex = 0;       // face of a TrueType collection
    cWString mFooterText;         // bottom left of every page; empty prints nothing
    int32_t mPageOrientation = 1; // 0 portrait, 1 landscape
    int32_t mThumbnailMode = 0; // 0 full frame, 1 camera path in variable cells, 2 camera path in a grid, 3 camera view
    int32_t mThumbnailSize = 1; // 0, 1, 2: density of the grid
    int32_t mViewMode = 0;      // 0 cells, 1 rows
    int32_t mClipMode = 2;      // 0 current frame, 1 first frame, 2 marked frames
    int32_t mClipsPerLine = 5;  // recomputed by NewPage
    int32_t mLinesPerPage = 5;  // recomputed by NewPage
    bool mShowNotes = false;
    bool mShowAction = true;
    bool mShowDialog = true;
    bool mShowHiddenClips = false;
    bool mShowCameraFrame = true;
    bool mShowClipColor = true;
    int32_t mFrameReference = 0; // 0 document's first frame number, 1 storyboard position, else nothing added
    int32_t mPageSize = 3;       // libharu's predefined sizes 0 (Letter) to 11 (Comm10); 3 A4

    // Run state.
    void* mPdf = nullptr;    // HPDF_Doc, owned
    void* mBanner = nullptr; // HPDF_Image, belongs to the document
    void* mPage = nullptr;   // HPDF_Page, the current page
    float mPageWidth = 0;
    float mPageHeight = 0;
    float mMargin = 28.346457f;
    float mInitialTop = 0;
    float mInitialBottom = 0;
    float mInitialLeft = 0;
    float mInitialRight = 0;
    float mTop = 0;
    float mBottom = 0;
    float mLeft = 0;
    float mRight = 0;
    void* mFont = nullptr; // HPDF_Font
    // The font is an embedded one that takes UTF-8; the built-in Helvetica takes Windows-1252 bytes.
    bool mFontUtf8 = false;
    unsigned long mLibraryError = 0;
    unsigned long mLibraryErrorDetail = 0;

private:
    int32_t RunLayout();
    bool EmbedJpeg(const cRGBABlock& image, void*& pdfImage);
    void ShowText(float x, float y, float size, const cWString& text);
    float TextWidth(float size, const cWString& text);
    int32_t FrameOffset(cStoryboard::cDrawing* clip) const;
    void FreeDocument();
};
