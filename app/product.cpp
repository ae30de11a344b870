/*
 * Builds the name, version and title texts from the version macros; the title alone goes through a
 * shared static buffer.
 */
#include "app/product.h"

#include <cstdio>

#include "app/version_info.h"

namespace {

#define CORVANA_TEXT(x) #x
// The extra level expands the argument first; CORVANA_TEXT alone would give the macro's name
// instead of its number.
#define CORVANA_NUMBER_TEXT(x) CORVANA_TEXT(x)

constexpr const char kProductName[] = "Corvana Studio " CORVANA_NUMBER_TEXT(CORVANA_VERSION_MAJOR);
constexpr const char kBuildDate[] = __DATE__;

char gTitle[256];

} // namespace

const char* GetProductName() {
    return kProductName;
}

cWString GetVersionText(int32_t parts) {
    // The mask applies to this test only: 14 and -2 both reduce to 6, while 12 reduces to 4 but
    // fails the exact comparison below and gets all three numbers.
    if ((parts & 7) == 6) {
        return cWString::Format(u"%d.%d", CORVANA_VERSION_MAJOR, CORVANA_VERSION_MINOR);
    }
    if (parts == 4) {
        return cWString::Format(u"%d", CORVANA_VERSION_MAJOR);
    }
    return cWString::Format(u"%d.%d.%d", CORVANA_VERSION_MAJOR, CORVANA_VERSION_MINOR, CORVANA_VERSION_PATCH);
}

const char* GetProductTitle() {
    const cNarrowText version(GetVersionText(6));
    std::snprintf(gTitle, sizeof gTitle, "%s (%s)", kProductName, version.Data());
    return gTitle;
}

cWString GetProgramVersionShort() {
    cWString text = MultiByteToWString(kProductName, 0);
    text += u" (";
    text += GetVersionText(7);
    text += cWString::Format(u"-%d bits", int32_t(sizeof(void*) * 8));
    text += u")";
    return text;
}

const char* GetBuildDate() {
    return kBuildDate;
}
