/*
 * Builds and saves the HTML pages of a storyboard export: a shared page frame, an index page that
 * shows the project's properties and links to the style pages, and a style page with its clip
 * options. A page gathers its markup in mPageText and owns one list of style sheet writers and one
 * of script writers. The calls have an order: set the folder and page name, add the writers, pass
 * them their folder with SetWriterFolders, then Build, then Write. Build runs the writers before
 * the page, because the head links a sheet or script according to the text its writer holds. An
 * int32_t code of 0 means success, and another value stops the later stages.
 */
#include "storyboard/storyboard_html_export.h"

#include <ctime>

#include "config/localisation.h"
#include "config/product.h"
#include "foundation/file.h"
#include "foundation/file_system.h"
#include "foundation/result_code.h"
#include "foundation/wide_string_list.h"
#include "storyboard/storyboard_html_scripts.h"
#include "storyboard/storyboard_html_style_page.h"
#include "storyboard/storyboard_html_styles.h"

const char16_t kStoryboardExportSiteAddress[] = u"https://www.corvana.org/";
// Already markup, so it goes into a page as it stands. Passed through EscapeHTML, its ampersand
// would be escaped and the reader would see the characters of the entity instead of a blank.
const char16_t kExportNoBreakSpace[] = u"&#160;";

namespace {

// Text numbers for GetLocalizedText. This one gives the language code that fills the lang
// attributes and the Content-Language line.
constexpr uint32_t kTextPageLanguage = 2;
constexpr uint32_t kTextGeneratedBy = 9580309;
// The date and time texts are strftime formats, not finished texts: a translation has to keep to
// strftime's conversion characters.
constexpr uint32_t kTextDateFormat = 9580310;
constexpr uint32_t kTextTimeFormat = 9580311;
constexpr uint32_t kTextIndexProperties = 9580305;
constexpr uint32_t kTextIndexStyles = 9580306;
constexpr uint32_t kTextIndexPropertyName = 9580006;
constexpr uint32_t kTextIndexPropertyInfo = 9580007;
constexpr uint32_t kTextIndexPropertyAuthor = 9580008;
constexpr uint32_t kTextIndexPropertyCreation = 9580009;
constexpr uint32_t kTextIndexPropertyLastChange = 9580010;
constexpr uint32_t kTextIndexPropertyNotes = 9580011;

void PageReplaceEvery(cWString& text, const char16_t* pattern, const char16_t* replacement) {
    const cWString what(pattern);
    const cWString with(replacement);
    text.ReplaceAll(what.Text(), what.Length(), with.Text(), with.Length());
}

// Takes the last piece of a name split at its dots, so the ending is compared without its dot.
bool IsPageNameEnding(const cWString& piece) {
    return piece == u"html" || piece == u"htm";
}

// The text of a page name that cannot break out of one file name: the characters that no file name may hold
// become "_".
cWString PageNameCharacters(const cWString& name) {
    cWString result(name);
    // Writes through the string's own buffer. Each bad character is swapped for exactly one "_",
    // so the length stays as it was: "a/b:c" becomes "a_b_c".
    char16_t* text = result.ResizeBuffer(result.Length());
    for (int32_t i = 0; i < result.Length(); ++i) {
        const char16_t c = text[i];
        // Besides the punctuation, this catches the control characters below 0x20, tab and newline
        // among them, and 0x7F (delete). Dots stay, since SetPageName needs them to find the
        // ending.
        if (c == u'/' || c == u'\\' || c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<' || c == u'>' ||
            c == u'|' || c < 0x20 || c == 0x7F) {
            text[i] = u'_';
        }
    }
    text[result.Length()] = 0;
    return result;
}

// The local time through a strftime format (converted to and from the system's narrow text).
cWString FormatPageClock(const cWString& format) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[1024];
    const cNarrowText narrowFormat(format, false);
    const size_t length = std::strftime(buffer, sizeof(buffer), narrowFormat.Data(), &local);
    // strftime returns 0 when the result, with its terminator, does not fit the buffer, and also
    // when the result is empty. The buffer can't be relied on after that, so the caller gets an
    // empty text.
    if (length == 0) {
        return cWString();
    }
    buffer[length] = 0;
    return MultiByteToWString(buffer, 0);
}

// Escapes a copy, for texts that belong to the document or a writer and must stay unescaped there.
cWString PageEscaped(const cWString& text) {
    cWString result(text);
    EscapeHTML(result);
    return result;
}

} // namespace

// Edits the text in place and always returns 0. Call it once per text: a second call would escape
// the ampersands that the first one put in.
int32_t EscapeHTML(cWString& text) {
    // The ampersand has to go first. Were it replaced after "<", the "&lt;" just made would turn
    // into "&amp;lt;".
    PageReplaceEvery(text, u"&", u"&amp;");
    PageReplaceEvery(text, u"\"", u"&quot;");
    PageReplaceEvery(text, u"<", u"&lt;");
    PageReplaceEvery(text, u">", u"&gt;");
    PageReplaceEvery(text, u"'", u"&#39;");
    // The line break goes last, because it brings in real markup whose angle brackets the steps
    // above would otherwise escape.
    PageReplaceEvery(text, u"\n", u"<br />");
    return 0;
}

// --- cExportHTML ---------------------------------------------------------------------------------------------------

cStoryboard::cExportHTML::cExportHTML(const cFilePath& templateFolder) : mTemplateFolder(templateFolder) {}

// Copies the settings and any page text already built, but clones the writers. Both pages delete
// their writers, so sharing the pointers would free them twice. A writer whose Clone returns null
// is left out of the copy.
cStoryboard::cExportHTML::cExportHTML(const cExportHTML& other)
    : mTemplateFolder(other.mTemplateFolder), mFolder(other.mFolder), mPageName(other.mPageName),
      mResourceFolderName(other.mResourceFolderName), mImageFolderName(other.mImageFolderName),
      mPageText(other.mPageText) {
    for (int32_t i = 0; i < other.mStyleSheetWriters.Count(); ++i) {
        if (cExportCSS* copy = static_cast<cExportCSS*>(other.mStyleSheetWriters[i])->Clone()) {
            mStyleSheetWriters.Append(copy);
        }
    }
    for (int32_t i = 0; i < other.mScriptWriters.Count(); ++i) {
        if (cExportJS* copy = static_cast<cExportJS*>(other.mScriptWriters[i])->Clone()) {
            mScriptWriters.Append(copy);
        }
    }
}

cStoryboard::cExportHTML::~cExportHTML() {
    DeleteStyleSheetWriters();
    DeleteScriptWriters();
}

// The list holds untyped pointers, so each must be cast back to its writer type before delete for
// the right destructor to run. Emptying the list afterwards lets the destructor, or a later Set
// call, run this again without touching freed writers.
void cStoryboard::cExportHTML::DeleteStyleSheetWriters() {
    for (int32_t i = 0; i < mStyleSheetWriters.Count(); ++i) {
        delete static_cast<cExportCSS*>(mStyleSheetWriters[i]);
    }
    mStyleSheetWriters.RemoveAt(0, mStyleSheetWriters.Count());
}

// Same as for the style sheets, with the cast to cExportJS: a pointer of the other kind must never
// get into this list.
void cStoryboard::cExportHTML::DeleteScriptWriters() {
    for (int32_t i = 0; i < mScriptWriters.Count(); ++i) {
        delete static_cast<cExportJS*>(mScriptWriters[i]);
    }
    mScriptWriters.RemoveAt(0, mScriptWriters.Count());
}

// Splits a full path into folder and page name. The name may still change on its way through
// SetPageName, so GetPagePath can differ from the path given here.
void cStoryboard::cExportHTML::SetOutputFile(const cFilePath& path) {
    SetFolderAndName(path.GetParent(), path.GetFileName());
}

void cStoryboard::cExportHTML::SetFolderAndName(const cFilePath& folder, const cWString& name) {
    SetFolder(folder);
    SetPageName(name);
}

void cStoryboard::cExportHTML::SetFolder(const cFilePath& folder) {
    mFolder = folder;
}

// Derives three names from one. "board.v2.htm" has the base "board.v2", which gives the page
// "board.v2.html" and the folder "board.v2_files" for both resources and images. A name without a
// known ending keeps all its pieces: "board.v2" also becomes "board.v2.html".
void cStoryboard::cExportHTML::SetPageName(const cWString& name) {
    const cWString cleaned = PageNameCharacters(name);
    cWStringList pieces;
    cleaned.Split(pieces, cWString(u"."));
    cWString base = cleaned;
    // At least two pieces are needed, so a page simply called "html" keeps its name as the base
    // and becomes "html.html".
    if (pieces.Count() >= 2 && IsPageNameEnding(pieces[pieces.Count() - 1])) {
        pieces.RemoveRange(pieces.Count() - 1, 1);
        base = cWString::Join(pieces, cWString(u"."));
    }
    // Both folder names are overwritten on each call, so a caller that wants other folders has to
    // set them after the page name. Writers that were given the old folder keep it until
    // SetWriterFolders runs again.
    SetResourceFolderName(base + u"_files");
    SetImageFolderName(base + u"_files");
    mPageName = base + u".html";
}

// Stored as given, without the character replacement that SetPageName applies.
void cStoryboard::cExportHTML::SetResourceFolderName(const cWString& name) {
    mResourceFolderName = name;
}
void cStoryboard::cExportHTML::SetImageFolderName(const cWString& name) {
    mImageFolderName = name;
}
const cFilePath& cStoryboard::cExportHTML::GetTemplateFolder() const {
    return mTemplateFolder;
}
const cFilePath& cStoryboard::cExportHTML::GetFolder() const {
    return mFolder;
}
const cWString& cStoryboard::cExportHTML::GetPageName() const {
    return mPageName;
}
const cWString& cStoryboard::cExportHTML::GetResourceFolderName() const {
    return mResourceFolderName;
}
const cWString& cStoryboard::cExportHTML::GetImageFolderName() const {
    return mImageFolderName;
}

// Put together from the current folder and name on each call, so it follows later changes to
// either.
cFilePath cStoryboard::cExportHTML::GetPagePath() const {
    cFilePath path(mFolder);
    path.AppendComponent(mPageName);
    return path;
}

cFilePath cStoryboard::cExportHTML::GetResourceFolderPath() const {
    cFilePath path(mFolder);
    path.AppendComponent(mResourceFolderName);
    return path;
}

cFilePath cStoryboard::cExportHTML::GetImageFolderPath() const {
    cFilePath path(mFolder);
    path.AppendComponent(mImageFolderName);
    return path;
}

// The writers in the returned list still belong to the page. A caller must not delete them, and
// the pointers end with the next Set call or with the page.
const cPointerArray& cStoryboard::cExportHTML::GetStyleSheetWriters() const {
    return mStyleSheetWriters;
}
const cPointerArray& cStoryboard::cExportHTML::GetScriptWriters() const {
    return mScriptWriters;
}

// Replaces the whole list and takes over the new writers. The old ones are deleted first, so the
// array passed in must not contain a writer this page already holds.
int32_t cStoryboard::cExportHTML::SetStyleSheetWriters(const cPointerArray& writers) {
    DeleteStyleSheetWriters();
    return AddStyleSheetWriters(writers);
}

// A null writer simply leaves the page without style sheets.
int32_t cStoryboard::cExportHTML::SetStyleSheetWriter(cExportCSS* writer) {
    DeleteStyleSheetWriters();
    if (writer != nullptr) {
        mStyleSheetWriters.Append(writer);
    }
    return 0;
}

// From here on the page owns the writers and deletes them, so they must come from new and belong
// to one page only. The array itself stays with the caller.
int32_t cStoryboard::cExportHTML::AddStyleSheetWriters(const cPointerArray& writers) {
    // A null entry (a writer that could not be made) is left out.
    for (int32_t i = 0; i < writers.Count(); ++i) {
        if (writers[i] != nullptr) {
            mStyleSheetWriters.Append(writers[i]);
        }
    }
    return 0;
}

int32_t cStoryboard::cExportHTML::AddStyleSheetWriter(cExportCSS* writer) {
    if (writer != nullptr) {
        mStyleSheetWriters.Append(writer);
    }
    return 0;
}

// The script counterpart of SetStyleSheetWriters, with the same ownership rule: old writers are
// deleted before the new ones are taken over.
int32_t cStoryboard::cExportHTML::SetScriptWriters(const cPointerArray& writers) {
    DeleteScriptWriters();
    return AddScriptWriters(writers);
}

int32_t cStoryboard::cExportHTML::SetScriptWriter(cExportJS* writer) {
    DeleteScriptWriters();
    if (writer != nullptr) {
        mScriptWriters.Append(writer);
    }
    return 0;
}

// Takes over the writers, not the array. Adding the same writer twice would make
// DeleteScriptWriters delete it twice.
int32_t cStoryboard::cExportHTML::AddScriptWriters(const cPointerArray& writers) {
    // A null entry (a writer that could not be made) is left out.
    for (int32_t i = 0; i < writers.Count(); ++i) {
        if (writers[i] != nullptr) {
            mScriptWriters.Append(writers[i]);
        }
    }
    return 0;
}

int32_t cStoryboard::cExportHTML::AddScriptWriter(cExportJS* writer) {
    if (writer != nullptr) {
        mScriptWriters.Append(writer);
    }
    return 0;
}

// The writers keep the folder they are handed, so this has to run after the folder and page name
// are set and after the last writer is added. It also has to precede Build, since the head makes
// its links from the writers' folders.
int32_t cStoryboard::cExportHTML::SetWriterFolders() {
    const int32_t code = SetStyleSheetFolders();
    if (code != 0) {
        return code;
    }
    return SetScriptFolders();
}

// The page comes last because AppendHead asks each writer for its finished text to decide whether
// to link it. A failure in one stage skips the stages after it, and its code is returned.
int32_t cStoryboard::cExportHTML::Build() {
    int32_t code = BuildStyleSheets();
    if (code == 0) {
        code = BuildScripts();
    }
    if (code == 0) {
        code = BuildPage();
    }
    return code;
}

// Saves what Build left behind and builds nothing itself. With the page written last, a failed
// sheet or script means that no new page pointing to it is saved.
int32_t cStoryboard::cExportHTML::Write() {
    int32_t code = WriteStyleSheets();
    if (code == 0) {
        code = WriteScripts();
    }
    if (code == 0) {
        code = WritePage();
    }
    return code;
}

// The sheets go to the resource folder, for example "out/board_files" for the page
// "out/board.html".
int32_t cStoryboard::cExportHTML::SetStyleSheetFolders() {
    const cFilePath folder = GetResourceFolderPath();
    for (int32_t i = 0; i < mStyleSheetWriters.Count(); ++i) {
        static_cast<cExportCSS*>(mStyleSheetWriters[i])->SetOutputFolder(folder);
    }
    return 0;
}

int32_t cStoryboard::cExportHTML::SetScriptFolders() {
    const cFilePath folder = GetResourceFolderPath();
    for (int32_t i = 0; i < mScriptWriters.Count(); ++i) {
        static_cast<cExportJS*>(mScriptWriters[i])->SetFolder(folder);
    }
    return 0;
}

// A failing writer does not stop the others, and the last failure is the one reported: codes 0, 5,
// 7, 0 return 7. Writing is stricter and stops at the first failure.
int32_t cStoryboard::cExportHTML::BuildStyleSheets() {
    int32_t last = 0;
    for (int32_t i = 0; i < mStyleSheetWriters.Count(); ++i) {
        const int32_t code = static_cast<cExportCSS*>(mStyleSheetWriters[i])->Build();
        if (code != 0) {
            last = code;
        }
    }
    return last;
}

int32_t cStoryboard::cExportHTML::BuildScripts() {
    int32_t last = 0;
    for (int32_t i = 0; i < mScriptWriters.Count(); ++i) {
        const int32_t code = static_cast<cExportJS*>(mScriptWriters[i])->Build();
        if (code != 0) {
            last = code;
        }
    }
    return last;
}

// Stops at the first failure. Sheets written before it stay on disk.
int32_t cStoryboard::cExportHTML::WriteStyleSheets() {
    for (int32_t i = 0; i < mStyleSheetWriters.Count(); ++i) {
        const int32_t code = static_cast<cExportCSS*>(mStyleSheetWriters[i])->Write();
        if (code != 0) {
            return code;
        }
    }
    return 0;
}

int32_t cStoryboard::cExportHTML::WriteScripts() {
    for (int32_t i = 0; i < mScriptWriters.Count(); ++i) {
        const int32_t code = static_cast<cExportJS*>(mScriptWriters[i])->Write();
        if (code != 0) {
            return code;
        }
    }
    return 0;
}

int32_t cStoryboard::cExportHTML::WritePage() {
    // The folder has to exist before the file can be opened. Failures found here are reported as
    // four-character codes, while those from opening and closing the file pass through unchanged.
    if (!mFolder.GetFileSystem()->MakeDirectory(mFolder, true, 0777)) {
        return FourCC("mkdi");
    }
    cFileBasic file;
    const int32_t code = file.OpenWrite(GetPagePath());
    if (code != 0) {
        return code;
    }
    // The head declares the charset UTF-8, so the bytes saved here have to be in that encoding.
    // The byte count can exceed the character count, which is why the write is checked against
    // bytes.Length().
    const cNarrowText bytes(mPageText, true);
    // An empty page skips the write and still leaves an empty file. A short write counts as a
    // failure, and the file is closed before returning.
    if (bytes.Length() > 0 && file.Write(bytes.Data(), bytes.Length()) != bytes.Length()) {
        file.Close();
        return FourCC("writ");
    }
    // The code from closing is the result of the whole write, so an error that shows up only at
    // that point still reaches the caller.
    return file.Close();
}

// --- The page frame --------------------------------------------------------------------------------------------------

void cStoryboard::cExportHTML::AppendLine(int32_t tabs, const cWString& text) {
    // The text is appended without escaping, so that it can hold markup. Callers must put names,
    // descriptions and other plain texts through PageEscaped first.
    for (int32_t i = 0; i < tabs; ++i) {
        mPageText += u'\t';
    }
    mPageText += text;
    mPageText += u'\n';
}

void cStoryboard::cExportHTML::AppendLine(int32_t tabs, const char16_t* text) {
    AppendLine(tabs, cWString(text));
}

// Assigns the first line instead of appending it, which drops the text of an earlier build. The
// html element opened here is closed at the end of BuildPage.
void cStoryboard::cExportHTML::BeginPage() {
    mPageText = cWString(u"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
                         u"\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\n");
    const cWString language = PageEscaped(GetLocalizedText(kTextPageLanguage));
    mPageText +=
        u"<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"" + language + u"\" xml:lang=\"" + language + u"\">\n";
}

// Needs the writers built and their folders set, as it reads file names, folders and texts from
// them. Without a document the title stays empty.
void cStoryboard::cExportHTML::AppendHead(cStoryboard* document) {
    AppendLine(0, u"<head>");
    AppendLine(1, u"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\" />");
    AppendLine(1, u"<meta http-equiv=\"Content-Language\" content=\"" +
                      PageEscaped(GetLocalizedText(kTextPageLanguage)) + u"\" />");
    AppendLine(1, u"<title>");
    // The document name is the project's file name: escaped, so that "Tom & Jerry" keeps the page well formed.
    AppendLine(2, document != nullptr ? PageEscaped(document->GetTitle()) : cWString());
    AppendLine(1, u"</title>");
    // A sheet or script with an empty text writes no file, so the page links only those that are written.
    static const char16_t* const kMedia[3] = {u"", u" media=\"screen\"", u" media=\"print\""};
    // The outer loop runs over the kinds of sheet, not the writers. With writers A and B the order
    // is A general, B general, A screen, B screen, A print, B print. In CSS a later rule wins over
    // an equal earlier one, so a screen or print sheet can override the general sheet of any
    // writer.
    for (int32_t group = 0; group < 3; ++group) {
        for (int32_t i = 0; i < mStyleSheetWriters.Count(); ++i) {
            const cExportCSS* writer = static_cast<const cExportCSS*>(mStyleSheetWriters[i]);
            const cWString& name = group == 0   ? writer->GetGeneralFileName()
                                   : group == 1 ? writer->GetScreenFileName()
                                                : writer->GetPrintFileName();
            const cWString& text = group == 0   ? writer->GetGeneralSheetText()
                                   : group == 1 ? writer->GetScreenSheetText()
                                                : writer->GetPrintSheetText();
            if (text.IsEmpty()) {
                continue;
            }
            // The link is relative to the page and uses just the last part of the writer's folder:
            // "out/board_files" gives "board_files/" and the file name. It therefore resolves only
            // if that folder lies directly beside the page, as SetStyleSheetFolders arranges.
            AppendLine(1, u"<link rel=\"stylesheet\" type=\"text/css\" title=\"\" href=\"" +
                              PageEscaped(writer->GetOutputFolder().GetFileName()) + u"/" + PageEscaped(name) + u"\"" +
                              kMedia[group] + u" />");
        }
    }
    // Scripts keep the order of the list, which is also the order in which a browser runs them.
    // One that relies on another must be added after it.
    for (int32_t i = 0; i < mScriptWriters.Count(); ++i) {
        const cExportJS* writer = static_cast<const cExportJS*>(mScriptWriters[i]);
        if (writer->GetContent().IsEmpty()) {
            continue;
        }
        AppendLine(1, u"<script type=\"text/javascript\" src=\"" + PageEscaped(writer->GetFolder().GetFileName()) +
                          u"/" + PageEscaped(writer->GetFileName()) + u"\"></script>");
    }
    AppendLine(0, u"</head>");
}

// The time shown is that of the build, not of the write, and a later Write of the same text does
// not renew it.
void cStoryboard::cExportHTML::AppendFooter() {
    AppendLine(0, u"<div id=\"crv_footer\">");
    AppendLine(1, u"<span class=\"generated\">");
    // Two readings of the clock, the time first.
    const cWString time = PageEscaped(FormatPageClock(GetLocalizedText(kTextTimeFormat)));
    const cWString date = PageEscaped(FormatPageClock(GetLocalizedText(kTextDateFormat)));
    const cWString product = PageEscaped(MultiByteToWString(GetProductName(), 0));
    AppendLine(2, GetLocalizedText(kTextGeneratedBy) + u" <span class=\"name\"><a href=\"" +
                      kStoryboardExportSiteAddress + u"\" onclick=\"window.open(this.href); return false;\">" +
                      product + u" (" + GetVersionText(7) + u")</a></span> <span class=\"date\">(" + date +
                      u", </span> <span class=\"time\">" + time + u")</span>");
    AppendLine(1, u"</span>");
    AppendLine(0, u"</div>");
}

// --- cExportHTMLIndex ----------------------------------------------------------------------------------------------

cStoryboard::cExportHTMLIndex::cExportHTMLIndex(const cFilePath& templateFolder, cStoryboard* document,
                                                const cPointerArray& styles)
    : cExportHTML(templateFolder), mDocument(document) {
    // The style pages are borrowed: they are not deleted here and must outlive the index, whose
    // BuildContent reads them. Each entry has to be a non-null cExportHTMLSingle, because it is
    // later cast and used without a check.
    for (int32_t i = 0; i < styles.Count(); ++i) {
        mStyles.Append(styles[i]);
    }
}

// The base part clones the writers, but the document and the style pages are shared with the
// original.
cStoryboard::cExportHTMLIndex::cExportHTMLIndex(const cExportHTMLIndex& other)
    : cExportHTML(other), mDocument(other.mDocument) {
    for (int32_t i = 0; i < other.mStyles.Count(); ++i) {
        mStyles.Append(other.mStyles[i]);
    }
}

cStoryboard::cExportHTMLIndex::~cExportHTMLIndex() = default;

// The caller owns the copy and has to delete it.
cStoryboard::cExportHTML* cStoryboard::cExportHTMLIndex::Clone() const {
    return new cExportHTMLIndex(*this);
}

cStoryboard* cStoryboard::cExportHTMLIndex::GetStoryboard() const {
    return mDocument;
}

// A code other than 0 from the head or body returns at once and leaves mPageText half built,
// without its closing tags. The text is fit for writing only after a return of 0.
int32_t cStoryboard::cExportHTMLIndex::BuildPage() {
    BeginPage();
    int32_t code = BuildHead();
    if (code != 0) {
        return code;
    }
    code = BuildBody();
    if (code != 0) {
        return code;
    }
    mPageText += u"</html>\n";
    return 0;
}

int32_t cStoryboard::cExportHTMLIndex::WritePage() {
    return cExportHTML::WritePage();
}

int32_t cStoryboard::cExportHTMLIndex::BuildHead() {
    AppendHead(GetStoryboard());
    return 0;
}

// The order of the three calls is the order of the divisions on the page. After a failure the body
// element stays open.
int32_t cStoryboard::cExportHTMLIndex::BuildBody() {
    mPageText += u"<body>\n";
    int32_t code = BuildHeader();
    if (code == 0) {
        code = BuildContent();
    }
    if (code == 0) {
        code = BuildFooter();
    }
    if (code != 0) {
        return code;
    }
    mPageText += u"</body>\n";
    return 0;
}

int32_t cStoryboard::cExportHTMLIndex::BuildHeader() {
    AppendLine(0, u"<div id=\"crv_header\">");
    AppendLine(1, u"<h1>");
    // The link's content is a no-break space, so the element is not empty although it shows no
    // text of its own.
    AppendLine(2, cWString(u"<a href=\"") + kStoryboardExportSiteAddress +
                      u"\" onclick=\"window.open(this.href); return false;\">" + kExportNoBreakSpace + u"</a>");
    AppendLine(1, u"</h1>");
    AppendLine(0, u"</div>");
    return 0;
}

int32_t cStoryboard::cExportHTMLIndex::BuildContent() {
    cStoryboard* document = GetStoryboard();
    struct cProperty {
        const char16_t* divisionClass;
        uint32_t heading;
        cWString value;
    };
    // One row per property, in the order shown on the page: the class of its division, the number
    // of its heading and its value. Without a document all values are empty, and the rows still
    // appear.
    cProperty properties[6] = {
        {u"name", kTextIndexPropertyName, document != nullptr ? document->GetTitle() : cWString()},
        {u"info", kTextIndexPropertyInfo, document != nullptr ? document->GetInfo() : cWString()},
        {u"author", kTextIndexPropertyAuthor, document != nullptr ? document->GetAuthor() : cWString()},
        {u"creation", kTextIndexPropertyCreation, document != nullptr ? document->GetCreationDate() : cWString()},
        {u"last_change", kTextIndexPropertyLastChange,
         document != nullptr ? document->GetLastChangeDate() : cWString()},
        {u"notes", kTextIndexPropertyNotes, document != nullptr ? document->GetNotes() : cWString()},
    };
    AppendLine(0, u"<div id=\"crv_body\">");
    AppendLine(1, u"<h2 class=\"properties\">");
    AppendLine(2, GetLocalizedText(kTextIndexProperties));
    AppendLine(1, u"</h2>");
    AppendLine(1, u"<div class=\"paragraphe_content properties\">");
    AppendLine(2, u"<div class=\"paragraphe_content_inner\">");
    for (cProperty& property : properties) {
        // Works on the value held in the table, so it may change it in place.
        EscapeHTML(property.value);
        // The placeholder must come after the escaping, or its own ampersand would be escaped. It
        // keeps an empty property from leaving an empty division.
        if (property.value.IsEmpty()) {
            property.value = kExportNoBreakSpace;
        }
        AppendLine(3, cWString(u"<div class=\"") + property.divisionClass + u"\">");
        AppendLine(4, u"<h4>" + GetLocalizedText(property.heading) + u" </h4>");
        AppendLine(4, u"<div class=\"value\">" + property.value + u"</div>");
        AppendLine(3, u"</div>");
    }
    AppendLine(2, u"</div>");
    AppendLine(1, u"</div>");
    AppendLine(1, u"<h6>");
    AppendLine(2, kExportNoBreakSpace);
    AppendLine(1, u"</h6>");
    AppendLine(1, u"<h2 class=\"styles\">");
    AppendLine(2, GetLocalizedText(kTextIndexStyles));
    AppendLine(1, u"</h2>");
    AppendLine(1, u"<div class=\"paragraphe_content properties\">");
    AppendLine(3, u"<ul class=\"styles\">");
    for (int32_t i = 0; i < mStyles.Count(); ++i) {
        const cExportHTMLSingle* style = static_cast<const cExportHTMLSingle*>(mStyles[i]);
        // Relative to the index page. For an index "board.html" and a style page "strip.html" the
        // link is "board_files/content/strip.html", so a style page has to be saved in that
        // content folder for its link to work.
        const cWString link = PageEscaped(GetResourceFolderName() + u"/content/" + style->GetPageName());
        AppendLine(3, u"<li>");
        AppendLine(3, u"<div class=\"paragraphe_content_inner\">");
        AppendLine(4, u"<div class=\"name\">");
        AppendLine(5, u"<a href=\"" + link + u"\" onclick=\"window.open(this.href); return false;\">");
        // GetStyleName puts in the default name when none was set.
        AppendLine(5, PageEscaped(style->GetStyleName()));
        AppendLine(5, u"</a>");
        AppendLine(4, u"</div>");
        AppendLine(4, u"<div class=\"style\">");
        AppendLine(4, u"<div class=\"description\">");
        AppendLine(5, PageEscaped(style->GetDescription()));
        AppendLine(4, u"</div>");
        // The style division closes too, so that the item stays well formed.
        AppendLine(4, u"</div>");
        AppendLine(3, u"</div>");
        AppendLine(3, u"</li>");
    }
    AppendLine(3, u"</ul>");
    AppendLine(1, u"</div>");
    AppendLine(1, u"<h6>");
    AppendLine(2, kExportNoBreakSpace);
    AppendLine(1, u"</h6>");
    AppendLine(0, u"</div>");
    return 0;
}

int32_t cStoryboard::cExportHTMLIndex::BuildFooter() {
    AppendFooter();
    return 0;
}

// --- cExportHTMLSingle ---------------------------------------------------------------------------------------------

cStoryboard::cExportHTMLSingle::cExportHTMLSingle(const cFilePath& templateFolder, cStoryboard* document)
    : cExportHTML(templateFolder), mDocument(document) {}

// Copies the options field by field without going through the setters, so BuildDescription does
// not run and the description is taken over as it stands. The document is shared. A new option
// must be added to this list, or copies will lose it.
cStoryboard::cExportHTMLSingle::cExportHTMLSingle(const cExportHTMLSingle& other)
    : cExportHTML(other), mDocument(other.mDocument), mStyleName(other.mStyleName), mDescription(other.mDescription),
      mAuthorCopyright(other.mAuthorCopyright), mAuthorURL(other.mAuthorURL), mAuthorLogoBig(other.mAuthorLogoBig),
      mAuthorLogoSmall(other.mAuthorLogoSmall), mExportFileAnimation(other.mExportFileAnimation),
      mSceneBackgroundColorEven(other.mSceneBackgroundColorEven),
      mSceneBackgroundColorOdd(other.mSceneBackgroundColorOdd), mClipOrientation(other.mClipOrientation),
      mClipSeparation(other.mClipSeparation), mClipDisplayInfos(other.mClipDisplayInfos),
      mClipPreviewSize(other.mClipPreviewSize), mClipPreviewImageView(other.mClipPreviewImageView),
      mClipPreviewAnimationView(other.mClipPreviewAnimationView), mClipDisplayComments(other.mClipDisplayComments) {}

cStoryboard::cExportHTMLSingle::~cExportHTMLSingle() = default;

// Makes exactly this class, so a class derived from it needs its own Clone to keep its type and
// its added fields.
cStoryboard::cExportHTML* cStoryboard::cExportHTMLSingle::Clone() const {
    return new cExportHTMLSingle(*this);
}

cStoryboard* cStoryboard::cExportHTMLSingle::GetStoryboard() const {
    return mDocument;
}

// Same frame and same failure rule as the index page: the closing html tag is added only when both
// head and body return 0.
int32_t cStoryboard::cExportHTMLSingle::BuildPage() {
    BeginPage();
    int32_t code = BuildHead();
    if (code != 0) {
        return code;
    }
    code = BuildBody();
    if (code != 0) {
        return code;
    }
    mPageText += u"</html>\n";
    return 0;
}

int32_t cStoryboard::cExportHTMLSingle::BuildHead() {
    AppendHead(GetStoryboard());
    return 0;
}

// A non-zero code from the header skips the content and the footer, and the body element is not
// closed.
int32_t cStoryboard::cExportHTMLSingle::BuildBody() {
    mPageText += u"<body>\n";
    int32_t code = BuildHeader();
    if (code == 0) {
        code = BuildContent();
    }
    if (code == 0) {
        code = BuildFooter();
    }
    if (code != 0) {
        return code;
    }
    mPageText += u"</body>\n";
    return 0;
}

int32_t cStoryboard::cExportHTMLSingle::BuildFooter() {
    AppendFooter();
    return 0;
}

void cStoryboard::cExportHTMLSingle::SetStyleName(const cWString& name) {
    mStyleName = name;
}

// Returns by value, because the default name is made on the spot and has no field to refer to.
cWString cStoryboard::cExportHTMLSingle::GetStyleName() const {
    return mStyleName.IsEmpty() ? MakeDefaultStyleName() : mStyleName;
}

// The stored name without the default, so an empty result tells that no name was set.
cWString cStoryboard::cExportHTMLSingle::GetStyleNameText() const {
    return mStyleName;
}

// Finds a name that is not in usedNames. If "strip.html" is taken it tries "strip_0.html", then
// "strip_1.html" and so on. Unlike SetPageName it keeps an "htm" ending and does not replace any
// characters.
cWString cStoryboard::cExportHTMLSingle::MakeUniquePageName(const cWString& name, const cWStringList& usedNames) const {
    cWString base = name;
    cWString extension;
    cWStringList pieces;
    name.Split(pieces, cWString(u"."));
    // Only the two page endings are split off, so that the number goes in front of them. For any
    // other name it goes at the very end: "strip.v2" becomes "strip.v2_0".
    if (pieces.Count() >= 2 && IsPageNameEnding(pieces[pieces.Count() - 1])) {
        extension = u"." + pieces[pieces.Count() - 1];
        pieces.RemoveRange(pieces.Count() - 1, 1);
        base = cWString::Join(pieces, cWString(u"."));
    }
    cWString candidate = name;
    // The first round tests the name itself, before any number is added. The loop has no upper
    // limit and needs none: the list is finite and each round tries a new name.
    for (int32_t n = 0;; ++n) {
        bool used = false;
        for (int32_t i = 0; i < usedNames.Count() && !used; ++i) {
            used = usedNames[i] == candidate;
        }
        if (!used) {
            return candidate;
        }
        candidate = base + cWString::Format(u"_%d", n) + extension;
    }
}

// Stores the text as it is. The escaping happens when the index page prints it, so the text given
// here must not be escaped already.
void cStoryboard::cExportHTMLSingle::SetDescription(const cWString& text) {
    mDescription = text;
}
const cWString& cStoryboard::cExportHTMLSingle::GetDescription() const {
    return mDescription;
}
const cWString& cStoryboard::cExportHTMLSingle::GetAuthorCopyright() const {
    return mAuthorCopyright;
}
void cStoryboard::cExportHTMLSingle::SetAuthorCopyright(const cWString& text) {
    mAuthorCopyright = text;
}
const cWString& cStoryboard::cExportHTMLSingle::GetAuthorURL() const {
    return mAuthorURL;
}
void cStoryboard::cExportHTMLSingle::SetAuthorURL(const cWString& text) {
    mAuthorURL = text;
}
const cFilePath& cStoryboard::cExportHTMLSingle::GetAuthorLogoBig() const {
    return mAuthorLogoBig;
}
void cStoryboard::cExportHTMLSingle::SetAuthorLogoBig(const cFilePath& path) {
    mAuthorLogoBig = path;
}
const cFilePath& cStoryboard::cExportHTMLSingle::GetAuthorLogoSmall() const {
    return mAuthorLogoSmall;
}
void cStoryboard::cExportHTMLSingle::SetAuthorLogoSmall(const cFilePath& path) {
    mAuthorLogoSmall = path;
}
int32_t cStoryboard::cExportHTMLSingle::GetExportFileAnimation() const {
    return mExportFileAnimation;
}
// Any value other than 0 counts as on, see HasAnimation. This setter does not call
// BuildDescription, unlike those for the clip options.
void cStoryboard::cExportHTMLSingle::SetExportFileAnimation(int32_t on) {
    mExportFileAnimation = on;
}

// Returns a reference to the field itself, so a caller that holds on to it sees later changes and
// must not use it after the page is gone.
const uint32_t& cStoryboard::cExportHTMLSingle::GetSceneBackgroundColorEven() const {
    return mSceneBackgroundColorEven;
}

void cStoryboard::cExportHTMLSingle::SetSceneBackgroundColorEven(const uint32_t& color) {
    mSceneBackgroundColorEven = color;
}

const uint32_t& cStoryboard::cExportHTMLSingle::GetSceneBackgroundColorOdd() const {
    return mSceneBackgroundColorOdd;
}

void cStoryboard::cExportHTMLSingle::SetSceneBackgroundColorOdd(const uint32_t& color) {
    mSceneBackgroundColorOdd = color;
}

// Like the other clip setters, stores the value before calling BuildDescription, so that the call
// finds the new setting. It runs even when the value has not changed, and the value is not checked
// against a range.
void cStoryboard::cExportHTMLSingle::SetClipOrientation(int32_t value) {
    mClipOrientation = value;
    BuildDescription();
}

int32_t cStoryboard::cExportHTMLSingle::GetClipOrientation() const {
    return mClipOrientation;
}

void cStoryboard::cExportHTMLSingle::SetClipSeparation(int32_t value) {
    mClipSeparation = value;
    BuildDescription();
}

int32_t cStoryboard::cExportHTMLSingle::GetClipSeparation() const {
    return mClipSeparation;
}

void cStoryboard::cExportHTMLSingle::SetClipDisplayInfos(int32_t value) {
    mClipDisplayInfos = value;
    BuildDescription();
}

int32_t cStoryboard::cExportHTMLSingle::GetClipDisplayInfos() const {
    return mClipDisplayInfos;
}

void cStoryboard::cExportHTMLSingle::SetClipPreviewSize(int32_t value) {
    mClipPreviewSize = value;
    BuildDescription();
}

int32_t cStoryboard::cExportHTMLSingle::GetClipPreviewSize() const {
    return mClipPreviewSize;
}

void cStoryboard::cExportHTMLSingle::SetClipPreviewImageView(int32_t value) {
    mClipPreviewImageView = value;
    BuildDescription();
}

int32_t cStoryboard::cExportHTMLSingle::GetClipPreviewImageView() const {
    return mClipPreviewImageView;
}

void cStoryboard::cExportHTMLSingle::SetClipPreviewAnimationView(int32_t value) {
    mClipPreviewAnimationView = value;
    BuildDescription();
}

int32_t cStoryboard::cExportHTMLSingle::GetClipPreviewAnimationView() const {
    return mClipPreviewAnimationView;
}

void cStoryboard::cExportHTMLSingle::SetClipDisplayComments(int32_t value) {
    mClipDisplayComments = value;
    BuildDescription();
}

int32_t cStoryboard::cExportHTMLSingle::GetClipDisplayComments() const {
    return mClipDisplayComments;
}

// The answer is the same for every clip: the clip is not looked at, and the page's animation
// setting alone decides.
bool cStoryboard::cExportHTMLSingle::HasAnimation(cDrawing* /*clip*/) const {
    return mExportFileAnimation != 0;
}

// The indexes count from 0 and the names from 1: scene 0 and clip 2 give "scene_1_clip_3". The
// result has no file ending.
cWString cStoryboard::cExportHTMLSingle::GetClipImageName(int32_t sceneIndex, int32_t clipIndex) const {
    return cWString::Format(u"scene_%d_clip_%d", sceneIndex + 1, clipIndex + 1);
}

// The count comes from the comment display option alone, so it changes with SetClipDisplayComments
// and is not stored.
int32_t cStoryboard::cExportHTMLSingle::GetCommentCount() const {
    return CountDisplayedComments(mClipDisplayComments);
}
