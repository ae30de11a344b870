#include "foundation/guid.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/wide_string.h"
#include "platform/random_bytes.h"

bool cGUID::FromText(const char* text) {
    cGUID id;
    const bool parsed = ParseDigits(text, id);
    *this = parsed ? id : cGUID();
    return parsed;
}

bool cGUID::FromString(const cWString& text) {
    const cNarrowText narrow(text);
    return FromText(narrow.Data());
}

void cGUID::Create() {
    // Identifiers come from the system's random source 256 at a time: opening a project makes one for every image,
    // and a system call each made that a visible part of the open. The bytes are only ever used once.
    constexpr size_t kPoolBytes = 4096;
    thread_local uint8_t pool[kPoolBytes];
    thread_local size_t used = kPoolBytes;
    if (used + sizeof(bytes) > kPoolBytes) {
        // A predictable identifier would be worse than none: without a random source the program stops.
        if (!nPlatform::FillRandomBytes(pool, kPoolBytes)) {
            std::fprintf(stderr, "cGUID::Create: no random source available\n");
            std::abort();
        }
        used = 0;
    }
    std::memcpy(bytes, pool + used, sizeof(bytes));
    // Taken bytes are cleared, so that no identifier can be handed out twice from the pool.
    std::memset(pool + used, 0, sizeof(bytes));
    used += sizeof(bytes);
}

void cGUID::Copy(cGUID& destination, const cGUID& source) {
    std::memcpy(destination.bytes, source.bytes, 16);
}

bool cGUID::Equals(const cGUID& a, const cGUID& b) {
    return std::memcmp(a.bytes, b.bytes, 16) == 0;
}

bool cGUID::IsSet() const {
    for (uint8_t b : bytes) {
        if (b != 0) {
            return true;
        }
    }
    return false;
}

bool cGUID::IsValidText(const char* text) {
    if (text == nullptr) {
        return false;
    }
    for (int i = 0; i < 36; ++i) {
        const char c = text[i];
        if (c == '\0') {
            return false;
        }
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') {
                return false;
            }
        } else if (HexDigitValue(static_cast<unsigned char>(c)) < 0) {
            return false;
        }
    }
    return text[36] == '\0';
}

bool cGUID::IsValidString(const cWString& text) {
    if (text.Length() != 36) {
        return false;
    }
    const cNarrowText narrow(text);
    return IsValidText(narrow.Data());
}

cWString cGUID::ToString() const {
    static const char16_t kHex[] = u"0123456789abcdef";
    char16_t text[37];
    int at = 0;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            text[at++] = u'-';
        }
        text[at++] = kHex[bytes[i] >> 4];
        text[at++] = kHex[bytes[i] & 15];
    }
    text[at] = u'\0';
    return cWString(text, 36);
}

cWString cGUID::ToText() const {
    return ToString();
}
