#pragma once
#include <cstdint>

// The program's key codes are the Windows virtual-key codes (65 'A', 46 Delete, 112 F1, ...): key bindings, scripts
// and saved settings name keys by them. The display reports keys as level-0 keysyms (the symbol of the key without
// Shift); this table maps one to the other.

// Virtual-key codes the input code names itself.
enum eVirtualKey : int32_t {
    kVirtualKeyBack = 8,
    kVirtualKeyTab = 9,
    kVirtualKeyReturn = 13,
    kVirtualKeyShift = 16,
    kVirtualKeyControl = 17,
    kVirtualKeyMenu = 18, // Alt
    kVirtualKeyEscape = 27,
    kVirtualKeySpace = 32,
    kVirtualKeyDelete = 46,
    kVirtualKeyF1 = 112,
    kVirtualKeyF10 = 121,
};

// The virtual-key code of a level-0 keysym; 0 for a keysym without one (dead keys, most symbols outside the US
// layout). Letters of either case give the upper-case code, digits their own code.
int32_t VirtualKeyFromKeySym(uint32_t keySym);
