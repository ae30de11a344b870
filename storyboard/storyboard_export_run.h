#pragma once
// The storyboard export runs behind the export dialog (cPanelStoryboardExport): the HTML run over the page objects
// the dialog configured (index page when two or more styles are used, one page per used style), the PDF run through
// cStoryboard::cExportPDF, the pack run that moves the written pages into one tar archive, and the edit decision list
// runs through RunEdlExport (storyboard_edl_export.h). Every run asks before it replaces files (a headless run takes
// the question's default, Yes), shows its progress, and removes what it wrote when it is cancelled or a page cannot
// be written, so a failed run never leaves a half export behind; a file that cannot be written is named to the user
// (text 3300 and the path). The dialog closes when a run returns 0.
#include <cstdint>
#include <vector>

#include "document/document.h"
#include "foundation/file_path.h"
#include "foundation/wide_string.h"

class cPanelStoryboardExport;
class cPointerArray;

namespace nStoryboardExportRun {

// Localised texts.
constexpr uint32_t kTextOutputIsFolder = 9580355;   // warning: the HTML or PDF output path names a folder
constexpr uint32_t kTextReplaceQuestion = 9580356;  // after the paths concerned: replace them?
constexpr uint32_t kTextHtmlProgressTitle = 9580320; // title of the HTML run's progress gauge
constexpr uint32_t kTextNotWritten = 3300;          // warning, before the path: the file cannot be written


// A written page: its file and the data folder beside it (style sheets, scripts, images, and with an index page the
// style pages in "content").
struct cExportedPage {
    cFilePath page;
    cFilePath dataFolder;
};

// The replace question: when the page or its data folder exists, asks with the paths (joined by "\n"), "\n\n" and
// text 9580356. True when nothing exists or the answer is Yes. The default answer (headless) is Yes.
bool ConfirmReplace(const cFilePath& page, const cFilePath& dataFolder);
// The same for one file alone (a PDF, a tar archive).
bool ConfirmReplaceFile(const cFilePath& file);

// The export button of the dialog's HTML and PDF tabs: the HTML run over the pages RebuildExports configured (tab 0)
// or the PDF run with the dialog's options record (tab 1). The dialog's settings are saved when it returns 0.
int32_t RunExport(cPanelStoryboardExport& dialog);
// After RunExport on tab 0 returned 0: packs the written pages into "<output name>.tar" and removes them.
int32_t PackExport(cPanelStoryboardExport& dialog);

// Deletes the page file, waits 50 ms and deletes the data folder with its content when it still exists.
void DeletePage(const cExportedPage& page);

// The HTML run. index: the index page, null when fewer than two styles are used; usedStyles: the dialog's used
// style pages (cStoryboard::cExportHTMLSingle*), configured by the dialog. 0; 'nofi' (warning 9580355) when the
// output path is a folder; 'canc' when a replace question was answered No; 'stop' when the progress was cancelled;
// or the first failing code of a page's Write (named to the user). On any failure what this run wrote is deleted.
int32_t RunHtmlExport(const cFilePath& outputPath, cStoryboard::cExportHTMLIndex* index,
                      const cPointerArray& usedStyles);

// The pages a finished HTML run wrote, in packing order: the index page alone, or every used style's page.
std::vector<cExportedPage> ListExportedPages(cStoryboard::cExportHTMLIndex* index, const cPointerArray& usedStyles);

// The pack run after a successful HTML run: "<output path without extension>.tar" holding each page file and its
// data folder at the archive's top level; the packed pages are deleted from disk. 'canc' when the replace question
// was answered No, else 0 or the code of the first failing step ('open', 'read', 'writ', 'exis', ...). A failed
// pack deletes the unfinished archive and leaves the pages not yet packed in place.
int32_t PackHtmlExport(const cFilePath& outputPath, cStoryboard::cExportHTMLIndex* index,
                       const cPointerArray& usedStyles);
// The same over a list of pages; a page whose file or data folder is missing is left out. tarPath is the archive.
int32_t PackPages(const cFilePath& tarPath, const std::vector<cExportedPage>& pages);

// What the PDF run takes from the dialog besides the options record.
struct cPdfRunSettings {
    cFilePath outputPath;
    cFilePath smallLogo;   // the PDF's logo when it names an existing file
    cWString copyright;    // the PDF's copyright text when not empty
    bool openWhenWritten = false;  // open the written file with its associated program
};

// The PDF run: a cStoryboard::cExportPDF for the document with the options of the record (layout switches, page
// size, font; the camera frame always shown), the small logo as its banner when that file exists and the copyright
// as its footer when not empty, written to the output path with the extension "pdf" and, when asked, opened with its
// associated program. 0; 'nofi' (warning 9580355) when the output path is a folder; 'canc' when the replace question
// was answered No; else the writer's code (a writer that fails leaves no file at the target).
int32_t RunPdfExport(cStoryboard* document, const cStoryboard::cExportPDF& options, const cPdfRunSettings& settings);

} // namespace nStoryboardExportRun
