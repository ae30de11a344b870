#pragma once
// The script commands of the main panel's shapes: cv_getactiveshape names the current shape, cv_setactiveshape
// chooses one by name (a word compared on its first letters, any case) and hands the rest of its text to the current
// tool's script settings, answering the tool's answer.
#include <cstdint>

// The name cv_getactiveshape answers for a shape type; null for the types that have none (42, 43 and outside 0..44).
const char16_t* ShapeCommandName(int32_t type);
// The shape type that cv_setactiveshape chooses for a text beginning with a shape word; -1 when none matches.
int32_t ShapeTypeOfWord(const char16_t* text);

// Fills the command table's rows of the two commands.
void InstallShapeCommands();
