#pragma once
// The style sheets of the storyboard's HTML export. A style-sheet writer stands for one named set of three sheets
// (general, screen, print), written as base name + ".css", "_screen.css" and "_print.css" into a page's data folder;
// the files its sheets reference as url("...") are copied from its source folder next to them. cExportCSSCustom
// holds texts that the caller sets or appends (the generated sheet of a style page); cExportCSSFile loads them from
// the installed template sheets.
//
// Below the classes: the writer lists of the index page and the style pages, the generated sheet of a style page
// (scene colours, hidden header lines and comments, the pixel geometry of the eight clip-block layouts) and the two
// separation classes the style page puts on its scenes and clips.
#include <cstdint>

#include "document/document.h"
#include "foundation/file_path.h"
#include "foundation/wide_string.h"
#include "foundation/wide_string_list.h"

class cPointerArray;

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

// The options of a style page that its generated sheet shows.
struct cGeneratedSheetOptions {
    uint32_t evenSceneColor = 0xFFC80000; // 0xAARRGGBB
    uint32_t oddSceneColor = 0xFF0000C8;
    int32_t clipDisplayInfos = 7;    // bits 1 scene number, 2 clip number, 4 duration
    int32_t clipDisplayComments = 7; // bits 1 action, 2 dialog, 4 notes; 0 hides the comments
    int32_t clipPreviewSize = 1;     // 0 small, 1 normal, 2 large
};

// The generated sheet's text: scene colours, hidden header lines, hidden comments, then the clip-block geometry of
// the four vertical and the four horizontal layouts.
cWString MakeGeneratedStyleText(const cGeneratedSheetOptions& options);

// The index page's writers: the caller's (empty) list receives one new cExportCSSFile "style_global" loaded from
// "style.css", "style_screen.css" and "style_print.css" of templateFolder/"export_data_index" (its source folder).
// A missing template leaves that sheet empty. The writers belong to the page that takes the list.
cPointerArray& MakeIndexStyleSheets(const cFilePath& templateFolder, cPointerArray& list);
// A style page's writers: the template writer from "export_data_global", then a cExportCSSCustom "style_generated"
// whose general text is MakeGeneratedStyleText(options).
cPointerArray& MakeStylePageStyleSheets(const cFilePath& templateFolder, const cGeneratedSheetOptions& options,
                                        cPointerArray& list);

// The classes a style page puts on its scenes and clips: no separation only in the vertical orientation (1), for
// scenes with separation 0, for clips with separation 0 or 1.
const char16_t* SceneSeparationClass(int32_t clipOrientation, int32_t clipSeparation);
const char16_t* ClipSeparationClass(int32_t clipOrientation, int32_t clipSeparation);
