#pragma once
// Small helpers several of the main window's sources share: a number as text, a number read from one word of a
// script command or answered by one, and the "toolmode" word in front of a tool's settings.
#include <cstdint>

#include "foundation/wide_string.h"
#include "platform/wide_text.h"
#include "script/command_dispatcher.h"

inline cWString NumberText(int32_t value) {
    return cWString::Format(u"%d", value);
}

inline int32_t WordNumber(const cWString& word) {
    ParseCommandNumbers(word, 1);
    return CommandIntArgs[0];
}

inline void AnswerNumber(cCommandContext& context, int32_t value) {
    AppendCommandResult(context, NumberText(value));
}

// Removes a leading "toolmode" (its eight letters in any case) and tells whether there was one.
inline bool TakeToolModeWord(cWString& text) {
    if (nWideText::CompareNoCase(text.Text(), u"toolmode", 8) != 0) {
        return false;
    }
    text.Remove(0, 8);
    return true;
}
