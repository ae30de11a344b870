#pragma once
// The script file writers of the storyboard's HTML export: one script file per page, written into the page's
// resource folder.
#include <cstdint>

#include "document/document.h"
#include "foundation/file_path.h"
#include "foundation/wide_string.h"

class cStoryboard::cExportJS {
public:
    explicit cExportJS(const cWString& name) : mFileName(name + u".js") {}
    virtual ~cExportJS() = default;
    cExportJS& operator=(const cExportJS&) = delete;

    virtual cExportJS* Clone() const = 0;
    virtual int32_t Build() = 0;
    virtual int32_t Write() = 0;

    void SetFolder(const cFilePath& path) { mFolder = path; }
    const cFilePath& GetFolder() const { return mFolder; }
    const cWString& GetFileName() const { return mFileName; }

protected:
    cExportJS(const cExportJS& other) = default;

    cFilePath mFolder;
    cWString mFileName;
};
