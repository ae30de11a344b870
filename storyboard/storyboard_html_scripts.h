#pragma once
// The script files of the storyboard's HTML export. Each page kind gets one script file, copied whole from an
// installed template ("script.js" of the template folder's "export_data_index" or "export_data_global") into the
// page's data folder. cExportJS writes a text as one file; cExportJSCustom takes the text the caller sets;
// cExportJSFile loads it from a file. The pages' CreateScriptWriters (bodies in storyboard_html_scripts.cpp) make
// one cExportJSFile each: "script" for the index page, "script_global" for a style page.
#include <cstdint>

#include "document/document.h"
#include "foundation/file_path.h"
#include "foundation/wide_string.h"

class cStoryboard::cExportJS {
public:
    // name: the file name; ".js" is appended unless the name already ends in ".js" (exact case).
    explicit cExportJS(const cWString& name);
    cExportJS(const cExportJS& other);
    cExportJS& operator=(const cExportJS&) = delete;
    virtual ~cExportJS();

    // A new writer of the same class with copies of every field; null when memory runs out.
    virtual cExportJS* Clone() const = 0;
    virtual int32_t Build() = 0;
    // Writes the content as UTF-8 (no byte-order mark added) to folder/file name: 0 and nothing written for an
    // empty content; 'mkdi' when the folder cannot be made, the open code, 'writ' when writing fails, else the close
    // result.
    virtual int32_t Write();

    void SetFolder(const cFilePath& folder);
    const cFilePath& GetFolder() const { return mFolder; }
    const cWString& GetFileName() const { return mFileName; }
    const cWString& GetContent() const { return mContent; }

protected:
    cFilePath mFolder;
    cWString mFileName;
    cWString mContent;
};

class cStoryboard::cExportJSCustom : public cStoryboard::cExportJS {
public:
    explicit cExportJSCustom(const cWString& name);
    cExportJSCustom(const cExportJSCustom& other) = default;
    ~cExportJSCustom() override;

    cExportJS* Clone() const override;
    // The content becomes a copy of the custom text; 0.
    int32_t Build() override;
    virtual int32_t SetCustomText(const cWString& text);
    const cWString& GetCustomText() const { return mCustomText; }

protected:
    cWString mCustomText;
};

class cStoryboard::cExportJSFile : public cStoryboard::cExportJSCustom {
public:
    explicit cExportJSFile(const cWString& name);
    cExportJSFile(const cExportJSFile& other) = default;
    ~cExportJSFile() override;

    cExportJS* Clone() const override;
    // Replaces the custom text with the whole UTF-8 text of the file (up to a first zero byte): 0, 'read' when the
    // file cannot be opened or read, ' mem' when no buffer can be had; the text is unchanged on failure.
    virtual int32_t LoadCustomText(const cFilePath& path);
};
