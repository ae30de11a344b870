/*
 * Turns script templates into the script files that accompany exported pages. CreateScriptWriters
 * makes a writer and loads its template text at once; Build copies that text into the content, and
 * Write stores the content under the writer's name in the folder given by SetFolder. The folder
 * and the build must therefore precede Write.
 */
#include "storyboard/storyboard_html_scripts.h"

#include <new>

#include "foundation/pointer_array.h"
#include "foundation/result_code.h"
#include "foundation/wide_string_list.h"
#include "storyboard/internal/export_text_file.h"
#include "storyboard/storyboard_html_export.h"

namespace {

// The name with ".js" appended unless its last dot-separated piece already is "js" (exact case).
cWString ScriptFileName(const cWString& name) {
    // Two pieces are required, so a bare "js" becomes "js.js"; "a.js" stays as it is and "a.JS"
    // becomes "a.JS.js".
    cWStringList pieces;
    name.Split(pieces, cWString(u"."));
    if (pieces.Count() >= 2 && pieces[pieces.Count() - 1] == u"js") {
        return name;
    }
    return name + u".js";
}

// The output name comes from writerName, not from the template, whose file is "script.js" in
// either folder. The caller owns the returned writer.
cStoryboard::cExportJSFile* MakeTemplateScript(const cFilePath& templateFolder, const char16_t* folderName,
                                               const char16_t* writerName) {
    auto* writer = new cStoryboard::cExportJSFile(cWString(writerName));
    cFilePath source(templateFolder);
    source.AppendComponent(cWString(folderName));
    source.AppendComponent(cWString(u"script.js"));
    // A missing template leaves the text empty, and an empty script is not written.
    writer->LoadCustomText(source);
    return writer;
}

} // namespace

// ---- cExportJS

cStoryboard::cExportJS::cExportJS(const cWString& name) : mFileName(ScriptFileName(name)) {}

cStoryboard::cExportJS::cExportJS(const cExportJS& other) = default;

cStoryboard::cExportJS::~cExportJS() = default;

int32_t cStoryboard::cExportJS::Write() {
    return WriteExportTextFile(mFolder, mFileName, mContent);
}

void cStoryboard::cExportJS::SetFolder(const cFilePath& folder) {
    mFolder = folder;
}

// ---- cExportJSCustom

cStoryboard::cExportJSCustom::cExportJSCustom(const cWString& name) : cExportJS(name) {}

cStoryboard::cExportJSCustom::~cExportJSCustom() = default;

cStoryboard::cExportJS* cStoryboard::cExportJSCustom::Clone() const {
    // Returns null when memory runs out, so callers must check the result.
    return new (std::nothrow) cExportJSCustom(*this);
}

int32_t cStoryboard::cExportJSCustom::Build() {
    // Assigning rather than appending lets Build run repeatedly with the same result.
    mContent = mCustomText;
    return 0;
}

int32_t cStoryboard::cExportJSCustom::SetCustomText(const cWString& text) {
    mCustomText = text;
    return 0;
}

// ---- cExportJSFile

cStoryboard::cExportJSFile::cExportJSFile(const cWString& name) : cExportJSCustom(name) {}

cStoryboard::cExportJSFile::~cExportJSFile() = default;

cStoryboard::cExportJS* cStoryboard::cExportJSFile::Clone() const {
    // The copy takes the loaded text along, so the template is not read again.
    return new (std::nothrow) cExportJSFile(*this);
}

int32_t cStoryboard::cExportJSFile::LoadCustomText(const cFilePath& path) {
    return ReadExportTextFile(path, mCustomText, FourCC("read"));
}

// ---- The pages' script writers

cPointerArray cStoryboard::cExportHTMLIndex::CreateScriptWriters() {
    // The list holds plain pointers; whoever receives it must pass it to a page or delete the
    // writers.
    cPointerArray list;
    list.Append(MakeTemplateScript(GetTemplateFolder(), u"export_data_index", u"script"));
    return list;
}

cPointerArray cStoryboard::cExportHTMLSingle::CreateScriptWriters() {
    cPointerArray list;
    list.Append(MakeTemplateScript(GetTemplateFolder(), u"export_data_global", u"script_global"));
    return list;
}
