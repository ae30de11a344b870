#include "network/utf8_validation.h"

#include <cstdint>

bool IsValidUTF8(const char* text) {
    if (!text) {
        return true;
    }
    const auto* p = reinterpret_cast<const uint8_t*>(text);
    while (*p) {
        const uint8_t lead = *p++;
        int32_t continuations;
        if (lead < 0x80) {
            continuations = 0;
        } else if ((lead & 0xE0) == 0xC0) {
            continuations = 1;
        } else if ((lead & 0xF0) == 0xE0) {
            continuations = 2;
        } else if ((lead & 0xF8) == 0xF0) {
            continuations = 3;
        } else {
            return false; // a continuation byte without lead, or no UTF-8 form at all
        }
        for (; continuations > 0; --continuations, ++p) {
            // The terminator (0) fails this test as well, so the scan never passes the end of the text.
            if ((*p & 0xC0) != 0x80) {
                return false;
            }
        }
    }
    return true;
}
