/*
 * Carries out the storyboard exports: it asks before replacing old output, deletes it, has the
 * page or PDF objects write the new files, and reports failures as four-character codes. RunExport
 * picks the HTML or PDF run from the dialog's tab; PackExport follows a finished HTML run and
 * finds the written files through the same page objects. HTML output is handled as pairs of page
 * file and data folder, which ReplacePage, DeletePage and PackPages treat as one unit. Nothing is
 * remembered here between calls, so the page objects must still be configured as they were when
 * they wrote.
 */
#include "storyboard/storyboard_export_run.h"

#include "foundation/file.h"
#include "foundation/file_system.h"
#include "foundation/pointer_array.h"
#include "foundation/result_code.h"
#include "foundation/tar_archive.h"
#include "foundation/thread.h"
#include "foundation/user_interaction.h"
#include "gui/progress.h"
#include "shell/desktop_services.h"
#include "storyboard/storyboard_export_settings.h"
#include "storyboard/storyboard_html_export.h"
#include "storyboard/storyboard_pdf_export.h"

namespace nStoryboardExportRun {

namespace {

// The pause between deleting a page and looking at its data folder again.
constexpr int32_t kDeletePauseMs = 50;

// False when the path has no file system or the delete fails. The callers here ignore the result,
// so a failed delete does not stop a run at this point.
bool DeletePath(const cFilePath& path) {
    cFileSystemInterface* fileSystem = path.GetFileSystem();
    return fileSystem != nullptr && fileSystem->Delete(path);
}

bool AskReplacePaths(const cWString& paths) {
    cWString message = paths;
    message += u"\n\n";
    message += nBase::nUserInteraction::LocalizedText(kTextReplaceQuestion);
    return nBase::nUserInteraction::AskYesNoDefault(message);
}

// A run that failed for another reason than the user's choice names the file it could not write.
void WarnNotWritten(int32_t result, const cFilePath& path) {
    // RunPdfExport and PackHtmlExport pass their result on unconditionally, so success has to
    // return quietly here. The output folder case behind 'nofi' has already shown its own warning.
    if (result == 0 || result == FourCC("canc") || result == FourCC("stop") || result == FourCC("nofi"))
        return;
    cWString message = nBase::nUserInteraction::LocalizedText(kTextNotWritten);
    message += u"\n";
    message += path.GetText();
    nBase::nUserInteraction::WarningDefaultButton(message);
}

} // namespace


bool ConfirmReplace(const cFilePath& page, const cFilePath& dataFolder) {
    // Either half of the pair is enough to ask, and the question then names both paths, even the
    // one that does not exist.
    if (!page.Exists() && !dataFolder.Exists())
        return true;
    cWString paths = page.GetText();
    paths += u"\n";
    paths += dataFolder.GetText();
    return AskReplacePaths(paths);
}

bool ConfirmReplaceFile(const cFilePath& file) {
    return !file.Exists() || AskReplacePaths(file.GetText());
}

void DeletePage(const cExportedPage& page) {
    if (page.page.Exists())
        DeletePath(page.page);
    nOS::Sleep(kDeletePauseMs);
    // The folder is looked up only after the pause, so one that has vanished meanwhile is not
    // deleted again. A path without components names no folder and is skipped.
    if (page.dataFolder.GetComponentCount() > 0 && page.dataFolder.Exists())
        DeletePath(page.dataFolder);
}

int32_t PackPages(const cFilePath& tarPath, const std::vector<cExportedPage>& pages) {
    cFileBasic archiveFile;
    if (const int32_t opened = archiveFile.OpenWrite(tarPath); opened != 0)
        return opened;
    // Every page goes into the archive before any is deleted: a failure part way leaves all pages on disk.
    std::vector<const cExportedPage*> packed;
    int32_t result = 0;
    {
        // The writer works on archiveFile through a pointer, so this block ends its life before
        // the archive is closed.
        cTarWriter writer(&archiveFile, false);
        for (const cExportedPage& page : pages) {
            if (!page.page.IsFile() || !page.dataFolder.IsDirectory())
                continue;
            cFileBasic pageFile;
            result = pageFile.OpenRead(page.page);
            if (result == 0)
                result = writer.AddFile(page.page.GetFileName(), &pageFile);
            pageFile.Close();
            // Parent and folder name go in separately so that entries start at the folder's own
            // name: out/board_files is stored as board_files/..., beside board.html.
            if (result == 0)
                result = writer.AddTree(page.dataFolder.GetParent(), page.dataFolder.GetFileName());
            if (result != 0)
                break;
            // Only packed pages are remembered, so a skipped page is not deleted at the end. The
            // pointers refer into the caller's list, which outlives this call.
            packed.push_back(&page);
        }
        if (result == 0)
            result = writer.Finish();
    }
    // The archive is closed on failure too, before it is deleted. A close error counts only when
    // no earlier step failed, so the first cause is the one returned.
    const int32_t closed = archiveFile.Close();
    if (result == 0)
        result = closed;
    if (result != 0) {
        DeletePath(tarPath);
        return result;
    }
    for (const cExportedPage* page : packed)
        DeletePage(*page);
    return 0;
}

namespace {

cExportedPage PageOf(const cStoryboard::cExportHTML* page) {
    return {page->GetPagePath(), page->GetResourceFolderPath()};
}

// The cast is unchecked: the array must hold cExportHTMLSingle pointers, and index must be below
// Count().
cStoryboard::cExportHTMLSingle* UsedStyle(const cPointerArray& usedStyles, int32_t index) {
    return static_cast<cStoryboard::cExportHTMLSingle*>(usedStyles[index]);
}

// Asks before replacing the page and deletes the old one when the user agrees; false when the answer is No.
bool ReplacePage(const cStoryboard::cExportHTML* page) {
    const cExportedPage paths = PageOf(page);
    if (!ConfirmReplace(paths.page, paths.dataFolder))
        return false;
    // With nothing on disk DeletePage is skipped, and with it the pause.
    if (paths.page.Exists() || paths.dataFolder.Exists())
        DeletePage(paths);
    return true;
}

// Builds and writes one page: the result of Write (the build's own failures show in what Write finds).
int32_t BuildAndWrite(cStoryboard::cExportHTML* page) {
    page->Build();
    return page->Write();
}

} // namespace

std::vector<cExportedPage> ListExportedPages(cStoryboard::cExportHTMLIndex* index, const cPointerArray& usedStyles) {
    std::vector<cExportedPage> pages;
    // The style pages lie inside the index page's data folder, so listing them as well would pack
    // them twice.
    if (index != nullptr) {
        pages.push_back(PageOf(index));
        return pages;
    }
    for (int32_t i = 0; i < usedStyles.Count(); ++i)
        pages.push_back(PageOf(UsedStyle(usedStyles, i)));
    return pages;
}

int32_t RunHtmlExport(const cFilePath& outputPath, cStoryboard::cExportHTMLIndex* index,
                      const cPointerArray& usedStyles) {
    if (outputPath.IsDirectory()) {
        nBase::nUserInteraction::WarningDefaultButton(nBase::nUserInteraction::LocalizedText(kTextOutputIsFolder));
        return FourCC("nofi");
    }
    const int32_t count = usedStyles.Count();
    const cWString title = nBase::nUserInteraction::LocalizedText(kTextHtmlProgressTitle);
    if (index != nullptr) {
        // The index page first; its data folder holds the style pages, so removing it removes the whole export.
        if (!ReplacePage(index))
            return FourCC("canc");
        if (const int32_t written = BuildAndWrite(index); written != 0) {
            DeletePage(PageOf(index));
            WarnNotWritten(written, index->GetPagePath());
            return written;
        }
        cAIGauge gauge(title, true, false);
        gauge.SetTotal(count);
        for (int32_t i = 0; i < count; ++i) {
            int32_t result = BuildAndWrite(UsedStyle(usedStyles, i));
            // Step is asked only after a page was written, and a stop counts even after the last
            // one: with three styles, a cancel at the third still removes the whole export.
            if (result == 0 && gauge.Step())
                result = FourCC("stop");
            if (result != 0) {
                DeletePage(PageOf(index));
                WarnNotWritten(result, UsedStyle(usedStyles, i)->GetPagePath());
                return result;
            }
        }
        return 0;
    }
    // Without an index page there is at most one used style: its page takes the output path's folder and name.
    if (count == 1)
        UsedStyle(usedStyles, 0)->SetOutputFile(outputPath);
    cAIGauge gauge(title, true, false);
    gauge.SetTotal(count);
    for (int32_t i = 0; i < count; ++i) {
        cStoryboard::cExportHTMLSingle* style = UsedStyle(usedStyles, i);
        // The names are read after SetOutputFile has placed a single style, so they follow the
        // output path: board.html gets its images in board_files.
        style->SetImageFolderName(style->GetResourceFolderName());
        style->SetWriterFolders();
        if (!ReplacePage(style))
            return FourCC("canc");
        int32_t result = BuildAndWrite(style);
        if (result == 0 && gauge.Step())
            result = FourCC("stop");
        if (result != 0) {
            DeletePage(PageOf(style));
            WarnNotWritten(result, style->GetPagePath());
            return result;
        }
    }
    return 0;
}

int32_t PackHtmlExport(const cFilePath& outputPath, cStoryboard::cExportHTMLIndex* index,
                       const cPointerArray& usedStyles) {
    // Works on a copy, so out/board.html stays the output path while out/board.tar becomes the
    // archive.
    cFilePath tarPath = outputPath;
    tarPath.SetExtensionName(cWString(u"tar"));
    if (!ConfirmReplaceFile(tarPath))
        return FourCC("canc");
    if (tarPath.Exists())
        DeletePath(tarPath);
    const int32_t result = PackPages(tarPath, ListExportedPages(index, usedStyles));
    WarnNotWritten(result, tarPath);
    return result;
}

int32_t RunPdfExport(cStoryboard* document, const cStoryboard::cExportPDF& options, const cPdfRunSettings& settings) {
    if (settings.outputPath.IsDirectory()) {
        nBase::nUserInteraction::WarningDefaultButton(nBase::nUserInteraction::LocalizedText(kTextOutputIsFolder));
        return FourCC("nofi");
    }
    cStoryboard::cExportPDF pdf(document);
    pdf.SetOutputFile(settings.outputPath);
    // The checks use the PDF object's path, not the one in the settings: SetOutputFile turns
    // board.html into board.pdf.
    if (pdf.mOutputFile.Exists()) {
        if (!ConfirmReplaceFile(pdf.mOutputFile))
            return FourCC("canc");
        DeletePath(pdf.mOutputFile);
        nOS::Sleep(kDeletePauseMs);
    }
    // The record's options, then what the dialog's page settings give: the small logo, the font, the copyright.
    pdf.CopyOptions(options);
    pdf.mShowCameraFrame = true;
    if (settings.smallLogo.IsFile())
        pdf.mBannerImage = settings.smallLogo;
    pdf.SetFont(options.mFontFile, options.mFontIndex);
    if (!settings.copyright.IsEmpty())
        pdf.mFooterText = settings.copyright;
    const int32_t result = pdf.Run();
    WarnNotWritten(result, pdf.mOutputFile);
    if (result == 0 && settings.openWhenWritten)
        OpenWithShell(pdf.mOutputFile.GetText());
    return result;
}

int32_t RunExport(cPanelStoryboardExport& dialog) {
    int32_t result = 0;
    if (dialog.mTab == kStoryboardExportTabPDF) {
        // Without an options record the run ends before any question is asked or file touched.
        if (dialog.mPdfOptions == nullptr)
            return FourCC(" req");
        cPdfRunSettings settings;
        settings.outputPath = dialog.mOutputPath;
        settings.smallLogo = dialog.mLogoSmall;
        settings.copyright = dialog.mAuthorCopyright;
        settings.openWhenWritten = cPanelStoryboardExport::GetOpenPdf();
        result = RunPdfExport(dialog.mDocument, *dialog.mPdfOptions, settings);
    } else {
        result = RunHtmlExport(dialog.mOutputPath, dialog.mIndexPage, dialog.mUsedStyles);
    }
    // A cancelled or failed run leaves the saved settings as they were.
    if (result == 0)
        dialog.SaveSettings();
    return result;
}

int32_t PackExport(cPanelStoryboardExport& dialog) {
    return PackHtmlExport(dialog.mOutputPath, dialog.mIndexPage, dialog.mUsedStyles);
}

} // namespace nStoryboardExportRun
