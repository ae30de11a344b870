#include "storyboard/storyboard_pdf_export.h"

#include <hpdf.h>

#include <algorithm>
#include <cmath>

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

void cStoryboard::cExportPDF::FreeDocument() {
    if (mPdf != nullptr)
        HPDF_Free(static_cast<HPDF_Doc>(mPdf));
    mPdf = nullptr;
    mPage = nullptr;
    mFont = nullptr;
    mBanner = nullptr;
}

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

// Loads the font file into the document as libharu's TrueType loaders do (a face of a collection for "ttc"): the
// font's name, or null.
const char* LoadFontFile(HPDF_Doc pdf, const cFilePath& fontFile, int32_t faceIndex) {
    const char* path = fontFile.GetNarrowText();
    if (fontFile.GetExtensionName().EqualsNoCase(u"ttc"))
        return faceIndex < 0 ? nullptr : HPDF_LoadTTFontFromFile2(pdf, path, HPDF_UINT(faceIndex), HPDF_TRUE);
    if (faceIndex != 0)
        return nullptr;
    return HPDF_LoadTTFontFromFile(pdf, path, HPDF_TRUE);
}

} // namespace

cWString cStoryboard::cExportPDF::GetFontName(const cFilePath& fontFile, int32_t faceIndex) {
    if (fontFile.GetComponentCount() == 0)
        return cWString();
    HPDF_Doc pdf = HPDF_New(nullptr, nullptr);
    if (pdf == nullptr)
        return cWString();
    cWString name;
    if (HPDF_UseUTFEncodings(pdf) == HPDF_OK && HPDF_SetCurrentEncoder(pdf, "UTF-8") == HPDF_OK) {
        const char* loaded = LoadFontFile(pdf, fontFile, faceIndex);
        if (loaded != nullptr)
            name = MultiByteToWString(loaded, 1);
    }
    HPDF_Free(pdf);
    return name;
}

void cStoryboard::cExportPDF::SetFont(const cFilePath& fontFile, int32_t faceIndex) {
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
        self->mLibraryError = errorNumber != 0 ? errorNumber : 1;
        self->mLibraryErrorDetail = detailNumber;
    }
}

namespace {

void LibraryErrorCallback(HPDF_STATUS errorNumber, HPDF_STATUS detailNumber, void* userData) {
    cStoryboard::cExportPDF::OnLibraryError(errorNumber, detailNumber, userData);
}

} // namespace

int32_t cStoryboard::cExportPDF::InitDocument() {
    FreeDocument();
    mLibraryError = 0;
    mLibraryErrorDetail = 0;
    HPDF_Doc pdf = HPDF_New(LibraryErrorCallback, this);
    if (pdf == nullptr)
        return kResultNew;
    mPdf = pdf;
    if (HPDF_SetCompressionMode(pdf, HPDF_COMP_NONE) != HPDF_OK)
        return kResultComp;
    if (HPDF_UseUTFEncodings(pdf) != HPDF_OK)
        return kResultUue;
    if (HPDF_SetCurrentEncoder(pdf, "UTF-8") != HPDF_OK)
        return kResultSce;
    HPDF_Font font = nullptr;
    if (mFontFile.GetComponentCount() > 0) {
        const char* name = LoadFontFile(pdf, mFontFile, mFontIndex);
        if (name != nullptr)
            font = HPDF_GetFont(pdf, name, "UTF-8");
    }
    if (font == nullptr && !Failed())
        font = HPDF_GetFont(pdf, "Helvetica", nullptr);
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
    const float factor = mThumbnailSize == 0 ? 1.0f / 99.0f : (mThumbnailSize == 2 ? 1.0f / 260.0f : 1.0f / 132.0f);
    if (mViewMode == 0) {
        mClipsPerLine = std::max(3, static_cast<int32_t>(mPageWidth * factor));
        const float cell = mPageWidth / static_cast<float>(mClipsPerLine);
        const int32_t unit = static_cast<int32_t>(cell * (TextsShown() ? 2.0f : 1.0f));
        if (unit > 0) {
            mLinesPerPage = std::max(
                1, static_cast<int32_t>(static_cast<double>(mPageHeight / static_cast<float>(unit)) + 0.2));
        }
    } else if (mViewMode == 1) {
        mClipsPerLine = std::max(3, static_cast<int32_t>(mPageHeight * factor));
        const float cell = mPageHeight / static_cast<float>(mClipsPerLine);
        const int32_t unit = static_cast<int32_t>(static_cast<double>(cell) * (TextsShown() ? 2.5 : 1.5));
        if (unit > 0)
            mLinesPerPage = std::max(1, static_cast<int32_t>(mPageWidth / static_cast<float>(unit)));
    }
}

void cStoryboard::cExportPDF::CollectClips(std::vector<ClipEntry>& entries) {
    const auto add = [&entries](const ClipEntry& entry) {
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
                std::vector<int32_t> marked;
                if (mClipMode == 2 && content != nullptr)
                    marked = MarkedFrames(*content);
                if (marked.empty()) {
                    entry.frame = clip->GetMarkInFrame();
                    add(entry);
                    continue;
                }
                const int32_t first = clip->GetMarkInFrame();
                const int32_t last = clip->GetEndFrame();
                std::vector<int32_t> kept;
                for (const int32_t frame : marked) {
                    if (frame >= first && frame <= last)
                        kept.push_back(frame);
                }
                for (size_t i = 0; i < kept.size(); ++i) {
                    entry.frame = kept[i];
                    entry.count = static_cast<int32_t>(kept.size());
                    entry.index = static_cast<int32_t>(i);
                    entry.duration = i == 0 ? clip->GetDuration() : 0;
                    add(entry);
                }
            }
        }
    }
}

int32_t cStoryboard::cExportPDF::RunLayout() {
    static int32_t (cExportPDF::*const kRows[4])() = {&cExportPDF::LayoutRowsFullFrame,
                                                       &cExportPDF::LayoutRowsVariable,
                                                       &cExportPDF::LayoutRowsCameraPath,
                                                       &cExportPDF::LayoutRowsCameraView};
    static int32_t (cExportPDF::*const kCells[4])() = {&cExportPDF::LayoutCellsFullFrame,
                                                        &cExportPDF::LayoutCellsVariable,
                                                        &cExportPDF::LayoutCellsCameraPath,
                                                        &cExportPDF::LayoutCellsCameraView};
    if (mThumbnailMode < 0 || mThumbnailMode > 3 || (mViewMode != 0 && mViewMode != 1))
        return kResultBadc;
    return (this->*(mViewMode == 1 ? kRows : kCells)[mThumbnailMode])();
}

int32_t cStoryboard::cExportPDF::Run() {
    if (mOutputFile.GetComponentCount() == 0)
        return kResultPath;
    int32_t result = InitDocument();
    if (result == 0 && Failed())
        result = kResultSjmp;
    if (result == 0)
        result = RunLayout();
    if (result == 0 && Failed())
        result = kResultSjmp;
    if (result != 0) {
        FreeDocument();
        return result;
    }
    // The file goes to a temporary name beside the target, which it replaces only when complete.
    cSafeSaveFile file;
    if (!file.Open(mOutputFile)) {
        FreeDocument();
        return kResultWrit;
    }
    HPDF_SaveToFile(static_cast<HPDF_Doc>(mPdf), file.TemporaryPath().c_str());
    FreeDocument();
    if (Failed()) {
        file.Discard();
        return kResultSjmp;
    }
    return file.Commit() ? 0 : kResultWrit;
}

std::vector<int32_t> nStoryboardPdf::MarkedFrames(const cMultiProject& content) {
    std::vector<int32_t> frames;
    for (int32_t i = 0; i < content.mMarks.Count(); ++i)
        frames.push_back(content.mMarks[i]);
    return frames;
}
