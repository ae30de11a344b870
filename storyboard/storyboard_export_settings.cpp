/*
 * Loads, edits and saves the storyboard export's settings and derives from them the HTML page
 * objects an export writes. Construction runs LoadSettings, which reads the tab, output path,
 * author data and colours first, because LoadStyles ends in RebuildExports and that copies them
 * into the style pages. Two lists share the same style pointers: mStyles owns them, mUsedStyles
 * picks those to export in the same order. The setters change members only, so after a change to
 * the path, author data, colours or used styles RebuildExports must run before the pages reflect
 * it. SaveSettings writes what LoadSettings reads, under the same keys.
 */
#include "storyboard/storyboard_export_settings.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "config/localisation.h"
#include "formats/savers/saver_registry.h"
#include "foundation/config_file.h"
#include "foundation/wide_string_list.h"
#include "gui/requester.h"
#include "storyboard/storyboard_html_export.h"
#include "storyboard/storyboard_pdf_export.h"

namespace {

const cWString kSbxSection(u"StoryboardExport");

// The open-PDF flag, shared by every dialog while the program runs.
bool gSbxOpenPdf = true;

cWString SbxKey(const char16_t* key) {
    return cWString(key);
}

// Index 2 with option "Name" gives "Style2_Name", so the options of one style share a numbered
// prefix within the one section.
cWString SbxStyleKey(int32_t index, const char16_t* option) {
    return cWString::Format(u"Style%d_", int(index)) + cWString(option);
}

// The fallback travels as text and comes back through ToInt, so it applies only when the key is
// missing. A stored text that is no number reads as 0, not as the fallback.
int32_t SbxReadInt(const cWString& key, int32_t fallback) {
    return GetConfigString(kSbxSection, key, cWString::Format(u"%d", int(fallback))).ToInt();
}

// A stored number other than 0 reads as true, though SbxWriteBool writes only 0 and 1.
bool SbxReadBool(const cWString& key, bool fallback) {
    return SbxReadInt(key, fallback ? 1 : 0) != 0;
}

void SbxWriteInt(const cWString& key, int32_t value) {
    SetConfigString(kSbxSection, key, cWString::Format(u"%d", int(value)));
}

void SbxWriteBool(const cWString& key, bool value) {
    SbxWriteInt(key, value ? 1 : 0);
}

// The folder the program runs in, for documents that were never saved.
cFilePath SbxWorkingFolder() {
    // The overload taking an error code does not throw; when the folder cannot be determined the
    // result is an empty path.
    std::error_code error;
    const std::string folder = std::filesystem::current_path(error).string();
    return cFilePath(MultiByteToWString(folder.c_str(), 1));
}

// A value outside the three tabs takes the HTML extension: tab 7 gives "html". LoadSettings passes
// the stored number on as it stands, so this case can occur.
const char16_t* SbxTabExtension(int32_t tab) {
    switch (tab) {
    case kStoryboardExportTabPDF:
        return u"pdf";
    case kStoryboardExportTabEDL:
        return u"edl";
    default:
        return u"html";
    }
}

} // namespace

cPanelStoryboardExport::cPanelStoryboardExport() : cPanelStoryboardExport(GetCurrentStoryboard()) {}

cPanelStoryboardExport::cPanelStoryboardExport(cStoryboard* document) : mDocument(document) {
    for (cSaverInfo* row : ListEdlMediaSavers())
        mSavers.Append(row);
    // The first load meets the null pointers and empty lists of the member initialisers, so its
    // clean-up has nothing to delete.
    LoadSettings();
}

cPanelStoryboardExport::~cPanelStoryboardExport() {
    // A window still open goes with the object it shows.
    if (mWindow != nullptr && IsRequesterValid(mWindow)) {
        // The link back is cut before the window is deleted, so code that reads the user data
        // while the window goes finds null instead of an object already being destroyed.
        cAIRequester::SetUserData(mWindow, nullptr);
        cAIRequester::Delete(mWindow);
    }
    DeleteStyles();
    delete mPdfOptions;
}

// The index page goes first because it was built from the used styles. Both lists are emptied
// together, since the used list holds the same pointers and would otherwise keep addresses of
// deleted styles. Nulling the index page lets the method run again, as it does on each load and in
// the destructor.
void cPanelStoryboardExport::DeleteStyles() {
    delete mIndexPage;
    mIndexPage = nullptr;
    for (int32_t i = 0; i < mStyles.Count(); ++i)
        delete GetStyle(i);
    mStyles = cPointerArray();
    mUsedStyles = cPointerArray();
}

// The style makes its own writers. A clone, a freshly loaded style and a style reconfigured by
// RebuildExports each pass through here again, after their options are set.
void cPanelStoryboardExport::GiveWriters(cStoryboard::cExportHTMLSingle* style) {
    style->SetStyleSheetWriters(style->CreateStyleSheetWriters());
    style->SetScriptWriters(style->CreateScriptWriters());
}

cFilePath cPanelStoryboardExport::GetTemplateFolder() {
    return cFilePath::Combine(cConfigManager::Get()->GetInstallFolder(), cWString(u"storyboard"));
}

bool cPanelStoryboardExport::GetOpenPdf() {
    return gSbxOpenPdf;
}

// The new value lasts beyond the program only once SavePdfOptions stores it. The next
// LoadPdfOptions replaces it with the stored "ShowPDF" if there is one, and otherwise keeps it.
void cPanelStoryboardExport::SetOpenPdf(bool open) {
    gSbxOpenPdf = open;
}

void cPanelStoryboardExport::LoadSettings() {
    DeleteStyles();
    delete mPdfOptions;
    // A new record brings back its constructor's values, which LoadPdfOptions uses as fallbacks.
    // Reusing the old record would let earlier edits stand in for missing keys.
    mPdfOptions = new cStoryboard::cExportPDF(mDocument);
    // Read before the path, whose extension depends on the tab.
    mTab = SbxReadInt(SbxKey(u"Tab"), kStoryboardExportTabPDF);
    if (mDocument != nullptr) {
        // Without a stored path the document's own path is the starting point. No components at
        // all means the document has no path either, and then the working folder and the title,
        // made fit for a file name, take its place.
        cFilePath path = mDocument->GetSettings().GetPath(kSbxSection, SbxKey(u"PathFile"), mDocument->GetPath());
        if (path.GetComponentCount() == 0) {
            path = SbxWorkingFolder();
            path.AppendComponent(mDocument->GetTitle().ToFileNameSafe());
        }
        // This applies to a stored path too: on the PDF tab "board.crv" becomes "board.pdf".
        path.SetExtensionName(cWString(SbxTabExtension(mTab)));
        mOutputPath = path;
    }
    // The author data and colours must be in place before LoadStyles, which hands them to the
    // pages.
    mAuthorCopyright = GetConfigString(kSbxSection, SbxKey(u"AuthorCopyright"), cWString());
    mAuthorLink = GetConfigString(kSbxSection, SbxKey(u"AuthorURL"), cWString());
    mLogoBig = cFilePath(GetConfigString(kSbxSection, SbxKey(u"PathFileAuthorLogoBig"), cWString()));
    mLogoSmall = cFilePath(GetConfigString(kSbxSection, SbxKey(u"PathFileAuthorLogoSmall"), cWString()));
    mExportAnimation = SbxReadBool(SbxKey(u"ExportFileAnimation"), true);
    // Colours are stored as signed decimal numbers. The odd default 0xFFFFE9C8 is written as
    // -5688, and the cast back to unsigned restores the same bits.
    mEvenSceneColor = uint32_t(SbxReadInt(SbxKey(u"SceneBackgroundColorEven"), int32_t(0xFFC8E9FFu)));
    mOddSceneColor = uint32_t(SbxReadInt(SbxKey(u"SceneBackgroundColorOdd"), int32_t(0xFFFFE9C8u)));
    LoadStyles();
    LoadPdfOptions();
    // Without a document, mEdl and the output path keep the values they had.
    if (mDocument != nullptr)
        LoadEdlSettings(*mDocument, mEdl);
}

void cPanelStoryboardExport::SaveSettings() {
    SbxWriteInt(SbxKey(u"Tab"), mTab);
    if (mDocument != nullptr)
        mDocument->GetSettings().SetPath(kSbxSection, SbxKey(u"PathFile"), mOutputPath);
    SetConfigString(kSbxSection, SbxKey(u"AuthorCopyright"), mAuthorCopyright);
    SetConfigString(kSbxSection, SbxKey(u"AuthorURL"), mAuthorLink);
    SetConfigString(kSbxSection, SbxKey(u"PathFileAuthorLogoBig"), mLogoBig.GetText());
    SetConfigString(kSbxSection, SbxKey(u"PathFileAuthorLogoSmall"), mLogoSmall.GetText());
    SbxWriteBool(SbxKey(u"ExportFileAnimation"), mExportAnimation);
    SbxWriteInt(SbxKey(u"SceneBackgroundColorEven"), int32_t(mEvenSceneColor));
    SbxWriteInt(SbxKey(u"SceneBackgroundColorOdd"), int32_t(mOddSceneColor));
    SaveStyles();
    SavePdfOptions();
    if (mDocument != nullptr)
        SaveEdlSettings(*mDocument, mEdl);
}

// Each missing key keeps the value the record already holds, so the constructor's defaults survive
// only because LoadSettings calls this on a new record.
void cPanelStoryboardExport::LoadPdfOptions() {
    cStoryboard::cExportPDF& pdf = *mPdfOptions;
    pdf.mThumbnailSize = SbxReadInt(SbxKey(u"ThumbnailSize"), pdf.mThumbnailSize);
    pdf.mPageSize = SbxReadInt(SbxKey(u"PageSize"), pdf.mPageSize);
    pdf.mThumbnailMode = SbxReadInt(SbxKey(u"ThumbnailMode"), pdf.mThumbnailMode);
    pdf.mClipMode = SbxReadInt(SbxKey(u"ClipMode"), pdf.mClipMode);
    pdf.mFrameReference = SbxReadInt(SbxKey(u"FrameReference"), pdf.mFrameReference);
    pdf.mViewMode = SbxReadInt(SbxKey(u"ViewMode"), pdf.mViewMode);
    pdf.mPageOrientation = SbxReadInt(SbxKey(u"PageOrientation"), pdf.mPageOrientation);
    pdf.mShowHiddenClips = SbxReadBool(SbxKey(u"ShowHiddenClips"), pdf.mShowHiddenClips);
    // This flag is not part of the record: loading one panel changes it for the whole program.
    gSbxOpenPdf = SbxReadBool(SbxKey(u"ShowPDF"), gSbxOpenPdf);
    pdf.mShowNotes = SbxReadBool(SbxKey(u"ShowNotes"), pdf.mShowNotes);
    pdf.mShowAction = SbxReadBool(SbxKey(u"ShowAction"), pdf.mShowAction);
    pdf.mShowDialog = SbxReadBool(SbxKey(u"ShowDialog"), pdf.mShowDialog);
    pdf.mShowClipColor = SbxReadBool(SbxKey(u"ShowClipColor"), pdf.mShowClipColor);
    // The face index and the font file are read first and handed over together, since SetFont
    // takes them as a pair.
    const int32_t face = SbxReadInt(SbxKey(u"FontIndex"), pdf.mFontIndex);
    const cFilePath font(GetConfigString(kSbxSection, SbxKey(u"FontPath"), pdf.mFontFile.GetText()));
    // A font that no longer loads leaves the built-in one.
    pdf.SetFont(font, face);
}

void cPanelStoryboardExport::SavePdfOptions() {
    const cStoryboard::cExportPDF& pdf = *mPdfOptions;
    SbxWriteInt(SbxKey(u"ThumbnailSize"), pdf.mThumbnailSize);
    SbxWriteInt(SbxKey(u"PageSize"), pdf.mPageSize);
    SbxWriteInt(SbxKey(u"ThumbnailMode"), pdf.mThumbnailMode);
    SbxWriteInt(SbxKey(u"ClipMode"), pdf.mClipMode);
    SbxWriteInt(SbxKey(u"FrameReference"), pdf.mFrameReference);
    SbxWriteInt(SbxKey(u"ViewMode"), pdf.mViewMode);
    SbxWriteInt(SbxKey(u"PageOrientation"), pdf.mPageOrientation);
    SbxWriteBool(SbxKey(u"ShowHiddenClips"), pdf.mShowHiddenClips);
    SbxWriteBool(SbxKey(u"ShowPDF"), gSbxOpenPdf);
    SbxWriteBool(SbxKey(u"ShowNotes"), pdf.mShowNotes);
    SbxWriteBool(SbxKey(u"ShowAction"), pdf.mShowAction);
    SbxWriteBool(SbxKey(u"ShowDialog"), pdf.mShowDialog);
    SbxWriteBool(SbxKey(u"ShowClipColor"), pdf.mShowClipColor);
    SetConfigString(kSbxSection, SbxKey(u"FontPath"), pdf.mFontFile.GetText());
    SbxWriteInt(SbxKey(u"FontIndex"), pdf.mFontIndex);
}

// A style already listed is left alone and keeps its used state, even if unused. The check also
// keeps one pointer from being listed twice, which would make DeleteStyles delete it twice.
// Appending comes first because SetStyleUsed ignores unlisted styles.
void cPanelStoryboardExport::AddStyle(cStoryboard::cExportHTMLSingle* style) {
    if (style == nullptr || mStyles.IndexOf(style) >= 0)
        return;
    mStyles.Append(style);
    SetStyleUsed(style, true);
}

// Changes the used list only; mIndexPage and the pages stay as they are until RebuildExports.
void cPanelStoryboardExport::SetStyleUsed(cStoryboard::cExportHTMLSingle* style, bool used) {
    if (style == nullptr)
        return;
    if (!used) {
        mUsedStyles.Remove(style);
        return;
    }
    const int32_t position = mStyles.IndexOf(style);
    if (position < 0 || mUsedStyles.IndexOf(style) >= 0)
        return;
    // The style goes in front of the first used one that stands later in mStyles. With styles A,
    // B, C and used A, C, marking B (position 1) passes A at 0 and stops at C at 2, giving A, B,
    // C. If no later one is found it goes to the end.
    for (int32_t i = 0; i < mUsedStyles.Count(); ++i) {
        if (mStyles.IndexOf(mUsedStyles[i]) > position) {
            mUsedStyles.InsertAt(i, style);
            return;
        }
    }
    mUsedStyles.Append(style);
}

bool cPanelStoryboardExport::IsStyleUsed(const cStoryboard::cExportHTMLSingle* style) const {
    return style != nullptr && mUsedStyles.IndexOf(style) >= 0;
}

cStoryboard::cExportHTMLSingle* cPanelStoryboardExport::GetStyle(int32_t index) const {
    return index >= 0 && index < mStyles.Count() ? static_cast<cStoryboard::cExportHTMLSingle*>(mStyles[index])
                                                 : nullptr;
}

cStoryboard::cExportHTMLSingle* cPanelStoryboardExport::GetUsedStyle(int32_t index) const {
    return index >= 0 && index < mUsedStyles.Count() ? static_cast<cStoryboard::cExportHTMLSingle*>(mUsedStyles[index])
                                                     : nullptr;
}

// Rebuilds the list in stored order. A count of zero, a missing one or a negative one runs no loop
// and so ends with the default styles.
void cPanelStoryboardExport::LoadStyles() {
    // A stored count is clipped to the entries the section holds: each style takes a key at least.
    const int32_t count = std::min(SbxReadInt(SbxKey(u"StylesCount"), 0), CountConfigSectionKeys(kSbxSection));
    for (int32_t i = 0; i < count; ++i) {
        // The new style's own values are the fallbacks below, so a style with only some keys
        // stored is still complete.
        auto* style = new cStoryboard::cExportHTMLSingle(GetTemplateFolder(), mDocument);
        style->SetClipOrientation(SbxReadInt(SbxStyleKey(i, u"ClipOrientation"), style->GetClipOrientation()));
        style->SetClipSeparation(SbxReadInt(SbxStyleKey(i, u"ClipSeparation"), style->GetClipSeparation()));
        style->SetClipDisplayInfos(SbxReadInt(SbxStyleKey(i, u"ClipDisplayInfos2"), style->GetClipDisplayInfos()));
        style->SetClipPreviewSize(SbxReadInt(SbxStyleKey(i, u"ClipPreviewSize"), style->GetClipPreviewSize()));
        style->SetClipPreviewImageView(
            SbxReadInt(SbxStyleKey(i, u"ClipPreviewImageView"), style->GetClipPreviewImageView()));
        style->SetClipPreviewAnimationView(
            SbxReadInt(SbxStyleKey(i, u"ClipPreviewAnimationView"), style->GetClipPreviewAnimationView()));
        style->SetClipDisplayComments(
            SbxReadInt(SbxStyleKey(i, u"ClipDisplayComments"), style->GetClipDisplayComments()));
        // An empty name is not set, which leaves the name the constructor gave.
        const cWString name = GetConfigString(kSbxSection, SbxStyleKey(i, u"Name"), style->GetStyleNameText());
        if (!name.IsEmpty())
            style->SetStyleName(name);
        GiveWriters(style);
        // Appended directly and not through AddStyle, which would mark the style used whatever the
        // stored flag says.
        mStyles.Append(style);
        SetStyleUsed(style, SbxReadBool(SbxStyleKey(i, u"Used"), true));
    }
    if (mStyles.Count() == 0) {
        const cPointerArray defaults = MakeDefaultStyles();
        for (int32_t i = 0; i < defaults.Count(); ++i)
            AddStyle(static_cast<cStoryboard::cExportHTMLSingle*>(defaults[i]));
    }
    // Must come last: it configures the pages from the finished lists, and with two or more used
    // styles builds the index page.
    RebuildExports();
}

void cPanelStoryboardExport::SaveStyles() {
    // Keys of styles beyond the new count are not removed here; LoadStyles stops at the count and
    // does not read them.
    SbxWriteInt(SbxKey(u"StylesCount"), mStyles.Count());
    for (int32_t i = 0; i < mStyles.Count(); ++i) {
        const cStoryboard::cExportHTMLSingle* style = GetStyle(i);
        SbxWriteBool(SbxStyleKey(i, u"Used"), IsStyleUsed(style));
        SetConfigString(kSbxSection, SbxStyleKey(i, u"Name"), style->GetStyleNameText());
        SbxWriteInt(SbxStyleKey(i, u"ClipOrientation"), style->GetClipOrientation());
        SbxWriteInt(SbxStyleKey(i, u"ClipSeparation"), style->GetClipSeparation());
        SbxWriteInt(SbxStyleKey(i, u"ClipDisplayInfos2"), style->GetClipDisplayInfos());
        SbxWriteInt(SbxStyleKey(i, u"ClipPreviewSize"), style->GetClipPreviewSize());
        SbxWriteInt(SbxStyleKey(i, u"ClipPreviewImageView"), style->GetClipPreviewImageView());
        SbxWriteInt(SbxStyleKey(i, u"ClipPreviewAnimationView"), style->GetClipPreviewAnimationView());
        SbxWriteInt(SbxStyleKey(i, u"ClipDisplayComments"), style->GetClipDisplayComments());
    }
}

// Each default after the first is a clone of the one before, so only the differing options are
// set. Orientation, separation and comments come out as 0, 0, 7 for the first, 1, 1, 7 for the
// second and 1, 0, 0 for the third. A change to an earlier style therefore reaches the later ones
// unless they override it.
cPointerArray cPanelStoryboardExport::MakeDefaultStyles() {
    cPointerArray styles;
    auto* first = new cStoryboard::cExportHTMLSingle(GetTemplateFolder(), mDocument);
    first->SetStyleName(GetLocalizedText(9580345));
    first->SetClipOrientation(0);
    first->SetClipSeparation(0);
    first->SetClipDisplayInfos(7);
    first->SetClipPreviewSize(1);
    first->SetClipPreviewImageView(1);
    first->SetClipPreviewAnimationView(2);
    first->SetClipDisplayComments(7);
    GiveWriters(first);
    styles.Append(first);
    auto* second = static_cast<cStoryboard::cExportHTMLSingle*>(first->Clone());
    second->SetStyleName(GetLocalizedText(9580346));
    second->SetClipOrientation(1);
    second->SetClipSeparation(1);
    // A clone is given writers created by itself, in place of whatever Clone carried over.
    GiveWriters(second);
    styles.Append(second);
    auto* third = static_cast<cStoryboard::cExportHTMLSingle*>(second->Clone());
    third->SetStyleName(GetLocalizedText(9580347));
    third->SetClipOrientation(1);
    third->SetClipSeparation(0);
    third->SetClipDisplayComments(0);
    GiveWriters(third);
    styles.Append(third);
    return styles;
}

void cPanelStoryboardExport::RebuildExports() {
    delete mIndexPage;
    mIndexPage = nullptr;
    // With no used style the method stops here, and the pages of the unused ones keep their
    // earlier configuration.
    if (mUsedStyles.Count() == 0)
        return;
    // A single used style needs no index: its page is written straight into the output path's
    // folder.
    if (mUsedStyles.Count() >= 2) {
        mIndexPage = new cStoryboard::cExportHTMLIndex(GetTemplateFolder(), mDocument, mUsedStyles);
        mIndexPage->AddStyleSheetWriters(mIndexPage->CreateStyleSheetWriters());
        mIndexPage->AddScriptWriters(mIndexPage->CreateScriptWriters());
        // The output file is set before the writer folders, and before the loop below asks for the
        // resource folder.
        mIndexPage->SetOutputFile(mOutputPath);
        mIndexPage->SetWriterFolders();
    }
    cWStringList names;
    // Runs over every style and not only the used ones, so page names are distinct across the
    // whole list.
    for (int32_t i = 0; i < mStyles.Count(); ++i) {
        cStoryboard::cExportHTMLSingle* style = GetStyle(i);
        style->SetFolder(mIndexPage != nullptr
                             ? cFilePath::Combine(mIndexPage->GetResourceFolderPath(), cWString(u"content"))
                             : mOutputPath.GetParent());
        // Starting again from the style name keeps a repeated rebuild from building on the unique
        // name of the last one. The names given so far go into MakeUniquePageName, so two styles
        // called "Same" get different pages.
        style->SetPageName(style->GetStyleName());
        const cWString name = style->MakeUniquePageName(style->GetPageName(), names);
        style->SetPageName(name);
        names.Append(name);
        style->SetAuthorCopyright(mAuthorCopyright);
        style->SetAuthorURL(mAuthorLink);
        style->SetAuthorLogoBig(mLogoBig);
        style->SetAuthorLogoSmall(mLogoSmall);
        style->SetExportFileAnimation(mExportAnimation ? 1 : 0);
        style->SetSceneBackgroundColorEven(mEvenSceneColor);
        style->SetSceneBackgroundColorOdd(mOddSceneColor);
        // New writers are created once the page's settings are complete, and their folders are set
        // afterwards because SetWriterFolders has to meet the new writers.
        GiveWriters(style);
        style->SetWriterFolders();
    }
}

void cPanelStoryboardExport::SetOutputPath(const cFilePath& path) {
    mOutputPath = path;
    if (!mOutputPath.IsDirectory())
        mOutputPath.SetExtensionName(cWString(SbxTabExtension(mTab)));
}

// The two paths are tested separately, so one may name a folder while the other gets its
// extension.
void cPanelStoryboardExport::SetEdlPaths(const cFilePath& full, const cFilePath& low) {
    mEdl.fullResPath = full;
    mEdl.lowResPath = low;
    if (!mEdl.fullResPath.IsDirectory())
        mEdl.fullResPath.SetExtensionName(cWString(u"edl"));
    if (!mEdl.lowResPath.IsDirectory())
        mEdl.lowResPath.SetExtensionName(cWString(u"edl"));
}

cSaverInfo* cPanelStoryboardExport::FindSaver(int32_t id) const {
    for (int32_t i = 0; i < mSavers.Count(); ++i) {
        auto* row = static_cast<cSaverInfo*>(mSavers[i]);
        if (row->mId == id)
            return row;
    }
    return nullptr;
}

// An id that is not listed keeps a saver already selected; the first row is only a fallback for
// having none.
void cPanelStoryboardExport::SelectSaver(int32_t id) {
    if (id < 0)
        return;
    if (cSaverInfo* row = FindSaver(id)) {
        mEdl.saver = row;
        return;
    }
    if (mEdl.saver == nullptr && mSavers.Count() > 0)
        mEdl.saver = static_cast<cSaverInfo*>(mSavers[0]);
}

// The size the EDL export renders at full resolution (the camera's), whose proportions the low resolution keeps.
void cPanelStoryboardExport::SetLowResWidth(int32_t width) {
    // The width is clamped first and the height computed from the clamped value. For a 1920 x 1080
    // camera, 960 gives 960 * 1080 / 1920 = 540. Fractions are cut off and the result is raised to
    // at least 1; without a document the height is 1.
    mEdl.lowResWidth = std::max(1, width);
    const int32_t docWidth = mDocument != nullptr ? mDocument->GetCamera().width : 0;
    const int32_t docHeight = mDocument != nullptr ? mDocument->GetCamera().height : 0;
    mEdl.lowResHeight = docWidth > 0 ? std::max(1, int32_t(double(mEdl.lowResWidth * docHeight) / docWidth)) : 1;
}

// Mirror of SetLowResWidth. Cutting off fractions means the two do not always undo each other: at
// 1920 x 1080 a width of 961 gives height 540, and setting height 540 gives width 960.
void cPanelStoryboardExport::SetLowResHeight(int32_t height) {
    mEdl.lowResHeight = std::max(1, height);
    const int32_t docWidth = mDocument != nullptr ? mDocument->GetCamera().width : 0;
    const int32_t docHeight = mDocument != nullptr ? mDocument->GetCamera().height : 0;
    mEdl.lowResWidth = docHeight > 0 ? std::max(1, int32_t(double(mEdl.lowResHeight * docWidth) / docHeight)) : 1;
}

// Takes only its window along; the style and the owner are left to the caller.
cPanelStoryboardExportStyle::~cPanelStoryboardExportStyle() {
    if (mWindow != nullptr && IsRequesterValid(mWindow)) {
        cAIRequester::SetUserData(mWindow, nullptr);
        cAIRequester::Delete(mWindow);
    }
}
