#pragma once
// Token and character classes that the interpreter's parser, loops and variables share.
#include "platform/wide_text.h"
#include "script/tolvex_program.h"

namespace nTolvex {

inline bool IsVariableToken(const cScriptToken& token) {
    return token.kind == kTokGlobal || token.kind == kTokLocal;
}

inline bool IsOperandToken(const cScriptToken& token) {
    return token.kind == kTokNumber || IsVariableToken(token);
}

// A letter, digit or "_": a character of a name after its first.
inline bool IsNameChar(char16_t c) {
    return IsScriptLetter(c) || nWideText::IsDigit(c) || c == u'_';
}

} // namespace nTolvex
