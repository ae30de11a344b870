#pragma once
// The style sheet writers of the storyboard's HTML export. A writer stands for one named set of three sheets (general,
// screen, print) written as name + ".css", name + "_screen.css" and name + "_print.css" into a page's resource
// folder.
#include <cstdint>

#include "document/document.h"
#include "foundation/file_path.h"
#include "foundation/wide_string.h"

class cStoryboard::cExportCSS {
public:
    explicit cExportCSS(const cWString& name)
        : mBaseName(name), mGeneralFileName(name + u".css"), mScreenFileName(name + u"_screen.css"),
          mPrintFileName(name + u"_print.css") {}
    virtual ~cExportCSS() = default;
    cExportCSS& operator=(const cExportCSS&) = delete;

    virtual cExportCSS* Clone() const = 0;
    virtual int32_t Build() = 0;
    virtual int32_t Write() = 0;

    void SetOutputFolder(const cFilePath& path) { mOutputFolder = path; }
    const cFilePath& GetOutputFolder() const { return mOutputFolder; }
    const cWString& GetBaseName() const { return mBaseName; }
    const cWString& GetGeneralFileName() const { return mGeneralFileName; }
    const cWString& GetScreenFileName() const { return mScreenFileName; }
    const cWString& GetPrintFileName() const { return mPrintFileName; }

protected:
    cExportCSS(const cExportCSS& other) = default;

    cFilePath mOutputFolder;
    cWString mBaseName;
    cWString mGeneralFileName;
    cWString mScreenFileName;
    cWString mPrintFileName;
};
