#pragma once
// What scripts reach of the flip list: the bodies of cv_flipsadd, cv_flipsenum, cv_flipsmodify and cv_flipsremove,
// which identify a flip by the text of its identifier, change the list, show the change in the flip panel and
// return 0 or a four-character code. User-interface thread only.
#include <cstdint>

#include "foundation/guid.h"
#include "foundation/wide_string.h"

// The codes, first letter in the most significant byte.
constexpr int32_t kFlipNoArgument = int32_t(0x636d6473);   // 'cmds'
constexpr int32_t kFlipNotDigits = int32_t(0x64696774);    // 'digt'
constexpr int32_t kFlipOutOfList = int32_t(0x21706f73);    // '!pos'
constexpr int32_t kFlipEmpty = int32_t(0x656d7074);        // 'empt'
constexpr int32_t kFlipNotAnId = int32_t(0x2176616c);      // '!val'
constexpr int32_t kFlipZeroId = int32_t(0x696e6478);       // 'indx'
constexpr int32_t kFlipNotFound = int32_t(0x21666e64);     // '!fnd'

// A flip of the kind named by the first word ("basic", "forwardbackward", "manually", exactly) appended to the list:
// its identifier; the all-zero identifier when the word names no kind.
cGUID CreateFlipByKindName(const cWString& arguments);
// The identifier of the flip at the index the first word gives.
int32_t FlipsEnum(const cWString& arguments, cGUID& id);
// The text form of the flip the first word names, before the key/value words that follow change it.
int32_t FlipsModify(const cWString& arguments, cWString& text);
// Deletes the flip the first word names.
int32_t FlipsRemove(const cWString& arguments);

// Registers the four commands.
void InstallFlipCommands();
