/*
 * Turns a base name and three texts into the style sheets of an exported page and brings along the
 * files those sheets reference. Data moves in stages: setters and loaders fill the custom texts,
 * Build copies them into the sheet texts and gathers the references, and Write puts both on disk,
 * so Write reflects the latest Build and not later edits. The output and source folders have to be
 * set before Write. The pages' factories at the end hand out writers that are neither built nor
 * given an output folder.
 */
#include "storyboard/storyboard_html_styles.h"

#include <initializer_list>
#include <new>

#include "foundation/file_system.h"
#include "foundation/pointer_array.h"
#include "foundation/result_code.h"
#include "storyboard/internal/export_text_file.h"
#include "storyboard/storyboard_html_export.h"
#include "storyboard/storyboard_html_style_page.h"

namespace {

// A name without its final ".css" piece (exact case); "a.css" and "a" name the same sheets.
cWString StyleSheetBaseName(const cWString& name) {
    // The piece count keeps a bare "css" whole: it is one piece and yields css.css. "a.b.css"
    // splits into a, b and css, loses the last piece and is joined again as "a.b".
    cWStringList pieces;
    name.Split(pieces, cWString(u"."));
    if (pieces.Count() >= 2 && pieces[pieces.Count() - 1] == u"css") {
        pieces.RemoveRange(pieces.Count() - 1, 1);
        return cWString::Join(pieces, cWString(u"."));
    }
    return name;
}

// True when a reference names a place inside the folder it is joined to: one or more safe components separated
// by '/', none of them "." or "..". Anything else (an absolute path, a way out of the folder, an empty reference
// that would name the folder itself) is not copied.
bool IsInsideReference(const cWString& reference) {
    if (reference.IsEmpty()) {
        return false;
    }
    cWStringList pieces;
    reference.Split(pieces, cWString(u"/"));
    // One refused piece refuses the whole reference, so "sub/./ok.png" is turned down although it
    // would stay inside the folder.
    for (int32_t i = 0; i < pieces.Count(); ++i) {
        if (!cFilePath::IsSafeComponent(pieces[i])) {
            return false;
        }
    }
    return true;
}

// Adds to the list without clearing it, so that calls for several texts build one list without
// duplicates.
void CollectSheetUrls(const cWString& text, cWStringList& references) {
    static const char16_t kOpening[] = u"url(\"";
    static const char16_t kClosing[] = u"\");";
    constexpr int32_t kOpeningLength = 5;
    constexpr int32_t kClosingLength = 3;
    int32_t position = 0;
    while (position < text.Length()) {
        const int32_t opening = text.Find(kOpening, position);
        if (opening < 0) {
            return;
        }
        const int32_t start = opening + kOpeningLength;
        const int32_t closing = text.Find(kClosing, start);
        // With no closing left the length is 0, which gives an empty reference and still moves the
        // position forward. For url("a.png"); at the start of a text, start is 5, closing 10 and
        // length 5, so the search resumes at 13, just past the semicolon.
        const int32_t length = closing < 0 ? 0 : closing - start;
        const cWString reference(text.Text() + start, length);
        bool known = false;
        for (int32_t i = 0; i < references.Count() && !known; ++i) {
            known = references[i] == reference;
        }
        // An opening without a closing gives no reference: it would name the folders themselves.
        if (!known && !reference.IsEmpty()) {
            references.Append(reference);
        }
        position = start + length + kClosingLength;
    }
}

} // namespace

// ---- cExportCSS

cStoryboard::cExportCSS::cExportCSS(const cWString& name)
    : mBaseName(StyleSheetBaseName(name)), mGeneralFileName(mBaseName + u".css"),
      mScreenFileName(mBaseName + u"_screen.css"), mPrintFileName(mBaseName + u"_print.css") {}

cStoryboard::cExportCSS::cExportCSS(const cExportCSS& other) = default;

cStoryboard::cExportCSS::~cExportCSS() = default;

// Collecting comes last because it reads the three texts prepared before it. After a failed step
// the references are still those of the previous Build, while texts prepared before the failure
// may already be new.
int32_t cStoryboard::cExportCSS::Build() {
    int32_t result = PrepareGeneralText();
    if (result == 0) {
        result = PrepareScreenText();
    }
    if (result == 0) {
        result = PreparePrintText();
    }
    if (result != 0) {
        return result;
    }
    return CollectUrls();
}

// Works from the stored sheet texts and references alone; a writer that was not built has neither,
// and then nothing is written. A sheet written before a later one fails stays on disk, and no
// referenced file is copied in that case.
int32_t cStoryboard::cExportCSS::Write() {
    int32_t result = WriteGeneralSheet();
    if (result == 0) {
        result = WriteScreenSheet();
    }
    if (result == 0) {
        result = WritePrintSheet();
    }
    if (result != 0) {
        return result;
    }
    for (int32_t i = 0; i < mReferences.Count(); ++i) {
        const cWString& reference = mReferences[i];
        if (!IsInsideReference(reference)) {
            continue;
        }
        const cFilePath source = cFilePath::Combine(mSourceFolder, reference);
        const cFilePath destination = cFilePath::Combine(mOutputFolder, reference);
        const cFilePath destinationFolder = destination.GetParent();
        // A file that cannot be copied leaves the page without it; the sheets are written all the same.
        destinationFolder.GetFileSystem()->MakeDirectory(destinationFolder, true, 0777);
        source.GetFileSystem()->Copy(source, destination);
    }
    return 0;
}

int32_t cStoryboard::cExportCSS::CollectUrls() {
    mReferences.Clear();
    CollectSheetUrls(mGeneralText, mReferences);
    CollectSheetUrls(mScreenText, mReferences);
    CollectSheetUrls(mPrintText, mReferences);
    return 0;
}

int32_t cStoryboard::cExportCSS::WriteSheet(const cWString& fileName, const cWString& text) {
    return WriteExportTextFile(mOutputFolder, fileName, text);
}

int32_t cStoryboard::cExportCSS::WriteGeneralSheet() {
    return WriteSheet(mGeneralFileName, mGeneralText);
}

int32_t cStoryboard::cExportCSS::WriteScreenSheet() {
    return WriteSheet(mScreenFileName, mScreenText);
}

int32_t cStoryboard::cExportCSS::WritePrintSheet() {
    return WriteSheet(mPrintFileName, mPrintText);
}

void cStoryboard::cExportCSS::SetOutputFolder(const cFilePath& folder) {
    mOutputFolder = folder;
}

void cStoryboard::cExportCSS::SetSourceFolder(const cFilePath& folder) {
    mSourceFolder = folder;
}

// ---- cExportCSSCustom

cStoryboard::cExportCSSCustom::cExportCSSCustom(const cWString& name) : cExportCSS(name) {}

cStoryboard::cExportCSSCustom::~cExportCSSCustom() = default;

cStoryboard::cExportCSS* cStoryboard::cExportCSSCustom::Clone() const {
    return new (std::nothrow) cExportCSSCustom(*this);
}

// The custom text is kept apart from the sheet text: a text set or appended after Build shows up
// in the sheet at the next Build, and building twice without a change gives the same sheet.
int32_t cStoryboard::cExportCSSCustom::PrepareGeneralText() {
    mGeneralText = mCustomGeneralText;
    return 0;
}

int32_t cStoryboard::cExportCSSCustom::PrepareScreenText() {
    mScreenText = mCustomScreenText;
    return 0;
}

int32_t cStoryboard::cExportCSSCustom::PreparePrintText() {
    mPrintText = mCustomPrintText;
    return 0;
}

cWString cStoryboard::cExportCSSCustom::SetGeneralText(const cWString& text) {
    mCustomGeneralText = text;
    return mCustomGeneralText;
}

cWString cStoryboard::cExportCSSCustom::SetScreenText(const cWString& text) {
    mCustomScreenText = text;
    return mCustomScreenText;
}

cWString cStoryboard::cExportCSSCustom::SetPrintText(const cWString& text) {
    mCustomPrintText = text;
    return mCustomPrintText;
}

void cStoryboard::cExportCSSCustom::AppendGeneralText(const cWString& text) {
    mCustomGeneralText += text;
}

void cStoryboard::cExportCSSCustom::AppendScreenText(const cWString& text) {
    mCustomScreenText += text;
}

void cStoryboard::cExportCSSCustom::AppendPrintText(const cWString& text) {
    mCustomPrintText += text;
}

// Gives the caller's input text, which can differ from GetGeneralSheetText until the next Build.
cWString cStoryboard::cExportCSSCustom::GetGeneralText() const {
    return mCustomGeneralText;
}

cWString cStoryboard::cExportCSSCustom::GetScreenText() const {
    return mCustomScreenText;
}

cWString cStoryboard::cExportCSSCustom::GetPrintText() const {
    return mCustomPrintText;
}

// ---- cExportCSSFile

cStoryboard::cExportCSSFile::cExportCSSFile(const cWString& name) : cExportCSSCustom(name) {}

cStoryboard::cExportCSSFile::~cExportCSSFile() = default;

// Has its own override because the inherited one would return a plain cExportCSSCustom and lose
// the loading methods.
cStoryboard::cExportCSS* cStoryboard::cExportCSSFile::Clone() const {
    return new (std::nothrow) cExportCSSFile(*this);
}

int32_t cStoryboard::cExportCSSFile::LoadGeneralText(const cFilePath& path) {
    return LoadText(path, mCustomGeneralText);
}

int32_t cStoryboard::cExportCSSFile::LoadScreenText(const cFilePath& path) {
    return LoadText(path, mCustomScreenText);
}

int32_t cStoryboard::cExportCSSFile::LoadPrintText(const cFilePath& path) {
    return LoadText(path, mCustomPrintText);
}

int32_t cStoryboard::cExportCSSFile::LoadText(const cFilePath& path, cWString& text) {
    return ReadExportTextFile(path, text, 0);
}

// ---- The pages' writers and the generated sheet

namespace {

// The two names must differ, since both writers of a style page may share one output folder and
// equal names would overwrite each other's sheets.
const cWString kStyleTemplateName(u"style_global");
const cWString kGeneratedSheetName(u"style_generated");

cStoryboard::cExportCSSFile* MakeTemplateSheets(const cFilePath& templateFolder, const char16_t* folderName) {
    auto* writer = new cStoryboard::cExportCSSFile(kStyleTemplateName);
    cFilePath source(templateFolder);
    source.AppendComponent(cWString(folderName));
    writer->SetSourceFolder(source);
    // A missing template leaves its sheet empty, and an empty sheet is not written.
    writer->LoadGeneralText(cFilePath::CombineText(source, u"style.css"));
    writer->LoadScreenText(cFilePath::CombineText(source, u"style_screen.css"));
    writer->LoadPrintText(cFilePath::CombineText(source, u"style_print.css"));
    return writer;
}

// One rule: "div#crv_body " + each selector on its own line, then the property lines in braces.
void AppendRule(cWString& text, std::initializer_list<cWString> selectors, const cWString& properties) {
    // Counts selectors to choose the separator: of three, the first two end in a comma and the
    // last in a plain line break. The prefix is repeated for each because a comma starts a new
    // selector in CSS, and without it the rule would reach outside the div.
    int32_t index = 0;
    for (const cWString& selector : selectors) {
        text += u"div#crv_body ";
        text += selector;
        text += ++index < int32_t(selectors.size()) ? u",\n" : u"\n";
    }
    text += u"{\n";
    text += properties;
    text += u"}\n";
}

// Bits 16 to 23, 8 to 15 and 0 to 7 become the three pairs of digits and the top byte is dropped.
// 0xFF102030 gives #102030; the two-digit format keeps leading zeros.
cWString ColorLine(uint32_t color) {
    return cWString::Format(u"\tbackground-color: #%02X%02X%02X;\n", unsigned((color >> 16) & 0xFF),
                            unsigned((color >> 8) & 0xFF), unsigned(color & 0xFF));
}

cWString SizeLine(const char16_t* property, int32_t pixels) {
    return cWString::Format(u"\t%ls: %dpx;\n", property, int(pixels));
}

cWString BoxLines(const cCSSBox& box) {
    return box.MarginRule() + box.BorderWidthRule() + box.PaddingRule();
}

// The rules of one computed layout; layoutClass is its first class name.
void AppendLayoutRules(cWString& text, const cClipLayout& layout, const cWString& layoutClass) {
    const bool vertical = layout.mOrientation == 1;
    const cWString block = u"div." + layoutClass;
    // The trailing space makes the selectors built from it descendants of this layout's block,
    // which keeps the layouts' rules apart.
    const cWString prefix = block + u" ";
    if (vertical) {
        AppendRule(text, {block}, SizeLine(u"width", layout.mClipBox.Width()) + BoxLines(layout.mClipBox));
        AppendRule(text, {prefix + u"div.header"}, BoxLines(layout.mHeaderBox));
        cWString preview = BoxLines(layout.mPreviewBox);
        if (layout.mKind == 0) {
            preview += SizeLine(u"min-height", layout.mPreviewBox.Height());
        }
        AppendRule(text, {prefix + u"div.preview"}, preview);
        AppendRule(text, {prefix + u"div.preview img"}, BoxLines(layout.mImageBox));
        AppendRule(text, {prefix + u"div.comments"}, BoxLines(layout.mCommentsBox));
    } else {
        // In a vertical layout the block carries the width; here it has none, and the header and
        // the preview get a fixed width and height.
        AppendRule(text, {block}, BoxLines(layout.mClipBox));
        AppendRule(text, {prefix + u"div.header"},
                   SizeLine(u"width", layout.mHeaderBox.Width()) + SizeLine(u"height", layout.mHeaderBox.Height()) +
                       BoxLines(layout.mHeaderBox));
        AppendRule(text, {prefix + u"div.preview"},
                   SizeLine(u"width", layout.mPreviewBox.Width()) + SizeLine(u"height", layout.mPreviewBox.Height()) +
                       BoxLines(layout.mPreviewBox));
        AppendRule(text, {prefix + u"div.preview img"}, BoxLines(layout.mImageBox));
        // Kinds 1-2 and 2-2 put the comments below the preview, at a width of their own.
        const bool ownWidth = layout.mKind == 1 || layout.mKind == 3;
        AppendRule(text, {prefix + u"div.comments"},
                   (ownWidth ? SizeLine(u"width", layout.mCommentsBox.Width()) : cWString()) +
                       BoxLines(layout.mCommentsBox));
    }
    AppendRule(
        text,
        {prefix + u"div.comments div.action", prefix + u"div.comments div.dialog", prefix + u"div.comments div.notes"},
        SizeLine(u"width", layout.mItemBox.Width()) + BoxLines(layout.mItemBox));
    constexpr int32_t kHeadingHeight = 20;
    // The part between slashes and stars is a CSS comment, so the selector reads as any h5 inside
    // div.comments and covers all three items.
    AppendRule(text, {prefix + u"div.comments /*action/dialog/notes*/ h5"}, SizeLine(u"height", kHeadingHeight));
    // What is left of an item below its heading: an item height of 86 leaves 66. A height below 20
    // would go negative, which CSS does not accept, so 0 is written instead.
    const int32_t valueHeight = layout.mItemBox.Height() - kHeadingHeight;
    AppendRule(text, {prefix + u"div.comments /*action/dialog/notes*/ div.value"},
               SizeLine(u"height", valueHeight > 0 ? valueHeight : 0));
}

} // namespace

cWString MakeGeneratedStyleText(const cStoryboard::cExportHTMLSingle& page) {
    cWString text;
    AppendRule(text, {cWString(u"div.clip_scene_pair")}, ColorLine(page.GetSceneBackgroundColorEven()));
    AppendRule(text, {cWString(u"div.clip_scene_impair")}, ColorLine(page.GetSceneBackgroundColorOdd()));
    // Has no semicolon, which CSS permits for the last declaration of a rule; no further line may
    // be added behind it.
    const cWString hidden(u"\tdisplay: none\n");
    // The index is the bit number: an infos value of 5 has bit 1 clear and hides the no_clip line.
    static const char16_t* const kHeaderLines[3] = {
        u"div.clip div.header div.no_scene", u"div.clip div.header div.no_clip", u"div.clip div.header div.duration"};
    for (int32_t bit = 0; bit < 3; ++bit) {
        if ((page.GetClipDisplayInfos() & (1 << bit)) == 0) {
            AppendRule(text, {cWString(kHeaderLines[bit])}, hidden);
        }
    }
    if (page.GetClipDisplayComments() == 0) {
        AppendRule(text, {cWString(u"div.clip div.comments")}, hidden);
    } else {
        static const char16_t* const kComments[3] = {u"div.clip div.comments div.action",
                                                     u"div.clip div.comments div.dialog",
                                                     u"div.clip div.comments div.notes"};
        for (int32_t bit = 0; bit < 3; ++bit) {
            if ((page.GetClipDisplayComments() & (1 << bit)) == 0) {
                AppendRule(text, {cWString(kComments[bit])}, hidden);
            }
        }
    }
    // Both orientations, whatever the page's own: vertical kinds 0 to 3, then horizontal.
    for (const int32_t orientation : {1, 0}) {
        for (int32_t kind = 0; kind < 4; ++kind) {
            cClipLayout layout(nullptr, page.GetCommentCount(), orientation, page.GetClipPreviewSize());
            // The kind has to be set before Compute, because the boxes read afterwards are those
            // of the chosen kind.
            layout.mKind = kind;
            layout.Compute();
            const cWString classes = MakeClipLayoutClassText(orientation, kind);
            // The class text can hold several names parted by spaces; the index of the first space
            // equals the length of the first name.
            const int32_t space = classes.FindChar(u' ');
            AppendLayoutRules(text, layout, space < 0 ? classes : cWString(classes.Text(), space));
        }
    }
    return text;
}

// The list holds plain pointers that the caller has to delete.
cPointerArray cStoryboard::cExportHTMLIndex::CreateStyleSheetWriters() {
    cPointerArray list;
    list.Append(MakeTemplateSheets(GetTemplateFolder(), u"export_data_index"));
    return list;
}

cPointerArray cStoryboard::cExportHTMLSingle::CreateStyleSheetWriters() {
    cPointerArray list;
    list.Append(MakeTemplateSheets(GetTemplateFolder(), u"export_data_global"));
    auto* generated = new cExportCSSCustom(kGeneratedSheetName);
    // The text is fixed here, so page options changed later do not reach this writer. It has no
    // screen or print text and therefore writes a single sheet.
    generated->SetGeneralText(MakeGeneratedStyleText(*this));
    list.Append(generated);
    return list;
}
