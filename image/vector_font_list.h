#pragma once
// The vectorial font list: every installed font family once, in name order, with the character set and the style
// flags of its most regular face, the styles its faces offer and the scripts (character sets) it covers. Built on
// first use from the installed fonts (a family's styles and scripts on the first question about them). It is also the
// list the text drawing finds fonts in until the text tool installs its own.
#include <cstdint>

#include "foundation/wide_string.h"
#include "image/outline_font.h"

int32_t GetVectorFontCount();
// The family's name; a shared empty text outside the list.
const cWString& GetFontFamilyName(int32_t index);
// The family's name with its character set and style flags; an empty description outside the list.
nWindowingSystem::cVectorialFontInfo GetVectorFontInfo(int32_t index);
// The index of the family whose name equals the description's face name without regard to case; -1 when none does.
int32_t FindVectorFontIndex(const nWindowingSystem::cVectorialFontInfo& info);

// The styles of a family, each with its style flags, in the order of their flags; a shared empty text (and 0)
// when either index is outside.
int32_t GetVectorFontStyleCount(int32_t font);
const cWString& GetVectorFontStyle(int32_t font, int32_t n);
int32_t GetVectorFontStyleFlags(int32_t font, int32_t n);
// The scripts of a family, each with its character set, in character-set order; as the styles outside.
int32_t GetVectorFontScriptCount(int32_t font);
const cWString& GetVectorFontScript(int32_t font, int32_t n);
int32_t GetVectorFontScriptCharset(int32_t font, int32_t n);

// The name of the family's style with those flags, and of its script of that character set; empty when the family
// has none.
const cWString& GetFontStyleName(int32_t font, int32_t styleFlags);
const cWString& GetFontScriptName(int32_t font, int32_t charset);
