#pragma once

#include <cstdint>

// Codes that several of the program's windows share: the toolkit's window events they answer and the texts of
// their common buttons and questions.
namespace nRequesterIds {

// The window events.
inline constexpr uint32_t kEventDeleting = 101;
inline constexpr uint32_t kEventGadgetDown = 200;
inline constexpr uint32_t kEventGadgetUp = 201;
inline constexpr uint32_t kEventTypedKeys = 230;

// A modal dialog: dims what lies behind it and opens near the last click, on the dialogs' level.
inline constexpr uint32_t kDialogFlags = 0x2000014;
inline constexpr int32_t kDialogLevel = -2;

// The texts.
inline constexpr uint32_t kTextYes = 1001;
inline constexpr uint32_t kTextNo = 1002;
inline constexpr uint32_t kTextOk = 1005;
inline constexpr uint32_t kTextCancel = 1006;
inline constexpr uint32_t kTextNoSpareImage = 1420;
inline constexpr uint32_t kTextNotWritten = 3300;

} // namespace nRequesterIds
