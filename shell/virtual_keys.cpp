#include "shell/virtual_keys.h"

#include <algorithm>
#include <iterator>

namespace {

struct cKeyEntry {
    uint32_t keySym;
    int32_t virtualKey;
};

// Sorted by keysym for a binary search. Keypad keys without Num Lock (their level-0 symbols) give the codes of the
// cursor block, as the system does; the digit symbols give the keypad codes.
constexpr cKeyEntry kKeyTable[] = {
    {0x0020, 32},   // space
    {0x0027, 0xDE}, // apostrophe
    {0x002B, 0xBB}, // plus (the '=' key of layouts that put '+' at level 0)
    {0x002C, 0xBC}, // comma
    {0x002D, 0xBD}, // minus
    {0x002E, 0xBE}, // period
    {0x002F, 0xBF}, // slash
    {0x003B, 0xBA}, // semicolon
    {0x003C, 0xE2}, // less: the extra key beside the left Shift
    {0x003D, 0xBB}, // equal
    {0x005B, 0xDB}, // bracketleft
    {0x005C, 0xDC}, // backslash
    {0x005D, 0xDD}, // bracketright
    {0x0060, 0xC0}, // grave
    {0xFE20, 9},    // ISO_Left_Tab (Shift+Tab)
    {0xFF08, 8},    // BackSpace
    {0xFF09, 9},    // Tab
    {0xFF0B, 12},   // Clear
    {0xFF0D, 13},   // Return
    {0xFF13, 19},   // Pause
    {0xFF14, 145},  // Scroll_Lock
    {0xFF1B, 27},   // Escape
    {0xFF50, 36},   // Home
    {0xFF51, 37},   // Left
    {0xFF52, 38},   // Up
    {0xFF53, 39},   // Right
    {0xFF54, 40},   // Down
    {0xFF55, 33},   // Prior (Page Up)
    {0xFF56, 34},   // Next (Page Down)
    {0xFF57, 35},   // End
    {0xFF60, 41},   // Select
    {0xFF61, 44},   // Print
    {0xFF62, 43},   // Execute
    {0xFF63, 45},   // Insert
    {0xFF67, 93},   // Menu (the application key)
    {0xFF6A, 47},   // Help
    {0xFF7F, 144},  // Num_Lock
    {0xFF80, 32},   // KP_Space
    {0xFF89, 9},    // KP_Tab
    {0xFF8D, 13},   // KP_Enter
    {0xFF95, 36},   // KP_Home
    {0xFF96, 37},   // KP_Left
    {0xFF97, 38},   // KP_Up
    {0xFF98, 39},   // KP_Right
    {0xFF99, 40},   // KP_Down
    {0xFF9A, 33},   // KP_Prior
    {0xFF9B, 34},   // KP_Next
    {0xFF9C, 35},   // KP_End
    {0xFF9D, 12},   // KP_Begin
    {0xFF9E, 45},   // KP_Insert
    {0xFF9F, 46},   // KP_Delete
    {0xFFAA, 106},  // KP_Multiply
    {0xFFAB, 107},  // KP_Add
    {0xFFAC, 108},  // KP_Separator
    {0xFFAD, 109},  // KP_Subtract
    {0xFFAE, 110},  // KP_Decimal
    {0xFFAF, 111},  // KP_Divide
    {0xFFE1, 16},   // Shift_L
    {0xFFE2, 16},   // Shift_R
    {0xFFE3, 17},   // Control_L
    {0xFFE4, 17},   // Control_R
    {0xFFE5, 20},   // Caps_Lock
    {0xFFE7, 91},   // Meta_L
    {0xFFE8, 92},   // Meta_R
    {0xFFE9, 18},   // Alt_L
    {0xFFEA, 18},   // Alt_R
    {0xFFEB, 91},   // Super_L
    {0xFFEC, 92},   // Super_R
    {0xFFFF, 46},   // Delete
};

static_assert(std::is_sorted(std::begin(kKeyTable), std::end(kKeyTable),
                             [](const cKeyEntry& a, const cKeyEntry& b) { return a.keySym < b.keySym; }));

} // namespace

int32_t VirtualKeyFromKeySym(uint32_t keySym) {
    if (keySym >= 'a' && keySym <= 'z')
        return int32_t(keySym - 'a' + 'A');
    if ((keySym >= 'A' && keySym <= 'Z') || (keySym >= '0' && keySym <= '9'))
        return int32_t(keySym);
    if (keySym >= 0xFFB0 && keySym <= 0xFFB9) // KP_0 .. KP_9
        return int32_t(96 + (keySym - 0xFFB0));
    if (keySym >= 0xFFBE && keySym <= 0xFFD5) // F1 .. F24
        return int32_t(112 + (keySym - 0xFFBE));
    const cKeyEntry* found = std::lower_bound(std::begin(kKeyTable), std::end(kKeyTable), keySym,
                                              [](const cKeyEntry& entry, uint32_t key) { return entry.keySym < key; });
    if (found != std::end(kKeyTable) && found->keySym == keySym)
        return found->virtualKey;
    return 0;
}
