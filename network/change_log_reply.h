#pragma once
// The update server's reply: which newer version exists, and what changed in each version. The reply is an XML
// document whose element "root" holds an "error" element (attribute "code", 0 when the server is content) and an
// "update" element (attribute "exists", 1 when a newer version exists, with the newest version in "version" and
// one "section" per version, each with its "version", an optional "link" and one child per change entry holding a
// "title" and a "description").
#include <cstdint>
#include <vector>

#include "foundation/result_code.h"
#include "foundation/wide_string.h"

namespace nXml {
class cDocument;
}

struct cChangeLogEntry {
    cWString title;
    cWString description;
};

struct cChangeLogSection {
    cWString version;
    cWString link; // may be empty
    std::vector<cChangeLogEntry> entries;
};

// The reply's failures.
namespace nChangeLogReply {
inline constexpr int32_t kNoErrorElement = FourCC("terr"); // no "root" or no "error" in it
inline constexpr int32_t kNoErrorCode = FourCC("acod"); // the error element has no integer "code"
inline constexpr int32_t kServerError = FourCC("erco"); // the server reports an error code other than 0
inline constexpr int32_t kNoUpdateElement = FourCC("tupd"); // no "update" element
inline constexpr int32_t kNoExistsFlag = FourCC("aexi"); // the update element has no integer "exists"
inline constexpr int32_t kNoNewestVersion = FourCC("aver"); // a newer version without its "version"
} // namespace nChangeLogReply

// Reads the document into the newest version and the sections (both emptied first, and left empty on a failure):
// 0 (also when no newer version exists: then there are no sections) or one of the codes above.
int32_t ReadChangeLogReply(const nXml::cDocument& document, cWString* newestVersion,
                           std::vector<cChangeLogSection>* sections);
