#include "config/product.h"

#include <cstdio>

namespace {

constexpr const char kProductName[] = "CRV Studio 11";
constexpr int32_t kVersionMajor = 11;
constexpr int32_t kVersionMinor = 0;
constexpr int32_t kVersionPatch = 8;
// The date of this build, in the compiler's "Mmm dd yyyy" form.
constexpr const char kBuildDate[] = __DATE__;

char gTitle[256];

} // namespace

const char* GetProductName() {
    return kProductName;
}

cWString GetVersionText(int32_t parts) {
    if ((parts & 7) == 6) {
        return cWString::Format(u"%d.%d", kVersionMajor, kVersionMinor);
    }
    if (parts == 4) {
        return cWString::Format(u"%d", kVersionMajor);
    }
    return cWString::Format(u"%d.%d.%d", kVersionMajor, kVersionMinor, kVersionPatch);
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
