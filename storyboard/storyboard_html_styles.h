#pragma once
// The style sheets of the storyboard's HTML export. A style-sheet writer stands for one named set of three sheets
// (general, screen, print), written as base name + ".css", "_screen.css" and "_print.css" into a page's data folder;
// the files its sheets reference as url("...") are copied from its source folder next to them. cExportCSSCustom
// holds texts that the caller sets or appends (the generated sheet of a style page); cExportCSSFile loads them from
// the installed template sheets.
//
// The pages' CreateStyleSheetWriters (bodies in storyboard_html_styles.cpp) make the writers: the index page one
// cExportCSSFile "style_global" from the template folder's "export_data_index"; a style page the same from
// "export_data_global", then a cExportCSSCustom "style_generated" holding MakeGeneratedStyleText.
#include <cstdint>

#include "document/document.h"
#include "foundation/file_path.h"
#include "foundation/wide_string.h"
#include "foundation/wide_string_list.h"

class cStoryboard::cExportCSS {
public:
    // name: the base name; a final ".css" (exact case) is dropped, so "style.css" and "style" name the same files.
    explicit cExportCSS(const cWString& name);
    cExportCSS(const cExportCSS& other);
    cExportCSS& operator=(const cExportCSS&) = delete;
    virtual ~cExportCSS();

    // A new writer of the same class with copies of every member; null when memory runs out.
    virtual cExportCSS* Clone() const = 0;
    // Prepares the three texts (the first failure ends it and is returned), then collects the url references.
    virtual int32_t Build();
    // Writes the three sheets (the first failure ends it and is returned), then copies the referenced files from
    // the source folder to the same relative places in the output folder; a failed copy does not fail Write.
    virtual int32_t Write();
    virtual int32_t PrepareGeneralText() = 0;
    virtual int32_t PrepareScreenText() = 0;
    virtual int32_t PreparePrintText() = 0;
    // Rebuilds the references: every distinct name written as url("name"); in the general, screen and print texts,
    // in order of first appearance. Returns 0.
    virtual int32_t CollectUrls();
    // Writes one sheet into the output folder: nothing for an empty text (0); 'mkdi' when the folder cannot be made,
    // the open code, 'writ' when writing fails, else the close result. UTF-8 without byte-order mark.
    virtual int32_t WriteSheet(const cWString& fileName, const cWString& text);
    virtual int32_t WriteGeneralSheet();
    virtual int32_t WriteScreenSheet();
    virtual int32_t WritePrintSheet();

    void SetOutputFolder(const cFilePath& folder);
    // The same setter under the name the page frame shares with the script writers.
    void SetFolder(const cFilePath& folder) { SetOutputFolder(folder); }
    void SetSourceFolder(const cFilePath& folder);

    const cFilePath& GetOutputFolder() const { return mOutputFolder; }
    const cFilePath& GetFolder() const { return mOutputFolder; }
    const cFilePath& GetSourceFolder() const { return mSourceFolder; }
    const cWString& GetBaseName() const { return mBaseName; }
    const cWString& GetGeneralFileName() const { return mGeneralFileName; }
    const cWString& GetScreenFileName() const { return mScreenFileName; }
    const cWString& GetPrintFileName() const { return mPrintFileName; }
    // The sheet texts as Build prepared them; a sheet whose text is empty is not written, so a page links it only
    // when its text is not empty.
    const cWString& GetGeneralSheetText() const { return mGeneralText; }
    const cWString& GetScreenSheetText() const { return mScreenText; }
    const cWString& GetPrintSheetText() const { return mPrintText; }
    const cWStringList& GetReferences() const { return mReferences; }

protected:
    cFilePath mOutputFolder;
    cWString mBaseName;
    cWStringList mReferences;
    cWString mGeneralFileName;
    cWString mScreenFileName;
    cWString mPrintFileName;
    cFilePath mSourceFolder;
    cWString mGeneralText;
    cWString mScreenText;
    cWString mPrintText;
};

class cStoryboard::cExportCSSCustom : public cStoryboard::cExportCSS {
public:
    explicit cExportCSSCustom(const cWString& name);
    cExportCSSCustom(const cExportCSSCustom& other) = default;
    ~cExportCSSCustom() override;

    cExportCSS* Clone() const override;
    // Each sheet text becomes the matching custom text; 0.
    int32_t PrepareGeneralText() override;
    int32_t PrepareScreenText() override;
    int32_t PreparePrintText() override;

    virtual cWString SetGeneralText(const cWString& text);
    virtual cWString SetScreenText(const cWString& text);
    virtual cWString SetPrintText(const cWString& text);
    virtual void AppendGeneralText(const cWString& text);
    virtual void AppendScreenText(const cWString& text);
    virtual void AppendPrintText(const cWString& text);
    virtual cWString GetGeneralText() const;
    virtual cWString GetScreenText() const;
    virtual cWString GetPrintText() const;

protected:
    cWString mCustomGeneralText;
    cWString mCustomScreenText;
    cWString mCustomPrintText;
};

class cStoryboard::cExportCSSFile : public cStoryboard::cExportCSSCustom {
public:
    explicit cExportCSSFile(const cWString& name);
    cExportCSSFile(const cExportCSSFile& other) = default;
    ~cExportCSSFile() override;

    cExportCSS* Clone() const override;
    // Each loads a whole file into the matching custom text; the text is left as it was when loading fails.
    virtual int32_t LoadGeneralText(const cFilePath& path);
    virtual int32_t LoadScreenText(const cFilePath& path);
    virtual int32_t LoadPrintText(const cFilePath& path);
    // Reads a whole UTF-8 file (up to a first zero byte) into text: 0, the open code, ' mem' or 'read'.
    virtual int32_t LoadText(const cFilePath& path, cWString& text);
};

// The generated sheet of a style page: its scene colours, the header lines and comments its options hide, then the
// clip-block geometry of the four vertical and the four horizontal layouts at its preview size and comment count.
// Only numbers reach it (colours as six hexadecimal digits, sizes as integers): no project text.
// The page's CreateStyleSheetWriters gives it to the writer "style_generated"; the page's GetSceneClass and
// GetClipClass give the separation classes whose look the template sheets define.
cWString MakeGeneratedStyleText(const cStoryboard::cExportHTMLSingle& page);
