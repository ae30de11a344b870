#pragma once
// Names that the clip exports make from layer and image names: a name from a document becomes one file or folder
// name inside the export's own folder, never a path that leads elsewhere.
#include <string>

#include "formats/internal/file_texts.h"
#include "foundation/file_path.h"
#include "foundation/user_interaction.h"
#include "foundation/whole_file.h"
#include "foundation/wide_string.h"

// The text with every path separator ('/' or '\') and control character replaced by "_"; a text that is "." or ".."
// becomes "_".
inline cWString MakeExportFileName(const cWString& text) {
    std::u16string units(text.View());
    for (char16_t& unit : units)
        if (unit == u'/' || unit == u'\\' || unit < 0x20 || unit == 0x7f)
            unit = u'_';
    if (units == u"." || units == u"..")
        units = u"_";
    return cWString(units.c_str(), int32_t(units.size()));
}

// Writes the bytes of an export's text file in place of the file. When it cannot be written the user is told which
// file and the answer is false.
inline bool WriteExportText(const cWString& path, const std::string& bytes) {
    const int32_t result = WriteWholeFile(cFilePath(path), bytes.data(), bytes.size());
    if (result == 0)
        return true;
    cWString message = nBase::nUserInteraction::LocalizedText(kTextCannotCreate);
    message += u"\n";
    message += path;
    nBase::nUserInteraction::WarningDefaultButton(message);
    return false;
}

// The work images of an export could not be had: the user is told that memory ran out.
inline void WarnExportOutOfMemory() {
    constexpr uint32_t kTextExportNoMemory = 1000;
    nBase::nUserInteraction::WarningDefaultButton(nBase::nUserInteraction::LocalizedText(kTextExportNoMemory));
}
