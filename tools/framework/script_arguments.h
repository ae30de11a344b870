#pragma once
// Splitting of argument texts into words, shared by the script commands, the tools' script arguments, custom
// panels, guides and the file browser: words are separated by white space, and a word that begins with a double
// quote runs to the next double quote (quotes dropped), so that file names and texts with blanks can be passed.
#include "foundation/wide_string.h"

class cWStringList;

// Fills the list (made empty first) with the words of the text and returns it. A double quote inside an unquoted
// word is an ordinary character; a quoted word without its closing quote runs to the end of the text; a quoted word
// that touches the next word ends at its closing quote.
cWStringList& SplitArguments(cWStringList& list, const cWString& text);

// Sets word to the first word of the text and returns what follows it: after a quoted word, the text after its
// closing quote; after an unquoted one, the rest beginning with the white space that ended it. Nothing is trimmed
// from what is returned; the next call skips the white space. An empty or all-blank text gives an empty word and an
// empty rest.
cWString ExtractQuotedWord(const cWString& text, cWString& word);
