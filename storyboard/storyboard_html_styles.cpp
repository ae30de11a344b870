#include "storyboard/storyboard_html_styles.h"

#include <new>

#include "foundation/file_system.h"
#include "foundation/pointer_array.h"
#include "foundation/result_code.h"
#include "storyboard/internal/export_text_file.h"

namespace {

// A name without its final ".css" piece (exact case); "a.css" and "a" name the same sheets.
cWString StyleSheetBaseName(const cWString& name) {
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
    for (int32_t i = 0; i < pieces.Count(); ++i) {
        if (!cFilePath::IsSafeComponent(pieces[i])) {
            return false;
        }
    }
    return true;
}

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

// ---- The writer lists of the pages and the generated sheet

namespace {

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

void AppendColorRule(cWString& text, const char16_t* selector, uint32_t color) {
    text += cWString::Format(u"div#crv_body %ls\n{\n\tbackground-color: #%02X%02X%02X;\n}\n", selector,
                             unsigned((color >> 16) & 0xFF), unsigned((color >> 8) & 0xFF), unsigned(color & 0xFF));
}

void AppendHiddenRule(cWString& text, const char16_t* selector) {
    text += u"div#crv_body ";
    text += selector;
    text += u"\n{\n\tdisplay: none\n}\n";
}

} // namespace

cWString MakeGeneratedStyleText(const cGeneratedSheetOptions& options) {
    cWString text;
    AppendColorRule(text, u"div.clip_scene_pair", options.evenSceneColor);
    AppendColorRule(text, u"div.clip_scene_impair", options.oddSceneColor);
    static const char16_t* const kHeaderLines[3] = {u"div.clip div.header div.no_scene",
                                                    u"div.clip div.header div.no_clip",
                                                    u"div.clip div.header div.duration"};
    for (int32_t bit = 0; bit < 3; ++bit) {
        if ((options.clipDisplayInfos & (1 << bit)) == 0) {
            AppendHiddenRule(text, kHeaderLines[bit]);
        }
    }
    if (options.clipDisplayComments == 0) {
        AppendHiddenRule(text, u"div.clip div.comments");
    } else {
        static const char16_t* const kComments[3] = {u"div.clip div.comments div.action",
                                                     u"div.clip div.comments div.dialog",
                                                     u"div.clip div.comments div.notes"};
        for (int32_t bit = 0; bit < 3; ++bit) {
            if ((options.clipDisplayComments & (1 << bit)) == 0) {
                AppendHiddenRule(text, kComments[bit]);
            }
        }
    }
    return text;
}

cPointerArray& MakeIndexStyleSheets(const cFilePath& templateFolder, cPointerArray& list) {
    list.Append(MakeTemplateSheets(templateFolder, u"export_data_index"));
    return list;
}

cPointerArray& MakeStylePageStyleSheets(const cFilePath& templateFolder, const cGeneratedSheetOptions& options,
                                        cPointerArray& list) {
    list.Append(MakeTemplateSheets(templateFolder, u"export_data_global"));
    auto* generated = new cStoryboard::cExportCSSCustom(kGeneratedSheetName);
    generated->SetGeneralText(MakeGeneratedStyleText(options));
    list.Append(generated);
    return list;
}

const char16_t* SceneSeparationClass(int32_t clipOrientation, int32_t clipSeparation) {
    return clipOrientation == 1 && clipSeparation == 0 ? u"scene-layout-no-separation" : u"scene-layout-separation";
}

const char16_t* ClipSeparationClass(int32_t clipOrientation, int32_t clipSeparation) {
    return clipOrientation == 1 && clipSeparation != 2 ? u"clip-layout-no-separation" : u"clip-layout-separation";
}
